#include "core/documents/Pagination.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace pages;
using testsupport::ScriptedMessages;

namespace {

constexpr int PH = 1748;

// Every placement of a drawing pass, in order.
struct Event {
    QString what;  // "line", "block", "head", "labels", "row", "sum", "total", "amounts", "gross", "pay", "header"
    int group = -1;
    int row = -1;
    int y = 0;
    int pageNo = 0, pageCount = 0;  // page lines
    int page() const { return y / PH + 1; }
};

struct RecordingSink : LayoutSink {
    std::vector<Event> events;
    void add(const QString& w, int y, int g = -1, int r = -1) { events.push_back({w, g, r, y}); }
    void headerFields() override { add("header", 0); }
    void pageLine(int pageNo, int pageCount, int, int y) override
    {
        events.push_back({"line", -1, -1, y, pageNo, pageCount});
    }
    void textBlock(Block b, int, int y) override { add("block", y, b == Block::Reminder ? 0 : 1); }
    void groupHeading(Group g, int y) override { add("head", y, g); }
    void columnLabels(Group g, int y) override { add("labels", y, g); }
    void row(Group g, int r, int y) override { add("row", y, g, r); }
    void sumLine(Group g, int y) override { add("sum", y, g); }
    void totalLabel(int y) override { add("total", y); }
    void totalAmounts(int y) override { add("amounts", y); }
    void grossAmount(int y) override { add("gross", y); }
    void paymentTexts(int pageCount) override { add("pay", pageCount); }

    std::vector<Event> of(const QString& w) const
    {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.what == w)
                out.push_back(e);
        return out;
    }
};

LayoutRow textRow(int height, const QString& text = QStringLiteral("Position"))
{
    LayoutRow r;
    r.positionHasText = true;
    r.descriptionHasText = true;
    r.memoHeight = height;
    r.description = text;
    return r;
}

LayoutModel materialOnly(int rows, int height = 30)
{
    LayoutModel m;
    for (int i = 0; i < rows; ++i)
        m.groups[Material].rows.push_back(textRow(height));
    m.groups[Earning].panelShown = false;
    m.groups[Strange].panelShown = false;
    return m;
}

struct Laid {
    LayoutOutcome outcome;
    RecordingSink sink;
    int drawnPages = 0;
};

Laid layOut(const LayoutModel& m)
{
    Laid l;
    l.outcome = layoutForOutput(m);
    if (l.outcome.ok)
        l.drawnPages = drawDocument(m, l.outcome, l.sink);
    return l;
}

// One pass with the sink, as the drawing pass runs it, for the given page count and spacing.
RecordingSink onePass(const LayoutModel& m, int pageCount, int spacing = 0, int* result = nullptr)
{
    RecordingSink sink;
    Paginator p(m);
    p.state().pageCount = pageCount;
    p.state().pageNo = 1;
    p.state().extraRowSpacing = spacing;
    const int r = p.renderDocument(&sink);
    if (result)
        *result = r;
    return sink;
}

// Rows of a page (1-based) in which text may stand: between the page's upper and lower rows.
bool insideTextArea(const PageRows& r, int y, int height, int page, int pageCount, bool onePage)
{
    const int top = (page - 1) * PH;
    int upper, lower;
    if (onePage) {
        upper = r.firstUpper;
        lower = r.thirdLower;
    } else if (page == 1) {
        upper = r.firstUpper;
        lower = r.firstLower;
    } else if (page == pageCount) {
        upper = std::min(r.secondUpper, r.thirdUpper);
        lower = std::max(r.secondLower, r.thirdLower);
    } else {
        upper = r.secondUpper;
        lower = r.secondLower;
    }
    return y >= top + upper && y + height <= top + lower;
}

