// The gear's geometry: the piece kit, generic masks and headwear, reference masks, markers and
// loaders, and the whole build over every model combination.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "engine/data.h"
#include "engine/gear_models.h"
#include "view3d/equipment_models.h"
#include "view3d/gear_pieces.h"
#include "view3d/marker_models.h"
#include "view3d/mask_profiles.h"
#include "view3d/start_pose.h"

using namespace velkora;
using nlohmann::json;
using render::MeshData;
using render::Node;

namespace {

// An empty outfit makes gear_values fill in its defaults, which is enough for tests that look at
// geometry or at which material goes where.
GearMaterials plain_materials() {
    return EquipmentModels::materials(EquipmentModels::gear_values(json::object()));
}

// Looks at direct children only and keeps the order in which they were added. The pointers don't
// own the nodes, so the holder must outlive the result; callers use at(0), which throws if no
// piece has the tag.
std::vector<const Node*> pieces(const Node& holder, const std::string& tag) {
    std::vector<const Node*> out;
    for (const auto& c : holder.children())
        if (c->name == tag) out.push_back(c.get());
    return out;
}

// The two ends of a tube piece: its centre ± half its length along its turned +y axis.
std::pair<QVector3D, QVector3D> ends(const Node* tube) {
    // The mesh bounds are in the tube's own space, before rotation, so the y extent is its length
    // whichever way it points.
    const float half = (tube->mesh->bounds_max().y() - tube->mesh->bounds_min().y()) / 2;
    const QVector3D axis = tube->rotation.rotatedVector(QVector3D(0, 1, 0)) * half;
    // The order matters to callers: first is the end the tube starts from, second the end it runs
    // to.
    return {tube->position - axis, tube->position + axis};
}

// Normals are checked as well as positions, because normalising a vector of length zero can give
// NaN while the positions still look right.
bool finite(const MeshData& d) {
    for (const auto& p : d.positions)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z())) return false;
    for (const auto& n : d.normals)
        if (!std::isfinite(n.x()) || !std::isfinite(n.y()) || !std::isfinite(n.z())) return false;
    return true;
}

// Compares by distance with a tolerance of 1e-6, enough for float rounding but far below the
// spacing of the grid points being told apart.
bool has_vertex(const MeshData& d, const QVector3D& p) {
    for (const auto& q : d.positions)
        if ((q - p).length() < 1e-6f) return true;
    return false;
}

} // namespace

TEST(GearPieces, GenericMasksByIdWithTheirVents) {
    struct Case {
        const char* id;
        double width;
        std::set<int> rows;
        bool pairs; // columns open in pairs ("flex") instead of every third
    };
    // The last row is an unknown id with the same values as "contour", which pins the fallback.
    const Case cases[] = {
        {"contour", 0.107, {2, 3, 4, 6, 7}, false},
        {"panorama", 0.113, {2, 3, 4, 6, 7}, false},
        {"aero", 0.101, {2, 3, 4, 6, 7}, false},
        {"flex", 0.118, {2, 3, 5, 6, 7}, true},
        {"sentinel", 0.11, {2, 4, 6}, false},
        {"shade", 0.106, {2, 3, 4, 6, 7}, false},
        {"no-such-mask", 0.107, {2, 3, 4, 6, 7}, false},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(GearPieces::mask_width(c.id), c.width) << c.id;
        int open = 0;
        for (int column = 0; column < 32; ++column)
            for (int row = 0; row < 9; ++row) {
                // Within columns 4 to 27 the pairs rule opens 5, 6, 9, 10 and so on up to 26,
                // twelve columns; the other rule opens 4, 7, 10 up to 25, eight columns.
                const bool column_open = c.pairs ? column % 4 == 1 || column % 4 == 2 : column % 3 == 1;
                const bool expected = column > 3 && column < 28 && c.rows.count(row) && column_open;
                EXPECT_EQ(GearPieces::vent_open(c.id, column, row), expected)
                    << c.id << " " << column << "," << row;
                // For "contour" this reaches 8 columns × 5 rows = 40, so the shell below must have
                // 2 × (288 - 40) = 496 triangles.
                open += expected;
            }
        // The shell leaves those cells open; the liner behind never does.
        EXPECT_EQ(GearPieces::lower_mask_data(c.width, true, c.id).triangle_count(),
                  std::size_t(2 * (32 * 9 - open)))
            << c.id;
        // Without vents the grid is complete for any id: 32 × 9 cells of two triangles, 576 in
        // all.
        EXPECT_EQ(GearPieces::lower_mask_data(0.97 * c.width, false, c.id).triangle_count(),
                  std::size_t(2 * 32 * 9));
    }
}

