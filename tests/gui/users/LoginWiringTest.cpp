/*
 * Drives the assembled main window on a temporary per-user folder to check how start-up login,
 * user rights and the company choice reach its widgets. Each test writes the shared DEFAULTS.INI,
 * scripts the answers to input prompts and then calls start(), which builds the window and paints
 * it once. The login and company loading checked afterwards happen during that call. Refresh
 * handlers record each list refresh together with the company current at that moment, so the tests
 * can see which company a list was read from.
 */
#include "core/common/AppState.h"
#include "core/common/IniFile.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "core/companies/Companies.h"
#include "gui/app/MainWindowAssembly.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/dialogs/GetAStringForm.h"
#include "core/common/UiPorts.h"
#include "support/ModalTestHelpers.h"
#include "core/users/Passwords.h"
#include "gui/users/RightsPanel.h"
#include "core/users/UserRights.h"
#include "gui/mainwindow/tabs/OptionsTab.h"
#include "support/StartupTestEnvironment.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <iostream>

using List = TfrmMainForm::List;
using namespace testsupport;

namespace {

// The real main window on a temporary per-user folder; data folder = xdg/Zolmar64/.
class LoginWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application state, session rights and the skipped-companies notice are process-wide,
        // so each test starts them afresh; without the reset the notice would already count as
        // given.
        appState() = AppState{};
        sessionRights() = RightSet::all(true);
        resetSkippedCompaniesNotice();
    }
    void TearDown() override
    {
        // The window is destroyed here, while the user folders still point at tmp; left to member
        // destruction it would go after userFolders, which is destroyed first.
        form.reset();
    }
    void start()
    {
        form = createMainWindow();
        form->setArguments({"Zolmar64"});
        // A no-op, so an exit requested by the window does not end the test process.
        form->hooks().exitProgram = [](int) {};
        form->hooks().environment = [this] { return testEnvironment(tmp.path()); };
        for (int i = 0; i < TfrmMainForm::ListCount; ++i) {
            const auto l = List(i);
            form->setRefreshHandler(l, [this, l] { refreshed.push_back({l, appState().currentCompany}); });
        }
        form->FormPaint();
    }
    void writeShared(const QByteArray& text) { tmp.write("xdg/Zolmar64/SysData/DEFAULTS.INI", text); }
    bool tabShown(const char* sheet) const
    {
        QTabWidget* top = form->findChild<QTabWidget*>("pctTop");
        return top->isTabVisible(top->indexOf(form->findChild<QWidget*>(sheet)));
    }
    bool enabled(const char* name) const
    {
        QWidget* w = form->findChild<QWidget*>(name);
        // A missing control fails the test by name and counts as disabled.
        EXPECT_NE(w, nullptr) << name;
        return w && w->isEnabled();
    }

    TempFolder tmp;
    ScriptedMessages msgs;
    ScriptedInput input;
    std::unique_ptr<TfrmMainForm> form;
    std::vector<std::pair<List, QString>> refreshed;

private:
    // Declared after tmp, which it is built from, so tmp already exists when it is constructed.
    testsupport::ScopedUserFolders userFolders{tmp};
};

} // namespace

