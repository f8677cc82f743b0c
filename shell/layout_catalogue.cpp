// The layout catalogue of the main object: the packed official layouts, the downloaded official
// ones and the personal ones, merged by id; the library page and the editor opener.
#include <QPointer>

#include "engine/layout_store.h"
#include "platform/qt/canvas.h"
#include "shell/layout_library.h"
#include "shell/main.h"

namespace velkora {

std::string Main::layout_id_text(const json& layout) {
    if (!layout.is_object() || !layout.contains("id")) return "";
    const json& id = layout["id"];
    if (id.is_string()) return id.get<std::string>();
    return id.is_null() ? "" : id.dump();
}

json Main::selected_layout_record() const {
    const json& list = data.layouts;
    if (!list.is_array() || selected_layout < 0 || selected_layout >= static_cast<int>(list.size()))
        return json::object();
    return list[selected_layout].is_object() ? list[selected_layout] : json::object();
}

bool Main::can_edit_official_layouts() const {
    return online && online->can_edit_official_layouts();
}

void Main::merge_layout(const json& layout) {
    if (!layout.is_object()) return;
    const bool planned = layout.contains("plans") && layout["plans"].is_array() && !layout["plans"].empty();
    const json ready = planned ? layout : LayoutStore::prepare(layout);
    if (!data.layouts.is_array()) data.layouts = json::array();
    const std::string id = layout_id_text(ready);
    for (json& existing : data.layouts) {
        if (layout_id_text(existing) == id) {
            existing = ready;
            return;
        }
    }
    data.layouts.push_back(ready);
}

void Main::reload_layouts() {
    // 1. The id to keep selected.
    std::string keep = preferred_layout_id;
    if (keep.empty()) keep = layout_id_text(selected_layout_record());
    // 2. The packed official layouts (read aside: their errors were reported at start-up).
    MatchData packed;
    const json file = packed.read_json("data/layouts.json");
    json catalogue = file.is_object() && file.contains("layouts") && file["layouts"].is_array()
                         ? file["layouts"]
                         : json::array();
    LayoutStore::official_ids.clear();
    for (json& layout : catalogue) {
        if (!layout.is_object()) continue;
        LayoutStore::official_ids.push_back(layout_id_text(layout));
        layout["official"] = true;
        if (!layout.contains("plans") || !layout["plans"].is_array() || layout["plans"].empty())
            layout = LayoutStore::prepare(layout);
    }
    data.layouts = catalogue;
    // 3. Downloaded official layouts: an invalid catalogue is ignored as a whole, invalid layouts
    // one by one.
    const json downloaded = LayoutStore::read_catalog(LayoutStore::folder() / "layouts-officiels.json");
    if (downloaded.is_object() && downloaded.contains("layouts") && downloaded["layouts"].is_array()) {
        for (json layout : downloaded["layouts"]) {
            if (!LayoutStore::validate(layout).empty()) continue;
            LayoutStore::official_ids.push_back(layout_id_text(layout));
            layout["official"] = true;
            merge_layout(layout);
        }
    }
    // 4. Personal layouts; one that counts as official only for an account allowed to edit it.
    const bool may_edit = can_edit_official_layouts();
    for (const json& layout : LayoutStore::read_custom()) {
        if (LayoutStore::is_official(layout) && !may_edit) continue;
        merge_layout(layout);
    }
    // 5. Clamp, then the remembered id wins (the last layout carrying it).
    const int n = static_cast<int>(data.layouts.size());
    selected_layout = std::clamp(selected_layout, 0, std::max(0, n - 1));
    if (!keep.empty()) {
        for (int i = 0; i < n; ++i) {
            if (layout_id_text(data.layouts[i]) == keep) selected_layout = i;
        }
    }
    // 6.
    preferred_layout_id.clear();
}

void Main::choose_layout(const std::string& id) {
    reload_layouts();
    const json& list = data.layouts;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        if (layout_id_text(list[i]) != id) continue;
        selected_layout = i;
        save_preferences();
        leave_layout_picker();
        return;
    }
    toast("Ce terrain n’est plus disponible. Choisis un autre terrain.");
}

void Main::show_layout_library(bool refresh_access) {
    reload_layouts();
    clear_scene();
    sim.reset();
    canvas_->set_backdrop(menu_surface(BG));
    LayoutLibrary::build(*this);
    if (refresh_access && online && !online->token().empty() && qa_mode.empty())
        refresh_layout_access(scene_ui);
}

void Main::refresh_layout_access(QWidget* view) {
    if (!online) return;
    QPointer<QWidget> page(view);
    QPointer<Main> self(this);
    online->refresh_layout_access([self, page] {
        if (!self || !page || self->scene_ui != page || self->editor) return;
        self->show_layout_library(false);
    });
}

void Main::show_editor(int index) {
    const json& list = data.layouts;
    if (index >= 0) {
        const bool outside = !list.is_array() || index >= static_cast<int>(list.size());
        if (outside || (LayoutStore::is_official(list[index]) && !can_edit_official_layouts())) {
            toast("Terrain officiel : modification réservée au propriétaire. Crée ton terrain personnel dans "
                  "le "
                  "bac à sable.");
            return;
        }
    }
    // The layout editor is its own page; until it is built the opener leads nowhere.
    if (!has_opener("editor")) return;
    const json initial = index < 0 ? LayoutStore::blank() : json(list[index]);
    clear_scene();
    sim.reset();
    open("editor", {{"layout", initial}});
}

} // namespace velkora
