// The catalogue of online teams and the player choice of one team, with its photo downloads.
#include <QBuffer>
#include <QCheckBox>
#include <QImageReader>

#include "online/online.h"
#include "online/ui/online_ui.h"
#include "platform/net/http_client.h"
#include "platform/qt/logical.h"
#include "shell/main.h"
#include "shell/picture_view.h"

namespace velkora {

namespace {

std::string text_of(const nlohmann::json& r, const char* key) {
    // A missing key or a non-object gives an empty string. Values that are not strings go through
    // Online::id_text, so ids can be compared as text whatever JSON type they arrive in.
    if (!r.is_object() || !r.contains(key)) return {};
    return r[key].is_string() ? r[key].get<std::string>() : Online::id_text(r[key]);
}

bool same_team(const nlohmann::json& a, const nlohmann::json& b) {
    // Both fields must agree, and a field missing on both sides counts as equal.
    return text_of(a, "id") == text_of(b, "id") && text_of(a, "slug") == text_of(b, "slug");
}

nlohmann::json team_in(const nlohmann::json& answer, const nlohmann::json& team) {
    // The default covers a missing key, and the array test below covers a "teams" field of another
    // type. The result is a copy of the newly received record, or null when the team is no longer
    // listed, which callers treat as a withdrawn team.
    const nlohmann::json teams = answer.is_object() ? answer.value("teams", nlohmann::json::array())
                                                    : nlohmann::json::array();
    if (teams.is_array())
        for (const auto& t : teams)
            if (t.is_object() && same_team(t, team)) return t;
    return nullptr;
}

nlohmann::json players_of(const nlohmann::json& team) {
    // The result is an array whatever the input, so callers can loop over it or take its size
    // without checking.
    const nlohmann::json p = team.is_object() ? team.value("players", nlohmann::json::array()) : nlohmann::json();
    return p.is_array() ? p : nlohmann::json::array();
}

const char* const REMOVED = "Cette équipe a désactivé sa présence dans le jeu.";

} // namespace

void OnlineUi::game_catalog() {
    section = "teams";
    // 1.
    if (!signed_in()) {
        login(false, true);
        return;
    }
    // 2.
    busy = true;
    call("/ravu/catalog", nullptr, [this](const json& r) {
        busy = false;
        Main* g = &game_;
        // 3.
        if (Online::failed(r)) {
            // The session is tested again because it may have ended since the check at the top. In
            // that case the login form replaces the retry page, and the status is set once the
            // form is up.
            if (!signed_in()) {
                login(false, true);
                set_status(QStringLiteral("Reconnecte-toi pour retrouver les équipes Team."));
                return;
            }
            clear();
            heading(QStringLiteral("ÉQUIPES TEAM"));
            paragraph(QStringLiteral("Le catalogue est momentanément indisponible. Ton équipe actuelle est conservée."));
            action(QStringLiteral("RÉESSAYER"), [this] { game_catalog(); }, true);
            action(QStringLiteral("RETOUR"), [g] { g->return_from_screen(); });
            return;
        }
        // 4.
        clear();
        set_status(QString());
        heading(QStringLiteral("ÉQUIPES VELKORA"));
        paragraph(QStringLiteral("Les équipes et les joueurs apparaissent uniquement avec leurs autorisations. Les choix "
                                 "sont mis à jour à chaque ouverture."));
        const json teams = r.value("teams", json::array());
        // Counts the entries really shown. A list holding no objects therefore gives the same
        // explanation as an empty one.
        int n = 0;
        if (teams.is_array())
            for (const json& t : teams) {
                if (!t.is_object()) continue;
                ++n;
                heading(QString::fromStdString(text_of(t, "name")));
                paragraph(QString::fromStdString(text_of(t, "code")) +
                          QStringLiteral(" · %1 joueur(s) autorisé(s)").arg(players_of(t).size()));
                // The record is captured by value, since the loop's reference ends with this
                // answer while the button lives on. It merely identifies the team: catalog_team()
                // fetches the catalogue again before showing players.
                action(QStringLiteral("VOIR CETTE ÉQUIPE"), [this, t] { catalog_team(t); }, true);
            }
        if (n == 0)
            paragraph(QStringLiteral("Aucune équipe n’a encore activé sa présence dans le jeu. Le choix se fait dans les "
                                     "réglages Velkora Ravu ; chaque joueur confirme depuis sa fiche."));
        // 5.
        action(QStringLiteral("ACTUALISER LES ÉQUIPES"), [this] { game_catalog(); });
        action(QStringLiteral("RETOUR"), [g] { g->return_from_screen(); });
        first_view_loaded = true;
    });
}

void OnlineUi::catalog_team(const json& team) {
    // 1.
    busy = true;
    // The list on screen may be old, so the team is looked up in a new answer. Consent withdrawn
    // in the meantime shows up as a null result.
    call("/ravu/catalog", nullptr, [this, team](const json& r) {
        busy = false;
        if (!message(r)) return;
        // 2.
        const json fresh = team_in(r, team);
        if (fresh.is_null()) {
            game_catalog();
            hub_note.clear();
            set_status(QString::fromUtf8(REMOVED));
            return;
        }
        // The new record is passed on, not the one that was tapped, so the player list is current.
        choice_view(fresh);
    });
}

void OnlineUi::choice_view(const json& team) {
    // 3.
    clear();
    heading(QString::fromStdString(text_of(team, "name")));
    paragraph(QStringLiteral("Les joueurs autorisés sont présélectionnés, jusqu’à cinq titulaires. Ajuste la sélection "
                             "si tu le souhaites. Les places restantes seront occupées par des joueurs fictifs du jeu. "
                             "Les compétences sont celles du jeu, pas une évaluation des personnes réelles."));
    // 4.
    std::vector<std::pair<QCheckBox*, json>> rows;
    // Counts usable players only, so skipped entries don't use up a preselected place. With seven
    // valid players, indexes 0 to 4 start ticked and the last two start clear.
    int index = 0;
    for (const json& p : players_of(team)) {
        if (!p.is_object()) continue;
        // The row is the parent of both the picture and the check box, so they are destroyed
        // together with it.
        auto* row = new QWidget(column());
        auto* picture = new PictureView(row);
        picture->setObjectName(QStringLiteral("PlayerPhoto"));
        picture->set_radius(8);
        Logical::place(picture, QRectF(0, 2, 48, 48));
        picture->show();
        auto* box = new QCheckBox(QString::fromStdString(text_of(p, "name") + " · " + text_of(p, "position")), row);
        box->setFont(game_.font);
        Logical::set_font_size(box, 16);
        Logical::place(box, QRectF(60, 8, 350, 36));
        box->setStyleSheet(QStringLiteral("QCheckBox { color: #21333b; }"));
        box->setChecked(index < 5);
        box->show();
        add(row, 52);
        // Pairs each box with its player record, so add_to_teams() can go from a tick to an id
        // without relying on positions in the catalogue.
        rows.emplace_back(box, p);
        const std::string photo = text_of(p, "photo");
        // The picture view is already in place and is filled later, if the download succeeds. The
        // choice works without waiting for photos.
        if (!photo.empty()) queue_photo(picture, photo);
        ++index;
    }
    // 5.
    action(QStringLiteral("AJOUTER À MES ÉQUIPES"), [this, team, rows] { add_to_teams(team, rows); }, true);
    // 6.
    action(QStringLiteral("RETOUR AUX ÉQUIPES"), [this] { game_catalog(); });
}

// The selection is reduced to ids before the request, so the answer does not depend on the check
// boxes still existing. Everything else about the players is then taken from the new catalogue.
void OnlineUi::add_to_teams(const json& team, const std::vector<std::pair<QCheckBox*, json>>& rows) {
    // 5.1
    std::vector<std::string> chosen;
    for (const auto& [box, p] : rows)
        if (box && box->isChecked()) chosen.push_back(text_of(p, "id"));
    // Too many ticks stop here with nothing sent. No tick at all is accepted and gives a team made
    // entirely of fill-in players.
    if (chosen.size() > 5) {
        set_status(QStringLiteral("Choisis au maximum cinq joueurs."));
        return;
    }
    // 5.2
    busy = true;
    call("/ravu/catalog", nullptr, [this, team, chosen](const json& r) {
        busy = false;
        if (!message(r)) return;
        // 5.3
        const json fresh = team_in(r, team);
        if (fresh.is_null()) {
            game_catalog();
            return;
        }
        // Each chosen id must still be in the new record. If one is missing, the whole import is
        // dropped and the choice is shown again from current data. Otherwise the list is filled up
        // to five: three chosen players get two fill-ins with an empty id.
        json players = json::array();
        for (const std::string& id : chosen) {
            json found;
            for (const json& p : players_of(fresh))
                if (text_of(p, "id") == id) found = p;
            if (found.is_null()) {
                // The view is rebuilt first and the status set afterwards, so the explanation
                // belongs to the new page.
                choice_view(fresh);
                set_status(QStringLiteral("Une autorisation a changé. Revois ta sélection."));
                return;
            }
            players.push_back(found);
        }
        // 5.4
        while (players.size() < 5)
            players.push_back({{"id", ""}, {"name", "Joueur du jeu"}, {"position", "Polyvalent"}});
        // 5.5
        const json source = {{"slug", text_of(fresh, "slug")}, {"id", text_of(fresh, "id")}};
        // When the import is refused, the source is not recorded and nothing is saved here.
        if (!game_.import_ravu_players(players, text_of(fresh, "name"), source)) return;
        game_.ravu.state["game_source"] = source;
        game_.ravu.save();
        // From here on the calls go through g, so nothing after the change of screen uses this
        // object.
        Main* g = &game_;
        g->show_ravu("team");
        g->toast("Équipe ajoutée. Ton autre équipe est conservée dans Mes équipes.");
    });
}

// ---- Photos ----

void OnlineUi::queue_photo(PictureView* target, const std::string& path) {
    // rfind with position 0 matches only at the very start. Any other path is dropped without a
    // message and the picture stays as it was.
    if (path.rfind("/ravu/photo/", 0) != 0) return;
    // The job is stamped with the current generation and token, so that serve_photos() can tell
    // later whether the view or the account has changed.
    photo_queue_.push_back({target, path, generation, client_ ? client_->token : std::string()});
    serve_photos();
}

void OnlineUi::serve_photos() {
    // Fills the free download slots. It runs when a photo is queued and again after each answer or
    // failed send, so the queue drains without a timer.
    while (photo_running < MAX_PHOTO_JOBS && !photo_queue_.empty()) {
        PhotoJob job = photo_queue_.front();
        photo_queue_.pop_front();
        // Outdated jobs are dropped before they take a slot: another view, another account, no
        // client, or a picture that no longer exists.
        if (job.generation != generation || !client_ || job.token != client_->token || !job.target) continue;
        HttpRequest req;
        req.url = QUrl(QString::fromStdString(client_->endpoint + job.path));
        // The bearer token goes only to the game API's own host.
        const QUrl api(QString::fromStdString(client_->endpoint));
        // Host, port and scheme of the assembled address must all match the endpoint before the
        // token is attached. A mismatch drops the job, and no slot has been counted for it yet.
        if (!req.url.isValid() || req.url.host() != api.host() || req.url.port() != api.port() ||
            req.url.scheme() != api.scheme())
            continue;
        req.headers.push_back({"Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(job.token)});
        req.timeout_ms = 10000;
        req.max_bytes = 5000000;
        // Counted before sending, so the decrement in the callback has its increment even if the
        // answer comes quickly. photo_requests is not decreased here.
        ++photo_running;
        ++photo_requests;
        QPointer<OnlineUi> self(this);
        const bool sent = client_->http().send(
            req,
            [self, job](const HttpResponse& response) {
                if (!self) return;
                // The slot is released before the answer is examined, so each early return below
                // leaves the count right.
                --self->photo_running;
                // Queued, so the next downloads start from the event loop and not from inside this
                // callback.
                QMetaObject::invokeMethod(self, [self] {
                    if (self) self->serve_photos();
                }, Qt::QueuedConnection);
                // The same conditions as before sending, tested again because the view, the
                // account or the picture may have changed during the download.
                if (job.generation != self->generation || !self->client_ || job.token != self->client_->token ||
                    !job.target || !response.answered() || response.status != 200)
                    return;
                const QByteArray& body = response.body;
                // The format is chosen from the first two bytes, which are FF D8 in a JPEG;
                // anything else is read as PNG. The length test comes first so that both bytes
                // exist.
                const bool jpeg = body.size() > 2 && static_cast<unsigned char>(body[0]) == 0xFF &&
                                  static_cast<unsigned char>(body[1]) == 0xD8;
                QBuffer buffer;
                buffer.setData(body);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer, jpeg ? "jpeg" : "png");
                // The declared size is read before any pixel: an oversized picture is skipped.
                const QSize declared = reader.size();
                if (!declared.isValid() || declared.width() > MAX_PHOTO_SIDE || declared.height() > MAX_PHOTO_SIDE)
                    return;
                const QImage image = reader.read();
                if (image.isNull()) return;
                // Whatever its proportions, the photo is stored as 128 by 128, so a large download
                // does not stay in memory at full size.
                job.target->set_image(image.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            },
            this);
        // The callback is not counted on after a refused send, so the slot is given back here. The
        // job is not put back in the queue. Returning leaves the remaining jobs to the queued
        // call, which avoids retrying in a tight loop.
        if (!sent) {
            --photo_running;
            QPointer<OnlineUi> self(this);
            QMetaObject::invokeMethod(this, [self] {
                if (self) self->serve_photos();
            }, Qt::QueuedConnection);
            return;
        }
    }
}

} // namespace velkora
