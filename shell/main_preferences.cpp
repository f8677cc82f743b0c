// Preferences of the main object: "profil.json" and "menu-music.cfg".
#include <cerrno>
#include <cstdio>

#include "platform/files/json_text.h"
#include "platform/files/save_file.h"
#include "shell/main.h"

namespace velkora {

// The music switch lives in its own file and is read first, so it takes effect even when both
// profile candidates are rejected. captain_avatars is emptied before any early return, so a failed
// load leaves an empty object there, not old entries.
void Main::load_preferences() {
    captain_avatars = json::object();
    // The read works on a local copy, so music_enabled changes only when the read reports success.
    bool music = music_enabled;
    if (Preferences::read_menu_music(music_path(), music)) music_enabled = music;
    const auto path = profile_path();
    json record = Preferences::read_preferences(path);
    if (record.is_null()) record = Preferences::read_preferences(files::sibling(path, ".bak"));
    if (record.is_null()) return; // both rejected: the other members keep their values
    // With no layout array the count passed on is 0.
    const std::size_t n = data.layouts.is_array() ? data.layouts.size() : 0;
    Preferences::apply(record, *this, n);
}

// Returns false only when the profile itself could not be saved; a skipped profile counts as
// success.
bool Main::save_preferences() {
    // The switch file is written even in test modes and during a network match.
    files::replace_file(music_path(), music_enabled ? "on" : "off");
    if (!qa_mode.empty() || net) return true;
    std::string layout_id;
    if (data.layouts.is_array() && selected_layout >= 0 &&
        selected_layout < static_cast<int>(data.layouts.size()) &&
        data.layouts[selected_layout].is_object()) {
        // A string id is kept as it is, a missing or null one becomes empty, and any other value
        // is dumped, so the number 7 is stored as "7".
        const json id = data.layouts[selected_layout].value("id", json());
        layout_id = id.is_string() ? id.get<std::string>() : (id.is_null() ? "" : id.dump());
    }
    const std::string text = Preferences::text(Preferences::record(*this, layout_id));
    // Cleared so that the Write message cannot print an error number left by an earlier call.
    errno = 0;
    const files::SaveResult r = files::save_atomic(profile_path(), text, files::BackupMode::WhenValid,
                                                   [](const std::string& current) {
                                                       const json j = files::parse_json(current);
                                                       return !j.is_discarded() && Preferences::valid(j);
                                                   });
    if (r) return true;
    switch (r.failed) {
    case files::SaveStep::Write:
        std::fprintf(stderr, "Impossible d’enregistrer profil.json : %d\n", errno);
        break;
    case files::SaveStep::Backup:
        std::fprintf(stderr, "Impossible de sauvegarder les réglages précédents.\n");
        break;
    case files::SaveStep::Rename:
        std::fprintf(stderr, "Impossible de valider les réglages.\n");
        break;
    }
    return false;
}

} // namespace velkora
