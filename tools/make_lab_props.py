# The two inflatables of the art lab: assets/lab/dorito.glb and assets/lab/snake.glb.
#
#   blender -b --python tools/make_lab_props.py                  # both, into assets/lab
#   blender -b --python tools/make_lab_props.py -- --out /tmp/lab
#
# Frame of the files: metres, y up, standing on y = 0 and centred on the vertical axis.
# The game scales them by these reference sizes, so each mesh is fitted to them exactly:
#   dorito  1.72 wide (x), 1.76 high (y), 1.07 deep (z); a pillowed triangular pyramid whose
#           flat face looks to +z and whose ridge points to -z.
#   snake   5.8 long on x, 0.58 high, 0.58 wide; a tube of pillowed segments with rounded ends.
import math
import os
import sys

import bpy

DORITO = (1.72, 1.76, 1.07)
SNAKE = (5.8, 0.58, 0.58)


def args():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    out = "assets/lab"
    if "--out" in argv:
        out = argv[argv.index("--out") + 1]
    return out


def clear_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def material(name, rgb, roughness):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes.get("Principled BSDF")
    bsdf.inputs["Base Color"].default_value = (*[c ** 2.2 for c in rgb], 1.0)
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Specular"].default_value = 0.35
    return m


def hexrgb(text):
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def rounded_triangle(w, d, radius, per_corner):
    # Plan points (x, z) of a triangle with rounded corners, counter-clockwise seen from above.
    corners = [(-w / 2, d / 2), (w / 2, d / 2), (0.0, -d / 2)]
    pts = []
    n = len(corners)
    for i in range(n):
        p0, p1, p2 = corners[i - 1], corners[i], corners[(i + 1) % n]
        a = (p0[0] - p1[0], p0[1] - p1[1])
        b = (p2[0] - p1[0], p2[1] - p1[1])
        la, lb = math.hypot(*a), math.hypot(*b)
        a = (a[0] / la, a[1] / la)
        b = (b[0] / lb, b[1] / lb)
        for k in range(per_corner + 1):
            t = k / per_corner
            # A quadratic arc from the point on the incoming edge to the one on the outgoing edge.
            s = (p1[0] + a[0] * radius, p1[1] + a[1] * radius)
            e = (p1[0] + b[0] * radius, p1[1] + b[1] * radius)
            x = (1 - t) ** 2 * s[0] + 2 * (1 - t) * t * p1[0] + t * t * e[0]
            z = (1 - t) ** 2 * s[1] + 2 * (1 - t) * t * p1[1] + t * t * e[1]
            pts.append((x, z))
    return pts


