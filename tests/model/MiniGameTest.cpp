// The ticket mini games' model against a scripted server: the configuration books tickets and
// builds the skill-shot table, the current game, the shot's seven members with the last move
// cleared, and the play answer's verdict with the balances the server paid.
#include <gtest/gtest.h>

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "engine/event/NotificationCenter.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "model/ReboundShotGame.h"
#include "model/WallClock.h"
#include "model/Wheel.h"
#include "net/ServerClientFixture.h"
#include "net/WebResponse.h"
#include "model/Move.h"

namespace pool {
namespace {

using testing::TestPeer;
using testing::parseJson;

// The two counts in "t" belong to the skill shot and the wheel, in that order, and the positions
// in "bp" come as strings. Id 1 appears twice with different "r" values so that the lookup has a
// duplicate to decide.
constexpr const char* CONFIG = R"({"t": [3, 4], "rft": 1, "wft": 0, "id": -8080,
    "c": [{"id": 1, "r": 0, "v": [2500, 0, 0]}, {"id": 2, "r": 1, "v": [3, 0, 0]}, {"id": 1, "r": 3, "v": [0, 9]}],
    "bp": [{"x": "500.000000", "y": "600.5"}, {"x": "700", "y": "300"}]})";

class MiniGameTest : public testing::ServerClientFixture {
  protected:
    void SetUp() override {
        // The clock reads the member now at each call, so a test moves time simply by changing
        // that field.
        setWallClockForTests([this] { return timeval{now, 0}; });
        ServerClientFixture::SetUp();
        ServerRequest::setCurrentUserForTests(7);
        // The observer's address is the key of this registration. The lambda captures the fixture,
        // so TearDown has to remove it under the same key.
        engine::NotificationCenter::getInstance()->addObserver(
            &observer, [this](engine::Ref* object) {
                ++results;
                // An object that is no WebResponse gives null here, which is why a test asserts
                // lastResponse before using it.
                lastResponse = dynamic_cast<WebResponse*>(object);
            },
            MiniGame::HAS_UPDATED_RESULT);
    }
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(&observer);
        game.reset();
        ServerClientFixture::TearDown();
        // The clock hook refers to this fixture, so it must not outlive it.
        resetWallClockForTests();
    }
    // A new skill shot configured from the answer.
    void configure(TestPeer::Reply reply) {
        // The reply has to be scripted before the request is made. The assignment below then
        // replaces a former game, so a second call within one test starts from a new one.
        peer.script("GET", "/mini_game_config", reply);
        game = engine::RefPtr<ReboundShotGame>(new ReboundShotGame());
        // The pointer holds its own reference, so the one from the creation is given up and the
        // game dies with the pointer.
        game->release();
        // Without this reset a second call would see the count of the first and stop waiting
        // before its own answer had come.
        calls = 0;
        game->updateConfiguration([this](WebResponse* response) {
            ++calls;
            failed = !response->getError().empty();
        });
        TestPeer::stepUntil([this] { return calls > 0; });
    }
    // Puts a shot on the match as its last move, which play() needs. It requires a successful
    // configure() first, since a game without one has no match. The last constructor argument, 4,
    // comes back as "cue_id" in the request.
    void strike(double fx, double fy) {
        auto* move = new Move(1, 7, -8080, 4);
        move->setForce(cpv(fx, fy));
        move->setCueAngle(0.25);
        move->setSpinRadius(0.1);
        move->setSpinAngle(1.5);
        move->setCuePos(cpv(1, 2));
        game->getReboundMatch()->setLastMove(move);
    }
    // The verdict is announced through the notification queue, so each step also posts the queue;
    // without that the observer would not run and the wait would time out.
    bool answered() {
        return TestPeer::stepUntil([this] {
            NotificationQueue::postAll();
            return results > 0;
        });
    }

    // Carries no data: its address alone identifies the observer when it is added and removed.
    struct Target : engine::Ref {
    } observer;
    engine::RefPtr<ReboundShotGame> game;
    int calls = 0;
    bool failed = false;
    int results = 0;
    // Held: the queue releases the posted answer once its observers have run.
    engine::RefPtr<WebResponse> lastResponse;
    // One second before a UTC midnight: the whole division by 86400 gives day 19999, and one
    // second more gives 20000.
    time_t now = 20000 * 86400 - 1;
};

