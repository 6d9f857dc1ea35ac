/*
 * Implements the article picker dialog. One instance is kept in g_picker; pickArticle creates it
 * on first use, from the main window that installArticlePicker recorded. The dialog has its own
 * grid, article store, editor and detail panel. It reads the same company folder as the articles
 * tab and drives its grid through a ListTab built from the picker's list spec. Execute copies the
 * main article list the first time, applies the session's rights and runs the dialog modally;
 * after acceptance chosenArticle gives the selected row. setArticlePickOverride lets any caller
 * replace the dialog with its own pick function.
 */
#include "gui/articles/SelectArticleForm.h"

#include "core/articles/ArticleStore.h"
#include "core/common/AppState.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/lists/ListTabs.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/users/UserRights.h"
#include "gui/articles/ArticleDetailPanel.h"
#include "gui/companies/CompanyActions.h"
#include "gui/mainwindow/ListTabBinding.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/users/RightsApply.h"
#include "gui/widgets/FontTextMeasurer.h"
#include "gui/widgets/GridView.h"
#include "ui_SelectArticleForm.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>

using List = TfrmMainForm::List;

namespace {
// Created once and kept between picks; only destroyArticlePicker deletes it.
TfrmSelectArticleForm* g_picker = nullptr;
// The QPointer becomes null when that main window is destroyed, so pickArticle never builds a
// picker over a window that is gone.
QPointer<TfrmMainForm> g_pickerOwner;  // installArticlePicker's main window
std::function<std::optional<PickedArticle>()> g_pickOverride;
} // namespace

std::optional<PickedArticle> pickArticle()
{
    // With an override set, the dialog is neither created nor shown.
    if (g_pickOverride)
        return g_pickOverride();
    if (!g_picker && g_pickerOwner)
        createArticlePicker(*g_pickerOwner);
    // No picker, or a dialog that is closed without OK, both give nullopt.
    if (!g_picker || !g_picker->Execute())
        return std::nullopt;
    return g_picker->chosenArticle();
}

void setArticlePickOverride(std::function<std::optional<PickedArticle>()> pick)
{
    g_pickOverride = std::move(pick);
}

