// The match controller against a scripted game server on loopback: the list refresh and its
// merge on a worker, the queue of unsent shots, live answers and pushed match notifications.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "core/Database.h"
#include "core/NotificationQueue.h"
#include "engine/base/Log.h"
#include "engine/event/NotificationCenter.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/RefString.h"
#include "net/ServerClientFixture.h"
#include "net/WebResponse.h"
#include "net/platform/JsonPayloadWrapper.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "model/Ball.h"
#include "model/MatchAction.h"
#include "model/MatchState.h"
#include "model/Move.h"

namespace pool {
namespace {

using testing::TestPeer;
using testing::parseJson;

// What one notification name carried, in order: null, or the response's error text.
struct Heard : engine::Ref {
    std::vector<std::string> objects;
};

class MatchSyncTest : public testing::ServerClientFixture {
  protected:
    void SetUp() override {
        ServerClientFixture::SetUp();
        ServerRequest::setCurrentUserForTests(ME);
        for (const char* name : {MatchController::HAS_UPDATED, MatchController::HAS_UPDATED_MATCH,
                                 MatchController::NO_LIVE_MATCH, MatchController::HAS_UNUPDATED_MATCH}) {
            engine::NotificationCenter::getInstance()->addObserver(
                &heard[name],
                [this, name](engine::Ref* object) {
                    std::string text = "null";
                    if (auto* response = dynamic_cast<WebResponse*>(object))
                        text = "error:" + response->getError();
                    else if (auto* id = dynamic_cast<RefString*>(object))
                        text = "id:" + id->getString();
                    heard[name].objects.push_back(text);
                },
                name);
        }
    }
    void TearDown() override {
        for (auto& [name, record] : heard) engine::NotificationCenter::getInstance()->removeAllObservers(&record);
        ServerClientFixture::TearDown();
    }

    MatchController* controller() { return MatchController::getInstance(); }

    bool hear(const char* name, size_t times = 1) {
        // No view drains the queue here: the test does, as a view would each frame.
        return TestPeer::stepUntil([&] {
            NotificationQueue::postAll();
            return heard[name].objects.size() >= times;
        });
    }

    static int rowCount() {
        auto rows = Database::getInstance()->query("select count(*) from update_match;", true);
        return Database::toInt(rows->front(), 0);
    }

    // A registered match of ours with a shot as its last move.
    Match* matchWithShot(int id, int state, double forceX) {
        auto* match = new Match(id, ME, ME, OPPONENT, getStateForInt(state));
        match->setUpdatedAt(100);
        auto* move = new Move(3, ME, id, 2);
        move->setForce(cpv(forceX, -0.25));
        move->setCueAngle(0.125);
        move->setSpinRadius(0.3);
        move->setSpinAngle(1.5);
        move->setCuePos(cpv(10.5, 20.25));
        match->setLastMove(move);
        controller()->setMatch(match);
        return match;
    }

