"""Renders preview sheets of assets/lab/athlete.glb (and referee.glb) with Cycles.

    blender -b --python tools/render_previews.py -- [--out DIR] [--clips A,B,...] [--phase 0.5]

Writes DIR/athlete-views.png (front, side, back, three-quarter at rest),
DIR/athlete-clips.png (one tile per clip at the given phase, three-quarter view)
and DIR/referee-views.png.  The reload pod is drawn where the game attaches it.
"""
import math
import os
import sys

import bpy
import numpy as np

# the glTF importer of Blender 3.4 still uses the alias removed from numpy 1.24
if not hasattr(np, "bool"):
    np.bool = bool
from mathutils import Vector, Matrix

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import clips  # noqa: E402

C = np.array([[1, 0, 0], [0, 0, -1], [0, 1, 0]], float)


def args():
    a = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    o = {"out": "/tmp/velkora-previews", "clips": None, "phase": 0.5, "size": 300}
    for i, x in enumerate(a):
        if x == "--out":
            o["out"] = a[i + 1]
        if x == "--clips":
            o["clips"] = a[i + 1].split(",")
        if x == "--phase":
            o["phase"] = float(a[i + 1])
        if x == "--size":
            o["size"] = int(a[i + 1])
    return o


def scene(path):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    sc = bpy.context.scene
    sc.render.fps = clips.FPS
    bpy.ops.import_scene.gltf(filepath=path)
    sc.world = bpy.data.worlds.new("W")
    sc.world.use_nodes = True
    sc.world.node_tree.nodes["Background"].inputs[0].default_value = (0.55, 0.62, 0.7, 1)
    sc.world.node_tree.nodes["Background"].inputs[1].default_value = 0.6
    sun = bpy.data.objects.new("sun", bpy.data.lights.new("sun", "SUN"))
    sun.data.energy = 3.5
    sun.rotation_euler = (math.radians(50), 0, math.radians(-35))
    sc.collection.objects.link(sun)
    bpy.ops.mesh.primitive_plane_add(size=8, location=(0, 0, 0))
    ground = bpy.context.active_object
    gm = bpy.data.materials.new("ground")
    gm.use_nodes = True
    gm.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (0.25, 0.4, 0.22, 1)
    ground.data.materials.append(gm)
    cam = bpy.data.objects.new("cam", bpy.data.cameras.new("cam"))
    cam.data.type = "ORTHO"
    sc.collection.objects.link(cam)
    sc.camera = cam
    sc.render.engine = "CYCLES"
    sc.cycles.samples = 12
    sc.cycles.use_denoising = False
    sc.render.film_transparent = False
    return sc, cam


def look(cam, yaw_deg, height=0.95, scale=2.3, dist=5.0, pitch=8.0, target=(0, 0, 0.9)):
    """Camera around the figure; yaw 0 looks at its face (the figure faces Blender -y)."""
    y = math.radians(yaw_deg)
    p = math.radians(pitch)
    tgt = Vector(target)
    d = Vector((math.sin(y) * math.cos(p), -math.cos(y) * math.cos(p), math.sin(p)))
    cam.location = tgt + d * dist
    cam.rotation_euler = (-d).to_track_quat("-Z", "Y").to_euler()
    cam.data.ortho_scale = scale


def render(sc, size, path):
    sc.render.resolution_x = size
    sc.render.resolution_y = int(size * 1.25)
    sc.render.filepath = path
    bpy.ops.render.render(write_still=True)
    im = bpy.data.images.load(path)
    px = np.array(im.pixels[:]).reshape(im.size[1], im.size[0], 4)
    bpy.data.images.remove(im)
    return px


def sheet(tiles, cols, path):
    h, w = tiles[0].shape[:2]
    rows = (len(tiles) + cols - 1) // cols
    out = np.ones((rows * h, cols * w, 4))
    for i, t in enumerate(tiles):
        r, c = i // cols, i % cols
        out[(rows - 1 - r) * h:(rows - r) * h, c * w:(c + 1) * w] = t
    im = bpy.data.images.new("sheet", cols * w, rows * h)
    im.pixels.foreach_set(out.astype(np.float32).ravel())
    im.filepath_raw = path
    im.file_format = "PNG"
    im.save()


