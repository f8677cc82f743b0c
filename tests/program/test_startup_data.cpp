/*
 * Starts a copy of the program with a damaged file in the data folder beside it and checks that
 * the start stops with a message naming the problem. Both tests use one folder for the copy and
 * its data and another for the user's files, so the source tree stays untouched. The bad file has
 * to be in place before the run. Qt's offscreen platform stands in for a display, so neither test
 * needs xvfb-run.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "program_run.h"

namespace velkora::test {
namespace {

// Damages the real rules file in two places, which shows that one run reports every problem and
// does not stop at the first.
TEST(ProgramData, BrokenDataFileBesideTheProgramStopsTheStart) {
    const auto dir = fresh_dir("program");
    const auto user = fresh_dir("program-user");
    const auto exe = install_copy(dir);
    std::filesystem::create_directories(dir / "data");
    // A rules file whose player radius is negative and with no ia section.
    std::ifstream in(std::filesystem::path(VELKORA_SOURCE_DIR) / "data" / "regles.json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto at = text.find("\"rayon_m\": ");
    ASSERT_NE(at, std::string::npos);
    const auto end = text.find(',', at);
    ASSERT_NE(end, std::string::npos);
    // Replaces from the key up to the comma and keeps the comma, so the file stays valid JSON and
    // fails on the value alone.
    text.replace(at, end - at, "\"rayon_m\": -0.5");
    at = text.find("\"ia\"");
    ASSERT_NE(at, std::string::npos);
    // Renaming the key hides the whole section, so the keys expected inside it are reported as
    // absent too.
    text.replace(at, 4, "\"ai\"");
    std::ofstream(dir / "data" / "regles.json") << text;

    const RunResult r = run("VELKORA_TEST_DATA='" + user.string() + "' QT_QPA_PLATFORM=offscreen '" +
                            exe.string() + "' --capture='" + (dir / "shot.png").string() + "'");
    EXPECT_NE(r.exit_code, 0);
    // Searched for as one block, so the order of the lines counts and nothing may come between
    // them.
    const std::string expected = "Impossible de lancer Velkora Ravu — The Game\n\n"
                                 "regles.json : valeur invalide joueur/rayon_m\n"
                                 "regles.json : section absente ia\n"
                                 "regles.json : clé absente ia/pause_abri_s\n"
                                 "regles.json : clé absente ia/bond_max_m\n"
                                 "regles.json : clé absente ia/acquisition_tir_s\n";
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(user);
}

} // namespace
} // namespace velkora::test

namespace velkora::test {
namespace {

TEST(ProgramData, BrokenCatalogueStopsTheStartLikeTheOtherDataFiles) {
    const auto dir = fresh_dir("program-cat");
    const auto user = fresh_dir("program-cat-user");
    const auto exe = install_copy(dir);
    std::filesystem::create_directories(dir / "data");
    // Valid JSON with empty lists: the catalogue has to be refused for its content, not by the
    // parser.
    std::ofstream(dir / "data" / "catalogue.json") << "{\"players\": [], \"starter_ids\": []}";
    const RunResult r = run("VELKORA_TEST_DATA='" + user.string() + "' QT_QPA_PLATFORM=offscreen '" +
                            exe.string() + "' --capture='" + (dir / "shot.png").string() + "'");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Impossible de lancer Velkora Ravu — The Game\n\nCatalogue des"), std::string::npos)
        << r.out;
    // Nothing was saved over the user's folder.
    EXPECT_FALSE(std::filesystem::exists(user / "ravu.json"));
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(user);
}

} // namespace
} // namespace velkora::test
