// The live aim stream against a scripted peer on loopback: what a batch holds and when it leaves,
// the checks on a received payload and its move-number gate, the replay's pace and angle wrapping,
// and polling only on a device without a push id.
#include <gtest/gtest.h>

#include <json/writer.h>

#include <cmath>

#include "core/NotificationQueue.h"
#include "engine/base/Director.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "model/Match.h"
#include "net/ServerClientFixture.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/JsonPayloadWrapper.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "model/MatchState.h"
#include "table/PlayMovement.h"
#include "table/PlayMovementHandler.h"

namespace pool {
namespace {

// A table view of record: what the handler sets is kept and read back.
class RecordedTable : public engine::Node, public AimTable {
  public:
    // The cue is a child of the table, so the table keeps it alive for as long as it lives itself.
    RecordedTable() {
        cue = engine::Node::create();
        addChild(cue);
    }
    // The table serves as its own aim node, so no separate node has to be built.
    engine::Node* getAimNode() override { return this; }
    cpVect getCueBallPos() const override { return cueBall; }
    void setCueBallPos(cpVect p) override { cueBall = p; }
    engine::Node* getCue() const override { return cue; }
    void setCueRotation(float degrees) override {
        cue->setRotation(degrees);
        // Each step is kept, not just the final angle, so a test can tell which way round the cue
        // turned.
        rotations.push_back(degrees);
    }
    bool isSpinSelectorShown() const override { return spinShown; }
    void showSpinSelector() override { spinShown = true; }
    void hideSpinSelector() override { spinShown = false; }
    void resetSpinSelectorSpot() override { spinRadius = spinAngle = 0; }
    void hideSpinSelectorArrow() override {}
    double getSpinRadius() const override { return spinRadius; }
    double getSpinAngle() const override { return spinAngle; }
    void setSpinSelectorSpot(double radius, double angle) override {
        spinRadius = radius;
        spinAngle = angle;
    }
    bool isMovingCueBall() const override { return movingCueBall; }
    void setHandIconVisible(bool visible) override { handIcon = visible; }
    int getCurrentCueId() const override { return cueId; }
    void setShouldDisplayGuideline(bool value) override { guideline = value; }

    engine::Node* cue = nullptr;
    cpVect cueBall = cpv(100, 200);
    // The guideline starts switched on so that a replayed sample switching it off can be seen.
    bool spinShown = false, movingCueBall = false, handIcon = false, guideline = true;
    double spinRadius = 0, spinAngle = 0;
    int cueId = 3;
    std::vector<float> rotations;
};

class PlayMovementHandlerTest : public testing::ServerClientFixture {
  protected:
    // The same number appears as text in the peer's path and in the pushed match ids, so changing
    // it means changing those too.
    static constexpr int MATCH_ID = 10;
    // Equals the sampling and replay period, so one such frame is one period.
    static constexpr float FRAME = 0.2f;

