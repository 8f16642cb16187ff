#!/usr/bin/env python3
"""Time per bar of every function on series read as bars, on data shaped unlike the benchmark's.

    PYTHONPATH=build/dev python3 bench/shapes.py
    PYTHONPATH=build/dev python3 bench/shapes.py --only adx,atr --bars 100000

The other benchmarks run on a smooth random walk whose bars open at the
previous close. Real series differ, and a loop may branch or compute on what
that data never shows. Each function that takes bar series (opens, highs,
lows, closes, volumes, or a single series of values) with its default
configuration runs on the benchmark's data and on these shapes of it:

  gaps     bars open near their own close, so the previous close lies
           outside the range at random;
  ticks    prices on a 0.01 grid with gaps, volumes in whole lots (ties);
  missing  one bar with every price missing (NaN) in the middle;
  leading  the first 20 bars missing;
  flat     a stretch of 60 % of the bars at one price with zero volume
           (recursive averages of zeros decay toward subnormal numbers).

The table lists the functions whose time on some shape is at least
--threshold times their time on the benchmark's data, worst first. Best of 3.
A function that refuses a shape (non-finite input) shows "-".

Benchmark only: nothing here asserts anything.
"""

from __future__ import annotations

import argparse
import inspect
import sys

import _common as cm  # before NumPy: it keeps BLAS single-threaded

np = cm.np
velmora = cm.velmora

# The parameter names the functions give their bar series, by series.
ROLES = {
    "opens": ("opens",),
    "highs": ("highs", "high"),
    "lows": ("lows", "low"),
    "closes": ("closes", "closings", "close", "values", "prices", "source"),
    "volumes": ("volumes",),
}
NAME_TO_SERIES = {name: series for series, names in ROLES.items() for name in names}


def shapes(n: int, seed: int) -> dict[str, dict[str, np.ndarray]]:
    base = cm.make_bars(n, seed)
    rng = np.random.default_rng(seed + 1)
    closes = base["closes"]

    def bars_around(opens: np.ndarray) -> dict[str, np.ndarray]:
        top, bottom = np.maximum(opens, closes), np.minimum(opens, closes)
        return {"opens": opens, "closes": closes, "volumes": base["volumes"],
                "highs": top * (1.0 + np.abs(rng.normal(0.0, 0.0008, n))),
                "lows": bottom * (1.0 - np.abs(rng.normal(0.0, 0.0008, n)))}

    gaps = bars_around(closes * (1.0 + rng.normal(0.0, 0.001, n)))
    ticks = {k: np.round(v * 100.0) / 100.0 for k, v in gaps.items()}
    ticks["volumes"] = np.round(gaps["volumes"] / 100.0) * 100.0
    missing = {k: v.copy() for k, v in base.items()}
    leading = {k: v.copy() for k, v in base.items()}
    flat = {k: v.copy() for k, v in base.items()}
    lo, hi = n // 5, n // 5 + (3 * n) // 5
    for k in ("opens", "highs", "lows", "closes"):
        missing[k][n // 2] = np.nan
        leading[k][:20] = np.nan
        flat[k][lo:hi] = closes[lo - 1]
    flat["volumes"][lo:hi] = 0.0
    return {"benchmark": base, "gaps": gaps, "ticks": ticks, "missing": missing, "leading": leading, "flat": flat}


def bar_functions(only: set[str]) -> list[tuple[str, list[str]]]:
    """(name, series it reads in order) of the functions whose parameters
    before the optional ones are all bar series."""
    out = []
    for name in sorted(dir(velmora)):
        fn = getattr(velmora, name)
        if name.startswith("_") or not callable(fn):
            continue
        if only and not any(s in name for s in only):
            continue
        try:
            params = inspect.signature(fn).parameters.values()
        except (TypeError, ValueError):
            continue
        required = [p.name for p in params if p.default is inspect.Parameter.empty]
        if required and all(p in NAME_TO_SERIES for p in required):
            out.append((name, [NAME_TO_SERIES[p] for p in required]))
    return out


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bars", type=int, default=40_000)
    ap.add_argument("--only", default="", help="comma-separated substrings of function names")
    ap.add_argument("--threshold", type=float, default=1.3)
    args = ap.parse_args()
    only = {s.strip() for s in args.only.split(",") if s.strip()}
    cm.header(f"velmora on shaped data, {args.bars:,} bars", "full")
    data = shapes(args.bars, 11)
    names = list(data)
    rows = []
    for name, series in bar_functions(only):
        fn = getattr(velmora, name)
        times: list[float | None] = []
        for shape in names:
            args_ = [data[shape][s] for s in series]
            try:
                fn(*args_)
            except Exception:  # noqa: BLE001 - a refused shape is shown as "-"
                times.append(None)
                continue
            times.append(cm.best_of(lambda: fn(*args_), 3, 0.02) / args.bars)
        if times[0] is None or times[0] * args.bars > 0.5:
            continue  # refuses the benchmark's data, or too slow to sweep
        worst = max(t / times[0] for t in times[1:] if t is not None) if any(times[1:]) else 0.0
        if worst >= args.threshold:
            rows.append((worst, name, times))
    rows.sort(key=lambda r: -r[0])
    cm.print_table(f"functions at least {args.threshold}x slower on some shape (ns a bar)",
                   ["function", *names, "worst"],
                   [[name, *(f"{t * 1e9:.2f}" if t is not None else "-" for t in times), f"{worst:.1f}x"]
                    for worst, name, times in rows],
                   right=range(1, len(names) + 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
