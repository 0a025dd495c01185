#include "platform/dialog_units.h"

#include <cstdint>

namespace platform {
namespace {

// value * numerator / denominator, rounded to the nearest integer, halves away from zero.
int ScaleRounded(int value, int numerator, int denominator) {
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t rounded = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(rounded);
}

}  // namespace

int AverageCharWidth(int sampleWidth) {
    // Half the width of one upper- plus one lower-case letter, rounded.
    return (sampleWidth / 26 + 1) / 2;
}

int DialogXToPixels(int units, const DialogBaseUnits& base) { return ScaleRounded(units, base.averageCharWidth, 4); }
int DialogYToPixels(int units, const DialogBaseUnits& base) { return ScaleRounded(units, base.charHeight, 8); }

RECT DialogRectToPixels(const DialogRect& rect, const DialogBaseUnits& base) {
    RECT pixels;
    pixels.left = DialogXToPixels(rect.x, base);
    pixels.top = DialogYToPixels(rect.y, base);
    pixels.right = pixels.left + DialogXToPixels(rect.cx, base);
    pixels.bottom = pixels.top + DialogYToPixels(rect.cy, base);
    return pixels;
}

DialogBaseUnits UnitsHolding(const DialogBaseUnits& base, const DialogRect& rect, int width, int height) {
    DialogBaseUnits holding = base;
    // A few steps at most: each one adds a quarter (an eighth) of the rectangle's units.
    if (rect.cx > 0) {
        while (DialogXToPixels(rect.cx, holding) < width) ++holding.averageCharWidth;
    }
    if (rect.cy > 0) {
        while (DialogYToPixels(rect.cy, holding) < height) ++holding.charHeight;
    }
    return holding;
}

}  // namespace platform
