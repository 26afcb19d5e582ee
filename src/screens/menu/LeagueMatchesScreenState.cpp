/*
 * Keeps the match list current and turns a tap into the next controller. show() hosts the layer,
 * layerHosted() starts updateMatches(), and dataUpdateComplete() draws the rows, at once or when
 * the registry's refresh ends. A tap runs from execute() to selectMatch(), which makes the match
 * the registry's current one; getMatchScreen() reads it back from there, so the id must be set
 * first. The observers are added through visit(), which the base show() begins anew.
 */
#include "screens/menu/LeagueMatchesScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/ConfigUpdate.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/WebResponse.h"
#include "screens/menu/LeagueMatchesLayer.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/play/AcceptDeclineScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/MatchStatsScreenState.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

LeagueMatchesScreenState* LeagueMatchesScreenState::getInstance() {
    static LeagueMatchesScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LeagueMatchesScreenState(); });
}

void LeagueMatchesScreenState::showWait(const char* text) {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(text), BasicScreen::WAIT_DIALOG, 0, 0);
}

ScreenState* LeagueMatchesScreenState::show() {
    // A match screen that falls back to the list force-shows it and then puts its message on
    // the list that is shown: a list already up stays.
    setShouldForceShow(false);
    // The base reads the force-show flag, so it has to be cleared before this call.
    MenuLayerController::show();
    MatchController::getInstance()->clearNotificationQueue();
    return this;
}

void LeagueMatchesScreenState::layerHosted(bool newView) {
    if (!newView)
        if (MainScreen* shown = getMainScreen())
            shown->updateBroadcastLayer();
    updateMatches();
}

void LeagueMatchesScreenState::updateMatches(engine::Ref*) {
    MatchController* matches = MatchController::getInstance();
    // Comes before getStatus(), so that the branch below is chosen on the status after the
    // invalidation.
    matches->invalidate();
    ConfigUpdate::getInstance()->checkUpdate();
    const int status = matches->getStatus();
    // With any status but these two the rows are drawn now, and null says that no refresh failed.
    // UPDATING only waits for the refresh under way; INVALID waits and also starts one.
    if (status != MatchController::UPDATING && status != MatchController::INVALID) {
        dataUpdateComplete(nullptr);
        return;
    }
    showWait(FETCH_TEXT);
    // Set up before the refresh is asked for, so that its end cannot come before anyone listens.
    awaitRefresh();
    if (status == MatchController::INVALID)
        matches->updateDataFromServer(nullptr);
}

void LeagueMatchesScreenState::awaitRefresh() {
    visit().await(MatchController::HAS_UPDATED, [this](engine::Ref* object) { dataUpdateComplete(object); });
}

void LeagueMatchesScreenState::dataUpdateComplete(engine::Ref* object) {
    // This method is also called directly by updateMatches(); dropping the wait here keeps one
    // left from before from drawing the list a second time.
    visit().forget(MatchController::HAS_UPDATED);
    MainScreen* screen = getMainScreen();
    // Another screen may have come up while the refresh ran; then there is nothing to draw on.
    if (!screen)
        return;
    // The menu may host another layer by now. The cast yields null for a null object or one of
    // another type, so only a WebResponse reaches the layer as a failure.
    if (LeagueMatchesLayer* layer = getLayer())
        layer->updateMatches(dynamic_cast<WebResponse*>(object));
    screen->updateBroadcastLayer();
    // Only the refresh's own wait: a notice put up since (an error or a forfeit arranged for the
    // list) keeps its time.
    const BasicScreen::Dialog* last = screen->getLastDialog();
    if (!last || last->kind == BasicScreen::WAIT_DIALOG)
        screen->hideDialog(0);
}

// Runs after layerHosted() for a new layer, but alone when the list was hosted already; then no
// updateMatches() has gone before it and the rows stay as they are until a notification comes.
void LeagueMatchesScreenState::screenShown() {
    visit().observe(MatchController::HAS_UNUPDATED_MATCH, [this](engine::Ref* object) { updateMatches(object); });
    // A refresh asked for on an earlier showing of the list is drawn on this one when it ends.
    if (MatchController::getInstance()->getStatus() == MatchController::UPDATING)
        awaitRefresh();
    postStateChangedNotification();
}

ScreenState* LeagueMatchesScreenState::back() {
    return backTo(PesterScreenState::getInstance());
}

