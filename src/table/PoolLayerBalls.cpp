// The table view's balls, cue stick, guideline hook and ball highlights.
#include <cmath>

#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Sprite3D.h"
#include "model/Ball.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/platform/PlatformHelper.h"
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
// The gloss lies one step in front of its ball and the shadow one step behind.
// setBallSpritePositionZ and the pocketed depths in updateBall keep the same spacing.
constexpr int BALL_Z = 102;
constexpr int GLOSS_Z = 103;
constexpr int SHADOW_Z = 101;
constexpr int POCKETED_DEPTH = -497;
// The smallest normal double. positionCue adds it to a length before dividing, so the divisor
// cannot be zero, and it is far too small to change a length near 1.
constexpr double TINY = 2.2250738585072014e-308;

// Wraps a flat picture in a Sprite3D so that it takes a depth like the ball mesh. The holder
// copies the picture's size, which gives getCueBallPickUpRect a real bounding box. If the frame is
// not found, the holder comes back with no child, so look the picture up by INNER_TAG and test it.
engine::Sprite3D* pictureHolder(const std::string& frame, int pictureZ, float depth, float scale) {
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frame);
    engine::Sprite3D* holder = engine::Sprite3D::create();
    if (picture) {
        holder->setContentSize(picture->getContentSize());
        holder->addChild(picture, pictureZ, PoolLayer::INNER_TAG);
    }
    holder->setPositionZ(depth);
    holder->setScale(scale);
    return holder;
}

// Both coordinates must equal the marker exactly; a ball with just one of them there still counts
// as on the table.
bool isOffTable(cpVect p) {
    return p.x == Ball::OFF_TABLE && p.y == Ball::OFF_TABLE;
}

// The table whose balls the shared physics engine's bodies drive now: the last one to set them
// up. A table leaving the scene after the next one has set up its own (a replay giving way to
// the turn after it) must leave that table's links alone.
const PoolLayer* bodyLinkOwner = nullptr;

// The catalogue's cue, or cue 1 for one it lacks; null only when it lacks both.
Cue* lookUpCue(int id) {
    Cue* cue = Cue::getCue(id);
    return cue ? cue : Cue::getCue(Cue::DEFAULT_CUE_ID);
}
}  // namespace

// With neither the asked cue nor cue 1 in the catalogue, the result keeps its zeros: no force and
// no spin.
ShotCue PoolLayer::getShotCue(int cueId) {
    ShotCue shot;
    if (Cue* cue = lookUpCue(cueId)) {
        shot.maxForce = cue->getMaxForce();
        shot.maxSpin = cue->getMaxSpin();
    }
    return shot;
}

// An entry outlives clearTable with its three node pointers null, so a found sprite still needs
// its ball pointer tested before use.
BallSprite* PoolLayer::getBallSprite(int ballNumber) {
    auto it = ballSprites.find(ballNumber);
    return it == ballSprites.end() ? nullptr : it->second;
}

// Takes the drawn table down but leaves the match bound. It must run while the match is still
// held, because removing the ball observers walks the match's balls.
void PoolLayer::clearTable() {
    if (guideline)
        guideline->clearGuideline();
    removeObject(STICK);
    for (auto& [number, sprite] : ballSprites)
        for (engine::Node* node : {static_cast<engine::Node*>(sprite->ball), static_cast<engine::Node*>(sprite->gloss),
                                   static_cast<engine::Node*>(sprite->shadow)})
            if (node)
                node->removeFromParentAndCleanup(true);
    // The structs stay in the map, emptied, and displayBalls fills them again. Resetting them
    // matters because the nodes were just removed and the old pointers may dangle.
    for (auto& [number, sprite] : ballSprites) *sprite = BallSprite{};
    removeBallObservers();
}

void PoolLayer::removeBallObservers() {
    if (match)
        for (Ball* ball : match->getBalls()) ball->removeObserver(this);
}

void PoolLayer::dropBodyObservers() {
    // The bodies' observers hold the bound match's balls, which may go with the match. Bodies
    // another table has set up since belong to that table (the engine rebuilt them, so none
    // reaches this table's match any more).
    if (bodyLinkOwner != this)
        return;
    for (const auto& object : Engine::getInstance().getObjects()) object->removeObservers();
    bodyLinkOwner = nullptr;
}

