/*
 * Runs the spin tutorial as a chain of steps: in each section the player opens the spin selector,
 * moves the spot to a target and plays a shot. showTutorial enters a step by showing its overlay,
 * laying out the practice match and enabling just the controls that step needs. Events from the
 * pool table drive the chain on: selector shown, spot moved, ball hit, turn completed.
 * hasHitBallFinished judges the shot and picks the next section or a replay. The current status
 * and the practice match are shared by all of this, so the status must be set before the controls
 * are enabled.
 */
#include "screens/menu/SpinTutorialScreen.h"

#include <cmath>
#include <vector>

#include "core/NotificationQueue.h"
#include "engine/action/ActionInterval.h"
#include "engine/event/NotificationCenter.h"
#include "model/Ball.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "core/DisplayHelper.h"
#include "model/EightBallGameRule.h"
#include "table/PoolLayer.h"
#include "ui/PoolTutorial.h"

namespace pool {

namespace {

using Status = SpinTutorialStatus;

constexpr float PI = 3.14159265f;
constexpr const char* OPEN_ARROW = "cmp_tutorial_arrow_right_1";
constexpr const char* SPOT_ARROW = "cmp_tutorial_arrow_left_1";
constexpr const char* POWER_ARROW = "cmp_tutorial_arrow_right_2";
// The spin selector's disc, from whose centre the spot arrow travels to the target.
constexpr const char* TABLE_LAYOUT = "game_pool";
constexpr const char* SELECTOR_DISC = "cmp_cueball_target";
// Serves as both coordinates of a ball that takes no part, far outside the 2000 x 1000 surface.
constexpr double OFF = -12345;
// The catalogue's best spinner, for a tutorial cue the catalogue does not hold.
constexpr int FALLBACK_CUE = 5;

// One row per step. The radius and angle are the spin to be set: -PI for side spin, -PI / 2 for
// backward and PI / 2 for forward.
struct Step {
    Status status;
    const char* hint;
    const char* text;
    float radius;
    float angle;
    bool hintsAtOnce;
    const char* powerMark;  // the shot steps' mark on the power bar
    const char* spinTarget;  // the moving steps' target on the selector
};

// Every opening, moving and shot status needs a row here: getTutorial reads the moving and shot
// rows without a null check. The last shot has radius and angle 0 because the player chooses the
// spin.
const Step STEPS[] = {
    {Status::SIDE_OPEN, "tutorial_side_open", "loc_side_tutorial_text", 1, -PI, true, "", ""},
    {Status::SIDE_MOVE, "tutorial_side_move", "loc_side_tutorial_text", 1, -PI, false, "", "cmp_tutorial_spin_target_3"},
    {Status::SIDE_SHOT, "tutorial_side_shot", "loc_side_tutorial_text", 1, -PI, false, "rec_67_20_00B905B2_4", ""},
    {Status::BACKWARD_OPEN, "tutorial_backward_open", "loc_backward_tutorial_text", 1, -PI / 2, true, "", ""},
    {Status::BACKWARD_MOVE, "tutorial_backward_move", "loc_backward_tutorial_text", 1, -PI / 2, false, "",
     "cmp_tutorial_spin_target_1"},
    {Status::BACKWARD_SHOT, "tutorial_backward_shot", "loc_backward_tutorial_text", 1, -PI / 2, false,
     "rec_67_20_00B905B2_1", ""},
    {Status::FORWARD_OPEN, "tutorial_forward_open", "loc_first_forward_tutorial_text", 1, PI / 2, true, "", ""},
    {Status::FORWARD_MOVE, "tutorial_forward_move", "loc_first_forward_tutorial_text", 1, PI / 2, false, "",
     "cmp_tutorial_spin_target_2"},
    {Status::FORWARD_SHOT_1, "tutorial_forward_shot_1", "loc_first_forward_tutorial_text", 1, PI / 2, false,
     "rec_67_20_00B905B2_2", ""},
    {Status::FORWARD_SHOT_2, "tutorial_forward_shot_2", "loc_second_forward_tutorial_text", 0, 0, true,
     "rec_67_20_00B905B2_3", ""},
    {Status::CONGRATULATION, "congratulation", "loc_tutorial_congratulation_text", 0, 0, true, "", ""},
};

// Null for a status without a row; the name, radius and angle getters then return an empty string
// or 0, and shouldShowHint returns false.
const Step* findStep(Status status) {
    for (const Step& step : STEPS)
        if (step.status == status)
            return &step;
    return nullptr;
}

enum class Section { SIDE, BACKWARD, FORWARD, NONE };

// Relies on the numeric order of the statuses: up to 2 is side, 3 to 5 backward, 6 to 9 forward,
// and anything above belongs to no section. A step inserted into the enum shifts these limits.
Section sectionOf(Status status) {
    const int step = static_cast<int>(status);
    if (step <= 2)
        return Section::SIDE;
    if (step <= 5)
        return Section::BACKWARD;
    if (step <= 9)
        return Section::FORWARD;
    return Section::NONE;
}

// The practice tables in this table's units (a playing surface of 2000 x 1000 inside the rails),
// one per section: the tutorial's cue, the player's group and where each ball starts, by number
// (off the table: OFF). Each section's shot pots ball 1 at the cue angle the section sets, with
// the spin the section teaches and the power of the section's mark, and leaves the cue ball on
// the table: the side shot comes off the far cushion onto ball 1 only with the side spin, the
// forward shot follows through past the line only with the top spin.
struct Table {
    // The cue wanted for the section; getCueId replaces it when the catalogue lacks it. A group of
    // -1 leaves the player's group unset.
    int cueId;
    int group;
    float cueAngle;  // physical radians
    double balls[16][2];
};

// The cue angle is 0 although ball 1 lies at an offset of (-310, 450) from the cue ball, so this
// is no direct shot.
const Table SIDE_TABLE = {17, EightBallGameRule::SOLID, 0.0f,
                          {{460, 550}, {150, 1000}, {OFF, OFF}, {OFF, OFF}, {OFF, OFF}, {OFF, OFF},
                           {OFF, OFF}, {OFF, OFF}, {OFF, OFF}, {260, 680}, {380, 680}, {500, 680},
                           {620, 680}, {740, 680}, {860, 680}, {1020, 680}}};
// The offset from cue ball to ball 1 is (300, 300), a line at 45 degrees, which is the 0.785 given
// as the angle.
const Table BACKWARD_TABLE = {20, -1, 0.785f,
                              {{1570, 570}, {1870, 870}, {OFF, OFF}, {OFF, OFF}, {OFF, OFF}, {OFF, OFF},
                               {OFF, OFF}, {OFF, OFF}, {OFF, OFF}, {OFF, OFF}, {OFF, OFF}, {OFF, OFF},
                               {OFF, OFF}, {OFF, OFF}, {OFF, OFF}, {OFF, OFF}}};
// Both balls lie at y 1050 with ball 1 540 units to the left, hence the angle of pi. Ball 8 waits
// at (240, 236) for the second shot, which is played from wherever the first one leaves the cue
// ball.
const Table FORWARD_TABLE = {5, EightBallGameRule::SOLID, 3.1415927f,
                             {{1300, 1050}, {760, 1050}, {OFF, OFF}, {OFF, OFF}, {OFF, OFF}, {OFF, OFF},
                              {OFF, OFF}, {OFF, OFF}, {240, 236}, {660, 300}, {660, 400}, {660, 500},
                              {660, 600}, {660, 700}, {660, 800}, {660, 900}}};

// The congratulation belongs to no section and gets the forward table through the default case.
const Table& tableOf(Status status) {
    switch (sectionOf(status)) {
        case Section::SIDE:
            return SIDE_TABLE;
        case Section::BACKWARD:
            return BACKWARD_TABLE;
        default:
            return FORWARD_TABLE;
    }
}

engine::NotificationCenter* center() {
    return engine::NotificationCenter::getInstance();
}

bool isOpening(Status status) {
    return status == Status::SIDE_OPEN || status == Status::BACKWARD_OPEN || status == Status::FORWARD_OPEN;
}

bool isMoving(Status status) {
    return status == Status::SIDE_MOVE || status == Status::BACKWARD_MOVE || status == Status::FORWARD_MOVE;
}

bool isShot(Status status) {
    return status == Status::SIDE_SHOT || status == Status::BACKWARD_SHOT || status == Status::FORWARD_SHOT_1 ||
           status == Status::FORWARD_SHOT_2;
}

}  // namespace

SpinTutorialScreen* SpinTutorialScreen::create() {
    auto* screen = new SpinTutorialScreen();
    // Autoreleased: the caller has to retain the screen or add it to a parent to keep it.
    screen->autorelease();
    return screen;
}

SpinTutorialScreen::~SpinTutorialScreen() {
    // The turn observer captures this, so it must be gone before the object is.
    center()->removeAllObservers(this);
}

std::string SpinTutorialScreen::getTutorialName(SpinTutorialStatus status) {
    const Step* step = findStep(status);
    return step ? step->hint : "";
}

std::string SpinTutorialScreen::getTutorialTextName(SpinTutorialStatus status) {
    const Step* step = findStep(status);
    return step ? step->text : "";
}

bool SpinTutorialScreen::shouldShowHint(SpinTutorialStatus status) {
    const Step* step = findStep(status);
    return step && step->hintsAtOnce;
}

float SpinTutorialScreen::getSpinRadius(SpinTutorialStatus status) {
    const Step* step = findStep(status);
    return step ? step->radius : 0;
}

float SpinTutorialScreen::getSpinAngle(SpinTutorialStatus status) {
    const Step* step = findStep(status);
    return step ? step->angle : 0;
}

int SpinTutorialScreen::getCueId(SpinTutorialStatus status) {
    // For example, the side section wants cue 17 and falls back to cue 5 if getCue(17) finds
    // nothing.
    const int wanted = tableOf(status).cueId;
    return Cue::getCue(wanted) ? wanted : FALLBACK_CUE;
}

std::string SpinTutorialScreen::getPowerMarkName(SpinTutorialStatus status) {
    const Step* step = findStep(status);
    return step ? step->powerMark : "";
}

void SpinTutorialScreen::display() {
    TutorialTableScreen::display();
    // These two listeners stay for all steps, so their handlers must cope with any status; the
    // selector and turn handlers are registered per step in showMatch.
    addListener(PoolLayer::SPIN_SELECTOR_SPOT_MOVING, [this](engine::EventCustom*) { spinSelectorSpotMoved(nullptr); });
    addListener(PoolLayer::HAS_HIT, [this](engine::EventCustom*) { hasHitBall(); });
}

// Enters a step and returns whether its overlay was shown. Repeating the current step leaves
// previousStatus alone, so it keeps naming a different step.
bool SpinTutorialScreen::showTutorial(SpinTutorialStatus next) {
    const bool shown = showOverlay(getTutorial(next), shouldShowHint(next), getTutorialArrowAction(next));
    if (next != status)
        previousStatus = status;
    // Must come before setEnabled, which chooses the controls by status and not by next.
    status = next;
    showMatch(next);
    alignArrows(next);
    setEnabled(true);
    return shown;
}

PoolTutorial* SpinTutorialScreen::getTutorial(SpinTutorialStatus step) {
    // The overlay is kept under the step's number, and the lambda describes how to build it:
    // opening steps get one arrow, moving steps the spot arrow and its target, shot steps the
    // power mark and its arrow.
    return overlayOf(static_cast<int>(step), [step] {
        PoolTutorial* overlay = newStepOverlay(OVERLAY_LAYOUT, getTutorialName(step), getTutorialTextName(step),
                                               step == Status::CONGRATULATION);
        const engine::Vec2 middle(0.5f, 0.5f);
        const Step* found = findStep(step);
        if (isOpening(step)) {
            overlay->addArrowName(OPEN_ARROW, true, TutorialDeprecated::DEFAULT_ARROW_Z, middle);
        } else if (isMoving(step)) {
            overlay->addArrowName(SPOT_ARROW, true, 101, engine::Vec2(0.21f, 0.82f));
            overlay->addArrowName(found->spinTarget, false, TutorialDeprecated::DEFAULT_ARROW_Z, middle);
        } else if (isShot(step)) {
            overlay->addArrowName(found->powerMark, false, 101, middle);
            overlay->addArrowName(POWER_ARROW, true, 102, middle);
        }
        return overlay;
    });
}

// Opening arrows fade out over two seconds and reappear at once. Moving and shot arrows travel for
// two seconds and then jump back by the opposite vector in no time, so a repeated run starts from
// the same place. The congratulation has no arrow and gets null.
engine::ActionInterval* SpinTutorialScreen::getTutorialArrowAction(SpinTutorialStatus step) {
    const Step* found = findStep(step);
    if (!found)
        return nullptr;
    if (isOpening(step))
        return engine::Sequence::create(engine::FadeOut::create(2.0f), engine::FadeIn::create(0));
    const engine::ValueMap& layout = getLayoutPlist(OVERLAY_LAYOUT);
    engine::Vec2 v;
    if (isMoving(step)) {
        // The vector runs from the selector's centre to the target, each read from its own layout.
        v = getPositionFromDict(layout, found->spinTarget) -
            getPositionFromDict(getLayoutPlist(TABLE_LAYOUT), SELECTOR_DISC);
    } else if (isShot(step)) {
        // Only the height counts, and the arrow stops 60 short of the mark: with the mark at y 400
        // and the arrow at 200 it rises 140.
        v = engine::Vec2(0, getPositionFromDict(layout, found->powerMark).y -
                                getPositionFromDict(layout, POWER_ARROW).y - 60);
        // Off tablets showMatch raises the mark by the same lift, so the two must change together.
        if (!DisplayHelper::isTablet())
            v.y += PHONE_MARK_LIFT;
    } else {
        return nullptr;
    }
    return engine::Sequence::create(engine::MoveBy::create(2.0f, v), engine::MoveBy::create(0, engine::Vec2::ZERO - v));
}

void SpinTutorialScreen::buildPracticeMatch(SpinTutorialStatus step) {
    const Table& table = tableOf(step);
    newPracticeMatch(getCueId(step));
    if (table.group != -1)
        practiceMatch->setCurrentUserGroup(table.group);
    // All sixteen balls are added in order, even those off the table, so that a ball's index
    // equals its number; displayCue(8) and the scoring in hasHitBallFinished depend on that.
    for (int number = 0; number < 16; ++number)
        practiceMatch->addBall(new Ball(number, number, 0, table.balls[number][0], table.balls[number][1]));
}

void SpinTutorialScreen::showMatch(SpinTutorialStatus step) {
    // An existing match is reused, which carries a section's table from step to step; whoever
    // wants a new one releases the match first.
    if (!practiceMatch) {
        buildPracticeMatch(step);
        replaceTable();
    }
    if (isShot(step) && !DisplayHelper::isTablet())
        if (engine::Node* mark = getObject(getPowerMarkName(step)))
            mark->setPositionY(mark->getPositionY() + PHONE_MARK_LIFT);
    PoolLayer* table = getPoolLayer();
    if (!table)
        return;
    table->setShouldDisplayGuideline(true);
    table->displayBalls(practiceMatch);
    if (step == Status::CONGRATULATION)
        return;
    // Removing the observer before adding it keeps a single one, so a turn is judged once however
    // often the step is shown.
    auto observeShot = [this] {
        center()->removeObserver(this, PoolLayer::COMPLETED_TURN);
        center()->addObserver(this, [this](engine::Ref* sender) { hasHitBallFinished(sender); },
                              PoolLayer::COMPLETED_TURN);
    };
    if (step == Status::FORWARD_SHOT_2) {
        // The black ball is at index 8: the balls go in by number.
        table->displayCue(8, PoolLayer::UNINITIALISED_CUE_ROTATION);
        // Returning here skips setCueRotation below, as the last shot is aimed by the player and
        // not at the section's angle.
        observeShot();
        return;
    }
    table->displayCue(-1, PoolLayer::UNINITIALISED_CUE_ROTATION);
    if (isOpening(step)) {
        // Dropped before it is added, so that showing an opening step again does not leave two
        // listeners.
        removeListener(PoolLayer::SPIN_SELECTOR_SHOWN);
        addListener(PoolLayer::SPIN_SELECTOR_SHOWN, [this](engine::EventCustom*) { spinSelectorShown(); });
    } else if (isShot(step)) {
        observeShot();
    }
    // The section's angle is in physical radians and is converted for display; it is set after
    // displayCue, which is given no rotation of its own.
    table->setCueRotation(PoolLayer::toDisplayAngle(tableOf(step).cueAngle));
}

void SpinTutorialScreen::alignArrows(SpinTutorialStatus step) {
    if (isOpening(step)) {
        align(OPEN_ARROW, static_cast<int>(Alignment::RIGHT));
    } else if (isShot(step)) {
        align(POWER_ARROW, static_cast<int>(Alignment::RIGHT));
        align(getPowerMarkName(step), static_cast<int>(Alignment::RIGHT));
    }
}

// enableTable handles the general state, then each step gets its own controls: the selector to
// open, the spot to move, the power bar to shoot. In the congratulation no extra control is turned
// on.
void SpinTutorialScreen::setEnabled(bool enabled) {
    PoolLayer* table = enableTable(enabled);
    if (!table)
        return;
    if (isOpening(status)) {
        table->setIsSpinSelectorEnabled(true);
    } else if (isMoving(status)) {
        // The last shot also satisfies isShot, so its own branch has to be tested before that one.
        table->setIsSpinSpotEnabled(true);
    } else if (status == Status::FORWARD_SHOT_2) {
        table->setIsSpinSelectorEnabled(true);
        table->setIsSpinSpotEnabled(true);
        table->setIsPowerBarEnabled(true);
        table->setIsMovingCueEnabled(true);
    } else if (isShot(status)) {
        table->setIsPowerBarEnabled(true);
    }
    updateHintsButton();
}

void SpinTutorialScreen::spinSelectorShown() {
    // The last shot lets the player open the selector freely. A listener still in place then would
    // fall to the final case below and throw the player back to SIDE_MOVE.
    removeListener(PoolLayer::SPIN_SELECTOR_SHOWN);
    hideCurrentTutorial();
    showTutorial(status == Status::FORWARD_OPEN    ? Status::FORWARD_MOVE
                 : status == Status::BACKWARD_OPEN ? Status::BACKWARD_MOVE
                                                   : Status::SIDE_MOVE);
}

void SpinTutorialScreen::spinSelectorSpotMoved(engine::Ref*) {
    // Only the moving steps are taught by the spot: in the last shot, where every control is on,
    // the spot stays where the player puts it and the step stays.
    if (!isMoving(status))
        return;
    PoolLayer* table = getPoolLayer();
    if (!table)
        return;
    // The spot counts once its radius and then the size of its angle are within tolerance of the
    // target. In the backward step the target is -PI / 2, about -1.57, so an angle of +1.57 passes
    // too.
    const double r = table->getSpinRadius(), a = table->getSpinAngle();
    const double R = getSpinRadius(status), T = getSpinAngle(status);
    if (std::fabs(r - R) > RADIUS_TOLERANCE)
        return;
    // By size only, as the selector reads the angle: a spot opposite the target counts too.
    if (std::fabs(std::fabs(a) - std::fabs(T)) > ANGLE_TOLERANCE)
        return;
    table->setIsSpinSpotEnabled(false);
    // The spot snaps to the exact target, so the shot is played with the taught spin; this also
    // corrects an angle accepted with the opposite sign.
    table->setSpinSelectorSpot(R, T);
    hideCurrentTutorial();
    showTutorial(status == Status::FORWARD_MOVE    ? Status::FORWARD_SHOT_1
                 : status == Status::BACKWARD_MOVE ? Status::BACKWARD_SHOT
                                                   : Status::SIDE_SHOT);
}

// Only hides the hint and disables the screen when the ball is struck; the step moves on in
// hasHitBallFinished, after the turn.
void SpinTutorialScreen::hasHitBall() {
    hideCurrentTutorial();
    setEnabled(false);
}

void SpinTutorialScreen::hasHitBallFinished(engine::Ref*) {
    // The observer goes first, so this turn is judged once; the next shot step registers it again
    // through showMatch.
    center()->removeObserver(this, PoolLayer::COMPLETED_TURN);
    hideCurrentTutorial();
    if (!practiceMatch || !isShot(status))
        return;
    const std::vector<Ball*>& balls = practiceMatch->getBalls();
    // A number beyond the list counts as not pocketed, so a short list fails the shot.
    auto pocketed = [&balls](size_t number) { return number < balls.size() && balls[number]->isPocketed(); };
    bool success = false;
    switch (status) {
        case Status::SIDE_SHOT:
        case Status::BACKWARD_SHOT:
            success = pocketed(1) && !pocketed(0);
            break;
        case Status::FORWARD_SHOT_1:
            // balls[0] may be read because pocketed(1) has already proved that the list holds at
            // least two balls. Potting ball 1 is not enough: the cue ball must also end at or left
            // of FORWARD_END_X.
            success = pocketed(1) && !pocketed(0) && balls[0]->getPos().x <= FORWARD_END_X;
            break;
        default:  // the last shot
            success = !pocketed(0) && pocketed(8);
            break;
    }
    // A failed shot returns to the opening step of its section, so the spin is set again. Missing
    // the second forward shot also replays the first one.
    Status next;
    switch (status) {
        case Status::SIDE_SHOT:
            next = success ? Status::BACKWARD_OPEN : Status::SIDE_OPEN;
            break;
        case Status::BACKWARD_SHOT:
            next = success ? Status::FORWARD_OPEN : Status::BACKWARD_OPEN;
            break;
        case Status::FORWARD_SHOT_1:
            next = success ? Status::FORWARD_SHOT_2 : Status::FORWARD_OPEN;
            break;
        default:
            next = success ? Status::CONGRATULATION : Status::FORWARD_OPEN;
            break;
    }
    // A new section, or a section played again, starts on a fresh table; the forward section's
    // second shot and the congratulation keep the table as it lies.
    if (!success || status == Status::SIDE_SHOT || status == Status::BACKWARD_SHOT)
        releasePracticeMatch();
    // Comes after the release, since showMatch builds a fresh table only when no match is held.
    // The balls reference belongs to the old match and must not be used from here on.
    showTutorial(next);
}

}  // namespace pool