    void SetUp() override {
        ServerClientFixture::SetUp();
        ServerRequest::setCurrentUserForTests(1);
        // With a push id the handler doesn't poll. Tests of polling have to clear it before they
        // start observing.
        DeviceNotificationHelper::setRegistrationIdForTests("push-id");
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        engine::Director::getInstance()->stepFrame(0);
        match_ = new Match(MATCH_ID, 1, 1, 2, getStateForInt(203));
        // The move being played is the one after the last, so batches are sent as move 12 and the
        // tests push 12 as the current move.
        match_->setLastMoveNum(11);
        table_ = new RecordedTable();
        scene_->addChild(table_);
        // The scene now holds the table, so the reference from new is given up. The raw pointer
        // stays valid only until the scene drops its children.
        table_->release();
        handler_ = make();
    }
    void TearDown() override {
        handler_->stopObservingPlayer();
        handler_->stopObservingOpponent();
        scene_->removeAllChildren();
        engine::Director::getInstance()->stepFrame(0);
        // The handler reads the match through its callback, so the match is let go only after
        // observing has stopped and the scene has dropped the handler.
        match_->release();
        ServerClientFixture::TearDown();
    }
    // The scene owns the handler and the caller gets a plain pointer. Without a cue check all cue
    // ids are accepted. The match is looked up through the callback at the time of each call.
    PlayMovementHandler* make(PlayMovementHandler::CueCheck knownCue = {}) {
        auto* handler = PlayMovementHandler::create(
            table_, MATCH_ID, 2.0f, [this]() -> const Match* { return match_; }, std::move(knownCue));
        scene_->addChild(handler, 0, PlayMovementHandler::TAG);
        return handler;
    }
    static void frames(int count) {
        for (int i = 0; i < count; ++i) engine::Director::getInstance()->stepFrame(FRAME);
    }
    // Lets this much time pass in small frames.
    static void run(float seconds) {
        // Adding a half rounds to the nearest step count. A quotient such as 33.9999 for 1.7 s
        // would otherwise be cut to 33 steps instead of 34.
        for (int i = 0; i < static_cast<int>(seconds / 0.05f + 0.5f); ++i)
            engine::Director::getInstance()->stepFrame(0.05f);
    }
    // The opponent's batch as the push bridge hands it over.
    static void push(const std::string& mid, int moveNum, const Json::Value& mv) {
        Json::Value pm(Json::objectValue);
        pm["mn"] = moveNum;
        pm["mv"] = mv;
        // The movement travels as JSON text inside the payload, not as a nested object, so it is
        // written out to a string first.
        pushRaw(mid, Json::writeString(Json::StreamWriterBuilder(), pm));
    }
    // Takes the text as it is, so that tests can also send movements that don't parse.
    static void pushRaw(const std::string& mid, const std::string& pm) {
        Json::Value payload(Json::objectValue);
        payload["mid"] = mid;
        payload["pm"] = pm;
        auto* wrapper = JsonPayloadWrapper::copyOf(payload);
        engine::NotificationCenter::getInstance()->postNotification(
            PoolDeviceNotificationHelper::IN_GAME_NOTIFICATION_RECEIVED, wrapper);
        // Posting runs the observers before it returns, which is why the wrapper can be released
        // here and why tests can look at the samples straight after a push.
        wrapper->release();
    }
    static Json::Value list(std::initializer_list<Json::Value> values) {
        Json::Value out(Json::arrayValue);
        for (const Json::Value& v : values) out.append(v);
        return out;
    }
    std::vector<testing::TestPeer::Received> puts() { return peer.received("/play_movements/10"); }

