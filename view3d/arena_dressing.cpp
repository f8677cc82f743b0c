// The arena's dressing: ground, stadium, bunkers with their tags, tabs, collision and contact
// shadows, and one figure slot with its cues per player.
#include <cmath>

#include "platform/render/color.h"
#include "platform/render/text_label.h"
#include "view3d/arena.h"
#include "view3d/outfit_paint.h"
#include "view3d/player_marker.h"
#include "view3d/shader_texts.h"
#include "view3d/stance_clearance.h"

namespace velkora {

using render::Node;

namespace {
constexpr float DEG = 180.0f / float(M_PI);

// Takes radians because the callers work with M_PI and atan2, while fromAxisAndAngle expects
// degrees; DEG bridges the two.
QQuaternion about(float x, float y, float z, float radians) {
    return QQuaternion::fromAxisAndAngle(x, y, z, radians * DEG);
}
// Lying flat, reading across the field for a viewer at the local (+z) end.
QQuaternion flat() {
    // A quarter turn back about x sends the text's front from +z to +y and its top from +y to −z,
    // so it lies face up and upright for that viewer.
    return about(1, 0, 0, -float(M_PI) / 2);
}

// A missing key, a value of another type or a non-object all give the fallback, so a quoted "1.5"
// counts as absent. Testing the type first keeps get from throwing on bad layout data.
double num(const json& m, const char* key, double fallback = 0.0) {
    if (!m.is_object()) return fallback;
    auto it = m.find(key);
    return it != m.end() && it->is_number() ? it->get<double>() : fallback;
}
std::string text(const json& m, const char* key, const std::string& fallback = "") {
    if (!m.is_object()) return fallback;
    auto it = m.find(key);
    return it != m.end() && it->is_string() ? it->get<std::string>() : fallback;
}
} // namespace

void Arena::build_ground() {
    const float W = float(field_width);
    // The slabs lie under everything: their shadows would fall on nothing visible, and leaving
    // them out keeps the shadow pass from filling the whole map.
    box({0, -0.5f, 0}, {69, 0.8f, 73}, "172f38")->cast_shadow = false;
    box({0, -0.14f, 0}, {W, 0.24f, 45}, "234832")->cast_shadow = false;

    ground_material = std::make_shared<render::Material>();
    ground_material->shader = shader_texts::turf();
    ground_material->roughness = 0.96f;
    ground_material->specular = 0.5f;
    // The same 0.14 that sync eases towards before a point and fades to 0 during play; with a
    // different start the grid would visibly drift when a match opens.
    ground_material->set("grid_opacity", 0.14f);
    auto* turf = stage->add_new<Node>("turf");
    // The width belongs in the key because it varies between fields; without it, a field of
    // another width would share this plane.
    turf->mesh = render::Mesh::cached("plane:" + std::to_string(W) + ":45",
                                      [W] { return render::shapes::plane(W, 45); });
    turf->material = ground_material;
    turf->cast_shadow = false;

    for (float s : {-1.f, 1.f}) {
        box({18.65f * s, 0.06f, 0}, {0.42f, 0.2f, 46}, "1c4b60");
        box({18.65f * s, 0.17f, 0}, {0.4f, 0.035f, 46}, "56868e");
        box({W / 2 * s, 0.016f, 0}, {0.11f, 0.025f, 45}, "ece9ce");
    }
    for (float z : {-22.5f, 0.f, 22.5f})
        box({0, 0.017f, z}, {W, 0.028f, 0.1f}, "ece9ce");
    for (int x = 3; x <= 33; x += 3)
        for (double y : {0.1, 44.9})
            box(world(x, y, 0.02), {0.08f, 0.026f, 0.32f}, "dadbc0");
    // Marks run from z = −19.5 to 19.5 in steps of 3; k = 0 and k = 15 would land on the end lines
    // at ±22.5.
    for (float s : {-1.f, 1.f})
        for (int k = 1; k <= 14; ++k)
            box({s * (W / 2 - 0.1f), 0.02f, -22.5f + 3.0f * float(k)}, {0.35f, 0.026f, 0.08f}, "dadbc0");

    QVector4D logo_color = render::parse_color("d5deba");
    logo_color.setW(0.10f);
    auto* logo = stage->add(render::TextLabel::make("VELKORA RAVU", 360, logo_color));
    logo->position = {0, 0.025f, 2.8f};
    logo->rotation = flat();

    for (float s : {-1.f, 1.f}) {
        box({21.5f * s, -0.02f, 0}, {3, 0.06f, 49}, "344947")->cast_shadow = false;
        // The right-hand factor acts first: the text is laid flat, then turned about the vertical.
        // On the left the top of the letters ends up towards −x, on the right towards +x, so both
        // sides read upright from the field looking outwards.
        const QQuaternion turn = about(0, 1, 0, s < 0 ? float(M_PI) / 2 : -float(M_PI) / 2) * flat();
        for (float z : {-14.f, -6.f, 6.f, 14.f}) {
            auto* t = text3d("VELKORA RAVU  /  DAV UZUZ", {21.5f * s, 0.022f, z}, "a1b9ac", 48);
            t->rotation = turn;
        }
        auto* lane = text3d(s < 0 ? "V I V I Z U V" : "S N A K E", {18.9f * s, 0.035f, 0}, "e2dcbb", 75);
        lane->rotation = turn;
    }
}

void Arena::build_stadium() {
    auto net_material = std::make_shared<render::Material>();
    net_material->shader = shader_texts::net();
    net_material->unlit = true;
    net_material->double_sided = true;
    // The net is see-through, so it must not write depth, or it would hide whatever is drawn after
    // it and lies behind it.
    net_material->depth_write = false;
    net_material->blend = render::BlendMode::Alpha;
    for (float s : {-1.f, 1.f}) {
        for (int z = -24; z <= 24; z += 6)
            cylinder({19.6f * s, 2, float(z)}, 0.06, 4, "3a5350");
        auto* net = stage->add_new<Node>("net");
        net->mesh = render::Mesh::cached("net-quad", [] { return render::shapes::quad(48, 4); });
        net->material = net_material;
        net->cast_shadow = false;
        net->position = {19.6f * s, 2, 0};
        // The quad is 48 wide along x, so a quarter turn about y lays it along the row of posts,
        // which spans z = −24 to 24.
        net->rotation = about(0, 1, 0, float(M_PI) / 2);
        for (float z : {-13.f, 13.f})
            box({22 * s, 0.45f, z}, {1.1f, 0.3f, 5}, "29434a");
        for (float z : {-8.f, 8.f}) {
            box({19.3f * s, 0.5f, z}, {0.16f, 1, 6}, "092838");
            // The board is 0.16 thick around 19.3, so its field-side face is at 19.22; text at
            // 19.18 floats 0.04 in front and does not flicker against it.
            auto* t = text3d("Z V K", {19.18f * s, 0.65f, z}, "f0db94", 95);
            // Facing the field: the right board's text faces −x, the left one's +x.
            t->rotation = about(0, 1, 0, s > 0 ? -float(M_PI) / 2 : float(M_PI) / 2);
        }
    }
}

// Builds everything under one root placed and turned by the layout entry, so the tags, tabs and
// shadow below use the bunker's own axes, with w along x and d along z. Missing fields fall back
// to a 1 × 1 × 1 "box" at (18, 22.5) with no turn.
render::Node* Arena::build_bunker(const json& m) {
    const double w = num(m, "w", 1), d = num(m, "d", 1), h = num(m, "h", 1);
    const std::string type = text(m, "type", "box");
    // Lets a bunker be built before any other part of the arena has made the stage.
    if (!stage) stage = add_new<Node>("stage");
    auto* root = stage->add_new<Node>("bunker");
    root->position = world(num(m, "x", 18), num(m, "y", 22.5));
    root->set_yaw(-float(num(m, "angle") * M_PI / 180.0));

    inflatable_builder.build(root, m);

    if (type != "snake" && type != "cross" && type != "wing") {
        // Distance of the tag from the bunker's middle along its depth: half the depth plus a
        // small gap, so d = 1 gives 0.509. The sloped types below replace it, since their faces
        // recede with height.
        double f = d / 2 + 0.009;
        double lean = 0;
        if (type == "temple") {
            // The face moves in by 35 % of the half depth over the full height, and the tag sits
            // at 0.42 of that height. For d = 1 and h = 1 this gives 0.4265 + 0.015 = 0.4415, with
            // a lean of atan(0.175), about 9.9°.
            f = d / 2 * (1 - 0.35 * 0.42) + 0.015;
            lean = std::atan2(0.175 * d, h);
        } else if (type == "dorito") {
            // Here the face runs in to the middle at the top, so 0.58 (1 − 0.42) of the half depth
            // is left at tag height. For d = 1 and h = 1 the offset is about 0.305 and the lean
            // about 26.6°.
            f = d / 2 * 0.58 * 0.999 + 0.015;
            lean = std::atan2(d / 2, h);
        }
        const int font = int(bunker_tag_font_size(w));
        for (int side : {1, -1}) {
            auto* tag = text3d("VK", {0, float(0.42 * h), float(side * f)}, "e9e6d7", font, root);
            QQuaternion r = about(1, 0, 0, -float(lean));
            // The half turn is applied after the lean, so the rear tag tilts with its own face; in
            // the other order it would tilt the wrong way.
            if (side < 0) r = about(0, 1, 0, float(M_PI)) * r;
            tag->rotation = r;
        }
    }
    if (type != "snake")
        for (float s : {-1.f, 1.f}) {
            auto* tab =
                box({float(0.42 * w) * s, 0.015f, float(0.43 * d)}, {0.13f, 0.025f, 0.14f}, "621b2b", root);
            tab->cast_shadow = false;
        }
    // The root must have its final position and yaw by now, because registering bakes them into
    // the collision triangles.
    register_surface(root);
    contact_shadow(root, w, d, type);
    return root;
}

void Arena::register_surface(render::Node* node) {
    // While deferring, the bare pointer is kept for later, so the node must stay alive and unmoved
    // until the list is worked through. By then its contact shadow is attached, which is why
    // register_now skips that by name.
    if (deferring_surfaces_)
        pending_surfaces_.push_back(node);
    else
        register_now(node);
}

void Arena::register_now(render::Node* node) {
    // Labels are drawn, not solid; every other mesh below the node becomes a static body.
    if (node->mesh && node->name != "label" && node->name != "contact_shadow") {
        // The body is built from vertices in rendered space, including any scale on the stage, so
        // moving or rescaling the node afterwards leaves its collision behind.
        const QMatrix4x4 to_rendered = node->global_transform();
        std::vector<QVector3D> tris = node->mesh->data().triangle_soup();
        for (auto& p : tris)
            p = to_rendered.map(p);
        // The index counts meshes, not bunkers: a bunker made of several meshes uses up several
        // numbers.
        physics.add_static_mesh(tris, BUNKER_LAYER, surface_bodies_++);
    }
    // Children are visited even when the node itself was skipped or has no mesh, as with the
    // bunker root.
    for (const auto& c : node->children())
        register_now(c.get());
}

render::Node* Arena::contact_shadow(render::Node* parent, double w, double d, const std::string& type) {
    const int shape = (type == "cylindre" || type == "cake") ? 1 : (type == "cross" ? 2 : 0);
    // One material per outline, shared by every shadow of that outline. The outline is a material
    // parameter, so a single shared material could not serve all three.
    static std::shared_ptr<render::Material> materials[3];
    if (!materials[shape]) {
        auto m = std::make_shared<render::Material>();
        m->shader = shader_texts::contact_shadow();
        m->unlit = true;
        m->double_sided = true;
        m->depth_write = false;
        m->blend = render::BlendMode::Alpha;
        m->set("shadow_shape", float(shape));
        m->sort_by_depth = false;
        materials[shape] = m;
    }
    auto* n = parent->add_new<Node>("contact_shadow");
    // The plane reaches 0.175 past the footprint on every side to leave room for the soft edge; a
    // bunker 1 wide gets a plane 1.35 wide.
    const float sx = float(w + 0.35), sz = float(d + 0.35);
    n->mesh = render::Mesh::cached("plane:" + std::to_string(sx) + ":" + std::to_string(sz),
                                   [=] { return render::shapes::plane(sx, sz); });
    n->material = materials[shape];
    n->cast_shadow = false;
    n->position = {0, 0.009f, 0};
    return n;
}

// Assembles a figure with its cues hidden and appends it to actors. sync finds figures as
// actors[p.id], so they must be built in id order without gaps. The returned reference points into
// that container.
AthleteActor& Arena::build_actor(int id, int team) {
    const json visual = config.value("visuel", json::object());
    const std::string fallback = text(visual, team == 0 ? "couleur_allies" : "couleur_adversaires", "21b9ab");
    const int slot = PlayerMarker::slot_of(id);
    const json& outfit = outfits[team == 0 ? 0 : 1];
    json look = outfit.is_object() ? outfit : json::object();
    // The per-player table is dropped from the copy, then the entry for this slot is laid over the
    // side's look. With kit "112233" for the side and "445566" under players "2", slot 2 wears
    // 445566 and the others 112233.
    look.erase("players");
    if (outfit.is_object() && outfit.contains("players") && outfit["players"].is_object()) {
        const json& players = outfit["players"];
        auto it = players.find(std::to_string(slot));
        if (it != players.end() && it->is_object())
            for (auto& [k, v] : it->items())
                look[k] = v;
    }
    // A kit from a save or a peer that is not a colour takes the side's colour.
    std::string kit = text(look, "kit", fallback);
    // The configured side colour is itself checked, so a bad value there ends at the built-in
    // colour.
    if (!OutfitPaint::is_color(kit)) kit = OutfitPaint::is_color(fallback) ? fallback : (team == 0 ? "21b9ab" : "e35469");
    AthleteActor a = character_builder.build(stage, id, team, kit, look);
    StanceClearance::prepare(a, a.skeleton);
    a.visual_scale = MATCH_SCALE;

    a.selection_veil = a.root->add_new<Node>("selection_veil");
    a.selection_shell = a.selection_veil->add_new<Node>("selection_shell");
    // The 3.2 height is tied to sync, which divides by 3.2 to fit the shell to the player; the 1.6
    // below is half of it and rests the shell on the ground.
    a.selection_shell->mesh =
        render::Mesh::cached("selection-shell", [] { return render::shapes::sphere(0.82f, 3.2f, 24, 12); });
    static std::shared_ptr<render::Material> shell_material, flame_material;
    // Both materials are created under this one test and shared by all figures, so changing a
    // parameter on either affects every figure.
    if (!shell_material) {
        shell_material = std::make_shared<render::Material>();
        shell_material->shader = shader_texts::selection_shell();
        shell_material->unlit = true;
        shell_material->blend = render::BlendMode::Additive;
        shell_material->depth_write = false;
        flame_material = std::make_shared<render::Material>();
        flame_material->shader = shader_texts::flame_shell();
        flame_material->unlit = true;
        flame_material->double_sided = true;
        flame_material->blend = render::BlendMode::Alpha;
        flame_material->depth_write = false;
    }
    a.selection_shell->material = shell_material;
    a.selection_shell->cast_shadow = false;
    a.selection_shell->position = {0, 1.6f, 0};
    a.selection_veil->visible = false;

    a.power_ring = ring({0, 0.08f, 0}, 0.76, 0.045, "ffe29a", a.root);
    a.power_ring->visible = false;

    a.aura = a.root->add_new<Node>("aura");
    auto* shell = a.aura->add_new<Node>("flame_shell");
    shell->mesh =
        render::Mesh::cached("flame-shell", [] { return render::shapes::sphere(1.0f, 3.0f, 24, 12); });
    shell->material = flame_material;
    shell->cast_shadow = false;
    shell->position = {0, 1.2f, 0};
    for (int i = 0; i < 7; ++i) {
        const float phi = float(i) * 2 * float(M_PI) / 7;
        // Heights cycle through 1.35, 1.57 and 1.79, so the seven flames need just three cached
        // meshes.
        const float height = 1.35f + 0.22f * float(i % 3);
        auto* cone = a.aura->add_new<Node>("flame");
        cone->mesh = render::Mesh::cached("flame-cone:" + std::to_string(height),
                                          [height] { return render::shapes::cylinder(0, 0.16f, height, 5); });
        cone->material = mat("ffcf3290", 0.4, 0.6);
        cone->cast_shadow = false;
        cone->position = {0.62f * std::cos(phi), 0.9f, 0.62f * std::sin(phi)};
        // Tilts each flame outwards along x: at phi = 0 the top leans 0.2 rad towards +x, on the
        // far side towards −x.
        cone->rotation = about(0, 0, 1, -0.2f * std::cos(phi));
    }
    for (int i = 0; i < 10; ++i) {
        // Left at the origin because sync moves the sparks whenever the aura shows; its spacing of
        // 2π/10 assumes ten of them.
        auto* spark = sphere({}, 0.045, "ffe866", a.aura);
        spark->material = mat("ffe866", 0.3, 1.5);
        spark->cast_shadow = false;
        a.sparks.push_back(spark);
    }
    a.aura->visible = false;
    actors.push_back(std::move(a));
    return actors.back();
}

} // namespace velkora
