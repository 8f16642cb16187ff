"""Volatility indicators: true range and ATR, bands and channels, the squeeze,
dispersion and drawdown measures, the projection oscillator and the Tarsel
ribbons, width percentile and momentum oscillator."""
import functools
import math

import numpy as np
import pytest

import velmora

from helpers import noisy_bars

NAN = float("nan")
BIG = 4294967295  # the largest period a caller can pass

# Three bars used by several hand-checked fixtures: true range 1, 2, 2.
H3 = [10.0, 11.0, 12.0]
L3 = [9.0, 9.0, 11.0]
C3 = [9.5, 10.0, 11.5]


def notes(excinfo):
    return getattr(excinfo.value, "__notes__", [])


def value_error(call):
    with pytest.raises(ValueError) as e:
        call()
    return str(e.value)


def ema_step(prev, x, period):
    alpha = 2.0 / (period + 1)
    return prev * (1.0 - alpha) + x * alpha


# ---------------------------------------------------------------------------
# Names, aliases and result shapes

HLC = (H3, L3, C3)
SAMPLE_CALLS = {
    "ab": HLC,
    "atr": HLC,
    "bb": ([1.0, 2.0, 3.0, 4.0, 5.0], {"period": 3}),
    "bbw": ({"upper": [12.0, 13.0], "middle": [10.0, 10.0], "lower": [8.0, 7.0]}, 2),
    "ce": HLC,
    "dc": ([3.0, 1.0, 4.0],),
    "dev": ([1.0, 2.0, 3.0], [2]),
    "kc": HLC + (2,),
    "mstd": ([1.0, 2.0, 4.0, 8.0],),
    "po": HLC,
    "tr": HLC,
    "variance": ([1.0, 2.0, 4.0], [2]),
    "twp": HLC + ({"period": 1, "lookback": 1},),
    "tmo": HLC + ({"period": 2},),
}
ALIASES = [
    ("ab", "acceleration_bands"),
    ("atr", "average_true_range"),
    ("bb", "bollinger_bands"),
    ("bbw", "bollinger_bands_width"),
    ("ce", "chandelier_exit"),
    ("dc", "donchian_channel"),
    ("dev", "mean_absolute_deviation"),
    ("kc", "keltner_channel"),
    ("mstd", "moving_standard_deviation"),
    ("po", "projection_oscillator"),
    ("tr", "true_range"),
    ("variance", "rolling_variance"),
    ("twp", "tarsel_width_percentile"),
    ("tmo", "tarsel_momentum_oscillator"),
]


def assert_same(a, b):
    if isinstance(a, dict):
        assert list(a) == list(b)
        for k in a:
            np.testing.assert_array_equal(a[k], b[k])
    else:
        np.testing.assert_array_equal(a, b)


@pytest.mark.parametrize("short, long", ALIASES)
def test_alias_pairs_agree_and_name_themselves(short, long):
    args = SAMPLE_CALLS[short]
    assert_same(getattr(velmora, short)(*args), getattr(velmora, long)(*args))
    for name in (short, long):
        with pytest.raises(TypeError) as e:
            getattr(velmora, name)()
        assert str(e.value).startswith(f"{name}() missing ")


@pytest.mark.parametrize(
    "call, keys",
    [
        (lambda: velmora.tr(*HLC), ["tr_line"]),
        (lambda: velmora.atr(*HLC), ["atr_line", "tr_line"]),
        (lambda: velmora.bb(C3), ["lower", "middle", "upper"]),
        (lambda: velmora.bbw([H3, C3, L3]), ["width", "width_ema"]),
        (lambda: velmora.ab(*HLC), ["lower", "middle", "upper"]),
        (lambda: velmora.dc(C3), ["lower", "middle", "upper"]),
        (lambda: velmora.kc(*HLC), ["lower", "middle", "upper"]),
        (lambda: velmora.ce(*HLC), ["long", "short"]),
        (lambda: velmora.po(*HLC), ["po_result", "spo_result"]),
        (
            lambda: velmora.tarsel_ribbons(*HLC),
            ["mid_lower", "mid_upper", "midline", "r1", "r2", "r3", "s1", "s2", "s3"],
        ),
    ],
)
def test_dict_keys_in_byte_order(call, keys):
    result = call()
    assert list(result) == keys
    for key in keys:
        assert result[key].dtype == np.float64 and result[key].shape == (3,)


# ---------------------------------------------------------------------------
# True range and average true range


class TestTrueRange:
    def test_fixture(self):
        np.testing.assert_array_equal(velmora.true_range(H3, L3, C3)["tr_line"], [1.0, 2.0, 2.0])

    @pytest.mark.parametrize(
        "config, atr_line",
        [
            ({"period": 2}, [1.0, 1.5, 1.75]),
            (None, [1.0, 1.5, 5.0 / 3.0]),
            ({}, [1.0, 1.5, 5.0 / 3.0]),
            ({"period": None}, [1.0, 1.5, 5.0 / 3.0]),
            ([2], [1.0, 1.5, 1.75]),
            ({"period": BIG}, [1.0, 1.5, 5.0 / 3.0]),  # longer than the input: running means
        ],
    )
    def test_average(self, config, atr_line):
        r = velmora.average_true_range(H3, L3, C3, config)
        np.testing.assert_array_equal(r["tr_line"], [1.0, 2.0, 2.0])
        np.testing.assert_array_equal(r["atr_line"], atr_line)

    def test_inverted_single_bar(self):
        r = velmora.atr([9.0], [10.0], [9.5])
        assert r["tr_line"].tolist() == [-1.0] and r["atr_line"].tolist() == [-1.0]

    def test_non_finite_refused_by_tr_only(self):
        closes = [9.5, NAN, 11.5]
        assert value_error(lambda: velmora.tr(H3, L3, closes)) == "Input contains a non-finite value (NaN or Infinity)"
        r = velmora.atr(H3, L3, closes)
        assert r["atr_line"].shape == (3,)

    @pytest.mark.parametrize(
        "call, message",
        [
            (lambda: velmora.atr(H3, L3, C3, {"period": 0}), "Period must be greater than 0, got 0"),
            (lambda: velmora.atr(H3, L3, C3, {"length": 5}), "invalid config: unknown field `length`, expected `period`"),
            (lambda: velmora.atr(H3, L3, C3, {"period": 14.0}), "invalid config: invalid type: floating point `14.0`, expected u32"),
            (lambda: velmora.atr(H3, L3[:2], C3), "lows has length 2, expected 3"),
            (lambda: velmora.tr(H3, L3, C3[:2]), "closings has length 2, expected 3"),
            (lambda: velmora.tr([], [], []), "highs must not be empty"),
            # the array checks come before the configuration is read
            (lambda: velmora.atr([], [], [], {"length": 5}), "highs must not be empty"),
        ],
    )
    def test_errors(self, call, message):
        assert value_error(call) == message


# ---------------------------------------------------------------------------
# Bollinger bands and band width


