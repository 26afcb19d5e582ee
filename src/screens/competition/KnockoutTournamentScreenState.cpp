/*
 * Runs the ladder as a chain of one-shot timers and server requests, in which each answer arms the
 * next timer. screenShown() starts the entrant poll in round 0, a bracket that can start leads
 * through onMatchStart() to the coin toss, and returnFromMatch() brings the player back and starts
 * the statistics poll. Each request registers its waits on the visit before it is sent, and its
 * handler ends in a redraw, a change of controller or a retry. All failures share retryDelay_,
 * which any good answer sets back to zero.
 */
#include "screens/competition/KnockoutTournamentScreenState.h"

#include "core/JsonHelper.h"
#include "core/Localiser.h"
#include "core/PointerWrapper.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/event/NotificationCenter.h"
#include "engine/ui/MenuItem.h"
#include "model/KnockoutTournament.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "screens/competition/KnockoutTournamentResultScreenState.h"
#include "screens/competition/KnockoutTournamentSelectionScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

KnockoutTournament* tournament() {
    return KnockoutTournament::getCurrentKnockoutTournament();
}

}  // namespace

KnockoutTournamentScreenState* KnockoutTournamentScreenState::getInstance() {
    static KnockoutTournamentScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new KnockoutTournamentScreenState(); });
}

ScreenState* KnockoutTournamentScreenState::show() {
    visit().begin();
    retryDelay_ = 0;
    // A new view calls screenShown() from its enter callback, set before init() so that it is in
    // place when the view enters. A ladder that is already up will not enter again, so
    // screenShown() is called directly.
    if (getCurrentScreenName() != KnockoutTournamentScreen::SCREEN_NAME) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        KnockoutTournamentScreen* view = KnockoutTournamentScreen::create();
        view->enterCallback = [this] { screenShown(); };
        view->init();
    } else {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(true);
        screenShown();
    }
    return this;
}

// Returning this stays on the ladder. A player still in an unfinished tournament keeps it as the
// current one when going back, so only a finished run is cleared.
ScreenState* KnockoutTournamentScreenState::execute(engine::MenuItem* item) {
    if (!item || item->getName() != BACK_BUTTON)
        return this;
    // Leaving a tournament the player is out of, or that is over, leaves it for good.
    if (KnockoutTournament* t = tournament(); t && (!t->isActive() || t->isComplete()))
        KnockoutTournament::clearCurrentKnockoutTournament();
    return KnockoutTournamentSelectionScreenState::getInstance();
}

void KnockoutTournamentScreenState::screenShown() {
    KnockoutTournament* t = tournament();
    // Entrants are awaited only in round 0. In later rounds the bracket is kept up to date by the
    // statistics poll that returnFromMatch() starts.
    if (t && t->getCurrentRound() == 0) {
        visit().observe(PoolDeviceNotificationHelper::TOURNAMENT_NOTIFICATION_RECEIVED,
                        [this](engine::Ref* object) { onNotificationReceived(object); });
        arm(ENTRANT_POLL_KEY, ENTRANT_POLL_SECONDS, &KnockoutTournamentScreenState::pollingNewPlayersFromServer);
    }
    if (t && t->isComplete()) {
        visit().await(KnockoutTournamentScreen::WINNER_ANIMATION_FINISHED, [this](engine::Ref*) { showKnockoutTouramentResult(); });
    }
    // Posted last, because an observer of the change, such as the one in returnFromMatch(), may
    // start requests and add waits of its own.
    postStateChangedNotification();
}

void KnockoutTournamentScreenState::onNotificationReceived(engine::Ref* object) {
    // The cast checks the wrapper but not what it points to, so whoever posts this notification
    // must wrap a Json::Value. A missing "i" reads as null and the message is ignored.
    auto* wrapper = dynamic_cast<PointerWrapper*>(object);
    const Json::Value* message = wrapper ? static_cast<const Json::Value*>(wrapper->getValue()) : nullptr;
    if (!message || !message->isObject() || !(*message)["i"].isString() || (*message)["i"].asString() != ENTRANT_KIND)
        return;
    onNewPlayerEnterTournament(*message);
}

// Does not re-arm itself. The next poll is armed once an entrant message has been handled or the
// players' details have arrived.
void KnockoutTournamentScreenState::pollingNewPlayersFromServer(float) {
    cancel(ENTRANT_POLL_KEY);
    if (KnockoutTournament* t = tournament())
        t->pollingNewPlayersFromServer();
}

