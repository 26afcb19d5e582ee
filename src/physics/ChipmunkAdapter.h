#pragma once

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>

namespace pool::chipmunk {

// The few Chipmunk calls whose form changed between the library generations the game has run
// on, in one place, so that the engine reads the same on either. Used on the GUI thread
// (or the server's simulation thread), like the space they touch.

using BeginFunc = bool (*)(cpArbiter* arbiter, void* data);
using PreSolveFunc = bool (*)(cpArbiter* arbiter, void* data);
using PostSolveFunc = void (*)(cpArbiter* arbiter, void* data);
using SeparateFunc = void (*)(cpArbiter* arbiter, void* data);

// What the space's one default collision handler forwards to. All four functions must be given;
// every pair of shapes goes through them. The pre-solve forwarder first corrects the contact
// points of rounded polygons (see correctRoundedPolygonContacts).
struct Handlers {
    void* data = nullptr;
    BeginFunc begin = nullptr;
    PreSolveFunc preSolve = nullptr;
    PostSolveFunc postSolve = nullptr;
    SeparateFunc separate = nullptr;
};

// Owns a space with the given solver iterations and zero gravity, and the handlers its default
// collision handler forwards to. A fresh space numbers its shapes from zero. The bodies and
// shapes added to it stay the caller's.
class Space {
  public:
    Space(int iterations, const Handlers& handlers);
    ~Space();
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

    cpSpace* get() const { return space_; }

  private:
    cpSpace* space_;
    Handlers handlers_;
};

// A polygon of four corners with a rounding radius. The corners may come in either winding;
// they are handed to the library counter-clockwise, starting from the same corner.
cpShape* newRoundedQuad(cpBody* body, const cpVect corners[4], double radius);

// The arbiter's two shapes in the order the arbiter reports them (swap already undone).
void getShapes(const cpArbiter* arbiter, cpShape** a, cpShape** b);
double getFriction(const cpArbiter* arbiter);
double getElasticity(const cpArbiter* arbiter);
// The first contact point: the middle between the two surface points.
cpVect getContactPoint(const cpArbiter* arbiter);
// The first contact point of a ball (a circle) against a rounded polygon, as the library
// generation the table was tuned on reports it: on the line from the ball's centre to the
// polygon's nearest core point, at the fraction r / (r + rounding radius) of the way from the
// centre. The library shipped here reports the two surface points instead; the push-out of a
// ball held against a cushion is defined on this point. The ball's centre when no contact.
cpVect getBallToRoundedPolygonContactPoint(const cpArbiter* arbiter, cpShape* polygon, cpShape* ball);

// Works around the circle-to-rounded-polygon defect of the library release the system ships:
// the polygon's contact point lies on the wrong side of its rounding radius, so the contact
// distance comes out larger by twice the radius and an overlapping ball is never pushed out.
// Moves that point by twice the radius along the normal. No effect on other pairs.
void correctRoundedPolygonContacts(cpArbiter* arbiter);

// A dynamic body's velocity, angular velocity and position written as the library's setters write
// them, but without waking the body (nothing on the table sleeps: the space never lets bodies
// fall asleep) and without the library's debug checks of the body, which cost more than the
// sub-step's own arithmetic. setPosition keeps the body's rotation.
void setVelocity(cpBody* body, cpVect velocity);
// A body's position and velocity as the library's getters read them (the position through the
// body's transform), inline: the sub-step reads every ball's several times.
inline cpVect getPosition(const cpBody* body) { return cpTransformPoint(body->transform, cpvzero); }
inline cpVect getVelocity(const cpBody* body) { return body->v; }
void setAngularVelocity(cpBody* body, double angularVelocity);
void setPosition(cpBody* body, cpVect position);

// A ball body's step of its position and angle, as the library's own integrates them (position
// by velocity and the solver's correction, then the angle, then the transform, the corrections
// cleared), but with the sine and cosine of an angle that did not change kept from the transform
// rather than computed again, and without the library's debug checks of the body (the engine
// checks the values it hands over itself). Set on each ball with cpBodySetPositionUpdateFunc.
void updatePosition(cpBody* body, cpFloat dt);

// Rounds the body's rotation vector to 1e-8. Chipmunk keeps the rotation as an angle, so the
// rounded vector is written back as its angle; balls are circles about their centre, so the
// rotation never changes a contact.
void roundBodyRotation(cpBody* body);
// The same, for a ball whose rotation has come back to the angle that one rounding left unchanged
// the last time (`settled`, NaN for none): that rounding would change nothing again, so it is
// skipped. Returns the new settled angle.
double roundBodyRotation(cpBody* body, double settled);

}  // namespace pool::chipmunk
