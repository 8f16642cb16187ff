#!/usr/bin/env python3
"""How the time of every module function grows with its input.

    PYTHONPATH=build/dev python3 bench/scaling.py
    PYTHONPATH=build/dev python3 bench/scaling.py --quick
    PYTHONPATH=build/dev python3 bench/scaling.py --only annualized_volatility,run_strategy:volatility_adjusted

Every name of `velmora.__all__` is called at growing sizes: 2,000 to 128,000
bars, doubling, and a tenth as many records (200 to 12,800 filings, price
bars, on-chain or prediction-market samples, earnings reports) for the
functions that read lists of records; `run_strategy` once per registered
strategy id. The arguments are found once per function on a short input:
for each parameter, candidates by its name (a bar series, a period, a
configuration left at its defaults, records, ...) are tried in turn until
the call no longer refuses that parameter.

Printed per function: the best time at the smallest and the largest size,
the exponent k of time ~ size^k fitted (least squares on the logarithms)
through the sizes from 32,000 bars (3,200 records) up, where fixed per-call
costs no longer hide the growth and the arrays of a call no longer fit in
the processor's second-level cache (a step of the time per bar, not
growth), and the time at the largest size over the time at a quarter of
it. A function whose exponent is above --flag (1.2; n log n gives about
1.05 to 1.1 over this range) is timed again, twice at most, from a quarter
of the first fitted size on, each size keeping its best time of all rounds
(on a shared machine one slow run reads as growth), and listed at the end
if it still grows that fast: a quadratic path shows at once (exponent near
2, 4x the size about 16x the time). A function whose call at some size takes longer than --budget
seconds stops growing there and is fitted through the sizes it reached.

The process asks the C allocator (glibc's mallopt) to serve every size from
its heap and to keep freed memory: otherwise arrays above its threshold
(which moves as the process runs) come as fresh pages, whose faults add a
step of 10 ns or more per bar somewhere between 8,000 and 128,000 bars, a
step that is no growth of the work but reads as an exponent of 1.3 to 1.8.

Benchmark only: nothing here asserts anything.
"""

from __future__ import annotations

import argparse
import ctypes
import math
import sys
import time
from typing import Any, Callable

import _common as cm  # before NumPy: it keeps BLAS single-threaded
import factors as fx

np = cm.np
velmora = cm.velmora

SIZES = tuple(2_000 * 2**k for k in range(7))  # 2,000 .. 128,000 bars
QUICK_SIZES = (2_000, 32_000, 64_000, 128_000)
FIT_FROM = 32_000  # the smallest size the exponent is fitted through
RECORDS_PER_BAR = 0.1
PROBE_BARS = 60  # the short input the arguments are found on
PAIRED = {"cointegration_pair_trading", "correlation_pair_trading", "correlation_mean_reversion"}


# --------------------------------------------------------------------------
# inputs of one size


class Inputs:
    """The inputs of n bars and n / 10 records, built once each."""

    def __init__(self, n: int, seed: int):
        self.n = n
        self.m = max(2, int(n * RECORDS_PER_BAR))
        self.seed = seed
        self.bars = cm.make_bars(n, seed)
        rng = np.random.default_rng([seed, 99])
        self.other = cm.make_bars(n, seed + 1, ["closes"])["closes"]
        self.counts = np.floor(rng.uniform(0, 100, n))
        self.flags = rng.uniform(size=n) < 0.3
        self._records: dict[str, Any] = {}

    def records(self, kind: str) -> Any:
        if kind not in self._records:
            m, seed = self.m, self.seed
            if kind == "filings":
                value = fx.make_filings(m, seed)
            elif kind == "prices":
                value = fx.make_prices(m, seed + 1, m / 20 * fx.QUARTER_MS + 30 * fx.DAY_MS)
            elif kind == "on_chain":
                value = fx.make_on_chain(m, seed + 2)
            elif kind == "markets":
                value = fx.make_markets(m, seed + 3)
            elif kind == "reports":
                value = fx.make_reports(m, seed + 4)
            elif kind == "factors":
                rng = np.random.default_rng([seed, 5])
                value = [{"symbol": f"S{i:05d}", "date": fx.START_MS, "value": float(v)}
                         for i, v in enumerate(rng.normal(size=m))]
            else:
                raise KeyError(kind)
            self._records[kind] = value
        return self._records[kind]


