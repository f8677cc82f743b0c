#!/usr/bin/python3
"""Draws the waveform of a WAV file to a PNG, to look at what the game played.

Grey: the peak envelope; blue: the RMS over 10 ms; red ticks at the bottom: clipped samples
(|x| >= 0.999); amber bands: gaps of silence (below -60 dBFS for 50 ms or more); one grid line a
second. Prints the peak, the RMS, the clipped samples and the gaps.

    /usr/bin/python3 tools/draw_waveform.py in.wav out.png [--width 1600] [--height 360] [--from S] [--to S]
"""
import argparse
import struct

import numpy as np
from PIL import Image, ImageDraw


def read(path):
    """16-bit or 32-bit float WAV, plain or extensible (as OpenAL Soft's wave driver writes it)."""
    with open(path, "rb") as f:
        b = f.read()
    if b[:4] != b"RIFF" or b[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    at, fmt, data = 12, None, None
    while at + 8 <= len(b):
        cid, size = b[at:at + 4], struct.unpack("<I", b[at + 4:at + 8])[0]
        body = b[at + 8:at + 8 + size]
        if cid == b"fmt ":
            tag, ch, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, ch, rate, bits)
        elif cid == b"data":
            # A file still being written has no size yet: take the rest.
            data = body if size and at + 8 + size <= len(b) else b[at + 8:]
            break
        at += 8 + size + (size & 1)
    if not fmt or data is None:
        raise SystemExit(f"{path}: no audio")
    tag, ch, rate, bits = fmt
    if tag == 1 and bits == 16:
        x = np.frombuffer(data[: len(data) // 2 * 2], dtype="<i2").astype(np.float64) / 32768.0
    elif tag == 3 and bits == 32:
        x = np.frombuffer(data[: len(data) // 4 * 4], dtype="<f4").astype(np.float64)
    else:
        raise SystemExit(f"{path}: format {tag}/{bits} bits not read")
    x = x[: len(x) // ch * ch]
    return x.reshape(-1, ch).mean(axis=1), rate


def gaps(x, rate, floor_db=-60.0, min_s=0.05):
    win = max(1, int(rate * 0.01))
    n = len(x) // win
    if n == 0:
        return []
    level = np.sqrt(np.mean(x[: n * win].reshape(n, win) ** 2, axis=1) + 1e-20)
    quiet = 20 * np.log10(level) < floor_db
    out, start = [], None
    for i, q in enumerate(np.append(quiet, False)):
        if q and start is None:
            start = i
        elif not q and start is not None:
            if (i - start) * win >= min_s * rate:
                out.append((start * win / rate, i * win / rate))
            start = None
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("wav")
    ap.add_argument("png")
    ap.add_argument("--width", type=int, default=1600)
    ap.add_argument("--height", type=int, default=360)
    ap.add_argument("--from", dest="start", type=float, default=0.0)
    ap.add_argument("--to", dest="end", type=float, default=None)
    a = ap.parse_args()
    x, rate = read(a.wav)
    lo = int(a.start * rate)
    hi = len(x) if a.end is None else min(len(x), int(a.end * rate))
    x = x[lo:hi]
    w, h = a.width, a.height
    img = Image.new("RGB", (w, h), (250, 250, 246))
    d = ImageDraw.Draw(img)
    mid = h // 2
    seconds = len(x) / rate
    for s in range(int(seconds) + 1):
        px = int(s / max(seconds, 1e-9) * (w - 1))
        d.line([(px, 0), (px, h)], fill=(225, 225, 215))
        d.text((px + 2, 2), f"{a.start + s:.0f}s", fill=(140, 140, 130))
    for db in (-6, -20):
        y = mid * 10 ** (db / 20)
        d.line([(0, mid - y), (w, mid - y)], fill=(235, 220, 220))
        d.line([(0, mid + y), (w, mid + y)], fill=(235, 220, 220))
    for g0, g1 in gaps(x, rate):
        d.rectangle([int(g0 / seconds * w), h - 14, int(g1 / seconds * w), h - 8], fill=(240, 170, 40))
    edges = np.linspace(0, len(x), w + 1).astype(int)
    for px in range(w):
        seg = x[edges[px]: max(edges[px] + 1, edges[px + 1])]
        if len(seg) == 0:
            continue
        top, bot = seg.max(), seg.min()
        d.line([(px, mid - top * mid), (px, mid - bot * mid)], fill=(150, 150, 150))
        rms = np.sqrt(np.mean(seg ** 2))
        d.line([(px, mid - rms * mid), (px, mid + rms * mid)], fill=(40, 90, 170))
        if np.any(np.abs(seg) >= 0.999):
            d.line([(px, h - 6), (px, h)], fill=(220, 30, 30))
    d.line([(0, mid), (w, mid)], fill=(90, 90, 90))
    img.save(a.png)
    peak = float(np.max(np.abs(x))) if len(x) else 0.0
    rms = float(np.sqrt(np.mean(x ** 2))) if len(x) else 0.0
    clipped = int(np.sum(np.abs(x) >= 0.999))
    print(f"{a.wav}: {seconds:.2f} s, peak {20 * np.log10(max(peak, 1e-9)):.1f} dBFS, "
          f"RMS {20 * np.log10(max(rms, 1e-9)):.1f} dBFS, clipped {clipped}, "
          f"silent gaps {[(round(g0 + a.start, 2), round(g1 + a.start, 2)) for g0, g1 in gaps(x, rate)]}")


if __name__ == "__main__":
    main()
