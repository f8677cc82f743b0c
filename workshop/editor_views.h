#pragma once
// The workshop's two 3D views: the whole layout seen from above (orthographic, 36.9 m across,
// no figures) and one obstacle of a placing tool on a plain stage.
#include <nlohmann/json.hpp>

#include "platform/render/render_view.h"

namespace velkora {

class Arena;
class MatchData;

class LayoutPreview3d : public render::RenderView {
public:
    static constexpr float VIEW_WIDTH = 36.9f;
    // Builds the arena of `layout` at once, as it is (neither checked nor prepared).
    LayoutPreview3d(QWidget* parent, const MatchData& shell, const nlohmann::json& layout);
    Arena& arena() { return *arena_; }

private:
    Arena* arena_;
};

class ObstaclePreview : public render::RenderView {
public:
    // A view that takes no input, with the tool's obstacle at its default size at the origin.
    ObstaclePreview(QWidget* parent, const std::string& tool);
    Arena& arena() { return *arena_; }

private:
    Arena* arena_;
};

} // namespace velkora
