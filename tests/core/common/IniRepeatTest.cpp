#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/IniRepeat.h"
#include "core/common/TextUtils.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <random>

using testsupport::TempFolder;

namespace {

QString bomText(const char* t)
{
    QByteArrayView v(t);
    if (v.startsWith("\xEF\xBB\xBF"))
        return QChar(0xFEFF) + QString::fromUtf8(v.sliced(3));
    return QString::fromUtf8(v);
}

// One save's calls: removals before the first write (as IniRewrite wants them), reads anywhere.
// Lines: writeLines on the repeating writer, the escaped text through writeString on the others.
struct Call {
    enum Kind { Erase, Delete, Exists, Read, Write, Lines } kind;
    QString section, key, value;
};

template <class Ini>
QStringList make(Ini& ini, const std::vector<Call>& calls)
{
    QStringList reads;
    for (const Call& c : calls) {
        switch (c.kind) {
        case Call::Erase:
            ini.eraseSection(c.section);
            break;
        case Call::Delete:
            ini.deleteKey(c.section, c.key);
            break;
        case Call::Exists:
            reads << (ini.valueExists(c.section, c.key) ? QStringLiteral("da") : QStringLiteral("fehlt"));
            break;
        case Call::Read:
            reads << ini.readString(c.section, c.key, QStringLiteral("<def>"));
            break;
        case Call::Write:
            ini.writeString(c.section, c.key, c.value);
            break;
        case Call::Lines:
            if constexpr (std::is_same_v<Ini, IniRepeatWriter>)
                ini.writeLines(c.section, c.key, c.value);
            else
                ini.writeString(c.section, c.key, EscapeLineBreaks(c.value));
            break;
        }
    }
    return reads;
}

// The save through an IniRepeat, as the document record makes it: again on a new writer when the
// calls were not the remembered ones. Tells whether the short way was taken.
QStringList saveRepeated(const QString& file, IniRepeat& repeat, const std::vector<Call>& calls, bool* shortWay)
{
    *shortWay = repeat.holds(file);
    for (int attempt = 0;; ++attempt) {
        IniRepeatWriter ini(file, repeat);
        const QStringList reads = make(ini, calls);
        if (ini.updateFile())
            return reads;
        *shortWay = false;
        EXPECT_EQ(attempt, 0) << "the second writer always takes the long way";
        if (attempt > 0)
            return reads;
    }
}

QStringList savePlain(const QString& file, const std::vector<Call>& calls)
{
    IniRewrite ini(file);
    const QStringList reads = make(ini, calls);
    ini.updateFile();
    return reads;
}


// One save both ways, "a.ini" through the IniRepeat and "b.ini" plain: the same reads and bytes. Tells
// whether the short way was taken.
bool saveBothWays(const TempFolder& t, IniRepeat& repeat, const std::vector<Call>& calls, const std::string& what)
{
    bool shortWay = false;
    const QStringList a = saveRepeated(t.file("a.ini"), repeat, calls, &shortWay);
    const QStringList b = savePlain(t.file("b.ini"), calls);
    EXPECT_EQ(t.read("a.ini"), t.read("b.ini")) << what;
    EXPECT_EQ(a, b) << what;
    return shortWay;
}

}  // namespace

