"""The reference's measuring inputs are the same to the last bit on every
x86-64 processor: each builder equals, bit for bit, a twin of it written in
plain Python (a loop of `math` calls and basic operations on floats), which
no SIMD code path of NumPy reaches. NumPy's vectorised exp, sin and power
give other last bits on processors with AVX-512 than the C library, and a
builder that went back to them would fail here on such a processor only;
the twins hold the builders to the C library's results everywhere.

The random draws are NumPy's generators', which give the same numbers on
every processor; a twin draws them in the builder's order."""
import math

import numpy as np
import pytest

import helpers  # first: it puts scripts/ on the path
import causality  # noqa: E402
import ref_claims_strategies  # noqa: E402
import ref_common  # noqa: E402
import ref_effects  # noqa: E402
import ref_first_signal  # noqa: E402
import ref_fundamental  # noqa: E402
import ref_nonfinite  # noqa: E402
import ref_signals  # noqa: E402


def bits(values):
    """The values as 64-bit patterns, every NaN as one pattern."""
    a = np.array(values, dtype=float).ravel()
    a[np.isnan(a)] = np.nan
    return a.view(np.int64).tolist()


def assert_bits(got, twin):
    got, twin = np.asarray(got, dtype=float), np.asarray(twin, dtype=float)
    assert got.shape == twin.shape
    differ = [i for i, (a, b) in enumerate(zip(bits(got), bits(twin))) if a != b]
    assert not differ, f"{len(differ)} of {got.size} values differ, first at {differ[0]}"


def assert_bars(got, twin):
    assert sorted(got) == sorted(twin)
    for key in twin:
        assert_bits(got[key], twin[key])


def twin_bars_of(closes, rng, spread=0.004):
    """ref_first_signal._bars_of in plain Python."""
    n = len(closes)
    up, down, volumes = rng.uniform(0.0, spread, n).tolist(), rng.uniform(0.0, spread, n).tolist(), \
        rng.lognormal(12.0, 0.5, n).tolist()
    opens = [closes[0]] + closes[:-1]
    return {"closes": closes, "opens": opens,
            "highs": [max(o, c) * (1.0 + u) for o, c, u in zip(opens, closes, up)],
            "lows": [min(o, c) * (1.0 - d) for o, c, d in zip(opens, closes, down)],
            "volumes": [float(round(v)) for v in volumes]}


def twin_early_closes(n, seed):
    """The closes of ref_first_signal.early_inputs, by name, in plain Python
    (and the bars of the drawn shapes, drawing the generator in order)."""
    rng = np.random.default_rng(1000 + seed)
    rate = 0.01 + 0.002 * seed
    out = {"a steady rise": twin_bars_of([100.0 * math.pow(1.0 + rate, i) for i in range(n)], rng),
           "a steady fall": twin_bars_of([100.0 * math.pow(1.0 - rate, i) for i in range(n)], rng)}
    for turn in ref_first_signal.TURNS:
        t = turn + seed % 3
        peak = [float(i if i <= t else 2 * t - i) for i in range(n)]
        jump = [0.0 if i < t else 1.0 for i in range(n)]
        out[f"a rise turning down at bar {t}"] = twin_bars_of([100.0 * math.exp(0.02 * p) for p in peak], rng)
        out[f"a fall turning up at bar {t}"] = twin_bars_of([100.0 * math.exp(-0.02 * p) for p in peak], rng)
        out[f"flat-ish, then a jump at bar {t}"] = twin_bars_of(
            [100.0 * math.exp(0.001 * math.sin(i) + 0.1 * j) for i, j in zip(range(n), jump)], rng)
        out[f"flat-ish, then a drop at bar {t}"] = twin_bars_of(
            [100.0 * math.exp(0.001 * math.sin(i) - 0.1 * j) for i, j in zip(range(n), jump)], rng)
    for cycle in ref_first_signal.SWING_CYCLES:
        for phase in (0.0, math.pi / 2, math.pi, 1.5 * math.pi):
            c = cycle + seed % 2
            out[f"swings of {c} bars (phase {phase:.2f})"] = twin_bars_of(
                [100.0 * (1.0 + 0.1 * math.sin(2 * math.pi * i / c + phase)) for i in range(n)], rng)
    out["a zigzag of 3 % a bar"] = twin_bars_of([100.0 * (1.0 + 0.03 * math.pow(-1.0, i)) for i in range(n)], rng)
    out["a zigzag of 3 % a bar, falling first"] = twin_bars_of(
        [100.0 * (1.0 - 0.03 * math.pow(-1.0, i)) for i in range(n)], rng)
    return out


def running(values):
    """Running sums, in order."""
    out, total = [], 0.0
    for v in values:
        total += v
        out.append(total)
    return out


