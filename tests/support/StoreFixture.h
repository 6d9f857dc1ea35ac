#pragma once
#include "core/common/AppState.h"
#include "core/common/Formats.h"
#include "core/common/Seams.h"
#include "core/store/CompanyFolder.h"
#include "core/store/Locks.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// A data folder in a temporary folder, a clock and a monotonic clock that stand still and a sleeper that
// only counts (and moves both clocks), chance that draws ever new numbers close to 0 (the removal turn judges a
// turn left behind after exactly its limit), scripted messages and progress.
class StoreFixture : public ::testing::Test {
protected:
    StoreFixture() : clock(QDateTime(QDate(2024, 5, 17), QTime(10, 0, 0))), sleeper(&clock, &monotonic)
    {
        setAppClock(&clock);
        setAppMonotonicClock(&monotonic);
        setAppSleeper(&sleeper);
        setAppRandom(&random);
        saved = appState();
        appState().dataPath = tmp.path() + QStringLiteral("data/");
        appState().currentCompany = QStringLiteral("Firma");
        computer = GetLocalComputerName();
        folder = currentRecordFolder(RecordKind::Invoice);
    }
    ~StoreFixture() override
    {
        setAppClock(nullptr);
        setAppMonotonicClock(nullptr);
        setAppSleeper(nullptr);
        setAppRandom(nullptr);
        appState() = saved;
    }

    // A lock file as another computer writes it; `since` invalid: no "Blocked" key.
    static QByteArray lockText(const QString& worker, const QDateTime& since)
    {
        QByteArray t = "[Worker]\r\nWorker=" + worker.toUtf8() + "\r\n";
        if (since.isValid())
            t += "Blocked=" + formatStoredFloat(dateTimeToDayNumber(since)).toUtf8() + "\r\n";
        return t;
    }
    // Path relative to the temporary folder of a file in the invoice record folder.
    QString rel(const QString& name) const { return QStringLiteral("data/DataBase/Firma/Invoice/") + name; }
    // The data folder with the company "Firma" taken up: its folder is there (the program makes it when it
    // takes a company up; no lock makes it), its record folders not yet.
    void makeDataFolder() const
    {
        tmp.write(QStringLiteral("data/marker"), "x");
        makeCompanyFolder(appState().dataPath, QStringLiteral("Firma"));
    }

    class CloseToZero : public RandomSource {
    public:
        double next() override { return double(++m_drawn) * 1e-12; }

    private:
        qint64 m_drawn = 0;
    };

    testsupport::TempFolder tmp;
    CloseToZero random;
    FixedClock clock;
    FixedMonotonicClock monotonic;
    CountingSleeper sleeper;
    testsupport::ScriptedMessages messages;
    AppState saved;
    QString computer;
    QString folder;
};
