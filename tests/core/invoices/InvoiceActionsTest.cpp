#include "core/common/IniFile.h"
#include "core/common/StringGrid.h"
#include "core/invoices/InvoiceActions.h"
#include "core/settings/CommonSettings.h"
#include "core/lists/GridSort.h"
#include "core/lists/ListTabs.h"
#include "core/store/RecordReaders.h"
#include "support/StoreFixture.h"

using namespace invoices;
using namespace testsupport;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// An invoice record as the editor leaves it: printed on 01.03.2024, 14 days, gross 119,00.
QByteArray invoiceFile(int state, const QByteArray& extraData = {})
{
    return "[Data]\r\nFirma=Müller GmbH\r\nName=Hans Müller\r\nEMail=hans@mueller.de\r\nSalutation=Sehr geehrter "
           "Herr Müller\r\nNetto=100,00\r\nBrutto=119,00\r\nCreateDate=01.03.2024 08:00:00\r\nCustomerID=4\r\n"
           "Remark=erste Zeile<#13><#10>zweite\r\n"
           + extraData + "\r\n[TEdit]\r\nOrderNumber=R20240301001\r\nPrintDate=1. März 2024\r\nRespite=14\r\nState="
           + QByteArray::number(state) + "\r\nDiscount=2\r\nDiscountDays=7\r\n";
}

class InvoiceActionsTest : public StoreFixture {
protected:
    InvoiceActionsTest()
    {
        clock.set(QDateTime(QDate(2024, 6, 1), QTime(9, 30, 0)));
        makeDataFolder();
        applyLayoutTitles(grid, RecordKind::Invoice);
        applyLayoutTitles(listGrid, RecordKind::Invoice);
        lists::ListTab::Hooks h;
        h.afterSelection = [this](int row) { selections.push_back(row); };
        h.setCaption = [this](const QString& caption) { invoiceCaption = caption; };
        // A read of one record on the invoices tab fails while `invoiceReadFails` is set, as when another
        // computer holds the folder lock.
        h.reader = [this](const QString& dir, StringGrid& g, const QString& computer, QDateTime& since,
                          QString& worker, const QString& fileName, int row) {
            if (invoiceReadFails && !fileName.isEmpty()) {
                worker = "PC-BUERO";
                since = clock.now();
                return false;
            }
            return ReadRecords(RecordKind::Invoice, dir, g, computer, since, worker, fileName, row);
        };
        tab = std::make_unique<lists::ListTab>(lists::listSpec(lists::ListId::Invoice), grid, h);
        lists::ListTab::Hooks lh;
        lh.afterSelection = [this](int row) { listSelections.push_back(row); };
        listTab = std::make_unique<lists::ListTab>(lists::listSpec(lists::ListId::Invoice), listGrid, lh);
        hooks.openEditor = [this](const DocumentEditorRequest& c) { editorCalls.push_back(c); };
        hooks.sendMail = [this](const QString& to, const QString& subject, const QString& body) {
            mails.push_back({to, subject, body});
            return mailAccepted;
        };
        hooks.settingsFile = [this] { return tmp.file("data/SysData/Firma/CommonSettings.INI"); };
    }

    void readAll()
    {
        QDateTime since;
        QString worker;
        ASSERT_TRUE(ReadAllInvoiceData(folder, grid, computer, since, worker));
    }
    QString stored(const QString& id, const QString& section, const QString& key) const
    {
        IniFile ini(folder + id + ".INI");
        return ini.readString(section, key, "<none>");
    }
    int rowOfId(const StringGrid& g, const QString& id) const
    {
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.cell(ColInvoiceId, r) == id)
                return r;
        return -1;
    }

    StringGrid grid{InvoiceColCount, 2};
    StringGrid listGrid{InvoiceColCount, 2};
    std::unique_ptr<lists::ListTab> tab;
    std::unique_ptr<lists::ListTab> listTab;
    InvoiceHooks hooks;
    ScriptedInput input;
    std::vector<int> selections;      // the invoices tab's after-selection handler
    std::vector<int> listSelections;  // the reminder list's
    QString invoiceCaption;
    bool invoiceReadFails = false;
    std::vector<DocumentEditorRequest> editorCalls;
    struct Mail {
        QString to, subject, body;
    };
    std::vector<Mail> mails;
    bool mailAccepted = true;
};

} // namespace

