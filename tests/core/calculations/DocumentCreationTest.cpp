#include "core/calculations/CalculationActions.h"
#include "core/calculations/DocumentCreation.h"
#include "core/common/IniFile.h"
#include "core/common/StringGrid.h"
#include "core/lists/ListTabs.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordReaders.h"
#include "support/StoreFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace calculations;
using namespace testsupport;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QByteArray kCustomer = "[Data]\r\nFirma=Bau GmbH\r\nName=Anna Bau\r\nCity=Ulm\r\nEMail=anna@bau.de\r\n"
                             "Salutation=Sehr geehrte Frau Bau\r\nRemark=Kundin seit 2019\r\nLastChanged=01.02.2024 08:00:00\r\n";
const QByteArray kOffer = "[Data]\r\nFirma=Schreinerei Holz\r\nName=Otto Holz\r\nCity=Kiel\r\nNetto=1000,00\r\n"
                          "CreateDate=01.03.2024 08:00:00\r\nRemark=Angebot<#13><#10>Treppe\r\nCustomerID=3\r\n\r\n"
                          "[TEdit]\r\nOrderNumber=A20240301001\r\n";
QByteArray invoiceFor(const char* offerId, const char* respite = "30")
{
    return QByteArray("[Data]\r\nFirma=Malerei Bunt\r\nName=Eva Bunt\r\nNetto=500,00\r\nCustomerID=9\r\nCalculationID=")
           + offerId + "\r\nRemark=Rechnung\r\n\r\n[TEdit]\r\nOrderNumber=R1\r\nRespite=" + respite
           + "\r\nDiscount=\r\nDiscountDays=10\r\nState=3\r\n";
}

class DocumentCreationTest : public StoreFixture {
protected:
    DocumentCreationTest()
    {
        makeDataFolder();
        for (auto [g, k] : {std::pair{&customers, RecordKind::Customer}, {&calcs, RecordKind::Calculation},
                            {&invoices, RecordKind::Invoice}})
            applyLayoutTitles(*g, k);
        calcTab = std::make_unique<lists::ListTab>(lists::listSpec(lists::ListId::Calculation), calcs,
                                                   lists::ListTab::Hooks{});
        invoiceTab = std::make_unique<lists::ListTab>(lists::listSpec(lists::ListId::Invoice), invoices,
                                                      lists::ListTab::Hooks{});
        CreationHooks& h = creation.hooks();
        h.customers = &customers;
        h.calculations = &calcs;
        h.invoices = &invoices;
        h.calculationTab = calcTab.get();
        h.invoiceTab = invoiceTab.get();
        h.customerLine = [] { return QStringLiteral("Bau GmbH, Anna Bau"); };
        h.offerLine = [] { return QStringLiteral("A20240301001"); };
        h.invoiceLine = [] { return QStringLiteral("R1"); };
        h.chooseSource = [this](const QString&, const QString&, const QString&, bool, bool, bool) { return choice; };
        h.showSheet = [this](const QString& s) { shownSheets << s; };
        h.refreshInvoices = [this] { read(RecordKind::Invoice, invoices); ++invoiceRefreshes; };
        h.editCurrentInvoice = [this] { editedInvoices << invoices.cell(ColInvoiceId, invoices.currentRow()); };
        h.openEditor = [this](const DocumentEditorRequest& r) {
            editor.push_back(r);
            if (editorWork)
                editorWork(r);
            return editorSaves;
        };
    }

    QString kindRel(const char* kind, const QString& name) const
    {
        return QStringLiteral("data/DataBase/Firma/") + QLatin1String(kind) + QLatin1Char('/') + name;
    }
    void read(RecordKind kind, StringGrid& g)
    {
        QDateTime since;
        QString worker;
        ASSERT_TRUE(ReadRecords(kind, recordFolder(appState().dataPath, "Firma", kind), g, computer, since, worker));
    }
    QString stored(const char* kind, const QString& id, const QString& section, const QString& key) const
    {
        IniFile ini(tmp.file(kindRel(kind, id + ".INI")));
        return ini.readString(section, key, "<none>");
    }
    void loadAll()
    {
        read(RecordKind::Customer, customers);
        read(RecordKind::Calculation, calcs);
        read(RecordKind::Invoice, invoices);
    }

