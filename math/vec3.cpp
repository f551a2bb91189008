/*
 * Implements Vec3's arithmetic: each operation that makes a new vector widens its operands to
 * double, combines them there, and rounds every component to float once through rounded; the
 * in-place forms assign such a result back to this vector.
 */
#include "math/vec3.h"

#include <cmath>

// Expressions are formed in double and rounded once when stored, as the
// generators that share these operations expect.

Vec3& Vec3::clear() { return set(0.0f, 0.0f, 0.0f); }

Vec3& Vec3::set(float ax, float ay, float az) {
    x = ax;
    y = ay;
    z = az;
    return *this;
}

Vec3& Vec3::assign(const Vec3& v) { return set(v.x, v.y, v.z); }

static Vec3 rounded(double x, double y, double z) { return {float(x), float(y), float(z)}; }

Vec3 Vec3::add(const Vec3& v) const { return rounded(double(x) + v.x, double(y) + v.y, double(z) + v.z); }

Vec3 Vec3::subtract(const Vec3& v) const { return rounded(double(x) - v.x, double(y) - v.y, double(z) - v.z); }

Vec3 Vec3::scaled(float s) const { return rounded(double(x) * s, double(y) * s, double(z) * s); }

// One reciprocal formed in double multiplies each component, which can round differently from
// three divisions; an s of zero gives infinities, or NaN for zero components.
Vec3 Vec3::divided(float s) const {
    double r = 1.0 / s;
    return rounded(x * r, y * r, z * r);
}

// Negating a float is exact, so this skips the double step.
Vec3 Vec3::negated() const { return {-x, -y, -z}; }

Vec3 Vec3::cross(const Vec3& v) const {
    return rounded(double(y) * v.z - double(z) * v.y, double(z) * v.x - double(x) * v.z,
                   double(x) * v.y - double(y) * v.x);
}

float Vec3::length() const {
    double sum = double(x) * x + double(y) * y + double(z) * z;
    return float(std::sqrt(sum));
}

Vec3& Vec3::addInPlace(const Vec3& v) { return assign(add(v)); }

Vec3& Vec3::scaleInPlace(float s) { return assign(scaled(s)); }

Vec3& Vec3::normalise() {
    float len = length();
    if (len == 0.0f) return clear();
    double r = 1.0 / len;
    return assign(rounded(x * r, y * r, z * r));
}
