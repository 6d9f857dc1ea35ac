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
// A turn seen unchanged (the same bytes, which carry a random number) across this much of a waiter's
// own pauses was left behind by a remover that broke off: the folder lock's whole wait.
constexpr int RemovalTurnLeftBehindMs = FolderLockTests * LockPauseMs;
// A waiter that meets ever new turns for this long gives up.
constexpr int RemovalTurnGiveUpMs = 3 * RemovalTurnLeftBehindMs;

class LockTurn {
public:
    // Takes the turn of `folder` (a record folder ending with "/"), waiting while another holds it.
    LockTurn(const QString& folder, const QString& computer);
    ~LockTurn() { giveBack(); }
    LockTurn(const LockTurn&) = delete;
    LockTurn& operator=(const LockTurn&) = delete;

    // False when the folder cannot be reached or written, when something else stands under the turn's
    // name, or when the wait was given up.
    bool held() const { return m_held; }
    // Removes the turn, but only while its name still holds this turn.
    void giveBack();

private:
    enum class Replaced { Held, Changed, Failed };
    Replaced replace(const lockfiles::FileRead& watched);
    Replaced replaceByMove(const lockfiles::FileRead& watched);

    QString m_path;
    QByteArray m_content;  // what this turn writes: computer and time as a lock, process, a random number
    QByteArray m_own;      // what the name holds while this turn is held (empty when the write failed)
    lockfiles::FileId m_id;  // the file's identity, compared when it holds no bytes
    bool m_held = false;
};

// How often, in this process, a turn left behind was replaced, and how often the way without the
// exchange had to put another's turn back, and found its name taken meanwhile (a third remover then
// holds the turn beside the one whose turn was put back: the window that stays on file systems without
// the exchange). For the stress run that measures that window.
struct RemovalTurnCounts {
    std::atomic<int> replaced{0};
    std::atomic<int> putBack{0};
    std::atomic<int> putBackTaken{0};
};
RemovalTurnCounts& removalTurnCounts();

// Calls the test seam of setLockRemovalHook (Locks.h): `by` has read the lock file `path` while holding
// the turn and found it the one to remove; it is removed next.
void lockRemovalMoment(LockRemover by, const QString& path);
