#include "screens/play/MatchStatsScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "model/MatchAction.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {

// Handed to the turn controller, which handles them as on the player's own table (the play view
// has no shop, cue, options, statistics or question buttons).
const char* const TURN_BUTTONS[] = {"btn_help", "btn_chat", "btn_favorites"};

}  // namespace

MatchStatsScreenState* MatchStatsScreenState::getInstance() {
    static MatchStatsScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MatchStatsScreenState(); });
}

void MatchStatsScreenState::viewDisplayed(PlayScreen* view) {
    view->hidePlayButtons();
    if (Match* match = MatchController::getInstance()->getCurrentMatch())
        view->displayBalls(match, PoolLayer::UNINITIALISED_CUE_ROTATION);
    view->displayOpponentTurnText();
    view->hideLeftSidePanel();
    view->updateIndicator(StatsBarPos::OPPONENT);
    screenShown();
}

ScreenState* MatchStatsScreenState::route() {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    if (match->isValidAction(MatchAction::FLIP_COIN))
        return FlippingCoinScreenState::getInstance();
    if (!isOpponentTurnOver(match))
        return nullptr;
    if (MatchController::isAutoReplayEnabled() && !match->isValidAction(MatchAction::OPPONENT_FORFEITED))
        return ReplayOpponentScreenState::getInstance();
    if (match->isValidAction(MatchAction::PLAY_TURN)) {
        PlayScreenState::getInstance()->setShouldForceShow(true);
        return PlayScreenState::getInstance();
    }
    if (match->isValidAction(MatchAction::ARCHIVE))
        return MatchOverScreenState::getInstance();
    return nullptr;
}

ScreenState* MatchStatsScreenState::execute(engine::MenuItem* item) {
    if (!item)
        return this;
    if (item->getName() == GamePlayScreen::BACK_BUTTON)
        return back();
    bool toTurn = false;
    for (const char* name : TURN_BUTTONS) toTurn = toTurn || item->getName() == name;
    ScreenState* next = executeShared(item, toTurn);
    return next ? next : this;
}

ScreenState* MatchStatsScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    return view && view->isEnabled() ? static_cast<ScreenState*>(LeagueMatchesScreenState::getInstance()) : this;
}

}  // namespace pool
