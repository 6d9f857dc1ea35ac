/*
 * Tests ControlSnapshot's name lookup and its names stamp. Lookups must find every appended name
 * however much room was reserved beforehand, in the snapshot and in a copy of it alike. The stamp
 * must change when the set of names changes and follow the names through copies and moves.
 */
#include "core/documents/EditorControls.h"

#include <gtest/gtest.h>

using documents::ControlEntry;
using documents::ControlKind;
using documents::ControlSnapshot;

namespace {
// Builds an entry of the edit kind, so each test only chooses the name and the text.
ControlEntry entry(const QString& name, const QString& text)
{
    ControlEntry e;
    e.name = name;
    e.kind = ControlKind::Edit;
    e.text = text;
    return e;
}
}  // namespace

TEST(ControlSnapshot, FindsEveryNameWhetherReservedOrGrownAndTheLastOfATwiceAppendedName)
{
    // A reserve of zero, a small one and one larger than the 3001 entries covers lookups in
    // storage that grew step by step and in storage that never had to grow.
    for (const int reserved : {0, 5, 4000}) {
        ControlSnapshot s;
        s.reserve(reserved);
        for (int i = 1; i <= 3000; ++i)
            s.append(entry(QStringLiteral("edtClientTopPurchasePrice%1").arg(i), QString::number(i)));
        // Appending a name a second time adds a second entry, so the count is 3001, but the lookup
        // must answer with the later one, so name 7 reads "neu".
        s.append(entry(QStringLiteral("edtClientTopPurchasePrice7"), QStringLiteral("neu")));
        // The copy is checked the same way, so any lookup state the snapshot keeps must come along
        // with it.
        const ControlSnapshot copy = s;
        for (const ControlSnapshot* snap : std::initializer_list<const ControlSnapshot*>{&s, &copy}) {
            for (int i = 1; i <= 3000; ++i)
                ASSERT_EQ(snap->text(QStringLiteral("edtClientTopPurchasePrice%1").arg(i)), i == 7 ? "neu" : QString::number(i))
                    << reserved << " " << i;
            EXPECT_EQ(snap->find(QStringLiteral("edtClientTopPurchasePrice0")), nullptr);
            EXPECT_EQ(snap->find(QStringLiteral("edtclienttoppurchaseprice1")), nullptr);  // names keep their case
            EXPECT_EQ(snap->find(QString()), nullptr);
            EXPECT_EQ(snap->entries().size(), 3001u);
        }
    }
    // A snapshot that never had an entry appended finds nothing.
    EXPECT_EQ(ControlSnapshot().find(QStringLiteral("x")), nullptr);
}

// The stamp says when answers about which names a snapshot holds may be kept.
TEST(ControlSnapshot, NamesStampFollowsTheNamesAcrossCopiesAndMoves)
{
    ControlSnapshot s;
    s.append(entry(QStringLiteral("edtA"), QStringLiteral("1")));
    const quint64 first = s.namesStamp();
    // A new empty snapshot gets a stamp that differs from this one's.
    EXPECT_NE(ControlSnapshot().namesStamp(), first);  // every snapshot its own
    s.setText(0, QStringLiteral("2"));
    s.setOwnVisible(0, false);
    s.reserve(100);
    EXPECT_EQ(s.namesStamp(), first) << "texts, flags and room leave the names as they are";

    ControlSnapshot copy = s;
    EXPECT_EQ(copy.namesStamp(), first);
    copy.append(entry(QStringLiteral("edtB"), {}));
    EXPECT_NE(copy.namesStamp(), first);
    EXPECT_EQ(s.namesStamp(), first);

    ControlSnapshot moved = std::move(s);
    EXPECT_EQ(moved.namesStamp(), first);
    // After the move the source is expected to be empty with a new stamp, so no answer kept for
    // the moved names applies to it.
    EXPECT_NE(s.namesStamp(), first) << "the emptied source holds other names";  // NOLINT(bugprone-use-after-move)
    s = std::move(copy);
    EXPECT_EQ(s.find(QStringLiteral("edtB"))->name, QStringLiteral("edtB"));
    EXPECT_NE(s.namesStamp(), moved.namesStamp());
    EXPECT_NE(copy.namesStamp(), s.namesStamp());  // NOLINT(bugprone-use-after-move)
}
