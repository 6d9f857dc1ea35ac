#include "core/common/AppState.h"
#include "core/common/IniFile.h"
#include "core/common/Seams.h"
#include "core/store/GridLayouts.h"
#include "core/store/RecordReaders.h"
#include "core/users/UserRights.h"
#include "gui/invoices/InvoiceTabBinding.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "gui/app/MainWindowAssembly.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/widgets/GridView.h"
#include "support/MainWindowStart.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

using List = TfrmMainForm::List;

namespace {

QByteArray invoice(const char* number, const char* firma, int state, const char* printDate, const char* respite = "14")
{
    return QByteArray("[Data]\r\nFirma=") + firma + "\r\nName=Kunde\r\nCity=Ulm\r\nEMail=k@kunde.de\r\nNetto=100,00\r\n"
           "Brutto=119,00\r\nCreateDate=01.02.2024 08:00:00\r\nRemark=Zeile 1<#13><#10>Zeile 2\r\nCustomerID=4\r\n"
           "LastChanged=02.02.2024 09:00:00\r\n\r\n[TEdit]\r\nOrderNumber="
           + number + "\r\nPrintDate=" + printDate + "\r\nRespite=" + respite + "\r\nState=" + QByteArray::number(state)
           + "\r\n";
}

// The main window on a data folder with one invoice in each state colour; today is 01.06.2024.
class InvoiceTabTest : public ::testing::Test {
protected:
    InvoiceTabTest() : clock(QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0))), sleeper(&clock)
    {
        setAppClock(&clock);
        setAppSleeper(&sleeper);
        appState() = AppState{};
        sessionRights() = RightSet::all(true);
        const QString dir = "data/DataBase/Standard/Invoice/";
        tmp.write(dir + "1.INI", invoice("R20240101001", "Bau GmbH", 6, "2. Januar 2024"));         // paid, printed
        tmp.write(dir + "2.INI", invoice("R20240102001", "Elektro Weiß", 5, ""));                   // paid, not printed
        tmp.write(dir + "3.INI", invoice("R20240103001", "Dachdeckerei Ährens", 3, "3. Januar 2024"));  // overdue
        tmp.write(dir + "4.INI", invoice("R20240530001", "Schreinerei Öztürk", 3, "30. Mai 2024"));      // not yet
        tmp.write(dir + "5.INI", invoice("R20240531001", "Müller & Söhne KG", 1, ""));              // created only
        tmp.write(dir + "6.INI", invoice("R20240104001", "Gartenbau Lind", 11, "4. Januar 2024"));  // first reminder
        tmp.write(dir + "7.INI", invoice("R20240105001", "Malerei Kunz", 27, "5. Januar 2024"));    // second reminder
        tmp.write(dir + "8.INI", invoice("R20240106001", "Storno AG", 35, "6. Januar 2024"));       // cancelled
        form = createMainWindow();
        EXPECT_TRUE(startMainWindow(*form, tmp.path(), clock, 1280, 800));
        binding = invoiceTabBinding(*form);
        binding->hooks().openEditor = [this](const DocumentEditorRequest& c) { editorCalls.push_back(c); };
    }
    ~InvoiceTabTest() override
    {
        form.reset();
        setAppClock(nullptr);
        setAppSleeper(nullptr);
        sessionRights() = RightSet::all(true);
    }

    template <class T = QWidget>
    T* find(const QString& name)
    {
        T* w = form->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    void showSheet(const char* name)
    {
        form->pctTop()->setCurrentWidget(find(name));
        QApplication::processEvents();
    }
    int rowOfNumber(List l, const QString& number)
    {
        const StringGrid& g = form->grid(l);
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.cell(ColInvoiceOrderNumber, r) == number)
                return r;
        return -1;
    }
    void select(List l, const QString& number)
    {
        auto* view = form->gridView(l);
        view->setCurrentIndex(view->model()->index(rowOfNumber(l, number) - 1, 0));
        QApplication::processEvents();
    }
    QStringList shownNumbers(List l)
    {
        QStringList r;
        const StringGrid& g = form->grid(l);
        for (int i = 1; i < g.rowCount(); ++i)
            if (!g.isRowHidden(i) && !g.cell(ColInvoiceOrderNumber, i).isEmpty())
                r << g.cell(ColInvoiceOrderNumber, i);
        r.sort();
        return r;
    }
    // The colour the view paints in the middle of a grid row's first cell.
    QColor cellColour(List l, int gridRow)
    {
        auto* view = form->gridView(l);
        const QRect rect = view->visualRect(view->model()->index(gridRow - 1, 1));
        return view->viewport()->grab().toImage().pixelColor(rect.left() + rect.width() - 3, rect.center().y());
    }

    testsupport::TempFolder tmp;
    FixedClock clock;
    CountingSleeper sleeper;
    testsupport::ScriptedMessages messages;
    testsupport::ScriptedInput input;
    std::unique_ptr<TfrmMainForm> form;
    InvoiceTabBinding* binding = nullptr;
    std::vector<DocumentEditorRequest> editorCalls;
};

} // namespace

