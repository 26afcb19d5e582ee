// The credits panel built from the packaged layout: which plus buttons exist, the counters and
// their refresh on a balance change.
#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrameCache.h"
#include "ui/CreditsUI.h"
#include "ui/ViewFixture.h"

namespace pool {
namespace {

class CreditsUITest : public testing::ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // The host's sheets hold the panel's pictures.
        sheet("host", {"btn_framed_blue_plus.png", "pa9_credits_field.png", "cmp_credits_coin.png",
                       "cmp_credits_gem.png"});
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/host.plist");
    }
};

TEST_F(CreditsUITest, TheFlagsChooseThePlusButtons) {
    struct Case {
        bool first, second, gems, coins;
    };
    for (const Case& c : {Case{false, false, false, false}, Case{true, false, true, false},
                          Case{false, true, false, true}, Case{true, true, true, true}}) {
        CreditsUI* panel = CreditsUI::create(c.first, c.second);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getObject(CreditsUI::GEMS_PLUS) != nullptr, c.gems) << c.first << c.second;
        EXPECT_EQ(panel->getObject(CreditsUI::COINS_PLUS) != nullptr, c.coins) << c.first << c.second;
        EXPECT_NE(panel->getObject("cmp_credits_coin"), nullptr);
    }
}

TEST_F(CreditsUITest, CountersShowTheBalancesAndFollowTheirChanges) {
    CreditsUI* panel = CreditsUI::create(true, true);
    auto* coins = dynamic_cast<engine::Label*>(panel->getObject(CreditsUI::COINS_COUNTER));
    auto* gems = dynamic_cast<engine::Label*>(panel->getObject(CreditsUI::GEMS_COUNTER));
    ASSERT_NE(coins, nullptr);
    ASSERT_NE(gems, nullptr);
    EXPECT_EQ(coins->getLocalZOrder(), 500);
    EXPECT_EQ(coins->getString(), "0");

    scene_->addChild(panel);
    coins->setString("stale");
    gems->setString("stale");
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(CreditsUI::CREDITS_UPDATED);
    EXPECT_EQ(coins->getString(), "0");
    EXPECT_EQ(gems->getString(), "0") << "both refresh";

    panel->removeFromParent();
    coins->setString("stale");
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(CreditsUI::CREDITS_UPDATED);
    EXPECT_EQ(coins->getString(), "stale") << "its listener went with it";
}

TEST_F(CreditsUITest, BalanceDescriptions) {
    EXPECT_EQ(CreditsUI::getCreditsDescription(999999), "999999");
    EXPECT_EQ(CreditsUI::getCreditsDescription(1000000), "1m");
    EXPECT_EQ(CreditsUI::getCreditsDescription(1500000), "1.5m");
    EXPECT_EQ(CreditsUI::getCreditsDescription(0), "0");
}

}  // namespace
}  // namespace pool
