#pragma once

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "screens/social/StartMatchWithFacebookScreen.h"
#include "ui/ScreenController.h"

namespace engine {
class Ref;
}

namespace pool {

class WebResponse;

// Starting a match with a social-network friend who plays: makes sure the account is linked and
// the login holds the friends permission (asked at most once in two days), fetches the friends,
// challenges one (to the coin toss) and opens the network's invite dialog. Back to the start-game
// menu when that stored itself, else to the match list. What an answer changes in the model is
// kept whatever screen is shown; the screen shows it only while its visit lasts. GUI thread.
class StartMatchWithFacebookScreenState : public ScreenController<StartMatchWithFacebookScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* FRIENDS_PERMISSION = "user_friends";
    static constexpr const char* PERMISSION_PESTER_KEY = "last_permissions_pester_time";
    static constexpr int PERMISSION_PESTER_DAYS = 2;
    static constexpr const char* FRIENDS_PATH = "friends_last_action_time";
    static constexpr const char* FETCH_TEXT = "msg_match_fb_fetch";
    static constexpr const char* START_TEXT = "msg_match_start";
    // An invitation sent (the match waits for the friend to accept): said for a second.
    static constexpr const char* INVITE_SENT_TEXT = "msg_match_invite";
    static constexpr float INVITE_SENT_SECONDS = 1.0f;
    static constexpr const char* INVITE_TEXT = "fb_invite";
    static constexpr const char* INVITE_EVENT = "invite";
    static constexpr const char* INVITE_LINK = "https://social.quillmoor.example/pool/invite";
    static constexpr const char* INVITE_PICTURE = "https://social.quillmoor.example/pool/invite.png";
    static constexpr const char* VALIDITY_KEY = "check_screen_validity";
    static constexpr float VALIDITY_SECONDS = 2.0f;
    static constexpr float ERROR_SECONDS = 3.0f;

    static StartMatchWithFacebookScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;
    void didEnterForeground() override;

    void checkFacebookLinked();
    void requestPermissions();
    void fetchFacebookFriends();
    void fetchFacebookFriendsCompletion(WebResponse* response);
    void linkFacebookCompletion(WebResponse* response);
    void invite();
    void startFacebook(const std::string& socialId);
    void startFacebookCompletion(engine::Ref* object);
    void checkScreenValidity(float elapsed);

    const std::vector<Json::Value>* getFriends() const { return friends_.get(); }

  private:
    StartMatchWithFacebookScreenState() : ScreenController(Reshow::ENABLED) {}
    void initView(StartMatchWithFacebookScreen* view) override;
    static void keepLink(WebResponse* response);
    void showLink(WebResponse* response);
    void showFriends(WebResponse* response);

    std::unique_ptr<std::vector<Json::Value>> friends_;
    // The friend of the challenge on its way.
    std::string challenging_;
};

}  // namespace pool
