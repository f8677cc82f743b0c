#!/usr/bin/python3
"""Draws the official fields of data/layouts.json as printed plans, the test plans of the plan import.

Plan style (what a club's printed field plan looks like here):
- a white A4 portrait sheet, the field 190 x 238 mm (5.28 mm per metre) centred across, 34 mm below
  the top; a logo block (dark, "VELKORA RAVU" in white) and the field's name above the field;
- a grey (0.62) grid every 1.5 m, its first and last lines on the field's border, lines 0.09 m wide;
  black labels (metres every 4.5 m, "ADVERSAIRE", "TON DÉPART") only in the margins;
- the start bases as black outlines;
- flat symbols at their footprint and angle, without outlines: red snakes as straight tubes 0.42 m
  wide along their length (a snake is the plan's longest red line), red doritos
  (triangles, tip at local -d/2), blue boxes, temples and wings (rectangles), cylinders and cakes
  (ellipses); crosses as an upright plus sign, the across bar red and the along bar blue, at least
  2.6 m across (a smaller plus reads as a blob).

Outputs in tests/workshop/plans/ (default) with manifest.json: per file, the layout id, the true
corners (bottom-left, bottom-right, top-right, top-left of the field as it must come out: own base at
the bottom, snake side on the right, in the file's pixels; for PDF pages, of the page rendered with its
longer side `render_longest_side`) and the expected obstacles in the detector's five types after that
orientation. Variants: clean 1800 px top view, the same printed mirrored, a landscape screenshot (the
field sideways), phone photos (perspective, rotation, blur, noise, uneven light, JPEG quality 70),
1-page and 2-page PDFs. Deterministic. Run with the system Python:
    /usr/bin/python3 tools/make_plans.py [--out DIR] [--layouts data/layouts.json]
"""
import argparse
import io
import json
import math
import pathlib

import cairo
import numpy as np
from PIL import Image, ImageFilter

ROOT = pathlib.Path(__file__).resolve().parent.parent
FW, FL = 36.0, 45.0
SHEET_W, SHEET_H = 210.0, 297.0          # mm
# 32 px per metre on an 1800 px page: the 1.5 m grid step is then a whole 24 px on the 900 px copy the
# grid search works on (its lattice test drifts off a fractional step over 30 lines).
MM_PER_M = 32 * SHEET_H / 1800
FIELD_X0, FIELD_Y0 = (SHEET_W - 36 * MM_PER_M) / 2, 34.0
RED = (0.85, 0.10, 0.12)
BLUE = (0.12, 0.36, 0.86)
GRID = (0.62, 0.62, 0.62)
INK = (0.05, 0.05, 0.05)
SNAKE_LINE = 0.42  # drawn width of a snake's tube, in metres
FIVE = {"snake": "snake", "dorito": "dorito", "cross": "cross", "cylindre": "cylindre", "cake": "cylindre",
        "box": "box", "temple": "box", "wing": "box"}


def is_base(m):
    return m.get("id") in ("base-proche", "base-loin")


def turn(lx, ly, m):
    a = math.radians(m["angle"])
    return (m["x"] + lx * math.cos(a) - ly * math.sin(a), m["y"] + lx * math.sin(a) + ly * math.cos(a))


def symbols(m):
    """(colour, polygon in field metres) of one obstacle's symbol."""
    w, d, kind = m["w"], m["d"], m["type"]
    if kind == "cross":
        s = max(w, d, 2.6)
        a, b = s / 2, 0.19 * s
        x, y = m["x"], m["y"]
        return [(RED, [(x - a, y - b), (x + a, y - b), (x + a, y + b), (x - a, y + b)]),
                (BLUE, [(x - b, y - a), (x + b, y - a), (x + b, y + a), (x - b, y + a)])]
    if kind == "dorito":
        local = [(-w / 2, d / 2), (w / 2, d / 2), (0, -d / 2)]
    elif kind in ("cylindre", "cake"):
        local = [(w / 2 * math.cos(2 * math.pi * i / 48), d / 2 * math.sin(2 * math.pi * i / 48)) for i in range(48)]
    elif kind == "snake":
        t = SNAKE_LINE / 2
        local = [(-t, -d / 2), (t, -d / 2), (t, d / 2), (-t, d / 2)]
    else:
        local = [(-w / 2, -d / 2), (w / 2, -d / 2), (w / 2, d / 2), (-w / 2, d / 2)]
    colour = RED if kind in ("snake", "dorito") else BLUE
    return [(colour, [turn(lx, ly, m) for lx, ly in local])]


