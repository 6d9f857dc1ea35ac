// The INI class under files that other programs, crashes or attackers leave behind.
#include "core/common/IniFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <malloc.h>

using testsupport::TempFolder;

namespace {

// Resident memory of this process in bytes (a field of /proc/self/status such as "VmRSS" or "VmHWM").
qint64 statusBytes(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Starts a new peak of resident memory.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

} // namespace

// A file of nothing but line ends (or blank and comment lines, or tiny keys) costs a small multiple of
// its size while it is read, and nothing stays allocated once the file object is gone.
TEST(IniFileHostile, ReadingAFloodOfLinesCostsASmallMultipleOfTheFileAndKeepsNothing)
{
    constexpr qsizetype size = 10 * 1024 * 1024;
    const struct {
        const char* name;
        QByteArray unit;
    } floods[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}, {"comments", ";\n\n"}, {"keys", "a=\n"}};
    for (const auto& flood : floods) {
        TempFolder t;
        {
            QByteArray content;
            content.reserve(size);
            while (content.size() + flood.unit.size() <= size)
                content += flood.unit;
            t.write("big.ini", content);
        }
        malloc_trim(0);
        const qint64 heapBefore = heapInUse();
        const qint64 rssBefore = statusBytes("VmRSS");
        ASSERT_TRUE(resetPeak());
        {
            IniFile ini(t.file("big.ini"));
            EXPECT_EQ(ini.readString("S", "a", "none"), "none") << flood.name;
            EXPECT_TRUE(ini.readSections().isEmpty()) << flood.name;
            const qint64 peak = statusBytes("VmHWM") - rssBefore;
            EXPECT_LT(peak, 6 * size) << flood.name << ": " << peak / 1024 / 1024 << " MB";
        }
        EXPECT_LT(heapInUse() - heapBefore, 1024 * 1024) << flood.name;
    }
}

// Bytes that are not UTF-8 (here Windows-1252 umlauts) read as U+FFFD, but a write leaves every line
// it does not change exactly as it was, and writing back the text just read changes nothing.
TEST(IniFileHostile, BytesThatAreNotUtf8SurviveEveryWrite)
{
    TempFolder t;
    const QByteArray name = "Name=M\xFCller \xC4 Stra\xDF" "e\r\n";
    const QByteArray comment = "; Gr\xFC\xDF" "e\r\n";
    t.write("r.INI", "[Data]\r\n" + name + comment + "Firma=\xC3\xBC ok\r\n[TEdit]\r\nState=2\r\n");
    {
        IniFile ini(t.file("r.INI"), IniFile::Mode::Cached);
        EXPECT_EQ(ini.readString("Data", "Name", ""), QString::fromUtf8("M\xFCller \xC4 Stra\xDF" "e"));
        EXPECT_EQ(ini.readString("Data", "Firma", ""), QString::fromUtf8("ü ok"));
        ini.writeString("Data", "Name", ini.readString("Data", "Name", ""));  // the same text: untouched
        ini.writeString("TEdit", "State", "6");
        ini.writeString("Data", "PaymentDate", "01.03.2024");
        ini.updateFile();
    }
    EXPECT_EQ(t.read("r.INI"), "[Data]\r\n" + name + comment + "Firma=\xC3\xBC ok\r\nPaymentDate=01.03.2024\r\n"
                                   "[TEdit]\r\nState=6\r\n");
    // A section header and a key that are not UTF-8 are found under the text they read as.
    t.write("h.INI", "[Kunde \xE4]\nSch\xFCssel=1\n");
    IniFile h(t.file("h.INI"));
    ASSERT_EQ(h.readSections().size(), 1);
    const QString section = h.readSections().first();
    ASSERT_EQ(h.readSection(section).size(), 1);
    EXPECT_EQ(h.readString(section, h.readSection(section).first(), ""), "1");
    h.writeString(section, "neu", "2");
    EXPECT_EQ(t.read("h.INI"), QByteArray("[Kunde \xE4]\r\nSch\xFCssel=1\r\nneu=2\r\n"));
}

