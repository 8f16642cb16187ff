"""Volume indicators: accumulation/distribution, Chaikin money flow, the
running indices (OBV, VPT, NVI), force index, ease of movement, money flow
index, VWAP and anchored VWAP, volume profile and volume surge."""
import functools
import math

import numpy as np
import pytest

import velmora

from helpers import noisy_bars, raises, same as exact

NAN = float("nan")
BIG = 4294967295


# Random but well-formed bars (highs >= closes >= lows, positive volumes):
# seed 11 unless a test names another.
bars = functools.partial(noisy_bars, seed=11, volumes=(1e3, 1e4))


# Reference computations written out step by step in the documented order, so
# that results can be compared bit for bit.

def ref_multiplier(h, l, c):
    r = h - l
    return ((c - l) - (h - c)) / r if abs(r) > 1e-10 else 0.0


def ref_cmf(h, l, c, v, p):
    mfv = [ref_multiplier(h[i], l[i], c[i]) * v[i] for i in range(len(h))]
    out = []
    for j in range(len(h)):
        flow = vol = 0.0
        for i in range(max(0, j + 1 - p), j + 1):
            flow += mfv[i]
            vol += v[i]
        out.append(flow / vol if vol != 0.0 else 0.0)
    return out


def ref_moving_sum(values, p):
    out, s = [], 0.0
    for i, x in enumerate(values):
        s += x
        if i >= p:
            s -= values[i - p]
        out.append(s)
    return out


def ref_settled_sum(values, p):
    """The running sum, exactly 0 where the window holds no nonzero value
    (a NaN counts as nonzero; a NaN sum stays NaN)."""
    out = ref_moving_sum(values, p)
    for i, s in enumerate(out):
        window = values[i + 1 - min(p, i + 1) : i + 1] if p else []
        if not math.isnan(s) and all(x == 0.0 for x in window):
            out[i] = 0.0
    return out


def ref_mfi(h, l, c, v, p):
    tp = [(h[i] + l[i] + c[i]) / 3 for i in range(len(h))]
    pos, neg = [], []
    for i in range(len(h)):
        raw = tp[i] * v[i]
        rising = i == 0 or tp[i] >= tp[i - 1]
        pos.append(raw if rising else 0.0)
        neg.append(0.0 if rising else raw)
    out = []
    for ps, ns in zip(ref_settled_sum(pos, p), ref_settled_sum(neg, p)):
        if ns != 0.0:
            r = ps / ns
        else:
            r = 0.0 if ps == 0.0 else math.inf
        out.append(100.0 - 100.0 / (1.0 + r))
    return out


def ref_session_vwap(prices, v, length):
    n = len(prices)
    length = length or n
    cpv, cv, a, b = [], [], 0.0, 0.0
    for i in range(n):
        a += prices[i] * v[i]
        b += v[i]
        cpv.append(a)
        cv.append(b)
    out = []
    for i in range(n):
        s = i - i % length
        d = cv[i] - (cv[s - 1] if s else 0.0)
        q = 0.0 if d == 0.0 else (cpv[i] - (cpv[s - 1] if s else 0.0)) / d
        # A session so far of one price (its first bar, say) is that price.
        if len(set(prices[s:i + 1])) == 1 and q == q and q != 0.0 and math.isfinite(prices[i]):
            q = prices[i] + 0.0
        out.append(q)
    return out


# ---------------------------------------------------------------------------
# Names, aliases and the shared argument rules

ALIASES = [
    ("accumulation_distribution", "ad", 4),
    ("chaikin_money_flow", "cmf", 4),
    ("ease_of_movement", "emv", 3),
    ("force_index", "fi", 2),
    ("mfi", "money_flow_index", 4),
    ("negative_volume_index", "nvi", 2),
    ("obv", "on_balance_volume", 2),
    ("volume_price_trend", "vpt", 2),
    ("volume_surge", "vs", 1),
    ("vwap", "volume_weighted_average_price", 4),
]


def series_args(count, n=30):
    h, l, c, v = bars(n)
    return {4: (h, l, c, v), 3: (h, l, v), 2: (c, v), 1: (v,)}[count]


@pytest.mark.parametrize("long_name, short_name, count", ALIASES)
def test_alias_pairs_agree_and_differ_only_in_their_name(long_name, short_name, count):
    args = series_args(count)
    exact(getattr(velmora, long_name)(*args), getattr(velmora, short_name)(*args))
    for name in (long_name, short_name):
        with pytest.raises(TypeError) as e:
            getattr(velmora, name)()
        assert str(e.value).startswith(f"{name}() missing")