// Binds the view to a match: old table down, old links cut, then sprites, physics bodies,
// observers and markers built for the new one. Null leaves an empty table. The old match is
// released before the new one is retained, so a caller passing the match already shown must hold
// its own reference.
void PoolLayer::displayBalls(Match* newMatch) {
    clearTable();
    if (match) {
        dropBodyObservers();
        match->release();
        match = nullptr;
    }
    if (!newMatch)
        return;
    // The listener is added once, at the first match that allows a turn, and is kept for the later
    // ones.
    if (newMatch->isValidAction(MatchAction::PLAY_TURN) && !touchListener)
        addPoolListener();
    match = newMatch;
    match->retain();
    if (match->isValidAction(MatchAction::PLACE_CUE_BALL_FOR_BREAK))
        playSound("set_cue_start.mp3", 1.0f, 1.0f, 0.0f, false);
    isShotReady = true;
    isRightSidePanelOut = false;
    isRightSidePanelMoving = false;
    isCueShown = true;

    const Move* last = match->getLastMove();
    const bool resetRotations = isReplay && last && last->getMoveNum() == 1 && !match->isLiveMatch();
    std::vector<cpVect> positions;
    std::vector<QuaternionDouble> rotations;
    for (Ball* ball : match->getBalls()) {
        positions.push_back(ball->getPos());
        rotations.push_back(ball->getRotation());
        // A reference into the map, so a new struct is stored in place and one emptied by
        // clearTable is reused.
        BallSprite*& sprite = ballSprites[ball->getBallNum()];
        if (!sprite)
            sprite = new BallSprite();
        if (resetRotations)
            ball->resetRotation();
        const std::string n = std::to_string(ball->getBallNum());
        sprite->ball = engine::Sprite3D::create(getModelPath("pool_ball.obj"), getModelPath("ball_" + n + ".png"));
        // An empty mesh node stands in for a model that failed to load, so the code below can use
        // the pointer without testing it.
        if (!sprite->ball)
            sprite->ball = engine::Sprite3D::create();
        sprite->ball->setCullFaceEnabled(true);
        sprite->ball->setPositionZ(BALL_Z);
        sprite->ball->setScale(displayScale);
        addChild(sprite->ball, BALL_Z);
        sprite->gloss = pictureHolder("ball_gloss.png", GLOSS_Z, GLOSS_Z, displayScale);
        if (engine::Node* picture = sprite->gloss->getChildByTag(INNER_TAG)) {
            picture->setPositionZ(GLOSS_Z);
            picture->setScale(displayScale);
        }
        addChild(sprite->gloss, 0);
        sprite->shadow = pictureHolder("ball_shadow.png", SHADOW_Z, SHADOW_Z, displayScale);
        addChild(sprite->shadow, 0);
        setBallSpritePosition(sprite, toDisplayPos(ball->getPos()));
        // Second half of the link from physics to picture: a body updates its ball, and the ball's
        // change reaches updateBall. The lambda holds this view, so removeBallObservers has to cut
        // it before the view goes.
        ball->addObserver(this, [this](Ball* changed) { updateBall(changed); });
    }

    Engine& engine = Engine::getInstance();
    std::vector<PhysicalObject*> objects;
    // When the configuration is refused, objects stays empty and the pairing loop below does
    // nothing; the balls remain drawn where the model has them.
    if (engine.configure(const_cast<GameConfig*>(&match->getMatchType()))) {
        objects = engine.configureBalls(positions, rotations);
        bodyLinkOwner = this;
    }
    if (!engine.getRefusal().empty())
        reportRefusal();
    const std::vector<Ball*>& balls = match->getBalls();
    // Body i belongs to ball i because positions and rotations were collected in the order of
    // getBalls. The loop stops at the shorter list.
    for (size_t i = 0; i < balls.size() && i < objects.size(); ++i) {
        Ball* ball = balls[i];
        updateBall(ball);
        // The body keeps a bare pointer to the ball, which is why dropBodyObservers runs before
        // the match is released.
        objects[i]->addObserver([ball](PhysicalObject* object) { ball->update(object); });
    }

    if (Ball* cueBall = match->getCueBall()) {
        BallSprite* sprite = getBallSprite(0);
        // A pocketed cue ball returns to the first configured ball position, or keeps its own when
        // none is configured. The model and the engine both get the place so that they agree.
        if (cueBall->isPocketed() && sprite) {
            const cpVect start = EIGHT_BALL_CONFIG.ball_positions.empty() ? cueBall->getPos() : EIGHT_BALL_CONFIG.ball_positions[0];
            cueBall->setPos(start);
            engine.setCueBallPos(start);
            setBallSpritePositionZ(sprite, BALL_Z);
            updateBall(cueBall);
        }
        const engine::Vec2 at = toDisplayPos(cueBall->getPos());
        const int markerZ = tableZ() + 2;
        for (const char* name : {"cmp_cueball_arrow_inner", "cmp_cueball_arrow_outer", "cmp_ball_move_void",
                                 "cmp_cueball_move_centre"}) {
            engine::Node* marker = getObject(name);
            if (!marker)
                marker = createLayoutObject(name, at, markerZ);
            if (!marker)
                continue;
            // A marker left from an earlier match is reused, so its place and order are set again
            // here, not just on creation.
            marker->setPosition(at);
            marker->setLocalZOrder(markerZ);
            if (std::string(name) == "cmp_cueball_move_centre")
                marker->setOpacity(128);
        }
    }
    if (!match->isValidAction(MatchAction::MOVE_CUE_BALL) || isReplay) {
        setCueBallMoveVisible(false);
    } else {
        animatePlaceArrows();
        setCueBallMoveVisible(true);
    }
    // The cross bounces only for a player who may take the turn while the cue ball stands
    // somewhere invalid; in the other cases it is hidden.
    if (isCueBallValid()) {
        hideNode("cmp_ball_move_void");
    } else if (match->isValidAction(MatchAction::PLAY_TURN)) {
        animateBallMoveCross();
    } else {
        hideNode("cmp_ball_move_void");
    }
}

