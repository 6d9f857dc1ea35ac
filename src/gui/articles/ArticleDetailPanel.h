#pragma once
#include <QObject>
#include <QStringList>
#include <functional>

class ArticleEditor;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class StringGrid;

// The article detail panel of the articles tab and of the article picker: the six controls
// `memTopArticleClientName`, `edtTopArticleClientNetto`, `edtTopArticleClientUST`,
// `edtTopArticleClientBrutto`, `memTopArticleClientRemark`, `edtTopArticleClientLastChange` over one
// article list. It shows the list's current row and saves it when the user leaves one of the six
// controls (within the panel's window) and something differs; leaving the net or the VAT field first
// computes the gross price, and after the save names a text in it that is no number.
class ArticleDetailPanel : public QObject {
    Q_OBJECT
public:
    // `scope` holds the six controls (found by name); grid and editor must outlive the panel.
    ArticleDetailPanel(QWidget* scope, StringGrid& grid, ArticleEditor& editor);

    // After-selection: the current row's cells into the six controls.
    void showCurrentRow();
    // The six values as the row would hold them (memo texts with their line breaks escaped).
    QStringList values() const;
    // Leaving a detail control: the gross price when `left` is the net or VAT field, then the save.
    // False when the row was a new article that could not be stored and is gone again (the message has
    // been shown; the current row is another one now).
    bool leave(QWidget* left);
    // Saves the detail control that has the focus, as leaving it would (a button that takes no focus
    // runs this first, so that a typed text is not lost); false as for leave().
    bool commitFocused();
    // The detail control that a widget is or belongs to; nullptr when it is none of the six.
    QWidget* detailControlOf(QWidget* w) const;
    QPlainTextEdit* nameMemo() const { return m_name; }

    // Runs after a save changed the row, or dropped a new one that could not be stored (caption, grid
    // view).
    std::function<void()> afterSave;

private:
    void onFocusChanged(QWidget* old, QWidget* now);

    QWidget* m_scope;
    StringGrid& m_grid;
    ArticleEditor& m_editor;
    QPlainTextEdit* m_name;
    QLineEdit* m_net;
    QLineEdit* m_vat;
    QLineEdit* m_gross;
    QPlainTextEdit* m_remark;
    QLineEdit* m_lastChange;
    QList<QWidget*> m_controls;
    bool m_inLeave = false;
};

// Icons beside the short captions of the article list's buttons (`btnTopArticleClientClientTop`
// First ... Refresh, OK) that `scope` holds, as on the customers tab.
void decorateArticleListButtons(QWidget* scope);
