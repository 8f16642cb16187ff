"""The VWAP + RSI breakout and VWAP + stochastic confirmation strategies:
registry rows and defaults, configuration reading, the data checks in their
order, the signal rules on small hand-checked series, and the rules
cross-checked against the library's own indicator functions."""

import numpy as np
import pytest

import velmora
from helpers import bars, down_under, error_of, run, up_over

RSI_ID = "vwap_rsi_breakout"
STOCH_ID = "vwap_stochastic_confirmation"


def ramp(n):
    return [100.0 + i for i in range(n)]


def rule(n, buy, sell, guard):
    return [0 if i < guard else 1 if buy(i) else -1 if sell(i) else 0 for i in range(n)]


def insufficient(detail):
    return "Insufficient data: Insufficient data: " + detail


# A fall, a one-bar bounce, a rally, a two-bar dip and a jump. With equal
# volumes and a VWAP period of 2 the VWAP is the mean of the last two closes:
#   vwap = [10, 9.5, 8.5, 7.5, 7.5, 10.5, 15.5, 20.5, 22.5, 21.5, 23.5]
# so the close crosses it upward on bars 4 and 10 and downward on bar 8.
SWING = [10.0, 9.0, 8.0, 7.0, 8.0, 13.0, 18.0, 23.0, 22.0, 21.0, 26.0]
SWING_INPUT = {"closes": SWING, "volumes": [1.0] * len(SWING)}

# The same shape deeper, with highs and lows one point around the closes.
# VWAP (period 2): [20, 19, 17, 13, 10.5, 13.5, 18.5, 23.5, 25.5, 24.5, 26.5];
# upward crossings on bars 4 and 10, a downward one on bar 8. %K over 3 bars:
# 25 on bar 4 ((11 - 9) / (17 - 9)), 500/7 on bar 8, 600/7 on bar 10.
DEEP = [20.0, 18.0, 16.0, 10.0, 11.0, 16.0, 21.0, 26.0, 25.0, 24.0, 29.0]
DEEP_INPUT = {"closes": DEEP, "highs": [c + 1 for c in DEEP], "lows": [c - 1 for c in DEEP],
              "volumes": [1.0] * len(DEEP)}


# ---------------------------------------------------------------------------
# Registry, definitions and defaults


class TestRegistry:
    @pytest.mark.parametrize(
        "sid, name, description",
        [
            (RSI_ID, "VWAP + RSI Breakout", "Combine VWAP + RSI breakout"),
            (STOCH_ID, "VWAP + Stochastic Confirmation", "VWAP + Stochastic confirmation"),
        ],
    )
    def test_definitions(self, sid, name, description):
        assert velmora.get_strategy_by_id(sid) == {
            "category": "composite",
            "default_timeframes": ["15m", "1h", "4h"],
            "description": description,
            "id": sid,
            "name": name,
        }
        assert velmora.get_strategy_registry()["strategies"][sid]["category"] == "composite"

    def test_registered_after_vwap_macd(self):
        ids = [e["id"] for e in velmora.get_strategies_by_category("composite")]
        at = ids.index("vwap_macd_momentum")
        assert ids[at: at + 3] == ["vwap_macd_momentum", RSI_ID, STOCH_ID]

    @pytest.mark.parametrize(
        "sid, params, rows",
        [
            (RSI_ID, {"vwapPeriod": 14, "rsiPeriod": 14, "oversold": 30.0, "overbought": 70.0},
             [("vwapPeriod", 5.0, 50.0), ("rsiPeriod", 7.0, 21.0), ("oversold", 20.0, 40.0),
              ("overbought", 60.0, 80.0)]),
            (STOCH_ID, {"vwapPeriod": 14, "kPeriod": 14, "dPeriod": 3, "oversold": 20.0, "overbought": 80.0},
             [("vwapPeriod", 5.0, 50.0), ("kPeriod", 5.0, 20.0), ("dPeriod", 2.0, 10.0), ("oversold", 10.0, 30.0),
              ("overbought", 70.0, 90.0)]),
        ],
    )
    def test_defaults_documents(self, sid, params, rows):
        doc = velmora.get_strategy_defaults()[sid]
        assert list(doc) == ["optimization_bounds", "params"]
        assert list(doc["params"]) == sorted(params)
        assert doc["params"] == params
        # Periods stay integers, levels floats.
        assert [type(v) for v in doc["params"].values()] == [type(params[k]) for k in sorted(params)]
        assert doc["optimization_bounds"] == [
            {"max": hi, "min": lo, "param_name": name, "step": 1.0} for name, lo, hi in rows]


