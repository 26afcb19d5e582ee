/*
 * Runs the SDL platform layer headless and checks what the engine sees of it: window and key
 * events, frame timing, drawing, touches and typed text. Input tests build SDL events by hand and
 * pass them to handleEvent, then compare what listeners, hooks or a text field recorded. Timing
 * tests put a callback on the Director's scheduler and run the loop against a fake clock, so
 * sleeps and frame times can be worked out in advance. The Director is one shared instance in
 * which platforms, views, listeners and callbacks meet, so a test reaches them without passing
 * them around.
 */
#include "engine/sdl/SdlPlatform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/event/Touch.h"
#include "engine/scene/IMEDelegate.h"
#include "engine/scene/IMEDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/render/RenderQueue.h"

namespace {

using engine::Director;
using engine::EventKeyboard;
using engine::SdlPlatform;

// The test that uses it never hands it to the platform: constructing one is enough for its hooks
// to be called, so it has to exist before the events are sent.
class RecordingApplication : public engine::Application {
  public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { hooks.push_back("background"); }
    void applicationWillEnterForeground() override { hooks.push_back("foreground"); }
    std::vector<std::string> hooks;
};

// Time that moves only when the loop sleeps or a frame does work.
struct FakeTime {
    // In seconds, like the sleeps. The tests compare differences, so the start value itself does
    // not matter.
    double now = 100;
    std::vector<double> sleeps;
    // Both functions hold a pointer to this object, so it must stay in place and outlive a
    // platform built with them. A sleep moves the time by exactly what was asked for, which makes
    // the expected frame times computable.
    SdlPlatform::Clock clock() {
        return {[this] { return now; },
                [this](double s) {
                    sleeps.push_back(s);
                    now += s;
                }};
    }
};

class SdlPlatformTest : public ::testing::Test {
  protected:
    // The window size is left at the settings' default, which the first test expects to be
    // 1280x720. A failed init is a fatal failure, so the test body does not run on a platform that
    // never started.
    void SetUp() override {
        SdlPlatform::Settings settings;
        settings.headless = true;
        platform = std::make_unique<SdlPlatform>(settings, time.clock());
        ASSERT_TRUE(platform->init()) << platform->getError();
    }

    // Each frame costs `work` seconds and records the dt it was given; `onFrame` runs inside it.
    void simulateFrames(double work, const std::function<void(int frame)>& onFrame = {}) {
        // Scheduled under the fixture's address, the key by which unscheduleUpdate(this) takes it
        // off again. work and onFrame are copied, as the parameters are gone by the time the
        // frames run.
        Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false, [=, this](float dt) {
            // Recorded first, so that the size of dts is this frame's number, counted from 1, when
            // onFrame is called.
            dts.push_back(dt);
            time.now += work;
            if (onFrame)
                onFrame(static_cast<int>(dts.size()));
        });
    }

    // data1 and data2 mean what SDL gives them for the kind of event: width and height for a size
    // change, the position for a move.
    SDL_Event windowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        event.window.data1 = data1;
        event.window.data2 = data2;
        return event;
    }

    // Declared before the platform and so destroyed after it, because the platform's clock points
    // into this object.
    FakeTime time;
    std::unique_ptr<SdlPlatform> platform;
    std::vector<float> dts;
};

TEST_F(SdlPlatformTest, HeadlessWindowHasTheRequestedSizeOnAnOffscreenDriver) {
    EXPECT_TRUE(platform->getVideoDriver() == "offscreen" || platform->getVideoDriver() == "dummy")
        << platform->getVideoDriver();
    EXPECT_EQ(platform->getWindowWidth(), 1280);
    EXPECT_EQ(platform->getWindowHeight(), 720);
}

