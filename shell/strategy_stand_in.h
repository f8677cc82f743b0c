#pragma once
// Stand-in for the strategy book until its component lands: it only remembers its path.
#include "shell/strategy_port.h"

namespace velkora {

class StrategyStandIn : public StrategyPort {
public:
    void setup(const std::filesystem::path& p) override { path = p; }
    std::filesystem::path path;
};

} // namespace velkora
