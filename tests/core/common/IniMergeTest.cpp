#include "core/common/IniFile.h"
#include "core/common/IniMerge.h"

#include <gtest/gtest.h>

using inimerge::Value;

namespace {
QString valueIn(const QByteArray& text, const char* section, const char* key)
{
    const IniFile ini(QString(), text);
    return ini.valueExists(section, key) ? ini.readString(section, key, {}) : QStringLiteral("<none>");
}
}  // namespace

// The three-way merge of one INI text: the base this program last read or wrote, its own text now, and the
// file's text written by another meanwhile. One table: each key's three values and what the merge keeps.
TEST(IniMergeTest, EachKeyKeepsWhatOnlyOneSideChangedAndCollidesWhereBothDid)
{
    const QByteArray base = "[A]\r\nkeep=1\r\nmine=1\r\ntheirs=1\r\nboth=1\r\nsame=1\r\ngoneMine=1\r\ngoneTheirs=1\r\n";
    const QByteArray mine = "[A]\r\nkeep=1\r\nmine=2\r\ntheirs=1\r\nboth=2\r\nsame=2\r\ngoneTheirs=1\r\nnewMine=n\r\n";
    const QByteArray theirs = "; a comment of theirs\r\n[A]\r\nkeep=1\r\nmine=1\r\ntheirs=3\r\nboth=3\r\nsame=2\r\ngoneMine=1\r\n"
                              "[B]\r\nnewTheirs=t\r\n";
    const inimerge::Result r = inimerge::merge(base, mine, theirs, {});
    struct Row {
        const char* key;
        const char* expected;
    };
    for (const Row& row : {Row{"keep", "1"}, Row{"mine", "2"}, Row{"theirs", "3"}, Row{"both", "3"}, Row{"same", "2"},
                           Row{"goneMine", "<none>"}, Row{"goneTheirs", "<none>"}, Row{"newMine", "n"}}) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(valueIn(r.text, "A", row.key), row.expected);
    }
    EXPECT_EQ(valueIn(r.text, "B", "newTheirs"), "t");
    EXPECT_TRUE(r.text.startsWith("; a comment of theirs\r\n"));  // the file's own lines stay as they are
    EXPECT_EQ(r.collided, QStringList{inimerge::keyUnit("A", "both")});

    // The user's "Ja": this program's version wins in exactly the collided unit.
    inimerge::Rules rules;
    rules.mineWins.insert(inimerge::keyUnit("A", "both"));
    const inimerge::Result yes = inimerge::merge(base, mine, theirs, rules);
    EXPECT_TRUE(yes.collided.isEmpty());
    EXPECT_EQ(valueIn(yes.text, "A", "both"), "2");
    EXPECT_EQ(valueIn(yes.text, "A", "theirs"), "3");
}

// Keys tied into one unit move together: a unit one side changed goes over whole (a key it removed is
// removed), and two sides that changed different keys of one unit collide.
TEST(IniMergeTest, AUnitMovesWholeAndCollidesAsOne)
{
    inimerge::Rules rules;
    rules.unitOf = [](const QString& section, const QString&) {
        return section == QLatin1String("Rows") ? QStringLiteral("rows") : QString();
    };
    const QByteArray base = "[Rows]\r\nCount=2\r\nRow1=a\r\nRow2=b\r\n[Data]\r\nRemark=x\r\n";
    const QByteArray oneRowLess = "[Rows]\r\nCount=1\r\nRow1=a\r\n[Data]\r\nRemark=x\r\n";
    const QByteArray remarkChanged = "[Rows]\r\nCount=2\r\nRow1=a\r\nRow2=b\r\n[Data]\r\nRemark=y\r\n";
    const inimerge::Result taken = inimerge::merge(base, oneRowLess, remarkChanged, rules);
    EXPECT_TRUE(taken.collided.isEmpty());
    EXPECT_EQ(valueIn(taken.text, "Rows", "Count"), "1");
    EXPECT_EQ(valueIn(taken.text, "Rows", "Row2"), "<none>");
    EXPECT_EQ(valueIn(taken.text, "Data", "Remark"), "y");
    EXPECT_EQ(taken.theirsChanged, QStringList{inimerge::keyUnit("Data", "Remark")});

    const QByteArray otherRowChanged = "[Rows]\r\nCount=2\r\nRow1=a\r\nRow2=c\r\n[Data]\r\nRemark=x\r\n";
    const QByteArray firstRowChanged = "[Rows]\r\nCount=2\r\nRow1=z\r\nRow2=b\r\n[Data]\r\nRemark=x\r\n";
    const inimerge::Result both = inimerge::merge(base, firstRowChanged, otherRowChanged, rules);
    EXPECT_EQ(both.collided, QStringList{"rows"});
    EXPECT_EQ(both.text, otherRowChanged);  // nothing of this program's goes in where they collide

    rules.theirsWin.insert("rows");
    EXPECT_TRUE(inimerge::merge(base, firstRowChanged, otherRowChanged, rules).collided.isEmpty());
}

// A field of bits: each bit this program changed takes its value, every other bit the file's; the kept
// bits set in the file are never cleared. Not a number: the usual rule.
TEST(IniMergeTest, BitsAreMergedBitByBit)
{
    struct Case {
        const char *base, *mine, *theirs;
        int keep;
        const char* merged;  // nullptr: not merged by bits
    };
    const Case cases[] = {
        {"1", "1", "7", 0, "7"},      // only the other side set bits
        {"1", "3", "5", 0, "7"},      // each set its own bit
        {"7", "3", "7", 0, "3"},      // this program cleared one
        {"7", "3", "7", 4, "7"},      // ... but not a kept one
        {"1", "33", "7", 4, "39"},    // cancelled here, paid there
        {"x", "3", "7", 0, nullptr},  // no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + c.mine + " " + c.theirs);
        Value merged;
        const bool byBits = inimerge::mergeBits(QString::fromLatin1(c.base), QString::fromLatin1(c.mine),
                                                QString::fromLatin1(c.theirs), c.keep, merged);
        EXPECT_EQ(byBits, c.merged != nullptr);
        if (c.merged)
            EXPECT_EQ(merged.value_or("<none>"), QString::fromLatin1(c.merged));
    }
}
