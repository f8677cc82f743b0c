"""Builds assets/lab/athlete.glb, referee.glb, jersey-ao.png and arm-articulation.res.

Run from the repository root:
    blender -b --python tools/make_athlete.py -- [--only athlete|referee] [--out DIR]
"""
import json
import math
import os
import sys

import bpy
import bmesh
import numpy as np
from mathutils import Matrix, Vector, Quaternion

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import rig  # noqa: E402
import clips  # noqa: E402
import body  # noqa: E402
import glb_pack  # noqa: E402

ROOT = os.path.dirname(HERE)
CONTRACT = json.load(open(os.path.join(HERE, "athlete_contract.json")))
MATS = CONTRACT["materials"]
SK = clips.SK
REST = clips.REST_POSE

# glTF (x, y, z) -> Blender (x, -z, y)
C = np.array([[1, 0, 0], [0, 0, -1], [0, 1, 0]], float)
TAU_TEX = 2 * math.pi


def bl(v):
    return Vector(C @ np.asarray(v, float))


def args():
    a = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    out = {"only": None, "out": os.path.join(ROOT, "assets", "lab"), "quick": "--quick" in a}
    for i, x in enumerate(a):
        if x == "--only":
            out["only"] = a[i + 1]
        if x == "--out":
            out["out"] = a[i + 1]
    return out


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    sc = bpy.context.scene
    sc.render.fps = clips.FPS
    return sc


# ---------------------------------------------------------------- armature
def rest_matrix(name):
    G = REST.D[name] @ SK.bones[name].R
    M = np.eye(4)
    M[:3, :3] = G
    M[:3, 3] = REST.P[name]
    return M


def make_armature(sc):
    arm = bpy.data.armatures.new("Skeleton")
    ob = bpy.data.objects.new("Skeleton", arm)
    sc.collection.objects.link(ob)
    bpy.context.view_layer.objects.active = ob
    ob.select_set(True)
    bpy.ops.object.mode_set(mode="EDIT")
    for name in SK.order:
        b = SK.bones[name]
        eb = arm.edit_bones.new(name)
        G = REST.D[name] @ b.R
        m = Matrix.Identity(4)
        Rb = C @ G
        for i in range(3):
            for j in range(3):
                m[i][j] = Rb[i, j]
        hd = bl(REST.P[name])
        m[0][3], m[1][3], m[2][3] = hd
        length = max(0.012, SK.length(name))
        eb.head = hd
        eb.tail = hd + Vector(Rb[:, 1]) * length
        eb.matrix = m
        eb.length = length
        eb.use_deform = True
    for name in SK.order:
        p = SK.bones[name].parent
        if p:
            arm.edit_bones[name].parent = arm.edit_bones[p]
            arm.edit_bones[name].use_connect = False
    bpy.ops.object.mode_set(mode="OBJECT")
    for pb in ob.pose.bones:
        pb.rotation_mode = "QUATERNION"
    return ob


# ---------------------------------------------------------------- mesh
def make_mesh(sc, parts, material_names, name="Body"):
    verts, faces, mats, uvs, weights = [], [], [], [], []
    mat_index = {}
    for part in parts:
        mname = material_names[part.material]
        if mname not in mat_index:
            mat_index[mname] = len(mat_index)
        base = len(verts)
        verts.extend(part.V)
        weights.extend(part.W)
        for f, uv in zip(part.F, part.UV):
            faces.append(tuple(base + i for i in f))
            uvs.append(uv)
            fm = part.material_override(f) if hasattr(part, "material_override") else mname
            if fm not in mat_index:
                mat_index[fm] = len(mat_index)
            mats.append(mat_index[fm])
    me = bpy.data.meshes.new(name)
    me.from_pydata([tuple(C @ v) for v in verts], [], faces)
    me.update()
    uvl = me.uv_layers.new(name="UVMap")
    k = 0
    for poly, uv in zip(me.polygons, uvs):
        for li, (u, v) in zip(poly.loop_indices, uv):
            uvl.data[li].uv = (u, v)
    for poly, mi in zip(me.polygons, mats):
        poly.material_index = mi
    ob = bpy.data.objects.new(name, me)
    sc.collection.objects.link(ob)
    # groups
    groups = {}
    for vi, w in enumerate(weights):
        tot = sum(w.values())
        for b, x in w.items():
            if b not in groups:
                groups[b] = ob.vertex_groups.new(name=b)
            groups[b].add([vi], x / tot, "REPLACE")
    # consistent outward normals per connected piece, smooth shading
    bm = bmesh.new()
    bm.from_mesh(me)
    bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-6)
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    bm.to_mesh(me)
    bm.free()
    for poly in me.polygons:
        poly.use_smooth = True
    me.use_auto_smooth = False
    return ob, mat_index


