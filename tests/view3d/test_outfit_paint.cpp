// Outfit paint: the vertex masks on a small skinned fixture, the override materials and their
// tables, and re-dressing a built figure in place.
#include <gtest/gtest.h>

#include "platform/render/color.h"
#include "platform/render/mesh_surface.h"
#include "platform/render/skin.h"
#include "arena_fixture.h"
#include "view3d/arena.h"
#include "view3d/athlete.h"
#include "view3d/jersey_print.h"
#include "view3d/outfit_paint.h"

using namespace velkora;
using render::Material;
using render::MeshSurface;

namespace {

// One vertex of the fixture: rest position and up to two (bone, weight) pairs.
struct V {
    // Rest position in metres-like model units; the masks are judged from this point, not from a
    // posed one.
    QVector3D p;
    const char* bone_a;
    float wa;
    // Null means the vertex hangs on one bone; `mesh_of` then writes joint 0 with weight 0, which
    // adds nothing.
    const char* bone_b = nullptr;
    float wb = 0;
};

// The order is a contract: a name's position here is its bone index in the skeleton, its slot in
// the skin's joint list and the number stored in the vertices. "root" stays first, since the
// fixture gives index 0 no parent.
const std::vector<std::string> BONES = {"root", "marker", "Head", "spine_01", "pelvis", "thigh_l", "hand_l"};

// Linear search for a name's index. An unknown name falls back to 0, so a misspelt bone quietly
// binds its vertex to "root".
int joint(const char* name) {
    for (std::size_t i = 0; i < BONES.size(); ++i)
        if (BONES[i] == name) return int(i);
    return 0;
}

// Turns table rows into a mesh, one vertex per row in the same order, so a row's position is also
// the index the tests pass to `color`.
std::shared_ptr<render::Mesh> mesh_of(const std::vector<V>& vs) {
    render::MeshData d;
    for (const V& v : vs) {
        d.add_vertex(v.p, {0, 0, 1});
        d.joints.push_back(QVector4D(float(joint(v.bone_a)), float(v.bone_b ? joint(v.bone_b) : 0), 0, 0));
        d.weights.push_back(QVector4D(v.wa, v.bone_b ? v.wb : 0, 0, 0));
    }
    // Each run of three rows becomes a triangle. One or two rows left at the end stay as vertices
    // without a triangle, and the bound `i + 2 < count` also copes with an empty table.
    for (std::uint32_t i = 0; i + 2 < d.vertex_count(); i += 3)
        d.add_triangle(i, i + 1, i + 2);
    return std::make_shared<render::Mesh>(d);
}

// Gives each surface a material of its own, because the name on it is how a surface is recognised
// and looked up.
std::shared_ptr<Material> own(const std::string& name) {
    auto m = Material::standard("8040a0");
    m->name = name;
    return m;
}

// A skeleton and a mesh node with one surface per material, skinned or not, binding `marker` or not.
struct Fixture {
    // Holds the whole tree; `skeleton` and `mesh_node` are plain pointers into it and are valid as
    // long as it is.
    render::Node root;
    render::Skeleton* skeleton;
    render::Node* mesh_node;
    // The meshes as they were before painting. Comparing them with a surface's current mesh tells
    // whether `paint` swapped in a copy.
    std::map<std::string, std::shared_ptr<render::Mesh>> meshes;