TEST_F(MiniGameTest, TheConfigurationBooksTicketsAndBuildsTheSkillShotTable) {
    // A count that appears in no reply, so that an untouched wheel can be told from one booked
    // with 0 or 3.
    Player::setTickets(11, MiniGameType::WHEEL);
    // Empty lists are still a valid configuration: a match is built, only without balls.
    configure({200, R"({"t": [3], "rft": 1, "c": [], "id": -8080, "bp": []})"});
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(Player::getTickets(MiniGameType::REBOUND_SHOT), 3);
    EXPECT_EQ(Player::getTickets(MiniGameType::WHEEL), 11) << "a single count is the skill shot's only";
    ASSERT_NE(game->getReboundMatch(), nullptr);
    EXPECT_TRUE(game->getReboundMatch()->getBalls().empty());
    EXPECT_EQ(peer.received("/mini_game_config").front().query.find("type=0") != std::string::npos, true);

    // The same fixture is configured again, now with two counts, so the wheel's 11 has to give way
    // to 4.
    configure({200, CONFIG});
    EXPECT_EQ(Player::getTickets(MiniGameType::WHEEL), 4);
    Match* match = game->getReboundMatch();
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->getId(), -8080);
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), -8080);
    // Both configurations use the id -8080, so this equality would fail if the controller still
    // held a former match object.
    EXPECT_EQ(MatchController::getInstance()->getMatch(-8080), match);
    ASSERT_EQ(match->getBalls().size(), 2u);
    EXPECT_EQ(match->getBalls()[0], match->getCueBall()) << "the first position is the cue ball";
    EXPECT_DOUBLE_EQ(match->getBalls()[0]->getPos().x, 500.0);
    EXPECT_DOUBLE_EQ(match->getBalls()[0]->getPos().y, 600.5);
    EXPECT_EQ(match->getBalls()[1]->getBallNum(), 1);
    EXPECT_TRUE(match->isValidAction(MatchAction::SHOOT));

    ASSERT_EQ(game->getConfigs().size(), 3u);
    ASSERT_NE(game->getConfig(1), nullptr);
    // Both entries with id 1 are kept in the list of three, and the lookup returns the first: "r"
    // is 0 there and 3 in the later one.
    EXPECT_EQ(game->getConfig(1)->rewardType, 0) << "the earlier of two with the same id";
    EXPECT_EQ(game->getConfig(2)->values, (std::vector<int>{3, 0, 0}));
    // An id that was not configured gives null, so callers have to check.
    EXPECT_EQ(game->getConfig(5), nullptr);
    EXPECT_EQ(MiniGame::getCurrentMiniGame(), game.get());
}

TEST_F(MiniGameTest, TheDayOfTheLastEntryFollowsUtcMidnight) {
    configure({200, CONFIG});
    EXPECT_EQ(getConfigInt(MiniGame::LAST_ENTER_MINI_GAME_TIME, 0), 19999);
    // Now exactly 20000 * 86400 seconds. The stored day changes only because the configuration is
    // fetched again below.
    now += 1;
    configure({200, CONFIG});
    EXPECT_EQ(getConfigInt(MiniGame::LAST_ENTER_MINI_GAME_TIME, 0), 20000);
}

TEST_F(MiniGameTest, AFailedConfigurationBooksNothingAndStillAnswers) {
    Player::setTickets(2, MiniGameType::REBOUND_SHOT);
    // The refusal carries a complete configuration on purpose: if any of it were booked, the
    // tickets would be 9, a config with id 1 would exist and a match would be built.
    configure({422, R"({"error": 10304, "t": [9, 9], "c": [{"id": 1, "r": 0, "v": [1]}], "id": 5, "bp": [{"x": "1", "y": "1"}]})"});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(failed);
    EXPECT_EQ(Player::getTickets(MiniGameType::REBOUND_SHOT), 2);
    EXPECT_TRUE(game->getConfigs().empty());
    EXPECT_EQ(game->getReboundMatch(), nullptr);
}

