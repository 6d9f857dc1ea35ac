#pragma once
#include <QObject>
#include <memory>

class TfrmMainForm;
class FolderArticleStore;
class ArticleEditor;
class ArticleDetailPanel;

// Binds the articles tab of the main window: the article grid, the store of the current company's
// article folder, the detail panel (saved when a field is left, the gross price on leaving the net
// or VAT field), insert and delete with the user's rights, and the shared list behaviour (refresh,
// filter, selection, navigation; a filter that shows nothing makes a new article).
class ArticleTabBinding : public QObject {
    Q_OBJECT
public:
    explicit ArticleTabBinding(TfrmMainForm& form);
    ~ArticleTabBinding() override;

    // The article folder of the current company (DataPath + "DataBase/" + company + "/Article/").
    QString articleFolder() const;
    ArticleEditor& editor() const { return *m_editor; }
    ArticleDetailPanel& panel() const { return *m_panel; }

    // Handlers (also run by the buttons). Insert and delete ask the user's rights.
    void btnTopArticleClientClientTopInsertClick(QObject* sender);
    void btnTopArticleClientClientTopDeleteClick();

private:
    void updateCaption();

    TfrmMainForm& m_form;
    std::unique_ptr<FolderArticleStore> m_store;
    std::unique_ptr<ArticleEditor> m_editor;
    ArticleDetailPanel* m_panel = nullptr;
};

// Creates the binding as a child of the main window; articleTabBinding() finds it afterwards.
ArticleTabBinding* bindArticleTab(TfrmMainForm& form);
ArticleTabBinding* articleTabBinding(TfrmMainForm& form);
