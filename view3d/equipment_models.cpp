/*
 * Dresses a figure by clearing away the body's own gear triangles and hanging merged meshes on two
 * holders. Control runs from install, which strips and mounts, into update, which joins ten outfit
 * values into a signature and either shows a cached build or makes one. A build assembles small
 * pieces, flattens them to one mesh per material, and repeats this in a coarse form for the
 * lighter level. Figures share the cached meshes and materials, so changing one of those shows on
 * each figure that uses it.
 */
#include "view3d/equipment_models.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/render/bone_attachment.h"
#include "platform/render/color.h"
#include "platform/render/mesh_surface.h"
#include "platform/render/shader.h"
#include "platform/render/skin.h"
#include "view3d/marker_models.h"
#include "view3d/mask_profiles.h"
#include "view3d/outfit_paint.h"

namespace velkora {

using render::Material;
using render::Mesh;
using render::MeshData;
using render::MeshSurface;
using render::Node;

// The position is the contract here: 0 to 2 are model ids and 3 to 9 are colours. gear_values
// checks colours from index 3 on, while materials and assemble read the values by number, so a
// moved key must be followed in all three.
const std::array<const char*, 10> EquipmentModels::GEAR_KEYS = {
    "mask_model", "loader_model", "marker_model", "mask",     "mask_frame",
    "marker",     "loader",       "barrel",       "headwear", "headband"};
const std::array<const char*, 10> EquipmentModels::GEAR_DEFAULTS = {
    "contour", "flow", "vector", "877247", "161e27", "6e36b0", "1c2026", "1c2026", "141d29", "e8edf0"};
const std::array<const char*, 4> EquipmentModels::HEAD_PIECES = {
    "Mask | smoke gold lens", "Rubber | satin", "Jersey | ivory", "Technical fabric | graphite"};

namespace {

struct Built {
    EquipmentModels::Surfaces head, marker;
};

struct Caches {
    // Source surface mesh → its stripped copy (the source is kept so its address stays unique).
    std::map<const Mesh*, std::pair<std::shared_ptr<Mesh>, std::shared_ptr<Mesh>>> stripped;
    // Plain pointers are enough, because `stripped` owns each copy and erases none.
    std::set<const Mesh*> stripped_copies;
    std::unordered_map<std::string, Built> outfits;
    std::deque<std::string> order; // insertion order of `outfits`
    int builds = 0;
};

Caches& caches() {
    static Caches c;
    return c;
}

// The weave fades out as one pixel comes to cover 0.001 to 0.006 of cloth, since so fine a pattern
// would shimmer at a distance. The selvedge is two bright lines at 1.747 plus and minus 0.011,
// inside the headband that fitted_headwear centres on 1.747 with a half height of 0.014. Moving
// the band means moving these numbers.
const char* FABRIC_SURFACE = R"GLSL(
uniform vec3 tint;
void surface(inout Surface s) {
    vec3 p = v_local;
    float detail = 1.0 - smoothstep(0.001, 0.006, max(length(dFdx(p)), length(dFdy(p))));
    float weave = sin(1900.0 * p.x) * sin(1800.0 * p.y) * 0.018 * detail;
    float e = (abs(p.y - 1.747) - 0.011) * 1100.0;
    float selvedge = 0.12 * exp(-e * e);
    s.albedo = tint * (0.97 + weave) + vec3(selvedge);
    s.roughness = 0.87;
    s.specular = 0.24;
    s.rim = 0.12;
    s.rim_tint = 0.25;
}
)GLSL";

// The headband tails hanging behind the head sway, more toward their ends.
const char* FABRIC_VERTEX = R"GLSL(
void vertex(inout vec3 position, inout vec3 normal) {
    float loose = position.z <= -0.105 ? clamp((1.733 - position.y) / 0.085, 0.0, 1.0) : 0.0;
    position.x += sin(4.1 * u_time + 90.0 * position.y) * 0.0015 * loose;
    position.z += sin(3.3 * u_time + 65.0 * position.y) * 0.0012 * loose;
}
)GLSL";