ScreenState* LeagueMatchesScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    if (name == BACK_BUTTON)
        return back();
    if (name == NEW_GAME_BUTTON)
        return StartMatchScreenState::getInstance();
    // A search from position 0 backwards can match only at the start, so this is a prefix test:
    // "match_button_17" passes, "my_match_button" does not.
    if (name.rfind(LeagueMatchesLayer::BOX_PREFIX, 0) == 0)
        return selectMatch(item);
    if (name.rfind(LeagueMatchesLayer::DISMISS_PREFIX, 0) == 0)
        return dismissMatch(item);
    return MainMenuScreenState::execute(item);
}

ScreenState* LeagueMatchesScreenState::selectMatch(engine::MenuItem* item) {
    // The cast is unchecked: an item named as a match box must carry a Match, or null, as its user
    // data.
    auto* match = item ? static_cast<Match*>(item->getUserData()) : nullptr;
    if (!match)
        return getCurrentState();
    MatchController* matches = MatchController::getInstance();
    matches->setCurrentMatchId(match->getId());

    // True when the result can be shown but no longer archived. With both actions valid it is
    // false, and the opponent's replay may still come first.
    const bool acknowledged =
        match->isValidAction(MatchAction::SHOW_RESULT) && !match->isValidAction(MatchAction::ARCHIVE);
    // Tested before the stale check below, so a match that needs an update still shows its replay
    // first.
    if (MatchController::isAutoReplayEnabled() && match->shouldShowOpponentReplay() &&
        !match->hasShownOpponentReplay() && !acknowledged && !match->isValidAction(MatchAction::OPPONENT_FORFEITED)) {
        showWait(LOADING_TEXT);
        return ReplayOpponentScreenState::getInstance();
    }
    // An unacknowledged result without its outcome yet is fetched first, like a stale match.
    if (!match->shouldUpdateFromServer() &&
        (!match->isValidAction(MatchAction::ARCHIVE) || match->getMatchOutcomeType() != 0))
        return getMatchScreen();

    // Reached when the match is stale, or when ARCHIVE is valid and the outcome type is still 0. A
    // fresh match with ARCHIVE valid and type 2, say, has left above.
    showWait(LOADING_TEXT);
    // Observed before the update is requested; the list stays current until showMatch() changes
    // the state.
    visit().observe(MatchController::HAS_UPDATED_MATCH, [this](engine::Ref* object) { showMatch(object); });
    matches->updateCurrentMatchFromServer();
    return getCurrentState();
}

void LeagueMatchesScreenState::showMatch(engine::Ref*) {
    changeState(getMatchScreen());
}

ScreenState* LeagueMatchesScreenState::getMatchScreen() {
    MatchController* matches = MatchController::getInstance();
    Match* match = matches->getCurrentMatch();
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // The registry has no current match: its error is shown on the screen that is up, and the
    // controller stays.
    if (!match) {
        FailedResponse::show(current, matches->popError());
        return getCurrentState();
    }
    // An invitation is opened without a wait dialog, so the one selectMatch() may have put up is
    // taken down, and the list is stored as the state to return to.
    if (match->isValidAction(MatchAction::ACCEPT_CHALLENGE)) {
        if (current)
            current->hideDialog(0);
        storeCurrentState();
        return AcceptDeclineScreenState::getInstance();
    }
    // The wait dialogs stay up for the next controller's view to replace.
    showWait(LOADING_TEXT);
    // The first valid action wins: with both PLAY_TURN and SHOW_RESULT valid the turn is played.
    // With none of them valid the match's statistics are shown.
    if (match->isValidAction(MatchAction::FLIP_COIN))
        return FlippingCoinScreenState::getInstance();
    if (match->isValidAction(MatchAction::PLAY_TURN))
        return PlayScreenState::getInstance();
    if (match->isValidAction(MatchAction::SHOW_RESULT))
        return MatchOverScreenState::getInstance();
    return MatchStatsScreenState::getInstance();
}

ScreenState* LeagueMatchesScreenState::dismissMatch(engine::MenuItem* item) {
    auto* match = item ? static_cast<Match*>(item->getUserData()) : nullptr;
    if (!match)
        return getCurrentState();
    if (match->isValidAction(MatchAction::DISMISS))
        match->updateState(MatchAction::DISMISS, true);
    // The save does not depend on the list: getLayer() below is null when the menu hosts another
    // layer, and then only the hiding is left out.
    match->save(true);
    if (LeagueMatchesLayer* layer = getLayer())
        layer->hideMatch(match->getId());
    return this;
}

void LeagueMatchesScreenState::didEnterForeground() {
    ScreenState::didEnterForeground();
    // A pending hide of all dialogs would also take down the wait dialog that updateMatches() may
    // put up next, so it is cancelled first.
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->unschedule(BasicScreen::HIDE_ALL_DIALOGS_KEY);
    updateMatches();
}

}  // namespace pool
