/*
 * Maps the launcher's flags to a document kind and derives each kind's texts, settings keys,
 * document title and frame colours from it. The per-kind strings live in one table indexed by the
 * enum's value, so its rows follow the enum's order. Frame colour names resolve through a table
 * built once, and red, green and blue are taken from the value or from a fixed table of system
 * colour defaults.
 */
#include "core/documents/DocumentKind.h"

#include "core/common/TextUtils.h"
#include "core/settings/CommonSettings.h"

#include <QHash>

namespace documents {

DocKind docKindFor(bool isInvoiceKind, bool isFirstReminder, bool isSecondReminder, bool isOrderConfirmation)
{
    // The order of the checks settles conflicting flags. The order confirmation flag wins over the
    // reminder and invoice flags, and a first reminder wins over a second.
    if (isOrderConfirmation)
        return DocKind::OrderConfirmation;
    if (isFirstReminder)
        return DocKind::FirstReminder;
    if (isSecondReminder)
        return DocKind::SecondReminder;
    if (isInvoiceKind)
        return DocKind::Invoice;
    return DocKind::Calculation;
}

bool isInvoiceFamily(DocKind kind)
{
    return kind == DocKind::Invoice || kind == DocKind::FirstReminder || kind == DocKind::SecondReminder;
}

// Invoices and both reminders draw numbers of kind 1; order confirmations and calculations draw
// kind 0.
int documentNumberKind(DocKind kind) { return isInvoiceFamily(kind) ? 1 : 0; }

namespace {
struct KindTexts {
    const char* tab;
    const char* numberLabel;
    const char* prefix;
    const char* saveFailed;
    const char* printDateKey;
    const char* memoKey;
    const char* heading;
};

// The table is indexed by int(kind), so its rows must stay in the order OrderConfirmation,
// FirstReminder, SecondReminder, Invoice, Calculation. Reordering the enum or the rows swaps texts
// between kinds.
const KindTexts& texts(DocKind kind)
{
    static const KindTexts t[] = {
        {"Auftragsbestätigung", "Angebotsnummer", "Auftragsbestätigung für ",
         "Die Auftragsdaten konnten nicht gesichert werden!", "PrintDateOrderConfirmation",
         "memClientTopReminderTopCommentsOC", "Auftragsbestätigung"},
        {"1. Mahnung", "Rechnungsnummer", "1. Mahnung für ", "Die 1. Mahung konnte nicht gesichert werden!",
         "PrintDateRemI", "memClientTopReminderTopCommentsFR", "1. Mahnung"},
        {"2. Mahnung", "Rechnungsnummer", "2. Mahnung für ", "Die 2. Mahnung konnte nicht gesichert werden!",
         "PrintDateRemII", "memClientTopReminderTopCommentsSR", "2. Mahnung"},
        {"Rechnung", "Rechnungsnummer", "Rechnung für ", "Die Rechnungsdaten konnten nicht gesichert werden!",
         "PrintDate", "", "Rechnung"},
        {"Kalkulation", "Angebotsnummer:", "Kalkulation für ", "Die Kalkulationsdaten konnten nicht gesichert werden!",
         "PrintDate", "", "Angebot"},
    };
    return t[int(kind)];
}
}  // namespace

QString offerTabCaption(DocKind kind) { return QString::fromUtf8(texts(kind).tab); }
QString numberLabelText(DocKind kind) { return QString::fromUtf8(texts(kind).numberLabel); }
QString titlePrefix(DocKind kind) { return QString::fromUtf8(texts(kind).prefix); }
QString saveFailedMessage(DocKind kind) { return QString::fromUtf8(texts(kind).saveFailed); }
QString printDateKey(DocKind kind) { return QString::fromUtf8(texts(kind).printDateKey); }
// Invoices and calculations have an empty memo key in the table, which reaches the caller as an
// empty string.
QString reminderMemoKey(DocKind kind) { return QString::fromUtf8(texts(kind).memoKey); }
QString headingWord(DocKind kind) { return QString::fromUtf8(texts(kind).heading); }

QString kindTextKey(DocKind kind)
{
    // Only the order confirmation and the first reminder have their own key. Every other kind,
    // invoice and calculation included, gets the second reminder's key.
    switch (kind) {
    case DocKind::OrderConfirmation:
        return QStringLiteral("memClientTopIICalcHelpDoOrderConfirmationText");
    case DocKind::FirstReminder:
        return QStringLiteral("memClientTopIICalcHelpFirstReminderText");
    default:
        return QStringLiteral("memClientTopIICalcHelpSecondReminderText");
    }
}

QString defaultKindText(DocKind kind)
{
    // The options window's texts: what it shows for a key the company's file lacks.
    const auto options = commonsettings::OptionsValues::designDefaults();
    // memo[0] serves the first reminder and memo[2] the order confirmation; memo[1] serves every
    // other kind.
    switch (kind) {
    case DocKind::FirstReminder:
        return commonsettings::memoToCrLf(options.memo[0]);
    case DocKind::OrderConfirmation:
        return commonsettings::memoToCrLf(options.memo[2]);
    default:
        return commonsettings::memoToCrLf(options.memo[1]);
    }
}

QString documentTitle(DocKind kind, const QString& firma, const QString& name, const QString& adressOne,
                      const QString& adressTwo)
{
    QString title = titlePrefix(kind);
    // Emptiness is judged on the trimmed values, but the values as given are appended. Example:
    // firma "A", an empty name and adressOne "B" give "Rechnung für A, B" for an invoice.
    const QString f = firma.trimmed(), n = name.trimmed();
    if (!f.isEmpty() && !n.isEmpty())
        title += firma + QStringLiteral(", ") + name;
    else if (!f.isEmpty())
        title += firma;
    else if (!n.isEmpty())
        title += name;
    if (!adressOne.trimmed().isEmpty())
        title += QStringLiteral(", ") + adressOne;
    if (!adressTwo.trimmed().isEmpty())
        title += QStringLiteral(", ") + adressTwo;
    // The cleaning runs last, so the prefix, the ", " separators and all parts are filtered
    // together.
    return CleanFileName(title);
}

QString commonPanelCaption(bool invoiceFamily, bool showRespite, bool showDiscount)
{
    // Kinds outside the invoice family always get the plain caption whatever the flags; only the
    // invoice family names respite and discount.
    if (!invoiceFamily || (!showRespite && !showDiscount))
        return QStringLiteral("Abschließender Kommentar");
    if (showRespite && showDiscount)
        return QStringLiteral("Abschließender Kommentar, Zahlungsziel und Skonto");
    if (showDiscount)
        return QStringLiteral("Abschließender Kommentar und Skonto");
    return QStringLiteral("Abschließender Kommentar und Zahlungsziel");
}

namespace {
const QHash<QString, unsigned>& colorTable()
{
    // The lambda runs once, on first use, and every later call shares the finished table.
    static const QHash<QString, unsigned> table = [] {
        QHash<QString, unsigned> t;
        const char* system[] = {"clScrollBar",      "clBackground",       "clActiveCaption", "clInactiveCaption",
                                "clMenu",           "clWindow",           "clWindowFrame",   "clMenuText",
                                "clWindowText",     "clCaptionText",      "clActiveBorder",  "clInactiveBorder",
                                "clAppWorkSpace",   "clHighlight",        "clHighlightText", "clBtnFace",
                                "clBtnShadow",      "clGrayText",         "clBtnText",       "clInactiveCaptionText",
                                "clBtnHighlight",   "cl3DDkShadow",       "cl3DLight",       "clInfoText",
                                "clInfoBk"};
        for (unsigned i = 0; i < sizeof(system) / sizeof(system[0]); ++i)
            t.insert(QString::fromLatin1(system[i]), 0x80000000u + i);
        const std::pair<const char*, unsigned> fixed[] = {
            {"clBlack", 0x000000},   {"clMaroon", 0x000080}, {"clGreen", 0x008000},  {"clOlive", 0x008080},
            {"clNavy", 0x800000},    {"clPurple", 0x800080}, {"clTeal", 0x808000},   {"clGray", 0x808080},
            {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},    {"clLime", 0x00FF00},   {"clYellow", 0x00FFFF},
            {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clLtGray", 0xC0C0C0},
            {"clDkGray", 0x808080},  {"clWhite", 0xFFFFFF},  {"clNone", ColorNone}, {"clDefault", ColorDefault}};
        // Plain colours are stored as 0x00BBGGRR, so "clRed" is 0x0000FF.
        for (const auto& [n, v] : fixed)
            t.insert(QString::fromLatin1(n), v);
        return t;
    }();
    return table;
}

// The classic default values of the system colours, so that frames look the same everywhere.
constexpr unsigned SystemDefaults[] = {0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464,
                                       0x000000, 0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800,
                                       0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF,
                                       0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF};
}  // namespace

// A name missing from the table, including one in another case, gives 0, the same value as
// "clBlack".
unsigned frameColorValue(const QString& name) { return colorTable().value(name, 0u); }

bool frameColorDraws(unsigned value) { return value != ColorNone; }

void frameColorRgb(unsigned value, int& r, int& g, int& b)
{
    unsigned bgr = value;
    // The low byte of a system colour picks its default from SystemDefaults; an index past the
    // table gives 0.
    if (value & 0x80000000u) {
        const unsigned i = value & 0xFFu;
        bgr = i < sizeof(SystemDefaults) / sizeof(SystemDefaults[0]) ? SystemDefaults[i] : 0;
    } else if (value == ColorDefault) {
        bgr = 0;
    }
    // The low byte is red: clRed 0x0000FF gives r 255, g 0, b 0.
    r = int(bgr & 0xFF);
    g = int((bgr >> 8) & 0xFF);
    b = int((bgr >> 16) & 0xFF);
}

}  // namespace documents
