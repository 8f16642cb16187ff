"""A stretch of equal prices: a window that reads one number has that number
as its mean and 0 as its deviation, exactly, so a rule over the stretch
decides as exact arithmetic does, whatever walk came before it. A flat
series, every price one value from bar 0, gives that at every price level,
the recursive averages (exponential, Wilder, adaptive) included."""
import math

import numpy as np
import pytest

import velmora
from helpers import FLAT_LEVELS
from ref_common import c_exp  # the C library's exp, element by element: the same bits on every processor

# Signals that by their definition remember the bars before the flat
# stretch: they may differ from one walk to the next.
MEMORY = {
    "absolute_price_oscillator": "difference of two EMAs, each an exponential memory of every earlier close",
    "adx_rsi_trend_momentum": "ADX and RSI are Wilder smoothings, an exponential memory of the walk",
    "larsson": "smoothed (recursive) moving averages of the midpoints remember the walk",
    "parabolic_sar": "the stop and its acceleration carry the trend of the walk into the stretch",
    "volume_profile_rsi": "a volume profile over the whole input, and a Wilder-smoothed RSI",
}
PAIRS = {"cointegration_pair_trading", "correlation_pair_trading", "correlation_mean_reversion"}
STRATEGIES = sorted(velmora.get_strategy_registry()["strategies"])
LEVELS = (1.0, 37.3, 2500.7, 0.0137)
FLAT, TAIL = 450, 200  # bars of the stretch; the last TAIL lie past every default window


def walk_then_flat(seed, level, n, equal_bars, flat_volumes):
    """Bars of a random walk of n closes ending at `level`, then FLAT bars
    closing at `level` (highs and lows equal to it or 1 % apart, volumes
    equal or random)."""
    rng = np.random.default_rng(seed)
    w = c_exp(np.cumsum(rng.normal(0.0, 0.02, n)))
    w = level * w / w[-1]
    flat = np.full(FLAT, level)
    band = 0.0 if equal_bars else 0.01
    volumes = np.r_[rng.uniform(1e5, 1e6, n), np.full(FLAT, 5e5) if flat_volumes else rng.uniform(1e5, 1e6, FLAT)]
    return {"opens": np.r_[w[0], w[:-1], flat], "highs": np.r_[w * 1.01, flat * (1 + band)],
            "lows": np.r_[w * 0.99, flat * (1 - band)], "closes": np.r_[w, flat], "volumes": volumes,
            "timestamps": 86400000.0 * np.arange(n + FLAT)}


def walks(level, equal_bars, flat_volumes):
    for n in (60, 400, 1500):
        for seed in range(4):
            yield seed, walk_then_flat(seed, level, n, equal_bars, flat_volumes)


def test_the_declared_exceptions_are_strategies():
    assert set(MEMORY) <= set(STRATEGIES)


@pytest.mark.parametrize("level", LEVELS)
@pytest.mark.parametrize("sid", [s for s in STRATEGIES if s not in MEMORY])
def test_a_flat_stretch_gives_one_outcome_after_every_walk(sid, level):
    for shape in ((True, True), (False, False)):
        outcomes = set()
        for seed, bars in walks(level, *shape):
            config = None
            if sid in PAIRS:
                config = {"secondCloses": walk_then_flat(seed + 100, level, len(bars["closes"]) - FLAT, *shape)["closes"]}
            try:
                outcomes.add(tuple(velmora.run_strategy(sid, bars, config)[-TAIL:].tolist()))
            except ValueError as e:
                outcomes.add(str(e))
        assert len(outcomes) == 1, (shape, sorted(map(str, outcomes))[:2])


def prices_of(bars):
    return [[float(t), float(o), float(h), float(lo), float(c), float(v)]
            for t, o, h, lo, c, v in zip(bars["timestamps"], bars["opens"], bars["highs"], bars["lows"],
                                         bars["closes"], bars["volumes"])]


