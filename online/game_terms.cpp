/*
 * Keeps the player's acceptance of the terms as a small sectioned text file. accept() writes
 * VERSION and a time, and accepted() compares the stored version with VERSION, so changing that
 * constant makes an older file count as not accepted. The overloads without a path use file() and
 * the system clock.
 */
#include "online/game_terms.h"

#include <ctime>
#include <system_error>

#include "engine/storage.h"
#include "platform/files/save_file.h"

namespace velkora {

namespace {

// Dropping "\r" as well lets a file with CRLF line ends compare equal.
std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

} // namespace

std::filesystem::path GameTerms::file() {
    return Storage::user_folder() / FILE;
}

bool GameTerms::accepted() {
    return accepted(file());
}

bool GameTerms::accept() {
    return accept(file(), static_cast<std::int64_t>(std::time(nullptr)));
}

bool GameTerms::accept(const std::filesystem::path& path, std::int64_t now) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    const std::string text = std::string("[terms]\n\nversion=\"") + VERSION + "\"\naccepted_at=" +
                             std::to_string(now) + "\n";
    return files::replace_file(path, text);
}

bool GameTerms::accepted(const std::filesystem::path& file) {
    std::string text;
    if (!files::read_text(file, text, 64 * 1024)) return false;
    std::string section;
    std::size_t at = 0;
    // The bound is inclusive and `end` is clamped to the size, so a last line without "\n" is
    // still read; `at` then becomes size + 1 and the loop ends.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = trim(text.substr(at, end - at));
        at = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = trim(line.substr(1, line.size() - 2));
            continue;
        }
        const auto eq = line.find('=');
        if (section != "terms" || eq == std::string::npos || trim(line.substr(0, eq)) != "version") continue;
        std::string value = trim(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The first `version` key of the section decides; later ones are not read.
        return value == VERSION;
    }
    return false;
}

} // namespace velkora
