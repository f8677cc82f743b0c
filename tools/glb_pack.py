"""Post-processing of the exported glTF binary (plain Python + numpy).

- drops animation channels that no clip moves away from the rest pose, and every
  scale channel that stays at 1;
- thins the keys of each kept channel (linear interpolation within a tolerance);
- moves the clips named "ART_<clip>" out of the model into the arm articulation
  library (see tools/README.md for its format).
"""
import json
import math
import struct

import numpy as np

ROT_TOL = 0.004      # radians
POS_TOL = 0.0008      # metres
FINGER_PREFIXES = ("index_", "middle_", "ring_", "pinky_", "thumb_")
COMP = {5126: ("f", 4), 5125: ("I", 4), 5123: ("H", 2), 5121: ("B", 1), 5122: ("h", 2), 5120: ("b", 1)}
NCOMP = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


def read_glb(path):
    data = open(path, "rb").read()
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    assert magic == b"glTF"
    off = 12
    js, binchunk = None, b""
    while off < length:
        clen, ctype = struct.unpack_from("<II", data, off)
        chunk = data[off + 8: off + 8 + clen]
        if ctype == 0x4E4F534A:
            js = json.loads(chunk.decode("utf-8"))
        elif ctype == 0x004E4942:
            binchunk = chunk
        off += 8 + clen
    return js, binchunk


def accessor_array(js, binchunk, idx):
    acc = js["accessors"][idx]
    bv = js["bufferViews"][acc["bufferView"]]
    fmt, size = COMP[acc["componentType"]]
    n = NCOMP[acc["type"]]
    start = bv.get("byteOffset", 0) + acc.get("byteOffset", 0)
    count = acc["count"]
    stride = bv.get("byteStride", size * n)
    if stride == size * n:
        arr = np.frombuffer(binchunk, dtype=np.dtype("<" + fmt), count=count * n, offset=start)
        return arr.reshape(count, n).astype(np.float64 if fmt == "f" else np.int64)
    out = np.zeros((count, n))
    for i in range(count):
        out[i] = struct.unpack_from("<" + fmt * n, binchunk, start + i * stride)
    return out


def qangle(a, b):
    d = abs(float(np.dot(a / np.linalg.norm(a), b / np.linalg.norm(b))))
    return 2 * math.acos(min(1.0, d))


def nlerp(a, b, t):
    if np.dot(a, b) < 0:
        b = -b
    q = a + (b - a) * t
    return q / np.linalg.norm(q)


def thin(times, values, path):
    """Keep the fewest keys that reproduce the channel within tolerance."""
    n = len(times)
    if n <= 2:
        return list(range(n))
    rot = path == "rotation"
    tol = ROT_TOL if rot else POS_TOL

    def err(i, j):
        for k in range(i + 1, j):
            t = (times[k] - times[i]) / (times[j] - times[i])
            if rot:
                if qangle(nlerp(values[i], values[j], t), values[k]) > tol:
                    return True
            elif np.max(np.abs(values[i] + (values[j] - values[i]) * t - values[k])) > tol:
                return True
        return False

    keep = [0]
    i = 0
    j = 2
    while j < n:
        if err(i, j):
            keep.append(j - 1)
            i = j - 1
        j += 1
    keep.append(n - 1)
    return keep


def rest_value(node, path):
    if path == "translation":
        return np.array(node.get("translation", [0, 0, 0]), float)
    if path == "rotation":
        return np.array(node.get("rotation", [0, 0, 0, 1]), float)
    return np.array(node.get("scale", [1, 1, 1]), float)


def differs(values, rest, path):
    if path == "rotation":
        return any(qangle(v, rest) > ROT_TOL for v in values)
    return bool(np.max(np.abs(values - rest[None, :])) > POS_TOL)


