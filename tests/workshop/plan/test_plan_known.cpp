// Plan fingerprints and the known-plan match.
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

#include "engine/data.h"
#include "engine/layout_store.h"
#include "engine/storage.h"
#include "plan_fixture.h"

using namespace velkora;
using namespace velkora::test;

namespace {

// A 320 x 400 image has cells of 10 x 10 pixels.
RgbImage lit(int count) {
    // Cells light in reading order, 32 to a row, each painted over completely: 86 fills two rows
    // and the first 22 cells of the third. The count must stay within the 1280 cells, or the
    // painting runs below the image.
    RgbImage img = sheet(320, 400);
    for (int k = 0; k < count; ++k)
        rect(img, (k % 32) * 10, (k / 32) * 10, 10, 10, RED);
    return img;
}

// The fingerprint expected from lit() for the same count, one character per cell, row by row.
// Since the ones fill from the front, the smaller of two such prints lies wholly inside the
// larger, which makes their likeness easy to work out: 86 against 100 shares 86 of 100 lit cells.
// The count must not exceed FINGERPRINT_SIZE, as the loop writes by index.
std::string print_of(int count) {
    std::string p(LayoutImport::FINGERPRINT_SIZE, '0');
    for (int k = 0; k < count; ++k)
        p[k] = '1';
    return p;
}

// Carries no detected_center, so a match has to go by x and y unless a test adds that key.
json obstacle(const std::string& id, double x, double y) {
    return {{"id", id}, {"type", "box"}, {"x", x},   {"y", y},
            {"w", 1.2}, {"d", 1.2},      {"h", 1.5}, {"angle", 0}};
}

// The bases go in first, so the two obstacles follow from index 2; the match test relies on that
// order. Only "a" has calls, a key no detection here carries, which shows whether a match returns
// the stored record or the detected one.
json known_plan(const std::string& nom) {
    json modules = LayoutStore::bases();
    json a = obstacle("a", 10, 10);
    a["calls"] = {{"0", "A1"}, {"1", "B1"}};
    modules.push_back(a);
    modules.push_back(obstacle("b", 0, 30));
    return {{"id", "known-" + nom},
            {"nom", nom},
            {"modules", modules},
            {"image_fingerprint", print_of(100)},
            {"reference_confirmed", true}};
}

// The ids "plan-0", "plan-1" and so on never equal a stored id, so a result tells by its id which
// side it came from.
PlanDetection detected(std::vector<PlanPoint> centres) {
    PlanDetection d;
    for (std::size_t k = 0; k < centres.size(); ++k) {
        json o = obstacle("plan-" + std::to_string(k), centres[k].x, centres[k].y);
        d.modules.push_back(o);
    }
    return d;
}

} // namespace

// A cell here has 100 pixels, so a pixel count is also a percentage: 12 stays dark and 13 lights.
// The 13 pixels fill one line of the cell and three of the next. The cell is character 3 * 32 + 5
// = 101, and the count of ones shows that no neighbour lit up with it.
TEST(PlanFingerprint, CellsLightAboveTwelvePercentOfRedOrBlue) {
    const struct {
        Colour colour;
        int pixels;
        char cell;
    } cases[] = {{RED, 12, '0'}, {RED, 13, '1'}, {BLUE, 13, '1'}, {BLACK, 100, '0'}, {GREEN, 100, '0'}};
    for (const auto& c : cases) {
        RgbImage img = sheet(320, 400);
        for (int k = 0; k < c.pixels; ++k)
            put(img, 50 + k % 10, 30 + k / 10, c.colour); // cell row 3, column 5
        const std::string print = LayoutImport::fingerprint(img);
        ASSERT_EQ(print.size(), 1280u);
        EXPECT_EQ(print[3 * 32 + 5], c.cell) << c.pixels;
        EXPECT_EQ(std::count(print.begin(), print.end(), '1'), c.cell == '1' ? 1 : 0);
    }
    // Cells follow the image's own size.
    RgbImage wide = sheet(648, 810);
    // Cells are 648 / 32 = 20.25 pixels wide and 810 / 40 = 20.25 high, so the last one starts at
    // 31 * 20.25 = 627.75, cut to 627.
    rect(wide, 627, 790, 21, 20, BLUE); // the last cell: columns 627..647, rows 789..809
    EXPECT_EQ(LayoutImport::fingerprint(wide).back(), '1');
}

