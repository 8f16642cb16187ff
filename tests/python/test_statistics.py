"""Statistics and market-breadth indicators: cointegration, correlation,
percent rank, rolling percentiles, value-when, the advance/decline line and
the McClellan oscillator."""
import functools
import math

import numpy as np
import pytest

import velmora

import helpers
from helpers import raises

NAN = float("nan")
BIG = 4294967295


# The random walk of this module: seed 7 unless a test names another.
noisy = functools.partial(helpers.noisy, seed=7)


# ---------------------------------------------------------------------------
# Cointegration

class TestCointegration:
    # values2 = 1..5, values1 a noisy multiple of it; betaPeriod 3, period 3.
    # Hedge ratios 2.5, 2.0, 1.5 at bars 2..4 give spreads -0.5, 0.0, 2.5.
    V1 = [1.0, 3.0, 7.0, 8.0, 10.0]
    V2 = [1.0, 2.0, 3.0, 4.0, 5.0]

    def test_hand_computed_fixture(self):
        out = velmora.cointegration([2.0, 4.0, 7.0, 8.0, 10.0], self.V2, {"period": 3, "betaPeriod": 3})
        assert np.isnan(out[:3]).all()
        # window {-0.5, 0}: mean -0.25, variance 0.125
        np.testing.assert_allclose(out[3], 0.25 / math.sqrt(0.125), rtol=1e-14)
        # window {-0.5, 0, 2.5}: mean 2/3, variance 93/36
        np.testing.assert_allclose(out[4], 11.0 / math.sqrt(93.0), rtol=1e-14)

    @pytest.mark.parametrize("n, defined", [(59, []), (60, []), (61, [60]), (63, [60, 61, 62])])
    def test_default_windows_first_value(self, n, defined):
        out = velmora.cointegration(noisy(n), noisy(n, seed=3))
        assert len(out) == n
        assert list(np.flatnonzero(~np.isnan(out))) == defined

    @pytest.mark.parametrize(
        "values1, values2",
        [
            (2.0 * noisy(80), noisy(80)),  # exact hedge: spread 0, variance 0
            (noisy(80), np.full(80, 100.0)),  # constant hedge series: den exactly 0
        ],
    )
    def test_degenerate_pairs_are_all_nan(self, values1, values2):
        assert np.isnan(velmora.cointegration(values1, values2)).all()

    @pytest.mark.parametrize("config", [{"betaPeriod": 1}, {"period": 1}, {"period": BIG}, {"beta_period": BIG}])
    def test_unusable_windows_are_all_nan(self, config):
        out = velmora.cointegration(noisy(100), noisy(100, seed=1), config)
        assert len(out) == 100 and np.isnan(out).all()

    def test_nan_in_hedge_series(self):
        v1, v2 = noisy(10), noisy(10, seed=5)
        holed = v2.copy()
        holed[4] = NAN
        cfg = {"period": 3, "betaPeriod": 3}
        clean = velmora.cointegration(v1, v2, cfg)
        out = velmora.cointegration(v1, holed, cfg)
        # beta is NaN for the windows holding bar 4 (bars 4..6); bar 7 has a
        # single spread in its window; bar 8 has two again.
        assert list(np.flatnonzero(~np.isnan(out))) == [3, 8, 9]
        assert out[3] == clean[3] and out[9] == clean[9]
        assert out[8] != clean[8]

    def test_config_forms(self):
        v1, v2 = noisy(70), noisy(70, seed=2)
        base = velmora.cointegration(v1, v2, {"period": 10, "betaPeriod": 30})
        for cfg in ({"period": 10, "beta_period": 30}, [10, 30]):
            np.testing.assert_array_equal(velmora.cointegration(v1, v2, cfg), base)
        default = velmora.cointegration(v1, v2)
        for cfg in ({}, [None, None], {"betaPeriod": 60}, {"period": 20}):
            np.testing.assert_array_equal(velmora.cointegration(v1, v2, cfg), default)

    @pytest.mark.parametrize(
        "values1, values2, config, message",
        [
            ([1.0], [1.0], {"period": 0}, "Period must be greater than 0, got 0"),
            ([1.0], [1.0], {"betaPeriod": 0}, "Period must be greater than 0, got 0"),
            ([1.0], [1.0], [5, 0], "Period must be greater than 0, got 0"),
            ([1.0], [1.0], {"period": 5, "extra": 1},
             "invalid config: unknown field `extra`, expected `period` or `betaPeriod`"),
            ([1.0], [1.0], [10], "invalid config: invalid length 1, expected struct CointegrationConfig with 2 elements"),
            ([1.0, 2.0, 3.0], [1.0, 2.0, 3.0, 4.0], None, "values2 has length 4, expected 3"),
            ([], [1.0], {"period": "x"}, "values1 must not be empty"),
            ([1.0], [], None, "values2 must not be empty"),
        ],
    )
    def test_errors(self, values1, values2, config, message):
        raises(velmora.cointegration, values1, values2, config, match=message)


