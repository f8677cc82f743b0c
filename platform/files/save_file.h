#pragma once
// Safe replacement of a save file: write a temporary sibling, keep a backup of the
// current file, then rename the temporary file over it in one step.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velkora::files {

enum class SaveStep { Write, Backup, Rename };

enum class BackupMode {
    None,      // caches: temporary file then rename
    Always,    // copy the current file to ".bak" first
    WhenValid, // copy only when the current file passes the check
};

struct SaveResult {
    bool ok = false;
    SaveStep failed = SaveStep::Write; // meaningful when !ok
    explicit operator bool() const { return ok; }
};

using ContentCheck = std::function<bool(const std::string&)>;

// Writes `content` to path + ".tmp" (write, flush, sync and close all checked), copies the
// current file to path + ".bak" per `mode` (through path + ".bak.tmp" and a rename), then renames
// the temporary file over `path` and syncs the folder. A kill at any moment leaves the current file
// and the backup each whole. On any failure the current file is left as it was and the temporary
// files are removed.
SaveResult save_atomic(const std::filesystem::path& path, std::string_view content, BackupMode mode,
                       const ContentCheck& current_is_valid = {});

// Writes a file through a temporary sibling and a rename, without a backup.
bool replace_file(const std::filesystem::path& path, std::string_view content);

// Reads a whole file. False when it is missing, unreadable or longer than max_bytes.
bool read_text(const std::filesystem::path& path, std::string& out, std::size_t max_bytes = 64u << 20);

std::filesystem::path sibling(const std::filesystem::path& path, std::string_view suffix);

// Test hook: makes the given step fail on every following save until cleared.
void inject_save_fault(std::optional<SaveStep> step);

} // namespace velkora::files
