#include "core/common/Error.h"
#include "core/lists/ListTabs.h"
#include "core/store/LockFiles.h"
#include "core/store/Locks.h"
#include "gui/documents/DoCalculationForm.h"
#include "gui/widgets/GridView.h"
#include "support/MainWindowFixture.h"
#include "support/ModalTestHelpers.h"
#include "support/RefusingShare.h"

#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cerrno>

// The running program on a data folder in trouble, as a new user meets it: a volume full by size or with no
// inode free, one remounted read-only, one without rights to write; a company whose folder is missing, a new
// and empty shared data folder. Each list shows what is stored there, with true counts and sums; the user
// reads, in German and once, why nothing can be changed there now; what cannot be stored is never shown
// as stored, and nothing is written where it must not be.
namespace {

const QByteArray kCustomers[] = {
    "[Data]\r\nFirma=Dachdeckerei Ährens\r\nName=Karl Ährens\r\nCity=München\r\nStatus=0\r\nKind=0\r\n"
    "LastChanged=01.02.2024 08:00:00\r\n",
    "[Data]\r\nFirma=Zimmerei und Dachdeckerei Brandt & Söhne GmbH\r\nName=Uwe Brandt\r\n"
    "Partner=Brigitte Brandt-Oberhuber\r\nAdressOne=Obere Hauptstraße 123\r\nAdressTwo=Hinterhaus, 2. Stock\r\n"
    "City=12345 Neustadt an der Weinstraße\r\nStatus=0\r\nKind=0\r\nLastChanged=02.02.2024 09:00:00\r\n"};
const QByteArray kArticle = "[Data]\r\nName=Dachlatte 30 x 50 mm\r\nNetto=1,50\r\nUST=19\r\nBrutto=1,79\r\n"
                            "LastChanged=03.02.2024 10:00:00\r\n";
const QByteArray kCalculation = "[TEdit]\r\nOrderNumber=A20240201001\r\n[Data]\r\nFirma=Dachdeckerei Ährens\r\n"
                                "Netto=80,00\r\nCustomerID=1\r\nLastChanged=04.02.2024 08:00:00\r\n";
const QByteArray kInvoice = "[TEdit]\r\nOrderNumber=R20240201001\r\nState=3\r\n[Data]\r\nFirma=Dachdeckerei Ährens\r\n"
                            "Netto=100,00\r\nBrutto=119,00\r\nCustomerID=1\r\nCalculationID=1\r\n"
                            "LastChanged=05.02.2024 08:00:00\r\n";
const QByteArray kMeasuring = "[TEdit]\r\nOrderNumber=M20240201001\r\n[Data]\r\nFirma=Dachdeckerei Ährens\r\n"
                              "CustomerID=1\r\nLastChanged=06.02.2024 08:00:00\r\n";

class FolderTroubleTest : public MainWindowFixture {
protected:
    ~FolderTroubleTest() override { setLockSystemCalls(nullptr); }

    void writeRecords(const QString& data)
    {
        const QString base = data + "DataBase/Standard/";
        tmp.write(base + "Customer/1.INI", kCustomers[0]);
        tmp.write(base + "Customer/2.INI", kCustomers[1]);
        tmp.write(base + "Article/1.INI", kArticle);
        tmp.write(base + "Calculation/1.INI", kCalculation);
        tmp.write(base + "Invoice/1.INI", kInvoice);
        tmp.write(base + "Measuring/1.INI", kMeasuring);
    }
    QString dataFolder() const { return appState().dataPath; }
    QString kindFolder(const char* kind) const { return dataFolder() + "DataBase/Standard/" + kind + "/"; }
    // Everything below a folder, hidden files (temporaries, locks) and folders included, with the bytes of
    // each file: what is on disk.
    static QStringList onDisk(const QString& folder)
    {
        QStringList r;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            r << path.mid(folder.size()) + (f.open(QIODevice::ReadOnly) ? "=" + QString::fromUtf8(f.readAll()) : "");
        }
        r.sort();
        return r;
    }
    static QStringList ids(const StringGrid& g, int idCol)
    {
        QStringList r;
        for (int row = 1; row < g.rowCount(); ++row)
            if (!g.cell(idCol, row).isEmpty())
                r << g.cell(idCol, row);
        r.sort();
        return r;
    }
    QString caption(const char* sheet)
    {
        return form->pctTop()->tabText(form->pctTop()->indexOf(find(sheet)));
    }
    void click(const char* button)
    {
        find<QPushButton>(button)->click();
        QApplication::processEvents();
    }
    // Types into a field as a user: the focus goes there first.
    void type(const char* field, const char* text)
    {
        focus(field);
        if (auto* memo = find<QPlainTextEdit>(field))
            memo->setPlainText(QString::fromUtf8(text));
        else
            find<QLineEdit>(field)->setText(QString::fromUtf8(text));
    }
    // The next keys of a user who goes on typing wherever the focus is.
    static void typeOnWhereTheFocusIs(const char* text)
    {
        if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            edit->setText(QString::fromUtf8(text));
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()))
            memo->setPlainText(QString::fromUtf8(text));
    }
    QString focused() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    // The messages since the last look, and forgets them.
    QStringList told()
    {
        QStringList r = messages.all;
        messages.all.clear();
        messages.infos.clear();
        messages.questions.clear();
        return r;
    }

    testsupport::ScriptedInput input;
    RefusingShare share;
};

