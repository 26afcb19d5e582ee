// The hint overlays on a view: which layout objects an overlay builds, its arrows' anchors,
// z-orders and movements, the fade of its hint elements, the close button and the tick, the
// shown flags and their reset.
#include <gtest/gtest.h>

#include <iterator>

#include "core/ConfigStore.h"
#include "ui/ScreenState.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"
#include "ui/BasicScreen.h"
#include "ui/PoolTutorial.h"
#include "ui/QMCheckBox.h"
#include "ui/ViewFixture.h"

namespace pool::testing {
namespace {

using engine::Vec2;

// Each test starts with one view on the running scene and one tip that has a hint element, an
// arrow that may move and a still one. Built objects are looked up by name through the screen.
class HintOverlayTest : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        sheet("hint_view", {"btn_framed_close.png", "chk_tick.png", "cmp_arrow.png", "cmp_still.png",
                            "cmp_panel.png", "cmp_other.png"});
        // cmp_other has both a picture and a position but is never named to the tip, so its
        // absence after show is the tip's choice and not a missing frame.
        layout("hint_layout", {{"cmp_panel", "{640,360}"},
                               {"cmp_arrow", "{200,200}"},
                               {"cmp_still", "{300,200}"},
                               {"cmp_other", "{400,200}"},
                               {"pos_mark", "{10,10}"},
                               {PoolTutorial::CLOSE_BUTTON, "{900,500}"},
                               {PoolTutorial::TICK, "{400,260}"}});
        screen = BasicScreen::create("hint_view");
        screen->init("hint_view", {}, true, true);
        // The screen gets its parent some frames after init. The bound of 100 makes a screen that
        // never attaches fail the assertion below instead of hanging the run.
        for (int i = 0; i < 100 && !screen->getParent(); ++i) step();
        ASSERT_NE(screen->getParent(), nullptr);
        tip = new PoolTutorial("hint_view", PoolTutorial::SOLID_BALL_HINT_NAME, "hint_layout");
        // The RefPtr holds its own reference, so this gives back the one from new and leaves tip
        // the sole owner.
        tip->release();
        tip->addHintName("cmp_panel");
        tip->addArrowName("cmp_arrow", true, 120, Vec2(0.2f, 0.8f));
        tip->addArrowName("cmp_still", false, 100, Vec2(0.5f, 0.5f));
    }

    engine::MenuItem* item(const char* name) const { return dynamic_cast<engine::MenuItem*>(screen->getObject(name)); }
    // The name must be built, as the lookup is not checked here. The result is a copy and keeps
    // the old place while the node moves on.
    Vec2 at(const char* name) const { return screen->getObject(name)->getPosition(); }

    BasicScreen* screen = nullptr;
    engine::RefPtr<PoolTutorial> tip;
};

TEST_F(HintOverlayTest, ShowBuildsItsArrowsHintsButtonsAndTicksAndNothingElse) {
    ASSERT_TRUE(tip->show(screen, nullptr, true, nullptr));
    EXPECT_TRUE(tip->isVisible());
    engine::Layer* layer = tip->getLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), screen);
    EXPECT_EQ(layer->getLocalZOrder(), 599);
    for (const char* built : {"cmp_panel", "cmp_arrow", "cmp_still", PoolTutorial::CLOSE_BUTTON, PoolTutorial::TICK})
        EXPECT_NE(screen->getObject(built), nullptr) << built;
    EXPECT_EQ(screen->getObject("cmp_other"), nullptr) << "neither arrow, hint nor button";
    EXPECT_EQ(screen->getObject("cmp_panel")->getLocalZOrder(), 101);
    engine::Node* arrow = screen->getObject("cmp_arrow");
    EXPECT_EQ(arrow->getLocalZOrder(), 120);
    EXPECT_FLOAT_EQ(arrow->getAnchorPoint().x, 0.2f);
    EXPECT_FLOAT_EQ(arrow->getAnchorPoint().y, 0.8f);
    EXPECT_FLOAT_EQ(screen->getObject("cmp_still")->getAnchorPoint().x, 0.5f) << "the layout's anchor stays";
    EXPECT_TRUE(tip->isHintShown(screen));

    // A parent layer takes the overlay; hide takes it off with its objects.
    tip->hide(screen);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(screen->getObject("cmp_panel"), nullptr);
    engine::Layer* parent = engine::Layer::create();
    screen->addChild(parent);
    ASSERT_TRUE(tip->show(screen, parent, false, nullptr));
    EXPECT_EQ(tip->getLayer()->getParent(), parent);
    // The third argument decides whether the hint elements start visible. With false they are
    // built all the same, so showHints needs no second show.
    EXPECT_FALSE(tip->isHintShown(screen)) << "hints built hidden";
    tip->showHints(screen);
    EXPECT_TRUE(tip->isHintShown(screen));
    tip->hideHints(screen);
    // hideHints leaves the panel known to the screen and makes it invisible, where hide above took
    // it out of the screen's objects.
    EXPECT_FALSE(screen->getObject("cmp_panel")->isVisible());
}

