// The phone's services on the local server: the sandbox social network and the game's social
// sign-in, link and unlink; the like and rating marks; store purchases, whose signature must hold.
#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>

#include "server/ErrorCode.h"
#include "tests/server/ServerFixture.h"

namespace server {
namespace {

// Tokens come from the sandbox routes under /graph and are then handed to the game's routes under
// /users, so the helpers cover both sides and a test carries the token across.
class ServiceRoutesTest : public ServerFixture {
protected:
    // The sandbox network's sign-in, as the desktop's social SDK calls it.
    Reply socialLogin(const std::string& name) {
        Json::Value body;
        body["name"] = name;
        auto c = client();
        return toReply(c->Post("/graph/sandbox/login", compact(body), "application/json"));
    }
    Reply socialLogout(const std::string& token) {
        Json::Value body;
        body["access_token"] = token;
        return toReply(client()->Post("/graph/sandbox/logout", compact(body), "application/json"));
    }
    Reply me(const std::string& token) {
        return toReply(client()->Get("/graph/me", httplib::Params{{"access_token", token}, {"fields", "id,name"}},
                                     httplib::Headers()));
    }
    // Sign-in expects the social token inside a "user" object, while the link and rename calls
    // below carry fb_access_token at the top level of the body.
    Reply signInWithSocial(const std::string& token) {
        Json::Value body;
        body["user"]["fb_access_token"] = token;
        body["user"]["language"] = "en";
        return post("/users/sign_in_facebook", body);
    }
    // The body is taken by value, so the session token goes into a copy. A caller can send the
    // same object again with another session, or without one, and no earlier auth_token is left in
    // it.
    static Json::Value withToken(const std::string& token, Json::Value body = Json::Value(Json::objectValue)) {
        body["auth_token"] = token;
        return body;
    }
};

TEST_F(ServiceRoutesTest, ASandboxProfileSignsInToItsOwnAccountUntilItsTokenIsRevoked) {
    Reply login = socialLogin("Ann_Social");
    ASSERT_EQ(login.status, 200);
    const std::string token = login.json["access_token"].asString();
    const std::string profile = login.json["id"].asString();
    ASSERT_FALSE(token.empty());
    // The lower-case spelling must find the profile made a moment ago. The name check below then
    // shows that this second login did not replace the first spelling.
    EXPECT_EQ(socialLogin("ann_social").json["id"].asString(), profile) << "one profile per name";

    Reply check = me(token);
    EXPECT_EQ(check.status, 200);
    EXPECT_EQ(check.json["id"].asString(), profile);
    EXPECT_EQ(check.json["name"].asString(), "Ann_Social");

    Reply first = signInWithSocial(token);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.json["username"].asString(), "Ann_Social");
    EXPECT_FALSE(first.json["auth_token"].asString().empty());
    // A fresh token for the same profile opens the same account: the account follows the profile
    // id, not the token that was used first.
    Reply again = signInWithSocial(socialLogin("Ann_Social").json["access_token"].asString());
    EXPECT_EQ(again.json["id"], first.json["id"]);