    static constexpr int ME = 7;
    static constexpr int OPPONENT = 9;
    std::map<std::string, Heard> heard;
};

// A shot whose answer never came is sent once more by the next refresh, with its stored values,
// and its row goes once the server's record is as new as ours; the row was there before the PUT.
TEST_F(MatchSyncTest, ALostShotIsSentAgainByTheNextRefreshAndItsRowGoesWithTheMerge) {
    setConfigInt(MatchController::LAST_UPDATE_KEY, 40, false);
    TestPeer::Reply lost;
    lost.status = 503;
    peer.script("PUT", "/play/21", lost);
    Match* match = matchWithShot(21, 203, 1.75);
    controller()->setCurrentMatchId(21);
    controller()->play(match);
    EXPECT_EQ(rowCount(), 1) << "queued before the request left";
    EXPECT_EQ(match->getLastMove(), nullptr);
    EXPECT_EQ(controller()->getStatus(), MatchController::UPDATING);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/play/21") >= 1; }));
    const Json::Value sent = parseJson(peer.received("/play/21")[0].body);
    EXPECT_DOUBLE_EQ(sent["force_x"].asDouble(), 1.75);
    EXPECT_EQ(sent["lu"].asInt(), 40);
    EXPECT_TRUE(sent.isMember("guideline_type"));
    EXPECT_TRUE(match->isValidAction(MatchAction::REFRESH_FROM_SERVER)) << "invalidated until the server answers";

    // A restart of the client in between keeps the row: it lives in the file.
    Database::getInstance()->close();
    controller()->forceInvalidate();
    peer.script("PUT", "/play/21", TestPeer::Reply{});
    peer.script("GET", "/matches",
                TestPeer::Reply{200, R"({"lu": 55, "m": [{"id": 21, "ms": 203, "ua": 101, "cui": 9, "o": 9,
                                   "upb": [0, 1, 3], "lmn": 4}], "u": []})"});
    controller()->updateDataFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED));
    // The re-send and the list request are in flight side by side, so the peer may see them in
    // either order; the second PUT is the re-send.
    const std::vector<TestPeer::Received> puts = peer.received("/play/21");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(peer.count("/matches"), 1u);
    const Json::Value resent = parseJson(puts[1].body);
    EXPECT_FALSE(resent.isMember("guideline_type"));
    EXPECT_DOUBLE_EQ(resent["cue_x"].asDouble(), 10.5) << "the stored cue-ball position is always sent";
    EXPECT_DOUBLE_EQ(resent["force_x"].asDouble(), 1.75);
    EXPECT_EQ(heard[MatchController::HAS_UPDATED].objects, (std::vector<std::string>{"null"}));
    EXPECT_EQ(controller()->getStatus(), MatchController::UPDATED);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(getConfigInt(MatchController::LAST_UPDATE_KEY, 0), 55);
    EXPECT_EQ(match->getUserPocketedBalls(), (std::vector<int>{1, 3})) << "a full element drops the zeros";

    // The next refresh has nothing to send again.
    controller()->forceInvalidate();
    controller()->updateDataFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED, 2));
    EXPECT_EQ(peer.count("/play/21"), 2u);
}

// The refresh re-sends a queued shot and asks for the list at once. When the list comes first, the
// server's record is only as new as ours (it does not hold the shot yet): the row must stay, so
// that a re-send that then fails (a 503, which the server client drops) is sent again.
TEST_F(MatchSyncTest, AQueuedShotOutlivesAListAnsweredBeforeItsFailedReSend) {
    Match* match = matchWithShot(21, 203, 1.75);
    Database::getInstance()->query(
        "insert into update_match values (21, 2, '1.75', '-0.25', '0.125', '0.3', '1.5', '10.5', '20.25', 0);",
        false);
    controller()->setMatch(match);
    TestPeer::Reply failing{503, "{}"};
    failing.held = true;
    peer.script("PUT", "/play/21", std::vector<TestPeer::Reply>{failing, TestPeer::Reply{}});
    const std::string list = R"({"lu": 55, "m": [{"id": 21, "ms": 203, "ua": 100, "cui": 7, "o": 9}], "u": []})";
    peer.script("GET", "/matches", std::vector<TestPeer::Reply>{{200, list}, {200, list}});
    controller()->updateDataFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED));
    EXPECT_EQ(rowCount(), 1) << "the list came before the re-send was answered";
    peer.releaseHeld();
    TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(rowCount(), 1) << "the failed re-send left its row";

    controller()->forceInvalidate();
    controller()->updateDataFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED, 2));
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/play/21") == 2; })) << "sent again";
    TestPeer::stepFor(std::chrono::milliseconds(100));
}

// A list asked for before the shot and answered while the shot's PUT is out is only as new as
// ours: the shot's row must stay, or a PUT that the server client then drops (a 503) loses the shot.
TEST_F(MatchSyncTest, AShotInFlightKeepsItsRowThroughAListAskedForBeforeIt) {
    Match* match = matchWithShot(21, 203, 1.75);
    TestPeer::Reply heldList{200, R"({"lu": 55, "m": [{"id": 21, "ms": 203, "ua": 100, "cui": 7, "o": 9}], "u": []})"};
    heldList.held = true;
    peer.script("GET", "/matches", heldList);
    TestPeer::Reply dropped{503, "{}"};
    dropped.held = true;
    peer.script("PUT", "/play/21", dropped);
    controller()->updateDataFromServer();
    controller()->play(match);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/play/21") == 1 && peer.count("/matches") == 1; }));
    ASSERT_EQ(rowCount(), 1);
    peer.releaseHeld();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED));
    TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(rowCount(), 1) << "sent again by the next refresh";
}