def draw_field(ctx, layout, flip):
    """The field in user space = metres of the drawn frame; `flip` prints it left for right."""
    fx = (lambda p: (FW - p[0], p[1])) if flip else (lambda p: p)
    ctx.set_source_rgb(1, 1, 1)
    ctx.rectangle(0, 0, FW, FL)
    ctx.fill()
    ctx.set_source_rgb(*GRID)
    ctx.set_line_width(0.09)
    for i in range(25):
        ctx.move_to(i * 1.5, 0)
        ctx.line_to(i * 1.5, FL)
    for i in range(31):
        ctx.move_to(0, i * 1.5)
        ctx.line_to(FW, i * 1.5)
    ctx.stroke()
    for m in layout["modules"]:
        if is_base(m):
            ctx.set_source_rgb(*INK)
            ctx.set_line_width(0.08)
            x, y = fx((m["x"], m["y"]))
            ctx.rectangle(x - m["w"] / 2, y - m["d"] / 2, m["w"], m["d"])
            ctx.stroke()
            continue
        for colour, poly in symbols(m):
            ctx.set_source_rgb(*colour)
            pts = [fx(p) for p in poly]
            ctx.move_to(*pts[0])
            for p in pts[1:]:
                ctx.line_to(*p)
            ctx.close_path()
            ctx.fill()


def text(ctx, s, x, y, size, colour=INK, bold=False, centre=False):
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    ctx.set_source_rgb(*colour)
    if centre:
        x -= ctx.text_extents(s).x_advance / 2
    ctx.move_to(x, y)
    ctx.show_text(s)


def draw_sheet(ctx, layout, flip=False):
    """One A4 sheet in user space = millimetres."""
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    ctx.set_source_rgb(0.13, 0.13, 0.15)
    ctx.rectangle(10, 8, 44, 15)
    ctx.fill()
    text(ctx, "VELKORA", 14, 15, 5.2, (1, 1, 1), True)
    text(ctx, "RAVU", 14, 21, 4.2, (1, 1, 1))
    text(ctx, "Plan de terrain", 59, 14, 4.0)
    text(ctx, layout["nom"], 59, 21.5, 6.0, bold=True)
    text(ctx, "ADVERSAIRE", SHEET_W / 2, FIELD_Y0 - 3.5, 3.2, centre=True)
    text(ctx, "TON DÉPART", SHEET_W / 2, FIELD_Y0 + FL * MM_PER_M + 11, 3.6, bold=True, centre=True)
    for i in range(0, 9):
        v = i * 4.5
        label = f"{v:g}".replace(".", ",")
        text(ctx, label, FIELD_X0 + v * MM_PER_M, FIELD_Y0 + FL * MM_PER_M + 4.5, 2.4, centre=True)
    for i in range(0, 11):
        v = i * 4.5
        label = f"{v:g}".replace(".", ",")
        text(ctx, label, 1.5, FIELD_Y0 + v * MM_PER_M + 0.9, 2.4)
    text(ctx, "Échelle 1 : 200 · quadrillage 1,5 m", FIELD_X0, SHEET_H - 5, 2.6)
    ctx.save()
    ctx.translate(FIELD_X0, FIELD_Y0)
    ctx.scale(MM_PER_M, MM_PER_M)
    draw_field(ctx, layout, flip)
    ctx.restore()


def surface_array(surface):
    surface.flush()
    h, w = surface.get_height(), surface.get_width()
    buf = np.frombuffer(surface.get_data(), np.uint8).reshape(h, surface.get_stride() // 4, 4)[:, :w]
    return buf[:, :, [2, 1, 0]].copy()


def render_sheet(layout, height_px, flip=False):
    k = height_px / SHEET_H
    w = round(SHEET_W * k)
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, w, height_px)
    ctx = cairo.Context(surface)
    ctx.scale(k, k)
    draw_sheet(ctx, layout, flip)
    return surface_array(surface), k


def sheet_px(k, x, y):
    """Field metres of the drawn frame -> sheet pixels."""
    return [(FIELD_X0 + x * MM_PER_M) * k, (FIELD_Y0 + y * MM_PER_M) * k]


FINAL_CORNERS = [(0.0, FL), (FW, FL), (FW, 0.0), (0.0, 0.0)]


