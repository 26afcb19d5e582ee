#include "ui/CreditsUI.h"

#include "core/Localiser.h"
#include "engine/scene/Label.h"

namespace pool {

namespace {
constexpr int COINS = 0;
constexpr int GEMS = 2;
constexpr int32_t MILLION = 1000000;

// Placeholder until the player model keeps balances: every balance reads 0.
int32_t getCredits(int) {
    return 0;
}
}  // namespace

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
    if (!second_)
        params.skip.insert(COINS_PLUS);
    if (!first_)
        params.skip.insert(GEMS_PLUS);
    addObjects("", LAYOUT, params, this);

    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    setObject(COINS_COUNTER, addLabel(getCreditsDescription(getCredits(COINS)),
                                      getPositionFromDict(layout, COINS_COUNTER), LAYOUT, COINS_COUNTER, this));
    setObject(GEMS_COUNTER, addLabel(getCreditsDescription(getCredits(GEMS)),
                                     getPositionFromDict(layout, GEMS_COUNTER), LAYOUT, GEMS_COUNTER, this));
    addListener(CREDITS_UPDATED, [this](engine::EventCustom*) { update(); });
}

void CreditsUI::update() {
    showBalance(COINS_COUNTER, COINS);
    showBalance(GEMS_COUNTER, GEMS);
}

void CreditsUI::showBalance(const char* counter, int type) {
    if (auto* label = dynamic_cast<engine::Label*>(getObject(counter)))
        label->setString(getCreditsDescription(getCredits(type)));
}

std::string CreditsUI::getCreditsDescription(int32_t amount) {
    if (amount < MILLION)
        return std::to_string(amount);
    // Few digits: the counter has room for about six.
    return Localiser::getFormattedFloat(static_cast<float>(amount) / static_cast<float>(MILLION)) + "m";
}

}  // namespace pool
