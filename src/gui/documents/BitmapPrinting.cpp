/*
 * PrintDocumentPages sets portrait, runs the dialog, and calls PrintBitMap for each page with
 * isLastPage false. The job is therefore begun on the first page, later pages start with newPage,
 * and PrintDocumentPages ends the job itself. A failing page makes PrintBitMap abort the job, and
 * JobGuard aborts a job left open by an exception. Trace lines gathered on the way are added to
 * failure messages in debug mode only. QPrinterSink maps the sink calls onto a QPainter, and a job
 * is under way exactly while that painter is active.
 */
#include "gui/documents/BitmapPrinting.h"

#include "core/common/AppState.h"
#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/Seams.h"
#include "core/common/UiPorts.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace printing {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Whatever way PrintDocumentPages is left, no job stays open: a job still under way is thrown away
// (the normal way ends it before).
class JobGuard {
public:
    explicit JobGuard(PageSink& sink) : m_sink(sink) {}
    ~JobGuard()
    {
        // A destructor may run during unwinding, so any error from the abort is swallowed and none
        // escapes.
        try {
            if (m_sink.printing())
                m_sink.abort();
        } catch (...) {
        }
    }
    JobGuard(const JobGuard&) = delete;
    JobGuard& operator=(const JobGuard&) = delete;

private:
    PageSink& m_sink;
};

QString withTrace(const QString& message, const QStringList& trace)
{
    // The trace is for finding printer trouble: shown in debug mode only.
    if (!appState().debugMode || trace.isEmpty())
        return message;
    // The message, a blank line, then one trace line each, all joined with CRLF.
    return message + CrLf + CrLf + trace.join(CrLf);
}

}  // namespace

QString jobTitle(const QString& title)
{
    return title.isEmpty() ? QStringLiteral("Printing a Picture...") : title;
}

bool PrintBitMap(const QImage& bitmap, PageSink& printer, QStringList& trace, const QString& title,
                 bool isLastPage)
{
    trace << QStringLiteral("PrintBitMap : ") + formatDateTime(appClock().now());
    bool printed = false;
    try {
        bool begun = false;
        // The title is set only when a job begins, so later pages keep the first page's job name.
        if (printer.printing()) {
            begun = printer.newPage();
        } else {
            printer.setTitle(jobTitle(title));
            begun = printer.beginDoc();
        }
        // This line is traced whether a page or a job was begun, and before the result is checked.
        trace << QStringLiteral("PrintBitMap : Printer.BeginDoc;");
        if (!begun)
            throw ZError(QStringLiteral("Der Drucker konnte keine Seite beginnen."));
        // The image is checked only after the page was begun, so this throw leads to the abort
        // below.
        if (bitmap.isNull())
            throw ZError(QStringLiteral("Bitmap image is not valid"));
        const QRect area = printer.pageRect();
        // An invalid printable area counts as not drawn without calling drawImage.
        printed = area.isValid() && printer.drawImage(area, bitmap);
        trace << QStringLiteral("PrintBitMap : StretchDIBits = Res : %1").arg(printed ? 1 : 0)
              << QString::number(bitmap.width()) << QString::number(bitmap.height()) << QStringLiteral("0")
              << QStringLiteral("0") << QString::number(area.width()) << QString::number(area.height());
        if (!printed)
            trace << QStringLiteral("PrintBitMap : Fehler = das Bild wurde nicht auf die Seite gezeichnet");
    } catch (const std::exception& e) {
        trace << QStringLiteral("PrintBitMap : Fehler : ") + errorText(e);
        printed = false;
    }
    // The abort runs only when a job is under way. A failed beginDoc leaves none to abort.
    if (!printed) {
        if (printer.printing())
            printer.abort();
    } else if (isLastPage) {
        // With isLastPage true the job ends here. PrintDocumentPages passes false and ends it
        // itself.
        printer.endDoc();
    }
    // Ending a page needs nothing: the next page is begun with the next call.
    return printed;
}