// Save after save with the same calls and changing values, the repeated save gives the bytes of a plain
// IniRewrite, on random files (foreign keys, comments, duplicate sections and keys, names with spaces
// and in other cases, bytes that are not UTF-8, every kind of line end, BOMs at the start and in names
// and values) and random calls (reads also before the removals, memos through writeLines); also when
// the file is changed by someone else between two saves, the calls change, or a save is given up half
// way.
TEST(IniRepeat, GivesTheBytesOfAPlainRewriteSaveAfterSave)
{
    TempFolder t;
    std::mt19937 rnd(20261214);
    const char* const sections[] = {"\xEF\xBB\xBFS", "A", "a", " A ", "B", "TEdit", "TPANEL", "TPanel", "\xc3\x84rger", "C"};
    const char* const keys[] = {"\xEF\xBB\xBFk", "k", "K", " k ", "k2", "x", "\xc3\xa4", "\xc3\x84", "lang_name_1", "k3"};
    const char* const values[] = {"\xEF\xBB\xBF", "\xEF\xBB\xBFx", "", "1", "v", "zwei Worte", "\xc3\xa4", "a\r\nb", " v ", "=", "Stra\xc3\x9f" "e"};
    const char* const others[] = {"", "  ", "; c", ";k=1", "=x", "\t", "kein Schluessel", "\xff\xfe", "[", "]"};
    const char* const ends[] = {"\r\n", "\n", "\r", "\r\n"};
    auto pick = [&](auto& list) { return list[rnd() % std::size(list)]; };
    auto randomText = [&] {
        QByteArray text;
        if (rnd() % 3 == 0)
            text += "\xEF\xBB\xBF";
        if (rnd() % 5 == 0)
            text += "\xEF\xBB\xBF";
        const int lines = int(rnd() % 16);
        for (int l = 0; l < lines; ++l) {
            const unsigned what = rnd() % 10;
            if (what < 2)
                text += QByteArray("[") + pick(sections) + "]";
            else if (what < 7)
                text += QByteArray(pick(keys)) + (rnd() % 2 ? "=" : " = ") + (rnd() % 7 ? pick(values) : "Stra\xdf" "e");
            else
                text += pick(others);
            if (l + 1 < lines || rnd() % 3)
                text += pick(ends);
        }
        return text;
    };
    int shortSaves = 0;
    for (int round = 0; round < 300 && !HasFailure(); ++round) {
        const QByteArray old = randomText();
        t.write("a.ini", old);
        t.write("b.ini", old);
        std::vector<Call> calls;
        if (rnd() % 2)
            calls.push_back({Call::Erase, "TPanel", {}, {}});
        for (int c = int(rnd() % 3); c > 0; --c)
            calls.push_back({Call::Delete, pick(sections), pick(keys), {}});
        for (int c = int(rnd() % 12); c > 0; --c) {
            const unsigned what = rnd() % 7;
            const Call::Kind kind = what == 0   ? Call::Exists
                                    : what == 1 ? Call::Read
                                    : what == 2 ? Call::Lines
                                                : Call::Write;
            calls.push_back({kind, bomText(pick(sections)), bomText(pick(keys)), bomText(pick(values))});
        }
        // Reads, before the removals, of keys that the removals may take away and the writes put back.
        for (int c = rnd() % 3 ? 0 : int(rnd() % 3) + 1; c > 0 && !calls.empty(); --c) {
            const Call& later = calls[rnd() % calls.size()];
            calls.insert(calls.begin(), {rnd() % 2 ? Call::Read : Call::Exists, later.section,
                                         later.key.isNull() ? bomText(pick(keys)) : later.key, {}});
        }
        IniRepeat repeat;
        for (int save = 0; save < 6 && !HasFailure(); ++save) {
            // Some values change from one save to the next; some keys go from writeLines to writeString
            // or back.
            for (Call& c : calls) {
                if ((c.kind == Call::Write || c.kind == Call::Lines) && rnd() % 3 == 0)
                    c.value = bomText(pick(values));
                if ((c.kind == Call::Write || c.kind == Call::Lines) && rnd() % 8 == 0)
                    c.kind = c.kind == Call::Write ? Call::Lines : Call::Write;
            }
            const unsigned event = rnd() % 12;
            if (event == 0) {
                // Someone else wrote the file.
                const QByteArray other = randomText();
                t.write("a.ini", other);
                t.write("b.ini", other);
            } else if (event == 1) {
                calls.push_back({Call::Write, bomText(pick(sections)), bomText(pick(keys)), "neu"});
            } else if (event == 2 && !calls.empty()) {
                calls.pop_back();
            } else if (event == 3) {
                // A save given up half way, with other values than the one that follows.
                std::vector<Call> begun(calls.begin(), calls.begin() + qsizetype(rnd() % (calls.size() + 1)));
                for (Call& c : begun)
                    if (c.kind == Call::Write || c.kind == Call::Lines)
                        c.value = bomText(pick(values));
                IniRepeatWriter ini(t.file("a.ini"), repeat);
                make(ini, begun);
            }
            const std::string what = "round " + std::to_string(round) + ", save " + std::to_string(save) + ": "
                                     + t.read("b.ini").toStdString();
            shortSaves += saveBothWays(t, repeat, calls, what) ? 1 : 0;
        }
    }
    // Most saves of an unchanged file with the same calls take the short way.
    EXPECT_GT(shortSaves, 600);
}

