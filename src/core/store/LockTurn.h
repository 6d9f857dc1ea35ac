#pragma once
#include "core/store/LockFiles.h"
#include "core/store/Locks.h"

#include <QByteArray>
#include <QString>

#include <atomic>

// The removal turn of a record folder: the file ".BLOCKED.TXT.lift" beside the folder lock. Every
// removal of a lock file in the folder (an owner giving its lock back, a lift after the user's "Ja",
// UnlockFolder, UnlockRecordFile) happens while the remover holds the turn, so that "read the lock, then
// remove it" is one step for every remover: no other remover can act in between, and no taker can create
// over a file that exists. Takers never look at the turn. See LockTurn.cpp for what each name holds.

inline const QString RemovalTurnFile = QStringLiteral(".BLOCKED.TXT.lift");

// A turn lasts a few file operations: a waiter looks again after this pause.
constexpr int RemovalTurnPauseMs = 10;
// A turn seen unchanged (the same bytes: a random number, or for an owner's give-back its lock's computer
// and time to the millisecond) across this much of a waiter's own pauses was left behind by a remover that
// broke off: the folder lock's whole wait.
constexpr int RemovalTurnLeftBehindMs = FolderLockTests * LockPauseMs;
// A waiter that meets ever new turns for this long gives up.
constexpr int RemovalTurnGiveUpMs = 3 * RemovalTurnLeftBehindMs;

class LockTurn {
public:
    // Takes the turn of `folder` (a record folder ending with "/"), waiting while another holds it. The
    // turn names `computer` and the time as a lock does; `lockBytes`, when given, are the bytes of a lock
    // (its owner's) that name them already.
    LockTurn(const QString& folder, const QString& computer, const QByteArray& lockBytes = QByteArray());
    // The turn for the give-back of the lock file `ownLock` by its owner, who wrote `lockBytes` into it. A
    // give-back comes with every save: the lock file itself is linked under the turn's name, which makes no
    // new file. Where that does not work (the turn is held, no hard links) the turn is taken as above.
    // ownLock() tells what the lock's name holds while the turn is held; when the lock is gone already,
    // there is nothing to give back and the turn is not taken (held() false, ownLockGone() true).
    LockTurn(const QString& folder, const QString& computer, const QByteArray& lockBytes, const QString& ownLock);
    ~LockTurn() { giveBack(); }
    LockTurn(const LockTurn&) = delete;
    LockTurn& operator=(const LockTurn&) = delete;

    // False when the folder cannot be reached or written, when something else stands under the turn's
    // name, or when the wait was given up.
    bool held() const { return m_held; }
    const lockfiles::FileRead& ownLock() const { return m_ownLock; }
    bool ownLockGone() const { return m_ownLockGone; }
    // Removes the turn, but only while its name still holds this turn (the very file this turn wrote).
    void giveBack();

private:
    enum class Replaced { Held, Changed, Failed };
    void take(const QString& computer, const QByteArray& lockBytes);
    Replaced replace(const lockfiles::FileRead& watched);
    Replaced replaceByMove(const lockfiles::FileRead& watched);

    QString m_path;
    QByteArray m_content;  // what this turn writes: computer and time as a lock, process, a random number
    int m_fd = -1;         // the turn's file, open while it is held: the name holds this turn while it
                           // names this very file
    bool m_held = false;
    lockfiles::FileRead m_ownLock;
    bool m_ownLockGone = false;
};

// How often, in this process, a turn left behind was replaced, and how often the way without the exchange
// moved another's running turn away and had to put it back (the window that stays on file systems without
// the exchange: while its name is empty a third remover may take the turn beside the running one), and how
// often it found the name taken by a third when it put it back. For the stress run that measures the window.
struct RemovalTurnCounts {
    std::atomic<int> replaced{0};
    std::atomic<int> putBack{0};
    std::atomic<int> putBackTaken{0};
};
RemovalTurnCounts& removalTurnCounts();

// Calls the test seam of setLockRemovalHook (Locks.h): `by` has read the lock file `path` while holding
// the turn and found it the one to remove; it is removed next.
void lockRemovalMoment(LockRemover by, const QString& path);
