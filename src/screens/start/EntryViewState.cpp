/*
 * Carries the entry view's controllers from showing the view to leaving it with a loaded player.
 * showEntryView() builds or reuses the one FirstScreen and lets the caller prepare it. A
 * successful answer goes to applySignIn(), which spreads its data over the models and leaves the
 * change of controller to loadDataCompletion(), called by the player update event. A refused
 * answer goes to showRefusal(), which marks the view instead. The small helpers find the view
 * afresh on each call and do nothing when it is not the current screen.
 */
#include "screens/start/EntryViewState.h"

#include <json/value.h>

#include "core/Localiser.h"
#include "engine/ui/MenuItem.h"
#include "model/Achievement.h"
#include "model/Conference.h"
#include "model/ConfigUpdate.h"
#include "model/Cue.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/AnalyticsHelper.h"
#include "net/platform/LikeHelper.h"
#include "net/platform/RateHelper.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/start/FirstScreen.h"
#include "ui/CursorTextField.h"
#include "ui/FailedResponse.h"

namespace pool {

void EntryViewState::showEntryView(const Prepare& prepare, bool post) {
    if (getCurrentScreenName() != FirstScreen::SCREEN_NAME || !getView()) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        FirstScreen* view = FirstScreen::create();
        // The counted reference keeps this controller alive until the view has entered. The view
        // itself is captured as a plain pointer, because the callback is stored in it and a
        // counted reference there would make the view hold itself.
        engine::RefPtr<ScreenState> self(this);
        view->enterCallback = [self, view, prepare, post] {
            prepare(view);
            if (post)
                self->postStateChangedNotification();
        };
        view->init();
        // Also when the view is built later than this controller became current.
        setCurrentScreenName(FirstScreen::SCREEN_NAME);
        return;
    }
    FirstScreen* view = getView();
    prepare(view);
    view->setEnabled(true);
    if (post)
        postStateChangedNotification();
}

void EntryViewState::showDialog(const std::string& textName, const char* kind, float duration) {
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->showDialog(Localiser::getText(textName), kind, duration, 0);
}

void EntryViewState::hideDialog() {
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->hideDialog(0);
}

void EntryViewState::applySignIn(WebResponse* answer, const SignInSteps& steps) {
    static const Json::Value none(Json::objectValue);
    // A missing answer, one that is not JSON, or JSON that is not an object is replaced by the
    // empty object. The model updates below then find no members instead of reading a null
    // pointer, and data["conf"] gives a null value.
    const Json::Value* parsed = answer && answer->getType() == WebResponseType::JSON
                                    ? static_cast<const Json::Value*>(answer->getData())
                                    : nullptr;
    const Json::Value& data = parsed && parsed->isObject() ? *parsed : none;

    // The new player's progress must not be laid over the previous player's.
    Achievement::resetAchievements();
    // The first player update after this (at the latest the statistics' answer) moves on.
    addListener(Player::HAS_UPDATED, [this](engine::EventCustom*) { loadDataCompletion(); });
    // The listener has to be in place first: an update announced during this call or during
    // updatePlayers() would otherwise go unheard, and the player would stay on the entry view.
    Player::getCurrentPlayer()->updatePlayerFromServer();
    if (steps.players)
        Player::updatePlayers(data, true);
    LikeHelper::getLikedStatusCompletion(answer);
    RateHelper::getRatedStatusCompletion(answer);
    Cue::updateUserCue(data);
    Achievement::updateUserAchievements(&data);
    Player::updateCredits(data);
    Player::updateBoosts(data);
    if (steps.currentSeason)
        Conference::getCurrentConference()->updateConference(data["conf"]);
    if (steps.previousSeason)
        Conference::getPreviousConference()->updatePreviousSeasonResult(data);
    if (steps.favourites)
        BasicPlayer::updateWhitelist(&data);
    if (!steps.registrationMethod.empty())
        AnalyticsHelper::log(ANALYTICS_KIND, REGISTRATION_EVENT, REGISTRATION_METHOD, steps.registrationMethod);
    // Start-up asked for the configuration before anyone was signed in (refused) or for the
    // previous player; without the table's values and the catalogue of this player's cues, the
    // first match cannot be played, and the throttled check would wait five minutes.
    ConfigUpdate::getInstance()->checkConfigUpdates();
}

void EntryViewState::showRefusal(WebResponse* answer) {
    if (!FailedResponse::isShown(answer, FailedResponse::Shown::HANDLED_OR_401))
        return;
    // The dialog has to go before the mark is set. Hiding it checks the layer again, and that
    // check clears the user name mark and, for a password that is long enough, the password mark
    // too.
    hideDialog();
    if (FirstScreen* view = getView())
        view->showInvalidPasswordOrUserName();
}

bool EntryViewState::isButtonEnabled(const char* name) {
    FirstScreen* view = getView();
    engine::MenuItem* button = view ? view->getButton(name) : nullptr;
    return button && button->isEnabled();
}

// Either field may be missing: its half is skipped and the other still runs. Closing comes first,
// so that the two fields do not both hold the keyboard.
void EntryViewState::moveKeyboard(const char* from, const char* to) {
    FirstScreen* view = getView();
    if (!view)
        return;
    if (CursorTextField* field = view->getTextField(from))
        field->closeKeyboard(nullptr);
    if (CursorTextField* field = view->getTextField(to))
        field->openKeyboard();
}

void EntryViewState::fill(const char* field, const std::string& text) {
    FirstScreen* view = getView();
    if (CursorTextField* target = view ? view->getTextField(field) : nullptr)
        target->setInputString(text);
}

void EntryViewState::loadDataCompletion() {
    if (GeneralTutorialScreenState::shouldShow())
        changeState(GeneralTutorialScreenState::getInstance());
    else
        changeState(PesterScreenState::getInstance());
}

}  // namespace pool
