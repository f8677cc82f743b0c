// The captain image chooser's test mode and a saved captain picture in the home screen's pill,
// under a virtual X display.
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <fstream>

#include <gtest/gtest.h>

#include "program_capture.h"

namespace velkora::test {
namespace {

// Compares chosen pixels of the program's pictures with expected colours. close_to() takes red,
// green and blue separately, each within the tolerance, so small rendering differences pass. Both
// tests run one mode in a folder of their own and assert the 450 x 900 size before sampling,
// because the coordinates only make sense at that size.
bool close_to(QRgb pixel, QColor expected, int tolerance = 16) {
    const QColor c(pixel);
    return std::abs(c.red() - expected.red()) <= tolerance &&
           std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

TEST(ProgramCaptain, ChooserTestMode) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const auto dir = fresh_dir("captain-image");
    const Shot s = capture_in(dir, "captain-image");
    // The picture is already in memory, and removing the folder before the checks leaves nothing
    // behind when one fails.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(s.run.exit_code, 0) << s.run.out;
    ASSERT_EQ(s.image.size(), QSize(450, 900));
    // The yellow "CHOISIR UNE PHOTO" under the title, and a player's portrait in the list.
    EXPECT_TRUE(close_to(s.image.pixel(380, 170), QColor(0xff, 0xd0, 0x47)))
        << QColor(s.image.pixel(380, 170)).name().toStdString();
    int coloured = 0;
    // A grid of 14 by 14 points, 196 in all. More than 100 must differ from the pale colour by
    // over 30 in some channel.
    for (int y = 345; y < 400; y += 4)
        for (int x = 40; x < 96; x += 4)
            coloured += !close_to(s.image.pixel(x, y), QColor(0xf4, 0xfb, 0xff), 30);
    EXPECT_GT(coloured, 100);
}

TEST(ProgramCaptain, SavedPictureShowsInThePill) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const auto dir = fresh_dir("captain-pill");
    // With a single flat colour, scaling or cropping the picture does not change what the sampled
    // pixel should show.
    QImage magenta(64, 64, QImage::Format_RGB32);
    magenta.fill(QColor(0xc8, 0x1e, 0xc8));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    magenta.save(&buffer, "PNG");
    {
        // The block closes the stream, so the profile is fully written before the program reads
        // it.
        std::ofstream out(dir / "profil.json");
        out << R"({"captain_avatars": {"team-original": {"image": ")" << bytes.toBase64().toStdString()
            << R"("}}})";
    }
    const Shot s = capture_in(dir, "menu");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(s.run.exit_code, 0) << s.run.out;
    ASSERT_EQ(s.image.size(), QSize(450, 900));
    EXPECT_TRUE(close_to(s.image.pixel(47, 47), QColor(0xc8, 0x1e, 0xc8)))
        << QColor(s.image.pixel(47, 47)).name().toStdString();
}

} // namespace
} // namespace velkora::test
