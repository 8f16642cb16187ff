#!/usr/bin/env python3
"""How long another Python thread waits while a velmora call runs.

    PYTHONPATH=build/dev python3 bench/lock_wait.py              # full run
    PYTHONPATH=build/dev python3 bench/lock_wait.py --quick      # 100,000 bars, window 5,000
    PYTHONPATH=build/dev python3 bench/lock_wait.py --only max_drawdown,volume_profile
    PYTHONPATH=build/dev python3 bench/lock_wait.py --all        # every case, not only the slow ones

A second thread wakes every millisecond (time.sleep(0.001)) and records the
longest gap between two of its wake-ups while the calling thread runs one
call: a call that holds the interpreter lock for its whole computation
stalls it for that long, one that computes without the lock stalls it only
for the parts it runs with the lock held (conversions, copies, the result).
The goal: at most about 0.25 s of gap for any call.  Even a call of pure
Python code gives gaps of about the interpreter's switch interval (5 ms).

Each case is one module function that takes a window, period, lookback or
bins parameter, called on seeded 1,000,000-bar inputs (--bars) with that
parameter at 50,000 (--window; the bins of volume_profile at 2**24,
--bins), positionally or in its config dict as the function takes it.
Cases whose work does not grow with the parameter are listed with --all
(they run with the lock, as an O(bars) pass costs about one copy of the
inputs).  The table gives per case the longest gap the ticking thread saw,
the call's own wall time (best of --repeats) and the share of it the other
thread could not run.  A case that raises prints its error instead.

Benchmark only: nothing here asserts anything.
"""

from __future__ import annotations

import argparse
import threading
import time
from typing import Any, Callable

import _common as cm  # before NumPy: it keeps BLAS single-threaded

np = cm.np
velmora = cm.velmora

# name -> (function of (bars, window) giving the call's arguments, whether
# its work grows with the window: listed by default).  `bars` is a dict of
# float64 arrays ("opens", "highs", "lows", "closes", "volumes"); for
# volume_profile the window is the bins.
Args = Callable[[dict[str, Any], int], tuple]


def _hlc(b: dict[str, Any]) -> tuple:
    return b["highs"], b["lows"], b["closes"]


def _hlcv(b: dict[str, Any]) -> tuple:
    return b["highs"], b["lows"], b["closes"], b["volumes"]


def _ohlc(b: dict[str, Any]) -> tuple:
    return b["opens"], b["highs"], b["lows"], b["closes"]


