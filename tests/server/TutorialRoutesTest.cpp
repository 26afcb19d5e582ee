// The finished gameplay and spin tutorials over loopback: reported once by a signed-in account, it shows as
// the progress of the tutorial's achievement, whose one tier is claimed once.
#include <gtest/gtest.h>

#include "server/ErrorCode.h"
#include "server/TutorialRoutes.h"
#include "tests/server/ServerFixture.h"

namespace server {
namespace {

// The helpers act for whichever guest `account` holds at the moment, so a test changes player by
// assigning a new sign-up to it.
class TutorialRoutesTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        account = signUpGuest().json;
        ASSERT_TRUE(account["auth_token"].isString());
    }
    // The body is a copy, so adding the token leaves the caller's value alone; with signedIn false
    // no token is sent.
    Reply send(const std::string& path, Json::Value body, bool signedIn = true) {
        if (signedIn) body["auth_token"] = account["auth_token"];
        return post(path, body);
    }
    // Gives -1 when the achievement is not listed, which keeps a missing record apart from a
    // progress of 0.
    int progress(int achievement = GENERAL_TUTORIAL_ACHIEVEMENT_ID) {
        httplib::Params params{{"auth_token", account["auth_token"].asString()}};
        const Reply answer = get("/achievements", params);
        for (const Json::Value& record : answer.json["ac"]["ua"])
            if (record["id"].asInt() == achievement) return record["p"].asInt();
        return -1;
    }
    static Json::Value id(int value) {
        Json::Value body(Json::objectValue);
        body["id"] = value;
        return body;
    }

    Json::Value account;
};

TEST_F(TutorialRoutesTest, AFinishedTutorialIsTheAchievementsProgressAndPaysOnce) {
    for (int tutorial : {GENERAL_TUTORIAL_ACHIEVEMENT_ID, SPIN_TUTORIAL_ACHIEVEMENT_ID}) {
        SCOPED_TRACE(tutorial);
        // Each tutorial gets a new guest, so what the first round finished cannot show up in the
        // second.
        account = signUpGuest().json;
        const int other = tutorial == GENERAL_TUTORIAL_ACHIEVEMENT_ID ? SPIN_TUTORIAL_ACHIEVEMENT_ID
                                                                      : GENERAL_TUTORIAL_ACHIEVEMENT_ID;
        ASSERT_EQ(progress(tutorial), 0) << "a new account's tutorial is to do";
        const Reply done = send("/complete_tutorial", id(tutorial));
        ASSERT_EQ(done.status, 200) << done.body;
        EXPECT_EQ(done.json["id"].asInt(), tutorial);
        // Reporting again is accepted but not counted: the progress below is 1, not 2.
        EXPECT_EQ(send("/complete_tutorial", id(tutorial)).status, 200) << "again is harmless";
        EXPECT_EQ(progress(tutorial), 1);
        EXPECT_EQ(progress(other), 0) << "the other tutorial is still to do";

        // The claim needs the finished tutorial; a second one finds no further tier and is refused
        // with 409.
        EXPECT_EQ(send("/claim_achievement", id(tutorial)).status, 200);
        EXPECT_EQ(send("/claim_achievement", id(tutorial)).status, 409) << "one tier";
        // Another account has still to do it.
        account = signUpGuest().json;
        EXPECT_EQ(progress(tutorial), 0);
    }
}

TEST_F(TutorialRoutesTest, OnlyASignedInAccountReportsOnlyATutorial) {
    EXPECT_EQ(send("/complete_tutorial", id(GENERAL_TUTORIAL_ACHIEVEMENT_ID), false).status, 401);
    // Two ids that are no tutorial and a body without any id are refused alike.
    for (const Json::Value& body : {id(2), id(12345), Json::Value(Json::objectValue)}) {
        const Reply refused = send("/complete_tutorial", body);
        EXPECT_EQ(refused.status, 422) << body.toStyledString();
        EXPECT_EQ(refused.json["error"].asInt(), BAD_REQUEST);
    }
    // None of the refused reports may have counted; without an argument this reads the general
    // tutorial only.
    EXPECT_EQ(progress(), 0);
}

}  // namespace
}  // namespace server
