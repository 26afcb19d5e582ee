/*
 * Runs one skill shot from the first showing to its result or its refund. enterView() asks for the
 * configuration, whose answer lays out the table; a hit then takes a ticket, registers for the two
 * completions and sends the shot. endTurnCompletion() goes on only when neither completion is
 * outstanding, while a failed answer leaves that path, puts the ticket back and rebuilds the
 * table. The instance outlives its views, so each handler looks up the current view again and
 * allows for there being none. spent_ remembers which ticket can still be returned.
 */
#include "screens/minigames/ReboundShotScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "model/ReboundShotGame.h"
#include "model/TicketsHelper.h"
#include "net/WebResponse.h"
#include "net/platform/SoundHelper.h"
#include "screens/minigames/MiniGameResultScreenState.h"
#include "screens/minigames/MiniGameSelectionScreenState.h"
#include "screens/minigames/ReboundShotScreen.h"
#include "screens/minigames/WheelScreenState.h"
#include "screens/shop/CueManagementScreenState.h"
#include "table/PoolLayer.h"
#include "ui/FailedResponse.h"
#include "ui/PoolTutorial.h"

namespace pool {

namespace {

constexpr MiniGameType SKILL_SHOT = MiniGameType::REBOUND_SHOT;

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

}  // namespace

ReboundShotScreenState* ReboundShotScreenState::getInstance() {
    static ReboundShotScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ReboundShotScreenState(); });
}

// Null whenever another kind of screen is current, which can happen in the delayed callbacks and
// server answers below.
ReboundShotScreen* ReboundShotScreenState::getView() const {
    return dynamic_cast<ReboundShotScreen*>(BasicScreen::getCurrentScreen());
}

bool ReboundShotScreenState::hasTicket() {
    return hasTicketOf(SKILL_SHOT);
}

int ReboundShotScreenState::getPendingCompletions() const {
    // Each term adds one while its event is awaited, so the sum runs from 2 after the hit down to
    // 0 when both have come.
    return visit().observes(PoolLayer::COMPLETED_TURN) + visit().observes(MiniGame::HAS_UPDATED_RESULT);
}

ScreenState* ReboundShotScreenState::show() {
    visit().begin();
    buildView<ReboundShotScreen>();
    // A ticket taken in an earlier showing can no longer be refunded once a new one begins.
    spent_ = Spent::NOTHING;
    return this;
}

