#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "view3d/characters.h"
#include "view3d/player_marker.h"

using namespace velkora;

TEST(SlotMarks, SlotOfWrapsAnyWholeNumber) {
    EXPECT_EQ(PlayerMarker::slot_of(7), 2);
    EXPECT_EQ(PlayerMarker::slot_of(-1), 4);
    EXPECT_EQ(PlayerMarker::slot_of(10), 0);
}

TEST(SlotMarks, GroundMarkerBandsAreOfTheLineWidthAndFaceUp) {
    for (int slot = 0; slot < 5; ++slot) {
        const auto mesh = Characters::marker_mesh(slot, 0.1f);
        ASSERT_GT(mesh.triangle_count(), 0u);
        const auto pts = Characters::outline(slot);
        float max_r = 0;
        for (const auto& p : pts)
            max_r = std::max(max_r, p.length());
        for (std::size_t i = 0; i < mesh.vertex_count(); ++i) {
            EXPECT_FLOAT_EQ(mesh.positions[i].y(), 0.0f);
            EXPECT_FLOAT_EQ(mesh.normals[i].y(), 1.0f);
            // Nothing reaches further out than half the line width (0.055) beyond the outline.
            EXPECT_LE(QVector2D(mesh.positions[i].x(), mesh.positions[i].z()).length(), max_r + 0.0551f);
        }
    }
    // The triangle's apex is at −z; the plus has 12 corners.
    EXPECT_FLOAT_EQ(Characters::outline(1)[0].y(), -0.93f);
    EXPECT_EQ(Characters::outline(4).size(), 12u);
    EXPECT_EQ(Characters::outline(0).size(), 48u);
}

TEST(SlotMarks, GroundMarkerNodeSitsAboveTheGroundUnlit) {
    Characters c;
    render::Node parent;
    auto* n = c.ground_marker(&parent, 3, 0.045f, PlayerMarker::COLORS[3]);
    EXPECT_FLOAT_EQ(n->position.y(), 0.045f);
    EXPECT_TRUE(n->material->unlit);
    EXPECT_TRUE(n->material->double_sided);
    EXPECT_FALSE(n->cast_shadow);
    // One material per colour, one mesh per (slot, width).
    auto* m = c.ground_marker(&parent, 3, 0.045f, PlayerMarker::COLORS[3]);
    EXPECT_EQ(n->material, m->material);
    EXPECT_EQ(n->mesh, m->mesh);
}

namespace {
QImage draw(int slot) {
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    PlayerMarker::draw(p, QPointF(20, 20), slot, 10);
    return img;
}
} // namespace

TEST(SlotMarks, GlyphsUseTheSlotColourOnTheBackingDisc) {
    const QColor backing("#102936");
    struct Case {
        int slot;
        const char* color;
        QPoint inside;
    };
    // Slot 7 draws slot 2's square; −1 draws slot 4's plus.
    const Case cases[] = {{0, "#54e6cf", {20, 20}},
                          {1, "#f1d585", {20, 26}},
                          {7, "#91c4ff", {28, 28}},
                          {3, "#c4b2ef", {20, 14}},
                          {-1, "#ecb4cb", {20, 27}}};
    for (const auto& c : cases) {
        const QImage img = draw(c.slot);
        EXPECT_EQ(img.pixelColor(c.inside).name(), QColor(c.color).name()) << c.slot;
    }
    // The square reaches its corner; the diamond leaves it to the backing disc; the plus has no fill.
    EXPECT_EQ(draw(3).pixelColor(27, 27).name(), backing.name());
    EXPECT_EQ(draw(4).pixelColor(26, 26).name(), backing.name());
    // Outside the backing disc stays untouched.
    EXPECT_EQ(draw(0).pixelColor(2, 2).name(), QColor(Qt::white).name());
}
