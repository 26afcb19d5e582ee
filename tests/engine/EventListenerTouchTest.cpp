/*
 * Follows fingers through began, moved, ended and cancelled, and checks which listeners hear each
 * step. A began is offered to the listeners in dispatch order; returning true from it claims the
 * finger, and the later steps go to claimers alone. A claimer that swallows ends the offering. The
 * fixture's listeners write to a journal that the checks take and empty, while the touch injector
 * plays the fingers. Conversion between view pixels and design points is covered as well.
 */
#include "engine/event/EventListenerTouch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"
#include "engine/event/TouchInjector.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

// Four listeners in the order the game uses: a popover at fixed priority -1, two scene-graph
// listeners (front above back), and the table at fixed priority 1.
class EventListenerTouchTest : public ::testing::Test {
  protected:
    // claims is what onTouchBegan returns and swallows goes to setSwallowTouches, so these two
    // flags fix a listener's part in a case.
    struct Behaviour {
        bool claims = false;
        bool swallows = false;
    };

    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        back = Layer::create();
        front = Layer::create();
        scene->addChild(back, 1);
        scene->addChild(front, 2);
    }

    // Began entries carry the finger id, the other steps just the name.
    EventListenerTouchOneByOne* makeListener(const std::string& name, Behaviour behaviour) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(behaviour.swallows);
        l->onTouchBegan = [this, name, behaviour](Touch* t, Event*) {
            journal.push_back("began " + name + " " + std::to_string(t->getId()));
            return behaviour.claims;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { journal.push_back("moved " + name); };
        l->onTouchEnded = [this, name](Touch*, Event*) { journal.push_back("ended " + name); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { journal.push_back("cancelled " + name); };
        return l;
    }

    void addAll(Behaviour popover, Behaviour frontB, Behaviour backB, Behaviour table) {
        EventDispatcher* d = dispatcher();
        // Registered out of order on purpose: the dispatch order does not depend on it.
        d->addEventListenerWithFixedPriority(makeListener("table", table), 1);
        d->addEventListenerWithSceneGraphPriority(makeListener("back", backB), back);
        d->addEventListenerWithSceneGraphPriority(makeListener("front", frontB), front);
        d->addEventListenerWithFixedPriority(makeListener("popover", popover), -1);
    }

    // Hands over the journal and leaves it empty, so an expectation sees just the steps since the
    // last take.
    Journal take() { return std::exchange(journal, {}); }
    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    Scene* scene = nullptr;
    Layer* back = nullptr;
    Layer* front = nullptr;
    TouchInjector touches;
    Journal journal;
};

