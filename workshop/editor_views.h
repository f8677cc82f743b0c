#pragma once
// The workshop's two 3D views: the whole layout seen from above (orthographic, 36.9 m across,
// no figures) and one obstacle of a placing tool on a plain stage.
#include <nlohmann/json.hpp>

#include "platform/render/render_view.h"

namespace velkora {

class Arena;
void place_logical(QWidget* w, const QRectF& rect);
class MatchData;

// The offscreen platform has no OpenGL: there a 3D view stays a hidden window of its own, since a
// GL child would break the page's drawing. The view is created in `holder`'s place (or inside it)
// and freed with it.
template <class View, class... Args> View* place_view(QWidget* holder, const QRectF& rect, Args&&... args);
bool views_detached();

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

template <class View, class... Args> View* place_view(QWidget* holder, const QRectF& rect, Args&&... args) {
    const bool detached = views_detached();
    auto* view = new View(detached ? nullptr : holder, std::forward<Args>(args)...);
    if (detached) {
        view->resize(rect.size().toSize());
        QObject::connect(holder, &QObject::destroyed, view, [view] { view->deleteLater(); });
    } else {
        place_logical(view, rect);
        view->show();
    }
    return view;
}

} // namespace velkora
