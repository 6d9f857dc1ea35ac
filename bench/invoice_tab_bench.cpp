// First visit of "Rechnungen" with 10,000 invoices: the main window after its start-up on a data
// folder whose company holds 10,000 realistic invoice files (about 7 KB each); a round empties the
// lists (as a company switch does) and times the click on the tab until the list is read, sized,
// sorted, counted and painted. Its floor in the same round: opening, reading and closing the same
// files with the plain system calls on one thread. Prints the median and best of the rounds (the two
// alternating), the ratio, and the goal: at most 0,3 s.
//
// Usage: invoice_tab_bench [files] [rounds]
#include "core/common/AppState.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/users/UserRights.h"
#include "gui/dialogs/CommonDialogs.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "gui/mainwindow/MainForm.h"
#include "support/MainWindowStart.h"
#include "InvoiceFiles.h"

#include "BenchStats.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(5, atoi(argv[2])) : 7;

    QTemporaryDir tmp;
    const QString root = tmp.path() + QLatin1Char('/');
    qputenv("XDG_DATA_HOME", (root + "xdg").toLocal8Bit());
    qputenv("HOME", (root + "home").toLocal8Bit());
    const QString folder = root + "data/DataBase/Standard/Invoice/";
    QDir().mkpath(folder);
    QStringList names;
    for (int i = 1; i <= files; ++i) {
        QFile f(folder + QString::number(i) + QStringLiteral(".INI"));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(invoiceText(i));
        names << f.fileName().mid(folder.size());
    }

    FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0)));
    setAppClock(&clock);
    sessionRights() = RightSet::all(true);
    TfrmMainForm form;
    const std::unique_ptr<CommonDialogs> dialogs = installCommonDialogs();
    if (!startMainWindow(form, root, clock, 1280, 800)) {
        std::printf("the main window did not start\n");
        return 1;
    }
    QWidget* overview = form.findChild<QWidget*>("tshTopOverview");
    QWidget* invoices = form.findChild<QWidget*>("tshTopInVoice");
    StringGrid& grid = form.grid(TfrmMainForm::List::Invoice);

    std::vector<double> visit, floor, ratio;
    qint64 sink = 0;
    for (int round = 0; round <= rounds; ++round) {
        form.pctTop()->setCurrentWidget(overview);
        form.resetAllLists();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        form.pctTop()->setCurrentWidget(invoices);
        QApplication::processEvents();  // the list is read, shown and painted
        const double v = double(t.nsecsElapsed()) / 1e6;
        if (grid.rowCount() != files + 1) {
            std::printf("the list holds %d rows, not %d\n", grid.rowCount() - 1, files);
            return 1;
        }
        t.restart();
        sink += rawRead(folder, names);
        const double f = double(t.nsecsElapsed()) / 1e6;
        if (round == 0)
            continue;  // warms the caches
        visit.push_back(v);
        floor.push_back(f);
        ratio.push_back(v / f);
    }
    const Stats v = stats(visit), f = stats(floor);
    std::printf("first visit of \"Rechnungen\", %d invoices, %d rounds (visit and floor alternating)\n", files, rounds);
    std::printf("  visit (read, size, sort, count, paint)       : best %7.1f ms, median %7.1f ms (goal <= 300 ms: %s)\n",
                v.best, v.median, v.median <= 300 ? "met" : "MISSED");
    std::printf("  floor (raw open/read/close, one thread)      : best %7.1f ms, median %7.1f ms\n", f.best, f.median);
    std::printf("  ratio visit / floor                          : median %.2f\n", stats(ratio).median);
    setAppClock(nullptr);
    return sink > 0 ? 0 : 1;
}
