/*
 * Connects the arena port to a Qt view that the bridge does not own and that may be deleted first.
 */
#pragma once
// The 3D arena of a running match as the frame loop drives it.
#include <QPointer>

#include "shell/arena_port.h"
#include "view3d/arena_view.h"

namespace velkora {

class Main;

class ArenaBridge : public ArenaPort {
public:
    ArenaBridge(Main& game, ArenaView* view) : game_(game), view_(view) {}
    void sync(int selected, double dt) override;
    void impact(const nlohmann::json& pos, int team, int bunker, const nlohmann::json& incoming) override;
    void power_trace(const nlohmann::json& from, const nlohmann::json& to) override;
    void reset_effects() override;
    void prepare_animation_bindings() override;
    void show_warmup_effects() override;
    void finish_warmup() override;
    bool alive() const override { return !view_.isNull(); }
    ArenaView* view() const { return view_; }

private:
    // Held by reference, so the main object must outlive the bridge.
    Main& game_;
    // Becomes null by itself when the view is destroyed; alive() and the null checks before each
    // call rely on that.
    QPointer<ArenaView> view_;
};

} // namespace velkora
