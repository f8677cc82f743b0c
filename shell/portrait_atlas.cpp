/*
 * Picks a picture for a player record by falling through sources in order. A real player gets an
 * entry of the photo table or the silhouette, and nothing else. Other records try their portrait
 * index on the packed sheets, then an illustrated face derived from name and seed. Sheets and cut
 * cells are loaded on first use and kept in one process-wide cache until reset_cache.
 */
#include "shell/portrait_atlas.h"

#include "online/photos/photo_table.h"

#include <QColor>
#include <QString>
#include <array>
#include <optional>

#include "engine/data.h"

namespace velkora {

namespace {

using nlohmann::json;

// Filled lazily by sheet_tile and illustrated; the real players' photos are not held here.
struct Cache {
    std::map<int, std::optional<QImage>> sheets; // sheet → picture, nullopt when missing or unreadable
    std::map<int, QImage> tiles;                 // portrait index → cut cell
    std::map<int, QImage> faces;                 // face index → cut cell
    std::optional<QImage> premium;
    // Tells a file not tried yet from one that failed to load, since premium is nullopt in both
    // cases.
    bool premium_loaded = false;
};

Cache& cache() {
    static Cache c;
    return c;
}

// The pointer leads into the record, so it is valid only while the record lives unchanged.
const json* member(const json& record, const char* key) {
    if (!record.is_object()) return nullptr;
    auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

std::string text_of(const json& record, const char* key) {
    const json* v = member(record, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

long long integer_of(const json& record, const char* key, long long fallback) {
    const json* v = member(record, key);
    if (!v || !v->is_number()) return fallback;
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // The negated test also rejects NaN, and the bound keeps the cast below in range; a
        // fraction is then cut toward zero.
        if (!(d > -1e15 && d < 1e15)) return fallback;
        return static_cast<long long>(d);
    }
    if (v->is_number_unsigned()) {
        const auto u = v->get<unsigned long long>();
        return u > 1000000000000000ULL ? fallback : static_cast<long long>(u);
    }
    return v->get<long long>();
}

bool starts_with(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Non-negative remainder.
int modulo(long long value, int m) {
    // The C++ remainder takes the sign of the dividend: -1 % 5 is -1, which becomes 4, a valid
    // array index.
    const long long r = value % m;
    return static_cast<int>(r < 0 ? r + m : r);
}

std::optional<QImage> load_packed(const std::string& relative) {
    const std::filesystem::path path = MatchData::resolve(relative);
    std::error_code ec;
    // The error_code overload reports a filesystem error as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    QImage image(QString::fromStdString(path.string()));
    if (image.isNull()) return std::nullopt;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Cell (column, row) of a sheet of columns × rows equal cells; null when the sheet is too small.
QImage cut(const QImage& sheet, int columns, int rows, int column, int row) {
    // Integer division leaves spare pixels at the right and bottom edges unused: a sheet 1003 wide
    // with 5 columns has cells of 200.
    const int w = sheet.width() / columns;
    const int h = sheet.height() / rows;
    if (w <= 0 || h <= 0) return {};
    return sheet.copy(column * w, row * h, w, h);
}

// Index 47 lies on sheet 2 (47 / 20) as cell 7, which is column 2, row 1.
QImage sheet_tile(int index) {
    Cache& c = cache();
    if (auto it = c.tiles.find(index); it != c.tiles.end()) return it->second;
    const int sheet = index / PortraitAtlas::PER_SHEET;
    auto loaded = c.sheets.find(sheet);
    // A failed load is stored as nullopt too, so a missing sheet is not read from disk again for
    // each portrait.
    if (loaded == c.sheets.end())
        loaded = c.sheets.emplace(sheet, load_packed(PortraitAtlas::sheet_path(sheet))).first;
    if (!loaded->second) return {};
    const int cell = index % PortraitAtlas::PER_SHEET;
    QImage picture = cut(*loaded->second, PortraitAtlas::SHEET_COLUMNS, PortraitAtlas::SHEET_ROWS,
                         cell % PortraitAtlas::SHEET_COLUMNS, cell / PortraitAtlas::SHEET_COLUMNS);
    if (picture.isNull()) return {};
    c.tiles.emplace(index, picture);
    return picture;
}

// Expects a face from 0 to 7, the range that the 4 x 2 sheet covers.
QImage illustrated(int face) {
    Cache& c = cache();
    if (auto it = c.faces.find(face); it != c.faces.end()) return it->second;
    if (!c.premium_loaded) {
        c.premium = load_packed(PortraitAtlas::PREMIUM);
        c.premium_loaded = true;
    }
    QImage picture;
    if (c.premium)
        picture = cut(*c.premium, PortraitAtlas::FACE_COLUMNS, PortraitAtlas::FACE_ROWS,
                      face % PortraitAtlas::FACE_COLUMNS, face / PortraitAtlas::FACE_COLUMNS);
    // The silhouette is cached under this face as well, so a missing sheet costs one attempt.
    if (picture.isNull()) picture = PortraitAtlas::silhouette();
    c.faces.emplace(face, picture);
    return picture;
}

} // namespace

std::map<std::string, QImage>& PortraitAtlas::photos() {
    return PhotoTable::photos();
}

std::set<std::string>& PortraitAtlas::team_allowed() {
    return PhotoTable::team_allowed();
}

std::string PortraitAtlas::sheet_path(int sheet) {
    return "assets/ui/portraits-photo-" + std::to_string(sheet) + ".png";
}

QImage PortraitAtlas::silhouette() {
    // Drawn once on first call; later calls return the same shared image.
    static const QImage picture = [] {
        QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
        const QRgb background = qRgb(0x22, 0x3d, 0x47);
        const QRgb figure = qRgb(0x90, 0xa6, 0xae);
        for (int y = 0; y < 64; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < 64; ++x) {
                const double hx = x - 32.0, hy = y - 22.0;
                const bool head = hx * hx + hy * hy < 12.0 * 12.0;
                // The shoulders are an ellipse centred below the picture at y = 65, so only its
                // top shows, from y = 41 down.
                const double sx = (x - 32.0) * 0.75, sy = y - 65.0;
                const bool shoulders = y > 38 && sx * sx + sy * sy < 25.0 * 25.0;
                line[x] = head || shoulders ? figure : background;
            }
        }
        return img;
    }();
    return picture;
}

// The same name and seed always lead to the same face. Fixed prefixes come first, then the exact
// first names, then the seed alone.
int PortraitAtlas::face_index(const std::string& name, long long seed) {
    static constexpr std::array<int, 5> by_seed{0, 2, 4, 5, 6};
    static constexpr std::array<int, 3> short_names{1, 3, 7};
    static const std::array<const char*, 10> first_names{"Emma", "Jade", "Lina",  "Léa",   "Lou",
                                                         "Anna", "Zoé",  "Sarah", "Chloé", "Inès"};
    // These are prefix tests, so a longer name that begins the same way gets the same face
    // whatever its seed.
    if (starts_with(name, "Nina")) return 1;
    if (starts_with(name, "Maya")) return 3;
    if (starts_with(name, "Léo")) return 0;
    if (starts_with(name, "Hugo")) return 2;
    if (starts_with(name, "Eli") || starts_with(name, "Elli")) return 4;
    // Without a space, find returns npos and the whole name is compared.
    const std::string first = name.substr(0, name.find(' '));
    for (const char* candidate : first_names)
        if (first == candidate) return short_names[static_cast<size_t>(modulo(seed, 3))];
    // For a name outside the list, seed -1 gives modulo 4 and so face 6.
    return by_seed[static_cast<size_t>(modulo(seed, 5))];
}

QImage PortraitAtlas::tile(const json& record) {
    const json* real = member(record, "real_player");
    // Only a JSON boolean true counts; a string or a number leaves the record an ordinary player.
    if (real && real->is_boolean() && real->get<bool>()) {
        const std::string path = text_of(record, "ravu_photo");
        const auto& table = photos();
        auto it = path.empty() ? table.end() : table.find(path);
        // A path under /ravu/photo/ must also be in team_allowed; other paths only need a non-null
        // entry in the table.
        if (it != table.end() && !it->second.isNull() &&
            (!starts_with(path, "/ravu/photo/") || team_allowed().count(path) > 0))
            return it->second;
        // Returning here keeps a real player from falling through to a sheet tile or an invented
        // face.
        return silhouette();
    }
    const long long index = integer_of(record, "portrait_index", -1);
    // Valid indices run from 0 to 119; a missing one reads as -1 and goes to the illustrated face,
    // as does a tile that could not be cut.
    if (index >= 0 && index < SHEETS * PER_SHEET) {
        QImage picture = sheet_tile(static_cast<int>(index));
        if (!picture.isNull()) return picture;
    }
    return illustrated(face_index(text_of(record, "nom"), integer_of(record, "portrait_seed", 0)));
}

void PortraitAtlas::reset_cache() {
    // Pictures already returned stay valid, because QImage shares its data by reference count. The
    // photo table and the allowed paths are left alone.
    cache() = Cache{};
}

} // namespace velkora
