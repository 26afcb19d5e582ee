/*
 * Checks the questions put to the Java activity and the building of asset paths. The store type is
 * asked for until a valid answer comes, which is then kept; the store name is derived from the
 * same lookup. The fake registry both supplies the answers and records the calls, so the tests can
 * count how often Java was really asked.
 */
#include "net/platform/PlatformHelper.h"

#include <gtest/gtest.h>

#include "java/FakeJava.h"

namespace {

using java::JavaRegistry;

const std::string ACTIVITY = java::classPath("QMActivity");

// Counts calls since the registry was last cleared, not the answers the pool functions gave.
size_t storeTypeQuestions() {
    return JavaRegistry::getInstance().callsTo("getStoreType").size();
}

TEST(PlatformHelperTest, ValidStoreTypeIsCachedAfterTheFirstAnswer) {
    struct Case {
        int32_t answer;
        pool::StoreType type;
        const char* name;
    };
    const Case cases[] = {{1, pool::STORE_GOOGLE, "google"},
                          {2, pool::STORE_AMAZON, "amazon"},
                          {3, pool::STORE_SAMSUNG, "samsung"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The kept type outlives the registry, so both must be cleared before each case.
        pool::resetStoreTypeForTests();
        JavaRegistry::getInstance().clear();
        java::registerValue(ACTIVITY, "getStoreType", "()I", c.answer);
        EXPECT_EQ(pool::getStoreType(), c.type);
        // The activity changing its answer or going away changes nothing any more.
        java::registerValue(ACTIVITY, "getStoreType", "()I", int32_t(c.answer % 3 + 1));
        // The replacement answer is a different valid store, 1 to 2, 2 to 3 and 3 to 1, so a
        // second question to Java would show up as another type.
        EXPECT_EQ(pool::getStoreType(), c.type);
        JavaRegistry::getInstance().unregisterMethod(ACTIVITY, "getStoreType", "()I");
        EXPECT_EQ(pool::getStoreName(), c.name);
        // Two type lookups and one name lookup led to a single call.
        EXPECT_EQ(storeTypeQuestions(), 1u);
    }
}

TEST(PlatformHelperTest, UnknownStoreAnswersAreAskedAgain) {
    // The values lie just outside the valid range of 1 to 3 on both sides.
    for (int32_t answer : {0, 4, -1}) {
        SCOPED_TRACE(answer);
        JavaRegistry::getInstance().clear();
        java::registerValue(ACTIVITY, "getStoreType", "()I", answer);
        EXPECT_EQ(pool::getStoreType(), pool::STORE_UNKNOWN);
        EXPECT_EQ(pool::getStoreName(), "");
        // An unknown answer isn't kept, so the type lookup and the name lookup each ask once.
        EXPECT_EQ(storeTypeQuestions(), 2u);
    }
    // A later valid answer is taken.
    java::registerValue(ACTIVITY, "getStoreType", "()I", int32_t(2));
    EXPECT_EQ(pool::getStoreName(), "amazon");
}

TEST(PlatformHelperTest, MissingActivityGivesUnknownStoreAndNoPhoneCall) {
    EXPECT_EQ(pool::getStoreType(), pool::STORE_UNKNOWN);
    EXPECT_EQ(pool::getStoreName(), "");
    EXPECT_FALSE(pool::checkIncomingPhoneCall());
}

TEST(PlatformHelperTest, IncomingPhoneCallAsTheActivityReportsIt) {
    java::registerValue(ACTIVITY, "checkIncomingPhoneCall", "()Z", true);
    EXPECT_TRUE(pool::checkIncomingPhoneCall());
    // The opposite answer is seen at once, so this result isn't kept the way the store type is.
    java::registerValue(ACTIVITY, "checkIncomingPhoneCall", "()Z", false);
    EXPECT_FALSE(pool::checkIncomingPhoneCall());
}

TEST(PlatformHelperTest, AssetPaths) {
    EXPECT_EQ(pool::getGameDataPath("main_menu.plist"), "layouts/main_menu.plist");
    EXPECT_EQ(pool::getTexturePath("x.png"), "textures/x.png");
    // An empty name gives the bare folder; the prefix is joined without looking at the name.
    EXPECT_EQ(pool::getTexturePath(""), "textures/");
    EXPECT_EQ(pool::getModelPath("pool_ball.obj"), "models/pool_ball.obj");
    EXPECT_EQ(pool::getParticlePath("win.plist"), "particles/win.plist");
}

}  // namespace
