#pragma once
// A worked data set for the business figures and the reports: a few customers, calculations,
// articles and invoices (with the reminder lists) whose every figure, chart point and report cell
// has been worked out by hand. "Today" is 15.05.2024.

#include "core/common/StringGrid.h"
#include "core/store/GridLayouts.h"

#include <QDate>
#include <algorithm>
#include <iterator>
#include <QString>
#include <QStringList>
#include <vector>

namespace figsamples {

inline QDate today() { return QDate(2024, 5, 15); }

struct Invoice {
    const char* tag;  // A .. L (the invoice's id is its tag)
    const char* customer;
    const char* calculation;
    const char* state;
    const char* netto;
    const char* brutto;
    const char* ekNetto;
    const char* ekBrutto;
    const char* payed;
    const char* created;
    const char* printed;
};

// A  open                    B  paid, PayedValue 190      C  paid, no PayedValue
// D  cancelled               E  paid but never printed    F  open, first reminder
// G  open, Netto no number   H  State no number           I  paid in 2023 (PayedValue)
// J  open, printed 1.6.2024  K  paid, print date no date  L  paid, PayedValue no number
inline const std::vector<Invoice>& invoices()
{
    static const std::vector<Invoice> rows = {
        {"A", "1", "10", "3", "100,00", "119,00", "40,00", "47,60", "", "28.04.2024 09:00:00", "02.05.2024"},
        {"B", "1", "10", "7", "200,00", "238,00", "50,00", "59,50", "190,00", "15.05.2024 16:30:00", "31.05.2024"},
        {"C", "2", "11", "6", "300,00", "357,00", "", "", "", "20.03.2024 08:00:00", "05.04.2024"},
        {"D", "3", "", "35", "1000,00", "1190,00", "0,00", "0,00", "", "10.05.2024 10:00:00", "10.05.2024"},
        {"E", "3", "12", "5", "500,00", "595,00", "", "", "", "02.05.2024 11:00:00", ""},
        {"F", "2", "", "11", "400,00", "476,00", "100,00", "119,00", "", "01.12.2023 12:00:00", "15.12.2023"},
        {"G", "4", "13", "3", "abc", "50,00", "", "", "", "14.03.2024 07:00:00", "14.03.2024"},
        {"H", "1", "14", "x", "700,00", "833,00", "", "", "", "03.05.2024 08:00:00", "03.05.2024"},
        {"I", "5", "", "7", "80,00", "95,20", "10,00", "11,90", "75,50", "31.01.2023 23:59:59", "01.02.2023"},
        {"J", "2", "", "3", "250,00", "297,50", "", "", "", "01.06.2024 09:00:00", "1.6.2024"},
        {"K", "4", "", "6", "120,00", "142,80", "", "", "", "05.05.2024 10:00:00", "kein Datum"},
        {"L", "5", "", "6", "60,00", "71,40", "", "", "1,2,3", "20.05.2024 16:30:00", "20.05.2024"},
    };
    return rows;
}

// M: a second reminder that stands only in the second reminder list.
inline Invoice invoiceM() { return {"M", "2", "", "19", "90,00", "107,10", "", "", "", "01.04.2024 10:00:00", "10.04.2024"}; }

inline void setInvoiceRow(StringGrid& g, int row, const Invoice& i)
{
    g.setCell(ColInvoiceId, row, QString::fromLatin1(i.tag));
    g.setCell(ColInvoiceOrderNumber, row, QStringLiteral("R2024%1").arg(QLatin1String(i.tag)));
    g.setCell(ColInvoiceCustomerID, row, QString::fromLatin1(i.customer));
    g.setCell(ColInvoiceCalculationID, row, QString::fromLatin1(i.calculation));
    g.setCell(ColInvoiceState, row, QString::fromLatin1(i.state));
    g.setCell(ColInvoiceNetto, row, QString::fromLatin1(i.netto));
    g.setCell(ColInvoiceBrutto, row, QString::fromLatin1(i.brutto));
    g.setCell(ColInvoiceEKNetto, row, QString::fromLatin1(i.ekNetto));
    g.setCell(ColInvoiceEKBrutto, row, QString::fromLatin1(i.ekBrutto));
    g.setCell(ColInvoicePayedValue, row, QString::fromLatin1(i.payed));
    g.setCell(ColInvoiceCreateDate, row, QString::fromLatin1(i.created));
    g.setCell(ColInvoicePrintDate, row, QString::fromLatin1(i.printed));
}

inline void fillInvoices(StringGrid& g, const std::vector<Invoice>& rows)
{
    GridUpdate update(g);
    applyLayoutTitles(g, RecordKind::Invoice);
    g.setRowCount(std::max(2, int(rows.size()) + 1));
    g.clearRow(1);
    for (int i = 0; i < int(rows.size()); ++i)
        setInvoiceRow(g, i + 1, rows[size_t(i)]);
}

inline std::vector<Invoice> byTags(const char* tags)
{
    std::vector<Invoice> r;
    for (const char* t = tags; *t; ++t) {
        if (*t == 'M') {
            r.push_back(invoiceM());
            continue;
        }
        for (const Invoice& i : invoices())
            if (*i.tag == *t)
                r.push_back(i);
    }
    return r;
}

// The reminder lists as the rebuild would give them: overdue A and G, first reminder F, second M.
inline void fillReminders(StringGrid& overdue, StringGrid& first, StringGrid& second)
{
    fillInvoices(overdue, byTags("AG"));
    fillInvoices(first, byTags("F"));
    fillInvoices(second, byTags("M"));
}

// Calculations 10 to 16 and one row without an id: 10 to 14 are named by invoices.
inline void fillCalculations(StringGrid& g)
{
    GridUpdate update(g);
    applyLayoutTitles(g, RecordKind::Calculation);
    const QStringList ids = {"10", "11", "12", "13", "14", "15", "16", ""};
    g.setRowCount(int(ids.size()) + 1);
    for (int i = 0; i < ids.size(); ++i) {
        g.setCell(ColCalculationId, i + 1, ids[i]);
        g.setCell(ColCalculationOrderNumber, i + 1, QStringLiteral("A2024%1").arg(i));
        g.setCell(ColCalculationNetto, i + 1, QStringLiteral("100,00"));
    }
}

inline void fillArticles(StringGrid& g)
{
    GridUpdate update(g);
    applyLayoutTitles(g, RecordKind::Article);
    const QStringList names = {"Dachlatte", "Schraube", "Ziegel"};
    g.setRowCount(int(names.size()) + 1);
    for (int i = 0; i < names.size(); ++i) {
        g.setCell(ColArticleName, i + 1, names[i]);
        g.setCell(ColArticleId, i + 1, QString::number(i + 1));
    }
}

// Customers 1 to 6; 6 has no invoice.
inline void fillCustomers(StringGrid& g)
{
    GridUpdate update(g);
    applyLayoutTitles(g, RecordKind::Customer);
    const struct {
        const char* firma;
        const char* name;
        const char* id;
    } rows[] = {
        {"Müller GmbH", "Hans Müller", "1"}, {"", "Erika Schmidt", "2"}, {"Bau AG", "   ", "3"},
        {"Dach KG", "Peter", "4"},           {" ", "Lisa Weber", "5"},   {"Ohne Rechnung", "", "6"},
    };
    g.setRowCount(int(std::size(rows)) + 1);
    for (int i = 0; i < int(std::size(rows)); ++i) {
        g.setCell(ColCustomerFirma, i + 1, QString::fromUtf8(rows[i].firma));
        g.setCell(ColCustomerName, i + 1, QString::fromUtf8(rows[i].name));
        g.setCell(ColCustomerId, i + 1, QString::fromLatin1(rows[i].id));
    }
}

// Labels of the customers in the report.
inline QString c1() { return QStringLiteral("Müller GmbH, Hans Müller"); }
inline QString c2() { return QStringLiteral("Erika Schmidt"); }
inline QString c4() { return QStringLiteral("Dach KG, Peter"); }
inline QString c5() { return QStringLiteral("Lisa Weber"); }

} // namespace figsamples
