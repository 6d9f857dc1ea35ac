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
