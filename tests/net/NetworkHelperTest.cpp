/*
 * Checks how connection reports from Java become game events. A report asks the adapter for the
 * present state, compares it with the stored one and queues an event only when they differ;
 * NotificationQueue::postAll then delivers it to the listener that counts changes. Each test
 * registers its adapter before NetworkHelper::init, which takes the first state from it.
 */
#include "net/platform/NetworkHelper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/NotificationQueue.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "java/FakeJava.h"

namespace {

using pool::NetworkHelper;

class NetworkHelperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
            engine::EventListenerCustom::create(NetworkHelper::NETWORK_STATUS_CHANGED,
                                                [this](engine::EventCustom*) { ++changes; }),
            1);
    }

    // The Java network adapter, answering whatever the test has set.
    void installAdapter() {
        // The answer is read at each call, so a test changes the network just by setting the flag.
        java::JavaRegistry::getInstance().registerMethod(
            java::classPath("NetworkAdapter"), "isConnected", "()Z",
            [this](const java::JArgs&) -> java::JValue { return connected.load(); });
    }

    // A report from the Java layer, on a thread of its own.
    void reportFromJava() {
        std::thread java(
            [] { Java_com_quillmoor_common_NetworkAdapter_connectionStatusChanged(nullptr, nullptr); });
        // Joining means the report has been fully handled before the test looks at the queue.
        java.join();
    }

    // Atomic because the adapter lambda reads it on the reporting thread while the test thread
    // writes it.
    std::atomic<bool> connected{true};
    // A plain int is enough: events are delivered by postAll on the test's own thread.
    int changes = 0;
};

TEST_F(NetworkHelperTest, EachChangeRaisesOneQueuedEvent) {
    installAdapter();
    NetworkHelper::init();
    EXPECT_EQ(NetworkHelper::getConnectionStatus(), pool::CONNECTION_CONNECTED);

    reportFromJava();  // repeats the known state
    pool::NotificationQueue::postAll();
    EXPECT_EQ(changes, 0);

    connected = false;
    EXPECT_EQ(NetworkHelper::getConnectionStatus(), pool::CONNECTION_NOT_CONNECTED);
    reportFromJava();
    // The first report already stored the new state, so this second one finds no difference and
    // adds no event.
    reportFromJava();
    EXPECT_EQ(changes, 0);  // reaches game code only with the GUI thread's drain
    pool::NotificationQueue::postAll();
    EXPECT_EQ(changes, 1);

    connected = true;
    reportFromJava();
    pool::NotificationQueue::postAll();
    EXPECT_EQ(changes, 2);
}

TEST_F(NetworkHelperTest, AskingDoesNotChangeTheStoredState) {
    installAdapter();
    NetworkHelper::init();
    connected = false;
    // The direct question sees the lost connection but leaves the stored state as init set it.
    EXPECT_EQ(NetworkHelper::getConnectionStatus(), pool::CONNECTION_NOT_CONNECTED);
    connected = true;
    // The stored state is still "connected", so this report is no change.
    NetworkHelper::connectionStatusChanged();
    pool::NotificationQueue::postAll();
    EXPECT_EQ(changes, 0);
}

TEST_F(NetworkHelperTest, MissingAdapterMeansNotConnectedAndNoEvent) {
    NetworkHelper::init();
    // A missing Java method counts as no connection, so later reports repeat the stored state.
    EXPECT_EQ(NetworkHelper::getConnectionStatus(), pool::CONNECTION_NOT_CONNECTED);
    reportFromJava();
    NetworkHelper::connectionStatusChanged();
    pool::NotificationQueue::postAll();
    EXPECT_EQ(changes, 0);
}

TEST_F(NetworkHelperTest, EveryReportIsLoggedWithTheAnswer) {
    installAdapter();
    NetworkHelper::init();
    // Capture starts after init, so only the lines of the two reports are counted.
    engine::LogCapture logs;
    NetworkHelper::connectionStatusChanged();
    connected = false;
    NetworkHelper::connectionStatusChanged();
    std::vector<std::string> lines = logs.lines();
    ASSERT_EQ(lines.size(), 2u);
    // The number is the state found: 1 while connected, 2 while not. The first report is logged
    // although nothing changed.
    EXPECT_NE(lines[0].find("network status changed 1"), std::string::npos);
    EXPECT_NE(lines[1].find("network status changed 2"), std::string::npos);
}

}  // namespace
