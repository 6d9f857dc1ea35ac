#include "core/common/AtomicFile.h"
#include "core/common/IniFile.h"
#include "core/common/IniRepeat.h"
#include "core/documents/DocumentRecord.h"
#include "core/store/LockHolder.h"
#include "core/store/LockTurn.h"
#include "core/store/OwnLocks.h"
#include "core/store/RecordLockBracket.h"
#include "support/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <optional>

using namespace documents;

namespace {
ControlEntry entry(const char* name, ControlKind kind, const QString& text = {}, const char* parent = "",
                   bool visible = true)
{
    ControlEntry e;
    e.name = QString::fromLatin1(name);
    e.kind = kind;
    e.text = text;
    e.parentName = QString::fromLatin1(parent);
    e.ownVisible = visible;
    return e;
}

// A small invoice: two material rows of which the second is deleted, and a third row.
ControlSnapshot invoiceControls()
{
    ControlSnapshot s;
    s.append(entry("edtTopCustomerClientCompany", ControlKind::Edit, "Bau GmbH"));
    s.append(entry("memTopCalculationClientRemark", ControlKind::Memo, "erste\r\nzweite"));
    s.append(entry("cbxTopInvoiceClientStatePayed", ControlKind::CheckBox, "0"));
    s.append(entry("edtClientTopOrderNumber", ControlKind::Edit, "R20240517001"));
    s.append(entry("edtClientTopOrderPrintDate", ControlKind::Edit, "17. Mai 2024"));
    s.append(entry("memClientTopReminderTopComments", ControlKind::Memo, "Bitte zahlen"));
    s.append(entry("pnlClientTopMaterialTop", ControlKind::Panel));
    s.append(entry("pnlClientTopMaterialTopTop", ControlKind::Panel, {}, "pnlClientTopMaterialTop"));
    s.append(entry("edtClientTopMaterialTopOverheadRate", ControlKind::Edit, "35,00", "pnlClientTopMaterialTopTop"));
    s.append(entry("edtClientTopEarningTopOverheadRate", ControlKind::Edit, "15,00"));
    s.append(entry("edtClientTopStrangeTopOverheadRate", ControlKind::Edit, "15,00"));
    s.append(entry("edtClientTopTotalMaterialPrices", ControlKind::Edit, "100,00"));
    s.append(entry("edtClientTopCommonTopInvoiceTarget", ControlKind::Edit, "14"));
    s.append(entry("memClientTopCommonTopComments", ControlKind::Memo, "Danke"));
    s.append(entry("edtClientBottonTotal", ControlKind::Edit, "100,00"));
    s.append(entry("edtClientBottonTotalUST", ControlKind::Edit, "19,00"));
    s.append(entry("edtClientBottonTotalKomplett", ControlKind::Edit, "119,00"));
    s.append(entry("sbxClient", ControlKind::Other));
    for (int n = 1; n <= 3; ++n) {
        const QByteArray p = "pnlClientTopMaterialTopDynamic" + QByteArray::number(n);
        const QByteArray num = QByteArray::number(n);
        s.append(entry(p.constData(), ControlKind::Panel, {}, "pnlClientTopMaterialTop", n != 2));
        s.append(entry(("edtClientTopMaterialPosition" + num).constData(), ControlKind::Edit, QString::number(n), p));
        s.append(entry(("memClientTopMaterial" + num).constData(), ControlKind::Memo, "Posten " + num + "\r\nZeile", p));
        s.append(entry(("edtClientMaterialCount" + num).constData(), ControlKind::Edit, num, p));
        s.append(entry(("edtClientTopPurchasePrice" + num).constData(), ControlKind::Edit, "10,00", p));
        s.append(entry(("lblRow" + num).constData(), ControlKind::Label, "Posten", p));
    }
    s.append(entry("cbxClientEarningGroup1", ControlKind::ComboBox, "Meister"));
    s.append(entry("pnlClientTopMaterialTopBottom", ControlKind::Panel, {}, "pnlClientTopMaterialTop"));
    return s;
}

RecordFields invoiceFields(DocKind kind = DocKind::Invoice)
{
    RecordFields f;
    f.docKind = kind;
    f.firma = "Bau GmbH";
    f.name = "Meier";
    f.customerId = "7";
    f.state = 1;
    f.respite = 14;
    f.discount = 2;
    f.discountDays = 5;
    return f;
}

// The small invoice with rows 4 to `rows` in each group; `variant` hides other rows, changes a memo
// and the wage groups.
ControlSnapshot rowSnapshot(int rows, int variant)
{
    ControlSnapshot s = invoiceControls();
    for (int n = 4; n <= rows; ++n) {
        const QByteArray num = QByteArray::number(n);
        for (const char* group : {"Material", "Earning", "Strange"}) {
            const QByteArray p = QByteArray("pnlClientTop") + group + "TopDynamic" + num;
            s.append(entry(p.constData(), ControlKind::Panel, {}, (QByteArray("pnlClientTop") + group + "Top").constData(),
                           (n + variant) % 17 != 0));
            s.append(entry((QByteArray("edtClientTop") + group + "Position" + num).constData(), ControlKind::Edit,
                           QString::number(n), p));
            s.append(entry((QByteArray("memClientTop") + group + num).constData(), ControlKind::Memo,
                           n == 7 && variant % 2 ? QString("ge\u00e4ndert\r\nin zwei Zeilen") : "Posten " + num, p));
        }
        s.append(entry(("cbxClientEarningGroup" + num).constData(), ControlKind::ComboBox,
                       (n + variant) % 3 ? "Meister" : "Geselle"));
    }
    return s;
}
}  // namespace

