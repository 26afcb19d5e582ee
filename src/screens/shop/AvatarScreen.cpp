/*
 * Builds a scrolling grid of avatar cells and keeps one selection marker on it. display() has to
 * run first: it makes the scroll layer and measures the grid origin, the column and row steps and
 * the cell shift, which showAvatar() then reads to place an avatar. Cells, pictures and prices are
 * registered under a layout name plus the avatar id, so a later purchase can find its price and
 * take it off. Each cell button also carries its avatar id as user data, which the controller
 * reads when the cell is pressed.
 */
#include "screens/shop/AvatarScreen.h"

#include <cstdint>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/Player.h"
#include "screens/shop/ShopPrice.h"
#include "ui/CreditsUI.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {

constexpr const char* COLUMN_OFFSET = "pos_avatar_horizontal_offset";
constexpr const char* ROW_OFFSET = "pos_avatar_vertical_offset";
constexpr const char* PICTURE = "pos_avatar";
constexpr const char* CREDITS_PANEL = "pos_credits_panel";
constexpr const char* TOP_BANNER = "cmp_top_banner";

// The id is stored in the pointer value itself, so nothing is allocated and the pointer must not
// be dereferenced; AvatarScreenState::selectAvatar() reverses the casts.
void* userDataOf(int id) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

}  // namespace

// Leaves init() to the caller, so that loadedCallback can be set before loading starts.
AvatarScreen* AvatarScreen::create() {
    auto* view = new AvatarScreen();
    view->autorelease();
    return view;
}

bool AvatarScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {AVATAR_SHEET}, true, true);
}

engine::Vec2 AvatarScreen::layoutPoint(const std::string& key) {
    return getPositionFromDict(getLayoutPlist(SCREEN_NAME), key);
}

// Looked up by tag each time; null until display() has added the layer.
ScrollableLayer* AvatarScreen::getScrollLayer() const {
    return dynamic_cast<ScrollableLayer*>(getChildByTag(SCROLL_TAG));
}

engine::Node* AvatarScreen::gridLayer() const {
    ScrollableLayer* scroll = getScrollLayer();
    return scroll ? scroll->getInternalLayer() : nullptr;
}

std::pair<int, int> AvatarScreen::cellOf(int avatarId, int cellShift) {
    // Ids count from 1 and cells from 0. With shift 0, avatar 6 has index 5, which is column 0 of
    // row 1; with shift 1 it has index 6, column 1 of row 1.
    const int index = cellShift + avatarId - 1;
    return {index % COLUMNS, index / COLUMNS};
}

void AvatarScreen::display() {
    InitParams params;
    // The cell and the marker are left out of the general layout pass because they are added to
    // the scrolling layer instead, the cell once per avatar.
    params.skip.insert({MARKER, CELL});
    addObjects(SCREEN_NAME, params, nullptr);

    creditsPanel = CreditsUI::create(true, true);
    if (creditsPanel) {
        addChild(creditsPanel, CREDITS_Z_ORDER);
        creditsPanel->setPosition(layoutPoint(CREDITS_PANEL));
    }
    ScrollableLayer* scroll = getScrollLayer();
    if (!scroll) {
        scroll = ScrollableLayer::create(true);
        addChild(scroll, SCROLL_Z_ORDER, SCROLL_TAG);
        const engine::Node* banner = getObject(TOP_BANNER);
        // The scroll area gives up the banner's height, or nothing when the layout has no banner.
        scroll->setContentSize(engine::Size(scroll->getContentSize().width,
                                            scroll->getContentSize().height -
                                                (banner ? banner->getContentSize().height : 0)));
    }
    gridOrigin = layoutPoint(CELL);
    // The layout holds the position of the next column and row, not a distance: a cell at x 100
    // and an offset point at x 250 give a step of 150.
    columnStep = layoutPoint(COLUMN_OFFSET).x - gridOrigin.x;
    rowStep = layoutPoint(ROW_OFFSET).y - gridOrigin.y;
    cellShift = 0;

    const Player* player = Player::getCurrentPlayer();
    if (player && !player->getFacebookId().empty()) {
        // The social picture takes cell 0 under avatar id 0, so the server's avatars all move on
        // by one cell.
        cellShift = 1;
        const engine::Vec2 cell = getAlignedPos(layoutPoint(MARKER), static_cast<int>(Alignment::TOP));
        engine::Node* layer = gridLayer();
        if (engine::MenuItem* button = addButton(CELL, cell, layer)) {
            button->setUserData(userDataOf(0));
            setObject(std::string(CELL) + "_0", button);
            if (player->getAvatarId() == 0)
                moveMarker(button->getPosition());
            // One below the button, so that the picture is drawn behind the cell.
            const int z = button->getLocalZOrder() - 1;
            if (const BasicPlayer::Bytes* bytes = player->getAvatar()) {
                if (engine::Sprite* picture = createSprite(*bytes, player->getAvatarPath()))
                    addByteAvatar(picture, getAlignedPos(layoutPoint(PICTURE), static_cast<int>(Alignment::TOP_LEFT)), z,
                                  SOCIAL_PICTURE_SIZE, layer);
            } else {
                addWebAvatar(player->getAvatarPath(), getAlignedPos(layoutPoint(PICTURE), static_cast<int>(Alignment::TOP)),
                             z, SOCIAL_PICTURE_SIZE, layer);
            }
        }
    }
    // Set once the origin, steps and shift are known and ahead of the base display(), so that
    // whatever runs from there on finds the view ready for showAvatar().
    displayed = true;
    QuillmoorScreen::display();
}

