// The match controller and the configuration check against the real local server on loopback,
// driven through the engine's frames: a match against the computer is started, merged and
// refreshed with the list; the configuration answer reaches its owners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "e2e/GameServerFixture.h"
#include "engine/event/NotificationCenter.h"
#include "model/ConfigUpdate.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "model/MatchController.h"

namespace pool {
namespace {

using testing::Answer;
using testing::EventRecorder;
using testing::TestPeer;
using Callback = ServerRequest::Callback;

// Records each HAS_UPDATED notification in `updates` as it arrives. A test makes a request, steps
// frames until the count it expects is reached, then reads the entry at that index.
class MatchFlowTest : public testing::GameServerFixture {
  protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        engine::NotificationCenter::getInstance()->addObserver(
            &target_, [this](engine::Ref* object) { updates.push_back(object != nullptr); },
            MatchController::HAS_UPDATED);
    }
    void TearDown() override {
        // The callback captures this fixture and the notification centre is a singleton, so a
        // registration left behind would write into a destroyed test.
        engine::NotificationCenter::getInstance()->removeAllObservers(&target_);
        GameServerFixture::TearDown();
    }
    // `times` counts from SetUp, not from the call: updated(2) after updated(1) waits for one more
    // notification, and returns at once if two have already come. The queue is posted within the
    // condition, so what it delivers counts in the same check.
    bool updated(size_t times) {
        return TestPeer::stepUntil([&] {
            NotificationQueue::postAll();
            return updates.size() >= times;
        });
    }

    std::vector<bool> updates;  // true: with a response (a failure)

  private:
    // An empty object whose address alone identifies the observer, for adding and for removing it.
    struct Target : engine::Ref {
    } target_;
};

TEST_F(MatchFlowTest, AMatchAgainstTheComputerIsStartedMergedAndRefreshed) {
    Answer signedUp = await([](const Callback& cb) { ServerRequest::signupGuest(cb); });
    ASSERT_EQ(signedUp.error, "");
    MatchController* controller = MatchController::getInstance();
    // The first match of a fresh server becomes the current one (its id is never 1, "no match").
    controller->startMatchWithBot();
    ASSERT_TRUE(updated(1));
    EXPECT_EQ(updates[0], false);
    const int id = controller->getCurrentMatchId();
    EXPECT_NE(id, MatchController::NO_MATCH_ID);
    Match* match = controller->getMatch(id);
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->getUserId(), ServerRequest::getCurrentUser());
    EXPECT_NE(MatchController::getLastUpdate(), 0);

    controller->forceInvalidate();
    controller->updateDataFromServer();
    ASSERT_TRUE(updated(2));
    EXPECT_EQ(updates[1], false);
    EXPECT_EQ(controller->getStatus(), MatchController::UPDATED);
    // Compares pointers: the refresh has to merge into the existing Match, so that a pointer taken
    // earlier stays usable.
    EXPECT_EQ(controller->getMatch(id), match) << "the same match, merged again";

    controller->updateCurrentMatchFromServer();
    bool refreshed = false;
    struct Target : engine::Ref {
    } target;
    // No frame is stepped between the request and this registration, so an answer brought by the
    // frames below still finds the observer.
    engine::NotificationCenter::getInstance()->addObserver(
        &target, [&](engine::Ref*) { refreshed = true; }, MatchController::HAS_UPDATED_MATCH);
    // EXPECT rather than ASSERT: a timeout must still reach the removal below, since the callback
    // holds references to locals of this test.
    EXPECT_TRUE(TestPeer::stepUntil([&] {
        NotificationQueue::postAll();
        return refreshed;
    }));
    engine::NotificationCenter::getInstance()->removeAllObservers(&target);
    EXPECT_EQ(controller->getCurrentMatchId(), id);
    EXPECT_TRUE(match->hasAllBalls());
}

TEST_F(MatchFlowTest, TheConfigurationAnswerReachesItsOwners) {
    Answer signedUp = await([](const Callback& cb) { ServerRequest::signupGuest(cb); });
    ASSERT_EQ(signedUp.error, "");
    // Listens before the check is started, so that an early event is recorded too.
    EventRecorder config{{ConfigUpdate::HAS_UPDATED}};
    ConfigUpdate::getInstance()->checkConfigUpdates();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return !config.drain().empty(); }));
    // The user data pointer carries a number, not an address; it goes through intptr_t because a
    // pointer may be wider than int.
    EXPECT_EQ(static_cast<int>(reinterpret_cast<intptr_t>(config.lastUserData())), MatchController::NO_MATCH_ID);
    EXPECT_GT(Cue::getCuesCount(), 0) << "the server's cue catalogue";
    EXPECT_NE(getLastConfigUpdate(0), 0);
}

}  // namespace
}  // namespace pool
