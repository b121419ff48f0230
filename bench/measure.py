#!/usr/bin/env python3
"""Times the cases of bench/run.sh as whole processes, ours and the peer's
alternating run for run, and prints the table with the goals.

    bench/measure.py WORK_DIR GCC_BIN CLANG_BIN ROUNDS HEAVY_ROUNDS REPETITIONS

WORK_DIR holds the inputs and machine directories that bench/run.sh made.
Every case runs its entrants in turn, round after round, each round
starting one entrant further on, so that every entrant follows every
other as often (a run's written file is still being put on disk while
the next one starts); each run writes its output to a file made anew, as
a print makes its printer file. A repetition
gives each entrant the median of its rounds, and every figure shown is
the median of the repetitions with their lowest and highest in brackets.
Ratios are taken within a repetition, then summarised alike. Peak memory
is the peak resident size of one more run, by GNU time (of a pipeline:
the sum of its processes', each run alone).
"""
import os
import statistics
import subprocess
import sys
import time

work, gcc_bin, clang_bin = sys.argv[1], sys.argv[2], sys.argv[3]
rounds, heavy_rounds, repetitions = (int(a) for a in sys.argv[4:7])
os.chdir(work)  # drive C: of every run


def run_once(pipeline, env, output):
    """Runs the pipeline (a list of argv lists); its wall time in seconds."""
    out = open(output, "wb") if output else subprocess.DEVNULL
    start = time.perf_counter()
    procs = []
    stdin = subprocess.DEVNULL
    for i, argv in enumerate(pipeline):
        last = i == len(pipeline) - 1
        p = subprocess.Popen(argv, stdin=stdin, env=env,
                             stdout=out if last else subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
        if stdin is not subprocess.DEVNULL:
            stdin.close()
        stdin = p.stdout
        procs.append(p)
    for p in procs:
        p.wait()
    elapsed = time.perf_counter() - start
    if out is not subprocess.DEVNULL:
        out.close()
    if any(p.returncode != 0 for p in procs):
        sys.exit(f"measure: {pipeline} failed")
    return elapsed


def peak_kb(pipeline, env):
    """The sum of the peak resident sizes in KB of the pipeline's processes,
    each run alone by GNU time on the output of the one before."""
    total, stdin = 0, None
    for i, argv in enumerate(pipeline):
        with open(stdin or os.devnull, "rb") as source, open(f"stage{i}.out", "wb") as sink:
            subprocess.run(["/usr/bin/time", "-f", "%M", "-o", "peak.txt"] + argv,
                           stdin=source, stdout=sink, env=env, check=True)
        with open("peak.txt") as f:
            total += int(f.read().split()[-1])
        stdin = f"stage{i}.out"
    return total


class Entrant:
    def __init__(self, name, pipeline, machine=None, prepare=None, output=None,
                 printer=None):
        self.name, self.pipeline, self.output = name, pipeline, output
        self.prepare, self.printer = prepare, printer
        self.env = dict(os.environ)
        if machine:
            self.env["PCSIM_MACHINE"] = os.path.join(work, machine)
        self.medians, self.peak, self.bytes = [], 0, 0

    def run(self):
        if self.prepare:
            subprocess.run(self.prepare, env=self.env, check=True,
                           stdout=subprocess.DEVNULL)
        for written in (self.printer, self.output):
            if written and os.path.exists(written):
                os.remove(written)
        elapsed = run_once(self.pipeline, self.env, self.output)
        written = self.printer or self.output
        if written:
            self.bytes = os.path.getsize(written)
        return elapsed


def ours(build, program, options, machine, prepare=None):
    bin_dir = gcc_bin if build == "g++" else clang_bin
    printer = os.path.join(work, f"{machine}.prn") if program == "grafdump" else None
    return Entrant(build, [[f"{bin_dir}/{program}"] + options], machine=machine,
                   prepare=[f"{bin_dir}/pcsim"] + prepare if prepare else None,
                   printer=printer)


def measure(entrants, count):
    for _ in range(repetitions):
        times = {e.name: [] for e in entrants}
        for n in range(count):
            turn = n % len(entrants)
            for e in entrants[turn:] + entrants[:turn]:
                times[e.name].append(e.run())
        for e in entrants:
            e.medians.append(statistics.median(times[e.name]))
    for e in entrants:
        if e.prepare:
            subprocess.run(e.prepare, env=e.env, check=True, stdout=subprocess.DEVNULL)
        if e.printer and os.path.exists(e.printer):
            os.remove(e.printer)
        e.peak = peak_kb(e.pipeline, e.env)
    return {e.name: e for e in entrants}


def summary(values, fmt):
    return f"{fmt(statistics.median(values))} [{fmt(min(values))}-{fmt(max(values))}]"


def ms(v):
    return f"{v * 1e3:.2f} ms"


def ratio(v):
    return f"{v:.2f}"


def ratios(a, b):
    return [x / y for x, y in zip(a.medians, b.medians)]


lines, goals = [], []


def goal(text, values, ok):
    met = ok(statistics.median(values))
    goals.append(f"{'met    ' if met else 'NOT met'}  {text}: {summary(values, ratio)}")


def row(case, cells):
    lines.append(f"| {case} | " + " | ".join(cells) + " |")


def compilers(case, r):
    goal(f"{case}: g++ / clang++ within 1.3", ratios(r["g++"], r["clang++"]),
         lambda v: 1 / 1.3 <= v <= 1.3)


def memory(case, r, peer):
    for build in ("g++", "clang++"):
        if r[build].peak > r[peer].peak:
            goals.append(f"NOT met  {case}: peak memory {build} {r[build].peak} KB"
                         f" > peer {r[peer].peak} KB")
    row(f"{case}, peak memory", [f"{r['g++'].peak} KB", f"{r['clang++'].peak} KB",
                                 f"{r[peer].peak} KB", "", "", ""])


# The viewer: ratios above the floor of an empty static program.
for picture, mode, label in (("SUNSET", "4", "320x200 mode 4"),
                             ("SUNSET19", "19", "320x200 mode 19"),
                             ("RINGS", "17", "640x480 one plane, mode 17")):
    machine = f"machine{mode}"
    r = measure([ours("g++", "viewpict", [picture], f"{machine}-gcc", ["mode", mode]),
                 ours("clang++", "viewpict", [picture], f"{machine}-clang", ["mode", mode]),
                 Entrant("peer", [["pcxtoppm", f"{picture}.PCX"]], output="peer.ppm"),
                 Entrant("floor", [["./empty"]])], rounds)
    case = f"viewpict {picture} ({label}) vs pcxtoppm"
    above = {b: [(o - f) / (p - f) for o, p, f in zip(r[b].medians, r["peer"].medians,
                                                        r["floor"].medians)]
             for b in ("g++", "clang++")}
    row(case, [summary(r["g++"].medians, ms), summary(r["clang++"].medians, ms),
               summary(r["peer"].medians, ms), summary(above["g++"], ratio),
               summary(above["clang++"], ratio),
               f"floor {summary(r['floor'].medians, ms)}"])
    for b in ("g++", "clang++"):
        goal(f"viewpict {picture}, {b}: above the floor <= 0.5 x pcxtoppm", above[b],
             lambda v: v <= 0.5)
    compilers(f"viewpict {picture}", r)
    memory(f"viewpict {picture}", r, "peer")

# pcsim view, the whole act (the mode, a viewer run, the screenshot),
# against pcxtoppm | pnmtopng; each writes its PNG anew.
def view(build, machine):
    bin_dir = gcc_bin if build == "g++" else clang_bin
    png = os.path.join(work, f"view-{machine}.png")
    return Entrant(build, [[f"{bin_dir}/pcsim", "view", "SUNSET19.PCX", png]],
                   machine=machine, printer=png)


r = measure([view("g++", "machine19-gcc"), view("clang++", "machine19-clang"),
             Entrant("peer", [["pcxtoppm", "SUNSET19.PCX"], ["pnmtopng"]],
                     output="peer.png")], rounds)
g, c = ratios(r["g++"], r["peer"]), ratios(r["clang++"], r["peer"])
row("pcsim view SUNSET19.PCX out.png vs pcxtoppm \\| pnmtopng",
    [summary(r["g++"].medians, ms), summary(r["clang++"].medians, ms),
     summary(r["peer"].medians, ms), summary(g, ratio), summary(c, ratio),
     f"{r['g++'].bytes} / {r['peer'].bytes} bytes"])
goal("pcsim view, g++: <= 0.7 x peer", g, lambda v: v <= 0.7)
goal("pcsim view, clang++: <= 0.7 x peer", c, lambda v: v <= 0.7)
compilers("pcsim view", r)

# The print at 1x1 and 4x4.
for options, peer, label in (
        (["WINDOW=0,0,0,0"], [["pbmtolj", "screen.pbm"]], "1x1 vs pbmtolj"),
        (["WINDOW=0,0,0,0", "ASPECT=1,1,4,4"],
         [["pnmenlarge", "4", "screen.pbm"], ["pbmtolj"]],
         "4x4 vs pnmenlarge 4 \\| pbmtolj")):
    r = measure([ours("g++", "grafdump", options, "machine18-gcc"),
                 ours("clang++", "grafdump", options, "machine18-clang"),
                 Entrant("peer", peer, output="peer.lj")], rounds)
    case = f"grafdump 640x480 mode 18 at {label}"
    g, c = ratios(r["g++"], r["peer"]), ratios(r["clang++"], r["peer"])
    row(case, [summary(r["g++"].medians, ms), summary(r["clang++"].medians, ms),
               summary(r["peer"].medians, ms), summary(g, ratio), summary(c, ratio),
               f"{r['g++'].bytes} / {r['peer'].bytes} bytes"])
    goal(f"grafdump {label.split()[0]}, g++: <= 0.5 x peer", g, lambda v: v <= 0.5)
    goal(f"grafdump {label.split()[0]}, clang++: <= 0.5 x peer", c, lambda v: v <= 0.5)
    compilers(f"grafdump {label.split()[0]}", r)
    memory(f"grafdump {label.split()[0]}", r, "peer")

# The heaviest print, against pbmtolj on a bitmap of the same dots and the
# row-reuse limit loop, in bytes a second.
heavy = ["WINDOW=0,0,0,0", "ASPECT=1,1,1024,1024"]
r = measure([ours("g++", "grafdump", heavy, "machine18-gcc"),
             ours("clang++", "grafdump", heavy, "machine18-clang"),
             Entrant("peer", [["pbmtolj", "heavy.pbm"]], output="peer-heavy.lj"),
             Entrant("limit", [["./row_reuse_limit", "screen.pgm", "limit.prn"]],
                     output=None)], heavy_rounds)
r["limit"].bytes = os.path.getsize("limit.prn")


def rate(e):
    return [e.bytes / t for t in e.medians]


def mbs(v):
    return f"{v / 1e6:.0f} MB/s"


def times(v):
    return f"{v:.1f}x"


peer_rate = rate(r["peer"])
vs_peer = {b: [o / p for o, p in zip(rate(r[b]), peer_rate)] for b in ("g++", "clang++")}
vs_limit = {b: ratios(r[b], r["limit"]) for b in ("g++", "clang++")}
row("grafdump ASPECT=1,1,1024,1024 (1.5 G dots): time",
    [summary(r["g++"].medians, ms), summary(r["clang++"].medians, ms),
     summary(r["peer"].medians, ms), "", "", f"limit loop {summary(r['limit'].medians, ms)}"])
row("  bytes a second (ours / peer)",
    [summary(rate(r["g++"]), mbs), summary(rate(r["clang++"]), mbs), summary(peer_rate, mbs),
     summary(vs_peer["g++"], times), summary(vs_peer["clang++"], times),
     f"limit loop {summary(rate(r['limit']), mbs)}"])
row("  time / the limit loop's", ["", "", "", summary(vs_limit["g++"], ratio),
                                  summary(vs_limit["clang++"], ratio), ""])
for b in ("g++", "clang++"):
    goal(f"heavy print, {b}: >= 15 x pbmtolj's bytes a second", vs_peer[b], lambda v: v >= 15)
    goal(f"heavy print, {b}: <= 2 x the row-reuse limit's time", vs_limit[b], lambda v: v <= 2)
compilers("heavy print", r)
memory("heavy print", r, "peer")
if r["g++"].bytes != r["limit"].bytes or r["clang++"].bytes != r["limit"].bytes:
    goals.append("warning: the heavy print and the limit loop wrote different byte counts")

print("| case | g++ | clang++ | peer | g++ / peer | clang++ / peer | note |")
print("|---|---|---|---|---|---|---|")
print("\n".join(lines))
print()
print("\n".join(goals))