// The dye runs from darker at height 1.642 to lighter at 1.754, and a glare line sits near 1.724.
// These heights fit the lens only because flatten has moved the vertices into the holder's space,
// which at rest is the body's own.
const char* GLASS_SURFACE = R"GLSL(
uniform vec3 tint;
void surface(inout Surface s) {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 e = view_dir();
    float edge = pow(1.0 - clamp(abs(dot(n, e)), 0.0, 1.0), 3.0);
    vec3 r = reflect(-e, n);
    float sky = smoothstep(-0.16, 0.72, r.y);
    float hz = (r.y - 0.05) * 8.0;
    vec3 reflected = mix(vec3(0.045, 0.065, 0.085), vec3(0.48, 0.66, 0.81), sky);
    reflected = mix(reflected, vec3(0.81, 0.87, 0.90), exp(-hz * hz) * 0.48);
    float h = v_local.y;
    vec3 dye = mix(tint * 0.62, tint + 0.035, smoothstep(1.642, 1.754, h));
    dye = mix(dye, tint.bgr * 0.65, edge * 0.08);
    vec3 coat = mix(dye, reflected, 0.08 + edge * 0.24);
    float g = (h - 1.724 + r.x * 0.005) * 125.0;
    coat = mix(coat, vec3(0.84, 0.93, 1.0), exp(-g * g) * 0.48);
    s.albedo = coat;
    s.emission = reflected * 0.018;
    s.metallic = 0.45;
    s.roughness = 0.16;
    s.specular = 0.6;
    s.clearcoat = 0.90;
    s.clearcoat_roughness = 0.12;
}
)GLSL";

QVector3D tint_of(const std::string& color) {
    return render::srgb_to_linear(render::parse_color(color).toVector3D());
}

std::string hex(const QVector3D& c) {
    char buf[8];
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", byte(c.x()), byte(c.y()), byte(c.z()));
    return buf;
}

float bone_weight(const MeshData& d, std::size_t v, std::size_t influences, const std::vector<char>& set) {
    float w = 0.0f;
    for (std::size_t c = 0; c < influences && c < 4; ++c) {
        const int j = int(d.joints[v][int(c)]);
        if (j >= 0 && std::size_t(j) < set.size() && set[std::size_t(j)]) w += d.weights[v][int(c)];
    }
    return w;
}

