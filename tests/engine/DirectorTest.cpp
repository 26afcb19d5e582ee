/*
 * Checks the director's frame loop and what depends on it. A frame runs the functions queued for
 * the main thread, then brings in a pending scene, then runs the timers, draws, and last empties
 * the autorelease pool. Test scenes and objects write their life cycle into a shared journal, so
 * the tests can compare both the order and the number of events. Further tests cover pausing,
 * superseded scenes, skipped drawing, the window size and the full reset.
 */
#include "engine/base/Director.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/action/ActionInterval.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/GLView.h"
#include "engine/base/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/NotificationCenter.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Shared by the whole program because destructors write here too, after a test has lost its
// pointer to the object. Each test starts by clearing it.
std::vector<std::string> journal;

// A scene that writes its life cycle into the journal.
class JournalScene : public Scene {
public:
    // The scene starts out owned by the autorelease pool. Unless the director or a test retains
    // it, it is destroyed when the pool is next emptied.
    static JournalScene* create(const std::string& name) {
        auto* scene = new JournalScene(name);
        scene->autorelease();
        return scene;
    }
    ~JournalScene() override { journal.push_back("destroy " + name_); }
    // Entering is noted after the base class has finished, exiting and cleaning up before it
    // starts, so a scene's own entries frame the work of its children.
    void onEnter() override {
        Scene::onEnter();
        journal.push_back("enter " + name_);
    }
    void onExit() override {
        journal.push_back("exit " + name_);
        Scene::onExit();
    }
    void cleanup() override {
        journal.push_back("cleanup " + name_);
        Scene::cleanup();
    }

private:
    explicit JournalScene(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

// A bare reference-counted object whose only trace is its destruction, used to see when the pool
// lets go.
class Token : public Ref {
public:
    explicit Token(std::string name) : name_(std::move(name)) {}
    ~Token() override { journal.push_back("destroy " + name_); }

private:
    std::string name_;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    Director* director = Director::getInstance();
};

TEST_F(DirectorTest, OneFrameRunsItsStagesInOrder) {
    director->runWithScene(JournalScene::create("A"));
    // This frame empties the pool, which leaves the director as the only owner of A. Otherwise A
    // would outlive the scene change below and be destroyed at the end of the frame.
    director->stepFrame(0);
    journal.clear();

    // Only the address is used, as the key of the timer; the value is not read.
    int target;
    // An interval of 0 means once per frame.
    director->getScheduler()->schedule([](float) { journal.push_back("timer"); }, &target, 0, false, "t");
    director->setDrawHook([](const RenderQueue&) { journal.push_back("draw"); });
    director->getScheduler()->runOnGuiThread([] { journal.push_back("queued"); });
    director->replaceScene(JournalScene::create("B"));
    (new Token("pooled"))->autorelease();
    EXPECT_TRUE(journal.empty()) << "a replacement waits for the next frame";

    director->stepFrame(1.0f / 60);
    // The queued function comes first even though the replacement was asked for after it. A is
    // gone before B enters, and B has entered before the timers run.
    EXPECT_EQ(journal, (std::vector<std::string>{"queued", "exit A", "cleanup A", "destroy A", "enter B",
                                                 "timer", "draw", "destroy pooled"}));
    EXPECT_EQ(director->getTotalFrames(), 2u);
}

// A queued function shows a new scene and sends a request whose reply lands while the frame's
// queued functions still run: the reply waits for the next frame, so the new scene's listeners,
// which hear nothing before it has entered, hear it.
TEST_F(DirectorTest, AReplyLandingWhileQueuedFunctionsRunReachesTheSceneTheyShowed) {
    director->runWithScene(JournalScene::create("A"));
    director->stepFrame(0);
    Scene* next = Scene::create();
    Node* view = Node::create();
    next->addChild(view);
    int heard = 0;
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("reply", [&](EventCustom*) { ++heard; }), view);
    Scheduler* scheduler = director->getScheduler();
    // In the first frame the outer function asks for the new scene and queues the reply, and the
    // scene enters later in that same frame. The reply runs in the second frame, when the
    // listener's node is live. Run at once, it would have found no one and heard would stay 0.
    scheduler->runOnGuiThread([&] {
        director->replaceScene(next);
        scheduler->runOnGuiThread([&] { director->getEventDispatcher()->dispatchCustomEvent("reply", nullptr); });
    });
    director->stepFrame(1.0f / 60);
    director->stepFrame(1.0f / 60);
    EXPECT_EQ(director->getRunningScene(), next);
    EXPECT_EQ(heard, 1);
}

TEST_F(DirectorTest, PauseStopsTimersButNotQueuedFunctionsOrDrawing) {
    director->runWithScene(Scene::create());
    int timer = 0, queued = 0, draws = 0;
    // The counter's address also serves as the timer's key.
    director->getScheduler()->schedule([&](float) { ++timer; }, &timer, 0, false, "t");
    director->setDrawHook([&](const RenderQueue&) { ++draws; });
    director->pause();
    director->getScheduler()->runOnGuiThread([&] { ++queued; });
    director->stepFrame(0.1f);
    EXPECT_EQ(timer, 0);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(draws, 1);

    // The join makes sure the resume has happened before the next frame is stepped.
    std::thread([&] { director->resume(); }).join();  // ads resume from another thread
    director->stepFrame(0.1f);
    EXPECT_EQ(timer, 1);
}

TEST_F(DirectorTest, FirstSceneShowsAtOnceAndTheLatestReplacementWins) {
    auto* first = JournalScene::create("first");
    director->runWithScene(first);
    // No frame has been stepped yet: with no scene running there is nothing to wait for, unlike
    // with a replacement.
    EXPECT_EQ(director->getRunningScene(), first);
    EXPECT_TRUE(first->isRunning());

    director->replaceScene(JournalScene::create("dropped"));
    auto* last = JournalScene::create("last");
    director->replaceScene(last);
    director->stepFrame(0);
    EXPECT_EQ(director->getRunningScene(), last);
    EXPECT_TRUE(last->isRunning());
    // A scene that was replaced while still pending is released without having entered.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "enter dropped"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "destroy dropped"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "destroy first"), 1);
}

// Two replacements before the next frame: the first never shows, and its running actions must not
// keep it alive. Replacing with the scene already pending changes nothing.
TEST_F(DirectorTest, SupersededPendingSceneIsCleanedUpAndReleased) {
    director->runWithScene(JournalScene::create("first"));
    auto* dropped = JournalScene::create("dropped");
    // An action without end keeps hold of its node until it is stopped, so releasing the scene is
    // not enough: it has to be cleaned up as well.
    dropped->runAction(RepeatForever::create(DelayTime::create(1)));
    director->replaceScene(dropped);
    auto* last = JournalScene::create("last");
    director->replaceScene(last);
    // No frame is stepped before the checks, so they show that the dropped scene is let go at the
    // second replacement itself, not at the next scene change.
    AutoreleasePool::getInstance()->clear();  // the director's references are the only ones
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "cleanup dropped"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "destroy dropped"), 1);

    // Treating this as a new replacement would clean up and release the very scene that is about
    // to be shown. It must enter once and stay alive.
    director->replaceScene(last);
    director->stepFrame(0);
    EXPECT_EQ(director->getRunningScene(), last);
    EXPECT_TRUE(last->isRunning());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "enter last"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "destroy last"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "destroy first"), 1);
}