    // Runs the invoice road for the selected customer while another computer takes the invoice
    // folder at the first clock reading after invoice 1's file was created empty (`whenEmpty`) or
    // was written: the moment between two steps of the road.
    bool runWhileFolderTaken(bool whenEmpty)
    {
        struct FolderTakingClock : Clock {
            QString record, blocked;
            QByteArray lock;
            QDateTime at;
            bool whenEmpty = false;
            mutable bool done = false;
            QDateTime now() const override
            {
                const QFileInfo f(record);
                if (!done && f.exists() && (f.size() == 0) == whenEmpty && !QFileInfo::exists(blocked)) {
                    done = true;
                    QFile file(blocked);
                    if (file.open(QIODevice::WriteOnly))
                        file.write(lock);
                }
                return at;
            }
        } taking;
        taking.record = tmp.file(kindRel("Invoice", "1.INI"));
        taking.blocked = tmp.file(kindRel("Invoice", "BLOCKED.TXT"));
        taking.lock = lockText("PC-BUERO", clock.now());
        taking.at = clock.now();
        taking.whenEmpty = whenEmpty;
        setAppClock(&taking);
        const bool made = creation.run(Road::Invoice, Trigger::CustomerToBill);
        setAppClock(&clock);
        EXPECT_TRUE(taking.done);
        return made;
    }

    StringGrid customers{CustomerColCount, 2}, calcs{CalculationColCount, 2}, invoices{InvoiceColCount, 2};
    std::unique_ptr<lists::ListTab> calcTab, invoiceTab;
    DocumentCreation creation{CreationHooks{}};
    int choice = -1;
    QStringList shownSheets, editedInvoices;
    int invoiceRefreshes = 0;
    std::vector<DocumentEditorRequest> editor;
    // What the editor does with the new record, and whether it is left with a save.
    std::function<void(const DocumentEditorRequest&)> editorWork;
    bool editorSaves = true;
};

} // namespace

TEST_F(DocumentCreationTest, InvoiceFromAnOfferWithoutInvoicesLoadsTheOfferAndNamesIt)
{
    tmp.write(kindRel("Calculation", "4.INI"), kOffer);
    loadAll();
    choice = ChoiceOffer;
    ASSERT_TRUE(creation.run(Road::Invoice, Trigger::OwnInsert));
    ASSERT_EQ(editor.size(), 1u);
    const DocumentEditorRequest& r = editor[0];
    EXPECT_TRUE(r.fromOffer && r.isInvoiceKind);
    EXPECT_FALSE(r.fromInvoice || r.isExisting || r.isOrderConfirmation || r.isFirstReminder);
    EXPECT_EQ(r.sourceId, "4");
    EXPECT_EQ(r.targetId, "1");
    EXPECT_EQ(r.customerId, "3");
    EXPECT_EQ(r.firma, "Schreinerei Holz");
    EXPECT_EQ(r.remark, "Angebot<#13><#10>Treppe");
    EXPECT_EQ(r.respite, -1);
    EXPECT_EQ(r.state, 1);
    EXPECT_TRUE(messages.questions.isEmpty());
    // The new invoice was written before the editor: creation date, address copy, customer, offer.
    EXPECT_EQ(stored("Invoice", "1", "Data", "CalculationID"), "4");
    EXPECT_EQ(stored("Invoice", "1", "Data", "CustomerID"), "3");
    EXPECT_EQ(stored("Invoice", "1", "Data", "CreateDate"), "17.05.2024 10:00:00");
    // Saved in the editor: the record is in its list with its creation data.
    EXPECT_EQ(invoices.cell(ColInvoiceId, invoices.currentRow()), "1");
    EXPECT_EQ(invoices.cell(ColInvoiceFirma, invoices.currentRow()), "Schreinerei Holz");
    EXPECT_FALSE(tmp.exists(kindRel("Invoice", "1.BLK")));
}

