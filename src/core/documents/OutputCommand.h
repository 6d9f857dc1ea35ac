#pragma once
#include "core/mails/CustomerMails.h"

#include <QString>
#include <array>
#include <functional>

// The editor's output command behind "Drucken", "PDF-Datei erstellen" and "PDF-Datei erstellen und
// versenden" (`btnBottomPrintClick`), as logic over hooks: the window supplies the document's
// fields and the steps that need it (page composition, the print job, the save dialog, writing
// the PDF, putting the window back); the user is asked and told through the ui ports.
//
// Sound forms kept here: mails go to the mail program only after the PDF was written; only checked
// addresses that pass the mail-address check are handed over, and no part of a hand-over can carry
// the separator ";;;" (siblings::checkMailHandOver); the window is put back
// (`ResetFormAfterOutput`) on every way out once the layout has begun, exceptions included.
namespace documents {

enum class OutputKind { Print, Pdf, PdfAndMail };

// What the command reads of the editor.
struct OutputDocument {
    QString customerMail;             // the text of the customer's e-mail edit (trimmed here)
    std::array<QString, 3> extraMails;  // the document's three extra addresses
    QString salutation;               // the salutation edit, for the order-shipped mail
    QString documentTitle;            // GetDocumentTitle: the proposed PDF file name without ".pdf"
    QString settingsFile;             // the company settings file
    QString copiesText;               // the copies edit ("Anzahl Exemplare:")
    bool isInvoiceKind = false;
    bool isFirstReminder = false;
    bool isSecondReminder = false;
};

// The checked addresses of the address choice (index 0 to 3 of the offered items; an empty text
// when that item is not checked or does not exist); `ok` false when the choice was not left with OK.
struct AddressChoice {
    bool ok = false;
    std::array<QString, 4> checked;
};

struct OutputHooks {
    // The address choice over the items customer mail and the three extra mails (the empty ones are
    // not offered, so the checked indexes count only the offered ones).
    std::function<AddressChoice(const std::array<QString, 4>& items)> chooseAddresses;
    // Ticks the document's printed box.
    std::function<void()> tickPrinted;
    // Lays the document out and composes its pages; false: no output (the layout has told why).
    std::function<bool()> composePages;
    // Puts the window back and releases the pages (under the progress "Setze Formular zurück ...").
    std::function<void()> resetForm;
    // The save dialog with the proposed file name; the chosen name, or an empty text when cancelled.
    std::function<QString(const QString& proposedName)> askPdfFileName;
    // Writes the composed pages as a PDF file; false when it failed (the writer has told why).
    std::function<bool(const QString& fileName)> writePdf;
    // One printed copy: the print dialog and its job (a cancelled dialog prints nothing); true when
    // the job went to the printer whole.
    std::function<bool()> printCopy;
    // The document has left the program: a copy went to the printer (`printed`) or the PDF file was
    // written (before any mail is handed over). Called at once, also when a later step fails.
    std::function<void(bool printed)> outputMade;
    // Starts the mail program for one hand-over (default: siblings::SendMailHandOver).
    mails::MailSender sendMail;
};

// What one command did, for the window and for tests.
struct OutputOutcome {
    bool laidOut = false;        // the layout began (the window was put back afterwards)
    int copies = 0;              // print copies attempted, or 1 for a PDF attempted
    QString pdfFile;             // the PDF's file name, when one was written
    int mailsHandedOver = 0;     // mails the mail program took (document mails)
    bool orderShippedAsked = false;
    int orderShippedMails = 0;   // order-shipped mails the mail program took
};

// The output command; errors starting the mail program are thrown (ZError) after the window was
// put back.
OutputOutcome btnBottomPrintClick(OutputKind kind, const OutputDocument& doc, const OutputHooks& hooks);

// The order-shipped mail to `address`: the text of [CalculationSettings]
// "memClientTopIICalcHelpDoInvoicePrintedText" of the settings file (or the options window's
// default), "[Anrede]" in any letter case replaced by the salutation, subject "Ihre Bestellung ...".
// True when the mail program took it (a refused hand-over shows its reason). Throws ZError when the
// mail program cannot be started.
bool SendOrderShippedMail(const QString& address, const QString& settingsFile, const QString& salutation,
                          const mails::MailSender& send = {});
// The mail text (line breaks CR LF).
QString orderShippedText(const QString& settingsFile, const QString& salutation);

// The chosen file name with ".pdf" appended unless it holds ".pdf" anywhere (letter case counts:
// "Angebot.PDF" becomes "Angebot.PDF.pdf").
QString pdfFileNameFor(const QString& chosen);

// Copies to print for the copies edit's text: the number typed (at most 10, the up-down's
// limit), 1 for a text that is no number, 0 for zero or less.
int copiesFromText(const QString& text);

// The mail for one address with the PDF: subject and body are the file name without folder.
siblings::MailHandOver pdfMail(const QString& address, const QString& pdfFile);

// Texts the command shows.
namespace outputtexts {
inline const QString NoAddressGiven = QStringLiteral("Keine E-Mail-Adresse angegeben ...");
inline const QString NoAddressChosen = QStringLiteral("Keine E-Mail-Adresse gewählt ...");
inline const QString ChoiceCaption = QStringLiteral("E-Mail-Adressen wählen ...");
inline const QString ChoiceGroupCaption = QStringLiteral("Bitte wählen Sie die E-Mail-Adressen:");
inline const QString Preparing = QStringLiteral("Bereite Druck vor ...");
inline const QString Resetting = QStringLiteral("Setze Formular zurück ...");
inline const QString OrderShippedQuestion =
    QStringLiteral("Soll eine Nachricht über das Erstellen der Rechnung versandt werden?");
inline const QString OrderShippedSubject = QStringLiteral("Ihre Bestellung ...");
inline const QString CompleteThem = QStringLiteral("Bitte ergänzen Sie die diese ggf. um eigene Worte.");
inline const QString NoMailsAfterFailedPdf = QStringLiteral(
    "Die PDF-Datei wurde nicht geschrieben. Es wurden deshalb keine Nachrichten an das Mailprogramm übergeben.");
}  // namespace outputtexts

}  // namespace documents
