"""Renders the home screen's hero picture, assets/accueil.png, with Cycles.

    blender -b -t 4 --python tools/make_home_hero.py -- [--out PATH] [--samples N] [--width W]

A low view from behind the near start base at golden hour: inflatable bunkers (snake, doritos,
cake, temple, cans) on mown turf, the netting around the field, three athletes of
assets/lab/athlete.glb (a runner of the home side, a crouching team-mate, an opponent firing)
and a few paintballs in flight with splats on the cake.
"""
import math
import os
import sys

import bpy
import numpy as np

# the glTF importer of Blender 3.4 still uses the alias removed from numpy 1.24
if not hasattr(np, "bool"):
    np.bool = bool
from mathutils import Matrix, Vector

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

HOME_KIT = (0.016, 0.48, 0.41)   # 21b9ab in linear light
AWAY_KIT = (0.77, 0.09, 0.14)    # e35469
PAINT = (1.0, 0.78, 0.02)


def args():
    a = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    o = {"out": os.path.join(ROOT, "assets", "accueil.png"), "samples": 96, "width": 760}
    for i, x in enumerate(a):
        if x == "--out":
            o["out"] = a[i + 1]
        if x == "--samples":
            o["samples"] = int(a[i + 1])
        if x == "--width":
            o["width"] = int(a[i + 1])
    return o


def material(name, colour, rough=0.45, specular=0.5, coat=0.0, emit=0.0):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    p = m.node_tree.nodes["Principled BSDF"]
    p.inputs["Base Color"].default_value = (*colour, 1)
    p.inputs["Roughness"].default_value = rough
    p.inputs["Specular"].default_value = specular
    p.inputs["Clearcoat"].default_value = coat
    if emit > 0:
        p.inputs["Emission"].default_value = (*colour, 1)
        p.inputs["Emission Strength"].default_value = emit
    return m


def link(obj, mat=None):
    if mat is not None:
        obj.data.materials.clear()
        obj.data.materials.append(mat)
    return obj


def soften(obj, bevel=0.12, levels=2):
    b = obj.modifiers.new("bevel", "BEVEL")
    b.width = bevel
    b.segments = 3
    s = obj.modifiers.new("soft", "SUBSURF")
    s.levels = levels
    s.render_levels = levels
    for poly in obj.data.polygons:
        poly.use_smooth = True
    return obj


def world():
    """A clear evening sky: deep blue above, warm at the horizon, and a low sun behind the field."""
    sc = bpy.context.scene
    sc.world = bpy.data.worlds.new("sky")
    sc.world.use_nodes = True
    nt = sc.world.node_tree
    coord = nt.nodes.new("ShaderNodeTexCoord")
    sep = nt.nodes.new("ShaderNodeSeparateXYZ")
    nt.links.new(coord.outputs["Generated"], sep.inputs[0])
    ramp = nt.nodes.new("ShaderNodeValToRGB")
    stops = ((0.0, (1.0, 0.36, 0.1)), (0.05, (1.0, 0.5, 0.2)), (0.16, (0.5, 0.45, 0.62)),
             (0.42, (0.1, 0.2, 0.52)), (1.0, (0.02, 0.05, 0.2)))
    els = ramp.color_ramp.elements
    els[0].position, els[0].color = stops[0][0], (*stops[0][1], 1)
    els[1].position, els[1].color = stops[-1][0], (*stops[-1][1], 1)
    for pos, col in stops[1:-1]:
        e = els.new(pos)
        e.color = (*col, 1)
    nt.links.new(sep.outputs["Z"], ramp.inputs["Fac"])
    nt.links.new(ramp.outputs["Color"], nt.nodes["Background"].inputs["Color"])
    nt.nodes["Background"].inputs["Strength"].default_value = 0.55
    sun = bpy.data.objects.new("sun", bpy.data.lights.new("sun", "SUN"))
    sun.data.energy = 4.0
    sun.data.color = (1.0, 0.8, 0.58)
    sun.data.angle = math.radians(2.5)
    # Low and from the right: long shadows across the field.
    sun.rotation_euler = (math.radians(74), 0, math.radians(58))
    sc.collection.objects.link(sun)


