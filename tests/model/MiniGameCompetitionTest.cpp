// The timed-event model: the list reply with its null defaults, the fee by entry count, the band
// for a rank, the claim rule, the countdown, the score texts, a failed fetch, and the enter, shot
// and claim requests with what their replies book.
#include <gtest/gtest.h>

#include "core/Localiser.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/MiniGameCompetition.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerClientFixture.h"
#include "model/MatchState.h"
#include "model/Move.h"

namespace pool {
namespace {

using testing::Answer;
using testing::TestPeer;
using testing::parseJson;
using testing::recordInto;

// Both values arrive as "ms" in replies. An event in the list carries the first as its initial
// match status, and a run's reply carries either one as the state of the match.
constexpr int TIMED_RUN = 5051;
constexpr int FINISHED_RUN = 5150;

// Three elements, each with its own job. The first fills every field and gives its bands a
// present, a null, a missing and an oversized score. The second has null or empty values wherever
// a default matters. The third lacks an id, so it gets no place in the list. Tests reach the first
// two by index, so their order must stay.
const char* const LIST = R"({"c": [
    {"id": 11, "cid": 2, "ms": 5051, "tr": 90, "e": 3, "r": 4, "mid": 100000001, "s": 83456,
     "rs": [{"br": 1, "wr": 1, "c": [500, 0, 5], "i": 0, "s": 70000},
            {"br": 2, "wr": 3, "c": [300, 0, 0], "i": 1, "s": null},
            {"br": 4, "wr": 10, "c": [150, 0, 0], "i": 2},
            {"br": 4, "wr": 20, "c": [50, 0, 0], "i": 3, "s": 4294967296}],
     "b": [{"x": 550, "y": 600.25}, {}, null, {"x": 1650, "y": 450}]},
    {"id": 12, "cid": 3, "ms": 5051, "tr": 0, "e": 0, "r": null, "mid": null, "s": null, "rs": [], "b": null},
    {"cid": 9, "ms": 5051}
]})";

// Shared ground for the tests: a scripted peer, a wall clock they move by hand, and helpers that
// get events either from a fetched list or built directly.
class MiniGameCompetitionTest : public testing::ServerClientFixture {
  protected:
    // The clock reads the member on every call, so a test moves time just by changing it. User 7
    // is also the "cui" in a run's reply and the player of the move in the shot test.
    void SetUp() override {
        setWallClockForTests([this] { return timeval{now, 0}; });
        ServerClientFixture::SetUp();
        ServerRequest::setCurrentUserForTests(7);
    }
    // The installed clock captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    void TearDown() override {
        ServerClientFixture::TearDown();
        resetWallClockForTests();
    }

    // Waits for the callback before returning, so the caller can read the updated list at once. A
    // failed request counts as answered too; the caller tells the two apart by the error in the
    // returned answer.
    Answer fetch(TestPeer::Reply reply) {
        peer.script("GET", "/mini_game_competitions", reply);
        Answer answer;
        MiniGameCompetition::updateConfiguration(recordInto(answer));
        EXPECT_TRUE(answered(answer));
        return answer;
    }
    // The pointer is borrowed from the list, whose reference goes with a later successful fetch. A
    // test that needs the event beyond that must hold its own. An index past the end gives null.
    static MiniGameCompetition* event(size_t i) {
        const auto& list = MiniGameCompetition::getMiniGameCompetitions();
        return i < list.size() ? list[i] : nullptr;
    }
    static std::unique_ptr<MiniGameCompetitionReward> band(int best, int worst) {
        auto reward = std::make_unique<MiniGameCompetitionReward>();
        reward->bestRank = best;
        reward->worstRank = worst;
        return reward;
    }
    // Builds an event without the network. The bands overlap on purpose: ranks 4 to 10 fit both
    // the third and the fourth, so the result shows which one wins. The fixed score of -255 is the
    // one displayed as "-".
    static engine::RefPtr<MiniGameCompetition> make(int ranking, int matchId, int secondsLeft, int entries = 0) {
        std::vector<std::unique_ptr<MiniGameCompetitionReward>> bands;
        // Only the first element names the pair type; the list's type is deduced from it and the
        // other brace pairs convert to it.
        for (auto [best, worst] : {std::pair{1, 1}, {2, 3}, {4, 10}, {4, 20}}) bands.push_back(band(best, worst));
        auto* raw = new MiniGameCompetition(1, 1, TIMED_RUN, secondsLeft, matchId, ranking, -255, entries,
                                            std::move(bands));
        engine::RefPtr<MiniGameCompetition> held(raw);
        // A new event starts with one reference and the holder adds a second. Dropping the first
        // leaves the holder as sole owner; without this the event would never be freed.
        raw->release();
        return held;
    }

    time_t now = 1700000000;
};

