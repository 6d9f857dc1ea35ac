#pragma once
// The main window after its start-up on the sample's "today" (15.05.2024), each list's refresh
// putting the figures sample into its grid.
#include "core/common/AppState.h"
#include "core/common/DateUtils.h"
#include "core/common/Seams.h"
#include "core/users/UserRights.h"
#include "gui/figures/FiguresBinding.h"
#include "gui/figures/ReportChart.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "gui/mainwindow/MainForm.h"
#include "support/FiguresSamples.h"
#include "support/StartupTestEnvironment.h"
#include "support/TestSupport.h"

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

// The main window after its start-up on 15.05.2024; each list's refresh puts the sample into its
// grid and counts.
class FiguresWindowTest : public ::testing::Test {
protected:
    using List = TfrmMainForm::List;

    FiguresWindowTest() : clock(QDateTime(figsamples::today(), QTime(10, 0))), sleeper(&clock)
    {
        setAppClock(&clock);
        setAppSleeper(&sleeper);
        appState() = AppState{};
        sessionRights() = RightSet::all(true);
        tmp.write("data/DataBase/Standard/Customer/.keep", "");
        form = std::make_unique<TfrmMainForm>();
        form->setArguments({"Zolmar64"});
        form->hooks().environment = [this] { return testEnvironment(tmp.path(), "data/", clock.now()); };
        fillBy(List::Article, [](StringGrid& g) { figsamples::fillArticles(g); });
        fillBy(List::Calculation, [](StringGrid& g) { figsamples::fillCalculations(g); });
        fillBy(List::Invoice, [](StringGrid& g) { figsamples::fillInvoices(g, figsamples::invoices()); });
        fillBy(List::Customer, [](StringGrid& g) { figsamples::fillCustomers(g); });
        fillBy(List::CurrentReminder, [](StringGrid& g) { figsamples::fillInvoices(g, figsamples::byTags("AG")); });
        fillBy(List::FirstReminder, [](StringGrid& g) { figsamples::fillInvoices(g, figsamples::byTags("F")); });
        fillBy(List::SecondReminder, [](StringGrid& g) { figsamples::fillInvoices(g, figsamples::byTags("M")); });
        form->resize(1024, 700);
        form->show();
        QApplication::setActiveWindow(form.get());
        form->FormPaint();  // the start-up, as the first paint runs it
        QApplication::processEvents();
        EXPECT_TRUE(form->startupDone());
    }
    ~FiguresWindowTest() override
    {
        form.reset();
        sessionRights() = RightSet::all(true);
        setAppClock(nullptr);
        setAppSleeper(nullptr);
    }

    void fillBy(List l, std::function<void(StringGrid&)> fill)
    {
        form->setRefreshHandler(l, [this, l, fill] {
            ++refreshes[l];
            fill(form->grid(l));
        });
    }
    template <class T = QWidget>
    T* find(const char* name)
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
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

    testsupport::TempFolder tmp;
    testsupport::ScopedUserFolders userFolders{tmp};
    FixedClock clock;
    CountingSleeper sleeper;
    testsupport::ScriptedMessages messages;
    testsupport::FakeProgress progress;
    std::unique_ptr<TfrmMainForm> form;
    std::map<List, int> refreshes;
};


