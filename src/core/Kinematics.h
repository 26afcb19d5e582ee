#pragma once

#include <vector>

namespace pool {

// Motion with constant acceleration and polynomial curve fitting, used to plan flings, spins and
// stops. Each helper is named by the quantity it returns, "From", and the quantities it takes, in
// argument order: s displacement, u initial speed, v final speed, a acceleration, t time. A
// negative value under a square root gives NaN, never an error. Pure functions; any thread.

float aFromSTU(float s, float t, float u);
float aFromSTV(float s, float t, float v);
float aFromSUV(float s, float u, float v);
float aFromTUV(float t, float u, float v);

float sFromATU(float a, float t, float u);
float sFromATV(float a, float t, float v);
float sFromAUV(float a, float u, float v);
float sFromTUV(float t, float u, float v);

// The + root: the elapsed time while the final speed is not negative.
float tFromASU(float a, float s, float u);
// For a > 0 the time when the initial speed is not positive; otherwise the time of a
// deceleration from a non-negative initial speed.
float tFromASV(float a, float s, float v);
float tFromAUV(float a, float u, float v);
float tFromSUV(float s, float u, float v);

float uFromAST(float a, float s, float t);
// A magnitude (the non-negative root).
float uFromASV(float a, float s, float v);
float uFromATV(float a, float t, float v);
float uFromSTV(float s, float t, float v);

float vFromAST(float a, float s, float t);
// A magnitude (the non-negative root).
float vFromASU(float a, float s, float u);
float vFromATU(float a, float t, float u);
float vFromSTU(float s, float t, float u);

// Coefficients c0 ... c(n-1), n = xs.size(), of y = c0 + c1·x + ... + c(n-1)·x^(n-1) through the
// points (xs[i], ys[i]). Two equal x values give non-finite coefficients. When ys holds fewer
// values than xs there is no curve to fit: the result is empty and the fault is logged.
std::vector<float> solveCurve(const std::vector<float>& xs, const std::vector<float>& ys);

}  // namespace pool
