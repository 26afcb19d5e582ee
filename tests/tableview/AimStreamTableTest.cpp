// The live aim stream on a real table view: the watcher's table shows the opponent's batches
// (the start position, the spin spot, the aim, the cue ball carried in hand, the guideline
// type), and the player's table is sampled as the finger sets spin and carries the cue ball,
// until the strike stops the sampling.
#include <json/writer.h>

#include <cmath>

#include "TableViewFixture.h"
#include "engine/scene/Sprite.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/JsonPayloadWrapper.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "table/Guideline.h"
#include "table/PlayMovementHandler.h"

namespace pool::testing {
namespace {

using engine::Vec2;

constexpr int LIVE_STATE = 2003;

class AimStreamTableTest : public TableViewFixture {
  protected:
    void SetUp() override {
        TableViewFixture::SetUp();
        DeviceNotificationHelper::setRegistrationIdForTests("push-id");
        match_ = rack(1, LIVE_STATE);
        match_->setLastMoveNum(4);
        view_->displayBalls(match_);
        view_->displayCue(-2, 180);
        handler_ = PlayMovementHandler::create(view_, MATCH_ID, 2.0f, [this]() -> const Match* { return match_; });
        scene_->addChild(handler_, 0, PlayMovementHandler::TAG);
    }
    void TearDown() override {
        handler_->stopObservingPlayer();
        handler_->stopObservingOpponent();
        DeviceNotificationHelper::setRegistrationIdForTests("");
        TableViewFixture::TearDown();
    }
    void push(int moveNum, std::initializer_list<Json::Value> samples) {
        Json::Value pm(Json::objectValue);
        pm["mn"] = moveNum;
        pm["mv"] = Json::Value(Json::arrayValue);
        for (const Json::Value& v : samples) pm["mv"].append(v);
        Json::Value payload(Json::objectValue);
        payload["mid"] = std::to_string(MATCH_ID);
        payload["pm"] = Json::writeString(Json::StreamWriterBuilder(), pm);
        auto* wrapper = JsonPayloadWrapper::copyOf(payload);
        engine::NotificationCenter::getInstance()->postNotification(
            PoolDeviceNotificationHelper::IN_GAME_NOTIFICATION_RECEIVED, wrapper);
        wrapper->release();
    }
    // One period of 0.2 s in small frames, a hair longer so that the timers' sums pass it.
    void period() {
        for (int i = 0; i < 4; ++i) step(0.0501f);
    }
    // A period and the frame in which the animation started by its sample takes its last step.
    void animated() {
        period();
        step(0.0501f);
    }
    engine::Node* object(const char* name) const { return view_->getObject(name); }
    Vec2 layout(const char* name) { return view_->getPositionFromDict(view_->getLayoutPlist("game_pool"), name); }

