/*
 * Tests how user rights and company actions act on the main window, using windows built only from
 * named Qt widgets. The fixture points the data and local paths into a temporary folder, grants
 * the session every right and writes the shared DEFAULTS.INI. The tests then log users in, open
 * the rights panel or click the company buttons, and check which tabs, controls and INI entries
 * change. Scripted message and input objects answer dialogs in order, so each test sets their
 * answers before the call that asks. The rights code finds widgets by object name, so the names
 * here must match the ones it looks up.
 */
#include "core/common/AppState.h"
#include "core/common/IniFile.h"
#include "core/common/StringGrid.h"
#include "gui/widgets/GridView.h"
#include "core/companies/Companies.h"
#include "gui/companies/CompanyActions.h"
#include "core/users/Passwords.h"
#include "gui/users/RightsApply.h"
#include "gui/users/RightsPanel.h"
#include "core/users/UserRights.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Object names of the main tabs, in tab order; the window below creates one page per entry, and
// the tests loop over it to expect every tab shown.
const char* const kTabs[] = {"tshTopOverview", "tshTopCustomer", "tshTopArticle",   "tshTopCalculation",
                             "tshTopInVoice",  "tshTopReminder", "tshTopMeasuring", "tshTopReports",
                             "tshTopMails",    "tshTopOptions",  "tshTopAbout"};

// A stand-in for the main window: the tabs and the controls the rights govern, by name.
struct FakeMainWindow {
    FakeMainWindow()
    {
        auto* lay = new QVBoxLayout(&window);
        lblTop = new QLabel(&window);
        lblTop->setObjectName("lblTop");
        lay->addWidget(lblTop);
        tabs = new QTabWidget(&window);
        tabs->setObjectName("pctTop");
        lay->addWidget(tabs);
        for (const char* t : kTabs) {
            auto* page = new QWidget;
            page->setObjectName(t);
            tabs->addTab(page, t);
        }
        // The customer panel sits on the customer tab, so the tests can tell fields placed
        // directly on the panel from the one nested deeper.
        QWidget* customers = tab("tshTopCustomer");
        panel = new QWidget(customers);
        panel->setObjectName("pnlTopCustomerClientRightClient");
        name = new QLineEdit(panel);
        name->setObjectName("edtTopCustomerClientName");
        remark = new QPlainTextEdit(panel);
        remark->setObjectName("memTopCustomerClientRemark");
        auto* kind = new QGroupBox(panel);
        kind->setObjectName("rbxTopCustomerClientKind");
        // Four unnamed radio buttons give the kind group children that a rights change can
        // disable.
        for (int i = 0; i < 4; ++i)
            new QRadioButton(kind);
        // A line edit one level below the panel; the first test expects it to stay enabled when
        // the panel's direct fields are disabled.
        auto* inner = new QWidget(panel);
        nested = new QLineEdit(inner);
        // Every other governed name gets a widget so findChild finds each one; tab pages, top
        // panels and names already created are skipped so no name exists twice.
        for (const QString& n : allGovernedObjectNames()) {
            if (n.startsWith("tsh") || n.startsWith("pnlTop") || window.findChild<QWidget*>(n))
                continue;
            // The type follows the name's prefix: edt names become line edits and lbl names labels
            // on the options tab, cbx names combo boxes, and the rest buttons on the overview tab.
            QWidget* w = n.startsWith("edt") ? static_cast<QWidget*>(new QLineEdit(tab("tshTopOptions")))
                         : n.startsWith("lbl") ? static_cast<QWidget*>(new QLabel(tab("tshTopOptions")))
                         : n.startsWith("cbx") ? static_cast<QWidget*>(new QComboBox(tab("tshTopOverview")))
                                               : static_cast<QWidget*>(new QPushButton(tab("tshTopOverview")));
            w->setObjectName(n);
        }
        // The rights panel is built last, after every governed widget exists.
        rights = new RightsPanel(tab("tshTopOptions"));
    }
    QWidget* tab(const char* n) const { return window.findChild<QWidget*>(n); }
    // These helpers expect the name to exist; an unknown page gives indexOf -1.
    bool tabShown(const char* n) const { return tabs->isTabVisible(tabs->indexOf(tab(n))); }
    bool enabled(const char* n) const { return window.findChild<QWidget*>(n)->isEnabled(); }
    bool hidden(const char* n) const { return window.findChild<QWidget*>(n)->isHidden(); }

