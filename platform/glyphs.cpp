// Outline glyphs as display lists: fontconfig picks the face, FreeType gives each glyph's
// outline in font units, the outline is flattened into short segments and the GLU tessellator
// fills it. One em of the font becomes one model unit.

#include "platform/glyphs.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace platform {
namespace {

// Largest distance, in em, that a flattened curve may stray from the true curve: about a
// tenth of a pixel at the loading screen's size, far below anything the eye can see.
constexpr double kFlatness = 0.0015;
constexpr int kMaxCurveSegments = 64;
constexpr int kFirstPrintable = 0x20;
constexpr int kDelete = 0x7F;
constexpr int kLastC1Control = 0x9F;
// A context keeps at most a handful of error flags; a lost context may report one forever.
constexpr int kMaxPendingErrors = 16;

struct FontFile {
    std::string path;
    int faceIndex = 0;
    // The slant fontconfig asks for when it had to fall back on an upright face.
    std::optional<FcMatrix> shear;
};

struct FcConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct FcPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigDeleter>;
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

// The installed scalable face nearest to the request. A fresh configuration is loaded for
// the lookup so that it sees the font setup of this moment (FONTCONFIG_FILE included).
std::optional<FontFile> FindFontFile(const OutlineFontRequest& request) {
    FcConfigPtr config(FcInitLoadConfigAndFonts());
    if (!config) return std::nullopt;

    FcPatternPtr pattern(FcPatternCreate());
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(request.face));
    FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(request.weight));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    FcPatternPtr match(FcFontMatch(config.get(), pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;

    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return std::nullopt;
    }
    FontFile found;
    found.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.faceIndex);
    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(match.get(), FC_MATRIX, 0, &matrix) == FcResultMatch && matrix != nullptr) {
        found.shear = *matrix;
    }
    return found;
}

struct FtLibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FtFaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FtLibraryPtr = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;
using FtFacePtr = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;

struct GluTessDeleter {
    void operator()(GLUtesselator* tess) const { gluDeleteTess(tess); }
};
using GluTessPtr = std::unique_ptr<GLUtesselator, GluTessDeleter>;

using Vertex = std::array<GLdouble, 3>;

// One glyph on its way into a display list. The tessellator keeps pointers to the vertices
// until the polygon ends, so they live in a deque, which never moves its elements.
class GlyphTessellation {
public:
    GlyphTessellation(GLUtesselator* tess, double scale, const std::optional<FcMatrix>& shear)
        : m_tess(tess), m_scale(scale), m_shear(shear) {}

    void MoveTo(double x, double y) {
        EndContour();
        gluTessBeginContour(m_tess);
        m_contourOpen = true;
        m_start = m_last = {x, y};
        Emit(x, y);
    }
    void LineTo(double x, double y) {
        m_last = {x, y};
        // The outline closes each contour with a line back to its start: the tessellator
        // closes contours itself, and a repeated vertex only makes a zero-length edge.
        if (x == m_start[0] && y == m_start[1]) return;
        Emit(x, y);
    }
    void ConicTo(double cx, double cy, double x, double y) {
        const std::array<double, 2> p0 = m_last;
        const double bend = std::hypot(p0[0] - 2 * cx + x, p0[1] - 2 * cy + y) * m_scale / 4;
        const int steps = Steps(bend);
        for (int i = 1; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const double u = 1 - t;
            LineTo(u * u * p0[0] + 2 * u * t * cx + t * t * x, u * u * p0[1] + 2 * u * t * cy + t * t * y);
        }
    }
    void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
        const std::array<double, 2> p0 = m_last;
        const double bend = std::max(std::hypot(p0[0] - 2 * c1x + c2x, p0[1] - 2 * c1y + c2y),
                                     std::hypot(c1x - 2 * c2x + x, c1y - 2 * c2y + y)) *
                            m_scale * 3 / 4;
        const int steps = Steps(bend);
        for (int i = 1; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const double u = 1 - t;
            LineTo(u * u * u * p0[0] + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * x,
                   u * u * u * p0[1] + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * y);
        }
    }
    void EndContour() {
        if (m_contourOpen) gluTessEndContour(m_tess);
        m_contourOpen = false;
    }
    Vertex* Combine(const GLdouble coords[3]) {
        return &m_vertices.emplace_back(Vertex{coords[0], coords[1], coords[2]});
    }
    void Fail() { m_failed = true; }
    [[nodiscard]] bool Failed() const { return m_failed; }

private:
    // Segments for a curve whose control points bend away from the chord by this many em:
    // the flattening error of n segments falls with the square of n.
    static int Steps(double bendEm) {
        const int steps = static_cast<int>(std::ceil(std::sqrt(bendEm / kFlatness)));
        return std::clamp(steps, 1, kMaxCurveSegments);
    }
    void Emit(double x, double y) {
        double ex = x * m_scale;
        double ey = y * m_scale;
        if (m_shear) {
            const double sx = m_shear->xx * ex + m_shear->xy * ey;
            ey = m_shear->yx * ex + m_shear->yy * ey;
            ex = sx;
        }
        Vertex& v = m_vertices.emplace_back(Vertex{ex, ey, 0.0});
        gluTessVertex(m_tess, v.data(), v.data());
    }

    GLUtesselator* m_tess;
    double m_scale;  // em per font unit
    std::optional<FcMatrix> m_shear;
    std::deque<Vertex> m_vertices;
    std::array<double, 2> m_start{};
    std::array<double, 2> m_last{};
    bool m_contourOpen = false;
    bool m_failed = false;
};

