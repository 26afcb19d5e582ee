#pragma once

#include <chipmunk/chipmunk.h>
#include <sys/time.h>

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Sprite.h"
#include "physics/Engine.h"
#include "table/AimTable.h"
#include "ui/BasicScreen.h"

namespace engine {
class EventListenerTouchOneByOne;
class Layer;
class Node;
class Sprite3D;
class Touch;
}  // namespace engine

namespace pool {

class Ball;
class Guideline;
class Match;
class Move;

// The three nodes of one drawn ball.
struct BallSprite {
    engine::Sprite3D* ball = nullptr;    // the textured mesh
    engine::Sprite3D* gloss = nullptr;   // holder of "ball_gloss.png"
    engine::Sprite3D* shadow = nullptr;  // holder of "ball_shadow.png"
};

enum TouchMode : int { NONE = 0, AIM = 1, TAP = 2, CUE_BALL = 3, POWER = 4, SPIN_SPOT = 5 };

// What a cue brings to a shot; a cue missing from the catalogue stands in as cue 1.
struct ShotCue {
    int maxForce = 0;
    double maxSpin = 0;
};

// The table view: the match's table, its balls and the cue, the shot run frame by frame with its
// sounds and rewards, the touch input that aims, sets spin, places the cue ball in hand and
// strikes, and what the live aim stream reads and drives. GUI thread only.
class PoolLayer : public BasicScreen, public AimTable {
  public:
    static constexpr const char* COMPLETED_TURN = "completed_turn";
    static constexpr const char* COMPLETED_REPLAY = "completed_replay";
    static constexpr const char* HAS_HIT = "has_hit";
    static constexpr const char* CUE_MOVING = "cue_moving";
    static constexpr const char* CUE_RELEASED = "cue_released";
    static constexpr const char* CUE_BALL_MOVING = "cue_ball_moving";
    static constexpr const char* CUE_BALL_RELEASED = "cue_ball_released";
    static constexpr const char* SPIN_SELECTOR_SHOWN = "spin_selector_shown";
    static constexpr const char* SPIN_SELECTOR_SPOT_MOVING = "spin_selector_spot_moving";
    static constexpr const char* TOUCHED = "pool_layer_touched";
    static constexpr const char* REPLAY_SPEED = "replay_speed";
    // Shown when the physics refuses the table or a shot (no configuration yet, a value that is
    // not finite).
    static constexpr const char* TABLE_REFUSED_TEXT = "msg_table_refused";
    static constexpr float TABLE_REFUSED_SECONDS = 3.0f;
    static constexpr float UNINITIALISED_CUE_ROTATION = -12345.0f;
    static constexpr float BORDER = 27;  // around the table's extent in its picture
    static constexpr int INNER_TAG = 1000;
    static constexpr const char* LAYOUT = "game_pool";
    static constexpr const char* SCREEN = "gameplay";
    static constexpr const char* STICK = "cmp_cue_stick";

    PoolLayer();
    ~PoolLayer() override;
    static PoolLayer* create();  // initialised, autoreleased; null when init fails

    void onExit() override;
    void update(float dt) override;
    bool init();
    void display() override;
    void setEnabled(bool enabled) override;

    // Table and coordinates.
    void addTable();
    engine::Vec2 toDisplayPos(cpVect p) const;
    cpVect toPhysicalPos(const engine::Vec2& d) const;
    static float toDisplayAngle(float radians);
    static float toPhysicalAngle(float degrees);
    engine::Vec2 calculateShadowPos(const engine::Vec2& d) const;
    float getDisplayScale() const { return displayScale; }

    // Panels and life cycle.
    void animateRightSidePanel(bool out);
    void hideRightSidePanelLayer();
    void setIsReplay(bool replay);
    void hidePlayButtons();

    // Balls.
    void displayBalls(Match* match);
    void clearTable();
    void updateBall(Ball* ball);
    void animatePocketedBall(Ball* ball);
    void setBallSpritePosition(BallSprite* sprite, const engine::Vec2& point);
    void setBallSpritePositionZ(BallSprite* sprite, int z);
    void setBallSpriteVisible(BallSprite* sprite, bool visible);
    cpVect getCueBallPos() const override;
    void setCueBallPos(cpVect p) override;
    BallSprite* getBallSprite(int ballNumber);
    // The match whose balls the table shows (the aim and the guideline read them); null before any.
    Match* getMatch() const { return match; }