class DocumentRecordTest : public StoreFixture {
protected:
    DocumentRecordTest()
    {
        makeDataFolder();
        tmp.write(rel("5.INI"), "");  // as the creation road leaves a new record: the editor never makes one
    }
    QString file(const char* name = "5.INI") const { return folder + QString::fromLatin1(name); }
};

TEST_F(DocumentRecordTest, SaveWritesSectionsAndKeysInOrder)
{
    RecordFields f = invoiceFields();
    ASSERT_TRUE(SaveDocumentRecord(folder, "5.INI", f, invoiceControls(), clock.now()));
    IniFile ini(file());
    EXPECT_EQ(ini.readSections(), (QStringList{"CalculationSettings", "TEdit", "Access", "Data", "TMemo", "TPanel", "TComboBox"}));
    EXPECT_EQ(ini.readSection("TEdit").mid(0, 10),
              (QStringList{"edtClientTopMaterialTopOverheadRate", "edtClientTopEarningTopOverheadRate",
                           "edtClientTopStrangeTopOverheadRate", "edtClientBottonTotalUST", "OrderNumber", "PrintDate",
                           "State", "Respite", "Discount", "DiscountDays"}));
    EXPECT_EQ(ini.readSection("Data"),
              (QStringList{"Firma", "Name", "Partner", "AdressOne", "AdressTwo", "City", "Country", "EMail", "Number",
                           "Salutation", "Remark", "Netto", "Brutto", "EKNetto", "EKBrutto", "CreateDate",
                           "LastChanged", "CustomerID"}));
    EXPECT_EQ(ini.readString("Data", "Remark", ""), "erste<#13><#10>zweite");
    EXPECT_EQ(ini.readString("Data", "EKBrutto", ""), "119,00");
    EXPECT_EQ(ini.readString("Access", "Changed", ""), "17.05.2024 10:00:00");
    EXPECT_EQ(ini.readString("TEdit", "Discount", ""), "2");
    EXPECT_EQ(ini.readString("TEdit", "edtTopCustomerClientCompany", ""), "Bau GmbH");
    EXPECT_EQ(ini.readString("TComboBox", "cbxClientEarningGroup1", ""), "Meister");
    // Panels below a group panel only; check boxes, labels and other controls are not stored.
    EXPECT_EQ(ini.readSectionValues("TPanel"),
              (QStringList{"pnlClientTopMaterialTopTop=True", "pnlClientTopMaterialTopDynamic1=True",
                           "pnlClientTopMaterialTopDynamic2=False", "pnlClientTopMaterialTopDynamic3=True",
                           "pnlClientTopMaterialTopBottom=True"}));
    EXPECT_FALSE(ini.valueExists("TEdit", "cbxTopInvoiceClientStatePayed"));
    EXPECT_FALSE(ini.valueExists("TEdit", "lblRow1"));
    // An invoice has no reminder memo key, and the reminder memo is never stored under its own name.
    EXPECT_EQ(ini.readSection("TMemo"),
              (QStringList{"memTopCalculationClientRemark", "memClientTopCommonTopComments", "memClientTopMaterial1",
                           "memClientTopMaterial2", "memClientTopMaterial3"}));
    EXPECT_FALSE(tmp.exists("data/DataBase/Firma/Invoice/BLOCKED.TXT"));
}

