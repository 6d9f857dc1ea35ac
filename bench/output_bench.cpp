// The editor's "PDF-Datei erstellen" for a 20-page document, from the click to the closed file,
// against its floor measured in the same run: the page composition of the same document plus
// SavePagesAsPdf (the PDF routine) alone. Prints best and median of several rounds and the ratio
// (target at most 1.5).
//
//   output_bench [folder]   (default folder: a temporary one)
#include "core/common/UiPorts.h"
#include "gui/documents/OutputRunner.h"
#include "gui/pdf/BitmapOutput.h"
#include "output_bench_document.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double best(std::vector<double> v)
{
    return *std::min_element(v.begin(), v.end());
}
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Everything the user would answer, answered at once.
class Silent : public ui::MessagePort {
public:
    int messageDlg(const QString& m, ui::MsgKind, ui::MsgButtons) override
    {
        std::printf("message: %s\n", qPrintable(m));
        return ui::mrNo;
    }
    int showMessage(const QString& m) override { return messageDlg(m, ui::mtInformation, ui::mbOK); }
    int showMessageOnce(const QString& m, bool, bool) override { return showMessage(m); }
    void plainMessage(const QString& m) override { showMessage(m); }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Silent silent;
    ui::setMessages(&silent);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();

    benchdoc::Document doc = benchdoc::twentyPages();
    std::printf("document: %s\n", qPrintable(doc.description));

    std::vector<double> command, floor;
    int pages = 0;
    qint64 size = 0;
    for (int round = 0; round < 7; ++round) {
        const QString fileName = folder + QStringLiteral("/bench-command.pdf");
        printing::OutputWindow window = doc.window();
        printing::OutputDialogs dialogs;
        dialogs.saveDialog = [&](QWidget*, const QString&) { return fileName; };
        QElapsedTimer t;
        t.start();
        const documents::OutputOutcome out = printing::runOutputCommand(documents::OutputKind::Pdf, window, dialogs);
        command.push_back(double(t.nsecsElapsed()) / 1e6);
        if (out.pdfFile != fileName) {
            std::printf("the command wrote no file\n");
            return 1;
        }
        size = QFile(fileName).size();

        const QString floorName = folder + QStringLiteral("/bench-floor.pdf");
        t.start();
        const printing::ComposedPages composed = doc.compose();
        const bool written = SavePagesAsPdf(printing::PdfQuality, composed.pages, floorName);
        floor.push_back(double(t.nsecsElapsed()) / 1e6);
        pages = int(composed.pages.size());
        if (!written)
            return 1;
    }
    std::printf("pages: %d, file %.1f MB\n", pages, double(size) / (1024.0 * 1024.0));
    std::printf("PDF command (click to closed file): best %.1f ms, median %.1f ms\n", best(command), median(command));
    std::printf("floor (composition + SavePagesAsPdf): best %.1f ms, median %.1f ms\n", best(floor), median(floor));
    std::printf("ratio (best/best): %.2f, (median/median): %.2f (target <= 1.5)\n", best(command) / best(floor),
                median(command) / median(floor));
    ui::setMessages(nullptr);
    return 0;
}
