// The league season model: the division-change rule with its neighbours, the application of the
// season's members, the previous season's result flags, the 31 s result polling, the countdown,
// the viewed-season badge, the promotion bookkeeping and the match-list merge on its worker.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/ConfigStore.h"
#include "core/Localiser.h"
#include "java/FakeJava.h"
#include "java/JavaRegistry.h"
#include "model/Conference.h"
#include "model/WallClock.h"
#include "net/ServerClientFixture.h"

namespace pool {
namespace {

using testing::EventRecorder;
using testing::TestPeer;
using testing::parseJson;

// Runs the season model against a scripted server and a clock that stands still until a test moves
// it.
class ConferenceTest : public testing::ServerClientFixture {
  protected:
    // The clock is replaced before the base set-up, so that time read in there is already the
    // test's. The two inserted texts follow the key that getDivisionName() looks up, "division_"
    // plus the division id, with -1 for no division.
    void SetUp() override {
        setWallClockForTests([this] { return timeval{now, 0}; });
        ServerClientFixture::SetUp();
        ServerRequest::setCurrentUserForTests(7);
        Localiser::db->query(
            "INSERT INTO localised_text (text_name, language, label_text) VALUES ('division_4', 'en', 'Sapphire'), "
            "('division_-1', 'en', 'No Division');",
            false);
    }

    // Counts the recorded "log" calls for one event name. The name is the second argument, after
    // an int, so calls with fewer than two arguments are passed over before the index is used.
    static size_t analyticsCalls(const std::string& event) {
        size_t count = 0;
        for (const auto& call : java::JavaRegistry::getInstance().callsTo("log"))
            if (call.args.size() > 1 && std::get<std::string>(call.args[1]) == event)
                ++count;
        return count;
    }

