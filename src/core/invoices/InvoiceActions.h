#pragma once
#include "core/documents/EditorRequest.h"
#include "core/invoices/InvoiceRules.h"

#include <QHash>
#include <QString>
#include <functional>

class StringGrid;
namespace lists {
class ListTab;
}

// The record actions of the invoices tab and of the three reminder lists: opening an invoice in the
// document editor, deleting it, marking it paid with the thank-you mail, and rebuilding, filtering
// and acting on a reminder list. They work on grid rows and the store and reach the window, the
// editor and the mail program through hooks, so everything here is tested without a window.
namespace invoices {

struct InvoiceHooks {
    // Opens the document editor modally on an existing invoice (edit, first or second reminder);
    // the caller holds the record lock.
    std::function<void(const DocumentEditorRequest&)> openEditor;
    // The invoice road of a new invoice: from the Insert button (`ownInsert`), or from a double click
    // or Select on an empty row.
    std::function<void(bool ownInsert)> newInvoice;
    // Hands a mail to the mail program and waits for it. False when the hand-over was refused (the
    // reason has been said); a program that cannot be started throws ZError.
    std::function<bool(const QString& to, const QString& subject, const QString& body)> sendMail;
    // The current company's "CommonSettings.INI".
    std::function<QString()> settingsFile;
    // Rights, asked where the action runs (unset: allowed).
    std::function<bool()> canCreateInvoice;
    std::function<bool()> canDeleteInvoice;
};

// The paid questions shared by the invoices tab and the reminder lists: "Rechnung als bezahlt
// markieren?", then the amount dialog offering `defaultAmount`. An amount that is no number shows
// invalidAmountText and asks again from the first question. True with the amount as typed; false
// when the user said no or cancelled.
bool askPayment(const QString& defaultAmount, QString& amount);
// "„1-2“ ist kein gültiger Betrag. …" (an empty text: "Eine leere Eingabe ist kein gültiger Betrag. …").
QString invalidAmountText(const QString& entered);

// The thank-you mail's text for invoice row `row` before the placeholders: the company's own text
// (line-break escapes turned back) or the built-in one when the key is missing.
QString thankYouMailTemplate(const QString& settingsFile);
// The text with "[Anrede]", "[Betrag]", "[Nummer]" and "[Datum]" replaced (any letter case) by the
// row's Salutation, Brutto, OrderNumber and PrintDate.
QString thankYouMailText(const QString& templ, const StringGrid& grid, int row);

// The invoices tab: `tab` is the shared list behaviour over the invoice grid.
class InvoiceListActions {
public:
    InvoiceListActions(lists::ListTab& tab, InvoiceHooks hooks);

    // Opens the current invoice in the editor under its record lock; an empty row starts a new one.
    void openCurrent();
    // The insert button: the invoice road of a new invoice.
    void startNewInvoice();
    // Deletes the current invoice after the question; a printed invoice is refused.
    void deleteCurrent();
    // Marks the current invoice paid, re-reads it and offers the thank-you mail.
    void markCurrentPaid();
    // Hands over the thank-you mail for the current row and tells the user.
    void sendThankYouMail();

    InvoiceHooks& hooks() { return m_hooks; }

private:
    lists::ListTab& m_tab;
    InvoiceHooks m_hooks;
};

// One reminder list: `tab` is the shared list behaviour over the list's own grid with the invoice
// list's table entry (its record folder, re-read and record lock); `invoices` is the invoices tab the
// list is built from. What the list's actions write reaches the invoices tab at once: the invoice's
// row there is read again, and the next rebuild moves the invoice into the list it now belongs to.
class ReminderListActions {
public:
    struct ListHooks {
        std::function<void()> refreshInvoices;      // the invoices tab's refresh
        std::function<void()> clearFilter;          // empties the filter edit (runs filterChanged once when it held text)
        std::function<QString()> filterText;
        std::function<void(StringGrid&)> autoSize;  // sizes the columns (unset: they stay)
        std::function<void(const QString&)> setCaption;
    };

    ReminderListActions(ReminderKind kind, lists::ListTab& invoices, lists::ListTab& tab, InvoiceHooks hooks,
                        ListHooks listHooks);

    ReminderKind kind() const { return m_kind; }
    // Rebuilds the list from the invoice grid; `ownRefresh` (the list's refresh button) reads every
    // invoice file again first.
    void rebuild(bool ownRefresh);
    void filterChanged();
    // The next reminder of the current row in the editor (first from the overdue list, second from
    // the others). Afterwards the list's row and the invoice's row on the invoices tab are read again.
    void selectCurrent();
    // Marks the current row's invoice paid: the list's row changes only its State cell, the invoice's
    // row on the invoices tab is read again.
    void markCurrentPaid();
    QString caption() const;

private:
    // After an action on the current row's invoice `id`: its row on the invoices tab is read again
    // (the tab's caption and, for its current row, its detail panel follow). When that read cannot be
    // done and the list's row, as the action left it, no longer belongs in this list, the invoice is
    // remembered with its stale invoice row, so that a rebuild from that row leaves it out.
    void readInvoiceRowAgain(const QString& id);

    // Invoices that left this list through an action here while their invoice row could not be read
    // again: id -> the State and LastChanged texts of that stale row. A rebuild from the same stale row
    // leaves the invoice out.
    QHash<QString, QString> m_staleHere;
    ReminderKind m_kind;
    lists::ListTab& m_invoices;
    lists::ListTab& m_tab;
    InvoiceHooks m_hooks;
    ListHooks m_listHooks;
};

} // namespace invoices
