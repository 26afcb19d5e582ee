/*
 * Provides the shared constants and maths for 2D affine transforms, geometry read from text,
 * quaternions and 4x4 matrices. Products of transforms, quaternions and matrices all apply the
 * right operand first. Matrices are stored column by column, with the translation in elements 12
 * to 14. Text that does not hold the expected count of finite numbers yields the zero value of its
 * type, so a caller cannot tell it from real zeros.
 */
#include "engine/base/Types.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace engine {

const Vec2 Vec2::ZERO{0, 0};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};
const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const AffineTransform AffineTransform::IDENTITY{};

// Applies o first, then this transform, so o's offset passes through this one's linear part:
// scaling by 2 after a move of (3, 0) gives an offset of (6, 0).
AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    AffineTransform r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A transform that flattens an axis, such as a zero scale, cannot be undone; identity is
    // returned in place of a division by zero.
    if (det == 0) return IDENTITY;
    float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The offset is the negated translation taken through the inverted linear part: scale 2 with
    // tx = 6 gives -12 / 4 = -3.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Rect AffineTransform::apply(const Rect& rect) const {
    // Rotation or skew can make any corner the extreme one, so all four are mapped. The result is
    // the upright bounding box: a unit square turned by 45 degrees becomes about 1.41 wide.
    Vec2 p[4] = {apply(Vec2(rect.getMinX(), rect.getMinY())), apply(Vec2(rect.getMaxX(), rect.getMinY())),
                 apply(Vec2(rect.getMinX(), rect.getMaxY())), apply(Vec2(rect.getMaxX(), rect.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

namespace {
// Reads every number of a brace form in order: "{{1,2},{3,4}}" gives 1 2 3 4.
std::vector<float> numbersOf(const std::string& text) {
    std::vector<float> out;
    const char* s = text.c_str();
    while (*s) {
        if (*s == '-' || *s == '+' || *s == '.' || (*s >= '0' && *s <= '9')) {
            char* end = nullptr;
            float v = std::strtof(s, &end);
            // A lone sign or dot looks like the start of a number but parses as nothing; stepping
            // over it keeps the loop from hanging.
            if (end == s) {
                ++s;
                continue;
            }
            out.push_back(v);
            s = end;
        } else {
            ++s;
        }
    }
    return out;
}

// "nan" and overflowing numbers make a form malformed (zeros), never a NaN position.
bool allFinite(const std::vector<float>& numbers, size_t count) {
    // The count must match exactly, so "{1,2,3}" read as a point gives zero and not its first two
    // numbers.
    if (numbers.size() != count) return false;
    for (float v : numbers)
        if (!std::isfinite(v)) return false;
    return true;
}
}  // namespace

Vec2 pointFromString(const std::string& text) {
    auto n = numbersOf(text);
    return allFinite(n, 2) ? Vec2(n[0], n[1]) : Vec2::ZERO;
}

Size sizeFromString(const std::string& text) {
    auto n = numbersOf(text);
    return allFinite(n, 2) ? Size(n[0], n[1]) : Size::ZERO;
}

Rect rectFromString(const std::string& text) {
    auto n = numbersOf(text);
    return allFinite(n, 4) ? Rect(n[0], n[1], n[2], n[3]) : Rect::ZERO;
}

}  // namespace engine

// ---- 3D ----

namespace engine {

const Vec3 Vec3::ZERO{0, 0, 0};

// The axis is not normalised here: it must have length 1, or the result is not a unit quaternion,
// which rotate and createRotation rely on.
Quaternion Quaternion::fromAxisAngle(const Vec3& axis, float radians) {
    float half = radians / 2;
    float s = std::sin(half);
    return Quaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

Quaternion Quaternion::fromEulerDegrees(const Vec3& degrees) {
    constexpr float toRadians = 3.14159265358979323846f / 180;
    Quaternion qx = fromAxisAngle(Vec3(1, 0, 0), degrees.x * toRadians);
    Quaternion qy = fromAxisAngle(Vec3(0, 1, 0), degrees.y * toRadians);
    Quaternion qz = fromAxisAngle(Vec3(0, 0, 1), degrees.z * toRadians);
    // Turns about x first, then y, then z; rotations do not commute, so another order gives
    // another orientation.
    return qz * qy * qx;
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
    return Quaternion(w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                      w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z);
}

Vec3 Quaternion::rotate(const Vec3& v) const {
    // v' = v + 2w(q × v) + 2 q × (q × v)
    Vec3 q(x, y, z);
    auto cross = [](const Vec3& a, const Vec3& b) {
        return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    // Holding the doubled product lets both terms share it. For a quarter turn about z and v = (1,
    // 0, 0), t is about (0, 1.41, 0) and the result is (0, 1, 0).
    Vec3 t = cross(q, v) * 2;
    return v + t * w + cross(q, t);
}

const Mat4 Mat4::IDENTITY{};

Mat4 Mat4::createRotation(const Quaternion& q) {
    // The doubled components put the factor 2 of the rotation formula into every product below.
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, xy = q.x * y2, xz = q.x * z2;
    const float yy = q.y * y2, yz = q.y * z2, zz = q.z * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Mat4 r;
    r.m[0] = 1 - (yy + zz), r.m[1] = xy + wz, r.m[2] = xz - wy;
    r.m[4] = xy - wz, r.m[5] = 1 - (xx + zz), r.m[6] = yz + wx;
    r.m[8] = xz + wy, r.m[9] = yz - wx, r.m[10] = 1 - (xx + yy);
    return r;
}

Mat4 Mat4::createTranslation(const Vec3& t) {
    Mat4 r;
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
    return r;
}

Mat4 Mat4::createScale(const Vec3& s) {
    Mat4 r;
    r.m[0] = s.x, r.m[5] = s.y, r.m[10] = s.z;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            // Row r of column c sits at c * 4 + r, so this multiplies a row of this matrix by a
            // column of o.
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    return r;
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
    // Takes the point's fourth coordinate as 1 and does not divide by a resulting one, so the
    // bottom row (elements 3, 7, 11 and 15) has no effect.
    return Vec3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

bool Mat4::isIdentity() const {
    return *this == IDENTITY;
}

bool Mat4::operator==(const Mat4& o) const {
    // Compares exactly, without tolerance: a matrix a rounding error away from identity is not
    // identity, and one holding a NaN does not even equal itself.
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i]) return false;
    return true;
}

}  // namespace engine
