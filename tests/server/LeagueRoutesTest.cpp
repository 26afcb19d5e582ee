// The league seasons and the achievements over loopback: players ranked by the matches they
// finished in the season, the season closed with its results, rewards and division moves, the
// achievements counted from the matches with their claims credited through the bank, and the
// members these add to the sign-in and configuration answers.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>

#include "server/ErrorCode.h"
#include "server/LeagueStore.h"
#include "server/MatchService.h"
#include "server/MatchStore.h"
#include "tests/server/ServerFixture.h"

namespace server {
namespace {

constexpr long long DAY = 86400;

class LeagueRoutesTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stop();
        settings.wallClock = [this] { return now.load(); };
        settings.leagueSeasonSeconds = 7 * DAY;
        start();
        first = signUpGuest().json;
        second = signUpGuest().json;
        ASSERT_TRUE(first["auth_token"].isString());
        // Both have reached the level the league opens at.
        for (const Json::Value* account : {&first, &second}) setXp((*account)["id"].asInt64(), LEAGUE_OPENING_XP);
    }

    void setXp(long long userId, int xp) {
        Database database(settings.databasePath);
        MatchStore matches(database);
        Balances balances = matches.balances(userId);
        balances.xp = xp;
        matches.saveBalances(userId, balances);
    }

    // A finished match between the two that paid its rewards (or, with `paid` false, one given
    // up too early to pay), won by `winner`, at the server's current time, with the points the
    // match play hands the league when a match ends.
    void finish(long long winner, bool paid = true) {
        Database database(settings.databasePath);
        MatchStore matches(database);
        MatchRecord match;
        match.players = {first["id"].asInt64(), second["id"].asInt64()};
        match.winner = winner;
        match.changedAt = now;
        match.results = paid ? std::array<std::array<int, 4>, 2>{{{0, 30, 0, 0}, {0, 30, 0, 0}}}
                             : std::array<std::array<int, 4>, 2>{};
        match.id = matches.insertMatch(match);
        if (paid) matches.recordReward(match, now / DAY);
        LeagueStore league(database);
        for (int side = 0; side < 2; ++side)
            league.addPoints(league.latestSeason()->number, match.players[side], 1,
                             MatchService::leaguePointsOf(match, side));
    }

    Reply call(const std::string& path, const Json::Value& account, httplib::Params params = {}) {
        params.emplace("auth_token", account["auth_token"].asString());
        return get(path, params);
    }
    Reply claim(const Json::Value& account, const std::string& path, Json::Value body = Json::Value(Json::objectValue)) {
        body["auth_token"] = account["auth_token"];
        return post(path, body);
    }
    static const Json::Value* achievement(const Json::Value& list, int id) {
        for (const Json::Value& record : list)
            if (record["id"].asInt() == id) return &record;
        return nullptr;
    }

    std::atomic<long long> now{20000 * DAY + 3600};
    Json::Value first, second;
};

TEST_F(LeagueRoutesTest, SignInAndConfigurationCarryTheLeagueAndTheAchievements) {
    const Json::Value config = call("/config_updates_all", first).json;
    EXPECT_EQ(first["conf"]["did"].asInt(), -1) << "signed up before the league opened";
    EXPECT_EQ(config["conf"]["did"].asInt(), 1);
    for (const Json::Value& answer : {first, config}) {
        SCOPED_TRACE(answer.toStyledString().substr(0, 200));
        EXPECT_TRUE(answer["cr"].isArray()) << "the bank's members stay";
        EXPECT_EQ(answer["sn"].asInt(), 1);
        EXPECT_EQ(answer["conf"]["sn"].asInt(), 1);
        EXPECT_EQ(answer["conf"]["cid"].asInt(), 1) << "its players come with the caller's equipped cue";
        EXPECT_TRUE(answer["pcr"].isObject());
        EXPECT_TRUE(answer["pcr"].empty()) << "no season has ended";
        EXPECT_GE(answer["ac"]["na"].size(), 4u);
        EXPECT_EQ(answer["ac"]["ua"].size(), answer["ac"]["na"].size());
    }
    // Definitions the client holds already are not sent again: only the day's new daily is.
    const Json::Value later = call("/config_updates_all", first, {{"version", "1"}}).json;
    ASSERT_EQ(later["ac"]["na"].size(), 1u);
    EXPECT_EQ(later["ac"]["na"][0]["c"].asInt(), 0);
    EXPECT_EQ(get("/conference/player_current_conference").status, 401);
}

