/*
 * Turns frame times into whole seconds of play per account, held in one JSON state that is written
 * to disk and compared with the server's count. setup loads or creates that state, and tick then
 * drives the rest: it follows account changes, adds time, and starts saves and reports on two
 * timers. An accepted answer goes both into the state and into a working copy, from which the
 * displayed time is computed. While measuring is off, ticks, saves and reports do nothing.
 */
#include "online/playtime.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "online/online.h"
#include "platform/files/json_text.h"
#include "platform/files/save_file.h"
#include "ravu/json_rules.h"

namespace velkora {

namespace {

using json = nlohmann::json;

bool whole_at_least_zero(const json& v) {
    return jr::integral(v) && jr::number(v) >= 0;
}

// Accepts the form new_device produces, exactly 32 characters from 0-9 and a-f; upper-case digits
// are refused.
bool device_id(const json& v) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    return s.size() == 32 &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// 16 bytes of the system's cryptographic source, as lower-case hexadecimal.
std::string new_device() {
    static const char* HEX = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 4; ++i) {
        // Four 32-bit words, taken lowest byte first, give the 32 digits: the word 0x0A1B2C3D
        // appends "3d2c1b0a".
        std::uint32_t word = QRandomGenerator::system()->generate();
        for (int b = 0; b < 4; ++b) {
            const unsigned byte = (word >> (8 * b)) & 0xffu;
            out += HEX[byte >> 4];
            out += HEX[byte & 0xfu];
        }
    }
    return out;
}

json read_state(const std::filesystem::path& path, bool& exists) {
    std::error_code ec;
    // An earlier true is kept, so after the main file and its backup have both been tried, setup
    // can tell "nothing there" from "there but unusable".
    exists = exists || std::filesystem::exists(path, ec);
    std::string text;
    if (!files::read_text(path, text, 1u << 20)) return nullptr;
    json v = files::parse_json(text);
    return Playtime::valid(v) ? v : json();
}

} // namespace

Playtime::Playtime(QObject* parent) : QObject(parent) {}

Playtime::~Playtime() {
    if (enabled) save();
}

// Used both on loading and before writing, so one bad entry rejects the whole state. "remote" may
// be absent, but "totals" may not.
bool Playtime::valid(const json& value) {
    if (!value.is_object()) return false;
    const json& schema = jr::at(value, "schema");
    if (!jr::integral(schema) || jr::number(schema) != 1) return false;
    if (!device_id(jr::at(value, "device"))) return false;
    const json& totals = jr::at(value, "totals");
    if (!totals.is_object()) return false;
    for (const json& t : totals)
        if (!whole_at_least_zero(t) || jr::number(t) > static_cast<double>(MAX_SECONDS)) return false;
    if (value.contains("remote")) {
        const json& remote = value["remote"];
        if (!remote.is_object()) return false;
        for (const json& answer : remote)
            if (!answer.is_object() || !whole_at_least_zero(jr::at(answer, "total_seconds")) ||
                !whole_at_least_zero(jr::at(answer, "device_seconds")))
                return false;
    }
    return true;
}

// Leftover seconds are dropped, not rounded: 3725 gives "1 h 02 min". Negative input shows as
// zero.
std::string Playtime::format_time(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%d h %02d min", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds % 3600 / 60));
    return text;
}

void Playtime::setup(Online* client, const std::filesystem::path& folder, bool measure, bool focused) {
    client_ = client;
    file = folder / FILE_NAME;
    enabled = measure;
    bool exists = false;
    state = read_state(file, exists);
    if (state.is_null()) state = read_state(files::sibling(file, ".bak"), exists);
    if (state.is_null()) {
        if (exists) {
            // Both files are there and neither holds a valid state: they are left as they are.
            enabled = false;
            return;
        }
        state = json{{"schema", 1}, {"device", new_device()}, {"totals", json::object()}, {"remote", json::object()}};
    }
    active = focused;
    // Writes a new device identifier to disk at once, before a tick can report it.
    if (enabled) save();
}

std::int64_t Playtime::total(const std::string& who) const {
    return jr::int_part(jr::at(jr::at(state, "totals"), who), 0);
}