Make = Callable[[Inputs], Any]


def series(key: str) -> Make:
    return lambda d: d.bars[key]


INTS = {"period": 14, "lookaround": 5, "fast_period": 12, "slow_period": 26, "signal_period": 9, "smooth": 3,
        "k_period": 14, "d_period": 3, "short": 9, "medium": 26, "long": 52, "roc1": 10, "roc2": 15, "roc3": 20,
        "roc4": 30, "sma1": 10, "sma2": 10, "sma3": 10, "sma4": 15, "accumulation_period": 10,
        "manipulation_bars": 3, "min_separation": 5, "min_duration": 10, "min_wave_separation": 5,
        "pole_length": 5, "consolidation_bars": 5, "min_distance": 5, "min_points": 3, "bb_period": 20,
        "kc_period": 20, "trailing_period_length": 10, "anchor_index": 5, "bins": 10, "periods": 252,
        "trendline_points": 3, "lookback": 20, "mi_period": 10, "r_period": 10, "ema_period": 10}
FLOATS = {"tolerance": 0.02, "deviation": 5.0, "cup_depth": 0.1, "handle_retracement": 0.5,
          "wave2_retracement": 0.5, "wave4_retracement": 0.5, "wave3_min_extension": 1.0,
          "retracement_tolerance": 0.1, "breakout_threshold": 0.01, "body_ratio_threshold": 0.3,
          "gap_threshold": 0.0, "convergence_tolerance": 0.05, "bb_std_dev": 2.0, "multiplier": 2.0,
          "start": 1000.0, "slope_tolerance": 0.1, "accumulation_threshold": 0.5, "manipulation_threshold": 0.5,
          "high": 12.0, "low": 9.0, "close": 10.5}
TEXTS = {"id": "rsi", "category": "momentum", "name": "value_strategy", "indicator_type": "rsi", "mode": "close"}
SERIES = {"closes": "closes", "closings": "closes", "values": "closes", "source": "closes", "values1": "closes",
          "highs": "highs", "lows": "lows", "opens": "opens", "volumes": "volumes"}
RECORDS = {"fundamentals": "filings", "factors": "factors", "value_factors": "factors",
           "quality_factors": "factors", "momentum_factors": "factors", "on_chain_data": "on_chain",
           "prediction_data": "markets", "reports": "reports", "market_data": "prices"}


def matrix(d: Inputs) -> np.ndarray:
    return np.stack([d.bars["closes"], d.other, d.bars["opens"]], axis=1)


def candidates(param: str) -> list[Make]:
    """What to try for a parameter of this name, in order."""
    if param in SERIES:
        return [series(SERIES[param]), matrix]
    if param in ("values2", "returns"):
        return [lambda d: d.other, matrix]
    if param in ("advances", "declines"):
        return [lambda d: d.counts]
    if param == "condition":
        return [lambda d: d.flags, lambda d: d.flags.astype(np.float64)]
    if param in INTS:
        v = INTS[param]
        return [lambda d: v, lambda d: float(v)]
    if param in FLOATS:
        f = FLOATS[param]
        return [lambda d: f]
    if param in TEXTS:
        t = TEXTS[param]
        return [lambda d: t]
    if param in RECORDS:
        kind = RECORDS[param]
        return [lambda d: d.records(kind)]
    if param == "prices":
        return [series("closes"), lambda d: d.records("prices"), matrix]
    if param == "points":
        return [lambda d: d.records("filings"),
                lambda d: np.stack([np.arange(float(d.n)), d.bars["closes"]], axis=1),
                lambda d: np.stack([np.arange(float(d.n)), d.bars["closes"]], axis=1).ravel()]
    if param == "bb":
        return [lambda d: {"upper": d.bars["closes"] + 2, "middle": d.bars["closes"],
                           "lower": d.bars["closes"] - 2}]
    if param == "input":
        return [lambda d: d.bars]
    if param == "params":
        return [lambda d: {"period": 14}]
    if param == "config":
        return [lambda d: {}]
    return [series("closes"), lambda d: 10, lambda d: 0.5, lambda d: "rsi", lambda d: d.records("prices"),
            lambda d: {}]


