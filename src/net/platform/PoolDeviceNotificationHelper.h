#pragma once

#include "net/platform/DeviceNotificationHelper.h"

namespace pool {

// The game's push bridge: knows the game's payload kinds and turns each into its notification.
// Created once by start-up; creating it makes it the process-wide bridge, which lives until the
// process ends. Payloads may arrive on any thread: they only reach the notification queue.
class PoolDeviceNotificationHelper : public DeviceNotificationHelper {
  public:
    // Notifications of the payload kinds. Each carries a PointerWrapper holding a copy of the
    // payload (a Json::Value, freed when the notification has been posted: receivers that keep
    // it copy it), except the chat one.
    static constexpr const char* MATCH_NOTIFICATION_RECEIVED = "match_notification_received";
    // Followed by a match id: a chat message of that match arrived. Carries a RefString holding
    // the chat message's id.
    static constexpr const char* CHAT_NOTIFICATION_RECEIVED = "chat_notification_received";
    static constexpr const char* IN_GAME_NOTIFICATION_RECEIVED = "in_game_notification_received";
    static constexpr const char* LIVE_PLAY_START_NOTIFICATION_RECEIVED =
        "live_play_start_notification_received";
    static constexpr const char* LIVE_PLAY_NEW_MOVE_NOTIFICATION_RECEIVED =
        "live_play_new_move_notification_received";
    static constexpr const char* TOURNAMENT_NOTIFICATION_RECEIVED = "tournament_notification_received";

    // Makes the bridge and installs it as the instance (the instance holds its reference). A
    // bridge made earlier is dropped.
    static PoolDeviceNotificationHelper* create();

    void registerDevice(RegistrationCompletion completion) override;
    // Unknown kinds and malformed payloads are dropped without a message.
    void handleNotification(const Json::Value& payload) override;

  private:
    PoolDeviceNotificationHelper();
};

}  // namespace pool