TEST_F(LoginWiringTest, StartUpLogsInAndAppliesTheRightsToTheMainWindow)
{
    // Passwords are stored as StrToHex of the plain text; after the login, Meier's entry must have
    // been replaced by a hash, as checked below.
    writeShared("[Common]\r\nLastCompany=0\r\n[User]\r\nLastUser=Meier\r\n[PWD]\r\nAdministrator=" +
                StrToHex("geheim1").toLatin1() + "\r\nMeier=" + StrToHex("sonne77").toLatin1() +
                "\r\n[Meier]\r\ncbxTopOptionsClientBottomBottomCustomerView=1\r\n");
    // Answers are used in order: first the user and a wrong password, which gives the unknown-user
    // message, then the right pair.
    input.answers = {{true, "Meier"}, {true, "falsch"}, {true, "Meier"}, {true, "sonne77"}};
    start();
    EXPECT_EQ(msgs.infos, QStringList({"User oder Passwort sind unbekannt!"}));
    // The first user prompt is prefilled with LastUser.
    EXPECT_EQ(input.defaults.first(), "Meier");
    EXPECT_TRUE(isPasswordHash(IniFile(tmp.file("xdg/Zolmar64/SysData/DEFAULTS.INI")).readString("PWD", "Meier", "")));

    // Meier's section grants only the customer view, so of the list tabs only the customer tab is
    // shown, next to the overview, options and about tabs.
    EXPECT_TRUE(tabShown("tshTopCustomer"));
    for (const char* t : {"tshTopArticle", "tshTopCalculation", "tshTopInVoice", "tshTopReminder", "tshTopMeasuring",
                          "tshTopReports", "tshTopMails"})
        EXPECT_FALSE(tabShown(t)) << t;
    for (const char* t : {"tshTopOverview", "tshTopOptions", "tshTopAbout"})
        EXPECT_TRUE(tabShown(t)) << t;
    for (const char* b : {"cbxTopOverviewClientCompany", "btnTopOverviewClientCompany", "btnTopOverviewClientCompanyDel"})
        EXPECT_FALSE(enabled(b)) << b;
    EXPECT_TRUE(form->findChild<QWidget*>("btnTopOptionsClientOptions")->isHidden());
    EXPECT_TRUE(form->findChild<QWidget*>("edtTopOptionsClientDataBase")->isHidden());
    // The rights panel sits on the options tab, hidden, and its boxes show the rights.
    auto* panel = form->findChild<RightsPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(form->optionsTab()->isAncestorOf(panel));
    EXPECT_FALSE(panel->isOpen());
    EXPECT_TRUE(panel->rightBox(Right::CustomerView)->isChecked());
    EXPECT_FALSE(panel->rightBox(Right::ArticleView)->isChecked());
    EXPECT_EQ(form->findChildren<QWidget*>("pnlTopOptionsClientBottom").size(), 1);

    // Hiding the panel logs in again: now the administrator with the master password.
    input.answers = {{true, "geheim1"}, {true, "Administrator"}, {true, "#MasterKey77"}};
    // Opening the panel and then closing it consume the three scripted answers; after closing, the
    // administrator's rights apply.
    panel->toggleRightsPanel();
    ASSERT_TRUE(panel->isOpen());
    panel->toggleRightsPanel();
    EXPECT_FALSE(panel->isOpen());
    EXPECT_TRUE(tabShown("tshTopReports"));
    EXPECT_TRUE(enabled("btnTopOverviewClientCompanyDel"));
    EXPECT_FALSE(form->findChild<QWidget*>("btnTopOptionsClientOptions")->isHidden());
}

