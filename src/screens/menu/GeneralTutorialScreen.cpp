/*
 * Leads the player through a practice table step by step: place the cue ball, aim, strike, then
 * play free shots until the object balls are gone. showTutorial() puts up a step's overlay,
 * records the status, prepares the table and enables the controls. showMatch() registers the
 * observers that wait for the player's action, and their callbacks unregister themselves and move
 * on to the next step. The steps share practiceMatch, which is built only while it is null, so
 * releasing it is how a step gets a fresh table.
 */
#include "screens/menu/GeneralTutorialScreen.h"

#include <cmath>
#include <cstdlib>

#include "core/NotificationQueue.h"
#include "ui/ScreenState.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/event/NotificationCenter.h"
#include "engine/event/Touch.h"
#include "engine/ui/MenuItem.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "net/ServerRequest.h"
#include "net/platform/AdHelper.h"
#include "core/DisplayHelper.h"
#include "model/EightBallGameMode.h"
#include "model/EightBallGameRule.h"
#include "model/MatchState.h"
#include "table/PoolLayer.h"
#include "ui/PoolTutorial.h"

namespace pool {

namespace {

using Status = GeneralTutorialStatus;

constexpr const char* CUE_AIM = "cmp_cue_aim";
constexpr const char* AIM_ARROW = "cmp_tutorial_arrow_up_1";
constexpr const char* POWER_ARROW = "cmp_tutorial_arrow_right_2";
constexpr const char* AIM_CIRCLE_CENTRE = "pos_cue_aim_circle_center";
constexpr int CUE_ID = 1;

// The practice tables in this table's units (a playing surface of 2000 x 1000 inside the rails):
// the cue ball's start on the head string, the aiming spot the player drags it to, and the
// object balls. From the aiming spot the object ball lies straight on the line of the shown
// direction to the bottom side pocket, so a strike along it pots the ball.
constexpr double START[2] = {600, 600};
constexpr double AIM_SPOT[2] = {421.6, 889};
constexpr double OBJECT[2] = {936.4, 281};
constexpr double FREE_HIT_BALLS[2][2] = {{281, 348}, {1727, 914}};

struct Step {
    Status status;
    const char* hint;
    const char* text;
};

const Step STEPS[] = {
    {Status::PLACE, "tutorial_place", "loc_tutorial_text_1"},
    {Status::AIM, "tutorial_aim", "loc_tutorial_text_2"},
    {Status::POWER, "tutorial_power", "loc_tutorial_text_3"},
    {Status::FREE_HIT, "tutorial_free_hit", "loc_tutorial_text_4"},
    {Status::CONGRATULATION, "congratulation", "loc_tutorial_congratulation_text"},
};

// The result points into the static table and stays valid. A status without a row gives null,
// which the two name getters turn into an empty string.
const Step* findStep(Status status) {
    for (const Step& step : STEPS)
        if (step.status == status)
            return &step;
    return nullptr;
}

// Moves the node along an arc of a circle: the polar angle in degrees (counter-clockwise from
// the x axis) runs linearly from one value to the other; the node's own rotation is left alone.
class ArcMove : public engine::ActionInterval {
  public:
    // Returns an autoreleased action, or null when the base class rejects the duration; the new
    // object is then released here.
    static ArcMove* create(float duration, const engine::Vec2& centre, float radius, float from, float to) {
        auto* action = new ArcMove();
        if (!action->initWithDuration(duration)) {
            action->release();
            return nullptr;
        }
        action->centre = centre;
        action->radius = radius;
        action->from = from;
        action->to = to;
        action->autorelease();
        return action;
    }
    ArcMove* clone() const override { return create(getDuration(), centre, radius, from, to); }
    // Swapping the angles runs the same arc backwards: 60 to -60 becomes -60 to 60.
    ArcMove* reverse() const override { return create(getDuration(), centre, radius, to, from); }
    void update(float t) override {
        // Without a target there is no node to move.
        if (!getTarget())
            return;
        // With from 60 and to -60, t = 0.25 gives 60 - 120 * 0.25 = 30 degrees, and t = 0.5 gives
        // 0 degrees, the point directly to the right of the centre.
        const float degrees = from + (to - from) * t;
        const float radians = degrees * 3.14159265f / 180;
        getTarget()->setPosition(centre + engine::Vec2(std::cos(radians), std::sin(radians)) * radius);
    }

  private:
    ArcMove() = default;

