/*
 * Exercises the account side of the server over HTTP: profiles, statistics, favourites, the
 * configuration, account changes and avatar pictures. A test signs up the players it needs and
 * then acts as one of them by passing that player's token with each request. Changes are checked
 * from outside, by reading another route, signing in again or counting database rows. Several
 * tests sign up the same names, so each must begin without the accounts of the one before.
 */
#include "ServerFixture.h"
#include "server/ErrorCode.h"

namespace server {
namespace {

class PlayerRoutesTest : public ServerFixture {
protected:
    struct Account {
        long long id;
        std::string token;
    };
    // Signs up an account whose password is secret1, which later sign-ins in the tests depend on.
    // The email is built from the name, so two accounts in one test need different names.
    Account named(const std::string& name) {
        Reply r = signUp(name, name + "@example.test", "secret1", "secret1");
        EXPECT_EQ(r.status, 200) << r.body;
        return {r.json["id"].asInt64(), r.json["auth_token"].asString()};
    }
    // The token goes into the query here and into the JSON body in sendAs.
    Reply getAs(const Account& a, const std::string& path, httplib::Params params = {}) {
        params.emplace("auth_token", a.token);
        return get(path, params);
    }
    // The body is taken by value, so the token is added to a copy. A test can therefore change one
    // member of its own body and send it again, even as another account.
    Reply sendAs(const Account& a, const std::string& method, const std::string& path, Json::Value body) {
        body["auth_token"] = a.token;
        return send(method, path, body);
    }
};

TEST_F(PlayerRoutesTest, DetailsStatisticsOpponentsAndFavourites) {
    Account a = named("alice"), b = named("bobby");
    Reply details = getAs(a, "/player_details", {{"ids", std::to_string(a.id) + "," + std::to_string(b.id) + ",99999"}});
    ASSERT_EQ(details.status, 200);
    ASSERT_EQ(details.json["u"].size(), 2u) << "an id nobody has is left out";
    // The players come back in the order their ids were asked for, so bobby is second.
    EXPECT_EQ(details.json["u"][1]["n"].asString(), "bobby");
    EXPECT_EQ(details.json["cid"].asInt(), 1);
    ASSERT_GT(details.json["rv"].size(), 0u);
    // The random values stay the same until a cue reward draws one.
    EXPECT_EQ(getAs(a, "/player_details", {{"ids", std::to_string(a.id)}}).json["rv"], details.json["rv"]);
    for (const Json::Value& v : details.json["rv"]) {
        EXPECT_GE(v.asDouble(), 0.0);
        EXPECT_LT(v.asDouble(), 1.0);
    }

    Reply stats = getAs(a, "/player_stats", {{"id", std::to_string(b.id)}});
    ASSERT_EQ(stats.status, 200);
    EXPECT_EQ(stats.json["w"].asInt(), 0);
    EXPECT_TRUE(stats.json["td"].isNull());
    EXPECT_EQ(getAs(a, "/player_stats", {{"id", "424242"}}).status, 404);

    Json::Value invite;
    invite["id"] = Json::Int64(b.id);
    // The invitation alone makes bobby a recent opponent; he never accepts it in this test.
    ASSERT_EQ(sendAs(a, "POST", "/quick_start_match_with_id", invite).status, 200);
    Reply recent = getAs(a, "/recent_opponents");
    ASSERT_EQ(recent.json["u"].size(), 1u);
    EXPECT_EQ(recent.json["u"][0]["id"].asInt64(), b.id);
    EXPECT_EQ(recent.json["u"][0]["n"].asString(), "bobby");
    ASSERT_TRUE(recent.json["u"][0]["sslp"].isIntegral());
    EXPECT_GE(recent.json["u"][0]["sslp"].asInt64(), 0);
    // Measured on the server's clock since the invitation, in seconds, so the limit leaves room
    // for a slow run.
    EXPECT_LT(recent.json["u"][0]["sslp"].asInt64(), 60) << "just played";

    Json::Value favourite;
    favourite["other_user_id"] = Json::Int64(b.id);
    favourite["relationship_type"] = 1;
    ASSERT_EQ(sendAs(a, "POST", "/update_user_relationship", favourite).status, 200);
    Reply config = getAs(a, "/config_updates_all");
    ASSERT_EQ(config.json["wl"].size(), 1u);
    EXPECT_EQ(config.json["wl"][0].asInt64(), b.id);
    // Relationship type 1 puts the player on the wl list and 0 takes him off again; the same body
    // serves for both.
    favourite["relationship_type"] = 0;
    ASSERT_EQ(sendAs(a, "POST", "/update_user_relationship", favourite).status, 200);
    EXPECT_EQ(getAs(a, "/config_updates_all").json["wl"].size(), 0u);
    favourite["other_user_id"] = 777777;
    EXPECT_EQ(sendAs(a, "POST", "/update_user_relationship", favourite).status, 404);
}

TEST_F(PlayerRoutesTest, ConfigurationCarriesTheTableAndTheCatalogue) {
    Account a = named("alice");
    Reply config = getAs(a, "/config_updates_all");
    ASSERT_EQ(config.status, 200);
    EXPECT_EQ(config.json["gc"]["cft"].asString(), "eight_ball");
    bool radius = false;
    // The entries are name and value pairs, so the radius is searched for and not read at a fixed
    // place. Comparing with == is exact here because 22.5 has an exact binary form.
    for (const Json::Value& e : config.json["gc"]["cf"]) radius = radius || (e["n"] == "ball_radius" && e["v"] == 22.5);
    EXPECT_TRUE(radius);
    const Json::Value& cues = config.json["items"]["cl"];
    ASSERT_GE(cues.size(), 2u);
    EXPECT_TRUE(cues[0]["a"].asBool()) << "the default cue is everybody's";
    EXPECT_FALSE(cues[1]["a"].asBool());
    EXPECT_EQ(config.json["cr"].size(), 3u);
    EXPECT_EQ(config.json["bt"].size(), 3u);
    EXPECT_EQ(config.json["v"].asInt(), 20);
    EXPECT_TRUE(config.json["nwc"].isBool());
    EXPECT_TRUE(config.json["n"].isString());
    EXPECT_TRUE(config.json["lu"].isInt());
    EXPECT_TRUE(config.json["up"].isArray()) << "the phone's services come with it";
    EXPECT_TRUE(config.json["ad_s"].isArray());
}

TEST_F(PlayerRoutesTest, AccountChangesOnlyFromTheOwnSession) {
    Account a = named("alice"), b = named("bobby");
    Json::Value change;
    change["password"] = "another1";
    // A valid token is not enough: the id in the path must be that of the session's own account.
    // Signing in with the old password then shows that the refusal came before any write.
    Reply foreign = sendAs(b, "PUT", "/users/" + std::to_string(a.id), change);
    EXPECT_EQ(foreign.status, 403);
    EXPECT_EQ(signIn("alice", "secret1").status, 200) << "nothing changed";

    change["password"] = "short";
    // A refused password gives a list of error codes, while the refused cue further down gives a
    // single number, hence the different ways of reading the error.
    EXPECT_EQ(sendAs(a, "PUT", "/users/" + std::to_string(a.id), change).json["error"][0].asInt(), PASSWORD_INVALID);
    change["password"] = "another1";
    ASSERT_EQ(sendAs(a, "PUT", "/users/" + std::to_string(a.id), change).status, 200);
    EXPECT_EQ(signIn("alice", "secret1").status, 422);
    EXPECT_EQ(signIn("alice", "another1").status, 200);
    // The new password has by now been sent in an account change and in a sign-in, and no log line
    // may contain it.
    for (const std::string& line : logCopy()) EXPECT_EQ(line.find("another1"), std::string::npos) << line;

    Json::Value rename;
    rename["username"] = "bobby";
    EXPECT_EQ(sendAs(a, "PUT", "/users/" + std::to_string(a.id), rename).status, 422) << "taken";
    rename["username"] = "alicia";
    rename["email"] = "alicia@example.test";
    // Name and email change in one request. The sign-in that follows uses the new email with the
    // password set earlier, so it also shows that the rename kept the password.
    ASSERT_EQ(sendAs(a, "PUT", "/users/" + std::to_string(a.id), rename).status, 200);
    EXPECT_EQ(signIn("alicia@example.test", "another1").status, 200);

    Json::Value cue;
    cue["equipped_cue_id"] = 3;
    EXPECT_EQ(sendAs(a, "PUT", "/users/" + std::to_string(a.id), cue).json["error"].asInt(), CUE_NOT_OWNED);
    cue["equipped_cue_id"] = 1;
    EXPECT_EQ(sendAs(a, "PUT", "/users/" + std::to_string(a.id), cue).status, 200);
}

TEST_F(PlayerRoutesTest, ThePlayersLanguageIsStoredAndOnlyACodeIsTaken) {
    Account a = named("alice");
    const std::string path = "/users/" + std::to_string(a.id);
    // The table and condition for rowCount, which finds a row only when this account holds exactly
    // the code zh-Hans.
    const std::string chosen = "users WHERE id = " + std::to_string(a.id) + " AND language = 'zh-Hans'";
    Json::Value change;
    // Among these are a quote with SQL behind it, a slash, and a code of 17 letters.
    for (const char* bad : {"", "en'; DROP TABLE users; --", "a/b", "abcdefghijklmnopq"}) {
        change["language"] = bad;
        EXPECT_EQ(sendAs(a, "PUT", path, change).status, 422) << bad;
    }
    change["language"] = 7;
    EXPECT_EQ(sendAs(a, "PUT", path, change).status, 422) << "a number";
    // Counting 0 before the valid change makes the 1 after it proof that the request stored the
    // code.
    EXPECT_EQ(rowCount(chosen), 0);
    change["language"] = "zh-Hans";
    ASSERT_EQ(sendAs(a, "PUT", path, change).status, 200);
    EXPECT_EQ(rowCount(chosen), 1);
    EXPECT_EQ(signIn("alice", "secret1").status, 200) << "the rest of the account is untouched";
}

TEST_F(PlayerRoutesTest, AvatarPictures) {
    // A bare client without a token, since the pictures are served without signing in.
    auto c = client();
    httplib::Result picture = c->Get("/avatars/7");
    // The result is empty when no answer came, so this must hold before the picture is
    // dereferenced.
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    // The first eight bytes are the PNG signature. The length is given explicitly so that the
    // comparison covers exactly those bytes.
    EXPECT_EQ(picture->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_NE(c->Get("/avatars/8")->body, picture->body);
    // Numbers outside the range of pictures, 0 below it and 1001 above, are not found; they do not
    // fall back to some other picture.
    EXPECT_EQ(c->Get("/avatars/0")->status, 404);
    EXPECT_EQ(c->Get("/avatars/1001")->status, 404);
}

}  // namespace
}  // namespace server
