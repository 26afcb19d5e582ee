/*
 * Simulates the shots of a pool table on top of Chipmunk. configure builds a space with cushions
 * and pockets, configureBalls adds the balls, hit turns a cue strike into velocity and spin of the
 * cue ball, and play cuts the frame time into fixed sub-steps until done_ is set. A ball's travel
 * velocity and spin live in its PhysicalObject; stepOnce writes both into the body, lets Chipmunk
 * solve the contacts through the handlers here, then applies cloth friction, spin loss and
 * pocketing. Input Chipmunk would abort on ends in refuse, which records why and stops the shot.
 */
#include "physics/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "physics/ChipmunkAdapter.h"

namespace pool {

namespace {

// Added to lengths before dividing by them: the smallest normal double.
constexpr double DBL_MIN_BIAS = 2.2250738585072014e-308;
constexpr double ROUNDING = 100000000.0;
constexpr double RIGHT_ANGLE = 1.5707963267948966;
constexpr double FULL_TURN = 6.283185307179586;

double round8(double c) { return roundTo(c, ROUNDING); }

cpVect round8(cpVect v) { return cpvround(v, ROUNDING); }

double length(cpVect v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Null for a null shape and for the pocket rims, whose user data is null; isBall and isCushion
// accept that null, isCollisionBetween does not.
PhysicalObject* objectOf(const cpShape* shape) {
    return shape == nullptr ? nullptr : static_cast<PhysicalObject*>(cpShapeGetUserData(shape));
}

bool isBall(const PhysicalObject* object) {
    return object != nullptr && object->isType(PhysicalObject::BALL);
}

bool isCushion(const PhysicalObject* object) {
    return object != nullptr && object->isType(PhysicalObject::CUSHION);
}

bool isCollisionBetween(const PhysicalObject* a, const PhysicalObject* b, int t1, int t2) {
    return (a->isType(t1) && b->isType(t2)) || (a->isType(t2) && b->isType(t1));
}

bool isDynamic(cpBody* body) { return cpBodyGetType(body) == CP_BODY_TYPE_DYNAMIC; }

bool beginForwarder(cpArbiter* arbiter, void* engine) {
    return static_cast<Engine*>(engine)->begin(arbiter);
}

// Returning false makes Chipmunk drop the contact for this sub-step: it is not solved and its
// post-solve handler does not run. isQuietContact marks the two balls as skipped, and stepOnce
// then does the post-solve work for them.
bool preSolveForwarder(cpArbiter* arbiter, void* engine) {
    Engine* self = static_cast<Engine*>(engine);
    if (self->isQuietContact(arbiter)) {
        return false;
    }
    self->preSolve(arbiter);
    return true;
}

void postSolveForwarder(cpArbiter* arbiter, void* engine) {
    Engine* self = static_cast<Engine*>(engine);
    self->noteImpulses(arbiter);
    self->postSolve(arbiter);
}

void separateForwarder(cpArbiter* arbiter, void* engine) {
    static_cast<Engine*>(engine)->separate(arbiter);
}

// The engine is made on first use. resetForTests replaces the object in the slot, so a reference
// taken from getInstance before a reset must not be used after it.
std::unique_ptr<Engine>& instanceSlot() {
    static std::unique_ptr<Engine> instance = std::make_unique<Engine>();
    return instance;
}

}  // namespace

// What a strike turns into, computed alike by hit and by the aim correction.
struct Engine::Strike {
    // The rounded force and its squared length, the travel velocity given to the ball's centre,
    // and the spin as an axis in table coordinates with a speed about it.
    double fx = 0, fy = 0, f2 = 0;
    cpVect velocity{0, 0};
    Vec3Double axis{};
    double spin = 0;
};

Engine& Engine::getInstance() { return *instanceSlot(); }

void Engine::resetForTests() { instanceSlot() = std::make_unique<Engine>(); }

Engine::Engine() = default;

Engine::~Engine() { releaseTable(); }

// Changes the configuration in place, so it must run once for a loaded table: a second run would
// move the area borders inwards again. Indices 0 and 1 are the low borders and 2 and 3 the high
// ones. Moving them in by one radius lets a ball's centre be compared with them directly. The
// grouping of the products matters, since regrouping floating-point factors can change the last
// bits of the result.
void recalibrateGameConfig(GameConfig* config) {
    const double r = config->ball_radius;
    config->linear_deceleration = (((config->gravity * config->ball_mass) * config->ball_friction) *
                                   config->edge_friction) *
                                  config->ball_table_linear_friction_multiplier;
    config->angular_deceleration =
        ((config->gravity * config->ball_mass) * config->ball_table_angular_friction_multiplier) / r;
    config->breaking_area_0 += r;
    config->breaking_area_1 += r;
    config->breaking_area_2 -= r;
    config->breaking_area_3 -= r;
    config->playing_area_0 += r;
    config->playing_area_1 += r;
    config->playing_area_2 -= r;
    config->playing_area_3 -= r;
    config->empty_area_0 += r;
    config->empty_area_1 += r;
    config->empty_area_2 -= r;
    config->empty_area_3 -= r;
    const double fourRadii = r * 4;
    // Taken from the empty area after it was narrowed, so it lies five radii inside the configured
    // one: with a radius of 10, an empty_area_0 of 0 has become 10 and under_table_area_0 becomes
    // 50.
    config->under_table_area_0 = config->empty_area_0 + fourRadii;
    config->under_table_area_1 = config->empty_area_1 + fourRadii;
    config->under_table_area_2 = config->empty_area_2 - fourRadii;
    config->under_table_area_3 = config->empty_area_3 - fourRadii;
}

void Engine::releaseTable() {
    // The space first: nothing may reach the objects through it once they are gone.
    ownedSpace_.reset();
    space_ = nullptr;
    objects_.clear();
    balls_.clear();
    cueBall_ = nullptr;
    shapeOrder_.clear();
    pocketPull_.clear();
    pocketContacts_.clear();
    // Space, shapes, bodies is the order of release: the space refers to the shapes, and the
    // shapes refer to the bodies. The engine owns shapes and bodies itself, because freeing a
    // Chipmunk space does not free what was added to it.
    for (cpShape* shape : shapes_) {
        cpShapeFree(shape);
    }
    shapes_.clear();
    for (cpBody* body : bodies_) {
        cpBodyFree(body);
    }
    bodies_.clear();
    // Made by configure and not added to the space, so it is not in bodies_ and needs its own
    // release.
    if (staticBody_ != nullptr) {
        cpBodyFree(staticBody_);
        staticBody_ = nullptr;
    }
}

namespace {

bool finite(cpVect v) { return std::isfinite(v.x) && std::isfinite(v.y); }

constexpr double MAX_TABLE_VALUE = 1e15;

// A position the table can hold: finite also once rounded to 1e-8 (which scales it up first).
// Rounding a finite value and dividing it back keep it finite, so the scaling alone decides:
// checked without rounding, as the step checks every ball several times.
bool holdable(cpVect p) { return std::isfinite(p.x * ROUNDING) && std::isfinite(p.y * ROUNDING); }

// 0 for a finite value, NaN for one that is not: summed over many values, one test then tells
// whether all were finite, without a branch per value.
inline double unlessFinite(double x) { return x - x; }

// The same sum over what Chipmunk's step will check of one ball moving at v and turning at w:
// its velocity and position, and where the step takes them, held as the rounding keeps them;
// its angle after the step's turn with the solver's correction of the last step. (A turn that is
// finite has a finite w, and an angle that is finite after a finite turn was finite before.)
inline double unlessHoldable(const cpBody* body, cpVect v, double w) {
    const cpVect p = chipmunk::getPosition(body);
    const double turn = w * Engine::STEP + body->w_bias * Engine::STEP;
    return ((unlessFinite(v.x * ROUNDING) + unlessFinite(v.y * ROUNDING)) +
            (unlessFinite(p.x * ROUNDING) + unlessFinite(p.y * ROUNDING))) +
           ((unlessFinite((p.x + v.x * Engine::STEP) * ROUNDING) +
             unlessFinite((p.y + v.y * Engine::STEP) * ROUNDING)) +
            (unlessFinite(turn) + unlessFinite(body->a + turn)));
}

// Twice the signed area of a cushion's quadrilateral.
double doubleArea(const TableEdge& e) {
    const double xs[4] = {e.x0, e.x1, e.x2, e.x3};
    const double ys[4] = {e.y0, e.y1, e.y2, e.y3};
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        sum += xs[i] * ys[(i + 1) % 4] - xs[(i + 1) % 4] * ys[i];
    }
    return sum;
}

}  // namespace

// Returns the first reason the table cannot be simulated, or an empty text when it can. The values
// are listed by hand, so a number added to GameConfig goes unchecked until it is added here too.
// The later tests rely on the earlier ones, as the moment is worked out from a mass and radius
// already known to be finite and above zero.
std::string Engine::checkConfig(const GameConfig& c) {
    const double values[] = {c.gravity, c.table_size_0, c.table_size_1, c.breaking_area_0, c.breaking_area_1,
                             c.breaking_area_2, c.breaking_area_3, c.playing_area_0, c.playing_area_1,
                             c.playing_area_2, c.playing_area_3, c.empty_area_0, c.empty_area_1, c.empty_area_2,
                             c.empty_area_3, c.under_table_area_0, c.under_table_area_1, c.under_table_area_2,
                             c.under_table_area_3, c.edge_elasticity, c.edge_friction, c.pocket_elasticity,
                             c.pocket_friction, c.ball_radius, c.ball_mass, c.ball_elasticity, c.ball_friction,
                             c.linear_deceleration, c.ball_table_linear_friction_multiplier, c.angular_deceleration,
                             c.ball_table_angular_friction_multiplier, c.ball_spin_power_ratio,
                             c.ball_spin_energy_loss_ratio, c.lower_gripping_threshold, c.grip_rate,
                             c.max_contact_angular_deceleration, c.ungripped_deceleration_multiplier};
    for (double value : values) {
        if (!std::isfinite(value)) {
            return "a table value is not finite";
        }
        // Far beyond any table (a cloth without bounds in tests is 1e12 wide): products of such
        // values overflow inside Chipmunk's step, which then ends the process on a body it finds
        // insane.
        if (std::fabs(value) > MAX_TABLE_VALUE) {
            return "a table value out of range";
        }
    }
    // Chipmunk asserts on a negative elasticity or friction.
    for (double value : {c.edge_elasticity, c.edge_friction, c.pocket_elasticity, c.pocket_friction, c.ball_elasticity,
                         c.ball_friction}) {
        if (value < 0) {
            return "a negative elasticity or friction";
        }
    }
    if (!(c.ball_radius > 0) || !(c.ball_mass > 0)) {
        return "no ball size or mass (the table's configuration is not loaded)";
    }
    // Chipmunk asserts on a body whose inverse mass or moment is not finite.
    const double moment = cpMomentForCircle(c.ball_mass, 0, c.ball_radius, cpv(0, 0));
    // Being above zero is not enough: a mass of 1e-310 passes that test, but its inverse overflows
    // to infinity. A very small radius can likewise make the moment underflow to zero.
    if (!std::isfinite(1 / c.ball_mass) || !(moment > 0) || !std::isfinite(moment) || !std::isfinite(1 / moment)) {
        return "a ball's mass or moment out of range";
    }
    for (const TableEdge& e : c.table_edges) {
        const double area = doubleArea(e);
        if (!std::isfinite(area) || area == 0) {
            return "a cushion without an area";
        }
    }
    for (const Pocket& p : c.pockets) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.radius) || !std::isfinite(p.rim1x) ||
            !std::isfinite(p.rim1y) || !std::isfinite(p.rim2x) || !std::isfinite(p.rim2y)) {
            return "a pocket value is not finite";
        }
    }
    for (const cpVect& position : c.ball_positions) {
        if (!holdable(position)) {
            return "a rack position is not finite";
        }
    }
    return "";
}

