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

TEST(DialogUnits, UnitsHoldingGrowOnlyWhereAPictureWouldNotFit) {
    struct Case {
        DialogBaseUnits font;
        platform::DialogRect rect;
        int width, height;
        DialogBaseUnits expected;
    };
    // The islet's 217 x 156 units and its 326 x 253 pixels, the title's 73 x 25 and 110 x 40.
    const Case cases[] = {
        {{7, 13}, {7, 10, 217, 156}, 326, 253, {7, 13}},  // it fits: the font's units stand
        {{6, 13}, {7, 10, 217, 156}, 326, 253, {6, 13}},  // 325.5 and 253.5 round up to fit exactly
        {{6, 11}, {7, 10, 217, 156}, 326, 253, {6, 13}},  // 214.5 rows: taller units
        {{5, 13}, {7, 10, 217, 156}, 326, 253, {6, 13}},  // 271.25 columns: wider units
        {{5, 11}, {233, 17, 73, 25}, 110, 40, {6, 13}},
        {{10, 19}, {7, 10, 217, 156}, 326, 253, {10, 19}},  // a large font: room to spare
        {{6, 11}, {0, 0, 0, 0}, 326, 253, {6, 11}},         // a side of no units cannot hold it
    };
    for (const Case& c : cases) {
        const DialogBaseUnits got = platform::UnitsHolding(c.font, c.rect, c.width, c.height);
        EXPECT_EQ(got.averageCharWidth, c.expected.averageCharWidth) << c.font.averageCharWidth << " " << c.rect.cx;
        EXPECT_EQ(got.charHeight, c.expected.charHeight) << c.font.charHeight << " " << c.rect.cy;
    }
}

}  // namespace