# ---------------------------------------------------------------------------
# Correlation

CORRELATION_FUNCTIONS = [velmora.correlation, velmora.pearson_correlation]


@pytest.mark.parametrize("fn", CORRELATION_FUNCTIONS)
class TestCorrelation:
    @pytest.mark.parametrize(
        "values1, values2, period, expected",
        [
            ([1, 2, 3], [2, 4, 6], 3, [NAN, NAN, 1.0]),
            ([1, 2, 3], [6, 4, 2], 3, [NAN, NAN, -1.0]),
            ([1, 2, 3, 4], [1, 3, 2, 4], 4, [NAN, NAN, NAN, 0.8]),
            ([1, 2, 3, 4, 5], [1, 3, 2, 5, 4], 3, [NAN, NAN, 0.5, 6 / math.sqrt(84), 6 / math.sqrt(84)]),
            # constant second series: zero correlation, not NaN
            ([1, 2, 3, 4], [5, 5, 5, 5], 3, [NAN, NAN, 0.0, 0.0]),
            # only the pairs (1, 2) and (4, 8) are used
            ([1, NAN, 3, 4], [2, 5, NAN, 8], 4, [NAN, NAN, NAN, 1.0]),
            # a window with a single usable pair
            ([1, NAN, 3], [NAN, 2, 6], 3, [NAN, NAN, NAN]),
            # an infinite value is not skipped: the variance test fails
            ([1, math.inf, 3], [1, 2, 3], 3, [NAN, NAN, NAN]),
            ([1, 2], [2, 1], 3, [NAN, NAN]),
            ([1, 2], [2, 1], BIG, [NAN, NAN]),
        ],
    )
    def test_values(self, fn, values1, values2, period, expected):
        out = fn(values1, values2, {"period": period})
        np.testing.assert_allclose(out, expected, rtol=1e-15, atol=0)

    @pytest.mark.parametrize("n", [13, 14, 20])
    def test_default_period(self, fn, n):
        out = fn(noisy(n), noisy(n, seed=9))
        assert list(np.flatnonzero(~np.isnan(out))) == list(range(13, n))
        np.testing.assert_array_equal(out, fn(noisy(n), noisy(n, seed=9), [14]))
        assert (np.abs(out[13:]) <= 1.0 + 1e-12).all()

    @pytest.mark.parametrize(
        "values1, values2, config, message",
        [
            ([1.0], [1.0], {"period": 0}, "Period must be greater than 0, got 0"),
            ([1.0], [1.0], {"window": 3}, "invalid config: unknown field `window`, expected `period`"),
            ([1.0], [1.0], [3, 4], "invalid config: invalid length 2, expected fewer elements in array"),
            ([1.0, 2.0], [1.0], None, "values2 has length 1, expected 2"),
            ([], [], None, "values1 must not be empty"),
        ],
    )
    def test_errors(self, fn, values1, values2, config, message):
        raises(fn, values1, values2, config, match=message)


def test_correlation_names_share_behaviour():
    a, b = noisy(30), noisy(30, seed=4)
    np.testing.assert_array_equal(velmora.correlation(a, b, {"period": 5}), velmora.pearson_correlation(a, b, [5]))
    with pytest.raises(TypeError) as e:
        velmora.pearson_correlation(a)
    assert "pearson_correlation" in str(e.value)


# ---------------------------------------------------------------------------
# Percent rank

