#pragma once
#include "core/common/AppState.h"
#include "core/common/Formats.h"
#include "core/common/UiPorts.h"
#include "core/store/LockDialogs.h"
#include "core/store/Locks.h"
#include "core/store/RecordLockBracket.h"
#include "support/StoreFixture.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Waits as the program's wait window waits, without a window: records what each wait said and how long it
// would last at most, answers "Abbrechen" at the pause numbered `cancelAt` (0: never), and counts everything as
// one action of the user until `current` is moved.
class RecordingWaits : public ui::WaitPort {
public:
    RecordingWaits() { ui::setWaits(this); }
    ~RecordingWaits() override { ui::setWaits(nullptr); }
    void begin(const ui::WaitReason& r) override
    {
        reasons << r.what;
        longest << r.longestMs;
    }
    bool pause(const ui::WaitReason&, int ms) override
    {
        appSleeper().sleep(ms);
        if (++pauses != cancelAt)
            return true;
        gaveUpIn = current;
        return false;
    }
    void end() override { ++ended; }
    quint64 action() override { return current; }
    bool gaveUp() override { return gaveUpIn == current; }

    quint64 current = 1;  // the user's action
    int cancelAt = 0;
    int pauses = 0;
    int ended = 0;
    quint64 gaveUpIn = 0;
    QStringList reasons;
    QList<qint64> longest;
};

// The two locks a test asks the same of: the invoice folder's lock "BLOCKED.TXT" and the lock of record
// "12", with the lock messages as the user reads them.
class LockFixture : public StoreFixture {
protected:
    enum class Kind { Folder, Record };

    static QString lockName(Kind kind) { return kind == Kind::Folder ? "BLOCKED.TXT" : "12.BLK"; }
    // The folder lock taken in a computer's name, or record "12"'s lock taken as a list tab takes it (in this
    // computer's name), held until given back or the test's scope ends.
    struct OwnLock {
        std::optional<FolderLock> folderLock;
        std::optional<RecordLockBracket> recordLock;
        bool take(Kind kind, const QString& folder, const QString& worker)
        {
            if (kind == Kind::Folder)
                return folderLock.emplace(folder, worker).held();
            return recordLock.emplace(appState().dataPath, "Invoice", folder, "12").held();
        }
        bool release() { return folderLock ? folderLock->release() : recordLock->release(); }
        void reset()
        {
            folderLock.reset();
            recordLock.reset();
        }
    };
    QString lockPath(Kind kind) const { return folder + lockName(kind); }
    // What is left in the record folder besides the two locks: nothing, once a give-back or a lift is done.
    QStringList leftOver() const
    {
        QStringList l = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        l.removeAll(lockName(Kind::Folder));
        l.removeAll(lockName(Kind::Record));
        return l;
    }
    // Another computer takes the lock (and keeps it).
    bool takes(Kind kind, const QString& who) const
    {
        QDateTime since;
        QString worker;
        return kind == Kind::Folder ? TryLockFolder(folder, who, true, since, worker)
                                    : LockRecordFile(folder, who, "12", since, worker);
    }
    // Another computer's lock, written as it writes it.
    void put(Kind kind, const QString& worker, const QDateTime& since) const
    {
        tmp.write(rel(lockName(kind)), lockText(worker, since));
    }
    // The message or question about the lock, as the program shows it.
    void show(Kind kind, const QString& worker, const QDateTime& since) const
    {
        if (kind == Kind::Folder)
            ShowFolderLockMessage(folder, worker, since);
        else
            ShowRecordLockMessage(appState().dataPath, "Invoice", "12", worker, since);
    }
    QString head(Kind kind, const QString& worker, const QDateTime& since) const
    {
        return QStringLiteral("Der Rechner \"") + worker + QStringLiteral("\" blockiert ")
               + (kind == Kind::Folder ? QStringLiteral("den Ordner \"") + folder + "\""
                                       : QStringLiteral("die Datei \"") + folder + "12.BLK\"")
               + QStringLiteral(" seit ") + formatDateTime(since) + ". ";
    }
    static QString limit(Kind kind) { return kind == Kind::Folder ? "fünf Minuten" : "zwei Stunden"; }
    // The question offering to lift a lock older than its limit.
    QString question(Kind kind, const QString& worker, const QDateTime& since) const
    {
        return head(kind, worker, since) + "Das sind mehr als " + limit(kind)
               + ", eine ungewöhnlich lange Zeit. Soll die Blockierung aufgehoben werden?";
    }
    // The message about a younger lock.
    QString later(Kind kind, const QString& worker, const QDateTime& since) const
    {
        return head(kind, worker, since) + "Bitte versuchen Sie es zu einem späteren Zeitpunkt erneut. Falls die "
               + "Blockierung länger als " + limit(kind)
               + " bestehen sollte, haben Sie die Möglichkeit, diese aufzuheben.";
    }

    const QDateTime stale = clock.now().addSecs(-3 * 3600);  // older than both limits
};
