// The timed events: every kind runs one event for its length and the next starts after it, the
// fee by entry count is taken through the bank (and an entry that is not paid for is refused,
// taking nothing), an entry is a run on the event's table, and an ended event's prize goes by the
// rank among the entrants' best runs, once. An entry paid by a video needs a completion that the ad
// network signed and reported, for that player and that event, used once.
#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>
#include <fstream>

#include "server/CompetitionStore.h"
#include "server/ErrorCode.h"
#include "server/MatchStore.h"
#include "tests/server/ServerFixture.h"

namespace server {
namespace {

constexpr long long DAY = 86400;

class CompetitionRoutesTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(adPublicKey, adSecretKey);
        std::ofstream(dir + "/ads.pub") << base64(adPublicKey, crypto_sign_PUBLICKEYBYTES) << "\n";
        stop();
        settings.adRewardKeyFile = dir + "/ads.pub";
        settings.wallClock = [this] { return now.load(); };
        settings.wallClockMs = [this] { return now.load() * 1000; };
        start();
        me = guest();
    }

    Json::Value events(const Player& p) {
        Reply r = callAs(p, "GET", "/mini_game_competitions");
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json["c"];
    }
    static Json::Value eventOf(const Json::Value& list, long long id) {
        for (const Json::Value& e : list)
            if (e["id"].asInt64() == id) return e;
        return Json::Value();
    }
    Reply enter(const Player& p, long long id, bool watched = false, const std::string& token = "") {
        Json::Value body;
        body["id"] = Json::Int64(id);
        if (watched) body["has_watched_video"] = true;
        if (!token.empty()) body["video_token"] = token;
        return callAs(p, "POST", "/mini_game_competitions/enter", body);
    }

    static std::string base64(const unsigned char* bytes, size_t length) {
        std::string text(sodium_base64_encoded_len(length, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_ORIGINAL);
        text.resize(text.size() - 1);
        return text;
    }
    // The ad network's report of a video watched to its end, signed with its key (or another).
    Reply reportVideo(long long user, long long eventId, const std::string& transaction, bool networkKey = true) {
        const std::string data = R"({"network":"Vungle","user_id":)" + std::to_string(user) + R"(,"custom_data":")" +
                                 std::to_string(eventId) + R"(","transaction_id":")" + transaction +
                                 R"(","completed_at":)" + std::to_string(now.load()) + "}";
        unsigned char otherPublic[crypto_sign_PUBLICKEYBYTES], otherSecret[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(otherPublic, otherSecret);
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                             networkKey ? adSecretKey : otherSecret);
        Json::Value body;
        body["data"] = data;
        body["signature"] = base64(signature, sizeof signature);
        return post("/ad_rewards", body);
    }
    // A video watched and reported for the player's next entry: the token the device sends.
    std::string watchVideo(const Player& p, long long eventId) {
        const std::string transaction = "tx-" + std::to_string(++videos);
        EXPECT_EQ(reportVideo(p.id, eventId, transaction).status, 200);
        return transaction;
    }
    Reply claim(const Player& p, long long id) {
        Json::Value body;
        body["id"] = Json::Int64(id);
        return callAs(p, "POST", "/mini_game_competitions/view_result", body);
    }
    // The bank's coins, and a balance set for the test, over a connection of the test's own.
    int coins(const Player& p) {
        Database database(settings.databasePath);
        return MatchStore(database).balances(p.id).credits[0];
    }
    void setCoins(const Player& p, int amount) {
        Database database(settings.databasePath);
        MatchStore matches(database);
        Balances b = matches.balances(p.id);
        b.credits[0] = amount;
        matches.saveBalances(p.id, b);
    }
    // A run finished with that time, as the run's play records it.
    void finish(long long runId, int milliseconds) {
        Database database(settings.databasePath);
        CompetitionStore(database).finishRun(runId, milliseconds);
    }
    void endNow(long long id) {
        Database database(settings.databasePath);
        EXPECT_TRUE(CompetitionStore(database).endNow(id, now));
    }

    std::atomic<long long> now{1700000000};
    Player me;
    unsigned char adPublicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char adSecretKey[crypto_sign_SECRETKEYBYTES];
    int videos = 0;
};

