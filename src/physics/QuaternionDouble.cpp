/*
 * Builds and combines the quaternions that describe a ball's orientation; a rotation made from an
 * axis and angle is applied by multiplying it with another.
 */
#include "physics/QuaternionDouble.h"

#include <cmath>

namespace pool {

QuaternionDouble quaternionDouble(double x, double y, double z, double w) {
    return QuaternionDouble{x, y, z, w};
}

QuaternionDouble quaternionDoubleFromAxisAngle(Vec3Double axis, double angle) {
    const float h = static_cast<float>(angle * 0.5);
    const double s = static_cast<double>(std::sin(h));
    const double c = static_cast<double>(std::cos(h));
    const Vec3Double n = vec3normalize(axis);
    return QuaternionDouble{s * n.x, s * n.y, s * n.z, c};
}

// Order matters: as rotations, a * b applies b first. The grouping of the sums is significant too,
// since regrouping can change the last bits.
QuaternionDouble quaternionDoubleMultiply(const QuaternionDouble& a, const QuaternionDouble& b) {
    return QuaternionDouble{
        ((a.w * b.x + a.x * b.w) + a.y * b.z) - a.z * b.y, ((a.w * b.y - a.x * b.z) + a.y * b.w) + a.z * b.x,
        ((a.w * b.z + a.x * b.y) - a.y * b.x) + a.z * b.w, ((a.w * b.w - a.x * b.x) - a.y * b.y) - a.z * b.z};
}

}  // namespace pool
