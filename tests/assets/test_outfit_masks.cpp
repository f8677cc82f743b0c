// The outfit masks on the committed body model: the game's mask pass run on it, and where the
// pack, trouser, skin and dye-panel masks fall on the body.
#ifdef VELKORA_HAVE_VIEW3D
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/render/mesh_surface.h"
#include "platform/render/skin.h"
#include "platform/render/skinned_model.h"
#include "view3d/model_levels.h"
#include "view3d/outfit_paint.h"

using namespace velkora;

namespace {

// One record per vertex of a skinned surface, copied out of the mesh so the tests can loop over a
// flat list.
struct MaskedVertex {
    std::string material;
    QVector3D p;
    // The meaning of a channel depends on the material: x is bare skin on the jersey but the
    // loader on the contract's loader material, y is trousers, z the barrel and w the pack.
    QVector4D mask;
    QVector2D uv;
    std::string bone; // the bone with the largest weight
    float skin_weight = 0;
    float marker_weight = 0;
};

// With a start position of 0, rfind can only match at index 0, so "thigh_l" starts with "thigh_"
// but "l_thigh_" does not.
bool starts(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

bool skin_bone(const std::string& n) {
    return n == "Head" || n == "neck_01" || n == "hand_l" || n == "hand_r" || starts(n, "index_") ||
           starts(n, "middle_") || starts(n, "ring_") || starts(n, "pinky_") || starts(n, "thumb_");
}

// The pelvis counts as a leg bone because the trousers reach up to the waist.
bool leg_bone(const std::string& n) {
    return n == "pelvis" || starts(n, "thigh_") || starts(n, "calf_") || starts(n, "foot_") || starts(n, "ball_");
}

// Loads the model, runs the mask pass and flattens the result. A failed load leaves the vertex
// list empty and the garment null, which the tests have to check for.
struct MaskedModel {
    std::unique_ptr<render::Node> instance;
    std::vector<MaskedVertex> vertices;
    QImage garment;

    MaskedModel() {
        std::string error;
        auto model = ModelLevels::load("assets/lab/athlete.glb", &error);
        if (!model) return;
        instance = model->instantiate();
        walk(instance.get());
    }
    // Goes depth first through the node tree. The mask pass runs on a node before its colours are
    // copied, so the records hold the masks that pass leaves.
    void walk(render::Node* n) {
        const auto surfaces = render::MeshSurface::surfaces_of(*n);
        if (!surfaces.empty()) {
            OutfitPaint::loader_mask(n);
            for (auto* s : surfaces) {
                // Without a skin there are no joint names to attribute weights to, so such a
                // surface adds no vertices.
                if (!s->skin || !s->mesh) continue;
                const auto& joints = s->skin->data()->joints;
                const auto& d = s->mesh->data();
                if (s->own_material() && s->own_material()->name == OutfitPaint::JERSEY &&
                    s->own_material()->albedo_texture)
                    garment = s->own_material()->albedo_texture->image();
                for (std::size_t v = 0; v < d.vertex_count(); ++v) {
                    MaskedVertex m;
                    m.material = s->material_name();
                    m.p = d.positions[v];
                    // A vertex without a colour gets -1 in all channels, which no test reads as
                    // masked (they look for 1 or above 0.5) and which stays distinct from a real
                    // 0.
                    m.mask = v < d.colors.size() ? d.colors[v] : QVector4D(-1, -1, -1, -1);
                    m.uv = v < d.uvs.size() ? d.uvs[v] : QVector2D();
                    // The same bone may fill more than one of the four slots, so weights are
                    // summed by name first: slots of 0.3 and 0.3 for one bone beat a single 0.4
                    // for another.
                    std::map<std::string, float> w;
                    for (int c = 0; c < 4; ++c)
                        w[joints.at(std::size_t(d.joints[v][c]))] += d.weights[v][c];
                    // Starting below zero means the first bone is taken even at weight 0, so the
                    // name is never left empty. On a tie the alphabetically first bone wins, as
                    // the map is sorted and the comparison strict.
                    float best = -1;
                    for (const auto& [bone, x] : w) {
                        if (x > best) best = x, m.bone = bone;
                        if (skin_bone(bone)) m.skin_weight += x;
                        if (bone == "marker") m.marker_weight += x;
                    }
                    vertices.push_back(m);
                }
            }
        }
        for (const auto& c : n->children())
            walk(c.get());
    }
    // The dye-panel share the jersey shader computes from the garment texel.
    double panel(const QVector2D& uv) const {
        // A coordinate of 1.0 gives x equal to the width, one past the last column, so it is
        // clamped to width - 1. The garment must not be null here, since the clamp needs a width
        // and height of at least 1.
        const int x = std::clamp(int(uv.x() * float(garment.width())), 0, garment.width() - 1);
        const int y = std::clamp(int(uv.y() * float(garment.height())), 0, garment.height() - 1);
        const QColor c = garment.pixelColor(x, y);
        auto S = [](double a, double b, double t) {
            // Smoothstep: 0 up to a, 1 from b on. Halfway, t = 0.5 gives 0.25 * (3 - 1) = 0.5.
            t = std::clamp((t - a) / (b - a), 0.0, 1.0);
            return t * t * (3 - 2 * t);
        };
        // Both blue and red must exceed green, so a grey texel scores 0. Differences of 0.3 in
        // blue and 0.12 in red give 1 * 0.5 = 0.5, which the dye test rejects as half-dyed.
        return S(0.08, 0.25, c.blueF() - c.greenF()) * S(0.06, 0.18, c.redF() - c.greenF());
    }
};

const MaskedModel& model() {
    // Built on the first call and then shared by the tests, so the model is loaded only once; it
    // is const so that one test cannot alter what another sees.
    static const MaskedModel m;
    return m;
}

} // namespace

TEST(OutfitMasks, PackTrousersAndSkinFallOnTheirBodyParts) {
    const MaskedModel& m = model();
    ASSERT_FALSE(m.vertices.empty()) << "assets/lab/athlete.glb did not load";
    int pack = 0, trousers = 0, skin = 0;
    for (const MaskedVertex& v : m.vertices) {
        const bool fabric_or_rubber = v.material == OutfitPaint::FABRIC || v.material == OutfitPaint::RUBBER;
        const bool jersey = v.material == OutfitPaint::JERSEY;
        if (fabric_or_rubber) {
            // The pack is the belt pack and its pods behind the lower back, fully on the spine.
            const bool pack_part = v.bone == "spine_01" && v.p.z() < -0.12f && v.p.y() < 1.3f;
            // Comparing two booleans checks both directions: a pack vertex without the mask fails,
            // and so does a masked vertex elsewhere.
            EXPECT_EQ(v.mask.w() == 1.0f, pack_part)
                << v.material << " at " << v.p.x() << " " << v.p.y() << " " << v.p.z();
            pack += v.mask.w() == 1.0f;
        }
        if (v.mask.y() > 0.5f) {
            EXPECT_TRUE(leg_bone(v.bone)) << "trousers on " << v.bone;
            EXPECT_GE(v.p.y(), 0.12f);
            EXPECT_LE(v.p.y(), 1.02f);
            ++trousers;
        }
        if (jersey) {
            // Bare skin: the head and neck above the collar, and the hands.
            const bool hand = v.bone == "hand_l" || v.bone == "hand_r" || starts(v.bone, "index_") ||
                              starts(v.bone, "middle_") || starts(v.bone, "ring_") || starts(v.bone, "pinky_") ||
                              starts(v.bone, "thumb_");
            // Skin is checked both ways: masked vertices must lie on a hand or above the collar,
            // and vertices led by a hand, head or neck bone must be masked.
            if (v.mask.x() > 0.5f) {
                EXPECT_TRUE(hand || v.p.y() > 1.45f) << "skin on " << v.bone << " at height " << v.p.y();
            }
            if (hand || v.bone == "Head" || v.bone == "neck_01") {
                EXPECT_GT(v.mask.x(), 0.5f) << "covered " << v.bone << " at height " << v.p.y();
            }
            skin += v.mask.x() > 0.5f;
            // The legs of the jersey surface are trousers between the hems.
            if ((starts(v.bone, "thigh_") || starts(v.bone, "calf_")) && v.p.y() > 0.2f && v.p.y() < 0.95f) {
                // The range 0.2 to 0.95 lies inside the 0.12 to 1.02 allowed for trousers, which
                // leaves the vertices around the hems free to be either.
                EXPECT_GT(v.mask.y(), 0.5f) << "bare leg at " << v.p.y();
            }
        }
    }
    // These minimums keep the test from passing when a mask is missing altogether and the checks
    // inside the loop hardly run.
    EXPECT_GT(pack, 50);
    EXPECT_GT(trousers, 200);
    EXPECT_GT(skin, 100);
}

TEST(OutfitMasks, DyePanelsCoverTorsoAndSleevesAndSpareSkinAndGraphite) {
    const MaskedModel& m = model();
    ASSERT_FALSE(m.garment.isNull()) << "no garment texture";
    int dyed = 0, torso = 0, back_panel = 0;
    std::map<std::string, int> dyed_parts;
    for (const MaskedVertex& v : m.vertices) {
        if (v.material != OutfitPaint::JERSEY) continue;
        const double p = m.panel(v.uv);
        // Comes before the trouser and bone filters so that skin is checked on the whole jersey
        // surface, hands and head included.
        if (v.mask.x() > 0.5f) {
            EXPECT_LE(p, 0.01) << "dye on skin or glove, bone " << v.bone;
        }
        if (v.mask.y() > 0.5f) continue; // trousers
        const bool upper = v.bone == "spine_01" || v.bone == "spine_02" || starts(v.bone, "clavicle_") ||
                           starts(v.bone, "upperarm_") || starts(v.bone, "lowerarm_");
        if (!upper) continue;
        ++torso;
        EXPECT_TRUE(p >= 0.99 || p <= 0.01) << "a half-dyed texel at " << v.uv.x() << " " << v.uv.y();
        dyed += p >= 0.99;
        // Arm and clavicle bones are grouped by side through their last two characters:
        // "upperarm_l" counts under "_l".
        if (p >= 0.99) ++dyed_parts[starts(v.bone, "spine_") ? "torso" : v.bone.substr(v.bone.size() - 2)];
        back_panel += v.p.z() < -0.045f && v.p.y() > 1.13f && v.p.y() < 1.51f && std::abs(v.p.x()) < 0.195f;
    }
    // Multiplying avoids integer division: with 900 upper-body vertices, 300 dyed ones fail and
    // 301 pass.
    EXPECT_GT(dyed * 3, torso) << "the team colour on a third of the shirt at least";
    for (const char* part : {"torso", "_l", "_r"})
        EXPECT_GT(dyed_parts[part], 20) << "no dye panel on " << part;
    EXPECT_GT(back_panel, 20) << "jersey vertices in the back panel for the print";
}

TEST(OutfitMasks, BarrelAndLoaderFollowTheContractMeasures) {
    std::ifstream in(std::string(VELKORA_SOURCE_DIR) + "/tools/athlete_contract.json");
    // With exceptions turned off, a missing or malformed file yields a discarded value, which the
    // next line turns into a test failure.
    const nlohmann::json c = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(c.is_discarded());
    const auto& barrel = c["proportions"]["barrel"];
    const auto& loader = c["proportions"]["loader"];
    const MaskedModel& m = model();
    // The loader limit is a share of the height range, so a first pass must find the full range
    // before any vertex can be judged.
    float low = 1e9f, high = -1e9f;
    for (const MaskedVertex& v : m.vertices)
        if (v.material == loader["material"] && v.marker_weight > loader["weight_above"].get<float>()) {
            low = std::min(low, v.p.y());
            high = std::max(high, v.p.y());
        }
    int barrels = 0, loaders = 0;
    for (const MaskedVertex& v : m.vertices) {
        if (v.material != OutfitPaint::FABRIC && v.material != OutfitPaint::RUBBER) continue;
        const bool in_barrel = v.marker_weight > barrel["weight_above"].get<float>() &&
                               v.p.z() > barrel["z_above"].get<float>() && v.p.y() < barrel["y_below"].get<float>();
        EXPECT_EQ(v.mask.z() == 1.0f, in_barrel) << v.material << " at " << v.p.y() << " " << v.p.z();
        barrels += in_barrel;
        // The barrel is checked on both materials, the loader only on the one the contract names.
        if (v.material != loader["material"]) continue;
        // If low were 1.0, high 1.4 and the share 0.5, vertices above 1.2 would belong to the
        // loader.
        const bool in_loader = v.marker_weight > loader["weight_above"].get<float>() &&
                               v.p.y() > low + loader["share_above"].get<float>() * (high - low);
        EXPECT_EQ(v.mask.x() == 1.0f, in_loader) << "loader at " << v.p.y();
        loaders += in_loader;
    }
    EXPECT_GT(barrels, 10);
    EXPECT_GT(loaders, 10);
}
#endif
