#pragma once
#include "core/invoices/InvoiceActions.h"
#include "core/lists/ListTabs.h"

#include <QObject>
#include <array>
#include <memory>

class TfrmMainForm;
class FontTextMeasurer;
class QWidget;

// Binds the invoices tab and the three reminder lists of the tab "Mahnungen" to the main window:
// detail panels, the status filter, the row colours, open, delete, paid and the thank-you mail,
// and the reminder lists' rebuild, filter, next reminder and paid action.
class InvoiceTabBinding : public QObject {
    Q_OBJECT
public:
    explicit InvoiceTabBinding(TfrmMainForm& form);
    ~InvoiceTabBinding() override;

    // The program's editor, mail program and invoice road plug in here.
    invoices::InvoiceHooks& hooks() { return m_hooks; }

    invoices::InvoiceListActions& invoiceActions() { return *m_invoiceActions; }
    invoices::ReminderListActions& reminderActions(invoices::ReminderKind kind)
    {
        return *m_reminders[size_t(kind)].actions;
    }

    // Fills a detail panel from its grid's current row (the after-selection handlers).
    void showInvoiceRow();
    void showReminderRow(invoices::ReminderKind kind);

private:
    struct Reminder {
        lists::ListSpec spec;
        std::unique_ptr<lists::ListTab> tab;
        std::unique_ptr<invoices::ReminderListActions> actions;
        std::unique_ptr<FontTextMeasurer> measurer;
        QWidget* panel = nullptr;
    };
    invoices::InvoiceHooks liveHooks();
    void bindInvoiceTab();
    void bindReminder(invoices::ReminderKind kind);
    bool eventFilter(QObject* watched, QEvent* e) override;

    TfrmMainForm& m_form;
    invoices::InvoiceHooks m_hooks;
    std::unique_ptr<invoices::InvoiceListActions> m_invoiceActions;
    std::array<Reminder, 3> m_reminders;
};

// Creates the binding as a child of the main window.
InvoiceTabBinding* bindInvoiceTab(TfrmMainForm& form);
InvoiceTabBinding* invoiceTabBinding(TfrmMainForm& form);
