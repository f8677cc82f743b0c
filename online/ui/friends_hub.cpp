// The friends hub: the account's name, sharing and search, the two tabs of friends and requests,
// the rankings and counted-paintballs entries, the open rooms and the account actions.
#include <QLabel>

#include "online/game_social.h"
#include "online/online.h"
#include "online/ui/online_ui.h"
#include "platform/qt/logical.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/menu_palette.h"

namespace velkora {

namespace {

// Reads a member as text without throwing: a record that is no object, or a missing key, gives an
// empty string. Values of other types go through Online::id_text, so ids are compared as text with
// text.
std::string text_of(const OnlineUi::json& record, const char* key) {
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    if (it == record.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    return Online::id_text(*it);
}

} // namespace

// Loads the hub as a chain of requests, one started from the answer of the one before: the pending
// friend code if there is one, then /friends, /rooms and /profile/public, and last show_hub() with
// what they brought. A call made while busy is set is dropped, not queued.
void OnlineUi::refresh() {
    // 1.
    if (busy) return;
    busy = true;
    // 3. The lists, after the pending friend code's acceptance (2).
    auto lists = [this](const json& pending_answer) {
        // Each answer is captured by value into the next lambda, since the reference received here
        // need not live until the later answers arrive.
        call("/friends", nullptr, [this, pending_answer](const json& friends) {
            call("/rooms", nullptr, [this, pending_answer, friends](const json& rooms) {
                // Released before the failure test, so that both the error path and the normal
                // path leave the screen usable.
                busy = false;
                // 4.
                if (Online::failed(friends)) {
                    // login() empties the status line, so the error is reported after it; in the
                    // other order the player would see the form without the reason.
                    if (!signed_in()) login();
                    message(friends);
                    return;
                }
                // 5.
                call("/profile/public", nullptr, [this, pending_answer, friends, rooms](const json& profile) {
                    // The profile is optional. If it fails or has no string name, the known name
                    // stays and the hub is still shown.
                    if (client_ && profile.is_object() && profile.contains("displayName") &&
                        profile["displayName"].is_string()) {
                        client_->user["displayName"] = profile["displayName"];
                        client_->save_session();
                    }
                    if (client_) account = client_->user;
                    show_hub(friends, rooms, pending_answer);
                });
            });
        });
    };
    GameSocial* social = game_.online ? game_.online->social.data() : nullptr;
    if (social && !social->pending.empty()) {
        // The answer comes through GameSocial and may arrive after this object is gone. lists
        // holds a plain this, so self has to be tested before it runs.
        QPointer<OnlineUi> self(this);
        social->accept_pending([self, lists](const json& answer) {
            if (self) lists(answer);
        });
    } else {
        // The empty object stands for "no code was pending"; show_hub() tests for it and then
        // leaves the status alone.
        lists(json::object());
    }
}

// Rebuilds the whole column from the three answers. The steps that write the status come last and
// in rising priority: a rooms error, then the friend code's result, then hub_note, because a later
// text replaces an earlier one.
void OnlineUi::show_hub(const json& friends, const json& rooms, const json& pending_answer) {
    // 6.
    clear();
    heading(QString::fromStdString(public_name(account)));
    action(QStringLiteral("PARTAGER MON LIEN D’AMI"), [this] { share_link(); }, true);
    action(QStringLiteral("RECHERCHER UN AMI"), [this] {
        // The query is kept in a member, so it is emptied here for the search to start blank.
        directory_query.clear();
        directory();
    }, true);

    // 7.-8.
    const std::string me = text_of(account, "id");
    std::vector<std::pair<json, std::string>> entries;
    int requests = 0;
    const json list = friends.is_object() ? friends.value("friends", json::array()) : json::array();
    if (list.is_array())
        for (const json& f : list) {
            if (!f.is_object()) continue;
            std::string kind = "accepted";
            // A status other than "accepted" counts as a request, in either direction. With me =
            // "7", sender "9" gives "received" and sender "7" gives "sent"; with one accepted
            // friend besides these two, the tab reads "Demandes · 2".
            if (text_of(f, "status") != "accepted") {
                ++requests;
                kind = text_of(f, "sender") != me ? "received" : "sent";
            }
            entries.emplace_back(f, kind);
        }
    auto* tabs = new QWidget(column_);
    const struct {
        const char* id;
        QString text;
        double x;
    } tab_rows[] = {{"friends", QStringLiteral("Amis"), 0},
                    {"requests", QStringLiteral("Demandes · %1").arg(requests), 210}};
    for (const auto& t : tab_rows) {
        // Copied into a string for the lambda, which runs long after the loop variable t is gone.
        const std::string id = t.id;
        MenuButton* b = game_.button(tabs, t.text, QRectF(t.x, 0, 200, 52), [this, id] {
            friend_tab = id;
            // A tab change goes through refresh(), so the lists are fetched again instead of being
            // filtered from the ones already shown.
            refresh();
        });
        Logical::set_font_size(b, 17);
        const bool selected = friend_tab == id;
        MenuPalette::smooth_button(b, selected ? QColor(0xff, 0xcf, 0x48) : QColor(0xf4, 0xfb, 0xff),
                                   QColor(0x18, 0x35, 0x4b));
        // The object name carries the selection, so the two names must stay in step with whatever
        // looks widgets up by them.
        b->setObjectName(selected ? QStringLiteral("SelectedTab") : QStringLiteral("Tab"));
    }
    add(tabs, 52);
    int shown = 0;
    for (const auto& [entry, kind] : entries) {
        // Two booleans that differ mean the wrong tab: an accepted entry is skipped under
        // "requests", and a received or sent one under "friends".
        if ((friend_tab == "friends") != (kind == "accepted")) continue;
        friend_card(entry, kind);
        ++shown;
    }
    if (shown == 0)
        paragraph(friend_tab == "friends"
                      ? QStringLiteral("Ajoute un ami avec son pseudo ou partage ton lien pour jouer ensemble.")
                      : QStringLiteral("Aucune demande en attente."));

    // 9.
    action(QStringLiteral("CLASSEMENTS XP · AMIS ET MONDE"), [this] { rankings("global"); });
    action(QStringLiteral("BILLES COMPTÉES · ") + (game_.match_counted ? QStringLiteral("OUI") : QStringLiteral("NON")),
           [this] {
               // The flag is saved at once, and refresh() rebuilds the button because its OUI or
               // NON is fixed when it is created.
               game_.match_counted = !game_.match_counted;
               game_.save_preferences();
               refresh();
           });
    action(QStringLiteral("J’AI REÇU UN LIEN · COLLER"), [this] { paste_link(); });

    // 10.
    if (message(rooms)) {
        const json room_list = rooms.value("rooms", json::array());
        if (room_list.is_array())
            for (const json& r : room_list) {
                if (!r.is_object()) continue;
                const std::string id = text_of(r, "id");
                heading(QStringLiteral("PARTIE AVEC ") + QString::fromStdString(text_of(r, "opponent")));
                // The number 1 is what marks a counted room. A JSON true is not a number, so it
                // would be shown as unlimited, as is a missing value.
                const bool counted = r.contains("counted") && r["counted"].is_number() && r["counted"] == 1;
                paragraph(counted ? QStringLiteral("Billes comptées · 760 par joueur")
                                  : QStringLiteral("Billes illimitées"));
                // Accepting is offered to the invited guest alone. The host, and a guest whose
                // room is no longer "invited", get the button that goes to start_room().
                if (text_of(r, "status") == "invited" && text_of(r, "guest") == me)
                    action(QStringLiteral("ACCEPTER LA PARTIE"), [this, id] { accept_room(id); }, true);
                else
                    action(QStringLiteral("REJOINDRE / ATTENDRE MON AMI"), [this, id] { start_room(id); }, true);
                action(QStringLiteral("FERMER LA PARTIE"), [this, id] { perform("/rooms/close", {{"room", id}}); });
            }
    }

    // 11.
    action(QStringLiteral("ACTUALISER MES AMIS"), [this] { refresh(); });
    action(QStringLiteral("CHOISIR MON PSEUDO"), [this] { name_editor(); });
    action(QStringLiteral("MON COMPTE ET PARAMÈTRES"), [this] { account_screen(); }, true);
    action(QStringLiteral("ME DÉCONNECTER"), [this] { logout(); });

    // 12.
    if (pending_answer.is_object() && !pending_answer.empty()) {
        if (Online::failed(pending_answer))
            message(pending_answer);
        else if (pending_answer.contains("friend") && pending_answer["friend"].is_object())
            set_status(QStringLiteral("@%1 a rejoint tes amis.")
                           .arg(QString::fromStdString(text_of(pending_answer["friend"], "handle"))));
    }
    // Left by after_login() when the synchronisation failed. It is shown once and cleared, so the
    // next refresh does not repeat it.
    if (!hub_note.empty()) {
        set_status(QString::fromStdString(hub_note));
        hub_note.clear();
    }
    first_view_loaded = true;
    // A ranking asked for during the first load is replayed here, once busy is down. The flag is
    // dropped before the call so that one request opens the board once.
    if (rankings_waiting) {
        rankings_waiting = false;
        rankings("global");
    }
}

// Builds one card of the list; kind, worked out in show_hub(), decides the state line, the two
// button texts and the main action. The card is given its place in the column by add() at the end.
void OnlineUi::friend_card(const json& entry, const std::string& kind) {
    auto* card = game_.panel(column_, QRectF(0, 0, 410, 118), QColor(0xf4, 0xfb, 0xff), QColor(0xb1, 0xcb, 0xd8));
    card->setObjectName(QStringLiteral("FriendCard"));
    const std::string name = public_name(entry);
    const QString qname = QString::fromStdString(name);
    auto* badge = game_.panel(card, QRectF(14, 14, 48, 48), QColor(0x23, 0x7c, 0x78), Qt::transparent);
    StyleBox box = badge->box();
    // Half of the 48 px side, which turns the square panel into a disc.
    box.radius = 24;
    badge->set_box(box);
    QLabel* letter = game_.label(badge, qname.left(1).toUpper(), QRectF(0, 8, 48, 32), 22, Qt::white, true);
    // QLabel guesses the format by default, so a name containing tags could be rendered as rich
    // text. Plain text shows it letter for letter, here and in the name label below.
    letter->setTextFormat(Qt::PlainText);
    letter->setAlignment(Qt::AlignCenter);
    game_.label(card, qname, QRectF(74, 12, 322, 28), 19, Main::TEXT, true)->setTextFormat(Qt::PlainText);
    QString state;
    QColor ink = Main::MUTED;
    if (kind == "accepted") {
        // Compared with a JSON boolean: a missing value, or the number 1, reads as offline.
        const bool online = entry.contains("online") && entry["online"] == true;
        state = online ? QStringLiteral("● En ligne") : QStringLiteral("Hors ligne");
        if (online) ink = QColor(0x1e, 0x9a, 0x4c);
    } else {
        state = kind == "received" ? QStringLiteral("Demande reçue") : QStringLiteral("Invitation envoyée");
    }
    QLabel* status_text = game_.label(card, state, QRectF(74, 40, 322, 22), 14, ink);
    status_text->setObjectName(QStringLiteral("FriendState"));
    // Kept as JSON and not turned into text, so the server gets the id back in the type it sent. A
    // missing id becomes an empty string.
    const json id = entry.contains("id") ? entry["id"] : json("");
    QString main_text, second_text;
    // Stays empty for a sent invitation, which has nothing to confirm; the test further down then
    // disables the button.
    std::function<void()> main_fn;
    if (kind == "accepted") {
        main_text = QStringLiteral("INVITER À JOUER");
        main_fn = [this, id] { invite(id); };
        second_text = QStringLiteral("RETIRER");
    } else if (kind == "received") {
        main_text = QStringLiteral("ACCEPTER");
        main_fn = [this, id] { perform("/friends/accept", {{"id", id}}); };
        second_text = QStringLiteral("REFUSER");
    } else {
        main_text = QStringLiteral("EN ATTENTE");
        second_text = QStringLiteral("ANNULER");
    }
    MenuButton* main_b = game_.button(card, main_text, QRectF(14, 70, 250, 40), main_fn, true);
    Logical::set_font_size(main_b, 15);
    MenuPalette::smooth_button(main_b, QColor(0x23, 0x7c, 0x78), Qt::white);
    if (!main_fn) main_b->setEnabled(false);
    // Removing a friend, refusing a request and cancelling an invitation are the same call, and
    // only the text differs. Widths: 14 + 250 + 10 + 122 + 14 = 410, the card's width.
    MenuButton* second = game_.button(card, second_text, QRectF(274, 70, 122, 40),
                                      [this, id] { perform("/friends/remove", {{"id", id}}); });
    Logical::set_font_size(second, 15);
    add(card, 118);
}

} // namespace velkora