// A new document whose editor is left without saving leaves no record file and no row behind; its
// number is given again unless a later number was taken meanwhile.
TEST_F(DocumentCreationTest, ANewDocumentLeftWithoutSavingLeavesNoRecordAndNoRow)
{
    tmp.write(kindRel("Customer", "3.INI"), kCustomer);
    loadAll();
    const QString folder = tmp.file(kindRel("Calculation", ""));
    QStringList numbers;
    std::function<void()> meanwhile;
    // The editor numbers its new record when it opens, as the real one does.
    editorWork = [&](const DocumentEditorRequest& r) {
        QString number, worker;
        QDateTime since;
        ASSERT_TRUE(NumberRecord(folder, computer, r.targetId, 0, number, since, worker));
        numbers << number;
        if (meanwhile)
            meanwhile();
    };
    auto newOffer = [&](bool saved) {
        editorSaves = saved;
        customers.setCurrentRow(1);
        return creation.run(Road::Calculation, Trigger::CustomerToBill);
    };
    const auto files = [&] { return QDir(folder).entryList(QDir::Files); };

    ASSERT_TRUE(newOffer(false));  // "Abbruch"
    EXPECT_EQ(numbers, QStringList{"A20240517001"});
    EXPECT_EQ(files(), QStringList());  // no record, no lock left
    EXPECT_EQ(calcs.rowCount(), 2);
    EXPECT_EQ(calcs.cell(ColCalculationId, 1), "");
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('|').toStdString();

    // Its number is given again; saved, the offer stays.
    ASSERT_TRUE(newOffer(true));
    EXPECT_EQ(numbers.last(), "A20240517001");
    EXPECT_EQ(files(), QStringList{"1.INI"});
    EXPECT_EQ(calcs.cell(ColCalculationId, calcs.currentRow()), "1");

    // Another computer takes the next number while this one's new offer is open: the number of
    // the offer left without saving is not given again.
    meanwhile = [&] {
        tmp.write(kindRel("Calculation", "9.INI"),
                  "[Data]\r\nCreateDate=17.05.2024 10:00:00\r\n\r\n[TEdit]\r\nOrderNumber=A20240517003\r\n");
    };
    ASSERT_TRUE(newOffer(false));
    meanwhile = nullptr;
    EXPECT_EQ(numbers.last(), "A20240517002");
    EXPECT_EQ(files(), (QStringList{"1.INI", "9.INI"}));
    ASSERT_TRUE(newOffer(true));
    EXPECT_EQ(numbers.last(), "A20240517004");

    // The folder taken by another computer when the unsaved offer is to go: the folder-lock
    // message, and the record stays in its list as it stands.
    meanwhile = [&] { tmp.write(kindRel("Calculation", "BLOCKED.TXT"), lockText("PC-BUERO", clock.now())); };
    const int rows = calcs.rowCount();
    ASSERT_TRUE(newOffer(false));
    ASSERT_FALSE(messages.infos.isEmpty());
    EXPECT_TRUE(messages.infos.last().contains("PC-BUERO"));
    const QString kept = editor.back().targetId;
    EXPECT_TRUE(tmp.exists(kindRel("Calculation", kept + ".INI")));
    EXPECT_EQ(calcs.rowCount(), rows + 1);
    EXPECT_EQ(calcs.cell(ColCalculationId, calcs.currentRow()), kept);
}

