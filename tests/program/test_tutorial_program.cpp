// The tutorial's two test modes run by the built program under a virtual X display.
#include <gtest/gtest.h>

#include "program_run.h"

namespace velkora::test {
namespace {

TEST(ProgramTutorial, BothModesCaptureTheirStep) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const struct {
        const char* mode;
        const char* phase;
    } modes[] = {{"tutorial", "prep"}, {"tutorial-live", "live"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        const auto dir = fresh_dir("tutorial");
        const auto png = dir / "tutorial.png";
        const RunResult r = run("VELKORA_TEST_DATA='" + dir.string() +
                                "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 "
                                "1280x1024x24' '" VELKORA_EXE "' --qa=" +
                                m.mode + " --capture='" + png.string() + "'");
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_NE(r.out.find("CAPTURE " + png.string() + " 0\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(std::string("QA_PHASE ") + m.phase + "\n"), std::string::npos) << r.out;
        EXPECT_GT(std::filesystem::file_size(png), 10000u);
        // The test modes never write the plan book.
        EXPECT_FALSE(std::filesystem::exists(dir / "strategies.json"));
        std::filesystem::remove_all(dir);
    }
}

} // namespace
} // namespace velkora::test
