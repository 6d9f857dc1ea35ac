/*
 * Counts the processors this process may use, and runs the numbered parts of one job at the same
 * time. usableProcessors prefers the affinity mask to the hardware count. runInParts gives each
 * part but 0 to a thread while threads can be had, runs part 0 and the rest on the caller, joins
 * every thread and then rethrows the first failure caught.
 */
#include "core/common/Parallel.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int usableProcessors(int cap)
{
    int n = int(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        n = CPU_COUNT(&set);
    return std::clamp(n, 1, std::max(cap, 1));
}

void runInParts(int parts, const std::function<void(int)>& part)
{
    if (parts <= 1) {
        part(0);
        return;
    }
    std::vector<std::thread> workers;
    std::exception_ptr failure;
    std::mutex failureLock;
    auto guarded = [&](int p) {
        try {
            part(p);
        } catch (...) {
            // Parts may fail at the same time; the lock lets only the first failure be kept.
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    workers.reserve(size_t(parts - 1));
    // Part 0 is never given to a thread; after a failed start this is the first part left to the
    // caller.
    int started = 1;
    try {
        for (; started < parts; ++started)
            workers.emplace_back(guarded, started);
    } catch (...) {
        // No thread to be had (a process limit): the parts not started run here.
    }
    guarded(0);
    for (int p = started; p < parts; ++p)
        guarded(p);
    for (std::thread& w : workers)
        w.join();
    if (failure)
        std::rethrow_exception(failure);
}
