/*
 * Drives the typed static-call helpers against the process-wide method registry behind them. A
 * test registers an answer under a class path, method name and signature, calls through a helper,
 * then checks both the value returned and the record of calls. Methods, record and recording flag
 * are shared by the whole process, so the tests count on starting with no leftover methods, an
 * empty record and recording switched on. The later tests cover lookup at call time, methods that
 * re-enter the registry, and calls from several threads.
 */
#include "java/JavaRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "java/FakeJava.h"

namespace {

using java::JArgs;
using java::JavaRegistry;
using java::JValue;

const std::string ACTIVITY = java::classPath("QMActivity");

TEST(JavaRegistryTest, MissingMethodGivesNeutralValuesAndIsNotRecorded) {
    // The raw call returns an empty optional when no method is found, which differs from a method
    // that ran and answered with an empty JValue.
    EXPECT_FALSE(JavaRegistry::getInstance().call(ACTIVITY, "getWindowWidth", "()I").has_value());
    EXPECT_FALSE(java::callStaticVoidMethod(ACTIVITY, "hideWebPage", "()V"));
    EXPECT_FALSE(java::callStaticBooleanMethod(ACTIVITY, "checkIncomingPhoneCall", "()Z"));
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getWindowWidth", "()I"), 0);
    // -7 differs from the default of 0, so this shows that the caller's fallback comes back
    // unchanged.
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getWindowWidth", "()I", {}, -7), -7);
    EXPECT_EQ(java::callStaticLongMethod(ACTIVITY, "getTime", "()J", {}, 42), 42);
    EXPECT_EQ(java::callStaticFloatMethod(ACTIVITY, "getDiagonalInches", "()F"), 0.0f);
    EXPECT_EQ(java::callStaticStringMethod(ACTIVITY, "getLanguage", "()Ljava/lang/String;", {}, "en"), "en");
    EXPECT_TRUE(JavaRegistry::getInstance().calls().empty());
}

// Outside tests nothing asks for the record, and it must not grow with every bridge call.
TEST(JavaRegistryTest, CallsAreRecordedOnlyWhileRecordingIsOn) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    ASSERT_TRUE(registry.isRecording()) << "the test program asks for the record";
    java::registerValue(ACTIVITY, "getWindowWidth", "()I", int32_t(1280));
    // Switching the record off must not affect answers: the loop below still gets 1280 each time.
    registry.setRecording(false);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getWindowWidth", "()I"), 1280);
    EXPECT_TRUE(registry.calls().empty());

    // Later tests in the same process count calls, so the flag has to be on again before this test
    // ends.
    registry.setRecording(true);
    java::callStaticIntMethod(ACTIVITY, "getWindowWidth", "()I");
    // One entry, not 1001: calls made while recording was off are not added afterwards.
    EXPECT_EQ(registry.callsTo("getWindowWidth").size(), 1u);
    registry.clear();
    EXPECT_TRUE(registry.isRecording()) << "a reset keeps the setting";
}

TEST(JavaRegistryTest, MistypedAnswerGivesNeutralValue) {
    // Answers are matched by exact type and not converted: the text "1920" is not parsed, so the
    // int call below returns its fallback of -1.
    java::registerValue(ACTIVITY, "getWindowWidth", "()I", std::string("1920"));
    java::registerValue(ACTIVITY, "getDiagonalInches", "()F", 7.5);  // a double, not a float
    java::registerValue(ACTIVITY, "checkIncomingPhoneCall", "()Z", int32_t(1));
    // An empty JValue stands for a string call with no string to give, and also leads to the
    // fallback.
    java::registerValue(ACTIVITY, "getLanguage", "()Ljava/lang/String;", JValue{});
    // An int32_t is not widened either: the long call gives 0, not 5.
    java::registerValue(ACTIVITY, "getTime", "()J", int32_t(5));

    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getWindowWidth", "()I", {}, -1), -1);
    EXPECT_EQ(java::callStaticFloatMethod(ACTIVITY, "getDiagonalInches", "()F", {}, 1.5f), 1.5f);
    EXPECT_FALSE(java::callStaticBooleanMethod(ACTIVITY, "checkIncomingPhoneCall", "()Z"));
    EXPECT_EQ(java::callStaticStringMethod(ACTIVITY, "getLanguage", "()Ljava/lang/String;", {}, "en"), "en");
    EXPECT_EQ(java::callStaticLongMethod(ACTIVITY, "getTime", "()J"), 0);
    // The methods were found and called: a void call reports that whatever the answer.
    EXPECT_TRUE(java::callStaticVoidMethod(ACTIVITY, "getWindowWidth", "()I"));
    // Five typed calls and one void call: a mistyped answer still leaves its call in the record.
    EXPECT_EQ(JavaRegistry::getInstance().calls().size(), 6u);
}

