#pragma once
// The match connection of an online match, as far as the shell's frame loop and preferences see
// it; the online protocol provides the real one.
namespace velkora {

class NetPort {
public:
    virtual ~NetPort() = default;
    // Ticks the connection once per frame, before the main object's own frame work.
    virtual void tick(double dt) = 0;
    virtual void close() = 0;
};

} // namespace velkora
