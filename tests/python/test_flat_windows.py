"""A stretch of equal prices: a window that reads one number has that number
as its mean and 0 as its deviation, exactly, so a rule over the stretch
decides as exact arithmetic does, whatever walk came before it."""
import numpy as np
import pytest

import velmora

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
    w = np.exp(np.cumsum(rng.normal(0.0, 0.02, n)))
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
    closes = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.02, 2000)))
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
