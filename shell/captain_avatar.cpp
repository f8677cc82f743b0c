/*
 * Turns a team's avatar entry into a picture, and a photo into an entry. An imported file is read
 * as a square, shrunk to a small JPEG and kept as base64 text; clean() lets such text through only
 * if it passes the checks and decodes. texture() tries the stored picture, then the chosen player,
 * then the captain, then the first usable player. choose() changes the table, saves it, then
 * refreshes the home screen.
 */
#include "shell/captain_avatar.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <filesystem>
#include <system_error>

#include "platform/image/image_io.h"
#include "platform/image/lanczos.h"
#include "shell/main.h"
#include "shell/picture_view.h"
#include "shell/portrait_atlas.h"

namespace velkora {

namespace {

using nlohmann::json;

// The one decoded picture, found by the digest of its text.
struct Cache {
    // Compared in place of the whole text, which can run to 16000 characters.
    QByteArray digest;
    QImage image;
};

Cache& cache() {
    static Cache c;
    return c;
}

const json& entry_of(const Main& game) {
    // Static because the function returns a reference: the empty object has to outlive the call.
    static const json none = json::object();
    const json& table = game.captain_avatars;
    if (!table.is_object()) return none;
    const auto it = table.find(game.ravu.active_team);
    return it != table.end() && it->is_object() ? *it : none;
}

std::string text_at(const json& record, const char* key) {
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

bool CaptainAvatar::valid_image_text(const std::string& text) {
    // The cheap tests come before the decode: length, whole groups of four characters, then the
    // base64 form of the PNG or JPEG signature. For example "/9j/" stands for the bytes FF D8 FF.
    if (text.size() > MAX_TEXT || text.size() % 4 != 0) return false;
    if (text.rfind("iVBORw0KGgo", 0) != 0 && text.rfind("/9j/", 0) != 0) return false;
    std::size_t pad = 0;
    for (const char c : text) {
        if (c == '=') {
            ++pad;
            continue;
        }
        const bool b64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '+' || c == '/';
        // Once a '=' has been seen only further '=' may follow, so "ab=c" is refused while "abc="
        // passes this loop.
        if (!b64 || pad > 0) return false;
    }
    if (pad > 2) return false;
    // Well-formed text is not enough; the picture must also decode within the size limits.
    return !decode(text).isNull();
}

QImage CaptainAvatar::decode(const std::string& text) {
    QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(text));
    if (bytes.size() < 8) return {};
    // The format comes from the bytes themselves: FF D8 means JPEG, and anything else is handed to
    // the reader as PNG.
    const bool jpeg =
        static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    ImageIo::Limits limits;
    limits.max_side = MAX_SIDE;
    limits.max_pixels = static_cast<long long>(MAX_SIDE) * MAX_SIDE;
    limits.allocation_mb = STORED_ALLOCATION_MB;
    return ImageIo::read(&buffer, limits, jpeg ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("png"));
}

json CaptainAvatar::clean(const json& value) {
    json out = json::object();
    if (!value.is_object()) return out;
    for (const auto& [key, entry] : value.items()) {
        if (!entry.is_object()) continue;
        // A player entry wins when both keys are present. The entry is rebuilt with that single
        // key, so other keys are dropped. Whether the club has the player is checked later, in
        // texture().
        if (entry.contains("player") && entry["player"].is_string()) {
            out[key] = {{"player", entry["player"]}};
        } else if (entry.contains("image") && entry["image"].is_string() &&
                   valid_image_text(entry["image"].get<std::string>())) {
            out[key] = {{"image", entry["image"]}};
        }
    }
    return out;
}

json CaptainAvatar::fit_jpeg(const QImage& square, int max_bytes) {
    if (square.isNull()) return json::object();
    // Tried from the largest down, and the first that fits is kept: with 13000 bytes at 192 pixels
    // and 9000 at 160, the 160 version is stored. The default limit of 12000 bytes gives exactly
    // 16000 base64 characters, the most valid_image_text() accepts.
    const struct {
        int side;
        int quality;
    } steps[] = {{192, 85}, {160, 80}, {128, 80}, {96, 80}};
    for (const auto& s : steps) {
        const QByteArray bytes = ImageIo::jpeg(Lanczos::resize(square, s.side, s.side), s.quality);
        if (!bytes.isEmpty() && bytes.size() <= max_bytes) return {{"image", bytes.toBase64().toStdString()}};
    }
    return json::object();
}

json CaptainAvatar::import_image(const std::string& path) {
    // The size on disk first: nothing is read from a file that is too large.
    std::error_code ec;
    const std::filesystem::path file(path);
    if (path.empty() || !std::filesystem::is_regular_file(file, ec)) return json::object();
    // The error code form does not throw, so a file that disappears after the test above gives an
    // empty result.
    const auto bytes = std::filesystem::file_size(file, ec);
    if (ec || bytes == 0 || bytes > static_cast<std::uintmax_t>(MAX_FILE)) return json::object();
    QFile in(QString::fromStdString(path));
    if (!in.open(QIODevice::ReadOnly)) return json::object();
    ImageIo::Limits limits;
    limits.max_side = IMPORT_MAX_SIDE;
    limits.max_pixels = IMPORT_MAX_PIXELS;
    limits.allocation_mb = IMPORT_ALLOCATION_MB;
    limits.formats = {"png", "jpeg", "webp"};
    const QImage square = ImageIo::read_square(&in, limits, IMPORT_MIN_DECODE);
    if (square.isNull() || square.width() < 1) return json::object();
    return fit_jpeg(square);
}

QImage CaptainAvatar::texture(Main& game) {
    const json& entry = entry_of(game);
    const std::string image = text_at(entry, "image");
    if (!image.empty()) {
        const QByteArray digest =
            QCryptographicHash::hash(QByteArray::fromStdString(image), QCryptographicHash::Sha256);
        Cache& c = cache();
        // Decodes only when the text changed. A failed decode leaves the older picture in the
        // cache, and the digest test below then keeps it from being shown for this entry.
        if (c.digest != digest) {
            const QImage decoded = decode(image);
            if (!decoded.isNull()) c = Cache{digest, decoded};
        }
        // Copies of the cached image share one cache key, which lets show_on() see that nothing
        // changed.
        if (c.digest == digest) return c.image;
    }
    // A stored picture that no longer decodes falls back to the player rule.
    const Ravu& club = game.ravu;
    // A chosen player who has since left the club is not usable, and the fallback takes over.
    auto usable = [&](const std::string& id) { return club.owns(id) && club.known(id); };
    std::string fallback = club.captain_id();
    if (fallback.empty()) {
        // Without a captain, the squad is searched before all owned players. The loops run on
        // after a match, but the empty test inside keeps the first one found.
        for (const char* list : {"squad", "owned"}) {
            const auto it = club.state.find(list);
            if (it == club.state.end() || !it->is_array()) continue;
            for (const json& id : *it)
                if (fallback.empty() && id.is_string() && usable(id.get<std::string>())) fallback = id;
        }
    }
    const std::string chosen = text_at(entry, "player");
    const std::string player = usable(chosen) ? chosen : fallback;
    if (player.empty()) return PortraitAtlas::tile(json::object());
    return PortraitAtlas::tile(club.players[player]);
}

void CaptainAvatar::choose(Main& game, const json& choice) {
    // Erasing by key throws on JSON that is not an object, so the table is made one first.
    if (!game.captain_avatars.is_object()) game.captain_avatars = json::object();
    if (!choice.is_object() || choice.empty())
        game.captain_avatars.erase(game.ravu.active_team);
    else
        game.captain_avatars[game.ravu.active_team] = json(choice);
    game.save_preferences();
    refresh_home(game);
}

void CaptainAvatar::refresh_home(Main& game) {
    if (!game.home_menu) return;
    show_on(game, game.home_menu->findChild<PictureView*>(QStringLiteral("CaptainPicture")));
}

void CaptainAvatar::show_on(Main& game, PictureView* picture) {
    if (!picture) return;
    // Assigning only on a different key avoids a repaint for the same picture.
    const QImage image = texture(game);
    // The pill repaints only when its picture changed.
    if (picture->image().cacheKey() != image.cacheKey()) picture->set_image(image);
}

} // namespace velkora