    // Vertices are placed just either side of a limit, with their other values well inside it, so
    // one condition decides each result: fabric vertex 2 is above the cap line and fails by weight
    // alone. The expectations refer to rows by index, so a row inserted in the middle shifts those
    // after it.
    static std::map<std::string, std::vector<V>> vertices() {
        return {
            {OutfitPaint::FABRIC,
             {{{0, 1.744f, 0}, "Head", 0.81f},       // 0: below the cap line, in front: no headwear
              {{0, 1.746f, 0}, "Head", 0.81f},       // 1: above it: headwear
              {{0, 1.80f, 0}, "Head", 0.79f},        // 2: too little of the head
              {{0, 1.70f, -0.07f}, "Head", 0.81f},   // 3: behind: headwear
              {{0, 0.60f, 0}, "thigh_l", 0.475f},    // 4: trouser weight midpoint
              {{0, 0.12f, 0}, "pelvis", 1.0f},       // 5: trouser hem midpoint
              {{0, 1.025f, 0}, "thigh_l", 1.0f},     // 6: trouser waist midpoint
              {{0, 1.10f, -0.13f}, "spine_01", 0.9f},// 7: pack
              {{0, 1.10f, -0.12f}, "spine_01", 0.9f},// 8: in front of the pack box
              {{0, 1.50f, 0.52f}, "marker", 0.6f},   // 9: barrel
              {{0, 1.57f, 0.52f}, "marker", 0.6f},   // 10: above the barrel
              {{0, 1.27f, -0.13f}, "spine_01", 0.9f}}},// 11: above the pack box
            {OutfitPaint::RUBBER,
             {{{0, 1.0f, 0}, "marker", 1.0f},        // lowest marker-held vertex
              {{0, 1.5f, 0}, "marker", 1.0f},        // under 60 %
              {{0, 1.61f, 0}, "marker", 1.0f},       // over 60 %: loader
              {{0, 2.0f, 0}, "marker", 1.0f},        // highest
              {{0, 2.5f, 0}, "root", 1.0f},          // not held: neither loader nor range
              {{0, 1.5f, 0.6f}, "marker", 1.0f}}},   // barrel
            {OutfitPaint::JERSEY,
             {{{0.1f, 1.3f, -0.2f}, "hand_l", 0.3f, "spine_01", 0.7f}, // skin midpoint
              {{-0.05f, 1.4f, 0.1f}, "spine_01", 1.0f},
              {{0.2f, 0.6f, 0.8f}, "thigh_l", 1.0f}}},
            {OutfitPaint::AMETHYST, {{{0, 0.6f, 0}, "thigh_l", 1.0f}, {{0, 1.5f, 0}, "spine_01", 1.0f},
                                     {{0, 1.6f, 0}, "spine_01", 1.0f}}},
            {"Marker | anodised violet", {{{0, 1.5f, 0.3f}, "marker", 1.0f}, {{0, 1.5f, 0.4f}, "marker", 1.0f},
                                          {{0, 1.6f, 0.4f}, "marker", 1.0f}}},
        };
    }

    // Meshes shared by every fixture of a kind, as instances of one model share theirs.
    static std::map<std::string, std::shared_ptr<render::Mesh>>& shared(int kind) {
        // Lives for the whole test run, so fixtures in different tests also get the same mesh
        // objects, and a masked copy made in one test may already exist in the next.
        static std::map<int, std::map<std::string, std::shared_ptr<render::Mesh>>> all;
        // Kinds have separate meshes, so a copy masked for a kind 0 fixture is not tied to the
        // meshes of kinds 1 and 2.
        auto& m = all[kind];
        if (m.empty())
            for (const auto& [name, vs] : vertices())
                m[name] = mesh_of(vs);
        return m;
    }