GlyphTessellation& Of(void* user) { return *static_cast<GlyphTessellation*>(user); }

int OnMoveTo(const FT_Vector* to, void* user) {
    Of(user).MoveTo(static_cast<double>(to->x), static_cast<double>(to->y));
    return 0;
}
int OnLineTo(const FT_Vector* to, void* user) {
    Of(user).LineTo(static_cast<double>(to->x), static_cast<double>(to->y));
    return 0;
}
int OnConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Of(user).ConicTo(static_cast<double>(control->x), static_cast<double>(control->y), static_cast<double>(to->x),
                     static_cast<double>(to->y));
    return 0;
}
int OnCubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Of(user).CubicTo(static_cast<double>(c1->x), static_cast<double>(c1->y), static_cast<double>(c2->x),
                     static_cast<double>(c2->y), static_cast<double>(to->x), static_cast<double>(to->y));
    return 0;
}

void GLAPIENTRY OnTessBegin(GLenum type, void*) { glBegin(type); }
void GLAPIENTRY OnTessVertex(void* vertex, void*) { glVertex3dv(static_cast<const GLdouble*>(vertex)); }
void GLAPIENTRY OnTessEnd(void*) { glEnd(); }
void GLAPIENTRY OnTessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* user) {
    *out = Of(user).Combine(coords)->data();
}
void GLAPIENTRY OnTessError(GLenum, void* user) { Of(user).Fail(); }

template <typename Callback>
void SetTessCallback(GLUtesselator* tess, GLenum which, Callback callback) {
    gluTessCallback(tess, which, reinterpret_cast<_GLUfuncptr>(callback));
}

// Control characters draw nothing and do not move the pen, whatever the font maps them to.
bool IsControlCode(int code) { return code < kFirstPrintable || (code >= kDelete && code <= kLastC1Control); }

// Compiles the list of one character code; false when FreeType cannot give its outline.
bool BuildGlyphList(FT_Face face, GLUtesselator* tess, const std::optional<FcMatrix>& shear, int code, GLuint list) {
    const double emPerUnit = 1.0 / face->units_per_EM;
    glNewList(list, GL_COMPILE);
    if (IsControlCode(code)) {
        glEndList();
        return true;
    }
    // Latin-1 byte values are the first 256 Unicode code points. A code the font has no
    // glyph for advances by the width of the font's missing-glyph shape, drawing nothing.
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        glEndList();
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    bool ok = true;
    if (glyphIndex != 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours > 0) {
        glNormal3f(0.0f, 0.0f, 1.0f);
        const bool evenOdd = (slot->outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, evenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
        GlyphTessellation glyph(tess, emPerUnit, shear);
        FT_Outline_Funcs funcs{};
        funcs.move_to = OnMoveTo;
        funcs.line_to = OnLineTo;
        funcs.conic_to = OnConicTo;
        funcs.cubic_to = OnCubicTo;
        gluTessBeginPolygon(tess, &glyph);
        const FT_Error decomposed = FT_Outline_Decompose(&slot->outline, &funcs, &glyph);
        glyph.EndContour();
        gluTessEndPolygon(tess);
        ok = decomposed == 0 && !glyph.Failed();
    }
    glTranslatef(static_cast<GLfloat>(slot->metrics.horiAdvance * emPerUnit), 0.0f, 0.0f);
    glEndList();
    return ok;
}

}  // namespace

bool UseFontOutlines(const OutlineFontRequest& font, int first, int count, int listBase) {
    if (font.face == nullptr || font.face[0] == '\0') return false;
    if (first < 0 || count <= 0 || count > 256 - first || listBase <= 0) return false;
    // Without a current context there is nowhere to build the lists.
    if (glGetString(GL_VERSION) == nullptr) return false;
    // Errors left over from earlier drawing must not count against the lists built here.
    for (int i = 0; i < kMaxPendingErrors && glGetError() != GL_NO_ERROR; ++i) {
    }

    const std::optional<FontFile> file = FindFontFile(font);
    if (!file) return false;

    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) return false;
    const FtLibraryPtr library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), file->path.c_str(), file->faceIndex, &rawFace) != 0) return false;
    const FtFacePtr face(rawFace);
    if (!FT_IS_SCALABLE(face.get()) || face->units_per_EM == 0) return false;
    FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE);

    const GluTessPtr tess(gluNewTess());
    if (!tess) return false;
    // Glyphs lie in the z = 0 plane facing the viewer: counter-clockwise seen from +z.
    gluTessNormal(tess.get(), 0.0, 0.0, 1.0);
    SetTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, OnTessBegin);
    SetTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, OnTessVertex);
    SetTessCallback(tess.get(), GLU_TESS_END_DATA, OnTessEnd);
    SetTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, OnTessCombine);
    SetTessCallback(tess.get(), GLU_TESS_ERROR_DATA, OnTessError);

    bool ok = true;
    for (int code = first; code < first + count; ++code) {
        ok = BuildGlyphList(face.get(), tess.get(), file->shear, code, static_cast<GLuint>(listBase + code)) && ok;
    }
    return ok && glGetError() == GL_NO_ERROR;
}

}  // namespace platform
