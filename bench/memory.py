#!/usr/bin/env python3
"""Peak memory of single calls on 50,000,000 bars, each in a fresh process.

    PYTHONPATH=build/dev python3 bench/memory.py                   # 50,000,000 bars
    PYTHONPATH=build/dev python3 bench/memory.py --bars 2000000    # while developing
    PYTHONPATH=build/dev python3 bench/memory.py --only bollinger_bands,rsi_strategy

Every case runs in its own Python process (this script with --child): it
makes its call once on 300,000 bars (the process's one-time costs: lazy
imports and tables), builds the series
the call reads (a seeded geometric random walk, built in
place so that building it never needs more than the finished arrays), resets
the process's peak-RSS mark (writing 5 to /proc/self/clear_refs), reads the
resident size, makes the one call, keeps its result alive and reads the
peak (getrusage(RUSAGE_SELF).ru_maxrss).  The "extra peak" is that peak
minus the resident size right before the call, given as a multiple of one
input series (n float64 values: 381 MiB at 50,000,000 bars).  "outputs" is
the size of the arrays the call returns, in the same unit: the part of the
extra peak that the result itself accounts for.

Where the peak mark cannot be reset, the child says so and the extra peak
is a lower bound whenever building the inputs peaked higher than the call.

Cases run one after the other, never side by side; a case whose inputs
plus 10 series would not fit in the memory the system reports available is
skipped.  On a shared machine keep --bars small while developing.

Benchmark only: nothing here asserts anything.
"""

from __future__ import annotations

import argparse
import json
import os
import subprocess
import sys
import time

# (name, series the call reads, call as Python source over `d` (the series),
#  goal for the extra peak in series, or None)
CASES: list[tuple[str, tuple[str, ...], str, float | None]] = [
    ("sma", ("closes",), "velmora.sma(d['closes'], 20)", None),
    ("ema", ("closes",), "velmora.ema(d['closes'], 20)", None),
    ("rsi", ("closes",), "velmora.rsi(d['closes'])", None),
    ("moving_standard_deviation", ("closes",), "velmora.moving_standard_deviation(d['closes'], {'period': 20})", None),
    ("bollinger_bands", ("closes",), "velmora.bollinger_bands(d['closes'])", 4.0),
    ("macd", ("closes",), "velmora.macd(d['closes'])", None),
    ("atr", ("highs", "lows", "closes"), "velmora.atr(d['highs'], d['lows'], d['closes'])", None),
    ("rsi_strategy", ("closes",), "velmora.run_strategy('rsi', d)", 2.2),
    ("buy_and_hold_strategy", ("closes",), "velmora.run_strategy('buy_and_hold', d)", None),
]


def child(name: str, bars: int, seed: int) -> None:
    import resource

    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import _common as cm  # before NumPy: it keeps BLAS single-threaded

    np = cm.np

    velmora = cm.velmora  # noqa: F841 - used by the call source
    _, fields, source, _ = next(c for c in CASES if c[0] == name)
    code = compile(source, name, "eval")
    # First call, on long enough series that every one-time cost of the
    # process is paid before the measurement: lazy imports and one-time
    # tables.
    small = cm.make_bars(300_000, seed, fields)
    eval(code, {"velmora": velmora, "d": small})
    del small
    d = cm.make_bars(bars, seed, fields)
    try:
        with open("/proc/self/clear_refs", "w", encoding="ascii") as f:
            f.write("5")
        reset = True
    except OSError:
        reset = False
    before = cm.rss_kib()
    peak_before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    t0 = time.perf_counter()
    result = eval(code, {"velmora": velmora, "d": d})
    elapsed = time.perf_counter() - t0
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    after = cm.rss_kib()

    def nbytes(x) -> int:
        if isinstance(x, np.ndarray):
            return x.nbytes
        if isinstance(x, dict):
            return sum(nbytes(v) for v in x.values())
        if isinstance(x, (list, tuple)):
            return sum(nbytes(v) for v in x)
        return 0

    print(json.dumps({"before": before, "peak_before": peak_before, "peak": peak, "after": after,
                      "outputs": nbytes(result), "seconds": elapsed, "reset": reset}))


def available_kib() -> int:
    with open("/proc/meminfo", encoding="ascii") as f:
        for line in f:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1])
    return 0


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bars", type=int, default=50_000_000, help="bars per series (default 50,000,000)")
    ap.add_argument("--only", default="", help="comma-separated case names")
    ap.add_argument("--quick", action="store_true", help="10,000,000 bars unless --bars is given")
    ap.add_argument("--seed", type=int, default=20240601)
    ap.add_argument("--child", nargs=2, metavar=("CASE", "BARS"), help=argparse.SUPPRESS)
    args = ap.parse_args()
    if args.child:
        child(args.child[0], int(args.child[1]), args.seed)
        return 0

    bars = 10_000_000 if args.quick and "--bars" not in sys.argv else args.bars
    cases = CASES
    if args.only:
        wanted = {s.strip() for s in args.only.split(",") if s.strip()}
        unknown = wanted - {c[0] for c in CASES}
        if unknown:
            sys.exit(f"unknown cases: {', '.join(sorted(unknown))}; known: {', '.join(c[0] for c in CASES)}")
        cases = [c for c in CASES if c[0] in wanted]

    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import _common as cm

    cm.header("velmora peak memory of single calls", "quick" if args.quick else "full")
    series_kib = bars * 8 / 1024
    print(f"{bars:,} bars: one series is {series_kib / 1024:.0f} MiB; one fresh process per call; seed {args.seed}")
    started = time.perf_counter()
    rows = []
    for name, fields, source, goal in cases:
        need = (len(fields) + 10) * series_kib
        if available_kib() < need:
            rows.append([name, source, "-", "-", "-", "-", "-",
                         f"skipped: needs ~{need / 2**20:.1f} GiB, {available_kib() / 2**20:.1f} GiB available"])
            continue
        proc = subprocess.run([sys.executable, os.path.abspath(__file__), "--seed", str(args.seed),
                               "--child", name, str(bars)], capture_output=True, text=True)
        if proc.returncode != 0:
            tail = (proc.stderr.strip().splitlines() or [f"exit status {proc.returncode}"])[-1]
            rows.append([name, source, "-", "-", "-", "-", "-", f"failed: {tail}"])
            continue
        r = json.loads(proc.stdout.strip().splitlines()[-1])
        extra = (r["peak"] - r["before"]) / series_kib
        notes = []
        if goal is not None:
            notes.append(f"goal <= {goal:g}: {'met' if extra <= goal else 'MISSED'}")
        if not r["reset"] and r["peak_before"] > r["before"]:
            notes.append("peak mark not reset: lower bound")
        rows.append([name, source, f"{r['before'] / 2**20:.2f} GiB", f"{(r['peak'] - r['before']) / 2**20:.2f} GiB",
                     f"{extra:.2f}", f"{r['outputs'] / 1024 / series_kib:.2f}", f"{r['seconds']:.2f} s",
                     "; ".join(notes)])
        print(f"  {name}: {extra:.2f} series", file=sys.stderr, flush=True)
    cm.print_table(f"extra peak RSS of one call on {bars:,} bars (x = multiples of one {series_kib / 1024:.0f} MiB "
                   "series)", ["case", "call", "RSS before", "extra peak", "extra (x)", "outputs (x)", "time", "note"],
                   rows, right=[2, 3, 4, 5, 6])
    print(f"\n{cm.load()}; total wall time {time.perf_counter() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
