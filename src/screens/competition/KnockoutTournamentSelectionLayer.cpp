/*
 * Builds a scrolling row of tournament cards in two stages. display() lays out the empty row, and
 * showKnockoutTournaments() fills it once the offered list has arrived, clearing the earlier cards
 * first so that it can be called again. A card's parts share one index, which sets their position,
 * their registered names and the value the button hands to the selection controller.
 */
#include "screens/competition/KnockoutTournamentSelectionLayer.h"

#include <cstdint>

#include "core/Localiser.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/KnockoutTournament.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {
// Each of these is a layout key for the position, and the four label names also serve as prefixes:
// card 0's prize text is registered as "pos_prize_0", which the removal by prefix finds on the
// next call.
const char* const PRIZE_TEXT = "pos_prize";
const char* const PRIZE_AMOUNT = "pos_reward_amount";
const char* const COST_TEXT = "pos_entry_cost";
const char* const COST_AMOUNT = "pos_entry_amount";
const char* const PADLOCK = "pos_padlock";
}  // namespace

KnockoutTournamentSelectionLayer* KnockoutTournamentSelectionLayer::create() {
    auto* layer = new KnockoutTournamentSelectionLayer();
    layer->autorelease();
    layer->init();
    return layer;
}

bool KnockoutTournamentSelectionLayer::init() {
    showLogo = false;
    layerTitle = TITLE;
    // The shared sheets are in already (the main menu loaded them); the cards' own come with the
    // layer's name.
    return BasicScreen::init(SCREEN_NAME, {}, false, false);
}

void KnockoutTournamentSelectionLayer::display() {
    Localiser::prefetchFontsFromDb(SCREEN_NAME);
    buildRow(SCREEN_NAME);
    MenuLayer::display();
}

void KnockoutTournamentSelectionLayer::showKnockoutTournaments() {
    ScrollableLayer* scroll = getScrollView();
    engine::Node* inner = scroll ? scroll->getInternalLayer() : nullptr;
    // Without a scroll view the cards are skipped and the count stays as it was, but the dialogs
    // below are still hidden.
    if (inner) {
        // Indices start again from 0, so old parts left in place would share names with the new
        // ones, and a shorter list would leave cards over at the end.
        for (const char* prefix : {CARD_PREFIX, PRIZE_TEXT, PRIZE_AMOUNT, COST_TEXT, COST_AMOUNT}) removeObjects(prefix, inner);
        removeObjects(PADLOCK_PREFIX, inner);
        const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
        const engine::Vec2 step = getPositionFromDict(layout, "pos_x_offset");
        // Card i lies i steps from the first: with a key at x 100 and an offset of 300, card 2 is
        // at x 700.
        const auto at = [&](const char* key, int i) {
            return getPositionFromDict(layout, key) + step * static_cast<float>(i);
        };
        int i = 0;
        for (KnockoutTournament* tournament : KnockoutTournament::getKnockoutTournaments()) {
            const std::string index = std::to_string(i);
            auto* card =
                dynamic_cast<engine::MenuItem*>(addObject(SCREEN_NAME, CARD_PREFIX + index, at("pos_button", i), {}, inner));
            // The card's place in the list rather than the object: a later list reply replaces the
            // objects (and the cards with them).
            if (card)
                card->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(i)));
            if (engine::Label* text = addLocalisedLabel(SCREEN_NAME, PRIZE_TEXT, at(PRIZE_TEXT, i), {}, inner))
                setObject(std::string(PRIZE_TEXT) + "_" + index, text);
            if (engine::Label* amount =
                    addLabel(tournament->getFirstPrize(), at(PRIZE_AMOUNT, i), SCREEN_NAME, PRIZE_AMOUNT, inner))
                setObject(std::string(PRIZE_AMOUNT) + "_" + index, amount);
            if (engine::Label* text = addLocalisedLabel(SCREEN_NAME, COST_TEXT, at(COST_TEXT, i), {}, inner))
                setObject(std::string(COST_TEXT) + "_" + index, text);
            if (engine::Label* amount =
                    addLabel(tournament->getEntryCost(), at(COST_AMOUNT, i), SCREEN_NAME, COST_AMOUNT, inner))
                setObject(std::string(COST_AMOUNT) + "_" + index, amount);
            // Cards 0 and 1 stay without a padlock. The image name carries the index, so card 2
            // needs an image called "cmp_padlock_2".
            if (i >= FIRST_PADLOCKED)
                if (engine::Sprite* padlock = addImage(PADLOCK_PREFIX + index, at(PADLOCK, i), inner)) {
                    padlock->setLocalZOrder(PADLOCK_Z_ORDER);
                    setObject(PADLOCK_PREFIX + index, padlock);
                }
            ++i;
        }
        cards_ = i;
    }
    // The list's wait dialog is the main menu's.
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->hideAllDialogs(0);
    hideAllDialogs(0);
}

}  // namespace pool
