#pragma once
#include "core/customers/CustomerEditing.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QButtonGroup;
class QGroupBox;
class StringGrid;

namespace Ui {
class CustomerTab;
}

// The customers tab: the customer grid with its button row, the filter with the state filter,
// and the detail panel in which the selected customer is edited in place. A detail field is saved
// when the user leaves it and something differs from the grid row.
class CustomerTab : public QWidget {
    Q_OBJECT
public:
    explicit CustomerTab(QWidget* parent = nullptr);
    ~CustomerTab() override;

    // The controls as the .ui file creates them.
    Ui::CustomerTab* ui() const { return m_ui.get(); }

    // Where the tab meets the rest of the program. Unset hooks do nothing (rights: allowed).
    struct Hooks {
        std::function<QString()> companyName;                // text of the company list
        std::function<void(const QString&)> setTopLabel;      // lblTop
        std::function<void(const QString&)> setCurrentLine;   // CurrentCustomerLine
        // The list machinery of the customer grid.
        std::function<void()> appendRow;                      // new record row (id and LastChanged columns)
        std::function<void()> filterChange;                   // filter with the state filter (state radio group)
        std::function<void()> updateCaption;                  // count in the tab caption
        // Rights of the logged-in user.
        std::function<bool()> canCreateCalculation, canCreateInvoice, canCreateMeasuring;
        std::function<bool()> canViewCalculation, canViewInvoice, canViewMeasuring;
        std::function<bool()> canCreateCustomer, canDeleteCustomer;
        // Roads of other tabs, started with the chosen code (0 offer, 1 invoice, 2 measurement).
        std::function<void(int)> startDocument;
        // Shows the customer's calculations (0), invoices (1) or measurements (2).
        std::function<void(int, const QString&)> showCustomerDocuments;
        std::function<void()> sendMail;
        std::function<void(const QString&)> plainError;       // unset: ui::messages().plainMessage
    };
    Hooks& hooks() { return m_hooks; }

    // The customer grid, the store of the current company's customer folder and the lists of the
    // link rule. The tab keeps pointers; they must outlive it or be set again.
    void bind(StringGrid* grid, CustomerStore* store, CustomerLinkedLists* links);
    CustomerEditor* editor() const { return m_editor.get(); }
    StringGrid* grid() const { return m_grid; }

    // The four kind names of the company (items of the kind radio group).
    void setCustomerKindNames(const QStringList& names);
    // State filter: 0 "Alle", 1..4 the states "Aktiv" .. "Anderes".
    int stateFilterIndex() const;
    void resetStateFilter();  // "Alle", as every refresh does
    QString currentCustomerLine() const { return m_currentLine; }

    // The fourteen panel values as the row would hold them.
    QStringList panelValues() const;

    // Handlers.
    void stgTopCustomerClientClientClientClientAfterSelection();
    void edtTopCustomerClientExit(QWidget* left);
    void btnTopCustomerClientClientTopInsertClick(QObject* sender);
    void btnTopCustomerClientClientTopDeleteClick();
    void btnTopCustomerClientClientTopToBillClick();
    void btnTopCustomerClientViewCalculationsInvoicesClick(QObject* sender);
    // Current-customer line and top label from the panel.
    void rebuildCustomerLine();

    // The detail control that a focus widget belongs to (a radio button belongs to its group), or
    // nullptr when it is none of the fourteen.
    QWidget* detailControlOf(QWidget* w) const;

private:
    void onFocusChanged(QWidget* old, QWidget* now);
    template <class F>
    void guarded(F&& f);
    void setGroupIndex(QButtonGroup* group, int index);

    std::unique_ptr<Ui::CustomerTab> m_ui;
    Hooks m_hooks;
    StringGrid* m_grid = nullptr;
    CustomerStore* m_store = nullptr;
    CustomerLinkedLists* m_links = nullptr;
    std::unique_ptr<CustomerEditor> m_editor;
    QButtonGroup* m_status = nullptr;
    QButtonGroup* m_kind = nullptr;
    QButtonGroup* m_stateFilter = nullptr;
    QList<QWidget*> m_detailControls;  // the fourteen, in table order
    QString m_currentLine;
    bool m_inExit = false;
};
