#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Geometry.h"

namespace {

using namespace engine;

TEST(Letterbox, FitsTheCanvasCentredWithBars) {
    struct Case {
        double w, h, scale, offX, offY;
    } cases[] = {
        {720, 1280, 1.0, 0, 0},            // exact
        {360, 640, 0.5, 0, 0},             // same shape, smaller
        {1920, 1080, 0.84375, 656.25, 0},  // landscape window: bars left and right
        {720, 1600, 1.0, 0, 160},          // taller phone: bars top and bottom
    };
    for (const auto& c : cases) {
        const Letterbox lb = Letterbox::fit(c.w, c.h, 720, 1280);
        EXPECT_DOUBLE_EQ(lb.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(lb.offsetX, c.offX) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(lb.offsetY, c.offY) << c.w << "x" << c.h;
        // The window's centre is the canvas centre, and the canvas corners map back to themselves.
        const Point mid = lb.toCanvas(c.w / 2, c.h / 2);
        EXPECT_NEAR(mid.x, 360, 1e-9);
        EXPECT_NEAR(mid.y, 640, 1e-9);
        const Point corner = lb.toCanvas(c.offX + 720 * c.scale, c.offY + 1280 * c.scale);
        EXPECT_NEAR(corner.x, 720, 1e-9);
        EXPECT_NEAR(corner.y, 1280, 1e-9);
    }
}

// The output's shape decides everything: exactly 9:16, taller by the banner or more (the canvas at the
// top, the rest its band), taller by less (centred as fit() puts it, no band) and wider (bars at the
// sides, no band). In every case the canvas's corners map back to themselves, and the output's bottom
// edge is the band's foot, 1280 + band in stage units.
TEST(Letterbox, AnOutputTallerThanTheCanvasByTheBannerKeepsABandBelowIt) {
    struct Case {
        const char* name;
        double w, h, scale, offX, offY, band;
    } cases[] = {
        {"exactly 9:16", 720, 1280, 1.0, 0, 0, 0},
        {"exactly 9:16, half size", 360, 640, 0.5, 0, 0, 0},
        {"taller by just the banner", 720, 1380, 1.0, 0, 0, 100},
        {"taller by the banner at half size", 360, 690, 0.5, 0, 0, 100},
        {"a 9:19.5 phone", 1080, 2340, 1.5, 0, 0, 280},
        {"a 9:20 phone at 0.75", 540, 1200, 0.75, 0, 0, 320},
        {"a window a pixel short of the banner", 621, 1190, 621.0 / 720, 0, 0, 1190 / (621.0 / 720) - 1280},
        {"taller, short of the banner", 720, 1379, 1.0, 0, 49.5, 0},
        {"taller, far short of the banner", 720, 1330, 1.0, 0, 25, 0},
        {"wider than 9:16", 1920, 1080, 0.84375, 656.25, 0, 0},
        {"a little wider", 730, 1280, 1.0, 5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Letterbox lb = Letterbox::forOutput(c.w, c.h);
        EXPECT_DOUBLE_EQ(lb.scale, c.scale);
        EXPECT_DOUBLE_EQ(lb.offsetX, c.offX);
        EXPECT_DOUBLE_EQ(lb.offsetY, c.offY);
        EXPECT_NEAR(lb.band, c.band, 1e-9);
        const Point topLeft = lb.toCanvas(c.offX, c.offY);
        EXPECT_NEAR(topLeft.x, 0, 1e-9);
        EXPECT_NEAR(topLeft.y, 0, 1e-9);
        const Point corner = lb.toCanvas(c.offX + 720 * c.scale, c.offY + 1280 * c.scale);
        EXPECT_NEAR(corner.x, 720, 1e-9);
        EXPECT_NEAR(corner.y, 1280, 1e-9);
        if (c.band > 0) {
            EXPECT_GE(lb.band * lb.scale + 0.5, 100 * lb.scale) << "the band holds the banner";
            EXPECT_NEAR(lb.toCanvas(c.w / 2, c.h).y, 1280 + c.band, 1e-9) << "the output's foot";
        } else {
            // Without a band the output is the plain letterbox.
            const Letterbox plain = Letterbox::fit(c.w, c.h, 720, 1280);
            EXPECT_DOUBLE_EQ(lb.offsetY, plain.offsetY);
        }
    }
}

// The desktop window opens as a phone with just room for the banner under the canvas where the
// screen shows the canvas at half size or more that way (85 % of the screen, at most 720 x 1380), and
// as a 9:16 one on a smaller screen; the size it opens at has the band it was meant to have.
TEST(WindowSize, OpensWithABandWhereTheScreenHasTheHeight) {
    struct Case {
        const char* name;
        int screenH, w, h;
        bool band;
    } cases[] = {
        {"a screen of unknown size", 0, 521, 1000, true},
        {"a 768-point laptop: 9:16", 768, 366, 652, false},
        {"just tall enough for half size", 812, 360, 690, true},
        {"a 1080p screen", 1080, 478, 918, true},
        {"a 1440p screen", 1440, 638, 1224, true},
        {"a 4K screen: the canvas at its own size", 2160, 720, 1380, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowSize size = WindowSize::opening(c.screenH);
        EXPECT_EQ(size.width, c.w);
        EXPECT_EQ(size.height, c.h);
        const Letterbox lb = Letterbox::forOutput(size.width, size.height);
        EXPECT_EQ(lb.band > 0, c.band);
        if (c.band) {
            EXPECT_GE(lb.band, 100);
        }
    }
}

TEST(Letterbox, DegenerateWindowKeepsIdentity) {
    const Letterbox lb = Letterbox::fit(0, 0, 720, 1280);
    EXPECT_EQ(lb.scale, 1);
    EXPECT_EQ(lb.toCanvas(10, 20).x, 10);
    for (const auto& [w, h] : {std::pair{0.0, 0.0}, {-720.0, 1380.0}, {720.0, 0.0}}) {
        const Letterbox out = Letterbox::forOutput(w, h);
        EXPECT_EQ(out.scale, 1);
        EXPECT_EQ(out.band, 0);
    }
}

TEST(Geometry, VerticalGradientRunsTopToBottomAndRadialCentreToEdge) {
    const Bounds box{-50, 0, 50, 200};
    const Paint v = Paint::vertical({1, 0, 0, 1}, {0, 0, 1, 1});
    EXPECT_EQ(paintColorAt(v, box, {0, 0}, true), (Color{1, 0, 0, 1}));
    EXPECT_EQ(paintColorAt(v, box, {0, 200}, true), (Color{0, 0, 1, 1}));
    const Color mid = paintColorAt(v, box, {30, 100}, false);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    const Paint r = Paint::radial({1, 1, 1, 1}, {0, 0, 0, 0.5f});
    EXPECT_EQ(paintColorAt(r, box, {0, 100}, false), (Color{1, 1, 1, 1}));
    EXPECT_EQ(paintColorAt(r, box, {50, 0}, true), (Color{0, 0, 0, 0.5f}));
}

TEST(Geometry, OutlinesStayOnTheirShape) {
    const Bounds box{0, 0, 100, 60};
    const auto rounded = roundedRectOutline(box, 20, 6);
    ASSERT_EQ(rounded.size(), 4u * 7);
    for (const Point& p : rounded) {
        EXPECT_GE(p.x, -1e-9);
        EXPECT_LE(p.x, 100 + 1e-9);
        EXPECT_GE(p.y, -1e-9);
        EXPECT_LE(p.y, 60 + 1e-9);
        // Outside the straight middle bands a point lies on a corner circle.
        if ((p.x < 20 || p.x > 80) && (p.y < 20 || p.y > 40)) {
            const double cx = p.x < 50 ? 20 : 80, cy = p.y < 30 ? 20 : 40;
            EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), 20, 1e-9);
        }
    }
    // A radius larger than half the short side is limited to it (a pill, not a bow tie).
    for (const Point& p : roundedRectOutline(box, 500, 4)) EXPECT_LE(p.y, 60 + 1e-9);
    for (const Point& p : ellipseOutline({-10, -10, 10, 10}, 32)) EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-9);
}

TEST(Geometry, MeshesFollowTheTransformAndColour) {
    RenderMesh mesh;
    const Transform t = Transform::translate(100, 50) * Transform::rotate(90) * Transform::scale(2, 2);
    addTexturedQuad(mesh, {0, 0, 10, 5}, {0, 0, 1, 1}, Paint::solid({1, 0, 0, 1}), 0.5f, t);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    ASSERT_EQ(mesh.indices.size(), 6u);
    // (10, 0) scaled to (20, 0), turned clockwise a quarter to (0, 20), moved to (100, 70).
    EXPECT_NEAR(mesh.vertices[1].x, 100, 1e-4);
    EXPECT_NEAR(mesh.vertices[1].y, 70, 1e-4);
    EXPECT_FLOAT_EQ(mesh.vertices[1].color.a, 0.5f);
    EXPECT_FLOAT_EQ(mesh.vertices[2].u, 1.0f);

    mesh.clear();
    addPolyline(mesh, {{0, 0}, {10, 0}, {10, 10}}, 4, {1, 1, 1, 1}, Transform{});
    // Two segment quads plus a round join at the corner.
    EXPECT_GT(mesh.indices.size(), 12u);
    for (const auto& v : mesh.vertices) EXPECT_LE(v.y, 12.0f);

    const RenderMesh lift = whitened(mesh, 0.25f);
    for (const auto& v : lift.vertices) EXPECT_EQ(v.color, (Color{1, 1, 1, 0.25f}));
}

TEST(Geometry, NothingForEmptyInput) {
    RenderMesh mesh;
    addPolyline(mesh, {{5, 5}}, 3, {}, Transform{});
    addFilledPolygon(mesh, {{0, 0}, {1, 1}}, {0, 0, 1, 1}, Paint::solid({}), 1, Transform{});
    addTexturedQuad(mesh, {0, 0, 1, 1}, {0, 0, 1, 1}, Paint::none(), 1, Transform{});
    addRing(mesh, {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}}, {}, Transform{});
    EXPECT_TRUE(mesh.empty());
}

}  // namespace
