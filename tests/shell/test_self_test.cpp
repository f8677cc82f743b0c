// The interface self-test's own machinery: a missing button, the report and the exit code.
#include <QLabel>

#include "shell/menu_button.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

class SelfTest : public ShellTest {};

TEST_F(SelfTest, AHiddenButtonIsAFailedCheck) {
    make({"--qa=menu"});
    MenuButton* b = game->button(game->scene_ui, QStringLiteral("ESSAI"), QRectF(0, 0, 100, 40), [] {});
    b->hide();
    // Capturing has to begin before test_button(), which prints its failure to stderr.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(game->test_button(QStringLiteral("ESSAI")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("UI BUTTON ABSENT ESSAI\n"), std::string::npos);
    ASSERT_EQ(game->ui_checks.size(), 1u);
    // The whole text is compared, so key order counts: "test" comes before "ok", which an object
    // with sorted keys would reverse.
    EXPECT_EQ(game->ui_checks[0].dump(), R"({"test":"Bouton présent : ESSAI","ok":false})");
    // The same button is looked up hidden and then shown, so visibility alone decides whether
    // find_button() returns it.
    EXPECT_EQ(Main::find_button(game->window(), QStringLiteral("ESSAI")), nullptr);
    b->show();
    EXPECT_EQ(Main::find_button(game->window(), QStringLiteral("ESSAI")), b);
}

TEST_F(SelfTest, AnUnwritableReportFailsTheRun) {
    make({"--qa=menu"});
    // The folder "missing" is not created, so nothing can be saved under it.
    game->capture_path = (folder / "missing" / "capture.png").string();
    int code = -1;
    // Connected before the run finishes so the signal is not missed; -1 would mean it never came.
    QObject::connect(game.get(), &Main::quitting, [&code](int c) { code = c; });
    game->ui_check("Essai", true);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    game->finish_interactions();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Impossible d’écrire le rapport d’interface : "),
              std::string::npos);
    // The passed check is the one added above; the failed one comes from the report that could not
    // be written.
    EXPECT_NE(out.find("UI_RESULT 1 passed, 1 failed\n"), std::string::npos) << out;
    EXPECT_EQ(game->qa_failures, 1);
    pump();
    EXPECT_EQ(code, 1); // the capture cannot be saved either, and the checks failed
}

TEST_F(SelfTest, WithoutACaptureTheChecksGiveTheExitCode) {
    make({"--qa=menu"});
    game->capture_path.clear();
    int code = -1;
    QObject::connect(game.get(), &Main::quitting, [&code](int c) { code = c; });
    game->ui_check("Essai", true);
    testing::internal::CaptureStdout();
    game->finish_interactions();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("UI_RESULT 1 passed, 0 failed\n"),
              std::string::npos);
    // No pump() is needed here: without a capture, the exit code arrives before
    // finish_interactions() returns.
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "rapport-interface.json"));
}

} // namespace
} // namespace velkora::test
