// A computer of the soak test: for a given time it adds invoices, pays them, sends reminders, numbers
// them and reads the whole list, as several computers do on one data folder, and writes one line for
// every change it made to stdout:
//   add <id> <computer> <n>     a record created (its CustomerID and CalculationID)
//   pay <id>                    PayedValue counted up by one (under the record lock)
//   remind <id>                 TEdit/Reminders counted up by one (under the folder lock)
//   number <id> <number>        the record's document number, taken as the document editor takes it
//                               when it opens the record (under the record lock)
//   out <id> <number>           that number went out (printed) and the editor was left with "Abbruch":
//                               the record is kept with it and marked printed
//   drew <id> <number>          the editor's number button drew that number (under the record lock);
//                               the session then prints it ("out"), is left without saving (the old
//                               number goes back unless another record holds it: "kept <id>") or saves
//   refused <id>                the editor's number was refused: the folder was busy, the user was
//                               shown the folder-lock message (and tries again)
//   died <name>                 a computer took the folder lock and died holding it (its lock names a
//                               time ten minutes ago and is never given back)
//   deadrecord <id>             a computer died holding the record lock of record "1", which others wait
//                               for (the lock names a time three hours ago)
//   lift <folder|record> <how>  this computer's user answered "Ja" to lifting a stale lock; how: lifted,
//                               gone (given back or lifted meanwhile), changed (another holder now),
//                               failed
//   late folder <taken> <given back>  a computer whose clock runs far behind (its locks look stale the
//   late record <taken> <given back>  moment it takes them) took folder locks (or a record lock) and gave
//                               them back after a moment of no work: how many it took, and how many of
//                               those its give-back removed (the others were lifted meanwhile)
//   lost <folder|record>        a computer's own lock (never stale) was removed or replaced while it held
//                               it: a wrong deletion
//   deadturn <computer>         a computer died holding the folder's removal turn
//   two <lock> <computer>       this computer met a second holder of the lock ("folder", "record-<id>"):
//                               its marker was there on entry or gone on leaving (it then ends with 8)
//   turns <replaced> <put back> <put back, name taken>  at the end: the removal turns this computer
//                               replaced as left behind, and what the way without the exchange did
// Every store operation that meets a busy folder shows the folder-lock message, as the program does; a
// computer started with lifts = 1 answers "Ja" when that message (or a record lock's) offers to lift a
// stale lock, the others "Nein". Every stretch under the folder lock and under a record lock makes sure
// that it is the only holder: it creates a marker file beside the data folder's "DataBase" exclusively on
// entry and removes it on leaving.
// A computer started with late = 1 runs its clock far behind now and then (see "late" above).
// Usage: store_soak_worker <data folder> <computer> <milliseconds> <seed> <lifts 0/1> <late 0/1> (company
// "Firma", invoices). $ZOLMAR_SOAK_SLOWER (default 1) tells how many times slower than a plain build the
// code runs (a sanitizer build): a late computer holds its locks as many times longer, so that the others
// still meet them, find them stale and lift them as often.
// Exit codes: 0 done, 2 usage, 4 gave up waiting for a lock, 5 error, 6 a busy folder reported as
// unreachable or an unexpected message, 7 a list read that missed own records, 8 two holders of one lock
// or a list read in which two records share a number.

#include "core/common/AppState.h"
#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/documents/DocumentRecord.h"
#include "core/store/GridLayouts.h"
#include "core/store/LockDialogs.h"
#include "core/store/LockTurn.h"
#include "core/store/Locks.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordLockBracket.h"
#include "core/store/RecordReaders.h"
#include "core/store/RecordWriters.h"

#include "WorkerSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <optional>
#include <utility>