def pack(src, dst, articulation_out=None, articulation_bones=()):
    js, binchunk = read_glb(src)
    nodes = js["nodes"]
    anims = js.get("animations", [])
    # decode every channel
    decoded = []
    for a in anims:
        chans = []
        for ch in a["channels"]:
            s = a["samplers"][ch["sampler"]]
            t = accessor_array(js, binchunk, s["input"])[:, 0]
            v = accessor_array(js, binchunk, s["output"])
            chans.append((ch["target"]["node"], ch["target"]["path"], t, v, s.get("interpolation", "LINEAR")))
        decoded.append((a["name"], chans))
    main = [(n, c) for n, c in decoded if not n.startswith("ART_")]
    art = [(n[4:], c) for n, c in decoded if n.startswith("ART_")]
    # channels that some clip moves
    moved = set()
    for _, chans in main:
        for node, path, t, v, _ in chans:
            if path == "scale" and not differs(v, np.ones(3), path):
                continue
            if differs(v, rest_value(nodes[node], path), path):
                moved.add((node, path))
    # rebuild the binary: keep the non-animation buffer views, append animation data
    anim_accessors = set()
    for a in anims:
        for s in a["samplers"]:
            anim_accessors.add(s["input"])
            anim_accessors.add(s["output"])
    blob = bytearray()
    views, accessors = [], []
    view_map, acc_map = {}, {}

    def align4():
        while len(blob) % 4:
            blob.append(0)

    for vi, bv in enumerate(js["bufferViews"]):
        used_by_anim_only = all(js["accessors"][ai].get("bufferView") != vi or ai in anim_accessors
                                for ai in range(len(js["accessors"])))
        referenced = any(js["accessors"][ai].get("bufferView") == vi for ai in range(len(js["accessors"])))
        is_image = any(im.get("bufferView") == vi for im in js.get("images", []))
        if referenced and used_by_anim_only and not is_image:
            continue
        align4()
        start = bv.get("byteOffset", 0)
        chunk = binchunk[start: start + bv["byteLength"]]
        nb = dict(bv)
        nb["byteOffset"] = len(blob)
        nb["buffer"] = 0
        blob.extend(chunk)
        view_map[vi] = len(views)
        views.append(nb)
    for ai, acc in enumerate(js["accessors"]):
        if ai in anim_accessors:
            continue
        na = dict(acc)
        na["bufferView"] = view_map[acc["bufferView"]]
        acc_map[ai] = len(accessors)
        accessors.append(na)

    # animation data goes into three shared views: key times, vectors, quaternions
    pools = {"SCALAR": bytearray(), "VEC3": bytearray(), "VEC4": bytearray()}
    pool_accessors = []

    def add_accessor(arr, typ):
        arr = np.ascontiguousarray(arr, dtype="<f4")
        pool = pools[typ]
        acc = {"bufferView": typ, "byteOffset": len(pool), "componentType": 5126,
               "count": int(arr.shape[0]), "type": typ}
        pool.extend(arr.tobytes())
        if typ == "SCALAR":
            acc["min"] = [float(arr.min())]
            acc["max"] = [float(arr.max())]
        accessors.append(acc)
        pool_accessors.append(acc)
        return len(accessors) - 1

    new_anims = []
    value_cache = {}
    for name, chans in main:
        samplers, channels = [], []
        time_cache = {}
        for node, path, t, v, interp in chans:
            if (node, path) not in moved:
                continue
            # a finger that rests in its grip for the whole clip needs no track
            if nodes[node].get("name", "").startswith(FINGER_PREFIXES) and not differs(v, rest_value(nodes[node], path), path):
                continue
            keep = thin(t, v, path)
            if not differs(v, v[0], path):
                keep = [0, len(t) - 1]
                v = np.repeat(v[:1], len(t), axis=0)
            tk = t[keep]
            key = tuple(np.round(tk, 5))
            if key not in time_cache:
                time_cache[key] = add_accessor(tk.reshape(-1), "SCALAR")
            vals = v[keep]
            vkey = (path, np.round(vals, 6).tobytes())
            if vkey not in value_cache:
                value_cache[vkey] = add_accessor(vals, "VEC4" if path == "rotation" else "VEC3")
            samplers.append({"input": time_cache[key], "output": value_cache[vkey]})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
        new_anims.append({"name": name, "samplers": samplers, "channels": channels})
    pool_view = {}
    for typ, pool in pools.items():
        if not pool:
            continue
        align4()
        pool_view[typ] = len(views)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(pool)})
        blob.extend(pool)
    for acc in pool_accessors:
        acc["bufferView"] = pool_view[acc["bufferView"]]
    # remap references
    for mesh in js.get("meshes", []):
        for prim in mesh["primitives"]:
            prim["attributes"] = {k: acc_map[a] for k, a in prim["attributes"].items()}
            if "indices" in prim:
                prim["indices"] = acc_map[prim["indices"]]
    for skin in js.get("skins", []):
        if "inverseBindMatrices" in skin:
            skin["inverseBindMatrices"] = acc_map[skin["inverseBindMatrices"]]
    for im in js.get("images", []):
        if "bufferView" in im:
            im["bufferView"] = view_map[im["bufferView"]]
    js["bufferViews"] = views
    js["accessors"] = accessors
    js["animations"] = new_anims
    align4()
    js["buffers"] = [{"byteLength": len(blob)}]
    js.setdefault("asset", {})["generator"] = "Velkora asset tools (Blender glTF exporter, then tools/glb_pack.py)"
    write_glb(dst, js, bytes(blob))
    if articulation_out:
        write_articulation(articulation_out, art, nodes, set(articulation_bones), moved)


def write_glb(path, js, blob):
    text = json.dumps(js, separators=(",", ":")).encode("utf-8")
    while len(text) % 4:
        text += b" "
    total = 12 + 8 + len(text) + 8 + len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, total))
        f.write(struct.pack("<II", len(text), 0x4E4F534A))
        f.write(text)
        f.write(struct.pack("<II", len(blob), 0x004E4942))
        f.write(blob)


def loops(name):
    return not (name.startswith("Vers_") or name.startswith("Recharge") or name.startswith("Saut")
                or name.startswith("Glissade"))


def write_articulation(path, art, nodes, bones, moved):
    """Only tracks that the model's clips carry too, so that each one replaces a track."""
    lib = {"format": "velkora-clip-library", "version": 1,
           "comment": "Arm rotation tracks that replace the same tracks of the body model's clips.",
           "clips": []}
    for name, chans in art:
        tracks = []
        length = 0.0
        for node, path_, t, v, _ in chans:
            bone = nodes[node]["name"]
            length = max(length, float(t[-1]))
            if path_ != "rotation" or bone not in bones or (node, path_) not in moved:
                continue
            keep = thin(t, v, path_)
            vals = []
            for q in v[keep]:
                q = q / np.linalg.norm(q)
                vals.append([round(float(x), 6) for x in q])
            tracks.append({"path": "Skeleton:" + bone, "type": "rotation", "interpolation": "linear",
                           "times": [round(float(x), 5) for x in t[keep]], "values": vals})
        lib["clips"].append({"name": name, "length": round(length, 5), "loop": loops(name), "tracks": tracks})
    with open(path, "w") as f:
        json.dump(lib, f, separators=(",", ":"))
        f.write("\n")