PrintResult PrintDocumentPages(const std::vector<QImage>& pages, PageSink& printer, const QString& title)
{
    // Portrait is set before the dialog, so the dialog starts from it.
    printer.setPortrait();
    // A cancelled dialog returns before any job or trace exists.
    if (!printer.runPrintDialog())
        return PrintResult::Cancelled;
    QStringList trace;
    try {
        // The guard lives inside the try, so an open job is aborted before the catch below shows
        // its message.
        JobGuard guard(printer);
        int pageNo = 0;
        for (const QImage& page : pages) {
            ++pageNo;
            // Pages are counted from 1 for the message, as in "Seite 3 von 5".
            if (!PrintBitMap(page, printer, trace, title, false)) {
                // The job is aborted; the user must know that this copy is not on paper.
                ui::messages().showMessage(withTrace(
                    QStringLiteral("Der Ausdruck ist fehlgeschlagen: Seite %1 von %2 konnte nicht gedruckt werden. "
                                   "Der Druckauftrag wurde abgebrochen.")
                        .arg(pageNo)
                        .arg(pages.size()),
                    trace));
                return PrintResult::Failed;
            }
        }
        // A job is under way here only if at least one page was printed. With empty pages this is
        // skipped, and pageNo 0 gives Cancelled.
        if (printer.printing() && !printer.endDoc()) {
            ui::messages().showMessage(
                withTrace(QStringLiteral("Der Druckauftrag konnte nicht abgeschlossen werden."), trace));
            return PrintResult::Failed;
        }
        return pageNo > 0 ? PrintResult::Printed : PrintResult::Cancelled;
    } catch (const std::exception& e) {
        // PrintBitMap catches its own errors, so this catches those thrown by the loop's other
        // calls, such as showMessage or endDoc.
        ui::messages().showMessage(errorText(e));
        return PrintResult::Failed;
    }
}

// --- QPrinterSink -----------------------------------------------------------------------------

struct QPrinterSink::Painter {
    // The painter sits behind a private struct so that the header needs no QPainter include.
    QPainter painter;
};

QPrinterSink::QPrinterSink(QPrinter& printer, QWidget* dialogParent, DialogRunner dialog)
    : m_printer(printer), m_parent(dialogParent), m_dialog(std::move(dialog)), m_painter(std::make_unique<Painter>())
{
}

QPrinterSink::~QPrinterSink()
{
    // An open job is thrown away, not finished, when the sink goes.
    if (m_painter->painter.isActive())
        abort();
}

void QPrinterSink::setPortrait()
{
    m_printer.setPageOrientation(QPageLayout::Portrait);
}

bool QPrinterSink::runPrintDialog()
{
    // A test runner replaces the dialog entirely, and the print range is then left as it is.
    if (m_dialog)
        return m_dialog(m_printer);
    // A document is printed whole: the dialog offers no page range or selection.
    m_printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&m_printer, m_parent);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

void QPrinterSink::setTitle(const QString& title)
{
    m_printer.setDocName(title);
}

bool QPrinterSink::printing() const
{
    return m_painter->painter.isActive();
}

bool QPrinterSink::beginDoc()
{
    // The painter's begin opens the printer. It returns false when the printer cannot be opened,
    // and printing() stays false.
    return m_painter->painter.begin(&m_printer);
}

bool QPrinterSink::newPage()
{
    return m_printer.newPage();
}

QRect QPrinterSink::pageRect() const
{
    // The painter's coordinates start at the printable area's corner.
    return QRect(0, 0, m_printer.width(), m_printer.height());
}

bool QPrinterSink::drawImage(const QRect& target, const QImage& image)
{
    QPainter& p = m_painter->painter;
    if (!p.isActive())
        return false;
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, image);
    // The draw counts as done only if the painter is still active and the printer reports no
    // error.
    return p.isActive() && m_printer.printerState() != QPrinter::Error;
}

bool QPrinterSink::endDoc()
{
    // With no job open, ending returns true, so a second endDoc does no harm.
    if (!m_painter->painter.isActive())
        return true;
    const bool ended = m_painter->painter.end();
    return ended && m_printer.printerState() != QPrinter::Error;
}

void QPrinterSink::abort()
{
    // The printer is aborted first, and then the painter is ended so that printing() turns false.
    m_printer.abort();
    if (m_painter->painter.isActive())
        m_painter->painter.end();
}

QPrinter& programPrinter()
{
    // The printer is made on the first call and kept for the whole run. A post routine that Qt
    // runs when the application object is destroyed deletes it and clears the pointer.
    static QPrinter* printer = nullptr;
    if (!printer) {
        printer = new QPrinter(QPrinter::HighResolution);
        printer->setPageOrientation(QPageLayout::Portrait);
        qAddPostRoutine([] {
            delete printer;
            printer = nullptr;
        });
    }
    return *printer;
}

}  // namespace printing
