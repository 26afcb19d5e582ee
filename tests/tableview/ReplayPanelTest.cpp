// The replay panel built from the packaged layout: its toggles and the settings they store, the
// skip and back buttons, and the slides with the end-of-replay event.
#include <gtest/gtest.h>

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "model/MatchController.h"
#include "table/PlayEvents.h"
#include "table/ReplayPanel.h"
#include "ui/QMButton.h"
#include "ui/ViewFixture.h"

namespace pool {
namespace {

// Opens the replay panel in a scene and checks its buttons against the stored settings, in both
// directions: what is stored decides which button of a pair shows, and a toggle swaps the pair and
// stores the new value. The last test slides the panel and listens for the end of the replay, an
// event that waits in the notification queue until it is posted. The sheet with the pictures has
// to be loaded before a panel is created.
class ReplayPanelTest : public testing::ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // The replay screen loads its sheet before it adds the panel.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/game_replay.plist");
    }
    void TearDown() override {
        // The listener's callback counts into a local of the test that made it, so it must not
        // outlive that test. Tests that set no listener leave the pointer null.
        if (listener_)
            engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        ViewFixture::TearDown();
    }
    ReplayPanel* open() {
        ReplayPanel* panel = ReplayPanel::create();
        EXPECT_NE(panel, nullptr);
        scene_->addChild(panel);
        return panel;
    }
    static bool shown(ReplayPanel* panel, const char* name) {
        engine::Node* node = panel->getObject(name);
        EXPECT_NE(node, nullptr) << name;
        // A missing node is reported and then reads as hidden, so the test goes on to its other
        // checks and does not dereference null.
        return node && node->isVisible();
    }
    engine::EventListener* listener_ = nullptr;
};

TEST_F(ReplayPanelTest, OpensWithTheStoredSpeedAndAutoReplay) {
    struct Case {
        int storedSpeed;  // 0: none stored
        bool fastShown;
    };
    // The button shown offers the other speed: at speed 1 the fast one, at any other value tried
    // here the normal one, so a stored 7 behaves like 3. The case without a stored speed has to
    // come first, since the later ones write the setting.
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{3, false}, Case{7, false}}) {
        if (c.storedSpeed)
            setConfigInt(ReplayPanel::REPLAY_SPEED, c.storedSpeed, false);
        ReplayPanel* panel = open();
        EXPECT_EQ(shown(panel, "btn_fast_replay"), c.fastShown) << c.storedSpeed;
        EXPECT_EQ(shown(panel, "btn_normal_replay"), !c.fastShown) << c.storedSpeed;
        EXPECT_TRUE(shown(panel, "btn_autoplay_on")) << "auto-replay is on by default";
        EXPECT_FALSE(shown(panel, "btn_autoplay_off"));
        for (const char* caption : {"loc_autoplay", "loc_last_turn", "loc_next_turn"})
            EXPECT_TRUE(shown(panel, caption)) << caption;
        EXPECT_EQ(dynamic_cast<QMButton*>(panel->getObject("btn_skip_ahead"))->getLabel(),
                  panel->getObject("loc_skip_ahead"));
        // The panel leaves the scene before the next case, which needs a new one: these cases look
        // at what a panel shows on opening.
        panel->removeFromParent();
    }
}

TEST_F(ReplayPanelTest, TheTogglesFlipTheirButtonsAndStoreTheSettings) {
    setConfigInt(ReplayPanel::REPLAY_SPEED, 3, false);
    setConfigBool(MatchController::AUTO_REPLAY_KEY, false, false);
    ReplayPanel* panel = open();
    EXPECT_TRUE(shown(panel, "btn_autoplay_off")) << "stored as off";
    EXPECT_FALSE(shown(panel, "btn_autoplay_on"));
    // The default passed in is the opposite of the expected value. If opening the panel had
    // dropped the setting, this would read true; the reads below choose their defaults in the same
    // way.
    EXPECT_FALSE(getConfigBool(MatchController::AUTO_REPLAY_KEY, true)) << "the setting stays off";

    panel->toggleSpeedButton();
    EXPECT_TRUE(shown(panel, "btn_fast_replay"));
    EXPECT_FALSE(shown(panel, "btn_normal_replay"));
    EXPECT_EQ(getConfigInt(ReplayPanel::REPLAY_SPEED, 0), 1);
    panel->toggleSpeedButton();
    EXPECT_EQ(getConfigInt(ReplayPanel::REPLAY_SPEED, 0), 3);

    panel->toggleAutoReplayButton();
    EXPECT_TRUE(shown(panel, "btn_autoplay_on"));
    EXPECT_FALSE(shown(panel, "btn_autoplay_off"));
    EXPECT_TRUE(getConfigBool(MatchController::AUTO_REPLAY_KEY, false));

    panel->toggleSkipButton(true);
    EXPECT_TRUE(shown(panel, "btn_exit_replay"));
    EXPECT_FALSE(shown(panel, "btn_skip_ahead"));
    panel->toggleSkipButton(false);
    EXPECT_FALSE(shown(panel, "btn_exit_replay"));
    EXPECT_TRUE(shown(panel, "btn_skip_ahead"));

    auto* back = dynamic_cast<QMButton*>(panel->getObject("btn_last_turn"));
    panel->setBackwardButtonEnable(false);
    EXPECT_FALSE(back->isEnabled());
    panel->setBackwardButtonEnable(true);
    EXPECT_TRUE(back->isEnabled());
    panel->removeFromParent();
}

TEST_F(ReplayPanelTest, SlidesInFromItsWidthAndRaisesTheEndOnlyAfterSlidingOut) {
    int finished = 0;
    listener_ = engine::EventListenerCustom::create(PlayEvents::REPLAY_FINISHED,
                                                    [&](engine::EventCustom*) { ++finished; });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener_, 1);
    ReplayPanel* panel = open();
    const float width = panel->getObject("cmp_replay_panel")->getContentSize().width;
    ASSERT_GT(width, 0);

    // The second round starts while the first slide is still under way. It must begin again from
    // the full width and replace the running slide, not add to it.
    for (int slide = 0; slide < 2; ++slide) {
        panel->animateReplayPanel(false);
        EXPECT_FLOAT_EQ(panel->getPositionX(), width) << "restarts from its width";
        advance(0.1f);
        EXPECT_LT(panel->getPositionX(), width);
    }
    advance(0.3f);
    EXPECT_FLOAT_EQ(panel->getPositionX(), 0);
    // Posting the queue here proves that nothing was waiting; without it the count would be 0 even
    // if sliding in had raised the event.
    NotificationQueue::postAll();
    EXPECT_EQ(finished, 0) << "sliding in raises nothing";

    panel->animateReplayPanel(true);
    advance(0.1f);
    NotificationQueue::postAll();
    EXPECT_EQ(finished, 0);
    // Together with the 0.1 s before, this completes the slide of at most 0.3 s. The event enters
    // the queue only now, so the earlier posting found nothing, and the next one delivers it
    // exactly once.
    advance(0.2f);
    EXPECT_FLOAT_EQ(panel->getPositionX(), width);
    EXPECT_EQ(finished, 0) << "queued, not dispatched at once";
    NotificationQueue::postAll();
    EXPECT_EQ(finished, 1);
    panel->removeFromParent();
}

}  // namespace
}  // namespace pool