    engine::Scene* scene_ = nullptr;
    Match* match_ = nullptr;
    RecordedTable* table_ = nullptr;
    PlayMovementHandler* handler_ = nullptr;
};

TEST(PlayMovementSamples, FieldsAreWholeNumbersCutTowardZero) {
    // 0.456 becomes 45.6 percent and is cut to 45; 1 radian is 57.3 degrees and is cut to 57.
    EXPECT_EQ(play_movement::spinSample(0.456, 1.0), "s:45:57");
    EXPECT_EQ(play_movement::cueBallSample(12.7, -12.7), "b:12:-12");
    // Cutting toward zero turns -0.9 into 0, where rounding down would give -1.
    EXPECT_EQ(play_movement::cueBallStartSample(-0.9, 3), "sb:0:3");
    EXPECT_EQ(play_movement::splitFields("sb:1:2"), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(play_movement::splitFields("sb").empty());
    // A turn of +340 degrees is replaced by the shorter -20. The third case differs by -700, so
    // more than one full turn has to be taken out to reach 20.
    EXPECT_FLOAT_EQ(play_movement::rotationDelta(10, 350), -20);
    EXPECT_FLOAT_EQ(play_movement::rotationDelta(350, 10), 20);
    EXPECT_FLOAT_EQ(play_movement::rotationDelta(350, -350), 20);
    // This one works in radians: -171 degrees is -2.9845, the plain difference from 3.0 is
    // -5.9845, and adding a full turn of 6.2832 gives 0.2987.
    EXPECT_NEAR(play_movement::spinAngleDelta(3.0f, -171 * 3.141592653589793 / 180), 0.2987, 1e-3);
}

TEST_F(PlayMovementHandlerTest, ABatchOfTenLeavesEveryTwoSecondsWithTheNextMoveNumber) {
    // A guideline type is sent only when it differs from the last one sent, which starts out as
    // -100. Type 1 therefore yields a sample.
    match_->setGuidelineType(1);
    // Sent as 33, since rotations too are cut to whole numbers.
    table_->cue->setRotation(33.9f);
    handler_->startObservingPlayer();
    // The start sample comes with the first period's, so ten are in after nine periods.
    run(1.7f);
    // Eight periods have passed in 1.7 s, and the start sample makes nine.
    EXPECT_EQ(handler_->getSamples().size(), 9u) << "one sample per 0.2 s";
    run(0.2f);
    EXPECT_TRUE(handler_->getSamples().empty()) << "sent and emptied";
    run(1.8f);
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return puts().size() == 2; }));
    const auto sent = puts();
    EXPECT_EQ(sent[0].method, "PUT");
    // Two connections: the peer may take them in either order.
    Json::Value first = testing::parseJson(sent[0].body)["pm"];
    Json::Value second = testing::parseJson(sent[1].body)["pm"];
    // The first batch is the one with the cue text at index 1; the second has a rotation there.
    if (second["mv"][1].isString())
        std::swap(first, second);
    // The match's last move number is 11, so the aim belongs to move 12.
    EXPECT_EQ(first["mn"].asInt(), 12);
    ASSERT_EQ(first["mv"].size(), 10u);
    EXPECT_EQ(first["mv"][0].asString(), "sb:100:200");
    EXPECT_EQ(first["mv"][1].asString(), "c:3") << "no cue was sent yet";
    EXPECT_EQ(first["mv"][2].asString(), "g:1");
    for (int i = 3; i < 10; ++i) EXPECT_EQ(first["mv"][i], Json::Value(33)) << i;

    // A batch begun on an empty list opens with the ball position again. Cue and guideline haven't
    // changed since, so they are left out and rotations fill the rest.
    EXPECT_EQ(second["mv"][0].asString(), "sb:100:200");
    for (int i = 1; i < 10; ++i) EXPECT_EQ(second["mv"][i], Json::Value(33)) << "nine rotations";
}

TEST_F(PlayMovementHandlerTest, SpinAndBallInHandAreSampledAndTheHitStopsSampling) {
    handler_->startObservingPlayer();
    run(0.5f);  // sb, c, then the match's guideline type -100 is what was sent: a rotation
    // While the spin selector is shown a period samples the spin instead of the rotation, and
    // while the ball is being moved it samples the ball's position.
    table_->spinShown = true;
    table_->spinRadius = 0.456;
    table_->spinAngle = 1.0;
    run(0.2f);
    table_->spinShown = false;
    table_->movingCueBall = true;
    table_->cueBall = cpv(12.7, -12.7);
    run(0.2f);
    const auto& samples = handler_->getSamples();
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_TRUE(samples[2].isInt());
    EXPECT_EQ(samples[3].asString(), "s:45:57");
    EXPECT_EQ(samples[4].asString(), "b:12:-12");

    table_->movingCueBall = false;
    // The shot ends sampling through this event, with no call to the handler. The ten periods
    // after it would have been enough to fill the batch.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("has_hit");
    frames(10);
    EXPECT_EQ(handler_->getSamples().size(), 5u) << "stopped, unsent samples kept";
    handler_->startObservingPlayer();
    // Five periods bring the five kept samples to ten, which sends the batch.
    run(1.0f);
    EXPECT_TRUE(handler_->getSamples().empty()) << "they went out with the next batch";
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return puts().size() == 1; }));
    // Index 5 is the first sample after the restart. It is the cue's rotation of 0, because a
    // start sample is added only when the list is empty.
    EXPECT_EQ(testing::parseJson(puts()[0].body)["pm"]["mv"][5], Json::Value(0))
        << "no new start sample in that batch";
}

