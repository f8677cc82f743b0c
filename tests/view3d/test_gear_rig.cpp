// The gear rig: gear values and signature, the holders, the built-outfits cache, the body strip and
// the per-material merge.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/bone_attachment.h"
#include "platform/render/mesh_surface.h"
#include "platform/render/skin.h"
#include "view3d/equipment_models.h"
#include "view3d/gear_pieces.h"

using namespace velkora;
using nlohmann::json;
using render::Mesh;
using render::MeshData;
using render::Node;

namespace {

// A small skinned figure: bones root, Head, marker and tail_01_l (joints 0 to 3), the head and
// marker turned and moved off the origin so the holders' inverse rest matters.
struct Figure {
    // The model owns the skeleton and the mesh node through its children, so the raw pointers
    // below stay valid only as long as this member does.
    Node model{"model"};
    render::Skeleton* skeleton = nullptr;
    std::shared_ptr<render::SkinData> skin_data = std::make_shared<render::SkinData>();
    std::shared_ptr<render::Skin> skin;
    Node* instance = nullptr;

    Figure() {
        skeleton = model.add_new<render::Skeleton>();
        // Each pose is relative to the parent bone. The tail hangs under Head, so its small offset
        // starts from the head, while Head and marker are measured from the root, which keeps its
        // default pose.
        render::BonePose root, head, marker, tail;
        head.position = {0, 1.6f, 0.02f};
        head.rotation = QQuaternion::fromAxisAndAngle(1, 0, 0, 12);
        marker.position = {-0.14f, 1.3f, 0.3f};
        marker.rotation = QQuaternion::fromAxisAndAngle(0, 1, 0, 30);
        tail.position = {0, 0.1f, -0.1f};
        // The order of these calls fixes the bone indices: root 0, Head 1, marker 2, tail 3. The
        // joint names below follow the same order, and the strip tests use these numbers as joint
        // indices.
        skeleton->add_bone("root", -1, root);
        const int h = skeleton->add_bone("Head", 0, head);
        skeleton->add_bone("marker", 0, marker);
        skeleton->add_bone("tail_01_l", h, tail);
        skin_data->joints = {"root", "Head", "marker", "tail_01_l"};
        // One inverse bind per joint name, so this count must grow with the list above.
        skin_data->inverse_binds.resize(4);
        skin = std::make_shared<render::Skin>(skin_data, skeleton);
        instance = model.add_new<Node>("mesh");
    }

    // A surface whose vertices are weighted to joint `joints[i]` with weight `weights[i]`, one
    // triangle per three vertices.
    render::MeshSurface* surface(const std::string& material, const std::vector<int>& joints,
                                 const std::vector<float>& weights, bool indexed = true) {
        // Vertex i sits at (i, 1, 0), so all vertices lie on one line and the triangles have no
        // area. That is enough here, since the strip tests read weights and index lists, not
        // shapes.
        MeshData d;
        for (std::size_t i = 0; i < joints.size(); ++i) {
            d.positions.push_back(QVector3D(float(i), 1, 0));
            d.normals.push_back(QVector3D(0, 1, 0));
            // The rest of the weight goes to the root.
            d.joints.push_back(QVector4D(float(joints[i]), 0, 0, 0));
            // The second joint slot is 0, the root, so the two weights sum to 1: a Head vertex
            // given 0.9 also gets 0.1 on the root.
            d.weights.push_back(QVector4D(weights[i], 1 - weights[i], 0, 0));
            // Without indices the vertices form triangles in the order they are stored, which
            // gives the strip test a mesh of that kind.
            if (indexed) d.indices.push_back(std::uint32_t(i));
        }
        auto m = std::make_shared<render::Material>();
        m->name = material;
        // The surface number is the count of surfaces already under the instance, taken before
        // this one is added, so the first gets 0 and the next 1.
        auto* s = instance->add_new<render::MeshSurface>(
            std::make_shared<Mesh>(d), m, int(render::MeshSurface::surfaces_of(*instance).size()));
        s->skin = skin;
        return s;
    }
};

// The look is taken by value, so the caller's object is unchanged. With merge_patch a null in the
// patch would remove the key rather than store null.
json with(json look, const json& patch) {
    look.merge_patch(patch);
    return look;
}

// Goes from the holder to its gear node and on to that node's first surface. The address serves as
// an identity: the same pointer means the same shared build, not merely equal geometry. An empty
// holder gives null.
const render::Mesh* first_mesh(Node* holder) {
    if (!holder || holder->children().empty()) return nullptr;
    const Node* gear = holder->children().front().get();
    return gear->children().empty() ? nullptr : gear->children().front()->mesh.get();
}

// Joins the vertices of all surfaces in surface order, so two results are equal only if the merge
// order is equal too.
std::vector<QVector3D> positions(const EquipmentModels::Surfaces& s) {
    std::vector<QVector3D> out;
    for (const auto& [mesh, material] : s)
        out.insert(out.end(), mesh->data().positions.begin(), mesh->data().positions.end());
    return out;
}

// Copies the mesh and material handles out of the gear node, so the result can still be read after
// an update has replaced that node.
EquipmentModels::Surfaces surfaces_of(Node* holder) {
    EquipmentModels::Surfaces out;
    if (!holder || holder->children().empty()) return out;
    for (const auto& c : holder->children().front()->children())
        out.emplace_back(c->mesh, c->material);
    return out;
}

} // namespace

