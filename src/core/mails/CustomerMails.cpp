/*
 * Builds mail hand-overs for the sibling mail program and sends them: a customer mail from a grid
 * row, a test mail, and a serial run over matching customer rows. Each hand-over is checked with
 * siblings::checkMailHandOver before anything is started, and the outcome goes to ui::messages().
 * Sending goes through an optional MailSender, and an empty one falls back to
 * siblings::SendMailHandOver. The single mails share the check, send and report path of
 * handOverMail, while the serial run checks the shared text once and then checks and sends each
 * row itself, counting results in a SerialRunResult. withCrLf normalises body line breaks before
 * they enter a mail or the settings file.
 */
#include "core/mails/CustomerMails.h"

#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/StringGrid.h"
#include "core/common/TextUtils.h"
#include "core/common/UiPorts.h"
#include "core/store/GridLayouts.h"

namespace mails {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// An empty std::function converts to false, so the default-constructed MailSender parameter leads
// to the sibling program's own sender.
int sendWith(const MailSender& send, const siblings::MailHandOver& mail)
{
    return send ? send(mail) : siblings::SendMailHandOver(mail);
}

// Refused parts: the reason, and nothing is started. Returns false then.
bool checked(const siblings::MailHandOver& mail)
{
    // An empty refusal text means the hand-over passes; any other text is the reason shown to the
    // user, and the caller starts nothing.
    const QString refusal = siblings::checkMailHandOver(mail);
    if (refusal.isEmpty())
        return true;
    ui::messages().showMessage(refusal);
    return false;
}

QString mailProgramFailed(int code)
{
    return QStringLiteral("Das Mailprogramm hat die Nachricht nicht angelegt (Rückgabewert %1).").arg(code);
}

// Kind and status cells hold item indexes as text. A blank or non-numeric cell yields -1, so it
// can match only a requested kind or state of -1.
int cellNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : -1;
}

} // namespace