def principled(name, color, metallic=0.0, rough=0.5, image=None):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    m.use_backface_culling = False
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*color, 1.0)
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = rough
    if image is not None:
        tex = m.node_tree.nodes.new("ShaderNodeTexImage")
        tex.image = image
        m.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    return m


def srgb_to_linear(c):
    c = np.asarray(c, float)
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


# ---------------------------------------------------------------- garment texture
def garment_pixels(size, referee=False):
    """Colours of the atlas rectangles (sRGB, 0..1), rows from the bottom."""
    n = size
    img = np.zeros((n, n, 3))
    yy, xx = np.mgrid[0:n, 0:n]
    u = (xx + 0.5) / n
    v = (yy + 0.5) / n
    purple = np.array([0.46, 0.20, 0.60])
    graphite = np.array([0.16, 0.17, 0.20])
    trouser = np.array([0.42, 0.45, 0.49])
    skin = np.array([0.80, 0.60, 0.48])
    glove = np.array([0.11, 0.12, 0.14])
    light = np.array([0.93, 0.93, 0.92])
    shirt = light if referee else purple
    trim = np.array([0.08, 0.08, 0.09]) if referee else graphite
    img[:] = shirt
    # torso (0..0.5, 0..0.5): tu around from the front centre, tv from crotch to collar
    T = (u < 0.5) & (v < 0.5)
    tu, tv = u / 0.5, v / 0.5
    side = (np.abs(tu - 0.25) < 0.06) | (np.abs(tu - 0.75) < 0.06)
    img[T & side & (tv > 0.3)] = trim
    edge = (np.abs(np.abs(tu - 0.25) - 0.06) < 0.008) | (np.abs(np.abs(tu - 0.75) - 0.06) < 0.008)
    if not referee:
        img[T & edge & (tv > 0.3)] = np.array([0.86, 0.84, 0.80])
        yoke = (tv > 0.86) & (tv < 0.9)
        img[T & yoke] = graphite
    img[T & (tv > 0.93)] = trim
    img[T & (tv < 0.29)] = trouser if not referee else np.array([0.1, 0.1, 0.11])
    # sleeves (0.5..1, 0..0.5): sv from the shoulder to the wrist
    S = (u >= 0.5) & (v < 0.5)
    sv = v / 0.5
    su = ((u - 0.5) / 0.25) % 1.0
    img[S & (sv > 0.9)] = trim
    if not referee:
        img[S & (sv > 0.47) & (sv < 0.6)] = graphite
        img[S & (np.abs(su - 0.5) < 0.05) & (sv < 0.47)] = graphite
    # legs
    Lg = (u < 0.5) & (v >= 0.5) & (v < 0.75)
    img[Lg] = trouser if not referee else np.array([0.1, 0.1, 0.11])
    # neck and head: skin
    H = (u >= 0.5) & (u < 0.75) & (v >= 0.5)
    img[H] = skin
    hv = (v - 0.625) / 0.375
    img[H & (v >= 0.625) & (hv > 0.78)] = np.array([0.22, 0.16, 0.12])
    # hands
    Hd = (u >= 0.75) & (v >= 0.5) & (v < 0.75)
    img[Hd] = skin if referee else glove
    # unused corner
    img[(u >= 0.75) & (v >= 0.75)] = skin
    # a soft woven shading, smooth enough to keep the texture small
    shade = 1.0 + 0.03 * np.sin(u * TAU_TEX * 6) * np.sin(v * TAU_TEX * 9)
    return np.clip(img * shade[..., None], 0, 1)


