#!/usr/bin/env python3
"""Time velmora against peer technical-analysis libraries, side by side.

    PYTHONPATH=build/bench python3 bench/compare.py            # full run
    PYTHONPATH=build/bench python3 bench/compare.py --quick    # under a minute
    PYTHONPATH=build/bench python3 bench/compare.py --gaps --only ADX,ATR

Every indicator is run on the same deterministic synthetic OHLCV data (a
seeded random walk) at 1,000,000 bars and at 100 bars (per-call overhead).
Each bar opens at the previous close, so its range always holds that close;
with --gaps it opens near its own close instead, and the previous close
lies outside the range at random, as across real trading days (the true range
then takes either gap).
Times are the best of N repeats (timeit, garbage collector off; at
1,000,000 bars the first call, which also yields the output that is
compared, counts as one of the repeats).  velmora and each peer then take
turns, a repeat each (one call at 1,000,000 bars, a batch of calls at 100
bars), and the pair of best times makes the row's ratio: a loop that
streams memory runs slower right after work that stayed in the caches, for
many calls, so whichever library ran first would pay for warming the memory
system for the other; and the shared machine's slow phases, which last
seconds, fall on both sides of a row alike.  The check against the floor of
velmora's formula (--floors), itself the best of its loop's runs, takes
velmora's best call of all it made for the row: its consecutive calls and
those alternated with the peer.
For each peer the table shows the ratio peer time / velmora time (above 1
means velmora is faster) and, where both libraries define the indicator the
same way, the largest absolute difference of their outputs after the
warm-up.  Where the definitions differ (another seed, another window rule)
the difference column says "def differs" and the note tells how the two
relate.  Peers that are not installed are skipped with a note; so is a
velmora function that is not available yet.

Benchmark only: nothing here asserts anything.
"""

from __future__ import annotations

import argparse
import gc
import os
import sys
import time
import timeit
from dataclasses import dataclass, field
from typing import Any, Callable

import _common as cm  # before NumPy: it keeps BLAS single-threaded and imports velmora

np = cm.np
velmora = cm.velmora

NOTES: list[str] = []


def _optional(name: str) -> Any:
    try:
        return __import__(name)
    except Exception as exc:  # noqa: BLE001 - any import failure means "not installed"
        NOTES.append(f"peer '{name}' not available ({type(exc).__name__}: {exc}); its rows are skipped")
        return None


talib = _optional("talib")
tulipy = _optional("tulipy")
pd = _optional("pandas")
ta = _optional("ta") if pd is not None else None
if ta is not None:
    import ta.momentum  # noqa: E402,F401
    import ta.trend  # noqa: E402,F401
    import ta.volatility  # noqa: E402,F401
    import ta.volume  # noqa: E402,F401

LARGE = 1_000_000
SMALL = 100

# Goals, as ratios TA-Lib time / velmora time: at LARGE bars at least 1.0
# (velmora no slower than the C library); at SMALL bars at least 2.0 (half
# the wrapper's per-call time).  A row whose own formula needs more
# dependent operations per bar than TA-Lib's (TA-Lib's EMA is one fused
# multiply-add per bar, velmora's a rounded product and a sum; the windows
# that velmora recomputes per bar TA-Lib keeps as running sums) has instead
# a floor: the C++ loop of velmora's formula alone, writing into fresh
# memory (bench/core_timing.cpp, rows "floor: ..."), and the goal at LARGE
# bars is velmora's call within FLOOR_SLACK of that floor.  Pass the saved
# output of `bash bench/core_timing.sh` with --floors to check them.
GOAL_RATIO_LARGE = 1.0
GOAL_RATIO_SMALL = 2.0
FLOOR_SLACK = 1.15
FLOOR_ROWS = {
    "EMA(20)": "floor: exponential average (20), 1 line",
    "DEMA(20)": "floor: DEMA (20), 2 chained averages, 1 line",
    "TEMA(20)": "floor: TEMA (20), 3 chained averages, 1 line",
    "TRIX(15) x100": "floor: TRIX (15), 3 chained averages, 1 line",
    "TRIMA(20)": "floor: TRIMA (20), 2 running means, 1 line",
    "WMA(20)": "floor: WMA (20) windows, 1 line",
    "Variance(20)": "floor: variance (20) windows + finite check, 1 line",
    "LinReg(14) end point": "floor: LinReg (14) windows + finite check, 1 line",
    "Williams %R(14)": "floor: Williams %R (14) window extremes, 1 line",
    # Rows of core_timing's "record lines" table (floor in its second column):
    # Wilder's average divides once per bar on its chain (or, with FMA, takes
    # a multiply and three fused steps for the division), and the standard
    # deviation, Bollinger bands and the ultimate oscillator divide per
    # window value or per window, where TA-Lib keeps running sums. A tuple
    # names the rows to use in turn: the quotients from the reciprocal and
    # an FMA correction where the machine has FMA (the rows then exist),
    # else the plain division loops.
    "ATR(14)": ("ATR(14), recip. + FMA", "ATR(14), 2 lines"),
    "ADX(14)": "ADX(14), 3 lines",
    "Bollinger(20,2)": ("Bollinger(20,2), recip. + FMA", "Bollinger(20,2), 3 lines"),
    "StdDev(20)": ("StdDev(20), recip. + FMA", "StdDev(20), 1 line"),
    "Ultimate osc(7,14,28)": "Ultimate osc(7,14,28), 1 line",
    "MFI(14)": "MFI(14), 1 line",
}
FLOORS: dict[str, float] = {}  # case name -> floor seconds, from --floors


