// The store bridge: purchase outcomes as notifications, owned items with their retries and the
// consumed-list check against a scripted game server, item details for the request that asked,
// and the failure texts by store type.
#include "net/platform/PurchaseHelper.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include <thread>
#include <vector>

#include "core/NotificationQueue.h"
#include "core/PointerWrapper.h"
#include "engine/base/Director.h"
#include "engine/event/NotificationCenter.h"
#include "java/FakeJava.h"
#include "net/ServerClientFixture.h"
#include "net/platform/PlatformHelper.h"
#include "ui/BasicScreen.h"

namespace pool {
namespace {

using java::JavaRegistry;
using testing::parseJson;
using testing::TestPeer;

// Registering a fake Java method and removing it both name the class, the method and its
// signature. All three must match, so the tests share these class paths.
const std::string ADAPTER = java::classPath("billing/PurchaseAdapter");
const std::string ACTIVITY = java::classPath("QMActivity");

// One notification as the observer saw it. The value is a copy made during delivery, so a test can
// read it later, and it stays null when no PointerWrapper came along. The object pointer is not
// owned and only serves to compare identities.
struct Posted {
    std::string name;
    engine::Ref* object = nullptr;
    Json::Value value;
};

class PurchaseHelperTest : public testing::ServerClientFixture {
  protected:
    // Carries no behaviour: its address identifies the observers, so TearDown can remove them all
    // in one call.
    struct Target : engine::Ref {};

    void SetUp() override {
        ServerClientFixture::SetUp();
        bridge = PurchaseHelper::getInstance();
        // Type 1 is the store that the tests below see as "google", both in the text keys and in
        // the platform parameter of /purchases.
        java::registerValue(ACTIVITY, "getStoreType", "()I", int32_t(1));
        java::registerValue(ADAPTER, "fetchOwnedItems", "()V", {});
        java::registerValue(ADAPTER, "setConsumedList", "(Ljava/lang/String;)V", {});
        // "has_purchasedp1" is "has_purchased" with the product id p1 appended. Product-specific
        // names have to be observed one by one, so a test with another product needs its name
        // added here.
        for (const char* name : {"owned_items_fetched", "owned_items_fetch_failed", "has_purchased", "has_purchasedp1",
                                 "failed_purchase", "has_cancelled"})
            engine::NotificationCenter::getInstance()->addObserver(
                &target,
                [this, name](engine::Ref* object) {
                    Posted p{name, object, Json::Value()};
                    // The cast result decides whether there is a payload. The cast after it is
                    // unchecked, so a wrapper sent under these names has to hold a Json::Value.
                    if (auto* wrapper = dynamic_cast<PointerWrapper*>(object))
                        p.value = *static_cast<Json::Value*>(wrapper->getValue());
                    posted.push_back(p);
                },
                name);
    }

    void TearDown() override {
        // The observers capture this fixture and the notification center is reached through a
        // global instance, so they must go before the fixture is destroyed.
        engine::NotificationCenter::getInstance()->removeAllObservers(&target);
        ServerClientFixture::TearDown();
    }

    // Dispatches the queue first, then lists what has arrived since posted was last cleared.
    // Calling it again loses nothing, which lets tests use it as a polling condition.
    std::vector<std::string> names() {
        NotificationQueue::postAll();
        std::vector<std::string> result;
        for (const Posted& p : posted) result.push_back(p.name);
        return result;
    }

    // The Java layer reports on a thread of its own; the bridge works on the next frame.
    static void reportOwned(const std::string& text) {
        // The join makes sure the report has been handed over before the frame that handles it.
        // That frame lasts zero seconds, so it takes nothing off the retry delay.
        std::thread([text] {
            Java_com_quillmoor_common_billing_PurchaseAdapter_ownedItemsFetched(nullptr, nullptr, text.c_str());
        }).join();
        engine::Director::getInstance()->stepFrame(0.0f);
    }
    static void step(float seconds) { engine::Director::getInstance()->stepFrame(seconds); }
    static size_t javaCalls(const char* method) { return JavaRegistry::getInstance().callsTo(method).size(); }

