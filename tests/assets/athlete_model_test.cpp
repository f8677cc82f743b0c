// Conformance of the generated body models with the names and measures the game binds to.
// The lists come from tools/athlete_contract.json, which the generator uses too.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Vec3 = std::array<double, 3>;
using Mat4 = std::array<double, 16>; // column major, as glTF

const std::string SOURCE = VELKORA_SOURCE_DIR;

// Parses without exceptions. A missing file or broken JSON comes back as a discarded value, which
// the tests check with is_discarded before relying on the content.
nlohmann::json contract() {
    std::ifstream in(SOURCE + "/tools/athlete_contract.json");
    return nlohmann::json::parse(in, nullptr, false);
}

// Column major means element [column * 4 + row], so a translation sits at indices 12, 13 and 14.
Mat4 identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The product a * b applies b first, then a. Global transforms are therefore built as parent times
// local, and swapping the arguments would put children in the wrong place.
Mat4 mul(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

// Treats p as a point (w = 1), so the translation is added. There is no division by w, which suits
// the affine transforms of a node tree.
Vec3 apply(const Mat4& m, const Vec3& p) {
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// A node gives either a full matrix or separate translation, rotation and scale, and missing parts
// keep their neutral values. The quaternion is in glTF order x, y, z, w and must have unit length
// for this formula. A quarter turn about y, (0, 0.7071, 0, 0.7071), gives the first column (0, 0,
// -1): x turns to -z.
Mat4 local_matrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Mat4 m{};
        for (int i = 0; i < 16; ++i)
            m[i] = n.matrix[i];
        return m;
    }
    double x = 0, y = 0, z = 0, w = 1;
    if (n.rotation.size() == 4) {
        x = n.rotation[0];
        y = n.rotation[1];
        z = n.rotation[2];
        w = n.rotation[3];
    }
    Vec3 s{1, 1, 1}, t{0, 0, 0};
    if (n.scale.size() == 3) s = {n.scale[0], n.scale[1], n.scale[2]};
    if (n.translation.size() == 3) t = {n.translation[0], n.translation[1], n.translation[2]};
    Mat4 m = {1 - 2 * (y * y + z * z),
              2 * (x * y + z * w),
              2 * (x * z - y * w),
              0,
              2 * (x * y - z * w),
              1 - 2 * (x * x + z * z),
              2 * (y * z + x * w),
              0,
              2 * (x * z + y * w),
              2 * (y * z - x * w),
              1 - 2 * (x * x + y * y),
              0,
              t[0],
              t[1],
              t[2],
              1};
    // Scaling the columns after the rotation is filled in gives T * R * S, so the scale acts along
    // the node's own axes before it is turned.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c * 4 + r] *= s[c];
    return m;
}

double dist(const Vec3& a, const Vec3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

Vec3 vec(const nlohmann::json& j) {
    return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>()};
}

// Reads any accessor as doubles (count x components), normalising integer data when flagged.
std::vector<double> read_accessor(const tinygltf::Model& m, int index, int& components) {
    // Out-of-range indices throw through at(), including the -1 of an accessor without a buffer
    // view, and the running test fails.
    const tinygltf::Accessor& acc = m.accessors.at(index);
    const tinygltf::BufferView& view = m.bufferViews.at(acc.bufferView);
    const tinygltf::Buffer& buf = m.buffers.at(view.buffer);
    components = tinygltf::GetNumComponentsInType(acc.type);
    const int size = tinygltf::GetComponentSizeInBytes(acc.componentType);
    // A byteStride of 0 means tightly packed elements: a float VEC3 then takes 3 * 4 = 12 bytes.
    // Interleaved data carries its own stride, and ignoring it would mix attributes.
    const size_t stride = view.byteStride ? view.byteStride : size_t(size * components);
    std::vector<double> out;
    out.reserve(acc.count * components);
    for (size_t i = 0; i < acc.count; ++i) {
        const unsigned char* p = buf.data.data() + view.byteOffset + acc.byteOffset + i * stride;
        for (int c = 0; c < components; ++c) {
            const unsigned char* q = p + c * size;
            double v = 0;
            switch (acc.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // Copied by memcpy because the byte pointer carries no promise of alignment for a
                // float.
                std::memcpy(&f, q, 4);
                v = f;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                v = *q;
                // Normalised integers map their full range to 0..1, so a weight byte of 255 reads
                // as 1.0 and 51 as 0.2. Joint indices are not flagged and stay whole numbers.
                if (acc.normalized) v /= 255.0;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, q, 2);
                v = s;
                if (acc.normalized) v /= 65535.0;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t s;
                std::memcpy(&s, q, 4);
                v = s;
                break;
            }
            default:
                // The failure is recorded and the loop goes on with 0, so the result still has
                // count * components entries and callers can index it.
                ADD_FAILURE() << "unexpected component type " << acc.componentType;
            }
            out.push_back(v);
        }
    }
    return out;
}

