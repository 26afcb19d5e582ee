// The bank: cue purchases, boost uses with 33003, the viewed xp, pack crediting checked against the
// store's signature and credited once per order, and the cue pictures, all over loopback.
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <thread>

#include "physics/Levels.h"
#include "server/ErrorCode.h"
#include "tests/server/ServerFixture.h"

namespace server {
namespace {

// Stands in for the store: each test gets a key pair of its own, hands the server the public half
// and signs purchase records with the secret half. A fresh guest is signed up as well, and the
// helpers send whatever account session names at the time of the call.
class EconomyRoutesTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // sodium_init answers 0 the first time and 1 once the library is ready, so the later tests
        // of one process get 1; only a negative value is a failure.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey, secretKey);
        // The temporary stream closes at the end of the statement, so the key is wholly on disk
        // before the server starts again.
        std::ofstream(dir + "/store.pub") << base64(publicKey, crypto_sign_PUBLICKEYBYTES) << "\n";
        std::filesystem::create_directories(dir + "/content/cue");
        std::ofstream(dir + "/content/cue/3.png", std::ios::binary) << "\x89PNG picture of cue 3";
        // The key file and the content directory are settings of the server, so it is stopped,
        // given both and started again. The guest signs up only after that, with the server the
        // test will talk to.
        stop();
        settings.purchaseKeyFile = dir + "/store.pub";
        settings.contentPath = dir + "/content";
        start();
        const Reply guest = signUpGuest();
        session = guest.json["auth_token"].asString();
        userId = guest.json["id"].asInt64();
        ASSERT_FALSE(session.empty());
    }

    // The encoded length counts the closing NUL, which the last resize cuts off: a 32-byte key
    // needs 45 characters of room and gives 44 of text.
    static std::string base64(const unsigned char* bytes, size_t length) {
        std::string text(sodium_base64_encoded_len(length, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_ORIGINAL);
        text.resize(text.size() - 1);
        return text;
    }
    // The signature covers the exact bytes of data, so the text sent must be the text signed, down
    // to its spacing and the order of its fields.
    std::string sign(const std::string& data) const {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                             secretKey);
        return base64(signature, sizeof signature);
    }
    // The JSON is put together by hand so that the same arguments give the same bytes each time.
    // Nothing is escaped, so an order or a product must hold no quote or backslash. Order "t-1"
    // gets the purchase token "t-t-1".
    static std::string record(const std::string& order, const std::string& product) {
        return R"({"orderId":")" + order + R"(","productId":")" + product + R"(","purchaseToken":"t-)" + order + R"("})";
    }
    // The body is taken by value, so the caller's own object stays without a token. The token is
    // read from session at the call: a body built before a test changes session still speaks for
    // the earlier account.
    Json::Value signedIn(Json::Value body = Json::Value(Json::objectValue)) const {
        body["auth_token"] = session;
        return body;
    }
    // Sends a pack the way a device does after paying. An empty signature means "sign this record
    // properly", so a test that wants a bad one must pass some other text.
    Reply credit(const std::string& path, const std::string& order, const std::string& product,
                 const std::string& signature = "") {
        Json::Value body = signedIn();
        body["item"] = product;
        body["order_id"] = order;
        body["data"] = record(order, product);
        body["signature"] = signature.empty() ? sign(record(order, product)) : signature;
        body["platform"] = 1;
        return post(path, body);
    }
    Json::Value config() { return get("/config_updates_all", {{"auth_token", session}}).json; }

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    // Tests put another guest's token here to act as that guest and put the first one back
    // afterwards; userId stays the first guest's throughout.
    std::string session;
    long long userId = 0;
};

