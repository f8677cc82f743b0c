/*
 * Replaces a file in two stages: the whole content goes to a temporary sibling, and only a
 * completely written one is renamed over the target. write_new has one version per platform and
 * reports any failed step as false, upon which the caller drops the temporary file and leaves the
 * target alone.
 */
#include "platform/files/private_file.h"

#include <cerrno>
#include <system_error>
#if defined(_WIN32)
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velkora::files {
namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
bool write_new(const fs::path& path, std::string_view content) {
    std::FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    bool ok = content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = std::fflush(f) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}
#else
bool write_new(const fs::path& path, std::string_view content) {
    // A leftover temporary file (or anything planted there) is removed, never written through.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    // O_EXCL makes this fail if the name was taken again since the unlink. The mode applies from
    // creation, before any content exists.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0; // whatever the umask
    std::size_t done = 0;
    while (ok && done < content.size()) {
        // write may accept only part of the data, so the loop resumes at `done`.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released after a failure too.
    ok = ::close(fd) == 0 && ok;
    return ok;
}
#endif

} // namespace

bool replace_private_file(const fs::path& path, std::string_view content) {
    std::error_code ec;
    fs::path tmp = path;
    tmp += ".tmp";
    if (!write_new(tmp, content)) {
        // fs::remove would also delete an empty directory that happens to bear this name.
        if (!fs::is_directory(tmp, ec)) fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace velkora::files