# A filing at time 0 that passes every ratio test its strategy makes.
PASSING = [{"symbol": "AAA", "date": 0.0, "filing_date": 0.0, "period": "Q1",
            "data": {"eps": 1e6, "net_income": 1e9, "revenue": 1e10, "shareholders_equity": 1e9,
                     "total_equity": 1e9, "market_cap": 1e3, "operating_cash_flow": 1e9, "capital_expenditure": 0.0,
                     "total_assets": 2e9, "total_liabilities": 1e8, "shares_outstanding": 1.0}}]
BLENDED = [
    ("velmora_value_momentum_strategy", PASSING, {"peThreshold": 1e300}),
    ("velmora_value_momentum_strategy", PASSING, {"peThreshold": 1e300, "smaPeriod": 1}),
    ("composite_value_momentum_strategy", PASSING, {"peThreshold": 1e300}),
    ("qarp_strategy", PASSING, {"peThreshold": 1e300, "roeThreshold": -1e9, "deThreshold": 1e300}),
    ("value_momentum_pattern_strategy", PASSING, {"pfcfThreshold": 1e300}),
    ("multi_factor_value_strategy", PASSING, None),
    ("intrinsic_value_multi_metric_strategy", PASSING, None),
    ("margin_of_safety_target_price_strategy", PASSING, None),
    ("event_driven_strategy", [{"market_id": "m", "time": 0.0, "price": 0.9, "volume": 1.0}], None),
    ("on_chain_confirmation_strategy", [{"metric": "exchangeNetflow", "time": 0.0, "value": -1e9}], None),
]
# growth_quality_strategy is left out: its RSI is a Wilder smoothing, which
# remembers the walk.


@pytest.mark.parametrize("level", LEVELS)
@pytest.mark.parametrize("name, data, config", BLENDED)
def test_strategies_over_price_bars_give_no_signal_on_a_flat_stretch(name, data, config, level):
    """Each rule there compares a close with its own average (or averages
    of one number with each other): over the stretch, never above."""
    for _, bars in walks(level, True, True):
        got = getattr(velmora, name)(data, prices_of(bars), config)
        assert not got[-TAIL:].any()


def test_a_one_bar_average_is_the_value_itself():
    rng = np.random.default_rng(5)
    closes = 100.0 * c_exp(np.cumsum(rng.normal(0.0, 0.02, 2000)))
    for fn in (velmora.sma, velmora.wma):
        assert fn(closes, 1).tobytes() == closes.tobytes()
    times = 86400000.0 * np.arange(len(closes))
    prices = [[t, c, c, c, c, 1.0] for t, c in zip(times.tolist(), closes.tolist())]
    # No close lies above itself.
    got = velmora.velmora_value_momentum_strategy(PASSING, prices, {"peThreshold": 1e300, "smaPeriod": 1})
    assert not got.any()


@pytest.mark.parametrize("level", (1.0, 37.3, 100.0, 2500.7, 0.0137, -3.3, 1e-300, 0.0))
def test_window_statistics_of_one_number_are_exact(level):
    """The mean of every window inside the stretch is the level and its
    deviation 0, bit for bit, after walks of any seed; a window that holds a
    walk's value keeps the running sums' value."""
    for seed in range(4):
        rng = np.random.default_rng(seed)
        w = level + np.cumsum(rng.normal(0.0, 1.0, 300)) * max(abs(level), 1.0) * 0.01
        values = np.r_[w, np.full(80, level)]
        volumes = rng.uniform(1e3, 1e4, len(values))
        inside = slice(-40, None)  # windows of 20 (the HMA's 23) wholly inside the stretch
        means = {
            "sma": velmora.sma(values, 20), "wma": velmora.wma(values, 20),
            "vwma": velmora.vwma(values, volumes, 20),
            "bollinger middle": velmora.bollinger_bands(values, {"period": 20})["middle"],
            "typical price": velmora.typical_price(values, values, values),
            "alma": velmora.alma(values), "hma": velmora.hma(values, 20),
            "linreg": velmora.linreg(values, {"period": 20}),
        }
        for name, got in means.items():
            assert (np.asarray(got)[inside] == level).all(), name
        deviations = {
            "mstd": velmora.mstd(values, {"period": 20}), "variance": velmora.variance(values, {"period": 20}),
            "dev": velmora.dev(values, {"period": 20}),
            "mean_absolute_deviation": velmora.mean_absolute_deviation(values, {"period": 20}),
            "bollinger width": velmora.bollinger_bands(values, {"period": 20})["upper"]
            - velmora.bollinger_bands(values, {"period": 20})["lower"],
            "correlation": velmora.correlation(values, volumes, {"period": 20}),
        }
        for name, got in deviations.items():
            assert (np.asarray(got)[inside] == 0.0).all(), name



