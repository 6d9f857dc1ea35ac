#pragma once
#include "core/common/UiPorts.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmGetAStringForm;
}
class QLineEdit;
class LengthLimitValidator;

// Asks for one line of text. Made once at start and reused; every Execute sets caption, label,
// allowed characters, maximum length, text and masking anew.
class TfrmGetAStringForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetAStringForm(QWidget* parent = nullptr);
    ~TfrmGetAStringForm() override;

    // Runs the window modally: 1 for "Ok" (or Enter), 2 for "Abbruch", Escape or the close box.
    // Characters outside `allowed` are removed as soon as the text changes (an empty set removes
    // every character). A default longer than `maxLength` is kept whole; typing cannot make the
    // text longer than `maxLength`. A masked entry shows "*".
    int Execute(const QString& defaultText, const QString& caption, const QString& labelText, int maxLength,
                const QString& allowed, bool masked);
    // The entered text. After a masked entry it is read once: the field is emptied then.
    QString EnteredText();

    // Everything Execute does before running the window (tests and screenshots).
    void prepare(const QString& defaultText, const QString& caption, const QString& labelText, int maxLength,
                 const QString& allowed, bool masked);
    QLineEdit* edit() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void edtStringChange();

    std::unique_ptr<Ui::TfrmGetAStringForm> m_ui;
    LengthLimitValidator* m_limit;
    QString m_allowed;
    bool m_masked = false;
};

// The string input port of the program.
class StringInputDialogPort : public ui::StringInputPort {
public:
    explicit StringInputDialogPort(TfrmGetAStringForm* form) : m_form(form) {}
    bool execute(const QString& caption, const QString& label, const QString& defaultText, int maxLength,
                 const QString& allowedChars, bool masked, QString& entered) override;

private:
    TfrmGetAStringForm* m_form;
};
