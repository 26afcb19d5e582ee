/*
 * Checks the calls a client makes while starting up, against a running server: the status
 * document, the health check and the configuration. Requests through get() are the framed ones,
 * while toReply(client()->Get()) sends a bare path. The tests look at how the answers change with
 * the maintenance switch, the session token and the client's api number.
 */
#include "ServerFixture.h"
#include "server/ErrorCode.h"

namespace server {
namespace {

class StartRoutesTest : public ServerFixture {
  protected:
    // Signs up another guest on each call, so keep the result where a test needs the same account
    // twice.
    std::string signedInToken() { return signUpGuest().json["auth_token"].asString(); }
    static httplib::Params withToken(const std::string& token) { return {{"auth_token", token}}; }
};

TEST_F(StartRoutesTest, TheStatusDocumentAndHealthFollowTheMaintenanceSwitch) {
    EXPECT_EQ(toReply(client()->Get("/status")).json["status"], "up") << "unframed: no api needed";
    EXPECT_EQ(get("/health").status, 200);

    // The switch is thrown on the running server, then back again, so neither answer may be
    // remembered from an earlier request.
    server->setMaintenance(true);
    EXPECT_EQ(toReply(client()->Get("/status")).json["status"], "maintenance");
    Reply health = get("/health");
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(health.json["error"], IN_MAINTENANCE);

    server->setMaintenance(false);
    EXPECT_EQ(toReply(client()->Get("/status")).json["status"], "up");
    EXPECT_EQ(get("/health").status, 200);
}

TEST_F(StartRoutesTest, HealthChecksASessionTokenSentAlong) {
    EXPECT_EQ(get("/health", withToken(signedInToken())).status, 200);
    EXPECT_EQ(get("/health", withToken("not-a-session")).status, 401);
    EXPECT_EQ(get("/health", {{"api", "1"}}).status, 426) << "framed like every call";
}

TEST_F(StartRoutesTest, TheConfigurationNamesTheMinimumVersionAndNoLiveMatch) {
    const std::string token = signedInToken();
    Reply config = get("/config_updates_all", withToken(token));
    EXPECT_EQ(config.json["lmid"], 1);
    EXPECT_EQ(config.json["v"], 20);
}

// The splash asks for the configuration on a fresh install, before anybody has signed in: it gets
// the table, the cues and the version, nothing of a player; a token of no session is refused.
TEST_F(StartRoutesTest, TheConfigurationWithoutASessionHoldsWhatNeedsNoPlayer) {
    Reply config = get("/config_updates_all");
    ASSERT_EQ(config.status, 200);
    EXPECT_EQ(config.json["v"], 20);
    EXPECT_TRUE(config.json["gc"]["cf"].isArray());
    EXPECT_GT(config.json["gc"]["cf"].size(), 0u);
    EXPECT_TRUE(config.json.isMember("items"));
    // isMember is also true for a member holding null, so these have to be left out altogether,
    // not sent empty.
    for (const char* member : {"cr", "rmc", "wl", "sn", "conf", "lmid"})
        EXPECT_FALSE(config.json.isMember(member)) << member;
    EXPECT_EQ(get("/config_updates_all", withToken("not-a-session")).status, 401);
    // The same call with a session does carry "lmid"; 1 stands for no match.
    EXPECT_EQ(get("/config_updates_all", withToken(signedInToken())).json["lmid"], 1);
}

TEST_F(StartRoutesTest, APathJoinedWithADoubleSlashIsTheSameResource) {
    EXPECT_EQ(get("//health").status, 200);
    EXPECT_EQ(toReply(client()->Get("//status")).json["status"], "up");
}

}  // namespace
}  // namespace server
