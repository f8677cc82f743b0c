#!/usr/bin/env python3
"""Draws the packed portrait sheets.

    python3 tools/make_portraits.py [--out DIR]   # default: assets/ui

Outputs portraits-premium.png (eight illustrated faces, 4 x 2 cells) and portraits-photo-0..5.png
(twenty photo faces each, 5 x 4 cells). Deterministic: a fixed seed per portrait. The first 80 photo
faces follow the first names of data/catalogue.json (portrait_index) for the figure's look.
Needs python3-cairo and python3-pil.
"""
import argparse
import io
import json
import math
import os
import random

import cairo
from PIL import Image, ImageFilter, ImageOps

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PHOTO_CELL = 128
FACE_W, FACE_H = 192, 224
SUPER = 2  # drawn at twice the size, then reduced

FEMALE = {
    "Albane", "Anouk", "Bérénice", "Capucine", "Clémence", "Daphné", "Diane", "Fanny", "Faustine",
    "Flavie", "Garance", "Honorine", "Hortense", "Héloïse", "Inès", "Isaure", "Jeanne", "Lison",
    "Léonie", "Margaux", "Nolwenn", "Océane", "Ombeline", "Oriane", "Romane", "Rose", "Roxane",
    "Thaïs", "Tiphaine", "Victoire", "Wendy", "Zoé", "Zélie", "Éloïse", "Yaël",
}

SKINS = [
    (0.98, 0.86, 0.76), (0.96, 0.80, 0.68), (0.92, 0.74, 0.60), (0.86, 0.66, 0.50),
    (0.78, 0.57, 0.42), (0.67, 0.47, 0.33), (0.55, 0.37, 0.25), (0.43, 0.28, 0.19),
    (0.34, 0.22, 0.15), (0.95, 0.78, 0.70),
]
HAIRS = [
    (0.10, 0.08, 0.07), (0.20, 0.13, 0.09), (0.33, 0.21, 0.13), (0.48, 0.31, 0.18),
    (0.66, 0.47, 0.26), (0.82, 0.66, 0.40), (0.60, 0.24, 0.12), (0.92, 0.82, 0.60),
    (0.55, 0.55, 0.56), (0.14, 0.12, 0.16),
]
EYES = [(0.30, 0.20, 0.12), (0.18, 0.12, 0.08), (0.25, 0.42, 0.55), (0.30, 0.45, 0.30), (0.45, 0.35, 0.20)]
JERSEYS = [
    ((0.45, 0.22, 0.70), (0.95, 0.95, 0.95)), ((0.12, 0.12, 0.14), (0.90, 0.30, 0.55)),
    ((0.85, 0.20, 0.20), (0.15, 0.15, 0.18)), ((0.10, 0.40, 0.80), (0.95, 0.80, 0.20)),
    ((0.10, 0.60, 0.45), (0.10, 0.10, 0.12)), ((0.95, 0.55, 0.10), (0.15, 0.15, 0.20)),
    ((0.92, 0.92, 0.94), (0.45, 0.22, 0.70)), ((0.20, 0.24, 0.30), (0.30, 0.85, 0.75)),
    ((0.70, 0.10, 0.35), (0.98, 0.85, 0.30)), ((0.15, 0.25, 0.55), (0.95, 0.95, 0.95)),
]
BACKDROPS = [
    ((0.30, 0.36, 0.42), (0.14, 0.17, 0.21)), ((0.42, 0.38, 0.46), (0.18, 0.16, 0.22)),
    ((0.36, 0.42, 0.38), (0.15, 0.19, 0.17)), ((0.46, 0.42, 0.36), (0.21, 0.18, 0.15)),
    ((0.32, 0.40, 0.48), (0.12, 0.16, 0.24)),
]


def mix(a, b, t):
    return tuple(a[i] * (1 - t) + b[i] * t for i in range(3))


def shade(c, k):
    return tuple(max(0.0, min(1.0, v * k)) for v in c)


def rgb(ctx, c, a=1.0):
    ctx.set_source_rgba(c[0], c[1], c[2], a)


class Person:
    """Everything that makes one face."""

    def __init__(self, rng, female, illustrated=False):
        self.female = female
        self.illustrated = illustrated
        self.skin = rng.choice(SKINS)
        dark = SKINS.index(self.skin) >= 5
        self.hair = rng.choice(HAIRS[:4] if dark else HAIRS)
        self.eye = rng.choice(EYES[:2] if dark else EYES)
        if female:
            self.hair_style = rng.choice(["long", "ponytail", "bun", "bob", "long", "braids", "curly_long"])
        else:
            self.hair_style = rng.choice(["short", "crop", "buzz", "quiff", "curly", "short", "afro", "long_m"])
        if dark and rng.random() < 0.35:
            self.hair_style = "afro" if not female else rng.choice(["afro", "braids", "curly_long"])
        self.beard = (not female) and rng.random() < 0.3
        self.stubble = (not female) and not self.beard and rng.random() < 0.35
        self.jersey, self.trim = rng.choice(JERSEYS)
        self.backdrop = rng.choice(BACKDROPS)
        self.head_w = rng.uniform(0.92, 1.04) * (0.95 if female else 1.0)
        self.jaw = rng.uniform(0.62, 0.8) if not female else rng.uniform(0.55, 0.68)
        self.chin = rng.uniform(1.12, 1.22)
        self.smile = rng.uniform(0.35, 1.0)
        self.brow_tilt = rng.uniform(-0.06, 0.06)
        self.eye_gap = rng.uniform(0.36, 0.42)
        self.collar = rng.choice(["round", "v", "polo"])
        self.gear = "none"
        self.gear_colour = rng.choice(JERSEYS)[1]
        self.tilt = rng.uniform(-0.06, 0.06)
        self.shoulder = rng.uniform(2.4, 2.8) * (0.92 if female else 1.0)
        self.number = rng.randint(1, 99)
        self.seed = rng.random()
        self.outdoor = (not illustrated) and rng.random() < 0.4
        self.pattern = rng.choice(["stripes", "chevrons", "plain", "splash"])


