/*
 * Tests the user login, password storage and rights panel against scripted dialogs and a temporary
 * pair of settings files. Each fixture test writes the shared settings file and queues answers in
 * ScriptedInput. It then calls loginUser, askRightsPanelPassword, changeMasterPassword or a
 * RightsEditor method. Afterwards it reads back the file, the session's rights and every text that
 * ScriptedMessages and ScriptedInput recorded. Stored passwords are either in the old hex form or
 * argon2id hashes, and several tests check that an old value becomes a hash only when its own user
 * logs in. The RightsEditor tests follow how ticking one right enables, disables or clears the
 * rights that depend on it, and which keys get written.
 */
#include "core/common/IniFile.h"
#include "core/users/Login.h"
#include "core/users/Passwords.h"
#include "core/users/RightsEditor.h"
#include "core/users/UserRights.h"
#include "core/users/UsersStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class LoginFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Session rights start all true, so a test that expects a login or a shown tab to lower
        // them sees a change; the below-two-users test sets them all false first for the opposite
        // reason.
        sessionRights() = RightSet::all(true);
        // The tests assume the first path lands in files.sharedIni and the second in
        // files.localIni: writeShared writes the shared path by name while shared() reads
        // files.sharedIni, so both meet only in that order.
        files = {tf.file("data/SysData/DEFAULTS.INI"), tf.file("local/DEFAULTS.INI")};
    }
    // Replaces the whole shared file, so each call starts from exactly the given text; an empty
    // text leaves an empty file.
    void writeShared(const QByteArray& text) { tf.write("data/SysData/DEFAULTS.INI", text); }
    QString shared(const QString& section, const QString& key) const
    {
        return IniFile(files.sharedIni).readString(section, key, QStringLiteral("<none>"));
    }
    QStringList sharedKeys(const QString& section) const { return IniFile(files.sharedIni).readSection(section); }
    // Every text the user was shown or offered.
    QStringList everythingShown() const { return msgs.all + input.captions + input.labels + input.defaults; }

    // A fresh temporary folder per test, so files written by one test never reach another.
    TempFolder tf;
    UserFiles files;
    // Records each message shown: all of them in all, and by kind in infos and plain, which tests
    // count separately.
    ScriptedMessages msgs;
    // Hands out the queued answers in order, each a pair of accepted flag and text, and records
    // every dialog's caption, label and default; a dialog with no answer left counts as cancelled.
    ScriptedInput input;
};

// Several tests store this for the administrator, so that the administrator's password stays a
// known plain text.
const QString kHexSecret = StrToHex(QStringLiteral("geheim1"));  // old stored form

} // namespace

TEST(PasswordForms, HexEncodingAndOldFormRules)
{
    EXPECT_EQ(StrToHex("abc"), "616263");
    EXPECT_EQ(StrToHex(""), "");
    for (const QString& s : {QString("Passwort #1"), QString::fromUtf8("Größe?"), QString()})
        EXPECT_EQ(HexToStr(StrToHex(s)), s);
    // Worked example: the digit 6 gives 6 and the lower-case a gives 0, so the character is 6*16+0
    // = 96 = 0x60.
    EXPECT_EQ(HexToStr("6a"), QString(QChar(0x60)));  // lower-case digits count 0
    EXPECT_EQ(HexToStr("616"), "a");                   // single character at the end ignored
    EXPECT_TRUE(isOldHexForm("616263"));
    // Only upper-case hex digits make the old form, so a value with a lower-case a is not one.
    EXPECT_FALSE(isOldHexForm("61626a"));
    EXPECT_FALSE(isOldHexForm("$argon2id$v=19$m=1"));
}