TEST_F(InvoiceTabTest, DetailPanelShowsTheRowAndTheStatusBoxesOnlyDisplay)
{
    showSheet("tshTopInVoice");
    EXPECT_EQ(form->pctTop()->tabText(form->pctTop()->indexOf(find("tshTopInVoice"))),
              "7 Rechnungen mit einem Nettowert von 700,00");
    select(List::Invoice, "R20240104001");
    EXPECT_EQ(find<QLineEdit>("edtTopInVoiceClientCNumber")->text(), "R20240104001");
    EXPECT_EQ(find<QLineEdit>("edtTopInVoiceClientCompany")->text(), "Gartenbau Lind");
    EXPECT_EQ(find<QLineEdit>("edtTopInvoiceClientEMail")->text(), "k@kunde.de");
    EXPECT_EQ(find<QLineEdit>("edtTopInvoiceClientRespite")->text(), "14");
    EXPECT_EQ(find<QPlainTextEdit>("memTopInVoiceClientRemark")->toPlainText(), "Zeile 1\nZeile 2");
    const char* boxes[] = {"Created", "Printed", "Payed", "FirstReminder", "SecondReminder", "Cancelled"};
    const bool expected[] = {true, true, false, true, false, false};  // 11
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(find<QCheckBox>(QStringLiteral("cbxTopInvoiceClientState") + boxes[i])->isChecked(), expected[i])
            << boxes[i];
    auto* payed = find<QCheckBox>("cbxTopInvoiceClientStatePayed");
    payed->click();
    EXPECT_FALSE(payed->isChecked());  // put back at once
}

TEST_F(InvoiceTabTest, StatusFilterShowsTheCheckedStatesOrTheirInverse)
{
    showSheet("tshTopInVoice");
    find<QCheckBox>("ckgTopInVoiceClientRightTop2")->click();  // "Angemahnt"
    EXPECT_EQ(shownNumbers(List::Invoice), (QStringList{"R20240104001", "R20240105001"}));
    find<QCheckBox>("ckgTopInVoiceClientRightTop2")->click();
    find<QCheckBox>("ckgTopInVoiceClientRightTop0")->click();  // "Gedruckt"
    find<QCheckBox>("ckgTopInVoiceClientRightTop4")->click();  // "Filter invertieren"
    EXPECT_EQ(shownNumbers(List::Invoice), (QStringList{"R20240102001", "R20240531001"}));
    // A refresh empties the status group and shows every invoice.
    find<QPushButton>("btnTopInVoiceClientClientTopRefresh")->click();
    EXPECT_FALSE(find<QCheckBox>("ckgTopInVoiceClientRightTop0")->isChecked());
    EXPECT_EQ(shownNumbers(List::Invoice).size(), 8);
}

TEST_F(InvoiceTabTest, RowsArePaintedInTheirStateColours)
{
    showSheet("tshTopInVoice");
    select(List::Invoice, "R20240531001");  // the current row keeps the grid's own drawing
    EXPECT_EQ(cellColour(List::Invoice, rowOfNumber(List::Invoice, "R20240101001")), QColor(0xEE, 0xFF, 0xEE));
    EXPECT_EQ(cellColour(List::Invoice, rowOfNumber(List::Invoice, "R20240102001")), QColor(0xFF, 0xFF, 0xF0));
    EXPECT_EQ(cellColour(List::Invoice, rowOfNumber(List::Invoice, "R20240103001")), QColor(0xFF, 0xDD, 0xDD));
    EXPECT_EQ(cellColour(List::Invoice, rowOfNumber(List::Invoice, "R20240530001")), QColor(0xFF, 0xF0, 0xF0));
    const QColor cancelled = cellColour(List::Invoice, rowOfNumber(List::Invoice, "R20240106001"));
    EXPECT_NE(cancelled, QColor(0xFF, 0xFF, 0xF0));
    EXPECT_NE(cancelled, QColor(0xFF, 0xF0, 0xF0));
}