engine::Node* PoolLayer::createLayoutObject(const std::string& name, const engine::Vec2& at, int z) {
    engine::Node* node = addObject(SCREEN, name, at, {}, this);
    if (node)
        node->setLocalZOrder(z);
    return node;
}

// Asks for the full table test, not the break's, and is false without a match or a cue ball.
bool PoolLayer::isCueBallValid() const {
    return match && match->getCueBall() && Engine::getInstance().isValidCueBallPosition(getCueBallPos(), false);
}

// Runs on each change of a ball. Visibility is set first, so the pocket animation further down can
// still hide a ball that this line has just shown.
void PoolLayer::updateBall(Ball* ball) {
    BallSprite* sprite = getBallSprite(ball->getBallNum());
    if (!sprite || !sprite->ball)
        return;
    const cpVect p = ball->getPos();
    const bool off = isOffTable(p);
    setBallSpriteVisible(sprite, !off);
    if (off || ball->isRemoved())
        return;
    // The three nodes drop behind the table's depths but keep their spacing: shadow -498, ball
    // -497, gloss -496. The position is still followed below, so the ball goes on moving while it
    // shrinks.
    if (ball->isPocketed()) {
        sprite->ball->setPositionZ(POCKETED_DEPTH);
        sprite->gloss->setPositionZ(POCKETED_DEPTH + 1);
        sprite->shadow->setPositionZ(POCKETED_DEPTH - 1);
        animatePocketedBall(ball);
    }
    setBallSpritePosition(sprite, toDisplayPos(p));
    const QuaternionDouble& q = ball->getRotation();
    sprite->ball->setAdditionalTransform(engine::Mat4::createRotation(engine::Quaternion(
        static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w))));
}

// One shrinking step per update, so the speed follows the number of updates and not the clock.
// From a scale of 0.5 a ball takes about 50 updates to vanish.
void PoolLayer::animatePocketedBall(Ball* ball) {
    BallSprite* sprite = getBallSprite(ball->getBallNum());
    if (!sprite || !sprite->ball)
        return;
    float s = sprite->ball->getScale() - 0.01f;
    if (s < 0)
        s = 0;
    // A pocketed ball whose position lies in the open table is hidden at once instead of being
    // shrunk there.
    if (Engine::getInstance().isInEmptyArea(ball->getPos())) {
        setBallSpriteVisible(sprite, false);
        return;
    }
    sprite->ball->setScale(s);
    sprite->gloss->setScale(s);
    sprite->shadow->setScale(s);
}