TEST(PasswordForms, HashIsSaltedArgon2idAndVerifiesTheTrimmedEntry)
{
    const QString h1 = hashPassword("geheim1");
    const QString h2 = hashPassword("geheim1");
    EXPECT_TRUE(h1.startsWith("$argon2id$"));
    // Two hashes of the same password differ, so each hash carries its own salt.
    EXPECT_NE(h1, h2);
    EXPECT_FALSE(h1.contains("geheim1"));
    EXPECT_TRUE(storedPasswordMatches(h1, "geheim1"));
    EXPECT_FALSE(storedPasswordMatches(h1, "Geheim1"));
    EXPECT_FALSE(storedPasswordMatches(h1, ""));
    EXPECT_FALSE(storedPasswordNeedsRehash(h1));
    // Only the old hex form asks for a rehash; a fresh argon2id hash does not.
    EXPECT_TRUE(storedPasswordNeedsRehash(kHexSecret));
    // Old form: decoded text, trimmed, compared exactly.
    EXPECT_TRUE(storedPasswordMatches(StrToHex(" geheim1 "), "geheim1"));
    EXPECT_FALSE(storedPasswordMatches(StrToHex("geheim1").toLower(), "geheim1"));
    // A value that is neither a hash nor the old form matches nothing, not even its own text.
    EXPECT_FALSE(storedPasswordMatches("klartext", "klartext"));
}

TEST(PasswordForms, NamesAndTrimming)
{
    EXPECT_EQ(trimName(QString(" \t a b\x01 ")), "a b");
    // Recognised after trimming and in any letter case, but only when spelled exactly.
    EXPECT_TRUE(isAdministratorName("  administrator "));
    EXPECT_TRUE(isAdministratorName("AdMiNiStRaToR"));
    EXPECT_FALSE(isAdministratorName("Administrat0r"));
    EXPECT_EQ(upperName(QString::fromUtf8("müller")), QString::fromUtf8("MÜLLER"));
    EXPECT_EQ(upperName(QString::fromUtf8("straße")).size(), 6);  // one letter stays one letter
    // Name characters take ASCII letters, digits, space, hyphen, underscore and # ! ?; a slash or
    // an umlaut is refused, and so is a name of 33 characters.
    EXPECT_TRUE(consistsOfNameChars("Nord-Ost_1 #!?"));
    EXPECT_FALSE(consistsOfNameChars("Nord/Ost"));
    EXPECT_FALSE(consistsOfNameChars(QString::fromUtf8("Müller")));
    EXPECT_FALSE(consistsOfNameChars(QString(33, 'a')));
}

TEST_F(LoginFixture, BelowTwoUsersNoDialogAndAllRights)
{
    // Runs twice, with an empty file and with one stored user: in both no dialog appears, asked
    // stays false and every right is granted.
    for (const QByteArray& text : {QByteArray(), QByteArray("[PWD]\r\nAdministrator=" + kHexSecret.toLatin1() + "\r\n")}) {
        writeShared(text);
        sessionRights() = RightSet::all(false);
        const auto r = loginUser(files, 3);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->asked);
        EXPECT_EQ(sessionRights(), RightSet::all(true));
        EXPECT_TRUE(input.captions.isEmpty());
        EXPECT_TRUE(msgs.all.isEmpty());
    }
}

TEST_F(LoginFixture, WrongThenRightPasswordCancelLoopsAndLastUserIsRemembered)
{
    writeShared("[PWD]\r\nAdministrator=" + kHexSecret.toLatin1() + "\r\nMeier=" + hashPassword("sonne77").toLatin1() +
                "\r\n[Meier]\r\ncbxTopOptionsClientBottomBottomCustomerView=1\r\n");
    tf.write("local/DEFAULTS.INI", "[User]\r\nLastUser=Meier\r\n");
    // Three rounds fail here: a wrong password, a cancelled name and a cancelled password. Each
    // shows the unknown-user message and starts a new round. The fourth round succeeds with a
    // padded password that is trimmed before checking.
    input.answers = {{true, "Meier"}, {true, "mond"},     // wrong password
                     {false, ""},                          // name dialog cancelled
                     {true, "Meier"}, {false, ""},        // password dialog cancelled
                     {true, "Meier"}, {true, "  sonne77 "}};
    const auto r = loginUser(files, 10);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->userName, "Meier");
    EXPECT_EQ(msgs.infos, QStringList(3, "User oder Passwort sind unbekannt!"));
    // Four rounds ask for a name, but only three reach the password dialog because one name dialog
    // was cancelled.
    EXPECT_EQ(input.captions.count("Benutzer / Benutzerin"), 4);
    EXPECT_EQ(input.captions.count(QString::fromUtf8("Das Passwort für den Zugriff")), 3);
    // The remembered last user is offered as the name dialog's default.
    EXPECT_EQ(input.defaults.first(), "Meier");
    EXPECT_EQ(IniFile(files.localIni).readString("User", "LastUser", ""), "Meier");
    // Rights as stored, a missing key means no right.
    RightSet expected = RightSet::all(false);
    // Only the right whose key is stored as 1 is granted; every other right has no key and stays
    // off.
    expected.set(Right::CustomerView, true);
    EXPECT_EQ(sessionRights(), expected);
    EXPECT_TRUE(CanViewCustomer());
    EXPECT_FALSE(CanViewInvoice());
    EXPECT_FALSE(CanCreateCalculation());
}

