#include "screens/shop/CuePopupScreenState.h"

#include "core/Singleton.h"
#include "model/Cue.h"
#include "model/Player.h"
#include "net/platform/PesterHelper.h"
#include "screens/menu/CustomiseAccountScreenState.h"
#include "screens/menu/ReportScreenState.h"

namespace pool {

CuePopupScreenState* CuePopupScreenState::getInstance() {
    static CuePopupScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new CuePopupScreenState(); });
}

CuePopupScreenState::CuePopupScreenState() : LeastFormState("cue_popup", "Get a cue") {}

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
    return LeastFormState::show();
}

ScreenState* CuePopupScreenState::leadOn() {
    return ReportScreenState::getInstance();
}

}  // namespace pool
