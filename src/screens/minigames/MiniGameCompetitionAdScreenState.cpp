#include "screens/minigames/MiniGameCompetitionAdScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/AdHelper.h"
#include "screens/minigames/ClearTableScreenState.h"
#include "screens/minigames/MiniGameCompetitionAdFailedScreenState.h"
#include "ui/BasicScreen.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

// The server's word that the video named was no completion it knows for this entry.
constexpr int VIDEO_REFUSED = 11003;

// A missing response, a reply that is not an object, or an error code that is not an integer all
// end as a null value or fail isInt(), so they count as not refused and the token is kept.
bool isVideoRefused(const WebResponse* response) {
    const Json::Value& reply = response ? response->getJson() : Json::Value::nullSingleton();
    const Json::Value& code = reply.isObject() ? reply["error"] : Json::Value::nullSingleton();
    return code.isInt() && code.asInt() == VIDEO_REFUSED;
}

}  // namespace

MiniGameCompetitionAdScreenState* MiniGameCompetitionAdScreenState::getInstance() {
    static MiniGameCompetitionAdScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameCompetitionAdScreenState(); });
}

ScreenState* MiniGameCompetitionAdScreenState::show() {
    // Returned on every path in place of this, so the controller that was current when the entry
    // began is the one handed back.
    ScreenState* current = getCurrentState();
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->showDialog(Localiser::getText(LOADING_TEXT), BasicScreen::WAIT_DIALOG, LOADING_SECONDS, 0);
    // A video already watched for this event pays this entry: no second one is asked for.
    if (event_ && !getHeldToken(event_->getId()).empty()) {
        enterWithVideo();
        return current;
    }
    if (!readyAdName_.empty() && pendingAdName_.empty()) {
        showAd();
        return current;
    }
    // Skipped only when a name is pending and none is ready, as after the details screen has
    // called prepareAd(): that preparation is not started twice, and only the time-out below is
    // set.
    if (!readyAdName_.empty() || pendingAdName_.empty()) {
        prepareAd();
        // A video the network had ready at once plays now, rather than after the time-out.
        if (!readyAdName_.empty() && event_) {
            showAd();
            return current;
        }
    }
    // Dropping a time-out still running gives this attempt its full AD_TIMEOUT_SECONDS.
    cancelTimeOut();
    scheduler()->schedule([this](float delta) { showAdFailed(delta); }, this, AD_TIMEOUT_SECONDS, false, TIMEOUT_KEY);
    return current;
}

ScreenState* MiniGameCompetitionAdScreenState::back() {
    return this;
}

void MiniGameCompetitionAdScreenState::prepareAd() {
    readyAdName_.clear();
    pendingAdName_ = AdHelper::getVideoAdName();
    if (AdHelper::hasAd(pendingAdName_)) {
        readyAdName_ = pendingAdName_;
        pendingAdName_.clear();
        return;
    }
    AdHelper::prepare(pendingAdName_);
    stopObserving();
    waits_.observe(pendingAdName_ + AdHelper::PREPARE_SUCCESS_SUFFIX,
                   [this](engine::Ref* object) { adPrepareSuccess(object); });
    waits_.observe(pendingAdName_ + AdHelper::PREPARE_FAILED_SUFFIX,
                   [this](engine::Ref* object) { adPrepareFailed(object); });
}

void MiniGameCompetitionAdScreenState::adPrepareSuccess(engine::Ref*) {
    cancelTimeOut();
    readyAdName_ = pendingAdName_;
    pendingAdName_.clear();
    // Without an event the video was only loaded ahead: its name stays in readyAdName_ until
    // show() asks for it.
    if (event_)
        showAd();
}

void MiniGameCompetitionAdScreenState::adPrepareFailed(engine::Ref*) {
    cancelTimeOut();
    pendingAdName_.clear();
    // With nothing ready the show below fails, and the paid entry follows.
    if (event_)
        showAd();
}

void MiniGameCompetitionAdScreenState::showAd() {
    waits_.observe(AdHelper::FULL_SCREEN_AD_CLOSED, [this](engine::Ref* object) { changeScreen(object); });
    cancelTimeOut();
    // The network reports the completion to the server for this player and this event.
    if (event_)
        AdHelper::setRewardOptions(ServerRequest::getCurrentUser(), std::to_string(event_->getId()));
    if (AdHelper::show(readyAdName_)) {
        readyAdName_.clear();
        return;
    }
    stopObserving();
    engine::Director::getInstance()->resume();
    changeState(MiniGameCompetitionAdFailedScreenState::getInstance());
}

void MiniGameCompetitionAdScreenState::showAdFailed(float) {
    cancelTimeOut();
    // A preparation that finishes late can then no longer start a video over the paid entry's
    // dialog.
    stopObserving();
    engine::Director::getInstance()->resume();
    changeState(MiniGameCompetitionAdFailedScreenState::getInstance());
}

void MiniGameCompetitionAdScreenState::changeScreen(engine::Ref*) {
    stopObserving();
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->setEnabled(true);
    // There is one slot for a token, tagged with its event's id, so a video watched for another
    // event replaces it. An empty token leaves the slot as it was.
    const std::string token = AdHelper::takeRewardToken();
    if (event_ && !token.empty()) {
        heldEventId_ = event_->getId();
        heldToken_ = token;
    }
    enterWithVideo();
}

void MiniGameCompetitionAdScreenState::enterWithVideo() {
    // The local reference keeps the event alive to the end of this method, although event_ is
    // released in it.
    engine::RefPtr<MiniGameCompetition> event = event_;
    if (!event)
        return;
    const int eventId = event->getId();
    // Set before the request, because the reply handler only changes to that state and passes it
    // no event.
    ClearTableScreenState::getInstance()->setMiniGameCompetition(event.get());
    // The id travels with the request: by the time the reply comes, event_ has been released or
    // may hold another event.
    event->enter([this, eventId](WebResponse* response) { handleEnterResponse(response, eventId); }, true,
                 getHeldToken(eventId));
    event_ = nullptr;
}

void MiniGameCompetitionAdScreenState::handleEnterResponse(WebResponse* response, int eventId) {
    if (response && response->getError().empty()) {
        // Only the token of the event that was entered is spent. If event 5 is entered while the
        // slot holds a token for event 7, that token stays.
        if (heldEventId_ == eventId)
            heldToken_.clear();
        changeState(ClearTableScreenState::getInstance());
        return;
    }
    // The server knows no such completion: the next attempt asks for a video again.
    if (isVideoRefused(response) && heldEventId_ == eventId)
        heldToken_.clear();
    // The wait ends on the failure, whichever it was, and the details take input again.
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (!view)
        return;
    // With no response at all, or when FailedResponse::show() returns false, the wait dialog is
    // hidden here.
    FailedResponse::Options options;
    options.shown = FailedResponse::Shown::EVERY;
    if (!response || !FailedResponse::show(view, response, options))
        view->hideDialog(0);
}

std::string MiniGameCompetitionAdScreenState::getHeldToken(int eventId) const {
    return heldEventId_ == eventId ? heldToken_ : std::string();
}

bool MiniGameCompetitionAdScreenState::isTimeOutScheduled() const {
    return scheduler()->isScheduled(TIMEOUT_KEY, const_cast<MiniGameCompetitionAdScreenState*>(this));
}

void MiniGameCompetitionAdScreenState::cancelTimeOut() {
    scheduler()->unschedule(TIMEOUT_KEY, this);
}

void MiniGameCompetitionAdScreenState::stopObserving() {
    waits_.begin();
}

}  // namespace pool
