// The table view's shot run: the strike, the frames of the physics, the sounds and the rewards,
// and the replayed stroke.
#include <cmath>

#include "core/CallWithFunctionInput.h"
#include "core/ConfigStore.h"
#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Sprite3D.h"
#include "model/Ball.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "net/platform/SoundHelper.h"
#include "physics/GameConfig.h"
#include "physics/PhysicalObject.h"
#include "table/Guideline.h"
#include "model/MatchAction.h"
#include "model/MatchState.h"
#include "model/Move.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {
// Added to lengths used as divisors, so that a zero vector gives a zero direction and not NaN. It
// is too small to change ordinary lengths.
constexpr double TINY = 2.2250738585072014e-308;
constexpr int REWARD_Z = 599;

void sound(const char* name, float gain) {
    playSound(name, gain, 1.0f, 0.0f, false);
}
}  // namespace

// Above 1 only by configuration, and only in replays of matches that are not live. Callers divide
// animation times by it and update multiplies dt by it, so sprites and physics keep the same pace.
// It must not be 0.
int PoolLayer::getAnimationSpeed() const {
    if (isReplay && match && !match->isLiveMatch())
        return getConfigInt(REPLAY_SPEED, 1);
    return 1;
}

// Has two paths. For a player's own shot it records aim, force and spin in a Move and hits at
// once. For a replay it only prepares the stage from currentMove, restoring the spin and bringing
// the cue ball to its recorded place; the stroke itself comes from animateCue, which ends in hit.
void PoolLayer::play(engine::Ref*) {
    if (!match)
        return;
    if (!isReplay) {
        const cpVect w = getCueBallPos();
        Move* move = new Move(-1, match->getCurrentUserId(), match->getId(), match->getCurrentCueId());
        engine::Node* stick = getObject(STICK);
        // Without a cue node the shot goes straight to the right, which is what 180 degrees means
        // here.
        const float b = stick ? stick->getRotation() : 180;
        const double r = b * 0.017453292f;
        const double u = std::cos(r), v = std::sin(r), n = std::sqrt(u * u + v * v) + TINY;
        const double F = forceMagnitude;
        // The force runs against the cue's body. Rotation 180 gives u = -1 and a force of (F, 0);
        // rotation 90 gives v = 1 and (0, F), straight up.
        const cpVect f = cpv(-F * u / n, F * v / n);
        const ShotCue cue = getShotCue(move->getCurrentCueId());
        const cpVect pq = Engine::getInstance().getAngleBetweenForceAndLinearVelocity(f, 0.0, spinRadius * 0.5,
                                                                                      spinAngle, cue.maxSpin);
        // A complex multiplication, which turns the force by the angle of pq. For f = (10, 0) and
        // pq = (0.8, 0.6) the result is (8, 6), of the same length.
        move->setForce(cpv(f.x * pq.x - f.y * pq.y, f.y * pq.x + f.x * pq.y));
        move->setCueAngle(0.0);
        // A move holds half the selector's radius, and the replay path below doubles it again: 0.8
        // on the selector is stored as 0.4 and shown as 0.8.
        move->setSpinRadius(spinRadius * 0.5);
        move->setSpinAngle(spinAngle);
        move->setCuePos(w);
        currentMove = move;
        match->setLastMove(move);  // the match takes the reference over
        hit(nullptr);
        return;
    }
    if (!currentMove)
        return;
    hideSpinSelector();
    spinAngle = currentMove->getSpinAngle();
    spinRadius = currentMove->getSpinRadius() * 2;
    const cpVect at = currentMove->getCuePos(), now = getCueBallPos();
    // An exact comparison: if the ball already lies where the move was made, the slide is skipped
    // and the spin selector is animated directly.
    if (at.x == now.x && at.y == now.y)
        animateSpinSelectorForReplay();
    else
        animateCueBall(at);
    stopHighlightAnimation();
}

// Own shots and replayed ones meet here. Everything handed to the physics comes from currentMove
// and not from the present aim, so a replay starts from the same values as the recorded shot.
void PoolLayer::hit(engine::Ref*) {
    if (!currentMove)
        return;
    if (guideline)
        guideline->clearGuideline();
    setHandIconVisible(false);
    const cpVect force = currentMove->getForce();
    spinAngle = currentMove->getSpinAngle();
    spinRadius = currentMove->getSpinRadius();
    const cpVect cuePos = currentMove->getCuePos();
    const double cueAngle = currentMove->getCueAngle();
    const ShotCue cue = getShotCue(currentMove->getCurrentCueId());
    playHitSound(force, cue.maxForce);
    isPlaying_ = true;
    // A refusal is logged and shown, but the run goes on: update is still scheduled and ends the
    // turn as soon as the engine reports that it is done.
    if (!Engine::getInstance().hit(force, cueAngle, spinRadius, spinAngle, cue.maxSpin, cuePos))
        reportRefusal();
    hideNode(STICK);
    stopAnimatePowerArrow();
    isShotReady = false;
    // Replays are not announced as hits, so listeners hear only of shots being made now.
    if (!isReplay)
        NotificationQueue::pushEvent(HAS_HIT, nullptr, true);
    // From here update drives the physics frame by frame, until it unschedules itself or stopPlay
    // does.
    scheduleUpdate();
}