// The player starts a match while the menu's list refresh is on its way, and the server made that
// list before the match: merged after the start's answer, it must not take the new match (the
// current one) away. A list asked for once the start's answer came is the server's word on it.
TEST_F(MatchSyncTest, AListAskedForBeforeAStartKeepsTheStartedMatch) {
    const std::string withoutIt = R"({"lu": 5, "m": [], "u": []})";
    TestPeer::Reply olderList{200, withoutIt};
    olderList.held = true;
    peer.script("GET", "/matches", std::vector<TestPeer::Reply>{olderList, {200, withoutIt}});
    peer.script("POST", "/start_match_with_bot",
                TestPeer::Reply{200, R"({"id": 40, "lu": 6, "m": [{"id": 40, "ms": 203, "ua": 10, "cui": 7, "o": 9}], "u": []})"});
    controller()->forceInvalidate();
    controller()->updateDataFromServer();
    controller()->startMatchWithBot();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED)) << "the start's merge";
    ASSERT_NE(controller()->getCurrentMatch(), nullptr);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/matches") == 1; }));
    peer.releaseHeld();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED, 2)) << "the older list's merge";
    ASSERT_NE(controller()->getCurrentMatch(), nullptr);
    EXPECT_EQ(controller()->getCurrentMatch()->getId(), 40);

    controller()->forceInvalidate();
    controller()->updateDataFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED, 3));
    EXPECT_EQ(controller()->getMatch(40), nullptr);
}

// A list asked for before the answer merged last comes late: what it says of the player is older
// than what that answer said (the start's fee, the queue it joined, the watermark) and must not
// undo it; nor may it drop a match that a fetch of that match alone loaded after it was asked.
// The list asked for next is the server's word again.
TEST_F(MatchSyncTest, AListAskedForBeforeTheLastAppliedAnswerKeepsTheNewerState) {
    const std::string older = R"({"lu": 5, "cr": [900, 0, 0], "q": false, "m": [], "u": []})";
    struct Case {
        const char* newer;
        std::function<void()> ask;
        int coins;
        bool queued;
        int lastUpdate;
    };
    const std::vector<Case> cases = {
        {"a started match", [&] { controller()->startMatchWithBot(); }, 850, false, 6},
        {"a place in the queue", [&] { controller()->startMatchWithRandom(); }, 900, true, 5},
    };
    peer.script("POST", "/start_match_with_bot",
                TestPeer::Reply{200, R"({"id": 40, "lu": 6, "cr": [850, 0, 0], "m": [{"id": 40, "ms": 203, "ua": 10, "cui": 7, "o": 9}], "u": []})"});
    peer.script("POST", "/start_match_with_random", TestPeer::Reply{200, R"({"q": true, "message": 10400})"});
    size_t posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newer);
        Player::updateCredits(parseJson(R"({"cr": [900, 0, 0]})"));
        setConfigInt(MatchController::LAST_UPDATE_KEY, 5, true);
        TestPeer::Reply held{200, older};
        held.held = true;
        peer.holdAgain();
        peer.script("GET", "/matches", held);
        controller()->forceInvalidate();
        const size_t lists = peer.count("/matches");
        controller()->updateDataFromServer();
        ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/matches") > lists; }));
        c.ask();
        ASSERT_TRUE(hear(MatchController::HAS_UPDATED, ++posted)) << "the newer answer";
        peer.releaseHeld();
        ASSERT_TRUE(hear(MatchController::HAS_UPDATED, ++posted)) << "the older list";
        EXPECT_EQ(Player::getCredits(CreditType::COINS), c.coins);
        EXPECT_EQ(Player::isQueued(), c.queued);
        EXPECT_EQ(controller()->getLastUpdate(), c.lastUpdate);
    }

    // A match a fetch of its own loaded while an older list was on its way.
    TestPeer::Reply held{200, older};
    held.held = true;
    peer.holdAgain();
    peer.script("GET", "/matches", std::vector<TestPeer::Reply>{held, {200, R"({"lu": 9, "cr": [700, 0, 0], "m": [], "u": []})"}});
    peer.script("GET", "/matches/41", TestPeer::Reply{200, R"({"id": 41, "ms": 203, "ua": 12, "cui": 7, "o": 9})"});
    controller()->forceInvalidate();
    const size_t lists = peer.count("/matches");
    controller()->updateDataFromServer();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/matches") > lists; }));
    controller()->setCurrentMatchId(41);
    controller()->updateCurrentMatchFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED_MATCH));
    ASSERT_NE(controller()->getMatch(41), nullptr);
    peer.releaseHeld();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED, ++posted));
    EXPECT_NE(controller()->getMatch(41), nullptr) << "kept from the older list";

    controller()->forceInvalidate();
    controller()->updateDataFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED, ++posted));
    EXPECT_EQ(controller()->getMatch(41), nullptr) << "a list asked for after the fetch drops it";
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 700);
    EXPECT_FALSE(Player::isQueued());
    EXPECT_EQ(controller()->getLastUpdate(), 9);
}