def parameters(name: str) -> list[tuple[str, bool]]:
    """[(parameter name, optional)] of a module function."""
    text = (getattr(getattr(velmora, name), "__text_signature__", None) or "()").strip("()")
    return [(p[:-5], True) if p.endswith("=None") else (p, False) for p in text.split(", ") if p]


def refused(error: BaseException, param: str) -> bool:
    return (any(note == f"while processing '{param}'" for note in getattr(error, "__notes__", []))
            or str(error).startswith(f"invalid {param}:"))


def find_call(name: str, probe: Inputs) -> Callable[[Inputs], Callable[[], Any]] | str:
    """A maker of the call of `name` at a size, or why none was found."""
    params = parameters(name)
    options = [candidates(p) + ([None] if optional else []) for p, optional in params]
    chosen = [0] * len(params)
    fn = getattr(velmora, name)
    error: BaseException | None = None
    for _ in range(sum(len(o) for o in options) + 1):
        try:
            fn(*[None if o[i] is None else o[i](probe) for o, i in zip(options, chosen)])
            error = None
            break
        except Exception as e:  # noqa: BLE001 - a refused parameter moves on, anything else ends the search
            error = e
            bad = [k for k, (p, _) in enumerate(params) if refused(e, p)]
            if not bad or chosen[bad[0]] + 1 >= len(options[bad[0]]):
                break
            chosen[bad[0]] += 1
    if error is not None:
        return f"{type(error).__name__}: {error}"
    picks = [None if o[i] is None else o[i] for o, i in zip(options, chosen)]

    def at(d: Inputs) -> Callable[[], Any]:
        args = [None if make is None else make(d) for make in picks]
        return lambda: fn(*args)

    return at


def strategy_call(sid: str) -> Callable[[Inputs], Callable[[], Any]]:
    def at(d: Inputs) -> Callable[[], Any]:
        config = {"secondCloses": d.other} if sid in PAIRED else None
        return lambda: velmora.run_strategy(sid, d.bars, config)
    return at


def keep_heap_memory() -> str:
    """Every allocation from the heap, freed memory kept (glibc); what was done."""
    try:
        libc = ctypes.CDLL(None)
        mmap_threshold, trim_threshold = -3, -1  # M_MMAP_THRESHOLD, M_TRIM_THRESHOLD
        if libc.mallopt(mmap_threshold, 1 << 30) == 1 and libc.mallopt(trim_threshold, 1 << 30) == 1:
            return "allocations kept on the heap (mallopt)"
    except (OSError, AttributeError):
        pass
    return "allocator left as it is (no mallopt): page faults may show as growth"


# --------------------------------------------------------------------------
# fitting


