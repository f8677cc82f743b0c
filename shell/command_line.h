#pragma once
// The program's own switches, read in order; a later switch of the same kind wins.
#include <string>
#include <vector>

namespace velkora {

struct CommandLine {
    std::string qa_mode;      // "--qa="
    std::string capture_path; // "--capture="
    std::string friend_link;  // "--friend="
    std::vector<std::string> friend_links; // every "--friend=" value, in order
    std::string room_path;    // "--room="
    std::string api_origin;   // "--api-origin="
    bool api_origin_given = false;
    bool qa_given = false;
    bool capture_given = false;
    bool room_given = false;
    bool safe_graphics = false;

    static CommandLine parse(const std::vector<std::string>& args);
};

} // namespace velkora