// Seats the entrants named in "ids", a string that itself holds a JSON array, then fetches their
// details if the model needs them. A message without "ids" leaves the list empty and goes straight
// to that check, which retryEntrants() relies on.
void KnockoutTournamentScreenState::onNewPlayerEnterTournament(const Json::Value& message) {
    cancel(ENTRANT_POLL_KEY);
    KnockoutTournament* t = tournament();
    if (!t)
        return;
    Json::Value list(Json::arrayValue);
    if (message["ids"].isString() && !parseJsonText(message["ids"].asString(), list))
        return;
    if (list.isArray())
        for (Json::ArrayIndex j = 0; j < list.size(); ++j) {
            const Json::Value& element = list[j];
            if (!element.isObject() || !element["id"].isIntegral())
                continue;
            // Inside an element "i" is the seat, while in the message it is the kind. Without it
            // the place in the list is the seat: [{"id":7},{"id":9,"i":3}] puts user 7 in seat 0
            // and user 9 in seat 3.
            const Json::Value& slot = element["i"];
            if (!slot.isNull() && !slot.isIntegral())
                continue;
            t->addUser(slot.isNull() ? static_cast<int>(j) : slot.asInt(), element["id"].asInt());
        }
    if (t->shouldUpdateNewUsersFromServer()) {
        // Success and failure arrive under different names, so both are awaited and the handler
        // that runs forgets the other. Otherwise the unused wait could react to the answer of a
        // later request.
        visit().await(KnockoutTournament::HAS_UPDATED_TOURNAMENT_PLAYERS, [this](engine::Ref*) { onNewEnteredPlayerUpdated(); });
        visit().await(KnockoutTournament::PLAYERS_FAILURE, [this](engine::Ref* object) {
            visit().forget(KnockoutTournament::HAS_UPDATED_TOURNAMENT_PLAYERS);
            retryAfterFailure(object, &KnockoutTournamentScreenState::retryEntrants);
        });
        t->updateNewUsersFromServer();
        return;
    }
    arm(ENTRANT_POLL_KEY, ENTRANT_POLL_SECONDS, &KnockoutTournamentScreenState::pollingNewPlayersFromServer);
}

// An empty object adds nobody, so this repeats only the details request, or resumes polling if the
// details are no longer needed.
void KnockoutTournamentScreenState::retryEntrants(float) {
    Json::Value none(Json::objectValue);
    onNewPlayerEnterTournament(none);
}

void KnockoutTournamentScreenState::onNewEnteredPlayerUpdated() {
    visit().forget(KnockoutTournament::PLAYERS_FAILURE);
    answered();
    redraw();
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->hideDialog(0);
    KnockoutTournament* t = tournament();
    // One timer follows either way: the match when the round can start, otherwise another look for
    // entrants.
    if (t && t->canStartRound())
        arm(MATCH_START_KEY, MATCH_START_SECONDS, &KnockoutTournamentScreenState::onMatchStart);
    else
        arm(ENTRANT_POLL_KEY, ENTRANT_POLL_SECONDS, &KnockoutTournamentScreenState::pollingNewPlayersFromServer);
}

void KnockoutTournamentScreenState::scheduleMatchStart(float delay) {
    arm(MATCH_START_KEY, delay, &KnockoutTournamentScreenState::onMatchStart);
}

