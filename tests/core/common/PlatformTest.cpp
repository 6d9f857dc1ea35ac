#include "core/common/Platform.h"

#include <gtest/gtest.h>

using platform::MemoryStatus;
using platform::memoryStatusFrom;

// The memory figures come from the kernel's texts: totals and what is available from /proc/meminfo,
// the program's own share from /proc/self/status.
TEST(Platform, MemoryFiguresFromTheProcTexts)
{
    const QByteArray meminfo = "MemTotal:       24682156 kB\n"
                               "MemFree:        10964084 kB\n"
                               "MemAvailable:   13544636 kB\n"
                               "Buffers:          123456 kB\n";
    const QByteArray status = "Name:\tZolmar64\nVmPeak:\t  912344 kB\nVmSize:\t  901234 kB\nVmRSS:\t  187654 kB\n"
                              "RssAnon:\t   90000 kB\n";
    const MemoryStatus m = memoryStatusFrom(meminfo, status);
    EXPECT_EQ(m.totalPhysBytes, 24682156ull * 1024);
    EXPECT_EQ(m.availPhysBytes, 13544636ull * 1024);
    EXPECT_EQ(m.memoryLoadPercent, 45);  // (24682156 - 13544636) * 100 / 24682156
    EXPECT_EQ(m.processBytes, 187654ull * 1024);
    EXPECT_LT(m.processBytes, m.totalPhysBytes);

    // More available than there is, or a program larger than the memory: never above the total.
    const MemoryStatus odd = memoryStatusFrom("MemTotal: 1000 kB\nMemAvailable: 5000 kB\n", "VmRSS: 9999 kB\n");
    EXPECT_EQ(odd.availPhysBytes, 1000ull * 1024);
    EXPECT_EQ(odd.memoryLoadPercent, 0);
    EXPECT_EQ(odd.processBytes, 1000ull * 1024);
}

// Without /proc the system call gives the totals; the figures of this system hold together.
TEST(Platform, MemoryFiguresOfThisSystem)
{
    const MemoryStatus fallback = memoryStatusFrom(QByteArray(), QByteArray());
    EXPECT_GT(fallback.totalPhysBytes, 0u);
    EXPECT_LE(fallback.availPhysBytes, fallback.totalPhysBytes);

    const MemoryStatus m = platform::memoryStatus();
    EXPECT_GT(m.totalPhysBytes, 0u);
    EXPECT_LE(m.availPhysBytes, m.totalPhysBytes);
    EXPECT_GT(m.processBytes, 0u);
    EXPECT_LT(m.processBytes, m.availPhysBytes + m.totalPhysBytes / 2) << "a test program is not half the memory";
    EXPECT_GE(m.memoryLoadPercent, 0);
    EXPECT_LE(m.memoryLoadPercent, 100);
}
