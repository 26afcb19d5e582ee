/*
 * Checks an observer that keeps at most one listener per event name and registers it with the
 * Director's event dispatcher. Tests add listeners, fire events at once, and count the calls. The
 * dispatcher is global, so a listener that outlived its observer would also be reached by later
 * tests that use the same name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NotificationQueue.h"
#include "core/Observer.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"

namespace pool {
namespace {

// Makes addListener callable from the tests.
class TestObserver : public Observer {
  public:
    using Observer::addListener;
};

// Runs the listeners before it returns, so the counters can be checked on the next line.
void dispatch(const std::string& name) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name);
}

TEST(ObserverTest, AddingANameAgainLeavesOnlyTheNewListener) {
    TestObserver observer;
    std::vector<std::string> calls;
    observer.addListener("ping", [&](engine::EventCustom*) { calls.push_back("old"); });
    observer.addListener("ping", [&](engine::EventCustom*) { calls.push_back("new"); });

    dispatch("ping");
    EXPECT_EQ(calls, (std::vector<std::string>{"new"}));
}

TEST(ObserverTest, ListenersGetTheUserDataOfTheirEventOnly) {
    TestObserver observer;
    void* received = nullptr;
    int calls = 0;
    int data = 0;
    observer.addListener("ping", [&](engine::EventCustom* event) {
        received = event->getUserData();
        ++calls;
    });

    // Passing true dispatches at once, so no drain of the queue is needed.
    NotificationQueue::pushEvent("pong", nullptr, true);
    NotificationQueue::pushEvent("ping", &data, true);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(received, &data);
}

TEST(ObserverTest, RemovedListenersNoLongerFire) {
    TestObserver observer;
    int a = 0, b = 0;
    observer.addListener("a", [&](engine::EventCustom*) { ++a; });
    observer.addListener("b", [&](engine::EventCustom*) { ++b; });

    // Removing a name that was never added must do nothing.
    observer.removeListener("never_added");
    observer.removeListener("a");
    dispatch("a");
    dispatch("b");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(observer.hasListener("a"));

    observer.removeAllListeners();
    // A second removal finds nothing left and must be harmless.
    observer.removeAllListeners();
    dispatch("b");
    EXPECT_EQ(b, 1);
    // Asks the dispatcher itself, since the observer could forget a listener that is still
    // registered.
    EXPECT_FALSE(engine::Director::getInstance()->getEventDispatcher()->hasEventListener("b"));
}

TEST(ObserverTest, AListenerMayRemoveItselfOrBeReplacedWhileItRuns) {
    TestObserver observer;
    int first = 0, second = 0;
    observer.addListener("once", [&](engine::EventCustom*) {
        ++first;
        observer.removeListener("once");
    });
    // The first "swap" only replaces the running listener, so the second count stays 0; the next
    // "swap" reaches the replacement and makes it 1.
    observer.addListener("swap", [&](engine::EventCustom*) {
        observer.addListener("swap", [&](engine::EventCustom*) { ++second; });
    });

    dispatch("once");
    dispatch("once");
    dispatch("swap");
    EXPECT_EQ(second, 0) << "a listener added during a dispatch waits for the next event";
    dispatch("swap");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(ObserverTest, DestroyingTheObserverUnregistersItsListeners) {
    int calls = 0;
    {
        // The inner scope ends the observer's life before the event is sent.
        TestObserver observer;
        observer.addListener("ping", [&](engine::EventCustom*) { ++calls; });
    }
    dispatch("ping");
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace pool
