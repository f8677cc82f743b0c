"""Poses and clips of the athlete (numpy only).

Every clip is a function of its phase (0..1) and of the marker hand h (+1 right,
-1 left) returning pose parameters; `build` turns parameters into a full pose
(trunk by forward kinematics, legs and arms by two-bone IK).  Left-hand variants
mirror the upper body (marker, hands, blading) while the legs keep their stride
phase, so a hand change keeps the stride.
"""
import math
import numpy as np
from rig import (Skeleton, Pose, fk, refresh_children, solve_limb, ypr, rx, ry, rz, rot, align,
                 slerp_m, lerp, norm, smooth, MIRROR, FINGERS)

SK = Skeleton()
FPS = 30
TAU = 2 * math.pi

# pod attachment as the game places it in the bone frame of `reload_pod`
POD_OFFSET = np.array([0.047, -0.125, 0.0])
POD_TURN = rz(-1.2)


def M3(v):
    return MIRROR @ np.asarray(v, float)


def MR(R):
    return MIRROR @ R @ MIRROR


# ---------------------------------------------------------------- finger curls
CURLS = {
    "trigger": {"index": (0.3, 0.4, 0.25), "middle": (1.25, 1.45, 0.85), "ring": (1.3, 1.45, 0.85),
                "pinky": (1.35, 1.4, 0.8), "thumb": (0.5, 0.4, 0.3)},
    "fist": {"index": (1.2, 1.35, 0.8), "middle": (1.25, 1.45, 0.85), "ring": (1.3, 1.45, 0.85),
             "pinky": (1.35, 1.4, 0.8), "thumb": (0.55, 0.45, 0.3)},
    "pod": {"index": (0.95, 1.05, 0.6), "middle": (1.0, 1.1, 0.6), "ring": (1.05, 1.1, 0.6),
            "pinky": (1.1, 1.1, 0.6), "thumb": (0.35, 0.3, 0.2)},
    "open": {"index": (0.2, 0.25, 0.15), "middle": (0.22, 0.28, 0.15), "ring": (0.25, 0.3, 0.15),
             "pinky": (0.3, 0.3, 0.15), "thumb": (0.1, 0.1, 0.1)},
    "relaxed": {"index": (0.35, 0.5, 0.3), "middle": (0.45, 0.6, 0.3), "ring": (0.5, 0.6, 0.3),
                "pinky": (0.55, 0.6, 0.3), "thumb": (0.15, 0.2, 0.1)},
}


def finger_q(side, preset, mix_with=None, t=0.0):
    F, N = SK.hand_F[side], SK.hand_N[side]
    axis = np.cross(F, N)
    out = {}
    for f in FINGERS + ("thumb",):
        a = np.array(CURLS[preset][f], float)
        if mix_with:
            a = a + (np.array(CURLS[mix_with][f], float) - a) * t
        for i in range(3):
            name = "%s_%02d_%s" % (f, i + 1, side)
            if f == "thumb":
                b = SK.bones[name]
                d = norm(b.tail - b.head)
                ax = np.cross(d, N)
            else:
                ax = axis
            out[name] = rot(ax, a[i])
    return out


# ---------------------------------------------------------------- grips (right-handed, rest frame)
def grip_place(bottom, top, y_mid, side, N):
    bottom, top = np.asarray(bottom, float), np.asarray(top, float)
    T = norm(top - bottom)
    N = norm(np.asarray(N, float) - np.dot(N, T) * T)
    F = np.cross(N, T) if side == "r" else np.cross(T, N)
    t = (y_mid - bottom[1]) / (top[1] - bottom[1])
    A = bottom + (top - bottom) * t
    W = A - N * 0.028 - F * 0.09 - T * 0.009
    return W, F, N


REAR = grip_place((-0.14, 1.407, 0.272), (-0.14, 1.529, 0.25), 1.458, "r", (1, 0, -0.15))
FRONT = grip_place((-0.14, 1.433, 0.365), (-0.14, 1.527, 0.37), 1.482, "l", (-1, 0, -0.25))
MARKER_REST = SK.bones["marker"].head.copy()


def place_rel(place, Dm, Pm, mirrored):
    """A hand placement given in the rest marker frame, carried by the marker (Dm, Pm)."""
    W, F, N = place
    w = W - MARKER_REST
    if mirrored:
        w, F, N = M3(w), M3(F), M3(N)
    return Pm + Dm @ w, Dm @ F, Dm @ N


def hand_D(side, F, N):
    return align(SK.hand_F[side], SK.hand_N[side], F, N)


# the fist holds the pod by its upper half: its centre lies 6 cm toward the little finger
POD_GRIP = (0.058, 0.036, -0.06)


def pod_frame_from_hand(W, F, N, side):
    T = norm(np.cross(F, N) if side == "r" else np.cross(N, F))
    C = W + F * POD_GRIP[0] + N * POD_GRIP[1] + T * POD_GRIP[2]
    x = norm(F - np.dot(F, T) * T)
    return np.column_stack([x, T, np.cross(x, T)]), C


def hand_from_pod(Rpod, C, side):
    x, y = Rpod[:, 0], Rpod[:, 1]
    F = x
    T = y
    N = np.cross(T, F) if side == "r" else np.cross(F, T)
    W = C - F * POD_GRIP[0] - N * POD_GRIP[1] - T * POD_GRIP[2]
    return W, F, N