# ---------------------------------------------------------------------------
# Configuration reading

CONFIG_ERRORS = [
    (RSI_ID, {"period": 14},
     "VwapRsiConfig: unknown field `period`, expected one of `vwapPeriod`, `rsiPeriod`, `oversold`, `overbought`"),
    (RSI_ID, [14, 14, 30.0], "VwapRsiConfig: invalid length 3, expected struct VwapRsiConfig with 4 elements"),
    (RSI_ID, [14, 14, 30.0, 70.0, 1], "VwapRsiConfig: invalid length 5, expected fewer elements in array"),
    (RSI_ID, {"vwapPeriod": 14.0}, "VwapRsiConfig: invalid type: floating point `14.0`, expected u32"),
    (RSI_ID, {"oversold": "low"}, 'VwapRsiConfig: invalid type: string "low", expected f64'),
    (RSI_ID, "fast", 'VwapRsiConfig: invalid type: string "fast", expected struct VwapRsiConfig'),
    # snake_case keys arrive as camelCase and are read with their type.
    (RSI_ID, {"rsi_period": -1}, "VwapRsiConfig: invalid value: integer `-1`, expected u32"),
    (STOCH_ID, {"k": 14},
     "VwapStochasticConfig: unknown field `k`, expected one of `vwapPeriod`, `kPeriod`, `dPeriod`, `oversold`, "
     "`overbought`"),
    (STOCH_ID, [14, 14, 3, 20.0],
     "VwapStochasticConfig: invalid length 4, expected struct VwapStochasticConfig with 5 elements"),
    (STOCH_ID, {"dPeriod": 4294967296}, "VwapStochasticConfig: invalid value: integer `4294967296`, expected u32"),
    (STOCH_ID, {"overbought": True}, "VwapStochasticConfig: invalid type: boolean `true`, expected f64"),
    (STOCH_ID, 3, "VwapStochasticConfig: invalid type: integer `3`, expected struct VwapStochasticConfig"),
    # Keys are visited in byte order: the bad value of an earlier key decides.
    (STOCH_ID, {"vwapPeriod": 1.5, "dPeriod": "3"}, 'VwapStochasticConfig: invalid type: string "3", expected u32'),
    (STOCH_ID, {"zeta": 1, "kPeriod": "14"}, 'VwapStochasticConfig: invalid type: string "14", expected u32'),
]


@pytest.mark.parametrize("sid, config, reason", CONFIG_ERRORS)
def test_config_errors(sid, config, reason):
    # The configuration is read before any series is looked at.
    assert error_of(sid, {"closes": [1.0], "volumes": []}, config) == "Config error: Invalid config for " + reason


@pytest.mark.parametrize(
    "sid, array, obj",
    [
        (RSI_ID, [10, 7, 45.0, 55.0], {"vwapPeriod": 10, "rsiPeriod": 7, "oversold": 45.0, "overbought": 55.0}),
        (RSI_ID, [None, None, None, None], None),
        (STOCH_ID, [10, 5, 2, 40, 60],
         {"vwapPeriod": 10, "kPeriod": 5, "dPeriod": 2, "oversold": 40, "overbought": 60}),
        (STOCH_ID, [None, 5, None, 40.0, None], {"k_period": 5, "oversold": 40.0}),
        (STOCH_ID, {"vwap_period": None, "d_period": 3}, None),
    ],
)
def test_config_forms_agree(sid, array, obj):
    inp = bars(200, 3)
    assert run(sid, inp, array) == run(sid, inp, obj)