TEST_F(PlayMovementHandlerTest, PayloadsAreCheckedBeforeTheyAreQueued) {
    handler_->startObservingOpponent();
    struct Case {
        const char* what;
        std::string mid, pm;
    };
    const Json::Value ok = list({Json::Value(10)});
    auto pmText = [](int mn, const Json::Value& mv) {
        Json::Value pm(Json::objectValue);
        pm["mn"] = mn;
        pm["mv"] = mv;
        return Json::writeString(Json::StreamWriterBuilder(), pm);
    };
    Json::Value tooMany(Json::arrayValue);
    // Runs through the limit itself, so the list ends up one sample too long.
    for (size_t i = 0; i <= play_movement::MAX_SAMPLES; ++i) tooMany.append(1);
    // Each row breaks one rule. Where a single sample is bad, the whole payload is refused and
    // nothing of it is queued.
    for (const Case& c : {
             Case{"another match", "11", pmText(12, ok)},
             Case{"no match number", "x10", pmText(12, ok)},
             Case{"unparsable", "10", "{\"mn\": 12, \"mv\": ["},
             Case{"nested too deep", "10", "{\"mn\": 12, \"mv\": " + std::string(40, '[') + std::string(40, ']') + "}"},
             Case{"no move number", "10", R"({"mv": [1]})"},
             Case{"a move number that is no integer", "10", R"({"mn": 12.5, "mv": [1]})"},
             Case{"too many samples", "10", pmText(12, tooMany)},
             Case{"a huge rotation", "10", pmText(12, list({Json::Value(1e9)}))},
             Case{"a position beyond range", "10", pmText(12, list({"b:1:99999999"}))},
             Case{"a position that is no number", "10", pmText(12, list({"b:nan:1"}))},
             Case{"an infinite position", "10", pmText(12, list({"sb:1e999:1"}))},
             Case{"a spin beyond the rim", "10", pmText(12, list({"s:150:10"}))},
             Case{"too few fields", "10", pmText(12, list({"sb:1"}))},
             Case{"an unknown guideline type", "10", pmText(12, list({"g:7"}))},
         }) {
        pushRaw(c.mid, c.pm);
        EXPECT_TRUE(handler_->getSamples().empty()) << c.what;
        // The first accepted payload fixes the move number. Had the bad one, mostly sent as move
        // 12, fixed it, this valid one for move 13 would be dropped.
        pushRaw("10", pmText(13, ok));
        EXPECT_EQ(handler_->getSamples().size(), 1u) << c.what << ": the gate took nothing";
        handler_->stopObservingOpponent();
        // Restarting empties the queue and opens the gate, so each row starts from the same state.
        handler_->startObservingOpponent();
    }
    pushRaw("10abc", pmText(12, list({Json::Value(10), "zz:1"})));
    EXPECT_EQ(handler_->getSamples().size(), 2u) << "the leading digits name the match; unknown keys pass";
}

TEST_F(PlayMovementHandlerTest, OnlyTheWatchedMoveIsQueuedUntilTheWatcherStops) {
    handler_->startObservingOpponent();
    // The first accepted batch ties the watcher to move 12. No frames run in this test, so the
    // replay takes nothing from the queue and its size counts what was accepted.
    push("10", 12, list({Json::Value(1)}));
    push("10", 13, list({Json::Value(2)}));
    push("10", 11, list({Json::Value(3)}));
    push("10", 12, list({Json::Value(4)}));
    ASSERT_EQ(handler_->getSamples().size(), 2u) << "a later and an older move are dropped";
    EXPECT_EQ(handler_->getSamples()[1], Json::Value(4));
    handler_->stopObservingOpponent();
    handler_->startObservingOpponent();
    push("10", 13, list({Json::Value(5)}));
    EXPECT_EQ(handler_->getSamples().size(), 1u) << "the gate opens again after a restart";
}

