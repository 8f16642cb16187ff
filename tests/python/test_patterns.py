"""Chart and candlestick pattern detectors and their helpers."""
import math

import numpy as np
import pytest

import velmora

from helpers import noisy

NAN = math.nan
INF = math.inf
U32_MAX = 4294967295


def marks(out):
    """The non-zero bars of a pattern series as {bar: code}."""
    return {int(i): float(out[i]) for i in np.flatnonzero(out)}


def zigzag(vertices):
    """Piecewise-linear path through (bar, value) vertices, one value per bar."""
    bars, values = zip(*vertices)
    return np.interp(np.arange(bars[-1] + 1), bars, values)


def mirror(highs, lows, closes, c=300.0):
    """Upside-down bars: swing highs become swing lows and the reverse."""
    return c - np.asarray(lows, float), c - np.asarray(highs, float), c - np.asarray(closes, float)


# ---------------------------------------------------------------------------
# Helpers


class TestPeaksAndTroughs:
    @pytest.mark.parametrize(
        "fn, values, lookaround, expected",
        [
            (velmora.find_peaks, [1, 3, 2, 5, 4], 1, [1, 3]),
            (velmora.find_troughs, [3, 1, 2, 0, 4], 1, [1, 3]),
            (velmora.find_peaks, [1, 2, 2, 1], 1, []),  # a plateau is no peak
            (velmora.find_troughs, [2, 1, 1, 2], 1, []),
            (velmora.find_peaks, [1, 5, 1, 2, 1], 2, []),  # index 1 is too close to the start
            (velmora.find_peaks, [1, 2, 9, 2, 1, 3, 1], 2, [2]),  # 3 at 5 has no two bars after it
            (velmora.find_peaks, [4, 2, 7], 0, [0, 1, 2]),  # lookaround 0: every index
            (velmora.find_troughs, [4, 2, 7], 0, [0, 1, 2]),
            (velmora.find_peaks, [], 0, []),
            (velmora.find_peaks, [1, 2, 1, 2], 2, []),  # n <= 2 * lookaround
            (velmora.find_peaks, [1, NAN, 1], 1, [1]),  # NaN at the centre is kept
            (velmora.find_troughs, [1, NAN, 1], 1, [1]),
            (velmora.find_troughs, [5, 1, NAN], 1, [1]),  # a NaN neighbour never rejects
            (velmora.find_peaks, [1, 2, 3], U32_MAX, []),
        ],
    )
    def test_cases(self, fn, values, lookaround, expected):
        out = fn(np.array(values, dtype=float), lookaround)
        assert out.dtype == np.uint32
        np.testing.assert_array_equal(out, np.array(expected, dtype=np.uint32))

    def test_neighbours_on_both_sides_within_the_window(self):
        # 6 at index 3 beats its direct neighbours but not the 7 two bars away.
        values = [0, 1, 7, 3, 6, 2, 1, 0]
        assert list(velmora.find_peaks(values, 1)) == [2, 4]
        assert list(velmora.find_peaks(values, 2)) == [2]

    @pytest.mark.parametrize(
        "args, exc, note",
        [
            (([1.0], -1), OverflowError, "lookaround"),
            (([1.0], U32_MAX + 1), OverflowError, "lookaround"),
            (([1.0], None), TypeError, "lookaround"),
            (([1.0], 1.5), TypeError, "lookaround"),
            ((object(), 1), TypeError, "values"),
            (("abc", 1), ValueError, "values"),
        ],
    )
    def test_argument_errors(self, args, exc, note):
        with pytest.raises(exc) as info:
            velmora.find_peaks(*args)
        assert f"while processing '{note}'" in getattr(info.value, "__notes__", [])


class TestLinearRegression:
    @pytest.mark.parametrize(
        "points, expected",
        [
            ([0, 1, 1, 3, 2, 5], [2.0, 1.0]),
            ([1, 2], [0.0, 0.0]),  # one point
            ([0, 1, 1, 3, 2], [0.0, 0.0]),  # odd length
            ([], [0.0, 0.0]),
            ([2, 1, 2, 4, 2, 7], [0.0, 4.0]),  # all x equal: slope 0, mean of y
            ([0, 5, 4, 1], [-1.0, 5.0]),
        ],
    )
    def test_cases(self, points, expected):
        out = velmora.linear_regression(np.array(points, dtype=float))
        assert out.dtype == np.float64
        np.testing.assert_array_equal(out, expected)

    def test_sums_in_point_order(self):
        # Three points with unequal spacing, fitted by the plain normal equations.
        pts = [0.5, 1.25, 1.5, 2.0, 4.0, 3.5]
        xs, ys = pts[0::2], pts[1::2]
        n = 3.0
        sx = sy = sxy = sxx = 0.0
        for x, y in zip(xs, ys):
            sx += x
            sy += y
            sxy += x * y
            sxx += x * x
        slope = (sxy * n - sy * sx) / (sxx * n - sx * sx)
        np.testing.assert_array_equal(velmora.linear_regression(pts), [slope, (sy - sx * slope) / n])


class TestZigZag:
    @pytest.mark.parametrize(
        "values, deviation, expected",
        [
            ([100, 102, 106, 104, 99], 0.05, [100, 100, 106, 106, 99]),
            ([100, 102, 106, 104, 99], 0.0, [100, 102, 106, 104, 99]),
            ([100, NAN, 103], 0.0, [100, 100, 103]),  # a NaN never becomes a pivot
            ([100, 96, 95], 0.04, [100, 96, 96]),  # measured from the last pivot
            ([0, 0, 5, 5], 0.5, [0, 0, 5, 5]),  # zero pivot: 0 carried, non-zero is a new pivot
            ([], 0.1, []),
        ],
    )
    def test_cases(self, values, deviation, expected):
        np.testing.assert_array_equal(velmora.zig_zag_filter(np.array(values, float), deviation), expected)

    def test_nan_at_start_poisons_every_change(self):
        out = velmora.zig_zag_filter([NAN, 1.0, 2.0], 0.0)
        assert np.isnan(out).all()

    def test_deviation_accepts_int_and_rejects_none(self):
        np.testing.assert_array_equal(velmora.zig_zag_filter([1.0, 3.0], 1), [1.0, 3.0])
        with pytest.raises(TypeError) as info:
            velmora.zig_zag_filter([1.0], None)
        assert "while processing 'deviation'" in info.value.__notes__