TEST_F(InvoiceActionsTest, FirstAndSecondPaymentWriteBitAmountAndDateOnce)
{
    tmp.write(rel("5.INI"), invoiceFile(3));
    readAll();
    InvoiceListActions actions(*tab, hooks);

    messages.answers = {ui::mrYes, ui::mrNo};  // paid? yes; thank-you mail? no
    input.answers = {{true, "119,00"}};
    actions.markCurrentPaid();
    EXPECT_EQ(input.captions, QStringList{"Der gezahlte Betrag"});
    EXPECT_EQ(input.defaults, QStringList{"119,00"});  // the gross amount is offered
    EXPECT_EQ(stored("5", "TEdit", "State"), "7");
    EXPECT_EQ(stored("5", "Data", "PayedValue"), "119,00");
    EXPECT_EQ(stored("5", "Data", "PaymentDate"), "01.06.2024 09:30:00");
    EXPECT_EQ(grid.cell(ColInvoiceState, 1), "7");  // the row was read again
    EXPECT_EQ(grid.cell(ColInvoicePayedValue, 1), "119,00");
    EXPECT_EQ(messages.questions,
              (QStringList{"Rechnung als bezahlt markieren?",
                           "Die Rechnung wurde als bezahlt markiert. Möchten Sie eine Dankesmail versenden?"}));
    EXPECT_TRUE(mails.empty());

    // A second payment overwrites the amount; the payment date stays at the first one.
    clock.set(QDateTime(QDate(2024, 6, 3), QTime(8, 0, 0)));
    messages.answers = {ui::mrYes, ui::mrNo};
    input.answers = {{true, "-10"}};
    actions.markCurrentPaid();
    EXPECT_EQ(stored("5", "Data", "PayedValue"), "-10");
    EXPECT_EQ(stored("5", "Data", "PaymentDate"), "01.06.2024 09:30:00");
    EXPECT_EQ(stored("5", "Data", "LastChanged"), "03.06.2024 08:00:00");
    EXPECT_FALSE(tmp.exists(rel("5.BLK")));
}

TEST_F(InvoiceActionsTest, AnAmountThatIsNoNumberAsksAgainFromTheFirstQuestion)
{
    tmp.write(rel("5.INI"), invoiceFile(3));
    readAll();
    InvoiceListActions actions(*tab, hooks);
    messages.answers = {ui::mrYes, ui::mrYes, ui::mrYes, ui::mrNo};
    input.answers = {{true, "1-2"}, {true, ""}, {true, "12,5"}};
    actions.markCurrentPaid();
    EXPECT_EQ(messages.infos, (QStringList{"\"1-2\" is an invalid float", "\"\" is an invalid float"}));
    EXPECT_EQ(stored("5", "Data", "PayedValue"), "12,5");

    // Answering "Nein" after a bad amount ends the action with nothing written.
    tmp.write(rel("5.INI"), invoiceFile(3));
    messages.answers = {ui::mrYes, ui::mrNo};
    input.answers = {{true, "abc"}};
    actions.markCurrentPaid();
    EXPECT_EQ(stored("5", "TEdit", "State"), "3");
    // A cancelled amount dialog ends it too.
    messages.answers = {ui::mrYes};
    input.answers = {{false, "119,00"}};
    actions.markCurrentPaid();
    EXPECT_EQ(stored("5", "TEdit", "State"), "3");
}