TEST_F(LoginWiringTest, CompanySwitchEmptiesTheListsWhichReloadFromTheNewCompany)
{
    writeShared("[Companies]\r\n0=Nord\r\n1=Sued\r\n");
    tmp.write("xdg/Zolmar64/SysData/Sued/CommonSettings.INI", "[Customerkind]\r\nedtClientTopKundenart1=Privat\r\n");
    start();
    EXPECT_TRUE(input.captions.isEmpty());  // one user at most: no login
    EXPECT_EQ(form->lblTop()->text(), "Aktuelle Firma: Nord");
    IniFile local(tmp.file("xdg/Zolmar64/SysData/DEFAULTS.INI"));
    // The start writes the index of the company shown back as LastCompany.
    EXPECT_EQ(local.readInteger("Common", "LastCompany", -1), 0);

    form->pctTop()->setCurrentWidget(form->findChild<QWidget*>("tshTopCustomer"));
    ASSERT_FALSE(refreshed.empty());
    // Showing a list tab refreshes that list, here while Nord is current.
    EXPECT_EQ(refreshed.back(), std::make_pair(List::Customer, QString("Nord")));
    form->grid(List::Customer).setRowCount(5);
    form->grid(List::Customer).setCell(0, 1, "Kunde aus Nord");
    // These rows are filled by hand, so the switch can be seen emptying them.
    form->grid(List::Invoice).setRowCount(4);

    // The user picks Sued.
    QComboBox* list = form->companyList();
    list->setCurrentIndex(1);
    // A user's pick emits activated, but setCurrentIndex alone does not, so the test emits it by
    // hand.
    emit list->activated(1);
    EXPECT_EQ(form->lblTop()->text(), "Aktuelle Firma: Sued");
    EXPECT_EQ(appState().currentCompany, "Sued");
    for (List l : {List::Customer, List::Article, List::Calculation, List::Invoice, List::Measuring}) {
        // After the switch, every list shows two rows with an empty first data cell, whatever it
        // held before.
        EXPECT_EQ(form->grid(l).rowCount(), 2);
        EXPECT_TRUE(form->grid(l).cell(0, 1).isEmpty());
    }
    // Leaving the list remembers it.
    form->hooks().companyExit();
    EXPECT_EQ(IniFile(tmp.file("xdg/Zolmar64/SysData/DEFAULTS.INI")).readInteger("Common", "LastCompany", -1), 1);
    // The next visit of a list tab reads it again, now from the new company.
    form->pctTop()->setCurrentWidget(form->findChild<QWidget*>("tshTopOverview"));
    form->pctTop()->setCurrentWidget(form->findChild<QWidget*>("tshTopCustomer"));
    EXPECT_EQ(refreshed.back(), std::make_pair(List::Customer, QString("Sued")));

    // Adding a company appends it behind "Standard" and switches to it.
    input.answers = {{true, "West"}};
    form->findChild<QPushButton*>("btnTopOverviewClientCompany")->click();
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentText(), "West");
    EXPECT_EQ(form->lblTop()->text(), "Aktuelle Firma: West");
}

TEST_F(LoginWiringTest, AGermanCompanyNameIsStoredWholeAndSelected)
{
    writeShared("[Companies]\r\n0=Nord\r\n");
    start();
    // The program's own input window, typed into as a user does.
    TfrmGetAStringForm dialog;
    // The real input form sits behind the string input port, so typing goes through the form's own
    // edit and its filtering.
    StringInputDialogPort port(&dialog);
    ui::setStringInput(&port);
    auto typeAndConfirm = [](const QString& typed, QString* shown) {
        whenModal([=](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>("edtString");
            // One character per insert, like keystrokes, so the edit's checks see each one.
            for (QChar ch : typed)
                edit->insert(QString(ch));
            *shown = edit->text();
            w->findChild<QPushButton*>("btnBottomOK")->click();
        });
    };
    const QString name = QString::fromUtf8("Weißmüller Fassaden");
    QString shown;
    typeAndConfirm(name, &shown);
    form->findChild<QPushButton*>("btnTopOverviewClientCompany")->click();
    EXPECT_EQ(shown, name);
    QComboBox* list = form->companyList();
    EXPECT_EQ(list->currentText(), name);
    EXPECT_EQ(appState().currentCompany, name);
    EXPECT_EQ(form->lblTop()->text(), QString::fromUtf8("Aktuelle Firma: Weißmüller Fassaden"));
    // The name is stored whole under the next free index, 1.
    EXPECT_EQ(IniFile(tmp.file("xdg/Zolmar64/SysData/DEFAULTS.INI")).readString("Companies", "1", ""), name);

    // Separators and dots cannot be typed; what is left is a plain name.
    typeAndConfirm(QString::fromUtf8("../Süd/Ost"), &shown);
    form->findChild<QPushButton*>("btnTopOverviewClientCompany")->click();
    EXPECT_EQ(shown, QString::fromUtf8("SüdOst"));
    EXPECT_EQ(list->currentText(), QString::fromUtf8("SüdOst"));
    // Scripted input is restored before the local form and port go out of scope.
    ui::setStringInput(&input);

    // The next start lists the name whole; names with a separator or ".." stay out.
    form.reset();
    // Entry 1 is the same name as UTF-8 bytes, as the check on item 1 shows; entries 2, 3 and 4
    // hold a separator or "..".
    writeShared("[Companies]\r\n0=Nord\r\n1=Wei\xC3\x9Fm\xC3\xBCller Fassaden\r\n2=../Fremd\r\n3=S\xC3\xBC"
                "d/Ost\r\n4=..\r\n");
    // The notice and the message list are reset, so the single message counted belongs to this
    // start.
    resetSkippedCompaniesNotice();
    msgs.infos.clear();
    start();
    list = form->companyList();
    // Three entries remain of the five listed, with Nord and the German name among them.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(1), name);
    list->setCurrentIndex(1);
    emit list->activated(1);
    EXPECT_EQ(appState().currentCompany, name);
    EXPECT_EQ(msgs.infos.size(), 1);  // told once that names were left out
}

