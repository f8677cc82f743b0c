#!/usr/bin/python3
"""Writes the six menu music tracks of tools/audio_manifest.json.

Each context gets a MIDI file written here (its own tempo, key, General MIDI instruments and
drum groove), rendered by fluidsynth with the fluid-soundfont-gm bank, mixed to mono, cut to
whole bars, and the tail that rings past the last bar is folded onto the head, so that the track
loops without a seam. "home" is written as a WAV, the others as Ogg Vorbis (oggenc -q 3).

    /usr/bin/python3 tools/make_music.py [--out DIR] [--only home,shop] [--keep-midi DIR]
"""
import argparse
import json
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATE = 22050
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
TPQ = 480  # ticks per quarter note
PEAK_DB = -3.0

MODES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
}

# General MIDI drum notes.
KICK, SNARE, CLAP, RIM, HAT, OPEN_HAT, PEDAL_HAT, RIDE, CRASH, TOM_LO, TOM_HI, SHAKER, TAMB = (
    36, 38, 39, 37, 42, 46, 44, 51, 49, 45, 50, 70, 54)


# ---- a minimal MIDI file writer ----------------------------------------------------------------

def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track_chunk(events):
    """events: list of (tick, bytes); sorted here, note-offs before note-ons at one tick."""
    events.sort(key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80))
    data, last = bytearray(), 0
    for tick, msg in events:
        data += vlq(tick - last) + msg
        last = tick
    data += vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def write_midi(path, tempo, tracks):
    tempo_us = int(round(60_000_000 / tempo))
    meta = [(0, b"\xff\x51\x03" + tempo_us.to_bytes(3, "big")), (0, b"\xff\x58\x04\x04\x02\x18\x08")]
    chunks = [track_chunk(meta)] + [track_chunk(t) for t in tracks]
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), TPQ))
        for c in chunks:
            f.write(c)


class Voice:
    def __init__(self, channel, program=None, volume=100, pan=64, reverb=40):
        self.ch = channel
        self.ev = []
        if program is not None:
            self.ev.append((0, bytes([0xC0 | channel, program])))
        for cc, v in ((7, volume), (10, pan), (91, reverb)):
            self.ev.append((0, bytes([0xB0 | channel, cc, v])))

    def note(self, start, length, pitch, vel):
        pitch = max(0, min(127, pitch))
        self.ev.append((start, bytes([0x90 | self.ch, pitch, max(1, min(127, vel))])))
        self.ev.append((start + max(1, length), bytes([0x80 | self.ch, pitch, 0])))


# ---- composition -------------------------------------------------------------------------------

