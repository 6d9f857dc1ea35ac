#include "core/common/Error.h"
#include "core/lists/ListTabs.h"
#include "gui/articles/SelectArticleForm.h"
#include "gui/widgets/GridView.h"
#include "support/MainWindowFixture.h"
#include "support/ModalTestHelpers.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cerrno>
#include <functional>

// Every road that makes a new record, in the running program, on a disk that takes no more bytes (the
// tests' size limit: a file can still be created, but the record cannot be written into it). What the
// road made of the new id goes again: no file, no folder, no row, no count; and the one message the
// user reads is German down to the system's cause.
namespace {

const QByteArray kCustomer = "[Data]\r\nFirma=Dachdeckerei Ährens\r\nName=Karl Ährens\r\nCity=München\r\n"
                             "Status=0\r\nKind=0\r\nLastChanged=01.02.2024 08:00:00\r\n";

// Lock files (some 60 bytes) still fit, the smallest record does not.
constexpr unsigned long long kRoomLeft = 90;

class NewRecordFullDiskTest : public MainWindowFixture {
protected:
    NewRecordFullDiskTest()
    {
        tmp.write("data/DataBase/Standard/Customer/1.INI", kCustomer);
        start();
        createArticlePicker(*form);
    }
    ~NewRecordFullDiskTest() override { destroyArticlePicker(); }

    QString kindFolder(const char* kind) const { return tmp.file(QStringLiteral("data/DataBase/Standard/%1").arg(kind)); }
    // Everything in a kind folder, hidden files (temporaries, locks) and folders included.
    QStringList entries(const char* kind) const
    {
        return QDir(kindFolder(kind)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                QDir::Name);
    }
    static QStringList ids(const StringGrid& g, int idCol)
    {
        QStringList r;
        for (int row = 1; row < g.rowCount(); ++row)
            if (!g.cell(idCol, row).isEmpty())
                r << g.cell(idCol, row);
        return r;
    }
    // The count of a list as its tab shows it (the overdue list: its page on the reminder tab).
    QString caption(List list, const lists::ListSpec& spec)
    {
        if (list == List::CurrentReminder)
            return form->pctTopReminderClient()->tabText(0);
        return form->pctTop()->tabText(form->pctTop()->indexOf(find(spec.sheetName.toLatin1().constData())));
    }
    void click(const char* button) { find<QPushButton>(button)->click(); QApplication::processEvents(); }
    void type(const char* field, const char* text)
    {
        focus(field);
        if (auto* memo = find<QPlainTextEdit>(field))
            memo->setPlainText(QString::fromUtf8(text));
        else
            find<QLineEdit>(field)->setText(QString::fromUtf8(text));
    }
};

} // namespace

