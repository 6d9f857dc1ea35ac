/*
 * Holds the plain arithmetic behind the progress dialog's bar, its activity marker and its
 * elapsed-time label.
 */
#include "core/dialogs/ProgressLogic.h"

#include <algorithm>
#include <cmath>

int ProgressPercent(int max, int position, bool reverse)
{
    int i = position;
    // Example: max 10 and position 25 give 5, so 50; reverse gives (10 - 5) / 10, also 50.
    if (max < i && max != 0)
        i = i % max;
    double percent = 0;
    if (max >= 1) {
        const double part = reverse ? double(max - i) / double(max) : double(i) / double(max);
        percent = std::nearbyint(part * 100.0);
    }
    return int(std::clamp(percent, 0.0, 100.0));
}

int NextActivityPosition(int position)
{
    const int next = position + 1;
    return next > 100 ? 1 : next;
}

QString ElapsedTimeText(long long milliseconds)
{
    // 3,725,000 ms is 3725 s, shown as 01:02:05; negative spans show 00:00:00.
    const long long secs = std::max(0LL, milliseconds / 1000);
    return QStringLiteral("%1:%2:%3")
        .arg(secs / 3600, 2, 10, QLatin1Char('0'))
        .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}
