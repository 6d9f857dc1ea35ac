/*
 * Tests printing of rendered document pages, first against FakeSink, which records every printer
 * call, and then against QPrinterSink writing a PDF. poppler's pdfinfo and pdftoppm then check the
 * page count, the A4 size, the title and where each page's coloured head lies. The last test lets
 * the real print dialog open and closes it. ScriptedMessages catches the failure reports so that
 * nothing opens a window.
 */
#include "core/common/AppState.h"
#include "core/common/Language.h"
#include "gui/documents/BitmapPrinting.h"
#include "support/ModalTestHelpers.h"
#include "support/PdfTestUtil.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

using namespace printing;
using testsupport::ScriptedMessages;
using testsupport::TempFolder;

// Lets googletest show QString values as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A printer that records the job as a list of calls.
class FakeSink : public PageSink {
public:
    // Each runPrintDialog call takes the next answer from the front of this queue; once it is
    // empty, the dialog answers "print".
    std::deque<bool> dialogAnswers;  // empty: print
    QRect area{0, 0, 1000, 500};     // not the proportions of A4
    int failDrawAt = 0;              // 1-based draw that fails; 0: none
    bool failBegin = false;
    bool failEnd = false;
    QStringList calls;
    QStringList titles;
    std::vector<QImage> drawn;
    std::vector<QRect> targets;
    // Mirrors the printer's printing state: set by a successful beginDoc, cleared by endDoc or
    // abort.
    bool active = false;
    int draws = 0;

    void setPortrait() override { calls << "portrait"; }
    bool runPrintDialog() override
    {
        calls << "dialog";
        if (dialogAnswers.empty())
            return true;
        const bool a = dialogAnswers.front();
        dialogAnswers.pop_front();
        return a;
    }
    void setTitle(const QString& t) override { titles << t; }
    bool printing() const override { return active; }
    bool beginDoc() override
    {
        calls << "begin";
        active = !failBegin;
        return active;
    }
    bool newPage() override
    {
        calls << "newPage";
        return true;
    }
    QRect pageRect() const override { return area; }
    // Draws are counted from 1; the draw that fails is logged in calls but not kept in drawn or
    // targets.
    bool drawImage(const QRect& target, const QImage& image) override
    {
        calls << "draw";
        if (++draws == failDrawAt)
            return false;
        drawn.push_back(image);
        targets.push_back(target);
        return true;
    }
    // endDoc ends the job even when it reports failure, as a real printer would after a failed
    // end.
    bool endDoc() override
    {
        calls << "end";
        active = false;
        return !failEnd;
    }
    void abort() override
    {
        calls << "abort";
        active = false;
    }
};

// 1240 x 1748 has about A4's upright proportions. The top 300 rows, about 17 % of the height, are
// coloured so a sheet's orientation can be read from the colour near its top.
QImage page(QRgb colour)
{
    QImage img(1240, 1748, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, 1240, 300, QColor::fromRgb(colour));  // a coloured head: upright pages show it on top
    return img;
}

}  // namespace

TEST(PrintDocumentPages, OneJobOneSheetPerPageStretchedOverThePrintableArea)
{
    ScriptedMessages messages;
    FakeSink sink;
    const std::vector<QImage> pages{page(0xff0000), page(0x00ff00), page(0x0000ff)};
    EXPECT_EQ(PrintDocumentPages(pages, sink, "Rechnung für Firma Ernst"), PrintResult::Printed);
    // newPage only separates pages: three pages give three draws and two newPage calls.
    EXPECT_EQ(sink.calls, QStringList({"portrait", "dialog", "begin", "draw", "newPage", "draw", "newPage", "draw",
                                       "end"}))
        << "no page is begun after the last one";
    EXPECT_EQ(sink.titles, QStringList({"Rechnung für Firma Ernst"}));
    ASSERT_EQ(sink.drawn.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The area is 1000 x 500, wide, while the pages are tall, so an unchanged target shows
        // that the picture is stretched rather than scaled to keep its shape.
        EXPECT_EQ(sink.targets[i], QRect(0, 0, 1000, 500)) << "the whole area, proportions not kept";
        EXPECT_EQ(sink.drawn[i].pixel(10, 10), pages[i].pixel(10, 10)) << "pages in order";
    }
    EXPECT_FALSE(sink.active);
    EXPECT_TRUE(messages.all.isEmpty());
}