TEST_F(NewRecordFullDiskTest, NoRoadLeavesARecordThatIsNotOne)
{
    // Every list read once, as a user who looked at each tab.
    for (const char* sheet : {"tshTopCalculation", "tshTopInVoice", "tshTopReminder", "tshTopArticle",
                              "tshTopMeasuring", "tshTopCustomer"})
        showTab(sheet);

    bool pickerStayed = false;
    QStringList pickerIds;  // the article picker's list after its road
    using lists::ListId;
    const struct Road {
        const char* name;
        const char* sheet;   // shown before the road
        const char* kind;    // the kind folder
        List list;           // the list that would show the record
        ListId listId;       // its table entry (Refresh button, id column)
        const char* notMade; // the message's first sentence; empty: the road makes no record
        std::function<void()> run;
    } roads[] = {
        {"offer for the customer", "tshTopCustomer", "Calculation", List::Calculation, ListId::Calculation,
         "Das neue Angebot wurde nicht angelegt.", [&] { startNewDocument("Ein Angebot"); }},
        {"order confirmation on an empty list", "tshTopCalculation", "Calculation", List::Calculation,
         ListId::Calculation, "Das neue Angebot wurde nicht angelegt.",
         [&] { click("btnTopCalculationClientClientTopOrderConfirmation"); }},
        {"invoice: \"Rechnungen\" -> Neu", "tshTopInVoice", "Invoice", List::Invoice, ListId::Invoice,
         "Die neue Rechnung wurde nicht angelegt.", [&] {
             chooseWhenAsked("Mit den Daten eines bestehenden Kunden?");
             click("btnTopInVoiceClientClientTopInsert");
         }},
        {"invoice: \"Öffnen\" on the empty row", "tshTopInVoice", "Invoice", List::Invoice, ListId::Invoice,
         "Die neue Rechnung wurde nicht angelegt.", [&] { click("btnTopInVoiceClientClientTopSelect"); }},
        {"reminder on an empty list (makes no record)", "tshTopReminder", "Invoice", List::CurrentReminder,
         ListId::Invoice, "", [&] { click("btnTopCurrentReminderClientClientTopSelect"); }},
        {"customer", "tshTopCustomer", "Customer", List::Customer, ListId::Customer,
         "Der neue Kunde wurde nicht angelegt.", [&] {
             click("btnTopCustomerClientClientTopInsert");
             type("edtTopCustomerClientCompany", "Zimmerei Neu GmbH");
             focus("edtTopCustomerClientFilter");
         }},
        {"article", "tshTopArticle", "Article", List::Article, ListId::Article,
         "Der neue Artikel wurde nicht angelegt.", [&] {
             click("btnTopArticleClientClientTopInsert");
             type("memTopArticleClientName", "Dachlatte 30 x 50 mm, imprägniert");
             focus("edtTopArticleClientFilter");
         }},
        {"article in the picker", "tshTopArticle", "Article", List::Article, ListId::Article,
         "Der neue Artikel wurde nicht angelegt.", [&] {
             whenModal([&](QWidget* w) {
                 w->findChild<QPushButton*>("btnTopArticleClientClientTopInsert")->click();
                 auto* name = w->findChild<QPlainTextEdit*>("memTopArticleClientName");
                 name->setFocus();
                 QApplication::processEvents();
                 name->setPlainText(QStringLiteral("Dachlatte 30 x 50 mm, imprägniert"));
                 w->findChild<QPushButton*>("btnTopArticleClientClientTopOK")->click();  // saves first
                 QApplication::processEvents();
                 pickerStayed = w->isVisible();  // no other article handed over in its place
                 pickerIds = ids(*w->findChild<GridView*>("stgTopArticleClientClientClientClient")->grid(),
                                 ColArticleId);
                 static_cast<QDialog*>(w)->reject();
             });
             EXPECT_FALSE(pickArticle().has_value());
             EXPECT_TRUE(pickerStayed);
             EXPECT_EQ(pickerIds, QStringList());
         }},
        {"measurement", "tshTopMeasuring", "Measuring", List::Measuring, ListId::Measuring,
         "Das neue Aufmaß wurde nicht angelegt.", [&] {
             messages.answers = {ui::mrYes};  // "Soll mit dem aktuellen Kunden (...) ein Aufmaß erstellt werden?"
             click("btnTopMeasuringClientClientTopInsert");
         }},
    };

    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const lists::ListSpec& spec = lists::listSpec(road.listId);
        QApplication::setActiveWindow(form.get());  // a choice window of the road before has gone
        showTab("tshTopCustomer");
        selectRow("stgTopCustomerClientClientClientClient", 1);  // the customer of the new documents
        showTab(road.sheet);
        QDir().mkpath(kindFolder(road.kind));
        const QStringList filesBefore = entries(road.kind);
        const QStringList idsBefore = ids(form->grid(road.list), spec.idCol);
        const QString captionBefore = caption(road.list, spec);
        messages.all.clear();
        messages.infos.clear();
        messages.plain.clear();
        {
            testsupport::FileSizeLimit full(kRoomLeft);
            road.run();
            QApplication::processEvents();
        }
        // Nothing of the new id is left: no file (not even an empty one), no folder, no temporary, no
        // lock; no row; no count.
        EXPECT_EQ(entries(road.kind), filesBefore);
        EXPECT_EQ(ids(form->grid(road.list), spec.idCol), idsBefore);
        EXPECT_EQ(caption(road.list, spec), captionBefore);

        // One message says so, German down to the system's cause; no text holds the system's English.
        const QString all = messages.all.join(QStringLiteral(" | "));
        EXPECT_EQ(testsupport::englishSystemTextIn(all), QString()) << all.toStdString();
        if (*road.notMade) {
            const QStringList told = messages.all.filter(QString::fromUtf8(road.notMade));
            EXPECT_EQ(told.size(), 1) << all.toStdString();
            for (const QString& t : told) {
                EXPECT_TRUE(t.startsWith(QString::fromUtf8(road.notMade))) << t.toStdString();
                EXPECT_TRUE(t.contains(systemErrorText(EFBIG))) << t.toStdString();
            }
            // In the program's own message dialog, as its other messages, not in a plain box of another style.
            EXPECT_EQ(messages.infos.filter(QString::fromUtf8(road.notMade)), told);
            EXPECT_TRUE(messages.plain.isEmpty()) << messages.plain.join(" | ").toStdString();
        } else {
            EXPECT_TRUE(messages.all.isEmpty()) << all.toStdString();
        }

        // Read again from the folder, the list still counts nothing new.
        if (road.list != List::CurrentReminder) {
            showTab(spec.sheetName.toLatin1().constData());
            click(spec.buttonName(lists::ListButton::Refresh).toLatin1().constData());
            EXPECT_EQ(ids(form->grid(road.list), spec.idCol), idsBefore);
            EXPECT_EQ(caption(road.list, spec), captionBefore);
        }
    }
}
