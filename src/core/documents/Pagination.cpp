/*
 * Lays out a document over stacked pages by running one walk several times. renderDocument goes
 * down the reminder text, the three row groups, the closing comment and the totals. It moves y
 * through advanceLine, which either advances within the page, starts the next page with its page
 * line, or returns Stop. Measuring passes have no sink and only update the shared RunState: page
 * number, page count, single-page flag, extra spacing and the abort flag. paginateDocument repeats
 * cycles of measuring passes until the spacing settles, layoutForOutput fixes the page count from
 * them, and drawDocument replays the walk with a sink that receives each placement.
 */
#include "core/documents/Pagination.h"

#include "core/common/UiPorts.h"

#include <algorithm>

namespace pages {

using namespace layout;

QString pageLineText(const KindFlags& kind, int pageNo, int pageCount)
{
    const char* text = " Angebot, Seite ";
    if (kind.firstReminder)
        text = " 1. Mahnung, Seite ";
    else if (kind.secondReminder)
        text = " 2. Mahnung, Seite ";
    else if (kind.orderConfirmation)
        text = " Auftragsbestätigung, Seite ";
    else if (kind.invoiceKind)
        text = " Rechnung, Seite ";
    // fromUtf8 is needed because the order confirmation text holds a non-ASCII character.
    return QString::fromUtf8(text) + QString::number(pageNo) + QStringLiteral(" von ") + QString::number(pageCount);
}

// With lineHeight 15 and lineCount 3, a text ending in a letter gives max(23, 45 + 8) = 53, and
// one ending in a line feed gives max(23, 60 + 8) = 68. An empty text skips the back() check,
// which would be invalid on it, and takes the plain formula.
int memoHeight(const QString& text, int lineHeight, int lineCount, int currentHeight)
{
    if (!text.isEmpty()) {
        const QChar last = text.back();
        if (last == QLatin1Char(' '))
            return currentHeight;
        // Every C0 control character counts here alike, so line feed, carriage return and tab each
        // add the extra line.
        if (last.unicode() < 32)
            return std::max(23, lineHeight * (lineCount + 1) + 8);
    }
    return std::max(23, lineHeight * lineCount + 8);
}

// The page line takes one line height whether a sink draws it or not, so measuring and drawing
// passes keep the same y.
void Paginator::drawPageLine(int pageNo, int pageCount, LayoutSink* sink, int& y)
{
    if (sink)
        sink->pageLine(pageNo, pageCount, PageLineX, y);
    y += LineHeight;
}

// Test used in the single-page trial on page 0 or 1. A control must be shorter than the area from
// firstUpper down to thirdLower less the slack: with the default rows, 1259 - 664 - 16 = 579. The
// advanced content must also end above thirdLower. On failure the flag is cleared for the rest of
// the run and y stays put, so later advances of the same pass use the multi-page rules.
int Paginator::fitsOnOnePage(int& y, int delta, int height)
{
    const PageRows& r = m.rows;
    if (s.pageNo < 2 && height < r.thirdLower - r.firstUpper - TooLargeSlack && y + delta + height < r.thirdLower) {
        y += delta;
        return y;
    }
    s.onePageLayout = false;
    return Stop;
}

// limit is the usable height of the current page kind less the slack; a control at least that tall
// can never fit, so the run is aborted. bottom is the absolute row that the content plus reserve
// must stay above. isLast lets the final section reach only thirdLower, which leaves room for the
// totals. Example on page 2 with the default rows: a normal row has bottom = 1748 + 1608 = 3356.
int Paginator::advanceLine(int& y, int delta, int height, const QString* text, LayoutSink* sink, int reserve,
                           bool isLast)
{
    if (s.outputAborted)
        return Stop;  // the pass ends at its next check; the field was named once
    if (s.onePageLayout)
        return fitsOnOnePage(y, delta, height);
    const PageRows& r = m.rows;
    int limit;
    int bottom;
    if (s.pageNo < 2) {
        limit = r.firstLower - r.firstUpper - TooLargeSlack;
        bottom = isLast ? r.thirdLower : r.firstLower;
    } else {
        limit = r.secondLower - r.secondUpper - TooLargeSlack;
        bottom = (s.pageNo - 1) * r.pageHeight + (isLast ? r.thirdLower : r.secondLower);
    }
    // The message is shown once per pass, and outputAborted turns all later calls of the pass into
    // a quiet Stop.
    if (height >= limit) {
        if (ui::progress().isActive())
            ui::progress().close();
        ui::messages().showMessage(QString::fromUtf8("Feld zu groß, Ausgabe wird abgebrochen!Der Text:") +
                                   QStringLiteral("\r\n") + (text ? *text : QString()));
        s.outputAborted = true;
        return Stop;
    }
    // The comparison is strict: content ending exactly on bottom starts a new page.
    if (y + delta + reserve + height < bottom) {
        y += delta;
        return y;
    }
    // Page 0 (the single-page trial's start) counts as page 1 but grows to 1.
    if (s.pageNo < 2)
        y = r.pageHeight + r.secondUpper;
    else
        y = s.pageNo * r.pageHeight + (isLast ? r.thirdUpper : r.secondUpper);
    ++s.pageNo;
    // The page line shows the larger of the counted page total and the new page number, so a count
    // measured too small never prints a page number above the total.
    drawPageLine(s.pageNo, std::max(s.pageCount, s.pageNo), sink, y);
    return y;
}

// advanceLine gets height 0 and no sink, so a keep test never aborts for size and never draws. The
// page line is drawn here instead, once the page is known to stand.
int Paginator::keep(int& y, int delta, LayoutSink* sink, int reserve, bool isLast)
{
    const int pageBefore = s.pageNo;
    const int yBefore = y;
    const int result = advanceLine(y, delta, 0, nullptr, nullptr, reserve, isLast);
    // When the delta fit, the advance is undone: the keep only tests room, and the caller makes
    // the real advance later.
    if (s.pageNo == pageBefore)
        y = yBefore;
    else
        drawNewPageLine(sink, y);
    return result;
}

// A keep test draws the page line of the page it started only once that page stands: a page that
// the first-row keep test takes back leaves no stray page line behind.
void Paginator::drawNewPageLine(LayoutSink* sink, int y)
{
    // y - LineHeight, because the page break already moved y below the page line's row.
    if (sink)
        sink->pageLine(s.pageNo, std::max(s.pageCount, s.pageNo), PageLineX, y - LineHeight);
}

// With delta 0, a block that fits leaves y unchanged; one that does not first starts a new page,
// so its top lands on the fresh page.
int Paginator::fit(int& y, const LayoutBlock& b, LayoutSink* sink)
{
    return advanceLine(y, 0, b.height, &b.text, sink, 0, false);
}

int Paginator::fitRow(int& y, const LayoutRow& r, LayoutSink* sink)
{
    return advanceLine(y, 0, r.memoHeight, &r.description, sink, 0, false);
}

// Only reminders and order confirmations carry this block; for any other kind there is neither a
// fit test nor a count.
bool Paginator::hasReminderText(int& y, LayoutSink* sink)
{
    const KindFlags& k = m.kind;
    if (!(k.firstReminder || k.secondReminder || k.orderConfirmation))
        return false;
    // A shown block is fit-tested even without text, so asking the question can move y or break
    // the page.
    if (m.reminder.exists && m.reminder.shown)
        fit(y, m.reminder, sink);
    // The answer depends on existence and text, not on visibility.
    return m.reminder.exists && m.reminder.hasText;
}

bool Paginator::hasClosingComment(int& y, LayoutSink* sink)
{
    if (m.comment.exists && m.comment.shown)
        fit(y, m.comment, sink);
    return m.comment.exists && m.comment.hasText;
}

// The walk goes over every row up to the last one that exists, applying the fit test to every
// visible row, also after a row with text was found.
bool Paginator::hasRows(Group g, int& y, LayoutSink* sink)
{
    const LayoutGroup& group = m.groups[g];
    bool result = false;
    for (const LayoutRow& row : group.rows) {
        if (!row.shown)
            continue;
        // A Stop in the material group returns false at once. In the other groups a Stop is
        // ignored and the walk goes on.
        if (fitRow(y, row, sink) == Stop && g == Material)
            return false;
        // A charged row counts without a description: the printed rows add up to the totals.
        if ((row.descriptionHasText || row.totalHasText) && (g == Material || group.panelShown))
            result = true;
    }
    return result;
}

// Scans forward from index; the result is also true when index is the last row or every later row
// is hidden.
bool Paginator::isLastVisibleRow(Group g, size_t index) const
{
    const auto& rows = m.groups[g].rows;
    for (size_t i = index + 1; i < rows.size(); ++i)
        if (rows[i].shown)
            return false;
    return true;
}

// Steps of a block: a fit test that may break before it, then a keep test of its height plus
// KeepGap (plus LastReserve when last), then drawing at x 107, then the real advance by its height
// plus the extra spacing. Both paths return true.
bool Paginator::printTextBlock(Block which, const LayoutBlock& b, bool last, int& y, LayoutSink* sink)
{
    if (!(b.exists && b.shown))
        return true;
    fit(y, b, sink);
    keep(y, b.height + KeepGap, sink, last ? LastReserve : 0, last);
    if (sink)
        sink->textBlock(which, 107, y);
    advanceLine(y, b.height + s.extraRowSpacing, 0, nullptr, sink, 0, false);
    return true;
}

// Only the first visible row that has a position is tested. It first keeps LastReserve rows as if
// last. If that starts a page while more visible rows follow, page and y are taken back and the
// keep is rerun as not last, against the second-page bottom. The inner keeps get no sink; the page
// line is drawn once the result stands.
void Paginator::firstGroupRowKeep(Group g, int reserve, int& y, LayoutSink* sink)
{
    const auto& rows = m.groups[g].rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!(rows[i].shown && rows[i].positionHasText))
            continue;
        const int pageBefore = s.pageNo;
        const int yBefore = y;
        keep(y, LastReserve, nullptr, reserve, true);
        if (s.pageNo != pageBefore && !isLastVisibleRow(g, i)) {
            s.pageNo = pageBefore;
            y = yBefore;
            keep(y, LastReserve, nullptr, reserve, false);
        }
        if (s.pageNo != pageBefore)
            drawNewPageLine(sink, y);
        return;
    }
}

