// The layout workshop's test modes as the built program draws them under a virtual X display,
// with OpenGL for the 3D views.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "program_capture.h"

namespace velkora::test {
namespace {

int distance(QRgb pixel, QColor expected) {
    const QColor c(pixel);
    return std::abs(c.red() - expected.red()) + std::abs(c.green() - expected.green()) +
           std::abs(c.blue() - expected.blue());
}

// Pixels of the rectangle within `tolerance` of `colour`, as a share of the rectangle.
double share(const QImage& image, QRect r, QColor colour, int tolerance = 30) {
    int n = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x, ++all)
            n += distance(image.pixel(x, y), colour) <= tolerance;
    return all ? double(n) / all : 0.0;
}

TEST(ProgramWorkshop, TestModesDrawThePageThePreviewAndTheQuestion) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const QColor turf(0x21, 0x4f, 0x42), band(0x28, 0x5a, 0x48);
    for (const char* mode : {"workshop", "workshop-3d", "workshop-leave"}) {
        SCOPED_TRACE(mode);
        const Shot s = capture(mode);
        EXPECT_EQ(s.run.exit_code, 0) << s.run.out;
        EXPECT_NE(s.run.out.find("QA_PHASE menu\n"), std::string::npos) << s.run.out;
        ASSERT_EQ(s.image.size(), QSize(450, 900));
        const std::string m = mode;
        // The canvas's field, its turf in two greens, under the header.
        const QRect field(70, 300, 300, 120);
        const double green = share(s.image, field, turf, 24) + share(s.image, field, band, 24);
        if (m == "workshop") {
            EXPECT_GT(green, 0.8);
            // The placed dorito, selected, at (12, 30): its red footprint.
            EXPECT_GT(share(s.image, QRect(160, 520, 16, 16), QColor(0xe7, 0x4d, 0x59), 40), 0.3);
        } else if (m == "workshop-3d") {
            // The overlay covers the page: the 3D view draws the turf in its own light, and the
            // primary button closes it.
            EXPECT_GT(share(s.image, QRect(150, 280, 150, 300), QColor(0xa2, 0xc4, 0x95), 40), 0.5);
            EXPECT_GT(share(s.image, QRect(20, 100, 60, 80), QColor(0x21, 0x39, 0x41), 30), 0.5);
            EXPECT_GT(share(s.image, QRect(60, 835, 330, 30), QColor(0xff, 0xd0, 0x47), 60), 0.5);
        } else {
            // The question's panel over the dimmed page.
            EXPECT_LT(green, 0.2);
            EXPECT_GT(share(s.image, QRect(30, 370, 390, 20), QColor(0xc9, 0xe3, 0xef), 40), 0.6);
        }
    }
}

TEST(ProgramWorkshop, ImportAndFramingModesReadTheDrawnPlans) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string plans = std::string(VELKORA_SOURCE_DIR) + "/tests/workshop/plans/";
    const QColor turf(0x21, 0x4f, 0x42), band(0x28, 0x5a, 0x48);
    {
        // A PDF page through the program's own child reader, recognised as the stored field.
        const Shot s = capture("workshop-import=" + plans + "deux-terrains.pdf");
        EXPECT_EQ(s.run.exit_code, 0) << s.run.out;
        EXPECT_NE(
            s.run.out.find("WORKSHOP_MESSAGE Plan validé retrouvé : Rodu Classique. Géométrie et modèles du "
                           "terrain enregistré repris ; vérifie avant d’enregistrer.\n"),
            std::string::npos)
            << s.run.out;
        EXPECT_EQ(s.image.size(), QSize(450, 900));
    }
    {
        const Shot s = capture("workshop-import=" + plans + "dorito-serre-photo-landscape.jpg");
        EXPECT_EQ(s.run.exit_code, 0) << s.run.out;
        EXPECT_NE(s.run.out.find(" obstacles créés · "), std::string::npos) << s.run.out;
    }
    {
        // The framing view in the canvas's place: the photo, not the turf.
        const Shot s = capture("workshop-framing=" + plans + "rodu-classique-photo-portrait.jpg");
        EXPECT_EQ(s.run.exit_code, 0) << s.run.out;
        ASSERT_EQ(s.image.size(), QSize(450, 900));
        const QRect field(70, 300, 300, 120);
        EXPECT_LT(share(s.image, field, turf, 24) + share(s.image, field, band, 24), 0.1);
        EXPECT_GT(share(s.image, QRect(150, 420, 60, 30), QColor(0xec, 0xec, 0xe8), 90), 0.3);
    }
}

} // namespace
} // namespace velkora::test
