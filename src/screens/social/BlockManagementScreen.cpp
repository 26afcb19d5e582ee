/*
 * Draws the blocked-players screen in two stages: display lays out the fixed parts, and listUsers
 * later fills a scrollable layer with rows once the players are known. The parts of a row are
 * registered under names that end in the player's id, which is how unblock finds them again. The
 * distance between rows is worked out in listUsers and kept in rowOffset_, so unblock depends on
 * listUsers having run.
 */
#include "screens/social/BlockManagementScreen.h"

#include <cstdint>

#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchJson.h"
#include "core/DisplayHelper.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {

constexpr int TOP = static_cast<int>(Alignment::TOP);
const char* const TOP_BANNER = "cmp_top_banner";

// Player 42 gets "btn_framed_blue_sml_42". The button name has an underscore before the id, while
// the other row parts append the id directly, as in "cmp_blocked_player_panel42".
std::string buttonName(int id) {
    return std::string(BlockManagementScreen::UNBLOCK_BUTTON) + "_" + std::to_string(id);
}

}  // namespace

BlockManagementScreen* BlockManagementScreen::create() {
    auto* view = new BlockManagementScreen();
    view->autorelease();
    return view;
}

bool BlockManagementScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, true, true);
}

void BlockManagementScreen::display() {
    InitParams params;
    // These layout entries serve as templates for the rows, so they are left out here and placed
    // by listUsers for each player instead.
    params.skip = {UNBLOCK_BUTTON, PANEL, UNBLOCK_TEXT};
    addObjects(SCREEN_NAME, SCREEN_NAME, params, this);
    align("loc_block_management", TOP);
    QuillmoorScreen::display();
}

ScrollableLayer* BlockManagementScreen::getList() const {
    return dynamic_cast<ScrollableLayer*>(getChildByTag(LIST_TAG));
}

void BlockManagementScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // The list is passed the flag separately. Before listUsers has run there is no list, and only
    // the screen itself changes.
    if (ScrollableLayer* list = getList())
        list->setEnabled(enabled);
}

void BlockManagementScreen::listUsers(const Json::Value& players) {
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    ScrollableLayer* list = ScrollableLayer::create(true);
    addChild(list, LIST_Z_ORDER, LIST_TAG);
    engine::Node* inner = list->getInternalLayer();
    auto base = [&](const char* key) { return getAlignedPos(getPositionFromDict(layout, key), TOP); };
    const engine::Vec2 button = base(UNBLOCK_BUTTON), panel = base(PANEL), name = base(NAME), text = base(UNBLOCK_TEXT);
    // The layout gives two sample row positions, and their difference is the step from one row to
    // the next.
    rowOffset_ = getPositionFromDict(layout, "pos_blocked_player_offset2") -
                 getPositionFromDict(layout, "pos_blocked_player_offset1");

    int row = 0;
    if (players.isArray())
        for (const Json::Value& player : players) {
            int id = 0;
            // An entry without a usable id is skipped before row is advanced, so it leaves no gap
            // between the rows.
            if (!json::matchIdOf(player, &id))
                continue;
            const std::string suffix = std::to_string(id);
            // The first row gets step zero and sits at the base positions. With a step of (0, -80)
            // the third row lies 160 lower.
            const engine::Vec2 step = rowOffset_ * static_cast<float>(row++);
            if (engine::Node* unblock = addObject(SCREEN_NAME, buttonName(id), button + step, {}, inner))
                unblock->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(id)));
            const std::string shown =
                Localiser::getFormattedName(player["n"].isString() ? player["n"].asString() : "", SCREEN_NAME, NAME);
            setObject(NAME + suffix, addLabel(shown, name + step, SCREEN_NAME, NAME, inner));
            setObject(PANEL + suffix, addImage(PANEL, panel + step, inner));
            setObject(UNBLOCK_TEXT + suffix, addLocalisedLabel(SCREEN_NAME, UNBLOCK_TEXT, text + step, {}, inner));
        }
    // The list's height ends at the banner's lower edge so that rows do not scroll over it. A
    // banner edge at 700 and an align offset of 20 give 720; without a banner the full intended
    // height is used.
    const engine::Node* banner = getObject(TOP_BANNER);
    const float bottom = banner ? banner->getBoundingBox().getMinY() : DisplayHelper::getIntendedResolutionSize().height;
    list->setContentSize(engine::Size(list->getContentSize().width, bottom + DisplayHelper::getVerticalAlignOffset()));
}

void BlockManagementScreen::unblock(int userId) {
    const std::string suffix = std::to_string(userId);
    const engine::Node* panel = getObject(PANEL + suffix);
    if (!panel)
        return;
    // The height must be read before the loop below removes the panel, because it is what
    // separates the rows that move from those that stay.
    const float y0 = panel->getPositionY();
    for (const std::string& name : {std::string(NAME) + suffix, std::string(PANEL) + suffix,
                                    std::string(UNBLOCK_TEXT) + suffix, buttonName(userId)})
        removeObject(name, nullptr);
    // Only the rows below the removed one move: the list's own objects, not the banner or title.
    ScrollableLayer* list = getList();
    engine::Node* inner = list ? list->getInternalLayer() : nullptr;
    for (const std::string& name : getObjectNames()) {
        engine::Node* node = getObject(name);
        bool inList = false;
        // Walking up all the parents also finds objects nested deeper in the list. Without a list,
        // inner is null and matches no parent, so nothing moves.
        for (engine::Node* parent = node ? node->getParent() : nullptr; parent && !inList; parent = parent->getParent())
            inList = parent == inner;
        // Rows run downwards, so the step's y is negative and subtracting it raises the node: with
        // -80, a node at 220 moves to 300, the place of the removed row.
        if (inList && node->getPositionY() < y0)
            node->setPositionY(node->getPositionY() - rowOffset_.y);
    }
}

}  // namespace pool