// Whatever the document: every visible row is drawn once and in order, the last page drawn is the
// page count, the page lines number 1..count "von" count, every row stands in its page's text
// area, and the totals are on the last page.
void expectComplete(const LayoutModel& m, const Laid& l)
{
    ASSERT_TRUE(l.outcome.ok);
    const int n = l.outcome.pageCount;
    EXPECT_EQ(l.drawnPages, n);
    std::vector<std::pair<int, int>> expected, drawn;
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < int(m.groups[g].rows.size()); ++i)
            if (m.groups[g].rows[i].shown)
                expected.push_back({g, i});
    for (const Event& e : l.sink.of("row")) {
        drawn.push_back({e.group, e.row});
        EXPECT_TRUE(insideTextArea(m.rows, e.y, m.groups[e.group].rows[e.row].memoHeight, e.page(), n,
                                   l.outcome.onePageLayout))
            << "row " << e.row << " at " << e.y;
    }
    EXPECT_EQ(drawn, expected);
    const auto lines = l.sink.of("line");
    ASSERT_EQ(int(lines.size()), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(lines[i].pageNo, i + 1);
        EXPECT_EQ(lines[i].pageCount, n);
        EXPECT_EQ(lines[i].page(), i + 1);
    }
    ASSERT_EQ(l.sink.of("amounts").size(), 1u);
    EXPECT_EQ(l.sink.of("amounts")[0].page(), n);
    EXPECT_EQ(l.sink.of("gross")[0].page(), n);
}

}  // namespace

