#pragma once

#include <chipmunk/chipmunk.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "physics/ChipmunkAdapter.h"
#include "physics/GameConfig.h"
#include "physics/PhysicalObject.h"
#include "physics/QuaternionDouble.h"
#include "physics/Vec3Double.h"

namespace pool {

// What the engine tells its observers. Levels are pointers to a float loudness from 0 to 1.
enum class EngineEvent {
    CUE_TO_BALL_COLLISION = 0,
    BALL_TO_BALL_COLLISION = 1,
    CUE_TO_TABLE_COLLISION = 2,
    CUE_TO_RIGHT_EDGE_COLLISION = 3,
    BALL_TO_TABLE_COLLISION = 4,
    CUE_BALL_POCKETED = 5,  // no data
    BALL_POCKETED = 6,      // data: the BallPocketPair
    BALL_TO_POCKET_COLLISION = 7,
};

// A ball touching a pocket sensor: the ball's shape, then the pocket's.
struct BallPocketPair {
    cpShape* ball = nullptr;
    cpShape* pocket = nullptr;
};

// The table's ball physics: one table at a time on a Chipmunk space, with the game's own
// friction, spin and pocketing model on top, rounded to 1e-8 at fixed points of every fixed
// sub-step so that a shot ends in the same bits on every device, on the server and in replays.
// One process-wide instance; GUI thread only (the server runs it on its simulation thread).
class Engine {
  public:
    static constexpr double STEP = 0.005;
    static constexpr double OFF_TABLE = -12345;
    static constexpr int SOLVER_ITERATIONS = 20;
    static constexpr double CUSHION_RADIUS = 10;
    static constexpr int POCKET_RIM_SEGMENTS = 10;
    // Speeds are divided by this to give a collision's loudness.
    static constexpr double LEVEL_SPEED = 1200;
    // A body slower than the root of this is stopped.
    static constexpr double STOP_SPEED_SQUARED = 0.05;
    static constexpr double STOP_SPIN = 1e-7;

    using Observer = std::function<void(EngineEvent event, void* data)>;

    static Engine& getInstance();
    // Drops the table and the observers: the engine as the library loads it.
    static void resetForTests();

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Throws the current table away and builds the table of `config` (not owned). A
    // configuration the engine cannot simulate (not loaded yet, a value that is not finite, no
    // ball size or mass) builds no table: false, and getRefusal() says why. Nothing it is given
    // may reach a Chipmunk assertion, which would end the process.
    bool configure(GameConfig* config);
    // Adds the balls, in index order; ball 0 is the cue ball. `rotations` holds at least as
    // many entries as `positions`. A ball other than 0 at (-12345, -12345) starts off the table.
    // Empty, with the refusal set, without a table or when a position is not finite.
    std::vector<PhysicalObject*> configureBalls(const std::vector<cpVect>& positions,
                                                const std::vector<QuaternionDouble>& rotations);

    // Strikes the cue ball at `cueBallPos` with the cue's force, elevation and spin. A strike
    // that would put a value that is not finite on the table is refused: false, the refusal set,
    // nothing moves and the shot is done.
    bool hit(cpVect force, double cueAngle, double spinRadius, double spinAngle, double maxSpin,
             cpVect cueBallPos);
    // Why the last table, balls or strike was refused; empty when they were not. A shot whose
    // simulation leaves finite values ends at once and sets it too.
    const std::string& getRefusal() const { return refusal_; }
    // Empty when the engine can simulate the configuration, else why not.
    static std::string checkConfig(const GameConfig& config);
    // (cos t, sin t) of the angle from the cue ball's first-step velocity to the force.
    cpVect getAngleBetweenForceAndLinearVelocity(cpVect force, double cueAngle, double spinRadius,
                                                 double spinAngle, double maxSpin) const;
    // Advances the table by dt seconds in fixed sub-steps; the remainder waits for the next call.
    void play(float dt);
    bool isDone() const { return done_; }

    void addObserver(void* owner, Observer observer);
    void removeObserver(void* owner);
    // Observers may remove observers (themselves included) while they are called.
    void notifyObservers(EngineEvent event, void* data);

    int getContactIndex() const { return contactIndex_; }
    int getEdgeContactCount() const { return edgeContactCount_; }
    const std::vector<int>& getPocketedBallsIndexes() const { return pocketedBallNumbers_; }
    static bool isPocketed(const PhysicalObject* object);

    bool isInBreakingArea(cpVect p) const;
    bool isInPlayingArea(cpVect p) const;
    bool isInEmptyArea(cpVect p) const;
    bool isUnderTable(cpVect p) const;
    bool isInPocket(cpVect p) const;
    bool isOverlappedWithBall(cpVect p) const;
    bool isOnEdge(cpVect p) const;
    bool isBlockedByEdges(cpVect from, cpVect to) const;
    bool isValidCueBallPosition(cpVect p, bool breaking) const;
    cpVect findNearestValidPosInBreakingArea(cpVect p, cpBB box) const;
    cpVect findNearestValidPosInEmptyArea(cpVect p, cpBB box) const;
    void setCueBallPos(cpVect p);

    static cpVect cpvroundStatic(cpVect v);
    static double posAndSegmentDist(cpVect p, cpVect a, cpVect b);