// The signature is the list of gear values as text: three model ids first, then seven colours. Two
// looks with the same signature count as the same outfit, so defaults have to be filled in before
// it is made.
TEST(GearRig, ValuesAndSignatureFillDefaultsAndRefuseBadColours) {
    EXPECT_EQ(
        EquipmentModels::signature(json::object()),
        R"(["contour","flow","vector","877247","161e27","6e36b0","1c2026","1c2026","141d29","e8edf0"])");
    // A null look counts as an empty one, so a save without any look gives the default outfit.
    EXPECT_EQ(EquipmentModels::signature(json()), EquipmentModels::signature(json::object()));
    // Saves and peers may carry anything: a bad colour takes its default, never black.
    const json bad = {{"mask", "000"},        {"mask_frame", 12},  {"marker", "zz36b0"},
                      {"loader", "1c2026ff"}, {"barrel", nullptr}, {"headwear", ""},
                      {"headband", "E8EDF0"}, {"mask_model", 4},   {"loader_model", "stream"}};
    // The bad colours fail in different ways: three digits, a number, letters outside hex, eight
    // digits, null and an empty string. The headband is valid in capitals and keeps them, so case
    // is not normalised. A model id that is not a string takes its default, while "stream" passes
    // through.
    const auto v = EquipmentModels::gear_values(bad);
    const std::array<std::string, 10> expected = {"contour", "stream", "vector", "877247", "161e27",
                                                  "6e36b0",  "1c2026", "1c2026", "141d29", "E8EDF0"};
    EXPECT_EQ(v, expected);
}

// Gear is modelled in the figure's own frame but hangs from a bone, so each holder has to carry
// the inverse of the bone's rest transform. Without it the Head's 12 degree turn and 1.6 lift
// would be applied to gear that is already in place.
TEST(GearRig, InstallMountsHoldersThatCancelTheBoneRest) {
    Figure f;
    auto rig = EquipmentModels::install(&f.model, f.skeleton, json::object());
    ASSERT_TRUE(rig && rig->mask && rig->gun);
    EXPECT_EQ(rig->signature, EquipmentModels::signature(json::object()));
    for (Node* holder : {rig->mask, rig->gun}) {
        // The holder's parent must be the attachment itself, since that is what carries the bone's
        // pose to the gear.
        auto* bone = dynamic_cast<render::BoneAttachment*>(holder->parent());
        ASSERT_TRUE(bone);
        EXPECT_EQ(bone->parent(), f.skeleton);
        EXPECT_EQ(f.skeleton->bone_name(bone->bone()), holder == rig->mask ? "Head" : "marker");
        // At rest a point of the gear frame lands on itself in the skeleton's frame.
        const QVector3D p(0.1f, 1.7f, 0.05f);
        // Maps p from the holder to the world and back into the skeleton's frame. Bone rest times
        // inverse rest is the identity, so q equals p. The point is off every axis, so a leftover
        // turn would show as well as a leftover shift.
        const QVector3D q = (f.skeleton->global_transform().inverted() * holder->global_transform()).map(p);
        EXPECT_NEAR((q - p).length(), 0.0f, 1e-5f);
        ASSERT_EQ(holder->children().size(), 1u);
    }
    // The holder follows its bone.
    const QVector3D before = rig->gun->global_transform().map(QVector3D(-0.14f, 1.55f, 0.4f));
    // Only the bone's height changes, from 1.3 to 1.1. Its parent is the unturned root, so the
    // whole drop of 0.2 reaches any point of the gear.
    f.skeleton->set_bone_pose_position(f.skeleton->find_bone("marker"), {-0.14f, 1.1f, 0.3f});
    const QVector3D after = rig->gun->global_transform().map(QVector3D(-0.14f, 1.55f, 0.4f));
    EXPECT_NEAR(before.y() - after.y(), 0.2f, 1e-4f);
}