# ---------------------------------------------------------------------------
# Double top and bottom


def double_top_bars(first=10.0, second=10.2, close7=3.5):
    highs = np.array([1, first, 6, 5, 4, second, 5, 4, 3, 2], float)
    lows = highs - 1.0  # neckline: min lows[1..4] = 3
    closes = np.array([0.5, 9.5, 5.5, 4.5, 3.5, 9.6, 4.5, close7, 2.5, 1.5])
    return np.zeros(10), highs, lows, closes


class TestDoubleTopBottom:
    @pytest.mark.parametrize(
        "bars, kwargs, expected",
        [
            (double_top_bars(), {}, {8: -1.0}),
            (double_top_bars(close7=3.0), {}, {8: -1.0}),  # equal to the neckline does not confirm
            (double_top_bars(close7=2.9), {}, {7: -1.0}),
            (double_top_bars(), {"tolerance": 0.01}, {}),  # 0.2 / 10 > 0.01
            (double_top_bars(), {"min_separation": 5}, {}),  # peaks 4 bars apart
            (double_top_bars(), {"min_separation": 4}, {8: -1.0}),
            (double_top_bars(100.0, 103.0), {}, {8: -1.0}),  # ratio exactly 0.03
            (double_top_bars(100.0, 103.5), {}, {}),
            (double_top_bars(103.0, 100.0), {}, {8: -1.0}),  # 3 / 103, against the first peak
            (double_top_bars(10.0, 10.0), {"tolerance": 0.0}, {8: -1.0}),
        ],
    )
    def test_double_top(self, bars, kwargs, expected):
        params = {"tolerance": None, "min_separation": 4, "lookaround": 1}
        params.update(kwargs)
        assert marks(velmora.double_top(*bars, **params)) == expected

    def test_default_separation_is_ten(self):
        bars = double_top_bars()
        assert marks(velmora.double_top(*bars, None, None, 1)) == {}
        assert marks(velmora.double_top(*bars, None, 4, 1)) == {8: -1.0}

    def test_double_bottom_is_the_mirror_image(self):
        opens, highs, lows, closes = double_top_bars()
        mh, ml, mc = mirror(highs, lows, closes, c=20.0)  # troughs 10 and 9.8
        assert marks(velmora.double_bottom(opens, mh, ml, mc, None, 4, 1)) == {8: 1.0}
        assert marks(velmora.double_top(opens, mh, ml, mc, None, 4, 1)) == {}
        assert marks(velmora.double_bottom(opens, mh, ml, mc, 0.01, 4, 1)) == {}

    def test_only_consecutive_peaks_are_paired(self):
        # Peaks at 1, 5, 9: (1, 5) differ too much, (5, 9) too; (1, 9) would match.
        highs = np.array([0, 10, 5, 4, 3, 20, 4, 3, 2, 10.1, 2, 1, 0.5], float)
        lows = highs - 0.5
        closes = highs - 0.25
        out = velmora.double_top(np.zeros(13), highs, lows, closes, None, 2, 1)
        assert marks(out) == {}

    def test_opens_are_never_read(self):
        opens, highs, lows, closes = double_top_bars()
        a = velmora.double_top(opens, highs, lows, closes, None, 4, 1)
        b = velmora.double_top(np.full(10, NAN), highs, lows, closes, None, 4, 1)
        np.testing.assert_array_equal(a, b)

    @pytest.mark.parametrize("fn", [velmora.double_top, velmora.double_bottom])
    def test_too_few_extremes(self, fn):
        x = np.arange(12, dtype=float)
        assert marks(fn(x, x, x, x, None, None, None)) == {}
        assert marks(fn(x, x, x, x, None, None, U32_MAX)) == {}


# ---------------------------------------------------------------------------
# Head and shoulders


def hs_bars(left=5.0, head=8.0, right=5.05, n=15):
    highs = np.array([1, 2, left, 2, 1, 3, head, 3, 1, 2, right, 2, 1, 0.5, 0.2])[:n]
    lows = highs - 0.5  # neckline min lows[2..10] = 0.5; lows[12] equals it, lows[13] is below
    closes = highs + 10.0  # closes are never read
    return np.zeros(n), highs, lows, closes


