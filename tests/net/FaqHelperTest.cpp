// The help desk receives the player's details; the short-message network opens its pages.
#include "net/platform/FaqHelper.h"

#include <gtest/gtest.h>

#include "core/LocaliserFixture.h"
#include "java/FakeJava.h"
#include "net/BasicPlayer.h"
#include "net/ServerClientFixture.h"
#include "net/ServerRequest.h"
#include "net/Twitter.h"

namespace pool {
namespace {

using java::JavaRegistry;
using testing::parseJson;

const std::string FAQ = java::classPath("FaqAdapter");
const std::string ACTIVITY = java::classPath("QMActivity");

class FaqHelperTest : public testing::LocaliserFixture {
  protected:
    // The 2008 given to init comes back as the text "2008" in the version member. Both Java
    // methods must be registered, or the calls to them would not be recorded.
    void SetUp() override {
        LocaliserFixture::SetUp();
        FaqHelper::init(2008);
        java::registerValue(FAQ, "showFaq", "(Ljava/lang/String;Ljava/lang/String;)V", {});
        java::registerValue(FAQ, "showConversation", "(Ljava/lang/String;)V", {});
    }

    // Reads from the newest call. A missing call or a short argument list gives an empty text, so
    // a test fails on its comparison instead of reading out of range. An argument that is not a
    // string makes std::get throw.
    static std::string lastText(const char* method, size_t argument) {
        auto calls = JavaRegistry::getInstance().callsTo(method);
        if (calls.empty() || calls.back().args.size() <= argument)
            return "";
        return std::get<std::string>(calls.back().args[argument]);
    }
};

TEST_F(FaqHelperTest, SignedOutTheHelpDeskGetsIdMinusOneAndTheStoredDetails) {
    // A null object means the caller has no members to add, so the text holds just the player's
    // own details.
    FaqHelper::showFaq("", nullptr);
    ASSERT_EQ(JavaRegistry::getInstance().callsTo("showFaq").size(), 1u);
    EXPECT_EQ(lastText("showFaq", 0), "");
    const std::string text = lastText("showFaq", 1);
    EXPECT_NE(text.find('\n'), std::string::npos) << "the styled writer's text";
    // Both sides are parsed before comparing, so member order and white space don't matter.
    EXPECT_EQ(parseJson(text), parseJson(R"({"name": "", "email": "", "id": "-1", "version": "2008",
                                             "language": "en"})"));
}

TEST_F(FaqHelperTest, ThePlayerMembersReplaceTheCallersAndKeepTheRest) {
    BasicPlayer::setUsername("ann");
    BasicPlayer::setEmail("ann@example.org");
    // The id is a number here but is sent as the text "41".
    ServerRequest::setCurrentUserForTests(41);
    // One member clashes with the player's details and one doesn't: the name is replaced by "ann",
    // the topic survives.
    Json::Value mine = parseJson(R"({"name": "someone else", "topic": "coins"})");
    FaqHelper::showConversation(&mine);
    EXPECT_EQ(parseJson(lastText("showConversation", 0)),
              parseJson(R"({"name": "ann", "email": "ann@example.org", "id": "41", "version": "2008",
                            "language": "en", "topic": "coins"})"));
}

TEST_F(FaqHelperTest, APlaceholderAddressAnywhereInTheEmailIsSentEmpty) {
    // The second address has the placeholder domain in its middle, which a check of the ending
    // alone would miss.
    for (const char* email : {"guest41@guest.invalid", "x@guest.invalid.old"}) {
        SCOPED_TRACE(email);
        BasicPlayer::setEmail(email);
        Json::Value json;
        FaqHelper::setDefaultConfig(json);
        EXPECT_EQ(json["email"].asString(), "");
    }
}

TEST_F(FaqHelperTest, TheShortMessagePageOpensInTheAppWithTheWebPageAsBackup) {
    java::registerValue(ACTIVITY, "openUrlWithBackup", "(Ljava/lang/String;Ljava/lang/String;)V", {});
    java::registerValue(java::classPath("web/TwitterAdapter"), "post", "(Ljava/lang/String;)V", {});
    // The account name is appended to both prefixes as they stand, so each must already end where
    // the name belongs.
    Twitter::setPageAddresses("short://user?name=", "https://short.example/");
    Twitter::openAppPage(Twitter::GAME_ACCOUNT);
    auto opened = JavaRegistry::getInstance().callsTo("openUrlWithBackup");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::get<std::string>(opened[0].args[0]), "short://user?name=Brackwater");
    EXPECT_EQ(std::get<std::string>(opened[0].args[1]), "https://short.example/Brackwater");
    Twitter::post("hello");
    EXPECT_EQ(std::get<std::string>(JavaRegistry::getInstance().callsTo("post").at(0).args.at(0)), "hello");
}

}  // namespace
}  // namespace pool
