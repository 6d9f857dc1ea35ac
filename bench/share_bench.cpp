// Share benchmark: the operations of the invoices tab through the real main window on a data folder
// that plays a network share, at every file call's round trip of 0 ms and 1 ms (or the delays given).
//
// The data folder ("share/", named in the local "DEFAULTS.INI" of the per-user folder "local/", as an
// office names its share) holds `invoices` realistic invoice files and 500 customers. The library
// bench/share/ShareCalls.c, preloaded (this program starts itself again with it), counts every file call
// below the data folder, of the program, of Qt and of the store's worker threads alike, and delays each
// by the round trip. For each size and delay a fresh main window is started, and these operations run:
//   - the first visit of "Rechnungen" (once),
//   - "Aktualisieren" of "Rechnungen" (the records written by the rounds before are the only changes),
//   - the folder lock taken and given back,
//   - the record lock bracket (test, take, give back) around no work,
//   - "Auswählen" of an invoice up to its editor ("open"), and the editor's "Ok" until the list is back,
//   - "Bezahlt ..." of another invoice (the question answered "Ja", the amount taken as it stands, no
//     thank-you mail),
// each `rounds` times (the first visit once). It prints for each the file calls (the median of the
// rounds), the time (median and best), the calls the work needs and the goal, and the floor measured in
// the same run: the calls the work needs made on the same share (for the refresh, one status of every
// record on as many threads as the reader uses; for the others that many round trips, one after the
// other). `--kinds` adds the calls by kind. A round trip costs a little more than the delay (the sleep's
// own lateness), which the floor contains too.
//
// `--check` runs each operation once on a small folder, at no delay, and puts a marker call before and
// after each (an access of "/zolmar-share-mark/<operation>", outside the data folder): the script
// bench/share_strace_check.sh runs it under strace and compares the calls strace sees below the data
// folder with the library's counts.
//
// Usage: share_bench [--sizes 1000,10000,30000] [--rounds 3] [--delays 0,1] [--customers 500] [--kinds]
//        share_bench --check [invoices]
#include "core/common/AppState.h"
#include "core/common/Parallel.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/users/UserRights.h"
#include "gui/app/MainWindowAssembly.h"
#include "gui/dialogs/CommonDialogs.h"
#include "gui/documents/DoCalculationForm.h"
#include "gui/documents/DocumentLauncher.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "gui/mainwindow/ListTabBinding.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/widgets/GridView.h"
#include "share/ShareCalls.h"
#include "support/StartupTestEnvironment.h"

#include "BenchStats.h"
#include "InvoiceFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// --- The share library, found in this process --------------------------------------------------

struct Share {
    void (*setRoot)(const char*) = nullptr;
    void (*setDelay)(long) = nullptr;
    void (*reset)() = nullptr;
    void (*read)(ShareCounts*) = nullptr;
    const char* (*kindName)(int) = nullptr;

    bool load()
    {
        setRoot = reinterpret_cast<void (*)(const char*)>(dlsym(RTLD_DEFAULT, "shareCallsSetRoot"));
        setDelay = reinterpret_cast<void (*)(long)>(dlsym(RTLD_DEFAULT, "shareCallsSetDelay"));
        reset = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "shareCallsReset"));
        read = reinterpret_cast<void (*)(ShareCounts*)>(dlsym(RTLD_DEFAULT, "shareCallsRead"));
        kindName = reinterpret_cast<const char* (*)(int)>(dlsym(RTLD_DEFAULT, "shareCallKindName"));
        return setRoot && setDelay && reset && read && kindName;
    }
    ShareCounts counts() const
    {
        ShareCounts c{};
        read(&c);
        return c;
    }
} share;

ShareCounts minus(const ShareCounts& a, const ShareCounts& b)
{
    ShareCounts d{};
    for (int k = 0; k < ShareKindsAll; ++k)
        d.calls[k] = a.calls[k] - b.calls[k];
    return d;
}