TEST_F(EconomyRoutesTest, ACueIsBoughtOnceWithEnoughCoinsFromItsLevelOn) {
    const Json::Value start = config()["cr"];
    ASSERT_EQ(start.size(), 3u);
    // Cue 2 (item 102) costs 500 coins from level 2 on; cue 3 (item 103) 1500 from level 5. A new
    // player is at level 1.
    Reply early = put("/buy_item/102", signedIn());
    EXPECT_EQ(early.status, 409) << early.body;
    EXPECT_EQ(early.json["error"], CUE_LEVEL_TOO_LOW);
    EXPECT_EQ(config()["cr"], start) << "a refusal takes nothing";
    // The player reaches level 5.
    const Json::Value boosts = config()["bt"];
    // The row repeats the balances just read, and only the xp differs from what the player had.
    // The values go in by column position: the user, three coin balances, three boost stocks, the
    // xp and three zeros.
    execOnFile("INSERT INTO bank VALUES (" + std::to_string(userId) + ", " + start[0].asString() + ", " +
               start[1].asString() + ", " + start[2].asString() + ", " + boosts[0].asString() + ", " +
               boosts[1].asString() + ", " + boosts[2].asString() + ", " + std::to_string(pool::Levels::xpOf(5)) +
               ", 0, 0, 0)");
    Reply bought = put("/buy_item/102", signedIn());
    ASSERT_EQ(bought.status, 200) << bought.body;
    EXPECT_EQ(bought.json["cr"][0], start[0].asInt() - 500);
    EXPECT_EQ(bought.json["i"][0]["id"], 102);
    EXPECT_EQ(bought.json["i"][0]["a"], true);
    EXPECT_EQ(config()["cr"], bought.json["cr"]) << "the configuration carries the bank's balances";
    // The configuration lists a cue by its own number, 2, where the shop sells it as item 102.
    for (const Json::Value& cue : config()["items"]["cl"]) {
        if (cue["id"] == 2) {
            EXPECT_EQ(cue["a"], true);
        }
    }

    struct Case {
        const char* path;
        int status, error;
    };
    // Each refusal has its own cause at level 5 after one purchase: 102 is owned by now, 103 is
    // open at this level but its 1500 coins are more than what is left, 104 needs a higher level,
    // and 999 is no item. The second case holds only while a new player starts with fewer than
    // 2000 coins.
    for (const Case& c : {Case{"/buy_item/102", 409, ITEM_ALREADY_OWNED}, Case{"/buy_item/103", 409, NOT_ENOUGH_CREDITS},
                          Case{"/buy_item/104", 409, CUE_LEVEL_TOO_LOW}, Case{"/buy_item/999", 404, ITEM_NOT_FOUND}}) {
        SCOPED_TRACE(c.path);
        Reply refused = put(c.path, signedIn());
        EXPECT_EQ(refused.status, c.status);
        EXPECT_EQ(refused.json["error"], c.error);
    }
    EXPECT_EQ(config()["cr"], bought.json["cr"]) << "refusals take nothing";
    // Without a body there is no token, and the request is refused before any question of price or
    // level.
    EXPECT_EQ(put("/buy_item/103").status, 401);
}

// Two guests who have done nothing yet are compared, one through its configuration and one through
// its sign-up answer, so the two answers must agree in full.
TEST_F(EconomyRoutesTest, SignInAnswersCarryTheBalancesTheBankHolds) {
    const Json::Value bank = config();
    Reply guest = signUpGuest();
    ASSERT_EQ(guest.status, 200) << guest.body;
    ASSERT_TRUE(guest.json["cr"].isArray());
    ASSERT_TRUE(guest.json["bt"].isArray());
    EXPECT_EQ(guest.json["cr"].size(), bank["cr"].size());
    EXPECT_EQ(guest.json["bt"], bank["bt"]) << "a fresh account starts with the same stocks";
    EXPECT_EQ(guest.json["cr"], bank["cr"]);
}

