/*
 * Turns a push payload into a queued notification, chosen by its "t" member and, for in-game
 * payloads, by a table lookup on its "i" member. Match and in-game payloads travel as a copy of
 * the whole JSON. A chat payload is reduced to two texts: the match id becomes part of the
 * notification name and the chat id is the object sent along.
 */
#include "net/platform/PoolDeviceNotificationHelper.h"

#include <memory>
#include <string>

#include "core/NotificationQueue.h"
#include "java/JavaRegistry.h"
#include "net/RefString.h"
#include "net/platform/JsonPayloadWrapper.h"

namespace pool {

namespace {

const std::string ADAPTER_CLASS = std::string(java::PACKAGE) + "notification/NotificationAdapter";

// Payload members.
const char* const KIND = "t";
const char* const IN_GAME_KIND = "i";
const char* const MATCH_ID = "mid";
const char* const CHAT_ID = "cid";

// Kinds ("t") and in-game kinds ("i").
const char* const MATCH_KIND = "m";
const char* const CHAT_KIND = "c";
const char* const IN_GAME = "i";

struct InGameRoute {
    const char* kind;
    const char* notification;
};

// Several kinds may share a notification: "nm", "lptto" and "lpmto" all arrive as the new-move
// one, so a receiver that must tell them apart has to read "i" from the payload copy.
const InGameRoute IN_GAME_ROUTES[] = {
    {"f", PoolDeviceNotificationHelper::MATCH_NOTIFICATION_RECEIVED},
    {"l", PoolDeviceNotificationHelper::MATCH_NOTIFICATION_RECEIVED},
    {"m", PoolDeviceNotificationHelper::IN_GAME_NOTIFICATION_RECEIVED},
    {"lp", PoolDeviceNotificationHelper::LIVE_PLAY_START_NOTIFICATION_RECEIVED},
    {"nm", PoolDeviceNotificationHelper::LIVE_PLAY_NEW_MOVE_NOTIFICATION_RECEIVED},
    {"lptto", PoolDeviceNotificationHelper::LIVE_PLAY_NEW_MOVE_NOTIFICATION_RECEIVED},
    {"lpmto", PoolDeviceNotificationHelper::LIVE_PLAY_NEW_MOVE_NOTIFICATION_RECEIVED},
    {"e", PoolDeviceNotificationHelper::TOURNAMENT_NOTIFICATION_RECEIVED},
};

// Copies the payload because the caller's reference need not outlive this call, while the
// notification waits in the queue.
void queuePayload(const char* notification, const Json::Value& payload) {
    NotificationQueue::pushNotification(notification, JsonPayloadWrapper::copyOf(payload), true);
}

}  // namespace

PoolDeviceNotificationHelper* PoolDeviceNotificationHelper::create() {
    // The instance pointer is cleared before the old bridge is released, so it does not point at a
    // dying object. The constructor then installs the new bridge.
    if (DeviceNotificationHelper* previous = instance) {
        instance = nullptr;
        previous->release();
    }
    return new PoolDeviceNotificationHelper();
}

PoolDeviceNotificationHelper::PoolDeviceNotificationHelper() {
    instance = this;
}

void PoolDeviceNotificationHelper::registerDevice(RegistrationCompletion completion) {
    // Stored before the Java call, so the completion is in place however soon the registration
    // reports back.
    registrationCompletionFunction = completion;
    java::callStaticVoidMethod(ADAPTER_CLASS, "attemptRegistration", "()V");
}

void PoolDeviceNotificationHelper::handleNotification(const Json::Value& payload) {
    // Looking up a member by name is only valid on an object, so arrays and plain values must be
    // turned away before the "t" lookup.
    if (!payload.isObject())
        return;
    const Json::Value& kindValue = payload[KIND];
    if (!kindValue.isNull() && !kindValue.isString())
        return;
    // A missing "t" becomes the empty text, which equals none of the kinds below, so the payload
    // is dropped.
    const std::string kind = kindValue.isString() ? kindValue.asString() : "";

    if (kind == MATCH_KIND) {
        queuePayload(MATCH_NOTIFICATION_RECEIVED, payload);
    } else if (kind == CHAT_KIND) {
        const Json::Value& matchId = payload[MATCH_ID];
        const Json::Value& chatId = payload[CHAT_ID];
        // Both ids must be texts. A numeric "mid" drops the message instead of being converted.
        if (!matchId.isString() || !chatId.isString())
            return;
        // A "mid" of "42" gives "chat_notification_received42", so a receiver can listen for the
        // chat of one match only.
        std::string name = std::string(CHAT_NOTIFICATION_RECEIVED) + matchId.asString();
        NotificationQueue::pushNotification(name.c_str(), new RefString(chatId.asString()), true);
    } else if (kind == IN_GAME) {
        // Compared as JSON values: an "i" that is no text matches no route.
        const Json::Value& inGameKind = payload[IN_GAME_KIND];
        for (const InGameRoute& route : IN_GAME_ROUTES) {
            if (inGameKind == Json::Value(route.kind)) {
                queuePayload(route.notification, payload);
                return;
            }
        }
    }
}

}  // namespace pool
