// A first start of the whole program without a test mode shows the welcome overlay; a click on
// the play button does nothing until the box is ticked, and the acceptance writes "game-terms.cfg"
// in the per-user folder ($XDG_DATA_HOME), not in the VELKORA_TEST_DATA folder of the saves.
#include <fstream>

#include <gtest/gtest.h>

#include "program_run.h"

namespace velkora::test {
namespace {

namespace fs = std::filesystem;

TEST(ProgramTerms, AFirstStartAsksAndTheAcceptanceLandsInThePerUserFolder) {
    if (run("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null").exit_code != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    const auto dir = fresh_dir("terms-program");
    const fs::path saves = dir / "saves", xdg = dir / "xdg";
    const fs::path cfg = xdg / "velkora-ravu" / "game-terms.cfg";
    // The window sits at (0, 0) at the logical size: the box at (55, 636), the play button at (225, 716).
    const fs::path script = dir / "clicks.sh";
    std::ofstream(script) << "\"$1\" & P=$!\n"
                             "W=$(xdotool search --sync --onlyvisible --name 'Velkora Ravu' | head -1)\n"
                             "sleep 2\n"
                             "xdotool mousemove --window $W 225 716 click 1\n"
                             "sleep 1\n"
                             "[ -f '" + cfg.string() + "' ] && echo ACCEPTED_WITHOUT_BOX\n"
                             "xdotool mousemove --window $W 55 636 click 1\n"
                             "sleep 0.5\n"
                             "xdotool mousemove --window $W 225 716 click 1\n"
                             "for i in $(seq 1 50); do [ -f '" + cfg.string() + "' ] && break; sleep 0.1; done\n"
                             "kill $P; wait $P\n";
    const RunResult r = run("VELKORA_TEST_DATA='" + saves.string() + "' XDG_DATA_HOME='" + xdg.string() +
                            "' ALSOFT_DRIVERS=null QT_QPA_PLATFORM=xcb timeout 90 xvfb-run -a -s '-screen 0 1280x1024x24' "
                            "sh '" + script.string() + "' '" + VELKORA_EXE + "'");
    EXPECT_EQ(r.out.find("ACCEPTED_WITHOUT_BOX"), std::string::npos) << r.out;
    std::ifstream in(cfg);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("version=\"game-2026-10-09\""), std::string::npos) << r.out;
    EXPECT_NE(text.find("accepted_at="), std::string::npos);
    EXPECT_FALSE(fs::exists(saves / "game-terms.cfg"));
    fs::remove_all(dir);
}

} // namespace
} // namespace velkora::test