# ---------------------------------------------------------------------------
# Data checks

@pytest.mark.parametrize(
    "sid, n, config, detail",
    [
        (RSI_ID, 13, None, "VWAP + RSI requires at least 14 data points, got 13"),
        (RSI_ID, 0, None, "VWAP + RSI requires at least 14 data points, got 0"),
        (RSI_ID, 19, {"vwapPeriod": 20, "rsiPeriod": 5}, "VWAP + RSI requires at least 20 data points, got 19"),
        (RSI_ID, 19, {"vwapPeriod": 0, "rsiPeriod": 20}, "VWAP + RSI requires at least 20 data points, got 19"),
        # Huge periods end in the data check; nothing is sized by them.
        (RSI_ID, 50, {"vwapPeriod": 4294967295}, "VWAP + RSI requires at least 4294967295 data points, got 50"),
        (RSI_ID, 50, {"rsiPeriod": 4294967295}, "VWAP + RSI requires at least 4294967295 data points, got 50"),
        (STOCH_ID, 16, None, "VWAP Stochastic requires at least 17 data points, got 16"),
        (STOCH_ID, 29, {"vwapPeriod": 30}, "VWAP Stochastic requires at least 30 data points, got 29"),
        # dPeriod only lengthens the requirement.
        (STOCH_ID, 23, {"dPeriod": 10}, "VWAP Stochastic requires at least 24 data points, got 23"),
        # Zero periods count as 0 here, whatever the oscillator makes of them.
        (STOCH_ID, 4, {"kPeriod": 0, "dPeriod": 0, "vwapPeriod": 5},
         "VWAP Stochastic requires at least 5 data points, got 4"),
        # The sum of two 32-bit periods is counted in 64 bits.
        (STOCH_ID, 50, {"kPeriod": 4294967295, "dPeriod": 4294967295},
         "VWAP Stochastic requires at least 8589934590 data points, got 50"),
        (STOCH_ID, 50, {"vwapPeriod": 4294967295}, "VWAP Stochastic requires at least 4294967295 data points, got 50"),
    ],
)
def test_insufficient_data(sid, n, config, detail):
    assert error_of(sid, {"closes": ramp(n)}, config) == insufficient(detail)


@pytest.mark.parametrize(
    "sid, n, config",
    [
        # The RSI of exactly rsiPeriod closes has no values, and no bar reaches index 14.
        (RSI_ID, 14, None),
        (RSI_ID, 30, {"vwapPeriod": 30}),
        (STOCH_ID, 17, None),
        (STOCH_ID, 30, {"vwapPeriod": 30}),
        (STOCH_ID, 24, {"dPeriod": 10}),
    ],
)
def test_shortest_inputs_give_zeros(sid, n, config):
    # Zigzag closes with a spread and every level wide open: only the index
    # test keeps these bars quiet.
    closes = [100.0 + (5.0 if i % 3 == 0 else -3.0) + 0.1 * i for i in range(n)]
    inp = {"closes": closes, "highs": [c + 1 for c in closes], "lows": [c - 1 for c in closes],
           "volumes": [1000.0 + 10 * i for i in range(n)]}
    levels = {"oversold": 101.0, "overbought": -1.0}
    assert run(sid, inp, dict(config or {}, **levels)) == [0] * n


@pytest.mark.parametrize("sid", [RSI_ID, STOCH_ID])
def test_empty_closes_with_no_requirement(sid):
    # Every period 0: nothing is required, and an empty input gives an empty answer.
    zeros = {"vwapPeriod": 0, "rsiPeriod": 0} if sid == RSI_ID else {"vwapPeriod": 0, "kPeriod": 0, "dPeriod": 0}
    assert run(sid, {"closes": []}, zeros) == []
    assert run(sid, {"closes": [], "highs": [], "lows": [], "volumes": []}, zeros) == []


