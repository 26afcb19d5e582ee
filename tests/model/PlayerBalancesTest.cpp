// The signed-in user's balances, tickets and boost stocks, the change event of the balances on
// the GUI thread and from workers, the level arithmetic over the whole experience table, the
// level-up detection, and a boost's use with the server's confirmation, refusal and refund.
#include <gtest/gtest.h>

#include <thread>

#include "core/ConfigStore.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerClientFixture.h"

namespace pool {
namespace {

using testing::EventRecorder;
using testing::parseJson;
using testing::TestPeer;

// Fixture for the credit, ticket, boost and experience tests, all acting as user 7. The balances
// are reached through static calls on Player, so a test states the amounts it depends on first and
// then looks at the differences.
class PlayerBalancesTest : public testing::ServerClientFixture {
  protected:
    void SetUp() override {
        ServerClientFixture::SetUp();
        ServerRequest::setCurrentUserForTests(ME);
    }
    // A match of the registry.
    Match* addMatch(int id) {
        // The registry receives the plain pointer, and the tests keep using it without deleting
        // it.
        auto* match = new Match(id, ME, ME, 2, nullptr);
        MatchController::getInstance()->setMatch(match);
        return match;
    }

    static constexpr int ME = 7;
    // drain() returns everything recorded since the fixture was made, not just what is new. Tests
    // therefore compare its size with an earlier size.
    EventRecorder creditEvents{{Player::CREDITS_UPDATED}};
};

// Walks the levels with a running total. With the first widths 25 and 343, level 2 starts at 25
// and level 3 at 25 + 343 = 368. Each level is probed at its first point, its last point and the
// point just before it.
TEST_F(PlayerBalancesTest, LevelsFollowTheWholeExperienceTable) {
    int reached = 0;  // S(L - 1), the total at which level L is reached
    for (int level = 1; level <= Player::LAST_LEVEL; ++level) {
        SCOPED_TRACE(level);
        // Entry level - 1 holds the width of a level. The last level takes 0 instead, so its entry
        // is not read here and the total stays where that level begins.
        const int width = level < Player::LAST_LEVEL ? Player::XP_ARRAY[static_cast<size_t>(level - 1)] : 0;
        EXPECT_EQ(Player::getLevelFromXp(reached), level);
        EXPECT_EQ(Player::getCurrentXpLevelFromXp(reached), 0);
        // Level 1 starts at 0, so there is no total below it to probe.
        if (level > 1) {
            EXPECT_EQ(Player::getLevelFromXp(reached - 1), level - 1);
        }
        if (level < Player::LAST_LEVEL) {
            EXPECT_EQ(Player::getXpRequiredToLevelUpFromXp(reached), width);
            // The last point of a level still belongs to it: for level 1 that is 0 + 25 - 1 = 24,
            // with 24 points gained inside the level.
            EXPECT_EQ(Player::getLevelFromXp(reached + width - 1), level);
            EXPECT_EQ(Player::getCurrentXpLevelFromXp(reached + width - 1), width - 1);
        } else {
            // The last level keeps a width, so a bar never divides by 0.
            EXPECT_GT(Player::getXpRequiredToLevelUpFromXp(reached), 0);
            // Experience goes on counting past the start of the last level, so 5 points beyond it
            // read as 5 and are not cut off.
            EXPECT_EQ(Player::getCurrentXpLevelFromXp(reached + 5), 5);
        }
        reached += width;
    }
    struct Case {
        int level, reachedAt;
    };
    // The loop above takes its expectations from XP_ARRAY itself and would agree with a mistyped
    // entry. These written-out totals pin the table's contents, each with the point just below it.
    for (const Case& c : {Case{2, 25}, Case{3, 368}, Case{4, 1084}, Case{5, 2237}, Case{6, 3898}, Case{10, 17271},
                          Case{11, 22758}, Case{20, 133687}, Case{50, 2443178}, Case{99, 23879776},
                          Case{100, 24704909}}) {
        EXPECT_EQ(Player::getLevelFromXp(c.reachedAt), c.level);
        EXPECT_EQ(Player::getLevelFromXp(c.reachedAt - 1), c.level - 1);
    }
    EXPECT_EQ(Player::getXpRequiredToLevelUpFromXp(0), 25);
    EXPECT_EQ(Player::getXpRequiredToLevelUpFromXp(25), 343);
}

// The key ends in the level rounded down to a multiple of 5: 4 gives 0, 99 gives 95, 100 gives
// 100, and the icon of level 7 gives 5.
TEST_F(PlayerBalancesTest, LevelNamesAndIconsServeFiveLevelsEach) {
    addText("level_name_0", "en", "Rookie");
    addText("level_name_95", "en", "Icon");
    addText("level_name_100", "en", "Royalty");
    EXPECT_EQ(Player::getLevelName(4), "Rookie");
    EXPECT_EQ(Player::getLevelName(99), "Icon");
    EXPECT_EQ(Player::getLevelName(100), "Royalty");
    EXPECT_EQ(Player::getLevelIconName(7), "cmp_level_icon_5");
    Player::getCurrentPlayer()->setXp(1);
    EXPECT_EQ(Player::getCurrentPlayer()->getLevelName(), "Rookie");
}

// Compares the level of the viewed experience with the level of the current experience. The reward
// adds one table entry for each level left behind, from the viewed level up to the one before the
// current level.
TEST_F(PlayerBalancesTest, LevelUpsAreCountedFromTheViewedXp) {
    struct Case {
        int viewed, xp;
        bool levelledUp, league;
        int reward;
    };
    const int level12 = 31239;  // S(11) + 1
    ASSERT_EQ(Player::getLevelFromXp(level12), 12);
    // From 368 to 31239 is level 3 to 12, so entries 3 to 11 are paid: eight of 2 and one of 3,
    // making 19. The league flag is set when level 5 is reached from below, so 4 to 5 sets it and
    // 5 to 6 does not. 3000 and 2237 are both level 5, so nothing is gained. A reward of -1 leaves
    // the sum to the check after the loop.
    for (const Case& c : {Case{2236, 2237, true, true, 2}, Case{368, level12, true, true, 2 * 8 + 3},
                          Case{1, 24, false, false, 0}, Case{3000, 2237, false, false, 0},
                          Case{2237, 3898, true, false, 2}, Case{0, 24704909, true, true, -1}}) {
        SCOPED_TRACE(c.viewed);
        Player::setViewedXp(c.viewed, false);
        Player::getCurrentPlayer()->setXp(c.xp);
        EXPECT_EQ(Player::hasLevelledUp(), c.levelledUp);
        EXPECT_EQ(Player::hasUnlockedLeague(), c.league);
        if (c.reward >= 0) {
            EXPECT_EQ(Player::getLevelUpReward(), c.reward);
        }
    }
    // From level 1 to 100: every entry from 1 to 99 of the rewards.
    int all = 0;
    // Depends on the state left by the last case, viewed 0 and current 24704909. Another case
    // added after it would break this sum.
    for (int i = 1; i < 100; ++i) all += Player::LEVEL_UP_REWARDS_ARRAY[static_cast<size_t>(i)];
    EXPECT_EQ(Player::getLevelUpReward(), all);
    EXPECT_EQ(Player::LEVEL_UP_REWARDS_ARRAY[0], 1);
    EXPECT_EQ(Player::LEVEL_UP_REWARDS_ARRAY[10], 2);
    EXPECT_EQ(Player::LEVEL_UP_REWARDS_ARRAY[11], 3);
    EXPECT_EQ(Player::LEVEL_UP_REWARDS_ARRAY[100], 11);

    // With true the value is also sent to the server. Waiting for a count of exactly 1 shows too
    // that the calls with false in the loop sent nothing.
    Player::setViewedXp(400, true);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/viewed_xp") == 1; }));
    EXPECT_EQ(peer.received("/viewed_xp")[0].method, "PUT");
    EXPECT_EQ(Player::getViewedXp(), 400);
}

// 1 and 24 both lie in level 1, whose last point is 24, so a user with nothing stored is not
// greeted with a level-up.
TEST_F(PlayerBalancesTest, AnUnsetViewedXpIsOne) {
    EXPECT_EQ(Player::getViewedXp(), 1);
    Player::getCurrentPlayer()->setXp(24);
    EXPECT_FALSE(Player::hasLevelledUp());
}

TEST_F(PlayerBalancesTest, EachChangedBalanceRaisesOneEvent) {
    Player::setCredits(3, CreditType::GEMS);
    Player::setCredits(100, CreditType::COINS);
    creditEvents.drain();
    const size_t before = creditEvents.drain().size();

    // The array holds coins, friend coins and gems in that order. Coins are already 100 and friend
    // coins 0, so only the gems change, from 3 to 5, and one event is due.
    const Json::Value reply = parseJson(R"({"cr": [100, 0, 5]})");
    Player::updateCredits(reply);
    EXPECT_EQ(creditEvents.drain().size(), before + 1);
    Player::updateCredits(reply);
    EXPECT_EQ(creditEvents.drain().size(), before + 1) << "the same reply again";
    Player::updateCredits(parseJson(R"({"cr": [1, 2, 3, 4]})"));
    EXPECT_EQ(creditEvents.drain().size(), before + 4) << "three balances, no fourth";
    EXPECT_EQ(Player::getCredits(CreditType::FRIEND_COINS), 2);

    // Replies that carry no usable balance change nothing, and no balance goes below zero.
    for (const char* text : {R"({})", R"({"cr": 5})", R"({"cr": [-20, "7", 2.5]})", R"({"error": 10101, "cr": null})"})
        Player::updateCredits(parseJson(text));
    // A negative amount is refused, not cut to 0: the coins stay at 1 from the reply before, and
    // no event is raised.
    Player::setCredits(-4, CreditType::COINS);
    EXPECT_EQ(creditEvents.drain().size(), before + 4);
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 1);