// Follows one look through three cases: an update that must do nothing, one that must build, and
// an install on another figure that must find the first build in the cache.
TEST(GearRig, UpdateRebuildsOnlyOnAGearChangeAndSharesBuilds) {
    Figure f;
    const json look = {
        {"kit", "21b9ab"}, {"mask", "3fa7d6"}, {"marker_model", "edge"}, {"mask_model", "hex_slr"}};
    auto rig = EquipmentModels::install(&f.model, f.skeleton, look);
    // The gear node's address shows whether a holder was refilled at all. The mesh address alone
    // would not, as a refill from the cache brings back the same mesh.
    const Node* head_child = rig->mask->children().front().get();
    const Mesh* head_mesh = first_mesh(rig->mask);
    const Mesh* gun_mesh = first_mesh(rig->gun);
    // The counter and the cache are shared by all figures and tests in the process, so only
    // differences from this value mean anything.
    const int builds = EquipmentModels::builds();
    // Again, or only the kit or a pattern: the holders are left alone.
    for (const json& other : {look, with(look, {{"kit", "e35469"}}),
                              with(look, {{"jersey_pattern", "camo"}, {"pants_pattern", "dots"}})}) {
        // Kit and patterns are not part of the signature, so this update sees no change and must
        // leave even the nodes in place.
        EquipmentModels::update(*rig, other);
        EXPECT_EQ(rig->mask->children().front().get(), head_child);
        EXPECT_EQ(first_mesh(rig->mask), head_mesh);
        EXPECT_EQ(first_mesh(rig->gun), gun_mesh);
    }
    EXPECT_EQ(EquipmentModels::builds(), builds);
    // Only the headband: both holders are rebuilt, the marker too.
    EquipmentModels::update(*rig, with(look, {{"headband", "f2c14e"}}));
    // Head and marker gear come from one build under one signature, so the counter rises by one
    // and not by two, even though both holders get new meshes.
    EXPECT_EQ(EquipmentModels::builds(), builds + 1);
    ASSERT_EQ(rig->mask->children().size(), 1u);
    ASSERT_EQ(rig->gun->children().size(), 1u);
    EXPECT_NE(first_mesh(rig->mask), head_mesh);
    EXPECT_NE(first_mesh(rig->gun), gun_mesh);
    // A second figure in the first look restores the shared build.
    Figure g;
    auto other = EquipmentModels::install(&g.model, g.skeleton, look);
    EXPECT_EQ(EquipmentModels::builds(), builds + 1);
    // Equal addresses prove that the first build stayed in the cache after the first figure had
    // moved on to another look.
    EXPECT_EQ(first_mesh(other->mask), head_mesh);
    EXPECT_EQ(first_mesh(other->gun), gun_mesh);
}