TEST_F(DocumentRecordTest, RoundTripDropsTheDeletedRow)
{
    RecordFields f = invoiceFields();
    ASSERT_TRUE(SaveDocumentRecord(folder, "5.INI", f, invoiceControls(), clock.now()));
    IniFile ini(file());
    const auto rows = loadGroupRows(ini, RowGroup::Material);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].values[0], QString("3"));           // the former row 3 comes second
    EXPECT_EQ(rows[1].values[1], QString("3"));           // its quantity
    EXPECT_EQ(rows[1].values[5], QString("Posten 3\r\nZeile"));
    EXPECT_FALSE(rows[0].values[3].has_value());          // no waste stored: the control keeps its text
    EXPECT_TRUE(loadGroupRows(ini, RowGroup::Earning).empty());
    const CommentTexts c = loadCommentMemos(ini, DocKind::Invoice);
    EXPECT_EQ(c.common, "Danke");
    EXPECT_FALSE(c.reminder.has_value());
}

TEST_F(DocumentRecordTest, StoredRowsStopAtTheFirstMissingPanelKey)
{
    tmp.write("data/DataBase/Firma/Invoice/6.INI",
              "[TPanel]\r\npnlClientTopStrangeTopDynamic1=False\r\npnlClientTopStrangeTopDynamic2=True\r\n"
              "pnlClientTopStrangeTopDynamic4=True\r\n[TMemo]\r\nmemClientTopStrange2=  Gerüst<#13><#10> \r\n");
    IniFile ini(file("6.INI"));
    const auto rows = loadGroupRows(ini, RowGroup::Strange);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].values.back(), QString("Gerüst"));
}

TEST_F(DocumentRecordTest, EkValues)
{
    struct Case {
        const char *m, *v, *netto, *brutto;
    };
    const Case cases[] = {
        {"100,00", "19,00", "100,00", "119,00"},
        {"100,00", "0,00", "100,00", "119,00"},  // purchases carry 19 % also without VAT on the document
        {"100,00", "", "100,00", "100,00"},
        {"", "", "0", ""},
        {"", "19,00", "0", "0"},
        {"100,00", "abc", "0", "0"},
        {"7,50", "19", "7,50", "8,93"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m) + " / " + c.v);
        const EkValues ek = ekValues(c.m, c.v);
        EXPECT_EQ(ek.netto, c.netto);
        EXPECT_EQ(ek.brutto, c.brutto);
    }
}

TEST_F(DocumentRecordTest, PaymentTargetZeroAddsThePaidBit)
{
    ControlSnapshot s = invoiceControls();
    ControlSnapshot zero;
    for (ControlEntry e : s.entries()) {
        if (e.name == "edtClientTopCommonTopInvoiceTarget")
            e.text = "0";
        zero.append(e);
    }
    RecordFields f = invoiceFields();
    ASSERT_TRUE(SaveDocumentRecord(folder, "5.INI", f, zero, clock.now()));
    EXPECT_EQ(f.state, 5);
    EXPECT_EQ(IniFile(file()).readString("TEdit", "State", ""), "5");
    f = invoiceFields();
    ASSERT_TRUE(SaveDocumentRecord(folder, "5.INI", f, s, clock.now()));
    EXPECT_EQ(IniFile(file()).readString("TEdit", "State", ""), "1");
}

