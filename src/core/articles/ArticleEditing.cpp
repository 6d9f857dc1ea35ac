#include "core/articles/ArticleEditing.h"

#include "core/common/Formats.h"
#include "core/common/Seams.h"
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
    if (const auto n = parseGermanNumber(net)) {
        value = *n;
        r.net = formatAmount(value);
    } else {
        r.net = net;
    }
    r.gross = formatAmount((rate + 100) * value / 100);
    return r;
}

ArticleEditor::ArticleEditor(StringGrid& grid, ArticleStore& store) : m_grid(grid), m_store(store) {}

ArticleEditor::SaveResult ArticleEditor::saveOnLeave(QStringList& values)
{
    Q_ASSERT(values.size() == ArticleFieldCount);
    const int row = m_grid.currentRow();
    if (row < 1 || row >= m_grid.rowCount())
        return SaveResult::Unchanged;
    QString id = m_grid.cell(ColArticleId, row);
    if (articleRowValues(m_grid, row) == values && !(m_unsavedIds.contains(id) && !id.isEmpty()))
        return SaveResult::Unchanged;

    if (id.isEmpty()) {
        if (row != 1) {
            // Nothing is written without an id: the record would have no file name.
            ui::messages().showMessage(articletexts::NoId);
            return SaveResult::NoId;
        }
        id = QStringLiteral("1");
        m_grid.setCell(ColArticleId, row, id);
        m_newIds.insert(id);
    }

    values[ColArticleLastChanged] = formatDateTime(appClock().now());
    for (int c = 0; c < ArticleFieldCount; ++c)
        m_grid.setCell(c, row, values[c]);

    // Until the write succeeds the row counts as unsaved, also when the store throws.
    m_unsavedIds.insert(id);
    ArticleLockInfo lock;
    bool ok;
    if (m_newIds.contains(id)) {
        QString written = id;
        ok = m_store.writeNew(written, values, lock);
        if (ok) {
            m_newIds.remove(id);
            m_unsavedIds.remove(id);
            if (written != id)
                m_grid.setCell(ColArticleId, row, written);
        }
    } else {
        ok = m_store.write(id, values, lock);
        if (ok)
            m_unsavedIds.remove(id);
    }
    if (!ok) {
        if (lock.folder.isEmpty())
            lock.folder = m_store.folder();
        m_store.showFolderLockMessage(lock);
        return SaveResult::NotSaved;
    }
    return SaveResult::Saved;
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
    if (row >= 1 && row < m_grid.rowCount() && m_grid.cell(ColArticleId, row).isEmpty())
        m_grid.setCell(ColArticleId, row, GetNextGridNumber(m_grid, ColArticleId));
    // A record that was read always holds text: an empty row has no file yet.
    if (currentRowEmpty())
        noteNewCurrentRow();
}

bool ArticleEditor::insertPickerRow()
{
    const int row = m_grid.currentRow();
    if (row >= 1 && row < m_grid.rowCount() && !RowHasText(m_grid, row, ColArticleLastChanged)) {
        // The current, empty row is used for the new article.
        noteNewCurrentRow();
        return false;
    }
    const QString id = GetNextGridNumber(m_grid, ColArticleId);
    m_grid.setRowCount(m_grid.rowCount() + 1);
    const int last = m_grid.rowCount() - 1;
    m_grid.setCurrentRow(last);
    m_grid.setCell(ColArticleId, last, id);
    noteNewCurrentRow();
    return true;
}

void ArticleEditor::noteNewCurrentRow()
{
    const int row = m_grid.currentRow();
    if (row < 1 || row >= m_grid.rowCount())
        return;
    const QString id = m_grid.cell(ColArticleId, row);
    if (!id.isEmpty())
        m_newIds.insert(id);
}

void ArticleEditor::forgetRowStates()
{
    m_newIds.clear();
    m_unsavedIds.clear();
}

ArticleEditor::DeleteResult ArticleEditor::deleteCurrent(bool evenWhenHidden)
{
    const int row = m_grid.currentRow();
    if (row < 1 || row >= m_grid.rowCount())
        return DeleteResult::Nothing;
    const QString id = m_grid.cell(ColArticleId, row);
    if (id.isEmpty() || (m_grid.isRowHidden(row) && !evenWhenHidden))
        return DeleteResult::Nothing;
    if (!ui::messages().ask(articletexts::ConfirmDelete))
        return DeleteResult::Nothing;
    ArticleLockInfo lock;
    if (!m_store.remove(id, lock)) {
        if (lock.folder.isEmpty())
            lock.folder = m_store.folder();
        m_store.showFolderLockMessage(lock);
        return DeleteResult::NotDeleted;
    }
    m_newIds.remove(id);
    m_unsavedIds.remove(id);
    if (m_grid.rowCount() < 3)
        m_grid.clearRow(1);
    else
        m_grid.deleteRow(row);
    return DeleteResult::Deleted;
}

int FilterArticlePickerRows(StringGrid& grid, const QString& text)
{
    const QString needle = GermanUpper(text);
    int first = -1;
    {
        GridUpdate update(grid);
        for (int r = 1; r < grid.rowCount(); ++r) {
            bool shown = needle.isEmpty();
            for (int c = 0; c < grid.colCount() && !shown; ++c)
                shown = GermanUpper(grid.cell(c, r)).contains(needle);
            grid.setRowHeight(r, shown ? grid.defaultRowHeight() : 0);
            if (shown && first < 0)
                first = r;
        }
    }
    if (grid.rowCount() >= 2)
        grid.setCurrentRow(first >= 0 ? first : grid.rowCount() - 1);
    return grid.currentRow();
}

void CopyArticleList(const StringGrid& from, StringGrid& to)
{
    GridUpdate update(to);
    to.setRowCount(from.rowCount());
    for (int c = 0; c < from.colCount() && c < to.colCount(); ++c) {
        to.setColWidth(c, from.colWidth(c));
        for (int r = 0; r < from.rowCount(); ++r)
            to.setCell(c, r, from.cell(c, r));
    }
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