def turf():
    bpy.ops.mesh.primitive_plane_add(size=1, location=(0, 22, 0))
    g = bpy.context.active_object
    g.scale = (90, 140, 1)
    m = bpy.data.materials.new("turf")
    m.use_nodes = True
    nt = m.node_tree
    p = nt.nodes["Principled BSDF"]
    p.inputs["Roughness"].default_value = 0.92
    p.inputs["Specular"].default_value = 0.25
    coord = nt.nodes.new("ShaderNodeTexCoord")
    sep = nt.nodes.new("ShaderNodeSeparateXYZ")
    nt.links.new(coord.outputs["Object"], sep.inputs[0])
    # Mown bands 5 m wide across the field, with a little noise.
    bands = nt.nodes.new("ShaderNodeMath")
    bands.operation = "PINGPONG"
    bands.inputs[1].default_value = 0.5
    scale = nt.nodes.new("ShaderNodeMath")
    scale.operation = "MULTIPLY"
    scale.inputs[1].default_value = 140 / 10.0
    nt.links.new(sep.outputs["Y"], scale.inputs[0])
    nt.links.new(scale.outputs[0], bands.inputs[0])
    step = nt.nodes.new("ShaderNodeMath")
    step.operation = "GREATER_THAN"
    step.inputs[1].default_value = 0.25
    nt.links.new(bands.outputs[0], step.inputs[0])
    noise = nt.nodes.new("ShaderNodeTexNoise")
    noise.inputs["Scale"].default_value = 180
    mix = nt.nodes.new("ShaderNodeMixRGB")
    mix.inputs[1].default_value = (0.085, 0.24, 0.055, 1)
    mix.inputs[2].default_value = (0.12, 0.31, 0.07, 1)
    nt.links.new(step.outputs[0], mix.inputs[0])
    grain = nt.nodes.new("ShaderNodeMixRGB")
    grain.blend_type = "MULTIPLY"
    grain.inputs[0].default_value = 0.35
    nt.links.new(mix.outputs[0], grain.inputs[1])
    nt.links.new(noise.outputs["Color"], grain.inputs[2])
    nt.links.new(grain.outputs[0], p.inputs["Base Color"])
    g.data.materials.append(m)


def snake(x, y0, y1, colour):
    mat = material("snake", colour, rough=0.32, coat=0.4)
    n = max(2, int((y1 - y0) / 2.2))
    for k in range(n):
        y = y0 + (y1 - y0) * (k + 0.5) / n
        bpy.ops.mesh.primitive_cylinder_add(vertices=16, radius=0.46, depth=(y1 - y0) / n - 0.06,
                                            location=(x, y, 0.42), rotation=(math.radians(90), 0, 0))
        soften(link(bpy.context.active_object, mat), bevel=0.16)


def dorito(x, y, colour, turn=0.0):
    mat = material("dorito", colour, rough=0.3, coat=0.4)
    bpy.ops.mesh.primitive_cone_add(vertices=3, radius1=1.05, radius2=0.12, depth=1.45, location=(x, y, 0.72),
                                    rotation=(0, 0, math.radians(turn)))
    soften(link(bpy.context.active_object, mat), bevel=0.14)


def cake(x, y, colour):
    mat = material("cake", colour, rough=0.3, coat=0.4)
    bpy.ops.mesh.primitive_cylinder_add(vertices=24, radius=1.35, depth=1.05, location=(x, y, 0.52))
    soften(link(bpy.context.active_object, mat), bevel=0.3)
    return bpy.context.active_object


def can(x, y, colour, h=1.6, r=0.5):
    mat = material("can", colour, rough=0.3, coat=0.4)
    bpy.ops.mesh.primitive_cylinder_add(vertices=20, radius=r, depth=h, location=(x, y, h / 2))
    soften(link(bpy.context.active_object, mat), bevel=0.12)


def temple(x, y, colour):
    mat = material("temple", colour, rough=0.3, coat=0.4)
    bpy.ops.mesh.primitive_cone_add(vertices=4, radius1=1.5, radius2=0.75, depth=1.6, location=(x, y, 0.8),
                                    rotation=(0, 0, math.radians(45)))
    soften(link(bpy.context.active_object, mat), bevel=0.16)


def base(x, y):
    mat = material("base", (0.85, 0.82, 0.7), rough=0.5)
    bpy.ops.mesh.primitive_cube_add(size=1, location=(x, y, 0.45))
    o = bpy.context.active_object
    o.scale = (3.1, 0.8, 0.9)
    soften(link(o, mat), bevel=0.1, levels=1)