def floor_candidates(rows: str | tuple[str, ...]) -> tuple[str, ...]:
    return rows if isinstance(rows, tuple) else (rows,)


def load_floors(path: str) -> None:
    """Reads the floor rows of a saved core_timing run: the "floor: ..." rows
    and the record lines' table (first cell the row, second its floor)."""
    times: dict[str, float] = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            named = cells[0].startswith("floor:") or any(cells[0] in floor_candidates(r) for r in FLOOR_ROWS.values())
            if len(cells) >= 2 and named and cells[1].endswith(" ms"):
                times[cells[0]] = float(cells[1][:-3]) / 1e3
    for case, rows in FLOOR_ROWS.items():
        found = [times[row] for row in floor_candidates(rows) if row in times]
        if found:
            FLOORS[case] = found[0]
        else:
            NOTES.append(f"no '{floor_candidates(rows)[-1]}' row in {path}")


# --------------------------------------------------------------------------
# data


@dataclass
class Bars:
    open: np.ndarray
    high: np.ndarray
    low: np.ndarray
    close: np.ndarray
    volume: np.ndarray
    frames: dict[str, Any] = field(default_factory=dict)  # pandas Series for `ta`

    def __len__(self) -> int:
        return len(self.close)


def make_bars(n: int, seed: int, gaps: bool = False) -> Bars:
    """Seeded geometric random walk with consistent OHLC and positive volume;
    opens at the previous close, or with `gaps` near the bar's own close."""
    rng = np.random.default_rng(seed)
    log_ret = rng.normal(0.0, 0.001, n)
    close = 100.0 * np.exp(np.cumsum(log_ret))
    open_ = np.empty(n)
    open_[0] = 100.0
    open_[1:] = close[:-1]
    if gaps:
        open_ = close * (1.0 + rng.normal(0.0, 0.001, n))
    top = np.maximum(open_, close)
    bottom = np.minimum(open_, close)
    high = top * (1.0 + np.abs(rng.normal(0.0, 0.0008, n)))
    low = bottom * (1.0 - np.abs(rng.normal(0.0, 0.0008, n)))
    # continuous volumes: equal neighbours would only add tie-rule noise
    volume = rng.uniform(1e5, 1e6, n)
    bars = Bars(*(np.ascontiguousarray(a, dtype=np.float64) for a in (open_, high, low, close, volume)))
    if pd is not None:
        bars.frames = {k: pd.Series(getattr(bars, k)) for k in ("open", "high", "low", "close", "volume")}
    return bars


# --------------------------------------------------------------------------
# output helpers


def as_array(x: Any) -> np.ndarray:
    if pd is not None and isinstance(x, pd.Series):
        return x.to_numpy(dtype=np.float64)
    return np.asarray(x, dtype=np.float64)


def pad(x: Any, n: int) -> np.ndarray:
    """Right-align a shorter output (tulipy drops its warm-up) to n bars."""
    a = as_array(x)
    if len(a) == n:
        return a
    out = np.full(n, np.nan)
    out[n - len(a):] = a
    return out


def max_abs_diff(a: np.ndarray, b: np.ndarray, start: int) -> tuple[float, int]:
    """Largest |a - b| over bars >= start where both are finite, and the
    count of bars >= start where exactly one of them is finite."""
    a = a[start:]
    b = b[start:]
    fa = np.isfinite(a)
    fb = np.isfinite(b)
    both = fa & fb
    worst = float(np.max(np.abs(a[both] - b[both]))) if both.any() else 0.0
    return worst, int(np.count_nonzero(fa != fb))


def first_defined(arrays: list[np.ndarray]) -> int:
    start = 0
    for a in arrays:
        idx = np.flatnonzero(np.isfinite(a))
        start = max(start, int(idx[0]) if len(idx) else len(a))
    return start


# --------------------------------------------------------------------------
# cases


@dataclass
class Agree:
    """Same definition: compare from the first bar where both are defined
    (plus `extra` bars, for a peer that fills its warm-up differently)."""

    extra: int = 0


@dataclass
class Differs:
    """Different definition.  `note` says how; `from_bar`, if set, is a bar
    after which a decaying seed difference has died out, and the note then
    reports the largest difference measured from there."""

    note: str
    from_bar: int | None = None
    offset_at: int | None = None  # compare a - a[k] with b - b[k] (constant offset)


@dataclass
class Peer:
    lib: str                                   # "TA-Lib", "tulipy", "ta"
    call: Callable[[Bars], Any]
    outputs: Callable[[Any, int], list[np.ndarray]]
    relation: Agree | Differs
    composed: str = ""                          # how a missing indicator is composed


@dataclass
class Case:
    name: str
    velmora_fn: str
    call: Callable[[Bars], Any]
    outputs: Callable[[Any, int], list[np.ndarray]]
    peers: list[Peer]


def one(r: Any, n: int) -> list[np.ndarray]:
    return [pad(r, n)]


def keys(*names: str) -> Callable[[Any, int], list[np.ndarray]]:
    return lambda r, n: [pad(r[k], n) for k in names]


def tup(*idx: int, scale: float = 1.0) -> Callable[[Any, int], list[np.ndarray]]:
    return lambda r, n: [pad(r[i], n) * scale for i in idx]


def scaled(s: float) -> Callable[[Any, int], list[np.ndarray]]:
    return lambda r, n: [pad(r, n) * s]


def F(b: Bars, k: str) -> Any:  # pandas Series of a column, for `ta`
    return b.frames[k]


