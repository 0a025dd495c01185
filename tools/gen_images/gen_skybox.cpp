// Writes the five sky box faces (bitmaps 105 top, 104 -z, 108 +z, 109 -x, 110 +x) from one
// sky seen from the camera's start, so that neighbouring faces agree along their shared
// edges: each texel's colour depends only on the world point it covers on the box.
// The texture corners are the ones the sky box puts on its faces; the texels at s = 0 and
// s = 1 (and t) lie exactly on the box's edges, which the faces clamp to.
//
// Usage: gen_skybox <resources folder>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "image.h"
#include "procedural.h"
#include "tools/generator_main.h"

namespace {

using gen::Colour;

struct V3 {
    double x, y, z;
};
V3 Normalised(V3 v) {
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The box as the scene places it: centre (0, 210, 0), 4000 on a side.
constexpr V3 kLo{-2000, -1790, -2000}, kHi{2000, 2210, 2000};
// The sky is seen from the camera's start; the box is so large that moving about the island
// changes the view of it very little.
constexpr V3 kEye{0, 47, 0};
// The sun stands high behind the start view's right shoulder (towards -x); it lights the
// clouds and warms the sky there but shows no disc.
const V3 kSun = Normalised({-1.0, 1.25, 0.12});

struct Corner {
    V3 p;
    double s, t;
};
struct Face {
    int id;
    const char* file;
    int width, height;
    std::array<Corner, 4> corners;
};

std::array<Face, 5> Faces() {
    const V3 lo = kLo, hi = kHi;
    return {{
        {105,
         "sky_top.dib",
         510,
         510,
         {{{{hi.x, hi.y, lo.z}, 0, 1},
           {{hi.x, hi.y, hi.z}, 0, 0},
           {{lo.x, hi.y, hi.z}, 1, 0},
           {{lo.x, hi.y, lo.z}, 1, 1}}}},
        {104,
         "sky_minus_z.dib",
         510,
         510,
         {{{{hi.x, lo.y, lo.z}, 1, 0},
           {{hi.x, hi.y, lo.z}, 1, 1},
           {{lo.x, hi.y, lo.z}, 0, 1},
           {{lo.x, lo.y, lo.z}, 0, 0}}}},
        {108,
         "sky_plus_z.dib",
         510,
         511,
         {{{{lo.x, lo.y, hi.z}, 1, 0},
           {{lo.x, hi.y, hi.z}, 1, 1},
           {{hi.x, hi.y, hi.z}, 0, 1},
           {{hi.x, lo.y, hi.z}, 0, 0}}}},
        {109,
         "sky_minus_x.dib",
         509,
         511,
         {{{{lo.x, hi.y, lo.z}, 1, 1},
           {{lo.x, hi.y, hi.z}, 0, 1},
           {{lo.x, lo.y, hi.z}, 0, 0},
           {{lo.x, lo.y, lo.z}, 1, 0}}}},
        {110,
         "sky_plus_x.dib",
         510,
         510,
         {{{{hi.x, lo.y, lo.z}, 0, 0},
           {{hi.x, lo.y, hi.z}, 1, 0},
           {{hi.x, hi.y, hi.z}, 1, 1},
           {{hi.x, hi.y, lo.z}, 0, 1}}}},
    }};
}

// The world point at (s, t) of a face: each corner weighs in by how near (s, t) is to its own.
V3 PointOnFace(const Face& face, double s, double t) {
    V3 p{0, 0, 0};
    for (const Corner& c : face.corners) {
        const double w = (c.s > 0.5 ? s : 1 - s) * (c.t > 0.5 ? t : 1 - t);
        p = {p.x + w * c.p.x, p.y + w * c.p.y, p.z + w * c.p.z};
    }
    return p;
}

// Cloud density (0 .. 1) on a layer 700 units above the eye, where the ray meets it.
double CloudDensity(double x, double z, int octaves) {
    const double warp = gen::Fbm2(x / 2600, z / 2600, 3, 91) - 0.5;
    const double n = gen::Fbm2(x / 900 + warp * 1.5, z / 900 - warp * 1.2, octaves, 97);
    const double cover = gen::Fbm2(x / 5000 + 7.3, z / 5000 - 2.1, 2, 93);  // clear and cloudy stretches
    return gen::SmoothStep(0.58 - 0.16 * cover, 0.74 - 0.16 * cover, n);
}

Colour SkyColour(V3 d) {
    const double up = d.y;
    const double sun = std::max(0.0, Dot(d, kSun));
    const Colour zenith{34, 92, 184}, high{70, 138, 214}, horizon{196, 214, 226}, below{176, 194, 204};
    Colour c;
    if (up >= 0) {
        c = gen::Mix(horizon, high, gen::SmoothStep(0.0, 0.28, up));
        c = gen::Mix(c, zenith, gen::SmoothStep(0.28, 0.95, up));
    } else {
        c = gen::Mix(horizon, below, gen::SmoothStep(0.0, 0.08, -up));
    }
    // A broad warm brightening towards the sun, soft enough that no disc shows.
    c = gen::Mix(c, Colour{236, 236, 220}, 0.3 * std::pow(sun, 14));

    if (up > 0.004) {
        const double reach = 700 / up;  // distance to the cloud layer along the ray
        const double x = kEye.x + d.x * reach, z = kEye.z + d.z * reach;
        // Fewer octaves far away, where the detail would only shimmer.
        const int octaves = reach < 3000 ? 6 : reach < 9000 ? 5 : 4;
        const double density = CloudDensity(x, z, octaves);
        if (density > 0) {
            // Lit from the sun's side: thinner towards the sun means a brighter cloud.
            const double towards = CloudDensity(x + kSun.x * 220, z + kSun.z * 220, 4);
            const double light = gen::Clamp01(0.7 + (density - towards) * 0.9 + 0.15 * sun);
            const Colour shade{164, 176, 194}, lit{252, 252, 250};
            Colour cloud = gen::Mix(shade, lit, light);
            // Far clouds melt into the haze of the horizon.
            const double haze = gen::SmoothStep(0.02, 0.25, up);
            cloud = gen::Mix(horizon, cloud, 0.35 + 0.65 * haze);
            c = gen::Mix(c, cloud, density * (0.25 + 0.75 * gen::SmoothStep(0.004, 0.08, up)));
        }
    }
    return c;
}

gen::Image PaintFace(const Face& face) {
    gen::Image image(face.width, face.height);
    for (int row = 0; row < face.height; ++row)
        for (int x = 0; x < face.width; ++x) {
            const double s = static_cast<double>(x) / (face.width - 1);
            const double t = 1 - static_cast<double>(row) / (face.height - 1);  // row 0 is the top
            const V3 p = PointOnFace(face, s, t);
            image.At(x, row) = gen::ToRgba(SkyColour(Normalised({p.x - kEye.x, p.y - kEye.y, p.z - kEye.z})));
        }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::GeneratorMain(argv[0], argc >= 2, "<resources folder>", [&] {
        const std::filesystem::path out = std::filesystem::path(argv[1]) / "images";
        for (const Face& face : Faces()) gen::WriteFile(out / face.file, gen::EncodeDib24(PaintFace(face)));
        return 0;
    });
}
