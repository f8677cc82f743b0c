#!/usr/bin/env python3
"""Writes the daily screen's badges into shell/icons/: the gift box (gift.svg) and the green
check mark (claimed.svg), 64 x 64. Re-run after a change; the outputs are committed."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "shell", "icons")

INK = "#18354b"
GOLD = "#ffd047"
CORAL = "#ef8b46"
GREEN = "#2a9d8f"


def gift():
    # A box with its lid, a ribbon across both and a two-loop bow.
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <rect x="10" y="30" width="44" height="28" rx="4" fill="{GOLD}" stroke="{INK}" stroke-width="3"/>
  <rect x="6" y="20" width="52" height="12" rx="4" fill="{GOLD}" stroke="{INK}" stroke-width="3"/>
  <rect x="27" y="20" width="10" height="38" fill="{CORAL}" stroke="{INK}" stroke-width="3"/>
  <path d="M32 20 C24 6 12 10 16 17 C18 20 26 20 32 20 Z" fill="{CORAL}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>
  <path d="M32 20 C40 6 52 10 48 17 C46 20 38 20 32 20 Z" fill="{CORAL}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>
</svg>
"""


def claimed():
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <circle cx="32" cy="32" r="28" fill="{GREEN}" stroke="#1d6f65" stroke-width="3"/>
  <path d="M18 33 L28 43 L47 22" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>
</svg>
"""


def main():
    for name, text in (("gift.svg", gift()), ("claimed.svg", claimed())):
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
