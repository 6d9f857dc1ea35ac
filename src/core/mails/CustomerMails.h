#pragma once
#include "core/siblings/SiblingPrograms.h"

#include <QString>
#include <functional>

class StringGrid;

// Mails without a document: the mail to the customer selected on the customers tab, the test mail
// and the serial mail run of the serial-mails tab, and the tab's texts in the company settings.
// Every mail goes through the checked hand-over of the sibling mail program.
namespace mails {

// Starts the mail program with one hand-over and returns its exit code; throws ZError when it cannot
// be started. The program's default is siblings::SendMailHandOver.
using MailSender = std::function<int(const siblings::MailHandOver&)>;

// One mail through the checked hand-over: a refused mail shows its reason, a mail the program did
// not take shows its exit code; true only when the message is in the outbox. Throws ZError when the
// mail program cannot be started. (The invoices' thank-you mail goes this way.)
bool handOverMail(const siblings::MailHandOver& mail, const MailSender& send = {});

// The customer mail: to the row's e-mail address, the subject and text to be completed, opened by
// the row's salutation.
siblings::MailHandOver customerMail(const StringGrid& customers, int row);
// The test mail: a sample salutation, a line break and the body (line breaks as CR LF).
siblings::MailHandOver testMail(const QString& testAddress, const QString& subject, const QString& body);
inline const QString SampleSalutation = QStringLiteral("Sehr geehrter Herr Mustermann,");

// Sends the customer mail or the test mail and tells the user how it went. A refused hand-over
// shows its reason and starts nothing. Errors starting the program are thrown (ZError).
void sendCustomerMail(const StringGrid& customers, int row, const MailSender& send = {});
void sendTestMail(const QString& testAddress, const QString& subject, const QString& body,
                  const MailSender& send = {});

// The serial mail run over every row of the customer list (hidden rows too) whose kind and state
// are the chosen item indexes and whose address passes the mail-address check, with the progress
// window and its cancel.
struct SerialRunResult {
    int sent = 0;       // handed over, mail program ended with 0
    int failed = 0;     // mail program ended with another code, or the hand-over was refused
    bool cancelled = false;
    bool startError = false;  // the mail program could not be started: the run ended there
};
SerialRunResult runSerialMails(const StringGrid& customers, int kind, int state, const QString& subject,
                               const QString& body, const MailSender& send = {});
// The run with its messages: subject and body are checked first (a refused text starts nothing), then
// the run, then count + " Mails versendet!".
SerialRunResult sendSerialMails(const StringGrid& customers, int kind, int state, const QString& subject,
                                const QString& body, const MailSender& send = {});

// Section "SendMail" of the company settings: the keys are the names of the controls.
inline const QString SendMailSection = QStringLiteral("SendMail");
inline const QString SubjectKey = QStringLiteral("edtTopSendMailClientClientClientSubject");
inline const QString TestMailKey = QStringLiteral("edtTopSendMailClientClientClientTestMail");
inline const QString BodyKey = QStringLiteral("memTopSendMailClientClientClientBody");

// Writes one key at once (creating the file and its folders); a body's line breaks are stored as
// CR LF, escaped in the file. Throws ZError when the file cannot be written.
void writeMailText(const QString& commonSettingsFile, const QString& key, const QString& value);

// Line breaks of a memo text ("\n") as CR LF.
QString withCrLf(const QString& text);

} // namespace mails
