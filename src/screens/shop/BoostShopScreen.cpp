/*
 * Shows the player's boost stock and fills numbered package slots from a list of packages.
 * display() builds the layout with the buy buttons hidden; showBoost() then fills the slots and
 * reveals their buttons. Slots are numbered from 1 in blocks of SLOTS_PER_KIND, one block per
 * kind, and packageNumber carries the current slot from showBoost() into showBoostPackage().
 */
#include "screens/shop/BoostShopScreen.h"

#include <cstdint>

#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "model/PackageHelper.h"
#include "model/Player.h"
#include "screens/shop/ShopPrice.h"
#include "ui/CreditsUI.h"

namespace pool {

namespace {
constexpr const char* CREDITS_PANEL = "pos_credits_panel";
}

BoostShopScreen* BoostShopScreen::create() {
    auto* view = new BoostShopScreen();
    view->autorelease();
    return view;
}

bool BoostShopScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, true, true);
}

std::string BoostShopScreen::slotName(const char* name, int slot) {
    return std::string(name) + "_" + std::to_string(slot);
}

void BoostShopScreen::display() {
    addObjects(SCREEN_NAME, InitParams{}, nullptr);
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    creditsPanel = CreditsUI::create(false, true);
    if (creditsPanel) {
        addChild(creditsPanel, CREDITS_Z_ORDER);
        creditsPanel->setPosition(getPositionFromDict(layout, CREDITS_PANEL));
    }
    // The kind serves both as the BoostType value and as the index into STOCK_LABELS, so the two
    // must keep the same order.
    for (int kind = 0; kind < Boost::KINDS; ++kind) setStock(kind);
    // No package is offered before the server has said which there are.
    for (int slot = 1; slot <= Boost::KINDS * SLOTS_PER_KIND; ++slot)
        if (engine::Node* button = getObject(slotName(BUY_BUTTON, slot)))
            button->setVisible(false);
    displayed = true;
    QuillmoorScreen::display();
}

// Serves both building and refreshing: the first call adds and registers the label, later calls
// find it and change its text. The stock is read from Player, which must therefore be up to date
// before the call.
void BoostShopScreen::setStock(int kind) {
    const char* name = STOCK_LABELS[kind];
    const std::string stock = getBoostDescription(Player::getBoosts(static_cast<BoostType>(kind), false));
    if (auto* label = dynamic_cast<engine::Label*>(getObject(name))) {
        label->setString(stock);
        return;
    }
    if (engine::Label* label = addLabel(stock, getPositionFromDict(getLayoutPlist(SCREEN_NAME), name), SCREEN_NAME,
                                        name, nullptr))
        setObject(name, label);
}

void BoostShopScreen::showBoost(std::vector<Boost> packages) {
    const auto kinds = Boost::byKind(packages);
    // Each call starts again from slot 1.
    packageNumber = 1;
    for (const std::vector<Boost>& kind : kinds) {
        // If the first kind has two packages, they take slots 1 and 2, and the next kind still
        // starts at 1 + 3 = 4.
        const int first = packageNumber;
        showBoostPackage(kind);
        // A kind with fewer packages leaves its other slots empty, never filled from the next kind.
        packageNumber = first + SLOTS_PER_KIND;
    }
}

void BoostShopScreen::showBoostPackage(const std::vector<Boost>& packages) {
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    // Packages beyond the third are dropped, as they would run into the next kind's slots.
    for (size_t i = 0; i < packages.size() && i < static_cast<size_t>(SLOTS_PER_KIND); ++i) {
        const Boost& boost = packages[i];
        const int n = packageNumber;
        // Only the positions depend on the slot: slot 4 reads pos_boost_cost_4, while the plain
        // COST is passed as the name for every slot.
        ShopPrice::add(this, boost.cost, getPositionFromDict(layout, slotName(COST, n)), SCREEN_NAME, COST,
                       getPositionFromDict(layout, slotName(COST_ICON, n)), nullptr);
        addLabel(boost.amount, getPositionFromDict(layout, slotName(AMOUNT, n)), SCREEN_NAME, AMOUNT, nullptr);
        if (engine::Node* button = getObject(slotName(BUY_BUTTON, n))) {
            // The item id is stored in the pointer value itself, and before the button is shown,
            // so a visible button has its package's id.
            button->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(boost.itemId)));
            button->setVisible(true);
        }
        ++packageNumber;
    }
}

void BoostShopScreen::updateBoughtBoost(const Boost& boost) {
    // A kind outside the range would read past the end of STOCK_LABELS.
    if (boost.type >= 0 && boost.type < Boost::KINDS)
        setStock(boost.type);
}

void BoostShopScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    align(TITLE, static_cast<int>(Alignment::TOP));
    if (creditsPanel)
        align(creditsPanel, Alignment::TOP_RIGHT);
}

void BoostShopScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // The panel is told separately, and is null before display() has run.
    if (creditsPanel)
        creditsPanel->setEnabled(enabled);
}

}  // namespace pool
