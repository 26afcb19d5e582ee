/*
 * Puts the forfeit prompt over a live table and decides where cancelling it leads. The table's
 * state is stored before the prompt is handed out, and showing the prompt records the current
 * match id. Cancelling depends on both: it goes back to the stored state, or has the routing read
 * the match again by that id.
 */
#include "screens/play/LiveMatchForfeitScreenState.h"

#include <set>
#include <string>

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "screens/start/ConfigUpdateScreenState.h"
#include "ui/BasicScreen.h"

namespace pool {

namespace {
// The live tables, which stay under the popup.
const std::set<std::string> TABLE_SCREENS = {"match_statistics", "gameplay", "game_replay"};
}  // namespace

LiveMatchForfeitScreenState* LiveMatchForfeitScreenState::getInstance() {
    static LiveMatchForfeitScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LiveMatchForfeitScreenState(); });
}

ScreenState* LiveMatchForfeitScreenState::openFromTable(Match* match) {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    auto* button = view ? dynamic_cast<engine::MenuItem*>(view->getObject("btn_back")) : nullptr;
    // A missing view gives a null button, so the first test also guards the later use of view.
    if (!button || !button->isEnabled() || !view->isEnabled())
        return nullptr;
    storeCurrentState();
    LiveMatchForfeitScreenState* prompt = getInstance();
    prompt->setMatch(match);
    return prompt;
}

const std::set<std::string>& LiveMatchForfeitScreenState::tableScreens() const {
    return TABLE_SCREENS;
}

ScreenState* LiveMatchForfeitScreenState::show() {
    ForfeitScreenState::show();
    matchId_ = MatchController::getInstance()->getCurrentMatchId();
    return this;
}

ScreenState* LiveMatchForfeitScreenState::closedTo() {
    setMatch(nullptr);
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    ScreenState* stored = getStoredState();
    // Exactly 0 left counts as run out, and the comparison with this keeps the prompt from
    // returning to itself.
    if (match && match->getTurnTimeRemaining() > 0 && stored && stored != this)
        return stored;
    // The prompt stays current until the routing changes the state.
    routing_.refresh(matchId_);
    return this;
}

void LiveMatchForfeitScreenState::didEnterBackground() {
    ForfeitScreenState::didEnterBackground();
    ConfigUpdateScreenState::getInstance()->setShouldForceCheckUpdates(true);
}

}  // namespace pool