class TestHeadAndShoulders:
    @pytest.mark.parametrize(
        "bars, min_distance, tolerance, expected",
        [
            (hs_bars(), 4, None, {13: -1.0}),
            (hs_bars(n=14), 4, None, {}),  # fewer than 15 bars
            (hs_bars(), 5, None, {}),  # spacing 4 < 5
            (hs_bars(), None, None, {}),  # default spacing 5
            (hs_bars(5.0, 8.0, 5.0), 4, 0.0, {13: -1.0}),  # equal shoulders, zero tolerance
            (hs_bars(5.0, 5.05, 5.05), 4, None, {}),  # head equal to a shoulder
            (hs_bars(100.0, 120.0, 102.0), 4, None, {13: -1.0}),  # 2.02 >= 2
            (hs_bars(100.0, 120.0, 103.0), 4, None, {}),  # 2.03 < 3
        ],
    )
    def test_top(self, bars, min_distance, tolerance, expected):
        assert marks(velmora.head_and_shoulders(*bars, min_distance, tolerance, None)) == expected

    def test_inverse_pattern_is_the_mirror_image(self):
        opens, highs, lows, closes = hs_bars()
        mh, ml, mc = mirror(highs, lows, closes, c=20.0)
        assert marks(velmora.head_and_shoulders(opens, mh, ml, mc, 4, None, None)) == {13: 1.0}

    def test_opens_and_closes_are_never_read(self):
        opens, highs, lows, closes = hs_bars()
        closes = np.full(15, NAN)
        opens = np.full(15, NAN)
        assert marks(velmora.head_and_shoulders(opens, highs, lows, closes, 4, None, None)) == {13: -1.0}

    @pytest.mark.parametrize("deviation", [None, 0.0, -1.0])
    def test_no_filtering_unless_deviation_positive(self, deviation):
        assert marks(velmora.head_and_shoulders(*hs_bars(), 4, None, deviation)) == {13: -1.0}

    def test_zig_zag_filter_applies_with_positive_deviation(self):
        # No high moves 10x away from the first one: the filtered highs are flat,
        # so no swing high (and no top) remains.
        assert marks(velmora.head_and_shoulders(*hs_bars(), 4, None, 10.0)) == {}


# ---------------------------------------------------------------------------
# Cup and handle


def cup_bars(close_28=107.0):
    highs = [100, 105, 110, 108, 106, 104, 102, 100, 98, 96, 94, 92, 90,  # left rim at 2, bottom at 12
             92, 94, 96, 98, 100, 102, 104, 106, 108,  # right rim at 21
             107, 106, 105, 105, 106, 107,  # handle 22..27: high 107, low 103
             108, 109] + list(range(110, 120))
    highs = np.array(highs, float)
    lows = highs - 2.0
    closes = highs - 1.0
    closes[28] = close_28
    return np.zeros(len(highs)), highs, lows, closes


class TestCupAndHandle:
    @pytest.mark.parametrize(
        "bars, params, expected",
        [
            (cup_bars(), (None, None, None), {29: 1.0}),  # a close equal to the handle high waits
            (cup_bars(107.5), (None, None, None), {28: 1.0}),
            (cup_bars(), (0.2, None, None), {}),  # depth 21/109 < 0.2
            (cup_bars(), (21.0 / 109.0, None, None), {29: 1.0}),  # depth exactly at the limit
            (cup_bars(), (None, 0.2, None), {}),  # retracement 5/20 > 0.2
            (cup_bars(), (None, 0.25, None), {29: 1.0}),  # exactly at the limit
            (cup_bars(), (None, None, 19), {}),  # handle window too short
            (cup_bars(), (None, None, 1), {}),  # half 0 skips every trough
            (cup_bars(), (None, None, 40), {}),  # 40 bars; the trough is nearer than 20 to the start
            (cup_bars(), (None, None, 41), {}),  # fewer bars than min_duration
            (cup_bars(), (None, None, U32_MAX), {}),
        ],
    )
    def test_cases(self, bars, params, expected):
        assert marks(velmora.cup_and_handle(*bars, *params)) == expected

    @pytest.mark.parametrize("right_rim, expected", [(88.0, {}), (88.5, {29: 1.0})])
    def test_right_rim_must_stand_above_the_bottom(self, right_rim, expected):
        opens, highs, lows, closes = cup_bars()
        highs = highs.copy()
        highs[13:22] = 88.0  # the bottom low is 88; equal highs put the rim at 21
        highs[21] = right_rim
        assert marks(velmora.cup_and_handle(opens, highs, lows, closes, 0.0, None, None)) == expected

    def test_opens_are_never_read(self):
        opens, highs, lows, closes = cup_bars()
        out = velmora.cup_and_handle(np.full(len(opens), NAN), highs, lows, closes, None, None, None)
        assert marks(out) == {29: 1.0}


# ---------------------------------------------------------------------------
# Elliott wave

# Swing lows at 2, 8, 14 (lows 100, 104, 116), swing highs at 6, 11 (highs 110, 124):
# wave 1 = 10, wave 2 retraces 0.6, wave 3 = 20 (2x), wave 4 retraces 0.4.
IMPULSE_PATH = zigzag([(0, 105), (2, 101), (6, 109), (8, 105), (11, 123), (14, 117), (21, 131)])


def impulse_bars(path=IMPULSE_PATH):
    return np.zeros(len(path)), path + 1.0, path - 1.0, path.copy()


