/*
 * Measures the nesting of JSON text with a flat scan, without recursion, and only passes text
 * within the bound to nlohmann::json.
 */
#include "platform/files/json_text.h"

namespace velkora::files {

std::size_t too_deep_at(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Skips the escaped character, so an escaped quote does not end the string and
            // brackets after it stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

nlohmann::json parse_json(std::string_view text, int max_depth) {
    if (too_deep_at(text, max_depth) != std::string_view::npos)
        return nlohmann::json(nlohmann::json::value_t::discarded);
    // With exceptions off, a syntax error also comes back as a discarded value.
    return nlohmann::json::parse(text, nullptr, false);
}

} // namespace velkora::files
