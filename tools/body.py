"""Body, gear and marker geometry of the athlete and referee (numpy only).

A part is a list of vertices (rest positions), faces, per-corner UVs, a material
label and per-vertex bone weights.  Body parts are lofts of rings defined on the
neutral skeleton and carried to the rest pose by their own bone weights (so the
skin weights are the construction weights).  Gear is built in rest coordinates,
following the same formulas as the game's procedural gear.
"""
import math
import numpy as np
from rig import norm, rot, FINGERS
from clips import SK, REST_POSE, REAR, FRONT

TAU = 2 * math.pi


class Part:
    def __init__(self, material, uv_rect=None):
        self.material = material
        self.V = []
        self.F = []       # faces: tuples of vertex indices
        self.UV = []      # per face: list of (u, v)
        self.W = []       # per vertex: {bone: weight}
        self.uv_rect = uv_rect

    def add_vertex(self, p, w):
        self.V.append(np.asarray(p, float))
        self.W.append(dict(w))
        return len(self.V) - 1

    def add_face(self, idx, uvs):
        self.F.append(tuple(idx))
        r = self.uv_rect
        if r is not None:
            uvs = [(r[0] + u * (r[2] - r[0]), r[1] + v * (r[3] - r[1])) for u, v in uvs]
        self.UV.append(list(uvs))


def carry(p_neutral, w):
    """Neutral point -> rest position by the bone weights (linear blend)."""
    out = np.zeros(3)
    for b, wt in w.items():
        bone = SK.bones[b]
        out += wt * (REST_POSE.P[b] + REST_POSE.D[b] @ (np.asarray(p_neutral, float) - bone.head))
    return out


def ring_weights(knots, t):
    """knots: list of (t, {bone: w}) knots; linear between knots."""
    for i in range(len(knots) - 1):
        t0, w0 = knots[i]
        t1, w1 = knots[i + 1]
        if t0 <= t <= t1:
            a = (t - t0) / max(1e-9, t1 - t0)
            w = {}
            for b in set(w0) | set(w1):
                w[b] = w0.get(b, 0.0) * (1 - a) + w1.get(b, 0.0) * a
            return {b: x for b, x in w.items() if x > 1e-4}
    return dict(knots[0][1] if t < knots[0][0] else knots[-1][1])


def loft(part, rings, nseg, cap0=True, cap1=True, neutral=True, u0=0.0):
    """rings: list of (centre, axis_u, axis_v, a, b, weights, t, exponent).

    Points: centre + axis_u*a*cos + axis_v*b*sin (a superellipse for exponent != 2).
    """
    idx = []
    for (c, au, av, a, b, w, t, ex) in rings:
        row = []
        for j in range(nseg):
            th = TAU * (j / nseg + u0)
            cs, sn = math.cos(th), math.sin(th)
            if ex != 2:
                cs = math.copysign(abs(cs) ** (2.0 / ex), cs)
                sn = math.copysign(abs(sn) ** (2.0 / ex), sn)
            p = np.asarray(c) + np.asarray(au) * a * cs + np.asarray(av) * b * sn
            row.append(part.add_vertex(carry(p, w) if neutral else p, w))
        idx.append((row, t))
    for r in range(len(idx) - 1):
        (ra, ta), (rb, tb) = idx[r], idx[r + 1]
        for j in range(nseg):
            j1 = (j + 1) % nseg
            u_a, u_b = j / nseg, (j + 1) / nseg
            part.add_face((ra[j], ra[j1], rb[j1], rb[j]), [(u_a, ta), (u_b, ta), (u_b, tb), (u_a, tb)])
    for cap, (row, t) in ((cap0, idx[0]), (cap1, idx[-1])):
        if not cap:
            continue
        c = np.mean([part.V[i] for i in row], axis=0)
        ci = part.add_vertex(c, part.W[row[0]])
        for j in range(nseg):
            j1 = (j + 1) % nseg
            part.add_face((row[j1], row[j], ci), [((j + 1) / nseg, t), (j / nseg, t), ((j + 0.5) / nseg, t)])
    return idx


# ---------------------------------------------------------------- body parts (neutral frame)
X, Y, Z = np.eye(3)


