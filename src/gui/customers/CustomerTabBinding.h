#pragma once
#include <QObject>
#include <memory>

class TfrmMainForm;
class FolderCustomerStore;
class CustomerLinkedLists;

// Binds the customers tab to the main window: the customer grid, the store of the current
// company's customer folder, the other lists of the delete's link rule, the top label and the
// current-customer line, the shared list behaviour (refresh, filter, selection, navigation) with
// the customers' own steps, and the view buttons.
class CustomerTabBinding : public QObject {
    Q_OBJECT
public:
    explicit CustomerTabBinding(TfrmMainForm& form);
    ~CustomerTabBinding() override;

    // The customer folder of the current company (DataPath + "DataBase/" + company + "/Customer/").
    QString customerFolder() const;
    // Shows the customer's calculations (0), invoices (1) or measurements (2) on their tab.
    void showCustomerDocuments(int target, const QString& id);

private:
    TfrmMainForm& m_form;
    std::unique_ptr<FolderCustomerStore> m_store;
    std::unique_ptr<CustomerLinkedLists> m_links;
};

// Creates the binding as a child of the main window.
CustomerTabBinding* bindCustomerTab(TfrmMainForm& form);
