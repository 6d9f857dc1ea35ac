#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/IniRepeat.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <random>

using testsupport::TempFolder;

namespace {

// The same changes on an IniFile (one call after the other) and on an IniRewrite (one pass).
struct Change {
    enum Kind { Erase, Delete, Write } kind;
    QString section, key, value;
};

struct Outcome {
    QByteArray text;
    bool dirty = false;
    QStringList reads;  // what each removal step's read saw
};

template <class Ini>
Outcome apply(Ini& ini, const std::vector<Change>& changes)
{
    Outcome o;
    for (const Change& c : changes) {
        switch (c.kind) {
        case Change::Erase:
            ini.eraseSection(c.section);
            break;
        case Change::Delete:
            o.reads << (ini.valueExists(c.section, c.key) ? ini.readString(c.section, c.key, "-") : QStringLiteral("<none>"));
            ini.deleteKey(c.section, c.key);
            break;
        case Change::Write:
            ini.writeString(c.section, c.key, c.value);
            break;
        }
    }
    o.dirty = ini.isDirty();
    return o;
}

Outcome stepByStep(const QString& file, const std::vector<Change>& changes)
{
    IniFile ini(file, IniFile::Mode::Cached);
    Outcome o = apply(ini, changes);
    o.text = ini.serialize();
    return o;
}

Outcome onePass(const QString& file, const std::vector<Change>& changes)
{
    IniRewrite ini(file);
    Outcome o = apply(ini, changes);
    o.text = ini.text();
    return o;
}

void expectSame(const TempFolder& t, const QByteArray& old, const std::vector<Change>& changes, const std::string& what)
{
    t.write("a.ini", old);
    const Outcome a = stepByStep(t.file("a.ini"), changes);
    t.write("a.ini", old);  // the IniFile wrote its changes when it closed
    const Outcome b = onePass(t.file("a.ini"), changes);
    EXPECT_EQ(b.text, a.text) << what;
    EXPECT_EQ(b.dirty, a.dirty) << what;
    EXPECT_EQ(b.reads, a.reads) << what;
}

}  // namespace

TEST(IniRewrite, GivesTheBytesOfTheStepByStepWritesOnATableOfFiles)
{
    TempFolder t;
    const std::vector<Change> record{
        {Change::Erase, "TPanel", {}, {}},
        {Change::Delete, "TEdit", "pos9", {}},
        {Change::Delete, "tedit", " POS8 ", {}},
        {Change::Write, "Settings", "Show", "1"},
        {Change::Write, "TEdit", "Rate", "10"},
        {Change::Write, "TEdit", "Name", "Stra\u00dfe"},
        {Change::Write, "TEdit", "new1", "a\r\nb"},
        {Change::Write, "Data", "Remark", "x"},
        {Change::Write, "tedit", "NEW1", "c"},
        {Change::Write, "TPanel", "pnl1", "True"},
        {Change::Write, "TEdit", "Same", "same"},
        {Change::Write, "TEdit", "new2", ""},
        {Change::Write, " TPANEL ", "pnl2", "False"},
        {Change::Write, "Data", "Last", "1"},
        {Change::Write, "Settings", "Show", "1"},
        {Change::Write, "TEdit", "Rate", "11"},
        {Change::Write, "TEdit", "Rate", "10"},
    };
    const QByteArray files[] = {
        "",
        "\xEF\xBB\xBF",
        "\r\n\r\n",
        "; nur ein Kommentar",
        "[TPanel]\r\npnl1=True\r\n",
        "[TEdit]\r\nRate=10\r\nSame=same\r\n",
        // Foreign keys and sections, comments, blank lines, spaces around names, other cases.
        "; Kopf\r\nkopf=1\r\n[Data]\r\nRemark=alt\r\n; Kommentar\r\n\r\n\r\n[ tedit ]\r\n  Rate = 9\r\nFremd=1\r\n"
        "pos9=9\r\nPOS9=9b\r\npos8=8\r\nsame=same\r\n\r\n[TPanel]\r\npnl7=True\r\n\r\n[Fremd]\r\nx=y\r\n[tpanel]\r\nz=1",
        // Bytes that are not UTF-8, in names and values; a value that reads the same from Latin-1.
        "[TEdit]\nName=Stra\xdf" "e\nNa\xefme=1\n[Data]\nRemark=\xff\xfe\n\n",
        "[TEdit]\nName=Stra\xc3\x9f" "e\r\n",
        // Line ends of every kind, no line end at the end, a BOM and a second one.
        "\xEF\xBB\xBF\xEF\xBB\xBF[TEdit]\rRate=1\n\r\nx\r[Data]\n\n\r",
        "\xEF\xBB\xBF[Settings]\r\nShow=0\r\n[TEdit]\r\n[TEdit]\r\nnew1=zweite\r\n; Ende",
        // A section that only has blank lines and comments; the last section without a line end.
        "[Data]\r\n\r\n; c\r\n \t \r\n[Settings]\r\nShow=1",
        // Keys in a duplicate section are not found; the first of a name takes the writes.
        "[TEdit]\r\nA=1\r\n\r\n[Data]\r\nB=2\r\n[TEDIT]\r\nRate=10\r\nnew1=x\r\n",
        // Lines that look like headers or keys but are not.
        "[TEdit]\r\n=leer\r\n [Data \r\n;Rate=3\r\n  \r\n[]\r\nRate\r\n",
    };
    int i = 0;
    for (const QByteArray& f : files)
        expectSame(t, f, record, "file " + std::to_string(i++));
    // Reads of a section before and after it is erased (a later read must not find the old lines).
    const std::vector<Change> eraseBetweenReads{
        {Change::Delete, "TEdit", "Rate", {}},
        {Change::Erase, "tedit", {}, {}},
        {Change::Delete, "TEdit", "Same", {}},
        {Change::Delete, "Data", "Remark", {}},
        {Change::Write, "TEdit", "Same", "same"},
    };
    i = 0;
    for (const QByteArray& f : files)
        expectSame(t, f, eraseBetweenReads, "erase between reads, file " + std::to_string(i++));
}

