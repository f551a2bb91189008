/*
 * Builds the matrices the desktop GL and GLU would, column-major in floats. Each constructor
 * starts from identity or from a double array that fromDoubles narrows, and the renderer
 * multiplies them onto its stack tops with operator*. Perspective and ortho compute in double and
 * lookAt in float, as GLU does. normalMatrix derives, from the modelview top, the 3 x 3 block the
 * shader applies to normals.
 */
#include "render/webgl/matrix4.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

Matrix4 Matrix4::identity() {
    Matrix4 r;
    r(0, 0) = r(1, 1) = r(2, 2) = r(3, 3) = 1.0f;
    return r;
}

Matrix4 Matrix4::fromDoubles(const double (&columnMajor)[16]) {
    Matrix4 r;
    // Each double is rounded to float only here, after the factors were computed in double.
    for (int i = 0; i < 16; ++i) r.m[size_t(i)] = float(columnMajor[i]);
    return r;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            // Row of a times column of b, so a * b applies b to a vector first: multiplying a
            // translation onto the current matrix moves in the object's local frame.
            for (int k = 0; k < 4; ++k) sum += a(row, k) * b(k, column);
            r(row, column) = sum;
        }
    }
    return r;
}

Matrix4 translation(float x, float y, float z) {
    Matrix4 r = Matrix4::identity();
    r(0, 3) = x;
    r(1, 3) = y;
    r(2, 3) = z;
    return r;
}

Matrix4 rotation(float angleDegrees, float x, float y, float z) {
    const float s = float(std::sin(double(angleDegrees) * kPi / 180.0));
    const float c = float(std::cos(double(angleDegrees) * kPi / 180.0));
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero axis leaves the matrix unchanged, as glRotatef does.
    if (length <= 1.0e-4f) return Matrix4::identity();
    // The axis is normalised, so 90 degrees about (0, 0, 2) equals 90 degrees about (0, 0, 1): s =
    // 1, c = 0, giving r(0, 1) = -1 and r(1, 0) = 1.
    x /= length;
    y /= length;
    z /= length;
    const float oneMinusC = 1.0f - c;
    Matrix4 r = Matrix4::identity();
    r(0, 0) = x * x * oneMinusC + c;
    r(0, 1) = x * y * oneMinusC - z * s;
    r(0, 2) = x * z * oneMinusC + y * s;
    r(1, 0) = y * x * oneMinusC + z * s;
    r(1, 1) = y * y * oneMinusC + c;
    r(1, 2) = y * z * oneMinusC - x * s;
    r(2, 0) = x * z * oneMinusC - y * s;
    r(2, 1) = y * z * oneMinusC + x * s;
    r(2, 2) = z * z * oneMinusC + c;
    return r;
}

Matrix4 scaling(float x, float y, float z) {
    Matrix4 r = Matrix4::identity();
    r(0, 0) = x;
    r(1, 1) = y;
    r(2, 2) = z;
    return r;
}

Matrix4 perspective(double fovYDegrees, double aspect, double zNear, double zFar) {
    // Half the field of view in radians: a fovY of 90 gives 45 degrees, so the cotangent is 1 and
    // m[0] is 1 / aspect.
    const double radians = fovYDegrees / 2.0 * kPi / 180.0;
    const double depth = zFar - zNear;
    const double sine = std::sin(radians);
    // GLU leaves the matrix alone for a degenerate frustum.
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) return Matrix4::identity();
    const double cotangent = std::cos(radians) / sine;
    double m[16] = {};
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    // With w = -z (from m[11]), eye depth -zNear maps to -1 and -zFar maps to 1 after the division
    // by w.
    m[10] = -(zFar + zNear) / depth;
    m[11] = -1.0;
    m[14] = -2.0 * zNear * zFar / depth;
    return Matrix4::fromDoubles(m);
}

Matrix4 ortho2D(double left, double right, double bottom, double top) {
    // glOrtho with near -1 and far 1.
    double m[16] = {};
    m[0] = 2.0 / (right - left);
    m[5] = 2.0 / (top - bottom);
    m[10] = -1.0;
    // m[12] and m[13] are the translation column. For left 0 and right 640 the scale is 2/640 and
    // the offset -1, so x = 0 maps to -1 and x = 640 maps to 1.
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[15] = 1.0;
    return Matrix4::fromDoubles(m);
}

namespace {

void normalise(float (&v)[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is returned as it is rather than divided by zero.
    if (length == 0.0f) return;
    for (float& c : v) c /= length;
}

void cross(const float (&a)[3], const float (&b)[3], float (&out)[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

Matrix4 lookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ, double upX,
               double upY, double upZ) {
    // GLU works in float here: the axes are float vectors.
    float forward[3] = {float(centreX - eyeX), float(centreY - eyeY), float(centreZ - eyeZ)};
    float up[3] = {float(upX), float(upY), float(upZ)};
    normalise(forward);
    float side[3];
    // side is forward cross up. up is then rebuilt as side cross forward, so the three axes are
    // unit length and mutually perpendicular even when the given up is not.
    cross(forward, up, side);
    normalise(side);
    cross(side, forward, up);
    Matrix4 r = Matrix4::identity();
    for (int column = 0; column < 3; ++column) {
        r(0, column) = side[column];
        r(1, column) = up[column];
        // The camera looks down negative z, so the third row holds the negated forward axis.
        r(2, column) = -forward[column];
    }
    // The translation is applied first, moving the eye to the origin before the rotation.
    return r * translation(float(-eyeX), float(-eyeY), float(-eyeZ));
}

std::array<float, 9> normalMatrix(const Matrix4& mv) {
    const double a = mv(0, 0), b = mv(0, 1), c = mv(0, 2);
    const double d = mv(1, 0), e = mv(1, 1), f = mv(1, 2);
    const double g = mv(2, 0), h = mv(2, 1), i = mv(2, 2);
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // A singular block returns all nine zeros.
    if (det == 0.0) return {};
    // The inverse's transpose is the cofactor matrix over the determinant;
    // stored column-major, cofactor (r, c) lands at c * 3 + r.
    const double cof[3][3] = {{e * i - f * h, -(d * i - f * g), d * h - e * g},
                              {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                              {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    std::array<float, 9> out{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) out[size_t(column * 3 + row)] = float(cof[row][column] / det);
    return out;
}