void AvatarScreen::showAvatar(const Avatar& avatar) {
    engine::Node* layer = gridLayer();
    // Id 0 is the social picture, which display() places itself; with shift 0 it would give index
    // -1 here.
    if (!layer || avatar.id < 1)
        return;
    const auto [column, row] = cellOf(avatar.id, cellShift);
    const engine::Vec2 offset(static_cast<float>(column) * columnStep, static_cast<float>(row) * rowStep);
    auto place = [&](const engine::Vec2& point) {
        // The cell's offset is added before aligning, so the button, picture and price keep their
        // layout distances in every cell.
        return getAlignedPos(point + offset, static_cast<int>(Alignment::TOP));
    };
    const std::string id = std::to_string(avatar.id);
    engine::MenuItem* button = addButton(CELL, place(gridOrigin), layer);
    if (!button)
        return;
    button->setUserData(userDataOf(avatar.id));
    setObject(std::string(CELL) + "_" + id, button);
    if (engine::Sprite* picture = addImage(PICTURE_PREFIX + id, place(layoutPoint(PICTURE)), layer)) {
        picture->setLocalZOrder(button->getLocalZOrder() - 1);
        setObject(PICTURE_PREFIX + id, picture);
    }
    // An owned avatar ends here without a price, and only the one the player model names as
    // current draws the marker to its cell.
    if (avatar.owned) {
        if (const Player* player = Player::getCurrentPlayer(); player && player->getAvatarId() == avatar.id)
            moveMarker(button->getPosition());
        return;
    }
    ShopPrice price = ShopPrice::add(this, avatar.cost, place(layoutPoint(PRICE)), SCREEN_NAME, PRICE,
                                     place(layoutPoint(PRICE_ICON)), layer);
    if (price.label)
        setObject(std::string(PRICE) + "_" + id, price.label);
    if (price.icon)
        setObject(std::string(PRICE_ICON) + "_" + id, price.icon);
}

void AvatarScreen::moveMarker(const engine::Vec2& position) {
    engine::Node* marker = getObject(MARKER);
    // The marker is made on first use and then reused, so moving it to a new cell also clears the
    // old one.
    if (!marker) {
        engine::Node* layer = gridLayer();
        marker = layer ? addImage(MARKER, engine::Vec2::ZERO, layer) : nullptr;
        if (!marker)
            return;
        marker->setLocalZOrder(MARKER_Z_ORDER);
        setObject(MARKER, marker);
    }
    marker->setPosition(position);
}

// Touches the price objects only; the owned flag and the marker are the business of the
// controller's method of the same name.
void AvatarScreen::updateBoughtAvatar(const Avatar& avatar) {
    const std::string id = std::to_string(avatar.id);
    removeObject(std::string(PRICE) + "_" + id);
    removeObject(std::string(PRICE_ICON) + "_" + id);
}

void AvatarScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    align(TITLE, static_cast<int>(Alignment::TOP));
    // The panel is null before display() has run.
    if (creditsPanel)
        align(creditsPanel, Alignment::TOP_RIGHT);
}

void AvatarScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    if (creditsPanel)
        creditsPanel->setEnabled(enabled);
    if (ScrollableLayer* scroll = getScrollLayer())
        scroll->setEnabled(enabled);
}

}  // namespace pool