TEST_F(EventListenerTouchTest, BeganIsClaimedAndTheRestGoesOnlyToClaimers) {
    const Behaviour none{}, claim{true, false}, swallow{true, true};
    struct Case {
        const char* name;
        Behaviour popover, front, back, table;
        Journal began, moved, ended;
    };
    // In the third case front claims without swallowing, back declines, and table claims and
    // swallows. Nobody comes after table, so its swallow has no one to stop: all four listeners
    // hear the began and the two claimers hear the rest.
    const std::vector<Case> cases = {
        {"nobody claims: every listener hears the began, nobody the rest",
         none,
         none,
         none,
         none,
         {"began popover 0", "began front 0", "began back 0", "began table 0"},
         {},
         {}},
        {"a swallowing claimer stops the began",
         none,
         swallow,
         none,
         none,
         {"began popover 0", "began front 0"},
         {"moved front"},
         {"ended front"}},
        {"claimers that do not swallow let it go on",
         none,
         claim,
         none,
         swallow,
         {"began popover 0", "began front 0", "began back 0", "began table 0"},
         {"moved front", "moved table"},
         {"ended front", "ended table"}},
        {"the popover hears everything first without claiming",
         none,
         none,
         swallow,
         claim,
         {"began popover 0", "began front 0", "began back 0"},
         {"moved back"},
         {"ended back"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dispatcher outlives a case, so listeners left from the previous one would add their
        // own entries.
        dispatcher()->removeAllEventListeners();
        addAll(c.popover, c.front, c.back, c.table);
        touches.began(0, Vec2(10, 10));
        EXPECT_EQ(take(), c.began);
        touches.moved(0, Vec2(20, 10));
        EXPECT_EQ(take(), c.moved);
        touches.ended(0, Vec2(20, 10));
        EXPECT_EQ(take(), c.ended);
        // Once ended the touch belongs to nobody.
        touches.movedInView(0, Vec2(30, 10));
        EXPECT_EQ(take(), Journal{});
    }
}

TEST_F(EventListenerTouchTest, ClaimsArePerFingerAndCancelGoesToClaimers) {
    auto* l = makeListener("only", {true, false});
    // Replaces the prepared callback so that finger 0 is claimed and finger 1 is not. The journal
    // then holds both begans, but just one moved and one cancelled, both from finger 0.
    l->onTouchBegan = [this](Touch* t, Event*) {
        journal.push_back("began " + std::to_string(t->getId()));
        return t->getId() == 0;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, front);
    touches.began(0, Vec2(1, 1));
    touches.began(1, Vec2(2, 2));
    touches.moved(1, Vec2(3, 3));
    touches.moved(0, Vec2(3, 3));
    touches.cancelled(1);
    touches.cancelled(0);
    EXPECT_EQ(take(), (Journal{"began 0", "began 1", "moved only", "cancelled only"}));
}

TEST_F(EventListenerTouchTest, ChangesDuringADispatch) {
    auto* selfRemoving = makeListener("self", {true, false});
    selfRemoving->onTouchBegan = [this, selfRemoving](Touch*, Event*) {
        journal.push_back("began self");
        // Returning true after removing itself leaves no claimer behind, so the ended below
        // reaches nobody.
        dispatcher()->removeEventListener(selfRemoving);
        return true;  // claimed, but gone: hears nothing more
    };
    auto* adding = makeListener("adding", {});
    adding->onTouchBegan = [this](Touch*, Event*) {
        journal.push_back("began adding");
        // Each call creates a new listener, and one added during a dispatch waits for the next
        // began. The second began therefore journals "late" once, although two such listeners are
        // registered by the time it is over.
        dispatcher()->addEventListenerWithFixedPriority(makeListener("late", {true, false}), 5);
        return false;
    };
    auto* disabled = makeListener("disabled", {true, true});
    // At priority 2 it would claim and swallow ahead of "late" at 5; being disabled, it lets the
    // second began through.
    disabled->setEnabled(false);
    Node* outside = Node::create();  // not in the running scene
    dispatcher()->addEventListenerWithSceneGraphPriority(selfRemoving, front);
    dispatcher()->addEventListenerWithSceneGraphPriority(adding, back);
    dispatcher()->addEventListenerWithFixedPriority(disabled, 2);
    dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("outside", {true, true}), outside);

    touches.began(0, Vec2(5, 5));
    EXPECT_EQ(take(), (Journal{"began self", "began adding"}));
    touches.ended(0, Vec2(5, 5));
    EXPECT_EQ(take(), Journal{});
    touches.began(0, Vec2(5, 5));
    EXPECT_EQ(take(), (Journal{"began adding", "began late 0"}));
}

TEST_F(EventListenerTouchTest, LocationsAreDesignPointsOfTheView) {
    GLView* view = GLView::create("Pool");
    view->setFrameSize(640, 360);
    view->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
    // Touch conversions go through the Director's view, so it has to be set before the first
    // touch.
    Director::getInstance()->setOpenGLView(view);

    Touch* seen = nullptr;
    Vec2 began, start, previous, now, inView;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        began = t->getLocation();
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) {
        seen = t;
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        now = t->getLocation();
        inView = t->getLocationInView();
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, front);
    // At 0.5 pixels per design point, x is 50 / 0.5 = 100 and y is (360 - 260) / 0.5 = 200. The
    // moves that follow are given in design points.
    touches.beganInView(0, Vec2(50, 260));  // pixels, y down, half scale
    touches.moved(0, Vec2(120, 220));
    touches.moved(0, Vec2(140, 240));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(began, Vec2(100, 200));
    EXPECT_EQ(start, Vec2(100, 200));
    // Previous is the location of the move just before, while start stays at the began.
    EXPECT_EQ(previous, Vec2(120, 220));
    EXPECT_EQ(now, Vec2(140, 240));
    // Back in pixels this is 140 * 0.5 = 70 and 360 - 240 * 0.5 = 240, so y matches its design
    // value by coincidence.
    EXPECT_EQ(inView, Vec2(70, 240));
    EXPECT_EQ(Touch::designPointFromView(Touch::viewPointFromDesign(Vec2(3, 700))), Vec2(3, 700));
}

}  // namespace
}  // namespace engine
