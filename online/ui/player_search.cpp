// The player search: a query, the matching accounts page by page, and a request or an acceptance
// from each row.
#include <QLineEdit>
#include <QUrl>

#include "online/online.h"
#include "online/ui/online_ui.h"
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

namespace {
std::string text_or(const nlohmann::json& r, const char* key) {
    if (!r.is_object() || !r.contains(key)) return {};
    // Ids and relations may come as strings or other values; both end up as text, so they can be
    // compared and used as map keys.
    return r[key].is_string() ? r[key].get<std::string>() : Online::id_text(r[key]);
}
} // namespace

void OnlineUi::directory(bool more) {
    // 1.
    if (busy) return;
    // Taken before the request, so a second press or a return key cannot start another search
    // meanwhile.
    busy = true;
    const int gen = generation;
    long long offset = 0;
    // Continues at the position the last answer gave; a new search, or a `next` that is not a
    // number, starts at 0.
    if (more && directory_next.is_number()) offset = directory_next.get<long long>();
    const std::string q =
        QUrl::toPercentEncoding(QString::fromStdString(directory_query)).toStdString();
    call("/players?q=" + q + "&offset=" + std::to_string(offset), nullptr, [this, gen, more](const json& r) {
        // Released before the generation test, because the gate belongs to the page: a dropped
        // answer would otherwise leave every control locked.
        busy = false;
        if (generation != gen) return;
        if (Online::failed(r)) {
            const QString error = QString::fromStdString(r.value("error", std::string(Online::INVALID)));
            if (!signed_in()) login();
            // Written after `login`, so that the error is the last text set and stays readable on
            // the new view.
            set_status(error);
            return;
        }
        // 2.
        if (!more) directory_rows = json::array();
        // A further page is appended to the rows already held, and entries that are not objects
        // are skipped.
        const json players = r.value("players", json::array());
        if (players.is_array())
            for (const json& p : players)
                if (p.is_object()) directory_rows.push_back(p);
        // A missing `next` becomes null, which later leaves out the button for more players.
        directory_next = r.value("next", json(nullptr));
        // 3.
        clear();
        // The whole view is rebuilt from the collected rows: 20 held and 20 new draw 40. The
        // `clear` before it also moved the generation on and emptied `directory_buttons`, which
        // the loop below fills again.
        heading(QStringLiteral("RECHERCHER UN AMI"));
        paragraph(QStringLiteral("Tous les comptes de jeu confirmés. Les joueurs en ligne apparaissent en premier. "
                                 "Statut au dernier rafraîchissement. Seuls les pseudos sont affichés."));
        QLineEdit* query = field(QStringLiteral("Rechercher un pseudo"), false, 24);
        query->setText(QString::fromStdString(directory_query));
        // The search lambda is held by the button and the field's signal, so it watches the field
        // instead of trusting a raw pointer.
        QPointer<QLineEdit> qf(query);
        auto search = [this, qf] {
            if (busy || !qf) return;
            // The text is copied out first, since the answer to `directory` rebuilds the view and
            // deletes this field.
            directory_query = qf->text().trimmed().toStdString();
            directory(false);
        };
        connect(query, &QLineEdit::returnPressed, this, search);
        action(QStringLiteral("RECHERCHER"), search, true);
        // 4.
        for (const json& p : directory_rows) {
            const std::string name = public_name(p);
            const QString qname = QString::fromStdString(name);
            const std::string id = text_or(p, "id");
            heading(QStringLiteral("@") + qname);
            paragraph(p.value("online", false) == true ? QStringLiteral("En ligne") : QStringLiteral("Hors ligne"));
            const std::string relation = text_or(p, "relation");
            // "friend" and "sent" rows get a text and no button. "received" gives an accept
            // button; any other relation, an empty one included, gives an add button.
            if (relation == "friend") {
                paragraph(QStringLiteral("Déjà dans tes amis"));
            } else if (relation == "sent") {
                paragraph(QStringLiteral("Demande envoyée"));
            } else {
                const bool accept = relation == "received";
                MenuButton* b = action((accept ? QStringLiteral("ACCEPTER · @") : QStringLiteral("AJOUTER · @")) + qname,
                                       [this, id, name, accept] {
                                           search_action(accept ? "/friends/accept" : "/friends/request", id, name,
                                                         !accept);
                                       },
                                       true);
                // Kept by id so that `search_action` can find the button when it is pressed.
                directory_buttons[id] = b;
            }
        }
        if (directory_rows.empty()) paragraph(QStringLiteral("Aucun joueur trouvé."));
        // 5.
        if (!directory_next.is_null()) action(QStringLiteral("VOIR PLUS DE JOUEURS"), [this] { directory(true); });
        action(QStringLiteral("RETOUR À MES AMIS"), [this] { refresh(); });
    });
}

void OnlineUi::search_action(const std::string& path, const std::string& id, const std::string& name, bool request) {
    // 1.
    const auto it = directory_buttons.find(id);
    // Stops an id without a button in this view, a button already deleted, and one disabled by an
    // earlier request.
    if (busy || it == directory_buttons.end() || !it->second || !it->second->isEnabled()) return;
    QPointer<MenuButton> b = it->second;
    // 2.
    const int gen = generation;
    const QString caption = b->text();
    const QString qname = QString::fromStdString(name);
    // Disabled before `busy` is set, so the gating remembers it as off and does not switch it back
    // on after a success.
    b->setEnabled(false);
    b->setText(QStringLiteral("ENVOI · @") + qname);
    set_status(request ? QStringLiteral("Demande à @%1 en cours…").arg(qname) : QStringLiteral("Ajout de @%1…").arg(qname));
    // 3.
    busy = true;
    call(path, {{"id", id}}, [this, b, gen, caption, qname, request, id](const json& r) {
        busy = false;
        // A changed view or a deleted button ends it here, with the stored rows left as they were.
        if (generation != gen || !b) return;
        // 4. The button comes back, also past the busy gating's restore.
        if (!message(r)) {
            b->setText(caption);
            b->setEnabled(true);
            // The gating has this button remembered as disabled and would switch it off again on
            // the next frame; the property overrides that.
            b->setProperty("online_keep_enabled", true);
            return;
        }
        // 5.
        std::string relation = request ? r.value("relation", std::string("sent")) : "friend";
        if (!request) relation = "friend";
        // The stored rows are drawn again when more players are loaded, so the new relation must
        // be kept there as well as on the button.
        for (json& row : directory_rows)
            if (text_or(row, "id") == id) row["relation"] = relation;
        const QString shown = relation == "friend"     ? QStringLiteral("DÉJÀ AMI")
                              : relation == "received" ? QStringLiteral("DEMANDE REÇUE")
                                                       : QStringLiteral("DEMANDE ENVOYÉE");
        b->setText(shown + QStringLiteral(" · @") + qname);
        b->setEnabled(false);
        // An unknown relation is treated as "sent", in line with the fallback caption above. These
        // texts come after `message`, which has emptied the status line.
        if (relation == "sent" || (relation != "friend" && relation != "received"))
            set_status(QStringLiteral("Demande envoyée uniquement à @%1.").arg(qname));
        else if (relation == "friend")
            set_status(QStringLiteral("@%1 est dans tes amis.").arg(qname));
        else
            set_status(QStringLiteral("@%1 t’a déjà envoyé une demande.").arg(qname));
    });
}

} // namespace velkora
