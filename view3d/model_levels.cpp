/*
 * Loads a model through the shared loader and, the first time a model object is seen, hangs on it
 * the lighter files that lie beside it.
 */
#include "view3d/model_levels.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "engine/data.h"
#include "platform/render/gltf_loader.h"

namespace velkora {

std::string ModelLevels::level_path(const std::string& model_path, int level) {
    if (level <= 0) return model_path;
    const std::filesystem::path p(model_path);
    // "models/a.glb" at level 2 becomes "models/a-lod2.glb"; folder and extension are kept.
    return (p.parent_path() / (p.stem().string() + "-lod" + std::to_string(level) + p.extension().string()))
        .string();
}

std::shared_ptr<const render::SkinnedModel> ModelLevels::load(const std::string& model, std::string* error) {
    const std::string path = MatchData::resolve(model).string();
    auto full = render::GltfLoader::load(path, error);
    if (!full) return full;
    static std::set<const render::SkinnedModel*> dressed;
    // The insert succeeds once per pointer, so a later load that yields the same object returns
    // here before its levels could be attached twice.
    if (!dressed.insert(full.get()).second) return full;
    const float below[] = {LEVEL_1_BELOW, LEVEL_2_BELOW};
    for (int level = 1; level <= 2; ++level) {
        const std::string file = level_path(path, level);
        if (!std::filesystem::exists(file)) continue;
        std::string why;
        auto lighter = render::GltfLoader::parse(file, &why);
        if (!lighter || !render::add_detail_level(*full, *lighter, below[level - 1], &why))
            std::fprintf(stderr, "%s: %s\n", file.c_str(), why.c_str());
    }
    return full;
}

} // namespace velkora
