#include "physics/ChipmunkAdapter.h"

#include <chipmunk/chipmunk_structs.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "physics/Vec3Double.h"

namespace pool::chipmunk {

namespace {

cpBool forwardBegin(cpArbiter* arbiter, cpSpace*, cpDataPointer data) {
    auto* handlers = static_cast<Handlers*>(data);
    return handlers->begin(arbiter, handlers->data) ? cpTrue : cpFalse;
}

cpBool forwardPreSolve(cpArbiter* arbiter, cpSpace*, cpDataPointer data) {
    auto* handlers = static_cast<Handlers*>(data);
    correctRoundedPolygonContacts(arbiter);
    return handlers->preSolve(arbiter, handlers->data) ? cpTrue : cpFalse;
}

void forwardPostSolve(cpArbiter* arbiter, cpSpace*, cpDataPointer data) {
    auto* handlers = static_cast<Handlers*>(data);
    handlers->postSolve(arbiter, handlers->data);
}

void forwardSeparate(cpArbiter* arbiter, cpSpace*, cpDataPointer data) {
    auto* handlers = static_cast<Handlers*>(data);
    handlers->separate(arbiter, handlers->data);
}

bool isRoundedPolygon(const cpShape* shape) {
    return shape->klass->type == CP_POLY_SHAPE && cpPolyShapeGetRadius(shape) > 0;
}

// Circles only: the defect concerns circle-to-polygon pairs.
bool isCircle(const cpShape* shape) { return shape->klass->type == CP_CIRCLE_SHAPE; }

// Debian's Chipmunk is built with its debug checks on, and the first space a process makes prints
// the library's debug banner to stdout. The process's first space is made here, before main() and
// before any other thread, with stdout pointing nowhere; every later space prints nothing.
[[maybe_unused]] const bool BANNER_SPENT = [] {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool quiet = saved >= 0 && nowhere >= 0 && dup2(nowhere, STDOUT_FILENO) >= 0;
    cpSpaceFree(cpSpaceNew());
    std::fflush(stdout);
    if (quiet)
        dup2(saved, STDOUT_FILENO);
    if (nowhere >= 0)
        close(nowhere);
    if (saved >= 0)
        close(saved);
    return quiet;
}();

}  // namespace

Space::Space(int iterations, const Handlers& handlers) : space_(cpSpaceNew()), handlers_(handlers) {
    cpSpaceSetIterations(space_, iterations);
    cpSpaceSetGravity(space_, cpv(0, 0));
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space_);
    handler->beginFunc = forwardBegin;
    handler->preSolveFunc = forwardPreSolve;
    handler->postSolveFunc = forwardPostSolve;
    handler->separateFunc = forwardSeparate;
    handler->userData = &handlers_;
}

Space::~Space() { cpSpaceFree(space_); }

