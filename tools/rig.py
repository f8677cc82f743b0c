"""Athlete skeleton and posing maths (numpy only, no Blender).

Frame: glTF model space, metres, y up, the figure facing +z, its left hand at +x.
Every pose is built from a symmetric NEUTRAL skeleton (standing, arms down); the
exported rest pose is itself one such pose (the aiming stance), so bone frames
keep the neutral skeleton's mirror symmetry:  R_left = M . R_right . S  with
M = S = diag(-1, 1, 1).

A pose gives each bone a global rotation D (relative to its neutral frame) and a
global head position P.  Bone frame in a pose: G = (D . R_neutral, P).
"""
import math
import numpy as np

MIRROR = np.diag([-1.0, 1.0, 1.0])

FINGERS = ("index", "middle", "ring", "pinky")
# phalanx lengths (m) per finger, knuckle offsets along the thumb side, knuckle reach
PHALANX = {"index": (0.044, 0.026, 0.022), "middle": (0.047, 0.029, 0.023),
           "ring": (0.043, 0.027, 0.021), "pinky": (0.035, 0.021, 0.018)}
KNUCKLE_SIDE = {"index": 0.027, "middle": 0.009, "ring": -0.009, "pinky": -0.025}
KNUCKLE_REACH = {"index": 0.088, "middle": 0.092, "ring": 0.088, "pinky": 0.080}
THUMB = (0.040, 0.033, 0.028)


def norm(v):
    v = np.asarray(v, dtype=float)
    n = np.linalg.norm(v)
    return v / n if n > 1e-12 else v


def rot(axis, angle):
    """Rotation matrix about an axis (right-handed)."""
    a = norm(axis)
    c, s = math.cos(angle), math.sin(angle)
    x, y, z = a
    C = 1.0 - c
    return np.array([[c + x * x * C, x * y * C - z * s, x * z * C + y * s],
                     [y * x * C + z * s, c + y * y * C, y * z * C - x * s],
                     [z * x * C - y * s, z * y * C + x * s, c + z * z * C]])


def rx(a):
    return rot((1, 0, 0), a)


def ry(a):
    return rot((0, 1, 0), a)


def rz(a):
    return rot((0, 0, 1), a)


def ypr(yaw=0.0, pitch=0.0, roll=0.0):
    """yaw about +y (turn to the left), pitch about +x (lean forward), roll about +z (lean right)."""
    return ry(yaw) @ rx(pitch) @ rz(roll)


def align(a0, b0, a1, b1):
    """Rotation taking direction a0 to a1, and the plane (a0, b0) to (a1, b1)."""
    def frame(a, b):
        a = norm(a)
        c = norm(np.cross(a, b))
        b = np.cross(c, a)
        return np.column_stack([a, b, c])
    return frame(a1, b1) @ frame(a0, b0).T


def arc(a, b):
    """Shortest rotation taking direction a onto direction b."""
    a, b = norm(a), norm(b)
    c = np.cross(a, b)
    s = np.linalg.norm(c)
    d = float(np.dot(a, b))
    if s < 1e-9:
        if d > 0:
            return np.eye(3)
        perp = np.cross(a, (1, 0, 0)) if abs(a[0]) < 0.9 else np.cross(a, (0, 1, 0))
        return rot(perp, math.pi)
    return rot(c, math.atan2(s, d))


def slerp_m(A, B, t):
    """Interpolate between rotation matrices."""
    return quat_to_m(qslerp(m_to_quat(A), m_to_quat(B), t))


def m_to_quat(m):
    """Rotation matrix -> quaternion (x, y, z, w)."""
    t = m[0, 0] + m[1, 1] + m[2, 2]
    if t > 0:
        s = math.sqrt(t + 1.0) * 2
        w = 0.25 * s
        x = (m[2, 1] - m[1, 2]) / s
        y = (m[0, 2] - m[2, 0]) / s
        z = (m[1, 0] - m[0, 1]) / s
    elif m[0, 0] > m[1, 1] and m[0, 0] > m[2, 2]:
        s = math.sqrt(1.0 + m[0, 0] - m[1, 1] - m[2, 2]) * 2
        w = (m[2, 1] - m[1, 2]) / s
        x = 0.25 * s
        y = (m[0, 1] + m[1, 0]) / s
        z = (m[0, 2] + m[2, 0]) / s
    elif m[1, 1] > m[2, 2]:
        s = math.sqrt(1.0 + m[1, 1] - m[0, 0] - m[2, 2]) * 2
        w = (m[0, 2] - m[2, 0]) / s
        x = (m[0, 1] + m[1, 0]) / s
        y = 0.25 * s
        z = (m[1, 2] + m[2, 1]) / s
    else:
        s = math.sqrt(1.0 + m[2, 2] - m[0, 0] - m[1, 1]) * 2
        w = (m[1, 0] - m[0, 1]) / s
        x = (m[0, 2] + m[2, 0]) / s
        y = (m[1, 2] + m[2, 1]) / s
        z = 0.25 * s
    q = np.array([x, y, z, w])
    return q / np.linalg.norm(q)