TfrmSelectArticleForm::TfrmSelectArticleForm(TfrmMainForm& mainForm, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmSelectArticleForm>()), m_main(mainForm),
      m_grid(std::make_unique<StringGrid>())
{
    // setupUi creates the controls whose names the detail panel and the hooks below look up.
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto& u = *m_ui;

    // Two rows at creation: the titles and one empty row.
    applyLayoutTitles(*m_grid, RecordKind::Article);
    const QFontMetrics fm(u.stgTopArticleClientClientClientClient->horizontalHeader()->font());
    // Each column is as wide as its title plus 16 pixels, but never narrower than the grid's
    // default width.
    for (int c = 0; c < m_grid->colCount(); ++c)
        m_grid->setColWidth(c, std::max(m_grid->defaultColWidth(), fm.horizontalAdvance(m_grid->cell(c, 0)) + 16));
    u.stgTopArticleClientClientClientClient->setGrid(m_grid.get());
    u.stgTopArticleClientClientClientClient->setSelectionBehavior(QAbstractItemView::SelectRows);

    // As on the articles tab, the folder is computed on each access from the main window's company
    // list.
    m_store = std::make_unique<FolderArticleStore>([this] { return articleFolder(); });
    m_editor = std::make_unique<ArticleEditor>(*m_grid, *m_store);
    // The dialog owns the panel, and the panel finds the six detail controls by name inside it.
    m_panel = new ArticleDetailPanel(this, *m_grid, *m_editor);
    m_panel->afterSave = [this] { m_ui->stgTopArticleClientClientClientClient->syncFromGrid(); };
    // The measurer works on the picker's own view, so row heights follow the picker's font.
    m_measurer = std::make_unique<FontTextMeasurer>(*u.stgTopArticleClientClientClientClient);

    // The shared list behaviour: refresh (no hour-glass, grid stays, row 1 not emptied, factor 1.3,
    // no caption) and navigation; the filter is the picker's own.
    lists::ListTab::Hooks h;
    QLineEdit* filter = u.edtTopArticleClientFilter;
    h.filterText = [filter] { return filter->text(); };
    h.clearFilter = [filter] { filter->clear(); };
    h.afterSelection = [this](int) { afterSelection(); };
    h.folder = [this] { return articleFolder(); };
    // Only a real read from the files drops the editor's row states, as on the articles tab.
    h.afterRead = [this](bool read) {
        if (read)
            m_editor->forgetRowStates();
    };
    h.measurer = m_measurer.get();
    m_list = std::make_unique<lists::ListTab>(lists::listSpec(lists::ListId::ArticlePicker), *m_grid, std::move(h));

    // The list's buttons take no focus: each first saves the field being edited, so that a typed
    // text is not lost when the row moves.
    auto speed = [this](QPushButton* b, std::function<void()> work) {
        // work is moved into the slot, so each button keeps its own copy of its step.
        connect(b, &QPushButton::clicked, this, [this, work = std::move(work)] {
            ui::guarded([&] {
                // The result is ignored here: the navigation or other step still runs even when a
                // new article could not be stored.
                m_panel->commitFocused();
                work();
            });
        });
    };
    const std::pair<QPushButton*, lists::Navigation> nav[] = {
        {u.btnTopArticleClientClientTopFirst, lists::Navigation::First},
        {u.btnTopArticleClientClientTopPrior, lists::Navigation::Prior},
        {u.btnTopArticleClientClientTopNext, lists::Navigation::Next},
        {u.btnTopArticleClientClientTopLast, lists::Navigation::Last}};
    for (const auto& [button, move] : nav) {
        // A lambda cannot capture a structured binding before C++20, so the value is first copied
        // into n.
        const lists::Navigation n = move;
        speed(button, [this, n] {
            m_list->navigate(n);
            m_ui->stgTopArticleClientClientClientClient->syncFromGrid();
        });
    }
    speed(u.btnTopArticleClientClientTopInsert, [this] { btnTopArticleClientClientTopInsertClick(); });
    speed(u.btnTopArticleClientClientTopDelete, [this] { btnTopArticleClientClientTopDeleteClick(); });
    speed(u.btnTopArticleClientClientTopRefresh, [this] { btnTopArticleClientClientTopRefreshClick(); });
    connect(u.btnTopArticleClientClientTopOK, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { btnTopArticleClientClientTopOKClick(); }); });
    connect(u.stgTopArticleClientClientClientClient, &QAbstractItemView::doubleClicked, this,
            [this] { ui::guarded([this] { btnTopArticleClientClientTopOKClick(); }); });
    connect(u.stgTopArticleClientClientClientClient, &GridView::currentGridRowChanged, this,
            [this] { ui::guarded([this] { afterSelection(); }); });
    connect(filter, &QLineEdit::textChanged, this, [this] { ui::guarded([this] { edtTopArticleClientFilterChange(); }); });
    // Each resize of the button panel lays out the button row again through eventFilter.
    u.pnlTopArticleClientClientTop->installEventFilter(this);
    // Eight buttons share the width of the list: the detail panel stays narrow enough for them.
    u.pnlTopArticleClientRight->setMaximumWidth(300);
    // This is the starting size only; Execute then centres the frame on the primary screen.
    resize(1000, 600);
}

TfrmSelectArticleForm::~TfrmSelectArticleForm() = default;

QString TfrmSelectArticleForm::articleFolder() const
{
    return recordFolder(appState().dataPath, m_main.companyList()->currentText(), RecordKind::Article);
}

bool TfrmSelectArticleForm::eventFilter(QObject* watched, QEvent* e)
{
    // applyButtonRow arranges the buttons for the panel's new width. The event is then passed on
    // unchanged.
    if (watched == m_ui->pnlTopArticleClientClientTop && e->type() == QEvent::Resize)
        applyButtonRow(m_ui->pnlTopArticleClientClientTop, lists::listSpec(lists::ListId::ArticlePicker));
    return QDialog::eventFilter(watched, e);
}

void TfrmSelectArticleForm::afterSelection()
{
    m_panel->showCurrentRow();
}

void TfrmSelectArticleForm::applyRights()
{
    // The same rights as on the articles tab: insert and the detail fields need ArticleCreate, the
    // delete ArticleDelete.
    const bool create = hasRight(Right::ArticleCreate);
    m_ui->btnTopArticleClientClientTopInsert->setEnabled(create);
    m_ui->btnTopArticleClientClientTopDelete->setEnabled(hasRight(Right::ArticleDelete));
    EnablePanelEditors(create, m_ui->pnlTopArticleClientRightClient);
}

bool TfrmSelectArticleForm::Execute()
{
    // For example, after a company switch ClearArticleGrid sets the count back to 2, so the next
    // Execute copies the new company's list.
    if (m_grid->rowCount() == 2) {
        // Never filled since the start or the last company switch: the main list is read again and
        // copied, whether it was loaded or not.
        m_main.refresh(List::Article);
        CopyArticleList(m_main.grid(List::Article), *m_grid);
        m_editor->forgetRowStates();
        // Row 1 is selected only when at least one article row exists after the copy.
        if (m_grid->rowCount() > 1)
            m_grid->setCurrentRow(1);
        m_ui->stgTopArticleClientClientClientClient->syncFromGrid();
        afterSelection();
    }
    // Rights are applied on every open, because the session's rights may have changed through a
    // new login or the rights panel.
    applyRights();
    // primaryScreen can be null, and the dialog then keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    // Only Accepted, which comes from the OK handler's accept(), counts as a pick.
    return exec() == QDialog::Accepted;
}