// One skinned vertex at rest: position in the model frame, its material and its bone weights.
struct Vertex {
    Vec3 pos;
    std::string material;
    std::map<std::string, double> weights;
    // Bones that do not move this vertex are absent from the map and count as 0, so tests can ask
    // for any name.
    double weight(const std::string& bone) const {
        auto it = weights.find(bone);
        return it == weights.end() ? 0.0 : it->second;
    }
};

// A model file prepared for the tests: load() fills the fields in one go, and the other methods
// read them. Call load() once per object and use the rest only after it returned true, since node
// and vertex lists are appended to and not cleared.
struct LoadedModel {
    tinygltf::Model model;
    std::string error;
    std::vector<Mat4> globals;               // rest global transform of every node
    std::map<std::string, int> node_by_name; // first node of each name
    std::set<std::string> joints;            // bone names of the skin
    std::vector<Vertex> vertices;
    int mesh_node = -1;

    bool load(const std::string& path) {
        tinygltf::TinyGLTF loader;
        std::string warn;
        if (!loader.LoadBinaryFromFile(&model, &error, &warn, path)) return false;
        // glTF stores children but no parents, so the parent table is built first; -1 marks a
        // root.
        globals.assign(model.nodes.size(), identity());
        std::vector<int> parent(model.nodes.size(), -1);
        for (size_t i = 0; i < model.nodes.size(); ++i)
            for (int c : model.nodes[i].children)
                parent[c] = int(i);
        // parents come before their children in a walk from the roots
        std::vector<int> order;
        for (size_t i = 0; i < model.nodes.size(); ++i)
            if (parent[i] < 0) order.push_back(int(i));
        // `order` grows while it is walked, which makes this a breadth-first walk. It has to go by
        // index, as push_back may move the storage and would invalidate the iterators of a range
        // loop.
        for (size_t k = 0; k < order.size(); ++k)
            for (int c : model.nodes[order[k]].children)
                order.push_back(c);
        for (int i : order) {
            Mat4 l = local_matrix(model.nodes[i]);
            globals[i] = parent[i] < 0 ? l : mul(globals[parent[i]], l);
            // emplace keeps an existing entry, so with duplicate names the node met first in the
            // walk is the one found by name.
            node_by_name.emplace(model.nodes[i].name, i);
            if (model.nodes[i].mesh >= 0 && mesh_node < 0) mesh_node = i;
        }
        if (model.skins.empty() || mesh_node < 0) {
            error = "no skinned mesh";
            return false;
        }
        // The first skin and the first node with a mesh in walk order are the ones examined;
        // further meshes do not reach `vertices`.
        const tinygltf::Skin& skin = model.skins[0];
        for (int j : skin.joints)
            joints.insert(model.nodes[j].name);
        const tinygltf::Mesh& mesh = model.meshes[model.nodes[mesh_node].mesh];
        for (const tinygltf::Primitive& prim : mesh.primitives) {
            int pc = 0, jc = 0, wc = 0;
            std::vector<double> pos = read_accessor(model, prim.attributes.at("POSITION"), pc);
            std::vector<double> jnt = read_accessor(model, prim.attributes.at("JOINTS_0"), jc);
            std::vector<double> wgt = read_accessor(model, prim.attributes.at("WEIGHTS_0"), wc);
            const std::string mat = prim.material >= 0 ? model.materials[prim.material].name : "";
            for (size_t v = 0; v * 3 < pos.size(); ++v) {
                Vertex vx;
                // Takes the rest position through the mesh node's transform without applying the
                // skin. RestPoseStandsInTheGearFrame checks for the athlete that this transform is
                // the identity.
                vx.pos = apply(globals[mesh_node], {pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2]});
                vx.material = mat;
                for (int k = 0; k < 4; ++k) {
                    const double w = wgt[v * 4 + k];
                    // JOINTS_0 holds positions in the skin's joint list, not node numbers: a value
                    // of 5 means skin.joints[5], which then leads to the node and its name. Slots
                    // with no weight are skipped so that filler indices do not appear as bones,
                    // and += joins two slots naming the same bone.
                    if (w > 0) vx.weights[model.nodes[skin.joints.at(int(jnt[v * 4 + k]))].name] += w;
                }
                vertices.push_back(vx);
            }
        }
        return true;
    }

    // The translation column of the rest transform, in the model frame. An unknown name throws.
    Vec3 bone_origin(const std::string& name) const {
        const Mat4& g = globals.at(node_by_name.at(name));
        return {g[12], g[13], g[14]};
    }

    // The pointer leads into model.animations, so it is valid as long as this object is. Callers
    // have to test for null before using it.
    const tinygltf::Animation* clip(const std::string& name) const {
        for (const tinygltf::Animation& a : model.animations)
            if (a.name == name) return &a;
        return nullptr;
    }

    // The end of the latest track, taken from the maximum that glTF requires on the time
    // accessors, so no key data is read. Tracks ending at 0.8 and 1.2 seconds give 1.2.
    double clip_length(const tinygltf::Animation& a) const {
        double len = 0;
        for (const tinygltf::AnimationSampler& s : a.samplers) {
            const tinygltf::Accessor& in = model.accessors.at(s.input);
            if (!in.maxValues.empty()) len = std::max(len, in.maxValues[0]);
        }
        return len;
    }

    // `path` is glTF's channel target, such as "rotation" or "translation"; a bone animated in one
    // of them is not reported for the other.
    std::set<std::string> clip_bones(const tinygltf::Animation& a, const std::string& path) const {
        std::set<std::string> out;
        for (const tinygltf::AnimationChannel& c : a.channels)
            if (c.target_path == path) out.insert(model.nodes.at(c.target_node).name);
        return out;
    }
};