    // The grip factor of a spinning ball on the cloth.
    static double getFriction(double threshold, double rate, double s);
    static double calculateEnergyTowardCenterOfMass(double cueAngle, double spinAngle, double alpha,
                                                    double energy);
    static cpVect calculateRotationalLinearVelocity(cpVect v, double spin, Vec3Double axis,
                                                    const GameConfig* config);
    static bool isValidHit(Vec3Double n, Vec3Double d);
    static float getHitLevel(cpVect v, double low, double high);

    PhysicalObject* getCueBall() const { return cueBall_; }
    const std::vector<std::unique_ptr<PhysicalObject>>& getObjects() const { return objects_; }
    cpSpace* getSpace() const { return space_; }
    float getTimeAccumulator() const { return timeAccumulator_; }

    // Contact handlers; called by Chipmunk through the forwarders registered by configure.
    bool begin(cpArbiter* arbiter);
    bool preSolve(cpArbiter* arbiter);
    void postSolve(cpArbiter* arbiter);
    void separate(cpArbiter* arbiter);
    // Whether the contact is between two balls standing still in a group that nothing reaches in
    // this sub-step: every impulse the solver could give it is zero, so it is left out of the
    // solver for the sub-step (the pre-solve forwarder rejects it) and changes nothing.
    bool isQuietContact(const cpArbiter* arbiter);
    // Notes, after the solver, the balls of a contact that carried an impulse or a correction.
    void noteImpulses(const cpArbiter* arbiter);

  private:
    struct Strike;
    // Pocket contacts in ball-number order, then pocket order (then creation order of the
    // ball, for tables with two sets of balls): never by address, so that two balls reaching
    // pockets in one sub-step are handled alike on every device and on the server.
    using PocketContactKey = std::tuple<int, int, int>;

    Strike prepareStrike(cpVect force, double cueAngle, double spinRadius, double spinAngle,
                         double maxSpin) const;
    void releaseTable();
    void buildCushion(const TableEdge& edge);
    void buildPocket(const Pocket& pocket);
    void generatePocketRims(cpVect start, cpVect end, cpVect centre, int n);
    void stepOnce(double k, double thr, double rate, double lim);
    void handleDecelerationOnContact(cpShape* shape, cpVect point, double f);
    void handleLinearVelocityAfterContact(cpShape* shape, double radius, double threshold,
                                          double rate);
    void handleBallPocketed(PhysicalObject* ball, PhysicalObject* pocket);
    cpVect calculateForceTowardPocket(PhysicalObject* ball, PhysicalObject* pocket);
    void setContactIndex(const PhysicalObject* a, const PhysicalObject* b);
    PocketContactKey pocketContactKey(cpShape* ball, cpShape* pocket) const;
    bool isInArea(cpVect p, double left, double bottom, double right, double top) const;
    cpVect findNearestValidPos(cpVect p, cpBB box, bool breaking) const;

    bool refuse(const std::string& reason);

    bool done_ = false;
    std::string refusal_;
    GameConfig* config_ = nullptr;
    std::unique_ptr<chipmunk::Space> ownedSpace_;
    cpSpace* space_ = nullptr;  // ownedSpace_'s, for the library calls
    cpBody* staticBody_ = nullptr;
    PhysicalObject* cueBall_ = nullptr;
    std::vector<std::unique_ptr<PhysicalObject>> objects_;
    // The balls of the object list, in its order, with what every sub-step needs of them at hand.
    struct BallSlot {
        PhysicalObject* object;
        cpBody* body;
        double settledAngle;  // see chipmunk::roundBodyRotation
        // Standing still (see markQuietBalls): the last sub-step left the ball at `settledAt`,
        // at rest, with no impulse, correction or overlap beyond the slop in any of its contacts.
        bool settled = false;
        cpVect settledAt{0, 0};
        // Within one sub-step: standing still at the start; one of its solved contacts carried an
        // impulse or a correction; quiet (its contacts with other quiet balls can only come out
        // as nothing); one such contact was left out of the solver.
        bool restingBefore = false;
        bool loaded = false;
        bool quiet = false;
        bool skipped = false;
    };
    std::vector<BallSlot> balls_;
    BallSlot* slotOf(const cpBody* body);
    void markQuietBalls();
    void spreadUnrest();
    bool quietPending_ = false;  // quiet balls marked, unrest not yet spread in this sub-step
    float timeAccumulator_ = 0;
    double linearDecelerationPerStep_ = 0;
    double angularDecelerationPerStep_ = 0;
    std::map<const PhysicalObject*, cpVect> pocketPull_;
    int contactIndex_ = 0;
    std::vector<int> pocketedBallNumbers_;
    int edgeContactCount_ = 0;
    std::map<PocketContactKey, BallPocketPair> pocketContacts_;
    std::map<void*, Observer> observers_;

    // The table's Chipmunk objects, released with the table.
    std::vector<cpShape*> shapes_;
    std::vector<cpBody*> bodies_;
    // Creation order of each shape that carries an object (pockets and balls).
    std::unordered_map<const cpShape*, int> shapeOrder_;
};

// Derives the working values of a configuration in place: both decelerations, the areas moved
// in by one ball radius and the under-table band. Not idempotent: call once per fill.
void recalibrateGameConfig(GameConfig* config);

// Whether p lies inside the cushion's quadrilateral (a crossing count over its four sides).
bool tableEdgeContainsPos(const TableEdge& edge, cpVect p);

// The contact handling of a ball held against a cushion: counts the step, and from the sixth
// on puts the ball exactly `radius` from the contact point.
void handleBallTableCollision(cpShape* ball, cpVect point, double radius);

}  // namespace pool
