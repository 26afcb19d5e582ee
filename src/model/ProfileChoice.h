#pragma once

#include <functional>

namespace pool {

class WebResponse;

// The player's choices that the game server keeps for the profile: the equipped cue and the
// avatar, each sent with PUT "users/<id>". A choice stays marked unsent (in the configuration
// store) from the moment it is made until the server has answered it without error, so a failed
// or unanswered send is sent again (resendUnsent) rather than lost, and the sign-in's "cid" does
// not overwrite an equipped cue still unsent. GUI thread.
class ProfileChoice {
  public:
    static constexpr const char* UNSENT_CUE_KEY = "equipped-cue-unsent";
    static constexpr const char* UNSENT_AVATAR_KEY = "avatar-unsent";
    static constexpr const char* EQUIPPED_CUE_ID = "equipped_cue_id";
    static constexpr const char* AVATAR_ID = "avatar_id";
    static constexpr const char* USE_FB_AVATAR = "use_fb_avatar";

    // Called with the failed answer (the screen shows it); not called on success.
    using Failed = std::function<void(WebResponse* response)>;

    static void sendEquippedCue(int cueId, const Failed& failed = {});
    // Avatar 0 is the social-network picture.
    static void sendAvatar(int avatarId, const Failed& failed = {});
    static bool hasUnsentCue();
    static bool hasUnsentAvatar();
    // Sends again what is still unsent: the stored equipped cue, the player record's avatar.
    static void resendUnsent(const Failed& failed = {});
};

}  // namespace pool