def make_image(name, pixels_srgb, colorspace="sRGB"):
    n = pixels_srgb.shape[0]
    im = bpy.data.images.new(name, n, n, alpha=False)
    im.colorspace_settings.name = colorspace
    rgba = np.ones((n, n, 4), np.float32)
    rgba[..., :3] = pixels_srgb
    im.pixels.foreach_set(rgba.ravel())
    im.update()
    im.pack()
    return im


def bake_ao(sc, parts_for_ao, names, size, path):
    """Ambient occlusion of the jersey surfaces, baked by Cycles into the atlas."""
    ob, _ = make_mesh(sc, parts_for_ao, names, name="AOBake")
    im = bpy.data.images.new("jersey_ao", size, size, alpha=False)
    mat = bpy.data.materials.new("ao_bake")
    mat.use_nodes = True
    node = mat.node_tree.nodes.new("ShaderNodeTexImage")
    node.image = im
    node.select = True
    mat.node_tree.nodes.active = node
    ob.data.materials.append(mat)
    for p in ob.data.polygons:
        p.material_index = 0
    if sc.world is None:
        sc.world = bpy.data.worlds.new("World")
    sc.world.light_settings.distance = 0.25
    sc.render.engine = "CYCLES"
    sc.cycles.device = "CPU"
    sc.cycles.samples = 48
    sc.cycles.use_denoising = False
    for o in sc.objects:
        o.select_set(False)
    ob.select_set(True)
    bpy.context.view_layer.objects.active = ob
    sc.render.bake.margin = 6
    bpy.ops.object.bake(type="AO", margin=6, use_clear=True)
    px = np.array(im.pixels[:]).reshape(size, size, 4)
    ao = px[..., 0]
    # keep the occlusion soft: lift it toward white where it is only grazing
    ao = np.clip(0.25 + 0.85 * ao, 0, 1)
    bpy.data.objects.remove(ob)
    return ao


def write_png(path, gray_or_rgb):
    a = np.asarray(gray_or_rgb)
    if a.ndim == 2:
        a = np.stack([a, a, a], -1)
    n = a.shape[0]
    im = bpy.data.images.new("png_out", a.shape[1], n, alpha=False)
    rgba = np.ones((n, a.shape[1], 4), np.float32)
    rgba[..., :3] = a
    im.pixels.foreach_set(rgba.ravel())
    im.filepath_raw = path
    im.file_format = "PNG"
    im.save()
    bpy.data.images.remove(im)


# ---------------------------------------------------------------- animation
def basis_of(pose, name):
    """Blender matrix_basis of a bone for a pose (in bone-local coordinates)."""
    b = SK.bones[name]
    G = np.eye(4)
    G[:3, :3] = pose.D[name] @ b.R
    G[:3, 3] = pose.P[name]
    Rb = rest_matrix(name)
    if b.parent is None:
        return np.linalg.inv(Rb) @ G
    Gp = np.eye(4)
    Gp[:3, :3] = pose.D[b.parent] @ SK.bones[b.parent].R
    Gp[:3, 3] = pose.P[b.parent]
    Rp = rest_matrix(b.parent)
    return np.linalg.inv(Rb) @ Rp @ np.linalg.inv(Gp) @ G