    // Builds one owned item. The record is serialised to text and stored as a string under "data",
    // so its ids can only be reached by parsing a second time. For example, owned("o1", "p1") has
    // the signature "sig-o1" and the purchase token "token-o1" inside the data.
    static std::string owned(const std::string& orderId, const std::string& productId) {
        Json::Value record(Json::objectValue);
        record["orderId"] = orderId;
        record["productId"] = productId;
        record["purchaseToken"] = "token-" + orderId;
        Json::Value item(Json::objectValue);
        item["data"] = Json::writeString(Json::StreamWriterBuilder(), record);
        item["signature"] = "sig-" + orderId;
        return Json::writeString(Json::StreamWriterBuilder(), item);
    }

    Target target;
    PurchaseHelper* bridge = nullptr;
    std::vector<Posted> posted;
};

TEST_F(PurchaseHelperTest, PurchaseReportsBecomeTheirNotifications) {
    struct Case {
        const char* data;
        const char* signature;
        std::vector<std::string> expected;
    };
    // Empty data means cancelled. Data that is not JSON, or is JSON but not an object such as 5,
    // means failed even with a signature. The expected order counts: the product's own
    // notification comes before the general one.
    const Case cases[] = {
        {"", "", {"has_cancelled"}},
        {R"({"productId": "p1", "orderId": "o1"})", "", {"has_purchasedp1", "has_purchased"}},
        {"not a record", "sig", {"failed_purchase"}},
        {"5", "sig", {"failed_purchase"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        posted.clear();
        // Called from another thread, as Java would do. No frame is stepped afterwards: draining
        // the queue in names() is enough for purchase reports, unlike owned items.
        std::thread([&c] {
            Java_com_quillmoor_common_billing_PurchaseAdapter_purchaseComplete(nullptr, nullptr, c.data, c.signature);
        }).join();
        EXPECT_EQ(names(), c.expected);
    }
}

TEST_F(PurchaseHelperTest, BothPurchaseNotificationsCarryTheSameRecord) {
    bridge->purchaseComplete(R"({"productId": "p1", "orderId": "o1"})", "");
    ASSERT_EQ(names(), (std::vector<std::string>{"has_purchasedp1", "has_purchased"}));
    EXPECT_EQ(posted[0].object, posted[1].object);
    // The report stays an unparsed string under "data", while its product id is also lifted to the
    // top level. Comparing parsed values keeps member order out of the check.
    EXPECT_EQ(posted[0].value, parseJson(R"({"data": "{\"productId\": \"p1\", \"orderId\": \"o1\"}",
                                            "signature": "", "productId": "p1"})"));
    EXPECT_EQ(posted[1].value, posted[0].value);
}

// One fetch and four retries make five calls to Java. The fifth useless report ends the series
// with a single failure notification.
TEST_F(PurchaseHelperTest, FiveEmptyReportsMakeFourRetriesAndThenTheFailure) {
    bridge->fetchOwnedItems();
    EXPECT_EQ(javaCalls("fetchOwnedItems"), 1u);
    for (int report = 1; report <= 4; ++report) {
        SCOPED_TRACE(report);
        // Broken JSON and JSON that is not an object use up a retry just as an empty report does.
        reportOwned(report == 2 ? "{not json" : report == 3 ? "[1, 2]" : "");
        // The delay is half a second: after 0.4 the count has not moved, after 0.6 it has. For
        // report 1 that is one call, then two.
        step(0.4f);
        EXPECT_EQ(javaCalls("fetchOwnedItems"), size_t(report)) << "half a second later";
        step(0.2f);
        EXPECT_EQ(javaCalls("fetchOwnedItems"), size_t(report + 1));
        EXPECT_TRUE(names().empty());
    }
    reportOwned("");
    // Twice the retry delay passes, so a fifth retry would show up in the count.
    step(1.0f);
    EXPECT_EQ(javaCalls("fetchOwnedItems"), 5u);
    EXPECT_EQ(names(), std::vector<std::string>{"owned_items_fetch_failed"});
}

// The retry must not be tied to the screen that was current when it was scheduled, or replacing
// that screen would cancel it and the fetch would never finish.
TEST_F(PurchaseHelperTest, TheRetryOutlivesTheViewThatWasCurrent) {
    BasicScreen* view = BasicScreen::create("");
    view->showAsScene();
    step(0.0f);
    bridge->fetchOwnedItems();
    reportOwned("");
    // Another view replaces it before the retry is due.
    BasicScreen::create("")->showAsScene();
    step(0.0f);
    step(0.6f);
    EXPECT_EQ(javaCalls("fetchOwnedItems"), 2u);
    // An empty object is a valid answer from a player who owns nothing, so it succeeds, whereas an
    // empty text asks for a retry.
    reportOwned(R"({})");
    EXPECT_EQ(names(), std::vector<std::string>{"owned_items_fetched"});
}

// A missing Java method is final: the failure is queued inside the call, with no retry and no
// frame needed.
TEST_F(PurchaseHelperTest, WithoutTheStoresMethodTheFetchFailsAtOnce) {
    JavaRegistry::getInstance().unregisterMethod(ADAPTER, "fetchOwnedItems", "()V");
    bridge->fetchOwnedItems();
    EXPECT_EQ(names(), std::vector<std::string>{"owned_items_fetch_failed"});
}

TEST_F(PurchaseHelperTest, ItemsTheServerReportsConsumedAreLeftOut) {
    java::registerValue(ADAPTER, "shouldUpdateConsumedList", "()Z", true);
    // The replies are used in order, one for each of the first three fetches: o1 consumed, nothing
    // consumed, and a refused check.
    peer.script("GET", "/purchases", {{200, R"({"o": ["o1"]})"}, {200, "{}"}, {422, R"({"error": 10106})"}});
    // The outer keys a and b differ from the product ids, which shows whether the result was
    // stored again under the ids.
    const std::string items = R"({"a": )" + owned("o1", "p1") + R"(, "b": )" + owned("o2", "p2") + "}";

    bridge->fetchOwnedItems();
    reportOwned(items);
    // The check is a request to the peer, so the notification takes several frames. The condition
    // also drains the queue on each pass.
    ASSERT_TRUE(TestPeer::stepUntil([&] { return !names().empty(); }));
    ASSERT_EQ(names(), std::vector<std::string>{"owned_items_fetched"});
    // This refers into posted and must not be used once posted is cleared below.
    const Json::Value& kept = posted[0].value;
    EXPECT_EQ(kept.getMemberNames(), std::vector<std::string>{"p2"}) << "stored under the record's product id";
    EXPECT_EQ(kept["p2"]["signature"].asString(), "sig-o2");
    ASSERT_EQ(peer.received("/purchases").size(), 1u);
    EXPECT_EQ(peer.received("/purchases")[0].params.find("platform")->second, "google");
    // The consumed order ids go back to Java once, as the text of a JSON array.
    auto consumed = JavaRegistry::getInstance().callsTo("setConsumedList");
    ASSERT_EQ(consumed.size(), 1u);
    EXPECT_EQ(parseJson(std::get<std::string>(consumed[0].args[0])), parseJson(R"(["o1"])"));
    EXPECT_EQ(*bridge->getOwnedItems(), kept);

    // No "o": nothing was consumed.
    posted.clear();
    bridge->fetchOwnedItems();
    reportOwned(items);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return !names().empty(); }));
    // Nothing is left out, yet the items are still stored by product id because the check took
    // place.
    EXPECT_EQ(posted[0].value.getMemberNames(), (std::vector<std::string>{"p1", "p2"}));

    // The check failing fails the fetch.
    posted.clear();
    bridge->fetchOwnedItems();
    reportOwned(items);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return !names().empty(); }));
    EXPECT_EQ(names(), std::vector<std::string>{"owned_items_fetch_failed"});

    // Without the store asking for the list, the items go out as reported.
    posted.clear();
    // With the check switched off the outer keys a and b survive, and the request count stays at
    // three.
    java::registerValue(ADAPTER, "shouldUpdateConsumedList", "()Z", false);
    bridge->fetchOwnedItems();
    reportOwned(items);
    EXPECT_EQ(names(), std::vector<std::string>{"owned_items_fetched"});
    EXPECT_EQ(posted[0].value.getMemberNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(peer.count("/purchases"), 3u);
}

