"""Trend indicators: moving averages, directional and regression measures,
stops, pivots, the random index and the market-trend classifier."""
import math
import re

import numpy as np
import pytest

import velmora

from helpers import noisy_bars, same

NAN = float("nan")
INF = float("inf")
BIG = 4294967295
NON_FINITE = "Input contains a non-finite value (NaN or Infinity)"
ZERO_PERIOD = "Period must be greater than 0, got 0"

# A five-bar fixture shared by several indicators.
H5 = [10, 11, 12, 11, 13]
L5 = [9, 10, 10, 9, 11]
C5 = [9.5, 10.5, 11.5, 10, 12.5]


def close(actual, expected, rtol=1e-9, atol=1e-12):
    np.testing.assert_allclose(np.asarray(actual), np.asarray(expected, dtype=float), rtol=rtol, atol=atol)


# ---------------------------------------------------------------------------
# Single-series averages and their check profiles


@pytest.mark.parametrize(
    "name, values, period, expected",
    [
        ("sma", [1, 2, 3, 4], None, [NAN, 1.5, 2.5, 3.5]),
        ("sma", [1, NAN, 3, 4], 2, [NAN, NAN, NAN, 3.5]),
        ("sma", [1, 2, 3], 4, [NAN, NAN, NAN]),
        ("ema", [1, 2, 3, 4, 5], 2, [NAN, 1.5, 2.5, 3.5, 4.5]),
        ("ema", [1, 2, 3, 4, 5], 5, [NAN, NAN, NAN, NAN, 3.0]),
        ("ema", [1, 2, 3, 4, 5], 6, [NAN] * 5),
        ("rma", [1, 2, 3, 4, 5], 2, [1, 1.5, 2.25, 3.125, 4.0625]),
        ("rolling_moving_average", [1, 2, 3, 4, 5], 2, [1, 1.5, 2.25, 3.125, 4.0625]),
        ("smoothed_moving_average", [1, 2, 3, 4, 5], 2, [NAN, 1.5, 2.25, 3.125, 4.0625]),
        ("rma", [1, 2, 3, 4, 5], 10, [1, 1.5, 2, 2.5, 3]),
        ("rma", [1, NAN, 3], 2, [1, NAN, NAN]),
        ("moving_max", [1, 3, 2, 5, 4], 2, [1, 3, 3, 5, 5]),
        ("moving_min", [1, 3, 2, 5, 4], 2, [1, 1, 2, 2, 4]),
        ("moving_sum", [1, 2, 3, 4], 2, [1, 3, 5, 7]),
        # newest value weighs most: (1·1 + 2·2) / 3, (2 + 6) / 3
        ("wma", [1, 2, 3], 2, [NAN, 5 / 3, 8 / 3]),
        ("wma", [1, 2, 3], 3, [NAN, NAN, (1 + 4 + 9) / 6]),
    ],
)
def test_simple_averages(name, values, period, expected):
    same(getattr(velmora, name)(values, period), expected)


@pytest.mark.parametrize(
    "name, default, values",
    [
        ("sma", 2, [1.0, 2.0, 4.0, 8.0, 16.0]),
        ("ema", 12, list(np.linspace(1, 30, 30))),
        ("rma", 4, [1.0, 2.0, 4.0, 8.0, 16.0]),
        ("moving_max", 4, [5.0, 1.0, 2.0, 3.0, 4.0, 0.0]),
        ("moving_min", 4, [0.0, 5.0, 4.0, 3.0, 2.0, 9.0]),
        ("moving_sum", 4, [1.0, 2.0, 4.0, 8.0, 16.0]),
        ("rolling_moving_average", 4, [1.0, 2.0, 4.0, 8.0, 16.0]),
        ("smoothed_moving_average", 14, list(np.linspace(1, 30, 30))),
        ("wma", 14, list(np.linspace(1, 30, 30))),
        ("dema", 12, list(np.linspace(1, 30, 30))),
        ("tema", 2, [1.0, 2.0, 4.0, 8.0, 16.0, 32.0]),
        ("tma", 4, [1.0, 2.0, 4.0, 8.0, 16.0, 32.0]),
        ("trix", 4, list(np.linspace(1, 30, 30))),
        ("hma", 16, list(np.linspace(1, 30, 30))),
        ("kaufman_efficiency_ratio", 10, [1.0, 3.0, 2.0, 5.0, 4.0, 6.0, 3.0, 8.0, 9.0, 7.0, 11.0, 10.0]),
    ],
)
def test_default_period(name, default, values):
    fn = getattr(velmora, name)
    same(fn(values), fn(values, default))
    same(fn(values, None), fn(values, default))


LENIENT = ["sma", "ema", "rma", "moving_max", "moving_min", "moving_sum"]
STRICT = [
    "rolling_moving_average",
    "smoothed_moving_average",
    "wma",
    "dema",
    "tema",
    "tma",
    "trix",
    "kaufman_efficiency_ratio",
]


@pytest.mark.parametrize("name", LENIENT + STRICT + ["hma"])
def test_empty_values_reported_before_zero_period(name):
    with pytest.raises(ValueError, match="^values must not be empty$"):
        getattr(velmora, name)([], 0)


@pytest.mark.parametrize("name", LENIENT)
def test_lenient_zero_period_and_non_finite_pass(name):
    fn = getattr(velmora, name)
    with pytest.raises(ValueError, match="^period must be greater than zero$"):
        fn([1, 2, 3], 0)
    assert len(fn([1, NAN, INF], 2)) == 3


@pytest.mark.parametrize("name", STRICT)
def test_strict_zero_period_then_non_finite(name):
    fn = getattr(velmora, name)
    with pytest.raises(ValueError, match=f"^{ZERO_PERIOD}$"):
        fn([1, NAN, 3], 0)
    for bad in ([1, NAN, 3], [1, INF], [-INF, 1]):
        with pytest.raises(ValueError, match=f"^{re.escape(NON_FINITE)}$"):
            fn(bad, 2)


