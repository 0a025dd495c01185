#pragma once
// Dialog units: the font-relative measure that dialog templates place and size controls in.
// A horizontal unit is a quarter of the dialog font's average character width, a vertical
// unit an eighth of its character height, so a box keeps its proportions with any font.

#include <string_view>

#include "platform/types.h"

namespace platform {

// The dialog font's measures, in pixels.
struct DialogBaseUnits {
    int averageCharWidth = 0;
    int charHeight = 0;
};

// A rectangle as a template gives it: origin and size in dialog units.
struct DialogRect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

// The letters whose mean width is a font's average character width.
constexpr std::string_view kAverageWidthSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The average character width from the width in pixels of kAverageWidthSample, rounded to
// the nearest pixel (halves up).
[[nodiscard]] int AverageCharWidth(int sampleWidth);

// Each coordinate is scaled on its own and rounded to the nearest pixel, halves away from
// zero, so a control's size does not depend on where it stands.
[[nodiscard]] int DialogXToPixels(int units, const DialogBaseUnits& base);
[[nodiscard]] int DialogYToPixels(int units, const DialogBaseUnits& base);
// left, top = the origin in pixels; right, bottom = left + width, top + height.
[[nodiscard]] RECT DialogRectToPixels(const DialogRect& rect, const DialogBaseUnits& base);

// The smallest base units, each at least base's, at which the rectangle is as wide and as high
// as a picture of width x height pixels, or more. A picture takes its own size, and a template
// gives it the rectangle it needs with the font it was drawn up with; a font with smaller
// measures would leave the picture reaching over the box's edge and the controls beside it,
// so the whole box is laid out in these larger units instead. A side of no units is left as
// base has it.
[[nodiscard]] DialogBaseUnits UnitsHolding(const DialogBaseUnits& base, const DialogRect& rect, int width, int height);

}  // namespace platform