class TestBollinger:
    def test_fixture(self):
        r = velmora.bollinger_bands([1.0, 2.0, 3.0, 4.0, 5.0], {"period": 3, "stdDev": 2})
        sd = math.sqrt(2.0 / 3.0)  # population deviation of three consecutive integers
        mid = [2.0, 3.0, 4.0]
        np.testing.assert_array_equal(r["middle"], [NAN, NAN] + mid)
        np.testing.assert_array_equal(r["upper"], [NAN, NAN] + [sd * 2.0 + m for m in mid])
        np.testing.assert_array_equal(r["lower"], [NAN, NAN] + [m - sd * 2.0 for m in mid])
        assert r["upper"][2] == 3.632993161855452 and r["lower"][4] == 2.367006838144548

    @pytest.mark.parametrize("config", [None, {"period": BIG}])
    def test_period_longer_than_input_is_all_nan(self, config):
        r = velmora.bb([1.0, 2.0, 3.0, 4.0, 5.0], config)
        assert all(np.isnan(r[k]).all() for k in r)

    def test_period_one_and_multipliers(self):
        closes = [3.0, 1.0, 2.0]
        r = velmora.bb(closes, {"period": 1})
        for k in r:
            np.testing.assert_array_equal(r[k], closes)
        flat = velmora.bb([1.0, 5.0, 2.0], {"period": 2, "stdDev": 0})
        np.testing.assert_array_equal(flat["upper"], flat["lower"])
        swapped = velmora.bb([1.0, 5.0, 2.0], {"period": 2, "std_dev": -1})
        assert swapped["upper"][1] < swapped["lower"][1]
        # a NaN multiplier arrives as null and selects the default
        assert_same(velmora.bb([1.0, 5.0, 2.0], {"period": 2, "stdDev": NAN}), velmora.bb([1.0, 5.0, 2.0], [2, 2.0]))

    @pytest.mark.parametrize(
        "call, message",
        [
            (lambda: velmora.bb([1.0, NAN]), "Input contains a non-finite value (NaN or Infinity)"),
            (lambda: velmora.bb([1.0, NAN], {"period": 0}), "Period must be greater than 0, got 0"),
            (lambda: velmora.bb([]), "closings must not be empty"),
            (lambda: velmora.bb([1.0], {"width": 3}), "invalid config: unknown field `width`, expected `period` or `stdDev`"),
        ],
    )
    def test_errors(self, call, message):
        assert value_error(call) == message


class TestBandWidth:
    BANDS = {"upper": [12.0, 13.0, 14.0], "middle": [10.0, 10.0, 10.0], "lower": [8.0, 7.0, 6.0]}

    @pytest.mark.parametrize(
        "bands",
        [
            BANDS,
            dict(BANDS, width=[1, 2], note="ignored"),
            [BANDS["upper"], BANDS["middle"], BANDS["lower"]],
            (np.array(BANDS["upper"]), [10, 10, 10], np.array([8, 7, 6])),
        ],
    )
    def test_fixture_in_every_form(self, bands):
        r = velmora.bbw(bands, 2)
        np.testing.assert_array_equal(r["width"], [0.4, 0.6, 0.8])
        np.testing.assert_array_equal(r["width_ema"], [NAN, 0.5, ema_step(0.5, 0.8, 2)])

    def test_zero_middle_and_default_period(self):
        r = velmora.bollinger_bands_width({"upper": [1.0, 2.0], "middle": [0.0, 1.0], "lower": [-1.0, 0.0]})
        np.testing.assert_array_equal(r["width"], [0.0, 2.0])
        assert np.isnan(r["width_ema"]).all()  # 90 bars needed
        assert np.isnan(velmora.bbw([[1.0], [1.0], [1.0]], BIG)["width_ema"]).all()

    def test_reads_the_output_of_bollinger_bands(self):
        closes = np.linspace(10.0, 20.0, 30) + np.sin(np.arange(30))
        bands = velmora.bb(closes, {"period": 5})
        r = velmora.bbw(bands, 3)
        expected = (bands["upper"] - bands["lower"]) / bands["middle"]
        np.testing.assert_array_equal(r["width"], expected)
        assert np.isnan(r["width"][:4]).all() and not np.isnan(r["width"][4:]).any()
        # the average starts after the bands' warm-up instead of staying NaN
        w = expected
        assert np.isnan(r["width_ema"][:6]).all()
        assert r["width_ema"][6] == (w[4] + w[5] + w[6]) / 3
        assert not np.isnan(r["width_ema"][6:]).any()

    def test_nan_after_first_width_still_poisons_average(self):
        r = velmora.bbw({"upper": [12.0, 12.0, None, 12.0], "middle": [10.0] * 4, "lower": [8.0] * 4}, 1)
        np.testing.assert_array_equal(r["width_ema"], [0.4, 0.4, np.nan, np.nan])

    def test_null_inside_a_band_is_nan(self):
        r = velmora.bbw({"upper": [None, 12.0], "middle": [10.0, float("inf")], "lower": [8.0, 8.0]}, 1)
        assert np.isnan(r["width"]).all()

    @pytest.mark.parametrize(
        "bands, period, message",
        [
            ({"upper": [], "middle": [], "lower": []}, 0, "Bollinger bands result cannot be empty"),
            ({"upper": [1.0, 2.0], "middle": [1.0], "lower": [1.0, 2.0]}, 0, "Bollinger bands arrays must have the same length"),
            ({"upper": [1.0], "middle": [1.0], "lower": [1.0, 2.0]}, None, "Bollinger bands arrays must have the same length"),
            (BANDS, 0, "Period must be greater than 0, got 0"),
            ({"upper": [1.0], "middle": [1.0]}, None, "invalid bb: missing field `lower`"),
            ({}, None, "invalid bb: missing field `upper`"),
            ({"Upper": [1.0], "middle": [1.0], "lower": [1.0]}, None, "invalid bb: missing field `upper`"),
            ({"upper": 5, "middle": [], "lower": []}, None, "invalid bb: invalid type: integer `5`, expected a sequence"),
            ({"upper": None, "middle": [], "lower": []}, None, "invalid bb: invalid type: null, expected a sequence"),
            ({"upper": [1.0], "middle": ["x"], "lower": [1.0]}, None, 'invalid bb: invalid type: string "x", expected f64'),
            # keys are visited in byte order: "lower" is read before "middle"
            ({"upper": [1.0], "middle": ["x"], "lower": [True]}, None, "invalid bb: invalid type: boolean `true`, expected f64"),
            ([[1.0], [1.0]], None, "invalid bb: invalid length 2, expected struct BBResult with 3 elements"),
            ([[1.0], [1.0], [1.0], [1.0]], None, "invalid bb: invalid length 4, expected fewer elements in array"),
            ([[1.0], None, [1.0]], None, "invalid bb: invalid type: null, expected a sequence"),
            (3, None, "invalid bb: invalid type: integer `3`, expected struct BBResult"),
        ],
    )
    def test_errors(self, bands, period, message):
        assert value_error(lambda: velmora.bbw(bands, period)) == message

    def test_conversion_failures_carry_notes(self):
        with pytest.raises(ValueError) as e:
            velmora.bbw({"upper": [object()]})
        assert notes(e)[-1] == "while processing 'bb'"
        with pytest.raises(OverflowError) as e:
            velmora.bbw(self.BANDS, -1)
        assert notes(e)[-1] == "while processing 'period'"


# ---------------------------------------------------------------------------
# Price channels


