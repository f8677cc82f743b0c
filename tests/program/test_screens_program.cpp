// The home screen, the layout library and launched matches, as a user starts them under a
// virtual X display.
#include <QColor>
#include <QImage>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "program_capture.h"
#include "ravu/cosmetic_store.h"
#include "ravu/ravu.h"

namespace velkora::test {
namespace {

TEST(ProgramScreens, HomeScreenCapture) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const Shot s = capture("menu");
    EXPECT_EQ(s.run.exit_code, 0) << s.run.out;
    ASSERT_EQ(s.image.size(), QSize(450, 900));
    // The yellow play button across the hero; the team and recruit tiles in their role colours, the
    // club screen being part of the program.
    EXPECT_TRUE(near(s.image.pixel(380, 505), QColor(0xff, 0xd0, 0x47)))
        << QColor(s.image.pixel(380, 505)).name().toStdString();
    EXPECT_TRUE(near(s.image.pixel(200, 625), QColor(0x24, 0x77, 0xa5), 24))
        << QColor(s.image.pixel(200, 625)).name().toStdString();
    EXPECT_TRUE(near(s.image.pixel(420, 625), QColor(0x16, 0x84, 0x5b), 24))
        << QColor(s.image.pixel(420, 625)).name().toStdString();
    // The hero picture: not the panel's plain fill.
    int coloured = 0;
    for (int x = 30; x < 420; x += 10)
        coloured += !near(s.image.pixel(x, 420), QColor(0x18, 0x35, 0x4b), 30);
    EXPECT_GT(coloured, 20);
}

// The club screen on an 11-player club: five portraits, the count line and the warning, which
// pushes the search field down to 393; the market filtered on D2, and the settings.
TEST(ProgramScreens, ClubScreenSettingsCaptures) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    Ravu club;
    club.setup("");
    json ids = json::array();
    for (std::size_t i = 0; i < 11; ++i)
        ids.push_back(club.catalogue["players"][i]["id"]);
    json squad = json::array();
    for (std::size_t i = 0; i < 5; ++i)
        squad.push_back(ids[i]);
    const json save = {{"version", 2}, {"owned", ids}, {"squad", squad}, {"preserve_merged_roster", true},
                       {"credits", 20}};
    for (const std::string mode : {"ravu-team", "ravu-market=2", "settings"}) {
        SCOPED_TRACE(mode);
        const auto dir = fresh_dir("club");
        std::ofstream(dir / "ravu.json") << save.dump();
        const auto png = dir / "club.png";
        const RunResult r = run(display_command(dir.string(), "--qa=" + mode + " --capture='" + png.string() + "'"));
        const QImage image(QString::fromStdString(png.string()));
        std::filesystem::remove_all(dir);
        EXPECT_EQ(r.exit_code, 0) << r.out;
        ASSERT_EQ(image.size(), QSize(450, 900));
        if (mode == "ravu-team") {
            EXPECT_TRUE(near(image.pixel(17, 250), QColor(0xe8, 0xf3, 0x6d))) << "the selected place 0";
            for (int i = 0; i < 5; ++i) {
                const QRgb face = image.pixel(12 + 86 * i + 41, 236);
                EXPECT_FALSE(near(face, QColor(0xfd, 0xfd, 0xf8), 20) || near(face, QColor(0xe8, 0xf3, 0x6d), 20))
                    << "portrait " << i;
            }
            EXPECT_TRUE(near(image.pixel(268, 415), QColor(Qt::white), 4)) << "search field at 393";
            EXPECT_FALSE(near(image.pixel(268, 361), QColor(Qt::white), 4));
        } else if (mode == "settings") {
            EXPECT_TRUE(near(image.pixel(220, 212), QColor(0xff, 0xd0, 0x47))) << "MUSIQUE : OUI";
        }
    }
}

TEST(ProgramScreens, LibraryTutorialAndLiveModes) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const struct {
        const char* mode;
        const char* phase;
    } cases[] = {{"library", "menu"}, {"tutorial", "prep"}, {"live", "live"}};
    for (const auto& c : cases) {
        const Shot s = capture(c.mode);
        EXPECT_EQ(s.run.exit_code, 0) << c.mode << "\n" << s.run.out;
        EXPECT_NE(s.run.out.find(std::string("QA_PHASE ") + c.phase + "\n"), std::string::npos) << s.run.out;
        EXPECT_EQ(s.image.size(), QSize(450, 900)) << c.mode;
    }
}

