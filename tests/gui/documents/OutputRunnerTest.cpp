/*
 * Runs runOutputCommand for print, PDF and PDF-plus-mail output on an OutputWindow whose compose
 * callback returns synthetic page images, with OutputDialogs whose dialog callbacks are scripted
 * lambdas. Each test first creates ScriptedMessages, FakeProgress and a TempFolder to catch
 * messages, progress and written files. It then checks the returned outcome, which files exist,
 * how often restore and tickPrinted ran, and where the next save dialog starts. The PDF contents
 * are checked with the external pdfinfo, qpdf and pdftoppm tools, and those checks run only when
 * the tools are found.
 */
#include "gui/documents/OutputRunner.h"
#include "support/PdfTestUtil.h"
#include "support/SiblingTestEnvironment.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

using namespace printing;
using documents::AddressChoice;
using documents::OutputKind;
using testsupport::FakeProgress;
using testsupport::ScriptedMessages;
using testsupport::TempFolder;

// Lets gtest show a QString in failure output as a quoted UTF-8 string.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Builds a white 1240 x 1748 page with the head colour over the top 300 rows and a black square at
// x 100..299, y 1500..1699. The head colour tells the pages apart in the rendered PDF.
QImage page(QRgb head)
{
    QImage img(1240, 1748, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, 1240, 300, QColor::fromRgb(head));
    p.fillRect(100, 1500, 200, 200, Qt::black);  // bottom left: shows the page is not mirrored or turned
    return img;
}

// The callbacks capture restores and ticked by reference, so both must outlive every use of the
// returned window. compose gives page 0 a red head, page 1 a blue head and page 2 a red head
// again.
OutputWindow window(int pages, int& restores, bool& ticked)
{
    OutputWindow w;
    w.doc.documentTitle = "Angebot für Firma Ernst";
    w.doc.copiesText = "3";
    w.tickPrinted = [&ticked] { ticked = true; };
    // pages is captured by value, so the count stays fixed after window() returns.
    w.compose = [pages] {
        ComposedPages c;
        c.ok = true;
        for (int i = 0; i < pages; ++i)
            c.pages.push_back(page(i % 2 ? 0x0000ff : 0xff0000));
        return c;
    };
    w.restore = [&restores] { ++restores; };
    return w;
}

}  // namespace

TEST(OutputRunner, PrintThreeCopiesWithTheSecondDialogCancelled)
{
    ScriptedMessages messages;
    FakeProgress progress;
    TempFolder tmp;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    int dialog = 0;
    OutputDialogs dialogs;
    dialogs.printer = &printer;
    // Each call writes to its own file. The second call returns false, which cancels that copy, so
    // copy2.pdf must not appear while copies 1 and 3 are written.
    dialogs.printDialog = [&](QPrinter& p) {
        ++dialog;
        p.setOutputFileName(tmp.file(QString("copy%1.pdf").arg(dialog)));
        return dialog != 2;
    };
    int restores = 0;
    bool ticked = false;
    OutputWindow w = window(2, restores, ticked);
    const documents::OutputOutcome out = runOutputCommand(OutputKind::Print, w, dialogs);
    EXPECT_EQ(out.copies, 3);
    EXPECT_EQ(dialog, 3) << "one print dialog per copy";
    EXPECT_TRUE(tmp.exists("copy1.pdf"));
    EXPECT_FALSE(tmp.exists("copy2.pdf"));
    EXPECT_TRUE(tmp.exists("copy3.pdf"));
    EXPECT_TRUE(ticked);
    // restore runs once for the whole run, not once per copy.
    EXPECT_EQ(restores, 1);
    EXPECT_TRUE(messages.all.isEmpty());
    const QString pdfinfo = pdftest::tool("pdfinfo");
    if (!pdfinfo.isEmpty()) {
        EXPECT_TRUE(pdftest::run(pdfinfo, {tmp.file("copy3.pdf")}).out.contains("Pages:           2"));
    }
}

// The first save dialog of a run starts in the user's documents folder, or at home when there is
// none: never in the working folder, where a dialog on a missing folder would open.
TEST(OutputRunner, FirstPdfSaveDialogStartsInTheDocumentsFolderOrAtHome)
{
    TempFolder tmp;
    testsupport::ScopedUserFolders users(tmp);
    // The old value is saved here so it can be put back after the loop.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_HOME");  // the documents folder of $HOME/.config/user-dirs.dirs, or $HOME/Documents
    ScriptedMessages messages;
    FakeProgress progress;
    QDir().mkpath(tmp.file("home"));
    // Runs without Documents first, because the folder created in the second pass is never
    // removed.
    for (const bool withDocuments : {false, true}) {
        SCOPED_TRACE(withDocuments ? "with Documents" : "without Documents");
        if (withDocuments)
            QDir().mkpath(tmp.file("home/Documents"));
        OutputDialogs dialogs;
        QString proposed;
        dialogs.saveDialog = [&](QWidget*, const QString& p) {
            proposed = p;
            return QString();  // cancelled: the next dialog is still the first of the run
        };
        int restores = 0;
        bool ticked = false;
        OutputWindow w = window(1, restores, ticked);
        runOutputCommand(OutputKind::Pdf, w, dialogs);
        const QString folder = tmp.file(withDocuments ? "home/Documents" : "home");
        EXPECT_EQ(proposed, folder + "/Angebot für Firma Ernst.pdf");
        // The start folder for the next dialog is the folder that was offered, since the cancelled
        // dialog picked nothing.
        EXPECT_EQ(pdfStartFolder(), folder);
    }
    // qputenv with an empty value would leave the variable set but empty, so it is unset again
    // when there was no value before.
    qputenv("XDG_CONFIG_HOME", oldConfig);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
}

