#include <gtest/gtest.h>

#include <string>

#include "core/NotificationQueue.h"
#include "engine/event/NotificationCenter.h"
#include "model/Match.h"
#include "model/MatchController.h"

namespace pool {
namespace {

void postChat(int matchId) {
    NotificationQueue::pushNotification(("chat_notification_received" + std::to_string(matchId)).c_str(),
                                        nullptr, false);
    NotificationQueue::postAll();
}

TEST(MatchControllerTest, MatchesCountTheirChatsOnlyWhileTheControllerIsResumed) {
    MatchController* controller = MatchController::getInstance();
    Match* first = Match::create(12);
    Match* second = Match::create(13);
    controller->setMatch(first);
    controller->setMatch(second);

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

TEST(MatchControllerTest, RegistersMatchesById) {
    MatchController* controller = MatchController::getInstance();
    EXPECT_EQ(controller->getMatch(4), nullptr);
    Match* match = Match::create(4);
    controller->setMatch(match);
    controller->setMatch(match);
    EXPECT_EQ(controller->getMatch(4), match);
    EXPECT_EQ(controller->getMatchCount(), 1);
    EXPECT_EQ(match->getReferenceCount(), 1u);

    Match* replacement = Match::create(4);
    controller->setMatch(replacement);
    EXPECT_EQ(controller->getMatch(4), replacement);
    EXPECT_EQ(controller->getMatchCount(), 1);
}

}  // namespace
}  // namespace pool