// Setting done_ ends the sub-step loop in play. The false result lets a caller refuse and return
// in one statement. The reason stays until a later hit is accepted or configure checks a table
// again.
bool Engine::refuse(const std::string& reason) {
    refusal_ = reason;
    done_ = true;
    return false;
}

// The old table is released before the new configuration is checked, so after a refusal there is
// no table: space_ and config_ are null, and play makes no sub-steps. The engine keeps the pointer
// and reads through it during the shots, so the configuration must outlive its use here.
bool Engine::configure(GameConfig* config) {
    done_ = false;
    timeAccumulator_ = 0;
    releaseTable();
    config_ = nullptr;
    contactIndex_ = -1;
    pocketedBallNumbers_.clear();
    refusal_ = config ? checkConfig(*config) : "no table configuration";
    if (!refusal_.empty()) {
        return refuse(refusal_);
    }
    // A fresh space numbers its shapes from zero, so Chipmunk's order of collision work is the
    // same for every table built from the same configuration.
    ownedSpace_ = std::make_unique<chipmunk::Space>(
        SOLVER_ITERATIONS,
        chipmunk::Handlers{this, beginForwarder, preSolveForwarder, postSolveForwarder, separateForwarder});
    space_ = ownedSpace_->get();
    staticBody_ = cpBodyNewStatic();
    config_ = config;
    // Worked out and rounded once per table. Changing the two decelerations in the configuration
    // afterwards has no effect until configure runs again.
    linearDecelerationPerStep_ = round8(config->linear_deceleration * STEP);
    angularDecelerationPerStep_ = round8(config->angular_deceleration * STEP);
    for (const TableEdge& edge : config->table_edges) {
        buildCushion(edge);
    }
    for (const Pocket& pocket : config->pockets) {
        buildPocket(pocket);
    }
    contactIndex_ = -1;
    pocketedBallNumbers_.clear();
    pocketContacts_.clear();
    return true;
}

void Engine::buildCushion(const TableEdge& e) {
    const cpVect corners[4] = {cpv(e.x0, e.y0), cpv(e.x1, e.y1), cpv(e.x2, e.y2), cpv(e.x3, e.y3)};
    cpShape* shape = chipmunk::newRoundedQuad(staticBody_, corners, CUSHION_RADIUS);
    shapes_.push_back(shape);
    cpShapeSetElasticity(shape, config_->edge_elasticity);
    cpShapeSetFriction(shape, config_->edge_friction);
    // The side is read from the order of the corners: the first lies below the last and to the
    // right of the second. Corners starting (10,0), (8,0) and ending at y 5 give 0 < 5 and 10 > 8,
    // hence a right edge. Reordering a cushion's corners can therefore change the event a cue ball
    // contact reports.
    const bool rightEdge = e.y0 < e.y3 && e.x0 > e.x1;
    const int types = rightEdge ? PhysicalObject::CUSHION | PhysicalObject::RIGHT_EDGE
                                : PhysicalObject::CUSHION;
    // The object is given no shape, so the code that goes from object to body, as in play and
    // isPocketed, has to test for null first.
    objects_.push_back(std::make_unique<PhysicalObject>(nullptr, types));
    cpShapeSetUserData(shape, objects_.back().get());
    cpSpaceAddShape(space_, shape);
}

// The sensor's radius is the pocket's less the ball's, and two circles touch when their centres
// are as far apart as their radii together. Contact therefore starts when the ball's centre comes
// within the pocket's own radius: with a pocket of 30 and a ball of 12, the sensor is 18 and
// contact starts at 18 + 12 = 30.
void Engine::buildPocket(const Pocket& pocket) {
    cpShape* shape = cpCircleShapeNew(staticBody_, pocket.radius - config_->ball_radius,
                                      cpv(pocket.x, pocket.y));
    shapes_.push_back(shape);
    cpShapeSetElasticity(shape, config_->pocket_elasticity);
    cpShapeSetFriction(shape, config_->pocket_friction);
    // A sensor reports begin and separate but is not solved, so balls run into the pocket instead
    // of bouncing off it.
    cpShapeSetSensor(shape, cpTrue);
    objects_.push_back(std::make_unique<PhysicalObject>(shape, PhysicalObject::POCKET));
    // Taken after the push, so places start at 1 and 0 is left for a shape that is not in the map.
    // pocketContactKey sorts by these places.
    shapeOrder_[shape] = static_cast<int>(objects_.size());
    cpShapeSetUserData(shape, objects_.back().get());
    cpSpaceAddShape(space_, shape);
    generatePocketRims(cpv(pocket.rim1x, pocket.rim1y), cpv(pocket.rim2x, pocket.rim2y),
                       cpv(pocket.x, pocket.y), POCKET_RIM_SEGMENTS);
}

