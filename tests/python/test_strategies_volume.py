"""The volume strategies: checks in their order, the signal rules on small
hand-checked bars, and the rules cross-checked against the library's own
volume indicators on longer random bars."""

import numpy as np
import pytest

import velmora

from helpers import bars, down_through, error_of, run, up_through


def level_rule(osc, n, guard, buy, sell):
    """buy(osc, i) -> 1, else sell(osc, i) -> -1, else 0; 0 before the guard."""
    return [0 if i < guard else 1 if buy(osc, i) else -1 if sell(osc, i) else 0 for i in range(n)]


def fixed_vwap(inp):
    closes = inp["closes"]
    return velmora.vwap(inp.get("highs", closes), inp.get("lows", closes), closes, inp.get("volumes", closes),
                        {"priceSource": "hlc3", "anchored": True, "sessionLength": 90})


def centred(closes):
    """Highs = lows chosen so that the typical price of every bar is exactly 100."""
    hl = [(300.0 - c) / 2 for c in closes]
    return {"closes": closes, "highs": hl, "lows": hl, "volumes": [1.0] * len(closes)}


SEEDS = [1, 7, 42]

IDS = [
    "accumulation_distribution", "chaikin_money_flow", "ease_of_movement", "force_index", "money_flow_index",
    "negative_volume_index", "obv", "obv_confirmation", "volume_price_trend", "volume_weighted_average_price",
    "vwap_breakout", "vwap_reversion",
]


class TestRegistration:
    @pytest.mark.parametrize(
        "sid, name, description",
        [
            ("accumulation_distribution", "Accumulation/Distribution Line",
             "Generates buy signals when AD line and price are both increasing, sell signals on divergence between "
             "AD and price"),
            ("chaikin_money_flow", "Chaikin Money Flow",
             "Generates buy signals when CMF crosses above zero, sell signals when CMF crosses below zero"),
            ("ease_of_movement", "Ease of Movement",
             "Generates buy signals when EOM crosses above zero, sell signals when EOM crosses below zero"),
            ("force_index", "Force Index",
             "Generates buy signals when Force Index crosses above oversold threshold, sell signals when Force "
             "Index crosses below overbought threshold"),
            ("money_flow_index", "Money Flow Index",
             "Generates buy signals when MFI crosses below oversold level, sell signals when MFI crosses above "
             "overbought level"),
            ("negative_volume_index", "Negative Volume Index",
             "Generates buy signals when NVI crosses above start level, sell signals when NVI crosses below start "
             "level"),
            ("obv", "OBV Divergence",
             "Generates buy signals on bullish divergence (price lower low, OBV higher low) and sell signals on "
             "bearish divergence (price higher high, OBV lower high)"),
            ("obv_confirmation", "OBV Confirmation",
             "Generates buy signals when OBV crosses above its SMA, sell signals when OBV crosses below its SMA"),
            ("volume_price_trend", "Volume Price Trend",
             "Generates buy signals when VPT crosses above positive threshold with volume confirmation, sell "
             "signals when VPT crosses below negative threshold with volume confirmation"),
            ("volume_weighted_average_price", "Volume Weighted Average Price Trend",
             "Generates buy signals when price crosses above VWAP and sell signals when price crosses below VWAP"),
            ("vwap_breakout", "VWAP Breakout",
             "Generates buy signals when price crosses above VWAP + breakout threshold, sell signals when price "
             "crosses below VWAP"),
            ("vwap_reversion", "VWAP Reversion",
             "Generates buy signals when price crosses below VWAP - deviation threshold, sell signals when price "
             "crosses above VWAP + deviation threshold"),
        ],
    )
    def test_definition(self, sid, name, description):
        assert velmora.get_strategy_by_id(sid) == {
            "id": sid, "name": name, "category": "volume", "default_timeframes": ["15m", "1h", "4h"],
            "description": description,
        }

    def test_category_lists_the_twelve_in_module_order(self):
        assert [e["id"] for e in velmora.get_strategies_by_category("volume")] == IDS