def exponent(points: list[tuple[int, float]]) -> float | None:
    """Least-squares slope of log time against log size."""
    if len(points) < 2:
        return None
    xs = [math.log(n) for n, _ in points]
    ys = [math.log(max(t, 1e-9)) for _, t in points]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--quick", action="store_true", help="fewer sizes (2,000, then 32,000 to 128,000), best of 2")
    ap.add_argument("--only", default="",
                    help="comma-separated names of __all__, a strategy as run_strategy:ID")
    ap.add_argument("--flag", type=float, default=1.2, help="exponent above which a function is listed (1.2)")
    ap.add_argument("--budget", type=float, default=2.0, help="stop growing a function past a call this long (s)")
    ap.add_argument("--seed", type=int, default=20240601)
    ap.add_argument("--cpu-time", action="store_true",
                    help="time the calling thread's CPU time instead of wall time (steadier on a loaded machine)")
    args = ap.parse_args()
    clock = cm.apply_clock_option(args)

    sizes = QUICK_SIZES if args.quick else SIZES
    fit_from = FIT_FROM
    memory = keep_heap_memory()
    repeats = 2 if args.quick else 3
    strategies = list(velmora.get_strategy_registry()["strategies"])
    names = [n for n in velmora.__all__ if n != "run_strategy"] + [f"run_strategy:{s}" for s in strategies]
    if args.only:
        wanted = [s.strip() for s in args.only.split(",") if s.strip()]
        unknown = [s for s in wanted if s not in names]
        if unknown:
            sys.exit(f"unknown names: {', '.join(unknown)}")
        names = wanted

    cm.header("velmora: time against input size, every module function", "quick" if args.quick else "full")
    print(f"{len(names)} calls ({sum(n.startswith('run_strategy:') for n in names)} of them run_strategy, one "
          f"per strategy); sizes "
          f"{sizes[0]:,} to {sizes[-1]:,} bars and a tenth as many records; best of {repeats} ({clock}); "
          f"exponent fitted from {fit_from:,} bars; seed {args.seed}; {memory}")
    started = time.perf_counter()
    inputs = {n: Inputs(n, args.seed) for n in sizes}
    probe = Inputs(PROBE_BARS, args.seed)

    def timed(maker: Callable[[Inputs], Callable[[], Any]], wanted: tuple[int, ...],
              points: dict[int, float]) -> str:
        """Best times at the sizes `wanted` into `points` (the lower of the
        old and the new where a size was timed before); a note."""
        for n in wanted:
            try:
                t = cm.best_of(maker(inputs[n]), repeats, 0.02)
            except Exception as e:  # noqa: BLE001 - report and go on
                return f"failed at {n:,}: {type(e).__name__}: {str(e)[:60]}"
            points[n] = min(t, points.get(n, t))
            if t > args.budget:
                return f"stopped at {n:,} bars (a call over {args.budget:g} s)" if n != sizes[-1] else ""
        return ""

    def growth(points: dict[int, float]) -> tuple[float | None, float | None]:
        """The fitted exponent and the time at the largest size over a quarter of it."""
        done = sorted(points.items())
        fitted = [p for p in done if p[0] >= fit_from]
        if len(fitted) < 2:
            fitted = done[-2:]
        top = done[-1][0]
        return exponent(fitted), points[top] / points[top // 4] if top // 4 in points else None

    def row(name: str, points: dict[int, float], note: str) -> list[str]:
        k, ratio = growth(points)
        done = sorted(points.items())
        return [name, cm.fmt_time(done[0][1]), cm.fmt_time(done[-1][1]), "-" if k is None else f"{k:.2f}",
                "-" if ratio is None else f"{ratio:.2f}", note]

    rows: list[list[str]] = []
    measured: dict[str, tuple[Callable[[Inputs], Callable[[], Any]], dict[int, float], str]] = {}
    for name in names:
        maker = strategy_call(name.split(":", 1)[1]) if name.startswith("run_strategy:") else find_call(name, probe)
        if isinstance(maker, str):
            rows.append([name, "-", "-", "-", "-", f"no call found ({maker[:80]})"])
            continue
        points: dict[int, float] = {}
        note = timed(maker, sizes, points)
        if not points:
            rows.append([name, "-", "-", "-", "-", note])
            continue
        measured[name] = (maker, points, note)
        rows.append(row(name, points, note))

    # On a shared machine one slow run at a large size reads as growth: a
    # function above the flag is timed again (twice at most) from the fitted
    # sizes on, each size keeping its best time of all rounds, and stays
    # flagged only if it still grows that fast.
    suspects = [name for name, (_, points, _) in measured.items() if (growth(points)[0] or 0.0) > args.flag]
    fit_sizes = tuple(n for n in sizes if n >= fit_from // 4)
    for _ in range(2):
        for name in suspects:
            maker, points, note = measured[name]
            timed(maker, tuple(n for n in fit_sizes if n in points), points)
        suspects = [name for name in suspects if (growth(measured[name][1])[0] or 0.0) > args.flag]
    final = {name: row(name, points, note) for name, (_, points, note) in measured.items()}
    rows = [final.get(r[0], r) for r in rows]
    flagged = [final[name] for name in suspects]

    head = ["function", f"{sizes[0]:,} bars", "largest size", "exponent", "4x size: time x", "note"]
    cm.print_table("Time against size (exponent: time ~ size^k)", head, rows, right=(1, 2, 3, 4))
    cm.print_table(f"Exponent above {args.flag:g}", head, flagged or [["none", "", "", "", "", ""]],
                   right=(1, 2, 3, 4))
    print(f"\n{len(flagged)} of {len(rows)} above {args.flag:g} after two more rounds of those above it; "
          f"ran {time.perf_counter() - started:.0f} s")
    print(cm.load())
    return 0


if __name__ == "__main__":
    sys.exit(main())