bool Playtime::save() {
    if (!enabled || file.empty() || !valid(state)) return false;
    // Invalid UTF-8 in a string is replaced here; the default handler would throw.
    const std::string text = state.dump(-1, ' ', false, json::error_handler_t::replace);
    return files::save_atomic(file, text, files::BackupMode::WhenValid, [](const std::string& current) {
               return valid(files::parse_json(current));
           }).ok;
}

std::string Playtime::current_account() const {
    if (!client_ || client_->token.empty()) return GUEST;
    return Online::id_text(client_->user.is_object() ? client_->user.value("id", json()) : json());
}

void Playtime::tick(double dt) {
    if (!enabled) return;
    double counted = dt;
    // The first frame after focus returns may span time spent in the background, so it counts as
    // zero. The two timers below still advance by the full dt.
    if (skip_frame) {
        skip_frame = false;
        counted = 0;
    }
    const std::string who = current_account();
    // The old account's time is saved before the switch. Its partial second is dropped rather than
    // credited to the next account, and the full sync timer makes a report due immediately.
    if (who != account) {
        save();
        account = who;
        fraction = 0;
        const json& kept = jr::at(jr::at(state, "remote"), account);
        remote = kept.is_object() ? kept : json::object();
        sync_elapsed = SYNC_EVERY_S;
    }
    if (active && std::isfinite(counted)) {
        // Only whole seconds reach the state: 0.7 held plus a 0.5 frame adds 1 and keeps 0.2. A 12
        // s frame counts as 5.
        fraction += std::clamp(counted, 0.0, FRAME_CAP_S);
        const double whole = std::floor(fraction);
        if (whole >= 1) {
            fraction -= whole;
            state["totals"][account] = total(account) + static_cast<std::int64_t>(whole);
        }
    }
    // A NaN added to these timers would stay there and stop the periodic saves and reports.
    if (std::isfinite(dt)) {
        save_elapsed += dt;
        sync_elapsed += dt;
    }
    if (save_elapsed >= SAVE_EVERY_S) {
        save_elapsed = 0;
        save();
    }
    if (sync_elapsed >= SYNC_EVERY_S) {
        sync_elapsed = 0;
        report();
    }
}

void Playtime::report() {
    if (!enabled || busy || account == GUEST || !client_ || client_->token.empty()) return;
    busy = true;
    // Account, token and total are copied because play goes on, and the user may change, before
    // the answer arrives.
    const std::string who = account;
    const std::string token = client_->token;
    const std::int64_t snapshot = total(who);
    const json body{{"device", state["device"]}, {"total_seconds", snapshot}};
    client_->request(
        PATH, body,
        [this, who, token, snapshot](const json& answer) {
            // Cleared before any early return, so a failed or outdated answer does not block later
            // reports.
            busy = false;
            if (account != who || !client_ || client_->token != token || Online::failed(answer)) return;
            const json& all = jr::at(answer, "total_seconds");
            const json& device = jr::at(answer, "device_seconds");
            if (!whole_at_least_zero(all) || !whole_at_least_zero(device)) return;
            // More than ten years for one device cannot be right; it would stop the saves for good.
            if (jr::number(device) > static_cast<double>(MAX_SECONDS)) return;
            const std::int64_t acknowledged = jr::int_part(device);
            // The server may know more than this device, for instance after an older state was
            // loaded. With 100 sent, 160 acknowledged and 103 counted by now, the total becomes
            // 163, keeping the 3 seconds played meanwhile.
            if (acknowledged > snapshot) state["totals"][who] = total(who) + (acknowledged - snapshot);
            remote = answer;
            state["remote"][who] = answer;
            save();
        },
        this);
}

std::int64_t Playtime::seconds() const {
    if (!state.is_object()) return 0;
    const std::int64_t all = jr::int_part(jr::at(remote, "total_seconds"), 0);
    const std::int64_t device = jr::int_part(jr::at(remote, "device_seconds"), 0);
    // Adds only local time the server has not counted: 5000 overall, 1200 for this device and 1260
    // locally give 5060.
    return all + std::max<std::int64_t>(0, total(account) - device);
}

std::string Playtime::description() const {
    if (!enabled) return UNAVAILABLE;
    return format_time(seconds()) + "\n" + FOREGROUND + "\n" + SINCE;
}

void Playtime::focus_changed(bool focused) {
    if (focused == active) return;
    active = focused;
    if (!focused) {
        save();
    } else {
        skip_frame = true;
    }
}

} // namespace velkora
