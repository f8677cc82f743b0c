/*
 * Writes the French sentence for a player's once-per-match power and supplies the record of the
 * built-in `double` power. `description` chooses its wording from the type inside `special`, and
 * `double_definition` returns a record of the shape `description` reads there.
 */
#include "ravu/power_texts.h"

#include "ravu/json_rules.h"

namespace velkora {

std::string PowerTexts::description(const nlohmann::json& stats, bool brief) {
    const auto& special = jr::at(stats, "special");
    const std::string type = jr::text(jr::at(special, "type"));
    const std::string name = jr::text(jr::at(stats, "nom"), "Ce joueur");
    // A missing duration reads as 6 seconds. Only the sprint, cover, pressure and focus texts show
    // it.
    const std::string d = jr::str(jr::int_part(jr::at(special, "duration"), 6));
    std::string summary, advice;
    if (type == "sprint") {
        summary = name + " court 20 % plus vite pendant " + d + " secondes.";
        advice = " Donne un déplacement puis active S. Le joueur reste vulnérable. Le bonus ne se cumule pas "
                 "avec la vitesse du Dump.";
    } else if (type == "cover") {
        summary = name + " augmente de 65 % la pression de ses tirs pendant " + d + " secondes.";
        advice = " Vise un adversaire ou son obstacle puis active S. Cadence et précision inchangées, aucune "
                 "touche garantie.";
    } else if (type == "ghost") {
        summary = name + " rejoint le coin snake adverse sans être éliminé pendant sa course.";
        advice =
            " Prépare S avant le départ ou active-le dans les cinq premières secondes. Le joueur redevient "
            "vulnérable à l’arrivée.";
    } else if (type == "shield") {
        summary = name + " ignore la prochaine bille reçue, jusqu’à la fin du point.";
        advice = " La deuxième touche l’élimine normalement.";
    } else if (type == "pressure") {
        // This type and the two after it set no advice, so their brief and full texts are the
        // same.
        summary = name + " maintient les adversaires sous pression pendant " + d + " secondes.";
    } else if (type == "focus") {
        summary = name + " vise automatiquement et tire avec une grande précision en courant pendant " + d +
                  " secondes.";
    } else if (type == "double") {
        summary = name + " touche à bout portant jusqu’à deux adversaires proches, puis sort du jeu.";
    } else {
        const auto& own = jr::at(special, "description");
        // Returned as it stands, without the "Une fois par match" opening, and `brief` changes
        // nothing here. A type without its own wording can thus still bring its own text.
        return own.is_string()
                   ? own.get<std::string>()
                   : std::string("Pas de super-pouvoir. Entraîne ses compétences pour progresser.");
    }
    return "Une fois par match : " + summary + (brief ? std::string() : advice);
}

// `targets` agrees with the two opponents named both in this text and in the `double` branch of
// `description`, so change them together. The duration of 8 is not shown by that branch.
nlohmann::json PowerTexts::double_definition() {
    return {{"type", "double"},
            {"nom", "Double impact"},
            {"description",
             "Charge vers les deux adversaires les plus proches, les touche à bout portant, puis "
             "sort du jeu. Une utilisation par match."},
            {"duration", 8},
            {"targets", 2}};
}

} // namespace velkora
