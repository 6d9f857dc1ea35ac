#pragma once
#include <QString>
#include <array>
#include <vector>

// Pagination of a document: the walk down its sections (reminder text, material, wage, bought-in
// services, closing comment, totals) that gives every line its place on the pages, with page
// breaks, keep rules, the single-page layout and the extra row spacing that fills a too empty last
// page. It works on a model of heights and flags (`LayoutModel`) and paints nothing itself: the
// drawing pass reports every placement to a `LayoutSink`; the measuring passes have none.
//
// Coordinates: y counts rows of the stacked pages, page k (1-based) occupying rows
// (k - 1) x pageHeight to k x pageHeight - 1.
//
// How the walk reads where its rules leave room (each pinned by a test):
// - Plain advances (heading 32, column labels 24, a row, a sum line 32, "Total" 32) pass no
//   control, Reserve 0 and not last. A row advances by its memo's height plus the extra spacing,
//   the height counted once.
// - A keep test advances by its value without a control.
// - The walks that ask whether a group has rows go over every row that exists and fit-test each
//   visible one, also after a row with text was found.
// - In the single-page trial, an advance that does not fit ends the trial (the layout is then
//   several pages); where the material group stops, the trial pass ends with -1. The trial's
//   result is not used, only whether the single page held.
// - An advance that fails in the trial leaves y where it was and the pass goes on.
// Sound forms beyond the rules:
// - The drawing pass runs with the spacing the settled page count was measured with (a raise in the
//   last cycle, which no further cycle measured, is not used), and one more measuring pass with the
//   drawing pass's exact inputs confirms the count: the last page drawn is the last page allocated,
//   and no row or total is lost off the end.
// - A keep test draws the page line of the page it starts only when that page stands: a page the
//   first-row keep test takes back leaves no stray page line behind.
// - Once a pass has named a field as too large, further advances of that pass stop quietly (the
//   message is not repeated within the pass; the drawing pass after page breaks still repeats it).
namespace pages {

// Page rows of the text areas ("gFirstPageUpper" ...), in raster rows of one page.
struct PageRows {
    int firstUpper = 664, firstLower = 1503;
    int secondUpper = 297, secondLower = 1608;
    int thirdUpper = 297, thirdLower = 1259;
    int pageHeight = 1748;
};

// The kind flags of a document; the first set flag in the order first reminder, second reminder,
// order confirmation, invoice decides the page line.
struct KindFlags {
    bool invoiceKind = false;
    bool firstReminder = false;
    bool secondReminder = false;
    bool orderConfirmation = false;
};

// " Rechnung, Seite 2 von 3" and its siblings.
QString pageLineText(const KindFlags& kind, int pageNo, int pageCount);

// Fixed lengths of the layout, in raster pixels.
namespace layout {
inline constexpr int LineHeight = 32;       // page line, heading, sum line, "Total"
inline constexpr int LabelLineHeight = 24;  // column labels
inline constexpr int KeepGap = 24;          // added to a last row in its keep test
inline constexpr int LastReserve = 116;     // below the last section's last row; first-row keep test
inline constexpr int TotalsKeep = 44;
inline constexpr int TooLargeSlack = 16;
inline constexpr int FillMinimum = 175;     // content wanted above the totals on the last page
inline constexpr int SpacingStep = 2;
inline constexpr int LastCycle = 24;        // cycles 0..24
inline constexpr int Stop = 2147483647;
inline constexpr int PageLineX = 32;
}  // namespace layout

// A text block or memo as pagination sees it.
struct LayoutBlock {
    bool exists = false;   // the control is there
    bool shown = false;    // its panel is visible
    bool hasText = false;
    int height = 0;        // painted height in pixels
    QString text;          // named in the too-large message
};

// One row of a group; the rows of a group are numbered 1.. in vector order.
struct LayoutRow {
    bool shown = true;                 // the row panel is visible (deleted rows are hidden)
    bool positionHasText = false;      // the position edit ("1", "2", ...)
    bool descriptionHasText = false;   // the description memo
    bool totalHasText = false;         // the row total: the row is charged (printed also without a description)
    int memoHeight = 23;               // height of the description memo
    QString description;
};

struct LayoutGroup {
    bool panelShown = true;  // the group panel; counts for wage and bought-in services only
    std::vector<LayoutRow> rows;
};

enum Group : int { Material = 0, Earning = 1, Strange = 2 };
enum class Block { Reminder, Comment };

struct LayoutModel {
    PageRows rows;
    KindFlags kind;
    LayoutBlock reminder;  // order confirmation or reminder text above the groups
    LayoutBlock comment;   // closing comment below them
    std::array<LayoutGroup, 3> groups;
};

// Receives the placements of the drawing pass, in the order of the walk. x and y are the top left
// corners on the stacked pages.
class LayoutSink {
public:
    virtual ~LayoutSink() = default;
    virtual void headerFields() = 0;                                // page 1, at the stored positions
    virtual void pageLine(int pageNo, int pageCount, int x, int y) = 0;
    virtual void textBlock(Block block, int x, int y) = 0;
    virtual void groupHeading(Group group, int y) = 0;
    virtual void columnLabels(Group group, int y) = 0;
    virtual void row(Group group, int rowIndex, int y) = 0;         // rowIndex 0-based
    virtual void sumLine(Group group, int y) = 0;
    virtual void totalLabel(int y) = 0;                             // "Total"
    virtual void totalAmounts(int y) = 0;                           // net and VAT, labels 24 above
    virtual void grossAmount(int y) = 0;
    virtual void paymentTexts(int pageCount) = 0;                   // invoice family only
};

// State of one output run.
struct RunState {
    int pageNo = 0;
    int pageCount = 0;
    bool onePageLayout = false;
    int extraRowSpacing = 0;
    bool outputAborted = false;
    bool layoutChanged = false;
    // Counters for tests and benchmarks.
    int passes = 0;
    int cycles = 0;
};

// The walk. Messages go through ui::messages() ("Feld zu groß, ...").
class Paginator {
public:
    explicit Paginator(const LayoutModel& model) : m(model) {}