TEST_F(LoginFixture, EveryRefusedRoundKeepsAsking)
{
    // B's stored password is empty, and A is never tried.
    writeShared("[PWD]\r\nA=" + StrToHex("aaaaaa").toLatin1() + "\r\nB=\r\n");
    // An empty password never matches, not even an empty stored one; nothing scripted = cancelled.
    input.answers = {{true, "B"}, {true, ""}, {true, "B"}, {true, "   "}};
    // After the two scripted rounds the next three name dialogs are cancelled, so the test expects
    // five refused rounds, five messages and no login with the limit of 5.
    EXPECT_FALSE(loginUser(files, 5));
    EXPECT_EQ(msgs.infos.size(), 5);
    EXPECT_EQ(input.captions.count("Benutzer / Benutzerin"), 5);
}

TEST_F(LoginFixture, MasterPasswordForAdministratorInAnyCaseAndTheSettingReplacesIt)
{
    writeShared("[PWD]\r\nAdministrator=" + hashPassword("eigenes1").toLatin1() + "\r\nMeier=" + kHexSecret.toLatin1() +
                "\r\n");
    input.answers = {{true, "Meier"}, {true, "#MasterKey77"},  // only with the administrator's name
                     {true, " administrator "}, {true, "#MasterKey77"}};
    // The first round fails because the built-in master password is accepted only for the
    // administrator; the second passes with the name trimmed and in any case, and grants every
    // right.
    const auto r = loginUser(files, 3);
    ASSERT_TRUE(r);
    EXPECT_EQ(msgs.infos.size(), 1);
    EXPECT_EQ(sessionRights(), RightSet::all(true));

    // The new master password is trimmed and stored only as an argon2id hash under
    // Common/MasterPassword; after that the built-in one no longer matches.
    masterpassword::replace(files.sharedIni, "  neuerMeister ");
    const QString setting = shared("Common", "MasterPassword");
    EXPECT_TRUE(setting.startsWith("$argon2id$"));
    EXPECT_FALSE(IniFile(files.sharedIni).serialize().contains("neuerMeister"));
    EXPECT_FALSE(masterpassword::matches(files.sharedIni, "#MasterKey77"));
    EXPECT_TRUE(masterpassword::matches(files.sharedIni, "neuerMeister"));

    msgs.infos.clear();
    input.answers = {{true, "ADMINISTRATOR"}, {true, "#MasterKey77"}, {true, "ADMINISTRATOR"}, {true, "neuerMeister"}};
    ASSERT_TRUE(loginUser(files, 3));
    EXPECT_EQ(msgs.infos.size(), 1);
    // A setting that is no hash replaces nothing.
    IniFile(files.sharedIni).writeString("Common", "MasterPassword", "klartext");
    // With a stored value that is not a hash, the built-in master password applies again and the
    // stored text is not taken as a password.
    EXPECT_TRUE(masterpassword::matches(files.sharedIni, "#MasterKey77"));
    EXPECT_FALSE(masterpassword::matches(files.sharedIni, "klartext"));
}