TEST_F(InvoiceTabTest, ReminderTabRebuildsItsThreeListsAndSelectNeedsTheRight)
{
    showSheet("tshTopReminder");
    QTabWidget* sub = form->pctTopReminderClient();
    EXPECT_EQ(sub->tabText(0), "1 überfällige, nicht angemahnte Rechnungen");
    EXPECT_EQ(sub->tabText(1), "1 erste Mahnungen");
    EXPECT_EQ(sub->tabText(2), "1 zweite Mahnungen");
    EXPECT_EQ(shownNumbers(List::CurrentReminder), QStringList{"R20240103001"});
    EXPECT_EQ(find<QLineEdit>("edtTopCurrentReminderClientCNumber")->text(), "R20240103001");

    // A double click opens the first reminder; without the right it opens nothing. (QTest takes the
    // first press on a freshly shown view as a single click, so the row is clicked once first.)
    auto* view = form->gridView(List::CurrentReminder);
    const QPoint row0 = view->visualRect(view->model()->index(0, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row0);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row0);
    ASSERT_EQ(editorCalls.size(), 1u);
    EXPECT_TRUE(editorCalls[0].isFirstReminder);
    EXPECT_EQ(editorCalls[0].state, 3 | 8);
    sessionRights().set(Right::InvoiceCreate, false);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row0);
    EXPECT_EQ(editorCalls.size(), 1u);
    sessionRights().set(Right::InvoiceCreate, true);

    // The filter counts what it shows.
    find<QLineEdit>("edtTopCurrentReminderClientFilter")->setText("nichts davon");
    EXPECT_EQ(sub->tabText(0), "0 überfällige, nicht angemahnte Rechnungen");
}

// A reminder saved from a reminder list, or a payment made there, shows on "Rechnungen" at once, and
// showing the reminder tab again moves the invoice into the list it now belongs to.
TEST_F(InvoiceTabTest, AnActionInAReminderListShowsOnTheInvoicesTabAndMovesTheInvoice)
{
    // The editor saves the state it was handed, as its OK does.
    binding->hooks().openEditor = [this](const DocumentEditorRequest& c) {
        editorCalls.push_back(c);
        IniFile ini(tmp.file("data/DataBase/Standard/Invoice/" + c.targetId + ".INI"), IniFile::Mode::Cached);
        ini.writeString("TEdit", "State", QString::number(c.state));
        ini.writeString("Data", "LastChanged", "01.06.2024 12:00:00");
        ini.updateFile();
    };
    struct Case {
        const char* what;
        List from;
        const char* number;
        const char* button;     // "Select" (the next reminder) or "Payed"
        const char* stateBox;   // the status box on "Rechnungen" that the action checks
        const char* state;      // the invoice row's State afterwards
        QStringList overdue, first, second;  // the three lists when the reminder tab is shown again
    };
    const Case cases[] = {
        {"first reminder from the overdue list", List::CurrentReminder, "R20240103001", "Select", "FirstReminder",
         "11", {}, {"R20240103001", "R20240104001"}, {"R20240105001"}},
        {"second reminder from the first-reminder list", List::FirstReminder, "R20240104001", "Select",
         "SecondReminder", "27", {}, {"R20240103001"}, {"R20240104001", "R20240105001"}},
        {"paid from the second-reminder list", List::SecondReminder, "R20240105001", "Payed", "Payed", "31", {},
         {"R20240103001"}, {"R20240104001"}},
    };
    const std::pair<List, const char*> lists[] = {
        {List::CurrentReminder, "Current"}, {List::FirstReminder, "First"}, {List::SecondReminder, "Second"}};
    QTabWidget* sub = form->pctTopReminderClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showSheet("tshTopInVoice");
        select(List::Invoice, c.number);  // "Rechnungen" shows the invoice in its detail panel
        auto* box = find<QCheckBox>(QStringLiteral("cbxTopInvoiceClientState") + c.stateBox);
        ASSERT_FALSE(box->isChecked());
        showSheet("tshTopReminder");
        const int page = int(c.from) - int(List::CurrentReminder);
        sub->setCurrentIndex(page);
        QApplication::processEvents();
        select(c.from, c.number);
        messages.answers = {ui::mrYes};
        input.answers = {{true, "119,00"}};
        find<QPushButton>(QStringLiteral("btnTop%1ReminderClientClientTop%2").arg(lists[page].second, c.button))
            ->click();

        // "Rechnungen" shows it at once: its row and its detail panel.
        EXPECT_EQ(form->grid(List::Invoice).cell(ColInvoiceState, rowOfNumber(List::Invoice, c.number)), c.state);
        EXPECT_TRUE(box->isChecked());
        if (QString(c.button) == "Payed") {
            EXPECT_EQ(find<QLineEdit>("edtTopInVoiceClientPayedValue")->text(), "119,00");
        }
        // The list keeps its own row until the reminder tab is shown again.
        EXPECT_TRUE(shownNumbers(c.from).contains(c.number));
        showSheet("tshTopInVoice");
        EXPECT_TRUE(box->isChecked());
        showSheet("tshTopReminder");
        EXPECT_EQ(shownNumbers(List::CurrentReminder), c.overdue);
        EXPECT_EQ(shownNumbers(List::FirstReminder), c.first);
        EXPECT_EQ(shownNumbers(List::SecondReminder), c.second);
    }
}

