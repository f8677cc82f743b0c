#pragma once
// What the frame loop calls on the match screen's parts: the touch match screen, its field
// overlay and the tutorial. Each may be absent; the match screen issue provides them.
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class Tutorial;

class MatchScreenPort {
public:
    virtual ~MatchScreenPort() = default;
    virtual void build_controls(const std::string& phase) = 0; // build_sidebar
    virtual void refresh() = 0;                                // refresh_ui during a match
    virtual void reorder_cards() {}                            // reorder_field_cards
    virtual void overlay_redraw() {}
    virtual void overlay_player_impact(const nlohmann::json& /*pos*/) {}
    virtual void load_strategy(int /*index*/) {}
    virtual void show_result() {}
    virtual bool issue(const std::string& /*kind*/, int /*slot*/) { return false; }
    virtual void select_player(int /*slot*/) {}
    virtual void tutorial_before_frame() {}
    virtual void tutorial_point_ended() {}
    virtual bool has_tutorial() const { return false; }
    // The tutorial layer of a tutorial match (`training`), created by add_tutorial.
    virtual Tutorial* training() const { return nullptr; }
    virtual void add_tutorial() {}
    virtual void cancel_live_pointer() {}
    virtual void cancel_pending_tap() {} // the field overlay's pending tap
};

} // namespace velkora