def build_cases() -> list[Case]:
    V = velmora
    cases: list[Case] = []

    def add(name, fn, call, outputs, *peers):
        cases.append(Case(name, fn, call, outputs, [p for p in peers if p is not None]))

    def TL(call, outputs, relation, composed=""):
        return Peer("TA-Lib", call, outputs, relation, composed) if talib is not None else None

    def TU(call, outputs, relation, composed=""):
        return Peer("tulipy", call, outputs, relation, composed) if tulipy is not None else None

    def TA(call, outputs, relation, composed=""):
        return Peer("ta", call, outputs, relation, composed) if ta is not None else None

    ema_seed = "peer seeds its EMA with the first value, velmora with the SMA of the first window"
    wilder_seed = "velmora's Wilder average starts as a running mean from bar 0"

    add("SMA(20)", "sma", lambda b: V.sma(b.close, 20), one,
        TL(lambda b: talib.SMA(b.close, 20), one, Agree()),
        TU(lambda b: tulipy.sma(b.close, 20), one, Agree()),
        TA(lambda b: ta.trend.SMAIndicator(F(b, "close"), 20).sma_indicator(), one, Agree()))
    add("EMA(20)", "ema", lambda b: V.ema(b.close, 20), one,
        TL(lambda b: talib.EMA(b.close, 20), one, Agree()),
        TU(lambda b: tulipy.ema(b.close, 20), one, Differs(ema_seed, from_bar=2000)),
        TA(lambda b: ta.trend.EMAIndicator(F(b, "close"), 20).ema_indicator(), one, Differs(ema_seed, from_bar=2000)))
    add("WMA(20)", "wma", lambda b: V.wma(b.close, 20), one,
        TL(lambda b: talib.WMA(b.close, 20), one, Agree()),
        TU(lambda b: tulipy.wma(b.close, 20), one, Agree()),
        TA(lambda b: ta.trend.WMAIndicator(F(b, "close"), 20).wma(), one, Agree()))
    rsi_note = "velmora's first value stands at bar p-1 (one extra smoothing step); converges"
    add("RSI(14)", "rsi", lambda b: V.rsi(b.close, {"period": 14}), one,
        TL(lambda b: talib.RSI(b.close, 14), one, Differs(rsi_note, from_bar=2000)),
        TU(lambda b: tulipy.rsi(b.close, 14), one, Differs(rsi_note, from_bar=2000)),
        TA(lambda b: ta.momentum.RSIIndicator(F(b, "close"), 14).rsi(), one,
           Differs("peer seeds with the first change; " + rsi_note, from_bar=2000)))
    macd_v = keys("macd", "signal", "histogram")
    add("MACD(12,26,9)", "macd", lambda b: V.macd(b.close, {"fastPeriod": 12, "slowPeriod": 26, "signalPeriod": 9}), macd_v,
        TL(lambda b: talib.MACD(b.close, 12, 26, 9), tup(0, 1, 2),
           Differs("TA-Lib seeds the fast EMA at the slow EMA's first bar; converges", from_bar=2000)),
        TU(lambda b: tulipy.macd(b.close, 12, 26, 9), tup(0, 1, 2),
           Differs("tulipy seeds with the first value and uses fixed 0.15/0.075 for 12/26", from_bar=2000)),
        TA(lambda b: (lambda m: (m.macd(), m.macd_signal(), m.macd_diff()))(ta.trend.MACD(F(b, "close"), 26, 12, 9)),
           tup(0, 1, 2), Differs(ema_seed, from_bar=2000)))
    bb_v = keys("upper", "middle", "lower")
    add("Bollinger(20,2)", "bollinger_bands", lambda b: V.bollinger_bands(b.close, {"period": 20, "stdDev": 2.0}), bb_v,
        TL(lambda b: talib.BBANDS(b.close, 20, 2.0, 2.0, 0), tup(0, 1, 2), Agree()),
        TU(lambda b: tulipy.bbands(b.close, 20, 2.0), tup(2, 1, 0), Agree()),
        TA(lambda b: (lambda m: (m.bollinger_hband(), m.bollinger_mavg(), m.bollinger_lband()))(
            ta.volatility.BollingerBands(F(b, "close"), 20, 2)), tup(0, 1, 2), Agree()))
    add("ATR(14)", "atr", lambda b: V.atr(b.high, b.low, b.close, {"period": 14}), keys("atr_line"),
        TL(lambda b: talib.ATR(b.high, b.low, b.close, 14), one,
           Differs("TA-Lib seeds with the mean of TR[1..p] at bar p; " + wilder_seed, from_bar=2000)),
        TU(lambda b: tulipy.atr(b.high, b.low, b.close, 14), one, Agree()),
        TA(lambda b: ta.volatility.AverageTrueRange(F(b, "high"), F(b, "low"), F(b, "close"), 14).average_true_range(),
           one, Agree(extra=13)))
    adx_note = "TA-Lib smooths Wilder sums seeded over bars 1..p-1; " + wilder_seed + "; converges"
    add("ADX(14)", "adx", lambda b: V.adx(b.high, b.low, b.close, {"period": 14}), keys("adx"),
        TL(lambda b: talib.ADX(b.high, b.low, b.close, 14), one, Differs(adx_note, from_bar=3000)),
        TU(lambda b: tulipy.adx(b.high, b.low, b.close, 14), one, Differs(adx_note, from_bar=3000)),
        TA(lambda b: ta.trend.ADXIndicator(F(b, "high"), F(b, "low"), F(b, "close"), 14).adx(), one,
           Differs(adx_note, from_bar=3000)))
    add("CCI(20)", "cci", lambda b: V.cci(b.high, b.low, b.close, {"period": 20}), one,
        TL(lambda b: talib.CCI(b.high, b.low, b.close, 20), one, Agree()),
        TU(lambda b: tulipy.cci(b.high, b.low, b.close, 20), one, Agree()),
        TA(lambda b: ta.trend.CCIIndicator(F(b, "high"), F(b, "low"), F(b, "close"), 20, 0.015).cci(), one, Agree()))
    add("Stochastic(14,3)", "stochastic_oscillator",
        lambda b: V.stochastic_oscillator(b.high, b.low, b.close, {"k_period": 14, "d_period": 3}), keys("k", "d"),
        TL(lambda b: talib.STOCHF(b.high, b.low, b.close, 14, 3, 0), tup(0, 1), Agree()),
        TU(lambda b: tulipy.stoch(b.high, b.low, b.close, 14, 1, 3), tup(0, 1), Agree()),
        TA(lambda b: (lambda m: (m.stoch(), m.stoch_signal()))(
            ta.momentum.StochasticOscillator(F(b, "high"), F(b, "low"), F(b, "close"), 14, 3)), tup(0, 1), Agree()))
    add("Williams %R(14)", "williams_r", lambda b: V.williams_r(b.high, b.low, b.close, {"period": 14}), one,
        TL(lambda b: talib.WILLR(b.high, b.low, b.close, 14), one, Agree()),
        TU(lambda b: tulipy.willr(b.high, b.low, b.close, 14), one, Agree()),
        TA(lambda b: ta.momentum.WilliamsRIndicator(F(b, "high"), F(b, "low"), F(b, "close"), 14).williams_r(),
           one, Agree()))
    add("OBV", "obv", lambda b: V.obv(b.close, b.volume), one,
        TL(lambda b: talib.OBV(b.close, b.volume), one,
           Differs("TA-Lib counts bar 0's volume (constant offset)", offset_at=0)),
        TU(lambda b: tulipy.obv(b.close, b.volume), one, Agree()),
        TA(lambda b: ta.volume.OnBalanceVolumeIndicator(F(b, "close"), F(b, "volume")).on_balance_volume(), one,
           Differs("ta counts bar 0's volume and a tie as rising", offset_at=0)))
    add("MFI(14)", "mfi", lambda b: V.mfi(b.high, b.low, b.close, b.volume, {"period": 14}), one,
        TL(lambda b: talib.MFI(b.high, b.low, b.close, b.volume, 14), one, Agree()),
        TU(lambda b: tulipy.mfi(b.high, b.low, b.close, b.volume, 14), one, Agree()),
        TA(lambda b: ta.volume.MFIIndicator(F(b, "high"), F(b, "low"), F(b, "close"), F(b, "volume"), 14)
           .money_flow_index(), one, Agree(extra=14)))
    aroon_note = "velmora counts bars since the moving extreme last changed, peers since the extreme bar"
    add("Aroon(25)", "aroon", lambda b: V.aroon(b.high, b.low, {"period": 25}), keys("up", "down"),
        TL(lambda b: talib.AROON(b.high, b.low, 25), tup(1, 0), Differs(aroon_note)),
        TU(lambda b: tulipy.aroon(b.high, b.low, 25), tup(1, 0), Differs(aroon_note)),
        TA(lambda b: (lambda m: (m.aroon_up(), m.aroon_down()))(ta.trend.AroonIndicator(F(b, "high"), F(b, "low"), 25)),
           tup(0, 1), Differs(aroon_note)))
    add("LinReg(14) end point", "linreg", lambda b: V.linreg(b.close, {"period": 14, "offset": 13}), one,
        TL(lambda b: talib.LINEARREG(b.close, 14), one, Agree()),
        TU(lambda b: tulipy.linreg(b.close, 14), one, Agree()))
    add("StdDev(20)", "moving_standard_deviation", lambda b: V.moving_standard_deviation(b.close, {"period": 20}), one,
        TL(lambda b: talib.STDDEV(b.close, 20, 1.0), one, Agree()),
        TU(lambda b: tulipy.stddev(b.close, 20), one, Agree()))
    add("Variance(20)", "variance", lambda b: V.variance(b.close, {"period": 20}), one,
        TL(lambda b: talib.VAR(b.close, 20, 1.0), one, Agree()),
        TU(lambda b: tulipy.var(b.close, 20), one, Agree()))
    add("Mean abs dev(20)", "dev", lambda b: V.dev(b.close, {"period": 20}), one,
        TU(lambda b: tulipy.md(b.close, 20), one, Agree()))
    add("True range", "true_range", lambda b: V.true_range(b.high, b.low, b.close), keys("tr_line"),
        TL(lambda b: talib.TRANGE(b.high, b.low, b.close), one, Agree()),
        TU(lambda b: tulipy.tr(b.high, b.low, b.close), one, Agree()))
    add("Typical price", "typical_price", lambda b: V.typical_price(b.high, b.low, b.close), one,
        TL(lambda b: talib.TYPPRICE(b.high, b.low, b.close), one, Agree()),
        TU(lambda b: tulipy.typprice(b.high, b.low, b.close), one, Agree()))
    add("Balance of power", "balance_of_power", lambda b: V.balance_of_power(b.open, b.high, b.low, b.close), one,
        TL(lambda b: talib.BOP(b.open, b.high, b.low, b.close), one, Agree()),
        TU(lambda b: tulipy.bop(b.open, b.high, b.low, b.close), one, Agree()))
    add("A/D line", "accumulation_distribution",
        lambda b: V.accumulation_distribution(b.high, b.low, b.close, b.volume), one,
        TL(lambda b: talib.AD(b.high, b.low, b.close, b.volume), one, Agree()),
        TU(lambda b: tulipy.ad(b.high, b.low, b.close, b.volume), one, Agree()),
        TA(lambda b: ta.volume.AccDistIndexIndicator(F(b, "high"), F(b, "low"), F(b, "close"), F(b, "volume"))
           .acc_dist_index(), one, Agree()))
    add("Ultimate osc(7,14,28)", "ultimate_oscillator",
        lambda b: V.ultimate_oscillator(b.high, b.low, b.close, {"period1": 7, "period2": 14, "period3": 28}), one,
        TL(lambda b: talib.ULTOSC(b.high, b.low, b.close, 7, 14, 28), one, Agree()),
        TU(lambda b: tulipy.ultosc(b.high, b.low, b.close, 7, 14, 28), one, Agree()),
        TA(lambda b: ta.momentum.UltimateOscillator(F(b, "high"), F(b, "low"), F(b, "close"), 7, 14, 28)
           .ultimate_oscillator(), one, Agree()))
    add("DEMA(20)", "dema", lambda b: V.dema(b.close, 20), one,
        TL(lambda b: talib.DEMA(b.close, 20), one, Agree()),
        TU(lambda b: tulipy.dema(b.close, 20), one, Differs(ema_seed, from_bar=3000)))
    add("TEMA(20)", "tema", lambda b: V.tema(b.close, 20), one,
        TL(lambda b: talib.TEMA(b.close, 20), one, Agree()),
        TU(lambda b: tulipy.tema(b.close, 20), one, Differs(ema_seed, from_bar=3000)))
    add("TRIMA(20)", "tma", lambda b: V.tma(b.close, 20), one,
        TL(lambda b: talib.TRIMA(b.close, 20), one, Agree()),
        TU(lambda b: tulipy.trima(b.close, 20), one, Agree()))
    add("TRIX(15) x100", "trix", lambda b: V.trix(b.close, 15), scaled(100.0),
        TL(lambda b: talib.TRIX(b.close, 15), one, Agree()),
        TU(lambda b: tulipy.trix(b.close, 15), one, Differs(ema_seed, from_bar=3000)))
    add("ROC(10)", "price_rate_of_change", lambda b: V.price_rate_of_change(b.close, {"period": 10}), one,
        TL(lambda b: talib.ROC(b.close, 10), one, Agree()),
        TU(lambda b: tulipy.roc(b.close, 10), scaled(100.0), Agree()),
        TA(lambda b: ta.momentum.ROCIndicator(F(b, "close"), 10).roc(), one, Agree()))
    add("Qstick(14)", "qstick", lambda b: V.qstick(b.open, b.close, {"period": 14}), one,
        TU(lambda b: tulipy.qstick(b.open, b.close, 14), one, Agree()))
    dc_v = keys("upper", "middle", "lower")
    add("Donchian(20) of closes", "donchian_channel", lambda b: V.donchian_channel(b.close, 20), dc_v,
        TL(lambda b: (lambda lo, hi: (hi, (hi + lo) * 0.5, lo))(*talib.MINMAX(b.close, 20)), tup(0, 1, 2), Agree(),
           composed="MINMAX + midline"),
        TU(lambda b: (lambda hi, lo: (hi, (hi + lo) * 0.5, lo))(tulipy.max(b.close, 20), tulipy.min(b.close, 20)),
           tup(0, 1, 2), Agree(), composed="max + min + midline"))
    kc_note = "velmora: EMA(20) +- 2 x Wilder ATR(20); " + wilder_seed
    add("Keltner(20)", "keltner_channel", lambda b: V.keltner_channel(b.high, b.low, b.close, 20), keys("upper", "middle", "lower"),
        TL(lambda b: (lambda m, a: (m + 2.0 * a, m, m - 2.0 * a))(talib.EMA(b.close, 20), talib.ATR(b.high, b.low, b.close, 20)),
           tup(0, 1, 2), Differs(kc_note + "; ATR seed differs; converges", from_bar=2000), composed="EMA + 2 ATR"),
        TA(lambda b: (lambda m: (m.keltner_channel_hband(), m.keltner_channel_mband(), m.keltner_channel_lband()))(
            ta.volatility.KeltnerChannel(F(b, "high"), F(b, "low"), F(b, "close"), 20, 20, False, False, 2)),
           tup(0, 1, 2), Differs(ema_seed + "; converges", from_bar=2000)))
    add("VWAP(14, hlc3)", "vwap",
        lambda b: V.vwap(b.high, b.low, b.close, b.volume, {"period": 14, "priceSource": "hlc3"}), one,
        TA(lambda b: ta.volume.VolumeWeightedAveragePrice(F(b, "high"), F(b, "low"), F(b, "close"), F(b, "volume"), 14)
           .volume_weighted_average_price(), one, Agree()))
    add("VWMA(14)", "vwma", lambda b: V.vwma(b.close, b.volume, 14), one,
        TU(lambda b: tulipy.vwma(b.close, b.volume, 14), one, Agree()))
    add("Chaikin money flow(20)", "chaikin_money_flow",
        lambda b: V.chaikin_money_flow(b.high, b.low, b.close, b.volume, 20), one,
        TA(lambda b: ta.volume.ChaikinMoneyFlowIndicator(F(b, "high"), F(b, "low"), F(b, "close"), F(b, "volume"), 20)
           .chaikin_money_flow(), one, Agree()))
    add("Vortex(14)", "vortex", lambda b: V.vortex(b.high, b.low, b.close, 14), keys("plus", "minus"),
        TA(lambda b: (lambda m: (m.vortex_indicator_pos(), m.vortex_indicator_neg()))(
            ta.trend.VortexIndicator(F(b, "high"), F(b, "low"), F(b, "close"), 14)), tup(0, 1), Agree(extra=1)))
    add("NVI", "negative_volume_index", lambda b: V.negative_volume_index(b.close, b.volume), one,
        TU(lambda b: tulipy.nvi(b.close, b.volume), one, Agree()))
    return cases