TEST_F(PurchaseHelperTest, ItemDetailsReachTheRequestThatAskedForThem) {
    java::registerValue(ADAPTER, "fetchItemDetails", "(Ljava/lang/String;)V", {});
    std::vector<std::pair<std::string, RequestStatus>> seen;
    // Labels each callback with its caller and the first product in the details, as in
    // "shop:coins", or "-" when the details are not an object. An object without members would
    // make at(0) throw.
    auto record = [&seen](const char* who) {
        return [&seen, who](RequestStatus status, const Json::Value& details) {
            seen.emplace_back(std::string(who) + ":" + (details.isObject() ? details.getMemberNames().at(0) : "-"),
                              status);
        };
    };
    bridge->fetchItemDetails(parseJson(R"(["coins"])"), record("shop"));
    bridge->fetchItemDetails(parseJson(R"(["tickets"])"), record("wheel"));
    EXPECT_EQ(parseJson(std::get<std::string>(JavaRegistry::getInstance().callsTo("fetchItemDetails")[0].args[0])),
              parseJson(R"(["coins"])"));

    auto report = [](const char* text) {
        std::thread([text] {
            Java_com_quillmoor_common_billing_PurchaseAdapter_itemDetailsFetched(nullptr, nullptr, text);
        }).join();
        step(0.0f);
    };
    // The answers come in the reverse order of the requests, so only matching by product id can
    // deliver them correctly.
    report(R"({"tickets": {"productId": "tickets", "title": "T", "price": "1", "price_currency_code": "EUR"}})");
    report(R"({"coins": {"productId": "coins", "title": "C", "price": "2", "price_currency_code": "EUR"}})");
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, RequestStatus>>{{"wheel:tickets", RequestStatus::SUCCESS},
                                                                        {"shop:coins", RequestStatus::SUCCESS}}));

    // Failed reports go to the oldest request; one that finds none is dropped.
    seen.clear();
    // Both requests name the same product, so only their age tells them apart: the empty report
    // goes to a, "null" to b, and "{}" finds nobody waiting.
    bridge->fetchItemDetails(parseJson(R"(["coins"])"), record("a"));
    bridge->fetchItemDetails(parseJson(R"(["coins"])"), record("b"));
    report("");
    report("null");
    report("{}");
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, RequestStatus>>{{"a:-", RequestStatus::FAILED},
                                                                        {"b:-", RequestStatus::FAILED}}));

    // No store to ask: the caller hears at once.
    seen.clear();
    JavaRegistry::getInstance().unregisterMethod(ADAPTER, "fetchItemDetails", "(Ljava/lang/String;)V");
    bridge->fetchItemDetails(parseJson(R"(["coins"])"), record("c"));
    // The callback may come in this frame rather than inside the call.
    step(0.0f);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, RequestStatus>>{{"c:-", RequestStatus::FAILED}}));
}