    // kind 0: skinned with a marker; 1: skinned, no marker bone; 2: no skin.
    explicit Fixture(int kind = 0) {
        skeleton = root.add_new<render::Skeleton>("Skeleton");
        auto data = std::make_shared<render::SkinData>();
        for (std::size_t i = 0; i < BONES.size(); ++i) {
            skeleton->add_bone(BONES[i], i == 0 ? -1 : 0, {});
            // Kind 1 renames the joint in the skin only; the skeleton still has a bone called
            // "marker". The expected absence of masks therefore depends on the skin's joint names
            // being the ones consulted.
            data->joints.push_back(kind == 1 && BONES[i] == "marker" ? "trigger" : BONES[i]);
            // One inverse bind per joint, kept in step with the joint list.
            data->inverse_binds.emplace_back();
        }
        auto skin = std::make_shared<render::Skin>(data, skeleton);
        mesh_node = skeleton->add_new<render::Node>("body");
        // Copies the map but not the meshes: its pointers lead to the shared objects, and
        // replacing a surface's mesh leaves these entries alone.
        meshes = shared(kind);
        int index = 0;
        for (const auto& [name, mesh] : meshes) {
            auto* s = mesh_node->add_new<MeshSurface>(mesh, own(name), index++);
            // Kind 2 keeps the joints and weights in its vertices and lacks only the skin that
            // gives them meaning.
            if (kind != 2) s->skin = skin;
        }
    }
    // Finds a surface by material name, before or after painting. Returns null for an unknown
    // name, and the tests dereference the result directly, so pass a key of `vertices()`.
    MeshSurface* surface(const std::string& name) {
        for (auto* s : MeshSurface::surfaces_of(*mesh_node))
            if (s->material_name() == name) return s;
        return nullptr;
    }
    QVector4D color(const std::string& name, std::size_t v) {
        return surface(name)->mesh->data().colors.at(v);
    }
};

// An empty object rather than a null value: a look with no choices made, so defaults apply.
const nlohmann::json NO_LOOK = nlohmann::json::object();

} // namespace

TEST(OutfitPaint, MaskTableOnTheThresholds) {
    Fixture f;
    OutfitPaint::paint(&f.root, "21b9ab", NO_LOOK);
    const std::string fabric = OutfitPaint::FABRIC, rubber = OutfitPaint::RUBBER;
    struct Case {
        std::string surface;
        std::size_t vertex;
        // Index into the vertex colour, whose meaning depends on the surface. On fabric 0 is
        // headwear, 1 trousers, 2 barrel and 3 pack; on rubber 0 is the loader and 2 the barrel.
        int channel;
        float value;
        const char* what;
    };
    // The loader rows depend on the height range of the marker-held vertices, 1.0 to 2.0, which
    // puts 60 % at 1.6: 1.5 is under and 1.61 over. If the root-held vertex at 2.5 counted, the
    // line would rise to 1.9 and vertex 2 would fail.
    const Case cases[] = {
        {fabric, 0, 0, 0, "head 0.81 at y 1.744, in front"},
        {fabric, 1, 0, 1, "head 0.81 at y 1.746"},
        {fabric, 2, 0, 0, "head 0.79"},
        {fabric, 3, 0, 1, "head 0.81 behind z -0.065"},
        {fabric, 4, 1, 0.5f, "trouser weight midpoint"},
        {fabric, 5, 1, 0.5f, "trouser hem midpoint"},
        {fabric, 6, 1, 0.5f, "trouser waist midpoint"},
        {fabric, 7, 3, 1, "pack"},
        {fabric, 8, 3, 0, "in front of the pack"},
        {fabric, 11, 3, 0, "above the pack"},
        {fabric, 9, 2, 1, "barrel"},
        {fabric, 10, 2, 0, "above the barrel"},
        {fabric, 9, 3, 0, "the barrel is no pack"},
        {rubber, 1, 0, 0, "loader under 60 %"},
        {rubber, 2, 0, 1, "loader over 60 %"},
        {rubber, 3, 0, 1, "loader at the top"},
        {rubber, 4, 0, 0, "not held by the marker"},
        {rubber, 5, 2, 1, "barrel on rubber"},
        {rubber, 2, 1, 0, "rubber has no trousers"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(f.color(c.surface, c.vertex)[c.channel], c.value, 1e-4) << c.what;

    const auto& jersey = f.surface(OutfitPaint::JERSEY)->mesh->data();
    EXPECT_NEAR(jersey.colors[0].x(), 0.5f, 1e-4) << "skin weight midpoint";
    // The values fit 0.5 + z: a rest z of −0.2 gives 0.3, while vertex 2 at 0.8 would give 1.3 and
    // is held at 1.
    EXPECT_NEAR(jersey.colors[0].z(), 0.3f, 1e-4) << "rest depth";
    EXPECT_FLOAT_EQ(jersey.colors[0].w(), 1.0f);
    EXPECT_FLOAT_EQ(jersey.colors[2].z(), 1.0f) << "depth clamped";
    EXPECT_EQ(jersey.uv2s[1], QVector2D(-0.05f, 1.4f)) << "second UV is the rest (x, y)";
    EXPECT_EQ(f.color(OutfitPaint::AMETHYST, 0), QVector4D(0, 1, 0, 1));
    EXPECT_EQ(f.color(OutfitPaint::AMETHYST, 1), QVector4D(0, 0, 0, 1));
    // Other surfaces keep their vertex data.
    EXPECT_TRUE(f.surface("Marker | anodised violet")->mesh->data().colors ==
                f.meshes["Marker | anodised violet"]->data().colors);
}

TEST(OutfitPaint, WithoutSkinOrMarkerNothingIsMaskedAndTheShadersReadNoMasks) {
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind == 1 ? "no marker bone" : "no skin");
        Fixture f(kind);
        // The counter runs across tests, so compare it with a reading taken here, not with zero.
        const int passes = OutfitPaint::mask_passes();
        OutfitPaint::paint(&f.root, "21b9ab", NO_LOOK);
        EXPECT_EQ(OutfitPaint::mask_passes(), passes);
        auto* jersey = f.surface(OutfitPaint::JERSEY);
        EXPECT_EQ(jersey->mesh, f.meshes[OutfitPaint::JERSEY]);
        EXPECT_TRUE(jersey->mesh->data().colors.empty());
        // The renderer's white default would make the whole jersey skin and trousers.
        for (const char* name : {OutfitPaint::JERSEY, OutfitPaint::FABRIC, OutfitPaint::RUBBER})
            EXPECT_EQ(f.surface(name)->material->get<float>("masked", -1), 0.0f) << name;
    }
}