// A push that comes while an answer carrying the list is on its way announces a change the server
// may have made after it wrote that answer (the computer's turn after the shot it answered): the
// merge must leave the list stale, or the next list screen draws it as it was, the table opens at
// the old positions and a queued shot the server took stays queued. A list asked for after the
// push answers for it.
TEST_F(MatchSyncTest, AnAnswerAskedForBeforeAPushLeavesTheListStale) {
    struct Case {
        const char* asked;
        std::string path;
        std::function<void()> ask;
    };
    const std::vector<Case> cases = {
        {"a list", "/matches", [&] { controller()->updateDataFromServer(); }},
        {"a shot", "/play/21", [&] { controller()->play(matchWithShot(21, 203, 1.75)); }},
    };
    const std::string list = R"({"lu": 55, "id": 21, "m": [{"id": 21, "ms": 203, "ua": 101, "cui": 9, "o": 9}], "u": []})";
    size_t posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        TestPeer::Reply held{200, list};
        held.held = true;
        peer.holdAgain();
        peer.script(c.path == "/matches" ? "GET" : "PUT", c.path, held);
        peer.script("GET", "/matches", TestPeer::Reply{200, list});
        const size_t sent = peer.count(c.path);
        c.ask();
        ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count(c.path) > sent; }));
        const size_t pushes = heard[MatchController::HAS_UNUPDATED_MATCH].objects.size();
        NotificationQueue::pushNotification(PoolDeviceNotificationHelper::MATCH_NOTIFICATION_RECEIVED,
                                            JsonPayloadWrapper::copyOf(parseJson(R"({"mid": "21", "rmc": "1"})")),
                                            true);
        ASSERT_TRUE(hear(MatchController::HAS_UNUPDATED_MATCH, pushes + 1));
        peer.releaseHeld();
        ASSERT_TRUE(hear(MatchController::HAS_UPDATED, ++posted));
        EXPECT_EQ(controller()->getStatus(), MatchController::INVALID) << "the answer predates the push";

        const size_t lists = peer.count("/matches");
        controller()->updateDataFromServer();
        ASSERT_TRUE(hear(MatchController::HAS_UPDATED, ++posted));
        EXPECT_EQ(peer.count("/matches"), lists + 1) << "asked for again";
        EXPECT_EQ(controller()->getStatus(), MatchController::UPDATED);
    }
}

// Two answers merged at once (a list refresh and a shot's answer): the screens wait for each one's
// "has_updated", so the second merge's completion must be heard as well as the first's.
TEST_F(MatchSyncTest, TheSecondOfTwoMergesInFlightIsHeardToo) {
    auto answer = [](int ua) {
        return new WebResponse("matches", "",
                               new Json::Value(parseJson(R"({"lu": 5, "m": [{"id": 21, "ms": 203, "ua": )" +
                                                         std::to_string(ua) + R"(, "cui": 7, "o": 9}], "u": []})")),
                               WebResponseType::JSON, 200);
    };
    WebResponse* first = answer(100);
    WebResponse* second = answer(101);
    controller()->updateData(first);
    controller()->updateData(second);
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED, 2));
    TestPeer::stepFor(std::chrono::milliseconds(50));
    NotificationQueue::postAll();
    EXPECT_EQ(heard[MatchController::HAS_UPDATED].objects.size(), 2u);
    EXPECT_EQ(controller()->getStatus(), MatchController::UPDATED);
    ASSERT_NE(controller()->getMatch(21), nullptr);
    EXPECT_EQ(controller()->getMatch(21)->getUpdatedAt(), 101);
    first->release();
    second->release();
}

