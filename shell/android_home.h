#pragma once
// Asks Android to pin the game's shortcut to the home screen, at most once unprompted: the
// first-launch offer stops asking once Android has shown its confirmation.
#include <filesystem>
#include <string>

namespace velkora {

class AndroidBridge;

class AndroidHome {
public:
    static constexpr const char* CLASS_NAME = "com.vorizovizur.HomeShortcut";

    // A French status text, or "" when nothing was asked (no Android bridge, or the first-launch
    // offer after an accepted request).
    static std::string request(bool first_launch = false);
    static std::string request(bool first_launch, AndroidBridge* bridge, const std::filesystem::path& record);
    // "home-shortcut.cfg" in the user data folder.
    static std::filesystem::path record_path();
    static bool offered(const std::filesystem::path& record);
};

} // namespace velkora