TEST_F(PlayMovementHandlerTest, TheReplayKeepsThePaceAndTakesTheShortWayRound) {
    // From 10 to 350 the short way is 20 degrees back through 0, so the cue ends at -10 and is
    // never set to 350.
    table_->cue->setRotation(10);
    table_->spinShown = true;
    table_->spinRadius = 0.2;
    table_->spinAngle = 3.0;
    handler_->startObservingOpponent();
    testing::EventRecorder heard({Match::GUIDELINE_UPDATED, Match::CUE_CHANGED});
    // One sample of each kind. The start position, guideline and cue apply at once, while spin,
    // rotation and ball position are animated over a period each.
    push("10", 12, list({"sb:300:400", "s:50:-171", Json::Value(350), "g:-100", "c:99", "b:310:420"}));

    // Two periods are enough for the start position but not for the guideline and cue, which wait
    // behind the two animated samples.
    frames(2);
    EXPECT_EQ(table_->cueBall.x, 300) << "the start position is set at once, the ball not moved yet";
    EXPECT_TRUE(heard.drain().empty()) << "one animated sample per period";
    frames(8);
    EXPECT_NEAR(table_->spinRadius, 0.5, 1e-3);
    EXPECT_NEAR(table_->spinAngle, 3.0 + 0.2987, 1e-3) << "the shorter turn, not about -5.98";
    ASSERT_FALSE(table_->rotations.empty());
    for (float r : table_->rotations) EXPECT_TRUE(r <= 10.0f && r >= -10.0f) << r << ": through 0, not up by 340";
    EXPECT_NEAR(handler_->getCueRotationBeforeHit(), -10, 1e-3);
    EXPECT_FALSE(table_->guideline) << "type -100 switches the guideline off";
    EXPECT_EQ(heard.drain(), (std::vector<std::string>{Match::GUIDELINE_UPDATED, Match::CUE_CHANGED}));
    // The cue id travels in the event's user data as a number cast to a pointer; it is not an
    // address to follow.
    EXPECT_EQ(reinterpret_cast<intptr_t>(heard.lastUserData()), 99);
    EXPECT_TRUE(table_->handIcon);
    EXPECT_FALSE(table_->spinShown);
    EXPECT_NEAR(table_->cueBall.x, 310, 1e-6);
    EXPECT_NEAR(table_->cueBall.y, 420, 1e-6);
    EXPECT_FALSE(handler_->isScheduled("play_movement_replay")) << "an empty queue stops the replay timer";

    // The queue had run dry and its timer had stopped, so a new batch for the same move has to
    // start the timer again.
    push("10", 12, list({"g:1", Json::Value(20)}));
    EXPECT_TRUE(handler_->isScheduled("play_movement_replay"));
    frames(4);
    EXPECT_TRUE(table_->guideline) << "any other type switches it on";
    EXPECT_NEAR(table_->cue->getRotation(), 20, 1e-3);
}

TEST_F(PlayMovementHandlerTest, ACueThisDeviceDoesNotKnowIsIgnored) {
    // The fixture's own handler accepts any cue, so it must go before the one with the cue check
    // takes its place.
    scene_->removeChild(handler_);
    handler_ = make([](int id) { return id == 3; });
    handler_->startObservingOpponent();
    testing::EventRecorder heard({Match::CUE_CHANGED});
    // The unknown cue is skipped without holding up the known one behind it: one event is heard,
    // and it carries 3.
    push("10", 12, list({"c:99", "c:3"}));
    frames(3);
    EXPECT_EQ(heard.drain().size(), 1u);
    EXPECT_EQ(reinterpret_cast<intptr_t>(heard.lastUserData()), 3);
}

TEST_F(PlayMovementHandlerTest, OnlyADeviceWithoutAPushIdPolls) {
    peer.script("GET", "/play_movements", testing::TestPeer::Reply{});
    handler_->startObservingOpponent();
    // 2.4 s of engine time, longer than the 2 s a poll would take to leave. The short stretch of
    // real time after it lets a request reach the peer if one was sent.
    frames(12);
    testing::TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(peer.count("/play_movements"), 0u);
    handler_->stopObservingOpponent();

    // The id is cleared between stopping and starting again, so the new round of observing begins
    // without it.
    DeviceNotificationHelper::setRegistrationIdForTests("");
    handler_->startObservingOpponent();
    run(1.9f);
    testing::TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(peer.count("/play_movements"), 0u) << "the first poll comes after 2 s";
    run(0.2f);
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return peer.count("/play_movements") == 1; }));
    EXPECT_EQ(peer.received("/play_movements").back().params.find("id")->second, "10");
    handler_->stopObservingOpponent();
    // Four seconds, time for two more polls if stopping had left the timer running.
    frames(20);
    testing::TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(peer.count("/play_movements"), 1u) << "stopped";
}

