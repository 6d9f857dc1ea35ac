// Reads 10,000 generated invoice files of realistic size (address, totals, the editor's sections with
// 16 position rows, about 7 KB each) into the invoice grid, and beside it merely opens and reads the
// same files on one thread (the floor), in the same run with a warm cache. Prints the times (best and
// median of the rounds), the ratios of the first read and of a refresh of the filled list to the floor
// (target: at most 1.0 each), how long the folder lock is held during the read, and the memory the
// first read takes at its peak against the files' total size (target: at most 2 times).
//
// Usage: store_read_bench [files] [rounds] [folder to keep the files in]

#include "core/common/DateUtils.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/store/RecordReaders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <thread>
#include <vector>

namespace {

QByteArray invoiceText(int id)
{
    QByteArray t;
    auto line = [&](const QByteArray& k, const QByteArray& v) { t += k + '=' + v + "\r\n"; };
    auto num = [](int v) { return QByteArray::number(v); };
    const QByteArray n = num(id);
    t += "[Data]\r\n";
    line("CreateDate", "0" + num(1 + id % 9) + ".03.2024 08:1" + num(id % 10) + ":00");
    line("Firma", "Musterbau GmbH & Co. KG Niederlassung " + n);
    line("Name", "Hans-Peter Müller");
    line("Partner", "Frau Schneider");
    line("AdressOne", "Lindenstraße " + num(id % 200));
    line("AdressTwo", "Hinterhaus, 2. OG");
    line("City", "89073 Ulm");
    line("Country", "Deutschland");
    line("EMail", "kontakt" + n + "@musterbau-beispiel.de");
    line("Number", "0731 / 123456-" + n);
    line("Salutation", "Sehr geehrter Herr Müller,");
    line("CustomerID", num(id % 700));
    line("CalculationID", num(id % 3000));
    line("Netto", num(1000 + id % 9000) + ",50");
    line("Brutto", num(1190 + id % 9000) + ",60");
    line("EKNetto", num(300 + id % 900) + ",00");
    line("EKBrutto", num(357 + id % 900) + ",00");
    line("PayedValue", id % 3 ? QByteArray() : num(1190 + id % 9000) + ",60");
    line("PaymentDate", id % 3 ? QByteArray() : "20.03.2024 09:00:00");
    line("Remark", "Bitte Zufahrt über den Hof.<#13><#10>Schlüssel beim Hausmeister.");
    line("LastChanged", "20.03.2024 09:00:00");
    t += "\r\n[CalculationSettings]\r\n";
    line("ShowMaterial", "1");
    t += "\r\n[TEdit]\r\n";
    line("edtClientTopMaterialTopOverheadRate", "10");
    line("edtClientTopEarningTopOverheadRate", "15");
    line("edtClientTopStrangeTopOverheadRate", "5");
    line("edtClientBottonTotalUST", "19");
    line("OrderNumber", "R202403" + QByteArray::number(1 + id % 28).rightJustified(2, '0') + "001");
    line("PrintDate", QString(DateToLongText(QDate(2024, 3, 1 + id % 28))).toUtf8());
    line("PrintDateRemI", id % 5 ? QByteArray() : QString(DateToLongText(QDate(2024, 4, 2))).toUtf8());
    line("PrintDateRemII", "");
    line("State", id % 3 ? "3" : "7");
    line("Respite", "14");
    line("Discount", "2");
    line("DiscountDays", "7");
    for (int r = 1; r <= 8; ++r) {
        line("edtClientTopMaterialPosition" + num(r), num(r));
        line("edtClientMaterialCount" + num(r), num(r * 3) + ",5");
        line("edtClientTopPurchasePrice" + num(r), num(10 + r) + ",95");
        line("edtClientTopWaste" + num(r), "5");
        line("edtClientTopMarge" + num(r), "20");
    }
    for (int r = 1; r <= 5; ++r) {
        line("edtClientTopEarningPosition" + num(r), num(8 + r));
        line("edtClientTopEarningPrice" + num(r), "52,00");
        line("edtClientTopEarningPerHour" + num(r), num(r) + ",5");
        line("edtClientTopMargeEarning" + num(r), "10");
    }
    for (int r = 1; r <= 3; ++r) {
        line("edtClientTopStrangePosition" + num(r), num(13 + r));
        line("edtClientTopStrangePrice" + num(r), "120,00");
        line("edtClientTopStrangePerUnit" + num(r), "1");
        line("edtClientTopStrangeMarge" + num(r), "0");
    }
    for (const char* k : {"edtClientTopCustomerFirma", "edtClientTopCustomerName", "edtClientTopCustomerPartner",
                          "edtClientTopCustomerAdressOne", "edtClientTopCustomerAdressTwo", "edtClientTopCustomerCity",
                          "edtClientTopCustomerCountry", "edtClientTopCustomerEMail", "edtClientBottonTotal",
                          "edtClientBottonTotalKomplett", "edtClientBottonTotalUSTValue", "edtBottomCount",
                          "edtClientTopMaterialSum", "edtClientTopEarningSum", "edtClientTopStrangeSum"})
        line(k, "Wert " + n);
    t += "\r\n[Access]\r\n";
    line("Changed", "20.03.2024 09:00:00");
    t += "\r\n[TComboBox]\r\n";
    for (int r = 1; r <= 5; ++r)
        line("cbxClientEarningGroup" + num(r), "Geselle");
    t += "\r\n[TPanel]\r\n";
    for (const char* g : {"Material", "Earning", "Strange"}) {
        const int rows = g[0] == 'M' ? 8 : g[0] == 'E' ? 5 : 3;
        for (int r = 1; r <= rows; ++r)
            line(QByteArray("pnlClientTop") + g + "TopDynamic" + num(r), "True");
        line(QByteArray("pnlClientTop") + g + "TopHeader", "True");
        line(QByteArray("pnlClientTop") + g + "TopSum", "True");
    }
    t += "\r\n[TMemo]\r\n";
    for (const char* g : {"Material", "Earning", "Strange"}) {
        const int rows = g[0] == 'M' ? 8 : g[0] == 'E' ? 5 : 3;
        for (int r = 1; r <= rows; ++r)
            line(QByteArray("memClientTop") + g + num(r),
                 "Position " + num(r) + ": Lieferung und Montage, inkl. Kleinmaterial<#13><#10>nach Aufmaß");
    }
    line("memClientTopCommonTopComments", "Wir danken für Ihren Auftrag.<#13><#10>Zahlbar innerhalb von 14 Tagen.");
    line("memTopCalculationClientRemark", "Bitte Zufahrt über den Hof.<#13><#10>Schlüssel beim Hausmeister.");
    return t;
}

// Reports when the reader's progress starts and closes: the folder lock is held around exactly that
// stretch (taken just before start, given back just after close).
class TimingProgress : public ui::ProgressPort {
public:
    explicit TimingProgress(QElapsedTimer& clock) : m_clock(clock) {}
    void start(const QString&, int, bool, bool) override
    {
        m_active = true;
        startNs = m_clock.nsecsElapsed();
    }
    void setMax(int) override {}
    void setPosition(int) override {}
    void stepDummy() override {}
    bool isActive() const override { return m_active; }
    void close() override
    {
        if (m_active)
            closeNs = m_clock.nsecsElapsed();
        m_active = false;
    }
    qint64 startNs = 0, closeNs = 0;

private:
    QElapsedTimer& m_clock;
    bool m_active = false;
};

double ms(qint64 ns) { return double(ns) / 1e6; }

// Bytes in use on the heap (every arena).
qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// The highest heap use while `work` runs above the use before it, sampled every half millisecond on a
// thread of its own.
template <class Work>
qint64 heapPeakDuring(Work&& work)
{
    const qint64 before = heapInUse();
    std::atomic<bool> done{false};
    std::atomic<qint64> peak{before};
    std::thread sampler([&] {
        while (!done.load()) {
            const qint64 now = heapInUse();
            if (now > peak.load())
                peak.store(now);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    work();
    done.store(true);
    sampler.join();
    return std::max(peak.load(), heapInUse()) - before;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir tmp;
    const QString folder = (argc > 3 ? QString::fromLocal8Bit(argv[3]) : tmp.path())
                           + QStringLiteral("/data/DataBase/Bench/Invoice/");
    QDir().mkpath(folder);
    qint64 bytes = 0;
    for (int i = 1; i <= files; ++i) {
        QFile f(folder + QString::number(i) + QStringLiteral(".INI"));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray t = invoiceText(i);
        bytes += t.size();
        f.write(t);
    }
    const QStringList names = recordFileNames(folder);
    std::printf("store_read_bench: %d invoice files, %.1f KB each on average, %d rounds\n", files,
                double(bytes) / files / 1024.0, rounds);

    QElapsedTimer clock;
    clock.start();
    TimingProgress progress(clock);
    ui::setProgress(&progress);
    const QString computer = GetLocalComputerName();

    // Each round: the bare read, a first read into a grid that is not loaded yet, and a re-read into
    // the loaded grid (the refresh of the list). Medians over the rounds; round 0 warms the cache.
    std::vector<qint64> bare, first, again, held, ratioFirst, ratioAgain;
    qint64 sink = 0;
    StringGrid loaded;
    applyLayoutTitles(loaded, RecordKind::Invoice);
    auto readInto = [&](StringGrid& grid) {
        QDateTime since;
        QString worker;
        const qint64 t0 = clock.nsecsElapsed();
        if (!ReadAllInvoiceData(folder, grid, computer, since, worker)) {
            std::printf("folder lock not obtained\n");
            std::exit(1);
        }
        return clock.nsecsElapsed() - t0;
    };
    for (int round = 0; round <= rounds; ++round) {
        const qint64 t0 = clock.nsecsElapsed();
        for (const QString& n : names) {
            QFile f(folder + n);
            if (f.open(QIODevice::ReadOnly))
                sink += f.readAll().size();
        }
        const qint64 b = clock.nsecsElapsed() - t0;
        StringGrid fresh;
        applyLayoutTitles(fresh, RecordKind::Invoice);
        const qint64 f = readInto(fresh);
        const qint64 h = progress.closeNs - progress.startNs;
        const qint64 a = readInto(loaded);
        if (fresh.rowCount() != files + 1 || fresh.cell(ColInvoicePrintDate, 1).isEmpty()
            || fresh.cell(ColInvoiceId, 1) != names.first().section(QLatin1Char('.'), 0, 0)
            || fresh.cell(ColInvoiceId, files) != names.last().section(QLatin1Char('.'), 0, 0)) {
            std::printf("grid not filled as expected (%d rows)\n", fresh.rowCount());
            return 1;
        }
        if (round == 0)
            continue;
        bare.push_back(b);
        first.push_back(f);
        again.push_back(a);
        held.push_back(h);
        ratioFirst.push_back(f * 1000 / b);
        ratioAgain.push_back(a * 1000 / b);
    }
    auto median = [](std::vector<qint64> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto best = [](const std::vector<qint64>& v) { return *std::min_element(v.begin(), v.end()); };
    auto line = [&](const char* what, const std::vector<qint64>& v) {
        std::printf("%-34s: best %8.1f ms, median %8.1f ms (%.1f us per file)\n", what, ms(best(v)), ms(median(v)),
                    double(best(v)) / 1e3 / files);
    };
    line("bare read, one thread (the floor)", bare);
    line("ReadAllInvoiceData, first read", first);
    line("ReadAllInvoiceData, refresh", again);
    std::printf("ratio first read / floor          : best %5.2f, median %5.2f (best times %5.2f; target <= 1.0)\n",
                double(best(ratioFirst)) / 1000.0, double(median(ratioFirst)) / 1000.0,
                double(best(first)) / double(best(bare)));
    std::printf("ratio refresh / floor             : best %5.2f, median %5.2f (best times %5.2f; target <= 1.0)\n",
                double(best(ratioAgain)) / 1000.0, double(median(ratioAgain)) / 1000.0,
                double(best(again)) / double(best(bare)));
    std::printf("folder lock held during a read    : median %8.1f ms\n", ms(median(held)));
    // Memory, in a read of its own (the sampling would disturb the times): a first read into an empty
    // grid, with everything it keeps (the grid) and everything it takes on the way.
    qint64 peak = 0, kept = 0;
    {
        StringGrid fresh;
        applyLayoutTitles(fresh, RecordKind::Invoice);
        const qint64 before = heapInUse();
        peak = heapPeakDuring([&] { readInto(fresh); });
        kept = heapInUse() - before;
    }
    std::printf("heap at the peak of a first read  : %6.1f MB = %.2f times the files' %.1f MB (target <= 2); "
                "the filled grid keeps %.1f MB\n",
                double(peak) / 1048576.0, double(peak) / double(bytes), double(bytes) / 1048576.0,
                double(kept) / 1048576.0);
    std::printf("worker threads available          : %u\n", std::thread::hardware_concurrency());
    ui::setProgress(nullptr);
    return sink > 0 ? 0 : 1;
}