HLCV = "Validation error: Highs, lows, closes, and volumes arrays must have the same length"


def resized(n, key, delta):
    inp = bars(n, 9)
    inp[key] = inp[key][: n + delta] if delta < 0 else inp[key] + [1.0] * delta
    return inp


@pytest.mark.parametrize("sid", [RSI_ID, STOCH_ID])
@pytest.mark.parametrize(
    "inp",
    [
        resized(40, "highs", -1),
        resized(40, "lows", 2),
        resized(40, "volumes", -40),
        # Lengths are compared before the closes are counted.
        resized(5, "volumes", 1),
        resized(5, "highs", -1),
        {"closes": [], "lows": [1.0]},
    ],
)
def test_length_errors(sid, inp):
    assert error_of(sid, inp) == HLCV


@pytest.mark.parametrize("sid", [RSI_ID, STOCH_ID])
def test_opens_and_timestamps_are_not_read(sid):
    inp = bars(150, 4)
    assert run(sid, dict(inp, opens=[1.0], timestamps=[1.0, 2.0])) == run(sid, inp)


# ---------------------------------------------------------------------------
# VWAP + RSI breakout


class TestVwapRsi:
    def test_fixture_values(self):
        # The RSI over 2 bars: 0 through the fall, exactly 50 after the first
        # rise, about 80.7 after the first dip and 88.9 on the jump.
        vwap = velmora.vwap(SWING, SWING, SWING, SWING_INPUT["volumes"], {"period": 2}).tolist()
        assert vwap == [10.0, 9.5, 8.5, 7.5, 7.5, 10.5, 15.5, 20.5, 22.5, 21.5, 23.5]
        rsi = velmora.rsi(SWING, {"period": 2})
        assert rsi[4] == 50.0
        np.testing.assert_allclose(rsi[[8, 10]], [80.6818181818, 88.8636363636])

    @pytest.mark.parametrize(
        "levels, expected",
        [
            # Bar 4 crosses up with the RSI at 50: above 30, no buy. Bar 8
            # crosses down at 80.7 >= 70: sell. Bar 10 crosses up at 88.9.
            ({}, [0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0]),
            # An RSI exactly on the oversold level buys.
            ({"oversold": 50.0}, [0, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0]),
            ({"oversold": 49.999}, [0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0]),
            ({"oversold": 90.0, "overbought": 81.0}, [0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1]),
            # A high oversold level does not turn a downward crossing into a buy.
            ({"oversold": 100.0, "overbought": 100.0}, [0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1]),
        ],
    )
    def test_hand_checked_signals(self, levels, expected):
        config = dict({"vwapPeriod": 2, "rsiPeriod": 2}, **levels)
        assert run(RSI_ID, SWING_INPUT, config) == expected

    def test_overbought_is_inclusive(self):
        r8 = float(velmora.rsi(SWING, {"period": 2})[8])
        config = {"vwapPeriod": 2, "rsiPeriod": 2}
        assert run(RSI_ID, SWING_INPUT, dict(config, overbought=r8))[8] == -1
        assert run(RSI_ID, SWING_INPUT, dict(config, overbought=float(np.nextafter(r8, 200.0))))[8] == 0

    def test_first_signal_bar_is_required(self):
        # Bar 13 crosses down and bar 14 up, both with a defined RSI; with the
        # defaults only bar 14 may signal.
        closes = [100.0] * 12 + [101.0, 95.0, 105.0]
        inp = {"closes": closes, "volumes": [1.0] * 15}
        assert not np.isnan(velmora.rsi(closes)[13])
        open_levels = {"oversold": 100.0, "overbought": 0.0}
        assert run(RSI_ID, inp, open_levels) == [0] * 14 + [1]
        assert run(RSI_ID, {"closes": closes[:14], "volumes": [1.0] * 14}, open_levels) == [0] * 14

    @pytest.mark.parametrize("seed", [1, 7, 42])
    @pytest.mark.parametrize(
        "config",
        [
            {"oversold": 45.0, "overbought": 55.0},
            {"vwapPeriod": 5, "rsiPeriod": 7, "oversold": 50.0, "overbought": 50.0},
            # A VWAP period above the RSI period moves the first signal bar.
            {"vwapPeriod": 40, "rsiPeriod": 5, "oversold": 60.0, "overbought": 40.0},
            # A period of 0 leaves the VWAP at 0: closes above it never cross.
            {"vwapPeriod": 0, "oversold": 100.0, "overbought": 0.0},
        ],
    )
    def test_rule_against_indicators(self, seed, config):
        inp = bars(300, seed)
        c = inp["closes"]
        vp, rp = config.get("vwapPeriod", 14), config.get("rsiPeriod", 14)
        vwap = velmora.vwap(inp["highs"], inp["lows"], c, inp["volumes"], {"period": vp})
        rsi = velmora.rsi(c, {"period": rp})
        lo, hi = config["oversold"], config["overbought"]
        expected = rule(300, lambda i: up_over(c, vwap, i) and rsi[i] <= lo,
                        lambda i: down_under(c, vwap, i) and rsi[i] >= hi, max(vp, rp))
        assert run(RSI_ID, inp, config) == expected
        assert any(expected) == (vp != 0)

    def test_closes_stand_in_for_missing_series(self):
        # Closes alone: the VWAP weighs each close by itself.
        c = bars(250, 5)["closes"]
        vwap = velmora.vwap(c, c, c, c, {"period": 10})
        rsi = velmora.rsi(c, {"period": 10})
        config = {"vwapPeriod": 10, "rsiPeriod": 10, "oversold": 55.0, "overbought": 45.0}
        expected = rule(250, lambda i: up_over(c, vwap, i) and rsi[i] <= 55.0,
                        lambda i: down_under(c, vwap, i) and rsi[i] >= 45.0, 10)
        assert 1 in expected and -1 in expected
        assert run(RSI_ID, {"closes": c}, config) == expected

    def test_rsi_without_values_never_signals(self):
        assert run(RSI_ID, bars(120, 2), {"rsiPeriod": 1, "oversold": 101.0, "overbought": -1.0}) == [0] * 120