// Lines the pocket's mouth with straight segments along the arc from start to end, going clockwise
// about the centre. It makes n - 1 segments, so n = 4 gives three, and n below 2 gives none. The
// last one runs straight to the given end point, whatever small errors the repeated turning has
// gathered.
void Engine::generatePocketRims(cpVect start, cpVect end, cpVect centre, int n) {
    const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
    const double a1 = std::atan2(end.y - centre.y, end.x - centre.x);
    // Both angles lie between minus and plus half a turn, so their difference can be negative; one
    // full turn brings it back into range. Angles of -3 and 3 give -6, which becomes about 0.283.
    double sweep = a0 - a1;
    if (sweep < 0) {
        sweep += FULL_TURN;
    }
    const double step = sweep / n;
    const double cs = std::cos(step);
    const double sn = std::sin(step);
    if (n < 2) {
        return;
    }
    cpVect p = start;
    for (int m = 1; m <= n - 1; ++m) {
        cpVect q = end;
        if (m != n - 1) {
            // P turned about the centre by minus one step.
            q = cpv(centre.x + (cs * (p.x - centre.x) + sn * (p.y - centre.y)),
                    centre.y + (cs * (p.y - centre.y) - sn * (p.x - centre.x)));
        }
        // Both ends are rounded before use and the next segment starts from the rounded q, so
        // neighbouring segments share the same end point to the bit and leave no gap.
        p = round8(p);
        q = round8(q);
        cpShape* segment = cpSegmentShapeNew(staticBody_, p, q, CUSHION_RADIUS);
        shapes_.push_back(segment);
        cpShapeSetElasticity(segment, config_->pocket_elasticity);
        cpShapeSetFriction(segment, config_->pocket_friction);
        // Without an object a rim raises no events: begin lets the contact through and separate
        // ignores it. The ball still bounces, and its spin and velocity are still handled by
        // preSolve and postSolve.
        cpShapeSetUserData(segment, nullptr);
        cpSpaceAddShape(space_, segment);
        p = q;
    }
}

// Index k is the ball's number, and ball 0 is the cue ball. Needs an accepted configure; otherwise
// the result is empty. A ball other than the cue ball given at exactly (OFF_TABLE, OFF_TABLE)
// still gets its body, shape, object and slot, so numbers and places stay aligned, but it is kept
// out of the space and marked pocketed and removed.
std::vector<PhysicalObject*> Engine::configureBalls(const std::vector<cpVect>& positions,
                                                    const std::vector<QuaternionDouble>& rotations) {
    std::vector<PhysicalObject*> result;
    if (space_ == nullptr || config_ == nullptr) {
        if (refusal_.empty()) {
            refusal_ = "no table";
        }
        return result;
    }
    // The whole list is tested before the first body is made, so a refusal does not leave a
    // partial set of balls behind.
    for (const cpVect& position : positions) {
        if (!holdable(position)) {
            refuse("a ball position is not finite");
            return result;
        }
    }
    for (size_t k = 0; k < positions.size(); ++k) {
        const double mass = config_->ball_mass;
        const double moment = cpMomentForCircle(mass, 0, config_->ball_radius, cpv(0, 0));
        cpBody* body = cpBodyNew(mass, moment);
        cpBodySetPositionUpdateFunc(body, chipmunk::updatePosition);
        bodies_.push_back(body);
        cpBodySetPosition(body, round8(positions[k]));
        cpBodySetVelocity(body, cpv(0, 0));
        const bool absent = k != 0 && positions[k].x == OFF_TABLE && positions[k].y == OFF_TABLE;
        if (!absent) {
            cpSpaceAddBody(space_, body);
        }
        cpShape* shape = cpCircleShapeNew(body, config_->ball_radius, cpv(0, 0));
        shapes_.push_back(shape);
        cpShapeSetElasticity(shape, config_->ball_elasticity);
        cpShapeSetFriction(shape, config_->ball_friction);
        const int types = k == 0 ? PhysicalObject::BALL | PhysicalObject::CUE_BALL : PhysicalObject::BALL;
        objects_.push_back(std::make_unique<PhysicalObject>(shape, types));
        PhysicalObject* object = objects_.back().get();
        object->setProperty(PhysicalObject::PROPERTY_BALL_NUMBER, static_cast<int>(k));
        object->setProperty(PhysicalObject::PROPERTY_CUSHION_STEPS, 0);
        // The list of rotations may be shorter than that of positions; the remaining balls start
        // with the default rotation.
        object->setRotation(k < rotations.size() ? rotations[k] : QuaternionDouble{});
        shapeOrder_[shape] = static_cast<int>(objects_.size());
        // NaN stands for no settled angle yet. It compares unequal to every angle, so the first
        // roundBodyRotation does its work.
        balls_.push_back(BallSlot{object, body, std::nan("")});
        // The slot's place, for the contact handlers (1-based: a body without one holds null).
        cpBodySetUserData(body, reinterpret_cast<cpDataPointer>(static_cast<uintptr_t>(balls_.size())));
        result.push_back(object);
        cpShapeSetUserData(shape, object);
        if (absent) {
            object->setProperty(PhysicalObject::PROPERTY_POCKETED, 1);
            object->setProperty(PhysicalObject::PROPERTY_REMOVED, 1);
        } else {
            cpSpaceAddShape(space_, shape);
        }
        if (k == 0) {
            cueBall_ = object;
        }
    }
    return result;
}

// ---- Strike ----

double Engine::getFriction(double threshold, double rate, double s) {
    const double magnitude = std::fabs(s);
    double g = 1;
    if (magnitude > threshold) {
        g = std::pow(rate, threshold - magnitude);
    }
    return s < 0 ? -g : g;
}

// Splits off the energy that drives the ball forward, by the cosine of the angle between the cue's
// line and the line through the ball's centre. With a level cue, a centre hit (alpha 0) keeps all
// of it, and an alpha of 60 degrees keeps half: 50 of 100. prepareStrike turns what is left into
// spin.
double Engine::calculateEnergyTowardCenterOfMass(double cueAngle, double spinAngle, double alpha,
                                                 double energy) {
    const double a = spinAngle >= 0 ? alpha - cueAngle : cueAngle + alpha;
    return round8(std::fabs(std::cos(a) * energy));
}

// The velocity that spin adds to a ball through the cloth, at right angles to the axis. An axis of
// (0,1,0), a spin of 10 and a radius of 2 give s = 20 and, with full grip, (20, 0). stepOnce and
// the aim correction hold the same formula inline, so a change to one has to be made in the
// others.
cpVect Engine::calculateRotationalLinearVelocity(cpVect, double spin, Vec3Double axis,
                                                 const GameConfig* config) {
    const double s = config->ball_radius * spin;
    const double g = getFriction(config->lower_gripping_threshold, config->grip_rate, s);
    return cpv(round8(axis.y * (s * g)), round8(-(axis.x * (s * g))));
}

// The cue must move into the ball: with the contact at n = (-1,0,0) and the cue along d = (1,0,0)
// the angle is 0 and the hit is valid. A cue that slides along the surface, at exactly a right
// angle, is refused.
bool Engine::isValidHit(Vec3Double n, Vec3Double d) {
    return vec3angle(Vec3Double{-n.x, -n.y, -n.z}, d) < RIGHT_ANGLE;
}

// The strength of an impact for the observers, as a fraction capped at 1. The callers here pass a
// low of 0, so a speed of 300 against a high of 1200 gives 0.25.
float Engine::getHitLevel(cpVect v, double low, double high) {
    const float level = static_cast<float>(length(v) / (high - low));
    return std::min(level, 1.0f);
}

