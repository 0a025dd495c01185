#pragma once
// Small geometry: a three-float vector, normals and planar shadow matrices, and the same vector
// in double precision for the proofs about what a quad's pixels sample.

struct CVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    CVector() = default;
    CVector(float px, float py, float pz) : x(px), y(py), z(pz) {}
};

inline CVector operator-(const CVector& a, const CVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline CVector Cross(const CVector& a, const CVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Three doubles, where float's rounding would blur a decision (a texel against a pixel).
struct Vector3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vector3d() = default;
    Vector3d(double px, double py, double pz) : x(px), y(py), z(pz) {}
};

inline Vector3d operator+(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3d operator-(const Vector3d& a, const Vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3d operator*(const Vector3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector3d operator/(const Vector3d& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
inline double Dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3d Cross(const Vector3d& a, const Vector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Scales v to unit length in place; a zero vector stays zero.
void Normalize(CVector& v);
// The unit normal of the plane through three points (nine floats: p0, p1, p2).
void PlaneNormal(const float points[9], CVector& normal);
// Column-major matrix that flattens geometry onto the plane through the three points,
// as lit from the direction (lx, ly, lz) by a light infinitely far away.
void ShadowMatrix(const float points[9], float lx, float ly, float lz, float matrix[16]);
// c = a b, 4 x 4, column-major, summed in the precision of T.
template <class T>
void MultiplyMatrices(const T a[16], const T b[16], T c[16]) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            T sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            c[column * 4 + row] = sum;
        }
}
// Seeds the standard library's generator with the current time.
void SeedRandom();