    QWidget window;
    QLabel* lblTop;
    QTabWidget* tabs;
    QWidget* panel;
    QLineEdit* name;
    QPlainTextEdit* remark;
    QLineEdit* nested;
    RightsPanel* rights;
};

class RightsWindowTest : public ::testing::Test {
protected:
    // Each test starts with every right granted and the skipped-companies notice reset, so the
    // company test can count that notice again.
    void SetUp() override
    {
        appState().dataPath = tf.file("data/");
        appState().localSysDataPath = tf.file("local/");
        sessionRights() = RightSet::all(true);
        resetSkippedCompaniesNotice();
    }
    void writeShared(const QByteArray& text) { tf.write("data/SysData/DEFAULTS.INI", text); }
    QString shared(const QString& section, const QString& key) const
    {
        return IniFile(tf.file("data/SysData/DEFAULTS.INI")).readString(section, key, "<none>");
    }

    TempFolder tf;
    ScriptedMessages msgs;
    ScriptedInput input;
};

// The stored entry is the hex form of the plain text; typing geheim1 must match it.
const QByteArray kSecret = StrToHex("geheim1").toLatin1();

} // namespace

TEST_F(RightsWindowTest, UserWithOnlyCustomerViewSeesOnlyWhatTheTableAllows)
{
    // Meier's section sets only the customer view right to 1; every other right is absent.
    writeShared("[PWD]\r\nAdministrator=" + kSecret + "\r\nMeier=" + kSecret +
                "\r\n[Meier]\r\ncbxTopOptionsClientBottomBottomCustomerView=1\r\n");
    FakeMainWindow w;
    // The mails tab is made current first, so the test can see that hiding the current tab moves
    // the selection to the overview.
    w.tabs->setCurrentIndex(w.tabs->indexOf(w.tab("tshTopMails")));
    // Answers are used in order: the user name, then the password.
    input.answers = {{true, "Meier"}, {true, "geheim1"}};
    LoginUser(&w.window, w.rights);

    EXPECT_TRUE(w.tabShown("tshTopCustomer"));
    for (const char* t : {"tshTopArticle", "tshTopCalculation", "tshTopInVoice", "tshTopReminder", "tshTopMeasuring",
                          "tshTopReports", "tshTopMails"})
        EXPECT_FALSE(w.tabShown(t)) << t;
    for (const char* t : {"tshTopOverview", "tshTopOptions", "tshTopAbout"})
        EXPECT_TRUE(w.tabShown(t)) << t;
    EXPECT_EQ(w.tabs->currentWidget()->objectName(), "tshTopOverview");
    for (const char* b : {"btnTopCustomerClientClientTopInsert", "btnTopCustomerClientClientTopDelete",
                          "btnTopCustomerClientViewCalculations", "btnTopCustomerClientViewInvoices",
                          "btnTopCustomerClientViewMeasuring", "btnTopCustomerClientClientTopToBill",
                          "cbxTopOverviewClientCompany", "btnTopOverviewClientCompany", "btnTopOverviewClientCompanyDel"})
        EXPECT_FALSE(w.enabled(b)) << b;
    // The detail fields directly on the panel are read-only now; deeper ones are not touched.
    EXPECT_FALSE(w.name->isEnabled());
    EXPECT_FALSE(w.remark->isEnabled());
    EXPECT_FALSE(w.window.findChild<QWidget*>("rbxTopCustomerClientKind")->isEnabled());
    EXPECT_TRUE(w.nested->isEnabled());
    // Meier is expected to see these options controls hidden; the administrator login below brings
    // pnlClientClient back.
    for (const char* s : {"edtTopOptionsClientDataBase", "btnTopOptionsClientOptions", "pnlClientClient"})
        EXPECT_TRUE(w.hidden(s)) << s;
    // The panel's boxes mirror the logged-in user's rights, and the session checks agree with
    // them.
    EXPECT_TRUE(w.rights->rightBox(Right::CustomerView)->isChecked());
    EXPECT_FALSE(w.rights->rightBox(Right::CustomerCreate)->isChecked());
    EXPECT_TRUE(CanViewCustomer());
    EXPECT_FALSE(CanViewCalculation());
    // The rights button is governed by no right.
    EXPECT_TRUE(w.rights->rightsButton()->isEnabled());

    // The administrator with the master password gets everything back.
    input.answers = {{true, "Administrator"}, {true, "#MasterKey77"}};
    // A second login replaces the first user's restrictions, so the tabs, buttons and fields shut
    // off above come back.
    LoginUser(&w.window, w.rights);
    for (const char* t : kTabs)
        EXPECT_TRUE(w.tabShown(t)) << t;
    EXPECT_TRUE(w.enabled("btnTopCustomerClientClientTopToBill"));
    EXPECT_TRUE(w.name->isEnabled());
    EXPECT_FALSE(w.hidden("pnlClientClient"));
}

