/*
 * Sets up, for one main window, the article store, editor and detail panel over the article grid,
 * and connects them to the tab's insert and delete buttons and to the shared list hooks. The store
 * gets its folder from articleFolder on each call, so it follows the company selected at that
 * moment. After a save, insert or delete, the grid view is synced from the grid and, for a save or
 * delete, the list caption is recomputed. A selection in the list refreshes the panel. The binding
 * is a child of the form with a fixed object name, and articleTabBinding() finds it by that name.
 */
#include "gui/articles/ArticleTabBinding.h"

#include "core/articles/ArticleEditing.h"
#include "core/articles/ArticleStore.h"
#include "core/common/AppState.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/users/UserRights.h"
#include "gui/articles/ArticleDetailPanel.h"
#include "gui/mainwindow/ListTabBinding.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/mainwindow/tabs/ArticleTab.h"
#include "gui/widgets/GridView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using List = TfrmMainForm::List;

ArticleTabBinding::ArticleTabBinding(TfrmMainForm& form) : QObject(&form), m_form(form)
{
    // articleTabBinding() searches only the form's direct children for exactly this name.
    setObjectName(QStringLiteral("articleTabBinding"));
    StringGrid& grid = form.grid(List::Article);
    // The lambda reads the company list each time it runs, so the folder changes with the selected
    // company without the store being rebuilt.
    m_store = std::make_unique<FolderArticleStore>([this] { return articleFolder(); });
    m_editor = std::make_unique<ArticleEditor>(grid, *m_store);
    QWidget* tab = form.articleTab();
    // The tab owns the panel through its QObject parent. The panel refers to the grid and to the
    // editor this binding owns.
    m_panel = new ArticleDetailPanel(tab, grid, *m_editor);
    m_panel->afterSave = [this] {
        m_form.gridView(List::Article)->syncFromGrid();
        updateCaption();
    };

    auto button = [tab](const char* word) {
        return tab->findChild<QPushButton*>(QStringLiteral("btnTopArticleClientClientTop") + QLatin1String(word));
    };
    decorateArticleListButtons(tab);
    QPushButton* insert = button("Insert");
    // The insert button passes itself as sender, which is what moves the focus into the name memo
    // after the new row appears.
    connect(insert, &QPushButton::clicked, this,
            [this, insert] { ui::guarded([this, insert] { btnTopArticleClientClientTopInsertClick(insert); }); });
    connect(button("Delete"), &QPushButton::clicked, this,
            [this] { ui::guarded([this] { btnTopArticleClientClientTopDeleteClick(); }); });

    // The shared list behaviour with the articles' own steps.
    ListTabBinding* list = listTabBinding(form, List::Article);
    Q_ASSERT(list);
    auto& h = list->tab().hooks();
    h.afterSelection = [this](int) { m_panel->showCurrentRow(); };
    // Passing the filter edit as sender means the focus stays in the filter, because only the
    // insert button's name moves it to the name memo.
    h.insertRecord = [this] { btnTopArticleClientClientTopInsertClick(m_form.filterEdit(List::Article)); };
    // A refresh that did not read from the files keeps the editor's row states, including rows not
    // yet stored.
    h.afterRead = [this](bool read) {
        // Only a list read again from its files has no new rows any more.
        if (read)
            m_editor->forgetRowStates();
    };
}

ArticleTabBinding::~ArticleTabBinding() = default;

QString ArticleTabBinding::articleFolder() const
{
    return recordFolder(appState().dataPath, m_form.companyList()->currentText(), RecordKind::Article);
}

void ArticleTabBinding::updateCaption()
{
    if (ListTabBinding* list = listTabBinding(m_form, List::Article))
        m_form.setListCaption(List::Article, lists::ListCaption(list->tab().spec(), m_form.grid(List::Article)));
}

void ArticleTabBinding::btnTopArticleClientClientTopInsertClick(QObject* sender)
{
    // The right is asked here too: the filter's no-match road reaches this without the button.
    if (!hasRight(Right::ArticleCreate))
        return;
    m_editor->insertTabRow();
    m_form.gridView(List::Article)->syncFromGrid();
    m_panel->showCurrentRow();
    // The sender is compared by object name: the button moves the focus into the name memo, while
    // the filter's road leaves it in the filter.
    if (sender && sender->objectName() == QLatin1String("btnTopArticleClientClientTopInsert"))
        m_panel->nameMemo()->setFocus();
}

void ArticleTabBinding::btnTopArticleClientClientTopDeleteClick()
{
    if (!hasRight(Right::ArticleDelete))
        return;
    // Any result other than Deleted leaves the view, the caption and the panel untouched.
    if (m_editor->deleteCurrent(false) != ArticleEditor::DeleteResult::Deleted)
        return;
    m_form.gridView(List::Article)->syncFromGrid();
    updateCaption();
    m_panel->showCurrentRow();
}

ArticleTabBinding* bindArticleTab(TfrmMainForm& form)
{
    // The form, as QObject parent, owns and deletes the binding.
    return new ArticleTabBinding(form);
}

ArticleTabBinding* articleTabBinding(TfrmMainForm& form)
{
    return form.findChild<ArticleTabBinding*>(QStringLiteral("articleTabBinding"), Qt::FindDirectChildrenOnly);
}
