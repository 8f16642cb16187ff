"""Momentum indicators: RSI, stochastic, Williams %R, ultimate oscillator,
MACD, Larsson lines, Ichimoku, percentage price/volume oscillators, KST,
momentum index, rate of change, Qstick, awesome and Chaikin oscillators."""
import functools
import math

import numpy as np
import pytest

import velmora

import helpers
from helpers import raises, same

NAN = float("nan")
INF = float("inf")
BIG = 4294967295
NO_LOSS = 99.00990099009901


# The random data of this module: seed 11 unless a test names another; highs
# and lows from the next seed, 0.1 to 2 away from the closes.
noisy = functools.partial(helpers.noisy, seed=11)
bars = functools.partial(helpers.noisy_bars, seed=11, width=(0.1, 2.0), separate_band=True)


def ref_sma(x, p):
    out = [NAN] * len(x)
    if p == 0 or p > len(x):
        return out
    s, nans = 0.0, 0
    for i, v in enumerate(x):
        if math.isnan(v):
            nans += 1
        else:
            s += v
        if i >= p:
            if math.isnan(x[i - p]):
                nans -= 1
            else:
                s -= x[i - p]
        if i >= p - 1 and nans == 0:
            out[i] = s / p
    return out


def ref_ema(x, p):
    out = ref_sma(x, p)
    if len(x) > p:
        a = 2.0 / (p + 1)
        b = 1.0 - a
        for i in range(p - 1, len(x) - 1):
            out[i + 1] = out[i] * b + x[i + 1] * a
    return out


# ---------------------------------------------------------------------------
# RSI

class TestRsi:
    @pytest.mark.parametrize(
        "values, period, want",
        [
            ([1, 2, 3, 2, 3], 2, [NAN, NO_LOSS, NO_LOSS, 50, 75]),
            ([1, 2, 1, 2, 1, 2], 2, [NAN, 75, 37.5, 68.75, 34.375, 67.1875]),
            # exactly p values: nothing; p + 1 values: first value at p - 1
            ([1, 2, 3], 3, [NAN] * 3),
            ([3, 2, 1, 0], 3, [NAN, NAN, 0, 0]),
            ([5, 5, 5, 5], 2, [NAN, NO_LOSS, NO_LOSS, NO_LOSS]),
            ([1, 2, 3, 4], 2, [NAN, NO_LOSS, NO_LOSS, NO_LOSS]),
            ([1, 2, 3, 4], 1, [NAN] * 4),
        ],
    )
    def test_hand_computed(self, values, period, want):
        same(velmora.rsi(values, {"period": period}), want)

    def test_nan_change_counts_as_no_move(self):
        out = velmora.rsi([1, 2, NAN, 2, 1, 2], {"period": 2})
        assert np.isfinite(out[1:]).all()
        # changes: +1, 0, 0, -1, +1 -> G/L smoothing by hand
        g, l = 0.5, 0.0
        want = [NAN]
        for gain, loss in [(1, 0), (0, 0), (0, 0), (0, 1), (1, 0)]:
            g, l = g * 0.5 + gain * 0.5, l * 0.5 + loss * 0.5
            want.append(NO_LOSS if l == 0 else 100 - 100 / (g / l + 1))
        same(out, want)

    def test_defaults_and_zero_forms(self):
        x = noisy(40)
        default = velmora.rsi(x)
        same(velmora.rsi(x, {}), default)
        same(velmora.rsi(x, {"period": 14}), default)
        assert np.isnan(default[:13]).all() and np.isfinite(default[13:]).all()
        raises(velmora.rsi, x, {"period": 0}, match="period must be greater than zero")
        same(velmora.rsi(x, [0]), [NAN] * 40)

    def test_matches_reference_loop(self):
        x = noisy(300)
        p = 9
        gains = [0.0] + [max(b - a, 0.0) for a, b in zip(x, x[1:])]
        losses = [0.0] + [max(a - b, 0.0) for a, b in zip(x, x[1:])]
        g = sum(gains[1 : p + 1]) / p
        l = sum(losses[1 : p + 1]) / p
        want = [NAN] * (p - 1)
        for i in range(p - 1, len(x)):
            g = g * (1 - 1 / p) + gains[i] / p
            l = l * (1 - 1 / p) + losses[i] / p
            want.append(100 - 100 / (g / l + 1))
        np.testing.assert_allclose(velmora.rsi(x, {"period": p}), want, rtol=1e-12)


# ---------------------------------------------------------------------------
# Stochastic oscillator and Williams %R

