/*
 * Holds a fixed table with one row for each step of the removal turn, and a single process-wide
 * hook that can be set to watch the steps as they are reached. turnStepRow looks a step's row up
 * by its enum value, which the compile-time check below keeps valid. turnStepReached is called at
 * each step and forwards the step and its names to the hook only while one is set; otherwise it
 * returns after one atomic load. In each row the three short columns state, as text, what the
 * lock's name, the turn's name and S hold at that step, with alternatives joined by "|", and the
 * last column tells what happens there.
 */
#include "core/store/TurnSteps.h"

#include <array>
#include <atomic>

namespace {

// clang-format off
constexpr std::array<TurnStepRow, size_t(TurnStep::Count)> kRows{{
    // step                        lock     turn       S        what
    {TurnStep::Created,            "*",     "N",       "*",     "take: the turn created exclusively, one write of N (an empty N when the write fails: "
                                                                "a full disk keeps no lock from being given back); held since t0"},
    {TurnStep::InTheWay,           "*",     "X|-",     "*",     "the name is taken (also when the create is refused while a turn stands there): looked "
                                                                "at every pause, and the wait goes on; a turn that changes is watched afresh; a turn "
                                                                "gone in that moment is taken at once"},
    {TurnStep::NotReached,         "*",     "*",       "*",     "nothing there and the create refused, a folder under the turn's name, a replacement "
                                                                "refused: not had (the folder cannot be reached or written)"},
    {TurnStep::GivenUp,            "*",     "*",       "*",     "RemovalTurnGiveUpMs of pauses on passing turns (each younger than "
                                                                "RemovalTurnStandingMs) or on a turn that cannot be read, RemovalTurnLongestWaitMs "
                                                                "in all, or the user's \"Abbrechen\": not had; a turn that stands is waited out until "
                                                                "it is judged"},
    {TurnStep::NotWaited,          "*",     "X|-",     "*",     "no wait (TurnWait::NoWait, or this action of the user waited for the folder's turn in "
                                                                "vain already): not had"},
    {TurnStep::Staged,             "*",     "X",       "N|L",   "T unchanged for RemovalTurnLeftBehindMs and a random part of RemovalTurnStandingMs, as "
                                                                "this thread saw it across its waits: the new turn staged in S (N written, or the "
                                                                "owner's L linked), the turn looked at once more (still T)"},
    {TurnStep::Exchanged,          "*",     "N|L",     "X",     "S and the turn exchanged in one step, T came out: S removed next; held since t0 "
                                                                "(just before the exchange)"},
    {TurnStep::ExchangedBack,      "*",     "X",       "N|L",   "X came out instead (another waiter replaced T in the same moment): exchanged back in "
                                                                "one step, S removed while it holds this remover's; the wait goes on"},
    {TurnStep::MovedAway,          "*",     "-|X|N",   "X|L",     "without the exchange (a share refuses it), or this owner's left-over link: the turn "
                                                                "looked at once more (still T) and moved to S; the name is empty until T is known "
                                                                "gone or X put back"},
    {TurnStep::MovedOutWatched,    "*",     "*",       "X|L",     "T came out: S removed; the name is taken as any turn is (another may be first)"},
    {TurnStep::PutBack,            "*",     "X",       "X",     "X came out (another's turn, taken after T went): put back under the turn's name (a "
                                                                "hard link, or a copy of its bytes) unless a third took the name meanwhile; S removed; "
                                                                "the wait goes on. From the move to the put-back the name is empty: a third remover "
                                                                "that creates its turn then holds it beside X's holder (the window that stays on "
                                                                "shares without the exchange)"},
    {TurnStep::LockRemoved,        "L|Y|-", "N|L",     "*",     "a lock file removed under the turn, only while held for no longer than "
                                                                "RemovalTurnSafeHoldMs since t0, checked right before the call (the names as they "
                                                                "stand then; a call that hangs longer than RemovalTurnLeftBehindMs minus that hold "
                                                                "after the check is what stays open, LockTurn.h)"},
    {TurnStep::HeldTooLong,        "*",     "*",       "*",     "held longer than RemovalTurnSafeHoldMs (the remover stalled: a share that hangs, a "
                                                                "suspended machine): nothing removed, its lock and its turn stay"},
    {TurnStep::GivenBack,          "*",     "-|X",     "*",     "give back: the turn removed while its name is still the file this holder keeps open "
                                                                "(N, or the owner's L) and within the safe hold, checked right before the call"},
    {TurnStep::LeftStanding,       "*",     "*",       "*",     "give back after the safe hold: the turn stays, a waiter judges it left behind after "
                                                                "RemovalTurnLeftBehindMs of seeing it unchanged"},
    {TurnStep::Linked,             "*",     "*",       "*",     "give-back: the owner's lock linked under the turn's name, no new file (t0 just before "
                                                                "the call)"},
    {TurnStep::LinkLockGone,       "-|Y",   "*",       "*",     "the link finds the lock gone (lifted): nothing to give back, no turn taken"},
    {TurnStep::LinkRefused,        "*",     "*",       "*",     "the link refused for want of hard links: from now on a turn of its own as a lift "
                                                                "takes it (the rows above), starting with L's bytes; the lock is read under it"},
    {TurnStep::LeftOverLinkMoved,  "L",     "-|X|L",   "*",     "the turn is L itself (a link of an earlier give-back of this owner that it left, or a "
                                                                "link a share made though it answered EEXIST): nobody holds it; looked at once more, "
                                                                "moved to S and removed there (MovedAway), linked again after the pause"},
    {TurnStep::OwnLinkRemoved,     "L",     "-|X",     "*",     "the share refuses that move: the link this give-back made itself (its last, within "
                                                                "the safe hold since it, checked right before the call) removed while the turn's name "
                                                                "names L; linked again after the pause"},
    {TurnStep::LeftOverLinkStays,  "L",     "L",       "*",     "any other link of L whose move the share refuses stays (a turn left behind, which the "
                                                                "others replace): not had"},
    {TurnStep::HeldOwnLink,        "L",     "L",       "*",     "the lock's name read and kept open: L holds the owner's bytes (or cannot be read), and "
                                                                "the turn's name names that file (looked at up to three times a pause apart: a waiter "
                                                                "may have the link away for a moment): held since t0"},
    {TurnStep::LinkAway,           "L",     "*",       "*",     "the turn's name named another file at three looks: the file is let go and the wait "
                                                                "goes on; the link that comes back is L itself (LeftOverLinkMoved)"},
    {TurnStep::NotOwnLinkRemoved,  "Y|-",   "-|X|Y",   "*",     "the lock is not its own (Y: lifted and taken by another since), whose file the link "
                                                                "put under the turn's name: nothing to give back; the link removed while the turn's "
                                                                "name names that file, within the safe hold (a waiter that has it away is waited for "
                                                                "a pause at a time while the safe hold lasts)"},
    {TurnStep::LockGoneAfterLink,  "-|Y",   "-|X|L",     "*",     "the lock's name gone when read after the link (lifted; maybe taken and given back by "
                                                                "another since, whose give-back took the link for its own left-over link, so that "
                                                                "another remover's turn may stand there): nothing to give back; the turn's name read "
                                                                "through itself and removed only while it names the file read there and that file "
                                                                "holds the owner's bytes, within the safe hold"},
    {TurnStep::LockUnopenable,     "*",     "*",       "*",     "the lock's name cannot be opened (rights): the link removed while the turn's name and "
                                                                "the lock's name name one file, within the safe hold; the lock read under a turn of "
                                                                "its own (LinkRefused)"},
}};
// clang-format on

constexpr bool inOrder()
{
    // Runs at compile time: each entry's step must equal its index, so index 5 must hold
    // TurnStep::Staged; a row moved out of place makes this return false.
    for (size_t i = 0; i < kRows.size(); ++i)
        if (size_t(kRows[i].step) != i)
            return false;
    // Reached only when every entry matched its index.
    return true;
}
// With this check passing, indexing kRows by a step's value gives that step's row; a table with
// more rows than TurnStep::Count does not compile at all, as excess initializers of the array.
static_assert(inOrder(), "the table holds one row a step, in the order of TurnStep");

// A function-local static is built on its first call, so the hook exists whenever any caller
// reaches it, whatever the order of static initialization across translation units.
std::function<void(TurnStep, const TurnStepNames&)>& stepHook()
{
    static std::function<void(TurnStep, const TurnStepNames&)> hook;
    return hook;
}
// Mirrors whether the hook is non-empty, so turnStepReached can skip it with one atomic load;
// calling an empty std::function would throw std::bad_function_call.
std::atomic<bool> g_hooked{false};

} // namespace

// There is no bounds check: step must be one of the steps below TurnStep::Count, whose row sits at
// its value's index by the check above.
const TurnStepRow& turnStepRow(TurnStep step) { return kRows[size_t(step)]; }

void setTurnStepHook(std::function<void(TurnStep step, const TurnStepNames& names)> hook)
{
    // The flag is taken from hook before it is moved, since a moved-from std::function is left in
    // an unspecified state; passing an empty function turns the hook off.
    g_hooked = bool(hook);
    // Replaces any earlier hook, which is destroyed by this assignment.
    stepHook() = std::move(hook);
}

void turnStepReached(TurnStep step, const TurnStepNames& names)
{
    // A relaxed load keeps the unhooked path to one cheap read; when set, the hook runs on the
    // calling thread and finishes before turnStepReached returns.
    if (g_hooked.load(std::memory_order_relaxed))
        stepHook()(step, names);
}