// Turns the cue's force and contact point into travel and spin without touching the engine's
// state, so the aim correction can call it freely. Inputs and intermediate results are rounded to
// 1e-8 along the way, and both the order of the steps and their rounding are part of the result.
// It reads config_ without a test, so the callers check it first.
Engine::Strike Engine::prepareStrike(cpVect force, double cueAngle, double spinRadius,
                                     double spinAngle, double maxSpin) const {
    const double m = config_->ball_mass;
    const double r = config_->ball_radius;
    Strike strike;
    strike.fx = round8(force.x);
    strike.fy = round8(force.y);
    const double ca = round8(cueAngle);
    const double sr = round8(spinRadius);
    const double sa = round8(spinAngle);
    const double ms = round8(maxSpin);
    strike.f2 = strike.fx * strike.fx + strike.fy * strike.fy;
    // For a zero force the bias keeps the factor finite, and the direction comes out as (0, 0)
    // instead of NaN.
    const double inv = 1 / (std::sqrt(strike.f2) + DBL_MIN_BIAS);
    const cpVect dir = cpv(round8(strike.fx * inv), round8(strike.fy * inv));
    // The cue tip's contact point on the unit ball, in the shot's own frame (x along the shot,
    // z up).
    const Vec3Double n{round8(-std::sqrt(1 - sr * sr)), round8(-(sr * std::cos(sa))),
                       round8(sr * std::sin(sa))};
    const double c1 = std::cos(ca);
    const double s1 = std::sin(ca);
    const double q = 1 / (std::sqrt(c1 * c1 + s1 * s1) + DBL_MIN_BIAS);
    const Vec3Double d{round8(c1 * q), 0, -round8(s1 * q)};
    // The length of the force acts as a speed here: energy is half the mass times its square. For
    // a level centre hit, all the energy goes into travel and u returns that speed, so a force of
    // (300, 400) gives a velocity of (300, 400) whatever the mass.
    const double energy = round8((strike.f2 * 0.5) * m);
    const double alpha = round8(std::asin(sr));
    const double towardCentre = calculateEnergyTowardCenterOfMass(ca, sa, alpha, energy);
    const Vec3Double minusN{-n.x, -n.y, -n.z};
    const double phi = round8(vec3angle(minusN, d));
    const double spinEnergy = round8(std::fabs(ms * ((energy - towardCentre) * std::cos(phi))));
    const double u = std::sqrt((towardCentre + towardCentre) / m);
    strike.velocity = cpv(round8(dir.x * u), round8(dir.y * u));
    // The axis is at right angles to the cue's line and the line from the contact point through
    // the centre, built in the shot's frame and then turned to the shot's direction on the table.
    // In a level centre hit the two lines coincide and there is no axis, but the spin energy is
    // zero as well.
    Vec3Double axis = vec3cross(d, minusN);
    rotatexy(&axis, dir);
    strike.axis = cpvround(vec3normalize(axis), ROUNDING);
    // A solid ball's moment of inertia, two fifths of the mass times the radius squared; the spin
    // follows from energy = half the inertia times spin squared.
    const double inertia = round8(r * ((m * 0.4) * r));
    strike.spin = round8(std::sqrt((spinEnergy + spinEnergy) / inertia));
    return strike;
}

// Starts a shot. The counters of the last one are cleared first, even when the strike is then
// refused. The ball itself is written after all the tests have passed, so a refusal leaves it as
// it was. No body velocity is set here: stepOnce derives it from the ball's velocity and spin.
bool Engine::hit(cpVect force, double cueAngle, double spinRadius, double spinAngle, double maxSpin,
                 cpVect cueBallPos) {
    done_ = false;
    edgeContactCount_ = 0;
    contactIndex_ = -1;
    pocketedBallNumbers_.clear();
    if (cueBall_ == nullptr || config_ == nullptr) {
        return refuse(refusal_.empty() ? "no table" : refusal_);
    }
    if (!holdable(cueBallPos) || !finite(force) || !std::isfinite(cueAngle) || !std::isfinite(spinRadius) ||
        !std::isfinite(spinAngle) || !std::isfinite(maxSpin)) {
        return refuse("a strike value is not finite");
    }
    const Strike strike = prepareStrike(force, cueAngle, spinRadius, spinAngle, maxSpin);
    if (!finite(strike.velocity) || !std::isfinite(strike.spin) || !std::isfinite(strike.axis.x) ||
        !std::isfinite(strike.axis.y) || !std::isfinite(strike.axis.z)) {
        return refuse("the strike cannot be simulated");
    }
    refusal_.clear();
    cpBodySetPosition(cpShapeGetBody(cueBall_->getShape()), round8(cueBallPos));
    cueBall_->setLinearVelocity(strike.velocity);
    cueBall_->spinAxis = strike.axis;
    cueBall_->spinSpeed = strike.spin;
    return true;
}

// Tells how far spin bends the cue ball's start away from the force. The result is the cosine and
// sine of the turn from the ball's first velocity to the force, so (1, 0) means no bend. A
// velocity along (1,0) under a force along (0,1) gives (0, 1), a quarter turn counter-clockwise.
cpVect Engine::getAngleBetweenForceAndLinearVelocity(cpVect force, double cueAngle,
                                                     double spinRadius, double spinAngle,
                                                     double maxSpin) const {
    if (config_ == nullptr) {
        return cpv(1, 0);
    }
    const Strike strike = prepareStrike(force, cueAngle, spinRadius, spinAngle, maxSpin);
    if (strike.spin == 0) {
        return cpv(1, 0);
    }
    const double s = strike.spin * config_->ball_radius;
    const double g = getFriction(config_->lower_gripping_threshold, config_->grip_rate, s);
    const cpVect term = cpv(round8(strike.axis.y * (s * g)), round8(-(strike.axis.x * (s * g))));
    const cpVect v = cpv(strike.velocity.x + term.x, strike.velocity.y + term.y);
    const double p = 1 / (std::sqrt(strike.f2) + DBL_MIN_BIAS);
    const cpVect fh = cpv(strike.fx * p, strike.fy * p);
    const double q = 1 / (length(v) + DBL_MIN_BIAS);
    const cpVect vh = cpv(v.x * q, v.y * q);
    return cpv(fh.x * vh.x + fh.y * vh.y, fh.y * vh.x - fh.x * vh.y);
}

// ---- Stepping ----

void Engine::play(float dt) {
    if (space_ != nullptr && config_ != nullptr) {
        // The spin gained per unit of travel speed lost to the cloth, after the loss ratio: a
        // ratio of 0.1 and a radius of 10 give 0.09. stepOnce uses it when it slows a ball down.
        const double k = round8((1 - config_->ball_spin_energy_loss_ratio) / config_->ball_radius);
        const double thr = config_->lower_gripping_threshold;
        const double rate = config_->grip_rate;
        // The spin at which the ball's surface speed reaches the gripping threshold: a threshold
        // of 100 and a radius of 10 give 10.
        const double lim = thr / config_->ball_radius;
        // The accumulator stays in single precision, as every device keeps it: a frame of 0.005
        // in single precision is just below the double step and makes no sub-step on its own.
        timeAccumulator_ = timeAccumulator_ + dt;
        if (static_cast<double>(timeAccumulator_) > STEP) {
            while (!done_) {
                stepOnce(k, thr, rate, lim);
                timeAccumulator_ = static_cast<float>(static_cast<double>(timeAccumulator_) - STEP);
                if (!(static_cast<double>(timeAccumulator_) > STEP)) {
                    break;
                }
            }
        }
    }
    // Objects are notified once per call, after its sub-steps, and also in a call that made none.
    // Once the shot is over, bodies are brought to a stop here, so no leftover speed reaches the
    // next shot.
    for (size_t i = 0; i < objects_.size(); ++i) {
        PhysicalObject* object = objects_[i].get();
        object->notifyObservers();
        if (done_ && object->getShape() != nullptr) {
            cpBody* body = cpShapeGetBody(object->getShape());
            if (body != nullptr && isDynamic(body)) {
                // A refused shot's body may hold what Chipmunk's setter would check and abort on.
                if (refusal_.empty()) {
                    cpBodySetVelocity(body, cpv(0, 0));
                } else {
                    chipmunk::setVelocity(body, cpv(0, 0));
                }
            }
        }
    }
}