// Loads the athlete once for the whole suite, since parsing it per test would repeat the same
// work. The tests share this one object and must not alter it.
class AthleteModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        contract_json = new nlohmann::json(contract());
        athlete = new LoadedModel;
        loaded = athlete->load(SOURCE + "/" + (*contract_json)["model"].get<std::string>());
    }
    static void TearDownTestSuite() {
        delete athlete;
        delete contract_json;
    }
    void SetUp() override {
        // SetUp runs before each test, so a bad contract or model fails the tests with this
        // message and their bodies, which dereference freely, do not run.
        ASSERT_FALSE(contract_json->is_discarded()) << "tools/athlete_contract.json does not parse";
        ASSERT_TRUE(loaded) << athlete->error;
    }
    static nlohmann::json* contract_json;
    static LoadedModel* athlete;
    static bool loaded;
};
nlohmann::json* AthleteModel::contract_json = nullptr;
LoadedModel* AthleteModel::athlete = nullptr;
bool AthleteModel::loaded = false;

TEST_F(AthleteModel, SkeletonHasEveryBoneTheGameNames) {
    for (const auto& b : (*contract_json)["bones"])
        EXPECT_TRUE(athlete->joints.count(b.get<std::string>())) << "missing bone " << b;
    // at least one finger bone of each kind on each side, and a headband tail
    for (const auto& prefix : (*contract_json)["bone_prefixes"]["fingers"])
        for (const char* side : {"_l", "_r"}) {
            bool found = false;
            // Tests for a given beginning and a given end: with the prefix "index", a joint
            // "index_01_l" satisfies side "_l" whatever stands between. The size test comes before
            // compare, as a name shorter than two characters would wrap size() - 2 to a huge
            // position.
            for (const std::string& j : athlete->joints)
                found = found || (j.rfind(prefix.get<std::string>(), 0) == 0 && j.size() > 2 &&
                                  j.compare(j.size() - 2, 2, side) == 0);
            EXPECT_TRUE(found) << "no finger bone " << prefix << "*" << side;
        }
}

TEST_F(AthleteModel, MarkerBoneHangsOffTheTrunkNotAnArm) {
    // walk up from `marker`: no clavicle, arm or hand may carry it
    std::map<int, int> parent;
    for (size_t i = 0; i < athlete->model.nodes.size(); ++i)
        for (int c : athlete->model.nodes[i].children)
            parent[c] = int(i);
    std::set<std::string> forbidden;
    for (const auto& b : (*contract_json)["marker_forbidden_ancestors"])
        forbidden.insert(b.get<std::string>());
    int n = athlete->node_by_name.at("marker");
    std::vector<std::string> chain;
    // Roots have no entry in `parent`, which ends the walk. `n` moves up before it is recorded, so
    // chain.front() is the marker's direct parent and the marker itself is not in the chain.
    while (parent.count(n)) {
        n = parent[n];
        chain.push_back(athlete->model.nodes[n].name);
        EXPECT_FALSE(forbidden.count(chain.back())) << "marker is under " << chain.back();
    }
    ASSERT_FALSE(chain.empty());
    // the running sway and the start pose turn clavicles and marker about one parent
    const int clav = athlete->node_by_name.at("clavicle_l");
    int clav_parent = parent.count(clav) ? parent[clav] : -1;
    EXPECT_EQ(athlete->model.nodes[clav_parent].name, chain.front());
}