TEST(OutfitPaint, SecondPaintReusesTheMaskedCopyAndMakesOnlyMaterials) {
    Fixture first;
    OutfitPaint::paint(&first.root, "21b9ab", NO_LOOK);
    // Read after the first paint, because that paint may make the masks or find them left by an
    // earlier test.
    const int passes = OutfitPaint::mask_passes();
    const auto masked = first.surface(OutfitPaint::JERSEY)->mesh;
    EXPECT_TRUE(OutfitPaint::masked(masked.get()));
    // The fallback −1 keeps a missing parameter from passing as either 0 or 1.
    EXPECT_EQ(first.surface(OutfitPaint::JERSEY)->material->get<float>("masked", -1), 1.0f);

    Fixture second; // another instance of the same meshes
    OutfitPaint::paint(&second.root, "e35469", NO_LOOK);
    EXPECT_EQ(second.surface(OutfitPaint::JERSEY)->mesh, masked);
    // The mesh is shared between figures but the material is not; otherwise the second team colour
    // would repaint the first figure.
    EXPECT_NE(second.surface(OutfitPaint::JERSEY)->material, first.surface(OutfitPaint::JERSEY)->material);

    // Holding the old material keeps its address in use, so the new one is sure to compare as
    // different.
    const auto before = first.surface(OutfitPaint::FABRIC)->material;
    // The surface now carries the masked copy instead of its source mesh, so the copy itself has
    // to be recognised or it would be masked again.
    OutfitPaint::paint(&first.root, "21b9ab", NO_LOOK); // already marked
    EXPECT_EQ(first.surface(OutfitPaint::JERSEY)->mesh, masked);
    EXPECT_NE(first.surface(OutfitPaint::FABRIC)->material, before);
    EXPECT_EQ(OutfitPaint::mask_passes(), passes);
}