// Steps of one group: a first-row keep (not for material), heading, column labels, and each
// visible row in turn. A row is fit-tested, keep-tested when it is the last visible one, drawn and
// advanced; the sum line follows. Only material ends the pass through a false return; Stops in the
// other groups surface through outputAborted in renderDocument.
bool Paginator::printGroup(Group g, bool last, int& y, LayoutSink* sink)
{
    const int reserve = last ? LastReserve : 0;
    if (g != Material)
        firstGroupRowKeep(g, reserve, y, sink);
    if (sink)
        sink->groupHeading(g, y);
    if (advanceLine(y, LineHeight, 0, nullptr, sink, 0, false) == Stop && g == Material)
        return false;
    if (sink)
        sink->columnLabels(g, y);
    advanceLine(y, LabelLineHeight, 0, nullptr, sink, 0, false);
    const auto& rows = m.groups[g].rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        const LayoutRow& row = rows[i];
        // The progress step counts every tenth row index, hidden rows included.
        if ((i + 1) % 10 == 0)
            ui::progress().stepDummy();
        if (!row.shown)
            continue;
        if (fitRow(y, row, sink) == Stop && g == Material)
            return false;
        if (isLastVisibleRow(g, i))
            keep(y, row.memoHeight + KeepGap, sink, reserve, last);
        if (sink)
            sink->row(g, int(i), y);
        advanceLine(y, row.memoHeight + s.extraRowSpacing, 0, nullptr, sink, 0, false);
    }
    if (sink)
        sink->sumLine(g, y);
    advanceLine(y, LineHeight, 0, nullptr, sink, 0, false);
    return true;
}