# --- shapes, in head units: head centre (0, 0), head half-width 1, y down -------------------------

def head_path(ctx, p):
    w, j, c = p.head_w, p.jaw, p.chin
    ctx.new_path()
    ctx.move_to(-w, 0.05)
    ctx.curve_to(-w, -0.75, -0.6 * w, -1.22, 0, -1.22)
    ctx.curve_to(0.6 * w, -1.22, w, -0.75, w, 0.05)
    ctx.curve_to(w, 0.45, j + 0.12, 0.78, j * 0.55, c - 0.12)
    ctx.curve_to(0.25, c + 0.02, -0.25, c + 0.02, -j * 0.55, c - 0.12)
    ctx.curve_to(-j - 0.12, 0.78, -w, 0.45, -w, 0.05)
    ctx.close_path()


def outline(ctx, p, width=0.07):
    if p.illustrated:
        rgb(ctx, shade(p.skin, 0.45) if False else (0.12, 0.09, 0.1))
        ctx.set_line_width(width)
        ctx.stroke_preserve()


def fill_shaded(ctx, colour, x0, y0, r, light=1.12, dark=0.82):
    g = cairo.RadialGradient(x0 - r * 0.35, y0 - r * 0.4, r * 0.1, x0, y0, r * 1.35)
    g.add_color_stop_rgb(0, *shade(colour, light))
    g.add_color_stop_rgb(0.6, *colour)
    g.add_color_stop_rgb(1, *shade(colour, dark))
    ctx.set_source(g)


def draw_backdrop(ctx, p, w, h):
    top, bottom = p.backdrop
    if p.illustrated:
        top, bottom = shade(p.jersey, 1.15), shade(p.jersey, 0.55)
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgb(0, *top)
    g.add_color_stop_rgb(1, *bottom)
    ctx.set_source(g)
    ctx.paint()
    halo = cairo.RadialGradient(w * 0.5, h * 0.38, w * 0.05, w * 0.5, h * 0.4, w * 0.75)
    halo.add_color_stop_rgba(0, 1, 1, 1, 0.22 if p.illustrated else 0.16)
    halo.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(halo)
    ctx.paint()
    if p.outdoor:  # a field out of focus behind: sky, netting, bunkers, turf
        g = cairo.LinearGradient(0, 0, 0, h)
        g.add_color_stop_rgb(0, 0.56, 0.68, 0.8)
        g.add_color_stop_rgb(0.42, 0.78, 0.83, 0.86)
        g.add_color_stop_rgb(0.52, 0.42, 0.56, 0.36)
        g.add_color_stop_rgb(1, 0.26, 0.4, 0.24)
        ctx.set_source(g)
        ctx.paint()
        rng = random.Random(int(p.seed * 1e6) + 7)
        rgb(ctx, (0.2, 0.22, 0.24), 0.12)
        ctx.set_line_width(w * 0.01)
        for k in range(5):
            x = rng.uniform(0, w)
            ctx.move_to(x, 0)
            ctx.line_to(x, h * 0.5)
            ctx.stroke()
        for _ in range(5):
            x, y = rng.uniform(0, w), h * rng.uniform(0.42, 0.55)
            r = w * rng.uniform(0.06, 0.12)
            c = rng.choice([(0.2, 0.45, 0.85), (0.85, 0.25, 0.25), (0.95, 0.75, 0.2), (0.9, 0.9, 0.92)])
            g = cairo.RadialGradient(x, y, 0, x, y, r)
            g.add_color_stop_rgba(0, *c, 0.55)
            g.add_color_stop_rgba(0.6, *c, 0.35)
            g.add_color_stop_rgba(1, *c, 0)
            ctx.set_source(g)
            ctx.arc(x, y, r, 0, 2 * math.pi)
            ctx.fill()
    elif not p.illustrated:
        rng = random.Random(int(p.seed * 1e6))
        for _ in range(6):  # out-of-focus lights behind
            x, y, r = rng.uniform(0, 1) * w, rng.uniform(0, 0.6) * h, rng.uniform(0.06, 0.16) * w
            g = cairo.RadialGradient(x, y, 0, x, y, r)
            c = mix(top, (1, 1, 0.9), 0.5)
            g.add_color_stop_rgba(0, *c, 0.25)
            g.add_color_stop_rgba(1, *c, 0)
            ctx.set_source(g)
            ctx.arc(x, y, r, 0, 2 * math.pi)
            ctx.fill()
    if p.illustrated:
        rng = random.Random(int(p.seed * 1e6))
        for _ in range(3):  # paint splats
            x, y, r = rng.uniform(0.1, 0.9) * w, rng.uniform(0.05, 0.5) * h, rng.uniform(0.05, 0.09) * w
            rgb(ctx, p.trim, 0.35)
            ctx.arc(x, y, r, 0, 2 * math.pi)
            ctx.fill()
            for k in range(7):
                a = rng.uniform(0, 2 * math.pi)
                d = r * rng.uniform(1.2, 1.9)
                ctx.arc(x + math.cos(a) * d, y + math.sin(a) * d, r * rng.uniform(0.12, 0.3), 0, 2 * math.pi)
                ctx.fill()


def torso_path(ctx, s):
    ctx.move_to(-s - 0.4, 3.6)
    ctx.curve_to(-s - 0.35, 2.5, -s - 0.1, 2.0, -s + 0.45, 1.82)
    ctx.curve_to(-1.3, 1.62, -0.8, 1.5, -0.55, 1.32)
    ctx.line_to(0.55, 1.32)
    ctx.curve_to(0.8, 1.5, 1.3, 1.62, s - 0.45, 1.82)
    ctx.curve_to(s + 0.1, 2.0, s + 0.35, 2.5, s + 0.4, 3.6)
    ctx.close_path()


