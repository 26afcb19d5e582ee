// The phone's services end to end: the library's social client and store bridge, the desktop's
// sandbox social network and store behind the Java layer, and the real game server on loopback.
#include <gtest/gtest.h>
#include <json/writer.h>
#include <sodium.h>

#include <memory>
#include <string>
#include <vector>

#include "core/NotificationQueue.h"
#include "core/PointerWrapper.h"
#include "e2e/GameServerFixture.h"
#include "engine/event/NotificationCenter.h"
#include "java/desktop/DesktopSocial.h"
#include "java/desktop/DesktopStore.h"
#include "model/Player.h"
#include "net/Facebook.h"
#include "net/platform/PurchaseHelper.h"
#include "ui/BasicScreen.h"

namespace pool {
namespace {

using testing::Answer;
using testing::TestPeer;

// Runs the library's social and purchase calls against desktop adapters and the fixture's loopback
// server. A test first installs an adapter with startSocial() or startStore(), then makes library
// calls. Answers come back by two paths: through callbacks, which socialCall() and await() wait
// for, or as notifications, which listen() records in heard and hear() waits for. Because only
// notifications sent after listen() are recorded, it has to come before the call that causes them.
class ServicesFlowTest : public testing::GameServerFixture {
  protected:
    // Has no content of its own: its address identifies the observers, so that TearDown can remove
    // them all at once.
    struct Target : engine::Ref {};

    void SetUp() override {
        GameServerFixture::SetUp();
        // The graph address lies under the fixture's own server, so it can be built only after the
        // base SetUp; the revocation test posts to the same graph path.
        Facebook::getInstance()->setAddresses(baseUrl + "graph/", "https://pages.example/");
        BasicScreen::create("")->showAsScene();
    }

    void TearDown() override {
        // The observers hold this fixture's pointer and write to heard, so they go before anything
        // else is taken down.
        engine::NotificationCenter::getInstance()->removeAllObservers(&target);
        if (social)
            social->stop();
        if (store)
            store->stop();
        GameServerFixture::TearDown();
    }

    // Replaces the adapter the fixture holds. TearDown stops just the latest one, so a test that
    // changes profile stops the old one first. The session file has the same name whatever the
    // profile.
    void startSocial(const std::string& profile) {
        social = std::make_shared<java::DesktopSocial>(
            java::DesktopSocialSettings{baseUrl, profile, dataDir() + "social-session.json"});
        java::registerFacebookAdapter(social);
    }

    void startStore() {
        java::DesktopStoreSettings settings;
        settings.keyFile = storeKeyFile();
        settings.ownedFile = dataDir() + "owned.json";
        store = std::make_shared<java::DesktopStore>(settings);
        java::registerPurchaseAdapter(store);
    }

    // The last object of each notification heard.
    void listen(const std::vector<std::string>& names) {
        // The observer runs long after this loop, so it takes its own copy of the name.
        for (const std::string& name : names)
            engine::NotificationCenter::getInstance()->addObserver(
                &target,
                [this, name](engine::Ref* object) {
                    Json::Value value;
                    // A notification with no object, or one of another type, is recorded with a
                    // null value. The cast of the wrapped pointer is unchecked, so listen only to
                    // names whose wrapper holds a Json::Value. The value is copied, so the record
                    // does not depend on the sender's object.
                    if (auto* wrapper = dynamic_cast<PointerWrapper*>(object))
                        value = *static_cast<Json::Value*>(wrapper->getValue());
                    heard.emplace_back(name, value);
                },
                name);
    }
    // Entries are not cleared between waits: a second wait for a name already heard returns true
    // at once. A test that needs a repeat must tell the two apart itself.
    bool hear(const std::string& name) {
        return TestPeer::stepUntil([&] {
            NotificationQueue::postAll();
            for (const auto& entry : heard)
                if (entry.first == name)
                    return true;
            return false;
        });
    }
    // Gives the earliest record of the name, or a null value if there is none. The reference
    // points into heard, which may move its entries as it grows, so copy the value before stepping
    // on.
    const Json::Value& heardValue(const std::string& name) {
        for (const auto& entry : heard)
            if (entry.first == name)
                return entry.second;
        static const Json::Value none;
        return none;
    }

    struct AccountAnswer {
        int calls = 0;
        RequestStatus status = RequestStatus::SUCCESS;
        Json::Value json;
    };
    // Runs one account operation, given as a member pointer, and steps until its callback has
    // come. The wait looks at the call count because status starts as SUCCESS and would look like
    // a good answer if none came; that case is reported by the expectation. The JSON stays null
    // when the response is missing or of another type.
    AccountAnswer socialCall(void (Facebook::*operation)(const Facebook::AccountCallback&)) {
        AccountAnswer answer;
        (Facebook::getInstance()->*operation)([&answer](RequestStatus status, WebResponse* response) {
            ++answer.calls;
            answer.status = status;
            if (response && response->getType() == WebResponseType::JSON)
                answer.json = *static_cast<Json::Value*>(response->getData());
        });
        EXPECT_TRUE(TestPeer::stepUntil([&] { return answer.calls > 0; })) << "no answer";
        return answer;
    }

