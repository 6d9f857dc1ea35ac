/*
 * Runs the editor's output command as steps over the window's hooks. For PDF with mail, it first
 * requires at least one address and a confirmed choice. It then ticks the printed box, composes
 * the pages, and either prints the copies or asks for a file name, writes the PDF and hands one
 * mail per checked address to the mail program. Once composing begins, a ResetFormAfterOutput
 * object puts the window back on every return or exception. For a plain invoice it then offers the
 * order-shipped mail, with a second address choice, and OutputOutcome records how far the command
 * got.
 */
#include "core/documents/OutputCommand.h"

#include "core/common/IniFile.h"
#include "core/common/TextUtils.h"
#include "core/common/UiPorts.h"
#include "core/settings/CommonSettings.h"

#include <QFileInfo>

namespace documents {

namespace {

using namespace outputtexts;

const QString CrLf = QStringLiteral("\r\n");
// Upper bound for copiesFromText.
constexpr int MaxCopies = 10;

// Runs the window's reset on every way out once the layout has begun; never throws out of a
// destructor (an error there is shown and goes no further).
class ResetFormAfterOutput {
public:
    // Keeps a reference, so the hooks must outlive the guard. In btnBottomPrintClick the guard is
    // a local over the caller's hooks.
    explicit ResetFormAfterOutput(const OutputHooks& hooks) : m_hooks(hooks) {}
    // The guard opens its own progress with three steps around resetForm. A missing resetForm hook
    // still runs the progress, and a failure other than std::exception is swallowed silently.
    ~ResetFormAfterOutput()
    {
        try {
            ui::ProgressGuard closeProgress;
            ui::progress().start(Resetting, 3, false);
            ui::progress().setPosition(1);
            if (m_hooks.resetForm)
                m_hooks.resetForm();
            ui::progress().setPosition(2);
            ui::progress().setPosition(3);
        } catch (const std::exception& e) {
            ui::messages().plainMessage(errorText(e));
        } catch (...) {
        }
    }
    ResetFormAfterOutput(const ResetFormAfterOutput&) = delete;
    ResetFormAfterOutput& operator=(const ResetFormAfterOutput&) = delete;

private:
    const OutputHooks& m_hooks;
};

// A checked address is a non-empty entry. Unchecked or absent items are empty texts.
bool anyChecked(const AddressChoice& choice)
{
    for (const QString& a : choice.checked)
        if (!a.isEmpty())
            return true;
    return false;
}

// The address choice with its two stops; false when the command stops here.
bool chooseAddresses(const OutputHooks& hooks, const std::array<QString, 4>& items, AddressChoice& choice)
{
    // A missing hook is treated like a cancelled choice: the command stops without a message. OK
    // with nothing checked shows NoAddressChosen instead.
    choice = hooks.chooseAddresses ? hooks.chooseAddresses(items) : AddressChoice{};
    if (!choice.ok)
        return false;
    if (!anyChecked(choice)) {
        ui::messages().showMessage(NoAddressChosen);
        return false;
    }
    return true;
}

// Reminders are invoice kind too, so they must be excluded explicitly.
bool isPlainInvoice(const OutputDocument& doc)
{
    return doc.isInvoiceKind && !doc.isFirstReminder && !doc.isSecondReminder;
}

}  // namespace

QString pdfFileNameFor(const QString& chosen)
{
    // The test looks for ".pdf" anywhere in the name, so "Brief.pdf.alt" stays unchanged.
    return chosen.contains(QStringLiteral(".pdf")) ? chosen : chosen + QStringLiteral(".pdf");
}

int copiesFromText(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        return 1;
    // "3" gives 3, "25" gives 10, "-2" gives 0, and "drei" gives 1.
    return std::clamp(n, 0, MaxCopies);
}

siblings::MailHandOver pdfMail(const QString& address, const QString& pdfFile)
{
    const QString name = QFileInfo(pdfFile).fileName();
    // The subject and body are the bare file name. The attachment is the absolute path.
    return {address, name, name, QFileInfo(pdfFile).absoluteFilePath()};
}

QString orderShippedText(const QString& settingsFile, const QString& salutation)
{
    // The marker separates a missing key from a key holding an empty text. Only the missing key
    // gets the options window's default memo.
    static const QString missing = QStringLiteral("\x01<missing>\x01");
    QString text;
    {
        const IniFile ini(settingsFile);
        text = ini.readString(QStringLiteral("CalculationSettings"),
                              QStringLiteral("memClientTopIICalcHelpDoInvoicePrintedText"), missing);
    }
    if (text == missing)
        text = commonsettings::memoToCrLf(commonsettings::OptionsValues::designDefaults().memo[4]);
    else
        text = UnescapeLineBreaks(text);
    // The false flag makes the replacement ignore letter case, so "[anrede]" is replaced too.
    return ReplaceAllText(QStringLiteral("[Anrede]"), salutation, text, false);
}

bool SendOrderShippedMail(const QString& address, const QString& settingsFile, const QString& salutation,
                          const mails::MailSender& send)
{
    const siblings::MailHandOver mail{address, OrderShippedSubject, orderShippedText(settingsFile, salutation),
                                      QString()};
    // A refused hand-over returns false without the success message. An error starting the mail
    // program propagates to the caller.
    if (!mails::handOverMail(mail, send))
        return false;
    ui::messages().showMessage(QStringLiteral("Wenn alles gut gegangen hat, dann liegt nun die Nachricht an ")
                               + address + QStringLiteral(" in Ihrem Postausgang.") + CrLf + CrLf + CompleteThem);
    return true;
}

OutputOutcome btnBottomPrintClick(OutputKind kind, const OutputDocument& doc, const OutputHooks& hooks)
{
    OutputOutcome out;
    // Only the customer address is trimmed; the three extra addresses are offered as stored.
    const std::array<QString, 4> items{doc.customerMail.trimmed(), doc.extraMails[0], doc.extraMails[1],
                                       doc.extraMails[2]};
    AddressChoice chosen;
    // The address check and the choice happen before any progress or layout, so a stop here leaves
    // the window untouched and laidOut false.
    if (kind == OutputKind::PdfAndMail) {
        bool anyAddress = false;
        for (const QString& a : items)
            anyAddress = anyAddress || !a.isEmpty();
        if (!anyAddress) {
            ui::messages().showMessage(NoAddressGiven);
            return out;
        }
        if (!chooseAddresses(hooks, items, chosen))
            return out;
    }

    ui::ProgressGuard closeProgress;
    ui::progress().start(Preparing, 8, false);
    if (hooks.tickPrinted)
        hooks.tickPrinted();

    // From here on the window is put back however the command ends.
    out.laidOut = true;
    const ResetFormAfterOutput reset(hooks);
    ui::progress().setPosition(1);
    ui::progress().setPosition(2);
    ui::progress().setPosition(3);
    // A missing composePages hook counts as a failed layout. The guard still resets the window.
    if (!hooks.composePages || !hooks.composePages())
        return out;
    // The progress is closed before the print or save dialogs appear.
    ui::progress().close();

    if (kind == OutputKind::Print) {
        const int copies = copiesFromText(doc.copiesText);
        // Each attempt is counted, but outputMade fires only for a copy printCopy reports as
        // whole. With "3" and the second dialog cancelled, copies is 3 and outputMade runs twice.
        for (int i = 0; i < copies; ++i) {
            ++out.copies;
            if (hooks.printCopy && hooks.printCopy() && hooks.outputMade)
                hooks.outputMade(true);
        }
    } else {
        const QString chosenName =
            hooks.askPdfFileName ? hooks.askPdfFileName(doc.documentTitle + QStringLiteral(".pdf")) : QString();
        // A cancelled save dialog ends the command with copies 0 and without outputMade or any
        // mail.
        if (chosenName.isEmpty())
            return out;
        const QString fileName = pdfFileNameFor(chosenName);
        out.copies = 1;
        if (!hooks.writePdf || !hooks.writePdf(fileName)) {
            // The writer has shown why. A mail must not carry a file that was not written (or an
            // older file of that name): no hand-over, and no order-shipped mail for a document the
            // customer would not receive.
            if (kind == OutputKind::PdfAndMail)
                ui::messages().showMessage(NoMailsAfterFailedPdf);
            return out;
        }
        // pdfFile is set only after a successful write, which tells the caller whether a file
        // exists.
        out.pdfFile = fileName;
        if (hooks.outputMade)
            hooks.outputMade(false);
        if (kind == OutputKind::PdfAndMail) {
            // Only mails the mail program accepts are counted. Empty entries are unchecked items.
            for (const QString& address : chosen.checked) {
                if (address.isEmpty())
                    continue;
                if (mails::handOverMail(pdfMail(address, fileName), hooks.sendMail))
                    ++out.mailsHandedOver;
            }
            if (out.mailsHandedOver > 0)
                ui::messages().showMessage(
                    QStringLiteral("Wenn alles gut gegangen hat, dann liegen nun die Nachrichten mit den gewählten "
                                   "Adressen in Ihrem Postausgang.")
                    + CrLf + CrLf + CompleteThem);
        }
    }

    // Reached after printing or after a written PDF. Every early return above skips the
    // order-shipped question.
    if (isPlainInvoice(doc)) {
        out.orderShippedAsked = true;
        if (ui::messages().ask(OrderShippedQuestion)) {
            AddressChoice again;
            // A second, independent address choice. Cancelling it, or leaving it with nothing
            // checked, ends the command without mails.
            if (!chooseAddresses(hooks, items, again))
                return out;
            for (const QString& address : again.checked)
                if (!address.isEmpty() && SendOrderShippedMail(address, doc.settingsFile, doc.salutation, hooks.sendMail))
                    ++out.orderShippedMails;
        }
    }
    return out;
}

}  // namespace documents
