#include "render/vector.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

void Normalize(CVector& v) {
    // The sum stays in float; only the root is taken in double.
    const float sumOfSquares = v.x * v.x + v.y * v.y + v.z * v.z;
    float length = static_cast<float>(std::sqrt(static_cast<double>(sumOfSquares)));
    // Dividing by 1 keeps a zero vector, such as the normal of collinear points, from turning into
    // NaN.
    if (length == 0.0f) length = 1.0f;
    v.x /= length;
    v.y /= length;
    v.z /= length;
}

void PlaneNormal(const float points[9], CVector& normal) {
    const CVector p0(points[0], points[1], points[2]);
    const CVector p1(points[3], points[4], points[5]);
    const CVector p2(points[6], points[7], points[8]);
    const CVector u = p0 - p1;
    const CVector w = p1 - p2;
    normal = Cross(u, w);
    Normalize(normal);
}

void ShadowMatrix(const float points[9], float lx, float ly, float lz, float matrix[16]) {
    CVector n;
    PlaneNormal(points, n);
    // The plane's offset is taken from the third point.
    const float plane[4] = {n.x, n.y, n.z, -(n.x * points[6] + n.y * points[7] + n.z * points[8])};
    // A directional light: its homogeneous w is 0.
    const float light[4] = {lx, ly, lz, 0.0f};
    const float dot = Dot(n, CVector(lx, ly, lz));
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            const float diagonal = row == column ? dot : 0.0f;
            matrix[4 * column + row] = diagonal - light[row] * plane[column];
        }
    }
}

void SeedRandom() { std::srand(static_cast<unsigned>(std::time(nullptr))); }
