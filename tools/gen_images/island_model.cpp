#include "island_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>

#include "palm_pictures.h"
#include "procedural.h"

namespace island {
namespace {

constexpr int kLattice = kSamples / kStep;  // 57 drawn samples per side, 0 .. 448
constexpr double kPi = 3.14159265358979323846;
const Vec3 kLight{1000, 1000, 1000};  // the sun's direction for every planar shadow

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// ---- The scene's elements, as the scene places them --------------------------------------

struct Palm {
    Vec3 position;  // lower left corner of the picture; the trunk stands 10 units to the right
    std::array<Vec3, 3> ground;
};
const Palm kPalms[] = {
    {{50, 29.4, 50}, {{{50, 31.8, 50}, {30, 35.4, 50}, {30, 35.4, 80}}}},
    {{0, 37.5, 0}, {{{5, 37.2, -7}, {-20, 34, 0}, {-20, 34, 30}}}},
    {{-30, 33.4, 45}, {{{-30, 33.5, 45}, {-50, 32.2, 45}, {-50, 32.2, 55}}}},
};
constexpr double kPalmWidth = 20, kPalmHeight = 30;

struct Crate {
    Vec3 centre;
    double half;  // half the side
    std::array<Vec3, 3> ground;
};
const Crate kCrates[] = {
    {{65, 28.4, 65}, 2, {{{90, 27.8, 50}, {35, 31.7, 10}, {30, 24.2, 90}}}},
    {{75, 25.8, 70}, 1, {{{60, 26.95, 60}, {30, 29.05, 60}, {30, 25.69, 90}}}},
    {{90, 28, 10}, 2, {{{90, 21.4, 50}, {35, 36.3, 10}, {30, 27.2, 90}}}},
};

// The raft: deck centre (10, 35, 100) before the whole raft is turned 6 degrees about the
// world x axis; the deck is 24 x 20, the beams' bottoms 1 below it, the mast 19 high.
const Vec3 kRaftCentre{10, 35, 100};
const std::array<Vec3, 3> kRaftGround{{{5, 26.3, 90}, {10, 24.8, 100}, {15, 24.8, 90}}};
Vec3 TiltRaft(Vec3 p) {
    const double a = 6 * kPi / 180;
    return {p.x, p.y * std::cos(a) - p.z * std::sin(a), p.y * std::sin(a) + p.z * std::cos(a)};
}

// ---- What the ground must meet ----------------------------------------------------------

enum class Kind { Foot, Shadow, UnderDeck };
struct Sample {
    double x, z;    // world position
    double target;  // the foot's, bottom's or shadow plane's height there
    Kind kind;
    int element;
    double share = 1;     // this sample's part of its element's samples of the same kind
    double emphasis = 1;  // less where the start view cannot see it
    double lowest = 1e9;  // a foot may rest as low as this, where its own shadow plane lies lower
    double slack = 0.15;  // and this much lower still
};

// Feet may sink a little but not float; shadows must stay on or just above the ground;
// the deck must clear the ground.
struct Interval {
    double lo, hi, weight;
};
Interval Allowed(const Sample& s) {
    switch (s.kind) {
        case Kind::Foot: return {std::min(s.target, s.lowest) - s.slack, s.target + 0.8, 400 * s.share * s.emphasis};
        // Ground over the plane hides the shadow outright (it fails the depth test).
        case Kind::Shadow: return {s.target - 0.9, s.target - 0.005, 200 * s.share};
        case Kind::UnderDeck: return {-1e9, s.target - 0.3, 4000 * s.share};
    }
    return {};
}

// The palm pictures' opaque texels: these are what throw the shadow (the shadow pass keeps
// texels whose alpha is above about two thirds).
const gen::Image& PalmPicture(int palm) {
    static const gen::Image round = gen::PaintPalm(gen::PalmOfKindOne());
    static const gen::Image bowed = gen::PaintPalm(gen::PalmOfKindTwo());
    return palm == 0 ? bowed : round;  // the first palm is of kind 2, the others of kind 1
}

const char* const kElementNames[] = {"palm 1", "palm 2", "palm 3", "crate 1", "crate 2", "crate 3", "raft"};

std::vector<Sample> ElementSamples() {
    std::vector<Sample> samples;
    for (int i = 0; i < 3; ++i) {
        const Palm& palm = kPalms[i];
        samples.push_back({palm.position.x + kPalmWidth / 2, palm.position.z, palm.position.y, Kind::Foot, i});
        const Plane plane = PlaneThrough(palm.ground[0], palm.ground[1], palm.ground[2]);
        const gen::Image& picture = PalmPicture(i);
        for (int y = 0; y < picture.Height(); y += 2)
            for (int x = 0; x < picture.Width(); x += 2) {
                if (picture.At(x, y).a != 255) continue;
                const double u = (x + 0.5) / picture.Width(), v = 1 - (y + 0.5) / picture.Height();
                const Vec3 p{palm.position.x + u * kPalmWidth, palm.position.y + v * kPalmHeight, palm.position.z};
                const Vec3 s = ProjectShadow(p, plane, kLight);
                samples.push_back({s.x, s.z, s.y, Kind::Shadow, i});
            }
    }
    for (int i = 0; i < 3; ++i) {
        const Crate& crate = kCrates[i];
        const double h = crate.half, bottom = crate.centre.y - h;
        const Plane plane = PlaneThrough(crate.ground[0], crate.ground[1], crate.ground[2]);
        for (int a = -2; a <= 2; ++a)
            for (int b = -2; b <= 2; ++b) {
                if (std::abs(a) != 2 && std::abs(b) != 2) continue;  // the bottom's outline
                // The camera starts at the origin, so it sees the -x and -z bottom edges.
                const bool seen = a == -2 || b == -2;
                // Where the crate's own shadow plane lies under its bottom, the ground follows the
                // plane so that the shadow shows, and the crate stands that little bit proud.
                const double x = crate.centre.x + a * h / 2, z = crate.centre.z + b * h / 2;
                samples.push_back(
                    {x, z, bottom, Kind::Foot, 3 + i, 1, seen ? 1.0 : 0.3, plane.HeightAt(x, z), seen ? 0.15 : 0.3});
            }
        for (int a = -4; a <= 4; ++a)
            for (int b = -4; b <= 4; ++b)
                for (int c = -4; c <= 4; ++c) {
                    const Vec3 p{crate.centre.x + a * h / 4, crate.centre.y + b * h / 4, crate.centre.z + c * h / 4};
                    const Vec3 s = ProjectShadow(p, plane, kLight);
                    if (std::abs(s.x - crate.centre.x) < h && std::abs(s.z - crate.centre.z) < h) continue;
                    samples.push_back({s.x, s.z, s.y, Kind::Shadow, 3 + i});
                }
    }
    const Vec3 c = kRaftCentre;
    for (double bx : {c.x - 11, c.x - 10, c.x - 9, c.x + 9, c.x + 10, c.x + 11})
        for (double z = c.z - 10; z <= c.z + 10; z += 2.5) {
            const Vec3 p = TiltRaft({bx, c.y - 1, z});
            samples.push_back({p.x, p.z, p.y, Kind::Foot, 6});
        }
    for (double x = c.x - 12; x <= c.x + 12; x += 2)
        for (double z = c.z - 10; z <= c.z + 10; z += 2) {
            const Vec3 p = TiltRaft({x, c.y, z});
            samples.push_back({p.x, p.z, p.y, Kind::UnderDeck, 6});
        }
    const Plane raftPlane = PlaneThrough(kRaftGround[0], kRaftGround[1], kRaftGround[2]);
    const Vec3 deckNear = TiltRaft({0, c.y, c.z - 10}), deckFar = TiltRaft({0, c.y, c.z + 10});
    auto raftShadow = [&](Vec3 raftPoint) {
        const Vec3 s = ProjectShadow(TiltRaft(raftPoint), raftPlane, kLight);
        // Under the deck the deck itself hides the shadow.
        if (s.x > c.x - 12 && s.x < c.x + 12 && s.z > deckNear.z && s.z < deckFar.z) return;
        samples.push_back({s.x, s.z, s.y, Kind::Shadow, 6});
    };
    for (double y = 0; y <= 19; y += 1) raftShadow({c.x, c.y + y, c.z - 3});  // the mast
    for (int i = 0; i <= 22; i += 2)                                          // the flag
        for (int j = 0; j <= 22; j += 2) {
            const double lx = i / 5.0 - 4.5, ly = j / 5.0 - 4.5;
            raftShadow({c.x + std::sin(i * 8 * kPi / 180), c.y + 19 + ly, c.z - 7.7 - lx});
        }
    std::map<std::pair<int, Kind>, int> counts;
    for (const Sample& s : samples) ++counts[{s.element, s.kind}];
    for (Sample& s : samples) s.share = 1.0 / counts[{s.element, s.kind}];
    return samples;
}

// ---- The island's shape before fitting --------------------------------------------------

// Ground height of the open island: a dome, flat on top and steepening outwards (by about
// 0.2 per unit where the crates stand),
// a beach where it crosses the tidal band, then a shelf down to a shallow sea floor.
double Dome(double x, double z) {
    const double angle = std::atan2(z, x);
    const double r = std::hypot(x, z);
    // A coastline that wanders: the radius swells and shrinks with the bearing.
    const double wobble =
        1 + 0.04 * std::sin(2 * angle + 0.9) + 0.05 * std::sin(3 * angle - 0.9) + 0.03 * std::sin(5 * angle + 2.1);
    const double d = r / wobble;
    // The dome carries the palms and crates; past them the beach runs out more gently.
    const double dome = 37.6 - 0.00616 * std::pow(d, 1.65);
    const double beach = 23.1 - 0.14 * (d - 110);
    const double land = gen::Lerp(dome, beach, gen::SmoothStep(100, 125, d));
    const double seaFloor = 1.5;
    double h = gen::Lerp(land, seaFloor, gen::SmoothStep(150, 200, d));
    // Gentle rolls on the land only, none on the sea floor.
    const double rolls = (gen::Fbm2(x / 70 + 3.1, z / 70 - 1.7, 3, 7) - 0.5) * 2.4;
    h += rolls * gen::SmoothStep(175, 125, d);
    return h;
}

// Local ground planes that carry the elements and their shadows, blended over the dome.
struct Patch {
    Vec3 from, to;  // a capsule from the element to the far end of its shadow
    double radius;
    Plane plane;
    double feather = 18;  // how far beyond the radius the plane gives way to the dome
};

double DistanceToSegment(double x, double z, Vec3 a, Vec3 b) {
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double len2 = dx * dx + dz * dz;
    const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0, 1.0) : 0;
    return std::hypot(x - (a.x + t * dx), z - (a.z + t * dz));
}

std::vector<Patch> ElementPatches() {
    std::vector<Patch> patches;
    for (const Palm& palm : kPalms) {
        const Vec3 trunk{palm.position.x + kPalmWidth / 2, 0, palm.position.z};
        patches.push_back({{trunk.x - 3, 0, trunk.z - 3},
                           {trunk.x - 24, 0, trunk.z - 24},
                           11,
                           PlaneThrough(palm.ground[0], palm.ground[1], palm.ground[2])});
    }
    for (const Crate& crate : kCrates) {
        const Vec3 centre{crate.centre.x, 0, crate.centre.z};
        patches.push_back({centre,
                           {centre.x - 4, 0, centre.z - 4},
                           crate.half + 4,
                           PlaneThrough(crate.ground[0], crate.ground[1], crate.ground[2])});
    }
    // The raft's beds: a bed along the tilted beams under the deck, and the shadow plane over
    // the stretch where the mast and flag throw their shadow.
    const Vec3 back = TiltRaft({kRaftCentre.x, kRaftCentre.y - 0.6, kRaftCentre.z - 10});
    const Vec3 front = TiltRaft({kRaftCentre.x, kRaftCentre.y - 0.6, kRaftCentre.z + 10});
    const Plane bed = PlaneThrough({0, back.y, back.z}, {20, back.y, back.z}, {10, front.y, front.z});
    // Across the deck's width; the bed gives way soon in front so the beach can fall off.
    const double middle = (back.z + front.z) / 2;
    patches.push_back({{kRaftCentre.x - 6, 0, middle}, {kRaftCentre.x + 6, 0, middle}, 11, bed, 14});
    patches.push_back({{4, 0, 96}, {-10, 0, 82}, 6, PlaneThrough(kRaftGround[0], kRaftGround[1], kRaftGround[2])});
    return patches;
}

double ShapedHeight(double x, double z, const std::vector<Patch>& patches) {
    const double dome = Dome(x, z);
    double strongest = 0, weightSum = 0, planeSum = 0;
    for (const Patch& p : patches) {
        const double dist = DistanceToSegment(x, z, p.from, p.to);
        const double w = gen::SmoothStep(p.radius + p.feather, p.radius, dist);
        if (w <= 0) continue;
        strongest = std::max(strongest, w);
        weightSum += w;
        planeSum += w * p.plane.HeightAt(x, z);
    }
    if (weightSum <= 0) return dome;
    return gen::Lerp(dome, planeSum / weightSum, strongest);
}

// ---- Fitting the drawn samples -----------------------------------------------------------

constexpr int kMaxDrawn = 37;  // 38 belongs to one sample off the drawn grid, the summit
constexpr int kBorderMax = 3;

struct Fit {
    std::vector<Sample> samples;
    std::vector<double> shaped;  // smooth height per lattice point
    std::map<int, std::vector<int>> samplesOfVertex;
};

int VertexKey(int i, int j) { return j * kLattice + i; }

double SampleCost(const HeightField& field, const Sample& s) {
    const Interval allowed = Allowed(s);
    const double g = field.DrawnHeight(s.x, s.z);
    const double miss = std::max({0.0, allowed.lo - g, g - allowed.hi});
    return allowed.weight * miss * miss + 0.01 * s.share * std::abs(g - s.target);
}

double VertexCost(const HeightField& field, const Fit& fit, int i, int j) {
    double cost = 0;
    const auto it = fit.samplesOfVertex.find(VertexKey(i, j));
    if (it != fit.samplesOfVertex.end())
        for (int index : it->second) cost += SampleCost(field, fit.samples[static_cast<std::size_t>(index)]);
    // Stay close to the smooth shape, and bend no more than it must: the second differences
    // of the drawn samples through this one, along x and along z.
    const double own = field.At(i * kStep, j * kStep);
    const double drift = own - fit.shaped[static_cast<std::size_t>(VertexKey(i, j))];
    cost += 0.05 * drift * drift;
    auto drawn = [&](int a, int b) { return static_cast<double>(field.At(a * kStep, b * kStep)); };
    for (int c = -1; c <= 1; ++c) {
        const int x = i + c, z = j + c;
        if (x >= 1 && x + 1 < kLattice) {
            const double bend = drawn(x - 1, j) - 2 * drawn(x, j) + drawn(x + 1, j);
            cost += 0.15 * bend * bend;
        }
        if (z >= 1 && z + 1 < kLattice) {
            const double bend = drawn(i, z - 1) - 2 * drawn(i, z) + drawn(i, z + 1);
            cost += 0.15 * bend * bend;
        }
    }
    return cost;
}

}  // namespace