def twin_walk_bars(n, seed, step=ref_signals.STEP, level=100.0, volume=13.0):
    rng = np.random.default_rng(seed)
    closes = [level * math.exp(s) for s in running(rng.normal(0.0, step, n).tolist())]
    opens = [p * math.exp(r) for p, r in zip([level] + closes[:-1], rng.normal(0.0, step / 4, n).tolist())]
    up, down = rng.uniform(0.0, step / 2, n).tolist(), rng.uniform(0.0, step / 2, n).tolist()
    volumes = rng.lognormal(volume, 0.4, n).tolist()
    return {"closes": closes, "opens": opens, "highs": [max(o, c) * (1.0 + u) for o, c, u in zip(opens, closes, up)],
            "lows": [min(o, c) * (1.0 - d) for o, c, d in zip(opens, closes, down)],
            "volumes": [float(round(v)) for v in volumes] if volume > math.log(100.0) else volumes}


def twin_calm_and_bursts(n, seed, calm=30):
    rng = np.random.default_rng(seed)
    step = [0.001 if (i // calm) % 2 == 0 else ref_signals.STEP for i in range(n)]
    closes = [100.0 * math.exp(s) for s in running([z * s for z, s in zip(rng.normal(0.0, 1.0, n).tolist(), step)])]
    return closes


def twin_shape_volumes(n):
    return [1000.0 + 500.0 * abs(math.sin(i / 4.0)) for i in range(n)]


def twin_swing_body(envelope, seed, cycle=16, bars=160):
    """The first leg's body of ref_signals.swings."""
    rng = np.random.default_rng(seed)
    noise = rng.normal(0.0, 0.05, bars).tolist()
    return [100.0 + envelope(t / bars) * math.sin(2.0 * math.pi * t / cycle) + e for t, e in zip(range(bars), noise)]


def twin_trend(n, seed):
    """The trend and the sideways part of ref_signals.trend_bars, before
    the spikes."""
    rng = np.random.default_rng(seed)
    trend = [50.0 + 0.4 * i + 6.0 * math.sin(i / 5.0) + e for i, e in zip(range(n), rng.normal(0.0, 1.0, n).tolist())]
    sideways = [trend[-1] + 3.0 * math.sin(i / 3.0) + e for i, e in zip(range(n), rng.normal(0.0, 0.5, n).tolist())]
    return trend, sideways


@pytest.mark.parametrize("seed", [0, 5, 13])
def test_early_inputs_equal_their_twin(seed):
    n = 300
    twins = twin_early_closes(n, seed)
    got = dict(ref_first_signal.early_inputs(n, seed))
    for name, twin in twins.items():
        assert_bars(got[name], twin)
    assert_bars(got["a volatile random walk (1)"], twin_walk_bars(n, 700 + 10 * seed, step=0.05))


@pytest.mark.parametrize("n, seed, level, volume", [(600, 1, 100.0, 13.0), (600, 5, 1.0, 0.0), (333, 52, 5000.0, 13.0)])
def test_walk_bars_equal_their_twin(n, seed, level, volume):
    assert_bars(ref_signals.walk_bars(n, seed, level=level, volume=volume), twin_walk_bars(n, seed, level=level,
                                                                                           volume=volume))


def test_the_other_measuring_inputs_equal_their_twins():
    assert_bits(ref_signals.calm_and_bursts(600, 4)["closes"], twin_calm_and_bursts(600, 4))
    trend, sideways = twin_trend(300, 3)
    got = ref_signals.trend_bars(300, 3)["closes"]
    assert_bits(got[:300], trend)
    away = [i for i, (a, b) in enumerate(zip(got[300:].tolist(), sideways)) if a != b]
    assert len(away) == 300 // 15  # the spikes alone
    assert_bits(np.delete(got[300:], away), [v for i, v in enumerate(sideways) if i not in away])
    for name, envelope in ref_signals.ENVELOPES.items():
        swings = ref_signals.swings(envelope, 9)
        assert_bits(swings["closes"][:160], twin_swing_body(envelope, 9))
        assert_bits(swings["volumes"], twin_shape_volumes(len(swings["closes"])))
    closes = ref_signals.walk_bars(200, 1)["closes"]
    rng = np.random.default_rng(7)
    ratio = [0.0]
    for _ in range(1, 200):
        ratio.append(0.9 * ratio[-1] + rng.normal(0.0, 0.01))
    assert_bits(ref_signals.second_closes(closes, 7), [c * math.exp(r) for c, r in zip(closes.tolist(), ratio)])


def test_the_rule_probes_waves_equal_their_twin():
    for seed in ref_claims_strategies.SEEDS:
        rng = np.random.default_rng(seed)
        n = ref_claims_strategies.BARS
        walk = running(rng.normal(0.0, 0.006, n).tolist())
        twin = [100.0 * (1.0 + 0.08 * math.sin(2 * math.pi * i / 40)) * math.exp(w) for i, w in zip(range(n), walk)]
        assert_bits(ref_claims_strategies.waves(seed)["closes"], twin)


def test_the_probe_data_equal_its_twin():
    series = [100.0 + 10.0 * math.sin(i / 7.0) + 0.05 * i for i in range(80)]
    data = ref_common.probe_data()
    assert_bits(data["series"], series)
    assert_bits(data["arguments"]["returns"], [math.log(b) - math.log(a) for a, b in zip(series, series[1:])])


def test_the_cut_test_and_effect_shapes_equal_their_twins():
    rng = np.random.default_rng(1)
    n = causality.BARS
    rng.normal(0.0, 1.0, n)
    trend = [50.0 + 0.4 * i + 6.0 * math.sin(i / 5.0) + e for i, e in zip(range(n), rng.normal(0.0, 1.0, n).tolist())]
    assert_bits(causality.shapes()["trend"], trend)

    rng = np.random.default_rng(11)
    rng.normal(0.0, 1.0, 200)
    noise = rng.normal(0.0, 1.0, 200).tolist()
    trend = [50.0 + 0.3 * i + 6.0 * math.sin(i / 6.0) + e for i, e in zip(range(200), noise)]
    assert_bits(ref_effects.series_shapes(11, 200)["trend"], trend)

    bars = ref_effects.bar_inputs()[0][1]
    c = bars["closes"].tolist()
    got = ref_effects.series_arguments(bars)
    rng = np.random.default_rng(len(c))
    noise = rng.normal(0.0, 0.5, len(c)).tolist()
    values2 = [0.5 * x + 10.0 * math.sin(i / 5.0) + e for i, x, e in zip(range(len(c)), c, noise)]
    assert_bits(got["values2"], values2)
    assert_bits(got["bb"]["upper"], [x + 1.0 + 3.0 * abs(math.sin(i / 9.0)) for i, x in enumerate(c)])
    logs = [math.log(abs(x) + 1.0) for x in c]
    assert_bits(got["returns"], [b - a for a, b in zip(logs, logs[1:])])


def test_the_nonfinite_and_fundamental_walks_equal_their_twins():
    n = 300
    rng = np.random.default_rng(4 + 900)
    scale = [0.0015 if (i // 30) % 2 == 0 else 0.02 for i in range(n)]
    closes = [100.0 * math.exp(s) for s in running([z * s for z, s in zip(rng.normal(0.0, 1.0, n).tolist(), scale)])]
    assert_bits(ref_nonfinite._lively(4, n)["series"], closes)

    rng = np.random.default_rng(5 + 1300)
    rng.geometric(0.25, n), rng.integers(1, 16, n)
    drift = [0.005 * t + s for t, s in zip(range(n), running(rng.normal(0.0, 0.003, n).tolist()))]
    assert_bits(ref_nonfinite._kind_walk("rise", 5, n)["series"], [40.0 * math.exp(d) for d in drift])

    twin = [100.0 * math.exp(s) for s in running(np.random.default_rng(8).normal(0.001, 0.02, n).tolist())]
    assert_bits(ref_fundamental.random_walk(np.random.default_rng(8), n, step=0.02, drift=0.001), twin)

    rng = np.random.default_rng(3)
    twins = []
    for _ in range(4):
        drift, step = rng.uniform(-0.001, 0.003), rng.uniform(0.005, 0.03)
        twins.append([100.0 * math.exp(s) for s in running(rng.normal(drift, step, n).tolist())])
    assert_bits(helpers.asset_rows(3, rows=4, n=n), twins)


@pytest.mark.parametrize("function, twin", [
    (ref_common.c_exp, math.exp), (ref_common.c_sin, math.sin), (ref_common.c_cos, math.cos),
    (ref_common.c_log, math.log),
])
def test_the_element_wise_functions_are_the_c_library_s(function, twin):
    x = np.random.default_rng(2).uniform(-30.0, 30.0, 2000)
    x = np.abs(x) if twin is math.log else x
    assert_bits(function(x), [twin(v) for v in x.tolist()])
    assert function(x.reshape(40, 50)).shape == (40, 50)
    assert isinstance(function(1.5), float)


def test_the_element_wise_functions_at_their_edges():
    assert_bits(ref_common.c_exp([1000.0, -1000.0, math.nan, math.inf, -math.inf]), [math.inf, 0.0, math.nan,
                                                                                       math.inf, 0.0])
    assert_bits(ref_common.c_log([0.0, -1.0, math.nan, math.inf]), [-math.inf, math.nan, math.nan, math.inf])
    i = np.arange(300.0)
    for base in (1.012, 0.988, -1.0, 10.0):
        assert_bits(ref_common.c_pow(base, i), [math.pow(base, v) for v in i.tolist()])
    assert_bits(ref_common.c_pow([0.0, -2.0, 10.0], [-1.0, 0.5, 400.0]), [math.inf, math.nan, math.inf])
