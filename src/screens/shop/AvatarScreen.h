#pragma once

#include <string>

#include "engine/base/Types.h"
#include "model/Avatar.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

class CreditsUI;
class ScrollableLayer;

// The avatar shop: a scrolling grid, five to a row, of the server's avatars, each in the cell its
// id fixes (the social-network picture first for a linked player), the owned ones to choose at
// once, the others with their price; a marker on the chosen one; the balances panel. Built by
// AvatarScreenState, which handles the cells. GUI thread.
class AvatarScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "select_avatar";
    static constexpr const char* AVATAR_SHEET = "avatars";
    static constexpr const char* CELL = "cmp_avatar_unselected";
    static constexpr const char* MARKER = "cmp_avatar_selected";
    static constexpr const char* PICTURE_PREFIX = "cmp_avatar_";
    static constexpr const char* PRICE = "pos_avatar_cost";
    static constexpr const char* PRICE_ICON = "pos_coin";
    static constexpr const char* TITLE = "loc_avatars";
    static constexpr int SCROLL_TAG = 29346986;
    static constexpr int SCROLL_Z_ORDER = 101;
    static constexpr int CREDITS_Z_ORDER = 101;
    static constexpr int MARKER_Z_ORDER = 402;
    static constexpr int COLUMNS = 5;
    static constexpr float SOCIAL_PICTURE_SIZE = 100.0f;

    static AvatarScreen* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void setEnabled(bool enabled) override;
    void autoStretching() override;

    void showAvatar(const Avatar& avatar);
    // Takes the price label and its icon away.
    void updateBoughtAvatar(const Avatar& avatar);
    // Puts the selection marker on the cell at that place of the grid's layer (made when missing).
    void moveMarker(const engine::Vec2& position);

    // The cell of an avatar id: column and row, counted from 0.
    static std::pair<int, int> cellOf(int avatarId, int cellShift);

    bool isDisplayed() const { return displayed; }
    ScrollableLayer* getScrollLayer() const;
    CreditsUI* getCreditsPanel() const { return creditsPanel; }

  private:
    AvatarScreen() : QuillmoorScreen(SCREEN_NAME) {}

    engine::Node* gridLayer() const;
    engine::Vec2 layoutPoint(const std::string& key);

    CreditsUI* creditsPanel = nullptr;
    engine::Vec2 gridOrigin;
    int cellShift = 0;
    float columnStep = 0;
    float rowStep = 0;
    bool displayed = false;
};

}  // namespace pool