class TestChannels:
    def test_acceleration_bands(self):
        r = velmora.acceleration_bands([11.0, 12.0, 13.0], [9.0, 10.0, 11.0], [10.0, 11.0, 12.0], 2)
        np.testing.assert_allclose(r["upper"], [NAN, 15.881818181818183, 16.848484848484848], rtol=0, atol=1e-12)
        np.testing.assert_array_equal(r["middle"], [NAN, 10.5, 11.5])
        np.testing.assert_allclose(r["lower"], [NAN, 5.881818181818181, 6.848484848484848], rtol=0, atol=1e-12)

    def test_acceleration_bands_zero_sum_and_multiplier(self):
        # high + low = 0: the factor is 0 and the raw bands are the high and low
        r = velmora.ab([1.0], [-1.0], [0.0], 1)
        assert r["upper"].tolist() == [1.0] and r["lower"].tolist() == [-1.0]
        r = velmora.ab([3.0], [1.0], [2.0], 1, 0.0)
        assert r["upper"].tolist() == [3.0] and r["lower"].tolist() == [1.0]
        r = velmora.ab([3.0], [1.0], [2.0], 1, 2)
        assert r["upper"].tolist() == [(0.5 * 2 + 1) * 3.0] and r["lower"].tolist() == [0.0]

    def test_donchian(self):
        r = velmora.donchian_channel([3.0, 1.0, 4.0, 1.0, 5.0], 2)
        assert r["upper"].tolist() == [3.0, 3.0, 4.0, 4.0, 5.0]
        assert r["middle"].tolist() == [3.0, 2.0, 2.5, 2.5, 3.0]
        assert r["lower"].tolist() == [3.0, 1.0, 1.0, 1.0, 1.0]
        # the default period is 4; a huge one covers every bar so far
        assert velmora.dc([3.0, 1.0, 4.0, 1.0, 5.0, 0.5])["upper"].tolist() == [3.0, 3.0, 4.0, 4.0, 5.0, 5.0]
        assert velmora.dc([3.0, 1.0, 4.0, 1.0, 5.0, 0.5], BIG)["lower"].tolist() == [3.0, 1.0, 1.0, 1.0, 1.0, 0.5]

    def test_keltner(self):
        r = velmora.keltner_channel(H3, L3, C3, 2)
        mid2 = ema_step(9.75, 11.5, 2)
        np.testing.assert_array_equal(r["middle"], [NAN, 9.75, mid2])
        np.testing.assert_array_equal(r["upper"], [NAN, 12.75, mid2 + 3.5])
        np.testing.assert_array_equal(r["lower"], [NAN, 6.75, mid2 - 3.5])
        assert r["upper"][2] == 14.416666666666666
        assert all(np.isnan(v).all() for v in velmora.kc(H3, L3, C3).values())  # default 20 > 3 bars

    def test_chandelier(self):
        r = velmora.chandelier_exit(H3, L3, C3, 2)
        assert r["long"].tolist() == [7.0, 6.5, 6.75]
        assert r["short"].tolist() == [12.0, 13.5, 14.25]
        r = velmora.ce(H3, L3, C3)  # default 22: stops from the first bar on
        assert not np.isnan(r["long"]).any() and not np.isnan(r["short"]).any()

    def test_chandelier_passes_over_nan_highs(self):
        # true range 1, 2, 0, 4.5 (the NaN high is passed over); ATR 1, 1.5, 0.75, 2.625
        r = velmora.ce([10.0, 11.0, NAN, 8.0], [9.0, 9.0, 11.0, 7.0], [9.5, 10.0, 11.5, 7.5], 2)
        assert r["long"].tolist() == [7.0, 6.5, 11.0 - 2.25, 8.0 - 7.875]
        assert r["short"].tolist() == [12.0, 13.5, 9.0 + 2.25, 7.0 + 7.875]
        # a NaN first high makes the whole true-range average NaN: no stop anywhere
        r = velmora.ce([NAN, 11.0, 12.0], L3, C3, 2)
        assert np.isnan(r["long"]).all() and np.isnan(r["short"]).all()

    @pytest.mark.parametrize(
        "call, message",
        [
            (lambda: velmora.ab(H3, L3, C3, 0), "Period must be greater than 0, got 0"),
            (lambda: velmora.dc([1.0], 0), "Period must be greater than 0, got 0"),
            (lambda: velmora.kc(H3, L3, C3, 0), "Period must be greater than 0, got 0"),
            (lambda: velmora.ce(H3, L3, C3, 0), "Period must be greater than 0, got 0"),
            (lambda: velmora.dc([1.0, NAN]), "Input contains a non-finite value (NaN or Infinity)"),
            (lambda: velmora.dc([]), "closings must not be empty"),
            (lambda: velmora.ab([], [], []), "highs must not be empty"),
            (lambda: velmora.kc(H3, L3, []), "closings must not be empty"),
            (lambda: velmora.ce(H3, L3[:1], C3), "lows has length 1, expected 3"),
        ],
    )
    def test_errors(self, call, message):
        assert value_error(call) == message

    @pytest.mark.parametrize("name", ["ab", "dc", "kc", "ce"])
    def test_negative_period_overflows_with_note(self, name):
        args = ([1.0],) if name == "dc" else ([1.0], [1.0], [1.0])
        with pytest.raises(OverflowError) as e:
            getattr(velmora, name)(*args, -1)
        assert notes(e)[-1] == "while processing 'period'"

    def test_non_finite_flows_through_keltner(self):
        r = velmora.kc([NAN, 11.0, 12.0], L3, C3, 1)
        assert np.isnan(r["upper"]).all()


# ---------------------------------------------------------------------------
# Squeeze

SQ_CLOSES = [10.0, 10.0, 10.0, 10.0, 20.0]
SQ_HIGHS = [c + 0.5 for c in SQ_CLOSES]
SQ_LOWS = [c - 0.5 for c in SQ_CLOSES]


