// The scalable icon against the pixel icons: drawn by the desktop's own SVG renderer (the
// gdk-pixbuf loader of librsvg), it must show the same palm, sky, sea and sun at each size.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct PixbufFree {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufFree>;

std::string IconsFolder() { return PALMCREST_ICONS_DIR; }

Pixbuf Load(const std::string& path, int size) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_size(path.c_str(), size, size, &error);
    if (error != nullptr) {
        ADD_FAILURE() << path << ": " << error->message;
        g_error_free(error);
    }
    return Pixbuf(pixbuf);
}

class IconSvg : public testing::TestWithParam<int> {};

TEST_P(IconSvg, ShowsThePictureOfThePixelIcon) {
    const int size = GetParam();
    const Pixbuf svg = Load(IconsFolder() + "palmcrest.svg", size);
    const Pixbuf png = Load(IconsFolder() + "palmcrest-" + std::to_string(size) + ".png", size);
    ASSERT_TRUE(svg && png);
    ASSERT_EQ(gdk_pixbuf_get_width(svg.get()), size);
    ASSERT_EQ(gdk_pixbuf_get_height(svg.get()), size);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(svg.get()) && gdk_pixbuf_get_has_alpha(png.get()));
    // Colours weighted by coverage, so that the transparent corners compare as equal.
    double total = 0;
    int far = 0;
    for (int y = 0; y < size; ++y) {
        const guchar* a = gdk_pixbuf_get_pixels(svg.get()) + y * gdk_pixbuf_get_rowstride(svg.get());
        const guchar* b = gdk_pixbuf_get_pixels(png.get()) + y * gdk_pixbuf_get_rowstride(png.get());
        for (int x = 0; x < size; ++x, a += 4, b += 4) {
            int worst = std::abs(a[3] - b[3]);
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[c] * a[3] - b[c] * b[3]) / 255);
            total += worst;
            if (worst > 64) ++far;
        }
    }
    const double pixels = static_cast<double>(size) * size;
    // The edges of the shapes are smoothed differently (most at 16 pixels, where the mean is
    // 7.4); the shapes themselves must agree. The crown left out, or moved by a tenth of the
    // side, gives a mean of 29 and more, with a sixth of the pixels far off.
    EXPECT_LT(total / pixels, 9.0) << "mean difference of the worst channel, of 255";
    EXPECT_LT(far / pixels, 0.01) << far << " pixels differ by more than a quarter";
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconSvg, testing::Values(16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512),
                         [](const auto& info) { return std::to_string(info.param) + "px"; });

}  // namespace
