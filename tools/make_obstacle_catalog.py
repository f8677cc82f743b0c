#!/usr/bin/env python3
"""Writes data/obstacles-rodudovuvo.json: the inflatable models of the maker Rodudovuvo.

Sizes in metres (width w across the obstacle, depth d along it, height h). They cover every size
that tools/make_layouts.py builds the official fields from, plus the range's neighbours. Models of
one equivalent group are interchangeable on a plan. `axes` says how sure w and d are: "explicit"
(the maker's sheet names them), "shape_inferred" (the shape fixes them), "inferred" (read off a
drawing). Models with an unknown size are listed but never fitted.

Run: python3 tools/make_obstacle_catalog.py
"""
import json
import pathlib

# id, name, type, w, d, h, group, axes, source
MODELS = [
    ("rdv-dorito-14", "Dorito 1,4 m", "dorito", 1.6, 1.4, 1.4, "dorito", "shape_inferred", "catalogue"),
    ("rdv-dorito-14-pro", "Dorito Pro 1,4 m", "dorito", 1.6, 1.4, 1.4, "dorito", "explicit", "catalogue"),
    ("rdv-dorito-12", "Mini dorito 1,2 m", "dorito", 1.3, 1.2, 1.2, "", "shape_inferred", "catalogue"),
    ("rdv-snake-40", "Snake 4 m", "snake", 1.0, 4.0, 0.8, "", "explicit", "catalogue"),
    ("rdv-snake-45", "Snake 4,5 m", "snake", 1.0, 4.5, 0.8, "", "explicit", "catalogue"),
    ("rdv-snake-50", "Snake 5 m", "snake", 1.0, 5.0, 0.8, "", "explicit", "catalogue"),
    ("rdv-snake-55", "Snake 5,5 m", "snake", 1.0, 5.5, 0.8, "", "explicit", "layout_reviewed"),
    ("rdv-snake-60", "Snake 6 m", "snake", 1.0, 6.0, 0.8, "", "explicit", "catalogue"),
    ("rdv-maison-16", "Maison 1,6 m", "box", 1.6, 1.2, 1.2, "maison-16", "explicit", "catalogue"),
    ("rdv-brick-16", "Brick 1,6 m", "box", 1.6, 1.2, 1.2, "maison-16", "explicit", "catalogue"),
    ("rdv-mur-31", "Mur bas 3,1 m", "box", 3.1, 0.8, 0.9, "", "explicit", "layout_reviewed"),
    ("rdv-maison-xl", "Maison XL", "box", 2.6, 1.4, 1.8, "", "inferred", "layout_reviewed"),
    ("rdv-cylindre-11", "Cylindre 1,1 m", "cylindre", 1.1, 1.1, 1.4, "", "shape_inferred", "catalogue"),
    ("rdv-cylindre-12", "Cylindre 1,2 m", "cylindre", 1.2, 1.2, 1.5, "", "shape_inferred", "catalogue"),
    ("rdv-cake-20", "Cake 2 m", "cake", 2.0, 2.0, 1.2, "", "shape_inferred", "catalogue"),
    ("rdv-cake-22", "Cake 2,2 m", "cake", 2.2, 2.2, 1.2, "", "shape_inferred", "layout_reviewed"),
    ("rdv-cake-24", "Cake 2,4 m", "cake", 2.4, 2.4, 1.2, "", "shape_inferred", "catalogue"),
    ("rdv-temple-20", "Temple 2 m", "temple", 2.0, 1.5, 1.7, "temple", "explicit", "catalogue"),
    ("rdv-pyramide-20", "Pyramide tronquée 2 m", "temple", 2.0, 1.5, 1.7, "temple", "inferred", "layout_reviewed"),
    ("rdv-croix-16", "Croix 1,6 m", "cross", 1.6, 1.6, 1.8, "", "shape_inferred", "catalogue"),
    ("rdv-aile-18", "Aile 1,8 m", "wing", 1.8, 1.0, 2.4, "", "explicit", "catalogue"),
    ("rdv-aile-haute", "Aile haute", "wing", 1.8, 1.0, None, "", "explicit", "catalogue"),
    ("rdv-tour-13", "Tour 1,3 m", "cylindre", None, None, 3.0, "", "inferred", "catalogue"),
    ("rdv-dorito-geant", "Dorito géant", "dorito", 2.4, None, 1.8, "", "inferred", "layout_reviewed"),
]


def main() -> None:
    ids = [m[0] for m in MODELS]
    assert len(ids) == len(set(ids)), "duplicate id"
    out = {
        "maker": "Rodudovuvo",
        "models": [
            {
                "id": i, "name": n, "type": t, "w": w, "d": d, "h": h,
                "equivalent_group": g, "axes": a, "source_type": s,
            }
            for i, n, t, w, d, h, g, a, s in MODELS
        ],
    }
    path = pathlib.Path(__file__).resolve().parent.parent / "data" / "obstacles-rodudovuvo.json"
    path.write_text(json.dumps(out, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