def torso(part):
    # (height, half width, half depth front, half depth back, z centre)
    prof = [(0.83, 0.05, 0.05, 0.05, 0.0), (0.86, 0.12, 0.07, 0.08, 0.0), (0.92, 0.165, 0.095, 0.115, 0.0),
            (1.00, 0.172, 0.10, 0.112, -0.005), (1.06, 0.165, 0.098, 0.11, -0.005),
            (1.12, 0.158, 0.098, 0.105, -0.008), (1.20, 0.163, 0.105, 0.107, -0.012),
            (1.28, 0.178, 0.116, 0.108, -0.015), (1.36, 0.188, 0.12, 0.108, -0.018),
            (1.42, 0.19, 0.112, 0.104, -0.022), (1.47, 0.175, 0.09, 0.095, -0.028),
            (1.50, 0.12, 0.065, 0.07, -0.03), (1.52, 0.065, 0.05, 0.055, -0.03)]
    wspec = [(0.83, {"pelvis": 1}), (1.0, {"pelvis": 1}), (1.12, {"spine_01": 1}), (1.20, {"spine_01": 1}),
             (1.30, {"spine_02": 1}), (1.47, {"spine_02": 1}), (1.52, {"spine_02": 0.6, "neck_01": 0.4})]
    rings = []
    n = 20
    h0, h1 = prof[0][0], prof[-1][0]
    for (y, hw, df, db, zc) in prof:
        w = ring_weights(wspec, y)
        rings.append((np.array([0, y, zc]), X, Z, hw, (df + db) / 2, w, (y - h0) / (h1 - h0), 2.6))
    # front/back asymmetry: shift each ring's vertices after the loft
    return loft(part, rings, n, cap0=True, cap1=False, u0=0.25)


def limb(part, chain, profile, wspec, nseg=12, caps=(False, True), ex=2.0):
    """A tube along a chain of neutral points; profile: (t, half a, half b); t in 0..1 along the chain."""
    pts = [np.asarray(p, float) for p in chain]
    seg = [np.linalg.norm(pts[i + 1] - pts[i]) for i in range(len(pts) - 1)]
    total = sum(seg)
    rings = []
    for (t, a, b) in profile:
        d = t * total
        k = 0
        while k < len(seg) - 1 and d > seg[k]:
            d -= seg[k]
            k += 1
        c = pts[k] + (pts[k + 1] - pts[k]) * (d / seg[k])
        ax = norm(pts[k + 1] - pts[k])
        ref = Z if abs(ax[2]) < 0.9 else Y
        u = norm(np.cross(ref, ax))
        v = np.cross(ax, u)
        rings.append((c, u, v, a, b, ring_weights(wspec, t), t, ex))
    return loft(part, rings, nseg, cap0=caps[0], cap1=caps[1])


def leg(part, side):
    s = 1.0 if side == "l" else -1.0
    th, ca, ft = SK.bones["thigh_" + side], SK.bones["calf_" + side], SK.bones["foot_" + side]
    top = th.head + np.array([-0.01 * s, 0.06, 0.0])
    chain = [top, th.head, ca.head, ft.head + np.array([0, 0.02, 0])]
    L = [np.linalg.norm(chain[i + 1] - chain[i]) for i in range(3)]
    tot = sum(L)
    t_hip, t_knee = L[0] / tot, (L[0] + L[1]) / tot
    prof = [(0.0, 0.10, 0.11), (t_hip, 0.098, 0.102), (t_hip + 0.15, 0.085, 0.09), (t_knee - 0.08, 0.065, 0.068),
            (t_knee, 0.062, 0.066), (t_knee + 0.1, 0.058, 0.062), (t_knee + 0.25, 0.055, 0.06),
            (0.93, 0.048, 0.05), (1.0, 0.05, 0.052)]
    wspec = [(0.0, {"pelvis": 0.7, "thigh_" + side: 0.3}), (t_hip, {"thigh_" + side: 0.85, "pelvis": 0.15}),
             (t_hip + 0.08, {"thigh_" + side: 1}), (t_knee - 0.06, {"thigh_" + side: 1}),
             (t_knee + 0.05, {"calf_" + side: 1}), (0.94, {"calf_" + side: 1}),
             (1.0, {"calf_" + side: 0.6, "foot_" + side: 0.4})]
    return limb(part, chain, prof, wspec, nseg=14, caps=(False, True))


