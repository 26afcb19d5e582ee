// The prize wheel's node on the real wheel picture against a scripted server, with the wall
// clock and the random source set by the test: the gestures that launch a spin or none and the
// displacement each asks for, the motion sampled at chosen instants (continuous, never turning
// back, at rest on the model's position), the events of a spin, and a failed spin.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "model/WallClock.h"
#include "model/Wheel.h"
#include "screens/MenuFixture.h"
#include "screens/minigames/WheelNode.h"

namespace pool::testing {
namespace {

constexpr float RADIUS = 200;

class WheelNodeTest : public MenuFixture {
  protected:
    void SetUp() override {
        setWallClockForTests([this] {
            const double whole = std::floor(clock);
            return timeval{static_cast<time_t>(whole), static_cast<suseconds_t>((clock - whole) * 1e6)};
        });
        MenuFixture::SetUp();
        WheelNode::setRandom([] { return 0u; });
        host = QuillmoorScreen::create("wheel_test");
        host->init("", {"wheel"}, true, false);
        host->showAsScene();
        step();
        wheel = engine::RefPtr<Wheel>(new Wheel(0));
        wheel->release();
        node = WheelNode::create(wheel.get());
        ASSERT_NE(node, nullptr);
        node->setPosition(centre);
        host->addChild(node);
        for (const char* name : {WheelNode::START_SPIN, WheelNode::END_SPIN, WheelNode::SPIN_FAILED}) {
            auto* listener = engine::EventListenerCustom::create(name, [this, name](engine::EventCustom*) {
                events.push_back(name);
            });
            engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
            listeners.push_back(listener);
        }
        step();
    }
    void TearDown() override {
        for (auto* listener : listeners) engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        WheelNode::setRandom(nullptr);
        MenuFixture::TearDown();
        resetWallClockForTests();
    }
    // The point at `degrees` clockwise from the top of the wheel.
    engine::Vec2 at(double degrees) const {
        const double r = degrees / 57.29578;
        return centre + engine::Vec2(static_cast<float>(RADIUS * std::sin(r)), static_cast<float>(RADIUS * std::cos(r)));
    }
    // A drag round the wheel from `from` to `to` degrees in `steps` moves of `seconds` each.
    void drag(double from, double to, int steps, double seconds, bool release = true) {
        touches_.began(0, at(from));
        for (int i = 1; i <= steps; ++i) {
            clock += seconds;
            touches_.moved(0, at(from + (to - from) * i / steps));
        }
        if (release)
            touches_.ended(0, at(to));
    }
    // Frames of the given length until `seconds` of wall clock have passed; the rotations seen.
    std::vector<float> run(double seconds, double frame = 0.05) {
        std::vector<float> seen;
        for (double t = 0; t < seconds - 1e-9; t += frame) {
            clock += frame;
            step(static_cast<float>(frame));
            seen.push_back(node->getRotation());
        }
        return seen;
    }
    int requestedDisplacement() {
        const auto sent = peer.received("/spin_wheel");
        return sent.empty() ? 0 : parseJson(sent.back().body)["displacement"].asInt();
    }
    bool answered() {
        return framesUntil([this] { return !peer.received("/spin_wheel").empty(); });
    }

    double clock = 1.7e9;
    engine::Vec2 centre{640, 360};
    QuillmoorScreen* host = nullptr;
    engine::RefPtr<Wheel> wheel;
    WheelNode* node = nullptr;
    std::vector<std::string> events;
    std::vector<engine::EventListener*> listeners;
};

TEST_F(WheelNodeTest, GesturesLaunchOrNotAndAskForTheirDisplacement) {
    peer.script("POST", "/spin_wheel", {200, R"({"displacement": 200, "t": 10})"});
    // A tap, and a drag within 3 degrees: nothing turns.
    touches_.tap(at(10));
    drag(0, 2.5, 5, 0.02);
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);
    EXPECT_TRUE(events.empty());
    // A second finger and an invisible wheel are refused.
    touches_.began(1, at(0));
    touches_.moved(1, at(40));
    touches_.ended(1, at(40));
    node->setVisible(false);
    drag(0, 40, 4, 0.02);
    node->setVisible(true);
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);