def pod_bone_from_frame(Rpod, C):
    """Global rotation D and head P of bone reload_pod so the game's pod sits at (Rpod, C)."""
    Rb = Rpod @ POD_TURN.T
    P = C - Rb @ POD_OFFSET
    return Rb @ SK.bones["reload_pod"].R.T, P


# ---------------------------------------------------------------- pose building
DEFAULT = {
    "h": 1, "hip": (0, 0, 0), "pelvis": (0, 0, 0), "spine1": (0, 0, 0), "spine2": (0, 0, 0),
    "look": (0, 0, 0), "clav_l": (0, 0, 0), "clav_r": (0, 0, 0),
}


def trunk_q(p):
    q = {
        "pelvis": ypr(*p["pelvis"]), "spine_01": ypr(*p["spine1"]), "spine_02": ypr(*p["spine2"]),
        "clavicle_l": ypr(*p["clav_l"]), "clavicle_r": ypr(*p["clav_r"]),
    }
    return q


class Built:
    def __init__(self, pose, info):
        self.pose = pose
        self.info = info


def build(p, articulated=False, rest=None):
    p = dict(DEFAULT, **p)
    h = p["h"]
    left = h < 0
    q = trunk_q(p)
    hands = p.get("hands", {})
    rear_side = "l" if left else "r"
    for side in "lr":
        hand_rule = hands.get(side, {})
        role = hand_rule.get("role", "rear" if side == rear_side else "front")
        preset = hand_rule.get("fingers", "trigger" if role == "rear" else "fist")
        q.update(finger_q(side, preset, hand_rule.get("fingers_to"), hand_rule.get("fingers_t", 0.0)))
    pose = fk(SK, q, root_offset=p["hip"])
    # head follows the look direction; the neck takes part of the turn
    Dh = p["look_D"] if "look_D" in p else ypr(*p["look"])
    Dn = slerp_m(pose.D["spine_02"], Dh, 0.5)
    pose.D["neck_01"] = Dn
    pose.P["Head"] = pose.P["neck_01"] + Dn @ (SK.bones["Head"].head - SK.bones["neck_01"].head)
    pose.D["Head"] = Dh
    refresh_children(SK, pose, "Head", q)
    # legs
    for side in "lr":
        leg = p["legs"][side]
        fd = leg.get("foot_D", np.eye(3))
        solve_limb(SK, pose, "thigh_" + side, "calf_" + side, "foot_" + side, leg["ankle"],
                   leg.get("pole", fd @ np.array([0.15 if side == "l" else -0.15, 0, 1.0])),
                   np.array([0, 0, -1.0]), end_D=fd)
        fb, bb = SK.bones["foot_" + side], SK.bones["ball_" + side]
        pose.P["ball_" + side] = pose.P["foot_" + side] + fd @ (bb.head - fb.head)
        pose.D["ball_" + side] = fd @ rx(-leg.get("toe", 0.0))
    # marker
    chest = pose.D["spine_02"], pose.P["spine_02"]
    if rest is None:
        Dm, Pm = np.eye(3), MARKER_REST.copy()
    else:
        mk = p.get("marker", {})
        if "world" in mk:
            Dm, Pm = mk["world"]
            Pm = np.asarray(Pm, float)
        else:
            # cheek weld: the marker keeps its place under the eye, turned with the head's yaw
            off = rest["marker_off"]
            extra = np.asarray(mk.get("offset", (0, 0, 0)), float)
            if left:
                off = M3(off)
            Hd, Hp = pose.D["Head"], pose.P["Head"]
            Pm = Hp + yaw_only(Hd) @ off + yaw_only(chest[0]) @ extra
            A = mk.get("aim", np.eye(3))
            Dm = MR(A) if left else A
            Dm = chest_follow(chest[0], Dm, mk.get("follow", 0.0))
    pose.D["marker"], pose.P["marker"] = Dm, Pm
    # arms
    rear_side, front_side = ("l", "r") if left else ("r", "l")
    targets = {}
    for side in "lr":
        hand_rule = hands.get(side, {})
        role = hand_rule.get("role", "rear" if side == rear_side else "front")
        if role in ("rear", "front"):
            place = REAR if role == "rear" else FRONT
            natural = "r" if role == "rear" else "l"
            targets[side] = place_rel(place, Dm, Pm, side != natural)
        elif role == "blend":
            a, b, t = hand_rule["a"], hand_rule["b"], hand_rule["t"]
            pa = place_rel(REAR if a[0] == "rear" else FRONT, Dm, Pm, a[1])
            pb = place_rel(REAR if b[0] == "rear" else FRONT, Dm, Pm, b[1])
            targets[side] = blend_place(pa, pb, t)
        elif role == "free":
            targets[side] = hand_rule["place"]
        elif role == "pod":
            targets[side] = hand_from_pod(hand_rule["pod"][0], hand_rule["pod"][1], side)
        elif role == "between":
            a, b, t = hand_rule["a"], hand_rule["b"], hand_rule["t"]
            targets[side] = blend_place(a, b, t)
    for side in "lr":
        W, F, N = targets[side]
        s = 1.0 if side == "l" else -1.0
        pole = hands.get(side, {}).get("pole")
        if pole is None:
            pole = p.get("elbow_" + side, (0.55 * s, -1.0, -0.25))
        twist = 0.5 if articulated else 0.0
        solve_limb(SK, pose, "upperarm_" + side, "lowerarm_" + side, "hand_" + side, W,
                   np.asarray(pole, float), np.array([0, 0, 1.0]), end_D=hand_D(side, F, N),
                   twist_share=twist)
        refresh_children(SK, pose, "hand_" + side, q)
    # pod: in the support hand while carried, else at the pack
    pod = p.get("pod")
    if pod is not None:
        side = pod
        W, F, N = targets[side]
        Rp, C = pod_frame_from_hand(W, F, N, side)
        pose.D["reload_pod"], pose.P["reload_pod"] = pod_bone_from_frame(Rp, C)
    elif rest is not None:
        # keep the rest placement relative to the chest
        Dr, Pr = rest["pod_rel"]
        pose.D["reload_pod"] = chest[0] @ Dr
        pose.P["reload_pod"] = chest[1] + chest[0] @ Pr
    else:
        Rp = rot((1, 0, 0), -0.35) @ np.eye(3)
        pose.D["reload_pod"], pose.P["reload_pod"] = pod_bone_from_frame(Rp, np.array([0.075, 1.12, -0.19]))
    # tails hang with the head
    return pose


