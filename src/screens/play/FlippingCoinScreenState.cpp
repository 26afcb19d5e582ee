#include "screens/play/FlippingCoinScreenState.h"

#include "core/Singleton.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/LiveMatchPlayScreenState.h"
#include "screens/play/LiveMatchWatchingScreenState.h"
#include "screens/play/MatchPopupHelper.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "ui/BasicScreen.h"

namespace pool {

FlippingCoinScreenState* FlippingCoinScreenState::getInstance() {
    static FlippingCoinScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new FlippingCoinScreenState(); });
}

ScreenState* FlippingCoinScreenState::show() {
    visit().begin();
    tableLoading_ = false;
    if (getCurrentScreenName() != MatchPopupHelper::TABLE_SCREEN_NAME || shouldForceShow()) {
        setShouldForceShow(false);
        // The toss starts once its table is up: a table still loading would enable itself under
        // the toss when it comes, and the coin would fly over nothing. Only the table of the
        // latest opening counts, and only while the toss is still the controller.
        tableLoading_ = true;
        MatchPopupHelper::showTable(visit().complete([this] {
            tableLoading_ = false;
            startToss();
        }));
        return this;
    }
    startToss();
    return this;
}

void FlippingCoinScreenState::startToss() {
    BasicScreen* table = BasicScreen::getCurrentScreen();
    if (!table)
        return;
    table->setEnabled(false);
    table->setDimmed(true);
    // A toss still running is shown again and no second one starts. A finished one is replaced:
    // shown again it would show nothing and never lead on.
    if (FlippingCoinScreen* shown = getDialog(); shown && shown->isFinished())
        closeDialog();
    toss_ = getDialog();
    openDialog();
}

void FlippingCoinScreenState::initDialog(FlippingCoinScreen* toss) {
    toss_ = toss;
    toss->loadedCallback = [this] { flip(); };
    toss->init();
}

ScreenState* FlippingCoinScreenState::back() {
    FlippingCoinScreen* toss = toss_.get();
    const bool loading = tableLoading_ || (toss && !toss->getParent() && toss->getPendingSheets() > 0);
    const bool running = toss && toss == getDialog() && !toss->isFinished();
    return loading || running ? nullptr : closedTo();
}

void FlippingCoinScreenState::flip() {
    pending_ = 1;
    addListener(FlippingCoinScreen::COIN_ANIMATION_DONE, [this](engine::EventCustom*) { flipCompletion(); });
    FlippingCoinScreen* toss = getDialog();
    if (!toss)
        return;
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    toss->showCoinAnimation(match && match->getCoinTossResult());
}

void FlippingCoinScreenState::flipCompletion() {
    if (pending_-- > 1)
        return;
    removeListener(FlippingCoinScreen::COIN_ANIMATION_DONE);
    changeState(getNextState());
}

ScreenState* FlippingCoinScreenState::getNextState() const {
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    if (!match)
        return LeagueMatchesScreenState::getInstance();
    ScreenState* next = nullptr;
    if (match->isLiveMatch()) {
        LiveMatchWatchingScreenState* watching = LiveMatchWatchingScreenState::getInstance();
        watching->resetOpponentCueId();
        if (match->isOwnTurn()) {
            next = LiveMatchPlayScreenState::getInstance();
        } else {
            watching->setTimerDelayAmount(0);
            next = watching;
        }
    } else if (match->shouldShowOpponentReplay() && !match->isValidAction(MatchAction::WAIT_FOR_OPPONENT)) {
        // The opponent's turn is replayed once it is over; while it goes on the table waits.
        return ReplayOpponentScreenState::getInstance();
    } else if (match->isValidAction(MatchAction::PLAY_TURN)) {
        next = PlayScreenState::getInstance();
    } else {
        next = PlayCompletedScreenState::getInstance();
    }
    // The table is up under the toss: the next controller shows its own view all the same.
    next->setShouldForceShow(true);
    return next;
}

}  // namespace pool