TEST(IniRewrite, GivesTheBytesOfTheStepByStepWritesOnRandomFilesAndChanges)
{
    TempFolder t;
    std::mt19937 rnd(20240517);
    const char* const sections[] = {"A", "a", " A ", "B", "TEdit", "TPANEL", "tpanel", "\xc3\x84rger", "C"};
    const char* const keys[] = {"k", "K", " k ", "k2", "x", "\xc3\xa4", "\xc3\x84", "lang_name_1", "k3"};
    const char* const values[] = {"", "1", "v", "zwei Worte", "\xc3\xa4", "a\r\nb", " v ", "="};
    const char* const others[] = {"", "  ", "; c", ";k=1", "=x", "\t", "kein Schluessel", "\xff\xfe", "[", "]"};
    const char* const ends[] = {"\r\n", "\n", "\r", "\r\n"};
    auto pick = [&](auto& list) { return list[rnd() % std::size(list)]; };
    for (int round = 0; round < 300; ++round) {
        QByteArray old;
        if (rnd() % 5 == 0)
            old += "\xEF\xBB\xBF";
        const int lines = int(rnd() % 14);
        for (int l = 0; l < lines; ++l) {
            const unsigned what = rnd() % 10;
            if (what < 2)
                old += QByteArray("[") + pick(sections) + "]";
            else if (what < 7)
                old += QByteArray(pick(keys)) + (rnd() % 2 ? "=" : " = ") + pick(values);
            else
                old += pick(others);
            if (l + 1 < lines || rnd() % 3)
                old += pick(ends);
        }
        std::vector<Change> changes;
        const int removals = int(rnd() % 3);
        for (int c = 0; c < removals; ++c) {
            if (rnd() % 2)
                changes.push_back({Change::Erase, pick(sections), {}, {}});
            else
                changes.push_back({Change::Delete, pick(sections), pick(keys), {}});
        }
        const int writes = int(rnd() % 10);
        for (int c = 0; c < writes; ++c)
            changes.push_back({Change::Write, QString::fromUtf8(pick(sections)), QString::fromUtf8(pick(keys)),
                               QString::fromUtf8(pick(values))});
        expectSame(t, old, changes, "round " + std::to_string(round) + ": " + old.toStdString());
        if (HasFailure())
            break;
    }
}

