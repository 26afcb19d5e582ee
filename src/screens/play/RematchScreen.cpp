/*
 * Lays out one row per opponent with a name, the time of the last game, an avatar and a challenge
 * button. display() adds the fixed parts and leaves out the row templates, which
 * addOpponentButtons() repeats at a constant step. Challenged ids are kept in challengedIds, so
 * their buttons stay disabled when the view is enabled again or rows are built later.
 */
#include "screens/play/RematchScreen.h"

#include <cstdint>

#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchJson.h"
#include "model/Player.h"

namespace pool {

namespace {
// Over the view's menu, so that the caption reads on its button.
constexpr int CAPTION_Z_ORDER = BasicScreen::MENU_Z_ORDER + 1;
}  // namespace

bool RematchScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {AVATAR_SHEET}, true, true);
}

// Gives each row's button a key of its own: for id 42 it ends in _42. Building and disabling rows
// must both use it, or the button is not found.
std::string RematchScreen::challengeButtonName(int userId) {
    return std::string(CHALLENGE_BUTTON) + "_" + std::to_string(userId);
}

void RematchScreen::display() {
    InitParams params;
    // Templates of the rows, repeated per opponent.
    params.skip = {CHALLENGE_BUTTON, CHALLENGE_TEXT, ROW_PANEL};
    addObjects(SCREEN_NAME, params);
    align(TITLE, static_cast<int>(Alignment::TOP));
    QuillmoorScreen::display();
}

void RematchScreen::addOpponentButtons(const Json::Value& opponents) {
    if (!opponents.isArray())
        return;
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    const int top = static_cast<int>(Alignment::TOP);
    const engine::Vec2 button = getAlignedPos(getPositionFromDict(layout, CHALLENGE_BUTTON), top);
    const engine::Vec2 name = getAlignedPos(getPositionFromDict(layout, NAME), top);
    const engine::Vec2 lastPlayed = getAlignedPos(getPositionFromDict(layout, LAST_PLAYED), top);
    const engine::Vec2 avatar = getAlignedPos(getPositionFromDict(layout, AVATAR), top);
    const engine::Vec2 panel = getAlignedPos(getPositionFromDict(layout, ROW_PANEL), top);
    // The step between rows is the difference of two layout entries: offsets (0, 300) and (0, 200)
    // give (0, -100), so row 0 stays at the template's place and row 2 lies 200 lower.
    const engine::Vec2 step = getPositionFromDict(layout, ROW_OFFSET_2) - getPositionFromDict(layout, ROW_OFFSET_1);

    for (Json::ArrayIndex i = 0; i < opponents.size(); ++i) {
        const Json::Value& entry = opponents[i];
        const int id = json::intOf(entry, "id", 0);
        const engine::Vec2 shift = step * static_cast<float>(i);
        addImage(ROW_PANEL, panel + shift, nullptr);
        if (engine::MenuItem* item = addButton(CHALLENGE_BUTTON, button + shift, nullptr)) {
            setObject(challengeButtonName(id), item);
            // The pointer carries the id itself, not an address, so it must be cast back and never
            // dereferenced.
            item->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(id)));
        }
        // An opponent the registry does not know, or knows by id only, is named and pictured by a
        // placeholder.
        engine::RefPtr<Player> placeholder;
        const Player* player = Player::getPlayer(id);
        if (!player || player->getName().empty()) {
            Player* stand = Player::create(id, Player::PLACEHOLDER_NAME);
            // The RefPtr holds its own reference, so the one from create() is given back; the
            // placeholder then lasts until this pass ends, after the label and avatar calls that
            // use it.
            placeholder.reset(stand);
            stand->release();
            player = stand;
        }
        addLabel(Localiser::getFormattedName(player->getName(), SCREEN_NAME, NAME), name + shift, SCREEN_NAME, NAME,
                 nullptr);
        addLabel(Localiser::getTimeDescription(json::intOf(entry, "sslp", 0)), lastPlayed + shift, SCREEN_NAME,
                 LAST_PLAYED, nullptr);
        if (engine::Label* caption = addLocalisedLabel(SCREEN_NAME, CHALLENGE_TEXT, button + shift, {}, nullptr))
            caption->setLocalZOrder(CAPTION_Z_ORDER);
        addAvatar(player, avatar + shift, AVATAR_Z_ORDER, AVATAR_SIZE, nullptr);
    }
    // Rows built after a challenge keep its button disabled.
    setEnabled(isEnabled());
}

void RematchScreen::disableChallengeButtons(int userId) {
    // Recorded before the lookup, so a challenge counts even if its row does not exist yet.
    challengedIds.push_back(userId);
    if (auto* item = dynamic_cast<engine::MenuItem*>(getObject(challengeButtonName(userId))))
        item->setEnabled(false);
}

void RematchScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // Runs after the base call, which would otherwise have the last word on these buttons.
    for (int id : challengedIds)
        if (auto* item = dynamic_cast<engine::MenuItem*>(getObject(challengeButtonName(id))))
            item->setEnabled(false);
}

}  // namespace pool
