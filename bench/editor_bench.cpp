// Document editor benchmark on an invoice of 300 position rows (100 in each group), offscreen.
// Prints best and median of several rounds (process CPU time), each beside its floor measured in the same run:
// - opening the document and showing it, against reading and parsing its record file plus
//   creating as many plain widgets as the editor holds (target: at most 0,5 s and 3 x the floor);
// - saving it after a typed change under the record's lock (as a list tab holds it; every save looks
//   whether it is still this program's), against an atomic write of the same bytes (target: at most 2 x;
//   save and write take turns at going first), with the folder lock every save takes measured in
//   rounds of its own, and its look right before the save's rename; the record view the save reads,
//   beside the full walk over the controls that printing takes;
// - typing one character into a row (the row, its group, the totals and the repaint; median and
//   worst, target under 16 ms);
// - adding, deleting and swapping a row (target: each under 50 ms).
#include "core/common/AppState.h"
#include "core/common/AtomicFile.h"
#include "core/common/IniFile.h"
#include "core/common/UiPorts.h"
#include "core/documents/DocumentRecord.h"
#include "core/store/Locks.h"
#include "core/store/OwnLocks.h"
#include "core/store/RecordLockBracket.h"
#include "core/store/RecordLockCheck.h"
#include "gui/documents/DoCalculationForm.h"
#include "gui/documents/DocumentLauncher.h"
#include "EditorBenchData.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int RowsPerGroup = 100;
constexpr int Rounds = 7;

struct Stats {
    double best = 0, median = 0, worst = 0;
};
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// Milliseconds of this process's CPU time: the machine the benchmarks run on is shared, and wall time
// there mostly measures the neighbours. (Writes are measured the same way on both sides.)
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Round i types a "1" into the edit (even rounds) or takes it back (odd rounds).
void typeOrErase(QLineEdit* edit, int i)
{
    if (i % 2 == 0)
        edit->insert("1");
    else
        edit->backspace();
}

double ms(const std::function<void()>& f)
{
    const double start = cpuMs();
    f();
    return cpuMs() - start;
}

