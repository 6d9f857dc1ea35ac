#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

// The removal turn's protocol in one place: every step that a remover takes (a lift, UnlockFolder,
// UnlockRecordFile and the removal of a lock file not written, with a turn file of its own: LockTurn.cpp; an
// owner giving its lock back, with its lock linked as the turn: GiveBackTurn.cpp), and what the names hold at
// that step as the remover finds them, in one table (TurnSteps.cpp). The code reports each step it takes
// (turnStepReached); the store's tests check, at every step any of them reaches, that the names hold what the
// table says, and that every row of the table is reached by them.
//
// The names: "lock", the lock file an owner gives back (not looked at for a turn of its own); "turn",
// ".BLOCKED.TXT.lift"; "S", the remover's temporary (stagingFileName of the turn) where the step has one.
// What they hold, as the table writes it (alternatives with "|"):
//   N  this remover's own turn file (its bytes: computer and time as a lock, process, a random number; or
//      empty, its write failed)
//   L  the owner's lock (the bytes the owner wrote)
//   Y  another lock under the lock's name (lifted, and taken by another computer since)
//   X  anything else: the turn this remover watched (T), another remover's turn, a file of nobody's
//   -  nothing
//   *  not looked at (any)
// t0 is the monotonic time read just before the call that took the turn: the hold counts from there. Times and
// limits: LockTurn.h.
enum class TurnStep {
    // A turn of its own (LockTurn.cpp), and the wait of every remover
    Created,
    InTheWay,
    NotReached,
    GivenUp,
    NotWaited,
    Staged,
    Exchanged,
    ExchangedBack,
    MovedAway,
    MovedOutWatched,
    PutBack,
    LockRemoved,
    HeldTooLong,
    GivenBack,
    LeftStanding,
    // An owner's give-back with its lock linked as the turn (GiveBackTurn.cpp)
    Linked,
    LinkLockGone,
    LinkRefused,
    LeftOverLinkMoved,
    OwnLinkRemoved,
    LeftOverLinkStays,
    HeldOwnLink,
    LinkAway,
    NotOwnLinkRemoved,
    LockGoneAfterLink,
    LockUnopenable,
    Count
};

struct TurnStepRow {
    TurnStep step;
    const char* lock;  // what the lock's name holds
    const char* turn;  // what the turn's name holds
    const char* staged;  // what S holds
    const char* what;  // the step
};

// The table, one row a step, in the order of the enum.
const TurnStepRow& turnStepRow(TurnStep step);

// What a step names: the turn's path, the owner's lock (empty for a turn of its own) and its bytes, this
// remover's own turn bytes (empty until made), the temporary of the step (empty: none).
struct TurnStepNames {
    QString turn;
    QString lock;
    QByteArray lockBytes;
    QByteArray ownTurn;
    QString staged;
};

// Test seam: called at every step with what it names. Empty: nothing (the program).
void setTurnStepHook(std::function<void(TurnStep step, const TurnStepNames& names)> hook);
void turnStepReached(TurnStep step, const TurnStepNames& names);
