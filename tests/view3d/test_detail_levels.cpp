// Levels of detail of the body models: the lighter files attach to the full model's surfaces by
// mesh and material name, joints carried over by bone name, refused when the skeletons differ;
// a mesh picks its level by projected height and the shadow pass takes the lightest.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/data.h"
#include "platform/render/gltf_loader.h"
#include "view3d/athlete.h"
#include "view3d/model_levels.h"
#include "view3d/referees.h"

using namespace velkora;
using namespace velkora::render;

namespace {

// A load failure is reported with EXPECT, which doesn't end the test, so the result can be null
// and callers must assert on it before use.
std::shared_ptr<SkinnedModel> parse(const std::string& relative) {
    std::string error;
    auto m = GltfLoader::parse(MatchData::resolve(relative).string(), &error);
    EXPECT_TRUE(m) << error;
    return m;
}

// Vertices are not shared between triangles: tris(4) holds 12 positions and the indices 0 to 11.
// Joints and weights stay empty, as picking a level needs just distinct meshes.
MeshData tris(int n) {
    MeshData d;
    for (int i = 0; i < n * 3; ++i) {
        d.positions.push_back(QVector3D(float(i), float(i % 2), 0));
        d.indices.push_back(std::uint32_t(i));
    }
    return d;
}

} // namespace

TEST(DetailLevels, PickByProjectedHeightAndShadowTakesTheLightest) {
    Mesh full(tris(30));
    EXPECT_EQ(full.for_pixels(10), &full); // no levels: always itself
    EXPECT_EQ(full.lightest(), &full);
    auto one = std::make_shared<Mesh>(tris(12));
    auto two = std::make_shared<Mesh>(tris(4));
    // Levels run from heavier to lighter with falling limits, and a limit is exclusive: at 200
    // pixels the full mesh still draws, at 199 the first level takes over, at 90 it still holds
    // and at 89 the second one starts.
    full.levels = {{one, 200}, {two, 90}};
    for (const auto& [pixels, expected] :
         std::vector<std::pair<float, Mesh*>>{{500, &full}, {200, &full}, {199, one.get()}, {90, one.get()},
                                              {89, two.get()}, {1, two.get()}})
        EXPECT_EQ(full.for_pixels(pixels), expected) << pixels;
    EXPECT_EQ(full.lightest(), two.get());
}

TEST(DetailLevels, BodyModelsCarryTwoLighterLevelsOnEverySurface) {
    for (const char* path : {Athlete::MODEL, Referees::MODEL}) {
        std::string error;
        auto model = ModelLevels::load(path, &error);
        ASSERT_TRUE(model) << error;
        ASSERT_FALSE(model->meshes.empty());
        for (const auto& mesh_entry : model->meshes)
            for (const auto& s : mesh_entry.surfaces) {
                // Asserted rather than expected, because l[0] and l[1] are indexed right below.
                ASSERT_EQ(s.mesh->levels.size(), 2u) << path << " " << s.material->name;
                const auto& l = s.mesh->levels;
                EXPECT_LT(l[0].mesh->data().indices.size(), s.mesh->data().indices.size());
                EXPECT_LT(l[1].mesh->data().indices.size(), l[0].mesh->data().indices.size());
                EXPECT_EQ(l[0].below_pixels, ModelLevels::LEVEL_1_BELOW);
                EXPECT_EQ(l[1].below_pixels, ModelLevels::LEVEL_2_BELOW);
                // Skinned like the full surface, with joints of the full skin.
                const int joints = int(model->skins[0]->joints.size());
                for (const auto& level : l) {
                    const MeshData& d = level.mesh->data();
                    ASSERT_EQ(d.joints.size(), d.positions.size());
                    ASSERT_EQ(d.weights.size(), d.positions.size());
                    for (const auto& j : d.joints)
                        for (int c = 0; c < 4; ++c)
                            EXPECT_TRUE(j[c] >= 0 && j[c] < joints);
                }
            }
        // Loaded again: nothing attached twice.
        auto again = ModelLevels::load(path);
        // If the second load attached to the same meshes again, the count would be 4.
        EXPECT_EQ(again->meshes[0].surfaces[0].mesh->levels.size(), 2u);
    }
    // The level suffix goes before the extension, and level 0 stands for the full model, whose
    // path comes back unchanged.
    EXPECT_EQ(ModelLevels::level_path("assets/lab/athlete.glb", 2), "assets/lab/athlete-lod2.glb");
    EXPECT_EQ(ModelLevels::level_path("assets/lab/athlete.glb", 0), "assets/lab/athlete.glb");
}

TEST(DetailLevels, JointsFollowBoneNamesAndDifferentSkeletonsAreRefused) {
    // Parsed directly instead of through ModelLevels::load, so the model starts without levels and
    // the counts below come from this test's own calls.
    auto full = parse(Athlete::MODEL);
    auto lighter = parse(ModelLevels::level_path(Athlete::MODEL, 2));
    ASSERT_TRUE(full && lighter);
    // The lighter file's joints listed in reverse: the same bones under other indices.
    auto reversed = std::make_shared<SkinData>(*lighter->skins[0]);
    // Both lists are reversed together since inverse_binds[i] belongs to joints[i]; turning one
    // alone would pair bones with foreign bind matrices.
    std::reverse(reversed->joints.begin(), reversed->joints.end());
    std::reverse(reversed->inverse_binds.begin(), reversed->inverse_binds.end());
    const int n = int(reversed->joints.size());
    auto shuffled = std::make_shared<SkinnedModel>(*lighter);
    shuffled->skins = {reversed};
    for (auto& mesh_entry : shuffled->meshes)
        for (auto& s : mesh_entry.surfaces) {
            MeshData d = s.mesh->data();
            for (auto& j : d.joints)
                for (int c = 0; c < 4; ++c)
                    j[c] = float(n - 1 - int(j[c]));
            // The copied model still shares its meshes with the lighter one, so the surface gets a
            // new mesh instead of a change in place.
            s.mesh = std::make_shared<Mesh>(std::move(d));
        }
    std::string error;
    ASSERT_TRUE(add_detail_level(*full, *shuffled, 90, &error)) << error;
    const Mesh& body = *full->meshes[0].surfaces[0].mesh;
    ASSERT_EQ(body.levels.size(), 1u);
    // Matching by name has to undo the reversal exactly. Equality with the lighter file's own
    // indices also relies on both files listing their bones in the same order.
    EXPECT_EQ(body.levels[0].mesh->data().joints, lighter->meshes[0].surfaces[0].mesh->data().joints);

    // A bone the model lacks, or one bound elsewhere: refused, nothing added.
    auto renamed = std::make_shared<SkinnedModel>(*lighter);
    auto other = std::make_shared<SkinData>(*lighter->skins[0]);
    other->joints[3] = "tail_03_x";
    renamed->skins = {other};
    EXPECT_FALSE(add_detail_level(*full, *renamed, 50, &error));
    // The error has to name the missing bone, so that a mismatched file can be diagnosed.
    EXPECT_NE(error.find("tail_03_x"), std::string::npos);
    auto moved = std::make_shared<SkinnedModel>(*lighter);
    auto shifted = std::make_shared<SkinData>(*lighter->skins[0]);
    // The names still match here; just the bind pose of joint 5 is off by 0.1 along y, which must
    // be enough for a refusal.
    shifted->inverse_binds[5].translate(0, 0.1f, 0);
    moved->skins = {shifted};
    EXPECT_FALSE(add_detail_level(*full, *moved, 50, &error));
    // Still the one level from the first call: a refused model must leave the surface as it was.
    EXPECT_EQ(body.levels.size(), 1u);
}
