#include "core/ReferenceManager.h"

#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

namespace pool {

namespace {
const char* const SWEEP_KEY = "ReferenceManager::releaseAll";
constexpr float SWEEP_INTERVAL = 1.0f;
}  // namespace

ReferenceManager* ReferenceManager::getInstance() {
    // Created on first use from any thread (the initialisation is thread-safe) and kept for the
    // process, so no static-initialisation order can hand out a missing manager.
    static ReferenceManager* const instance = new ReferenceManager();
    return instance;
}

void ReferenceManager::autorelease(engine::Ref* object) {
    if (object == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(autoreleaseMutex_);
    objectsToAutorelease_.insert(object);
}

void ReferenceManager::release(engine::Ref* object) {
    if (object == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(releaseMutex_);
    objectsToRelease_.insert(object);
}

void ReferenceManager::start() {
    engine::Director::getInstance()->getScheduler()->schedule([this](float elapsed) { releaseAll(elapsed); },
                                                              this, SWEEP_INTERVAL, false, SWEEP_KEY);
}

void ReferenceManager::stop() { engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

void ReferenceManager::releaseAll(float /*elapsed*/) {
    std::set<engine::Ref*> toAutorelease;
    std::set<engine::Ref*> toRelease;
    {
        std::lock_guard<std::mutex> autoreleaseLock(autoreleaseMutex_);
        std::lock_guard<std::mutex> releaseLock(releaseMutex_);
        toAutorelease.swap(objectsToAutorelease_);
        toRelease.swap(objectsToRelease_);
    }
    // Outside the locks: a destructor run here may hand further objects over (they wait for the
    // next sweep) without deadlocking on its own set's lock.
    for (engine::Ref* object : toAutorelease) {
        object->autorelease();
    }
    for (engine::Ref* object : toRelease) {
        object->release();
    }
}

void ReferenceManager::resetForTests() {
    ReferenceManager* manager = getInstance();
    manager->stop();
    // What a previous test handed over is owned here: drop it rather than leak it.
    manager->releaseAll(0);
}

namespace {
const StaticReset processReset(ResetLayer::RELEASES, &ReferenceManager::resetForTests);
}  // namespace

}  // namespace pool
