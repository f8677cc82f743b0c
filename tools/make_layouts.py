#!/usr/bin/env python3
"""Writes data/layouts.json, the official fields.

Each field is drawn as the half of team 0 (y from 22.5 to 45, base at y = 43.7) plus the
obstacles standing on the half-way line; the other half is its mirror (y -> 45 - y, angle -> -angle),
as on tournament fields. The fields below are written with the snake side at x < 12 and the dorito
side at x > 24; `mirror` then turns every field left for right as the file is written (x -> 36 - x,
angle -> -angle; ids, names and calls kept), so that in the game the snake side is on the right.
Callout codes are numbered from each side's own base.

Known-plan data: when data/layout-import-calibration.json has an entry for a field, its
`reference_fingerprint` becomes the field's confirmed `image_fingerprint`. tools/author_plans.sh
redraws the plans and measures them again. Re-run after editing: python3 tools/make_layouts.py
"""
import json
import pathlib

# Obstacle sizes (w, d, h) by type: tournament inflatables.
SIZES = {
    "box": (1.6, 1.2, 1.2),
    "dorito": (1.6, 1.4, 1.4),
    "temple": (2.0, 1.5, 1.7),
    "cylindre": (1.2, 1.2, 1.5),
    "cake": (2.4, 2.4, 1.2),
    "snake": (1.0, 5.0, 0.8),
    "cross": (1.6, 1.6, 1.8),
    "wing": (1.8, 1.0, 2.4),
}

PLAN_TEXT = {
    "Équilibré": "Deux joueurs au snake et au dorito, le centre tenu depuis le fond.",
    "Snake fort": "Trois joueurs poussent côté snake, le dorito est tenu par un seul.",
    "Pression dorito": "Le côté dorito avance vite, le snake est couvert depuis le temple.",
}


def ob(tag, kind, x, y, angle=0.0, w=None, d=None, h=None):
    sw, sd, sh = SIZES[kind]
    return {"tag": tag, "type": kind, "x": x, "y": y, "w": w or sw, "d": d or sd, "h": h or sh, "angle": angle}