// The log gets the engine's own reason, the player a localised text. Without a current screen the
// layer shows the dialog itself.
void PoolLayer::reportRefusal() {
    engine::log("Table: the physics refused %s", Engine::getInstance().getRefusal().c_str());
    BasicScreen* screen = BasicScreen::getCurrentScreen();
    (screen ? screen : this)->showDialog(Localiser::getText(TABLE_REFUSED_TEXT), ERROR_DIALOG, TABLE_REFUSED_SECONDS, 0);
}

void PoolLayer::playHitSound(cpVect force, double maxForce) {
    const double length = std::sqrt(force.x * force.x + force.y * force.y);
    // Loudness grows in step with the force and is capped at 1: a force of (300, 400) against a
    // maximum of 1000 gives 0.5. A maximum of 0 or less gives silence instead of a division by
    // zero.
    const double gain = maxForce > 0 ? std::min(length / maxForce, 1.0) : 0.0;
    sound("cue_to_ball_1.mp3", static_cast<float>(gain));
}

// Shows the stroke of the match's last move and ends in hit. In a live match the cue turns from
// its present angle to the shot's, then waits; otherwise it is set at once and swung back and
// forth.
void PoolLayer::animateCue() {
    engine::Sprite* stick = getCue();
    Move* move = match ? match->getLastMove() : nullptr;
    if (!stick || !move)
        return;
    const cpVect F = move->getForce();
    const double M = getShotCue(move->getCurrentCueId()).maxForce;
    // Reverses the sign rule used in play: a force to the right gives 180, one straight up gives
    // 90.
    const float x = static_cast<float>(std::atan2(-F.y, -F.x) * -57.29578);
    if (match->isLiveMatch()) {
        positionCue(0);
        stick->setVisible(true);
        const float g = std::fmod(stick->getRotation(), 360.0f);
        // Takes the shorter way round. From 350 to 10 the difference is -340, corrected to 20, so
        // the cue turns on to 370. One correction is enough, since x lies within 180 of zero and g
        // within 360.
        float h = std::fmod(x, 360.0f) - g;
        if (h > 180)
            h -= 360;
        else if (h < -180)
            h += 360;
        runAction(engine::Sequence::create(
            CallWithFunctionInput::create(
                0.5f, [](float t) { return t; }, [this, g, h](float t) { setCueRotation(g + t * h); }),
            engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { hit(nullptr); })));
        return;
    }
    stick->setRotation(x);
    // Has to follow the rotation, as the cue's resting position P is read from the stick below.
    positionCue(0);
    stick->setVisible(true);
    displayGuideline();
    BallSprite* cueBall = getBallSprite(0);
    if (!cueBall || !cueBall->ball)
        return;
    const engine::Vec2 P = stick->getPosition(), B = cueBall->ball->getPosition();
    const double length = std::sqrt(F.x * F.x + F.y * F.y);
    // A unit vector pointing from the ball back along the cue, against the shot.
    const double dx = -F.x / (length + TINY), dy = -F.y / (length + TINY);
    const double k = match->getMatchType().ball_radius * displayScale;
    // Pull-back grows with the force, up to 70 units: half of the maximum draws the cue back 35.
    const float D = M > 0 ? static_cast<float>(length / M) * 70.0f : 0.0f;
    const engine::Vec2 back(static_cast<float>(P.x + D * dx), static_cast<float>(P.y + D * dy));
    // The near edge of the ball, one radius from its centre in display units.
    const engine::Vec2 contact(static_cast<float>(B.x + k * dx), static_cast<float>(B.y + k * dy));
    const float s = static_cast<float>(getAnimationSpeed());
    // Back, forward to rest, back again, then the strike: 1.8 seconds at speed 1. The hit comes
    // last, so the ball does not start before the cue reaches it.
    stick->runAction(engine::Sequence::create(engine::MoveTo::create(0.8f / s, back), engine::MoveTo::create(0.3f / s, P),
                                              engine::MoveTo::create(0.5f / s, back),
                                              engine::MoveTo::create(0.2f / s, contact),
                                              engine::CallFunc::create([this] { hit(nullptr); })));
}