# ---------------------------------------------------------------------------
# VWAP + stochastic confirmation


class TestVwapStochastic:
    BASE = {"vwapPeriod": 2, "kPeriod": 3, "dPeriod": 1}

    def test_fixture_values(self):
        d = DEEP_INPUT
        vwap = velmora.vwap(d["highs"], d["lows"], DEEP, d["volumes"], {"period": 2}).tolist()
        assert vwap == [20.0, 19.0, 17.0, 13.0, 10.5, 13.5, 18.5, 23.5, 25.5, 24.5, 26.5]
        k = velmora.stochastic_oscillator(d["highs"], d["lows"], DEEP, {"kPeriod": 3, "dPeriod": 1})["k"]
        assert k[4] == 25.0
        np.testing.assert_allclose(k[[8, 10]], [500 / 7, 600 / 7])

    @pytest.mark.parametrize(
        "levels, expected",
        [
            # Bar 4 crosses up with %K 25, bar 8 down with 71.4, bar 10 up with 85.7.
            ({}, [0] * 11),
            ({"oversold": 30.0, "overbought": 70.0}, [0, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0]),
            # The levels are strict: %K exactly 25 does not buy.
            ({"oversold": 25.0, "overbought": 70.0}, [0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0]),
            ({"oversold": 86.0, "overbought": 72.0}, [0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1]),
        ],
    )
    def test_hand_checked_signals(self, levels, expected):
        assert run(STOCH_ID, DEEP_INPUT, dict(self.BASE, **levels)) == expected

    def test_overbought_is_strict(self):
        d = DEEP_INPUT
        k8 = float(velmora.stochastic_oscillator(d["highs"], d["lows"], DEEP, {"kPeriod": 3, "dPeriod": 1})["k"][8])
        assert run(STOCH_ID, DEEP_INPUT, dict(self.BASE, overbought=k8))[8] == 0
        assert run(STOCH_ID, DEEP_INPUT, dict(self.BASE, overbought=float(np.nextafter(k8, -1.0))))[8] == -1

    def test_first_signal_bar_is_required(self):
        # Closes alone: bar 16 crosses down with %K 0, bar 17 up with %K 100;
        # with the defaults (required 17) only bar 17 may signal.
        closes = [100.0] * 15 + [101.0, 95.0, 105.0]
        assert velmora.stochastic_oscillator(closes, closes, closes)["k"][16] == 0.0
        open_levels = {"oversold": 101.0, "overbought": -1.0}
        assert run(STOCH_ID, {"closes": closes}, open_levels) == [0] * 17 + [1]
        assert run(STOCH_ID, {"closes": closes[:17]}, open_levels) == [0] * 17

    @pytest.mark.parametrize("seed", [1, 7, 42])
    @pytest.mark.parametrize(
        "config",
        [
            # A close rising through the VWAP mostly stands high in its range.
            {"oversold": 75.0, "overbought": 25.0},
            {"vwapPeriod": 5, "kPeriod": 5, "dPeriod": 2, "oversold": 50.0, "overbought": 50.0},
            {"vwapPeriod": 30, "kPeriod": 7, "oversold": 60.0, "overbought": 40.0},
            # A %K period of 0 is the oscillator's 14 but counts as 0 in the requirement.
            {"vwapPeriod": 5, "kPeriod": 0, "dPeriod": 0, "oversold": 50.0, "overbought": 50.0},
        ],
    )
    def test_rule_against_indicators(self, seed, config):
        inp = bars(300, seed)
        h, lo_, c = inp["highs"], inp["lows"], inp["closes"]
        vp, kp, dp = config.get("vwapPeriod", 14), config.get("kPeriod", 14), config.get("dPeriod", 3)
        vwap = velmora.vwap(h, lo_, c, inp["volumes"], {"period": vp})
        # The oscillator function refuses a zero period; the strategy hands it
        # over and gets the defaults 14 and 3.
        k = velmora.stochastic_oscillator(h, lo_, c, {"kPeriod": kp or 14, "dPeriod": dp or 3})["k"]
        lo, hi = config["oversold"], config["overbought"]
        expected = rule(300, lambda i: up_over(c, vwap, i) and k[i] < lo,
                        lambda i: down_under(c, vwap, i) and k[i] > hi, max(kp + dp, vp))
        assert run(STOCH_ID, inp, config) == expected
        assert 1 in expected or -1 in expected

    def test_d_period_moves_only_the_first_bar(self):
        inp = bars(300, 11)
        levels = {"oversold": 101.0, "overbought": -1.0}
        short = run(STOCH_ID, inp, dict(levels, dPeriod=1))
        long = run(STOCH_ID, inp, dict(levels, dPeriod=10))
        assert long == [0] * 24 + short[24:]
        assert any(short[15:24])

    def test_closes_stand_in_for_missing_series(self):
        c = bars(250, 6)["closes"]
        vwap = velmora.vwap(c, c, c, c, {"period": 8})
        k = velmora.stochastic_oscillator(c, c, c, {"kPeriod": 5, "dPeriod": 3})["k"]
        config = {"vwapPeriod": 8, "kPeriod": 5, "oversold": 60.0, "overbought": 40.0}
        expected = rule(250, lambda i: up_over(c, vwap, i) and k[i] < 60.0,
                        lambda i: down_under(c, vwap, i) and k[i] > 40.0, 8)
        assert 1 in expected and -1 in expected
        assert run(STOCH_ID, {"closes": c}, config) == expected