TEST_F(LoginFixture, OldHexPasswordLogsInAndIsStoredAsHashAfterwards)
{
    // Meier's old value has a leading space and the entry a trailing one; both are trimmed, so
    // they match. Lower's lower-case hex is not the old form, so that round fails with one
    // message.
    writeShared("[PWD]\r\nAdministrator=" + kHexSecret.toLatin1() + "\r\nMeier=" + StrToHex(" geheim1").toLatin1() +
                "\r\nLower=" + StrToHex("geheim1").toLower().toLatin1() + "\r\n");
    input.answers = {{true, "Lower"}, {true, "geheim1"},  // lower-case digits are not the old form
                     {true, "Meier"}, {true, "geheim1 "}};
    ASSERT_TRUE(loginUser(files, 3));
    EXPECT_EQ(msgs.infos.size(), 1);
    const QString now = shared("PWD", "Meier");
    EXPECT_TRUE(now.startsWith("$argon2id$"));
    EXPECT_TRUE(storedPasswordMatches(now, "geheim1"));
    // The other old values are left alone until their own user logs in.
    EXPECT_EQ(shared("PWD", "Administrator"), kHexSecret);
    // And the hashed password still logs in.
    input.answers = {{true, "Meier"}, {true, "geheim1"}};
    // A limit of 1 leaves no second round, so the stored hash must match at once.
    ASSERT_TRUE(loginUser(files, 1));
}

TEST_F(LoginFixture, OldHexPasswordLogsInEvenWhenItsHashCannotBeStored)
{
    writeShared("[PWD]\r\nAdministrator=" + kHexSecret.toLatin1() + "\r\nMeier=" + StrToHex("geheim1").toLatin1() + "\r\n");
    input.answers = {{true, "Meier"}, {true, "geheim1"}};
    {
        // No file may grow now: every write fails, as on a share that has become read-only.
        testsupport::FileSizeLimit noWrites(0);
        EXPECT_TRUE(loginUser(files, 1).has_value());
    }
    // The failed write does not become a failed login or a refusal message.
    EXPECT_FALSE(msgs.all.contains("User oder Passwort sind unbekannt!"));
    // The old form stays until a later login can store the hash.
    EXPECT_EQ(shared("PWD", "Meier"), StrToHex("geheim1"));
}

TEST_F(LoginFixture, RightsPanelPassword)
{
    // No administrator password stored: an empty entry opens; cancel does nothing.
    writeShared("[PWD]\r\nMeier=" + kHexSecret.toLatin1() + "\r\n");
    // Only one answer is queued, so the second call's dialog is cancelled.
    input.answers = {{true, ""}};
    EXPECT_TRUE(askRightsPanelPassword(files));
    EXPECT_FALSE(askRightsPanelPassword(files));
    EXPECT_TRUE(msgs.all.isEmpty());
    EXPECT_EQ(input.captions.last(), QString::fromUtf8("Das Passwort für die Zugriffssteuerung"));

    writeShared("[PWD]\r\nAdministrator=" + kHexSecret.toLatin1() + "\r\n");
    // Four calls, four answers. A wrong password and an empty one are refused. The padded right
    // password opens and turns the old form into a hash. The built-in master password also opens.
    input.answers = {{true, "falsch99"}, {true, ""}, {true, " geheim1 "}, {true, "#MasterKey77"}};
    EXPECT_FALSE(askRightsPanelPassword(files));
    EXPECT_FALSE(askRightsPanelPassword(files));
    EXPECT_TRUE(askRightsPanelPassword(files));
    EXPECT_TRUE(storedPasswordMatches(shared("PWD", "Administrator"), "geheim1"));
    EXPECT_TRUE(isPasswordHash(shared("PWD", "Administrator")));
    EXPECT_TRUE(askRightsPanelPassword(files));
    // The invalid-password message never repeats the entry.
    EXPECT_EQ(msgs.infos, QStringList(2, QString::fromUtf8("Das eingegebene Passwort ist ungültig!")));
    // Scans every message, caption, label and default, so neither the wrong nor the right entry
    // appears in any text shown.
    for (const QString& t : everythingShown())
        EXPECT_FALSE(t.contains("falsch99") || t.contains("geheim1")) << t.toStdString();
}

// ---- the rights panel's logic ----

namespace {
class RightsEditorTest : public LoginFixture {
protected:
    QStringList sectionKeys(const QString& user) const { return sharedKeys(user); }
};
} // namespace

