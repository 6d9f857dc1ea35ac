#pragma once
#include <QString>

// The kind of document the editor shows. There is no stored kind: the launcher's flags decide,
// tested in the order order confirmation, first reminder, second reminder, invoice, else calculation
// (which also stands for an offer).
namespace documents {

enum class DocKind { OrderConfirmation, FirstReminder, SecondReminder, Invoice, Calculation };

DocKind docKindFor(bool isInvoiceKind, bool isFirstReminder, bool isSecondReminder, bool isOrderConfirmation);

// Invoices and both reminders live in the folder "Invoice" and use the "Bill" layout.
bool isInvoiceFamily(DocKind kind);
// Kind of GetNextDocumentNumber: 1 ("R") for the invoice family, 0 ("A") otherwise.
int documentNumberKind(DocKind kind);

// Caption of the tab "tshOffer".
QString offerTabCaption(DocKind kind);
// Text of the number label "lblClientTopOrderNumber".
QString numberLabelText(DocKind kind);
// Prefix of the document title ("Rechnung für ").
QString titlePrefix(DocKind kind);
// Message shown when saving failed.
QString saveFailedMessage(DocKind kind);
// The TEdit key of the kind's print date.
QString printDateKey(DocKind kind);
// The TMemo key of the reminder memo; empty for invoices and calculations.
QString reminderMemoKey(DocKind kind);
// The CalculationSettings key of the company's standard text of the kind.
QString kindTextKey(DocKind kind);
// The standard text used when the company has none (CR LF between lines).
QString defaultKindText(DocKind kind);
// The word in the heading: "Angebot", "Rechnung", "Auftragsbestätigung", "1. Mahnung", "2. Mahnung".
QString headingWord(DocKind kind);

// The document title, used as print job title and PDF file name: prefix, firm and name, address
// lines, with the characters that file names cannot hold removed.
QString documentTitle(DocKind kind, const QString& firma, const QString& name, const QString& adressOne,
                      const QString& adressTwo);

// The caption of the closing panel by the shown parts.
QString commonPanelCaption(bool invoiceFamily, bool showRespite, bool showDiscount);

// Frame colours by name: the classic colour values (0x00BBGGRR, system colours 0x80000000 + index),
// exact case-sensitive names; an unknown name gives 0 (black).
constexpr unsigned ColorNone = 0x1FFFFFFFu;
constexpr unsigned ColorDefault = 0x20000000u;
unsigned frameColorValue(const QString& name);
// True when a frame in this colour is drawn: "clNone" draws none.
bool frameColorDraws(unsigned value);
// The colour as red, green, blue for painting (system colours by their classic defaults).
void frameColorRgb(unsigned value, int& r, int& g, int& b);

}  // namespace documents