TEST_F(DocumentCreationTest, InvoiceFromAnOfferThatHasInvoicesAsksFirst)
{
    tmp.write(kindRel("Calculation", "4.INI"), kOffer);
    tmp.write(kindRel("Invoice", "7.INI"), invoiceFor("4"));
    loadAll();
    choice = ChoiceOffer;
    // One invoice: "Ja" edits that one and makes nothing new.
    messages.answers = {ui::mrYes};
    EXPECT_FALSE(creation.run(Road::Invoice, Trigger::OwnInsert));
    EXPECT_EQ(messages.questions,
              QStringList{"Für das Angebot wurde bereits eine Rechnung erstellt. Soll diese bearbeitet werden?"});
    EXPECT_EQ(editedInvoices, QStringList{"7"});
    EXPECT_TRUE(editor.empty());
    // "Nein", then "Nein": nothing.
    messages.questions.clear();
    messages.answers = {ui::mrNo, ui::mrNo};
    EXPECT_FALSE(creation.run(Road::Invoice, Trigger::OwnInsert));
    EXPECT_EQ(messages.questions.last(), "Soll eine neue Rechnung auf Grundlage des Angebots erstellt werden?");
    EXPECT_EQ(QDir(tmp.file(kindRel("Invoice", ""))).entryList({"*.INI"}), QStringList{"7.INI"});
    // "Nein", then "Ja": a second invoice.
    messages.answers = {ui::mrNo, ui::mrYes};
    EXPECT_TRUE(creation.run(Road::Invoice, Trigger::OwnInsert));
    EXPECT_EQ(editor.back().targetId, "8");
    // Two invoices now: only the third question.
    messages.questions.clear();
    messages.answers = {ui::mrYes};
    EXPECT_TRUE(creation.run(Road::Invoice, Trigger::CalcToBill));
    EXPECT_EQ(messages.questions, QStringList{"Es existieren mehrere Rechnungen zu dem Angebot. Soll eine weitere "
                                              "Rechnung auf Grundlage des Angebots erstellt werden?"});
    EXPECT_EQ(stored("Invoice", "9", "Data", "CalculationID"), "4");
}

TEST_F(DocumentCreationTest, CalculationFromAnInvoiceTakesItsTermsAndFromACustomerItsAddress)
{
    tmp.write(kindRel("Invoice", "7.INI"), invoiceFor("4"));
    tmp.write(kindRel("Customer", "3.INI"), kCustomer);
    tmp.write(kindRel("Calculation", "4.INI"), kOffer);
    loadAll();
    choice = ChoiceInvoice;
    ASSERT_TRUE(creation.run(Road::Calculation, Trigger::OwnInsert));
    DocumentEditorRequest r = editor.back();
    EXPECT_TRUE(r.fromInvoice);
    EXPECT_FALSE(r.isInvoiceKind);
    EXPECT_EQ(r.sourceId, "7");
    EXPECT_EQ(r.respite, 30);
    EXPECT_EQ(r.discount, -1);  // an empty cell
    EXPECT_EQ(r.discountDays, 10);
    EXPECT_EQ(r.customerId, "9");
    EXPECT_EQ(r.targetId, "5");  // above the offer's 4

    // Offer with customer: the offer is loaded, address and customer come from the customer.
    choice = ChoiceOfferCustomer;
    calcs.setCurrentRow(1);
    ASSERT_EQ(calcs.cell(ColCalculationId, 1), "4");
    ASSERT_TRUE(creation.run(Road::Calculation, Trigger::OwnInsert));
    r = editor.back();
    EXPECT_TRUE(r.fromOffer);
    EXPECT_EQ(r.sourceId, "4");
    EXPECT_EQ(r.customerId, "3");
    EXPECT_EQ(r.firma, "Bau GmbH");
    EXPECT_EQ(r.salutation, "Sehr geehrte Frau Bau");
    EXPECT_EQ(r.remark, "");  // a customer's road empties the remark
    EXPECT_EQ(stored("Calculation", r.targetId, "Data", "Firma"), "Bau GmbH");
}