// Below the game's level 5 a player has no division: nobody ranked, the own record says -1, not a
// member of the season. From that level on the player is ranked in division 1.
TEST_F(LeagueRoutesTest, TheLeagueOpensAtLevelFive) {
    const Json::Value third = signUpGuest().json;
    const long long id = third["id"].asInt64();
    for (int xp : {0, LEAGUE_OPENING_XP - 1}) {
        SCOPED_TRACE(xp);
        setXp(id, xp);
        const Json::Value conf = call("/conference/player_current_conference", third).json;
        EXPECT_EQ(conf["did"].asInt(), -1);
        EXPECT_EQ(conf["uc"].size(), 0u);
        ASSERT_EQ(conf["u"].size(), 1u);
        EXPECT_EQ(conf["u"][0]["id"].asInt64(), id);
        EXPECT_EQ(conf["u"][0]["did"].asInt(), -1);
        EXPECT_EQ(conf["d"].size(), 9u) << "the rewards the league information shows";
        EXPECT_GT(conf["det"].asInt64(), 0);
    }
    EXPECT_EQ(rowCount("league_members WHERE user_id = " + std::to_string(id)), 0);

    setXp(id, LEAGUE_OPENING_XP);
    const Json::Value conf = call("/conference/player_current_conference", third).json;
    EXPECT_EQ(conf["did"].asInt(), 1);
    EXPECT_EQ(conf["dr"].asInt(), 1);
    bool ranked = false;
    for (const Json::Value& row : conf["uc"]) ranked = ranked || row["uid"].asInt64() == id;
    EXPECT_TRUE(ranked);
}

// The switch moves the running season's end; the first call after it closes the season.
TEST_F(LeagueRoutesTest, TheSwitchEndsTheSeasonSecondsFromNow) {
    call("/conference/player_current_conference", first);
    finish(first["id"].asInt64());
    server->endLeagueSeasonIn(5);
    EXPECT_EQ(call("/conference/player_current_conference", first).json["det"].asInt64(), 5);
    EXPECT_TRUE(call("/conference/previous_result", first).json["pcr"].empty()) << "not ended yet";
    now += 5;
    const Json::Value result = call("/conference/previous_result", first).json["pcr"];
    EXPECT_EQ(result["sn"].asInt(), 1);
    EXPECT_EQ(result["dr"].asInt(), 1);
    EXPECT_EQ(result["det"].asInt64(), 7 * DAY) << "the next season runs its full length";
}

TEST_F(LeagueRoutesTest, PlayersAreRankedByTheirResultsInTheSeason) {
    call("/conference/player_current_conference", second);
    finish(second["id"].asInt64());
    finish(second["id"].asInt64());
    finish(first["id"].asInt64());
    const Json::Value conf = call("/conference/player_current_conference", first).json;
    ASSERT_EQ(conf["uc"].size(), 2u);
    EXPECT_EQ(conf["uc"][0]["uid"].asInt64(), second["id"].asInt64());
    EXPECT_EQ(conf["uc"][0]["pts"].asInt(), 7) << "two wins and a loss";
    EXPECT_EQ(conf["dr"].asInt(), 2);
    EXPECT_EQ(conf["dp"].asInt(), 5);
    EXPECT_EQ(conf["pc"].asInt(), 2);
    EXPECT_EQ(conf["pi"].asInt(), 2);
    EXPECT_FALSE(conf.isMember("ri")) << "division 1 is the lowest";
    EXPECT_EQ(conf["det"].asInt64(), 7 * DAY);
    EXPECT_EQ(conf["u"].size(), 2u);
    EXPECT_EQ(conf["cid"].asInt(), 1);
    EXPECT_EQ(conf["d"].size(), 9u);
    EXPECT_EQ(conf["m"]["1"].asDouble(), 3.0);
}

