// The gear model pictures against small reviewed images, one per drawing branch. With
// VELKORA_WRITE_GOLDEN set the pictures are written instead (then look at them before committing).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "view3d/model_swatch.h"

using velkora::ModelSwatch;

namespace {

// Draws one model on a clear image. The fill is needed because a new QImage has undefined
// contents, and the painter has to end before the image is handed on.
QImage picture(const std::string& category, const std::string& variant) {
    QImage image(36, 34, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ModelSwatch::draw(p, category, variant);
    p.end();
    return image;
}

// Gives the largest difference in any one channel, alpha included, so a single wrong pixel counts
// in full and isn't averaged away. The loop runs over the size of a, so b must be at least as
// large.
int largest_difference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// The file name of the reviewed picture is made from these two ids, so renaming one also means
// renaming its image.
struct Branch {
    const char* category;
    const char* variant;
};

// Generic mask, the wider screen, two reference masks (vent strokes 3 and 4), both loader widths
// and the six marker bodies.
const Branch BRANCHES[] = {
    {"mask_model", "contour"},   {"mask_model", "panorama"}, {"mask_model", "dyon_v5"},
    {"mask_model", "empyr_evs"}, {"loader_model", "flow"},   {"loader_model", "compact"},
    {"marker_model", "vector"},  {"marker_model", "arc"},    {"marker_model", "edge"},
    {"marker_model", "pulse"},   {"marker_model", "apex"},   {"marker_model", "scout"},
};

} // namespace

TEST(ModelSwatch, EachBranchDrawsItsReviewedPicture) {
    // It is enough that the variable exists; even an empty value turns on writing.
    const bool write = qEnvironmentVariableIsSet("VELKORA_WRITE_GOLDEN");
    for (const Branch& b : BRANCHES) {
        // Only the part of the category before the underscore is used, while the variant stays
        // whole: mask_model with dyon_v5 gives swatch_mask_dyon_v5.png.
        const QString file = QStringLiteral(VELKORA_SOURCE_DIR "/tests/view3d/golden/swatch_%1_%2.png")
                                 .arg(QString(b.category).section('_', 0, 0), b.variant);
        const QImage drawn = picture(b.category, b.variant);
        if (write) {
            ASSERT_TRUE(drawn.save(file)) << file.toStdString();
            // A writing run compares nothing, so it passes whatever the pictures look like.
            continue;
        }
        QImage golden(file);
        // A missing file loads as a null image and stops the test here, so a new entry in the
        // table needs its picture first.
        ASSERT_FALSE(golden.isNull()) << file.toStdString();
        golden = golden.convertToFormat(QImage::Format_ARGB32);
        // Has to come before the comparison, which reads both images by the size of the first.
        ASSERT_EQ(golden.size(), drawn.size());
        // Antialiased edges may round differently between rasteriser builds.
        EXPECT_LE(largest_difference(golden, drawn), 6) << b.category << " " << b.variant;
    }
}

TEST(ModelSwatch, UnknownIdsDrawTheFirstModel) {
    // Both pictures come from the same rasteriser in the same run, so they must be equal to the
    // pixel, with no tolerance.
    const Branch cases[] = {{"mask_model", "contour"}, {"loader_model", "flow"}, {"marker_model", "vector"}};
    for (const Branch& first : cases)
        for (const char* unknown : {"", "nope", "CONTOUR"})
            EXPECT_EQ(picture(first.category, unknown), picture(first.category, first.variant))
                << first.category << " " << unknown;
    // The branches do differ.
    EXPECT_NE(picture("mask_model", "contour"), picture("mask_model", "panorama"));
    // These two ids differ only in their last digit, so a match on the first part of the name
    // would not be enough.
    EXPECT_NE(picture("mask_model", "dyon_v5"), picture("mask_model", "dyon_v4"));
}

TEST(ModelSwatch, WidgetTakesNoInputAndPaintsTheDrawing) {
    ModelSwatch swatch;
    EXPECT_EQ(swatch.category, "mask_model");
    EXPECT_EQ(swatch.variant, "");
    // Mouse events pass through to whatever lies beneath, so a swatch placed on a button doesn't
    // block its clicks.
    EXPECT_TRUE(swatch.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(swatch.focusPolicy(), Qt::NoFocus);
    swatch.category = "marker_model";
    swatch.variant = "arc";
    swatch.resize(36, 34);
    // Together with the render flags below, which leave out the window background, this keeps the
    // pixels around the drawing transparent, as they are in picture().
    swatch.setAttribute(Qt::WA_NoSystemBackground);
    QImage grabbed(36, 34, QImage::Format_ARGB32);
    grabbed.fill(Qt::transparent);
    swatch.render(&grabbed, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_LE(largest_difference(grabbed, picture("marker_model", "arc")), 6);
}