TEST(GearPieces, TheLinerSitsJustBehindTheShell) {
    for (const char* id : {"contour", "flex", "sentinel"}) {
        // The width the liner is built at in the vent test above, slightly narrower than the
        // shell.
        const double w = 0.97 * GearPieces::mask_width(id);
        const MeshData liner = GearPieces::lower_mask_data(w, false, id);
        // The same grid at that width, vented, gives the points before the liner's move.
        const MeshData shell = GearPieces::lower_mask_data(w, true, id);
        int matched = 0;
        for (const QVector3D& p : shell.positions) {
            // The liner is drawn in by 1.5 % across and moved back by 0.004: x 0.1, z 0.05 becomes
            // 0.0985, 0.046. The search goes from shell to liner, since the liner also has the
            // cells the shell leaves open.
            EXPECT_TRUE(has_vertex(liner, QVector3D(p.x() * 0.985f, p.y(), p.z() - 0.004f))) << id;
            ++matched;
        }
        // Keeps the loop from passing on an empty or nearly empty shell.
        EXPECT_GT(matched, 200);
    }
}

TEST(GearPieces, LensCapAndTailsMeasures) {
    // The last two arguments run from 0 to 1 across and up the lens. At the middle, 0.5, it rises
    // from 1.677 to 1.746.
    EXPECT_NEAR(GearPieces::lens_point(0.107, 0.082, 0.009, 0.5, 0).y(), 1.677f, 1e-5f);
    EXPECT_NEAR(GearPieces::lens_point(0.107, 0.082, 0.009, 0.5, 1).y(), 1.746f, 1e-5f);
    EXPECT_NEAR(GearPieces::lens_point(0.107, 0.082, 0.009, 0.5, 1).z(), 0.118f, 1e-5f);
    // The lens edge lies at an angle of 1.48, short of a quarter turn, so x ends at about 0.1066
    // and not at the full 0.107.
    EXPECT_NEAR(GearPieces::lens_point(0.107, 0.082, 0.009, 1, 0).x(), 0.107 * std::sin(1.48), 1e-5);
    const MeshData cap = GearPieces::cap_data();
    // The minima start far above the cap, so if no vertex matches they stay at 9 and the checks
    // below fail.
    float front = 9, back = 9, crown = 0;
    for (const QVector3D& p : cap.positions) {
        // Only vertices on the centre line count, and those within 0.05 of z = 0 are left out, so
        // front and back rim are measured apart. The back reaches 0.02 lower than the front.
        if (std::abs(p.x()) < 1e-4f && p.z() > 0.05f) front = std::min(front, p.y());
        if (std::abs(p.x()) < 1e-4f && p.z() < -0.05f) back = std::min(back, p.y());
        crown = std::max(crown, p.y());
    }
    EXPECT_NEAR(front, 1.742f, 1e-5f);
    EXPECT_NEAR(back, 1.722f, 1e-5f);
    EXPECT_NEAR(crown, 1.819f, 1e-5f);
    // The cap's normals are the ellipsoid's.
    for (std::size_t i = 0; i < cap.positions.size(); ++i) {
        const QVector3D p = cap.positions[i];
        // The outward direction of an ellipsoid is the offset from its centre divided by the
        // squared radius on each axis. The centre is (0, 1.702, -0.005), and 1.702 + 0.117 gives
        // the crown height of 1.819 checked above.
        const QVector3D g(p.x() / (0.089f * 0.089f), (p.y() - 1.702f) / (0.117f * 0.117f),
                          (p.z() + 0.005f) / (0.11f * 0.11f));
        // A dot product above 0.9999 allows about 0.8 degrees between the stored and the exact
        // normal.
        EXPECT_GT(QVector3D::dotProduct(cap.normals[i], g.normalized()), 0.9999f);
    }
    // The two tails differ in length on purpose of the test: side -1 hangs 0.09 and side 1 hangs
    // 0.075.
    for (const auto& [side, length] : {std::pair{-1, 0.09f}, std::pair{1, 0.075f}}) {
        const MeshData tail = GearPieces::tail_data(side);
        QVector3D lo, hi;
        tail.bounds(lo, hi);
        EXPECT_NEAR(hi.y() - lo.y(), length, 1e-5f);
        // Part of the tail must lie on its own side; the rest may cross the middle.
        EXPECT_EQ(lo.x() * side > 0 || hi.x() * side > 0, true);
    }
}