@pytest.mark.parametrize(
    "name, count",
    [(a, c) for a, _, c in ALIASES] + [("anchored_vwap", 4), ("volume_profile", 3)],
)
def test_list_input_equals_array_input(name, count):
    args = series_args(count, n=25)
    fn = getattr(velmora, name)
    out_arrays = fn(*args)
    out_lists = fn(*[list(a) for a in args])
    if isinstance(out_arrays, dict):
        assert out_arrays.keys() == out_lists.keys()
        for k in out_arrays:
            exact(out_arrays[k], out_lists[k])
    else:
        exact(out_arrays, out_lists)


FOUR_SERIES = ["accumulation_distribution", "chaikin_money_flow", "mfi", "vwap", "anchored_vwap"]
THREE_SERIES = ["ease_of_movement", "volume_profile"]
TWO_SERIES = ["force_index", "negative_volume_index", "obv", "volume_price_trend"]


@pytest.mark.parametrize(
    "names, arg_names",
    [
        (FOUR_SERIES, ("highs", "lows", "closings", "volumes")),
        (THREE_SERIES, ("highs", "lows", "volumes")),
        (TWO_SERIES, ("closings", "volumes")),
    ],
)
def test_series_validation_order_and_messages(names, arg_names):
    good = [1.0, 2.0, 3.0]
    for name in names:
        fn = getattr(velmora, name)
        for k, arg in enumerate(arg_names):
            args = [good] * len(arg_names)
            args[k] = []
            raises(fn, *args, match=f"{arg} must not be empty")
            if k > 0:
                args[k] = [1.0, 2.0]
                raises(fn, *args, match=f"{arg} has length 2, expected 3")
        # None is not a series: TypeError with the argument's note.
        with pytest.raises(TypeError) as e:
            fn(None, *[good] * (len(arg_names) - 1))
        assert e.value.__notes__ == [f"while processing '{arg_names[0]}'"]


def test_volume_surge_refuses_empty_volumes():
    raises(velmora.volume_surge, [], match="volumes must not be empty")
    # The configuration is converted before the series is tested ...
    with pytest.raises(ValueError) as e:
        velmora.volume_surge([], object())
    assert e.value.__notes__ == ["while processing 'config'"]
    # ... but read only after it.
    raises(velmora.vs, [], {"period": 0}, match="volumes must not be empty")


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda a: velmora.cmf(*a, period=BIG), "cmf_partial"),
        (lambda a: velmora.emv(a[0], a[1], a[3], BIG), "nan"),
        (lambda a: velmora.fi(a[2], a[3], {"period": BIG}), "nan"),
        (lambda a: velmora.mfi(*a, {"period": BIG}), "mfi_partial"),
        (lambda a: velmora.vwap(*a, {"period": BIG}), "vwap_partial"),
        (lambda a: velmora.anchored_vwap(*a, anchor_index=BIG), "nan"),
        (lambda a: velmora.vs(a[3], {"period": BIG}), "empty"),
    ],
)
def test_largest_periods_compute_without_allocating_by_the_period(call, expected):
    h, l, c, v = bars(12)
    out = call((h, l, c, v))
    if expected == "nan":
        assert len(out) == 12 and np.isnan(out).all()
    elif expected == "empty":
        assert len(out) == 0
    elif expected == "cmf_partial":
        exact(out, velmora.cmf(h, l, c, v, 12))
    elif expected == "mfi_partial":
        exact(out, velmora.mfi(h, l, c, v, {"period": 12}))
    else:
        exact(out, velmora.vwap(h, l, c, v, {"period": 12}))


# ---------------------------------------------------------------------------
# Accumulation/distribution and Chaikin money flow

H3, L3, C3, V3 = [10.0, 12.0, 11.0], [8.0, 10.0, 9.0], [9.5, 12.0, 9.0], [100.0, 200.0, 300.0]


class TestAccumulationDistribution:
    def test_hand_computed_line(self):
        # multipliers 0.5, 1, -1
        exact(velmora.accumulation_distribution(H3, L3, C3, V3), [50.0, 250.0, -50.0])

    @pytest.mark.parametrize(
        "high, expected",
        [
            (0.0, [0.0, 5.0]),  # high equal to low: multiplier 0, line unchanged
            (1e-10, [0.0, 5.0]),  # range at the threshold (not above): still flat
            (2e-10, [10.0, 15.0]),  # range above the threshold: close at the high, +1
        ],
    )
    def test_flat_range_threshold(self, high, expected):
        # bar 0: low 0, close at its high, volume 10; bar 1: multiplier 0.5 on volume 10
        exact(velmora.ad([high, 4.0], [0.0, 0.0], [high, 3.0], [10.0, 10.0]), expected)

    def test_nan_volume_spoils_every_later_value_but_nan_high_only_zeroes_its_bar(self):
        out = velmora.ad(H3, L3, C3, [100.0, NAN, 300.0])
        exact(out, [50.0, NAN, NAN])
        exact(velmora.ad([10.0, NAN, 11.0], L3, C3, V3), [50.0, 50.0, -250.0])