TEST_F(DocumentRecordTest, ReminderSaveKeepsTheInvoicesDateAndStoresItsOwnText)
{
    tmp.write("data/DataBase/Firma/Invoice/5.INI",
              "[Data]\r\nCreateDate=01.05.2024 08:00:00\r\nCalculationID=3\r\nPayedValue=10\r\n"
              "[TEdit]\r\nPrintDate=1. Mai 2024\r\n");
    RecordFields f = invoiceFields(DocKind::FirstReminder);
    ASSERT_TRUE(SaveDocumentRecord(folder, "5.INI", f, invoiceControls(), clock.now()));
    IniFile ini(file());
    EXPECT_EQ(ini.readString("TEdit", "PrintDate", ""), "1. Mai 2024");
    EXPECT_EQ(ini.readString("TEdit", "PrintDateRemI", ""), "17. Mai 2024");
    EXPECT_EQ(ini.readString("TMemo", "memClientTopReminderTopCommentsFR", ""), "Bitte zahlen");
    EXPECT_EQ(ini.readString("Data", "CreateDate", ""), "01.05.2024 08:00:00");
    EXPECT_EQ(ini.readString("Data", "CalculationID", ""), "3");
    EXPECT_EQ(ini.readString("Data", "PayedValue", ""), "10");
    EXPECT_EQ(loadCommentMemos(ini, DocKind::FirstReminder).reminder, QString("Bitte zahlen"));
}

TEST_F(DocumentRecordTest, OldRowPositionsAreClearedBeforeTheSave)
{
    tmp.write("data/DataBase/Firma/Invoice/5.INI",
              "[TPanel]\r\npnlClientTopEarningTopDynamic9=True\r\n[TEdit]\r\nedtClientTopEarningPosition9=9\r\n"
              "edtClientTopMaterialPosition127=1\r\n");
    RecordFields f = invoiceFields();
    ASSERT_TRUE(SaveDocumentRecord(folder, "5.INI", f, invoiceControls(), clock.now()));
    IniFile ini(file());
    EXPECT_FALSE(ini.valueExists("TEdit", "edtClientTopEarningPosition9"));
    EXPECT_FALSE(ini.valueExists("TEdit", "edtClientTopMaterialPosition127"));
    EXPECT_FALSE(ini.valueExists("TPanel", "pnlClientTopEarningTopDynamic9"));
}

// One snapshot object saved again after rows were added to it, and another filled after the first
// was moved away: the position keys of rows that are not there are cleared every time.
TEST_F(DocumentRecordTest, PositionKeysFollowTheRowsOfTheSnapshotAtEverySave)
{
    const auto positions = [&] {
        IniFile ini(file());
        QList<int> rows;
        for (int n = 1; n <= 127; ++n)
            if (ini.valueExists("TEdit", QStringLiteral("edtClientTopMaterialPosition%1").arg(n)))
                rows << n;
        return rows;
    };
    const auto addRow = [](ControlSnapshot& s, int n) {
        const QByteArray num = QByteArray::number(n);
        const QByteArray p = "pnlClientTopMaterialTopDynamic" + num;
        s.append(entry(p.constData(), ControlKind::Panel, {}, "pnlClientTopMaterialTop"));
        s.append(entry(("edtClientTopMaterialPosition" + num).constData(), ControlKind::Edit, QString::number(n), p));
    };
    RecordFields f = invoiceFields();
    ControlSnapshot s = invoiceControls();
    ASSERT_TRUE(SaveDocumentRecord(folder, "5.INI", f, s, clock.now()));
    EXPECT_EQ(positions(), (QList<int>{1, 2, 3}));
    addRow(s, 4);
    addRow(s, 5);
    ASSERT_TRUE(SaveDocumentRecord(folder, "5.INI", f, s, clock.now()));
    EXPECT_EQ(positions(), (QList<int>{1, 2, 3, 4, 5}));

    const ControlSnapshot kept = std::move(s);
    s = ControlSnapshot();
    for (int n = 1; n <= 2; ++n)
        addRow(s, n);
    ASSERT_TRUE(SaveDocumentRecord(folder, "5.INI", f, s, clock.now()));
    EXPECT_EQ(positions(), (QList<int>{1, 2}));
    ASSERT_TRUE(SaveDocumentRecord(folder, "5.INI", f, kept, clock.now()));
    EXPECT_EQ(positions(), (QList<int>{1, 2, 3, 4, 5}));
}