class TestSqueeze:
    @pytest.mark.parametrize("k, direction", [(2, "down"), (3, "up")])
    def test_breakout_direction(self, k, direction):
        r = velmora.ttm_squeeze(SQ_HIGHS, SQ_LOWS, SQ_CLOSES, 2, k, 2)
        assert r["in_squeeze"].dtype == np.bool_
        assert r["in_squeeze"].tolist() == [False, True, True, True, False]
        assert r["breakout"] == [None, None, None, None, direction]

    @pytest.mark.parametrize("seed", [1, 2, 3])
    @pytest.mark.parametrize("bb_period, bb_std_dev, kc_period", [(10, 3.0, 20), (20, 3.0, 10), (10, 2.5, 20)])
    def test_matches_the_bands(self, seed, bb_period, bb_std_dev, kc_period):
        # Distinct periods: each band must take its own.
        h, l, c = noisy_bars(200, seed)
        r = velmora.ttm_squeeze(h, l, c, bb_period, bb_std_dev, kc_period)
        bb = velmora.bb(c, {"period": bb_period, "stdDev": bb_std_dev})
        kc = velmora.kc(h, l, c, kc_period)
        lines = [bb["upper"], bb["lower"], kc["upper"], kc["lower"]]
        squeeze = [not np.isnan([x[i] for x in lines]).any() and kc["lower"][i] <= bb["lower"][i]
                   and bb["upper"][i] <= kc["upper"][i] for i in range(200)]
        breakout = [None] * 200
        for i in range(1, 200):
            if squeeze[i - 1] and not squeeze[i] and not np.isnan([x[i] for x in lines]).any():
                if bb["upper"][i] > kc["upper"][i] and bb["upper"][i - 1] <= kc["upper"][i]:
                    breakout[i] = "up"
                elif bb["lower"][i] < kc["lower"][i] and bb["lower"][i - 1] >= kc["lower"][i]:
                    breakout[i] = "down"
        assert r["in_squeeze"].tolist() == squeeze
        assert r["breakout"] == breakout
        assert True in squeeze and False in squeeze[max(bb_period, kc_period):] and any(breakout)
        swapped = velmora.ttm_squeeze(h, l, c, kc_period, bb_std_dev, bb_period)
        assert swapped["in_squeeze"].tolist() != squeeze

    def test_no_breakout_is_a_nan_array(self):
        r = velmora.ttm_squeeze(SQ_HIGHS, SQ_LOWS, SQ_CLOSES, None, None, None)
        assert r["in_squeeze"].tolist() == [False] * 5
        assert r["breakout"].dtype == np.float64 and np.isnan(r["breakout"]).all() and r["breakout"].shape == (5,)
        one = velmora.ttm_squeeze([1.0], [1.0], [1.0], None, None, None)
        assert one["in_squeeze"].tolist() == [False] and np.isnan(one["breakout"]).all()

    def test_huge_periods(self):
        r = velmora.ttm_squeeze(SQ_HIGHS, SQ_LOWS, SQ_CLOSES, BIG, 2.0, BIG)
        assert r["in_squeeze"].tolist() == [False] * 5

    def test_nan_multiplier_means_no_squeeze(self):
        r = velmora.ttm_squeeze(SQ_HIGHS, SQ_LOWS, SQ_CLOSES, 2, NAN, 2)
        assert not r["in_squeeze"].any()

    @pytest.mark.parametrize("bb_period, kc_period", [(0, 2), (2, 0)])
    def test_zero_period(self, bb_period, kc_period):
        assert value_error(
            lambda: velmora.ttm_squeeze(SQ_HIGHS, SQ_LOWS, SQ_CLOSES, bb_period, 2.0, kc_period)
        ) == "Period must be greater than 0, got 0"

    def test_argument_errors(self):
        with pytest.raises(OverflowError) as e:
            velmora.ttm_squeeze(SQ_HIGHS, SQ_LOWS, SQ_CLOSES, -1, 2.0, 2)
        assert notes(e)[-1] == "while processing 'bb_period'"
        with pytest.raises(TypeError) as e:
            velmora.ttm_squeeze(SQ_HIGHS, SQ_LOWS, SQ_CLOSES, 2, "x", 2)
        assert notes(e)[-1] == "while processing 'bb_std_dev'"
        assert value_error(
            lambda: velmora.ttm_squeeze(SQ_HIGHS, SQ_LOWS, SQ_CLOSES[:4], 2, 2.0, 2)
        ) == "closes has length 4, expected 5"


# ---------------------------------------------------------------------------
# Dispersion measures

EIGHT = [2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0]


class TestDispersion:
    def test_mean_absolute_deviation(self):
        np.testing.assert_array_equal(velmora.dev([1.0, 2.0, 3.0, 4.0, 5.0], {"period": 3}),
                                      [NAN, NAN] + [2.0 / 3.0] * 3)
        np.testing.assert_array_equal(velmora.dev([1.0, 2.0, NAN, 4.0, 5.0, 6.0], [2]),
                                      [NAN, 0.5, NAN, NAN, 0.5, 0.5])
        assert np.isnan(velmora.dev(list(range(13)))).all()  # default 14
        assert velmora.dev(list(range(14)))[13] == 3.5

    def test_moving_standard_deviation(self):
        np.testing.assert_array_equal(velmora.mstd(EIGHT, {"period": 8}), [NAN] * 7 + [2.0])
        np.testing.assert_allclose(velmora.mstd(EIGHT),
                                   [NAN] * 3 + [0.8660254, 0.4330127, 0.5, 1.0897247, 1.6583124], rtol=1e-7)
        np.testing.assert_array_equal(velmora.mstd(EIGHT, [None]), velmora.mstd(EIGHT))

    def test_variance(self):
        np.testing.assert_array_equal(velmora.variance(EIGHT, {"period": 8}), [NAN] * 7 + [4.0])
        # mean of squares minus square of mean, not clamped at 0...
        s1, s2 = 0.1 + 0.2 + 0.1, 0.1 * 0.1 + 0.2 * 0.2 + 0.1 * 0.1
        assert velmora.rolling_variance([0.1, 0.2, 0.1], [3])[2] == s2 / 3 - (s1 / 3) * (s1 / 3)
        # ...but a window of one number has variance 0, where the formula
        # gives a negative residue
        t1, t2 = 0.1 + 0.1 + 0.1, 0.1 * 0.1 + 0.1 * 0.1 + 0.1 * 0.1
        assert t2 / 3 - (t1 / 3) * (t1 / 3) < 0
        assert velmora.rolling_variance([0.1, 0.1, 0.1], [3])[2] == 0.0

    def test_z_score(self):
        z = velmora.z_score([1.0, 2.0, 3.0, 4.0, 5.0], {"period": 3})
        assert z[:2].tolist() == [0.0, 0.0]
        np.testing.assert_allclose(z[2:], [1.5 / math.sqrt(1.5)] * 3, rtol=1e-12)
        assert velmora.z_score([7.0] * 4, [4]).tolist() == [0.0] * 4

    @pytest.mark.parametrize(
        "values, periods, expected",
        [
            ([100.0, 110.0, 99.0], None, [0.0, 0.0, 2.2525229699550]),
            ([100.0, 110.0, 99.0, 105.0], 4, [0.0, 0.0, 0.28379121909, 0.21379232775]),
            ([5.0] * 5, None, [0.0] * 5),
            ([100.0, 0.0, 99.0, 105.0], None, [0.0] * 4),
            ([100.0, 110.0, 99.0], 0, [0.0] * 3),
            ([1.0], None, [0.0]),
            ([], None, []),
        ],
    )
    def test_annualized_volatility(self, values, periods, expected):
        np.testing.assert_allclose(velmora.annualized_volatility(values, periods), expected, rtol=1e-10)

    @staticmethod
    def two_pass_prefix_deviation(prices, periods):
        """Each bar's sample deviation of the log changes so far, its mean
        first and then its squared deviations, both summed exactly."""
        r = np.log(prices[1:] / prices[:-1])
        out = np.zeros(len(prices))
        for i in range(2, len(prices)):
            mean = math.fsum(r[:i]) / i
            out[i] = math.sqrt(math.fsum((r[:i] - mean) ** 2) / (i - 1)) * math.sqrt(periods)
        return out

    @pytest.mark.parametrize(
        "shape",
        ["walk", "steep walk", "flat prefix", "flat middle", "large offset", "tiny level", "trend"],
    )
    def test_annualized_volatility_as_the_two_pass_deviation_of_each_prefix(self, shape):
        rng = np.random.default_rng(5)
        n = 3000
        walk = 100 * np.exp(np.cumsum(rng.normal(0, 0.01, n)))
        prices = {
            "walk": walk,
            "steep walk": 100 * np.exp(np.cumsum(rng.normal(0, 0.3, n))),
            "flat prefix": np.r_[np.full(200, 37.5), walk[: n - 200]],
            "flat middle": np.r_[walk[:1000], np.full(1000, walk[999]), walk[1000:2000]],
            "large offset": 1e9 + walk,
            "tiny level": 1e-9 * walk,
            # a steady climb: the mean of the changes a million times their
            # spread (a running deviation that carries the mean's rounding
            # is 1e-9 off here)
            "trend": 100 * np.exp(np.cumsum(rng.normal(0.01, 1e-8, n))),
        }[shape]
        want = self.two_pass_prefix_deviation(prices, 252)
        got = velmora.annualized_volatility(prices)
        np.testing.assert_allclose(got, want, rtol=1e-12, atol=0)
        if shape == "flat prefix":
            assert (got[:200] == 0).all() and (got[200:] > 0).all()

    def test_annualized_volatility_uses_sample_deviation(self):
        r = [math.log(1.1), math.log(0.9)]
        mean = (r[0] + r[1]) / 2
        d = [x - mean for x in r]
        sigma = math.sqrt((d[0] * d[0] + d[1] * d[1]) / 1)
        assert velmora.annualized_volatility([100.0, 110.0, 99.0])[2] == sigma * math.sqrt(252)

    @pytest.mark.parametrize(
        "call, message",
        [
            (lambda: velmora.z_score([1.0] * 19), "Not enough data points. Need at least 20, got 19"),
            (lambda: velmora.z_score([1.0] * 5, [BIG]), "Not enough data points. Need at least 4294967295, got 5"),
            (lambda: velmora.z_score([1.0, 2.0], [0]), "Period must be greater than 0, got 0"),
            (lambda: velmora.z_score([1.0, NAN], [2]), "Input contains a non-finite value (NaN or Infinity)"),
            (lambda: velmora.mstd([1.0, 2.0], {"period": 0}), "Period must be greater than 0, got 0"),
            (lambda: velmora.mstd([NAN, 2.0], {"period": 0}), "Period must be greater than 0, got 0"),
            (lambda: velmora.variance([NAN, 2.0], {"period": 0}), "Period must be greater than 0, got 0"),
            (lambda: velmora.dev([NAN, 2.0], {"period": 0}), "Period must be greater than 0, got 0"),
            # the whole input is tested, not just the windows
            (lambda: velmora.mstd([float("inf"), 1.0, 2.0], [1]), "Input contains a non-finite value (NaN or Infinity)"),
            (lambda: velmora.variance([1.0, 2.0, NAN], [1]), "Input contains a non-finite value (NaN or Infinity)"),
            (lambda: velmora.mstd([]), "values must not be empty"),
            (lambda: velmora.dev([], {"bad": 1}), "values must not be empty"),
            (lambda: velmora.mstd([1.0], {"window": 3}), "invalid config: unknown field `window`, expected `period`"),
            (lambda: velmora.mstd([1.0], [3, 4]), "invalid config: invalid length 2, expected fewer elements in array"),
            (lambda: velmora.mstd([1.0], {"period": 3.0}), "invalid config: invalid type: floating point `3.0`, expected u32"),
            (lambda: velmora.dev([1.0], []), "invalid config: invalid length 0, expected struct MeanAbsoluteDeviationConfig with 1 element"),
            (lambda: velmora.variance([1.0], 3), "invalid config: invalid type: integer `3`, expected struct VarianceConfig"),
            (lambda: velmora.z_score([1.0], "x"), 'invalid config: invalid type: string "x", expected struct ZScoreConfig'),
            (lambda: velmora.mstd([1.0], True), "invalid config: invalid type: boolean `true`, expected struct MSTDConfig"),
        ],
    )
    def test_errors(self, call, message):
        assert value_error(call) == message

    @pytest.mark.parametrize("name", ["dev", "mstd", "variance"])
    def test_huge_period_is_all_nan(self, name):
        assert np.isnan(getattr(velmora, name)([1.0, 2.0, 3.0], [BIG])).all()

    def test_annualized_volatility_argument_errors(self):
        with pytest.raises(OverflowError) as e:
            velmora.annualized_volatility([1.0], -1)
        assert notes(e)[-1] == "while processing 'periods'"
        r = velmora.annualized_volatility([100.0, 110.0, 99.0], BIG)
        assert r[2] > 0 and np.isfinite(r).all()


