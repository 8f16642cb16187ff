#!/usr/bin/env python3
"""Per-call cost of a small call with and without a configuration dict.

    PYTHONPATH=build/dev python3 bench/overhead.py
    PYTHONPATH=build/dev python3 bench/overhead.py --quick

`rsi(a)` against `rsi(a, {"period": 14})` on 10 bars: the difference is the
cost of reading the dict into the indicator's configuration record (goal:
at most 1.5x the plain call). run_strategy's input-dict cost at 1,000,000
bars is in strategies.py (buy_and_hold against sma).

Benchmark only: nothing here asserts anything.
"""

from __future__ import annotations

import argparse
import sys

import _common as cm  # before NumPy: it keeps BLAS single-threaded

np = cm.np
velmora = cm.velmora

GOAL = 1.5
LOOPS = 20_000


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--quick", action="store_true", help="fewer repeats (best of 3)")
    args = ap.parse_args()
    repeats = 3 if args.quick else 9
    cm.header("velmora call overhead", "quick" if args.quick else "full")
    small = cm.make_bars(10, 3, ["closes"])["closes"]
    config = {"period": 14}

    def per_call(fn):
        return cm.best_of(lambda: [fn() for _ in range(LOOPS)], repeats) / LOOPS

    plain = per_call(lambda: velmora.rsi(small))
    with_config = per_call(lambda: velmora.rsi(small, config))
    ratio = with_config / plain
    cm.print_table("rsi on 10 bars, per call", ["call", "time", "ratio", "goal"], [
        ["rsi(a)", cm.fmt_time(plain), "1.00", ""],
        ['rsi(a, {"period": 14})', cm.fmt_time(with_config), f"{ratio:.2f}",
         "met" if ratio <= GOAL else f"above {GOAL:g}"],
    ], right=[1, 2])
    print(f"\n{cm.load()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
