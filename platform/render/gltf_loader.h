#pragma once
// Reads glTF binary files (.glb) with tinygltf into SkinnedModel records: meshes with normals,
// two UV sets, colours, joints and weights; metallic-roughness materials with their colour
// texture; one skeleton from the skins' joints; every animation as a clip whose tracks are named
// "<skeleton node>:<bone>" and hold full local poses (clips come with no loop: callers set it).
#include <memory>
#include <string>

#include "platform/render/skinned_model.h"

namespace velkora::render {

class GltfLoader {
public:
    // Parsed once per process and shared; null with a French message in `error` when the file is
    // missing or unreadable (a failed file is tried again at the next call).
    static std::shared_ptr<const SkinnedModel> load(const std::string& path, std::string* error = nullptr);
    // Parses without the cache.
    static std::shared_ptr<SkinnedModel> parse(const std::string& path, std::string* error = nullptr);
};

} // namespace velkora::render
