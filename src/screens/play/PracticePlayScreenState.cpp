/*
 * Runs the practice cycle around one match held in practiceMatch. A hit disables the view and ends
 * the chosen boost; the completed turn enables the view and binds the same match again for the
 * next shot. Re-racking swaps in a new match, even during a shot. While the cue is moved, the top
 * bar and the boost panel are kept out of its line, and they return on release. The view's enabled
 * flag doubles as the sign that no shot runs, and back() depends on it.
 */
#include "screens/play/PracticePlayScreenState.h"


#include "core/ConfigStore.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "screens/menu/TutorialListScreenState.h"
#include "screens/play/PracticePlayScreen.h"
#include "model/EightBallGameMode.h"
#include "model/EightBallGameRule.h"
#include "model/MatchState.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {

constexpr long SECONDS_PER_DAY = 86400;

}  // namespace

PracticePlayScreenState* PracticePlayScreenState::getInstance() {
    static PracticePlayScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new PracticePlayScreenState(); });
}

PracticePlayScreenState::~PracticePlayScreenState() {
    if (practiceMatch)
        practiceMatch->release();
}

Match* PracticePlayScreenState::newLocalMatch(int id) {
    const int user = ServerRequest::getCurrentUser();
    return new Match(id, user, user, OPPONENT_ID,
                     getStateByRuleAndMode(PracticeTutorialRule::getRule(), PracticeTutorialMode::getMode()));
}

Match* PracticePlayScreenState::newPracticeMatch() {
    Match* match = newLocalMatch(0);
    match->practiceInit();
    match->setCurrentCueId(Player::getDefaultCueId());
    return match;
}

// Drops this state's reference to the old match and keeps the one newPracticeMatch() hands over.
// The table is not told, so a caller with a view must bind the new match, as reset() does.
void PracticePlayScreenState::replaceMatch() {
    if (practiceMatch)
        practiceMatch->release();
    practiceMatch = newPracticeMatch();
}

ScreenState* PracticePlayScreenState::show() {
    // The daily refill is checked once per run, at the first opening.
    if (!practiceMatch) {
        // practiceMatch stays set from here on, so it also marks that the refill check was made.
        replaceMatch();
        setPracticeBoost();
    }
    ScreenController::show();
    addListener(PoolLayer::HAS_HIT, [this](engine::EventCustom*) { handleHit(); });
    addListener(PoolLayer::CUE_RELEASED, [this](engine::EventCustom*) { animatePanelsWhenReleased(); });
    visit().observe(PoolLayer::CUE_MOVING, [this](engine::Ref* object) { animatePanelsWhenMoving(object); });
    visit().observe(PoolLayer::COMPLETED_TURN, [this](engine::Ref* object) { handleEndTurn(object); });
    return this;
}

void PracticePlayScreenState::viewLoaded() {
    if (PracticePlayScreen* shown = getView())
        shown->updateBoostButtons(Match::STANDARD_GUIDELINE, false, true);
    reset();
}

void PracticePlayScreenState::setPracticeBoost() {
    // With no time stored, the 0 counts as day 0, so the first check refills.
    const long stored = getConfigInt(BOOST_UPDATE_TIME_KEY, 0);
    const long now = static_cast<long>(getWallClock().tv_sec);
    // Seconds since the epoch divided by a day's: the UTC day. The stock is set, not added to.
    if (stored / SECONDS_PER_DAY < now / SECONDS_PER_DAY) {
        // Stored 86399 and now 86400 are days 0 and 1, so one second is enough to refill; 86400
        // and 172799 are both day 1 and leave the stock alone. A clock set back to an earlier day
        // does not refill either.
        for (BoostType type : {BoostType::EXTENDED, BoostType::TWO_BALL, BoostType::REBOUND})
            Player::setBoosts(DAILY_PRACTICE_BOOSTS, type, true);
        setConfigInt(BOOST_UPDATE_TIME_KEY, static_cast<int>(now), true);
    }
}