FIELDS = [
    {
        "id": "official-rodu-classique",
        "nom": "Rodu Classique",
        "description": "Le terrain de tournoi de référence : un long snake, trois doritos et un cake au centre.",
        "half": [
            ob("s1", "snake", 4.5, 37.5, d=4.5),
            ob("s2", "snake", 4.0, 31.0, d=5.0),
            ob("d1", "dorito", 30.5, 38.0),
            ob("d2", "dorito", 31.5, 31.5, angle=180.0),
            ob("temple", "temple", 12.0, 37.0),
            ob("wing", "wing", 24.5, 37.0, angle=20.0),
            ob("can", "cylindre", 18.0, 31.0),
            ob("cross", "cross", 12.5, 28.5, angle=45.0),
            ob("box", "box", 23.5, 28.5, angle=15.0),
            ob("coin", "cylindre", 9.5, 41.5, w=1.1, d=1.1, h=1.4),
        ],
        "center": [
            ob("s50", "snake", 4.0, 22.5, d=5.0),
            ob("d50", "dorito", 32.0, 22.5, angle=90.0),
            ob("cake", "cake", 18.0, 22.5),
        ],
        "plans": {
            "Équilibré": ["s1", "d1", "temple", "wing", "can"],
            "Snake fort": ["s1", "s2", "temple", "d1", "cross"],
            "Pression dorito": ["d1", "d2", "wing", "temple", "box"],
        },
    },
    {
        "id": "official-vizi-ouvert",
        "nom": "Vizi Ouvert",
        "description": "Un centre dégagé qui récompense les tireurs : peu d’abris, de longues lignes.",
        "half": [
            ob("s1", "snake", 5.0, 35.5, d=6.0),
            ob("d1", "dorito", 30.0, 36.5),
            ob("d2", "dorito", 32.0, 29.5, angle=180.0),
            ob("temple", "temple", 13.0, 39.0),
            ob("wing", "wing", 23.0, 39.5, angle=-15.0),
            # The snake-side pair gives the computer's wing back and insert a cover within their
            # depth (11.25 m and 13.5 m from their base): a back corner and a can pulled in.
            ob("can", "cylindre", 10.5, 33.0),
            ob("coin", "cylindre", 8.5, 40.5, w=1.1, d=1.1, h=1.4),
            ob("box", "box", 25.0, 31.0, angle=30.0),
        ],
        "center": [
            ob("s50", "snake", 5.0, 22.5, d=4.0),
            ob("d50", "dorito", 31.5, 22.5, angle=90.0),
            ob("cross", "cross", 18.0, 22.5, angle=45.0),
        ],
        "plans": {
            "Équilibré": ["s1", "d1", "temple", "wing", "can"],
            "Snake fort": ["s1", "can", "temple", "d1", "wing"],
            "Pression dorito": ["d1", "d2", "box", "wing", "temple"],
        },
    },
    {
        "id": "official-dorito-serre",
        "nom": "Dorito Serré",
        "description": "Une ligne de doritos rapprochés côté droit et des temples au centre : le jeu se gagne en bougeant.",
        "half": [
            ob("s1", "snake", 4.0, 36.0, d=5.5),
            ob("d1", "dorito", 29.5, 39.0),
            ob("d2", "dorito", 30.5, 34.5, angle=180.0),
            ob("d3", "dorito", 31.5, 29.0),
            ob("temple", "temple", 14.0, 35.0),
            ob("temple2", "temple", 22.5, 32.5, angle=10.0),
            ob("wing", "wing", 10.0, 40.5, angle=-25.0),
            ob("cake", "cake", 17.0, 27.5, w=2.0, d=2.0),
            ob("can", "cylindre", 25.0, 40.0),
            # Second snake-side cover short of the rail, for the insert when the attack goes dorito.
            ob("box2", "box", 9.0, 33.0, angle=-10.0),
        ],
        "center": [
            ob("s50", "snake", 4.5, 22.5, d=6.0),
            ob("d50", "dorito", 31.0, 22.5, angle=90.0),
            ob("box", "box", 24.5, 22.5, angle=45.0),
        ],
        "plans": {
            "Équilibré": ["s1", "d1", "temple", "temple2", "can"],
            "Snake fort": ["s1", "temple", "wing", "d1", "cake"],
            "Pression dorito": ["d1", "d2", "d3", "temple2", "can"],
        },
    },
    {
        "id": "official-zavevo-tempete",
        "nom": "Zavevo Tempête",
        "description": "Des murs hauts et des croix partout : un terrain dense où l’on joue au contact.",
        "half": [
            ob("s1", "snake", 5.0, 38.0, d=4.0),
            ob("s2", "snake", 5.5, 31.5, d=4.5),
            ob("d1", "dorito", 30.5, 37.0),
            ob("wing1", "wing", 27.0, 31.0, angle=35.0),
            ob("wing2", "wing", 11.0, 36.0, angle=-35.0),
            ob("cross", "cross", 14.5, 31.0, angle=45.0),
            ob("cross2", "cross", 23.0, 36.5),
            ob("temple", "temple", 17.0, 26.5, angle=90.0),
            ob("can", "cylindre", 32.5, 42.0, w=1.1, d=1.1, h=1.4),
            ob("box", "box", 9.5, 27.0, angle=-20.0),
            # Snake-side cover between the wing and the rail, for the insert when the attack goes dorito.
            ob("box2", "box", 8.0, 34.0, angle=10.0),
        ],
        "center": [
            ob("s50", "snake", 5.0, 22.5, d=5.0),
            ob("cake", "cake", 27.0, 22.5, w=2.2, d=2.2),
        ],
        "plans": {
            "Équilibré": ["s1", "d1", "wing2", "cross2", "cross"],
            "Snake fort": ["s1", "s2", "wing2", "cross", "d1"],
            "Pression dorito": ["d1", "wing1", "cross2", "temple", "wing2"],
        },
    },
]