def quat_to_m(q):
    x, y, z, w = q
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                     [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                     [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


def qslerp(a, b, t):
    a = np.asarray(a, float)
    b = np.asarray(b, float)
    d = float(np.dot(a, b))
    if d < 0:
        b, d = -b, -d
    if d > 0.9995:
        q = a + (b - a) * t
        return q / np.linalg.norm(q)
    th = math.acos(min(1.0, d))
    s = math.sin(th)
    return (math.sin((1 - t) * th) * a + math.sin(t * th) * b) / s


def lerp(a, b, t):
    return np.asarray(a, float) + (np.asarray(b, float) - np.asarray(a, float)) * t


def smooth(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3 - 2 * t)


class Bone:
    def __init__(self, name, parent, head, tail, xhint):
        self.name = name
        self.parent = parent
        self.head = np.asarray(head, float)
        self.tail = np.asarray(tail, float)
        y = norm(self.tail - self.head)
        x = norm(np.asarray(xhint, float) - np.dot(xhint, y) * y)
        z = np.cross(x, y)
        self.R = np.column_stack([x, y, z])


def mirror_name(name):
    if name.endswith("_l"):
        return name[:-2] + "_r"
    if name.endswith("_r"):
        return name[:-2] + "_l"
    return name


def mirror_point(p):
    return MIRROR @ np.asarray(p, float)


def _side(name):
    return 1.0 if name.endswith("_l") else -1.0


class Skeleton:
    """Neutral skeleton.  Left-side bones are defined, right-side ones mirrored."""

    def __init__(self):
        self.bones = {}
        self.order = []
        L = []

        def add(name, parent, head, tail, xhint=(1, 0, 0)):
            L.append((name, parent, head, tail, xhint))

        add("pelvis", None, (0, 0.985, 0.0), (0, 1.085, -0.005))
        add("spine_01", "pelvis", (0, 1.085, -0.005), (0, 1.25, -0.02))
        add("spine_02", "spine_01", (0, 1.25, -0.02), (0, 1.485, -0.03))
        add("neck_01", "spine_02", (0, 1.485, -0.03), (0, 1.615, -0.02))
        add("Head", "neck_01", (0, 1.615, -0.02), (0, 1.80, -0.005))
        add("tail_01_l", "Head", (0.012, 1.735, -0.112), (0.022, 1.652, -0.118), (1, 0, 0))
        add("clavicle_l", "spine_02", (0.022, 1.445, 0.012), (0.168, 1.452, -0.03), (0, 1, 0))
        add("upperarm_l", "clavicle_l", (0.168, 1.452, -0.03), (0.235, 1.168, -0.045), (0, 0, 1))
        add("lowerarm_l", "upperarm_l", (0.235, 1.168, -0.045), (0.262, 0.91, -0.02), (0, 0, 1))
        add("hand_l", "lowerarm_l", (0.262, 0.91, -0.02), (0.27, 0.82, -0.012), (0, 0, 1))
        add("thigh_l", "pelvis", (0.092, 0.935, 0.0), (0.098, 0.51, 0.008))
        add("calf_l", "thigh_l", (0.098, 0.51, 0.008), (0.102, 0.092, -0.028))
        add("foot_l", "calf_l", (0.102, 0.092, -0.028), (0.108, 0.022, 0.112))
        add("ball_l", "foot_l", (0.108, 0.022, 0.112), (0.108, 0.02, 0.172))
        self._hand_frames()
        for name, parent, head, tail, xhint in L:
            self._add(name, parent, head, tail, xhint)
            if name.endswith("_l"):
                self._add(mirror_name(name), mirror_name(parent) if parent else None,
                          mirror_point(head), mirror_point(tail), -(MIRROR @ np.asarray(xhint, float)))
            if name == "hand_l":
                for side in ("l", "r"):
                    self._add_fingers(side)
        # the marker is held in front of the chest; it follows the chest, never a hand
        self._add("marker", "spine_02", (-0.14, 1.50, 0.27), (-0.14, 1.50, 0.57), (1, 0, 0))
        self._add("reload_pod", "spine_02", (0.06, 1.06, -0.17), (0.06, 1.16, -0.17), (1, 0, 0))

    # neutral hands hang by the thighs: fingers down, palms to the body, thumbs forward
    def _hand_frames(self):
        self.hand_F = {"l": norm((0.008, -0.09, 0.008)), "r": norm((-0.008, -0.09, 0.008))}
        self.hand_N = {"l": np.array([-1.0, 0, 0]), "r": np.array([1.0, 0, 0])}

    def hand_T(self, side):
        F, N = self.hand_F[side], self.hand_N[side]
        return np.cross(F, N) if side == "r" else np.cross(N, F)

    def _add(self, name, parent, head, tail, xhint):
        b = Bone(name, parent, head, tail, xhint)
        self.bones[name] = b
        self.order.append(name)

    def _add_fingers(self, side):
        hand = self.bones["hand_" + side]
        W = hand.head
        F, N, T = self.hand_F[side], self.hand_N[side], self.hand_T(side)
        sgn = 1.0 if side == "l" else -1.0
        xh = T if side == "l" else -(MIRROR @ self.hand_T("l"))
        for f in FINGERS:
            p = W + F * KNUCKLE_REACH[f] + T * KNUCKLE_SIDE[f] + N * 0.004
            d = norm(F + T * KNUCKLE_SIDE[f] * 0.6)
            prev = "hand_" + side
            for i, ln in enumerate(PHALANX[f]):
                q = p + d * ln
                self._add("%s_%02d_%s" % (f, i + 1, side), prev, p, q, xh)
                prev = "%s_%02d_%s" % (f, i + 1, side)
                p = q
            self._add("%s_04_leaf_%s" % (f, side), prev, p, p + d * 0.012, xh)
        # thumb: from the heel of the palm toward the index side and forward
        p = W + F * 0.022 + T * 0.020 + N * 0.012
        d = norm(F * 0.6 + T * 0.75 + N * 0.25)
        prev = "hand_" + side
        for i, ln in enumerate(THUMB):
            q = p + d * ln
            self._add("thumb_%02d_%s" % (i + 1, side), prev, p, q, xh)
            prev = "thumb_%02d_%s" % (i + 1, side)
            p = q
            d = norm(d + F * 0.25)
        del sgn

    def children(self, name):
        return [n for n in self.order if self.bones[n].parent == name]

    def length(self, name):
        b = self.bones[name]
        return float(np.linalg.norm(b.tail - b.head))


class Pose:
    """Bone globals D (rotation from neutral) and P (head position)."""

    def __init__(self, skel):
        self.skel = skel
        self.D = {}
        self.P = {}

    def frame(self, name):
        return self.D[name] @ self.skel.bones[name].R, self.P[name]

    def point(self, name, neutral_point):
        """Where a point fixed to a bone (given at neutral) is in this pose."""
        b = self.skel.bones[name]
        return self.P[name] + self.D[name] @ (np.asarray(neutral_point, float) - b.head)

    def tail(self, name):
        return self.point(name, self.skel.bones[name].tail)


def fk(skel, q=None, root_offset=(0, 0, 0), overrides=None, pose=None, only=None):
    """Forward kinematics from the neutral skeleton.

    q: bone -> rotation relative to the parent, in neutral model axes.
    overrides: bone -> (D, P or None): global rotation (and head) imposed.
    """
    q = q or {}
    overrides = overrides or {}
    pose = pose or Pose(skel)
    for name in skel.order:
        if only is not None and name not in only:
            continue
        b = skel.bones[name]
        if b.parent is None:
            D = q.get(name, np.eye(3))
            P = b.head + np.asarray(root_offset, float)
        else:
            Dp, Pp = pose.D[b.parent], pose.P[b.parent]
            pb = skel.bones[b.parent]
            P = Pp + Dp @ (b.head - pb.head)
            D = Dp @ q.get(name, np.eye(3))
        if name in overrides:
            od, op = overrides[name]
            D = od
            if op is not None:
                P = np.asarray(op, float)
        pose.D[name] = D
        pose.P[name] = P
    return pose


def refresh_children(skel, pose, start, q=None):
    """Recompute the descendants of `start` from its (changed) global, keeping their q."""
    q = q or {}
    todo = list(skel.children(start))
    while todo:
        name = todo.pop(0)
        b = skel.bones[name]
        Dp, Pp = pose.D[b.parent], pose.P[b.parent]
        pb = skel.bones[b.parent]
        pose.P[name] = Pp + Dp @ (b.head - pb.head)
        pose.D[name] = Dp @ q.get(name, np.eye(3))
        todo.extend(skel.children(name))


def two_bone(S, W, a, b, pole):
    """Elbow/knee position for a chain S-E-W of lengths a, b bending toward pole."""
    S = np.asarray(S, float)
    W = np.asarray(W, float)
    d_vec = W - S
    d = np.linalg.norm(d_vec)
    d = min(max(d, abs(a - b) + 1e-4), a + b - 1e-4)
    e = norm(d_vec)
    W = S + e * d
    cos_a = (a * a + d * d - b * b) / (2 * a * d)
    sin_a = math.sqrt(max(0.0, 1 - cos_a * cos_a))
    v = np.asarray(pole, float) - np.dot(pole, e) * e
    v = norm(v)
    E = S + e * a * cos_a + v * a * sin_a
    return E, W


def solve_limb(skel, pose, upper, lower, end, target, pole, bend_hint, end_D=None, twist_share=0.0):
    """Two-bone IK on upper/lower reaching `target` with the end bone's head.

    bend_hint: neutral-frame direction toward which the lower bone swings when the
    joint bends (forward for elbows, backward for knees).  end_D: global rotation of the end bone.
    twist_share: part of the end bone's twist about the lower bone taken by the lower bone.
    """
    bu, bl, be = skel.bones[upper], skel.bones[lower], skel.bones[end]
    a = float(np.linalg.norm(bl.head - bu.head))
    b = float(np.linalg.norm(be.head - bl.head))
    S = pose.P[upper]
    E, W = two_bone(S, target, a, b, pole)
    # neutral directions and bend normal
    u0 = norm(bl.head - bu.head)
    f0 = norm(be.head - bl.head)
    n0 = norm(np.cross(u0, bend_hint))
    u1 = norm(E - S)
    f1 = norm(W - E)
    n1 = np.cross(u1, f1)
    if np.linalg.norm(n1) < 1e-6:
        n1 = np.cross(u1, pole)
    n1 = norm(n1)
    Du = align(u0, n0, u1, n1)
    Dl = align(f0, n0, f1, n1)
    if end_D is not None and twist_share > 0:
        # twist of the end about the lower bone's axis, relative to the lower bone
        rel = Dl.T @ end_D
        x0 = np.cross(f0, n0)
        x_end = rel @ x0
        x_proj = x_end - np.dot(x_end, f0) * f0
        ang = math.atan2(np.dot(np.cross(x0, x_proj), f0), np.dot(x0, x_proj))
        Dl = Dl @ rot(f0, ang * twist_share)
    pose.D[upper] = Du
    pose.D[lower] = Dl
    pose.P[lower] = E
    pose.P[end] = W
    if end_D is not None:
        pose.D[end] = end_D
    else:
        pose.D[end] = Dl @ np.eye(3)
    return W


def mirror_pose(skel, pose, bones=None):
    """Mirror a pose across x = 0 (left and right swapped)."""
    out = Pose(skel)
    for name in skel.order:
        src = mirror_name(name)
        if bones is not None and name not in bones:
            out.D[name] = pose.D[name]
            out.P[name] = pose.P[name]
            continue
        out.D[name] = MIRROR @ pose.D[src] @ MIRROR
        out.P[name] = MIRROR @ pose.P[src]
    return out


def local_rotation(skel, pose, rest, name):
    """Local rotation of a bone relative to its parent in glTF terms (bone frames of the rest)."""
    b = skel.bones[name]
    G = pose.D[name] @ b.R
    if b.parent is None:
        return G
    Gp = pose.D[b.parent] @ skel.bones[b.parent].R
    return Gp.T @ G


def local_translation(skel, pose, name):
    b = skel.bones[name]
    if b.parent is None:
        return pose.P[name]
    Gp = pose.D[b.parent] @ skel.bones[b.parent].R
    return Gp.T @ (pose.P[name] - pose.P[b.parent])
