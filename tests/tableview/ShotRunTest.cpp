// Shots played and replayed on the table view: the run to rest, its notifications, sounds and
// rewards, the replayed stroke at both replay speeds, and a cue missing from the catalogue.
#include <cmath>

#include "TableViewFixture.h"
#include "core/ConfigStore.h"
#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace pool::testing {
namespace {

using engine::Vec2;

// Plays whole shots on the table view and follows them to rest. A shot starts either from a pull
// on the power bar or from play() with a recorded move; after that the tests step frames until the
// view announces the completed turn or replay, and compare balls, sounds and moves. Other tests
// skip the simulation and hand engine events straight to the view to check the sound or the reward
// each one brings. The engine is a single shared instance, so its objects are those of the match
// shown last.
class ShotRunTest : public TableViewFixture {
  protected:
    // Pulls the power bar by `pull` and lets go: the strike of the aimed shot.
    void pullAndRelease(float pull) {
        // The tab's position is relative to its parent while touches arrive in world space, hence
        // the conversion. The release is at the same point as the last move, so the strike has the
        // force of the full pull.
        engine::Node* tab = view_->getObject(view_->getPowerBarTabName());
        const Vec2 start = tab->getParent()->convertToWorldSpace(tab->getPosition());
        touches_.began(0, start);
        touches_.moved(0, Vec2(start.x, start.y - pull));
        touches_.ended(0, Vec2(start.x, start.y - pull));
    }
    // The labels the view shows for pocketed balls.
    std::vector<std::string> rewardTexts() const {
        // Reward labels are told from other labels by their order of 599. They are listed in the
        // order of the view's children, which the reward test relies on to tell experience from
        // credits.
        std::vector<std::string> texts;
        for (engine::Node* child : view_->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                if (child->getLocalZOrder() == 599)
                    texts.push_back(label->getString());
        return texts;
    }
    // The ball's and a pocket's shapes, as the engine reports a pocketing.
    BallPocketPair pairFor(int ballNumber, int pocketIndex) const {
        // The pocket index counts pockets only, in the order the engine lists its objects; the
        // counter does not move for other objects. Callers check both shapes before using them,
        // because a number that matches nothing fills in no shape.
        BallPocketPair pair;
        int pockets = 0;
        for (const auto& object : Engine::getInstance().getObjects()) {
            if ((object->getTypes() & (PhysicalObject::BALL | PhysicalObject::CUE_BALL)) &&
                object->getProperty(PhysicalObject::PROPERTY_BALL_NUMBER) == ballNumber)
                pair.ball = object->getShape();
            if ((object->getTypes() & PhysicalObject::POCKET) && pockets++ == pocketIndex)
                pair.pocket = object->getShape();
        }
        return pair;
    }
};

TEST_F(ShotRunTest, ABreakRunsToRestWithEverySpriteOnItsBodyAndCompletesTheTurn) {
    Match* match = rack();
    view_->displayBalls(match);
    view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
    int hits = 0;
    engine::EventListenerCustom* listener =
        engine::EventListenerCustom::create(PoolLayer::HAS_HIT, [&](engine::EventCustom*) { ++hits; });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    // 500 is more than the bar's travel, so the pull stops at full power, as the gain of 1 below
    // confirms.
    pullAndRelease(500);
    // The result is the number of frames until the notification, or -1 if it does not come in
    // time, as the second wait below expects.
    const int frames = runUntil(PoolLayer::COMPLETED_TURN);
    ASSERT_GT(frames, 30) << "the balls roll for a while";
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(Engine::getInstance().isDone());
    expectSpritesOnBodies(match);
    EXPECT_EQ(view_->getSpinRadius(), 0);
    EXPECT_EQ(view_->getSpinAngle(), 0);
    EXPECT_FALSE(view_->getCue()->isVisible());
    EXPECT_EQ(effects("cue_to_ball_1").size(), 1u);
    EXPECT_EQ(effects("cue_to_ball_1")[0].gain, 1.0f) << "a full pull strikes at full gain";
    EXPECT_FALSE(effects("ball_to_ball_1").empty());
    EXPECT_FALSE(effects("ball_to_rail_1").empty());
    // Nothing more after the run.
    const size_t sounds = audio_.calls().size();
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(runUntil(PoolLayer::COMPLETED_TURN, 10), -1);
    EXPECT_EQ(audio_.calls().size(), sounds);
    // The callback refers to a local counter, so it is taken off before the test returns.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(ShotRunTest, AReplayStrokesAndEndsWhereThePlayedShotEndedAtBothSpeeds) {
    // The shot played once; its move and its end are the reference.
    Match* played = rack();
    view_->displayBalls(played);
    // A rotation of 181.5 is a table angle of -1.5 degrees: almost straight to the right, a little
    // downwards.
    view_->displayCue(-2, 181.5f);
    pullAndRelease(300);
    ASSERT_GT(runUntil(PoolLayer::COMPLETED_TURN), 0);
    const Move* move = played->getLastMove();
    ASSERT_NE(move, nullptr);
    std::vector<cpVect> ends;
    for (Ball* ball : played->getBalls()) ends.push_back(ball->getPos());

    for (int speed : {1, 3}) {
        SCOPED_TRACE(speed);
        // The speed is stored, and the replay flag set, before the match is shown. Outside a
        // replay the stored speed has no effect and the view runs at 1.
        setConfigInt(PoolLayer::REPLAY_SPEED, speed, false);
        Match* replay = rack();
        // Each pass replays its own copy, so whatever a replay does to its move cannot reach the
        // reference or the next pass.
        Move* recorded = move->clone();
        replay->setLastMove(recorded);
        view_->setIsReplay(true);
        view_->displayBalls(replay);
        view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
        EXPECT_EQ(view_->getAnimationSpeed(), speed);
        view_->play(nullptr);
        // The stroke: 1.8 s of pull-backs at speed 1, 0.6 s at speed 3, then the strike.
        const int strokeFrames = static_cast<int>(std::lround(1.8 / speed * 60));
        const size_t strikes = effects("cue_to_ball_1").size();
        for (int i = 0; i < strokeFrames - 3; ++i) step();
        EXPECT_EQ(effects("cue_to_ball_1").size(), strikes);
        for (int i = 0; i < 6; ++i) step();
        EXPECT_EQ(effects("cue_to_ball_1").size(), strikes + 1) << "struck at the end of the stroke";
        EXPECT_GT(runUntil(PoolLayer::COMPLETED_REPLAY), 0);
        expectSpritesOnBodies(replay);
        for (size_t n = 0; n < ends.size(); ++n) {
            // The positions are compared for equality without a tolerance: a replay has to repeat
            // the simulation exactly, at either speed. Making the physics step depend on the
            // replay speed would break this.
            EXPECT_EQ(replay->getBalls()[n]->getPos().x, ends[n].x) << n;
            EXPECT_EQ(replay->getBalls()[n]->getPos().y, ends[n].y) << n;
        }
        view_->setIsReplay(false);
    }
}

TEST_F(ShotRunTest, OutsideReplaysTheSpeedIsOne) {
    setConfigInt(PoolLayer::REPLAY_SPEED, 3, false);
    Match* match = rack();
    view_->displayBalls(match);
    EXPECT_EQ(view_->getAnimationSpeed(), 1);
}

TEST_F(ShotRunTest, SoundsFollowTheEngineEvents) {
    Match* match = rack();
    match->setCurrentUserGroup(1);
    view_->displayBalls(match);
    float level = 0.5f;
    // Two ball-to-ball contacts in one frame sound once; the cue ball's contact still sounds.
    view_->update(0);
    view_->handleEngineEvent(EngineEvent::BALL_TO_BALL_COLLISION, &level);
    view_->handleEngineEvent(EngineEvent::BALL_TO_BALL_COLLISION, &level);
    view_->handleEngineEvent(EngineEvent::CUE_TO_BALL_COLLISION, &level);
    // Three events give two sounds: one for the pair of ball contacts and one for the cue ball,
    // which is not held back by them.
    EXPECT_EQ(effects("ball_to_ball_1").size(), 2u);
    EXPECT_EQ(effects("ball_to_ball_1")[0].gain, 0.5f);
    view_->handleEngineEvent(EngineEvent::BALL_TO_TABLE_COLLISION, &level);
    view_->handleEngineEvent(EngineEvent::CUE_TO_TABLE_COLLISION, &level);
    EXPECT_EQ(effects("ball_to_rail_1").size(), 2u);
    // The right edge sounds as a rail outside skill-shot matches.
    view_->handleEngineEvent(EngineEvent::CUE_TO_RIGHT_EDGE_COLLISION, &level);
    EXPECT_EQ(effects("ball_to_rail_1").size(), 3u);
    EXPECT_TRUE(effects("skill_shot").empty());
    // The pocket sounds 0.2 s after the event.
    view_->handleEngineEvent(EngineEvent::BALL_TO_POCKET_COLLISION, &level);
    for (int i = 0; i < 11; ++i) step();
    // Eleven frames are about 0.183 s, still short of the delay; the two steps that follow reach
    // about 0.217 s. The spare frame allows for rounding in the summed frame times.
    EXPECT_TRUE(effects("ball_to_pocket_2").empty());
    step();
    step();
    EXPECT_EQ(effects("ball_to_pocket_2").size(), 1u);
}

TEST_F(ShotRunTest, APocketedBallShowsItsCuesRewardsOnThePocket) {
    Match* match = rack(5);
    // Group 1 makes ball 3 the player's own and ball 12, used at the end, the opponent's. Without
    // a group set, the two could not be told apart.
    match->setCurrentUserGroup(1);
    view_->displayBalls(match);
    const BallPocketPair pair = pairFor(3, 2);
    ASSERT_NE(pair.ball, nullptr);
    ASSERT_NE(pair.pocket, nullptr);
    // The event's data goes in through a pointer that is not const, hence the cast.
    view_->handleEngineEvent(EngineEvent::BALL_POCKETED, const_cast<BallPocketPair*>(&pair));
    const std::vector<std::string> texts = rewardTexts();
    ASSERT_EQ(texts.size(), 2u) << "experience, then standard credits";
    EXPECT_EQ(texts[0], Localiser::getText("msg_add_xp", "10"));
    EXPECT_EQ(texts[1], "+3");
    // The texts rise and fade away.
    for (int i = 0; i < 70; ++i) step();
    // Seventy frames are a little over a second. The labels must have left the view by then, which
    // also clears the ground for the next check.
    EXPECT_TRUE(rewardTexts().empty());
    // An opponent's ball brings nothing.
    const BallPocketPair other = pairFor(12, 2);
    view_->handleEngineEvent(EngineEvent::BALL_POCKETED, const_cast<BallPocketPair*>(&other));
    EXPECT_TRUE(rewardTexts().empty());
}

TEST_F(ShotRunTest, ACueMissingFromTheCatalogueStrikesAndRewardsAsCueOne) {
    // Cue 1 pays standard credits here; the match names cue 77, which the catalogue lacks.
    Json::Value cues;
    // The only cue listed is number 1, and the 4 in its last list is the amount expected as the
    // reward text "+4" below.
    ASSERT_TRUE(parseJsonText(R"({"lu": 18, "cl": [{"id": 1, "i_id": 101, "ct": 0, "ml": 1, "f": 0, "al": 0,
        "s": 0, "c": [0, 0, 0], "a": true, "sat": [2], "sav": [4]}]})",
                              cues));
    // The reset comes first so that no cue from an earlier catalogue remains; the assertion after
    // the load confirms that 77 is really unknown.
    Cue::resetForTests();
    Cue::onUpdateCompleted(cues);
    ASSERT_EQ(Cue::getCue(77), nullptr);
    Match* match = rack(77);
    match->setCurrentUserGroup(1);
    view_->displayBalls(match);
    view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
    ASSERT_NE(view_->getCue(), nullptr);
    EXPECT_GT(view_->getCue()->getContentSize().width, 100) << "cue 1's picture";
    // 1900 is the greatest force of cue 1, so the fallback covers the power as well as the picture
    // and the reward.
    EXPECT_EQ(view_->getForceMagnitude(1.0f), 1900);
    const BallPocketPair pair = pairFor(2, 0);
    view_->handleEngineEvent(EngineEvent::BALL_POCKETED, const_cast<BallPocketPair*>(&pair));
    // There is just one label this time: this cue 1 brings credits but no experience.
    ASSERT_EQ(rewardTexts().size(), 1u);
    EXPECT_EQ(rewardTexts()[0], "+4");
    pullAndRelease(500);
    EXPECT_GT(runUntil(PoolLayer::COMPLETED_TURN), 0);
    EXPECT_EQ(match->getLastMove()->getCurrentCueId(), 77) << "the move keeps the match's cue";
    EXPECT_EQ(effects("cue_to_ball_1")[0].gain, 1.0f) << "full force of cue 1";

    // With no catalogue at all nothing is dereferenced: the strike runs without force.
    Cue::resetForTests();
    Match* bare = rack(77);
    view_->displayBalls(bare);
    view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
    const BallPocketPair again = pairFor(2, 0);
    view_->handleEngineEvent(EngineEvent::BALL_POCKETED, const_cast<BallPocketPair*>(&again));
    EXPECT_TRUE(rewardTexts().empty());
    pullAndRelease(500);
    EXPECT_GT(runUntil(PoolLayer::COMPLETED_TURN), 0);
}

}  // namespace
}  // namespace pool::testing