TEST_F(CompetitionRoutesTest, EveryKindRunsOneEventWithItsTableBandsAndLayout) {
    const Json::Value list = events(me);
    ASSERT_EQ(list.size(), 3u);
    for (const Json::Value& e : list) {
        EXPECT_EQ(e["ms"], 5051);
        EXPECT_EQ(e["e"], 0);
        EXPECT_TRUE(e["r"].isNull());
        EXPECT_TRUE(e["mid"].isNull());
        EXPECT_TRUE(e["s"].isNull());
        EXPECT_GT(e["tr"].asInt(), 0);
        ASSERT_GE(e["rs"].size(), 1u);
        EXPECT_EQ(e["rs"][0]["br"], 1);
        EXPECT_TRUE(e["rs"][0]["s"].isNull()) << "nobody holds the band yet";
        ASSERT_EQ(e["b"].size(), 16u);
        EXPECT_TRUE(e["b"][0].isMember("x")) << "the cue ball is on the table";
    }
    EXPECT_EQ(list[0]["cid"], 1);
    EXPECT_TRUE(list[0]["b"][4].empty()) << "a ball of no layout is off the table";
    EXPECT_EQ(events(me)[0]["id"], list[0]["id"]) << "the same event until it ends";

    // Once it has ended (here by the switch) the kind starts its next event for the full length.
    const long long first = list[0]["id"].asInt64();
    endNow(first);
    const Json::Value after = events(me);
    ASSERT_EQ(after.size(), 3u) << "an ended event the player never entered is not listed";
    EXPECT_NE(after[0]["id"].asInt64(), first);
    EXPECT_EQ(after[0]["tr"].asInt64(), 2 * DAY);
}

TEST_F(CompetitionRoutesTest, EntryFeesFollowTheEntryCountThroughTheBank) {
    const long long id = events(me)[0]["id"].asInt64();
    const int start = coins(me);
    Reply free = enter(me, id);
    ASSERT_EQ(free.status, 200) << free.body;
    const long long run = free.json["id"].asInt64();
    EXPECT_GT(run, CompetitionStore::RUN_ID_BASE) << "a match id of the runs' own range";
    EXPECT_EQ(free.json["ms"], 5051);
    EXPECT_EQ(free.json["bp"].size(), 16u);
    EXPECT_EQ(free.json["cs"], 0);
    EXPECT_EQ(free.json["cr"][0], start);

    // The run in progress is answered again, without a fee, its clock running on.
    now += 3;
    Reply again = enter(me, id);
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.json["id"].asInt64(), run);
    EXPECT_EQ(again.json["cs"], 3000);
    EXPECT_EQ(eventOf(events(me), id)["mid"].asInt64(), run);
    EXPECT_EQ(eventOf(events(me), id)["e"], 1);

    finish(run, 61000);
    EXPECT_TRUE(eventOf(events(me), id)["mid"].isNull()) << "no run in progress";
    // Entries 2 and 3 take a video, or 100 coins in its place; what is not paid is refused and
    // takes nothing.
    setCoins(me, 99);
    Reply noVideo = enter(me, id);
    EXPECT_EQ(noVideo.status, 409);
    EXPECT_EQ(noVideo.json["error"], NOT_ENOUGH_CREDITS);
    Reply flagOnly = enter(me, id, true);
    EXPECT_EQ(flagOnly.status, 409);
    EXPECT_EQ(flagOnly.json["error"], COMPETITION_VIDEO_REQUIRED);
    EXPECT_EQ(coins(me), 99);
    setCoins(me, start);
    for (int i = 0; i < 2; ++i) {
        Reply video = enter(me, id, true, watchVideo(me, id));
        ASSERT_EQ(video.status, 200) << video.body;
        EXPECT_EQ(video.json["cr"][0], start);
        finish(video.json["id"].asInt64(), 70000);
    }
    // The fourth entry costs 100 coins, the fifth 200; with 100 left the sixth (500) is refused.
    setCoins(me, 400);
    Reply paid = enter(me, id);
    ASSERT_EQ(paid.status, 200) << paid.body;
    EXPECT_EQ(paid.json["cr"][0], 300);
    finish(paid.json["id"].asInt64(), 65000);
    Reply second = enter(me, id);
    ASSERT_EQ(second.status, 200);
    EXPECT_EQ(coins(me), 100);
    finish(second.json["id"].asInt64(), 65000);
    Reply refused = enter(me, id);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.json["error"], NOT_ENOUGH_CREDITS);
    EXPECT_EQ(coins(me), 100);
    const Json::Value e = eventOf(events(me), id);
    EXPECT_EQ(e["e"], 5);
    EXPECT_EQ(e["s"], 61000) << "the best run counts";
    EXPECT_EQ(e["r"], 1);
}