TEST(GearPieces, TubesPointAnyWayAndAZeroLengthAddsNothing) {
    Node holder;
    const auto m = EquipmentModels::material("ffffff", 0, 0.5f);
    const QVector3D a(0.1f, 1.6f, 0.2f);
    // Straight down is the delicate case: it is opposite to the tube's own +y axis, so the turn
    // between them has no unique axis. Straight up needs no turn at all.
    for (const QVector3D& d : {QVector3D(0, 1, 0), QVector3D(0, -1, 0), QVector3D(1, 0, 0),
                               QVector3D(0, 0, -1), QVector3D(0.3f, -0.9f, 0.2f).normalized()}) {
        Node* t = GearPieces::tube(&holder, a, a + d * 0.05f, 0.01, m, "t", 0.02);
        ASSERT_TRUE(t);
        // Checks the direction too: a tube laid the wrong way round has the same centre and length
        // but swapped ends.
        const auto [from, to] = ends(t);
        EXPECT_NEAR((from - a).length(), 0.0f, 1e-5f) << d.x() << " " << d.y() << " " << d.z();
        EXPECT_NEAR((to - (a + d * 0.05f)).length(), 0.0f, 1e-5f);
        EXPECT_TRUE(std::isfinite(t->rotation.scalar()));
    }
    const std::size_t before = holder.children().size();
    // Equal end points give no direction to turn to. The result is then null and the holder stays
    // unchanged, so callers that use the returned node must allow for that.
    EXPECT_EQ(GearPieces::tube(&holder, a, a, 0.01, m, "t"), nullptr);
    EXPECT_EQ(holder.children().size(), before);
}