def yaw_only(D):
    f = D @ np.array([0, 0, 1.0])
    return ry(math.atan2(f[0], f[2]))


def chest_follow(Dc, Dm, f):
    if f <= 0:
        return Dm
    return slerp_m(np.eye(3), Dc, f) @ Dm


def blend_place(a, b, t):
    W = lerp(a[0], b[0], t)
    F = norm(lerp(a[1], b[1], t))
    N = lerp(a[2], b[2], t)
    N = norm(N - np.dot(N, F) * F)
    return W, F, N


# ---------------------------------------------------------------- stances
def feet(l_ankle, r_ankle, l_yaw=0.0, r_yaw=0.0, l_pitch=0.0, r_pitch=0.0, l_toe=0.0, r_toe=0.0,
         l_pole=None, r_pole=None):
    def leg(a, yaw, pitch, toe, pole):
        d = {"ankle": np.asarray(a, float), "foot_D": ry(yaw) @ rx(pitch), "toe": toe}
        if pole is not None:
            d["pole"] = np.asarray(pole, float)
        return d
    return {"l": leg(l_ankle, l_yaw, l_pitch, l_toe, l_pole), "r": leg(r_ankle, r_yaw, r_pitch, r_toe, r_pole)}


def mirror_legs(legs):
    out = {}
    for side, o in (("l", "r"), ("r", "l")):
        src = legs[o]
        d = {"ankle": M3(src["ankle"]), "foot_D": MR(src["foot_D"]), "toe": src.get("toe", 0.0)}
        if "pole" in src:
            d["pole"] = M3(src["pole"])
        out[side] = d
    return out


def aim_params(h, breath=0.0, sway=0.0):
    """The aiming stance: left foot forward, chest turned toward the marker side."""
    legs = feet((0.13, 0.092, 0.12), (-0.13, 0.092, -0.11), l_yaw=0.12, r_yaw=-0.55,
                l_pole=(0.3, 0, 1), r_pole=(-0.55, 0, 1))
    if h < 0:
        legs = mirror_legs(legs)
    return {
        "h": h, "hip": (sway * 0.006 * h, -0.018 + breath * 0.004, -0.005),
        "pelvis": (-0.12 * h, 0.03, 0.0), "spine1": (-0.07 * h, 0.04 + breath * 0.01, 0.0),
        "spine2": (-0.06 * h, 0.05 + breath * 0.012, 0.03 * h),
        "look": (0.0, 0.0, 0.0), "clav_l": (0.0, 0.0, 0.0), "clav_r": (0.0, 0.0, 0.0),
        "legs": legs,
        "hands": {},
        "marker": {},
        "elbow_r": (-1.0, -0.75, -0.15) if h > 0 else (-0.45, -1.0, -0.15),
        "elbow_l": (0.45, -1.0, -0.15) if h > 0 else (1.0, -0.75, -0.15),
    }


def make_rest():
    p = aim_params(1)
    pose = build(p, rest=None)
    Dc, Pc = pose.D["spine_02"], pose.P["spine_02"]
    off = yaw_only(pose.D["Head"]).T @ (pose.P["marker"] - pose.P["Head"])
    # the marker offset is kept in the chest's frame; its turn stays level (aim)
    pod_rel = (Dc.T @ pose.D["reload_pod"], Dc.T @ (pose.P["reload_pod"] - Pc))
    return pose, {"marker_off": off, "pod_rel": pod_rel}


REST_POSE, REST = make_rest()


def pose_of(p, articulated=False):
    return build(p, articulated=articulated, rest=REST)


# ---------------------------------------------------------------- clips
def tir(ph, h):
    b = math.sin(TAU * ph)
    p = aim_params(h, breath=b, sway=math.sin(TAU * ph + 0.7))
    p["marker"] = {"aim": rx(-0.006 * b)}
    return p


