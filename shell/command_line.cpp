/*
 * Sorts the arguments into fields by prefix; an argument that matches no switch is skipped without
 * an error.
 */
#include "shell/command_line.h"

namespace velkora {

namespace {
// The prefix must sit at the very start of arg. "--qa=" with nothing after it still sets given,
// with an empty value, which tells it apart from an absent switch.
bool take(const std::string& arg, const char* prefix, std::string& into, bool& given) {
    const std::string p(prefix);
    if (arg.rfind(p, 0) != 0) return false;
    into = arg.substr(p.size());
    given = true;
    return true;
}
} // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine c;
    bool friend_given = false;
    for (const std::string& a : args) {
        if (take(a, "--qa=", c.qa_mode, c.qa_given)) continue;
        if (take(a, "--capture=", c.capture_path, c.capture_given)) continue;
        if (take(a, "--room=", c.room_path, c.room_given)) continue;
        if (take(a, "--friend=", c.friend_link, friend_given)) {
            c.friend_links.push_back(c.friend_link);
            continue;
        }
        if (take(a, "--api-origin=", c.api_origin, c.api_origin_given)) continue;
        if (a == "--safe-graphics") c.safe_graphics = true;
    }
    return c;
}

} // namespace velkora
