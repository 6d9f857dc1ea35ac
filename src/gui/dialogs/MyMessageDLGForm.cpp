/*
 * Builds and runs the program's modal message window and the functions that show messages through
 * it. prepare fills the icon, caption and text, makes the buttons at run time on the bottom panel
 * at one shared width, and adds the optional check box. showEvent then grows the window's height
 * to fit the text and centres it. exec returns the clicked button's modal result; Escape gives
 * m_escapeResult and the close box gives mrCancel. Each free function makes its own form on the
 * stack, and MessageDialogPort forwards to them.
 */
#include "gui/dialogs/MyMessageDLGForm.h"
#include "gui/widgets/StandardIcons.h"
#include "core/dialogs/MessageLogic.h"
#include "ui_MyMessageDLGForm.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QtMath>

namespace {
// The width every message starts from; prepare resets the window to it so a previous message's
// size does not change the button widths.
constexpr int kDesignedWidth = 540;
// Pixel geometry of the bottom row: each button sits 4 from the panel's top, is 30 high, and the
// next one starts 8 after it.
constexpr int kButtonTop = 4;
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 8;
constexpr int kMemoMargin = 2;

// Object names of the made buttons; prepare finds the "Nein" button again by its name for
// mbDefaultNo. Any bit not listed becomes "btnAll".
const char* buttonName(ui::MsgButtons bit)
{
    switch (bit) {
    case ui::mbYes: return "btnYes";
    case ui::mbNo: return "btnNo";
    case ui::mbOK: return "btnOK";
    case ui::mbCancel: return "btnCancel";
    case ui::mbHelp: return "btnHelp";
    case ui::mbAbort: return "btnAbort";
    case ui::mbRetry: return "btnRetry";
    case ui::mbIgnore: return "btnIgnore";
    default: return "btnAll";
    }
}

// Any bit not listed gets the yes-to-all glyph.
QStyle::StandardPixmap buttonGlyph(ui::MsgButtons bit)
{
    switch (bit) {
    case ui::mbYes: return QStyle::SP_DialogYesButton;
    case ui::mbNo: return QStyle::SP_DialogNoButton;
    case ui::mbOK: return QStyle::SP_DialogOkButton;
    case ui::mbCancel: return QStyle::SP_DialogCancelButton;
    case ui::mbHelp: return QStyle::SP_DialogHelpButton;
    case ui::mbAbort: return QStyle::SP_DialogAbortButton;
    case ui::mbRetry: return QStyle::SP_DialogRetryButton;
    case ui::mbIgnore: return QStyle::SP_DialogIgnoreButton;
    default: return QStyle::SP_DialogYesToAllButton;
    }
}
} // namespace

TfrmMyMessageDLGForm::TfrmMyMessageDLGForm(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmMyMessageDLGForm>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont f = m_ui->Memo->font();
    f.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    f.setPixelSize(13);
    m_ui->Memo->setFont(f);
    // textHeight adds this margin above the first line, so both must use the same document.
    m_ui->Memo->document()->setDocumentMargin(kMemoMargin);
    m_ui->Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The text reads like a label: the memo's background follows the window.
    m_ui->Memo->viewport()->setAutoFillBackground(false);
    m_ui->Memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_activating = false;
}

TfrmMyMessageDLGForm::~TfrmMyMessageDLGForm() = default;

QIcon TfrmMyMessageDLGForm::kindIcon(int iconIndex)
{
    static const QStyle::StandardPixmap pixmaps[4] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion,
                                                      QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical};
    // Indexes 0 to 3 are information, question, warning and critical; anything else gives a null
    // icon, which prepare turns into an empty image.
    if (iconIndex < 0 || iconIndex > 3)
        return QIcon();
    return standardIcon(QApplication::style(), pixmaps[iconIndex]);
}

void TfrmMyMessageDLGForm::relayout()
{
    // Also before the window is shown, when resizes do not reach the layout by themselves.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_ui->pnlClient)}) {
        // Invalidate, then activate, so geometry read right after a resize (contentsRect,
        // textRoom) is already the new one.
        w->layout()->invalidate();
        w->layout()->activate();
    }
}

void TfrmMyMessageDLGForm::clearButtons()
{
    // Removes the last prepare's widgets so a repeated prepare does not stack buttons; deleting a
    // button also drops its clicked connection.
    for (QAbstractButton* b : m_buttons)
        delete b;
    m_buttons.clear();
    m_defaultButton = nullptr;
    delete m_checkBox;
    m_checkBox = nullptr;
}