TEST(GearRig, UnknownIdsBuildAsTheFirstOfTheirList) {
    Figure f;
    auto rig = EquipmentModels::install(&f.model, f.skeleton, json::object());
    // Taken before the update, which replaces the gear nodes. Positions are compared by value, as
    // the unknown ids may lead to a separate build with other mesh addresses.
    const auto head = positions(surfaces_of(rig->mask)), gun = positions(surfaces_of(rig->gun));
    const auto head_size = surfaces_of(rig->mask).size(), gun_size = surfaces_of(rig->gun).size();
    EquipmentModels::update(
        *rig, {{"mask_model", "no-such-mask"}, {"loader_model", ""}, {"marker_model", "VECTOR"}});
    // The surface counts are checked as well, because the joined position list alone would not
    // show where one surface ends and the next begins.
    EXPECT_EQ(surfaces_of(rig->mask).size(), head_size);
    EXPECT_EQ(surfaces_of(rig->gun).size(), gun_size);
    EXPECT_EQ(positions(surfaces_of(rig->mask)), head);
    EXPECT_EQ(positions(surfaces_of(rig->gun)), gun);
}

TEST(GearRig, TheCacheKeepsTwentyFourOutfitsFirstInFirstOut) {
    Figure f;
    auto rig = EquipmentModels::install(&f.model, f.skeleton, json::object());
    // Gives each i its own valid headband colour and so its own signature: 0 becomes "100000" and
    // 24 becomes "100018". Six digits and the closing zero fit the eight bytes.
    auto look = [](int i) {
        char c[8];
        std::snprintf(c, sizeof c, "%06x", 0x100000 + i);
        return json{{"headband", c}};
    };
    // These 24 new outfits push out the default from install and whatever earlier tests left
    // behind, so the cache now holds exactly look(0) to look(23), oldest first.
    for (int i = 0; i < 24; ++i)
        EquipmentModels::update(*rig, look(i));
    EXPECT_EQ(EquipmentModels::cached_outfits(), 24u);
    // Read after the filling loop, so that its builds don't count in the checks below.
    int builds = EquipmentModels::builds();
    // Restoring the oldest does not make it younger.
    EquipmentModels::update(*rig, look(0));
    EXPECT_EQ(EquipmentModels::builds(), builds);
    EquipmentModels::update(*rig, look(24)); // the 25th pushes the first one out
    EXPECT_EQ(EquipmentModels::cached_outfits(), 24u);
    builds = EquipmentModels::builds();
    // Shows that only one outfit was dropped. This is a hit and adds nothing, so the cache still
    // holds look(1) to look(24).
    EquipmentModels::update(*rig, look(1));
    EXPECT_EQ(EquipmentModels::builds(), builds); // still cached
    // Building look(0) again needs a place and pushes out look(1), so these two checks can't be
    // swapped.
    EquipmentModels::update(*rig, look(0));
    EXPECT_EQ(EquipmentModels::builds(), builds + 1); // built again
    // Each change of outfit has to remove the old gear node; otherwise the holders would have
    // gathered one child per swap.
    EXPECT_EQ(rig->mask->children().size(), 1u);
    EXPECT_EQ(rig->gun->children().size(), 1u);
}

