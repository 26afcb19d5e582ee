#include "screens/minigames/ClearTableScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchAction.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/WebResponse.h"
#include "screens/minigames/ClearTableMatchOverScreenState.h"
#include "screens/minigames/ClearTableScreen.h"
#include "screens/play/ForfeitScreenState.h"
#include "screens/shop/CueManagementScreenState.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

}  // namespace

ClearTableScreenState* ClearTableScreenState::getInstance() {
    static ClearTableScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ClearTableScreenState(); });
}

ScreenState* ClearTableScreenState::show() {
    visit().begin();
    if (getCurrentScreenName() != ClearTableScreen::SCREEN_NAME || !getView()) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        ClearTableScreen* view = ClearTableScreen::create();
        if (event_)
            MatchController::getInstance()->setCurrentMatchId(event_->getMatchId());
        view->loadedCallback = [this] { screenShown(); };
        view->init(event_.get());
    } else {
        // Back from the forfeit dialog over the same table: a fresh copy of the run's match.
        getView()->startTimer();
        screenShown();
    }
    pendingCompletions_ = 0;
    return this;
}

void ClearTableScreenState::screenShown() {
    addListener(PoolLayer::HAS_HIT, [this](engine::EventCustom*) { handleHit(); });
    startMove();
    visit().observe(PoolLayer::COMPLETED_TURN, [this](engine::Ref* object) { handleEndTurn(object); });
    postStateChangedNotification();
}

void ClearTableScreenState::startMove() {
    Match* run = event_ ? event_->getMatch() : nullptr;
    ClearTableScreen* view = getView();
    if (!run || !view)
        return;
    Match* copy = run->clone();
    localMatch_.reset(copy);
    copy->release();  // the pointer holds the one reference
    copy->setCurrentCueId(Player::getDefaultCueId());
    view->setEnabled(true);
    view->displayBalls(copy);
}

void ClearTableScreenState::handleHit() {
    pendingCompletions_ += 2;
    // The answer decides the run whatever is shown; it joins the table's end only on the
    // showing that sent it.
    if (event_ && localMatch_)
        event_->play(localMatch_.get(),
                     visit().complete([this](WebResponse* response) { matchUpdateCompletion(response); },
                                      [this](WebResponse* response) {
                                          if (succeeded(response))
                                              endTurnCompletion();
                                      }));
    if (Match* run = event_ ? event_->getMatch() : nullptr)
        run->setGuidelineType(NO_GUIDELINE);
    if (ClearTableScreen* view = getView()) {
        view->setEnabled(false);
        // Only the way out answers while the shot runs.
        if (auto* back = dynamic_cast<engine::MenuItem*>(view->getObject(BACK_BUTTON)))
            back->setEnabled(true);
    }
}

void ClearTableScreenState::handleEndTurn(engine::Ref*) {
    if (pendingCompletions_ > 1)
        scheduler()->scheduleOnce([this](float dt) { showDialog(dt); }, this, LOADING_DELAY, SHOW_DIALOG_KEY);
    endTurnCompletion();
}

bool ClearTableScreenState::succeeded(const WebResponse* response) {
    return response && response->getError().empty();
}

bool ClearTableScreenState::isRunOver() const {
    Match* run = event_ ? MatchController::getInstance()->getMatch(event_->getMatchId()) : nullptr;
    return run && run->isValidAction(MatchAction::SHOW_RESULT);
}

void ClearTableScreenState::showResult(bool expired) {
    endMatch();
    ClearTableMatchOverScreenState* result = ClearTableMatchOverScreenState::getInstance();
    result->setMiniGameCompetition(event_.get());
    result->setIsMiniGameCompetitionExpired(expired);
    changeState(result);
}

void ClearTableScreenState::matchUpdateCompletion(WebResponse* response) {
    if (!succeeded(response)) {
        // The run cannot go on without the server's word on the shot: its result, in the
        // time-out form, at once, whatever the table still shows.
        showResult(true);
        return;
    }
    // Under the forfeit dialog the table waits for the dialog's cancel, which starts afresh; a
    // run the server has ended meanwhile on a table that had stopped goes to its result.
    if (getCurrentState() != this && pendingCompletions_ == 1 && isRunOver()) {
        if (ClearTableScreen* view = getView())
            view->hideAllDialogs(0);
        showResult(false);
    }
}

void ClearTableScreenState::endTurnCompletion() {
    // Nothing struck on this showing, or the other completion still to come.
    if (pendingCompletions_ <= 0 || --pendingCompletions_ > 0)
        return;
    scheduler()->unschedule(SHOW_DIALOG_KEY, this);
    ClearTableScreen* view = getView();
    if (view)
        view->hideAllDialogs(0);
    if (isRunOver()) {
        showResult(false);
        return;
    }
    // The balls keep the look they had when they stopped; the next shot starts where the
    // server's answer put them.
    Match* run = event_ ? MatchController::getInstance()->getMatch(event_->getMatchId()) : nullptr;
    if (run && localMatch_)
        run->copyBallsRotation(localMatch_.get());
    startMove();
}

void ClearTableScreenState::showDialog(float) {
    scheduler()->unschedule(SHOW_DIALOG_KEY, this);
    if (ClearTableScreen* view = getView())
        view->showDialog(Localiser::getText(LOADING_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
}

void ClearTableScreenState::endMatch() {
    if (ClearTableScreen* view = getView())
        view->stopTimer();
}

ScreenState* ClearTableScreenState::execute(engine::MenuItem* item) {
    storeCurrentState();
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    if (name == CUE_SHOP_BUTTON) {
        storeCurrentState();
        return CueManagementScreenState::getInstance();
    }
    return this;
}

ScreenState* ClearTableScreenState::back() {
    endMatch();
    storeCurrentState();
    ForfeitScreenState::getInstance()->setMatch(localMatch_.get());
    return ForfeitScreenState::getInstance();
}

}  // namespace pool
