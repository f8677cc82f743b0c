// Masks, outfit materials and re-dressing of the athlete figures.
#include "view3d/outfit_paint.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <set>

#include <QImage>

#include "engine/data.h"
#include "platform/render/color.h"
#include "platform/render/mesh_surface.h"
#include "platform/render/skin.h"
#include "view3d/equipment_models.h"
#include "view3d/jersey_print.h"
#include "view3d/shader_texts.h"

namespace velkora {

using render::Material;
using render::Mesh;
using render::MeshData;
using render::MeshSurface;
using render::Node;

namespace {

// The team colour when a caller hands something that is not a colour.
constexpr const char* KIT_FALLBACK = "21b9ab";

// The material classes. They decide both which masks masked_data writes and which material
// override_for builds, and recolor uses them again to find the parameters to rewrite.
enum class Kind { Jersey, Fabric, Rubber, Aluminium, Amethyst, Marker, Lens, Other };

// The tests run in order: the two substring tests come before the exact names after them, so a
// name containing "Marker |" is a marker whatever else it holds. An empty or unmatched name gives
// Other.
Kind kind_of(const std::string& name) {
    if (name == OutfitPaint::JERSEY) return Kind::Jersey;
    if (name.find("Marker |") != std::string::npos) return Kind::Marker;
    if (name.find("Mask | smoke") != std::string::npos) return Kind::Lens;
    if (name == OutfitPaint::FABRIC) return Kind::Fabric;
    if (name == OutfitPaint::RUBBER) return Kind::Rubber;
    if (name == OutfitPaint::ALUMINIUM) return Kind::Aluminium;
    if (name == OutfitPaint::AMETHYST) return Kind::Amethyst;
    return Kind::Other;
}

// The remaining kinds keep their vertex data unchanged, yet their meshes are still copied and
// registered, so masked() is true for them as well.
bool masked_kind(Kind k) {
    return k == Kind::Jersey || k == Kind::Fabric || k == Kind::Rubber || k == Kind::Amethyst;
}

// Smooth step from 0 at a to 1 at b, flat outside; a and b must differ. With a = 0.2, b = 0.75 and
// x = 0.475, t is 0.5 and so is the result.
float smooth(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

bool starts(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Per skin joint: whether it belongs to each bone set the masks weigh.
struct BoneSets {
    // One flag per joint in the order of data.joints, so a vertex's joint index can be used
    // directly here. The sets may overlap: "Head" is in both head and skin.
    std::vector<char> marker, head, spine, trouser, skin;
    explicit BoneSets(const render::SkinData& data) {
        for (const std::string& n : data.joints) {
            marker.push_back(n == "marker");
            head.push_back(n == "Head");
            spine.push_back(n == "spine_01");
            trouser.push_back(n == "pelvis" || starts(n, "thigh_") || starts(n, "calf_"));
            skin.push_back(n == "Head" || n == "neck_01" || n == "hand_l" || n == "hand_r" || starts(n, "index_") ||
                           starts(n, "middle_") || starts(n, "ring_") || starts(n, "pinky_") ||
                           starts(n, "thumb_"));
        }
    }
};

// Sums the vertex's weights over the joints in the set. A vertex held 0.6 by "hand_l" and 0.4 by a
// joint outside the set gives 0.6 for skin. Vertices without skin data give 0, and joint indices
// beyond the set are passed over.
float weight(const MeshData& d, std::size_t v, const std::vector<char>& set) {
    if (v >= d.joints.size() || v >= d.weights.size()) return 0.0f;
    float w = 0.0f;
    for (int c = 0; c < 4; ++c) {
        const int j = int(d.joints[v][c]);
        if (j >= 0 && std::size_t(j) < set.size() && set[std::size_t(j)]) w += d.weights[v][c];
    }
    return w;
}

// A copy of one surface's data with the masks of its material written in.
MeshData masked_data(const MeshData& src, Kind kind, const BoneSets& b) {
    MeshData d = src;
    if (!masked_kind(kind)) return d;
    const std::size_t n = d.vertex_count();
    d.colors.assign(n, QVector4D(0, 0, 0, 1));
    // Sized here because the loop below writes the second coordinates by index.
    if (kind == Kind::Jersey) d.uv2s.assign(n, QVector2D());
    // The loader is the upper 40 % of the marker-held rubber.
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
    // The height range of the marker-held part must be known before the masks are written, hence a
    // pass of its own. From 1.0 to 1.5 the loader starts above 1.3. With no marker-held vertex the
    // two limits keep their extreme start values, but they are then not read, as the test below
    // asks for wm > 0.5 first.
    if (kind == Kind::Rubber)
        for (std::size_t v = 0; v < n; ++v)
            if (weight(d, v, b.marker) > 0.5f) {
                low = std::min(low, d.positions[v].y());
                high = std::max(high, d.positions[v].y());
            }
    for (std::size_t v = 0; v < n; ++v) {
        const QVector3D& p = d.positions[v];
        const float x = p.x(), y = p.y(), z = p.z();
        const float wm = weight(d, v, b.marker);
        // The y and z limits here are in the mesh's own coordinates, before any posing. They fit a
        // body of one size and rest pose; a model with other measures needs other limits.
        const float barrel = wm > 0.5f && z > 0.51f && y < 1.56f ? 1.0f : 0.0f;
        const float pack = weight(d, v, b.spine) > 0.8f && z < -0.125f && y > 0.99f && y < 1.26f ? 1.0f : 0.0f;
        // Three factors: the hold of the leg and pelvis bones, a fade-in at the ankle and a
        // fade-out at the waist. A vertex held fully by those bones at y = 1.025 gets 1 * 1 * (1 -
        // 0.5) = 0.5.
        const float trouser =
            smooth(0.2f, 0.75f, weight(d, v, b.trouser)) * smooth(0.1f, 0.14f, y) * (1.0f - smooth(1.0f, 1.05f, y));
        QVector4D& c = d.colors[v];
        // The channels mean different things per kind. Red is loader, headwear or bare skin; green
        // is trousers, or 0 on rubber; blue is the barrel, but depth on the jersey; alpha is the
        // backpack for rubber and fabric and a constant 1 elsewhere.
        switch (kind) {
        case Kind::Rubber:
            c = {wm > 0.5f && y > low + 0.6f * (high - low) ? 1.0f : 0.0f, 0.0f, barrel, pack};
            break;
        case Kind::Fabric:
            c = {weight(d, v, b.head) > 0.8f && (y > 1.745f || z < -0.065f) ? 1.0f : 0.0f, trouser, barrel, pack};
            break;
        case Kind::Jersey:
            // Depth is shifted to fit a colour channel: z = -0.2 is stored as 0.3, and values
            // beyond half a unit either way are clamped.
            c = {smooth(0.15f, 0.45f, weight(d, v, b.skin)), trouser, std::clamp(z + 0.5f, 0.0f, 1.0f), 1.0f};
            // Together with the depth in blue this keeps the unposed position of each jersey
            // vertex, which stays put while the figure moves.
            d.uv2s[v] = {x, y};
            break;
        default:
            c = {0.0f, trouser, 0.0f, 1.0f};
            break;
        }
    }
    return d;
}

struct MaskCache {
    // Original surface mesh of a node's first surface → the masked copies of all its surfaces.
    std::map<const Mesh*, std::vector<std::shared_ptr<Mesh>>> colored_meshes;
    // Each masked mesh, lighter levels included. Membership is what tells a copy from an original;
    // the pointers own nothing, the shared pointers in colored_meshes keep the meshes alive.
    std::set<const Mesh*> copies;
    // Counts the figures' surface sets that were copied, not single surfaces; a set taken from the
    // cache adds nothing.
    int passes = 0;
};

MaskCache& cache() {
    static MaskCache c;
    return c;
}

// Each lighter level is masked from its own vertices, so its loader height range is measured
// afresh, and it keeps its below_pixels so that it takes over at the same size as before. Copies
// are registered here, which makes this the one place where a mesh becomes masked.
std::shared_ptr<Mesh> masked_mesh(const Mesh& src, Kind kind, const BoneSets& b) {
    auto copy = std::make_shared<Mesh>(masked_data(src.data(), kind, b));
    // The lighter levels read the same masks.
    for (const auto& level : src.levels) {
        if (!level.mesh) continue;
        copy->levels.push_back({std::make_shared<Mesh>(masked_data(level.mesh->data(), kind, b)),
                                level.below_pixels});
        cache().copies.insert(copy->levels.back().mesh.get());
    }
    cache().copies.insert(copy.get());
    return copy;
}

QVector3D rgb(const std::string& colour) {
    return render::parse_color(colour).toVector3D();
}

std::shared_ptr<render::Texture> plain_texture(const QColor& colour) {
    QImage image(1, 1, QImage::Format_RGBA8888);
    image.fill(colour);
    return std::make_shared<render::Texture>(image, false);
}

std::shared_ptr<render::Texture> occlusion_texture() {
    static std::shared_ptr<render::Texture> texture;
    // Decided once per process: a file that could not be read at the first call is not tried
    // again, and the white texture stays in use.
    if (!texture) {
        QImage image(QString::fromStdString(MatchData::resolve(OutfitPaint::OCCLUSION).string()));
        // Without the file nothing is darkened.
        texture = image.isNull() ? plain_texture(Qt::white) : std::make_shared<render::Texture>(image);
    }
    return texture;
}

std::shared_ptr<render::Texture> white_texture() {
    static const auto texture = plain_texture(Qt::white);
    return texture;
}

std::shared_ptr<render::Texture> no_print_texture() {
    static const auto texture = plain_texture(QColor(0, 0, 0, 0));
    return texture;
}

std::string lower(std::string s) {
    for (char& ch : s)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Two colours get a metal finish, metallic 0.85 with roughness 0.18; the others get 0.4 and 0.34.
// The colour is lowered first so that "D5AE49" matches too. The material's alpha is kept.
void set_marker(Material& m, const std::string& colour) {
    const std::string c = lower(colour);
    m.albedo = QVector4D(rgb(c), m.albedo.w());
    m.metallic = c == "afc5d1" || c == "d5ae49" ? 0.85f : 0.4f;
    m.roughness = m.metallic > 0.8f ? 0.18f : 0.34f;
}

// Works on a copy, so the surface's own material is untouched. The albedo texture and old
// parameters are dropped: a shader that needs the texture must be given it from the own material,
// as the jersey does with "garment". The "masked" parameter says whether the mesh colours are
// masks written here.
std::shared_ptr<Material> shader_material(const Material& own, std::shared_ptr<render::Shader> shader,
                                          bool written) {
    auto m = own.copy();
    m->albedo_texture.reset();
    m->vertex_color_as_albedo = false;
    m->shader = std::move(shader);
    m->params.clear();
    m->set("masked", written ? 1.0f : 0.0f);
    return m;
}

// Each call builds a new material for one surface. That lets recolor write parameters in place for
// one figure without touching another that shares the same model.
std::shared_ptr<Material> override_for(const Material& own, bool written, const std::string& colour,
                                       const nlohmann::json& look) {
    const QVector3D pants = rgb(OutfitPaint::look_color(look, "pants"));
    const int trouser = OutfitPaint::trouser_pattern(OutfitPaint::look_text(look, "pants_pattern", "plain"));
    switch (kind_of(own.name)) {
    case Kind::Jersey: {
        auto m = shader_material(own, shader_texts::jersey(), written);
        m->set("garment", own.albedo_texture ? own.albedo_texture : white_texture());
        m->set("occlusion", occlusion_texture());
        m->set("team_color", rgb(colour));
        m->set("trouser_color", pants);
        m->set("pants_pattern", trouser);
        m->set("pattern", OutfitPaint::jersey_pattern(OutfitPaint::look_text(look, "jersey_pattern", "plain")));
        // A new jersey starts without a print, with a transparent texture and the flag at 0;
        // painting alone does not add one.
        m->set("shirt_print", no_print_texture());
        m->set("has_shirt_print", 0);
        m->set("reload_pulse", 0.0f);
        return m;
    }
    case Kind::Marker: {
        auto m = own.copy();
        set_marker(*m, OutfitPaint::look_color(look, "marker"));
        return m;
    }
    case Kind::Lens: {
        auto m = shader_material(own, shader_texts::lens(), written);
        m->set("lens_tint", rgb(OutfitPaint::look_color(look, "mask")));
        return m;
    }
    case Kind::Fabric: {
        auto m = shader_material(own, shader_texts::cloth(), written);
        m->set("headwear_color", rgb(OutfitPaint::look_color(look, "headwear")));
        m->set("barrel_color", rgb(OutfitPaint::look_color(look, "barrel")));
        m->set("backpack_color", rgb(OutfitPaint::look_color(look, "backpack")));
        m->set("trouser_color", pants);
        // On fabric "pattern" is the trouser pattern, while on the jersey it is the shirt pattern
        // and the trousers use "pants_pattern". recolor has to keep the same split.
        m->set("pattern", trouser);
        return m;
    }
    case Kind::Rubber: {
        auto m = shader_material(own, shader_texts::loader(), written);
        // The rubber's own colour is passed on once here; recolor leaves it alone.
        m->set("base_color", own.albedo.toVector3D());
        m->set("loader_color", rgb(OutfitPaint::look_color(look, "loader")));
        m->set("barrel_color", rgb(OutfitPaint::look_color(look, "barrel")));
        m->set("backpack_color", rgb(OutfitPaint::look_color(look, "backpack")));
        return m;
    }
    case Kind::Aluminium: {
        auto m = own.copy();
        m->metallic = 0.82f;
        m->roughness = 0.26f;
        return m;
    }
    case Kind::Amethyst: {
        auto m = own.copy();
        // A fixed colour that does not depend on the look; only the alpha comes from the model.
        m->albedo = QVector4D(rgb("37404b"), m->albedo.w());
        m->roughness = 0.84f;
        return m;
    }
    case Kind::Other:
        break;
    }
    return own.copy();
}

void paint_tree(Node* node, const std::string& colour, const nlohmann::json& look) {
    const auto surfaces = MeshSurface::surfaces_of(*node);
    if (!surfaces.empty()) {
        // Must come before the overrides: it may swap the surfaces' meshes for masked copies, and
        // the masked() test below has to see the mesh that will be drawn.
        OutfitPaint::loader_mask(node);
        for (MeshSurface* s : surfaces) {
            const auto& own = s->own_material();
            // Surfaces with no material, or with one that brings its own shader, keep what they
            // have.
            if (!own || own->shader) continue;
            s->set_override(override_for(*own, OutfitPaint::masked(s->mesh.get()), colour, look));
        }
    }
    for (const auto& c : node->children())
        paint_tree(c.get(), colour, look);
}

// An empty category stands for a full repaint and matches every list; otherwise "kit" matches
// {"kit", "jersey_pattern"} but not {"mask"}.
bool in(const std::string& category, std::initializer_list<const char*> names) {
    if (category.empty()) return true;
    for (const char* n : names)
        if (category == n) return true;
    return false;
}

} // namespace

// A pattern's position is the number given to the shaders, "plain" being 0 and "racing" 11, so the
// order must not change. The first seven also serve as trouser patterns, so an insertion among
// them would shift that limit as well.
const std::vector<std::string>& OutfitPaint::PATTERNS() {
    static const std::vector<std::string> patterns = {"plain", "stripe", "chevron", "camo", "grid",  "lightning",
                                                      "dots",  "diagonal", "split", "hex",  "tiger", "racing"};
    return patterns;
}

int OutfitPaint::jersey_pattern(const std::string& id) {
    const auto& p = PATTERNS();
    const auto it = std::find(p.begin(), p.end(), id);
    // An unknown id gives -1, which is passed on to the shader as it is.
    return it == p.end() ? -1 : int(it - p.begin());
}

// Trousers take patterns 0 to 6: "dots" gives 6, while "diagonal", 7 on a shirt, gives -1 like an
// unknown id.
int OutfitPaint::trouser_pattern(const std::string& id) {
    const int i = jersey_pattern(id);
    return i < 7 ? i : -1;
}

// Exactly six hex digits in either case, without a leading "#".
bool OutfitPaint::is_color(const std::string& text) {
    return text.size() == 6 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// A look that is no object, a missing key and a value that is not a string all lead to the
// fallback, so callers need no checks of their own.
std::string OutfitPaint::look_text(const nlohmann::json& look, const std::string& key, const std::string& fallback) {
    if (!look.is_object()) return fallback;
    const auto it = look.find(key);
    return it != look.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The result has the six-digit form whatever the look holds: "#ffffff" has seven characters and
// gives the key's default. A key without a default falls back to the team colour.
std::string OutfitPaint::look_color(const nlohmann::json& look, const std::string& key) {
    static const std::map<std::string, std::string> defaults = {
        {"pants", "616c78"},  {"headwear", "141d29"}, {"backpack", "20252f"},
        {"barrel", "1c2026"}, {"loader", "1c2026"},   {"mask", "877247"},
        {"marker", "6e36b0"}, {"headband", "e8edf0"}, {"mask_frame", "161e27"}};
    const auto d = defaults.find(key);
    const std::string fallback = d == defaults.end() ? KIT_FALLBACK : d->second;
    const std::string value = look_text(look, key, fallback);
    return is_color(value) ? value : fallback;
}

bool OutfitPaint::masked(const Mesh* mesh) {
    return mesh && cache().copies.count(mesh) > 0;
}

int OutfitPaint::mask_passes() {
    return cache().passes;
}

// Gives the node's surfaces their masked meshes, from the cache where possible. The first surface
// speaks for the whole node: its skin, its mesh and its place in the cache decide what happens to
// the others.
void OutfitPaint::loader_mask(Node* mesh_node) {
    if (!mesh_node) return;
    const auto surfaces = MeshSurface::surfaces_of(*mesh_node);
    // 1. Unskinned, or already marked.
    if (surfaces.empty() || !surfaces.front()->skin || !surfaces.front()->skin->data()) return;
    // Makes a repeated call harmless to the cache: a copy is never masked again or used as a key.
    if (masked(surfaces.front()->mesh.get())) return;
    auto& c = cache();
    // 2. A masked copy made for another figure.
    const Mesh* key = surfaces.front()->mesh.get();
    const auto found = c.colored_meshes.find(key);
    if (found != c.colored_meshes.end()) {
        for (std::size_t i = 0; i < surfaces.size() && i < found->second.size(); ++i)
            surfaces[i]->mesh = found->second[i];
        return;
    }
    // 3. Not a figure holding a marker.
    const render::Skin& skin = *surfaces.front()->skin;
    if (skin.joint_of("marker") < 0) return;
    // 4. One copy per surface, kept for the process.
    ++c.passes;
    const BoneSets bones(*skin.data());
    std::vector<std::shared_ptr<Mesh>> copies;
    for (MeshSurface* s : surfaces) {
        const std::string name = s->own_material() ? s->own_material()->name : std::string();
        // A surface without a mesh still takes a slot, so that copies[i] belongs to surfaces[i]
        // here and when the list is reused for the next figure.
        copies.push_back(s->mesh ? masked_mesh(*s->mesh, kind_of(name), bones) : nullptr);
    }
    for (std::size_t i = 0; i < surfaces.size(); ++i)
        if (copies[i]) surfaces[i]->mesh = copies[i];
    c.colored_meshes.emplace(key, std::move(copies));
}

// Sets up new override materials for the whole tree. An invalid colour becomes the fixed team
// colour here, whereas recolor first tries the figure's last kit.
void OutfitPaint::paint(Node* node, const std::string& colour, const nlohmann::json& look) {
    if (!node) return;
    const nlohmann::json empty = nlohmann::json::object();
    paint_tree(node, is_color(colour) ? colour : KIT_FALLBACK, look.is_object() ? look : empty);
}

// Collects the override materials by material name, so it finds nothing until paint has set them.
// It appends without clearing: a second run on the same map would list each material twice.
void OutfitPaint::equipment_materials(Node* node,
                                      std::map<std::string, std::vector<std::shared_ptr<Material>>>& map) {
    if (!node) return;
    if (auto* s = dynamic_cast<MeshSurface*>(node))
        if (s->own_material() && s->override_material()) map[s->material_name()].push_back(s->override_material());
    for (const auto& c : node->children())
        equipment_materials(c.get(), map);
}

// Changes the colours of a painted figure without building new body materials. The category
// narrows which parameters are written, but the gear rig and the shirt print are handed the full
// look each time.
void OutfitPaint::recolor(AthleteActor& figure, const std::string& colour, const nlohmann::json& look,
                          const std::string& category) {
    const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json& l = look.is_object() ? look : empty;
    // The given colour wins, then the figure's current kit, then the fixed fallback, so a call
    // with an empty colour keeps the team colour.
    const std::string kit = is_color(colour) ? colour : (is_color(figure.kit) ? figure.kit : KIT_FALLBACK);
    // 1. The gear, rebuilt only when one of its ten values changed.
    if (figure.equipment_rig) EquipmentModels::update(*figure.equipment_rig, l);
    // 2. A figure whose map was never collected.
    if (figure.equipment.empty()) equipment_materials(figure.model, figure.equipment);
    // 3. Parameters of the figure's own materials, written in place.
    const QVector3D pants = rgb(look_color(l, "pants"));
    const int trouser = trouser_pattern(look_text(l, "pants_pattern", "plain"));
    const QVector3D backpack = rgb(look_color(l, "backpack"));
    for (auto& [name, materials] : figure.equipment) {
        // The map is keyed by material name, so this gives the same kind that override_for went
        // by.
        const Kind kind = kind_of(name);
        for (auto& m : materials) {
            if (!m) continue;
            switch (kind) {
            case Kind::Fabric:
            case Kind::Rubber:
                if (kind == Kind::Fabric && in(category, {"headwear"}))
                    m->set("headwear_color", rgb(look_color(l, "headwear")));
                if (m->shader && in(category, {"backpack"})) m->set("backpack_color", backpack);
                if (m->shader && in(category, {"barrel"})) {
                    m->set("barrel_color", rgb(look_color(l, "barrel")));
                    m->set("backpack_color", backpack);
                }
                if (kind == Kind::Fabric && in(category, {"pants", "pants_pattern"})) {
                    m->set("trouser_color", pants);
                    m->set("pattern", trouser);
                }
                if (kind == Kind::Rubber && in(category, {"loader"}))
                    m->set("loader_color", rgb(look_color(l, "loader")));
                break;
            case Kind::Jersey:
                if (in(category, {"kit", "jersey_pattern"})) {
                    // The shirt colour comes from the colour argument, not from the look.
                    m->set("team_color", rgb(kit));
                    m->set("pattern", jersey_pattern(look_text(l, "jersey_pattern", "plain")));
                }
                if (in(category, {"pants", "pants_pattern"})) {
                    m->set("trouser_color", pants);
                    m->set("pants_pattern", trouser);
                }
                break;
            case Kind::Lens:
                if (in(category, {"mask"})) m->set("lens_tint", rgb(look_color(l, "mask")));
                break;
            case Kind::Marker:
                // Finish and colour change together: going from "d5ae49" to "6e36b0" also lowers
                // metallic from 0.85 to 0.4.
                if (in(category, {"marker"})) set_marker(*m, look_color(l, "marker"));
                break;
            // Written for any category, since the colour is fixed and repeating it changes
            // nothing.
            case Kind::Amethyst:
                m->albedo = QVector4D(rgb("37404b"), m->albedo.w());
                break;
            default:
                break;
            }
        }
    }
    // Kept for the next call, where this kit is the fallback for a missing colour.
    figure.kit = kit;
    figure.look = l;
    // 4. The shirt print follows the look's name and number.
    JerseyPrint::update(figure, l);
}

} // namespace velkora