def netting():
    """The nets around the field: a dark veil you see the stands through, on posts."""
    veil = bpy.data.materials.new("net")
    veil.use_nodes = True
    nt = veil.node_tree
    out = nt.nodes["Material Output"]
    p = nt.nodes["Principled BSDF"]
    p.inputs["Base Color"].default_value = (0.02, 0.025, 0.03, 1)
    p.inputs["Roughness"].default_value = 0.9
    clear = nt.nodes.new("ShaderNodeBsdfTransparent")
    mix = nt.nodes.new("ShaderNodeMixShader")
    mix.inputs[0].default_value = 0.5
    nt.links.new(clear.outputs[0], mix.inputs[1])
    nt.links.new(p.outputs[0], mix.inputs[2])
    nt.links.new(mix.outputs[0], out.inputs["Surface"])
    pole = material("pole", (0.12, 0.13, 0.14), rough=0.4, specular=0.6)
    for (cx, cy, length, turn) in ((0, 47, 44, 0), (-20, 22, 54, 90), (20, 22, 54, 90)):
        bpy.ops.mesh.primitive_plane_add(size=1, location=(cx, cy, 2.6),
                                         rotation=(math.radians(90), 0, math.radians(turn)))
        g = bpy.context.active_object
        g.scale = (length, 5.2, 1)
        link(g, veil)
        for k in range(int(length / 6) + 1):
            t = -length / 2 + k * 6
            px, py = (cx + t, cy) if turn == 0 else (cx, cy + t)
            bpy.ops.mesh.primitive_cylinder_add(vertices=8, radius=0.07, depth=5.6, location=(px, py, 2.8))
            link(bpy.context.active_object, pole)


def stands():
    seat = material("stand", (0.09, 0.16, 0.26), rough=0.7)
    banner = material("banner", (0.9, 0.55, 0.05), rough=0.5, emit=0.4)
    for k in range(5):
        bpy.ops.mesh.primitive_cube_add(size=1, location=(0, 55 + k * 1.6, 1.0 + k * 1.1))
        o = bpy.context.active_object
        o.scale = (70, 1.6, 0.6 + k * 0.05)
        link(o, seat)
    bpy.ops.mesh.primitive_cube_add(size=1, location=(0, 48.2, 0.6))
    o = bpy.context.active_object
    o.scale = (40, 0.1, 0.9)
    link(o, banner)


def athlete(path, location, facing_deg, clip, phase, kit):
    before = set(bpy.data.objects)
    bpy.ops.import_scene.gltf(filepath=path)
    new = [o for o in bpy.data.objects if o not in before]
    arm = next(o for o in new if o.type == "ARMATURE")
    body = next(o for o in new if o.type == "MESH")
    # The kit colour on the jersey materials of this figure only: the printed garment keeps its
    # shading and takes the kit's hue, the plain jersey parts take a darker kit.
    for slot in body.material_slots:
        m = slot.material
        if not m or "jersey" not in m.name.lower():
            continue
        m = m.copy()
        slot.material = m
        nt = m.node_tree
        p = nt.nodes["Principled BSDF"]
        image = next((n for n in nt.nodes if n.bl_idname == "ShaderNodeTexImage"), None)
        if image is not None:
            tint = nt.nodes.new("ShaderNodeMixRGB")
            tint.blend_type = "COLOR"
            tint.inputs[0].default_value = 1.0
            tint.inputs[2].default_value = (*kit, 1)
            nt.links.new(image.outputs["Color"], tint.inputs[1])
            nt.links.new(tint.outputs[0], p.inputs["Base Color"])
        elif "ivory" not in m.name.lower():
            p.inputs["Base Color"].default_value = (kit[0] * 0.35, kit[1] * 0.35, kit[2] * 0.35, 1)
    # The clip's pose at `phase`, kept as a still pose.
    act = None
    for cand in (clip, clip + "_Skeleton"):
        for a in bpy.data.actions:
            if a.name == cand or a.name.startswith(cand + "_Skeleton"):
                act = a
                break
        if act:
            break
    if arm.animation_data is None:
        arm.animation_data_create()
    if act is not None:
        arm.animation_data.action = act
        f0, f1 = act.frame_range
        bpy.context.scene.frame_set(int(round(f0 + (f1 - f0) * phase)))
        bpy.context.view_layer.update()
        basis = {pb.name: pb.matrix_basis.copy() for pb in arm.pose.bones}
        arm.animation_data.action = None
        for pb in arm.pose.bones:
            pb.matrix_basis = basis[pb.name]
    # Placed after the clip, whose evaluation may also move the figure's root.
    for o in new:
        if o.parent is None:
            o.location = location
            o.rotation_mode = "XYZ"  # the importer leaves quaternions
            o.rotation_euler = (0, 0, math.radians(facing_deg))
            o.scale = (1.0, 1.0, 1.0)
    return arm