    // The balances stand at 1, 2 and 3, so clearing them adds three events to the four counted so
    // far.
    Player::resetPlayer();
    EXPECT_EQ(creditEvents.drain().size(), before + 7) << "one per balance that was not 0";
    for (CreditType type : {CreditType::COINS, CreditType::FRIEND_COINS, CreditType::GEMS})
        EXPECT_EQ(Player::getCredits(type), 0);
    // The reset stores a 0. The default of -1 would show up here if the key were merely missing.
    EXPECT_EQ(getConfigInt(Player::VIEWED_XP_KEY, -1), 0);
}

TEST_F(PlayerBalancesTest, TheEventIsDispatchedAtOnceOnlyOnTheGuiThread) {
    size_t immediate = 0;
    Player::setCredits(10, CreditType::COINS);
    immediate = creditEvents.drain().size();
    EXPECT_EQ(immediate, 1u);

    // The list merge's worker: the events wait for the GUI thread's drain.
    size_t duringWorker = 0;
    // Coins go from 10 to 11 and the other two from 0 to 1, which makes three events; setting the
    // coins to 12 makes the fourth. The join ends the worker before the test reads any result.
    std::thread([&] {
        Player::updateCredits(parseJson(R"({"cr": [11, 1, 1]})"));
        Player::setCredits(12, CreditType::COINS);
    }).join();
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    int dispatchedBeforeDrain = 0;
    // The listener is added after the worker has ended, so it can count 4 only if the dispatch
    // itself was left to the drain.
    auto* listener = engine::EventListenerCustom::create(Player::CREDITS_UPDATED,
                                                         [&](engine::EventCustom*) { ++dispatchedBeforeDrain; });
    dispatcher->addEventListenerWithFixedPriority(listener, 2);
    EXPECT_EQ(dispatchedBeforeDrain, 0) << "nothing ran on the worker";
    duringWorker = creditEvents.drain().size() - immediate;
    EXPECT_EQ(duringWorker, 4u);
    EXPECT_EQ(dispatchedBeforeDrain, 4);
    // The listener holds a reference to a local counter and must be gone before the test returns.
    dispatcher->removeEventListener(listener);
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 12);
}

