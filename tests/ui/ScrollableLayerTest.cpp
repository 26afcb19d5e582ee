/*
 * Exercises ScrollableLayer with simulated fingers, a stepped frame clock and a wall clock: taps
 * and held presses passed on to buttons, drags, flings, spring-back, animated scrolls, edge hints,
 * clipping and the release of references. Most tests build the vertical list with makeVertical(),
 * send touches through touches_ or drag(), let frames pass with step() or steps(), and then read
 * the content's position, the speed, the button's state or the number of recorded events. Order
 * matters throughout, as waiting before a lift removes the speed of a fling, and a tap reaches its
 * button only in the frames after the lift.
 */
#include "ui/ScrollableLayer.h"

#include <functional>
#include <vector>

#include "UiFixture.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Menu.h"
#include "ui/QMButton.h"

namespace pool {
namespace {

using testing::addFrame;
using testing::sprite;

// A vertical list of 400 x 300 at (100, 100) in a full-window view: 60 rows of 50 points every 60
// points from the top down (the lowest content plus padding is 3300 below the top), and a button
// of 100 x 40 in the content's menu at (200, 250), that is (300, 350) in the world.
class ScrollableLayerTest : public testing::UiFixture {
  protected:
    static constexpr int ROWS = 60;

    void SetUp() override {
        UiFixture::SetUp();
        addFrame("row.png", 380, 50);
        addFrame("btn.png", 100, 40);
        addFrame("btn_pressed.png", 100, 40);
        addFrame("tall.png", 200, 220);
        view_ = engine::Layer::create();
        scene_->addChild(view_);
        // Recording starts before any layer exists, so count() covers every event of these two
        // kinds that a test raises.
        record(ScrollableLayer::HAS_SCROLLED);
        record(ScrollableLayer::HAS_RELEASED);
    }

    ScrollableLayer* makeVertical() {
        ScrollableLayer* scroll = ScrollableLayer::createVertical();
        scroll->setContentSize(engine::Size(400, 300));
        scroll->setPosition(100, 100);
        for (int i = 0; i < ROWS; ++i) {
            engine::Sprite* row = sprite("row.png");
            // The last row is centred at 275 - 60 * 59 = -3265 and ends at -3290; with 10 of
            // padding that gives the -3300 the tests expect from getMinY().
            row->setPosition(200, 275.0f - 60.0f * static_cast<float>(i));
            scroll->getInternalLayer()->addChild(row);
        }
        button_ = QMButton::create(
            sprite("btn.png"), sprite("btn_pressed.png"), [this](engine::Ref*) {
                ++activations_;
                // Looked up at the time of the activation, so a test may set onActivate_ after the
                // button has been made.
                if (onActivate_)
                    onActivate_();
            },
            nullptr);
        button_->setPosition(200, 250);
        // The button goes into the menu that the layer itself keeps in its content under MENU_TAG,
        // not straight into the content.
        scroll->getInternalLayer()->getChildByTag(ScrollableLayer::MENU_TAG)->addChild(button_);
        view_->addChild(scroll);
        return scroll;
    }

    // Moves finger 0 in equal steps, the wall clock advancing between the moves.
    void drag(const engine::Vec2& from, const engine::Vec2& to, int moves, float secondsPerMove) {
        // Sends moves only; the caller begins and ends the touch. The wait before each move sets
        // the speed: 60 points in 3 moves of 0.005 s are 60 / 0.015 = 4000 points per second.
        for (int i = 1; i <= moves; ++i) {
            wait(secondsPerMove);
            const float share = static_cast<float>(i) / static_cast<float>(moves);
            touches_.moved(0, from + (to - from) * share);
        }
    }
    static float contentY(ScrollableLayer* scroll) { return scroll->getInternalLayer()->getPositionY(); }
    static float contentX(ScrollableLayer* scroll) { return scroll->getInternalLayer()->getPositionX(); }