class TestElliottWave:
    @pytest.mark.parametrize(
        "kwargs, expected",
        [
            ({}, {12: 2.0, 15: 1.0}),  # correction (peaks 6 -> 11) and the impulse
            ({"wave3_min_extension": 2.5}, {12: 2.0}),  # wave 3 only twice wave 1
            ({"wave3_min_extension": 2.0}, {12: 2.0, 15: 1.0}),  # exactly the extension
            ({"wave2_retracement": 0.8}, {12: 2.0}),  # 0.6 outside [0.72, 0.88]
            ({"wave4_retracement": 0.5}, {12: 2.0}),  # 0.4 outside [0.45, 0.55]
            ({"min_wave_separation": 3}, {}),  # t1 - p1 = 2
            # Exact bands; the correction keeps its fixed 0.618 and 0.6 falls below it.
            ({"retracement_tolerance": 0.0, "wave2_retracement": 0.6, "wave4_retracement": 0.4}, {15: 1.0}),
        ],
    )
    def test_bullish(self, kwargs, expected):
        params = dict(wave2_retracement=None, wave4_retracement=None, wave3_min_extension=None,
                      min_wave_separation=2, lookaround=1, retracement_tolerance=None)
        params.update(kwargs)
        assert marks(velmora.elliott_wave(*impulse_bars(), **params)) == expected

    def test_separation_and_lookaround_in_their_places(self):
        # A bump at bar 4 (105 -> 108) on the way up to the first swing high is
        # a swing high (and bar 5 a swing low) within one bar on each side, not
        # within two.
        path = IMPULSE_PATH.copy()
        path[4] = 108.0
        assert marks(velmora.elliott_wave(*impulse_bars(path), None, None, None, 1, 2, None)) == {12: 2.0, 15: 1.0}
        assert marks(velmora.elliott_wave(*impulse_bars(path), None, None, None, 2, 1, None)) == {}

    def test_bearish_is_the_mirror_image(self):
        opens, highs, lows, closes = impulse_bars()
        mh, ml, mc = mirror(highs, lows, closes)
        out = velmora.elliott_wave(opens, mh, ml, mc, None, None, None, 2, 1, None)
        assert marks(out) == {12: -2.0, 15: -1.0}

    def test_later_pass_wins_a_shared_bar(self):
        # Confirm both at the same bar: the impulse's bar 15 is the correction's
        # first close above 110 once bars 12..14 stay below it.
        path = IMPULSE_PATH.copy()
        highs, lows, closes = path + 1.0, path - 1.0, path.copy()
        closes[12:15] = 109.0
        out = velmora.elliott_wave(np.zeros(len(path)), highs, lows, closes, None, None, None, 2, 1, None)
        assert marks(out) == {15: 2.0}

    def test_short_series(self):
        opens, highs, lows, closes = impulse_bars(zigzag([(0, 105), (2, 101), (6, 109), (8, 105), (11, 123),
                                                          (14, 117), (18, 125)]))
        assert len(opens) == 19
        assert marks(velmora.elliott_wave(opens, highs, lows, closes, None, None, None, 2, 1, None)) == {}

    def test_codes_only(self):
        path = noisy(400, 7, start=200)
        out = velmora.elliott_wave(path, path + 1, path - 1, path, None, None, None, 1, 1, 0.5)
        assert set(np.unique(out)) <= {-2.0, -1.0, 0.0, 1.0, 2.0}


# ---------------------------------------------------------------------------
# Break of structure

BOS_CLOSES = np.array([10, 14, 11, 9, 12, 8, 10, 13, 11], float)
# Swing highs (lookaround 1) at 1 and 4 (lower high), swing lows at 3 and 5 (lower low).


def bos(n=9, **kwargs):
    c = BOS_CLOSES[:n]
    return velmora.break_of_structure(c + 0.5, c - 0.5, c, **kwargs)


class TestBreakOfStructure:
    def test_horizontal(self):
        # Bar 5 closes below the swing low of bar 3; bar 7 above the lower high of
        # bar 4 after lower highs and lower lows: a change of character.
        assert marks(bos(lookaround=1)) == {5: -1.0, 7: 2.0}

    @pytest.mark.parametrize(
        "mode, expected",
        [
            (None, {5: -1.0, 7: 2.0}),
            ("horizontal", {5: -1.0, 7: 2.0}),
            ("", {5: -1.0, 7: 2.0}),
            ("diagonal", {5: -1.0, 7: 2.0}),
            ("trendline", {7: 2.0}),
            ("TrendLine", {7: 2.0}),
            ("either", {5: -1.0, 7: 2.0}),
            ("EITHER", {5: -1.0, 7: 2.0}),
        ],
    )
    def test_modes(self, mode, expected):
        assert marks(bos(lookaround=1, mode=mode, trendline_points=2)) == expected

    @pytest.mark.parametrize("n, expected", [(6, {}), (7, {5: -1.0})])
    def test_minimum_length(self, n, expected):
        assert marks(bos(n, lookaround=1)) == expected

    @pytest.mark.parametrize("points", [0, 1])
    def test_fewer_than_two_trendline_points_gives_zeros_in_every_mode(self, points):
        assert marks(bos(lookaround=1, trendline_points=points)) == {}

    def test_defaults(self):
        # Lookaround 2: one swing high (4, confirmed from bar 7) and one swing low
        # (5, confirmed from bar 8); bar 7 closes above 12.5.
        assert marks(bos()) == {7: 1.0}
        np.testing.assert_array_equal(bos(), bos(lookaround=2, mode="horizontal", trendline_points=3))

    def test_level_touch_and_cross(self):
        highs = np.array([1, 5, 1, 1, 1, 1, 6, 7], float)
        lows = np.zeros(8)
        closes = np.array([1, 1, 1, 1, 5, 5, 5.5, 8], float)
        # Swing high at 1 (level 5): a close equal to 5 is no break; 5.5 after 5 is.
        assert marks(velmora.break_of_structure(highs, lows, closes, 1)) == {6: 1.0}

    def test_lookaround_zero_compares_with_previous_bar(self):
        highs = np.array([2, 2, 2, 2, 2, 2], float)
        lows = np.array([1, 1, 1, 1, 1, 1], float)
        closes = np.array([1.5, 1.5, 2.5, 1.5, 0.5, 1.5], float)
        # Bar 2 closes above highs[1]; bar 4 below lows[3]; bar 3 back below is no bear break (above low).
        assert marks(velmora.break_of_structure(highs, lows, closes, 0)) == {2: 1.0, 4: -1.0}

    def test_nan_close_no_break(self):
        c = BOS_CLOSES.copy()
        c[7] = NAN
        assert marks(velmora.break_of_structure(c + 0.5, c - 0.5, c, 1)) == {5: -1.0}

    @pytest.mark.parametrize(
        "args, message",
        [
            (([], [1.0], [1.0]), "highs must not be empty"),
            (([1.0], [1.0, 2.0], [1.0]), "lows has length 2, expected 1"),
            (([1.0], [1.0], []), "closes must not be empty"),
            (([1.0, 2.0], [1.0], [1.0]), "lows has length 1, expected 2"),
        ],
    )
    def test_validation(self, args, message):
        with pytest.raises(ValueError, match=f"^{message}$"):
            velmora.break_of_structure(*args)

    def test_mode_must_be_text(self):
        with pytest.raises(TypeError) as info:
            velmora.break_of_structure([1.0], [1.0], [1.0], None, 3)
        assert "while processing 'mode'" in info.value.__notes__


