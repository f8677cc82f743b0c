// The glTF loader on the game's own models: every bone, clip and material name the figures use,
// the skin's bind pose, shared meshes and clips between instances, bad files.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/data.h"
#include "platform/render/bone_attachment.h"
#include "platform/render/gltf_loader.h"
#include "platform/render/mesh_surface.h"

using namespace velkora;
using namespace velkora::render;

namespace {

// Resolves a path against packed_dir(), so callers pass relative ones such as
// assets/lab/athlete.glb.
std::string source(const std::string& relative) {
    return (packed_dir() / relative).string();
}

// Parsing runs with exceptions off, so a missing or malformed file yields a discarded value
// instead of a throw. The is_object() assertion in the athlete test turns that into a plain
// failure.
nlohmann::json contract() {
    std::ifstream in(source("tools/athlete_contract.json"));
    return nlohmann::json::parse(in, nullptr, false);
}

// Walks the tree depth first, a node before its children, so two instances with the same tree give
// their surfaces in the same order and can be compared by index. The pointers do not own anything:
// the root node must outlive the returned list.
std::vector<MeshSurface*> all_surfaces(Node& n) {
    std::vector<MeshSurface*> out;
    if (auto* s = dynamic_cast<MeshSurface*>(&n)) out.push_back(s);
    for (const auto& c : n.children()) {
        auto more = all_surfaces(*c);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

} // namespace

TEST(SkinnedModel, AthleteCarriesEveryNameTheFiguresUse) {
    const auto c = contract();
    ASSERT_TRUE(c.is_object());
    std::string error;
    auto model = GltfLoader::load(source("assets/lab/athlete.glb"), &error);
    ASSERT_TRUE(model) << error;
    auto figure = model->instantiate();
    Skeleton* skeleton = first_skeleton(figure.get());
    ClipPlayer* player = first_clip_player(figure.get());
    ASSERT_TRUE(skeleton);
    ASSERT_TRUE(player);
    EXPECT_EQ(skeleton->name, "Skeleton");
    // A bone index of 0 is valid, since find_bone() reports an unknown name with a negative
    // number; hence the comparison with 0 and not a truth test.
    for (const auto& bone : c["bones"])
        EXPECT_GE(skeleton->find_bone(bone.get<std::string>()), 0) << bone;
    // The marker hangs beside the clavicles, never on an arm.
    const int marker = skeleton->find_bone("marker");
    ASSERT_GE(marker, 0);
    EXPECT_EQ(skeleton->bone_parent(marker), skeleton->find_bone("spine_02"));
    EXPECT_EQ(skeleton->bone_parent(skeleton->find_bone("clavicle_l")), skeleton->find_bone("spine_02"));

    ASSERT_TRUE(player->library());
    for (const auto& [name, rule] : c["clips"].items()) {
        auto clip = player->library()->get(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->length, 0.1f) << name;
        // A track addresses a node and a bone inside it. Both must exist in this figure, or the
        // track would have nothing to move.
        for (const auto& t : clip->tracks()) {
            EXPECT_EQ(t.node_path(), "Skeleton") << t.path;
            EXPECT_GE(skeleton->find_bone(t.bone()), 0) << t.path;
        }
    }
    std::set<std::string> materials;
    for (auto* s : all_surfaces(*figure)) {
        materials.insert(s->material_name());
        ASSERT_TRUE(s->skin);
        // The skin must refer to the skeleton of this very instance, since that is the one the
        // clips and poses act on.
        EXPECT_EQ(s->skin->skeleton(), skeleton);
    }
    for (const auto& [label, name] : c["materials"].items())
        EXPECT_TRUE(materials.count(name)) << name;
    // Starts false, so the test also fails when no surface carries the jersey material.
    bool textured = false;
    for (auto* s : all_surfaces(*figure))
        if (s->material_name() == "Sublimated technical jersey")
            textured = bool(s->own_material()->albedo_texture);
    EXPECT_TRUE(textured);
}

TEST(SkinnedModel, BindPoseLeavesTheMeshWhereItWasModelled) {
    auto model = GltfLoader::load(source("assets/lab/athlete.glb"));
    ASSERT_TRUE(model);
    auto figure = model->instantiate();
    auto surfaces = all_surfaces(*figure);
    ASSERT_FALSE(surfaces.empty());
    // At rest every joint matrix is the identity, so rest positions are model positions.
    const auto& palette = surfaces[0]->skin->palette();
    ASSERT_EQ(palette.size(), 63u);
    // The 16 floats of a 4x4 matrix have their diagonal at 0, 5, 10 and 15, which is what i % 5 ==
    // 0 picks out.
    for (const auto& m : palette)
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m.constData()[i], (i % 5 == 0) ? 1.0f : 0.0f, 2e-4);
    float top = 0;
    for (auto* s : surfaces) {
        const MeshData& d = s->mesh->data();
        // Weights and joints run parallel to the positions, one entry of four influences per
        // vertex. The size assertions come first because the loop below indexes by vertex.
        ASSERT_EQ(d.weights.size(), d.vertex_count());
        ASSERT_EQ(d.joints.size(), d.vertex_count());
        for (std::size_t i = 0; i < d.vertex_count(); ++i) {
            const QVector4D& w = d.weights[i];
            // Weights that did not add up to 1 would scale the vertex as well as move it: with
            // identity matrices and a sum of 0.9, a point at height 1.8 would land at 1.62.
            EXPECT_NEAR(w.x() + w.y() + w.z() + w.w(), 1.0f, 1e-4);
            if (s->material_name() == "Sublimated technical jersey") top = std::max(top, d.positions[i].y());
        }
    }
    EXPECT_NEAR(top, 1.8f, 0.03f); // the head's top (the cap sits above it)

    // Posing moves the joints: the marker's joint follows a turn of its bone.
    Skeleton* skeleton = first_skeleton(figure.get());
    const int marker = skeleton->find_bone("marker");
    // The skin numbers its joints separately from the skeleton's bones, so the same name is looked
    // up twice: the bone index sets the pose, the joint index reads the palette.
    const int joint = surfaces[0]->skin->joint_of("marker");
    ASSERT_GE(joint, 0);
    const QVector3D muzzle(-0.14f, 1.552f, 0.835f);
    // The turn is multiplied on the right of the rest rotation, so the 20 degrees are about the
    // bone's own x axis. Setting the turn alone would discard the rest rotation.
    skeleton->set_bone_pose_rotation(marker, skeleton->bone_rest(marker).rotation *
                                                 QQuaternion::fromAxisAndAngle(1, 0, 0, 20));
    // The palette is asked for again after the pose change, so this reads the matrix for the new
    // pose.
    const QVector3D moved = surfaces[0]->skin->palette()[std::size_t(joint)].map(muzzle);
    EXPECT_GT((moved - muzzle).length(), 0.05f);
    // A bone attachment follows the same bone.
    auto* holder = BoneAttachment::attach(*skeleton, "marker");
    ASSERT_TRUE(holder);
    // The inverse rest matrix takes the point from model space into the bone's space, and the
    // holder carries it back out with the posed bone. A joint matrix combines the same two steps,
    // so both results must agree.
    const QVector3D held = holder->transform().map(skeleton->bone_global_rest_inverse(marker).map(muzzle));
    EXPECT_NEAR((held - moved).length(), 0, 1e-4);
    EXPECT_EQ(BoneAttachment::attach(*skeleton, "no_such_bone"), nullptr);
    // Mesh arrays are read and rebuilt in code: a copy with vertex colours and a second UV set.
    MeshData copy = surfaces[0]->mesh->data();
    copy.colors.assign(copy.vertex_count(), QVector4D(1, 0, 0, 1));
    copy.uv2s.assign(copy.vertex_count(), QVector2D(0.5f, 0.5f));
    // Only this surface's pointer is replaced. The mesh held by the model, which other instances
    // share, keeps its arrays, as the last check confirms.
    surfaces[0]->mesh = std::make_shared<Mesh>(std::move(copy));
    EXPECT_EQ(surfaces[0]->mesh->data().colors.size(), surfaces[0]->mesh->data().joints.size());
    EXPECT_NE(surfaces[0]->mesh, model->meshes[0].surfaces[0].mesh);
}

TEST(SkinnedModel, InstancesShareMeshesMaterialsAndClips) {
    auto a = GltfLoader::load(source("assets/lab/athlete.glb"));
    auto b = GltfLoader::load(source("assets/lab/athlete.glb"));
    // Loading the same path twice gives the same model, so the instances below would share data
    // even if they came from separate load() calls.
    EXPECT_EQ(a, b);
    auto one = a->instantiate(), two = a->instantiate();
    auto s1 = all_surfaces(*one), s2 = all_surfaces(*two);
    ASSERT_EQ(s1.size(), s2.size());
    for (std::size_t i = 0; i < s1.size(); ++i) {
        EXPECT_EQ(s1[i]->mesh, s2[i]->mesh);
        EXPECT_EQ(s1[i]->own_material(), s2[i]->own_material());
        // A skin is bound to one skeleton, so it cannot be shared the way meshes and materials
        // are.
        EXPECT_NE(s1[i]->skin, s2[i]->skin);
    }
    EXPECT_EQ(first_clip_player(one.get())->library(), first_clip_player(two.get())->library());
    // Each instance poses its own skeleton.
    first_skeleton(one.get())->set_bone_pose_position(0, {0, 5, 0});
    EXPECT_NE(first_skeleton(two.get())->bone_pose(0).position.y(), 5.0f);
}

TEST(SkinnedModel, RefereeAndArticulationFiles) {
    const auto c = contract();
    auto referee = GltfLoader::load(source("assets/lab/referee.glb"));
    ASSERT_TRUE(referee);
    auto node = referee->instantiate();
    Skeleton* skeleton = first_skeleton(node.get());
    ASSERT_TRUE(skeleton);
    for (const auto& bone : c["referee_bones"])
        EXPECT_GE(skeleton->find_bone(bone.get<std::string>()), 0);
    for (const auto& clip : c["referee_clips"])
        EXPECT_TRUE(first_clip_player(node.get())->has_clip(clip));

    std::string error;
    auto articulation = ClipLibrary::load(source("assets/lab/arm-articulation.res"), &error);
    ASSERT_TRUE(articulation) << error;
    auto athlete = GltfLoader::load(source("assets/lab/athlete.glb"));
    // The comparison goes one way: each clip and track in the library file must exist in the
    // athlete's model with the same name, path and type, while the model may hold more.
    for (const auto& clip : articulation->clips()) {
        auto own = athlete->clips->get(clip->name);
        ASSERT_TRUE(own) << clip->name;
        EXPECT_NEAR(own->length, clip->length, 1e-3) << clip->name;
        for (const auto& t : clip->tracks())
            EXPECT_GE(own->find_track(t.path, t.type), 0) << t.path;
    }
}

TEST(SkinnedModel, BadFilesAreRefusedWithAFrenchMessage) {
    std::string error;
    EXPECT_EQ(GltfLoader::load("/nonexistent/model.glb", &error), nullptr);
    EXPECT_NE(error.find("Modèle 3D introuvable"), std::string::npos);
    const auto path = std::filesystem::temp_directory_path() / "velkora-broken-model.glb";
    {
        // The inner block closes the stream, so its contents are flushed before load() opens the
        // file.
        std::ofstream out(path, std::ios::binary);
        out << "glTF\x02\x00\x00\x00 garbage that is not a model";
    }
    // Emptied so that the text checked next can only come from the second load.
    error.clear();
    EXPECT_EQ(GltfLoader::load(path.string(), &error), nullptr);
    EXPECT_NE(error.find("Modèle 3D illisible"), std::string::npos);
    std::filesystem::remove(path);
}
