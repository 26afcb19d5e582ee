/*
 * Checks a manager that takes over references from any thread and gives them up later in a sweep,
 * either by releasing them or by passing them to the autorelease pool. The sweep is called
 * directly through releaseAll or, once started, runs from the Director's frames. Manager, pool and
 * Director are shared between the tests.
 */
#include "core/ReferenceManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"

namespace pool {
namespace {

// Records where and whether it was destroyed; may hand another object over from its destructor.
class Tracked : public engine::Ref {
public:
    // Both pointers are written from the destructor and must outlive the object; a null thread
    // pointer means the thread is not recorded.
    explicit Tracked(bool* destroyed, std::thread::id* where = nullptr) : destroyed_(destroyed), where_(where) {}
    ~Tracked() override {
        *destroyed_ = true;
        if (where_ != nullptr) *where_ = std::this_thread::get_id();
        if (onDestroy) onDestroy();
    }
    std::function<void()> onDestroy;

private:
    bool* destroyed_;
    std::thread::id* where_;
};

// Advances engine time by hand, so the tests do not wait for real seconds.
void frame(float dt) { engine::Director::getInstance()->stepFrame(dt); }

TEST(ReferenceManagerTest, ObjectHandedOverTwiceIsAutoreleasedOnce) {
    bool destroyed = false;
    Tracked* object = new Tracked(&destroyed);
    // Makes two references: one to hand over and one that keeps the object alive for the checks.
    object->retain();
    ReferenceManager* manager = ReferenceManager::getInstance();
    manager->autorelease(object);
    manager->autorelease(object);
    manager->releaseAll(0);
    EXPECT_EQ(engine::AutoreleasePool::getInstance()->size(), 1u);
    // Autoreleased, not dropped: the reference goes at the end of the frame.
    EXPECT_EQ(object->getReferenceCount(), 2u);
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    // The pool staying empty shows that the manager forgot the object after the first sweep.
    manager->releaseAll(0);
    EXPECT_EQ(engine::AutoreleasePool::getInstance()->size(), 0u);
    EXPECT_FALSE(destroyed);
    object->release();
    EXPECT_TRUE(destroyed);
}

TEST(ReferenceManagerTest, LastReferenceHandedOverByAWorkerDiesOnTheGuiThread) {
    bool destroyed = false;
    std::thread::id where;
    Tracked* object = new Tracked(&destroyed, &where);
    std::thread worker([object] { ReferenceManager::getInstance()->release(object); });
    worker.join();
    // The worker has finished, yet the object lives: release only handed it over.
    EXPECT_FALSE(destroyed);
    ReferenceManager::getInstance()->releaseAll(0);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(ReferenceManagerTest, SweepRunsEverySecondWhileStarted) {
    bool autoreleased = false;
    bool released = false;
    ReferenceManager* manager = ReferenceManager::getInstance();
    manager->start();
    // The only reference goes to the manager, so the flag turns true as soon as it is given up.
    manager->autorelease(new Tracked(&autoreleased));
    manager->release(new Tracked(&released));
    manager->release(nullptr);
    manager->autorelease(nullptr);
    frame(0.9f);
    EXPECT_FALSE(autoreleased);
    EXPECT_FALSE(released);
    // Brings the total to one second. The autoreleased object dies in the same frame, as the pool
    // is emptied at its end.
    frame(0.1f);
    EXPECT_TRUE(autoreleased);
    EXPECT_TRUE(released);
}

TEST(ReferenceManagerTest, ObjectsHandedOverWhileStoppedGoAtTheFirstSweepAfterStart) {
    ReferenceManager* manager = ReferenceManager::getInstance();
    manager->start();
    frame(0.5f);
    manager->stop();
    bool destroyed = false;
    manager->release(new Tracked(&destroyed));
    frame(3.0f);
    EXPECT_FALSE(destroyed);
    manager->start();
    // The half second before the stop must not count: if it did, this frame would complete a full
    // second and sweep too early.
    frame(0.5f);
    EXPECT_FALSE(destroyed);
    frame(0.5f);
    EXPECT_TRUE(destroyed);
}

TEST(ReferenceManagerTest, ObjectHandedOverByADestructorDuringTheSweepWaitsForTheNextOne) {
    bool first = false;
    bool second = false;
    Tracked* later = new Tracked(&second);
    Tracked* object = new Tracked(&first);
    // Hands over another object from inside the running sweep, so the manager's list must tolerate
    // being added to while it is worked through.
    object->onDestroy = [later] { ReferenceManager::getInstance()->release(later); };
    ReferenceManager::getInstance()->release(object);
    ReferenceManager::getInstance()->releaseAll(0);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    ReferenceManager::getInstance()->releaseAll(0);
    EXPECT_TRUE(second);
}

}  // namespace
}  // namespace pool