// A large division: the answer lists its top ten and the caller's five neighbours on either
// side, each with its rank, and counts every member.
TEST_F(LeagueRoutesTest, AConferenceListsTheTopAndTheCallersNeighbours) {
    call("/conference/player_current_conference", first);
    call("/conference/player_current_conference", second);
    Database database(settings.databasePath);
    LeagueStore league(database);
    const int season = league.latestSeason()->number;
    // Forty others with 100 down to 61 points; the caller's 75 ties with the 26th of them and
    // ranks before it by the lower id.
    for (int i = 0; i < 40; ++i) league.addPoints(season, 1000000 + i, 1, 100 - i);
    league.addPoints(season, first["id"].asInt64(), 1, 75);
    const Json::Value conf = call("/conference/player_current_conference", first).json;
    EXPECT_EQ(conf["pc"].asInt(), 42) << "both guests and the forty";
    EXPECT_EQ(conf["dr"].asInt(), 26);
    EXPECT_EQ(conf["dp"].asInt(), 75);
    std::vector<int> ranks;
    for (const Json::Value& row : conf["uc"]) ranks.push_back(row["rk"].asInt());
    const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    EXPECT_EQ(ranks, expected);
    EXPECT_EQ(conf["uc"][15]["uid"].asInt64(), first["id"].asInt64());
    EXPECT_EQ(conf["uc"][0]["pts"].asInt(), 100);
    EXPECT_EQ(conf["u"].size(), conf["uc"].size());
}

TEST_F(LeagueRoutesTest, AnEndedSeasonIsClosedWithResultsRewardsAndNewDivisions) {
    call("/conference/player_current_conference", first);
    call("/conference/player_current_conference", second);
    finish(first["id"].asInt64());
    const int coins = call("/config_updates_all", first).json["cr"][0].asInt();
    now += 7 * DAY + 10;
    const Json::Value result = call("/conference/previous_result", first).json["pcr"];
    EXPECT_EQ(result["sn"].asInt(), 1);
    EXPECT_EQ(result["dr"].asInt(), 1);
    EXPECT_EQ(result["dp"].asInt(), 3);
    EXPECT_EQ(result["dct"].asInt(), 100);
    EXPECT_EQ(result["tr"].asInt(), 300) << "first place in division 1";
    EXPECT_EQ(result["det"].asInt64(), 7 * DAY - 10);
    const Json::Value config = call("/config_updates_all", first).json;
    EXPECT_EQ(config["cr"][0].asInt(), coins + 300);
    EXPECT_EQ(config["sn"].asInt(), 2);
    EXPECT_EQ(config["conf"]["did"].asInt(), 2) << "promoted";
    EXPECT_EQ(config["pcr"]["sn"].asInt(), 1);

    const Json::Value previous = call("/conference/player_previous_conference", second).json;
    EXPECT_EQ(previous["sn"].asInt(), 1);
    EXPECT_EQ(previous["dr"].asInt(), 2);
    EXPECT_EQ(previous["dct"].asInt(), 100) << "a loss counts a point: second of two is promoted too";
    EXPECT_EQ(previous["uc"].size(), 2u);
    EXPECT_EQ(call("/conference/player_current_conference", second).json["puc"].size(), 0u)
        << "the previous season's top players are those of the new division";
    EXPECT_EQ(call("/conference/player_current_conference", first).json["puc"].size(), 0u);
}