def jersey_pattern(ctx, p):
    """Sublimated print and a few folds, inside the torso clip."""
    rng = random.Random(int(p.seed * 1e6) + 3)
    rgb(ctx, p.trim, 0.16)
    ctx.set_line_width(0.16)
    if p.pattern == "stripes":
        for k in range(-6, 7):
            ctx.move_to(k * 0.55 - 1.5, 3.8)
            ctx.line_to(k * 0.55 + 1.0, 1.2)
            ctx.stroke()
    elif p.pattern == "chevrons":
        for k in range(4):
            y = 2.1 + k * 0.35
            ctx.move_to(-3.5, y - 0.8)
            ctx.line_to(0, y)
            ctx.line_to(3.5, y - 0.8)
            ctx.stroke()
    elif p.pattern == "splash":
        for _ in range(9):
            x, y, r = rng.uniform(-2.6, 2.6), rng.uniform(1.8, 3.6), rng.uniform(0.08, 0.3)
            ctx.arc(x, y, r, 0, 2 * math.pi)
            ctx.fill()
    for side in (-1, 1):  # folds towards the arms
        g = cairo.LinearGradient(side * 1.0, 2.4, side * 1.9, 2.2)
        g.add_color_stop_rgba(0, 0, 0, 0, 0)
        g.add_color_stop_rgba(0.5, 0, 0, 0, 0.14)
        g.add_color_stop_rgba(1, 0, 0, 0, 0)
        ctx.set_source(g)
        ctx.set_line_width(0.12)
        ctx.move_to(side * 1.1, 3.6)
        ctx.curve_to(side * 1.3, 2.9, side * 1.5, 2.5, side * 1.9, 2.15)
        ctx.stroke()


def draw_torso(ctx, p):
    s = p.shoulder
    ctx.new_path()
    torso_path(ctx, s)
    g = cairo.LinearGradient(-s, 0, s, 0)
    g.add_color_stop_rgb(0, *shade(p.jersey, 0.72))
    g.add_color_stop_rgb(0.45, *shade(p.jersey, 1.06))
    g.add_color_stop_rgb(1, *shade(p.jersey, 0.68))
    ctx.set_source(g)
    ctx.fill_preserve()
    outline(ctx, p, 0.08)
    ctx.new_path()
    # shoulder panels in the trim colour
    ctx.save()
    torso_path(ctx, s)
    ctx.clip()
    rgb(ctx, p.trim, 0.9)
    for side in (-1, 1):
        ctx.new_path()
        ctx.move_to(side * (s - 0.2), 1.7)
        ctx.curve_to(side * (s + 0.2), 2.1, side * (s + 0.4), 2.8, side * (s + 0.5), 3.7)
        ctx.line_to(side * (s - 0.35), 3.7)
        ctx.curve_to(side * (s - 0.3), 2.8, side * (s - 0.6), 2.1, side * (s - 0.75), 1.68)
        ctx.close_path()
        ctx.fill()
    jersey_pattern(ctx, p)
    ctx.restore()
    # neck
    ctx.new_path()
    nw = 0.4 if p.female else 0.5
    ctx.move_to(-nw, 0.7)
    ctx.curve_to(-nw, 1.2, -nw - 0.05, 1.4, -nw - 0.12, 1.62)
    ctx.curve_to(-0.2, 1.95, 0.2, 1.95, nw + 0.12, 1.62)
    ctx.curve_to(nw + 0.05, 1.4, nw, 1.2, nw, 0.7)
    ctx.close_path()
    g = cairo.LinearGradient(-0.5, 0, 0.5, 0)
    g.add_color_stop_rgb(0, *shade(p.skin, 0.72))
    g.add_color_stop_rgb(0.5, *shade(p.skin, 0.9))
    g.add_color_stop_rgb(1, *shade(p.skin, 0.7))
    ctx.set_source(g)
    ctx.fill_preserve()
    outline(ctx, p, 0.06)
    ctx.new_path()
    # chin shadow on the neck
    g = cairo.LinearGradient(0, 0.9, 0, 1.35)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.35)
    g.add_color_stop_rgba(1, 0, 0, 0, 0)
    ctx.set_source(g)
    ctx.rectangle(-0.5, 0.9, 1.0, 0.5)
    ctx.fill()
    # collar
    rgb(ctx, p.trim)
    ctx.set_line_width(0.16)
    ctx.new_path()
    if p.collar == "v":
        ctx.move_to(-0.62, 1.58)
        ctx.line_to(0, 2.25)
        ctx.line_to(0.62, 1.58)
    elif p.collar == "polo":
        ctx.move_to(-0.7, 1.5)
        ctx.curve_to(-0.4, 1.95, 0.4, 1.95, 0.7, 1.5)
        ctx.stroke()
        rgb(ctx, shade(p.trim, 0.85))
        for side in (-1, 1):
            ctx.move_to(side * 0.72, 1.45)
            ctx.line_to(side * 0.05, 1.95)
            ctx.line_to(side * 0.5, 2.15)
            ctx.close_path()
            ctx.fill()
    else:
        ctx.move_to(-0.62, 1.6)
        ctx.curve_to(-0.35, 2.0, 0.35, 2.0, 0.62, 1.6)
    ctx.stroke()
    # a chest number
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(0.55 if p.illustrated else 0.42)
    txt = str(p.number)
    ext = ctx.text_extents(txt)
    ctx.move_to(s * 0.45 - ext.width / 2, 2.75 if p.illustrated else 2.5)
    rgb(ctx, p.trim, 0.85)
    ctx.show_text(txt)


