"""Builds the lighter levels of the body models: assets/lab/athlete-lod1.glb, athlete-lod2.glb,
referee-lod1.glb and referee-lod2.glb.

Run from the repository root (about 20 s):
    blender -b --python tools/make_lods.py -- [--only athlete|referee] [--out DIR]

Each level is the model's own figure (same armature, skin weights, bone and material names, built by
make_athlete.py) reduced by Blender's collapse decimation, exported without clips and without the
garment texture: the game keeps the full model's clips and materials and only swaps the surfaces.
"""
import os
import sys

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_athlete  # noqa: E402

# Fraction of the full model's triangles kept by each level.
LEVELS = {1: 0.4, 2: 0.16}


def decimate(ob, ratio):
    bpy.ops.object.select_all(action="DESELECT")
    bpy.context.view_layer.objects.active = ob
    ob.select_set(True)
    mod = ob.modifiers.new("Decimate", "DECIMATE")
    mod.decimate_type = "COLLAPSE"
    mod.ratio = ratio
    mod.use_collapse_triangulate = True
    # Before the armature, so the rest shape is reduced and the skin stays as it is.
    bpy.ops.object.modifier_move_to_index(modifier="Decimate", index=0)
    bpy.ops.object.modifier_apply(modifier="Decimate")
    # Weights below the exporter's four strongest are dropped there; clean the tiny ones first.
    bpy.ops.object.vertex_group_clean(group_select_mode="ALL", limit=0.002)
    bpy.ops.object.vertex_group_limit_total(group_select_mode="ALL", limit=4)
    bpy.ops.object.vertex_group_normalize_all(lock_active=False)


def triangles(ob):
    return sum(len(p.vertices) - 2 for p in ob.data.polygons)


def build(kind, out_dir):
    for level, ratio in LEVELS.items():
        sc, arm_ob, ob = make_athlete.make_figure(kind, out_dir, bake=False, textured=False)
        before = triangles(ob)
        decimate(ob, ratio)
        path = os.path.join(out_dir, "%s-lod%d.glb" % (kind, level))
        make_athlete.export(path, animations=False)
        print("BUILT", path, os.path.getsize(path), "triangles", before, "->", triangles(ob))


def main():
    a = make_athlete.args()
    os.makedirs(a["out"], exist_ok=True)
    for kind in ("athlete", "referee"):
        if a["only"] in (None, kind):
            build(kind, a["out"])


if __name__ == "__main__":
    main()
