#pragma once
// The disk cache of club photos, per account: <base>/team-photo-cache/<SHA-256 of the account id>/
// <SHA-256 of the photo path>.png. No cache without an account id or for another kind of path.
#include <QImage>
#include <string>

namespace velkora {

class TeamPhotoCache {
public:
    static constexpr const char* FOLDER = "team-photo-cache";
    static std::string folder(const std::string& base, const std::string& account);
    static std::string file(const std::string& base, const std::string& account, const std::string& path);
    // The cached 256 × 256 picture; null when missing, damaged or of another size.
    static QImage read(const std::string& file);
    // Writes a PNG, creating the folders; gives up silently.
    static void write(const std::string& file, const QImage& image);
    static void remove(const std::string& file);
};

} // namespace velkora
