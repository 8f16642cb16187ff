#!/usr/bin/env python3
"""Memory a process keeps after repeated calls whose results are freed.

    PYTHONPATH=build/dev python3 bench/kept.py            # 31 rounds of 18 calls on 1,000,000 bars
    PYTHONPATH=build/dev python3 bench/kept.py --quick    # 5 rounds

In a fresh process: build the bars (five seeded 1,000,000-bar series), read
the resident size (RSS), make ROUNDS rounds of 18 velmora calls over them,
dropping every result as soon as it is made, collect garbage and read the
resident size again.  The growth is what the process keeps of the calls:
the allocator's free lists and cached pages, velmora's own tables, NumPy's
caches.  The same rounds of plain NumPy work of the same sizes (one to three
fresh 1,000,000-value arrays per call) run in another fresh process, as the
reference: what any library that allocates its results through the system
allocator leaves behind.  Goal: velmora's growth within 24 MiB.

Benchmark only: nothing here asserts anything.
"""

from __future__ import annotations

import argparse
import gc
import subprocess
import sys

GOAL_MIB = 24.0

VELMORA_CALLS = [
    "velmora.sma(d['closes'], 20)",
    "velmora.ema(d['closes'], 20)",
    "velmora.rsi(d['closes'])",
    "velmora.macd(d['closes'])",
    "velmora.bollinger_bands(d['closes'])",
    "velmora.moving_standard_deviation(d['closes'], {'period': 20})",
    "velmora.atr(d['highs'], d['lows'], d['closes'])",
    "velmora.adx(d['highs'], d['lows'], d['closes'])",
    "velmora.cci(d['highs'], d['lows'], d['closes'])",
    "velmora.typical_price(d['highs'], d['lows'], d['closes'])",
    "velmora.true_range(d['highs'], d['lows'], d['closes'])",
    "velmora.obv(d['closes'], d['volumes'])",
    "velmora.stochastic_oscillator(d['highs'], d['lows'], d['closes'])",
    "velmora.keltner_channel(d['highs'], d['lows'], d['closes'])",
    "velmora.wma(d['closes'], 20)",
    "velmora.run_strategy('rsi', d)",
    "velmora.run_strategy('bollinger_bands', d)",
    "velmora.run_strategy('macd_crossover', d)",
]
NUMPY_CALLS = [
    "np.cumsum(d['closes'])",
    "d['closes'] * 2.0",
    "np.diff(d['closes'], prepend=0.0)",
    "[np.cumsum(d['closes']), np.cumsum(d['highs']), np.cumsum(d['lows'])]",
    "[d['closes'] + 1.0, d['closes'] - 1.0, d['closes'] * 1.0]",
    "np.sqrt(np.abs(d['closes']))",
    "[np.maximum(d['highs'], d['closes']), np.minimum(d['lows'], d['closes'])]",
    "[d['highs'] - d['lows'], d['highs'] + d['lows'], d['closes'] / 3.0]",
    "(d['highs'] + d['lows'] + d['closes']) / 3.0",
    "(d['highs'] + d['lows'] + d['closes']) / 3.0",
    "np.maximum(d['highs'] - d['lows'], np.abs(d['highs'] - d['closes']))",
    "np.cumsum(np.sign(np.diff(d['closes'], prepend=0.0)) * d['volumes'])",
    "[np.cumsum(d['closes']), np.cumsum(d['lows'])]",
    "[d['closes'] + 2.0, d['closes'] - 2.0, d['closes'] * 1.0]",
    "np.convolve(d['closes'], np.ones(20) / 20, mode='same')",
    "np.sign(np.diff(d['closes'], prepend=0.0)).astype(np.int8)",
    "np.sign(d['closes'] - d['highs']).astype(np.int8)",
    "np.sign(d['closes'] - d['lows']).astype(np.int8)",
]


def child(which: str, bars: int, rounds: int) -> None:
    import _common as cm  # before NumPy: it keeps BLAS single-threaded

    np = cm.np
    velmora = cm.velmora
    d = cm.make_bars(bars, 20240601)
    calls = [compile(c, c, "eval") for c in (VELMORA_CALLS if which == "velmora" else NUMPY_CALLS)]
    scope = {"np": np, "velmora": velmora, "d": d}
    gc.collect()
    before = cm.rss_kib()
    for _ in range(rounds):
        for c in calls:
            result = eval(c, scope)  # noqa: S307 - the fixed calls above
            del result
    gc.collect()
    print(before, cm.rss_kib())


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--quick", action="store_true", help="5 rounds instead of 31")
    ap.add_argument("--bars", type=int, default=1_000_000)
    ap.add_argument("--rounds", type=int, default=None)
    ap.add_argument("--child", choices=("velmora", "numpy"), help=argparse.SUPPRESS)
    args = ap.parse_args()
    rounds = args.rounds or (5 if args.quick else 31)
    if args.child:
        child(args.child, args.bars, rounds)
        return 0

    import _common as cm

    cm.header("memory kept after calls whose results are freed", "quick" if args.quick else "full")
    print(f"{rounds} rounds of 18 calls on {args.bars:,} bars, each library in a fresh process")
    rows = []
    for which in ("velmora", "numpy"):
        out = subprocess.run([sys.executable, __file__, "--child", which, "--bars", str(args.bars),
                              "--rounds", str(rounds)], capture_output=True, text=True, check=True)
        before, after = (int(x) for x in out.stdout.split())
        grown = (after - before) / 1024
        goal = (f"<= {GOAL_MIB:g}: {'met' if grown <= GOAL_MIB else 'below'}" if which == "velmora"
                else "reference")
        rows.append([which, f"{before / 1024:.0f} MiB", f"{after / 1024:.0f} MiB", f"{grown:+.1f} MiB", goal])
    cm.print_table("\nresident size before the first call and after the rounds (results freed)",
                   ["library", "RSS before", "RSS after", "kept", "goal"], rows, right=[1, 2, 3])
    print(f"\n{cm.load()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
