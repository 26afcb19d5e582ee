// The live watching table's poll belongs to the showing of the table that sent it, against a small
// HTTP peer on loopback: an answer that comes after the table was shown again is heard by nobody,
// while the next poll still goes out.
#include "PlayPeerFixture.h"
#include "core/NotificationQueue.h"
#include "engine/scene/SpriteFrameCache.h"
#include "screens/play/LiveMatchWatchingScreenState.h"
#include "ui/ScreenState.h"

namespace pool::testing {
namespace {

constexpr const char* POLL = "/polling_live_replay_move";
constexpr const char* LIVE_READ = "/current_live_match";
// A live match at its break, the opponent to play.
constexpr int LIVE_BREAK = 2001;

class LiveMatchWatchingTest : public PlayPeerFixture {
  protected:
    void SetUp() override {
        PlayPeerFixture::SetUp();
        players(false);
        Match* match = current(LIVE_BREAK);
        match->setCurrentUserId(OPPONENT);
    }
    // Frames until the condition holds, with real time for the peer's answers and the sheets.
    bool until(const std::function<bool()>& condition) {
        return TestPeer::stepUntil([&] {
            engine::SpriteFrameCache::getInstance()->waitForLoader();
            NotificationQueue::postAll();
            return condition();
        });
    }
    // Shows the watching table afresh and waits for its view.
    bool showWatching() {
        LiveMatchWatchingScreenState* watching = LiveMatchWatchingScreenState::getInstance();
        watching->setShouldForceShow(true);
        const BasicScreen* before = BasicScreen::getCurrentScreen();
        ScreenState::changeState(watching);
        return until([&] {
            return LiveMatchWatchingScreenState::getStreamer() && BasicScreen::getCurrentScreen() != before;
        });
    }
};

TEST_F(LiveMatchWatchingTest, APollAnsweredAfterTheTableWasShownAgainIsHeardByNobody) {
    TestPeer::Reply lostTurn;
    lostTurn.body = R"({"i": "lptto"})";
    lostTurn.held = true;
    TestPeer::Reply nothing;
    peer_->script("GET", POLL, std::vector<TestPeer::Reply>{lostTurn, nothing, nothing});
    LiveMatchWatchingScreenState* watching = LiveMatchWatchingScreenState::getInstance();
    ASSERT_TRUE(showWatching());
    watching->pollingMovesFromServer(0);
    ASSERT_TRUE(until([&] { return peer_->count(POLL) == 1; }));
    const int polls = watching->getPollCount();

    ASSERT_TRUE(showWatching());
    peer_->releaseHeld();
    // The answer's booking lets the next poll go; its news (the opponent's turn lost) reaches
    // neither showing, so the live match is not read for it.
    ASSERT_TRUE(until([&] {
        watching->pollingMovesFromServer(0);
        return watching->getPollCount() > polls;
    }));
    EXPECT_TRUE(until([&] { return peer_->count(POLL) == 2 && !TestPeer::answerOnItsWay(); }));
    EXPECT_EQ(peer_->count(LIVE_READ), 0u);
    EXPECT_EQ(ScreenState::getCurrentState(), watching);
}

}  // namespace
}  // namespace pool::testing