class TestStochasticAndWilliams:
    def test_stochastic_fixture(self):
        out = velmora.stochastic_oscillator([2, 3, 4], [1, 1, 2], [1.5, 2, 3.5], {"k_period": 2, "d_period": 2})
        assert list(out) == ["d", "k"]
        k2 = 2.5 / 3 * 100
        same(out["k"], [NAN, 50, k2])
        same(out["d"], [NAN, NAN, (50 + k2) / 2])

    def test_williams_fixture(self):
        same(velmora.williams_r([10, 12, 11], [8, 9, 7], [9, 11, 8], {"period": 3}), [-50, -25, -80])

    def test_flat_range(self):
        c = [5.0] * 20
        out = velmora.stochastic_oscillator(c, c, c)
        assert np.isnan(out["k"]).all() and np.isnan(out["d"]).all()
        same(velmora.williams_r(c, c, c), [0.0] * 20)

    def test_short_series(self):
        h, l, c = bars(10)
        out = velmora.stochastic_oscillator(h, l, c)
        assert len(out["k"]) == 10 and np.isnan(out["k"]).all() and np.isnan(out["d"]).all()
        assert np.isfinite(velmora.williams_r(h, l, c)).all()

    def test_stochastic_zero_periods(self):
        h, l, c = bars(40)
        default = velmora.stochastic_oscillator(h, l, c)
        for cfg in ([0, 0], [None, None], {"kPeriod": None}, {}):
            out = velmora.stochastic_oscillator(h, l, c, cfg)
            same(out["k"], default["k"])
            same(out["d"], default["d"])
        assert np.isnan(default["d"][:15]).all() and np.isfinite(default["d"][15:]).all()
        for cfg, name in [({"k_period": 0}, "k_period"), ({"kPeriod": 0}, "k_period"),
                          ({"dPeriod": 0, "kPeriod": 0}, "k_period"), ({"d_period": 0}, "d_period")]:
            raises(velmora.stochastic_oscillator, h, l, c, cfg, match=f"{name} must be greater than zero")

    def test_williams_zero_period_is_computation_error(self):
        h, l, c = bars(5)
        for cfg in ({"period": 0}, [0]):
            raises(velmora.williams_r, h, l, c, cfg, match="Period must be greater than 0, got 0")

    def test_stochastic_matches_reference_loop(self):
        h, l, c = bars(300)
        kp, dp = 14, 3
        k = [NAN] * 300
        for i in range(kp - 1, 300):
            hh, ll = max(h[i - kp + 1 : i + 1]), min(l[i - kp + 1 : i + 1])
            k[i] = (c[i] - ll) / (hh - ll) * 100
        out = velmora.stochastic_oscillator(h, l, c)
        same(out["k"], k)
        d = [NAN] * (kp - 1) + ref_sma(k[kp - 1 :], dp)
        same(out["d"], d)

    def test_williams_partial_windows(self):
        h, l, c = bars(50)
        want = []
        for i in range(50):
            s = max(0, i - 13)
            hh, ll = max(h[s : i + 1]), min(l[s : i + 1])
            want.append((hh - c[i]) / (hh - ll) * -100)
        same(velmora.williams_r(h, l, c), want)


# ---------------------------------------------------------------------------
# Ultimate oscillator

class TestUltimate:
    def test_fixture(self):
        same(velmora.ultimate_oscillator([3, 4, 5], [1, 2, 3], [2, 3, 4], [1, 2, 3]), [NAN, NAN, 50])

    def test_true_low_uses_previous_close(self):
        # bar 1: previous close 9 below low 10 -> BP = 11 - 9 = 2, TR = 12 - 9 = 3
        out = velmora.uo([10, 12], [8, 10], [9, 11], {"period1": 1, "period2": 1, "period3": 1})
        same(out, [(4 * 0.5 + 2 * 0.5 + 0.5) * 100 / 7, (4 * (2 / 3) + 2 * (2 / 3) + 2 / 3) * 100 / 7])

    def test_constant_series(self):
        c = [7.0] * 30
        same(velmora.uo(c, c, c), [NAN] * 27 + [0.0] * 3)

    def test_window_of_zero_true_ranges_after_movement_is_zero(self):
        # Bars 4..7 are flat at the last close: every true range there is
        # exactly 0, yet the running sums kept remainders of the ranges that
        # left and the ratio of remainders gave 96.66, 98.98, 100, 100.
        c = [1.0, 1.2, 1.9, 3.2] + [3.2] * 4
        h = [x + 0.1 for x in c[:4]] + c[4:]
        l = [x - 0.1 for x in c[:4]] + c[4:]
        out = velmora.uo(h, l, c, [1, 2, 3])
        # Bar 4: only the 2- and 3-bar windows hold a range (bar 3: BP 1.3,
        # TR 1.4; bar 2: BP 0.7, TR 0.8); bar 5: only the 3-bar window.
        want = [(2 * 1.3 / 1.4 + 2.0 / 2.2) * 100 / 7, (1.3 / 1.4) * 100 / 7]
        np.testing.assert_allclose(out[4:6], want, rtol=1e-12)
        same(out[6:], [0.0, 0.0])
        same(velmora.uo(h, l, c, [1, 1, 1])[4:], [0.0] * 4)

    @pytest.mark.parametrize("n, first", [(28, 27), (27, None)])
    def test_default_warmup(self, n, first):
        h, l, c = bars(n)
        out = velmora.ultimate_oscillator(h, l, c)
        defined = np.flatnonzero(~np.isnan(out))
        assert list(defined) == ([] if first is None else [first])

    def test_aliases_and_config(self):
        h, l, c = bars(60)
        same(velmora.uo(h, l, c), velmora.ultimate_oscillator(h, l, c))
        same(velmora.uo(h, l, c, {"period3": 5}), velmora.uo(h, l, c, [7, 14, 5]))
        raises(velmora.uo, h, l, c, {"period2": 0}, match="period2 must be greater than zero")
        same(velmora.uo(h, l, c, [0, 14, 28]), [NAN] * 60)
        with pytest.raises(TypeError, match="uo"):
            velmora.uo(h, l)
        with pytest.raises(TypeError, match="ultimate_oscillator"):
            velmora.ultimate_oscillator(h, l)

    def test_matches_reference(self):
        h, l, c = bars(300)
        tl = [min(l[0], c[0])] + [min(l[i], c[i - 1]) for i in range(1, 300)]
        bp = [c[i] - tl[i] for i in range(300)]
        tr = [h[0] - l[0]] + [max(h[i] - l[i], h[i] - c[i - 1], c[i - 1] - l[i]) for i in range(1, 300)]
        avgs = [np.array(ref_sma(bp, p)) / np.array(ref_sma(tr, p)) for p in (5, 10, 20)]
        want = (4 * avgs[0] + 2 * avgs[1] + avgs[2]) * 100 / 7
        np.testing.assert_allclose(velmora.uo(h, l, c, [5, 10, 20]), want, rtol=1e-12)


