#include "screens/menu/CreditsScreen.h"

namespace pool {

CreditsScreen* CreditsScreen::create() {
    auto* view = new CreditsScreen();
    view->autorelease();
    return view;
}

bool CreditsScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, true, true);
}

void CreditsScreen::display() {
    addObjects(SCREEN_NAME, InitParams{{}, {TEXT}}, this);
    // The text hangs from the top of the visible area, however tall the display.
    const engine::Vec2 at = getPositionFromDict(getLayoutPlist(SCREEN_NAME), TEXT);
    if (engine::Node* text = addObject(SCREEN_NAME, TEXT, at, {}, this)) {
        text->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        align(text, Alignment::TOP);
    }
    align("loc_credits_title", static_cast<int>(Alignment::TOP));
    QuillmoorScreen::display();
}

}  // namespace pool
