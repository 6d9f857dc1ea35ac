// The editor's "PDF-Datei erstellen" for a document of about 20 pages, from the click to the closed
// file, against its floor measured in the same run: the page composition of the same document
// (from a snapshot taken beforehand) plus SavePagesAsPdf (the PDF routine) alone. Prints best and
// median of several rounds and the ratio (target at most 1.5).
//
//   output_bench [rows per group [folder]]   (default 203 rows, 20 pages; a folder keeps the PDF there)
#include "core/common/UiPorts.h"
#include "gui/documents/DoCalculationForm.h"
#include "gui/documents/DocumentLauncher.h"
#include "gui/documents/OutputBinding.h"
#include "gui/documents/PageComposer.h"
#include "gui/documents/PrintSnapshot.h"
#include "gui/pdf/BitmapOutput.h"
#include "EditorBenchData.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Seven rounds give an odd count, so the median is the single middle value, the fourth smallest.
constexpr int Rounds = 7;

// Takes its own copy; each vector gets one value per round before any early return, so it is never
// empty here.
double best(std::vector<double> v)
{
    return *std::min_element(v.begin(), v.end());
}
// Sorts a copy and takes the element at size / 2: index 3 of seven values, or the upper of the two
// middle ones for an even count.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every question answered "Nein" at once; messages printed.
class Silent : public ui::MessagePort {
public:
    // Every question returns mrNo, so nothing modal stops the timed command; only texts starting
    // with "Soll eine Nachricht" go unprinted.
    int messageDlg(const QString& m, ui::MsgKind, ui::MsgButtons) override
    {
        if (!m.startsWith(QStringLiteral("Soll eine Nachricht")))
            std::printf("message: %s\n", qPrintable(m));
        return ui::mrNo;
    }
    // Routed through messageDlg so plain notices are printed the same way and also answer mrNo.
    int showMessage(const QString& m) override { return messageDlg(m, ui::mtInformation, ui::mbOK); }
    int showMessageOnce(const QString& m, bool, bool) override { return showMessage(m); }
    void plainMessage(const QString& m) override { showMessage(m); }
};

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Silent silent;
    // Installed before the editor exists so all its messages reach Silent; it is unset again
    // before silent goes out of scope at the end of main.
    ui::setMessages(&silent);
    // atoi gives 0 for a non-number, which max raises to 1.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 203;

    QTemporaryDir tmp;
    // The data lives inside tmp and is removed with it.
    const DocumentEditorRequest r = writeEditorBenchData(tmp.path(), rows).request;
    auto editor = CreateDocumentEditor(r);
    if (!editor) {
        std::printf("the editor did not open\n");
        return 1;
    }
    // Shown and given one event pass so layout and first paint are done before the first timed
    // round.
    editor->show();
    QApplication::processEvents();
    auto* button = editor->control<QPushButton>(QStringLiteral("btnBottomPrintPDF"));

    const QString commandFile = tmp.path() + "/command.pdf", floorFile = tmp.path() + "/floor.pdf";
    printing::OutputDialogs dialogs;
    // The save dialog is replaced, so the command always writes to commandFile and never waits for
    // input.
    dialogs.saveDialog = [&](QWidget*, const QString&) { return commandFile; };

    std::vector<double> command, floor, snapshot;
    int pages = 0;
    for (int round = 0; round < Rounds; ++round) {
        // Removing last round's file keeps the out.pdfFile check meaningful for this round.
        QFile::remove(commandFile);
        QElapsedTimer t;
        t.start();
        const documents::OutputOutcome out = printing::btnBottomPrintClick(*editor, button, dialogs);
        command.push_back(double(t.nsecsElapsed()) / 1e6);
        if (out.pdfFile != commandFile) {
            std::printf("the command wrote no file\n");
            return 1;
        }
        // Events the command queued run here, outside both timings, so they fall into neither
        // figure.
        QApplication::processEvents();

        // start() restarts the timer, so the snapshot is timed on its own and stays out of the
        // floor.
        t.start();
        const pages::DocumentSnapshot doc = printSnapshot(*editor);
        snapshot.push_back(double(t.nsecsElapsed()) / 1e6);
        t.start();
        pages::ComposedDocument composed = pages::composeDocument(doc, editor->pictures());
        const bool written = SavePagesAsPdf(printing::PdfQuality, composed.pages, floorFile);
        floor.push_back(double(t.nsecsElapsed()) / 1e6);
        // Kept from the last round for the report.
        pages = int(composed.pages.size());
        if (!written)
            return 1;
    }
    std::printf("document: invoice, %d rows in each group, %d pages, PDF %.1f MB\n", rows, pages,
                double(QFile(commandFile).size()) / (1024.0 * 1024.0));
    std::printf("PDF command (click to closed file): best %.1f ms, median %.1f ms\n", best(command), median(command));
    std::printf("floor (composition + SavePagesAsPdf): best %.1f ms, median %.1f ms\n", best(floor), median(floor));
    std::printf("  (the window's snapshot, part of the command only: best %.1f ms, median %.1f ms)\n", best(snapshot),
                median(snapshot));
    std::printf("ratio (best/best): %.2f, (median/median): %.2f (target <= 1.5)\n", best(command) / best(floor),
                median(command) / median(floor));
    // QFile::copy does not overwrite, so an existing output_bench.pdf in that folder stays
    // unchanged.
    if (argc > 2)
        QFile::copy(commandFile, QString::fromLocal8Bit(argv[2]) + QStringLiteral("/output_bench.pdf"));
    editor->hide();
    ui::setMessages(nullptr);
    return 0;
}
