#include "core/common/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Record files are read through a key index that is built only after a few lookups of a section;
// both ways must find the same first occurrence, without regard to case, and stay right while keys
// are added behind read ones.
TEST(RecordFileParsing, ManyLookupsAndWritesKeepTheFirstOccurrenceAndTheOrder)
{
    testsupport::TempFolder t;
    QByteArray text = "\xEF\xBB\xBF; Kopf\r\n[Data]\r\n";
    for (int i = 0; i < 40; ++i)
        text += "Key" + QByteArray::number(i) + "=v" + QByteArray::number(i) + "\r\n";
    text += " key7 = doppelt\r\nÄnderung=ä\r\n\r\n[TEdit]\nState=2\n[data]\r\nKey1=zweite Sektion\r\n";
    t.write("r.INI", text);
    IniFile ini(t.file("r.INI"), IniFile::Mode::Cached);
    for (int round = 0; round < 3; ++round) {  // the first lookups scan, later ones use the index
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(ini.readString("DATA", QStringLiteral("kEy%1").arg(i), "-"), QStringLiteral("v%1").arg(i));
        EXPECT_EQ(ini.readString("Data", "ÄNDERUNG", "-"), "ä");
        EXPECT_EQ(ini.readString("Data", "missing", "-"), "-");
        EXPECT_EQ(ini.readString("tedit", "state", "-"), "2");
    }
    ini.writeString("Data", "Neu", "n");
    ini.writeString("Data", "KEY7", "neu7");
    ini.writeString("TEdit", "Respite", "14");
    EXPECT_EQ(ini.readString("Data", "neu", "-"), "n");
    EXPECT_EQ(ini.readString("Data", "key7", "-"), "neu7");
    EXPECT_EQ(ini.readString("Data", "Key39", "-"), "v39");
    EXPECT_EQ(ini.readSection("Data").size(), 42);
    ini.deleteKey("Data", "key7");
    EXPECT_EQ(ini.readString("Data", "Key7", "-"), "-");  // both lines of the key are gone
    EXPECT_EQ(ini.readString("Data", "Key8", "-"), "v8");
    ini.updateFile();

    QByteArray expected = "; Kopf\r\n[Data]\r\n";
    for (int i = 0; i < 40; ++i)
        if (i != 7)
            expected += "Key" + QByteArray::number(i) + "=v" + QByteArray::number(i) + "\r\n";
    expected += "Änderung=ä\r\nNeu=n\r\n\r\n[TEdit]\r\nState=2\r\nRespite=14\r\n[data]\r\nKey1=zweite Sektion\r\n";
    EXPECT_EQ(t.read("r.INI"), expected);
}