void ReboundShotScreenState::enterView() {
    game_ = engine::RefPtr<ReboundShotGame>(new ReboundShotGame());
    game_->release();  // the pointer holds the one reference
    ReboundShotGame* game = game_.get();
    // The request captures the game as a plain pointer that serves only as an identity: it is
    // compared with game_ to tell whether the answer belongs to this showing.
    game->updateConfiguration([this, game](WebResponse* response) {
        if (game != game_.get()) {
            // An earlier view's answer: only the flags count.
            if (const Json::Value* reply = MiniGame::replyOf(response); reply && response->getError().empty())
                MiniGame::bookTickets(*reply, "");
            return;
        }
        handleConfigServerResponse(response);
    });
    if (ReboundShotScreen* view = getView())
        view->showDialog(Localiser::getText(LOADING_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    addListener(PoolLayer::HAS_HIT, [this](engine::EventCustom*) { handleHit(); });
    // Registered under this object's address, the key that removeEngineObserver() uses on the ways
    // out.
    Engine::getInstance().addObserver(this, [this](EngineEvent event, void*) { handleRightEdgeTouched(event); });
}

void ReboundShotScreenState::handleRightEdgeTouched(EngineEvent event) {
    if (event != EngineEvent::CUE_TO_RIGHT_EDGE_COLLISION)
        return;
    // The engine may report a collision while another state is in front; the observer then takes
    // itself off instead of animating.
    if (getCurrentState() != this) {
        removeEngineObserver();
        return;
    }
    if (ReboundShotScreen* view = getView())
        view->startSectionAnimation();
}

void ReboundShotScreenState::removeEngineObserver() {
    Engine::getInstance().removeObserver(this);
}

void ReboundShotScreenState::handleConfigServerResponse(WebResponse* response) {
    // With another state in front the view counts as null: the ticket counts are still booked
    // below, but nothing is drawn.
    ReboundShotScreen* view = getCurrentState() == this ? getView() : nullptr;
    if (!response || !response->getError().empty()) {
        FailedResponse::show(view, response);
        return;
    }
    const int rft = bookTicketStates(MiniGame::replyOf(response), SKILL_SHOT);
    if (!view)
        return;
    // The counts decide: a state of 2, or counts without a ticket, leave the table empty.
    if (rft == MiniGame::NO_TICKET || !hasTicket()) {
        view->hideAllDialogs(0);
        view->showNotEnoughTicketLayer();
    } else if (Match* match = game_ ? game_->getReboundMatch() : nullptr) {
        // The cue is chosen before displayBalls(), which puts the cue on the table from this
        // match.
        match->setCurrentCueId(Player::getDefaultCueId());
        view->displayBalls(game_.get());
        view->hideAllDialogs(0);
        view->showBeginningTutorial();
    }
    view->updateTicketAmount();
}

// Takes the ticket on the client at once, ahead of the server's verdict. The view is disabled
// first so that no second hit can start while this one is being settled.
void ReboundShotScreenState::handleHit() {
    ReboundShotScreen* view = getView();
    if (view)
        view->setEnabled(false);
    if (!game_ || !hasTicket()) {
        // No ticket to pay for it: the shot is not sent and the pack is offered.
        if (PoolLayer* table = view ? view->getPoolLayer() : nullptr)
            table->stopPlay();
        if (view)
            view->showNotEnoughTicketLayer();
        return;
    }
    // The shot's two completions, joined in either order; a new showing waits for neither.
    visit().await(PoolLayer::COMPLETED_TURN, [this](engine::Ref* object) { handleEndTurn(object); });
    // Both waits are registered before play() sends the shot, so even an immediate answer finds
    // its handler.
    visit().await(MiniGame::HAS_UPDATED_RESULT, [this](engine::Ref* object) { handlePlayServerResponse(object); });
    // A free ticket is always used before a bought one.
    if (Player::hasFreeTickets(SKILL_SHOT)) {
        Player::setHasFreeTickets(SKILL_SHOT, false);
        spent_ = Spent::FREE_TICKET;
    } else {
        Player::setTickets(Player::getTickets(SKILL_SHOT) - 1, SKILL_SHOT);
        spent_ = Spent::BOUGHT_TICKET;
    }
    if (view)
        view->updateTicketAmount();
    game_->play();
}

void ReboundShotScreenState::handleEndTurn(engine::Ref* object) {
    if (ReboundShotScreen* view = getView())
        view->stopSectionAnimation();
    // Only a verdict still outstanding calls for the loading dialog, and only after 2 seconds, so
    // a quick answer shows none. endTurnCompletion() cancels the timer.
    if (visit().observes(MiniGame::HAS_UPDATED_RESULT))
        scheduler()->scheduleOnce([this](float dt) { showDialog(dt); }, this, LOADING_DELAY, SHOW_DIALOG_KEY);
    endTurnCompletion(object);
}

// An object that is not a WebResponse, null included, is treated as a failure, just like a
// response that carries an error.
void ReboundShotScreenState::handlePlayServerResponse(engine::Ref* object) {
    auto* response = dynamic_cast<WebResponse*>(object);
    if (response && response->getError().empty()) {
        endTurnCompletion(object);
        return;
    }
    // The shot is abandoned: no sound, no result; a fresh table once the player has read why.
    visit().forget(PoolLayer::COMPLETED_TURN);
    scheduler()->unschedule(SHOW_DIALOG_KEY, this);
    ReboundShotScreen* view = getView();
    if (view) {
        view->stopSectionAnimation();
        view->hideDialog(0);
    }
    // A refusal the server answered carries its counts, which the game has booked already.
    const Json::Value* reply = MiniGame::replyOf(response);
    // Clearing spent_ turns restoreTicket() into a no-op here. Otherwise one ticket would be added
    // on top of counts the server has already corrected.
    if (reply && (*reply)[MiniGame::PLAY_TICKETS].isArray())
        spent_ = Spent::NOTHING;
    restoreTicket();
    if (view)
        view->updateTicketAmount();
    FailedResponse::show(view, response);
    scheduleRebuild(ERROR_SECONDS);
}

// Clears spent_ when done, so a second call cannot give the same ticket back twice.
void ReboundShotScreenState::restoreTicket() {
    if (spent_ == Spent::FREE_TICKET)
        Player::setHasFreeTickets(SKILL_SHOT, true);
    else if (spent_ == Spent::BOUGHT_TICKET)
        Player::setTickets(Player::getTickets(SKILL_SHOT) + 1, SKILL_SHOT);
    spent_ = Spent::NOTHING;
}

void ReboundShotScreenState::scheduleRebuild(float delay) {
    scheduler()->scheduleOnce(
        [this](float) {
            scheduler()->unschedule(REBUILD_KEY, this);
            // The change below leads to this same state, so the flag is raised first to ask for a
            // new view instead of the one on show.
            setShouldForceShow(true);
            changeState(this);
        },
        this, delay, REBUILD_KEY);
}

void ReboundShotScreenState::showDialog(float) {
    scheduler()->unschedule(SHOW_DIALOG_KEY, this);
    if (ReboundShotScreen* view = getView())
        view->showDialog(Localiser::getText(LOADING_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
}

// Both completions end here. The first to arrive finds the other still pending and returns; the
// second carries on. This relies on an event no longer counting as observed by the time its
// handler runs.
void ReboundShotScreenState::endTurnCompletion(engine::Ref*) {
    if (getPendingCompletions() > 0)
        return;
    // The verdict is in, so the ticket is used for good.
    spent_ = Spent::NOTHING;
    scheduler()->unschedule(SHOW_DIALOG_KEY, this);
    ReboundShotScreen* view = getView();
    if (view) {
        view->hideAllDialogs(0);
        // The outcome's dialog or tip comes next; the table takes no second shot meanwhile.
        view->setEnabled(false);
    }
    const int result = game_ ? game_->getResultId() : ReboundShotGame::NO_PRIZE;
    // A shot that missed the right cushion gets the tip in place of the result dialog, with no
    // sound. Closing that tip is handled in execute().
    if (result == ReboundShotGame::MISSED_RIGHT_EDGE) {
        if (view)
            view->showEdgeTutorial();
        return;
    }
    if (result == ReboundShotGame::NO_PRIZE) {
        game_->setResultId(LOSS);
    } else {
        // The result id picks the sound: id 4 plays skill_shot_landing_4.mp3.
        playSound(LANDING_SOUND_PREFIX + std::to_string(result) + ".mp3", 1.0f, 1.0f, 0.0f, false);
    }
    scheduler()->scheduleOnce([this](float dt) { showResult(dt); }, this, RESULT_DELAY, SHOW_RESULT_KEY);
}

// Runs half a second after the outcome is known. The observer goes before the state changes, so
// later collisions are not reported to a state that has been left.
void ReboundShotScreenState::showResult(float) {
    scheduler()->unschedule(SHOW_RESULT_KEY, this);
    removeEngineObserver();
    storeCurrentState();
    changeState(MiniGameResultScreenState::getInstance());
}

// The order of the checks decides who gets the press: back and buy work even while a tip exists,
// then the tip may claim the item, and only what it declines reaches the wheel and cue-shop
// buttons.
ScreenState* ReboundShotScreenState::execute(engine::MenuItem* item) {
    storeCurrentState();
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    if (name == BUY_BUTTON) {
        const std::string product = TicketsHelper::TICKET_PACKAGES[static_cast<size_t>(SKILL_SHOT)];
        // The product id is noted before the purchase starts, so it is in place for whatever
        // follows from buying.
        setPendingProductId(product);
        buyTicketsPackage(product);
        return this;
    }
    ReboundShotScreen* view = getView();
    if (PoolTutorial* tip = view ? view->getTutorial() : nullptr) {
        if (tip->execute(item)) {
            // Closing the right-cushion tip sets up a fresh table.
            if (tip->getName() == PoolTutorial::REBOUND_RIGHT_EDGE_HINT_NAME && name == PoolTutorial::CLOSE_BUTTON)
                setShouldForceShow(true);
            return this;
        }
    }
    if (name == WHEEL_BUTTON) {
        removeEngineObserver();
        return WheelScreenState::getInstance();
    }
    if (name == CUE_SHOP_BUTTON) {
        storeCurrentState();
        removeEngineObserver();
        return CueManagementScreenState::getInstance();
    }
    return this;
}

// Also reached from execute() through btn_back, so both ways back share the same clean-up.
ScreenState* ReboundShotScreenState::back() {
    MatchController::getInstance()->setCurrentMatchId(1);
    removeEngineObserver();
    return MiniGameSelectionScreenState::getInstance();
}

}  // namespace pool
