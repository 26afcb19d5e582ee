/*
 * Runs the result popup over the table, from opening it to choosing the screen that follows.
 * show() notes the match id and whether an ad is due, then opens the popup once the table is
 * there; when the popup has loaded, displayed() plays the sound, archives and saves the match.
 * Rematch, share, replay and chat start from the noted id, while displayed() and
 * rematchCompletion() read the controller's current match. Callbacks that wait for the table or
 * for a rematch answer belong to the visit begun in show().
 */
#include "screens/play/MatchOverScreenState.h"

#include <json/value.h>

#include "core/ConfigStore.h"
#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/base/Log.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/Facebook.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "model/AdDisplayStrategy.h"
#include "net/platform/AnalyticsHelper.h"
#include "net/platform/SoundHelper.h"
#include "screens/competition/LevelUpDialogScreenState.h"
#include "screens/menu/AdScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/MatchPopupHelper.h"
#include "screens/play/NewMatchRouting.h"
#include "screens/play/ReplayFullGameScreenState.h"
#include "screens/social/ChatScreenState.h"
#include "screens/social/StartMatchWithFacebookScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {
constexpr int ANALYTICS_EVENT = 1;
// The popups counted for the one-time "three_match" event; the count stops there.
constexpr int COUNTED_MATCHES = 3;
}  // namespace

MatchOverScreenState* MatchOverScreenState::getInstance() {
    static MatchOverScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MatchOverScreenState(); });
}

ScreenState* MatchOverScreenState::show() {
    visit().begin();
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    matchId_ = match ? match->getId() : MatchController::NO_MATCH_ID;
    // Noted now and kept until the popup closes, so closedTo() does not depend on what the match
    // allows by then. Without a match no ad is due.
    adDue_ = match && match->isValidAction(MatchAction::SHOW_AD_AFTER_MATCH);
    if (getCurrentScreenName() != MatchPopupHelper::TABLE_SCREEN_NAME)
        MatchPopupHelper::showTable(visit().complete([this] { showDialog(); }));
    else
        showDialog();

    const int shown = getConfigInt(MATCH_COUNT_KEY, 0);
    if (shown < COUNTED_MATCHES) {
        // The stored count is read before this popup is added: the third popup finds 2, logs the
        // event and stores 3, after which nothing more is logged or written.
        if (shown == COUNTED_MATCHES - 1)
            AnalyticsHelper::log(ANALYTICS_EVENT, THIRD_MATCH_EVENT);
        setConfigInt(MATCH_COUNT_KEY, shown + 1, true);
    }
    return this;
}

void MatchOverScreenState::showDialog() {
    if (BasicScreen::getCurrentScreen())
        openDialog();
}

void MatchOverScreenState::initDialog(MatchOverScreen* popup) {
    // Set before init(), which starts the asynchronous load, so the end of the load cannot come
    // before the callback is in place.
    popup->loadedCallback = [this] { displayed(); };
    popup->init();
    popup->setMatchId(matchId_);
}

void MatchOverScreenState::displayed() {
    Match* match = MatchController::getInstance()->getCurrentMatch();
    if (!match)
        return;
    // At most one sound plays; victory takes precedence if both are allowed.
    if (match->isValidAction(MatchAction::PLAY_VICTORY_SOUND))
        playSound(VICTORY_SOUND, 1.0f, 1.0f, 0.0f, false);
    else if (match->isValidAction(MatchAction::PLAY_DEFEAT_SOUND))
        playSound(DEFEAT_SOUND, 1.0f, 1.0f, 0.0f, false);
    // Archiving comes before save(), so that the match is stored with its state already updated.
    if (match->isValidAction(MatchAction::ARCHIVE))
        match->updateState(MatchAction::ARCHIVE, true);
    try {
        // A failed save is only logged, and the popup stays usable.
        match->save(true);
    } catch (const std::string& error) {
        engine::log("MatchOverScreenState: match %d is not stored (%s)", match->getId(), error.c_str());
    }
}