TEST(JavaRegistryTest, TypedAnswersAndRecordedCalls) {
    java::registerValue(ACTIVITY, "getWindowWidth", "()I", int32_t(1920));
    java::registerValue(ACTIVITY, "getDiagonalInches", "()F", 6.5f);
    java::registerValue(ACTIVITY, "getLanguage", "()Ljava/lang/String;", std::string("en_GB"));
    JavaRegistry::getInstance().registerMethod(ACTIVITY, "showWebPage", "(Ljava/lang/String;IIII)V",
                                               [](const JArgs&) { return JValue{}; });

    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getWindowWidth", "()I"), 1920);
    EXPECT_EQ(java::callStaticFloatMethod(ACTIVITY, "getDiagonalInches", "()F"), 6.5f);
    EXPECT_EQ(java::callStaticStringMethod(ACTIVITY, "getLanguage", "()Ljava/lang/String;"), "en_GB");
    EXPECT_TRUE(java::callStaticVoidMethod(ACTIVITY, "showWebPage", "(Ljava/lang/String;IIII)V",
                                           {std::string("http://a"), 1, 2, 3, 4}));

    // A copy of the record in the order of the calls, so index 0 is the first call above and index
    // 3 the last.
    std::vector<JavaRegistry::Call> calls = JavaRegistry::getInstance().calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "getWindowWidth");
    EXPECT_EQ(calls[3].classPath, ACTIVITY);
    EXPECT_EQ(calls[3].signature, "(Ljava/lang/String;IIII)V");
    EXPECT_EQ(calls[3].args, (JArgs{std::string("http://a"), 1, 2, 3, 4}));

    std::vector<JavaRegistry::Call> pages = JavaRegistry::getInstance().callsTo("showWebPage");
    ASSERT_EQ(pages.size(), 1u);
    JavaRegistry::getInstance().clearCalls();
    EXPECT_TRUE(JavaRegistry::getInstance().calls().empty());
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getWindowWidth", "()I"), 1920);  // methods stay
}

TEST(JavaRegistryTest, LookupIsByClassNameAndSignatureAtEveryCall) {
    java::registerValue(ACTIVITY, "showAppStore", "()V", JValue{});
    // Same class and name but another signature, then same name and signature on another class:
    // neither may find the method.
    EXPECT_FALSE(java::callStaticVoidMethod(ACTIVITY, "showAppStore", "(Ljava/lang/String;)V"));
    EXPECT_FALSE(java::callStaticVoidMethod(java::classPath("NetworkAdapter"), "showAppStore", "()V"));
    EXPECT_TRUE(java::callStaticVoidMethod(ACTIVITY, "showAppStore", "()V"));

    // Registered after a first call, replaced, removed: each call sees the registry as it is then.
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getStoreType", "()I"), 0);
    java::registerValue(ACTIVITY, "getStoreType", "()I", int32_t(2));
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getStoreType", "()I"), 2);
    java::registerValue(ACTIVITY, "getStoreType", "()I", int32_t(3));
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getStoreType", "()I"), 3);
    JavaRegistry::getInstance().unregisterMethod(ACTIVITY, "getStoreType", "()I");
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getStoreType", "()I"), 0);
    // A null function must be noticed before it is invoked; the call then answers 0, as if nothing
    // were registered.
    JavaRegistry::getInstance().registerMethod(ACTIVITY, "getStoreType", "()I", nullptr);
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getStoreType", "()I"), 0);

    JavaRegistry::getInstance().clear();
    // This same call succeeded earlier in the test, so clear() drops methods as well as the
    // record, and the failed lookup adds no new entry.
    EXPECT_FALSE(java::callStaticVoidMethod(ACTIVITY, "showAppStore", "()V"));
    EXPECT_TRUE(JavaRegistry::getInstance().calls().empty());
}

TEST(JavaRegistryTest, MethodMayCallTheLayerAgainAndChangeIt) {
    // As the Java side calls back into the library, which calls the layer again: the lock must
    // not be held while a method runs.
    java::registerValue(ACTIVITY, "getWindowHeight", "()I", int32_t(720));
    JavaRegistry::getInstance().registerMethod(ACTIVITY, "getWindowWidth", "()I", [](const JArgs&) -> JValue {
        // Runs on the thread that is already inside a call; a non-recursive lock held here would
        // deadlock. The answer is 720 * 2 = 1440.
        int32_t h = java::callStaticIntMethod(ACTIVITY, "getWindowHeight", "()I");
        // Adds an entry while this method is still running, so the call in progress must not
        // depend on the registry's contents staying put.
        java::registerValue(ACTIVITY, "getKeyboardHeight", "()I", int32_t(300));
        return h * 2;
    });
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getWindowWidth", "()I"), 1440);
    EXPECT_EQ(java::callStaticIntMethod(ACTIVITY, "getKeyboardHeight", "()I"), 300);
}

TEST(JavaRegistryTest, CallsFromManyThreadsAreAllAnsweredAndRecorded) {
    // Atomic because the method runs on whichever thread calls it, several at once. The lambda
    // holds it by reference, so calls must end before this test returns.
    std::atomic<int> answered{0};
    JavaRegistry::getInstance().registerMethod(ACTIVITY, "isConnected", "()Z", [&](const JArgs&) -> JValue {
        ++answered;
        return true;
    });
    constexpr int THREADS = 8, CALLS = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // t is captured by value, as the loop goes on changing it while the thread runs.
        threads.emplace_back([t] {
            for (int i = 0; i < CALLS; ++i) {
                EXPECT_TRUE(java::callStaticBooleanMethod(ACTIVITY, "isConnected", "()Z"));
                // Registrations of other methods race with the calls.
                // False positives of GCC 12 at -O3: -Wrestrict and -Wstringop-overflow inside std::string's operator+.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
                // Each thread writes its own name, m0 to m7: the first pass inserts it and the
                // other 199 replace it, so both kinds of change overlap with lookups.
                java::registerValue(ACTIVITY, "m" + std::to_string(t), "()I", int32_t(i));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
            }
        });
    }
    // All threads must finish before the totals are read, and destroying a joinable std::thread
    // would terminate the program.
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(answered.load(), THREADS * CALLS);
    // 8 * 200 = 1600 entries: none may be lost when threads append together, and registrations do
    // not count as calls.
    EXPECT_EQ(JavaRegistry::getInstance().callsTo("isConnected").size(), size_t(THREADS * CALLS));
}

}  // namespace
