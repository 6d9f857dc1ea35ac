#pragma once
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

// Printing of rendered pages on the system printer: PrintDocumentPages prints one copy of a
// document (the print dialog, then one job with one sheet per page image) and PrintBitMap puts one
// page image onto the current page of the job, stretched over the whole printable area (the
// proportions are not kept: a 1240 x 1748 page fills a printable area of any shape).
//
// Both work on a PageSink: the printer as printing sees it. The program's sink is QPrinterSink
// over a QPrinter; tests use a fake sink that records the job.
namespace printing {

class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void setPortrait() = 0;
    // The print dialog: true when the user chose to print.
    virtual bool runPrintDialog() = 0;
    // The title of the next job (the name the print queue shows).
    virtual void setTitle(const QString& title) = 0;
    // True while a job is under way.
    virtual bool printing() const = 0;
    // Begins a job and its first page; false when the printer cannot be opened.
    virtual bool beginDoc() = 0;
    // Begins the next page of the job.
    virtual bool newPage() = 0;
    // The printable area of a page in device pixels.
    virtual QRect pageRect() const = 0;
    // Draws the image stretched onto `target` of the current page; false when nothing was drawn.
    virtual bool drawImage(const QRect& target, const QImage& image) = 0;
    // Ends the job (a page still open is ended, no page is added); false when the printer reported
    // an error.
    virtual bool endDoc() = 0;
    // Throws the job away.
    virtual void abort() = 0;
};

// The title a job gets for `title`: the title itself, or "Printing a Picture..." when it is empty.
QString jobTitle(const QString& title);

// Prints `bitmap` as one page of the sink's job, beginning the job when none is under way and the
// next page otherwise. Trace lines go to `trace`. Returns true when the page was drawn. On every way
// out: a page not drawn aborts the job; a drawn last page (`isLastPage`) ends the job.
bool PrintBitMap(const QImage& bitmap, PageSink& printer, QStringList& trace, const QString& title,
                 bool isLastPage);

enum class PrintResult {
    Printed,    // every page went to the printer and the job was ended
    Cancelled,  // the print dialog was cancelled: nothing printed
    Failed,     // a page or the job failed: the job was aborted and the user was told
};

// One copy of a document: portrait, the print dialog, then one job named `title` with one sheet
// per page image, in order. A job is never left open: it is ended after the last page or aborted
// on any failure, and a failure is shown to the user (German). Empty `pages`: nothing is printed.
PrintResult PrintDocumentPages(const std::vector<QImage>& pages, PageSink& printer, const QString& title);

// The program's sink: a QPrinter (which keeps the chosen printer and its settings from copy to
// copy) and a painter on it. The print dialog is Qt's QPrintDialog unless a test replaces it.
class QPrinterSink : public PageSink {
public:
    using DialogRunner = std::function<bool(QPrinter&)>;
    explicit QPrinterSink(QPrinter& printer, QWidget* dialogParent = nullptr, DialogRunner dialog = {});
    ~QPrinterSink() override;

    void setPortrait() override;
    bool runPrintDialog() override;
    void setTitle(const QString& title) override;
    bool printing() const override;
    bool beginDoc() override;
    bool newPage() override;
    QRect pageRect() const override;
    bool drawImage(const QRect& target, const QImage& image) override;
    bool endDoc() override;
    void abort() override;

private:
    struct Painter;
    QPrinter& m_printer;
    QWidget* m_parent;
    DialogRunner m_dialog;
    std::unique_ptr<Painter> m_painter;
};

// The program's printer: one for the program's whole run, so the printer chosen in one print
// dialog is offered again in the next.
QPrinter& programPrinter();

}  // namespace printing
