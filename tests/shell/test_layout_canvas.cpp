/*
 * Drives a LayoutCanvas with synthetic mouse events and checks its projection, selection,
 * dragging, placing and painting. Tests speak in field coordinates, 36 wide by 45 deep, which the
 * canvas converts to pixels. The canvas edits the fixture's JSON list through a pointer, so a drag
 * can be read straight from the list, while signal spies count what was reported. Painting is
 * checked by drawing into an image and probing single pixels.
 */
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "engine/layout_store.h"
#include "shell/layout_canvas.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

// Gives a record with a fixed height and no rotation; x and y are the centre, w and d the full
// extents.
json obstacle(const std::string& id, const std::string& type, double x, double y, double w, double d) {
    return {{"id", id}, {"type", type}, {"x", x}, {"y", y}, {"w", w}, {"d", d}, {"h", 1.0}, {"angle", 0.0}};
}

// A workshop-sized canvas over a list of its own: two overlapping boxes and the bases.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The bases come first, at indexes 0 and 1, so the boxes are 2 and 3. Tests rely on these
        // indexes and on the later entry lying on top.
        list = LayoutStore::bases();
        list.push_back(obstacle("a", "box", 18, 22.5, 2.6, 1.4));
        list.push_back(obstacle("b", "box", 19, 22.5, 2.6, 1.4));
        canvas.resize(404, 480);
        // The canvas shares this list instead of owning one, so whatever a drag writes shows up in
        // it at once.
        canvas.modules = &list;
    }
    // Positions stay fractional, so a press can land a hundredth of a pixel outside the field.
    // sendEvent() delivers before returning, so results can be checked on the next line without
    // showing the widget or running an event loop.
    void send(QEvent::Type type, double x, double y, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPointF at = canvas.screen(QPointF(x, y));
        QMouseEvent e(type, at, canvas.mapToGlobal(at), button, held, {});
        QCoreApplication::sendEvent(&canvas, &e);
    }
    void press(double x, double y) { send(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton); }
    void release(double x, double y) { send(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, {}); }
    // A move has no button of its own, but reports the left one as held, which is what marks it as
    // part of a drag.
    void move(double x, double y) { send(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton); }

    // Declared before the canvas, so it is destroyed after it and the pointer in modules never
    // outlives the list.
    json list;
    LayoutCanvas canvas;
};

TEST_F(CanvasTest, ProjectionOfTheWorkshopCanvasAndOfAThumbnail) {
    // Height decides the scale: 480 less 27 above and below leaves 426, and 426 / 45 = 9.46667.
    // The field is then 36 x 9.46667 = 340.8 wide and centred at (404 - 340.8) / 2 = 31.6.
    EXPECT_NEAR(canvas.scale(), 9.46667, 1e-4);
    const QRectF f = canvas.field_rect();
    EXPECT_NEAR(f.x(), 31.6, 1e-3);
    EXPECT_NEAR(f.y(), 27.0, 1e-3);
    EXPECT_NEAR(f.width(), 340.8, 1e-3);
    EXPECT_NEAR(f.height(), 426.0, 1e-3);
    const QPointF back = canvas.field(canvas.screen(QPointF(7.25, 40.5)));
    EXPECT_NEAR(back.x(), 7.25, 1e-9);
    EXPECT_NEAR(back.y(), 40.5, 1e-9);

    LayoutCanvas* mini = LayoutCanvas::miniature(nullptr, list);
    mini->resize(183, 146);
    // A thumbnail has much thinner margins, 10 pixels of height in total: (146 - 10) / 45 =
    // 3.02222.
    EXPECT_NEAR(mini->scale(), 3.02222, 1e-4);
    EXPECT_NEAR(mini->field_rect().width(), 108.8, 1e-3);
    EXPECT_NEAR(mini->field_rect().height(), 136.0, 1e-3);
    EXPECT_FALSE(mini->editable);
    EXPECT_FALSE(mini->property("touch_scroll_passthrough").toBool());
    EXPECT_TRUE(canvas.property("touch_scroll_passthrough").toBool());
    // Created without a parent, so the test has to delete it.
    delete mini;
}

TEST_F(CanvasTest, PressPicksTheLaterObstacleAndABaseIsNotDragged) {
    QSignalSpy picked(&canvas, &LayoutCanvas::picked);
    QSignalSpy changed(&canvas, &LayoutCanvas::changed);
    // Box a spans x 16.7 to 19.3 and box b 17.7 to 20.3, so 18.6 lies in both, and the later one,
    // index 3, wins.
    press(18.6, 22.5); // on both boxes
    EXPECT_EQ(canvas.selected, 3);
    EXPECT_TRUE(canvas.dragging);
    release(18.6, 22.5);
    EXPECT_EQ(changed.count(), 1); // a tap counts as a drag

    // A base can be selected, but starts no drag, so its release does not report a change.
    press(18, 43.7);
    EXPECT_EQ(canvas.selected, 0);
    EXPECT_FALSE(canvas.dragging);
    release(18, 43.7);
    EXPECT_EQ(changed.count(), 1);

    press(30, 30); // open turf
    EXPECT_EQ(canvas.selected, -1);
    // Three presses, three reports: the box, the base, and -1 for open turf, which clears the
    // selection.
    ASSERT_EQ(picked.count(), 3);
    EXPECT_EQ(picked[2][0].toInt(), -1);

    // Outside the field nothing is reported.
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(5, 5));
    // Just beyond the right, near and left borders of the 36 x 45 field. These are ignored
    // altogether, unlike a press on open turf, which reports -1.
    press(36.001, 10);
    press(10, 45.001);
    press(-0.001, 10);
    EXPECT_EQ(picked.count(), 3);
}

