#!/bin/sh
# Re-makes everything derived from the official fields' drawn plans, in order:
#   1. data/layouts.json from tools/make_layouts.py (the fields as they stand);
#   2. the drawn test plans and their manifest (tools/make_plans.py, system Python with cairo, PIL, numpy);
#   3. data/layout-import-calibration.json: each field's clean plan read by plan_probe as the workshop's
#      automatic import reads it (known plans off): its plan fingerprint and the obstacle centres found;
#   4. data/layouts.json again, now carrying those fingerprints as confirmed references.
# Run from anywhere after any change to the fields:  tools/author_plans.sh [BUILD_DIR]   (default build/)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cd "$root"
/usr/bin/python3 tools/make_layouts.py
/usr/bin/python3 tools/make_plans.py
cmake --build "$build" -j4 --target plan_probe
/usr/bin/python3 - "$build/workshop/plan/plan_probe" <<'PY'
import json, pathlib, subprocess, sys
probe = sys.argv[1]
plans = pathlib.Path("tests/workshop/plans")
manifest = json.loads((plans / "manifest.json").read_text(encoding="utf-8"))
calibration = {}
for entry in manifest["plans"]:
    if entry["kind"] != "clean":
        continue
    out = json.loads(subprocess.run([probe, str(plans / entry["file"]), "--no-known"], check=True,
                                    capture_output=True, text=True).stdout)
    det = out["detection"]
    if out["rule"] != "grid" or not det["orientation_certain"]:
        sys.exit(f"{entry['file']}: framed by {out['rule']!r}, side {out['best_side']}")
    centres = [m.get("detected_center", [m["x"], m["y"]]) for m in det["modules"]]
    calibration[entry["layout"]] = {
        "reference_fingerprint": det["image_fingerprint"],
        "detected_centers": [[round(x, 4), round(y, 4)] for x, y in centres],
    }
    print(f"{entry['file']}: {len(centres)} obstacles, expected {len(entry['expected'])}")
pathlib.Path("data/layout-import-calibration.json").write_text(
    json.dumps(calibration, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
PY
/usr/bin/python3 tools/make_layouts.py