TEST_F(LoginWiringTest, InvalidCompanyNamesAreShownNowhereAndTheUserIsToldOnce)
{
    writeShared("[Companies]\r\n0=../Fremd\r\n1=Nord\r\n");
    start();
    EXPECT_EQ(form->companyList()->count(), 2);
    EXPECT_EQ(form->companyList()->itemText(0), "Nord");
    ASSERT_EQ(msgs.infos.size(), 1);
    // The notice does not repeat the refused name.
    EXPECT_FALSE(msgs.infos.first().contains("Fremd"));
    form->reloadCompanyList();
    // Reloading the list gives no second notice.
    EXPECT_EQ(msgs.infos.size(), 1);
}

TEST_F(LoginWiringTest, EveryControlTheRightsGovernExists)
{
    start();
    // Every control a right governs must exist, or the right governs nothing.
    for (const QString& n : allGovernedObjectNames())
        EXPECT_TRUE(form->findChild<QWidget*>(n)) << "a right governs the missing control " << n.toStdString();
}

TEST_F(LoginWiringTest, WhatARightHidesLeavesNoEmptyFrame)
{
    // A user without the reports and settings rights.
    writeShared("[PWD]\r\nAdministrator=" + StrToHex("geheim1").toLatin1() + "\r\nMeier=" +
                StrToHex("sonne77").toLatin1() + "\r\n[Meier]\r\ncbxTopOptionsClientBottomBottomCustomerView=1\r\n");
    input.answers = {{true, "Meier"}, {true, "sonne77"}};
    start();
    // Shown on its tab sheet, whichever tab is current.
    auto shown = [&](const char* name) {
        QWidget* w = form->findChild<QWidget*>(name);
        EXPECT_NE(w, nullptr) << name;
        QWidget* sheet = w;
        // Climbs from the control to the page that pctTop holds, then tests visibility relative to
        // that page, so the answer does not depend on which tab is current.
        while (sheet && form->pctTop()->indexOf(sheet) < 0)
            sheet = sheet->parentWidget();
        return w && sheet && w->isVisibleTo(sheet);
    };
    // Meier lacks the reports and settings rights: their whole group boxes are hidden rather than
    // left as empty frames, while the rights button stays.
    EXPECT_FALSE(shown("grpTopOptionsClientDataBase"));
    EXPECT_FALSE(shown("grpTopOptionsClientOptions"));
    EXPECT_FALSE(shown("lblTopOptionsClientOptions"));
    EXPECT_TRUE(shown("btnTopOptionsClientRights"));
    EXPECT_FALSE(shown("pnlClientClient"));
    EXPECT_FALSE(shown("lblTopOverviewClientBillOpenSum"));
    EXPECT_TRUE(shown("cbxTopOverviewClientCompany"));

    // The administrator gets everything back.
    auto* panel = form->findChild<RightsPanel*>();
    input.answers = {{true, "geheim1"}, {true, "Administrator"}, {true, "#MasterKey77"}};
    panel->toggleRightsPanel();
    panel->toggleRightsPanel();
    EXPECT_TRUE(shown("pnlClientClient"));
    for (const char* n : {"grpTopOptionsClientDataBase", "grpTopOptionsClientOptions", "lblTopOptionsClientOptions",
                          "btnTopOptionsClientOptions", "edtTopOptionsClientDataBaseLokal"})
        EXPECT_TRUE(shown(n)) << n;
}