TEST_F(CanvasTest, DragMovesByCentimetresAndStopsAtTheEdge) {
    // Takes the place of box b. Its depth of 6 makes the edge limit easy to work out.
    list[3] = obstacle("s", "snake", 10, 20, 0.65, 6);
    QSignalSpy changed(&canvas, &LayoutCanvas::changed);
    press(10, 20);
    ASSERT_TRUE(canvas.dragging);
    move(12.3, 25.1);
    const double x = list[3]["x"].get<double>(), y = list[3]["y"].get<double>();
    // Positions are rounded to hundredths: times 100 they must be whole numbers. The obstacle may
    // settle slightly off the pointer, hence the tolerance of 0.11.
    EXPECT_NEAR(x * 100, std::round(x * 100), 1e-6);
    EXPECT_NEAR(y * 100, std::round(y * 100), 1e-6);
    EXPECT_NEAR(x, 12.3, 0.11);
    move(12.3, 0.2); // against the far end
    // Half the depth, 3, plus a margin of 0.00001 keeps the obstacle just inside the field. That
    // value is not a whole hundredth, so the limit has the last word over the rounding.
    EXPECT_DOUBLE_EQ(list[3]["y"].get<double>(), 3.00001);
    // The window loses the focus mid-drag: the drag ends once, the obstacle stays.
    canvas.focus_lost();
    EXPECT_FALSE(canvas.dragging);
    EXPECT_EQ(changed.count(), 1);
    // The drag has already ended, so neither this release nor a second loss of focus may report
    // another change.
    release(12.3, 0.2);
    canvas.focus_lost();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(list[3]["y"].get<double>(), 3.00001);
    ASSERT_EQ(canvas.snapshot[3]["y"], 20.0); // the list as it was when the drag began
}

TEST_F(CanvasTest, PlacingToolAndReadOnlyCanvas) {
    QSignalSpy placed(&canvas, &LayoutCanvas::placed);
    QSignalSpy picked(&canvas, &LayoutCanvas::picked);
    canvas.tool = "dorito";
    // With a placing tool, a press over existing boxes asks for a new obstacle and leaves the
    // selection alone.
    press(18.6, 22.5);
    ASSERT_EQ(placed.count(), 1);
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(canvas.selected, -1);

    // A read-only canvas ignores both kinds of tool; the ghost also stays at (-1, -1), so moving
    // the mouse previews nothing.
    canvas.set_editable(false);
    press(18.6, 22.5);
    canvas.tool = "select";
    press(18.6, 22.5);
    move(10, 10);
    EXPECT_EQ(placed.count(), 1);
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(canvas.ghost, QPointF(-1, -1));
}

TEST_F(CanvasTest, PixelProbes) {
    list = LayoutStore::bases();
    list.push_back(obstacle("c", "cylindre", 9, 31, 3, 3));
    canvas.selected = -1;
    canvas.tool = "cake";
    canvas.ghost = QPointF(27, 31);
    QImage image(404, 480, QImage::Format_ARGB32);
    // Black is the reference for "nothing drawn here" in the ink counts below.
    image.fill(Qt::black);
    {
        QPainter p(&image);
        canvas.draw(p);
    }
    auto px = [&](double x, double y) { return QColor(image.pixel(canvas.screen(QPointF(x, y)).toPoint())).name(); };
    EXPECT_EQ(px(2.2, 2.2), "#285a48"); // band 0
    EXPECT_EQ(px(2.2, 4.2), "#214f42"); // band 1
    // The centre is at y = 31 and the depth is 3, so the band lies around 31 - 0.27 x 3 = 30.19;
    // the probe at 30.2 hits it and the one at 31.8 falls on the body.
    EXPECT_EQ(px(9, 31.8), "#e74d59");  // the cylinder below its blue band
    EXPECT_EQ(px(9, 30.2), "#57a9e8");  // its band at −0.27·d
    // The see-through ghost of a cake over the turf.
    const QColor ghost(image.pixel(canvas.screen(QPointF(27, 31.3)).toPoint()));
    // Turf alone has green of at most 0x5a and blue of at most 0x48 at the points probed above, so
    // these thresholds prove that the ghost was painted, without fixing its exact blend.
    EXPECT_GT(ghost.green(), 0x90);
    EXPECT_GT(ghost.blue(), 0x80);
    // The heading above the field; a thumbnail draws nothing outside its field.
    auto inked = [](const QImage& im, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < im.width(); ++x)
                n += QColor(im.pixel(x, y)) != QColor(Qt::black);
        return n;
    };
    EXPECT_GT(inked(image, 6, 18), 20);
    LayoutCanvas* mini = LayoutCanvas::miniature(nullptr, list);
    mini->resize(183, 160);
    QImage small(183, 160, QImage::Format_ARGB32);
    small.fill(Qt::black);
    {
        QPainter p(&small);
        mini->draw(p);
    }
    const int top = static_cast<int>(mini->field_rect().top());
    // Stops a row short of the field's top, so that a blended edge row is not mistaken for a
    // heading.
    EXPECT_EQ(inked(small, 0, top - 1), 0);
    EXPECT_EQ(QColor(small.pixel(mini->screen(QPointF(9, 31.8)).toPoint())).name(), "#e74d59");
    delete mini;
}

} // namespace
} // namespace velkora::test
