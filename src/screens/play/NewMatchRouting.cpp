/*
 * Picks the state that follows a newly started match from the opponent's kind and the actions the
 * match allows, preparing the shared coin toss state on the way.
 */
#include "screens/play/NewMatchRouting.h"

#include "model/Match.h"
#include "model/Player.h"
#include "model/AdDisplayStrategy.h"
#include "screens/menu/AdScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "model/MatchAction.h"

namespace pool {

ScreenState* routeNewMatch(const Match* match) {
    if (!match)
        return nullptr;
    // An opponent that getPlayer() does not find takes the path for a person.
    const Player* opponent = Player::getPlayer(match->getOpponentId());
    FlippingCoinScreenState* toss = FlippingCoinScreenState::getInstance();
    if (opponent && opponent->isComputer()) {
        toss->setShouldForceShow(true);
        if (match->isValidAction(MatchAction::SHOW_AD_BEFORE_MATCH)) {
            // Stored before the ad state is returned, so the toss is already the stored state when
            // the ad takes over.
            ScreenState::storeState(toss);
            return AdScreenState::getInstance();
        }
        AdDisplayStrategy::decreaseRemainingFreeGameCount();
        return toss;
    }
    if (match->isValidAction(MatchAction::FLIP_COIN)) {
        toss->setShouldForceShow(true);
        ScreenState::storeState(toss);
        return AdScreenState::getInstance();
    }
    return nullptr;
}

}  // namespace pool
