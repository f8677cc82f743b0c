/*
 * Works out the folder for save files from environment variables, creates it, and fills in files
 * that the installation supplies. A test folder takes priority and is returned before any copying,
 * so test runs start without the shipped files.
 */
#include "engine/storage.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/data.h"

namespace velkora {
namespace fs = std::filesystem;

namespace {
// An unset variable and one set to nothing both come back empty, so callers need a single check.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
} // namespace

bool Storage::test_data_active() { return !env("VELKORA_TEST_DATA").empty(); }

fs::path Storage::user_folder() {
#if defined(_WIN32)
    std::string base = env("APPDATA");
    if (base.empty()) base = ".";
    return fs::absolute(fs::path(base) / "Velkora Ravu");
#else
    std::string base = env("XDG_DATA_HOME");
    if (base.empty()) {
        std::string home = env("HOME");
        base = home.empty() ? std::string(".") : home + "/.local/share";
    }
    return fs::absolute(fs::path(base) / "velkora-ravu");
#endif
}

fs::path Storage::folder() {
    std::error_code ec;
    const std::string test = env("VELKORA_TEST_DATA");
    fs::path dir = test.empty() ? user_folder() : fs::absolute(fs::path(test), ec);
    fs::create_directories(dir, ec);
    if (!test.empty()) return dir;

    fs::path exe = executable_dir();
    // An executable inside a folder named runtime has its shipped files one level up.
    if (exe.filename() == "runtime") exe = exe.parent_path();
    for (const char* name : {"ravu.json", "profil.json", "strategies.json", "layouts-personnels.json"}) {
        const fs::path mine = dir / name;
        const fs::path shipped = exe / name;
        // A file already in the folder is left alone, which keeps the player's saves.
        if (!fs::exists(mine, ec) && fs::is_regular_file(shipped, ec)) {
            fs::copy_file(shipped, mine, fs::copy_options::skip_existing, ec); // a failed copy is ignored
        }
    }
    return dir;
}

} // namespace velkora
