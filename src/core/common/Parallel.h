#pragma once
#include <functional>

// The processors this process may run on (its affinity, so a pinned run counts only its own), at
// least 1 and at most `cap`.
int usableProcessors(int cap = 8);

// Runs `part(p)` for p = 0 .. parts - 1: part 0 on the calling thread, every other on a thread of
// its own. When all have ended, the first failure (if any) is thrown again on the calling thread.
void runInParts(int parts, const std::function<void(int)>& part);
