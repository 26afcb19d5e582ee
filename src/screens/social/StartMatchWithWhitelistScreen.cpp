#include "screens/social/StartMatchWithWhitelistScreen.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/Player.h"
#include "core/DisplayHelper.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {

constexpr int TOP = static_cast<int>(Alignment::TOP);
constexpr int AVATAR_Z_ORDER = 99;
constexpr float AVATAR_WIDTH = 74;
// A row's panel lies beneath its avatar (z 99).
constexpr int PANEL_Z_OFFSET = -10;
const char* const TOP_BANNER = "cmp_top_banner";

// Climbs the parent chain, so any depth counts, but a node is not under itself. A null node gives
// false.
bool isUnder(const engine::Node* node, const engine::Node* ancestor) {
    for (const engine::Node* parent = node ? node->getParent() : nullptr; parent; parent = parent->getParent())
        if (parent == ancestor)
            return true;
    return false;
}

// Stores the id in the pointer value itself: nothing is allocated or freed. Whoever reads the user
// data must convert it back through intptr_t and never dereference it.
void* idData(int id) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

}  // namespace

// Strictly less, as std::sort requires; equal names may end up in either order. Both pointers must
// be non-null.
bool playerNameComparator(const BasicPlayer* a, const BasicPlayer* b) {
    return a->getName() < b->getName();
}

StartMatchWithWhitelistScreen* StartMatchWithWhitelistScreen::create() {
    auto* view = new StartMatchWithWhitelistScreen();
    view->autorelease();
    return view;
}

bool StartMatchWithWhitelistScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {"avatar", "level_icons"}, true, true);
}

void StartMatchWithWhitelistScreen::display() {
    InitParams params;
    // These objects belong to rows. listUsers() places them once per favourite, so the general
    // layout pass must leave them out.
    params.skip = {PANEL, CHALLENGE_BUTTON, CHALLENGE_TEXT, REMOVE_BUTTON, REMOVE_TEXT};
    setLocalZOrderOffset(PANEL, PANEL_Z_OFFSET);
    addObjects(SCREEN_NAME, SCREEN_NAME, params, this);
    align("loc_manage_favorites", TOP);
    QuillmoorScreen::display();
}

ScrollableLayer* StartMatchWithWhitelistScreen::getList() const {
    return dynamic_cast<ScrollableLayer*>(getChildByTag(LIST_TAG));
}

void StartMatchWithWhitelistScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    if (ScrollableLayer* list = getList())
        list->setEnabled(enabled);
    if (!enabled)
        return;
    // Runs after the base class and the list have been enabled, so the buttons of challenged
    // players end up disabled. An id whose row has been removed finds no button and is passed
    // over.
    for (int id : disabledOpponents_)
        if (auto* button = dynamic_cast<engine::MenuItem*>(getObject(rowName(CHALLENGE_BUTTON, id))))
            button->setEnabled(false);
}

void StartMatchWithWhitelistScreen::disableOpponent(int id) {
    // Only records the id; the button itself changes at the next setEnabled(true).
    disabledOpponents_.insert(id);
}

