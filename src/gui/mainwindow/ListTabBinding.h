#pragma once
#include "core/lists/ListTabs.h"
#include "gui/mainwindow/MainForm.h"

#include <QObject>
#include <memory>

class FontTextMeasurer;
class QWidget;

// Binds one record list of the main window to the shared list-tab behaviour: the refresh handler
// (refresh button and first showing), the filter edit, the grid's after-selection, the navigation
// buttons and the button row's layout, each found by its control name. The tab's own code adds its
// after-selection, insert and state-filter hooks through tab().hooks().
class ListTabBinding : public QObject {
    Q_OBJECT
public:
    ListTabBinding(TfrmMainForm& form, TfrmMainForm::List list);
    ~ListTabBinding() override;

    lists::ListTab& tab() { return *m_tab; }
    TfrmMainForm::List list() const { return m_list; }

    // Places the table's buttons that the panel holds (panels without a layout of their own).
    void layoutButtonRow();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TfrmMainForm& m_form;
    TfrmMainForm::List m_list;
    std::unique_ptr<FontTextMeasurer> m_measurer;
    std::unique_ptr<lists::ListTab> m_tab;
    QWidget* m_panel = nullptr;
};

// Places the list's buttons that `panel` holds by the table's button row, unless the panel has a
// layout of its own.
void applyButtonRow(QWidget* panel, const lists::ListSpec& spec);

// The list id of the shared table for a record list of the main window.
lists::ListId listIdOf(TfrmMainForm::List list);

// Binds the five record lists (customers, articles, calculations, invoices, measurements); the
// bindings belong to the form. Returns the binding of a list afterwards with listTabBinding().
void installListTabs(TfrmMainForm& form);
ListTabBinding* listTabBinding(TfrmMainForm& form, TfrmMainForm::List list);
