/*
 * Pages the ranking of an event from the server into a newly built board. show() builds the board,
 * whose loaded callback sends the first request; a good reply is handed to the board and advances
 * fetchedCount_, from which the board's near-end event derives the next range. isLoading_ keeps
 * that event from starting a second request meanwhile, and endReached_ stops it for good after a
 * short page.
 */
#include "screens/minigames/MiniGameCompetitionLeaderboardScreenState.h"

#include <json/value.h>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MiniGame.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/minigames/MiniGameCompetitionInformationScreenState.h"
#include "screens/minigames/MiniGameCompetitionLeaderboardScreen.h"
#include "ui/FailedResponse.h"

namespace pool {

MiniGameCompetitionLeaderboardScreenState* MiniGameCompetitionLeaderboardScreenState::getInstance() {
    static MiniGameCompetitionLeaderboardScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameCompetitionLeaderboardScreenState(); });
}

ScreenState* MiniGameCompetitionLeaderboardScreenState::show() {
    // Every showing builds a new board: a page asked for by an earlier one is not shown on it.
    visit().begin();
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(false);
    MiniGameCompetitionLeaderboardScreen* view = MiniGameCompetitionLeaderboardScreen::create();
    view->loadedCallback = [this] { enterView(); };
    view->init(event_.get());
    endReached_ = false;
    addListener(MiniGameCompetitionLeaderboardScreen::CLOSE_TO_THE_BOTTOM_OF_LEADERBOARD,
                [this](engine::EventCustom*) { fetchMoreDataFromServer(); });
    isLoading_ = false;
    return this;
}

void MiniGameCompetitionLeaderboardScreenState::enterView() {
    // A board opened for no event has nothing to ask for.
    if (!event_) {
        postStateChangedNotification();
        return;
    }
    MiniGameCompetitionLeaderboardScreen* view = getView();
    if (view)
        view->showDialog(Localiser::getText(LOADING_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    fetchedCount_ = 0;
    getLeaderboard(1, PAGE_SIZE);
    postStateChangedNotification();
}

void MiniGameCompetitionLeaderboardScreenState::fetchMoreDataFromServer() {
    if (endReached_ || isLoading_ || !event_)
        return;
    // Ranks count from 1 and both ends are included: with 25 fetched, this asks for 26 to 50.
    getLeaderboard(fetchedCount_ + 1, fetchedCount_ + PAGE_SIZE);
}

void MiniGameCompetitionLeaderboardScreenState::getLeaderboard(int top, int bottom) {
    if (!event_)
        return;
    // Raised before the request goes out, so near-end events that arrive while it runs are dropped
    // by fetchMoreDataFromServer().
    isLoading_ = true;
    Json::Value params(Json::objectValue);
    params["id"] = event_->getId();
    params["top"] = top;
    params["bottom"] = bottom;
    ServerRequest::requestServer(
        LEADERBOARD_PATH, params, ServerRequest::Method::GET,
        visit().complete([this](WebResponse* response) { getLeaderboardCompletion(response); }));
}

void MiniGameCompetitionLeaderboardScreenState::getLeaderboardCompletion(WebResponse* response) {
    MiniGameCompetitionLeaderboardScreen* view = getView();
    if (!view)
        return;
    view->hideAllDialogs(0);
    view->setEnabled(true);
    // A response with an error text counts as no reply, whatever body came with it.
    const Json::Value* reply =
        response && response->getError().empty() ? MiniGame::replyOf(response) : nullptr;
    if (reply) {
        // The registry is filled first, because the board takes the players of its rows from
        // there.
        Player::updatePlayers(*reply, true);
        const Json::Value& rows = (*reply)["l"];
        // A full page leaves paging open even if it was the last one; the next page then comes
        // back empty and closes it. A reply without a list closes it too.
        endReached_ = !rows.isArray() || rows.size() < static_cast<Json::ArrayIndex>(PAGE_SIZE);
        view->show(*reply);
        // Counts ranks asked for, not rows received: a page of 10 still adds 25, but endReached_
        // has stopped the paging by then.
        fetchedCount_ += PAGE_SIZE;
    } else if (FailedResponse::isShown(response)) {
        FailedResponse::show(view, Localiser::getText(FETCH_FAILED_TEXT), ERROR_SECONDS);
    }
    // Lowered last: the board may raise its near-end event while it adds rows in show(), before
    // fetchedCount_ includes this page, and would then ask for the same ranks again.
    isLoading_ = false;
}

ScreenState* MiniGameCompetitionLeaderboardScreenState::execute(engine::MenuItem* item) {
    if (item && item->getName() == BACK_BUTTON)
        return back();
    return this;
}

ScreenState* MiniGameCompetitionLeaderboardScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (current && !current->isEnabled())
        return this;
    return MiniGameCompetitionInformationScreenState::getInstance();
}

}  // namespace pool