    RunState& state() { return s; }
    const RunState& state() const { return s; }

    // One pass. `sink` set: the drawing pass. Returns the last page number, or -1 when stopped.
    int renderDocument(LayoutSink* sink);
    // The cycles of measuring passes, starting with `cycle` (0 from outside).
    void paginateDocument(int cycle);

    // The line advance; returns the new y or layout::Stop. `height`/`text` describe the control
    // (height 0 and no text: none).
    int advanceLine(int& y, int delta, int height, const QString* text, LayoutSink* sink, int reserve, bool isLast);

    // The spacing that pass 3 of the innermost cycle measured with.
    int measuredSpacing() const { return measuredSpacing_; }

private:
    int fitsOnOnePage(int& y, int delta, int height);
    void drawPageLine(int pageNo, int pageCount, LayoutSink* sink, int& y);
    void drawNewPageLine(LayoutSink* sink, int y);
    // Keep test: advance, but put y back when no page was started.
    int keep(int& y, int delta, LayoutSink* sink, int reserve, bool isLast);
    // The fit test of a control: delta 0.
    int fit(int& y, const LayoutBlock& b, LayoutSink* sink);
    int fitRow(int& y, const LayoutRow& r, LayoutSink* sink);

    bool hasReminderText(int& y, LayoutSink* sink);
    bool hasClosingComment(int& y, LayoutSink* sink);
    bool hasRows(Group g, int& y, LayoutSink* sink);
    bool isLastVisibleRow(Group g, size_t index) const;

    bool printTextBlock(Block which, const LayoutBlock& b, bool last, int& y, LayoutSink* sink);
    bool printGroup(Group g, bool last, int& y, LayoutSink* sink);
    void firstGroupRowKeep(Group g, int reserve, int& y, LayoutSink* sink);

    const LayoutModel& m;
    RunState s;
    int measuredSpacing_ = 0;
};

// The outcome of laying a document out for output.
struct LayoutOutcome {
    bool ok = false;            // pages can be drawn
    int pageCount = 0;
    bool onePageLayout = false;
    int extraRowSpacing = 0;
    int passes = 0;
    int cycles = 0;
};

// The output command's layout: the cycles from 0, "Fehler bei der Vorbereitung des Ausdrucks!"
// when no page count came out, and the settled run for the drawing pass. The drawing pass runs with
// the spacing that the settled page count was measured with, and its page count is checked by one
// more measuring pass, so the last page drawn is always the last page allocated. When a field was
// too large, the message is shown (twice after page breaks, as the drawing pass would) and
// `ok` is false.
LayoutOutcome layoutForOutput(const LayoutModel& model);

// The drawing pass for a settled layout; returns the last page number drawn (the page count).
int drawDocument(const LayoutModel& model, const LayoutOutcome& outcome, LayoutSink& sink);

// Height of a memo of `lineCount` displayed lines whose line height is `lineHeight`, for `text`:
// max(23, T x L + 8); a text ending in a line break or another control character gets room for
// the line being started. (A text ending in a blank keeps the memo's height: `currentHeight`.)
int memoHeight(const QString& text, int lineHeight, int lineCount, int currentHeight);

}  // namespace pages
