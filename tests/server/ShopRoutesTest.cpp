// The shop's avatars and boost packages: listed with their prices and what the caller owns,
// bought only when every balance covers its price, and the avatar chosen through PUT users.
#include <gtest/gtest.h>

#include "server/ErrorCode.h"
#include "tests/server/ServerFixture.h"

namespace server {
namespace {

class ShopRoutesTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        me = guest();
    }
    Json::Value avatarEntry(int id) {
        for (const Json::Value& entry : callAs(me, "GET", "/avatars").json)
            if (entry["id"].asInt() == id)
                return entry;
        return Json::Value();
    }
    Json::Value balances() { return callAs(me, "GET", "/config_updates_all").json; }
    Reply details() {
        return get("/player_details", {{"auth_token", me.token}, {"ids", std::to_string(me.id)}});
    }
    Player me;
};

TEST_F(ShopRoutesTest, AvatarsAreListedBoughtOnceWithinTheBalancesAndChosenOnlyWhenOwned) {
    const Reply list = callAs(me, "GET", "/avatars");
    ASSERT_EQ(list.status, 200) << list.body;
    ASSERT_TRUE(list.json.isArray());
    EXPECT_GE(list.json.size(), 30u);
    // Free avatars are everyone's; a priced one is not owned yet.
    EXPECT_TRUE(avatarEntry(1)["a"].asBool());
    const Json::Value seven = avatarEntry(7);
    EXPECT_FALSE(seven["a"].asBool());
    ASSERT_EQ(seven["c"].size(), 3u);
    EXPECT_EQ(seven["c"][0], 200);
    EXPECT_EQ(get("/avatars").status, 401) << "the owned flags are the caller's";

    // Choosing an avatar not owned is refused and changes nothing.
    Reply refused = callAs(me, "PUT", "/users/" + std::to_string(me.id), [] {
        Json::Value b;
        b["avatar_id"] = 7;
        return b;
    }());
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.json["error"], AVATAR_NOT_OWNED);
    EXPECT_EQ(details().json["u"][0]["a"], 0);

    // 500 coins buy avatar 7 (200) once; a gem avatar beyond the 5 gems and a friend-coin one
    // with none are refused, the balances untouched.
    const int coins = balances()["cr"][0].asInt();
    Reply bought = callAs(me, "PUT", "/buy_item/" + seven["i_id"].asString());
    ASSERT_EQ(bought.status, 200) << bought.body;
    EXPECT_EQ(bought.json["cr"][0], coins - 200);
    EXPECT_EQ(bought.json["i"][0]["id"], seven["i_id"]);
    EXPECT_TRUE(avatarEntry(7)["a"].asBool());
    EXPECT_EQ(callAs(me, "PUT", "/buy_item/" + seven["i_id"].asString()).json["error"], ITEM_ALREADY_OWNED);
    for (int id : {21, 36}) {
        Reply shortOf = callAs(me, "PUT", "/buy_item/" + avatarEntry(id)["i_id"].asString());
        EXPECT_EQ(shortOf.status, 409) << id;
        EXPECT_EQ(shortOf.json["error"], NOT_ENOUGH_CREDITS) << id;
    }
    EXPECT_EQ(balances()["cr"], bought.json["cr"]);

    // Now it can be chosen, and other players see it; the social picture is avatar 0.
    Json::Value choose;
    choose["avatar_id"] = 7;
    choose["use_fb_avatar"] = false;
    ASSERT_EQ(callAs(me, "PUT", "/users/" + std::to_string(me.id), choose).status, 200);
    EXPECT_EQ(details().json["u"][0]["a"], 7);
    Json::Value social;
    social["use_fb_avatar"] = true;
    ASSERT_EQ(callAs(me, "PUT", "/users/" + std::to_string(me.id), social).status, 200);
    EXPECT_EQ(details().json["u"][0]["a"], 0);
}

TEST_F(ShopRoutesTest, BoostPackagesAreBoughtIntoTheStockWithinTheBalances) {
    const Reply list = callAs(me, "GET", "/boosts");
    ASSERT_EQ(list.status, 200) << list.body;
    ASSERT_EQ(list.json.size(), 9u);
    for (const Json::Value& boost : list.json) {
        EXPECT_GE(boost["t"].asInt(), 0);
        EXPECT_LE(boost["t"].asInt(), 2);
        EXPECT_GT(boost["v"].asInt(), 0);
    }
    const Json::Value start = balances();
    // 2001: 5 extended guidelines for 100 coins; 2007: 5 rebound ones for 2 gems.
    Reply coins = callAs(me, "PUT", "/buy_boost/2001");
    ASSERT_EQ(coins.status, 200) << coins.body;
    EXPECT_EQ(coins.json["bt"][0], start["bt"][0].asInt() + 5);
    EXPECT_EQ(coins.json["cr"][0], start["cr"][0].asInt() - 100);
    Reply gems = callAs(me, "PUT", "/buy_boost/2007");
    ASSERT_EQ(gems.status, 200) << gems.body;
    EXPECT_EQ(gems.json["bt"][2], start["bt"][2].asInt() + 5);
    EXPECT_EQ(gems.json["cr"][2], start["cr"][2].asInt() - 2);
    // Friend coins the player lacks, an unknown package: refused, nothing changed.
    EXPECT_EQ(callAs(me, "PUT", "/buy_boost/2006").status, 409);
    EXPECT_EQ(callAs(me, "PUT", "/buy_boost/1999").status, 404);
    EXPECT_EQ(balances()["bt"], gems.json["bt"]);
    EXPECT_EQ(balances()["cr"], gems.json["cr"]);
}

}  // namespace
}  // namespace server
