/*
 * Draws the table while the opponent is to move and picks the state that follows. The overrides
 * fill in the view, put the coin toss ahead of the inherited routes and handle the back button;
 * everything else falls to TableWaitState.
 */
#include "screens/play/MatchStatsScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/PlayScreen.h"
#include "model/MatchAction.h"
#include "table/PoolLayer.h"

namespace pool {

MatchStatsScreenState* MatchStatsScreenState::getInstance() {
    static MatchStatsScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MatchStatsScreenState(); });
}

void MatchStatsScreenState::viewDisplayed(PlayScreen* view) {
    view->hidePlayButtons();
    // Without a current match no balls are placed, but the rest of the view is still set up.
    if (Match* match = MatchController::getInstance()->getCurrentMatch())
        view->displayBalls(match, PoolLayer::UNINITIALISED_CUE_ROTATION);
    view->displayOpponentTurnText();
    view->hideLeftSidePanel();
    view->updateIndicator(StatsBarPos::OPPONENT);
    screenShown();
}

ScreenState* MatchStatsScreenState::route() {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    // The toss is tested first, so it wins over whatever the inherited routing would choose.
    if (match->isValidAction(MatchAction::FLIP_COIN))
        return FlippingCoinScreenState::getInstance();
    return TableWaitState::route();
}

ScreenState* MatchStatsScreenState::execute(engine::MenuItem* item) {
    if (item && item->getName() == GamePlayScreen::BACK_BUTTON)
        return back();
    return TableWaitState::execute(item);
}

ScreenState* MatchStatsScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    // Returning this means staying: with no view, or a disabled one, the back button has no
    // effect.
    return view && view->isEnabled() ? static_cast<ScreenState*>(LeagueMatchesScreenState::getInstance()) : this;
}

}  // namespace pool
