#pragma once

#include "physics/Vec3Double.h"

namespace pool {

// A ball's drawn orientation as a quaternion of doubles: x, y, z and the scalar part w.
// The identity is (0, 0, 0, 1). Plain value; any thread.
struct QuaternionDouble {
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 1;
};

QuaternionDouble quaternionDouble(double x, double y, double z, double w);
// The half angle and its sine and cosine are taken in single precision, as every device does.
QuaternionDouble quaternionDoubleFromAxisAngle(Vec3Double axis, double angle);
// The Hamilton product a * b.
QuaternionDouble quaternionDoubleMultiply(const QuaternionDouble& a, const QuaternionDouble& b);

}  // namespace pool
