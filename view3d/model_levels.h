#pragma once
// The body models with their lighter levels: "<name>-lod1.glb" and "<name>-lod2.glb" beside the
// model, made from it by the asset tools, drawn when a figure stands small on screen.
#include <memory>
#include <string>

#include "platform/render/skinned_model.h"

namespace velkora {

struct ModelLevels {
    // Projected standing height (pixels) below which each lighter level is drawn.
    static constexpr float LEVEL_1_BELOW = 200.0f;
    static constexpr float LEVEL_2_BELOW = 90.0f;
    static constexpr float STANDING_HEIGHT = 1.8f; // the model's standing height, model metres

    // The file of a level beside the model (level 0 is the model itself).
    static std::string level_path(const std::string& model_path, int level);
    // The model (relative to the data folder), with every level found beside it attached once per
    // process. A missing or mismatched level is left out: the figure then keeps the full mesh.
    static std::shared_ptr<const render::SkinnedModel> load(const std::string& model, std::string* error = nullptr);
};

} // namespace velkora