def strands(ctx, p, colour, kind, count):
    """Fine hair texture inside the current clip (photo faces only)."""
    if p.illustrated:
        return
    rng = random.Random(int(p.seed * 1e7) + count)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for _ in range(count):
        k = rng.uniform(0.6, 1.45)
        rgb(ctx, shade(colour, k), rng.uniform(0.12, 0.3))
        ctx.set_line_width(rng.uniform(0.012, 0.03))
        if kind == "curls":
            x, y = rng.uniform(-1.5, 1.5), rng.uniform(-2.0, 2.0)
            r = rng.uniform(0.04, 0.09)
            a = rng.uniform(0, 2 * math.pi)
            ctx.arc(x, y, r, a, a + rng.uniform(2.5, 4.5))
        elif kind == "down":
            x = rng.uniform(-1.5, 1.5)
            y = rng.uniform(-0.6, 0.6)
            ctx.move_to(x, y)
            ctx.curve_to(x + rng.uniform(-0.1, 0.1), y + 0.6, x + rng.uniform(-0.15, 0.15), y + 1.1,
                         x + rng.uniform(-0.2, 0.2), y + 1.6)
        else:  # from the crown outwards
            a = rng.uniform(-math.pi, 0)
            r0 = rng.uniform(0.0, 0.4)
            r1 = r0 + rng.uniform(0.5, 1.2)
            cx, cy = 0.15, -1.1
            bend = rng.uniform(-0.25, 0.25)
            ctx.move_to(cx + math.cos(a) * r0, cy + math.sin(a) * r0 * 0.6)
            ctx.curve_to(cx + math.cos(a + bend) * (r0 + r1) / 2, cy + math.sin(a + bend) * (r0 + r1) / 2 * 0.8,
                         cx + math.cos(a) * r1 * 1.1, cy - math.sin(a) * -r1 * 0.9,
                         cx + math.cos(a) * r1 * 1.2, cy + max(0.2, -math.sin(a) * r1))
        ctx.stroke()
    ctx.new_path()


def textured(ctx, p, colour, kind, count):
    """Fills the current path already drawn, then textures inside it."""
    if p.illustrated:
        ctx.new_path()
        return
    ctx.save()
    ctx.clip()
    strands(ctx, p, colour, kind, count)
    g = cairo.RadialGradient(-0.35, -1.1, 0.02, -0.35, -1.1, 0.7)
    g.add_color_stop_rgba(0, 1, 0.97, 0.9, 0.22)
    g.add_color_stop_rgba(1, 1, 0.97, 0.9, 0)
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()


def hair_back(ctx, p):
    """Hair behind the head and neck."""
    rgb(ctx, shade(p.hair, 0.8))
    st = p.hair_style
    ctx.new_path()
    if st in ("long", "curly_long", "braids"):
        ctx.move_to(-1.2, -0.3)
        ctx.curve_to(-1.35, 0.8, -1.3, 1.6, -1.0, 2.0)
        ctx.line_to(1.0, 2.0)
        ctx.curve_to(1.3, 1.6, 1.35, 0.8, 1.2, -0.3)
        ctx.close_path()
        ctx.fill_preserve()
        outline(ctx, p)
        textured(ctx, p, p.hair, "curls" if st == "curly_long" else "down", 160)
    elif st == "bob":
        ctx.move_to(-1.22, -0.3)
        ctx.curve_to(-1.3, 0.4, -1.25, 0.8, -1.05, 0.95)
        ctx.line_to(1.05, 0.95)
        ctx.curve_to(1.25, 0.8, 1.3, 0.4, 1.22, -0.3)
        ctx.close_path()
        ctx.fill_preserve()
        outline(ctx, p)
        textured(ctx, p, p.hair, "down", 100)
    elif st == "ponytail":
        ctx.move_to(0.7, -0.9)
        ctx.curve_to(1.7, -0.9, 1.6, 0.6, 1.25, 1.3)
        ctx.curve_to(1.1, 0.6, 1.2, -0.2, 0.6, -0.5)
        ctx.close_path()
        ctx.fill_preserve()
        outline(ctx, p)
        textured(ctx, p, p.hair, "down", 60)
    elif st == "bun":
        ctx.arc(0.1, -1.35, 0.42, 0, 2 * math.pi)
        ctx.fill_preserve()
        outline(ctx, p)
    elif st == "afro":
        ctx.arc(0, -0.55, 1.42, 0, 2 * math.pi)
        ctx.fill_preserve()
        outline(ctx, p)
        textured(ctx, p, p.hair, "curls", 260)
    ctx.new_path()


