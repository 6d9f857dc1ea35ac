#include "core/common/Seams.h"

#include <QRandomGenerator>
#include <QThread>

namespace {
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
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
SystemSleeper g_systemSleeper;
SystemRandom g_systemRandom;
Clock* g_clock = &g_systemClock;
Sleeper* g_sleeper = &g_systemSleeper;
RandomSource* g_random = &g_systemRandom;
} // namespace

Clock& appClock() { return *g_clock; }
Sleeper& appSleeper() { return *g_sleeper; }
RandomSource& appRandom() { return *g_random; }
void setAppClock(Clock* c) { g_clock = c ? c : &g_systemClock; }
void setAppSleeper(Sleeper* s) { g_sleeper = s ? s : &g_systemSleeper; }
void setAppRandom(RandomSource* r) { g_random = r ? r : &g_systemRandom; }
