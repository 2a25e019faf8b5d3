#!/usr/bin/env python3
"""Prints the scaling table of complete runs: for each thread or process
count, this build's wall and CPU seconds and speed-up beside those of the
baseline build, then each build's stage times by count.

Reads SET/run-<build>-<config>-<rep>/stages.txt as bench/stage_times.py
wrote them, and takes each figure from the run whose wall time is the
median of its repetitions.

usage: scaling_table.py SET REPS BASELINE-LABEL CONFIG:LABEL ...

CONFIG names the runs (run-this-CONFIG-*, run-base-CONFIG-*); LABEL is
what the table shows for it (`-t 4`, `-np 2`). With --tsv F the medians
also go to F (build, config, wall, cpu, peak MiB) for other scripts.
"""
import argparse
import os
import re
import statistics
import sys

HEAD = re.compile(r"wall ([0-9.]+) s(?:, peak RSS ([0-9.]+) MiB)?(?:, cpu ([0-9.]+) s)?")
STAGE = re.compile(r"^\s+([0-9.]+) s  (.*)$")


def read_run(path):
    try:
        with open(path) as f:
            text = f.read().splitlines()
    except FileNotFoundError:
        return None
    head = next((HEAD.search(line) for line in text if HEAD.search(line)), None)
    if head is None or not text or "exit status 0" not in "\n".join(text):
        return None
    stages = [(m.group(2).rstrip("."), float(m.group(1))) for m in map(STAGE.match, text) if m]
    return {
        "wall": float(head.group(1)),
        "peak": float(head.group(2) or 0),
        "cpu": float(head.group(3) or 0),
        "stages": stages,
    }


def median_run(folder, build, config, reps):
    runs = [read_run(os.path.join(folder, f"run-{build}-{config}-{rep}", "stages.txt")) for rep in range(1, reps + 1)]
    runs = [r for r in runs if r is not None]
    if not runs:
        return None
    wall = statistics.median_low(r["wall"] for r in runs)
    median = next(r for r in runs if r["wall"] == wall)
    median["walls"] = [r["wall"] for r in runs]
    median["cpu"] = statistics.median(r["cpu"] for r in runs)
    return median


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("set")
    parser.add_argument("reps", type=int)
    parser.add_argument("baseline")
    parser.add_argument("configs", nargs="+", metavar="CONFIG:LABEL")
    parser.add_argument("--tsv")
    args = parser.parse_args()
    configs = [tuple(item.split(":", 1)) for item in args.configs]
    builds = [("this", "this build"), ("base", args.baseline)]
    runs = {(b, c): median_run(args.set, b, c, args.reps) for b, _ in builds for c, _ in configs}
    have_base = any(runs[("base", c)] for c, _ in configs)
    if not have_base:
        builds = builds[:1]

    # Speed-up against the one-thread run for thread counts, the one-process
    # run for process counts.
    def first_of(config, build):
        kind = "np" if config.startswith("mpi") else "t"
        for c, _ in configs:
            if ("np" if c.startswith("mpi") else "t") == kind and runs[(build, c)]:
                return runs[(build, c)]
        return None

    width = max(len(label) for _, label in configs)
    cell = 34
    line = f"  {'':<{width}}"
    for _, name in builds:
        line += f"  | {name:<{cell}}"
    if have_base:
        line += "  | this / baseline"
    print(line)
    line = f"  {'':<{width}}"
    for _ in builds:
        line += f"  | {'wall s   CPU s  speed-up  peak MiB':<{cell}}"
    if have_base:
        line += "  |  wall    CPU"
    print(line)
    for c, label in configs:
        line = f"  {label:<{width}}"
        for b, _ in builds:
            r = runs[(b, c)]
            one = first_of(c, b)
            if r is None:
                line += f"  | {'(no complete run)':<{cell}}"
                continue
            speed = one["wall"] / r["wall"] if one and r["wall"] > 0 else 0
            line += f"  | {r['wall']:6.2f} {r['cpu']:7.2f} {speed:8.2f}x {r['peak']:9.1f}".ljust(cell + 4)
        if have_base and runs[("this", c)] and runs[("base", c)]:
            t, s = runs[("this", c)], runs[("base", c)]
            line += f"  | {t['wall'] / s['wall']:5.3f} {t['cpu'] / s['cpu'] if s['cpu'] else 0:6.3f}"
        print(line)

    for b, name in builds:
        stages = []
        for c, _ in configs:
            r = runs[(b, c)]
            for stage, _ in r["stages"] if r else []:
                if stage not in stages:
                    stages.append(stage)
        if not stages:
            continue
        print(f"\n  Stage times of {name} (s, the median run of each count):")
        swidth = max(len(s) for s in stages)
        print(f"    {'':<{swidth}}" + "".join(f" {label:>7}" for _, label in configs))
        for stage in stages:
            cells = ""
            for c, _ in configs:
                r = runs[(b, c)]
                seconds = dict(r["stages"]).get(stage) if r else None
                cells += f" {seconds:7.2f}" if seconds is not None else f" {'-':>7}"
            print(f"    {stage:<{swidth}}{cells}")

    if args.tsv:
        with open(args.tsv, "w") as f:
            for (b, c), r in runs.items():
                if r:
                    f.write(f"{b}\t{c}\t{r['wall']:.3f}\t{r['cpu']:.3f}\t{r['peak']:.1f}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