// Merges run one at a time in the order their workers took the model lock, and each completion
// carries what its own merge came to: the last merge decides the state, even when a failing
// merge ran after one that went through but before either completion was heard.
TEST_F(MatchSyncTest, TheLastMergeToRunDecidesTheState) {
    engine::LogCapture log;
    matchWithShot(5, 203, 1.0);
    Database::getInstance()->query("drop table update_match;", false);
    auto answer = [](const std::string& list) {
        return new WebResponse("matches", "", new Json::Value(parseJson(R"({"lu": 5, "m": )" + list + "}")),
                               WebResponseType::JSON, 200);
    };
    WebResponse* through = answer(R"([{"id": 5}, {"id": 9, "ms": 203, "ua": 10, "cui": 7, "o": 9}])");
    WebResponse* failing = answer("[]");  // drops match 5, whose queued shots cannot be deleted
    controller()->updateData(through);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return controller()->getMatch(9) != nullptr; }));
    controller()->updateData(failing);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return log.contains("Match list merge stopped"); }));
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED, 2));
    EXPECT_EQ(controller()->getStatus(), MatchController::INVALID);
    through->release();
    failing->release();
}

// A sign-out while an answer waits for its merge: the answer is the leaving player's, so neither
// its matches nor its coins reach the next player, and no screen of theirs hears it.
TEST_F(MatchSyncTest, AMergeStartedBeforeASignOutIsDropped) {
    engine::LogCapture log;
    auto* response = new WebResponse(
        "matches", "",
        new Json::Value(parseJson(R"({"lu": 5, "cr": [900, 0, 0], "m": [{"id": 8, "ms": 203, "ua": 10, "cui": 7, "o": 9}], "u": []})")),
        WebResponseType::JSON, 200);
    {
        // The worker waits for the lock until the sign-out is done.
        std::lock_guard<std::recursive_mutex> lock(controller()->getModelLock());
        controller()->updateData(response);
        controller()->logout();
    }
    ASSERT_TRUE(TestPeer::stepUntil([&] { return log.contains("Match list merge dropped"); }));
    NotificationQueue::postAll();
    EXPECT_EQ(controller()->getMatch(8), nullptr);
    EXPECT_NE(Player::getCredits(CreditType::COINS), 900);
    EXPECT_TRUE(heard[MatchController::HAS_UPDATED].objects.empty());
    EXPECT_EQ(controller()->getStatus(), MatchController::INVALID);
    response->release();
}

// One match's record carries a result but no player records: the list is read again, since only
// it brings the experience and coins the result gave (the menu showed 0 XP beside "+15 XP").
TEST_F(MatchSyncTest, AResultInOneMatchsRecordHasTheListReadAgain) {
    controller()->setStatusForTests(MatchController::UPDATED);
    controller()->setCurrentMatchId(21);
    peer.script("GET", "/matches/21",
                std::vector<TestPeer::Reply>{
                    {200, R"({"id": 21, "ms": 203, "ua": 101, "cui": 9, "o": 9})"},
                    {200, R"({"id": 21, "ms": 203, "ua": 102, "cui": 9, "o": 9, "wui": 7,
                              "mr": [{"mot": 1, "mop": 3, "mxp": 15}]})"}});
    controller()->updateCurrentMatchFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED_MATCH));
    EXPECT_EQ(controller()->getStatus(), MatchController::UPDATED) << "a record without a result";
    controller()->updateCurrentMatchFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED_MATCH, 2));
    EXPECT_EQ(controller()->getMatch(21)->getMatchOutcomeXp(), 15);
    EXPECT_EQ(controller()->getStatus(), MatchController::INVALID);
}

TEST_F(MatchSyncTest, AShotWithAValueThatIsNotFiniteIsRefusedBeforeItIsQueued) {
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Match* match = matchWithShot(30, 203, bad);
        controller()->play(match);
        controller()->playLiveMatch(match);
        EXPECT_EQ(rowCount(), 0);
    }
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED, 4));
    EXPECT_EQ(heard[MatchController::HAS_UPDATED].objects[0], std::string("error:") + MatchController::INVALID_SHOT_ERROR);
    TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(peer.received().empty());
}