TEST_F(SdlPlatformTest, EscapeAndTheBackKeyBecomeTheDevicesBackKey) {
    struct Key {
        int code;
        bool pressed;
    };
    std::vector<Key> received;
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](EventKeyboard::KeyCode code, engine::Event*) {
        received.push_back({static_cast<int>(code), true});
    };
    listener->onKeyReleased = [&](EventKeyboard::KeyCode code, engine::Event*) {
        received.push_back({static_cast<int>(code), false});
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    struct Case {
        SDL_Keycode sym;
        Uint32 type;
        bool dispatched;
    };
    // The last two cases are ordinary keys. Neither a press nor a release of one may reach the
    // keyboard listener, and backspace must not pass for the back key.
    const std::vector<Case> cases = {
        {SDLK_ESCAPE, SDL_KEYDOWN, true}, {SDLK_ESCAPE, SDL_KEYUP, true}, {SDLK_AC_BACK, SDL_KEYDOWN, true},
        {SDLK_AC_BACK, SDL_KEYUP, true},  {SDLK_a, SDL_KEYDOWN, false},   {SDLK_BACKSPACE, SDL_KEYUP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        // Emptied for each case, so that the size check below counts the events of this key alone.
        received.clear();
        SDL_Event event{};
        event.type = c.type;
        event.key.keysym.sym = c.sym;
        platform->handleEvent(event);
        if (!c.dispatched) {
            EXPECT_TRUE(received.empty());
            continue;
        }
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].code, static_cast<int>(EventKeyboard::KeyCode::KEY_BACK));
        EXPECT_EQ(received[0].pressed, c.type == SDL_KEYDOWN);
    }
}

TEST_F(SdlPlatformTest, MinimiseAndRestoreAlternateBackgroundAndForeground) {
    RecordingApplication app;
    // A restore without a minimise (a maximised window put back) is no return from the background.
    platform->handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    platform->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    // A second minimise in a row, like the second restore below, adds no hook: the six events of
    // this test give three entries.
    platform->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(platform->isInBackground());
    platform->handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    platform->handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    platform->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_EQ(app.hooks, (std::vector<std::string>{"background", "foreground", "background"}));
}

TEST_F(SdlPlatformTest, ResizeReportsTheNewSize) {
    std::vector<std::pair<int, int>> sizes;
    platform->setResizeCallback([&](int w, int h) { sizes.emplace_back(w, h); });
    platform->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768));
    // A move fills the same two fields as a size change, so the callback has to depend on the
    // event's kind: (5, 5) must not show up as a size.
    platform->handleEvent(windowEvent(SDL_WINDOWEVENT_MOVED, 5, 5));
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1024, 768}}));
}

TEST_F(SdlPlatformTest, FramesArePacedByTheAnimationIntervalReadEachFrame) {
    Director::getInstance()->setAnimationInterval(1.0 / 28);
    // Frame 1 begins at 100 s, works until 100.01 s and is followed by a sleep of 0.0257 s, so
    // frame 2 begins 1/28 s after it. Frame 2 sets 1/60 while it runs, and the sleep right after
    // it is already the shorter 0.0067 s.
    simulateFrames(0.01, [](int frame) {
        if (frame == 2)
            Director::getInstance()->setAnimationInterval(1.0 / 60);
    });
    EXPECT_EQ(platform->run(4), 4u);

    // No sleep after the last frame; the second frame's new interval paces from then on.
    ASSERT_EQ(time.sleeps.size(), 3u);
    EXPECT_NEAR(time.sleeps[0], 1.0 / 28 - 0.01, 1e-9);
    EXPECT_NEAR(time.sleeps[1], 1.0 / 60 - 0.01, 1e-9);
    EXPECT_NEAR(time.sleeps[2], 1.0 / 60 - 0.01, 1e-9);
    // Each frame gets the measured time since the previous frame began.
    ASSERT_EQ(dts.size(), 4u);
    // No frame came before the first one, so its dt is 0 and not the clock's reading of 100.
    EXPECT_FLOAT_EQ(dts[0], 0);
    EXPECT_NEAR(dts[1], 1.0 / 28, 1e-5);
    EXPECT_NEAR(dts[2], 1.0 / 60, 1e-5);
    EXPECT_NEAR(dts[3], 1.0 / 60, 1e-5);
}

TEST_F(SdlPlatformTest, ASlowFrameIsNotFollowedBySleepAndUnpacedRunsNeverSleep) {
    Director::getInstance()->setAnimationInterval(1.0 / 60);
    // 0.05 s of work is three times the interval of 1/60 s, so nothing is left to sleep. The whole
    // 0.05 s reaches the next frame as its dt, not cut down to the interval.
    simulateFrames(0.05);
    platform->run(3);
    EXPECT_TRUE(time.sleeps.empty());
    EXPECT_NEAR(dts.back(), 0.05, 1e-5);

    SdlPlatform::Settings unpaced;
    unpaced.headless = true;
    unpaced.paced = false;
    SdlPlatform fast(unpaced, time.clock());
    ASSERT_TRUE(fast.init()) << fast.getError();
    // The second platform steps the same Director, so the slow callback has to go first, or its
    // 0.05 s would still be added to the frames.
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    // With frames that cost nothing, a paced loop would have to sleep between them, so the empty
    // list below shows that pacing is off.
    simulateFrames(0.0);
    EXPECT_EQ(fast.run(5), 5u);
    EXPECT_TRUE(time.sleeps.empty());
}