// Returns the state to go to, or this state to stay. A null or unknown item stays, and so do
// rematch and share, since a rematch changes state later, from its answer.
ScreenState* MatchOverScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == MatchOverScreen::CLOSE_BUTTON)
        return back();
    if (name == MatchOverScreen::REMATCH_BUTTON) {
        rematch();
    } else if (name == MatchOverScreen::SHARE_BUTTON) {
        brag();
    } else if (name == MatchOverScreen::REPLAY_BUTTON) {
        // Another match may have become current while the popup was up, so the finished one is
        // made current again before the replay opens.
        MatchController::getInstance()->setCurrentMatchId(matchId_);
        return ReplayFullGameScreenState::getInstance();
    } else if (name == MatchOverScreen::FRIENDS_BUTTON) {
        return StartMatchWithFacebookScreenState::getInstance();
    } else if (name == MatchOverScreen::CHAT_BUTTON) {
        MatchController::getInstance()->setCurrentMatchId(matchId_);
        ChatScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
        return ChatScreenState::getInstance();
    }
    return this;
}

ScreenState* MatchOverScreenState::back() {
    MatchOverScreen* popup = getDialog();
    // Closing works only while the popup is enabled. It is disabled just below, so a second tap
    // during the change does nothing.
    if (!popup || !popup->isEnabled())
        return this;
    popup->setEnabled(false);
    return closedTo();
}

ScreenState* MatchOverScreenState::closedTo() {
    // A due ad goes before a level-up: when both are due, the ad is returned and the level-up is
    // not looked at in this call. Clearing the flag keeps the ad from being chosen twice.
    if (adDue_) {
        adDue_ = false;
        storeState(LeagueMatchesScreenState::getInstance());
        return AdScreenState::getInstance();
    }
    if (Player::hasLevelledUp()) {
        LevelUpDialogScreenState::getInstance()->storeCurrentStateAsPreviousState(LeagueMatchesScreenState::getInstance());
        return LevelUpDialogScreenState::getInstance();
    }
    return LeagueMatchesScreenState::getInstance();
}

void MatchOverScreenState::rematch() {
    const Match* match = MatchController::getInstance()->getMatch(matchId_);
    if (!match)
        return;
    // The wait is set up before the request goes out, so that the answer cannot be missed.
    visit().await(MatchController::HAS_UPDATED, [this](engine::Ref* object) { rematchCompletion(object); });
    if (MatchOverScreen* popup = getDialog())
        popup->showDialog(Localiser::getText(STARTING_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    // Takes the opponent's id, not the id of the finished match.
    MatchController::getInstance()->startMatchWithId(match->getOpponentId());
}

void MatchOverScreenState::rematchCompletion(engine::Ref* object) {
    MatchOverScreen* popup = getDialog();
    if (popup)
        popup->hideDialog(0);
    // A failed request arrives as a WebResponse; any other object, or null, is taken as success.
    if (auto* failure = dynamic_cast<WebResponse*>(object)) {
        FailedResponse::show(popup, failure, MatchPopupHelper::REQUEST_FAILURE);
        return;
    }
    // A state from the routing means the new match can be opened at once. Null means the
    // invitation is out: the popup stays, and its rematch flag is cleared before the message so
    // that the next enabling leaves the button off.
    if (ScreenState* next = routeNewMatch(MatchController::getInstance()->getCurrentMatch())) {
        changeState(next);
    } else if (popup) {
        popup->disableRematchBtn();
        popup->showDialog(Localiser::getText(INVITED_TEXT), BasicScreen::SUCCESS_DIALOG, INVITED_SECONDS, 0);
    }
}

void MatchOverScreenState::brag() {
    const Match* match = MatchController::getInstance()->getMatch(matchId_);
    engine::RefPtr<Player> placeholder;
    const Player* opponent = MatchPopupHelper::getOpponent(match, placeholder);
    const std::string name = opponent ? opponent->getName() : Player::PLACEHOLDER_NAME;
    // The winner's id is compared with the current user, so a match that is no longer found is
    // shared with the loss text. Without an opponent the placeholder name fills the sentence.
    const bool won = match && match->getWinningUserId() == ServerRequest::getCurrentUser();
    Json::Value feed(Json::objectValue);
    feed["name"] = Localiser::getText(won ? "fb_match_share_name" : "fb_match_share_name_loss", {name});
    feed["caption"] = Localiser::getText("fb_match_share_caption");
    feed["description"] = Localiser::getText("fb_match_share_description");
    feed["link"] = Localiser::getText("fb_match_share_link");
    feed["picture"] = Localiser::getText("fb_match_share_picture");
    Facebook::getInstance()->publishFeedDialog(feed);
    AnalyticsHelper::log(ANALYTICS_EVENT, SHARE_EVENT);
}

}  // namespace pool
