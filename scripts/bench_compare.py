#!/usr/bin/env python3
"""Prints each benchmark's processor time at a base commit and at the working tree, and their
ratio, from the JSON files Google Benchmark wrote: <program>.base.json and <program>.here.json,
or one file per process run, <program>.base.<n>.json and <program>.here.<n>.json.

    bench_compare.py BASE RESULTS_FOLDER PROGRAM...

A benchmark run with repetitions is taken by its "min" aggregate, else its "mean"; one without
by its single run; over several process runs, by the fastest of them. Benchmarks found at one
side only are listed apart. Damaged or missing files are reported and skipped."""

import json
import math
import os
import re
import sys

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def times(path):
    """Benchmark name -> processor time in seconds, or None when the file cannot be read."""
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        print(f"bench-compare: {path} cannot be read: {e}", file=sys.stderr)
        return None
    runs = data.get("benchmarks") if isinstance(data, dict) else None
    if not isinstance(runs, list):
        print(f"bench-compare: {path} holds no benchmarks", file=sys.stderr)
        return None
    chosen = {}  # name -> (rank of the kind of value, seconds)
    for run in runs:
        if not isinstance(run, dict) or run.get("error_occurred"):
            continue
        name = run.get("run_name") or run.get("name")
        cpu = run.get("cpu_time")
        scale = UNITS.get(run.get("time_unit", "ns"))
        if not isinstance(name, str) or not isinstance(cpu, (int, float)) or scale is None:
            continue
        if run.get("run_type") == "aggregate":
            rank = {"min": 0, "mean": 1}.get(run.get("aggregate_name"))
            if rank is None:
                continue
        else:
            rank = 2
        seconds = float(cpu) * scale
        if not math.isfinite(seconds):
            continue
        old = chosen.get(name)
        # The best kind of value wins; among single repetitions, the fastest.
        if old is None or rank < old[0] or (rank == old[0] and seconds < old[1]):
            chosen[name] = (rank, seconds)
    return {name: seconds for name, (_, seconds) in chosen.items()}


def side_times(folder, program, side):
    """Benchmark name -> the fastest processor time over the side's process runs (the numbered
    files, else the single one), and how many runs were read; None when none can be read."""
    numbered = re.compile(re.escape(f"{program}.{side}.") + r"\d+\.json")
    paths = sorted(os.path.join(folder, f) for f in os.listdir(folder) if numbered.fullmatch(f)) \
        if os.path.isdir(folder) else []
    if not paths:
        paths = [os.path.join(folder, f"{program}.{side}.json")]
    best, read = {}, 0
    for path in paths:
        found = times(path)
        if found is None:
            continue
        read += 1
        for name, seconds in found.items():
            if name not in best or seconds < best[name]:
                best[name] = seconds
    return (best, read) if read else (None, 0)


def shown(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3f} {unit}"
    return f"{seconds / 1e-9:.1f} ns"


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    base, folder, programs = argv[1], argv[2], argv[3:]
    rows, alone, counts = [], [], []
    for program in programs:
        before, base_runs = side_times(folder, program, "base")
        after, here_runs = side_times(folder, program, "here")
        if before is None or after is None:
            continue
        counts.append(f"{program}: fastest of {base_runs} run(s) at the base, {here_runs} here")
        for name, t in after.items():
            if name in before:
                b = before[name]
                ratio = t / b if b > 0 else math.inf
                rows.append((f"{program}/{name}", b, t, ratio))
            else:
                alone.append(f"{program}/{name} (working tree only)")
        alone += [f"{program}/{n} (base only)" for n in before if n not in after]
    if not rows and not alone:
        print("bench-compare: no benchmark ran", file=sys.stderr)
        return 1
    width = max([len(r[0]) for r in rows] + [9])
    print()
    print(f"{'benchmark':<{width}}  {base[:14]:>14}  {'working tree':>14}  {'ratio':>7}")
    for name, b, t, ratio in rows:
        print(f"{name:<{width}}  {shown(b):>14}  {shown(t):>14}  {ratio:>7.3f}")
    for line in alone:
        print(line)
    for line in counts:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