# velmora functions timed on their own, whether or not a peer exists
VELMORA_ONLY: list[tuple[str, Callable[[Bars], Any]]] = [
    ("sma", lambda b: velmora.sma(b.close, 20)),
    ("ema", lambda b: velmora.ema(b.close, 20)),
    ("wma", lambda b: velmora.wma(b.close, 20)),
    ("rsi", lambda b: velmora.rsi(b.close, {"period": 14})),
    ("macd", lambda b: velmora.macd(b.close)),
    ("stochastic_oscillator", lambda b: velmora.stochastic_oscillator(b.high, b.low, b.close)),
    ("adx", lambda b: velmora.adx(b.high, b.low, b.close)),
    ("aroon", lambda b: velmora.aroon(b.high, b.low)),
    ("cci", lambda b: velmora.cci(b.high, b.low, b.close)),
    ("linreg", lambda b: velmora.linreg(b.close)),
    ("bollinger_bands", lambda b: velmora.bollinger_bands(b.close)),
    ("atr", lambda b: velmora.atr(b.high, b.low, b.close)),
    ("keltner_channel", lambda b: velmora.keltner_channel(b.high, b.low, b.close)),
    ("donchian_channel", lambda b: velmora.donchian_channel(b.close, 20)),
    ("moving_standard_deviation", lambda b: velmora.moving_standard_deviation(b.close, {"period": 20})),
    ("obv", lambda b: velmora.obv(b.close, b.volume)),
    ("mfi", lambda b: velmora.mfi(b.high, b.low, b.close, b.volume)),
    ("vwap", lambda b: velmora.vwap(b.high, b.low, b.close, b.volume)),
    ("chaikin_money_flow", lambda b: velmora.chaikin_money_flow(b.high, b.low, b.close, b.volume)),
]


