// The prize wheel as a player meets it from the main menu against the local server: the free
// spin flung round the wheel by one finger, the wheel slowing onto the position the server turned
// it to, and the result dialog with the prize of that sector, which the server paid.
#include <cmath>

#include "core/ConfigStore.h"
#include "model/Player.h"
#include "model/Wheel.h"
#include "physics/WheelSectors.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/MainScreenState.h"
#include "screens/minigames/MiniGameResultScreen.h"
#include "screens/minigames/MiniGameResultScreenState.h"
#include "screens/minigames/WheelNode.h"
#include "screens/minigames/WheelScreen.h"
#include "screens/minigames/WheelScreenState.h"
#include "support/GameDriver.h"

namespace pool::testing {
namespace {

// A fling faster than the wheel's top speed launches at a randomly reduced one. The draw is
// pinned so that runs play the same spin: the fling below, stepped in game time, then launches at
// 528 degrees a second for a displacement of 1320, which stops the wheel with the line between
// two sectors under the peg, the case where the drawn wheel and the sector rule must agree.
class PrizeWheelFlowTest : public GameDriver {
  protected:
    static constexpr uint32_t REDUCTION_DRAW = 25;

    void SetUp() override {
        WheelNode::setRandom([] { return REDUCTION_DRAW; });
        GameDriver::SetUp();
    }
    void TearDown() override {
        GameDriver::TearDown();
        WheelNode::setRandom(nullptr);
    }
};

WheelScreen* wheelView() {
    return dynamic_cast<WheelScreen*>(BasicScreen::getCurrentScreen());
}

TEST_F(PrizeWheelFlowTest, TheFreeSpinIsFlungJudgedByTheServerAndShown) {
    ASSERT_TRUE(untilStartedUp());
    setConfigBool(GeneralTutorialScreenState::HAS_SHOWN_KEY, true, false);
    ASSERT_TRUE(signUp());
    ScreenState::changeState(MainScreenState::getInstance());
    ASSERT_TRUE(untilShown("btn_mini_games")) << shownNames();
    seconds(1.0f);
    ASSERT_TRUE(press("btn_mini_games"));
    ASSERT_TRUE(until([] { return isShown("btn_prize_wheel"); }));
    ASSERT_TRUE(press("btn_prize_wheel"));
    ASSERT_TRUE(until([] {
        WheelScreen* v = wheelView();
        return v && v->getWheelNode() && v->isEnabled() && !v->getChildByTag(BasicScreen::DIALOG_TAG);
    })) << "on " << screen();
    EXPECT_TRUE(Player::hasFreeTickets(MiniGameType::WHEEL));
    seconds(0.5f);
    screenshot("wheel-start.png");

    // One finger round the wheel, clockwise, quickly.
    WheelNode* node = wheelView()->getWheelNode();
    const engine::Rect box = node->getBoundingBox();
    const engine::Vec2 c = node->getParent()->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
    auto at = [&](double degrees) {
        const double r = degrees / 57.29578;
        return c + engine::Vec2(static_cast<float>(220 * std::sin(r)), static_cast<float>(220 * std::cos(r)));
    };
    touches().began(0, at(0));
    frames(1);
    for (int i = 1; i <= 8; ++i) {
        touches().moved(0, at(12.0 * i));
        frames(1);
    }
    touches().ended(0, at(96));
    frames(1);
    auto* controller = WheelScreenState::getInstance();
    ASSERT_TRUE(controller->isSpinning()) << "the fling launched the wheel";
    seconds(1.5f);
    screenshot("wheel-mid-turn.png");
    ASSERT_TRUE(until([&] { return !node->isSpinning(); }, 60));
    Wheel* wheel = controller->getWheel();
    EXPECT_FLOAT_EQ(node->getRotation(), static_cast<float>(wheel->getPosition()));
    EXPECT_EQ(wheel->getResultId(), WheelSectors::sectorOf(wheel->getPosition()));
    // The top, where the peg points, lies in the prize's sector as drawn: the sector's label, on
    // its centre line, is within half a sector of the top, on the anticlockwise side included,
    // on the clockwise side not (on a line the sector whose clockwise edge is under the peg wins).
    // The label nearest the top would not tell: on a line both neighbours are as near.
    const int won = wheel->getResultId();
    ASSERT_GE(won, 0);
    engine::Node* label = wheelView()->getObject("pos_rewards_" + std::to_string(won));
    ASSERT_NE(label, nullptr);
    const engine::Vec2 p = label->getParent()->convertToWorldSpace(label->getPosition()) - c;
    const double clockwiseFromTop = std::atan2(p.x, p.y) * 57.29578;
    // Whole degrees of rotation put it at -15 to 14 degrees; half a degree is the drawing's rounding.
    EXPECT_GE(clockwiseFromTop, -WheelSectors::DEGREES / 2 - 0.5) << "position " << wheel->getPosition();
    EXPECT_LT(clockwiseFromTop, WheelSectors::DEGREES / 2 - 0.5) << "position " << wheel->getPosition();
    screenshot("wheel-at-rest.png");
    ASSERT_TRUE(until([] { return state() == MiniGameResultScreenState::getInstance(); }));
    MiniGameResultScreen* dialog = nullptr;
    ASSERT_TRUE(until([&] {
        BasicScreen* current = BasicScreen::getCurrentScreen();
        dialog = current ? dynamic_cast<MiniGameResultScreen*>(current->getDialogLayer("mini_game_result")) : nullptr;
        return dialog && dialog->getObject(MiniGameResultScreen::TIMER_HOURS);
    }));
    seconds(0.5f);
    EXPECT_EQ(dialog->getShownAmount() != 0, wheel->getCurrentReward().rewardType == 0 ||
                                                 wheel->getCurrentReward().rewardType == 1 ||
                                                 wheel->getCurrentReward().rewardType == 3);
    screenshot("wheel-result.png");
    ASSERT_TRUE(press(MiniGameResultScreen::CLOSE_BUTTON));
    EXPECT_TRUE(until([] { return screen() == "mini_game_selection"; }));
}

}  // namespace
}  // namespace pool::testing