def arm(part, side):
    cl, ua, la, ha = (SK.bones[n + side] for n in ("clavicle_", "upperarm_", "lowerarm_", "hand_"))
    s = 1.0 if side == "l" else -1.0
    chain = [ua.head + np.array([-0.04 * s, 0.01, 0.0]), ua.head, la.head, ha.head]
    L = [np.linalg.norm(chain[i + 1] - chain[i]) for i in range(3)]
    tot = sum(L)
    t_sh, t_el = L[0] / tot, (L[0] + L[1]) / tot
    prof = [(0.0, 0.07, 0.075), (t_sh, 0.068, 0.07), (t_sh + 0.1, 0.062, 0.06), (t_el - 0.08, 0.052, 0.05),
            (t_el, 0.052, 0.05), (t_el + 0.06, 0.05, 0.048), (0.9, 0.04, 0.036), (0.97, 0.042, 0.038),
            (1.0, 0.04, 0.035)]
    wspec = [(0.0, {"clavicle_" + side: 0.6, "upperarm_" + side: 0.4}),
             (t_sh, {"upperarm_" + side: 0.75, "clavicle_" + side: 0.25}),
             (t_sh + 0.1, {"upperarm_" + side: 1}), (t_el - 0.07, {"upperarm_" + side: 1}),
             (t_el + 0.07, {"lowerarm_" + side: 1}), (0.94, {"lowerarm_" + side: 1}),
             (1.0, {"lowerarm_" + side: 0.5, "hand_" + side: 0.5})]
    return limb(part, chain, prof, wspec, nseg=12, caps=(True, False))


def hand(part, side, mitt=False):
    hb = SK.bones["hand_" + side]
    F, N = SK.hand_F[side], SK.hand_N[side]
    T = SK.hand_T(side)
    W = hb.head
    rings = []
    prof = [(-0.01, 0.03, 0.02), (0.02, 0.038, 0.019), (0.06, 0.044, 0.016), (0.085, 0.043, 0.014)]
    for d, a, b in prof:
        c = W + F * d + N * 0.002
        w = {"hand_" + side: 1.0} if d > 0.0 else {"hand_" + side: 0.7, "lowerarm_" + side: 0.3}
        rings.append((c, T, N, a, b, w, (d + 0.01) / 0.095, 2.6))
    loft(part, rings, 10, cap0=True, cap1=True)
    for f in FINGERS + ("thumb",):
        names = ["%s_%02d_%s" % (f, i + 1, side) for i in range(3)]
        bones = [SK.bones[n] for n in names]
        chain = [bones[0].head - norm(bones[0].tail - bones[0].head) * 0.012] + [b.head for b in bones] + [bones[2].tail]
        r = 0.0095 if f != "pinky" else 0.0082
        if f == "thumb":
            r = 0.011
        L = [np.linalg.norm(chain[i + 1] - chain[i]) for i in range(len(chain) - 1)]
        tot = sum(L)
        acc = np.cumsum([0] + L) / tot
        prof = [(0.0, r, r * 0.9), (acc[1], r, r * 0.9), (acc[2], r * 0.95, r * 0.85), (acc[3], r * 0.88, r * 0.8),
                (0.97, r * 0.75, r * 0.7), (1.0, r * 0.45, r * 0.4)]
        wspec = [(0.0, {"hand_" + side: 1}), (acc[1] - 0.02, {"hand_" + side: 0.6, names[0]: 0.4}),
                 (acc[1] + 0.05, {names[0]: 1}), (acc[2] - 0.03, {names[0]: 1}), (acc[2] + 0.03, {names[1]: 1}),
                 (acc[3] - 0.03, {names[1]: 1}), (acc[3] + 0.03, {names[2]: 1}), (1.0, {names[2]: 1})]
        limb(part, chain, prof, wspec, nseg=6, caps=(False, True))


