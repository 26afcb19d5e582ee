#include "core/BackgroundTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "core/NotificationQueue.h"
#include "core/ReferenceManager.h"
#include "engine/base/Director.h"
#include "engine/event/NotificationCenter.h"

namespace pool {
namespace {

const char* const DONE = "background_task_test_done";

class Target : public engine::Ref {
public:
    explicit Target(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Target() override {
        if (destroyed_ != nullptr) *destroyed_ = true;
    }
    void work(engine::Node* node, void* data) {
        node_ = node;
        data_ = data;
        thread_ = std::this_thread::get_id();
        calls_.fetch_add(1);
    }
    engine::Node* node_ = reinterpret_cast<engine::Node*>(1);
    void* data_ = nullptr;
    std::thread::id thread_;
    std::atomic<int> calls_{0};

private:
    bool* destroyed_;
};

// Only counts, so that several workers may call it at once.
class Counter : public engine::Ref {
public:
    void count(engine::Node*, void*) { calls.fetch_add(1); }
    std::atomic<int> calls{0};
};

class Data : public engine::Ref {
public:
    explicit Data(bool* destroyed) : destroyed_(destroyed) {}
    ~Data() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

// Counts the posts of DONE and the object they carried.
class Listener : public engine::Ref {
public:
    Listener() {
        engine::NotificationCenter::getInstance()->addObserver(
            this,
            [this](engine::Ref* object) {
                ++posts;
                object_ = object;
            },
            DONE);
    }
    int posts = 0;
    engine::Ref* object_ = nullptr;
};

// One GUI-thread frame: the view's drain of the queue, then the engine's frame (sweep timer and
// the end-of-frame autorelease drain).
void frame(float dt) {
    NotificationQueue::postAll();
    engine::Director::getInstance()->stepFrame(dt);
}

// Drives GUI-thread frames until the worker has done its part; bounded so a fault fails the test.
bool driveUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
        frame(0.1f);
    }
    return true;
}

class BackgroundTaskTest : public ::testing::Test {
protected:
    void SetUp() override { ReferenceManager::getInstance()->start(); }
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(listener_);
        listener_->release();
    }
    Listener* listener_ = new Listener;
};

TEST_F(BackgroundTaskTest, RunCallsTheFunctionOnAWorkerAndPostsWithTheTargetOnTheGuiThread) {
    bool targetGone = false;
    bool dataGone = false;
    Target* target = new Target(&targetGone);
    Data* data = new Data(&dataGone);
    BackgroundTask::create(target, &Target::work, data, DONE)->run();
    data->release();  // the task keeps its own reference

    // Posted, and the task gone with its references: the test's own is the only one left.
    ASSERT_TRUE(driveUntil([&] { return listener_->posts > 0 && target->getReferenceCount() == 1 && dataGone; }));
    EXPECT_EQ(listener_->posts, 1);
    EXPECT_EQ(listener_->object_, target);
    EXPECT_EQ(target->calls_.load(), 1);
    EXPECT_EQ(target->node_, nullptr);
    EXPECT_EQ(target->data_, static_cast<void*>(static_cast<engine::Ref*>(data)));
    EXPECT_NE(target->thread_, std::this_thread::get_id());
    EXPECT_FALSE(targetGone);
    target->release();
    EXPECT_TRUE(targetGone);
}

TEST_F(BackgroundTaskTest, RunImmediatePostsAtTheNextDrainNotDuringTheCall) {
    Target* target = new Target;
    BackgroundTask::create(target, &Target::work, DONE)->runImmediate();
    EXPECT_EQ(target->calls_.load(), 1);
    EXPECT_EQ(target->thread_, std::this_thread::get_id());
    EXPECT_EQ(target->data_, nullptr);
    EXPECT_EQ(listener_->posts, 0);
    // The test's, the queued notification's and the handed-over task's.
    EXPECT_EQ(target->getReferenceCount(), 3u);

    NotificationQueue::postAll();
    EXPECT_EQ(listener_->posts, 1);
    EXPECT_EQ(listener_->object_, target);
    EXPECT_EQ(target->getReferenceCount(), 2u);

    // The task goes at the first sweep (1.0 s after start) and the end of that frame.
    frame(0.5f);
    EXPECT_EQ(target->getReferenceCount(), 2u);
    frame(0.5f);
    EXPECT_EQ(target->getReferenceCount(), 1u);
    target->release();
}

TEST_F(BackgroundTaskTest, TaskWithoutANamePostsNothingAndLeavesTheTargetAsItWas) {
    bool targetGone = false;
    Target* target = new Target(&targetGone);
    BackgroundTask::create(target, &Target::work, nullptr)->run();
    ASSERT_TRUE(driveUntil([&] { return target->calls_.load() == 1 && target->getReferenceCount() == 1; }));
    frame(1.0f);
    EXPECT_EQ(target->getReferenceCount(), 1u);
    EXPECT_EQ(listener_->posts, 0);
    target->release();
    EXPECT_TRUE(targetGone);
}

TEST_F(BackgroundTaskTest, SeveralTasksRunSideBySide) {
    constexpr int TASKS = 16;
    Counter* target = new Counter;
    for (int i = 0; i < TASKS; ++i) {
        BackgroundTask::create(target, &Counter::count, DONE)->run();
    }
    ASSERT_TRUE(driveUntil([&] { return listener_->posts == TASKS && target->getReferenceCount() == 1; }));
    EXPECT_EQ(target->calls.load(), TASKS);
    target->release();
}

}  // namespace
}  // namespace pool
