#pragma once
// The main object as the career's round layouts see it.
#include "ravu/shell_services.h"

namespace velkora {

class Main;

class CareerShell : public ShellServices {
public:
    explicit CareerShell(Main& game) : game_(game) {}
    Ravu& club() override;
    const nlohmann::json& layouts() const override;
    const nlohmann::json& league_layout_order() const override;
    void select_layout(int index) override;
    void toast(const std::string& text) override;

private:
    Main& game_;
};

} // namespace velkora