TEST_F(DocumentCreationTest, MissingSelectionsCancelsAndOtherTriggers)
{
    loadAll();  // every list empty
    struct Case {
        int choice;
        const char* message;
        const char* sheet;
    };
    const Case cases[] = {{ChoiceCustomer, "Es wurde noch kein Kunde ausgewählt!", "tshTopCustomer"},
                          {ChoiceOffer, "Es wurde noch kein Angebot ausgewählt!", "tshTopCalculation"},
                          {ChoiceInvoice, "Es wurde noch keine Rechnung ausgewählt!", "tshTopInVoice"},
                          {ChoiceOfferCustomer, "Es wurde noch kein Kunde ausgewählt!", "tshTopCustomer"},
                          {ChoiceInvoiceCustomer, "Es wurde noch kein Kunde ausgewählt!", "tshTopCustomer"}};
    for (const Case& c : cases) {
        messages.infos.clear();
        shownSheets.clear();
        choice = c.choice;
        EXPECT_FALSE(creation.run(Road::Calculation, Trigger::OwnInsert));
        EXPECT_EQ(messages.infos, QStringList{c.message}) << c.choice;
        EXPECT_EQ(shownSheets, QStringList{c.sheet}) << c.choice;
    }
    choice = -1;  // cancelled
    messages.infos.clear();
    EXPECT_FALSE(creation.run(Road::Invoice, Trigger::OwnInsert));
    EXPECT_TRUE(messages.infos.isEmpty());
    EXPECT_TRUE(QDir(tmp.file(kindRel("Invoice", ""))).entryList({"*.INI"}).isEmpty());
    // The to-invoice button without an offer.
    EXPECT_FALSE(creation.run(Road::Invoice, Trigger::CalcToBill));
    EXPECT_EQ(messages.infos, QStringList{"Es wurde noch kein Angebot ausgewählt!"});
    // Another trigger: the message, then a blank document with no customer.
    messages.infos.clear();
    ASSERT_TRUE(creation.run(Road::Calculation, Trigger::Other));
    EXPECT_EQ(messages.infos, QStringList{"Fehler beim Aufruf der Angebotsverwaltung ..."});
    EXPECT_EQ(editor.back().customerId, "");
    EXPECT_EQ(editor.back().targetId, "1");
    EXPECT_TRUE(tmp.exists(kindRel("Calculation", "1.INI")));
}

TEST_F(DocumentCreationTest, RightsAndHeldLocksCreateNothing)
{
    tmp.write(kindRel("Customer", "3.INI"), kCustomer);
    loadAll();
    bool may = false;
    creation.hooks().canCreateInvoice = [&] { return may; };
    EXPECT_FALSE(creation.run(Road::Invoice, Trigger::CustomerToBill));
    EXPECT_TRUE(QDir(tmp.file(kindRel("Invoice", ""))).entryList({"*.INI"}).isEmpty());
    may = true;
    // Another computer holds the invoice folder: the folder-lock message, no record, no row.
    tmp.write(kindRel("Invoice", "BLOCKED.TXT"), lockText("PC-BUERO", clock.now()));
    EXPECT_FALSE(creation.run(Road::Invoice, Trigger::CustomerToBill));
    EXPECT_TRUE(editor.empty());
    EXPECT_EQ(QDir(tmp.file(kindRel("Invoice", ""))).entryList({"*.INI"}), QStringList());
    EXPECT_EQ(invoices.rowCount(), 2);
    EXPECT_EQ(invoices.cell(ColInvoiceId, 1), "");
    EXPECT_FALSE(messages.infos.isEmpty());
}