// How a volume in trouble answers, and the cause the user is to read.
struct Trouble {
    const char* name;
    int refuseBytes, refuseNew, refuseChanges;
    bool readOnly;
    int cause;             // the error number whose German text the messages name
    bool locksGivenBack;   // a lock file can still be removed there
};
const Trouble kTroubles[] = {
    {"full by size", ENOSPC, 0, 0, false, ENOSPC, true},
    {"no inode free", 0, ENOSPC, 0, false, ENOSPC, true},
    {"read-only", 0, 0, 0, true, EROFS, false},
    {"no rights to write", 0, 0, EACCES, false, EACCES, false},
};

void applyTrouble(RefusingShare& share, const QString& folder, const Trouble& t)
{
    share.folder = QFile::encodeName(folder);
    share.refuseBytes = t.refuseBytes;
    share.refuseNew = t.refuseNew;
    share.refuseChanges = t.refuseChanges;
    share.readOnly = t.readOnly;
    setLockSystemCalls(&share);
}

} // namespace

// A data folder that can be read but takes no writes: every list is read and shown with its true count,
// sum and caption; the user reads once why nothing can be changed there now; each action that would change
// something says so once, with the cause; nothing is shown as stored that is not, and nothing on disk
// changes.
TEST_F(FolderTroubleTest, AFolderThatTakesNoWritesIsShownAndSaysWhyOnce)
{
    for (const Trouble& t : kTroubles) {
        SCOPED_TRACE(t.name);
        form.reset();
        writeRecords("data/");
        start();
        const QString base = dataFolder() + "DataBase/";
        // The folder took writes until now (as in the case before).
        EXPECT_TRUE(FolderLock(kindFolder("Customer"), GetLocalComputerName()).held());
        const QStringList before = onDisk(base);
        applyTrouble(share, base, t);
        const QString cause = systemErrorText(t.cause);
        told();

        // Each list's first read: the records, their count and sum; one notice for the company's folder.
        const struct {
            const char* sheet;
            List list;
            int idCol;
            const char* caption;
        } lists[] = {
            {"tshTopCustomer", List::Customer, ColCustomerId, "2 Kunden"},
            {"tshTopArticle", List::Article, ColArticleId, "1 Artikel"},
            {"tshTopCalculation", List::Calculation, ColCalculationId, "1 Kalkulationen/Angebote/Auftragsbestätigungen"},
            {"tshTopInVoice", List::Invoice, ColInvoiceId, "1 Rechnungen mit einem Nettowert von 100,00"},
            {"tshTopMeasuring", List::Measuring, ColMeasuringId, "1 Aufmaße"},
        };
        for (const auto& l : lists) {
            showTab(l.sheet);
            const QStringList expected = l.list == List::Customer ? QStringList{"1", "2"} : QStringList{"1"};
            EXPECT_EQ(ids(form->grid(l.list), l.idCol), expected) << l.sheet;
            EXPECT_EQ(caption(l.sheet), QString::fromUtf8(l.caption));
        }
        QStringList m = told();
        ASSERT_EQ(m.size(), 1) << m.join(" | ").toStdString();
        EXPECT_EQ(m[0], "In den Ordner \"" + kindFolder("Customer") + "\" kann zurzeit nicht geschrieben werden: "
                            + cause + ". Die Liste zeigt, was dort gespeichert ist, aber nichts kann dort zurzeit neu "
                                      "angelegt, geändert oder gelöscht werden.");
        EXPECT_EQ(testsupport::englishSystemTextIn(m[0]), QString());

        if (t.cause == EROFS) {
            // Pictures to look at: the list read from a read-only folder, the header with a long customer line.
            showTab("tshTopCustomer");
            selectRow("stgTopCustomerClientClientClientClient", 2);
            screenshot("folder_read_only_1024x700.png");
            form->resize(1280, 800);
            QApplication::processEvents();
            screenshot("folder_read_only_1280x800.png");
            form->resize(1024, 700);
            QApplication::processEvents();
        }

        // A refresh reads again and says nothing new.
        click("btnTopInVoiceClientClientTopRefresh");
        EXPECT_EQ(caption("tshTopInVoice"), "1 Rechnungen mit einem Nettowert von 100,00");
        EXPECT_EQ(told(), QStringList());

        // A new customer typed in: not stored, so not shown; told once, with the cause; the focus goes to
        // the list, and the next keys change no other customer.
        showTab("tshTopCustomer");
        click("btnTopCustomerClientClientTopInsert");
        type("edtTopCustomerClientCompany", "Zimmerei Neu GmbH");
        focus("edtTopCustomerClientName");
        typeOnWhereTheFocusIs("Ewald Neu");
        focus("edtTopCustomerClientFilter");
        m = told();
        ASSERT_EQ(m.size(), 1) << m.join(" | ").toStdString();
        EXPECT_TRUE(m[0].startsWith("Der neue Kunde wurde nicht angelegt. Die Eingaben sind nicht gespeichert. In den "
                                    "Ordner \"" + kindFolder("Customer") + "\" kann zurzeit nicht geschrieben werden: "
                                    + cause))
            << m[0].toStdString();
        EXPECT_EQ(ids(form->grid(List::Customer), ColCustomerId), (QStringList{"1", "2"}));
        EXPECT_EQ(caption("tshTopCustomer"), "2 Kunden");
        for (int row = 1; row < form->grid(List::Customer).rowCount(); ++row) {
            EXPECT_NE(form->grid(List::Customer).cell(ColCustomerFirma, row), "Zimmerei Neu GmbH");
            EXPECT_NE(form->grid(List::Customer).cell(ColCustomerName, row), "Ewald Neu");
        }

        // An existing customer changed: the message once while the user stays on the customer, and no
        // "Letzte Änderung" as if it were stored.
        selectRow("stgTopCustomerClientClientClientClient", 1);
        const QString stamp = form->grid(List::Customer).cell(ColCustomerLastChanged, 1);
        type("edtTopCustomerClientCity", "Augsburg");
        type("edtTopCustomerClientCountry", "Deutschland");
        focus("edtTopCustomerClientFilter");
        m = told();
        ASSERT_EQ(m.size(), 1) << m.join(" | ").toStdString();
        EXPECT_TRUE(m[0].contains(cause)) << m[0].toStdString();
        EXPECT_EQ(form->grid(List::Customer).cell(ColCustomerLastChanged, 1), stamp);
        EXPECT_EQ(find<QLineEdit>("edtTopCustomerClientLastChange")->text(), stamp);

        // A new article: one message, also when the focus went on to the net price and the user typed there.
        showTab("tshTopArticle");
        click("btnTopArticleClientClientTopInsert");
        type("memTopArticleClientName", "Konterlatte 24 x 48 mm");
        focus("edtTopArticleClientNetto");
        EXPECT_EQ(focused(), "stgTopArticleClientClientClientClient");
        typeOnWhereTheFocusIs("2,50");
        focus("edtTopArticleClientFilter");
        m = told();
        ASSERT_EQ(m.size(), 1) << m.join(" | ").toStdString();
        EXPECT_TRUE(m[0].startsWith("Der neue Artikel wurde nicht angelegt.")) << m[0].toStdString();
        EXPECT_TRUE(m[0].contains(cause)) << m[0].toStdString();
        EXPECT_EQ(ids(form->grid(List::Article), ColArticleId), QStringList{"1"});
        EXPECT_EQ(form->grid(List::Article).cell(ColArticleNetto, 1), "1,50");
        EXPECT_EQ(caption("tshTopArticle"), "1 Artikel");

        // A payment: told once why it cannot be written, before any amount is typed (the record lock comes
        // first).
        showTab("tshTopInVoice");
        messages.answers = {ui::mrYes};
        input.answers = {{true, "119,00"}};
        click("btnTopInVoiceClientClientTopPayed");
        m = told();
        ASSERT_EQ(m.size(), 1) << m.join(" | ").toStdString();
        EXPECT_EQ(m[0], "In den Ordner \"" + kindFolder("Invoice") + "\" kann zurzeit nicht geschrieben werden: " + cause
                            + ".");
        messages.answers.clear();
        input.answers.clear();
        EXPECT_EQ(caption("tshTopInVoice"), "1 Rechnungen mit einem Nettowert von 100,00");

        // Nothing on disk changed: no record, no lock, no temporary.
        setLockSystemCalls(nullptr);
        EXPECT_EQ(onDisk(base), before);
    }
}