TEST_F(MatchSyncTest, TheMergeAddsChangesAndDropsMatches) {
    Match* older = matchWithShot(5, 203, 1.0);
    older->setUpdatedAt(500);
    Match* dropped = matchWithShot(6, 203, 1.0);
    Database::getInstance()->query("insert into update_match values (6, 1, '1', '0', '0', '0', '0', '0', '0', 0);",
                                   false);
    Database::getInstance()->query("insert into update_match values (5, 1, '1', '0', '0', '0', '0', '0', '0', 0);",
                                   false);
    dropped->retain();
    peer.script("GET", "/matches",
                TestPeer::Reply{200, R"({"lu": 77, "cr": [120, 3, 4], "m": [
                    {"id": 5, "ms": 203, "ua": 400, "sslu": 12, "cc": 3, "cui": 9},
                    {"id": 8, "ms": 203, "ua": 10, "cui": 7, "o": 9, "opb": [0, 9]},
                    {"id": 99, "ua": 10, "cc": 1},
                    {"id": "12"}, {"id": 11, "ms": 203, "ua": 10, "cui": 7, "o": 9, "bp": [{}, {"bid": 3, "x": "1.5", "y": "2.25"}]}
                ], "u": []})"});
    controller()->updateDataFromServer();
    EXPECT_EQ(dropped->getReferenceCount(), 2u);
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED));
    EXPECT_EQ(dropped->getReferenceCount(), 1u) << "released on the GUI thread by the completion";
    dropped->release();
    EXPECT_EQ(controller()->getMatch(6), nullptr);
    EXPECT_EQ(controller()->getMatch(99), nullptr) << "a short element creates nothing";
    EXPECT_EQ(controller()->getMatch(12), nullptr) << "an id that is not a number is skipped";
    ASSERT_EQ(controller()->getMatch(5), older);
    EXPECT_EQ(older->getUpdatedAt(), 500) << "an older server copy only moves the counters";
    EXPECT_EQ(older->getTotalChatCount(), 3);
    EXPECT_EQ(rowCount(), 1) << "the older copy keeps its queued shot, the dropped match loses its";
    Match* added = controller()->getMatch(8);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getUserId(), ME);
    EXPECT_EQ(added->getOpponentPocketedBalls(), (std::vector<int>{9}));
    Match* withBalls = controller()->getMatch(11);
    ASSERT_NE(withBalls, nullptr);
    ASSERT_EQ(static_cast<int>(withBalls->getBalls().size()), withBalls->getState()->getTotalBallCount());
    EXPECT_EQ(withBalls->getBalls()[0]->getId(), Ball::UNUSED_BALL_ID);
    EXPECT_EQ(withBalls->getBalls()[1]->getId(), 3);
    EXPECT_DOUBLE_EQ(withBalls->getBalls()[1]->getPos().y, 2.25);
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 120);
    int ready = 0;
    for (Match* match : controller()->getMatches())
        ready += match->isValidAction(MatchAction::PLAY_TURN) && match->isValidAction(MatchAction::SHOW_IN_MATCH_LIST);
    EXPECT_EQ(controller()->getReadyMatchesCount(), ready);

    // An answer without "m" drops every match.
    controller()->forceInvalidate();
    peer.script("GET", "/matches", TestPeer::Reply{200, R"({"lu": 78})"});
    controller()->updateDataFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED, 2));
    EXPECT_EQ(controller()->getMatchCount(), 0);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(controller()->getReadyMatchesCount(), 0);
}

TEST_F(MatchSyncTest, SigningOutResetsTheLeavingPlayersAvatarNotAnEmptyRecord) {
    Player* leaving = Player::getCurrentPlayer();
    leaving->setAvatarId(7);
    leaving->save(false);
    controller()->logout();
    EXPECT_FALSE(ServerRequest::isLoggedIn());
    EXPECT_EQ(leaving->getAvatarId(), 0);
    Database::getInstance()->close();  // waits for the background write
    auto rows = Database::getInstance()->query("SELECT avatar_id FROM player WHERE id = " + std::to_string(ME) + ";", true);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(Database::toInt(rows->front(), -1), 0) << "the reset is stored for the leaving player";
}