    // Logging out has to end the token on both sides. The sandbox reports it as an error object
    // with a code, the game's own route as a plain error value, which is why the two are read
    // differently.
    ASSERT_EQ(socialLogout(token).status, 200);
    Reply revoked = me(token);
    EXPECT_EQ(revoked.status, 400);
    EXPECT_EQ(revoked.json["error"]["code"], 190);
    Reply refused = signInWithSocial(token);
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.json["error"], Json::Value(SOCIAL_TOKEN_INVALID));
    EXPECT_EQ(me("").json["error"]["code"], 2500);
    // The refused names differ in kind: empty, a single letter, "guest" with digits, one with a
    // space, and one of 28 characters. Three letters are enough, as Bea shows in the next test.
    for (const char* name : {"", "x", "guest77", "has space", "far-too-long-a-name-for-this"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(socialLogin(name).status, 400);
    }
}

TEST_F(ServiceRoutesTest, ProfilePicturesArePngsOfTheAskedSize) {
    const std::string profile = socialLogin("Bea").json["id"].asString();
    auto picture = client()->Get("/graph/" + profile + "/picture?width=40&height=30");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    const std::string& png = picture->body;
    // The header fields read below end at byte 23, so a shorter body has to stop the test here
    // before it is indexed.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Reads four bytes with the highest first, as PNG stores its numbers: 00 00 00 28 in hex gives
    // 40. The cast to uint8_t comes first because char may be signed, and a byte of 0x80 or more
    // would otherwise spread its sign over the upper bits.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    // After the 8 signature bytes come the first chunk's length and type, 4 bytes each, so the
    // width starts at byte 16 and the height at 20.
    EXPECT_EQ(be32(16), 40u);
    EXPECT_EQ(be32(20), 30u);
    auto unknown = client()->Get("/graph/100000000999/picture");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
}

TEST_F(ServiceRoutesTest, LinkingAndUnlinkingTheSignedInAccount) {
    Reply guest = signUpGuest();
    const long long id = guest.json["id"].asInt64();
    const std::string session = guest.json["auth_token"].asString();
    const std::string token = socialLogin("Cleo").json["access_token"].asString();

    Json::Value link;
    link["id"] = static_cast<Json::Int64>(id + 1);
    link["fb_access_token"] = token;
    EXPECT_EQ(post("/users/link_facebook", withToken(session, link)).status, 403) << "another account's id";
    link["id"] = static_cast<Json::Int64>(id);
    Reply linked = post("/users/link_facebook", withToken(session, link));
    ASSERT_EQ(linked.status, 200) << linked.body;
    EXPECT_EQ(linked.json["facebook_id"], me(token).json["id"]);
    EXPECT_EQ(post("/users/link_facebook", withToken(session, link)).status, 200) << "the same pair again";
    EXPECT_EQ(signInWithSocial(token).json["id"].asInt64(), id) << "the profile opens the linked account";

    // Every answer that lists the player carries the link: the device takes the social id from
    // each one it merges, and an empty one would undo the link there.
    const Json::Value profile = linked.json["facebook_id"];
    auto listedSocialIds = [&]() {
        const httplib::Params signedIn{{"api", "20"}, {"auth_token", session}};
        httplib::Params details = signedIn;
        details.emplace("ids", std::to_string(id));
        std::vector<Json::Value> ids;
        for (const Reply& answer : {get("/matches", signedIn), get("/player_details", details),
                                    signInWithSocial(token), get("/conference/player_current_conference", signedIn)})
            for (const Json::Value& player : answer.json["u"])
                if (player["id"].asInt64() == id) ids.push_back(player["fb"]);
        return ids;
    };
    std::vector<Json::Value> listed = listedSocialIds();
    EXPECT_EQ(listed.size(), 4u) << "the matches, the details, the sign-in and the league";
    for (const Json::Value& fb : listed) EXPECT_EQ(fb, profile);

    link["fb_access_token"] = socialLogin("Dora").json["access_token"].asString();
    EXPECT_EQ(post("/users/link_facebook", withToken(session, link)).json["error"], Json::Value(SOCIAL_ALREADY_LINKED));
    Reply other = signUpGuest();
    Json::Value steal;
    steal["id"] = other.json["id"];
    steal["fb_access_token"] = token;
    EXPECT_EQ(post("/users/link_facebook", withToken(other.json["auth_token"].asString(), steal)).json["error"],
              Json::Value(SOCIAL_ACCOUNT_TAKEN));

    Json::Value rename;
    rename["fb_access_token"] = token;
    Reply renamed = post("/users/update_fb_display_name", withToken(session, rename));
    EXPECT_EQ(renamed.status, 200);
    EXPECT_EQ(renamed.json["username"].asString(), "Cleo");

    EXPECT_EQ(post("/users/unlink_facebook", withToken(session)).status, 200);
    const httplib::Params signedIn{{"api", "20"}, {"auth_token", session}};
    EXPECT_EQ(get("/matches", signedIn).json["u"][0]["fb"], "") << "unlinked";
    EXPECT_EQ(post("/users/unlink_facebook", withToken(session)).json["error"], Json::Value(SOCIAL_NOT_LINKED));
    EXPECT_EQ(post("/users/update_fb_display_name", withToken(session, rename)).json["error"],
              Json::Value(SOCIAL_NOT_LINKED));
    EXPECT_NE(signInWithSocial(token).json["id"].asInt64(), id) << "unlinked: the profile gets an account of its own";
    EXPECT_EQ(post("/users/unlink_facebook").status, 401);
}

// The account settings' questions: whether the account has a linked profile, and how many of
// its profile's friends play (only for the account's own profile).
TEST_F(ServiceRoutesTest, UserDetailsAndTheFriendsWhoPlay) {
    Reply guest = signUpGuest();
    const long long id = guest.json["id"].asInt64();
    const std::string session = guest.json["auth_token"].asString();
    Reply details = get("/user_details", {{"api", "20"}, {"auth_token", session}});
    ASSERT_EQ(details.status, 200) << details.body;
    EXPECT_EQ(details.json["id"].asInt64(), id);
    EXPECT_EQ(details.json["email"].asString(), "") << "a guest's placeholder address is not given out";
    EXPECT_FALSE(details.json["has_linked_facebook"].asBool());
    EXPECT_EQ(get("/user_details", {{"api", "20"}}).status, 401);

    const std::string token = socialLogin("Erin").json["access_token"].asString();
    Json::Value link;
    link["id"] = static_cast<Json::Int64>(id);
    link["fb_access_token"] = token;
    ASSERT_EQ(post("/users/link_facebook", withToken(session, link)).status, 200);
    EXPECT_TRUE(get("/user_details", {{"api", "20"}, {"auth_token", session}}).json["has_linked_facebook"].asBool());

    // Three friends: one plays (her profile opened an account), one never signed in to the game,
    // and the third is befriended twice; a stranger who plays does not count.
    auto befriend = [this, &token](const std::string& name) {
        Json::Value body;
        body["access_token"] = token;
        body["name"] = name;
        return toReply(client()->Post("/graph/sandbox/friends", compact(body), "application/json"));
    };
    // Fay and Gus are befriended by name before either has logged in to the sandbox. The later
    // login as Fay must reach the profile made here, or the ids compared below would differ.
    ASSERT_EQ(befriend("Fay").status, 200);
    ASSERT_EQ(befriend("Gus").status, 200);
    ASSERT_EQ(befriend("Gus").status, 200);
    EXPECT_EQ(befriend("Erin").status, 400) << "no profile befriends itself";
    // Fay opens her account after the friendship was made, so a list settled at befriending time
    // would miss her.
    const long long fay = signInWithSocial(socialLogin("Fay").json["access_token"].asString()).json["id"].asInt64();
    signInWithSocial(socialLogin("Hal").json["access_token"].asString());

    Json::Value ask;
    ask["fb_access_token"] = token;
    Reply friends = post("/friends_last_action_time", withToken(session, ask));
    ASSERT_EQ(friends.status, 200) << friends.body;
    // Exactly one entry proves that Gus, without an account, and Hal, with an account but no
    // friendship, are both left out. The checks below read entry 0 and need it to exist.
    ASSERT_EQ(friends.json["u"].size(), 1u) << friends.body;
    EXPECT_EQ(friends.json["u"][0]["id"].asInt64(), fay);
    EXPECT_EQ(friends.json["u"][0]["fb"], me(socialLogin("Fay").json["access_token"].asString()).json["id"]);
    EXPECT_GE(friends.json["u"][0]["lp"].asInt64(), 0) << "she signed in a moment ago";
    EXPECT_EQ(friends.json["u"][0]["n"], "Fay") << "her player record";

    // A friend is challenged by her social id; a sandbox friend who "plays" gets an account.
    Json::Value start;
    // The match is started with the profile id from the friends list, not with the account id that
    // the list gives beside it.
    start["facebook"] = friends.json["u"][0]["fb"];
    Reply started = post("/start_match_with_facebook", withToken(session, start));
    ASSERT_EQ(started.status, 200) << started.body;
    EXPECT_GT(started.json["id"].asInt64(), 0);
    start["facebook"] = "999999";
    EXPECT_EQ(post("/start_match_with_facebook", withToken(session, start)).status, 422);
    Json::Value plays;
    plays["access_token"] = token;
    plays["name"] = "Ivy";
    // This flag gives Ivy an account at once, so she counts as a player though no sign-in was sent
    // for her.
    plays["plays"] = true;
    ASSERT_EQ(toReply(client()->Post("/graph/sandbox/friends", compact(plays), "application/json")).status, 200);
    Reply more = post("/friends_last_action_time", withToken(session, ask));
    ASSERT_EQ(more.json["u"].size(), 2u) << more.body;
    EXPECT_EQ(more.json["u"][1]["n"], "Ivy");
    // The member has to be absent rather than zero, because zero is a value the check on Fay's
    // "lp" accepts for someone who has just signed in.
    EXPECT_FALSE(more.json["u"][1].isMember("lp")) << "she never signed in herself";

    // Someone else's token tells this account nothing; nor does a bad one.
    ask["fb_access_token"] = socialLogin("Hal").json["access_token"].asString();
    EXPECT_EQ(post("/friends_last_action_time", withToken(session, ask)).json["error"], Json::Value(SOCIAL_NOT_LINKED));
    ask["fb_access_token"] = "nonsense";
    EXPECT_EQ(post("/friends_last_action_time", withToken(session, ask)).json["error"],
              Json::Value(SOCIAL_TOKEN_INVALID));
    // Sent without withToken, so the body holds a social token but no session, and that alone is
    // not enough.
    EXPECT_EQ(post("/friends_last_action_time", ask).status, 401);
}

TEST_F(ServiceRoutesTest, LikeAndRatingMarksAreKeptPerAccount) {
    Reply guest = signUpGuest();
    const std::string session = guest.json["auth_token"].asString();
    // Comparing the member names as a whole shows that the answer holds "r" and nothing else.
    EXPECT_EQ(get("/users/has_rated", {{"auth_token", session}}).json.getMemberNames(), std::vector<std::string>{"r"});
    EXPECT_FALSE(get("/users/has_rated", {{"auth_token", session}}).json["r"].asBool());
    EXPECT_FALSE(get("/users/has_liked_facebook", {{"auth_token", session}}).json["l"].asBool());
    EXPECT_EQ(post("/users/rate", withToken(session)).status, 200);
    EXPECT_TRUE(get("/users/has_rated", {{"auth_token", session}}).json["r"].asBool());
    // Read again after the rating: the two marks are separate, and setting one must leave the
    // other unset.
    EXPECT_FALSE(get("/users/has_liked_facebook", {{"auth_token", session}}).json["l"].asBool());
    EXPECT_EQ(post("/users/like_facebook", withToken(session)).status, 200);
    EXPECT_TRUE(get("/users/has_liked_facebook", {{"auth_token", session}}).json["l"].asBool());
    // A new guest still reads as not having rated, so the mark belongs to the account and not to
    // the server.
    EXPECT_FALSE(get("/users/has_rated", {{"auth_token", signUpGuest().json["auth_token"].asString()}}).json["r"].asBool());
    EXPECT_EQ(get("/users/has_rated").status, 401);
    EXPECT_EQ(post("/users/rate").status, 401);
}

// The store's side of a purchase: a key pair, records and their signatures.
class PurchaseRoutesTest : public ServiceRoutesTest {
protected:
    // The base class has already started a server without this key, so it is stopped, given the
    // key file and started again. sodium_init returns 1 when the library is already initialised,
    // as happens from the second test in a process on, so only a negative result is a failure.
    void SetUp() override {
        ServiceRoutesTest::SetUp();
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey, secretKey);
        writeKey(dir + "/store.pub", publicKey);
        stop();
        settings.purchaseKeyFile = dir + "/store.pub";
        start();
    }

