/*
 * Decides when the reminder to get more cues may appear, records that it did, and chooses what
 * follows it. Callers ask shouldShow() first, since show() itself does not test the conditions.
 * Closing leads on to the report screen's state, not straight to the menu.
 */
#include "screens/shop/CuePopupScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Cue.h"
#include "model/Player.h"
#include "net/platform/PesterHelper.h"
#include "screens/menu/CustomiseAccountScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/menu/ReportScreenState.h"

namespace pool {

namespace {
constexpr const char* MAIN_MENU_SCREEN = "main_menu";
}

CuePopupScreenState* CuePopupScreenState::getInstance() {
    static CuePopupScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new CuePopupScreenState(); });
}

// Any prompt today, or a customise prompt within the gap, rules the reminder out. After that,
// exactly MIN_COMPLETED_MATCHES is enough to qualify, while owning exactly ENOUGH_CUES is already
// too many.
bool CuePopupScreenState::shouldShow() {
    if (PesterHelper::hasPesteredToday() || PesterHelper::hasPesteredWithinDays(CustomiseAccountScreenState::PESTER_DATE,
                                                                         CustomiseAccountScreenState::PESTER_GAP_DAYS))
        return false;
    return Player::getCurrentPlayer()->getCompletedMatches() >= MIN_COMPLETED_MATCHES &&
           Cue::getOwnedCuesCount() < ENOUGH_CUES;
}

ScreenState* CuePopupScreenState::show() {
    // The same date as the customise prompt: the two share their 30-day gap.
    PesterHelper::pesterComplete(CustomiseAccountScreenState::PESTER_DATE);
    return DialogController::show();
}

void CuePopupScreenState::showBeneath() {
    // Skips the main menu when it is already the current screen, so it is not shown a second time.
    if (getCurrentScreenName() != MAIN_MENU_SCREEN)
        PesterScreenState::getInstance()->show();
}

ScreenState* CuePopupScreenState::execute(engine::MenuItem* item) {
    if (item && item->getName() == CuePopupScreen::CLOSE_BUTTON)
        return back();
    return this;
}

ScreenState* CuePopupScreenState::closedTo() {
    // Set before the state is handed over, so the flag is in place when the report screen takes
    // its turn.
    ReportScreenState::getInstance()->setShouldForceShow(true);
    return ReportScreenState::getInstance();
}

}  // namespace pool