# Indicators whose windows run sums of their own: over a stretch of one
# close (highs and lows a constant band around it, volumes constant), each
# reads as exact arithmetic gives it, whatever walk came before.
BUILT_ON_MEANS = {
    "awesome_oscillator (0)": lambda h, lo, c, v: velmora.awesome_oscillator(h, lo),
    "tma (the close)": lambda h, lo, c, v: velmora.tma(c, 20) - c,
    "acceleration_bands middle (the close)": lambda h, lo, c, v: velmora.acceleration_bands(h, lo, c)["middle"] - c,
    "kst (0)": lambda h, lo, c, v: velmora.kst(c)["kst"],
    "kst signal (0)": lambda h, lo, c, v: velmora.kst(c)["signal"],
    "stochastic %D (%K)": lambda h, lo, c, v: (lambda s: s["d"] - s["k"])(velmora.stochastic_oscillator(h, lo, c)),
    "ultimate_oscillator (50)": lambda h, lo, c, v: velmora.ultimate_oscillator(h, lo, c) - 50.0,
    "ease_of_movement (0)": lambda h, lo, c, v: velmora.ease_of_movement(h, lo, v),
    "ulcer_index (0)": lambda h, lo, c, v: velmora.ulcer_index(c),
    "z_score (0)": lambda h, lo, c, v: velmora.z_score(c, {"period": 20}),
}


@pytest.mark.parametrize("level", LEVELS)
@pytest.mark.parametrize("name", BUILT_ON_MEANS)
def test_indicators_on_running_sums_read_a_flat_stretch_exactly(name, level):
    for seed in range(4):
        bars = walk_then_flat(seed, level, 300, False, True)
        got = BUILT_ON_MEANS[name](bars["highs"], bars["lows"], bars["closes"], bars["volumes"])
        assert (np.asarray(got)[-40:] == 0.0).all(), seed


# ---------------------------------------------------------------------------
# A flat series: every price one value L from bar 0, a constant volume.
# Nothing is carried from before, so every average is L and every difference
# 0 in exact arithmetic, at every level, and no strategy may trade on the
# last bits of L.

FLAT_BARS = 300

# Strategies whose signals on a flat series depend on its level by their
# definition.
LEVEL_DEPENDENT = {
    "fibonacci_retracement": "its rule compares the close with price levels fixed in the configuration",
    "force_index": "bar 0's close counts as its own change, a force of close x volume that the EMA then decays",
}


def flat_bars(level, volume=1000.0, n=FLAT_BARS):
    c = np.full(n, level)
    return {"opens": c, "highs": c, "lows": c, "closes": c, "volumes": np.full(n, volume),
            "timestamps": 86400000.0 * np.arange(n)}


def outcome(sid, level):
    config = {"secondCloses": np.full(FLAT_BARS, level)} if sid in PAIRS else None
    try:
        return tuple(velmora.run_strategy(sid, flat_bars(level), config).tolist())
    except ValueError as e:
        return str(e)


def test_the_level_dependent_strategies_are_strategies_that_depend_on_the_level():
    for sid in LEVEL_DEPENDENT:
        assert len({outcome(sid, level) for level in FLAT_LEVELS}) > 1, sid


@pytest.mark.parametrize("sid", [s for s in STRATEGIES if s not in LEVEL_DEPENDENT])
def test_a_flat_series_gives_one_outcome_at_every_level(sid):
    outcomes = {}
    for level in FLAT_LEVELS:
        outcomes.setdefault(outcome(sid, level), []).append(level)
    assert len(outcomes) == 1, [levels[:3] for levels in outcomes.values()]