def neck(part):
    chain = [np.array([0, 1.43, -0.03]), np.array([0, 1.52, -0.028]), np.array([0, 1.64, -0.01])]
    prof = [(0.0, 0.068, 0.066), (0.35, 0.06, 0.058), (0.7, 0.055, 0.056), (1.0, 0.05, 0.055)]
    wspec = [(0.0, {"spine_02": 1}), (0.35, {"spine_02": 0.4, "neck_01": 0.6}), (0.7, {"neck_01": 0.8, "Head": 0.2}),
             (1.0, {"Head": 0.6, "neck_01": 0.4})]
    limb(part, chain, prof, wspec, nseg=12, caps=(False, False))


def head(part):
    """Skull and face in rest coordinates (it must sit inside the cap and the mask)."""
    c = np.array([0.0, 1.692, -0.004])
    ax = (0.072, 0.108, 0.092)
    nu, nv = 16, 12
    rows = []
    for i in range(nv + 1):
        v = i / nv
        phi = math.pi * (v - 0.5)
        row = []
        for j in range(nu):
            th = TAU * j / nu
            # th = 0 at the front (+z)
            x = math.sin(th) * math.cos(phi)
            z = math.cos(th) * math.cos(phi)
            y = math.sin(phi)
            p = c + np.array([x * ax[0], y * ax[1], z * ax[2]])
            # jaw narrows, chin comes forward a little, back of the skull fuller
            if y < -0.2:
                k = (-0.2 - y) / 0.8
                p[0] *= 1 - 0.28 * k
                p[2] = c[2] + (p[2] - c[2]) * (1 - 0.18 * k) + 0.012 * k * max(0, z)
            if z < 0:
                p[2] -= 0.01 * (-z) * max(0, math.cos(phi))
            # nose and brow
            fz = max(0.0, z) ** 6
            nose = math.exp(-((p[1] - 1.672) / 0.018) ** 2) * math.exp(-(p[0] / 0.012) ** 2)
            brow = math.exp(-((p[1] - 1.718) / 0.01) ** 2) * math.exp(-(p[0] / 0.04) ** 2)
            p[2] += (0.016 * nose + 0.005 * brow) * fz
            row.append(part.add_vertex(p, {"Head": 1.0}))
        rows.append(row)
    for i in range(nv):
        for j in range(nu):
            j1 = (j + 1) % nu
            a, b, cc, d = rows[i][j], rows[i][j1], rows[i + 1][j1], rows[i + 1][j]
            part.add_face((a, b, cc, d), [(j / nu, i / nv), ((j + 1) / nu, i / nv), ((j + 1) / nu, (i + 1) / nv), (j / nu, (i + 1) / nv)])
    # ears
    for s in (-1, 1):
        ec = np.array([0.069 * s, 1.688, -0.012])
        _ellipsoid(part, ec, (0.009, 0.028, 0.018), {"Head": 1.0}, 8, 6, uvbox=(0.9, 0.4, 1.0, 0.6))


def _ellipsoid(part, c, ax, w, nu=12, nv=8, uvbox=(0, 0, 1, 1), R=None, neutral=False):
    R = np.eye(3) if R is None else R
    rows = []
    for i in range(nv + 1):
        phi = math.pi * (i / nv - 0.5)
        row = []
        for j in range(nu):
            th = TAU * j / nu
            p = np.array([math.sin(th) * math.cos(phi) * ax[0], math.sin(phi) * ax[1], math.cos(th) * math.cos(phi) * ax[2]])
            q = np.asarray(c, float) + R @ p
            row.append(part.add_vertex(carry(q, w) if neutral else q, w))
        rows.append(row)
    u0, v0, u1, v1 = uvbox
    for i in range(nv):
        for j in range(nu):
            j1 = (j + 1) % nu
            q = (rows[i][j], rows[i][j1], rows[i + 1][j1], rows[i + 1][j])
            uu = lambda a, b: (u0 + (u1 - u0) * a, v0 + (v1 - v0) * b)
            part.add_face(q, [uu(j / nu, i / nv), uu((j + 1) / nu, i / nv), uu((j + 1) / nu, (i + 1) / nv), uu(j / nu, (i + 1) / nv)])


