#pragma once
// Outline glyphs of a system font turned into filled-polygon OpenGL display lists.

namespace platform {

// The font the loading screen asks for: 20 units high, normal weight, italic, "Arial"
// (fontconfig gives the nearest installed face, Liberation Sans Italic on Debian).
struct OutlineFontRequest {
    int height = -20;
    int weight = 400;
    bool italic = true;
    const char* face = "Arial";
};

// Builds display lists listBase + code for codes first .. first + count - 1 in the current
// OpenGL context. Each list draws its glyph as filled polygons in the z = 0 plane (one em per
// model unit, baseline at y = 0, starting at x = 0) and then translates by the glyph's
// advance. Returns false when the font cannot be found or decomposed; no list is then usable.
[[nodiscard]] bool UseFontOutlines(const OutlineFontRequest& font, int first, int count, int listBase);

}  // namespace platform