TEST_F(InvoiceActionsTest, ThankYouMailFillsThePlaceholdersInAnyCase)
{
    tmp.write(rel("5.INI"), invoiceFile(3));
    tmp.write("data/SysData/Firma/CommonSettings.INI",
              "[CalculationSettings]\r\nmemClientTopIICalcHelpDoInvoicePayedText=[anrede],<#13><#10>Danke für "
              "[BETRAG] EUR zu [Nummer] vom [Datum].\r\n");
    readAll();
    InvoiceListActions actions(*tab, hooks);
    messages.answers = {ui::mrYes, ui::mrYes};
    input.answers = {{true, "100"}};
    actions.markCurrentPaid();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, "hans@mueller.de");
    EXPECT_EQ(mails[0].subject, "Ihre Zahlung ...");
    // [Betrag] is the invoice's gross amount, not the amount typed.
    EXPECT_EQ(mails[0].body, "Sehr geehrter Herr Müller,\r\nDanke für 119,00 EUR zu R20240301001 vom 01.03.2024.");
    EXPECT_EQ(messages.infos.last(), "Wenn alles gut gegangen hat, dann liegt nun die Nachricht in Ihrem Postausgang."
                                     "\r\n\r\nBitte ergänzen Sie die diese ggf. um eigenen Worte.");

    // Without the key the text "Optionen" shows; a refused hand-over is no success and the payment stays.
    tmp.write("data/SysData/Firma/CommonSettings.INI", "[CalculationSettings]\r\n");
    mailAccepted = false;
    messages.infos.clear();
    messages.answers = {ui::mrYes, ui::mrYes};
    input.answers = {{true, "5"}};
    actions.markCurrentPaid();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[1].body, commonsettings::memoToCrLf(commonsettings::OptionsValues::designDefaults().memo[3])
                                 .replace("[Anrede]", "Sehr geehrter Herr Müller")
                                 .replace("[Betrag]", "119,00")
                                 .replace("[Nummer]", "R20240301001")
                                 .replace("[Datum]", "01.03.2024"));
    EXPECT_TRUE(mails[1].body.startsWith("Sehr geehrter Herr Müller\r\n\r\nvielen Dank für Ihre Zahlung von 119,00 EUR "
                                         "aus der Rechnung mit der Nummer R20240301001 vom 01.03.2024."));
    EXPECT_TRUE(messages.infos.isEmpty());
    EXPECT_EQ(stored("5", "Data", "PayedValue"), "5");
}

TEST_F(InvoiceActionsTest, OpenReadsTheRecordAgainUnderTheLockBeforeTheEditorGetsItsState)
{
    tmp.write(rel("5.INI"), invoiceFile(3));
    readAll();
    // Another computer marks the invoice paid after the list was read.
    tmp.write(rel("5.INI"), invoiceFile(7));
    InvoiceListActions actions(*tab, hooks);
    actions.openCurrent();
    ASSERT_EQ(editorCalls.size(), 1u);
    const DocumentEditorRequest& c = editorCalls[0];
    EXPECT_EQ(c.state, 7);
    EXPECT_EQ(c.targetId, "5");
    EXPECT_EQ(c.customerId, "4");
    EXPECT_EQ(c.firma, "Müller GmbH");
    EXPECT_EQ(c.remark, "erste Zeile<#13><#10>zweite");
    EXPECT_EQ(c.respite, 14);
    EXPECT_EQ(c.discount, 2);
    EXPECT_EQ(c.discountDays, 7);
    EXPECT_FALSE(c.isFirstReminder || c.isSecondReminder);
    EXPECT_FALSE(tmp.exists(rel("5.BLK")));

    // Held by another computer: the record-lock message, no editor.
    tmp.write(rel("5.BLK"), lockText("PC-BUERO", clock.now()));
    actions.openCurrent();
    EXPECT_EQ(editorCalls.size(), 1u);
    EXPECT_FALSE(messages.infos.isEmpty());
}

