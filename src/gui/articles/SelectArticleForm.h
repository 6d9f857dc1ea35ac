#pragma once
#include "core/articles/ArticleEditing.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class ArticleDetailPanel;
class FolderArticleStore;
class FontTextMeasurer;
class StringGrid;
class TfrmMainForm;
namespace lists {
class ListTab;
}
namespace Ui {
class TfrmSelectArticleForm;
}

// ---------------------------------------------------------------------------------------------
// Entry for the document editor (a material row's article button):
//
//     if (const auto article = pickArticle()) {
//         description = article->text();   // the name with its line breaks (CR LF)
//         purchasePrice = article->price;  // the net price as the list holds it ("12,50")
//     }
//
// Runs the article picker modally and returns the chosen article, or nothing when the user closed
// the window in any other way than with OK (OK button, Return, double click on a row), or when the
// chosen row is hidden by the filter or empty. Needs the picker made by createArticlePicker() at the
// program's start; without one (or with an override set) see setArticlePickOverride().
std::optional<PickedArticle> pickArticle();
// Tests of other windows answer the pick without the picker window; an empty function removes it.
void setArticlePickOverride(std::function<std::optional<PickedArticle>()> pick);
// ---------------------------------------------------------------------------------------------

// The article picker "Artikel wählen ...": a full article list of its own (its own copy of the
// article grid, filter, detail panel, insert, delete, refresh, saving when a field is left) from
// which the document editor takes an article. Created once at start and kept; its list survives
// between uses until the company changes.
class TfrmSelectArticleForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectArticleForm(TfrmMainForm& mainForm, QWidget* parent = nullptr);
    ~TfrmSelectArticleForm() override;

    // When the picker's list was never filled (two rows), refreshes the main window's article list
    // and copies it (rows, cells, column widths); applies the user's article rights to the buttons and
    // the detail fields; then runs the window modally. True when it was closed with OK.
    bool Execute();
    // The Name and Netto cells of the current row, exactly as the grid holds them.
    void GetSelectedArticle(QString& text, QString& price) const;
    // The article OK hands over: nothing when the current row is hidden or empty.
    std::optional<PickedArticle> chosenArticle() const;
    // Two rows, row 1 emptied (a company switch): the next Execute copies the list again.
    void ClearArticleGrid();

    StringGrid& grid() const { return *m_grid; }
    ArticleEditor& editor() const { return *m_editor; }
    ArticleDetailPanel& panel() const { return *m_panel; }
    QString articleFolder() const;

    // Handlers (run by the controls).
    void edtTopArticleClientFilterChange();
    void btnTopArticleClientClientTopInsertClick();
    void btnTopArticleClientClientTopDeleteClick();
    void btnTopArticleClientClientTopRefreshClick();
    void btnTopArticleClientClientTopOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void afterSelection();
    void applyRights();

    std::unique_ptr<Ui::TfrmSelectArticleForm> m_ui;
    TfrmMainForm& m_main;
    std::unique_ptr<StringGrid> m_grid;
    std::unique_ptr<FolderArticleStore> m_store;
    std::unique_ptr<ArticleEditor> m_editor;
    std::unique_ptr<FontTextMeasurer> m_measurer;
    std::unique_ptr<lists::ListTab> m_list;
    ArticleDetailPanel* m_panel = nullptr;
};

// Creates the picker once and lets a company switch empty its list. Returns the picker.
TfrmSelectArticleForm& createArticlePicker(TfrmMainForm& mainForm);
// The program's way: the picker of `mainForm` is created when pickArticle() first needs it.
void installArticlePicker(TfrmMainForm& mainForm);
// The picker once it is made; nullptr before or after.
TfrmSelectArticleForm* frmSelectArticleForm();
void destroyArticlePicker();