PERIOD_BOUND = {"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0}


@pytest.mark.parametrize(
    "sid, params, bounds",
    [
        ("accumulation_distribution", {"period": 20}, [PERIOD_BOUND]),
        ("chaikin_money_flow", {"period": 20}, [PERIOD_BOUND]),
        ("ease_of_movement", {"period": 14}, [PERIOD_BOUND]),
        ("force_index", {"overbought": 0.1, "oversold": -0.1, "period": 13},
         [PERIOD_BOUND, {"param_name": "oversold", "min": -0.5, "max": -0.01, "step": 0.01},
          {"param_name": "overbought", "min": 0.01, "max": 0.5, "step": 0.01}]),
        ("money_flow_index", {"overbought": 80.0, "oversold": 20.0, "period": 14},
         [PERIOD_BOUND, {"param_name": "oversold", "min": 10.0, "max": 40.0, "step": 1.0},
          {"param_name": "overbought", "min": 60.0, "max": 90.0, "step": 1.0}]),
        ("negative_volume_index", {"period": 14, "start": 1000.0},
         [PERIOD_BOUND, {"param_name": "start", "min": 100.0, "max": 10000.0, "step": 100.0}]),
        ("obv", {"lookbackPeriod": 20}, [{"param_name": "lookbackPeriod", "min": 10.0, "max": 50.0, "step": 1.0}]),
        ("obv_confirmation", {"obvPeriod": 10, "pricePeriod": 10},
         [{"param_name": "obvPeriod", "min": 5.0, "max": 50.0, "step": 1.0},
          {"param_name": "pricePeriod", "min": 5.0, "max": 50.0, "step": 1.0}]),
        ("volume_price_trend", {"minCriteriaMet": 1, "vptThreshold": 0.1},
         [{"param_name": "vptThreshold", "min": 0.01, "max": 0.5, "step": 0.01}]),
        ("volume_weighted_average_price", {"period": 14}, [PERIOD_BOUND]),
        ("vwap_breakout", {"breakoutThreshold": 0.01, "period": 14},
         [PERIOD_BOUND, {"param_name": "breakoutThreshold", "min": 0.005, "max": 0.1, "step": 0.005}]),
        ("vwap_reversion", {"deviationThreshold": 0.02, "period": 14},
         [PERIOD_BOUND, {"param_name": "deviationThreshold", "min": 0.01, "max": 0.1, "step": 0.005}]),
    ],
)
def test_defaults_documents(sid, params, bounds):
    doc = velmora.get_strategy_defaults()[sid]
    assert list(doc) == ["optimization_bounds", "params"]
    assert list(doc["params"]) == sorted(params)
    assert doc["params"] == params
    assert [type(v) for v in doc["params"].values()] == [type(params[k]) for k in sorted(params)]
    assert doc["optimization_bounds"] == bounds


@pytest.mark.parametrize(
    "sid, config, reason",
    [
        ("accumulation_distribution", {"lookback": 5},
         "Invalid config for AccumulationDistributionConfig: unknown field `lookback`, expected `period`"),
        ("negative_volume_index", {"begin": 5},
         "Invalid config for NegativeVolumeIndexConfig: unknown field `begin`, expected `period` or `start`"),
        ("money_flow_index", {"level": 5},
         "Invalid config for MoneyFlowIndexConfig: unknown field `level`, expected one of `period`, `oversold`, "
         "`overbought`"),
        # Keys are visited in byte order: "apple" decides before "period".
        ("force_index", {"period": 2.5, "apple": 1},
         "Invalid config for ForceIndexConfig: unknown field `apple`, expected one of `period`, `oversold`, "
         "`overbought`"),
        ("obv", {"lookbackPeriod": 20.0},
         "Invalid config for OBVConfig: invalid type: floating point `20.0`, expected u32"),
        ("obv_confirmation", {"obv_period": -1},
         "Invalid config for ObvConfirmationConfig: invalid value: integer `-1`, expected u32"),
        ("vwap_breakout", {"breakoutThreshold": "0.01"},
         "Invalid config for VwapBreakoutConfig: invalid type: string \"0.01\", expected f64"),
        ("chaikin_money_flow", 20, "Invalid config for ChaikinMoneyFlowConfig: invalid type: integer `20`, expected "
         "struct ChaikinMoneyFlowConfig"),
        ("ease_of_movement", [14, 1], "Invalid config for EaseOfMovementConfig: invalid length 2, expected fewer "
         "elements in array"),
        ("vwap_reversion", [14], "Invalid config for VwapReversionConfig: invalid length 1, expected struct "
         "VwapReversionConfig with 2 elements"),
        ("volume_price_trend", [], "Invalid config for VolumePriceTrendConfig: invalid length 0, expected struct "
         "VolumePriceTrendConfig with 2 elements"),
        ("volume_weighted_average_price", [], "Invalid config for VolumeWeightedAveragePriceConfig: invalid length "
         "0, expected struct VolumeWeightedAveragePriceConfig with 1 element"),
    ],
)
def test_config_errors(sid, config, reason):
    # Reading fails before any series is looked at.
    assert error_of(sid, {"closes": []}, config) == "Config error: " + reason


@pytest.mark.parametrize(
    "sid, config",
    [
        ("force_index", [13, -0.1, 0.1]),
        ("force_index", {"period": None, "oversold": None, "overbought": None}),
        ("money_flow_index", [None, 20.0, None]),
        ("obv_confirmation", {"obv_period": 10, "price_period": 10}),
        ("volume_price_trend", {"min_criteria_met": 1, "vpt_threshold": 0.1}),
        ("vwap_breakout", [14, 0.01]),
    ],
)
def test_array_snake_case_and_null_configs_equal_defaults(sid, config):
    inp = bars(120, 3)
    assert run(sid, inp, config) == run(sid, inp)


@pytest.mark.parametrize("sid", IDS)
def test_absent_series_are_the_closes(sid):
    inp = bars(120, 5)
    closes = inp["closes"]
    assert run(sid, {"closes": closes}) == run(
        sid, {"closes": closes, "highs": closes, "lows": closes, "volumes": list(closes)}
    )
    # Opens and timestamps are never read.
    assert run(sid, inp) == run(sid, dict(inp, opens=[1.0], timestamps=[2.0, 3.0]))


@pytest.mark.parametrize(
    "sid, config",
    [
        ("accumulation_distribution", {"period": 4294967295}),
        ("chaikin_money_flow", {"period": 4294967295}),
        ("ease_of_movement", {"period": 4294967295}),
        ("force_index", {"period": 4294967295}),
        ("money_flow_index", {"period": 4294967295}),
        ("negative_volume_index", {"period": 4294967295}),
        ("obv", {"lookbackPeriod": 4294967295}),
        ("obv_confirmation", {"pricePeriod": 4294967295}),
        ("volume_price_trend", {"minCriteriaMet": 4294967295}),
        ("volume_weighted_average_price", {"period": 4294967295}),
        ("vwap_breakout", {"period": 4294967295}),
        ("vwap_reversion", {"period": 4294967295}),
    ],
)
def test_huge_periods_are_refused(sid, config):
    assert error_of(sid, bars(30, 1), config).startswith("Validation error: ")


class TestAccumulationDistribution:
    SID = "accumulation_distribution"

    def test_hand_checked(self):
        # Bars 0-4 close mid-range (AD stays 0); then closes at the high (+1)
        # or at the low (-1) with volume 1.
        inp = {
            "closes": [10.0] * 5 + [11.0, 12.0, 10.0, 9.0],
            "highs": [11.0] * 5 + [11.0, 13.0, 10.0, 10.0],
            "lows": [9.0] * 5 + [10.0, 12.0, 9.0, 9.0],
            "volumes": [1.0] * 9,
        }
        # bar 5: AD and price up; bar 6: price up, AD flat; bar 7: AD up,
        # price equal; bar 8: neither rises.
        assert run(self.SID, inp, {"period": 5}) == [0, 0, 0, 0, 0, 1, -1, -1, 0]

    def test_falling_ad_with_rising_price_is_a_sell(self):
        inp = {
            "closes": [10.0] * 5 + [11.0],
            "highs": [11.0] * 5 + [12.0],
            "lows": [9.0] * 5 + [11.0],
            "volumes": [1.0] * 6,
        }
        assert run(self.SID, inp, {"period": 5}) == [0] * 5 + [-1]

    def test_closes_only_keep_ad_at_zero(self):
        closes = [10.0, 11.0, 12.0, 11.0, 10.0, 12.0, 12.0, 9.0, 11.0, 13.0]
        # AD never rises: a rise of the close over 5 bars is a sell, anything else 0.
        assert run(self.SID, {"closes": closes}, {"period": 5}) == [0, 0, 0, 0, 0, -1, -1, 0, 0, -1]

    def test_data_and_check_order(self):
        inp = bars(21, 1)
        out = run(self.SID, inp)
        assert len(out) == 21 and out[:20] == [0] * 20
        short = {k: v[:20] for k, v in inp.items()}
        assert error_of(self.SID, short) == (
            "Insufficient data: Insufficient data for Accumulation/Distribution strategy"
        )
        assert error_of(self.SID, short, {"period": 4}) == "Validation error: Period must be between 5 and 50"
        assert error_of(self.SID, short, {"period": 51}) == "Validation error: Period must be between 5 and 50"
        for key in ("highs", "lows", "volumes"):
            bad = dict(short, **{key: short[key][:19]})
            assert error_of(self.SID, bad, {"period": 51}) == (
                "Validation error: All input arrays must have equal length"
            )

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("period", [5, 20, 50])
    def test_rule_against_indicator(self, seed, period):
        inp = bars(200, seed)
        ad = velmora.ad(inp["highs"], inp["lows"], inp["closes"], inp["volumes"])
        c = inp["closes"]
        expected = []
        for i in range(200):
            if i < period:
                expected.append(0)
                continue
            ad_up, price_up = ad[i] > ad[i - period], c[i] > c[i - period]
            expected.append(1 if ad_up and price_up else -1 if ad_up != price_up else 0)
        assert run(self.SID, inp, {"period": period}) == expected


class TestChaikinMoneyFlow:
    SID = "chaikin_money_flow"

    def test_hand_checked(self):
        # Closes at 10 with volume 1; the range puts them mid-bar (0), at the
        # high (+1) or at the low (-1). With period 5 the flow is the mean of
        # those marks over the last 5 bars: 0 x5, 0.2, 0, -0.2, 0, 0.2.
        marks = [0, 0, 0, 0, 0, 1, -1, -1, 1, 1]
        highs = {0: 11.0, 1: 10.0, -1: 11.0}
        lows = {0: 9.0, 1: 9.0, -1: 10.0}
        inp = {
            "closes": [10.0] * 10,
            "highs": [highs[m] for m in marks],
            "lows": [lows[m] for m in marks],
            "volumes": [1.0] * 10,
        }
        # From exactly 0 up is a buy, from exactly 0 down a sell, onto 0 nothing.
        assert run(self.SID, inp, {"period": 5}) == [0] * 5 + [1, 0, -1, 0, 1]

    def test_closes_only_and_zero_volume_give_no_signal(self):
        inp = bars(60, 2)
        assert run(self.SID, {"closes": inp["closes"]}) == [0] * 60
        assert run(self.SID, dict(inp, volumes=[0.0] * 60)) == [0] * 60

    def test_data_and_check_order(self):
        inp = bars(21, 1)
        assert run(self.SID, inp)[:20] == [0] * 20
        short = {k: v[:20] for k, v in inp.items()}
        assert error_of(self.SID, short) == "Insufficient data: Insufficient data for Chaikin Money Flow strategy"
        assert error_of(self.SID, short, {"period": 4}) == "Validation error: Period must be between 5 and 50"
        assert error_of(self.SID, dict(short, lows=inp["lows"]), {"period": 4}) == (
            "Validation error: All input arrays must have equal length"
        )

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("period", [5, 20])
    def test_rule_against_indicator(self, seed, period):
        inp = bars(200, seed)
        cmf = velmora.cmf(inp["highs"], inp["lows"], inp["closes"], inp["volumes"], period)
        expected = level_rule(cmf, 200, period, lambda s, i: up_through(s, i, 0.0),
                              lambda s, i: down_through(s, i, 0.0))
        assert run(self.SID, inp, {"period": period}) == expected
        assert 1 in expected and -1 in expected


class TestEaseOfMovement:
    SID = "ease_of_movement"

    def test_hand_checked(self):
        # Range 1 and volume 1e8 make each raw value the change of the
        # midpoint (bar 0: the midpoint itself); the average of 5 is then
        # (mid[i] - mid[i-5]) / 5 from bar 5: 10/5 at bar 4, -0.2, 0.2, 0.2.
        mids = [10.0] * 5 + [9.0, 11.0, 11.0]
        inp = {
            "closes": [0.0] * 3,  # only stands in for absent series
            "highs": [m + 0.5 for m in mids],
            "lows": [m - 0.5 for m in mids],
            "volumes": [1e8] * 8,
        }
        assert run(self.SID, inp, {"period": 5}) == [0] * 5 + [-1, 1, 0]

    def test_bar_count_is_that_of_the_highs(self):
        inp = bars(30, 4)
        assert len(run(self.SID, dict(inp, closes=inp["closes"][:3]))) == 30
        # Volumes absent: the closes stand in and must match the highs.
        no_volumes = {"closes": inp["closes"][:29], "highs": inp["highs"], "lows": inp["lows"]}
        assert error_of(self.SID, no_volumes) == "Validation error: All input arrays must have equal length"
        assert error_of(self.SID, dict(inp, lows=inp["lows"][:29]), {"period": 99}) == (
            "Validation error: All input arrays must have equal length"
        )

    def test_data_checks(self):
        inp = bars(15, 1)
        assert run(self.SID, dict(inp, closes=[1.0]))[:14] == [0] * 14
        short = {"closes": [1.0], "highs": inp["highs"][:14], "lows": inp["lows"][:14], "volumes": inp["volumes"][:14]}
        assert error_of(self.SID, short) == "Insufficient data: Insufficient data for Ease of Movement strategy"
        assert error_of(self.SID, short, {"period": 51}) == "Validation error: Period must be between 5 and 50"

    def test_closes_only_give_no_signal(self):
        assert run(self.SID, {"closes": bars(40, 1)["closes"]}) == [0] * 40

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("period", [5, 14])
    def test_rule_against_indicator(self, seed, period):
        inp = bars(200, seed)
        emv = velmora.emv(inp["highs"], inp["lows"], inp["volumes"], period)
        expected = level_rule(emv, 200, period, lambda s, i: up_through(s, i, 0.0),
                              lambda s, i: down_through(s, i, 0.0))
        assert run(self.SID, inp, {"period": period}) == expected
        assert 1 in expected and -1 in expected


class TestForceIndex:
    SID = "force_index"

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 4}, "Period must be between 5 and 50"),
            ({"period": 51, "oversold": -5}, "Period must be between 5 and 50"),
            ({"oversold": -1.5}, "Oversold threshold must be between -1 and 1"),
            ({"oversold": 1.5, "overbought": 1.5}, "Oversold threshold must be between -1 and 1"),
            ({"overbought": -1.5}, "Overbought threshold must be between -1 and 1"),
            ({"overbought": 1.0000001}, "Overbought threshold must be between -1 and 1"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of(self.SID, bars(50, 1), config) == "Validation error: " + message

    def test_data_and_check_order(self):
        closes = bars(14, 1)["closes"]
        assert run(self.SID, {"closes": closes})[:13] == [0] * 13
        assert error_of(self.SID, {"closes": closes[:13]}) == (
            "Insufficient data: Insufficient data for Force Index strategy"
        )
        assert error_of(self.SID, {"closes": closes[:13]}, {"oversold": 2}) == (
            "Validation error: Oversold threshold must be between -1 and 1"
        )
        assert error_of(self.SID, {"closes": closes, "volumes": closes[:13]}, {"period": 1}) == (
            "Validation error: Closes and volumes must have equal length"
        )

    def test_levels_are_inclusive_and_not_compared(self):
        inp = bars(60, 2)
        assert len(run(self.SID, inp, {"oversold": -1, "overbought": 1})) == 60
        assert len(run(self.SID, inp, {"oversold": 1, "overbought": -1})) == 60

    def test_hand_checked_crossings_from_the_level(self):
        # Raw force: 0 up to bar 5, +1 at bar 6, 0, then -2; EMA(5) is exactly
        # 0 at bars 4 and 5, 1/3 at bar 6, 2/9 at bar 7 and negative at bar 8.
        inp = {"closes": [10.0] * 6 + [11.0, 11.0, 9.0], "volumes": [0.0] + [1.0] * 8}
        assert run(self.SID, inp, {"period": 5, "oversold": 0.0, "overbought": 0.0}) == [0] * 6 + [1, 0, -1]

    def test_constant_closes_decay_into_one_sell(self):
        # Raw force 10 at bar 0 and 0 after: the average is 2 at bar 4 and
        # shrinks by 2/3 a bar, below 0.1 for the first time at bar 12.
        out = run(self.SID, {"closes": [10.0] * 30, "volumes": [1.0] * 30}, {"period": 5})
        assert out == [0] * 12 + [-1] + [0] * 17

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"period": 5, "oversold": -0.2, "overbought": 0.2}])
    def test_rule_against_indicator(self, seed, config):
        inp = bars(300, seed)
        rng = np.random.RandomState(seed)
        inp["volumes"] = rng.uniform(0.0, 0.3, 300).tolist()  # force near the levels
        period = config.get("period", 13)
        fi = velmora.force_index(inp["closes"], inp["volumes"], {"period": period})
        lo, hi = config.get("oversold", -0.1), config.get("overbought", 0.1)
        expected = level_rule(fi, 300, period, lambda s, i: up_through(s, i, lo), lambda s, i: down_through(s, i, hi))
        assert run(self.SID, inp, config) == expected
        assert 1 in expected and -1 in expected


