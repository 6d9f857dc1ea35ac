/*
 * Keeps six detail controls in step with the current row of an article grid and saves them through
 * ArticleEditor when the focus leaves one. showCurrentRow copies cells into the controls, and
 * values() reads them back in column order with memo line breaks escaped. Focus changes anywhere
 * in the application reach onFocusChanged, which finds the control that was left and calls leave;
 * commitFocused does the same for the control that holds the focus. leave recomputes the gross
 * price for the net and VAT fields, saves, and reports changes through afterSave. m_inLeave blocks
 * a nested leave while a message box has moved the focus.
 */
#include "gui/articles/ArticleDetailPanel.h"

#include "core/articles/ArticleEditing.h"
#include "core/common/Formats.h"
#include "core/common/StringGrid.h"
#include "core/common/TextUtils.h"
#include "core/common/UiPorts.h"
#include "core/store/GridLayouts.h"
#include "gui/widgets/FocusLeave.h"
#include "gui/widgets/MemoText.h"
#include "gui/widgets/StandardIcons.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {
// Finds a child by object name anywhere below scope. The assert flags a renamed control in debug
// builds only; in a release build the pointer can be null.
template <class T>
T* control(QWidget* scope, const char* name)
{
    T* w = scope->findChild<T*>(QLatin1String(name));
    Q_ASSERT(w);
    return w;
}
} // namespace

ArticleDetailPanel::ArticleDetailPanel(QWidget* scope, StringGrid& grid, ArticleEditor& editor)
    : QObject(scope), m_scope(scope), m_grid(grid), m_editor(editor),
      m_name(control<QPlainTextEdit>(scope, "memTopArticleClientName")),
      m_net(control<QLineEdit>(scope, "edtTopArticleClientNetto")),
      m_vat(control<QLineEdit>(scope, "edtTopArticleClientUST")),
      m_gross(control<QLineEdit>(scope, "edtTopArticleClientBrutto")),
      m_remark(control<QPlainTextEdit>(scope, "memTopArticleClientRemark")),
      m_lastChange(control<QLineEdit>(scope, "edtTopArticleClientLastChange"))
{
    // controlLeft and controlAmong search only this list, so a control missing from it is never
    // saved on leave.
    m_controls = {m_name, m_net, m_vat, m_gross, m_remark, m_lastChange};
    // The connection has this panel as its receiver, so it ends when the panel is destroyed.
    connect(qApp, &QApplication::focusChanged, this, &ArticleDetailPanel::onFocusChanged);
}

void ArticleDetailPanel::showCurrentRow()
{
    const int row = m_grid.currentRow();
    // Row 0 holds the titles, so only rows 1 to rowCount-1 are shown. For any other row the
    // controls keep their old texts.
    if (row < 1 || row >= m_grid.rowCount())
        return;
    setMemoText(m_name, UnescapeLineBreaks(m_grid.cell(ColArticleName, row)));
    m_net->setText(m_grid.cell(ColArticleNetto, row));
    m_vat->setText(m_grid.cell(ColArticleUST, row));
    m_gross->setText(m_grid.cell(ColArticleBrutto, row));
    setMemoText(m_remark, UnescapeLineBreaks(m_grid.cell(ColArticleRemark, row)));
    m_lastChange->setText(m_grid.cell(ColArticleLastChanged, row));
    // Cursor position 0 shows the start of a long text rather than its end.
    for (QLineEdit* e : {m_net, m_vat, m_gross, m_lastChange})
        e->setCursorPosition(0);
}

QStringList ArticleDetailPanel::values() const
{
    // The order follows the row's columns: leave reads v[ColArticleLastChanged], so reordering
    // these values would break that lookup.
    return {EscapeLineBreaks(memoText(m_name)), m_net->text(), m_vat->text(), m_gross->text(),
            EscapeLineBreaks(memoText(m_remark)), m_lastChange->text()};
}

QWidget* ArticleDetailPanel::detailControlOf(QWidget* w) const
{
    return controlAmong(w, m_controls, m_scope);
}

void ArticleDetailPanel::onFocusChanged(QWidget* old, QWidget* now)
{
    if (m_inLeave)
        return;
    // Only a focus move out of one of the six controls, as controlLeft decides it, leads to a
    // save.
    if (QWidget* left = controlLeft(m_scope, old, now, m_controls))
        ui::guarded([this, left] { leave(left); });
}

bool ArticleDetailPanel::commitFocused()
{
    if (QWidget* left = detailControlOf(QApplication::focusWidget()))
        return leave(left);
    return true;
}

bool ArticleDetailPanel::leave(QWidget* left)
{
    const int row = m_grid.currentRow();
    // True means nothing was lost: either there is no row to save or a save is already running.
    if (m_inLeave || row < 1 || row >= m_grid.rowCount())
        return true;
    // A modal message during the save moves the focus: that must not save again.
    m_inLeave = true;
    // The destructor clears the flag on every return path, including an exception thrown by the
    // save.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_inLeave};

    // The net text is rewritten only when the price step changed it. The gross field always takes
    // the computed value.
    if (left == m_net || left == m_vat) {
        const GrossPrice p = grossPriceOnLeave(m_net->text(), m_vat->text());
        if (m_net->text() != p.net)
            m_net->setText(p.net);
        m_gross->setText(p.gross);
    }
    QStringList v = values();
    // After a save, the last-changed cell is read back from v, so v is kept rather than built
    // again with values().
    const auto result = m_editor.saveOnLeave(v);
    if (result == ArticleEditor::SaveResult::NotCreated) {
        // The new article could not be stored: its row is gone, the panel shows the row now current. The
        // focus goes to the list, not into a field of that other article, which the next keys would change.
        if (afterSave)
            afterSave();
        showCurrentRow();
        if (auto* list = m_scope->findChild<QWidget*>(QStringLiteral("stgTopArticleClientClientClientClient")))
            list->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Any other result leaves the last-change field and the list view unchanged.
    if (result == ArticleEditor::SaveResult::Saved || result == ArticleEditor::SaveResult::NotSaved) {
        m_lastChange->setText(v[ColArticleLastChanged]);
        if (afterSave)
            afterSave();
    }
    // The price counts 0 and the text is stored as typed: the user is told which text that was.
    if (left == m_net || left == m_vat) {
        const QString typed = static_cast<QLineEdit*>(left)->text();
        if (isTypedNoNumber(typed))
            ui::messages().showMessage(notANumberMessage(typed));
    }
    return true;
}

// Each button name is the common prefix plus a word such as "First". A button that is not found is
// skipped, so a scope that lacks some of the buttons is accepted.
void decorateArticleListButtons(QWidget* scope)
{
    QStyle* st = scope->style();
    const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
        {"First", QStyle::SP_MediaSkipBackward}, {"Prior", QStyle::SP_ArrowUp},   {"Next", QStyle::SP_ArrowDown},
        {"Last", QStyle::SP_MediaSkipForward},   {"Insert", QStyle::SP_FileIcon}, {"Delete", QStyle::SP_TrashIcon},
        {"Refresh", QStyle::SP_BrowserReload},   {"OK", QStyle::SP_DialogOkButton}};
    for (const auto& [word, icon] : icons)
        if (auto* b = scope->findChild<QPushButton*>(QStringLiteral("btnTopArticleClientClientTop") + QLatin1String(word)))
            b->setIcon(standardIcon(st, icon));
}