    Match* match_ = nullptr;
    PlayMovementHandler* handler_ = nullptr;
};

TEST_F(AimStreamTableTest, TheWatchersTableShowsTheOpponentsAim) {
    handler_->startObservingOpponent();
    // The start position at once, then the spin spot over one period.
    push(5, {"sb:600:500", "s:50:90"});
    period();
    EXPECT_NEAR(match_->getCueBall()->getPos().x, 600, 1e-9);
    EXPECT_EQ(view_->getBallSprite(0)->ball->getPosition().x, view_->toDisplayPos(cpv(600, 500)).x);
    EXPECT_TRUE(view_->isSpinSelectorShown());
    EXPECT_FALSE(object("cmp_cueball_target_inner")->isVisible()) << "the rings stay hidden";
    animated();
    EXPECT_NEAR(view_->getSpinRadius(), 0.5, 1e-4);
    EXPECT_NEAR(view_->getSpinAngle(), M_PI / 2, 1e-4);
    const float R = object("cmp_cueball_target")->getBoundingBox().size.width / 2;
    EXPECT_NEAR(object("cmp_cueball_target_spot")->getPositionY(), layout("cmp_cueball_target_spot").y + R / 2, 0.05);
    const float r = object("cmp_cue_tab_ball")->getBoundingBox().size.width / 2;
    EXPECT_NEAR(object("cmp_cue_spin_target")->getPositionY(), layout("cmp_cue_spin_target").y + r / 2, 0.05);

    // The aim closes the selector, turns the cue and redraws the guideline along it.
    push(5, {Json::Value(120)});
    period();
    EXPECT_FALSE(view_->isSpinSelectorShown());
    animated();
    EXPECT_NEAR(view_->getCue()->getRotation(), 120, 1e-3);
    Guideline* guideline = view_->getGuideline();
    ASSERT_NE(guideline, nullptr);
    EXPECT_TRUE(guideline->getCuePathBar()->isVisible());
    EXPECT_NEAR(std::fmod(guideline->getCuePathBar()->getRotation() + 360.0f, 360.0f), 300, 1e-2)
        << "the line runs ahead of the cue, which points back";

    // The ball in hand: the hand icon carries the cue ball, the cue follows.
    push(5, {"b:700:450"});
    period();
    EXPECT_TRUE(object("cmp_hand_icon")->isVisible());
    animated();
    EXPECT_NEAR(match_->getCueBall()->getPos().x, 700, 1e-3);
    EXPECT_NEAR(match_->getCueBall()->getPos().y, 450, 1e-3);
    EXPECT_EQ(object("cmp_hand_icon")->getPosition().x, view_->getBallSprite(0)->ball->getPosition().x);
    EXPECT_NEAR(view_->getCue()->getPosition().x, view_->getBallSprite(0)->ball->getPosition().x, 30);

    // A guideline type takes no time: the aim after it starts in the same period, on the new kind.
    push(5, {"g:1", Json::Value(200)});
    period();
    EXPECT_EQ(match_->getGuidelineType(), Guideline::TWO_BALL);
    ASSERT_NE(view_->getGuideline(), nullptr);
    EXPECT_EQ(view_->getGuideline()->getGuidelineType(), Guideline::TWO_BALL);
    EXPECT_FALSE(object("cmp_hand_icon")->isVisible()) << "an aim hides the hand";
    animated();
    EXPECT_NEAR(view_->getCue()->getRotation(), 200, 1e-3);
    EXPECT_NEAR(handler_->getCueRotationBeforeHit(), 200, 1e-3);
    push(5, {"g:-100"});
    period();
    EXPECT_EQ(match_->getGuidelineType(), Guideline::STANDARD);
    view_->setCueRotation(210);
    EXPECT_FALSE(view_->getGuideline() && view_->getGuideline()->getCuePathBar()->isVisible())
        << "type -100 switches the guideline off";
}

TEST_F(AimStreamTableTest, ThePlayersTableIsSampledAsTheFingerSetsSpinAndCarriesTheBall) {
    // Ball in hand for the live turn, so the finger can carry the cue ball.
    match_ = rack(1, 2002);
    match_->setLastMoveNum(4);
    view_->displayBalls(match_);
    view_->displayCue(-2, 180);
    handler_->startObservingPlayer();
    period();  // the start position and the cue
    period();  // the aim
    touches_.began(0, onScreen(object("cmp_cue_tab")));
    touches_.cancelled(0);
    const Vec2 o = object("cmp_cueball_target")->getPosition();
    const float R = object("cmp_cueball_target")->getBoundingBox().size.width / 2;
    // Radius 0.456 at about 30.5 degrees: the fields are cut toward zero.
    const Vec2 spin = Vec2(std::cos(0.5323f), std::sin(0.5323f)) * (R * 0.456f);
    touches_.began(0, o);
    touches_.moved(0, o + spin);
    period();  // the spin
    touches_.ended(0, o + spin);
    view_->hideSpinSelector();
    const Vec2 ball = view_->getBallSprite(0)->gloss->getPosition();
    touches_.began(0, ball);
    ASSERT_TRUE(view_->isMovingCueBall());
    touches_.moved(0, view_->toDisplayPos(cpv(900.7, 400.2)));
    period();  // the ball in hand
    touches_.ended(0, view_->toDisplayPos(cpv(900.7, 400.2)));
    view_->setCueRotation(33.9f);
    period();  // the aim again

    const std::vector<Json::Value>& samples = handler_->getSamples();
    ASSERT_EQ(samples.size(), 6u);
    const cpVect start = EIGHT_BALL_CONFIG.ball_positions[0];
    EXPECT_EQ(samples[0].asString(),
              "sb:" + std::to_string(static_cast<int>(start.x)) + ":" + std::to_string(static_cast<int>(start.y)));
    EXPECT_EQ(samples[1].asString(), "c:1");
    EXPECT_EQ(samples[2], Json::Value(180));
    EXPECT_EQ(samples[3].asString(), "s:45:30");
    EXPECT_EQ(samples[4].asString(), "b:900:400");
    EXPECT_EQ(samples[5], Json::Value(33));

    // The strike stops the sampling.
    engine::Node* tab = view_->getObject(view_->getPowerBarTabName());
    touches_.began(0, onScreen(tab));
    touches_.moved(0, onScreen(tab) - Vec2(0, 200));
    touches_.ended(0, onScreen(tab) - Vec2(0, 200));
    for (int i = 0; i < 12; ++i) step();
    ASSERT_TRUE(view_->isPlaying());
    EXPECT_FALSE(handler_->isScheduled("play_movement_send"));
    period();
    EXPECT_EQ(handler_->getSamples().size(), 6u);
}

}  // namespace
}  // namespace pool::testing