// One sub-step: velocities into the bodies, Chipmunk's step, spin and cloth friction, pocketed
// balls, rounding and stopping, then the pocket contacts. Between sub-steps the ball's own linear
// velocity is the one that counts; the body's holds that plus the spin's push and is written
// afresh each time. A contact carries its result back in handleLinearVelocityAfterContact.
void Engine::stepOnce(double k, double thr, double rate, double lim) {
    const double r = config_->ball_radius;
    // A value that is not finite would reach Chipmunk's body checks, which end the process: the
    // shot ends here instead, as refused, before the step and once more after it (the solver's
    // corrections come on top of the velocities).
    double unheld = 0;
    for (const BallSlot& slot : balls_) {
        PhysicalObject* ball = slot.object;
        cpBody* body = slot.body;
        const cpVect v = ball->getLinearVelocity();
        cpVect bodyVelocity = v;
        double angularVelocity = 0;
        if (ball->spinSpeed != 0) {
            const double spin = ball->spinSpeed;
            const Vec3Double& axis = ball->spinAxis;
            const double s = spin * r;
            const double g = getFriction(thr, rate, s);
            // Travel plus the push of the spin. Chipmunk moves and collides the body with this
            // sum, so a ball with backspin can stop and come back.
            bodyVelocity = cpv(round8(axis.y * (s * g)) + v.x, round8(-(axis.x * (s * g))) + v.y);
            angularVelocity = axis.z * spin;
            ball->setProperty(PhysicalObject::PROPERTY_MOVING, 1);
        } else {
            ball->setProperty(PhysicalObject::PROPERTY_MOVING, v.x != 0 || v.y != 0 ? 1 : 0);
        }
        chipmunk::setVelocity(body, bodyVelocity);
        chipmunk::setAngularVelocity(body, angularVelocity);
        unheld += unlessHoldable(body, bodyVelocity, angularVelocity);
    }
    if (!(unheld == 0)) {
        refuse("the shot left the values the table can hold");
        return;
    }
    // Has to come after the velocities are written, since it reads them from the bodies, and
    // before the step, whose handlers use the marks it sets.
    markQuietBalls();
    cpSpaceStep(space_, STEP);
    for (BallSlot& slot : balls_) {
        if (slot.skipped) {
            // What the post-solve handler does for a contact, done for the ones left out: the
            // solver left these bodies as they were, at rest.
            chipmunk::setAngularVelocity(slot.body, 0);
            handleLinearVelocityAfterContact(slot.object->getShape(), r, thr, rate);
        }
        unheld += unlessHoldable(slot.body, chipmunk::getVelocity(slot.body), slot.body->w);
    }
    if (!(unheld == 0)) {
        refuse("the shot left the values the table can hold");
        return;
    }
    // Assumed until a ball proves otherwise below: one that is still rolling or spinning, or a
    // pocketed one that has not yet gone under the table.
    done_ = true;

    for (BallSlot& slot : balls_) {
        PhysicalObject* ball = slot.object;
        if (ball->getProperty(PhysicalObject::PROPERTY_REMOVED) != 0) {
            continue;
        }
        cpShape* shape = ball->getShape();
        cpBody* body = slot.body;
        if (ball->spinSpeed != 0) {
            const double spin = ball->spinSpeed;
            const double speed = length(chipmunk::getVelocity(body));
            double floor = 0;
            double dec = angularDecelerationPerStep_;
            // While slipping, the loss grows with the spin and the floor keeps it from dropping
            // below lim in one go. With lim 10, a loss of 0.5 per sub-step and a multiplier of 3,
            // a spin of 20 loses 0.5 * 3 * 2 = 3 and becomes 17, while a spin of 11 would lose
            // 1.65 and stops at 10. Below that the plain loss applies, down to zero.
            if (speed < spin && spin > lim) {
                // Slipping: the ball spins faster than it travels and loses spin faster.
                floor = lim;
                dec = (angularDecelerationPerStep_ * config_->ungripped_deceleration_multiplier) *
                      (spin / lim);
            }
            ball->setProperty(PhysicalObject::PROPERTY_MOVING, 1);
            double next = 0;
            if (spin > 0) {
                next = spin <= dec + floor ? floor : spin - dec;
            } else {
                next = spin >= -floor - dec ? -floor : spin + dec;
            }
            ball->spinSpeed = next;
            ball->rotation = quaternionDoubleMultiply(
                quaternionDoubleFromAxisAngle(ball->spinAxis, next * STEP), ball->rotation);
        }
        const cpVect v = ball->getLinearVelocity();
        // A pocketed ball is off the cloth and does not slow down this way; its motion is governed
        // by the pull further down.
        if ((v.x != 0 || v.y != 0) && ball->getProperty(PhysicalObject::PROPERTY_POCKETED) == 0) {
            cpVect next = cpv(0, 0);
            // A ball slower than one sub-step's loss stops here; subtracting the loss would turn
            // it round. Otherwise its direction is kept: (3, 4) with a loss of 0.5 has speed 5, is
            // scaled by 4.5 / 5 = 0.9 and becomes (2.7, 3.6).
            if (!(v.x * v.x + v.y * v.y <= linearDecelerationPerStep_ * linearDecelerationPerStep_)) {
                const double speed = length(v);
                const double f = (speed - linearDecelerationPerStep_) / speed;
                next = cpv(round8(v.x * f), round8(v.y * f));
            }
            ball->setLinearVelocity(next);
            // The travel speed lost to the cloth turns into rolling spin.
            Vec3Double o{ball->spinAxis.x * ball->spinSpeed, ball->spinAxis.y * ball->spinSpeed,
                         ball->spinAxis.z * ball->spinSpeed};
            // The gain is added as a vector, so it can cancel backspin or tilt the axis. A ball
            // moving along x that loses 0.5 at k = 0.09 gains 0.045 about the y axis, the one it
            // rolls around. The new spin speed is a length and so not negative; its direction is
            // carried by the axis.
            o.x = o.x - k * (v.y - next.y);
            o.y = k * (v.x - next.x) + o.y;
            ball->spinSpeed = round8(vec3length(o));
            ball->spinAxis = cpvround(vec3normalize(o), ROUNDING);
        }
        if (ball->getProperty(PhysicalObject::PROPERTY_POCKETED) != 0) {
            const cpVect position = chipmunk::getPosition(body);
            // Once its y lies in this band the ball is taken out for good: parked at OFF_TABLE,
            // which isPocketed tests for, and removed from the space. Chipmunk does not allow
            // removal during its step, so this has to wait until the step has returned.
            if (config_->under_table_area_1 <= position.y && position.y <= config_->under_table_area_3) {
                cpBodySetPosition(body, cpv(OFF_TABLE, OFF_TABLE));
                // Removing the shape ends its pocket contact through separate.
                if (cpSpaceContainsShape(space_, shape)) {
                    cpSpaceRemoveShape(space_, shape);
                }
                if (cpSpaceContainsBody(space_, body)) {
                    cpSpaceRemoveBody(space_, body);
                }
                ball->setProperty(PhysicalObject::PROPERTY_REMOVED, 1);
                continue;
            }
            if (position.x == OFF_TABLE && position.y == OFF_TABLE) {
                continue;
            }
            // The pull set by calculateForceTowardPocket points away from the pocket's centre, so
            // it brakes the ball a little in each sub-step and then drives it back. The shot goes
            // on while such a ball is still on its way.
            const cpVect pull = pocketPull_[ball];
            const cpVect lv = ball->getLinearVelocity();
            ball->setLinearVelocity(cpv(lv.x + pull.x, lv.y + pull.y));
            done_ = false;
        }
        if (ball->getProperty(PhysicalObject::PROPERTY_MOVING) != 0) {
            chipmunk::setPosition(body, round8(chipmunk::getPosition(body)));
            slot.settledAngle = chipmunk::roundBodyRotation(body, slot.settledAngle);
            const cpVect bv = chipmunk::getVelocity(body);
            // Tests the body's speed, which includes the push of the spin. A ball that stands
            // still but spins faster than STOP_SPIN keeps the shot going, because its spin may yet
            // set it rolling.
            if (bv.x * bv.x + bv.y * bv.y < STOP_SPEED_SQUARED) {
                chipmunk::setVelocity(body, cpv(0, 0));
                if (ball->spinSpeed < -STOP_SPIN || ball->spinSpeed > STOP_SPIN) {
                    done_ = false;
                }
            } else {
                chipmunk::setVelocity(body, round8(bv));
                done_ = false;
            }
        }
    }

    // A ball counts as settled when it was at rest before the step, took no impulse and has not
    // moved since. markQuietBalls reads this in the next sub-step, so a ball must rest through one
    // full sub-step before its contacts can be left out.
    for (BallSlot& slot : balls_) {
        const cpVect at = chipmunk::getPosition(slot.body);
        const cpVect v = slot.object->getLinearVelocity();
        slot.settled = slot.restingBefore && !slot.loaded && slot.object->spinSpeed == 0 && v.x == 0 &&
                       v.y == 0 && at.x == slot.settledAt.x && at.y == slot.settledAt.y &&
                       slot.object->getProperty(PhysicalObject::PROPERTY_POCKETED) == 0 &&
                       slot.object->getProperty(PhysicalObject::PROPERTY_REMOVED) == 0;
    }

    // A copy: observers run inside and must not disturb the walk.
    const auto contacts = pocketContacts_;
    for (const auto& [key, pair] : contacts) {
        PhysicalObject* ball = objectOf(pair.ball);
        // Runs in each sub-step while ball and pocket touch. The first call pockets the ball;
        // later ones watch for it to get fully inside.
        handleBallPocketed(ball, objectOf(pair.pocket));
        // Sent again in each further sub-step of the contact, so observers must cope with repeats.
        if (ball->isType(PhysicalObject::CUE_BALL)) {
            notifyObservers(EngineEvent::CUE_BALL_POCKETED, nullptr);
        }
    }
}

