#pragma once
// Stand-in for the club until its component lands: the default club ("MON RAVU", 20 credits),
// always ready.
#include "shell/club_port.h"

namespace velkora {

class ClubStandIn : public ClubPort {
public:
    void setup(const std::filesystem::path& save_path) override { path = save_path; }
    bool ready() const override { return true; }
    std::string team_name() const override { return "MON RAVU"; }
    int credits() const override { return 20; }
    std::filesystem::path path;
};

} // namespace velkora