def hair_front(ctx, p):
    st = p.hair_style
    col = p.hair
    g = cairo.LinearGradient(0, -1.4, 0, 0)
    g.add_color_stop_rgb(0, *shade(col, 1.25))
    g.add_color_stop_rgb(1, *shade(col, 0.85))
    ctx.new_path()
    if st == "buzz":
        head_path(ctx, p)
        ctx.save()
        ctx.clip()
        rgb(ctx, col, 0.75)
        ctx.rectangle(-2, -2, 4, 1.45)
        ctx.fill()
        ctx.restore()
        return
    if st == "afro":
        ctx.move_to(-1.05, -0.2)
        ctx.curve_to(-1.1, -1.2, -0.5, -1.45, 0, -1.45)
        ctx.curve_to(0.5, -1.45, 1.1, -1.2, 1.05, -0.2)
        ctx.curve_to(0.8, -0.75, 0.3, -0.72, 0, -0.75)
        ctx.curve_to(-0.3, -0.72, -0.8, -0.75, -1.05, -0.2)
        rgb(ctx, shade(col, 0.8))
        ctx.fill_preserve()
        textured(ctx, p, col, "curls", 120)
        return
    # a cap of hair over the top of the head, its lower edge shaped by the style
    close_cut = st in ("crop", "short")
    side = 0.05 if st not in ("quiff", "curly") else -0.25
    top = -1.34 if st == "crop" else -1.42
    ctx.move_to(-1.08, side)
    ctx.curve_to(-1.15, -0.95, -0.65, top, 0, top)
    ctx.curve_to(0.65, top, 1.15, -0.95, 1.08, side)
    if st in ("long", "curly_long", "braids", "bob", "long_m"):
        # side-parted fringe
        ctx.curve_to(0.95, -0.4, 0.75, -0.7, 0.35, -0.78)
        ctx.curve_to(0.0, -0.72, -0.5, -0.55, -0.95, -0.25)
    elif st in ("ponytail", "bun"):
        ctx.curve_to(0.9, -0.6, 0.5, -0.85, 0.0, -0.85)
        ctx.curve_to(-0.5, -0.85, -0.9, -0.6, -1.0, -0.2)
    elif st == "quiff":
        ctx.curve_to(0.9, -0.7, 0.6, -0.8, 0.2, -0.8)
        ctx.curve_to(-0.3, -0.85, -0.8, -0.7, -1.0, -0.35)
    elif close_cut:
        # sideburns, temples, a hairline a little back from the brow
        ctx.line_to(0.97, 0.05)
        ctx.curve_to(0.92, -0.25, 0.9, -0.45, 0.82, -0.58)
        ctx.curve_to(0.6, -0.7, 0.3, -0.78, 0.0, -0.8)
        ctx.curve_to(-0.3, -0.78, -0.6, -0.7, -0.82, -0.58)
        ctx.curve_to(-0.9, -0.45, -0.92, -0.25, -0.97, 0.05)
    elif st == "curly":
        for k in range(8, -1, -1):
            x = -1.0 + k * 0.25
            ctx.curve_to(x + 0.1, -0.55, x - 0.05, -0.55, x, -0.68)
    else:
        ctx.curve_to(0.95, -0.6, 0.6, -0.75, 0.0, -0.76)
        ctx.curve_to(-0.6, -0.75, -0.95, -0.6, -1.0, -0.3)
    ctx.close_path()
    ctx.set_source(g)
    ctx.fill_preserve()
    outline(ctx, p, 0.06)
    textured(ctx, p, col, "curls" if st in ("curly", "curly_long") else "crown", 170)
    ctx.new_path()
    if st == "quiff":
        ctx.move_to(-0.5, -1.25)
        ctx.curve_to(-0.2, -1.7, 0.5, -1.65, 0.75, -1.2)
        ctx.curve_to(0.3, -1.35, -0.1, -1.35, -0.5, -1.25)
        ctx.set_source(g)
        ctx.fill()
    if (st == "curly" or st == "curly_long") and p.illustrated:
        rng = random.Random(int(p.seed * 1e5))
        rgb(ctx, shade(col, 1.3), 0.5)
        ctx.set_line_width(0.05)
        for _ in range(16):
            x, y = rng.uniform(-0.9, 0.9), rng.uniform(-1.3, -0.8)
            ctx.arc(x, y, 0.09, 0, 1.6 * math.pi)
            ctx.stroke()
    # strands
    rgb(ctx, shade(col, 1.4), 0.25 if p.illustrated else 0.0)
    ctx.set_line_width(0.035)
    for k in range(-3, 4):
        ctx.move_to(k * 0.22, -1.3)
        ctx.curve_to(k * 0.25, -1.0, k * 0.3 + 0.05, -0.9, k * 0.3 + 0.1, -0.8)
        ctx.stroke()
    if st == "braids":
        rgb(ctx, shade(col, 0.7))
        for side in (-1, 1):
            for k in range(5):
                ctx.arc(side * 1.12, 0.35 + k * 0.3, 0.16, 0, 2 * math.pi)
                ctx.fill()


