#pragma once
// A model file parsed once per process: its node tree, meshes (one surface per primitive, with its
// material), skeleton, skins and clips. `instantiate` builds a fresh node tree that shares the
// meshes, materials and the clip library with every other instance.
//
// Instance layout: the root node (the file's name) holds, first, a clip player "AnimationPlayer"
// with the file's clips (when it has any), then the file's scene nodes. The node that parents the
// root joints becomes a Skeleton (keeping its name, so track paths read "<that name>:<bone>");
// joints become its bones; a mesh node becomes a node with one MeshSurface child per primitive.
// Nodes hanging under a joint hang on a BoneAttachment of that bone.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/clip_library.h"
#include "platform/render/clip_player.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/skeleton.h"
#include "platform/render/skin.h"

namespace velkora::render {

class SkinnedModel {
public:
    struct Surface {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
    };
    struct MeshSpec {
        std::string name;
        std::vector<Surface> surfaces;
    };
    struct NodeSpec {
        std::string name;
        BonePose transform;
        std::vector<int> children;
        int mesh = -1;
        int skin = -1;
        int bone = -1; // a joint: its bone index
    };
    struct BoneSpec {
        std::string name;
        int parent = -1;
        BonePose rest;
    };

    std::string path;
    std::string name;
    std::vector<NodeSpec> nodes;
    std::vector<int> roots;
    // The node made into the skeleton; −1 with bones means a new "Skeleton" node at the top.
    int skeleton_node = -1;
    std::string skeleton_name = "Skeleton";
    std::vector<BoneSpec> bones; // parents before children
    std::vector<std::shared_ptr<const SkinData>> skins;
    std::vector<MeshSpec> meshes;
    std::shared_ptr<ClipLibrary> clips = std::make_shared<ClipLibrary>();

    std::unique_ptr<Node> instantiate() const;
};

// Makes the surfaces of `lighter` (a reduced copy of the same figure: same skeleton, mesh and
// material names) a level of detail of the model's surfaces of the same mesh and material name,
// drawn below `below_pixels` (Mesh::levels). Joint indices are carried over by bone name. False,
// with nothing added and a French message in `error`, when a joint or a bind pose differs.
bool add_detail_level(const SkinnedModel& model, const SkinnedModel& lighter, float below_pixels,
                      std::string* error = nullptr);

// The first skeleton and the first clip player of a depth-first walk (the node itself first,
// then its children in order).
Skeleton* first_skeleton(Node* node);
ClipPlayer* first_clip_player(Node* node);

} // namespace velkora::render
