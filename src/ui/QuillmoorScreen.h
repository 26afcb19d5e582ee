#pragma once

#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "ui/BasicScreen.h"

namespace engine {
class Sprite;
}

namespace pool {

class WebResponse;

// Base of the game's own views: the shared sheets, the timed message dialog (with the spinning
// ball while waiting), the top bar's stretching and alignment, and round player avatars, built in,
// from bytes or downloaded one at a time. GUI thread.
class QuillmoorScreen : public BasicScreen {
  public:
    static constexpr const char* COMMON_SHEET = "common_components";
    static constexpr const char* NINE_PATCH_SHEET = "nine_patch";
    static constexpr const char* DEFAULT_AVATAR = "cmp_avatar_default";
    static constexpr const char* AVATAR_MASK_FRAME = "cmp_avatar_mask.png";
    static constexpr const char* AVATAR_PREFIX = "avatar_";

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

    engine::Node* addLocalAvatar(int avatarId, const engine::Vec2& position, int z, float size,
                                 engine::Node* layer);
    engine::Node* addByteAvatar(engine::Sprite* picture, const engine::Vec2& position, int z, float size,
                                engine::Node* layer);
    engine::Node* addWebAvatar(const std::string& url, const engine::Vec2& position, int z, float size,
                               engine::Node* layer);
    void removeAvatars(engine::Node* layer);
    void removeLevelIcons(engine::Node* layer);
    virtual void updateWebAvatar(WebResponse* response);

    std::string getNextAvatarName();
    void fetchNextWebAvatar();
    const std::deque<std::string>& getAvatarQueue() const { return avatarQueue_; }
    size_t getWaitingAvatarCount(const std::string& url) const;

  protected:
    explicit QuillmoorScreen(std::string screenName = "") : BasicScreen(std::move(screenName)) {}

  private:
    bool isShowing() const;

    int avatarCounter_ = 0;
    std::map<std::string, std::vector<engine::Node*>> waitingAvatars_;
    std::map<engine::Node*, std::string> avatarNames_;
    std::deque<std::string> avatarQueue_;
};

}  // namespace pool