cpShape* newRoundedQuad(cpBody* body, const cpVect corners[4], double radius) {
    double twiceArea = 0;
    for (int i = 0; i < 4; ++i) {
        const cpVect a = corners[i];
        const cpVect b = corners[(i + 1) % 4];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    cpVect ordered[4];
    for (int i = 0; i < 4; ++i) {
        // Clockwise corners are reversed about the first one, which stays first.
        ordered[i] = twiceArea >= 0 ? corners[i] : corners[(4 - i) % 4];
    }
    return cpPolyShapeNewRaw(body, 4, ordered, radius);
}

void getShapes(const cpArbiter* arbiter, cpShape** a, cpShape** b) { cpArbiterGetShapes(arbiter, a, b); }

double getFriction(const cpArbiter* arbiter) { return cpArbiterGetFriction(arbiter); }

double getElasticity(const cpArbiter* arbiter) { return cpArbiterGetRestitution(arbiter); }

cpVect getContactPoint(const cpArbiter* arbiter) {
    if (cpArbiterGetCount(arbiter) < 1) {
        return cpv(0, 0);
    }
    const cpVect a = cpArbiterGetPointA(arbiter, 0);
    const cpVect b = cpArbiterGetPointB(arbiter, 0);
    return cpv((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
}

cpVect getBallToRoundedPolygonContactPoint(const cpArbiter* arbiter, cpShape* polygon, cpShape* ball) {
    const cpVect centre = cpBodyGetPosition(cpShapeGetBody(ball));
    if (cpArbiterGetCount(arbiter) < 1) {
        return centre;
    }
    cpShape* a = nullptr;
    cpShape* b = nullptr;
    cpArbiterGetShapes(arbiter, &a, &b);
    const double radius = cpPolyShapeGetRadius(polygon);
    // The polygon's surface point lies one rounding radius off its core point along the normal
    // (which points from a to b); the contact points are the corrected ones.
    const cpVect n = cpArbiterGetNormal(arbiter);
    cpVect core;
    if (polygon == a) {
        const cpVect p = cpArbiterGetPointA(arbiter, 0);
        core = cpv(p.x - n.x * radius, p.y - n.y * radius);
    } else {
        const cpVect p = cpArbiterGetPointB(arbiter, 0);
        core = cpv(p.x + n.x * radius, p.y + n.y * radius);
    }
    const double r = cpCircleShapeGetRadius(ball);
    // The interpolation in the older library's own form: a (1 - t) + b t.
    const double t = r / (r + radius);
    return cpv(centre.x * (1.0 - t) + core.x * t, centre.y * (1.0 - t) + core.y * t);
}

void correctRoundedPolygonContacts(cpArbiter* arbiter) {
    cpShape* a = nullptr;
    cpShape* b = nullptr;
    cpArbiterGetShapes(arbiter, &a, &b);
    const bool polygonFirst = isRoundedPolygon(a) && isCircle(b);
    const bool polygonSecond = isCircle(a) && isRoundedPolygon(b);
    if (!polygonFirst && !polygonSecond) {
        return;
    }
    cpContactPointSet set = cpArbiterGetContactPointSet(arbiter);
    const double twice = 2 * cpPolyShapeGetRadius(polygonFirst ? a : b);
    for (int i = 0; i < set.count; ++i) {
        cpVect& p = polygonFirst ? set.points[i].pointA : set.points[i].pointB;
        const double sign = polygonFirst ? 1.0 : -1.0;
        p = cpv(p.x + sign * set.normal.x * twice, p.y + sign * set.normal.y * twice);
    }
    cpArbiterSetContactPointSet(arbiter, &set);
}

void setVelocity(cpBody* body, cpVect velocity) { body->v = velocity; }

void setAngularVelocity(cpBody* body, double angularVelocity) { body->w = angularVelocity; }

void setPosition(cpBody* body, cpVect position) {
    const cpVect p = body->p = cpvadd(cpTransformVect(body->transform, body->cog), position);
    // The library's transform from position and angle, with the rotation the transform already
    // holds: every change of the angle leaves its sine and cosine there.
    const cpVect rot = cpv(body->transform.a, body->transform.b);
    const cpVect c = body->cog;
    body->transform = cpTransformNewTranspose(rot.x, -rot.y, p.x - (c.x * rot.x - c.y * rot.y), rot.y, rot.x,
                                              p.y - (c.x * rot.y + c.y * rot.x));
}

void updatePosition(cpBody* body, cpFloat dt) {
    const cpVect p = body->p = cpvadd(body->p, cpvmult(cpvadd(body->v, body->v_bias), dt));
    const cpFloat angle = body->a + (body->w + body->w_bias) * dt;
    // The same angle to the bit has the same sine and cosine; a zero of the other sign has not.
    const bool turned = std::memcmp(&angle, &body->a, sizeof angle) != 0;
    body->a = angle;
    const cpVect rot = turned ? cpv(std::cos(angle), std::sin(angle)) : cpv(body->transform.a, body->transform.b);
    const cpVect c = body->cog;
    body->transform = cpTransformNewTranspose(rot.x, -rot.y, p.x - (c.x * rot.x - c.y * rot.y), rot.y, rot.x,
                                              p.y - (c.x * rot.y + c.y * rot.x));
    body->v_bias = cpvzero;
    body->w_bias = 0;
}

void roundBodyRotation(cpBody* body) {
    const cpVect rotation = cpvround(cpBodyGetRotation(body), 100000000.0);
    cpBodySetAngle(body, std::atan2(rotation.y, rotation.x));
}

double roundBodyRotation(cpBody* body, double settled) {
    const double angle = cpBodyGetAngle(body);
    if (angle == settled) {
        return settled;
    }
    roundBodyRotation(body);
    // A rounding does not always leave its own result unchanged (the rounded vector is not of
    // unit length), so only an angle that came through one unchanged counts as settled.
    const double rounded = cpBodyGetAngle(body);
    return rounded == angle ? rounded : std::nan("");
}

}  // namespace pool::chipmunk
