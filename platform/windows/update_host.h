#pragma once
// What the Windows updater asks of the running program. The Windows build provides the real
// host; the Linux build and the tests use fakes.
//
// Contract of the update program "Velkora Update.exe", started detached with one argument, the
// full path of "install-job.json" (keys: target, archive, sha256, version, pid, restart,
// safe_graphics). The program must:
// - refuse a job that is not one JSON object with those keys and types;
// - wait until the process `pid` has ended;
// - hash `archive` again and refuse when the digest differs from `sha256`;
// - refuse any archive entry with an absolute path, a drive letter, a ".." component, or that is
//   a link (symbolic link, junction or reparse point), before writing anything;
// - unpack into a staging folder beside `target`, then swap it with `target`, keeping the former
//   folder until the swap succeeded and restoring it on any failure;
// - delete the archive afterwards, and when `restart` is true start
//   "Velkora Ravu The Game.exe" of `target` again, with "--safe-graphics" when `safe_graphics`.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velkora {

class UpdateHost {
public:
    virtual ~UpdateHost() = default;
    // File name of the running executable, and the folder that holds it.
    virtual std::string executable_name() const = 0;
    virtual std::filesystem::path executable_folder() const = 0;
    // An installed Windows build (not a development run).
    virtual bool installed() const = 0;
    // A packaged release build (not run from the development tools).
    virtual bool exported() const = 0;
    // The platform's user data folder (never the test data folder).
    virtual std::filesystem::path user_data_folder() const = 0;
    virtual long long process_id() const = 0;
    // The game was started with --safe-graphics.
    virtual bool safe_graphics() const = 0;
    // Starts `program` detached with exactly `args`; false when no process started.
    virtual bool start_detached(const std::filesystem::path& program, const std::vector<std::string>& args) = 0;
    virtual void quit() = 0;
};

} // namespace velkora

#if defined(_WIN32)
namespace velkora {
// Made by the Windows build's platform layer.
std::unique_ptr<UpdateHost> make_update_host();
} // namespace velkora
#endif