// Folds every line-break form to CR LF: first CR LF and lone CR become LF, then each LF becomes CR
// LF. Example: "a\r\nb\rc\nd" becomes "a\nb\nc\nd" and ends as "a\r\nb\r\nc\r\nd". Replacing CR LF
// first keeps an existing pair from turning into two breaks.
QString withCrLf(const QString& text)
{
    QString t = text;
    t.replace(CrLf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.replace(QLatin1Char('\n'), CrLf);
}

siblings::MailHandOver customerMail(const StringGrid& customers, int row)
{
    // The row is not range-checked here; sendCustomerMail checks it before calling. The salutation
    // is followed by two CR LF.
    return {customers.cell(ColCustomerEMail, row), QStringLiteral("Bitte ergänzen Sie den Betreff ..."),
            customers.cell(ColCustomerSalutation, row) + CrLf + CrLf + QStringLiteral("bitte ergänzen Sie die Nachricht ..."),
            QString()};
}

siblings::MailHandOver testMail(const QString& testAddress, const QString& subject, const QString& body)
{
    // Unlike customerMail, the body is the caller's text run through withCrLf, with only one line
    // break after SampleSalutation.
    return {testAddress, subject, SampleSalutation + CrLf + withCrLf(body), QString()};
}

// Returns false both for a refused hand-over and for a non-zero exit code, each after its own
// message. An exception from the sender passes through to the caller untouched.
bool handOverMail(const siblings::MailHandOver& mail, const MailSender& send)
{
    if (!checked(mail))
        return false;
    const int code = sendWith(send, mail);
    if (code == siblings::MailExitOk)
        return true;
    ui::messages().showMessage(mailProgramFailed(code));
    return false;
}

namespace {

// Hands one mail over and tells the user: the success text only when the mail program took it.
void handOver(const siblings::MailHandOver& mail, const MailSender& send, const QString& success)
{
    if (handOverMail(mail, send))
        ui::messages().showMessage(success);
}

} // namespace

void sendCustomerMail(const StringGrid& customers, int row, const MailSender& send)
{
    // Row 0 and rows past the end are ignored silently, with no message.
    if (row < 1 || row >= customers.rowCount())
        return;
    handOver(customerMail(customers, row), send,
             QStringLiteral("Wenn alles gut gegangen hat, dann liegt nun eine Nachricht an den Kunden in Ihrem "
                            "Postausgang.")
                 + CrLf + CrLf + QStringLiteral("Bitte ergänzen Sie die diese und versenden sie. "));
}

void sendTestMail(const QString& testAddress, const QString& subject, const QString& body, const MailSender& send)
{
    handOver(testMail(testAddress, subject, body), send,
             QStringLiteral("Wenn alles gut gegangen hat, dann liegt nun eine Testnachricht in Ihrem Postausgang.")
                 + CrLf + CrLf + QStringLiteral("Bitte prüfen Sie diese und versenden sie. :o)"));
}

// Walks every grid row from 0 and skips rows whose kind or status differ or whose address fails
// IsValidMailAddress; the rest are sent one by one. The cancel of the progress window is polled
// before each row. processEvents between sends lets the cancel click and the position update come
// through.
SerialRunResult runSerialMails(const StringGrid& customers, int kind, int state, const QString& subject,
                               const QString& body, const MailSender& send)
{
    SerialRunResult result;
    // Converted once outside the loop, since the body is the same for every recipient.
    const QString text = withCrLf(body);
    ui::ProgressGuard closeProgress;
    ui::progress().start(QStringLiteral("Versende EMails ..."), customers.rowCount(), true, false);
    for (int r = 0; r < customers.rowCount(); ++r) {
        if (!ui::progress().isActive()) {
            result.cancelled = true;
            break;
        }
        if (cellNumber(customers.cell(ColCustomerKind, r)) != kind
            || cellNumber(customers.cell(ColCustomerStatus, r)) != state)
            continue;
        const QString address = customers.cell(ColCustomerEMail, r);
        if (!IsValidMailAddress(address))
            continue;
        // Each mail gets the row's salutation, one CR LF, then the shared body.
        const siblings::MailHandOver mail{address, subject, customers.cell(ColCustomerSalutation, r) + CrLf + text,
                                          QString()};
        if (!siblings::checkMailHandOver(mail).isEmpty()) {
            // A salutation that would change the hand-over: this customer is left out.
            ++result.failed;
            continue;
        }
        ui::progress().setPosition(r);
        ui::busy().processEvents();
        try {
            // Any exit code other than MailExitOk counts as failed, and the run goes on to the
            // next row.
            if (sendWith(send, mail) == siblings::MailExitOk)
                ++result.sent;
            else
                ++result.failed;
        } catch (const std::exception& e) {
            // Without a mail program no further mail can go either: one message, and the run ends.
            ui::messages().plainMessage(errorText(e));
            result.startError = true;
            break;
        }
    }
    return result;
}

// A refused text returns a default SerialRunResult (zero counts, no flags) after checked has shown
// the reason.
SerialRunResult sendSerialMails(const StringGrid& customers, int kind, int state, const QString& subject,
                                const QString& body, const MailSender& send)
{
    // Subject and text are the same in every mail: refused once, before anything is started.
    if (!checked({QStringLiteral("test@example.de"), subject, withCrLf(body), QString()}))
        return {};
    const SerialRunResult r = runSerialMails(customers, kind, state, subject, body, send);
    // The summary is shown even after a cancel or a start error. The failed line is added only
    // above zero; example: 5 sent and 2 failed give "5 Mails versendet!", a blank line, and then
    // the line with 2.
    QString info = QString::number(r.sent) + QStringLiteral(" Mails versendet!");
    if (r.failed > 0)
        info += CrLf + CrLf + QString::number(r.failed)
                + QStringLiteral(" Mails konnten nicht an das Mailprogramm übergeben werden.");
    ui::messages().showMessage(info);
    return r;
}

void writeMailText(const QString& commonSettingsFile, const QString& key, const QString& value)
{
    // Opens the settings file per call and writes one value. Only the body key gets CR LF line
    // breaks; the subject and the test address are stored as given.
    IniFile ini(commonSettingsFile);
    ini.setCreateFolders(true);
    ini.writeString(SendMailSection, key, key == BodyKey ? withCrLf(value) : value);
}

} // namespace mails
