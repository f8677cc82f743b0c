// The inflatable model catalogue: candidates, applying a model, reconciling an import and the
// description line, against small model lists of the test's own.
#include <gtest/gtest.h>

#include "engine/data.h"
#include "engine/layout_store.h"
#include "workshop/obstacle_catalog.h"

namespace velkora {
namespace {
using json = nlohmann::json;

// Builds an entry as the model file holds it. The sizes are json and not double so that a row can
// pass null for a size that is not known.
json model(const std::string& id, const std::string& type, json w, json d, json h,
           const std::string& group = "", const std::string& axes = "explicit") {
    return {{"id", id},
            {"name", "Modèle " + id},
            {"type", type},
            {"w", w},
            {"d", d},
            {"h", h},
            {"equivalent_group", group},
            {"axes", axes},
            {"source_type", "catalogue"}};
}

// The path holds no file, which gives an empty catalogue without an error; the test's models then
// go through parse() like those of a file. parse() drops entries it cannot use, so records[i]
// matches models[i] while all are usable.
ObstacleCatalog catalog_of(const json& models) {
    ObstacleCatalog c(std::filesystem::path("/nonexistent"));
    c.records = ObstacleCatalog::parse({{"models", models}});
    return c;
}

// The default place, (18, 22), is well inside the field, so the sticking-out rule does not
// interfere with the other rows.
json obstacle(const std::string& type, double w, double d, double h = 1.0, double x = 18, double y = 22,
              double angle = 0) {
    return {{"id", "o"}, {"type", type}, {"x", x}, {"y", y}, {"w", w}, {"d", d}, {"h", h}, {"angle", angle}};
}

// One obstacle against a small catalogue. The fields from status on are what the obstacle and the
// counts must show after reconcile().
struct Case {
    const char* name;
    json models;
    json ob;
    bool calibrated;
    const char* status;
    const char* id; // "" : no catalog_id
    std::vector<std::string> candidates;
    double w, angle;
    const char* type;
    int adjusted;
};

// A candidate's error is the larger of its width and depth differences, each as a share of the
// model's size; height does not count. A 0.98 square against 1.0889 gives 0.1089 / 1.0889, about
// 0.10. Up to 0.38 the model is listed as a candidate, and up to 0.06 it may also be suggested,
// which writes its type, sizes and angle into the obstacle.
TEST(ObstacleCatalog, ReconcileTable) {
    // With a first model at 0.02, a second at 0.10 blocks the suggestion unless both share a
    // group, while one at 0.13 is far enough behind. In the turned row the 30 degrees become 120.
    // In the sticking-out row the error is 0.1 / 3.0, small enough, but a box 3.0 wide centred at
    // x 1.2 would start at −0.3.
    const std::vector<Case> cases = {
        {"cylindre against a cake model: 0.2, suggested as a cake",
         json::array({model("k", "cake", 1.5, 1.5, 1.2)}),
         obstacle("cylindre", 1.2, 1.2),
         true,
         "review",
         "",
         {"k"},
         1.2,
         0,
         "cylindre",
         0},
        {"a turned box: model sizes and +90 degrees",
         json::array({model("b", "box", 1.4, 2.6, 1.2)}),
         obstacle("box", 2.6, 1.4, 1.0, 18, 22, 30),
         true,
         "suggested",
         "b",
         {"b"},
         1.4,
         120,
         "box",
         1},
        {"exactly 0.38 is a candidate",
         json::array({model("m", "box", 1.0, 1.0, 1.0)}),
         obstacle("box", 0.62, 1.0),
         true,
         "review",
         "",
         {"m"},
         0.62,
         0,
         "box",
         0},
        {"just above 0.38 is none",
         json::array({model("m", "box", 1.0, 1.0, 1.0)}),
         obstacle("box", 0.61, 1.0),
         true,
         "review",
         "",
         {},
         0.61,
         0,
         "box",
         0},
        {"exactly 0.06 is suggested",
         json::array({model("m", "box", 1.95, 1.95, 1.0)}),
         obstacle("box", 1.833, 1.95),
         true,
         "suggested",
         "m",
         {"m"},
         1.95,
         0,
         "box",
         1},
        {"0.02 and 0.10 are ambiguous",
         json::array({model("a", "box", 1.0, 1.0, 1.0), model("c", "box", 1.0889, 1.0889, 1.0)}),
         obstacle("box", 0.98, 0.98),
         true,
         "review",
         "",
         {"a", "c"},
         0.98,
         0,
         "box",
         0},
        {"0.02 and 0.10 of one group: suggested",
         json::array({model("a", "box", 1.0, 1.0, 1.0, "g"), model("c", "box", 1.0889, 1.0889, 1.0, "g")}),
         obstacle("box", 0.98, 0.98),
         true,
         "suggested",
         "a",
         {"a", "c"},
         1.0,
         0,
         "box",
         1},
        {"0.02 and 0.13: the first suggested",
         json::array({model("a", "box", 1.0, 1.0, 1.0), model("c", "box", 1.1264, 1.1264, 1.0)}),
         obstacle("box", 0.98, 0.98),
         true,
         "suggested",
         "a",
         {"a", "c"},
         1.0,
         0,
         "box",
         1},
        {"uncalibrated never suggests",
         json::array({model("m", "box", 1.0, 1.0, 1.0)}),
         obstacle("box", 1.0, 1.0),
         false,
         "review",
         "",
         {"m"},
         1.0,
         0,
         "box",
         0},
        {"an inferred model is never suggested",
         json::array({model("m", "box", 1.0, 1.0, 1.0, "", "inferred")}),
         obstacle("box", 1.0, 1.0),
         true,
         "review",
         "",
         {"m"},
         1.0,
         0,
         "box",
         0},
        {"sticking out of the field stays in review",
         json::array({model("m", "box", 3.0, 1.0, 1.0)}),
         obstacle("box", 2.9, 1.0, 1.0, 1.2, 22),
         true,
         "review",
         "",
         {"m"},
         2.9,
         0,
         "box",
         0},
        {"unknown height: suggested at its own sizes",
         json::array({model("m", "box", 1.0, 1.0, nullptr)}),
         obstacle("box", 1.0, 1.0),
         true,
         "suggested",
         "m",
         {"m"},
         1.0,
         0,
         "box",
         1},
        {"unknown width: never a candidate",
         json::array({model("m", "box", nullptr, 1.0, 1.0)}),
         obstacle("box", 1.0, 1.0),
         true,
         "review",
         "",
         {},
         1.0,
         0,
         "box",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObstacleCatalog cat = catalog_of(c.models);
        json list = json::array({c.ob});
        const auto counts = cat.reconcile(list, c.calibrated);
        const json& m = list[0];
        EXPECT_EQ(m["catalog_status"], c.status);
        // A missing catalog_id reads as an empty string here, which is how the rows state that
        // there is none.
        EXPECT_EQ(m.value("catalog_id", std::string()), c.id);
        EXPECT_EQ(m["catalog_candidates"].get<std::vector<std::string>>(), c.candidates);
        EXPECT_DOUBLE_EQ(m["w"].get<double>(), c.w);
        EXPECT_DOUBLE_EQ(m["angle"].get<double>(), c.angle);
        EXPECT_EQ(m["type"], c.type);
        EXPECT_EQ(counts.adjusted, c.adjusted);
        EXPECT_EQ(counts.review, 1 - c.adjusted);
        // A suggestion overwrites the sizes, so the measured ones have to be kept in
        // detected_size. An obstacle left in review still has its own sizes and must not carry the
        // field.
        if (std::string(c.status) == "suggested")
            EXPECT_EQ(m["detected_size"], json::array({c.ob["w"], c.ob["d"], c.ob["h"]}));
        else
            EXPECT_FALSE(m.contains("detected_size"));
    }
}

TEST(ObstacleCatalog, SuggestionOfARoundModelAndTheTurnedCandidate) {
    // The cylindre becomes a cake when the fit is safe.
    const ObstacleCatalog cat = catalog_of(json::array({model("k", "cake", 1.25, 1.25, 1.2)}));
    json list = json::array({obstacle("cylindre", 1.2, 1.2)});
    cat.reconcile(list);
    EXPECT_EQ(list[0]["type"], "cake");
    EXPECT_EQ(list[0]["catalog_status"], "suggested");
    const auto found =
        catalog_of(json::array({model("b", "box", 1.4, 2.6, 1.2)})).candidates(obstacle("box", 2.6, 1.4));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].turned);
    // Turned by 90 degrees the sizes are equal, which allows the exact comparison. The heights,
    // 1.0 and 1.2, differ without adding to the error.
    EXPECT_EQ(found[0].error, 0.0);
    const auto round = catalog_of(json::array({model("k", "cake", 1.5, 1.5, 1.2)}))
                           .candidates(obstacle("cylindre", 1.2, 1.2));
    ASSERT_EQ(round.size(), 1u);
    EXPECT_NEAR(round[0].error, 0.2, 1e-12);
}

TEST(ObstacleCatalog, AChoiceThatStillHoldsIsKeptAndBrokenByOneCentimetre) {
    const ObstacleCatalog cat =
        catalog_of(json::array({model("m", "box", 1.6, 1.2, 1.2), model("n", "box", 1.6, 1.25, 1.2)}));
    json chosen = obstacle("box", 1.6, 1.2, 1.2);
    cat.apply_model(chosen, cat.records[0]);
    EXPECT_EQ(chosen["catalog_status"], "selected");
    EXPECT_EQ(chosen["catalog_candidates"], json::array({"m"}));
    json list = json::array({chosen});
    // Uncalibrated, so no new suggestion can be made: the obstacle counts as adjusted because its
    // choice is kept, and the comparison with chosen shows that no field was rewritten.
    auto counts = cat.reconcile(list, false);
    EXPECT_EQ(counts.adjusted, 1);
    EXPECT_EQ(list[0], chosen);
    EXPECT_EQ(cat.description(list[0]), "Modèle m · choisi");

    // m is now 0.01 / 1.6 away and n 0.05 / 1.25, both under 0.38, so the two are listed and the
    // text reads ambiguous.
    list[0]["w"] = 1.61;
    counts = cat.reconcile(list, false);
    EXPECT_EQ(counts.adjusted, 0);
    EXPECT_EQ(list[0]["catalog_status"], "review");
    EXPECT_FALSE(list[0].contains("catalog_id"));
    EXPECT_EQ(cat.description(list[0]), "Modèle ambigu · choisir ci-dessus");
}

TEST(ObstacleCatalog, ApplyTurnsAndIgnoresIncompleteModels) {
    const ObstacleCatalog cat =
        catalog_of(json::array({model("m", "dorito", 1.6, 1.4, 1.4), model("x", "box", 1.0, 1.0, nullptr)}));
    json ob = obstacle("box", 1, 1, 1, 18, 22, 300);
    // The turned flag adds 90 degrees and the sum wraps at 360: 300 + 90 = 390 gives 30.
    cat.apply_model(ob, cat.records[0], true);
    EXPECT_EQ(ob["type"], "dorito");
    EXPECT_DOUBLE_EQ(ob["angle"].get<double>(), 30.0);
    // A model with a null size must leave the obstacle exactly as it was, not half applied.
    const json before = obstacle("box", 1, 1);
    json same = before;
    cat.apply_model(same, cat.records[1]);
    EXPECT_EQ(same, before);
    // Starts as true, so that false can come from entry() alone.
    bool enabled = true;
    EXPECT_EQ(ObstacleCatalog::entry(cat.records[1], &enabled), "Modèle x · cotes incomplètes");
    EXPECT_FALSE(enabled);
}

// Entries are dropped for a size of zero or below, an unknown type, an empty id, or not being an
// object; the good entry after them must still be read.
TEST(ObstacleCatalog, ModelFileEntriesThatCannotWorkAreDropped) {
    const json file = {
        {"models", json::array({model("zero", "box", 0.0, 1.0, 1.0), model("neg", "box", 1.0, -1.0, 1.0),
                                model("kind", "trampoline", 1.0, 1.0, 1.0), model("", "box", 1.0, 1.0, 1.0),
                                "text", model("ok", "box", 1.0, 1.0, 1.0)})}};
    const auto models = ObstacleCatalog::parse(file);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].id, "ok");
    EXPECT_TRUE(ObstacleCatalog::parse(json::array()).empty());
    EXPECT_TRUE(ObstacleCatalog(std::filesystem::path("/nonexistent/models.json")).records.empty());
}