# ---------------------------------------------------------------------------
# Drawdown measures


class TestDrawdown:
    @pytest.mark.parametrize(
        "values, period, expected",
        [
            ([100.0, 120.0, 90.0, 110.0, 80.0, 130.0], 3, [0.0, 0.0, 25.0, 25.0, 27.27272727272727, 27.27272727272727]),
            ([100.0, 120.0, 90.0, 110.0], 4, [0.0, 0.0, 0.0, 25.0]),
            ([100.0, 120.0, 90.0], 1, [0.0, 0.0, 0.0]),
            ([100.0, 120.0, 90.0], BIG, [0.0, 0.0, 0.0]),
            ([1.0, 2.0, 3.0, 4.0], 2, [0.0] * 4),
            ([0.0, 0.0, -1.0], 3, [0.0, 0.0, math.inf]),
            ([-1.0, -2.0], 2, [0.0, 0.0]),  # negative peaks give negative falls
            ([], 3, []),
        ],
    )
    def test_max_drawdown(self, values, period, expected):
        assert velmora.max_drawdown(values, period).tolist() == expected

    def test_max_drawdown_errors(self):
        assert value_error(lambda: velmora.max_drawdown([1.0], 0)) == "Period must be greater than 0, got 0"
        assert value_error(lambda: velmora.max_drawdown([1.0, NAN], 5)) == "Input contains a non-finite value (NaN or Infinity)"
        with pytest.raises(TypeError) as e:
            velmora.max_drawdown([1.0], None)
        assert notes(e)[-1] == "while processing 'period'"
        with pytest.raises(TypeError):
            velmora.max_drawdown([1.0])

    def test_ulcer_index(self):
        values = [10.0, 11.0, 12.0, 11.0, 10.0, 9.0, 10.0, 11.0, 12.0, 13.0]
        u = velmora.ulcer_index(values, 3)
        assert np.isnan(u[:4]).all()
        np.testing.assert_allclose(u[4:8], [10.7583, 15.0311, 14.2403, 10.4973], rtol=1e-5)
        # windows of drawdowns 0 alone: exactly 0, whatever the running sum kept
        assert u[8:].tolist() == [0.0, 0.0]

    def test_ulcer_index_negative_residue_reads_as_zero(self):
        # squares 0 at the last two windows; the running sum ends just below 0 there
        values = [5.7, 6.6, 10.3, 6.7, 7.7, 12.1, 9.5, 8.2, 9.7, 20.0, 21.0, 22.0]
        u = velmora.ulcer_index(values, 3)
        assert u[-2:].tolist() == [0.0, 0.0]
        assert not np.isnan(u[4:]).any()

    def test_ulcer_index_windows(self):
        assert velmora.ulcer_index([5.0, 4.0, 3.0], 1).tolist() == [0.0] * 3
        assert np.isnan(velmora.ulcer_index(list(range(1, 27)))).all()
        u = velmora.ulcer_index(list(range(1, 28)))
        assert np.isnan(u[:26]).all() and u[26] == 0.0
        # a window maximum of 0 makes the distance undefined for `period` bars
        u = velmora.ulcer_index([0.0, 0.0, 1.0, 2.0, 3.0, 4.0], 2)
        assert np.isnan(u[:3]).all() and u[3:].tolist() == [0.0] * 3
        assert np.isnan(velmora.ulcer_index([1.0, 2.0], BIG)).all()

    @pytest.mark.parametrize(
        "values, period, message",
        [
            ([], None, "Closings array cannot be empty"),
            ([], 0, "Closings array cannot be empty"),
            ([1.0], 0, "Period must be greater than 0, got 0"),
            ([1.0, float("inf")], None, "Input contains a non-finite value (NaN or Infinity)"),
        ],
    )
    def test_ulcer_index_errors(self, values, period, message):
        assert value_error(lambda: velmora.ulcer_index(values, period)) == message


