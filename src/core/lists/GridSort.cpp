#include "core/lists/GridSort.h"
#include "core/common/DateUtils.h"
#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/Parallel.h"
#include "core/common/TextUtils.h"
#include "core/common/StringGrid.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A date from a partial date text ("Rechnung 17.05.2024", "05.2024", "2024"); invalid when none.
QDate partialDate(const QString& text)
{
    try {
        return ParsePartialDate(text);
    } catch (const ZError&) {
        return QDate();
    }
}

// --- Cell conversions -----------------------------------------------------------------------

// A plain decimal number with "," or "." as the point: optional sign, digits, one point, digits.
bool sortNumber(const QString& cell, double& value)
{
    const int n = int(cell.size());
    if (n == 0 || n > 64)
        return false;
    char buf[72];
    int k = 0, i = 0, digits = 0;
    bool point = false;
    if (cell[0] == QLatin1Char('-') || cell[0] == QLatin1Char('+')) {
        if (cell[0] == QLatin1Char('-'))
            buf[k++] = '-';
        ++i;
    }
    for (; i < n; ++i) {
        const char16_t u = cell[i].unicode();
        if (u >= '0' && u <= '9') {
            buf[k++] = char(u);
            ++digits;
        } else if ((u == '.' || u == ',') && !point) {
            point = true;
            buf[k++] = '.';
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    const auto res = std::from_chars(buf, buf + k, value);
    return res.ec == std::errc() && res.ptr == buf + k;
}

QString withCommaAs(const QString& cell, QChar c)
{
    QString t = cell;
    t.replace(QLatin1Char(','), c);
    return t;
}

bool passesDateTest(const QString& cell)
{
    return partialDate(withCommaAs(cell, QLatin1Char(' '))).isValid();
}

// Sort key of one cell in a column of a known kind.
struct CellKey {
    bool empty = true;
    double value = 0;  // number, or the date's day number
    QByteArray text;   // text columns
};

constexpr double kEarliestDate = -std::numeric_limits<double>::infinity();

CellKey makeKey(const QString& cell, GridColumnKind kind)
{
    CellKey k;
    k.empty = cell.isEmpty();
    if (k.empty)
        return k;
    switch (kind) {
    case GridColumnKind::Number:
        if (!sortNumber(cell, k.value))
            k.value = 0;
        break;
    case GridColumnKind::Date: {
        const QDate d = partialDate(withCommaAs(cell, QLatin1Char('.')));
        k.value = d.isValid() ? double(d.toJulianDay()) : kEarliestDate;
        break;
    }
    case GridColumnKind::Text:
        k.text = GridTextSortKey(cell);
        break;
    }
    return k;
}

int compareKeys(const CellKey& a, const CellKey& b, GridColumnKind kind)
{
    if (a.empty || b.empty)
        return a.empty == b.empty ? 0 : (a.empty ? -1 : 1);
    if (kind == GridColumnKind::Text) {
        const int c = a.text.compare(b.text);  // byte-wise, a proper prefix first
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
}

std::vector<int> validColumns(const StringGrid& grid, const std::vector<int>& columns)
{
    std::vector<int> r;
    for (int c : columns)
        if (c >= 0 && c < grid.colCount())
            r.push_back(c);
    return r;
}

} // namespace

QByteArray GridTextSortKey(const QString& text)
{
    // Plain ASCII (most cells): no umlauts to expand, upper case letter by letter.
    QByteArray ascii(text.size(), Qt::Uninitialized);
    char* out = ascii.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            QString t = text;
            ReplaceUmlauts(t, 2);
            return GermanUpper(t).toUtf8();
        }
        *out++ = char(u >= 'a' && u <= 'z' ? u - 32 : u);
    }
    return ascii;
}