    const engine::Vec2 onButton_{300, 350};
    // In the layer this is (200, 150), on the row centred at y 155 and well below the button,
    // which covers y 230 to 270.
    const engine::Vec2 onRow_{300, 250};
    engine::Layer* view_ = nullptr;
    // Set by makeVertical() and null in a test that does not call it; the menu it was added to
    // keeps it.
    QMButton* button_ = nullptr;
    int activations_ = 0;
    std::function<void()> onActivate_;
};

TEST_F(ScrollableLayerTest, ATapReachesTheButtonOnTheSecondFrameAfterTheLift) {
    ScrollableLayer* scroll = makeVertical();
    EXPECT_FLOAT_EQ(scroll->getMinY(), -3300);
    touches_.began(0, onButton_);
    // A frame lasts 1/60 s, so these three make 0.05 s, well short of the 0.2 s after which a held
    // press shows.
    steps(3);
    EXPECT_FALSE(button_->isSelected()) << "no press before 0.2 s";
    wait(0.02f);
    touches_.ended(0, onButton_);
    EXPECT_EQ(count(ScrollableLayer::HAS_RELEASED), 1);

    // The lift only starts the hand-over: the first frame after it presses the button, the second
    // releases and activates it, so the press is seen even for a short tap.
    step();
    EXPECT_TRUE(button_->isSelected());
    EXPECT_EQ(activations_, 0);
    step();
    EXPECT_EQ(activations_, 1);
    EXPECT_FALSE(button_->isSelected());
    // Further frames must not activate the button again.
    steps(3);
    EXPECT_EQ(activations_, 1);
    EXPECT_FLOAT_EQ(contentY(scroll), 0);
}

TEST_F(ScrollableLayerTest, AHeldPressShowsAndAScrollCancelsIt) {
    ScrollableLayer* scroll = makeVertical();
    touches_.began(0, onButton_);
    // Eleven frames are about 0.18 s and the two that follow bring it to about 0.22 s, one check
    // on each side of the limit.
    steps(11);
    EXPECT_FALSE(button_->isSelected());
    steps(2);  // past 0.2 s
    EXPECT_TRUE(button_->isSelected());

    drag(onButton_, onButton_ + engine::Vec2(0, 60), 6, 0.02f);
    step();
    EXPECT_FALSE(button_->isSelected());
    EXPECT_FLOAT_EQ(contentY(scroll), 60) << "the content followed the finger";
    // Holding still before the lift lets the speed fall to zero, so no fling moves the content
    // afterwards.
    wait(0.5f);
    touches_.ended(0, onButton_ + engine::Vec2(0, 60));
    steps(5);
    EXPECT_EQ(activations_, 0);
}

TEST_F(ScrollableLayerTest, OnlyTheFirstFingerOfAnEnabledLayerScrolls) {
    ScrollableLayer* scroll = makeVertical();
    touches_.began(0, onRow_);
    touches_.began(1, onRow_ + engine::Vec2(0, 20));
    // Finger 1 goes up by 100 points while finger 0 still holds the layer; neither the content nor
    // the event count may react.
    touches_.moved(1, onRow_ + engine::Vec2(0, 120));
    EXPECT_FLOAT_EQ(contentY(scroll), 0);
    EXPECT_EQ(count(ScrollableLayer::HAS_SCROLLED), 0);
    touches_.ended(1, onRow_ + engine::Vec2(0, 120));
    touches_.ended(0, onRow_);

    // Outside the layer, or while disabled, nothing is taken.
    steps(2);
    touches_.began(0, engine::Vec2(50, 50));
    touches_.moved(0, engine::Vec2(50, 150));
    touches_.ended(0, engine::Vec2(50, 150));
    scroll->setEnabled(false);
    touches_.began(0, onRow_);
    touches_.moved(0, onRow_ + engine::Vec2(0, 100));
    touches_.ended(0, onRow_ + engine::Vec2(0, 100));
    EXPECT_FLOAT_EQ(contentY(scroll), 0);
    // The one release is the lift of finger 0 in the first part; finger 1, the touch outside and
    // the touch on the disabled layer add none.
    EXPECT_EQ(count(ScrollableLayer::HAS_RELEASED), 1);
}

TEST_F(ScrollableLayerTest, DragPastTheTopResistsAndSpringsBack) {
    ScrollableLayer* scroll = makeVertical();
    touches_.began(0, onRow_);
    drag(onRow_, onRow_ - engine::Vec2(0, 100), 10, 0.01f);
    // The first 10 points in range at full speed, the other 90 at 0.3.
    EXPECT_NEAR(contentY(scroll), -37, 1e-3f);
    EXPECT_EQ(count(ScrollableLayer::HAS_SCROLLED), 10);

    wait(0.5f);  // held still: no speed left
    touches_.ended(0, onRow_ - engine::Vec2(0, 100));
    EXPECT_FLOAT_EQ(scroll->getVelocity(), 0);
    step();
    // Ten frames after the lift the content is still on its way, and after twelve more it is back
    // at the top exactly.
    steps(9);
    EXPECT_LT(contentY(scroll), 0);
    EXPECT_GT(contentY(scroll), -37);
    steps(12);
    EXPECT_FLOAT_EQ(contentY(scroll), 0);
}

TEST_F(ScrollableLayerTest, AFastFlingStartsAt2500AndStopsAfterOneSecond) {
    ScrollableLayer* scroll = makeVertical();
    // Starts away from both ends, so the fling has room: it stops near 1710, well inside the range
    // that ends at 3300.
    scroll->getInternalLayer()->setPositionY(400);
    touches_.began(0, onRow_);
    drag(onRow_, onRow_ + engine::Vec2(0, 60), 3, 0.005f);  // 4000 points per second
    touches_.ended(0, onRow_ + engine::Vec2(0, 60));
    // The finger's 4000 points per second are cut to 2500. The deceleration equals the starting
    // speed, which makes the fling last one second.
    EXPECT_FLOAT_EQ(scroll->getVelocity(), 2500);
    EXPECT_FLOAT_EQ(scroll->getDeceleration(), -2500);

    steps(57);  // 0.95 s
    EXPECT_GT(scroll->getVelocity(), 0);
    steps(5);
    EXPECT_FLOAT_EQ(scroll->getVelocity(), 0);
    // The drag leads to 400 + 60, and slowing evenly from 2500 to 0 in one second adds 2500 / 2 =
    // 1250. The tolerance leaves room for movement in whole frames.
    EXPECT_NEAR(contentY(scroll), 460 + 1250, 2.0f);
    const float stopped = contentY(scroll);
    steps(30);
    EXPECT_FLOAT_EQ(contentY(scroll), stopped) << "inside the range nothing springs";
}

TEST_F(ScrollableLayerTest, ASlowReleaseDeceleratesAtTheMinimum) {
    ScrollableLayer* scroll = makeVertical();
    scroll->getInternalLayer()->setPositionY(400);
    touches_.began(0, onRow_);
    // This jump takes no time of its own; the release speed must come from the slow part after it,
    // 30 points in one second.
    touches_.moved(0, onRow_ + engine::Vec2(0, 60));
    drag(onRow_ + engine::Vec2(0, 60), onRow_ + engine::Vec2(0, 90), 10, 0.1f);  // 30 points per second
    touches_.ended(0, onRow_ + engine::Vec2(0, 90));
    EXPECT_NEAR(scroll->getVelocity(), 30, 1e-2f);
    // Stopping within one second would need only 30, so the lower limit of 50 applies and the
    // content stops sooner.
    EXPECT_FLOAT_EQ(scroll->getDeceleration(), -50);
}

TEST_F(ScrollableLayerTest, AFlingBelowTheThresholdStopsThereAndReturnsToTheTop) {
    ScrollableLayer* scroll = makeVertical();
    scroll->setScrollThreshold(-50);
    touches_.began(0, onRow_);
    // Three moves of 20 down bring the content to -20 - 6 - 6 = -32, still above the threshold of
    // -50.
    drag(onRow_, onRow_ - engine::Vec2(0, 60), 3, 0.005f);
    touches_.ended(0, onRow_ - engine::Vec2(0, 60));
    EXPECT_FLOAT_EQ(scroll->getVelocity(), -2500);

    step();
    // A frame at 2500 would cover about 41 points and pass -50, so the content is held at the
    // threshold, loses its speed and then springs back.
    EXPECT_FLOAT_EQ(contentY(scroll), -50);
    EXPECT_FLOAT_EQ(scroll->getVelocity(), 0);
    steps(20);
    EXPECT_FLOAT_EQ(contentY(scroll), 0);
}

TEST_F(ScrollableLayerTest, WithScrollingOffTheContentStaysButEventsAndTapsGoOn) {
    ScrollableLayer* scroll = makeVertical();
    scroll->setScrollEnabled(false);
    touches_.began(0, onRow_);
    drag(onRow_, onRow_ + engine::Vec2(0, 200), 4, 0.005f);
    touches_.ended(0, onRow_ + engine::Vec2(0, 200));
    // One event for each of the four moves, although the content stays where it is.
    EXPECT_EQ(count(ScrollableLayer::HAS_SCROLLED), 4);
    EXPECT_FLOAT_EQ(scroll->getVelocity(), 0);
    steps(30);
    EXPECT_FLOAT_EQ(contentY(scroll), 0);

    touches_.began(0, onButton_);
    touches_.ended(0, onButton_);
    steps(2);
    EXPECT_EQ(activations_, 1);
}

TEST_F(ScrollableLayerTest, AnimatedScrollsRaiseAnEventEveryFrameUntilTheyEnd) {
    ScrollableLayer* scroll = makeVertical();
    scroll->getInternalLayer()->setPositionY(300);
    // A duration of zero sets the position at once and raises no event.
    scroll->scrollToTop(0);
    EXPECT_FLOAT_EQ(contentY(scroll), 0);
    EXPECT_EQ(count(ScrollableLayer::HAS_SCROLLED), 0);

    scroll->scrollToPositionY(300, 0.5f);
    // Half a second is 30 frames, and one more makes sure that the scroll has ended. The bounds on
    // the count allow for a frame more or less at the ends.
    steps(31);
    EXPECT_FLOAT_EQ(contentY(scroll), 300);
    EXPECT_GE(count(ScrollableLayer::HAS_SCROLLED), 30);
    EXPECT_LE(count(ScrollableLayer::HAS_SCROLLED), 32);
    const int raised = count(ScrollableLayer::HAS_SCROLLED);
    steps(10);
    EXPECT_EQ(count(ScrollableLayer::HAS_SCROLLED), raised);

    scroll->scrollToBottom(0);
    EXPECT_FLOAT_EQ(contentY(scroll), 3300);
}

TEST_F(ScrollableLayerTest, HorizontalDragResistsPastTheRightEndAndSnapsBack) {
    ScrollableLayer* scroll = ScrollableLayer::createHorizontal();
    scroll->setContentSize(engine::Size(400, 300));
    scroll->setPosition(100, 100);
    for (int i = 0; i < 20; ++i) {
        engine::Sprite* tile = sprite("btn.png");
        tile->setPosition(50.0f + 100.0f * static_cast<float>(i), 150);
        scroll->getInternalLayer()->addChild(tile);
    }
    view_->addChild(scroll);
    // The 20 tiles end at 2000 and 10 of padding follow. The width taken off is 1280, not the
    // layer's own 400, which leaves 730 to scroll.
    EXPECT_FLOAT_EQ(scroll->getMaxX(), 2000 + 10 - 1280);
    scroll->getInternalLayer()->setPositionX(-700);

    touches_.began(0, onRow_);
    drag(onRow_, onRow_ - engine::Vec2(100, 0), 10, 0.01f);
    // From -700, four moves start within the range and count in full, the fourth from -730 itself,
    // giving -740; the other six add 6 * 3 = 18.
    EXPECT_NEAR(contentX(scroll), -758, 1e-3f);
    EXPECT_FLOAT_EQ(contentY(scroll), 0);
    wait(0.5f);
    touches_.ended(0, onRow_ - engine::Vec2(100, 0));
    steps(25);
    EXPECT_FLOAT_EQ(contentX(scroll), -730);
}

// A row shows that it scrolls: a hint at each edge beyond which tiles lie, none for a row that
// fits, none on a vertical list.
TEST_F(ScrollableLayerTest, AHorizontalRowShowsAHintWhereMoreOfItLies) {
    struct Case {
        int tiles;
        float x;
        bool left, right;
    } cases[] = {{20, 0, false, true}, {20, -400, true, true}, {20, -730, true, false}, {5, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tiles) + " tiles at " + std::to_string(c.x));
        ScrollableLayer* scroll = ScrollableLayer::createHorizontal();
        scroll->setContentSize(engine::Size(1280, 300));
        for (int i = 0; i < c.tiles; ++i) {
            engine::Sprite* tile = sprite("btn.png");
            tile->setPosition(50.0f + 100.0f * static_cast<float>(i), 150);
            scroll->getInternalLayer()->addChild(tile);
        }
        view_->addChild(scroll);
        scroll->getInternalLayer()->setPositionX(c.x);
        // The hints follow the content as a frame draws it.
        engine::RenderQueue queue;
        scene_->visit(queue, engine::AffineTransform::IDENTITY);
        ASSERT_NE(scroll->getLeftHint(), nullptr);
        EXPECT_EQ(scroll->getLeftHint()->isVisible(), c.left);
        EXPECT_EQ(scroll->getRightHint()->isVisible(), c.right);
        if (c.right) {
            EXPECT_FLOAT_EQ(scroll->getRightHint()->getPositionX(), 1280 - 28) << "at the right edge";
            EXPECT_FLOAT_EQ(scroll->getRightHint()->getPositionY(), 150) << "level with the row";
        }
        // Taken out so that the next case is drawn without this row.
        scroll->removeFromParent();
    }
    // Over tall buttons the hint sits low, clear of the captions in their middle.
    ScrollableLayer* row = ScrollableLayer::createHorizontal();
    row->setContentSize(engine::Size(1280, 300));
    for (int i = 0; i < 8; ++i) {
        engine::MenuItem* item = engine::MenuItemSprite::create(sprite("tall.png"), nullptr);
        // The last item ends at 110 + 250 * 7 + 100 = 1960, beyond 1280, so the right hint has to
        // show.
        item->setPosition(110.0f + 250.0f * static_cast<float>(i), 150);
        row->getInternalLayer()->getChildByTag(ScrollableLayer::MENU_TAG)->addChild(item);
    }
    view_->addChild(row);
    engine::RenderQueue queue;
    scene_->visit(queue, engine::AffineTransform::IDENTITY);
    ASSERT_TRUE(row->getRightHint()->isVisible());
    // The tall items are centred at 150 and 220 high, so their lower edge is at 40; the hint's
    // centre lies 22 + 14 above it, at 76, not at 150 as over the tiles.
    EXPECT_FLOAT_EQ(row->getRightHint()->getPositionY(), 150 - 110 + 22 + 14);
    EXPECT_EQ(ScrollableLayer::createVertical()->getRightHint(), nullptr);
}

TEST_F(ScrollableLayerTest, TouchedButtonIsTheTopmostVisibleItem) {
    auto* root = engine::Node::create();
    auto* low = engine::Menu::create();
    auto* high = engine::Menu::create();
    root->addChild(low);
    root->addChild(high);
    auto makeItem = [](engine::Menu* menu, int z) {
        engine::MenuItem* item = engine::MenuItemSprite::create(sprite("btn.png"), nullptr);
        item->setPosition(100, 100);
        menu->addChild(item, z);
        return item;
    };
    // All three items lie at the same point, so only their z order, visibility and place in the
    // tree decide which is found.
    engine::MenuItem* first = makeItem(low, 1);
    engine::MenuItem* tie = makeItem(high, 1);
    engine::MenuItem* top = makeItem(high, 2);
    top->setEnabled(false);  // not looked at

    EXPECT_EQ(getTouchedButton(root, engine::Vec2(100, 100)), top);
    EXPECT_EQ(getTouchedButton(root, engine::Vec2(400, 400)), nullptr);
    top->setVisible(false);
    EXPECT_EQ(getTouchedButton(root, engine::Vec2(100, 100)), first) << "the first found wins a tie";
    // Hiding a menu takes its items out of the search as well, although the item itself is still
    // set visible.
    low->setVisible(false);
    EXPECT_EQ(getTouchedButton(root, engine::Vec2(100, 100)), tie);
}

TEST_F(ScrollableLayerTest, MenusAddedLaterLoseTheirListenersAtTheNextTouch) {
    ScrollableLayer* scroll = makeVertical();
    auto* row = engine::Layer::create();
    auto* menu = engine::Menu::create();
    row->addChild(menu);
    scroll->getInternalLayer()->addChild(row);
    // A menu put into a layer that is already on the scene still has its own listener, while the
    // layer's built-in menu has lost its own.
    EXPECT_TRUE(menu->getTouchListener()->isRegistered());
    EXPECT_FALSE(
        dynamic_cast<engine::Menu*>(scroll->getInternalLayer()->getChildByTag(ScrollableLayer::MENU_TAG))
            ->getTouchListener()
            ->isRegistered());

    touches_.began(0, onRow_);
    // The start of a touch searches the content again, so that a nested menu does not take touches
    // beside the layer's hand-over.
    EXPECT_FALSE(menu->getTouchListener()->isRegistered());
    touches_.ended(0, onRow_);
}

TEST_F(ScrollableLayerTest, LeavingTheSceneEndsAPressHandedOver) {
    engine::RefPtr<ScrollableLayer> scroll(makeVertical());
    touches_.began(0, onButton_);
    // Fourteen frames are about 0.23 s, past the 0.2 s limit, so the press has been handed to the
    // button when the layer leaves.
    steps(14);
    ASSERT_TRUE(button_->isSelected());
    scroll->removeFromParent();
    EXPECT_FALSE(button_->isSelected());
    step();
    // The remaining reference is the test's own RefPtr; a higher count would mean that the
    // hand-over still holds the layer.
    EXPECT_EQ(scroll->getReferenceCount(), 1u) << "the hand-over's own reference is given back";
    touches_.ended(0, onButton_);
    EXPECT_EQ(activations_, 0);
}

TEST_F(ScrollableLayerTest, AButtonThatTakesTheLayerOffTheScreenEndsThePressOnce) {
    engine::RefPtr<ScrollableLayer> scroll(makeVertical());
    // The layer leaves the scene inside the button's own callback, in the middle of the hand-over.
    // The RefPtr keeps it alive so that it can be looked at afterwards.
    onActivate_ = [&] { scroll->removeFromParent(); };
    touches_.began(0, onButton_);
    wait(0.02f);
    touches_.ended(0, onButton_);
    steps(2);
    ASSERT_EQ(activations_, 1);
    EXPECT_EQ(scroll->getParent(), nullptr);
    step();
    EXPECT_EQ(scroll->getReferenceCount(), 1u) << "the hand-over's own reference is given back once";
}

TEST_F(ScrollableLayerTest, ContentIsClippedToTheLayersBox) {
    ScrollableLayer* scroll = makeVertical();
    std::vector<engine::DrawItem> items;
    engine::Director::getInstance()->setDrawHook(
        [&items](const engine::RenderQueue& queue) { items = queue.items(); });
    step();
    // Without this an empty frame would pass the loop below with nothing checked.
    ASSERT_FALSE(items.empty());
    for (const engine::DrawItem& item : items) {
        EXPECT_TRUE(item.clipped);
        EXPECT_EQ(item.clipRect, scroll->getBoundingBox());
    }
    EXPECT_EQ(scroll->getBoundingBox(), engine::Rect(100, 100, 400, 300));
}

}  // namespace
}  // namespace pool
