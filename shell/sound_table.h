#pragma once
// The program's sound table: every effect and voice line by key, and the file it loads from.
// Header only, so the asset tests read the same constant.
#include <array>
#include <string>
#include <string_view>

namespace velkora {

inline constexpr std::array<const char*, 46> SOUND_KEYS = {
    "voice_kill_1", "voice_kill_2", "voice_kill_3", "voice_kill_4", "voice_kill_5",
    "voice_lost_1", "voice_lost_2", "voice_lost_3", "voice_lost_4", "voice_lost_5",
    "voice_push", "voice_solid", "voice_celebrate",
    "voice_reload", "voice_advance", "voice_request", "voice_cover", "voice_captain",
    "voice_position_snake", "voice_position_dorito", "voice_position_central",
    "voice_position_snake1", "voice_position_snake2", "voice_position_snake3", "voice_position_snake4",
    "voice_position_snake5", "voice_position_snake50",
    "voice_position_dorito1", "voice_position_dorito2", "voice_position_dorito3", "voice_position_dorito4",
    "voice_position_dorito5", "voice_position_dorito50",
    "voice_out", "voice_towel", "three_seconds",
    "countdown_beep", "start_beep", "loader_empty", "tir", "impact", "clic", "bip", "depart", "buzzer",
    "victoire",
};

// "assets/" + key + ".wav", except the countdown voice.
inline std::string sound_file(std::string_view key) {
    if (key == "three_seconds") return "assets/voice_three_seconds.wav";
    return "assets/" + std::string(key) + ".wav";
}

// Voice lines (and the countdown voice) against short effects.
inline bool is_voice_key(std::string_view key) {
    return key.substr(0, 6) == "voice_" || key == "three_seconds";
}

struct MusicTrack {
    const char* context;
    const char* file;
};

inline constexpr std::array<MusicTrack, 6> TRACKS = {{
    {"home", "assets/menu_music.wav"},
    {"league", "assets/music-league.ogg"},
    {"friendly", "assets/music-friendly.ogg"},
    {"online", "assets/music-online.ogg"},
    {"shop", "assets/music-shop.ogg"},
    {"inventory", "assets/music-inventory.ogg"},
}};

} // namespace velkora