TEST_F(RightsEditorTest, TabsAdministratorFixedAndUsersLoaded)
{
    // The stored names are zeta, ADMINISTRATOR and Alpha; the tab list puts the administrator
    // first, spelled Administrator, then the others.
    writeShared("[PWD]\r\nzeta=" + kHexSecret.toLatin1() + "\r\nADMINISTRATOR=" + kHexSecret.toLatin1() +
                "\r\nAlpha=" + kHexSecret.toLatin1() +
                "\r\n[Alpha]\r\ncbxTopOptionsClientBottomBottomCustomerView=1\r\n"
                "cbxTopOptionsClientBottomBottomCustomerCreate=1\r\n");
    RightsEditor ed(files);
    int shown = 0;
    ed.rightsShown = [&] { ++shown; };
    ed.fillUserTabs();
    // A second fill leaves the tab list unchanged, without duplicates.
    ed.fillUserTabs();
    EXPECT_EQ(ed.tabs(), QStringList({"Administrator", "Alpha", "zeta"}));

    const QByteArray before = tf.read("data/SysData/DEFAULTS.INI");
    ed.selectTab(0);
    for (Right r : allRights()) {
        EXPECT_TRUE(ed.checked(r));
        EXPECT_FALSE(ed.enabled(r));
    }
    ed.userChanged(Right::CustomerView, false);  // impossible on the administrator's tab
    EXPECT_TRUE(ed.checked(Right::CustomerView));
    // Neither selecting nor the refused change writes anything, not even an empty Administrator
    // section.
    EXPECT_EQ(tf.read("data/SysData/DEFAULTS.INI"), before);
    EXPECT_FALSE(IniFile(files.sharedIni).sectionExists("Administrator"));

    ed.selectTab(1);
    EXPECT_TRUE(ed.checked(Right::CustomerView));
    EXPECT_TRUE(ed.checked(Right::CustomerCreate));
    EXPECT_FALSE(ed.checked(Right::CustomerDelete));
    // Delete is enabled because create is ticked; ArticleCreate is disabled because ArticleView is
    // off.
    EXPECT_TRUE(ed.enabled(Right::CustomerDelete));
    EXPECT_FALSE(ed.enabled(Right::ArticleCreate));
    EXPECT_TRUE(ed.enabled(Right::ArticleView));
    EXPECT_FALSE(CanViewInvoice());  // the shown user's rights are the session's
    // rightsShown ran once for each selectTab; the two fills did not call it.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(tf.read("data/SysData/DEFAULTS.INI"), before);

    // A right stored without the right it needs is shown off, and stored so.
    IniFile(files.sharedIni).writeBool("zeta", rightKey(Right::ArticleCreate), true);
    // Selecting zeta's tab applies the links: ArticleCreate without ArticleView is cleared and
    // written back as 0, and it is the section's only key.
    ed.selectTab(2);
    EXPECT_FALSE(ed.checked(Right::ArticleCreate));
    EXPECT_FALSE(ed.enabled(Right::ArticleCreate));
    EXPECT_EQ(shared("zeta", rightKey(Right::ArticleCreate)), "0");
    EXPECT_EQ(sharedKeys("zeta").size(), 1);
}

TEST_F(RightsEditorTest, DependencyLinksWriteOnlyTheChangedBoxes)
{
    writeShared("[PWD]\r\nAdministrator=" + kHexSecret.toLatin1() + "\r\nMeier=" + kHexSecret.toLatin1() + "\r\n");
    RightsEditor ed(files);
    ed.fillUserTabs();
    ed.selectTab(1);
    // Selecting a user writes nothing, so the section stays empty.
    EXPECT_TRUE(sectionKeys("Meier").isEmpty());

    // Each change writes only its own key; ticking view enables create but leaves delete disabled
    // until create is ticked.
    ed.userChanged(Right::CustomerView, true);
    EXPECT_EQ(sectionKeys("Meier"), QStringList({rightKey(Right::CustomerView)}));
    EXPECT_TRUE(ed.enabled(Right::CustomerCreate));
    EXPECT_FALSE(ed.checked(Right::CustomerCreate));
    EXPECT_FALSE(ed.enabled(Right::CustomerDelete));

    ed.userChanged(Right::CustomerCreate, true);
    ed.userChanged(Right::CustomerDelete, true);
    ed.userChanged(Right::SettingsView, true);
    ed.userChanged(Right::SettingsCreate, true);
    // View, create, delete and the two settings rights make five keys.
    EXPECT_EQ(sectionKeys("Meier").size(), 5);

    // Unticking the view unticks and disables create and delete; all three are written as "0",
    // the settings keys stay as they were.
    ed.userChanged(Right::CustomerView, false);
    EXPECT_FALSE(ed.checked(Right::CustomerCreate));
    EXPECT_FALSE(ed.checked(Right::CustomerDelete));
    EXPECT_FALSE(ed.enabled(Right::CustomerCreate));
    EXPECT_FALSE(ed.enabled(Right::CustomerDelete));
    for (Right r : {Right::CustomerView, Right::CustomerCreate, Right::CustomerDelete})
        EXPECT_EQ(shared("Meier", rightKey(r)), "0");
    EXPECT_EQ(shared("Meier", rightKey(Right::SettingsCreate)), "1");
    EXPECT_EQ(sectionKeys("Meier").size(), 5);

    // Ticking the view again enables create but leaves it unticked.
    ed.userChanged(Right::CustomerView, true);
    EXPECT_TRUE(ed.enabled(Right::CustomerCreate));
    EXPECT_FALSE(ed.checked(Right::CustomerCreate));
    EXPECT_EQ(shared("Meier", rightKey(Right::CustomerCreate)), "0");
    EXPECT_EQ(shared("Meier", rightKey(Right::CustomerView)), "1");
}