def side_of(o):
    if o["x"] < 12:
        return "snake"
    if o["x"] > 24:
        return "dorito"
    return None


def build(field):
    modules = []
    own = []
    for o in field["half"]:
        own.append(dict(o))
    mirrored = []
    for o in field["half"]:
        m = dict(o)
        m["y"] = round(45.0 - o["y"], 3)
        m["angle"] = -o["angle"] if o["angle"] else 0.0
        m["tag"] = o["tag"] + "-loin"
        mirrored.append(m)
    center = [dict(o) for o in field["center"]]

    # Callout codes: side 0 counts from y = 45, side 1 from y = 0, each in its own half.
    calls = {}
    for family in ("snake", "dorito"):
        near = sorted([o for o in own if side_of(o) == family], key=lambda o: -o["y"])
        far = sorted([o for o in mirrored if side_of(o) == family], key=lambda o: o["y"])
        for i, o in enumerate(near[:5]):
            calls.setdefault(o["tag"], {})["0"] = f"{family}{i + 1}"
        for i, o in enumerate(far[:5]):
            calls.setdefault(o["tag"], {})["1"] = f"{family}{i + 1}"
        for o in center:
            if side_of(o) == family:
                calls[o["tag"]] = {"0": f"{family}50", "1": f"{family}50"}

    for o in own + center + mirrored:
        m = {
            "id": "obstacle-" + o["tag"],
            "type": o["type"],
            "x": o["x"], "y": o["y"], "w": o["w"], "d": o["d"], "h": o["h"],
            "angle": o["angle"],
        }
        if o["tag"] in calls:
            c = calls[o["tag"]]
            m["calls"] = {"0": c.get("0", ""), "1": c.get("1", "")}
        modules.append(m)
    modules.append({"id": "base-proche", "type": "box", "x": 18.0, "y": 43.7, "w": 3.1, "d": 0.8, "h": 0.9, "angle": 0.0})
    modules.append({"id": "base-loin", "type": "box", "x": 18.0, "y": 1.3, "w": 3.1, "d": 0.8, "h": 0.9, "angle": 0.0})

    by_tag = {o["tag"]: o for o in own}
    plans = []
    for name, tags in field["plans"].items():
        plans.append({
            "nom": name,
            "description": PLAN_TEXT[name],
            "positions": [[by_tag[t]["x"], by_tag[t]["y"]] for t in tags],
        })
    return {
        "id": field["id"],
        "nom": field["nom"],
        "description": field["description"],
        "official": True,
        "modules": modules,
        "plans": plans,
    }


def mirror(layout):
    """Left for right: x -> 36 - x, angle -> -angle, for obstacles and start positions."""
    for m in layout["modules"]:
        m["x"] = round(36.0 - m["x"], 3)
        m["angle"] = -m["angle"] if m["angle"] else 0.0
    for plan in layout["plans"]:
        plan["positions"] = [[round(36.0 - x, 3), y] for x, y in plan["positions"]]
    return layout


def confirm(layout, calibration):
    """The measured fingerprint of the field's drawn plan, when one was measured."""
    entry = calibration.get(layout["id"])
    if isinstance(entry, dict) and isinstance(entry.get("reference_fingerprint"), str):
        layout["image_fingerprint"] = entry["reference_fingerprint"]
        layout["reference_confirmed"] = True
    return layout


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    calibration_path = root / "data" / "layout-import-calibration.json"
    calibration = json.loads(calibration_path.read_text(encoding="utf-8")) if calibration_path.exists() else {}
    out = {"layouts": [confirm(mirror(build(f)), calibration) for f in FIELDS]}
    (root / "data" / "layouts.json").write_text(json.dumps(out, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