TEST_F(HintOverlayTest, AnOverlayThatMustBeReadLeavesTheTickOut) {
    tip->setIsDismissable(false);
    ASSERT_TRUE(tip->show(screen, nullptr, true, nullptr));
    EXPECT_EQ(screen->getObject(PoolTutorial::TICK), nullptr);
    EXPECT_NE(screen->getObject(PoolTutorial::CLOSE_BUTTON), nullptr);
    // init puts the settings back, the arrows and hints stay.
    tip->hide(screen);
    tip->setFadeDelay(1);
    tip->init("hint_view", PoolTutorial::SOLID_BALL_HINT_NAME, "hint_layout");
    EXPECT_EQ(tip->getFadeDelay(), 0);
    ASSERT_TRUE(tip->show(screen, nullptr, true, nullptr));
    // The tick is back without a call to setIsDismissable, so init has put that setting back too.
    EXPECT_NE(screen->getObject(PoolTutorial::TICK), nullptr);
    EXPECT_NE(screen->getObject("cmp_arrow"), nullptr);
}

TEST_F(HintOverlayTest, ASilencedOrInvalidOverlayBuildsNothing) {
    TutorialDeprecated::setShouldShow(PoolTutorial::SOLID_BALL_HINT_NAME, false);
    EXPECT_FALSE(tip->show(screen, nullptr, true, nullptr));
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(tip->getLayer(), nullptr);
    EXPECT_EQ(screen->getObject("cmp_panel"), nullptr);

    TutorialDeprecated::setShouldShow(PoolTutorial::SOLID_BALL_HINT_NAME, true);
    tip->setIsValid([] { return false; });
    EXPECT_FALSE(tip->show(screen, nullptr, true, nullptr));
    // The callback is asked at show, so swapping it is enough to let the same tip through.
    tip->setIsValid([] { return true; });
    EXPECT_TRUE(tip->show(screen, nullptr, true, nullptr));

    // Without hint elements nothing counts as shown.
    engine::RefPtr<PoolTutorial> bare(new PoolTutorial("hint_view", "bare", "hint_layout"));
    bare->release();
    ASSERT_TRUE(bare->show(screen, nullptr, true, nullptr));
    EXPECT_FALSE(bare->isHintShown(screen));
}

TEST_F(HintOverlayTest, ArrowsMoveOnlyWhenAnimatedAndGivenAMovement) {
    struct Case {
        const char* what;
        float duration;
        bool givenAction;
        bool arrowMoves;
    };
    for (const Case& c : {Case{"no movement", 0, false, false}, Case{"default movement", 0.5f, false, true},
                          Case{"given action", 0, true, true}}) {
        SCOPED_TRACE(c.what);
        // Nothing is up on the first pass; later this takes down the last case's objects, so that
        // show builds the arrows afresh at their layout points.
        tip->hide(screen);
        tip->setArrowMoveDuration(c.duration);
        tip->setArrowMoveDistance(Vec2(0, -100));
        engine::ActionInterval* action = c.givenAction ? engine::MoveBy::create(1.0f, Vec2(50, 0)) : nullptr;
        ASSERT_TRUE(tip->show(screen, nullptr, true, action));
        const Vec2 arrow = at("cmp_arrow"), still = at("cmp_still");
        // An action's first step starts its clock and its time is not counted. A step of 0 is
        // spent on that, so the 0.25 s after it count in full.
        step(0);
        step(0.25f);
        // The default movement goes along y and the given one along x, so a change in either
        // coordinate counts. By now the first is halfway through its 0.5 s and the second a
        // quarter through its 1 s.
        EXPECT_EQ(at("cmp_arrow").x != arrow.x || at("cmp_arrow").y != arrow.y, c.arrowMoves);
        EXPECT_EQ(at("cmp_still").x, still.x);
        EXPECT_EQ(at("cmp_still").y, still.y);
    }
    // The default movement goes there and back again, for ever.
    const Vec2 start = at("cmp_arrow");
    tip->hide(screen);
    tip->setArrowMoveDuration(0.5f);
    ASSERT_TRUE(tip->show(screen, nullptr, true, nullptr));
    step(0);
    step(0.5f);
    // The distance of -100 set in the loop still holds. Only y is compared, because start was read
    // while the last case's sideways action ran. One leg takes 0.5 s: y is 100 lower at 0.5 s,
    // back at 1 s and lower again at 1.5 s.
    EXPECT_NEAR(at("cmp_arrow").y, start.y - 100, 0.01);
    step(0.5f);
    EXPECT_NEAR(at("cmp_arrow").y, start.y, 0.01);
    step(0.5f);
    EXPECT_NEAR(at("cmp_arrow").y, start.y - 100, 0.01);
}

