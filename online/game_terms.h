#pragma once
// The game's terms of use on this device: the acceptance in "game-terms.cfg" (per-user folder,
// section "terms", keys `version` and `accepted_at`), the welcome overlay of a first start and the
// terms document. The overlays are built with the online screens (online/ui/terms_overlay.cpp).
#include <cstdint>
#include <filesystem>
#include <string>

namespace velkora {

class Main;

class GameTerms {
public:
    static constexpr const char* VERSION = "game-2026-10-09";
    static constexpr const char* FILE = "game-terms.cfg";
    static constexpr int WELCOME_LAYER = 100;
    static constexpr int DOCUMENT_LAYER = 101;
    static constexpr const char* WELCOME_GROUP = "game_welcome";
    static constexpr const char* DOCUMENT_GROUP = "game_document";

    // Always the per-user folder, also when VELKORA_TEST_DATA names another folder.
    static std::filesystem::path file();
    // True when the file holds the current version.
    static bool accepted();
    static bool accepted(const std::filesystem::path& file);
    // Records the acceptance of VERSION at `now` (Unix seconds); false when it could not be saved.
    static bool accept(const std::filesystem::path& file, std::int64_t now);
    static bool accept();

    // The welcome overlay: nothing when the terms are accepted or a test mode runs.
    static void show(Main& game);
    // The overlay itself, whatever the file says (the "welcome" test mode).
    static void welcome(Main& game);
    // The terms document, above the welcome overlay.
    static void show_document(Main& game);
};

} // namespace velkora