# ---------------------------------------------------------------------------
# Power of three


def po3_bars(bull=True, dip_low=99.0, c1=100.5):
    # Accumulation bars 0..2 in [100, 101]; manipulation bars 3..4; bar 5 decides.
    highs = np.array([101, 101, 101, 100.8, 100.8, 102.5])
    lows = np.array([100, 100, 100, dip_low, 100.2, 101])
    closes = np.array([100.5, 100.5, 100.5, 100.5, c1, 102])
    if not bull:
        highs = np.array([101, 101, 101, 102, 100.8, 100.5])
        lows = np.array([100, 100, 100, 100.2, 100.2, 98.5])
        closes = np.array([100.5, 100.5, 100.5, 100.5, c1, 99])
    return highs, lows, closes


class TestPowerOfThree:
    @pytest.mark.parametrize(
        "bars, kwargs, expected",
        [
            (po3_bars(), {}, {5: 1.0}),
            (po3_bars(bull=False), {}, {5: -1.0}),
            (po3_bars(dip_low=(1 - 0.005) * 100), {}, {}),  # reaching exactly (1 - M) * L is no false break
            (po3_bars(c1=101.0), {}, {5: 1.0}),  # previous close at H still allows it
            (po3_bars(c1=100.0), {}, {}),  # previous close at L: not back inside
            (po3_bars(c1=99.0), {}, {}),
            (po3_bars(bull=False, c1=100.0), {}, {5: -1.0}),  # previous close at L allows the bearish one
            (po3_bars(), {"accumulation_threshold": 0.009}, {}),  # 1 / 100.5 > 0.009
            (po3_bars(), {"accumulation_threshold": 0.0}, {}),
            (po3_bars(), {"manipulation_threshold": -0.001}, {}),
            (po3_bars(), {"manipulation_threshold": NAN}, {}),
            (po3_bars(), {"manipulation_threshold": 0.02}, {}),  # 99 is not below 98
            (po3_bars(), {"accumulation_period": 0}, {}),
            (po3_bars(), {"manipulation_bars": 0, "accumulation_period": 5}, {}),
            (po3_bars(), {"accumulation_period": 4}, {}),  # n = A + B
            (po3_bars(), {"accumulation_period": U32_MAX, "manipulation_bars": U32_MAX}, {}),
        ],
    )
    def test_cases(self, bars, kwargs, expected):
        params = {"accumulation_period": 3, "manipulation_bars": 2}
        params.update(kwargs)
        assert marks(velmora.power_of_three(*bars, **params)) == expected

    def test_periods_in_their_places(self):
        # The false break's dip at bar 2: a manipulation bar after two bars of
        # accumulation, but part of a range too wide after three.
        highs = np.array([101, 101, 100.8, 100.8, 100.8, 102.5])
        lows = np.array([100, 100, 99, 100.2, 100.2, 101])
        closes = np.array([100.5, 100.5, 100.5, 100.5, 100.5, 102])
        assert marks(velmora.power_of_three(highs, lows, closes, 2, None, None, 3)) == {5: 1.0}
        assert marks(velmora.power_of_three(highs, lows, closes, 3, None, None, 2)) == {}

    def test_range_must_have_a_positive_low(self):
        highs, lows, closes = po3_bars()
        shift = 100.0
        assert marks(velmora.power_of_three(highs - shift, lows - shift, closes - shift, 3, None, None, 2)) == {}

    def test_nan_in_accumulation_window_is_passed_over(self):
        highs, lows, closes = po3_bars()
        highs[1] = NAN
        lows[1] = NAN
        assert marks(velmora.power_of_three(highs, lows, closes, 3, None, None, 2)) == {5: 1.0}
        highs[:3] = NAN
        assert marks(velmora.power_of_three(highs, lows, closes, 3, None, None, 2)) == {}

    def test_defaults(self):
        highs, lows, closes = po3_bars()
        pad = 20
        h = np.concatenate([np.full(pad, 101.0), highs])
        l = np.concatenate([np.full(pad, 100.0), lows])
        c = np.concatenate([np.full(pad, 100.5), closes])
        # A = 20 (bars 0..19), B = 5 (bars 20..24, holding the dip at 23), bar 25 breaks out.
        assert marks(velmora.power_of_three(h, l, c)) == {25: 1.0}
        assert marks(velmora.power_of_three(h[1:], l[1:], c[1:])) == {}  # n = A + B


# ---------------------------------------------------------------------------
# Flags and pennants


def flag_bars(cons_highs=(112, 112, 112), cons_lows=(110, 110, 110), close7=115.0):
    highs = np.array([100, 104, 108, *cons_highs, 113.5, 115.5, 116.5, 117.5], float)
    lows = np.array([99, 103, 107, *cons_lows, 112, 114, 115, 116], float)
    closes = np.array([99.5, 103.5, 107.5, 111, 111, 111, 113, close7, 116, 117], float)
    return np.zeros(10), highs, lows, closes