TEST(MaskProfiles, ProfilesAndTheirOpenings) {
    // Generic masks have no profile, which is how they are told apart from the reference masks.
    EXPECT_FALSE(MaskProfiles::profile("contour"));
    EXPECT_FALSE(MaskProfiles::profile(""));
    ASSERT_TRUE(MaskProfiles::profile("dyon_v5"));
    EXPECT_EQ(MaskProfiles::profile("dyon_v5")->index, 0);
    EXPECT_EQ(MaskProfiles::profile("empyr_eflux")->index, 19);
    // The reference ids follow the generic ones in the model table.
    const auto& masks = MODELS::ids("mask_model");
    // Asserted before the loop indexes the table. Six generic ids take places 0 to 5, so reference
    // mask i sits at 6 + i and the last place is 25.
    ASSERT_EQ(masks.size(), 26u);
    for (int i = 0; i < MaskProfiles::COUNT; ++i)
        EXPECT_EQ(masks[std::size_t(6 + i)], MaskProfiles::IDS[std::size_t(i)]);

    for (const char* id : MaskProfiles::IDS) {
        const MaskProfile p = *MaskProfiles::profile(id);
        int open = 0;
        for (int column = 0; column < 48; ++column)
            for (int row = 0; row < 12; ++row)
                if (MaskProfiles::opening(p, column, row)) {
                    ++open;
                    // Openings keep clear of the edges: columns 0 to 2 and 45 to 47 and rows 0, 1
                    // and 11 stay closed, which leaves a solid rim around the vents.
                    EXPECT_TRUE(column >= 3 && column <= 44 && row >= 2 && row <= 10)
                        << id << " " << column << "," << row;
                }
        EXPECT_GT(open, 0) << id;
        // Only the vents 9 mask rises 0.055 toward the sides.
        const double side = std::abs(std::sin(-1.48));
        EXPECT_NEAR(MaskProfiles::jaw(p, 0, 0).y(), p.chin + (p.vents == 9 ? 0.055 : 0.035) * side, 1e-5)
            << id;
        EXPECT_EQ(p.vents == 9, std::string(id) == "empyr_evs");
    }
    // Pattern 4 keeps its negative remainders closed: column 3, row 8 gives 3 - 4 = -1.
    MaskProfile four = *MaskProfiles::profile("jett_proflux_x");
    // Guards the premise: if this profile were given another pattern, the two checks below would
    // no longer test negative remainders. In C++ (-1) % 3 is -1, not 2.
    ASSERT_EQ(four.vents, 4);
    EXPECT_FALSE(MaskProfiles::opening(four, 3, 8));
    EXPECT_FALSE(MaskProfiles::opening(four, 3, 9));
}

TEST(MaskProfiles, VentInsetsPeakAndRibs) {
    // Two copies of one profile that differ in the vents number alone, so that any difference
    // between the built meshes comes from it.
    MaskProfile p = *MaskProfiles::profile("dyon_v5");
    MaskProfile q = p;
    p.vents = 0;
    q.vents = 3;
    const auto a = MaskProfiles::build(p), b = MaskProfiles::build(q);
    // Both patterns must open the same cells; otherwise the vertex checks below would compare
    // different openings and not different insets.
    for (int column = 0; column < 48; ++column)
        for (int row = 0; row < 12; ++row)
            ASSERT_EQ(MaskProfiles::opening(p, column, row), MaskProfiles::opening(q, column, row));
    // The opening of cell (4, 5): inset 0.3 of a column with vents 0, 0.2 with vents 3.
    ASSERT_TRUE(MaskProfiles::opening(p, 4, 5));
    // Column 4 plus an inset of 0.3 and row 5 plus 0.04, as fractions of the 48 × 12 grid: about
    // 0.0896 across and 0.42 down. Mesh 1 is the painted shell, which holds the rims of the
    // openings.
    EXPECT_TRUE(has_vertex(a[1], MaskProfiles::jaw(p, 4.3 / 48, 5.04 / 12)));
    // The narrower inset must be absent here, or the check for vents 3 below would prove nothing.
    EXPECT_FALSE(has_vertex(a[1], MaskProfiles::jaw(p, 4.2 / 48, 5.04 / 12)));
    EXPECT_TRUE(has_vertex(b[1], MaskProfiles::jaw(q, 4.2 / 48, 5.04 / 12)));

    // Peak 0 builds no peak quads; ribs 0 no ribs (48 and 16 quads a rib).
    MaskProfile flat = *MaskProfiles::profile("jett_proflux");
    // Copied before the peak is set to 0, so this one keeps the profile's own peak.
    MaskProfile peaked = flat;
    flat.peak = 0;
    // The peak adds 48 quads to the shell, which is 96 triangles.
    EXPECT_EQ(MaskProfiles::build(peaked)[1].triangle_count(),
              MaskProfiles::build(flat)[1].triangle_count() + 96);
    MaskProfile bare = flat, ribbed = flat;
    bare.ribs = 0;
    ribbed.ribs = 3;
    EXPECT_EQ(MaskProfiles::build(bare)[3].triangle_count(), 2u * 48);
    // Mesh 3 has 96 triangles without ribs. A rib adds 16 quads or 32 triangles, so three ribs
    // bring it to 192.
    EXPECT_EQ(MaskProfiles::build(ribbed)[3].triangle_count(), 2u * 48 + 3 * 32);
}

