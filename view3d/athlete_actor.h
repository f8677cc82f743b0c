#pragma once
// The record of one match figure. The arena makes the figure slot (root, slot marks, cue nodes);
// the body model, its clip players and gear join it when the athlete builder is in place.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/render/node.h"

namespace velkora {

struct AthleteActor {
    int id = 0;
    int team = 0;
    std::string kit;                                // team colour text
    nlohmann::json look = nlohmann::json::object(); // the figure's PlayerLook
    double visual_scale = 1.5;

    render::Node* root = nullptr;     // placed and turned by the arena each frame
    render::Node* body = nullptr;     // between root and model (scale, lean)
    render::Node* ring = nullptr;     // slot mark under the feet, width 0.045
    render::Node* selected = nullptr; // selection mark, width 0.1, "ff850d"
    render::Node* selection_veil = nullptr;
    render::Node* selection_shell = nullptr;
    render::Node* power_ring = nullptr;
    render::Node* aura = nullptr;
    std::vector<render::Node*> sparks; // the aura's ten sparks

    // Per-frame memory of the arena.
    double yaw = 0.0;
    bool has_yaw = false;
    bool was_airborne = false;
    bool was_sliding = false;
    double reload_progress = -1.0;
};

} // namespace velkora