class TestFlagsPennants:
    @pytest.mark.parametrize(
        "bars, expected",
        [
            (flag_bars(), {7: 1.0}),  # flat pause after a rising pole
            (flag_bars(close7=1.02 * 112), {8: 1.0}),  # exactly (1 + T) * high is no breakout
            (flag_bars((112, 112.5, 113), (110, 110.5, 111)), {}),  # parallel rising lines
            (flag_bars((112, 111.5, 111), (110, 110.5, 111)), {7: 1.0}),  # converging (pennant)
            (flag_bars((112, 112.5, 113), (110, 109.5, 109)), {8: 1.0}),  # diverging; 115 < 1.02 * 113
            (flag_bars((112, 112, 112), (110, 110.5, 111)), {}),  # one flat, one sloped
            (flag_bars((112, 112, 117), (110, 110, 110)), {}),  # pause taller than half the pole
        ],
    )
    def test_rising(self, bars, expected):
        assert marks(velmora.flags_pennants(*bars, 3, 2, None)) == expected

    def test_falling_pole_breaks_down(self):
        opens, highs, lows, closes = flag_bars()
        mh, ml, mc = mirror(highs, lows, closes)
        assert marks(velmora.flags_pennants(opens, mh, ml, mc, 3, 2, None)) == {8: -1.0}

    @pytest.mark.parametrize("n, expected", [(9, {7: 1.0}), (10, {7: 1.0})])
    def test_length(self, n, expected):
        opens, highs, lows, closes = flag_bars()
        assert marks(velmora.flags_pennants(opens[:n], highs[:n], lows[:n], closes[:n], 3, 1, None)) == expected

    def test_shorter_than_p_plus_c_plus_5(self):
        bars = [b[:9] for b in flag_bars()]
        assert marks(velmora.flags_pennants(*bars, 3, 2, None)) == {}

    def test_threshold_and_opens(self):
        opens, highs, lows, closes = flag_bars()
        assert marks(velmora.flags_pennants(opens, highs, lows, closes, 3, 2, 0.05)) == {}
        nan_opens = np.full(10, NAN)
        assert marks(velmora.flags_pennants(nan_opens, highs, lows, closes, 3, 2, None)) == {7: 1.0}

    def test_huge_windows(self):
        bars = flag_bars()
        assert marks(velmora.flags_pennants(*bars, U32_MAX, U32_MAX, None)) == {}


# ---------------------------------------------------------------------------
# Triangles and wedges


def triangle_path(peak, trough, last):
    """Swing lows at 10m, swing highs at 10m + 5 (m = 0..12), then the last bar."""
    vertices = []
    for m in range(13):
        vertices.append((10 * m, trough(m)))
        if m < 12:
            vertices.append((10 * m + 5, peak(m)))
    vertices.append((125, peak(12)))
    path = zigzag(vertices)
    return np.append(path, last)


def triangle_bars(path):
    return np.zeros(len(path)), path + 0.5, path - 0.5, path.copy()


class TestTriangles:
    @pytest.mark.parametrize(
        "peak, trough, last, expected",
        [
            (lambda m: 110.0, lambda m: 100 + 0.5 * m, 112.0, {126: 1.0}),  # ascending, break up
            (lambda m: 110.0, lambda m: 100 + 0.5 * m, 90.0, {}),  # ascending ignores a break down
            (lambda m: 110 - 0.5 * m, lambda m: 100.0, 90.0, {126: -1.0}),  # descending, break down
            (lambda m: 110 - 0.5 * m, lambda m: 100.0, 112.0, {}),
            (lambda m: 110 - 0.3 * m, lambda m: 100 + 0.3 * m, 112.0, {126: 1.0}),  # symmetrical
            (lambda m: 110 - 0.3 * m, lambda m: 100 + 0.3 * m, 90.0, {126: -1.0}),
            (lambda m: 110 + 0.3 * m, lambda m: 100 + 0.3 * m, 130.0, {}),  # rising channel
        ],
    )
    def test_kinds(self, peak, trough, last, expected):
        path = triangle_path(peak, trough, last)
        assert len(path) == 127
        assert marks(velmora.triangles(*triangle_bars(path), None, None, None)) == expected

    @pytest.mark.parametrize("points, expected", [(11, {126: 1.0}), (12, {}), (0, {}), (1, {}), (U32_MAX, {})])
    def test_min_points(self, points, expected):
        # The window of bar 126 (bars 6..125) holds 11 swing highs (15 .. 115) and
        # 12 swing lows (10 .. 120).
        path = triangle_path(lambda m: 110.0, lambda m: 100 + 0.5 * m, 112.0)
        assert marks(velmora.triangles(*triangle_bars(path), points, None, None)) == expected

    def test_flatness_and_convergence_limits(self):
        path = triangle_path(lambda m: 110.0, lambda m: 100 + 0.5 * m, 112.0)
        bars = triangle_bars(path)
        # Lower slope 0.05 per bar: not rising for a convergence tolerance of 0.05.
        assert marks(velmora.triangles(*bars, None, None, 0.05)) == {}
        assert marks(velmora.triangles(*bars, None, None, 0.049)) == {126: 1.0}

    def test_too_short(self):
        path = triangle_path(lambda m: 110.0, lambda m: 100 + 0.5 * m, 112.0)
        bars = [b[:120] for b in triangle_bars(path)]
        assert marks(velmora.triangles(*bars, None, None, None)) == {}


def wedge_path(peak, trough, last, cycles=8):
    """Swing lows at 6m, swing highs at 6m + 3, then a final bar."""
    vertices = []
    for m in range(cycles + 1):
        vertices.append((6 * m, trough(m)))
        if m < cycles:
            vertices.append((6 * m + 3, peak(m)))
    return np.append(zigzag(vertices), last)


