#include "core/common/Seams.h"

#include <QRandomGenerator>
#include <QThread>

#include <ctime>

namespace {
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
};
// CLOCK_BOOTTIME: monotonic, and it counts the time the machine was suspended as well (CLOCK_MONOTONIC
// stands still then, and a remover suspended in the middle of its work would not see how long it was away).
class SystemMonotonicClock : public MonotonicClock {
public:
    qint64 elapsedMs() const override
    {
        timespec t{};
        clock_gettime(CLOCK_BOOTTIME, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }
};
class SystemSleeper : public Sleeper {
public:
    void sleep(int ms) override { QThread::msleep(ulong(ms)); }
};
class SystemRandom : public RandomSource {
public:
    double next() override { return QRandomGenerator::global()->generateDouble(); }
};
SystemClock g_systemClock;
SystemMonotonicClock g_systemMonotonicClock;
SystemSleeper g_systemSleeper;
SystemRandom g_systemRandom;
Clock* g_clock = &g_systemClock;
MonotonicClock* g_monotonicClock = &g_systemMonotonicClock;
Sleeper* g_sleeper = &g_systemSleeper;
RandomSource* g_random = &g_systemRandom;
} // namespace

Clock& appClock() { return *g_clock; }
MonotonicClock& appMonotonicClock() { return *g_monotonicClock; }
Sleeper& appSleeper() { return *g_sleeper; }
RandomSource& appRandom() { return *g_random; }
void setAppClock(Clock* c) { g_clock = c ? c : &g_systemClock; }
void setAppMonotonicClock(MonotonicClock* c) { g_monotonicClock = c ? c : &g_systemMonotonicClock; }
void setAppSleeper(Sleeper* s) { g_sleeper = s ? s : &g_systemSleeper; }
void setAppRandom(RandomSource* r) { g_random = r ? r : &g_systemRandom; }