// The server lists no event runs: a refresh while a run is played keeps the run's match (which the
// run's screen still plays on) and drops the unlisted turn-based one.
TEST_F(MatchSyncTest, ARefreshKeepsTheEventRunTheListNeverNames) {
    controller()->updateMatch(parseJson(R"({"id": 100000001, "ms": 5051, "cui": 7, "bp": [{"bid": 1, "x": 550, "y": 600}]})"),
                              false);
    controller()->updateMatch(parseJson(R"({"id": 12, "ms": 203, "cui": 7, "o": 9})"), false);
    peer.script("GET", "/matches", TestPeer::Reply{200, R"({"lu": 5, "m": [{"id": 8, "ms": 203, "ua": 10, "cui": 7, "o": 9}], "u": []})"});
    controller()->forceInvalidate();
    controller()->updateDataFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED));
    ASSERT_NE(controller()->getMatch(100000001), nullptr);
    EXPECT_TRUE(controller()->getMatch(100000001)->isValidAction(MatchAction::TIMED_COMPLETION_MATCH));
    EXPECT_EQ(controller()->getMatch(12), nullptr);
    EXPECT_NE(controller()->getMatch(8), nullptr);
}

TEST_F(MatchSyncTest, AfterASignOutTheNextPlayersRefreshStillCompletes) {
    controller()->logout();
    ServerRequest::setCurrentUserForTests(ME);
    peer.script("GET", "/matches", TestPeer::Reply{200, R"({"lu": 5, "m": [{"id": 8, "ms": 203, "ua": 10, "cui": 7, "o": 9}], "u": []})"});
    controller()->updateDataFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED));
    EXPECT_NE(controller()->getMatch(8), nullptr);

    // The next player's pushes still reach the screens.
    NotificationQueue::pushNotification(PoolDeviceNotificationHelper::MATCH_NOTIFICATION_RECEIVED,
                                        JsonPayloadWrapper::copyOf(parseJson(R"({"mid": "8"})")), true);
    NotificationQueue::postAll();
    ASSERT_TRUE(hear(MatchController::HAS_UNUPDATED_MATCH));
    EXPECT_EQ(heard[MatchController::HAS_UNUPDATED_MATCH].objects.back(), "id:8");
}

// Failures: reportable ones keep their text for popError and set UPDATED; centrally handled ones
// leave the list INVALID; every one reaches the screens as "has_updated" with the response.
TEST_F(MatchSyncTest, EveryFailedRefreshIsPostedUnderTheNameTheScreensWaitOn) {
    struct Case {
        int status;
        std::string body;
        int expectedStatus;
        bool keepsText;
    };
    const std::vector<Case> cases = {
        {422, R"({"error": "Not found"})", MatchController::UPDATED, true},
        {401, "{}", MatchController::INVALID, false},
        {200, "not json", MatchController::INVALID, false},
    };
    size_t posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        peer.script("GET", "/matches", TestPeer::Reply{c.status, c.body});
        controller()->forceInvalidate();
        controller()->updateDataFromServer();
        ASSERT_TRUE(hear(MatchController::HAS_UPDATED, ++posted));
        EXPECT_NE(heard[MatchController::HAS_UPDATED].objects.back(), "null");
        EXPECT_EQ(controller()->getStatus(), c.expectedStatus);
    }
    controller()->forceInvalidate();
    peer.script("GET", "/matches", TestPeer::Reply{422, R"({"error": "Busy"})"});
    controller()->updateDataFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED, ++posted));
    EXPECT_FALSE(controller()->popError().empty());
    EXPECT_EQ(controller()->popError(), "");
}

TEST_F(MatchSyncTest, ADatabaseFailureDuringTheMergeLeavesTheListInvalid) {
    matchWithShot(5, 203, 1.0);
    Database::getInstance()->query("drop table update_match;", false);
    setConfigInt(MatchController::LAST_UPDATE_KEY, 40, false);
    peer.script("GET", "/matches", TestPeer::Reply{200, R"({"lu": 90, "m": []})"});
    controller()->updateDataFromServer();
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED));
    EXPECT_EQ(controller()->getStatus(), MatchController::INVALID);
    EXPECT_EQ(getConfigInt(MatchController::LAST_UPDATE_KEY, 0), 40) << "the list is fetched again in full";
}