int Paginator::renderDocument(LayoutSink* sink)
{
    ++s.passes;
    const PageRows& r = m.rows;
    if (sink)
        sink->headerFields();
    // y starts at the first page's upper row. Page 1's line is drawn with the count left from the
    // previous pass, which is 0 in the first trial.
    int y = r.firstUpper;
    drawPageLine(1, s.pageCount, sink, y);
    // Reset after the page line so each pass can report a too-large field anew.
    s.outputAborted = false;

    // Sections; each test runs only as far as the conditions need it, and its fit tests count.
    if (hasReminderText(y, sink)) {
        const bool last = !(hasRows(Material, y, sink) || hasRows(Earning, y, sink) || hasRows(Strange, y, sink) ||
                            hasClosingComment(y, sink));
        printTextBlock(Block::Reminder, m.reminder, last, y, sink);
    }
    if (hasRows(Material, y, sink)) {
        const bool last = !(hasRows(Earning, y, sink) || hasRows(Strange, y, sink) || hasClosingComment(y, sink));
        // A stopped material group ends the pass with -1; the later groups are skipped through
        // outputAborted instead.
        if (!printGroup(Material, last, y, sink))
            return -1;
    }
    if (!s.outputAborted && hasRows(Earning, y, sink)) {
        const bool last = !(hasRows(Strange, y, sink) || hasClosingComment(y, sink));
        printGroup(Earning, last, y, sink);
    }
    if (!s.outputAborted && hasRows(Strange, y, sink)) {
        const bool last = !hasClosingComment(y, sink);
        printGroup(Strange, last, y, sink);
    }
    if (!s.outputAborted && hasClosingComment(y, sink))
        printTextBlock(Block::Comment, m.comment, true, y, sink);
    if (s.outputAborted)
        return -1;

    // Totals: they need 44 pixels; on the second-to-last page of the count they move to the last.
    keep(y, TotalsKeep, sink, 0, false);
    // Totals that end on the page before the counted last one move to the last page. Example:
    // pageNo 2 and pageCount 3 give pageNo 3 and y = 2 × 1748 + 297 = 3793.
    if (!s.onePageLayout && s.pageCount - 1 == s.pageNo) {
        ++s.pageNo;
        s.pageCount = std::max(s.pageCount, s.pageNo);
        y = (s.pageNo - 1) * r.pageHeight + r.thirdUpper;
        drawPageLine(s.pageNo, s.pageCount, sink, y);
    }
    if (sink)
        sink->totalLabel(y);
    advanceLine(y, LineHeight, 0, nullptr, sink, 0, false);
    if (sink)
        sink->totalAmounts(y);

    // A last page with too little above the totals: more spacing in the next cycle.
    if (!sink && s.pageCount >= 1 && s.pageNo == s.pageCount) {
        // Only measuring passes that end on the counted last page adjust spacing. d is the height
        // used on that page so far, less the closing comment. Below 175, every row gets 2 more
        // pixels in the next cycle.
        const int commentHeight = m.comment.exists ? m.comment.height : 0;
        const int d = y - ((s.pageNo - 1) * r.pageHeight + r.thirdUpper) - commentHeight;
        if (d < FillMinimum) {
            s.extraRowSpacing += SpacingStep;
            s.layoutChanged = true;
        }
    }

    if (sink) {
        sink->grossAmount(y);
        if (m.kind.invoiceKind)
            sink->paymentTexts(s.pageCount);
    }
    // A multi-page layout whose walk ends on page 1 is reported as page 2.
    if (!s.onePageLayout && s.pageNo == 1)
        s.pageNo = 2;
    return s.pageNo;
}