    // A slow drag launches at 80 degrees per second: 200 degrees asked.
    drag(0, 6, 3, 0.1, false);
    EXPECT_EQ(events, std::vector<std::string>{WheelNode::START_SPIN});
    EXPECT_EQ(node->getSpinDirection(), WheelNode::CLOCKWISE);
    EXPECT_FLOAT_EQ(node->getSpeed(), 80.0f);
    touches_.ended(0, at(6));
    ASSERT_TRUE(answered());
    EXPECT_EQ(requestedDisplacement(), 200);
    const Json::Value body = parseJson(peer.received("/spin_wheel").back().body);
    EXPECT_EQ(body["pos"], 0);
    EXPECT_EQ(body["id"], ME);
}

// A gesture as moves to angles round the wheel, each after `seconds`; it launches at move `launchAt`
// (1-based) and not before, with the wheel where the finger left it, asking for `displacement`.
struct Gesture {
    const char* name;
    std::vector<double> angles;
    double seconds;
    size_t launchAt;
    int displacement;
    int rotation;  // where the finger left the wheel, in whole degrees
};

class WheelGestureTest : public WheelNodeTest, public ::testing::WithParamInterface<Gesture> {};

std::vector<double> evenly(double stepDegrees, int moves) {
    std::vector<double> angles;
    for (int i = 1; i <= moves; ++i) angles.push_back(stepDegrees * i);
    return angles;
}

TEST_P(WheelGestureTest, LaunchesAtItsMoveWithItsBody) {
    const Gesture& g = GetParam();
    peer.script("POST", "/spin_wheel", {200, R"({"displacement": 300, "t": 10})"});
    touches_.began(0, at(0));
    for (size_t i = 0; i < g.angles.size(); ++i) {
        clock += g.seconds;
        touches_.moved(0, at(g.angles[i]));
        if (i + 1 < g.launchAt)
            ASSERT_TRUE(events.empty()) << "launched early, at move " << i + 1;
        else
            ASSERT_EQ(events, std::vector<std::string>{WheelNode::START_SPIN}) << "move " << i + 1;
    }
    touches_.ended(0, at(g.angles.back()));
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(node->getRotation(), static_cast<float>(g.rotation)) << "the wheel followed the finger";
    EXPECT_EQ(node->getSpinDirection(), g.displacement > 0 ? WheelNode::CLOCKWISE : WheelNode::ANTI_CLOCKWISE);
    ASSERT_TRUE(answered());
    ASSERT_EQ(peer.received("/spin_wheel").size(), 1u);
    const Json::Value body = parseJson(peer.received("/spin_wheel").back().body);
    EXPECT_EQ(body["displacement"].asInt(), g.displacement);
}

// Speeds: the sweep so far over the drag's time, held to 80..576 degrees per second; asked for
// 2.5 s of it. Angles off whole degrees keep the truncations clear of rounding.
INSTANTIATE_TEST_SUITE_P(
    Wheel, WheelGestureTest,
    ::testing::Values(
        // Back by 5 after a sweep of 20.5 in 0.06 s: 341.7 deg/s; the wheel follows it back.
        Gesture{"TurnBackClockwise", {10.5, 20.5, 15.5}, 0.02, 3, 854, 15},
        Gesture{"TurnBackAnticlockwise", {-10.5, -20.5, -15.5}, 0.02, 3, -854, -15},
        // 28 steps of 12.5 leave it short of a turn; the 29th reaches 362.5 in 0.29 s: capped.
        Gesture{"FullCircle", evenly(12.5, 29), 0.01, 29, 1440, 362},
        // Past 0.5 s at the fifth move: 77.5 degrees in 0.6 s, 129.2 deg/s.
        Gesture{"HeldDrag", evenly(15.5, 5), 0.12, 5, 322, 77},
        Gesture{"HeldDragAnticlockwise", evenly(-15.5, 5), 0.12, 5, -322, -77}),
    [](const ::testing::TestParamInfo<Gesture>& info) { return std::string(info.param.name); });

