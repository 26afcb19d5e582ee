/*
 * Keeps one local match racked on the test table and binds it to the view again after each shot.
 * show() makes the match when there is none, viewLoaded() puts it on the table and listens for the
 * completed turn, and back() swaps in a fresh rack instead of leaving. The second controller opens
 * the cue collection from here and leads back to the test table.
 */
#include "screens/play/PlayTestScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "physics/GameConfig.h"
#include "screens/play/PlayTestScreen.h"
#include "screens/play/PracticePlayScreenState.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {

constexpr int TEST_MATCH_ID = 0;

}  // namespace

PlayTestScreenState* PlayTestScreenState::getInstance() {
    static PlayTestScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new PlayTestScreenState(); });
}

PlayTestScreenState::~PlayTestScreenState() {
    if (testMatch)
        testMatch->release();
}

// Replaces the match without telling the table, so a view that shows the old one must be given the
// new one afterwards, as reset() does.
void PlayTestScreenState::makeTestMatch() {
    if (testMatch)
        testMatch->release();
    testMatch = PracticePlayScreenState::newLocalMatch(TEST_MATCH_ID);
    // The break position of the table's configuration, ball n on point n.
    const std::vector<cpVect>& rack = EIGHT_BALL_CONFIG.ball_positions;
    // Ball number and rack index are the same, so ball 8 stands on rack[8]; the bound admits 0 to
    // 15, and a shorter list racks fewer balls.
    for (size_t n = 0; n < rack.size() && n < 16; ++n)
        testMatch->addBall(new Ball(static_cast<int>(n), static_cast<int>(n), TEST_MATCH_ID, rack[n].x, rack[n].y));
    // The controller takes over the first reference; this state keeps one of its own.
    testMatch->retain();
    MatchController* controller = MatchController::getInstance();
    controller->setMatch(testMatch);
    controller->setCurrentMatchId(TEST_MATCH_ID);
}

ScreenState* PlayTestScreenState::show() {
    if (!testMatch)
        makeTestMatch();
    return ScreenController::show();
}

void PlayTestScreenState::viewLoaded() {
    if (PlayTestScreen* shown = getView())
        shown->displayBalls(testMatch);
    // The handler reads testMatch when a turn completes, so it binds the current match even after
    // reset() has replaced it.
    visit().observe(PoolLayer::COMPLETED_TURN, [this](engine::Ref* object) { enablePoolLayer(object); });
}

void PlayTestScreenState::enablePoolLayer(engine::Ref*) {
    if (PlayTestScreen* view = getView())
        view->displayBalls(testMatch);
}

ScreenState* PlayTestScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == "btn_back") {
        back();
        return this;
    }
    if (name == CUE_SHOP_BUTTON) {
        storeCurrentState();
        return CueManagementTestScreenState::getInstance();
    }
    return this;
}

ScreenState* PlayTestScreenState::back() {
    reset();
    return this;
}

void PlayTestScreenState::reset() {
    makeTestMatch();
    PlayTestScreen* view = getView();
    if (!view)
        return;
    if (PoolLayer* table = view->getPoolLayer())
        table->setCueBallMoveVisible(false);
    view->displayBalls(testMatch);
}

CueManagementTestScreenState* CueManagementTestScreenState::getInstance() {
    static CueManagementTestScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new CueManagementTestScreenState(); });
}

ScreenState* CueManagementTestScreenState::execute(engine::MenuItem* item) {
    // Back is caught first, so that it leads to the test table; other items go to the ordinary
    // collection's own singleton.
    if (item && item->getName() == BACK_BUTTON)
        return back();
    return CueManagementScreenState::getInstance()->execute(item);
}

ScreenState* CueManagementTestScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    // Only a view that is present and disabled keeps the player here.
    if (view && !view->isEnabled())
        return this;
    return PlayTestScreenState::getInstance();
}

}  // namespace pool