    // Posts straight to the server, past the store bridge, so a test can pair any data with any
    // signature.
    Answer sendPurchase(const std::string& data, const std::string& signature) {
        return await([&](ServerRequest::Callback callback) {
            Json::Value params(Json::objectValue);
            params["data"] = data;
            params["signature"] = signature;
            params["platform"] = "google";
            ServerRequest::requestServer("purchases", params, ServerRequest::Method::POST, callback);
        });
    }

    Target target;
    testing::EventRecorder events{{"authorisation_failed"}};
    std::vector<std::pair<std::string, Json::Value>> heard;
    std::shared_ptr<java::DesktopSocial> social;
    std::shared_ptr<java::DesktopStore> store;
};

TEST_F(ServicesFlowTest, ASocialSignInLinkAndUnlinkOnLoopback) {
    startSocial("Ann_Social");
    AccountAnswer signedIn = socialCall(&Facebook::login);
    ASSERT_EQ(signedIn.status, RequestStatus::SUCCESS) << signedIn.json;
    const int socialUser = ServerRequest::getCurrentUser();
    EXPECT_GT(socialUser, 0);
    EXPECT_EQ(signedIn.json["username"].asString(), "Ann_Social");

    // The kept session is checked against the network and names the profile.
    int relogins = 0;
    Facebook::getInstance()->relogin([&] { ++relogins; });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return relogins == 1; }));
    const std::string profileId = Facebook::getInstance()->getUserProperty(Facebook::USER_ID);
    EXPECT_FALSE(profileId.empty());

    // A guest links another profile, the sign-in then opens the guest's account, and unlinking
    // reports the server's refusal of a second unlink.
    Facebook::getInstance()->logout();
    Answer guest = await([](ServerRequest::Callback callback) { ServerRequest::signupGuest(callback); });
    const int guestId = ServerRequest::getCurrentUser();
    // The accounts must differ, or the later sign-in landing on guestId would not show that the
    // link decided it.
    ASSERT_NE(guestId, socialUser);
    BasicPlayer::addPlayer(Player::create(guestId, "Guest"));
    social->stop();
    startSocial("Bea_Social");
    AccountAnswer linked = socialCall(&Facebook::link);
    EXPECT_EQ(linked.status, RequestStatus::SUCCESS) << linked.json;
    EXPECT_FALSE(linked.json["facebook_id"].asString().empty());
    AccountAnswer again = socialCall(&Facebook::login);
    EXPECT_EQ(again.status, RequestStatus::SUCCESS);
    EXPECT_EQ(ServerRequest::getCurrentUser(), guestId);

    EXPECT_EQ(socialCall(&Facebook::unlink).status, RequestStatus::SUCCESS);
    EXPECT_EQ(socialCall(&Facebook::unlink).status, RequestStatus::FAILED);
}

TEST_F(ServicesFlowTest, ARevokedTokenEndsTheSessionOnTheNextCheck) {
    startSocial("Cleo_Social");
    ASSERT_EQ(socialCall(&Facebook::login).status, RequestStatus::SUCCESS);
    // The network revokes the token behind the desktop's back.
    Json::Value body;
    body["access_token"] = Facebook::getInstance()->getAccessToken();
    httplib::Client client("127.0.0.1", server().port());
    // The result is true for any HTTP answer, whatever its status; the proof that the token was
    // revoked is the event awaited below.
    ASSERT_TRUE(client.Post("/graph/sandbox/logout", Json::writeString(Json::StreamWriterBuilder(), body),
                            "application/json"));
    int relogins = 0;
    Facebook::getInstance()->relogin([&] { ++relogins; });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return events.drain().size() == 1; }));
    EXPECT_EQ(events.drain(), std::vector<std::string>{"authorisation_failed"});
    // The relogin callback stands for a session that held; for a refused one the event comes in
    // its place.
    EXPECT_EQ(relogins, 0);
}

