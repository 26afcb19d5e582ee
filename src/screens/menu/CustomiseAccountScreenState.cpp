/*
 * Decides whether a player with a default name should be asked to choose another, and handles the
 * prompt. shouldShow() checks the pester dates before it looks at the player, show() records the
 * date before the dialog appears, and confirmed() moves on to the account settings.
 */
#include "screens/menu/CustomiseAccountScreenState.h"

#include <algorithm>
#include <cctype>

#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "model/Player.h"
#include "net/platform/PesterHelper.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/start/AccountSettingsScreenState.h"

namespace pool {

CustomiseAccountScreenState* CustomiseAccountScreenState::getInstance() {
    static CustomiseAccountScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new CustomiseAccountScreenState(); });
}

bool CustomiseAccountScreenState::isDefaultName(const std::string& name) {
    if (!startsWith(name, DEFAULT_NAME_PREFIX))
        return false;
    const std::string rest = name.substr(std::string(DEFAULT_NAME_PREFIX).size());
    // An empty rest passes too, since all_of is true for an empty range: "user" and "user12" are
    // default names, "user12a" is not.
    return std::all_of(rest.begin(), rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool CustomiseAccountScreenState::shouldShow() {
    if (PesterHelper::hasPesteredToday() || PesterHelper::hasPesteredWithinDays(PESTER_DATE, PESTER_GAP_DAYS))
        return false;
    const Player* player = Player::getCurrentPlayer();
    return player->getCompletedMatches() >= MIN_COMPLETED_MATCHES && player->getFacebookId().empty() &&
           isDefaultName(player->getName());
}

ScreenState* CustomiseAccountScreenState::show() {
    PesterHelper::pesterComplete(PESTER_DATE);
    return PromptDialogScreenState::show();
}

ScreenState* CustomiseAccountScreenState::confirmed() {
    // Stored before leaving, because the account settings go back to this state.
    storeState(ReportScreenState::getInstance());
    return AccountSettingsScreenState::getInstance();
}

}  // namespace pool
