#pragma once
// What the shell needs of the strategy book at start-up.
#include <filesystem>

namespace velkora {

class StrategyPort {
public:
    virtual ~StrategyPort() = default;
    virtual void setup(const std::filesystem::path& path) = 0;
};

} // namespace velkora