TEST_F(CompetitionRoutesTest, TheEndedEventPaysTheBandOfTheRankOnce) {
    const Player others[] = {guest(), guest(), guest()};
    const long long id = events(me)[0]["id"].asInt64();  // bands 1: 500 coins and 5 gems, 2-3: 300, 4-10: 150
    const int times[] = {50000, 40000, 90000};
    for (int i = 0; i < 3; ++i) finish(enter(others[i], id).json["id"].asInt64(), times[i]);
    const long long run = enter(me, id).json["id"].asInt64();
    finish(run, 60000);
    Json::Value e = eventOf(events(me), id);
    EXPECT_EQ(e["r"], 3);
    EXPECT_EQ(e["rs"][0]["s"], 40000) << "the band's best score";
    EXPECT_EQ(e["rs"][1]["s"], 50000);

    Reply early = claim(me, id);
    EXPECT_EQ(early.status, 409);
    EXPECT_EQ(early.json["error"], COMPETITION_NOT_ENDED);
    Reply late = enter(me, id, true);
    ASSERT_EQ(late.status, 409) << "no video was watched";

    now += 2 * DAY;
    const Json::Value listed = eventOf(events(me), id);
    ASSERT_FALSE(listed.isNull()) << "an ended, unclaimed event stays listed";
    EXPECT_EQ(listed["tr"], 0);
    Reply over = enter(me, id, true, watchVideo(me, id));
    EXPECT_EQ(over.status, 409);
    EXPECT_EQ(over.json["error"], COMPETITION_ENDED);

    const int before = coins(me);
    Reply claimed = claim(me, id);
    ASSERT_EQ(claimed.status, 200) << claimed.body;
    EXPECT_EQ(claimed.json["r"][0], before + 300);
    EXPECT_EQ(coins(me), before + 300);
    Reply twice = claim(me, id);
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(twice.json["error"], COMPETITION_NOTHING_TO_CLAIM);
    EXPECT_EQ(coins(me), before + 300);
    EXPECT_TRUE(eventOf(events(me), id).isNull()) << "a claimed event is no longer listed";

    // The winner takes coins and gems; an entrant without a finished run is paid nothing.
    EXPECT_EQ(claim(others[1], id).json["r"][2], 10);
    const Player idle = guest();
    EXPECT_EQ(claim(idle, id).status, 409) << "never entered";
}

TEST_F(CompetitionRoutesTest, AVideoPaysOneEntryOnlyOnceAndOnlyForItsPlayerAndEvent) {
    const Json::Value list = events(me);
    const long long id = list[0]["id"].asInt64();
    const long long other = list[1]["id"].asInt64();
    const Player someone = guest();
    for (const Player* p : {static_cast<const Player*>(&me), &someone}) finish(enter(*p, id).json["id"].asInt64(), 60000);
    finish(enter(me, other).json["id"].asInt64(), 60000);
    const int start = coins(me);

    // The device's word alone, a token never reported, or a record the network did not sign: refused.
    EXPECT_EQ(enter(me, id, true).json["error"], COMPETITION_VIDEO_REQUIRED);
    EXPECT_EQ(enter(me, id, true, "tx-made-up").json["error"], COMPETITION_VIDEO_REQUIRED);
    Reply forged = reportVideo(me.id, id, "tx-forged", false);
    EXPECT_EQ(forged.status, 403);
    EXPECT_EQ(forged.json["error"], AD_REWARD_INVALID);
    EXPECT_EQ(enter(me, id, true, "tx-forged").status, 409);
    Json::Value unsignedBody;
    unsignedBody["data"] = "{}";
    EXPECT_EQ(post("/ad_rewards", unsignedBody).status, 400);
    EXPECT_EQ(reportVideo(me.id, 999, "tx-nowhere").status, 404) << "no such event";

    // A completion is bound to its player and its event.
    const std::string mine = watchVideo(me, id);
    EXPECT_EQ(enter(someone, id, true, mine).status, 409) << "another player's video";
    EXPECT_EQ(enter(me, other, true, mine).json["error"], COMPETITION_VIDEO_REQUIRED) << "another event's video";
    EXPECT_EQ(eventOf(events(me), other)["e"], 1) << "nothing entered in the other event";
    // Reported again, it is still one completion; spent, it is gone.
    EXPECT_EQ(reportVideo(me.id, id, mine).status, 200);
    Reply entered = enter(me, id, true, mine);
    ASSERT_EQ(entered.status, 200) << entered.body;
    finish(entered.json["id"].asInt64(), 62000);
    Reply replayed = enter(me, id, true, mine);
    EXPECT_EQ(replayed.status, 409);
    EXPECT_EQ(replayed.json["error"], COMPETITION_VIDEO_REQUIRED);
    EXPECT_EQ(eventOf(events(me), id)["e"], 2);
    EXPECT_EQ(coins(me), start) << "a video entry takes no coins";

    // The last entry by video paid in coins instead.
    Reply paid = enter(me, id);
    ASSERT_EQ(paid.status, 200) << paid.body;
    EXPECT_EQ(paid.json["cr"][0], start - 100);
}

TEST_F(CompetitionRoutesTest, WithoutTheNetworksKeyNoVideoCounts) {
    stop();
    settings.adRewardKeyFile.clear();
    start();
    const long long id = events(me)[0]["id"].asInt64();
    finish(enter(me, id).json["id"].asInt64(), 60000);
    EXPECT_EQ(reportVideo(me.id, id, "tx-1").status, 403);
    EXPECT_EQ(enter(me, id, true, "tx-1").status, 409);
}

TEST_F(CompetitionRoutesTest, UnknownEventsAndCallsWithoutASessionAreRefused) {
    EXPECT_EQ(enter(me, 999).status, 404);
    EXPECT_EQ(claim(me, 999).json["error"], COMPETITION_NOT_FOUND);
    EXPECT_EQ(get("/mini_game_competitions").status, 401);
    Json::Value body;
    body["id"] = "not a number";
    EXPECT_EQ(callAs(me, "POST", "/mini_game_competitions/enter", body).status, 404);
}

}  // namespace
}  // namespace server
