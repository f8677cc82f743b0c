#pragma once
// What the shell needs of the club object.
#include <filesystem>
#include <string>

namespace velkora {

class ClubPort {
public:
    virtual ~ClubPort() = default;
    // Reads "ravu.json" (or its backup); a missing or invalid save leaves the default club.
    virtual void setup(const std::filesystem::path& save_path) = 0;
    // Five distinct owned, known and available starters.
    virtual bool ready() const = 0;
    virtual std::string team_name() const = 0;
    virtual int credits() const = 0;
};

} // namespace velkora
