/*
 * Holds the article lists' grid steps: the gross-price rule, insert and delete on an ArticleEditor
 * whose saving is done by InPlaceEditor, and the picker's filter, copy and selection. Row 0 of
 * each grid is the title row, so every row loop and range check starts at 1. The picker's filter
 * hides rows by giving them height 0, and selectedArticle refuses a hidden current row, so a
 * filtered-out article cannot be chosen.
 */
#include "core/articles/ArticleEditing.h"

#include "core/common/Formats.h"
#include "core/common/StringGrid.h"
#include "core/common/TextUtils.h"
#include "core/common/UiPorts.h"
#include "core/lists/GridFilter.h"
#include "core/store/GridLayouts.h"
#include "core/store/RecordIds.h"

QStringList articleRowValues(const StringGrid& grid, int row)
{
    QStringList v;
    for (int c = ColArticleName; c <= ColArticleLastChanged; ++c)
        v << grid.cell(c, row);
    return v;
}

GrossPrice grossPriceOnLeave(const QString& net, const QString& vat)
{
    const double rate = germanNumberOr(vat, 0.0);
    GrossPrice r;
    double value = 0;
    // Net "5" with VAT "7" gives net "5,00" and gross 107 × 5 / 100 = 5.35, which formatAmount
    // writes with two decimals.
    if (const auto n = parseGermanNumber(net)) {
        value = *n;
        r.net = formatAmount(value);
    } else {
        r.net = net;
    }
    r.gross = formatAmount((rate + 100) * value / 100);
    return r;
}

ArticleEditor::ArticleEditor(StringGrid& grid, ArticleStore& store)
    : m_grid(grid), m_rows(grid, store, ArticleFieldCount, ColArticleId, QStringLiteral("Der neue Artikel wurde nicht angelegt."))
{
}

bool ArticleEditor::currentRowEmpty() const
{
    const int row = m_grid.currentRow();
    return row >= 1 && row < m_grid.rowCount() && !RowHasText(m_grid, row, ColArticleLastChanged);
}

void ArticleEditor::insertTabRow()
{
    AppendGridRow(m_grid, ColArticleId, ColArticleLastChanged);
    // A row taken again without an id gets the next number, so that its first save has a file name.
    const int row = m_grid.currentRow();
    // Only an in-range row whose id cell is still empty gets a number; a row that already has an
    // id keeps it.
    if (row >= 1 && row < m_grid.rowCount() && m_grid.cell(ColArticleId, row).isEmpty())
        m_grid.setCell(ColArticleId, row, GetNextGridNumber(m_grid, ColArticleId));
    // A record that was read always holds text: an empty row has no file yet.
    if (currentRowEmpty())
        noteNewCurrentRow();
}

bool ArticleEditor::insertPickerRow()
{
    const int row = m_grid.currentRow();
    // The same test as currentRowEmpty. An empty current row is reused instead of another row
    // being appended, and false tells the caller that no row was added.
    if (row >= 1 && row < m_grid.rowCount() && !RowHasText(m_grid, row, ColArticleLastChanged)) {
        // The current, empty row is used for the new article.
        noteNewCurrentRow();
        return false;
    }
    const QString id = GetNextGridNumber(m_grid, ColArticleId);
    m_grid.setRowCount(m_grid.rowCount() + 1);
    const int last = m_grid.rowCount() - 1;
    // The new last row must be current before noteNewCurrentRow, because that call marks the
    // current row as new.
    m_grid.setCurrentRow(last);
    m_grid.setCell(ColArticleId, last, id);
    noteNewCurrentRow();
    return true;
}

ArticleEditor::DeleteResult ArticleEditor::deleteCurrent(bool evenWhenHidden)
{
    const int row = m_grid.currentRow();
    if (row < 1 || row >= m_grid.rowCount())
        return DeleteResult::Nothing;
    const QString id = m_grid.cell(ColArticleId, row);
    // All the cheap checks come before the question, so the user is asked only about a row that
    // can actually be deleted.
    if (id.isEmpty() || (m_grid.isRowHidden(row) && !evenWhenHidden))
        return DeleteResult::Nothing;
    if (!ui::messages().ask(articletexts::ConfirmDelete))
        return DeleteResult::Nothing;
    // removeRecord gets both the id and the row, and its result alone decides between Deleted and
    // NotDeleted.
    return m_rows.removeRecord(id, row) ? DeleteResult::Deleted : DeleteResult::NotDeleted;
}

int FilterArticlePickerRows(StringGrid& grid, const QString& text)
{
    const QString needle = GermanUpper(text);
    int first = -1;
    {
        GridUpdate update(grid);
        for (int r = 1; r < grid.rowCount(); ++r) {
            // An empty filter text shows every row. Otherwise the upper-cased text is searched for
            // in every column, id included, so "ab" finds "Tabelle".
            bool shown = needle.isEmpty();
            for (int c = 0; c < grid.colCount() && !shown; ++c)
                shown = GermanUpper(grid.cell(c, r)).contains(needle);
            // Rows are hidden by giving them height 0, not removed, so the row count and the ids
            // stay unchanged.
            grid.setRowHeight(r, shown ? grid.defaultRowHeight() : 0);
            if (shown && first < 0)
                first = r;
        }
    }
    // With only the title row, the current row is left as it is. When nothing matches, the hidden
    // last row becomes current, and selectedArticle then returns nothing.
    if (grid.rowCount() >= 2)
        grid.setCurrentRow(first >= 0 ? first : grid.rowCount() - 1);
    return grid.currentRow();
}

void CopyArticleList(const StringGrid& from, StringGrid& to)
{
    GridUpdate update(to);
    to.setRowCount(from.rowCount());
    // Only the columns both grids have are copied, widths and cells together.
    for (int c = 0; c < from.colCount() && c < to.colCount(); ++c) {
        to.setColWidth(c, from.colWidth(c));
        for (int r = 0; r < from.rowCount(); ++r)
            to.setCell(c, r, from.cell(c, r));
    }
    // Every data row is shown again, which undoes an earlier filter on the target; row 0 keeps its
    // height.
    for (int r = 1; r < to.rowCount(); ++r)
        to.setRowHeight(r, to.defaultRowHeight());
}

QString PickedArticle::text() const
{
    return UnescapeLineBreaks(name);
}

std::optional<PickedArticle> selectedArticle(const StringGrid& grid)
{
    const int row = grid.currentRow();
    if (row < 1 || row >= grid.rowCount() || grid.isRowHidden(row))
        return std::nullopt;
    PickedArticle a{grid.cell(ColArticleName, row), grid.cell(ColArticleNetto, row)};
    if (a.name.isEmpty() && a.price.isEmpty())
        return std::nullopt;
    return a;
}