def expected(layout, to_final):
    out = []
    for m in layout["modules"]:
        if is_base(m):
            continue
        x, y = to_final(m["x"], m["y"])
        out.append({"id": m["id"], "type": FIVE[m["type"]], "x": round(x, 3), "y": round(y, 3)})
    return out


def homography(src, dst):
    a = []
    for (x, y), (u, v) in zip(src, dst):
        a.append([x, y, 1, 0, 0, 0, -u * x, -u * y, u])
        a.append([0, 0, 0, x, y, 1, -v * x, -v * y, v])
    a = np.array(a, float)
    h = np.linalg.solve(a[:, :8], a[:, 8])
    return np.append(h, 1).reshape(3, 3)


def apply_h(h, x, y):
    p = h @ np.array([x, y, 1.0])
    return [float(p[0] / p[2]), float(p[1] / p[2])]


def warp(sheet, h_sheet_to_photo, size, background, rng):
    """Samples the sheet (bilinear) through the inverse homography into a photo of `size`."""
    w, h = size
    inv = np.linalg.inv(h_sheet_to_photo)
    ys, xs = np.mgrid[0:h, 0:w].astype(float)
    den = inv[2, 0] * xs + inv[2, 1] * ys + inv[2, 2]
    sx = (inv[0, 0] * xs + inv[0, 1] * ys + inv[0, 2]) / den
    sy = (inv[1, 0] * xs + inv[1, 1] * ys + inv[1, 2]) / den
    sh, sw = sheet.shape[:2]
    inside = (sx >= 0) & (sx <= sw - 1) & (sy >= 0) & (sy <= sh - 1)
    sx, sy = np.clip(sx, 0, sw - 1.001), np.clip(sy, 0, sh - 1.001)
    x0, y0 = sx.astype(int), sy.astype(int)
    fx, fy = (sx - x0)[..., None], (sy - y0)[..., None]
    s = sheet.astype(float)
    top = s[y0, x0] * (1 - fx) + s[y0, x0 + 1] * fx
    bottom = s[y0 + 1, x0] * (1 - fx) + s[y0 + 1, x0 + 1] * fx
    img = top * (1 - fy) + bottom * fy
    grain = rng.normal(0, 6, (h, w, 1))
    table = np.array(background, float) * 255 + grain
    return np.where(inside[..., None], img, table)


def photo(layout, size, sheet_quad, light, blur, seed):
    """A phone photo: the sheet at `sheet_quad` (photo pixels of its TL, TR, BR, BL corners)."""
    rng = np.random.default_rng(seed)
    sheet, k = render_sheet(layout, 1400)
    sh, sw = sheet.shape[:2]
    hm = homography([(0, 0), (sw, 0), (sw, sh), (0, sh)], sheet_quad)
    img = warp(sheet, hm, size, (0.2, 0.1, 0.04), rng)
    w, h = size
    ys, xs = np.mgrid[0:h, 0:w].astype(float)
    lx, ly, lo, hi = light
    ramp = (xs / w - 0.5) * lx + (ys / h - 0.5) * ly
    shade = lo + (hi - lo) * (ramp - ramp.min()) / max(1e-9, ramp.max() - ramp.min())
    vignette = 1 - 0.12 * (((xs / w - 0.5) ** 2 + (ys / h - 0.5) ** 2) / 0.5)
    img = img * (shade * vignette)[..., None]
    img = img + rng.normal(0, 5, img.shape)
    pil = Image.fromarray(np.clip(img, 0, 255).astype(np.uint8)).filter(ImageFilter.GaussianBlur(blur))
    corners = [apply_h(hm, *sheet_px(k, x, y)) for x, y in FINAL_CORNERS]
    return pil, corners


def screenshot(layout):
    """A landscape app screenshot, the field sideways (snake side at the top, own base on the right)."""
    w, h, bar = 1600, 1040, 60
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(0.97, 0.97, 0.97)
    ctx.paint()
    ctx.set_source_rgb(0.1, 0.25, 0.3)
    ctx.rectangle(0, 0, w, bar)
    ctx.fill()
    text(ctx, "Plan · " + layout["nom"], 24, 40, 24, (1, 1, 1), True)
    s = 22 / (1.5 * 900 / w)  # a whole 22 px grid step on the grid search's 900 px copy
    ox, oy = (w - FL * s) / 2, bar + 20
    ctx.save()
    ctx.transform(cairo.Matrix(0, -s, s, 0, ox, oy + FW * s))
    draw_field(ctx, layout, False)
    ctx.restore()
    text(ctx, "TON DÉPART", ox + FL * s + 8, oy + FW * s / 2, 16, bold=True)
    to_px = lambda x, y: [ox + y * s, oy + (FW - x) * s]
    return Image.fromarray(surface_array(surface)), [to_px(x, y) for x, y in FINAL_CORNERS]