TEST(PrintDocumentPages, CancelledDialogEmptyTitleAndFailures)
{
    const std::vector<QImage> pages{page(0xff0000), page(0x00ff00), page(0x0000ff)};
    {
        ScriptedMessages messages;
        FakeSink sink;
        // A refused dialog ends the job before beginDoc, and no message is shown.
        sink.dialogAnswers = {false};
        EXPECT_EQ(PrintDocumentPages(pages, sink, "x"), PrintResult::Cancelled);
        EXPECT_EQ(sink.calls, QStringList({"portrait", "dialog"}));
        EXPECT_TRUE(messages.all.isEmpty());
    }
    {
        ScriptedMessages messages;
        FakeSink sink;
        // An empty title is replaced by the default job name.
        EXPECT_EQ(PrintDocumentPages({pages[0]}, sink, ""), PrintResult::Printed);
        EXPECT_EQ(sink.titles, QStringList({"Printing a Picture..."}));
    }
    {
        // A page that cannot be drawn: the job is thrown away, the rest is not printed, and the
        // user is told (the printed box would otherwise claim a print that never came).
        ScriptedMessages messages;
        FakeSink sink;
        // The second draw fails: the job is aborted at once, and page 3 is never drawn.
        sink.failDrawAt = 2;
        EXPECT_EQ(PrintDocumentPages(pages, sink, "x"), PrintResult::Failed);
        EXPECT_EQ(sink.calls, QStringList({"portrait", "dialog", "begin", "draw", "newPage", "draw", "abort"}));
        EXPECT_FALSE(sink.active);
        EXPECT_EQ(messages.infos, QStringList({"Der Ausdruck ist fehlgeschlagen: Seite 2 von 3 konnte nicht "
                                               "gedruckt werden. Der Druckauftrag wurde abgebrochen."}));
    }
    {
        // In debug mode the message carries the trace.
        ScriptedMessages messages;
        FakeSink sink;
        sink.failDrawAt = 1;
        // Debug mode is switched off again before any ASSERT, so a failing assertion cannot leave
        // it on for later tests.
        appState().debugMode = true;
        PrintDocumentPages(pages, sink, "x");
        appState().debugMode = false;
        ASSERT_EQ(messages.infos.size(), 1);
        EXPECT_TRUE(messages.infos[0].contains("\r\n\r\nPrintBitMap : ")) << messages.infos[0].toStdString();
        EXPECT_TRUE(messages.infos[0].contains("PrintBitMap : Printer.BeginDoc;"));
    }
    {
        ScriptedMessages messages;
        FakeSink sink;
        // When beginDoc fails, nothing follows it, and exactly one message is reported.
        sink.failBegin = true;
        EXPECT_EQ(PrintDocumentPages(pages, sink, "x"), PrintResult::Failed);
        EXPECT_EQ(sink.calls, QStringList({"portrait", "dialog", "begin"}));
        EXPECT_EQ(messages.infos.size(), 1);
    }
    {
        ScriptedMessages messages;
        FakeSink sink;
        sink.failEnd = true;
        EXPECT_EQ(PrintDocumentPages(pages, sink, "x"), PrintResult::Failed);
        EXPECT_EQ(messages.infos, QStringList({"Der Druckauftrag konnte nicht abgeschlossen werden."}));
    }
}

TEST(PrintBitMap, ANullPictureAbortsTheJobAndTraces)
{
    FakeSink sink;
    QStringList trace;
    // With last set to false, the job stays open after the page, so the sink is still printing.
    EXPECT_TRUE(PrintBitMap(page(0xff0000), sink, trace, "T", false));
    EXPECT_TRUE(sink.active);
    EXPECT_FALSE(PrintBitMap(QImage(), sink, trace, "T", false));
    EXPECT_FALSE(sink.active);
    EXPECT_EQ(sink.calls.last(), "abort");
    EXPECT_TRUE(trace.last().startsWith("PrintBitMap : Fehler : Bitmap image is not valid")) << trace.join("|").toStdString();
    // The last page ends the job.
    FakeSink again;
    // On a sink that is not printing yet, PrintBitMap begins the job itself; with last set to
    // true, it ends the job after the draw.
    EXPECT_TRUE(PrintBitMap(page(0xff0000), again, trace, "T", true));
    EXPECT_EQ(again.calls, QStringList({"begin", "draw", "end"}));
}

