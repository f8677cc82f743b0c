// The plan picker and the cancel marks beside the plan buttons of the preparation row.
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

void Main::show_strategy_picker() {}

MenuButton* Main::add_plan_cancel(QWidget*, MenuButton*, int, const std::string&, const QPointF&, const QSizeF&) {
    return nullptr;
}

void Main::refresh_plan_action(MenuButton*, int, const std::string&) {}

} // namespace velkora