    // Cue.
    void displayCue(int targetBall, float rotation);
    void updateCue(int cueId);
    void setCueRotation(float degrees) override;
    void positionCue(float extraDistance);
    engine::Sprite* getCue() const override;
    int getCurrentCueId() const override;
    void hideCue();
    double getSpinRadius() const override { return spinRadius; }
    double getSpinAngle() const override { return spinAngle; }
    double getForceMagnitude() const { return forceMagnitude; }
    double getCueAngle() const { return 0.0; }
    // The cue of an id as a shot uses it: cue 1 stands in for one the catalogue lacks.
    static ShotCue getShotCue(int cueId);

    // Guideline hooks and highlights.
    void displayGuideline();
    void setShouldDisplayGuideline(bool value) override { shouldDisplayGuideline = value; }
    void updateGuideline(int type);
    void clearGuideline();
    Guideline* getGuideline() const { return guideline; }
    void animateBallHighlight();
    void stopHighlightAnimation();
    void removeBallObservers();
    const std::list<engine::Node*>& getHighlightNodes() const { return highlightNodes; }

    // Shot run.
    void play(engine::Ref* sender);
    void hit(engine::Ref* sender);
    void animateCue();
    void animateCueBall(cpVect tablePos);
    int getAnimationSpeed() const;
    void stopPlay();
    void stopAnimateCueBall();
    bool isPlaying() const { return isPlaying_; }
    void setIsTurnDone(bool ready) { isShotReady = ready; }
    bool isTurnReady() const { return isShotReady; }
    bool isReplayView() const { return isReplay; }
    Move* getCurrentMove() const { return currentMove; }
    void handleEngineEvent(EngineEvent event, void* data);
    void handleCueToBallCollision(float level);
    void handleBallToBallCollision(float level);
    void handleCueToTableCollision(float level);
    void handleCueToRightEdgeCollision(float level);
    void handleBallToTableCollision(float level);
    void handleBallToPocketCollision(float level);
    void handleBallPocketed(const BallPocketPair& pair);
    void playHitSound(cpVect force, double maxForce);

    // Touch, aiming and power.
    void addPoolListener();
    engine::EventListenerTouchOneByOne* getTouchListener() const { return touchListener; }
    void setIsPowerBarEnabled(bool enabled);
    void setIsMovingCueEnabled(bool enabled) { isMovingCueEnabled = enabled; }
    void setIsMovingBallEnabled(bool enabled);
    void setIsSpinSelectorEnabled(bool enabled) { isSpinSelectorEnabled = enabled; }
    void setIsSpinSpotEnabled(bool enabled) { isSpinSpotEnabled = enabled; }
    bool getIsPowerBarEnabled() const { return isPowerBarEnabled; }
    bool getIsMovingCueEnabled() const { return isMovingCueEnabled; }
    bool getIsMovingBallEnabled() const { return isMovingBallEnabled; }
    bool getIsSpinSelectorEnabled() const { return isSpinSelectorEnabled; }
    bool getIsSpinSpotEnabled() const { return isSpinSpotEnabled; }
    void animatePowerArrow();
    void stopAnimatePowerArrow();
    void moveCueByTouch(const engine::Vec2& point);
    void moveCueByDrag(const engine::Vec2& current, const engine::Vec2& previous, float dt);
    float getCueAngleByDrag(const engine::Vec2& current, const engine::Vec2& previous, float dt) const;
    double getForceMagnitude(float fraction) const;
    int getTouchMode() const { return touchMode; }
    bool isRightSidePanelSliding() const { return isRightSidePanelMoving; }
    bool isRightSidePanelShiftedOut() const { return isRightSidePanelOut; }
    const std::string& getPowerBarName() const { return powerBarName; }
    const std::string& getPowerBarTabName() const { return powerBarTabName; }