// Outside rows 1 to rowCount-1, both outputs are empty.
void TfrmSelectArticleForm::GetSelectedArticle(QString& text, QString& price) const
{
    const int row = m_grid->currentRow();
    const bool inGrid = row >= 1 && row < m_grid->rowCount();
    text = inGrid ? m_grid->cell(ColArticleName, row) : QString();
    price = inGrid ? m_grid->cell(ColArticleNetto, row) : QString();
}

std::optional<PickedArticle> TfrmSelectArticleForm::chosenArticle() const
{
    // The pick comes from the grid's current row, whatever the detail controls show.
    return selectedArticle(*m_grid);
}

void TfrmSelectArticleForm::ClearArticleGrid()
{
    // Returns the grid to its state at creation: the titles plus one cleared row at default
    // height, so the next Execute reloads.
    m_grid->setRowCount(2);
    m_grid->clearRow(1);
    m_grid->setRowHeight(1, m_grid->defaultRowHeight());
    m_grid->setCurrentRow(1);
    m_editor->forgetRowStates();
    m_ui->stgTopArticleClientClientClientClient->syncFromGrid();
    afterSelection();
}

void TfrmSelectArticleForm::edtTopArticleClientFilterChange()
{
    // The filter works on the grid in place, and the panel then shows whatever row is current.
    FilterArticlePickerRows(*m_grid, m_ui->edtTopArticleClientFilter->text());
    m_ui->stgTopArticleClientClientClientClient->syncFromGrid();
    afterSelection();
}

void TfrmSelectArticleForm::btnTopArticleClientClientTopInsertClick()
{
    if (!hasRight(Right::ArticleCreate))
        return;
    m_editor->insertPickerRow();
    m_ui->stgTopArticleClientClientClientClient->syncFromGrid();
    afterSelection();
    // Unlike on the articles tab, the name memo always gets the focus after an insert here.
    m_panel->nameMemo()->setFocus();
}

void TfrmSelectArticleForm::btnTopArticleClientClientTopDeleteClick()
{
    if (!hasRight(Right::ArticleDelete))
        return;
    // Any result other than Deleted leaves the view and the panel untouched.
    if (m_editor->deleteCurrent(true) != ArticleEditor::DeleteResult::Deleted)
        return;
    m_ui->stgTopArticleClientClientClientClient->syncFromGrid();
    afterSelection();
}

void TfrmSelectArticleForm::btnTopArticleClientClientTopRefreshClick()
{
    m_list->refresh();
    // The view is synced even when the refresh changed nothing, so it always matches the grid.
    m_ui->stgTopArticleClientClientClientClient->syncFromGrid();
}

void TfrmSelectArticleForm::btnTopArticleClientClientTopOKClick()
{
    // Return presses OK without moving the focus: the field being edited is saved first. A new article
    // that could not be stored is gone again: no other article is handed over in its place.
    if (!m_panel->commitFocused())
        return;
    accept();
}

TfrmSelectArticleForm& createArticlePicker(TfrmMainForm& mainForm)
{
    // Only the first call builds the dialog and sets clearArticlePicker; later calls return the
    // same dialog whatever main window they are given.
    if (!g_picker) {
        g_picker = new TfrmSelectArticleForm(mainForm);
        // The QPointer turns null once the dialog is deleted, so a later company switch does not
        // touch a deleted picker.
        const QPointer<TfrmSelectArticleForm> picker(g_picker);
        // Without a CompanyActions child in the main window, nothing clears the picker when the
        // company changes.
        if (auto* actions = mainForm.findChild<CompanyActions*>())
            actions->clearArticlePicker = [picker] {
                if (picker)
                    picker->ClearArticleGrid();
            };
    }
    return *g_picker;
}

void installArticlePicker(TfrmMainForm& mainForm)
{
    // Only the window is recorded; the dialog is built on the first pickArticle.
    g_pickerOwner = &mainForm;
}

TfrmSelectArticleForm* frmSelectArticleForm()
{
    // Null until the first pick or createArticlePicker, and again after destroyArticlePicker.
    return g_picker;
}

void destroyArticlePicker()
{
    // Clearing g_pickerOwner as well means pickArticle builds no new picker until
    // installArticlePicker is called again.
    delete g_picker;
    g_picker = nullptr;
    g_pickerOwner = nullptr;
}