// Each cycle runs three measuring passes. The single-page trial starts at page 0. The second pass
// counts pages from 1 with the count the trial left, and the third uses that result as pageCount.
// If the trial held, onePageLayout stays true for both later passes. The loop ends on abort, when
// the third pass changed nothing, or after cycle LastCycle.
void Paginator::paginateDocument(int cycle)
{
    for (int r = cycle;; ++r) {
        ++s.cycles;
        s.pageNo = 0;
        s.pageCount = 0;
        s.layoutChanged = false;
        s.onePageLayout = true;
        renderDocument(nullptr);  // the single-page trial
        if (s.outputAborted)
            return;
        ui::progress().setPosition(r + 4);
        s.pageNo = 1;
        s.layoutChanged = false;
        s.pageNo = renderDocument(nullptr);
        if (s.outputAborted)
            return;
        ui::progress().setPosition(r + 5);
        s.pageCount = s.pageNo;
        s.pageNo = 1;
        s.layoutChanged = false;
        // Recorded before the third pass, because that pass may raise extraRowSpacing; the drawing
        // pass reuses this value.
        measuredSpacing_ = s.extraRowSpacing;
        s.pageNo = renderDocument(nullptr);
        if (s.outputAborted)
            return;
        if (!(s.layoutChanged && r < LastCycle)) {
            // Each cycle ends with its own position, the innermost first.
            for (int back = r; back >= cycle; --back)
                ui::progress().setPosition(back + 6);
            return;
        }
    }
}

