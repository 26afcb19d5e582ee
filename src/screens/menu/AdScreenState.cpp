/*
 * Runs one ad between two controllers, or skips straight to the stored one when there is no ad to
 * show. A run starts in show(), which notes the host state and view, hides the view's contents and
 * starts a timer. It ends in changeScreen(), reached by the close notification or by the close
 * time-out, whichever is first. That method drops observers and timers, then asks back() for the
 * next controller, provided the host is still on screen.
 */
#include "screens/menu/AdScreenState.h"

#include <string>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/RefString.h"
#include "model/AdDisplayStrategy.h"
#include "net/platform/AdHelper.h"
#include "screens/competition/LevelUpDialogScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "screens/start/ConfigUpdateScreenState.h"

namespace pool {

namespace {

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

// No match counts as not being against a person, while an opponent who cannot be looked up counts
// as a person. The answer decides whether show() asks for the ad at once or waits for it to be
// prepared.
bool isAgainstPerson(Match* match) {
    if (!match)
        return false;
    const Player* opponent = Player::getPlayer(match->getOpponentId());
    return !opponent || !opponent->isComputer();
}

}  // namespace

AdScreenState* AdScreenState::getInstance() {
    static AdScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new AdScreenState(); });
}

ScreenState* AdScreenState::show() {
    MatchController* matches = MatchController::getInstance();
    Match* match = matches->getCurrentMatch();
    AdDisplayStrategy::getStrategy(Player::getCurrentPlayer(), match);

    if (AdDisplayStrategy::getCurrentAdType() == AD_TYPE_NONE) {
        ScreenState* stored = getStoredState();
        // With nothing stored there is nowhere to go on to, and if this controller were the stored
        // one, calling its show() below would recurse.
        if (!stored || stored == this)
            return getCurrentState();
        // The standard listeners that the switch gave this controller belong to the one shown.
        removeAllListeners();
        ScreenState::addListeners(stored);
        PlayCompletedScreenState* completed = PlayCompletedScreenState::getInstance();
        if (stored == completed)
            completed->setShouldForceShow(true);
        ScreenState* shown = stored->show();
        // show() was called here rather than through changeState, which would have cleared it.
        stored->setShouldForceShow(false);
        return shown;
    }

    run_.begin();
    run_.observe(AdHelper::FULL_SCREEN_AD_CLOSED, [this](engine::Ref* object) { changeScreen(object); });
    run_.observe(MatchController::HAS_UNUPDATED_MATCH, [this](engine::Ref* object) { setShouldUpdateMatch(object); });
    // Noted for changeScreen(), which compares both with what is current when the ad closes.
    hostState_ = getCurrentState();
    hostView_ = BasicScreen::getCurrentScreen();

    if (BasicScreen* view = hostView_.get()) {
        // The contents are hidden before the dialog is added, or the dialog would be hidden along
        // with them.
        hideViewContents(view);
        view->showDialog(Localiser::getText(LOADING_TEXT), BasicScreen::WAIT_DIALOG, WAIT_DIALOG_SECONDS, 0);
    }

    if (isAgainstPerson(match)) {
        ConfigUpdateScreenState::getInstance()->setShouldCheckUpdates(false);
        scheduleCloseTimeout();
        AdDisplayStrategy::showAd();
    } else {
        // Whichever comes first, the report or the 5 s timer, leads to showAd(). A report after 2
        // s starts the 30 s close timer then; with no report the ad is asked for at 5 s, so
        // without a close report the view comes back after about 35 s of game time.
        run_.observe(AdDisplayStrategy::AD_PREPARE_COMPLETED, [this](engine::Ref* object) { showAd(object); });
        scheduler()->schedule([this](float dt) { loadAdTimedOut(dt); }, this, LOAD_AD_TIMEOUT, false,
                              LOAD_AD_TIMEOUT_KEY);
    }
    return getCurrentState();
}

