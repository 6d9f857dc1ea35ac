/*
 * Builds a reproducible invoice grid: row 0 holds the layout titles and rows 1..kRows hold
 * generated invoices. Each call reseeds the generator, and every row uses the same number of
 * draws. So a smaller grid equals the first rows of a larger one.
 */
#pragma once
// A made-up invoice list for the benchmarks: `rows` invoices of five years with names, addresses,
// amounts, dates and every state, the same for every run (fixed seed).
#include "core/common/Formats.h"
#include "core/common/StringGrid.h"
#include "core/store/GridLayouts.h"

#include <QDate>
#include <QStringList>
#include <random>

inline StringGrid makeInvoiceGrid(int kRows)
{
    std::mt19937 rnd(4711);
    // The modulo choice spreads picks across the list. The empty strings in some lists give blank
    // cells.
    auto pick = [&](std::initializer_list<const char*> l) {
        return QString::fromUtf8(*(l.begin() + rnd() % l.size()));
    };
    StringGrid g(InvoiceColCount, kRows + 1);
    applyLayoutTitles(g, RecordKind::Invoice);
    g.setRowCount(kRows + 1);
    GridUpdate u(g);
    for (int r = 1; r <= kRows; ++r) {
        // The date lies within 2000 days of 1 January 2019, so it runs into 2024.
        const QDate created = QDate(2019, 1, 1).addDays(int(rnd() % 2000));
        const int counter = int(rnd() % 12) + 1;
        // Cents from 0 to 1999999, so the net runs from 0,00 to 19999,99.
        const double net = double(rnd() % 2000000) / 100.0;
        // States 3 and 7 appear twice among the eight, so they come up more often. Bit 4 fills the
        // paid amount and the 20-day date, bit 8 the 30-day date, and bit 16 the 45-day date. For
        // example, 27 sets bits 8 and 16 but not bit 4.
        const int state = int(std::initializer_list<int>{1, 3, 7, 11, 27, 35, 3, 7}.begin()[rnd() % 8]);
        QStringList cells;
        // Example order number: created 2021-03-05 with counter 7 gives "R20210305007". The cells
        // follow the invoice layout's column order.
        cells << QStringLiteral("R%1%2").arg(created.toString(QStringLiteral("yyyyMMdd"))).arg(counter, 3, 10, QLatin1Char('0'))
              << pick({"Bau GmbH", "Schreinerei Öztürk", "", "Müller & Söhne KG", "Elektro Weiß", "Dachdeckerei Ährens"})
              << pick({"Meier", "Müller", "Schulz", "Überall", "Becker", "Wagner", "Zimmermann"}) + QString::number(rnd() % 500)
              << pick({"Herr Braun", "Frau Klein", ""})
              << pick({"Hauptstraße ", "Bahnhofstr. ", "Am Markt ", "Lindenweg "}) + QString::number(rnd() % 120 + 1)
              << QString()
              << pick({"80331 München", "50667 Köln", "20095 Hamburg", "01067 Dresden"})
              << QStringLiteral("Deutschland")
              << QStringLiteral("info%1@example.de").arg(r)
              << QString::number(10000 + rnd() % 5000)
              << pick({"Sehr geehrte Damen und Herren,", "Sehr geehrter Herr", "Sehr geehrte Frau"})
              << formatAmount(net) << formatAmount(net * 1.19) << formatAmount(net * 0.6) << formatAmount(net * 0.714)
              << ((state & 4) ? formatAmount(net) : QString())
              << formatDate(created) << formatDate(created.addDays(2)) << ((state & 4) ? formatDate(created.addDays(20)) : QString())
              << ((state & 8) ? formatDate(created.addDays(30)) : QString())
              << ((state & 16) ? formatDate(created.addDays(45)) : QString())
              << pick({"", "Anzahlung erhalten", "Rückfrage beim Kunden"})
              << QStringLiteral("14") << QString::number(state)
              << formatDateTime(QDateTime(created.addDays(3), QTime(10, 15, 0)))
              << QString::number(rnd() % 900 + 1) << QString::number(rnd() % 3000 + 1) << QString::number(r)
              << QStringLiteral("2") << QStringLiteral("10");
        g.setRowTexts(r, cells);
    }
    return g;
}

