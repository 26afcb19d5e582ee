// Store packages: product ids, the texts of large amounts, and the crediting of one purchase
// from the store's answer to its outcome: sends, retries, the order-id check, 403, consumption,
// a cancelled purchase, against a scripted game server.
#include "model/PackageHelper.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include "core/PointerWrapper.h"
#include "engine/event/NotificationCenter.h"
#include "java/FakeJava.h"
#include "model/CreditsHelper.h"
#include "model/MatchController.h"
#include "model/TicketsHelper.h"
#include "net/ServerClientFixture.h"
#include "net/platform/PlatformHelper.h"
#include "net/platform/PurchaseHelper.h"

namespace pool {
namespace {

using java::JavaRegistry;
using testing::parseJson;
using testing::TestPeer;

const std::string ADAPTER = java::classPath("billing/PurchaseAdapter");
const std::string ACTIVITY = java::classPath("QMActivity");
// Tier 0, number 3. The helpers below use it as the product unless a test names another.
const char* const COINS_3 = "com.quillmoor.pool.credits0_3";

TEST(PackageIdsTest, PacksAreNamedByTierAndNumber) {
    EXPECT_TRUE(CreditsHelper::getCreditPackages(1).empty());
    EXPECT_TRUE(CreditsHelper::getCreditPackages(3).empty());
    EXPECT_TRUE(CreditsHelper::getCreditPackages(-1).empty());
    const std::vector<std::string> coins = CreditsHelper::getCreditPackages(0);
    ASSERT_EQ(coins.size(), 6u);
    EXPECT_EQ(coins.front(), "com.quillmoor.pool.credits0_0");
    EXPECT_EQ(coins.back(), "com.quillmoor.pool.credits0_5");
    // Tier 0's six packs come first and tier 2's six follow, so indexes 5 and 6 are the two sides
    // of the seam. The other tiers tried here have none.
    const std::vector<std::string> all = CreditsHelper::getAllCreditPackages();
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all[5], "com.quillmoor.pool.credits0_5");
    EXPECT_EQ(all[6], "com.quillmoor.pool.credits2_0");
    EXPECT_EQ(CreditsHelper::getCreditPackage(2, 4), "com.quillmoor.pool.credits2_4");
    EXPECT_STREQ(TicketsHelper::TICKET_PACKAGES[0], "pool_rebound_ticket");
    EXPECT_STREQ(TicketsHelper::TICKET_PACKAGES[1], "pool_wheel_spin");
}

TEST(PackageIdsTest, LargeAmountsAreShortened) {
    struct Case {
        int amount;
        const char* credits;
    };
    // Shortening starts at exactly 1000000 and drops the remainder instead of rounding: 1999999 /
    // 1000000 gives 1, hence "1m", and 2750000 gives "2m". Smaller and negative amounts are
    // written in full.
    for (const Case& c : {Case{0, "0"}, Case{-7, "-7"}, Case{999999, "999999"}, Case{1000000, "1m"},
                          Case{1999999, "1m"}, Case{2750000, "2m"}, Case{12345678, "12m"}})
        EXPECT_EQ(getCreditsDescription(c.amount), c.credits) << c.amount;
    EXPECT_EQ(getBoostDescription(999), "999");
    // Boosts shorten from 1000 on, and the plus sign is part of the text.
    EXPECT_EQ(getBoostDescription(1000), "1k+");
    EXPECT_EQ(getBoostDescription(0), "0");
}

// The Java store layer is faked: its calls are only recorded, and a test plays the store's part by
// calling purchaseComplete itself. Outcomes arrive as notifications and are collected in order, so
// a test can check both what was reported and that nothing more was.
class PackageHelperTest : public testing::ServerClientFixture {
  protected:
    struct Target : engine::Ref {};

