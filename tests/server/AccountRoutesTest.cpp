/*
 * Exercises the account routes over HTTP: guest and named sign-up, sign-in by password or linked
 * device, session checks, the e-mail check and the password reset. Each test sends requests
 * through the fixture's helpers and judges the status and JSON of the reply, and the ids and
 * tokens of one answer feed the next request. Some tests reach below the routes, replacing a
 * stored password hash or adding a trigger to the database file. Those about waiting stop the
 * server, put a hand-moved clock into its settings and start it again, so seconds pass only when
 * the test adds them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <regex>

#include "ServerFixture.h"
#include "server/AccountRoutes.h"
#include "server/Crypto.h"
#include "server/ErrorCode.h"

namespace server {
namespace {

using AccountRoutesTest = ServerFixture;

// A guest sends no name, so both of its names are built from the new id: id 7 gives the username
// "Guest7" and an address beginning "guest7".
TEST_F(AccountRoutesTest, GuestSignUpGivesIdTokenAndPlaceholderEmail) {
    Reply first = signUpGuest();
    ASSERT_EQ(first.status, 200) << first.body;
    ASSERT_TRUE(first.json["id"].isInt64());
    long long id = first.json["id"].asInt64();
    EXPECT_GT(id, 0);
    // regex_match must cover the whole string: exactly 64 lower-case hex digits, with nothing
    // before or after them.
    EXPECT_TRUE(std::regex_match(first.json["auth_token"].asString(), std::regex("[0-9a-f]{64}")));
    EXPECT_EQ(first.json["email"].asString(), "guest" + std::to_string(id) + PLACEHOLDER_EMAIL_SUFFIX);
    EXPECT_EQ(first.json["username"].asString(), "Guest" + std::to_string(id));
    // Compared with a JSON false and not merely tested for truth: a missing member would read as
    // null, which is not equal to false.
    EXPECT_EQ(first.json["l"], Json::Value(false));
    EXPECT_EQ(first.json["r"], Json::Value(false));

    // A second guest shows that the id and the token are made afresh for each sign-up.
    Reply second = signUpGuest();
    ASSERT_EQ(second.status, 200);
    EXPECT_NE(second.json["id"], first.json["id"]);
    EXPECT_NE(second.json["auth_token"], first.json["auth_token"]);
}

TEST_F(AccountRoutesTest, SignUpThenSignInByNameOrEmail) {
    Reply created = signUp("Alice", "alice@example.org", "secret-pw", "secret-pw");
    ASSERT_EQ(created.status, 200) << created.body;
    EXPECT_EQ(created.json["username"].asString(), "Alice");
    EXPECT_EQ(created.json["email"].asString(), "alice@example.org");

    // The client signs out by forgetting its token; it signs in again with either login, in any case.
    for (const char* login : {"Alice", "alice", "ALICE@example.org"}) {
        SCOPED_TRACE(login);
        Reply again = signIn(login, "secret-pw");
        ASSERT_EQ(again.status, 200) << again.body;
        EXPECT_EQ(again.json["id"], created.json["id"]);
        EXPECT_NE(again.json["auth_token"], created.json["auth_token"]);  // a new session each time
    }
    // Both sessions stay valid.
    long long id = created.json["id"].asInt64();
    // The same call without a token gives 401, so the 200 below is owed to the token. That token
    // is the sign-up's, older than the three sign-ins above, which therefore did not end its
    // session.
    EXPECT_EQ(put("/check_session/" + std::to_string(id), Json::Value(Json::objectValue)).status, 401);
    Json::Value withToken;
    withToken["auth_token"] = created.json["auth_token"];
    EXPECT_EQ(put("/check_session/" + std::to_string(id), withToken).status, 200);
}

// A new account is kept only with its first session: a sign-up stopped before the session's write
// leaves no account behind, and its name stays free.
TEST_F(AccountRoutesTest, ASignUpStoppedBeforeItsSessionKeepsNoAccount) {
    // Counted before the trigger goes in, as the database may already hold accounts of its own.
    const long long accounts = rowCount("users");
    // The trigger makes the server's own insert into sessions fail. In SQLite, ABORT undoes only
    // the statement that raised it and leaves an open transaction standing, so an account row
    // written earlier disappears only if the server rolls it back as well.
    execOnFile("CREATE TRIGGER stopped_before_the_session BEFORE INSERT ON sessions "
               "BEGIN SELECT RAISE(ABORT, 'stopped'); END;");
    EXPECT_EQ(signUpGuest().status, 500);
    EXPECT_EQ(signUp("Stopped", "stopped@example.org", "secret-pw", "secret-pw").status, 500);
    EXPECT_EQ(rowCount("users"), accounts);

    execOnFile("DROP TRIGGER stopped_before_the_session;");
    // The same name and address again: had the stopped sign-up left its row, this would be refused
    // as taken.
    Reply created = signUp("Stopped", "stopped@example.org", "secret-pw", "secret-pw");
    EXPECT_EQ(created.status, 200) << created.body;
}

// The four causes must look the same from outside, so status and error code are compared with the
// same values for each. "secret-PW" differs from the real password only in case: logins ignore
// case, passwords do not.
TEST_F(AccountRoutesTest, FailedSignInsGiveOneAnswer) {
    ASSERT_EQ(signUp("Alice", "alice@example.org", "secret-pw", "secret-pw").status, 200);
    Reply guest = signUpGuest();
    // Wrong password, unknown account, a guest (who has no password), an empty password.
    const std::pair<std::string, std::string> attempts[] = {{"Alice", "secret-PW"},
                                                            {"bob", "secret-pw"},
                                                            {guest.json["username"].asString(), ""},
                                                            {"Alice", ""}};
    for (const auto& [login, password] : attempts) {
        SCOPED_TRACE(login + " / " + password);
        Reply reply = signIn(login, password);
        EXPECT_EQ(reply.status, 422);
        EXPECT_EQ(reply.json["error"], Json::Value(WRONG_LOGIN));
        EXPECT_FALSE(reply.json.isMember("auth_token"));
    }
}

TEST_F(AccountRoutesTest, SignUpReportsEveryProblem) {
    // This account is what the "taken" rows collide with. They spell its name or address in
    // another case, so they also show that uniqueness ignores case.
    ASSERT_EQ(signUp("Taken", "taken@example.org", "secret-pw", "secret-pw").status, 200);
    struct Case {
        const char* username;
        const char* email;
        const char* password;
        const char* confirmation;
        Json::Value errors;
    };
    // A refusal lists all its problems together. The row of empty fields expects three codes and
    // no PASSWORD_MISMATCH, since an empty password equals its empty confirmation. The last row
    // mixes two collisions with a mismatch.
    const Case cases[] = {
        {"ab", "a@example.org", "secret-pw", "secret-pw", codes({USERNAME_INVALID})},
        {"with space", "a@example.org", "secret-pw", "secret-pw", codes({USERNAME_INVALID})},
        {"guest7", "a@example.org", "secret-pw", "secret-pw", codes({USERNAME_RESERVED})},
        {"taken", "a@example.org", "secret-pw", "secret-pw", codes({USERNAME_TAKEN})},
        {"Carol", "not-an-address", "secret-pw", "secret-pw", codes({EMAIL_INVALID})},
        {"Carol", "guest3@guest.invalid", "secret-pw", "secret-pw", codes({EMAIL_INVALID})},
        {"Carol", "TAKEN@example.org", "secret-pw", "secret-pw", codes({EMAIL_TAKEN})},
        {"Carol", "c@example.org", "short", "short", codes({PASSWORD_INVALID})},
        {"Carol", "c@example.org", "secret-pw", "secret-pX", codes({PASSWORD_MISMATCH})},
        {"", "", "", "", codes({USERNAME_INVALID, EMAIL_INVALID, PASSWORD_INVALID})},
        {"taken", "taken@example.org", "secret-pw", "other", codes({USERNAME_TAKEN, EMAIL_TAKEN, PASSWORD_MISMATCH})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.username) + " " + c.email + " " + c.password);
        Reply reply = signUp(c.username, c.email, c.password, c.confirmation);
        EXPECT_EQ(reply.status, 422);
        // The list is compared as a whole, so an extra code fails as surely as a missing one.
        EXPECT_EQ(reply.json["error"], c.errors);
    }
    // Nothing of the refused sign-ups was kept.
    EXPECT_EQ(signIn("Carol", "secret-pw").status, 422);
}

TEST_F(AccountRoutesTest, AFormerPasswordHashVerifiesAndIsReplacedAtSignIn) {
    Reply alice = signUp("Alice", "alice@example.org", "secret-pw", "secret-pw");
    ASSERT_EQ(alice.status, 200);
    const long long id = alice.json["id"].asInt64();
    // The hash stored here belongs to another password than the one signed up with. That
    // "secret-pw" then fails and "old-secret" passes shows that sign-in goes by this hash.
    server->store().setPasswordHash(id, Crypto::hashPasswordPbkdf2("old-secret", 1000));

    EXPECT_EQ(signIn("Alice", "secret-pw").status, 422);
    // rfind with position 0 looks for the prefix at the very start only, so a result of 0 means
    // "begins with".
    EXPECT_EQ(server->store().findUser(id)->passwordHash.rfind("pbkdf2-sha256$", 0), 0u);  // a failure changes nothing
    ASSERT_EQ(signIn("Alice", "old-secret").status, 200);
    // Read after a successful sign-in, the moment when the server has the plain password at hand
    // and can hash it anew.
    const std::string upgraded = server->store().findUser(id)->passwordHash;
    EXPECT_EQ(upgraded.rfind("$argon2id$", 0), 0u) << upgraded;
    // The new hash must already satisfy the current cost, or every later sign-in would replace it
    // again.
    EXPECT_FALSE(Crypto::needsRehash(upgraded, settings.passwordCost));
    EXPECT_EQ(signIn("alice@example.org", "old-secret").status, 200);
    EXPECT_EQ(server->store().findUser(id)->passwordHash, upgraded);  // once is enough
}

// Failing sign-ins slow the next attempt, a second and then twice as long after each further
// failure, instead of locking the owner out: the right password goes through once the wait is
// over.
TEST_F(AccountRoutesTest, RepeatedFailedSignInsSlowTheNextAttempt) {
    stop();
    // The clock's lambda holds its own share of the counter, so it stays valid for as long as the
    // settings keep it, even after the test body has returned. The counter is atomic so that
    // another thread may read it while the test moves it.
    auto now = std::make_shared<std::atomic<long long>>(0);
    settings.clock = [now] { return std::chrono::steady_clock::time_point(std::chrono::seconds(now->load())); };
    start();
    ASSERT_EQ(signUp("Alice", "alice@example.org", "secret-pw", "secret-pw").status, 200);
    // The bound is inclusive, which makes one failure more than the limit: with a limit of 3 there
    // would be four. Each is still answered 422, and the last one starts the wait.
    for (int i = 0; i <= settings.signInFailureLimit; ++i) ASSERT_EQ(signIn("Alice", "wrong-pw").status, 422);
    // One failure beyond the free ones: a second's wait, through either login of the account.
    for (const char* login : {"Alice", "ALICE", "alice@example.org"}) {
        SCOPED_TRACE(login);
        // The password is right and still refused, so the wait comes before the password. All
        // three logins meet it, so failures are counted for the account and not for the text
        // typed.
        Reply refused = signIn(login, "secret-pw");
        EXPECT_EQ(refused.status, 429);
        EXPECT_EQ(refused.json["error"], Json::Value(TOO_MANY_SIGN_INS));
    }
    *now += 1;
    // The three refused attempts above did not lengthen the wait: one second after the last real
    // failure is enough.
    EXPECT_EQ(signIn("Alice", "secret-pw").status, 200) << "the owner is in after a second";

    // Each further failure doubles the wait: 1, 2, 4 seconds.
    for (int i = 0; i <= settings.signInFailureLimit; ++i) ASSERT_EQ(signIn("Alice", "wrong-pw").status, 422);
    // Each round tries once a second too early and once on time. The failures above start a wait
    // of 1; the wrong password at its end starts 2, and the next starts 4. After that last wait
    // the right password is used, which clears the count for what follows. The early attempts get
    // 429 and add nothing, or the waits would outgrow this list.
    for (int wait : {1, 2, 4}) {
        SCOPED_TRACE(wait);
        *now += wait - 1;
        EXPECT_EQ(signIn("Alice", "wrong-pw").status, 429);
        *now += 1;
        ASSERT_EQ(signIn("Alice", wait == 4 ? "secret-pw" : "wrong-pw").status, wait == 4 ? 200 : 422);
    }
    // A login without an account is slowed alike, so the limit tells nothing.
    for (int i = 0; i <= settings.signInFailureLimit; ++i) ASSERT_EQ(signIn("nobody", "wrong-pw").status, 422);
    // No account is called "nobody", yet the limit and the answer are the same as for Alice.
    EXPECT_EQ(signIn("nobody", "wrong-pw").status, 429);
    // Success clears the count: failures short of the limit never add up across successes.
    for (int round = 0; round < 2; ++round) {
        // The bound is exclusive here, so each round stops exactly at the limit. If success did
        // not clear the count, the first failure of the second round would go past it and the
        // following attempt would get 429.
        for (int i = 0; i < settings.signInFailureLimit; ++i) ASSERT_EQ(signIn("Alice", "wrong-pw").status, 422);
        EXPECT_EQ(signIn("Alice", "secret-pw").status, 200);
    }
}

TEST_F(AccountRoutesTest, TheEmailCheckTellsWhetherAnAccountExistsAndProposesAFreeName) {
    ASSERT_EQ(signUp("alice", "alice@example.org", "secret-pw", "secret-pw").status, 200);
    // No digits follow "guest" in this name, so the reservation reaches further than the names the
    // server gives its guests.
    ASSERT_EQ(signUp("guestly", "g1@example.org", "secret-pw", "secret-pw").status, 422) << "reserved";

    Reply taken = get("/user_email_exists", {{"email", "ALICE@example.org"}});
    ASSERT_EQ(taken.status, 200) << taken.body;
    EXPECT_EQ(taken.json["exists"], Json::Value(true));
    EXPECT_FALSE(taken.json.isMember("username")) << "an account's name is not given away";

    // Each address has no account, so a name is proposed, and that name must be one sign-up would
    // take. Two characters are too few there, as "ab" is refused, and so "a" grows to the three of
    // "a11".
    const std::pair<const char*, const char*> proposals[] = {
        {"alice@other.org", "alice2"},        // the local part's name is taken
        {"bo+x@example.org", "box"},          // only the characters a name may hold
        {"a@example.org", "a11"},             // padded to the shortest name
        {"guest7@example.org", "player_guest7"},  // never a reserved name
    };
    for (const auto& [email, name] : proposals) {
        SCOPED_TRACE(email);
        Reply free = get("/user_email_exists", {{"email", email}});
        ASSERT_EQ(free.status, 200) << free.body;
        EXPECT_EQ(free.json["exists"], Json::Value(false));
        EXPECT_EQ(free.json["username"].asString(), name);
    }
    // Without an "@" the address is refused outright, rather than reported as free.
    EXPECT_EQ(get("/user_email_exists", {{"email", "no-at-sign"}}).status, 422);
}

// The e-mail check counts the blanks one caller draws, its session or else its connection (a
// device keeps one alive): every client on loopback has the same address, and another device or
// session is not slowed by it.
TEST_F(AccountRoutesTest, ACallerDrawingTooManyBlanksInTheEmailCheckIsSlowedAlone) {
    stop();
    auto now = std::make_shared<std::atomic<long long>>(0);
    settings.clock = [now] { return std::chrono::steady_clock::time_point(std::chrono::seconds(now->load())); };
    start();
    ASSERT_EQ(signUp("alice", "alice@example.org", "secret-pw", "secret-pw").status, 200);
    // Takes the client as an argument because the connection is part of what is tested, and
    // therefore adds the API parameter itself. An empty token is left out altogether, so that the
    // caller is known by its connection alone.
    auto check = [this](httplib::Client& device, const std::string& email, const std::string& token = "") {
        httplib::Params params{{"api", std::to_string(API)}, {"email", email}};
        if (!token.empty()) params.emplace("auth_token", token);
        return toReply(device.Get("/user_email_exists", params, httplib::Headers()));
    };
    auto device = client();
    // Without keep-alive, httplib opens a new connection for each request, and each check would
    // then look like another caller.
    device->set_keep_alive(true);
    // Addresses with an account do not count; each one without does.
    for (int i = 0; i <= settings.signInFailureLimit; ++i) {
        // Known and unknown addresses alternate. If the known ones counted too, the limit would be
        // passed about halfway and a later check in this loop would get 429.
        ASSERT_EQ(check(*device, "alice@example.org").status, 200);
        // Appended, not "n" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal
        // prepended to a temporary string.
        ASSERT_EQ(check(*device, std::string("n").append(std::to_string(i)).append("@example.org")).status, 200);
    }
    // Once the caller has to wait, a known address is refused just like a new one, so the refusal
    // does not tell them apart.
    for (const char* email : {"alice@example.org", "new@example.org"}) {
        Reply refused = check(*device, email);
        EXPECT_EQ(refused.status, 429) << email;
        EXPECT_EQ(refused.json["error"], Json::Value(TOO_MANY_SIGN_INS));
    }
    auto other = client();
    other->set_keep_alive(true);
    EXPECT_EQ(check(*other, "new@example.org").status, 200) << "another device";
    // A session counts on its own, whichever connection it comes through.
    const std::string token = signUpGuest().json["auth_token"].asString();
    // A fresh client for each call leaves the token as the only thing the calls have in common, so
    // the 429 below must come from a count kept for the session.
    for (int i = 0; i <= settings.signInFailureLimit; ++i)
        ASSERT_EQ(check(*client(), std::string("s").append(std::to_string(i)).append("@example.org"), token).status,
                  200);
    EXPECT_EQ(check(*client(), "s-more@example.org", token).status, 429);
    // The clock has not moved, and neither the other device's check nor the session's checks have
    // changed this connection's wait.
    EXPECT_EQ(check(*device, "new@example.org").status, 429) << "the device still waits";
    *now += 1;
    EXPECT_EQ(check(*device, "new@example.org").status, 200) << "a second later";
}

TEST_F(AccountRoutesTest, EverySignInAnswerCarriesThePlayersRecordBalancesAndLists) {
    Reply guest = signUpGuest();
    Reply named = signUp("alice", "alice@example.org", "secret-pw", "secret-pw");
    Reply again = signIn("alice@example.org", "secret-pw");
    // The three ways to get a session (guest sign-up, named sign-up, sign-in) must answer with the
    // same set of members, as a client reads them alike.
    for (const Reply* reply : {&guest, &named, &again}) {
        ASSERT_EQ(reply->status, 200) << reply->body;
        // Through a const reference, looking up a missing member yields null and adds nothing, so
        // an absent number or list fails its check for type or size.
        const Json::Value& answer = reply->json;
        ASSERT_TRUE(answer["u"].isArray());
        // Exactly one record, and its id is that of the account signed in.
        ASSERT_EQ(answer["u"].size(), 1u);
        EXPECT_EQ(answer["u"][0]["id"], answer["id"]);
        EXPECT_TRUE(answer["cid"].isInt());
        EXPECT_TRUE(answer["vxp"].isInt());
        EXPECT_TRUE(answer["rv"].isArray());
        EXPECT_EQ(answer["cr"].size(), 3u);
        EXPECT_EQ(answer["bt"].size(), 3u);
        EXPECT_TRUE(answer["wl"].isArray());
        EXPECT_TRUE(answer["ac"].isObject());
        EXPECT_TRUE(answer["conf"].isObject());
    }
}

TEST_F(AccountRoutesTest, CallsNeedingASessionRefuseMissingWrongOrForeignTokens) {
    Reply alice = signUpGuest();
    Reply bob = signUpGuest();
    std::string aliceId = alice.json["id"].asString();
    std::string bobToken = bob.json["auth_token"].asString();
    // A null pointer leaves the token out of the request, while "" sends it empty; the third is
    // hex like a real token but belongs to no session. All three must end in the same answer.
    const std::pair<const char*, int> tokens[] = {{nullptr, 401}, {"", 401}, {"0123abcd", 401}};
    for (const auto& [token, status] : tokens) {
        SCOPED_TRACE(token ? token : "(none)");
        Json::Value body;
        // The registration id is supplied so that link_device has nothing but the token to object
        // to.
        body["reg_id"] = "device-1";
        if (token) body["auth_token"] = token;
        for (const std::string& path : {"/users/link_device/" + aliceId, "/check_session/" + aliceId}) {
            Reply reply = put(path, body);
            EXPECT_EQ(reply.status, status);
            EXPECT_EQ(reply.json["error"], Json::Value(NOT_SIGNED_IN));
        }
        // Polling is a GET, so its token travels in the query and not in a JSON body.
        httplib::Params params;
        if (token) params.emplace("auth_token", token);
        Reply polled = get("/push/poll", params);
        EXPECT_EQ(polled.status, 401);
        EXPECT_EQ(polled.json["error"], Json::Value(NOT_SIGNED_IN));
    }
    // A valid token for another account than the path names.
    Reply foreign = linkDevice(alice.json["id"].asInt64(), bobToken, "device-1");
    // 403 and not 401: the token does belong to a session, but to Bob's, while the path names
    // Alice's account.
    EXPECT_EQ(foreign.status, 403);
    EXPECT_EQ(foreign.json["error"], Json::Value(WRONG_ACCOUNT));
    EXPECT_EQ(signInWithDevice("device-1").status, 422);  // nothing was linked
}

TEST_F(AccountRoutesTest, OnlyALinkedRegistrationIdSignsIn) {
    Reply guest = signUpGuest();
    long long id = guest.json["id"].asInt64();
    ASSERT_EQ(linkDevice(id, guest.json["auth_token"].asString(), "reg-abc").status, 200);

    Reply linked = signInWithDevice("reg-abc");
    ASSERT_EQ(linked.status, 200) << linked.body;
    EXPECT_EQ(linked.json["id"].asInt64(), id);
    // Signing in by device opens a session of its own and does not hand back the token that linked
    // the device.
    EXPECT_NE(linked.json["auth_token"], guest.json["auth_token"]);

    Reply unlinked = signInWithDevice("reg-xyz");
    EXPECT_EQ(unlinked.status, 422);
    EXPECT_EQ(unlinked.json["error"], Json::Value(DEVICE_NOT_LINKED));
    // Sending no id at all has a different code from sending one that is not linked, though the
    // status is the same.
    Reply missing = post("/users/sign_in_with_device_reg_id");
    EXPECT_EQ(missing.status, 422);
    EXPECT_EQ(missing.json["error"], Json::Value(REGISTRATION_ID_MISSING));

    // Linked again by another account, the device now opens that one.
    Reply other = signUpGuest();
    ASSERT_EQ(linkDevice(other.json["id"].asInt64(), other.json["auth_token"].asString(), "reg-abc").status, 200);
    EXPECT_EQ(signInWithDevice("reg-abc").json["id"], other.json["id"]);
}

TEST_F(AccountRoutesTest, PasswordResetAnswersAlikeForEveryAddress) {
    ASSERT_EQ(signUp("Alice", "alice@example.org", "secret-pw", "secret-pw").status, 200);
    // One address has an account and the other has none. Comparing the whole body with an empty
    // object leaves no room for a member that would tell them apart.
    for (const char* email : {"alice@example.org", "nobody@example.org"}) {
        SCOPED_TRACE(email);
        Json::Value body;
        body["email"] = email;
        Reply reply = post("/users/reset_password/", body);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.json, Json::Value(Json::objectValue));
    }
    Json::Value bad;
    bad["email"] = "nope";
    // This error depends only on the form of the address, so it says nothing about which accounts
    // exist.
    EXPECT_EQ(post("/users/reset_password/", bad).json["error"], Json::Value(EMAIL_INVALID));

}

TEST_F(AccountRoutesTest, AccountsAndSessionsSurviveARestart) {
    Reply created = signUp("Alice", "alice@example.org", "secret-pw", "secret-pw");
    ASSERT_EQ(created.status, 200);
    // The test keeps nothing but the first reply across the restart, so whatever the server still
    // knows afterwards must come from its storage.
    stop();
    start();
    EXPECT_EQ(signIn("alice", "secret-pw").json["id"], created.json["id"]);
    Json::Value body;
    // The token was issued before the restart, not by the sign-in just above, so it is the old
    // session itself that has to be found again.
    body["auth_token"] = created.json["auth_token"];
    EXPECT_EQ(put("/check_session/" + created.json["id"].asString(), body).status, 200);
}

}  // namespace
}  // namespace server
