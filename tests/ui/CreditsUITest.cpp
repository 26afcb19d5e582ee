// The credits panel built from the packaged layout: which plus buttons exist, the counters and
// their refresh on a balance change.
#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrameCache.h"
#include "model/Player.h"
#include "ui/CreditsUI.h"
#include "ui/ViewFixture.h"

namespace pool {
namespace {

class CreditsUITest : public testing::ViewFixture {
  protected:
    // The base SetUp has to run first, since this one builds on what it prepares. The frames are
    // loaded here because every panel in the tests is created from them.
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
    // The rows cover all four flag combinations: the first flag alone decides the gems button, the
    // second alone the coins button. A failure prints the two flags as digits, so "10" means first
    // set, second clear.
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
    // The three balances differ so that a counter reading the wrong credit type is caught. They
    // also straddle the short form: 999999 is written out, while 1500000 becomes "1m" with the
    // half million dropped.
    Player::setCredits(999999, CreditType::COINS);
    Player::setCredits(7, CreditType::FRIEND_COINS);
    Player::setCredits(1500000, CreditType::GEMS);
    CreditsUI* panel = CreditsUI::create(true, true);
    auto* coins = dynamic_cast<engine::Label*>(panel->getObject(CreditsUI::COINS_COUNTER));
    auto* gems = dynamic_cast<engine::Label*>(panel->getObject(CreditsUI::GEMS_COUNTER));
    ASSERT_NE(coins, nullptr);
    ASSERT_NE(gems, nullptr);
    EXPECT_EQ(coins->getLocalZOrder(), 500);
    EXPECT_EQ(coins->getString(), "999999") << "all six digits";
    EXPECT_EQ(gems->getString(), "1m") << "the gems, not the friend coins";

    scene_->addChild(panel);
    Player::setCredits(1000000, CreditType::COINS);
    EXPECT_EQ(coins->getString(), "1m") << "refreshed at once";
    // The gem balance does not change below, so a wrong text is planted first; otherwise "1m"
    // would prove no refresh.
    gems->setString("stale");
    Player::setCredits(8, CreditType::FRIEND_COINS);
    EXPECT_EQ(gems->getString(), "1m") << "both refresh, whichever balance changed";

    panel->removeFromParent();
    Player::setCredits(12, CreditType::COINS);
    EXPECT_EQ(coins->getString(), "1m") << "its listener went with it";
    // Outside the scene the panel can still be refreshed by hand, and it then reads the current
    // balance, 12.
    panel->update();
    EXPECT_EQ(coins->getString(), "12");
}

}  // namespace
}  // namespace pool