// ---- Balls standing still ----

Engine::BallSlot* Engine::slotOf(const cpBody* body) {
    const auto place = reinterpret_cast<uintptr_t>(cpBodyGetUserData(body));
    return place == 0 || place > balls_.size() ? nullptr : &balls_[place - 1];
}

// A contact between two balls is solved to nothing when both stand still with nothing stored
// in the contact, overlap by less than the slop, and no impulse reaches either through another
// contact. That holds for a group of balls touching each other when every one of them stood
// still in the last sub-step without any impulse in its contacts, stands at the same place
// now, and no other ball touches the group. Cushions and pockets pass nothing on between
// balls; their contacts are always solved.
void Engine::markQuietBalls() {
    quietPending_ = false;
    for (BallSlot& slot : balls_) {
        const cpBody* body = slot.body;
        const cpVect v = chipmunk::getVelocity(body);
        const cpVect at = chipmunk::getPosition(body);
        // v_bias and w_bias hold the overlap correction of the last solve, which the coming
        // position update would still apply, so a body with either set is about to move.
        slot.restingBefore = v.x == 0 && v.y == 0 && body->w == 0 && body->v_bias.x == 0 &&
                             body->v_bias.y == 0 && body->w_bias == 0 && slot.object->spinSpeed == 0;
        // The place is compared as well because a ball can be moved between two sub-steps, as hit
        // does with the cue ball.
        slot.quiet = slot.settled && slot.restingBefore && at.x == slot.settledAt.x && at.y == slot.settledAt.y;
        slot.loaded = false;
        slot.skipped = false;
        slot.settledAt = at;
        // Set while quiet balls exist whose neighbours have not been looked at. The search in
        // spreadUnrest is put off until a contact needs it and then runs once in the sub-step.
        quietPending_ = quietPending_ || slot.quiet;
    }
}

// Run when the step first finds a contact between two such balls: the bodies have moved to
// where the step finds their contacts, so every ball that is not quiet takes the quiet ones
// it touches out, and those the ones they touch in turn.
void Engine::spreadUnrest() {
    quietPending_ = false;
    // Two radii plus a margin of 1: with a radius of 10, centres up to 21 apart count as touching.
    const double touching = config_->ball_radius * 2 + 1;
    std::vector<cpVect> unrest;
    unrest.reserve(balls_.size());
    for (const BallSlot& slot : balls_) {
        if (!slot.quiet && slot.object->getProperty(PhysicalObject::PROPERTY_REMOVED) == 0) {
            unrest.push_back(chipmunk::getPosition(slot.body));
        }
    }
    // The list grows during the walk, hence the index, and the position is copied because
    // push_back could move the elements. A ball is added at most once, since it stops being quiet
    // when it is, so the walk ends.
    for (size_t i = 0; i < unrest.size(); ++i) {
        const cpVect from = unrest[i];
        for (BallSlot& slot : balls_) {
            if (!slot.quiet) {
                continue;
            }
            const double dx = slot.settledAt.x - from.x;
            const double dy = slot.settledAt.y - from.y;
            if (!(dx * dx + dy * dy >= touching * touching)) {
                slot.quiet = false;
                unrest.push_back(slot.settledAt);
            }
        }
    }
}

// Decides whether the solver can skip this contact. Both balls must be quiet, also after unrest
// has spread from their neighbours, and the contact itself must carry nothing. Cushions and
// pockets have no slot, so their contacts do not pass.
bool Engine::isQuietContact(const cpArbiter* arbiter) {
    const cpBody* a = arbiter->body_a;
    const cpBody* b = arbiter->body_b;
    const BallSlot* slotA = slotOf(a);
    const BallSlot* slotB = slotOf(b);
    // Only ball bodies have a slot.
    if (slotA == nullptr || slotB == nullptr || !slotA->quiet || !slotB->quiet) {
        return false;
    }
    if (quietPending_) {
        spreadUnrest();
        if (!slotA->quiet || !slotB->quiet) {
            return false;
        }
    }
    // The solver's own measure of the overlap, with the impulses the contact carries over.
    const double slop = cpSpaceGetCollisionSlop(space_);
    const cpVect n = arbiter->n;
    const cpVect delta = cpvsub(b->p, a->p);
    for (int i = 0; i < arbiter->count; ++i) {
        const cpContact& contact = arbiter->contacts[i];
        // The gap along the normal, negative for an overlap. With a slop of 0.1, an overlap of
        // 0.05 gives -0.05 + 0.1 >= 0 and can be skipped, while one of 0.2 has to be solved. A NaN
        // fails the test too and goes to the solver.
        const double dist = cpvdot(cpvadd(cpvsub(contact.r2, contact.r1), delta), n);
        if (contact.jnAcc != 0 || contact.jtAcc != 0 || !(dist + slop >= 0)) {
            return false;
        }
    }
    // Tells stepOnce that these two still need what postSolve would have done.
    balls_[slotA - balls_.data()].skipped = true;
    balls_[slotB - balls_.data()].skipped = true;
    return true;
}

// Marks both balls of a contact that passed on an impulse or corrected an overlap. Such a ball
// does not count as settled after this sub-step, even if the forces on it cancelled and it stayed
// where it was.
void Engine::noteImpulses(const cpArbiter* arbiter) {
    bool carried = false;
    for (int i = 0; i < arbiter->count; ++i) {
        const cpContact& contact = arbiter->contacts[i];
        carried = carried || contact.jnAcc != 0 || contact.jtAcc != 0 || contact.jBias != 0 || contact.bias != 0;
    }
    if (!carried) {
        return;
    }
    for (const cpBody* body : {arbiter->body_a, arbiter->body_b}) {
        if (BallSlot* slot = slotOf(body)) {
            slot->loaded = true;
        }
    }
}

// ---- Observers ----

void Engine::addObserver(void* owner, Observer observer) { observers_[owner] = std::move(observer); }

void Engine::removeObserver(void* owner) { observers_.erase(owner); }

void Engine::notifyObservers(EngineEvent event, void* data) {
    // Owners present when the notification starts, in key order; each is looked up again
    // before its call, so one removed meanwhile is skipped and one added waits for the next.
    std::vector<void*> owners;
    owners.reserve(observers_.size());
    for (const auto& entry : observers_) {
        owners.push_back(entry.first);
    }
    for (void* owner : owners) {
        const auto found = observers_.find(owner);
        if (found == observers_.end()) {
            continue;
        }
        // A copy, so an observer that removes itself does not destroy the callback it runs in.
        const Observer callback = found->second;
        callback(event, data);
    }
}

// True once the ball has been parked off the table, which is later than PROPERTY_POCKETED, set
// soon after it first touches the pocket. Balls that were absent from the start count as well.
bool Engine::isPocketed(const PhysicalObject* object) {
    if (object == nullptr || object->getShape() == nullptr) {
        return false;
    }
    const cpVect p = chipmunk::getPosition(cpShapeGetBody(object->getShape()));
    return p.x == OFF_TABLE && p.y == OFF_TABLE;
}