TEST_F(EconomyRoutesTest, BoostsAreUsedFromTheStockUntilNoneIsLeft) {
    Reply match = post("/start_match_with_bot", signedIn());
    ASSERT_EQ(match.status, 200) << match.body;
    const Json::Value matchId = match.json["id"];
    const int stock = config()["bt"][1].asInt();
    // With an empty stock the loop below would not run at all and the test would prove nothing
    // about spending.
    ASSERT_GT(stock, 0);

    Json::Value use = signedIn();
    use["match_id"] = matchId;
    use["boost"] = 1;
    // Each use answers with the stock after it: from a stock of 3 the answers would be 2, 1 and 0,
    // and the use after those is the refused one.
    for (int left = stock - 1; left >= 0; --left) {
        Reply used = post("/use_boost", use);
        ASSERT_EQ(used.status, 200) << used.body;
        EXPECT_EQ(used.json["bt"][1], left);
    }
    Reply none = post("/use_boost", use);
    EXPECT_EQ(none.status, 409);
    EXPECT_EQ(none.json["error"], 33003);
    EXPECT_EQ(none.json["bt"], config()["bt"]) << "the real counts";
    EXPECT_EQ(none.json["bt"][1], 0);

    struct Case {
        Json::Value matchId, boost;
        int status;
    };
    // The stocks are numbered 0 to 2, so 3 is out of range and "x" is no number; a null match is
    // malformed, while 987654 is well formed but names no match. The last two cases ask for boost
    // 0 because the stock of boost 1 is used up by now and could be refused for that instead.
    for (const Case& c : {Case{matchId, 3, 400}, Case{matchId, "x", 400}, Case{Json::Value(), 0, 400},
                          Case{987654, 0, 404}}) {
        Json::Value body = signedIn();
        body["match_id"] = c.matchId;
        body["boost"] = c.boost;
        EXPECT_EQ(post("/use_boost", body).status, c.status) << c.boost << " " << c.matchId;
    }
}

TEST_F(EconomyRoutesTest, ABoostIsUsedOnlyInAMatchInPlay) {
    Reply match = post("/start_match_with_bot", signedIn());
    ASSERT_EQ(match.status, 200) << match.body;
    const Json::Value before = config()["bt"];
    // A stock above zero makes sure that the refusal below comes from the finished match and not
    // from an empty stock.
    ASSERT_GT(before[0].asInt(), 0);
    // Given up before a shot: the match is over.
    ASSERT_EQ(put("/forfeit/" + match.json["id"].asString(), signedIn()).status, 200);
    Json::Value use = signedIn();
    use["match_id"] = match.json["id"];
    use["boost"] = 0;
    Reply refused = post("/use_boost", use);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.json["error"], ACTION_NOT_ALLOWED);
    EXPECT_EQ(config()["bt"], before) << "nothing spent";
}

TEST_F(EconomyRoutesTest, AStorePackIsCreditedOncePerOrder) {
    const int coins = config()["cr"][0].asInt();
    Reply first = credit("/buy_credits", "order-1", "com.quillmoor.pool.credits0_1");
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.json["order_id"], "order-1");
    // For coins "c" is the new balance, not the amount added, and so equals the first entry of
    // "cr".
    EXPECT_EQ(first.json["c"], coins + 2500);
    EXPECT_EQ(first.json["cr"][0], coins + 2500);

    // The same order again, also from another account, is refused and credits nothing.
    EXPECT_EQ(credit("/buy_credits", "order-1", "com.quillmoor.pool.credits0_1").status, 403);
    // The other guest sends the same record with a valid signature, so only the order's owner can
    // be the reason for the refusal.
    const std::string mine = session;
    session = signUpGuest().json["auth_token"].asString();
    EXPECT_EQ(credit("/buy_credits", "order-1", "com.quillmoor.pool.credits0_1").json["error"],
              PURCHASE_OF_ANOTHER_ACCOUNT);
    session = mine;
    EXPECT_EQ(config()["cr"][0], coins + 2500);
    // The credited order is on the consumed list.
    EXPECT_EQ(get("/purchases", {{"auth_token", session}}).json["o"][0], "order-1");

    // Two sends of one order at once: one credit.
    std::vector<int> statuses(4);
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i)
        senders.emplace_back([&, i] { statuses[i] = credit("/buy_credits", "order-2", "com.quillmoor.pool.credits2_0").status; });
    for (std::thread& t : senders) t.join();
    // The three that lose must get the same 403 as a late repeat; a server error from the
    // collision would fail the second count.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 403), 3);
    // This pack pays into the third balance, which starts at 5. Paid once it stands at 15; paid
    // for all four sends it would be 45.
    EXPECT_EQ(config()["cr"][2], 5 + 10) << "one gem pack";
}