class TestWedges:
    @pytest.mark.parametrize(
        "peak, trough, last, expected",
        [
            (lambda m: 105 + 0.6 * m, lambda m: 100 + 0.3 * m, 95.0, {49: -1.0}),  # rising, break down
            (lambda m: 105 + 0.6 * m, lambda m: 100 + 0.3 * m, 130.0, {}),  # rising ignores a break up
            (lambda m: 110 - 0.6 * m, lambda m: 100 - 0.3 * m, 115.0, {49: 1.0}),  # falling, break up
            (lambda m: 110 - 0.6 * m, lambda m: 100 - 0.3 * m, 80.0, {}),
            (lambda m: 105 + 0.3 * m, lambda m: 100 + 0.6 * m, 95.0, {}),  # lower line steeper
        ],
    )
    def test_kinds(self, peak, trough, last, expected):
        path = wedge_path(peak, trough, last)
        assert len(path) == 50
        bars = (np.zeros(50), path + 0.5, path - 0.5, path)
        assert marks(velmora.wedges(*bars, lookback=40)) == expected

    def test_min_points_below_two_count_as_two(self):
        path = wedge_path(lambda m: 105 + 0.6 * m, lambda m: 100 + 0.3 * m, 95.0)
        bars = (np.zeros(50), path + 0.5, path - 0.5, path)
        outs = [velmora.wedges(*bars, min_points=p, lookback=40) for p in (0, 1, 2)]
        np.testing.assert_array_equal(outs[0], outs[2])
        np.testing.assert_array_equal(outs[1], outs[2])
        assert marks(outs[2]) == {49: -1.0}

    @pytest.mark.parametrize(
        "kwargs, expected",
        [
            ({"lookback": 40}, {49: -1.0}),
            ({"lookback": 45}, {49: -1.0}),  # n = lookback + 5 is examined
            ({"lookback": 46}, {}),  # n < lookback + 5
            ({"lookback": 0}, {}),
            ({"lookback": U32_MAX}, {}),
            ({"lookback": 40, "min_points": 6}, {49: -1.0}),  # window 10..48: swing highs 15..45, lows 12..42
            ({"lookback": 40, "min_points": 7}, {}),
            ({"lookback": 40, "slope_tolerance": 0.001}, {}),  # lower slope ~5e-4 per unit price
        ],
    )
    def test_options(self, kwargs, expected):
        path = wedge_path(lambda m: 105 + 0.6 * m, lambda m: 100 + 0.3 * m, 95.0)
        bars = (np.zeros(50), path + 0.5, path - 0.5, path)
        assert marks(velmora.wedges(*bars, **kwargs)) == expected

    def test_non_positive_prices_are_never_classified(self):
        path = wedge_path(lambda m: 105 + 0.6 * m, lambda m: 100 + 0.3 * m, 95.0) - 200.0
        bars = (np.zeros(50), path + 0.5, path - 0.5, path)
        assert marks(velmora.wedges(*bars, lookback=40)) == {}

    def test_default_lookback_needs_125_bars(self):
        path = wedge_path(lambda m: 105 + 0.6 * m, lambda m: 100 + 0.3 * m, 95.0)
        bars = (np.zeros(50), path + 0.5, path - 0.5, path)
        assert marks(velmora.wedges(*bars)) == {}


# ---------------------------------------------------------------------------
# Stars


def candles(*rows):
    """(open, high, low, close) rows -> opens, highs, lows, closes."""
    return tuple(np.array(col, float) for col in zip(*rows))


MORNING = [(10, 10.5, 7.5, 8), (10.6, 10.8, 10.5, 10.7), (10, 12.2, 9.9, 12)]
EVENING = [(8, 10.5, 7.5, 10), (7.4, 7.45, 7.2, 7.3), (10, 10.1, 7.8, 8)]


class TestStars:
    @pytest.mark.parametrize(
        "rows, expected",
        [
            (MORNING, {2: 1.0}),
            (EVENING, {2: -1.0}),
            (MORNING[:2], {}),
            # Star inside the first candle's range, below its close: no gap above the high.
            ([MORNING[0], (7.9, 8.0, 7.7, 7.8), MORNING[2]], {}),
            # Third body equal to the star's.
            ([MORNING[0], MORNING[1], (10, 10.2, 9.9, 10.1)], {}),
            # First candle with open == close.
            ([(9, 10.5, 7.5, 9), MORNING[1], MORNING[2]], {}),
        ],
    )
    def test_cases(self, rows, expected):
        assert marks(velmora.stars(*candles(*rows), None, None)) == expected

    @pytest.mark.parametrize("star_close, expected", [(13.5, {}), (13.0, {2: 1.0})])
    def test_star_body_strictly_below_ratio(self, star_close, expected):
        rows = [(12, 12.25, 7.5, 8), (12.5, 13.6, 12.4, star_close), (10, 16, 9.9, 16)]
        # First body 4, ratio 0.25: a star body of exactly 1.0 is too big.
        assert marks(velmora.stars(*candles(*rows), 0.25, None)) == expected

    def test_gap_threshold(self):
        rows = [MORNING[0], (10.45, 10.8, 10.4, 10.5), MORNING[2]]
        assert marks(velmora.stars(*candles(*rows), None, None)) == {}  # 10.45 < 10.5 * 0.999
        assert marks(velmora.stars(*candles(*rows), None, 0.01)) == {2: 1.0}

    def test_nan_open_of_star_uses_close(self):
        rows = [MORNING[0], (NAN, 10.8, 10.5, 10.7), MORNING[2]]
        # body NaN: the size tests fail, so nothing marks even though the gap passes
        assert marks(velmora.stars(*candles(*rows), None, None)) == {}


# ---------------------------------------------------------------------------
# Engulfing