// A vertex counts as hidden by its weight on a gear joint, and a triangle goes only when all three
// of its vertices are hidden. The material name decides which surfaces are looked at. Each surface
// below tests one of these conditions.
TEST(GearRig, StripHidesOnlyTheBodysOwnGear) {
    Figure f;
    // These must match the joint order in Figure, as they are written into the vertices as joint
    // indices.
    constexpr int ROOT = 0, HEAD = 1, MARKER = 2, TAIL = 3;
    // Head lens: triangle 0 with two hidden vertices stays, triangle 1 all hidden goes.
    auto* lens = f.surface("Mask | smoke gold lens", {HEAD, HEAD, ROOT, HEAD, HEAD, HEAD},
                           {0.9f, 0.9f, 1, 0.6f, 1, 1});
    // Marker and tail surfaces emptied: one degenerate triangle each (one without an index list).
    auto* marker = f.surface("Marker | anodised violet", {MARKER, MARKER, MARKER}, {1, 1, 0.7f});
    auto* tail = f.surface("Jersey | ivory", {TAIL, TAIL, TAIL}, {1, 1, 1}, false);
    // Head-weighted but another material: untouched; and weights at exactly 0.5 stay.
    auto* skin = f.surface("Sublimated technical jersey", {HEAD, HEAD, HEAD}, {1, 1, 1});
    // Half the weight is on Head and half on the root. This tie stays while the 0.6 in the lens
    // goes, so the limit lies at or just above 0.5.
    auto* half = f.surface("Rubber | satin", {HEAD, HEAD, HEAD}, {0.5f, 0.5f, 0.5f});
    // The handles are taken before the strip, so the checks below can tell that only the mesh was
    // exchanged and not the material.
    const auto lens_material = lens->material;
    const auto tail_material = tail->own_material();
    const auto skin_mesh = skin->mesh;
    EquipmentModels::strip(&f.model);

    EXPECT_EQ(lens->mesh->data().indices, (std::vector<std::uint32_t>{0, 1, 2}));
    // Vertices 3 to 5 are no longer used by any triangle but stay in the arrays, so the remaining
    // indices need no renumbering.
    EXPECT_EQ(lens->mesh->data().positions.size(), 6u); // same vertex arrays
    // The single triangle on vertex 0 draws nothing but keeps the index list filled. An empty list
    // would mean a mesh without indices, whose vertices are drawn in order, and the hidden part
    // would come back.
    EXPECT_EQ(marker->mesh->data().indices, (std::vector<std::uint32_t>{0, 0, 0}));
    EXPECT_EQ(tail->mesh->data().indices, (std::vector<std::uint32_t>{0, 0, 0}));
    EXPECT_EQ(tail->own_material(), tail_material);
    EXPECT_EQ(lens->material, lens_material);
    EXPECT_EQ(skin->mesh->data().indices, skin_mesh->data().indices);
    EXPECT_EQ(half->mesh->data().indices.size(), 3u);
    // Emptied surfaces stay in the tree, so the number of surfaces is the same as before.
    EXPECT_EQ(render::MeshSurface::surfaces_of(*f.instance).size(), 5u);

    // A second figure with the same body mesh gets the very same copy; stripping twice is harmless.
    const Mesh* copy = lens->mesh.get();
    // The lens now holds the stripped copy, so this pass must recognise it and keep it instead of
    // making a copy of the copy.
    EquipmentModels::strip(&f.model);
    EXPECT_EQ(lens->mesh.get(), copy);
}