    // Read by the clock callback at each call, so adding to it takes effect at once.
    time_t now = 100000;
};

// With 3 promotion spots, 5 staying spots and 12 players, ranks 1 to 3 go up, 4 to 8 stay and 9 to
// 12 go down. Having no points overrides the rank: rank 1 with 0 points is relegated if there is a
// division below, and rank 2 with 0 points merely stays if there is none.
TEST_F(ConferenceTest, TheZonesFollowTheSpotsAndTheNeighbouringDivisions) {
    Conference* season = Conference::getCurrentConference();
    struct Case {
        int promotionDivision, relegationDivision, rank, points, zone;
    };
    const Case cases[] = {
        {5, 3, 1, 10, DivisionChangeType::PROMOTION},  {5, 3, 3, 10, DivisionChangeType::PROMOTION},
        {5, 3, 4, 10, DivisionChangeType::STAYING},    {5, 3, 8, 10, DivisionChangeType::STAYING},
        {5, 3, 9, 10, DivisionChangeType::RELEGATION}, {5, 3, 1, 0, DivisionChangeType::RELEGATION},
        // The top division promotes nobody; the bottom one relegates no one without points, but
        // still those past the staying spots.
        {-1, 3, 1, 10, DivisionChangeType::STAYING},   {5, -1, 2, 0, DivisionChangeType::STAYING},
        {5, -1, 9, 10, DivisionChangeType::RELEGATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rank " << c.rank << " points " << c.points << " up "
                                        << c.promotionDivision << " down " << c.relegationDivision);
        Json::Value object = parseJson(R"({"did": 4, "ps": 3, "ss": 5, "pc": 12})");
        // A neighbour of -1 is expressed by leaving its member out. The season object is shared by
        // all the cases, so this also relies on an absent member resetting the id left by the
        // previous case.
        if (c.promotionDivision != -1)
            object["pi"] = c.promotionDivision;
        if (c.relegationDivision != -1)
            object["ri"] = c.relegationDivision;
        object["dr"] = c.rank;
        object["dp"] = c.points;
        season->updateConference(object);
        // The first call judges the rank and points passed in, the second those stored from "dr"
        // and "dp"; both have to agree.
        EXPECT_EQ(season->getDivisionChangeType(c.rank, c.points), c.zone);
        EXPECT_EQ(season->getUserDivisionChangeType(), c.zone);
    }
    // Derived, not sent: 12 players - 3 promotion spots - 5 staying spots = 4.
    EXPECT_EQ(season->getRelegationSpots(), 4);
}

TEST_F(ConferenceTest, ASeasonStartsWithoutDivisionAndAbsentMembersTakeTheirDefaults) {
    Conference* season = Conference::getCurrentConference();
    EXPECT_EQ(season->getDivisionId(), -1);
    EXPECT_EQ(season->getPromotionDivisionId(), -1);
    EXPECT_EQ(season->getRanking(), 0);
    EXPECT_FALSE(season->isPromoted());
    EXPECT_FALSE(season->isRelegated());
    EXPECT_EQ(Conference::getSeasonSecondsRemaining(), 0) << "no season end has arrived";

    // "det" is a number of seconds from now, not a date. As the clock stands still, the countdown
    // reads exactly 3600 afterwards.
    season->updateConference(parseJson(R"({"did": 4, "dr": 2, "dp": 30, "pi": 5, "ri": 3, "sn": 9, "det": 3600,
        "uc": [{"uid": 7, "pts": 30, "rk": 2, "rwd": 0}], "puc": [{"n": "Ann"}],
        "d": [{"dn": 1, "r": 100}, {"dn": 4, "r": 400}], "m": {"1": 3.0, "2": 2.0, "200": 1.5}})"));
    EXPECT_EQ(season->getDivisionName(), "Sapphire");
    EXPECT_EQ(season->getLargeDivisionIconName(), "cmp_division_icon_4");
    EXPECT_EQ(Conference::getCurrentSeasonNum(), 9);
    EXPECT_EQ(season->getRankings().size(), 1u);
    EXPECT_EQ(Conference::getSeasonSecondsRemaining(), 3600);
    EXPECT_EQ(Conference::getDivisionRewards().at(4), 400);
    EXPECT_FLOAT_EQ(Conference::getMaxRewardMultiplier(), 3.0f);
    // The key 300 is not in "m", yet at() finds it: a known key without a value is held as 0
    // instead of being left out.
    EXPECT_FLOAT_EQ(Conference::getRewardMultipliers().at(300), 0.0f);

    // Only some members: rank and points stay, division and neighbours are gone, rewards are kept
    // and every multiplier falls to 0 without "m".
    season->updateConference(parseJson(R"({"d": [{"dn": 1, "r": 150}]})"));
    EXPECT_EQ(season->getRanking(), 2);
    EXPECT_EQ(season->getPoints(), 30);
    EXPECT_EQ(season->getDivisionId(), -1);
    EXPECT_EQ(season->getPromotionDivisionId(), -1);
    EXPECT_TRUE(season->getRankings().isNull());
    EXPECT_TRUE(season->getPreviousSeasonTopPlayers().isNull());
    EXPECT_EQ(season->getDivisionName(), "No Division");
    // Without a division the id is -1, for which no icon name is built; both icon getters fall
    // back to number 1.
    EXPECT_EQ(season->getLargeDivisionIconName(), "cmp_division_icon_1");
    EXPECT_EQ(season->getDivisionIconName(), "cmp_league_icon_1");
    // Rewards are merged by division: 1 is overwritten with 150, while 4 keeps the 400 from the
    // first reply.
    EXPECT_EQ(Conference::getDivisionRewards(), (std::map<int, int>{{1, 150}, {4, 400}}));
    for (const auto& [key, multiplier] : Conference::getRewardMultipliers()) EXPECT_FLOAT_EQ(multiplier, 0.0f) << key;
    // The multipliers are set to 0 in place, so the map keeps its full set of keys.
    EXPECT_EQ(Conference::getRewardMultipliers().size(), 7u);
}

// The season end is shared by the current and the previous season. Here it is 100000 + 90 =
// 100090: after 89 s one second is left, and 5 s later the clock is 4 s past the end, which reads
// as 0 and not -4.
TEST_F(ConferenceTest, TheCountdownNeverGoesBelowZeroAndSurvivesTheSecondSeason) {
    Conference::getCurrentConference()->updateConference(parseJson(R"({"det": 90})"));
    Conference::getPreviousConference();
    EXPECT_EQ(Conference::getSeasonSecondsRemaining(), 90) << "making the other season keeps the end";
    now += 89;
    EXPECT_EQ(Conference::getSeasonSecondsRemaining(), 1);
    now += 5;
    EXPECT_EQ(Conference::getSeasonSecondsRemaining(), 0);
}

TEST_F(ConferenceTest, ThePreviousResultSetsItsFlagsOncePerSeason) {
    // Stored before the previous season is first requested, because that object takes its season
    // number from the configuration when it is made.
    setConfigInt(Conference::PREVIOUS_SEASON_KEY, 8, false);
    Conference* previous = Conference::getPreviousConference();
    EXPECT_EQ(previous->getSeasonNum(), 8);

    // Season 8 equals the stored number, so this result counts as already seen and raises no flag.
    previous->updatePreviousSeasonResult(parseJson(R"({"pcr": {"sn": 8, "dr": 3, "dp": 9, "tr": 50, "dct": 200, "det": 60}})"));
    EXPECT_FALSE(previous->shouldShowResult());
    EXPECT_FALSE(previous->hasNewResult());
    EXPECT_EQ(Conference::getSeasonSecondsRemaining(), 60) << "the season end still moves";

    // Season 9 differs from the stored 8: the flags go up, the new number is stored, and no
    // further result needs asking for. The "dct" value of 100 is the one that makes the season
    // read as promoted.
    previous->updatePreviousSeasonResult(parseJson(R"({"pcr": {"sn": 9, "dr": 1, "dp": 40, "tr": 500, "dct": 100, "det": 600}})"));
    EXPECT_TRUE(previous->shouldShowResult());
    EXPECT_TRUE(previous->hasNewResult());
    EXPECT_TRUE(previous->isPromoted());
    EXPECT_EQ(previous->getRewards(), 500);
    EXPECT_EQ(getConfigInt(Conference::PREVIOUS_SEASON_KEY, 0), 9);
    EXPECT_FALSE(previous->shouldUpdateResult());

    previous->updatePreviousSeasonResult(parseJson(R"({"lu": 1})"));
    EXPECT_FALSE(previous->shouldShowResult()) << "a reply without a result clears it";
    // Only the flag is cleared; the last result's values stay readable.
    EXPECT_EQ(previous->getRewards(), 500);
}

TEST_F(ConferenceTest, AnEndedSeasonsResultIsAskedForAtMostOnceIn31Seconds) {
    // Two of the three replies are used, so a request beyond the allowed ones would still be
    // answered and show up in the count.
    peer.script("GET", "/conference/previous_result",
                std::vector<TestPeer::Reply>(3, TestPeer::Reply{200, R"({"lu": 1})"}));
    EventRecorder result{{Conference::HAS_UPDATED_RESULT}};
    Conference* previous = Conference::getPreviousConference();
    Conference::getCurrentConference()->updateConference(parseJson(R"({"det": 10})"));
    now += 31;
    previous->updateIfSeasonExpired();  // 31 s after the last (never) ask and the end has passed
    // drain() returns all the events heard so far, so the sizes compared in these tests are
    // running totals.
    ASSERT_TRUE(TestPeer::stepUntil([&] { return result.drain().size() == 1; }));
    // Thirty calls, one a second, all fall inside the 31 s window that began with the request
    // above; the call after the loop is the first one outside it.
    for (int second = 1; second <= 30; ++second) {
        now += 1;
        previous->updateIfSeasonExpired();
    }
    // Gives an unwanted request time to reach the server, as the count would otherwise be taken
    // too early to see it.
    TestPeer::stepFor(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.count("/conference/previous_result"), 1u);
    now += 1;
    previous->updateIfSeasonExpired();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return result.drain().size() == 2; }));

    // A new season's result stops the polling for the rest of the run.
    previous->updatePreviousSeasonResult(parseJson(R"({"pcr": {"sn": 3, "dct": 200, "det": 0}})"));
    now += 100;
    previous->updateIfSeasonExpired();
    TestPeer::stepFor(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.count("/conference/previous_result"), 2u);
}