TEST_F(RightsEditorTest, NewUserRefusesEmptyAndReservedNames)
{
    writeShared("[PWD]\r\nAdministrator=" + kHexSecret.toLatin1() + "\r\nMeier=" + kHexSecret.toLatin1() + "\r\n");
    RightsEditor ed(files);
    ed.fillUserTabs();
    // Each is refused: empty, blank, the reserved names in any case, or the administrator in any
    // spelling; each gives one message and adds no tab.
    for (const char* name : {"", "   ", "PWD", "pwd", "Companies", "COMMON", "user", "MessageAgain",
                             "administrator", " Administrator "}) {
        msgs.infos.clear();
        input.answers = {{true, QString::fromLatin1(name)}};
        EXPECT_FALSE(ed.newUser()) << name;
        EXPECT_EQ(msgs.infos.size(), 1) << name;
        EXPECT_EQ(ed.tabs().size(), 2);
    }
    EXPECT_EQ(input.captions.last(), "Name des neuen Benutzers / der neuen Benutzerin");

    input.answers = {{true, "  Schulz "}};
    // The name is trimmed, its tab appended and selected, with no right ticked.
    EXPECT_TRUE(ed.newUser());
    EXPECT_EQ(ed.tabs().last(), "Schulz");
    EXPECT_EQ(ed.currentTab(), 2);
    EXPECT_FALSE(ed.checked(Right::CustomerView));
    // Nothing stored yet.
    EXPECT_FALSE(sharedKeys("PWD").contains("Schulz"));
    EXPECT_FALSE(IniFile(files.sharedIni).sectionExists("Schulz"));
    // An existing name selects its tab.
    input.answers = {{true, "MEIER"}};
    // MEIER finds the existing Meier in any case: its tab is selected, no tab is added, and the
    // call still reports true.
    EXPECT_TRUE(ed.newUser());
    EXPECT_EQ(ed.tabs().size(), 3);
    EXPECT_EQ(ed.currentTabName(), "Meier");
    // Cancelled: nothing.
    EXPECT_FALSE(ed.newUser());
}

