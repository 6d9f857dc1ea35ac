#pragma once
#include <QString>
#include <optional>
#include <vector>

class StringGrid;

// Delimited text from a string grid, as the table export dialog builds it.

// Turns escapes ("#" followed by a decimal character code below 256) into characters: "#9" is a
// tab, "#13#10" CR LF; the text between escapes stays. A "#" without digits gives
// "ERROR - # without number found!", digits that are no number "ERROR - can not convert!", a code
// of 256 or more "ERROR - number must be a byte!".
QString ParseEscapedText(const QString& text);
// True when a parsed text is one of those error texts.
bool IsEscapeError(const QString& parsed);

struct ExportOptions {
    QString separator = QStringLiteral("\t");
    QString quote = QStringLiteral("\"");
    QString lineBreak = QStringLiteral("\r\n");
};

// The most the export text may hold, in UTF-8 bytes.
constexpr qsizetype kExportTextLimit = 16 * 1024 * 1024;

// Every row (titles included) of the columns marked in `exported` (missing entries count as not
// exported): each cell enclosed in the quote, a quote inside a cell doubled, the separator after
// every cell but the grid's last column, the line break between rows. No value when the text
// would pass `limit` bytes.
std::optional<QString> BuildExportText(const StringGrid& grid, const std::vector<bool>& exported,
                                       const ExportOptions& options, qsizetype limit = kExportTextLimit);

// The message shown when the text grows too large.
QString ExportTooLargeMessage();