class TestMoneyFlowIndex:
    SID = "money_flow_index"

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 4}, "Period must be between 5 and 50"),
            ({"period": 51, "oversold": -1}, "Period must be between 5 and 50"),
            ({"oversold": -0.5}, "MFI thresholds must be between 0 and 100"),
            ({"overbought": 100.5}, "MFI thresholds must be between 0 and 100"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of(self.SID, bars(50, 1), config) == "Validation error: " + message

    def test_data_and_check_order(self):
        inp = bars(15, 1)
        assert run(self.SID, inp)[:14] == [0] * 14
        short = {k: v[:14] for k, v in inp.items()}
        assert error_of(self.SID, short) == "Insufficient data: Insufficient data for Money Flow Index strategy"
        assert error_of(self.SID, short, {"overbought": 101}) == (
            "Validation error: MFI thresholds must be between 0 and 100"
        )
        assert error_of(self.SID, dict(short, highs=inp["highs"]), {"period": 1}) == (
            "Validation error: All input arrays must have equal length"
        )

    def test_extreme_levels_never_signal(self):
        assert run(self.SID, bars(120, 3), {"oversold": 0, "overbought": 100}) == [0] * 120

    def test_period_sets_only_the_warmup(self):
        inp = bars(150, 4)
        levels = {"oversold": 40, "overbought": 60}
        out5 = run(self.SID, inp, dict(levels, period=5))
        out50 = run(self.SID, inp, dict(levels, period=50))
        assert out50 == [0] * 50 + out5[50:]
        assert any(out5[5:50])
        assert error_of(self.SID, {k: v[:50] for k, v in inp.items()}, {"period": 50}).startswith("Insufficient")

    @pytest.mark.parametrize("seed", SEEDS)
    def test_levels_equal_on_the_previous_bar(self, seed):
        inp = bars(80, seed)
        mfi = velmora.mfi(inp["highs"], inp["lows"], inp["closes"], inp["volumes"])
        fall = next(i for i in range(15, 80) if mfi[i] < mfi[i - 1])
        rise = next(i for i in range(15, 80) if mfi[i] > mfi[i - 1])
        assert run(self.SID, inp, {"oversold": mfi[fall - 1], "overbought": 100})[fall] == 1
        assert run(self.SID, inp, {"oversold": 0, "overbought": mfi[rise - 1]})[rise] == -1

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config", [{"oversold": 30, "overbought": 70}, {"period": 5, "oversold": 40, "overbought": 60}]
    )
    def test_rule_against_indicator(self, seed, config):
        inp = bars(300, seed)
        mfi = velmora.mfi(inp["highs"], inp["lows"], inp["closes"], inp["volumes"])
        lo, hi = config["oversold"], config["overbought"]
        expected = level_rule(mfi, 300, config.get("period", 14), lambda s, i: down_through(s, i, lo),
                              lambda s, i: up_through(s, i, hi))
        assert run(self.SID, inp, config) == expected
        assert 1 in expected and -1 in expected


