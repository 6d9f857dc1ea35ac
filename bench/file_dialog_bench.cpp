// The program's file dialog on a folder of 5,000 PDF files (a year of invoices in the folder where the
// PDFs go): a round opens the program's save dialog (chooseFileToSave: German size and date columns,
// which take the width of what they show) and times it until its detail view holds every file and has
// been painted. Its floor in the same round: Qt's own dialog with the same options, but Qt's columns as
// they are, on the same folder. Prints the median and best of the rounds (the two alternating), the
// ratio, and the goal: at most 1,25 times the floor.
//
// Usage: file_dialog_bench [files] [rounds]
#include "core/common/Language.h"
#include "gui/dialogs/FileDialogs.h"

#include "BenchStats.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs `open` (which shows a modal file dialog and waits for its end) and returns the milliseconds
// from its start until the dialog's detail view holds `files` entries and has been painted; the
// dialog is then cancelled. -1 when it never got there.
double timeDialog(const std::function<void()>& open, int files)
{
    QElapsedTimer t;
    double ms = -1;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* view = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        if (!view || view->model()->rowCount(view->rootIndex()) < files) {
            if (t.elapsed() > 60000 && dialog)
                dialog->reject();
            return;
        }
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();  // what the last rows set off (the columns' sizing)
        dialog->grab();                     // and the painting of the view
        ms = double(t.nsecsElapsed()) / 1e6;
        poll.stop();
        dialog->reject();
    });
    poll.start();
    t.start();
    open();
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's file dialog keeps its columns' widths in the user's settings ("QtProject.conf"), so that one
    // dialog would start with the columns of the one before: here they have a place that cannot be
    // written (a file stands where their folder would be), and the user's stay untouched.
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/pdf/");
    QFile blocked(tmp.path() + QStringLiteral("/blocked"));
    if (!QDir().mkpath(folder) || !blocked.open(QIODevice::WriteOnly))
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocked.fileName() + QStringLiteral("/config")));

    QApplication app(argc, argv);
    installGermanLanguage();
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    const int rounds = argc > 2 ? std::max(5, atoi(argv[2])) : 7;

    for (int i = 1; i <= files; ++i) {
        QFile f(folder + QStringLiteral("R2026%1.pdf").arg(i, 7, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(QByteArray(1000 + 37 * i, 'x'));  // sizes from under 1 KiB to some MiB
    }
    const QString proposed = folder + QStringLiteral("R20261214001.pdf");
    const QString filter = QStringLiteral("PDF-Dateien (*.pdf)");

    auto program = [&] { chooseFileToSave(nullptr, QStringLiteral("PDF-Datei speichern"), proposed, filter); };
    auto plain = [&] {
        QFileDialog dialog(nullptr, QStringLiteral("PDF-Datei speichern"), proposed, filter);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.resize(dialog.size().expandedTo(QSize(860, 500)));
        dialog.exec();
    };

    std::vector<double> shown, floor, ratio;
    for (int round = 0; round <= rounds; ++round) {
        const bool programFirst = round % 2 == 0;
        const double a = timeDialog(programFirst ? std::function<void()>(program) : plain, files);
        const double b = timeDialog(programFirst ? std::function<void()>(plain) : program, files);
        const double p = programFirst ? a : b, f = programFirst ? b : a;
        if (p < 0 || f < 0) {
            std::printf("a dialog did not show the %d files\n", files);
            return 1;
        }
        if (round == 0)
            continue;  // warms the caches
        shown.push_back(p);
        floor.push_back(f);
        ratio.push_back(p / f);
    }
    const Stats s = stats(shown), f = stats(floor), r = stats(ratio);
    std::printf("file dialog on a folder of %d PDF files, %d rounds (program's and Qt's dialog alternating)\n", files,
                rounds);
    std::printf("  program's dialog (German columns, sized)      : best %7.1f ms, median %7.1f ms\n", s.best, s.median);
    std::printf("  floor (Qt's dialog, Qt's columns)             : best %7.1f ms, median %7.1f ms\n", f.best, f.median);
    std::printf("  ratio program / floor                         : median %.2f (goal <= 1,25: %s)\n", r.median,
                r.median <= 1.25 ? "met" : "MISSED");
    return 0;
}