// Counts the paint events of a widget, to show that a measurement includes the repaint.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class SilentMessages : public ui::MessagePort {
public:
    int messageDlg(const QString&, ui::MsgKind, ui::MsgButtons) override { return ui::mrNo; }
    int showMessage(const QString&) override { return ui::mrOk; }
    int showMessageOnce(const QString&, bool, bool) override { return ui::mrOk; }
    void plainMessage(const QString&) override {}
};

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentMessages silent;
    ui::setMessages(&silent);
    QTemporaryDir tmp;
    const EditorBenchData data = writeEditorBenchData(tmp.path(), RowsPerGroup);
    const QString folder = data.recordFolder;
    const DocumentEditorRequest r = data.request;

    // Opening and showing.
    std::vector<double> open, floor;
    std::unique_ptr<QWidget> plain;
    int widgets = 0;
    for (int i = 0; i < Rounds; ++i) {
        std::unique_ptr<TfrmDoCalculationForm> opened;
        open.push_back(ms([&] {
            opened = CreateDocumentEditor(r);
            opened->show();
            QApplication::processEvents();
        }));
        widgets = opened->controls().size();
        opened.reset();  // closing is not part of opening
        QApplication::processEvents();
        floor.push_back(ms([&] {
            IniFile ini(folder + "5.INI");
            int n = 0;
            for (const QString& s : ini.readSections())
                for (const QString& line : ini.readSectionValues(s))
                    n += int(line.size());
            plain = std::make_unique<QWidget>();
            for (int w = 0; w < widgets; ++w)
                new QWidget(plain.get());
            (void)n;
        }));
        plain.reset();
    }
    const Stats o = stats(open), f = stats(floor);
    std::printf("open 300 rows and show: best %.1f ms, median %.1f ms (target <= 500 ms)\n", o.best, o.median);
    std::printf("  floor (read+parse record, create %d plain widgets): best %.1f ms, median %.1f ms; ratio %.2f (target <= 3)\n",
                widgets, f.best, f.median, o.median / f.median);

    // The record lock a list tab holds while the editor is open: every save looks under the folder lock
    // whether it is still this program's.
    std::optional<RecordLockBracket> recordLock;
    recordLock.emplace(appState().dataPath, "Invoice", folder, "5");
    if (!recordLock->held())
        std::printf("the record lock was not had: the saves below do not look at it\n");
    auto e = CreateDocumentEditor(r);
    e->resize(1432, 976);
    e->show();
    QApplication::processEvents();

    // Saving, in CPU time and in wall time (a write waits for the disk), each save after one character
    // typed into a row (which also changes the row's, the group's and the document's totals). The first
    // save of a window reads every control and connects the record view's marks; the first save of a
    // file written elsewhere goes the long way (see IniRepeat), and so may the next. The figures are
    // those of the saves after these two, as a user saves again and again while working.
    constexpr int SaveRounds = 2 + 6 * Rounds;
    std::vector<double> save, write, saveWall, writeWall, lock, lockWall, firstSaves;
    QByteArray saved;
    auto* typedInto = e->control<QLineEdit>("edtClientTopPurchasePrice40");
    // The floor writes the bytes of the last save. Save and floor take turns at going first: each
    // makes a new file in the folder, and what that costs the file system depends on what was freed
    // just before.
    const auto timeFloor = [&] {
        QElapsedTimer wall;
        wall.start();
        write.push_back(ms([&] { writeFileAtomically(folder + "copy.INI", saved); }));
        writeWall.push_back(double(wall.nsecsElapsed()) / 1e6);
    };
    for (int i = 0; i < SaveRounds; ++i) {
        typeOrErase(typedInto, i);
        const bool floorFirst = i >= 2 && i % 2 == 1;
        if (floorFirst)
            timeFloor();
        QElapsedTimer wall;
        wall.start();
        const double cpu = ms([&] { e->SaveDocumentRecord(); });
        const double elapsed = double(wall.nsecsElapsed()) / 1e6;
        QFile file(folder + "5.INI");
        file.open(QIODevice::ReadOnly);
        saved = file.readAll();
        if (i < 2) {
            firstSaves.push_back(cpu);
            continue;
        }
        save.push_back(cpu);
        saveWall.push_back(elapsed);
        if (!floorFirst)
            timeFloor();
    }
    // The folder lock every save takes and gives back (other computers may share the folder), after
    // a typed change as in a save.
    for (int i = 0; i < SaveRounds - 2; ++i) {
        typeOrErase(typedInto, i);
        QElapsedTimer wall;
        wall.start();
        lock.push_back(ms([&] { FolderLock l(folder, GetLocalComputerName(), EditorSaveLockTests); }));
        lockWall.push_back(double(wall.nsecsElapsed()) / 1e6);
    }
    // Saves under the record lock and without it (an editor run on its own), taking turns, in the same
    // program: what the look at the lock adds to a save.
    std::vector<double> underLock, withoutLock;
    for (int i = 0; i < 2 * (SaveRounds - 2); ++i) {
        typeOrErase(typedInto, i / 2);
        const bool locked = i % 2 == 0;
        if (locked != recordLock.has_value()) {
            if (locked)
                recordLock.emplace(appState().dataPath, "Invoice", folder, "5");
            else
                recordLock.reset();
        }
        (locked ? underLock : withoutLock).push_back(ms([&] { e->SaveDocumentRecord(); }));
    }
    recordLock.emplace(appState().dataPath, "Invoice", folder, "5");
    // The look at the record lock every save makes under the folder lock (is it still this program's?),
    // with the note of the record as written.
    std::vector<double> look, lookWall;
    for (int i = 0; i < SaveRounds - 2; ++i) {
        QElapsedTimer wall;
        wall.start();
        look.push_back(ms([&] {
            (void)checkRecordLock(folder + "5.INI");
            ownlocks::noteRecordWritten(folder + "5.INI");
        }));
        lookWall.push_back(double(wall.nsecsElapsed()) / 1e6);
    }
    // The folder lock's look right before the rename of every write under it (does it still hold this computer's
    // bytes, and was it held within its safe part?).
    std::vector<double> guard, guardWall;
    {
        FolderLock held(folder, GetLocalComputerName());
        for (int i = 0; i < SaveRounds - 2; ++i) {
            QElapsedTimer wall;
            wall.start();
            QString reason;
            guard.push_back(ms([&] { (void)writeAllowed(folder + "5.INI", reason); }));
            guardWall.push_back(double(wall.nsecsElapsed()) / 1e6);
        }
    }
    const Stats s = stats(save), w = stats(write), sw = stats(saveWall), ww = stats(writeWall);
    const Stats l = stats(lock), lw = stats(lockWall);
    std::printf("save after a change (%d rounds): best %.2f ms, median %.2f ms CPU (best %.2f ms, median %.2f ms wall)\n",
                int(save.size()), s.best, s.median, sw.best, sw.median);
    std::printf("  floor, atomic write of the %lld bytes of a save: best %.2f ms, median %.2f ms CPU (best %.2f ms, median "
                "%.2f ms wall)\n",
                (long long)saved.size(), w.best, w.median, ww.best, ww.median);
    std::printf("  ratio %.2f CPU, %.2f wall (goal <= 2 each: %s)\n", s.median / w.median, sw.median / ww.median,
                s.median / w.median <= 2 && sw.median / ww.median <= 2 ? "met" : "MISSED");
    std::printf("  the folder lock taken and given back (part of every save): median %.2f ms CPU, %.2f ms wall; "
                "save against write and lock together: ratio %.2f CPU, %.2f wall\n",
                l.median, lw.median, s.median / (w.median + l.median), sw.median / (ww.median + lw.median));
    std::printf("  the look at the record lock (part of every save under it): median %.3f ms CPU, %.3f ms wall; "
                "a save under the record lock %.3f ms, without one %.3f ms CPU (medians, taking turns)\n",
                stats(look).median, stats(lookWall).median, stats(underLock).median, stats(withoutLock).median);
    std::printf("  the folder lock's look before the rename (part of every save): median %.3f ms CPU, %.3f ms wall\n",
                stats(guard).median, stats(guardWall).median);
    std::printf("  the two saves before: %.2f ms and %.2f ms CPU (the first reads every control and connects the "
                "record view's marks; the long way over the file as it was found)\n",
                firstSaves[0], firstSaves[1]);

    // The record view the save reads, after one character typed into a row (which also changes the
    // row's, the group's and the total's texts), beside the full walk over every control that printing
    // takes (snapshot()).
    {
        std::vector<double> view, walk;
        auto* typed = e->control<QLineEdit>("edtClientTopPurchasePrice50");
        for (int i = 0; i < Rounds; ++i) {
            typeOrErase(typed, i);
            view.push_back(ms([&] { (void)e->recordSnapshot(); }));
            documents::ControlSnapshot all;
            walk.push_back(ms([&] { all = e->snapshot(); }));
        }
        if (typed->text().endsWith('1'))
            typed->backspace();
        std::printf("  of which the record view: median %.3f ms; the full walk of all %d controls (snapshot(), for "
                    "printing): median %.2f ms\n",
                    stats(view).median, e->controls().size(), stats(walk).median);
    }

    // Typing into row 50 of the material group, on the calculation tab, scrolled into view.
    e->findChild<QTabWidget*>("pctClient")->setCurrentIndex(1);
    auto* edit = e->control<QLineEdit>("edtClientTopPurchasePrice50");
    e->findChild<QScrollArea*>("sbxClient")->ensureWidgetVisible(edit);
    QApplication::processEvents();
    QWidget* scroll = e->findChild<QWidget*>("sbxClient");
    QWidget* top = e->findChild<QWidget*>("pnlClientTop");
    QWidget* totals = e->findChild<QWidget*>("pnlClientBottom");
    PaintCounter counter;
    edit->installEventFilter(&counter);
    e->control<QLineEdit>("edtClientBottonTotal")->installEventFilter(&counter);
    std::vector<double> typing;
    for (int i = 0; i < 60; ++i) {
        typing.push_back(ms([&] {
            typeOrErase(edit, i);
            // The frame that follows: the visible rows, the heading and the totals are painted now
            // (more than the changed cells, so an upper bound).
            scroll->repaint();
            top->repaint();
            totals->repaint();
        }));
    }
    const Stats t = stats(typing);
    std::printf("type one character in a row: median %.2f ms, worst %.2f ms (target < 16 ms); %d paints of the edit and the net\n",
                t.median, t.worst, counter.paints);

    std::vector<double> add, del, swap;
    for (int i = 0; i < Rounds; ++i) {
        add.push_back(ms([&] {
            e->control<QToolButton>("sbtNewMaterial")->click();
            QApplication::processEvents();
        }));
        const int n = e->rowCount(documents::RowGroup::Material);
        swap.push_back(ms([&] {
            e->control<QToolButton>(QString("sbtClientTopMaterialChange%1").arg(50 + i))->click();
            QApplication::processEvents();
        }));
        del.push_back(ms([&] {
            e->control<QToolButton>(QString("sbtClientTopMaterialDelete%1").arg(n))->click();
            QApplication::processEvents();
        }));
    }
    std::printf("add a row: median %.2f ms, worst %.2f ms; delete: median %.2f ms, worst %.2f ms; swap: median %.2f ms, "
                "worst %.2f ms (target < 50 ms each)\n",
                stats(add).median, stats(add).worst, stats(del).median, stats(del).worst, stats(swap).median,
                stats(swap).worst);
    ui::setMessages(nullptr);
    return 0;
}
