#!/usr/bin/env python3
"""How series get in and out of velmora: threads, peak memory, call overhead.

    PYTHONPATH=build/bench python3 bench/throughput.py            # everything
    PYTHONPATH=build/bench python3 bench/throughput.py threads    # one part
    PYTHONPATH=build/bench python3 bench/throughput.py memory --bars 50000000

threads   8 threads on 8 different 1,000,000-bar inputs against the same 8
          calls on one thread (the heavy functions and run_strategy compute
          without the interpreter lock, so a thread pool spreads them over
          the cores).
memory    the extra peak resident memory of one call, as a multiple of one
          input series, each call in a fresh process (one at a time: at
          50,000,000 bars a series is 381 MiB).
overhead  per-call time of a small call with and without a configuration
          dict, and run_strategy("buy_and_hold") against sma at 1,000,000
          bars (the cost of reading the input dict).

Best of N repeats; the machine's load average is printed, since a loaded
machine caps the thread speed-up. Benchmark only: nothing here asserts.
"""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")

import numpy as np  # noqa: E402

import velmora  # noqa: E402


def walk(n: int, seed: int) -> np.ndarray:
    return 100.0 + np.cumsum(np.random.default_rng(seed).normal(size=n))


def best(f, repeats: int) -> float:
    t = float("inf")
    for _ in range(repeats):
        t0 = time.perf_counter()
        f()
        t = min(t, time.perf_counter() - t0)
    return t


THREAD_CASES = {
    # A reference that releases the lock in NumPy itself: what the machine
    # gives 8 threads at the moment (a loaded machine gives less).
    "numpy sort (reference)": lambda c, h, l: np.sort(c),
    "bollinger_bands": lambda c, h, l: velmora.bollinger_bands(c),
    "moving_standard_deviation": lambda c, h, l: velmora.moving_standard_deviation(c),
    "run_strategy rsi (momentum)": lambda c, h, l: velmora.run_strategy("rsi", {"closes": c}),
    "run_strategy alma_crossover (trend)": lambda c, h, l: velmora.run_strategy("alma_crossover", {"closes": c}),
    "run_strategy bollinger_bands (volatility)": lambda c, h, l: velmora.run_strategy(
        "bollinger_bands", {"closes": c, "highs": h, "lows": l}
    ),
}


def threads(bars: int, repeats: int) -> None:
    inputs = []
    for k in range(8):
        c = walk(bars, k)
        inputs.append((c, c + 0.5, c - 0.5))
    print(f"threads: {bars:,} bars, 8 inputs, best of {repeats}")
    for name, f in THREAD_CASES.items():
        one = best(lambda: [f(*x) for x in inputs], repeats)
        with ThreadPoolExecutor(8) as pool:
            eight = best(lambda: list(pool.map(lambda x: f(*x), inputs)), repeats)
        print(f"  {name:42s} 1 thread {one * 1e3:8.1f} ms   8 threads {eight * 1e3:8.1f} ms   x{one / eight:5.2f}")


MEMORY_CASES = {
    "sma": "velmora.sma(c, 20)",
    "bollinger_bands": "velmora.bollinger_bands(c)",
    "macd": "velmora.macd(c)",
    "atr": "velmora.atr(h, l, c)",
    "run_strategy rsi": 'velmora.run_strategy("rsi", {"closes": c})',
}

MEMORY_CHILD = """
import resource, sys, numpy as np, velmora
n = int(sys.argv[1])
c = 1000.0 + np.cumsum(np.random.default_rng(1).normal(size=n))
h = c + 1.0
l = c - 1.0
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
r = {call}
after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print((after - before) * 1024 / c.nbytes)
"""


def memory(bars: int) -> None:
    print(f"memory: {bars:,} bars ({bars * 8 / 2**20:,.0f} MiB per series), extra peak RSS of one call")
    for name, call in MEMORY_CASES.items():
        out = subprocess.run(
            [sys.executable, "-c", MEMORY_CHILD.format(call=call), str(bars)],
            capture_output=True,
            text=True,
            check=False,
        )
        figure = f"{float(out.stdout):5.2f}x input" if out.returncode == 0 else f"failed: {out.stderr.strip()[-200:]}"
        print(f"  {name:20s} {figure}")


def overhead(repeats: int) -> None:
    small = walk(10, 3)
    config = {"period": 14}
    loops = 20000

    def per_call(f):
        return best(lambda: [f() for _ in range(loops)], repeats) / loops

    plain = per_call(lambda: velmora.rsi(small))
    with_config = per_call(lambda: velmora.rsi(small, config))
    print(f"overhead: rsi at 10 bars {plain * 1e6:.3f} us, with {config} {with_config * 1e6:.3f} us"
          f" (x{with_config / plain:.2f})")
    c = walk(1_000_000, 4)
    sma = best(lambda: velmora.sma(c, 20), repeats)
    hold = best(lambda: velmora.run_strategy("buy_and_hold", {"closes": c}), repeats)
    print(f"  1,000,000 bars: sma {sma * 1e3:.2f} ms, run_strategy buy_and_hold {hold * 1e3:.2f} ms (x{hold / sma:.2f})")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("parts", nargs="*", help="threads, memory, overhead (default: all three)")
    parser.add_argument("--bars", type=int, default=None, help="bars per series (threads: 1e6, memory: 5e7)")
    parser.add_argument("--repeats", type=int, default=7)
    args = parser.parse_args()
    parts = args.parts or ["overhead", "threads", "memory"]
    unknown = [p for p in parts if p not in ("threads", "memory", "overhead")]
    if unknown:
        parser.error(f"unknown part(s): {', '.join(unknown)}")
    print(f"load average {' '.join(f'{x:.1f}' for x in os.getloadavg())}, {os.cpu_count()} logical CPUs")
    for part in parts:
        if part == "threads":
            threads(args.bars or 1_000_000, args.repeats)
        elif part == "memory":
            memory(args.bars or 50_000_000)
        else:
            overhead(args.repeats)


if __name__ == "__main__":
    main()