// Costs are listed in the order coins, friend coins, gems. A cost equal to the balance is
// affordable, and positions left out of the list cost nothing.
TEST_F(PlayerBalancesTest, CostsAreAffordableWhenNoBalanceFallsShort) {
    Player::setCredits(4, CreditType::GEMS);
    Player::setCredits(100, CreditType::COINS);
    EXPECT_TRUE(Player::hasEnoughCredits({}));
    EXPECT_FALSE(Player::hasEnoughCredits({0, 0, 5}));
    EXPECT_TRUE(Player::hasEnoughCredits({100, 0, 4}));
    EXPECT_FALSE(Player::hasEnoughCredits({101}));
    EXPECT_FALSE(Player::hasEnoughCredits({0, 0, 0, 1})) << "a fourth balance is 0";
}

TEST_F(PlayerBalancesTest, TicketsAndFreePlaysHaveTwoGames) {
    Player::setTickets(3, MiniGameType::WHEEL);
    // 2 is past the last game: setting it is ignored and reading it gives 0.
    Player::setTickets(9, static_cast<MiniGameType>(2));
    EXPECT_EQ(Player::getTickets(MiniGameType::WHEEL), 3);
    EXPECT_EQ(Player::getTickets(MiniGameType::REBOUND_SHOT), 0);
    EXPECT_EQ(Player::getTickets(static_cast<MiniGameType>(2)), 0);
    Player::setHasFreeTickets(MiniGameType::REBOUND_SHOT, true);
    EXPECT_TRUE(Player::hasFreeTickets(MiniGameType::REBOUND_SHOT));
    EXPECT_FALSE(Player::hasFreeTickets(MiniGameType::WHEEL));
    // The flag without a game is kept apart from the flags of the games, so a free play of one
    // game does not set it.
    EXPECT_FALSE(Player::hasFreeTickets());
    Player::setHasFreeTickets(true);
    EXPECT_TRUE(Player::hasFreeTickets());
}

