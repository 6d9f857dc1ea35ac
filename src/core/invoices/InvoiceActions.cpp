#include "core/invoices/InvoiceActions.h"

#include "core/common/AppState.h"
#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/common/TextUtils.h"
#include "core/common/UiPorts.h"
#include "core/lists/GridFilter.h"
#include "core/lists/GridSort.h"
#include "core/lists/ListTabs.h"
#include "core/settings/CommonSettings.h"
#include "core/store/GridLayouts.h"
#include "core/store/LockDialogs.h"
#include "core/store/Locks.h"
#include "core/store/RecordWriters.h"

namespace invoices {

namespace {

const QString kAmountChars = QStringLiteral("0123456789-,\b");

// The grid's current row when it is a row of the list, else -1.
int currentListRow(const StringGrid& g)
{
    const int row = g.currentRow();
    return row >= 1 && row < g.rowCount() ? row : -1;
}

// The current row's invoice id, or an empty text when the current row is none of the list.
QString currentId(const StringGrid& g)
{
    const int row = currentListRow(g);
    return row < 0 ? QString() : g.cell(ColInvoiceId, row);
}

bool rowIsEmpty(const StringGrid& g, int row)
{
    return row < 1 || row >= g.rowCount() || !RowHasText(g, row, ColInvoiceLastChanged);
}

// The editor hand-over of the existing invoice in a grid row: the address block, remark and
// customer; the numbers of a cell that is no whole number are 14, -1, -1 and 1.
DocumentEditorRequest editorCallFromRow(const StringGrid& g, int row)
{
    DocumentEditorRequest c;
    c.isInvoiceKind = true;
    c.isExisting = true;
    c.dataRoot = appState().dataPath;
    c.sourceId = c.targetId = g.cell(ColInvoiceId, row);
    c.customerId = g.cell(ColInvoiceCustomerID, row);
    takeAddressBlock(c, g, row, ColInvoiceFirma);
    c.remark = g.cell(ColInvoiceRemark, row);
    c.respite = wholeNumberOr(g.cell(ColInvoiceRespite, row), 14);
    c.discount = wholeNumberOr(g.cell(ColInvoiceDiscount, row), -1);
    c.discountDays = wholeNumberOr(g.cell(ColInvoiceDiscountDays, row), -1);
    c.state = wholeNumberOr(g.cell(ColInvoiceState, row), 1);
    return c;
}

bool allowed(const std::function<bool()>& right)
{
    return !right || right();
}

// Writes the payment of invoice `id` into its record (the caller holds the record lock). False when
// the folder lock could not be had (the message has been shown).
bool writePayment(const QString& folder, const QString& id, const QString& amount, QString& newState)
{
    QDateTime since;
    QString worker;
    if (!WriteInvoicePayment(id, folder, GetLocalComputerName(), formatDateTime(appClock().now()), amount,
                             InvoiceStatePayed, newState, since, worker)) {
        ShowFolderLockMessage(folder, worker, since);
        return false;
    }
    return true;
}

// What tells an invoice row read before an action (a payment, a reminder) from one read after it.
QString staleKey(const StringGrid& g, int row)
{
    return g.cell(ColInvoiceState, row) + QLatin1Char('\x1f') + g.cell(ColInvoiceLastChanged, row);
}

// Opens the current row's invoice in the editor under its record lock. The row is read again under
// the lock first, so that bits written meanwhile (a payment on another computer, or from a reminder
// list) reach the editor and are not written back stale; `complete` finishes the hand-over from the
// fresh row. Afterwards the row is read again and shown; `after` runs in between, still under the lock.
void editCurrentUnderLock(lists::ListTab& tab, const InvoiceHooks& hooks,
                          const std::function<void(DocumentEditorRequest&, const QString& stateCell)>& complete,
                          const std::function<void()>& after = {})
{
    StringGrid& g = tab.grid();
    tab.withRecordLock(g.cell(ColInvoiceId, g.currentRow()), [&] {
        if (!tab.rereadCurrentRecord())
            return;
        DocumentEditorRequest call = editorCallFromRow(g, g.currentRow());
        if (complete)
            complete(call, g.cell(ColInvoiceState, g.currentRow()));
        if (hooks.openEditor)
            hooks.openEditor(call);
        tab.rereadCurrentRecord();
        if (after)
            after();
        if (tab.hooks().afterSelection)
            tab.hooks().afterSelection(g.currentRow());
    });
}

} // namespace

bool askPayment(const QString& defaultAmount, QString& amount)
{
    for (;;) {
        if (!ui::messages().ask(QStringLiteral("Rechnung als bezahlt markieren?")))
            return false;
        QString entered;
        if (!ui::stringInput().execute(QStringLiteral("Der gezahlte Betrag"), QStringLiteral("Gezahlter Betrag:"),
                                       defaultAmount, 10, kAmountChars, false, entered))
            return false;
        if (parseGermanNumber(entered)) {
            amount = entered;
            return true;
        }
        ui::messages().showMessage(QStringLiteral("\"%1\" is an invalid float").arg(entered));
    }
}

QString thankYouMailTemplate(const QString& settingsFile)
{
    static const QString missing = QStringLiteral("\x01<missing>\x01");
    QString text;
    {
        IniFile ini(settingsFile);
        text = ini.readString(QStringLiteral("CalculationSettings"),
                              QStringLiteral("memClientTopIICalcHelpDoInvoicePayedText"), missing);
    }
    if (text == missing)  // the options window's text
        return commonsettings::memoToCrLf(commonsettings::OptionsValues::designDefaults().memo[3]);
    return UnescapeLineBreaks(text);
}

QString thankYouMailText(const QString& templ, const StringGrid& g, int row)
{
    QString text = templ;
    text = ReplaceAllText(QStringLiteral("[Anrede]"), g.cell(ColInvoiceSalutation, row), text, false);
    text = ReplaceAllText(QStringLiteral("[Betrag]"), g.cell(ColInvoiceBrutto, row), text, false);
    text = ReplaceAllText(QStringLiteral("[Nummer]"), g.cell(ColInvoiceOrderNumber, row), text, false);
    text = ReplaceAllText(QStringLiteral("[Datum]"), g.cell(ColInvoicePrintDate, row), text, false);
    return text;
}

// --- Invoices tab ----------------------------------------------------------------------------

InvoiceListActions::InvoiceListActions(lists::ListTab& tab, InvoiceHooks hooks) : m_tab(tab), m_hooks(std::move(hooks))
{
}

void InvoiceListActions::openCurrent()
{
    if (!allowed(m_hooks.canCreateInvoice))
        return;
    StringGrid& g = m_tab.grid();
    if (rowIsEmpty(g, g.currentRow())) {
        if (m_hooks.newInvoice)
            m_hooks.newInvoice(false);
        return;
    }
    editCurrentUnderLock(m_tab, m_hooks, {});
}

void InvoiceListActions::startNewInvoice()
{
    if (allowed(m_hooks.canCreateInvoice) && m_hooks.newInvoice)
        m_hooks.newInvoice(true);
}

void InvoiceListActions::deleteCurrent()
{
    if (!allowed(m_hooks.canDeleteInvoice))
        return;
    StringGrid& g = m_tab.grid();
    const int row = currentListRow(g);
    if (row < 0)
        return;
    if (stateOf(g.cell(ColInvoiceState, row)) & InvoiceStatePrinted) {
        ui::messages().showMessage(QStringLiteral("Die Rechnung wurde bereits gedruckt und kann nicht gelöscht werden!"));
        return;
    }
    const QString id = g.cell(ColInvoiceId, row);
    if (id.isEmpty() || g.isRowHidden(row))
        return;
    m_tab.deleteCurrentRecord(id, QStringLiteral("Soll die Rechnung wirklich gelöscht werden?"));
}

void InvoiceListActions::markCurrentPaid()
{
    if (!allowed(m_hooks.canCreateInvoice))
        return;
    StringGrid& g = m_tab.grid();
    const int row = currentListRow(g);
    const QString id = currentId(g);
    if (id.isEmpty())
        return;
    // The record lock first: a payment typed is never dropped because another computer holds the invoice
    // (or the user lifted its lock on the way).
    m_tab.withRecordLock(id, [&] {
        QString amount;
        if (!askPayment(g.cell(ColInvoiceBrutto, row), amount))
            return;
        QString newState;
        if (!writePayment(m_tab.folder(), id, amount, newState))
            return;
        if (!m_tab.rereadCurrentRecord())
            return;
        if (m_tab.hooks().afterSelection)
            m_tab.hooks().afterSelection(g.currentRow());
        // The mail is handed over while the record lock is still held.
        if (ui::messages().ask(QStringLiteral(
                "Die Rechnung wurde als bezahlt markiert. Möchten Sie eine Dankesmail versenden?")))
            sendThankYouMail();
    });
}

void InvoiceListActions::sendThankYouMail()
{
    const StringGrid& g = m_tab.grid();
    const int row = g.currentRow();
    if (row < 1 || row >= g.rowCount())
        return;
    const QString body =
        thankYouMailText(thankYouMailTemplate(m_hooks.settingsFile ? m_hooks.settingsFile() : QString()), g, row);
    if (!m_hooks.sendMail)
        throw ZError(QStringLiteral("Das Mailprogramm ist nicht eingerichtet."));
    if (!m_hooks.sendMail(g.cell(ColInvoiceEMail, row), QStringLiteral("Ihre Zahlung ..."), body))
        return;  // refused: the reason has been said; the payment stays written
    ui::messages().showMessage(QStringLiteral("Wenn alles gut gegangen hat, dann liegt nun die Nachricht in Ihrem "
                                              "Postausgang.\r\n\r\nBitte ergänzen Sie die diese ggf. um eigenen Worte."));
}

// --- Reminder lists --------------------------------------------------------------------------

ReminderListActions::ReminderListActions(ReminderKind kind, lists::ListTab& invoices, lists::ListTab& tab,
                                         InvoiceHooks hooks, ListHooks listHooks)
    : m_kind(kind), m_invoices(invoices), m_tab(tab), m_hooks(std::move(hooks)), m_listHooks(std::move(listHooks))
{
}

QString ReminderListActions::caption() const
{
    return QString::number(CountVisibleRows(m_tab.grid())) + reminderCaptionWords(m_kind);
}

void ReminderListActions::rebuild(bool ownRefresh)
{
    ui::BusyCursor cursor;
    if (ownRefresh && m_listHooks.refreshInvoices)
        m_listHooks.refreshInvoices();
    StringGrid& g = m_tab.grid();
    g.setCurrentRow(1);
    if (m_listHooks.clearFilter)
        m_listHooks.clearFilter();
    CollectReminderRows(m_kind, m_invoices.grid(), g, appClock().now());
    // An invoice that left this list through an action here is left out while the invoice grid still
    // holds the row it had before (its row could not be read again after the action).
    if (!m_staleHere.isEmpty()) {
        for (int r = g.rowCount() - 1; r >= 1; --r) {
            const QString id = g.cell(ColInvoiceId, r);
            const auto it = m_staleHere.constFind(id);
            if (id.isEmpty() || it == m_staleHere.constEnd())
                continue;
            if (*it != staleKey(g, r)) {
                m_staleHere.remove(id);  // read again since: the row shows what the file holds
                continue;
            }
            if (g.rowCount() < 3)
                g.clearRow(1);
            else
                g.deleteRow(r);
        }
    }
    if (m_listHooks.autoSize)
        m_listHooks.autoSize(g);
    SortGrid(g, 1, g.rowCount() - 1, {ColInvoiceOrderNumber, ColInvoiceFirma, ColInvoiceName, ColInvoiceLastChanged},
             true);
    g.setCurrentRow(1);
    if (m_tab.hooks().afterSelection)
        m_tab.hooks().afterSelection(g.currentRow());
    if (m_listHooks.setCaption)
        m_listHooks.setCaption(caption());
}

void ReminderListActions::filterChanged()
{
    StringGrid& g = m_tab.grid();
    GridFilter f;
    f.text = m_listHooks.filterText ? m_listHooks.filterText() : QString();
    f.lastCol = ColInvoiceId;
    f.filterCol = FilterColumn;
    int first = 0;
    if (FilterReminderGridRows(g, f, first) && m_tab.hooks().afterSelection)
        m_tab.hooks().afterSelection(first);
    if (m_listHooks.setCaption)
        m_listHooks.setCaption(caption());
}

void ReminderListActions::selectCurrent()
{
    const QString id = currentId(m_tab.grid());
    if (id.isEmpty() || !allowed(m_hooks.canCreateInvoice))
        return;
    editCurrentUnderLock(
        m_tab, m_hooks,
        [this](DocumentEditorRequest& call, const QString& stateCell) {
            bool whole = false;
            const int state = stateCell.toInt(&whole);
            call.state = whole ? (state | reminderStatusBit(m_kind)) : 1;
            call.isFirstReminder = m_kind == ReminderKind::Overdue;
            call.isSecondReminder = m_kind != ReminderKind::Overdue;
        },
        [this, &id] { readInvoiceRowAgain(id); });
}

void ReminderListActions::markCurrentPaid()
{
    StringGrid& g = m_tab.grid();
    const int row = currentListRow(g);
    const QString id = currentId(g);
    if (id.isEmpty() || !allowed(m_hooks.canCreateInvoice))
        return;
    m_tab.withRecordLock(id, [&] {
        QString amount;
        if (!askPayment(g.cell(ColInvoiceBrutto, row), amount))
            return;
        QString newState;
        if (!writePayment(m_tab.folder(), id, amount, newState))
            return;
        g.setCell(ColInvoiceState, row, newState);
        readInvoiceRowAgain(id);
        if (m_tab.hooks().afterSelection)
            m_tab.hooks().afterSelection(row);
    });
}

void ReminderListActions::readInvoiceRowAgain(const QString& id)
{
    StringGrid& invoices = m_invoices.grid();
    const int row = m_invoices.rowOfRecord(id);
    if (row < 0)
        return;  // not on the invoices tab: no rebuild can list it from there
    const QString before = staleKey(invoices, row);
    if (m_invoices.rereadRecord(row)) {
        m_staleHere.remove(id);
        if (row == invoices.currentRow() && m_invoices.hooks().afterSelection)
            m_invoices.hooks().afterSelection(row);
        return;
    }
    // The list's own row shows what the action did (the paid State, or the record read again after
    // the editor): when it no longer belongs here, a rebuild from the stale invoice row must not bring
    // the invoice back (no second reminder, no reminder of a paid invoice).
    const StringGrid& list = m_tab.grid();
    const int listRow = currentListRow(list);
    if (listRow >= 0 && list.cell(ColInvoiceId, listRow) == id
        && !passesReminderRule(m_kind, list, listRow, appClock().now()))
        m_staleHere.insert(id, before);
}

} // namespace invoices