    static void writeKey(const std::string& path, const unsigned char* key) {
        std::ofstream(path) << base64(key, crypto_sign_PUBLICKEYBYTES) << "\n";
    }
    // The length libsodium reports includes the closing zero byte, which the last resize drops. A
    // 32-byte public key needs a buffer of 45 and leaves 44 characters; a 64-byte signature needs
    // 89 and leaves 88.
    static std::string base64(const unsigned char* bytes, size_t length) {
        std::string text(sodium_base64_encoded_len(length, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_ORIGINAL);
        text.resize(text.size() - 1);
        return text;
    }
    // The signature covers the exact bytes of the text and is kept apart from it, so a single
    // changed character in the record makes it fail.
    static std::string sign(const std::string& data, const unsigned char* key) {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(), key);
        return base64(signature, sizeof signature);
    }
    // Order GPA.1 for product p gives
    // {"orderId":"GPA.1","productId":"p","purchaseToken":"t-GPA.1"}. The values are pasted in
    // without escaping, so they must not contain quotes or backslashes.
    static std::string record(const std::string& order, const std::string& product) {
        return R"({"orderId":")" + order + R"(","productId":")" + product + R"(","purchaseToken":"t-)" + order + R"("})";
    }
    // The record travels as a string inside the JSON body, not as a nested object: writing it out
    // again could change spacing or member order, and the signature would no longer match.
    Reply buy(const std::string& session, const std::string& data, const std::string& signature) {
        Json::Value body;
        body["data"] = data;
        body["signature"] = signature;
        body["platform"] = "google";
        return post("/purchases", withToken(session, body));
    }
    // Gives the order ids kept for the session's account, an empty array when there are none.
    Json::Value orders(const std::string& session) {
        return get("/purchases", {{"auth_token", session}, {"platform", "google"}}).json["o"];
    }