class TestPercentRank:
    @pytest.mark.parametrize(
        "values, period, expected",
        [
            ([1, 2, 3, 4, 5], 2, [NAN, NAN, 100, 100, 100]),
            ([5, 4, 3, 2, 1], 2, [NAN, NAN, 0, 0, 0]),
            ([1, 1, 1], 2, [NAN, NAN, 100]),  # ties count as at or below
            ([3, 1, 2], 2, [NAN, NAN, 50]),
            ([1, 2, 3, 2], 3, [NAN, NAN, NAN, (2 / 3) * 100]),
            ([1, 2, 3, 4, 5], 5, [NAN] * 5),  # n == period
            ([1, NAN, 3, 2], 2, [NAN, NAN, 100, 0]),  # a NaN only shrinks the count
            ([NAN, NAN, 5, 6], 2, [NAN, NAN, NAN, 100]),  # no usable preceding value
            ([1, 2, NAN, 4], 2, [NAN, NAN, NAN, 100]),  # NaN current value
            ([1, 2, 3], BIG, [NAN, NAN, NAN]),
        ],
    )
    def test_values(self, values, period, expected):
        out = velmora.percent_rank(values, {"period": period})
        np.testing.assert_array_equal(out, expected)

    def test_config_forms(self):
        values = noisy(30)
        np.testing.assert_array_equal(velmora.percent_rank(values, [3]), velmora.percent_rank(values, {"period": 3}))
        default = velmora.percent_rank(values)
        np.testing.assert_array_equal(velmora.percent_rank(values, {}), default)
        assert list(np.flatnonzero(~np.isnan(default))) == list(range(14, 30))

    @pytest.mark.parametrize(
        "values, config, message",
        [
            ([1.0], {"period": 0}, "Period must be greater than 0, got 0"),
            ([1.0], [3, 4], "invalid config: invalid length 2, expected fewer elements in array"),
            ([1.0], {"period": 2.5}, "invalid config: invalid type: floating point `2.5`, expected u32"),
            ([], {"period": 0}, "values must not be empty"),
        ],
    )
    def test_errors(self, values, config, message):
        raises(velmora.percent_rank, values, config, match=message)


# ---------------------------------------------------------------------------
# Rolling percentiles

LINEAR = velmora.percentile_linear_interpolation
NEAREST = velmora.percentile_nearest_rank


class TestPercentiles:
    WINDOW = [4.0, 1.0, 3.0, 2.0]

    @pytest.mark.parametrize(
        "q, linear, nearest",
        [
            (50, 2.5, 2.0),
            (25, 1.5, 1.0),
            (26, 1.54, 2.0),
            (0, 1.0, 1.0),
            (100, 4.0, 4.0),
            (150, 4.0, 4.0),
            (-10, 1.0, 1.0),
            (1e300, 4.0, 4.0),
            (-1e300, 1.0, 1.0),
        ],
    )
    def test_window_of_four(self, q, linear, nearest):
        a = LINEAR(self.WINDOW, {"period": 4, "percentage": q})
        b = NEAREST(self.WINDOW, {"period": 4, "percentage": q})
        assert np.isnan(a[:3]).all() and np.isnan(b[:3]).all()
        np.testing.assert_allclose(a[3], linear, rtol=1e-15)
        assert b[3] == nearest

    def test_interpolation_order_of_operations(self):
        r = 4 * (40 / 100) - 0.5  # 1.1: between the 2nd and 3rd smallest
        out = LINEAR(self.WINDOW, [4, 40])
        assert out[3] == (3.0 - 2.0) * (r - 1) + 2.0

    def test_rolling_median(self):
        values = [5.0, 1.0, 4.0, 2.0, 3.0]
        for fn in (LINEAR, NEAREST):
            np.testing.assert_array_equal(fn(values, {"period": 3}), [NAN, NAN, 4.0, 2.0, 3.0])

    @pytest.mark.parametrize("period, q", [(5, 50), (7, 10), (12, 33.3), (20, 90), (25, 2), (25, 99)])
    def test_against_numpy_percentiles(self, period, q):
        # numpy's "hazen" rank is P * q - 0.5 and its "inverted_cdf" rank is
        # ceil(P * q) - 1, the same rules on each window.
        values = np.round(noisy(60, seed=period), 1)  # rounding makes ties
        windows = np.lib.stride_tricks.sliding_window_view(values, period)
        linear = LINEAR(values, [period, q])
        nearest = NEAREST(values, [period, q])
        np.testing.assert_allclose(linear[period - 1:], np.percentile(windows, q, axis=1, method="hazen"), rtol=1e-13)
        np.testing.assert_array_equal(nearest[period - 1:], np.percentile(windows, q, axis=1, method="inverted_cdf"))

    @pytest.mark.parametrize("fn", [LINEAR, NEAREST])
    def test_period_one_is_identity(self, fn):
        values = noisy(12)
        np.testing.assert_array_equal(fn(values, {"period": 1, "percentage": 37}), values)

    def test_defaults(self):
        values = np.array([9.0, 3, 14, 1, 7, 12, 5, 8, 2, 11, 6, 13, 4, 10])
        assert np.isnan(LINEAR(values[:13])).all() and np.isnan(NEAREST(values[:13])).all()
        a, b = LINEAR(values), NEAREST(values)
        assert np.isnan(a[:13]).all() and np.isnan(b[:13]).all()
        assert a[13] == 7.5  # mean of the 7th and 8th smallest
        assert b[13] == 7.0  # the 7th smallest

    @pytest.mark.parametrize("fn", [LINEAR, NEAREST])
    @pytest.mark.parametrize("q, sign", [(0, True), (100, False)])
    def test_negative_zero_sorts_first(self, fn, q, sign):
        for window in ([0.0, -0.0], [-0.0, 0.0]):
            out = fn(window, [2, q])
            assert out[1] == 0.0 and math.copysign(1.0, out[1]) == (-1.0 if sign else 1.0)

    @pytest.mark.parametrize("fn", [LINEAR, NEAREST])
    def test_config_forms(self, fn):
        values = noisy(40)
        np.testing.assert_array_equal(fn(values, {"percentage": 90}), fn(values, [14, 90]))
        np.testing.assert_array_equal(fn(values, [5, 10]), fn(values, {"period": 5, "percentage": 10.0}))
        np.testing.assert_array_equal(fn(values, {"percentage": 10}), fn(values, {"percentage": 10.0}))
        # a non-finite float in a config becomes null: the default applies
        for q in (NAN, math.inf):
            np.testing.assert_array_equal(fn(values, {"percentage": q}), fn(values))
        assert np.isnan(fn(values, {"period": BIG})).all()

    @pytest.mark.parametrize("fn", [LINEAR, NEAREST])
    @pytest.mark.parametrize(
        "values, config, message",
        [
            ([1.0, 2.0, NAN], {"period": 2}, "Input contains a non-finite value (NaN or Infinity)"),
            ([1.0, 2.0, NAN], {"period": 10}, "Input contains a non-finite value (NaN or Infinity)"),
            ([-math.inf, 2.0], None, "Input contains a non-finite value (NaN or Infinity)"),
            ([1.0, NAN], {"period": 0}, "Period must be greater than 0, got 0"),
            ([1.0], {"percentage": "high"}, 'invalid config: invalid type: string "high", expected f64'),
            ([1.0], {"period": 3, "rank": 1},
             "invalid config: unknown field `rank`, expected `period` or `percentage`"),
            ([1.0], [3], "invalid config: invalid length 1, expected struct {name} with 2 elements"),
            ([], {"period": 0}, "values must not be empty"),
        ],
    )
    def test_errors(self, fn, values, config, message):
        record = {LINEAR: "PercentileLinearInterpolationConfig", NEAREST: "PercentileNearestRankConfig"}[fn]
        raises(fn, values, config, match=message.replace("{name}", record))