TEST_F(DirectorTest, DrawHookGetsTheRunningScenesItems) {
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(1, 2, 3, 4), 10, 20));
    director->runWithScene(scene);
    std::vector<DrawItem> drawn;
    // The items are copied because the queue belongs to the director and is read here after the
    // frame has ended.
    director->setDrawHook([&](const RenderQueue& queue) { drawn = queue.items(); });
    director->stepFrame(0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].color, Color4B(1, 2, 3, 4));
    EXPECT_EQ(drawn[0].size, Size(10, 20));
}

TEST_F(DirectorTest, OnlyAFrameThatDiffersFromTheLastDrawnOneIsDrawn) {
    auto* scene = Scene::create();
    auto* layer = LayerColor::create(Color4B(1, 2, 3, 4), 10, 20);
    scene->addChild(layer);
    auto* view = GLView::create("Pool");
    view->setFrameSize(800, 480);
    director->setOpenGLView(view);
    director->runWithScene(scene);
    int draws = 0;
    director->setDrawHook([&](const RenderQueue&) { ++draws; });
    // Steps one frame and returns the running total, so an unchanged number means that the frame
    // was not drawn.
    auto drawsAfterAFrame = [&] {
        director->stepFrame(1.0f / 60);
        return draws;
    };
    EXPECT_EQ(drawsAfterAFrame(), 1) << "a new hook draws its first frame";
    // Both parts must hold: the total is still 1 and the director reports that it did not draw.
    EXPECT_FALSE(drawsAfterAFrame() != 1 || director->drewLastFrame()) << "nothing changed";
    layer->setPositionX(1);
    EXPECT_EQ(drawsAfterAFrame(), 2);
    EXPECT_TRUE(director->drewLastFrame());
    layer->setOpacity(200);
    EXPECT_EQ(drawsAfterAFrame(), 3);
    layer->setOpacity(200);
    EXPECT_EQ(drawsAfterAFrame(), 3) << "set to what it was";
    director->setNeedsRedraw();
    EXPECT_EQ(drawsAfterAFrame(), 4) << "the window lost its picture";
    view->setFrameSize(1024, 768);
    EXPECT_EQ(drawsAfterAFrame(), 5) << "the same items fall on other pixels";
    scene->addChild(Layer::create());
    EXPECT_EQ(drawsAfterAFrame(), 5) << "a node that draws nothing";
    // The new scene is empty, so the coloured layer disappears; having nothing to draw is a change
    // as well.
    director->replaceScene(Scene::create());
    EXPECT_EQ(drawsAfterAFrame(), 6);
    // A new hook has not received a picture yet, so its first frame is drawn although the scene is
    // the same.
    director->setDrawHook([&](const RenderQueue&) { ++draws; });
    EXPECT_EQ(drawsAfterAFrame(), 7);
    // Ten frames were stepped above and three of them skipped: the unchanged one, the one with the
    // same opacity and the one with the empty layer.
    EXPECT_EQ(director->getDrawnFrames(), 7u);
    EXPECT_EQ(director->getTotalFrames(), 10u);
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
    auto* kept = new Token("kept");
    kept->autorelease();
    // The object now has two references, one of them the pool's. The end of the frame takes that
    // one away and leaves 1, while the other token had nothing but the pool.
    kept->retain();
    (new Token("dropped"))->autorelease();
    EXPECT_TRUE(journal.empty());
    director->stepFrame(0);
    EXPECT_EQ(journal, std::vector<std::string>{"destroy dropped"});
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 0u);
    // Gives back the test's own reference, which destroys the object.
    kept->release();
}