    engine::Vec2 centre;
    float radius = 0;
    float from = 0;
    float to = 0;
};

Ball* newBall(int id, int number, double x, double y) {
    return new Ball(id, number, 0, x, y);
}

// The remainder is 0 to 14, so the result is 1 to 15 and never 0, the number that marks the cue
// ball.
int randomObjectBall() {
    return static_cast<int>(lrand48() % 15 + 1);
}

engine::NotificationCenter* center() {
    return engine::NotificationCenter::getInstance();
}

}  // namespace

GeneralTutorialScreen* GeneralTutorialScreen::create() {
    auto* screen = new GeneralTutorialScreen();
    screen->autorelease();
    return screen;
}

GeneralTutorialScreen::~GeneralTutorialScreen() = default;

std::string GeneralTutorialScreen::getTutorialName(GeneralTutorialStatus status) {
    const Step* step = findStep(status);
    return step ? step->hint : "";
}

std::string GeneralTutorialScreen::getTutorialTextName(GeneralTutorialStatus status) {
    const Step* step = findStep(status);
    return step ? step->text : "";
}

void GeneralTutorialScreen::display() {
    AdHelper::setBannerAdVisible(false, this);
    TutorialTableScreen::display();
}

bool GeneralTutorialScreen::showTutorial(GeneralTutorialStatus next) {
    const bool shown = showOverlay(getTutorial(next), true, getTutorialArrowAction(next));
    // previousStatus changes only on a real change of step. When the power step is repeated after
    // a miss it stays at AIM, which hasHitBallFinished() relies on to recognise the next strike as
    // another try.
    if (next != status)
        previousStatus = status;
    // The status is set before setEnabled(), which reads it to choose the controls, and
    // showMatch() also comes first because it may replace the table those controls belong to.
    status = next;
    showMatch(next);
    alignArrows(next);
    setEnabled(true);
    return shown;
}

PoolTutorial* GeneralTutorialScreen::getTutorial(GeneralTutorialStatus step) {
    // The step's number is the key, and the lambda builds the overlay for it from the step's names
    // and arrows.
    return overlayOf(static_cast<int>(step), [step] {
    PoolTutorial* overlay = newStepOverlay(OVERLAY_LAYOUT, getTutorialName(step), getTutorialTextName(step),
                                           step == Status::CONGRATULATION);
    const engine::Vec2 middle(0.5f, 0.5f);
    switch (step) {
        case Status::PLACE:
            overlay->addArrowName(TARGET, true, TutorialDeprecated::DEFAULT_ARROW_Z, middle);
            break;
        case Status::AIM:
            overlay->addArrowName(CUE_AIM, false, TutorialDeprecated::DEFAULT_ARROW_Z, middle);
            overlay->addArrowName(AIM_ARROW, true, 101, engine::Vec2(0.451f, 0.826f));
            break;
        case Status::POWER:
            overlay->addArrowName(POWER_ARROW, true, TutorialDeprecated::DEFAULT_ARROW_Z, middle);
            overlay->setArrowMoveDuration(2.0f);
            // The duration and distances are the same as in getTutorialArrowAction(), so a change
            // to one belongs in both.
            overlay->setArrowMoveDistance(engine::Vec2(0, DisplayHelper::isTablet() ? -425.0f : -331.0f));
            break;
        default:
            break;
    }
    return overlay;
    });
}

engine::ActionInterval* GeneralTutorialScreen::getTutorialArrowAction(GeneralTutorialStatus step) {
    if (step == Status::AIM) {
        const engine::Vec2 centre = getPositionFromDict(getLayoutPlist(LAYOUT), AIM_CIRCLE_CENTRE);
        const engine::Vec2 start = getPositionFromDict(getLayoutPlist(OVERLAY_LAYOUT), AIM_ARROW);
        // The arrow's place in the overlay layout fixes only the radius of the arc; the angles are
        // given. For an offset of (30, 40) the radius is 50. After the sweep and a pause of one
        // second, a move of zero duration puts the arrow back at its start.
        const engine::Vec2 d = start - centre;
        const float radius = std::sqrt(d.x * d.x + d.y * d.y);
        return engine::Sequence::create(ArcMove::create(2.0f, centre, radius, 60, -60), engine::DelayTime::create(1.0f),
                                        engine::MoveTo::create(0, start));
    }
    if (step == Status::POWER) {
        const engine::Vec2 offset(0, DisplayHelper::isTablet() ? -425.0f : -331.0f);
        // The second move takes no time and undoes the first, so the sequence ends where it began
        // and a further run would not drift.
        return engine::Sequence::create(engine::MoveBy::create(2.0f, offset),
                                        engine::MoveBy::create(0, engine::Vec2::ZERO - offset));
    }
    return nullptr;
}

// The cue ball goes in first in each case, since hasHitBallFinished() takes the ball at index 1 as
// the object ball of the power step.
void GeneralTutorialScreen::buildPracticeMatch(GeneralTutorialStatus step) {
    newPracticeMatch(CUE_ID);
    switch (step) {
        case Status::POWER:
            // A table built for this step starts with the cue ball already on the aiming spot,
            // because a retry after a miss skips the placing and aiming steps.
            practiceMatch->addBall(newBall(0, 0, AIM_SPOT[0], AIM_SPOT[1]));
            practiceMatch->addBall(newBall(1, randomObjectBall(), OBJECT[0], OBJECT[1]));
            break;
        case Status::FREE_HIT:
            practiceMatch->addBall(newBall(0, 0, START[0], START[1]));
            practiceMatch->addBall(newBall(1, 2, OBJECT[0], OBJECT[1]));
            practiceMatch->addBall(newBall(2, 3, FREE_HIT_BALLS[0][0], FREE_HIT_BALLS[0][1]));
            practiceMatch->addBall(newBall(3, 4, FREE_HIT_BALLS[1][0], FREE_HIT_BALLS[1][1]));
            break;
        case Status::PLACE:
            practiceMatch->addBall(newBall(0, 0, START[0], START[1]));
            practiceMatch->addBall(newBall(1, randomObjectBall(), OBJECT[0], OBJECT[1]));
            break;
        default:  // the other steps keep the table they find
            break;
    }
}

void GeneralTutorialScreen::showMatch(GeneralTutorialStatus step) {
    // An existing match is kept, so the aiming step continues on the table of the placing step,
    // and free shots go on with the balls that are left.
    if (!practiceMatch) {
        buildPracticeMatch(step);
        replaceTable();
    }
    PoolLayer* table = getPoolLayer();
    if (!table)
        return;
    table->setShouldDisplayGuideline(true);
    table->displayBalls(practiceMatch);
    table->displayCue(-1, PoolLayer::UNINITIALISED_CUE_ROTATION);
    switch (step) {
        case Status::PLACE:
            // The cue was displayed just above for every step, so it has to be hidden after that
            // call.
            table->hideCue();
            center()->addObserver(this, [this](engine::Ref* sender) { ballMoved(sender); }, PoolLayer::CUE_BALL_MOVING);
            break;
        case Status::AIM:
            // ballMoved() accepts any position close enough to the target. Moving the ball to the
            // exact spot makes the taught direction fit.
            table->setCueBallPos(cpv(AIM_SPOT[0], AIM_SPOT[1]));
            table->setCueRotation(180);
            center()->addObserver(this, [this](engine::Ref* sender) { cueAimed(sender); }, PoolLayer::CUE_MOVING);
            break;
        case Status::POWER:
            // cueAimed() allows a tolerance, so the cue is set to the exact angle here. It also
            // aims the cue again when the step is repeated.
            table->setCueRotation(PoolLayer::toDisplayAngle(AIM_ANGLE));
            [[fallthrough]];
        case Status::FREE_HIT:
            // Both strike callbacks remove themselves when they run, so this registration serves
            // one shot, and showMatch() must be called again before the next.
            addListener(PoolLayer::HAS_HIT, [this](engine::EventCustom*) { hasHitBall(); });
            center()->addObserver(this, [this](engine::Ref* sender) { hasHitBallFinished(sender); },
                                  PoolLayer::COMPLETED_TURN);
            break;
        default:
            break;
    }
}

void GeneralTutorialScreen::alignArrows(GeneralTutorialStatus step) {
    if (step == Status::POWER)
        align(POWER_ARROW, static_cast<int>(Alignment::RIGHT));
}

void GeneralTutorialScreen::ballMoved(engine::Ref* sender) {
    auto* ball = dynamic_cast<engine::Node*>(sender);
    engine::Node* target = getObject(TARGET);
    if (!ball || !target)
        return;
    const engine::Vec2 p = ball->getPosition(), q = target->getPosition();
    const float dx = p.x - q.x, dy = p.y - q.y;
    // Comparing squares saves the root: offsets of 3 and 4 give 25, the square of the distance 5.
    // A ball exactly at the limit counts as placed.
    if (dx * dx + dy * dy > TARGET_DISTANCE_SQUARED)
        return;
    // Removed before the next step starts, so that later movements of the ball cannot start the
    // aiming step again.
    center()->removeObserver(this, PoolLayer::CUE_BALL_MOVING);
    hideCurrentTutorial();
    if (PoolLayer* table = getPoolLayer())
        table->setCueBallMoveVisible(false);
    showTutorial(Status::AIM);
}

void GeneralTutorialScreen::cueAimed(engine::Ref* sender) {
    auto* cue = dynamic_cast<engine::Node*>(sender);
    if (!cue)
        return;
    // fmod keeps the sign, so a negative remainder is lifted by one turn: -90 becomes 270, and 725
    // becomes 5. The angle passed on for conversion is thus never negative.
    float d = static_cast<float>(std::fmod(static_cast<double>(cue->getRotation()), 360.0));
    if (d < 0)
        d += 360;
    const double a = PoolLayer::toPhysicalAngle(d);
    if (std::fabs(a - static_cast<double>(AIM_ANGLE)) > AIM_TOLERANCE)
        return;
    center()->removeObserver(this, PoolLayer::CUE_MOVING);
    hideCurrentTutorial();
    showTutorial(Status::POWER);
}

void GeneralTutorialScreen::hasHitBall() {
    removeListener(PoolLayer::HAS_HIT);
    // Input stays off while the balls roll; hasHitBallFinished() or the step it starts turns it on
    // again. The overlay of the free shots is left up, since further shots call showMatch() alone,
    // which puts up no overlay.
    setEnabled(false);
    if (status != Status::FREE_HIT)
        hideCurrentTutorial();
}

void GeneralTutorialScreen::hasHitBallFinished(engine::Ref*) {
    center()->removeObserver(this, PoolLayer::COMPLETED_TURN);
    if (status != Status::FREE_HIT)
        hideCurrentTutorial();
    if (!practiceMatch)
        return;
    // The step before decides here: the power step follows AIM, while the free shots follow POWER
    // and drop through to the code below.
    if (previousStatus == Status::AIM) {
        // The strike of the power step: on to the free shots once the object ball dropped, else
        // the same step again on a fresh table.
        const std::vector<Ball*>& balls = practiceMatch->getBalls();
        // Read before the release below, because the balls are reached through the match. The size
        // test guards the index.
        const bool potted = balls.size() > 1 && balls[1]->isPocketed();
        releasePracticeMatch();
        showTutorial(potted ? Status::FREE_HIT : Status::POWER);
        return;
    }
    if (status != Status::FREE_HIT)
        return;
    // Ball number 0 is the cue ball and does not count as left. With 2 and 4 pocketed and 3 still
    // on the table, ballsLeft is true and play goes on; once all three have dropped the tutorial
    // ends, even if the cue ball fell with the last one.
    bool cueBallPotted = false, ballsLeft = false;
    for (Ball* ball : practiceMatch->getBalls()) {
        if (ball->getBallNum() == 0)
            cueBallPotted = ball->isPocketed();
        else if (!ball->isPocketed())
            ballsLeft = true;
    }
    if (ballsLeft) {
        showMatch(Status::FREE_HIT);
        setEnabled(true);
        if (cueBallPotted)
            if (PoolLayer* table = getPoolLayer())
                table->setIsMovingBallEnabled(true);
        return;
    }
    // With a stored state to go to, the congratulation step is shown; otherwise the finished event
    // is queued and no further step starts.
    if (ScreenState::getStoredState())
        showTutorial(Status::CONGRATULATION);
    else
        NotificationQueue::pushEvent(TUTORIAL_FINISHED, nullptr, true);
}

void GeneralTutorialScreen::setEnabled(bool enabled) {
    PoolLayer* table = enableTable(enabled);
    if (!table)
        return;
    // Each step opens only the controls it teaches, and the free shots open all but moving the
    // ball. The congratulation step opens none.
    switch (status) {
        case Status::PLACE:
            table->setIsMovingBallEnabled(true);
            break;
        case Status::AIM:
            table->setIsMovingCueEnabled(true);
            break;
        case Status::POWER:
            table->setIsPowerBarEnabled(true);
            break;
        case Status::FREE_HIT:
            table->setIsMovingCueEnabled(true);
            table->setIsPowerBarEnabled(true);
            table->setIsSpinSelectorEnabled(true);
            table->setIsSpinSpotEnabled(true);
            break;
        default:
            break;
    }
    updateHintsButton();
}

}  // namespace pool