// A promotion out of division 4 leads to 5, which is reported only if it exceeds the stored
// highest division. The same season number is used throughout, so the report does not depend on
// the result being new.
TEST_F(ConferenceTest, APromotionToANewHighestDivisionIsReportedOnce) {
    java::JavaRegistry::getInstance().setRecording(true);
    java::registerValue(java::classPath("analytics/AnalyticsAdapter"), "log", "(ILjava/lang/String;Ljava/lang/String;)V",
                        java::JValue{});
    Conference* previous = Conference::getPreviousConference();
    const Json::Value promoted = parseJson(R"({"pcr": {"sn": 4, "dct": 100, "det": 0}})");
    previous->updatePreviousSeasonResult(promoted);
    EXPECT_EQ(analyticsCalls(Conference::HIGHEST_DIVISION_EVENT), 0u) << "the division is not known yet";

    previous->updateConference(parseJson(R"({"did": 4})"));
    setConfigInt(Conference::HIGHEST_DIVISION_KEY, 6, false);
    previous->updatePreviousSeasonResult(promoted);
    EXPECT_EQ(analyticsCalls(Conference::HIGHEST_DIVISION_EVENT), 0u) << "division 6 was reached before";

    // Now 5 is above the stored 4: the event is logged and 5 is stored, which keeps the same
    // promotion from counting as a new highest again.
    setConfigInt(Conference::HIGHEST_DIVISION_KEY, 4, false);
    previous->updatePreviousSeasonResult(promoted);
    EXPECT_EQ(analyticsCalls(Conference::HIGHEST_DIVISION_EVENT), 1u);
    EXPECT_EQ(getConfigInt(Conference::HIGHEST_DIVISION_KEY, 0), 5);
}

