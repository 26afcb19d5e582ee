#pragma once

#include <map>
#include <optional>
#include <vector>

#include "engine/base/Types.h"
#include "model/Avatar.h"
#include "screens/shop/AvatarScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class WebResponse;

// The avatar shop's controller: fetches the server's avatars ("avatars"), lets the player choose
// an owned one (or the social picture, avatar 0) and opens the buy-avatar dialog for one not
// owned. A choice is sent (PUT "users/<id>") on leaving and only when it changed, a bought avatar
// at once (so that the shop, rebuilt after a visit to the coin shop, starts from it); a failed
// send is shown and kept for a resend. The openers set its return state
// (storeCurrentStateAsPreviousState). GUI thread.
class AvatarScreenState : public ScreenController<AvatarScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* COINS_PLUS = "btn_framed_blue_plus_1";
    static constexpr const char* GEMS_PLUS = "btn_framed_blue_plus_2";
    static constexpr const char* AVATARS_PATH = "avatars";

    static AvatarScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    // While the shop takes input: sends a changed choice and returns to the opener.
    ScreenState* back() override;

    void fetchAvailableAvatarFromServer();
    void onFetchCompleted(WebResponse* response);
    ScreenState* selectAvatar(engine::MenuItem* item);
    // A purchase went through: the avatar is owned, chosen and the player's.
    void updateBoughtAvatar(int id);

    int getSelectedAvatarId() const { return selectedAvatarId; }
    const std::map<int, Avatar>& getAvatarsById() const { return avatarsById; }

  private:
    AvatarScreenState();

    // A new shop starts from the player's avatar and asks for the avatars.
    void initView(AvatarScreen* view) override;
    void viewLoaded() override { showAvatars(); }
    // The avatars of the reply on the view, once it has been built.
    void showAvatars();
    // Makes the choice the player's and sends it, when it differs from the player's avatar.
    void applyChoice();

    int selectedAvatarId = 0;
    engine::Vec2 buyPosition;
    std::map<int, Avatar> avatarsById;
    // A reply that came before the view was built, held until it is.
    std::optional<std::vector<Avatar>> heldAvatars;
};

}  // namespace pool
