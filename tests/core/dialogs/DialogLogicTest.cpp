/*
 * Tests the logic behind the message, input, progress and table-export dialogs, with no window
 * involved. It covers message keys, the button order, captions and the growth of the message
 * window, and the "show again" choice stored in an INI file. It also covers the filtering of typed
 * characters, progress percentages and elapsed time, and the escape parsing and text building for
 * table export. Each function is called directly with fixed input. The show-once tests work on
 * files in a temporary folder.
 */
#include "core/common/Error.h"
#include "core/dialogs/InputFilter.h"
#include "core/dialogs/MessageLogic.h"
#include "core/dialogs/ProgressLogic.h"
#include "core/common/StringGrid.h"
#include "core/dialogs/TableExport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {
// Builds QStrings from UTF-8 literals, so the cases with umlauts compare correctly.
QString u(const char* s) { return QString::fromUtf8(s); }
}

// ---- Message dialog -------------------------------------------------------------------------

TEST(MessageLogic, KeysOfMessageTexts)
{
    struct Case {
        const char* text;
        const char* key;
    };
    // "ab" and "ba" share a key, as do "a b" and "a.b", and the empty text gives "0".
    const Case cases[] = {
        {"abc", "294"}, {"ab", "195"}, {"ba", "195"}, {"a b", "290"}, {"a.b", "290"}, {"ä", "388"},
        {"ß", "420"},   {"a!", "97"},  {"", "0"},     {"é", "0"},     {"Ä", "356"},   {"A_1", "209"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageKey(u(c.text)), u(c.key)) << c.text;
}

TEST(MessageLogic, ButtonsStandInTheirFixedOrder)
{
    const ui::MsgButtons all = ui::mbAll | ui::mbIgnore | ui::mbRetry | ui::mbAbort | ui::mbHelp | ui::mbCancel
                               | ui::mbOK | ui::mbNo | ui::mbYes;
    QStringList captions;
    std::vector<int> results;
    for (const MessageButtonInfo& b : MessageButtonsInOrder(all)) {
        captions << u(b.caption);
        results.push_back(b.modalResult);
    }
    // "Abbruch" appears twice, for two flags with different modal results, 2 and 3.
    EXPECT_EQ(captions, QStringList({"Ja", "Nein", "OK", "Abbruch", "Hilfe", "Abbruch", "Wiederholen", "Ignorieren", "Alle"}));
    EXPECT_EQ(results, (std::vector<int>{6, 7, 1, 2, 0, 3, 4, 5, 8}));

    // The order comes from MessageButtonsInOrder, not from the order of the flags in the
    // expression.
    const auto yesNo = MessageButtonsInOrder(ui::mbNo | ui::mbYes);
    ASSERT_EQ(yesNo.size(), 2u);
    EXPECT_STREQ(yesNo[0].caption, "Ja");
    EXPECT_STREQ(yesNo[1].caption, "Nein");
    // No flags give no buttons.
    EXPECT_TRUE(MessageButtonsInOrder(0).empty());
}

TEST(MessageLogic, CaptionsIconsAndWidths)
{
    EXPECT_EQ(MessageCaption(ui::mtWarning), "Warnung!");
    EXPECT_EQ(MessageCaption(ui::mtError), "Fehler!");
    EXPECT_EQ(MessageCaption(ui::mtInformation), "Information");
    EXPECT_EQ(MessageCaption(ui::mtConfirmation), "Frage");
    EXPECT_EQ(MessageCaption(ui::mtCustom), "");
    EXPECT_EQ(MessageIconIndex(ui::mtWarning), 2);
    EXPECT_EQ(MessageIconIndex(ui::mtError), 3);
    EXPECT_EQ(MessageIconIndex(ui::mtInformation), 0);
    EXPECT_EQ(MessageIconIndex(ui::mtConfirmation), 1);
    EXPECT_EQ(MessageIconIndex(ui::mtCustom), -1);

    // Two buttons and true give 536 / 4 - 8 = 126 pixels.
    EXPECT_EQ(MessageButtonWidth(536, 2, true), 536 / 4 - 8);
    // One button gives 536 - 8 = 528, and zero buttons give the same.
    EXPECT_EQ(MessageButtonWidth(536, 1, false), 528);
    EXPECT_EQ(MessageButtonWidth(536, 0, false), 528);  // never divides by zero
}

TEST(MessageLogic, WindowGrowsInStepsOf19)
{
    // A memo that is the window height less 54 pixels of panels and borders.
    auto memo = [](int h) { return h - 54; };
    bool scroll = true;
    // The smallest window is 144 pixels, and its memo of 90 pixels fits 16 pixels of text without
    // growing.
    EXPECT_EQ(GrowMessageHeight(16, memo, scroll), 144);  // one line
    EXPECT_FALSE(scroll);
    // 91 pixels of text exceed the 90 of a 144-pixel window, so one step of 19 gives 163.
    EXPECT_EQ(GrowMessageHeight(144 - 54 + 1, memo, scroll), 163);
    EXPECT_FALSE(scroll);
    // 394 pixels fit exactly at 448, which is 144 plus 16 steps of 19.
    EXPECT_EQ(GrowMessageHeight(448 - 54, memo, scroll), 448);
    EXPECT_FALSE(scroll);
    EXPECT_EQ(GrowMessageHeight(16 * 100, memo, scroll), 467);  // last step passes 450
    // Growth stops at the first height above 450, here 467, and the memo scrolls instead.
    EXPECT_TRUE(scroll);
}

TEST(MessageLogic, ShowOnceChoiceIsStoredAndHonoured)
{
    testsupport::TempFolder dir;
    // DEFAULTS.INI does not exist yet, and the first run creates it.
    const QString ini = dir.file("DEFAULTS.INI");
    const QString text = u("Die Änderung wird erst nach dem Speichern wirksam.");
    int shown = 0;
    // Stands in for the dialog: it counts each showing, checks that the box starts ticked and then
    // clears it.
    auto untick = [&](bool& showAgain) {
        ++shown;
        EXPECT_TRUE(showAgain);
        showAgain = false;
        return 1;
    };
    // First time: shown with the box ticked (default), the user clears it.
    EXPECT_EQ(RunShowMessageOnce(ini, text, true, false, untick), 1);
    EXPECT_EQ(shown, 1);
    // The choice is stored under [MessageAgain] with the text's key, and 0 means do not show
    // again.
    EXPECT_TRUE(dir.read("DEFAULTS.INI").contains("[MessageAgain]\r\n" + MessageKey(text).toUtf8() + "=0"));
    // Switched off: not shown, nothing written.
    const QByteArray before = dir.read("DEFAULTS.INI");
    // The third argument is the default for a text that has no key yet, and the fourth forces the
    // message to show.
    EXPECT_EQ(RunShowMessageOnce(ini, text, true, false, untick), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dir.read("DEFAULTS.INI"), before);
    // Forced: shown with the box clear; ticking it switches the message on again.
    EXPECT_EQ(RunShowMessageOnce(ini, text, true, true,
                                 [&](bool& showAgain) {
                                     ++shown;
                                     EXPECT_FALSE(showAgain);
                                     showAgain = true;
                                     return 1;
                                 }),
              1);
    EXPECT_EQ(shown, 2);
    // The ticked box wrote 1, which reads back as true even though the default passed here is
    // false.
    EXPECT_TRUE(ReadShowAgain(ini, text, false));
    // Left ticked: "1" is written again.
    EXPECT_EQ(RunShowMessageOnce(ini, text, true, false, [&](bool&) { return 1; }), 1);
    // The callback's result is what RunShowMessageOnce returns, and the box state is written even
    // when it did not change.
    EXPECT_TRUE(dir.read("DEFAULTS.INI").contains(MessageKey(text).toUtf8() + "=1"));
    // A default of false hides a message that has no key yet.
    EXPECT_EQ(RunShowMessageOnce(ini, u("Noch nie gezeigt"), false, false, untick), 0);
}

TEST(MessageLogic, ShowOnceWriteFailureReachesTheCaller)
{
    testsupport::TempFolder dir;
    // A folder named DEFAULTS.INI makes writing the file fail.
    ASSERT_TRUE(QDir().mkpath(dir.file("DEFAULTS.INI")));  // a folder where the file should be
    // The write failure comes back as an exception rather than being dropped.
    EXPECT_ANY_THROW(RunShowMessageOnce(dir.file("DEFAULTS.INI"), u("x"), true, false, [](bool&) { return 1; }));
}

// ---- Input of one string --------------------------------------------------------------------

TEST(InputFilter, KeepsOnlyAllowedCharacters)
{
    const QString digits = u("0123456789");
    const QString letters = u("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QString nameChars = u("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_ !?#\b");
    struct Case {
        const char* text;
        QString allowed;
        const char* result;
        bool changed;
        int caret;
    };
    const Case cases[] = {
        {"12a3", digits, "123", true, 2},
        {"a-b", letters, "ab", true, 1},
        {"Müller", letters, "Mller", true, 1},
        {"Ab 1-2_x!?#", nameChars, "Ab 1-2_x!?#", false, 0},
        {"abc", u(""), "", true, 0},
        {"x1y2", digits, "12", true, 1},
        {"Müller", letters + u("ü"), "Müller", false, 0},
        {"Möller", letters + u("ü"), "Mller", true, 1},  // shares a byte with "ü", still refused
        {"", digits, "", false, 0},
    };
    // The caret is checked only when something was removed. It is the place in the result where
    // the last refused character stood: in "x1y2" the refused y followed "1", which gives 1.
    for (const Case& c : cases) {
        const FilteredInput f = FilterAllowedChars(u(c.text), c.allowed);
        EXPECT_EQ(f.text, u(c.result)) << c.text;
        EXPECT_EQ(f.changed, c.changed) << c.text;
        if (c.changed) {
            EXPECT_EQ(f.caret, c.caret) << c.text;
        }
    }
}

// ---- Progress -------------------------------------------------------------------------------

TEST(ProgressLogic, PercentOfPositions)
{
    struct Case {
        int max, pos;
        bool reverse;
        int percent;
    };
    // The two halves show the rounding: 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and
    // gives 38. A max of 0 or less and a negative position give 0, and reverse counts down, so 1
    // of 4 gives 75.
    const Case cases[] = {
        {10, 5, false, 50}, {10, 10, false, 100}, {10, 25, false, 50}, {10, 20, false, 0},
        {8, 1, false, 12},  {8, 3, false, 38},    {0, 5, false, 0},    {-3, 5, false, 0},
        {4, 1, true, 75},   {4, 4, true, 0},      {10, -5, false, 0},  {1, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercent(c.max, c.pos, c.reverse), c.percent) << c.max << " " << c.pos << " " << c.reverse;
}

TEST(ProgressLogic, ActivityBarAndElapsedTime)
{
    int p = 0;
    std::vector<int> seen;
    // Each call moves one step from 1 up to 100 and then starts again at 1.
    for (int i = 0; i < 102; ++i)
        seen.push_back(p = NextActivityPosition(p));
    EXPECT_EQ(seen.front(), 1);
    EXPECT_EQ(seen[99], 100);
    EXPECT_EQ(seen[100], 1);
    EXPECT_EQ(seen[101], 2);
    EXPECT_EQ(ElapsedTimeText(0), "00:00:00");
    // The input is in milliseconds: 3,723,999 ms are 3,723 whole seconds, which is 1 h 2 min 3 s,
    // and the 999 ms left over are dropped.
    EXPECT_EQ(ElapsedTimeText(3'723'999), "01:02:03");
    // Hours do not wrap at 24: 90,000,000 ms are 25 hours.
    EXPECT_EQ(ElapsedTimeText(90'000'000), "25:00:00");
}

// ---- Table export ---------------------------------------------------------------------------

TEST(TableExport, EscapedTexts)
{
    struct Case {
        const char* text;
        QString result;
    };
    // "#n" stands for the character with code n, and an error comes back as text rather than as an
    // exception.
    const Case cases[] = {
        {"#9", u("\t")},
        {"#13#10", u("\r\n")},
        {"a#59b", u("a;b")},
        {"#8", QString(QChar(8))},
        {"#10#13", u("\n\r")},
        {"kein Escape", u("kein Escape")},
        {"#", u("ERROR - # without number found!")},
        {"a#b", u("ERROR - # without number found!")},
        {"#300", u("ERROR - number must be a byte!")},
        {"#256", u("ERROR - number must be a byte!")},
        {"#99999999999", u("ERROR - can not convert!")},
        {"#35#9", u("ERROR - # without number found!")},  // "#35" is a "#", found again without digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseEscapedText(u(c.text)), c.result) << c.text;
    // IsEscapeError tells an error text apart from a parsed text.
    EXPECT_TRUE(IsEscapeError(ParseEscapedText(u("#"))));
    EXPECT_FALSE(IsEscapeError(ParseEscapedText(u("#9"))));
}

namespace {
StringGrid sampleGrid()
{
    // Two columns and three rows, where row 0 holds the titles and is exported like any other row.
    StringGrid g(2, 3);
    g.setRowTexts(0, {"Name", "Ort"});
    g.setRowTexts(1, {"Müller", "Köln"});
    g.setRowTexts(2, {"Bau \"Nord\"", "Bonn"});
    return g;
}
} // namespace

TEST(TableExport, DefaultChoices)
{
    const StringGrid g = sampleGrid();
    // Both columns are exported. The default options use a tab, double quotes and CRLF, with no
    // line break after the last row.
    const auto text = BuildExportText(g, {true, true}, ExportOptions{});
    ASSERT_TRUE(text.has_value());
    // Quote characters inside a quoted cell are doubled, so the cell keeps its columns.
    EXPECT_EQ(*text, u("\"Name\"\t\"Ort\"\r\n\"Müller\"\t\"Köln\"\r\n\"Bau \"\"Nord\"\"\"\t\"Bonn\""));
}

TEST(TableExport, ColumnsSeparatorsAndLimits)
{
    const StringGrid g = sampleGrid();
    ExportOptions csv;
    // A semicolon as separator, no quotes and LF line breaks.
    csv.separator = u(";");
    csv.quote.clear();
    csv.lineBreak = u("\n");
    EXPECT_EQ(*BuildExportText(g, {true, true}, csv), u("Name;Ort\nMüller;Köln\nBau \"Nord\";Bonn"));
    // The last column not exported: every line ends with the separator.
    EXPECT_EQ(*BuildExportText(g, {true, false}, csv), u("Name;\nMüller;\nBau \"Nord\";"));
    EXPECT_EQ(*BuildExportText(g, {false, true}, csv), u("Ort\nKöln\nBonn"));
    // With no column chosen, each row still gives an empty line.
    EXPECT_EQ(*BuildExportText(g, {}, csv), u("\n\n"));
    // Too large for the buffer: no text.
    EXPECT_FALSE(BuildExportText(g, {true, true}, csv, 10).has_value());
    EXPECT_TRUE(BuildExportText(g, {true, true}, csv, 38).has_value());  // exactly 38 UTF-8 bytes
    EXPECT_FALSE(BuildExportText(g, {true, true}, csv, 37).has_value());
}
