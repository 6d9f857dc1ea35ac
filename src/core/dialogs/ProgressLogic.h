#pragma once
#include <QString>

// The figures of the progress dialog, without a window.

// Percentage shown for a position: a position above the maximum is taken modulo the maximum (the
// remainder keeps the sign of the position); a maximum below 1 shows 0; halves round to the even
// neighbour; reverse counts down. The result is clamped to 0..100 for the bar.
int ProgressPercent(int max, int position, bool reverse);

// The next position of the activity bar: 1, 2, .. 100, 1, ..
int NextActivityPosition(int position);

// The elapsed time text "hh:mm:ss" for a span in milliseconds (hours go on past 24).
QString ElapsedTimeText(long long milliseconds);
