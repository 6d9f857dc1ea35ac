// A computer of the stalled-write test, in one of two roles, on invoice "12" of company "Firma":
//
//   store_stall_worker writer <data folder> <what> <clock behind ms> <monotonic speed>
//     This computer (its host name), its clock running behind by the given milliseconds and its monotonic clock
//     running the given times as fast. It has held the record lock of invoice "12" for 2 h 1 min (its editor
//     was opened then) and now writes `what` under the folder lock, as its program does: save (the editor's
//     save), keep (a document that went out, kept on "Abbruch"), numberback (a drawn number given back on
//     "Abbruch"), pay, number (the number button), measure (a measurement record), delete. Right before the
//     write takes effect (before the folder lock's own look) it writes "<data folder>stopped" and stops itself
//     (SIGSTOP), once; the test lets it go on (SIGCONT). Its user answers "Nein" to every question. It prints
//     "stored", or "not stored: " and what the user was told.
//     Exit codes: 0 stored, 1 not stored, 2 usage, 5 an error before the write.
//
//   store_stall_worker other <data folder> <clock ahead ms>
//     The other computer "ANDERER-PC", its clock running ahead by the given milliseconds, whose user pays
//     invoice "12" as its program does: it meets the folder lock and then the record lock, answers "Ja" when
//     either is offered to be lifted (older than its limit), takes the record lock, writes the payment
//     ("PayedValue" 99,00) and gives the record lock back. It prints "paid".
//     Exit codes: 0 paid, 2 usage, 3 not paid (a lock not stale, or taken), 5 an error.

#include "core/common/AppState.h"
#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/UiPorts.h"
#include "core/documents/DocumentRecord.h"
#include "core/store/LockDialogs.h"
#include "core/store/Locks.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordLockBracket.h"
#include "core/store/RecordWriters.h"

#include "WorkerSupport.h"
#include "StalledDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <optional>

