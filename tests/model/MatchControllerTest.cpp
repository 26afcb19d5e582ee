/*
 * Checks the controller's registry of matches and when those matches count chat messages. Matches
 * are kept by id and listed in id order, and the controller takes over the reference from new.
 * Chat notifications are heard between resume and pause only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LocaliserFixture.h"
#include "core/NotificationQueue.h"
#include "engine/event/NotificationCenter.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/MatchState.h"

namespace pool {
namespace {

// Matches read the equipped cue from the configuration store.
using MatchControllerTest = testing::LocaliserFixture;

Match* newMatch(int id) {
    return new Match(id, 1, 1, 2, getStateForInt(203));
}

// The name ends in the match id, so just that match hears it. postAll delivers it before
// returning.
void postChat(int matchId) {
    NotificationQueue::pushNotification(("chat_notification_received" + std::to_string(matchId)).c_str(),
                                        nullptr, false);
    NotificationQueue::postAll();
}

TEST_F(MatchControllerTest, MatchesCountTheirChatsOnlyWhileTheControllerIsResumed) {
    MatchController* controller = MatchController::getInstance();
    Match* first = newMatch(12);
    Match* second = newMatch(13);
    controller->setMatch(first);
    controller->setMatch(second);

    // Serves only as the observer's identity. It lives on the stack, so the observer is removed
    // before the test ends.
    struct Target : engine::Ref {
    } target;
    int updates = 0;
    Match* updated = nullptr;
    engine::NotificationCenter::getInstance()->addObserver(
        &target,
        [&](engine::Ref* object) {
            ++updates;
            updated = static_cast<Match*>(object);
        },
        Match::CHAT_COUNT_UPDATED);

    controller->resume();
    controller->resume();  // observing twice changes nothing
    postChat(12);
    EXPECT_EQ(first->getTotalChatCount(), 1);
    EXPECT_EQ(second->getTotalChatCount(), 0);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(updated, first);
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the queue dropped the reference it took";

    // Chats posted during the pause are lost, not saved up: after resuming, the second match
    // counts 1, not 2.
    controller->pause();
    postChat(12);
    postChat(13);
    EXPECT_EQ(first->getTotalChatCount(), 1);
    EXPECT_EQ(second->getTotalChatCount(), 0);

    controller->resume();
    postChat(13);
    EXPECT_EQ(second->getTotalChatCount(), 1);
    engine::NotificationCenter::getInstance()->removeAllObservers(&target);
}

TEST_F(MatchControllerTest, RegistersMatchesById) {
    MatchController* controller = MatchController::getInstance();
    EXPECT_EQ(controller->getMatch(4), nullptr);
    Match* match = newMatch(4);
    controller->setMatch(match);
    // Setting the same match again must neither release it nor add a second reference.
    controller->setMatch(match);
    EXPECT_EQ(controller->getMatch(4), match);
    EXPECT_EQ(controller->getMatchCount(), 1);
    EXPECT_EQ(match->getReferenceCount(), 1u);

    Match* replacement = newMatch(4);
    controller->setMatch(replacement);
    EXPECT_EQ(controller->getMatch(4), replacement);
    EXPECT_EQ(controller->getMatchCount(), 1);
    controller->setMatch(newMatch(2));
    // Match 2 was added last but comes first, ahead of 4.
    EXPECT_EQ(controller->getMatches(), (std::vector<Match*>{controller->getMatch(2), replacement}));
}

}  // namespace
}  // namespace pool
