// The XP leaderboard of the world or of the account's friends, page by page.
#include "online/online.h"
#include "online/ui/online_ui.h"
#include "ravu/progression.h"
#include "shell/main.h"

namespace velkora {

namespace {
// Reads a number of any JSON kind as an integer, cutting the fraction: 12.9 gives 12. A missing or
// non-numeric value gives 0, and so does a non-finite one, whose cast to an integer would be
// undefined.
long long whole(const nlohmann::json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number()) return 0;
    const double v = it->get<double>();
    return std::isfinite(v) ? static_cast<long long>(v) : 0;
}
} // namespace

// Shows one page of the board, starting at offset. A scope other than "friends" is read as
// "global", so the string put into the request path is one of two fixed words.
void OnlineUi::rankings(const std::string& scope_in, long long offset) {
    const std::string scope = scope_in == "friends" ? "friends" : "global";
    // 1. Asked for while the first view still loads: it runs once that view is in.
    if (busy) {
        // Only the wish is remembered, not its arguments: show_hub() replays it as the first page
        // of the world board. Once the first view is in, a call made while busy is simply dropped.
        if (!first_view_loaded) rankings_waiting = true;
        return;
    }
    if (!signed_in()) {
        login();
        return;
    }
    // 2.
    busy = true;
    // Taken before the requests start. If generation has moved on by the time the answer arrives,
    // the page is not drawn over what replaced it.
    const int gen = generation;
    // Held in a lambda because it runs either at once or after the upload has succeeded.
    auto board = [this, scope, offset, gen] {
        // 4.
        call("/leaderboards?scope=" + scope + "&offset=" + std::to_string(offset), nullptr,
             [this, scope, offset, gen](const json& r) {
                 // Released before the tests, so an outdated or failed answer does not keep the
                 // screen locked.
                 busy = false;
                 if (generation != gen || !message(r)) return;
                 // 5.
                 clear();
                 heading(QStringLiteral("CLASSEMENT XP · ") +
                         (scope == "friends" ? QStringLiteral("MES AMIS") : QStringLiteral("MONDE")));
                 paragraph(QStringLiteral("Progression de la bêta, synchronisée avec les sauvegardes. Seuls les pseudos "
                                          "publics sont affichés. L’XP ne donne aucun bonus en match."));
                 // 6.
                 if (scope == "global")
                     action(QStringLiteral("MES AMIS"), [this] { rankings("friends", 0); }, true);
                 else
                     action(QStringLiteral("MONDE"), [this] { rankings("global", 0); }, true);
                 // 7.
                 const json rows = r.value("players", json::array());
                 int n = 0;
                 if (rows.is_array())
                     for (const json& row : rows) {
                         if (!row.is_object()) continue;
                         // Counts the rows really drawn, so a list holding no objects still ends
                         // in the "no ranking" text.
                         ++n;
                         const std::string handle =
                             row.contains("handle") && row["handle"].is_string() ? row["handle"].get<std::string>() : "";
                         // The handle is inserted last; a "%1" typed inside it is therefore not
                         // replaced by a later arg().
                         heading(QStringLiteral("%1 · @%2").arg(whole(row, "rank")).arg(QString::fromStdString(handle)));
                         paragraph(QStringLiteral("Niveau %1 · %2 XP\nLigue %3 · %4")
                                       .arg(whole(row, "level"))
                                       .arg(whole(row, "xp"))
                                       .arg(QString::fromStdString(Progression::league_name(whole(row, "league"))))
                                       .arg(QString::fromStdString(cups_text(whole(row, "cups")))));
                     }
                 if (n == 0) paragraph(QStringLiteral("Aucun classement disponible pour le moment."));
                 // 8.
                 const json next = r.value("next", json(nullptr));
                 // The server chooses where the next page starts. With next = 50 the button calls
                 // rankings(scope, 50), which asks for offset=50 and, being above 0, also offers
                 // the first page; a null next ends the list.
                 if (!next.is_null() && next.is_number()) {
                     const long long at = next.get<long long>();
                     action(QStringLiteral("PAGE SUIVANTE"), [this, scope, at] { rankings(scope, at); });
                 }
                 if (offset > 0) action(QStringLiteral("PREMIÈRE PAGE"), [this, scope] { rankings(scope, 0); });
                 action(QStringLiteral("RETOUR À MES AMIS"), [this] { refresh(); });
             });
    };
    // 3. The progression goes up first when the cloud save is in step.
    if (client_ && client_->cloud_ready && offset == 0) {
        QPointer<OnlineUi> self(this);
        client_->upload_save([self, board](const json& sync) {
            if (!self) return;
            if (Online::failed(sync)) {
                // board() will not run after a failed upload, so busy has to be released here.
                self->busy = false;
                self->message(sync);
                return;
            }
            board();
        });
        // board() is now up to the upload's callback; falling through would request the page
        // twice.
        return;
    }
    board();
}

} // namespace velkora