    void SetUp() override {
        ServerClientFixture::SetUp();
        ServerRequest::setCurrentUserForTests(3);
        java::registerValue(ACTIVITY, "getStoreType", "()I", int32_t(1));
        // An empty value makes the call succeed without a result, so nothing comes back from the
        // store until the test reports a sale.
        java::registerValue(ADAPTER, "purchase", "(Ljava/lang/String;)V", {});
        java::registerValue(ADAPTER, "consume", "(Ljava/lang/String;)V", {});
        java::registerValue(ADAPTER, "fetchItemDetails", "(Ljava/lang/String;)V", {});
        for (const char* name : {PackageHelper::PACKAGE_PURCHASE_SUCCESS, PackageHelper::PACKAGE_PURCHASE_FAILURE})
            engine::NotificationCenter::getInstance()->addObserver(
                &target,
                [this, name](engine::Ref* object) {
                    // A notification without a response is recorded as status 0, which tells an
                    // ending that had no server answer to pass on from one that did.
                    auto* response = dynamic_cast<WebResponse*>(object);
                    outcomes.push_back({name, response ? response->getStatusCode() : 0});
                },
                name);
    }
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(&target);
        ServerClientFixture::TearDown();
    }

    static std::string record(const std::string& orderId, const std::string& productId = COINS_3) {
        Json::Value data(Json::objectValue);
        data["orderId"] = orderId;
        data["productId"] = productId;
        // The token is derived from the order id, so the list of consumed tokens shows which order
        // was consumed.
        data["purchaseToken"] = "token-" + orderId;
        data["userId"] = "store-user";
        return Json::writeString(Json::StreamWriterBuilder(), data);
    }
    // The store's report of a sale, as its Java layer makes it.
    static void storeSells(const std::string& orderId, const std::string& productId = COINS_3) {
        PurchaseHelper::getInstance()->purchaseComplete(record(orderId, productId), "sig-" + orderId);
    }
    static std::vector<std::string> consumed() {
        std::vector<std::string> tokens;
        for (const JavaRegistry::Call& call : JavaRegistry::getInstance().callsTo("consume"))
            tokens.push_back(std::get<std::string>(call.args.at(0)));
        return tokens;
    }
    // Waits for count outcomes and then settles a little longer, so that a second, unwanted report
    // would already be in the list when the test checks its size. The comma expression discards
    // settle's void result and yields true.
    bool ended(size_t count = 1) {
        // No view drains the notification queue here: the test does, frame by frame.
        auto drained = [&] {
            NotificationQueue::postAll();
            return outcomes.size() >= count;
        };
        return TestPeer::stepUntil(drained) && (settle(), true);
    }
    // The condition is never true, so this runs for its full 100 milliseconds. Tests use it before
    // asserting that something did not happen, since there is no event to wait for in that case.
    static void settle() {
        TestPeer::stepUntil(
            [] {
                NotificationQueue::postAll();
                return false;
            },
            0.0f, std::chrono::milliseconds(100));
    }
    void scriptCredits(std::vector<TestPeer::Reply> replies) { peer.script("POST", "/buy_credits", std::move(replies)); }

    struct Outcome {
        std::string name;
        long status;
        bool operator==(const Outcome& o) const { return name == o.name && status == o.status; }
    };
    Target target;
    std::vector<Outcome> outcomes;
};


// The whole path: purchase asks the store, the store reports the sale, the server confirms the
// same order id, the token is consumed, and one success is posted.
TEST_F(PackageHelperTest, AConfirmedPurchaseIsConsumedAndReportedOnce) {
    scriptCredits({{200, R"({"order_id": "o-1", "c": 1200})"}});
    CreditsHelper::purchase(COINS_3);
    ASSERT_EQ(JavaRegistry::getInstance().callsTo("purchase").size(), 1u);
    storeSells("o-1");
    ASSERT_TRUE(ended());
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].name, PackageHelper::PACKAGE_PURCHASE_SUCCESS);
    EXPECT_EQ(outcomes[0].status, 200);
    EXPECT_EQ(consumed(), std::vector<std::string>{"token-o-1"});
    EXPECT_EQ(MatchController::getInstance()->getStatus(), MatchController::INVALID);

    const Json::Value sent = parseJson(peer.received("/buy_credits")[0].body);
    EXPECT_EQ(sent["item"], COINS_3);
    EXPECT_EQ(sent["order_id"], "o-1");
    // The purchase record goes to the server as the very string the store handed over, not parsed
    // and written again.
    EXPECT_EQ(sent["data"], record("o-1"));
    EXPECT_EQ(sent["signature"], "sig-o-1");
    EXPECT_EQ(sent["platform"], 1);
    EXPECT_FALSE(sent.isMember("user_id")) << "only the second store names its user";

    // Another sale of the product later is no business of the ended package.
    storeSells("o-2");
    // Gives a wrong second request the time to reach the peer; without the wait, the count below
    // would hold even if one were on its way.
    settle();
    EXPECT_EQ(peer.count("/buy_credits"), 1u);
}