// Closing a season writes every member's reward, division and result: one transaction, so a
// closing stopped halfway pays nobody, and the next call closes the season once.
TEST_F(LeagueRoutesTest, ASeasonClosingStoppedHalfwayPaysNobodyAndClosesOnce) {
    call("/conference/player_current_conference", first);
    call("/conference/player_current_conference", second);
    finish(first["id"].asInt64());
    const int coins = call("/config_updates_all", first).json["cr"][0].asInt();
    now += 7 * DAY + 10;
    execOnFile("CREATE TRIGGER stopped_before_the_results BEFORE INSERT ON league_results "
               "BEGIN SELECT RAISE(ABORT, 'stopped'); END;");
    EXPECT_EQ(call("/config_updates_all", first).status, 500);
    EXPECT_EQ(rowCount("profiles WHERE division_id > 1"), 0) << "nobody was promoted";

    execOnFile("DROP TRIGGER stopped_before_the_results;");
    EXPECT_EQ(call("/conference/previous_result", first).json["pcr"]["tr"].asInt(), 300);
    const Json::Value config = call("/config_updates_all", first).json;
    EXPECT_EQ(config["cr"][0].asInt(), coins + 300) << "the reward of first place, paid once";
    EXPECT_EQ(config["sn"].asInt(), 2);
    EXPECT_EQ(config["conf"]["did"].asInt(), 2);
    EXPECT_EQ(rowCount("league_results"), 2);
}

TEST_F(LeagueRoutesTest, ReachedTiersAreClaimedOnceForCoinsAndExperience) {
    finish(first["id"].asInt64());
    const Json::Value before = call("/config_updates_all", first).json;
    const Json::Value answer = call("/achievements", first, {{"version", "0"}, {"lu", "0"}}).json;
    EXPECT_EQ(answer["lu"].asInt64(), now.load());
    EXPECT_EQ(answer["ac"]["e"].asInt64(), 20001 * DAY);
    const Json::Value* wins = achievement(answer["ac"]["ua"], 2);
    ASSERT_NE(wins, nullptr);
    EXPECT_EQ((*wins)["p"].asInt(), 1);

    Json::Value id(Json::objectValue);
    id["id"] = 2;
    const Reply claimed = claim(first, "/claim_achievement", id);
    ASSERT_EQ(claimed.status, 200) << claimed.body;
    EXPECT_EQ(claimed.json["id"].asInt(), 2);
    EXPECT_EQ(claimed.json["cr"][0].asInt(), before["cr"][0].asInt() + 100);
    const Reply again = claim(first, "/claim_achievement", id);
    EXPECT_EQ(again.status, 409) << "the next tier needs 5 wins";
    EXPECT_EQ(again.json["error"].asInt(), ACTION_NOT_ALLOWED);
    id["id"] = 12345;
    EXPECT_EQ(claim(first, "/claim_achievement", id).status, 409);

    // The rest: the daily win and the first finished match.
    const Reply all = claim(first, "/claim_all");
    ASSERT_EQ(all.status, 200) << all.body;
    EXPECT_EQ(all.json["a"].size(), 2u);
    EXPECT_EQ(all.json["cr"][0].asInt(), before["cr"][0].asInt() + 100 + 200 + 50);
    EXPECT_EQ(all.json["xp"].asInt(), claimed.json["xp"].asInt() + 50 + 10);
    EXPECT_EQ(claim(first, "/claim_all").json["a"].size(), 0u) << "nothing is claimed twice";
    const Json::Value after = call("/achievements", first).json;
    EXPECT_EQ((*achievement(after["ac"]["ua"], 2))["ct"].asInt(), 1);
}

// A match given up before it paid anything (the forfeit loop: a shot, then give up) counts
// toward none of the three match achievements, for either side.
TEST_F(LeagueRoutesTest, OnlyMatchesThatPaidCountAsFinishedOrWon) {
    const long long me = first["id"].asInt64(), other = second["id"].asInt64();
    finish(me);
    finish(other);
    for (int i = 0; i < 3; ++i) {
        finish(me, false);
        finish(other, false);
    }
    struct Case {
        int id;
        const char* what;
        int progress;
    };
    const Json::Value list = call("/achievements", first, {{"version", "0"}, {"lu", "0"}}).json["ac"]["ua"];
    const int daily = static_cast<int>(100000 + now / DAY);
    for (const Case& c : {Case{2, "won", 1}, Case{4, "finished", 2}, Case{daily, "won today", 1}}) {
        const Json::Value* record = achievement(list, c.id);
        ASSERT_NE(record, nullptr) << c.what;
        EXPECT_EQ((*record)["p"].asInt(), c.progress) << c.what;
    }
}