TEST_F(AthleteModel, EveryClipIsPresentAndPlays) {
    const std::set<std::string> arm_prefixes = {"clavicle_", "upperarm_", "lowerarm_", "hand_"};
    for (const auto& [name, rule] : (*contract_json)["clips"].items()) {
        const tinygltf::Animation* a = athlete->clip(name);
        // An ASSERT, since the next lines dereference the pointer. It ends the test, so clips
        // listed after a missing one are not looked at in that run.
        ASSERT_NE(a, nullptr) << "missing clip " << name;
        const double len = athlete->clip_length(*a);
        EXPECT_GT(len, 0.1) << name;
        EXPECT_LT(len, 5.0) << name;
        const std::set<std::string> rot = athlete->clip_bones(*a, "rotation");
        // every clip poses the trunk, both legs and both arms, so switching clips leaves no stale bone
        for (const char* b :
             {"pelvis", "spine_01", "spine_02", "Head", "thigh_l", "thigh_r", "calf_l", "calf_r",
              "upperarm_l", "upperarm_r", "lowerarm_l", "lowerarm_r", "hand_l", "hand_r", "marker"})
            EXPECT_TRUE(rot.count(b)) << name << " does not animate " << b;
        // rfind at position 0 means "begins with". These clips also have to move and turn the pod,
        // so a rotation track alone is not enough.
        if (std::string(name).rfind("Recharge", 0) == 0) {
            EXPECT_TRUE(athlete->clip_bones(*a, "translation").count("reload_pod")) << name;
            EXPECT_TRUE(rot.count("reload_pod")) << name;
        }
        // The contract knows two kinds of clip; a typo here would otherwise make the loop test
        // skip the clip silently.
        EXPECT_TRUE(rule == "loop" || rule == "once") << name;
    }
}

TEST_F(AthleteModel, LoopingClipsEndWhereTheyStart) {
    for (const auto& [name, rule] : (*contract_json)["clips"].items()) {
        if (rule != "loop") continue;
        const tinygltf::Animation* a = athlete->clip(name);
        ASSERT_NE(a, nullptr) << name;
        for (const tinygltf::AnimationChannel& c : a->channels) {
            const tinygltf::AnimationSampler& s = a->samplers[c.sampler];
            int comps = 0;
            std::vector<double> v = read_accessor(athlete->model, s.output, comps);
            // The output is read as one value per key, which fits linear and step sampling. A
            // rotation track with 30 keys has 120 numbers, so its last key starts at 29 * 4 = 116.
            const size_t n = v.size() / comps;
            // Sums the differences of all components between first and last key. Quaternions are
            // compared as plain numbers: q and -q are the same rotation but differ here by up to 2
            // per component, so the last key must carry the same sign as the first.
            double d = 0;
            for (int k = 0; k < comps; ++k)
                d += std::abs(v[k] - v[(n - 1) * comps + k]);
            EXPECT_LT(d, 0.02) << name << " " << athlete->model.nodes[c.target_node].name << " "
                               << c.target_path;
        }
    }
}

TEST_F(AthleteModel, SurfacesCarryTheMaterialNamesGearAndPaintLookFor) {
    std::set<std::string> names;
    for (const tinygltf::Material& m : athlete->model.materials)
        names.insert(m.name);
    for (const auto& [label, name] : (*contract_json)["materials"].items())
        EXPECT_TRUE(names.count(name.get<std::string>())) << "missing material " << name;
    for (const auto& [label, pattern] : (*contract_json)["material_patterns"].items()) {
        bool found = false;
        // Patterns match anywhere in a material's name, whereas the names above must match
        // exactly.
        for (const std::string& n : names)
            found = found || n.find(pattern.get<std::string>()) != std::string::npos;
        EXPECT_TRUE(found) << "no material containing " << pattern;
    }
    for (const tinygltf::Material& m : athlete->model.materials)
        if (m.name == (*contract_json)["materials"]["jersey"]) {
            // tinygltf gives an index of -1 when a material has no base colour texture.
            EXPECT_GE(m.pbrMetallicRoughness.baseColorTexture.index, 0)
                << "the jersey needs its garment texture";
        }
    // every named material is used by a surface of the body mesh
    std::set<std::string> used;
    for (const Vertex& v : athlete->vertices)
        used.insert(v.material);
    for (const auto& [label, name] : (*contract_json)["materials"].items())
        EXPECT_TRUE(used.count(name.get<std::string>())) << "no surface uses " << name;
}