// ---- Contacts ----

void Engine::setContactIndex(const PhysicalObject* a, const PhysicalObject* b) {
    if (contactIndex_ == -1 && a->isType(PhysicalObject::CUE_BALL)) {
        contactIndex_ = b->getProperty(PhysicalObject::PROPERTY_BALL_NUMBER);
    } else if (contactIndex_ == -1 && b->isType(PhysicalObject::CUE_BALL)) {
        contactIndex_ = a->getProperty(PhysicalObject::PROPERTY_BALL_NUMBER);
    }
}

// Built from the ball's number and the order of construction, not from addresses, so the walk over
// pocketContacts_ goes in the same order on each run. begin and separate must form the same key
// for a pair, or its entry would outlive the contact.
Engine::PocketContactKey Engine::pocketContactKey(cpShape* ball, cpShape* pocket) const {
    const auto orderOf = [this](const cpShape* shape) {
        const auto found = shapeOrder_.find(shape);
        return found == shapeOrder_.end() ? 0 : found->second;
    };
    return {objectOf(ball)->getProperty(PhysicalObject::PROPERTY_BALL_NUMBER), orderOf(pocket),
            orderOf(ball)};
}

// Runs when two shapes start to touch. Returning false makes Chipmunk ignore the pair until they
// separate; true lets the contact go on. Contacts are announced to the observers here, while
// pocketing waits until the step is over.
bool Engine::begin(cpArbiter* arbiter) {
    cpShape* shapeA = nullptr;
    cpShape* shapeB = nullptr;
    chipmunk::getShapes(arbiter, &shapeA, &shapeB);
    PhysicalObject* a = objectOf(shapeA);
    PhysicalObject* b = objectOf(shapeB);
    if (a == nullptr || b == nullptr) {
        return true;
    }
    if (isBall(a) && isBall(b) &&
        (a->getProperty(PhysicalObject::PROPERTY_POCKETED) != 0 ||
         b->getProperty(PhysicalObject::PROPERTY_POCKETED) != 0)) {
        // Pocketed balls pass through the others until the pair separates.
        return false;
    }
    cpBody* bodyA = cpShapeGetBody(shapeA);
    cpBody* bodyB = cpShapeGetBody(shapeB);
    // Brings both balls back to values rounded to 1e-8 before the impact is measured and solved.
    // The static body is left alone.
    for (cpBody* body : {bodyA, bodyB}) {
        if (isDynamic(body)) {
            chipmunk::setPosition(body, round8(chipmunk::getPosition(body)));
            chipmunk::setVelocity(body, round8(chipmunk::getVelocity(body)));
        }
    }
    if (isBall(a) && isBall(b)) {
        setContactIndex(a, b);
        const cpVect va = chipmunk::getVelocity(bodyA);
        const cpVect vb = chipmunk::getVelocity(bodyB);
        float level = getHitLevel(cpv(va.x - vb.x, va.y - vb.y), 0, LEVEL_SPEED);
        const bool cue = a->isType(PhysicalObject::CUE_BALL) || b->isType(PhysicalObject::CUE_BALL);
        // The level is passed as the address of a local variable, so an observer that wants to
        // keep it must copy the number.
        notifyObservers(cue ? EngineEvent::CUE_TO_BALL_COLLISION : EngineEvent::BALL_TO_BALL_COLLISION,
                        &level);
    } else if (isCollisionBetween(a, b, PhysicalObject::BALL, PhysicalObject::CUSHION)) {
        ++edgeContactCount_;
        PhysicalObject* ball = isBall(a) ? a : b;
        PhysicalObject* cushion = isBall(a) ? b : a;
        cpBody* ballBody = isBall(a) ? bodyA : bodyB;
        float level = 0;
        // A ball that is already inside a pocket still reports its contact with a cushion, but at
        // level 0.
        if (a->getProperty(PhysicalObject::PROPERTY_IN_POCKET) == 0 &&
            b->getProperty(PhysicalObject::PROPERTY_IN_POCKET) == 0) {
            level = getHitLevel(chipmunk::getVelocity(ballBody), 0, LEVEL_SPEED);
        }
        EngineEvent event = EngineEvent::BALL_TO_TABLE_COLLISION;
        if (ball->isType(PhysicalObject::CUE_BALL)) {
            event = cushion->isType(PhysicalObject::RIGHT_EDGE) ? EngineEvent::CUE_TO_RIGHT_EDGE_COLLISION
                                                                : EngineEvent::CUE_TO_TABLE_COLLISION;
        }
        notifyObservers(event, &level);
    } else if (isCollisionBetween(a, b, PhysicalObject::BALL, PhysicalObject::POCKET)) {
        BallPocketPair pair = isBall(a) ? BallPocketPair{shapeA, shapeB} : BallPocketPair{shapeB, shapeA};
        // Recorded here and worked on at the end of stepOnce. separate removes the entry, also
        // when the ball's shape is taken out of the space.
        pocketContacts_[pocketContactKey(pair.ball, pair.pocket)] = pair;
        notifyObservers(EngineEvent::BALL_POCKETED, &pair);
    }
    return true;
}

// Takes spin from the balls of a contact, in each sub-step it lasts and before the solver changes
// their velocities. Friction and elasticity are the pair's combined values: more friction or less
// elasticity costs more spin. The forwarder does not use the result.
bool Engine::preSolve(cpArbiter* arbiter) {
    const double friction = chipmunk::getFriction(arbiter);
    if (friction == 0) {
        return true;
    }
    cpShape* shapeA = nullptr;
    cpShape* shapeB = nullptr;
    chipmunk::getShapes(arbiter, &shapeA, &shapeB);
    const double f = (friction / chipmunk::getElasticity(arbiter)) / 0.15;
    const cpVect q = chipmunk::getContactPoint(arbiter);
    handleDecelerationOnContact(shapeA, q, f);
    handleDecelerationOnContact(shapeB, q, f);
    return true;
}

void Engine::handleDecelerationOnContact(cpShape* shape, cpVect point, double f) {
    PhysicalObject* ball = objectOf(shape);
    if (!isBall(ball) || ball->spinSpeed == 0) {
        return;
    }
    cpBody* body = cpShapeGetBody(shape);
    const cpVect v = chipmunk::getVelocity(body);
    if (v.x == 0 && v.y == 0) {
        return;
    }
    const double spin = ball->spinSpeed;
    const Vec3Double& axis = ball->spinAxis;
    const cpVect position = chipmunk::getPosition(body);
    const cpVect rel = cpv(position.x - point.x, position.y - point.y);
    const double along = rel.x * v.x + rel.y * v.y;
    const double side = rel.y * v.x - rel.x * v.y;
    const double n = std::sqrt(along * along + side * side);
    // The factor in front of the spin is the cosine of the angle between the ball's travel and the
    // line to the contact. A head-on contact with a spin of 20 and f = 0.5 takes 10; a glancing
    // one takes almost nothing.
    double dec = round8(std::fabs(((along * (1 / (n + DBL_MIN_BIAS))) * spin) * f));
    // A contact of zero elasticity makes f infinite; a glancing contact (along 0) then loses
    // nothing rather than turning the spin into NaN, and any other loses the most one contact
    // step may take (the cap below).
    if (std::isnan(dec)) {
        dec = 0;
    }
    const double ea = rel.y * axis.y + rel.x * axis.x;
    const double eb = rel.x * axis.y - rel.y * axis.x;
    const double el = std::sqrt(eb * eb + ea * ea);
    if (config_->max_contact_angular_deceleration < dec) {
        dec = config_->max_contact_angular_deceleration;
    }
    const double t = eb * (1 / (el + DBL_MIN_BIAS));
    // Applied after the cap, so a contact may take more than the configured maximum, up to twice
    // as much when t is -1.
    if (t < 0) {
        dec = dec * (1 - t);
    }
    // Spin stops at zero and does not change sign: 3 less a loss of 5 becomes 0, and 20 less 5
    // becomes 15.
    if (-dec <= spin && spin <= dec) {
        ball->spinSpeed = 0;
    } else {
        ball->spinSpeed = spin > 0 ? spin - dec : spin + dec;
    }
}