TEST_F(DocumentRecordTest, SaveGivesTheBytesOfTheStepByStepWrite)
{
    // A big document: 120 rows a group over old files of every kind.
    ControlSnapshot big = invoiceControls();
    for (int n = 4; n <= 120; ++n) {
        const QByteArray num = QByteArray::number(n);
        for (const char* group : {"Material", "Earning", "Strange"}) {
            const QByteArray p = QByteArray("pnlClientTop") + group + "TopDynamic" + num;
            big.append(entry(p.constData(), ControlKind::Panel, {}, (QByteArray("pnlClientTop") + group + "Top").constData(),
                             n % 17 != 0));
            big.append(entry((QByteArray("edtClientTop") + group + "Position" + num).constData(), ControlKind::Edit,
                             QString::number(n), p));
            big.append(entry((QByteArray("memClientTop") + group + num).constData(), ControlKind::Memo,
                             "Posten " + num + "\r\nmit \u00fcberlanger Zeile", p));
        }
        big.append(entry(("cbxClientEarningGroup" + num).constData(), ControlKind::ComboBox, n % 2 ? "Meister" : "Geselle"));
    }
    QByteArray own;  // what a first save writes, then read back as an old file
    const QByteArray olds[] = {
        QByteArray(),
        "[Data]\r\nCreateDate=01.05.2024 08:00:00\r\nName=alt\r\n",
        // Foreign keys and sections, comments, blank lines, old rows to clear, other cases of names.
        "; vom Kunden\r\n[Data]\r\nFirma=Bau GmbH\r\nFremd=behalten\r\nCREATEDATE=\r\n\r\n[TEdit]\r\n"
        "edtClientTopEarningPosition9=9\r\nedtclienttopmaterialposition127=1\r\nedtClientTopMaterialPosition3=3\r\n"
        "; Zeilen\r\n\r\n[TPanel]\r\npnlClientTopEarningTopDynamic9=True\r\n\r\n[Eigenes]\r\nx=y\r\n[tpanel]\r\na=b",
        // Lines that are not UTF-8, LF and CR line ends, a BOM, no line end at the end.
        "\xEF\xBB\xBF[Data]\nName=M\xfcller\nRemark=\xff\n\n[TMemo]\rmemClientTopMaterial1=Posten 1<#13><#10>Zeile\r"
        "memClientTopMaterial2=x\xe4\r[TEdit]\nedtClientTopMaterialPosition1 = 1\nOrderNumber=R20240517001",
        own,
    };
    for (size_t i = 0; i < std::size(olds); ++i) {
        QByteArray old = olds[i];
        if (i + 1 == std::size(olds)) {
            RecordFields first = invoiceFields();
            tmp.write(rel("first.INI"), "");
            ASSERT_TRUE(SaveDocumentRecord(folder, "first.INI", first, big, clock.now().addDays(-3)));
            old = tmp.read("data/DataBase/Firma/Invoice/first.INI");
        }
        if (!old.isNull()) {
            tmp.write("data/DataBase/Firma/Invoice/5.INI", old);
            tmp.write("data/DataBase/Firma/Invoice/step.INI", old);
        }
        RecordFields onePass = invoiceFields(i % 2 ? DocKind::FirstReminder : DocKind::Invoice);
        RecordFields stepped = onePass;
        ASSERT_TRUE(SaveDocumentRecord(folder, "5.INI", onePass, big, clock.now()));
        IniFile ini(file("step.INI"), IniFile::Mode::Cached);
        applyDocumentRecord(ini, stepped, big, clock.now());
        EXPECT_EQ(tmp.read("data/DataBase/Firma/Invoice/5.INI"), ini.serialize()) << "file " << i;
        EXPECT_EQ(onePass.state, stepped.state);
    }
}

