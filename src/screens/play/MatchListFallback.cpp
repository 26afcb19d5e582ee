/*
 * Both entry points share one preparation step and differ only in whether the caller gets the
 * list's state back or the change is made here.
 */
#include "screens/play/MatchListFallback.h"

#include "core/Localiser.h"
#include "ui/ScreenState.h"
#include "engine/base/Log.h"
#include "model/MatchController.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "ui/BasicScreen.h"
#include "ui/FailedResponse.h"

namespace pool::match_list_fallback {

namespace {

ScreenState* prepare(ScreenState* from, const std::string& fallbackText) {
    std::string text = MatchController::getInstance()->popError();
    if (text.empty())
        text = Localiser::getText(fallbackText);
    engine::log("Match screen left for the match list: %s", text.c_str());
    ScreenState* list = LeagueMatchesScreenState::getInstance();
    // The text is captured by value because the callback outlives this call. The screen is looked
    // up when the callback runs, so the error appears on the one current then.
    from->observeStateChange(list, [text] { FailedResponse::show(BasicScreen::getCurrentScreen(), text); });
    list->setShouldForceShow(true);
    return list;
}

}  // namespace

ScreenState* show(ScreenState* from, const std::string& fallbackText) {
    return prepare(from, fallbackText)->show();
}

void change(ScreenState* from, const std::string& fallbackText) {
    ScreenState::changeState(prepare(from, fallbackText));
}

}  // namespace pool::match_list_fallback
