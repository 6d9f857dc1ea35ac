#pragma once
// A writer that stands still right before its write takes effect, and another computer that acts meanwhile.
#include "core/common/AppState.h"
#include "core/common/AtomicFile.h"
#include "core/common/IniFile.h"
#include "core/common/Seams.h"
#include "core/common/UiPorts.h"
#include "core/store/LockDialogs.h"
#include "core/store/Locks.h"
#include "support/TestSupport.h"

#include <functional>
#include <thread>

namespace testsupport {

// A moment of this thread's writes into a folder: asked as a guard of the folder (FolderWriteGuard), it moves the
// clocks on by `stallMs` and lets the other computers act meanwhile (on a thread of their own, as another
// computer), once. Guarding the folder from before the writer's folder lock is taken, it stands before the lock's
// own look (a writer that stalls after its look at the record lock); guarding it from just after (the folder-lock
// hook), it stands after that look (a rename that hangs after the check).
class WriteStall : public FolderWriteGuard {
public:
    WriteStall(FixedClock& clock, FixedMonotonicClock& monotonic) : m_clock(clock), m_monotonic(monotonic) {}
    ~WriteStall() override { stopGuarding(); }

    qint64 stallMs = 0;
    std::function<void()> meanwhile;
    mutable int asked = 0;  // how often a write of the folder asked (a cached INI file's destructor asks again)

    bool allowsWrite(const QString&, QString&) const override
    {
        if (asked++ > 0)
            return true;
        m_clock.advanceMs(stallMs);
        m_monotonic.advanceMs(stallMs);
        if (meanwhile)
            std::thread(meanwhile).join();
        return true;
    }

private:
    FixedClock& m_clock;
    FixedMonotonicClock& m_monotonic;
};

// Another computer `other`'s user, whose clock runs `aheadMs` ahead of `clock`, wants to change record `id` of the
// record folder `folder` (the kind folder `kindFolder` of the current company): meets the folder lock and then the
// record lock, lifts each ("Ja" from `messages`) when it looks older than its limit to that clock, takes the record
// lock, writes `values` (section "Data") under its own folder lock and gives the record lock back, as its program
// does. True when it wrote.
inline bool anotherComputerWrites(const QString& other, const QString& folder, const QString& kindFolder,
                                  const QString& id, const QList<QPair<QString, QString>>& values, qint64 aheadMs,
                                  FixedClock& clock, ScriptedMessages& messages)
{
    clock.advanceMs(aheadMs);
    messages.answers = {ui::mrYes, ui::mrYes};
    const auto writes = [&] {
        QDateTime since, recordSince;
        QString worker, recordWorker;
        if (!TryLockFolder(folder, other, false, since, worker)) {
            ShowFolderLockMessage(folder, worker, since);
            if (!TryLockFolder(folder, other, false, since, worker))
                return false;
        }
        if (GetRecordFileLock(folder, other, id, since, worker, recordSince, recordWorker)) {
            ShowRecordLockMessage(appState().dataPath, kindFolder, id, recordWorker, recordSince);
            if (GetRecordFileLock(folder, other, id, since, worker, recordSince, recordWorker))
                return false;
        }
        if (!LockRecordFile(folder, other, id, since, worker))
            return false;
        {
            FolderLock lock(folder, other);
            if (!lock.held())
                return false;
            IniFile ini(folder + id + QStringLiteral(".INI"), IniFile::Mode::Cached);
            for (const auto& [key, value] : values)
                ini.writeString(QStringLiteral("Data"), key, value);
            ini.updateFile();
        }
        return UnlockRecordFile(folder, other, id, since, worker);
    };
    const bool wrote = writes();
    messages.answers.clear();
    clock.advanceMs(-aheadMs);
    return wrote;
}

} // namespace testsupport