def kneel_params(h, breath=0.0):
    legs = feet((0.16, 0.092, 0.30), (-0.13, 0.085, -0.40), l_yaw=0.15, r_yaw=-0.2,
                r_pitch=-1.05, r_toe=-0.9, l_pole=(0.35, 0, 1), r_pole=(-0.2, -0.6, 1))
    if h < 0:
        legs = mirror_legs(legs)
    return {
        "h": h, "hip": (-0.03 * h, -0.52 + breath * 0.004, -0.06),
        "pelvis": (-0.15 * h, 0.25, 0.0), "spine1": (-0.05 * h, 0.12 + breath * 0.01, 0.0),
        "spine2": (-0.06 * h, 0.10 + breath * 0.012, 0.03 * h),
        "look": (0.0, 0.05, 0.0), "legs": legs, "hands": {},
        "marker": {"offset": (0, 0.0, 0.0)},
        "elbow_r": (-1.0, -0.75, -0.15) if h > 0 else (-0.45, -1.0, -0.15),
        "elbow_l": (0.45, -1.0, -0.15) if h > 0 else (1.0, -0.75, -0.15),
    }


def accroupi(ph, h):
    return kneel_params(h, breath=math.sin(TAU * ph))


def gait_feet(ph, direction, amp, duty, lift, spacing, crouch=0.0, shuffle=False):
    """In-place foot paths: each foot slides back along `direction` while planted."""
    d = norm(np.array([direction[0], 0.0, direction[1]]))
    out = {}
    for side, off in (("l", 0.0), ("r", 0.5)):
        t = (ph + off) % 1.0
        if shuffle:
            # side shuffle: the feet never cross; the leading one reaches out
            pass
        if t < duty:
            s = t / duty
            along = amp * (1 - 2 * s)
            up = 0.0
            pitch = 0.0
            toe = -0.35 * smooth((s - 0.7) / 0.3) if duty < 0.6 else 0.0
        else:
            s = (t - duty) / (1 - duty)
            along = amp * (-1 + 2 * smooth(s))
            up = lift * math.sin(math.pi * s) ** 1.2
            pitch = 0.55 * math.sin(math.pi * min(1.0, s * 1.4)) * (1 if d[2] >= 0 else 0.4) - 0.15 * smooth((s - 0.7) / 0.3)
            toe = 0.0
        x = (spacing if side == "l" else -spacing)
        a = np.array([x, 0.092 + up, 0.0]) + d * along
        if crouch:
            a[2] -= 0.05 * crouch
        out[side] = {"ankle": a, "foot_D": rx(pitch), "toe": toe,
                     "pole": np.array([0.2 if side == "l" else -0.2, 0, 1.0])}
    return out


def run_params(ph, h, direction, amp, duty, lift, spacing, drop, bob, lean, twist, crouch=0.0,
               shuffle=False):
    legs = gait_feet(ph, direction, amp, duty, lift, spacing, crouch, shuffle)
    c = math.cos(2 * TAU * ph)
    y = math.sin(TAU * ph)
    fwd = direction[1]
    side = direction[0]
    p = {
        "h": h,
        "hip": (0.012 * math.sin(TAU * ph) * (1 - abs(side)), -drop - bob * c, -0.03 * crouch),
        "pelvis": (-0.08 * h + twist * y * abs(fwd), lean * 0.45, -0.04 * side),
        "spine1": (-0.05 * h - twist * 0.6 * y * abs(fwd), lean * 0.3, 0.0),
        "spine2": (-0.05 * h - twist * 0.4 * y * abs(fwd), lean * 0.25, 0.03 * h),
        "look": (0.0, 0.06 * crouch, 0.0), "legs": legs, "hands": {},
        "marker": {"aim": rx(0.015 * c * (1 - crouch * 0.5))},
        "elbow_r": (-1.0, -0.75, -0.15) if h > 0 else (-0.45, -1.0, -0.15),
        "elbow_l": (0.45, -1.0, -0.15) if h > 0 else (1.0, -0.75, -0.15),
    }
    return p


def articulate(p, ph, amount):
    """Arm articulation: elbows swing with the stride instead of staying set."""
    s = math.sin(TAU * ph)
    for side in "lr":
        key = "elbow_" + side
        e = np.asarray(p[key], float)
        sign = 1.0 if side == "l" else -1.0
        p[key] = tuple(norm(e + np.array([0.25 * sign * s, 0.0, -0.45 * s * sign]) * amount))
    return p


def course(ph, h):
    return run_params(ph, h, (0, 1), 0.36, 0.36, 0.30, 0.1, 0.07, 0.025, 0.32, 0.13)


def course_basse(ph, h):
    return run_params(ph, h, (0, 1), 0.30, 0.45, 0.16, 0.13, 0.30, 0.015, 0.75, 0.08, crouch=1.0)


def recul(ph, h):
    return run_params(ph, h, (0, -1), 0.24, 0.5, 0.16, 0.12, 0.06, 0.015, 0.05, 0.08)


def recul_bas(ph, h):
    return run_params(ph, h, (0, -1), 0.2, 0.55, 0.12, 0.14, 0.30, 0.012, 0.6, 0.06, crouch=1.0)


