/*
 * Builds the scrolling list of friends who can be challenged, one row for each entry whose player
 * is known. display() lays out the fixed parts and leaves out the row pieces, which
 * addFriendButton() then places row by row inside the list's inner layer. A challenge button is
 * registered under its name plus the friend's social id and carries that id as user data;
 * disableFriend(), setEnabled() and the destructor find the buttons through those names. The set
 * of challenged ids belongs to the view, so enabling the view again does not bring a used button
 * back.
 */
#include "screens/social/StartMatchWithFacebookScreen.h"

#include <algorithm>

#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchJson.h"
#include "model/Player.h"
#include "net/RefString.h"
#include "core/DisplayHelper.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {

constexpr int TOP = static_cast<int>(Alignment::TOP);
constexpr int AVATAR_Z_ORDER = 99;
constexpr float AVATAR_WIDTH = 74;
// A row's panel lies beneath its avatar (z 99).
constexpr int PANEL_Z_OFFSET = -10;

int lastPlayed(const Json::Value& entry) {
    return entry.isObject() ? json::intOf(entry, "lp", 0) : 0;
}

}  // namespace

bool installedFriendsComparator(const Json::Value& a, const Json::Value& b) {
    return lastPlayed(a) < lastPlayed(b);
}

StartMatchWithFacebookScreen* StartMatchWithFacebookScreen::create() {
    auto* view = new StartMatchWithFacebookScreen();
    view->autorelease();
    return view;
}

// The challenge buttons' social ids are the view's own.
StartMatchWithFacebookScreen::~StartMatchWithFacebookScreen() {
    for (const std::string& name : getObjectNames()) {
        // A prefix test: rfind from position 0 can match only at the start, so
        // "btn_framed_blue_sml_123" passes and other objects are skipped.
        if (name.rfind(CHALLENGE_BUTTON, 0) != 0)
            continue;
        if (engine::Node* node = getObject(name))
            if (auto* id = static_cast<RefString*>(node->getUserData())) {
                // Cleared before the release, so a node registered under a second matching name
                // would not be released twice.
                node->setUserData(nullptr);
                id->release();
            }
    }
}

void StartMatchWithFacebookScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    if (!enabled)
        return;
    // Runs after the base call, so whatever that switched on, the challenged friends' buttons end
    // up disabled.
    for (const std::string& socialId : challenged_)
        if (auto* button = dynamic_cast<engine::MenuItem*>(getObject(std::string(CHALLENGE_BUTTON) + "_" + socialId)))
            button->setEnabled(false);
}

void StartMatchWithFacebookScreen::disableFriend(const std::string& socialId) {
    // Remembered even when no button is found, since setEnabled() reads this set each time the
    // view is enabled.
    challenged_.insert(socialId);
    if (auto* button = dynamic_cast<engine::MenuItem*>(getObject(std::string(CHALLENGE_BUTTON) + "_" + socialId)))
        button->setEnabled(false);
}

bool StartMatchWithFacebookScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {"avatar", "level_icons"}, true, true);
}

void StartMatchWithFacebookScreen::display() {
    InitParams params;
    // These three belong to the rows, so the single fixed layout must not place them as well.
    params.skip = {CHALLENGE_BUTTON, CHALLENGE_TEXT, PANEL};
    setLocalZOrderOffset(PANEL, PANEL_Z_OFFSET);
    addObjects(SCREEN_NAME, SCREEN_NAME, params, this);
    for (const char* name : {INVITE_BUTTON, "loc_invite_friends", "loc_facebook_friends"}) align(name, TOP);
    QuillmoorScreen::display();
}

ScrollableLayer* StartMatchWithFacebookScreen::getList() const {
    return dynamic_cast<ScrollableLayer*>(getChildByTag(LIST_TAG));
}