// Starts this program again with the share library preloaded; returns only when that fails.
int restartWithShareLibrary(char** argv)
{
    std::string preload = SHARE_CALLS_LIBRARY;
    if (const char* old = getenv("LD_PRELOAD"); old && *old)
        preload += std::string(":") + old;
    setenv("LD_PRELOAD", preload.c_str(), 1);
    setenv("ZOLMAR_SHARE_BENCH_PRELOADED", "1", 1);
    execv("/proc/self/exe", argv);
    std::perror("share_bench: restart with the share library");
    return 1;
}

// A marker in strace's output (outside the data folder, so it is no call on the share).
void mark(const std::string& what)
{
    ::access(("/zolmar-share-mark/" + what).c_str(), F_OK);
}

// --- The user's answers -----------------------------------------------------------------------

// Answers the payment's question with "Ja" and every other question with "Nein"; takes the amount as
// it stands. Anything else said is kept and printed, as it should not come.
class Answers : public ui::MessagePort, public ui::StringInputPort {
public:
    Answers()
    {
        ui::setMessages(this);
        ui::setStringInput(this);
    }
    ~Answers() override
    {
        ui::setMessages(nullptr);
        ui::setStringInput(nullptr);
    }
    int messageDlg(const QString& msg, ui::MsgKind, ui::MsgButtons) override
    {
        if (msg == QStringLiteral("Rechnung als bezahlt markieren?"))
            return ui::mrYes;
        if (!msg.contains(QStringLiteral("Dankesmail")))
            said << msg;
        return ui::mrNo;
    }
    int showMessage(const QString& msg) override
    {
        said << msg;
        return ui::mrOk;
    }
    int showMessageOnce(const QString& msg, bool, bool) override { return showMessage(msg); }
    void plainMessage(const QString& msg) override { said << msg; }
    bool execute(const QString&, const QString&, const QString& defaultText, int, const QString&, bool,
                 QString& entered) override
    {
        entered = defaultText.isEmpty() ? QStringLiteral("100,00") : defaultText;
        return true;
    }
    QStringList said;
};

// --- The data folder --------------------------------------------------------------------------