PERIODS = (1, 2, 3, 7, 10, 14, 20, 26)

# Averages of a flat series: the level from their first value on.
AVERAGES = {
    "ema": lambda c, p: velmora.ema(c, p),
    "smoothed_moving_average": lambda c, p: velmora.smoothed_moving_average(c, p),
    "rma": lambda c, p: velmora.rma(c, p),
    "kama": lambda c, p: velmora.kama(c, {"period": p}),
    "dema": lambda c, p: velmora.dema(c, p),
    "tema": lambda c, p: velmora.tema(c, p),
    "keltner_channel": lambda c, p: velmora.keltner_channel(c, c, c, p),
    "tarsel_ribbons": lambda c, p: velmora.tarsel_ribbons(c, c, c, {"period": p, "atrPeriod": p + 3}),
    "larsson": lambda c, p: {k: v for k, v in velmora.larsson(c, c).items() if k != "signal"},
    "anchored_vwap": lambda c, p: velmora.anchored_vwap(
        c, c, c, np.random.default_rng(p).uniform(1.0, 1e6, len(c)), p),
}
# Differences of averages of a flat series: 0 wherever defined.
DIFFERENCES = {
    "macd": lambda c, p: velmora.macd(c, {"fastPeriod": p, "slowPeriod": p + 7, "signalPeriod": p + 1}),
    "percentage_price_oscillator": lambda c, p: velmora.percentage_price_oscillator(
        c, {"fastPeriod": p, "slowPeriod": p + 7, "signalPeriod": p + 1}),
    "absolute_price_oscillator": lambda c, p: velmora.absolute_price_oscillator(c, p, p + 7),
    "tarsel_momentum_oscillator separation": lambda c, p: velmora.tarsel_momentum_oscillator(
        c, c, c, {"fastPeriod": p, "slowPeriod": p + 7})["separation"],
    "chande_forecast_oscillator": lambda c, p: velmora.chande_forecast_oscillator(c[:p * 7]),
}


def defined_on_flat_series(fn):
    """(line's key, period, level, the line's defined values) of fn on a flat
    series, at every period and level."""
    for p in PERIODS:
        for level in FLAT_LEVELS:
            result = fn(np.full(FLAT_BARS, level), p)
            for key, line in result.items() if isinstance(result, dict) else [("", result)]:
                yield key, p, level, line[~np.isnan(line)]


@pytest.mark.parametrize("name", AVERAGES)
def test_averages_of_a_flat_series_are_the_price_at_every_level(name):
    for key, p, level, defined in defined_on_flat_series(AVERAGES[name]):
        assert len(defined) > 0 and (defined == level).all(), (key, p, level)


@pytest.mark.parametrize("name", DIFFERENCES)
def test_differences_of_averages_of_a_flat_series_are_0_at_every_level(name):
    for key, p, level, defined in defined_on_flat_series(DIFFERENCES[name]):
        assert len(defined) > 0 and (defined == 0.0).all(), (key, p, level)


@pytest.mark.parametrize("n", (1, 2, 3, 5, 8, 9, 17, 33))
def test_typical_price_of_equal_bars_is_their_value_at_any_length(n):
    """The vector loop and its tail (an odd length leaves one bar to the
    tail) both give the value where (3 x) / 3 is not x."""
    for level in (0.1, 0.7, 3.3, 99.99, *FLAT_LEVELS[::7]):
        c = np.full(n, level)
        assert (velmora.typical_price(c, c, c) == level).all(), level


def test_projection_oscillator_of_a_flat_series_is_50_from_bar_0():
    """Highs and lows a constant band around one close: every window, the
    ones shorter than the period at the start included, is level, so the
    close sits halfway between the projected extremes."""
    for level in FLAT_LEVELS:
        c = np.full(60, level)
        got = velmora.projection_oscillator(c * 1.01, c * 0.99, c, 14)
        assert (got["po_result"] == 50.0).all(), level
        spo = got["spo_result"]
        assert (spo[~np.isnan(spo)] == 50.0).all() and not np.isnan(spo[2:]).any(), level