# ---------------------------------------------------------------------------
# Projection oscillator

PO_HIGHS = [10.0, 11.0, 12.0, 13.0, 12.0, 11.0, 10.0]
PO_LOWS = [h - 1.0 for h in PO_HIGHS]
PO_CLOSES = [h - 0.5 for h in PO_HIGHS]


class TestProjectionOscillator:
    def test_fixture(self):
        r = velmora.po(PO_HIGHS, PO_LOWS, PO_CLOSES, 3, 2)
        np.testing.assert_allclose(r["po_result"], [50, 50, 50, 30, 10, 50, 72.22222222222223], rtol=1e-12)
        np.testing.assert_allclose(
            r["spo_result"], [NAN, 50, 50, 36.6666666667, 18.8888888889, 39.6296296296, 61.3580246914], rtol=1e-10
        )

    def test_defaults_and_period_one(self):
        r = velmora.projection_oscillator(PO_HIGHS, PO_LOWS, PO_CLOSES)
        np.testing.assert_allclose(r["po_result"], [50, 50, 50, 50, 35.7142857143, 21.4285714286, 7.1428571429],
                                   rtol=1e-10)
        np.testing.assert_allclose(r["spo_result"], [NAN, NAN, 50, 50, 42.8571428571, 32.1428571429, 19.6428571429],
                                   rtol=1e-10)
        r = velmora.po(PO_HIGHS, PO_LOWS, PO_CLOSES, 1)
        assert r["po_result"].tolist() == [50.0] * 7

    @pytest.mark.parametrize(
        "high, low, close, expected",
        [(10.0, 8.0, 9.5, 75.0), (10.0, 10.0, 10.0, 0.0), (10.0, 10.0 - 1e-11, 10.0, 0.0)],
    )
    def test_single_bar(self, high, low, close, expected):
        r = velmora.po([high], [low], [close])
        assert r["po_result"].tolist() == [expected] and np.isnan(r["spo_result"]).all()

    def test_huge_periods(self):
        r = velmora.po(PO_HIGHS, PO_LOWS, PO_CLOSES, BIG, BIG)
        assert not np.isnan(r["po_result"]).any() and np.isnan(r["spo_result"]).all()

    def test_errors(self):
        assert value_error(lambda: velmora.po(PO_HIGHS, [], PO_CLOSES)) == "lows must not be empty"
        assert value_error(lambda: velmora.po(PO_HIGHS, PO_LOWS, PO_CLOSES, 0)) == "Period must be greater than 0, got 0"
        assert value_error(lambda: velmora.po(PO_HIGHS, PO_LOWS, PO_CLOSES, 3, 0)) == "Period must be greater than 0, got 0"
        with pytest.raises(OverflowError) as e:
            velmora.po(PO_HIGHS, PO_LOWS, PO_CLOSES, -1)
        assert notes(e)[-1] == "while processing 'period'"
        with pytest.raises(OverflowError) as e:
            velmora.po(PO_HIGHS, PO_LOWS, PO_CLOSES, 1, BIG + 1)
        assert notes(e)[-1] == "while processing 'smooth'"

    def test_nan_close_spoils_the_smoothing(self):
        r = velmora.po(PO_HIGHS, PO_LOWS, PO_CLOSES[:3] + [NAN] + PO_CLOSES[4:], 3, 2)
        assert np.isnan(r["po_result"][3]) and not np.isnan(r["po_result"][4])
        assert np.isnan(r["spo_result"][3:]).all()


# ---------------------------------------------------------------------------
# Tarsel ribbons


class TestRibbons:
    def test_fixture(self):
        r = velmora.tarsel_ribbons(H3, L3, C3, {"period": 2, "atr_period": 2})
        mid = ema_step(9.75, 11.5, 2)
        atr = 1.75
        expected = {
            "midline": [9.75, mid],
            "r1": [12.0, mid + 1.5 * atr], "s1": [7.5, mid - 1.5 * atr],
            "r2": [13.5, mid + 2.5 * atr], "s2": [6.0, mid - 2.5 * atr],
            "r3": [15.0, mid + 3.5 * atr], "s3": [4.5, mid - 3.5 * atr],
            "mid_upper": [10.875, (mid + 1.5 * atr + mid) * 0.5],
            "mid_lower": [8.625, (mid + (mid - 1.5 * atr)) * 0.5],
        }
        for key, values in expected.items():
            np.testing.assert_array_equal(r[key], [NAN] + values, err_msg=key)

    def test_warm_up_and_ordering(self):
        n = 30
        highs = 20 + np.sin(np.arange(n)) * 3
        lows = highs - 2 - np.cos(np.arange(n)) ** 2
        closes = (highs + lows) / 2
        r = velmora.tarsel_ribbons(highs, lows, closes)
        assert all(np.isnan(r[k][:19]).all() and not np.isnan(r[k][19:]).any() for k in r)
        order = ["s3", "s2", "s1", "mid_lower", "midline", "mid_upper", "r1", "r2", "r3"]
        for lower, upper in zip(order, order[1:]):
            assert (r[lower][19:] <= r[upper][19:]).all()
        # a period equal to the length: only the last bar, the plain mean
        last = velmora.tarsel_ribbons(highs, lows, closes, {"period": n})
        assert np.isnan(last["midline"][:-1]).all()
        np.testing.assert_allclose(last["midline"][-1], closes.mean(), rtol=1e-12)

    def test_flat_series_collapses_on_the_midline(self):
        r = velmora.tarsel_ribbons([5.0] * 4, [5.0] * 4, [5.0] * 4, {"period": 2})
        for key in r:
            np.testing.assert_array_equal(r[key], [NAN, 5.0, 5.0, 5.0])

    def test_configuration(self):
        a = velmora.tarsel_ribbons(H3, L3, C3, {"period": 2, "s1_mult": 2})
        b = velmora.tarsel_ribbons(H3, L3, C3, [2, None, 2.0, None, None])
        assert_same(a, b)
        c = velmora.tarsel_ribbons(H3, L3, C3, {"period": 2, "s3Mult": NAN})  # null: the default 3.5
        assert_same(c, velmora.tarsel_ribbons(H3, L3, C3, {"period": 2}))
        assert np.isnan(velmora.tarsel_ribbons(H3, L3, C3, {"period": BIG, "atrPeriod": BIG})["midline"]).all()

    @pytest.mark.parametrize(
        "highs, config, message",
        [
            (H3, {"period": 0}, "Period must be greater than 0, got 0"),
            (H3, {"atrPeriod": 0}, "Period must be greater than 0, got 0"),
            (H3, {"s2Mult": -1}, "TarselRibbons multipliers must be > 0"),
            (H3, {"s1Mult": 0}, "TarselRibbons multipliers must be > 0"),
            (H3, {"s3Mult": -0.0}, "TarselRibbons multipliers must be > 0"),
            (H3, {"width": 1}, "invalid config: unknown field `width`, expected one of `period`, `atrPeriod`, `s1Mult`, `s2Mult`, `s3Mult`"),
            (H3, [1, 2, 3, 4], "invalid config: invalid length 4, expected struct TarselRibbonsConfig with 5 elements"),
            # the inputs are tested before the configuration values
            ([10.0, NAN, 12.0], {"period": 0, "s1Mult": 0}, "Input contains a non-finite value (NaN or Infinity)"),
            # an unreadable configuration fails before that, empty series earlier still
            ([10.0, NAN, 12.0], {"period": "x"}, 'invalid config: invalid type: string "x", expected u32'),
        ],
    )
    def test_errors(self, highs, config, message):
        assert value_error(lambda: velmora.tarsel_ribbons(highs, L3, C3, config)) == message

    def test_series_checks_come_first(self):
        assert value_error(lambda: velmora.tarsel_ribbons([], [], [], {"x": 1})) == "highs must not be empty"
        assert value_error(lambda: velmora.tarsel_ribbons(H3, L3, [1.0], {"x": 1})) == "closes has length 1, expected 3"
        with pytest.raises(ValueError) as e:
            velmora.tarsel_ribbons(H3, L3, C3, {"period": object()})
        assert notes(e)[-1] == "while processing 'config'"