def pas(ph, h, to_right, low=False):
    # to the figure's right is -x
    d = (-1, 0) if to_right else (1, 0)
    if low:
        return run_params(ph, h, d, 0.13, 0.55, 0.11, 0.2, 0.30, 0.012, 0.62, 0.0, crouch=1.0)
    return run_params(ph, h, d, 0.15, 0.5, 0.15, 0.19, 0.06, 0.015, 0.06, 0.0)


def au_sol_params(h, breath=0.0, t=0.0):
    legs = feet((0.2, 0.11, -1.15), (-0.16, 0.11, -1.17), l_yaw=0.35, r_yaw=-0.45,
                l_pitch=1.35, r_pitch=1.35, l_pole=(0.3, -1, 0), r_pole=(-0.3, -1, 0))
    if h < 0:
        legs = mirror_legs(legs)
    look = rx(0.35) @ ry(0.0)
    Dm = rx(0.04)
    if h < 0:
        Dm = MR(Dm)
    return {
        "h": h, "hip": (0.0, 0.13 - 0.985 + breath * 0.003, -0.32),
        "pelvis": (-0.06 * h, math.pi / 2, 0.04 * h), "spine1": (0.0, -0.12, 0.0),
        "spine2": (-0.04 * h, -0.18 + breath * 0.01, 0.0),
        "look_D": look, "legs": legs, "hands": {},
        "marker": {"world": (Dm, np.array([-0.12 * h, 0.24 + breath * 0.003, 0.36]))},
        "elbow_r": (-0.6, -1.0, 0.1), "elbow_l": (0.6, -1.0, 0.1),
    }


def au_sol(ph, h):
    return au_sol_params(h, math.sin(TAU * ph))


def ramper(ph, h):
    p = au_sol_params(h)
    s = math.sin(TAU * ph)
    c = math.cos(TAU * ph)
    # left leg pulled up at phase 0.5, right at phase 0 (extended half a cycle apart)
    def leg(side, pull):
        sg = 1.0 if side == "l" else -1.0
        ext = np.array([0.18 * sg, 0.11, -1.15])
        up = np.array([0.40 * sg, 0.13, -0.70])
        a = lerp(ext, up, pull)
        return {"ankle": a, "foot_D": ry(0.5 * sg) @ rx(1.35) @ rz(-0.5 * sg * pull),
                "toe": 0.0, "pole": np.array([sg * 1.0, -0.3, 0.2])}
    pl = smooth(0.5 - 0.5 * math.cos(TAU * ph))        # 0 at phase 0, 1 at 0.5
    pr = 1.0 - pl
    p["legs"] = {"l": leg("l", pl), "r": leg("r", pr)}
    p["pelvis"] = (-0.06 * h + 0.12 * s, math.pi / 2, 0.1 * s)
    p["spine2"] = (-0.04 * h - 0.1 * s, -0.2, -0.06 * s)
    Dm, Pm = p["marker"]["world"]
    p["marker"] = {"world": (Dm @ ry(0.05 * s), Pm + np.array([0.02 * s, 0.01 * abs(c), 0.05 * c]))}
    p["hip"] = (0.03 * s, p["hip"][1] + 0.012 * abs(s), -0.32 + 0.03 * c)
    return p


def saut(ph, h):
    base = run_params(0.1, h, (0, 1), 0.2, 0.4, 0.2, 0.11, 0.08, 0.0, 0.3, 0.0)
    tuck = smooth(ph / 0.3) * (1 - smooth((ph - 0.62) / 0.3))
    land = smooth((ph - 0.8) / 0.2)
    take = 1 - smooth(ph / 0.15)
    drop = 0.10 * take + 0.14 * land * (1 - smooth((ph - 0.95) / 0.05) * 0.3)
    base["hip"] = (0.0, -drop + 0.06 * tuck, 0.0)
    base["pelvis"] = (-0.08 * h, 0.2 + 0.25 * tuck, 0.0)
    base["spine1"] = (-0.05 * h, 0.12 + 0.1 * tuck, 0.0)
    base["spine2"] = (-0.05 * h, 0.1, 0.03 * h)
    la = lerp((0.12, 0.092, 0.12), (0.16, 0.52, 0.22), tuck)
    ra = lerp((-0.12, 0.092, -0.12), (-0.13, 0.44, 0.02), tuck)
    base["legs"] = feet(la, ra, l_yaw=0.1, r_yaw=-0.2, l_pitch=0.5 * tuck, r_pitch=0.7 * tuck,
                        l_pole=(0.4, 0, 1), r_pole=(-0.4, 0, 1))
    base["legs"]["l"]["ankle"][1] = max(0.092, base["legs"]["l"]["ankle"][1])
    return base


