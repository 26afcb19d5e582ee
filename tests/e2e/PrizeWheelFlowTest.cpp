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

using PrizeWheelFlowTest = GameDriver;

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
    // The sector's label nearest the top, where the peg points, is the prize's sector.
    int nearest = -1;
    double best = 1e9;
    for (int a = 0; a < 12; ++a) {
        engine::Node* label = wheelView()->getObject("pos_rewards_" + std::to_string(a));
        ASSERT_NE(label, nullptr);
        const engine::Vec2 p = label->getParent()->convertToWorldSpace(label->getPosition()) - c;
        const double fromTop = std::fabs(std::atan2(p.x, p.y));
        if (fromTop < best) {
            best = fromTop;
            nearest = a;
        }
    }
    EXPECT_EQ(nearest, wheel->getResultId()) << "position " << wheel->getPosition();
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
