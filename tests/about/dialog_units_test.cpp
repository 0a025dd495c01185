// Dialog units to pixels, and the average character width they rest on.

#include <gtest/gtest.h>

#include "platform/dialog_units.h"

namespace {

using platform::DialogBaseUnits;

TEST(DialogUnits, AverageWidthIsHalfALetterPairRounded) {
    struct Case {
        int sampleWidth, expected;
    };
    // 52 letters: width / 26 is a letter pair; the pair is halved, halves rounding up.
    const Case cases[] = {{312, 6}, {338, 7}, {364, 7}, {285, 5}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(platform::AverageCharWidth(c.sampleWidth), c.expected) << c.sampleWidth;
}

TEST(DialogUnits, ScalesByAQuarterWidthAndAnEighthHeightRounded) {
    struct Case {
        int units;
        DialogBaseUnits base;
        int x, y;
    };
    const Case cases[] = {
        {363, {6, 13}, 545, 590},  // 544.5 and 589.9 round to the nearest pixel
        {175, {6, 13}, 263, 284},  // 262.5 rounds away from zero, 284.4 down
        {4, {7, 16}, 7, 8},       {0, {7, 16}, 0, 0}, {-3, {6, 13}, -5, -5},  // -4.5 and -4.9 round away from zero too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::DialogXToPixels(c.units, c.base), c.x) << c.units;
        EXPECT_EQ(platform::DialogYToPixels(c.units, c.base), c.y) << c.units;
    }
}

TEST(DialogUnits, ARectKeepsItsSizeWhereverItStands) {
    const DialogBaseUnits base{6, 13};
    // 113 x 20 units is 170 x 33 pixels at any origin, even where the origin rounds up.
    for (const platform::DialogRect rect :
         {platform::DialogRect{240, 85, 113, 20}, platform::DialogRect{1, 1, 113, 20}}) {
        const platform::RECT px = platform::DialogRectToPixels(rect, base);
        EXPECT_EQ(px.right - px.left, 170);
        EXPECT_EQ(px.bottom - px.top, 33);
    }
    const platform::RECT link = platform::DialogRectToPixels({240, 85, 113, 20}, base);
    EXPECT_EQ(link.left, 360);
    EXPECT_EQ(link.top, 138);
}

}  // namespace
