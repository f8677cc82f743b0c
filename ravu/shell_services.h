#pragma once
// What the career's round layouts need of the application shell: the club, the layout list and its
// selection, the league layout order of the remote configuration, and a notice line.
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class Ravu;

class ShellServices {
public:
    virtual ~ShellServices() = default;
    virtual Ravu& club() = 0;
    // The shell's `data.layouts`: FieldLayout records read for `id`, `nom` and `official`.
    virtual const nlohmann::json& layouts() const = 0;
    // Layout ids of the remote configuration, in the order league rounds take them (may be empty).
    virtual const nlohmann::json& league_layout_order() const = 0;
    virtual void select_layout(int index) = 0;
    virtual void toast(const std::string& text) = 0;
};

} // namespace velkora