// Slides the cue ball to its recorded place in a replay, then moves on to the spin selector.
void PoolLayer::animateCueBall(cpVect tablePos) {
    BallSprite* sprite = getBallSprite(0);
    if (!sprite || !sprite->ball)
        return;
    const float s = static_cast<float>(getAnimationSpeed());
    setHandIconVisible(true);
    const engine::Vec2 d = toDisplayPos(tablePos);
    const float t = 2.0f / s;
    // The physics takes the new position at once, while the sprites need 2 seconds at speed 1 to
    // arrive.
    Engine::getInstance().setCueBallPos(tablePos);
    // Ball, gloss and shadow are separate nodes and get equal times to stay together. The ball is
    // 3D and keeps its own z.
    sprite->ball->runAction(engine::MoveTo::create(t, engine::Vec3(d.x, d.y, sprite->ball->getPositionZ())));
    sprite->gloss->runAction(engine::MoveTo::create(t, d));
    sprite->shadow->runAction(engine::MoveTo::create(t, d));
    if (engine::Node* hand = getObject("cmp_hand_icon")) {
        hand->runAction(engine::Sequence::create(engine::MoveTo::create(t, d), engine::CallFunc::create([this] {
                                                     setHandIconVisible(false);
                                                     animateSpinSelectorForReplay();
                                                 })));
    } else {
        // Without the hand icon nothing else would carry the callback, so a delay of the same
        // length keeps the replay going.
        runAction(engine::Sequence::create(engine::DelayTime::create(t),
                                           engine::CallFunc::create([this] { animateSpinSelectorForReplay(); })));
    }
}

void PoolLayer::update(float dt) {
    // Renewed each frame, so a break with many contacts plays at most one ball-to-ball sound per
    // frame.
    isBallSoundAllowed = true;
    Engine& engine = Engine::getInstance();
    engine.play(dt * static_cast<float>(getAnimationSpeed()));
    if (!engine.isDone())
        return;
    // The spin belongs to the finished shot; cleared here, it does not carry over into the next
    // one.
    spinRadius = 0;
    spinAngle = 0;
    resetSpinSelectorSpot();
    // Stops the frames before the end is announced, so that the turn is not reported as completed
    // twice.
    unscheduleUpdate();
    NotificationQueue::pushNotification(isReplay ? COMPLETED_REPLAY : COMPLETED_TURN, nullptr, true);
}

// Ends a run early, without a completion notice. Touches stay off afterwards until addPoolListener
// is called again.
void PoolLayer::stopPlay() {
    if (engine::Node* stick = getObject(STICK))
        stick->stopAllActions();
    setHandIconVisible(false);
    resetSpinSelector();
    stopAnimateCueBall();
    stopAnimateSpinSelectorSpot();
    unscheduleUpdate();
    if (touchListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener);
        touchListener->release();
        // Cleared so that addPoolListener does not release the same listener a second time.
        touchListener = nullptr;
    }
}

void PoolLayer::stopAnimateCueBall() {
    BallSprite* sprite = match && match->getCueBall() ? getBallSprite(0) : nullptr;
    // A sprite that has a ball is taken to have gloss and shadow as well; those two are not
    // checked.
    if (sprite && sprite->ball) {
        sprite->ball->stopAllActions();
        sprite->gloss->stopAllActions();
        sprite->shadow->stopAllActions();
    }
    if (engine::Node* hand = getObject("cmp_hand_icon"))
        hand->stopAllActions();
}

// What data points to depends on the event: a BallPocketPair for BALL_POCKETED, a float level for
// the others. The pair must therefore never be read as a level. Null data counts as level 0.
void PoolLayer::handleEngineEvent(EngineEvent event, void* data) {
    const float level = data && event != EngineEvent::BALL_POCKETED ? *static_cast<float*>(data) : 0.0f;
    switch (event) {
        case EngineEvent::CUE_TO_BALL_COLLISION: handleCueToBallCollision(level); break;
        case EngineEvent::BALL_TO_BALL_COLLISION: handleBallToBallCollision(level); break;
        case EngineEvent::CUE_TO_TABLE_COLLISION: handleCueToTableCollision(level); break;
        case EngineEvent::CUE_TO_RIGHT_EDGE_COLLISION: handleCueToRightEdgeCollision(level); break;
        case EngineEvent::BALL_TO_TABLE_COLLISION: handleBallToTableCollision(level); break;
        case EngineEvent::BALL_POCKETED:
            if (data)
                handleBallPocketed(*static_cast<BallPocketPair*>(data));
            break;
        case EngineEvent::BALL_TO_POCKET_COLLISION: handleBallToPocketCollision(level); break;
        case EngineEvent::CUE_BALL_POCKETED: break;
    }
}