class TestNegativeVolumeIndex:
    SID = "negative_volume_index"

    @pytest.mark.parametrize(
        "closes, volumes, config, expected",
        [
            ([10.0, 11.0], [100.0, 90.0], None, [0, 1]),  # volume fell: 1000 -> 1100
            ([10.0, 9.0], [100.0, 100.0], None, [0, -1]),  # equal volume counts as not rising
            ([10.0, 11.0], [100.0, 120.0], None, [0, 0]),  # rising volume: the index holds
            ([10.0, 5.0], [100.0, 120.0], None, [0, 0]),
            ([10.0], [100.0], None, [0]),
            ([10.0, 11.0, 9.0, 12.0], [4.0, 3.0, 2.0, 1.0], {"start": 0.0}, [0, 0, 0, 0]),
            # lands exactly on the level at bar 2, rises from it at bar 3
            ([10.0, 11.0, 10.0, 12.0], [4.0, 3.0, 2.0, 1.0], {"period": 50, "start": 10.0}, [0, 1, 0, 1]),
            ([10.0, 11.0, 9.0, 12.0], [4.0, 3.0, 2.0, 1.0], {"start": 10.0}, [0, 1, -1, 1]),
        ],
    )
    def test_hand_checked(self, closes, volumes, config, expected):
        assert run(self.SID, {"closes": closes, "volumes": volumes}, config) == expected

    def test_checks_in_order(self):
        assert error_of(self.SID, {"closes": []}) == (
            "Insufficient data: Insufficient data for Negative Volume Index strategy"
        )
        assert error_of(self.SID, {"closes": []}, {"period": 3}) == "Validation error: Period must be between 5 and 50"
        assert error_of(self.SID, {"closes": [1.0], "volumes": []}, {"period": 3}) == (
            "Validation error: Closes and volumes must have equal length"
        )

    def test_closes_as_volumes_never_buy(self):
        for seed in SEEDS:
            out = run(self.SID, {"closes": bars(100, seed)["closes"]})
            assert 1 not in out and out.count(-1) <= 1


