// Invitations and rooms: inviting a friend, accepting a room, and the connection to a room until
// the room server runs and the shell joins it.
#include "online/network.h"
#include "online/online.h"
#include "online/ui/online_ui.h"
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

namespace {
const char* const LINEUP = "Choisis cinq titulaires dans Mon équipe.";
const char* const BAD_LAYOUT = "Ce terrain ne peut pas être joué en ligne. Choisis un autre terrain.";
const char* const CLOSED = "La partie a été fermée.";
const char* const NOT_STARTED = "La partie n’a pas démarré. Réessaie depuis Mes amis.";
} // namespace

// The club packet a room invitation or acceptance carries; null, with the reason shown, when the
// club cannot make one.
json OnlineUi::room_packet() {
    // Without a client the packet is built by the static Online function from the same three
    // inputs. A result that is not an object, or is an empty one, counts as failure: the club's
    // own error is shown if there is one, else the lineup hint. Callers test the returned value
    // with is_null().
    json packet = client_ ? client_->ravu_packet(game_.ravu, game_.data, game_.level)
                          : Online::club_packet(game_.ravu, game_.data, game_.level);
    if (packet.is_object() && !packet.empty()) return packet;
    set_status(QString::fromStdString(game_.ravu.error.empty() ? LINEUP : game_.ravu.error));
    return nullptr;
}

// Every local check comes before busy is set, so an early return leaves the screen usable and
// sends nothing.
void OnlineUi::invite(const json& friend_id) {
    // 1.
    if (!lineup_ready()) {
        set_status(QString::fromUtf8(LINEUP));
        return;
    }
    // The room plays only layouts it can check: nothing is sent for another one.
    const json layout = game_.selected_layout_record();
    if (!Network::valid_layout(layout)) {
        set_status(QString::fromUtf8(BAD_LAYOUT));
        return;
    }
    const json packet = room_packet();
    if (packet.is_null()) return;
    // 2.
    busy = true;
    // A match format of 2 is sent as a race to 2, and every other format as 4.
    const json body = {{"friend", friend_id},
                       {"layout", layout},
                       {"race", game_.match_format == 2 ? 2 : 4},
                       {"billes_comptees", game_.match_counted},
                       {"transport", "wss"},
                       {"ravu", packet}};
    call("/rooms/invite", body, [this](const json& r) {
        // Cleared before the answer is judged, so a refused invitation releases the screen too.
        busy = false;
        // 3.
        if (!message(r)) return;
        hub_note = "Invitation envoyée. Ton ami la retrouve ici.";
        refresh();
    });
}

void OnlineUi::accept_room(const std::string& room) {
    if (!lineup_ready()) {
        set_status(QString::fromUtf8(LINEUP));
        return;
    }
    // Unlike an invitation, an acceptance sends no layout, so just the lineup and the packet are
    // checked here.
    const json packet = room_packet();
    if (packet.is_null()) return;
    busy = true;
    call("/rooms/accept", {{"room", room}, {"transports", {"enet", "wss"}}, {"ravu", packet}},
         [this, room](const json& r) {
             busy = false;
             if (message(r)) start_room(room);
         });
}

void OnlineUi::start_room(const std::string& room) {
    room_id = room;
    // An empty ticket is what makes poll_room() ask for the connection first, so a ticket left
    // from an earlier room must go.
    room_ticket.clear();
    connecting = true;
    room_elapsed = 0;
    clear();
    heading(QStringLiteral("OUVERTURE DU TERRAIN"));
    paragraph(QStringLiteral("Les deux coachs rejoignent la partie. Le serveur lance le terrain dès que vous êtes tous "
                             "les deux prêts à vous connecter."));
    MenuButton* cancel = action(QStringLiteral("ANNULER LA PARTIE"), [this] {
        const std::string id = room_id;
        // Either change alone makes the answer of a running poll stale. A stale answer returns
        // without touching busy, so busy has to be released here before the close request is made.
        connecting = false;
        ++generation;
        busy = false;
        perform("/rooms/close", {{"room", id}});
    });
    cancel->setProperty("online_busy_ok", true);
    poll_timer = 3; // the first poll at the next free frame
}

void OnlineUi::room_failed(const QString& text) {
    connecting = false;
    set_status(text);
}

void OnlineUi::poll_room() {
    // One poll at a time: while a request is out, further calls do nothing.
    if (!connecting || busy) return;
    // A room that never starts ends the wait.
    if (room_elapsed >= ROOM_GIVE_UP_S) {
        room_failed(QString::fromUtf8(NOT_STARTED));
        return;
    }
    const std::string room = room_id;
    const int gen = generation;
    busy = true;
    // Compares the state at the time of the answer with the values captured when the request was
    // sent. Each answer asks this before it writes anything, because by then busy, room_id or the
    // ticket may belong to another room.
    auto stale = [this, room, gen] { return generation != gen || !connecting || room_id != room; };
    // The wait has two phases: polls ask for a ticket until one is stored, then ask for the room's
    // status. An answer that is no failure but carries no usable ticket changes nothing, so the
    // next poll asks again.
    if (room_ticket.empty()) {
        call("/rooms/connect", {{"room", room}}, [this, stale](const json& r) {
            if (stale()) return; // the cancel has already cleared busy
            busy = false;
            if (Online::failed(r)) {
                // Ends the polling before the failure is handed to message().
                connecting = false;
                message(r);
            } else if (r.contains("ticket") && r["ticket"].is_string() && !r["ticket"].get<std::string>().empty()) {
                room_ticket = r["ticket"].get<std::string>();
            }
        });
        return;
    }
    call("/rooms/status", {{"room", room}}, [this, stale, room](const json& r) {
        if (stale()) return;
        busy = false;
        // A missing or non-text status becomes an empty string. That matches neither "closed" nor
        // "running", so the wait goes on until the time limit.
        const std::string status = r.is_object() && r.contains("status") && r["status"].is_string()
                                       ? r["status"].get<std::string>()
                                       : std::string();
        if (Online::failed(r) || status == "closed") {
            room_failed(QString::fromUtf8(CLOSED));
        } else if (status == "running") {
            // Polling stops before the hand-over. The game receives a copy of the status answer,
            // with the stored ticket and room id written over any fields of the same names.
            connecting = false;
            json handed = r;
            handed["ticket"] = room_ticket;
            handed["room"] = room;
            game_.join_online_room(handed);
        }
    });
}

} // namespace velkora