void PoolLayer::handleCueToBallCollision(float level) {
    sound("ball_to_ball_1.mp3", level);
}

void PoolLayer::handleBallToBallCollision(float level) {
    if (!isBallSoundAllowed)
        return;
    isBallSoundAllowed = false;
    sound("ball_to_ball_1.mp3", level);
}

void PoolLayer::handleCueToTableCollision(float level) {
    sound("ball_to_rail_1.mp3", level);
}

void PoolLayer::handleCueToRightEdgeCollision(float level) {
    // Only the first touch of the right edge gets the special sound, and only while the skill shot
    // is a valid action; later ones sound like an ordinary rail.
    if (!hasHitRightEdge && match && match->isValidAction(MatchAction::RIGHT_EDGE_SKILL_SHOT)) {
        hasHitRightEdge = true;
        sound("skill_shot_hit_right_edge.mp3", level);
        return;
    }
    sound("ball_to_rail_1.mp3", level);
}

void PoolLayer::handleBallToTableCollision(float level) {
    sound("ball_to_rail_1.mp3", level);
}

void PoolLayer::handleBallToPocketCollision(float level) {
    // Held back a little so that the sound follows the ball's drop. The level is captured by
    // value, since the event's data may be gone by then.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.2f / static_cast<float>(getAnimationSpeed())),
                                       engine::CallFunc::create([level] { sound("ball_to_pocket_2.mp3", level); })));
}

// Shows what the player's cue earns for a sunk ball, rising from the pocket. Replays are left out,
// so rewards are not shown again.
void PoolLayer::handleBallPocketed(const BallPocketPair& pair) {
    if (isReplay || !match || !pair.ball || !pair.pocket)
        return;
    const engine::Vec2 p = toDisplayPos(cpCircleShapeGetOffset(pair.pocket));
    auto* object = static_cast<PhysicalObject*>(cpShapeGetUserData(pair.ball));
    if (!object)
        return;
    const int n = object->getProperty(PhysicalObject::PROPERTY_BALL_NUMBER);
    Cue* cue = Cue::getCue(match->getCurrentCueId());
    // A cue that cannot be found falls back on the default one; if that is missing too, no rewards
    // are shown.
    if (!cue)
        cue = Cue::getCue(Cue::DEFAULT_CUE_ID);
    if (!cue)
        return;
    BasicScreen* screen = getCurrentScreen();
    engine::Node* parent = screen ? static_cast<engine::Node*>(screen) : this;
    const float s = static_cast<float>(getAnimationSpeed());
    auto animate = [s](engine::Node* node) {
        // Two actions run side by side: the rise ends at 0.75 s, while the fade starts at 0.2 s
        // and ends at 1 s. The node then removes itself, so nothing needs to keep track of it.
        node->runAction(engine::MoveBy::create(0.75f / s, engine::Vec2(0, 100)));
        node->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f / s),
                                                 engine::FadeTo::create(0.8f / s, 0), engine::RemoveSelf::create()));
    };
    for (const SunkBallReward& reward : cue->getSunkBallRewards(match, n)) {
        // Type 1 is a line of XP text, 2 is coins and 3 is gems, the last two with a picture.
        // Other types show nothing.
        if (reward.rewardType == 1) {
            engine::Label* label = addLabel(Localiser::getText("msg_add_xp", std::to_string(reward.amount)), p,
                                            "gameplay", "pos_message_3", parent);
            if (!label)
                continue;
            label->setLocalZOrder(REWARD_Z);
            animate(label);
        } else if (reward.rewardType == 2 || reward.rewardType == 3) {
            // Appended, not "+" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal
            // prepended to a temporary string.
            engine::Label* label =
                addLabel(std::string("+").append(std::to_string(reward.amount)), p, "gameplay", "pos_message_3", parent);
            engine::Sprite* image = engine::Sprite::createWithSpriteFrameName(reward.rewardType == 2 ? "cmp_coin.png"
                                                                                                   : "cmp_gem.png");
            if (!label)
                continue;
            label->setAnchorPoint(engine::Vec2(0, 0.5f));
            label->setLocalZOrder(REWARD_Z);
            float h = label->getContentSize().width / 2;
            if (image) {
                image->setAnchorPoint(engine::Vec2(1, 0.5f));
                // Half the joint width centres the pair on the pocket. With a label of 40 and an
                // image of 20, h is 30: the label spans -30 to 10 and the image 10 to 30, so they
                // just meet. Without an image the label is centred alone.
                h = (label->getContentSize().width + image->getContentSize().width) / 2;
                image->setPosition(p.x + h, p.y);
                parent->addChild(image, REWARD_Z);
                animate(image);
            }
            label->setPosition(p.x - h, p.y);
            animate(label);
        }
    }
}

}  // namespace pool