def glissade(ph, h):
    low = smooth(ph / 0.2) * (1 - smooth((ph - 0.72) / 0.28))
    rise = smooth((ph - 0.72) / 0.28)
    kn = kneel_params(h)
    p = run_params(0.2, h, (0, 1), 0.2, 0.4, 0.1, 0.12, 0.2, 0.0, 0.6, 0.0, crouch=1.0)
    slide_legs = feet((0.12, 0.10, 0.62), (-0.06, 0.08, -0.12), l_yaw=0.1, r_yaw=-0.5,
                      l_pitch=-0.25, r_pitch=-0.9, r_toe=-0.4, l_pole=(0.2, 0.6, 1), r_pole=(-1.0, 0.2, 0.3))
    start_legs = p["legs"]
    def mix_leg(a, b, t):
        return {"ankle": lerp(a["ankle"], b["ankle"], t), "foot_D": slerp_m(a["foot_D"], b["foot_D"], t),
                "toe": a.get("toe", 0) + (b.get("toe", 0) - a.get("toe", 0)) * t,
                "pole": norm(lerp(a.get("pole", (0, 0, 1)), b.get("pole", (0, 0, 1)), t))}
    legs = {}
    for s in "lr":
        a = mix_leg(start_legs[s], slide_legs[s], low)
        legs[s] = mix_leg(a, kn["legs"][s] if h > 0 else kn["legs"][s], rise)
    p["legs"] = legs
    hip_slide = np.array([0.0, -0.70, -0.05])
    hip = lerp(np.array(p["hip"]), hip_slide, low)
    hip = lerp(hip, np.array(kn["hip"]), rise)
    p["hip"] = tuple(hip)
    def mixa(a, b, t):
        return tuple(lerp(np.array(a), np.array(b), t))
    p["pelvis"] = mixa(mixa(p["pelvis"], (-0.1 * h, -0.35, 0.1 * h), low), kn["pelvis"], rise)
    p["spine1"] = mixa(mixa(p["spine1"], (0.0, 0.15, 0.0), low), kn["spine1"], rise)
    p["spine2"] = mixa(mixa(p["spine2"], (-0.05 * h, 0.25, 0.03 * h), low), kn["spine2"], rise)
    p["look"] = (0.0, -0.1 * low, 0.0)
    return p


def vers(ph, to_left):
    """Hand change: from the right-hand aim to the left one (to_left) or back."""
    s = smooth(ph)
    src, dst = (1, -1) if to_left else (-1, 1)
    a = aim_params(src)
    b = aim_params(dst)
    p = dict(a)
    mix = lambda u, v: tuple(lerp(np.array(u), np.array(v), s))
    for k in ("hip", "pelvis", "spine1", "spine2"):
        p[k] = mix(a[k], b[k])
    legs = {}
    for side in "lr":
        la, lb = a["legs"][side], b["legs"][side]
        legs[side] = {"ankle": lerp(la["ankle"], lb["ankle"], smooth((ph - 0.2) / 0.6)),
                      "foot_D": slerp_m(la["foot_D"], lb["foot_D"], smooth((ph - 0.2) / 0.6)),
                      "pole": norm(lerp(la.get("pole"), lb.get("pole"), s))}
    legs["l"]["ankle"] = legs["l"]["ankle"] + np.array([0, 0.06 * math.sin(math.pi * smooth((ph - 0.2) / 0.6)) * (1 if to_left else 0), 0])
    legs["r"]["ankle"] = legs["r"]["ankle"] + np.array([0, 0.06 * math.sin(math.pi * smooth((ph - 0.2) / 0.6)) * (0 if to_left else 1), 0])
    p["legs"] = legs
    # the marker passes low in front of the chest, level, rolled a little
    ra = REST_POSE
    off_r = REST["marker_off"]
    pa = ("r" if src > 0 else "l")
    Dc_pose = pose_of(dict(p, h=src, legs=legs))
    Dc, Pc = yaw_only(Dc_pose.D["Head"]), Dc_pose.P["Head"]
    Pa = Pc + Dc @ (off_r if src > 0 else M3(off_r))
    Pb = Pc + Dc @ (off_r if dst > 0 else M3(off_r))
    mid = (Pa + Pb) / 2 + np.array([0, -0.12, 0.02])
    u = s
    Pm = (1 - u) ** 2 * Pa + 2 * u * (1 - u) * mid + u * u * Pb
    roll = 0.35 * math.sin(math.pi * s) * (1 if to_left else -1)
    Dm = rz(roll) @ rx(0.12 * math.sin(math.pi * s))
    p["marker"] = {"world": (Dm, Pm)}
    t = smooth((ph - 0.3) / 0.4)
    # each hand slides from its old grip to its new one along the marker
    if to_left:
        hands = {"r": {"role": "blend", "a": ("rear", False), "b": ("front", True), "t": t,
                       "fingers": "trigger", "fingers_to": "fist", "fingers_t": t},
                 "l": {"role": "blend", "a": ("front", False), "b": ("rear", True), "t": t,
                       "fingers": "fist", "fingers_to": "trigger", "fingers_t": t}}
    else:
        hands = {"l": {"role": "blend", "a": ("rear", True), "b": ("front", False), "t": t,
                       "fingers": "trigger", "fingers_to": "fist", "fingers_t": t},
                 "r": {"role": "blend", "a": ("front", True), "b": ("rear", False), "t": t,
                       "fingers": "fist", "fingers_to": "trigger", "fingers_t": t}}
    p["hands"] = hands
    p["h"] = src if s < 0.5 else dst
    p["elbow_r"] = tuple(norm(lerp(np.array(a["elbow_r"]), np.array(b["elbow_r"]), s)))
    p["elbow_l"] = tuple(norm(lerp(np.array(a["elbow_l"]), np.array(b["elbow_l"]), s)))
    return p


