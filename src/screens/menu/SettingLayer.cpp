/*
 * Builds the settings row from two parallel name lists: init() fills them and display() places one
 * button and one label for each index.
 */
#include "screens/menu/SettingLayer.h"

#include "core/Localiser.h"
#include "engine/scene/Label.h"

namespace pool {

SettingLayer* SettingLayer::create() {
    auto* layer = new SettingLayer();
    layer->autorelease();
    layer->init();
    return layer;
}

bool SettingLayer::init() {
    // Entry i here belongs to entry i of textNames, and i is also the place in the row. Both lists
    // need the same length: the loop in display() counts the buttons and would read past the end
    // of a shorter textNames.
    buttonNames = {"btn_general_settings", "btn_account_settings", "btn_fan",    "btn_more_games",
                   "btn_tutorial",         "btn_help",             "btn_credits"};
    textNames = {"loc_general_settings", "loc_account_settings", "loc_fan",    "loc_more_games",
                 "loc_tutorial",         "loc_help",             CREDITS_TEXT};
    showLogo = false;
    layerTitle = TITLE;
    // The shared sheets are in already: the main menu view loaded them.
    return BasicScreen::init(SCREEN_NAME, {}, false, false);
}

void SettingLayer::display() {
    Localiser::prefetchFontsFromDb(SCREEN_NAME);
    const Row row = buildRow(SCREEN_NAME);
    for (size_t i = 0; i < buttonNames.size(); ++i) {
        addObject(SCREEN_NAME, buttonNames[i], row.buttonAt(i), {}, row.inner);
        // A label that could not be made is not registered.
        if (engine::Label* text = addLocalisedLabel(SCREEN_NAME, textNames[i], row.textAt(i), {}, row.inner))
            setObject(textNames[i], text);
    }
    MenuLayer::display();
}

}  // namespace pool