# ---------------------------------------------------------------------------
# Tarsel width percentile


def naive_width_rank(highs, lows, closes, period=20, atr_period=14, s1_mult=1.5, lookback=100):
    ribbons = velmora.tarsel_ribbons(highs, lows, closes,
                                     {"period": period, "atrPeriod": atr_period, "s1Mult": s1_mult})
    mid = ribbons["midline"]
    width = [NAN if (math.isnan(m) or m == 0) else (r1 - s1) / abs(m) * 100
             for m, r1, s1 in zip(mid, ribbons["r1"], ribbons["s1"])]
    out = []
    for i, w in enumerate(width):
        if i < lookback or math.isnan(w):
            out.append(NAN)
            continue
        window = [x for x in width[i - lookback:i] if not math.isnan(x)]
        out.append(NAN if not window else sum(x <= w for x in window) / len(window) * 100)
    return out


class TestWidthPercentile:
    @pytest.mark.parametrize("config", [
        {"period": 3, "atrPeriod": 2, "lookback": 4},
        {"period": 5, "lookback": 1},
        {"period": 2, "s1Mult": 0.7, "lookback": 25},
        None,
    ])
    def test_matches_the_rank_definition(self, config):
        highs, lows, closes = noisy_bars(140, 7, start=50)
        got = velmora.tarsel_width_percentile(highs, lows, closes, config)
        np.testing.assert_array_equal(got, naive_width_rank(highs, lows, closes, **{
            {"atrPeriod": "atr_period", "s1Mult": "s1_mult"}.get(k, k): v for k, v in (config or {}).items()}))

    def test_ties_and_lookback_one(self):
        # widths: the range shrinks, stays, then grows
        highs = [11.0, 11.0, 10.6, 10.6, 12.0]
        lows = [9.0, 9.0, 9.4, 9.4, 8.0]
        closes = [10.0] * 5
        r = velmora.twp(highs, lows, closes, {"period": 1, "atrPeriod": 1, "lookback": 1})
        assert r.tolist()[1:] == [100.0, 0.0, 100.0, 100.0] and math.isnan(r[0])

    def test_flat_series_ranks_100(self):
        flat = [7.0] * 12
        r = velmora.twp(flat, flat, flat, {"period": 3, "lookback": 5})
        assert np.isnan(r[:5]).all() and r[5:].tolist() == [100.0] * 7

    @pytest.mark.parametrize("config", [{"lookback": 10}, {"lookback": BIG}, {"period": 11, "lookback": 1}])
    def test_short_inputs_are_all_nan(self, config):
        bars = [float(x) for x in range(1, 11)]
        assert np.isnan(velmora.twp(bars, bars, bars, config)).all()

    def test_twp_requires_config_but_accepts_none(self):
        bars = [float(x) for x in range(1, 130)]
        np.testing.assert_array_equal(velmora.twp(bars, bars, bars, None), velmora.tarsel_width_percentile(bars, bars, bars))
        with pytest.raises(TypeError, match=r"^twp\(\) missing 1 required positional argument: 'config'$"):
            velmora.twp(bars, bars, bars)

    @pytest.mark.parametrize(
        "highs, config, message",
        [
            (H3, {"lookback": 0}, "Period must be greater than 0, got 0"),
            (H3, {"atr_period": 0}, "Period must be greater than 0, got 0"),
            (H3, {"s1_mult": -1}, "TarselWidthPercentile s1_mult must be finite and > 0"),
            (H3, {"s1Mult": 0}, "TarselWidthPercentile s1_mult must be finite and > 0"),
            (H3, {"s2Mult": 1}, "invalid config: unknown field `s2Mult`, expected one of `period`, `atrPeriod`, `s1Mult`, `lookback`"),
            (H3, {"lookback": 100.0}, "invalid config: invalid type: floating point `100.0`, expected u32"),
            ([10.0, math.inf, 12.0], {"lookback": 0}, "Input contains a non-finite value (NaN or Infinity)"),
        ],
    )
    def test_errors(self, highs, config, message):
        assert value_error(lambda: velmora.tarsel_width_percentile(highs, L3, C3, config)) == message

    def test_series_checks_come_first(self):
        assert value_error(lambda: velmora.twp(H3, [], C3, {"bad": 1})) == "lows must not be empty"


# ---------------------------------------------------------------------------
# Tarsel momentum oscillator


def _ema(values, period):
    out = [NAN] * len(values)
    if period > len(values):
        return out
    alpha = 2.0 / (period + 1)
    out[period - 1] = sum(values[:period]) / period
    for i in range(period, len(values)):
        out[i] = out[i - 1] * (1 - alpha) + values[i] * alpha
    return out


def _atr(highs, lows, closes, period):
    tr = [highs[0] - lows[0]] + [
        max(highs[i] - lows[i], max(highs[i] - closes[i - 1], 0), max(closes[i - 1] - lows[i], 0))
        for i in range(1, len(highs))
    ]
    out = []
    for i, x in enumerate(tr):
        out.append(sum(tr[: i + 1]) / (i + 1) if i < period else (out[-1] * (period - 1) + x) / period)
    return out


def _clamp(x):
    return max(-100.0, min(100.0, x))