def shoe(part, side):
    ft = SK.bones["foot_" + side]
    s = 1.0 if side == "l" else -1.0
    A = ft.head
    # along +z from the heel to the toe, in the neutral frame
    prof = [(-0.085, 0.035, 0.04), (-0.06, 0.045, 0.055), (0.0, 0.05, 0.06), (0.08, 0.053, 0.045),
            (0.14, 0.05, 0.035), (0.19, 0.04, 0.025), (0.205, 0.02, 0.015)]
    rings = []
    for z, hw, hh in prof:
        c = np.array([A[0] + 0.004 * s, hh + 0.004, A[2] + 0.02 + z])
        if z < 0.1:
            w = {"foot_" + side: 1.0}
        elif z < 0.15:
            w = {"foot_" + side: 0.5, "ball_" + side: 0.5}
        else:
            w = {"ball_" + side: 1.0}
        rings.append((c, X, Y, hw, hh, w, (z + 0.085) / 0.29, 3.0))
    loft(part, rings, 12, cap0=True, cap1=True)
    # ankle collar up the shin
    prof2 = [(0.0, 0.05, 0.055), (1.0, 0.045, 0.05)]
    chain = [np.array([A[0], 0.05, A[2] - 0.005]), np.array([A[0], 0.135, A[2] - 0.01])]
    limb(part, chain, prof2, [(0, {"foot_" + side: 1}), (1, {"foot_" + side: 0.5, "calf_" + side: 0.5})], nseg=12,
         caps=(False, False))


def knee_pad(part, side):
    ca = SK.bones["calf_" + side]
    c = ca.head + np.array([0.0, -0.01, 0.058])
    _ellipsoid(part, c, (0.055, 0.075, 0.022), {"calf_" + side: 0.6, "thigh_" + side: 0.4}, 10, 6, neutral=True)


def carry_part_neutral(part, start):
    for i in range(start, len(part.V)):
        part.V[i] = carry(part.V[i], part.W[i])


# ---------------------------------------------------------------- gear (rest coordinates)
def lens_point(w, h, z0, u, v):
    a = -1.48 + 2.96 * u
    s = abs(math.sin(a))
    bottom = 1.65 + 0.027 * math.exp(-(4.2 * math.sin(a)) ** 2) + 0.008 * s ** 1.4
    top = 1.746 - 0.008 * s ** 1.5
    return np.array([w * math.sin(a), 1.698 + (bottom + (top - bottom) * v - 1.698) * h / 0.082, z0 + 0.109 * math.cos(a)])


def grid(part, fn, nu, nv, w):
    rows = []
    for i in range(nv + 1):
        rows.append([part.add_vertex(fn(j / nu, i / nv), w) for j in range(nu + 1)])
    for i in range(nv):
        for j in range(nu):
            part.add_face((rows[i][j], rows[i][j + 1], rows[i + 1][j + 1], rows[i + 1][j]),
                          [(j / nu, i / nv), ((j + 1) / nu, i / nv), ((j + 1) / nu, (i + 1) / nv), (j / nu, (i + 1) / nv)])


def mask_lens(part):
    grid(part, lambda u, v: lens_point(0.107, 0.082, 0.009, u, v), 16, 4, {"Head": 1.0})


def mask_shell(part):
    w = 0.107

    def lower(u, t):
        upper = lens_point(w, 0.082, 0.009, u, 0)
        a = -1.48 + 2.96 * u
        low = np.array([0.84 * w * math.sin(a), 1.563 + 0.035 * abs(math.sin(a)), 0.013 + 0.087 * math.cos(a)])
        p = low + (upper - low) * t
        p[2] += 0.012 * math.sin(math.pi * t)
        return p
    grid(part, lower, 16, 4, {"Head": 1.0})
    # brow over the lens and the strap around the head
    grid(part, lambda u, v: lens_point(w, 0.082, 0.012, u, 1.0) + np.array([0, 0.008 * v, -0.02 * v]), 16, 1, {"Head": 1.0})

    def strap(s, v):
        a = 1.48 + (TAU - 2.96) * s
        end = abs(2 * (s - 0.5)) ** 10
        return np.array([math.sin(a) * (0.094 + (w - 0.092) * end), 1.713 - 0.009 * end + (v - 0.5) * 0.026,
                         -0.004 + 0.105 * math.cos(a)])
    grid(part, strap, 24, 1, {"Head": 1.0})
    for s in (-1, 1):
        _ellipsoid(part, (0.092 * s, 1.675, -0.014), (0.011, 0.052, 0.042), {"Head": 1.0}, 10, 6)