def draw_face(ctx, p):
    # ears
    for side in (-1, 1):
        ctx.new_path()
        ctx.save()
        ctx.translate(side * p.head_w * 0.98, 0.12)
        ctx.scale(0.2, 0.3)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        rgb(ctx, shade(p.skin, 0.88))
        ctx.fill_preserve()
        outline(ctx, p, 0.05)
        ctx.new_path()
    head_path(ctx, p)
    fill_shaded(ctx, p.skin, 0, -0.1, 1.2, 1.08, 0.8)
    ctx.fill_preserve()
    outline(ctx, p, 0.08)
    ctx.new_path()
    # cheeks
    for side in (-1, 1):
        g = cairo.RadialGradient(side * 0.55, 0.5, 0.02, side * 0.55, 0.5, 0.3)
        dark = SKINS.index(p.skin) >= 5 if p.skin in SKINS else False
        a = (0.35 if p.illustrated else 0.16) * (0.45 if dark else 1.0)
        blush = (0.95, 0.5, 0.5) if not dark else (0.85, 0.45, 0.4)
        g.add_color_stop_rgba(0, *blush, a)
        g.add_color_stop_rgba(1, *blush, 0)
        ctx.set_source(g)
        ctx.arc(side * 0.55, 0.5, 0.3, 0, 2 * math.pi)
        ctx.fill()
    # stubble / beard
    if p.stubble or p.beard:
        ctx.save()
        head_path(ctx, p)
        ctx.clip()
        ctx.new_path()
        ctx.move_to(-1.1, 0.25)
        ctx.curve_to(-0.8, 0.55, -0.4, 0.52, 0, 0.5)
        ctx.curve_to(0.4, 0.52, 0.8, 0.55, 1.1, 0.25)
        ctx.line_to(1.1, 1.6)
        ctx.line_to(-1.1, 1.6)
        ctx.close_path()
        if p.beard:  # the lips stay clear
            ctx.new_sub_path()
            ctx.save()
            ctx.translate(0, 0.74)
            ctx.scale(0.3, 0.1)
            ctx.arc(0, 0, 1, 0, 2 * math.pi)
            ctx.restore()
            ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        if p.beard:
            rgb(ctx, mix(p.hair, (0.15, 0.1, 0.08), 0.35), 0.8)
        else:  # stubble fades in towards the jaw
            g = cairo.LinearGradient(0, 0.35, 0, 1.0)
            g.add_color_stop_rgba(0, *mix(p.hair, (0.15, 0.1, 0.08), 0.35), 0.0)
            g.add_color_stop_rgba(1, *mix(p.hair, (0.15, 0.1, 0.08), 0.35), 0.2)
            ctx.set_source(g)
        ctx.fill()
        ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
        ctx.restore()
    # eyes
    ey = 0.08
    for side in (-1, 1):
        x = side * p.eye_gap
        ctx.save()
        ctx.translate(x, ey)
        ctx.new_path()
        ew, eh = (0.2, 0.15) if p.illustrated else (0.17, 0.09)
        ctx.move_to(-ew, 0)
        ctx.curve_to(-ew * 0.5, -eh * 1.4, ew * 0.5, -eh * 1.4, ew, 0)
        ctx.curve_to(ew * 0.5, eh * 1.1, -ew * 0.5, eh * 1.1, -ew, 0)
        ctx.close_path()
        rgb(ctx, (0.97, 0.97, 0.96))
        ctx.fill_preserve()
        ctx.save()
        ctx.clip()
        ir = eh * (1.0 if p.illustrated else 1.12)
        if p.illustrated:
            rgb(ctx, p.eye)
        else:
            gi = cairo.RadialGradient(0.01 * side, 0, ir * 0.3, 0.01 * side, 0, ir)
            gi.add_color_stop_rgb(0, *shade(p.eye, 1.5))
            gi.add_color_stop_rgb(0.75, *p.eye)
            gi.add_color_stop_rgb(1, *shade(p.eye, 0.45))
            ctx.set_source(gi)
        ctx.arc(0.01 * side, 0.0, ir, 0, 2 * math.pi)
        ctx.fill()
        if not p.illustrated:  # the lid's shadow on the eyeball
            gl = cairo.LinearGradient(0, -eh * 1.2, 0, 0)
            gl.add_color_stop_rgba(0, 0, 0, 0, 0.35)
            gl.add_color_stop_rgba(1, 0, 0, 0, 0)
            ctx.set_source(gl)
            ctx.paint()
        rgb(ctx, (0.04, 0.03, 0.03))
        ctx.arc(0.01 * side, 0.0, ir * 0.5, 0, 2 * math.pi)
        ctx.fill()
        rgb(ctx, (1, 1, 1), 0.9)
        ctx.arc(-0.03, -ir * 0.35, ir * 0.28, 0, 2 * math.pi)
        ctx.fill()
        ctx.restore()
        # upper lid
        ctx.new_path()
        ctx.move_to(-ew * 1.05, 0.005)
        ctx.curve_to(-ew * 0.5, -eh * 1.45, ew * 0.5, -eh * 1.45, ew * 1.05, 0.005)
        rgb(ctx, (0.1, 0.07, 0.06))
        ctx.set_line_width(0.06 if p.illustrated or p.female else 0.045)
        ctx.stroke()
        if not p.illustrated:
            rgb(ctx, shade(p.skin, 0.6), 0.45)  # crease
            ctx.set_line_width(0.025)
            ctx.move_to(-ew * 0.9, -eh * 1.25)
            ctx.curve_to(-ew * 0.4, -eh * 2.2, ew * 0.4, -eh * 2.2, ew * 0.95, -eh * 1.1)
            ctx.stroke()
            rgb(ctx, shade(p.skin, 0.65), 0.4)  # lower lid
            ctx.move_to(-ew * 0.85, eh * 0.55)
            ctx.curve_to(-ew * 0.4, eh * 1.05, ew * 0.4, eh * 1.05, ew * 0.9, eh * 0.45)
            ctx.stroke()
        ctx.restore()
        # brow
        ctx.new_path()
        by = ey - (0.27 if p.illustrated else 0.22)
        ctx.move_to(x - side * 0.2, by + 0.04 + side * p.brow_tilt * 0)
        ctx.curve_to(x - side * 0.05, by - 0.06, x + side * 0.1, by - 0.06, x + side * 0.22, by + 0.02 + p.brow_tilt)
        rgb(ctx, shade(p.hair, 0.8) if p.hair_style != "buzz" else shade(p.hair, 0.6))
        ctx.set_line_width(0.075 if p.female else 0.1)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
    # nose
    ctx.new_path()
    if not p.illustrated:
        g = cairo.LinearGradient(0.02, 0, 0.16, 0)  # shadow side of the bridge
        g.add_color_stop_rgba(0, *shade(p.skin, 0.6), 0.0)
        g.add_color_stop_rgba(0.4, *shade(p.skin, 0.6), 0.35)
        g.add_color_stop_rgba(1, *shade(p.skin, 0.6), 0.0)
        ctx.set_source(g)
        ctx.move_to(0.02, 0.1)
        ctx.curve_to(0.08, 0.2, 0.12, 0.3, 0.16, 0.42)
        ctx.line_to(0.02, 0.44)
        ctx.close_path()
        ctx.fill()
        for side in (-1, 1):  # nostrils
            ctx.save()
            ctx.translate(side * 0.075, 0.45)
            ctx.scale(0.05, 0.025)
            ctx.arc(0, 0, 1, 0, 2 * math.pi)
            ctx.restore()
            rgb(ctx, shade(p.skin, 0.45), 0.6)
            ctx.fill()
        g = cairo.RadialGradient(0, 0.44, 0, 0, 0.44, 0.16)  # under-nose shade
        g.add_color_stop_rgba(0, *shade(p.skin, 0.6), 0.0)
        g.add_color_stop_rgba(0.6, *shade(p.skin, 0.6), 0.25)
        g.add_color_stop_rgba(1, *shade(p.skin, 0.6), 0.0)
        ctx.set_source(g)
        ctx.rectangle(-0.2, 0.44, 0.4, 0.12)
        ctx.fill()
    else:
        ctx.move_to(-0.02, 0.15)
        ctx.curve_to(-0.06, 0.3, -0.14, 0.38, -0.1, 0.44)
        ctx.curve_to(-0.05, 0.47, 0.05, 0.47, 0.11, 0.43)
        rgb(ctx, shade(p.skin, 0.62), 0.8)
        ctx.set_line_width(0.045)
        ctx.stroke()
    g = cairo.RadialGradient(0.0, 0.3, 0.02, 0.0, 0.3, 0.2)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.18)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(g)
    ctx.arc(0.0, 0.3, 0.2, 0, 2 * math.pi)
    ctx.fill()
    # mouth
    my = 0.72
    mw = 0.26 + 0.06 * p.smile
    ctx.new_path()
    if p.illustrated:
        ctx.move_to(-mw, my - 0.03)
        ctx.curve_to(-mw * 0.5, my + 0.02, mw * 0.5, my + 0.02, mw, my - 0.03)
        ctx.curve_to(mw * 0.6, my + 0.26, -mw * 0.6, my + 0.26, -mw, my - 0.03)
        ctx.close_path()
        rgb(ctx, (0.45, 0.1, 0.12))
        ctx.fill_preserve()
        ctx.save()
        ctx.clip()
        rgb(ctx, (1, 1, 1))
        ctx.rectangle(-mw, my - 0.1, 2 * mw, 0.16)
        ctx.fill()
        ctx.restore()
        ctx.move_to(-mw, my - 0.03)
        ctx.curve_to(-mw * 0.5, my + 0.02, mw * 0.5, my + 0.02, mw, my - 0.03)
        ctx.curve_to(mw * 0.6, my + 0.26, -mw * 0.6, my + 0.26, -mw, my - 0.03)
        ctx.close_path()
        rgb(ctx, (0.12, 0.05, 0.06))
        ctx.set_line_width(0.05)
        ctx.stroke()
    else:
        lip = mix(p.skin, (0.7, 0.3, 0.3), 0.45 if p.female else 0.25)
        ctx.move_to(-mw, my)
        ctx.curve_to(-mw * 0.5, my - 0.07, mw * 0.5, my - 0.07, mw, my)
        ctx.curve_to(mw * 0.5, my + 0.04 + 0.08 * p.smile, -mw * 0.5, my + 0.04 + 0.08 * p.smile, -mw, my)
        rgb(ctx, lip)
        ctx.fill()
        ctx.move_to(-mw, my)
        ctx.curve_to(-mw * 0.4, my + 0.03 + 0.05 * p.smile, mw * 0.4, my + 0.03 + 0.05 * p.smile, mw, my)
        rgb(ctx, shade(lip, 0.55))
        ctx.set_line_width(0.035)
        ctx.stroke()
        ctx.move_to(-mw * 0.6, my + 0.12 + 0.05 * p.smile)
        ctx.curve_to(-0.1, my + 0.16, 0.1, my + 0.16, mw * 0.6, my + 0.12 + 0.05 * p.smile)
        rgb(ctx, shade(p.skin, 1.15), 0.35)
        ctx.set_line_width(0.04)
        ctx.stroke()
    if not p.illustrated:
        ctx.save()
        head_path(ctx, p)
        ctx.clip()
        for side in (-1, 1):  # eye sockets
            g = cairo.RadialGradient(side * p.eye_gap, 0.02, 0.05, side * p.eye_gap, 0.02, 0.32)
            g.add_color_stop_rgba(0, *shade(p.skin, 0.55), 0.0)
            g.add_color_stop_rgba(0.55, *shade(p.skin, 0.55), 0.22)
            g.add_color_stop_rgba(1, *shade(p.skin, 0.55), 0.0)
            ctx.set_source(g)
            ctx.paint()
        g = cairo.LinearGradient(0, 0.6, 0, 1.25)  # jaw falloff
        g.add_color_stop_rgba(0, 0, 0, 0, 0)
        g.add_color_stop_rgba(1, 0, 0, 0, 0.25)
        ctx.set_source(g)
        ctx.paint()
        g = cairo.RadialGradient(-0.35, -0.55, 0.05, -0.35, -0.55, 0.6)  # forehead light
        g.add_color_stop_rgba(0, 1, 1, 1, 0.2)
        g.add_color_stop_rgba(1, 1, 1, 1, 0)
        ctx.set_source(g)
        ctx.paint()
        ctx.restore()
    # side shadow for volume
    ctx.save()
    head_path(ctx, p)
    ctx.clip()
    g = cairo.LinearGradient(-1.1, 0, 1.1, 0)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.0)
    g.add_color_stop_rgba(0.6, 0, 0, 0, 0.0)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.22)
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()


