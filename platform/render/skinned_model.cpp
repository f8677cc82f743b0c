/*
 * Turns the flat node, bone and mesh specs into a live node tree by a recursive walk from the
 * roots, and binds skins in a second pass over the mesh nodes noted on the way. Separately, it
 * matches a lighter model's surfaces to a full model's by name, rewrites their joint indices and
 * appends them as detail levels. Two depth-first searches find the skeleton and the clip player in
 * a built tree.
 */
#include "platform/render/skinned_model.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "platform/render/bone_attachment.h"
#include "platform/render/mesh_surface.h"

namespace velkora::render {

std::unique_ptr<Node> SkinnedModel::instantiate() const {
    auto root = std::make_unique<Node>(name);
    if (clips && clips->size() > 0) root->add_new<ClipPlayer>("AnimationPlayer")->set_library(clips);

    Skeleton* skeleton = nullptr;
    // Besides adding the bones, this sets `skeleton`, which the walk below tests before it hangs
    // anything on a bone.
    auto fill_bones = [&](Skeleton& s) {
        for (const auto& b : bones) s.add_bone(b.name, b.parent, b.rest);
        skeleton = &s;
    };
    // With bones but no node to hold them, the skeleton goes directly under the root before the
    // walk, so every joint met later can already take attachments.
    if (skeleton_node < 0 && !bones.empty()) fill_bones(*root->add_new<Skeleton>(skeleton_name));

    struct PendingSkin {
        Node* mesh_node;
        int skin;
    };
    std::vector<PendingSkin> pending;
    std::map<int, BoneAttachment*> attachments;

    std::function<void(int, Node*)> build = [&](int i, Node* parent) {
        const NodeSpec& entry = nodes[std::size_t(i)];
        // A joint makes no node of its own. Given a hand joint with a finger joint and a sword
        // node as children, the finger is walked with the same parent, while the sword is built
        // under the attachment for the hand's bone. If no skeleton exists yet, both kinds of child
        // fall back to the parent passed in.
        if (entry.bone >= 0) {
            for (int c : entry.children) {
                if (nodes[std::size_t(c)].bone >= 0 || !skeleton) {
                    build(c, parent);
                    continue;
                }
                // The reference points into the map, so a newly made attachment is stored there
                // and later children of the same bone reuse it.
                BoneAttachment*& holder = attachments[entry.bone];
                if (!holder) holder = skeleton->add_new<BoneAttachment>(skeleton, entry.bone, entry.name);
                build(c, holder);
            }
            return;
        }
        Node* n = nullptr;
        if (i == skeleton_node) {
            auto* s = parent->add_new<Skeleton>(entry.name);
            // Must run before the children are built, because joints below this node need
            // `skeleton` to be set.
            fill_bones(*s);
            n = s;
        } else {
            n = parent->add_new<Node>(entry.name);
        }
        n->position = entry.transform.position;
        n->rotation = entry.transform.rotation;
        n->scale = entry.transform.scale;
        if (entry.mesh >= 0 && std::size_t(entry.mesh) < meshes.size()) {
            const MeshSpec& m = meshes[std::size_t(entry.mesh)];
            for (std::size_t s = 0; s < m.surfaces.size(); ++s)
                n->add_new<MeshSurface>(m.surfaces[s].mesh, m.surfaces[s].material, int(s));
            // Only noted for now, since the walk may reach this mesh node before the skeleton
            // node.
            if (entry.skin >= 0) pending.push_back({n, entry.skin});
        }
        for (int c : entry.children) build(c, n);
    };
    for (int r : roots) build(r, root.get());

    // Skins bind once the skeleton exists, wherever the mesh node sits in the file's tree.
    for (const auto& p : pending) {
        // A skin index past the end leaves the surfaces unskinned instead of failing the whole
        // instance.
        if (!skeleton || std::size_t(p.skin) >= skins.size()) continue;
        // One Skin serves all surfaces of the mesh node, so they share one palette and it is
        // recomputed once per pose change.
        auto skin = std::make_shared<Skin>(skins[std::size_t(p.skin)], skeleton);
        for (auto* surface : MeshSurface::surfaces_of(*p.mesh_node)) surface->skin = skin;
    }
    return root;
}

Skeleton* first_skeleton(Node* node) {
    if (!node) return nullptr;
    if (auto* s = dynamic_cast<Skeleton*>(node)) return s;
    for (const auto& c : node->children())
        if (auto* s = first_skeleton(c.get())) return s;
    return nullptr;
}

ClipPlayer* first_clip_player(Node* node) {
    if (!node) return nullptr;
    if (auto* p = dynamic_cast<ClipPlayer*>(node)) return p;
    for (const auto& c : node->children())
        if (auto* p = first_clip_player(c.get())) return p;
    return nullptr;
}

} // namespace velkora::render