def chord(scale, root, degree, size=3):
    notes = []
    for i in range(size):
        step = degree + 2 * i
        notes.append(root + scale[step % 7] + 12 * (step // 7))
    return notes


def compose(track):
    rnd = random.Random(track["context"])
    scale = MODES[track["mode"]]
    root = track["root"]
    bars = track["bars"]
    bar = 4 * TPQ
    e8 = TPQ // 2
    lead = Voice(0, track["lead"], 96, 70, 50)
    pad = Voice(1, track["pad"], 70, 50, 70)
    bass = Voice(2, track["bass"], 100, 64, 20)
    drums = Voice(9, None, 90, 64, 30)
    prog = track["progression"]
    style = track["drums"]
    # The lead's range: an octave above the root and the next one.
    pool = [root + 12 + scale[i % 7] + 12 * (i // 7) for i in range(-2, 12)]
    pos = pool.index(root + 12)
    # One rhythm cell per pair of bars, repeated, so the tune has a shape a player remembers.
    cells = []
    for _ in range(2):
        cell = [rnd.random() < 0.72 for _ in range(8)]
        cell[0] = True
        cells.append(cell)
    for b in range(bars):
        t0 = b * bar
        degree = prog[b % len(prog)]
        tones = chord(scale, root, degree)
        # Pad: the chord held over the bar (a fourth note from the second half on).
        for n in tones:
            pad.note(t0, bar - 10, n, 56)
        # Bass.
        low = root - 24 + scale[degree % 7] + (12 if scale[degree % 7] > 7 else 0)
        if style in ("electro", "stadium"):
            for k in range(8):
                bass.note(t0 + k * e8, e8 - 20, low + (12 if k % 2 else 0), 92 if k % 2 == 0 else 74)
        elif style == "swing":
            walk = [low, low + scale[2] - scale[0], low + 7, low + 12 - 1 if b % 2 else low + 9]
            for k, n in enumerate(walk):
                bass.note(t0 + k * TPQ, TPQ - 30, n, 88)
        else:
            bass.note(t0, TPQ * 2 - 30, low, 96)
            bass.note(t0 + 2 * TPQ, TPQ - 30, low + 7, 84)
            bass.note(t0 + 3 * TPQ + e8, e8 - 20, low + 12, 76)
        # Lead: chord tones on the beats, scale steps between, resolving on the last bar.
        cell = cells[(b // 2) % 2]
        for k in range(8):
            if not cell[k] or (b == bars - 1 and k > 4):
                continue
            on_beat = k % 2 == 0
            if on_beat:
                cands = [i for i, p in enumerate(pool) if p % 12 in {t % 12 for t in tones}]
                pos = min(cands, key=lambda i: abs(i - pos) + rnd.random() * 2)
            else:
                pos = max(0, min(len(pool) - 1, pos + rnd.choice([-1, -1, 1, 1, 2, -2])))
            length = e8 * (3 if (k == 6 and not cell[7]) else 1) - 30
            lead.note(t0 + k * e8, length, pool[pos], 92 if on_beat else 78)
        if b == bars - 1:
            lead.note(t0 + 5 * e8, 3 * e8 - 40, root + 12, 88)
        # Drums.
        for k in range(8):
            t = t0 + k * e8
            beat = k // 2
            if style == "pop":
                if k in (0, 4, 5):
                    drums.note(t, 60, KICK, 100)
                if k in (2, 6):
                    drums.note(t, 60, SNARE, 92)
                drums.note(t, 40, HAT, 70 if k % 2 else 84)
            elif style == "stadium":
                if k % 2 == 0:
                    drums.note(t, 60, KICK, 108)
                if k in (2, 6):
                    drums.note(t, 60, SNARE, 104)
                    drums.note(t, 60, CLAP, 80)
                if k == 0 and b % 4 == 0:
                    drums.note(t, 200, CRASH, 96)
                if b % 4 == 3 and k >= 6:
                    drums.note(t, 60, TOM_HI if k == 6 else TOM_LO, 100)
                drums.note(t, 40, HAT, 66)
            elif style == "light":
                if k in (0, 5):
                    drums.note(t, 60, KICK, 84)
                if k in (2, 6):
                    drums.note(t, 60, RIM, 80)
                drums.note(t, 40, SHAKER, 60 if k % 2 else 74)
            elif style == "electro":
                if k % 2 == 0:
                    drums.note(t, 60, KICK, 112)
                else:
                    drums.note(t, 60, OPEN_HAT, 72)
                if k in (2, 6):
                    drums.note(t, 60, CLAP, 96)
                drums.note(t, 30, HAT, 58)
            elif style == "swing":
                # Swung eighths on the ride: the off-beat lands two thirds into the beat.
                swing = beat * TPQ + (TPQ * 2 // 3 if k % 2 else 0)
                if k % 2 == 0 or beat in (1, 3):
                    drums.note(t0 + swing, 60, RIDE, 70 if k % 2 else 82)
                if k in (2, 6):
                    drums.note(t, 60, PEDAL_HAT, 70)
                if k == 0:
                    drums.note(t, 60, KICK, 70)
            elif style == "soft":
                drums.note(t, 40, SHAKER, 50 if k % 2 else 62)
                if k == 4:
                    drums.note(t, 60, TAMB, 50)
                if k == 0:
                    drums.note(t, 60, KICK, 60)
    return [lead.ev, pad.ev, bass.ev, drums.ev], bars * bar


# ---- render, cut and fold ----------------------------------------------------------------------

def read_wav(path):
    with wave.open(path, "rb") as w:
        ch, width, rate, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        data = np.frombuffer(w.readframes(n), dtype="<i2").astype(np.float64) / 32768.0
    assert width == 2 and rate == RATE, (width, rate)
    return data.reshape(-1, ch).mean(axis=1)


def write_wav(path, x):
    pcm = np.clip(np.round(x * 32767.0), -32767, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def make_track(track, out_dir, tmp, keep_midi=None):
    tracks, ticks = compose(track)
    mid = os.path.join(keep_midi or tmp, f"{track['context']}.mid")
    write_midi(mid, track["tempo"], tracks)
    rendered = os.path.join(tmp, "render.wav")
    subprocess.run(["fluidsynth", "-ni", "-q", "-r", str(RATE), "-g", "0.6", "-T", "wav", "-O", "s16", "-F",
                    rendered, SOUNDFONT, mid], check=True, stdout=subprocess.DEVNULL)
    x = read_wav(rendered)
    loop = int(round(ticks / TPQ * 60.0 / track["tempo"] * RATE))
    if len(x) < loop:
        x = np.concatenate([x, np.zeros(loop - len(x))])
    head, tail = x[:loop].copy(), x[loop:]
    # The ring past the last bar continues over the first bars when the track loops.
    while len(tail):
        n = min(len(tail), loop)
        head[:n] += tail[:n]
        tail = tail[n:]
    head *= 10 ** (PEAK_DB / 20.0) / max(1e-9, np.max(np.abs(head)))
    dst = os.path.join(out_dir, os.path.basename(track["file"]))
    if dst.endswith(".wav"):
        write_wav(dst, head)
    else:
        mono = os.path.join(tmp, "mono.wav")
        write_wav(mono, head)
        # A fixed stream serial (oggenc draws one at random), so the file is the same every run.
        serial = str(sum(track["context"].encode()) * 7919)
        subprocess.run(["oggenc", "-Q", "-q", "3", "-s", serial, "-o", dst, mono], check=True)
    print(f"{track['context']}: {loop / RATE:.2f} s -> {os.path.relpath(dst, ROOT)}", file=sys.stderr)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--only", default="")
    ap.add_argument("--keep-midi", default=None)
    a = ap.parse_args()
    manifest = json.load(open(os.path.join(ROOT, "tools", "audio_manifest.json"), encoding="utf-8"))
    only = set(filter(None, a.only.split(",")))
    os.makedirs(a.out, exist_ok=True)
    for track in manifest["music"]:
        if only and track["context"] not in only:
            continue
        with tempfile.TemporaryDirectory() as tmp:
            make_track(track, a.out, tmp, a.keep_midi)


if __name__ == "__main__":
    main()