LayoutOutcome layoutForOutput(const LayoutModel& model)
{
    LayoutOutcome out;
    Paginator p(model);
    RunState& s = p.state();
    s.extraRowSpacing = 0;
    p.paginateDocument(0);
    out.passes = s.passes;
    out.cycles = s.cycles;
    // Any pageNo below 1 here, such as the -1 a stopped pass returns, gives the preparation error,
    // and ok stays false.
    if (s.pageNo < 1) {
        ui::messages().showMessage(QString::fromUtf8("Fehler bei der Vorbereitung des Ausdrucks!"));
        return out;
    }
    if (s.outputAborted) {
        // Stopped in a first pass after page breaks: the drawing pass stops at the same field and
        // says so once more; nothing is output.
        s.pageCount = s.pageNo;
        s.pageNo = 1;
        p.renderDocument(nullptr);
        out.passes = s.passes;
        return out;
    }
    // The drawing pass uses the spacing the page count was measured with (a raise in the last
    // cycle that no further cycle measured is undone), and its page count is confirmed by a
    // measuring pass with exactly its inputs.
    const bool onePage = s.onePageLayout;
    int count = s.pageNo;
    // Up to eight confirming passes run with the measured spacing and the settled single-page
    // flag. A pass ending on another page raises count to the larger value and repeats. For
    // example, count 3 and a result of 4 make count 4, and the next pass must end on 4. After
    // eight tries the last count is used.
    for (int tries = 0; tries < 8; ++tries) {
        s.extraRowSpacing = p.measuredSpacing();
        s.onePageLayout = onePage;
        s.pageCount = count;
        s.pageNo = 1;
        const int got = p.renderDocument(nullptr);
        // A stopped confirming pass returns with ok false.
        if (got < 1)
            return out;
        if (got == count)
            break;
        count = std::max(count, got);
    }
    out.ok = true;
    out.pageCount = count;
    out.onePageLayout = onePage;
    out.extraRowSpacing = p.measuredSpacing();
    out.passes = s.passes;
    out.cycles = s.cycles;
    return out;
}

int drawDocument(const LayoutModel& model, const LayoutOutcome& outcome, LayoutSink& sink)
{
    Paginator p(model);
    RunState& s = p.state();
    s.extraRowSpacing = outcome.extraRowSpacing;
    s.onePageLayout = outcome.onePageLayout;
    s.pageCount = outcome.pageCount;
    // pageNo starts at 1, as in the confirming passes, so the drawing walk follows the same path.
    s.pageNo = 1;
    return p.renderDocument(&sink);
}

}  // namespace pages