def arm_object():
    for o in bpy.data.objects:
        if o.type == "ARMATURE":
            return o


def find_action(name):
    """The importer may suffix action names with the armature's name."""
    for cand in (name, name + "_Skeleton"):
        if cand in bpy.data.actions:
            return bpy.data.actions[cand]
    return None


def pod_object():
    bpy.ops.mesh.primitive_cylinder_add(vertices=12, radius=0.036, depth=0.265)
    pod = bpy.context.active_object
    m = bpy.data.materials.new("pod")
    m.use_nodes = True
    m.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (0.2, 0.3, 0.33, 1)
    pod.data.materials.append(m)
    pod.hide_render = True
    return pod


def place_pod(pod, name, phase):
    """Pod as the game attaches it to bone reload_pod (its frame from the clip source)."""
    fn, h, length, loop = clips.clip_table()[name]
    pose = clips.pose_of(fn(phase, h))
    G = pose.D["reload_pod"] @ clips.SK.bones["reload_pod"].R
    Rp = G @ clips.POD_TURN
    Cp = pose.P["reload_pod"] + G @ clips.POD_OFFSET
    # Blender cylinder axis is local z; the game's is local y
    Rb = C @ Rp @ np.array([[1, 0, 0], [0, 0, 1], [0, -1, 0]], float)
    m = Matrix(Rb.tolist()).to_4x4()
    m.translation = Vector(C @ Cp)
    pod.matrix_world = m
    pod.hide_render = not (0.2 <= phase <= 0.84)


def main():
    o = args()
    os.makedirs(o["out"], exist_ok=True)
    tmp = os.path.join(o["out"], "_tile.png")
    sc, cam = scene(os.path.join(ROOT, "assets", "lab", "athlete.glb"))
    arm = arm_object()
    rest = find_action("Tir_droite")
    arm.animation_data.action = None
    for pb in arm.pose.bones:
        pb.matrix_basis = Matrix.Identity(4)
    tiles = []
    for yaw in (0, 90, 180, 35):
        look(cam, yaw)
        tiles.append(render(sc, o["size"], tmp))
    sheet(tiles, 4, os.path.join(o["out"], "athlete-views.png"))
    pod = pod_object()
    names = o["clips"] or list(clips.clip_table().keys())
    tiles = []
    for name in names:
        act = find_action(name)
        if act is None:
            print("MISSING CLIP", name)
            continue
        arm.animation_data.action = act
        f0, f1 = act.frame_range
        sc.frame_set(int(round(f0 + (f1 - f0) * o["phase"])))
        place_pod(pod, name, o["phase"]) if name.startswith("Recharge") else setattr(pod, "hide_render", True)
        low = name.startswith(("Au_sol", "Ramper", "Recharge_sol"))
        look(cam, 35, scale=2.6 if low else 2.3, target=(0, 0.3 if low else 0, 0.5 if low else 0.9),
             pitch=25 if low else 8)
        tiles.append(render(sc, o["size"] // 2 + 40, tmp))
    sheet(tiles, 6, os.path.join(o["out"], "athlete-clips.png"))
    ref = os.path.join(ROOT, "assets", "lab", "referee.glb")
    if os.path.exists(ref):
        sc, cam = scene(ref)
        arm = arm_object()
        tiles = []
        for name, yaw in (("Tir_droite", 0), ("Tir_droite", 90), ("Au_sol", 35)):
            arm.animation_data.action = find_action(name)
            sc.frame_set(4)
            low = name == "Au_sol"
            look(cam, yaw, scale=2.6 if low else 2.3, target=(0, 0.3 if low else 0, 0.5 if low else 0.9),
                 pitch=25 if low else 8)
            tiles.append(render(sc, o["size"], tmp))
        sheet(tiles, 3, os.path.join(o["out"], "referee-views.png"))
    os.remove(tmp)


main()