# ---------------------------------------------------------------------------
# MACD

class TestMacd:
    def test_fixture(self):
        x = [1.0, 3.0, 2.0, 5.0, 4.0, 6.0]
        out = velmora.macd(x, [2, 3, 2])
        assert list(out) == ["histogram", "macd", "signal"]
        line = [f - s if not (math.isnan(f) or math.isnan(s)) else NAN for f, s in zip(ref_ema(x, 2), ref_ema(x, 3))]
        same(out["macd"], line)
        signal = [NAN, NAN] + ref_ema(line[2:], 2)
        same(out["signal"], signal)
        np.testing.assert_allclose(out["macd"][2:], [0, 0.5, 0.25, 0.458333333333], atol=1e-12)
        np.testing.assert_allclose(out["signal"][3:], [0.25, 0.25, 0.388888888889], atol=1e-12)
        np.testing.assert_allclose(out["histogram"][3:], [0.25, 0, 0.069444444444], atol=1e-12)

    @pytest.mark.parametrize("n, signal_values", [(34, 1), (33, 0), (20, 0)])
    def test_default_warmup(self, n, signal_values):
        out = velmora.macd(noisy(n))
        line_values = max(0, n - 25)
        assert np.isfinite(out["macd"]).sum() == line_values
        assert np.isnan(out["macd"][: min(n, 25)]).all()
        assert np.isfinite(out["signal"]).sum() == signal_values
        assert np.isfinite(out["histogram"]).sum() == signal_values

    def test_fast_longer_than_slow(self):
        x = noisy(40)
        out = velmora.macd(x, {"fastPeriod": 30, "slowPeriod": 10})
        want = np.array(ref_ema(list(x), 30)) - np.array(ref_ema(list(x), 10))
        same(out["macd"], want)
        assert np.isnan(out["macd"][:29]).all()

    @pytest.mark.parametrize("cfg", [{"fastPeriod": 0}, {"signal_period": 0}, [12, 0, 9]])
    def test_zero_period(self, cfg):
        raises(velmora.macd, noisy(30), cfg, match="Period must be greater than 0, got 0")

    @pytest.mark.parametrize("bad", [NAN, INF, -INF])
    def test_non_finite_anywhere(self, bad):
        x = list(noisy(40))
        x[0] = bad
        raises(velmora.macd, x, match="Input contains a non-finite value (NaN or Infinity)")
        # the period check comes first
        raises(velmora.macd, x, [0, 1, 1], match="Period must be greater than 0, got 0")

    # The check runs chunk by chunk (480 bars) along the one pass: a bad value
    # in any chunk, at its edges or inside it, refuses the input, in a single
    # chunk and in many.
    @pytest.mark.parametrize("bad", [NAN, INF])
    @pytest.mark.parametrize(
        "n, at",
        [(40, 0), (40, 20), (40, 39), (480, 479), (481, 480),
         *((5000, i) for i in (0, 479, 480, 481, 959, 960, 961, 1439, 1440, 2500, 4095, 4096, 4800, 4999))],
    )
    def test_non_finite_in_any_chunk(self, n, at, bad):
        x = noisy(n)
        x[at] = bad
        raises(velmora.macd, x, match="Input contains a non-finite value (NaN or Infinity)")
        raises(velmora.macd, list(x), [3, 5, 2], match="Input contains a non-finite value (NaN or Infinity)")


# ---------------------------------------------------------------------------
# Larsson lines