TEST_F(MiniGameCompetitionTest, TheListReplyIsReadWithItsNullDefaults) {
    ASSERT_TRUE(fetch({200, LIST}).error.empty());
    ASSERT_EQ(MiniGameCompetition::getMiniGameCompetitions().size(), 2u) << "an element without an id is passed over";
    MiniGameCompetition* first = event(0);
    EXPECT_EQ(first->getId(), 11);
    EXPECT_EQ(first->getTableId(), 2);
    EXPECT_EQ(first->getInitialMatchStatus(), TIMED_RUN);
    // The reply gives seconds left, 90 here, which is stored as an absolute time on the device
    // clock.
    EXPECT_EQ(first->getEndTime(), now + 90);
    EXPECT_EQ(first->getEntryCount(), 3);
    EXPECT_EQ(first->getRanking(), 4);
    EXPECT_EQ(first->getMatchId(), 100000001);
    EXPECT_EQ(first->getScore(), 83456);
    ASSERT_EQ(first->getRewards().size(), 4u);
    EXPECT_EQ(first->getRewards()[0]->amounts, (std::vector<int>{500, 0, 5}));
    EXPECT_EQ(first->getRewards()[0]->score, 70000);
    EXPECT_EQ(first->getRewards()[1]->score, MiniGameCompetition::NO_SCORE) << "null";
    EXPECT_EQ(first->getRewards()[2]->score, MiniGameCompetition::NO_SCORE) << "missing";
    // The value sent is 2 to the power 32, whose low 32 bits are all zero. The band therefore ends
    // up with a real score of 0, not the missing-score marker.
    EXPECT_EQ(first->getRewards()[3]->score, 0) << "64 bits kept in 32";
    EXPECT_EQ(first->getRewards()[2]->i, 2);
    ASSERT_NE(first->getDefaultBallPositions(), nullptr);
    // Both the empty object and the null keep their slot with the off-table coordinates, so the
    // fourth ball stays at index 3 instead of moving up.
    const std::vector<MiniGameCompetition::Position> balls = {
        {550, 600.25}, {-12345, -12345}, {-12345, -12345}, {1650, 450}};
    EXPECT_EQ(*first->getDefaultBallPositions(), balls) << "an element without members is off the table";
    EXPECT_EQ(first->getIconName(), "cmp_event_icon_5051");

    MiniGameCompetition* second = event(1);
    EXPECT_EQ(second->getRanking(), MiniGameCompetition::NO_RANKING);
    EXPECT_EQ(second->getMatchId(), -1);
    EXPECT_EQ(second->getScore(), MiniGameCompetition::NO_SCORE);
    EXPECT_TRUE(second->getRewards().empty());
    EXPECT_EQ(second->getTopReward(), nullptr);
    // A null "b" gives no vector at all, so callers must check the pointer before using it.
    EXPECT_EQ(second->getDefaultBallPositions(), nullptr);
}

TEST_F(MiniGameCompetitionTest, AFailedFetchKeepsTheEventsAndStillCallsBack) {
    fetch({200, LIST});
    // Takes a second reference next to the list's own, which lets the event outlive the list
    // below.
    engine::RefPtr<MiniGameCompetition> kept(event(0));
    const Answer failed = fetch({409, R"({"error": 11000})"});
    EXPECT_FALSE(failed.error.empty());
    ASSERT_EQ(MiniGameCompetition::getMiniGameCompetitions().size(), 2u);
    // Comparing pointers shows that the failed fetch left the very same objects in place, not
    // equal copies.
    EXPECT_EQ(event(0), kept.get());
    // A later fetch releases the list's events; a holder's stays usable.
    fetch({200, R"({"c": []})"});
    EXPECT_TRUE(MiniGameCompetition::getMiniGameCompetitions().empty());
    EXPECT_EQ(kept->getId(), 11);
    // The list has let go of its reference, so only the holder's remains.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
}

