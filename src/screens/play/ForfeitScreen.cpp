/*
 * Fills the forfeit popup from its layout when it is displayed, keeping only the warning text that
 * fits the current match and giving the two buttons their own images.
 */
#include "screens/play/ForfeitScreen.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"

namespace pool {

namespace {

// The button's normal and pressed images replaced by the face's, when the sheet has them.
void dress(engine::Node* node, const std::string& face) {
    auto* button = dynamic_cast<engine::MenuItemSprite*>(node);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    const std::string normal = face + "_unpressed.png", pressed = face + "_pressed.png";
    // Both images must exist before either is set, so a button never mixes an old face with a new
    // one.
    if (!button || !cache->getSpriteFrameByName(normal) || !cache->getSpriteFrameByName(pressed))
        return;
    button->setNormalImage(engine::Sprite::createWithSpriteFrameName(normal));
    button->setSelectedImage(engine::Sprite::createWithSpriteFrameName(pressed));
}

}  // namespace

bool ForfeitScreen::init() {
    return QuillmoorScreen::init(LAYOUT, {}, false, true);
}

void ForfeitScreen::display() {
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    InitParams params;
    // Names the text to leave out, so the test reads in reverse: a knockout match drops the game
    // text, and no match at all drops the tournament text.
    params.skip.insert(match && match->isKnockoutTournamentMatch() ? GAME_TEXT : TOURNAMENT_TEXT);
    addObjects(LAYOUT, params, nullptr);
    // The buttons can be looked up only after addObjects has created them.
    dress(getObject(CONFIRM_BUTTON), DANGER_FACE);
    dress(getObject(CANCEL_BUTTON), SAFE_FACE);
    // One step lower keeps the background behind objects that share its z order.
    if (engine::Node* background = getObject(BACKGROUND))
        background->setLocalZOrder(background->getLocalZOrder() - 1);
    QuillmoorScreen::display();
}

}  // namespace pool