// Each case starts from plan "A" and changes one condition. The centres in near lie about 0.22 m
// and 0.2 m from the stored ones, within a limit that accepts 0.44 m and refuses 0.45 m. Two
// detections may not share a stored centre, so a second one beside "a" leaves "b" unpaired.
TEST(PlanKnown, MatchesOnlyConfirmedPlansWithPairedCentresAndEnoughLikeness) {
    const std::vector<PlanPoint> near = {{10.1, 10.2}, {0.2, 30}};
    const struct {
        const char* name;
        int lit;                                 // cells of the plan read, out of the stored 100
        std::vector<PlanPoint> centres;          // detected obstacles
        std::function<void(KnownPlans&)> change; // the known plans, from one plan "A"
        std::string known;                       // the name recognised, "" for none
    } cases[] = {
        {"likeness 0.86 exactly", 86, near, {}, "A"},
        {"likeness 0.85", 85, near, {}, ""},
        {"the later of two equal plans", 100, near, [](KnownPlans& k) { k.plans.push_back(known_plan("B")); },
         "B"},
        {"a later, likelier plan", 90, near,
         [](KnownPlans& k) {
             // 90 cells read against 95 stored give 90 / 95 = 0.947, ahead of the 0.90 of plan
             // "A".
             json b = known_plan("B");
             b["image_fingerprint"] = print_of(95);
             k.plans.push_back(b);
         },
         "B"},
        {"a later, less alike plan", 95, near,
         [](KnownPlans& k) {
             // A close call: 90 / 95 = 0.947 for "B" against 95 / 100 = 0.95 for "A", so being
             // later does not help a less alike plan.
             json b = known_plan("B");
             b["image_fingerprint"] = print_of(90);
             k.plans.push_back(b);
         },
         "A"},
        {"not confirmed", 100, near, [](KnownPlans& k) { k.plans[0].erase("reference_confirmed"); }, ""},
        {"confirmed as text", 100, near, [](KnownPlans& k) { k.plans[0]["reference_confirmed"] = "true"; },
         ""},
        {"fingerprint of another length", 100, near,
         [](KnownPlans& k) { k.plans[0]["image_fingerprint"] = print_of(100) + "0"; }, ""},
        {"one obstacle more than detected", 100, near,
         [](KnownPlans& k) { k.plans[0]["modules"].push_back(obstacle("c", 30, 20)); }, ""},
        {"a centre 0.45 m away", 100, {{10, 10}, {0.45, 30}}, {}, ""},
        {"a centre 0.44 m away", 100, {{10, 10}, {0.44, 30}}, {}, "A"},
        {"two detections on one centre", 100, {{10, 10}, {10.1, 10}}, {}, ""},
        {"calibrated centres stand for the obstacles",
         100,
         {{11, 11}, {21, 31}, {5, 5}},
         [](KnownPlans& k) {
             // Three calibrated centres replace the two obstacle positions, so the number of
             // detections is compared with them. They are listed in another order than the
             // detections, as pairing goes by distance and not by index.
             k.calibration["known-A"] = {{"reference_fingerprint", print_of(100)},
                                         {"detected_centers", {{5, 5}, {11, 11}, {21, 31}}}};
         },
         "A"},
        {"a calibration of another fingerprint",
         100,
         {{11, 11}, {21, 31}, {5, 5}},
         [](KnownPlans& k) {
             // With a print that differs from the plan's own, the calibration is ignored. Three
             // detections then face two stored obstacles and nothing matches.
             k.calibration["known-A"] = {{"reference_fingerprint", print_of(99)},
                                         {"detected_centers", {{5, 5}, {11, 11}, {21, 31}}}};
         },
         ""},
    };
    for (const auto& c : cases) {
        KnownPlans known;
        known.plans.push_back(known_plan("A"));
        // Cases without a change hold an empty std::function, and calling one would throw.
        if (c.change) c.change(known);
        const PlanDetection d = LayoutImport::match_known(lit(c.lit), detected(c.centres), known);
        // The fingerprint is filled in whether or not a plan is recognised.
        EXPECT_EQ(d.image_fingerprint, print_of(c.lit)) << c.name;
        EXPECT_EQ(d.known_name, c.known) << c.name;
        if (c.known.empty()) {
            EXPECT_EQ(d.modules.size(), c.centres.size()) << c.name;
            EXPECT_EQ(d.modules[0]["id"], "plan-0") << c.name;
        } else {
            // The stored obstacles with all their keys, without the bases.
            ASSERT_EQ(d.modules.size(), 2u) << c.name;
            const json& best = known.plans[c.known == "A" ? 0 : 1];
            // Index 2 skips the two bases. Comparing the whole record also covers the calls, which
            // the detection never had.
            EXPECT_EQ(d.modules[0], best["modules"][2]) << c.name;
            EXPECT_EQ(d.modules[1]["id"], "b") << c.name;
        }
    }
}

// The fitted centre is about 0.85 m from the stored (10, 10), too far to pair, while
// detected_center is only 0.14 m away. The match therefore depends on detected_center taking
// precedence over x and y.
TEST(PlanKnown, TheCentreBeforeATriangleFitAnchorsTheDetection) {
    KnownPlans known;
    known.plans.push_back(known_plan("A"));
    PlanDetection d = detected({{10.6, 10.6}, {0, 30}});
    d.modules[0]["detected_center"] = {10.1, 10.1};
    EXPECT_EQ(LayoutImport::match_known(lit(100), d, known).known_name, "A");
}

TEST(PlanKnown, DownloadedCatalogueTakesPartOnlyWhenValid) {
    std::ifstream in(MatchData::resolve("data/layouts.json"));
    const json packed = json::parse(in);
    json layout = packed["layouts"][0];
    layout["id"] = "downloaded-1";
    layout["nom"] = "Terrain téléchargé";
    const std::filesystem::path file = Storage::folder() / "layouts-officiels.json";

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before read_known() opens the file.
    std::ofstream(file) << json{{"layouts", {layout}}}.dump();
    KnownPlans k = LayoutImport::read_known();
    ASSERT_EQ(k.plans.size(), packed["layouts"].size() + 1);
    EXPECT_EQ(k.plans.back()["nom"], "Terrain téléchargé");
    EXPECT_TRUE(k.calibration.contains(packed["layouts"][0]["id"].get<std::string>()));

    // An obstacle off the field: the file is refused, and only the packed plans remain.
    layout["modules"].back()["x"] = 99.0;
    std::ofstream(file) << json{{"layouts", {layout}}}.dump();
    EXPECT_EQ(LayoutImport::read_known().plans.size(), packed["layouts"].size());
    std::ofstream(file) << "{ not json";
    EXPECT_EQ(LayoutImport::read_known().plans.size(), packed["layouts"].size());
    // The file lies in the storage folder that read_known() reads, so leaving it there would reach
    // later readers.
    std::filesystem::remove(file);
}
