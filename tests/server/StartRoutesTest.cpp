#include "ServerFixture.h"
#include "server/ErrorCode.h"

namespace server {
namespace {

class StartRoutesTest : public ServerFixture {
  protected:
    std::string signedInToken() { return signUpGuest().json["auth_token"].asString(); }
    static httplib::Params withToken(const std::string& token) { return {{"auth_token", token}}; }
};

TEST_F(StartRoutesTest, TheStatusDocumentAndHealthFollowTheMaintenanceSwitch) {
    EXPECT_EQ(toReply(client()->Get("/status")).json["status"], "up") << "unframed: no api needed";
    EXPECT_EQ(get("/health").status, 200);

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

TEST_F(StartRoutesTest, APathJoinedWithADoubleSlashIsTheSameResource) {
    EXPECT_EQ(get("//health").status, 200);
    EXPECT_EQ(toReply(client()->Get("//status")).json["status"], "up");
}

}  // namespace
}  // namespace server
