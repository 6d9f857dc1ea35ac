#pragma once
#include "core/lists/InPlaceEditing.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class StringGrid;

// Articles are edited in place, on the articles tab and in the article picker, each on its own copy
// of the article list (a StringGrid with the article columns Name .. Id). This is the logic of both,
// without any widget: the gross price, saving a row when a detail field is left, inserting and
// deleting, and the picker's own filter, copy and choice.

// The six values of the detail panel in column order: Name, Netto, UST, Brutto, Remark,
// LastChanged. Name and Remark carry the line-break escapes "<#13>"/"<#10>" as the cells do.
constexpr int ArticleFieldCount = 6;
QStringList articleRowValues(const StringGrid& grid, int row);

// Leaving the net or the VAT field: the net text rewritten with two decimals when it is a number
// (else kept as typed and counted 0), and the gross price (vat + 100) x net / 100 with two decimals;
// a VAT text that is no number counts 0 and is never rewritten. "10" and "19" give "10,00" and
// "11,90"; "abc" gives "abc" and "0,00".
struct GrossPrice {
    QString net;
    QString gross;
};
GrossPrice grossPriceOnLeave(const QString& net, const QString& vat);

// The article lists' store is the in-place lists' store of the article folder.
using ArticleLockInfo = RecordLockInfo;
using ArticleStore = InPlaceRecordStore;

// Saving, inserting and deleting on one article list.
class ArticleEditor {
public:
    ArticleEditor(StringGrid& grid, ArticleStore& store);

    using SaveResult = InPlaceEditor::SaveResult;
    // Leaving a detail field with the panel's six values (the gross price already computed): the
    // in-place save (InPlaceEditor::saveOnLeave), a new row's first write raising its id past
    // existing files.
    SaveResult saveOnLeave(QStringList& values) { return m_rows.saveOnLeave(values); }

    // The articles tab's insert: a new row with the next id (or the empty row taken again).
    void insertTabRow();
    // The picker's insert: only when the current row holds text, a row with the next id is appended
    // and becomes current; true when it was.
    bool insertPickerRow();
    // The current row was made by an insert: its first save writes a new record.
    void noteNewCurrentRow() { m_rows.noteNewCurrentRow(); }
    // After the list was read again (or copied): no row is new or unsaved any more.
    void forgetRowStates() { m_rows.forgetRowStates(); }
    bool isNewRecord(const QString& id) const { return m_rows.isNewRecord(id); }

    enum class DeleteResult { Nothing, NotDeleted, Deleted };
    // Asks "Soll der Artikel wirklich gelöscht werden?" and deletes the current row's record file,
    // then the row (with fewer than three rows, row 1 is emptied). Nothing happens without an id or
    // when the question is not answered with "Ja"; a row hidden by the filter is deleted only when
    // `evenWhenHidden` (the picker) is set.
    DeleteResult deleteCurrent(bool evenWhenHidden);

private:
    bool currentRowEmpty() const;

    StringGrid& m_grid;
    InPlaceEditor m_rows;
};

// --- The article picker's own steps ---------------------------------------------------------

// The picker's filter: rows 1.. are shown when the text is empty or found (any letter case) in any
// of their cells, else hidden. With at least two rows the first shown row becomes current, or the
// last row when none is shown. No row is ever added. Returns the current row.
int FilterArticlePickerRows(StringGrid& grid, const QString& text);

// The picker's copy of the main article list: row count, every cell (title row included) and the
// column widths; every row shown.
void CopyArticleList(const StringGrid& from, StringGrid& to);

// The article chosen in the picker: the Name and Netto cells of the current row exactly as they
// stand (the name with its "<#13>"/"<#10>" escapes, the price in the German number format).
struct PickedArticle {
    QString name;   // the Name cell, escaped
    QString price;  // the Netto cell
    // The name with the escapes turned back into CR and LF, as a position's description takes it.
    QString text() const;
};
// Nothing when the current row is hidden by the filter or holds neither name nor price: OK must
// not hand over an article the user does not see.
std::optional<PickedArticle> selectedArticle(const StringGrid& grid);

// Message texts of the article lists.
namespace articletexts {
inline const QString ConfirmDelete = QStringLiteral("Soll der Artikel wirklich gelöscht werden?");
} // namespace articletexts