# ---------------------------------------------------------------------------
# Value when

class TestValueWhen:
    CONDITION = [0.0, 1.0, 0.0, 1.0, 0.0]
    SOURCE = [10.0, 20.0, 30.0, 40.0, 50.0]

    @pytest.mark.parametrize(
        "occurrence, expected",
        [
            (1, [NAN, 20, 20, 40, 40]),
            (2, [NAN, NAN, NAN, 20, 20]),
            (3, [NAN] * 5),
            (0, [NAN] * 5),
            (BIG, [NAN] * 5),
        ],
    )
    def test_occurrences(self, occurrence, expected):
        out = velmora.value_when(self.CONDITION, self.SOURCE, {"occurrence": occurrence})
        np.testing.assert_array_equal(out, expected)

    @pytest.mark.parametrize(
        "condition, source, expected",
        [
            ([0, 0, 5], [1, 2, 3], [NAN, NAN, 3]),  # the current bar counts
            ([NAN, 0], [7, 8], [7, 7]),  # NaN is true
            ([-0.0, 0.0], [7, 8], [NAN, NAN]),  # negative zero is false
            ([1, 0, -2, 0], [NAN, 1, 2, 3], [NAN, NAN, 2, 2]),  # a picked NaN stays NaN
        ],
    )
    def test_condition_truth(self, condition, source, expected):
        np.testing.assert_array_equal(velmora.value_when(condition, source), expected)

    def test_config_forms(self):
        base = velmora.value_when(self.CONDITION, self.SOURCE, {"occurrence": 2})
        np.testing.assert_array_equal(velmora.value_when(self.CONDITION, self.SOURCE, [2]), base)
        np.testing.assert_array_equal(
            velmora.value_when(self.CONDITION, self.SOURCE, {}), velmora.value_when(self.CONDITION, self.SOURCE)
        )

    @pytest.mark.parametrize(
        "condition, source, config, message",
        [
            ([1.0], [1.0], {"occurrence": -1}, "invalid config: invalid value: integer `-1`, expected u32"),
            ([1.0], [1.0], {"period": 1}, "invalid config: unknown field `period`, expected `occurrence`"),
            ([1.0, 0.0], [1.0], None, "source has length 1, expected 2"),
            ([], [1.0], None, "condition must not be empty"),
            ([1.0], [], None, "source must not be empty"),
        ],
    )
    def test_errors(self, condition, source, config, message):
        raises(velmora.value_when, condition, source, config, match=message)