TEST(MaskProfiles, SurfacesGoToTheirMaterialsInOrder) {
    Node holder;
    const GearMaterials m = plain_materials();
    const MaskProfile p = *MaskProfiles::profile("hex_skull");
    // The materials are passed as lens, shell, inlay, rubber, foam, while the surfaces come out
    // with foam in third place. Passing them in surface order would put three of them on the wrong
    // parts.
    MaskProfiles::reference_mask(&holder, p, m.lens_glass, m.shell_paint, m.inlay_paint, m.rubber, m.foam);
    ASSERT_EQ(holder.children().size(), 5u);
    const GearMaterials::Ptr expected[5] = {m.lens_glass, m.shell_paint, m.foam, m.inlay_paint, m.rubber};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(holder.children()[i]->name, "reference_mask_" + std::to_string(i));
        EXPECT_EQ(holder.children()[i]->material, expected[i]);
        // Compares pointers: asking for the same profile again must give the same meshes, not
        // equal copies.
        EXPECT_EQ(holder.children()[i]->mesh, MaskProfiles::surfaces(p)[i]); // cached once
    }
}

TEST(MarkerModels, BodiesExtrasAndCommonPieces) {
    const GearMaterials m = plain_materials();
    for (const char* id : {"vector", "arc", "edge", "pulse", "apex", "scout", "no-such-marker"}) {
        bool angular = false;
        // The sections come back as the result and the hull style through `angular`, and hull_mesh
        // needs both from the same call.
        const auto& sections = MarkerModels::body(id, &angular);
        EXPECT_EQ(angular, std::string(id) == "edge" || std::string(id) == "scout");
        const MeshData& hull = GearPieces::hull_mesh(sections, angular)->data();
        // A section has 8 points on an angular hull and 24 on a round one, so five sections would
        // give 40 or 120 positions.
        EXPECT_EQ(hull.positions.size(), sections.size() * (angular ? 8 : 24)) << id;

        Node holder;
        MarkerModels::marker(&holder, id, m);
        const auto collar = ends(pieces(holder, "front_grip_collar").at(0));
        // The collar's upper end sits 0.029 higher on "arc" than on the others.
        EXPECT_NEAR(collar.second.y(), std::string(id) == "arc" ? 1.558f : 1.529f, 1e-5f) << id;
        for (const Node* groove : pieces(holder, "milling")) {
            const auto [a, b] = ends(groove);
            // Milling grooves slant by 0.01 along z on "edge" and keep a constant z elsewhere. A
            // marker without grooves skips this loop.
            EXPECT_NEAR(std::abs(b.z() - a.z()), std::string(id) == "edge" ? 0.01f : 0.0f, 1e-5f) << id;
        }
        // The muzzle's front is the start pose's contact point.
        const auto muzzle = ends(pieces(holder, "muzzle").at(0));
        // The tube's second end is its front, so the muzzle has to be built from back to front for
        // this to hold.
        EXPECT_NEAR(
            (muzzle.second - QVector3D(StartPose::MUZZLE[0], StartPose::MUZZLE[1], StartPose::MUZZLE[2]))
                .length(),
            0.0f, 1e-5f);
        const auto grip = ends(pieces(holder, "front_grip").at(0));
        // The grip runs from bottom to top. The test of the hands measures against these same two
        // constants, so drawn grip and measured grip can't drift apart.
        EXPECT_NEAR((grip.first - EquipmentModels::FRONT_GRIP_BOTTOM).length(), 0.0f, 1e-5f);
        EXPECT_NEAR((grip.second - EquipmentModels::FRONT_GRIP_TOP).length(), 0.0f, 1e-5f);
        EXPECT_NEAR(pieces(holder, "marker_body").at(0)->position.x(), -0.14f, 1e-6f);
        // An unknown id must build the same pieces in the same order as "vector".
        if (std::string(id) == "no-such-marker") {
            Node vector;
            MarkerModels::marker(&vector, "vector", m);
            ASSERT_EQ(holder.children().size(), vector.children().size());
            for (std::size_t i = 0; i < holder.children().size(); ++i)
                EXPECT_EQ(holder.children()[i]->name, vector.children()[i]->name);
        }
    }
    const std::pair<const char*, float> seams[] = {
        {"flow", 0.125f}, {"compact", 0.089f}, {"stream", 0.125f}, {"", 0.125f}};
    for (const auto& [id, length] : seams) {
        Node holder;
        MarkerModels::loader(&holder, id, m);
        // The seam's length is carried by the node's z scale and not by its mesh, so that is where
        // the shorter "compact" shell shows: 0.089 against 0.125.
        EXPECT_FLOAT_EQ(pieces(holder, "loader_seam").at(0)->scale.z(), length) << id;
        EXPECT_EQ(pieces(holder, "speedfeed_finger").size(), 6u);
    }
    // Compares addresses: an unknown loader gets the very same shell object as "flow", not a copy.
    EXPECT_EQ(&MarkerModels::shell("nope"), &MarkerModels::shell("flow"));
}

