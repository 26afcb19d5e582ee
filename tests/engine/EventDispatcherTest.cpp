/*
 * Pins down who hears an event and in what order, by letting listeners append labels to a shared
 * list and comparing that list after a dispatch. Negative fixed priorities come first, then
 * listeners tied to scene nodes from front to back, then positive fixed priorities. Pausing,
 * disabling, stopping, matching by name and type, and changes made while a dispatch is running are
 * covered too. The tests work on the Director's own dispatcher, and a node has to be in the
 * running scene before its listeners can fire.
 */
#include "engine/event/EventDispatcher.h"

#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/event/Event.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Gives each test a running scene, the Director's dispatcher and an empty call list. The recorder
// listeners capture the fixture, so they may fire only while it exists.
class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }

    EventListenerCustom* recorder(const std::string& label, const std::string& event = "e") {
        return EventListenerCustom::create(event, [this, label](EventCustom*) { calls.push_back(label); });
    }

    Node* nodeInScene(Node* parent, int z) {
        auto* node = Node::create();
        parent->addChild(node, z);
        return node;
    }

    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    Scene* scene = nullptr;
    std::vector<std::string> calls;
};

// Among scene nodes the dispatch runs opposite to drawing. With equal global z, back is drawn
// first, then its child, then front, so the calls come as front, backChild, back. The node with
// global z 10 is drawn last and hears the event first in the scene group. Equal fixed priorities
// keep their registration order.
TEST_F(EventDispatcherTest, OrderFixedNegativeThenSceneFrontToBackThenFixedPositive) {
    Node* back = nodeInScene(scene, 1);
    Node* front = nodeInScene(scene, 2);
    Node* frontChild = nodeInScene(back, 0);  // drawn after back, before front
    Node* lifted = nodeInScene(back, -1);
    lifted->setGlobalZOrder(10);  // a global z bucket above everything
    // Registered out of order on purpose.
    dispatcher->addEventListenerWithFixedPriority(recorder("fixed 2"), 2);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("back"), back);
    dispatcher->addEventListenerWithFixedPriority(recorder("fixed 1 first"), 1);
    dispatcher->addEventListenerWithFixedPriority(recorder("fixed -1"), -1);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("front"), front);
    dispatcher->addEventListenerWithFixedPriority(recorder("fixed 1 second"), 1);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("backChild"), frontChild);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("lifted"), lifted);
    dispatcher->addEventListenerWithFixedPriority(recorder("other event", "other"), -5);

    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"fixed -1", "lifted", "front", "backChild", "back",
                                               "fixed 1 first", "fixed 1 second", "fixed 2"}));

    // Re-ordering the scene re-orders the dispatch.
    calls.clear();
    // With front at local z 0 and the lifted node back in global bucket 0, drawing goes front,
    // lifted, back, backChild, because a child at z -1 is drawn before its parent. Reversed, that
    // is the scene part of the order expected below.
    front->setLocalZOrder(0);
    lifted->setGlobalZOrder(0);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"fixed -1", "backChild", "back", "lifted", "front",
                                               "fixed 1 first", "fixed 1 second", "fixed 2"}));
}