def save_png(img, path):
    img.convert("P", palette=Image.Palette.ADAPTIVE, colors=64).save(path, optimize=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=str(ROOT / "tests" / "workshop" / "plans"))
    ap.add_argument("--layouts", default=str(ROOT / "data" / "layouts.json"))
    args = ap.parse_args()
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    layouts = json.loads(pathlib.Path(args.layouts).read_text(encoding="utf-8"))["layouts"]
    same = lambda x, y: (x, y)
    half_turn = lambda x, y: (FW - (FW - x), FL - y)  # printed mirrored, then turned by the import
    entries = []

    def add(file, layout, kind, corners, to_final, **extra):
        entry = {"file": file, "layout": layout["id"], "nom": layout["nom"], "kind": kind,
                 "corners": [[round(c[0], 2), round(c[1], 2)] for c in corners],
                 "expected": expected(layout, to_final)}
        entry.update(extra)
        entries.append(entry)

    for n, layout in enumerate(layouts):
        base = layout["id"].removeprefix("official-")
        sheet, k = render_sheet(layout, 1800)
        save_png(Image.fromarray(sheet), out / f"{base}-clean.png")
        add(f"{base}-clean.png", layout, "clean", [sheet_px(k, x, y) for x, y in FINAL_CORNERS], same)

        flipped, k = render_sheet(layout, 1800, flip=True)
        save_png(Image.fromarray(flipped), out / f"{base}-mirrored.png")
        # Printed left for right; the import turns it half a turn, so the final bottom-left is the
        # drawn top-right corner.
        drawn = [sheet_px(k, FW - x, FL - y) for x, y in FINAL_CORNERS]
        add(f"{base}-mirrored.png", layout, "mirrored", drawn, half_turn)

        shot, corners = screenshot(layout)
        save_png(shot, out / f"{base}-screenshot.png")
        add(f"{base}-screenshot.png", layout, "screenshot", corners, same)

        # Two phone photos: portrait with a slight tilt, landscape with the sheet turned a quarter.
        j = 17 * n
        quad = [(95 + j % 23, 60 + j % 31), (820 - j % 19, 95), (860, 1150 - j % 29), (40 + j % 13, 1120)]
        pic, corners = photo(layout, (900, 1200), quad, (0.8, 0.6, 0.72, 1.04), 1.1, 100 + n)
        pic.save(out / f"{base}-photo-portrait.jpg", quality=70)
        add(f"{base}-photo-portrait.jpg", layout, "photo", corners, same)
        quad = [(80, 830 - j % 21), (70 + j % 17, 110), (1130, 70 + j % 11), (1150 - j % 27, 850)]
        pic, corners = photo(layout, (1200, 900), quad, (-0.7, 0.9, 0.7, 1.02), 1.4, 200 + n)
        pic.save(out / f"{base}-photo-landscape.jpg", quality=70)
        add(f"{base}-photo-landscape.jpg", layout, "photo", corners, same)

    # PDFs: one page per field, and one two-page file holding the first two fields.
    pt = 72 / 25.4
    longest = 1800
    kr = longest / (SHEET_H * pt) * pt  # rendered pixels per millimetre

    def pdf(name, pages):
        surface = cairo.PDFSurface(str(out / name), SHEET_W * pt, SHEET_H * pt)
        surface.set_metadata(cairo.PDF_METADATA_CREATE_DATE, "2026-01-01T00:00:00")
        ctx = cairo.Context(surface)
        ctx.scale(pt, pt)
        for i, layout in enumerate(pages):
            draw_sheet(ctx, layout)
            ctx.show_page()
            add(name, layout, "pdf", [sheet_px(kr, x, y) for x, y in FINAL_CORNERS], same, page=i,
                render_longest_side=longest)
        surface.finish()

    for layout in layouts:
        pdf(layout["id"].removeprefix("official-") + ".pdf", [layout])
    pdf("deux-terrains.pdf", layouts[:2])

    manifest = {"comment": "Written by tools/make_plans.py; corners bottom-left, bottom-right, top-right, "
                           "top-left of the field as it must come out (own base down, snake side right).",
                "plans": entries}
    (out / "manifest.json").write_text(json.dumps(manifest, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