TEST_F(DocumentRecordTest, RepeatedSavesGiveTheBytesOfTheStepByStepWrite)
{
    // The editor keeps what a save leaves for the next: save after save (values changed, a row
    // added, another kind, the file changed by another computer, a write that fails) the record gets
    // the bytes of the step-by-step write of the same snapshot on the same old file.
    const auto snapshot = rowSnapshot;
    struct Save {
        int rows, variant;
        DocKind kind;
        int seconds;          // after the first save
        const char* foreign;  // another computer's text put in before the save
        bool shortWay;        // the save put the changed values into the text the last one wrote
        bool kept;            // the text it wrote is kept for the next save
    };
    const Save saves[] = {
        {40, 0, DocKind::Invoice, 0, nullptr, false, false},  // a second pass would still change it
        {40, 0, DocKind::Invoice, 1, nullptr, false, true},
        {40, 0, DocKind::Invoice, 2, nullptr, true, true},
        {40, 1, DocKind::Invoice, 3, nullptr, true, true},   // memo, combo boxes and panels changed
        {40, 1, DocKind::Invoice, 3, nullptr, true, true},   // nothing changed
        {41, 1, DocKind::Invoice, 4, nullptr, false, true},  // a row more
        {41, 2, DocKind::Invoice, 5, nullptr, true, true},
        {41, 3, DocKind::Invoice, 6, nullptr, true, true},
        {41, 3, DocKind::FirstReminder, 7, nullptr, false, true},
        {41, 4, DocKind::FirstReminder, 8, "[Data]\r\nName=vom anderen Rechner\r\n", false, false},
        {41, 5, DocKind::FirstReminder, 9, nullptr, false, true},
        {41, 6, DocKind::FirstReminder, 10, nullptr, true, true},
    };
    tmp.write("data/DataBase/Firma/Invoice/5.INI",
              "; vom Kunden\r\n[Data]\r\nFirma=Bau GmbH\r\nFremd=behalten\r\n\r\n[TEdit]\r\n"
              "edtClientTopEarningPosition90=9\r\n  edtClientTopMaterialPosition5 = 5\r\n\r\n[TPanel]\r\nalt=True\r\n");
    IniRepeat repeat;
    int i = 0;
    for (const Save& save : saves) {
        if (save.foreign)
            tmp.write("data/DataBase/Firma/Invoice/5.INI", save.foreign);
        const QByteArray old = tmp.read("data/DataBase/Firma/Invoice/5.INI");
        tmp.write("data/DataBase/Firma/Invoice/step.INI", old);
        const ControlSnapshot controls = snapshot(save.rows, save.variant);
        const QDateTime now = clock.now().addSecs(save.seconds);
        RecordFields repeated = invoiceFields(save.kind);
        RecordFields stepped = repeated;
        const int shortSaves = repeat.shortSaves();
        ASSERT_TRUE(SaveDocumentRecord(folder, "5.INI", repeated, controls, now, &repeat));
        EXPECT_EQ(repeat.shortSaves() > shortSaves, save.shortWay) << "save " << i;
        EXPECT_EQ(repeat.holds(file()), save.kept) << "save " << i;
        IniFile ini(file("step.INI"), IniFile::Mode::Cached);
        applyDocumentRecord(ini, stepped, controls, now);
        EXPECT_EQ(tmp.read("data/DataBase/Firma/Invoice/5.INI"), ini.serialize()) << "save " << i;
        EXPECT_EQ(repeated.state, stepped.state);
        ++i;
    }
    // A short-way save that cannot be written leaves the record whole, and the next save goes the
    // long way again.
    const QByteArray before = tmp.read("data/DataBase/Firma/Invoice/5.INI");
    ASSERT_TRUE(repeat.holds(file()));
    RecordFields f = invoiceFields(DocKind::FirstReminder);
    {
        testsupport::FileSizeLimit limit(200);
        EXPECT_FALSE(SaveDocumentRecord(folder, "5.INI", f, snapshot(41, 7), clock.now().addSecs(20), &repeat));
    }
    EXPECT_EQ(tmp.read("data/DataBase/Firma/Invoice/5.INI"), before);
    EXPECT_FALSE(repeat.holds(file()));
}

TEST_F(DocumentRecordTest, LockedFolderWritesNothingAfterTenWaits)
{
    tmp.write("data/DataBase/Firma/Invoice/BLOCKED.TXT", lockText("ANDERER", clock.now()));
    tmp.write("data/DataBase/Firma/Invoice/5.INI", "[Data]\r\nName=alt\r\n");
    RecordFields f = invoiceFields();
    EXPECT_FALSE(SaveDocumentRecord(folder, "5.INI", f, invoiceControls(), clock.now()));
    EXPECT_EQ(sleeper.calls, 10);
    EXPECT_EQ(tmp.read("data/DataBase/Firma/Invoice/5.INI"), "[Data]\r\nName=alt\r\n");
    EXPECT_FALSE(messages.all.isEmpty());  // the lock message
    EXPECT_TRUE(messages.all.join(' ').contains("ANDERER"));
}