# --------------------------------------------------------------------------
# timing


@dataclass
class Settings:
    repeats_large: int
    repeats_small: int
    calls_small: int            # at most this many calls per repeat at SMALL bars
    repeat_budget: float        # ... and about this many seconds per repeat
    slow_peer: float            # at LARGE bars, skip a peer whose estimated call exceeds this (s)
    only: set[str] = field(default_factory=set)


PROBE = 10_000  # bars used to estimate a peer's time at LARGE bars before running it


def timed(fn: Callable[[], Any]) -> tuple[Any, float]:
    t0 = time.perf_counter()
    result = fn()
    return result, time.perf_counter() - t0


def best_time(fn: Callable[[], Any], repeats: int, number: int, first: float | None = None) -> float:
    """Best seconds per call over `repeats` runs of `number` calls, timeit
    style (garbage collector off).  `first`, if given, is an already measured
    single call that counts as one of the runs."""
    samples = [] if first is None else [first]
    todo = repeats - len(samples)
    if todo > 0:
        samples += [t / number for t in timeit.Timer(fn).repeat(todo, number)]
    return min(samples)


def best_times_alternated(fn_a: Callable[[], Any], fn_b: Callable[[], Any], repeats: int,
                          number_a: int = 1, number_b: int = 1) -> tuple[float, float]:
    """Best seconds per call of two functions timed in turns: `repeats`
    rounds of `number_a` calls of fn_a, then `number_b` calls of fn_b
    (garbage collector off)."""
    samples_a, samples_b = [], []
    timer_a, timer_b = timeit.Timer(fn_a), timeit.Timer(fn_b)
    gc_was = gc.isenabled()
    gc.disable()
    try:
        for _ in range(repeats):
            samples_a.append(timer_a.timeit(number_a) / number_a)
            samples_b.append(timer_b.timeit(number_b) / number_b)
    finally:
        if gc_was:
            gc.enable()
    return min(samples_a), min(samples_b)