TEST(OutfitPaint, MaterialTables) {
    struct MarkerCase {
        const char* colour;
        float metallic, roughness;
    };
    for (const MarkerCase& c : {MarkerCase{"d5ae49", 0.85f, 0.18f}, MarkerCase{"afc5d1", 0.85f, 0.18f},
                                MarkerCase{"6e36b0", 0.4f, 0.34f}}) {
        Fixture f;
        OutfitPaint::paint(&f.root, "21b9ab", {{"marker", c.colour}});
        const auto& m = *f.surface("Marker | anodised violet")->material;
        EXPECT_FLOAT_EQ(m.metallic, c.metallic) << c.colour;
        EXPECT_FLOAT_EQ(m.roughness, c.roughness) << c.colour;
    }
    EXPECT_EQ(OutfitPaint::jersey_pattern("racing"), 11);
    EXPECT_EQ(OutfitPaint::jersey_pattern("split"), 8);
    EXPECT_EQ(OutfitPaint::trouser_pattern("dots"), 6);
    EXPECT_EQ(OutfitPaint::trouser_pattern("tiger"), -1);
    EXPECT_EQ(OutfitPaint::jersey_pattern("unknown"), -1);

    Fixture f;
    // One valid pattern, one name the trouser table lacks, one colour string of the wrong length
    // and one value that is no string at all.
    OutfitPaint::paint(&f.root, "21b9ab",
                       {{"jersey_pattern", "racing"}, {"pants_pattern", "tiger"}, {"pants", "#12"}, {"loader", 7}});
    const auto& jersey = *f.surface(OutfitPaint::JERSEY)->material;
    EXPECT_EQ(jersey.get<int>("pattern", 0), 11);
    EXPECT_EQ(jersey.get<int>("pants_pattern", 0), -1);
    EXPECT_EQ(jersey.get<QVector3D>("team_color"), render::parse_color("21b9ab").toVector3D());
    // Malformed colours take the key's default.
    EXPECT_EQ(jersey.get<QVector3D>("trouser_color"), render::parse_color("616c78").toVector3D());
    EXPECT_EQ(f.surface(OutfitPaint::RUBBER)->material->get<QVector3D>("loader_color"),
              render::parse_color("1c2026").toVector3D());
    EXPECT_EQ(f.surface(OutfitPaint::AMETHYST)->material->albedo.toVector3D(),
              render::parse_color("37404b").toVector3D());
    EXPECT_EQ(OutfitPaint::look_color(NO_LOOK, "mask"), "877247");
    // The right length is not enough: "z" is no hex digit. A valid colour comes back as typed, its
    // case unchanged.
    EXPECT_EQ(OutfitPaint::look_color({{"mask", "zz0000"}}, "mask"), "877247");
    EXPECT_EQ(OutfitPaint::look_color({{"mask", "a1B2c3"}}, "mask"), "a1B2c3");
}

namespace {

// Member order matters: the actor and the builder are destroyed before the node tree the figure
// was built under.
struct BuiltFigure {
    render::Node parent;
    Athlete builder;
    AthleteActor a;
    BuiltFigure(const nlohmann::json& look = NO_LOOK) { a = builder.build(&parent, 0, 0, "21b9ab", look); }
    // Gives the first of possibly several materials under a name; the name must be present in
    // `equipment`.
    Material& first(const char* name) { return *a.equipment.at(name).front(); }
};

} // namespace

