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
#include "ui/FailedResponse.h"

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
    // A fling round the wheel node's centre: `moves` steps of `stepDegrees` (clockwise positive),
    // `seconds` apart, then the finger lifts.
    void fling(WheelNode* node, double stepDegrees, int moves, double seconds) {
        const engine::Rect box = node->getBoundingBox();
        const engine::Vec2 c(box.getMidX(), box.getMidY());
        auto at = [&](double degrees) {
            const double r = degrees / 57.29578;
            return c + engine::Vec2(static_cast<float>(200 * std::sin(r)), static_cast<float>(200 * std::cos(r)));
        };
        touches_.began(0, at(0));
        for (int i = 1; i <= moves; ++i) {
            clock += seconds;
            touches_.moved(0, at(stepDegrees * i));
        }
        touches_.ended(0, at(stepDegrees * moves));
    }
    std::string lastSound() {
        const auto played = audio.callsOf(engine::RecordingAudio::Op::PLAY_EFFECT);
        return played.empty() ? "<none>" : played.back().path;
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
    fling(node, 10, 6, 0.02);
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

// The node's speed at the launch is the sweep over the drag's time less the 5 s stop's slowing
// over that time: speed x (1 - t / 5).
struct SpinSound {
    const char* name;
    double stepDegrees;
    int moves;
    double seconds;
    const char* sound;
};

class WheelSoundTest : public WheelScreenTest, public ::testing::WithParamInterface<SpinSound> {};

TEST_P(WheelSoundTest, TheSpeedAtTheLaunchPicksTheSound) {
    const SpinSound& c = GetParam();
    peer.script("POST", "/spin_wheel", {200, R"({"displacement": 300, "t": 50, "tk": [0, 5], "rft": 1, "wft": 1})"});
    WheelScreen* v = open(wheelConfig(0, 0, 5));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->getWheelNode(), nullptr);
    fling(v->getWheelNode(), c.stepDegrees, c.moves, c.seconds);
    ASSERT_TRUE(WheelScreenState::getInstance()->isSpinning());
    EXPECT_EQ(lastSound(), std::string("sound/") + c.sound);
}

INSTANTIATE_TEST_SUITE_P(
    Wheel, WheelSoundTest,
    ::testing::Values(
        // Launched at the move that fixes the direction, below 80: 80 x (1 - 0.2 / 5) = 76.8.
        SpinSound{"SlowDrag", 2, 2, 0.1, WheelScreenState::SLOW_SOUND},
        // Held past 0.5 s: 82.5 / 0.6 x 0.88 = 121, and 81 / 0.6 x 0.88 = 118.8.
        SpinSound{"JustAbove", 16.5, 5, 0.12, WheelScreenState::FAST_SOUND},
        SpinSound{"JustBelow", 16.2, 5, 0.12, WheelScreenState::SLOW_SOUND},
        SpinSound{"JustAboveAnticlockwise", -16.5, 5, 0.12, WheelScreenState::FAST_SOUND},
        SpinSound{"Fling", 10, 6, 0.02, WheelScreenState::FAST_SOUND}),
    [](const ::testing::TestParamInfo<SpinSound>& info) { return std::string(info.param.name); });

