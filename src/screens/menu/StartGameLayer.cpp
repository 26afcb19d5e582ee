/*
 * Lays out the start-game choices as buttons with texts and lets an idle and a searching state
 * share the random button's place. init() fills two name lists that display() walks by index, and
 * Player's queue flag then decides which of the overlapping objects are seen. The flag is read
 * afresh at each update, so the layer keeps no copy of it.
 */
#include "screens/menu/StartGameLayer.h"

#include "engine/ui/MenuItem.h"
#include "model/Player.h"
#include "ui/QMButton.h"

namespace pool {

StartGameLayer* StartGameLayer::create() {
    auto* layer = new StartGameLayer();
    layer->autorelease();
    layer->init();
    return layer;
}

bool StartGameLayer::init() {
    // The favourites come last, after the six older choices, so that those keep their places.
    buttonNames = {"btn_live_game", "btn_friends", "btn_username", RANDOM_BUTTON,
                   "btn_computer",  "btn_recent",  FAVOURITES_BUTTON};
    // Entry i is the text of button i, so both lists need the same length and order; the random
    // pair stands at index 3 in each.
    textNames = {"loc_live_game", "loc_facebook_friends_title",    "loc_find_opponent",    RANDOM_TEXT,
                 "loc_start_game_computer_title", "loc_recent_opponents", FAVOURITES_TEXT};
    showLogo = false;
    layerTitle = "loc_start_game";
    // The shared sheets are in already: the main menu view loaded them.
    return BasicScreen::init(SCREEN_NAME, {}, false, false);
}

void StartGameLayer::display() {
    const Row row = buildRow(SCREEN_NAME);
    for (size_t i = 0; i < buttonNames.size(); ++i) {
        // Beneath the random button and its text, at the same places.
        if (buttonNames[i] == RANDOM_BUTTON) {
            addObject(SCREEN_NAME, SPINNER, row.buttonAt(i), {}, row.inner);
            addObject(SCREEN_NAME, SEARCH_TITLE, row.textAt(i), {}, row.inner);
        }
        addObject(SCREEN_NAME, buttonNames[i], row.buttonAt(i), {}, row.inner);
        addObject(SCREEN_NAME, textNames[i], row.textAt(i), {}, row.inner);
    }
    // Both states' objects now lie on the same spot, and this leaves one set showing.
    updateRandomButton();
    MenuLayer::display();
}

void StartGameLayer::updateRandomButton() {
    const bool queued = Player::isQueued();
    // An object that is not found is skipped, here and below.
    if (auto* button = dynamic_cast<engine::MenuItem*>(getObject(RANDOM_BUTTON))) {
        button->setVisible(!queued);
        button->setEnabled(!queued);
        if (auto* labelled = dynamic_cast<QMButton*>(button))
            labelled->updateLabelColour();
    }
    if (engine::Node* text = getObject(RANDOM_TEXT))
        text->setVisible(!queued);
    if (engine::Node* title = getObject(SEARCH_TITLE))
        title->setVisible(queued);
    if (engine::Node* spinner = getObject(SPINNER))
        spinner->setVisible(queued);
}

void StartGameLayer::setEnabled(bool enabled) {
    // The base call goes first, so that the queue check has the last word on the random button.
    MenuLayer::setEnabled(enabled);
    if (enabled)
        if (auto* button = dynamic_cast<engine::MenuItem*>(getObject(RANDOM_BUTTON)))
            button->setEnabled(!Player::isQueued());
}

}  // namespace pool