// Frames are due at multiples of 1/60 s from the first one. Frame 1 works until 0.002 s, asks for
// 0.0147 s and wakes at 0.0207 s; frame 2 works until 0.0227 s and asks for only 0.0107 s, up to
// 0.0333 s, when frame 3 is due.
TEST_F(SdlPlatformTest, ALateWakeUpIsMadeUpByTheNextSleepSoFramesKeepTheirRate) {
    Director::getInstance()->setAnimationInterval(1.0 / 60);
    // Every sleep wakes 4 ms late, as on a busy machine.
    SdlPlatform late(SdlPlatform::Settings{"Pool", 1280, 720, true, true, false},
                     {[this] { return time.now; }, [this](double s) { time.now += s + 0.004; }});
    ASSERT_TRUE(late.init()) << late.getError();
    simulateFrames(0.002);
    const double start = time.now;
    late.run(61);
    // Sixty intervals lie between 61 frame starts, then come one late wake-up and one frame's
    // work: 1.006 s. Were each interval counted from the actual wake-up, the lateness would add up
    // to 60 * 0.004 s and the run would take 1.242 s.
    EXPECT_NEAR(time.now - start, 60.0 / 60 + 0.004 + 0.002, 1e-6) << "61 frames in a second";
}

TEST_F(SdlPlatformTest, AFixedStepAdvancesTheGameAlikeHoweverLongFramesTake) {
    SdlPlatform::Settings counted;
    counted.headless = true;
    counted.paced = false;
    counted.fixedStep = true;
    // Hides the fixture's member of the same name: the calls below go to this platform.
    SdlPlatform platform(counted, time.clock());
    ASSERT_TRUE(platform.init()) << platform.getError();
    double work = 0.001;
    // work is multiplied before it is added, so the four frames cost 0.01, 0.1, 1 and 10 s. The
    // clock moves by 11.11 s while the game time moves by four fixed steps.
    simulateFrames(0, [&](int) { time.now += work *= 10; });
    EXPECT_EQ(platform.run(4), 4u);
    EXPECT_TRUE(time.sleeps.empty());
    EXPECT_EQ(dts, std::vector<float>(4, static_cast<float>(SdlPlatform::FIXED_STEP)));
    EXPECT_NEAR(platform.getGameTime(), 4 * SdlPlatform::FIXED_STEP, 1e-9);

    // Switched to the window's timing: measured, and paced from a fresh schedule.
    dts.clear();
    // The same callback now costs 0.0001, 0.001 and 0.01 s in the three frames below.
    work = 0.00001;
    platform.setTiming(true, false);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(platform.stepFrame());
    EXPECT_NEAR(dts[2], Director::getInstance()->getAnimationInterval(), 1e-5);
    // Three steps have two gaps between them, hence two sleeps.
    EXPECT_EQ(time.sleeps.size(), 2u);
}

TEST_F(SdlPlatformTest, AnUnchangedFrameIsDrawnAgainOnlyWhenTheWindowLostIt) {
    Director::getInstance()->runWithScene(engine::Scene::create());
    int draws = 0;
    Director::getInstance()->setDrawHook([&](const engine::RenderQueue&) { ++draws; });
    platform->setTiming(false, true);
    platform->run(3);
    EXPECT_EQ(draws, 1);
    // Each of the three events brings one new draw, and the second frame of run(2) is skipped
    // again: 1 + 3 = 4. The size change names the size the window already has and still counts.
    for (Uint8 lost : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_SIZE_CHANGED}) {
        platform->handleEvent(windowEvent(lost, 1280, 720));
        platform->run(2);
    }
    EXPECT_EQ(draws, 4);
}

TEST_F(SdlPlatformTest, TheLoopEndsWhenTheDirectorEnds) {
    simulateFrames(0.001, [](int frame) {
        if (frame == 2)
            Director::getInstance()->end();
    });
    // Without a frame limit the loop runs until the Director ends. The frame that called end() is
    // counted too, so the result is 2.
    EXPECT_EQ(platform->run(), 2u);
}