TEST(PageLine, TextFollowsTheFirstMatchingKind)
{
    struct Case {
        KindFlags kind;
        int page, count;
        const char* text;
    } cases[] = {
        {{}, 1, 1, " Angebot, Seite 1 von 1"},
        {{true}, 2, 3, " Rechnung, Seite 2 von 3"},
        {{false, false, false, true}, 1, 1, " Auftragsbestätigung, Seite 1 von 1"},
        {{true, true, false, false}, 1, 2, " 1. Mahnung, Seite 1 von 2"},
        {{true, false, true, false}, 2, 2, " 2. Mahnung, Seite 2 von 2"},
        {{true, true, true, true}, 12, 20, " 1. Mahnung, Seite 12 von 20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageLineText(c.kind, c.page, c.count), QString::fromUtf8(c.text));
}

TEST(MemoHeight, LinesTimesHeightWithMinimumAndRoomForTheNextLine)
{
    EXPECT_EQ(memoHeight("", 22, 1, 99), 30);
    EXPECT_EQ(memoHeight("a", 10, 1, 99), 23);
    EXPECT_EQ(memoHeight("a\nb\nc", 22, 3, 99), 74);
    EXPECT_EQ(memoHeight("a\n", 22, 1, 99), 52);  // the line being started
    EXPECT_EQ(memoHeight("a ", 22, 1, 99), 99);   // a blank at the end keeps the height
}

// AdvanceLine: fit, break, the page tops after a break, the too-large stop and the single page.
TEST(AdvanceLine, Cases)
{
    struct Case {
        const char* name;
        bool onePage;
        int pageNo, pageCount;
        int y, delta, height, reserve;
        bool isLast;
        int wantResult, wantY, wantPage;
        int wantLines;  // page lines drawn
        bool wantAborted, wantOnePage;
    };
    LayoutModel m;
    m.rows.thirdUpper = 400;  // tell the last page's top from a following page's top
    const int stop = layout::Stop;
    const Case cases[] = {
        {"fits on page 1", false, 1, 0, 1000, 32, 0, 0, false, 1032, 1032, 1, 0, false, false},
        {"page 0 counts as page 1", false, 0, 0, 1000, 32, 0, 0, false, 1032, 1032, 0, 0, false, false},
        {"a break from page 0 goes to page 1 (the trial start)", false, 0, 0, 1480, 32, 0, 0, false, PH + 329,
         PH + 329, 1, 1, false, false},
        {"just not below the lower row", false, 1, 0, 1471, 32, 0, 0, false, PH + 297 + 32, PH + 297 + 32, 2, 1,
         false, false},
        {"just below the lower row", false, 1, 0, 1470, 32, 0, 0, false, 1502, 1502, 1, 0, false, false},
        {"height and reserve count", false, 1, 0, 1300, 0, 100, 116, false, PH + 329, PH + 329, 2, 1, false, false},
        {"last on page 1 ends at the last page's lower row", false, 1, 0, 1230, 32, 0, 0, true, PH + 329, PH + 329,
         2, 1, false, false},
        {"not last on page 1 ends at the first page's lower row", false, 1, 0, 1230, 32, 0, 0, false, 1262, 1262, 1,
         0, false, false},
        {"break after page 2 to a following page", false, 2, 5, PH + 1590, 32, 0, 0, false, 2 * PH + 297 + 32,
         2 * PH + 297 + 32, 3, 1, false, false},
        {"break after page 2 to the last page's top", false, 2, 5, PH + 1250, 32, 0, 0, true, 2 * PH + 400 + 32,
         2 * PH + 400 + 32, 3, 1, false, false},
        {"too large on page 1", false, 1, 0, 700, 0, 1503 - 664 - 16, 0, false, stop, 700, 1, 0, true, false},
        {"largest that is not too large", false, 1, 0, 700, 0, 1503 - 664 - 17, 0, false, PH + 329, PH + 329, 2, 1,
         false, false},
        {"too large on a following page", false, 3, 0, 2 * PH + 400, 0, 1608 - 297 - 16, 0, false, stop,
         2 * PH + 400, 3, 0, true, false},
        {"single page fits", true, 0, 0, 1000, 32, 100, 116, true, 1032, 1032, 0, 0, false, true},
        {"single page full", true, 0, 0, 1200, 32, 27, 0, false, stop, 1200, 0, 0, false, false},
        {"single page too tall a field", true, 0, 0, 700, 0, 1259 - 664 - 16, 0, false, stop, 700, 0, 0, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages messages;
        Paginator p(m);
        RunState& s = p.state();
        s.onePageLayout = c.onePage;
        s.pageNo = c.pageNo;
        s.pageCount = c.pageCount;
        RecordingSink sink;
        int y = c.y;
        const QString text = "Langer Text";
        EXPECT_EQ(p.advanceLine(y, c.delta, c.height, &text, &sink, c.reserve, c.isLast), c.wantResult);
        EXPECT_EQ(y, c.wantY);
        EXPECT_EQ(s.pageNo, c.wantPage);
        EXPECT_EQ(int(sink.of("line").size()), c.wantLines);
        EXPECT_EQ(s.outputAborted, c.wantAborted);
        EXPECT_EQ(s.onePageLayout, c.wantOnePage);
        if (c.wantLines) {
            // The new page's line with the larger of count and page.
            EXPECT_EQ(sink.of("line")[0].pageNo, c.wantPage);
            EXPECT_EQ(sink.of("line")[0].pageCount, std::max(c.pageCount, c.wantPage));
            EXPECT_EQ(sink.of("line")[0].y + 32, c.wantY);
        }
        EXPECT_EQ(messages.infos.size(), c.wantAborted ? 1 : 0);
        if (c.wantAborted) {
            EXPECT_EQ(messages.infos[0], QString::fromUtf8("Feld zu groß, Ausgabe wird abgebrochen!Der Text:\r\n"
                                                           "Langer Text"));
        }
    }
}

TEST(Pagination, OnePageThreshold)
{
    // Heading at 696, labels at 728, rows from 752; the totals need 44 pixels below the sum line
    // inside the single-page area (1259): 784 + 30 n + 44 < 1259 holds up to 14 rows.
    Laid one = layOut(materialOnly(14));
    expectComplete(materialOnly(14), one);
    EXPECT_EQ(one.outcome.pageCount, 1);
    EXPECT_TRUE(one.outcome.onePageLayout);
    EXPECT_EQ(one.outcome.extraRowSpacing, 0);
    EXPECT_EQ(one.outcome.cycles, 1);
    EXPECT_EQ(one.sink.of("total")[0].y, 752 + 14 * 30 + 32);

    Laid two = layOut(materialOnly(15));
    expectComplete(materialOnly(15), two);
    EXPECT_EQ(two.outcome.pageCount, 2);
    EXPECT_FALSE(two.outcome.onePageLayout);
}

// 15 rows: the last row goes to page 2 alone with the totals, too little for a last page; the
// spacing grows by 2 per cycle until, at 26, row 14 no longer fits page 1 either.
TEST(Pagination, FillRuleRaisesTheSpacingUntilTheLastPageHasContent)
{
    const LayoutModel m = materialOnly(15);
    Laid l = layOut(m);
    expectComplete(m, l);
    EXPECT_EQ(l.outcome.extraRowSpacing, 26);
    EXPECT_EQ(l.outcome.cycles, 14);
    const auto rows = l.sink.of("row");
    EXPECT_EQ(rows[12].page(), 1);
    EXPECT_EQ(rows[13].page(), 2);
    EXPECT_EQ(rows[13].y, PH + 297 + 32);
    EXPECT_EQ(rows[14].y, PH + 297 + 32 + 56);
    const int d = l.sink.of("amounts")[0].y - (PH + 297);
    EXPECT_GE(d, 175);
}

// A document the fill rule can never satisfy (the closing comment's height counts even while it is
// hidden) runs all 25 cycles; the drawing pass uses the spacing the page count was measured with,
// not the raise of the last cycle that nobody measured, and nothing falls off the end.
TEST(Pagination, LastCycleDrawsWithTheMeasuredSpacing)
{
    bool sawDifference = false;
    for (int rows = 1; rows <= 40; ++rows) {
        SCOPED_TRACE(rows);
        LayoutModel m = materialOnly(rows);
        m.comment = {true, false, false, 5000, QString()};
        Laid l = layOut(m);
        expectComplete(m, l);
        EXPECT_EQ(l.outcome.cycles, 25);
        EXPECT_EQ(l.outcome.extraRowSpacing, 48);
        // What 50 would have needed.
        Paginator p(m);
        p.state().extraRowSpacing = 50;
        p.state().onePageLayout = l.outcome.onePageLayout;
        p.state().pageCount = l.outcome.pageCount;
        p.state().pageNo = 1;
        if (p.renderDocument(nullptr) != l.outcome.pageCount)
            sawDifference = true;
    }
    EXPECT_TRUE(sawDifference) << "no case where the unmeasured spacing changes the page count";
}

TEST(Pagination, DocumentsOfOneTwoAndTwentyPages)
{
    testsupport::FakeProgress progress;
    struct Case {
        int rows, height, pages;
    } cases[] = {{3, 52, 1}, {20, 52, 2}, {452, 52, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        LayoutModel m = materialOnly(c.rows, c.height);
        m.kind.invoiceKind = true;
        Laid l = layOut(m);
        expectComplete(m, l);
        EXPECT_EQ(l.outcome.pageCount, c.pages);
        EXPECT_EQ(l.sink.of("pay").size(), 1u);
        EXPECT_EQ(l.sink.of("pay")[0].y, c.pages);  // the page count the payment texts use
        EXPECT_EQ(l.sink.events.front().what, "header");
    }
    // The progress moves per cycle and ends at the first cycle's last position; its activity steps
    // every tenth row of each pass.
    EXPECT_EQ(progress.lastPosition, 6);
    EXPECT_GE(progress.dummySteps, 452 / 10);
}

TEST(Pagination, AllThreeGroupsWithTextsAndHiddenRows)
{
    LayoutModel m;
    m.kind.orderConfirmation = true;
    m.reminder = {true, true, true, 74, "Wir bestätigen Ihren Auftrag"};
    m.comment = {true, true, true, 52, "Vielen Dank"};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 25; ++i) {
            LayoutRow r = textRow(30 + (i % 3) * 22);
            r.shown = i != 4;  // a deleted row
            m.groups[g].rows.push_back(r);
        }
    Laid l = layOut(m);
    expectComplete(m, l);
    EXPECT_GE(l.outcome.pageCount, 3);
    const auto blocks = l.sink.of("block");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].group, 0);
    EXPECT_EQ(blocks[1].group, 1);
    EXPECT_EQ(l.sink.of("head").size(), 3u);
    EXPECT_EQ(l.sink.of("sum").size(), 3u);
    // Each group heading is followed by its labels on the same page.
    for (const Event& h : l.sink.of("head"))
        for (const Event& lab : l.sink.of("labels"))
            if (lab.group == h.group) {
                EXPECT_EQ(lab.y, h.y + 32);
            }
}

// Hidden group panels print nothing for wage and bought-in services (a simple document).
TEST(Pagination, HiddenGroupPanelsPrintNothing)
{
    LayoutModel m = materialOnly(2);
    m.groups[Earning].rows.push_back(textRow(30));
    m.groups[Strange].rows.push_back(textRow(30));
    Laid l = layOut(m);
    EXPECT_EQ(l.sink.of("head").size(), 1u);
    EXPECT_EQ(l.sink.of("row").size(), 2u);
}

// A row that is charged counts as a row of its group without a description (the printed rows add up
// to the totals); a row with neither description nor amount does not; a hidden group never prints.
TEST(Pagination, AChargedRowWithoutDescriptionPrintsItsGroup)
{
    struct Case {
        bool description, total, panelShown;
        size_t heads;  // material and, when the wage group prints, wage
    };
    const Case cases[] = {{false, true, true, 2}, {true, false, true, 2}, {false, false, true, 1}, {false, true, false, 1}};
    for (const Case& c : cases) {
        LayoutModel m = materialOnly(1);
        m.groups[Earning].panelShown = c.panelShown;
        LayoutRow r;
        r.positionHasText = true;
        r.descriptionHasText = c.description;
        r.totalHasText = c.total;
        m.groups[Earning].rows = {r};
        const Laid l = layOut(m);
        EXPECT_EQ(l.sink.of("head").size(), c.heads) << c.description << c.total << c.panelShown;
        EXPECT_EQ(l.sink.of("row").size(), c.heads) << c.description << c.total << c.panelShown;
    }
}

// Reading: the walks that ask whether a group has rows go on over every row and fit-test each
// visible one, so a tall row further down sends the group's heading to the next page when it does
// not fit below the current line.
TEST(Pagination, HasWalkFitTestsEveryVisibleRow)
{
    LayoutModel m = materialOnly(15);  // material rows end at 752 + 450 = 1202; the sum line at 1202
    m.groups[Earning].panelShown = true;
    m.groups[Earning].rows = {textRow(30), textRow(30), textRow(300)};
    expectComplete(m, layOut(m));
    const auto heads = onePass(m, 2).of("head");
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[1].group, Earning);
    EXPECT_EQ(heads[1].y, PH + 297 + 32);

    // Without the tall row the heading stays on page 1 (the first-row keep test, 116, still fits).
    m.groups[Earning].rows[2] = textRow(30);
    EXPECT_EQ(onePass(m, 2).of("head")[1].y, 1202 + 32);
}

