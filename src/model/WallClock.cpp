/*
 * Gives the current time, from the system or from a clock a test has put in its place, and does
 * arithmetic on timeval. The mutex guards only the replacement clock; the arithmetic functions
 * share no state.
 */
#include "model/WallClock.h"

#include <mutex>

#include "core/Singleton.h"

namespace pool {

namespace {

std::mutex clockMutex;
std::function<timeval()> testClock;

}  // namespace

timeval getWallClock() {
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        // Called with the mutex held, so a test clock must not read or set this clock itself.
        if (testClock)
            return testClock();
    }
    timeval now{};
    gettimeofday(&now, nullptr);
    return now;
}

void setWallClockForTests(std::function<timeval()> clock) {
    std::lock_guard<std::mutex> lock(clockMutex);
    testClock = std::move(clock);
}

void resetWallClockForTests() {
    setWallClockForTests(nullptr);
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &resetWallClockForTests);
}  // namespace

long long millisecondsBetween(const timeval& a, const timeval& b) {
    // From 1 s 900000 us to 2 s 100000 us: 1000 - 800 = 200.
    return 1000LL * (static_cast<long long>(b.tv_sec) - a.tv_sec) +
           (static_cast<long long>(b.tv_usec) - a.tv_usec) / 1000;
}

timeval addMilliseconds(const timeval& t, long long milliseconds) {
    long long micros = static_cast<long long>(t.tv_sec) * 1000000LL + t.tv_usec + milliseconds * 1000LL;
    long long seconds = micros / 1000000LL;
    long long rest = micros % 1000000LL;
    // Division truncates towards zero: 0.2 s less 300 ms gives -100000 us, so seconds 0 and rest
    // -100000 become -1 and 900000.
    if (rest < 0) {
        rest += 1000000LL;
        --seconds;
    }
    timeval result{};
    result.tv_sec = static_cast<time_t>(seconds);
    result.tv_usec = static_cast<suseconds_t>(rest);
    return result;
}

bool isEarlier(const timeval& a, const timeval& b) {
    if (a.tv_sec != b.tv_sec)
        return a.tv_sec < b.tv_sec;
    return a.tv_usec < b.tv_usec;
}

}  // namespace pool
