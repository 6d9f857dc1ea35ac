/*
 * Decodes "#number" escapes for the export options and joins the marked grid columns into one
 * delimited text under a byte limit. ParseEscapedText and IsEscapeError share the "ERROR - "
 * prefix, so the error texts the first returns are the ones the second detects.
 */
#include "core/dialogs/TableExport.h"
#include "core/common/StringGrid.h"

namespace {
const QString kErrorPrefix = QStringLiteral("ERROR - ");
}

QString ParseEscapedText(const QString& text)
{
    QString t = text;
    // Each pass finds the first remaining "#", so escapes are replaced from left to right.
    // Example: "a#9b" becomes "a", tab, "b".
    for (;;) {
        const qsizetype hash = t.indexOf(QLatin1Char('#'));
        if (hash < 0)
            return t;
        qsizetype end = hash + 1;
        while (end < t.size() && t[end].unicode() >= '0' && t[end].unicode() <= '9')
            ++end;
        if (end == hash + 1)
            return QStringLiteral("ERROR - # without number found!");
        bool ok = false;
        const int code = t.mid(hash + 1, end - hash - 1).toInt(&ok);
        // A digit run too long for an int fails here, before the byte range check.
        if (!ok)
            return QStringLiteral("ERROR - can not convert!");
        if (code >= 256)
            return QStringLiteral("ERROR - number must be a byte!");
        t.replace(hash, end - hash, QChar(char16_t(code)));
    }
}

bool IsEscapeError(const QString& parsed)
{
    return parsed.contains(kErrorPrefix);
}

std::optional<QString> BuildExportText(const StringGrid& grid, const std::vector<bool>& exported,
                                       const ExportOptions& options, qsizetype limit)
{
    const int cols = grid.colCount();
    const int rows = grid.rowCount();
    const QString doubledQuote = options.quote + options.quote;
    auto isExported = [&exported](int c) { return size_t(c) < exported.size() && exported[size_t(c)]; };

    QString out;
    qsizetype bytes = 0;
    // Counts the UTF-8 bytes of each piece before appending it and refuses as soon as the running
    // total passes limit. Nothing beyond the limit is ever built.
    auto add = [&](const QString& piece) {
        bytes += piece.toUtf8().size();
        if (bytes > limit)
            return false;
        out += piece;
        return true;
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (!isExported(c))
                continue;
            QString cell = grid.cell(c, r);
            // Example: the cell a"b is written as "a""b". An empty quote skips the replace.
            if (!options.quote.isEmpty())
                cell.replace(options.quote, doubledQuote);
            if (!add(options.quote + cell + options.quote))
                return std::nullopt;
            if (c != cols - 1 && !add(options.separator))
                return std::nullopt;
        }
        if (r != rows - 1 && !add(options.lineBreak))
            return std::nullopt;
    }
    return out;
}

QString ExportTooLargeMessage()
{
    return QStringLiteral("Fehler beim Aufbau der Ausgabe! Wahrscheinlich ist der Inhalt der Maske zu umfangreich!!");
}