TEST_F(AthleteModel, RestPoseStandsInTheGearFrame) {
    const auto& p = (*contract_json)["proportions"];
    const std::string jersey = (*contract_json)["materials"]["jersey"];
    // the mesh sits in the model frame itself
    const Mat4& g = athlete->globals[athlete->mesh_node];
    // Everything below compares vertex positions directly with the gear's measures. A shifted or
    // scaled mesh node would make those numbers mean something else, so this is checked first.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(g[i], identity()[i], 1e-6);
    // The starting values lie outside the expected figure, so the first vertex replaces them. A
    // model without vertices would keep them and fail the comparisons below.
    double skin_top = -1, top = -1, bottom = 10;
    for (const Vertex& v : athlete->vertices) {
        top = std::max(top, v.pos[1]);
        bottom = std::min(bottom, v.pos[1]);
        // The height is measured on the jersey material alone, which also covers the head; the cap
        // rises higher and has its own limit.
        if (v.material == jersey) skin_top = std::max(skin_top, v.pos[1]);
    }
    EXPECT_NEAR(skin_top, p["standing_height"].get<double>(), p["height_tolerance"].get<double>());
    EXPECT_LT(top, 1.83) << "only the cap may rise above the head";
    EXPECT_NEAR(bottom, 0.0, 0.015) << "soles on the ground";
    // facing +z: the muzzle of the body's own marker, carried by bone `marker`
    const Vec3 muzzle = vec(p["muzzle"]);
    // Searches the foremost vertex (largest z) that belongs mainly to the marker bone. If none
    // does, front stays at -1 and the comparison with the muzzle fails.
    double front = -1;
    Vec3 tip{};
    for (const Vertex& v : athlete->vertices)
        if (v.weight("marker") > 0.5 && v.pos[2] > front) {
            front = v.pos[2];
            tip = v.pos;
        }
    EXPECT_NEAR(front, muzzle[2], p["muzzle_tolerance"].get<double>());
    EXPECT_NEAR(tip[0], muzzle[0], 0.02);
    EXPECT_NEAR(tip[1], muzzle[1], 0.02);
    for (const Vertex& v : athlete->vertices)
        if (v.weight("marker") > 0.5) {
            EXPECT_LT(std::abs(v.pos[0] - p["marker_centre_x"].get<double>()), 0.09)
                << "marker off its centre line";
        }
    const Vec3 mk = athlete->bone_origin("marker");
    EXPECT_NEAR(mk[0], p["marker_centre_x"].get<double>(), 0.03);
    // The bone's origin, and not just its vertices, has to be at chest height, because rotations
    // of the marker turn about this point.
    EXPECT_GT(mk[1], 1.35);
    EXPECT_LT(mk[1], 1.65);
    // the hands hold the grips at rest: right on the rear grip, left on the front one
    auto mid = [](const nlohmann::json& seg) {
        Vec3 a = vec(seg[0]), b = vec(seg[1]);
        return Vec3{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    };
    const double reach = p["grip_hand_reach"];
    EXPECT_LT(dist(athlete->bone_origin("hand_r"), mid(p["rear_grip"])), reach);
    EXPECT_LT(dist(athlete->bone_origin("hand_l"), mid(p["front_grip"])), reach);
    EXPECT_GT(athlete->bone_origin("ball_l")[2], athlete->bone_origin("foot_l")[2]) << "toes point forward";
    EXPECT_GT(athlete->bone_origin("Head")[1], p["face_height"].get<double>() - 0.15);
}

TEST_F(AthleteModel, HeadFitsInsideCapAndMask) {
    const auto& p = (*contract_json)["proportions"];
    const Vec3 c = vec(p["cap_ellipsoid"]["centre"]);
    const Vec3 ax = vec(p["cap_ellipsoid"]["semi_axes"]);
    const std::string jersey = (*contract_json)["materials"]["jersey"];
    const double lens_w = p["lens_band"]["half_width"], depth = p["lens_band"]["depth"],
                 reach = p["lens_band"]["reach"];
    // Counts the head vertices really examined. Without the final comparison, a renamed bone or
    // material would skip them all and the test would pass without having checked anything.
    int checked = 0;
    for (const Vertex& v : athlete->vertices) {
        if (v.material != jersey || v.weight("Head") < 0.5) continue;
        ++checked;
        const Vec3& q = v.pos;
        // above the cap's rim the skull is under the cap
        const double rim = p["cap_ellipsoid"]["rim_back"].get<double>() + 0.01;
        if (q[1] > rim + 0.015) {
            // The ellipsoid equation: 0 at the centre, 1 on the surface, more outside. A point
            // half a semi-axis away along x gives 0.25.
            const double e = std::pow((q[0] - c[0]) / ax[0], 2) + std::pow((q[1] - c[1]) / ax[1], 2) +
                             std::pow((q[2] - c[2]) / ax[2], 2);
            EXPECT_LT(e, 1.0) << "head pokes through the cap at " << q[0] << " " << q[1] << " " << q[2];
        }
        // the face stays behind the lens
        if (q[1] > p["lens_band"]["bottom"].get<double>() && q[1] < p["lens_band"]["top"].get<double>() &&
            std::abs(q[0]) < lens_w * 0.95) {
            // The lens curves back towards the sides, so its depth limit shrinks with |x|. In the
            // middle cos(a) is 1 and the limit is depth + reach; at 0.6 of the half width it is
            // depth + 0.8 * reach. The 0.95 bound above keeps the argument of asin inside its
            // range.
            const double a = std::asin(q[0] / lens_w);
            EXPECT_LT(q[2], depth + reach * std::cos(a)) << "face through the lens at y " << q[1];
        }
        // between the ear wings
        EXPECT_LT(std::abs(q[0]), p["ear_wing_inner_x"].get<double>())
            << "ear through the wing at y " << q[1];
        // chin behind the lower mask
        if (q[1] < p["chin_line"]["height"].get<double>() + 0.05 && std::abs(q[0]) < 0.03) {
            // Applies to a strip 6 cm wide around the centre line, up to 5 cm above the chin's
            // height.
            EXPECT_LT(q[2], p["chin_line"]["front"].get<double>());
        }
    }
    EXPECT_GT(checked, 50);
    // the mask's contact spheres sit in front of the face
    for (const auto& prop : p["head_props"])
        EXPECT_GT(vec(prop)[2], 0.0);
}

TEST_F(AthleteModel, PackAndBackPanelAreWhereTheMasksLook) {
    const auto& p = (*contract_json)["proportions"];
    const std::string jersey = (*contract_json)["materials"]["jersey"];
    // Both counts ask for more than 20 vertices in a box at the back (small z), so a few stray
    // vertices do not pass for a pack or a shirt panel. The pack is recognised by its bone, at a
    // weight above 0.8, and the panel by its material.
    int pack = 0, panel = 0;
    for (const Vertex& v : athlete->vertices) {
        if (v.weight(p["pack"]["bone"]) > 0.8 && v.pos[2] < p["pack"]["z_below"].get<double>() &&
            v.pos[1] > p["pack"]["y_from"].get<double>() && v.pos[1] < p["pack"]["y_to"].get<double>())
            ++pack;
        if (v.material == jersey && v.pos[2] < p["back_panel"]["z_below"].get<double>() &&
            v.pos[1] > p["back_panel"]["y_from"].get<double>() &&
            v.pos[1] < p["back_panel"]["y_to"].get<double>() &&
            std::abs(v.pos[0]) < p["back_panel"]["half_width"].get<double>())
            ++panel;
    }
    EXPECT_GT(pack, 20) << "no pod pack on the lower back";
    EXPECT_GT(panel, 20) << "no jersey back for the shirt print";
}

// Stands outside the fixture and loads its own model, so an athlete that fails to load does not
// affect it.
TEST(RefereeModel, HasTheBonesClipsAndStripedJersey) {
    const nlohmann::json contract_json = contract();
    ASSERT_FALSE(contract_json.is_discarded());
    LoadedModel ref;
    ASSERT_TRUE(ref.load(SOURCE + "/" + contract_json["referee_model"].get<std::string>())) << ref.error;
    for (const auto& b : contract_json["referee_bones"])
        EXPECT_TRUE(ref.joints.count(b.get<std::string>())) << "missing bone " << b;
    for (const auto& c : contract_json["referee_clips"]) {
        const tinygltf::Animation* a = ref.clip(c.get<std::string>());
        ASSERT_NE(a, nullptr) << "missing clip " << c;
        EXPECT_GT(ref.clip_length(*a), 0.15) << c; // the referees hold the frame at 0.15 s
    }
    // One textured material under any of the accepted names is enough; others may lack a texture.
    bool jersey = false;
    for (const tinygltf::Material& m : ref.model.materials)
        for (const auto& n : contract_json["referee_jersey_names"])
            if (m.name == n.get<std::string>())
                jersey = jersey || m.pbrMetallicRoughness.baseColorTexture.index >= 0;
    EXPECT_TRUE(jersey) << "no textured jersey surface for the stripes";
    // Measured over all vertices without regard to material, unlike the athlete's height.
    double top = -1;
    for (const Vertex& v : ref.vertices)
        top = std::max(top, v.pos[1]);
    EXPECT_NEAR(top, 1.8, 0.04);
}

// Checks the clip library against the athlete model. A track must have something to act on: a
// known clip, an existing bone, and a rotation track of that bone in the clip. Length and loop
// flag must agree with the model and the contract.
TEST(ArmArticulation, ReworksArmTracksOfExistingClips) {
    const nlohmann::json contract_json = contract();
    ASSERT_FALSE(contract_json.is_discarded());
    std::ifstream in(SOURCE + "/" + contract_json["arm_articulation"].get<std::string>());
    ASSERT_TRUE(in.good());
    const nlohmann::json lib = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(lib.is_discarded()) << "arm-articulation.res is not JSON";
    EXPECT_EQ(lib.value("format", ""), "velkora-clip-library");
    EXPECT_EQ(lib.value("version", 0), 1);
    LoadedModel athlete;
    ASSERT_TRUE(athlete.load(SOURCE + "/" + contract_json["model"].get<std::string>())) << athlete.error;
    ASSERT_TRUE(lib["clips"].is_array());
    EXPECT_FALSE(lib["clips"].empty());
    for (const auto& clip : lib["clips"]) {
        const std::string name = clip.value("name", "");
        ASSERT_TRUE(contract_json["clips"].contains(name)) << "articulation of an unknown clip " << name;
        const tinygltf::Animation* a = athlete.clip(name);
        ASSERT_NE(a, nullptr);
        EXPECT_NEAR(clip["length"].get<double>(), athlete.clip_length(*a), 1e-3) << name;
        EXPECT_EQ(clip["loop"].get<bool>(), contract_json["clips"][name] == "loop") << name;
        const std::set<std::string> animated = athlete.clip_bones(*a, "rotation");
        for (const auto& t : clip["tracks"]) {
            const std::string path = t["path"];
            // The bone name follows the colon: "Skeleton:hand_l" gives "hand_l". With no colon,
            // find returns npos, npos + 1 wraps to 0, and the whole path is taken as the name.
            const std::string bone = path.substr(path.find(':') + 1);
            EXPECT_TRUE(athlete.joints.count(bone)) << path;
            EXPECT_TRUE(animated.count(bone)) << name << " has no track to replace for " << bone;
            EXPECT_EQ(t["type"], "rotation");
            const auto& times = t["times"];
            const auto& values = t["values"];
            // Equal sizes have to hold before the loop, which reads values[i] for every time; at
            // least one key is needed for times.back() below.
            ASSERT_EQ(times.size(), values.size());
            ASSERT_GE(times.size(), 1u);
            for (size_t i = 0; i < times.size(); ++i) {
                if (i > 0) {
                    // Strictly increasing: two keys at the same time would leave no interval to
                    // interpolate over.
                    EXPECT_GT(times[i].get<double>(), times[i - 1].get<double>());
                }
                // The squared length of the quaternion. Rotations need unit length; (0, 0, 0.6,
                // 0.8) gives 0.36 + 0.64 = 1.
                double n = 0;
                for (int k = 0; k < 4; ++k)
                    n += values[i][k].get<double>() * values[i][k].get<double>();
                EXPECT_NEAR(n, 1.0, 1e-3);
            }
            // The small margin allows for rounding when the length was written as text.
            EXPECT_LE(times.back().get<double>(), clip["length"].get<double>() + 1e-4);
        }
    }
}

TEST(JerseyOcclusion, IsAPngImage) {
    const nlohmann::json contract_json = contract();
    std::ifstream in(SOURCE + "/" + contract_json["jersey_occlusion"].get<std::string>(), std::ios::binary);
    ASSERT_TRUE(in.good());
    // A PNG starts with 8 signature bytes, then the IHDR chunk: 4 bytes of length, 4 of type, the
    // width at offset 16 and the height at 20. Hence 24 bytes suffice. The buffer starts as zeros,
    // so a shorter file gives a size of 0 and fails.
    std::string head(24, '\0');
    in.read(head.data(), 24);
    EXPECT_EQ(head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // PNG numbers are big endian: bytes 00 00 04 00 make 1024. The cast to uint8_t comes first
    // because a plain char may be signed, and a byte from 0x80 up would then spread ones into the
    // higher bits.
    auto be32 = [&](int at) {
        return (uint32_t(uint8_t(head[at])) << 24) | (uint32_t(uint8_t(head[at + 1])) << 16) |
               (uint32_t(uint8_t(head[at + 2])) << 8) | uint32_t(uint8_t(head[at + 3]));
    };
    EXPECT_GE(be32(16), 64u);
    EXPECT_GE(be32(20), 64u);
}

} // namespace

// The lighter levels beside each model: the same skeleton, bind poses and materials, fewer
// triangles, and a surface that stays on the full one with the same skin weights.
namespace {

// Expects indexed triangle lists, where three indices make a triangle. A primitive without indices
// has -1 there, and at() throws.
int triangle_count(const tinygltf::Model& m) {
    int n = 0;
    for (const tinygltf::Mesh& mesh : m.meshes)
        for (const tinygltf::Primitive& p : mesh.primitives)
            n += int(m.accessors.at(p.indices).count / 3);
    return n;
}

// Keeps the order of the skin's joint list, unlike the set `joints`. Vertices refer to bones by
// position, so the same names in another order would be a different skeleton.
std::vector<std::string> joint_names(const LoadedModel& l) {
    std::vector<std::string> out;
    for (int j : l.model.skins.at(0).joints)
        out.push_back(l.model.nodes[j].name);
    return out;
}

// Sixteen numbers per joint, one matrix after the other in joint order.
std::vector<double> inverse_binds(const LoadedModel& l) {
    int comps = 0;
    return read_accessor(l.model, l.model.skins.at(0).inverseBindMatrices, comps);
}

// With equal weights the name first in alphabetical order wins, as the map is sorted and a later
// one must be strictly greater. The rule is the same for both models, so a tie does not depend on
// slot order.
std::string dominant_bone(const Vertex& v) {
    std::string best;
    double w = -1;
    for (const auto& [bone, x] : v.weights)
        if (x > w) best = bone, w = x;
    return best;
}

} // namespace

TEST(DetailLevels, KeepSkeletonMaterialsShapeAndWeights) {
    const nlohmann::json c = contract();
    ASSERT_FALSE(c.is_discarded());
    for (const char* key : {"model", "referee_model"}) {
        const std::string path = c[key].get<std::string>();
        LoadedModel full;
        ASSERT_TRUE(full.load(SOURCE + "/" + path)) << full.error;
        std::set<std::string> full_materials;
        for (const Vertex& v : full.vertices)
            full_materials.insert(v.material);
        // The triangle count of the level above, replaced at the end of the loop. With a full
        // model of 10000, level 1 may have 1000 to 5000; if it has 4000, level 2 may have 1000 to
        // 2000.
        int heavier = triangle_count(full.model);
        for (int level = 1; level <= 2; ++level) {
            // Cuts off the four characters of ".glb" and adds the level: "body.glb" leads to
            // "body-lod1.glb".
            const std::string file = path.substr(0, path.size() - 4) + "-lod" + std::to_string(level) + ".glb";
            SCOPED_TRACE(file);
            LoadedModel lod;
            ASSERT_TRUE(lod.load(SOURCE + "/" + file)) << lod.error;
            EXPECT_EQ(joint_names(lod), joint_names(full));
            const std::vector<double> a = inverse_binds(lod), b = inverse_binds(full);
            // Must hold before the loop, which reads both arrays with one index.
            ASSERT_EQ(a.size(), b.size());
            double bind_error = 0;
            for (size_t i = 0; i < a.size(); ++i)
                bind_error = std::max(bind_error, std::abs(a[i] - b[i]));
            EXPECT_LT(bind_error, 1e-4);
            for (const auto& bone : joint_names(full)) {
                // The inverse binds cover the skin; this compares the rest pose of the nodes,
                // which is stored separately and could differ by itself.
                const Vec3 o = lod.bone_origin(bone), p = full.bone_origin(bone);
                EXPECT_LT(dist(o, p), 1e-4) << bone;
            }
            std::set<std::string> materials;
            for (const Vertex& v : lod.vertices)
                materials.insert(v.material);
            EXPECT_EQ(materials, full_materials);
            // Each level at most half the triangles of the one above, and not a ruin.
            const int tris = triangle_count(lod.model);
            EXPECT_LE(tris * 2, heavier);
            EXPECT_GE(tris * 10, triangle_count(full.model));
            heavier = tris;
            // Every vertex weighted to one and near the full figure (a wrong frame or scale moves it by
            // metres); most are led by the same bone as the full model's nearest vertex of their
            // material (scrambled joint indices would agree on a few percent).
            double far = 0, top = 0;
            int same_bone = 0;
            for (const Vertex& v : lod.vertices) {
                top = std::max(top, v.pos[1]);
                double total = 0;
                for (const auto& [bone, w] : v.weights)
                    total += w;
                EXPECT_NEAR(total, 1.0, 0.01);
                const Vertex* nearest = nullptr;
                double d = 1e9;
                // Compares with every full vertex of the same material, so the cost is the product
                // of both vertex counts. The material condition keeps a vertex from matching a
                // nearby surface of another kind, such as gear lying on the jersey.
                for (const Vertex& f : full.vertices)
                    if (f.material == v.material && dist(f.pos, v.pos) < d) d = dist(f.pos, v.pos), nearest = &f;
                // Stops here when the full model has no vertex of this material, as `nearest` is
                // dereferenced below.
                ASSERT_NE(nearest, nullptr);
                far = std::max(far, d);
                // The comparison adds 1 or 0.
                same_bone += dominant_bone(v) == dominant_bone(*nearest);
            }
            // `far` is the worst single distance, so one vertex 15 cm away is enough to fail,
            // whereas the bone agreement is a share: 800 of 1000 vertices suffice.
            EXPECT_LT(far, 0.15);
            EXPECT_GE(same_bone, int(0.8 * double(lod.vertices.size())));
            double full_top = 0;
            for (const Vertex& v : full.vertices)
                full_top = std::max(full_top, v.pos[1]);
            // Distances alone would miss a cropped head, as the remaining vertices still lie near
            // the full model. Comparing the heights catches that.
            EXPECT_NEAR(top, full_top, 0.03);
        }
    }
}