class TestChaikinMoneyFlow:
    @pytest.mark.parametrize(
        "period, expected",
        [
            (1, [0.5, 1.0, -1.0]),
            (2, [0.5, 0.8333333333333334, -0.2]),
            (3, [0.5, 0.8333333333333334, -0.08333333333333333]),
            (50, [0.5, 0.8333333333333334, -0.08333333333333333]),  # longer than the input: partial windows
        ],
    )
    def test_hand_computed_windows(self, period, expected):
        exact(velmora.chaikin_money_flow(H3, L3, C3, V3, period), expected)

    def test_default_period_is_20(self):
        h, l, c, v = bars(40)
        exact(velmora.cmf(h, l, c, v), velmora.cmf(h, l, c, v, 20))
        exact(velmora.cmf(h, l, c, v, None), velmora.cmf(h, l, c, v, period=20))

    @pytest.mark.parametrize("period", [1, 3, 7, 39, 40])
    def test_each_window_is_summed_afresh_in_bar_order(self, period):
        h, l, c, v = bars(40, seed=5)
        v = v * np.where(np.arange(40) % 3 == 0, 1e6, 1.0)  # magnitudes that expose a running sum's rounding
        exact(velmora.cmf(h, l, c, v, period), ref_cmf(h, l, c, v, period))

    def test_zero_volume_window_is_zero_and_nan_volume_spoils_only_its_windows(self):
        h, l, c = [10.0] * 5, [8.0] * 5, [9.5] * 5
        exact(velmora.cmf(h, l, c, [0.0, 0.0, 4.0, 0.0, 0.0], 2), [0.0, 0.0, 0.5, 0.5, 0.0])
        exact(velmora.cmf(h, l, c, [1.0, NAN, 1.0, 1.0, 1.0], 2), [0.5, NAN, NAN, 0.5, 0.5])

    def test_period_errors_come_after_the_series_checks(self):
        raises(velmora.cmf, H3, L3, C3, V3, 0, match="period must be greater than zero")
        raises(velmora.cmf, H3, [1.0, 2.0], C3, V3, 0, match="lows has length 2, expected 3")
        with pytest.raises(OverflowError) as e:
            velmora.cmf(H3, L3, C3, V3, -1)
        assert e.value.__notes__ == ["while processing 'period'"]
        with pytest.raises(TypeError) as e:
            velmora.chaikin_money_flow(H3, L3, C3, V3, 2.0)
        assert e.value.__notes__ == ["while processing 'period'"]


# ---------------------------------------------------------------------------
# On-balance volume, volume price trend, negative volume index


class TestRunningIndices:
    def test_on_balance_volume(self):
        exact(velmora.obv([10.0, 11.0, 11.0, 10.0], [100.0, 200.0, 300.0, 400.0]), [0.0, 200.0, 200.0, -200.0])

    def test_on_balance_volume_nan_rules(self):
        # A NaN close on either side keeps the sum; a NaN volume on a moving bar spoils it.
        exact(velmora.obv([10.0, NAN, 12.0, 13.0], [1.0, 2.0, 3.0, 4.0]), [0.0, 0.0, 0.0, 4.0])
        exact(velmora.obv([10.0, 11.0, 11.0, 12.0], [1.0, NAN, NAN, 4.0]), [0.0, NAN, NAN, NAN])
        exact(velmora.obv([10.0, 10.0, 11.0], [1.0, NAN, 4.0]), [0.0, 0.0, 4.0])

    def test_volume_price_trend(self):
        out = velmora.volume_price_trend([10.0, 11.0, 11.0, 9.9], [100.0, 200.0, 300.0, 400.0])
        exact(out, [0.0, 20.0, 20.0, -19.999999999999986])

    def test_volume_price_trend_zero_close_spoils_later_values(self):
        exact(velmora.vpt([0.0, 1.0, 2.0], [1.0, 1.0, 1.0]), [0.0, math.inf, math.inf])
        exact(velmora.vpt([0.0, 0.0, 2.0], [1.0, 1.0, 1.0]), [0.0, NAN, NAN])

    @pytest.mark.parametrize(
        "start, expected",
        [
            (None, [1000.0, 1100.0, 1100.0, 1210.0]),
            (50.0, [50.0, 55.0, 55.0, 60.5]),
            (-50, [-50.0, -55.0, -55.0, -60.5]),
            (0.0, [0.0, 0.0, 0.0, 0.0]),
            (NAN, [NAN] * 4),
        ],
    )
    def test_negative_volume_index(self, start, expected):
        # bar 2 has a higher volume and keeps the value; bar 3 an equal one and moves it
        out = velmora.nvi([100.0, 110.0, 99.0, 108.9], [1000.0, 900.0, 950.0, 950.0], start)
        np.testing.assert_allclose(out, expected, rtol=1e-14)

    def test_negative_volume_index_start_must_be_a_number(self):
        with pytest.raises(TypeError) as e:
            velmora.nvi([1.0], [1.0], "1000")
        assert e.value.__notes__ == ["while processing 'start'"]

    @pytest.mark.parametrize(
        "fn, expected",
        [(velmora.obv, 0.0), (velmora.vpt, 0.0), (velmora.nvi, 1000.0)],
    )
    def test_single_bar(self, fn, expected):
        exact(fn([5.0], [7.0]), [expected])