TEST_F(DocumentCreationTest, AnExistingFileRaisesTheNewId)
{
    tmp.write(kindRel("Customer", "3.INI"), kCustomer);
    loadAll();
    // Another computer has made invoice 1 since the list was read.
    tmp.write(kindRel("Invoice", "1.INI"), invoiceFor("", "14"));
    ASSERT_TRUE(creation.run(Road::Invoice, Trigger::CustomerToBill));
    EXPECT_EQ(editor.back().targetId, "2");
    EXPECT_EQ(stored("Invoice", "1", "Data", "Firma"), "Malerei Bunt");  // untouched
    EXPECT_EQ(stored("Invoice", "2", "Data", "Firma"), "Bau GmbH");
}

TEST_F(DocumentCreationTest, DeleteOfAnOfferFollowsTheLinkRuleOnACompleteInvoiceList)
{
    tmp.write(kindRel("Calculation", "4.INI"), kOffer);
    tmp.write(kindRel("Calculation", "5.INI"), kOffer);
    loadAll();
    StringGrid reminder(InvoiceColCount, 2);
    CalculationHooks h;
    h.invoices = &invoices;
    h.reminders = {&reminder};
    h.invoiceFolder = [] { return currentRecordFolder(RecordKind::Invoice); };
    h.refreshInvoices = [this] {
        QDateTime since;
        QString worker;
        ReadRecords(RecordKind::Invoice, currentRecordFolder(RecordKind::Invoice), invoices, computer, since, worker);
    };
    CalculationActions actions(*calcTab, h);
    auto selectId = [&](const char* id) {
        for (int r = 1; r < calcs.rowCount(); ++r)
            if (calcs.cell(ColCalculationId, r) == id)
                calcs.setCurrentRow(r);
    };
    // An invoice added by another computer since the list was read names offer 4: read again, refused.
    tmp.write(kindRel("Invoice", "7.INI"), invoiceFor("4"));
    selectId("4");
    messages.answers = {ui::mrYes};
    actions.deleteCurrent();
    EXPECT_EQ(messages.infos.last(), "Das Angebot ist mit anderen Datensätzen verknüpft und kann nicht gelöscht werden!");
    EXPECT_TRUE(tmp.exists(kindRel("Calculation", "4.INI")));
    // A reminder list naming offer 5 refuses too.
    reminder.setCell(ColInvoiceCalculationID, 1, "5");
    selectId("5");
    messages.answers = {ui::mrYes};
    actions.deleteCurrent();
    EXPECT_TRUE(tmp.exists(kindRel("Calculation", "5.INI")));
    // The invoice folder cannot be read completely (locked, list stale): the folder-lock message.
    reminder.setCell(ColInvoiceCalculationID, 1, "");
    tmp.write(kindRel("Invoice", "8.INI"), invoiceFor("x"));
    tmp.write(kindRel("Invoice", "BLOCKED.TXT"), lockText("PC-BUERO", clock.now()));
    messages.infos.clear();
    messages.answers = {ui::mrYes};
    actions.deleteCurrent();
    EXPECT_TRUE(tmp.exists(kindRel("Calculation", "5.INI")));
    ASSERT_FALSE(messages.infos.isEmpty());
    EXPECT_TRUE(messages.infos.last().contains("PC-BUERO"));
    // Free again: deleted.
    QFile::remove(tmp.file(kindRel("Invoice", "BLOCKED.TXT")));
    messages.answers = {ui::mrYes};
    actions.deleteCurrent();
    EXPECT_FALSE(tmp.exists(kindRel("Calculation", "5.INI")));
    EXPECT_EQ(messages.questions.last(), "Soll das Angebot wirklich gelöscht werden?");
}

