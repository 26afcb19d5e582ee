#pragma once

#include <chipmunk/chipmunk.h>

namespace pool {

// A 3D vector of doubles for spin axes and angular velocities: x and y lie in the table plane,
// z points up out of the table. Plain value; any thread.
struct Vec3Double {
    double x = 0;
    double y = 0;
    double z = 0;
};

// The simulation's fixed rounding: round(c * k) / k per component, halves away from zero.
// The multiplication and the division stay two double operations so that every device agrees.
cpVect cpvround(cpVect v, double k);
Vec3Double cpvround(Vec3Double v, double k);

Vec3Double vec3double(double x, double y, double z);
// Each sum is evaluated in the order written; results are rounded later, so the order matters.
double vec3dot(const Vec3Double& a, const Vec3Double& b);
double vec3length(const Vec3Double& v);
Vec3Double vec3cross(const Vec3Double& a, const Vec3Double& b);
// Unit vector; an exact unit vector and vectors shorter than 2e-37 come back unchanged.
Vec3Double vec3normalize(const Vec3Double& v);
// Angle between a and b in [0, pi]; never exactly 0 (a tiny bias keeps atan2 away from 0/0).
double vec3angle(const Vec3Double& a, const Vec3Double& b);
// Turns x and y of v in place by the rotation (cos, sin) in r; z stays.
void rotatexy(Vec3Double* v, cpVect r);

}  // namespace pool