@pytest.mark.parametrize("name", LENIENT + STRICT + ["hma"])
@pytest.mark.parametrize("bad, exc", [(-1, OverflowError), (BIG + 1, OverflowError), (2.5, TypeError), ("2", TypeError)])
def test_period_conversion_errors_carry_note(name, bad, exc):
    with pytest.raises(exc) as info:
        getattr(velmora, name)([1.0, 2.0, 3.0], bad)
    assert info.value.__notes__ == ["while processing 'period'"]


@pytest.mark.parametrize("name", LENIENT + STRICT + ["hma"])
def test_huge_period_gives_result_as_long_as_input(name):
    values = [1.0, 2.0, 3.0, 5.0]
    out = getattr(velmora, name)(values, BIG)
    assert out.dtype == np.float64 and out.shape == (4,)


def test_huge_period_values():
    values = [1.0, 2.0, 3.0, 6.0]
    same(velmora.rma(values, BIG), [1, 1.5, 2, 3])
    same(velmora.moving_sum(values, BIG), [1, 3, 6, 12])
    same(velmora.moving_max(values, BIG), [1, 2, 3, 6])
    for name in ["sma", "ema", "wma", "smoothed_moving_average", "dema", "tema", "tma", "trix", "hma"]:
        assert np.isnan(getattr(velmora, name)(values, BIG)).all(), name


def test_keyword_arguments_and_numpy_input():
    arr = np.array([1.0, 2.0, 3.0, 4.0])
    same(velmora.sma(values=arr, period=2), [NAN, 1.5, 2.5, 3.5])
    same(velmora.wma(period=2, values=[1, 2]), [NAN, 5 / 3])


def test_result_is_a_new_array():
    arr = np.array([1.0, 2.0, 3.0])
    out = velmora.moving_max(arr, 1)
    out[:] = 0.0
    same(arr, [1, 2, 3])


# ---------------------------------------------------------------------------
# Compound averages and average oscillators


@pytest.mark.parametrize(
    "name, values, period, expected",
    [
        ("dema", [1, 2, 3, 4, 5, 6], 2, [NAN, NAN, 3, 4, 5, 6]),
        ("dema", [1, 2, 3], 2, [NAN, NAN, 3]),
        ("dema", [5, 5, 5, 5, 5], 2, [NAN, NAN, 5, 5, 5]),
        ("dema", [1, 2, 3], 3, [NAN, NAN, NAN]),
        ("tema", [1, 2, 3, 4, 5, 6, 7], 2, [NAN, NAN, NAN, 4, 5, 6, 7]),
        ("tema", [1, 2, 3], None, [NAN, NAN, NAN]),
        ("tma", [1, 2, 3, 4, 5, 6], 4, [NAN, NAN, NAN, 2.5, 3.5, 4.5]),
        ("tma", [1, 2, 3, 4, 5, 6, 7], 5, [NAN, NAN, NAN, NAN, 3, 4, 5]),
        ("trix", [2] * 8, 2, [NAN] * 4 + [0.0] * 4),
    ],
)
def test_compound_averages(name, values, period, expected):
    same(getattr(velmora, name)(values, period), expected)


def test_trix_is_a_plain_ratio():
    out = velmora.trix([1, 2, 3, 4, 5, 6, 7, 8], 2)
    assert np.isnan(out[:4]).all()
    assert out[4] == pytest.approx(0.4)


def test_period_one_stages_are_the_input():
    values = [3.0, 1.0, 4.0, 1.0, 5.0, 9.0]
    same(velmora.dema(values, 1), values)
    same(velmora.tema(values, 1), values)
    expected = [NAN] + [(values[i] - values[i - 1]) / values[i - 1] for i in range(1, 6)]
    same(velmora.trix(values, 1), expected)


def test_absolute_price_oscillator():
    same(velmora.absolute_price_oscillator([1, 2, 3, 4, 5], 2, 3), [NAN, NAN, 0.5, 0.5, 0.5])
    same(velmora.absolute_price_oscillator([1, 2, 4, 8], 3, 3), [NAN, NAN, 0, 0])
    # the defaults 14 and 30 come from the core operation
    values = list(np.linspace(1, 40, 40))
    same(velmora.absolute_price_oscillator(values), velmora.absolute_price_oscillator(values, 14, 30))
    assert np.isnan(velmora.absolute_price_oscillator(values)[:29]).all()
    # NaN is not refused
    assert np.isnan(velmora.absolute_price_oscillator([1, NAN, 3, 4], 1, 2)).sum() == 4