TEST_F(PackageHelperTest, CreditingEndsByTheServersAnswer) {
    struct Case {
        const char* name;
        std::vector<TestPeer::Reply> replies;
        size_t sends;
        Outcome outcome;
        bool consumed;
    };
    // A 200 is a success only if it names the order that was sent. A 400 or 409 is sent again, up
    // to five sends, and giving up reports status 0 instead of the last 400. A 403 is reported as
    // a failure yet still consumed, whereas a lost session ends after one send and leaves the
    // purchase unconsumed.
    const Case cases[] = {
        {"another order's confirmation", {{200, R"({"order_id": "o-other"})"}}, 1, {"package_purchase_failure", 200}, false},
        {"a confirmation without order", {{200, R"({"c": 5})"}}, 1, {"package_purchase_failure", 200}, false},
        {"refused (already credited)", {{403, R"({"error": 10610})"}}, 1, {"package_purchase_failure", 403}, true},
        {"a lost session", {{401, R"({"error": 10001})"}}, 1, {"package_purchase_failure", 401}, false},
        {"unreadable, five times", {{400, R"({"error": 10101})"}}, 5, {"package_purchase_failure", 0}, false},
        {"unreadable, then confirmed",
         {{400, R"({"error": 10101})"}, {409, "{}"}, {200, R"({"order_id": "o-9"})"}}, 3,
         {"package_purchase_success", 200}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        // The recorded Java calls outlive a case, so they are cleared here for consumed() to count
        // this case alone.
        JavaRegistry::getInstance().clearCalls();
        peer.script("POST", "/buy_credits", c.replies);
        // The peer's count runs on through all the cases, so the sends of one case are the
        // difference from this value.
        const size_t before = peer.count("/buy_credits");
        // Hands the record straight to the crediting step, without a preceding purchase() call.
        CreditsHelper::purchaseComplete(record("o-9"), "sig-o-9");
        ASSERT_TRUE(ended());
        EXPECT_EQ(peer.count("/buy_credits") - before, c.sends);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].name, c.outcome.name);
        EXPECT_EQ(outcomes[0].status, c.outcome.status);
        EXPECT_EQ(consumed().size(), c.consumed ? 1u : 0u);
    }
}

TEST_F(PackageHelperTest, AServerTheClientHandsToItsCentralHandlingEndsThePackage) {
    peer.script("GET", "/status", {200, R"({"status": "up"})"});
    // In contrast to the 400 and 409 above, a 500 is not retried by the package: one send, then
    // the failure.
    scriptCredits({{500, "{}"}});
    CreditsHelper::purchaseComplete(record("o-5"), "sig-o-5");
    ASSERT_TRUE(ended());
    EXPECT_EQ(peer.count("/buy_credits"), 1u) << "a write is not sent again";
    EXPECT_EQ(outcomes[0].name, PackageHelper::PACKAGE_PURCHASE_FAILURE);
    EXPECT_TRUE(consumed().empty()) << "the store keeps it for the next start";
}

TEST_F(PackageHelperTest, UnreadablePurchaseDataSendsNothing) {
    // Empty text, text that is not JSON, and valid JSON that is an array instead of an object:
    // each must end in a failure without a request.
    for (const char* data : {"", "not json", "[1, 2]"}) {
        SCOPED_TRACE(data);
        outcomes.clear();
        TicketsHelper::purchaseComplete(data, "sig");
        ASSERT_TRUE(ended());
        EXPECT_EQ(outcomes[0].name, PackageHelper::PACKAGE_PURCHASE_FAILURE);
        EXPECT_EQ(outcomes[0].status, 0) << "no object";
    }
    // Counted once after the loop, so it covers all three inputs.
    EXPECT_EQ(peer.count("/buy_tickets"), 0u);
}

