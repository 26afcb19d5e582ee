#include "core/Kinematics.h"

#include <cmath>

#include "engine/base/Log.h"

namespace pool {

// The expressions keep the grouping and order of operations they are specified with: the fling
// of the scroll layer and the coin toss rely on these exact single-precision results.

float aFromSTU(float s, float t, float u) {
    return (s - t * u) * 2 / t / t;
}
float aFromSTV(float s, float t, float v) {
    return (t * v - s) * 2 / t / t;
}
float aFromSUV(float s, float u, float v) {
    return (v * v - u * u) * 0.5f / s;
}
float aFromTUV(float t, float u, float v) {
    return (v - u) / t;
}

float sFromATU(float a, float t, float u) {
    return t * u + a * t * t * 0.5f;
}
float sFromATV(float a, float t, float v) {
    return t * v + a * t * t * -0.5f;
}
float sFromAUV(float a, float u, float v) {
    return (v * v - u * u) * 0.5f / a;
}
float sFromTUV(float t, float u, float v) {
    return (u + v) * t * 0.5f;
}

float tFromASU(float a, float s, float u) {
    // The sum under the root in single precision, the rest in double, rounded once at the end.
    const float underRoot = 2 * a * s + u * u;
    return static_cast<float>((-static_cast<double>(u) + std::sqrt(static_cast<double>(underRoot))) /
                              static_cast<double>(a));
}

float tFromASV(float a, float s, float v) {
    const float d = std::sqrt(v * v - 2 * a * s);
    return a > 0 ? (v + d) / a : (v - d) / a;
}

float tFromAUV(float a, float u, float v) {
    return (v - u) / a;
}
float tFromSUV(float s, float u, float v) {
    return 2 * s / (u + v);
}

float uFromAST(float a, float s, float t) {
    return (s + a * t * t * -0.5f) / t;
}
float uFromASV(float a, float s, float v) {
    return std::sqrt(v * v - 2 * a * s);
}
float uFromATV(float a, float t, float v) {
    return v - a * t;
}
float uFromSTV(float s, float t, float v) {
    return 2 * s / t - v;
}

float vFromAST(float a, float s, float t) {
    return (a * t * t * 0.5f + s) / t;
}
float vFromASU(float a, float s, float u) {
    return std::sqrt(2 * a * s + u * u);
}
float vFromATU(float a, float t, float u) {
    return a * t + u;
}
float vFromSTU(float s, float t, float u) {
    return 2 * s / t - u;
}

std::vector<float> solveCurve(const std::vector<float>& xs, const std::vector<float>& ys) {
    const size_t n = xs.size();
    if (ys.size() < n) {
        engine::log("solveCurve: %zu x values but only %zu y values", n, ys.size());
        return {};
    }

    // Augmented Vandermonde matrix: x^0 ... x^(n-1), then y. Powers in double, stored as float.
    // A false positive of GCC 12 at -O3: n, the size of an existing vector, is far below the
    // largest allocation.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Walloc-size-larger-than="
#endif
    std::vector<std::vector<float>> rows(n, std::vector<float>(n + 1));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    for (size_t i = 0; i < n; ++i) {
        for (size_t p = 0; p < n; ++p)
            rows[i][p] =
                p == 0 ? 1.0f
                       : static_cast<float>(std::pow(static_cast<double>(xs[i]), static_cast<double>(p)));
        rows[i][n] = ys[i];
    }

    // Gauss-Jordan without row exchanges: a zero pivot is not detected (equal x values).
    for (size_t j = 0; j < n; ++j) {
        const float pivot = rows[j][j];
        for (float& entry : rows[j]) entry /= pivot;
        for (size_t k = 0; k < n; ++k) {
            if (k == j)
                continue;
            const float factor = rows[k][j];
            for (size_t c = 0; c <= n; ++c) rows[k][c] -= factor * rows[j][c];
        }
    }

    std::vector<float> coefficients;
    coefficients.reserve(n);
    for (const auto& row : rows) coefficients.push_back(row[n]);
    return coefficients;
}

}  // namespace pool
