#pragma once
// The figures of a benchmark's rounds: the best and the median.
#include <algorithm>
#include <vector>

struct Stats {
    double best, median;
};

inline Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}