class TestLarsson:
    def test_warmup_lengths(self):
        for n, v1_first, v2_first in [(14, None, None), (20, 14, None), (35, 14, 28)]:
            h, l, _ = bars(n)
            out = velmora.larsson(h, l)
            assert list(out) == ["signal", "v1", "v2"]
            assert list(np.flatnonzero(~np.isnan(out["v1"]))) == ([] if v1_first is None else list(range(v1_first, n)))
            assert list(np.flatnonzero(~np.isnan(out["v2"]))) == ([] if v2_first is None else list(range(v2_first, n)))
            assert (out["signal"][:28] == 0).all()

    @pytest.mark.parametrize("mid, state", [(np.arange(60.0, 0.0, -1.0), 2.0), (np.arange(1.0, 61.0), 0.0),
                                            (np.full(60, 3.0), 0.0)])
    def test_trends(self, mid, state):
        out = velmora.larsson(mid, mid)
        same(out["signal"], [0.0] * 28 + [state] * 32)

    def test_fixture_values(self):
        m = list(np.arange(1.0, 41.0))
        out = velmora.larsson(m, m)
        v1 = sum(m[:15]) / 15
        assert out["v1"][14] == v1
        assert out["v1"][15] == (v1 * 14 + m[15]) / 15
        assert out["v2"][28] == sum(m[:29]) / 29

    def test_states_match_reference(self):
        h, l, _ = bars(300, seed=3)
        m = list((h + l) * 0.5)

        def smma(p):
            out = [NAN] * (p - 1) + [sum(m[:p]) / p]
            for x in m[p:]:
                out.append((out[-1] * (p - 1) + x) / p)
            return out

        a15, a19, a25, a29 = smma(15), smma(19), smma(25), smma(29)
        states = [0.0] * 28
        for i in range(28, 300):
            x, y, z = a15[i] < a29[i], a15[i] < a19[i], a25[i] < a29[i]
            states.append(1.0 if (y != x or z != x) else 2.0 if x else 0.0)
        out = velmora.larsson(h, l)
        same(out["signal"], states)
        same(out["v1"], a15)
        same(out["v2"], a29)
        assert {0.0, 1.0, 2.0} <= set(states[28:])

    def test_nan_high_ends_the_states(self):
        m = np.arange(60.0, 0.0, -1.0)
        h = m.copy()
        h[33] = NAN
        out = velmora.larsson(h, m)
        same(out["signal"], [0.0] * 28 + [2.0] * 5 + [0.0] * 27)
        assert np.isnan(out["v1"][33:]).all()


# ---------------------------------------------------------------------------
# Ichimoku

class TestIchimoku:
    def test_fixture(self):
        out = velmora.ichimoku_cloud([10, 11, 12, 13], [8, 9, 10, 11], [9, 10, 11, 12], {"short": 2, "medium": 2,
                                                                                         "long": 3, "close": 1})
        assert list(out) == ["kijun", "lagging_span", "ssa", "ssb", "tenkan"]
        same(out["tenkan"], [0, 9.5, 10.5, 11.5])
        same(out["kijun"], [0, 9.5, 10.5, 11.5])
        same(out["ssa"], [0, 0, 0, 9.5, 10.5, 11.5])
        same(out["ssb"], [0, 0, 0, 0, 10, 11])
        same(out["lagging_span"], [10, 11, 12, 0])

    def test_one_bar_defaults(self):
        out = velmora.ichimoku([5], [4], [4.5])
        same(out["tenkan"], [0])
        same(out["kijun"], [0])
        same(out["ssa"], [0] * 27)
        same(out["ssb"], [0] * 27)
        same(out["lagging_span"], [0])

    def test_default_layout(self):
        h, l, c = bars(100)
        out = velmora.ichimoku(h, l, c)
        assert (out["tenkan"][:8] == 0).all() and (out["tenkan"][8:] != 0).all()
        assert (out["ssa"][:51] == 0).all() and (out["ssa"][51:] != 0).all()
        assert (out["ssb"][:77] == 0).all() and (out["ssb"][77:] != 0).all()
        assert len(out["ssa"]) == len(out["ssb"]) == 126
        same(out["lagging_span"], list(c[26:]) + [0] * 26)
        i = 60
        assert out["kijun"][i] == (max(h[i - 25 : i + 1]) + min(l[i - 25 : i + 1])) * 0.5

    def test_span_a_starts_where_both_lines_have_values(self):
        # short 3 > medium 2: kijun has values from bar 1, tenkan from bar 2.
        # Span A (shifted by medium 2) is 0 until bar 2, not (9.5 + 0) / 2.
        h = [10, 11, 12, 13, 14, 15]
        l = [8, 9, 10, 11, 12, 13]
        out = velmora.ichimoku(h, l, [9] * 6, {"short": 3, "medium": 2, "long": 1, "close": 1})
        same(out["tenkan"], [0, 0, 10, 11, 12, 13])
        same(out["kijun"], [0, 9.5, 10.5, 11.5, 12.5, 13.5])
        same(out["ssa"], [0, 0] + [0, 0, 10.25, 11.25, 12.25, 13.25])

    @pytest.mark.parametrize("name", ["ichimoku", "ichimoku_cloud"])
    @pytest.mark.parametrize("short, medium", [(9, 26), (26, 9), (5, 5), (1, 7), (7, 1), (30, 2), (2, 60), (60, 2)])
    def test_span_a_in_the_price_range_for_every_order_of_the_windows(self, name, short, medium):
        h, l, c = bars(80)
        out = getattr(velmora, name)(h, l, c, {"short": short, "medium": medium, "long": 3, "close": 1})
        first = max(short, medium) - 1  # the first bar where both windows are full
        ssa = out["ssa"][medium:]
        if first >= 80:
            same(ssa, [0] * 80)
            return
        same(ssa[:first], [0] * first)
        same(ssa[first:], (out["tenkan"][first:] + out["kijun"][first:]) * 0.5)
        assert (ssa[first:] >= min(l)).all() and (ssa[first:] <= max(h)).all()

    def test_zero_base_line_leaves_span_a_zero(self):
        out = velmora.ichimoku([1.0] * 5, [-1.0] * 5, [0.0] * 5, [2, 2, 2, 1])
        same(out["kijun"], [0] * 5)
        same(out["ssa"], [0] * 7)

    def test_nan_windows(self):
        out = velmora.ichimoku([NAN, NAN, 5], [1, 2, 3], [1, 2, 3], [2, 2, 2, 0])
        # highs all NaN: -inf + 1 -> -inf, shown as NaN; one NaN among others is ignored
        same(out["tenkan"], [0, NAN, (5 + 2) * 0.5])
        same(out["lagging_span"], [1, 2, 3])

    def test_zero_windows_in_array_form(self):
        h, l, c = bars(6)
        out = velmora.ichimoku(h, l, c, [0, 0, 0, 0])
        same(out["tenkan"], [0] * 6)
        same(out["kijun"], [0] * 6)
        same(out["ssa"], [0] * 6)
        same(out["ssb"], [NAN] * 6)
        same(out["lagging_span"], c)

    @pytest.mark.parametrize(
        "cfg, message",
        [
            ({"short": 0, "medium": 0}, "short must be greater than zero"),
            ({"close": 0}, "close must be greater than zero"),
            ({"long": -1}, "invalid config: invalid value: integer `-1`, expected u32"),
            ({"short": 0.0}, "invalid config: invalid type: floating point `0.0`, expected u32"),
            ([9, 26], "invalid config: invalid length 2, expected struct IchimokuCloudConfig with 4 elements"),
        ],
    )
    def test_config_errors(self, cfg, message):
        h, l, c = bars(10)
        raises(velmora.ichimoku_cloud, h, l, c, cfg, match=message)
        raises(velmora.ichimoku, h, l, c, cfg, match=message)

    def test_long_shift_is_not_materialised_in_the_core(self):
        h, l, c = bars(3)
        out = velmora.ichimoku(h, l, c, {"medium": 100000, "long": 2})
        assert len(out["ssa"]) == len(out["ssb"]) == 100003
        same(out["ssa"], [0] * 100003)
        assert (out["ssb"][:100001] == 0).all()
        same(out["ssb"][100001:], [(max(h[i - 1 : i + 1]) + min(l[i - 1 : i + 1])) * 0.5 for i in (1, 2)])

    def test_huge_shift_is_an_answer_or_memory_error(self):
        h, l, c = bars(3)
        try:
            out = velmora.ichimoku(h, l, c, {"medium": BIG})
        except MemoryError:
            return
        assert len(out["ssa"]) == BIG + 3