TEST_F(DocumentRecordTest, WriteErrorReportsFalseAndGivesTheLockBack)
{
    // A folder where the record file should be: the write fails, the folder stays as it was.
    QFile::remove(file());
    ASSERT_TRUE(QDir().mkpath(file()));
    RecordFields f = invoiceFields();
    EXPECT_FALSE(SaveDocumentRecord(folder, "5.INI", f, invoiceControls(), clock.now()));
    EXPECT_FALSE(tmp.exists("data/DataBase/Firma/Invoice/BLOCKED.TXT"));
    // Told once, in one window: what was not saved and why.
    ASSERT_EQ(messages.all.size(), 1);
    EXPECT_TRUE(messages.all[0].startsWith("Die Rechnungsdaten konnten nicht gesichert werden! ")) << messages.all[0].toStdString();
    EXPECT_TRUE(messages.all[0].contains("5.INI\" kann nicht gelesen werden.")) << messages.all[0].toStdString();
}

TEST_F(DocumentRecordTest, FullDiskLeavesTheOldRecordWhole)
{
    const QByteArray old = "[Data]\r\nName=alt\r\nCreateDate=01.05.2024 08:00:00\r\n";
    tmp.write("data/DataBase/Firma/Invoice/5.INI", old);
    RecordFields f = invoiceFields();
    {
        testsupport::FileSizeLimit limit(200);  // the lock file fits, the record does not
        EXPECT_FALSE(SaveDocumentRecord(folder, "5.INI", f, invoiceControls(), clock.now()));
    }
    EXPECT_EQ(tmp.read("data/DataBase/Firma/Invoice/5.INI"), old);
    EXPECT_FALSE(tmp.exists("data/DataBase/Firma/Invoice/BLOCKED.TXT"));
}

TEST_F(DocumentRecordTest, TwoEditorsSavingOneRecordInTurnsGiveTheBytesOfTheStepByStepWrite)
{
    // Two windows (or two computers) on the same record, each with what its own last save left: the
    // one whose text the other overwrote takes the long way (once), and every save gives the bytes of the
    // step-by-step write on the file as the other left it.
    struct Save {
        int editor, variant, seconds;
        bool shortWay;
    };
    const Save saves[] = {{0, 0, 0, false}, {0, 0, 1, false}, {0, 1, 2, true}, {1, 2, 3, false}, {1, 3, 4, true},
                          {1, 3, 5, true},  {0, 1, 6, false}, {1, 3, 7, false}, {0, 1, 8, false}, {0, 0, 9, true}};
    tmp.write("data/DataBase/Firma/Invoice/5.INI", "[Data]\r\nFremd=behalten\r\n");
    IniRepeat repeats[2];
    int i = 0;
    for (const Save& save : saves) {
        const QByteArray old = tmp.read("data/DataBase/Firma/Invoice/5.INI");
        tmp.write("data/DataBase/Firma/Invoice/step.INI", old);
        const ControlSnapshot controls = rowSnapshot(20, save.variant);
        const QDateTime now = clock.now().addSecs(save.seconds);
        RecordFields repeated = invoiceFields();
        RecordFields stepped = repeated;
        IniRepeat& repeat = repeats[save.editor];
        const int shortSaves = repeat.shortSaves();
        ASSERT_TRUE(SaveDocumentRecord(folder, "5.INI", repeated, controls, now, &repeat));
        EXPECT_EQ(repeat.shortSaves() > shortSaves, save.shortWay) << "save " << i;
        IniFile ini(file("step.INI"), IniFile::Mode::Cached);
        applyDocumentRecord(ini, stepped, controls, now);
        EXPECT_EQ(tmp.read("data/DataBase/Firma/Invoice/5.INI"), ini.serialize()) << "save " << i;
        ++i;
    }
}