def cap(part):
    def f(u, v):
        a = TAU * u
        y0 = 1.732 + 0.01 * math.cos(a)
        y = y0 + (1.819 - y0) * v
        r = math.sqrt(max(0.0, 1 - ((y - 1.702) / 0.117) ** 2))
        return np.array([0.089 * r * math.sin(a), y, -0.005 + 0.11 * r * math.cos(a)])
    grid(part, f, 24, 6, {"Head": 1.0})


def headband(part):
    def f(u, v):
        a = TAU * u
        return np.array([0.092 * math.sin(a), 1.747 + (v - 0.5) * 0.028, -0.005 + 0.112 * math.cos(a)])
    grid(part, f, 32, 1, {"Head": 1.0})
    _ellipsoid(part, (0, 1.735, -0.108), (0.023, 0.01, 0.009), {"Head": 1.0}, 8, 4)
    for s, L in ((-1, 0.09), (1, 0.075)):
        bone = "tail_01_l" if s > 0 else "tail_01_r"

        def tail(u, v, s=s, L=L):
            t = v
            cx = s * (0.009 + 0.01 * math.sin(1.7 * t))
            hw = 0.007 + (0.005 - 0.007) * t
            return np.array([cx + (u - 0.5) * 2 * hw, 1.735 - L * t, -0.109 - 0.011 * math.sin(math.pi * t) - 0.002 * t - 0.004])
        grid(part, tail, 1, 6, {bone: 1.0})


def tube(part, a, b, r, w, r2=None, n=8):
    a, b = np.asarray(a, float), np.asarray(b, float)
    r2 = r if r2 is None else r2
    ax = norm(b - a)
    ref = Y if abs(ax[1]) < 0.9 else Z
    u = norm(np.cross(ref, ax))
    v = np.cross(ax, u)
    rings = [(a, u, v, r2, r2, w, 0.0, 2.0), (b, u, v, r, r, w, 1.0, 2.0)]
    loft(part, rings, n, cap0=True, cap1=True, neutral=False)


def hull(part, sections, w, angular=False, n=16):
    rings = []
    o = np.array([-0.14, 0.0, 0.0])
    for (z, y, hw, hh) in sections:
        rings.append((o + np.array([0, y, z]), X, Y, hw, hh, w, (z - sections[0][0]) / (sections[-1][0] - sections[0][0]),
                      5.0 if angular else 2.0))
    loft(part, rings, n, cap0=True, cap1=True, neutral=False)


MW = {"marker": 1.0}
O = np.array([-0.14, 0.0, 0.0])


def marker_body(part):
    hull(part, [(0.229, 1.554, 0.005, 0.01), (0.25, 1.554, 0.026, 0.035), (0.35, 1.554, 0.028, 0.037),
                (0.46, 1.554, 0.024, 0.03), (0.51, 1.552, 0.012, 0.018)], MW)
    tube(part, O + (0, 1.51, 0.369), O + (0, 1.529, 0.37), 0.019, MW)
    tube(part, O + (0, 1.41, 0.272), O + (0, 1.422, 0.274), 0.023, MW)
    tube(part, O + (0, 1.411, 0.273), O + (0, 1.434, 0.338), 0.004, MW, n=6)
    tube(part, O + (0, 1.434, 0.338), O + (0, 1.511, 0.335), 0.004, MW, n=6)


def marker_metal(part):
    for z in (0.275, 0.3, 0.325):
        tube(part, O + (-0.022, 1.578, z), O + (0.022, 1.578, z), 0.0025, MW, n=6)
    tube(part, O + (0, 1.552, 0.822), O + (0, 1.552, 0.835), 0.013, MW)
    tube(part, O + (0, 1.49, 0.282), O + (0, 1.451, 0.326), 0.004, MW, n=6)
    tube(part, O + (0, 1.405, 0.216), O + (0, 1.405, 0.265), 0.017, MW)
    _ellipsoid(part, O + (0, 1.405, 0.121), (0.067, 0.067, 0.118), MW, 14, 8)


