#!/usr/bin/python3
"""Makes every effect and voice line of tools/audio_manifest.json.

Effects are synthesised with sox; voices are spoken by espeak-ng (French) and shaped by sox
(a shout on the field, a radio band for position calls, the referee's announcement).
Every file is mono, 16-bit, 22 050 Hz, trimmed and peak-normalised below full scale.

    /usr/bin/python3 tools/make_sounds.py [--out DIR] [--only KEY,KEY]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATE = 22050
FMT = ["-r", str(RATE), "-c", "1", "-b", "16"]


def sox(*args):
    # -R: repeatable noise, so the committed files are reproducible.
    subprocess.run(["sox", "-R", *args], check=True)


def synth(path, seconds, *effects):
    sox("-n", *FMT, path, "synth", str(seconds), *effects)


def mix(out, parts, *effects):
    """parts: list of (file, delay seconds, volume)."""
    args = ["-m"]
    for f, delay, vol in parts:
        args += ["-v", str(vol), f"|sox {f} -p pad {delay}"]
    sox(*args, *FMT, out, *effects)


def finish(src, dst, peak_db=-1.0, *effects):
    sox(src, *FMT, dst, *effects, "norm", str(peak_db))


# ---- effects ---------------------------------------------------------------------------------

def effect(name, dst, tmp):
    t = lambda n: os.path.join(tmp, n + ".wav")
    if name == "clic":
        synth(t("a"), 0.03, "sine", "2400", "fade", "h", "0", "0.03", "0.027")
        synth(t("b"), 0.008, "whitenoise", "highpass", "3000", "fade", "0", "0.008", "0.007")
        mix(t("m"), [(t("a"), 0, 0.7), (t("b"), 0, 0.5)], "highpass", "600")
        finish(t("m"), dst, -4)
    elif name == "tir":
        # A marker shot: a soft pneumatic "thup" - low thump, puff of air, tiny crack.
        synth(t("thump"), 0.12, "sine", "140-55", "fade", "p", "0.002", "0.12", "0.1")
        synth(t("air"), 0.16, "pinknoise", "lowpass", "1800", "fade", "p", "0.003", "0.16", "0.14")
        synth(t("crack"), 0.015, "whitenoise", "highpass", "2500", "fade", "0", "0.015", "0.013")
        mix(t("m"), [(t("thump"), 0, 0.9), (t("air"), 0.004, 0.6), (t("crack"), 0, 0.35)])
        finish(t("m"), dst, -2)
    elif name == "impact":
        # A paintball breaking: a wet splat.
        synth(t("body"), 0.22, "brownnoise", "lowpass", "900", "fade", "q", "0.002", "0.22", "0.2")
        synth(t("snap"), 0.04, "pinknoise", "bandpass", "1400", "400", "fade", "0", "0.04", "0.035")
        synth(t("drop"), 0.09, "sine", "320-120", "fade", "p", "0", "0.09", "0.08")
        mix(t("m"), [(t("body"), 0, 0.8), (t("snap"), 0, 0.6), (t("drop"), 0.01, 0.4)])
        finish(t("m"), dst, -3)
    elif name == "loader_empty":
        # The loader rattling empty: a handful of plastic clicks.
        synth(t("c"), 0.02, "whitenoise", "bandpass", "2600", "900", "fade", "0", "0.02", "0.018")
        parts = [(t("c"), d, v) for d, v in [(0, 0.9), (0.055, 0.7), (0.12, 0.8), (0.165, 0.55),
                                              (0.23, 0.65), (0.31, 0.4)]]
        mix(t("m"), parts)
        finish(t("m"), dst, -3)
    elif name == "bip":
        synth(t("m"), 0.12, "sine", "1500", "fade", "0.005", "0.12", "0.03")
        finish(t("m"), dst, -5)
    elif name == "countdown_beep":
        synth(t("a"), 0.2, "sine", "880", "fade", "0.005", "0.2", "0.06")
        synth(t("b"), 0.2, "sine", "1760", "fade", "0.005", "0.2", "0.06")
        mix(t("m"), [(t("a"), 0, 0.8), (t("b"), 0, 0.25)])
        finish(t("m"), dst, -3)
    elif name == "start_beep":
        synth(t("a"), 0.5, "sine", "1320", "fade", "0.005", "0.5", "0.18")
        synth(t("b"), 0.5, "sine", "2640", "fade", "0.005", "0.5", "0.18")
        mix(t("m"), [(t("a"), 0, 0.8), (t("b"), 0, 0.2)])
        finish(t("m"), dst, -2)
    elif name == "depart":
        # A power starts: a rising sweep.
        synth(t("a"), 0.4, "sine", "300-1800", "fade", "h", "0.01", "0.4", "0.15")
        synth(t("b"), 0.4, "square", "300-1800", "lowpass", "2500", "fade", "h", "0.01", "0.4", "0.15")
        mix(t("m"), [(t("a"), 0, 0.8), (t("b"), 0, 0.15)])
        finish(t("m"), dst, -3)
    elif name == "buzzer":
        # Two detuned saws and a square an octave down: the field's end-of-point horn.
        synth(t("a"), 0.9, "sawtooth", "196", "lowpass", "2200", "fade", "0.01", "0.9", "0.08")
        synth(t("b"), 0.9, "sawtooth", "203", "lowpass", "2200", "fade", "0.01", "0.9", "0.08")
        synth(t("c"), 0.9, "square", "98", "lowpass", "1200", "fade", "0.01", "0.9", "0.08")
        mix(t("m"), [(t("a"), 0, 0.5), (t("b"), 0, 0.5), (t("c"), 0, 0.3)])
        finish(t("m"), dst, -3)
    elif name == "victoire":
        # A rising major arpeggio, the last note held.
        notes = [(523.25, 0.0, 0.3), (659.25, 0.12, 0.3), (783.99, 0.24, 0.3), (1046.5, 0.36, 0.75)]
        parts = []
        for i, (f, at, ln) in enumerate(notes):
            synth(t(f"n{i}"), ln, "pluck", str(f), "fade", "0.003", str(ln), str(ln * 0.6))
            synth(t(f"s{i}"), ln, "triangle", str(f), "fade", "0.01", str(ln), str(ln * 0.7))
            parts += [(t(f"n{i}"), at, 0.6), (t(f"s{i}"), at, 0.3)]
        mix(t("m"), parts, "reverb", "20", "50", "40")
        finish(t("m"), dst, -2)
    else:
        raise SystemExit(f"no recipe for the effect {name}")


# ---- voices ----------------------------------------------------------------------------------

STYLE = {
    # A player shouting on the field: higher, faster, a little grit and room.
    "shout": ["highpass", "140", "overdrive", "6", "20", "compand", "0.005,0.12", "-70,-70,-40,-16,0,-6", "-5",
              "equalizer", "2500", "1q", "4", "reverb", "12", "40", "25"],
    # Position calls over the team radio: a narrow band, some distortion.
    "radio": ["sinc", "380-3200", "overdrive", "12", "15", "compand", "0.003,0.08",
              "-70,-70,-35,-14,0,-5", "-5", "equalizer", "1800", "1q", "5"],
    # The referee over the field's speakers: lower, with the stadium's echo.
    "announce": ["highpass", "90", "compand", "0.01,0.2", "-70,-70,-35,-15,0,-7", "-5", "reverb", "30", "50", "55",
                 "20", "0", "4"],
}


def voice(line, recipe, dst, tmp):
    raw = os.path.join(tmp, "raw.wav")
    text = line.replace("’", "'")
    variant = {"shout": "fr+m3", "radio": "fr+m4", "announce": "fr+m1"}[recipe["style"]]
    subprocess.run(["espeak-ng", "-v", variant, "-s", str(recipe.get("speed", 170)), "-p",
                    str(recipe.get("pitch", 50)), "-a", "180", "-w", raw, text], check=True)
    shaped = os.path.join(tmp, "shaped.wav")
    # Trim the silence around the words, shape, keep a short tail for the echo.
    sox(raw, *FMT, shaped, "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%",
        "reverse", "pad", "0.01", "0.12", "gain", "-8", *STYLE[recipe["style"]])
    finish(shaped, dst, -1.5, "fade", "0.005", "-0", "0.06")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--only", default="")
    a = ap.parse_args()
    manifest = json.load(open(os.path.join(ROOT, "tools", "audio_manifest.json"), encoding="utf-8"))
    only = set(filter(None, a.only.split(",")))
    os.makedirs(a.out, exist_ok=True)
    for s in manifest["sounds"]:
        if only and s["key"] not in only:
            continue
        dst = os.path.join(a.out, os.path.basename(s["file"]))
        with tempfile.TemporaryDirectory() as tmp:
            if s["recipe"]["kind"] == "voice":
                voice(s["line"], s["recipe"], dst, tmp)
            else:
                effect(s["recipe"]["name"], dst, tmp)
        print(s["key"], "->", os.path.relpath(dst, ROOT), file=sys.stderr)


if __name__ == "__main__":
    main()