TEST_F(MiniGameCompetitionTest, TheFeeFollowsTheEntryCount) {
    // The index is the entry count: no entries gives 0, counts 1 and 2 give -1, and the amounts
    // run from 100 at count 3 to 2000 at count 8.
    const int fees[] = {0, -1, -1, 100, 200, 500, 1000, 1500, 2000};
    for (int n = 0; n < 9; ++n) EXPECT_EQ(MiniGameCompetition::getEntryFee(n), fees[n]) << "entry count " << n;
    EXPECT_EQ(make(-1, -1, 10, 4)->getEntryFee(), 200);
}

TEST_F(MiniGameCompetitionTest, TheRewardIsTheFirstBandThatHoldsTheRank) {
    // Rank 4 lies in both 4 to 10 and 4 to 20. The search stops at the first match, so the order
    // of the bands decides the prize. Rank 15 misses the third band and falls through to the
    // fourth, and 25 is beyond them all.
    EXPECT_EQ(make(4, -1, 0)->getReward()->worstRank, 10);
    EXPECT_EQ(make(1, -1, 0)->getReward()->bestRank, 1);
    EXPECT_EQ(make(15, -1, 0)->getReward()->worstRank, 20);
    EXPECT_EQ(make(25, -1, 0)->getReward(), nullptr);
    EXPECT_EQ(make(MiniGameCompetition::NO_RANKING, -1, 0)->getReward(), nullptr);
}

TEST_F(MiniGameCompetitionTest, OnlyAnEndedEventWithARankOrARunCanBeClaimed) {
    struct Case {
        int ranking, matchId, secondsLeft;
        bool claimable;
    };
    // With no time left, either a rank or a match id is enough, and having neither is not. With 5
    // seconds left even both together do not allow a claim.
    const Case cases[] = {{-1, -1, 0, false}, {-1, 100000001, 0, true}, {3, -1, 0, true},
                          {3, 100000001, 5, false}, {-1, -1, 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(make(c.ranking, c.matchId, c.secondsLeft)->canClaim(), c.claimable)
            << c.ranking << " " << c.matchId << " " << c.secondsLeft;
}

TEST_F(MiniGameCompetitionTest, TheCountdownFollowsTheDeviceClockAndStopsAtZero) {
    fetch({200, LIST});
    MiniGameCompetition* first = event(0);
    EXPECT_EQ(first->getSecondsRemaining(), 90);
    EXPECT_FALSE(first->canClaim());
    // The end is fixed at fetch time, so after 89 of the 90 seconds one is left. The next second
    // brings zero and opens the claim, and 1000 more leave it at zero instead of going negative.
    now += 89;
    EXPECT_EQ(first->getSecondsRemaining(), 1);
    now += 1;
    EXPECT_EQ(first->getSecondsRemaining(), 0);
    EXPECT_TRUE(first->canClaim());
    now += 1000;
    EXPECT_EQ(first->getSecondsRemaining(), 0);
}

TEST_F(MiniGameCompetitionTest, ScoreTextsAreMinutesSecondsAndMilliseconds) {
    struct Case {
        long score;
        const char* text;
    };
    // 83456 ms is 1 minute, 23 seconds and 456 ms. 3723004 ms is 62 minutes, 3 seconds and 4 ms,
    // and the minutes wrap at sixty, so the text starts with 2. Seconds are padded to two digits
    // and milliseconds to three.
    for (const Case& c : {Case{-255, "-"}, Case{83456, "1:23:456"}, Case{3723004, "2:03:004"}, Case{0, "0:00:000"}}) {
        EXPECT_EQ(MiniGameCompetition::getScoreText(TIMED_RUN, c.score), c.text);
        EXPECT_EQ(MiniGameCompetition::getScoreText(FINISHED_RUN, c.score), c.text);
        EXPECT_EQ(make(-1, -1, 0)->getScoreText(c.score), c.text);
    }
    EXPECT_EQ(make(-1, -1, 0)->getScoreText(), "-") << "no score of its own";
    // A state the device does not know shows the number.
    EXPECT_EQ(MiniGameCompetition::getScoreText(9999, 42), "42");
}

TEST_F(MiniGameCompetitionTest, TheTextsComeFromTheStateAndTheTable) {
    // The keys end in the event's state, 5051, or its table id, 2, which are the values of the
    // first event in the list.
    Localiser::db->query(
        "INSERT INTO localised_text (text_name, language, label_text) VALUES "
        "('mini_game_competition_name_5051', 'en', 'Clear'), ('mini_game_competition_table_name_2', 'en', 'Six'), "
        "('mini_game_competition_description_5051', 'en', 'Pot all'), "
        "('mini_game_competition_score_description_5051', 'en', 'time');",
        false);
    fetch({200, LIST});
    EXPECT_EQ(event(0)->getName(), "Clear");
    EXPECT_EQ(event(0)->getTableName(), "Six");
    EXPECT_EQ(event(0)->getDescription(), "Pot all");
    EXPECT_EQ(event(0)->getScoreDescription(), "time");
}

// A run's reply: the match record of a timed run on the event's table, its elapsed time and
// the balances.
std::string runReply(int state, long elapsed, const std::string& extra = "") {
    // The extra text goes in just before the closing brace, so it must start with a comma. In "cr"
    // the first number is the coins and the third the gems. The second ball carries the off-table
    // coordinates.
    return R"({"id": 100000001, "ms": )" + std::to_string(state) + R"(, "cui": 7, "o": 0, "gt": 0,
        "bp": [{"bid": 1600000016, "x": 550, "y": 600}, {"bid": 1600000017, "x": -12345, "y": -12345}],
        "cs": )" + std::to_string(elapsed) + R"(, "cr": [700, 0, 3])" + extra + "}";
}

