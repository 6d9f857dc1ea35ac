#pragma once
#include <QDateTime>
#include <atomic>
#include <functional>

// Seams for time, sleeping and chance, so that tests neither wait nor depend on the hour.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // The same moment as milliseconds since 1970 (UTC): for intervals, without a time-zone look-up.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
    QDate today() const { return now().date(); }
};

// A clock for how long something lasts here: milliseconds from an arbitrary start, only ever forward, and
// running on while the machine is suspended or the process is stopped (the wall clock may be set back, and
// another computer's differs; this one measures what passed on this computer).
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual qint64 elapsedMs() const = 0;
};

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(int milliseconds) = 0;
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, 1).
    virtual double next() = 0;
};

// The program-wide instances. Tests replace them with the setters below (a FixedClock, a
// CountingSleeper).
Clock& appClock();
MonotonicClock& appMonotonicClock();
Sleeper& appSleeper();
RandomSource& appRandom();
void setAppClock(Clock* c);        // nullptr restores the system clock
void setAppMonotonicClock(MonotonicClock* c);  // nullptr restores the system's (CLOCK_BOOTTIME)
void setAppSleeper(Sleeper* s);    // nullptr restores real sleeping
void setAppRandom(RandomSource* r); // nullptr restores the system generator

// A clock that stands still until moved; for tests.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime t) : m_now(std::move(t)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& t) { m_now = t; }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

// A monotonic clock that stands still until moved; for tests (also moved from other threads).
class FixedMonotonicClock : public MonotonicClock {
public:
    qint64 elapsedMs() const override { return m_ms; }
    void advanceMs(qint64 ms) { m_ms += ms; }

private:
    std::atomic<qint64> m_ms{1000000};
};

// A sleeper that only counts (and may advance a FixedClock and a FixedMonotonicClock); for tests.
class CountingSleeper : public Sleeper {
public:
    explicit CountingSleeper(FixedClock* clock = nullptr, FixedMonotonicClock* monotonic = nullptr)
        : m_clock(clock), m_monotonic(monotonic)
    {
    }
    void sleep(int ms) override
    {
        ++calls;
        totalMs += ms;
        if (m_clock)
            m_clock->advanceMs(ms);
        if (m_monotonic)
            m_monotonic->advanceMs(ms);
        if (onSleep)
            onSleep(calls);
    }
    int calls = 0;
    qint64 totalMs = 0;
    std::function<void(int)> onSleep;

private:
    FixedClock* m_clock;
    FixedMonotonicClock* m_monotonic;
};