TEST_F(RightsWindowTest, RightsPanelOpensEditsAndLogsInAgain)
{
    // Meier's entry is stored hashed and has no rights section yet, so all his boxes start
    // unchecked.
    writeShared("[PWD]\r\nAdministrator=" + kSecret + "\r\nMeier=" + hashPassword("sonne77").toLatin1() + "\r\n");
    FakeMainWindow w;
    w.window.show();
    RightsPanel& p = *w.rights;
    // Whenever the panel shows a user's rights, they are applied to the window; this lets the test
    // see Meier's missing customer right hide the customer tab.
    QObject::connect(&p, &RightsPanel::rightsShown, [&] { applyRightsToWindow(&w.window, sessionRights()); });
    // Counts login requests; hiding the panel at the end must raise exactly one.
    QSignalSpy login(&p, &RightsPanel::loginRequested);

    // Opening asks for a password; a wrong one keeps the panel closed and shows the
    // invalid-password message.
    input.answers = {{true, "falsch!"}};
    p.toggleRightsPanel();
    EXPECT_FALSE(p.isOpen());
    EXPECT_EQ(msgs.infos.last(), QString::fromUtf8("Das eingegebene Passwort ist ungültig!"));

    input.answers = {{true, "geheim1"}};
    p.toggleRightsPanel();
    ASSERT_TRUE(p.isOpen());
    EXPECT_EQ(p.rightsButton()->text(), "Zugangsberechtigungen ausblenden");
    // One tab per user in [PWD]; tab 0 holds the administrator, whose boxes are all checked and
    // locked.
    ASSERT_EQ(p.userTabs()->count(), 2);
    EXPECT_EQ(p.userTabs()->tabText(1), "Meier");
    for (Right r : allRights()) {
        EXPECT_TRUE(p.rightBox(r)->isChecked());
        EXPECT_FALSE(p.rightBox(r)->isEnabled());
    }
    EXPECT_TRUE(p.passwordEdit()->text().isEmpty());

    p.userTabs()->setCurrentIndex(1);
    EXPECT_TRUE(p.passwordEdit()->text().isEmpty());  // never the stored password
    EXPECT_FALSE(p.rightBox(Right::CustomerView)->isChecked());
    // Create stays disabled while view is off; clicking view below enables it.
    EXPECT_FALSE(p.rightBox(Right::CustomerCreate)->isEnabled());
    EXPECT_FALSE(w.tabShown("tshTopCustomer"));  // the shown user's rights are applied

    // Each click writes the right at once, and afterwards the user's section holds exactly this
    // one key.
    p.rightBox(Right::CustomerView)->click();
    EXPECT_EQ(shared("Meier", rightKey(Right::CustomerView)), "1");
    EXPECT_TRUE(p.rightBox(Right::CustomerCreate)->isEnabled());
    EXPECT_EQ(IniFile(tf.file("data/SysData/DEFAULTS.INI")).readSection("Meier").size(), 1);

    // The password edit: typed characters outside the allowed set disappear.
    p.passwordEdit()->setFocus();
    QTest::keyClicks(p.passwordEdit(), "ab");
    // The ö and the slash typed around the letters are both removed, leaving abcde.
    QTest::sendKeyEvent(QTest::Click, p.passwordEdit(), Qt::Key_unknown, QString::fromUtf8("ö"), Qt::NoModifier);
    QTest::keyClicks(p.passwordEdit(), "/cde");
    EXPECT_EQ(p.passwordEdit()->text(), "abcde");
    p.passwordEdit()->setText("mond99");
    input.answers = {{true, "mond99"}};
    // Leaving the edit asks for the password again; on a match the new password is stored in a
    // form that storedPasswordMatches accepts, and the edit is cleared.
    p.passwordEditLeft();
    EXPECT_TRUE(p.passwordEdit()->text().isEmpty());
    EXPECT_TRUE(storedPasswordMatches(shared("PWD", "Meier"), "mond99"));

    // New user, then delete it.
    input.answers = {{true, "Schulz"}};
    // New asks for the name, adds a tab for it and selects that tab.
    p.findChild<QPushButton*>("btnTopOptionsClientBottomNew")->click();
    EXPECT_EQ(p.userTabs()->count(), 3);
    EXPECT_EQ(p.userTabs()->currentIndex(), 2);
    p.rightBox(Right::MailCreate)->click();
    EXPECT_EQ(shared("Schulz", rightKey(Right::MailCreate)), "1");
    // Delete removes the user's tab and the user's whole INI section.
    p.findChild<QPushButton*>("btnTopOptionsClientBottomDelete")->click();
    EXPECT_EQ(p.userTabs()->count(), 2);
    EXPECT_FALSE(IniFile(tf.file("data/SysData/DEFAULTS.INI")).sectionExists("Schulz"));

    // Hiding the panel asks for the login again.
    p.toggleRightsPanel();
    EXPECT_FALSE(p.isOpen());
    EXPECT_EQ(p.rightsButton()->text(), "Zugangsberechtigungen");
    EXPECT_EQ(login.count(), 1);

    // No message text and no input default may contain any password used here, right or wrong.
    for (const QString& t : msgs.all + input.defaults)
        for (const char* secret : {"geheim1", "sonne77", "mond99", "falsch!"})
            EXPECT_FALSE(t.contains(QLatin1String(secret))) << t.toStdString();
}

