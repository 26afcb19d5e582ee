// The prize wheel's screen and controller on the real asset pack against a scripted server: no
// wheel without a spin, the sectors' labels and the coin amounts in order, and one spin from the
// fling (the free ticket spent, the sound by the speed, buttons waiting) to the result dialog and
// back to a wheel that spins again.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/RecordingAudio.h"
#include "engine/scene/Label.h"
#include "model/WallClock.h"
#include "model/Wheel.h"
#include "screens/MenuFixture.h"
#include "screens/minigames/MiniGameResultScreen.h"
#include "screens/minigames/MiniGameResultScreenState.h"
#include "screens/minigames/WheelNode.h"
#include "screens/minigames/WheelScreen.h"
#include "screens/minigames/WheelScreenState.h"

namespace pool::testing {
namespace {

std::string wheelConfig(int rft, int wft, int tickets) {
    std::string prizes = R"([{"id": 0, "r": 0, "v": [500, 0, 0]}, {"id": 1, "r": 1, "v": [0, 0, 2]}, {"id": 2, "r": 3, "v": [0, 3]},
        {"id": 3, "r": 2, "v": [9]}, {"id": 4, "r": 0, "v": [100, 0, 0]})";
    for (int i = 5; i < 12; ++i) prizes += R"(, {"id": )" + std::to_string(i) + R"(, "r": 1, "v": [1, 0, 0]})";
    return R"({"t": [0, )" + std::to_string(tickets) + R"(], "rft": )" + std::to_string(rft) + R"(, "wft": )" +
           std::to_string(wft) + R"(, "c": )" + prizes + "]}";
}

class WheelScreenTest : public MenuFixture {
  protected:
    void SetUp() override {
        setWallClockForTests([this] {
            const double whole = std::floor(clock);
            return timeval{static_cast<time_t>(whole), static_cast<suseconds_t>((clock - whole) * 1e6)};
        });
        MenuFixture::SetUp();
        engine::AudioEngine::setCurrent(&audio);
        WheelNode::setRandom([] { return 0u; });
    }
    void TearDown() override {
        WheelNode::setRandom(nullptr);
        MenuFixture::TearDown();
        engine::AudioEngine::setCurrent(nullptr);
        resetWallClockForTests();
    }
    static WheelScreen* view() { return dynamic_cast<WheelScreen*>(BasicScreen::getCurrentScreen()); }
    WheelScreen* open(const std::string& answer) {
        peer.script("GET", "/mini_game_config", {200, answer});
        ScreenState::changeState(WheelScreenState::getInstance());
        framesUntil([] {
            WheelScreen* v = view();
            return v && v->isRunning() && !v->getChildByTag(BasicScreen::DIALOG_TAG) &&
                   (v->getWheelNode() || v->getNotEnoughTicketLayer());
        });
        return view();
    }
    static std::string text(BasicScreen* v, const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(v ? v->getObject(name) : nullptr);
        return label ? label->getString() : "<none>";
    }
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.05) {
            clock += 0.05;
            step(0.05f);
        }
    }

    engine::RecordingAudio audio;
    double clock = 1.7e9;
};

TEST_F(WheelScreenTest, NoSpinLeftShowsTheOfferAndNoWheel) {
    WheelScreen* v = open(wheelConfig(0, 2, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getWheelNode(), nullptr);
    ASSERT_NE(v->getNotEnoughTicketLayer(), nullptr);
    EXPECT_NE(v->getObject(MiniGameScreen::SPIN_TITLE), nullptr);
    EXPECT_TRUE(Player::hasFreeTickets(MiniGameType::REBOUND_SHOT));
    press(v, WheelScreenState::BUY_BUTTON);
    EXPECT_EQ(WheelScreenState::getInstance()->getPendingProductId(), "pool_wheel_spin");
    EXPECT_EQ(ScreenState::getStoredState(), WheelScreenState::getInstance()) << "a purchase comes back here";
}

TEST_F(WheelScreenTest, ASpinRunsFromTheFlingToTheResultAndTheWheelSpinsAgain) {
    peer.script("POST", "/spin_wheel", {200, R"({"displacement": 725, "t": 50, "tk": [0, 5], "rft": 1, "wft": 1})"});
    WheelScreen* v = open(wheelConfig(0, 0, 5));
    ASSERT_NE(v, nullptr);
    WheelNode* node = v->getWheelNode();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(Player::hasFreeTickets(MiniGameType::REBOUND_SHOT));
    EXPECT_TRUE(Player::hasFreeTickets(MiniGameType::WHEEL));
    EXPECT_EQ(text(v, "pos_rewards_1"), "2");
    EXPECT_EQ(text(v, "pos_rewards_2"), "3");
    EXPECT_EQ(text(v, "pos_rewards_3"), "");
    EXPECT_EQ(text(v, "pos_coin_amount_0"), "100");
    EXPECT_EQ(text(v, "pos_coin_amount_1"), "500");

    // A quick fling clockwise round the wheel's centre.
    const engine::Rect box = node->getBoundingBox();
    const engine::Vec2 c(box.getMidX(), box.getMidY());
    auto at = [&](double degrees) {
        const double r = degrees / 57.29578;
        return c + engine::Vec2(static_cast<float>(200 * std::sin(r)), static_cast<float>(200 * std::cos(r)));
    };
    touches_.began(0, at(0));
    for (int i = 1; i <= 6; ++i) {
        clock += 0.02;
        touches_.moved(0, at(10.0 * i));
    }
    touches_.ended(0, at(60));
    auto* state = WheelScreenState::getInstance();
    ASSERT_TRUE(state->isSpinning());
    EXPECT_FALSE(Player::hasFreeTickets(MiniGameType::WHEEL)) << "the free spin went first";
    EXPECT_EQ(Player::getTickets(MiniGameType::WHEEL), 5);
    ASSERT_FALSE(audio.callsOf(engine::RecordingAudio::Op::PLAY_EFFECT).empty());
    EXPECT_EQ(audio.callsOf(engine::RecordingAudio::Op::PLAY_EFFECT).back().path, "sound/wheel_spin_4_sec_fast.mp3");
    EXPECT_EQ(state->execute(dynamic_cast<engine::MenuItem*>(v->getObject("btn_back"))), state)
        << "buttons wait while the wheel turns";

    ASSERT_TRUE(framesUntil([&] { return state->getWheel()->getDisplacement() != 0; }));
    run(7.0);
    ASSERT_EQ(ScreenState::getCurrentState(), MiniGameResultScreenState::getInstance());
    EXPECT_FLOAT_EQ(node->getRotation(), 725.0f);
    BasicScreen* dialog = dialogLayer("mini_game_result");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(framesUntil([&] { return dialog->getObject(MiniGameResultScreen::TIMER_HOURS) != nullptr; }));
    EXPECT_EQ(WheelScreenState::getInstance()->getWheel()->getResultId(), 11);

    // Try again: a fresh wheel at 0 with the server's counts, ready for the next fling.
    peer.script("GET", "/mini_game_config", {200, wheelConfig(1, 1, 5)});
    press(dialog, MiniGameResultScreen::TRY_AGAIN_BUTTON);
    ASSERT_TRUE(framesUntil([&] {
        WheelScreen* now = view();
        return now && now != v && now->isRunning() && now->getWheelNode() && now->isEnabled();
    }));
    EXPECT_EQ(ScreenState::getCurrentState(), state);
    EXPECT_EQ(view()->getDialogLayer("mini_game_result"), nullptr);
    EXPECT_EQ(state->getWheel()->getPosition(), 0);
    EXPECT_FALSE(state->isSpinning());
}

}  // namespace
}  // namespace pool::testing