// The surface with the triangles dropped whose three vertices are all hidden.
MeshData stripped_data(const MeshData& src, const render::SkinData& skin, const std::string& material) {
    std::vector<char> marker, head, tail;
    for (const std::string& n : skin.joints) {
        marker.push_back(n == "marker");
        head.push_back(n == "Head");
        tail.push_back(n.rfind("tail_", 0) == 0);
    }
    const bool head_piece =
        std::find(EquipmentModels::HEAD_PIECES.begin(), EquipmentModels::HEAD_PIECES.end(), material) !=
        EquipmentModels::HEAD_PIECES.end();
    const std::size_t n = src.positions.size();
    // Without one joint and one weight entry per vertex the influence count is 0, and then no
    // vertex is hidden.
    const std::size_t influences = n && src.joints.size() == n && src.weights.size() == n ? 4 : 0;
    std::vector<char> hidden(n, 0);
    // More than half of the weight decides. The tail bones are summed together, so a vertex with
    // 0.3 on each of two of them has 0.6 and is hidden. Head weight counts only on the HEAD_PIECES
    // materials; other surfaces keep the triangles that follow the head.
    for (std::size_t v = 0; v < n && influences; ++v)
        hidden[v] = bone_weight(src, v, influences, marker) > 0.5f ||
                    bone_weight(src, v, influences, tail) > 0.5f ||
                    (head_piece && bone_weight(src, v, influences, head) > 0.5f);
    // The vertices all stay and only the index list is filtered, which keeps the joint and weight
    // entries lined up with the positions.
    MeshData out = src;
    out.indices.clear();
    auto keep = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if (a >= n || b >= n || c >= n) return;
        // One visible corner is enough to keep a triangle, so the visible part has no gap along
        // its border.
        if (hidden[a] && hidden[b] && hidden[c]) return;
        out.indices.insert(out.indices.end(), {a, b, c});
    };
    if (src.indices.empty())
        for (std::size_t i = 0; i + 2 < n; i += 3)
            keep(std::uint32_t(i), std::uint32_t(i + 1), std::uint32_t(i + 2));
    else
        for (std::size_t i = 0; i + 2 < src.indices.size(); i += 3)
            keep(src.indices[i], src.indices[i + 1], src.indices[i + 2]);
    // An emptied surface keeps one degenerate triangle, so it stays in place with its material.
    if (out.indices.empty()) {
        if (out.positions.empty()) {
            out.positions.push_back(QVector3D());
            out.normals.push_back(QVector3D(0, 1, 0));
            if (!out.joints.empty() || !out.weights.empty()) {
                out.joints.push_back(QVector4D());
                out.weights.push_back(QVector4D(1, 0, 0, 0));
            }
            if (!out.colors.empty()) out.colors.push_back(QVector4D(1, 1, 1, 1));
            if (!out.uvs.empty()) out.uvs.push_back(QVector2D());
            if (!out.uv2s.empty()) out.uv2s.push_back(QVector2D());
        }
        out.indices = {0, 0, 0};
    }
    return out;
}

// The lighter levels are stripped by the same rule and keep their switching size; otherwise the
// body's gear would come back when the figure is drawn small.
std::shared_ptr<Mesh> stripped_mesh(const Mesh& src, const render::SkinData& skin,
                                    const std::string& material) {
    auto copy = std::make_shared<Mesh>(stripped_data(src.data(), skin, material));
    for (const auto& level : src.levels)
        if (level.mesh)
            copy->levels.push_back({std::make_shared<Mesh>(stripped_data(level.mesh->data(), skin, material)),
                                    level.below_pixels});
    return copy;
}

void strip_tree(Node* node) {
    if (auto* s = dynamic_cast<MeshSurface*>(node); s && s->skin && s->skin->data() && s->mesh) {
        auto& c = caches();
        const Mesh* source = s->mesh.get();
        // A model stripped before already carries the copy; this test keeps a copy from being
        // stripped and cached again as a source.
        if (!c.stripped_copies.count(source)) {
            auto it = c.stripped.find(source);
            if (it == c.stripped.end()) {
                auto copy = stripped_mesh(*s->mesh, *s->skin->data(), s->material_name());
                c.stripped_copies.insert(copy.get());
                it = c.stripped.emplace(source, std::make_pair(s->mesh, copy)).first;
            }
            s->mesh = it->second.second;
        }
    }
    for (const auto& child : node->children())
        strip_tree(child.get());
}

// Returns null when there is no skeleton or the attachment fails; show, flatten and update all
// accept a null holder.
Node* mount(render::Skeleton* skeleton, const char* bone) {
    if (!skeleton) return nullptr;
    auto* attachment = render::BoneAttachment::attach(*skeleton, bone);
    if (!attachment) return nullptr;
    auto* holder = attachment->add_new<Node>(std::string(bone) == "Head" ? "mask" : "gun");
    // The inverse rest: pieces are given in the body model's own space at rest.
    const QMatrix4x4& rest = skeleton->bone_global_rest(attachment->bone());
    // The holder cancels the turn and shift that the bone has at rest. With no turn and a bone at
    // height 1.6 the holder sits at -1.6, so a vertex given at 1.7 ends at 1.7 while the body is
    // at rest, and moves with the bone after that.
    const QQuaternion q = QQuaternion::fromRotationMatrix(rest.normalMatrix()).normalized();
    const QQuaternion inverse = q.conjugated();
    holder->rotation = inverse;
    holder->position = -inverse.rotatedVector(rest.column(3).toVector3D());
    return holder;
}

