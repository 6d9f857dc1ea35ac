#include "gui/widgets/FairTabWidget.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

// The text of a tab has its whole width when the tab is that wide plus the room beside it.
bool standsWhole(const QTabBar* bar, int i)
{
    const int room = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    return bar->tabRect(i).width() - room >= bar->fontMetrics().horizontalAdvance(bar->tabText(i));
}

}  // namespace

TEST(FairTabWidget, RoomBesideTheCaptionsNarrowsBeforeAnyCaptionIsCut)
{
    FairTabWidget tabs;
    const QStringList captions = {QString::fromUtf8("Übersicht"), "Kunden", "Artikel", "Kalkulationen", "Rechnungen",
                                  "Mahnungen", QString::fromUtf8("Aufmaße"), "Reporte", "Serienmails",
                                  "Einstellungen", QString::fromUtf8("Über Zolmar64")};
    for (const QString& c : captions)
        tabs.addTab(new QLabel, c);
    tabs.resize(2000, 300);
    tabs.show();
    QApplication::processEvents();
    QTabBar* bar = tabs.tabBar();
    int natural = 0;
    for (int i = 0; i < bar->count(); ++i) {
        natural += bar->tabRect(i).width();
        EXPECT_TRUE(standsWhole(bar, i)) << bar->tabText(i).toStdString();
    }

    // A little too narrow for the full room: every caption still stands whole, and every tab is in sight.
    tabs.resize(natural - 60 + 8, 300);
    QApplication::processEvents();
    for (int i = 0; i < bar->count(); ++i) {
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
        EXPECT_TRUE(standsWhole(bar, i)) << bar->tabText(i).toStdString();
    }

    // Far too narrow: the long captions are cut, the tabs stay in sight.
    tabs.resize(500, 300);
    QApplication::processEvents();
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
    EXPECT_FALSE(standsWhole(bar, 3));

    // Wide again: the full room comes back.
    tabs.resize(2000, 300);
    QApplication::processEvents();
    int again = 0;
    for (int i = 0; i < bar->count(); ++i)
        again += bar->tabRect(i).width();
    EXPECT_EQ(again, natural);
}

// A caption too long for its tab keeps its figures, the count in front and an amount at its end,
// and gives way between them, whole words first; a caption without figures is cut at its end.
TEST(FairTabWidget, ShortenedCaptionsKeepTheirFigures)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    // (Where letters are cut, the parts are measured apart: a few pixels more than the whole.)
    const auto w = [&fm](const char* text) { return fm.size(Qt::TextShowMnemonic, QString::fromUtf8(text)).width(); };
    const char* invoices = "4567 Rechnungen mit einem Nettowert von 1234567,89";
    const char* calculations = "3456 Kalkulationen/Angebote/Auftragsbestätigungen";
    struct Case {
        const char* caption;
        int width;
        const char* shown;
    };
    const Case cases[] = {
        {invoices, w(invoices), invoices},
        {invoices, w(invoices) - 1, "4567 Rechnungen mit einem Nettowert … 1234567,89"},
        {invoices, w("4567 Rechnungen mit einem Netto… 1234567,89") + 3, "4567 Rechnungen mit einem Netto… 1234567,89"},
        {invoices, w("4567 Rechnungen mit einem Net… 1234567,89"), "4567 Rechnungen mit einem … 1234567,89"},
        {invoices, w("4567 Rechnungen mit eine… 1234567,89") + 3, "4567 Rechnungen mit … 1234567,89"},
        {invoices, w("4567 Rechnungen … 1234567,89"), "4567 Rechnungen … 1234567,89"},
        {invoices, w("4567 Rechnungen … 1234567,89") - 1, "4567 Rechnungen… 1234567,89"},
        {invoices, 10, "4567 … 1234567,89"},
        {calculations, w("3456 Kalkulationen/Angebote/Auftrags…") + 3, "3456 Kalkulationen/Angebote/Auftrags…"},
        {calculations, w("3456 Kalkulationen/Angebote/…"), "3456 Kalkulationen/Angebote/…"},
        {calculations, w("3456 Kalkulationen/…") + 2, "3456 Kalkulationen/…"},
        {calculations, 10, "3456 …"},
        {"12 überfällige, nicht angemahnte Rechnungen", w("12 überfällige, nicht …"), "12 überfällige, nicht…"},
        {"Kalkulationen/Angebote/Auftragsbestätigungen", 10, "Kal…"},
        {"Übersicht", w("Übersicht"), "Übersicht"},
    };
    for (const Case& c : cases) {
        const QString shown = elideCaption(QString::fromUtf8(c.caption), fm, c.width);
        EXPECT_EQ(shown.toStdString(), c.shown) << c.caption << " at " << c.width;
        if (c.width > 10)
            EXPECT_LE(fm.size(Qt::TextShowMnemonic, shown).width(), c.width) << c.shown;
    }
    EXPECT_EQ(shortestCaption(QString::fromUtf8(invoices)).toStdString(), "4567 … 1234567,89");
    EXPECT_EQ(shortestCaption("Kunden").toStdString(), "Kun…");
}

// Where not even the shortest captions fit together, the figures stay whole and scroll arrows reach the
// tabs that stand outside; with room again the arrows go.
TEST(FairTabWidget, ScrollArrowsOnlyWhenTheFiguresCannotAllStand)
{
    FairTabWidget tabs;
    for (int i = 0; i < 6; ++i)
        tabs.addTab(new QLabel, QStringLiteral("%1 Rechnungen mit einem Nettowert von %2,00").arg(1000 + i).arg(900000 + i));
    tabs.resize(2000, 300);
    tabs.show();
    QApplication::processEvents();
    FairTabBar* bar = tabs.fairTabBar();
    EXPECT_FALSE(bar->usesScrollButtons());
    for (const int width : {1000, 300}) {
        tabs.resize(width, 300);
        QApplication::processEvents();
        EXPECT_EQ(bar->usesScrollButtons(), width == 300);
        for (int i = 0; i < bar->count(); ++i) {
            const QString shown = bar->shownText(i);
            EXPECT_TRUE(shown.startsWith(QString::number(1000 + i) + " ")) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QString::number(900000 + i) + ",00")) << shown.toStdString();
            EXPECT_LE(bar->fontMetrics().horizontalAdvance(shown), bar->textRoom(i)) << shown.toStdString();
        }
    }
    tabs.resize(2000, 300);
    QApplication::processEvents();
    EXPECT_FALSE(bar->usesScrollButtons());
}
