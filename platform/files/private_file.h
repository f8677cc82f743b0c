#pragma once
// Replacement of a file that holds a secret: the temporary sibling is created readable and
// writable by its owner only before any byte goes in, then renamed over the file.
#include <filesystem>
#include <string_view>

namespace velkora::files {

// Writes `content` to path + ".tmp" (mode 0600, write, sync and close checked), then renames it
// over `path`. On any failure the current file stays as it was and the temporary file is removed.
bool replace_private_file(const std::filesystem::path& path, std::string_view content);

} // namespace velkora::files
