#include "model/Match.h"

#include "core/NotificationQueue.h"

namespace pool {

Match* Match::create(int id) {
    return new Match(id);
}

void Match::incrementTotalChatCount(engine::Ref*) {
    ++totalChatCount_;
    // The queue owns this reference and drops it after the post.
    retain();
    NotificationQueue::pushNotification(CHAT_COUNT_UPDATED, this, true);
}

}  // namespace pool
