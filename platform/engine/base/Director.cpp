#include "engine/base/Director.h"

#include <cstring>
#include <limits>
#include <utility>

#include "engine/action/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/NotificationCenter.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/IMEDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/res/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {
constexpr double DEFAULT_ANIMATION_INTERVAL = 1.0 / 60;
// Actions run before every other update and timer of a frame.
constexpr int ACTION_MANAGER_PRIORITY = std::numeric_limits<int>::min();

void tickActions(Scheduler& scheduler, ActionManager* manager) {
    scheduler.scheduleUpdate(manager, ACTION_MANAGER_PRIORITY, false,
                             [manager](float dt) { manager->update(dt); });
}
uint64_t viewSignature(const GLView* view) {
    if (!view) return 0;
    const Size frame = view->getFrameSize(), design = view->getDesignResolutionSize();
    const float values[] = {frame.width, frame.height, design.width, design.height, view->getScaleX(),
                            view->getScaleY()};
    uint64_t hash = 0x9e3779b97f4a7c15ULL;
    for (float v : values) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        hash = (hash ^ bits) * 0x100000001b3ULL;
    }
    return hash;
}
}  // namespace

Director* Director::getInstance() {
    // Deliberately never destroyed: nodes released during exit still reach the scheduler and the
    // dispatcher from their destructors.
    static Director* const instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      actionManager_(std::make_unique<ActionManager>()) {
    tickActions(*scheduler_, actionManager_.get());
}

Director::~Director() {
    if (nextScene_) nextScene_->release();
    if (runningScene_) runningScene_->release();
    if (glView_) glView_->release();
}

void Director::resetForTests() {
    Director* d = getInstance();
    // First, so that text fields dying below call no keyboard hook of the previous test.
    IMEDispatcher::getInstance()->resetForTests();
    d->dropPendingScene();
    if (Scene* running = d->runningScene_) {
        d->runningScene_ = nullptr;
        if (running->isRunning()) running->onExit();
        running->cleanup();
        running->release();
    }
    if (GLView* view = d->glView_) {
        d->glView_ = nullptr;
        view->release();
    }
    // Pooled objects may be nodes that unschedule themselves, so drain before the scheduler goes.
    AutoreleasePool* pool = AutoreleasePool::getInstance();
    while (pool->size() > 0) pool->clear();
    NotificationCenter::getInstance()->removeEverything();
    SpriteFrameCache::getInstance()->resetForTests();  // waits for its loader: it posts to the scheduler
    TextureCache::getInstance()->resetForTests();
    // Install the fresh services before the old ones die: objects released by dying callbacks
    // unregister from whatever the director holds at that moment.
    std::unique_ptr<Scheduler> oldScheduler = std::exchange(d->scheduler_, std::make_unique<Scheduler>());
    std::unique_ptr<EventDispatcher> oldDispatcher =
        std::exchange(d->eventDispatcher_, std::make_unique<EventDispatcher>());
    std::unique_ptr<ActionManager> oldActions = std::exchange(d->actionManager_, std::make_unique<ActionManager>());
    tickActions(*d->scheduler_, d->actionManager_.get());
    oldActions.reset();
    oldScheduler.reset();
    oldDispatcher.reset();
    while (pool->size() > 0) pool->clear();
    d->animationInterval_ = DEFAULT_ANIMATION_INTERVAL;
    d->paused_ = false;
    d->ending_ = false;
    d->totalFrames_ = 0;
    d->drawHook_ = nullptr;
    d->needsRedraw_ = true;
    d->drewLastFrame_ = false;
    d->drawnFrames_ = 0;
}

void Director::setOpenGLView(GLView* view) {
    if (view == glView_) return;
    if (view) view->retain();
    if (glView_) glView_->release();
    glView_ = view;
}

Size Director::getWinSize() const {
    if (!glView_) return Size::ZERO;
    Size design = glView_->getDesignResolutionSize();
    if (design.width > 0 && design.height > 0) return design;
    return glView_->getFrameSize();
}

Size Director::getVisibleSize() const {
    return glView_ ? glView_->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const {
    return glView_ ? glView_->getVisibleOrigin() : Vec2::ZERO;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director: runWithScene without a scene");
        return;
    }
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    runningScene_ = scene;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director: replaceScene without a scene");
        return;
    }
    if (!runningScene_) {
        runWithScene(scene);
        return;
    }
    if (scene == nextScene_) return;
    // The latest request wins, also over one still pending.
    dropPendingScene();
    if (scene == runningScene_) return;
    scene->retain();
    nextScene_ = scene;
}

void Director::dropPendingScene() {
    Scene* dropped = std::exchange(nextScene_, nullptr);
    if (!dropped) return;
    // It never ran, but actions and timers started on it hold it; they go with it.
    dropped->cleanup();
    dropped->release();
}

void Director::setDrawHook(DrawHook hook) {
    drawHook_ = std::move(hook);
    needsRedraw_ = true;
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) animationInterval_ = seconds;
}

void Director::pause() {
    paused_ = true;
}

void Director::resume() {
    paused_ = false;
}

void Director::stepFrame(float dt) {
    scheduler_->runQueuedFunctions();

    if (nextScene_) {
        // The old scene is still the running one while it exits.
        if (Scene* old = runningScene_) {
            old->onExit();
            old->cleanup();
            runningScene_ = nullptr;
            old->release();
        }
        runningScene_ = nextScene_;
        nextScene_ = nullptr;
        runningScene_->onEnter();
    }

    if (!paused_) scheduler_->update(dt);

    drewLastFrame_ = false;
    if (drawHook_) {
        RenderQueue queue;
        if (runningScene_)
            runningScene_->visit(queue, AffineTransform::IDENTITY);
        // The view's mapping to pixels decides the picture as much as the items do.
        const uint64_t signature = queue.signature() ^ viewSignature(glView_);
        if (needsRedraw_ || signature != drawnSignature_) {
            wholeFrameAsked_ = needsRedraw_;
            needsRedraw_ = false;
            drawnSignature_ = signature;
            drewLastFrame_ = true;
            ++drawnFrames_;
            drawHook_(queue);
        }
    }

    AutoreleasePool::getInstance()->clear();
    ++totalFrames_;
}

}  // namespace engine
