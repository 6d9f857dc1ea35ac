#pragma once
#include "core/store/LockConstants.h"
#include "core/store/LockFiles.h"
#include "core/store/TurnSteps.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

// The removal turn of a record folder: the file ".BLOCKED.TXT.lift" beside the folder lock. Every
// removal of a lock file in the folder (an owner giving its lock back, a lift after the user's "Ja",
// UnlockFolder, UnlockRecordFile) happens while the remover holds the turn, so that "read the lock, then
// remove it" is one step for every remover: no other remover can act in between, and no taker can create
// over a file that exists. Takers never look at the turn. What each name holds at each step of every remover:
// the table in TurnSteps.cpp. An owner giving its lock back takes the turn its own way, by linking its lock under
// the turn's name: GiveBackTurn.h.

inline const QString RemovalTurnFile = QStringLiteral(".BLOCKED.TXT.lift");

// A turn lasts a few file operations: a waiter looks again after this pause.
constexpr int RemovalTurnPauseMs = 10;

// The turn's times. Each is measured on this computer's monotonic clock (appMonotonicClock(), which runs on
// while the machine is suspended or the process stopped); no two computers' clocks are ever compared.
// - A remover removes nothing (no lock file, and not its turn) once it has held the turn for longer than
//   this, counted from just before the call that took the turn and checked right before each removal call.
constexpr qint64 RemovalTurnSafeHoldMs = RemovalTurnSafeHoldSeconds * 1000;
// - A removal call may hang this long after that check (a network share after a reconnect) and is still
//   done before any waiter can judge the turn left behind.
constexpr qint64 RemovalCallHangMs = 60 * 1000;
// - A turn that this computer has seen unchanged for this long, from the first look that saw it and across
//   all of its waits, was left behind: its remover broke off, or stalled past its safe hold and removes
//   nothing any more. The safe hold, the hang and ten seconds more: 80 s (and a random part of
//   RemovalTurnStandingMs, so that waiters that saw it at the same moment do not replace it at once).
constexpr qint64 RemovalTurnLeftBehindMs = RemovalTurnSafeHoldMs + RemovalCallHangMs + 10 * 1000;
// A wait gives up after this much of its pauses spent on passing turns (ever new ones, each younger than
// RemovalTurnStandingMs: a busy folder) or on a turn that cannot be read (another computer's rights: never
// judged left behind) ...
constexpr qint64 RemovalTurnGiveUpMs = 3 * FolderLockTests * LockPauseMs;  // 30,750 ms
// ... while a turn that has stood unchanged for this long is waited out until it is judged left behind, within
// the same wait (a give-back that gave up would leave its lock for five minutes or two hours, and a lift would
// tell the user it failed): a turn left behind that a remover meets at the start of its wait costs it 80 s.
constexpr qint64 RemovalTurnStandingMs = 1000;
// No wait lasts longer than this.
constexpr qint64 RemovalTurnLongestWaitMs = RemovalTurnGiveUpMs + RemovalTurnLeftBehindMs;  // 110,750 ms

// One look of a waiting remover at the turn of `folder`: what stands there, and for how long this thread (in
// the program: this computer) has seen that very turn stand unchanged (on the monotonic clock, from the first
// look that saw it, across all of its waits; the clock is read after the read came back). A turn that is missing or cannot be
// read is never judged (0). A turn is the same while it has the same bytes (they carry a random number) and,
// without a random number (an owner's lock linked as its turn, an empty turn), the same file with the same
// change time (which every new name of the file moves: a lock linked again is another turn).
struct RemovalTurnLook {
    lockfiles::FileRead turn;
    qint64 unchangedMs = 0;
};
RemovalTurnLook lookAtRemovalTurn(const QString& folder);

// Whether a remover waits for a turn that another holds: the wait (shown to the user when it lasts, and given
// up with "Abbrechen"), or one try only (the give-back of the locks left earlier before a folder lock).
enum class TurnWait { Wait, NoWait };

class LockTurn {
public:
    // Takes the turn of `folder` (a record folder ending with "/"), waiting while another holds it (with `wait`).
    // The turn is a file of its own that names `computer` and the time as a lock does. One action of the user
    // waits at most once for the turn of a folder: after a wait for it was given up (after its longest wait, or
    // by the user), the same action tries once more without waiting (ui::WaitPort::action).
    LockTurn(const QString& folder, const QString& computer, TurnWait wait = TurnWait::Wait);
    virtual ~LockTurn() { giveBack(); }
    LockTurn(const LockTurn&) = delete;
    LockTurn& operator=(const LockTurn&) = delete;