// Needs all three nodes. They are created together and cleared together, so callers test only the
// ball pointer.
void PoolLayer::setBallSpritePosition(BallSprite* sprite, const engine::Vec2& point) {
    sprite->ball->setPosition(point);
    sprite->gloss->setPosition(point);
    sprite->shadow->setPosition(calculateShadowPos(point));
}

void PoolLayer::setBallSpritePositionZ(BallSprite* sprite, int z) {
    sprite->ball->setPositionZ(static_cast<float>(z));
    sprite->gloss->setPositionZ(static_cast<float>(z + 1));
    sprite->shadow->setPositionZ(static_cast<float>(z - 1));
}

void PoolLayer::setBallSpriteVisible(BallSprite* sprite, bool visible) {
    sprite->ball->setVisible(visible);
    sprite->gloss->setVisible(visible);
    sprite->shadow->setVisible(visible);
}

// Without a cue ball the answer is the off-table marker, not the origin, which could pass for a
// real place.
cpVect PoolLayer::getCueBallPos() const {
    Ball* cueBall = match ? match->getCueBall() : nullptr;
    return cueBall ? cueBall->getPos() : cpv(Ball::OFF_TABLE, Ball::OFF_TABLE);
}

// A place outside the open table is ignored and the ball stays put. Other balls are not tested for
// here.
void PoolLayer::setCueBallPos(cpVect p) {
    if (!Engine::getInstance().isInEmptyArea(p))
        return;
    Ball* cueBall = match ? match->getCueBall() : nullptr;
    BallSprite* sprite = getBallSprite(0);
    if (!cueBall || !sprite || !sprite->ball)
        return;
    cueBall->setPos(p);
    const engine::Vec2 d = toDisplayPos(p);
    setBallSpritePosition(sprite, d);
    // The stick goes first: positionCue restores its visibility, and displayGuideline draws
    // nothing for a hidden stick.
    positionCue(0);
    displayGuideline();
    if (engine::Node* hand = getObject("cmp_hand_icon"))
        hand->setPosition(d);
}

engine::Sprite* PoolLayer::makeCueSprite(int cueId) {
    Cue* cue = lookUpCue(cueId);
    engine::Sprite* stick = nullptr;
    if (cue && !cue->getImage().empty())
        stick = createSprite(cue->getImage(), std::to_string(cue->getId()));
    if (!stick)
        stick = engine::Sprite::create();
    // The anchor is the middle of the left edge, so the stick turns about the end next to the cue
    // ball and extends away from it. Its rotation therefore points opposite to the shot, which
    // explains the 180 degrees in displayCue and displayGuideline.
    stick->setAnchorPoint(engine::Vec2(0, 0.5f));
    stick->setFlippedX(true);
    return stick;
}

// Acts in replays only. It reads currentMove, so displayCue sets that field before calling.
void PoolLayer::applyCueOpacity(engine::Sprite* stick) {
    if (!isReplay || !match)
        return;
    Match* kept = MatchController::getInstance()->getMatch(match->getId());
    const bool unfinished = kept && kept->getMatchStatus() == 3;
    const bool others = currentMove && currentMove->getUserId() != ServerRequest::getCurrentUser();
    if (unfinished || others)
        stick->setOpacity(128);
}