// A refresh keeps what it read of the records that did not change; what this program wrote a moment
// before, a payment and the editor's save, shows after it as the files hold it.
TEST_F(InvoiceTabTest, ARefreshShowsThePaymentAndTheSaveMadeJustBefore)
{
    // Every record's times an hour back, as the readers see them: the list keeps what it read of each.
    setRecordStatHook([](struct stat& st) {
        if (S_ISREG(st.st_mode)) {
            st.st_mtim.tv_sec -= 3600;
            st.st_ctim.tv_sec -= 3600;
        }
    });
    struct Restore {
        ~Restore() { setRecordStatHook({}); }
    } restore;
    binding->hooks().openEditor = [this](const DocumentEditorRequest& c) {  // saves as the editor's "Ok" does
        IniFile ini(tmp.file("data/DataBase/Standard/Invoice/" + c.targetId + ".INI"), IniFile::Mode::Cached);
        ini.writeString("Data", "Remark", "Gespeichert");
        ini.updateFile();
    };
    showSheet("tshTopInVoice");
    select(List::Invoice, "R20240530001");
    messages.answers = {ui::mrYes};  // paid; no thank-you mail
    input.answers = {{true, "119,00"}};
    find<QPushButton>("btnTopInVoiceClientClientTopPayed")->click();
    select(List::Invoice, "R20240531001");
    find<QPushButton>("btnTopInVoiceClientClientTopSelect")->click();

    find<QPushButton>("btnTopInVoiceClientClientTopRefresh")->click();
    const StringGrid& g = form->grid(List::Invoice);
    const int paid = rowOfNumber(List::Invoice, "R20240530001"), saved = rowOfNumber(List::Invoice, "R20240531001");
    ASSERT_GE(paid, 1);
    ASSERT_GE(saved, 1);
    EXPECT_EQ(g.cell(ColInvoiceState, paid), "7");
    EXPECT_EQ(g.cell(ColInvoicePayedValue, paid), "119,00");
    EXPECT_EQ(g.cell(ColInvoiceRemark, saved), "Gespeichert");
    EXPECT_EQ(g.cell(ColInvoiceRemark, rowOfNumber(List::Invoice, "R20240101001")), "Zeile 1<#13><#10>Zeile 2");
}

TEST_F(InvoiceTabTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set ZOLMAR_SCREENSHOT_DIR to write screenshots";
    for (const QSize size : {QSize(1280, 800), QSize(1024, 700)}) {
        form->resize(size);
        showSheet("tshTopInVoice");
        select(List::Invoice, "R20240104001");
        form->grab().save(QStringLiteral("%1/invoices_%2.png").arg(dir).arg(size.width()));
        showSheet("tshTopReminder");
        for (int i = 0; i < 3; ++i) {
            form->pctTopReminderClient()->setCurrentIndex(i);
            QApplication::processEvents();
            form->grab().save(QStringLiteral("%1/reminders_%2_%3.png").arg(dir).arg(i).arg(size.width()));
        }
    }
}
