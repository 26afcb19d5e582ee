#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "engine/base/Types.h"

namespace engine {

class ActionManager;
class GLView;
class Scene;
class Scheduler;
class EventDispatcher;
class RenderQueue;

// Owns the main loop of the GUI thread. One frame (stepFrame): run the queued GUI-thread
// functions, apply a pending scene replacement, tick the scheduler (unless paused), draw when the
// frame differs from the last one drawn, drain the autorelease pool. The host calls stepFrame at
// the animation interval; tests call it by hand.
class Director {
public:
    static Director* getInstance();
    // Drops scenes, view, timers, listeners, queued functions and pooled objects: a clean process
    // state for the next test.
    static void resetForTests();

    GLView* getOpenGLView() const { return glView_; }
    void setOpenGLView(GLView* view);  // retains
    // The design resolution (the frame size while none is set).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    Scheduler* getScheduler() const { return scheduler_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    // Ticked by the scheduler before every other update and timer.
    ActionManager* getActionManager() const { return actionManager_.get(); }

    // The first scene shows at once; a replacement takes effect at the start of the next frame:
    // the old scene gets onExit, then cleanup, then is released.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }

    // While paused no timer, update or action runs; drawing and input go on. resume() may be
    // called from any thread (ads resume from the Java side); it takes effect at the next frame.
    void pause();
    void resume();
    bool isPaused() const { return paused_.load(); }

    // Asks the host to end the application after the current frame.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_.load(); }

    void stepFrame(float dt);
    unsigned int getTotalFrames() const { return totalFrames_; }

    // Drawing: the renderer gets the running scene's draw items (an empty queue while no scene
    // runs; no hook when headless) in each frame whose items differ from those it drew last
    // (RenderQueue::signature), or after setNeedsRedraw. An unchanged frame is not drawn: the
    // window keeps showing the last one. A new hook draws its first frame.
    using DrawHook = std::function<void(const RenderQueue&)>;
    void setDrawHook(DrawHook hook);
    // The next frame is drawn even if it looks like the last: what the window showed was lost
    // (exposed, resized) or is to be read back.
    void setNeedsRedraw() { needsRedraw_ = true; }
    // During the draw hook: whether the frame was asked for (setNeedsRedraw, a new hook), so
    // that what the window holds cannot be built on and the whole frame is to be drawn.
    bool isWholeFrameAsked() const { return wholeFrameAsked_; }
    // Whether the last stepFrame called the draw hook.
    bool drewLastFrame() const { return drewLastFrame_; }
    // Frames drawn since the start (or the last reset).
    unsigned int getDrawnFrames() const { return drawnFrames_; }

private:
    Director();
    ~Director();

    // Cleans up and releases a replacement that never showed.
    void dropPendingScene();

    GLView* glView_ = nullptr;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<ActionManager> actionManager_;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    double animationInterval_ = 1.0 / 60;
    std::atomic<bool> paused_{false};
    std::atomic<bool> ending_{false};
    unsigned int totalFrames_ = 0;
    DrawHook drawHook_;
    bool needsRedraw_ = true;
    bool wholeFrameAsked_ = false;
    bool drewLastFrame_ = false;
    uint64_t drawnSignature_ = 0;
    unsigned int drawnFrames_ = 0;
};

}  // namespace engine