// Lighter levels hang on the mesh that strip replaces. If they were passed on unstripped, the
// body's own marker would come back as soon as the figure is small on screen.
TEST(GearRig, StripCopiesTheLighterLevelsToo) {
    Figure f;
    // Vertices 0 to 2 belong wholly to joint 2, the marker, and 3 to 5 to the root, so the second
    // triangle is the one that remains.
    auto* s = f.surface("Marker | anodised violet", {2, 2, 2, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
    auto light = std::make_shared<Mesh>(s->mesh->data());
    // The level is added before the strip, as it has to be on the mesh that gets copied.
    s->mesh->levels.push_back({light, 80.0f});
    EquipmentModels::strip(&f.model);
    ASSERT_EQ(s->mesh->levels.size(), 1u);
    EXPECT_EQ(s->mesh->levels[0].mesh->data().indices, (std::vector<std::uint32_t>{3, 4, 5}));
    // The size limit moves to the copy unchanged, so the switch between levels happens at the same
    // size as before.
    EXPECT_EQ(s->mesh->levels[0].below_pixels, 80.0f);
}

// Pieces that share a material handle become one surface. The pieces come as b, a, b, c, so the
// groups come out as b, a, c, with the bar joined to the egg's group.
TEST(GearRig, FlattenMergesPerMaterialInFirstSeenOrderWithTrueNormals) {
    Node holder("holder");
    auto a = EquipmentModels::material("ff0000", 0, 0.5f);
    auto b = EquipmentModels::material("00ff00", 0, 0.5f);
    auto c = EquipmentModels::fabric("0000ff");
    // Three different half axes, so normals that simply point away from the centre, as on a
    // sphere, would fail the check below.
    const QVector3D centre(0.1f, 1.6f, 0.2f), axes(0.02f, 0.06f, 0.11f);
    GearPieces::ellipsoid(&holder, centre, axes, b, "egg");
    GearPieces::tube(&holder, {0, 1, 0}, {0, 1.2f, 0.1f}, 0.01, a, "stick");
    GearPieces::tube(&holder, {0, 1, 0}, {0.1f, 1, 0}, 0.01, b, "bar");
    GearPieces::ellipsoid(&holder, {0, 0, 0}, {1, 1, 1}, c, "ball");
    const auto surfaces = EquipmentModels::flatten(&holder);
    ASSERT_EQ(surfaces.size(), 3u);
    EXPECT_EQ(surfaces[0].second, b);
    EXPECT_EQ(surfaces[1].second, a);
    EXPECT_EQ(surfaces[2].second, c);
    // The loose pieces are gone from the holder: a single gear node with the three merged surfaces
    // takes their place.
    ASSERT_EQ(holder.children().size(), 1u);
    EXPECT_EQ(holder.children().front()->children().size(), 3u);
    // The egg's vertices come first in its group: unit normals square to the ellipsoid.
    const MeshData& egg = surfaces[0].first->data();
    int checked = 0;
    // The limit of 200 keeps the loop in the egg's part of the group; the bar's vertices follow it
    // and don't lie on the ellipsoid.
    for (std::size_t i = 0; i < 200 && i < egg.positions.size(); ++i) {
        const QVector3D p = egg.positions[i] - centre;
        // The gradient of the ellipsoid's equation, up to a factor of 2, is square to its surface.
        // At the tip (0.02, 0, 0) it is (50, 0, 0). At (0.0141, 0.0424, 0) it is about (35, 12,
        // 0), which leans to x although the point itself lies mostly along y.
        const QVector3D g(p.x() / (axes.x() * axes.x()), p.y() / (axes.y() * axes.y()),
                          p.z() / (axes.z() * axes.z()));
        // Close to the centre the gradient has no usable direction, so such a point is skipped.
        if (g.length() < 1e-3f) continue;
        EXPECT_NEAR(egg.normals[i].length(), 1.0f, 1e-4f);
        // A dot product above 0.999 allows about 2.5 degrees between the two directions.
        EXPECT_GT(QVector3D::dotProduct(egg.normals[i], g.normalized()), 0.999f) << i;
        ++checked;
    }
    // Makes sure the loop did compare normals; with too few vertices or too many skips it would
    // otherwise pass without checking much.
    EXPECT_GT(checked, 100);
}

// Each gear mesh carries one lighter level, used below a size on screen and returned by
// lightest(). The level may equal the full mesh on a single surface, but summed over mask and
// marker it has to be much smaller.
TEST(GearRig, SmallFiguresAndShadowsDrawTheLightGear) {
    Figure f;
    for (const char* mask : {"contour", "flex", "dyon_v5", "jett_proflux"}) {
        auto rig =
            EquipmentModels::install(&f.model, f.skeleton, {{"mask_model", mask}, {"marker_model", "arc"}});
        std::size_t full = 0, light = 0;
        for (Node* holder : {rig->mask, rig->gun})
            for (const auto& [mesh, material] : surfaces_of(holder)) {
                ASSERT_EQ(mesh->levels.size(), 1u) << mask;
                EXPECT_EQ(mesh->levels[0].below_pixels, EquipmentModels::LIGHT_BELOW);
                EXPECT_LE(mesh->levels[0].mesh->data().triangle_count(), mesh->data().triangle_count());
                EXPECT_TRUE(mesh->lightest() == mesh->levels[0].mesh.get());
                full += mesh->data().triangle_count();
                light += mesh->levels[0].mesh->data().triangle_count();
            }
        // The light gear must have less than a fifth of the triangles: with 1000 light ones the
        // full gear needs more than 5000.
        EXPECT_LT(light * 5, full) << mask << ": " << light << " of " << full;
        // A lower bound, so that a light level that lost most of its shape doesn't pass as a
        // saving.
        EXPECT_GT(light, 300u) << mask;
    }
}