// Reached from the timer, from a retry and directly after the winner's animation. Cancelling first
// keeps a timer still pending from asking for the match a second time.
void KnockoutTournamentScreenState::onMatchStart(float) {
    cancel(MATCH_START_KEY);
    KnockoutTournament* t = tournament();
    if (!t)
        return;
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->showDialog(Localiser::getText(WAIT_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    // One wait is enough here, because handleMatchUpdated() tells success from failure by the
    // response's error text.
    visit().await(KnockoutTournament::HAS_UPDATED_MATCH, [this](engine::Ref* object) { handleMatchUpdated(object); });
    t->getMatchFromServer();
}

void KnockoutTournamentScreenState::handleMatchUpdated(engine::Ref* object) {
    auto* response = dynamic_cast<WebResponse*>(object);
    // An object that is not a WebResponse, null included, counts as a failure and is retried.
    if (!response || !response->getError().empty()) {
        retryAfterFailure(object, &KnockoutTournamentScreenState::onMatchStart);
        return;
    }
    answered();
    if (MatchController::getInstance()->getCurrentMatch()) {
        changeState(FlippingCoinScreenState::getInstance());
        return;
    }
    // A good answer without a match keeps the ladder up. The back button then shows only for a
    // player who is out or has no tournament, so one still playing cannot leave this way.
    if (KnockoutTournamentScreen* view = getView()) {
        view->hideDialog(0);
        KnockoutTournament* t = tournament();
        if (engine::Node* back = view->getObject(BACK_BUTTON))
            back->setVisible(!t || !t->isActive());
    }
}

void KnockoutTournamentScreenState::updateMatchStats(float) {
    cancel(STATS_POLL_KEY);
    KnockoutTournament* t = tournament();
    if (!t)
        return;
    visit().await(KnockoutTournament::HAS_UPDATED_MATCH_STATS, [this](engine::Ref*) { handleMatchStatsUpdated(); });
    // The entrants' fetch uses the same failure name, so the success handler must forget this wait
    // or a later failure there would also retry the statistics.
    visit().await(KnockoutTournament::PLAYERS_FAILURE, [this](engine::Ref* object) {
        visit().forget(KnockoutTournament::HAS_UPDATED_MATCH_STATS);
        retryAfterFailure(object, &KnockoutTournamentScreenState::updateMatchStats);
    });
    t->getMatchStatsFromServer();
}

void KnockoutTournamentScreenState::handleMatchStatsUpdated() {
    visit().forget(KnockoutTournament::PLAYERS_FAILURE);
    answered();
    redraw();
    KnockoutTournament* t = tournament();
    // A player who is out, or whose tournament is complete, gets no further match, but the poll
    // goes on and keeps the bracket current.
    if (t && t->canStartRound() && t->isActive() && !t->isComplete())
        arm(MATCH_START_KEY, MATCH_START_SECONDS, &KnockoutTournamentScreenState::onMatchStart);
    else
        arm(STATS_POLL_KEY, STATS_POLL_SECONDS, &KnockoutTournamentScreenState::updateMatchStats);
}

void KnockoutTournamentScreenState::showKnockoutTouramentResult() {
    changeState(KnockoutTournamentResultScreenState::getInstance());
}

void KnockoutTournamentScreenState::retryAfterFailure(engine::Ref* object,
                                                      void (KnockoutTournamentScreenState::*retry)(float)) {
    // Successive failures wait 1, 2, 4 and 8 seconds, then stay at 8 because min(8, 16) is 8. The
    // error is therefore shown from the fourth failure in a row, and again at each one after it.
    retryDelay_ = retryDelay_ <= 0 ? FIRST_RETRY_SECONDS : std::min(LONGEST_RETRY_SECONDS, retryDelay_ * 2);
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (view && retryDelay_ >= LONGEST_RETRY_SECONDS) {
        view->hideAllDialogs(0);
        FailedResponse::Options options;
        options.shown = FailedResponse::Shown::EVERY;
        FailedResponse::show(view, dynamic_cast<WebResponse*>(object), options);
    }
    // The retry must go under the key its handler cancels on entry. retryEntrants() takes the last
    // case, since onNewPlayerEnterTournament() cancels the entrant poll.
    const char* key = retry == &KnockoutTournamentScreenState::onMatchStart       ? MATCH_START_KEY
                      : retry == &KnockoutTournamentScreenState::updateMatchStats ? STATS_POLL_KEY
                                                                                 : ENTRANT_POLL_KEY;
    arm(key, retryDelay_, retry);
}

void KnockoutTournamentScreenState::arm(const char* key, float delay,
                                        void (KnockoutTournamentScreenState::*handler)(float)) {
    // The controller is passed as the timer's target as well as captured, because cancel() finds a
    // timer by key and target together.
    scheduler()->scheduleOnce([this, handler](float dt) { (this->*handler)(dt); }, this, delay, key);
}

void KnockoutTournamentScreenState::cancel(const char* key) {
    scheduler()->unschedule(key, this);
}

void KnockoutTournamentScreenState::redraw() {
    if (KnockoutTournamentScreen* view = getView())
        view->displayTournamentLadder();
}

void KnockoutTournamentScreenState::returnFromMatch(const Match* match, bool forfeited, bool store) {
    KnockoutTournament* t = tournament();
    // A match given up is the opponent's, whether or not the record says so yet.
    const int winner = !match ? -1 : forfeited ? match->getOpponentId() : match->getWinningUserId();
    if (t) {
        // Counted before isComplete() is asked, so the answer takes this match into account. With
        // user 12 against 30, a forfeit by 12 makes 30 the winner and ends 12's run; a null match
        // gives winner -1, which also puts the player out.
        t->incrementCurrentRound();
        if (forfeited || winner != ServerRequest::getCurrentUser() || t->isComplete())
            t->setIsActive(false);
    }
    KnockoutTournamentScreenState* ladder = getInstance();
    // The controller the match ends on waits for the ladder, as every hand-over with a waiter does.
    ScreenState* from = getCurrentState() ? getCurrentState() : ladder;
    // Registered before the ladder is stored or shown, so the change cannot be missed. The
    // winner's id is captured by value and the match is not needed later.
    from->observeStateChange(ladder, [ladder, winner] {
        ladder->updateMatchStats(0);
        if (KnockoutTournamentScreen* view = getView())
            view->setWinner(winner);
        KnockoutTournament* current = tournament();
        // Only the player's own win leads on to another match, and it waits for the animation to
        // end. onMatchStart() then cancels any start timer the statistics answer has armed.
        if (winner == ServerRequest::getCurrentUser() && current && current->canStartRound())
            ladder->visit().await(KnockoutTournamentScreen::WINNER_ANIMATION_FINISHED,
                          [ladder](engine::Ref*) { ladder->onMatchStart(0); });
    });
    if (store)
        storeState(ladder);
    else
        changeState(ladder);
}

}  // namespace pool