# ---------------------------------------------------------------------------
# Percentage price and volume oscillators

class TestPercentageOscillators:
    def test_single_value(self):
        out = velmora.percentage_price_oscillator([5.0])
        assert list(out) == ["histogram", "ppo_result", "signal"]
        for v in out.values():
            same(v, [NAN])
        out = velmora.pvo([5.0])
        assert list(out) == ["histogram", "pvo_result", "signal_period"]

    @pytest.mark.parametrize("n, defined", [(34, 1), (33, 0)])
    def test_default_warmup(self, n, defined):
        x = noisy(n)
        for fn, line_key, signal_key in [(velmora.percentage_price_oscillator, "ppo_result", "signal"),
                                         (velmora.pvo, "pvo_result", "signal_period")]:
            out = fn(x)
            assert list(np.flatnonzero(~np.isnan(out[line_key]))) == list(range(25, n))
            assert np.isfinite(out[signal_key]).sum() == defined
            assert np.isfinite(out["histogram"]).sum() == defined

    def test_line_formula(self):
        x = list(noisy(60))
        out = velmora.percentage_price_oscillator(x, [3, 7, 4])
        f, s = ref_ema(x, 3), ref_ema(x, 7)
        line = [NAN if i < 6 else (f[i] - s[i]) / s[i] * 100 for i in range(60)]
        same(out["ppo_result"], line)
        same(out["signal"], [NAN] * 6 + ref_ema(line[6:], 4))
        same(velmora.pvo(x, [3, 7, 4])["pvo_result"], line)

    def test_zero_slow_average(self):
        z = [0.0] * 40
        for fn, key, sig in [(velmora.percentage_price_oscillator, "ppo_result", "signal"),
                             (velmora.pvo, "pvo_result", "signal_period")]:
            out = fn(z)
            same(out[key], [NAN] * 25 + [0.0] * 15)
            same(out[sig], [NAN] * 33 + [0.0] * 7)
        cfg = {"fastPeriod": 30, "slowPeriod": 10}
        same(velmora.pvo(z, cfg)["pvo_result"], [NAN] * 9 + [0.0] * 31)
        same(velmora.percentage_price_oscillator(z, cfg)["ppo_result"], [NAN] * 29 + [0.0] * 11)

    def test_config_forms_and_alias(self):
        x = noisy(50)
        assert velmora.pvo(x, {}).keys() == velmora.pvo(x).keys()
        same(velmora.pvo(x, {})["pvo_result"], velmora.pvo(x)["pvo_result"])
        a = velmora.percentage_price_oscillator(x, {"fast_period": 5})
        b = velmora.percentage_price_oscillator(x, {"fastPeriod": 5})
        same(a["signal"], b["signal"])
        p, q = velmora.pvo(x, [5, 9, 3]), velmora.percentage_volume_oscillator(x, [5, 9, 3])
        for k in p:
            same(p[k], q[k])

    @pytest.mark.parametrize(
        "cfg, pvo_message, ppo_message",
        [
            ({"slowPeriod": 0}, "slow_period must be greater than zero", "Period must be greater than 0, got 0"),
            ({"fastPeriod": 0, "foo": 1}, "fast_period must be greater than zero",
             "invalid config: unknown field `foo`, expected one of `fastPeriod`, `slowPeriod`, `signalPeriod`"),
            ({"signal_period": 0, "slow_period": 0}, "slow_period must be greater than zero",
             "Period must be greater than 0, got 0"),
            ([1, 2], "invalid config: invalid length 2, expected struct PercentageVolumeOscillatorConfig with 3 elements",
             "invalid config: invalid length 2, expected struct PercentagePriceOscillatorConfig with 3 elements"),
        ],
    )
    def test_config_errors(self, cfg, pvo_message, ppo_message):
        x = noisy(10)
        raises(velmora.pvo, x, cfg, match=pvo_message)
        raises(velmora.percentage_volume_oscillator, x, cfg, match=pvo_message)
        raises(velmora.percentage_price_oscillator, x, cfg, match=ppo_message)

    def test_zero_periods_in_volume_array_form_give_nan(self):
        x = noisy(40)
        raises(velmora.percentage_price_oscillator, x, [0, 26, 9], match="Period must be greater than 0, got 0")
        for cfg in ([0, 26, 9], [12, 0, 9], [0, 0, 0]):
            out = velmora.pvo(x, cfg)
            assert np.isnan(out["pvo_result"]).all()
            assert np.isnan(out["signal_period"]).all() and np.isnan(out["histogram"]).all()
        out = velmora.pvo(x, [12, 26, 0])
        assert np.isfinite(out["pvo_result"][25:]).all()
        assert np.isnan(out["signal_period"]).all()