void show(Node* holder, const EquipmentModels::Surfaces& surfaces) {
    if (!holder) return;
    auto* gear = holder->add_new<Node>("gear");
    for (const auto& [mesh, material] : surfaces) {
        auto* n = gear->add_new<Node>("surface");
        n->mesh = mesh;
        n->material = material;
    }
}

// Values 0, 1 and 2 pick the mask, loader and marker shapes; the colours arrive only through `m`.
// The same `m` has to serve both the full and the light assembly, because attach_levels pairs
// their surfaces by material pointer.
void assemble(Node* head, Node* gun, const std::array<std::string, 10>& values, const GearMaterials& m) {
    GearPieces::fitted_headwear(head, m.cap_fabric, m.band_fabric);
    if (const auto profile = MaskProfiles::profile(values[0]))
        MaskProfiles::assembly(head, *profile, m);
    else
        GearPieces::generic_mask(head, values[0], m);
    MarkerModels::marker(gun, values[2], m);
    MarkerModels::loader(gun, values[1], m);
}

// Each surface takes the light surface of its material as its lighter level, or nothing drawn
// when the light build leaves that material out.
void attach_levels(const EquipmentModels::Surfaces& full, const EquipmentModels::Surfaces& light) {
    static const auto nothing = std::make_shared<Mesh>([] {
        MeshData d;
        d.add_vertex(QVector3D(), QVector3D(0, 1, 0));
        d.indices = {0, 0, 0};
        return d;
    }());
    for (const auto& [mesh, material] : full) {
        std::shared_ptr<Mesh> lighter = nothing;
        for (const auto& [m, mat] : light)
            if (mat == material) lighter = m;
        // The meshes are the ones flatten has already hung on the figure, so the level set here
        // reaches those nodes as well as the cache entry.
        mesh->levels = {{lighter, EquipmentModels::LIGHT_BELOW}};
    }
}

} // namespace

std::array<std::string, 10> EquipmentModels::gear_values(const nlohmann::json& outfit) {
    std::array<std::string, 10> values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string v = OutfitPaint::look_text(outfit, GEAR_KEYS[i], GEAR_DEFAULTS[i]);
        // Colours from saves or peers that are not six hexadecimal digits fall back, never to black.
        if (i >= 3 && !OutfitPaint::is_color(v)) v = GEAR_DEFAULTS[i];
        values[i] = v;
    }
    return values;
}

std::string EquipmentModels::signature(const nlohmann::json& outfit) {
    const auto values = gear_values(outfit);
    // A JSON dump quotes and escapes each value, so two different sets of values cannot run
    // together into the same text.
    return nlohmann::json(std::vector<std::string>(values.begin(), values.end())).dump();
}

// Moves each channel the fraction k of the way to white, on the sRGB values. The default frame
// 161e27 with k 0.15 goes from 22, 30, 39 to 57, 64, 71, which is 394047.
std::string EquipmentModels::lighten(const std::string& color, double k) {
    const QVector3D c = render::parse_color(color).toVector3D();
    return hex(c + (QVector3D(1, 1, 1) - c) * float(k));
}

// Scales each channel by 1 - k: 877247 with k 0.22 goes from 135, 114, 71 to 105, 89, 55, which is
// 695937.
std::string EquipmentModels::darken(const std::string& color, double k) {
    return hex(render::parse_color(color).toVector3D() * float(1 - k));
}

std::shared_ptr<Material> EquipmentModels::material(const std::string& color, float metal, float rough) {
    auto m = Material::standard(color, rough);
    m->metallic = metal;
    m->double_sided = true;
    // Of the gear materials made below, chrome, marker paint and barrel finish pass this limit and
    // get a coat; the inlay at 0.18 does not.
    if (metal > 0.2f) {
        m->clearcoat = 0.45f;
        m->clearcoat_roughness = 0.2f;
    }
    return m;
}