// The peg leans against the spin at 140 degrees per second at most, flicks upright once its lean
// has reached 20, stands upright once the speed has run out, and rests upright after the spin.
TEST_F(WheelScreenTest, ThePegLeansAgainstTheSpinAndFlicksBack) {
    peer.script("POST", "/spin_wheel", {200, R"({"displacement": 725, "t": 50, "tk": [0, 5], "rft": 1, "wft": 1})"});
    WheelScreen* v = open(wheelConfig(0, 0, 5));
    ASSERT_NE(v, nullptr);
    WheelNode* node = v->getWheelNode();
    ASSERT_NE(node, nullptr);
    engine::Node* peg = v->getObject(WheelScreen::PEG);
    ASSERT_NE(peg, nullptr);
    // Clockwise at 500 degrees per second, well above the peg's own speed. The frames are driven
    // here with the clock standing, so the speed is what the launch left.
    fling(node, 10, 6, 0.02);
    ASSERT_GT(node->getCurrentVelocity(), WheelScreen::PEG_SPEED);
    std::vector<float> leans;
    for (int i = 0; i < 4; ++i) {
        v->movePeg(0.05f);
        leans.push_back(peg->getRotation());
    }
    EXPECT_NEAR(leans[0], -7.0f, 1e-4f);
    EXPECT_NEAR(leans[1], -14.0f, 1e-4f);
    EXPECT_NEAR(leans[2], -21.0f, 1e-4f);
    EXPECT_FLOAT_EQ(leans[3], 0.0f) << "flicked back past 20";
    // Upright again, it leans anew.
    v->movePeg(0.05f);
    EXPECT_NEAR(peg->getRotation(), -7.0f, 1e-4f);
    // Past the launch's 5 s the computed speed turns negative: upright.
    clock += 6;
    v->movePeg(0.05f);
    EXPECT_FLOAT_EQ(peg->getRotation(), 0.0f);
    clock -= 6;

    ASSERT_TRUE(framesUntil([&] { return WheelScreenState::getInstance()->getWheel()->getDisplacement() != 0; }));
    run(6.5);
    EXPECT_FALSE(node->isSpinning());
    EXPECT_FLOAT_EQ(peg->getRotation(), 0.0f) << "upright at rest";
}

TEST_F(WheelScreenTest, AnAnticlockwiseSpinLeansThePegTheOtherWay) {
    peer.script("POST", "/spin_wheel", {200, R"({"displacement": -725, "t": 50, "tk": [0, 5], "rft": 1, "wft": 1})"});
    WheelScreen* v = open(wheelConfig(0, 0, 5));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->getWheelNode(), nullptr);
    fling(v->getWheelNode(), -10, 6, 0.02);
    engine::Node* peg = v->getObject(WheelScreen::PEG);
    ASSERT_NE(peg, nullptr);
    v->movePeg(0.05f);
    EXPECT_NEAR(peg->getRotation(), 7.0f, 1e-4f);
}

// A failed spin wins nothing: once the wheel has come to rest and the message has been read, the
// controller lays a fresh wheel at 0 with the server's counts, ready for the next fling.
TEST_F(WheelScreenTest, AFailedSpinLaysAFreshWheel) {
    peer.script("POST", "/spin_wheel", {409, R"({"error": 10801})"});
    WheelScreen* v = open(wheelConfig(0, 0, 5));
    ASSERT_NE(v, nullptr);
    WheelNode* node = v->getWheelNode();
    ASSERT_NE(node, nullptr);
    auto* state = WheelScreenState::getInstance();
    const Wheel* first = state->getWheel();
    fling(node, 10, 6, 0.02);
    ASSERT_TRUE(state->isSpinning());
    // The failure applied: its message is up (the clock stands until then).
    ASSERT_TRUE(framesUntil([&] { return v->getLastDialog() && v->getLastDialog()->kind == BasicScreen::ERROR_DIALOG; }));
    EXPECT_TRUE(node->isSpinning()) << "the answer alone does not stop the wheel";
    peer.script("GET", "/mini_game_config", {200, wheelConfig(1, 1, 4)});
    run(WheelNode::FAILED_STOP_SECONDS + 0.2);
    EXPECT_FALSE(state->isSpinning());
    EXPECT_EQ(view(), v) << "the message is read first";
    run(FailedResponse::SECONDS + 0.2);
    ASSERT_TRUE(framesUntil([&] {
        WheelScreen* now = view();
        return now && now != v && now->isRunning() && now->getWheelNode() && now->isEnabled();
    }));
    EXPECT_EQ(ScreenState::getCurrentState(), state);
    EXPECT_NE(state->getWheel(), first);
    EXPECT_EQ(state->getWheel()->getPosition(), 0);
    EXPECT_EQ(requests("GET", "/mini_game_config"), 2);
    EXPECT_EQ(Player::getTickets(MiniGameType::WHEEL), 4) << "the counts are the server's";
    EXPECT_EQ(requests("POST", "/spin_wheel"), 1);
}

}  // namespace
}  // namespace pool::testing
