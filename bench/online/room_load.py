#!/usr/bin/env python3
"""Load run of the room server, by hand (not part of ctest).

Starts N room processes (`velkora --room=FILE`, reliable UDP on 127.0.0.1) by batches, two light
test coaches per room (one coach process per group of rooms, started as soon as its rooms are
ready, so that no room waits for its coaches), lets them play, then measures one window that is
the same for every coach process: the window opens when the script creates a start file. It
reports how many rooms kept their frames on time, with the rooms' CPU and memory. The coaches
take each room's runs of datagrams whole (UDP GRO) and cut them themselves, so that the loopback
receive, which Linux runs in the sender's system call, is not charged to the rooms.

    bench/online/room_load.py --build build --rooms 500 --seconds 20
    bench/online/room_load.py --rooms 1500 --seconds 30 --coach-poll-ms 10 --min-free-gb 4

Bounded: at most 2,000 rooms, 120 s of measurement and 300 s of start-up; it stops starting rooms
when less memory than --min-free-gb is left; every process it started is stopped by its id at
the end. Nothing leaves 127.0.0.1.
"""
import argparse
import hashlib
import json
import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

MAX_ROOMS = 2000
MAX_SECONDS = 120
MAX_START_SECONDS = 300
BATCH = 25


def free_udp(port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        s.bind(("127.0.0.1", port))
        return True
    except OSError:
        return False
    finally:
        s.close()


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return 0.0


def memory_kb(pid):
    rss = pss = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Rss:"):
                    rss = int(line.split()[1])
                elif line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return rss, pss


def available_kb():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1])
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--rooms", type=int, default=100)
    ap.add_argument("--seconds", type=float, default=20)
    ap.add_argument("--warmup", type=float, default=8, help="seconds between the last room's start and the window")
    ap.add_argument("--group", type=int, default=100, help="rooms per coach process")
    ap.add_argument("--coach-poll-ms", type=float, default=1, help="a coach process's pause between turns")
    ap.add_argument("--coach-decode-every", type=int, default=20, help="a coach reads one frame in this many in full")
    ap.add_argument("--min-free-gb", type=float, default=2)
    # Above the usual ephemeral range (32768-60999), where the coaches' own sockets could take a
    # room's port between its check and its start.
    ap.add_argument("--base-port", type=int, default=61000)
    ap.add_argument("--room-cpus", default="", help="taskset list for the rooms, e.g. 0-7")
    ap.add_argument("--coach-cpus", default="", help="taskset list for the coaches, e.g. 8-14")
    args = ap.parse_args()
    rooms = min(args.rooms, MAX_ROOMS)
    seconds = min(args.seconds, MAX_SECONDS)
    src = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    exe = os.path.join(args.build, "app", "velkora")
    coach = os.path.join(args.build, "tests", "online", "velkora_test_coach")
    layout = json.load(open(os.path.join(src, "data", "layouts.json")))["layouts"][0]
    cat = json.load(open(os.path.join(src, "data", "catalogue.json")))
    work = tempfile.mkdtemp(prefix="velkora-load-")
    start_file = os.path.join(work, "start")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    room_pin = ["taskset", "-c", args.room_cpus] if args.room_cpus else []
    coach_pin = ["taskset", "-c", args.coach_cpus] if args.coach_cpus else []

    children = []
    try:
        room_procs = []
        coach_procs = []  # (process, plan, result file)
        group = []
        port = args.base_port
        t_begin = time.time()
        stop_reason = ""

        def start_coaches(plan):
            k = len(coach_procs)
            pf = os.path.join(work, f"plan{k}.json")
            json.dump(plan, open(pf, "w"))
            out = os.path.join(work, f"result{k}.json")
            c = subprocess.Popen(coach_pin + [coach, f"--load={pf}", f"--seconds={seconds}",
                                              f"--start-file={start_file}", f"--poll-ms={args.coach_poll_ms}",
                                              f"--decode-every={args.coach_decode_every}",
                                              f"--wait={MAX_START_SECONDS + args.warmup + 60}", "--linger=15", f"--out={out}"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            children.append(c)
            coach_procs.append((c, plan, out))

        started = 0
        while started < rooms:
            # A batch of rooms on free ports; each must print its ready line before the next batch.
            pending = []
            for _ in range(min(BATCH, rooms - started)):
                i = started
                started += 1
                while not free_udp(port):
                    port += 1
                tickets = [secrets.token_hex(16), secrets.token_hex(16)]
                seats = []
                for t in range(2):
                    seats.append({"team": t, "ticket_hash": hashlib.sha256(tickets[t].encode()).hexdigest(),
                                  "ravu": {"ids": cat["starter"][2 * t:2 * t + 5], "name": f"Club {i}-{t}",
                                           "outfit": {"kit": "21b9ab", "mask": "243d50", "marker": "243d50"}}})
                path = os.path.join(work, f"room{i}.json")
                json.dump({"layout": layout, "players": seats, "race_to": 4, "port": port}, open(path, "w"))
                p = subprocess.Popen(room_pin + [exe, f"--room={path}"], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env)
                children.append(p)
                pending.append((i, p, port, tickets))
                port += 1
            for j, q, qport, qtickets in pending:
                line = q.stdout.readline().decode().strip()
                if line != "Velkora Game dedicated room ready":
                    print(f"room {j} did not start: {line!r}", file=sys.stderr)
                    continue
                room_procs.append(q)
                for t in range(2):
                    group.append({"port": qport, "ticket": qtickets[t], "room": len(room_procs) - 1})
            if len(group) >= 2 * args.group:
                start_coaches(group)
                group = []
            if available_kb() < args.min_free_gb * 1024 * 1024:
                stop_reason = f"stopped starting: less than {args.min_free_gb} GB of memory left"
                break
            if time.time() - t_begin > MAX_START_SECONDS:
                stop_reason = f"stopped starting: start-up past {MAX_START_SECONDS} s"
                break
        if group:
            start_coaches(group)
        n = len(room_procs)
        startup = time.time() - t_begin
        print(f"{n} rooms started in {startup:.0f} s {stop_reason}", flush=True)

        time.sleep(args.warmup)
        open(start_file, "w").close()
        cpu0 = [cpu_seconds(p.pid) for p in room_procs]
        coach_cpu0 = [cpu_seconds(c.pid) for c, _, _ in coach_procs]
        t0 = time.time()
        time.sleep(seconds / 2)
        mem = [memory_kb(p.pid) for p in room_procs]
        alive = sum(1 for p in room_procs if p.poll() is None)
        time.sleep(seconds / 2)
        window = time.time() - t0
        cpu1 = [cpu_seconds(p.pid) for p in room_procs]
        coach_cpu1 = [cpu_seconds(c.pid) for c, _, _ in coach_procs]
        load = os.getloadavg()
        for c, _, _ in coach_procs:
            c.wait(timeout=seconds + 90)

        # Per room: both coaches joined, at least 95 % of the expected frames, 99 % of the gaps
        # within two frame periods.
        per_room = {}
        for c, plan, out in coach_procs:
            try:
                results = json.load(open(out))
            except (OSError, ValueError):
                results = []
            for entry, r in zip(plan, results):
                per_room.setdefault(entry["room"], []).append(r)
        expected = 20 * seconds

        def kept(r):
            return r["joined"] and r.get("measured", True) and not r.get("failed_in_window", r["failed"]) \
                and r["frames"] >= 0.95 * expected

        on_time = playable = 0
        frames, worst_p99, p95s = [], [], []
        for i in range(n):
            rs = per_room.get(i, [])
            on_time += 1 if len(rs) == 2 and all(kept(r) and r["p99_gap"] <= 0.1 for r in rs) else 0
            # Playable: every frame period covered, no hitch longer than 250 ms.
            playable += 1 if len(rs) == 2 and all(kept(r) and r["gaps_over_250ms"] == 0 for r in rs) else 0
            for r in rs:
                frames.append(r["frames"])
                worst_p99.append(r["p99_gap"])
                p95s.append(r["p95_gap"])
        room_cpu = [(b - a) / window for a, b in zip(cpu0, cpu1)]
        coach_cpu = sum(b - a for a, b in zip(coach_cpu0, coach_cpu1)) / window
        frames.sort()
        worst_p99.sort()
        p95s.sort()
        summary = {
            "rooms": n,
            "startup_s": round(startup, 1),
            "coach_processes": len(coach_procs),
            "rooms_alive_mid_window": alive,
            "rooms_on_time": on_time,
            "rooms_playable": playable,
            "window_s": round(window, 1),
            "frames_per_coach_min": frames[0] if frames else 0,
            "frames_per_coach_median": frames[len(frames) // 2] if frames else 0,
            "frames_expected": expected,
            "p99_gap_median_s": round(worst_p99[len(worst_p99) // 2], 4) if worst_p99 else 0,
            "p95_gap_median_s": round(p95s[len(p95s) // 2], 4) if p95s else 0,
            "p99_gap_worst_s": round(worst_p99[-1], 4) if worst_p99 else 0,
            "room_cpu_mean_percent": round(100 * sum(room_cpu) / max(1, n), 3),
            "rooms_cpu_total_cores": round(sum(room_cpu), 2),
            "coaches_cpu_total_cores": round(coach_cpu, 2),
            "room_rss_mean_mb": round(sum(m[0] for m in mem) / max(1, n) / 1024, 1),
            "room_pss_mean_mb": round(sum(m[1] for m in mem) / max(1, n) / 1024, 1),
            "load_average_at_window_end": load,
        }
        print(json.dumps(summary, indent=1))
        if os.environ.get("VELKORA_LOAD_DETAIL"):
            for i in range(n):
                print(i, room_procs[i].poll(), per_room.get(i))
    finally:
        for p in children:
            if p.poll() is None:
                p.send_signal(signal.SIGKILL)
        for p in children:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        # Room files, plans and results go with the run.
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
