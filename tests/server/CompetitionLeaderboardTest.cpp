// The event leaderboard: pages of the same ranking the list and the claim use (best time first,
// ties by the lower id), the caller's own rank and score beside every page, the page's players,
// an empty page past the end, and clear refusals of bad parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "server/CompetitionStore.h"
#include "server/ErrorCode.h"
#include "tests/server/ServerFixture.h"

namespace server {
namespace {

class CompetitionLeaderboardTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stop();
        settings.wallClock = [this] { return now.load(); };
        settings.wallClockMs = [this] { return now.load() * 1000; };
        start();
        me = guest();
        Reply list = callAs(me, "GET", "/mini_game_competitions");
        ASSERT_EQ(list.status, 200) << list.body;
        event = list.json["c"][0]["id"].asInt64();
    }
    // The player entered and finished a run in that time.
    void run(const Player& p, int milliseconds) {
        Json::Value body;
        body["id"] = Json::Int64(event);
        Reply r = callAs(p, "POST", "/mini_game_competitions/enter", body);
        ASSERT_EQ(r.status, 200) << r.body;
        Database database(settings.databasePath);
        CompetitionStore(database).finishRun(r.json["id"].asInt64(), milliseconds);
    }
    Reply page(const Player& p, const std::string& top, const std::string& bottom, long long id = 0) {
        Json::Value query(Json::objectValue);
        query["id"] = std::to_string(id ? id : event);
        if (!top.empty()) query["top"] = top;
        if (!bottom.empty()) query["bottom"] = bottom;
        return callAs(p, "GET", "/mini_game_competitions/leaderboard", query);
    }
    static std::vector<long long> users(const Json::Value& rows) {
        std::vector<long long> ids;
        for (const Json::Value& row : rows) ids.push_back(row["u"].asInt64());
        return ids;
    }

    std::atomic<long long> now{1700000000};
    Player me;
    long long event = 0;
};

TEST_F(CompetitionLeaderboardTest, PagesTheOneRankingWithTheCallersOwnRank) {
    // Five entrants, one without a finished run; two share a time (the lower id ranks first).
    const Player a = guest(), b = guest(), c = guest(), d = guest(), idle = guest();
    run(a, 52000);
    run(b, 31000);
    run(me, 40000);
    run(c, 40000);
    run(d, 61000);
    {
        Json::Value body;
        body["id"] = Json::Int64(event);
        ASSERT_EQ(callAs(idle, "POST", "/mini_game_competitions/enter", body).status, 200);
    }

    Reply first = page(me, "1", "3");
    ASSERT_EQ(first.status, 200) << first.body;
    const long long tieFirst = std::min(me.id, c.id), tieSecond = std::max(me.id, c.id);
    EXPECT_EQ(users(first.json["l"]), (std::vector<long long>{b.id, tieFirst, tieSecond}));
    for (Json::ArrayIndex i = 0; i < first.json["l"].size(); ++i) EXPECT_EQ(first.json["l"][i]["r"], int(i + 1));
    EXPECT_EQ(first.json["l"][0]["s"], 31000);
    const int myRank = me.id < c.id ? 2 : 3;
    EXPECT_EQ(first.json["r"], myRank);
    EXPECT_EQ(first.json["os"], 40000);
    // The page's players and the caller, each once, with their names.
    std::vector<long long> listed;
    for (const Json::Value& p : first.json["u"]) {
        listed.push_back(p["id"].asInt64());
        EXPECT_FALSE(p["n"].asString().empty());
    }
    std::sort(listed.begin(), listed.end());
    std::vector<long long> expected{b.id, c.id, me.id};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    // The rest, and the same ranks as the event list names.
    Reply rest = page(me, "4", "28");
    ASSERT_EQ(rest.status, 200) << rest.body;
    EXPECT_EQ(users(rest.json["l"]), (std::vector<long long>{a.id, d.id})) << "the entrant without a run is unranked";
    EXPECT_EQ(rest.json["l"][1]["r"], 5);
    EXPECT_EQ(rest.json["r"], myRank) << "the own rank comes with every page";
    Reply list = callAs(d, "GET", "/mini_game_competitions");
    EXPECT_EQ(list.json["c"][0]["r"], 5);

    Reply past = page(me, "26", "50");
    ASSERT_EQ(past.status, 200);
    EXPECT_EQ(past.json["l"].size(), 0u);

    // An unranked caller: null rank and score, the caller still listed among the players.
    Reply unranked = page(idle, "1", "25");
    ASSERT_EQ(unranked.status, 200);
    EXPECT_TRUE(unranked.json["r"].isNull());
    EXPECT_TRUE(unranked.json["os"].isNull());
    EXPECT_EQ(unranked.json["l"].size(), 5u);
    EXPECT_EQ(unranked.json["u"].size(), 6u);
}

TEST_F(CompetitionLeaderboardTest, RefusesBadParametersClearly) {
    struct Case {
        const char* what;
        std::string top, bottom;
        long long id;
        int status;
        int code;
    };
    const std::vector<Case> cases = {
        {"top missing", "", "25", 0, 400, BAD_REQUEST},
        {"bottom missing", "1", "", 0, 400, BAD_REQUEST},
        {"not a number", "1 OR 1=1", "25", 0, 400, BAD_REQUEST},
        {"top below 1", "0", "25", 0, 400, BAD_REQUEST},
        {"bottom below top", "26", "25", 0, 400, BAD_REQUEST},
        {"a page too large", "1", "1000000", 0, 400, BAD_REQUEST},
        {"no such event", "1", "25", 987654, 404, COMPETITION_NOT_FOUND},
    };
    for (const Case& c : cases) {
        Reply r = page(me, c.top, c.bottom, c.id);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_EQ(r.json["error"], c.code) << c.what;
    }
    EXPECT_EQ(get("/mini_game_competitions/leaderboard", {{"id", std::to_string(event)}, {"top", "1"}, {"bottom", "25"}}).status,
              401)
        << "a session is needed";
}

}  // namespace
}  // namespace server
