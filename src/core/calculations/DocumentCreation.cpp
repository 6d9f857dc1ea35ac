/*
 * Builds a new offer or invoice from the selected rows of the customer, calculation and invoice
 * grids. run checks the creation right, picks its sources from the trigger or the choice dialog,
 * copies the sources' cells into a DocumentEditorRequest, has the road's list tab create the
 * record under a folder lock, then opens the editor under the record lock. A new record left
 * unsaved is deleted again with its row; a kept one is re-read into its row.
 * ConfirmInvoiceForOffer holds the invoice road's questions about invoices that already name the
 * offer. Every grid, tab, dialog and right comes through the CreationHooks handed in at
 * construction.
 */
#include "core/calculations/DocumentCreation.h"

#include "core/common/AppState.h"
#include "core/common/SafePath.h"
#include "core/common/StringGrid.h"
#include "core/common/TextUtils.h"
#include "core/common/UiPorts.h"
#include "core/lists/GridFilter.h"
#include "core/lists/ListTabs.h"
#include "core/store/GridLayouts.h"
#include "core/store/LockDialogs.h"
#include "core/store/Locks.h"
#include "core/store/RecordWriters.h"

#include <QFile>
#include <QFileInfo>

namespace calculations {

namespace {

// An unset right counts as granted; a set one is asked anew on each call.
bool allowed(const std::function<bool()>& right)
{
    return !right || right();
}

// The current row of a grid when it is a row of records, else -1.
int currentRecordRow(const StringGrid* g)
{
    // Row 0 is the header, so only rows 1 to rowCount()-1 are records; a grid holding only its
    // header gives -1 whatever its current row.
    if (!g)
        return -1;
    const int r = g->currentRow();
    return r >= 1 && r < g->rowCount() ? r : -1;
}

QString currentCell(const StringGrid* g, int col)
{
    // An empty text when there is no record row, which the has-lambdas in run read as nothing
    // selected.
    const int r = currentRecordRow(g);
    return r < 0 ? QString() : g->cell(col, r);
}

int wholeOr(const QString& cell, int fallback)
{
    // The fallback is returned whenever toInt fails, e.g. "14" gives 14 but "" or "14,5" gives the
    // fallback.
    bool ok = false;
    const int v = cell.toInt(&ok);
    return ok ? v : fallback;
}

// Which lists step 2 of run reads; the shown cases set offer or invoice at most together with
// customer, never both of them.
struct Sources {
    bool offer = false;
    bool invoice = false;
    bool customer = false;
};

} // namespace

int CountInvoicesForOffer(const StringGrid& invoices, const QString& offerId)
{
    // Starts at 1 to skip the header and counts every match, unlike the search in
    // ConfirmInvoiceForOffer, which stops at the first.
    int n = 0;
    for (int r = 1; r < invoices.rowCount(); ++r)
        if (invoices.cell(ColInvoiceCalculationID, r) == offerId)
            ++n;
    return n;
}

QString SourceLine(const QString& number, const QString& company, const QString& name, const QString& netto,
                   const QString& created)
{
    // Each optional part brings its own separator, so empty parts leave no stray comma: number
    // "A-7", no firm, name "Meier", netto "100,00", no date gives "A-7, Meier, Netto: 100,00".
    return (number + PrefixIfNotEmpty(company, QStringLiteral(", ")) + PrefixIfNotEmpty(name, QStringLiteral(", "))
            + PrefixIfNotEmpty(netto, QStringLiteral(", Netto: ")) + PrefixIfNotEmpty(created, QStringLiteral(", vom: ")))
        .trimmed();
}

bool DocumentCreation::ConfirmInvoiceForOffer(const QString& offerId)
{
    // Dereferenced unchecked, so the invoices hook must be set before the invoice road runs.
    StringGrid& invoices = *m_hooks.invoices;
    int found = -1;
    for (int r = 1; r < invoices.rowCount() && found < 0; ++r)
        if (invoices.cell(ColInvoiceCalculationID, r) == offerId)
            found = r;
    // No invoice names the offer, so there is nothing to ask and a new invoice may be made.
    if (found < 0)
        return true;
    // Exactly one invoice: offers to edit that one instead; accepting selects its row, opens it
    // through the invoices tab's edit handler and returns false, so no new invoice is made.
    if (CountInvoicesForOffer(invoices, offerId) < 2) {
        if (ui::messages().ask(
                QStringLiteral("Für das Angebot wurde bereits eine Rechnung erstellt. Soll diese bearbeitet werden?"))) {
            invoices.setCurrentRow(found);
            if (m_hooks.editCurrentInvoice)
                m_hooks.editCurrentInvoice();
            return false;
        }
        // Declining the edit still leaves the choice of a new invoice from the offer.
        return ui::messages().ask(QStringLiteral("Soll eine neue Rechnung auf Grundlage des Angebots erstellt werden?"));
    }
    // With two or more invoices there is no single one to edit, so only another new invoice is
    // offered.
    return ui::messages().ask(QStringLiteral(
        "Es existieren mehrere Rechnungen zu dem Angebot. Soll eine weitere Rechnung auf Grundlage des Angebots "
        "erstellt werden?"));
}

bool DocumentCreation::run(Road road, Trigger trigger)
{
    const bool invoiceRoad = road == Road::Invoice;
    // Rights are checked here, not only on the buttons: a double click on an empty list ends here too.
    if (!allowed(invoiceRoad ? m_hooks.canCreateInvoice : m_hooks.canCreateCalculation))
        return false;
    auto& msg = ui::messages();
    // Shows the text, switches to the sheet whose selection is lacking and yields false, so return
    // missing(...) ends the road.
    auto missing = [&](const char* text, const char* sheet) {
        msg.showMessage(QString::fromUtf8(text));
        if (m_hooks.showSheet)
            m_hooks.showSheet(QString::fromLatin1(sheet));
        return false;
    };
    // Each test reads the id cell of the current record row, so a selected row with an empty id
    // counts as nothing selected.
    const auto hasCustomer = [&] { return !currentCell(m_hooks.customers, ColCustomerId).isEmpty(); };
    const auto hasOffer = [&] { return !currentCell(m_hooks.calculations, ColCalculationId).isEmpty(); };
    const auto hasInvoice = [&] { return !currentCell(m_hooks.invoices, ColInvoiceId).isEmpty(); };
    const char* noCustomer = "Es wurde noch kein Kunde ausgewählt!";
    const char* noOffer = "Es wurde noch kein Angebot ausgewählt!";
    const char* noInvoice = "Es wurde noch keine Rechnung ausgewählt!";

    // 1. The sources.
    Sources src;
    switch (trigger) {
    case Trigger::OwnInsert: {
        // Without a chooseSource hook the code is -1 and the road ends as cancelled; an unset line
        // hook gives the dialog an empty line.
        const int code = m_hooks.chooseSource
                             ? m_hooks.chooseSource(m_hooks.customerLine ? m_hooks.customerLine() : QString(),
                                                    m_hooks.offerLine ? m_hooks.offerLine() : QString(),
                                                    m_hooks.invoiceLine ? m_hooks.invoiceLine() : QString(),
                                                    allowed(m_hooks.canViewCalculation), allowed(m_hooks.canViewInvoice),
                                                    allowed(m_hooks.canViewCustomer))
                             : -1;
        // Every choice checks each list it needs before setting a source; combined choices check
        // the customer first, so a missing customer is reported even when the offer or invoice is
        // missing too.
        switch (code) {
        case ChoiceCustomer:
            if (!hasCustomer())
                return missing(noCustomer, "tshTopCustomer");
            src.customer = true;
            break;
        case ChoiceOffer:
            if (!hasOffer())
                return missing(noOffer, "tshTopCalculation");
            src.offer = true;
            break;
        case ChoiceInvoice:
            if (!hasInvoice())
                return missing(noInvoice, "tshTopInVoice");
            src.invoice = true;
            break;
        case ChoiceOfferCustomer:
            if (!hasCustomer())
                return missing(noCustomer, "tshTopCustomer");
            if (!hasOffer())
                return missing(noOffer, "tshTopCalculation");
            src.customer = src.offer = true;
            break;
        case ChoiceInvoiceCustomer:
            if (!hasCustomer())
                return missing(noCustomer, "tshTopCustomer");
            if (!hasInvoice())
                return missing(noInvoice, "tshTopInVoice");
            src.customer = src.invoice = true;
            break;
        default: return false;  // cancelled
        }
        break;
    }
    case Trigger::CustomerToBill: src.customer = true; break;
    // Only the invoice road takes the selected offer here; the calculation road falls through to
    // the error message.
    case Trigger::CalcToBill:
        if (invoiceRoad) {
            if (!hasOffer())
                return missing(noOffer, "tshTopCalculation");
            src.offer = true;
            break;
        }
        [[fallthrough]];
    case Trigger::Other:
        // Shows the message but does not return, so the road goes on with no source and makes a
        // blank document.
        msg.showMessage(invoiceRoad ? QStringLiteral("Fehler beim Aufruf der Rechnungsverwaltung ...")
                                    : QStringLiteral("Fehler beim Aufruf der Angebotsverwaltung ..."));
        break;
    }

    // 2. Gather the values, each from the current row of its list; later steps overwrite earlier ones.
    DocumentEditorRequest req;
    req.fromOffer = src.offer;
    req.fromInvoice = src.invoice;
    req.isInvoiceKind = invoiceRoad;
    req.dataRoot = appState().dataPath;
    req.state = 1;
    QString offerId;
    if (src.offer) {
        const StringGrid& g = *m_hooks.calculations;
        const int row = currentRecordRow(&g);
        takeAddressBlock(req, g, row, ColCalculationFirma);
        req.customerId = g.cell(ColCalculationCustomerID, row);
        offerId = g.cell(ColCalculationId, row);
        req.sourceId = offerId;
        req.remark = g.cell(ColCalculationRemark, row);
        // The invoice list is re-read first so the invoice questions count the invoices as they
        // are now.
        if (m_hooks.refreshInvoices)
            m_hooks.refreshInvoices();
        // The questions can end the road, when the existing invoice is edited instead or a new one
        // is declined.
        if (invoiceRoad && !ConfirmInvoiceForOffer(offerId))
            return false;
    }
    if (src.invoice) {
        const StringGrid& g = *m_hooks.invoices;
        const int row = currentRecordRow(&g);
        takeAddressBlock(req, g, row, ColInvoiceFirma);
        req.customerId = g.cell(ColInvoiceCustomerID, row);
        req.sourceId = g.cell(ColInvoiceId, row);
        req.remark = g.cell(ColInvoiceRemark, row);
        // A new invoice keeps the source invoice's offer link; a new offer from an invoice takes
        // its payment terms instead, -1 where a cell is not a whole number.
        if (invoiceRoad) {
            offerId = g.cell(ColInvoiceCalculationID, row);
        } else {
            req.respite = wholeOr(g.cell(ColInvoiceRespite, row), -1);
            req.discount = wholeOr(g.cell(ColInvoiceDiscount, row), -1);
            req.discountDays = wholeOr(g.cell(ColInvoiceDiscountDays, row), -1);
            if (m_hooks.refreshInvoices)
                m_hooks.refreshInvoices();
        }
    }
    if (src.customer) {
        const StringGrid& g = *m_hooks.customers;
        const int row = currentRecordRow(&g);
        takeAddressBlock(req, g, row, ColCustomerFirma);
        req.customerId = g.cell(ColCustomerId, row);
        // The customer comes last and overrides the address and customer id; for offer plus
        // customer the offer stays sourceId and offerId while terms are reset and the remark
        // dropped.
        req.respite = req.discount = req.discountDays = -1;
        req.remark.clear();
    }

    // 3. The new record: its id tested and its file created under one folder lock, then written (a record
    // that cannot be written whole is not left behind).
    lists::ListTab& tab = invoiceRoad ? *m_hooks.invoiceTab : *m_hooks.calculationTab;
    const QString computer = GetLocalComputerName();
    QString folder;
    // createNewRecord shows the given message when no record comes about; the writer stores the
    // record folder for the later steps and passes since and worker through to the record writer.
    const QString id = tab.createNewRecord(
        invoiceRoad ? QStringLiteral("Die neue Rechnung wurde nicht angelegt.")
                    : QStringLiteral("Das neue Angebot wurde nicht angelegt."),
        [&](const QString& newId, const QString& recordFolder, QDateTime& since, QString& worker) {
            folder = recordFolder;
            return invoiceRoad
                       ? CreateInvoiceRecord(newId, folder, computer, req.customerId, offerId, req.firma, req.name,
                                             req.partner, req.adressOne, req.adressTwo, req.city, req.country,
                                             req.eMail, req.number, req.salutation, since, worker)
                       : CreateCalculationRecord(newId, folder, computer, req.customerId, req.firma, req.name,
                                                 req.partner, req.adressOne, req.adressTwo, req.city, req.country,
                                                 req.eMail, req.number, req.salutation, since, worker);
        });
    // An empty id means no record was made, so there is nothing to open or remove.
    if (id.isEmpty())
        return false;
    req.targetId = id;
    const QString file = folder + checkedPathPart(id) + QStringLiteral(".INI");
    // What this road wrote: a row that goes again takes the record file along while the file holds
    // no more than that (or nothing).
    QByteArray created;
    {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            created = f.readAll();
    }

    // A new document left without saving goes again, record and row, under its record lock (held by
    // the caller) and the folder lock. Without the folder lock the record stays and says so.
    const auto removeUnsaved = [&] {
        // On a successful delete the row goes too; otherwise the lock holder is shown and the
        // record re-read so its row reflects the file that stays.
        QDateTime lockedSince;
        QString lockWorker;
        if (DeleteRecordFile(id, folder, computer, lockedSince, lockWorker)) {
            tab.dropCurrentRow();
            return;
        }
        ShowFolderLockMessage(folder, lockWorker, lockedSince);
        if (tab.rereadCurrentRecord() && tab.hooks().afterSelection)
            tab.hooks().afterSelection(tab.grid().currentRow());
    };

    // 4. The editor under the record lock.
    bool opened = false;
    // withRecordLock runs the lambda only when the record lock is had; opened records that for the
    // checks below.
    tab.withRecordLock(id, [&] {
        opened = true;
        bool saved = false;
        try {
            // An unset openEditor counts as not saved, so the new record is removed again.
            saved = m_hooks.openEditor && m_hooks.openEditor(req);
        } catch (...) {
            // The unsaved record is still removed through ui::guarded before the editor's
            // exception is passed on.
            ui::guarded(removeUnsaved);
            throw;
        }
        if (!saved) {
            removeUnsaved();
            return;
        }
        // When the re-read fails the row is left as it is.
        if (!tab.rereadCurrentRecord())
            return;
        StringGrid& g = tab.grid();
        const int row = g.currentRow();
        // A row whose lastChangedCol is still empty after the re-read goes to takeBackNewRecord
        // with the bytes written at creation; any other row is announced through afterSelection.
        if (row >= 1 && row < g.rowCount() && !RowHasText(g, row, tab.spec().lastChangedCol))
            tab.takeBackNewRecord(id, created);
        else if (tab.hooks().afterSelection)
            tab.hooks().afterSelection(g.currentRow());
    });
    // Not had: a record held by another computer keeps the new row (the message named it); a folder
    // that could not be locked, or a lock that could not be written, drops it again, and the record
    // file with it once the folder lock is had (two computers creating at once: the other one's moment
    // in the folder passes); a folder that stays locked keeps the file whole.
    if (!opened && !QFileInfo::exists(folder + id + RecordLockExtension))
        tab.takeBackNewRecord(id, created);
    // True whenever the editor was reached under the record lock, whether the document was saved
    // or removed again.
    return opened;
}

} // namespace calculations
