#!/usr/bin/env python3
"""Runs a Trelvik command and times its stages from the outside.

Stage lines are flushed as they are printed, so polling the log file and
stamping each new stage line as it appears gives per-stage wall times without
any timing code in the program. Peak memory and CPU seconds (user plus
system) come from /usr/bin/time -v.

usage: stage_times.py LOGFILE -- COMMAND...
"""
import re
import subprocess
import sys
import time

STAGE = re.compile(r"^\d+ m: (.*)$")


def main():
    split = sys.argv.index("--")
    log = sys.argv[1]
    command = sys.argv[split + 1:]
    timed = ["/usr/bin/time", "-v"] + command
    start = time.monotonic()
    proc = subprocess.Popen(timed, stderr=subprocess.PIPE, text=True)
    seen = []
    offset = 0
    pending = ""

    def poll():
        nonlocal offset, pending
        try:
            with open(log) as f:
                f.seek(offset)
                chunk = f.read()
                offset = f.tell()
        except FileNotFoundError:
            return
        now = time.monotonic() - start
        pending += chunk
        *lines, pending = pending.split("\n")
        for line in lines:
            m = STAGE.match(line)
            # Stage lines only: not the read totals or per-file progress lines.
            if m and not m.group(1).startswith(("Local", "Global", "All-process")) and "hits=" not in m.group(1):
                seen.append((now, m.group(1).strip()))

    while proc.poll() is None:
        poll()
        time.sleep(0.02)
    poll()
    total = time.monotonic() - start
    err = proc.stderr.read()
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", err)
    user = re.search(r"User time \(seconds\): ([0-9.]+)", err)
    system = re.search(r"System time \(seconds\): ([0-9.]+)", err)
    head = f"exit status {proc.returncode}, wall {total:.2f} s"
    if peak:
        head += f", peak RSS {int(peak.group(1)) / 1024:.1f} MiB"
    if user and system:
        # User plus system seconds of the command and every process it waited for.
        head += f", cpu {float(user.group(1)) + float(system.group(1)):.2f} s"
    print(head)
    marks = [(0.0, "start-up and reading")] + seen
    for (t0, name), (t1, _) in zip(marks, marks[1:] + [(total, "end")]):
        print(f"  {t1 - t0:8.2f} s  {name}")
    return proc.returncode


if __name__ == "__main__":
    sys.exit(main())