std::vector<GridColumnKind> DetectGridColumnKinds(const StringGrid& grid, const std::vector<int>& columns,
                                                  bool allText)
{
    std::vector<GridColumnKind> kinds(columns.size(), GridColumnKind::Text);
    if (allText)
        return kinds;
    int last = grid.rowCount() - 1;
    if (last >= 1) {
        bool lastEmpty = true;
        for (int c = 0; c < grid.colCount() && lastEmpty; ++c)
            lastEmpty = grid.cell(c, last).isEmpty();
        if (lastEmpty)
            --last;
    }
    for (size_t k = 0; k < columns.size(); ++k) {
        const int col = columns[k];
        if (col < 0 || col >= grid.colCount())
            continue;
        bool number = true;
        double dummy;
        for (int r = 1; r <= last && number; ++r) {
            const QString& cell = grid.cell(col, r);
            number = cell.isEmpty() || sortNumber(cell, dummy);
        }
        if (number) {
            kinds[k] = GridColumnKind::Number;
            continue;
        }
        bool date = true;
        for (int r = 1; r <= last && date; ++r) {
            const QString& cell = grid.cell(col, r);
            date = cell.isEmpty() || passesDateTest(cell);
        }
        kinds[k] = date ? GridColumnKind::Date : GridColumnKind::Text;
    }
    return kinds;
}

int CompareGridRows(const StringGrid& grid, int rowA, int rowB, const std::vector<int>& columns,
                    const std::vector<GridColumnKind>& kinds)
{
    for (size_t k = 0; k < columns.size() && k < kinds.size(); ++k) {
        const int col = columns[k];
        if (col < 0 || col >= grid.colCount())
            continue;
        const int c = compareKeys(makeKey(grid.cell(col, rowA), kinds[k]), makeKey(grid.cell(col, rowB), kinds[k]),
                                  kinds[k]);
        if (c != 0)
            return c;
    }
    return 0;
}

namespace {

// The sort's own form of a cell key, laid out for fast comparison: the first 16 bytes of a text key
// are held in the key itself (big-endian, padded with zero bytes), the rest in the column's bytes.
// Compares exactly as compareKeys on the CellKey of the same cell.
struct SortKey {
    quint64 head0 = 0, head1 = 0;
    double value = 0;
    const char* rest = nullptr;  // the key's bytes from the 17th on
    quint32 len = 0;             // the whole text key's length
    bool empty = true;
};

quint64 bigEndian8(const char* p, qsizetype n)
{
    quint64 v = 0;
    for (qsizetype i = 0; i < 8; ++i)
        v = (v << 8) | (i < n ? quint64(uchar(p[i])) : 0);
    return v;
}

int compareSortKeys(const SortKey& a, const SortKey& b, GridColumnKind kind)
{
    if (a.empty || b.empty)
        return a.empty == b.empty ? 0 : (a.empty ? -1 : 1);
    if (kind != GridColumnKind::Text)
        return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
    if (a.head0 != b.head0)
        return a.head0 < b.head0 ? -1 : 1;
    if (a.head1 != b.head1)
        return a.head1 < b.head1 ? -1 : 1;
    if (a.len > 16 && b.len > 16) {
        // The first 16 bytes are the same: the rest decides, then the length.
        const int c = std::memcmp(a.rest, b.rest, std::min(a.len, b.len) - 16);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    // Equal up to the shorter one's end (the padding of a short key is zero bytes, as are the bytes
    // the other holds there): a proper prefix first.
    return a.len < b.len ? -1 : (a.len > b.len ? 1 : 0);
}

// The keys of rows [from, to) of the sorted range, in `keys` (nc a row); text keys beyond 16 bytes are
// kept in `bytes`, which must not grow once the keys point into it.
void makeSortKeys(const StringGrid& grid, int firstRow, int from, int to, const std::vector<int>& cols,
                  const std::vector<GridColumnKind>& kinds, SortKey* keys, QByteArray& bytes)
{
    const size_t nc = cols.size();
    std::vector<qsizetype> restAt(size_t(to - from) * nc, -1);
    bytes.reserve(bytes.size() + qsizetype(to - from) * qsizetype(nc) * 8);
    QByteArray text;
    for (int i = from; i < to; ++i) {
        for (size_t k = 0; k < nc; ++k) {
            const QString& cell = grid.cell(cols[k], firstRow + i);
            SortKey& key = keys[size_t(i - from) * nc + k];
            key.empty = cell.isEmpty();
            if (key.empty)
                continue;
            if (kinds[k] != GridColumnKind::Text) {
                key.value = makeKey(cell, kinds[k]).value;
                continue;
            }
            // Plain ASCII (most cells): upper-cased straight into the key, without a text of its own.
            const char16_t* u = reinterpret_cast<const char16_t*>(cell.constData());
            const qsizetype len = cell.size();
            qsizetype a = 0;
            while (a < len && u[a] < 0x80)
                ++a;
            if (a == len) {
                char head[16] = {};
                for (qsizetype j = 0; j < len && j < 16; ++j)
                    head[j] = char(u[j] >= 'a' && u[j] <= 'z' ? u[j] - 32 : u[j]);
                key.len = quint32(len);
                key.head0 = bigEndian8(head, 8);
                key.head1 = bigEndian8(head + 8, 8);
                if (len > 16) {
                    restAt[size_t(i - from) * nc + k] = bytes.size();
                    for (qsizetype j = 16; j < len; ++j)
                        bytes.append(char(u[j] >= 'a' && u[j] <= 'z' ? u[j] - 32 : u[j]));
                }
                continue;
            }
            text = GridTextSortKey(cell);
            key.len = quint32(text.size());
            key.head0 = bigEndian8(text.constData(), text.size());
            key.head1 = text.size() > 8 ? bigEndian8(text.constData() + 8, text.size() - 8) : 0;
            if (text.size() > 16) {
                restAt[size_t(i - from) * nc + k] = bytes.size();
                bytes.append(text.constData() + 16, text.size() - 16);
            }
        }
    }
    for (size_t j = 0; j < restAt.size(); ++j)
        if (restAt[j] >= 0)
            keys[j].rest = bytes.constData() + restAt[j];
}

} // namespace

void SortGrid(StringGrid& grid, int firstRow, int lastRow, const std::vector<int>& columns, bool descending,
              bool allText)
{
    const int rows = grid.rowCount();
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, rows - 1);
    const std::vector<int> cols = validColumns(grid, columns);
    if (lastRow <= firstRow || cols.empty())
        return;
    const std::vector<GridColumnKind> kinds = DetectGridColumnKinds(grid, cols, allText);

