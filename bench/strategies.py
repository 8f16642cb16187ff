#!/usr/bin/env python3
"""Time every technical strategy through run_strategy, at 10,000 and 1,000,000 bars.

    PYTHONPATH=build/dev python3 bench/strategies.py              # full run
    PYTHONPATH=build/dev python3 bench/strategies.py --quick      # fewer repeats
    PYTHONPATH=build/dev python3 bench/strategies.py --only rsi,macd_crossover
    PYTHONPATH=build/dev python3 bench/strategies.py --save run.json
    PYTHONPATH=build/dev python3 bench/strategies.py --cpu-time --against bench/baseline/strategies.json

Each registered strategy (get_strategy_registry) runs with its default
configuration on a seeded geometric random walk given as float64 arrays
{"opens", "highs", "lows", "closes", "volumes"}; the pair strategies also get
a second walk as "secondCloses" in their configuration.  Times are the best
of N runs (garbage collector off).

Every strategy is timed at 10,000 bars and at 30,000 bars (the probe) before
the 1,000,000-bar run.  The table gives nanoseconds per bar at each size and
the growth: time per bar at 1,000,000 bars over time per bar at 10,000 bars.
Linear work gives 1 (more once the data no longer fits in cache); n log n
gives log(1e6) / log(1e4) = 1.5.  Growth above 1.5 x SLACK (--slack, 1.5 by
default, for the move from cache to memory) is flagged "> n log n".  The
"own growth" column takes "buy_and_hold" (which does no work per bar beyond
reading its input and writing its signals) as the cost of the call itself
and gives the growth of the rest: the strategy's own computation ("-" where
that is under a third of the call at 10,000 bars, too little to tell from
noise); a flagged row whose own growth stays within the limit says
"(call overhead only)".  The reference is timed in turn with each strategy,
run for run, so both see the same load on a shared machine.

Before timing, one "buy_and_hold" call at the large size puts the process's
heap in the state every later row sees (glibc raises its mmap threshold
after the first large free), so the first rows are not timed against a
colder allocator than the others.  Each strategy's large run also starts
with one untimed call: the first call that needs more memory than any call
before it takes its pages fresh from the system, and on a virtual machine
the first touch of such a page can cost far more than the computation (the
first 1,000,000-bar call of chaikin_money_flow in a process: 100 to 140 ms,
84 to 116 ms of it in the kernel, against 12 to 14 ms for the next), which
would count against whichever strategies the run takes first.

The 1,000,000-bar run is skipped, and its time estimated, where the
strategy's definition fixes quadratic work (QUADRATIC below) and where one
call would take more than --budget seconds.  The estimate fits
t(n) = a n + b n^2 (a, b >= 0) through the 10,000 and 30,000-bar times;
where that predicts more than the budget, single runs at 100,000 and
300,000 bars (as long as each stays within the budget) refine it through
the two largest sizes measured.  Estimated rows show a "~" and say why.
(Measured once at 10,000, 30,000, 100,000 and 300,000 bars, no strategy
other than "volatility_adjusted" grows faster than the input conversion.)

A last table times run_strategy("buy_and_hold", {"closes": closes}) against
sma(closes, 20) at the large size (the goal: at most 3 times its time).

With --against a saved run, the last column is that run's 1,000,000-bar time
over this run's (above 1: faster now).

Benchmark only: nothing here asserts anything.
"""

from __future__ import annotations

import argparse
import math
import sys
import time
from typing import Any

import _common as cm

velmora = cm.velmora

SMALL = 10_000
PROBE = 30_000
LARGE = 1_000_000
LADDER = (100_000, 300_000)  # sizes tried before estimating a large run over the budget

# Strategies whose definition fixes more than n log n work (id: why); their
# large run is always estimated. None at present.
QUADRATIC: dict[str, str] = {}

# The cost of a call with next to no work of its own.
REFERENCE = "buy_and_hold"

# run_strategy("buy_and_hold", {"closes": c}) at the large size should take at
# most this many times sma(c, 20).
GOAL_OVERHEAD = 3.0

# Strategies that read a second series from their configuration.
PAIRED = {"cointegration_pair_trading", "correlation_pair_trading", "correlation_mean_reversion"}


def estimate(n: int, n1: int, t1: float, n2: int, t2: float) -> float:
    """t(n) for t(m) = a m + b m^2 through (n1, t1) and (n2, t2), a, b >= 0."""
    b = (t2 / n2 - t1 / n1) / (n2 - n1)
    if b <= 0:
        return t2 / n2 * n
    a = t1 / n1 - b * n1
    if a < 0:
        return t2 * (n / n2) ** 2
    return a * n + b * n * n