TEST(OutfitRecolor, CategoriesChangeOnlyTheirParametersInPlace) {
    BuiltFigure f({{"pants", "111111"}, {"backpack", "222222"}, {"barrel", "333333"}});
    ASSERT_TRUE(f.a.model) << f.builder.error;
    ASSERT_TRUE(f.a.equipment.count(OutfitPaint::JERSEY));
    ASSERT_TRUE(f.a.equipment.count(OutfitPaint::FABRIC));
    // Copies the pointers, not the materials, so the comparison at the end checks object identity.
    const auto materials = f.a.equipment;
    const int passes = OutfitPaint::mask_passes();
    const std::size_t meshes = render::Mesh::cache_size();
    const auto rgb = [](const char* c) { return render::parse_color(c).toVector3D(); };
    // Everything differs from the starting look at once, so whatever changes after a call shows
    // what that category covers.
    const nlohmann::json next = {{"pants", "aaaaaa"}, {"backpack", "bbbbbb"}, {"barrel", "cccccc"},
                                 {"jersey_pattern", "hex"}, {"pants_pattern", "grid"}};

    f.builder.recolor(f.a, "e35469", next, "kit");
    EXPECT_EQ(f.first(OutfitPaint::JERSEY).get<QVector3D>("team_color"), rgb("e35469"));
    // The fallback is −2 because −1 is a real value here: an unknown pattern.
    EXPECT_EQ(f.first(OutfitPaint::JERSEY).get<int>("pattern", -2), 9);
    EXPECT_EQ(f.first(OutfitPaint::JERSEY).get<QVector3D>("trouser_color"), rgb("111111"));
    EXPECT_EQ(f.first(OutfitPaint::FABRIC).get<QVector3D>("backpack_color"), rgb("222222"));

    // This category takes the backpack along with the barrel, while the trousers wait for their
    // own call.
    f.builder.recolor(f.a, "e35469", next, "barrel");
    EXPECT_EQ(f.first(OutfitPaint::FABRIC).get<QVector3D>("barrel_color"), rgb("cccccc"));
    EXPECT_EQ(f.first(OutfitPaint::FABRIC).get<QVector3D>("backpack_color"), rgb("bbbbbb"));
    EXPECT_EQ(f.first(OutfitPaint::FABRIC).get<QVector3D>("trouser_color"), rgb("111111"));

    // Trousers show on two surfaces, so both must follow. The pattern is `pants_pattern` on the
    // jersey, where `pattern` is the jersey's own, and plain `pattern` on fabric.
    f.builder.recolor(f.a, "e35469", next, "pants");
    EXPECT_EQ(f.first(OutfitPaint::JERSEY).get<QVector3D>("trouser_color"), rgb("aaaaaa"));
    EXPECT_EQ(f.first(OutfitPaint::JERSEY).get<int>("pants_pattern", -2), 4);
    EXPECT_EQ(f.first(OutfitPaint::FABRIC).get<QVector3D>("trouser_color"), rgb("aaaaaa"));
    EXPECT_EQ(f.first(OutfitPaint::FABRIC).get<int>("pattern", -2), 4);

    // Called without a category, and with a team colour that cannot be parsed: the colour from the
    // earlier calls stays.
    f.builder.recolor(f.a, "zzzzzz", {{"mask", "445566"}, {"marker", "d5ae49"}});
    EXPECT_EQ(f.first(OutfitPaint::JERSEY).get<QVector3D>("team_color"), rgb("e35469")) << "kept, not black";

    // The same material objects, nothing rebuilt.
    EXPECT_EQ(f.a.equipment, materials);
    EXPECT_EQ(OutfitPaint::mask_passes(), passes);
    EXPECT_EQ(render::Mesh::cache_size(), meshes);
}

TEST(OutfitRecolor, EachSideWearsItsKitAndAMalformedKitTakesTheSidesColour) {
    const auto team_color = [](const AthleteActor& a) {
        return a.equipment.at(OutfitPaint::JERSEY).front()->get<QVector3D>("team_color");
    };
    // Too few digits, not a string, and the right length with letters outside hex.
    for (const nlohmann::json& bad : {nlohmann::json("#e3546"), nlohmann::json(12), nlohmann::json("zzzzzz")}) {
        MatchData data = test::match_data(nlohmann::json::array());
        data.outfit = {{"kit", "21b9ab"}};
        data.enemy_outfit = {{"kit", bad}};
        Arena arena;
        ASSERT_TRUE(arena.setup(data, 0));
        for (const AthleteActor& a : arena.actors) {
            ASSERT_TRUE(a.equipment.count(OutfitPaint::JERSEY)) << a.id;
            // Team 0 has a valid kit and keeps it; the other side's is malformed and falls back to
            // e35469.
            EXPECT_EQ(team_color(a), render::parse_color(a.team == 0 ? "21b9ab" : "e35469").toVector3D())
                << a.id << " " << bad.dump();
        }
    }
}

TEST(OutfitRecolor, TheReloadPulseReachesTheJersey) {
    BuiltFigure f;
    Athlete::set_reload_pulse(f.a, 0.7);
    for (const auto& m : f.a.equipment.at(OutfitPaint::JERSEY))
        EXPECT_FLOAT_EQ(m->get<float>("reload_pulse", -1), 0.7f);
}