TEST_F(InvoiceActionsTest, EmptyRowStartsANewInvoiceOnlyWithTheRight)
{
    readAll();  // empty folder: two rows, row 1 empty
    int roads = 0;
    hooks.newInvoice = [&](bool ownInsert) {
        EXPECT_FALSE(ownInsert);
        ++roads;
    };
    bool may = false;
    hooks.canCreateInvoice = [&] { return may; };
    InvoiceListActions actions(*tab, hooks);
    actions.openCurrent();
    EXPECT_EQ(roads, 0);
    may = true;
    actions.openCurrent();
    EXPECT_EQ(roads, 1);
    EXPECT_TRUE(editorCalls.empty());
}

TEST_F(InvoiceActionsTest, DeleteRefusesPrintedInvoicesAndAsksForOthers)
{
    tmp.write(rel("5.INI"), invoiceFile(35));  // printed and cancelled
    tmp.write(rel("6.INI"), invoiceFile(1));
    readAll();
    InvoiceListActions actions(*tab, hooks);
    grid.setCurrentRow(rowOfId(grid, "5"));
    actions.deleteCurrent();
    EXPECT_EQ(messages.infos, QStringList{"Die Rechnung wurde bereits gedruckt und kann nicht gelöscht werden!"});
    EXPECT_TRUE(tmp.exists(rel("5.INI")));

    grid.setCurrentRow(rowOfId(grid, "6"));
    actions.deleteCurrent();  // "Nein"
    EXPECT_TRUE(tmp.exists(rel("6.INI")));
    messages.answers = {ui::mrYes};
    actions.deleteCurrent();
    EXPECT_EQ(messages.questions.last(), "Soll die Rechnung wirklich gelöscht werden?");
    EXPECT_FALSE(tmp.exists(rel("6.INI")));
    EXPECT_FALSE(tmp.exists(rel("6.BLK")));
    EXPECT_EQ(rowOfId(grid, "6"), -1);
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST_F(InvoiceActionsTest, ReminderSelectReadsAgainAndAddsItsBit)
{
    // Printed on 01.03., 14 days: overdue on 01.06.
    tmp.write(rel("5.INI"), invoiceFile(3));
    tmp.write(rel("6.INI"), invoiceFile(11));
    readAll();
    ReminderListActions overdue(ReminderKind::Overdue, *tab, *listTab, hooks, {});
    overdue.rebuild(false);
    ASSERT_EQ(listGrid.rowCount(), 2);
    ASSERT_EQ(listGrid.cell(ColInvoiceId, 1), "5");
    EXPECT_EQ(overdue.caption(), "1 überfällige, nicht angemahnte Rechnungen");

    overdue.selectCurrent();
    ASSERT_EQ(editorCalls.size(), 1u);
    EXPECT_TRUE(editorCalls[0].isFirstReminder);
    EXPECT_FALSE(editorCalls[0].isSecondReminder);
    EXPECT_EQ(editorCalls[0].state, 3 | 8);

    // Paid on another computer since the list was built: the bit reaches the editor.
    tmp.write(rel("5.INI"), invoiceFile(7));
    overdue.selectCurrent();
    ASSERT_EQ(editorCalls.size(), 2u);
    EXPECT_EQ(editorCalls[1].state, 7 | 8);
    // The list's own row holds the file's values, and so does the invoice's row on the invoices tab.
    EXPECT_EQ(listGrid.cell(ColInvoiceState, 1), "7");
    EXPECT_EQ(grid.cell(ColInvoiceState, rowOfId(grid, "5")), "7");

    ReminderListActions first(ReminderKind::First, *tab, *listTab, hooks, {});
    first.rebuild(false);
    ASSERT_EQ(listGrid.cell(ColInvoiceId, 1), "6");
    first.selectCurrent();
    EXPECT_TRUE(editorCalls.back().isSecondReminder);
    EXPECT_EQ(editorCalls.back().state, 11 | 16);
}

TEST_F(InvoiceActionsTest, ASavedReminderReachesTheInvoicesTabAndTheNextRebuildMovesTheInvoice)
{
    tmp.write(rel("5.INI"), invoiceFile(3));
    tmp.write(rel("6.INI"), invoiceFile(3, "x=1\r\n"));
    readAll();
    grid.setCurrentRow(rowOfId(grid, "5"));  // the invoices tab shows invoice 5
    // The editor saves the state it was handed; the user also changed the net amount.
    hooks.openEditor = [this](const DocumentEditorRequest& c) {
        editorCalls.push_back(c);
        IniFile ini(folder + c.targetId + ".INI", IniFile::Mode::Cached);
        ini.writeString("TEdit", "State", QString::number(c.state));
        ini.writeString("Data", "Netto", "150,00");
        ini.writeString("Data", "LastChanged", "01.06.2024 09:30:00");
        ini.updateFile();
    };
    ReminderListActions overdue(ReminderKind::Overdue, *tab, *listTab, hooks, {});
    ReminderListActions first(ReminderKind::First, *tab, *listTab, hooks, {});
    overdue.rebuild(false);
    ASSERT_EQ(listGrid.rowCount(), 3);
    listGrid.setCurrentRow(rowOfId(listGrid, "5"));
    selections.clear();
    overdue.selectCurrent();
    ASSERT_EQ(editorCalls.size(), 1u);
    EXPECT_EQ(stored("5", "TEdit", "State"), "11");

    // The invoices tab shows the reminder at once: its row, its caption and its detail panel.
    const int row = rowOfId(grid, "5");
    EXPECT_EQ(grid.cell(ColInvoiceState, row), "11");
    EXPECT_EQ(grid.cell(ColInvoiceNetto, row), "150,00");
    EXPECT_EQ(invoiceCaption, "2 Rechnungen mit einem Nettowert von 250,00");
    EXPECT_EQ(selections, std::vector<int>{row});
    // The list's own row shows the file as well, until the next rebuild.
    EXPECT_EQ(listGrid.cell(ColInvoiceState, rowOfId(listGrid, "5")), "11");

    // The next rebuild takes it out of the overdue list; the first-reminder list shows it.
    overdue.rebuild(false);
    EXPECT_EQ(rowOfId(listGrid, "5"), -1);
    EXPECT_EQ(listGrid.cell(ColInvoiceId, 1), "6");
    EXPECT_EQ(overdue.caption(), "1 überfällige, nicht angemahnte Rechnungen");
    first.rebuild(false);
    EXPECT_EQ(listGrid.cell(ColInvoiceId, 1), "5");
    EXPECT_EQ(first.caption(), "1 erste Mahnungen");

    // An invoice that is not the invoices tab's current row leaves that tab's detail panel alone.
    overdue.rebuild(false);
    selections.clear();
    overdue.selectCurrent();
    EXPECT_EQ(editorCalls.back().targetId, "6");
    EXPECT_EQ(grid.cell(ColInvoiceState, rowOfId(grid, "6")), "11");
    EXPECT_EQ(invoiceCaption, "2 Rechnungen mit einem Nettowert von 300,00");
    EXPECT_TRUE(selections.empty());
}

TEST_F(InvoiceActionsTest, ReminderPaidSetsTheListRowsStateAndReadsTheInvoiceRowAgain)
{
    tmp.write(rel("5.INI"), invoiceFile(11));
    readAll();
    grid.setCurrentRow(1);
    ReminderListActions first(ReminderKind::First, *tab, *listTab, hooks, {});
    first.rebuild(false);
    messages.answers = {ui::mrYes};
    input.answers = {{true, "119,00"}};
    first.markCurrentPaid();
    EXPECT_EQ(stored("5", "TEdit", "State"), "15");
    EXPECT_EQ(listGrid.cell(ColInvoiceState, 1), "15");
    EXPECT_EQ(listGrid.cell(ColInvoicePayedValue, 1), "");  // the list's own row is not read again
    // The invoices tab shows the payment at once: its row was read again, its caption and detail
    // panel follow.
    EXPECT_EQ(grid.cell(ColInvoiceState, 1), "15");
    EXPECT_EQ(grid.cell(ColInvoicePayedValue, 1), "119,00");
    EXPECT_EQ(invoiceCaption, "1 Rechnungen mit einem Nettowert von 100,00");
    EXPECT_EQ(selections, std::vector<int>{1});
    EXPECT_EQ(messages.questions, QStringList{"Rechnung als bezahlt markieren?"});  // no thank-you question
    EXPECT_TRUE(mails.empty());
    // The next rebuild leaves it out, so the paid invoice is offered for no further reminder.
    first.rebuild(false);
    EXPECT_EQ(listGrid.rowCount(), 2);
    EXPECT_EQ(listGrid.cell(ColInvoiceId, 1), "");
    EXPECT_EQ(first.caption(), "0 erste Mahnungen");
    readAll();
    first.rebuild(false);
    EXPECT_EQ(listGrid.cell(ColInvoiceId, 1), "");
    // Another computer takes the payment back: once read again, the invoice is listed again.
    tmp.write(rel("5.INI"), invoiceFile(11, "LastChanged=02.06.2024 08:00:00\r\n"));
    readAll();
    first.rebuild(false);
    EXPECT_EQ(listGrid.cell(ColInvoiceId, 1), "5");
    // Other rows of the list stay when a paid one goes.
    tmp.write(rel("6.INI"), invoiceFile(11, "x=1\r\n"));
    readAll();
    first.rebuild(false);
    ASSERT_EQ(listGrid.rowCount(), 3);
    listGrid.setCurrentRow(rowOfId(listGrid, "6"));
    messages.answers = {ui::mrYes};
    input.answers = {{true, "119,00"}};
    first.markCurrentPaid();
    first.rebuild(false);
    ASSERT_EQ(listGrid.rowCount(), 2);
    EXPECT_EQ(listGrid.cell(ColInvoiceId, 1), "5");
}

// When the invoice's row on the invoices tab cannot be read again after an action (another computer
// holds the folder lock), a rebuild from that stale row still leaves out an invoice that the action
// took out of the list, and only such an invoice, until the row is read again.
TEST_F(InvoiceActionsTest, AStaleInvoiceRowBringsNoInvoiceBackThatAnActionTookOutOfTheList)
{
    struct Case {
        const char* what;
        ReminderKind kind;
        int state;
        bool pay;          // else the next reminder in the editor
        bool editorSaves;  // the editor saves the state it was handed
        bool listedWhileStale;
        bool listedWhenReadAgain;
    };
    const Case cases[] = {
        {"paid from the first-reminder list", ReminderKind::First, 11, true, false, false, false},
        {"paid from the overdue list", ReminderKind::Overdue, 3, true, false, false, false},
        {"first reminder saved", ReminderKind::Overdue, 3, false, true, false, false},
        {"editor left without saving", ReminderKind::Overdue, 3, false, false, true, true},
        {"another second reminder: it stays", ReminderKind::Second, 27, false, true, true, true},
    };
    bool editorSaves = false;
    hooks.openEditor = [&](const DocumentEditorRequest& c) {
        if (!editorSaves)
            return;
        IniFile ini(folder + c.targetId + ".INI", IniFile::Mode::Cached);
        ini.writeString("TEdit", "State", QString::number(c.state));
        ini.writeString("Data", "LastChanged", "01.06.2024 09:30:00");
        ini.updateFile();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmp.write(rel("5.INI"), invoiceFile(c.state));
        invoiceReadFails = false;
        readAll();
        ReminderListActions list(c.kind, *tab, *listTab, hooks, {});
        list.rebuild(false);
        ASSERT_EQ(listGrid.cell(ColInvoiceId, 1), "5");

        invoiceReadFails = true;
        messages.infos.clear();
        editorSaves = c.editorSaves;
        if (c.pay) {
            messages.answers = {ui::mrYes};
            input.answers = {{true, "119,00"}};
            list.markCurrentPaid();
        } else {
            list.selectCurrent();
        }
        EXPECT_FALSE(messages.infos.isEmpty());  // the folder-lock message
        EXPECT_EQ(grid.cell(ColInvoiceState, 1), QString::number(c.state));  // stale
        list.rebuild(false);
        EXPECT_EQ(listGrid.cell(ColInvoiceId, 1) == "5", c.listedWhileStale);

        invoiceReadFails = false;
        readAll();
        list.rebuild(false);
        EXPECT_EQ(listGrid.cell(ColInvoiceId, 1) == "5", c.listedWhenReadAgain);
    }
}

TEST_F(InvoiceActionsTest, AfterASortFromElsewhereTheActionsKeepTheShownInvoice)
{
    tmp.write(rel("5.INI"), invoiceFile(3));
    tmp.write(rel("6.INI"), invoiceFile(3, "x=1\r\n").replace("CustomerID=4", "CustomerID=1"));
    readAll();
    grid.setCurrentRow(rowOfId(grid, "5"));
    // The reports tab sorts the invoice grid by customer.
    SortGrid(grid, 1, grid.rowCount() - 1, {ColInvoiceCustomerID}, false);
    ASSERT_EQ(grid.cell(ColInvoiceId, 1), "6");
    InvoiceListActions actions(*tab, hooks);
    messages.answers = {ui::mrYes, ui::mrNo};
    input.answers = {{true, "1"}};
    actions.markCurrentPaid();
    EXPECT_EQ(stored("5", "TEdit", "State"), "7");
    EXPECT_EQ(stored("6", "TEdit", "State"), "3");
}

// A list action that asks the user something (the payment with its amount, the delete) looks at the record
// lock first: while another computer holds the invoice the user meets its lock message before typing
// anything, and a lift there ends the action without dropping what was typed. The next click asks and
// writes.
TEST_F(InvoiceActionsTest, AListActionMeetsTheRecordLockBeforeItAsks)
{
    struct Case {
        const char* name;
        bool reminderList;
        bool deleting;
    };
    const Case cases[] = {{"Bezahlt on the invoices tab", false, false},
                          {"Bezahlt on a reminder list", true, false},
                          {"delete", false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tmp.write(rel("5.INI"), invoiceFile(k.deleting ? 1 : 11));
        // Another computer's lock, three hours old: the lift is offered.
        tmp.write(rel("5.BLK"), lockText("RECHNER-B", clock.now().addSecs(-3 * 3600)));
        readAll();
        grid.setCurrentRow(1);
        InvoiceListActions actions(*tab, hooks);
        ReminderListActions first(ReminderKind::First, *tab, *listTab, hooks, {});
        first.rebuild(false);
        const auto act = [&] {
            if (k.deleting)
                actions.deleteCurrent();
            else if (k.reminderList)
                first.markCurrentPaid();
            else
                actions.markCurrentPaid();
        };
        messages.questions.clear();
        messages.answers = {ui::mrYes};  // lift the lock
        input.captions.clear();
        input.answers = {{true, "50,00"}};
        act();
        ASSERT_FALSE(messages.questions.isEmpty());
        EXPECT_TRUE(messages.questions[0].contains("RECHNER-B")) << messages.questions[0].toStdString();
        EXPECT_EQ(messages.questions.size(), 1) << messages.questions.join('|').toStdString();
        EXPECT_TRUE(input.captions.isEmpty());  // nothing typed that the lift would drop
        EXPECT_FALSE(tmp.exists(rel("5.BLK")));
        EXPECT_TRUE(tmp.exists(rel("5.INI")));

        messages.questions.clear();
        messages.answers = {ui::mrYes, ui::mrNo};  // the action's own question; no thank-you mail
        act();
        EXPECT_EQ(messages.questions.value(0), k.deleting ? "Soll die Rechnung wirklich gelöscht werden?"
                                                          : "Rechnung als bezahlt markieren?");
        if (k.deleting) {
            EXPECT_FALSE(tmp.exists(rel("5.INI")));
        } else {
            EXPECT_EQ(stored("5", "Data", "PayedValue"), "50,00");
            EXPECT_EQ(stored("5", "TEdit", "State"), "15");
        }
        EXPECT_FALSE(tmp.exists(rel("5.BLK")));
        input.answers.clear();
    }
}