std::shared_ptr<Material> EquipmentModels::fabric(const std::string& color) {
    static const auto shader = render::Shader::cached("gear_fabric", FABRIC_SURFACE, FABRIC_VERTEX);
    auto m = std::make_shared<Material>();
    m->shader = shader;
    m->double_sided = true;
    m->set("tint", tint_of(color));
    return m;
}

std::shared_ptr<Material> EquipmentModels::glass(const std::string& color) {
    static const auto shader = render::Shader::cached("gear_lens_glass", GLASS_SURFACE);
    auto m = std::make_shared<Material>();
    m->shader = shader;
    m->double_sided = true;
    m->set("tint", tint_of(color));
    return m;
}

// Each call makes new material objects, so pointer matches hold only within one result; update
// calls this once per build and hands it to both assemblies.
GearMaterials EquipmentModels::materials(const std::array<std::string, 10>& v) {
    const std::string &mask = v[3], &frame = v[4], &marker = v[5], &loader = v[6], &barrel = v[7],
                      &headwear = v[8], &headband = v[9];
    GearMaterials m;
    m.dark = material("161e27", 0.08f, 0.63f);
    m.rubber = material("202832", 0.0f, 0.8f);
    m.chrome = material("70828c", 0.8f, 0.25f);
    m.foam = material("343a3b", 0.0f, 0.98f);
    m.lens_glass = glass(mask);
    m.cap_fabric = fabric(headwear);
    m.band_fabric = fabric(headband);
    m.shell_paint = material(frame, 0.12f, 0.46f);
    // These settings replace the 0.12 and 0.46 passed above; 0.12 still mattered in staying under
    // the limit for a clear coat.
    m.shell_paint->metallic = 0.04f;
    m.shell_paint->roughness = 0.42f;
    m.shell_paint->rim = 0.22f;
    m.shell_paint->rim_tint = 0.32f;
    m.inlay_paint = material(lighten(frame, 0.15), 0.18f, 0.36f);
    m.trim_paint = material(darken(mask, 0.22), 0.12f, 0.38f);
    m.liner = material("0b1118", 0.0f, 0.95f);
    m.marker_paint = material(marker, 0.32f, 0.32f);
    m.barrel_finish = material(barrel, 0.48f, 0.3f);
    m.loader_tint = material(loader, 0.12f, 0.44f);
    return m;
}

void EquipmentModels::strip(Node* model) {
    if (model) strip_tree(model);
}

// The signature is blank when update runs, and a real one is a JSON array and so never blank,
// which makes the first update apply the gear. The rig only points at its two nodes, so it is
// usable no longer than they live.
std::shared_ptr<EquipmentRig> EquipmentModels::install(Node* model, render::Skeleton* skeleton,
                                                       const nlohmann::json& outfit) {
    auto rig = std::make_shared<EquipmentRig>();
    strip(model);
    rig->mask = mount(skeleton, "Head");
    rig->gun = mount(skeleton, "marker");
    rig->signature.clear();
    update(*rig, outfit);
    return rig;
}

