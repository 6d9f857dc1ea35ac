#pragma once
#include "core/common/UiPorts.h"

#include <QDialog>
#include <QIcon>
#include <memory>
#include <vector>

namespace Ui {
class TfrmMyMessageDLGForm;
}
class QAbstractButton;
class QCheckBox;

// The program's own message window. One is made for each message and destroyed after it.
class TfrmMyMessageDLGForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMyMessageDLGForm(QWidget* parent = nullptr);
    ~TfrmMyMessageDLGForm() override;

    // Builds the content (icon, text, buttons in their fixed order, the optional "show again" check
    // box), grows the window to the text and runs it modally. Returns the modal result: the
    // button's result, 2 when closed by the title bar. `showAgain` is the check box state at closing
    // (true without a check box).
    int ExecuteMessageDialog(const QString& caption, const QString& msg, ui::MsgKind kind, ui::MsgButtons buttons,
                             bool showCheckBox, bool& showAgain);

    // The content without running the window (what ExecuteMessageDialog shows); for tests and
    // screenshots.
    void prepare(const QString& caption, const QString& msg, ui::MsgKind kind, ui::MsgButtons buttons,
                 bool showCheckBox, bool showAgain);
    // Sizes the shown window to its text (the memo lays its text out as it gets its size): 144
    // pixels high, growing by 19 while the text does not fit and the window is lower than 450; a
    // scroll bar from 450 on. Runs as the window is shown.
    void growToText();
    // Lines the message takes in the memo at its current width (wrapped lines count).
    int memoLineCount() const;
    // The pixel height the message takes in the memo at its current width, as the memo lays it
    // out and draws it (its margins included), and the height the memo gives it.
    int textHeight() const;
    int textRoom() const;

    QCheckBox* checkBox() const { return m_checkBox; }
    const std::vector<QAbstractButton*>& buttons() const { return m_buttons; }

    static QIcon kindIcon(int iconIndex);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

public slots:
    void reject() override;

private:
    void clearButtons();
    void relayout();
    void centreOnScreen();

    std::unique_ptr<Ui::TfrmMyMessageDLGForm> m_ui;
    std::vector<QAbstractButton*> m_buttons;
    QCheckBox* m_checkBox = nullptr;
    QAbstractButton* m_defaultButton = nullptr;  // the default button, focused when shown
    int m_escapeResult = ui::mrCancel;
    bool m_activating = false;  // keeps the growth from running inside itself
};

// The pixel height of a text in the control's font (what a canvas gives for "TextHeight").
int GetTextHeight(const QWidget* control);

// A message with a kind and a set of buttons; the caption follows the kind ("Frage" for questions).
int MyMessageDlg(const QString& msg, ui::MsgKind kind, ui::MsgButtons buttons);
// An information with OK alone, caption "Information".
int MyShowMessage(const QString& msg);
// An information with the check box "Frage/Hinweis erneut anzeigen?": shown while switched on in
// section "MessageAgain" of the local "DEFAULTS.INI" (missing key: defaultShow), or always when
// forced; the box state is stored when the window closes. Returns 0 when nothing was shown.
int MyShowMessageOnce(const QString& text, bool defaultShow, bool force);

// The message port of the program: the dialogs above, and a plain message box for caught errors.
class MessageDialogPort : public ui::MessagePort {
public:
    int messageDlg(const QString& msg, ui::MsgKind kind, ui::MsgButtons buttons) override;
    int showMessage(const QString& msg) override;
    int showMessageOnce(const QString& text, bool defaultShow, bool force) override;
    void plainMessage(const QString& text) override;
};