TEST(OutputRunner, PdfAndMailWritesACheckedUprightFileAndMailsIt)
{
    const QString qpdf = pdftest::tool("qpdf"), pdftoppm = pdftest::tool("pdftoppm"), pdfinfo = pdftest::tool("pdfinfo");
    if (qpdf.isEmpty() || pdftoppm.isEmpty() || pdfinfo.isEmpty())
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    TempFolder tmp;
    testsupport::SiblingEnvironment siblingsEnv(tmp);
    ScriptedMessages messages;
    FakeProgress progress;
    OutputDialogs dialogs;
    QString proposed;
    dialogs.saveDialog = [&](QWidget*, const QString& p) {
        proposed = p;
        // The returned name has no extension, and the runner is expected to add ".pdf" (see the
        // file checked below).
        return tmp.file("Angebot Ernst");
    };
    // Keeps only the first of the four offered addresses and confirms the choice.
    dialogs.chooseAddresses = [](const std::array<QString, 4>& items) {
        return AddressChoice{true, {items[0], "", "", ""}};
    };
    int restores = 0;
    bool ticked = false;
    OutputWindow w = window(3, restores, ticked);
    // The spaces around the address must not reach the mail argument.
    w.doc.customerMail = " eva@ernst.de ";
    const documents::OutputOutcome out = runOutputCommand(OutputKind::PdfAndMail, w, dialogs);
    EXPECT_TRUE(proposed.endsWith("/Angebot für Firma Ernst.pdf")) << proposed.toStdString();
    EXPECT_TRUE(QFileInfo(proposed).isAbsolute());
    const QString file = tmp.file("Angebot Ernst.pdf");
    ASSERT_EQ(out.pdfFile, file);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(pdfStartFolder() + "/", tmp.path()) << "the next save dialog starts where this file went";

    const pdftest::ToolResult check = pdftest::run(qpdf, {"--check", file});
    EXPECT_EQ(check.exitCode, 0) << check.out.constData();
    EXPECT_TRUE(pdftest::run(pdfinfo, {file}).out.contains("Pages:           3"));
    // Renders only page 2 at 36 dpi into p2.ppm.
    ASSERT_EQ(pdftest::run(pdftoppm, {"-r", "36", "-f", "2", "-l", "2", "-singlefile", file, tmp.file("p2")}).exitCode, 0);
    pdftest::Ppm ppm;
    ASSERT_TRUE(ppm.load(tmp.file("p2.ppm")));
    EXPECT_LT(ppm.width, ppm.height);
    // Page index 1 of the composed pages has the blue head.
    EXPECT_TRUE(pdftest::near(ppm.at(ppm.width / 2, ppm.height / 10), 0x0000ff)) << "page two's head on top";
    // At 16% of 1240 the x is about 198, and at 91% of 1748 the y is about 1590, which lies inside
    // the black square. The white point at 84% on the other side fails if the page is mirrored.
    EXPECT_TRUE(pdftest::near(ppm.at(ppm.width * 16 / 100, ppm.height * 91 / 100), 0x000000)) << "mark bottom left";
    EXPECT_TRUE(pdftest::near(ppm.at(ppm.width * 84 / 100, ppm.height * 91 / 100), 0xffffff));

    ASSERT_EQ(out.mailsHandedOver, 1);
    EXPECT_EQ(QString::fromUtf8(siblingsEnv.lastMailArgument()),
              "to=eva@ernst.de;;;subject=Angebot Ernst.pdf;;;body=Angebot Ernst.pdf;;;attachment=" + file + ";;;");
    ASSERT_EQ(siblingsEnv.messages().size(), 1);
    const QJsonObject m = testsupport::parseMessageWithPython(siblingsEnv.messages()[0]);
    // An empty object means the message could not be parsed, and the attachment check is skipped.
    if (!m.isEmpty()) {
        EXPECT_EQ(QByteArray::fromBase64(m["attachmentBase64"].toString().toLatin1()), pdftest::readAll(file));
    }
}