# The three OBV-divergence fixtures, lookback 10: bars 1-10 form the previous
# window (closes 10/12 alternating, OBV between 0 and 10), bars 11-20 the
# recent one.
P_CLOSES = [10.0] + [12.0, 10.0] * 5
P_VOLUMES = [1.0] + [10.0] * 10
OBV_CASES = {
    # lower low of price (9), OBV low 99 above 0: buy
    "bullish": (P_CLOSES + [12.0, 9.0] + [9.5] * 8, P_VOLUMES + [100.0] + [1.0] * 9, 1),
    # higher high of price (13), OBV high -99 below 10: sell
    "bearish": (P_CLOSES + [9.0, 13.0] + [12.5] * 8, P_VOLUMES + [100.0] + [1.0] * 9, -1),
    # both divergences on one bar: the bullish one wins
    "both": (P_CLOSES + [13.0, 9.0] + [9.0] * 8, P_VOLUMES + [5.0] + [1.0] * 9, 1),
    # an equal low of price (10) is not a lower low, though OBV's low 99 lies above 0
    "equal lows": (P_CLOSES + [12.0, 10.0] + [11.0] * 8, P_VOLUMES + [100.0] + [1.0] * 9, 0),
    # an equal high of price (12) is not a higher high, though OBV's high 1 lies below 10
    "equal highs": (P_CLOSES + [12.0, 11.0] + [11.5] * 8, P_VOLUMES + [1.0, 100.0] + [1.0] * 8, 0),
}


def obv_reference(closes, volumes, lookback):
    obv = velmora.obv(closes, volumes)
    out = []
    for i in range(len(closes)):
        if i < 2 * lookback:
            out.append(0)
            continue
        r, p = slice(i - lookback + 1, i + 1), slice(i - 2 * lookback + 1, i - lookback + 1)
        if min(closes[r]) < min(closes[p]) and min(obv[r]) > min(obv[p]):
            out.append(1)
        elif max(closes[r]) > max(closes[p]) and max(obv[r]) < max(obv[p]):
            out.append(-1)
        else:
            out.append(0)
    return out