TEST_F(PurchaseHelperTest, TheFailureTextDependsOnTheStoreAndTheAccount) {
    struct Case {
        int32_t storeType;
        std::optional<bool> account;  // nothing: the Java method is missing
        const char* key;
    };
    // The key joins the store's name and the account state. Types 4 and 0 have no name here, which
    // leaves two underscores in a row, and a missing account method counts as no account.
    const Case cases[] = {
        {1, true, "msg_purchase_google_connect_failed"}, {1, false, "msg_purchase_google_no_account"},
        {2, true, "msg_purchase_amazon_connect_failed"}, {3, false, "msg_purchase_samsung_no_account"},
        {4, true, "msg_purchase__connect_failed"},       {0, std::nullopt, "msg_purchase__no_account"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        addText(c.key, "en", std::string("text of ") + c.key);
        // The type is reset for each case so that the one registered next is read, not the one
        // from the case before.
        resetStoreTypeForTests();
        java::registerValue(ACTIVITY, "getStoreType", "()I", c.storeType);
        if (c.account)
            java::registerValue(ADAPTER, "hasPurchasableAccount", "()Z", *c.account);
        else
            JavaRegistry::getInstance().unregisterMethod(ADAPTER, "hasPurchasableAccount", "()Z");
        EXPECT_EQ(bridge->getFailureMessage(), std::string("text of ") + c.key);
    }
}

}  // namespace
}  // namespace pool