class Sizes:
    def __init__(self, seed: int):
        self.seed = seed
        self.data: dict[int, tuple[dict[str, Any], dict[str, Any]]] = {}

    def get(self, n: int) -> tuple[dict[str, Any], dict[str, Any]]:
        """(input dict, configuration for the pair strategies) at n bars."""
        if n not in self.data:
            bars = cm.make_bars(n, self.seed)
            second = cm.make_bars(n, self.seed + 1, ["closes"])["closes"]
            self.data[n] = (bars, {"secondCloses": second})
        return self.data[n]


def call(sid: str, sizes: Sizes, n: int):
    bars, pair = sizes.get(n)
    config = pair if sid in PAIRED else None
    return lambda: velmora.run_strategy(sid, bars, config)


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--quick", action="store_true", help="fewer repeats (best of 3 / 2 / 1)")
    ap.add_argument("--only", default="", help="comma-separated strategy ids")
    ap.add_argument("--large", type=int, default=LARGE, help=f"bars of the large run (default {LARGE:,})")
    ap.add_argument("--budget", type=float, default=None,
                    help="estimate instead of running when one large call would take longer (s; default 20, quick 5)")
    ap.add_argument("--slack", type=float, default=1.5, help="allowance over n log n growth before flagging")
    cm.add_run_options(ap, "the large times")
    args = ap.parse_args()
    clock = cm.apply_clock_option(args)

    repeats = (3, 2, 1) if args.quick else (7, 3, 3)
    budget = args.budget if args.budget is not None else (5.0 if args.quick else 20.0)
    large = args.large
    registry = velmora.get_strategy_registry()["strategies"]
    ids = cm.select(args.only, registry, "strategy ids")
    previous = cm.load_run(args.against, "strategies", clock, "large", large)

    cm.header("velmora technical strategies through run_strategy", "quick" if args.quick else "full")
    print(f"{len(ids)} of {len(registry)} registered strategies; best of {repeats[0]} at {SMALL:,} bars, "
          f"{repeats[1]} at {PROBE:,}, {repeats[2]} at {large:,} ({clock}); seed {args.seed}; "
          f"large run estimated above {budget:g} s")
    started = time.perf_counter()
    sizes = Sizes(args.seed)
    limit = math.log(large) / math.log(SMALL)

    def paired(sid: str, n: int, runs: int) -> tuple[float, float]:
        """Best times of the strategy and of the reference at n bars, their
        runs taken in turn so that both see the same machine load."""
        if sid == REFERENCE:
            t = cm.best_of(call(sid, sizes, n), runs, 1e-4)
            return t, t
        t_sid = t_ref = float("inf")
        for _ in range(runs):
            t_sid = min(t_sid, cm.best_of(call(sid, sizes, n), 1, 1e-4))
            t_ref = min(t_ref, cm.best_of(call(REFERENCE, sizes, n), 1, 1e-4))
        return t_sid, t_ref

    def own_growth(t: tuple[float, float], u: tuple[float, float]) -> str:
        """Growth of (strategy - reference) from (t_small, ref_small) to (t_large, ref_large)."""
        own_small, own_large = t[0] - t[1], u[0] - u[1]
        if own_small < t[0] / 3 or own_large <= 0:
            return "-"  # within the noise of the reference
        return f"{(own_large / large) / (own_small / SMALL):.2f}"

    call(REFERENCE, sizes, large)()  # heap warm-up, see above

    results: dict[str, Any] = {}
    rows: list[list[str]] = []
    for sid in ids:
        category = registry[sid]["category"]
        entry: dict[str, Any] = {"category": category}
        try:
            out = call(sid, sizes, SMALL)()
            if len(out) != SMALL:
                raise RuntimeError(f"answered {len(out)} signals for {SMALL} bars")
            small_pair = paired(sid, SMALL, repeats[0])
            t_small = small_pair[0]
            t_probe = cm.best_of(call(sid, sizes, PROBE), repeats[1], 1e-4)
        except Exception as exc:  # noqa: BLE001 - report and go on
            rows.append([sid, category, "-", "-", "-", "-", "-", f"failed: {type(exc).__name__}: {exc}"])
            results[sid] = dict(entry, error=str(exc))
            continue
        # The fit through two nearby sizes overstates the growth where the
        # data leaves the cache; before giving up on a run, refit through
        # larger sizes while one call there stays within the budget.
        points = [(SMALL, t_small), (PROBE, t_probe)]
        predicted = estimate(large, *points[-2], *points[-1])
        for n in LADDER:
            if sid in QUADRATIC or predicted <= budget or n >= large:
                break
            if estimate(n, *points[-2], *points[-1]) > budget:
                break
            points.append((n, cm.best_of(call(sid, sizes, n), 1)))
            predicted = estimate(large, *points[-2], *points[-1])
        note = ""
        if sid in QUADRATIC:
            note = f"estimated ({QUADRATIC[sid]})"
        elif predicted > budget:
            note = f"estimated (over {budget:g} s, from {points[-1][0]:,} bars)"
        if note:
            t_large, shown = predicted, "~" + cm.fmt_ns(predicted / large)
            own = "-"
        else:
            call(sid, sizes, large)()  # untimed: the memory it first touches, see above
            large_pair = paired(sid, large, repeats[2])
            t_large, shown = large_pair[0], cm.fmt_ns(large_pair[0] / large)
            own = own_growth(small_pair, large_pair)
        growth = (t_large / large) / (t_small / SMALL)
        flags = []
        if growth > limit * args.slack:
            flags.append("> n log n" + (" (call overhead only)" if own != "-" and float(own) <= limit * args.slack
                                        else ""))
        if sid in QUADRATIC:
            flags.append("quadratic by definition")
        if note:
            flags.append(note)
        mark = "~" if note else ""
        cells = [sid, category, cm.fmt_ns(t_small / SMALL), cm.fmt_ns(t_probe / PROBE), shown,
                 f"{mark}{growth:.2f}", (mark + own) if own != "-" else own, "; ".join(flags)]
        if previous is not None:
            old = previous.get(sid, {}).get("large")
            cells.append(f"{old / t_large:.2f}" if old else "-")
        rows.append(cells)
        results[sid] = dict(entry, small=t_small, probe=t_probe, large=t_large, large_estimated=bool(note))
        print(f"  {sid}: {cells[2]} / {cells[3]} / {cells[4]} ns per bar", file=sys.stderr, flush=True)

    head = ["strategy", "category", f"ns/bar {SMALL:,}", f"ns/bar {PROBE:,}", f"ns/bar {large:,}", "growth",
            "own growth", "note"]
    if previous is not None:
        head.append("previous/now")
    print(cm.load())
    cm.print_table(f"run_strategy, time per bar (growth = per-bar time at {large:,} over {SMALL:,}; "
                   f"n log n = {limit:.2f}, flagged above {limit * args.slack:.2f})", head, rows,
                   right=[2, 3, 4, 5, 6] + ([8] if previous is not None else []))

    measured = [r for r in results.values() if "large" in r]
    if measured:
        flagged = [sid for sid, r in zip(ids, rows) if r[7].startswith("> n log n")]
        total_small = sum(r["small"] for r in measured)
        total_large = sum(r["large"] for r in measured if not r["large_estimated"])
        print(f"\nsum over {len(measured)} strategies at {SMALL:,} bars: {cm.fmt_time(total_small)}; "
              f"at {large:,} bars (measured rows only): {cm.fmt_time(total_large)}")
        print(f"growth worse than n log n: {', '.join(flagged) if flagged else 'none'}")
        ref = results.get(REFERENCE)
        if ref and "large" in ref:
            print(f"{REFERENCE} (input conversion and signals only) grows "
                  f"{(ref['large'] / large) / (ref['small'] / SMALL):.2f}")

    # The cost of a strategy call next to one indicator pass over the same closes.
    closes = sizes.get(large)[0]["closes"]
    only_closes = {"closes": closes}
    t_bh = t_sma = float("inf")
    for _ in range(max(3, repeats[2])):
        t_bh = min(t_bh, cm.best_of(lambda: velmora.run_strategy(REFERENCE, only_closes), 1))
        t_sma = min(t_sma, cm.best_of(lambda: velmora.sma(closes, 20), 1))
    cm.print_table(f"call overhead at {large:,} bars", ["call", "time", "ratio to sma"],
                   [[f'run_strategy("{REFERENCE}", {{"closes": closes}})', cm.fmt_time(t_bh),
                     f"{t_bh / t_sma:.1f} (goal <= {GOAL_OVERHEAD:g})"],
                    ["sma(closes, 20)", cm.fmt_time(t_sma), "1"]], right=[1, 2])
    results["_overhead"] = {"buy_and_hold_closes": t_bh, "sma": t_sma}
    print(f"\n{cm.load()}; total wall time {time.perf_counter() - started:.0f} s")
    if args.save:
        cm.save_run(args.save, "strategies", {"small": SMALL, "probe": PROBE, "large": large, "repeats": repeats,
                                              "budget": budget, "seed": args.seed, "clock": clock}, results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