    // Spin selector.
    void showSpinSelector() override;
    void hideSpinSelector() override;
    bool isSpinSelectorShown() const override;
    void resetSpinSelector();
    void resetSpinSelectorSpot() override;
    void setSpinSelectorSpot(double radius, double angle) override;
    void hideSpinSelectorArrow() override;
    void animateSpinSelectorArrow();
    void stopAnimateSpinSelectorArrow();
    void stopAnimateSpinSelectorSpot();
    bool isClickingOnSpinSelector(const engine::Vec2& p) const;
    // One step of a spot drag to a touch position.
    void moveSpinSelectorSpot(const engine::Vec2& p);
    void animateSpinSelectorForReplay();
    void animateSpinSelectorSpot();

    // Ball in hand.
    void setCueBallMoveVisible(bool visible);
    void setCueBallMovePos(const engine::Vec2& point);
    void animatePlaceArrows();
    void animateBallMoveCross();
    void animateBreakingArea();
    bool isBreakingAreaPulsing() const { return isBreakingAreaShown; }
    void moveCueBallByDrag(const engine::Vec2& origin, const engine::Vec2& start, const engine::Vec2& current);
    bool isMovingCueBall() const override { return touchMode == TouchMode::CUE_BALL; }
    void setHandIconVisible(bool visible) override;
    // Where a touch picks the cue ball up, in the view's points.
    engine::Rect getCueBallPickUpRect() const;

    // The live aim stream's animations run on the view itself.
    engine::Node* getAimNode() override { return this; }

    // The power curve: a pull fraction to a force for a cue's greatest force.
    static double powerCurve(double fraction, int maxForce);

  private:
    // Logs the physics' refusal and shows it to the player; the table stays as it was.
    void reportRefusal();
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onTouchCancelled(engine::Touch* touch);
    engine::Vec2 touchPosition(const engine::Vec2& location) const;
    void pullPower(const engine::Vec2& start, const engine::Vec2& current);
    void resetPowerBar();
    void strike();
    engine::Rect tableBox() const;
    engine::Sprite* makeCueSprite(int cueId);
    void applyCueOpacity(engine::Sprite* stick);
    engine::Node* createLayoutObject(const std::string& name, const engine::Vec2& at, int z);
    bool isCueBallValid() const;
    engine::Vec2 layoutPoint(const std::string& name);
    void hideNode(const std::string& name);
    void showBallMoveCross();
    void hideBreakingArea();
    // Two markers pulsing for ever in opposite phase: the first up to `high` in 1 s and down to
    // `low` in 0.7 s, the second down first; whatever they ran before is stopped.
    static void pulseInOppositePhase(engine::Node* first, engine::Node* second, uint8_t high, uint8_t low);
    int tableZ() const;
    void dropBodyObservers();

    Match* match = nullptr;
    Move* currentMove = nullptr;
    engine::Vec2 cueBallDragOrigin;
    timeval touchStartTime{0, 0};
    timeval lastDragTime{0, 0};
    engine::Layer* powerBarLayer = nullptr;
    engine::Layer* cueTabLayer = nullptr;
    engine::Layer* spinSelectorLayer = nullptr;
    engine::Layer* rightSidePanelLayer = nullptr;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    std::set<std::string> tableObjectNames;
    std::string powerBarName;
    std::string powerBarPanelName;
    std::string powerBarTabName;
    std::string powerArrowsStartName;
    std::string powerArrowsEndName;
    bool isPlaying_ = false;
    bool isReplay = false;
    bool hasHitRightEdge = false;
    bool isShotReady = false;
    int touchMode = TouchMode::NONE;
    bool isBreakingAreaShown = false;
    bool isRightSidePanelOut = false;
    bool isRightSidePanelMoving = false;
    bool isPowerBarEnabled = false;
    bool isMovingCueEnabled = false;
    bool isMovingBallEnabled = false;
    bool isSpinSelectorEnabled = false;
    bool isSpinSpotEnabled = false;
    bool isCueShown = true;
    bool isBallSoundAllowed = false;
    bool shouldDisplayGuideline = true;
    double forceMagnitude = 0;
    double spinRadius = 0;
    double spinAngle = 0;
    std::map<int, BallSprite*> ballSprites;
    float displayScale = 1.0f;
    std::list<engine::Node*> highlightNodes;
    Guideline* guideline = nullptr;
};

}  // namespace pool