// A line written with the value it holds keeps its spaces; once changed it becomes name, "=", value,
// and changes again from there.
TEST(IniRepeat, ChangesALineWithSpacesAsThePlainRewrite)
{
    TempFolder t;
    const QByteArray old = "[TEdit]\r\n  Name = Alt\r\n \xc3\x84 =1\r\n";
    t.write("a.ini", old);
    t.write("b.ini", old);
    IniRepeat repeat;
    int shortSaves = 0;
    for (const char* value : {" Alt", " Alt", "Neu", "Neuer", "Neu", " Alt"}) {
        const std::vector<Call> calls{{Call::Write, "TEdit", "Name", value},
                                      {Call::Read, "TEdit", "name", {}},
                                      {Call::Write, "TEdit", "\u00c4", value}};
        shortSaves += saveBothWays(t, repeat, calls, value) ? 1 : 0;
    }
    EXPECT_EQ(shortSaves, 5);
}

// The short way is only taken on the text the last save wrote.
TEST(IniRepeat, TakesTheShortWayOnlyOnTheTextItWrote)
{
    TempFolder t;
    t.write("r.ini", "[TEdit]\r\nName=Alt\r\n");
    const std::vector<Call> calls{{Call::Erase, "TPanel", {}, {}},
                                  {Call::Write, "TEdit", "Name", "Neu"},
                                  {Call::Write, "TPanel", "pnl1", "True"}};
    IniRepeat repeat;
    bool shortWay = true;
    saveRepeated(t.file("r.ini"), repeat, calls, &shortWay);
    EXPECT_FALSE(shortWay);
    EXPECT_TRUE(repeat.holds(t.file("r.ini")));
    EXPECT_EQ(t.read("r.ini"), QByteArray("[TEdit]\r\nName=Neu\r\n\r\n[TPanel]\r\npnl1=True\r\n"));

    // Another computer changed a value in the meantime: its text is read, not the kept one.
    t.write("r.ini", "[TEdit]\r\nName=Neu\r\nFremd=1\r\n\r\n[TPanel]\r\npnl1=True\r\n");
    std::vector<Call> second = calls;
    second[2].value = "False";
    saveRepeated(t.file("r.ini"), repeat, second, &shortWay);
    EXPECT_EQ(t.read("r.ini"), QByteArray("[TEdit]\r\nName=Neu\r\nFremd=1\r\n\r\n[TPanel]\r\npnl1=False\r\n"));
}

// A key read before its section or the key itself is removed and written anew: the read finds the very
// line the write puts back. Save after save, with values of other lengths, the reads and the bytes stay
// those of the plain rewrite.
TEST(IniRepeat, ReadsALineThatIsRemovedAndWrittenAnewAsThePlainRewrite)
{
    struct Case {
        const char* name;
        Call::Kind removal;
    };
    const Case cases[] = {{"section erased", Call::Erase}, {"key deleted", Call::Delete}};
    for (const Case& c : cases) {
        TempFolder t;
        const QByteArray old = "[TPanel]\r\npnl=1\r\nz=0\r\n[TEdit]\r\nx=1\r\n";
        t.write("a.ini", old);
        t.write("b.ini", old);
        IniRepeat repeat;
        int shortSaves = 0;
        for (const char* value : {"1", "1", "22", "333", "4", "4", "55555"}) {
            const std::vector<Call> calls{{Call::Read, "TPanel", "pnl", {}},
                                          {c.removal, "TPanel", "pnl", {}},
                                          {Call::Write, "TPanel", "pnl", value},
                                          {Call::Read, "TEdit", "x", {}}};
            shortSaves += saveBothWays(t, repeat, calls, std::string(c.name) + ", " + value) ? 1 : 0;
        }
        EXPECT_GE(shortSaves, 4) << c.name;
    }
}