def calls_per_repeat(single: float, st: Settings, large: bool) -> int:
    """1 at LARGE bars; at SMALL bars enough calls to fill the repeat budget."""
    if large:
        return 1
    return max(1, min(st.calls_small, int(st.repeat_budget / max(single, 1e-7))))


def unavailable(exc: BaseException) -> str:
    if isinstance(exc, NotImplementedError):
        return "not implemented yet"
    return f"{type(exc).__name__}: {exc}"


def fmt_time(s: float | None) -> str:
    if s is None:
        return "-"
    if s >= 1.0:
        return f"{s:.2f} s"
    if s >= 1e-3:
        return f"{s * 1e3:.2f} ms"
    return f"{s * 1e6:.1f} us"


def fmt_diff(d: float) -> str:
    return "0" if d == 0.0 else f"{d:.1e}"


@dataclass
class Row:
    indicator: str
    bars: int
    peer: str
    velmora_s: float | None
    peer_s: float | None
    goal: str
    diff: str
    note: str
    velmora_best_s: float | None = None  # velmora's best call of the row, alternated or not

    @property
    def ratio(self) -> str:
        if self.velmora_s is None or self.peer_s is None or self.velmora_s <= 0:
            return "-"
        return f"{self.peer_s / self.velmora_s:.2f}"


