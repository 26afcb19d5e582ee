/*
 * Runs the dialog from opening to the result of the challenge. The submit button and the
 * keyboard's enter key both end in startFriend(), which sends the text and waits for the
 * MatchController update. startFriendCompletion() then sorts the outcome: a refusal or a missing
 * match keeps the dialog open, while a match leads to the ad, the coin toss or the start-game
 * menu. These cases are tested in that order, and the first that fits ends the handling.
 */
#include "screens/social/StartMatchWithFriendScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/WebResponse.h"
#include "model/AdDisplayStrategy.h"
#include "net/platform/AdHelper.h"
#include "screens/menu/AdScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "model/MatchAction.h"
#include "ui/CursorTextField.h"
#include "ui/FailedResponse.h"

namespace pool {

StartMatchWithFriendScreenState* StartMatchWithFriendScreenState::getInstance() {
    static StartMatchWithFriendScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new StartMatchWithFriendScreenState(); });
}

ScreenState* StartMatchWithFriendScreenState::show() {
    DialogController::show();
    AdHelper::setBannerAdVisible(false, BasicScreen::getCurrentScreen());
    return this;
}

void StartMatchWithFriendScreenState::showBeneath() {
    // The menu is shown only when it is not already the current screen, so opening the dialog from
    // the menu does not build it again.
    if (getCurrentScreenName() != START_GAME_SCREEN)
        StartMatchScreenState::getInstance()->show();
}

void StartMatchWithFriendScreenState::initDialog(StartMatchWithFriendScreen* view) {
    // Set before init(), because the field exists only once the asynchronous load is done. The
    // enter key and the keyboard are therefore hooked up from the callback.
    view->loadedCallback = [this, view] {
        if (CursorTextField* field = view->getTextField()) {
            field->setKeyEnterSelector([this](engine::Ref*) { startFriend(); });
            field->openKeyboard();
        }
    };
    view->init();
}

ScreenState* StartMatchWithFriendScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == StartMatchWithFriendScreen::CLOSE_BUTTON)
        return back();
    if (name == StartMatchWithFriendScreen::SUBMIT_BUTTON)
        startFriend();
    return this;
}

ScreenState* StartMatchWithFriendScreenState::back() {
    StartMatchWithFriendScreen* view = getDialog();
    // Without a view there is nothing that could be held, so the close goes ahead; a view that is
    // present but disabled keeps the dialog open.
    if (view && !view->isEnabled())
        return this;
    closeDialog();
    return closedTo();
}

ScreenState* StartMatchWithFriendScreenState::closedTo() {
    return StartMatchScreenState::getInstance();
}

void StartMatchWithFriendScreenState::startFriend() {
    StartMatchWithFriendScreen* view = getDialog();
    auto* submit = view ? dynamic_cast<engine::MenuItem*>(view->getObject(StartMatchWithFriendScreen::SUBMIT_BUTTON))
                        : nullptr;
    CursorTextField* field = view ? view->getTextField() : nullptr;
    // The enter key gets here without passing the button, so the button's state is checked again;
    // enter on an empty field sends nothing.
    if (!submit || !submit->isEnabled() || !field)
        return;
    field->closeKeyboard(nullptr);
    // The wait is set up before the request is sent, so its update finds a listener.
    visit().await(MatchController::HAS_UPDATED, [this](engine::Ref* object) { startFriendCompletion(object); });
    const std::string text = field->getText();
    view->showDialog(Localiser::getText(WAIT_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    MatchController::getInstance()->startMatchWithLogin(text);
}

void StartMatchWithFriendScreenState::startFriendCompletion(engine::Ref* object) {
    StartMatchWithFriendScreen* view = getDialog();
    if (auto* response = dynamic_cast<WebResponse*>(object)) {
        // Nothing is shown for a failure of the silent kind, or when the dialog that would hold
        // the message is gone.
        if (!FailedResponse::isShown(response) || !view)
            return;
        // The refusal is read inside the dialog, which keeps the typed text for a correction.
        if (auto* label = dynamic_cast<engine::Label*>(view->getObject(StartMatchWithFriendScreen::FAIL_LABEL))) {
            // The server's own error text replaces the label's, and the label, hidden since
            // display(), becomes visible.
            label->setString(response->getError());
            label->setVisible(true);
        }
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->hideAllDialogs(0);
        return;
    }
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    if (!match) {
        // A success that made no match current has nothing to lead to.
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->hideAllDialogs(0);
        FailedResponse::show(view, Localiser::getText(NO_MATCH_TEXT), ERROR_SECONDS);
        return;
    }
    FlippingCoinScreenState* toss = FlippingCoinScreenState::getInstance();
    if (match->isValidAction(MatchAction::SHOW_AD_BEFORE_MATCH)) {
        // The toss is stored before the change, so the ad screen has a state to go on to. This
        // branch returns before the free game count below is touched.
        storeState(toss);
        changeState(AdScreenState::getInstance());
        return;
    }
    const Player* opponent = Player::getPlayer(match->getOpponentId());
    // Only a known computer opponent uses up a free game; an opponent missing from the player
    // model leaves the count as it is.
    if (opponent && opponent->isComputer())
        AdDisplayStrategy::decreaseRemainingFreeGameCount();
    if (match->isValidAction(MatchAction::FLIP_COIN)) {
        changeState(toss);
        return;
    }
    StartMatchScreenState* menu = StartMatchScreenState::getInstance();
    // Registered before changeState(), so the message appears on the menu once it is reached and
    // not on the dialog being closed. This is the case of a match that allows neither the ad nor
    // the toss yet.
    observeStateChange(menu, [] {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->showDialog(Localiser::getText(INVITE_TEXT), BasicScreen::SUCCESS_DIALOG, INVITE_SECONDS, 0);
    });
    closeDialog();
    changeState(menu);
}

}  // namespace pool
