// Stress run of the removal turn (LockTurn): in each of several record folders, several removers take the
// turn in a tight loop, and (with deaths) one of them now and then dies holding it (a turn left behind), which
// the others wait out and replace. While a remover holds the turn it marks its folder's holder slot with a
// number of that hold alone: a remover that finds the slot marked holds the turn beside another. "Two holders"
// counts the holds found so, each once: a holder that stays long beside the name (its turn moved away and not
// put back, the window below) meets one remover after another, and that is one window, not many. A hold found
// after it lasted longer than the safe hold is counted apart: such a remover removes nothing (the program checks
// its hold right before each removal), so a turn of its replaced meanwhile is no second holder. With the
// exchange refused (as a network share refuses it) the turn left behind is moved away to be replaced; the
// window that stays there is counted where it opens: a running turn moved away and put back (and whether a
// third had taken the name by then). The turn's times run `scale` times as fast as on a computer (pauses of
// 10 ms last 10/scale ms, and the monotonic clock runs `scale` times as fast, so that a turn left behind is
// judged after 80/scale s and a remover's safe hold is 10/scale s).
// Prints one line:
//   turnstress: <folders> folders x <removers> removers, <seconds> s, <with|without> the exchange, <with|without>
//   deaths, times <scale> x as fast: <n> turns taken, <n> left behind, <n> replaced, <n> put back, <n> put back
//   with the name taken, <n> two holders, <n> waits given up, <n> held too long, <n> found past the safe hold,
//   longest wait <ms> ms, longest hold <ms> ms (both in the turn's own time)
// Usage: store_turn_stress <folder> <seconds> <folders> <removers per folder> <exchange 0/1> [<deaths 0/1>
// [<scale>]] (deaths 1, scale 10 when not given)
// Exit codes: 0 done, 2 usage.

#include "core/common/Seams.h"
#include "core/store/LockFiles.h"
#include "core/store/LockTurn.h"
#include "core/store/Locks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

int g_scale = 10;

// The turn's pauses shortened and its clock sped up by the scale.
class StressSleeper : public Sleeper {
public:
    void sleep(int ms) override { QThread::usleep(ulong(ms) * 1000 / ulong(g_scale)); }
};
class StressMonotonicClock : public MonotonicClock {
public:
    explicit StressMonotonicClock(const MonotonicClock& real) : m_real(real) {}
    qint64 elapsedMs() const override { return m_real.elapsedMs() * g_scale; }

private:
    const MonotonicClock& m_real;
};

// A share without the exchange: renameat2 RENAME_EXCHANGE answers EINVAL.
class NoExchange : public LockSystemCalls {
public:
    int exchange(const char*, const char*) override { return -EINVAL; }
};

std::atomic<int> g_taken{0}, g_leftBehind{0}, g_givenUp{0};
std::atomic<quint64> g_nextHold{1};
std::mutex g_metMutex;
std::set<quint64> g_met, g_metPastSafeHold;  // the holds another remover found beside its own

// A folder's holder slot: 0, or the hold that has the turn now: when it was taken (the turn's own time, in the
// upper bits) and a number of its own.
struct Folder {
    QString path;
    std::atomic<quint64> holder{0};
};
std::atomic<qint64> g_longestWait{0}, g_longestHold{0};
std::atomic<bool> g_stop{false};
bool g_deaths = true;

void atLeast(std::atomic<qint64>& longest, qint64 ms)
{
    qint64 seen = longest;
    while (ms > seen && !longest.compare_exchange_weak(seen, ms)) {
    }
}

void remover(Folder& f, int index, quint32 seed)
{
    const QString& folder = f.path;
    QRandomGenerator rnd(seed);
    const QString computer = QStringLiteral("PC%1").arg(index);
    QElapsedTimer clock;
    clock.start();
    qint64 nextDeath = 500 + rnd.bounded(1000);
    while (!g_stop) {
        // The first remover of a folder dies holding the turn now and then.
        if (g_deaths && index == 0 && clock.elapsed() >= nextDeath) {
            const QByteArray dead = "[Worker]\r\nWorker=TOT\r\nBlocked=0\r\nNonce="
                                    + QByteArray::number(rnd.generate64(), 16) + "\r\n";
            if (CreateFileExclusively(folder + RemovalTurnFile, dead)) {
                ++g_leftBehind;
                nextDeath = clock.elapsed() + 1500 + rnd.bounded(1000);
            }
            continue;
        }
        {
            const qint64 start = appMonotonicClock().elapsedMs();
            LockTurn turn(folder, computer);
            const qint64 taken = appMonotonicClock().elapsedMs();
            atLeast(g_longestWait, taken - start);
            if (!turn.held()) {
                ++g_givenUp;
                continue;
            }
            ++g_taken;
            const quint64 hold = (quint64(taken) << 24) | (g_nextHold++ & 0xFFFFFF);
            quint64 other = 0;
            if (!f.holder.compare_exchange_strong(other, hold)) {
                const bool pastSafeHold =
                    appMonotonicClock().elapsedMs() - qint64(other >> 24) > RemovalTurnSafeHoldMs;
                const std::lock_guard<std::mutex> guard(g_metMutex);
                (pastSafeHold ? g_metPastSafeHold : g_met).insert(other);
            } else {
                QThread::usleep(rnd.bounded(50));
                f.holder = 0;
            }
            atLeast(g_longestHold, appMonotonicClock().elapsedMs() - taken);
        }
        QThread::usleep(rnd.bounded(2000));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 6 || argc > 8)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const int seconds = atoi(argv[2]), folders = atoi(argv[3]), removers = atoi(argv[4]);
    const bool exchange = atoi(argv[5]) == 1;
    g_deaths = argc < 7 || atoi(argv[6]) == 1;
    g_scale = argc < 8 ? 10 : std::max(1, atoi(argv[7]));
    StressSleeper sleeper;
    setAppSleeper(&sleeper);
    StressMonotonicClock monotonic(appMonotonicClock());
    setAppMonotonicClock(&monotonic);
    NoExchange noExchange;
    if (!exchange)
        setLockSystemCalls(&noExchange);
    std::deque<Folder> folderSlots(size_t(std::max(0, folders)));
    std::vector<std::thread> threads;
    for (int f = 0; f < folders; ++f) {
        Folder& folder = folderSlots[size_t(f)];
        folder.path = root + QStringLiteral("F%1/").arg(f);
        QDir().mkpath(folder.path);
        for (int r = 0; r < removers; ++r)
            threads.emplace_back(remover, std::ref(folder), r, quint32(4711 + f * 100 + r));
    }
    QThread::sleep(ulong(seconds));
    g_stop = true;
    for (std::thread& t : threads)
        t.join();
    const RemovalTurnCounts& c = removalTurnCounts();
    std::printf("turnstress: %d folders x %d removers, %d s, %s the exchange, %s deaths, times %d x as fast: %d "
                "turns taken, %d left behind, %d replaced, %d put back, %d put back with the name taken, %d two "
                "holders, %d waits given up, %d held too long, %d found past the safe hold, longest wait %lld ms, "
                "longest hold %lld ms\n",
                folders, removers, seconds, exchange ? "with" : "without", g_deaths ? "with" : "without", g_scale,
                g_taken.load(), g_leftBehind.load(), c.replaced.load(), c.putBack.load(), c.putBackTaken.load(),
                int(g_met.size()), g_givenUp.load(), c.heldTooLong.load(),
                int(g_metPastSafeHold.size()), static_cast<long long>(g_longestWait.load()),
                static_cast<long long>(g_longestHold.load()));
    return 0;
}