# ---------------------------------------------------------------------------
# Know Sure Thing

class TestKst:
    def test_constant_prices(self):
        out = velmora.kst([50.0] * 60)
        assert list(out) == ["kst", "signal"]
        same(out["kst"], [NAN] * 44 + [0.0] * 16)
        same(out["signal"], [NAN] * 52 + [0.0] * 8)

    @pytest.mark.parametrize("n", [44, 52])
    def test_short_inputs(self, n):
        out = velmora.kst(noisy(n))
        assert np.isnan(out["signal"]).all()
        assert np.isnan(out["kst"]).all() == (n < 45)

    def test_sum_of_smoothed_rates(self):
        x = list(noisy(120))
        out = velmora.kst(x, [2, 3, 5, 7, 2, 3, 4, 5, 3])

        def roc(n):
            return [NAN] * n + [(x[i] - x[i - n]) / abs(x[i - n]) * 100 for i in range(n, len(x))]

        a = [ref_sma(roc(n), w) for n, w in [(2, 2), (3, 3), (5, 4), (7, 5)]]
        line = [a[0][i] + a[1][i] + a[2][i] + a[3][i] for i in range(120)]
        same(out["kst"], line)
        same(out["signal"], ref_sma(line, 3))

    def test_zero_price_leaves_a_gap(self):
        x = list(noisy(130) + 50)
        x[60] = 0.0
        k = velmora.kst(x)["kst"]
        assert np.isfinite(k[44:70]).all()
        assert np.isnan(k[70:105]).all()
        assert np.isfinite(k[105:]).all()

    def test_negative_prices_use_magnitude(self):
        ones = [1] * 9
        out = velmora.kst([-10.0, -5.0, -10.0], ones)
        same(out["kst"], [NAN, 200.0, -400.0])

    def test_infinite_value_reaches_python_as_nan(self):
        out = velmora.kst([1.0, INF, 2.0], [1] * 9)
        same(out["kst"], [NAN, NAN, NAN])
        # the plain-series rate of change keeps infinities
        assert velmora.price_rate_of_change([0.0, 1.0], [1])[1] == INF

    def test_config(self):
        x = noisy(80)
        same(velmora.kst(x, {"roc1_period": 5})["kst"], velmora.kst(x, {"roc1Period": 5})["kst"])
        raises(velmora.kst, x, {"signalPeriod": 0}, match="signal_period must be greater than zero")
        raises(velmora.kst, x, {"sma4_period": 0, "roc2Period": 0}, match="roc2_period must be greater than zero")
        assert np.isnan(velmora.kst(x, [None] * 8 + [0])["signal"]).all()
        out = velmora.kst(x, [None] * 4 + [0] + [None] * 4)
        assert np.isnan(out["kst"]).all() and np.isnan(out["signal"]).all()
        same(velmora.kst(x, [0, 0, 0, 0, 1, 1, 1, 1, 1])["kst"], [0.0] * 80)
        for bad in ([1] * 8, [1] * 10):
            with pytest.raises(ValueError, match="invalid config: invalid length"):
                velmora.kst(x, bad)
        raises(velmora.kst, x, {"foo": 1}, match="invalid config: unknown field `foo`, expected one of `roc1Period`, "
               "`roc2Period`, `roc3Period`, `roc4Period`, `sma1Period`, `sma2Period`, `sma3Period`, `sma4Period`, "
               "`signalPeriod`")