def reference_tmo(highs, lows, closes, period=20, fast_period=10, slow_period=30, rsi_period=14):
    """The oscillator written out bar by bar from its definition."""
    mid, fast, slow = _ema(closes, period), _ema(closes, fast_period), _ema(closes, slow_period)
    atr = _atr(highs, lows, closes, period)
    strength = velmora.rsi(closes, {"period": rsi_period})
    out = {k: [NAN] * len(closes) for k in ("duration", "price_move", "separation", "level", "combined")}
    active, last, side = False, 0, 1
    for i, c in enumerate(closes):
        if math.isnan(mid[i]):
            continue
        if i > 0 and not math.isnan(mid[i - 1]):
            p, q = closes[i - 1] - mid[i - 1], c - mid[i]
            if (p > 0 and q < 0) or (p < 0 and q > 0) or (p == 0 and q != 0):
                active, last, side = True, i, (1 if q > 0 else -1)
        if active:
            direction = 1 if c > mid[i] else -1 if c < mid[i] else side
            out["duration"][i] = min((i - last) / (2 * period) * 100, 100) * direction
        else:
            out["duration"][i] = 0.0
        usable = atr[i] != 0
        out["price_move"][i] = _clamp((c - mid[i]) / atr[i] * 10) if usable else 0.0
        if not (math.isnan(fast[i]) or math.isnan(slow[i])):
            gap = fast[i] - slow[i]
            out["separation"][i] = _clamp(gap / atr[i] * 10 if usable else gap)
        if not math.isnan(strength[i]):
            out["level"][i] = _clamp((strength[i] - 50) * 2)
        parts = [out[k][i] for k in ("duration", "price_move", "separation", "level") if not math.isnan(out[k][i])]
        out["combined"][i] = sum(parts) / len(parts)
    return out


wave_bars = functools.partial(noisy_bars, seed=3, step=1.5, width=(0.1, 2.0))


class TestMomentumOscillator:
    @pytest.mark.parametrize(
        "config",
        [None, {"period": 5, "fast_period": 3, "slow_period": 8, "rsi_period": 4}, [3, 6, 2, 5], {"period": 2}],
    )
    def test_matches_the_definition(self, config):
        highs, lows, closes = wave_bars(90)
        got = velmora.tarsel_momentum_oscillator(highs, lows, closes, config)
        assert list(got) == ["combined", "duration", "level", "price_move", "separation"]
        keys = ["period", "fast_period", "slow_period", "rsi_period"]
        kwargs = dict(zip(keys, config)) if isinstance(config, list) else (config or {})
        want = reference_tmo(list(highs), list(lows), list(closes), **kwargs)
        for key in want:
            np.testing.assert_allclose(got[key], want[key], rtol=1e-12, atol=1e-12, err_msg=key)
        assert (np.abs(got["duration"][~np.isnan(got["duration"])]) > 0).any()  # crossings did happen

    def test_warm_up_with_defaults(self):
        highs, lows, closes = wave_bars(20)
        r = velmora.tmo(highs[:19], lows[:19], closes[:19], None)
        assert all(np.isnan(r[k]).all() for k in r)
        r = velmora.tmo(highs, lows, closes, None)
        assert all(np.isnan(r[k][:19]).all() for k in r)
        assert r["duration"][19] == 0.0 and np.isnan(r["separation"][19])
        assert not np.isnan(r["level"][19])
        parts = [r["duration"][19], r["price_move"][19], r["level"][19]]
        assert r["combined"][19] == sum(parts) / 3

    def test_downward_crossing_saturates_after_two_periods(self):
        closes = [100.0 + i for i in range(25)] + [100.0 - i for i in range(60)]
        r = velmora.tmo([c + 1 for c in closes], [c - 1 for c in closes], closes, None)
        duration = r["duration"]
        start = int(np.argmax(duration < 0)) - 1  # the crossing bar reads 0
        assert duration[start] == 0 and duration[start + 1] == -2.5 and duration[start + 2] == -5.0
        assert duration[start + 39] == -97.5 and duration[start + 40] == -100.0
        assert (duration[start + 40:] == -100.0).all()
        assert (duration[19:start] == 0.0).all()  # above the midline from the start: no crossing yet

    def test_close_on_the_midline_keeps_the_sign(self):
        # period 1: the midline is the close itself, so no bar is ever off it
        closes = [5.0, 6.0, 7.0]
        assert velmora.tmo(closes, closes, closes, {"period": 1})["duration"].tolist() == [0.0, 0.0, 0.0]
        # period 3 (alpha 1/2, exact): midline 3, 5, 5, 5, 3.5 from bar 2 on. Bar 3 leaves the
        # line upwards (a crossing), bars 4 and 5 sit on it, bar 6 leaves it downwards.
        closes = [3.0, 3.0, 3.0, 7.0, 5.0, 5.0, 2.0]
        d = velmora.tmo(closes, closes, closes, {"period": 3})["duration"]
        assert np.isnan(d[:2]).all()
        assert d[2:].tolist() == [0.0, 0.0, 1 / 6 * 100, 2 / 6 * 100, 0.0]

    def test_flat_series(self):
        flat = [8.0] * 40
        r = velmora.tmo(flat, flat, flat, None)
        assert (r["price_move"][19:] == 0).all() and (r["separation"][29:] == 0).all()
        level = (99.00990099009901 - 50) * 2
        np.testing.assert_allclose(r["level"][19:], level, rtol=1e-12)
        np.testing.assert_allclose(r["combined"][29:], level / 4, rtol=1e-12)

    def test_far_close_is_clamped(self):
        # about 15 average true ranges above the midline
        closes = [10.0] * 30 + [110.0]
        r = velmora.tmo([c + 0.5 for c in closes], [c - 0.5 for c in closes], closes, {"rsi_period": 1})
        assert r["price_move"][30] == 100.0 and r["price_move"][29] == 0.0
        assert np.isnan(r["level"]).all()  # the strength index needs a period of at least 2

    def test_huge_periods(self):
        highs, lows, closes = wave_bars(30)
        r = velmora.tmo(highs, lows, closes, {"period": 3, "fastPeriod": BIG, "slowPeriod": BIG, "rsiPeriod": BIG})
        assert np.isnan(r["separation"]).all() and np.isnan(r["level"]).all()
        assert not np.isnan(r["combined"][2:]).any()
        assert all(np.isnan(v).all() for v in velmora.tmo(highs, lows, closes, {"period": BIG}).values())

    def test_tmo_requires_config_but_accepts_none(self):
        highs, lows, closes = wave_bars(40)
        assert_same(velmora.tmo(highs, lows, closes, None), velmora.tarsel_momentum_oscillator(highs, lows, closes))
        assert_same(velmora.tmo(highs, lows, closes, config={}), velmora.tarsel_momentum_oscillator(highs, lows, closes))
        with pytest.raises(TypeError, match=r"^tmo\(\) missing 1 required positional argument: 'config'$"):
            velmora.tmo(highs, lows, closes)

    @pytest.mark.parametrize(
        "highs, config, message",
        [
            (H3, {"fast_period": 0}, "Period must be greater than 0, got 0"),
            (H3, {"rsiPeriod": 0}, "Period must be greater than 0, got 0"),
            (H3, {"atrPeriod": 3}, "invalid config: unknown field `atrPeriod`, expected one of `period`, `fastPeriod`, `slowPeriod`, `rsiPeriod`"),
            (H3, [1, 2, 3], "invalid config: invalid length 3, expected struct TarselMomentumOscillatorConfig with 4 elements"),
            (H3, {"period": 14.0}, "invalid config: invalid type: floating point `14.0`, expected u32"),
            ([NAN, 11.0, 12.0], {"period": 0}, "Input contains a non-finite value (NaN or Infinity)"),
        ],
    )
    def test_errors(self, highs, config, message):
        assert value_error(lambda: velmora.tarsel_momentum_oscillator(highs, L3, C3, config)) == message

    def test_series_checks_come_first(self):
        assert value_error(lambda: velmora.tmo(H3, L3, C3[:2], {"bad": 1})) == "closes has length 2, expected 3"
        assert value_error(lambda: velmora.tmo([], [], [], None)) == "highs must not be empty"
