// The gear on the real body model: what the strip hides, and the marker's grips in the hands.
#include <gtest/gtest.h>

#include <fstream>

#include "arena_fixture.h"
#include "engine/data.h"
#include "platform/render/mesh_surface.h"
#include "platform/render/skin.h"
#include "view3d/arena.h"
#include "view3d/athlete.h"
#include "view3d/equipment_models.h"
#include "view3d/model_levels.h"

using namespace velkora;
using nlohmann::json;
using render::MeshSurface;
using render::Node;

namespace {

// Walks depth first, a node before its children, and appends without clearing. Two instances of
// the same model therefore list their skinned surfaces in the same order, which lets the test
// below pair them by index.
void surfaces(Node* n, std::vector<MeshSurface*>& out) {
    if (auto* s = dynamic_cast<MeshSurface*>(n); s && s->skin) out.push_back(s);
    for (const auto& c : n->children())
        surfaces(c.get(), out);
}

// Sums the vertex's weights over the joints whose name starts with `bone`, so "tail_" covers a
// whole chain of bones at once.
float weight(const render::MeshData& d, std::size_t v, const render::SkinData& skin,
             const std::string& bone) {
    float w = 0;
    for (int c = 0; c < 4; ++c) {
        const int j = int(d.joints[v][c]);
        // Indices outside the skin's joint list are skipped. rfind(bone, 0) can match at position
        // 0 alone, which makes it a prefix test.
        if (j >= 0 && std::size_t(j) < skin.joints.size() && skin.joints[std::size_t(j)].rfind(bone, 0) == 0)
            w += d.weights[v][c];
    }
    return w;
}

// Triangles of a surface whose three vertices all lean on bones starting with `bone`.
int held_triangles(const MeshSurface& s, const std::string& bone) {
    const auto& d = s.mesh->data();
    int n = 0;
    for (std::size_t t = 0; t + 2 < d.indices.size(); t += 3) {
        bool all = true;
        for (int k = 0; k < 3; ++k)
            all = all && weight(d, d.indices[t + std::size_t(k)], *s.skin->data(), bone) > 0.5f;
        // A triangle with three equal indices has no area and counts as hidden: (7, 7, 7) adds 0,
        // while (7, 7, 8) still adds 1 if its vertices are held.
        n += all && !(d.indices[t] == d.indices[t + 1] && d.indices[t] == d.indices[t + 2]);
    }
    return n;
}

json contract() {
    std::ifstream in((packed_dir() / "tools/athlete_contract.json").string());
    // Exceptions are off, so a file that is absent or malformed gives a discarded value; callers
    // check is_object() before they index into it.
    return json::parse(in, nullptr, false);
}

} // namespace

TEST(GearBody, OnlyTheSmokeLensSitsOnTheHeadAndTheStripHidesTheBodysGear) {
    auto model = ModelLevels::load(Athlete::MODEL);
    ASSERT_TRUE(model);
    // Kept for the whole test because `own` holds raw pointers into this tree. It is the undressed
    // baseline for the dressed figure below.
    auto source = model->instantiate();
    std::vector<MeshSurface*> own;
    surfaces(source.get(), own);
    ASSERT_FALSE(own.empty());
    int lens = 0;
    for (MeshSurface* s : own) {
        const std::string name = s->material_name();
        if (name.find("lens") == std::string::npos && name.rfind("Mask |", 0) != 0) continue;
        // A mask or lens material may also cover triangles away from the head; those surfaces
        // don't matter here.
        if (held_triangles(*s, "Head") == 0) continue;
        EXPECT_EQ(name, "Mask | smoke gold lens");
        ++lens;
    }
    // Without this the loop would also pass on a model with no lens at all.
    EXPECT_GT(lens, 0);

    Node parent;
    Athlete builder;
    AthleteActor a = builder.build(&parent, 0, 0, "21b9ab");
    ASSERT_TRUE(a.model && a.equipment_rig) << builder.error;
    std::vector<MeshSurface*> worn;
    surfaces(a.model, worn);
    // Hiding takes away triangles but keeps the surfaces, so both lists must be equally long
    // before they are compared index by index.
    ASSERT_EQ(worn.size(), own.size());
    for (std::size_t i = 0; i < worn.size(); ++i) {
        const MeshSurface& s = *worn[i];
        EXPECT_EQ(s.material_name(), own[i]->material_name()); // surfaces kept in order
        // The body file's own marker and headband tails must be gone, since the equipment rig
        // brings its own gear.
        EXPECT_EQ(held_triangles(s, "marker"), 0) << s.material_name();
        EXPECT_EQ(held_triangles(s, "tail_"), 0) << s.material_name();
        const bool head_piece =
            std::find(EquipmentModels::HEAD_PIECES.begin(), EquipmentModels::HEAD_PIECES.end(),
                      s.material_name()) != EquipmentModels::HEAD_PIECES.end();
        // Head pieces lose their head triangles entirely, while other surfaces must keep exactly
        // the baseline count. The second half catches hiding that reaches too far, such as into
        // the face.
        if (head_piece)
            EXPECT_EQ(held_triangles(s, "Head"), 0) << s.material_name();
        else
            EXPECT_EQ(held_triangles(s, "Head"), held_triangles(*own[i], "Head")) << s.material_name();
        for (const auto& level : s.mesh->levels)
            EXPECT_TRUE(level.mesh);
    }
}

