/*
 * Forwards the career's calls to the main object and keeps no copy, so the references returned
 * show its current data.
 */
#include "shell/career_shell.h"

#include "shell/main.h"

namespace velkora {

Ravu& CareerShell::club() {
    return game_.ravu;
}
const nlohmann::json& CareerShell::layouts() const {
    return game_.data.layouts;
}
const nlohmann::json& CareerShell::league_layout_order() const {
    return game_.league_layout_order;
}
void CareerShell::select_layout(int index) {
    game_.selected_layout = index;
}
void CareerShell::toast(const std::string& text) {
    game_.toast(text);
}

} // namespace velkora
