#pragma once
// The captain images kept in the preferences, one per team slot: {"player": id} or {"image":
// base64 of a small PNG/JPEG}. Cleaning the loaded table, decoding a stored picture, importing a
// photo, the active team's image for the home screen's pill, and storing a new choice.
#include <QImage>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class Main;
class PictureView;

class CaptainAvatar {
public:
    static constexpr std::size_t MAX_TEXT = 16000;  // base64 characters of a stored picture
    static constexpr int MAX_SIDE = 256;            // pixels of a stored picture
    static constexpr int STORED_ALLOCATION_MB = 1;  // decoder allocation for a stored picture
    static constexpr long long MAX_FILE = 15000000; // bytes of an imported file
    static constexpr int IMPORT_MAX_SIDE = 12000;   // pixels of an imported photo's side
    static constexpr long long IMPORT_MAX_PIXELS = 48000000;
    static constexpr int IMPORT_ALLOCATION_MB = 192; // 48 Mpx at 4 bytes
    static constexpr int IMPORT_MIN_DECODE = 768;    // side of a JPEG decoded at a reduced size
    static constexpr int JPEG_LIMIT = 12000;         // bytes of the imported JPEG

    // The sanitised table (keys: team slot ids).
    static nlohmann::json clean(const nlohmann::json& value);
    static bool valid_image_text(const std::string& text);
    // The stored picture, or a null image.
    static QImage decode(const std::string& text);

    // {"image": base64 JPEG}, or an empty map on failure.
    static nlohmann::json import_image(const std::string& path);
    // A square picture as the first JPEG of 192 (quality 85), then 160, 128, 96 pixels (quality
    // 80) that fits in `max_bytes`: {"image": base64}, or an empty map.
    static nlohmann::json fit_jpeg(const QImage& square, int max_bytes = JPEG_LIMIT);

    // The active team's captain image; never a null image.
    static QImage texture(Main& game);
    // Sets (or, with an empty map, removes) the active team's entry, saves the preferences and
    // gives the home screen's pill the new image.
    static void choose(Main& game, const nlohmann::json& choice);
    // The home screen's pill shows `texture` (when a home screen exists).
    static void refresh_home(Main& game);
    // `picture` shows `texture`; it repaints only when the image changed.
    static void show_on(Main& game, PictureView* picture);
};

} // namespace velkora
