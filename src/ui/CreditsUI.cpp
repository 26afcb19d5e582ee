/*
 * Shows the coin and gem balances as a panel and keeps them current. After create, display has to
 * be called once to build the layout and register the two counter labels; from then on a
 * CREDITS_UPDATED event rewrites their texts through update.
 */
#include "ui/CreditsUI.h"

#include "core/Localiser.h"
#include "model/PackageHelper.h"
#include "engine/scene/Label.h"

namespace pool {

CreditsUI* CreditsUI::create(bool first, bool second) {
    auto* panel = new CreditsUI(first, second);
    panel->autorelease();
    return panel->init() ? panel : nullptr;
}

bool CreditsUI::init() {
    Localiser::prefetchFontsFromDb(LAYOUT);
    return BasicScreen::init("", {}, false, false);
}

void CreditsUI::display() {
    InitParams params;
    // second_ decides about the plus object of the coins and first_ about that of the gems, so
    // mind the order of create's arguments.
    if (!second_)
        params.skip.insert(COINS_PLUS);
    if (!first_)
        params.skip.insert(GEMS_PLUS);
    addObjects("", LAYOUT, params, this);

    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    setObject(COINS_COUNTER, addLabel(getCreditsDescription(Player::getCredits(CreditType::COINS)),
                                      getPositionFromDict(layout, COINS_COUNTER), LAYOUT, COINS_COUNTER, this));
    setObject(GEMS_COUNTER, addLabel(getCreditsDescription(Player::getCredits(CreditType::GEMS)),
                                     getPositionFromDict(layout, GEMS_COUNTER), LAYOUT, GEMS_COUNTER, this));
    addListener(Player::CREDITS_UPDATED, [this](engine::EventCustom*) { update(); });
}

void CreditsUI::update() {
    showBalance(COINS_COUNTER, CreditType::COINS);
    showBalance(GEMS_COUNTER, CreditType::GEMS);
}

void CreditsUI::showBalance(const char* counter, CreditType type) {
    // Null when the counter is not registered or is no label; the balance is then not shown.
    if (auto* label = dynamic_cast<engine::Label*>(getObject(counter)))
        label->setString(getCreditsDescription(Player::getCredits(type)));
}

}  // namespace pool
