#pragma once
// The main window with the figures sample in its lists.
#include "core/common/AppState.h"
#include "core/common/DateUtils.h"
#include "core/common/Seams.h"
#include "gui/figures/FiguresBinding.h"
#include "gui/figures/ReportChart.h"
#include "support/FiguresSamples.h"
#include "support/MainWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

// Records, at every pass of the event loop that the work asks for, how many figures are shown.
class CountingBusy : public ui::BusyPort {
public:
    explicit CountingBusy(std::function<int()> filled) : m_filled(std::move(filled)) { ui::setBusy(this); }
    ~CountingBusy() override { ui::setBusy(nullptr); }
    void setBusy(bool on) override { busy.push_back(on); }
    void processEvents() override { filledAt.push_back(m_filled()); }

    std::vector<bool> busy;
    std::vector<int> filledAt;

private:
    std::function<int()> m_filled;
};

// The main window after its start-up in May 2024; each list's refresh puts the figures sample into
// its grid and counts.
class FiguresWindowTest : public MainWindowFixture {
protected:
    FiguresWindowTest()
    {
        tmp.write("data/DataBase/Standard/Customer/.keep", "");
        start();
        fillBy(List::Article, [](StringGrid& g) { figsamples::fillArticles(g); });
        fillBy(List::Calculation, [](StringGrid& g) { figsamples::fillCalculations(g); });
        fillBy(List::Invoice, [](StringGrid& g) { figsamples::fillInvoices(g, figsamples::invoices()); });
        fillBy(List::Customer, [](StringGrid& g) { figsamples::fillCustomers(g); });
        fillBy(List::CurrentReminder, [](StringGrid& g) { figsamples::fillInvoices(g, figsamples::byTags("AG")); });
        fillBy(List::FirstReminder, [](StringGrid& g) { figsamples::fillInvoices(g, figsamples::byTags("F")); });
        fillBy(List::SecondReminder, [](StringGrid& g) { figsamples::fillInvoices(g, figsamples::byTags("M")); });
    }
    void fillBy(List l, std::function<void(StringGrid&)> fill)
    {
        form->setRefreshHandler(l, [this, l, fill] {
            ++refreshes[l];
            fill(form->grid(l));
        });
    }
    // A time-span choice as the user makes it.
    void chooseSpan(const char* combo, int index)
    {
        auto* c = find<QComboBox>(combo);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    QStringList figureTexts()
    {
        QStringList r;
        for (int f = 0; f < figures::OverviewFigureCount; ++f)
            r << find<QLabel>(OverviewFiguresBinding::figureLabelName(f).toLatin1().constData())->text();
        return r;
    }
    void showReportsPage(const char* page)
    {
        form->pctTop()->setCurrentWidget(find("tshTopReports"));
        form->pctTopReportsClient()->setCurrentWidget(find(page));
        QApplication::processEvents();
    }
    QList<QPointF> points(int series) { return reportsBinding(*form)->chart()->series(series)->points(); }

    std::map<List, int> refreshes;
};