def reload_params(ph, h, base):
    """Reload arms over a base stance: pod from the pack, poured into the loader, tossed."""
    p = base(0.0, h)
    sup = "l" if h > 0 else "r"
    hold = "r" if h > 0 else "l"
    ready = smooth((ph - 0.04) / 0.14) * (1 - smooth((ph - 0.84) / 0.14))
    mk = dict(p.get("marker", {}))
    if "world" in mk:
        Dm, Pm = mk["world"]
        cant = rz(-0.45 * ready) if h > 0 else rz(0.45 * ready)
        mk["world"] = (Dm @ cant, Pm + np.array([0.06 * h * ready, -0.02 * ready, -0.04 * ready]))
    else:
        A = rz(-0.5 * ready) @ rx(0.25 * ready)
        mk["aim"] = A
        off = np.array([0.08 * ready, -0.17 * ready, 0.04 * ready])
        mk["offset"] = off if h > 0 else M3(off)
    p["marker"] = mk
    stance = pose_of(p)
    Dm, Pm = stance.D["marker"], stance.P["marker"]
    # pod frames: in the pack, above the loader, tossed aside
    D1, P1 = stance.D["spine_01"], stance.P["spine_01"]
    pack_c = P1 + D1 @ (np.array([0.075 * h, 1.135 - 1.085, -0.2]))
    pack_R = D1 @ rot((1, 0, 0), -0.3)
    # pod upright over the speed feed, its open end on the lid
    feed = Pm + Dm @ np.array([0.0, 1.723 + 0.135 - 1.50, 0.303 - 0.27])
    pour_R = Dm @ rx(0.15)
    Dc, Pc = stance.D["spine_02"], stance.P["spine_02"]
    toss_c = Pc + Dc @ np.array([0.42 * h, -0.05, 0.25])
    toss_R = Dc @ rz(-1.2 * h) @ rx(0.4)
    grip = place_rel(FRONT if h > 0 else FRONT, Dm, Pm, h < 0)
    grip_pod = pod_frame_from_hand(*grip, sup)
    keys = [(0.0, grip_pod), (0.08, grip_pod), (0.24, (pack_R, pack_c)), (0.27, (pack_R, pack_c)),
            (0.43, (pour_R @ rx(0.2), feed)), (0.6, (pour_R @ rx(-0.15), feed + Dm @ np.array([0, 0.01, 0.01]))),
            (0.8, (toss_R, toss_c)), (0.92, grip_pod), (1.0, grip_pod)]
    for i in range(len(keys) - 1):
        if keys[i][0] <= ph <= keys[i + 1][0]:
            t0, a = keys[i]
            t1, b = keys[i + 1]
            t = smooth((ph - t0) / max(1e-6, t1 - t0))
            break
    R = slerp_m(a[0], b[0], t)
    C = lerp(a[1], b[1], t)
    # hand path bends out, clear of the body
    bulge = math.sin(math.pi * t) * 0.06 if 0.08 <= ph <= 0.27 else 0.0
    C = C + Dc @ np.array([0.05 * h, 0.0, 0.03]) * bulge / 0.06 * 0.06
    holding = 0.2 <= ph <= 0.84
    on_grip = ph < 0.08 or ph > 0.92
    fingers = "fist"
    if not on_grip:
        if 0.24 <= ph <= 0.82:
            fingers = "pod"
        else:
            fingers = "open"
    hands = {sup: {"role": "pod", "pod": (R, C), "fingers": fingers,
                   "pole": ((0.9, -0.6, -0.6) if h > 0 else (-0.9, -0.6, -0.6)) if 0.08 < ph < 0.35 else None},
             hold: {"fingers": "trigger"}}
    if on_grip:
        hands[sup] = {"fingers": "fist"}
    p["hands"] = hands
    if holding:
        p["pod"] = sup
    return p


def ref_stand(ph, h=1):
    b = math.sin(TAU * ph)
    legs = feet((0.14, 0.092, 0.02), (-0.14, 0.092, -0.01), l_yaw=0.2, r_yaw=-0.2)
    p = {"h": 1, "hip": (0.008 * b, -0.006, 0.0), "pelvis": (0.0, 0.0, 0.02 * b), "spine1": (0, 0.01, 0),
         "spine2": (0, 0.02 + 0.01 * b, -0.02 * b), "look": (0.0, 0.08, 0.0), "legs": legs,
         "marker": {}}
    sh = {}
    for side in "lr":
        sg = 1.0 if side == "l" else -1.0
        W = np.array([0.22 * sg, 0.83, 0.03])
        F = norm(np.array([0.02 * sg, -1.0, 0.12]))
        N = np.array([-sg, 0.0, 0.0])
        sh[side] = {"role": "free", "place": (W, F, norm(N - np.dot(N, F) * F)), "fingers": "relaxed",
                    "pole": (0.3 * sg, 0.0, -1.0)}
    p["hands"] = sh
    return p


