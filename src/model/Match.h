#pragma once

#include "engine/base/Ref.h"

namespace pool {

// One match of the signed-in player, owned by the match controller's registry. Only what start-up
// and the background handling need for now: its id and the chat counter. GUI thread.
class Match : public engine::Ref {
  public:
    // Notification with the match as object, queued whenever a chat message of it arrives.
    static constexpr const char* CHAT_COUNT_UPDATED = "chat_count_updated";

    // With one reference, which the caller holds.
    static Match* create(int id);

    int getId() const { return id_; }
    int getTotalChatCount() const { return totalChatCount_; }
    // Observer of the match's chat notification (the sender is ignored).
    void incrementTotalChatCount(engine::Ref* sender);

  private:
    explicit Match(int id) : id_(id) {}

    int id_;
    int totalChatCount_ = 0;
};

}  // namespace pool
