#pragma once
// The Android runtime bridge: reaches the game's own platform classes and calls them with the
// current activity. The Android start-up installs one; the desktop builds have none.
#include <string>

namespace velkora {

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;
    // False when the platform class cannot be reached.
    virtual bool reach(const std::string& class_name) = 0;
    // Calls the class's static `method` with the current activity; its text answer.
    virtual std::string call_with_activity(const std::string& class_name, const std::string& method) = 0;

    // The bridge of this run, or null (always null off Android).
    static AndroidBridge* current();
    static void install(AndroidBridge* bridge);
};

} // namespace velkora
