#include "core/documents/EditorControls.h"

#include <gtest/gtest.h>

using documents::ControlEntry;
using documents::ControlKind;
using documents::ControlSnapshot;

namespace {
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
    for (const int reserved : {0, 5, 4000}) {
        ControlSnapshot s;
        s.reserve(reserved);
        for (int i = 1; i <= 3000; ++i)
            s.append(entry(QStringLiteral("edtClientTopPurchasePrice%1").arg(i), QString::number(i)));
        s.append(entry(QStringLiteral("edtClientTopPurchasePrice7"), QStringLiteral("neu")));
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
    EXPECT_EQ(ControlSnapshot().find(QStringLiteral("x")), nullptr);
}