// The real printer, writing a PDF file instead of going to a queue.
TEST(PrintDocumentPages, QPrinterPrintsThreeA4SheetsWithoutABlankOne)
{
    const QString pdfinfo = pdftest::tool("pdfinfo"), pdftoppm = pdftest::tool("pdftoppm");
    // These checks need poppler's command-line tools; without them the test is skipped instead of
    // failing.
    if (pdfinfo.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    ScriptedMessages messages;
    TempFolder tmp;
    const QString file = tmp.file("print.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Set to landscape so the test shows that printing puts the sheets back upright.
    printer.setPageOrientation(QPageLayout::Landscape);  // printing turns it upright
    int dialogs = 0;
    // The callback stands in for the print dialog: it counts the calls and always answers "print".
    QPrinterSink sink(printer, nullptr, [&](QPrinter&) { return ++dialogs > 0; });
    const std::vector<QImage> pages{page(0xff0000), page(0x00c000), page(0x0000ff)};
    ASSERT_EQ(PrintDocumentPages(pages, sink, "Angebot Ernst"), PrintResult::Printed);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(sink.printing());

    const pdftest::ToolResult info = pdftest::run(pdfinfo, {file});
    ASSERT_EQ(info.exitCode, 0) << info.out.constData();
    // pdfinfo writes A4 either exactly or rounded, depending on its version, so both forms are
    // accepted.
    EXPECT_TRUE(info.out.contains("Pages:           3")) << info.out.constData();
    EXPECT_TRUE(info.out.contains("595.276 x 841.89 pts (A4)") || info.out.contains("595 x 842 pts (A4)"))
        << info.out.constData();
    EXPECT_TRUE(info.out.contains("Angebot Ernst")) << "the job title: " << info.out.constData();

    // Each sheet shows its page upright, its coloured head on top, stretched over the printable
    // area (Qt's default margins around it).
    const std::array<uint32_t, 3> heads{0xff0000, 0x00c000, 0x0000ff};
    for (int i = 0; i < 3; ++i) {
        // Renders one page at 36 dpi into its own PPM file. It samples at a tenth of the height,
        // inside the coloured head, and at three quarters of the height, which must be white.
        const QString prefix = tmp.file(QString("p%1").arg(i + 1));
        ASSERT_EQ(pdftest::run(pdftoppm, {"-r", "36", "-f", QString::number(i + 1), "-l", QString::number(i + 1),
                                          "-singlefile", file, prefix})
                      .exitCode,
                  0);
        pdftest::Ppm ppm;
        ASSERT_TRUE(ppm.load(prefix + ".ppm"));
        EXPECT_LT(ppm.width, ppm.height) << "portrait";
        EXPECT_TRUE(pdftest::near(ppm.at(ppm.width / 2, ppm.height / 10), heads[size_t(i)]))
            << "page " << i + 1 << std::hex << " " << ppm.at(ppm.width / 2, ppm.height / 10);
        EXPECT_TRUE(pdftest::near(ppm.at(ppm.width / 2, ppm.height * 3 / 4), 0xffffff));
    }
}

// The program's own print dialog: cancelled, it prints nothing. With ZOLMAR_SCREENSHOT_DIR set, its
// picture (in German where Qt's translations are installed) is written there.
TEST(PrintDocumentPages, TheRealPrintDialogCancelledPrintsNothing)
{
    ScriptedMessages messages;
    TempFolder tmp;
    // Installs Qt's translations so the dialog's title is the German "Drucken".
    installQtTranslations();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tmp.file("never.pdf"));
    // Without a callback, the sink opens Qt's real print dialog, which whenModal closes, so the
    // job counts as cancelled and no PDF is written.
    QPrinterSink sink(printer);
    const QString shots = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    QString title;
    whenModal([&](QWidget* w) {
        title = w->windowTitle();
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            w->grab().save(shots + "/print_dialog.png");
        }
        w->close();
    });
    EXPECT_EQ(PrintDocumentPages({page(0xff0000)}, sink, "Angebot"), PrintResult::Cancelled);
    EXPECT_EQ(title, "Drucken");
    EXPECT_FALSE(tmp.exists("never.pdf"));
    EXPECT_FALSE(sink.printing());
}
