#pragma once
// The rules values the step loop uses, read once from the rules record (RulesConfig) so that
// no tick reads JSON.
#include <array>

#include <nlohmann/json.hpp>

namespace velkora {

struct LevelFactors {
    double reaction = 1.0;
    double dispersion = 1.0;
    double agressivite = 1.0;
};

struct Rules {
    // match
    double largeur_m = 36, longueur_m = 45, base_y_m = 2.5, buzzer_y_m = 1.3, buzzer_rayon_m = 0.6;
    int score_victoire = 4;
    double chronometre_s = 600, decompte_s = 3;
    bool billes_comptees = false;
    // joueur
    double rayon_m = 0.35, espacement_depart_m = 1.2, vitesse_base = 4.5, vitesse_bonus = 1.5;
    double delai_reaction_base = 0.35, delai_reaction_bonus = 0.2;
    double hauteur_accroupi = 0.62, hauteur_rampant = 0.3;
    double endurance_base = 20, fatigue_vitesse = 0.7, recuperation_endurance = 2.0;
    double plongeon_duree = 0.55, plongeon_distance = 2.6;
    // tir
    double vitesse_initiale = 85, deceleration = 12, gravite = 9.81, portee_m = 45;
    double cadence_base = 8, cadence_bonus = 4, cadence_max = 12;
    double dispersion_base_deg = 3.0, dispersion_bonus_deg = 1.5;
    double dispersion_course = 1.6, dispersion_pression = 0.8, dispersion_verticale_m = 0.12,
           stabilisation_s = 0.8;
    double rayon_suppression = 0.9, duree_suppression = 1.2;
    int loader = 200, pods = 4, capacite_pod = 140;
    double reload_base_s = 2.6, reload_bonus_s = 1.0;
    int limite_billes = 400;
    // ia
    double intervalle_pensee_s = 0.35, periode_snap_s = 3.2, fenetre_snap_s = 1.5;
    double fenetre_tir_humain_s = 2.25, fenetre_tir_humain_pression_s = 1.2;
    double vitesse_decalage = 2.2, delai_avance_s = 5.0, pause_abri_s = 2.0, bond_max_m = 12.0;
    double acquisition_tir_s = 0.4, distance_couverture_m = 1.4, navigation_pas_m = 0.5;
    std::array<LevelFactors, 3> difficultes{};

    // Reads every key present in cfg; a key that is missing or not a number keeps its value.
    void read(const nlohmann::json& cfg);
};

} // namespace velkora
