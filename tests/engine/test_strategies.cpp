// The strategy book "strategies.json": plan checks, loading with its backup, and safe saving.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/strategies.h"
#include "platform/files/save_file.h"
#include "sim_fixture.h"

using namespace velkora;
using nlohmann::json;

namespace {
// The process id and the counter give each call its own folder, also when several test processes
// run at once. Removing it first clears what an earlier process with the same id may have left.
std::filesystem::path fresh_dir() {
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("velkora-strategies-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
// The stream is a temporary, so the file is flushed and closed before the function returns and can
// be read at once. Binary mode keeps the bytes as given on each platform.
void write(const std::filesystem::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary) << s;
}
// A file that cannot be opened reads as an empty string, so a check on its content fails at the
// parse or the comparison.
std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Changes only the first point of a blank plan, so the plan stays valid and its coordinates tell
// it apart from others in the comparisons.
json plan_with_point(double x, double y) {
    json p = StrategyPlan::blank();
    p["points"][0] = {x, y};
    return p;
}
} // namespace

TEST(Strategies, PlanValidity) {
    struct Case {
        const char* what;
        json plan;
        bool valid;
    };
    // Replaces one entry of a plan that is otherwise valid, so a rejected case can be rejected
    // only for that entry.
    auto with = [](const char* key, json v) {
        json p = StrategyPlan::blank();
        p[key] = std::move(v);
        return p;
    };
    // Works like the helper above, but on the second of the points, so the check has to look past
    // the first one.
    auto point = [](json v) {
        json p = StrategyPlan::blank();
        p["points"][1] = std::move(v);
        return p;
    };
    // Seats must be the whole numbers 0 to 4, each used once, in any order; 2.0 counts as whole,
    // 2.5 does not. A point is exactly two numbers, and the limits themselves belong to the field:
    // x = 36 passes, 36.01 does not. Run flags must be real booleans, so 0 is not taken for false.
    const std::vector<Case> cases = {
        {"blank", StrategyPlan::blank(), true},
        {"repeated seat", with("seats", {0, 1, 2, 3, 3}), false},
        {"fractional seat", with("seats", {0, 1, 2.5, 3, 4}), false},
        {"reversed seats", with("seats", {4, 3, 2, 1, 0}), true},
        {"real seats", with("seats", {0.0, 1.0, 2.0, 3.0, 4.0}), true},
        {"four seats", with("seats", {0, 1, 2, 3}), false},
        {"corner point", point({36, 45}), true},
        {"point past the side", point({36.01, 0}), false},
        {"point of three numbers", point({1, 2, 3}), false},
        {"point as text", point("12,3"), false},
        {"run as number", with("run", {0, false, false, false, false}), false},
        {"lanes missing", json({{"points", StrategyPlan::blank()["points"]}, {"seats", {0, 1, 2, 3, 4}}}),
         false},
        {"not a map", json::array(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrategyPlan::valid(c.plan), c.valid) << c.what;
}

TEST(Strategies, PutGetAndMemoryOnly) {
    StrategyBook book;
    book.setup({});
    // A layout the book does not hold gives a blank plan, not an error.
    EXPECT_EQ(book.get_plan("official-x", 0), StrategyPlan::blank());
    EXPECT_TRUE(book.put("official-x", 2, plan_with_point(10, 30)));
    EXPECT_EQ(book.get_plan("official-x", 2), plan_with_point(10, 30));
    // Slot 3 is refused even with a valid plan, and slot 1 is refused with an invalid one. The
    // size of 1 below shows that neither attempt left an entry behind.
    EXPECT_FALSE(book.put("official-x", 3, StrategyPlan::blank()));
    EXPECT_FALSE(book.put("official-x", 1, json::object()));
    EXPECT_EQ(book.book["official-x"].size(), 1u);
    // A stored plan that no longer passes reads as blank, and stays stored.
    book.book["official-x"]["1"] = json::object({{"points", 3}});
    EXPECT_EQ(book.get_plan("official-x", 1), StrategyPlan::blank());
    EXPECT_TRUE(book.book["official-x"].contains("1"));
    // The id is the key when it has text; otherwise the name is used, as for "Sans id".
    EXPECT_EQ(StrategyBook::layout_key({{"id", "official-y"}, {"nom", "Y"}}), "official-y");
    EXPECT_EQ(StrategyBook::layout_key({{"id", ""}, {"nom", "Sans id"}}), "Sans id");
}

TEST(Strategies, BrokenOrWrongShapeFilesFallBackToTheBackup) {
    const auto dir = fresh_dir();
    const auto file = dir / "strategies.json";
    const json saved = {{"official-a", {{"0", plan_with_point(5, 40)}}}};
    write(files::sibling(file, ".bak"), saved.dump());
    // Two of these do not parse: the cut-off object and the empty file. The other two are valid
    // JSON but not a map. All four must lead to the backup.
    for (const std::string broken : {"{ pas du json", "[1, 2, 3]", "\"texte\"", ""}) {
        // Written again on each pass, because the save further down replaces it with a good file.
        write(file, broken);
        StrategyBook book;
        book.setup(file);
        EXPECT_EQ(book.book, saved) << broken;
        // Saving writes the new book but never replaces the valid backup with the broken file.
        ASSERT_TRUE(book.put("official-b", 1, plan_with_point(20, 30))) << broken;
        // The next pass also relies on this backup, so it must still hold the first book
        // unchanged.
        EXPECT_EQ(json::parse(read(files::sibling(file, ".bak"))), saved);
        // The new file must join both sources: the entry recovered from the backup and the one
        // just added.
        const json written = json::parse(read(file));
        EXPECT_EQ(written["official-a"], saved["official-a"]);
        EXPECT_EQ(written["official-b"]["1"], plan_with_point(20, 30));
        EXPECT_NE(read(file).find('\t'), std::string::npos); // tab-indented
    }
    // Both broken: an empty book, every plan blank.
    write(file, "nope");
    // An empty array parses, but it is no map, so it is refused like the broken text beside it.
    write(files::sibling(file, ".bak"), "[]");
    StrategyBook empty;
    empty.setup(file);
    EXPECT_TRUE(empty.book.empty());
    EXPECT_EQ(empty.get_plan("official-a", 0), StrategyPlan::blank());
}

TEST(Strategies, PlansOfUnknownLayoutsAreKept) {
    const auto dir = fresh_dir();
    const auto file = dir / "strategies.json";
    const json saved = {{"layout-disparu", {{"2", plan_with_point(1, 1)}}},
                        {"official-a", {{"0", plan_with_point(2, 2)}}}};
    write(file, saved.dump());
    StrategyBook book;
    book.setup(file);
    // A save writes the whole book, so an entry for a layout that nobody asks about must come
    // through a change made to another one.
    ASSERT_TRUE(book.put("official-a", 1, plan_with_point(3, 3)));
    const json written = json::parse(read(file));
    EXPECT_EQ(written["layout-disparu"], saved["layout-disparu"]);
    // The previous valid file became the backup.
    EXPECT_EQ(json::parse(read(files::sibling(file, ".bak"))), saved);
}

TEST(Strategies, AFailedSaveChangesNothing) {
    const auto dir = fresh_dir();
    const auto file = dir / "strategies.json";
    const json saved = {{"official-a", {{"0", plan_with_point(2, 2)}}}};
    write(file, saved.dump());
    // The save is made to fail at each of three steps in turn. Each pass loads a new book from the
    // same file, which works only because the pass before left that file untouched.
    for (files::SaveStep step : {files::SaveStep::Write, files::SaveStep::Backup, files::SaveStep::Rename}) {
        StrategyBook book;
        book.setup(file);
        files::inject_save_fault(step);
        EXPECT_FALSE(book.put("official-a", 1, plan_with_point(3, 3)));
        // Clears the fault before the checks, so that it cannot reach a later save, in this test
        // or another.
        files::inject_save_fault(std::nullopt);
        // A refused put must leave memory and disk in agreement: the new plan may not stay in the
        // book when it is not in the file.
        EXPECT_EQ(book.book, saved);
        EXPECT_EQ(json::parse(read(file)), saved);
        EXPECT_FALSE(std::filesystem::exists(files::sibling(file, ".tmp")));
    }
}

TEST(Strategies, AStoredPlanDrivesThePoint) {
    const MatchData& data = velkora::test::official_data();
    StrategyBook book;
    book.setup({});
    const json layout = data.layouts[0];
    const std::string key = StrategyBook::layout_key(layout);
    // The plan is built from the layout that also gives the key, and slot 1 is used for storing,
    // reading and installing; it comes back as the tactic below.
    ASSERT_TRUE(book.put(key, 1, headless_plan(layout, 1)));
    Simulation sim;
    ASSERT_TRUE(sim.setup(data, 0, 1, 3));
    ASSERT_TRUE(sim.install_strategy(1, book.get_plan(key, 1), 0));
    EXPECT_EQ(sim.tactic, 1);
    // Each true flag adds 1, so exactly five players must have received a plan.
    int set = 0;
    for (bool b : sim.plan_set)
        set += b;
    EXPECT_EQ(set, 5);
}
