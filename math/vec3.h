#pragma once

// Three single-precision floats: positions, directions, normals and the rows
// of convolution kernels. Operations that make a new vector leave both
// operands unchanged.
struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    Vec3& clear();
    Vec3& set(float ax, float ay, float az);
    Vec3& assign(const Vec3& v);

    Vec3 add(const Vec3& v) const;
    Vec3 subtract(const Vec3& v) const;  // this minus v
    Vec3 scaled(float s) const;
    Vec3 divided(float s) const;  // multiplies by one reciprocal
    Vec3 negated() const;
    Vec3 cross(const Vec3& v) const;  // right-handed, this on the left
    float length() const;             // sum of squares formed in double

    Vec3& addInPlace(const Vec3& v);
    Vec3& scaleInPlace(float s);
    Vec3& normalise();  // a zero vector stays zero instead of turning NaN

    bool operator==(const Vec3&) const = default;
};