class TestObv:
    SID = "obv"

    @pytest.mark.parametrize("case", sorted(OBV_CASES))
    def test_hand_checked(self, case):
        closes, volumes, last = OBV_CASES[case]
        assert run(self.SID, {"closes": closes, "volumes": volumes}, {"lookbackPeriod": 10}) == [0] * 20 + [last]

    def test_equal_extremes_are_not_divergences(self):
        assert run(self.SID, {"closes": [5.0] * 60}) == [0] * 60
        closes = [10.0, 12.0] * 15
        assert run(self.SID, {"closes": closes, "volumes": [1.0] * 30}, {"lookbackPeriod": 10}) == [0] * 30

    def test_checks_in_order(self):
        closes = bars(41, 1)["closes"]
        assert run(self.SID, {"closes": closes})[:40] == [0] * 40
        assert error_of(self.SID, {"closes": closes[:40]}) == "Insufficient data: Insufficient data for OBV strategy"
        for lookback in (9, 51):
            assert error_of(self.SID, {"closes": closes[:40]}, {"lookbackPeriod": lookback}) == (
                "Validation error: Lookback period must be between 10 and 50"
            )
        assert len(run(self.SID, {"closes": bars(101, 1)["closes"]}, {"lookbackPeriod": 50})) == 101
        assert error_of(self.SID, {"closes": closes, "volumes": closes[1:]}, {"lookbackPeriod": 9}) == (
            "Validation error: Closes and volumes must have equal length"
        )

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("lookback", [10, 13, 20])
    def test_rule_against_reference(self, seed, lookback):
        inp = bars(300, seed)
        closes, volumes = np.array(inp["closes"]), np.array(inp["volumes"])
        expected = obv_reference(closes, volumes, lookback)
        assert run(self.SID, inp, {"lookbackPeriod": lookback}) == expected
        assert 1 in expected and -1 in expected

    @pytest.mark.parametrize("seed", SEEDS)
    def test_rule_against_reference_on_whole_numbers(self, seed):
        # Whole-number closes and volumes: the windows' extremes of price and
        # of OBV often tie, and a tie is neither a lower low nor a higher high.
        rng = np.random.RandomState(seed)
        closes = (100 + np.cumsum(rng.randint(-2, 3, 300))).astype(float)
        volumes = rng.randint(1, 6, 300).astype(float)
        expected = obv_reference(closes, volumes, 10)
        assert run(self.SID, {"closes": closes.tolist(), "volumes": volumes.tolist()}, {"lookbackPeriod": 10}) == (
            expected)
        obv = velmora.obv(closes, volumes)
        windows = [(slice(i - 9, i + 1), slice(i - 19, i - 9)) for i in range(20, 300)]
        assert any(min(closes[r]) == min(closes[p]) and min(obv[r]) > min(obv[p]) for r, p in windows)
        assert any(max(closes[r]) == max(closes[p]) and max(obv[r]) < max(obv[p]) for r, p in windows)