// Sorts the caller's vector in place, stably, so friends with equal "lp" keep the order they came
// in. With a null or empty vector the list is still added, without rows.
void StartMatchWithFacebookScreen::listFriends(std::vector<Json::Value>* friends) {
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    if (friends)
        std::stable_sort(friends->begin(), friends->end(), installedFriendsComparator);
    ScrollableLayer* list = ScrollableLayer::create(true);
    addChild(list, LIST_Z_ORDER, LIST_TAG);
    engine::Node* inner = list->getInternalLayer();
    const engine::Node* invite = getObject(INVITE_BUTTON);
    const float inviteBottom = invite ? invite->getBoundingBox().getMinY() : 0;
    const float alignOffset = DisplayHelper::getVerticalAlignOffset();

    if (friends && !friends->empty()) {
        const engine::Vec2 base = getPositionFromDict(layout, CHALLENGE_BUTTON);
        // Row pieces are placed relative to the challenge button: with the button at (600, 400)
        // and the name at (200, 420) in the layout, the name's offset is (-400, 20) in every row.
        auto offset = [&](const char* key) { return getPositionFromDict(layout, key) - base; };
        // Only the difference of the two layout points counts: (0, -90) and (0, -190) give a step
        // of (0, -100), so the third row lies 200 below the first.
        const engine::Vec2 step =
            getPositionFromDict(layout, "pos_player_panel_offset2") - getPositionFromDict(layout, "pos_player_panel_offset1");
        engine::Vec2 row = getAlignedPos(base, TOP);
        for (const Json::Value& entry : *friends) {
            // An entry that yields no button does not advance the position, so the next friend
            // takes its place and no gap is left.
            if (!addFriendButton(CHALLENGE_BUTTON, entry, row, offset("pos_player_avatar"), offset(NAME),
                                 offset(LAST_PLAYED), offset(CHALLENGE_TEXT), offset(PANEL), inner))
                continue;
            row = row + step;
        }
    }
    list->setContentSize(engine::Size(list->getContentSize().width, inviteBottom + alignOffset));
}

engine::MenuItem* StartMatchWithFacebookScreen::addFriendButton(
    const std::string& name, const Json::Value& friendEntry, const engine::Vec2& position,
    const engine::Vec2& avatarOffset, const engine::Vec2& nameOffset, const engine::Vec2& lastPlayedOffset,
    const engine::Vec2& challengeOffset, const engine::Vec2& panelOffset, engine::Node* layer) {
    // The entry holds just an id and a time; name, social id and avatar come from the player
    // model, which must know the player by now. An unknown id ends here, before anything is added
    // to the layer.
    Player* player = Player::getPlayer(json::intOf(friendEntry, "id", 0));
    if (!player)
        return nullptr;
    addImage(PANEL, position + panelOffset, layer);
    engine::MenuItem* button = addButton(name, position, layer);
    if (!button)
        return nullptr;
    // The new reference is held through the button's user data, and the view's destructor gives it
    // back. The controller reads the social id from here when the button is pressed.
    button->setUserData(new RefString(player->getFacebookId()));
    setObject(name + "_" + player->getFacebookId(), button);
    addLocalisedLabel(SCREEN_NAME, CHALLENGE_TEXT, position + challengeOffset, {}, layer);
    addLabel(Localiser::getFormattedName(player->getName(), SCREEN_NAME, NAME), position + nameOffset, SCREEN_NAME,
             NAME, layer);
    // Tested apart from lastPlayed(), which turns a missing or null "lp" into 0; such a friend
    // gets a row without a time.
    if (friendEntry.isMember("lp") && !friendEntry["lp"].isNull())
        addLabel(Localiser::getTimeDescription(lastPlayed(friendEntry)), position + lastPlayedOffset, SCREEN_NAME,
                 LAST_PLAYED, layer);
    if (engine::Node* avatar = addAvatar(player, position + avatarOffset, AVATAR_Z_ORDER, AVATAR_WIDTH, layer))
        addLevelIcon(player, avatar, getLayoutPlist(SCREEN_NAME), SCREEN_NAME);
    return button;
}

}  // namespace pool