void TfrmMyMessageDLGForm::prepare(const QString& caption, const QString& msg, ui::MsgKind kind,
                                   ui::MsgButtons buttons, bool showCheckBox, bool showAgain)
{
    // Icon of the kind; none for kind 4.
    const QIcon icon = kindIcon(MessageIconIndex(kind));
    m_ui->Image->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(36, 36));

    setWindowTitle(caption);
    m_ui->Memo->setPlainText(msg);

    // The buttons and the check box, left to right on the bottom panel.
    clearButtons();
    // Reset to the designed size and lay out before reading the panel's width, so the button width
    // comes from the designed width.
    resize(kDesignedWidth, kMessageStartHeight);
    relayout();
    const std::vector<MessageButtonInfo> infos = MessageButtonsInOrder(buttons);
    const int w = MessageButtonWidth(m_ui->pnlBottom->contentsRect().width(), int(infos.size()), showCheckBox);
    // Worked example: w = 100 puts the buttons at x = 4, 112 and 220, and a check box at 328, 200
    // wide.
    int x = 4;
    m_escapeResult = ui::mrCancel;
    bool hasNo = false;
    for (const MessageButtonInfo& info : infos) {
        auto* b = new QPushButton(QString::fromUtf8(info.caption), m_ui->pnlBottom);
        b->setObjectName(QString::fromLatin1(buttonName(info.bit)));
        b->setIcon(standardIcon(style(), buttonGlyph(info.bit)));
        b->setGeometry(x, kButtonTop, w, kButtonHeight);
        // Any focused button takes Enter, not only the default one.
        b->setAutoDefault(true);
        const int result = info.modalResult;
        // A button whose result is mrNone gets no connection, so clicking it does not close the
        // window.
        if (result != ui::mrNone)
            connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        if (info.bit == ui::mbNo)
            hasNo = true;
        b->show();
        m_buttons.push_back(b);
        x += w + kButtonGap;
    }
    // Escape answers a question with "Nein"; otherwise it is the close box.
    if (hasNo)
        m_escapeResult = ui::mrNo;
    // The first button in the fixed order is the default, unless mbDefaultNo is set and a "Nein"
    // button exists.
    m_defaultButton = m_buttons.empty() ? nullptr : m_buttons.front();
    if (buttons & ui::mbDefaultNo)
        for (QAbstractButton* b : m_buttons)
            if (b->objectName() == QLatin1String(buttonName(ui::mbNo)))
                m_defaultButton = b;
    if (m_defaultButton)
        static_cast<QPushButton*>(m_defaultButton)->setDefault(true);
    if (showCheckBox) {
        m_checkBox = new QCheckBox(QStringLiteral("Frage/Hinweis erneut anzeigen?"), m_ui->pnlBottom);
        m_checkBox->setObjectName(QStringLiteral("cbxShowAgain"));
        m_checkBox->setGeometry(x, kButtonTop, 2 * w, kButtonHeight);
        m_checkBox->setChecked(showAgain);
        m_checkBox->show();
    }
    // Tab order: buttons, then the check box.
    QWidget* prev = nullptr;
    // Chains the buttons left to right, then the check box last.
    for (QAbstractButton* b : m_buttons) {
        if (prev)
            setTabOrder(prev, b);
        prev = b;
    }
    if (prev && m_checkBox)
        setTabOrder(prev, m_checkBox);
}

int TfrmMyMessageDLGForm::memoLineCount() const
{
    const QAbstractTextDocumentLayout* layout = m_ui->Memo->document()->documentLayout();
    int lines = 0;
    for (QTextBlock b = m_ui->Memo->document()->begin(); b.isValid(); b = b.next()) {
        // Laying the block out first makes its lineCount match the current width.
        layout->blockBoundingRect(b);  // lays the paragraph out
        lines += b.layout()->lineCount();
    }
    return lines;
}

int TfrmMyMessageDLGForm::textHeight() const
{
    // The memo's own layout at its width: the lines as they are drawn, each as high as the font's
    // real ascent and descent (rounded up). A multiple of the font metrics' line spacing is a
    // pixel or so less per line, which cut the last line of longer texts.
    const QAbstractTextDocumentLayout* layout = m_ui->Memo->document()->documentLayout();
    // Worked example: margin 2 plus blocks of 17.4 and 19.4 gives 38.8, rounded up to 39.
    qreal height = m_ui->Memo->document()->documentMargin();  // above the first line
    for (QTextBlock b = m_ui->Memo->document()->begin(); b.isValid(); b = b.next())
        height += layout->blockBoundingRect(b).height();  // the last one holds the margin below
    return qCeil(height);
}