class TestObvConfirmation:
    SID = "obv_confirmation"

    def test_hand_checked(self):
        # OBV 0 x6, 1, 0, -1; its 5-bar average 0 x6, 0.2, 0.2, 0.
        inp = {"closes": [10.0] * 6 + [11.0, 10.0, 9.0], "volumes": [1.0] * 9}
        assert run(self.SID, inp, {"obvPeriod": 5, "pricePeriod": 5}) == [0] * 6 + [1, -1, 0]

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"obvPeriod": 4}, "OBV period must be between 5 and 50"),
            ({"obvPeriod": 51, "pricePeriod": 4}, "OBV period must be between 5 and 50"),
            ({"pricePeriod": 4}, "Price period must be between 5 and 50"),
            ({"pricePeriod": 51}, "Price period must be between 5 and 50"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of(self.SID, bars(60, 1), config) == "Validation error: " + message

    def test_warmup_is_the_larger_period(self):
        inp = bars(31, 2)
        config = {"obvPeriod": 5, "pricePeriod": 30}
        out = run(self.SID, inp, config)
        assert out[:30] == [0] * 30
        assert error_of(self.SID, {k: v[:30] for k, v in inp.items()}, config) == (
            "Insufficient data: Insufficient data for OBV Confirmation strategy"
        )
        assert len(run(self.SID, {"closes": inp["closes"][:11]})) == 11
        assert error_of(self.SID, {"closes": inp["closes"][:10]}) == (
            "Insufficient data: Insufficient data for OBV Confirmation strategy"
        )
        assert error_of(self.SID, {"closes": inp["closes"][:10], "volumes": [1.0]}, {"obvPeriod": 0}) == (
            "Validation error: Closes and volumes must have equal length"
        )

    def test_overflowing_obv_fails(self):
        # Two rising bars of volume 1e308 carry OBV to infinity.
        closes = [10.0] * 8 + [11.0, 12.0, 13.0, 13.0]
        volumes = [1.0] * 8 + [1e308, 1e308, 1.0, 1.0]
        assert error_of(self.SID, {"closes": closes, "volumes": volumes}, {"obvPeriod": 5, "pricePeriod": 5}) == (
            "Input contains a non-finite value (NaN or Infinity)"
        )
        # Falling back below the overflow keeps OBV finite; the run succeeds.
        closes[9] = 10.5
        assert len(run(self.SID, {"closes": closes, "volumes": volumes}, {"obvPeriod": 5, "pricePeriod": 5})) == 12
        # The data check comes first.
        assert error_of(self.SID, {"closes": closes, "volumes": volumes}, {"pricePeriod": 12}).startswith(
            "Insufficient data"
        )

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("obv_period, price_period", [(10, 10), (5, 20), (20, 5)])
    def test_rule_against_indicator(self, seed, obv_period, price_period):
        inp = bars(200, seed)
        obv = velmora.obv(inp["closes"], inp["volumes"])
        average = velmora.sma(obv, obv_period)
        warmup = max(obv_period, price_period)
        expected = [
            0 if i < warmup
            else 1 if obv[i - 1] <= average[i - 1] and obv[i] > average[i]
            else -1 if obv[i - 1] >= average[i - 1] and obv[i] < average[i] else 0
            for i in range(200)
        ]
        config = {"obvPeriod": obv_period, "pricePeriod": price_period}
        assert run(self.SID, inp, config) == expected
        assert 1 in expected and -1 in expected


class TestVolumePriceTrend:
    SID = "volume_price_trend"

    @pytest.mark.parametrize(
        "close, volume, config, last",
        [
            (12.0, 1.0, {}, 1),  # VPT 0 -> 0.2: a buy whatever the volume
            (12.0, 1.0, {"minCriteriaMet": 2}, 0),  # volume equal to the average of the 49 before
            (12.0, 2.0, {"minCriteriaMet": 2}, 1),
            (8.0, 1.0, {}, -1),
            (8.0, 2.0, {"minCriteriaMet": 2}, -1),
            (10.0, 5.0, {}, 0),  # high volume alone is no signal
            (10.0, 5.0, {"minCriteriaMet": 2}, 0),
            (11.0, 1.0, {}, 0),  # VPT lands exactly on the threshold
            (10.5, 1.0, {"vptThreshold": 0.0}, 1),  # from exactly 0 upwards
            (9.5, 1.0, {"vptThreshold": 0.0}, -1),
        ],
    )
    def test_hand_checked_bar_50(self, close, volume, config, last):
        inp = {"closes": [10.0] * 50 + [close], "volumes": [1.0] * 50 + [volume]}
        assert run(self.SID, inp, config) == [0] * 50 + [last]

    def test_previous_bar_on_the_threshold(self):
        # VPT 0.1 at bar 50 (no signal), above it at bar 51 (buy); and the mirror.
        up = {"closes": [10.0] * 50 + [11.0, 12.1], "volumes": [1.0] * 52}
        assert run(self.SID, up) == [0] * 51 + [1]
        down = {"closes": [10.0] * 50 + [9.0, 8.1], "volumes": [1.0] * 52}
        assert run(self.SID, down) == [0] * 51 + [-1]

    def test_average_excludes_the_current_bar(self):
        # Bars 1-49 average 1 whatever bar 0 holds; bar 0's volume of 1000
        # would lift an average that reached back one bar further.
        inp = {"closes": [10.0] * 50 + [12.0], "volumes": [1000.0] + [1.0] * 49 + [1.5]}
        assert run(self.SID, inp, {"minCriteriaMet": 2}) == [0] * 50 + [1]

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"minCriteriaMet": 0}, "minCriteriaMet must be between 1 and 2"),
            ({"minCriteriaMet": 3, "vptThreshold": 5}, "minCriteriaMet must be between 1 and 2"),
            ({"vptThreshold": -0.01}, "VPT threshold must be between 0 and 1"),
            ({"vptThreshold": 1.5}, "VPT threshold must be between 0 and 1"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of(self.SID, {"closes": [1.0]}, config) == "Validation error: " + message

    def test_data_checks(self):
        closes = bars(51, 1)["closes"]
        assert error_of(self.SID, {"closes": closes[:49]}) == (
            "Insufficient data: Insufficient data for VPT strategy (need at least 50 bars)"
        )
        assert run(self.SID, {"closes": closes[:50]}, {"vptThreshold": 0}) == [0] * 50
        assert error_of(self.SID, {"closes": closes, "volumes": closes[:49]}, {"minCriteriaMet": 0}) == (
            "Validation error: Closes and volumes must have equal length"
        )
        assert len(run(self.SID, {"closes": closes}, {"minCriteriaMet": 2, "vptThreshold": 1})) == 51

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{"vptThreshold": 0.0}, {"minCriteriaMet": 2, "vptThreshold": 0.05}])
    def test_rule_against_indicator(self, seed, config):
        # Oscillating closes keep VPT swinging around 0.
        rng = np.random.RandomState(seed)
        c = (100 + 3 * np.sin(np.arange(300) / 4) + rng.normal(0, 0.5, 300)).tolist()
        v = rng.uniform(1, 4, 300).tolist()
        inp = {"closes": c, "volumes": v}
        vpt = velmora.vpt(c, v).tolist()
        t, k = config["vptThreshold"], config.get("minCriteriaMet", 1)
        expected = []
        for i in range(300):
            if i < 50:
                expected.append(0)
                continue
            up = vpt[i - 1] <= t and vpt[i] > t
            down = vpt[i - 1] >= -t and vpt[i] < -t
            total = 0.0
            for j in range(i - 49, i):
                total += v[j]
            high = v[i] > total / 49.0
            expected.append(0 if up + down + high < k else 1 if up else -1 if down else 0)
        assert run(self.SID, inp, config) == expected
        assert 1 in expected and -1 in expected


# Bars 0-89: closes 100 over a range reaching down to 70 (typical price 90);
# bar 90 starts a new block with a typical price of 98.33.
BLOCK_JUMP = {
    "closes": [100.0] * 90 + [95.0],
    "highs": [100.0] * 91,
    "lows": [70.0] * 90 + [100.0],
    "volumes": [1.0] * 91,
}


