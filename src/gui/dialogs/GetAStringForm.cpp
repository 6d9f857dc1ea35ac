#include "gui/dialogs/GetAStringForm.h"
#include "core/dialogs/InputFilter.h"
#include "ui_GetAStringForm.h"

#include <QLineEdit>
#include <QScreen>
#include <QValidator>

// The platform's maximum length cuts a longer text that the program sets. This limit only refuses
// edits that make the text longer than the maximum and longer than it was, so a longer default
// stays whole and can be shortened.
class LengthLimitValidator : public QValidator {
public:
    explicit LengthLimitValidator(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int&) const override
    {
        return (input.size() > maxLength && input.size() > lastLength) ? Invalid : Acceptable;
    }
    int maxLength = 32767;
    qsizetype lastLength = 0;
};

TfrmGetAStringForm::TfrmGetAStringForm(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmGetAStringForm>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
    m_limit = new LengthLimitValidator(this);
    m_ui->edtString->setValidator(m_limit);
    // "*" for masked entries, whatever the style would draw.
    m_ui->edtString->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    connect(m_ui->edtString, &QLineEdit::textChanged, this, [this] { edtStringChange(); });
    setFixedSize(509, 77);
}

TfrmGetAStringForm::~TfrmGetAStringForm() = default;

QLineEdit* TfrmGetAStringForm::edit() const
{
    return m_ui->edtString;
}

void TfrmGetAStringForm::edtStringChange()
{
    const FilteredInput f = FilterAllowedChars(m_ui->edtString->text(), m_allowed);
    if (f.changed) {
        m_ui->edtString->setText(f.text);  // runs this handler once more, which finds nothing
        m_ui->edtString->setCursorPosition(f.caret);
    }
    m_limit->lastLength = m_ui->edtString->text().size();
}

void TfrmGetAStringForm::prepare(const QString& defaultText, const QString& caption, const QString& labelText,
                                 int maxLength, const QString& allowed, bool masked)
{
    setWindowTitle(caption);
    m_ui->lblString->setText(labelText);
    m_allowed = allowed;
    m_limit->maxLength = maxLength > 0 ? maxLength : 32767;
    m_limit->lastLength = defaultText.size();  // the program's own text is always taken whole
    m_ui->edtString->setText(defaultText);
    edtStringChange();  // also when the text was already there: the allowed set may be new
    m_masked = masked;
    m_ui->edtString->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    // A dialog border: the designed size, wider only for a long label.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize hint = layout()->sizeHint();
    setFixedSize(qMax(509, hint.width()), qMax(77, hint.height()));
}

void TfrmGetAStringForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (const QScreen* s = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    m_ui->edtString->setFocus();
    m_ui->edtString->selectAll();
}

int TfrmGetAStringForm::Execute(const QString& defaultText, const QString& caption, const QString& labelText,
                                int maxLength, const QString& allowed, bool masked)
{
    prepare(defaultText, caption, labelText, maxLength, allowed, masked);
    const int result = exec() == QDialog::Accepted ? ui::mrOk : ui::mrCancel;
    if (result != ui::mrOk && m_masked)
        m_ui->edtString->clear();  // no password stays in the window
    return result;
}

QString TfrmGetAStringForm::EnteredText()
{
    const QString text = m_ui->edtString->text();
    if (m_masked)
        m_ui->edtString->clear();
    return text;
}

bool StringInputDialogPort::execute(const QString& caption, const QString& label, const QString& defaultText,
                                    int maxLength, const QString& allowedChars, bool masked, QString& entered)
{
    if (m_form->Execute(defaultText, caption, label, maxLength, allowedChars, masked) != ui::mrOk)
        return false;
    entered = m_form->EnteredText();
    return true;
}