TEST_F(MiniGameCompetitionTest, EnteringRegistersTheRunSetsItsClockAndTheBalances) {
    fetch({200, LIST});
    MiniGameCompetition* first = event(0);
    peer.script("POST", "/mini_game_competitions/enter", {200, runReply(TIMED_RUN, 2500)});
    Answer answer;
    first->enter(recordInto(answer), false);
    ASSERT_TRUE(answered(answer));
    const Json::Value sent = parseJson(peer.received().back().body);
    EXPECT_EQ(sent["id"], 11);
    EXPECT_FALSE(sent.isMember("has_watched_video")) << "not sent at all without a video";
    EXPECT_EQ(first->getMatchId(), 100000001);
    Match* run = first->getMatch();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->getState()->getId(), TIMED_RUN);
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 700);
    EXPECT_EQ(Player::getCredits(CreditType::GEMS), 3);
    // The timing base puts the run 2.5 s in: the current score is the elapsed time since.
    const int32_t elapsed = first->getCurrentScore();
    // A range, since time may pass between the reply and this reading.
    EXPECT_GE(elapsed, 2500);
    EXPECT_LT(elapsed, 60000);

    first->enter(recordInto(answer), true);
    // The same answer is reused and its call count goes up with each reply, so each wait names the
    // total it expects.
    ASSERT_TRUE(TestPeer::stepUntil([&] { return answer.calls == 2; }));
    EXPECT_EQ(parseJson(peer.received().back().body)["has_watched_video"], true);
    EXPECT_FALSE(parseJson(peer.received().back().body).isMember("video_token"));
    first->enter(recordInto(answer), true, "tx-7");
    ASSERT_TRUE(TestPeer::stepUntil([&] { return answer.calls == 3; }));
    const Json::Value withToken = parseJson(peer.received().back().body);
    EXPECT_EQ(withToken["has_watched_video"], true) << "the flag is still sent";
    EXPECT_EQ(withToken["video_token"], "tx-7");
}

