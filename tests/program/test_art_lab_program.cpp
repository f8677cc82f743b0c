// The art lab's test modes as the built program draws them under a virtual X display, with OpenGL
// for its 3D view.
#include <QColor>
#include <QImage>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_capture.h"

namespace velkora::test {
namespace {

// Distinct colours of the 3D view's area (quantised to 4 bits a channel), and the share of its
// pixels for which `test` holds.
std::size_t colours(const QImage& image, const QRect& r) {
    std::set<int> seen;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QColor c(image.pixel(x, y));
            seen.insert((c.red() >> 4) << 8 | (c.green() >> 4) << 4 | (c.blue() >> 4));
        }
    return seen.size();
}

template <class F> double share(const QImage& image, const QRect& r, F test) {
    int n = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2, ++all)
            n += test(QColor(image.pixel(x, y)));
    return all ? double(n) / all : 0.0;
}

bool turf(const QColor& c) {
    return c.green() > c.red() + 20 && c.green() > c.blue() + 20;
}

TEST(ProgramArtLab, FieldAndCloseViewsDrawTheirWorldAndListTheClips) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    std::ifstream in(std::string(VELKORA_SOURCE_DIR) + "/tools/athlete_contract.json");
    const nlohmann::json contract = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(contract.contains("clips"));
    const QRect view(0, 80, 450, 630);

    const Shot far = capture("art-lab");
    EXPECT_EQ(far.run.exit_code, 0) << far.run.out;
    const auto line = far.run.out.find("ART LAB READY: ");
    ASSERT_NE(line, std::string::npos) << far.run.out;
    const std::string listed = far.run.out.substr(line, far.run.out.find('\n', line) - line);
    for (const auto& [clip, rule] : contract["clips"].items())
        EXPECT_NE(listed.find(clip), std::string::npos) << clip;
    ASSERT_EQ(far.image.size(), QSize(450, 900));
    // From above: mostly turf, with the red and blue inflatables on it, and the dark surround.
    EXPECT_GT(share(far.image, view, turf), 0.4);
    EXPECT_GT(share(far.image, view, [](const QColor& c) { return c.red() > 150 && c.green() < 90; }), 0.002);
    EXPECT_GT(share(far.image, view, [](const QColor& c) { return c.blue() > c.red() + 40; }), 0.002);
    EXPECT_GT(colours(far.image, view), 40u);

    const Shot close = capture("art-lab-close");
    EXPECT_EQ(close.run.exit_code, 0) << close.run.out;
    ASSERT_EQ(close.image.size(), QSize(450, 900));
    // The captain stands in the middle of the view, over the turf.
    const QRect middle(175, 250, 100, 300);
    EXPECT_LT(share(close.image, middle, turf), 0.7);
    EXPECT_GT(share(close.image, view, turf), 0.15);
    EXPECT_GT(colours(close.image, view), 80u);
}

} // namespace
} // namespace velkora::test