TEST(ObstacleCatalog, ThePackedModelsCoverTheOfficialFields) {
    const ObstacleCatalog cat;
    ASSERT_GE(cat.records.size(), 20u);
    int reviewed = 0, inferred = 0, incomplete = 0;
    for (const ObstacleModel& m : cat.records) {
        // Each comparison adds 0 or 1. The packed file must hold some of each kind, or the rules
        // for inferred and incomplete models would have nothing to act on.
        reviewed += m.source_type == "layout_reviewed";
        inferred += m.axes == "inferred";
        incomplete += !m.complete();
    }
    EXPECT_GT(reviewed, 0);
    EXPECT_GT(inferred, 0);
    EXPECT_GT(incomplete, 0);
    // Every obstacle of the packed fields finds a model of its exact sizes.
    MatchData data;
    const json layouts = data.read_json("data/layouts.json")["layouts"];
    for (const json& layout : layouts)
        for (const json& m : layout["modules"]) {
            if (LayoutStore::is_base(m)) continue;
            const auto found = cat.candidates(m);
            // This has to be an ASSERT, since reading found[0] from an empty list is undefined.
            // The first candidate must be the exact one, with 1e-9 left for floating-point
            // rounding.
            ASSERT_FALSE(found.empty()) << m.dump();
            EXPECT_LT(found[0].error, 1e-9) << m.dump();
        }
}

} // namespace
} // namespace velkora