TEST_F(MiniGameCompetitionTest, AFailedEnterOrClaimChangesNothingButCallsBack) {
    fetch({200, LIST});
    MiniGameCompetition* second = event(1);
    Player::setCredits(50, CreditType::COINS);
    // Both error bodies carry balances, zeros here and nines below. If a failed reply were booked,
    // the 50 coins would change.
    peer.script("POST", "/mini_game_competitions/enter", {409, R"({"error": 10702, "cr": [0, 0, 0]})"});
    peer.script("POST", "/mini_game_competitions/view_result", {409, R"({"error": 11004, "r": [9, 9, 9]})"});
    Answer entered, claimed;
    second->enter(recordInto(entered), false);
    second->claim(recordInto(claimed));
    ASSERT_TRUE(answered(entered));
    ASSERT_TRUE(answered(claimed));
    EXPECT_EQ(entered.status, 409);
    EXPECT_EQ(second->getMatchId(), -1);
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 50);
}

TEST_F(MiniGameCompetitionTest, AClaimSetsTheBalancesAfterThePrize) {
    fetch({200, LIST});
    // In this reply "r" is the list of balances, while in the event list and the final run reply
    // it is the rank. The numbers are new totals that replace the old ones: the coins become 1150.
    peer.script("POST", "/mini_game_competitions/view_result", {200, R"({"r": [1150, 0, 5]})"});
    Answer answer;
    event(1)->claim(recordInto(answer));
    ASSERT_TRUE(answered(answer));
    EXPECT_EQ(parseJson(peer.received().back().body)["id"], 12);
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 1150);
    EXPECT_EQ(Player::getCredits(CreditType::GEMS), 5);
}

TEST_F(MiniGameCompetitionTest, AShotSendsTheStrikeAndTheFinalReplyBooksTheResult) {
    fetch({200, LIST});
    MiniGameCompetition* first = event(0);
    peer.script("POST", "/mini_game_competitions/enter", {200, runReply(TIMED_RUN, 0)});
    Answer answer;
    first->enter(recordInto(answer), false);
    ASSERT_TRUE(answered(answer));
    Match* run = first->getMatch();
    ASSERT_NE(run, nullptr);
    // The last argument, 3, is what the request sends as the cue id, and the run's id goes out as
    // "id".
    auto* move = new Move(1, 7, run->getId(), 3);
    move->setForce(cpv(120.5, -40.25));
    move->setCuePos(cpv(550, 600));
    run->setLastMove(move);  // the match takes over the reference

    peer.script("POST", "/mini_game_competitions/play",
                {200, runReply(FINISHED_RUN, 61234, R"(, "r": 2, "st": 4, "bc": 3, "a": "75%", "as": 15308, "ib": true)")});
    first->play(run, recordInto(answer));
    // Checked before any reply is awaited, so the move has already been consumed when play
    // returns.
    EXPECT_EQ(run->getLastMove(), nullptr) << "cleared before the request";
    ASSERT_TRUE(TestPeer::stepUntil([&] { return answer.calls == 2; }));
    const Json::Value sent = parseJson(peer.received().back().body);
    EXPECT_EQ(sent["id"], 100000001);
    EXPECT_EQ(sent["cue_id"], 3);
    EXPECT_EQ(sent["force_x"].asDouble(), 120.5);
    EXPECT_EQ(sent["force_y"].asDouble(), -40.25);
    EXPECT_EQ(sent["cue_x"].asDouble(), 550);
    EXPECT_EQ(sent["guideline_type"], 0);
    // The elapsed time sent depends on how fast the test runs, so only its sign is checked.
    EXPECT_GE(sent["score"].asInt(), 0);
    EXPECT_EQ(first->getRanking(), 2);
    EXPECT_EQ(first->getScore(), 61234) << "a finished run's state keeps the time as it came";
    EXPECT_EQ(first->getShotTaken(), 4);
    EXPECT_EQ(first->getBallPocketed(), 3);
    EXPECT_EQ(first->getAccuracy(), "75%");
    EXPECT_EQ(first->getAverageShotTime(), 15308);
    EXPECT_TRUE(first->getIsPersonalBest());
}

}  // namespace
}  // namespace pool