def ultimate_oscillator_by_hand(h, lo, c, periods=(7, 14, 28), level_windows=True):
    """The oscillator as a plain loop: the running sums of buying pressure
    and true range in bar order (add the new bar, then drop the one leaving),
    each window's average the sum over its period, or the value itself where
    the window holds one number (level_windows), 0 where the range average
    is 0."""
    n = len(c)
    bp, tr = [], []
    for i in range(n):
        before = c[i - 1] if i else c[0]
        true_low = before if math.isnan(lo[i]) or before < lo[i] else lo[i]
        bp.append(c[i] - true_low)
        tr.append(h[0] - lo[0] if i == 0 else max(h[i] - lo[i], abs(h[i] - before), abs(lo[i] - before)))
    readings = []
    for p in periods:
        a = [math.nan] * n
        s_bp = s_tr = 0.0
        run_bp = run_tr = 0
        for i in range(n):
            s_bp += bp[i]
            s_tr += tr[i]
            if i >= p:
                s_bp -= bp[i - p]
                s_tr -= tr[i - p]
            run_bp = run_bp + 1 if i and bp[i] == bp[i - 1] else 1
            run_tr = run_tr + 1 if i and tr[i] == tr[i - 1] else 1
            if i + 1 >= p:
                b = bp[i] + 0.0 if level_windows and run_bp >= p else s_bp / p
                t = tr[i] + 0.0 if level_windows and run_tr >= p else s_tr / p
                a[i] = 0.0 if t == 0.0 else b / t
        readings.append(np.array(a))
    return (4.0 * readings[0] + 2.0 * readings[1] + readings[2]) * 100.0 / 7.0


@pytest.mark.parametrize("level", (0.7, 100.0, 3.3e4, 1e7))
def test_ultimate_oscillator_reads_a_constant_range_as_that_range(level):
    """After a walk, bars of one range (a constant low and high, the closes
    moving between them, so the buying pressure varies): every window of
    true ranges inside the stretch averages to the range itself, not to what
    the running sum kept of the walk."""
    for seed in range(3):
        rng = np.random.default_rng(seed)
        c = level * (1.0 + np.cumsum(rng.normal(0.0, 0.01, 200)))
        # Walk ranges wider than the stretch's, so that the running sums keep
        # a remainder of them.
        h = c + level * rng.uniform(0.0, 0.2, 200)
        lo = c - level * rng.uniform(0.0, 0.2, 200)
        low = np.full(100, c[-1] - level * 0.0037)
        high = low + level * 0.013
        closes = low + (high - low) * rng.uniform(0.0, 1.0, 100)
        h, lo, c = np.r_[h, high], np.r_[lo, low], np.r_[c, closes]
        expected = ultimate_oscillator_by_hand(h, lo, c)
        # The input is one where the running sums miss the range somewhere.
        assert not np.array_equal(expected, ultimate_oscillator_by_hand(h, lo, c, level_windows=False),
                                  equal_nan=True)
        got = velmora.ultimate_oscillator(h, lo, c)
        assert got.tobytes() == expected.tobytes(), seed


def vpt_bars(volume, jump_volume=None):
    """Closes flat for 60 bars, then a rise at bar 60 that lifts the volume
    price trend from 0 to 0.2 (twice the default threshold), volumes all
    `volume` (bar 60's `jump_volume` where given)."""
    closes = np.full(120, 1.0)
    closes[60:] = 1.0 + 0.2 / (volume if jump_volume is None else jump_volume)
    volumes = np.full(120, volume)
    if jump_volume is not None:
        volumes[60] = jump_volume
    return {"closes": closes, "volumes": volumes}