def resample(points, count):
    # Evenly spaced points along a closed outline.
    lengths = [0.0]
    for i in range(len(points)):
        a, b = points[i], points[(i + 1) % len(points)]
        lengths.append(lengths[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
    total = lengths[-1]
    out = []
    j = 0
    for k in range(count):
        target = total * k / count
        while lengths[j + 1] < target:
            j += 1
        a, b = points[j], points[(j + 1) % len(points)]
        t = (target - lengths[j]) / max(1e-9, lengths[j + 1] - lengths[j])
        out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


def build_object(name, rows, bands, cap_top, cap_bottom):
    # A closed loft: rows of equal point counts (x, y, z in the file's y-up frame), the band index
    # of each row gap picking the material of its faces, optional fans at both ends.
    verts, faces, face_mat = [], [], []
    n = len(rows[0])
    for row in rows:
        verts.extend(row)
    for r in range(len(rows) - 1):
        for k in range(n):
            a = r * n + k
            b = r * n + (k + 1) % n
            faces.append((a, b, b + n, a + n))
            face_mat.append(bands[r])
    if cap_bottom is not None:
        c = len(verts)
        verts.append(cap_bottom)
        for k in range(n):
            faces.append((c, (k + 1) % n, k))
            face_mat.append(bands[0])
    if cap_top is not None:
        c = len(verts)
        verts.append(cap_top)
        base = (len(rows) - 1) * n
        for k in range(n):
            faces.append((c, base + k, base + (k + 1) % n))
            face_mat.append(bands[-1])
    # Blender is z up: the file's (x, y, z) is Blender's (x, -z, y).
    bverts = [(x, -z, y) for (x, y, z) in verts]
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(bverts, [], faces)
    mesh.update()
    for p, m in zip(mesh.polygons, face_mat):
        p.material_index = m
        p.use_smooth = True
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.collection.objects.link(obj)
    return obj


def fit(obj, size, bottom):
    # Scales the mesh to exactly `size` (file frame) and centres it, its lowest point at `bottom`.
    mesh = obj.data
    xs = [v.co.x for v in mesh.vertices]
    ys = [v.co.y for v in mesh.vertices]
    zs = [v.co.z for v in mesh.vertices]
    sx = size[0] / (max(xs) - min(xs))
    sy = size[2] / (max(ys) - min(ys))
    sz = size[1] / (max(zs) - min(zs))
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    z0 = min(zs)
    for v in mesh.vertices:
        v.co.x = (v.co.x - cx) * sx
        v.co.y = (v.co.y - cy) * sy
        v.co.z = (v.co.z - z0) * sz + bottom
    mesh.update()


def dorito():
    w, h, d = DORITO
    plan = resample(rounded_triangle(w, d, 0.05 * min(w, d), 6), 72)
    rows, bands = [], []
    levels = 30
    for r in range(levels + 1):
        t = r / levels
        # The walls bulge a little between the base and the top, as an inflated skin does.
        f = max(0.012, (1 - t) * (0.94 + 0.08 * math.sin(math.pi * t)))
        # A pinch at each seam ring gives the pillowed rows.
        seam = 1 - 0.012 * (1 - abs(math.cos(math.pi * t * 5)))
        y = h * t
        rows.append([(px * f * seam, y, pz * f * seam) for (px, pz) in plan])
        bands.append(0 if t < 0.1 else (1 if 0.58 < t < 0.66 else 2))
    bands = bands[:-1]
    obj = build_object("dorito", rows, bands, cap_top=(0.0, h * 1.004, -d * 0.0), cap_bottom=(0.0, 0.0, 0.0))
    for name, colour, rough in (("Lab PVC | base", "2f2f36", 0.7), ("Lab PVC | band", "f2efe6", 0.5),
                                ("Lab PVC | red", "cc3444", 0.45)):
        obj.data.materials.append(material(name, hexrgb(colour), rough))
    fit(obj, DORITO, 0.0)
    return obj


def snake():
    length, h, wdt = SNAKE
    segments = 6
    ring = 40
    rows, bands = [], []
    steps = 120
    r = 0.29
    cap = r  # rounded ends of one radius
    for i in range(steps + 1):
        x = -length / 2 + length * i / steps
        e = max(0.0, abs(x) - (length / 2 - cap))
        q = min(1.0, e / cap)
        end = math.sqrt(max(0.0004, 1 - q * q))
        # Each segment swells between its seams.
        u = (x + length / 2) / length * segments
        swell = 0.93 + 0.07 * math.sin(math.pi * (u - math.floor(u)))
        rad = r * end * swell
        rows.append([(x, h / 2 + rad * math.sin(2 * math.pi * k / ring),
                      rad * math.cos(2 * math.pi * k / ring)) for k in range(ring)])
        frac = u - math.floor(u)
        bands.append(1 if frac < 0.06 or frac > 0.94 else 0)
    bands = bands[:-1]
    # The loft runs along x: its rows are rings in the (y, z) plane.
    obj = build_object("snake", rows, bands, cap_top=(length / 2 + 0.001, h / 2, 0.0),
                       cap_bottom=(-length / 2 - 0.001, h / 2, 0.0))
    for name, colour, rough in (("Lab PVC | blue", "2a6fa0", 0.45), ("Lab PVC | seam", "e9e6d7", 0.5)):
        obj.data.materials.append(material(name, hexrgb(colour), rough))
    fit(obj, SNAKE, 0.0)
    return obj


def fix_winding(obj):
    # Outward normals whatever order the loft produced.
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.mesh.normals_make_consistent(inside=False)
    bpy.ops.object.mode_set(mode="OBJECT")
    obj.select_set(False)


def export(path):
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_yup=True, export_apply=False,
                              export_animations=False, export_colors=False, export_texcoords=False,
                              export_normals=True, export_materials="EXPORT", export_cameras=False,
                              export_lights=False)


def main():
    out = args()
    os.makedirs(out, exist_ok=True)
    for name, make in (("dorito", dorito), ("snake", snake)):
        clear_scene()
        obj = make()
        fix_winding(obj)
        export(os.path.join(out, name + ".glb"))
        print("wrote", os.path.join(out, name + ".glb"))


main()
