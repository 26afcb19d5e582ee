/*
 * Checks a static queue that holds notifications and events until postAll delivers them through
 * the engine's notification center and event dispatcher. The last argument of a push means
 * ownership of the object for a notification, but immediate dispatch for an event. Plain pointers
 * travel inside reference-counted wrappers, and freeing the wrapped value is left to whoever owns
 * it. The queue, the center and the dispatcher are shared by all tests, so each test drains what
 * it pushed, and its callbacks are unregistered before the locals they capture go away.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/NotificationQueue.h"
#include "core/PointerWrapper.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/NotificationCenter.h"

namespace pool {
namespace {

// A wrapper that reports its own destruction, so a test can see when the queue drops it.
class TrackedWrapper : public PointerWrapper {
  public:
    // The flag is borrowed and written from the destructor, so it must outlive the wrapper.
    TrackedWrapper(void* value, bool* destroyed) : PointerWrapper(value), destroyed_(destroyed) {}
    ~TrackedWrapper() override { *destroyed_ = true; }

  private:
    bool* destroyed_;
};

// Records every notification and event it hears, in order, as "n:<name>" and "e:<name>".
class QueueRecorder {
  public:
    // The registered callbacks capture this recorder. Without the removal, a later test posting
    // the same name would call into a destroyed object.
    ~QueueRecorder() {
        engine::NotificationCenter::getInstance()->removeAllObservers(&target_);
        for (engine::EventListener* l : listeners_) dispatcher()->removeEventListener(l);
    }

    // The entry is recorded before the extra callback runs, so whatever that callback pushes or
    // checks comes after it in the list.
    void observe(const std::string& name, std::function<void(engine::Ref*)> extra = nullptr) {
        engine::NotificationCenter::getInstance()->addObserver(
            &target_,
            [this, name, extra](engine::Ref* object) {
                heard.push_back("n:" + name);
                objects.push_back(object);
                if (extra)
                    extra(object);
            },
            name);
    }

    // Keeps the listener as well as registering it: with a fixed priority it is tied to no node,
    // so the destructor has to remove it by pointer.
    void listen(const std::string& name, std::function<void()> extra = nullptr) {
        auto* listener =
            engine::EventListenerCustom::create(name, [this, name, extra](engine::EventCustom* event) {
                heard.push_back("e:" + name);
                userData.push_back(event->getUserData());
                if (extra)
                    extra();
            });
        dispatcher()->addEventListenerWithFixedPriority(listener, 1);
        listeners_.push_back(listener);
    }

    std::vector<std::string> heard;
    std::vector<engine::Ref*> objects;
    std::vector<void*> userData;

  private:
    // An empty object that serves only as the observer's identity, so that one call can remove all
    // its registrations.
    struct Target : engine::Ref {};
    static engine::EventDispatcher* dispatcher() {
        return engine::Director::getInstance()->getEventDispatcher();
    }

    Target target_;
    std::vector<engine::EventListener*> listeners_;
};

TEST(NotificationQueueTest, PostsNotificationsBeforeEventsEachInArrivalOrder) {
    QueueRecorder recorder;
    recorder.observe("first");
    recorder.observe("second");
    recorder.listen("event_a");
    recorder.listen("event_b");
    int data = 0;

    // The two kinds are pushed alternately, event first, so the expected order can only come from
    // sorting by kind and not from arrival alone.
    NotificationQueue::pushEvent("event_a", &data, false);
    NotificationQueue::pushNotification("first", nullptr, false);
    NotificationQueue::pushEvent("event_b", nullptr, false);
    NotificationQueue::pushNotification("second", nullptr, false);
    EXPECT_TRUE(recorder.heard.empty()) << "nothing runs before the drain";

    NotificationQueue::postAll();
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"n:first", "n:second", "e:event_a", "e:event_b"}));
    // User data arrives as the same pointer that was pushed, and null stays null.
    EXPECT_EQ(recorder.userData, (std::vector<void*>{&data, nullptr}));

    recorder.heard.clear();
    NotificationQueue::postAll();
    EXPECT_TRUE(recorder.heard.empty()) << "each entry is handled once";
}

TEST(NotificationQueueTest, EntriesPushedDuringTheDrainAreHandledInTheSameDrain) {
    QueueRecorder recorder;
    // The event is pushed before the notification here, yet "second" must be heard first:
    // notifications added during the drain still go ahead of the waiting events.
    recorder.observe("first", [](engine::Ref*) {
        NotificationQueue::pushEvent("from_observer", nullptr, false);
        NotificationQueue::pushNotification("second", nullptr, false);
    });
    recorder.observe("second");
    recorder.listen("queued_event", [] { NotificationQueue::pushEvent("from_listener", nullptr, false); });
    recorder.listen("from_observer");
    recorder.listen("from_listener");

    NotificationQueue::pushEvent("queued_event", nullptr, false);
    NotificationQueue::pushNotification("first", nullptr, false);
    NotificationQueue::postAll();

    // "from_observer" was pushed while notifications were being posted, so it stands behind
    // "queued_event". "from_listener" is pushed only when "queued_event" runs and comes last. A
    // drain that fixed its length at the start would miss these.
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"n:first", "n:second", "e:queued_event",
                                                        "e:from_observer", "e:from_listener"}));
}

TEST(NotificationQueueTest, ReleasesOwnedObjectsAfterTheirObserversRan) {
    QueueRecorder recorder;
    // The test owns the payload, and the wrapper gets only a bare pointer to it.
    auto value = std::make_unique<Json::Value>("payload");
    // Starts as true, so the check below also fails if the observer never runs.
    bool destroyedDuringPost = true;
    bool destroyed = false;
    recorder.observe("owned", [&](engine::Ref* object) {
        destroyedDuringPost = destroyed;
        EXPECT_EQ(static_cast<Json::Value*>(static_cast<PointerWrapper*>(object)->getValue())->asString(),
                  "payload");
    });
    recorder.observe("null_owned");

    // Passing true hands the reference from new to the queue, so the test must not use or release
    // the wrapper afterwards.
    NotificationQueue::pushNotification("owned", new TrackedWrapper(value.get(), &destroyed), true);
    // Owning a null object leaves nothing to release, but the notification must still be
    // delivered.
    NotificationQueue::pushNotification("null_owned", nullptr, true);
    NotificationQueue::postAll();

    EXPECT_FALSE(destroyedDuringPost);
    EXPECT_TRUE(destroyed) << "the queue's reference was the only one";
    EXPECT_EQ(value->asString(), "payload") << "the wrapped value is not freed with the wrapper";
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"n:owned", "n:null_owned"}));
    EXPECT_EQ(recorder.objects.back(), nullptr);
}

TEST(NotificationQueueTest, KeepsObjectsItDoesNotOwn) {
    QueueRecorder recorder;
    recorder.observe("borrowed");
    bool destroyed = false;
    auto* wrapper = new TrackedWrapper(nullptr, &destroyed);

    NotificationQueue::pushNotification("borrowed", wrapper, false);
    NotificationQueue::postAll();

    EXPECT_FALSE(destroyed);
    // The one reference is still the test's own, so the queue has left the count as it found it.
    // The test gives it up with the release below.
    EXPECT_EQ(wrapper->getReferenceCount(), 1u);
    EXPECT_EQ(recorder.objects, (std::vector<engine::Ref*>{wrapper}));
    wrapper->release();
}

TEST(NotificationQueueTest, ImmediateEventsRunBeforePushReturnsQueuedOnesAtTheDrain) {
    QueueRecorder recorder;
    recorder.listen("now");
    recorder.listen("later");

    NotificationQueue::pushEvent("now", nullptr, true);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"e:now"}));

    NotificationQueue::pushEvent("later", nullptr, false);
    // Still one entry: the push has only queued the event.
    EXPECT_EQ(recorder.heard.size(), 1u);
    NotificationQueue::postAll();
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"e:now", "e:later"}));
}

TEST(NotificationQueueTest, KeepsEachThreadsOrderAndPostsAllNotificationsBeforeEvents) {
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 500;
    // Filled only from callbacks that postAll runs on this thread, so neither this nor the list of
    // kinds needs a lock.
    std::vector<std::vector<int>> seen(THREADS);
    std::vector<std::unique_ptr<int>> ids;
    struct Target : engine::Ref {
    } target;
    std::vector<std::string> kinds;
    for (int t = 0; t < THREADS; ++t) {
        ids.push_back(std::make_unique<int>(t));
        engine::NotificationCenter::getInstance()->addObserver(
            &target,
            [&seen, &kinds, t](engine::Ref* object) {
                seen[t].push_back(*static_cast<int*>(static_cast<PointerWrapper*>(object)->getValue()));
                kinds.push_back("n");
            },
            "thread_" + std::to_string(t));
    }
    auto* listener = engine::EventListenerCustom::create(
        "worker_event", [&kinds](engine::EventCustom*) { kinds.push_back("e"); });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // Each thread pushes numbered notifications interleaved with events.
    std::vector<std::vector<std::unique_ptr<int>>> values(THREADS);
    // The numbers are created before the threads start and stay owned here. The wrappers hold bare
    // pointers to them, so they must live until the drain is over.
    for (int t = 0; t < THREADS; ++t)
        for (int i = 0; i < PER_THREAD; ++i) values[t].push_back(std::make_unique<int>(i));
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t)
        workers.emplace_back([t, &values] {
            std::string name = "thread_" + std::to_string(t);
            for (int i = 0; i < PER_THREAD; ++i) {
                // The worker gives the wrapper away at once. From here on only the queue holds it,
                // and it is released during the drain on the main thread.
                NotificationQueue::pushNotification(name.c_str(), new PointerWrapper(values[t][i].get()),
                                                    true);
                NotificationQueue::pushEvent("worker_event", nullptr, false);
            }
        });
    // All pushes must be finished before the drain, or the exact counts below would depend on
    // timing.
    for (std::thread& w : workers) w.join();

    NotificationQueue::postAll();
    for (int t = 0; t < THREADS; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(PER_THREAD));
        // Order is promised only within one thread; how the threads interleave is left open, which
        // is why each has its own list.
        for (int i = 0; i < PER_THREAD; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
    ASSERT_EQ(kinds.size(), static_cast<size_t>(2 * THREADS * PER_THREAD));
    // With 4 threads and 500 pushes each there are 4000 entries, and the first 2000 must all be
    // notifications, although the workers pushed both kinds in turn.
    EXPECT_EQ(std::count(kinds.begin(), kinds.begin() + THREADS * PER_THREAD, "n"), THREADS * PER_THREAD);
    // The callbacks hold references to locals of this test, so both registrations have to go
    // before it returns.
    engine::NotificationCenter::getInstance()->removeAllObservers(&target);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

// A full queue of wrapped JSON payloads, as push messages and worker results fill it, drained
// by one frame's postAll.
class QueuedNotificationsFixture : public ::testing::Test {
  protected:
    static constexpr int COUNT = 10000;

    // The observer reads the number and then deletes the payload, so an entry delivered twice
    // would touch freed memory.
    void SetUp() override {
        engine::NotificationCenter::getInstance()->addObserver(
            &target_,
            [this](engine::Ref* object) {
                auto* payload = static_cast<Json::Value*>(static_cast<PointerWrapper*>(object)->getValue());
                received_.push_back((*payload)["n"].asInt());
                delete payload;  // the consumer frees the wrapped value
            },
            NAME);
    }

    void TearDown() override { engine::NotificationCenter::getInstance()->removeAllObservers(&target_); }

    // Neither the wrapper nor the queue frees a payload, so whatever is filled in must be drained
    // while the observer is registered, or it leaks. All wrappers share one flag, which therefore
    // shows that at least one was destroyed, not how many.
    void fill(int count) {
        for (int i = 0; i < count; ++i) {
            auto* payload = new Json::Value(Json::objectValue);
            (*payload)["n"] = i;
            NotificationQueue::pushNotification(NAME, new TrackedWrapper(payload, &destroyedFlag_), true);
        }
    }

    static constexpr const char* NAME = "match_notification_received";
    struct Target : engine::Ref {
    } target_;
    std::vector<int> received_;
    bool destroyedFlag_ = false;
};

TEST_F(QueuedNotificationsFixture, DrainsTenThousandNotificationsInOnePass) {
    fill(COUNT);
    NotificationQueue::postAll();

    ASSERT_EQ(received_.size(), static_cast<size_t>(COUNT));
    // Payload i was pushed as number i, so this checks order as well as completeness.
    for (int i = 0; i < COUNT; ++i) ASSERT_EQ(received_[i], i);
    EXPECT_TRUE(destroyedFlag_);
    // Emptied first, so that the second drain shows whether anything was left in the queue.
    received_.clear();
    NotificationQueue::postAll();
    EXPECT_TRUE(received_.empty());
}

}  // namespace
}  // namespace pool