class TestVolumeWeightedAveragePrice:
    SID = "volume_weighted_average_price"

    def test_hand_checked(self):
        # Closes only, volume 1: the average is 10, 10, 32/3, 41/4.
        inp = {"closes": [10.0, 10.0, 12.0, 9.0], "volumes": [1.0] * 4}
        assert run(self.SID, inp, {"period": 2}) == [0, 0, 1, -1]

    def test_new_block_at_bar_90(self):
        # Within one block the average at bar 90 would stay near 90 and the
        # close of 95 would not cross it; the restarted average is 98.33.
        assert run(self.SID, BLOCK_JUMP) == [0] * 90 + [-1]

    def test_checks(self):
        closes = bars(15, 1)["closes"]
        for period in (1, 101):
            assert error_of(self.SID, {"closes": closes}, {"period": period}) == (
                "Validation error: VWAP period must be between 2 and 100"
            )
        assert run(self.SID, {"closes": closes[:14]}) == [0] * 14
        assert run(self.SID, {"closes": closes})[:14] == [0] * 14
        assert error_of(self.SID, {"closes": closes[:13]}) == (
            "Insufficient data: Insufficient data for Volume Weighted Average Price strategy"
        )
        assert len(run(self.SID, {"closes": bars(100, 1)["closes"]}, {"period": 100})) == 100

    @pytest.mark.parametrize("key", ["highs", "lows", "volumes"])
    def test_unequal_lengths_fail(self, key):
        inp = bars(30, 2)
        inp[key] = inp[key][:29]
        assert error_of(self.SID, inp) == "Validation error: All input arrays must have equal length"
        # The parameter and data checks come first.
        assert error_of(self.SID, inp, {"period": 1}) == "Validation error: VWAP period must be between 2 and 100"
        assert error_of(self.SID, inp, {"period": 31}).startswith("Insufficient data")

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("period", [2, 14])
    def test_rule_against_indicator(self, seed, period):
        inp = bars(250, seed)
        v = fixed_vwap(inp)
        c = inp["closes"]
        expected = [
            0 if i < period
            else 1 if c[i - 1] <= v[i - 1] and c[i] > v[i]
            else -1 if c[i - 1] >= v[i - 1] and c[i] < v[i] else 0
            for i in range(250)
        ]
        assert run(self.SID, inp, {"period": period}) == expected
        assert 1 in expected and -1 in expected


class TestVwapBreakout:
    SID = "vwap_breakout"

    def test_hand_checked(self):
        # VWAP 100 on every bar, so the buy level is 101 and the sell level 100.
        inp = centred([100.0] * 5 + [100.5, 102.0, 103.0, 99.0, 100.0, 101.5, 99.5])
        assert run(self.SID, inp, {"period": 5}) == [0] * 5 + [0, 1, 0, -1, 0, 1, -1]

    def test_new_block_at_bar_90(self):
        assert run(self.SID, BLOCK_JUMP) == [0] * 90 + [-1]

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 4}, "Period must be between 5 and 50"),
            ({"period": 51, "breakoutThreshold": 1}, "Period must be between 5 and 50"),
            ({"breakoutThreshold": 0.0005}, "Breakout threshold must be between 0.001 and 0.1"),
            ({"breakoutThreshold": 0.2}, "Breakout threshold must be between 0.001 and 0.1"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of(self.SID, bars(30, 1), config) == "Validation error: " + message

    def test_checks(self):
        inp = bars(15, 1)
        for threshold in (0.001, 0.005, 0.1):
            assert len(run(self.SID, inp, {"breakoutThreshold": threshold})) == 15
        assert run(self.SID, inp)[:14] == [0] * 14
        short = {k: v[:14] for k, v in inp.items()}
        assert error_of(self.SID, short) == "Insufficient data: Insufficient data for VWAP Breakout strategy"
        assert error_of(self.SID, dict(short, volumes=inp["volumes"]), {"period": 1}) == (
            "Validation error: All input arrays must have equal length"
        )

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"period": 5, "breakoutThreshold": 0.001}])
    def test_rule_against_indicator(self, seed, config):
        inp = bars(250, seed)
        v = fixed_vwap(inp)
        b = config.get("breakoutThreshold", 0.01)
        expected = level_rule(inp["closes"], 250, config.get("period", 14),
                              lambda s, i: up_through(s, i, (b + 1) * v[i]), lambda s, i: down_through(s, i, v[i]))
        assert run(self.SID, inp, config) == expected
        assert 1 in expected and -1 in expected


class TestVwapReversion:
    SID = "vwap_reversion"

    def test_hand_checked(self):
        # VWAP 100 on every bar: buy level 98, sell level 100 itself.
        inp = centred([100.0] * 5 + [98.5, 97.5, 99.0, 101.0, 102.0, 103.0, 97.0])
        assert run(self.SID, inp, {"period": 5}) == [0] * 5 + [0, 1, 0, -1, 0, 0, 1]

    def test_new_block_at_bar_90(self):
        # The restarted average puts the buy level at 96.37, above the close of 95.
        assert run(self.SID, BLOCK_JUMP) == [0] * 90 + [1]

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 4}, "Period must be between 5 and 50"),
            ({"period": 51, "deviationThreshold": 1}, "Period must be between 5 and 50"),
            ({"deviationThreshold": 0.0005}, "Deviation threshold must be between 0.001 and 0.1"),
            ({"deviationThreshold": 0.2}, "Deviation threshold must be between 0.001 and 0.1"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of(self.SID, bars(30, 1), config) == "Validation error: " + message

    def test_checks(self):
        inp = bars(15, 1)
        for threshold in (0.001, 0.1):
            assert len(run(self.SID, inp, {"deviationThreshold": threshold})) == 15
        assert run(self.SID, inp)[:14] == [0] * 14
        short = {k: v[:14] for k, v in inp.items()}
        assert error_of(self.SID, short) == "Insufficient data: Insufficient data for VWAP Reversion strategy"
        assert error_of(self.SID, dict(short, highs=inp["highs"]), {"period": 1}) == (
            "Validation error: All input arrays must have equal length"
        )

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"period": 5, "deviationThreshold": 0.001}])
    def test_rule_against_indicator(self, seed, config):
        inp = bars(250, seed)
        v = fixed_vwap(inp)
        d = config.get("deviationThreshold", 0.02)
        expected = level_rule(inp["closes"], 250, config.get("period", 14),
                              lambda s, i: down_through(s, i, (1 - d) * v[i]), lambda s, i: up_through(s, i, v[i]))
        assert run(self.SID, inp, config) == expected
        assert 1 in expected and -1 in expected