TEST(IniRewrite, WritesOnlyWhenSomethingChangedAndRefusesBadNames)
{
    TempFolder t;
    t.write("a.ini", "[S]\nk=v\n");
    {
        IniRewrite ini(t.file("a.ini"));
        ini.writeString("s", "K", "v");
        EXPECT_FALSE(ini.isDirty());
        ini.updateFile();
        EXPECT_EQ(t.read("a.ini"), QByteArray("[S]\nk=v\n"));  // not written: the line ends stay
        EXPECT_THROW(ini.writeString("S", "a=b", "v"), ZError);
        EXPECT_THROW(ini.writeString("a]", "k", "v"), ZError);
        ini.writeString("S", "k", "w");
        // Removals come before the writes.
        EXPECT_THROW(ini.deleteKey("S", "k"), ZError);
        ini.updateFile();
    }
    EXPECT_EQ(t.read("a.ini"), QByteArray("[S]\r\nk=w\r\n"));
    IniRewrite missingFolder(t.file("nicht/da.ini"));
    missingFolder.writeString("S", "k", "v");
    EXPECT_THROW(missingFolder.updateFile(), ZError);
}

// A null value (QString(), as an empty edit or an unset field gives it) is written as an empty one, byte
// for byte, by every INI class: as a new key, a new key of a new section, a changed key and a key written
// twice; the repeating writer both ways (its short way puts the value into the text it kept).
TEST(IniValues, ANullValueWritesTheBytesOfAnEmptyOne)
{
    const QByteArray files[] = {
        QByteArray(),  // no file
        "",
        "[Data]\r\nRemark=alt\r\n",
        "[Data]\r\nRemark=\r\n",
        "\xEF\xBB\xBF[Data]\nOther=1\n\n[TEdit]\nName=Alt",
    };
    enum Through { File, Rewrite, Repeat, RepeatLines };
    TempFolder t;
    // The file after one save of the calls with `value` (the repeating writer after a first save with
    // "vorher", so that the second save takes the short way).
    auto saved = [&](const QByteArray& file, Through through, const QString& value) {
        QFile::remove(t.file("a.ini"));
        if (!file.isNull())
            t.write("a.ini", file);
        auto calls = [&](auto& ini, const QString& v) {
            ini.writeString("Data", "Remark", v);
            ini.writeString("Neu", "Leer", v);
            ini.writeString("TEdit", "Name", QStringLiteral("x"));
            ini.writeString("TEdit", "Name", v);
        };
        if (through == File) {
            IniFile ini(t.file("a.ini"), IniFile::Mode::Cached);
            calls(ini, value);
            ini.updateFile();
        } else if (through == Rewrite) {
            IniRewrite ini(t.file("a.ini"));
            calls(ini, value);
            ini.updateFile();
        } else {
            IniRepeat repeat;
            for (const QString& v : {QStringLiteral("vorher"), value}) {
                IniRepeatWriter ini(t.file("a.ini"), repeat);
                ini.writeString("Data", "Remark", v);
                ini.writeString("Neu", "Leer", v);
                if (through == RepeatLines)
                    ini.writeLines("TEdit", "Name", v);
                else
                    ini.writeString("TEdit", "Name", v);
                EXPECT_TRUE(ini.updateFile());
            }
            EXPECT_TRUE(repeat.holds(t.file("a.ini")));
            EXPECT_EQ(repeat.shortSaves(), 1);
        }
        return t.read("a.ini");
    };
    const QString empty = QStringLiteral("");
    ASSERT_FALSE(empty.isNull());
    for (const QByteArray& file : files)
        for (const Through through : {File, Rewrite, Repeat, RepeatLines}) {
            const QByteArray a = saved(file, through, empty);
            EXPECT_EQ(saved(file, through, QString()), a) << int(through) << " on " << file.toStdString();
            EXPECT_TRUE(a.contains("Remark=\r\n")) << int(through) << " on " << file.toStdString();
        }
}