    // False when the folder cannot be reached or written, when something else stands under the turn's
    // name, or when the wait was given up: missed() tells which.
    bool held() const { return m_held; }
    enum class Missed {
        Nothing,      // held, or nothing to take (GiveBackTurn: the lock is gone)
        Unreachable,  // the folder cannot be reached or written, or something else stands under the turn's name
        NotHad,       // another's turn stood there all the longest wait, or the whole try without waiting
        Cancelled,    // the user gave the wait up
    };
    Missed missed() const { return m_missed; }

    enum class Removal {
        Removed,
        Missing,      // no such file
        Failed,       // the turn is not held, or the removal failed
        HeldTooLong,  // held for longer than RemovalTurnSafeHoldMs: nothing removed
    };
    // Removes the lock file `path` under the turn, only while this remover has held the turn for no longer
    // than RemovalTurnSafeHoldMs (checked right before the call).
    Removal remove(const QString& path) const;
    // Removes the turn, but only while its name still holds this turn (the very file this turn wrote, or the
    // owner's lock it linked) and the hold is within RemovalTurnSafeHoldMs; a turn held longer stays, and a
    // waiter judges it left behind.
    void giveBack();

protected:
    // A turn taken another way (GiveBackTurn): nothing is taken until the subclass calls take(). A turn of
    // its own then starts with `contentHead` instead of this computer's name and time.
    LockTurn(const QString& folder, const QString& computer, const QByteArray& contentHead, TurnWait wait);

    enum class Put { Held, Taken, Failed, Gone };  // Gone: there is nothing left to remove (GiveBackTurn)
    enum class Replaced { Held, Changed, Failed, Gone };
    enum class Staged { Ready, Failed, Gone };
    enum class Met {
        Turn,        // a turn to wait for, and to judge left behind
        DealtWith,   // the remover's own (GiveBackTurn): dealt with, not judged; after the pause it tries again
        End,         // the wait ends without the turn
    };

    // The wait: put() until the turn is held, looking at what stands in the way each pause and replacing a
    // turn left behind. Held (m_held set), Gone, or Failed (not had).
    Put take();
    // One attempt to take the turn: here the create of a turn of its own.
    virtual Put put();
    // What the look at a turn in the way met, before it is judged: here always a turn.
    virtual Met meet(const RemovalTurnLook& look);
    // The new turn for a replacement, under the temporary `staged`; `fd` receives its open file.
    virtual Staged stage(const QString& staged, int& fd);
    // The new turn exchanged in for the one left behind (its temporary is removed; `fd` is its open file):
    // here held since `before`.
    virtual Replaced holdExchanged(int fd, qint64 before);
    // Moves the turn `watched` away (a share without the exchange, or the remover's own left-over link).
    Replaced replaceByMove(const lockfiles::FileRead& watched, bool counted);
    bool withinSafeHold() const;
    // Reports a step of the protocol (TurnSteps.h) with what it names; `lock`: the lock file the step looks at
    // (empty: the owner's, m_stepLock).
    void step(TurnStep s, const QString& staged = QString(), const QString& lock = QString()) const;

    QString m_folder;
    QString m_path;
    int m_fd = -1;        // the turn's file, open while it is held: the name holds this turn while it names
                          // this very file
    bool m_held = false;
    Missed m_missed = Missed::Nothing;
    qint64 m_since = 0;   // monotonic, just before the call that took the turn
    QString m_stepLock;   // the owner's lock (GiveBackTurn), named to the protocol's steps

private:
    Replaced replace(const lockfiles::FileRead& watched);
    const QByteArray& content();

    QString m_computer;
    TurnWait m_wait;
    QByteArray m_contentHead;  // a give-back's turn of its own: its lock's bytes; empty: computer and time
    QByteArray m_content;      // a turn of its own: computer and time as a lock, process, a random number
};

// How often, in this process, a turn left behind was replaced, and how often the way without the exchange
// moved another's running turn away and had to put it back (the window that stays on file systems without
// the exchange: while its name is empty a third remover may take the turn beside the running one), and how
// often it found the name taken by a third when it put it back. For the stress run that measures the window.
// Also how often a remover found it had held the turn too long and removed nothing.
struct RemovalTurnCounts {
    std::atomic<int> replaced{0};
    std::atomic<int> putBack{0};
    std::atomic<int> putBackTaken{0};
    std::atomic<int> heldTooLong{0};
};
RemovalTurnCounts& removalTurnCounts();

// Test seam: the moment between a remover's read of a lock file and its removal, both under the folder's
// removal turn: the lock's owner giving it back (FolderLock, RecordLockBracket) has found its own bytes, or a
// lift has found the lock its question showed. Empty: nothing.
enum class LockRemover { Owner, Lift };
void setLockRemovalHook(std::function<void(LockRemover by, const QString& path)> hook);
// Calls that seam: `by` has read the lock file `path` while holding the turn and found it the one to remove;
// it is removed next.
void lockRemovalMoment(LockRemover by, const QString& path);
