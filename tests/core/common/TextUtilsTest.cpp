#include "core/common/TextUtils.h"

#include <gtest/gtest.h>

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
}

TEST(TextUtils, ReplaceAllTextCases)
{
    struct Case {
        const char* oldText;
        const char* newText;
        const char* text;
        bool caseSensitive;
        const char* expected;
    };
    const Case cases[] = {
        // The new text holds the old one: the new letters are never replaced again.
        {"a", "aa", "banana", true, "baanaanaa"},
        {"a", "b", "banana", true, "bbnbnb"},
        {"an", "", "banana", true, "ba"},
        {"A", "x", "banana", true, "banana"},
        {"x", "x", "xXx", true, "xXx"},
        {"", "x", "abc", true, "abc"},
        {"", "x", "abc", false, "abc"},
        {"abc", "z", "", true, ""},
        // Swapping inputs whose naive re-scan would never end.
        {"ab", "ba", "aab", true, "aba"},
        {"ab", "ba", "abab", true, "baba"},
        {"[Anrede]", "Anrede][", "Sehr geehrte [Anrede] [Anrede],", false, "Sehr geehrte Anrede][ Anrede][,"},
        // Placeholders are found whatever their letter case; the rest of the text keeps its letters.
        {"[anrede]", "Herr", "Guten Tag [Anrede] Müller", false, "Guten Tag Herr Müller"},
        {"[BETRAG]", "12,50", "Betrag: [Betrag] / [betrag]", false, "Betrag: 12,50 / 12,50"},
        // Replacing X by X turns every case variant into exactly X.
        {"X", "X", "xXx", false, "XXX"},
        {"x", "X", "axbXc", false, "aXbXc"},
        // German letters: umlauts are matched in either case, "ß" only as "ß".
        {"ä", "ae", "ÄRGER ärger", false, "aeRGER aerger"},
        {"straße", "Weg", "STRASSE Straße", false, "STRASSE Weg"},
        {"A", "aa", "AaA", false, "aaaaaa"},
        // Multi-line texts and escapes.
        {"\r\n", "|", "a\r\nb\r\n", true, "a|b|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAllText(u(c.oldText), u(c.newText), u(c.text), c.caseSensitive), u(c.expected))
            << c.oldText << " -> " << c.newText << " in " << c.text;
}

TEST(TextUtils, GermanUpperKeepsSharpSAndLength)
{
    EXPECT_EQ(GermanUpper(u("Straße äöü éñ")), u("STRAßE ÄÖÜ ÉÑ"));
    EXPECT_EQ(QString(u("ß")).toUpper(), u("SS"));  // why the program has its own upper-casing
    const QString mixed = u("ﬁx ǆ 😀 ŉ");  // ligature, digraph, a code point outside the BMP
    EXPECT_EQ(GermanUpper(mixed).size(), mixed.size());
}

TEST(TextUtils, LineBreakEscapesBothWays)
{
    const QString memo = u("A\r\nB");
    EXPECT_EQ(EscapeLineBreaks(memo), u("A<#13><#10>B"));
    EXPECT_EQ(UnescapeLineBreaks(u("A<#13><#10>B")), memo);
    const QString lonely = u("x\ny\rz<#1");
    EXPECT_EQ(EscapeLineBreaks(lonely), u("x<#10>y<#13>z<#1"));
    EXPECT_EQ(UnescapeLineBreaks(EscapeLineBreaks(lonely)), lonely);
    EXPECT_EQ(EscapeLineBreaks(QString()), QString());
}

TEST(TextUtils, ReplaceUmlautsModes)
{
    struct Case {
        const char* text;
        int mode;
        const char* expected;
    };
    const Case cases[] = {
        {"Öl", 2, "OÖl"},
        {"Straße", 2, "Straße"},
        {"Äpfel über äöü ÄÖÜ", 2, "AÄpfel uüber aäoöuü AÄOÖUÜ"},
        {"Äöüß", 0, "Aouss"},
        {"Äöüß ÖÜä", 1, "AEoeuess OEUEae"},
        {"Äöüß xy", 7, " xy"},
        {"Äöüß", -1, ""},
        {"", 2, ""},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        QString t = u(c.text);
        ReplaceUmlauts(t, c.mode);
        EXPECT_EQ(t, u(c.expected)) << c.text << " mode " << c.mode;
    }
}

TEST(TextUtils, UmlautSortKeysOrderAfterThePlainLetter)
{
    // Mode 2 makes the upper-case byte comparison put "Ä" behind "A" followed by any plain letter.
    QString a = u("Azur"), ae = u("Ärger"), b = u("Bach");
    for (QString* t : {&a, &ae, &b})
        ReplaceUmlauts(*t, 2);
    EXPECT_LT(GermanUpper(a).toUtf8(), GermanUpper(ae).toUtf8());
    EXPECT_LT(GermanUpper(ae).toUtf8(), GermanUpper(b).toUtf8());
}

TEST(TextUtils, CleanFileName)
{
    EXPECT_EQ(CleanFileName(u("Rechnung: Bau & Co.")), u("Rechnung Bau  Co"));
    EXPECT_EQ(CleanFileName(u("~\"'„“#%&*:<>?/\\{|}.,")), QString());
    EXPECT_EQ(CleanFileName(u("Müller-Öl_1 (neu)!")), u("Müller-Öl_1 (neu)!"));
}

TEST(TextUtils, MailAddressRule)
{
    struct Case {
        const char* address;
        bool valid;
    };
    const Case cases[] = {
        {"max.mustermann@example.de", true},
        {"a+b_c-d@ex-ample.com", true},
        {"@example.de", true},              // begins with the "@": passes
        {"info@mail.example.de", false},    // sub-domain: two dots after the "@"
        {"info@example", false},            // no dot after the "@"
        {" info@example.de", false},        // leading blank
        {"info@example.de ", false},        // trailing blank
        {"müller@example.de", false},       // umlaut
        {"info@@example.de", false},        // second "@"
        {"info@exa_mple.de", false},        // "_" after the "@"
        {"infoexample.de", false},          // no "@"
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidMailAddress(u(c.address)), c.valid) << c.address;
}

TEST(TextUtils, FieldsAndPrefixes)
{
    EXPECT_EQ(TextBefore(u("17.05.2024"), QLatin1Char('.')), u("17"));
    EXPECT_EQ(TextBefore(u("17.05.2024"), QLatin1Char('/')), QString());
    EXPECT_EQ(TextBefore(u(".x"), QLatin1Char('.')), QString());

    struct Case {
        const char* text;
        const char* second;
        const char* third;
    };
    const Case cases[] = {
        {"17. Mai 2024", "Mai", "2024"},
        {"a b c d", "b", "c"},
        {"a b", "b", "b"},       // no further separator: the rest
        {"abc", "abc", "abc"},   // no separator at all: the whole text
        {"a  b", "", "b"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecondField(u(c.text), QLatin1Char(' ')), u(c.second)) << c.text;
        EXPECT_EQ(ThirdField(u(c.text), QLatin1Char(' ')), u(c.third)) << c.text;
    }

    EXPECT_EQ(PrefixIfNotEmpty(u("12,50"), u(", Netto: ")), u(", Netto: 12,50"));
    EXPECT_EQ(PrefixIfNotEmpty(u(" 7 "), u("x")), u("x 7 "));
    EXPECT_EQ(PrefixIfNotEmpty(u("   "), u(", Netto: ")), QString());
    EXPECT_EQ(PrepareMailText(u("\"a b\" c")), u("\"a b\" c"));
}