void PracticePlayScreenState::reset() {
    replaceMatch();
    if (PracticePlayScreen* view = getView())
        view->displayBalls(practiceMatch, RACK_CUE_ROTATION);
}

ScreenState* PracticePlayScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    PracticePlayScreen* view = getView();
    if (name == PracticePlayScreen::REFRESH_BUTTON) {
        if (view) {
            // The refresh button stays usable during a shot, so a running one is stopped before
            // its match is replaced. The view must then be enabled here, because handleHit() may
            // have disabled it.
            if (PoolLayer* table = view->getPoolLayer())
                table->stopPlay();
            view->setEnabled(true);
            view->updateBoostButtons(Match::STANDARD_GUIDELINE, false, true);
        }
        reset();
        return this;
    }
    if (name == GamePlayScreen::BACK_BUTTON)
        return back();
    if (name == GamePlayScreen::REBOUND_BUTTON || name == GamePlayScreen::COLLIDE_BUTTON ||
        name == GamePlayScreen::AIM_BUTTON)
        selectBoost(item);
    return this;
}

ScreenState* PracticePlayScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if (view && view->isEnabled())
        return TutorialListScreenState::getInstance();
    return this;
}

// The boost is paid for when it is chosen, not when the shot is played: a practice count of 2
// becomes 1 at once.
void PracticePlayScreenState::selectBoost(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    // Any name but the first two means TWO_BALL; execute() lets only the three boost buttons
    // through, so that case is COLLIDE_BUTTON.
    const int type = name == GamePlayScreen::AIM_BUTTON ? static_cast<int>(BoostType::EXTENDED)
                     : name == GamePlayScreen::REBOUND_BUTTON ? static_cast<int>(BoostType::REBOUND)
                                                              : static_cast<int>(BoostType::TWO_BALL);
    const auto kind = static_cast<BoostType>(type);
    if (practiceMatch)
        practiceMatch->setGuidelineType(type);
    Player::setBoosts(Player::getBoosts(kind, true) - 1, kind, true);
    if (PracticePlayScreen* view = getView())
        view->updateBoostButtons(type, false, true);
}

void PracticePlayScreenState::handleHit() {
    if (BasicScreen* view = BasicScreen::getCurrentScreen())
        view->setEnabled(false);
    // A boost lasts for one shot.
    if (practiceMatch)
        practiceMatch->setGuidelineType(Match::STANDARD_GUIDELINE);
}

void PracticePlayScreenState::handleEndTurn(engine::Ref*) {
    PracticePlayScreen* view = getView();
    if (!view)
        return;
    view->setEnabled(true);
    view->updateBoostButtons(Match::STANDARD_GUIDELINE, false, true);
    view->displayBalls(practiceMatch, PoolLayer::UNINITIALISED_CUE_ROTATION);
}

void PracticePlayScreenState::animatePanelsWhenMoving(engine::Ref*) {
    PracticePlayScreen* view = getView();
    PoolLayer* table = view ? view->getPoolLayer() : nullptr;
    if (!table)
        return;
    table->setCueBallMoveVisible(false);
    engine::Vec2 p, q;
    // Without a cue segment there is nothing to test the panels against, so they stay as they are.
    if (!view->getCueSegment(&p, &q))
        return;
    GamePlayScreen::slideClear(view->segmentCrosses(p, q, {PracticePlayScreen::TOP_BANNER}), view->isTopLayerHidden(),
                               view->isMovingTopLayer(), [view](bool show) { view->animateTopBar(show); });
    view->keepLeftSidePanelClear(view->segmentCrosses(p, q, {GamePlayScreen::BOOST_PANEL}));
}

void PracticePlayScreenState::animatePanelsWhenReleased() {
    PracticePlayScreen* view = getView();
    if (!view)
        return;
    // isTopLayerHidden() turns true when the slide out begins, so a bar still moving is also
    // called back.
    if (view->isTopLayerHidden())
        view->animateTopBar(true);
    if (view->isLeftSidePanelHidden())
        view->animateLeftSidePanel(true);
}

}  // namespace pool