def draw_gear(ctx, p):
    if p.gear == "headband":
        ctx.new_path()
        ctx.move_to(-1.1, -0.52)
        ctx.curve_to(-0.6, -0.78, 0.6, -0.78, 1.1, -0.52)
        ctx.line_to(1.08, -0.3)
        ctx.curve_to(0.6, -0.56, -0.6, -0.56, -1.08, -0.3)
        ctx.close_path()
        rgb(ctx, p.gear_colour)
        ctx.fill_preserve()
        outline(ctx, p, 0.06)
        ctx.new_path()
        # knot tails on the side
        ctx.move_to(1.05, -0.45)
        ctx.curve_to(1.4, -0.4, 1.55, -0.1, 1.6, 0.25)
        ctx.line_to(1.45, 0.3)
        ctx.curve_to(1.4, 0.0, 1.25, -0.25, 1.03, -0.32)
        ctx.close_path()
        ctx.move_to(1.05, -0.42)
        ctx.curve_to(1.45, -0.55, 1.65, -0.45, 1.8, -0.2)
        ctx.line_to(1.68, -0.1)
        ctx.curve_to(1.5, -0.3, 1.3, -0.35, 1.03, -0.3)
        ctx.close_path()
        rgb(ctx, shade(p.gear_colour, 0.85))
        ctx.fill_preserve()
        outline(ctx, p, 0.05)
        ctx.new_path()
    elif p.gear == "mask":
        # goggles pushed up onto the forehead: strap around the head, frame, smoked lens, visor
        ctx.new_path()
        ctx.move_to(-1.12, -0.72)
        ctx.curve_to(-0.6, -0.98, 0.6, -0.98, 1.12, -0.72)
        ctx.line_to(1.1, -0.5)
        ctx.curve_to(0.6, -0.76, -0.6, -0.76, -1.1, -0.5)
        ctx.close_path()
        rgb(ctx, (0.16, 0.16, 0.19))
        ctx.fill_preserve()
        outline(ctx, p, 0.05)
        ctx.new_path()
        ctx.save()
        ctx.translate(0, -0.86)
        rounded(ctx, -0.92, -0.3, 1.84, 0.56, 0.24)
        rgb(ctx, p.gear_colour)
        ctx.fill_preserve()
        outline(ctx, p, 0.06)
        ctx.new_path()
        rounded(ctx, -0.8, -0.2, 1.6, 0.38, 0.17)
        g = cairo.LinearGradient(-0.8, -0.2, 0.6, 0.25)
        g.add_color_stop_rgb(0, 0.55, 0.5, 0.35)
        g.add_color_stop_rgb(0.45, 0.22, 0.2, 0.16)
        g.add_color_stop_rgb(1, 0.42, 0.36, 0.22)
        ctx.set_source(g)
        ctx.fill_preserve()
        outline(ctx, p, 0.04)
        ctx.new_path()
        rgb(ctx, (1, 1, 1), 0.65)
        ctx.move_to(-0.6, -0.08)
        ctx.line_to(-0.35, -0.08)
        ctx.set_line_width(0.07)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
        ctx.move_to(-0.22, -0.08)
        ctx.line_to(-0.15, -0.08)
        ctx.stroke()
        # visor
        ctx.new_path()
        ctx.move_to(-0.95, -0.28)
        ctx.curve_to(-0.6, -0.52, 0.6, -0.52, 0.95, -0.28)
        ctx.curve_to(0.6, -0.38, -0.6, -0.38, -0.95, -0.28)
        ctx.close_path()
        rgb(ctx, (0.12, 0.12, 0.14))
        ctx.fill_preserve()
        outline(ctx, p, 0.04)
        ctx.restore()
        ctx.new_path()