def test_volume_price_trend_average_of_equal_volumes_is_the_volume():
    """With both criteria required, the crossing at bar 60 buys only on a
    volume above the average of the 49 bars before it: equal volumes are
    never above their average, at any level."""
    two = {"minCriteriaMet": 2}
    for volume in (0.601, *FLAT_LEVELS):
        assert velmora.run_strategy("volume_price_trend", vpt_bars(volume), {"minCriteriaMet": 1})[60] == 1
        assert not velmora.run_strategy("volume_price_trend", vpt_bars(volume), two).any(), volume
        buys = velmora.run_strategy("volume_price_trend", vpt_bars(volume, volume * 1.5), two)
        assert buys[60] == 1 and np.count_nonzero(buys) == 1, volume


# ---------------------------------------------------------------------------
# The rule as a plain loop: the seed is the mean of the first `period` values
# (the value itself where they are one number), then each step is
# prev * (1 - a) + x * a, or prev where x equals it. Every loop of
# the module (the chained, paired and signal averages, the chunks of a long
# series) must give these bits, on walks and on flat stretches alike.

def average_by_hand(x, p, step):
    """The seed, then step(prev, value) at every later value that differs
    from the average."""
    out = [math.nan] * len(x)
    if p > len(x):
        return np.array(out)
    total = 0.0
    for v in x[:p]:
        total += v
    mean = total / p
    prev = x[p - 1] + 0.0 if len(set(x[:p])) == 1 and math.isfinite(mean) else mean
    out[p - 1] = prev
    for i in range(p, len(x)):
        if x[i] != prev:
            prev = step(prev, x[i])
        out[i] = prev
    return np.array(out)


def ema_by_hand(x, p):
    a = 2.0 / (p + 1.0)
    b = 1.0 - a
    return average_by_hand(x, p, lambda prev, v: prev * b + v * a)


def smma_by_hand(x, p):
    return average_by_hand(x, p, lambda prev, v: (prev * (p - 1.0) + v) / p)


def chained_by_hand(line, p):
    """An EMA of a line from its first defined value on."""
    first = int(np.argmax(~np.isnan(line)))
    return np.r_[np.full(first, math.nan), ema_by_hand(line[first:].tolist(), p)]


def walk_with_flat_stretches(seed, n=3000):
    """A walk on a 0.01 grid that starts flat (300 to 700 bars: every average
    seeded there keeps the value at every step) and has flat stretches of 1
    to 300 bars later, some across the boundaries of the module's blocks of
    bars (multiples of 256 and 480)."""
    rng = np.random.default_rng(seed)
    x = np.round(50.0 + np.cumsum(rng.normal(0.0, 0.3, n)), 2)
    x[:int(rng.integers(300, 700))] = x[0]
    for start in (1000, 1430, 1900, 2550):
        length = int(rng.integers(1, 300))
        x[start:start + length] = x[start]
    return x


@pytest.mark.parametrize("seed", range(3))
def test_recursive_averages_follow_the_rule_bit_for_bit(seed):
    x = walk_with_flat_stretches(seed)
    values = x.tolist()
    got, expected = {}, {}
    for p in (2, 5, 14, 26):
        e1 = ema_by_hand(values, p)
        e2 = chained_by_hand(e1, p)
        got[f"ema {p}"], expected[f"ema {p}"] = velmora.ema(x, p), e1
        got[f"smma {p}"], expected[f"smma {p}"] = velmora.smoothed_moving_average(x, p), smma_by_hand(values, p)
        got[f"dema {p}"], expected[f"dema {p}"] = velmora.dema(x, p), (e1 + e1) - e2
    fast, slow = ema_by_hand(values, 12), ema_by_hand(values, 26)
    line = fast - slow
    signal = chained_by_hand(line, 9)
    macd = velmora.macd(x)
    got.update({"macd": macd["macd"], "macd signal": macd["signal"], "macd histogram": macd["histogram"]})
    expected.update({"macd": line, "macd signal": signal, "macd histogram": line - signal})
    got["apo"], expected["apo"] = velmora.absolute_price_oscillator(x, 12, 26), line
    assert [name for name in got if np.asarray(got[name]).tobytes() != np.asarray(expected[name]).tobytes()] == []