namespace {

const QString kId = QStringLiteral("12");
const QString kOther = QStringLiteral("ANDERER-PC");
constexpr qint64 EditorOpenMs = (2 * 60 + 1) * 60 * 1000;

// The user: every text is kept (and printed to stderr); a question about a stale lock gets `liftAnswer`, any other
// question "Nein".
class User : public ui::MessagePort {
public:
    explicit User(int liftAnswer) : m_liftAnswer(liftAnswer) {}
    int messageDlg(const QString& msg, ui::MsgKind, ui::MsgButtons) override
    {
        note(msg);
        return msg.endsWith(QStringLiteral("Soll die Blockierung aufgehoben werden?")) ? m_liftAnswer : ui::mrNo;
    }
    int showMessage(const QString& msg) override { return note(msg); }
    int showMessageOnce(const QString& msg, bool, bool) override { return note(msg); }
    void plainMessage(const QString& msg) override { note(msg); }
    QStringList told;

private:
    int note(const QString& msg)
    {
        told << msg;
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return ui::mrOk;
    }
    int m_liftAnswer;
};

// Stops this process right before the first write of the folder takes effect, before the folder lock's own look:
// it guards the folder from before the writer's folder lock is taken, so it is asked first.
class StopBeforeWrite : public FolderWriteGuard {
public:
    explicit StopBeforeWrite(QString mark) : m_mark(std::move(mark)) {}
    bool allowsWrite(const QString&, QString&) const override
    {
        if (m_stopped)
            return true;
        m_stopped = true;
        QFile f(m_mark);
        if (f.open(QIODevice::WriteOnly))
            f.close();
        std::raise(SIGSTOP);
        return true;
    }

private:
    QString m_mark;
    mutable bool m_stopped = false;
};

// The write `what` as its caller makes it: true when stored.
bool write(const QString& what, const QString& folder, User& user)
{
    const QString computer = GetLocalComputerName();
    QDateTime since;
    QString worker, state;
    if (what == QStringLiteral("save")) {
        documents::WentOutRecord doc = stalledWriterDocument();
        return documents::SaveDocumentRecord(folder, kId + QStringLiteral(".INI"), doc.fields, doc.controls,
                                             appClock().now());
    }
    if (what == QStringLiteral("keep") || what == QStringLiteral("numberback")) {
        documents::UnsavedLeave leave;
        leave.recordNumber = QStringLiteral("R20240517002");
        if (what == QStringLiteral("keep"))
            leave.wentOut = stalledWriterDocument();
        else
            leave.numberBack = QStringLiteral("R20240517001");
        const documents::LeaveOutcome o = documents::LeaveDocumentUnsaved(
            folder, kId + QStringLiteral(".INI"), documents::DocKind::Invoice, leave, appClock().now());
        if (!o.reason.isEmpty())
            user.told << o.reason;
        return o.kind == documents::LeaveOutcome::Done;
    }
    if (what == QStringLiteral("pay"))
        return WriteInvoicePayment(kId, folder, computer, QStringLiteral("17.05.2024 10:00:00"), QStringLiteral("55,00"),
                                   4, state, since, worker);
    if (what == QStringLiteral("number"))
        return !TakeDocumentNumber(folder, kId + QStringLiteral(".INI"), 1, true).isEmpty();
    if (what == QStringLiteral("measure"))
        return WriteMeasuringRecord(QStringLiteral("M20240517001"), kId, folder, computer, QStringLiteral("4"),
                                    QStringLiteral("Firma"), "", "", "", "", "", "", "", "", "",
                                    QStringLiteral("17.05.2024 10:00:00"), since, worker);
    if (what == QStringLiteral("delete"))
        return DeleteRecordFile(kId, folder, computer, since, worker);
    std::exit(2);
}

int writer(const QString& folder, const QString& what, qint64 behindMs, qint64 speed)
{
    OffsetClock clock(-behindMs - EditorOpenMs);
    setAppClock(&clock);
    FastMonotonicClock monotonic(speed);
    setAppMonotonicClock(&monotonic);
    User user(ui::mrNo);
    ui::setMessages(&user);
    RecordLockBracket recordLock(appState().dataPath, QStringLiteral("Invoice"), folder, kId);
    if (!recordLock.held())
        return 5;
    clock.offsetMs = -behindMs;
    StopBeforeWrite stop(appState().dataPath + QStringLiteral("stopped"));
    stop.guard(folder);
    bool stored = false;
    try {
        stored = write(what, folder, user);
    } catch (const std::exception& e) {
        user.told << errorText(e);
    }
    stop.stopGuarding();
    std::printf("%s\n", stored ? "stored" : qPrintable(QStringLiteral("not stored: ") + user.told.join(QLatin1Char(' '))));
    return stored ? 0 : 1;
}

int other(const QString& folder, qint64 aheadMs)
{
    OffsetClock clock(aheadMs);
    setAppClock(&clock);
    User user(ui::mrYes);
    ui::setMessages(&user);
    QDateTime since, recordSince;
    QString worker, recordWorker;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (GetRecordFileLock(folder, kOther, kId, since, worker, recordSince, recordWorker)) {
            ShowRecordLockMessage(appState().dataPath, QStringLiteral("Invoice"), kId, recordWorker, recordSince);
            continue;
        }
        if (!worker.isEmpty()) {
            ShowFolderLockMessage(folder, worker, since);
            continue;
        }
        if (!LockRecordFile(folder, kOther, kId, since, worker))
            continue;
        QString state;
        const bool paid = WriteInvoicePayment(kId, folder, kOther, QStringLiteral("17.05.2024 10:05:00"),
                                              QStringLiteral("99,00"), 4, state, since, worker);
        UnlockRecordFile(folder, kOther, kId, since, worker);
        if (!paid)
            return 3;
        std::printf("paid\n");
        return 0;
    }
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    appState().dataPath = args[2];
    appState().currentCompany = QStringLiteral("Firma");
    const QString folder = recordFolder(appState().dataPath, QStringLiteral("Firma"), QStringLiteral("Invoice"));
    // The store's pauses shortened: a computer that meets a lock asks its user at once.
    ShortSleeper sleeper(500);
    setAppSleeper(&sleeper);
    try {
        if (args[1] == QStringLiteral("writer") && args.size() == 6)
            return writer(folder, args[3], args[4].toLongLong(), args[5].toLongLong());
        if (args[1] == QStringLiteral("other") && args.size() == 4)
            return other(folder, args[3].toLongLong());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
        return 5;
    }
    return 2;
}