TEST_F(EventDispatcherTest, ListenersOfNodesNotRunningOrPausedDoNotFire) {
    auto* detached = Node::create();
    Node* paused = nodeInScene(scene, 0);
    // A node outside the scene can be registered for; its listener stays silent until the node is
    // added to the running scene below.
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("detached"), detached);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("paused"), paused);
    paused->pause();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(calls.empty());

    scene->addChild(detached);
    paused->resume();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(EventDispatcherTest, ChangesDuringADispatch) {
    // The reference held here keeps the listener valid after its removal, because the first
    // callback passes it to the dispatcher again in the second dispatch.
    RefPtr<EventListenerCustom> victim(recorder("victim"));
    RefPtr<EventListenerCustom> late(recorder("late"));  // outlives the pool drain below
    // Declared before the callback, which captures the variable by reference and so sees the
    // pointer that create() returns.
    EventListenerCustom* self = nullptr;
    self = EventListenerCustom::create("e", [&](EventCustom*) {
        calls.push_back("self");
        dispatcher->removeEventListener(self);
    });
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("e",
                                    [&](EventCustom*) {
                                        calls.push_back("first");
                                        // In the first dispatch the removal silences victim at
                                        // once, while late waits for the next event although its
                                        // priority 9 still lies ahead. In the second dispatch both
                                        // calls repeat without effect: victim is already gone and
                                        // late is already registered, so late is heard once.
                                        dispatcher->removeEventListener(victim.get());
                                        dispatcher->addEventListenerWithFixedPriority(late.get(), 9);
                                    }),
        1);
    dispatcher->addEventListenerWithFixedPriority(self, 2);
    dispatcher->addEventListenerWithFixedPriority(victim.get(), 3);
    // Drain the pool: the dispatcher now holds the only reference to "self", so its removal
    // below drops the last reference while it runs.
    Director::getInstance()->stepFrame(0);

    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
    calls.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST_F(EventDispatcherTest, DisabledListenersAndStoppedEvents) {
    EventListenerCustom* disabled = recorder("disabled");
    disabled->setEnabled(false);
    dispatcher->addEventListenerWithFixedPriority(disabled, 1);
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("e",
                                    [&](EventCustom* e) {
                                        calls.push_back("stopper");
                                        e->stopPropagation();
                                    }),
        2);
    dispatcher->addEventListenerWithFixedPriority(recorder("after"), 3);
    dispatcher->dispatchCustomEvent("e");
    // The disabled listener would have come first at priority 1 and "after" follows at 3, so a
    // lone stopper entry shows both the skip and the stop.
    EXPECT_EQ(calls, std::vector<std::string>{"stopper"});

    calls.clear();
    dispatcher->setEnabled(false);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTest, CustomEventsCarryNameDataAndTarget) {
    int payload = 7;
    Node* node = nodeInScene(scene, 0);
    void* seenData = nullptr;
    Node* seenTarget = nullptr;
    dispatcher->addEventListenerWithSceneGraphPriority(EventListenerCustom::create("score",
                                                                                   [&](EventCustom* e) {
                                                                                       seenData = e->getUserData();
                                                                                       seenTarget = e->getCurrentTarget();
                                                                                   }),
                                                       node);
    // Names must match in full: "scores" does not reach a listener for "score".
    dispatcher->dispatchCustomEvent("scores", &payload);
    EXPECT_EQ(seenData, nullptr);
    dispatcher->dispatchCustomEvent("score", &payload);
    // The pointer itself arrives, not a copy of the int, which may live on the stack because the
    // callbacks run before the dispatch returns.
    EXPECT_EQ(seenData, &payload);
    EXPECT_EQ(seenTarget, node);

    EXPECT_TRUE(dispatcher->hasEventListener("score"));
    dispatcher->removeCustomEventListeners("score");
    EXPECT_FALSE(dispatcher->hasEventListener("score"));
}

TEST_F(EventDispatcherTest, KeyboardEventsReachEveryKeyboardListener) {
    std::vector<std::string> keys;
    auto makeKeyboard = [&](const std::string& label) {
        auto* keyboard = EventListenerKeyboard::create();
        keyboard->onKeyPressed = [&keys, label](EventKeyboard::KeyCode code, Event*) {
            keys.push_back(label + " down " + std::to_string(static_cast<int>(code)));
        };
        keyboard->onKeyReleased = [&keys, label](EventKeyboard::KeyCode code, Event*) {
            keys.push_back(label + " up " + std::to_string(static_cast<int>(code)));
        };
        return keyboard;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(makeKeyboard("screen"), nodeInScene(scene, 0));
    dispatcher->addEventListenerWithFixedPriority(makeKeyboard("dialog"), 1);
    dispatcher->addEventListenerWithFixedPriority(recorder("custom"), 2);

    // The second argument selects which callback runs: true for onKeyPressed, false for
    // onKeyReleased.
    EventKeyboard pressed(EventKeyboard::KeyCode::KEY_BACK, true);
    EventKeyboard released(EventKeyboard::KeyCode::KEY_BACK, false);
    dispatcher->dispatchEvent(&pressed);
    dispatcher->dispatchEvent(&released);
    // The scene listener goes first, yet the one at priority 1 still hears both events. KEY_BACK
    // has the numeric value 6.
    EXPECT_EQ(keys, (std::vector<std::string>{"screen down 6", "dialog down 6", "screen up 6", "dialog up 6"}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTest, RegistrationRules) {
    Node* parent = nodeInScene(scene, 0);
    Node* child = nodeInScene(parent, 0);
    EventListenerCustom* listener = recorder("once");
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    dispatcher->addEventListenerWithFixedPriority(listener, 2);        // already registered
    dispatcher->addEventListenerWithFixedPriority(recorder("zero"), 0);  // 0 is the scene graph's
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, std::vector<std::string>{"once"});

    dispatcher->addEventListenerWithSceneGraphPriority(recorder("parent", "p"), parent);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("child", "c"), child);
    // Without the second argument only the node's own listeners go; passing true below also takes
    // those of its child.
    dispatcher->removeEventListenersForTarget(parent);
    EXPECT_FALSE(dispatcher->hasEventListener("p"));
    EXPECT_TRUE(dispatcher->hasEventListener("c"));
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("parent", "p"), parent);
    dispatcher->removeEventListenersForTarget(parent, true);
    EXPECT_FALSE(dispatcher->hasEventListener("p"));
    EXPECT_FALSE(dispatcher->hasEventListener("c"));
    dispatcher->removeAllEventListeners();
    // The pointer can still be read after the dispatcher lets go, since this test has not drained
    // the pool that create() put the listener in.
    EXPECT_FALSE(listener->isRegistered());
}

}  // namespace
}  // namespace engine
