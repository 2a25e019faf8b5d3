#!/usr/bin/env python3
"""Runs commands in interleaved rounds and reports CPU time beside wall time.

Wall time on a shared machine drifts by half from hour to hour; user plus
system CPU seconds and peak memory hold steady. Each round runs every
command once, in the order given, each in a fresh copy of its folder's
`out/`, so drift spreads over all of them alike; each figure is the median
over the rounds.

usage: cpu_pairs.py [--reps N] [--dir D] [--keep-out] NAME=COMMAND ...

COMMAND is run by the shell in D (default: the current folder) after
`out/` there is emptied; with --keep-out, `out/` is left as the command
before left it (for stages that read what the one before wrote). Prints one line per command, and a line per
command after the first with its ratios to the first. With --tsv F the
medians also go to F (name, cpu, user, sys, wall, peak KiB) for other
scripts to read.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def timed(command, folder, keep):
    out = os.path.join(folder, "out")
    if not keep:
        shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out, exist_ok=True)
    with tempfile.NamedTemporaryFile("r", suffix=".time") as record:
        shell = ["/usr/bin/time", "-f", "%U %S %e %M", "-o", record.name, "bash", "-c", command]
        done = subprocess.run(shell, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        fields = record.read().split()
    if done.returncode != 0 or len(fields) < 4:
        sys.stderr.write(f"bench: '{command}' failed (exit {done.returncode}):\n{done.stderr[-2000:]}")
        sys.exit(1)
    user, system, wall, peak = (float(x) for x in fields[-4:])
    return {"cpu": user + system, "user": user, "sys": system, "wall": wall, "peak": peak}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--reps", type=int, default=3)
    parser.add_argument("--dir", default=".")
    parser.add_argument("--tsv")
    parser.add_argument("--keep-out", action="store_true")
    parser.add_argument("commands", nargs="+", metavar="NAME=COMMAND")
    args = parser.parse_args()
    runs = []
    for item in args.commands:
        name, _, command = item.partition("=")
        runs.append((name, command, []))
    for _ in range(args.reps):
        for name, command, figures in runs:
            figures.append(timed(command, args.dir, args.keep_out))
    medians = []
    width = max(len(name) for name, _, _ in runs)
    for name, _, figures in runs:
        m = {k: statistics.median(f[k] for f in figures) for k in figures[0]}
        walls = " ".join(f"{f['wall']:.2f}" for f in figures)
        medians.append((name, m))
        print(f"  {name:<{width}}  cpu {m['cpu']:7.2f} s (user {m['user']:.2f}, sys {m['sys']:.2f})"
              f"  wall {m['wall']:6.2f} s [{walls}]  peak {m['peak'] / 1024:7.1f} MiB")
    first_name, first = medians[0]
    for name, m in medians[1:]:
        print(f"  {name:<{width}}  / {first_name}: cpu {m['cpu'] / first['cpu']:.3f}, wall {m['wall'] / first['wall']:.3f},"
              f" peak {m['peak'] / first['peak']:.3f}")
    if args.tsv:
        with open(args.tsv, "w") as f:
            for name, m in medians:
                f.write(f"{name}\t{m['cpu']:.3f}\t{m['user']:.3f}\t{m['sys']:.3f}\t{m['wall']:.3f}\t{m['peak']:.0f}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
