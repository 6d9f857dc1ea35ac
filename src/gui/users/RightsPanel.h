#pragma once
#include "core/users/UserRights.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class RightsEditor;
namespace Ui {
class RightsPanel;
}

// The rights panel of the options tab: the button that shows and hides it (administrator password
// to open), the user tabs, new and delete user, the password edit (starts empty; empty means
// unchanged) and the 22 rights check boxes with their links. Every change is written at once.
// The boxes show the session's rights; the window applies them when `rightsShown` is emitted.
class RightsPanel : public QWidget {
    Q_OBJECT
public:
    explicit RightsPanel(QWidget* parent = nullptr);
    ~RightsPanel() override;

    bool isOpen() const;
    QCheckBox* rightBox(Right r) const;
    QTabBar* userTabs() const { return m_tabs; }
    QLineEdit* passwordEdit() const;
    QPushButton* rightsButton() const;

    // Shows the session's rights in the boxes (after a login).
    void showSessionRights();

public slots:
    // btnTopOptionsClientRightsClick: open with the administrator password, or hide and log in again.
    void toggleRightsPanel();
    // edtTopOptionsClientExit: the password edit was left.
    void passwordEditLeft();

signals:
    // The panel was hidden: the login runs again and applies the rights of whoever logs in.
    void loginRequested();
    // The boxes now hold the rights of the user whose tab is shown: apply them to the window.
    void rightsShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureEditor();
    void syncTabs();
    void syncBoxes();
    void tabChanged(int index);
    void boxClicked(Right r, bool on);
    void newUser();
    void deleteUser();
    void filterPassword(const QString& text);
    void focusPasswordEdit();

    std::unique_ptr<Ui::RightsPanel> ui;
    std::unique_ptr<RightsEditor> m_editor;
    QString m_editorFile;
    QTabBar* m_tabs = nullptr;
    bool m_syncing = false;
    bool m_leaving = false;
};
