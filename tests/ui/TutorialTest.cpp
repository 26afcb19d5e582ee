/*
 * Checks the tutorial overlay on a screen in the headless engine, with time stepped by hand. A
 * stored flag decides whether show() builds anything; when it does, an arrow layer and a text
 * layer are made from two layouts and added to the screen or to a given parent. Arrow actions are
 * handed over before show(), which starts them. The text may fade after a delay, while both layers
 * stay in the scene until hide() removes them.
 */
#include "ui/Tutorial.h"

#include <gtest/gtest.h>

#include "core/ConfigStore.h"
#include "core/Database.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Layer.h"
#include "ui/BasicScreen.h"
#include "ui/ViewFixture.h"

namespace pool {
namespace {

class TutorialTest : public testing::ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        layout("hint_arrow", {{"rec_40_40_ff0000ff", "{100,100}"}});
        layout("hint_text", {{"rec_300_60_ffffffff", "{400,100}"}});
        screen = BasicScreen::create("cue_management");
        screen->init("", {}, true, true);
        // The screen gets its parent only with this frame, and the tests need it in the scene.
        step();
        ASSERT_NE(screen->getParent(), nullptr);
    }
    BasicScreen* screen = nullptr;
};

TEST_F(TutorialTest, TheFlagStartsTrueAndFalseHoldsAtOnce) {
    EXPECT_TRUE(Tutorial::shouldShow("premium-cue-tutorial"));
    Tutorial::setShouldShow("premium-cue-tutorial", false);
    EXPECT_FALSE(Tutorial::shouldShow("premium-cue-tutorial"));
    // The write is delayed: the database has not learnt it yet.
    const std::unique_ptr<DbResult> stored =
        Database::getInstance()->query("select value from config where name = 'premium-cue-tutorial'", true);
    // No row at all passes as well; only an already stored "0" would fail.
    for (const DbRow& row : *stored) EXPECT_NE(row[0], "0");
}

TEST_F(TutorialTest, TheOverlayShowsItsLayoutsRunsItsArrowsAndFadesItsText) {
    engine::RefPtr<Tutorial> tutorial(new Tutorial("", "hint", "hint"));
    // new and the RefPtr hold one reference each; dropping the first leaves the RefPtr as sole
    // owner.
    tutorial->release();
    auto* move = engine::MoveBy::create(1.0f, engine::Vec2(0, 50));
    tutorial->addArrowAction("rec_40_40_ff0000ff", move);
    // A name missing from the layout is skipped without harm to the other action.
    tutorial->addArrowAction("no_such_object", engine::MoveBy::create(1.0f, engine::Vec2(0, 50)));
    // With a null parent the layers go onto the screen itself.
    tutorial->show(screen, nullptr, 2.0f, 0.5f);

    engine::Layer* arrows = tutorial->getArrowLayer();
    engine::Layer* text = tutorial->getTextLayer();
    ASSERT_NE(arrows, nullptr);
    ASSERT_EQ(arrows->getParent(), screen);
    EXPECT_EQ(text->getParent(), screen);
    EXPECT_EQ(arrows->getLocalZOrder(), Tutorial::OVERLAY_Z_ORDER);
    engine::Node* arrow = screen->getObject("rec_40_40_ff0000ff");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getParent(), arrows);
    EXPECT_EQ(screen->getObject("rec_300_60_ffffffff")->getParent(), text);
    EXPECT_EQ(arrow->getNumberOfRunningActions(), 1u);

    // The frame that starts the actions counts no time.
    step(0.0f);
    step(1.99f);
    EXPECT_EQ(text->getOpacity(), 255);
    // 1.99 + 0.26 = 2.25 s, half way through the 0.5 s fade that starts at 2 s; the next 0.25 s
    // ends it.
    step(0.26f);
    EXPECT_GT(text->getOpacity(), 0);
    EXPECT_LT(text->getOpacity(), 255);
    step(0.25f);
    EXPECT_EQ(text->getOpacity(), 0);
    // The text stays in the scene after fading; the arrows are untouched.
    EXPECT_EQ(text->getParent(), screen);
    EXPECT_EQ(arrows->getOpacity(), 255);

    tutorial->hide(screen);
    EXPECT_EQ(arrows->getParent(), nullptr);
    EXPECT_EQ(text->getParent(), nullptr);
}

TEST_F(TutorialTest, NoDelayNeverFadesAndASeenTutorialBuildsNothing) {
    engine::RefPtr<Tutorial> tutorial(new Tutorial("", "hint", "hint"));
    tutorial->release();
    engine::Node* parent = engine::Layer::create();
    screen->addChild(parent);
    tutorial->show(screen, parent, 0.0f, 0.5f);
    ASSERT_NE(tutorial->getTextLayer(), nullptr);
    EXPECT_EQ(tutorial->getTextLayer()->getParent(), parent);
    advance(5.0f);
    // A zero delay means no fade at all, not an immediate one.
    EXPECT_EQ(tutorial->getTextLayer()->getOpacity(), 255);
    EXPECT_EQ(tutorial->getTextLayer()->getNumberOfRunningActions(), 0u);

    engine::RefPtr<Tutorial> seen(new Tutorial("", "seen", "hint"));
    seen->release();
    // The flag goes by the second constructor argument, so "seen" is switched off while "hint"
    // still shows.
    Tutorial::setShouldShow("seen", false);
    seen->show(screen, nullptr, 1.0f, 1.0f);
    EXPECT_EQ(seen->getArrowLayer(), nullptr);
    EXPECT_EQ(seen->getTextLayer(), nullptr);
}

}  // namespace
}  // namespace pool