TEST_F(MiniGameTest, TheNewestGameIsCurrentAndAGoneOneIsNot) {
    engine::RefPtr<ReboundShotGame> first(new ReboundShotGame());
    first->release();
    engine::RefPtr<ReboundShotGame> second(new ReboundShotGame());
    second->release();
    EXPECT_EQ(MiniGame::getCurrentMiniGame(), second.get());
    // The first game goes while the second is current. Its end must leave the current game alone;
    // clearing it regardless of which game is dying would give null here.
    first.reset();
    EXPECT_EQ(MiniGame::getCurrentMiniGame(), second.get());
    // Now the current game itself goes, and the lookup has to return null instead of a dangling
    // pointer.
    second.reset();
    EXPECT_EQ(MiniGame::getCurrentMiniGame(), nullptr);
}

TEST_F(MiniGameTest, TheShotSendsItsSevenMembersAndClearsTheLastMove) {
    configure({200, CONFIG});
    // The match exists but has no last move, so play() refuses and makes no request. The single
    // request counted further down confirms it.
    EXPECT_FALSE(game->play()) << "no shot, nothing sent";
    peer.script("POST", "/play_rebound", {200, R"({"r": 2, "t": 3600, "cr": [900, 1, 30], "bt": [5, 0, 1],
        "tk": [6, 2], "rft": 1, "wft": 0})"});
    // The guideline type is a property of the match and not of the move, so strike() does not set
    // it.
    game->getReboundMatch()->setGuidelineType(-100);
    strike(1200.5, -3.25);
    ASSERT_TRUE(game->play());
    // Cleared at once, before the answer arrives, so another play() in the meantime would find no
    // shot to send.
    EXPECT_EQ(game->getReboundMatch()->getLastMove(), nullptr);
    ASSERT_TRUE(answered());
    const auto sent = peer.received("/play_rebound");
    ASSERT_EQ(sent.size(), 1u);
    Json::Value body = parseJson(sent.front().body);
    // These two members are not the shot's own, so they are removed before the names are compared.
    for (const char* standard : {"api", "auth_token"}) body.removeMember(standard);
    // JsonCpp returns member names in sorted order, so the expected list is alphabetical.
    EXPECT_EQ(body.getMemberNames(), (std::vector<std::string>{"cue_angle", "cue_id", "force_x", "force_y",
                                                                "guideline_type", "spin_angle", "spin_radius"}));
    EXPECT_EQ(body["cue_id"], 4);
    EXPECT_DOUBLE_EQ(body["force_x"].asDouble(), 1200.5);
    EXPECT_DOUBLE_EQ(body["force_y"].asDouble(), -3.25);
    EXPECT_EQ(body["guideline_type"], -100);

    // The server paid: its balances are the player's, whatever the dialog later shows.
    EXPECT_EQ(game->getResultId(), 2);
    EXPECT_EQ(game->getRemainingTime(), 3600);
    // Coins are the first number of "cr" and gems the third: 900 and 30.
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 900);
    EXPECT_EQ(Player::getCredits(CreditType::GEMS), 30);
    EXPECT_EQ(Player::getBoosts(BoostType::EXTENDED, false), 5);
    EXPECT_EQ(Player::getTickets(MiniGameType::REBOUND_SHOT), 6);
    // The flags work in reverse: "rft" 1 leaves no free ticket for the skill shot, while "wft" 0
    // leaves one for the wheel.
    EXPECT_FALSE(Player::hasFreeTickets(MiniGameType::REBOUND_SHOT));
    EXPECT_TRUE(Player::hasFreeTickets(MiniGameType::WHEEL));
}