// Keeping the purchase, claiming its order and paying the pack are one transaction: a crediting
// stopped before the payment keeps neither the purchase (which would have the device consume an
// order never paid) nor the claim, and the order is credited when sent again.
TEST_F(EconomyRoutesTest, ACreditingStoppedBeforeThePaymentKeepsNothing) {
    struct Case {
        const char* path;
        const char* order;
        const char* product;
        const char* paidInto;
    };
    const Case cases[] = {
        {"/buy_credits", "order-stopped-1", "com.quillmoor.pool.credits0_0", "bank"},
        {"/buy_tickets", "order-stopped-2", "pool_rebound_ticket", "tickets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The trigger makes the first insert into the table that receives the payment fail, so the
        // crediting breaks off at that very step. The table's name is joined into the text because
        // SQL takes no bound value there.
        execOnFile(std::string("CREATE TRIGGER stopped_before_the_payment BEFORE INSERT ON ") + c.paidInto +
                   " BEGIN SELECT RAISE(ABORT, 'stopped'); END;");
        EXPECT_EQ(credit(c.path, c.order, c.product).status, 500);
        EXPECT_EQ(get("/purchases", {{"auth_token", session}}).json["o"].size(), 0u);
        // The whole table is counted, not one order, so nothing may be credited in this test
        // before the loop ends.
        EXPECT_EQ(rowCount("credited_orders"), 0);
        // Dropped in each round, since the next one creates a trigger of the same name and the
        // orders sent again below must be able to pay.
        execOnFile("DROP TRIGGER stopped_before_the_payment;");
    }
    const int coins = config()["cr"][0].asInt();
    Reply credited = credit("/buy_credits", "order-stopped-1", "com.quillmoor.pool.credits0_0");
    ASSERT_EQ(credited.status, 200) << credited.body;
    EXPECT_EQ(credited.json["cr"][0], coins + 1000);
    EXPECT_EQ(credit("/buy_tickets", "order-stopped-2", "pool_rebound_ticket").json["t"][0], 5);
}

// An order belongs to the account that first kept it or was credited it: kept by the buyer, it
// cannot be credited to another account, and the buyer's own crediting still goes through.
TEST_F(EconomyRoutesTest, AnOrderIsCreditedOnlyToTheAccountThatHoldsIt) {
    const std::string product = "com.quillmoor.pool.credits0_1";
    // The purchase is only kept here, not credited. The platform goes as text, while credit sends
    // it as a number; both forms are accepted.
    Json::Value kept = signedIn();
    kept["data"] = record("order-7", product);
    kept["signature"] = sign(record("order-7", product));
    kept["platform"] = "1";
    ASSERT_EQ(post("/purchases", kept).status, 200);
    const std::string buyer = session;
    session = signUpGuest().json["auth_token"].asString();
    const int strangerCoins = config()["cr"][0].asInt();
    Reply stolen = credit("/buy_credits", "order-7", product);
    EXPECT_EQ(stolen.status, 403);
    EXPECT_EQ(stolen.json["error"], PURCHASE_OF_ANOTHER_ACCOUNT);
    EXPECT_EQ(config()["cr"][0], strangerCoins);
    // The refused crediting must not leave the order on the stranger's own list either.
    EXPECT_EQ(get("/purchases", {{"auth_token", session}}).json["o"].size(), 0u);
    session = buyer;
    const int coins = config()["cr"][0].asInt();
    Reply own = credit("/buy_credits", "order-7", product);
    EXPECT_EQ(own.status, 200) << own.body;
    EXPECT_EQ(config()["cr"][0], coins + 2500);
}

TEST_F(EconomyRoutesTest, RecordsThatDoNotHoldAreRefused) {
    const Json::Value before = config()["cr"];
    struct Case {
        const char* name;
        std::string path, order, product, signature;
        int status, error;
    };
    // A genuine signature by the store's key, but over the record of order o-9; sent with the
    // record of o-8 it must not hold.
    const std::string forged = sign(record("o-9", "com.quillmoor.pool.credits0_0"));
    const Case cases[] = {
        {"signed for another order", "/buy_credits", "o-8", "com.quillmoor.pool.credits0_0", forged, 403,
         PURCHASE_SIGNATURE_INVALID},
        {"not a signature", "/buy_credits", "o-8", "com.quillmoor.pool.credits0_0", "abc", 403,
         PURCHASE_SIGNATURE_INVALID},
        {"a ticket pack sent as credits", "/buy_credits", "o-7", "pool_wheel_spin", "", 400, PRODUCT_MISMATCH},
        {"a credit pack sent as tickets", "/buy_tickets", "o-6", "com.quillmoor.pool.credits0_0", "", 400,
         PRODUCT_MISMATCH},
        {"an unknown product", "/buy_credits", "o-5", "com.quillmoor.pool.credits0_9", "", 400, PRODUCT_MISMATCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last three cases carry an empty signature, which credit replaces with a proper one,
        // so it is the product that gets them refused and not the signature.
        Reply refused = credit(c.path, c.order, c.product, c.signature);
        EXPECT_EQ(refused.status, c.status);
        EXPECT_EQ(refused.json["error"], c.error);
    }
    Json::Value unreadable = signedIn();
    unreadable["data"] = "";
    EXPECT_EQ(post("/buy_credits", unreadable).status, 400);
    EXPECT_EQ(config()["cr"], before);
    // A refused order stays unclaimed: its real record is credited afterwards.
    EXPECT_EQ(credit("/buy_credits", "o-7", "com.quillmoor.pool.credits0_0").status, 200);
}

TEST_F(EconomyRoutesTest, TicketPacksAddTickets) {
    Reply first = credit("/buy_tickets", "t-1", "pool_rebound_ticket");
    ASSERT_EQ(first.status, 200) << first.body;
    // Unlike the coins' answer, "c" here is what this pack added for each kind of ticket, and "t"
    // is the total: after packs of 5 and 3 the second answer has "c" as 0 and 3 but "t" as 5 and
    // 3.
    EXPECT_EQ(first.json["c"], codes({5, 0}));
    Reply second = credit("/buy_tickets", "t-2", "pool_wheel_spin");
    EXPECT_EQ(second.json["c"], codes({0, 3}));
    EXPECT_EQ(second.json["t"], codes({5, 3}));
    EXPECT_EQ(credit("/buy_tickets", "t-2", "pool_wheel_spin").status, 403);
}

TEST_F(EconomyRoutesTest, WithoutTheStoresKeyNothingIsCredited) {
    stop();
    // The record is still signed with the right key, so the 503 comes from the server having no
    // key file to check it with.
    settings.purchaseKeyFile.clear();
    start();
    EXPECT_EQ(credit("/buy_credits", "o-1", "com.quillmoor.pool.credits0_0").status, 503);
}

TEST_F(EconomyRoutesTest, TheViewedXpIsTheCallersXp) {
    Reply viewed = put("/viewed_xp", signedIn());
    ASSERT_EQ(viewed.status, 200);
    EXPECT_EQ(viewed.json["vxp"], 0);
}

TEST_F(EconomyRoutesTest, CuePicturesAreServed) {
    auto c = client();
    auto picture = c->Get("/cue/3");
    // The result is empty when no answer came at all, and it must not be dereferenced then.
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(picture->body, "\x89PNG picture of cue 3");
    EXPECT_EQ(c->Get("/cue/4")->status, 404);
    // The escaped slash keeps the dots and the file name together as one name in the path; it gets
    // the same 404 as a cue without a picture.
    EXPECT_EQ(c->Get("/cue/..%2Fserver.db")->status, 404);
}

}  // namespace
}  // namespace server