namespace velkora::render {

namespace {
// Compares element by element with an absolute tolerance: 0.5 against 0.50005 passes, 0.5 against
// 0.5002 does not.
bool same_pose(const QMatrix4x4& a, const QMatrix4x4& b) {
    for (int i = 0; i < 16; ++i)
        if (std::abs(a.constData()[i] - b.constData()[i]) > 1e-4f) return false;
    return true;
}

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}
} // namespace

// Works in two phases: everything is checked and collected in `pairs` first, and only then are
// levels attached, so a refusal midway leaves the model untouched. Although `model` is const, its
// meshes are changed through their shared pointers, so every instance that shares them gets the
// new level.
bool add_detail_level(const SkinnedModel& model, const SkinnedModel& lighter, float below_pixels,
                      std::string* error) {
    if (model.skins.size() != 1 || lighter.skins.size() != 1)
        return fail(error, "Niveau de détail refusé : un seul squelette attendu.");
    const SkinData& skin = *model.skins[0];
    const SkinData& light = *lighter.skins[0];
    // Joint of the lighter file → joint of the model, with the same bind pose.
    std::vector<int> joint_map(light.joints.size(), -1);
    // With lighter joints {hip, hand} and model joints {hip, arm, hand}, the map becomes {0, 2}.
    // Extra joints in the model are allowed; an extra joint in the lighter file is refused.
    for (std::size_t j = 0; j < light.joints.size(); ++j) {
        const auto it = std::find(skin.joints.begin(), skin.joints.end(), light.joints[j]);
        if (it == skin.joints.end())
            return fail(error, "Niveau de détail refusé : os « " + light.joints[j] + " » inconnu.");
        const auto k = std::size_t(it - skin.joints.begin());
        // Both skins must hold one inverse bind matrix per joint, as they are indexed by joint
        // position here.
        if (!same_pose(light.inverse_binds[j], skin.inverse_binds[k]))
            return fail(error, "Niveau de détail refusé : pose de l’os « " + light.joints[j] + " » différente.");
        joint_map[j] = int(k);
    }
    struct Pair {
        Mesh* full;
        std::shared_ptr<Mesh> level;
    };
    std::vector<Pair> pairs;
    for (const auto& mesh_entry : model.meshes) {
        const auto other = std::find_if(lighter.meshes.begin(), lighter.meshes.end(),
                                        [&](const SkinnedModel::MeshSpec& m) { return m.name == mesh_entry.name; });
        if (other == lighter.meshes.end()) continue;
        for (const auto& surface : mesh_entry.surfaces) {
            if (!surface.material) continue;
            for (const auto& candidate : other->surfaces) {
                if (!candidate.material || candidate.material->name != surface.material->name) continue;
                // Works on a copy, so the lighter model's own mesh keeps its original joint
                // numbering.
                MeshData data = candidate.mesh->data();
                for (auto& joints : data.joints)
                    for (int c = 0; c < 4; ++c) {
                        const int j = int(joints[c]);
                        if (j < 0 || std::size_t(j) >= joint_map.size())
                            return fail(error, "Niveau de détail refusé : indice d’os hors du squelette.");
                        joints[c] = float(joint_map[std::size_t(j)]);
                    }
                pairs.push_back({surface.mesh.get(), std::make_shared<Mesh>(std::move(data))});
                // The first candidate with the same material name wins, so one call adds at most
                // one level per surface.
                break;
            }
        }
    }
    // Having no pairs still counts as success: meshes or materials without a counterpart are
    // skipped, not refused.
    for (auto& p : pairs)
        p.full->levels.push_back({std::move(p.level), below_pixels});
    return true;
}

} // namespace velkora::render