TEST_F(WheelNodeTest, AFastFlingIsCappedInItsDirection) {
    peer.script("POST", "/spin_wheel", {200, R"({"displacement": -1440, "t": 10})"});
    drag(0, -300, 6, 0.01);
    ASSERT_EQ(events, std::vector<std::string>{WheelNode::START_SPIN});
    EXPECT_EQ(node->getSpinDirection(), WheelNode::ANTI_CLOCKWISE);
    EXPECT_FLOAT_EQ(node->getSpeed(), -WheelNode::MAX_VELOCITY) << "the random source gave 0";
    ASSERT_TRUE(answered());
    EXPECT_EQ(requestedDisplacement(), -1440);
}

// Sampled at chosen instants: the angle carries on from the launch, slows without turning back,
// rests, and ends on the model's position with "endSpin" once, 6 s after the answer.
TEST_F(WheelNodeTest, TheWheelSlowsOntoTheModelsPositionWithoutTurningBack) {
    peer.script("POST", "/spin_wheel", {200, R"({"displacement": 725, "t": 10})"});
    drag(0, 60, 6, 0.02);
    ASSERT_EQ(events.size(), 1u);
    const float launched = node->getRotation();
    std::vector<float> seen = run(0.5);
    // The answer applied while the clock stands still: how soon it comes is no part of the motion.
    ASSERT_TRUE(framesUntil([this] { return wheel->getDisplacement() != 0; }));
    std::vector<float> more = run(8);
    seen.insert(seen.end(), more.begin(), more.end());
    // The end sets the model's position, which differs from the drawn angle only by whole turns.
    float previous = launched;
    bool ended = false;
    std::vector<float> turning;
    for (float r : seen) {
        if (!ended && r < previous) {
            EXPECT_EQ(static_cast<int>(previous - r) % 360, 0) << previous << " to " << r;
            ended = true;
        } else if (!ended) {
            EXPECT_LE(r - previous, 60.0f) << "no jump";
            turning.push_back(r);
        } else {
            EXPECT_EQ(r, 725.0f);
        }
        EXPECT_EQ(r, std::trunc(r)) << "whole degrees";
        previous = r;
    }
    ASSERT_GT(turning.size(), 20u);
    EXPECT_EQ(turning.back(), turning[turning.size() - 15]) << "at rest for the last second";
    EXPECT_EQ(events, (std::vector<std::string>{WheelNode::START_SPIN, WheelNode::END_SPIN}));
    EXPECT_FLOAT_EQ(node->getRotation(), 725.0f);
    EXPECT_EQ(wheel->getPosition(), 725);
    EXPECT_EQ(wheel->getResultId(), 11);
    EXPECT_FALSE(node->isSpinning());
}

TEST_F(WheelNodeTest, AFailedSpinSlowsToRestWithoutEndingTheSpin) {
    peer.script("POST", "/spin_wheel", {409, R"({"error": 10801})"});
    drag(0, 60, 6, 0.02);
    ASSERT_TRUE(answered());
    ASSERT_TRUE(framesUntil([this] { return host->getLastDialog() != nullptr; }));
    EXPECT_EQ(host->getLastDialog()->kind, BasicScreen::ERROR_DIALOG);
    std::vector<float> seen = run(3);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_EQ(seen[seen.size() - 1], seen[seen.size() - 5]) << "at rest";
    EXPECT_EQ(events, (std::vector<std::string>{WheelNode::START_SPIN, WheelNode::SPIN_FAILED}));
    EXPECT_FALSE(node->isSpinning());
    EXPECT_EQ(wheel->getPosition(), 0);
}

}  // namespace
}  // namespace pool::testing