def make_action(arm_ob, name, poses):
    act = bpy.data.actions.new(name)
    act.id_root = "OBJECT"
    act.use_fake_user = True
    n = len(poses)
    frames = np.arange(n, dtype=float)
    for bname in SK.order:
        locs = np.zeros((n, 3))
        quats = np.zeros((n, 4))
        prev = None
        for i, p in enumerate(poses):
            B = basis_of(p, bname)
            locs[i] = B[:3, 3]
            q = rig.m_to_quat(B[:3, :3])  # x y z w
            q = np.array([q[3], q[0], q[1], q[2]])
            if prev is not None and np.dot(prev, q) < 0:
                q = -q
            quats[i] = q
            prev = q
        grp = act.groups.new(bname)
        for path, data in (("location", locs), ("rotation_quaternion", quats)):
            for k in range(data.shape[1]):
                fc = act.fcurves.new('pose.bones["%s"].%s' % (bname, path), index=k, action_group=bname)
                fc.keyframe_points.add(n)
                co = np.column_stack([frames, data[:, k]]).ravel()
                fc.keyframe_points.foreach_set("co", co)
                for kp in fc.keyframe_points:
                    kp.interpolation = "LINEAR"
                fc.update()
    return act


def add_clips(arm_ob, table, articulated=None):
    arm_ob.animation_data_create()
    names = []
    for cname, (fn, h, length, loop) in table.items():
        poses = clips.sample_clip(fn, h, length)
        act = make_action(arm_ob, cname, poses)
        tr = arm_ob.animation_data.nla_tracks.new()
        tr.name = cname
        tr.strips.new(cname, 0, act)
        names.append(cname)
    for cname in (articulated or []):
        fn, h, length, loop = table[cname]
        poses = clips.sample_clip(fn, h, length, articulated=True)
        act = make_action(arm_ob, "ART_" + cname, poses)
        tr = arm_ob.animation_data.nla_tracks.new()
        tr.name = "ART_" + cname
        tr.strips.new("ART_" + cname, 0, act)
    arm_ob.animation_data.action = None
    return names


def export(path, animations=True):
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_yup=True, export_apply=False,
                              export_animations=animations, export_nla_strips=True, export_force_sampling=True,
                              export_frame_step=1, export_def_bones=False, export_colors=False,
                              export_skins=True, export_all_influences=False, export_texcoords=True,
                              export_normals=True, export_materials="EXPORT", export_image_format="AUTO",
                              export_optimize_animation_size=False, export_cameras=False, export_lights=False,
                              export_reset_pose_bones=True)


# ---------------------------------------------------------------- builds
def material_set(referee, garment):
    mats = {}
    if referee:
        mats["jersey"] = principled(MATS["jersey"], (1, 1, 1), 0.0, 0.85, garment)
        mats["skin"] = principled("Referee | skin", tuple(srgb_to_linear((0.8, 0.6, 0.48))), 0.0, 0.7)
        mats["trousers"] = principled("Referee | trousers", tuple(srgb_to_linear((0.09, 0.09, 0.1))), 0.0, 0.85)
        mats["shoes"] = principled("Referee | shoes", tuple(srgb_to_linear((0.05, 0.05, 0.06))), 0.0, 0.6)
        mats["ref_mask"] = principled("Referee | mask shell", tuple(srgb_to_linear((0.08, 0.09, 0.1))), 0.1, 0.5)
        mats["ref_cap"] = principled("Referee | cap", tuple(srgb_to_linear((0.05, 0.05, 0.06))), 0.0, 0.9)
        mats["lens"] = principled(MATS["lens"], tuple(srgb_to_linear((0.53, 0.45, 0.28))), 0.6, 0.15)
    else:
        mats["jersey"] = principled(MATS["jersey"], (1, 1, 1), 0.0, 0.85, garment)
        mats["fabric"] = principled(MATS["fabric"], tuple(srgb_to_linear((0.2, 0.21, 0.23))), 0.0, 0.85)
        mats["rubber"] = principled(MATS["rubber"], tuple(srgb_to_linear((0.12, 0.13, 0.15))), 0.0, 0.6)
        mats["aluminium"] = principled(MATS["aluminium"], tuple(srgb_to_linear((0.62, 0.64, 0.67))), 0.82, 0.26)
        mats["amethyst"] = principled(MATS["amethyst"], tuple(srgb_to_linear((0.22, 0.25, 0.29))), 0.0, 0.84)
        mats["ivory"] = principled(MATS["ivory"], tuple(srgb_to_linear((0.91, 0.93, 0.94))), 0.0, 0.85)
        mats["marker"] = principled(MATS["marker"], tuple(srgb_to_linear((0.43, 0.21, 0.69))), 0.4, 0.34)
        mats["lens"] = principled(MATS["lens"], tuple(srgb_to_linear((0.53, 0.45, 0.28))), 0.65, 0.13)
    return mats


