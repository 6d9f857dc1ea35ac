#include "core/store/RecordLockBracket.h"
#include "core/common/Seams.h"
#include "core/common/UiPorts.h"
#include "core/store/GiveBackTurn.h"
#include "core/store/LockDialogs.h"
#include "core/store/LockFiles.h"
#include "core/store/LockMessages.h"
#include "core/store/Locks.h"
#include "core/store/OwnLocks.h"

#include <QDateTime>

#include <optional>

RecordLockBracket::RecordLockBracket(const QString& dataPath, const QString& kindFolder, const QString& folder,
                                     const QString& id)
    : m_folder(folder), m_id(id), m_computer(GetLocalComputerName())
{
    QDateTime folderSince, recordSince;
    QString folderWorker, recordWorker;
    if (GetRecordFileLock(m_folder, m_computer, m_id, folderSince, folderWorker, recordSince, recordWorker)) {
        ShowRecordLockMessage(dataPath, kindFolder, m_id, recordWorker, recordSince);
        return;
    }
    if (!folderWorker.isEmpty()) {
        ShowFolderLockMessage(m_folder, folderWorker, folderSince);
        return;
    }
    QDateTime since;
    QString worker;
    bool recordHeld = false;
    m_held = LockRecordFile(m_folder, m_computer, m_id, since, worker, &recordHeld, &m_written);
    if (m_held) {
        ownlocks::noteHeld(m_folder + m_id + RecordLockExtension, m_computer, m_written);
        return;
    }
    if (recordHeld)
        ShowRecordLockMessage(dataPath, kindFolder, m_id, worker, since);
    else
        ShowFolderLockMessage(m_folder, worker, since);
}

RecordLockBracket::~RecordLockBracket()
{
    try {
        release();
    } catch (...) {
        // A destructor cannot report; the lock stays and the user may lift it later.
    }
}

bool RecordLockBracket::release()
{
    if (!m_held)
        return false;
    // Our own lock is given back without the folder lock: while the file is there nobody else can take
    // the record, and the owner check under the removal turn leaves alone a lock that a user lifted and
    // another took since. Waiting for the folder lock instead could fail and leave the record blocked
    // for everyone.
    const QString path = m_folder + m_id + RecordLockExtension;
    // A lock that was lifted and taken again before a write (RecordLockCheck.h) is given back as taken then.
    if (const std::optional<ownlocks::HeldLock> own = ownlocks::heldLock(path))
        m_written = own->written;
    // Failed (the lock not read, its removal refused) is tried again, a pause at a time (shown when it lasts;
    // "Abbrechen" leaves it); any other cause ends at once: the turn's own wait was the wait, and the window is
    // not held up longer.
    ui::Waiting waiting;
    std::optional<LeftCause> cause;
    for (int attempt = 0;; ++attempt) {
        const GiveBack result = giveBackOwnLock(m_folder, m_computer, path, m_written);
        cause = leftCause(result, m_folder);
        if (result != GiveBack::Failed || attempt + 1 >= FolderLockTests)
            break;
        if (!waiting.pause({giveBackWaitText(lockedRecordFile(path), m_folder), qint64(FolderLockTests) * LockPauseMs},
                           LockPauseMs)) {
            cause = LeftCause::Cancelled;
            break;
        }
    }
    m_held = false;
    ownlocks::noteGivenBack(path);
    // Not given back: no second wait, neither here nor in the destructor. This program gives it back as soon
    // as it can (giveBackLeftLocks), and the user is told so once, with the cause, when the program is back in
    // its event loop (never from the destructor).
    if (cause)
        ownlocks::noteLeft({m_folder, path, m_computer, m_written, *cause});
    return !cause;
}