void PoolLayer::displayCue(int targetBall, float rotation) {
    if (!match)
        return;
    int cueId = match->getCurrentCueId();
    if (isReplay) {
        currentMove = match->getLastMove();
        // The replayed move's own cue is used only when the catalogue has it; otherwise the
        // match's current cue stays.
        if (currentMove && Cue::getCue(currentMove->getCurrentCueId()))
            cueId = currentMove->getCurrentCueId();
        hideNode("cmp_cueball_target_inner");
        hideNode("cmp_cueball_target_outer");
    }
    removeObject(STICK);
    engine::Sprite* stick = makeCueSprite(cueId);
    const int stickZ = tableZ() + 5;
    addChild(stick, stickZ);
    setObject(STICK, stick);
    if (spinSelectorLayer)
        spinSelectorLayer->setLocalZOrder(stickZ + 1);
    applyCueOpacity(stick);

    const bool live = match->isLiveMatch();
    // Outside a live match, a replay or a table without a turn to play gets a hidden stick and no
    // input, and returns before any guideline or highlight. A live replay goes on with the stick
    // shown but input off.
    if (!live && (isReplay || !match->isValidAction(MatchAction::PLAY_TURN))) {
        stick->setVisible(false);
        setEnabled(false);
        return;
    }
    if (live && isReplay)
        setEnabled(false);

    // An exact comparison works because the marker is passed through unchanged. Any other rotation
    // is used as given.
    if (rotation == UNINITIALISED_CUE_ROTATION) {
        rotation = 180;
        const std::vector<Ball*>& balls = match->getBalls();
        Ball* cueBall = match->getCueBall();
        const Ball* target = nullptr;
        // -1 asks for the nearest ball that the match state accepts as a correct hit. Squared
        // distances are enough for comparing, and on a tie the earlier ball stays.
        if (targetBall == -1 && cueBall) {
            double best = 0;
            for (Ball* ball : balls) {
                if (ball == cueBall || !match->getState()->hasHitCorrectBall(match, ball->getBallNum()))
                    continue;
                const double dx = ball->getPos().x - cueBall->getPos().x, dy = ball->getPos().y - cueBall->getPos().y;
                const double d = dx * dx + dy * dy;
                if (!target || d < best) {
                    target = ball;
                    best = d;
                }
            }
        } else if (targetBall >= 0 && static_cast<size_t>(targetBall) < balls.size()) {
            // Here targetBall is an index into the list of balls, not a ball number. An index out
            // of range leaves no target and the rotation at 180, a shot along +x.
            target = balls[static_cast<size_t>(targetBall)];
        }
        // The angle to the target is negated because node rotation runs clockwise, then turned by
        // 180 to put the stick behind the ball. A target straight along +y gives 90, so -90 + 180
        // = 90, and positionCue sets the stick at b.y - d.
        if (target && cueBall)
            rotation = std::atan2(static_cast<float>(target->getPos().y - cueBall->getPos().y),
                                  static_cast<float>(target->getPos().x - cueBall->getPos().x)) *
                           -57.29578f +
                       180;
    }
    stick->setRotation(rotation);
    positionCue(0);
    if (shouldDisplayGuideline) {
        displayGuideline();
        animateBallHighlight();
        animatePowerArrow();
    }
}

// Swaps the stick's picture and carries over only the rotation, or 180 when there was no stick.
// The place on the table is positionCue's work.
void PoolLayer::updateCue(int cueId) {
    engine::Node* old = getObject(STICK);
    const float rotation = old ? old->getRotation() : 180;
    removeObject(STICK);
    engine::Sprite* stick = makeCueSprite(cueId);
    stick->setRotation(rotation);
    applyCueOpacity(stick);
    addChild(stick, tableZ() + 5);
    setObject(STICK, stick);
}

void PoolLayer::setCueRotation(float degrees) {
    if (engine::Node* stick = getObject(STICK))
        stick->setRotation(degrees);
    positionCue(0);
    displayGuideline();
}

// Puts the stick's near end at a distance from the cue ball's centre along the stick's own
// direction; extraDistance draws it further back. At rotation 180 the cosine is -1, so it stands
// at b.x - d, left of the ball.
void PoolLayer::positionCue(float extraDistance) {
    engine::Node* stick = getObject(STICK);
    BallSprite* cueBall = getBallSprite(0);
    if (!stick || !cueBall || !cueBall->ball)
        return;
    // A stick hidden only as a node, as during a cue ball drag, reappears here. After hideCue it
    // stays hidden until displayBalls sets the flag again.
    stick->setVisible(isCueShown);
    const double r = stick->getRotation() * 0.017453292f;
    const double u = std::cos(r), v = std::sin(r), n = std::sqrt(u * u + v * v) + TINY;
    const double d = layoutPoint("off_cue_distance").x + cueBall->ball->getContentSize().width * 0.5 + extraDistance;
    const engine::Vec2 b = cueBall->ball->getPosition();
    stick->setPosition(static_cast<float>(b.x + d * u / n), static_cast<float>(b.y - d * v / n));
}