def paintballs(start, end, n):
    mat = material("ball", PAINT, rough=0.2, emit=1.5)
    a, b = Vector(start), Vector(end)
    for k in range(n):
        t = (k + 0.5) / n
        p = a.lerp(b, t)
        p.z += math.sin(t * math.pi) * 0.35
        bpy.ops.mesh.primitive_uv_sphere_add(segments=12, ring_count=6, radius=0.045, location=p)
        link(bpy.context.active_object, mat)


def splats(obj, points, colour=PAINT):
    mat = material("splat", colour, rough=0.35, coat=0.2)
    for (x, y, z, r) in points:
        bpy.ops.mesh.primitive_uv_sphere_add(segments=14, ring_count=8, radius=r, location=(x, y, z))
        s = bpy.context.active_object
        s.scale = (1.0, 0.35, 1.0) if obj is not None else (0.3, 1.0, 1.0)
        link(s, mat)


def main():
    o = args()
    bpy.ops.wm.read_factory_settings(use_empty=True)
    sc = bpy.context.scene
    world()
    turf()
    # The field in Blender metres: x across (-18..18), y away from the camera (0..45).
    snake(-6.4, 3.0, 22.0, (0.05, 0.28, 0.75))
    dorito(6.2, 6.8, (0.95, 0.22, 0.04), 20)
    dorito(9.8, 13.5, (0.95, 0.22, 0.04), -10)
    dorito(4.4, 19.8, (0.95, 0.22, 0.04), 5)
    c = cake(0.6, 9.4, (0.98, 0.68, 0.06))
    temple(-2.8, 15.5, (0.45, 0.2, 0.75))
    can(12.5, 4.5, (0.85, 0.2, 0.45))
    can(-11.0, 11.0, (0.85, 0.2, 0.45), h=1.8, r=0.55)
    can(-1.2, 24.0, (0.05, 0.28, 0.75), h=1.5, r=0.5)
    cake(8.0, 27.0, (0.98, 0.68, 0.06))
    netting()
    stands()
    glb = os.path.join(ROOT, "assets", "lab", "athlete.glb")
    athlete(glb, (3.3, 3.3, 0), 168, "Course", 0.3, HOME_KIT)
    athlete(glb, (-1.1, 8.0, 0), 195, "Accroupi", 0.5, HOME_KIT)
    athlete(glb, (4.1, 18.8, 0), 12, "Tir_droite", 0.5, AWAY_KIT)
    athlete(glb, (-2.4, 14.6, 0), 30, "Accroupi_gauche", 0.5, AWAY_KIT)
    paintballs((4.0, 18.2, 1.35), (0.9, 10.6, 1.0), 7)
    splats(c, [(0.5, 8.1, 0.78, 0.13), (1.2, 8.15, 0.55, 0.09), (0.0, 8.17, 0.42, 0.07)], (1.0, 0.12, 0.45))
    splats(None, [(-5.93, 4.2, 0.55, 0.12), (-5.95, 5.1, 0.35, 0.08), (-5.92, 6.6, 0.62, 0.1)])

    cam = bpy.data.objects.new("cam", bpy.data.cameras.new("cam"))
    sc.collection.objects.link(cam)
    sc.camera = cam
    cam.data.lens = 28
    cam.location = (3.0, -1.6, 1.3)
    target = Vector((0.4, 12.0, 1.0))
    d = (target - cam.location).normalized()
    cam.rotation_euler = d.to_track_quat("-Z", "Y").to_euler()
    cam.data.dof.use_dof = True
    cam.data.dof.focus_distance = 6.0
    cam.data.dof.aperture_fstop = 5.6

    sc.render.engine = "CYCLES"
    sc.cycles.samples = o["samples"]
    # No denoiser in this Blender build: enough samples and a light clamp keep the noise down.
    sc.cycles.use_denoising = False
    sc.cycles.sample_clamp_indirect = 4.0
    sc.cycles.max_bounces = 6
    sc.view_settings.view_transform = "Filmic"
    sc.view_settings.look = "Medium High Contrast"
    sc.render.resolution_x = o["width"]
    sc.render.resolution_y = int(round(o["width"] * 344 / 418))
    sc.render.resolution_percentage = 100
    sc.render.image_settings.file_format = "PNG"
    sc.render.image_settings.color_mode = "RGB"
    sc.render.image_settings.compression = 100
    sc.render.filepath = o["out"]
    bpy.ops.render.render(write_still=True)
    print("HERO", o["out"])


main()