// The statistics carry the league record: no division ever gives "td" null; then the points of
// every season, the best division and the best rank there. The match list's "ha" says once that
// the achievements moved since the player last saw them.
TEST_F(LeagueRoutesTest, TheStatisticsCarryTheLeagueRecordAndTheListTellsOfAchievementProgress) {
    auto stats = [&](const Json::Value& of) {
        return call("/player_stats", first, {{"id", of["id"].asString()}}).json;
    };
    const Json::Value newcomer = signUpGuest().json;
    EXPECT_TRUE(stats(newcomer)["td"].isNull());
    EXPECT_EQ(stats(newcomer)["p"].asInt(), 0);

    auto moved = [&] { return call("/matches", first).json["ha"].asBool(); };
    EXPECT_FALSE(moved()) << "the sign-in answer showed the progress";
    call("/conference/player_current_conference", second);
    finish(first["id"].asInt64());
    EXPECT_TRUE(moved()) << "a paid win";
    EXPECT_FALSE(moved()) << "told once";
    finish(second["id"].asInt64());
    call("/achievements", first);
    EXPECT_FALSE(moved()) << "the achievements answer showed it";

    Json::Value mine = stats(first);
    EXPECT_EQ(mine["p"].asInt(), 4) << "a win and a loss";
    EXPECT_EQ(mine["td"].asInt(), 1);
    EXPECT_EQ(mine["tp"].asInt(), 1) << "his rank in the running season";
    EXPECT_EQ(stats(second)["tp"].asInt(), 2);

    // The season ends and both go up; only the first plays on in division 2.
    server->endLeagueSeasonIn(0);
    now += 1;
    call("/conference/player_current_conference", first);
    mine = stats(first);
    EXPECT_EQ(mine["p"].asInt(), 4) << "the points of every season";
    EXPECT_EQ(mine["td"].asInt(), 2);
    EXPECT_EQ(mine["tp"].asInt(), 1);
    const Json::Value other = stats(second);
    EXPECT_EQ(other["td"].asInt(), 1) << "not yet played in division 2";
    EXPECT_EQ(other["tp"].asInt(), 2) << "his final rank there";
}

// A claim writes the claimed tier and the reward: one transaction, so a server stopped between the
// two loses neither. The stop is played by the file itself: the reward's write fails, and so does
// any write that would give the tier back.
TEST_F(LeagueRoutesTest, AClaimStoppedBeforeItsRewardLeavesTheTierToClaim) {
    finish(first["id"].asInt64());
    const int coins = call("/config_updates_all", first).json["cr"][0].asInt();
    execOnFile("CREATE TRIGGER stopped_before_the_reward BEFORE INSERT ON bank BEGIN SELECT RAISE(ABORT, 'stopped'); END;"
         "CREATE TRIGGER nothing_given_back BEFORE UPDATE ON achievement_claims "
         "WHEN NEW.claimed_tier < OLD.claimed_tier BEGIN SELECT RAISE(ABORT, 'stopped'); END;");
    Json::Value id(Json::objectValue);
    id["id"] = 2;
    EXPECT_NE(claim(first, "/claim_achievement", id).status, 200);

    execOnFile("DROP TRIGGER stopped_before_the_reward; DROP TRIGGER nothing_given_back;");
    const Json::Value after = call("/achievements", first, {{"version", "0"}, {"lu", "0"}}).json;
    EXPECT_EQ((*achievement(after["ac"]["ua"], 2))["ct"].asInt(), 0) << "the tier was not taken without its reward";
    const Reply claimed = claim(first, "/claim_achievement", id);
    ASSERT_EQ(claimed.status, 200) << claimed.body;
    EXPECT_EQ(claimed.json["cr"][0].asInt(), coins + 100);
}

}  // namespace
}  // namespace server