    // Only the public half is written to a file for the server; the secret half stays here to sign
    // records as the store would.
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

TEST_F(PurchaseRoutesTest, OnlyARecordSignedByTheStoreIsKept) {
    const std::string session = signUpGuest().json["auth_token"].asString();
    const std::string data = record("GPA.1", "com.quillmoor.pool.credits0_2");
    Reply bought = buy(session, data, sign(data, secretKey));
    ASSERT_EQ(bought.status, 200) << bought.body;
    EXPECT_EQ(bought.json["order_id"].asString(), "GPA.1");
    EXPECT_EQ(bought.json["item"].asString(), "com.quillmoor.pool.credits0_2");
    EXPECT_EQ(buy(session, data, sign(data, secretKey)).status, 200) << "sent again: kept once";

    // A second key pair makes signatures that are well formed but come from someone other than the
    // store.
    unsigned char otherPublic[crypto_sign_PUBLICKEYBYTES], otherSecret[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(otherPublic, otherSecret);
    // Uses the order id already bought with a different product, and is sent below with the
    // signature of the first record.
    const std::string altered = record("GPA.1", "com.quillmoor.pool.credits2_5");
    // Signed with the right key below, so it gets past the signature check and fails on its
    // content: the order id is a number and the product is absent. That is why its error differs
    // from the other four.
    const std::string unreadable = "{\"orderId\": 5}";
    struct Case {
        const char* name;
        std::string data, signature;
        ErrorCode error;
    };
    const Case refused[] = {
        {"altered record", altered, sign(data, secretKey), PURCHASE_SIGNATURE_INVALID},
        {"forged signature", record("GPA.2", "pool_wheel_spin"), sign(record("GPA.2", "pool_wheel_spin"), otherSecret),
         PURCHASE_SIGNATURE_INVALID},
        {"no signature", record("GPA.3", "pool_wheel_spin"), "", PURCHASE_SIGNATURE_INVALID},
        {"garbage signature", record("GPA.3", "pool_wheel_spin"), "not*base64", PURCHASE_SIGNATURE_INVALID},
        {"signed but unreadable", unreadable, sign(unreadable, secretKey), PURCHASE_RECORD_INVALID},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        Reply reply = buy(session, c.data, c.signature);
        EXPECT_EQ(reply.status, 403);
        EXPECT_EQ(reply.json["error"], Json::Value(c.error));
    }
    // GPA.1 was sent twice and accepted both times, yet must appear once; GPA.2 and GPA.3 must not
    // appear.
    Json::Value expected(Json::arrayValue);
    expected.append("GPA.1");
    EXPECT_EQ(orders(session), expected) << "nothing refused was kept";

    const std::string stranger = signUpGuest().json["auth_token"].asString();
    // The record and signature are the valid ones from above, so the refusal can only come from
    // the order already belonging to the first account.
    EXPECT_EQ(buy(stranger, data, sign(data, secretKey)).json["error"], Json::Value(PURCHASE_OF_ANOTHER_ACCOUNT));
    EXPECT_EQ(orders(stranger), Json::Value(Json::arrayValue));
    EXPECT_EQ(get("/purchases").status, 401);
}

TEST_F(PurchaseRoutesTest, WithoutAKeyNoPurchaseIsAccepted) {
    // The empty string stands for no key file in the settings at all; the other value names a file
    // whose text is no key. The server is restarted for each, since the setting is given to it
    // before start.
    for (const std::string& key : {std::string(""), std::string("not a key")}) {
        stop();
        std::ofstream(dir + "/bad.pub") << key;
        settings.purchaseKeyFile = key.empty() ? "" : dir + "/bad.pub";
        start();
        const std::string session = signUpGuest().json["auth_token"].asString();
        const std::string data = record("GPA.9", "pool_rebound_ticket");
        // Signed with the proper secret key, so the 503 comes from the server having no usable key
        // and not from a bad signature.
        Reply reply = buy(session, data, sign(data, secretKey));
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(reply.json["error"], Json::Value(PURCHASES_UNAVAILABLE));
    }
}

// A new profile's account, its link and its session are kept together: a sign-in stopped before
// the session's write leaves no account linked to the profile, and the next one makes it afresh.
TEST_F(ServiceRoutesTest, ASocialSignInStoppedHalfwayKeepsNoAccount) {
    const std::string token = socialLogin("Eve_Social").json["access_token"].asString();
    // Counted before the sign-in and compared as a difference, so the test does not depend on how
    // many accounts the server starts with.
    const long long accounts = rowCount("users");
    // The trigger makes the insert into sessions fail. In SQLite, ABORT undoes only the failing
    // statement and leaves an open transaction open, so the rows written before it go away only if
    // the server rolls the whole sign-in back.
    execOnFile("CREATE TRIGGER stopped_before_the_session BEFORE INSERT ON sessions "
               "BEGIN SELECT RAISE(ABORT, 'stopped'); END;");
    EXPECT_EQ(signInWithSocial(token).status, 500);
    EXPECT_EQ(rowCount("users"), accounts);
    EXPECT_EQ(rowCount("social_links"), 0);

    execOnFile("DROP TRIGGER stopped_before_the_session;");
    // The same token must work again once the trigger is gone. Getting the name Eve_Social and
    // exactly one more account shows that the stopped attempt left neither a row nor a claim on
    // the name.
    Reply signedIn = signInWithSocial(token);
    ASSERT_EQ(signedIn.status, 200) << signedIn.body;
    EXPECT_EQ(signedIn.json["username"].asString(), "Eve_Social");
    EXPECT_EQ(rowCount("users"), accounts + 1);
}

}  // namespace
}  // namespace server
