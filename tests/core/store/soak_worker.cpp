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
// Usage: store_soak_worker <data folder> <computer> <milliseconds> <seed> (company "Firma", invoices)
// Exit codes: 0 done, 2 usage, 4 gave up waiting for a lock, 5 error, 6 a busy folder reported as
// unreachable, 7 a list read that missed own records, 8 a list read in which two records share a number.

#include "core/common/AppState.h"
#include "core/common/Error.h"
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
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <cstdio>

namespace {


QString g_folder, g_computer;
int g_numbered = 0;

// The user's side of the messages: a folder-lock message is counted (the worker tries again, as a
// user would), a record-lock message is the paying computer's busy record; any other message is a
// fault of the run.
class LockMessages : public ui::MessagePort {
public:
    int messageDlg(const QString& msg, ui::MsgKind, ui::MsgButtons) override
    {
        note(msg);
        return ui::mrNo;
    }
    int showMessage(const QString& msg) override { return note(msg); }
    int showMessageOnce(const QString& msg, bool, bool) override { return note(msg); }
    void plainMessage(const QString& msg) override { note(msg); }
    int shown = 0;
    int numberKept = 0;  // a drawn number kept: the old one had gone to another record

private:
    int note(const QString& msg)
    {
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
};
LockMessages g_messages;

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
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

void pay(const QString& id)
{
    // Under the record lock, as the invoices tab pays: read, count up, write.
    for (int attempt = 0;; ++attempt) {
        RecordLockBracket bracket(appState().dataPath, QStringLiteral("Invoice"), g_folder, id);
        if (bracket.held()) {
            const int paid = IniFile(g_folder + id + QStringLiteral(".INI")).readInteger("Data", "PayedValue", 0);
            QString state;
            retry([&](QDateTime& since, QString& worker) {
                return WriteInvoicePayment(id, g_folder, g_computer, QStringLiteral("17.05.2024 10:00:00"),
                                           QString::number(paid + 1), 4, state, since, worker);
            });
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
            work();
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
        if (g_messages.shown != before + 1) {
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
        if (documents::LeaveDocumentUnsaved(g_folder, id + QStringLiteral(".INI"), documents::DocKind::Invoice, leave,
                                            appClock().now()))
            return;
        QThread::usleep(200);
    }
    std::exit(4);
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
        leave.output = true;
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
            leave.output = true;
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
    if (argc != 5)
        return 2;
    appState().dataPath = QString::fromLocal8Bit(argv[1]);
    appState().currentCompany = QStringLiteral("Firma");
    g_folder = currentRecordFolder(RecordKind::Invoice);
    g_computer = QString::fromLocal8Bit(argv[2]);
    const int ms = atoi(argv[3]);
    QRandomGenerator rnd(quint32(atoi(argv[4])));
    ShortSleeper sleeper(300);
    setAppSleeper(&sleeper);
    ui::setMessages(&g_messages);
    QElapsedTimer clock;
    clock.start();
    QStringList mine;
    try {
        for (int n = 0; clock.elapsed() < ms; ++n) {
            const int op = int(rnd.bounded(100));
            const QString id = randomRecord(rnd);
            if (op < 30 || id.isEmpty())
                add(n, mine);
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
    } catch (const ZError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(g_computer), qPrintable(e.text()));
        return 5;
    }
    return 0;
}