int TfrmMyMessageDLGForm::textRoom() const
{
    // The height the memo gives its text; GrowMessageHeight compares it with textHeight.
    return m_ui->Memo->contentsRect().height();
}

void TfrmMyMessageDLGForm::growToText()
{
    // No scroll bar while measuring: a bar would narrow the text area and change where lines wrap.
    m_ui->Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resize(width(), kMessageStartHeight);
    relayout();
    bool scrollBar = false;
    // GrowMessageHeight gets the text's height and a trial that sizes the window to h and returns
    // the memo's room; it also says whether the text still needs a scroll bar.
    const int height = GrowMessageHeight(
        textHeight(),
        [this](int h) {
            resize(width(), h);
            relayout();
            return textRoom();
        },
        scrollBar);
    // The trials leave the window at their last height; this applies the chosen one.
    resize(width(), height);
    relayout();
    if (scrollBar)
        m_ui->Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TfrmMyMessageDLGForm::centreOnScreen()
{
    // Falls back to the primary screen; with no screen at all the window stays where it is.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    QRect r = frameGeometry();
    r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
}

void TfrmMyMessageDLGForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // growToText resizes and lays out the window; the flag keeps a show event arriving meanwhile
    // from starting the growth again.
    if (m_activating)
        return;
    m_activating = true;
    growToText();
    centreOnScreen();
    if (m_defaultButton)
        m_defaultButton->setFocus();
    m_activating = false;
}

void TfrmMyMessageDLGForm::keyPressEvent(QKeyEvent* e)
{
    // Only a bare Escape; with a "Nein" button it answers mrNo, otherwise mrCancel.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        done(m_escapeResult);
        return;
    }
    QDialog::keyPressEvent(e);
}

// Reached by the close box, since Escape is taken in keyPressEvent first.
void TfrmMyMessageDLGForm::reject()
{
    // The close box.
    done(ui::mrCancel);
}

int TfrmMyMessageDLGForm::ExecuteMessageDialog(const QString& caption, const QString& msg, ui::MsgKind kind,
                                               ui::MsgButtons buttons, bool showCheckBox, bool& showAgain)
{
    prepare(caption, msg, kind, buttons, showCheckBox, showAgain);
    const int result = exec();
    // The check box still exists after exec; it is deleted only by the next prepare or the form's
    // destruction.
    showAgain = m_checkBox ? m_checkBox->isChecked() : true;
    return result;
}

int GetTextHeight(const QWidget* control)
{
    // The font's full line height, read from the control's own font.
    return QFontMetrics(control->font()).height();
}

int MyMessageDlg(const QString& msg, ui::MsgKind kind, ui::MsgButtons buttons)
{
    // A fresh form for each message, destroyed when the function returns.
    TfrmMyMessageDLGForm form;
    bool showAgain = true;
    return form.ExecuteMessageDialog(MessageCaption(kind), msg, kind, buttons, false, showAgain);
}

int MyShowMessage(const QString& msg)
{
    TfrmMyMessageDLGForm form;
    bool showAgain = true;
    return form.ExecuteMessageDialog(QStringLiteral("Information"), msg, ui::mtInformation, ui::mbOK, false, showAgain);
}

int MyShowMessageOnce(const QString& text, bool defaultShow, bool force)
{
    // RunShowMessageOnce gets the local defaults path and a callback that shows the window with
    // the check box; the callback writes the box's state back through showAgain.
    return RunShowMessageOnce(LocalDefaultsIniPath(), text, defaultShow, force, [&text](bool& showAgain) {
        TfrmMyMessageDLGForm form;
        return form.ExecuteMessageDialog(QStringLiteral("Information"), text, ui::mtInformation, ui::mbOK, true,
                                         showAgain);
    });
}

int MessageDialogPort::messageDlg(const QString& msg, ui::MsgKind kind, ui::MsgButtons buttons)
{
    return MyMessageDlg(msg, kind, buttons);
}

int MessageDialogPort::showMessage(const QString& msg)
{
    return MyShowMessage(msg);
}

int MessageDialogPort::showMessageOnce(const QString& text, bool defaultShow, bool force)
{
    return MyShowMessageOnce(text, defaultShow, force);
}

void MessageDialogPort::plainMessage(const QString& text)
{
    // A Qt message box without an icon, titled with the application's name.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
    box.exec();
}

void MessageDialogPort::showMessageLater(const QString& msg)
{
    // Runs once control is back in the event loop; msg is captured by value because the caller's
    // text may be gone by then, and the call goes through ui::messages().
    QTimer::singleShot(0, qApp, [msg] { ui::messages().showMessage(msg); });
}