TEST_F(DirectorTest, WinSizeFollowsTheView) {
    EXPECT_EQ(director->getWinSize(), Size::ZERO);
    auto* view = GLView::create("Pool");
    director->setOpenGLView(view);
    EXPECT_EQ(view->getReferenceCount(), 2u);  // the pool's and the director's
    // Without a design resolution the window size is simply the frame size. Once one is set, it
    // takes over, and scenes and layers created afterwards take it as their content size.
    view->setFrameSize(800, 480);
    EXPECT_EQ(director->getWinSize(), Size(800, 480));
    view->setDesignResolutionSize(1280, 768, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(director->getWinSize(), Size(1280, 768));
    EXPECT_EQ(Scene::create()->getContentSize(), Size(1280, 768));
    EXPECT_EQ(Layer::create()->getContentSize(), Size(1280, 768));
}

TEST_F(DirectorTest, ResetLeavesACleanEngine) {
    auto* scene = JournalScene::create("old");
    director->runWithScene(scene);
    int timer = 0, listener = 0;
    // From here on something is left behind in each shared service: a timer, a listener, an
    // observer, a view, the pause and the ending flag. The reset has to clear all of them.
    scene->schedule([&](float) { ++timer; }, 0, "t");
    // A listener with a fixed priority is not tied to a node, so destroying the scene would not
    // remove it.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(
        EventListenerCustom::create("e", [&](EventCustom*) { ++listener; }), 1);
    Ref* observer = scene;
    NotificationCenter::getInstance()->addObserver(observer, [](Ref*) {}, "n");
    director->setOpenGLView(GLView::create("Pool"));
    director->pause();
    director->end();

    Director::resetForTests();
    // The old scene is taken down in the regular way, exiting once and being destroyed, not just
    // forgotten.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "exit old"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "destroy old"), 1);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getOpenGLView(), nullptr);
    EXPECT_FALSE(director->isPaused());
    EXPECT_FALSE(director->isEnding());
    EXPECT_EQ(director->getTotalFrames(), 0u);
    EXPECT_EQ(NotificationCenter::getInstance()->observerCount(), 0u);
    EXPECT_FALSE(director->getEventDispatcher()->hasEventListener("e"));
    // The same director object must still work after the reset. The frame would fire a surviving
    // timer and the event a surviving listener; the sum of 0 rules out both.
    director->stepFrame(0.1f);
    director->getEventDispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(timer + listener, 0);
}

}  // namespace
}  // namespace engine