# ---------------------------------------------------------------------------
# Force index and ease of movement


class TestForceIndex:
    C, V = [10.0, 11.0, 10.5], [100.0, 200.0, 300.0]

    def test_hand_computed_period_2(self):
        # forces 1000 (first close times first volume), 200, -150
        exact(velmora.force_index(self.C, self.V, {"period": 2}), [NAN, 600.0, 100.00000000000003])
        exact(velmora.fi(self.C, self.V, [2]), [NAN, 600.0, 100.00000000000003])

    @pytest.mark.parametrize("config", [None, {}, {"period": None}, [None]])
    def test_default_period_is_13(self, config):
        assert np.isnan(velmora.fi(self.C, self.V, config)).all()
        c, v = bars(30)[2:]
        exact(velmora.fi(c, v, config), velmora.fi(c, v, {"period": 13}))

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 0}, "period must be greater than zero"),
            ([0], "period must be greater than zero"),
            ({"period": 0, "foo": 1}, "period must be greater than zero"),  # the zero test wins
            ({"period": 5, "foo": 1}, "invalid config: unknown field `foo`, expected `period`"),
            ({"period": 0.0}, "invalid config: invalid type: floating point `0.0`, expected u32"),
            ({"period": -1}, "invalid config: invalid value: integer `-1`, expected u32"),
            ([2, 3], "invalid config: invalid length 2, expected fewer elements in array"),
            ([], "invalid config: invalid length 0, expected struct FIConfig with 1 element"),
            ("x", 'invalid config: invalid type: string "x", expected struct FIConfig'),
        ],
    )
    def test_config_errors(self, config, message):
        raises(velmora.fi, self.C, self.V, config, match=message)


class TestEaseOfMovement:
    H, L, V = [10.0, 12.0, 13.0], [8.0, 10.0, 12.0], [1e8, 2e8, 1e8]

    @pytest.mark.parametrize(
        "highs, volumes, period, expected",
        [
            ([10.0, 12.0, 13.0], [1e8, 2e8, 1e8], 2, [NAN, 10.0, 1.75]),  # raw 18, 2, 1.5
            ([10.0, 12.0, 13.0], [1e8, 2e8, 1e8], 1, [18.0, 2.0, 1.5]),
            ([10.0, 12.0, 12.0], [1e8, 2e8, 1e8], 2, [NAN, 10.0, 1.0]),  # flat third bar: raw 0
            ([10.0, 12.0, 13.0], [1e8, 0.0, 1e8], 2, [NAN, 9.0, 0.75]),  # zero volume: raw 0
            ([10.0, 12.0, 13.0], [1e8, 2e8, 1e8], 4, [NAN, NAN, NAN]),
        ],
    )
    def test_hand_computed(self, highs, volumes, period, expected):
        exact(velmora.ease_of_movement(highs, self.L, volumes, period), expected)

    def test_default_period_is_14(self):
        h, l, _, v = bars(30)
        exact(velmora.emv(h, l, v), velmora.emv(h, l, v, 14))

    def test_zero_period_after_the_series_checks(self):
        raises(velmora.emv, self.H, self.L, self.V, 0, match="period must be greater than zero")
        raises(velmora.emv, self.H, self.L, [1.0], 0, match="volumes has length 1, expected 3")


# ---------------------------------------------------------------------------
# Money flow index