engine::Sprite* PoolLayer::getCue() const {
    return dynamic_cast<engine::Sprite*>(getObject(STICK));
}

int PoolLayer::getCurrentCueId() const {
    return match ? match->getCurrentCueId() : Cue::DEFAULT_CUE_ID;
}

void PoolLayer::hideCue() {
    if (guideline)
        guideline->clearGuideline();
    hideNode(STICK);
    isCueShown = false;
}

// Needs a visible stick, as the aim is read from its rotation. A standard guideline is left out of
// replays unless the match is live.
void PoolLayer::displayGuideline() {
    engine::Node* stick = getObject(STICK);
    if (!shouldDisplayGuideline || !match || !stick || !stick->isVisible())
        return;
    const int type = match->getGuidelineType();
    if (isReplay && type == Guideline::STANDARD && !match->isLiveMatch())
        return;
    if (guideline && guideline->getType() == type) {
        guideline->clearGuideline();
    } else {
        if (guideline) {
            // Two references end here: the parent's by the removal and the view's own by the
            // release.
            guideline->removeFromParentAndCleanup(true);
            guideline->release();
        }
        guideline = Guideline::createGuideline(type);
        if (!guideline)
            return;
        addChild(guideline, tableZ() + 2);
    }
    // Turns the stick's rotation back into the shot's direction, the inverse of the sum in
    // displayCue: 180 gives (1, 0) and 90 gives (0, 1).
    const float a = (180 - stick->getRotation()) * 0.017453292f;
    guideline->draw(match, cpv(std::cos(a), std::sin(a)), lookUpCue(match->getCurrentCueId()), displayScale);
}

void PoolLayer::updateGuideline(int type) {
    if (match)
        match->setGuidelineType(type);
    if (guideline) {
        guideline->removeFromParentAndCleanup(true);
        guideline->release();
        // Cleared before the redraw, so displayGuideline builds a new guideline instead of reading
        // the released one. If none existed before, only the match's type changes.
        guideline = nullptr;
        displayGuideline();
    }
}

void PoolLayer::clearGuideline() {
    if (guideline)
        guideline->clearGuideline();
}

void PoolLayer::animateBallHighlight() {
    // Clearing first keeps a ring from entering highlightNodes twice when the highlights are
    // restarted.
    stopHighlightAnimation();
    if (!match || match->isOpen())
        return;
    for (Ball* ball : match->getBalls()) {
        if (ball->getBallNum() == 0 || ball->isPocketed() ||
            !match->getState()->hasHitCorrectBall(match, ball->getBallNum()))
            continue;
        const std::string name = "cmp_ball_highlight_" + std::to_string(ball->getBallNum());
        const engine::Vec2 at = toDisplayPos(ball->getPos());
        engine::Node* ring = getObject(name);
        if (ring) {
            ring->setVisible(true);
            ring->setPosition(at);
        } else {
            ring = addObject(SCREEN, "cmp_ball_highlight", at, {}, this);
            if (!ring)
                continue;
            // Registered under the ball's own name only.
            setObject(name, ring);
            setObject("cmp_ball_highlight", nullptr);
            ring->setLocalZOrder(tableZ() + 2);
        }
        // Each ring starts invisible, so the endless four-second cycle of rising for 3 s and
        // fading for 1 s begins without a jump.
        ring->setOpacity(0);
        highlightNodes.push_back(ring);
        ring->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::FadeTo::create(3.0f, 255), engine::FadeTo::create(1.0f, 0))));
    }
}

// Actions are stopped before the rings are removed, and the list is emptied last because its
// pointers may no longer be valid.
void PoolLayer::stopHighlightAnimation() {
    for (engine::Node* node : highlightNodes) {
        node->stopAllActions();
        removeObject(node->getName());
    }
    highlightNodes.clear();
}

}  // namespace pool
