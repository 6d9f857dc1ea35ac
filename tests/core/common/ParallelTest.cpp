/*
 * Checks that runInParts calls the function once per part index, that a part's exception comes
 * back only after every part has run, and that usableProcessors lies between one and eight and
 * gives one when asked for one.
 */
#include "core/common/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

TEST(Parallel, EveryPartRunsOnceAndAFailureComesBackAfterAllEnded)
{
    for (int parts : {1, 2, 7}) {
        // The vector is sized at construction because atomics cannot be copied or moved; each
        // counter starts at zero.
        std::vector<std::atomic<int>> runs(static_cast<size_t>(parts));
        runInParts(parts, [&](int p) { ++runs[size_t(p)]; });
        for (const auto& r : runs)
            EXPECT_EQ(r.load(), 1) << parts;
    }
    std::atomic<int> ended{0};
    EXPECT_THROW(runInParts(4,
                            [&](int p) {
                                ++ended;
                                if (p == 2)
                                    throw std::runtime_error("Teil 2");
                            }),
                 std::runtime_error);
    // All four parts counted, so the throw in part 2 did not stop the other parts.
    EXPECT_EQ(ended.load(), 4);
    EXPECT_GE(usableProcessors(), 1);
    EXPECT_LE(usableProcessors(), 8);
    EXPECT_EQ(usableProcessors(1), 1);
}
