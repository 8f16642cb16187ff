#!/usr/bin/env python3
"""Page faults per call in a steady loop, for every module function that
reads bar series (with its default configuration) and every technical
strategy through run_strategy.

    PYTHONPATH=build/dev python3 bench/faults.py                 # 1,000,000 bars
    PYTHONPATH=build/dev python3 bench/faults.py --only cci,vortex --time
    PYTHONPATH=build/dev python3 bench/faults.py --save /tmp/a.json
    PYTHONPATH=build/dev python3 bench/faults.py --against /tmp/a.json --changed

Each function is called a few times first (warm-up; a function whose first
call takes longer than --limit seconds is skipped), then `--calls` times
while the process's minor page faults (getrusage ru_minflt) are counted; the
figure is faults per call.  A function whose memory is reused from call to
call settles at a handful; one whose large buffers go back to the system
after each call faults in (and zeroes) every page of them again on every
call.  With `--time` the best wall time of the measured calls is printed too.

Benchmark only: nothing here asserts anything.
"""

from __future__ import annotations

import argparse
import json
import resource
import sys
import time

from _common import describe_machine, load, make_bars

import velmora

_SERIES_ARGS = {
    "closings": "closes", "closes": "closes", "close": "closes", "values": "closes", "values1": "closes",
    "source": "closes", "values2": "opens", "highs": "highs", "high": "highs", "lows": "lows", "low": "lows",
    "opens": "opens", "volumes": "volumes",
}


def series_functions():
    """(name, argument series) of every function whose required arguments
    are all bar series."""
    out = []
    for name in velmora.__all__:
        sig = getattr(velmora, name).__text_signature__ or "()"
        params = [p.strip() for p in sig[1:-1].replace("$module", "").split(",") if p.strip()]
        required = [p for p in params if "=" not in p and not p.startswith(("*", "/"))]
        if required and all(p in _SERIES_ARGS for p in required):
            out.append((name, tuple(_SERIES_ARGS[p] for p in required)))
    return out


def faults() -> int:
    return resource.getrusage(resource.RUSAGE_SELF).ru_minflt


def measure(call, warmup: int, calls: int, limit: float):
    t0 = time.perf_counter()
    call()
    if time.perf_counter() - t0 > limit:
        return None
    for _ in range(warmup - 1):
        call()
    best = float("inf")
    before = faults()
    for _ in range(calls):
        t0 = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - t0)
    return (faults() - before) / calls, best


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bars", type=int, default=1_000_000)
    ap.add_argument("--calls", type=int, default=20)
    ap.add_argument("--warmup", type=int, default=3)
    ap.add_argument("--limit", type=float, default=2.0, help="skip a call whose first run takes longer (seconds)")
    ap.add_argument("--only", help="comma-separated names (functions or strategy:<id>)")
    ap.add_argument("--skip", default="strategy:volatility_adjusted",
                    help="comma-separated names left out (default: the strategy whose work grows quadratically)")
    ap.add_argument("--from", dest="start", help="start at this name (resuming a run)")
    ap.add_argument("--no-strategies", action="store_true")
    ap.add_argument("--time", action="store_true", help="print the best wall time per call")
    ap.add_argument("--save", help="write the figures as JSON")
    ap.add_argument("--against", help="a saved run: print it beside this one")
    ap.add_argument("--changed", action="store_true", help="with --against: only rows whose faults changed by 100+")
    ap.add_argument("--quick", action="store_true", help="200,000 bars, 5 calls")
    args = ap.parse_args()
    if args.quick:
        args.bars, args.calls = 200_000, 5
    only = set(args.only.split(",")) if args.only else None

    d = make_bars(args.bars, 7)
    cases = []
    for name, series in series_functions():
        if only is None or name in only:
            fn = getattr(velmora, name)
            cases.append((name, lambda fn=fn, series=series: fn(*(d[s] for s in series))))
    if not args.no_strategies:
        for sid in sorted(velmora.get_strategy_registry()["strategies"]):
            key = f"strategy:{sid}"
            if only is None or key in only:
                cases.append((key, lambda sid=sid: velmora.run_strategy(sid, d)))

    skip = set(args.skip.split(",")) if args.skip else set()
    cases = [c for c in cases if c[0] not in skip]
    if args.start:
        names = [c[0] for c in cases]
        cases = cases[names.index(args.start):]
    previous = json.load(open(args.against)) if args.against else {}
    print(describe_machine())
    print(load())
    print(f"{args.bars:,} bars, {args.warmup} warm-up calls, faults per call over {args.calls} calls\n")
    head = "| call | faults/call |" + (" before |" if previous else "") + (" best ms |" if args.time else "")
    print(head)
    print("|" + "---|" * (head.count("|") - 1))
    figures = {}
    for name, call in cases:
        try:
            measured = measure(call, args.warmup, args.calls, args.limit)
        except Exception as exc:  # a function these arguments do not suit
            print(f"| {name} | skipped: {type(exc).__name__} |")
            continue
        if measured is None:
            print(f"| {name} | skipped: first call over {args.limit:g} s |")
            continue
        per_call, best = measured
        figures[name] = {"faults": per_call, "ms": best * 1e3}
        if args.changed and previous and abs(previous.get(name, {}).get("faults", per_call) - per_call) < 100:
            continue
        row = f"| {name} | {per_call:,.0f} |"
        if previous:
            p = previous.get(name)
            row += f" {p['faults']:,.0f} |" if p else " - |"
        if args.time:
            row += f" {best * 1e3:.2f} |"
        print(row)
    print()
    print(load())
    if args.save:
        json.dump(figures, open(args.save, "w"), indent=1)


if __name__ == "__main__":
    main()
