/*
 * Checks when the scheduler runs timers, per-frame updates and functions queued from other
 * threads, using simulated frame times instead of a clock. A test creates its own Scheduler,
 * registers callbacks that count or record, and drives it with update(dt) or runQueuedFunctions().
 * A timer is identified by its target's address together with its key, and pausing applies to the
 * target as a whole. Several tests change the schedule from inside a callback, where the order
 * within one update matters.
 */
#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace engine {
namespace {

int targetA, targetB;  // any address serves as a target

struct TimerCase {
    // Becomes part of the test's name, so GoogleTest allows only letters, digits and underscores
    // in it.
    const char* name;
    float interval;
    // Counts the calls after the first: 0 gives one call, 1 gives two.
    unsigned int repeat;
    float delay;
    std::vector<float> frames;
    std::vector<float> expectedCalls;  // the dt each call receives
};

class SchedulerTimerTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(SchedulerTimerTest, CallsAndElapsedTimes) {
    const TimerCase& c = GetParam();
    Scheduler scheduler;
    std::vector<float> calls;
    scheduler.schedule([&](float dt) { calls.push_back(dt); }, &targetA, c.interval, c.repeat, c.delay, false,
                       "timer");
    for (float dt : c.frames) scheduler.update(dt);
    ASSERT_EQ(calls.size(), c.expectedCalls.size());
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_NEAR(calls[i], c.expectedCalls[i], 1e-5) << "call " << i;
}

constexpr unsigned int FOREVER = Scheduler::REPEAT_FOREVER;

// With frames of 0.3 and an interval of 0.5, calls come at 0.6 and 1.2 and both receive 0.6. A
// delay of 1.0 takes the place of the first interval, so eight frames of 0.25 call at 1.0, 1.5 and
// 2.0.
INSTANTIATE_TEST_SUITE_P(
    Table, SchedulerTimerTest,
    ::testing::Values(
        TimerCase{"EveryFrame", 0, FOREVER, 0, {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}},
        TimerCase{"Interval", 0.5f, FOREVER, 0, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {0.5f, 0.5f}},
        // Calls get the time since the previous call; the schedule itself does not drift.
        TimerCase{"ElapsedSinceLastCall", 0.5f, FOREVER, 0, {0.3f, 0.3f, 0.3f, 0.3f}, {0.6f, 0.6f}},
        TimerCase{"RepeatCountsCallsAfterTheFirst", 0.5f, 1, 0, std::vector<float>(8, 0.25f), {0.5f, 0.5f}},
        TimerCase{"DelayThenInterval", 0.5f, FOREVER, 1.0f, std::vector<float>(8, 0.25f), {1.0f, 0.5f, 0.5f}},
        TimerCase{"OnceAfterDelay", 0, 0, 0.5f, std::vector<float>(6, 0.25f), {0.5f}},
        // A long frame gives one call with the whole elapsed time, not a burst of catch-up calls.
        TimerCase{"LongFrameFiresOnce", 0.25f, FOREVER, 0, {1.0f, 0.25f}, {1.0f, 0.25f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SchedulerTest, ReschedulingAKeyOnlyChangesItsInterval) {
    Scheduler scheduler;
    int first = 0, second = 0;
    scheduler.schedule([&](float) { ++first; }, &targetA, 1.0f, false, "key");
    scheduler.schedule([&](float) { ++second; }, &targetA, 0.25f, false, "key");
    for (int i = 0; i < 4; ++i) scheduler.update(0.25f);
    // The first callback stays and takes the shorter interval, so four updates of 0.25 call it
    // four times; the second callback is dropped.
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 0);
}

TEST(SchedulerTest, UnscheduleInsideCallbacks) {
    Scheduler scheduler;
    int self = 0, victim = 0;
    scheduler.schedule(
        [&](float) {
            // In the first update both timers run. In the second this call removes its own timer
            // while running and also the victim that was due after it, so the victim stays at 1.
            if (++self == 2) {
                scheduler.unschedule("self", &targetA);
                scheduler.unschedule("victim", &targetB);  // later in the same update
            }
        },
        &targetA, 0, false, "self");
    scheduler.schedule([&](float) { ++victim; }, &targetB, 0, false, "victim");
    for (int i = 0; i < 4; ++i) scheduler.update(0.1f);
    EXPECT_EQ(self, 2);
    EXPECT_EQ(victim, 1);
    EXPECT_FALSE(scheduler.isScheduled("self", &targetA));
}

TEST(SchedulerTest, OneShotMayScheduleItsKeyAgainFromItsOwnCall) {
    Scheduler scheduler;
    int calls = 0;
    // Captures itself by reference, so it must outlive the updates. Its key has to count as free
    // during the call; otherwise the new one-shot would merely alter the finishing timer and
    // disappear with it.
    std::function<void(float)> again = [&](float) {
        if (++calls < 3) scheduler.scheduleOnce(again, &targetA, 0, "retry");
    };
    scheduler.scheduleOnce(again, &targetA, 0, "retry");
    for (int i = 0; i < 5; ++i) scheduler.update(0.1f);
    EXPECT_EQ(calls, 3);
}

TEST(SchedulerTest, TimersAddedDuringAnUpdateWaitForTheNext) {
    Scheduler scheduler;
    int inner = 0;
    scheduler.scheduleOnce(
        [&](float) { scheduler.schedule([&](float) { ++inner; }, &targetB, 0, false, "inner"); }, &targetA, 0,
        "outer");
    scheduler.update(0.1f);
    // The new timer has interval 0 and would run at once if the update also walked over entries
    // added during it.
    EXPECT_EQ(inner, 0);
    scheduler.update(0.1f);
    EXPECT_EQ(inner, 1);
}

TEST(SchedulerTest, PausedTargetsNeitherRunNorAccumulate) {
    Scheduler scheduler;
    int calls = 0, updates = 0;
    scheduler.schedule([&](float) { ++calls; }, &targetA, 0.5f, true, "timer");  // created paused
    // Asks for an unpaused update, yet the target was paused by the timer above, and the pause
    // wins for both.
    scheduler.scheduleUpdate(&targetA, 0, false, [&](float) { ++updates; });
    for (int i = 0; i < 4; ++i) scheduler.update(0.25f);
    EXPECT_EQ(calls + updates, 0);
    EXPECT_TRUE(scheduler.isTargetPaused(&targetA));

    scheduler.resumeTarget(&targetA);
    scheduler.update(0.25f);  // the paused second did not count towards the interval
    EXPECT_EQ(calls, 0);
    scheduler.update(0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(updates, 2);
}

TEST(SchedulerTest, UnscheduleAllForTargetLeavesOtherTargets) {
    Scheduler scheduler;
    int a = 0, b = 0;
    scheduler.schedule([&](float) { ++a; }, &targetA, 0, false, "one");
    scheduler.schedule([&](float) { ++a; }, &targetA, 0, false, "two");
    scheduler.scheduleUpdate(&targetA, 0, false, [&](float) { ++a; });
    // Shares the key "one" with the other target to show that removal goes by target, not by key
    // alone.
    scheduler.schedule([&](float) { ++b; }, &targetB, 0, false, "one");
    scheduler.pauseTarget(&targetA);
    scheduler.unscheduleAllForTarget(&targetA);
    EXPECT_FALSE(scheduler.isTargetPaused(&targetA));  // no stale pause for a reused address
    scheduler.update(0.1f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(scheduler.isScheduled("one", &targetA));
    EXPECT_TRUE(scheduler.isScheduled("one", &targetB));
}

TEST(SchedulerTest, UpdatesRunByPriorityBeforeTimers) {
    Scheduler scheduler;
    int t1, t2, t3, t4;
    std::vector<std::string> order;
    scheduler.schedule([&](float) { order.push_back("timer"); }, &t1, 0, false, "timer");
    scheduler.scheduleUpdate(&t1, 1, false, [&](float) { order.push_back("p1"); });
    scheduler.scheduleUpdate(&t2, -1, false, [&](float) { order.push_back("p-1"); });
    scheduler.scheduleUpdate(&t3, 0, false, [&](float) { order.push_back("p0a"); });
    scheduler.scheduleUpdate(&t4, 0, false, [&](float) { order.push_back("p0b"); });
    scheduler.update(0.1f);
    // Lower priorities run first and equal ones in the order they were added; the timer comes last
    // although it was scheduled first.
    EXPECT_EQ(order, (std::vector<std::string>{"p-1", "p0a", "p0b", "p1", "timer"}));

    scheduler.unscheduleUpdate(&t2);
    order.clear();
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"p0a", "p0b", "p1", "timer"}));
}

TEST(SchedulerTest, RunOnGuiThreadFromSeveralThreads) {
    Scheduler scheduler;
    constexpr int THREADS = 4, EACH = 500;
    int ran = 0;  // only touched by the queued functions, on this thread
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < EACH; ++i) scheduler.runOnGuiThread([&] { ++ran; });
        });
    // Joining first means that all functions are queued before the drain, so the count is exact.
    for (auto& w : workers) w.join();
    EXPECT_EQ(ran, 0);  // nothing runs until the GUI thread drains the queue
    scheduler.runQueuedFunctions();
    EXPECT_EQ(ran, THREADS * EACH);
    scheduler.runQueuedFunctions();
    EXPECT_EQ(ran, THREADS * EACH);
}

TEST(SchedulerTest, FunctionsQueuedWhileDrainingWaitForTheNextDrain) {
    Scheduler scheduler;
    std::vector<int> order;
    scheduler.runOnGuiThread([&] {
        order.push_back(1);
        // Queued during the drain, it has to wait; otherwise a function that queues itself again
        // would keep the drain from ending.
        scheduler.runOnGuiThread([&] { order.push_back(3); });
    });
    scheduler.runOnGuiThread([&] { order.push_back(2); });
    scheduler.runQueuedFunctions();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    scheduler.runQueuedFunctions();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace engine