// The badge compares the current season number with the last one viewed, and
// updateViewedSeasonNum() makes the two equal.
TEST_F(ConferenceTest, TheNewSeasonBadgeLastsUntilTheSeasonIsViewed) {
    EXPECT_FALSE(Conference::hasNewSeasonNum()) << "neither is known";
    Conference::setCurrentSeasonNum(12);
    EXPECT_TRUE(Conference::hasNewSeasonNum());
    Conference::updateViewedSeasonNum();
    EXPECT_FALSE(Conference::hasNewSeasonNum());
}

TEST_F(ConferenceTest, ServerAnswersApplyAndAreReportedAlsoAfterAnError) {
    peer.script("GET", "/conference/player_current_conference",
                {TestPeer::Reply{200, R"({"did": 2, "dr": 5})"}});
    peer.script("GET", "/conference/division_rewards", TestPeer::Reply{422, R"({"error": 1})"});
    EventRecorder events{{Conference::HAS_UPDATED, Conference::HAS_UPDATED_DIVISION_REWARDS}};
    Conference* season = Conference::getCurrentConference();
    // The request only starts here; its answer is applied while the loop below steps, and the
    // event comes after the new values are in place.
    season->updateConferenceFromServer();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return events.drain().size() == 1; }));
    EXPECT_EQ(season->getDivisionId(), 2);
    EXPECT_EQ(season->getRanking(), 5);
    // The status 422 still leads to the event, so a screen waiting for it is not left hanging, but
    // the body is not applied.
    Conference::updateDivisionRewards();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return events.drain().size() == 2; }));
    EXPECT_EQ(events.drain().back(), Conference::HAS_UPDATED_DIVISION_REWARDS);
    EXPECT_TRUE(Conference::getDivisionRewards().empty()) << "the refused answer applied nothing";
}

// The match-list merge applies "conf" on its worker while the screens read on the GUI thread.
TEST_F(ConferenceTest, TheWorkersMergeAndTheScreensReadsDoNotOverlap) {
    // Fetched before the thread starts, so both threads share an existing object and neither has
    // to create it.
    Conference* season = Conference::getCurrentConference();
    std::atomic<bool> stop{false};
    std::atomic<int> merges{0};
    const Json::Value object = parseJson(R"({"did": 3, "dr": 1, "uc": [{"uid": 1}, {"uid": 2}], "det": 50})");
    std::thread worker([&] {
        while (!stop) {
            season->updateConference(object);
            ++merges;
        }
    });
    // Runs for at least 2000 reads and until 50 merges are done, so that the two threads really
    // work at the same time. The checks are EXPECT, not ASSERT: leaving the test early would
    // destroy a joinable std::thread, which ends the process.
    for (int i = 0; i < 2000 || merges < 50; ++i) {
        const Json::Value rankings = season->getRankings();
        // A reader sees either the state before the first merge, null, or a finished list of two,
        // not a half-filled one.
        EXPECT_TRUE(rankings.isNull() || rankings.size() == 2u);
        EXPECT_LE(Conference::getSeasonSecondsRemaining(), 50);
    }
    // Has to come before join(), as the worker loops until it sees the flag.
    stop = true;
    worker.join();
    EXPECT_EQ(season->getDivisionId(), 3);
}

}  // namespace
}  // namespace pool
