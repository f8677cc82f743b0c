#!/usr/bin/env python3
"""Two builds of a Google Benchmark binary side by side, by hand (not part of ctest).

Runs BEFORE and AFTER alternately (the machine is shared: alternating spreads its drift over
both), then prints each benchmark's CPU time per iteration in both, their ratio (after / before)
and the counters both report.

    bench/online/compare_benches.py OLD/velkora_room_bench build/bench/online/velkora_room_bench \
        --filter 'BM_RoomSimulatedSecond|BM_RoomFrame' --rounds 2
"""
import argparse
import json
import subprocess
import sys


def run(binary, pattern):
    out = subprocess.run([binary, f"--benchmark_filter={pattern}", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    return {b["name"]: b for b in json.loads(out)["benchmarks"] if b.get("run_type", "iteration") == "iteration"}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--filter", default=".")
    ap.add_argument("--rounds", type=int, default=2)
    args = ap.parse_args()
    results = {"before": [], "after": []}
    for _ in range(max(1, args.rounds)):
        results["before"].append(run(args.before, args.filter))
        results["after"].append(run(args.after, args.filter))
    names = [n for n in results["after"][0] if n in results["before"][0]]
    if not names:
        print("no benchmark in common", file=sys.stderr)
        return 1
    skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
            "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index",
            "aggregate_name", "aggregate_unit", "error_occurred", "error_message"}
    for n in names:
        unit = results["after"][0][n]["time_unit"]
        before = [r[n]["cpu_time"] for r in results["before"] if n in r]
        after = [r[n]["cpu_time"] for r in results["after"] if n in r]
        b, a = min(before), min(after)
        print(f"{n}\n  cpu per iteration ({unit}): before {' / '.join(f'{x:.4g}' for x in before)}"
              f"  after {' / '.join(f'{x:.4g}' for x in after)}  ratio {a / b:.3f} (best of each)")
        counters = [k for k in results["after"][0][n] if k not in skip and k in results["before"][0][n]]
        for k in counters:
            x, y = results["before"][0][n][k], results["after"][0][n][k]
            if isinstance(x, (int, float)) and isinstance(y, (int, float)):
                ratio = f"  ratio {y / x:.3f}" if x else ""
                print(f"  {k}: before {x:.6g}  after {y:.6g}{ratio}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