TEST_F(ServicesFlowTest, AStorePurchaseIsKeptByTheServerAndAForgedOrAlteredOneIsRefused) {
    startStore();
    listen({"has_purchased", "failed_purchase", "has_cancelled", "owned_items_fetched"});
    ASSERT_EQ(await([](ServerRequest::Callback callback) { ServerRequest::signupGuest(callback); }).error, "");

    PurchaseHelper::getInstance()->purchase("com.quillmoor.pool.credits0_1");
    ASSERT_TRUE(hear("has_purchased"));
    // A copy, because later notifications are added to the same vector while this value is still
    // in use.
    const Json::Value bought = heardValue("has_purchased");
    EXPECT_EQ(bought["productId"].asString(), "com.quillmoor.pool.credits0_1");
    const std::string data = bought["data"].asString();
    const std::string signature = bought["signature"].asString();

    Answer kept = sendPurchase(data, signature);
    EXPECT_EQ(kept.error, "");
    EXPECT_EQ(kept.json["item"].asString(), "com.quillmoor.pool.credits0_1");

    std::string altered = data;
    // Both names are ten characters long, so credits0_1 becomes credits2_5 with the rest of the
    // record unchanged. The signature still belongs to the old bytes, hence the 403.
    altered.replace(altered.find("credits0_1"), 10, "credits2_5");
    EXPECT_EQ(sendPurchase(altered, signature).status, 403);
    // A record signed with a key that is not the store's.
    ASSERT_GE(sodium_init(), 0);
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    unsigned char forged[crypto_sign_BYTES];
    // Signs the altered bytes themselves, so the signature matches its content and the key alone
    // is wrong. This separates the check of the key from the check of the content above.
    crypto_sign_detached(forged, nullptr, reinterpret_cast<const unsigned char*>(altered.data()), altered.size(),
                         secretKey);
    // The length counts the closing zero: 64 signature bytes make 88 base64 characters, so 89 are
    // reserved and pop_back() then drops the zero, which must not be sent.
    std::string forgedText(sodium_base64_encoded_len(sizeof forged, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(forgedText.data(), forgedText.size(), forged, sizeof forged, sodium_base64_VARIANT_ORIGINAL);
    forgedText.pop_back();
    Answer refused = sendPurchase(altered, forgedText);
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(refused.error.empty());

    // The server has the one order; the store's owned items leave it out and the store drops it.
    PurchaseHelper::getInstance()->fetchOwnedItems();
    ASSERT_TRUE(hear("owned_items_fetched"));
    // An empty object differs from the null that heardValue() gives for a missing record or
    // payload, so this also shows that a real answer came.
    EXPECT_EQ(heardValue("owned_items_fetched"), Json::Value(Json::objectValue));
    EXPECT_FALSE(store->shouldUpdateConsumedList());

    // Each ending is awaited under a name not heard before in this test, so an earlier record
    // cannot satisfy the wait.
    store->setOutcome(java::DesktopStore::Outcome::CANCEL);
    PurchaseHelper::getInstance()->purchase("pool_wheel_spin");
    EXPECT_TRUE(hear("has_cancelled"));
    store->setOutcome(java::DesktopStore::Outcome::FAIL);
    PurchaseHelper::getInstance()->purchase("pool_wheel_spin");
    EXPECT_TRUE(hear("failed_purchase"));
}

TEST_F(ServicesFlowTest, TheStoreHasDetailsForEveryProductTheGameSells) {
    startStore();
    Json::Value ids(Json::arrayValue);
    for (const auto& product : java::DesktopStore::catalogue()) ids.append(product.id);
    // An unknown id among known ones must be left out of the answer without failing the whole
    // request.
    ids.append("no.such.product");
    RequestStatus status = RequestStatus::FAILED;
    Json::Value details;
    bool answered = false;
    PurchaseHelper::getInstance()->fetchItemDetails(ids, [&](RequestStatus s, const Json::Value& d) {
        status = s;
        details = d;
        answered = true;
    });
    ASSERT_TRUE(TestPeer::stepUntil([&] { return answered; }));
    EXPECT_EQ(status, RequestStatus::SUCCESS);
    // Six packs in each of two tiers make 12, and the ticket and the wheel spin make 14. Checked
    // before the loop, because indexing a missing id on a non-const value adds it and would change
    // the size.
    EXPECT_EQ(details.size(), 14u);
    for (int index = 0; index < 6; ++index)
        for (int tier : {0, 2}) {
            // Tier comes before index: tier 0 with index 1 gives credits0_1, the pack bought in
            // the purchase test.
            const std::string id = "com.quillmoor.pool.credits" + std::to_string(tier) + "_" + std::to_string(index);
            SCOPED_TRACE(id);
            EXPECT_FALSE(details[id]["title"].asString().empty());
            EXPECT_FALSE(details[id]["price"].asString().empty());
            EXPECT_EQ(details[id]["price_currency_code"].asString(), "EUR");
        }
    EXPECT_TRUE(details.isMember("pool_rebound_ticket"));
    EXPECT_TRUE(details.isMember("pool_wheel_spin"));
    // Asked with isMember, as indexing would create the very member that must be absent.
    EXPECT_FALSE(details.isMember("no.such.product"));
}

}  // namespace
}  // namespace pool