// Readings pinned: a plain advance (heading, labels, rows, sums, "Total") is Delta without a control,
// Reserve 0, not last: a row advances by its memo height plus the spacing, the height counted once.
TEST(Pagination, RowsAdvanceByTheirHeightOnce)
{
    Laid l = layOut(materialOnly(3, 40));
    const auto rows = l.sink.of("row");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(l.sink.of("head")[0].y, 664 + 32);
    EXPECT_EQ(l.sink.of("labels")[0].y, 664 + 64);
    EXPECT_EQ(rows[0].y, 752);
    EXPECT_EQ(rows[1].y, 792);
    EXPECT_EQ(rows[2].y, 832);
    EXPECT_EQ(l.sink.of("sum")[0].y, 872);
    EXPECT_EQ(l.sink.of("total")[0].y, 904);
    EXPECT_EQ(l.sink.of("amounts")[0].y, 936);
}

TEST(Pagination, TooLargeFieldStopsWithItsText)
{
    ScriptedMessages messages;
    testsupport::FakeProgress progress;
    progress.start("Bereite Druck vor ...", 8, false, false);
    LayoutModel m = materialOnly(2);
    m.groups[Material].rows[1] = textRow(1503 - 664 - 16, "Riesige Beschreibung");
    LayoutOutcome o = layoutForOutput(m);
    EXPECT_FALSE(o.ok);
    EXPECT_FALSE(progress.isActive());  // closed before the message
    ASSERT_EQ(messages.infos.size(), 2);
    EXPECT_EQ(messages.infos[0],
              QString::fromUtf8("Feld zu groß, Ausgabe wird abgebrochen!Der Text:\r\nRiesige Beschreibung"));
    EXPECT_EQ(messages.infos[1], QString::fromUtf8("Fehler bei der Vorbereitung des Ausdrucks!"));
}