def check_outputs(case: Case, peer: Peer, vres: Any, pres: Any, n: int) -> tuple[str, str]:
    va = case.outputs(vres, n)
    pa = peer.outputs(pres, n)
    rel = peer.relation
    if isinstance(rel, Agree):
        start = min(first_defined(va + pa) + rel.extra, n)
        worst, mismatched = 0.0, 0
        for a, b in zip(va, pa):
            w, m = max_abs_diff(a, b, start)
            worst, mismatched = max(worst, w), mismatched + m
        text = fmt_diff(worst)
        if mismatched:
            text += f" ({mismatched} NaN mismatches)"
        return text, ""
    note = rel.note
    if rel.offset_at is not None:
        k = rel.offset_at
        worst = max(float(np.nanmax(np.abs((a - a[k]) - (b - b[k])))) for a, b in zip(va, pa))
        note += f"; without the offset max abs diff {fmt_diff(worst)}"
    elif rel.from_bar is not None and n > rel.from_bar:
        worst = 0.0
        for a, b in zip(va, pa):
            w, _ = max_abs_diff(a, b, rel.from_bar)
            worst = max(worst, w)
        note += f"; max abs diff {fmt_diff(worst)} from bar {rel.from_bar}"
    return "def differs", note


def run_case(case: Case, bars: Bars, probe: Bars, st: Settings, large: bool) -> list[Row]:
    n = len(bars)
    reps = st.repeats_large if large else st.repeats_small
    try:
        vres, first = timed(lambda: case.call(bars))
    except Exception as exc:  # noqa: BLE001 - reported, never fatal
        return [Row(case.name, n, "-", None, None, "-", "-", f"velmora.{case.velmora_fn} skipped: {unavailable(exc)}")]
    vt = best_time(lambda: case.call(bars), reps, calls_per_repeat(first, st, large), first if large else None)
    rows: list[Row] = []
    if not case.peers:
        rows.append(Row(case.name, n, "-", vt, None, "-", "-", "no peer installed"))
    for peer in case.peers:
        label = peer.lib + (f" ({peer.composed})" if peer.composed else "")
        try:
            if large:
                # a peer that loops in Python would take minutes here: estimate first
                _, t_probe = timed(lambda: peer.call(probe))
                estimate = t_probe * n / len(probe)
                if estimate > st.slow_peer:
                    rows.append(Row(case.name, n, label, vt, None, "-", "-",
                                    f"peer skipped: about {fmt_time(estimate)} per call "
                                    f"(scaled from {len(probe):,} bars)"))
                    continue
            pres, pfirst = timed(lambda: peer.call(bars))
        except Exception as exc:  # noqa: BLE001
            rows.append(Row(case.name, n, label, vt, None, "-", "-", f"peer failed: {unavailable(exc)}"))
            continue
        # velmora's time of this row comes from repeats alternated with the peer's
        vt_row, pt = best_times_alternated(lambda: case.call(bars), lambda: peer.call(bars), reps,
                                           calls_per_repeat(first, st, large), calls_per_repeat(pfirst, st, large))
        try:
            diff, note = check_outputs(case, peer, vres, pres, n)
        except Exception as exc:  # noqa: BLE001
            diff, note = "-", f"comparison failed: {type(exc).__name__}: {exc}"
        goal = "-"
        if peer.lib == "TA-Lib" and not peer.composed:
            goal = goal_of(case.name, vt_row, pt, large, min(vt, vt_row))
        rows.append(Row(case.name, n, label, vt_row, pt, goal, diff, note, min(vt, vt_row)))
    return rows


def goal_of(name: str, vt: float, pt: float, large: bool, best: float) -> str:
    # A row with a floor that is no slower than TA-Lib meets the plain goal;
    # the floor is held against velmora's best call of the row (`best`).
    if large and name in FLOOR_ROWS and pt < vt * GOAL_RATIO_LARGE:
        floor = FLOORS.get(name)
        if floor is None:
            return "floor row (see --floors)"
        return "met" if best <= floor * FLOOR_SLACK else f"MISSED (>{FLOOR_SLACK:g}x floor {fmt_time(floor)})"
    want = GOAL_RATIO_LARGE if large else GOAL_RATIO_SMALL
    return "met" if pt >= vt * want else f"MISSED (ratio < {want:g})"


def print_table(title: str, header: list[str], body: list[list[str]]) -> None:
    widths = [max(len(h), *(len(r[i]) for r in body)) if body else len(h) for i, h in enumerate(header)]
    print(f"\n### {title}\n")
    print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in body:
        print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
    sys.stdout.flush()


def lib_version(module: Any, dist: str) -> str:
    try:
        from importlib.metadata import version

        return version(dist)
    except Exception:  # noqa: BLE001
        return getattr(module, "__version__", "?")