TEST(ProgramScreens, CareerModes) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    for (const char* mode : {"league", "season-end", "career-path"}) {
        const Shot s = capture(mode);
        EXPECT_EQ(s.run.exit_code, 0) << mode << "\n" << s.run.out;
        EXPECT_NE(s.run.out.find("QA_PHASE menu\n"), std::string::npos) << s.run.out;
        ASSERT_EQ(s.image.size(), QSize(450, 900)) << mode;
        if (std::string(mode) != "season-end") continue;
        // The champion's cup, drawn in gold above the headline.
        int gold = 0, bronze = 0;
        for (int y = 96; y < 246; ++y)
            for (int x = 150; x < 300; ++x) {
                gold += near(s.image.pixel(x, y), QColor(0xf3, 0xc6, 0x4f), 16);
                bronze += near(s.image.pixel(x, y), QColor(0xce, 0x89, 0x56), 16);
            }
        EXPECT_GT(gold, 2500);
        EXPECT_LT(bronze, 100);
    }
}

// Pixels of a window rectangle near `colour`, out of all of them.
double share_near(const QImage& image, QRect r, QColor colour) {
    int hits = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            hits += near(image.pixel(x, y), colour, 6);
    return static_cast<double>(hits) / (r.width() * r.height());
}

TEST(ProgramScreens, ChallengesAndXpRewardsFromTheClubFile) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const auto dir = fresh_dir("club-screens");
    const std::string save = (dir / "ravu.json").string();
    ::setenv("VELKORA_TEST_DATA", dir.c_str(), 1);
    {
        Ravu club;
        club.setup(save);
        club.state["challenges"]["counts"] = {{"intact", 3}, {"snake", 1}, {"dorito", 0}};
        club.state["challenges"]["claimed"] = {"snake:1"};
        club.state["xp"] = 300;
        CosmeticStore::grant_rewards(club);
        ASSERT_TRUE(club.save());
    }
    ::unsetenv("VELKORA_TEST_DATA");
    std::ifstream before_in(save, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(before_in)), {});
    for (const char* mode : {"challenges", "xp-rewards"}) {
        const auto png = dir / (std::string(mode) + ".png");
        const RunResult r =
            run(display_command(dir.string(), std::string("--qa=") + mode + " --capture='" + png.string() + "'"));
        EXPECT_EQ(r.exit_code, 0) << mode << "\n" << r.out;
        const QImage image(QString::fromStdString(png.string()));
        ASSERT_EQ(image.size(), QSize(450, 900)) << mode;
        if (const char* keep = std::getenv("VELKORA_RESULT_CAPTURES"); keep && *keep)
            image.save(QString::fromUtf8(keep) + "/" + mode + ".png");
        if (std::string(mode) == "challenges") {
            // Cards of 138 px every 150 from y 144: the first (CINQ DEBOUT · 10) is white, the
            // fourth (DOUBLE SNAKE · 1, claimed) light green.
            EXPECT_GT(share_near(image, QRect(40, 144 + 126, 330, 8), QColor(Qt::white)), 0.9);
            EXPECT_GT(share_near(image, QRect(40, 144 + 3 * 150 + 126, 330, 8), QColor(0xdf, 0xf5, 0xe3)), 0.9);
        } else {
            // Cards of 92 px every 104 from y 172: the first rewards (250 XP) are owned at 300 XP and
            // green, the fourth (550 XP) violet.
            EXPECT_GT(share_near(image, QRect(300, 172 + 80, 100, 6), QColor(0xd9, 0xf3, 0xdf)), 0.9);
            EXPECT_GT(share_near(image, QRect(300, 172 + 3 * 104 + 80, 100, 6), QColor(0xee, 0xe6, 0xfb)), 0.9);
        }
    }
    std::ifstream after_in(save, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(after_in)), {});
    EXPECT_EQ(after, before) << "the test modes save nothing";
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace velkora::test