// Only direct children are merged, grouped by material pointer; a child without a mesh or
// material, and whatever hangs below a child, is gone after clear_children. Surfaces come out in
// the order their materials first appear, and the holder ends up showing the same meshes that are
// returned.
EquipmentModels::Surfaces EquipmentModels::flatten(Node* holder) {
    Surfaces out;
    if (!holder) return out;
    std::vector<MeshData> groups;
    for (const auto& child : holder->children()) {
        if (!child->mesh || !child->material) continue;
        std::size_t g = 0;
        while (g < out.size() && out[g].second != child->material)
            ++g;
        if (g == out.size()) {
            out.emplace_back(nullptr, child->material);
            groups.emplace_back();
        }
        MeshData piece = child->mesh->data();
        if (piece.indices.empty())
            for (std::uint32_t i = 0; i < piece.positions.size(); ++i)
                piece.indices.push_back(i);
        // Position, turn and scale are baked into the vertices, since the pieces' own nodes vanish
        // below.
        const QMatrix4x4 t = child->transform();
        // Normals go through the inverse transpose: a scaled sphere keeps normals square to its surface.
        const QMatrix3x3 normal = t.normalMatrix();
        for (auto& p : piece.positions)
            p = t.map(p);
        for (auto& n : piece.normals) {
            QVector3D m(normal(0, 0) * n.x() + normal(0, 1) * n.y() + normal(0, 2) * n.z(),
                        normal(1, 0) * n.x() + normal(1, 1) * n.y() + normal(1, 2) * n.z(),
                        normal(2, 0) * n.x() + normal(2, 1) * n.y() + normal(2, 2) * n.z());
            n = m.lengthSquared() > 1e-20f ? m.normalized() : QVector3D(0, 1, 0);
        }
        // Gear shaders read no texture coordinates.
        piece.uvs.clear();
        piece.uv2s.clear();
        groups[g].append(piece);
    }
    for (std::size_t g = 0; g < out.size(); ++g)
        out[g].first = std::make_shared<Mesh>(std::move(groups[g]));
    holder->clear_children();
    show(holder, out);
    return out;
}

// An unchanged signature returns before anything is touched, which keeps repeated calls cheap.
// Otherwise the old gear goes first, and then either the cached surfaces are hung or a full build
// runs, with the figure's holders as its workspace.
void EquipmentModels::update(EquipmentRig& rig, const nlohmann::json& outfit) {
    const auto values = gear_values(outfit);
    const std::string sig = nlohmann::json(std::vector<std::string>(values.begin(), values.end())).dump();
    if (sig == rig.signature) return;
    rig.signature = sig;
    if (rig.mask) rig.mask->clear_children();
    if (rig.gun) rig.gun->clear_children();
    auto& c = caches();
    if (const auto it = c.outfits.find(sig); it != c.outfits.end()) {
        show(rig.mask, it->second.head);
        show(rig.gun, it->second.marker);
        return;
    }
    ++c.builds;
    const GearMaterials m = materials(values);
    // Built on scratch holders when the figure lacks a bone, so the cache entry is complete.
    Node head_scratch("mask"), marker_scratch("gun");
    Node* head = rig.mask ? rig.mask : &head_scratch;
    Node* gun = rig.gun ? rig.gun : &marker_scratch;
    assemble(head, gun, values, m);
    Built built{flatten(head), flatten(gun)};
    if (!rig.mask) head_scratch.clear_children();
    if (!rig.gun) marker_scratch.clear_children();
    // The light version, drawn while the figure stands small on screen and in the shadow pass.
    {
        // While this guard lives the piece builders choose their coarse forms; the end of the
        // block restores the former setting.
        const GearPieces::Light light;
        Node light_head("mask"), light_gun("gun");
        assemble(&light_head, &light_gun, values, m);
        attach_levels(built.head, flatten(&light_head));
        attach_levels(built.marker, flatten(&light_gun));
    }
    c.outfits.emplace(sig, std::move(built));
    c.order.push_back(sig);
    // The order is that of building, and a cache hit does not renew it: the 25th outfit pushes out
    // the oldest one, even if it is in use. Figures wearing it keep it through their nodes' shared
    // pointers; only a later request for it costs a new build.
    if (c.order.size() > OUTFIT_CACHE) {
        c.outfits.erase(c.order.front());
        c.order.pop_front();
    }
}

int EquipmentModels::builds() {
    return caches().builds;
}

std::size_t EquipmentModels::cached_outfits() {
    return caches().outfits.size();
}

} // namespace velkora
