// The drawn plans of the official fields (tests/workshop/plans, made by tools/make_plans.py), read as
// the workshop's import reads them.
#include <gtest/gtest.h>

#include "workshop/plan/layout_import.h"
#include "workshop/plan/plan_files.h"
#include "workshop/plan/plan_manifest.h"

using namespace velkora;

namespace {

const std::filesystem::path DIR = VELKORA_PLANS_DIR;

// Pages of one PDF share a file name, so the page number tells them apart in failure messages.
std::string label(const PlanManifestEntry& e) {
    return e.file + (e.kind == "pdf" ? ":" + std::to_string(e.page) : "");
}

// Keeps the manifest's order whatever the order of the kinds, and reads the manifest again at each
// call.
std::vector<PlanManifestEntry> entries(std::initializer_list<const char*> kinds) {
    std::vector<PlanManifestEntry> out;
    for (const PlanManifestEntry& e : read_plan_manifest(DIR))
        for (const char* k : kinds)
            if (e.kind == k) out.push_back(e);
    return out;
}

} // namespace

TEST(DrawnPlans, ManifestCoversEveryVariant) {
    const std::vector<PlanManifestEntry> all = read_plan_manifest(DIR);
    EXPECT_EQ(all.size(), 26u);
    for (const char* kind : {"clean", "mirrored", "screenshot", "photo", "pdf"})
        EXPECT_FALSE(entries({kind}).empty()) << kind;
}

TEST(DrawnPlans, CleanViewsScreenshotsAndPdfPagesAreReadWhole) {
    const std::vector<PlanManifestEntry> list = entries({"clean", "mirrored", "screenshot", "pdf"});
    // These 18 and the 8 photos below make up the 26 entries. The exact count keeps a shrunken
    // list from passing unnoticed.
    ASSERT_EQ(list.size(), 18u);
    for (const PlanManifestEntry& e : list) {
        const RgbImage source = load_manifest_source(DIR, e);
        ASSERT_FALSE(source.empty()) << label(e);
        ImportTrace trace;
        // The catalogue is empty, so no plan can be recognised as a known one and the obstacles
        // must come from detection itself.
        const PlanDetection d = LayoutImport::automatic(source, KnownPlans{}, {}, &trace);
        const PlanScore s = score_detection(d.modules, e.expected);
        EXPECT_EQ(s.found, s.expected) << label(e);
        EXPECT_EQ(s.extra, 0) << label(e);
        EXPECT_LT(s.mean_error, 0.25) << label(e);
        EXPECT_TRUE(d.catalog_calibrated) << label(e);
        EXPECT_TRUE(d.orientation_certain) << label(e);
        // Corners may be off by 1 % of the source's height: 10 pixels on an image 1000 high. The
        // turn found while reading goes in too, as the manifest's corners belong to the source.
        EXPECT_TRUE(same_corners(trace.corners, e, trace.turned, source.height, 0.01 * source.height))
            << label(e);
        int snakes = 0;
        for (const json& o : d.modules)
            if (o["type"] == "snake") {
                ++snakes;
                // 18 m is the middle of a field 36 m wide. The snakes belong to its upper half in
                // x, so a plan read mirrored or turned round would fail here.
                EXPECT_GT(o["x"].get<double>(), 18) << label(e);
            }
        EXPECT_GT(snakes, 0) << label(e);
    }
}

TEST(DrawnPlans, PhotosFramedByHandFindNineTenthsOfTheObstacles) {
    const std::vector<PlanManifestEntry> list = entries({"photo"});
    ASSERT_EQ(list.size(), 8u);
    for (const PlanManifestEntry& e : list) {
        const RgbImage source = load_manifest_source(DIR, e);
        // Photos skip the automatic framing: the manifest's corners stand for those set by hand,
        // and detection runs on the straightened plan.
        const std::optional<RgbImage> plan = LayoutImport::rectify(source, e.corners);
        ASSERT_TRUE(plan) << label(e);
        json modules = json::array();
        for (const DetectedObstacle& o : LayoutPlanDetector::detect(*plan).modules)
            modules.push_back(o.to_json());
        const PlanScore s = score_detection(modules, e.expected);
        // The product is not rounded: with 25 expected obstacles it is 22.5, so 23 must be found.
        EXPECT_GE(s.found, 0.9 * s.expected) << label(e);
    }
}

TEST(DrawnPlans, OfficialPlansAreRecognisedByName) {
    // Unlike the tests above, this one hands over the real catalogue, so a match returns the
    // stored layout.
    const KnownPlans known = LayoutImport::read_known();
    for (const PlanManifestEntry& e : entries({"clean", "pdf"})) {
        const PlanDetection d = LayoutImport::automatic(load_manifest_source(DIR, e), known, {}, nullptr);
        EXPECT_EQ(d.known_name, e.nom) << label(e);
        // The stored obstacles, ids and calls included.
        ASSERT_EQ(d.modules.size(), e.expected.size()) << label(e);
        EXPECT_EQ(d.modules[0]["id"], e.expected[0]["id"]) << label(e);
    }
}

TEST(DrawnPlans, UnreadableSourcesGiveAnEmptyImage) {
    EXPECT_TRUE(load_plan_source(QString::fromStdString((DIR / "manifest.json").string())).empty());
    EXPECT_TRUE(load_plan_source(QString::fromStdString((DIR / "absent.png").string())).empty());
    EXPECT_TRUE(load_plan_source(QString::fromStdString((DIR / "deux-terrains.pdf").string()), 2).empty());
    // Page 1 of the same file loads where page 2 gives nothing; the last argument sets the longer
    // side in pixels.
    const RgbImage page =
        load_plan_source(QString::fromStdString((DIR / "deux-terrains.pdf").string()), 1, 900);
    EXPECT_EQ(std::max(page.width, page.height), 900);
}