TEST(GearBody, GripsStayInTheHandsWhileRunningAndReloading) {
    const json c = contract();
    ASSERT_TRUE(c.is_object());
    const json& p = c["proportions"];
    const double reach = p["grip_hand_reach"];
    // A grip is stored as a segment of two [x, y, z] points; the hands are measured against its
    // middle.
    auto mid = [](const json& seg) {
        return QVector3D((seg[0][0].get<float>() + seg[1][0].get<float>()) / 2,
                         (seg[0][1].get<float>() + seg[1][1].get<float>()) / 2,
                         (seg[0][2].get<float>() + seg[1][2].get<float>()) / 2);
    };
    const QVector3D rear = mid(p["rear_grip"]);
    const QVector3D front = (EquipmentModels::FRONT_GRIP_BOTTOM + EquipmentModels::FRONT_GRIP_TOP) / 2;
    // The front grip is defined both in code and in the contract, so the two must agree before the
    // code's value is used for the left hand.
    EXPECT_LT((front - mid(p["front_grip"])).length(), 1e-5f);

    Node parent;
    Athlete builder;
    AthleteActor a = builder.build(&parent, 0, 0, "21b9ab");
    ASSERT_TRUE(a.skeleton && a.animation && a.equipment_rig && a.equipment_rig->gun);
    const int hand_r = a.skeleton->find_bone("hand_r"), hand_l = a.skeleton->find_bone("hand_l");
    ASSERT_GE(hand_r, 0);
    ASSERT_GE(hand_l, 0);
    for (const char* clip : {"Course", "Recharge"}) {
        // A clip may live in either player. If the first lacks it the reload player is taken, and
        // a false from its play() then fails the assertion.
        render::ClipPlayer* player = a.animation->has_clip(clip) ? a.animation : a.reload_animation;
        ASSERT_TRUE(player && player->play(clip)) << clip;
        const double length = player->length();
        // Nine samples from start to end, both included: for a clip of 2 seconds, k = 3 seeks to
        // 0.75.
        for (int k = 0; k <= 8; ++k) {
            // The pose has to be set first, because the gun and bone transforms read below depend
            // on it.
            player->seek(length * k / 8);
            // Takes points from the gun's space to the skeleton's, where the bone origins are
            // given. The figure's place in the scene cancels out, so the distances depend on the
            // pose alone.
            const QMatrix4x4 to_skeleton =
                a.skeleton->global_transform().inverted() * a.equipment_rig->gun->global_transform();
            const float right = (to_skeleton.map(rear) - a.skeleton->bone_global_origin(hand_r)).length();
            EXPECT_LT(right, reach) << clip << " at " << k << "/8";
            // While reloading the left hand leaves the front grip for the pod.
            if (std::string(clip) == "Course") {
                const float left = (to_skeleton.map(front) - a.skeleton->bone_global_origin(hand_l)).length();
                EXPECT_LT(left, reach) << clip << " at " << k << "/8";
            }
        }
    }
}

TEST(GearBody, EachSideWearsItsOutfitsGearAndRecolourFollows) {
    MatchData data = test::match_data(json::array());
    // Player 2 overrides the side's marker model and gives a mask colour that isn't hex. Its
    // expected signature differs from player 0's in the marker model alone, so the unusable colour
    // falls back to the one the others wear.
    data.outfit = {{"kit", "112233"},
                   {"mask_model", "hex_slr"},
                   {"headband", "f2c14e"},
                   {"players", {{"2", {{"marker_model", "apex"}, {"mask", "zzzzzz"}}}}}};
    data.enemy_outfit = {{"kit", "e35469"}, {"mask", "243d50"}, {"marker", "243d50"}};
    Arena a;
    a.setup(data, 0);
    // Reads the rig anew at each call, so the last check sees the signature after the re-dressing.
    auto sig = [&](int id) { return a.actors[std::size_t(id)].equipment_rig->signature; };
    for (int id = 0; id < 10; ++id)
        ASSERT_TRUE(a.actors[std::size_t(id)].equipment_rig) << id;
    // The signature lists the mask, loader and marker models and then seven colours, the headband
    // last. The kit colour 112233 isn't among them.
    EXPECT_EQ(
        sig(0),
        R"(["hex_slr","flow","vector","877247","161e27","6e36b0","1c2026","1c2026","141d29","f2c14e"])");
    EXPECT_EQ(sig(2),
              R"(["hex_slr","flow","apex","877247","161e27","6e36b0","1c2026","1c2026","141d29","f2c14e"])");
    EXPECT_EQ(sig(1), sig(0));
    // The other side names no mask model or headband, so defaults fill those places: "contour" and
    // e8edf0.
    EXPECT_EQ(
        sig(7),
        R"(["contour","flow","vector","243d50","161e27","243d50","1c2026","1c2026","141d29","e8edf0"])");
    // The same side's figures share one build.
    const auto& m0 = a.actors[0].equipment_rig->mask->children().front()->children().front()->mesh;
    const auto& m1 = a.actors[1].equipment_rig->mask->children().front()->children().front()->mesh;
    EXPECT_EQ(m0, m1);
    // Re-dressing a figure in a new mask model rebuilds its gear.
    Athlete builder;
    // Works on a copy of the look with one field changed, so a new signature can come from the
    // mask model alone.
    json look = a.actors[0].look;
    look["mask_model"] = "shade";
    builder.recolor(a.actors[0], "112233", look);
    EXPECT_NE(sig(0).find("\"shade\""), std::string::npos);
}
