#pragma once
// Shared by the helper programs of the race, soak and crash tests.
#include "core/common/Seams.h"

#include <QThread>

// The store's pauses shortened to `us` microseconds, so that many processes get through many
// operations in a short test.
class ShortSleeper : public Sleeper {
public:
    explicit ShortSleeper(unsigned long us) : m_us(us) {}
    void sleep(int) override { QThread::usleep(m_us); }

private:
    unsigned long m_us;
};

// The clock of a computer whose clock runs `offsetMs` ahead (negative: behind) of this machine's; the offset may be
// moved while it runs.
class OffsetClock : public Clock {
public:
    explicit OffsetClock(qint64 offsetMs = 0) : offsetMs(offsetMs) {}
    QDateTime now() const override { return QDateTime::currentDateTime().addMSecs(offsetMs); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch() + offsetMs; }
    qint64 offsetMs;
};

// This machine's monotonic clock running `times` as fast: the lock code's times (measured on it) pass that much
// sooner, so that a test meets them in seconds.
class FastMonotonicClock : public MonotonicClock {
public:
    explicit FastMonotonicClock(qint64 times) : m_times(times), m_start(m_real.elapsedMs()) {}
    qint64 elapsedMs() const override { return m_start + (m_real.elapsedMs() - m_start) * m_times; }

private:
    MonotonicClock& m_real = appMonotonicClock();
    qint64 m_times;
    qint64 m_start;
};
