#include "online/photos/team_photo_cache.h"

#include <QBuffer>
#include <QFile>
#include <filesystem>

#include "online/photos/photo_table.h"
#include "platform/image/image_io.h"
#include "ravu/sha256.h"

namespace velkora {
namespace fs = std::filesystem;

std::string TeamPhotoCache::folder(const std::string& base, const std::string& account) {
    if (base.empty() || account.empty()) return "";
    return (fs::path(base) / FOLDER / sha256_hex(account)).string();
}

std::string TeamPhotoCache::file(const std::string& base, const std::string& account,
                                 const std::string& path) {
    const std::string dir = folder(base, account);
    if (dir.empty() || !PhotoPaths::safe(path, "/ravu/photo/")) return "";
    return (fs::path(dir) / (sha256_hex(path) + ".png")).string();
}

QImage TeamPhotoCache::read(const std::string& file) {
    if (file.empty()) return {};
    QFile f(QString::fromStdString(file));
    if (f.size() > PhotoPaths::MAX_BYTES || !f.open(QIODevice::ReadOnly)) return {};
    ImageIo::Limits limits;
    limits.max_side = PhotoTable::SIDE;
    limits.max_pixels = PhotoTable::SIDE * PhotoTable::SIDE;
    limits.allocation_mb = 16;
    limits.formats = {"png"};
    const QImage image = ImageIo::read(&f, limits, "png");
    if (image.width() != PhotoTable::SIDE || image.height() != PhotoTable::SIDE) return {};
    return image;
}

void TeamPhotoCache::write(const std::string& file, const QImage& image) {
    if (file.empty() || image.isNull()) return;
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    if (ec) return;
    image.save(QString::fromStdString(file), "PNG");
}

void TeamPhotoCache::remove(const std::string& file) {
    if (file.empty()) return;
    std::error_code ec;
    fs::remove(file, ec);
}

} // namespace velkora