# ---------------------------------------------------------------------------
# Momentum index, rate of change, Qstick

class TestSimpleMomentum:
    def test_momentum_index(self):
        x = noisy(14)
        same(velmora.momentum_index(x[:13]), [NAN] * 13)
        same(velmora.momentum_index(x), [NAN] * 13 + [x[13] - x[0]])
        same(velmora.momentum_index(x, {"period": 1}), [0.0] * 14)
        same(velmora.momentum_index([1, 4, 9, 16], [3]), [NAN, NAN, 8, 12])

    @pytest.mark.parametrize(
        "values, cfg, want",
        [
            ([100, 200, 50], {"period": 1}, [0, 100, -75]),
            ([100, 200, 50, 150], None, [0, 0, 0, 50]),
            ([0, 1, 2, 3], [1], [0, INF, 100, 50]),
            ([0, 0, 2], [1], [0, NAN, INF]),
            ([1, 2, 3], [3], [0, 0, 0]),
            ([1, 2, 3], [BIG], [0, 0, 0]),
        ],
    )
    def test_rate_of_change(self, values, cfg, want):
        same(velmora.price_rate_of_change(values, cfg), want)

    @pytest.mark.parametrize("cfg", [{"period": 0}, [0]])
    def test_rate_of_change_zero_period(self, cfg):
        raises(velmora.price_rate_of_change, [1.0, 2.0], cfg, match="Period must be greater than 0, got 0")

    def test_qstick(self):
        same(velmora.qstick([1, 2, 3], [2, 2, 2], {"period": 2}), [NAN, 0.5, -0.5])
        raises(velmora.qstick, [1, 2, 3], [2, 2], match="closes has length 2, expected 3")
        raises(velmora.qstick, [1.0], [1.0], {"period": 0}, match="period must be greater than zero")

    @pytest.mark.parametrize("fn", [velmora.momentum_index, velmora.qstick])
    def test_array_zero_period_is_all_nan(self, fn):
        args = ([1.0, 2.0, 3.0],) if fn is velmora.momentum_index else ([1.0, 2.0, 3.0], [2.0, 2.0, 2.0])
        same(fn(*args, [0]), [NAN] * 3)
        raises(fn, *args, {"period": 0}, match="period must be greater than zero")
        raises(fn, *args, {"Period": 14}, match="invalid config: unknown field `Period`, expected `period`")


# ---------------------------------------------------------------------------
# Awesome and Chaikin oscillators

class TestAwesomeAndChaikin:
    def test_awesome_warmups(self):
        h, l, _ = bars(40)
        assert list(np.flatnonzero(~np.isnan(velmora.awesome_oscillator(h, l)))) == list(range(33, 40))
        out = velmora.awesome_oscillator(h, l, {"fastPeriod": 2, "slowPeriod": 3})
        m = list((h + l) * 0.5)
        same(out, np.array(ref_sma(m, 2)) - np.array(ref_sma(m, 3)))
        out = velmora.awesome_oscillator(h, l, {"fast_period": 40, "slow_period": 34})
        assert list(np.flatnonzero(~np.isnan(out))) == [39]
        same(velmora.awesome_oscillator(h, l, {"slowPeriod": None}), velmora.awesome_oscillator(h, l))

    def test_awesome_nan_spreads_over_both_windows(self):
        h, l, _ = bars(80)
        h[40] = NAN
        out = velmora.awesome_oscillator(h, l)
        assert np.isfinite(out[33:40]).all()
        assert np.isnan(out[40:74]).all()
        assert np.isfinite(out[74:]).all()

    @pytest.mark.parametrize("cfg", [{"slowPeriod": 0}, {"fast_period": 0}, [5, 0]])
    def test_awesome_zero_period(self, cfg):
        h, l, _ = bars(10)
        raises(velmora.awesome_oscillator, h, l, cfg, match="Period must be greater than 0, got 0")

    def test_chaikin_flat_bars(self):
        c = [3.0] * 12
        out = velmora.chaikin_oscillator(c, c, c, [100.0] * 12)
        assert list(out) == ["ad_result", "cmo_result"]
        same(out["ad_result"], [0.0] * 12)
        same(out["cmo_result"], [NAN] * 9 + [0.0] * 3)

    def test_chaikin_line(self):
        h, l, c = bars(50)
        v = np.linspace(1000, 2000, 50)
        out = velmora.cmo(h, l, c, v, [2, 5])
        ad, s = [], 0.0
        for i in range(50):
            s += ((c[i] - l[i]) - (h[i] - c[i])) / (h[i] - l[i]) * v[i]
            ad.append(s)
        same(out["ad_result"], ad)
        same(out["cmo_result"], [NAN] * 4 + [f - s for f, s in zip(ref_ema(ad, 2)[4:], ref_ema(ad, 5)[4:])])
        other = velmora.chaikin_oscillator(h, l, c, v, [2, 5])
        same(other["cmo_result"], out["cmo_result"])

    def test_chaikin_single_bar_and_config(self):
        out = velmora.chaikin_oscillator([2.0], [1.0], [2.0], [10.0])
        same(out["ad_result"], [10.0])
        same(out["cmo_result"], [NAN])
        h, l, c = bars(20)
        v = [1.0] * 20
        raises(velmora.chaikin_oscillator, h, l, c, v, {"fast_period": 0}, match="fast_period must be greater than zero")
        raises(velmora.cmo, h, l, c, v, {"fastPeriod": 0, "slowPeriod": 0}, match="fast_period must be greater than zero")
        raises(velmora.cmo, h, l, c, v, {"slowPeriod": 0}, match="slow_period must be greater than zero")

    @pytest.mark.parametrize("cfg", [[0, 10], [3, 0], [0, 0]])
    def test_chaikin_zero_period_in_array_form_is_nan(self, cfg):
        h, l, c = bars(20)
        out = velmora.chaikin_oscillator(h, l, c, [1.0] * 20, cfg)
        assert np.isfinite(out["ad_result"]).all()
        assert np.isnan(out["cmo_result"]).all()


