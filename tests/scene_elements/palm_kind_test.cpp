// Which shared picture a palm takes, and the upright quad it is drawn on.

#include <gtest/gtest.h>

#include "scene/palm.h"

namespace {

TEST(PalmKind, KindOneTakesPicture102AnyOtherKindPicture121) {
    CPalm::s_textures[0] = 11;  // stands for picture 102
    CPalm::s_textures[1] = 22;  // stands for picture 121
    const struct {
        int kind;
        unsigned int texture;
    } cases[] = {{1, 11}, {2, 22}, {0, 22}, {-1, 22}};
    for (const auto& c : cases) {
        CPalm palm;
        palm.SetKind(c.kind);
        palm.SetSize(20, 30, 0);
        palm.Initialize();
        EXPECT_EQ(palm.m_texture, c.texture) << "kind " << c.kind;
        palm.m_texture = 0;  // the names are not real ones
    }
    CPalm::s_textures[0] = CPalm::s_textures[1] = 0;
}

TEST(PalmKind, PictureStandsUprightWithItsBottomRowAtTheFoot) {
    CPalm palm;
    palm.SetKind(1);
    palm.SetSize(20, 30, 0);
    palm.Initialize();
    palm.m_texture = 0;
    const CTexCorner* c = palm.m_corners;
    EXPECT_EQ(c[0].v.y, 30.0f);
    EXPECT_EQ(c[0].t, 1.0f);
    EXPECT_EQ(c[2].v.x, 20.0f);
    EXPECT_EQ(c[2].v.y, 0.0f);
    EXPECT_EQ(c[2].t, 0.0f);
    for (const CTexCorner& corner : palm.m_corners) EXPECT_EQ(corner.v.z, 0.0f);
}

}  // namespace
