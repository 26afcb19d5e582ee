/*
 * Each choice goes out through one shared send(), which marks it in the configuration store first
 * and clears the mark only in the callback of an answer without error. The two public senders
 * differ just in the request body and the key of their mark. resendUnsent reads the marks back and
 * goes through the same senders, so a resend that fails stays marked.
 */
#include "model/ProfileChoice.h"

#include <json/value.h>

#include <string>

#include "core/ConfigStore.h"
#include "engine/base/Log.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"

namespace pool {

namespace {

void send(const Json::Value& params, const char* unsentKey, const ProfileChoice::Failed& failed) {
    setConfigBool(unsentKey, true, false);
    // Copied into a string for the callback, which may run after this call has returned.
    const std::string key = unsentKey;
    ServerRequest::requestServer(Player::USERS_PATH, ServerRequest::getCurrentUser(), params,
                                 ServerRequest::Method::PUT, [key, failed](WebResponse* response) {
                                     if (response && response->getError().empty()) {
                                         setConfigBool(key, false, false);
                                         return;
                                     }
                                     // A missing response lands here too, so failed must cope with
                                     // null.
                                     engine::log("ProfileChoice: %s is kept for a resend", key.c_str());
                                     if (failed)
                                         failed(response);
                                 });
}

}  // namespace

void ProfileChoice::sendEquippedCue(int cueId, const Failed& failed) {
    Json::Value params(Json::objectValue);
    params[EQUIPPED_CUE_ID] = cueId;
    send(params, UNSENT_CUE_KEY, failed);
}

void ProfileChoice::sendAvatar(int avatarId, const Failed& failed) {
    Json::Value params(Json::objectValue);
    // Avatar 7 gives avatar_id 7 with use_fb_avatar false; avatar 0 leaves avatar_id out and gives
    // use_fb_avatar true.
    if (avatarId != 0)
        params[AVATAR_ID] = avatarId;
    params[USE_FB_AVATAR] = avatarId == 0;
    send(params, UNSENT_AVATAR_KEY, failed);
}

bool ProfileChoice::hasUnsentCue() {
    return getConfigBool(UNSENT_CUE_KEY, false);
}

bool ProfileChoice::hasUnsentAvatar() {
    return getConfigBool(UNSENT_AVATAR_KEY, false);
}

void ProfileChoice::resendUnsent(const Failed& failed) {
    if (!ServerRequest::isLoggedIn())
        return;
    if (hasUnsentCue())
        sendEquippedCue(Player::getDefaultCueId(), failed);
    if (hasUnsentAvatar())
        if (const Player* player = Player::getCurrentPlayer())
            sendAvatar(player->getAvatarId(), failed);
}

}  // namespace pool
