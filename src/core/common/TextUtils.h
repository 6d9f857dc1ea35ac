#pragma once
#include <QString>

// Plain text routines used all over the program. They keep no state. Positions are in UTF-16
// code units of QString; the case-insensitive routines keep every position because German
// upper-casing never changes the length of a text.

// Upper-casing code point by code point: "ß" stays "ß", so the length never changes
// (QString::toUpper turns "ß" into "SS"). A letter whose upper case would need another number of
// code units stays as it is.
QString GermanUpper(const QString& text);

// Every occurrence of oldText replaced by newText. One pass from left to right: the search goes on
// after each inserted text, so a new text that contains the old one is never replaced again.
// Case-insensitive searches compare German upper-case forms; the text keeps its own letters
// outside the replaced stretches. An empty oldText leaves the text as it is.
QString ReplaceAllText(const QString& oldText, const QString& newText, const QString& text, bool caseSensitive);

// Multi-line texts stored on one INI line: CR as "<#13>", LF as "<#10>", and back.
QString EscapeLineBreaks(const QString& text);
QString UnescapeLineBreaks(const QString& text);

// Umlaut expansion. Mode 2 (the list sort's key): "Ä" -> "AÄ", "Ö" -> "OÖ", "Ü" -> "UÜ" and the
// same in lower case, "ß" stays. Mode 0: Ä Ö Ü ä ö ü ß -> A O U a o u ss; mode 1: AE OE UE ae oe
// ue ss; any other mode removes those seven letters.
void ReplaceUmlauts(QString& text, int mode);

// The text without ~ " ' „ “ # % & * : < > ? / \ { | } . , (all other characters stay).
QString CleanFileName(const QString& text);

// The program's mail address rule: before the first "@" only ASCII letters, digits, "+", "-", ".",
// "_"; after it only ASCII letters, digits, "-" and exactly one ".". An address that begins with
// "@" passes; a sub-domain (two dots after the "@"), a blank or an umlaut does not.
bool IsValidMailAddress(const QString& address);

// The characters before the first separator; empty when the separator does not occur.
QString TextBefore(const QString& text, QChar separator);
// The second and third separated field (see the .cpp for texts with fewer separators).
QString SecondField(const QString& text, QChar separator);
QString ThirdField(const QString& text, QChar separator);

// The text without the blanks and control characters (code points up to 32) at both ends.
QString TrimBlanksAndControls(const QString& s);

// prefix + value when value holds more than blanks, else an empty text.
QString PrefixIfNotEmpty(const QString& value, const QString& prefix);

// The hand-over text for the mail program, unchanged.
QString PrepareMailText(const QString& text);
