#!/usr/bin/env python3
"""Random runs whose outputs their own readers must read.

Each case is a small set of FASTA species and hits files of random but
well-formed hits (inside their toplevels, near the ends, past the ends,
before the start, on records without letters, on either strand, long and
short), run with random settings. A run that ends "Completed OK" must be
read whole by `trelvik -u` and by every command of `trelvik-view`; the
BEDPE lines must lie inside the sequences of the genome file. A case that
fails is kept in its folder, and the script ends with status 1.

    python3 scripts/own_outputs_fuzz.py BUILD_DIR [CASES] [SEED] [WORK_DIR]

With TRELVIK_FUZZ_MPI=1 (and trelvik-mpi built) each completed case is run
again with 2 and 3 processes: the star and hub files must be the serial
run's, and the dump of that many sections is read back by `trelvik -u N`.
"""
import collections
import os
import random
import shutil
import subprocess
import sys
import tempfile

ENDINGS = collections.Counter()  # runs that stopped: exit status and message
VIEW_COMMANDS = [
    ["summary"], ["nodes"], ["edges"], ["edges", "--elements"], ["genome"],
    ["blocks"], ["blocks", "--summary"], ["blocks", "--bed-prefix", "out/bed-"],
    ["plot", "heatmap"], ["plot", "dotplot"], ["plot", "degrees"], ["plot", "synteny"],
]


def random_length(rng):
    return rng.choice([0, 0, 1, 2, 50, 120, 300, 900, 2000, 5000, 40000])


def write_fasta(path, rng, records, prefix):
    lengths = []
    with open(path, "w") as out:
        for r in range(records):
            length = random_length(rng)
            if r == records - 1 and rng.random() < 0.3:
                length = 0  # a last record without letters
            lengths.append(length)
            out.write(f">{prefix}r{r + 1} record {r + 1}\n")
            letters = "".join(rng.choice("ACGT") for _ in range(length))
            for k in range(0, length, 70):
                out.write(letters[k:k + 70] + "\n")
    return lengths


def random_region(rng, length):
    """First + last 1-based coordinates and a length: mostly inside, some past the ends."""
    size = rng.choice([1, 2, 10, 59, 60, 61, 100, 150, 400, 2000, 32767])
    kind = rng.random()
    if kind < 0.55 and length >= size:
        first = rng.randint(1, length - size + 1)
    elif kind < 0.7:
        first = length - size // 2 + rng.randint(-3, 3)  # across the end
    elif kind < 0.8:
        first = length + rng.randint(1, 3000)  # past the end
    elif kind < 0.9:
        first = rng.randint(-size - 40, 2)  # at or before the start
    else:
        first = rng.randint(-20000, 40000) if rng.random() < 0.2 else rng.randint(-3000, length + 3000)
    return 2 * first + size - 1, size


def write_hits(path, rng, species, count):
    with open(path, "w") as out:
        for _ in range(count):
            (n1, lens1), (n2, lens2) = rng.choice(species), rng.choice(species)
            t1, t2 = rng.randint(1, len(lens1)), rng.randint(1, len(lens2))
            p1, l1 = random_region(rng, lens1[t1 - 1])
            p2, l2 = random_region(rng, lens2[t2 - 1])
            if rng.random() < 0.5:
                l2 = l1 + rng.randint(-3, 3) if 0 < l1 + 3 else l2
                l2 = max(0, min(32767, l2))
            strand = rng.choice([1, 1, -1])
            ratio = rng.choice([0.5, 1.0, 2.0, 2.2])
            out.write(f"{n1}\t{t1}\t{p1}\t{l1}\t{n2}\t{t2}\t{p2}\t{l2}\t{strand}\t0\t{ratio}\n")
            if rng.random() < 0.2:  # a near copy, so that nodes merge
                d = rng.randint(-40, 40)
                out.write(f"{n1}\t{t1}\t{p1 + 2 * d}\t{l1}\t{n2}\t{t2}\t{p2 + 2 * d}\t{l2}\t{strand}\t0\t{ratio}\n")


def make_case(folder, rng):
    os.makedirs(f"{folder}/seq")
    os.makedirs(f"{folder}/hits")
    species = []
    lines = []
    for s in range(rng.randint(1, 3)):
        number = [1, 7, 12][s]
        lengths = write_fasta(f"{folder}/seq/sp{s}.fa", rng, rng.randint(1, 4), f"s{s}")
        species.append((number, lengths))
        lines.append(f"{number}\tsp{s}\tOrganism_{s}\tS{s}\tsp{s}.fa")
    write_hits(f"{folder}/hits/a.hits", rng, species, rng.randint(1, 60))
    with open(f"{folder}/hits/list.txt", "w") as out:
        out.write("hits/a.hits\n")
    common = rng.choice([0, 0, 1, 32, 200, 32767])
    minlen = rng.choice([0, 1, 60])
    distinct = rng.choice(["yes", "no"])
    hce = "hcecount = out/hce.txt\n" if rng.random() < 0.7 else ""
    with open(f"{folder}/config.ini", "w") as out:
        out.write("[common]\nfastapath = seq/\nhubname = out/run.hub\nstarname = out/stars/*.stf\n"
                  f"logname = out/log\nminlen = {minlen}\n"
                  f"[trelvik]\nhits = hits/list.txt\ndump = out/dump/\ncommon = {common}\n"
                  f"distinct = {distinct}\n{hce}[species]\n" + "\n".join(lines) + "\n")