def rounded(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def draw_person(ctx, p, w, h, scale, cx, cy):
    draw_backdrop(ctx, p, w, h)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(scale, scale)
    ctx.rotate(p.tilt * 0.3)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    hair_back(ctx, p)
    ctx.restore()
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(scale, scale)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    draw_torso(ctx, p)
    ctx.rotate(p.tilt * 0.3)
    draw_face(ctx, p)
    hair_front(ctx, p)
    draw_gear(ctx, p)
    ctx.restore()
    if not p.illustrated:  # key light from the left, soft falloff like a photo
        g = cairo.LinearGradient(0, 0, w, h * 0.3)
        g.add_color_stop_rgba(0, 1, 0.97, 0.9, 0.07)
        g.add_color_stop_rgba(0.5, 1, 1, 1, 0)
        g.add_color_stop_rgba(1, 0, 0, 0.05, 0.16)
        ctx.set_source(g)
        ctx.paint()
        g = cairo.RadialGradient(w * 0.5, h * 0.45, w * 0.3, w * 0.5, h * 0.5, w * 0.85)
        g.add_color_stop_rgba(0, 0, 0, 0, 0)
        g.add_color_stop_rgba(1, 0, 0, 0, 0.35)
        ctx.set_source(g)
        ctx.paint()


def render(p, w, h, scale, cx, cy):
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, w * SUPER, h * SUPER)
    ctx = cairo.Context(surf)
    ctx.scale(SUPER, SUPER)
    draw_person(ctx, p, w, h, scale, cx, cy)
    buf = io.BytesIO()
    surf.write_to_png(buf)
    buf.seek(0)
    img = Image.open(buf).convert("RGB")
    if not p.illustrated:  # a touch of lens softness
        img = img.filter(ImageFilter.GaussianBlur(SUPER * 0.45))
    return img.resize((w, h), Image.LANCZOS)


def premium_people():
    # 0 Léo, 1 Nina, 2 Hugo, 3 Maya, 4 Eli, 5 and 6 by seed, 7 a first name
    looks = [
        (False, "quiff", "mask", 0, 1), (True, "ponytail", "headband", 1, 0), (False, "short", "headband", 4, 3),
        (True, "curly_long", "mask", 6, 2), (True, "bob", "headband", 2, 7), (False, "afro", "mask", 7, 5),
        (True, "braids", "headband", 8, 8), (True, "bun", "mask", 3, 4),
    ]
    people = []
    for i, (female, style, gear, skin, jersey) in enumerate(looks):
        p = Person(random.Random(9000 + i), female, illustrated=True)
        p.hair_style, p.gear, p.skin = style, gear, SKINS[skin]
        p.jersey, p.trim = JERSEYS[jersey]
        p.gear_colour = JERSEYS[(jersey + 3) % len(JERSEYS)][1]
        p.beard = p.stubble = False
        p.smile = 1.0
        p.eye = EYES[i % len(EYES)] if skin < 5 else EYES[i % 2]
        p.hair = [HAIRS[3], HAIRS[6], HAIRS[1], HAIRS[0], HAIRS[5], HAIRS[0], HAIRS[1], HAIRS[2]][i]
        people.append(p)
    return people


def photo_people():
    with open(os.path.join(ROOT, "data", "catalogue.json"), encoding="utf-8") as f:
        players = json.load(f)["players"]
    female_at = {}
    for pl in players:
        idx = pl.get("portrait_index")
        if isinstance(idx, int):
            female_at[idx] = pl.get("prenom", "") in FEMALE
    people = []
    for i in range(120):
        rng = random.Random(1000 + i)
        female = female_at.get(i, i % 2 == 1)
        p = Person(rng, female)
        p.skin = SKINS[(i * 7 + rng.randint(0, 2)) % len(SKINS)]
        r = rng.random()
        p.gear = "headband" if r < 0.18 else "none"
        people.append(p)
    return people


def save_png(img, path):
    # 6 bits a channel: no visible banding at card size, a third smaller
    ImageOps.posterize(img, 6).save(path, optimize=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "assets", "ui"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)

    sheet = Image.new("RGB", (FACE_W * 4, FACE_H * 2))
    for i, p in enumerate(premium_people()):
        cell = render(p, FACE_W, FACE_H, FACE_W * 0.225, FACE_W * 0.5, FACE_H * 0.44)
        sheet.paste(cell, ((i % 4) * FACE_W, (i // 4) * FACE_H))
    save_png(sheet, os.path.join(args.out, "portraits-premium.png"))

    people = photo_people()
    for s in range(6):
        sheet = Image.new("RGB", (PHOTO_CELL * 5, PHOTO_CELL * 4))
        for c in range(20):
            p = people[s * 20 + c]
            cell = render(p, PHOTO_CELL, PHOTO_CELL, PHOTO_CELL * 0.225, PHOTO_CELL * 0.5, PHOTO_CELL * 0.44)
            sheet.paste(cell, ((c % 5) * PHOTO_CELL, (c // 5) * PHOTO_CELL))
        save_png(sheet, os.path.join(args.out, "portraits-photo-%d.png" % s))
    for name in sorted(os.listdir(args.out)):
        if name.startswith("portraits-"):
            print(name, os.path.getsize(os.path.join(args.out, name)), "bytes")


if __name__ == "__main__":
    main()
