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
// Every store operation that meets a busy folder shows the folder-lock message, as the program does; a
// computer started with lifts = 1 answers "Ja" when that message (or a record lock's) offers to lift a
// stale lock, the others "Nein". Every stretch under the folder lock and under a record lock makes sure
// that it is the only holder: it creates a marker file beside the data folder's "DataBase" exclusively on
// entry and removes it on leaving.
// Usage: store_soak_worker <data folder> <computer> <milliseconds> <seed> <lifts 0/1> (company "Firma",
// invoices)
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
#include "core/store/Locks.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordReaders.h"
#include "core/store/RecordWriters.h"

#include "WorkerSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {


QString g_folder, g_computer;
int g_numbered = 0;
bool g_lifts = false;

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
        std::fprintf(stderr, "%s: %s held by two at once (%s)\n", qPrintable(g_computer), qPrintable(what),
                     strerror(errno));
        std::exit(8);
    }
    ::close(fd);
}

void leave(const QString& what)
{
    if (::unlink(QFile::encodeName(markerPath(what)).constData()) != 0) {
        std::fprintf(stderr, "%s: the marker of %s was gone on leaving\n", qPrintable(g_computer), qPrintable(what));
        std::exit(8);
    }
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
            const int paid = IniFile(g_folder + id + QStringLiteral(".INI")).readInteger("Data", "PayedValue", 0);
            QString state;
            retry([&](QDateTime& since, QString& worker) {
                return WriteInvoicePayment(id, g_folder, g_computer, QStringLiteral("17.05.2024 10:00:00"),
                                           QString::number(paid + 1), 4, state, since, worker);
            });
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
            work();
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

// The document as the editor shows it when it goes out with `number`: the record's own customer and
// state (nothing else of it is looked at here).
documents::WentOutRecord wentOut(const QString& id, const QString& number)
{
    const IniFile ini(g_folder + id + QStringLiteral(".INI"));
    documents::WentOutRecord r;
    r.fields.customerId = ini.readString("Data", "CustomerID", "");
    r.fields.state = storedStateBits(ini).value_or(1);
    r.controls.append({QStringLiteral("edtClientTopOrderNumber"), documents::ControlKind::Edit, {}, number});
    return r;
}

// The record's number as the editor shows it when it opens the record; every fourth time the
// document then goes out and the editor is left with "Abbruch" (the record is kept, marked printed).
void number(const QString& id, QRandomGenerator& rnd)
{
    underRecordLock(id, [&] {
        const QString n = takeNumber(id, false);
        if (rnd.bounded(4) != 0) {
            say(QStringLiteral("number %1 %2").arg(id, n));
            return;
        }
        documents::UnsavedLeave leave;
        leave.recordNumber = n;
        leave.wentOut = wentOut(id, n);
        leaveUnsaved(id, leave);
        say(QStringLiteral("out %1 %2").arg(id, n));
    });
}

// An editor session on `id` in which the number button draws a new number while other computers
// number; the session then prints it, gives it back with "Abbruch" or saves it.
void draw(const QString& id, QRandomGenerator& rnd)
{
    underRecordLock(id, [&] {
        const QString before = IniFile(g_folder + id + QStringLiteral(".INI")).readString("TEdit", "OrderNumber", "");
        const QString n = takeNumber(id, true);
        say(QStringLiteral("drew %1 %2").arg(id, n));
        QThread::usleep(rnd.bounded(5000));
        documents::UnsavedLeave leave;
        leave.recordNumber = n;
        switch (rnd.bounded(4)) {
        case 0:
            leave.wentOut = wentOut(id, n);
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
    if (argc != 6)
        return 2;
    appState().dataPath = QString::fromLocal8Bit(argv[1]);
    appState().currentCompany = QStringLiteral("Firma");
    g_folder = currentRecordFolder(RecordKind::Invoice);
    g_computer = QString::fromLocal8Bit(argv[2]);
    const int ms = atoi(argv[3]);
    QRandomGenerator rnd(quint32(atoi(argv[4])));
    g_lifts = atoi(argv[5]) == 1;
    setFolderLockHeldHook([](const QString& folder, bool held) {
        if (folder != g_folder)
            return;
        if (held)
            enter(QStringLiteral("folder"));
        else
            leave(QStringLiteral("folder"));
    });
    ShortSleeper sleeper(300);
    setAppSleeper(&sleeper);
    ui::setMessages(&g_messages);
    QElapsedTimer clock;
    clock.start();
    QStringList mine;
    try {
        for (int n = 0; clock.elapsed() < ms; ++n) {
            // Computers die now and then, but not near the end: the lifting computers still run then.
            const bool mayDie = clock.elapsed() < ms - 3000;
            if (mayDie && rnd.bounded(40) == 0)
                dieHoldingTheFolder();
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
    } catch (const ZError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(g_computer), qPrintable(e.text()));
        return 5;
    }
    return 0;
}