def make_figure(kind, out_dir, bake=True, textured=True):
    """The armature and the skinned mesh of one model, with its materials (no clips)."""
    referee = kind == "referee"
    sc = reset()
    arm_ob = make_armature(sc)
    parts = body.build_athlete(referee=referee)
    if referee:
        # the shirt stops at the belt; below it the trousers
        for p in parts:
            if p.material == "jersey" and p.uv_rect == (0.0, 0.0, 0.5, 0.5):
                p.material_override = (lambda part: (lambda f: "Referee | trousers"
                                       if np.mean([part.V[i][1] for i in f]) < 1.03 else MATS["jersey"]))(p)
    names = {}
    mats = material_set(referee, None)
    for k, m in mats.items():
        names[k] = m.name
    if textured:
        garment = make_image("garment_referee" if referee else "garment", garment_pixels(512, referee))
        mats["jersey"].node_tree.links.new(
            _tex(mats["jersey"], garment).outputs["Color"],
            mats["jersey"].node_tree.nodes["Principled BSDF"].inputs["Base Color"])
    if bake and not referee:
        ao_parts = [p for p in parts if p.material in ("jersey", "amethyst")]
        ao = bake_ao(sc, ao_parts, {"jersey": names["jersey"], "amethyst": names["amethyst"]}, 256, None)
        write_png(os.path.join(out_dir, "jersey-ao.png"), ao)
        sc.render.engine = "BLENDER_EEVEE"
    ob, mat_index = make_mesh(sc, parts, names)
    for mname in sorted(mat_index, key=lambda k: mat_index[k]):
        ob.data.materials.append(bpy.data.materials[mname])
    ob.parent = arm_ob
    mod = ob.modifiers.new("Armature", "ARMATURE")
    mod.object = arm_ob
    return sc, arm_ob, ob


def build(kind, out_dir):
    referee = kind == "referee"
    sc, arm_ob, ob = make_figure(kind, out_dir)
    table = clips.clip_table() if not referee else clips.REFEREE_CLIPS
    if QUICK:
        table = {k: table[k] for k in list(table)[:2]}
    add_clips(arm_ob, table, None if referee or QUICK else clips.ARTICULATED)
    raw = os.path.join(out_dir, ".%s.raw.glb" % kind)
    export(raw)
    final = os.path.join(out_dir, "%s.glb" % kind)
    res = os.path.join(out_dir, "arm-articulation.res") if not referee else None
    glb_pack.pack(raw, final, articulation_out=res, articulation_bones=clips.ARM_BONES)
    os.remove(raw)
    print("BUILT", final, os.path.getsize(final))


def _tex(mat, image):
    for n in mat.node_tree.nodes:
        if n.type == "TEX_IMAGE":
            n.image = image
            return n
    n = mat.node_tree.nodes.new("ShaderNodeTexImage")
    n.image = image
    return n


QUICK = False


def main():
    global QUICK
    a = args()
    QUICK = a["quick"]
    os.makedirs(a["out"], exist_ok=True)
    for kind in ("athlete", "referee"):
        if a["only"] in (None, kind):
            build(kind, a["out"])


if __name__ == "__main__":
    main()