namespace {


QString g_folder, g_computer;
int g_numbered = 0;
bool g_lifts = false;
bool g_lateComputer = false;
int g_slower = 1;  // $ZOLMAR_SOAK_SLOWER
// In a late stretch: the folder locks taken and those the give-back removed, the same of record locks.
bool g_late = false;
int g_lateTaken[2] = {0, 0}, g_lateRemoved[2] = {0, 0};
// The bytes of the folder lock this computer holds (outside late stretches), read when it was taken.
QByteArray g_folderLockBytes;

// The store's pauses shortened: the folder lock's (250 ms) to 300 µs, the removal turn's (10 ms) to 2 ms.
class SoakSleeper : public Sleeper {
public:
    void sleep(int ms) override { QThread::usleep(ms >= LockPauseMs ? 300 : ulong(ms) * 200); }
};

// The removal turn's times run twenty times as fast: a turn left behind is judged after 4 s (not 80 s), and a
// remover removes nothing after holding the turn for half a second (not 10 s), still far above the moments a
// turn is held, also on a loaded machine.
class SoakMonotonicClock : public MonotonicClock {
public:
    explicit SoakMonotonicClock(const MonotonicClock& real) : m_real(real) {}
    qint64 elapsedMs() const override { return m_real.elapsedMs() * 20; }

private:
    const MonotonicClock& m_real;
};

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The user's side of the messages: a folder-lock message is counted (the worker tries again, as a
// user would), a record-lock message is the paying computer's busy record; a question about a stale
// lock is answered "Ja" by a lifting computer, and what the lift told is reported. Any other message is
// a fault of the run.
class LockMessages : public ui::MessagePort {
public:
    int messageDlg(const QString& msg, ui::MsgKind, ui::MsgButtons) override
    {
        note(msg);
        if (!g_lifts || !msg.endsWith(QStringLiteral("Soll die Blockierung aufgehoben werden?")))
            return ui::mrNo;
        m_lifting = msg.contains(QStringLiteral("blockiert den Ordner")) ? QStringLiteral("folder")
                                                                         : QStringLiteral("record");
        return ui::mrYes;
    }
    int showMessage(const QString& msg) override { return note(msg); }
    int showMessageOnce(const QString& msg, bool, bool) override { return note(msg); }
    void plainMessage(const QString& msg) override { note(msg); }
    int shown = 0;
    int numberKept = 0;  // a drawn number kept: the old one had gone to another record

private:
    int note(const QString& msg)
    {
        // After a "Ja": what the lift told.
        const QString lifting = std::exchange(m_lifting, QString());
        if (!lifting.isEmpty()) {
            const QString how = msg == QStringLiteral("Blockierung aufgehoben.")                       ? "lifted"
                                : msg == QStringLiteral("Die Blockierung wurde inzwischen aufgehoben.") ? "gone"
                                : msg.contains(QStringLiteral("konnte nicht aufgehoben werden"))        ? "failed"
                                : msg.startsWith(QStringLiteral("Der Rechner \""))
                                        && msg.contains(QStringLiteral("\" seit "))
                                    ? "changed"
                                    : QString();
            if (how.isEmpty()) {
                std::fprintf(stderr, "%s: unexpected message after a lift: %s\n", qPrintable(g_computer),
                             qPrintable(msg));
                std::exit(6);
            }
            say(QStringLiteral("lift %1 %2").arg(lifting, how));
            if (how != QStringLiteral("changed"))
                return ui::mrOk;
        }
        if (msg.contains(QStringLiteral("blockiert den Ordner")))
            ++shown;
        else if (msg.contains(QStringLiteral("trägt inzwischen ein anderes Dokument")))
            ++numberKept;
        else if (!msg.contains(QStringLiteral("blockiert die Datei"))) {  // a paying computer's held record
            std::fprintf(stderr, "%s: unexpected message: %s\n", qPrintable(g_computer), qPrintable(msg));
            std::exit(6);
        }
        return ui::mrOk;
    }
    QString m_lifting;
};
LockMessages g_messages;

// The only-holder check: a marker file created exclusively on entry, removed on leaving.
QString markerPath(const QString& what) { return appState().dataPath + what + QStringLiteral(".holder"); }

void enter(const QString& what)
{
    const QByteArray name = QFile::encodeName(markerPath(what));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        say(QStringLiteral("two %1 %2").arg(what, g_computer));
        std::fprintf(stderr, "%s: %s held by two at once (%s)\n", qPrintable(g_computer), qPrintable(what),
                     strerror(error));
        std::exit(8);
    }
    ::close(fd);
}