TEST_F(DocumentCreationTest, OpenPassesTheCalculationAsOfferOrOrderConfirmation)
{
    tmp.write(kindRel("Calculation", "4.INI"), kOffer);
    loadAll();
    CalculationHooks h;
    h.openEditor = [this](const DocumentEditorRequest& r) { editor.push_back(r); };
    int roads = 0;
    h.newCalculation = [&] { ++roads; };
    CalculationActions actions(*calcTab, h);
    actions.openCurrent(false);
    actions.openCurrent(true);
    ASSERT_EQ(editor.size(), 2u);
    EXPECT_FALSE(editor[0].isOrderConfirmation);
    EXPECT_TRUE(editor[1].isOrderConfirmation);
    for (const auto& r : editor) {
        EXPECT_TRUE(r.isExisting);
        EXPECT_FALSE(r.isInvoiceKind);
        EXPECT_EQ(r.sourceId, "4");
        EXPECT_EQ(r.targetId, "4");
        EXPECT_EQ(r.respite, 14);
        EXPECT_EQ(r.discount, 2);
        EXPECT_EQ(r.discountDays, 5);
        EXPECT_EQ(r.state, 1);
    }
    // An empty list: the calculation road.
    calcs.setRowCount(2);
    calcs.clearRow(1);
    actions.openCurrent(false);
    EXPECT_EQ(roads, 1);
}

TEST_F(DocumentCreationTest, ARowDroppedForAFolderLockedAfterTheCreateTakesItsRecordFileAlong)
{
    tmp.write(kindRel("Customer", "3.INI"), kCustomer);
    loadAll();
    // Another computer takes the invoice folder right after the new record was written, before the
    // record lock, and is done with it by the time the user has read the folder-lock message: the new
    // row goes, and so does the record file (under the folder lock).
    struct GivingBackWhenTold : testsupport::ScriptedMessages {
        QString blocked;
        int showMessage(const QString& text) override
        {
            QFile::remove(blocked);
            return ScriptedMessages::showMessage(text);
        }
    } told;
    told.blocked = tmp.file(kindRel("Invoice", "BLOCKED.TXT"));
    EXPECT_FALSE(runWhileFolderTaken(false));
    EXPECT_TRUE(editor.empty());
    ASSERT_FALSE(told.infos.isEmpty());
    EXPECT_TRUE(told.infos.last().contains("PC-BUERO"));
    EXPECT_EQ(invoices.rowCount(), 2);
    EXPECT_EQ(invoices.cell(ColInvoiceId, 1), "");
    EXPECT_EQ(QDir(tmp.file(kindRel("Invoice", ""))).entryList({"*.INI"}), QStringList());
}

TEST_F(DocumentCreationTest, ARowDroppedForAFolderStillLockedKeepsItsRecordFileAsWritten)
{
    tmp.write(kindRel("Customer", "3.INI"), kCustomer);
    loadAll();
    // The other computer still holds the folder: nothing is removed without the folder lock. The
    // row goes (the folder-lock message named the holder); the record file stays whole, with its
    // creation data, for the next refresh.
    EXPECT_FALSE(runWhileFolderTaken(false));
    EXPECT_TRUE(editor.empty());
    EXPECT_EQ(invoices.rowCount(), 2);
    EXPECT_EQ(invoices.cell(ColInvoiceId, 1), "");
    EXPECT_EQ(stored("Invoice", "1", "Data", "Firma"), "Bau GmbH");
    EXPECT_EQ(stored("Invoice", "1", "Data", "CustomerID"), "3");
}

TEST_F(DocumentCreationTest, ACreateThatFindsTheFolderLockedLeavesNoEmptyRecordFile)
{
    tmp.write(kindRel("Customer", "3.INI"), kCustomer);
    loadAll();
    // Another computer takes the invoice folder after the new id was taken (its file created empty)
    // and before the creation data is written: the folder-lock message, no editor, no empty record
    // left behind for the next refresh to show.
    EXPECT_FALSE(runWhileFolderTaken(true));
    EXPECT_TRUE(editor.empty());
    ASSERT_FALSE(messages.infos.isEmpty());
    EXPECT_TRUE(messages.infos.last().contains("PC-BUERO"));
    EXPECT_EQ(QDir(tmp.file(kindRel("Invoice", ""))).entryList({"*.INI"}), QStringList());
}