TEST_F(RightsEditorTest, DeleteUser)
{
    writeShared("[PWD]\r\nAdministrator=" + kHexSecret.toLatin1() + "\r\nMeier=" + kHexSecret.toLatin1() +
                "\r\nCommon=" + kHexSecret.toLatin1() +
                "\r\n[Meier]\r\ncbxTopOptionsClientBottomBottomCustomerView=1\r\n"
                "[Common]\r\nLastStarted=01.01.2026 10:00:00\r\n[Companies]\r\n0=Nord\r\n");
    RightsEditor ed(files);
    ed.fillUserTabs();
    ed.selectTab(0);
    ed.deleteCurrentUser();
    EXPECT_EQ(msgs.infos, QStringList({QString::fromUtf8("Der Administrator kann nicht gelöscht werden!")}));
    EXPECT_EQ(ed.tabs().size(), 3);

    ed.selectTab(ed.tabs().indexOf("Meier"));
    // Deleting Meier removes both the password key and the user's section.
    ed.deleteCurrentUser();
    EXPECT_FALSE(ed.tabs().contains("Meier"));
    EXPECT_FALSE(sharedKeys("PWD").contains("Meier"));
    EXPECT_FALSE(IniFile(files.sharedIni).sectionExists("Meier"));
    EXPECT_TRUE(sharedKeys("PWD").contains("Administrator"));

    // A user name left in the file by an older version that equals one of the file's sections:
    // only its password goes, the section stays.
    ed.selectTab(ed.tabs().indexOf("Common"));
    ed.deleteCurrentUser();
    EXPECT_FALSE(sharedKeys("PWD").contains("Common"));
    EXPECT_EQ(shared("Common", "LastStarted"), "01.01.2026 10:00:00");
    EXPECT_EQ(shared("Companies", "0"), "Nord");
    EXPECT_EQ(ed.tabs(), QStringList({"Administrator"}));
    // The administrator's tab is the only one left and becomes current.
    EXPECT_EQ(ed.currentTab(), 0);
}

TEST_F(RightsEditorTest, PasswordEditNeverShowsAndChecksLengthAndRepetition)
{
    writeShared("[PWD]\r\nAdministrator=" + kHexSecret.toLatin1() + "\r\n");
    RightsEditor ed(files);
    ed.fillUserTabs();
    ed.selectTab(0);
    using PR = RightsEditor::PasswordResult;

    EXPECT_EQ(ed.passwordEditLeft(""), PR::Unchanged);  // empty = unchanged
    // Worked example: six characters typed, three after trimming, so the six-character minimum
    // fails and the field keeps focus.
    EXPECT_EQ(ed.passwordEditLeft(" abc  "), PR::KeepFocus);
    EXPECT_EQ(msgs.infos.last(), "Das Passwort muss mindestens sechs Zeichen lang sein!");
    EXPECT_EQ(ed.passwordEditLeft("geheim1"), PR::Unchanged);  // the same password: nothing asked
    EXPECT_TRUE(input.captions.isEmpty());
    // The same password has replaced the old form by a hash.
    EXPECT_TRUE(isPasswordHash(shared("PWD", "Administrator")));

    input.answers = {{true, "anders99"}};
    // A different password opens the confirmation dialog; the mismatching answer refuses it and
    // the stored password stays.
    EXPECT_EQ(ed.passwordEditLeft("neuesPW1"), PR::KeepFocus);
    EXPECT_EQ(msgs.infos.last(), QString::fromUtf8("Das eingegebene Passwort ist ungültig!"));
    EXPECT_TRUE(storedPasswordMatches(shared("PWD", "Administrator"), "geheim1"));

    input.answers = {{false, ""}, {true, " neuesPW1 "}};
    // The cancelled confirmation shows the please-confirm message and asks again; the padded
    // repeat matches after trimming, and the new password is stored as a hash.
    EXPECT_EQ(ed.passwordEditLeft("neuesPW1 "), PR::Saved);
    EXPECT_EQ(msgs.infos.last(), QString::fromUtf8("Bitte bestätigen Sie das Passwort!"));
    EXPECT_EQ(input.captions.last(), QString::fromUtf8("Passwort für die Zugriffssteuerung wiederholen"));
    EXPECT_TRUE(storedPasswordMatches(shared("PWD", "Administrator"), "neuesPW1"));
    EXPECT_FALSE(storedPasswordMatches(shared("PWD", "Administrator"), "geheim1"));

    // A new user without a password must get one: empty is too short then.
    input.answers = {{true, "Neu"}};
    ASSERT_TRUE(ed.newUser());
    // Neu has no stored password, so an empty field does not mean unchanged but too short.
    EXPECT_EQ(ed.passwordEditLeft(""), PR::KeepFocus);
    input.answers = {{true, "sonne77"}};
    EXPECT_EQ(ed.passwordEditLeft("sonne77"), PR::Saved);
    EXPECT_TRUE(isPasswordHash(shared("PWD", "Neu")));

    for (const QString& t : everythingShown())
        for (const char* secret : {"geheim1", "neuesPW1", "anders99", "sonne77"})
            EXPECT_FALSE(t.contains(QLatin1String(secret))) << t.toStdString();
    // Nor is the old hex form of the new password written anywhere in the file.
    EXPECT_FALSE(tf.read("data/SysData/DEFAULTS.INI").contains(StrToHex("sonne77").toLatin1()));
}