TEST_F(HintOverlayTest, HintElementsFadeAfterTheDelay) {
    tip->setFadeDelay(1.0f);
    tip->setFadeDuration(0.5f);
    ASSERT_TRUE(tip->show(screen, nullptr, true, nullptr));
    engine::Node* panel = screen->getObject("cmp_panel");
    step(0);
    // 0.9 s is still inside the 1 s delay. The next step reaches 1.6 s, past the 1.5 s at which
    // delay and fade end, so it crosses the rest of both at once.
    step(0.9f);
    EXPECT_EQ(panel->getOpacity(), 255);
    step(0.7f);
    EXPECT_EQ(panel->getOpacity(), 0);
    EXPECT_EQ(screen->getObject("cmp_arrow")->getOpacity(), 255) << "arrows do not fade";
}

TEST_F(HintOverlayTest, TheCloseButtonHidesAndReturnsTheStoredControllerAndTheTickSilencesTheTip) {
    ASSERT_TRUE(tip->show(screen, nullptr, true, nullptr));
    engine::MenuItem* close = item(PoolTutorial::CLOSE_BUTTON);
    auto* tick = dynamic_cast<QMCheckBox*>(item(PoolTutorial::TICK));
    ASSERT_NE(close, nullptr);
    ASSERT_NE(tick, nullptr);

    // The solid-ball and the stripe-ball tips go silent together, and come back together.
    tick->setChecked(true);
    // The stored flag is the opposite of the box: checked writes false. A tick leaves the view
    // with its controller, so execute answers the current state.
    EXPECT_EQ(tip->execute(tick), ScreenState::getCurrentState());
    EXPECT_FALSE(TutorialDeprecated::shouldShow(PoolTutorial::SOLID_BALL_HINT_NAME));
    EXPECT_FALSE(TutorialDeprecated::shouldShow(PoolTutorial::STRIPE_BALL_HINT_NAME));
    tick->setChecked(false);
    tip->execute(tick);
    EXPECT_TRUE(TutorialDeprecated::shouldShow(PoolTutorial::SOLID_BALL_HINT_NAME));
    EXPECT_TRUE(TutorialDeprecated::shouldShow(PoolTutorial::STRIPE_BALL_HINT_NAME));

    // Another tip's tick is its own.
    engine::RefPtr<PoolTutorial> other(new PoolTutorial("hint_view", PoolTutorial::EDGE_FOUL_HINT_NAME, "hint_layout"));
    other->release();
    // Both tips build their buttons under the same names, so this one must be off the screen
    // before item() can find the other's tick.
    tip->hide(screen);
    ASSERT_TRUE(other->show(screen, nullptr, true, nullptr));
    auto* otherTick = dynamic_cast<QMCheckBox*>(item(PoolTutorial::TICK));
    otherTick->setChecked(true);
    other->execute(otherTick);
    EXPECT_FALSE(TutorialDeprecated::shouldShow(PoolTutorial::EDGE_FOUL_HINT_NAME));
    EXPECT_TRUE(TutorialDeprecated::shouldShow(PoolTutorial::SOLID_BALL_HINT_NAME));
    EXPECT_EQ(other->execute(close), nullptr) << "an item the last show did not build";
    EXPECT_EQ(other->execute(nullptr), nullptr);

    // Closing without the tick hides the tip for now only.
    screen->setEnabled(false);
    ScreenState* stored = new PressRecorder();
    ScreenState::storeState(stored);
    EXPECT_EQ(other->execute(item(PoolTutorial::CLOSE_BUTTON)), stored);
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(screen->getObject(PoolTutorial::CLOSE_BUTTON), nullptr);
    // The screen was disabled before the press, so this shows that closing turns it back on.
    EXPECT_TRUE(screen->isEnabled());
    EXPECT_TRUE(tip->show(screen, nullptr, true, nullptr)) << "a tip closed unticked shows again";
    // The stored state outlives a single test, so the slot is emptied before the recorder is
    // released and no later test finds it there.
    ScreenState::storeState(nullptr);
    stored->release();
}

TEST_F(HintOverlayTest, ResetBringsBackEveryTipButNoTutorialStep) {
    // A flag never written reads as true, so the flags are turned off first; otherwise the check
    // after the reset would pass with no reset at all.
    for (const char* name : PoolTutorial::HINT_NAMES) TutorialDeprecated::setShouldShow(name, false);
    TutorialDeprecated::setShouldShow("tutorial_place", false);
    PoolTutorial::resetHints();
    for (const char* name : PoolTutorial::HINT_NAMES) EXPECT_TRUE(TutorialDeprecated::shouldShow(name)) << name;
    EXPECT_EQ(std::size(PoolTutorial::HINT_NAMES), 14u);
    EXPECT_FALSE(TutorialDeprecated::shouldShow("tutorial_place"));
    EXPECT_TRUE(TutorialDeprecated::shouldShow("never_written")) << "a fresh installation shows every overlay";
}

}  // namespace
}  // namespace pool::testing
