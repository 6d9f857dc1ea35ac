// Reads 10,000 generated invoice files of realistic size (address, totals, the editor's sections with
// 16 position rows, about 7 KB each) into the invoice grid, and beside it merely opens, reads and
// closes the same files on one thread with the plain system calls (the floor), in the same run with a
// warm cache. Prints the times (best and median of the rounds), the ratios of the first read and of a
// refresh of the filled list to the floor (target: at most 1.0 each), how long the folder lock is held
// during the read, and the memory the first read takes at its peak against the files' total size
// (target: at most 2 times).
// Then the read with the program's progress window shown at once (as on a slow share, where a read
// outlasts the window's delay of 750 ms), against the same read whose window does not show, the two
// alternating (target: at most 1.1 times).
//
// Usage: store_read_bench [files] [rounds] [folder to keep the files in]

#include "core/common/DateUtils.h"
#include "core/common/Parallel.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/store/RecordReaders.h"
#include "InvoiceFiles.h"
#include "gui/dialogs/CommonDialogs.h"
#include "gui/dialogs/ProgressForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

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

// The program's progress port with its window shown at once.
class ShownProgress : public ui::ProgressPort {
public:
    explicit ShownProgress(TfrmProgressForm* form) : m_form(form), m_port(form) {}
    void start(const QString& text, int max, bool enableCancel, bool reverse) override
    {
        m_port.start(text, max, enableCancel, reverse);
        m_form->timShowDelayedTimer();
    }
    void setMax(int v) override { m_port.setMax(v); }
    void setPosition(int p) override { m_port.setPosition(p); }
    void stepDummy() override { m_port.stepDummy(); }
    bool isActive() const override { return m_port.isActive(); }
    void close() override { m_port.close(); }

private:
    TfrmProgressForm* m_form;
    ProgressDialogPort m_port;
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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's dialogs and ports (the busy port lets the window repaint during a read).
    const std::unique_ptr<CommonDialogs> dialogs = installCommonDialogs();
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
        sink += rawRead(folder, names);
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
        std::printf("%-42s: best %8.1f ms, median %8.1f ms (%.1f us per file)\n", what, ms(best(v)), ms(median(v)),
                    double(best(v)) / 1e3 / files);
    };
    line("raw open/read/close, one thread (the floor)", bare);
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
    std::printf("worker threads available          : %d\n", usableProcessors());

    // The progress window: the same read (a refresh of the filled list) with the window shown at once
    // and with the window not showing, alternating.
    TfrmProgressForm* form = frmProgressForm();
    ProgressDialogPort hidden(form);
    ShownProgress shown(form);
    std::vector<qint64> withWindow, withoutWindow, ratioWindow;
    for (int round = 0; round <= rounds; ++round) {
        ui::setProgress(&hidden);
        const qint64 without = readInto(loaded);
        ui::setProgress(&shown);
        const qint64 with = readInto(loaded);
        if (form->isVisible()) {
            std::printf("the progress window stayed open\n");
            return 1;
        }
        if (round == 0)
            continue;
        withWindow.push_back(with);
        withoutWindow.push_back(without);
        ratioWindow.push_back(with * 1000 / without);
    }
    line("read, progress window not showing", withoutWindow);
    line("read, progress window shown", withWindow);
    std::printf("ratio shown / not showing             : best %5.2f, median %5.2f (target <= 1.1)\n",
                double(best(ratioWindow)) / 1000.0, double(median(ratioWindow)) / 1000.0);
    ui::setProgress(nullptr);
    return sink > 0 ? 0 : 1;
}
