#!/usr/bin/env python3
"""Writes the test game API's remote configuration and official layouts from the packed data:
the packed catalogue with one free cosmetic more, renamed league opponents, and the packed
layouts with one extra official layout. Run from the repository root."""
import copy
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "api_server", "fixtures")


def main():
    with open(os.path.join(ROOT, "data", "catalogue.json"), encoding="utf-8") as f:
        catalogue = json.load(f)
    with open(os.path.join(ROOT, "data", "layouts.json"), encoding="utf-8") as f:
        layouts = json.load(f)

    # The extra layout: the first packed one mirrored across the field, under its own id.
    extra = copy.deepcopy(layouts["layouts"][0])
    extra["id"] = "official-serveur-miroir"
    extra["nom"] = "Miroir du serveur"
    extra["description"] = "Terrain officiel du serveur de test"
    extra.pop("plans", None)
    for module in extra["modules"]:
        module["x"] = round(36.0 - module["x"], 3)
        angle = module.get("angle", 0)
        module["angle"] = -angle if angle else 0.0
    served = {"layouts": layouts["layouts"] + [extra]}

    catalogue["cosmetics"]["kits"].append(
        {"id": "serveur", "nom": "Serveur", "prix": 0, "xp_required": 0, "color": "3a86ff"})
    configuration = {
        "catalogue": catalogue,
        "layouts": [extra["id"]] + [l["id"] for l in layouts["layouts"]],
        "opponents": ["SERVEUR UN", "SERVEUR DEUX", "SERVEUR TROIS", "SERVEUR QUATRE",
                      "SERVEUR CINQ", "SERVEUR SIX", "SERVEUR SEPT", "SERVEUR HUIT"],
    }
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "configuration.json"), "w", encoding="utf-8") as f:
        json.dump(configuration, f, ensure_ascii=False, indent=1)
        f.write("\n")
    with open(os.path.join(OUT, "layouts.json"), "w", encoding="utf-8") as f:
        json.dump(served, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