TEST(RightsTable, LinksAndTargets)
{
    EXPECT_EQ(rightKey(Right::CustomerView), "cbxTopOptionsClientBottomBottomCustomerView");
    EXPECT_EQ(rightKey(Right::CompanyDelete), "cbxTopOptionsClientBottomBottomCompanyDelete");
    EXPECT_EQ(rightGroupLabels().size(), 9);
    EXPECT_EQ(rightLinks().size(), 13u);
    // Chains are followed in one pass: no company view means no create and no delete.
    RightSet s = RightSet::all(true);
    s.set(Right::CompanyView, false);
    std::array<bool, RightCount> en{};
    // en starts all false; the call fills it with each right's enabled state and returns the
    // rights it switched off, create before delete.
    const auto off = applyRightLinks(s, en);
    EXPECT_EQ(off, (std::vector<Right>{Right::CompanyCreate, Right::CompanyDelete}));
    EXPECT_FALSE(en[size_t(Right::CompanyDelete)]);
    EXPECT_TRUE(en[size_t(Right::CompanyView)]);
    EXPECT_TRUE(en[size_t(Right::ReportView)]);
    // The measuring create right governs the customer tab's measurement button.
    bool found = false;
    for (const RightTarget& t : rightTargets(Right::MeasuringCreate))
        found |= QLatin1String(t.objectName) == QLatin1String("btnTopCustomerClientViewMeasuring");
    EXPECT_TRUE(found);
    RightSet none = RightSet::all(false);
    // With every right off, customerToBillAllowed refuses; MeasuringCreate alone is enough to
    // allow it.
    EXPECT_FALSE(customerToBillAllowed(none));
    none.set(Right::MeasuringCreate, true);
    EXPECT_TRUE(customerToBillAllowed(none));
}

TEST_F(LoginFixture, ChangingTheMasterPasswordAsksTwiceAndStoresOnlyAHash)
{
    input.answers = {{true, "kurz"}};
    EXPECT_FALSE(changeMasterPassword(files));
    input.answers = {{true, "meister9"}, {true, "meister8"}};
    EXPECT_FALSE(changeMasterPassword(files));
    // A cancelled repeat shows the please-confirm message and ends the change, unlike the
    // rights-panel password, which asks again.
    input.answers = {{true, "meister9"}, {false, ""}};
    EXPECT_FALSE(changeMasterPassword(files));
    EXPECT_EQ(msgs.infos, QStringList({"Das Passwort muss mindestens sechs Zeichen lang sein!",
                                       QString::fromUtf8("Das eingegebene Passwort ist ungültig!"),
                                       QString::fromUtf8("Bitte bestätigen Sie das Passwort!")}));
    // None of the three attempts changed the master password.
    EXPECT_TRUE(masterpassword::matches(files.sharedIni, "#MasterKey77"));

    // The data folder must exist; its "SysData" folder is made when missing, never the data folder.
    input.answers = {{true, " meister9"}, {true, "meister9 "}};
    // The data folder does not exist yet: one plain message, false, and the folder is not made.
    EXPECT_FALSE(changeMasterPassword(files));
    EXPECT_EQ(msgs.plain.size(), 1);
    EXPECT_FALSE(tf.exists("data"));
    tf.write("data/x.txt", "");
    input.answers = {{true, " meister9"}, {true, "meister9 "}};
    // With the data folder present, the missing SysData folder is made; both padded entries trim
    // to the same text, match and are stored only as a hash.
    EXPECT_TRUE(changeMasterPassword(files));
    EXPECT_TRUE(masterpassword::matches(files.sharedIni, "meister9"));
    EXPECT_FALSE(masterpassword::matches(files.sharedIni, "#MasterKey77"));
    EXPECT_FALSE(tf.read("data/SysData/DEFAULTS.INI").contains("meister9"));
    for (const QString& t : everythingShown())
        EXPECT_FALSE(t.contains("meister")) << t.toStdString();
}