// The editor open on an invoice when the folder stops taking writes (or its share drops, or the record no
// longer fits): "Ok" says once, in one window, that the invoice data were not saved and why; the window
// stays. "Abbruch" leaves with its one question; only a record lock that cannot be given back is told of
// besides. The record is as it was.
TEST_F(FolderTroubleTest, TheEditorsSaveAndLeaveSayTheCauseOnce)
{
    enum Way { Share, Renamed, RecordTooLarge };
    const struct Case {
        const char* name;
        Way way;
        Trouble trouble;
        QString cause;        // the words the save's message names
        bool lockStaysTold;   // the record lock cannot be given back: the user is told so at the end
    } cases[] = {
        {"full by size", Share, kTroubles[0], systemErrorText(ENOSPC), false},
        {"read-only", Share, kTroubles[2], systemErrorText(EROFS), true},
        {"share dropped", Renamed, {}, "fehlt der Ordner der Firma \"Standard\"", true},
        {"record no longer fits", RecordTooLarge, {}, systemErrorText(EFBIG), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        form.reset();
        writeRecords("data/");
        start();
        showTab("tshTopInVoice");
        const QString invoice = kindFolder("Invoice") + "1.INI";
        const QByteArray stored = tmp.read("data/DataBase/Standard/Invoice/1.INI");
        told();

        bool stayed = false;
        QStringList onOk, onCancel;
        whenModal([&](QWidget* w) {
            auto* editor = qobject_cast<TfrmDoCalculationForm*>(w);
            ASSERT_TRUE(editor);
            editor->control<QPlainTextEdit>("memTopCalculationClientRemark")->setPlainText("Gerüst bis Freitag");
            std::optional<testsupport::FileSizeLimit> full;
            switch (k.way) {
            case Share:
                applyTrouble(share, dataFolder() + "DataBase/", k.trouble);
                break;
            case Renamed:
                ASSERT_TRUE(QDir().rename(dataFolder() + "DataBase", dataFolder() + "DataBase.weg"));
                break;
            case RecordTooLarge:
                full.emplace(200);  // the lock file fits, the record does not
                break;
            }
            editor->findChild<QPushButton*>("btnBottomOK")->click();
            stayed = editor->isVisible();
            onOk = told();
            full.reset();
            messages.answers = {ui::mrYes};  // "Soll der Dialog ohne Speichern verlassen werden?"
            editor->findChild<QPushButton*>("btnBottomCancel")->click();
            QApplication::processEvents();
        });
        click("btnTopInVoiceClientClientTopSelect");
        onCancel = told();

        EXPECT_TRUE(stayed);
        ASSERT_EQ(onOk.size(), 1) << onOk.join(" | ").toStdString();
        EXPECT_TRUE(onOk[0].startsWith("Die Rechnungsdaten konnten nicht gesichert werden! ")) << onOk[0].toStdString();
        EXPECT_TRUE(onOk[0].contains(k.cause)) << onOk[0].toStdString();
        EXPECT_EQ(testsupport::englishSystemTextIn(onOk[0]), QString());

        ASSERT_EQ(onCancel.size(), k.lockStaysTold ? 2 : 1) << onCancel.join(" | ").toStdString();
        EXPECT_EQ(onCancel[0], "Soll der Dialog ohne Speichern verlassen werden?");
        if (k.lockStaysTold) {
            EXPECT_TRUE(onCancel[1].startsWith("Die Blockierung der Datei")) << onCancel[1].toStdString();
        }

        setLockSystemCalls(nullptr);
        if (k.way == Renamed) {
            ASSERT_TRUE(QDir().rename(dataFolder() + "DataBase.weg", dataFolder() + "DataBase"));
        }
        EXPECT_EQ(tmp.read("data/DataBase/Standard/Invoice/1.INI"), stored);
        EXPECT_FALSE(QFileInfo::exists(invoice.chopped(4) + ".BLK") && !k.lockStaysTold);
    }
}

// A data folder that holds no folder of the company: a first office on a new, empty shared folder, or a
// company folder that is missing. The user is asked once, naming the folder, whether it shall be made:
// "Ja" makes it and the work goes on; "Nein" makes nothing, and the lists say that the company's folder is
// missing there (not that rights are missing).
TEST_F(FolderTroubleTest, AMissingCompanyFolderIsOfferedOnceAndNamed)
{
    const struct Case {
        const char* name;
        bool emptySharedFolder;  // else the company's folder was removed after the start
        int answer;
    } cases[] = {
        {"empty shared folder, Ja", true, ui::mrYes},
        {"empty shared folder, Nein", true, ui::mrNo},
        {"company folder missing, Nein", false, ui::mrNo},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        form.reset();
        const QString shared = tmp.file(QStringLiteral("share%1/").arg(int(&k - cases)));
        if (k.emptySharedFolder) {
            QDir().mkpath(shared);
            tmp.write("data/SysData/DEFAULTS.INI", "[Common]\r\nPathToDataBase=" + QFile::encodeName(shared) + "\r\n");
        } else {
            tmp.write("data/SysData/DEFAULTS.INI", "[Common]\r\n");
            tmp.write("data/DataBase/Other/Customer/1.INI", kCustomers[0]);
        }
        start();
        if (!k.emptySharedFolder) {
            ASSERT_TRUE(QDir(dataFolder() + "DataBase/Standard").removeRecursively());
        }
        ASSERT_EQ(dataFolder(), k.emptySharedFolder ? shared : tmp.file("data/"));
        const QStringList before = onDisk(dataFolder());
        told();

        messages.answers = {k.answer};
        showTab("tshTopCustomer");
        QStringList m = told();
        ASSERT_EQ(m.size(), 1) << m.join(" | ").toStdString();
        EXPECT_EQ(m[0], "Im Datenordner \"" + dataFolder() + "\" gibt es keinen Ordner der Firma \"Standard\". Soll er "
                        "angelegt werden (\"" + dataFolder() + "DataBase/Standard/\")?\r\n\r\nAntworten Sie mit „Nein“, "
                        "wenn der Datenordner auf einem Netzlaufwerk liegt, das gerade nicht verbunden ist: sonst werden "
                        "die Daten auf diesem Rechner gespeichert statt auf dem Netzlaufwerk.");
        EXPECT_EQ(caption("tshTopCustomer"), "0 Kunden");

        // The other lists: asked no more; each says once what is missing where.
        showTab("tshTopArticle");
        click("btnTopArticleClientClientTopRefresh");
        m = told();
        if (k.answer == ui::mrYes) {
            EXPECT_EQ(m, QStringList());
        } else {
            ASSERT_EQ(m.size(), 1) << m.join(" | ").toStdString();
            EXPECT_TRUE(m[0].startsWith("Im Datenordner \"" + dataFolder() + "\" fehlt der Ordner der Firma "
                                        "\"Standard\" (\"" + dataFolder() + "DataBase/Standard/\").")) << m[0].toStdString();
            EXPECT_FALSE(m[0].contains("Berechtigung")) << m[0].toStdString();
        }

        // A customer typed in: stored where the folder was made; else not, and told why, once.
        showTab("tshTopCustomer");
        click("btnTopCustomerClientClientTopInsert");
        type("edtTopCustomerClientCompany", "Zimmerei Neu GmbH");
        focus("edtTopCustomerClientFilter");
        m = told();
        if (k.answer == ui::mrYes) {
            EXPECT_EQ(m, QStringList());
            EXPECT_EQ(caption("tshTopCustomer"), "1 Kunden");
            EXPECT_TRUE(QFileInfo::exists(dataFolder() + "DataBase/Standard/Customer/1.INI"));
        } else {
            ASSERT_EQ(m.size(), 1) << m.join(" | ").toStdString();
            EXPECT_TRUE(m[0].startsWith("Der neue Kunde wurde nicht angelegt. Die Eingaben sind nicht gespeichert. Im "
                                        "Datenordner \"" + dataFolder() + "\" fehlt der Ordner der Firma"))
                << m[0].toStdString();
            EXPECT_EQ(caption("tshTopCustomer"), "0 Kunden");
            // Nothing was made: the empty mount point of a share not mounted yet stays empty.
            EXPECT_EQ(onDisk(dataFolder()), before);
        }
    }
}
