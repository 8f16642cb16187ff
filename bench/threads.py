#!/usr/bin/env python3
"""Throughput of 8 threads on 8 different inputs against the same 8 calls on one thread.

    PYTHONPATH=build/dev python3 bench/threads.py            # full run
    PYTHONPATH=build/dev python3 bench/threads.py --quick    # fewer repeats
    PYTHONPATH=build/dev python3 bench/threads.py --threads 4 --bars 200000

For each case, 8 different seeded 1,000,000-bar inputs (a geometric random
walk; run_strategy gets the OHLCV dict of float64 arrays) are processed
twice: one after the other on the calling thread, and all at once by a
concurrent.futures.ThreadPoolExecutor with 8 workers (made before timing).
Both are the best of N (garbage collector off).  Speedup = one-thread time
/ pool time: about 1 while a call holds the GIL throughout, up to the
number of free cores once the computation runs without it.  The machine's
other load counts against the pool, so the load average is printed.

The "same" column says whether the pool's results equal the one-thread
results bit for bit (NaN matching NaN).

Benchmark only: nothing here asserts anything.
"""

from __future__ import annotations

import argparse
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from typing import Any, Callable

import _common as cm  # before NumPy: it keeps BLAS single-threaded

np = cm.np
velmora = cm.velmora

GOAL = 4.0  # speedup wanted from 8 threads

# (label, function of one input dict); the strategies cover three categories.
CASES: list[tuple[str, Callable[[dict[str, np.ndarray]], Any]]] = [
    # NumPy releases the lock itself: what the machine gives the pool right
    # now (a loaded machine gives less), to read the other rows against.
    ("numpy sort (reference)", lambda b: np.sort(b["closes"])),
    ("bollinger_bands(closes, 20, 2)", lambda b: velmora.bollinger_bands(b["closes"], {"period": 20, "stdDev": 2.0})),
    ("moving_standard_deviation(closes, 20)", lambda b: velmora.moving_standard_deviation(b["closes"], {"period": 20})),
    ('run_strategy("rsi") [momentum]', lambda b: velmora.run_strategy("rsi", b)),
    ('run_strategy("bollinger_bands") [volatility]', lambda b: velmora.run_strategy("bollinger_bands", b)),
    ('run_strategy("triangle_breakout") [patterns]', lambda b: velmora.run_strategy("triangle_breakout", b)),
]


def same(a: Any, b: Any) -> bool:
    if isinstance(a, dict):
        return isinstance(b, dict) and a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, (list, tuple)):
        return isinstance(b, (list, tuple)) and len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, np.ndarray):
        return isinstance(b, np.ndarray) and a.dtype == b.dtype and np.array_equal(a, b, equal_nan=a.dtype.kind == "f")
    return bool(a == b)


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--quick", action="store_true", help="fewer repeats (best of 2)")
    ap.add_argument("--threads", type=int, default=8, help="threads, and different inputs (default 8)")
    ap.add_argument("--bars", type=int, default=1_000_000, help="bars per input (default 1,000,000)")
    ap.add_argument("--only", default="", help="comma-separated substrings of the case labels")
    ap.add_argument("--seed", type=int, default=20240601)
    args = ap.parse_args()

    repeats = 2 if args.quick else 5
    k = args.threads
    cases = [c for c in CASES if not args.only or any(s.strip() in c[0] for s in args.only.split(","))]
    cm.header("velmora thread scaling", "quick" if args.quick else "full")
    print(f"{k} threads x {k} different {args.bars:,}-bar inputs against the same {k} calls on one thread; "
          f"best of {repeats}; seed {args.seed}")
    started = time.perf_counter()
    inputs = [cm.make_bars(args.bars, args.seed + i) for i in range(k)]

    rows = []
    with ThreadPoolExecutor(max_workers=k) as pool:
        list(pool.map(lambda x: x, range(4 * k)))  # start every worker before timing
        for label, fn in cases:
            try:
                serial_out = [fn(b) for b in inputs]
                pooled_out = list(pool.map(fn, inputs))
            except Exception as exc:  # noqa: BLE001 - report and go on
                rows.append([label, "-", "-", "-", "-", "-", f"failed: {type(exc).__name__}: {exc}"])
                continue
            identical = all(same(a, b) for a, b in zip(serial_out, pooled_out))
            del serial_out, pooled_out
            one = cm.best_of(lambda: [fn(b) for b in inputs], repeats)
            many = cm.best_of(lambda: list(pool.map(fn, inputs)), repeats)
            speedup = one / many
            rows.append([label, cm.fmt_time(one), cm.fmt_time(many), f"{k * args.bars / many / 1e6:.0f}",
                         f"{speedup:.2f}", "yes" if identical else "NO",
                         "met" if speedup >= GOAL else f"below {GOAL:g}"])
            print(f"  {label}: {speedup:.2f}x", file=sys.stderr, flush=True)
    print(cm.load())
    cm.print_table(f"{k} calls on {args.bars:,} bars each: one thread vs {k} threads "
                   f"(speedup = one-thread time / pool time; goal >= {GOAL:g})",
                   ["call", "1 thread", f"{k} threads", "Mbar/s pooled", "speedup", "same", "goal"], rows,
                   right=[1, 2, 3, 4])
    print(f"\n{cm.load()}; total wall time {time.perf_counter() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