def ref_prone(ph, h=1):
    p = au_sol_params(1, math.sin(TAU * ph))
    p["pelvis"] = (0.0, math.pi / 2, 0.0)
    p["spine2"] = (0.0, -0.22, 0.0)
    p["look_D"] = rx(0.3)
    hands = {}
    for side in "lr":
        sg = 1.0 if side == "l" else -1.0
        W = np.array([0.06 * sg, 0.13, 0.3])
        F = norm(np.array([-sg, 0.0, 0.25]))
        N = np.array([0.0, -1.0, 0.0])
        hands[side] = {"role": "free", "place": (W, F, N), "fingers": "relaxed", "pole": (sg, -1.0, 0.0)}
    p["hands"] = hands
    p["marker"] = {}
    return p


# name -> (function(phase, h), h, length s, loop)
def clip_table():
    t = {}
    t["Tir_droite"] = (tir, 1, 2.4, True)
    t["Tir_gauche"] = (tir, -1, 2.4, True)
    t["Vers_droite"] = (lambda ph, h: vers(ph, False), 1, 0.45, False)
    t["Vers_gauche"] = (lambda ph, h: vers(ph, True), -1, 0.45, False)
    t["Accroupi"] = (accroupi, 1, 2.4, True)
    t["Accroupi_gauche"] = (accroupi, -1, 2.4, True)
    t["Course"] = (course, 1, 0.66, True)
    t["Course_gauche"] = (course, -1, 0.66, True)
    t["Pas_droite"] = (lambda ph, h: pas(ph, h, True), 1, 0.6, True)
    t["Pas_gauche"] = (lambda ph, h: pas(ph, h, False), 1, 0.6, True)
    t["Pas_droite_MG"] = (lambda ph, h: pas(ph, h, True), -1, 0.6, True)
    t["Pas_gauche_MG"] = (lambda ph, h: pas(ph, h, False), -1, 0.6, True)
    t["Recul"] = (recul, 1, 0.6, True)
    t["Recul_MG"] = (recul, -1, 0.6, True)
    t["Course_basse"] = (course_basse, 1, 0.76, True)
    t["Course_basse_MG"] = (course_basse, -1, 0.76, True)
    t["Recul_bas"] = (recul_bas, 1, 0.7, True)
    t["Recul_bas_MG"] = (recul_bas, -1, 0.7, True)
    t["Pas_bas_droite"] = (lambda ph, h: pas(ph, h, True, True), 1, 0.7, True)
    t["Pas_bas_gauche"] = (lambda ph, h: pas(ph, h, False, True), 1, 0.7, True)
    t["Pas_bas_droite_MG"] = (lambda ph, h: pas(ph, h, True, True), -1, 0.7, True)
    t["Pas_bas_gauche_MG"] = (lambda ph, h: pas(ph, h, False, True), -1, 0.7, True)
    t["Au_sol"] = (au_sol, 1, 2.4, True)
    t["Au_sol_gauche"] = (au_sol, -1, 2.4, True)
    t["Ramper"] = (ramper, 1, 1.2, True)
    t["Ramper_gauche"] = (ramper, -1, 1.2, True)
    t["Saut"] = (saut, 1, 0.5, False)
    t["Saut_MG"] = (saut, -1, 0.5, False)
    t["Glissade"] = (glissade, 1, 0.65, False)
    t["Glissade_MG"] = (glissade, -1, 0.65, False)
    t["Recharge"] = (lambda ph, h: reload_params(ph, h, tir), 1, 1.6, False)
    t["Recharge_gauche"] = (lambda ph, h: reload_params(ph, h, tir), -1, 1.6, False)
    t["Recharge_basse"] = (lambda ph, h: reload_params(ph, h, accroupi), 1, 1.6, False)
    t["Recharge_basse_gauche"] = (lambda ph, h: reload_params(ph, h, accroupi), -1, 1.6, False)
    t["Recharge_sol"] = (lambda ph, h: reload_params(ph, h, au_sol), 1, 1.6, False)
    t["Recharge_sol_gauche"] = (lambda ph, h: reload_params(ph, h, au_sol), -1, 1.6, False)
    return t


# clips whose arm joints the articulation library reworks
ARTICULATED = ["Course", "Course_gauche", "Course_basse", "Course_basse_MG", "Recul", "Recul_MG",
               "Recul_bas", "Recul_bas_MG", "Pas_droite", "Pas_gauche", "Pas_droite_MG", "Pas_gauche_MG",
               "Pas_bas_droite", "Pas_bas_gauche", "Pas_bas_droite_MG", "Pas_bas_gauche_MG",
               "Vers_droite", "Vers_gauche"]
ARM_BONES = ["clavicle_l", "clavicle_r", "upperarm_l", "upperarm_r", "lowerarm_l", "lowerarm_r",
             "hand_l", "hand_r"]

REFEREE_CLIPS = {"Tir_droite": (ref_stand, 1, 2.4, True), "Au_sol": (ref_prone, 1, 2.4, True)}


def sample_clip(fn, h, length, articulated=False):
    n = max(2, int(round(length * FPS)))
    poses = []
    for i in range(n + 1):
        ph = i / n
        p = fn(ph if ph < 1 else 1.0, h)
        if articulated:
            p = articulate(p, ph, 1.0)
        poses.append(pose_of(p, articulated=articulated))
    return poses