TEST(MarkerModels, MuzzleMatchesTheBodyContract) {
    std::ifstream in((packed_dir() / "tools/athlete_contract.json").string());
    const json contract = json::parse(in, nullptr, false);
    // Stops here if the contract could not be read, since indexing a discarded value below would
    // be invalid.
    ASSERT_TRUE(contract.is_object());
    const json& p = contract["proportions"];
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(StartPose::MUZZLE[i], p["muzzle"][std::size_t(i)].get<float>());
    // The contract's grip is indexed by end and then axis: [0][1] is the bottom's y and [1][2] the
    // top's z.
    EXPECT_FLOAT_EQ(EquipmentModels::FRONT_GRIP_BOTTOM.y(), p["front_grip"][0][1].get<float>());
    EXPECT_FLOAT_EQ(EquipmentModels::FRONT_GRIP_TOP.z(), p["front_grip"][1][2].get<float>());
}

TEST(GearBuild, EveryCombinationBuildsFiniteGear) {
    // The counter runs on across tests in the same process, so the start value is taken and the
    // difference is checked at the end.
    const int builds = EquipmentModels::builds();
    int combinations = 0;
    for (const auto& mask : MODELS::ids("mask_model"))
        for (const auto& loader : MODELS::ids("loader_model"))
            for (const auto& marker : MODELS::ids("marker_model")) {
                // Fresh nodes for each combination, so the single child expected below comes from
                // this one update.
                Node head("mask"), gun("gun");
                EquipmentRig rig;
                rig.mask = &head;
                rig.gun = &gun;
                // Only models are named, so the colours stay at their defaults and combinations
                // differ by geometry alone.
                EquipmentModels::update(
                    rig, {{"mask_model", mask}, {"loader_model", loader}, {"marker_model", marker}});
                for (Node* holder : {&head, &gun}) {
                    // A build hangs under one holder node on the mask and one on the gun; the
                    // pieces are that node's children.
                    ASSERT_EQ(holder->children().size(), 1u);
                    for (const auto& s : holder->children().front()->children()) {
                        ASSERT_TRUE(s->mesh);
                        EXPECT_TRUE(finite(s->mesh->data())) << mask << " " << loader << " " << marker;
                        EXPECT_GT(s->mesh->data().triangle_count(), 0u);
                    }
                }
                ++combinations;
            }
    // 26 masks × 3 loaders × 6 markers make 468, so a model added to the tables has to be counted
    // here too.
    EXPECT_EQ(combinations, 26 * 3 * 6);
    // At least 444 of the 468 must be new builds. The slack of 24 leaves room for combinations
    // that an earlier test already built and that are reused.
    EXPECT_GE(EquipmentModels::builds() - builds, 26 * 3 * 6 - 24);
}