class TestMoneyFlowIndex:
    def test_falling_prices_count_bar_0_as_rising(self):
        # tp 3, 2, 1; flows 3, 2, 1: P = 3, 3, 0 and N = 0, 2, 3 with period 2
        p = [3.0, 2.0, 1.0]
        exact(velmora.mfi(p, p, p, [1.0, 1.0, 1.0], {"period": 2}), [100.0, 60.0, 0.0])

    @pytest.mark.parametrize(
        "volumes, expected",
        [([2.0], [100.0]), ([0.0], [0.0])],
    )
    def test_single_bar(self, volumes, expected):
        exact(velmora.mfi([3.0], [1.0], [2.0], volumes), expected)

    def test_constant_price_is_100_and_zero_volume_is_0(self):
        exact(velmora.mfi([5.0] * 6, [5.0] * 6, [5.0] * 6, [1.0, 2.0, 3.0, 1.0, 2.0, 3.0]), [100.0] * 6)
        exact(velmora.mfi(*bars(6)[:3], [0.0] * 6), [0.0] * 6)

    @pytest.mark.parametrize("config, period", [(None, 14), ({"period": 3}, 3), ([40, None], 40), ({"period": 1}, 1)])
    def test_matches_running_sums_bit_for_bit(self, config, period):
        h, l, c, v = bars(40, seed=3)
        out = velmora.money_flow_index(h, l, c, v, config)
        assert not np.isnan(out).any()
        exact(out, ref_mfi(h, l, c, v, period))

    def test_period_zero_through_the_list_form_gives_zero(self):
        exact(velmora.mfi(*bars(5), [0, None]), [0.0] * 5)

    @pytest.mark.parametrize(
        "prices, volumes, expected",
        [
            # Falling flows 0.4, 0.9, 3.4 leave the rising-only window of bars
            # 4..6; the running N kept -4.4e-16 of them and the value was
            # 100.00000000000001, above the bound.
            ([5.0, 4.0, 3.0, 2.0, 3.0, 4.0, 5.0], [1.0, 0.1, 0.3, 1.7, 1.0, 1.0, 1.0],
             [100.0, 92.5925925925926, 79.36507936507937, 0.0, 41.09589041095891, 67.30769230769232, 100.0]),
            # Rising flows 0.2, 0.6, 8.8 leave the falling-only window of
            # bars 4..6; the running P kept a remainder and the value was
            # 2.842170943040401e-14.
            ([1.0, 2.0, 3.0, 4.0, 3.0, 2.0, 1.0], [1.0, 0.1, 0.2, 2.2, 1.0, 1.0, 1.0],
             [100.0] * 4 + [75.80645161290323, 63.76811594202899, 0.0]),
        ],
    )
    def test_one_sided_window_is_exactly_100_or_0(self, prices, volumes, expected):
        out = velmora.mfi(prices, prices, prices, volumes, {"period": 3})
        exact(out, expected)
        exact(out, ref_mfi(prices, prices, prices, volumes, 3))

    def test_nan_flow_sum_stays_nan_after_it_left(self):
        # Period 1: the NaN flow of bar 1 leaves N at bar 3, whose window has
        # no falling flow; the running N stays NaN and so does the value.
        p = [3.0, NAN, 4.0, 5.0]
        out = velmora.mfi(p, p, p, [1.0] * 4, {"period": 1})
        exact(out, [100.0, NAN, NAN, NAN])

    def test_nan_typical_price_counts_as_falling(self):
        # bar 1 NaN: its flow is NaN and enters N; bar 2 against a NaN also falls
        out = velmora.mfi([3.0, NAN, 4.0], [3.0, 2.0, 4.0], [3.0, 2.0, 4.0], [1.0, 1.0, 1.0], {"period": 1})
        exact(out, [100.0, NAN, NAN])  # the running sum N stays NaN

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 0}, "period must be greater than zero"),
            ({"period": -1}, "invalid config: invalid value: integer `-1`, expected u32"),
            ({"foo": 1}, "invalid config: unknown field `foo`, expected `period` or `priceSource`"),
            ({"priceSource": 3}, "invalid config: invalid type: integer `3`, expected a string"),
            ([14], "invalid config: invalid length 1, expected struct MFIConfig with 2 elements"),
            (1.5, "invalid config: invalid type: floating point `1.5`, expected struct MFIConfig"),
        ],
    )
    def test_config_errors(self, config, message):
        raises(velmora.mfi, *bars(5), config, match=message)

    def test_price_source_is_accepted_in_both_spellings(self):
        args = bars(20)
        base = velmora.mfi(*args)
        exact(velmora.mfi(*args, {"price_source": "typical"}), base)
        exact(velmora.mfi(*args, {"priceSource": "typical", "period": 14}), base)


# ---------------------------------------------------------------------------
# VWAP and anchored VWAP