class TestEngulfing:
    @pytest.mark.parametrize(
        "first, second, bullish, bearish",
        [
            ((10, 8), (7, 11), 1.0, 0.0),
            ((8, 10), (11, 7), 0.0, 1.0),
            ((10, 8), (8, 11), 0.0, 0.0),  # opens exactly at the first close
            ((10, 8), (7, 10), 0.0, 0.0),  # closes exactly at the first open
            ((9, 9), (7, 11), 0.0, 0.0),  # first candle neither colour
            ((10, 8), (7, INF), 0.0, 0.0),
            ((NAN, 8), (7, 11), 0.0, 0.0),
            ((10, 8), (7, 9), 0.0, 0.0),  # does not cover the first body
        ],
    )
    def test_pairs(self, first, second, bullish, bearish):
        opens = np.array([first[0], second[0]], float)
        closes = np.array([first[1], second[1]], float)
        hl = np.zeros(2)
        assert velmora.bullish_engulfing(opens, hl, hl, closes)[1] == bullish
        assert velmora.bearish_engulfing(opens, hl, hl, closes)[1] == bearish

    def test_infinite_value_suppresses_only_its_pairs(self):
        opens = np.array([10, 7, 12, INF, 12, 9], float)
        closes = np.array([8, 11, 10, 11, 10, 13], float)
        hl = np.zeros(6)
        # pairs (0,1) and (4,5) engulf; (2,3) and (3,4) hold the infinite open.
        assert marks(velmora.bullish_engulfing(opens, hl, hl, closes)) == {1: 1.0, 5: 1.0}

    def test_single_bar(self):
        np.testing.assert_array_equal(velmora.bullish_engulfing([1.0], [1.0], [1.0], [2.0]), [0.0])


# ---------------------------------------------------------------------------
# The common road of the detector functions

OHLC_FUNCTIONS = [
    ("cup_and_handle", 3),
    ("double_bottom", 3),
    ("double_top", 3),
    ("elliott_wave", 6),
    ("bullish_engulfing", 0),
    ("bearish_engulfing", 0),
    ("flags_pennants", 3),
    ("head_and_shoulders", 3),
    ("stars", 2),
    ("triangles", 3),
    ("wedges", 3),
]


class TestRoad:
    @pytest.mark.parametrize("name, options", OHLC_FUNCTIONS)
    @pytest.mark.parametrize(
        "arrays, message",
        [
            (([], [1.0], [1.0], [1.0]), "opens must not be empty"),
            (([1.0], [], [1.0], [1.0]), "highs must not be empty"),
            (([1.0], [1.0, 2.0], [1.0], [1.0]), "highs has length 2, expected 1"),
            (([1.0], [1.0], [1.0], [1.0, 2.0]), "closes has length 2, expected 1"),
            (([1.0, 2.0], [1.0, 2.0], [1.0], [1.0]), "lows has length 1, expected 2"),
        ],
    )
    def test_validation(self, name, options, arrays, message):
        with pytest.raises(ValueError, match=f"^{message}$"):
            getattr(velmora, name)(*arrays, *([None] * options))

    @pytest.mark.parametrize("name, options", OHLC_FUNCTIONS)
    def test_result_shape_and_dtype(self, name, options):
        x = np.linspace(1.0, 2.0, 30)
        out = getattr(velmora, name)(x, x + 0.1, x - 0.1, x, *([None] * options))
        assert out.dtype == np.float64 and out.shape == (30,)
        assert not np.isnan(out).any()

    @pytest.mark.parametrize(
        "name",
        ["cup_and_handle", "double_top", "double_bottom", "head_and_shoulders", "elliott_wave", "flags_pennants",
         "stars", "triangles"],
    )
    def test_options_are_required(self, name):
        with pytest.raises(TypeError, match="missing"):
            getattr(velmora, name)([1.0], [1.0], [1.0], [1.0])

    def test_optional_parameters_may_be_omitted(self):
        x = [1.0, 2.0, 3.0]
        assert velmora.wedges(x, x, x, x).shape == (3,)
        assert velmora.break_of_structure(x, x, x).shape == (3,)
        assert velmora.power_of_three(x, x, x).shape == (3,)

    @pytest.mark.parametrize(
        "call, exc, note",
        [
            (lambda: velmora.double_top([1.0], [1.0], [1.0], [1.0], "x", None, None), TypeError, "tolerance"),
            (lambda: velmora.double_top([1.0], [1.0], [1.0], [1.0], None, -1, None), OverflowError, "min_separation"),
            (lambda: velmora.cup_and_handle([1.0], None, [1.0], [1.0], None, None, None), TypeError, "highs"),
            (lambda: velmora.stars([1.0], [1.0], [1.0], [1.0], None, []), TypeError, "gap_threshold"),
            (lambda: velmora.power_of_three([1.0], [1.0], [1.0], manipulation_bars=2**32), OverflowError,
             "manipulation_bars"),
        ],
    )
    def test_conversion_errors_carry_the_note(self, call, exc, note):
        with pytest.raises(exc) as info:
            call()
        assert f"while processing '{note}'" in info.value.__notes__

    @pytest.mark.parametrize(
        "call",
        [
            lambda x: velmora.double_top(x, x, x, x, None, U32_MAX, U32_MAX),
            lambda x: velmora.head_and_shoulders(x, x, x, x, U32_MAX, None, None),
            lambda x: velmora.elliott_wave(x, x, x, x, None, None, None, U32_MAX, U32_MAX, None),
            lambda x: velmora.break_of_structure(x, x, x, U32_MAX, "either", U32_MAX),
            lambda x: velmora.triangles(x, x, x, x, U32_MAX, None, None),
            lambda x: velmora.wedges(x, x, x, x, U32_MAX, None, U32_MAX),
        ],
    )
    def test_huge_options_give_zeros(self, call):
        x = np.sin(np.arange(200) / 3.0) + 10.0
        out = call(x)
        assert out.shape == (200,) and not out.any()