namespace {
// Holds the company controls, the fields a company switch clears, two customer kind groups and a
// report grid, all named the way the company actions look them up.
struct FakeCompanyWindow {
    FakeCompanyWindow()
    {
        auto* lay = new QVBoxLayout(&window);
        list = new QComboBox(&window);
        list->setObjectName("cbxTopOverviewClientCompany");
        add = new QPushButton("...", &window);
        add->setObjectName("btnTopOverviewClientCompany");
        del = new QPushButton("x", &window);
        del->setObjectName("btnTopOverviewClientCompanyDel");
        label = new QLabel(&window);
        label->setObjectName("lblTop");
        field = new QLineEdit("Alt", &window);
        field->setObjectName("edtTopCustomerClientName");
        memo = new QPlainTextEdit("Alt", &window);
        memo->setObjectName("memTopArticleClientRemark");
        // A measuring-tab field that a company switch must leave as it is.
        untouched = new QLineEdit("bleibt", &window);
        untouched->setObjectName("edtTopMeasuringClientName");
        for (const char* n : {"rbxTopCustomerClientKind", "rbxTopSendMailClientKind"}) {
            auto* g = new QGroupBox(&window);
            g->setObjectName(n);
            for (int i = 0; i < 4; ++i)
                new QRadioButton(g);
            lay->addWidget(g);
        }
        // The report grid starts at five by six with one filled cell; switching company is
        // expected to shrink it to two by two.
        report = new GridView(&window);
        report->setObjectName("stgTopReportsClientCustomerClient");
        report->setGrid(&reportGrid);
        reportGrid.setCell(3, 4, "x");
        for (QWidget* wd : {static_cast<QWidget*>(list), static_cast<QWidget*>(add), static_cast<QWidget*>(del),
                            static_cast<QWidget*>(label), static_cast<QWidget*>(field)})
            lay->addWidget(wd);
        actions = new CompanyActions(&window);
        // Counts calls of the record-list reset hook instead of reloading real lists.
        actions->resetRecordLists = [this] { ++listResets; };
    }
    // Text of the i-th radio button of a kind group, in findChildren order.
    QString kind(const char* group, int i) const
    {
        return window.findChild<QWidget*>(group)->findChildren<QRadioButton*>().at(i)->text();
    }
    QWidget window;
    QComboBox* list;
    QPushButton *add, *del;
    QLabel* label;
    QLineEdit *field, *untouched;
    QPlainTextEdit* memo;
    StringGrid reportGrid{5, 6};
    GridView* report;
    CompanyActions* actions;
    int listResets = 0;
};
} // namespace

