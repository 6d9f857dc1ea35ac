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