// A file that begins with two BOMs: the second belongs to the first line, and a write keeps it there
// (behind a BOM of its own), so that the line does not turn into a section header when read again.
TEST(IniFileHostile, ASecondBomStaysWithTheFirstLine)
{
    TempFolder t;
    t.write("b.ini", "\xEF\xBB\xBF\xEF\xBB\xBF[Data]\nk=v\n");
    IniFile ini(t.file("b.ini"));
    EXPECT_TRUE(ini.readSections().isEmpty());
    ini.writeString("Neu", "x", "1");
    IniFile again(t.file("b.ini"));
    EXPECT_EQ(again.readSections(), QStringList{"Neu"});
    EXPECT_EQ(again.serialize(), ini.serialize());

    // Names and values that begin with U+FEFF keep it (a plain UTF-8 decoding would drop it).
    const QString bom(QChar(0xFEFF));
    again.writeString("Neu", bom + "k", bom + "v");
    IniFile third(t.file("b.ini"));
    EXPECT_EQ(third.readString("Neu", bom + "k", ""), bom + "v");
    EXPECT_EQ(third.readSection("Neu"), (QStringList{"x", bom + "k"}));
}

// CR, LF and CR LF all end a line, also mixed in one file; a later write adds to the sections that
// are there instead of appending a second copy below hidden content.
TEST(IniFileHostile, CrLfAndCrLfAreAllLineEnds)
{
    const struct {
        const char* name;
        QByteArray content;
    } files[] = {
        {"CR", "[Data]\rFirma=A\rName=B\r\r[TEdit]\rState=2\r"},
        {"LF", "[Data]\nFirma=A\nName=B\n\n[TEdit]\nState=2\n"},
        {"CR LF", "[Data]\r\nFirma=A\r\nName=B\r\n\r\n[TEdit]\r\nState=2\r\n"},
        {"mixed", "[Data]\r\nFirma=A\rName=B\n\r[TEdit]\n\rState=2"},
    };
    for (const auto& f : files) {
        TempFolder t;
        t.write("c.INI", f.content);
        IniFile ini(t.file("c.INI"), IniFile::Mode::Cached);
        EXPECT_EQ(ini.readSections(), (QStringList{"Data", "TEdit"})) << f.name;
        EXPECT_EQ(ini.readString("Data", "Firma", ""), "A") << f.name;
        EXPECT_EQ(ini.readString("Data", "Name", ""), "B") << f.name;
        EXPECT_EQ(ini.readString("TEdit", "State", ""), "2") << f.name;
        ini.writeString("Data", "City", "Ulm");
        ini.writeString("TEdit", "State", "6");
        const QByteArray blankBeforeState = QByteArray(f.name) == "mixed" ? "\r\n" : "";
        EXPECT_EQ(ini.serialize(), "[Data]\r\nFirma=A\r\nName=B\r\nCity=Ulm\r\n\r\n[TEdit]\r\n" + blankBeforeState
                                       + "State=6\r\n")
            << f.name;
    }
}

// Case-blind lookup of names with letters outside the Basic Multilingual Plane gives the same answer
// however often it is asked (the lookup index and the comparison fold alike).
TEST(IniFileHostile, LettersOutsideTheBmpFoldTheSameForEveryLookup)
{
    TempFolder t;
    // U+10400 and U+10428 are the capital and small DESERET LONG I: one name without regard to case.
    t.write("u.INI", "[S]\n\xF0\x90\x90\x80=capital\n\xF0\x90\x90\xA8=small\nK=kelvin\n");
    IniFile ini(t.file("u.INI"));
    const QString capital = QString::fromUtf8("\xF0\x90\x90\x80"), small = QString::fromUtf8("\xF0\x90\x90\xA8");
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(ini.readString("S", small, ""), "capital") << "lookup " << i;
        ASSERT_EQ(ini.readString("s", capital, ""), "capital") << "lookup " << i;
        ASSERT_EQ(ini.readString("S", QString(QChar(0x212A)), ""), "kelvin") << "lookup " << i;  // KELVIN SIGN
    }
    EXPECT_EQ(ini.readSection("S"), (QStringList{capital, "K"}));
    ini.writeString("S", small, "neu");
    EXPECT_EQ(ini.readString("S", capital, ""), "neu");
    EXPECT_EQ(ini.readSectionValues("S"), (QStringList{capital + "=neu", "K=kelvin"}));
}

