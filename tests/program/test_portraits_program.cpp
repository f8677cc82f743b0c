// The portraits test mode against the local test game API: the market photo is downloaded from
// the endpoint and shown, the real players without a photo that may be shown get the silhouette.
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <set>

#include <gtest/gtest.h>

#include "api_process.h"
#include "program_run.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

bool close_to(QRgb pixel, QColor expected, int tolerance = 12) {
    const QColor c(pixel);
    return std::abs(c.red() - expected.red()) <= tolerance &&
           std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

std::string hex_png(const QColor& colour) {
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes.toHex().toStdString();
}

// Card `i` of the sheet, in the 450 × 900 capture: 4 columns, 82 × 116 cards.
QPoint card(int i) {
    return {12 + 22 + (i % 4) * 100, 12 + 84 + (i / 4) * 150};
}

TEST(ProgramPortraits, MarketPhotoFromTheEndpointAndSilhouettes) {
    if (run("command -v xvfb-run >/dev/null").exit_code != 0) GTEST_SKIP() << "xvfb-run is not installed";
    ApiProcess server;
    ASSERT_TRUE(server.start());
    const QColor served(0x2f, 0x9e, 0x6b);
    server.fault("/market/photo/qa-portrait.png", "answer",
                 {{"hex", hex_png(served)}, {"etag", "\"v1\""}, {"times", 10}});

    const auto user = fresh_dir("portraits");
    const auto png = user / "portraits.png";
    const RunResult r =
        run("VELKORA_TEST_DATA='" + user.string() +
            "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' '" VELKORA_EXE
            "' --api-origin='" +
            server.origin() + "' --qa=portraits --capture='" + png.string() + "'");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("CAPTURE " + png.string() + " 0\n"), std::string::npos) << r.out;
    const QImage shot(QString::fromStdString(png.string()));
    ASSERT_EQ(shot.size(), QSize(450, 900));

    // The market photo, asked once and without credentials.
    const json log = server.log();
    ASSERT_EQ(log.size(), 1u) << log.dump();
    EXPECT_EQ(log[0]["path"], "/market/photo/qa-portrait.png");
    EXPECT_EQ(log[0]["status"], 200);
    EXPECT_EQ(log[0]["authorization"], false);
    const QPoint market = card(13) + QPoint(41, 58);
    EXPECT_TRUE(close_to(shot.pixel(market), served)) << QColor(shot.pixel(market)).name().toStdString();

    // No photo, and a club photo in the table but never confirmed: the silhouette, background and head.
    for (int i : {11, 12}) {
        const QPoint at = card(i);
        EXPECT_TRUE(close_to(shot.pixel(at + QPoint(5, 9)), QColor(0x22, 0x3d, 0x47)))
            << i << " " << QColor(shot.pixel(at + QPoint(5, 9))).name().toStdString();
        EXPECT_TRUE(close_to(shot.pixel(at + QPoint(41, 40)), QColor(0x90, 0xa6, 0xae)))
            << i << " " << QColor(shot.pixel(at + QPoint(41, 40))).name().toStdString();
    }
    // The eight faces and the three sheet tiles are eleven different pictures.
    std::set<QByteArray> pictures;
    for (int i = 0; i < 11; ++i) {
        const QImage c = shot.copy(QRect(card(i), QSize(82, 116)));
        pictures.insert(QByteArray(reinterpret_cast<const char*>(c.constBits()), c.sizeInBytes()));
        EXPECT_FALSE(close_to(c.pixel(41, 40), QColor(0x90, 0xa6, 0xae), 4)) << i;
    }
    EXPECT_EQ(pictures.size(), 11u);
    std::filesystem::copy_file(png, std::filesystem::temp_directory_path() / "velkora-portraits.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(user);
}

} // namespace
} // namespace velkora::test