def describe_machine() -> str:
    parts = cm.machine_parts()
    try:
        parts.append("load average " + " ".join(f"{x:.1f}" for x in os.getloadavg()))
    except OSError:
        pass
    libs = [f"numpy {np.__version__}"]
    for mod, label, dist in ((talib, "TA-Lib", "ta-lib"), (tulipy, "tulipy", "tulipy"), (pd, "pandas", "pandas"),
                             (ta, "ta", "ta")):
        if mod is not None:
            libs.append(f"{label} {lib_version(mod, dist)}")
    return ", ".join(parts) + "; " + ", ".join(libs)


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--quick", action="store_true", help="fewer repeats; finishes in under a minute")
    ap.add_argument("--only", default="", help="comma-separated substrings of indicator or function names")
    ap.add_argument("--seed", type=int, default=20240601)
    ap.add_argument("--floors", default="", help="saved output of bench/core_timing.sh: checks the floor rows")
    ap.add_argument("--gaps", action="store_true", help="bars open near their own close, not at the previous one")
    args = ap.parse_args()
    if args.floors:
        load_floors(args.floors)

    if args.quick:
        st = Settings(repeats_large=2, repeats_small=3, calls_small=500, repeat_budget=0.01, slow_peer=0.3)
    else:
        st = Settings(repeats_large=7, repeats_small=7, calls_small=5000, repeat_budget=0.1, slow_peer=3.0)
    st.only = {s.strip().lower() for s in args.only.split(",") if s.strip()}

    started = time.perf_counter()
    large = make_bars(LARGE, args.seed, args.gaps)
    small = make_bars(SMALL, args.seed + 1, args.gaps)
    probe = make_bars(PROBE, args.seed + 2, args.gaps)
    print(f"velmora benchmark ({'quick' if args.quick else 'full'} mode)")
    print(describe_machine())
    print(f"data: seeded random walk (seed {args.seed}{', opens near their own close' if args.gaps else ''}); best of {st.repeats_large} at {LARGE:,} bars, "
          f"best of {st.repeats_small} repeats of up to {st.calls_small} calls at {SMALL} bars; "
          "velmora and each peer take turns, a repeat each")
    sys.stdout.flush()

    cases = [c for c in build_cases()
             if not st.only or any(s in c.name.lower() or s in c.velmora_fn for s in st.only)]
    header = ["indicator", "bars", "peer", "velmora", "peer time", "peer/velmora", "goal", "max abs diff", "note"]
    rows: list[Row] = []
    for case in cases:
        for bars, is_large in ((large, True), (small, False)):
            rows.extend(run_case(case, bars, probe, st, is_large))
    print_table("velmora against peers (peer/velmora above 1: velmora is faster)", header,
                [[r.indicator, f"{r.bars:,}", r.peer, fmt_time(r.velmora_s), fmt_time(r.peer_s), r.ratio, r.goal,
                  r.diff, r.note] for r in rows])

    summary: list[list[str]] = []
    for case in cases:
        pair = {r.bars: r for r in rows
                if r.indicator == case.name and r.peer == "TA-Lib" and r.velmora_s is not None}
        if LARGE not in pair or SMALL not in pair:
            continue
        big, little = pair[LARGE], pair[SMALL]
        missed = [f"{r.bars:,} bars" for r in (big, little) if r.goal.startswith("MISSED")]
        goal = "MISSED " + " and ".join(missed) if missed else (
            "met" if big.goal == little.goal == "met" else big.goal if big.goal != "met" else little.goal)
        floor = FLOORS.get(case.name)
        floor_cell = "-" if case.name not in FLOOR_ROWS else (
            "not measured" if floor is None else f"{fmt_time(floor)} ({(big.velmora_best_s or big.velmora_s) / floor:.2f}x)")
        summary.append([case.name, fmt_time(big.velmora_s), fmt_time(big.peer_s), big.ratio, floor_cell,
                        fmt_time(little.velmora_s), fmt_time(little.peer_s), little.ratio, big.diff, goal])
    if summary:
        print_table("summary against TA-Lib (ratio = TA-Lib time / velmora time; goal: >= "
                    f"{GOAL_RATIO_LARGE:g} at {LARGE:,} bars, or within {FLOOR_SLACK:g}x of the floor of "
                    f"velmora's formula where it has one; >= {GOAL_RATIO_SMALL:g} at {SMALL} bars)",
                    ["indicator", f"velmora {LARGE:,}", "TA-Lib", "ratio", "floor (velmora best/floor)", f"velmora {SMALL}",
                     "TA-Lib", "ratio", "max abs diff", "goal"], summary)

    solo: list[list[str]] = []
    for name, fn in VELMORA_ONLY:
        if st.only and not any(s in name for s in st.only):
            continue
        cells = [name]
        for bars, is_large in ((large, True), (small, False)):
            try:
                _, first = timed(lambda: fn(bars))
            except Exception as exc:  # noqa: BLE001
                cells += ["-", f"skipped: {unavailable(exc)}"]
                continue
            t = best_time(lambda: fn(bars), st.repeats_large if is_large else st.repeats_small,
                          calls_per_repeat(first, st, is_large), first if is_large else None)
            cells += [fmt_time(t), f"{len(bars) / t / 1e6:.1f} Mbar/s"]
        solo.append(cells)
    print_table("velmora functions on their own",
                ["function", f"{LARGE:,} bars", "throughput", f"{SMALL} bars (per call)", "throughput"], solo)

    met = [r for r in rows if r.goal == "met"]
    missed = [r for r in rows if r.goal.startswith("MISSED")]
    print(f"\nTA-Lib goal (ratio >= {GOAL_RATIO_LARGE:g} at {LARGE:,} bars or within {FLOOR_SLACK:g}x of the floor, "
          f">= {GOAL_RATIO_SMALL:g} at {SMALL} bars): "
          f"{len(met)} met, {len(missed)} missed")
    for r in missed:
        print(f"  missed: {r.indicator} at {r.bars:,} bars (TA-Lib/velmora = {r.ratio})")
    for note in NOTES:
        print(f"note: {note}")
    print(f"\ntotal wall time {time.perf_counter() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