void leave(const QString& what)
{
    if (::unlink(QFile::encodeName(markerPath(what)).constData()) != 0) {
        say(QStringLiteral("two %1 %2").arg(what, g_computer));
        std::fprintf(stderr, "%s: the marker of %s was gone on leaving\n", qPrintable(g_computer), qPrintable(what));
        std::exit(8);
    }
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A computer's own lock, which is never stale, is still what it was when it was taken.
void checkOwnLock(const QString& what, const QByteArray& taken, const QString& path)
{
    if (taken.isEmpty() || fileBytes(path) != taken)
        say(QStringLiteral("lost %1").arg(what));
}

QByteArray lockText(const QString& worker, const QDateTime& since)
{
    return "[Worker]\r\nWorker=" + worker.toUtf8() + "\r\nBlocked="
           + formatStoredFloat(dateTimeToDayNumber(since)).toUtf8() + "\r\n";
}

// Runs a store operation until it gets the folder lock; a failure that names no holder means the
// folder was reported unreachable, which must never happen to a busy folder.
template <class Op>
void retry(Op&& op)
{
    for (int attempt = 0; attempt < 2000; ++attempt) {
        QDateTime since;
        QString worker;
        if (op(since, worker))
            return;
        if (worker.isEmpty()) {
            std::fprintf(stderr, "%s: busy folder reported as unreachable\n", qPrintable(g_computer));
            std::exit(6);
        }
        ShowFolderLockMessage(g_folder, worker, since);
        QThread::usleep(200);
    }
    std::exit(4);
}

QString randomRecord(QRandomGenerator& rnd)
{
    const QStringList names = recordFileNames(g_folder);
    if (names.isEmpty())
        return QString();
    return names[int(rnd.bounded(int(names.size())))].section(QLatin1Char('.'), 0, 0);
}

void add(int n, QStringList& mine)
{
    StringGrid none(1, 2);
    const QString id = ClaimNewRecordId(none, 0, g_folder);
    retry([&](QDateTime& since, QString& worker) {
        return CreateInvoiceRecord(id, g_folder, g_computer, g_computer, QString::number(n), QStringLiteral("Firma"),
                                   QStringLiteral("Name"), "", "", "", "", "", "", "", "", since, worker);
    });
    mine << id;
    say(QStringLiteral("add %1 %2 %3").arg(id, g_computer).arg(n));
}

// Pays `id` under its record lock; with `dies`, the computer dies holding the record lock instead: its
// lock is left behind and has grown old (it names a time three hours ago) while the others wait for it.
void pay(const QString& id, bool dies = false)
{
    // Under the record lock, as the invoices tab pays: read, count up, write.
    for (int attempt = 0;; ++attempt) {
        RecordLockBracket bracket(appState().dataPath, QStringLiteral("Invoice"), g_folder, id);
        if (bracket.held()) {
            if (dies) {
                // Its user works on the record for a moment (others come to wait for it), then the
                // computer dies.
                QThread::msleep(30);
                const QString path = g_folder + id + RecordLockExtension;
                if (!writeFileAtomically(path, lockText(QStringLiteral("TOT-") + g_computer,
                                                        QDateTime::currentDateTime().addSecs(-3 * 3600)))) {
                    std::fprintf(stderr, "%s: cannot write %s\n", qPrintable(g_computer), qPrintable(path));
                    std::exit(5);
                }
                say(QStringLiteral("deadrecord %1").arg(id));
                return;
            }
            enter(QStringLiteral("record-") + id);
            const QString lock = g_folder + id + RecordLockExtension;
            const QByteArray mine = fileBytes(lock);
            const int paid = IniFile(g_folder + id + QStringLiteral(".INI")).readInteger("Data", "PayedValue", 0);
            QString state;
            retry([&](QDateTime& since, QString& worker) {
                return WriteInvoicePayment(id, g_folder, g_computer, QStringLiteral("17.05.2024 10:00:00"),
                                           QString::number(paid + 1), 4, state, since, worker);
            });
            checkOwnLock(QStringLiteral("record"), mine, lock);
            leave(QStringLiteral("record-") + id);
            say(QStringLiteral("pay %1").arg(id));
            return;
        }
        if (attempt > 5000)
            std::exit(4);
        QThread::usleep(300);
    }
}

void remind(const QString& id)
{
    // A read, count up and write of one file wholly under the folder lock.
    retry([&](QDateTime& since, QString& worker) {
        return underFolderLock(g_folder, g_computer, since, worker, [&] {
            IniFile ini(g_folder + id + QStringLiteral(".INI"), IniFile::Mode::Cached);
            ini.writeInteger("TEdit", "Reminders", ini.readInteger("TEdit", "Reminders", 0) + 1);
            ini.writeString("TEdit", "PrintDateRemI", QStringLiteral("17. Mai 2024"));
            ini.updateFile();
            return true;
        });
    });
    say(QStringLiteral("remind %1").arg(id));
}

// The record lock around an editor session on `id`, taken as the list tabs take it (a busy record is
// tried again).
template <class Work>
void underRecordLock(const QString& id, Work&& work)
{
    for (int attempt = 0;; ++attempt) {
        RecordLockBracket bracket(appState().dataPath, QStringLiteral("Invoice"), g_folder, id);
        if (bracket.held()) {
            enter(QStringLiteral("record-") + id);
            const QString lock = g_folder + id + RecordLockExtension;
            const QByteArray mine = fileBytes(lock);
            work();
            checkOwnLock(QStringLiteral("record"), mine, lock);
            leave(QStringLiteral("record-") + id);
            return;
        }
        if (attempt > 5000)
            std::exit(4);
        QThread::usleep(300);
    }
}

// A number as the document editor takes it: under the folder lock or not at all; a refusal is told to
// the user, who tries again.
QString takeNumber(const QString& id, bool drawNew)
{
    for (int attempt = 0; attempt < 2000; ++attempt) {
        const int before = g_messages.shown;
        const QString n = TakeDocumentNumber(g_folder, id + QStringLiteral(".INI"), 1, drawNew);
        if (!n.isEmpty()) {
            ++g_numbered;
            return n;
        }
        if (g_messages.shown <= before) {
            std::fprintf(stderr, "%s: no number and no message\n", qPrintable(g_computer));
            std::exit(5);
        }
        say(QStringLiteral("refused %1").arg(id));
        QThread::usleep(200);
    }
    std::exit(4);
}

// "Abbruch" in the editor, tried again while the folder is busy.
void leaveUnsaved(const QString& id, const documents::UnsavedLeave& leave)
{
    for (int attempt = 0; attempt < 2000; ++attempt) {
        const documents::LeaveOutcome o = documents::LeaveDocumentUnsaved(
            g_folder, id + QStringLiteral(".INI"), documents::DocKind::Invoice, leave, appClock().now());
        if (o.kind == documents::LeaveOutcome::Done)
            return;
        if (o.kind == documents::LeaveOutcome::NotStored) {
            std::fprintf(stderr, "%s: not stored: %s\n", qPrintable(g_computer), qPrintable(o.reason));
            std::exit(5);
        }
        QThread::usleep(200);
    }
    std::exit(4);
}

// The record as the editor opens it (under the record lock): its customer and state, which the editor
// writes again when the document goes out (nothing else of it is looked at here). None while the
// computer that adds it has only claimed its id and not filled it yet: no list offers that to open.
std::optional<documents::WentOutRecord> opened(const QString& id)
{
    const IniFile ini(g_folder + id + QStringLiteral(".INI"));
    documents::WentOutRecord r;
    r.fields.customerId = ini.readString("Data", "CustomerID", "");
    if (r.fields.customerId.isEmpty())
        return std::nullopt;
    r.fields.state = storedStateBits(ini).value_or(1);
    return r;
}

// The document as it goes out with `number`.
documents::WentOutRecord wentOut(documents::WentOutRecord doc, const QString& number)
{
    doc.controls.append({QStringLiteral("edtClientTopOrderNumber"), documents::ControlKind::Edit, {}, number});
    return doc;
}

// The record's number as the editor shows it when it opens the record; every fourth time the
// document then goes out and the editor is left with "Abbruch" (the record is kept, marked printed).
void number(const QString& id, QRandomGenerator& rnd)
{
    underRecordLock(id, [&] {
        const std::optional<documents::WentOutRecord> doc = opened(id);
        if (!doc)
            return;
        const QString n = takeNumber(id, false);
        if (rnd.bounded(4) != 0) {
            say(QStringLiteral("number %1 %2").arg(id, n));
            return;
        }
        documents::UnsavedLeave leave;
        leave.recordNumber = n;
        leave.wentOut = wentOut(*doc, n);
        leaveUnsaved(id, leave);
        say(QStringLiteral("out %1 %2").arg(id, n));
    });
}

// An editor session on `id` in which the number button draws a new number while other computers
// number; the session then prints it, gives it back with "Abbruch" or saves it.
void draw(const QString& id, QRandomGenerator& rnd)
{
    underRecordLock(id, [&] {
        const std::optional<documents::WentOutRecord> doc = opened(id);
        if (!doc)
            return;
        const QString before = IniFile(g_folder + id + QStringLiteral(".INI")).readString("TEdit", "OrderNumber", "");
        const QString n = takeNumber(id, true);
        say(QStringLiteral("drew %1 %2").arg(id, n));
        QThread::usleep(rnd.bounded(5000));
        documents::UnsavedLeave leave;
        leave.recordNumber = n;
        switch (rnd.bounded(4)) {
        case 0:
            leave.wentOut = wentOut(*doc, n);
            leaveUnsaved(id, leave);
            say(QStringLiteral("out %1 %2").arg(id, n));
            break;
        case 1:
        case 2: {
            leave.numberBack = before;
            const int kept = g_messages.numberKept;
            leaveUnsaved(id, leave);
            if (g_messages.numberKept != kept)
                say(QStringLiteral("kept %1").arg(id));
            break;
        }
        default:
            break;  // saved: the record keeps the drawn number
        }
    });
}

// A computer that takes the folder lock and dies holding it: the lock names a time ten minutes ago and
// stays until a user lifts it.
void dieHoldingTheFolder()
{
    const QString dead = QStringLiteral("TOT-") + g_computer;
    if (CreateFileExclusively(g_folder + FolderLockFile, lockText(dead, QDateTime::currentDateTime().addSecs(-600))))
        say(QStringLiteral("died %1").arg(dead));
}

// A computer that dies holding the folder's removal turn: every removal in the folder waits for it until it has
// stood unchanged for the limit, and then one of them replaces it.
void dieHoldingTheTurn()
{
    const QByteArray turn = lockText(QStringLiteral("TOT-") + g_computer, QDateTime::currentDateTime())
                            + "Nonce=" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + "\r\n";
    if (CreateFileExclusively(g_folder + RemovalTurnFile, turn))
        say(QStringLiteral("deadturn ") + g_computer);
}

// The clock of a computer that runs `behindSeconds` behind.
class BehindClock : public Clock {
public:
    explicit BehindClock(int behindSeconds) : m_ms(qint64(behindSeconds) * 1000) {}
    QDateTime now() const override { return QDateTime::currentDateTime().addMSecs(-m_ms); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch() - m_ms; }

private:
    qint64 m_ms;
};

// A stretch in which this computer's clock runs far behind: every lock it takes looks stale to the others
// at once, and lifting computers may lift it while this computer is about to give it back. It does no
// work that two holders could spoil, so that whatever goes wrong is a fault of the give-back or the lift.
class LateStretch {
public:
    explicit LateStretch(int behindSeconds) : m_clock(behindSeconds)
    {
        setAppClock(&m_clock);
        g_late = true;
        g_lateTaken[0] = g_lateTaken[1] = g_lateRemoved[0] = g_lateRemoved[1] = 0;
    }
    ~LateStretch() { end(); }
    void end()
    {
        if (!g_late)
            return;
        g_late = false;
        setAppClock(nullptr);
        say(QStringLiteral("late folder %1 %2").arg(g_lateTaken[0]).arg(g_lateRemoved[0]));
    }

private:
    BehindClock m_clock;
};

// The folder lock taken with a clock ten minutes behind and given back after a moment (up to 20 ms in a
// plain build, long enough for the others to meet it, find it stale and lift it).
void lateFolder(QRandomGenerator& rnd)
{
    for (int attempt = 0; attempt < 2000; ++attempt) {
        QDateTime since;
        QString worker;
        {
            LateStretch late(600);
            FolderLock lock(g_folder, QStringLiteral("SPAET-") + g_computer);
            if (lock.held()) {
                QThread::usleep(rnd.bounded(20000) * ulong(g_slower));
                lock.release();
                return;
            }
            since = lock.since();
            worker = lock.worker();
        }
        ShowFolderLockMessage(g_folder, worker, since);
        QThread::usleep(200);
    }
    std::exit(4);
}

// A record lock taken with a clock three hours behind (the folder lock it is taken under looks stale as
// well) and given back after a moment.
void lateRecord(const QString& id, QRandomGenerator& rnd)
{
    for (int attempt = 0; attempt < 5000; ++attempt) {
        {
            LateStretch late(3 * 3600);
            RecordLockBracket bracket(appState().dataPath, QStringLiteral("Invoice"), g_folder, id);
            if (bracket.held()) {
                QThread::usleep(rnd.bounded(20000) * ulong(g_slower));
                bracket.release();
                say(QStringLiteral("late record 1 %1").arg(g_lateRemoved[1]));
                return;
            }
        }
        QThread::usleep(300);
    }
    std::exit(4);
}

void list(const QStringList& mine)
{
    StringGrid grid;
    applyLayoutTitles(grid, RecordKind::Invoice);
    retry([&](QDateTime& since, QString& worker) { return ReadAllInvoiceData(g_folder, grid, g_computer, since, worker); });
    QSet<QString> ids;
    for (int r = 1; r < grid.rowCount(); ++r)
        ids << grid.cell(ColInvoiceId, r);
    // Read under one folder lock, the list is one moment of the folder: no two records share a number.
    QSet<QString> numbers;
    for (int r = 1; r < grid.rowCount(); ++r) {
        const QString n = grid.cell(ColInvoiceOrderNumber, r);
        if (n.isEmpty())
            continue;
        if (numbers.contains(n)) {
            std::fprintf(stderr, "%s: two records hold %s\n", qPrintable(g_computer), qPrintable(n));
            std::exit(8);
        }
        numbers << n;
    }
    for (const QString& id : mine)
        if (!ids.contains(id)) {
            std::fprintf(stderr, "%s: own record %s missing from the list\n", qPrintable(g_computer), qPrintable(id));
            std::exit(7);
        }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 7)
        return 2;
    appState().dataPath = QString::fromLocal8Bit(argv[1]);
    appState().currentCompany = QStringLiteral("Firma");
    g_folder = currentRecordFolder(RecordKind::Invoice);
    g_computer = QString::fromLocal8Bit(argv[2]);
    const int ms = atoi(argv[3]);
    QRandomGenerator rnd(quint32(atoi(argv[4])));
    g_lifts = atoi(argv[5]) == 1;
    g_lateComputer = atoi(argv[6]) == 1;
    g_slower = std::max(1, qEnvironmentVariableIntValue("ZOLMAR_SOAK_SLOWER"));
    setFolderLockHeldHook([](const QString& folder, bool held) {
        if (folder != g_folder)
            return;
        if (g_late) {
            g_lateTaken[0] += held ? 1 : 0;
            return;
        }
        const QString lock = g_folder + FolderLockFile;
        if (held) {
            enter(QStringLiteral("folder"));
            g_folderLockBytes = fileBytes(lock);
        } else {
            checkOwnLock(QStringLiteral("folder"), g_folderLockBytes, lock);
            leave(QStringLiteral("folder"));
        }
    });
    setLockRemovalHook([](LockRemover by, const QString& path) {
        if (g_late && by == LockRemover::Owner)
            ++g_lateRemoved[path.endsWith(FolderLockFile) ? 0 : 1];
    });
    SoakSleeper sleeper;
    setAppSleeper(&sleeper);
    SoakMonotonicClock monotonic(appMonotonicClock());
    setAppMonotonicClock(&monotonic);
    ui::setMessages(&g_messages);
    QElapsedTimer clock;
    clock.start();
    QStringList mine;
    qint64 nextDeadTurn = 2000;
    try {
        for (int n = 0; clock.elapsed() < ms; ++n) {
            // Computers die now and then, but not near the end: the lifting computers still run then.
            const bool mayDie = clock.elapsed() < ms - 3000;
            if (mayDie && rnd.bounded(40) == 0)
                dieHoldingTheFolder();
            // The first computer dies holding the removal turn after two seconds and every eight seconds
            // after, but not near the end.
            if (g_computer == QStringLiteral("PC1") && clock.elapsed() >= nextDeadTurn && clock.elapsed() < ms - 5000) {
                dieHoldingTheTurn();
                nextDeadTurn += 8000;
            }
            if (g_lateComputer && rnd.bounded(3) == 0) {
                // Record "1" is the one many computers wait for.
                const QString late = rnd.bounded(2) == 0 ? QStringLiteral("1") : randomRecord(rnd);
                if (late.isEmpty() || rnd.bounded(2) == 0)
                    lateFolder(rnd);
                else
                    lateRecord(late, rnd);
                continue;
            }
            const int op = int(rnd.bounded(100));
            const QString id = randomRecord(rnd);
            if (op < 30 || id.isEmpty())
                add(n, mine);
            else if (op < 42)
                pay(QStringLiteral("1"), mayDie && rnd.bounded(15) == 0);  // paid by many at once
            else if (op < 55)
                pay(id);
            else if (op < 72)
                remind(id);
            else if (op < 85 && g_numbered < 250)
                number(id, rnd);
            else if (op < 95 && g_numbered < 250)
                draw(id, rnd);
            else
                list(mine);
        }
        // A record lock that died near the end is lifted by the last pay.
        if (g_lifts)
            pay(QStringLiteral("1"));
        const RemovalTurnCounts& turns = removalTurnCounts();
        say(QStringLiteral("turns %1 %2 %3").arg(turns.replaced.load()).arg(turns.putBack.load()).arg(turns.putBackTaken.load()));
    } catch (const ZError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(g_computer), qPrintable(e.text()));
        return 5;
    }
    return 0;
}
