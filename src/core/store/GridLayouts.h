#pragma once
#include <QString>
#include <QStringList>

class StringGrid;

// Column layouts of the five list grids. All code addresses columns only through these constants.

// Customer grid, section "Data".
enum CustomerCol : int {
    ColCustomerFirma = 0, ColCustomerName, ColCustomerPartner, ColCustomerAdressOne, ColCustomerAdressTwo,
    ColCustomerCity, ColCustomerCountry, ColCustomerEMail, ColCustomerNumber, ColCustomerSalutation,
    ColCustomerStatus, ColCustomerKind, ColCustomerRemark, ColCustomerLastChanged, ColCustomerId,
    CustomerColCount
};

// Article grid, section "Data".
enum ArticleCol : int {
    ColArticleName = 0, ColArticleNetto, ColArticleUST, ColArticleBrutto, ColArticleRemark, ColArticleLastChanged,
    ColArticleId, ArticleColCount
};

// Calculation grid (offers, order confirmations).
enum CalculationCol : int {
    ColCalculationOrderNumber = 0, ColCalculationFirma, ColCalculationName, ColCalculationPartner,
    ColCalculationAdressOne, ColCalculationAdressTwo, ColCalculationCity, ColCalculationCountry,
    ColCalculationEMail, ColCalculationNumber, ColCalculationSalutation, ColCalculationNetto, ColCalculationBrutto,
    ColCalculationCreateDate, ColCalculationRemark, ColCalculationLastChanged, ColCalculationCustomerID,
    ColCalculationId, CalculationColCount
};

// Measurement grid.
enum MeasuringCol : int {
    ColMeasuringOrderNumber = 0, ColMeasuringFirma, ColMeasuringName, ColMeasuringPartner, ColMeasuringAdressOne,
    ColMeasuringAdressTwo, ColMeasuringCity, ColMeasuringCountry, ColMeasuringEMail, ColMeasuringNumber,
    ColMeasuringSalutation, ColMeasuringCreateDate, ColMeasuringRemark, ColMeasuringLastChanged,
    ColMeasuringCustomerID, ColMeasuringId, MeasuringColCount
};

// Invoice layout, shared by the invoice grid and the three reminder grids.
enum InvoiceCol : int {
    ColInvoiceOrderNumber = 0, ColInvoiceFirma, ColInvoiceName, ColInvoicePartner, ColInvoiceAdressOne,
    ColInvoiceAdressTwo, ColInvoiceCity, ColInvoiceCountry, ColInvoiceEMail, ColInvoiceNumber, ColInvoiceSalutation,
    ColInvoiceNetto, ColInvoiceBrutto, ColInvoiceEKNetto, ColInvoiceEKBrutto, ColInvoicePayedValue,
    ColInvoiceCreateDate, ColInvoicePrintDate, ColInvoicePaymentDate, ColInvoicePrintDateRemI,
    ColInvoicePrintDateRemII, ColInvoiceRemark, ColInvoiceRespite, ColInvoiceState, ColInvoiceLastChanged,
    ColInvoiceCustomerID, ColInvoiceCalculationID, ColInvoiceId, ColInvoiceDiscount, ColInvoiceDiscountDays,
    InvoiceColCount
};

// Invoice status bits (decimal text in ColInvoiceState).
constexpr int InvoiceStateCreated = 1;
constexpr int InvoiceStatePrinted = 2;
constexpr int InvoiceStatePayed = 4;
constexpr int InvoiceStateFirstReminder = 8;
constexpr int InvoiceStateSecondReminder = 16;
constexpr int InvoiceStateCancelled = 32;

// issued = printed and not cancelled; open = issued and not paid.
inline bool invoiceIsIssued(int state) { return (state & InvoiceStatePrinted) && !(state & InvoiceStateCancelled); }
inline bool invoiceIsOpen(int state) { return invoiceIsIssued(state) && !(state & InvoiceStatePayed); }

enum class RecordKind { Customer, Article, Calculation, Invoice, Measuring };

// One column of a layout: where its value is stored, its title and its default.
struct LayoutColumn {
    const char* section;  // "Data" or "TEdit"; nullptr for the record id column
    const char* key;
    const char* title;    // UTF-8
    const char* def;
};

// The columns of a kind's layout, in column order (invoice layout for RecordKind::Invoice).
const LayoutColumn* layoutColumns(RecordKind kind, int& count);
// Column titles of a kind's layout, in column order.
QStringList layoutTitles(RecordKind kind);
// The record id column of a kind.
int idColumn(RecordKind kind);
// The kind's folder name inside a company's record folder ("Customer", "Article", ...).
QString kindFolderName(RecordKind kind);
// Sets a grid to the kind's column count and writes the titles into row 0.
void applyLayoutTitles(StringGrid& grid, RecordKind kind);
// A grid with exactly two rows counts as not loaded.
bool gridNotLoaded(const StringGrid& grid);