// Listing the sections is linear: a million sections (a quadratic listing would not finish within the
// test run's limit) come back in file order, each name once.
TEST(IniFileHostile, ListingAMillionSectionsIsLinear)
{
    TempFolder t;
    constexpr int count = 1000000;
    {
        QByteArray content;
        content.reserve(count * 14);
        for (int i = 0; i < count; ++i)
            content += "[S" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i % 10) + "\n";
        content += "[s5]\nk=dup\n";
        t.write("many.ini", content);
    }
    IniFile ini(t.file("many.ini"), IniFile::Mode::Cached);
    const QStringList sections = ini.readSections();
    ASSERT_EQ(sections.size(), count);
    EXPECT_EQ(sections.first(), "S0");
    EXPECT_EQ(sections.last(), QStringLiteral("S%1").arg(count - 1));
    EXPECT_EQ(ini.readString("S5", "k", ""), "5");
    ini.eraseSection("s5");
    EXPECT_EQ(ini.readSections().size(), count - 1);
}

// The picker of the record readers finds exactly what the INI class finds.
TEST(IniFileHostile, KeyPickerAgreesWithTheIniClass)
{
    TempFolder t;
    const QByteArray content = "\xEF\xBB\xBF" "a=head\r[ Data ]\r\n Firma = X \r\nfirma=second\r\n; Name=c\r\n"
                               "Name\r\n=v\r\n  =w\r\n[data]\nName=dup section\n[TEdit]\rState=7\r[Leer]\n";
    t.write("p.INI", content);
    const std::vector<IniKeyPicker::Key> keys = {{"Data", "Firma"}, {"data", "NAME"}, {"TEdit", "State"},
                                                 {"Leer", "x"},     {"", "a"},          {" tedit ", "state"}};
    IniKeyPicker picker(keys);
    std::vector<QString> values(keys.size(), "def");
    std::vector<char> found(keys.size());
    picker.pickFile(t.file("p.INI"), values.data(), reinterpret_cast<bool*>(found.data()));
    IniFile ini(t.file("p.INI"));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(values[i], ini.readString(keys[i].section, keys[i].key, "def")) << i;
        EXPECT_EQ(bool(found[i]), ini.valueExists(keys[i].section, keys[i].key)) << i;
    }
    EXPECT_EQ(values[0], " X ");
    std::vector<QString> none(keys.size(), "def");
    picker.pickFile(t.file("missing.INI"), none.data());
    EXPECT_EQ(none, std::vector<QString>(keys.size(), "def"));
}

// Blank and comment lines are kept together; a new key still goes behind the section's last line with
// text and before its blank lines, whatever the line ends.
TEST(IniFileHostile, NewKeyGoesBehindTheLastLineWithTextBeforeTheBlankLines)
{
    TempFolder t;
    t.write("n.ini", "[A]\rk=1\r\n; note\n  \r\n\n[B]\n\n; only comment\n\n[C]\n\n\n");
    IniFile ini(t.file("n.ini"), IniFile::Mode::Cached);
    ini.writeString("A", "x", "2");
    ini.writeString("B", "y", "3");
    ini.writeString("C", "z", "4");
    ini.writeString("A", "w", "5");
    EXPECT_EQ(ini.serialize(), QByteArray("[A]\r\nk=1\r\n; note\r\nx=2\r\nw=5\r\n  \r\n\r\n[B]\r\n\r\n; only comment\r\ny=3\r\n\r\n"
                                          "[C]\r\nz=4\r\n\r\n\r\n"));
}