// A save given up half way (its calls made, the file never written, e.g. because the caller failed)
// leaves nothing behind: the next save with those values writes them.
TEST(IniRepeat, ASaveGivenUpHalfWayLeavesNoValuesBehind)
{
    struct Case {
        const char* name;
        const char* abandoned;  // the value of the save given up
        const char* next;       // the value of the save after it
        bool asLines;           // through writeLines
    };
    const Case cases[] = {{"same value again", "Neu", "Neu", false},
                          {"another value", "Neu", "Anders", false},
                          {"memo, same text again", "a\nb", "a\nb", true},
                          {"memo, another text", "a\nb", "c", true}};
    for (const Case& c : cases) {
        TempFolder t;
        t.write("a.ini", "[TEdit]\r\nName=Alt\r\nx=1\r\n");
        t.write("b.ini", "[TEdit]\r\nName=Alt\r\nx=1\r\n");
        IniRepeat repeat;
        auto save = [&](const QString& file, const QString& value, bool finish) {
            IniRepeatWriter ini(file, repeat);
            ini.writeString("TEdit", "x", "1");
            if (c.asLines)
                ini.writeLines("TEdit", "Name", value);
            else
                ini.writeString("TEdit", "Name", value);
            if (finish) {
                EXPECT_TRUE(ini.updateFile()) << c.name;
            }
        };
        save(t.file("a.ini"), "Alt", true);
        save(t.file("a.ini"), "Alt", true);
        ASSERT_TRUE(repeat.holds(t.file("a.ini"))) << c.name;
        save(t.file("a.ini"), QString::fromUtf8(c.abandoned), false);
        save(t.file("a.ini"), QString::fromUtf8(c.next), true);

        IniRewrite plain(t.file("b.ini"));
        plain.writeString("TEdit", "x", "1");
        plain.writeString("TEdit", "Name", c.asLines ? EscapeLineBreaks(QString::fromUtf8(c.next)) : QString::fromUtf8(c.next));
        plain.updateFile();
        EXPECT_EQ(t.read("a.ini"), t.read("b.ini")) << c.name;
    }
}

// updateFile a second time, without calls in between, writes nothing (as IniRewrite): a text another
// computer put in meanwhile stays.
TEST(IniRepeat, ASecondUpdateWritesNothing)
{
    const std::vector<Call> calls{{Call::Erase, "TPanel", {}, {}},
                                  {Call::Write, "TEdit", "Name", "Neu"},
                                  {Call::Write, "TPanel", "pnl1", "True"}};
    for (const bool shortWay : {false, true}) {
        TempFolder t;
        t.write("r.ini", "[TEdit]\r\nName=Alt\r\n");
        IniRepeat repeat;
        bool taken = false;
        if (shortWay) {
            saveRepeated(t.file("r.ini"), repeat, calls, &taken);
            ASSERT_TRUE(repeat.holds(t.file("r.ini")));
        }
        IniRepeatWriter ini(t.file("r.ini"), repeat);
        make(ini, calls);
        ASSERT_TRUE(ini.updateFile());
        t.write("r.ini", "[TEdit]\r\nName=vom anderen Rechner\r\n");
        EXPECT_TRUE(ini.updateFile()) << shortWay;
        EXPECT_EQ(t.read("r.ini"), QByteArray("[TEdit]\r\nName=vom anderen Rechner\r\n")) << shortWay;
    }
}