@pytest.mark.parametrize(
    "args, message",
    [
        (([],), "closes must not be empty"),
        (([], 0, 0), "closes must not be empty"),
        (([1, 2], 0, 3), ZERO_PERIOD),
        (([1, 2], 3, 0), ZERO_PERIOD),
    ],
)
def test_absolute_price_oscillator_errors(args, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        velmora.absolute_price_oscillator(*args)


def test_mass_index():
    same(velmora.mass_index([2] * 6, [1] * 6, 2, 3), [NAN, NAN, 1, 2, 3, 3])
    same(velmora.mass_index([2] * 6, [1] * 6, 2, 0), [NAN, NAN, 0, 0, 0, 0])
    # a NaN high spoils every position from its own on
    out = velmora.mass_index([2, 2, 2, 2, NAN, 2, 2], [1] * 7, 2, 3)
    same(out[:4], [NAN, NAN, 1, 2])
    assert np.isnan(out[4:]).all()
    highs = list(np.linspace(10, 20, 60))
    lows = [h - 1 - (i % 3) for i, h in enumerate(highs)]
    same(velmora.mass_index(highs, lows), velmora.mass_index(highs, lows, 9, 25))
    assert np.isnan(velmora.mass_index(highs, lows)[:16]).all()
    assert not np.isnan(velmora.mass_index(highs, lows)[16:]).any()


@pytest.mark.parametrize(
    "args, message",
    [
        (([], [1]), "highs must not be empty"),
        (([1, 2], []), "lows must not be empty"),
        (([1, 2], [1]), "lows has length 1, expected 2"),
        (([2, 2], [1, 1], 0), "ema_period must be greater than zero"),
    ],
)
def test_mass_index_errors(args, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        velmora.mass_index(*args)


# ---------------------------------------------------------------------------
# Adaptive and weighted averages


def test_hma():
    same(velmora.hma([1, 2, 3, 4, 5, 6, 7], 4), [NAN, NAN, NAN, NAN, 5, 6, 7])
    assert np.isnan(velmora.hma(list(range(18)))).all()
    out = velmora.hma(list(range(19)))
    assert np.isnan(out[:18]).all() and not np.isnan(out[18])


@pytest.mark.parametrize("period", [0, 1])
def test_hma_short_period_reports_zero(period):
    with pytest.raises(ValueError, match=f"^{ZERO_PERIOD}$"):
        velmora.hma([1, 2, 3], period)


def test_hma_refuses_non_finite():
    with pytest.raises(ValueError, match=re.escape(NON_FINITE)):
        velmora.hma([1, 2, NAN, 4], 2)


def test_alma():
    out = velmora.alma(list(range(1, 10)))
    assert np.isnan(out[:8]).all()
    assert out[8] == pytest.approx(7.4428, abs=1e-4)
    assert velmora.alma(list(range(1, 10)), {"sigma": 0})[8] == pytest.approx(5.0, abs=1e-12)
    assert np.isnan(velmora.alma(list(range(1, 9)))).all()
    # offset 0 and a narrow Gaussian weigh the oldest value of each window
    close(velmora.alma([1, 2, 3, 4], {"period": 2, "offset": 0, "sigma": 1000}), [NAN, 1, 2, 3], atol=1e-9)
    # the list form follows field order: period, offset, sigma
    same(velmora.alma(list(range(1, 10)), [3, 0.5, None]), velmora.alma(list(range(1, 10)), {"period": 3, "offset": 0.5}))


def test_kama():
    out = velmora.kama(list(range(1, 12)))
    same(out[:10], [NAN] * 10)
    assert out[10] == 6.5
    close(velmora.kama([1, 2, 3, 4, 5, 6], {"period": 2}), [NAN, NAN, 2.5, 19 / 6, 3.98148148148, 4.87860082305], rtol=1e-10)
    assert np.isnan(velmora.kama([1, 2, 3], {"period": 3})).all()


def test_kaufman_efficiency_ratio():
    close(velmora.kaufman_efficiency_ratio([1, 2, 1, 3, 4], 2), [NAN, NAN, 0, 1 / 3, 1])
    same(velmora.kaufman_efficiency_ratio([5, 5, 5, 5], 2), [NAN, NAN, 0, 0])
    assert np.isnan(velmora.kaufman_efficiency_ratio([1, 2, 3], 3)).all()


@pytest.mark.parametrize(
    "name, config, message",
    [
        ("alma", {"period": 0}, ZERO_PERIOD),
        ("alma", {"foo": 1}, "invalid config: unknown field `foo`, expected one of `period`, `offset`, `sigma`"),
        ("alma", [9, 0.85], "invalid config: invalid length 2, expected struct ALMAConfig with 3 elements"),
        ("alma", {"period": 2.0}, "invalid config: invalid type: floating point `2.0`, expected u32"),
        ("alma", "x", 'invalid config: invalid type: string "x", expected struct ALMAConfig'),
        ("kama", {"fast": 0}, ZERO_PERIOD),
        ("kama", {"slow": 0}, ZERO_PERIOD),
        ("kama", {"period": 0}, ZERO_PERIOD),
        ("kama", [10, 2], "invalid config: invalid length 2, expected struct KAMAConfig with 3 elements"),
        ("kama", {"fast_period": 2}, "invalid config: unknown field `fastPeriod`, expected one of `period`, `fast`, `slow`"),
    ],
)
def test_alma_kama_config_errors(name, config, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        getattr(velmora, name)([1.0, 2.0, 3.0], config)


@pytest.mark.parametrize("name", ["alma", "kama"])
def test_alma_kama_order_of_checks(name):
    fn = getattr(velmora, name)
    with pytest.raises(ValueError, match="^values must not be empty$"):
        fn([], {"foo": 1})
    with pytest.raises(ValueError, match="^invalid config"):
        fn([1.0, NAN], {"foo": 1})
    with pytest.raises(ValueError, match=re.escape(NON_FINITE)):
        fn([1.0, NAN], None)
    with pytest.raises(ValueError) as info:
        fn([1.0], {1: 2})
    assert info.value.__notes__ == ["while processing 'config'"]


def test_vwma():
    close(velmora.vwma([1, 2, 3], [1, 1, 2], 2), [1, 1.5, 8 / 3])
    same(velmora.vwma([1, 2, 3], [0, 0, 0], 2), [0, 0, 0])
    same(velmora.vwma([1, 2, 3], [1, 1, 2], 0), [0, 0, 0])
    values = list(np.linspace(1, 30, 30))
    same(velmora.vwma(values, values), velmora.vwma(values, values, 20))


@pytest.mark.parametrize(
    "closes, volumes, message",
    [
        ([], [1], "closes must not be empty"),
        ([1, 2], [1], "volumes has length 1, expected 2"),
        ([1, NAN], [1, 1], NON_FINITE),
        ([1, 2], [1, INF], NON_FINITE),
    ],
)
def test_vwma_errors(closes, volumes, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        velmora.vwma(closes, volumes)


# ---------------------------------------------------------------------------
# ADX


def test_adx_fixture():
    out = velmora.adx(H5, L5, C5, {"period": 2})
    assert list(out) == ["adx", "minus_di", "plus_di"]
    close(out["plus_di"], [0, 40, 600 / 13, 200 / 11, 46.91358024691358])
    close(out["minus_di"], [0, 0, 0, 800 / 33, 9.876543209876543])
    close(out["adx"], [0, 50, 75, 44.642857142857146, 54.93012422360248])


def test_adx_equal_moves_and_flat_prices():
    # bar 1: high up by 1 and low down by 1 -> no directional movement
    out = velmora.adx([10, 11, 11], [9, 8, 8], [9.5, 9.5, 9.5], [2])
    same(out["plus_di"], [0, 0, 0])
    same(out["minus_di"], [0, 0, 0])
    flat = velmora.adx([5] * 4, [5] * 4, [5] * 4, [2])
    for key in ("adx", "minus_di", "plus_di"):
        same(flat[key], [0, 0, 0, 0])


def test_adx_nan_bar_zero_zeroes_everything():
    out = velmora.adx([NAN, 11, 12, 13], [NAN, 10, 11, 12], [1, 2, 3, 4], [2])
    for key in ("adx", "minus_di", "plus_di"):
        same(out[key], [0, 0, 0, 0])


@pytest.mark.parametrize("config", [None, {}, {"period": None}, [None], [14]])
def test_adx_default_period(config):
    highs = list(np.linspace(10, 20, 15))
    lows = [h - 1 for h in highs]
    closes = [h - 0.5 for h in highs]
    same(velmora.adx(highs, lows, closes, config)["adx"], velmora.adx(highs, lows, closes, {"period": 14})["adx"])
    with pytest.raises(ValueError, match="^Not enough data points. Need at least 15, got 14$"):
        velmora.adx(highs[:14], lows[:14], closes[:14], config)


@pytest.mark.parametrize(
    "args, message",
    [
        (([], [1], [1]), "highs must not be empty"),
        (([1], [1, 2], [1]), "lows has length 2, expected 1"),
        (([1, 2], [1, 2], [1]), "closings has length 1, expected 2"),
        (([1, 2], [1, 2], [1, 2], {"period": 0}), ZERO_PERIOD),
        (([1, 2], [1, 2], [1, 2], {"period": 2}), "Not enough data points. Need at least 3, got 2"),
        (([1, 2], [1, 2], [1, 2], {"period": BIG}), "Not enough data points. Need at least 4294967296, got 2"),
        (([1, 2], [1, 2], [1, 2], {"length": 3}), "invalid config: unknown field `length`, expected `period`"),
        (([1, 2], [1, 2], [1, 2], [1, 2]), "invalid config: invalid length 2, expected fewer elements in array"),
        (([1, 2], [1, 2], [1, 2], []), "invalid config: invalid length 0, expected struct ADXConfig with 1 element"),
        (([1, 2], [1, 2], [1, 2], {"period": 20.0}), "invalid config: invalid type: floating point `20.0`, expected u32"),
        (([], [1], [1], {"length": 3}), "highs must not be empty"),
    ],
)
def test_adx_errors(args, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        velmora.adx(*args)


def test_adx_config_list_form():
    highs = list(np.linspace(10, 30, 25))
    lows = [h - 2 for h in highs]
    closes = [h - 1 for h in highs]
    same(velmora.adx(highs, lows, closes, [20])["adx"], velmora.adx(highs, lows, closes, {"period": 20})["adx"])


# ---------------------------------------------------------------------------
# Aroon and vortex


def test_aroon_fixture():
    out = velmora.aroon([1, 3, 2, 2, 5, 4, 4, 4, 4], [2, 0, 1, 1, 3, 1, 2, 2, 2], {"period": 3})
    assert list(out) == ["down", "up"]
    third = 100 / 3
    close(out["up"], [100, 100, 2 * third, third, 100, 2 * third, third, 100, 2 * third])
    close(out["down"], [100, 100, 2 * third, third, 100, 2 * third, third, 0, 100])


def test_aroon_is_not_clamped():
    out = velmora.aroon([5.0] * 30, [1.0] * 30)
    close(out["up"][:3], [100, 96, 92])
    assert out["up"][25] == 0 and out["up"][26] == pytest.approx(-4)
    close(out["down"], out["up"])


def test_aroon_period_zero_is_all_nan():
    out = velmora.aroon([1, 2, 3], [0, 1, 2], [0])
    assert np.isnan(out["up"]).all() and np.isnan(out["down"]).all()


@pytest.mark.parametrize(
    "args, message",
    [
        (([], []), "highs must not be empty"),
        (([1, 2], [1]), "lows has length 1, expected 2"),
        (([1], [1], {"period": -1}), "invalid config: invalid value: integer `-1`, expected u32"),
        (([1], [1], [1, 2]), "invalid config: invalid length 2, expected fewer elements in array"),
    ],
)
def test_aroon_errors(args, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        velmora.aroon(*args)


def test_vortex_fixture():
    out = velmora.vortex(H5, L5, C5, 2)
    assert list(out) == ["minus", "plus"]
    close(out["plus"], [1, 24 / 23, 8 / 7, 2 / 3, 10 / 11])
    close(out["minus"], [0.9, 18 / 23, 2 / 7, 8 / 9, 6 / 11])


# Three bars of movement, then bars with high = low = close: from bar 6 on the
# window of period 3 holds true ranges of exactly 0 only. The running sums
# keep a remainder of about 4.4e-16 there, which made both ratios about
# 1.13e15 instead of the zero-sum answer 0.
FLAT_H = [2.0, 1.6, 3.1, 2.4, 1.9, 1.9, 1.9]
FLAT_L = [1.3, 0.7, 2.4, 1.4, 1.9, 1.9, 1.9]
FLAT_C = [1.6, 1.1, 2.7, 1.9, 1.9, 1.9, 1.9]


def test_vortex_window_of_zero_true_ranges_gives_zero():
    out = velmora.vortex(FLAT_H, FLAT_L, FLAT_C, 3)
    # TR 2.0, 0.9, 2.0, 1.3, then 0; VM+ 2.0, 0.3, 2.4, 0, 0.5; VM- 1.3, 1.3, 0.8, 1.7, 0.5.
    close(out["plus"][:6], [1, 2.3 / 2.9, 4.7 / 4.9, 2.7 / 4.2, 2.9 / 3.3, 0.5 / 1.3])
    close(out["minus"][:6], [0.65, 2.6 / 2.9, 3.4 / 4.9, 3.8 / 4.2, 3.0 / 3.3, 2.2 / 1.3])
    assert out["plus"][6] == 0.0 and out["minus"][6] == 0.0
    # Longer flat stretches stay 0 with the default period as well.
    h, l, c = (x + [x[-1]] * 20 for x in (FLAT_H, FLAT_L, FLAT_C))
    out = velmora.vortex(h, l, c)
    same(out["plus"][17:], [0.0] * 10)
    same(out["minus"][17:], [0.0] * 10)


def test_vwma_window_without_volume_gives_zero():
    # Running sums leave 1.1e-16 of volume and -4.4e-16 of price times volume
    # at bar 5: the average was -4.0 for prices from 2 to 7.
    out = velmora.vwma([2.0, 3.0, 5.0, 7.0, 7.0, 7.0], [0.1, 0.2, 0.3, 0.0, 0.0, 0.0], 3)
    close(out[:5], [2.0, 0.8 / 0.3, 2.3 / 0.6, 4.2, 5.0])
    assert out[5] == 0.0


def test_vortex_period_zero_and_default():
    out = velmora.vortex(H5, L5, C5, 0)
    same(out["plus"], [0] * 5)
    same(out["minus"], [0] * 5)
    highs = list(np.linspace(10, 30, 20))
    lows = [h - 2 for h in highs]
    closes = [h - 1 for h in highs]
    same(velmora.vortex(highs, lows, closes)["plus"], velmora.vortex(highs, lows, closes, 14)["plus"])


@pytest.mark.parametrize(
    "args, exc, message",
    [
        (([1], [], [1, 2]), ValueError, "lows must not be empty"),
        (([1, 2], [1, 2], [1]), ValueError, "closings has length 1, expected 2"),
        (([1], [1], [1], -1), OverflowError, None),
        (([1], [1], [1], 2.5), TypeError, None),
    ],
)
def test_vortex_errors(args, exc, message):
    with pytest.raises(exc) as info:
        velmora.vortex(*args)
    if message:
        assert str(info.value) == message
    else:
        assert info.value.__notes__ == ["while processing 'period'"]


# ---------------------------------------------------------------------------
# Price-relation and regression indicators


def test_cci_fixture():
    close(velmora.cci(H5, L5, C5, {"period": 3}), [NAN, NAN, 87.5, -90.9090909090909, 95.0])


@pytest.mark.parametrize("period", [3, 14])
def test_cci_matches_the_definition_bit_for_bit(period):
    # Random bars, whose typical price rounds differently when its three
    # terms are added in another order.
    highs, lows, closes = noisy_bars(120, 6)
    tp = [(h + l + c) / 3.0 for h, l, c in zip(highs, lows, closes)]
    means = velmora.sma(tp, period)
    expected = [NAN] * (period - 1)
    for i in range(period - 1, 120):
        dev = 0.0
        for j in range(period):
            dev += abs(tp[i - j] - means[i])
        expected.append((tp[i] - means[i]) / (dev / period * 0.015))
    same(velmora.cci(highs, lows, closes, {"period": period}), expected)


def test_cci_period_one_and_flat_windows_are_zero():
    same(velmora.cci(H5, L5, C5, [1]), [0, 0, 0, 0, 0])
    # the averages of these flat windows carry a rounding residue from the
    # running sum; a window of equal typical prices still reads 0
    prices = [10.1, 10.7, 10.3, 10.3, 10.3, 10.3]
    same(velmora.cci(prices, prices, prices, [3])[4:], [0, 0])


def test_cci_long_period_and_default():
    assert np.isnan(velmora.cci(H5, L5, C5, {"period": 6})).all()
    highs = list(np.linspace(10, 30, 25))
    same(velmora.cci(highs, highs, highs), velmora.cci(highs, highs, highs, [20]))


@pytest.mark.parametrize(
    "args, message",
    [
        (([1], [1], [1], {"period": 0}), ZERO_PERIOD),
        (([1], [1], []), "closings must not be empty"),
        (([1], [1], [1], [1, 2]), "invalid config: invalid length 2, expected fewer elements in array"),
        (([1], [1], [1], {"period": 5.0}), "invalid config: invalid type: floating point `5.0`, expected u32"),
    ],
)
def test_cci_errors(args, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        velmora.cci(*args)


def test_balance_of_power():
    same(velmora.balance_of_power([1, 2, 3], [2, 3, 3], [0, 1, 3], [2, 1, 4]), [0.5, -0.5, 0])
    # a NaN high gives no range (0); a NaN close with a range gives NaN
    same(velmora.balance_of_power([1, 1], [NAN, 3], [0, 1], [2, NAN]), [0, NAN])
    with pytest.raises(ValueError, match="^lows has length 2, expected 1$"):
        velmora.balance_of_power([1], [1], [1, 2], [1])


def test_typical_price_adds_high_low_close_in_that_order():
    highs, lows, closes = noisy_bars(200, 5)
    same(velmora.typical_price(highs, lows, closes), [(h + l + c) / 3.0 for h, l, c in zip(highs, lows, closes)])


def test_typical_price():
    close(velmora.typical_price(H5, L5, C5), [9.5, 10.5, 33.5 / 3, 10, 36.5 / 3])
    for bad in ([NAN], [INF]):
        with pytest.raises(ValueError, match=f"^{re.escape(NON_FINITE)}$"):
            velmora.typical_price([1], [1], bad)
    with pytest.raises(ValueError, match="^closes must not be empty$"):
        velmora.typical_price([1], [1], [])


@pytest.mark.parametrize(
    "offset, expected",
    [
        (0, [NAN, NAN, 5 / 6, 10 / 6, 20 / 6]),
        (1, [NAN, NAN, 14 / 6, 28 / 6, 56 / 6]),
        (2, [NAN, NAN, 23 / 6, 46 / 6, 92 / 6]),
        # beyond the window: the fitted line extrapolated past the newest bar
        (3, [NAN, NAN, 32 / 6, 64 / 6, 128 / 6]),
        (5, [NAN, NAN, 50 / 6, 100 / 6, 200 / 6]),
    ],
)
def test_linreg_offsets(offset, expected):
    close(velmora.linreg([1, 2, 4, 8, 16], {"period": 3, "offset": offset}), expected)


def test_linreg_no_fit():
    assert np.isnan(velmora.linreg([1, 2, 3], [1, 0])).all()
    assert np.isnan(velmora.linreg([1, 2, 3], [4, 0])).all()
    assert np.isnan(velmora.linreg([1, 2, 3], [BIG, BIG])).all()
    values = list(np.linspace(1, 20, 20))
    same(velmora.linreg(values), velmora.linreg(values, {"period": 14, "offset": 0}))


@pytest.mark.parametrize(
    "values, config, message",
    [
        ([], None, "values must not be empty"),
        ([], {"foo": 1}, "values must not be empty"),
        ([1, 2], {"period": 0}, ZERO_PERIOD),
        ([1, NAN], {"period": 0}, ZERO_PERIOD),
        ([1, NAN], None, NON_FINITE),
        ([1, 2], [3], "invalid config: invalid length 1, expected struct LinRegConfig with 2 elements"),
        ([1, 2], {"offset": -1}, "invalid config: invalid value: integer `-1`, expected u32"),
    ],
)
def test_linreg_errors(values, config, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        velmora.linreg(values, config)


def test_chande_forecast_oscillator():
    close(velmora.chande_forecast_oscillator([1, 2, 4, 8, 16]), [200, -30, -55, -22.5, 16.25])
    same(velmora.chande_forecast_oscillator([3]), [0])
    close(velmora.chande_forecast_oscillator([2, 4, 6, 8]), [0, 0, 0, 0], atol=1e-12)
    # a zero value gives 0 at its bar
    assert velmora.chande_forecast_oscillator([0, 5, 1])[0] == 0


@pytest.mark.parametrize("values, message", [([], "Array cannot be empty"), ([1, NAN], NON_FINITE), ([INF], NON_FINITE)])
def test_chande_forecast_oscillator_errors(values, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        velmora.chande_forecast_oscillator(values)


# ---------------------------------------------------------------------------
# Parabolic SAR


def test_parabolic_sar_fixture():
    highs = [10, 11, 12, 13, 12, 11, 10]
    out = velmora.parabolic_sar(highs, [h - 1 for h in highs], [h - 0.5 for h in highs])
    assert list(out) == ["psar_result", "trends"]
    same(out["trends"], [-1, 1, 1, 1, 1, 1, -1])
    close(out["psar_result"], [10, 9, 9, 9.12, 9.3528, 9.571632, 13])


def test_parabolic_sar_small_and_flat():
    one = velmora.parabolic_sar([7], [6], [6.5])
    same(one["trends"], [-1])
    same(one["psar_result"], [7])
    flat = velmora.parabolic_sar([5] * 4, [5] * 4, [5] * 4)
    same(flat["trends"], [-1, 1, 1, 1])
    same(flat["psar_result"], [5, 5, 5, 5])


def test_parabolic_sar_factor_is_not_clamped():
    # a steady rise: the factor grows by 0.02 while below 0.2, reaching
    # 0.21999999999999997 after ten additions
    n = 16
    highs = [10.0 + i for i in range(n)]
    lows = [h - 1 for h in highs]
    out = velmora.parabolic_sar(highs, lows, [h - 0.5 for h in highs])
    assert (out["trends"][1:] == 1).all()
    sar, ep, af = out["psar_result"][1], highs[1], 0.02
    for i in range(2, n):
        raw = sar - (sar - ep) * af
        sar = min(raw, lows[i - 1], lows[i - 2])
        assert out["psar_result"][i] == sar
        if af < 0.2:
            af = af + 0.02
        ep = highs[i]
    assert af == 0.21999999999999997


def test_parabolic_sar_config():
    highs = [10, 11, 12, 13, 12, 11, 10]
    lows = [h - 1 for h in highs]
    closes = [h - 0.5 for h in highs]
    default = velmora.parabolic_sar(highs, lows, closes)
    same(velmora.parabolic_sar(highs, lows, closes, {"step": 0.02})["psar_result"], default["psar_result"])
    same(velmora.parabolic_sar(highs, lows, closes, [None, None])["psar_result"], default["psar_result"])
    other = velmora.parabolic_sar(highs, lows, closes, [0.1, 1])
    close(other["psar_result"][:4], [10, 9, 9, 9.6])


@pytest.mark.parametrize(
    "args, message",
    [
        (([1, 2], [], [1]), "lows must not be empty"),
        (([1, 2], [1, 2], [1]), "closings has length 1, expected 2"),
        (([1], [1], [1], {"maxStep": 0.3}), "invalid config: unknown field `maxStep`, expected `step` or `max`"),
        (([1], [1], [1], [0.02]), "invalid config: invalid length 1, expected struct PSARConfig with 2 elements"),
        (([1], [1], [1], {"step": "x"}), 'invalid config: invalid type: string "x", expected f64'),
    ],
)
def test_parabolic_sar_errors(args, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        velmora.parabolic_sar(*args)


# ---------------------------------------------------------------------------
# SuperTrend


def test_super_trend_fixture():
    highs = [10, 11, 12, 13, 15, 18, 17, 16]
    out = velmora.super_trend(highs, [h - 1 for h in highs], [h - 0.5 for h in highs], 3, 1)
    assert list(out) == ["direction", "super_trend"]
    same(out["direction"], [0, 0, -1, -1, 1, 1, -1, -1])
    close(
        out["super_trend"],
        [0, 0, 12.833333333333334, 12.833333333333334, 12.833333333333334, 15.160493827160494,
         18.559670781893004, 17.373113854595337],
    )


@pytest.mark.parametrize(
    "n, period, line, direction",
    [
        (4, 2, [0, 1, 1, 1], [0, -1, -1, -1]),
        (13, None, [0] * 13, [0] * 13),
        (3, BIG, [0] * 3, [0] * 3),
        (2, 2, [0, 1], [0, -1]),
    ],
)
def test_super_trend_flat_and_short(n, period, line, direction):
    out = velmora.super_trend([1] * n, [1] * n, [1] * n, period)
    same(out["super_trend"], line)
    same(out["direction"], direction)


@pytest.mark.parametrize(
    "args, exc, message",
    [
        (([], [1], [1]), ValueError, "highs must not be empty"),
        (([1, 2], [1, 2], [1]), ValueError, "closes has length 1, expected 2"),
        (([1, 2], [1, 2], [1, 2], 0), ValueError, "period must be greater than zero"),
        (([1], [1], [1], -1), OverflowError, None),
        (([1], [1], [1], None, "x"), TypeError, None),
    ],
)
def test_super_trend_errors(args, exc, message):
    with pytest.raises(exc) as info:
        velmora.super_trend(*args)
    if message:
        assert str(info.value) == message
    else:
        name = "period" if len(args) == 4 else "multiplier"
        assert info.value.__notes__ == [f"while processing '{name}'"]


# ---------------------------------------------------------------------------
# Pivot points


@pytest.mark.parametrize(
    "name, expected",
    [
        ("pivot_points", {"pivot": 10, "r1": 12, "r2": 14, "r3": 16, "s1": 8, "s2": 6, "s3": 4}),
        (
            "fibonacci_pivot_points",
            {"pivot": 10, "r1": 11.528, "r2": 12.472, "r3": 14, "r4": 16.472, "r5": 20.472,
             "s1": 8.472, "s2": 7.528, "s3": 6, "s4": 3.528, "s5": -0.472},
        ),
        (
            "camarilla_pivot_points",
            {"pivot": 10, "r1": 10.3664, "r2": 10.732, "r3": 11.1, "s1": 9.6336, "s2": 9.268, "s3": 8.9},
        ),
    ],
)
def test_pivot_levels(name, expected):
    out = getattr(velmora, name)(12, 8, 10)
    assert list(out) == sorted(expected)
    assert all(type(v) is float for v in out.values())
    for key, value in expected.items():
        assert out[key] == pytest.approx(value, abs=1e-12), key


def test_pivot_levels_zero_range():
    classic = velmora.pivot_points(9, 9, 12)
    assert classic["pivot"] == 10
    assert classic["r1"] == classic["s1"] and classic["r3"] == classic["s3"]
    assert classic["r2"] == classic["s2"] == classic["pivot"]
    assert set(velmora.camarilla_pivot_points(9, 9, 12).values()) == {12.0}
    assert set(velmora.fibonacci_pivot_points(9, 9, 12).values()) == {10.0}


@pytest.mark.parametrize("name", ["pivot_points", "fibonacci_pivot_points"])
@pytest.mark.parametrize("high", [NAN, INF])
def test_pivot_levels_non_finite_become_none(name, high):
    assert set(getattr(velmora, name)(high, 8, 10).values()) == {None}


@pytest.mark.parametrize("high", [NAN, INF])
def test_camarilla_pivot_is_the_close_even_without_a_range(high):
    out = velmora.camarilla_pivot_points(high, 8, 10)
    assert out.pop("pivot") == 10.0
    assert set(out.values()) == {None}


@pytest.mark.parametrize("name", ["pivot_points", "fibonacci_pivot_points", "camarilla_pivot_points"])
def test_pivot_levels_argument_errors(name):
    with pytest.raises(TypeError) as info:
        getattr(velmora, name)("12", 8, 10)
    assert info.value.__notes__ == ["while processing 'high'"]
    with pytest.raises(TypeError) as info:
        getattr(velmora, name)(12, 8, None)
    assert info.value.__notes__ == ["while processing 'close'"]


# ---------------------------------------------------------------------------
# Random index and since


def test_random_index_defaults():
    out = velmora.random_index([10] * 6, [0] * 6, [5] * 6)
    assert list(out) == ["d", "j", "k"]
    same(out["k"], [NAN, NAN, 50, 50, 50, 50])
    same(out["d"], [NAN] * 4 + [50, 50])
    same(out["j"], [NAN] * 4 + [50, 50])


def test_random_index_window_and_smoothing():
    highs = [3, 5, 4, 6, 2]
    lows = [1, 2, 1, 3, 0]
    closes = [2, 4, 2, 5, 1]
    out = velmora.random_index(highs, lows, closes, 2, 1, 2)
    # windows of two bars: bar 2 sees highs 5, 4 and lows 2, 1
    rsv = [50, 75, 25, 80, 100 / 6]
    d = [62.5, 50, 52.5, (80 + 100 / 6) / 2]
    close(out["k"], rsv)
    close(out["d"], [NAN] + d)
    close(out["j"], [NAN] + [3 * k - 2 * dv for k, dv in zip(rsv[1:], d)])
    same(velmora.random_index(highs, lows, closes, 0, 1, 1)["k"], velmora.random_index(highs, lows, closes, 1, 1, 1)["k"])


@pytest.mark.parametrize("r_period, k_period, d_period", [(5, 3, 2), (2, 3, 5), (3, 5, 2)])
def test_random_index_periods_in_their_places(r_period, k_period, d_period):
    highs, lows, closes = noisy_bars(60, 4)
    rsv = []
    for i in range(60):
        hh = max(highs[max(0, i - r_period + 1):i + 1])
        ll = min(lows[max(0, i - r_period + 1):i + 1])
        rsv.append((closes[i] - ll) / (hh - ll) * 100.0 if abs(hh - ll) > 1e-10 else 0.0)
    k = velmora.sma(rsv, k_period)
    d = velmora.sma(k, d_period)
    out = velmora.random_index(highs, lows, closes, r_period, k_period, d_period)
    same(out["k"], k)
    same(out["d"], d)
    same(out["j"], k * 3.0 - (d + d))


def test_random_index_flat_and_zero_smoothing():
    flat = velmora.random_index([4] * 5, [4] * 5, [4] * 5)
    same(flat["k"], [NAN, NAN, 0, 0, 0])
    zero_k = velmora.random_index([2, 3], [1, 1], [1.5, 2], None, 0)
    for key in ("d", "j", "k"):
        assert np.isnan(zero_k[key]).all()
    zero_d = velmora.random_index([2, 3], [1, 1], [1.5, 2], None, 1, 0)
    assert not np.isnan(zero_d["k"]).any()
    assert np.isnan(zero_d["d"]).all() and np.isnan(zero_d["j"]).all()


@pytest.mark.parametrize("name", ["r_period", "k_period", "d_period"])
def test_random_index_negative_period(name):
    with pytest.raises(OverflowError) as info:
        velmora.random_index([1], [1], [1], **{name: -1})
    assert info.value.__notes__ == [f"while processing '{name}'"]


def test_random_index_validation():
    with pytest.raises(ValueError, match="^closings has length 1, expected 2$"):
        velmora.random_index([1, 2], [1, 2], [1])


@pytest.mark.parametrize(
    "values, expected",
    [
        ([1, 1, 1, 2, 2, NAN, NAN, 3], [0, 1, 2, 0, 1, 0, 0, 0]),
        ([], []),
        ([7], [0]),
        ([0.0, -0.0, 0.0], [0, 1, 2]),
    ],
)
def test_since(values, expected):
    out = velmora.since(values)
    assert out.dtype == np.float64
    same(out, expected)


# ---------------------------------------------------------------------------
# Market trend classifier


def bars(closes):
    return [{"open": c, "high": c, "low": c, "close": c} for c in closes]


NEUTRAL = {
    "change": 0.0,
    "confidence": 0.3,
    "intensity": 0.5,
    "regime": "sideways-medium",
    "trend": "sideways",
    "volatility": "medium",
}


@pytest.mark.parametrize("n", [1, 9])
def test_classifier_too_few_bars(n):
    assert velmora.classify_market_trend(bars([1.0 + i for i in range(n)])) == NEUTRAL


def test_classifier_flat():
    out = velmora.classify_market_trend(bars([100.0] * 12))
    assert list(out) == ["change", "confidence", "intensity", "regime", "trend", "volatility"]
    assert all(type(out[key]) is float for key in ("change", "confidence", "intensity"))
    assert out == {
        "change": 0.0,
        "confidence": 1.0,
        "intensity": 0.0,
        "regime": "sideways-low",
        "trend": "sideways",
        "volatility": "low",
    }


def test_classifier_steady_rise():
    out = velmora.classify_market_trend(bars(range(100, 112)))
    assert out["trend"] == "bullish" and out["volatility"] == "medium" and out["regime"] == "bullish-medium"
    assert out["change"] == pytest.approx(0.11)
    assert out["confidence"] == 0.8


def test_classifier_late_jump():
    out = velmora.classify_market_trend(bars([100.0] * 19 + [110.0]))
    assert out["regime"] == "bullish-high"
    assert out["confidence"] == pytest.approx(0.5, abs=0.01)
    assert out["change"] == pytest.approx(0.1)


def test_classifier_falling():
    out = velmora.classify_market_trend(bars([120.0 - i for i in range(12)]))
    assert out["trend"] == "bearish" and out["regime"].startswith("bearish-")
    assert out["change"] == pytest.approx(-11 / 120)


@pytest.mark.parametrize("window", [0, 1])
def test_classifier_trailing_window_too_small(window):
    assert velmora.classify_market_trend(bars(range(100, 112)), window) == NEUTRAL


def test_classifier_trailing_window_sizes():
    zigzag = [100.0 + (i % 2) * (1 + i / 10) for i in range(30)]
    two = velmora.classify_market_trend(bars(zigzag), 2)
    assert two["volatility"] == "low" and two["intensity"] == 0.0
    whole = velmora.classify_market_trend(bars(zigzag), 1000)
    assert whole["volatility"] == "medium"
    assert whole["intensity"] == 0.9 / 2.9 == 0.3103448275862069


@pytest.mark.parametrize("n, window", [(43, 10), (44, 11), (80, 20)])
def test_classifier_default_window(n, window):
    closes = [100.0 + math.sin(i) * (1 + i / 7) for i in range(n)]
    assert velmora.classify_market_trend(bars(closes)) == velmora.classify_market_trend(bars(closes), window)
    assert velmora.classify_market_trend(bars(closes)) != velmora.classify_market_trend(bars(closes), window + 1)


def test_classifier_refuses_a_zero_close():
    # The return from a zero close is not finite: no regime can be read.
    with pytest.raises(ValueError) as e:
        velmora.classify_market_trend(bars([1.0, 0.0] + [1.0] * 10))
    assert str(e.value) == "Close at index 1 gives a non-finite return to the next close (a zero close or an overflow)"


def test_classifier_bar_forms():
    as_dicts = velmora.classify_market_trend(bars(range(100, 112)))
    as_lists = velmora.classify_market_trend([[None, c, c, c, c, None] for c in range(100, 112)])
    extra_keys = velmora.classify_market_trend(
        [{"timestamp": 1, "open": 0, "high": 0, "low": 0, "close": c, "volume": None, "x": [1]} for c in range(100, 112)]
    )
    assert as_dicts == as_lists == extra_keys


@pytest.mark.parametrize(
    "data, message",
    [
        ([], "market_data must not be empty"),
        ([{"open": 1, "high": 1, "low": 1}], "invalid market_data: missing field `close`"),
        ([{"close": 1}], "invalid market_data: missing field `open`"),
        ([{"close": None, "open": 1, "high": 1, "low": 1}], "invalid market_data: invalid type: null, expected f64"),
        ([{"close": NAN, "open": 1, "high": 1, "low": 1}], "invalid market_data: invalid type: null, expected f64"),
        ([{"volume": "x"}], 'invalid market_data: invalid type: string "x", expected f64'),
        ([[1, 2, 0.5, 1.5]], "invalid market_data: invalid length 4, expected struct Bar with 6 elements"),
        ([[1, 2, 3, 4, 5, 6, 7]], "invalid market_data: invalid length 7, expected fewer elements in array"),
        ([[1, None, 3]], "invalid market_data: invalid type: null, expected f64"),
        ([None], "invalid market_data: invalid type: null, expected struct Bar"),
        ([True], "invalid market_data: invalid type: boolean `true`, expected struct Bar"),
        ([5], "invalid market_data: invalid type: integer `5`, expected struct Bar"),
        ([[None, 1, 1, 1, 1, None], "bar"], 'invalid market_data: invalid type: string "bar", expected struct Bar'),
    ],
)
def test_classifier_reading_errors(data, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        velmora.classify_market_trend(data)


def test_classifier_argument_errors():
    with pytest.raises(TypeError) as info:
        velmora.classify_market_trend("bars")
    assert info.value.__notes__ == ["while processing 'market_data'"]
    with pytest.raises(OverflowError) as info:
        velmora.classify_market_trend(bars([1.0] * 10), -1)
    assert info.value.__notes__ == ["while processing 'trailing_period_length'"]