TEST_F(SdlPlatformTest, ClosingTheWindowEndsTheApplicationBeforeAnotherFrame) {
    simulateFrames(0.001);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Goes through SDL's own queue and not through handleEvent, so the loop's polling is tested as
    // well. The event has to be taken before the first frame: no frame is counted and the callback
    // records nothing.
    ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
    EXPECT_EQ(platform->run(10), 0u);
    EXPECT_TRUE(Director::getInstance()->isEnding());
    EXPECT_TRUE(dts.empty());
}

// Every touch event a fixed-priority listener sees, as "began 0 (x,y)" in design points. The view
// maps the 1280x720 window onto a 2560x1440 design area.
struct TouchLog {
    std::vector<std::string> events;
    // The listener's callbacks point to this object, so it must stay where it was built and be
    // there while touches are sent.
    TouchLog() {
        engine::GLView* view = engine::GLView::create("Pool");
        view->setFrameSize(1280, 720);
        // One window point is two design points, and y is turned over, as window points count from
        // the top and design points from the bottom: (100, 20) becomes (200, 1440 - 40) = (200,
        // 1400).
        view->setDesignResolutionSize(2560, 1440, engine::ResolutionPolicy::SHOW_ALL);
        Director::getInstance()->setOpenGLView(view);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        auto record = [this](const char* kind) {
            return [this, kind](engine::Touch* touch, engine::Event*) {
                engine::Vec2 p = touch->getLocation();
                // Rounded to whole points, so that small float errors in the mapping do not change
                // the text compared.
                events.push_back(std::string(kind) + " " + std::to_string(touch->getId()) + " (" +
                                 std::to_string(static_cast<int>(std::lround(p.x))) + "," +
                                 std::to_string(static_cast<int>(std::lround(p.y))) + ")");
            };
        };
        // Returning true claims the touch, so that its later moves and its end are reported here
        // too.
        listener->onTouchBegan = [record](engine::Touch* touch, engine::Event* event) {
            record("began")(touch, event);
            return true;
        };
        listener->onTouchMoved = record("moved");
        listener->onTouchEnded = record("ended");
        listener->onTouchCancelled = record("cancelled");
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
};

// The defaults make a left click of an ordinary mouse. which can instead be SDL_TOUCH_MOUSEID,
// SDL's mark on mouse events it makes up from touches.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// x and y are fractions of the window from 0 to 1, not pixels as in the mouse events.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

TEST_F(SdlPlatformTest, TheLeftMouseButtonIsTouchZeroInDesignPoints) {
    TouchLog log;
    platform->handleEvent(mouseMotion(5, 5));  // no button: no touch
    platform->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 20, SDL_BUTTON_RIGHT));  // not the left
    platform->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 20));
    platform->handleEvent(mouseMotion(110, 40));
    // A press SDL derived from a finger. The finger sends events of its own, so taking this one as
    // well would count the touch twice; the log must show nothing at 999.
    platform->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 999, 999, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    platform->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 120, 60));
    // The button is up again, so this motion belongs to no touch and leaves no entry.
    platform->handleEvent(mouseMotion(130, 80));
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"began 0 (200,1400)", "moved 0 (220,1360)", "ended 0 (240,1320)"}));
}

TEST_F(SdlPlatformTest, AMouseDragCarriesItsStartAndPreviousPointsAsAFingerDoes) {
    // The table aims by the angle between the previous and the current point around the cue ball,
    // pulls the power bar by the distance from the start, and tells a tap from a drag by both.
    TouchLog log;
    std::vector<std::string> steps;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    auto point = [](const engine::Vec2& p) {
        // False positives of GCC 12 at -O3: -Wrestrict and -Wstringop-overflow inside std::string's operator+.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
        return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + "," +
               std::to_string(static_cast<int>(std::lround(p.y))) + ")";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    };
    auto record = [&](const char* kind) {
        // kind is copied because it is a parameter of the outer lambda and gone when the handler
        // runs. steps and point belong to the test itself and can be held by reference.
        return [&, kind](engine::Touch* touch, engine::Event*) {
            steps.push_back(std::string(kind) + " start " + point(touch->getStartLocation()) + " previous " +
                            point(touch->getPreviousLocation()) + " now " + point(touch->getLocation()));
        };
    };
    listener->onTouchBegan = [&](engine::Touch* touch, engine::Event* event) {
        record("began")(touch, event);
        return true;
    };
    listener->onTouchMoved = record("moved");
    listener->onTouchEnded = record("ended");
    // Priority -1 comes before the 1 of the log's listener. As this listener also swallows what it
    // claims, the log stays empty, which the last check relies on.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);

    platform->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    platform->handleEvent(mouseMotion(110, 100));
    platform->handleEvent(mouseMotion(110, 120));
    // The release comes at a point no motion reported. It has to carry that point as its own,
    // (230, 1180), with the last motion's (220, 1200) as the previous one.
    platform->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 115, 130));
    // A click without motion is a tap: down and up at one point.
    platform->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 300, 200));
    platform->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 300, 200));
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "began start (200,1240) previous (200,1240) now (200,1240)",
                         "moved start (200,1240) previous (200,1240) now (220,1240)",
                         "moved start (200,1240) previous (220,1240) now (220,1200)",
                         "ended start (200,1240) previous (220,1200) now (230,1180)",
                         "began start (600,1040) previous (600,1040) now (600,1040)",
                         "ended start (600,1040) previous (600,1040) now (600,1040)",
                     }));
    EXPECT_TRUE(log.events.empty()) << "the claimed touches were swallowed before the later listener";
}

