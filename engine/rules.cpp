/*
 * Overlays the numbers of a JSON configuration on the rules already held. read goes through the
 * sections match, joueur, tir and ia, and passes each key to take, which writes a field only when
 * it finds a finite number. A partial or malformed configuration therefore leaves most fields at
 * their earlier values instead of failing.
 */
#include "engine/rules.h"

#include <cmath>

namespace velkora {

namespace {
// A missing or wrongly typed section becomes a shared empty object, so the lookups that follow
// simply find nothing.
const nlohmann::json& section(const nlohmann::json& cfg, const char* name) {
    static const nlohmann::json empty = nlohmann::json::object();
    if (!cfg.is_object()) return empty;
    auto it = cfg.find(name);
    return (it != cfg.end() && it->is_object()) ? *it : empty;
}
void take(const nlohmann::json& s, const char* key, double& out) {
    auto it = s.find(key);
    if (it != s.end() && it->is_number()) {
        const double v = it->get<double>();
        if (std::isfinite(v)) out = v;
    }
}
// Starts from the current value, so a missing key leaves it unchanged, and rounds to the nearest
// whole number, halves away from zero: 2.5 gives 3.
void take(const nlohmann::json& s, const char* key, int& out) {
    double v = out;
    take(s, key, v);
    out = static_cast<int>(std::lround(v));
}
} // namespace

void Rules::read(const nlohmann::json& cfg) {
    const auto& m = section(cfg, "match");
    take(m, "largeur_m", largeur_m);
    take(m, "longueur_m", longueur_m);
    take(m, "base_y_m", base_y_m);
    take(m, "buzzer_y_m", buzzer_y_m);
    take(m, "buzzer_rayon_m", buzzer_rayon_m);
    take(m, "score_victoire", score_victoire);
    take(m, "chronometre_s", chronometre_s);
    take(m, "decompte_s", decompte_s);
    {
        auto it = m.find("billes_comptees");
        // Unlike the numbers, this flag does not keep its earlier value: a missing key or one that
        // is not a boolean turns it off.
        billes_comptees = it != m.end() && it->is_boolean() && it->get<bool>();
    }
    const auto& j = section(cfg, "joueur");
    take(j, "rayon_m", rayon_m);
    take(j, "espacement_depart_m", espacement_depart_m);
    take(j, "vitesse_base", vitesse_base);
    take(j, "vitesse_bonus", vitesse_bonus);
    take(j, "delai_reaction_base", delai_reaction_base);
    take(j, "delai_reaction_bonus", delai_reaction_bonus);
    take(j, "hauteur_accroupi", hauteur_accroupi);
    take(j, "hauteur_rampant", hauteur_rampant);
    take(j, "endurance_base", endurance_base);
    take(j, "fatigue_vitesse", fatigue_vitesse);
    take(j, "recuperation_endurance", recuperation_endurance);
    take(j, "plongeon_duree", plongeon_duree);
    take(j, "plongeon_distance", plongeon_distance);
    const auto& t = section(cfg, "tir");
    take(t, "vitesse_initiale", vitesse_initiale);
    take(t, "deceleration", deceleration);
    take(t, "gravite", gravite);
    take(t, "portee_m", portee_m);
    take(t, "cadence_base", cadence_base);
    take(t, "cadence_bonus", cadence_bonus);
    take(t, "cadence_max", cadence_max);
    take(t, "dispersion_base_deg", dispersion_base_deg);
    take(t, "dispersion_bonus_deg", dispersion_bonus_deg);
    take(t, "dispersion_course", dispersion_course);
    take(t, "dispersion_pression", dispersion_pression);
    take(t, "dispersion_verticale_m", dispersion_verticale_m);
    take(t, "stabilisation_s", stabilisation_s);
    take(t, "rayon_suppression", rayon_suppression);
    take(t, "duree_suppression", duree_suppression);
    take(t, "loader", loader);
    take(t, "pods", pods);
    take(t, "capacite_pod", capacite_pod);
    take(t, "reload_base_s", reload_base_s);
    take(t, "reload_bonus_s", reload_bonus_s);
    take(t, "limite_billes", limite_billes);
    const auto& a = section(cfg, "ia");
    take(a, "intervalle_pensee_s", intervalle_pensee_s);
    take(a, "periode_snap_s", periode_snap_s);
    take(a, "fenetre_snap_s", fenetre_snap_s);
    // These two are set before they are read, so a configuration without them gives these values
    // and not those left by an earlier read.
    fenetre_tir_humain_s = 2.25;
    fenetre_tir_humain_pression_s = 1.2;
    take(a, "fenetre_tir_humain_s", fenetre_tir_humain_s);
    take(a, "fenetre_tir_humain_pression_s", fenetre_tir_humain_pression_s);
    take(a, "vitesse_decalage", vitesse_decalage);
    take(a, "delai_avance_s", delai_avance_s);
    take(a, "pause_abri_s", pause_abri_s);
    take(a, "bond_max_m", bond_max_m);
    take(a, "acquisition_tir_s", acquisition_tir_s);
    take(a, "distance_couverture_m", distance_couverture_m);
    take(a, "navigation_pas_m", navigation_pas_m);
    // The test also replaces negative steps and 0.05 itself.
    if (!(navigation_pas_m > 0.05)) navigation_pas_m = 0.5; // a zero step would make an endless grid
    if (auto it = a.find("difficultes"); it != a.end() && it->is_array()) {
        // At most three entries are read. A shorter list, or an entry that is not an object,
        // leaves the matching difficulty as it was.
        for (std::size_t i = 0; i < 3 && i < it->size(); ++i) {
            const auto& e = (*it)[i];
            if (!e.is_object()) continue;
            take(e, "reaction", difficultes[i].reaction);
            take(e, "dispersion", difficultes[i].dispersion);
            take(e, "agressivite", difficultes[i].agressivite);
        }
    }
}

} // namespace velkora