# ---------------------------------------------------------------------------
# Market breadth

class TestAdvanceDeclineLine:
    @pytest.mark.parametrize(
        "advances, declines, expected",
        [
            # more advances raise the line, more declines lower it, ties hold it
            ([10, 5, 7, 7], [5, 10, 3, 7], [1, 0, 1, 1]),
            # one unit per bar whatever the size of the difference
            ([1000, 0, 0], [0, 1, 1000], [1, 0, -1]),
            ([NAN, 5, NAN], [1, 6, 1], [0, -1, -1]),  # NaN leaves the line unchanged
            ([math.inf, 1], [5, math.inf], [1, 0]),
        ],
    )
    def test_values(self, advances, declines, expected):
        out = velmora.advance_decline_line(advances, declines)
        assert out.dtype == np.float64
        np.testing.assert_array_equal(out, expected)

    @pytest.mark.parametrize(
        "advances, declines, message",
        [
            ([], [1.0], "advances must not be empty"),
            ([1.0], [], "declines must not be empty"),
            ([1.0, 2.0], [1.0], "declines has length 1, expected 2"),
        ],
    )
    def test_errors(self, advances, declines, message):
        raises(velmora.advance_decline_line, advances, declines, match=message)


class TestMcClellan:
    def test_thirty_nine_bars(self):
        advances = np.ones(39)
        advances[38] = 40.0
        out = velmora.mcclellan_oscillator(advances, np.zeros(39))
        assert np.isnan(out[:38]).all()
        # fast: seeded at 1.0, then one step of weight 0.1 towards 40;
        # slow: the plain mean of the 39 net values, 78 / 39
        np.testing.assert_allclose(out[38], (1.0 * 0.9 + 40.0 * 0.1) - 2.0, rtol=1e-14)

    def test_linear_net_keeps_the_lag_difference(self):
        # an EMA of a straight line lags it by (period - 1) / 2 bars
        out = velmora.mcclellan_oscillator(np.arange(50.0) + 3.0, np.full(50, 3.0))
        np.testing.assert_allclose(out[38:], 10.0, rtol=1e-12)

    def test_balanced_market_is_zero(self):
        out = velmora.mcclellan_oscillator(np.full(45, 120.0), np.full(45, 120.0))
        assert np.isnan(out[:38]).all() and (out[38:] == 0.0).all()

    @pytest.mark.parametrize(
        "advances, declines, message",
        [
            (np.ones(38), np.ones(38), "Advances and declines arrays must have at least 39 data points"),
            (np.r_[NAN, np.ones(39)], np.ones(40), "Input contains a non-finite value (NaN or Infinity)"),
            (np.ones(40), np.r_[np.ones(39), -math.inf], "Input contains a non-finite value (NaN or Infinity)"),
            (np.ones(40), np.ones(39), "declines has length 39, expected 40"),
            ([], [], "advances must not be empty"),
        ],
    )
    def test_errors(self, advances, declines, message):
        raises(velmora.mcclellan_oscillator, advances, declines, match=message)


@pytest.mark.parametrize(
    "name, args",
    [
        ("cointegration", ([1.0, 2.0], [1.0, 2.0], {"period": 2, "betaPeriod": 2})),
        ("correlation", ([1.0, 2.0], [1.0, 2.0])),
        ("percent_rank", ([1.0, 2.0],)),
        ("percentile_nearest_rank", ([1.0, 2.0],)),
        ("value_when", ([1.0, 2.0], [1.0, 2.0])),
        ("mcclellan_oscillator", (np.ones(40), np.ones(40))),
    ],
)
def test_results_are_float_arrays_as_long_as_the_input(name, args):
    out = getattr(velmora, name)(*args)
    assert isinstance(out, np.ndarray) and out.dtype == np.float64 and out.shape == (len(args[0]),)


@pytest.mark.parametrize(
    "call, exception, parameter",
    [
        (lambda: velmora.cointegration([1.0], "abc"), ValueError, "values2"),
        (lambda: velmora.correlation([1.0], [1.0], object()), ValueError, "config"),
        (lambda: velmora.advance_decline_line([1.0], None), TypeError, "declines"),
    ],
)
def test_conversion_failures_name_the_parameter(call, exception, parameter):
    with pytest.raises(exception) as e:
        call()
    assert f"while processing '{parameter}'" in getattr(e.value, "__notes__", [])