// Against a server that holds its answers, a device without a push id keeps one poll in flight,
// not one every 2 s; the next leaves 2 s after the answer, and later after a failure or a poll
// the server client dropped (it calls nothing then), the wait growing while they fail.
TEST_F(PlayMovementHandlerTest, OnePollAtATimeAndItBacksOffWhileThePollsFail) {
    using Reply = testing::TestPeer::Reply;
    DeviceNotificationHelper::setRegistrationIdForTests("");
    // The first answer is held until released. The six failures cover two polls of three sends
    // each, and the last answer serves the poll after them, so the request count goes 1, 4, 7, 8.
    peer.script("GET", "/play_movements",
                std::vector<Reply>{Reply{200, "{}", "application/json", true}, Reply{503, "{}"}, Reply{503, "{}"},
                                   Reply{503, "{}"}, Reply{503, "{}"}, Reply{503, "{}"}, Reply{503, "{}"},
                                   Reply{200, "{}"}});
    handler_->startObservingOpponent();
    run(2.1f);
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return peer.count("/play_movements") == 1; }));
    EXPECT_TRUE(handler_->isPollInFlight());
    // Ten more polls would fit into this time if each didn't wait for the one before.
    run(20);
    testing::TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(peer.count("/play_movements"), 1u) << "the held poll is the only one";

    // Answered: the next 2 s later. It fails (the server client sends a read three times, then
    // drops it): 2 s until the next, then 4 s.
    peer.releaseHeld();
    // The wait runs from the end of a poll, so the poll must be seen to finish before time is
    // measured. The same holds after each failed poll below.
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return !handler_->isPollInFlight(); }));
    run(1.9f);
    testing::TestPeer::stepFor(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.count("/play_movements"), 1u);
    run(0.2f);
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return peer.count("/play_movements") == 4; }));
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return !handler_->isPollInFlight(); }));
    run(1.9f);
    testing::TestPeer::stepFor(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.count("/play_movements"), 4u) << "a dropped poll waits before the next";
    run(0.2f);
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return peer.count("/play_movements") == 7; }));
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return !handler_->isPollInFlight(); }));
    // Together with the 0.3 s below this brackets the 4 s wait: nothing at 3.8 s, the next poll by
    // 4.1 s.
    run(3.8f);
    testing::TestPeer::stepFor(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.count("/play_movements"), 7u) << "the wait doubled";
    run(0.3f);
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return peer.count("/play_movements") == 8; }));
    handler_->stopObservingOpponent();
}

// A batch the server client drops without an answer (a 5xx) holds nothing: the handler goes with
// its view, and with it its hold on the watched table.
TEST_F(PlayMovementHandlerTest, ALostBatchKeepsNeitherTheHandlerNorTheTable) {
    // One of the table's references is the handler's own, so this is the count to expect once the
    // handler is gone.
    const unsigned withoutHandler = table_->getReferenceCount() - 1;
    peer.script("PUT", "/play_movements/10", testing::TestPeer::Reply{503, "{}"});
    handler_->startObservingPlayer();
    run(2.0f);
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return puts().size() == 1; }));
    handler_->stopObservingPlayer();
    // Gives the failed answer real time to arrive, so the request has ended before the handler is
    // removed.
    testing::TestPeer::stepFor(std::chrono::milliseconds(100));
    handler_->removeFromParent();
    engine::Director::getInstance()->stepFrame(0);
    // A pending request or callback still holding the handler would keep its reference to the
    // table and leave the count one higher.
    EXPECT_EQ(table_->getReferenceCount(), withoutHandler) << "the handler is gone";
    // TearDown stops observing through this pointer, so it must name a live handler again.
    handler_ = make();
}

}  // namespace
}  // namespace pool