TEST_F(PlayerBalancesTest, BoostStocksAreSettings) {
    // The stocks come in the order extended, two-ball, rebound, and each is stored under its own
    // settings key, with separate keys for practice.
    Player::updateBoosts(parseJson(R"({"bt": [2, 0, 1]})"));
    EXPECT_EQ(Player::getBoosts(BoostType::EXTENDED, false), 2);
    EXPECT_EQ(Player::getBoosts(BoostType::TWO_BALL, false), 0);
    EXPECT_EQ(Player::getBoosts(BoostType::REBOUND, false), 1);
    EXPECT_EQ(getConfigInt("boost-rebound-name", -1), 1);
    EXPECT_EQ(Player::getBoosts(BoostType::REBOUND, true), 0) << "practice stocks are apart";
    Player::setBoosts(4, BoostType::TWO_BALL, true);
    EXPECT_EQ(getConfigInt("practice-two-ball-boost", -1), 4);
    Player::setBoosts(9, static_cast<BoostType>(3), false);
    EXPECT_EQ(Player::getBoosts(static_cast<BoostType>(3), false), 0);
    Player::updateBoosts(parseJson(R"({"cr": [1]})"));
    EXPECT_EQ(Player::getBoosts(BoostType::EXTENDED, false), 2) << "no \"bt\", no change";
}

// The play screen's steps of a boost use, on the match it shows.
void useBoost(Match* match, BoostType type) {
    const int boost = static_cast<int>(type);
    // The request names the current match, so this must come before the use is reported.
    MatchController::getInstance()->setCurrentMatchId(match->getId());
    Player::getCurrentPlayer()->updateBoostsFromServer(boost);
    match->setGuidelineType(boost);
    // The stock is lowered at once, without waiting for the answer. A refusal therefore has to
    // give the boost back.
    Player::setBoosts(Player::getBoosts(type, false) - 1, type, false);
}

TEST_F(PlayerBalancesTest, ABoostUseIsConfirmedCorrectedOrRefunded) {
    Match* first = addMatch(40);
    Match* second = addMatch(41);
    Player::updateBoosts(parseJson(R"({"bt": [3, 3, 3]})"));
    // The three answers are given in turn, one for each use below: accepted with counts, refused
    // with counts, and refused without counts.
    peer.script("POST", "/use_boost", {{200, R"({"bt": [2, 3, 3]})"},
                                        {409, R"({"error": 33003, "bt": [2, 0, 3]})"},
                                        {422, R"({"error": 10101})"}});

    // Confirmed: the lowered stock stands.
    useBoost(first, BoostType::EXTENDED);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/use_boost") == 1; }));
    // The count rises when the request reaches the peer. The extra time lets the answer come back
    // and be applied.
    TestPeer::stepFor(std::chrono::milliseconds(100));
    const TestPeer::Received sent = peer.received("/use_boost")[0];
    EXPECT_EQ(parseJson(sent.body)["match_id"], 40);
    EXPECT_EQ(parseJson(sent.body)["boost"], 0);
    EXPECT_EQ(Player::getBoosts(BoostType::EXTENDED, false), 2);
    EXPECT_EQ(first->getGuidelineType(), 0);

    // None left on the server: its counts replace ours.
    useBoost(first, BoostType::TWO_BALL);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/use_boost") == 2; }));
    TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Player::getBoosts(BoostType::TWO_BALL, false), 0);
    EXPECT_EQ(Player::getBoosts(BoostType::EXTENDED, false), 2);

    // Refused: the boost of the request goes back, and its match loses the boost, although
    // another match with another boost is current when the answer comes.
    useBoost(first, BoostType::REBOUND);
    // The current match changes before the answer is handled, so a refund that looked at the
    // current match would clear the guideline of the second match instead of the first.
    MatchController::getInstance()->setCurrentMatchId(second->getId());
    second->setGuidelineType(0);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/use_boost") == 3; }));
    TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Player::getBoosts(BoostType::REBOUND, false), 3) << "as before the use";
    EXPECT_EQ(Player::getBoosts(BoostType::EXTENDED, false), 2);
    EXPECT_EQ(first->getGuidelineType(), Match::STANDARD_GUIDELINE);
    EXPECT_EQ(second->getGuidelineType(), 0);
}

}  // namespace
}  // namespace pool