Plane PlaneThrough(Vec3 p0, Vec3 p1, Vec3 p2) {
    const Vec3 u = Sub(p0, p1), w = Sub(p1, p2);
    Vec3 n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = {n.x / len, n.y / len, n.z / len};
    return {n, -(n.x * p2.x + n.y * p2.y + n.z * p2.z)};
}

Vec3 ProjectShadow(Vec3 point, const Plane& plane, Vec3 light) {
    const Vec3& n = plane.normal;
    const double t =
        (n.x * point.x + n.y * point.y + n.z * point.z + plane.d) / (n.x * light.x + n.y * light.y + n.z * light.z);
    return {point.x - t * light.x, point.y - t * light.y, point.z - t * light.z};
}

int HeightField::At(int column, int row) const {
    if (column >= kSamples) column -= kStep;
    if (row >= kSamples) row -= kStep;
    return m_bytes[static_cast<std::size_t>(row) * kSamples + static_cast<std::size_t>(column)];
}

void HeightField::Set(int column, int row, int value) {
    m_bytes[static_cast<std::size_t>(row) * kSamples + static_cast<std::size_t>(column)] =
        static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

double HeightField::DrawnHeight(double x, double z) const {
    const double u = std::clamp(x + kOffset, 0.0, double(kSamples)), v = std::clamp(z + kOffset, 0.0, double(kSamples));
    const int c = std::min(static_cast<int>(u / kStep), kLattice - 1) * kStep;
    const int r = std::min(static_cast<int>(v / kStep), kLattice - 1) * kStep;
    const double fu = (u - c) / kStep, fv = (v - r) / kStep;
    const double h00 = At(c, r), h10 = At(c + kStep, r), h01 = At(c, r + kStep), h11 = At(c + kStep, r + kStep);
    if (fu >= fv) return h00 + fu * (h10 - h00) + fv * (h11 - h10);
    return h00 + fv * (h01 - h00) + fu * (h11 - h01);
}

HeightField BuildIsland(std::vector<FitReport>* report) {
    const std::vector<Patch> patches = ElementPatches();
    Fit fit;
    fit.samples = ElementSamples();
    fit.shaped.resize(static_cast<std::size_t>(kLattice) * kLattice);

    HeightField field;
    auto limitOf = [](int i, int j) {
        const bool border = i == 0 || j == 0 || i == kLattice - 1 || j == kLattice - 1;
        return border ? kBorderMax : kMaxDrawn;
    };
    for (int j = 0; j < kLattice; ++j)
        for (int i = 0; i < kLattice; ++i) {
            const double h = ShapedHeight(i * kStep - kOffset, j * kStep - kOffset, patches);
            fit.shaped[static_cast<std::size_t>(VertexKey(i, j))] = h;
            field.Set(i * kStep, j * kStep, std::clamp(static_cast<int>(std::lround(h)), 0, limitOf(i, j)));
        }

    // Each sample depends on the three corners of its triangle; the cell's four will do.
    for (std::size_t k = 0; k < fit.samples.size(); ++k) {
        const int i = static_cast<int>((fit.samples[k].x + kOffset) / kStep);
        const int j = static_cast<int>((fit.samples[k].z + kOffset) / kStep);
        for (int dj = 0; dj < 2; ++dj)
            for (int di = 0; di < 2; ++di)
                fit.samplesOfVertex[VertexKey(i + di, j + dj)].push_back(static_cast<int>(k));
    }
    // Coordinate descent in whole units over the vertices the elements touch: single vertices
    // first, then neighbouring pairs moved together, which tilts a cell edge in one step.
    auto tryMove = [&](std::span<const int> keys, int step) {
        double before = 0, after = 0;
        for (int key : keys) before += VertexCost(field, fit, key % kLattice, key / kLattice);
        for (int key : keys) {
            const int i = key % kLattice, j = key / kLattice;
            const int value = field.At(i * kStep, j * kStep) + step;
            if (value < 0 || value > limitOf(i, j)) {
                for (int undo : keys) {
                    if (undo == key) break;
                    field.Set((undo % kLattice) * kStep, (undo / kLattice) * kStep,
                              field.At((undo % kLattice) * kStep, (undo / kLattice) * kStep) - step);
                }
                return false;
            }
            field.Set(i * kStep, j * kStep, value);
        }
        for (int key : keys) after += VertexCost(field, fit, key % kLattice, key / kLattice);
        if (after < before - 1e-9) return true;
        for (int key : keys)
            field.Set((key % kLattice) * kStep, (key / kLattice) * kStep,
                      field.At((key % kLattice) * kStep, (key / kLattice) * kStep) - step);
        return false;
    };
    for (int pass = 0; pass < 200; ++pass) {
        bool changed = false;
        for (const auto& [key, unused] : fit.samplesOfVertex) {
            for (int step : {-1, 1}) {
                const int single[] = {key};
                changed = tryMove(single, step) || changed;
                for (int neighbour : {key + 1, key + kLattice, key + kLattice + 1, key - kLattice + 1}) {
                    if (!fit.samplesOfVertex.contains(neighbour)) continue;
                    const int pair[] = {key, neighbour};
                    changed = tryMove(pair, step) || changed;
                }
            }
        }
        if (!changed) break;
    }

    // The crates' cells are few: try every combination of one unit up or down there, and keep
    // the one that shows most of the crate's shadow with its bottom on the ground, then the
    // one whose shadow hangs least. Crates 1 and 2 share cell corners, so each search weighs
    // all three crates, and the searches go round until nothing improves.
    std::vector<const Sample*> own;
    for (const Sample& s : fit.samples)
        if (s.element >= 3 && s.element < 6) own.push_back(&s);
    for (int pass = 0; pass < 3; ++pass)
        for (int element = 3; element < 6; ++element) {
            std::vector<int> keys;
            for (const auto& [key, indices] : fit.samplesOfVertex)
                for (int index : indices)
                    if (fit.samples[static_cast<std::size_t>(index)].element == element) {
                        keys.push_back(key);
                        break;
                    }
            auto score = [&] {
                double seenFeet = 0, hiddenFeet = 0, unshown = 0, hanging = 0, bend = 0;
                for (const Sample* s : own) {
                    const double g = field.DrawnHeight(s->x, s->z);
                    const Interval allowed = Allowed(*s);
                    if (s->kind == Kind::Foot) {
                        const double miss = std::max({0.0, allowed.lo - g, g - allowed.hi});
                        (s->emphasis >= 1 ? seenFeet : hiddenFeet) += miss;
                    } else {
                        unshown += (g > allowed.hi) * s->share;  // a share of that crate's shadow
                        hanging += std::max(0.0, s->target - g) * s->share;
                    }
                }
                for (int key : keys) bend += VertexCost(field, fit, key % kLattice, key / kLattice);
                // A bottom edge the start view sees must sit; the far edges give way to a shadow.
                return 1000 * seenFeet + 20 * hiddenFeet + 20 * unshown + 0.5 * hanging + 0.001 * bend;
            };
            std::vector<int> base, best;
            for (int key : keys) base.push_back(field.At((key % kLattice) * kStep, (key / kLattice) * kStep));
            double bestScore = score();
            best = base;
            std::vector<int> trial(keys.size(), -1);
            while (true) {
                bool valid = true;
                for (std::size_t k = 0; k < keys.size(); ++k) {
                    const int i = keys[k] % kLattice, j = keys[k] / kLattice, value = base[k] + trial[k];
                    if (value < 0 || value > limitOf(i, j)) valid = false;
                    field.Set(i * kStep, j * kStep, std::clamp(value, 0, limitOf(i, j)));
                }
                if (valid) {
                    const double candidate = score();
                    if (candidate < bestScore - 1e-9) {
                        bestScore = candidate;
                        for (std::size_t k = 0; k < keys.size(); ++k) best[k] = base[k] + trial[k];
                    }
                }
                std::size_t digit = 0;
                while (digit < trial.size() && trial[digit] == 1) trial[digit++] = -1;
                if (digit == trial.size()) break;
                ++trial[digit];
            }
            for (std::size_t k = 0; k < keys.size(); ++k)
                field.Set((keys[k] % kLattice) * kStep, (keys[k] / kLattice) * kStep, best[k]);
            if (std::getenv("ISLAND_DEBUG"))
                std::fprintf(stderr, "crate search %d, pass %d: score %.3f\n", element, pass, bestScore);
        }

    // Every other sample lies on the drawn surface, so the camera stands on what it sees.
    for (int row = 0; row < kSamples; ++row)
        for (int column = 0; column < kSamples; ++column) {
            if (column % kStep == 0 && row % kStep == 0) continue;
            const double g = field.DrawnHeight(column - kOffset, row - kOffset);
            field.Set(column, row, std::min(static_cast<int>(std::lround(g)), kMaxDrawn));
        }
    field.Set(233, 222, 38);  // the summit, a little north-east of the centre
    field.Set(228, 228, 37);  // the centre, where the camera starts 10 units up

    if (report) {
        report->clear();
        for (int e = 0; e < 7; ++e) report->push_back({kElementNames[e], 0, 0, 0, 0, 0});
        std::vector<int> shadows(7, 0);
        for (const Sample& s : fit.samples) {
            FitReport& r = (*report)[static_cast<std::size_t>(s.element)];
            const double g = field.DrawnHeight(s.x, s.z);
            if (std::getenv("ISLAND_DEBUG") && (g < Allowed(s).lo - 0.1 || g > Allowed(s).hi + 0.1))
                std::fprintf(stderr, "%s kind %d at (%.1f, %.1f): ground %.2f target %.2f\n", kElementNames[s.element],
                             static_cast<int>(s.kind), s.x, s.z, g, s.target);
            if (s.kind == Kind::Foot) {
                r.worstFloat = std::max(r.worstFloat, std::min(s.target, s.lowest) - g);
                r.worstBuried = std::max(r.worstBuried, g - s.target);
            } else if (s.kind == Kind::Shadow) {
                r.worstHidden = std::max(r.worstHidden, g - s.target);
                r.worstHanging = std::max(r.worstHanging, s.target - g);
                r.shadowShown += g <= s.target;
                ++shadows[static_cast<std::size_t>(s.element)];
            } else {
                r.worstBuried = std::max(r.worstBuried, g - s.target + 1);  // deck is 1 above the beams' bottoms
            }
        }
        for (std::size_t e = 0; e < 7; ++e) (*report)[e].shadowShown /= std::max(1, shadows[e]);
    }
    return field;
}

}  // namespace island