def run(args, folder):
    return subprocess.run(args, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=120)


def bedpe_inside(bedpe, genome):
    sizes = {}
    for line in genome.splitlines():
        name, size = line.split("\t")
        sizes[name] = int(size)
    for line in bedpe.splitlines():
        f = line.split("\t")
        for name, start, end in ((f[0], f[1], f[2]), (f[3], f[4], f[5])):
            if not (0 <= int(start) <= int(end) <= sizes[name]):
                return line
    return None


def check_case(build, folder):
    """None when the case passes, else what failed."""
    trelvik = os.path.join(build, "trelvik")
    view = os.path.join(build, "trelvik-view")
    first = run([trelvik, "config.ini"], folder)
    if "Completed OK" not in first.stdout:
        if first.returncode == 0:
            return "ended 0 without Completed OK"
        said = [l for l in first.stdout.splitlines() if l and not l.startswith(("(more", "Abnormal"))]
        ENDINGS[(first.returncode, said[-1].split(",")[0].split(":")[0][:60] if said else "")] += 1
        return None
    again = run([trelvik, "-u", "1", "config.ini"], folder)
    if again.returncode != 0:
        said = [l for l in again.stdout.splitlines() if l and not l.startswith(("(more", "Abnormal", "Trelvik"))]
        return "trelvik -u 1 ended %d: %s" % (again.returncode, said[-1] if said else "")
    species = sum(1 for line in open(os.path.join(folder, "config.ini")) if line.endswith(".fa\n"))
    for command in VIEW_COMMANDS:
        if command == ["plot", "synteny"] and species < 2:
            continue
        got = subprocess.run([view] + command + ["config.ini"], cwd=folder, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, timeout=120)
        if got.returncode != 0:
            return "trelvik-view %s ended %d: %s" % (" ".join(command), got.returncode, got.stderr.strip())
        if command[0] == "genome":
            genome = got.stdout
        if command[0] == "edges":
            edges = got.stdout
    outside = bedpe_inside(edges, genome)
    if outside is not None:
        return "a BEDPE line outside its sequences: " + outside
    if os.environ.get("TRELVIK_FUZZ_MPI") == "1":
        return check_processes(build, folder)
    return None


def binary_outputs(folder):
    out = os.path.join(folder, "out")
    files = [os.path.join(out, "run.hub")] + sorted(
        os.path.join(out, "stars", name) for name in os.listdir(os.path.join(out, "stars")))
    return [open(path, "rb").read() for path in files]


def check_processes(build, folder):
    serial = binary_outputs(folder)
    for processes in (2, 3):
        copy = f"{folder}-np{processes}"
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(folder, copy, ignore=shutil.ignore_patterns("out"))
        got = run(["mpirun", "--allow-run-as-root", "--oversubscribe", "-np", str(processes),
                   os.path.join(build, "trelvik-mpi"), "config.ini"], copy)
        if "Completed OK" not in got.stdout:
            return "%d processes: %s" % (processes, got.stdout.strip().splitlines()[-3:])
        if binary_outputs(copy) != serial:
            return "%d processes: star or hub files differ from the serial run's" % processes
        again = run([os.path.join(build, "trelvik"), "-u", str(processes), "config.ini"], copy)
        if again.returncode != 0:
            return "trelvik -u %d of %d sections ended %d" % (processes, processes, again.returncode)
        view = subprocess.run([os.path.join(build, "trelvik-view"), "edges", "config.ini"], cwd=copy,
                              capture_output=True, text=True)
        if view.returncode != 0:
            return "trelvik-view edges of %d sections: %s" % (processes, view.stderr.strip())
        shutil.rmtree(copy)
    return None


def main():
    build = os.path.abspath(sys.argv[1])
    cases = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    work = sys.argv[4] if len(sys.argv) > 4 else tempfile.mkdtemp(prefix="own-outputs-")
    rng = random.Random(seed)
    failures = 0
    completed = 0
    for c in range(cases):
        folder = os.path.join(work, f"case{c}")
        shutil.rmtree(folder, ignore_errors=True)
        make_case(folder, rng)
        problem = check_case(build, folder)
        if os.path.exists(os.path.join(folder, "out", "run.hub")):
            completed += 1
        if problem is None:
            shutil.rmtree(folder)
            continue
        failures += 1
        print(f"{folder}: {problem}")
    for (status, said), count in sorted(ENDINGS.items()):
        print(f"  {count} runs stopped with status {status}: {said}")
    print(f"{cases} cases, {completed} completed, {failures} failed (seed {seed})")
    if failures == 0:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
