/*
 * Adapts the online protocol's Network to the interface that Main drives. Calls forward to one
 * owned Network, and nothing is cached here, so a read shows its state at that moment. A non-null
 * sim is the sign of a match for is_match, phase and simulation_view alike.
 */
#pragma once
// The room connection of the online protocol seen through the shell's NetPort.
#include <memory>

#include "online/network.h"
#include "shell/net_port.h"

namespace velkora {

class NetworkPort : public NetPort {
public:
    NetworkPort() : net_(std::make_unique<Network>()) {}

    void tick(double dt) override { net_->tick(dt); }
    void close() override { net_->close(); }
    std::unique_ptr<SimPort> simulation_view() override;
    bool is_match() const override { return net_->sim != nullptr; }
    bool is_host() const override { return net_->host; }
    // Index 0 is the own side, here and in next_ready.
    bool own_ready() const override { return net_->ready[0]; }
    bool own_next() const override { return net_->next_ready[0]; }
    bool command(const std::string& kind, int slot, const nlohmann::json& value) override {
        return net_->command(kind, slot, value);
    }
    void set_catalogue_in_force(const nlohmann::json& catalogue) override { net_->catalogue_in_force = catalogue; }
    bool join(const MatchData& data, const std::string& address, const std::string& ticket, int port) override {
        // Every result other than JOIN_OK becomes false; the caller then reads failure() for the
        // text.
        return net_->join(data, address, ticket, port) == Network::JOIN_OK;
    }
    std::string failure() const override { return net_->failure; }
    std::string status() const override { return net_->status; }
    bool started() const override { return net_->started; }
    void clear_started() override { net_->started = false; }
    std::vector<std::string> take_notices() override;
    std::string transport() const override;
    bool handshake_done() const override { return net_->was_connected; }
    std::string phase() const override;

    // The reference is valid only while this port lives.
    Network& network() { return *net_; }

private:
    // Created in the constructor and not replaced, so the methods dereference it without a check.
    std::unique_ptr<Network> net_;
};

} // namespace velkora