TEST_F(RightsWindowTest, CompanyAddSwitchArchiveAndLeavingTheList)
{
    // Of the three stored names, x/y is left out: the combo holds Nord, Sued and the Standard
    // entry, which comes last.
    writeShared("[Companies]\r\n0=Nord\r\n1=Sued\r\n2=x/y\r\n");
    // Only Sued has its own settings, giving the first customer kind; the fourth kind still reads
    // Sonderstatus II.
    tf.write("data/SysData/Sued/CommonSettings.INI", "[Customerkind]\r\nedtClientTopKundenart1=Privat\r\n");
    FakeCompanyWindow w;
    // Index 1 selects Sued.
    w.actions->fillList(readCompanyList(tf.file("data/SysData/DEFAULTS.INI")).names, 1);
    EXPECT_EQ(msgs.infos.size(), 1);  // one name left out, told once
    EXPECT_EQ(w.list->count(), 3);

    // Leaving the list stores the position and brings the company's customer kinds.
    w.actions->companyListLeft();
    EXPECT_EQ(IniFile(tf.file("local/DEFAULTS.INI")).readInteger("Common", "LastCompany", -1), 1);
    for (const char* g : {"rbxTopCustomerClientKind", "rbxTopSendMailClientKind"}) {
        EXPECT_EQ(w.kind(g, 0), "Privat");
        EXPECT_EQ(w.kind(g, 3), "Sonderstatus II");
    }

    // Adding appends behind "Standard", selects the new company and switches to it.
    input.answers = {{true, " West "}};
    w.add->click();
    EXPECT_EQ(w.list->itemText(3), "West");
    EXPECT_EQ(w.list->currentText(), "West");
    EXPECT_EQ(w.label->text(), "Aktuelle Firma: West");
    EXPECT_EQ(appState().currentCompany, "West");
    EXPECT_EQ(w.listResets, 1);
    EXPECT_TRUE(w.field->text().isEmpty());
    EXPECT_TRUE(w.memo->toPlainText().isEmpty());
    EXPECT_EQ(w.untouched->text(), "bleibt");
    EXPECT_EQ(w.reportGrid.colCount(), 2);
    EXPECT_EQ(w.reportGrid.rowCount(), 2);
    EXPECT_EQ(IniFile(tf.file("data/SysData/DEFAULTS.INI")).readString("Companies", "3", ""), "West");
    // Leaving the list remembers West where the next start will list it (Nord, Sued, West, Standard).
    w.actions->companyListLeft();
    // West is at combo index 3 but is stored as 2, its place in the list read again from the file,
    // where Standard comes after it.
    const int stored = IniFile(tf.file("local/DEFAULTS.INI")).readInteger("Common", "LastCompany", -1);
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(readCompanyList(tf.file("data/SysData/DEFAULTS.INI"), false).names.value(stored), "West");

    // Archiving the current company.
    msgs.answers = {ui::mrYes, ui::mrYes};
    w.del->click();
    EXPECT_EQ(w.list->count(), 3);
    EXPECT_EQ(w.list->currentText(), "Nord");
    EXPECT_EQ(w.label->text(), "Aktuelle Firma: Nord");
    // West's entry is gone from the Companies section; the other three entries, x/y included,
    // stay.
    EXPECT_EQ(IniFile(tf.file("data/SysData/DEFAULTS.INI")).readSectionValues("Companies"),
              QStringList({"0=Nord", "1=Sued", "2=x/y"}));

    // Rights are checked where the action runs, not only by the enabled state of the control.
    sessionRights().set(Right::CompanyCreate, false);
    sessionRights().set(Right::CompanyDelete, false);
    input.answers = {{true, "Ost"}};
    w.add->click();
    msgs.answers = {ui::mrYes, ui::mrYes};
    w.del->click();
    EXPECT_EQ(w.list->count(), 3);
    EXPECT_EQ(input.answers.size(), 1u);
    // Without the view right, picking another entry is undone, and the selection stays on Nord.
    sessionRights().set(Right::CompanyView, false);
    w.list->setCurrentIndex(1);
    emit w.list->activated(1);
    EXPECT_EQ(w.list->currentText(), "Nord");
    EXPECT_EQ(w.listResets, 2);
}