// A too-large field found in the single-page trial after page breaks: the drawing pass would stop
// at it once more; the message comes twice and nothing is output.
TEST(Pagination, TooLargeAfterPageBreaksInTheFirstPassIsShownTwice)
{
    ScriptedMessages messages;
    LayoutModel m = materialOnly(60);
    m.groups[Earning].panelShown = true;
    m.groups[Earning].rows = {textRow(30), textRow(1400, "Zu groß")};
    LayoutOutcome o = layoutForOutput(m);
    EXPECT_FALSE(o.ok);
    ASSERT_EQ(messages.infos.size(), 2);
    EXPECT_TRUE(messages.infos[0].endsWith("Zu groß"));
    EXPECT_EQ(messages.infos[1], messages.infos[0]);
}

// The totals whose keep test leaves them on the second-to-last page of the measured count move to
// the top of the last page (its upper row and page line). Here the rows end on page 1 because a
// closing comment with text follows (hidden, so it prints nothing), which takes the last-section
// reserve from the rows; the totals do not fit the single-page area, so the first measure is 1 page
// made 2, and the next pass moves the totals.
TEST(Pagination, TotalsMoveToTheLastPage)
{
    LayoutModel m = materialOnly(15);
    m.rows.thirdUpper = 400;
    m.comment = {true, false, true, 23, "Schluss"};
    int first = 0;
    const RecordingSink measured = onePass(m, 0, 0, &first);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(measured.of("total")[0].y, 752 + 450 + 32);

    int second = 0;
    const RecordingSink moved = onePass(m, 2, 0, &second);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(moved.of("row").back().page(), 1);
    ASSERT_EQ(moved.of("line").size(), 2u);
    EXPECT_EQ(moved.of("line")[1].y, PH + 400);
    EXPECT_EQ(moved.of("total")[0].y, PH + 400 + 32);
    EXPECT_EQ(moved.of("amounts")[0].y, PH + 400 + 64);

    // The fill rule then moves rows after them; the whole run ends complete.
    Laid l = layOut(m);
    expectComplete(m, l);
    EXPECT_GT(l.outcome.extraRowSpacing, 0);
}

