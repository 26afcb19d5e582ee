#pragma once

#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "ui/BasicScreen.h"

namespace engine {
class Sprite;
class Texture2D;
}

namespace pool {

class BasicPlayer;
class Player;
class WebResponse;

// Base of the game's own views: the shared sheets, the timed message dialog (with the spinning
// ball while waiting), the top bar's stretching and alignment, round player avatars (built in,
// from bytes or downloaded one at a time) and the players' level icons. GUI thread.
class QuillmoorScreen : public BasicScreen {
  public:
    static constexpr const char* COMMON_SHEET = "common_components";
    static constexpr const char* NINE_PATCH_SHEET = "nine_patch";
    static constexpr const char* DEFAULT_AVATAR = "cmp_avatar_default";
    static constexpr const char* AVATAR_MASK_FRAME = "cmp_avatar_mask.png";
    static constexpr const char* AVATAR_PREFIX = "avatar_";
    static constexpr const char* LEVEL_ICON_PREFIX = "off_level_icon";
    static constexpr const char* LEVEL_LABEL_PREFIX = "off_level";

    // Autoreleased; a plain game view of that name.
    static QuillmoorScreen* create(const std::string& screenName);

    bool init(const std::string& name, const std::vector<std::string>& sheets, bool screen,
              bool asynchronous) override;
    void display() override;
    // Shows the message dialog after the delay, over the dimmer; a "loading" dialog stays until
    // hidden, the others go after duration + delay.
    void showDialog(const std::string& text, const std::string& kind, float duration, float delay) override;
    void createDialogLayer(const std::string& text, const std::string& kind);
    void autoStretching() override;

    // The player's picture: built in (also for the computer), from the bytes the record holds, or
    // downloaded, in that order; the built-in picture of the id when the player has no address.
    // Position in layout units, size the width on screen, layer null for the view.
    engine::Node* addAvatar(const BasicPlayer* player, const engine::Vec2& position, int z, float size,
                            engine::Node* layer);
    engine::Node* addLocalAvatar(int avatarId, const engine::Vec2& position, int z, float size,
                                 engine::Node* layer);
    engine::Node* addByteAvatar(engine::Sprite* picture, const engine::Vec2& position, int z, float size,
                                engine::Node* layer);
    engine::Node* addWebAvatar(const std::string& url, const engine::Vec2& position, int z, float size,
                               engine::Node* layer);
    void removeAvatars(engine::Node* layer);
    // The level icon and the level number beside an avatar that addAvatar returned, placed at the
    // avatar's position plus the layout's offsets under the keys; none for the computer.
    void addLevelIcon(const Player* player, engine::Node* avatar, const engine::ValueMap& dictionary,
                      const std::string& screenName);
    void addLevelIcon(const Player* player, engine::Node* avatar, const engine::ValueMap& dictionary,
                      const std::string& screenName, const std::string& iconKey, const std::string& labelKey);
    void removeLevelIcons(engine::Node* layer);
    virtual void updateWebAvatar(WebResponse* response);

    std::string getNextAvatarName();
    void fetchNextWebAvatar();
    const std::deque<std::string>& getAvatarQueue() const { return avatarQueue_; }
    size_t getWaitingAvatarCount(const std::string& url) const;

  protected:
    explicit QuillmoorScreen(std::string screenName = "") : BasicScreen(std::move(screenName)) {}

    // Autoreleases a new view of a subclass: the body of its create().
    template <class View>
    static View* make(View* view) {
        view->autorelease();
        return view;
    }

  private:
    bool isShowing() const;
    // Puts the downloaded picture in place of the address's placeholders (GUI thread, once the
    // picture has been decoded off it).
    void placeWebAvatar(const std::string& url, engine::Texture2D* texture);

    int avatarCounter_ = 0;
    std::map<std::string, std::vector<engine::Node*>> waitingAvatars_;
    std::map<engine::Node*, std::string> avatarNames_;
    std::deque<std::string> avatarQueue_;
};

}  // namespace pool
