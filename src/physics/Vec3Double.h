#pragma once

#include <chipmunk/chipmunk.h>

#include <cmath>

namespace pool {

// A 3D vector of doubles for spin axes and angular velocities: x and y lie in the table plane,
// z points up out of the table. Plain value; any thread.
struct Vec3Double {
    double x = 0;
    double y = 0;
    double z = 0;
};

// std::round exactly (halves away from zero, the sign of a zero kept, whole values, infinities
// and NaN as they are), inline and without a branch on the fraction, which no predictor guesses:
// the simulation rounds a few hundred values a step. Below 2^52 the truncation through a 64-bit
// integer is exact and so is the fraction left; from 2^52 up every double is whole.
inline double roundHalfAway(double x) {
    const double magnitude = std::fabs(x);
    if (!(magnitude < 4503599627370496.0)) {
        return x;
    }
    const double whole = static_cast<double>(static_cast<long long>(magnitude));
    return std::copysign(whole + static_cast<double>(magnitude - whole >= 0.5), x);
}

// The simulation's fixed rounding: round(c * k) / k per component, halves away from zero.
// The multiplication and the division stay two double operations so that every device agrees.
inline double roundTo(double c, double k) { return roundHalfAway(c * k) / k; }
inline cpVect cpvround(cpVect v, double k) { return cpv(roundTo(v.x, k), roundTo(v.y, k)); }
inline Vec3Double cpvround(Vec3Double v, double k) {
    return Vec3Double{roundTo(v.x, k), roundTo(v.y, k), roundTo(v.z, k)};
}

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