void AdScreenState::hideViewContents(BasicScreen* view) {
    hiddenNodes_.clear();
    for (engine::Node* child : view->getChildren()) {
        // Nodes that were already invisible are not recorded, so back() will not reveal something
        // the screen had hidden itself.
        if (!child->isVisible())
            continue;
        child->setVisible(false);
        hiddenNodes_.emplace_back(child);
    }
}

void AdScreenState::showAd(engine::Ref*) {
    // Cancelling the timer here and the observer below keeps the ad from being asked for twice in
    // one run.
    scheduler()->unschedule(LOAD_AD_TIMEOUT_KEY, this);
    ConfigUpdateScreenState::getInstance()->setShouldCheckUpdates(false);
    run_.forget(AdDisplayStrategy::AD_PREPARE_COMPLETED);
    scheduleCloseTimeout();
    AdDisplayStrategy::showAd();
}

void AdScreenState::loadAdTimedOut(float) {
    scheduler()->unschedule(LOAD_AD_TIMEOUT_KEY, this);
    showAd(this);
}

void AdScreenState::scheduleCloseTimeout() {
    scheduler()->schedule([this](float) { changeScreen(nullptr); }, this, CLOSE_AD_TIMEOUT, false,
                          CLOSE_AD_TIMEOUT_KEY);
}

bool AdScreenState::isRunning() const {
    // The close notification is observed from the start of a run to its end, so that observer
    // serves as the running mark.
    return run_.observes(AdHelper::FULL_SCREEN_AD_CLOSED);
}

void AdScreenState::stopObserving() {
    run_.end();
    scheduler()->unscheduleAllForTarget(this);
    removeAllListeners();
}

void AdScreenState::changeScreen(engine::Ref*) {
    // Worked out first, because the host fields it depends on are cleared just below.
    const bool stale = getCurrentState() != hostState_ || BasicScreen::getCurrentScreen() != hostView_.get();
    stopObserving();
    hostState_ = nullptr;
    hostView_ = nullptr;
    if (stale) {
        // The screen the ad was shown over is gone: whatever is shown now stays.
        hiddenNodes_.clear();
        return;
    }
    // back() answers with this controller while the view is disabled, so the view must be enabled
    // before it is asked for the next one.
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->setEnabled(true);
    changeState(back());
}

ScreenState* AdScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (view && !view->isEnabled())
        return this;
    ScreenState* stored = getStoredState();
    // The match list is rebuilt anyway.
    if (stored != LeagueMatchesScreenState::getInstance())
        for (const auto& node : hiddenNodes_)
            node->setVisible(true);
    hiddenNodes_.clear();
    if (view)
        view->hideDialog(0);

    PlayCompletedScreenState* completed = PlayCompletedScreenState::getInstance();
    // Returns ahead of the level-up check, so the dialog is not put in between on this path. The
    // same goes for the match-over controller below.
    if (stored == completed) {
        completed->setShouldForceShow(true);
        return completed;
    }
    if (stored == MatchOverScreenState::getInstance() || !Player::hasLevelledUp())
        return stored;
    LevelUpDialogScreenState* levelUp = LevelUpDialogScreenState::getInstance();
    // The stored controller becomes the dialog's previous state, which is where the dialog leads
    // once it is closed.
    levelUp->storeCurrentStateAsPreviousState(stored);
    return levelUp;
}

void AdScreenState::setShouldUpdateMatch(engine::Ref* matchId) {
    auto* text = dynamic_cast<RefString*>(matchId);
    // The id arrives as text: "42" is accepted when the current match is 42. Other ids and other
    // kinds of object are ignored.
    if (!text || text->getString() != std::to_string(MatchController::getInstance()->getCurrentMatchId()))
        return;
    if (getStoredState() == PlayCompletedScreenState::getInstance())
        PlayCompletedScreenState::getInstance()->setShouldUpdateMatch();
}

}  // namespace pool