// Pushes out a ball that stays pressed against a cushion. The first five sub-steps of contact are
// merely counted; from the sixth on, the ball is placed exactly one radius from the contact point,
// on the side it is on. With the point at (0,0), a radius of 10 and the centre at (6,0), it goes
// to (10,0). separate resets the count.
void handleBallTableCollision(cpShape* shape, cpVect point, double radius) {
    PhysicalObject* ball = objectOf(shape);
    const int steps = ball->getProperty(PhysicalObject::PROPERTY_CUSHION_STEPS);
    if (steps < 5) {
        ball->setProperty(PhysicalObject::PROPERTY_CUSHION_STEPS, steps + 1);
        return;
    }
    cpBody* body = cpShapeGetBody(shape);
    const cpVect position = chipmunk::getPosition(body);
    const cpVect d = cpv(point.x - position.x, point.y - position.y);
    const double m = 1 / (length(d) + DBL_MIN_BIAS);
    chipmunk::setPosition(body, cpv(point.x - radius * (d.x * m), point.y - radius * (d.y * m)));
}

// Runs after the solver for each contact that was not skipped. It discards the body's turning,
// frees balls held against a cushion, and carries the new velocity back to the balls, where the
// next sub-step reads it.
void Engine::postSolve(cpArbiter* arbiter) {
    const double r = config_->ball_radius;
    cpShape* shapeA = nullptr;
    cpShape* shapeB = nullptr;
    chipmunk::getShapes(arbiter, &shapeA, &shapeB);
    for (cpShape* shape : {shapeA, shapeB}) {
        cpBody* body = cpShapeGetBody(shape);
        if (isDynamic(body)) {
            // The solver's friction turns the bodies, but the spin that counts is kept in spinAxis
            // and spinSpeed, so the body's turning is dropped.
            chipmunk::setAngularVelocity(body, 0);
        }
    }
    PhysicalObject* a = objectOf(shapeA);
    PhysicalObject* b = objectOf(shapeB);
    cpShape* ballShape = nullptr;
    cpShape* cushionShape = nullptr;
    if (isCushion(a)) {
        ballShape = shapeB;
        cushionShape = shapeA;
    } else if (isCushion(b)) {
        ballShape = shapeA;
        cushionShape = shapeB;
    }
    if (ballShape != nullptr && isBall(objectOf(ballShape))) {
        const cpVect q = chipmunk::getBallToRoundedPolygonContactPoint(arbiter, cushionShape, ballShape);
        handleBallTableCollision(ballShape, q, r);
    }
    handleLinearVelocityAfterContact(shapeA, r, config_->lower_gripping_threshold, config_->grip_rate);
    handleLinearVelocityAfterContact(shapeB, r, config_->lower_gripping_threshold, config_->grip_rate);
}

// Turns the body's velocity after a contact back into the ball's travel velocity. For an axis of
// (0,1,0), a spin of 10, a radius of 2 and full grip, the step had added 20 along x, so a body
// moving at 50 leaves a travel of 30. If the push stayed in, the next sub-step would add it a
// second time.
void Engine::handleLinearVelocityAfterContact(cpShape* shape, double radius, double threshold,
                                              double rate) {
    PhysicalObject* ball = objectOf(shape);
    if (!isBall(ball)) {
        return;
    }
    cpBody* body = cpShapeGetBody(shape);
    const cpVect bv = chipmunk::getVelocity(body);
    if (ball->spinSpeed != 0) {
        const double spin = ball->spinSpeed;
        const Vec3Double& axis = ball->spinAxis;
        const double g1 = getFriction(threshold, rate, length(ball->getLinearVelocity()));
        const double sx = spin * (axis.x * radius);
        const double sy = (axis.y * radius) * spin;
        const double g2 = getFriction(threshold, rate, std::sqrt(sx * sx + sy * sy));
        // Takes back the spin term that the step added to the body's velocity.
        ball->setLinearVelocity(cpv(round8(bv.x - (sy * g1) * g2), round8(bv.y + (sx * g1) * g2)));
    } else {
        const cpVect rounded = round8(bv);
        chipmunk::setVelocity(body, rounded);
        ball->setLinearVelocity(rounded);
    }
}

// Ends the bookkeeping of a contact. Shapes without an object have none. Leaving a cushion clears
// the count of pressed sub-steps, so a ball that bounces off quickly does not reach the push-out.
void Engine::separate(cpArbiter* arbiter) {
    cpShape* shapeA = nullptr;
    cpShape* shapeB = nullptr;
    chipmunk::getShapes(arbiter, &shapeA, &shapeB);
    PhysicalObject* a = objectOf(shapeA);
    PhysicalObject* b = objectOf(shapeB);
    if (a == nullptr || b == nullptr) {
        return;
    }
    if (isCollisionBetween(a, b, PhysicalObject::BALL, PhysicalObject::POCKET)) {
        const bool ballFirst = isBall(a);
        pocketContacts_.erase(pocketContactKey(ballFirst ? shapeA : shapeB, ballFirst ? shapeB : shapeA));
    }
    if (isCushion(a)) {
        b->setProperty(PhysicalObject::PROPERTY_CUSHION_STEPS, 0);
    } else if (isCushion(b)) {
        a->setProperty(PhysicalObject::PROPERTY_CUSHION_STEPS, 0);
    }
}

// ---- Pocketing ----

void Engine::handleBallPocketed(PhysicalObject* ball, PhysicalObject* pocket) {
    cpBody* body = cpShapeGetBody(ball->getShape());
    if (ball->getProperty(PhysicalObject::PROPERTY_POCKETED) != 0) {
        if (ball->getProperty(PhysicalObject::PROPERTY_IN_POCKET) == 0) {
            // The offset serves as the pocket's position on the table because the static body
            // stands at the origin, unturned.
            const cpVect centre = cpCircleShapeGetOffset(pocket->getShape());
            const double radius = cpCircleShapeGetRadius(pocket->getShape());
            const cpVect p = chipmunk::getPosition(body);
            const double dx = p.x - centre.x;
            const double dy = p.y - centre.y;
            if (dx * dx + dy * dy < radius * radius) {
                ball->setProperty(PhysicalObject::PROPERTY_IN_POCKET, 1);
            }
        }
        return;
    }
    ball->setProperty(PhysicalObject::PROPERTY_POCKETED, 1);
    pocketedBallNumbers_.push_back(ball->getProperty(PhysicalObject::PROPERTY_BALL_NUMBER));
    float level = getHitLevel(chipmunk::getVelocity(body), 0, LEVEL_SPEED);
    notifyObservers(EngineEvent::BALL_TO_POCKET_COLLISION, &level);
    ball->setLinearVelocity(calculateForceTowardPocket(ball, pocket));
}

// Returns the ball's new velocity toward the pocket's centre and, on the side, stores the pull
// that stepOnce adds in each later sub-step. A ball arriving at 400 leaves at 600 with a pull of
// 400 * 0.005 = 2 the other way, so it would take 300 sub-steps to stop it.
cpVect Engine::calculateForceTowardPocket(PhysicalObject* ball, PhysicalObject* pocket) {
    cpBody* body = cpShapeGetBody(ball->getShape());
    const cpVect centre = cpCircleShapeGetOffset(pocket->getShape());
    const cpVect p = chipmunk::getPosition(body);
    const cpVect d = cpv(centre.x - p.x, centre.y - p.y);
    const double inv = 1 / (length(d) + DBL_MIN_BIAS);
    const cpVect dir = cpv(d.x * inv, d.y * inv);
    const double s = length(chipmunk::getVelocity(body));
    pocketPull_[ball] = cpv((dir.x * s) * -0.005, (dir.y * s) * -0.005);
    // The leaving speed by arrival speed: 450 up to 300, one and a half times as fast up to 600,
    // and 600 beyond that. Arrivals at 200, 500 and 700 leave at 450, 750 and 600, so even a ball
    // that barely reaches the pocket drops in briskly.
    double leaving = 450;
    if (s > 600) {
        leaving = 600;
    } else if (s > 300) {
        leaving = s * 1.5;
    }
    return cpv(dir.x * leaving, dir.y * leaving);
}

}  // namespace pool