TEST_F(SdlPlatformTest, FingersAreTouchesNumberedByTheLowestFreeIndex) {
    TouchLog log;
    // SDL's finger ids are arbitrary numbers and are mapped to small ones: 71 gets 0 and 72 gets
    // 1, and once 71 is lifted, 73 gets 0 while 72 keeps 1.
    platform->handleEvent(finger(SDL_FINGERDOWN, 71, 0.5f, 0.5f));
    platform->handleEvent(finger(SDL_FINGERDOWN, 72, 0.25f, 0.0f));
    platform->handleEvent(finger(SDL_FINGERUP, 71, 0.5f, 0.5f));
    platform->handleEvent(finger(SDL_FINGERDOWN, 73, 1.0f, 1.0f));  // takes the freed 0
    platform->handleEvent(finger(SDL_FINGERMOTION, 99, 0, 0));      // an unknown finger
    EXPECT_EQ(log.events, (std::vector<std::string>{"began 0 (1280,720)", "began 1 (640,1440)",
                                                    "ended 0 (1280,720)", "began 0 (2560,0)"}));

    log.events.clear();
    // Fingers 72 and 73 are still down here, hence two events.
    platform->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_EQ(log.events.size(), 2u) << "leaving the screen cancels the touches that are down";
    // rfind with position 0 matches only at the start of the string, so this tests the prefix. The
    // order of the two cancellations is left open.
    for (const std::string& e : log.events) EXPECT_EQ(e.rfind("cancelled", 0), 0u) << e;
}

class RecordingField : public engine::IMEDelegate {
  public:
    // Both questions are answered with yes, so that attaching and detaching are not refused by the
    // field.
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, size_t length) override {
        // Built from the pointer and the length, so it does not depend on a terminating zero.
        edits.push_back("insert " + std::string(text, length));
    }
    void deleteBackward() override { edits.push_back("delete"); }
    void moveCursorOffset(int offset) override { edits.push_back("move " + std::to_string(offset)); }
    void keyEnterClicked() override { edits.push_back("enter"); }
    std::vector<std::string> edits;
};

SDL_Event keyDown(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

TEST_F(SdlPlatformTest, TypingReachesTheTextFieldThatHoldsTheKeyboard) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // Two characters in three bytes of UTF-8: the accented letter takes two, C3 A9. The text must
    // arrive in one piece with its bytes unchanged.
    SDL_strlcpy(typed.text.text, "\u00e9a", sizeof(typed.text.text));

    RecordingField field;
    platform->handleEvent(typed);  // no field holds the keyboard yet
    platform->handleEvent(keyDown(SDLK_BACKSPACE));
    EXPECT_TRUE(field.edits.empty());

    ASSERT_TRUE(field.attachWithIME());
    platform->handleEvent(typed);
    // The press of the a key adds no edit, since letters arrive as text input and would otherwise
    // be typed twice. Return gives two edits, a line break and then the enter call.
    for (SDL_Keycode key : {SDLK_BACKSPACE, SDLK_LEFT, SDLK_RIGHT, SDLK_a, SDLK_RETURN})
        platform->handleEvent(keyDown(key));
    // The literal is split after A9 because a hex escape takes in all the hex digits that follow,
    // and the letter a is one of them.
    EXPECT_EQ(field.edits, (std::vector<std::string>{"insert \xC3\xA9"
                                                     "a",
                                                     "delete", "move -1", "move 1", "insert \n", "enter"}));
    // Gives the keyboard up while the field still exists, as it is a local of this test.
    field.detachWithIME();
}

}  // namespace