TEST_F(MatchSyncTest, TheListGoesStaleOneHundredAndTwentySecondsAfterTheLastMerge) {
    timeval now{1000, 0};
    setWallClockForTests([&now] { return now; });
    peer.script("GET", "/matches", TestPeer::Reply{200, R"({"m": []})"});
    controller()->updateDataFromServer();
    controller()->updateDataFromServer();  // under way: nothing more is sent
    ASSERT_TRUE(hear(MatchController::HAS_UPDATED));
    EXPECT_EQ(peer.count("/matches"), 1u);
    now = {1119, 900000};
    controller()->invalidate();
    EXPECT_EQ(controller()->getStatus(), MatchController::UPDATED);
    now = {1120, 0};
    controller()->invalidate();
    EXPECT_EQ(controller()->getStatus(), MatchController::INVALID);
}

TEST_F(MatchSyncTest, LiveAnswers) {
    struct Case {
        TestPeer::Reply reply;
        const char* name;
        std::string object;
        int currentMatch;
        bool queued;
    };
    const std::vector<Case> cases = {
        {{200, R"({"q": false})"}, MatchController::HAS_UPDATED, "null", 1, true},
        {{200, R"({"lu": 3})"}, MatchController::NO_LIVE_MATCH, "null", 1, true},
        {{200, R"({"id": 44, "ms": 203, "ua": 5, "cui": 7, "o": 9, "tr": 1500})"}, MatchController::HAS_UPDATED_MATCH,
         "null", 44, false},
        {{401, "{}"}, MatchController::HAS_UPDATED, "error:", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.script("GET", "/current_live_match", c.reply);
        const size_t before = heard[c.name].objects.size();
        controller()->updateCurrentLiveMatchFromServer();
        ASSERT_TRUE(hear(c.name, before + 1));
        EXPECT_EQ(heard[c.name].objects.back().substr(0, c.object.size()), c.object);
        EXPECT_EQ(controller()->getCurrentMatchId(), c.currentMatch);
        EXPECT_EQ(Player::isQueuedForLiveMatch(), c.queued);
    }
    EXPECT_NE(controller()->getMatch(44), nullptr);
}

TEST_F(MatchSyncTest, PushedMatchesAreReadStrictly) {
    struct Case {
        std::string payload;
        int ready;
        std::string id;
    };
    const std::vector<Case> cases = {
        {R"({"mid": "15", "rmc": "3"})", 3, "id:15"},
        {R"({"mid": "15; drop", "rmc": "3abc"})", 0, "id:"},
        {R"({"mid": "-4", "rmc": "99999999999"})", 0, "id:"},
        {R"({"rmc": "-2"})", 0, "id:"},
        {R"({"mid": 16, "rmc": 2})", 2, "id:16"},
    };
    size_t posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        controller()->setReadyMatchesCount(50);
        NotificationQueue::pushNotification(PoolDeviceNotificationHelper::MATCH_NOTIFICATION_RECEIVED,
                                            JsonPayloadWrapper::copyOf(parseJson(c.payload)), true);
        NotificationQueue::postAll();
        ASSERT_TRUE(hear(MatchController::HAS_UNUPDATED_MATCH, ++posted));
        EXPECT_EQ(heard[MatchController::HAS_UNUPDATED_MATCH].objects.back(), c.id);
        EXPECT_EQ(controller()->getReadyMatchesCount(), c.ready);
        EXPECT_EQ(controller()->getStatus(), MatchController::INVALID);
    }
}

TEST_F(MatchSyncTest, TheQueueOfPushedIds) {
    controller()->setCurrentMatchId(4);
    for (int id : {4, 8, 9, 10}) controller()->updateNotificationQueue(id);
    ASSERT_EQ(controller()->getSizeOfNotificationMatchIds(), 3);
    EXPECT_EQ(controller()->getLastNotificationMatchId(), 8);
    controller()->setReboundMatch(new Match(70, ME, ME, OPPONENT, getStateForInt(203)));
    EXPECT_EQ(controller()->getSizeOfNotificationMatchIds(), 2);
    EXPECT_EQ(controller()->getCurrentMatchId(), 70);
    controller()->setCurrentMatchId(70);
    EXPECT_EQ(controller()->getSizeOfNotificationMatchIds(), 0);
}

}  // namespace
}  // namespace pool
