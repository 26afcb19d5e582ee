#pragma once

#include <sys/time.h>

#include <functional>

namespace pool {

// The wall clock (seconds and microseconds since the epoch) that the turn clocks and the timed
// competitions read. Tests set their own, so that time moves only when they say. Any thread.
timeval getWallClock();
void setWallClockForTests(std::function<timeval()> clock);
// Back to the system clock.
void resetWallClockForTests();

// Milliseconds from a to b: 1000 x the seconds difference plus the microseconds difference
// divided by 1000, truncated.
long long millisecondsBetween(const timeval& a, const timeval& b);
// t moved by a number of milliseconds (either sign), microseconds kept within 0 to 999999.
timeval addMilliseconds(const timeval& t, long long milliseconds);
// Seconds compared first, then microseconds.
bool isEarlier(const timeval& a, const timeval& b);

}  // namespace pool