class TestVWAP:
    CLOSES = [10.0, 20.0, 30.0, 40.0]

    def test_rolling_window_and_zero_volume_window(self):
        # pv 10, 60, 0, 0; window sums (period 2) 10, 70, 60, 0 over 1, 4, 3, 0
        out = velmora.vwap(self.CLOSES, self.CLOSES, self.CLOSES, [1.0, 3.0, 0.0, 0.0], {"period": 2})
        exact(out, [10.0, 17.5, 20.0, 0.0])

    def test_window_without_volume_after_volume_gives_zero(self):
        # The running sums keep remainders at bar 5 (1.1e-16 of volume,
        # -4.4e-16 of price times volume): the value was -4.0.
        closes = [2.0, 3.0, 5.0, 7.0, 7.0, 7.0]
        out = velmora.vwap(closes, closes, closes, [0.1, 0.2, 0.3, 0.0, 0.0, 0.0], {"period": 3})
        np.testing.assert_allclose(out[:5], [2.0, 0.8 / 0.3, 2.3 / 0.6, 4.2, 5.0], rtol=1e-12)
        assert out[5] == 0.0

    def test_default_rolling_period_is_14(self):
        h, l, c, v = bars(30)
        exact(velmora.vwap(h, l, c, v), velmora.vwap(h, l, c, v, {"period": 14}))
        exact(velmora.vwap(h, l, c, v, {}), velmora.vwap(h, l, c, v, [14, "close", False, None]))

    def test_period_zero_in_rolling_mode_gives_zero(self):
        exact(velmora.vwap(*bars(6), {"period": 0}), [0.0] * 6)

    @pytest.mark.parametrize("source", ["HLC3", "typical", "", "close", "hlc"])
    def test_only_hlc3_selects_the_typical_price(self, source):
        h, l, c, v = bars(20)
        closes_vwap = velmora.vwap(h, l, c, v)
        exact(velmora.vwap(h, l, c, v, {"priceSource": source}), closes_vwap)
        typical = velmora.vwap(h, l, c, v, {"price_source": "hlc3"})
        assert not np.array_equal(typical, closes_vwap)
        tp = (h + l + c) / 3
        exact(typical, velmora.vwap(tp, tp, tp, v))

    @pytest.mark.parametrize("length", [0, 1, 3, 7, 100])
    def test_session_mode_differences_whole_input_running_sums(self, length):
        h, l, c, v = bars(7, seed=9)
        v[4] = 0.0
        out = velmora.vwap(h, l, c, v, {"anchored": True, "session_length": length, "period": 2})
        exact(out, ref_session_vwap(list(c), list(v), length))

    def test_session_mode_zero_volume_session_gives_zero(self):
        c = [1.0, 2.0, 3.0, 4.0]
        out = velmora.vwap(c, c, c, [1.0, 1.0, 0.0, 0.0], {"anchored": True, "sessionLength": 2})
        exact(out, [1.0, 1.5, 0.0, 0.0])

    def test_rolling_mode_ignores_the_session_length(self):
        args = bars(20)
        exact(velmora.vwap(*args, {"anchored": False, "sessionLength": 3}), velmora.vwap(*args))

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"anchored": 1}, "invalid config: invalid type: integer `1`, expected a boolean"),
            ({"priceSource": 5}, "invalid config: invalid type: integer `5`, expected a string"),
            ([14, "close"], "invalid config: invalid length 2, expected struct VWAPConfig with 4 elements"),
            (
                {"foo": 1},
                "invalid config: unknown field `foo`, expected one of `period`, `priceSource`, `anchored`, `sessionLength`",
            ),
            ("x", 'invalid config: invalid type: string "x", expected struct VWAPConfig'),
        ],
    )
    def test_config_errors(self, config, message):
        raises(velmora.vwap, *bars(5), config, match=message)


class TestAnchoredVWAP:
    H, L, C = [3.0, 6.0, 9.0, 12.0], [1.0, 2.0, 3.0, 0.0], [2.0, 4.0, 6.0, 3.0]  # tp 2, 4, 6, 5

    @pytest.mark.parametrize(
        "anchor, expected",
        [
            (None, [2.0, 10.0 / 3.0, 28.0 / 6.0, 38.0 / 8.0]),
            (0, [2.0, 10.0 / 3.0, 28.0 / 6.0, 38.0 / 8.0]),
            (2, [NAN, NAN, 6.0, 28.0 / 5.0]),
            (3, [NAN, NAN, NAN, 5.0]),
            (4, [NAN] * 4),
            (BIG, [NAN] * 4),
        ],
    )
    def test_anchors(self, anchor, expected):
        # volumes 1, 2, 3, 2: running tp*v 2, 10, 28, 38 over 1, 3, 6, 8
        exact(velmora.anchored_vwap(self.H, self.L, self.C, [1.0, 2.0, 3.0, 2.0], anchor), expected)

    @pytest.mark.parametrize("anchor", [0, 7])
    def test_matches_the_running_sums_bit_for_bit(self, anchor):
        # Random bars: the typical price adds high, low and close in that order.
        highs, lows, closes, volumes = bars(200, seed=8)
        expected, total, volume_sum = [NAN] * anchor, 0.0, 0.0
        for i in range(anchor, 200):
            total += (highs[i] + lows[i] + closes[i]) / 3.0 * volumes[i]
            volume_sum += volumes[i]
            expected.append(total / volume_sum)
        exact(velmora.anchored_vwap(highs, lows, closes, volumes, anchor), expected)

    def test_zero_volumes_give_nan_until_the_first_volume(self):
        out = velmora.anchored_vwap(self.H, self.L, self.C, [1.0, 0.0, 0.0, 2.0], anchor_index=1)
        exact(out, [NAN, NAN, NAN, 5.0])

    def test_anchor_argument_rules(self):
        with pytest.raises(OverflowError) as e:
            velmora.anchored_vwap(self.H, self.L, self.C, self.C, -1)
        assert e.value.__notes__ == ["while processing 'anchor_index'"]


