#include "platform/files/save_file.h"

#include <atomic>
#include <cstdio>
#include <system_error>
#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velkora::files {
namespace fs = std::filesystem;

namespace {
std::atomic<int> g_fault{-1};

bool fault(SaveStep s) { return g_fault.load() == static_cast<int>(s); }

bool write_synced(const fs::path& path, std::string_view content) {
    if (fault(SaveStep::Write)) return false;
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return false;
    bool ok = content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = std::fflush(f) == 0 && ok;
#if defined(_WIN32)
    ok = _commit(_fileno(f)) == 0 && ok;
#else
    ok = ::fsync(fileno(f)) == 0 && ok;
#endif
    ok = std::fclose(f) == 0 && ok;
    return ok;
}
// The renames reach the disk with the folder's entry list; a power cut could otherwise bring back
// the files they replaced.
void sync_folder(const fs::path& path) {
#if !defined(_WIN32)
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    (void)path; // Windows has no folder handle to sync: the renames are left to the file system
#endif
}
} // namespace

fs::path sibling(const fs::path& path, std::string_view suffix) {
    fs::path p = path;
    p += std::string(suffix);
    return p;
}

void inject_save_fault(std::optional<SaveStep> step) { g_fault.store(step ? static_cast<int>(*step) : -1); }

bool read_text(const fs::path& path, std::string& out, std::size_t max_bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    auto size = fs::file_size(path, ec);
    if (ec || size > max_bytes) return false;
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    if (!f) return false;
    std::string data(static_cast<std::size_t>(size), '\0');
    std::size_t got = size ? std::fread(data.data(), 1, data.size(), f) : 0;
    // A file that grew meanwhile is read up to its announced size only.
    std::fclose(f);
    if (got != data.size()) return false;
    out = std::move(data);
    return true;
}

SaveResult save_atomic(const fs::path& path, std::string_view content, BackupMode mode,
                       const ContentCheck& current_is_valid) {
    std::error_code ec;
    const fs::path tmp = sibling(path, ".tmp");
    if (!write_synced(tmp, content)) {
        fs::remove(tmp, ec);
        return {false, SaveStep::Write};
    }
    bool renamed = false;
    if (mode != BackupMode::None && fs::exists(path, ec)) {
        std::string current;
        const bool readable = read_text(path, current);
        const bool keep = mode == BackupMode::Always || (readable && (!current_is_valid || current_is_valid(current)));
        if (keep) {
            // The backup is replaced by a rename too: a kill while it is written leaves the old one whole.
            const fs::path backup = sibling(path, ".bak");
            const fs::path backup_tmp = sibling(backup, ".tmp");
            bool ok = !fault(SaveStep::Backup) && readable && write_synced(backup_tmp, current);
            if (ok) {
                fs::rename(backup_tmp, backup, ec);
                ok = !ec;
                renamed = ok;
            }
            if (!ok) {
                fs::remove(backup_tmp, ec);
                fs::remove(tmp, ec);
                return {false, SaveStep::Backup};
            }
        }
    }
    if (fault(SaveStep::Rename)) {
        fs::remove(tmp, ec);
        if (renamed) sync_folder(path);
        return {false, SaveStep::Rename};
    }
    fs::rename(tmp, path, ec); // replaces the current file in one step
    if (ec) {
        fs::remove(tmp, ec);
        if (renamed) sync_folder(path);
        return {false, SaveStep::Rename};
    }
    sync_folder(path);
    return {true, SaveStep::Write};
}

bool replace_file(const fs::path& path, std::string_view content) {
    return save_atomic(path, content, BackupMode::None).ok;
}

} // namespace velkora::files