# ---------------------------------------------------------------------------
# The common road

H, L, C = bars(30)
V = np.linspace(1000.0, 3000.0, 30)

SERIES_CALLS = [
    ("rsi", ["closings"]),
    ("macd", ["closes"]),
    ("kst", ["prices"]),
    ("momentum_index", ["prices"]),
    ("percentage_price_oscillator", ["prices"]),
    ("pvo", ["volumes"]),
    ("price_rate_of_change", ["values"]),
    ("qstick", ["opens", "closes"]),
    ("awesome_oscillator", ["highs", "lows"]),
    ("larsson", ["highs", "lows"]),
    ("stochastic_oscillator", ["highs", "lows", "closes"]),
    ("williams_r", ["highs", "lows", "closings"]),
    ("ultimate_oscillator", ["highs", "lows", "closings"]),
    ("ichimoku_cloud", ["highs", "lows", "closings"]),
    ("chaikin_oscillator", ["highs", "lows", "closings", "volumes"]),
    ("cmo", ["highs", "lows", "closings", "volumes"]),
]


class TestCommonRoad:
    @pytest.mark.parametrize("name, params", SERIES_CALLS)
    def test_empty_and_length_checks(self, name, params):
        fn = getattr(velmora, name)
        series = [list(H)] * len(params)
        empty = [list(s) for s in series]
        empty[-1] = []
        raises(fn, *empty, match=f"{params[-1]} must not be empty")
        if len(params) > 1:
            short = [list(s) for s in series]
            short[-1] = short[-1][:7]
            raises(fn, *short, match=f"{params[-1]} has length 7, expected 30")

    @pytest.mark.parametrize("name, params", [c for c in SERIES_CALLS if c[0] != "larsson"])
    def test_emptiness_before_config_and_config_type_at_extraction(self, name, params):
        fn = getattr(velmora, name)
        args = [[]] + [list(H)] * (len(params) - 1)
        raises(fn, *args, {"nonsense": 1}, match=f"{params[0]} must not be empty")
        with pytest.raises((TypeError, ValueError)) as e:
            fn(*args, object())
        assert "while processing 'config'" in getattr(e.value, "__notes__", [])

    @pytest.mark.parametrize("name, params", [c for c in SERIES_CALLS if c[0] != "larsson"])
    def test_none_and_empty_config_agree(self, name, params):
        fn = getattr(velmora, name)
        args = [H, L, C, V][: len(params)]
        a, b = fn(*args), fn(*args, {})
        if isinstance(a, dict):
            assert a.keys() == b.keys()
            for k in a:
                same(a[k], b[k])
        else:
            same(a, b)

    @pytest.mark.parametrize(
        "name, nfields",
        [("rsi", 1), ("macd", 3), ("kst", 9), ("momentum_index", 1), ("percentage_price_oscillator", 3),
         ("pvo", 3), ("price_rate_of_change", 1), ("qstick", 1), ("awesome_oscillator", 2),
         ("stochastic_oscillator", 2), ("williams_r", 1), ("ultimate_oscillator", 3), ("chaikin_oscillator", 2),
         ("ichimoku_cloud", 4)],
    )
    def test_huge_periods_do_not_crash(self, name, nfields):
        params = dict(SERIES_CALLS)[name]
        fn = getattr(velmora, name)
        args = [H, L, C, V][: len(params)]
        try:
            out = fn(*args, [BIG] * nfields)
        except MemoryError:
            assert name == "ichimoku_cloud"
            out = fn(*args, [BIG, 26, BIG, BIG])
        values = out.values() if isinstance(out, dict) else [out]
        for arr in values:
            assert arr.dtype == np.float64 and arr.ndim == 1
