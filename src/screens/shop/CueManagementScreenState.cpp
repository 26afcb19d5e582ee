/*
 * Turns presses in the cue collection into changes to the player's choices or moves to another
 * screen. execute() tells controls apart by name, mostly by prefix, and takes the cue from the
 * control's user data. Staying on the screen is expressed by returning `this`. Ticks are handled
 * here in the model only; the view filters its list by itself.
 */
#include "screens/shop/CueManagementScreenState.h"

#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "ui/Tutorial.h"
#include "engine/ui/MenuItem.h"
#include "model/Achievement.h"
#include "model/Cue.h"
#include "model/Player.h"
#include "model/ProfileChoice.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/shop/BuyCueScreenState.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/CreditsShopScreenState.h"
#include "ui/FailedResponse.h"
#include "ui/QMCheckBox.h"

namespace pool {

namespace {

// Uses the screen that is current when the answer arrives, since the player may have left the
// collection by then.
void showFailure(WebResponse* response) {
    FailedResponse::show(BasicScreen::getCurrentScreen(), response);
}

}  // namespace

CueManagementScreenState* CueManagementScreenState::getInstance() {
    static CueManagementScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new CueManagementScreenState(); });
}

void CueManagementScreenState::initView(CueManagementScreen* view) {
    setCurrentScreenName(CueManagementScreen::SCREEN_NAME);
    view->init();
    ProfileChoice::resendUnsent(showFailure);
}

// A null item gives an empty name, which matches nothing and leaves the state unchanged.
ScreenState* CueManagementScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    if (name == BACK_BUTTON)
        return back();
    // Must come before the buy test: "btn_framed_blue_plus_1" also starts with BUY_PREFIX, and a
    // plus button would then have its user data read as a cue.
    if (ScreenState* shop = creditShopForPlusButton(name))
        return shop;
    if (startsWith(name, EQUIP_PREFIX)) {
        // An item that is not a checkbox becomes null in the cast, and the setter ignores it.
        setEquippedCue(dynamic_cast<QMCheckBox*>(item));
        return this;
    }
    if (startsWith(name, FAVOURITE_PREFIX)) {
        setFavoriteCue(dynamic_cast<QMCheckBox*>(item));
        return this;
    }
    if (startsWith(name, BUY_PREFIX))
        return buyCue(static_cast<Cue*>(item->getUserData()));
    if (name == CueManagementScreen::PREMIUM_TAB)
        Tutorial::setShouldShow(CueManagementScreen::PREMIUM_TUTORIAL, false);
    return this;
}

ScreenState* CueManagementScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (view && !view->isEnabled())
        return this;
    ScreenState* stored = getStoredState();
    // A stored state equal to this one would make the back button lead nowhere, so it counts as
    // none.
    return stored && stored != this ? stored : PesterScreenState::getInstance();
}

void CueManagementScreenState::setEquippedCue(QMCheckBox* tick) {
    const Cue* cue = tick ? static_cast<const Cue*>(tick->getUserData()) : nullptr;
    if (!cue)
        return;
    // Stored first, so the choice stands on the device whatever the server answers.
    Player::setDefaultCueId(cue->getId(), false);
    ProfileChoice::sendEquippedCue(cue->getId(), showFailure);
}

void CueManagementScreenState::setFavoriteCue(QMCheckBox* tick) {
    Cue* cue = tick ? static_cast<Cue*>(tick->getUserData()) : nullptr;
    if (!cue)
        return;
    // Copies the tick's state instead of flipping the cue's, so the checkbox must already have
    // changed when the press arrives here.
    cue->setIsFavourite(tick->isChecked());
    cue->save();
}

ScreenState* CueManagementScreenState::buyCue(Cue* cue) {
    if (!cue)
        return this;
    // The coin shop gets its way back now, while the collection is still the current state.
    CoinsShopScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
    // The dialog's state is shared, so the cue is set before that state is returned.
    BuyCueScreenState::getInstance()->setCueToBuy(cue);
    Achievement::setShouldFetchAchievements();
    return BuyCueScreenState::getInstance();
}

}  // namespace pool