// The question before a record written on another computer is written over may stay open for minutes (the
// user went to lunch). The folder lock that the write takes after the user's "Ja" names the time it is taken:
// a lock naming the moment "Ok" was pressed would look older than its five minutes to every other computer
// that meets it during the write (a share that stalls the write for a minute), which would be offered to
// lift it while this computer writes. Both roads that ask: the save and the document kept as it went out.
TEST_F(DocumentRecordTest, TheFolderLockAfterTheOverwriteQuestionNamesTheTimeItIsTaken)
{
    // The user answers "Ja" ten minutes after the question came up.
    class SlowAnswers : public testsupport::ScriptedMessages {
    public:
        explicit SlowAnswers(FixedClock& c) : clock(c) {}
        int messageDlg(const QString& msg, ui::MsgKind kind, ui::MsgButtons buttons) override
        {
            clock.advanceMs(10 * 60 * 1000);
            return ScriptedMessages::messageDlg(msg, kind, buttons);
        }
        FixedClock& clock;
    };
    const std::pair<const char*, std::function<bool(const QDateTime&)>> roads[] = {
        {"Ok",
         [&](const QDateTime& pressed) {
             RecordFields f = invoiceFields();
             return SaveDocumentRecord(folder, "5.INI", f, invoiceControls(), pressed);
         }},
        {"kept document",
         [&](const QDateTime& pressed) {
             UnsavedLeave leave;
             leave.wentOut.emplace();
             leave.wentOut->fields = invoiceFields();
             leave.wentOut->controls = invoiceControls();
             return LeaveDocumentUnsaved(folder, "5.INI", DocKind::Invoice, leave, pressed).kind == LeaveOutcome::Done;
         }},
    };
    for (const auto& [name, road] : roads) {
        SCOPED_TRACE(name);
        tmp.write(rel("5.INI"), "[Data]\r\nName=alt\r\n");
        std::optional<RecordLockBracket> lock;
        lock.emplace(appState().dataPath, "Invoice", folder, "5");
        ASSERT_TRUE(lock->held());
        // Another computer lifted the lock, wrote the record and gave the record back.
        ASSERT_TRUE(QFile::remove(folder + "5.BLK"));
        ASSERT_TRUE(writeFileAtomically(folder + "5.INI", "[Data]\r\nName=von B\r\n"));
        SlowAnswers answers(clock);
        answers.answers = {ui::mrYes};
        // Whether another computer meeting each folder lock of the road would find it older than its limit.
        QStringList stale;
        setFolderLockHeldHook([&](const QString& f, bool held) {
            if (!held)
                return;
            const LockHolder h = readLockHolder(f + FolderLockFile, QString(), noLockTime());
            ASSERT_TRUE(h.read());
            if (wallMs(clock.now()) > wallMs(h.since) + FolderLockStaleMs)
                stale << formatDateTime(h.since);
        });
        EXPECT_TRUE(road(clock.now()));
        setFolderLockHeldHook(nullptr);
        EXPECT_EQ(answers.questions.size(), 1);
        EXPECT_TRUE(stale.isEmpty()) << stale.join('|').toStdString();
        EXPECT_NE(tmp.read(rel("5.INI")), "[Data]\r\nName=von B\r\n");
        lock.reset();
        EXPECT_FALSE(tmp.exists(rel("5.BLK")));
    }
}

// Before its folder lock a save gives back the locks this program left in the folder earlier; that may take a
// while (a share that answers slowly after it took writes again). The folder lock names the moment it is taken,
// not the moment "Ok" was pressed: else another computer meeting it during the write could find it older than
// its five minutes and be offered to lift it.
TEST_F(DocumentRecordTest, TheFolderLockNamesTheMomentItIsTakenAfterTheLocksLeftEarlier)
{
    tmp.write(rel("5.INI"), "[Data]\r\nName=alt\r\n");
    const QByteArray left = lockText(computer, clock.now());
    tmp.write(rel("7.BLK"), left);
    ownlocks::noteLeft({folder, folder + "7.BLK", computer, left});
    const QDateTime pressed = clock.now();
    setLockRemovalHook([&](LockRemover, const QString&) { clock.advanceMs(6 * 60 * 1000); });
    QStringList named;
    setFolderLockHeldHook([&](const QString& f, bool held) {
        if (held)
            named << formatDateTime(readLockHolder(f + FolderLockFile, QString(), noLockTime()).since);
    });
    RecordFields f = invoiceFields();
    EXPECT_TRUE(SaveDocumentRecord(folder, "5.INI", f, invoiceControls(), pressed));
    setFolderLockHeldHook(nullptr);
    setLockRemovalHook(nullptr);
    EXPECT_FALSE(tmp.exists(rel("7.BLK")));
    EXPECT_EQ(named, QStringList{formatDateTime(pressed.addSecs(6 * 60))});
}