# ---------------------------------------------------------------------------
# Volume profile and volume surge

PROFILE_KEYS = ["high_volume_node", "low_volume_node", "point_of_control", "price_levels", "volumes"]


class TestVolumeProfile:
    def test_two_bars_three_bins_keep_every_unit_of_volume(self):
        out = velmora.volume_profile([2.0, 4.0], [1.0, 3.0], [10.0, 20.0], 3)
        assert list(out) == PROFILE_KEYS
        exact(out["price_levels"], [1.0, 2.0, 3.0])
        # bar 0 spans bins 0-1; bar 1's high lies on the top edge, clamped into bin 2
        exact(out["volumes"], [5.0, 5.0, 20.0])
        assert (out["point_of_control"], out["high_volume_node"], out["low_volume_node"]) == (3.0, 3.0, 1.0)

    def test_one_bin_holds_all_volume(self):
        # a bar touching the top and a bar lying wholly on it
        out = velmora.volume_profile([4.0, 4.0, 3.0], [1.0, 4.0, 2.0], [10.0, 6.0, 1.0], 1)
        exact(out["price_levels"], [1.0])
        exact(out["volumes"], [17.0])

    @pytest.mark.parametrize("bins", [1, 3, 50, BIG])
    def test_zero_range_gives_one_level_for_any_bin_count(self, bins):
        out = velmora.volume_profile([5.0, 5.0], [5.0, 5.0], [1.0, 2.5], bins)
        exact(out["price_levels"], [5.0])
        exact(out["volumes"], [3.5])
        assert out["point_of_control"] == out["high_volume_node"] == out["low_volume_node"] == 5.0

    @pytest.mark.parametrize("bins", [None, 1, 7, 64])
    def test_bins_sum_to_the_total_volume(self, bins):
        h, l, _, v = bars(60, seed=21)
        out = velmora.volume_profile(h, l, v, bins)
        expected_bins = 50 if bins is None else bins
        assert len(out["price_levels"]) == len(out["volumes"]) == expected_bins
        np.testing.assert_allclose(out["volumes"].sum(), v.sum(), rtol=1e-12)
        width = (h.max() - l.min()) / expected_bins
        exact(out["price_levels"], np.arange(expected_bins) * width + l.min())
        poc = int(np.argmax(out["volumes"]))
        assert out["point_of_control"] == out["high_volume_node"] == out["price_levels"][poc]
        assert out["low_volume_node"] == out["price_levels"][int(np.argmin(out["volumes"]))]

    def test_low_above_high_spreads_over_the_same_bins(self):
        # bar 1 is given upside down (low 3 above high 2); it covers bins 1-2
        # just as the upright bar from 2 to 3 does, and keeps its volume
        upside_down = velmora.volume_profile([4.0, 2.0], [1.0, 3.0], [9.0, 8.0], 3)
        upright = velmora.volume_profile([4.0, 3.0], [1.0, 2.0], [9.0, 8.0], 3)
        exact(upside_down["volumes"], [3.0, 7.0, 7.0])
        exact(upright["volumes"], [3.0, 7.0, 7.0])

    def test_zero_and_negative_volumes(self):
        zero = velmora.volume_profile([2.0, 4.0], [1.0, 3.0], [0.0, 0.0], 3)
        exact(zero["volumes"], [0.0, 0.0, 0.0])
        assert zero["point_of_control"] == zero["high_volume_node"] == zero["low_volume_node"] == 1.0
        # bins -5, -5, -2: no bin above 0, so the point of control stays at level 0
        neg = velmora.volume_profile([2.0, 4.0], [1.0, 3.0], [-10.0, -2.0], 3)
        exact(neg["volumes"], [-5.0, -5.0, -2.0])
        assert (neg["point_of_control"], neg["high_volume_node"], neg["low_volume_node"]) == (1.0, 3.0, 1.0)

    def test_nan_prices_are_passed_over_in_the_range(self):
        out = velmora.volume_profile([2.0, NAN, 4.0], [1.0, 2.0, NAN], [10.0, 4.0, 6.0], 3)
        exact(out["price_levels"], [1.0, 2.0, 3.0])
        # bar 1 (NaN high) sits in bin 0..1; bar 2 (NaN low) from bin 0 to the top
        exact(out["volumes"], [5.0 + 2.0 + 2.0, 5.0 + 2.0 + 2.0, 2.0])

    def test_non_finite_prices_come_back_as_none(self):
        # no finite low: the levels are NaN in the array and the three prices None
        out = velmora.volume_profile([2.0, 4.0], [NAN, NAN], [1.0, 1.0], 2)
        assert np.isnan(out["price_levels"]).all()
        exact(out["volumes"], [2.0, 0.0])
        assert out["point_of_control"] is out["high_volume_node"] is out["low_volume_node"] is None

    def test_bins_argument_errors(self):
        raises(velmora.volume_profile, [2.0], [1.0], [1.0], 0, match="bins must be greater than zero")
        raises(velmora.volume_profile, [2.0], [1.0, 1.0], [1.0], 0, match="lows has length 2, expected 1")
        with pytest.raises(OverflowError) as e:
            velmora.volume_profile([2.0], [1.0], [1.0], -1)
        assert e.value.__notes__ == ["while processing 'bins'"]

    # 0 bins is refused before anything is computed, whatever the bars: also
    # over a zero price range, whose one-level profile needs no bin count, and
    # over bars long enough (4,096 on) for a profile to be computed without
    # the interpreter lock.
    @pytest.mark.parametrize("flat", [False, True])
    @pytest.mark.parametrize("n", [1, 2, 1000, 4095, 4096, 10000])
    def test_zero_bins_refused_for_any_bars(self, n, flat):
        h, l, _, v = bars(n)
        if flat:
            h = l = np.full(n, 5.0)
        message = "bins must be greater than zero"
        raises(velmora.volume_profile, h, l, v, 0, match=message)
        raises(velmora.volume_profile, h, l, v, bins=0, match=message)
        raises(velmora.volume_profile, highs=list(h), lows=list(l), volumes=list(v), bins=0, match=message)

    def test_bin_count_too_large_to_allocate(self):
        with pytest.raises(MemoryError, match="4294967295 bins"):
            velmora.volume_profile([2.0, 4.0], [1.0, 3.0], [10.0, 20.0], BIG)


