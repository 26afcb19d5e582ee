/*
 * Plain double arithmetic on 3D vectors, free of shared state; the angle is built from the cross
 * product, its length and the dot product.
 */
#include "physics/Vec3Double.h"

#include <cmath>

namespace pool {

namespace {

// The single-precision constants the maths has always used, widened to double.
constexpr double NORMALIZE_MIN_LENGTH = static_cast<double>(2e-37f);
constexpr double ANGLE_BIAS = static_cast<double>(1e-37f);

}  // namespace

Vec3Double vec3double(double x, double y, double z) {
    return Vec3Double{x, y, z};
}

double vec3dot(const Vec3Double& a, const Vec3Double& b) {
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

double vec3length(const Vec3Double& v) {
    return std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
}

Vec3Double vec3cross(const Vec3Double& a, const Vec3Double& b) {
    return Vec3Double{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3Double vec3normalize(const Vec3Double& v) {
    const double s = (v.x * v.x + v.y * v.y) + v.z * v.z;
    if (s == 1.0) {
        return v;
    }
    // For (3, 4, 0) s is 25, l is 5 and k is 0.2. A zero vector has l = 0 and leaves below, before
    // the division.
    const double l = std::sqrt(s);
    if (l < NORMALIZE_MIN_LENGTH) {
        return v;
    }
    const double k = 1.0 / l;
    return Vec3Double{v.x * k, v.y * k, v.z * k};
}

double vec3angle(const Vec3Double& a, const Vec3Double& b) {
    return std::atan2(vec3length(vec3cross(a, b)) + ANGLE_BIAS, vec3dot(a, b));
}

void rotatexy(Vec3Double* v, cpVect r) {
    // Both results are worked out before either is stored, because y still needs the old v->x.
    const double x = r.x * v->x - r.y * v->y;
    const double y = r.y * v->x + r.x * v->y;
    v->x = x;
    v->y = y;
}

}  // namespace pool