    // Keys once per row (on several threads for long lists), then an index sort on them; the grid is
    // reordered in one step at the end.
    const size_t nc = cols.size();
    const int n = lastRow - firstRow + 1;
    std::vector<SortKey> keys(size_t(n) * nc);
    const int parts = std::clamp(n / 2000, 1, usableProcessors());
    std::vector<QByteArray> bytes(static_cast<size_t>(parts));
    runInParts(parts, [&](int p) {
        const int from = int(qint64(n) * p / parts), to = int(qint64(n) * (p + 1) / parts);
        makeSortKeys(grid, firstRow, from, to, cols, kinds, keys.data() + size_t(from) * nc, bytes[size_t(p)]);
    });

    std::vector<int> idx(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        idx[size_t(i)] = i;
    auto cmp = [&](int a, int b) {
        const SortKey* ka = &keys[size_t(a) * nc];
        const SortKey* kb = &keys[size_t(b) * nc];
        for (size_t k = 0; k < nc; ++k) {
            const int c = compareSortKeys(ka[k], kb[k], kinds[k]);
            if (c != 0)
                return descending ? c > 0 : c < 0;
        }
        return false;
    };
    std::stable_sort(idx.begin(), idx.end(), cmp);

    bool moved = false;
    std::vector<int> order(static_cast<size_t>(rows - 1));
    for (int r = 1; r < rows; ++r)
        order[size_t(r - 1)] = r;
    for (int i = 0; i < n; ++i) {
        order[size_t(firstRow - 1 + i)] = firstRow + idx[size_t(i)];
        moved = moved || idx[size_t(i)] != i;
    }
    if (moved)
        grid.permuteRows(order);
}
