/*
 * Draws the two sides of the matching view and swaps the waiting placeholder for a real opponent.
 * display starts in the waiting form through displayOpponent(nullptr); addOpponent later calls
 * displayOpponent with a player, either directly or through handlePlayerUpdated once the details
 * have arrived. The waiting pieces are found again by name through getObject, so they can be
 * hidden and the name label reused. opponentShown_ keeps addOpponent from repeating the reveal and
 * the delayed event that follows it.
 */
#include "screens/play/StartLiveMatchScreen.h"

#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "model/Player.h"

namespace pool {

namespace {
constexpr const char* AVATAR_SHEET = "avatar";
constexpr const char* LEVEL_ICON_SHEET = "level_icons";
constexpr const char* PLAYER_NAME = "pos_player_name";
constexpr const char* PLAYER_AVATAR = "pos_player_avatar";
constexpr const char* OPPONENT_AVATAR = "pos_opponent_avatar";
constexpr const char* WAITING_TEXT = "...";
constexpr int AVATAR_Z = 401;
constexpr int SPIN_TIMER_Z = 101;
constexpr float AVATAR_SIZE = 100.0f;
constexpr float SPIN_SECONDS = 1.0f;
}  // namespace

StartLiveMatchScreen::StartLiveMatchScreen() : QuillmoorScreen(LAYOUT) {}

void StartLiveMatchScreen::addNamedLabel(const std::string& text, const char* key) {
    // Registered under its position's name, so that the opponent's name can replace the dots.
    engine::Label* label = addLabel(text, getPositionFromDict(getLayoutPlist(LAYOUT), key), LAYOUT, key, nullptr);
    if (!label)
        return;
    label->setName(key);
    setObject(key, label);
}

bool StartLiveMatchScreen::init() {
    return QuillmoorScreen::init(LAYOUT, {AVATAR_SHEET, LEVEL_ICON_SHEET}, true, true);
}

void StartLiveMatchScreen::display() {
    InitParams params;
    // Both belong to the waiting state and are added by displayOpponent(nullptr) below: the timer
    // with its own z order, the placeholder at the opponent avatar's position instead of one under
    // its own name.
    params.skip.insert(SPIN_TIMER);
    params.skip.insert(UNKNOWN_AVATAR);
    addObjects(LAYOUT, params, nullptr);
    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    if (const Player* player = Player::getCurrentPlayer()) {
        addNamedLabel(player->getName(), PLAYER_NAME);
        engine::Node* avatar = addAvatar(player, getPositionFromDict(layout, PLAYER_AVATAR), AVATAR_Z, AVATAR_SIZE, nullptr);
        addLevelIcon(player, avatar, layout, LAYOUT);
    }
    displayOpponent(nullptr);
    QuillmoorScreen::display();
}

void StartLiveMatchScreen::displayOpponent(const Player* player) {
    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    if (!player) {
        startSpinningAnimation();
        addNamedLabel(WAITING_TEXT, OPPONENT_NAME);
        addObject(LAYOUT, UNKNOWN_AVATAR, getPositionFromDict(layout, OPPONENT_AVATAR), {}, nullptr);
        return;
    }
    // From here on addOpponent and handlePlayerUpdated return early, so a repeated player update
    // cannot add a second avatar or send the event again.
    opponentShown_ = true;
    // Hidden rather than removed; a name with no node is passed over.
    for (const char* name : {WAITING_LABEL, UNKNOWN_AVATAR, SPIN_TIMER})
        if (engine::Node* node = getObject(name))
            node->setVisible(false);
    if (auto* label = dynamic_cast<engine::Label*>(getObject(OPPONENT_NAME)))
        label->setString(player->getName());
    else
        addNamedLabel(player->getName(), OPPONENT_NAME);
    engine::Node* avatar = addAvatar(player, getPositionFromDict(layout, OPPONENT_AVATAR), AVATAR_Z, AVATAR_SIZE, nullptr);
    addLevelIcon(player, avatar, layout, LAYOUT);
    stopSpinningAnimation();
    runAction(engine::Sequence::create(engine::DelayTime::create(REVEAL_SECONDS), engine::CallFunc::create([] {
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(START_MATCH_ANIMATION_FINISHED,
                                                                                   nullptr);
    })));
}

void StartLiveMatchScreen::addOpponent(int userId) {
    // Stored before the lookup because handlePlayerUpdated takes no argument and finds the player
    // by this id.
    opponentId_ = userId;
    if (opponentShown_)
        return;
    if (const Player* player = Player::getPlayer(userId)) {
        displayOpponent(player);
        return;
    }
    // The listener goes in before the request, so the answer cannot arrive unheard.
    addListener(Player::HAS_UPDATED, [this](engine::EventCustom*) { handlePlayerUpdated(); });
    Player::fetchPlayersDetailsFromServer(userId);
}

void StartLiveMatchScreen::handlePlayerUpdated() {
    const Player* player = Player::getPlayer(opponentId_);
    // Later updates of the registry (the listener stays with the view) change nothing.
    if (!player || opponentShown_)
        return;
    displayOpponent(player);
}

void StartLiveMatchScreen::startSpinningAnimation() {
    engine::Node* timer = getObject(SPIN_TIMER);
    if (!timer) {
        timer = addObject(LAYOUT, SPIN_TIMER, getPositionFromDict(getLayoutPlist(LAYOUT), SPIN_TIMER), {}, nullptr);
        if (!timer)
            return;
        timer->setLocalZOrder(SPIN_TIMER_Z);
    }
    // A timer already turning is stopped first: two running rotations would add up, 720 degrees in
    // a second instead of 360.
    timer->stopAllActions();
    timer->runAction(engine::RepeatForever::create(engine::RotateBy::create(SPIN_SECONDS, 360.0f)));
}

void StartLiveMatchScreen::stopSpinningAnimation() {
    if (engine::Node* timer = getObject(SPIN_TIMER))
        timer->stopAllActions();
}

}  // namespace pool