def marker_rubber(part):
    tube(part, O + (0, 1.552, 0.825), O + (0, 1.552, 0.5), 0.015, MW, r2=0.0115, n=12)
    tube(part, O + (0, 1.529, 0.25), O + (0, 1.407, 0.272), 0.022, MW, r2=0.019)
    tube(part, O + (0, 1.433, 0.365), O + (0, 1.527, 0.37), 0.016, MW)
    # loader
    hull(part, [(0.245, 1.666, 0.004, 0.005), (0.27, 1.675, 0.052, 0.042), (0.33, 1.68, 0.081, 0.057),
                (0.42, 1.68, 0.081, 0.052), (0.51, 1.674, 0.054, 0.035), (0.55, 1.666, 0.005, 0.004)], MW, n=18)
    tube(part, O + (0, 1.582, 0.346), O + (0, 1.647, 0.346), 0.015, MW)
    tube(part, O + (0, 1.715, 0.303), O + (0, 1.723, 0.303), 0.029, MW)


def pack(part, pods_part):
    w = {"spine_01": 1.0}
    # belt pack on the lower back
    rings = []
    for k, y in enumerate((1.0, 1.03, 1.13, 1.16)):
        hw = 0.13 if 0 < k < 3 else 0.12
        rings.append((np.array([0, y, -0.158]), X, Z, hw, 0.03 if 0 < k < 3 else 0.024, w, k / 3, 4.0))
    loft(part, rings, 16, cap0=True, cap1=True, neutral=False)
    # belt around the waist
    rings = []
    for k, y in enumerate((1.02, 1.06)):
        rings.append((np.array([0, y, -0.005]), X, Z, 0.178, 0.118, {"pelvis": 0.5, "spine_01": 0.5}, k, 2.6))
    loft(part, rings, 20, cap0=False, cap1=False, neutral=False)
    # shoulder harness straps down the back
    for s in (-1, 1):
        tube(part, (0.08 * s, 1.16, -0.14), (0.1 * s, 1.45, -0.11), 0.012, {"spine_01": 0.3, "spine_02": 0.7}, n=6)
    # four pods standing in the pack, leaning back; their lids stay under the pack mask's top (1.26 m)
    for k, x in enumerate((-0.09, -0.03, 0.03, 0.09)):
        a = np.array([x, 1.02, -0.165])
        b = a + norm(np.array([x * 0.4, 1.0, -0.32])) * 0.22
        tube(pods_part, a, b, 0.034, w, n=10)
        tube(part, b - norm(b - a) * 0.01, b + norm(b - a) * 0.012, 0.037, w, n=10)


def build_athlete(referee=False):
    parts = {}

    def P(mat, rect=None):
        key = (mat, rect)
        if key not in parts:
            parts[key] = Part(mat, rect)
        return parts[key]

    shirt = "jersey"
    skin = "skin" if referee else "jersey"
    legs_mat = "trousers" if referee else "jersey"
    # UV atlas rectangles of the garment texture
    torso(P(shirt, (0.0, 0.0, 0.5, 0.5)))
    for s, r in (("l", (0.5, 0.0, 0.75, 0.5)), ("r", (0.75, 0.0, 1.0, 0.5))):
        arm(P(shirt, r), s)
    for s, r in (("l", (0.0, 0.5, 0.25, 0.75)), ("r", (0.25, 0.5, 0.5, 0.75))):
        leg(P(legs_mat, r), s)
    neck(P(skin, (0.5, 0.5, 0.75, 0.625)))
    head(P(skin, (0.5, 0.625, 0.75, 1.0)))
    for s, r in (("l", (0.75, 0.5, 0.875, 0.75)), ("r", (0.875, 0.5, 1.0, 0.75))):
        hand(P("skin" if referee else "jersey", r), s)
    for s in "lr":
        shoe(P("amethyst" if not referee else "shoes"), s)
        if not referee:
            knee_pad(P("amethyst"), s)
    if referee:
        mask_lens(P("lens"))
        mask_shell(P("ref_mask"))
        cap(P("ref_cap"))
    else:
        mask_lens(P("lens"))
        mask_shell(P("rubber"))
        cap(P("fabric"))
        headband(P("ivory"))
        marker_body(P("marker"))
        marker_metal(P("aluminium"))
        marker_rubber(P("rubber"))
        pack(P("fabric"), P("rubber"))
    return list(parts.values())