class TestVolumeSurge:
    def test_hand_computed_flags(self):
        # averages (period 3) nan, nan, 1, 1, 4: only 10 > 4 * 2
        out = velmora.volume_surge([1.0, 1.0, 1.0, 1.0, 10.0], {"period": 3})
        assert out.dtype == np.bool_
        assert out.tolist() == [False, False, False, False, True]
        # 10 > 4 * 2.5 fails: strictly greater
        assert velmora.vs([1.0, 1.0, 1.0, 1.0, 10.0], [3, 2.5]).tolist() == [False] * 5

    def test_default_period_20_and_multiplier_2(self):
        v = [1.0] * 24 + [3.0]
        assert np.flatnonzero(velmora.vs(v)).tolist() == [24]  # average 1.1: 3 > 2.2
        assert len(velmora.vs([1.0] * 19 + [50.0])) == 20  # exactly one full window

    def test_fewer_volumes_than_the_period_give_an_empty_array(self):
        out = velmora.volume_surge([1.0] * 10)
        assert out.dtype == np.bool_ and out.shape == (0,)

    @pytest.mark.parametrize(
        "config, expected",
        [
            ({"period": 2}, [False] * 4),  # constant volumes never surge
            ({"period": 2, "multiplier": 0}, [False, True, True, True]),
            ([0, 2.0], [False] * 4),  # period 0 through the list form: no average
        ],
    )
    def test_constant_volumes(self, config, expected):
        assert velmora.vs([5.0] * 4, config).tolist() == expected

    def test_nan_volume_is_false_in_every_window_holding_it(self):
        out = velmora.vs([1.0, NAN, 9.0, 1.0, 9.0], {"period": 2, "multiplier": 1.0})
        assert out.tolist() == [False, False, False, False, True]

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 0}, "period must be greater than zero"),
            ({"foo": 1}, "invalid config: unknown field `foo`, expected `period` or `multiplier`"),
            ({"multiplier": "2"}, 'invalid config: invalid type: string "2", expected f64'),
            ([20], "invalid config: invalid length 1, expected struct VolumeSurgeConfig with 2 elements"),
        ],
    )
    def test_config_errors(self, config, message):
        raises(velmora.volume_surge, [1.0] * 30, config, match=message)
