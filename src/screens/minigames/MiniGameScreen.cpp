/*
 * Builds the view shared by the mini-games: the banner and back button, a layer of further
 * objects, and the pool table. display() creates the layer and table first and adds the ticket
 * counts last, since those labels go into the layer. Later calls to updateTicketAmount() then only
 * change the texts, while setEnabled() passes its state on to the table.
 */
#include "screens/minigames/MiniGameScreen.h"

#include "core/Localiser.h"
#include "engine/base/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "model/MiniGame.h"
#include "model/PackageHelper.h"
#include "model/Player.h"
#include "table/PoolLayer.h"

namespace pool {

bool MiniGameScreen::init(const std::string& screenName) {
    return QuillmoorScreen::init(screenName, {"tutorial", "mini_game", "table_rebound_0"}, true, true);
}

void MiniGameScreen::display() {
    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    // These two hang on the screen itself, so aligning objectsLayer_ does not move them; they are
    // skipped below so as not to be added twice.
    for (const char* name : {BACK_BUTTON, TOP_BANNER})
        addObject(LAYOUT, name, getPositionFromDict(layout, name), {}, this);

    objectsLayer_ = engine::Layer::create();
    addChild(objectsLayer_, OBJECTS_Z);
    InitParams params;
    params.skip = {BACK_BUTTON, TOP_BANNER};
    addObjects(LAYOUT, LAYOUT, params, objectsLayer_);
    align(objectsLayer_, Alignment::TOP);

    if (PoolLayer* table = PoolLayer::create()) {
        table->addTable();
        table->setIsReplay(false);
        addChild(table, 0, TABLE_TAG);
    }
    QuillmoorScreen::display();
    engine::Director::getInstance()->setAnimationInterval(FRAME_INTERVAL);
    updateTicketAmount();
}

void MiniGameScreen::onEnter() {
    QuillmoorScreen::onEnter();
    // Becoming the shown scene set the default rate again.
    engine::Director::getInstance()->setAnimationInterval(FRAME_INTERVAL);
}

void MiniGameScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // There is no table before display() has added one, so the call has to cope with null.
    if (PoolLayer* table = getPoolLayer())
        table->setEnabled(enabled);
}

PoolLayer* MiniGameScreen::getPoolLayer() const {
    return dynamic_cast<PoolLayer*>(getChildByTag(TABLE_TAG));
}

void MiniGameScreen::updateTicketAmount() {
    // Indexed by game type, so the order must follow it: 0 is the skill shot, 1 the wheel.
    const char* names[Player::MINI_GAME_TYPES] = {SKILL_SHOT_AMOUNT, WHEEL_AMOUNT};
    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    for (int type = 0; type < Player::MINI_GAME_TYPES; ++type) {
        const auto game = static_cast<MiniGameType>(type);
        // A free ticket shows the free text in place of the number of tickets.
        const std::string text =
            Player::hasFreeTickets(game) ? Localiser::getText(FREE_TEXT) : getCreditsDescription(Player::getTickets(game));
        // A label from an earlier call only gets its new text. The first call creates it, and
        // setObject() is what lets the next one find it; without that, labels would pile up on
        // each other.
        if (auto* label = dynamic_cast<engine::Label*>(getObject(names[type]))) {
            label->setString(text);
            continue;
        }
        if (!objectsLayer_)
            continue;
        engine::Label* label = addLabel(text, getPositionFromDict(layout, names[type]), LAYOUT, names[type], objectsLayer_);
        if (label)
            setObject(names[type], label);
    }
}

void MiniGameScreen::showNotEnoughTicketLayer() {
    // Removes the layer of an earlier call, so repeated calls do not stack them.
    if (moreTurnsLayer_)
        moreTurnsLayer_->removeFromParent();
    moreTurnsLayer_ = engine::Layer::create();
    MiniGame* game = MiniGame::getCurrentMiniGame();
    const int type = game ? game->getGameType() : 0;
    InitParams params;
    // Drops the title of the other game: type 0 leaves out the spin title, any other type the
    // ticket title. Without a current game, type 0 is assumed.
    params.skip = {type == 0 ? SPIN_TITLE : TICKET_TITLE};
    addObjects(LAYOUT, MORE_TURNS_LAYOUT, params, moreTurnsLayer_);
    addChild(moreTurnsLayer_, MORE_TURNS_Z);
}

void MiniGameScreen::setSelectedSwitchButton(int gameType) {
    // Each game has a switch and a selected form, of which one is visible. Type 0 shows
    // SKILL_SHOT_SELECTED and WHEEL_SWITCH; a type other than 0 or 1 shows both switches and
    // selects neither.
    const std::pair<const char*, bool> shown[] = {{SKILL_SHOT_SWITCH, gameType != 0},
                                                  {SKILL_SHOT_SELECTED, gameType == 0},
                                                  {WHEEL_SWITCH, gameType != 1},
                                                  {WHEEL_SELECTED, gameType == 1}};
    for (const auto& [name, visible] : shown)
        if (engine::Node* node = getObject(name))
            node->setVisible(visible);
}

}  // namespace pool
