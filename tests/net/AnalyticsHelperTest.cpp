/*
 * Checks how analytics calls are turned into calls of the Java adapter. The fixture registers the
 * adapter's methods in a fake registry, a test makes one helper call, and the recorded call is
 * compared by signature and arguments. Parameters decide which overload is used: without them the
 * plain log is called, with them a JSON text is added. A separate test without the fixture covers
 * an absent adapter.
 */
#include "net/platform/AnalyticsHelper.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include "java/FakeJava.h"

namespace {

using java::JArgs;
using java::JavaRegistry;
using pool::AnalyticsHelper;

const std::string ANALYTICS = java::classPath("analytics/AnalyticsAdapter");
const std::string LOG_PLAIN = "(ILjava/lang/String;)V";
const std::string LOG_PARAMETERS = "(ILjava/lang/String;Ljava/lang/String;)V";
const std::string SET_VALUE = "(IILjava/lang/String;)V";

class AnalyticsHelperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const std::string& sig : {LOG_PLAIN, LOG_PARAMETERS})
            java::registerValue(ANALYTICS, "log", sig, java::JValue{});
        java::registerValue(ANALYTICS, "setValue", SET_VALUE, java::JValue{});
    }

    // Uses EXPECT because ASSERT cannot leave a function that returns a value; an empty call is
    // handed back so the test fails without reading past the end.
    JavaRegistry::Call onlyCall() {
        auto calls = JavaRegistry::getInstance().calls();
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? JavaRegistry::Call{} : calls[0];
    }

    // The styled text must come back as the same JSON value, on several lines.
    static void expectStyledJson(const java::JValue& arg, const Json::Value& expected) {
        const std::string* text = std::get_if<std::string>(&arg);
        ASSERT_NE(text, nullptr);
        // A line break tells styled output from the compact form. The text is then parsed again,
        // so the comparison does not depend on indentation.
        EXPECT_NE(text->find('\n'), std::string::npos);
        Json::Value parsed;
        ASSERT_TRUE(Json::Reader().parse(*text, parsed));
        EXPECT_EQ(parsed, expected);
    }
};

TEST_F(AnalyticsHelperTest, EventWithoutParametersUsesTheTwoArgumentLog) {
    AnalyticsHelper::log(1, "five_ads");
    JavaRegistry::Call c = onlyCall();
    EXPECT_EQ(c.classPath, ANALYTICS);
    EXPECT_EQ(c.signature, LOG_PLAIN);
    // The name is wrapped in std::string so that the expected variant holds a string, as the
    // recorded one does.
    EXPECT_EQ(c.args, (JArgs{1, std::string("five_ads")}));

    JavaRegistry::getInstance().clearCalls();
    // A null parameter pointer counts as no parameters and takes the plain overload. The calls
    // were cleared first because onlyCall accepts just one.
    AnalyticsHelper::log(2, "main_menu", nullptr);
    EXPECT_EQ(onlyCall().signature, LOG_PLAIN);
}

TEST_F(AnalyticsHelperTest, ParametersTravelAsStyledJsonText) {
    Json::Value parameters(Json::objectValue);
    parameters["af_revenue"] = 1.99;
    parameters["result"] = AnalyticsHelper::SUCCESS;
    AnalyticsHelper::log(1, "af_purchase", &parameters);
    JavaRegistry::Call c = onlyCall();
    EXPECT_EQ(c.signature, LOG_PARAMETERS);
    ASSERT_EQ(c.args.size(), 3u);
    EXPECT_EQ(c.args[0], java::JValue(1));
    EXPECT_EQ(c.args[1], java::JValue(std::string("af_purchase")));
    expectStyledJson(c.args[2], parameters);
}

TEST_F(AnalyticsHelperTest, KeyValueFormSendsAOneMemberObject) {
    AnalyticsHelper::log(2, "main_menu", "button", "btn_play");
    JavaRegistry::Call c = onlyCall();
    EXPECT_EQ(c.signature, LOG_PARAMETERS);
    ASSERT_EQ(c.args.size(), 3u);
    EXPECT_EQ(c.args[1], java::JValue(std::string("main_menu")));
    // The key and value must arrive as an object with one member, {"button": "btn_play"}, just as
    // if the caller had built it.
    Json::Value expected(Json::objectValue);
    expected["button"] = "btn_play";
    expectStyledJson(c.args[2], expected);
}

TEST_F(AnalyticsHelperTest, SetValuePassesBothNumbersThrough) {
    // The two numbers differ, so swapping them on the way would be noticed.
    AnalyticsHelper::setValue(255, 11, "4711");
    JavaRegistry::Call c = onlyCall();
    EXPECT_EQ(c.method, "setValue");
    EXPECT_EQ(c.signature, SET_VALUE);
    EXPECT_EQ(c.args, (JArgs{255, 11, std::string("4711")}));
}

TEST(AnalyticsHelperMissingTest, MissingAdapterIsSkipped) {
    AnalyticsHelper::log(1, "five_ads");
    AnalyticsHelper::log(1, "five_ads", "k", "v");
    AnalyticsHelper::setValue(2, 2, "2008");
    // Calls to unregistered methods are not recorded, and the helper has to return quietly from
    // them.
    EXPECT_TRUE(JavaRegistry::getInstance().calls().empty());
}

}  // namespace