TEST_F(PackageHelperTest, StoreFailuresAndCancellationsEndThePackage) {
    // A good confirmation stands ready although no request is expected, so a package still waiting
    // at the end would show up as a send and a second outcome.
    scriptCredits({{200, R"({"order_id": "o-1"})"}});
    CreditsHelper::purchase(COINS_3);
    PurchaseHelper::getInstance()->purchaseComplete("not a record", "sig");  // "failed_purchase"
    // No outcome is expected from an unreadable record here, so the test waits a fixed time
    // instead of calling ended(), which would run into its timeout.
    settle();
    EXPECT_TRUE(outcomes.empty()) << "the callers hear the store's failure themselves";

    CreditsHelper::purchase(COINS_3);
    // Empty data and signature are the cancelled case, and this one does post a failure, without a
    // response object.
    PurchaseHelper::getInstance()->purchaseComplete("", "");  // "has_cancelled"
    ASSERT_TRUE(ended());
    EXPECT_EQ(outcomes[0].name, PackageHelper::PACKAGE_PURCHASE_FAILURE);
    EXPECT_EQ(outcomes[0].status, 0);

    // Neither package waits any more: a sale afterwards is credited by nobody.
    storeSells("o-1");
    settle();
    EXPECT_EQ(peer.count("/buy_credits"), 0u);
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(PackageHelperTest, TicketPacksAreCreditedThroughTheirOwnCall) {
    // Replaces the store type registered in SetUp. The reset after it is needed so that a type
    // read earlier is not used again.
    java::registerValue(ACTIVITY, "getStoreType", "()I", int32_t(2));
    resetStoreTypeForTests();
    // The confirmation must name the order here too, but "c" is an array, where the credits answer
    // has a single number.
    peer.script("POST", "/buy_tickets", {200, R"({"order_id": "t-1", "c": [5, 0]})"});
    TicketsHelper::purchase("pool_rebound_ticket");
    storeSells("t-1", "pool_rebound_ticket");
    ASSERT_TRUE(ended());
    EXPECT_EQ(outcomes[0].name, PackageHelper::PACKAGE_PURCHASE_SUCCESS);
    const Json::Value sent = parseJson(peer.received("/buy_tickets")[0].body);
    // With store type 2 the "userId" from the purchase record is sent along as "user_id"; with
    // type 1 it is left out.
    EXPECT_EQ(sent["user_id"], "store-user");
    EXPECT_EQ(sent["platform"], 2);
    EXPECT_EQ(peer.count("/buy_credits"), 0u);
}

TEST_F(PackageHelperTest, AnUnknownStoreAddsNoPlatform) {
    // Type 0 stands for neither store. The purchase is still credited, only without "platform" and
    // "user_id".
    java::registerValue(ACTIVITY, "getStoreType", "()I", int32_t(0));
    resetStoreTypeForTests();
    scriptCredits({{200, R"({"order_id": "o-3"})"}});
    CreditsHelper::purchaseComplete(record("o-3"), "sig");
    ASSERT_TRUE(ended());
    const Json::Value sent = parseJson(peer.received("/buy_credits")[0].body);
    EXPECT_FALSE(sent.isMember("platform"));
    EXPECT_FALSE(sent.isMember("user_id"));
}

TEST_F(PackageHelperTest, DetailsAreAskedForTheTiersProducts) {
    // The callbacks stay empty because only the question put to the store is checked, not its
    // answer.
    CreditsHelper::fetchPackageDetails(2, [](RequestStatus, const Json::Value&) {});
    TicketsHelper::fetchPackageDetails([](RequestStatus, const Json::Value&) {});
    const auto calls = JavaRegistry::getInstance().callsTo("fetchItemDetails");
    ASSERT_EQ(calls.size(), 2u);
    // The product ids cross to Java as one string holding a JSON array, so it is parsed before its
    // entries are compared.
    const Json::Value gems = parseJson(std::get<std::string>(calls[0].args.at(0)));
    ASSERT_EQ(gems.size(), 6u);
    EXPECT_EQ(gems[0], "com.quillmoor.pool.credits2_0");
    // Both sides are parsed, so spacing in the JSON text does not matter, but the order of the two
    // ids does.
    EXPECT_EQ(parseJson(std::get<std::string>(calls[1].args.at(0))),
              parseJson(R"(["pool_rebound_ticket", "pool_wheel_spin"])"));
}

}  // namespace
}  // namespace pool