CASES: dict[str, tuple[Args, bool]] = {
    # statistics
    "cointegration": (lambda b, w: (b["closes"], b["opens"], {"period": w, "betaPeriod": w}), True),
    "correlation": (lambda b, w: (b["closes"], b["opens"], {"period": w}), True),
    "percent_rank": (lambda b, w: (b["closes"], {"period": w}), True),
    "percentile_linear_interpolation": (lambda b, w: (b["closes"], {"period": w, "percentage": 90.0}), True),
    "percentile_nearest_rank": (lambda b, w: (b["closes"], {"period": w, "percentage": 90.0}), True),
    "value_when": (lambda b, w: ((b["closes"] > b["opens"]).astype(float), b["closes"], {"occurrence": w}), False),
    # momentum
    "awesome_oscillator": (lambda b, w: (b["highs"], b["lows"], {"fastPeriod": w // 2, "slowPeriod": w}), False),
    "chaikin_oscillator": (lambda b, w: (*_hlcv(b), {"fastPeriod": w // 2, "slowPeriod": w}), False),
    "ichimoku_cloud": (lambda b, w: (*_hlc(b), {"short": w // 4, "medium": w // 2, "long": w, "close": w // 2}),
                       True),
    "kst": (lambda b, w: (b["closes"], {"roc1Period": w // 4, "roc2Period": w // 3, "roc3Period": w // 2,
                                        "roc4Period": w, "sma1Period": w // 4, "sma2Period": w // 3,
                                        "sma3Period": w // 2, "sma4Period": w, "signalPeriod": w}), False),
    "macd": (lambda b, w: (b["closes"], {"fastPeriod": w // 2, "slowPeriod": w, "signalPeriod": w}), False),
    "momentum_index": (lambda b, w: (b["closes"], {"period": w}), False),
    "percentage_price_oscillator": (lambda b, w: (b["closes"], {"fastPeriod": w // 2, "slowPeriod": w,
                                                                "signalPeriod": w}), False),
    "percentage_volume_oscillator": (lambda b, w: (b["volumes"], {"fastPeriod": w // 2, "slowPeriod": w,
                                                                  "signalPeriod": w}), False),
    "price_rate_of_change": (lambda b, w: (b["closes"], {"period": w}), False),
    "qstick": (lambda b, w: (b["opens"], b["closes"], {"period": w}), False),
    "rsi": (lambda b, w: (b["closes"], {"period": w}), False),
    "stochastic_oscillator": (lambda b, w: (*_hlc(b), {"kPeriod": w, "dPeriod": w}), False),
    "ultimate_oscillator": (lambda b, w: (*_hlc(b), {"period1": w // 4, "period2": w // 2, "period3": w}), False),
    "williams_r": (lambda b, w: (*_hlc(b), {"period": w}), False),
    "tarsel_momentum_oscillator": (lambda b, w: (*_hlc(b), {"period": w, "fastPeriod": w // 2, "slowPeriod": w,
                                                            "rsiPeriod": w}), True),
    # patterns
    "cup_and_handle": (lambda b, w: (*_ohlc(b), None, None, w), True),
    "double_bottom": (lambda b, w: (*_ohlc(b), None, w, w), True),
    "double_top": (lambda b, w: (*_ohlc(b), None, w, w), True),
    "elliott_wave": (lambda b, w: (*_ohlc(b), None, None, None, w, w, None), True),
    "flags_pennants": (lambda b, w: (*_ohlc(b), w, w, None), True),
    "head_and_shoulders": (lambda b, w: (*_ohlc(b), w, None, None), True),
    "find_peaks": (lambda b, w: (b["closes"], w), True),
    "find_troughs": (lambda b, w: (b["closes"], w), True),
    "triangles": (lambda b, w: (*_ohlc(b), w, None, None), True),
    "wedges": (lambda b, w: (*_ohlc(b), w, None, w), True),
    "break_of_structure": (lambda b, w: (*_hlc(b), w, None, w), True),
    "power_of_three": (lambda b, w: (*_hlc(b), w, None, None, w), True),
    # trend
    "absolute_price_oscillator": (lambda b, w: (b["closes"], w // 2, w), False),
    "dema": (lambda b, w: (b["closes"], w), False),
    "ema": (lambda b, w: (b["closes"], w), False),
    "hma": (lambda b, w: (b["closes"], w), True),
    "kaufman_efficiency_ratio": (lambda b, w: (b["closes"], w), True),
    "mass_index": (lambda b, w: (b["highs"], b["lows"], w, w), False),
    "moving_max": (lambda b, w: (b["closes"], w), False),
    "moving_min": (lambda b, w: (b["closes"], w), False),
    "moving_sum": (lambda b, w: (b["closes"], w), False),
    "random_index": (lambda b, w: (*_hlc(b), w, w, w), True),
    "rma": (lambda b, w: (b["closes"], w), False),
    "sma": (lambda b, w: (b["closes"], w), False),
    "smoothed_moving_average": (lambda b, w: (b["closes"], w), False),
    "super_trend": (lambda b, w: (*_hlc(b), w), False),
    "tema": (lambda b, w: (b["closes"], w), False),
    "tma": (lambda b, w: (b["closes"], w), False),
    "trix": (lambda b, w: (b["closes"], w), False),
    "vortex": (lambda b, w: (*_hlc(b), w), False),
    "vwma": (lambda b, w: (b["closes"], b["volumes"], w), False),
    "wma": (lambda b, w: (b["closes"], w), True),
    "adx": (lambda b, w: (*_hlc(b), {"period": w}), False),
    "alma": (lambda b, w: (b["closes"], {"period": w}), True),
    "aroon": (lambda b, w: (b["highs"], b["lows"], {"period": w}), True),
    "cci": (lambda b, w: (*_hlc(b), {"period": w}), True),
    "kama": (lambda b, w: (b["closes"], {"period": w}), True),
    "linreg": (lambda b, w: (b["closes"], {"period": w}), True),
    # volatility
    "acceleration_bands": (lambda b, w: (*_hlc(b), w), True),
    "chandelier_exit": (lambda b, w: (*_hlc(b), w), True),
    "donchian_channel": (lambda b, w: (b["closes"], w), False),
    "keltner_channel": (lambda b, w: (*_hlc(b), w), False),
    "max_drawdown": (lambda b, w: (b["closes"], w), True),
    "projection_oscillator": (lambda b, w: (*_hlc(b), w, w), True),
    "ttm_squeeze": (lambda b, w: (*_hlc(b), w, None, None), True),
    "ulcer_index": (lambda b, w: (b["closes"], w), True),
    "tarsel_width_percentile": (lambda b, w: (*_hlc(b), {"period": w, "atrPeriod": w, "lookback": w}), True),
    "average_true_range": (lambda b, w: (*_hlc(b), {"period": w}), False),
    "bollinger_bands": (lambda b, w: (b["closes"], {"period": w}), True),
    "bollinger_bands_width": (lambda b, w: ({"upper": b["highs"], "middle": b["closes"], "lower": b["lows"]}, w),
                              True),
    "mean_absolute_deviation": (lambda b, w: (b["closes"], {"period": w}), True),
    "moving_standard_deviation": (lambda b, w: (b["closes"], {"period": w}), True),
    "variance": (lambda b, w: (b["closes"], {"period": w}), True),
    "z_score": (lambda b, w: (b["closes"], {"period": w}), True),
    "tarsel_ribbons": (lambda b, w: (*_hlc(b), {"period": w, "atrPeriod": w}), True),
    # volume
    "chaikin_money_flow": (lambda b, w: (*_hlcv(b), w), True),
    "ease_of_movement": (lambda b, w: (b["highs"], b["lows"], b["volumes"], w), False),
    "force_index": (lambda b, w: (b["closes"], b["volumes"], {"period": w}), False),
    "money_flow_index": (lambda b, w: (*_hlcv(b), {"period": w}), False),
    "volume_surge": (lambda b, w: (b["volumes"], {"period": w}), False),
    "vwap": (lambda b, w: (*_hlcv(b), {"period": w}), False),
    "volume_profile": (lambda b, w: (b["highs"], b["lows"], b["volumes"], w), True),
    # strategies
    # (its work does not grow with the window: a strategy of its defaults
    # over the whole input)
    "run_strategy": (lambda b, w: ("bollinger_bands", {k: b[k] for k in ("opens", "highs", "lows", "closes",
                                                                         "volumes")}), True),
}

BINS = {"volume_profile"}


def longest_gap(call: Callable[[], Any]) -> tuple[float, float, str]:
    """The longest gap (s) between two wake-ups of a thread ticking every
    millisecond while call() runs, call()'s wall time, and its error text."""
    stop = threading.Event()
    started = threading.Event()
    gap = [0.0]

    def tick() -> None:
        last = time.perf_counter()
        started.set()
        while not stop.is_set():
            time.sleep(0.001)
            now = time.perf_counter()
            gap[0] = max(gap[0], now - last)
            last = now

    ticker = threading.Thread(target=tick)
    ticker.start()
    started.wait()
    time.sleep(0.02)  # the ticker is under way
    gap[0] = 0.0
    error = ""
    t0 = time.perf_counter()
    try:
        call()
    except Exception as exc:  # noqa: BLE001 - reported, not raised
        error = f"{type(exc).__name__}: {exc}"
    elapsed = time.perf_counter() - t0
    stop.set()
    ticker.join()
    return gap[0], elapsed, error


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--quick", action="store_true", help="100,000 bars, window 5,000, bins 2**20, one repeat")
    ap.add_argument("--bars", type=int, default=1_000_000)
    ap.add_argument("--window", type=int, default=50_000)
    ap.add_argument("--bins", type=int, default=1 << 24)
    ap.add_argument("--repeats", type=int, default=2, help="runs per case: the smallest gap and time are shown")
    ap.add_argument("--only", default="", help="comma-separated function names")
    ap.add_argument("--all", action="store_true", help="also the cases whose work does not grow with the window")
    args = ap.parse_args()
    if args.quick:
        args.bars, args.window, args.bins, args.repeats = 100_000, 5_000, 1 << 20, 1

    cm.header("Longest wait of another thread during one call", "quick" if args.quick else "full")
    print(f"{args.bars:,} bars, window {args.window:,}, bins {args.bins:,}, best of {args.repeats}")
    bars = cm.make_bars(args.bars, seed=7)
    names = cm.select(args.only, CASES, "function")
    if not args.only and not args.all:
        names = [n for n in names if CASES[n][1]]

    rows = []
    for name in names:
        make, _ = CASES[name]
        w = args.bins if name in BINS else args.window
        fn = getattr(velmora, name)
        call_args = make(bars, w)
        best_gap, best_time, error = float("inf"), float("inf"), ""
        for _ in range(args.repeats):
            gap, elapsed, error = longest_gap(lambda: fn(*call_args))
            best_gap, best_time = min(best_gap, gap), min(best_time, elapsed)
            if error:
                break
        param = f"bins {w:,}" if name in BINS else f"window {w:,}"
        if error:
            rows.append([name, param, "-", "-", "-", error[:60]])
        else:
            share = f"{100 * min(best_gap, best_time) / best_time:.0f} %" if best_time > 0 else "-"
            flag = "over 0.25 s" if best_gap > 0.25 else ""
            rows.append([name, param, cm.fmt_time(best_gap), cm.fmt_time(best_time), share, flag])
        print(f"  {name}: gap {rows[-1][2]}, call {rows[-1][3]}", flush=True)

    cm.print_table("Longest gap of the ticking thread per call", ["function", "parameter", "longest gap",
                                                                  "call", "gap / call", "note"],
                   rows, right=(2, 3, 4))
    print(f"\n{cm.load()}")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