TEST_F(MiniGameTest, AFailedShotKeepsTheVerdictAndStillTellsTheController) {
    configure({200, CONFIG});
    // A result set beforehand shows whether a refusal overwrites it.
    game->setResultId(7);
    Player::setTickets(0, MiniGameType::REBOUND_SHOT);
    peer.script("POST", "/play_rebound", {409, R"({"error": 10800, "tk": [0, 3], "rft": 2, "wft": 1})"});
    strike(100, 0);
    ASSERT_TRUE(game->play());
    ASSERT_TRUE(answered());
    ASSERT_TRUE(lastResponse);
    EXPECT_FALSE(lastResponse->getError().empty());
    EXPECT_EQ(game->getResultId(), 7);
    // The configuration had booked 4 for the wheel, so 3 can only come from "tk" in the refusal.
    // Unlike a failed configuration, a failed shot does book its counts.
    EXPECT_EQ(Player::getTickets(MiniGameType::WHEEL), 3) << "the refusal's real counts";
    EXPECT_FALSE(Player::hasFreeTickets(MiniGameType::REBOUND_SHOT));
}

// The spin carries the predicted displacement, the model's position and the user; the server's
// displacement moves the position, and the sector runs against the angle.
TEST_F(MiniGameTest, TheWheelMovesByTheServersDisplacementAndFindsItsSector) {
    engine::RefPtr<Wheel> wheel(new Wheel(0));
    wheel->release();
    EXPECT_EQ(MiniGame::getCurrentMiniGame(), wheel.get());
    EXPECT_EQ(wheel->getGameType(), 1);
    const struct {
        // One wheel runs through all the cases, so each starts where the last one ended: 0 + 725 =
        // 725, 725 - 735 = -10, -10 + 360 = 350, 350 + 40 = 390. The position is not reduced to
        // one turn. The sectors fit 11 minus the number of whole 30s in the position modulo 360:
        // 725 leaves 5 and gives 11, -10 wraps to 350 and gives 0, 390 leaves 30 and gives 10.
        // Reordering the cases would change the expected values.
        int displacement, position, sector;
    } cases[] = {{725, 725, 11}, {-735, -10, 0}, {360, 350, 0}, {40, 390, 10}};
    int spins = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displacement);
        peer.script("POST", "/spin_wheel", {200, R"({"displacement": )" + std::to_string(c.displacement) + R"(, "t": 60})"});
        // Read before the spin, because the answer moves the position while the request has to
        // carry the old one.
        const int before = wheel->getPosition();
        int answered = 0;
        // The prediction is 5 more than the server's displacement, so a wheel that moved by its
        // own prediction would miss the expected position.
        wheel->getSpinResultFromServer(c.displacement + 5, 123, [&](WebResponse*) { ++answered; });
        ASSERT_TRUE(TestPeer::stepUntil([&] { return answered > 0; }));
        EXPECT_EQ(wheel->getLaunchRotation(), 123);
        const Json::Value body = parseJson(peer.received("/spin_wheel").back().body);
        EXPECT_EQ(body["displacement"], c.displacement + 5) << "the node's prediction";
        EXPECT_EQ(body["pos"], before);
        EXPECT_EQ(body["id"], 7);
        EXPECT_EQ(wheel->getDisplacement(), c.displacement);
        EXPECT_EQ(wheel->getPosition(), c.position);
        EXPECT_EQ(wheel->getResultId(), c.sector);
        EXPECT_EQ(wheel->getRemainingTime(), 60);
        ++spins;
    }
    peer.script("POST", "/spin_wheel", {409, R"({"error": 10801})"});
    int answered = 0;
    // Only an answer with an error counts, so an accepted spin would let the wait below fail.
    wheel->getSpinResultFromServer(90, 0, [&](WebResponse* response) { answered += !response->getError().empty(); });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return answered > 0; }));
    EXPECT_EQ(wheel->getPosition(), 390) << "a refused spin moves nothing";
    EXPECT_EQ(wheel->getResultId(), 10);
    EXPECT_EQ(spins, 4);
}

}  // namespace
}  // namespace pool
