#pragma once

#include <array>

// A 4 x 4 matrix of floats in column-major order, as OpenGL keeps its matrix
// stacks: element (row r, column c) is m[c * 4 + r]. Built and multiplied the
// way the desktop GL and GLU build theirs (factors computed in double,
// products in float), so the two renderers place vertices alike.
struct Matrix4 {
    std::array<float, 16> m{};

    static Matrix4 identity();
    static Matrix4 fromDoubles(const double (&columnMajor)[16]);

    float operator()(int row, int column) const { return m[column * 4 + row]; }
    float& operator()(int row, int column) { return m[column * 4 + row]; }

    friend Matrix4 operator*(const Matrix4& a, const Matrix4& b);
};

// The matrices of glTranslatef, glRotatef (angle in degrees about any axis),
// glScalef, gluPerspective and gluOrtho2D, and gluLookAt's rotation and
// translation as one matrix.
Matrix4 translation(float x, float y, float z);
Matrix4 rotation(float angleDegrees, float x, float y, float z);
Matrix4 scaling(float x, float y, float z);
Matrix4 perspective(double fovYDegrees, double aspect, double zNear, double zFar);
Matrix4 ortho2D(double left, double right, double bottom, double top);
Matrix4 lookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ, double upX,
               double upY, double upZ);

// What normals are multiplied by: the inverse transpose of the upper-left
// 3 x 3 block, column-major. A singular block gives zeros.
std::array<float, 9> normalMatrix(const Matrix4& modelview);