void StartMatchWithWhitelistScreen::listUsers() {
    ScrollableLayer* list = ScrollableLayer::create(true);
    addChild(list, LIST_Z_ORDER, LIST_TAG);
    engine::Node* inner = list->getInternalLayer();
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    auto aligned = [&](const char* key) { return getAlignedPos(getPositionFromDict(layout, key), TOP); };
    const engine::Vec2 p0 = aligned(PANEL);
    // The step is a distance between rows, not a place on screen, so it is not aligned like the
    // positions above.
    const engine::Vec2 step = getPositionFromDict(layout, ROW_STEP);

    std::vector<BasicPlayer*> players;
    // Ids without a player record are dropped here, which also keeps null pointers away from the
    // comparator.
    for (int id : BasicPlayer::getWhitelistUserIds())
        if (Player* player = Player::getPlayer(id))
            players.push_back(player);
    std::sort(players.begin(), players.end(), playerNameComparator);

    engine::Vec2 row = p0;
    for (BasicPlayer* player : players) {
        const int id = player->getServerId();
        setObject(rowName(PANEL, id), addImage(PANEL, row, inner));
        // Each part keeps its layout offset from the panel. With the panel at (100, 500), the
        // button at (180, 490) and a step of (0, -60), the second row has its panel at (100, 440)
        // and its button at (180, 430).
        if (engine::MenuItem* challenge = addButton(CHALLENGE_BUTTON, row + aligned(CHALLENGE_BUTTON) - p0, inner)) {
            challenge->setUserData(idData(id));
            setObject(rowName(CHALLENGE_BUTTON, id), challenge);
        }
        setObject(rowName(CHALLENGE_TEXT, id),
                  addLocalisedLabel(SCREEN_NAME, CHALLENGE_TEXT, row + aligned(CHALLENGE_TEXT) - p0, {}, inner));
        setObject(rowName(NAME, id), addLabel(Localiser::getFormattedName(player->getName(), SCREEN_NAME, NAME),
                                              row + aligned(NAME) - p0, SCREEN_NAME, NAME, inner));
        // The downcast holds because every entry came from Player::getPlayer().
        if (engine::Node* avatar = addAvatar(player, row + aligned(AVATAR) - p0, AVATAR_Z_ORDER, AVATAR_WIDTH, inner))
            addLevelIcon(static_cast<Player*>(player), avatar, layout, SCREEN_NAME);
        if (engine::MenuItem* remove = addButton(REMOVE_BUTTON, row + aligned(REMOVE_BUTTON) - p0, inner)) {
            remove->setUserData(idData(id));
            setObject(rowName(REMOVE_BUTTON, id), remove);
        }
        setObject(rowName(REMOVE_TEXT, id),
                  addLocalisedLabel(SCREEN_NAME, REMOVE_TEXT, row + aligned(REMOVE_TEXT) - p0, {}, inner));
        row = row + step;
    }
    const engine::Node* banner = getObject(TOP_BANNER);
    // The list reaches up to the banner's lower edge, or over the full intended height when there
    // is no banner.
    const float bottom = banner ? banner->getBoundingBox().getMinY() : DisplayHelper::getIntendedResolutionSize().height;
    list->setContentSize(engine::Size(list->getContentSize().width, bottom + DisplayHelper::getVerticalAlignOffset()));
}

void StartMatchWithWhitelistScreen::removeUser(int id) {
    const engine::Node* panel = getObject(rowName(PANEL, id));
    ScrollableLayer* list = getList();
    // An unknown or already removed id stops here, so the rows below are not moved up twice.
    if (!panel || !list)
        return;
    // Copied before the panel is removed, since both the search for the avatar and the shift of
    // the lower rows depend on it.
    const engine::Rect box = panel->getBoundingBox();
    const float bottom = box.getMinY();
    // The row's avatar and level are named by the view's running number, not by the id: found by
    // where they lie. The level's icon and number go with the avatar.
    std::vector<std::string> names;
    // Names are gathered first and removed afterwards, so the collection is not changed while it
    // is being walked.
    for (const std::string& name : getObjectNames()) {
        const engine::Node* node = getObject(name);
        const bool rowPicture = name.rfind(AVATAR_PREFIX, 0) == 0 || name.rfind(LEVEL_LABEL_PREFIX, 0) == 0;
        if (rowPicture && node && box.containsPoint(node->getPosition()))
            names.push_back(name);
    }
    for (const char* object : {PANEL, CHALLENGE_BUTTON, CHALLENGE_TEXT, REMOVE_BUTTON, REMOVE_TEXT, NAME})
        names.push_back(rowName(object, id));
    for (const std::string& name : names) removeObject(name, nullptr);

    const float rowStep = getPositionFromDict(getLayoutPlist(SCREEN_NAME), ROW_STEP).y;
    engine::Node* inner = list->getInternalLayer();
    for (const std::string& name : getObjectNames()) {
        engine::Node* node = getObject(name);
        // Only nodes inside the list move, which spares the banner and title. Rows run downwards,
        // so the step is negative and subtracting it lifts: with a step of -60 and the removed
        // panel's bottom at 470, a node at 440 goes to 500.
        if (node && isUnder(node, inner) && node->getPositionY() < bottom)
            node->setPositionY(node->getPositionY() - rowStep);
    }
}

}  // namespace pool