// The single-page trial: where the material heading does not fit, the pass ends with -1 and the
// document is laid out as several pages; a row that does not fit ends the material walk (no
// material in the trial), and the trial goes on.
TEST(Pagination, SinglePageTrialStops)
{
    LayoutModel m = materialOnly(1, 23);
    m.rows.thirdLower = 725;  // the row (696 + 23) fits, the heading (696 + 32) does not
    Paginator p(m);
    p.state().onePageLayout = true;
    EXPECT_EQ(p.renderDocument(nullptr), -1);
    EXPECT_FALSE(p.state().onePageLayout);

    m.rows.thirdLower = 710;  // not even the row fits
    Paginator q(m);
    q.state().onePageLayout = true;
    RecordingSink sink;
    q.renderDocument(&sink);
    EXPECT_TRUE(sink.of("head").empty());
    EXPECT_EQ(sink.of("total").size(), 1u);
    EXPECT_FALSE(q.state().onePageLayout);
}

// The first-row keep test of the wage group uses the last page's bottom; when that starts a new
// page and the row is not the group's last, the page is taken back and the test repeated with the
// following page's bottom.
TEST(Pagination, FirstRowKeepOfAGroup)
{
    LayoutModel m = materialOnly(15);  // the wage group starts at 1234
    m.groups[Earning].panelShown = true;
    m.groups[Earning].rows = {textRow(30)};
    // One row, last section: 1234 + 116 + 116 reaches past 1259, a new page.
    auto one = onePass(m, 2);
    EXPECT_EQ(one.of("head")[1].y, PH + 297 + 32);
    EXPECT_EQ(one.of("line").size(), 2u);
    // Two rows: taken back, and 1234 + 232 stays above 1503.
    m.groups[Earning].rows.push_back(textRow(30));
    auto two = onePass(m, 2);
    EXPECT_EQ(two.of("head")[1].y, 1234);
}