QByteArray customerText(int id)
{
    const QByteArray n = QByteArray::number(id);
    return "[Data]\r\nFirma=Kunde " + n + " GmbH\r\nName=Erika Mustermann\r\nPartner=Herr Beispiel\r\n"
           "AdressOne=Hauptstraße " + n + "\r\nCity=89073 Ulm\r\nCountry=Deutschland\r\nEMail=kunde" + n +
           "@beispiel.de\r\nNumber=0731 4711-" + n + "\r\nSalutation=Sehr geehrte Frau Mustermann,\r\n"
           "Status=0\r\nKind=0\r\nRemark=\r\nLastChanged=01.03.2024 10:00:00\r\n";
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct DataFolder {
    QString root;      // the temporary folder, ending with "/"
    QString share;     // the data folder, ending with "/"
    QString invoices;  // its invoice folder
    int written = 0;   // invoices written so far
    qint64 lastWriteMs = 0;

    bool prepare(const QString& tmp, int customers)
    {
        root = tmp;
        share = root + "share/";
        invoices = share + "DataBase/Standard/Invoice/";
        const QString customerFolder = share + "DataBase/Standard/Customer/";
        if (!QDir().mkpath(invoices) || !QDir().mkpath(customerFolder) || !QDir().mkpath(share + "SysData/Standard")
            || !QDir().mkpath(root + "local/SysData"))
            return false;
        for (int i = 1; i <= customers; ++i)
            if (!writeFile(customerFolder + QString::number(i) + ".INI", customerText(i)))
                return false;
        // The company's settings as the editor needs them, and the local settings naming the share.
        return writeFile(share + "SysData/Standard/CommonSettings.INI",
                         "[Earnings]\r\nedtClientTopLohngruppenname1=Geselle\r\n"
                         "edtClientTopLohngruppenStundensatz1=52,00\r\n")
               && writeFile(root + "local/SysData/DEFAULTS.INI",
                            "[Common]\r\nPathToDataBase=" + QFile::encodeName(root) + "share\r\n");
    }
    // Writes invoices up to `count`.
    bool grow(int count)
    {
        for (; written < count; ++written)
            if (!writeFile(invoices + QString::number(written + 1) + ".INI", invoiceText(written + 1)))
                return false;
        lastWriteMs = QDateTime::currentMSecsSinceEpoch();
        return true;
    }
    // Waits until the records written are older than the coarsest time step of a file system (two
    // seconds), as the records of an office are: a record written in the moment of a read is read again
    // by the next one.
    void settle() const
    {
        const qint64 left = lastWriteMs + 2100 - QDateTime::currentMSecsSinceEpoch();
        if (left > 0)
            QThread::msleep(static_cast<unsigned long>(left));
    }
};

// --- The operations -----------------------------------------------------------------------------

struct Measure {
    ShareCounts calls{};
    double ms = 0;
};

template <class F>
Measure measure(const std::string& name, F&& work)
{
    mark(name + "-begin");
    const ShareCounts before = share.counts();
    QElapsedTimer t;
    t.start();
    work();
    Measure m;
    m.ms = double(t.nsecsElapsed()) / 1e6;
    m.calls = minus(share.counts(), before);
    mark(name + "-end");
    return m;
}

enum Op { FirstVisit, Refresh, FolderLockOp, Bracket, OpenOp, OkOp, Payment, OpCount };
const char* const opNames[OpCount] = {"first visit of \"Rechnungen\"", "\"Aktualisieren\", unchanged",
                                      "folder lock taken and given back", "record lock bracket",
                                      "open an invoice from the list", "\"Ok\" in the editor",
                                      "\"Bezahlt ...\" from the list"};
const char* const opMarks[OpCount] = {"first-visit", "refresh", "folder-lock", "bracket", "open", "ok", "payment"};

// The calls the work needs, after the table (n: records), and the goal.
double needed(Op op, int n)
{
    switch (op) {
    case FirstVisit: return 3.0 * n + 25;  // open, read, close a record (the listing and the lock beside)
    case Refresh: return n + 25;           // a status a record
    case FolderLockOp: return 4;
    case Bracket: return 4;
    case OpenOp: return 9;
    case OkOp: return 6;
    case Payment: return 12;
    default: return 0;
    }
}
std::string goal(Op op, int n)
{
    switch (op) {
    case Refresh: return "<= " + std::to_string(int(1.2 * n));
    case FolderLockOp: return "<= 10";
    case Bracket: return "<= 16";
    case OpenOp: return "<= 25";
    case OkOp: return "<= 16";
    case Payment: return "<= 30";
    default: return "";
    }
}

// One round trip on the share, measured here: the mean of `n` statuses of one file, one after the other.
double roundTripMs(const QString& file, int n)
{
    const QByteArray path = QFile::encodeName(file);
    QElapsedTimer t;
    t.start();
    struct stat st {};
    for (int i = 0; i < n; ++i)
        ::stat(path.constData(), &st);
    return double(t.nsecsElapsed()) / 1e6 / n;
}

// The refresh's floor: one status of every record, on as many threads as the reader uses.
double statAllMs(const QString& folder, int n)
{
    const int threads = std::max(1, usableProcessors(8));
    std::atomic<int> next{1};
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> workers;
    for (int k = 0; k < threads; ++k)
        workers.emplace_back([&] {
            struct stat st {};
            for (int i; (i = next.fetch_add(1)) <= n;)
                ::stat(QFile::encodeName(folder + QString::number(i) + ".INI").constData(), &st);
        });
    for (std::thread& w : workers)
        w.join();
    return double(t.nsecsElapsed()) / 1e6;
}

class Session {
public:
    Session(DataFolder& data, const Clock& clock) : m_data(data)
    {
        m_form = createMainWindow();
        m_form->setArguments({"Zolmar64"});
        const QString root = data.root;
        m_form->hooks().environment = [root, &clock] { return testEnvironment(root, "local/", clock.now()); };
        m_form->resize(1280, 800);
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        QElapsedTimer t;
        t.start();
        while (!m_form->startupDone() && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        m_started = m_form->startupDone() && appState().dataPath == data.share;
    }
    bool started() const { return m_started; }
    TfrmMainForm& form() { return *m_form; }
    StringGrid& grid() { return m_form->grid(TfrmMainForm::List::Invoice); }

    Measure firstVisit()
    {
        return measure(opMarks[FirstVisit], [&] {
            m_form->pctTop()->setCurrentWidget(m_form->findChild<QWidget*>("tshTopInVoice"));
            QApplication::processEvents();
        });
    }
    Measure refresh()
    {
        return measure(opMarks[Refresh], [&] {
            button("btnTopInVoiceClientClientTopRefresh")->click();
            QApplication::processEvents();
        });
    }
    Measure folderLock()
    {
        const QString folder = m_data.invoices, computer = GetLocalComputerName();
        return measure(opMarks[FolderLockOp], [&] { FolderLock lock(folder, computer); });
    }
    Measure bracket(const QString& id)
    {
        lists::ListTab& tab = listTabBinding(*m_form, TfrmMainForm::List::Invoice)->tab();
        return measure(opMarks[Bracket], [&] { tab.withRecordLock(id, [] {}); });
    }
    // "Auswählen" of invoice `id`: the calls up to the editor, and from its "Ok" until the list is back.
    std::pair<Measure, Measure> openAndOk(const QString& id)
    {
        select(id);
        Measure open, ok;
        ShareCounts atEditor{}, atOk{};
        QElapsedTimer t;
        double editorMs = 0, okMs = 0;
        setDocumentEditorRunner([&](TfrmDoCalculationForm& e) {
            editorMs = double(t.nsecsElapsed()) / 1e6;
            atEditor = share.counts();
            mark(std::string(opMarks[OpenOp]) + "-end");
            QTimer::singleShot(0, &e, [&] {
                mark(std::string(opMarks[OkOp]) + "-begin");
                atOk = share.counts();
                okMs = double(t.nsecsElapsed()) / 1e6;
                e.findChild<QPushButton*>("btnBottomOK")->click();
            });
            return e.runModal();
        });
        mark(std::string(opMarks[OpenOp]) + "-begin");
        const ShareCounts before = share.counts();
        t.start();
        button("btnTopInVoiceClientClientTopSelect")->click();
        const double endMs = double(t.nsecsElapsed()) / 1e6;
        const ShareCounts after = share.counts();
        mark(std::string(opMarks[OkOp]) + "-end");
        setDocumentEditorRunner({});
        open.calls = minus(atEditor, before);
        open.ms = editorMs;
        ok.calls = minus(after, atOk);
        ok.ms = endMs - okMs;
        return {open, ok};
    }
    Measure payment(const QString& id)
    {
        select(id);
        return measure(opMarks[Payment], [&] { button("btnTopInVoiceClientClientTopPayed")->click(); });
    }
    QString cell(const QString& id, int col)
    {
        const int row = rowOf(id);
        return row < 0 ? QString() : grid().cell(col, row);
    }

private:
    QPushButton* button(const char* name) { return m_form->findChild<QPushButton*>(QString::fromLatin1(name)); }
    int rowOf(const QString& id)
    {
        for (int r = 1; r < grid().rowCount(); ++r)
            if (grid().cell(ColInvoiceId, r) == id)
                return r;
        return -1;
    }
    void select(const QString& id)
    {
        GridView* view = m_form->gridView(TfrmMainForm::List::Invoice);
        view->setCurrentIndex(view->model()->index(rowOf(id) - 1, 0));
        QApplication::processEvents();
    }

    DataFolder& m_data;
    std::unique_ptr<TfrmMainForm> m_form;
    bool m_started = false;
};

std::string kinds(const ShareCounts& c)
{
    std::string s;
    for (int k = 0; k < ShareKindsAll; ++k)
        if (c.calls[k])
            s += std::string(s.empty() ? "" : ", ") + share.kindName(k) + " " + std::to_string(c.calls[k]);
    return s.empty() ? "none" : s;
}

std::vector<int> numbers(const char* list)
{
    std::vector<int> r;
    for (const QString& p : QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts))
        r.push_back(p.toInt());
    return r;
}

struct Results {
    std::vector<double> ms[OpCount];
    std::vector<double> calls[OpCount];
    ShareCounts lastKinds[OpCount]{};
};

// The invoices the rounds work on: open ones (state 3), one pair a round, apart from each other.
QString openInvoice(int k) { return QString::number(3 * k + 1); }

int runCheck(DataFolder& data, const Clock& clock, int n)
{
    if (!data.grow(n))
        return 1;
    data.settle();
    share.setRoot(QFile::encodeName(data.share).constData());
    std::printf("share %s\n", QFile::encodeName(data.share).constData());
    Answers answers;
    Session s(data, clock);
    if (!s.started())
        return 1;
    Measure m[OpCount];
    m[FirstVisit] = s.firstVisit();
    m[Refresh] = s.refresh();
    m[FolderLockOp] = s.folderLock();
    m[Bracket] = s.bracket(openInvoice(1));
    std::tie(m[OpenOp], m[OkOp]) = s.openAndOk(openInvoice(2));
    m[Payment] = s.payment(openInvoice(3));
    for (int op = 0; op < OpCount; ++op) {
        std::printf("counted %s", opMarks[op]);
        for (int k = 0; k < ShareKindsAll; ++k)
            std::printf(" %s=%llu", share.kindName(k), static_cast<unsigned long long>(m[op].calls.calls[k]));
        std::printf("\n");
    }
    for (const QString& t : answers.said)
        std::printf("said: %s\n", qPrintable(t));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!share.load()) {
        if (getenv("ZOLMAR_SHARE_BENCH_PRELOADED")) {
            std::fprintf(stderr, "share_bench: the share library did not load\n");
            return 1;
        }
        return restartWithShareLibrary(argv);
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    std::vector<int> sizes{1000, 10000, 30000}, delays{0, 1};
    int rounds = 3, customers = 500, checkSize = 0;
    bool check = false, showKinds = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--sizes" && next) sizes = numbers(argv[++i]);
        else if (a == "--delays" && next) delays = numbers(argv[++i]);
        else if (a == "--rounds" && next) rounds = std::max(1, atoi(argv[++i]));
        else if (a == "--customers" && next) customers = std::max(0, atoi(argv[++i]));
        else if (a == "--kinds") showKinds = true;
        else if (a == "--check") {
            check = true;
            checkSize = next && next[0] != '-' ? atoi(argv[++i]) : 200;
        } else {
            std::fprintf(stderr, "usage: share_bench [--sizes 1000,10000,30000] [--rounds 3] [--delays 0,1] "
                                 "[--customers 500] [--kinds] | --check [invoices]\n");
            return 2;
        }
    }
    std::sort(sizes.begin(), sizes.end());

    // The offscreen platform's remark on every window raised (the editor) would cut into the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (!text.contains(QStringLiteral("does not support raise()")))
            std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(text));
    });
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    // The folder as the system names it, without links, as the share library compares paths.
    const QString root = QDir(tmp.path()).canonicalPath() + QLatin1Char('/');
    qputenv("HOME", QFile::encodeName(root + "home"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "local"));
    FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0)));
    setAppClock(&clock);
    sessionRights() = RightSet::all(true);
    const std::unique_ptr<CommonDialogs> dialogs = installCommonDialogs();

    DataFolder data;
    if (!data.prepare(root, check ? 50 : customers)) {
        std::printf("the data folder could not be written\n");
        return 1;
    }
    if (check)
        return runCheck(data, clock, checkSize);

    share.setRoot(QFile::encodeName(data.share).constData());
    std::printf("share benchmark: the invoices tab on a data folder named in DEFAULTS.INI, every file call below it\n"
                "counted and delayed; %d customers; %d rounds (calls: median; time: median, best)\n",
                customers, rounds);
    for (const int n : sizes) {
        share.setDelay(0);
        if (!data.grow(n)) {
            std::printf("the invoices could not be written\n");
            return 1;
        }
        data.settle();
        for (const int delayMs : delays) {
            share.setDelay(long(delayMs) * 1000000L);
            Answers answers;
            Session s(data, clock);
            if (!s.started()) {
                std::printf("the main window did not start on the share\n");
                return 1;
            }
            Results r;
            auto take = [&](Op op, const Measure& m) {
                r.ms[op].push_back(m.ms);
                r.calls[op].push_back(double(shareRoundTrips(m.calls)));
                r.lastKinds[op] = m.calls;
            };
            take(FirstVisit, s.firstVisit());
            if (s.grid().rowCount() != n + 1) {
                std::printf("the list holds %d rows, not %d\n", s.grid().rowCount() - 1, n);
                return 1;
            }
            for (int round = 0; round < rounds; ++round) {
                take(Refresh, s.refresh());
                take(FolderLockOp, s.folderLock());
                take(Bracket, s.bracket(openInvoice(3 * round)));
                const auto [open, ok] = s.openAndOk(openInvoice(3 * round + 1));
                take(OpenOp, open);
                take(OkOp, ok);
                take(Payment, s.payment(openInvoice(3 * round + 2)));
            }
            // The records this program wrote show after a refresh: the payments' state and amount.
            s.refresh();
            for (int round = 0; round < rounds; ++round) {
                const QString id = openInvoice(3 * round + 2);
                if ((s.cell(id, ColInvoiceState).toInt() & 4) == 0 || s.cell(id, ColInvoicePayedValue).isEmpty()) {
                    std::printf("the payment of invoice %s does not show after a refresh\n", qPrintable(id));
                    return 1;
                }
            }
            // The floor, on the same share in the same run.
            const double trip = roundTripMs(data.invoices + "1.INI", delayMs > 0 ? 200 : 2000);
            const double statAll = statAllMs(data.invoices, n);

            std::printf("\n%d invoices, round trip %d ms (measured %.3f ms)\n", n, delayMs, trip);
            std::printf("  %-34s %9s %9s %9s %11s %11s %11s %7s\n", "operation", "calls", "needs", "goal", "median ms",
                        "best ms", "floor ms", "ratio");
            for (int op = 0; op < OpCount; ++op) {
                if (r.ms[op].empty())
                    continue;
                const Stats t = stats(r.ms[op]);
                const double calls = stats(r.calls[op]).median;
                const double need = needed(Op(op), n);
                // Without a delay a call costs next to nothing: only the refresh has a floor then.
                double floor = delayMs > 0 ? need * trip : 0;
                if (op == Refresh)
                    floor = statAll;
                else if (op == FirstVisit)
                    floor = 0;  // not measured: the first visit is shown for its calls
                std::printf("  %-34s %9.0f %9.0f %9s %11.1f %11.1f", opNames[op], calls, need, goal(Op(op), n).c_str(),
                            t.median, t.best);
                if (floor > 0)
                    std::printf(" %11.1f %7.2f", floor, t.median / floor);
                if (op == Refresh || op == FirstVisit)
                    std::printf("   (%.2f calls a record)", calls / n);
                std::printf("\n");
                if (showKinds)
                    std::printf("  %-34s %s\n", "", kinds(r.lastKinds[op]).c_str());
            }
            for (const QString& t : answers.said)
                std::printf("  said: %s\n", qPrintable(t));
        }
    }
    share.setDelay(0);
    setAppClock(nullptr);
    return 0;
}
