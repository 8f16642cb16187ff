"""The composite strategies: configuration and data checks in their order,
the signal rules on small hand-checked series, and the rules cross-checked
against the library's own indicator functions on longer series."""

import numpy as np
import pytest

import velmora

from helpers import bars, down_through, down_under, error_of, run, up_over, up_through


SEEDS = [1, 7, 42]

OWN = [
    "adx_rsi_trend_momentum",
    "bb_rsi_breakout",
    "double_top_stochastic_reversal",
    "flag_pennant_macd_continuation",
    "ma_rsi_trend_following",
    "macd_rsi_momentum",
    "macd_stochastic_confirmation",
    "mfi_obv_volume_flow",
    "obv_rsi_volume_confirmation",
    "roc_obv_rsi_momentum",
    "rsi_macd_confirmation",
    "triangle_rsi_breakout",
    "volume_profile_rsi",
    "vwap_ema_rsi_trend",
    "vwap_macd_momentum",
]


def ramp(n):
    return [100.0 + i for i in range(n)]


def rule(n, buy, sell, guard=0):
    return [0 if i < guard else 1 if buy(i) else -1 if sell(i) else 0 for i in range(n)]


# ---------------------------------------------------------------------------
# Registry, definitions and defaults


class TestRegistry:
    def test_category_lists_in_module_order(self):
        ids = [e["id"] for e in velmora.get_strategies_by_category("composite")]
        assert ids[: len(OWN)] == OWN
        assert "composite" in velmora.get_all_categories()

    @pytest.mark.parametrize(
        "sid, name, description",
        [
            ("adx_rsi_trend_momentum", "ADX + RSI Trend Momentum", "Combine ADX trend + RSI momentum"),
            ("bb_rsi_breakout", "Bollinger Bands + RSI Breakout", "Bollinger Bands + RSI breakout confirmation"),
            ("double_top_stochastic_reversal", "Double Top/Bottom + Stochastic Reversal",
             "Double Top/Bottom pattern + Stochastic confirmation"),
            ("flag_pennant_macd_continuation", "Flag/Pennant + MACD Continuation", "Flag/Pennant + MACD continuation"),
            ("ma_rsi_trend_following", "MA + RSI Trend Following", "Combine MA trend + RSI momentum"),
            ("macd_rsi_momentum", "MACD + RSI Momentum", "MACD + RSI momentum confirmation"),
            ("macd_stochastic_confirmation", "MACD + Stochastic Confirmation", "MACD + Stochastic confirmation"),
            ("mfi_obv_volume_flow", "MFI + OBV Volume Flow", "Combines MFI (Money Flow Index) + OBV volume confirmation"),
            ("obv_rsi_volume_confirmation", "OBV + RSI Volume Confirmation", "Combine OBV + RSI confirmation"),
            ("roc_obv_rsi_momentum", "ROC OBV + RSI Momentum", "Complex: ROC of OBV + RSI"),
            ("rsi_macd_confirmation", "RSI + MACD Confirmation", "RSI + MACD confirmation"),
            ("triangle_rsi_breakout", "Triangle + RSI Breakout", "Triangle pattern + RSI breakout"),
            ("volume_profile_rsi", "Volume Profile + RSI", "Volume Profile + RSI"),
            ("vwap_ema_rsi_trend", "VWAP + EMA + RSI Trend", "VWAP + EMA crossover + RSI (triple confluence)"),
            ("vwap_macd_momentum", "VWAP + MACD Momentum", "VWAP + MACD momentum"),
        ],
    )
    def test_definitions(self, sid, name, description):
        # The two rows read from metadata records answer like the others.
        assert velmora.get_strategy_by_id(sid) == {
            "category": "composite",
            "default_timeframes": ["15m", "1h", "4h"],
            "description": description,
            "id": sid,
            "name": name,
        }
        assert velmora.get_strategy_registry()["strategies"][sid]["name"] == name

    @pytest.mark.parametrize(
        "sid, params, first_bound",
        [
            ("adx_rsi_trend_momentum",
             {"adxPeriod": 14, "trendThreshold": 25.0, "rsiPeriod": 14, "oversold": 30.0, "overbought": 70.0},
             {"max": 30.0, "min": 5.0, "param_name": "adxPeriod", "step": 1.0}),
            ("bb_rsi_breakout",
             {"bbPeriod": 20, "bbStdDev": 2.0, "rsiPeriod": 14, "rsiOversold": 30.0, "rsiOverbought": 70.0},
             {"max": 50.0, "min": 5.0, "param_name": "bbPeriod", "step": 1.0}),
            ("double_top_stochastic_reversal",
             {"minDistance": 10, "tolerance": 0.03, "kPeriod": 14, "dPeriod": 3, "oversold": 20.0, "overbought": 80.0},
             {"max": 20.0, "min": 5.0, "param_name": "minDistance", "step": 1.0}),
            ("flag_pennant_macd_continuation",
             {"poleLength": 10, "consolidationBars": 10, "breakoutThreshold": 0.02, "additionalBuffer": 5,
              "macdFastPeriod": 12, "macdSlowPeriod": 26, "macdSignalPeriod": 9},
             {"max": 20.0, "min": 5.0, "param_name": "poleLength", "step": 1.0}),
            ("ma_rsi_trend_following", {"maPeriod": 20, "rsiPeriod": 14, "oversold": 30.0, "overbought": 70.0},
             {"max": 50.0, "min": 5.0, "param_name": "maPeriod", "step": 1.0}),
            ("macd_rsi_momentum",
             {"rsiPeriod": 14, "rsiOversold": 30.0, "rsiOverbought": 70.0, "macdFastPeriod": 12,
              "macdSlowPeriod": 26, "macdSignalPeriod": 9},
             {"max": 20.0, "min": 5.0, "param_name": "macdFastPeriod", "step": 1.0}),
            ("macd_stochastic_confirmation",
             {"fastPeriod": 12, "slowPeriod": 26, "signalPeriod": 9, "kPeriod": 14, "dPeriod": 3,
              "oversold": 20.0, "overbought": 80.0},
             {"max": 20.0, "min": 5.0, "param_name": "fastPeriod", "step": 1.0}),
            ("mfi_obv_volume_flow", {"mfiPeriod": 14, "overbought": 80.0, "oversold": 20.0},
             {"max": 30.0, "min": 5.0, "param_name": "mfiPeriod", "step": 1.0}),
            ("obv_rsi_volume_confirmation", {"period": 14, "oversold": 30.0, "overbought": 70.0},
             {"max": 30.0, "min": 5.0, "param_name": "period", "step": 1.0}),
            ("roc_obv_rsi_momentum", {"obvRocPeriod": 3, "rsiPeriod": 14, "rsiOverbought": 70.0, "rsiOversold": 30.0},
             {"max": 10.0, "min": 1.0, "param_name": "obvRocPeriod", "step": 1.0}),
            ("rsi_macd_confirmation",
             {"rsiPeriod": 14, "rsiOversold": 30.0, "rsiOverbought": 70.0, "macdFastPeriod": 12,
              "macdSlowPeriod": 26, "macdSignalPeriod": 9},
             {"max": 30.0, "min": 5.0, "param_name": "rsiPeriod", "step": 1.0}),
            ("triangle_rsi_breakout",
             {"minPoints": 4, "slopeTolerance": 0.01, "rsiPeriod": 14, "oversold": 30.0, "overbought": 70.0},
             {"max": 8.0, "min": 3.0, "param_name": "minPoints", "step": 1.0}),
            ("volume_profile_rsi",
             {"rsiPeriod": 14, "rsiOversold": 30.0, "rsiOverbought": 70.0, "volumeProfileBins": 50},
             {"max": 30.0, "min": 5.0, "param_name": "rsiPeriod", "step": 1.0}),
            ("vwap_ema_rsi_trend",
             {"emaFastPeriod": 5, "emaSlowPeriod": 20, "rsiPeriod": 14, "rsiOversold": 30.0, "rsiOverbought": 70.0},
             {"max": 20.0, "min": 3.0, "param_name": "emaFastPeriod", "step": 1.0}),
            ("vwap_macd_momentum", {"macdFastPeriod": 12, "macdSlowPeriod": 26, "macdSignalPeriod": 9},
             {"max": 20.0, "min": 5.0, "param_name": "macdFastPeriod", "step": 1.0}),
        ],
    )
    def test_defaults_documents(self, sid, params, first_bound):
        doc = velmora.get_strategy_defaults()[sid]
        assert list(doc) == ["optimization_bounds", "params"]
        assert list(doc["params"]) == sorted(params)
        assert doc["params"] == params
        # Integers stay integers, floats floats.
        assert [type(v) for v in doc["params"].values()] == [type(params[k]) for k in sorted(params)]
        assert doc["optimization_bounds"][0] == first_bound

    def test_bounds_orders(self):
        docs = velmora.get_strategy_defaults()
        names = {sid: [b["param_name"] for b in docs[sid]["optimization_bounds"]] for sid in OWN}
        assert names["flag_pennant_macd_continuation"] == [
            "poleLength", "macdFastPeriod", "macdSlowPeriod", "macdSignalPeriod"]
        assert names["macd_rsi_momentum"] == [
            "macdFastPeriod", "macdSlowPeriod", "macdSignalPeriod", "rsiPeriod", "rsiOversold", "rsiOverbought"]
        assert names["rsi_macd_confirmation"] == [
            "rsiPeriod", "rsiOversold", "rsiOverbought", "macdFastPeriod", "macdSlowPeriod", "macdSignalPeriod"]
        assert names["mfi_obv_volume_flow"] == ["mfiPeriod", "oversold", "overbought"]
        assert names["roc_obv_rsi_momentum"] == ["obvRocPeriod", "rsiPeriod", "rsiOverbought", "rsiOversold"]
        assert docs["bb_rsi_breakout"]["optimization_bounds"][1] == {
            "max": 3.0, "min": 1.0, "param_name": "bbStdDev", "step": 0.1}
        assert docs["triangle_rsi_breakout"]["optimization_bounds"][1] == {
            "max": 0.05, "min": 0.005, "param_name": "slopeTolerance", "step": 0.005}


# ---------------------------------------------------------------------------
# Configuration reading

CONFIG_ERRORS = [
    ("adx_rsi_trend_momentum", {"adxperiod": 14},
     "AdxRsiConfig: unknown field `adxperiod`, expected one of `adxPeriod`, `trendThreshold`, `rsiPeriod`, "
     "`oversold`, `overbought`"),
    ("adx_rsi_trend_momentum", [14, 25.0], "AdxRsiConfig: invalid length 2, expected struct AdxRsiConfig with 5 elements"),
    ("bb_rsi_breakout", {"bbPeriod": 20.0}, "BbRsiConfig: invalid type: floating point `20.0`, expected u32"),
    ("double_top_stochastic_reversal", {"tolerance": "tight"},
     'DoubleTopStochasticConfig: invalid type: string "tight", expected f64'),
    ("flag_pennant_macd_continuation", [10, 10, 0.02, 5, 12, 26, 9, 1],
     "FlagsPennantsMacdConfig: invalid length 8, expected fewer elements in array"),
    ("ma_rsi_trend_following", "fast", 'MaRsiConfig: invalid type: string "fast", expected struct MaRsiConfig'),
    ("macd_rsi_momentum", {"rsiPeriod": 14.0}, "RsiMacdConfig: invalid type: floating point `14.0`, expected u32"),
    ("macd_stochastic_confirmation", {"kPeriod": -1}, "MacdStochasticConfig: invalid value: integer `-1`, expected u32"),
    ("mfi_obv_volume_flow", [14, 80.0], "MfiObvConfig: invalid length 2, expected struct MfiObvConfig with 3 elements"),
    # The strategy-side RSI record names its own three keys.
    ("obv_rsi_volume_confirmation", {"rsiPeriod": 14},
     "RSIConfig: unknown field `rsiPeriod`, expected one of `period`, `oversold`, `overbought`"),
    ("roc_obv_rsi_momentum", {"obvRocPeriod": True}, "RocObvRsiConfig: invalid type: boolean `true`, expected u32"),
    ("rsi_macd_confirmation", 5, "RsiMacdConfig: invalid type: integer `5`, expected struct RsiMacdConfig"),
    ("triangle_rsi_breakout", {"minPoints": 4294967296},
     "TriangleRsiConfig: invalid value: integer `4294967296`, expected u32"),
    ("volume_profile_rsi", [14, 30.0, 70.0], "VolumeProfileRsiConfig: invalid length 3, expected struct "
     "VolumeProfileRsiConfig with 4 elements"),
    # Unused levels are still read with their type; snake_case keys arrive as camelCase.
    ("vwap_ema_rsi_trend", {"rsi_oversold": "low"}, 'VwapEmaRsiConfig: invalid type: string "low", expected f64'),
    # Keys are visited in byte order: the bad value of an earlier key decides.
    ("vwap_macd_momentum", {"zeta": 1, "macdFastPeriod": "12"},
     'VwapMacdConfig: invalid type: string "12", expected u32'),
    ("vwap_macd_momentum", {"fast": 1, "macdFastPeriod": "12"},
     "VwapMacdConfig: unknown field `fast`, expected one of `macdFastPeriod`, `macdSlowPeriod`, `macdSignalPeriod`"),
]


@pytest.mark.parametrize("sid, config, reason", CONFIG_ERRORS)
def test_config_errors(sid, config, reason):
    assert error_of(sid, bars(60, 1), config) == "Config error: Invalid config for " + reason


@pytest.mark.parametrize(
    "sid, array, obj",
    [
        ("adx_rsi_trend_momentum", [10, 20, 7, 40, 60],
         {"adxPeriod": 10, "trendThreshold": 20, "rsiPeriod": 7, "oversold": 40, "overbought": 60}),
        # The array form follows the declaration order: overbought before oversold.
        ("mfi_obv_volume_flow", [7, 60.0, 40.0], {"mfiPeriod": 7, "overbought": 60.0, "oversold": 40.0}),
        ("macd_rsi_momentum", [14, 30.0, 70.0, 12, 26, 9], None),
        ("obv_rsi_volume_confirmation", [14, None, 80], {"period": 14, "overbought": 80}),
        ("vwap_macd_momentum", [None, None, None], None),
    ],
)
def test_array_configs(sid, array, obj):
    inp = bars(120, 3)
    assert run(sid, inp, array) == run(sid, inp, obj)


def test_null_fields_take_defaults():
    inp = bars(80, 5)
    assert run("adx_rsi_trend_momentum", inp, {"adxPeriod": None}) == run("adx_rsi_trend_momentum", inp)
    assert run("triangle_rsi_breakout", inp, {"rsi_period": None, "min_points": 4}) == run("triangle_rsi_breakout", inp)


# ---------------------------------------------------------------------------
# Data checks

def insufficient(detail):
    return "Insufficient data: Insufficient data: " + detail


INSUFFICIENT = [
    ("adx_rsi_trend_momentum", 27, None, "ADX + RSI requires at least 28 data points, got 27"),
    ("adx_rsi_trend_momentum", 14, {"adxPeriod": 5}, "ADX + RSI requires at least 15 data points, got 14"),
    # Requirements are counted in 64 bits: nothing wraps around.
    ("adx_rsi_trend_momentum", 40, {"adxPeriod": 2147483648},
     "ADX + RSI requires at least 4294967296 data points, got 40"),
    ("adx_rsi_trend_momentum", 40, {"rsiPeriod": 4294967295},
     "ADX + RSI requires at least 4294967296 data points, got 40"),
    ("bb_rsi_breakout", 20, None, "BB-RSI requires at least 21 data points, got 20"),
    ("bb_rsi_breakout", 30, {"rsiPeriod": 30}, "BB-RSI requires at least 31 data points, got 30"),
    ("bb_rsi_breakout", 30, {"bbPeriod": 4294967295}, "BB-RSI requires at least 4294967296 data points, got 30"),
    ("flag_pennant_macd_continuation", 44, None, "Flag/Pennant + MACD requires at least 45 data points, got 44"),
    ("flag_pennant_macd_continuation", 59, {"poleLength": 50},
     "Flag/Pennant + MACD requires at least 60 data points, got 59"),
    ("flag_pennant_macd_continuation", 59, {"consolidationBars": 4294967295, "macdSlowPeriod": 4294967295},
     "Flag/Pennant + MACD requires at least 8589934599 data points, got 59"),
    ("ma_rsi_trend_following", 19, None, "MA + RSI requires at least 20 data points, got 19"),
    ("macd_rsi_momentum", 34, None, "MACD + RSI requires at least 35 data points, got 34"),
    ("macd_rsi_momentum", 40, {"rsiPeriod": 40}, "MACD + RSI requires at least 41 data points, got 40"),
    ("macd_rsi_momentum", 40, {"macdSlowPeriod": 4294967295, "macdSignalPeriod": 4294967295},
     "MACD + RSI requires at least 8589934590 data points, got 40"),
    ("macd_stochastic_confirmation", 34, None, "MACD Stochastic requires at least 35 data points"),
    ("macd_stochastic_confirmation", 40, {"kPeriod": 30, "dPeriod": 10},
     "MACD Stochastic requires at least 41 data points"),
    ("mfi_obv_volume_flow", 14, None, "MFI + OBV requires at least 15 data points, got 14"),
    ("mfi_obv_volume_flow", 14, {"mfiPeriod": 4294967295}, "MFI + OBV requires at least 4294967296 data points, got 14"),
    ("obv_rsi_volume_confirmation", 14, None, "OBV + RSI requires at least 15 data points, got 14"),
    ("roc_obv_rsi_momentum", 14, None, "ROC OBV + RSI requires at least 15 data points, got 14"),
    ("roc_obv_rsi_momentum", 1, {"rsiPeriod": 0, "obvRocPeriod": 0}, "ROC OBV + RSI requires at least 2 data points, got 1"),
    ("rsi_macd_confirmation", 34, None, "RSI MACD requires at least 35 data points, got 34"),
    ("volume_profile_rsi", 14, None, "Volume Profile + RSI requires at least 15 data points, got 14"),
    ("volume_profile_rsi", 1, {"rsiPeriod": 1}, "Volume Profile + RSI requires at least 2 data points, got 1"),
    ("vwap_ema_rsi_trend", 19, None, "VWAP EMA RSI requires at least 20 data points, got 19"),
    ("vwap_macd_momentum", 34, None, "VWAP MACD requires at least 35 data points, got 34"),
    ("vwap_macd_momentum", 13, {"macdSlowPeriod": 2, "macdSignalPeriod": 3},
     "VWAP MACD requires at least 14 data points, got 13"),
]


@pytest.mark.parametrize("sid, n, config, detail", INSUFFICIENT)
def test_insufficient_data(sid, n, config, detail):
    assert error_of(sid, {"closes": ramp(n)}, config) == insufficient(detail)


@pytest.mark.parametrize(
    "sid, n, config",
    [
        ("adx_rsi_trend_momentum", 28, None),
        ("bb_rsi_breakout", 21, None),
        ("flag_pennant_macd_continuation", 45, None),
        ("ma_rsi_trend_following", 20, None),
        # The RSI of exactly rsiPeriod closes has no values at all.
        ("ma_rsi_trend_following", 14, {"maPeriod": 5}),
        ("macd_rsi_momentum", 35, None),
        ("rsi_macd_confirmation", 35, None),
        ("volume_profile_rsi", 15, None),
        ("vwap_ema_rsi_trend", 20, None),
        ("vwap_ema_rsi_trend", 30, {"rsiPeriod": 30}),
        ("double_top_stochastic_reversal", 0, None),
        ("triangle_rsi_breakout", 0, None),
        ("triangle_rsi_breakout", 120, None),
    ],
)
def test_shortest_inputs_give_zeros(sid, n, config):
    # Zigzag closes with a spread, so every indicator has something to say.
    closes = [100.0 + (5.0 if i % 3 == 0 else -3.0) + 0.1 * i for i in range(n)]
    inp = {"closes": closes, "highs": [c + 1 for c in closes], "lows": [c - 1 for c in closes],
           "volumes": [1000.0 + 10 * i for i in range(n)]}
    assert run(sid, inp, config) == [0] * n


HLC = "Validation error: Highs, lows, and closes arrays must have the same length"
HLCV = "Validation error: Highs, lows, closes, and volumes arrays must have the same length"
CV = "Validation error: Closes and volumes arrays must have the same length"


def shorter(n, key, delta=-1):
    inp = bars(n, 9)
    inp[key] = inp[key][: n + delta] if delta < 0 else inp[key] + [1.0] * delta
    return inp


@pytest.mark.parametrize(
    "sid, inp, message",
    [
        ("adx_rsi_trend_momentum", shorter(40, "highs"), HLC),
        # Lengths are compared before the closes are counted.
        ("adx_rsi_trend_momentum", shorter(10, "lows", 1), HLC),
        ("flag_pennant_macd_continuation", shorter(10, "highs"), HLC),
        ("macd_stochastic_confirmation", shorter(10, "lows", 2), HLC),
        ("mfi_obv_volume_flow", shorter(10, "volumes"), HLCV),
        ("obv_rsi_volume_confirmation", shorter(10, "volumes"), CV),
        ("roc_obv_rsi_momentum", shorter(10, "volumes", 3), CV),
        ("triangle_rsi_breakout", shorter(150, "lows"), HLC),
        ("volume_profile_rsi", shorter(30, "highs"), HLCV),
        ("vwap_ema_rsi_trend", shorter(30, "volumes"), HLCV),
        ("vwap_macd_momentum", shorter(10, "volumes"), HLCV),
        ("vwap_macd_momentum", shorter(40, "highs", 1), HLCV),
        # The double-pattern strategy passes its detector's length error up.
        ("double_top_stochastic_reversal", shorter(30, "highs"),
         "Arrays must have equal length: Array at index 1 has length 29, expected 30"),
        ("double_top_stochastic_reversal", shorter(30, "lows", 2),
         "Arrays must have equal length: Array at index 2 has length 32, expected 30"),
    ],
)
def test_length_errors(sid, inp, message):
    assert error_of(sid, inp) == message


def test_volume_profile_counts_before_lengths():
    # Too few closes are reported as such even when the highs differ too.
    assert error_of("volume_profile_rsi", shorter(10, "highs")) == insufficient(
        "Volume Profile + RSI requires at least 15 data points, got 10")


@pytest.mark.parametrize(
    "sid", ["double_top_stochastic_reversal", "flag_pennant_macd_continuation", "triangle_rsi_breakout"]
)
def test_opens_are_not_read(sid):
    inp = bars(200, 4)
    assert run(sid, dict(inp, opens=[1.0, 2.0])) == run(sid, inp)


PERIOD_0 = "Period must be greater than 0, got 0"


@pytest.mark.parametrize(
    "sid, inp, config, message",
    [
        ("adx_rsi_trend_momentum", {"closes": ramp(20)}, {"adxPeriod": 0}, PERIOD_0),
        ("bb_rsi_breakout", {"closes": ramp(30)}, {"bbPeriod": 0}, PERIOD_0),
        ("flag_pennant_macd_continuation", {"closes": ramp(50)}, {"macdSignalPeriod": 0}, PERIOD_0),
        ("ma_rsi_trend_following", {"closes": ramp(30)}, {"maPeriod": 0}, PERIOD_0),
        ("macd_rsi_momentum", {"closes": ramp(40)}, {"macdSignalPeriod": 0}, PERIOD_0),
        ("macd_stochastic_confirmation", {"closes": ramp(40)}, {"signalPeriod": 0}, PERIOD_0),
        ("roc_obv_rsi_momentum", {"closes": ramp(20)}, {"obvRocPeriod": 0}, PERIOD_0),
        ("rsi_macd_confirmation", {"closes": ramp(40)}, {"macdFastPeriod": 0}, PERIOD_0),
        ("vwap_ema_rsi_trend", {"closes": ramp(30)}, {"emaFastPeriod": 0}, PERIOD_0),
        ("vwap_ema_rsi_trend", {"closes": ramp(14)}, {"emaSlowPeriod": 0}, PERIOD_0),
        # The averages' errors come before the length comparison.
        ("vwap_ema_rsi_trend", {"closes": ramp(30), "highs": [1.0]}, {"emaSlowPeriod": 0}, PERIOD_0),
        ("vwap_ema_rsi_trend", {"closes": ramp(30), "volumes": [1.0]}, {"emaFastPeriod": 0}, PERIOD_0),
        ("vwap_macd_momentum", {"closes": ramp(40)}, {"macdSlowPeriod": 0}, PERIOD_0),
        ("volume_profile_rsi", {"closes": ramp(30)}, {"volumeProfileBins": 4294967295},
         "cannot allocate a volume profile of 4294967295 bins"),
    ],
)
def test_indicator_errors(sid, inp, config, message):
    assert error_of(sid, inp, config) == message


@pytest.mark.parametrize(
    "sid, config",
    [
        ("double_top_stochastic_reversal", {"minDistance": 4294967295, "kPeriod": 4294967295, "dPeriod": 4294967295}),
        ("triangle_rsi_breakout", {"minPoints": 4294967295, "rsiPeriod": 4294967295}),
        ("macd_stochastic_confirmation", {"kPeriod": 0, "dPeriod": 0}),
        ("vwap_ema_rsi_trend", {"emaFastPeriod": 4294967295}),
        ("obv_rsi_volume_confirmation", {"period": 0}),
        ("roc_obv_rsi_momentum", {"rsiPeriod": 1}),
        ("mfi_obv_volume_flow", {"mfiPeriod": 0}),
    ],
)
def test_extreme_periods_run_quietly(sid, config):
    # Periods the data check does not cover leave the indicators undefined.
    assert run(sid, bars(150, 6), config) == [0] * 150


# ---------------------------------------------------------------------------
# Signal rules


class TestAdxRsi:
    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config",
        [
            {"trendThreshold": 15.0, "oversold": 45.0, "overbought": 55.0},
            {"adxPeriod": 5, "rsiPeriod": 7, "trendThreshold": 20.0, "oversold": 40.0, "overbought": 60.0},
            # Crossed levels: a value between them satisfies both; the buy wins.
            {"adxPeriod": 7, "trendThreshold": 10.0, "oversold": 80.0, "overbought": 20.0},
        ],
    )
    def test_rule_against_indicators(self, seed, config):
        inp = bars(300, seed)
        p = config.get("adxPeriod", 14)
        adx = velmora.adx(inp["highs"], inp["lows"], inp["closes"], {"period": p})["adx"]
        rsi = velmora.rsi(inp["closes"], {"period": config.get("rsiPeriod", 14)})
        t, lo, hi = config["trendThreshold"], config["oversold"], config["overbought"]
        expected = rule(300, lambda i: adx[i] > t and rsi[i] < lo, lambda i: adx[i] > t and rsi[i] > hi, 2 * p)
        assert run("adx_rsi_trend_momentum", inp, config) == expected
        assert 1 in expected and (-1 in expected or lo > hi)
        if lo > hi:
            assert -1 not in [s for s, r in zip(expected, rsi) if hi < r < lo]

    def test_missing_series_are_the_closes(self):
        inp = bars(100, 8)
        highs_only = {"closes": inp["closes"], "highs": inp["highs"]}
        closes = inp["closes"]
        adx = velmora.adx(inp["highs"], closes, closes)["adx"]
        rsi = velmora.rsi(closes)
        expected = rule(100, lambda i: adx[i] > 20 and rsi[i] < 50, lambda i: adx[i] > 20 and rsi[i] > 50, 28)
        assert run("adx_rsi_trend_momentum", highs_only, {"trendThreshold": 20, "oversold": 50, "overbought": 50}) == expected

    def test_rsi_without_values(self):
        inp = bars(60, 2)
        assert run("adx_rsi_trend_momentum", inp, {"rsiPeriod": 1, "trendThreshold": 0, "oversold": 101}) == [0] * 60


class TestBbRsi:
    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config",
        [
            {"bbPeriod": 10, "bbStdDev": 1.0, "rsiOversold": 50.0, "rsiOverbought": 50.0},
            {"bbPeriod": 5, "rsiPeriod": 20, "bbStdDev": 0.5, "rsiOversold": 60.0, "rsiOverbought": 40.0},
            # A negative width swaps the bands; the rule is applied to them unchanged.
            {"bbPeriod": 8, "bbStdDev": -1.0, "rsiOversold": 100.0, "rsiOverbought": 0.0},
        ],
    )
    def test_rule_against_indicators(self, seed, config):
        inp = {"closes": bars(300, seed)["closes"]}
        c = inp["closes"]
        bands = velmora.bb(c, {"period": config["bbPeriod"], "stdDev": config["bbStdDev"]})
        rp = config.get("rsiPeriod", 14)
        rsi = velmora.rsi(c, {"period": rp})
        lo, hi = config["rsiOversold"], config["rsiOverbought"]
        expected = rule(
            300,
            lambda i: up_over(c, bands["lower"], i) and rsi[i] <= lo,
            lambda i: down_under(c, bands["upper"], i) and rsi[i] >= hi,
            max(config["bbPeriod"], rp) + 1,
        )
        assert run("bb_rsi_breakout", inp, config) == expected
        assert 1 in expected and -1 in expected


def double_marks_as_known(highs, lows, closes, tolerance, separation, top, lookaround=2):
    """double_top (top) or double_bottom marks, each confirmation searched
    from the bar at which the second extreme is known as a swing point
    (lookaround bars after it) instead of the bar after it."""
    extremes, opposite = (highs, lows) if top else (lows, highs)
    points = (velmora.find_peaks if top else velmora.find_troughs)(np.asarray(extremes), lookaround).tolist()
    out = [0.0] * len(closes)
    for p, q in zip(points, points[1:]):
        if q - p < separation or abs(extremes[p] - extremes[q]) / extremes[p] > tolerance:
            continue
        neckline = min(opposite[p:q]) if top else max(opposite[p:q])
        for k in range(q + max(lookaround, 1), len(closes)):
            if (closes[k] < neckline) if top else (closes[k] > neckline):
                out[k] = -1.0 if top else 1.0
                break
    return out


class TestDoubleTopStochastic:
    @pytest.mark.parametrize("config", [{"minDistance": 5}, {"minDistance": 4, "tolerance": 0.05, "kPeriod": 5, "dPeriod": 2}])
    def test_rule_against_indicators(self, config):
        signals = 0
        for seed in range(12):
            inp = bars(400, seed)
            h, lo, c = inp["highs"], inp["lows"], inp["closes"]
            tol, sep = config.get("tolerance", 0.03), config["minDistance"]
            k, d = config.get("kPeriod", 14), config.get("dPeriod", 3)
            bottom = double_marks_as_known(h, lo, c, tol, sep, top=False)
            top = double_marks_as_known(h, lo, c, tol, sep, top=True)
            st = velmora.stochastic_oscillator(h, lo, c, {"kPeriod": k, "dPeriod": d})
            expected = rule(
                400,
                lambda i: bottom[i] == 1.0 and st["k"][i] > st["d"][i],
                lambda i: top[i] == -1.0 and st["k"][i] < st["d"][i],
                k + d,
            )
            # The unused levels change nothing.
            assert run("double_top_stochastic_reversal", inp, config) == expected
            assert run("double_top_stochastic_reversal", inp, dict(config, oversold=90, overbought=10)) == expected
            signals += sum(1 for s in expected if s)
        assert signals > 0

    def test_zero_periods_shorten_only_the_warmup(self):
        inp = bars(300, 3)
        h, lo, c = inp["highs"], inp["lows"], inp["closes"]
        bottom = velmora.double_bottom(c, h, lo, c, 0.03, 10, 2)
        top = velmora.double_top(c, h, lo, c, 0.03, 10, 2)
        st = velmora.stochastic_oscillator(h, lo, c, {"kPeriod": 14, "dPeriod": 3})
        expected = rule(
            300,
            lambda i: bottom[i] == 1.0 and st["k"][i] > st["d"][i],
            lambda i: top[i] == -1.0 and st["k"][i] < st["d"][i],
        )
        assert run("double_top_stochastic_reversal", inp, {"kPeriod": 0, "dPeriod": 0}) == expected


class TestFlagPennantMacd:
    @pytest.mark.parametrize(
        "config",
        [{}, {"poleLength": 6, "consolidationBars": 5, "breakoutThreshold": 0.0, "macdFastPeriod": 5, "macdSlowPeriod": 10,
              "macdSignalPeriod": 4}],
    )
    def test_rule_against_indicators(self, config):
        pole, cons = config.get("poleLength", 10), config.get("consolidationBars", 10)
        thr = config.get("breakoutThreshold", 0.02)
        periods = {"fastPeriod": config.get("macdFastPeriod", 12), "slowPeriod": config.get("macdSlowPeriod", 26),
                   "signalPeriod": config.get("macdSignalPeriod", 9)}
        required = max(pole, periods["slowPeriod"] + periods["signalPeriod"]) + cons
        marks_seen = 0
        for seed in range(12):
            inp = bars(400, seed)
            h, lo, c = inp["highs"], inp["lows"], inp["closes"]
            marks = velmora.flags_pennants(c, h, lo, c, pole, cons, thr)
            hist = velmora.macd(c, periods)["histogram"]
            expected = rule(
                400,
                lambda i: marks[i] == 1.0 and hist[i] > 0,
                lambda i: marks[i] == -1.0 and hist[i] < 0,
                required,
            )
            assert run("flag_pennant_macd_continuation", inp, dict(config, additionalBuffer=77)) == expected
            marks_seen += sum(1 for i in range(required, 400) if marks[i] != 0)
        assert marks_seen > 0


class TestMaRsi:
    def test_hand_checked(self):
        # SMA(3) from bar 2: 10, 10, 10, 9.667, 10.333. Bar 5 falls through it
        # with an RSI of exactly 0 (>= overbought 0); bar 6 rises through it.
        closes = [10.0, 10.0, 10.0, 10.0, 10.0, 9.0, 12.0]
        config = {"maPeriod": 3, "rsiPeriod": 2, "oversold": 100.0, "overbought": 0.0}
        assert velmora.rsi(closes, {"period": 2})[5] == 0.0
        assert run("ma_rsi_trend_following", {"closes": closes}, config) == [0, 0, 0, 0, 0, -1, 1]
        # Bars 3 and 4 touch the average without crossing it.
        assert run("ma_rsi_trend_following", {"closes": closes}, dict(config, overbought=0.1)) == [0] * 6 + [1]

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config",
        [{"maPeriod": 10, "oversold": 55.0, "overbought": 45.0}, {"maPeriod": 30, "rsiPeriod": 5, "oversold": 60.0,
                                                                  "overbought": 40.0}],
    )
    def test_rule_against_indicators(self, seed, config):
        c = bars(300, seed)["closes"]
        sma = velmora.sma(c, config["maPeriod"])
        rp = config.get("rsiPeriod", 14)
        rsi = velmora.rsi(c, {"period": rp})
        expected = rule(
            300,
            lambda i: up_over(c, sma, i) and rsi[i] <= config["oversold"],
            lambda i: down_under(c, sma, i) and rsi[i] >= config["overbought"],
            max(config["maPeriod"], rp),
        )
        assert run("ma_rsi_trend_following", {"closes": c}, config) == expected
        assert 1 in expected and -1 in expected


class TestMacdRsi:
    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config",
        [
            {"rsiOversold": 60.0, "rsiOverbought": 40.0},
            {"rsiPeriod": 5, "macdFastPeriod": 5, "macdSlowPeriod": 13, "macdSignalPeriod": 4, "rsiOversold": 55.0,
             "rsiOverbought": 45.0},
            # A fast period above the slow one is accepted as given.
            {"macdFastPeriod": 20, "macdSlowPeriod": 8, "macdSignalPeriod": 5, "rsiOversold": 70.0, "rsiOverbought": 30.0},
        ],
    )
    def test_both_strategies_follow_the_rule(self, seed, config):
        c = bars(300, seed)["closes"]
        periods = {"fastPeriod": config.get("macdFastPeriod", 12), "slowPeriod": config.get("macdSlowPeriod", 26),
                   "signalPeriod": config.get("macdSignalPeriod", 9)}
        lines = velmora.macd(c, periods)
        rp = config.get("rsiPeriod", 14)
        rsi = velmora.rsi(c, {"period": rp})
        required = max(periods["slowPeriod"] + periods["signalPeriod"], rp + 1)
        expected = rule(
            300,
            lambda i: up_over(lines["macd"], lines["signal"], i) and rsi[i] < config["rsiOversold"],
            lambda i: down_under(lines["macd"], lines["signal"], i) and rsi[i] > config["rsiOverbought"],
            required,
        )
        assert run("macd_rsi_momentum", {"closes": c}, config) == expected
        assert run("rsi_macd_confirmation", {"closes": c}, config) == expected
        assert 1 in expected and -1 in expected

    def test_rsi_levels_are_strict(self):
        # Rising closes with a bump every seventh bar: the RSI stays at its
        # no-loss value while the MACD line crosses its signal line now and
        # then. A level just above that value confirms; a level equal to it does not.
        no_loss = 99.00990099009901
        rising = [100.0 + i + (0.5 if i % 7 == 0 else 0.0) for i in range(80)]
        assert set(velmora.rsi(rising)[13:]) == {no_loss}
        for sid in ("macd_rsi_momentum", "rsi_macd_confirmation"):
            assert run(sid, {"closes": rising}, {"rsiOversold": 100.0}).count(1) > 0
            assert 1 not in run(sid, {"closes": rising}, {"rsiOversold": no_loss})


class TestMacdStochastic:
    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config",
        [
            {"oversold": 50.0, "overbought": 50.0},
            {"fastPeriod": 5, "slowPeriod": 10, "signalPeriod": 4, "kPeriod": 0, "dPeriod": 5, "oversold": 60.0,
             "overbought": 40.0},
        ],
    )
    def test_rule_against_indicators(self, seed, config):
        inp = bars(300, seed)
        c = inp["closes"]
        lines = velmora.macd(c, {"fastPeriod": config.get("fastPeriod", 12), "slowPeriod": config.get("slowPeriod", 26),
                                 "signalPeriod": config.get("signalPeriod", 9)})
        # A zero %K period is the oscillator's own 14 there.
        k = velmora.stochastic_oscillator(inp["highs"], inp["lows"], c,
                                          {"kPeriod": config.get("kPeriod", 14) or 14, "dPeriod": config.get("dPeriod", 3)})["k"]
        expected = rule(
            300,
            lambda i: up_over(lines["macd"], lines["signal"], i) and k[i] < config["oversold"],
            lambda i: down_under(lines["macd"], lines["signal"], i) and k[i] > config["overbought"],
        )
        assert run("macd_stochastic_confirmation", inp, config) == expected
        assert any(expected)

    def test_first_signal_bar(self):
        # With the defaults the signal line starts at bar 33, so bar 34 is the
        # first that can cross; the levels are opened wide.
        for seed in range(20):
            out = run("macd_stochastic_confirmation", {"closes": bars(35, seed)["closes"]},
                      {"oversold": 101.0, "overbought": -1.0})
            assert out[:34] == [0] * 34

    def test_closes_only(self):
        c = bars(200, 5)["closes"]
        assert run("macd_stochastic_confirmation", {"closes": c}, {"oversold": 50, "overbought": 50}) == run(
            "macd_stochastic_confirmation", {"closes": c, "highs": c, "lows": c}, {"oversold": 50, "overbought": 50})


class TestMfiObv:
    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{"oversold": 45.0, "overbought": 55.0}, {"mfiPeriod": 5, "oversold": 40.0,
                                                                                    "overbought": 60.0}])
    def test_rule_against_indicators(self, seed, config):
        inp = bars(300, seed)
        mfi = velmora.mfi(inp["highs"], inp["lows"], inp["closes"], inp["volumes"], {"period": config.get("mfiPeriod", 14)})
        obv = velmora.obv(inp["closes"], inp["volumes"])
        expected = rule(
            300,
            lambda i: i > 0 and obv[i] > obv[i - 1] and up_through(mfi, i, config["oversold"]),
            lambda i: i > 0 and obv[i] < obv[i - 1] and down_through(mfi, i, config["overbought"]),
        )
        assert run("mfi_obv_volume_flow", inp, config) == expected
        assert 1 in expected and -1 in expected

    def test_closes_stand_in_for_volumes(self):
        inp = bars(200, 3)
        no_volumes = {k: v for k, v in inp.items() if k != "volumes"}
        config = {"oversold": 45.0, "overbought": 55.0}
        assert run("mfi_obv_volume_flow", no_volumes, config) == run(
            "mfi_obv_volume_flow", dict(no_volumes, volumes=inp["closes"]), config)


class TestObvRsi:
    def test_hand_checked(self):
        # Rising closes: the RSI stands at its no-loss value from bar 13 and
        # OBV rises on every bar; the buy repeats while the level holds.
        rising = ramp(16)
        assert run("obv_rsi_volume_confirmation", {"closes": rising}, {"oversold": 100.0}) == [0] * 13 + [1, 1, 1]
        assert run("obv_rsi_volume_confirmation", {"closes": rising}) == [0] * 16
        # Falling closes: RSI 0 with falling OBV; an overbought level of exactly 0 sells.
        falling = [200.0 - i for i in range(16)]
        assert run("obv_rsi_volume_confirmation", {"closes": falling}, {"overbought": 0.0}) == [0] * 13 + [-1] * 3
        # Equal closes leave OBV unchanged: nothing, whatever the RSI.
        flat = falling[:14] + [falling[13]] * 2
        assert run("obv_rsi_volume_confirmation", {"closes": flat}, {"overbought": 0.0}) == [0] * 13 + [-1, 0, 0]

    @pytest.mark.parametrize("seed", SEEDS)
    def test_rule_against_indicators(self, seed):
        inp = bars(300, seed)
        config = {"period": 7, "oversold": 45.0, "overbought": 55.0}
        rsi = velmora.rsi(inp["closes"], {"period": 7})
        obv = velmora.obv(inp["closes"], inp["volumes"])
        expected = rule(
            300,
            lambda i: i > 0 and rsi[i] <= 45.0 and obv[i - 1] < obv[i],
            lambda i: i > 0 and rsi[i] >= 55.0 and obv[i] < obv[i - 1],
        )
        assert run("obv_rsi_volume_confirmation", inp, config) == expected
        assert 1 in expected and -1 in expected


class TestRocObvRsi:
    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{"rsiOversold": 50.0, "rsiOverbought": 50.0},
                                        {"obvRocPeriod": 1, "rsiPeriod": 5, "rsiOversold": 60.0, "rsiOverbought": 40.0}])
    def test_rule_against_indicators(self, seed, config):
        inp = bars(300, seed)
        rsi = velmora.rsi(inp["closes"], {"period": config.get("rsiPeriod", 14)})
        obv = velmora.obv(inp["closes"], inp["volumes"])
        roc = velmora.price_rate_of_change(obv, {"period": config.get("obvRocPeriod", 3)})
        expected = rule(
            300,
            lambda i: i > 0 and roc[i] > 0 and rsi[i] <= config["rsiOversold"],
            lambda i: i > 0 and roc[i] < 0 and rsi[i] >= config["rsiOverbought"],
        )
        assert run("roc_obv_rsi_momentum", inp, config) == expected
        assert 1 in expected and -1 in expected

    def test_division_by_zero_obv(self):
        # OBV starts at 0, so the rate of change three bars on is infinite and
        # signals like any number; rising closes keep the RSI at its no-loss value.
        out = run("roc_obv_rsi_momentum", {"closes": ramp(20)}, {"rsiOversold": 100.0})
        assert out == [0] * 13 + [1] * 7
        assert run("roc_obv_rsi_momentum", {"closes": ramp(20)}) == run(
            "roc_obv_rsi_momentum", {"closes": ramp(20), "volumes": ramp(20)})


class TestTriangleRsi:
    def test_rule_against_indicators(self):
        marks_seen = 0
        for seed in range(10):
            inp = bars(400, seed)
            h, lo, c = inp["highs"], inp["lows"], inp["closes"]
            marks = velmora.triangles(c, h, lo, c, 3, 0.05, 0.001)
            rsi = velmora.rsi(c, {"period": 10})
            for levels in [(30.0, 70.0), (100.0, 0.0)]:
                expected = rule(
                    400,
                    lambda i: marks[i] == 1.0 and rsi[i] <= levels[0],
                    lambda i: marks[i] == -1.0 and rsi[i] >= levels[1],
                    10,
                )
                config = {"minPoints": 3, "slopeTolerance": 0.05, "rsiPeriod": 10, "oversold": levels[0],
                          "overbought": levels[1]}
                assert run("triangle_rsi_breakout", inp, config) == expected
            marks_seen += sum(1 for m in marks if m != 0)
        assert marks_seen > 0

    def test_rsi_without_values(self):
        inp = bars(300, 2)
        assert run("triangle_rsi_breakout", inp, {"rsiPeriod": 1, "oversold": 100, "overbought": 0,
                                                  "slopeTolerance": 1.0}) == [0] * 300


def profile_rule(inp, config):
    """The volume-profile rule written out literally: first covering bin by a
    linear scan, median at count // 2 of the sorted bin volumes."""
    c = inp["closes"]
    n = len(c)
    rp = config.get("rsiPeriod", 14)
    lo_level, hi_level = config.get("rsiOversold", 30.0), config.get("rsiOverbought", 70.0)
    prof = velmora.volume_profile(inp.get("highs", c), inp.get("lows", c), inp.get("volumes", c),
                                  config.get("volumeProfileBins", 50))
    levels, vols = list(prof["price_levels"]), list(prof["volumes"])
    rsi = velmora.rsi(c, {"period": rp})
    required = max(rp + 1, 2)
    if len(levels) < 2:
        return [0] * n
    median = sorted(vols)[len(vols) // 2]
    width = levels[1] - levels[0]

    def bin_of(x):
        for j in range(len(levels)):
            top = levels[j + 1] if j + 1 < len(levels) else levels[j] + width
            if levels[j] <= x < top:
                return j
        return len(levels) - 1

    out = []
    for i in range(n):
        v = vols[bin_of(c[i])]
        if i < required:
            out.append(0)
        elif v > median and rsi[i] < lo_level:
            out.append(1)
        elif rsi[i] > hi_level and v < median:
            out.append(-1)
        else:
            out.append(0)
    return out


class TestVolumeProfileRsi:
    def test_hand_checked(self):
        # Closes alone: each bar puts its close as volume into its own bin.
        # Three bins over [1, 3]: 1 -> bin 0 (4 in all), 2 -> bin 1 (8), 3 -> bin 2 (3).
        # Median of [3, 4, 8] is 4: bin 0 never signals, bin 1 may buy, bin 2 may sell.
        closes = [2.0, 2.0, 2.0, 1.0, 1.0, 1.0, 1.0, 2.0, 3.0]
        config = {"rsiPeriod": 2, "rsiOversold": 101.0, "rsiOverbought": -1.0, "volumeProfileBins": 3}
        assert run("volume_profile_rsi", {"closes": closes}, config) == [0, 0, 0, 0, 0, 0, 0, 1, -1]
        # RSI levels that nothing passes, and levels that the RSI only touches.
        rsi = velmora.rsi(closes, {"period": 2})
        assert run("volume_profile_rsi", {"closes": closes}, dict(config, rsiOversold=rsi[7], rsiOverbought=rsi[8])) == [0] * 9

    @pytest.mark.parametrize(
        "closes, bins",
        [
            ([5.0] * 20, 50),  # one level: its volume is the median itself
            ([5.0] * 20, 0),  # no range, so no bins are needed
            (ramp(20), 1),  # one bin is the median as well
        ],
    )
    def test_single_level_gives_zeros(self, closes, bins):
        config = {"rsiPeriod": 2, "rsiOversold": 101.0, "rsiOverbought": -1.0, "volumeProfileBins": bins}
        assert run("volume_profile_rsi", {"closes": closes}, config) == [0] * 20

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config",
        [
            {"rsiOversold": 50.0, "rsiOverbought": 50.0},
            {"rsiPeriod": 5, "rsiOversold": 60.0, "rsiOverbought": 40.0, "volumeProfileBins": 7},
            {"rsiPeriod": 3, "rsiOversold": 70.0, "rsiOverbought": 30.0, "volumeProfileBins": 1000},
        ],
    )
    def test_rule_against_indicators(self, seed, config):
        inp = bars(300, seed)
        expected = profile_rule(inp, config)
        assert run("volume_profile_rsi", inp, config) == expected
        assert 1 in expected and -1 in expected
        closes_only = {"closes": inp["closes"]}
        assert run("volume_profile_rsi", closes_only, config) == profile_rule(closes_only, config)

    @pytest.mark.parametrize(
        "inp",
        [
            {"closes": ramp(30)},
            {"closes": [5.0] * 30, "highs": [6.0] * 30, "lows": [4.0] * 30, "volumes": [1.0] * 30},
        ],
    )
    def test_zero_bins_are_refused(self, inp):
        # A price range needs at least one bin; the refusal has the strategy
        # error's form, not the volume profile indicator's own text.
        config = {"volumeProfileBins": 0}
        assert error_of("volume_profile_rsi", inp, config) == (
            "Validation error: Volume profile bins must be at least 1")
        with pytest.raises(ValueError, match="^bins must be greater than zero$"):
            velmora.volume_profile(inp.get("highs", inp["closes"]), inp.get("lows", inp["closes"]),
                                   inp.get("volumes", inp["closes"]), 0)

    def test_close_outside_the_bins(self):
        # The highest high is a close, judged in the top bin; a close below
        # the lowest low falls to the last bin as well.
        c = [10.0, 11.0, 12.0, 30.0, 11.0, 10.0, 0.5, 12.0, 11.0, 30.0, 10.0, 11.0]
        inp = {"closes": c, "highs": [max(x, 20.0) for x in c], "lows": [1.0] * 12, "volumes": [100.0] * 12}
        config = {"rsiPeriod": 2, "rsiOversold": 101.0, "rsiOverbought": -1.0, "volumeProfileBins": 4}
        assert run("volume_profile_rsi", inp, config) == profile_rule(inp, config)


class TestVwapEmaRsi:
    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config, fires",
        [
            ({}, True),
            ({"emaFastPeriod": 3, "emaSlowPeriod": 8, "rsiPeriod": 5}, True),
            # The unused levels change nothing.
            ({"emaFastPeriod": 7, "emaSlowPeriod": 12, "rsiOversold": 99.0, "rsiOverbought": 1.0}, True),
            # Fast above slow is taken as given: the slower line crossing up
            # happens on falling prices, so the confirmations never agree here.
            ({"emaFastPeriod": 12, "emaSlowPeriod": 4}, False),
        ],
    )
    def test_rule_against_indicators(self, seed, config, fires):
        inp = bars(300, seed)
        c = inp["closes"]
        fast = velmora.ema(c, config.get("emaFastPeriod", 5))
        slow = velmora.ema(c, config.get("emaSlowPeriod", 20))
        rsi = velmora.rsi(c, {"period": config.get("rsiPeriod", 14)})
        vwap = velmora.vwap(inp["highs"], inp["lows"], c, inp["volumes"], {"period": 14})
        required = max(config.get("emaSlowPeriod", 20), config.get("rsiPeriod", 14))
        expected = rule(
            300,
            lambda i: i > 0 and up_over(fast, slow, i) and c[i] > vwap[i] and rsi[i] > 50.0,
            lambda i: i > 0 and down_under(fast, slow, i) and c[i] < vwap[i] and rsi[i] < 50.0,
            required - 1,
        )
        assert run("vwap_ema_rsi_trend", inp, config) == expected
        assert any(expected) == fires

    def test_first_bar_that_can_signal(self):
        # Bar 19 passes the index test but the slow average is undefined at 18.
        for seed in range(10):
            inp = bars(40, seed)
            assert run("vwap_ema_rsi_trend", inp)[:20] == [0] * 20


class TestVwapMacd:
    @pytest.mark.parametrize("seed", range(6))
    @pytest.mark.parametrize(
        "config",
        [{}, {"macdFastPeriod": 3, "macdSlowPeriod": 6, "macdSignalPeriod": 3}],
    )
    def test_rule_against_indicators(self, seed, config):
        inp = bars(400, seed)
        c = inp["closes"]
        periods = {"fastPeriod": config.get("macdFastPeriod", 12), "slowPeriod": config.get("macdSlowPeriod", 26),
                   "signalPeriod": config.get("macdSignalPeriod", 9)}
        lines = velmora.macd(c, periods)
        vwap = velmora.vwap(inp["highs"], inp["lows"], c, inp["volumes"], {"period": 14})
        required = max(periods["slowPeriod"] + periods["signalPeriod"], 14)
        expected = rule(
            400,
            lambda i: up_over(c, vwap, i) and up_over(lines["macd"], lines["signal"], i),
            lambda i: down_under(c, vwap, i) and down_under(lines["macd"], lines["signal"], i),
            required - 1,
        )
        assert run("vwap_macd_momentum", inp, config) == expected

    def test_both_directions_occur(self):
        config = {"macdFastPeriod": 3, "macdSlowPeriod": 6, "macdSignalPeriod": 3}
        out = sum((run("vwap_macd_momentum", bars(400, seed), config) for seed in range(6)), [])
        assert 1 in out and -1 in out


# ---------------------------------------------------------------------------
# Levels placed exactly on the readings they are compared with


def _rsi(inp):
    return velmora.rsi(inp["closes"])


def _percent_k(inp):
    return velmora.stochastic_oscillator(inp["highs"], inp["lows"], inp["closes"])["k"]


# The rest of each buy and sell rule, as tests of bar i.
def _band_crossings(inp):
    c, bands = inp["closes"], velmora.bb(inp["closes"], {"period": 10, "stdDev": 1.0})
    return (lambda i: up_over(c, bands["lower"], i)), (lambda i: down_under(c, bands["upper"], i))


def _average_crossings(inp):
    c, sma = inp["closes"], velmora.sma(inp["closes"], 10)
    return (lambda i: up_over(c, sma, i)), (lambda i: down_under(c, sma, i))


def _macd_crossings(inp):
    lines = velmora.macd(inp["closes"])
    return (lambda i: up_over(lines["macd"], lines["signal"], i)), (lambda i: down_under(lines["macd"], lines["signal"], i))


def _obv_moves(inp):
    obv = velmora.obv(inp["closes"], inp["volumes"])
    return (lambda i: obv[i - 1] < obv[i]), (lambda i: obv[i] < obv[i - 1])


def _obv_roc_signs(inp):
    roc = velmora.price_rate_of_change(velmora.obv(inp["closes"], inp["volumes"]), {"period": 3})
    return (lambda i: roc[i] > 0), (lambda i: roc[i] < 0)


def _adx_trend(inp):
    adx = velmora.adx(inp["highs"], inp["lows"], inp["closes"])["adx"]
    return (lambda i: adx[i] > 15.0), (lambda i: adx[i] > 15.0)


# strategy -> (fixed configuration, oversold key, overbought key, levels
# inclusive, first bar that may signal, the reading, the rest of the rules)
LEVEL_RULES = {
    "bb_rsi_breakout": ({"bbPeriod": 10, "bbStdDev": 1.0}, "rsiOversold", "rsiOverbought", True, 15, _rsi,
                        _band_crossings),
    "ma_rsi_trend_following": ({"maPeriod": 10}, "oversold", "overbought", True, 14, _rsi, _average_crossings),
    "obv_rsi_volume_confirmation": ({}, "oversold", "overbought", True, 14, _rsi, _obv_moves),
    "roc_obv_rsi_momentum": ({}, "rsiOversold", "rsiOverbought", True, 14, _rsi, _obv_roc_signs),
    "adx_rsi_trend_momentum": ({"trendThreshold": 15.0}, "oversold", "overbought", False, 28, _rsi, _adx_trend),
    "macd_rsi_momentum": ({}, "rsiOversold", "rsiOverbought", False, 35, _rsi, _macd_crossings),
    "rsi_macd_confirmation": ({}, "rsiOversold", "rsiOverbought", False, 35, _rsi, _macd_crossings),
    "macd_stochastic_confirmation": ({}, "oversold", "overbought", False, 34, _percent_k, _macd_crossings),
}


@pytest.mark.parametrize("seed", SEEDS)
@pytest.mark.parametrize("sid", sorted(LEVEL_RULES))
def test_levels_on_the_readings(sid, seed):
    # The oversold level is set to the lowest reading among the bars where the
    # rest of the buy rule holds, the overbought level to the highest among
    # the sell bars: an inclusive level confirms there, a strict one only
    # once moved a hair past the reading.
    config, oversold, overbought, inclusive, first, reading_of, rules = LEVEL_RULES[sid]
    inp = bars(300, seed)
    reading = reading_of(inp)
    buy_rule, sell_rule = rules(inp)
    b = min((i for i in range(first, 300) if buy_rule(i)), key=lambda i: reading[i])
    s = max((i for i in range(first, 300) if sell_rule(i)), key=lambda i: reading[i])
    on = {oversold: float(reading[b]), overbought: float(reading[s])}
    past = {oversold: float(np.nextafter(reading[b], 200.0)), overbought: float(np.nextafter(reading[s], -200.0))}
    out = run(sid, inp, dict(config, **on))
    if inclusive:
        assert (out[b], out[s]) == (1, -1)
    else:
        assert (out[b], out[s]) == (0, 0)
        out = run(sid, inp, dict(config, **past))
        assert (out[b], out[s]) == (1, -1)


@pytest.mark.parametrize("seed", SEEDS)
def test_adx_threshold_on_the_reading_is_not_a_trend(seed):
    # The ADX must lie strictly above the threshold.
    inp = bars(300, seed)
    adx = velmora.adx(inp["highs"], inp["lows"], inp["closes"])["adx"]
    b = next(i for i in range(28, 300) if _rsi(inp)[i] < 50.0)
    config = {"oversold": 50.0, "overbought": 100.0}
    assert run("adx_rsi_trend_momentum", inp, dict(config, trendThreshold=float(adx[b])))[b] == 0
    assert run("adx_rsi_trend_momentum", inp, dict(config, trendThreshold=float(np.nextafter(adx[b], -1.0))))[b] == 1


class TestFirstBarsAndTies:
    @pytest.mark.parametrize("seed, signal", [(7, 1), (13, -1)])
    def test_macd_rsi_signals_from_the_required_bar(self, seed, signal):
        # MACD(3, 6, 3) with RSI(5): the signal line is defined from bar 7, so
        # crossings may come from bar 8, but the first allowed bar is
        # max(6 + 3, 5 + 1) = 9, where these closes cross.
        config = {"macdFastPeriod": 3, "macdSlowPeriod": 6, "macdSignalPeriod": 3, "rsiPeriod": 5,
                  "rsiOversold": 101.0, "rsiOverbought": -1.0}
        c = bars(40, seed)["closes"]
        for sid in ("macd_rsi_momentum", "rsi_macd_confirmation"):
            assert run(sid, {"closes": c}, config)[:10] == [0] * 9 + [signal]

    def test_flag_pennant_needs_a_histogram_strictly_past_zero(self):
        # A signal line over one bar is the MACD line itself: a histogram of 0.
        marks_seen = 0
        for seed in range(12):
            inp = bars(400, seed)
            h, lo, c = inp["highs"], inp["lows"], inp["closes"]
            marks = velmora.flags_pennants(c, h, lo, c, 10, 10, 0.02)
            marks_seen += sum(1 for m in marks[36:] if m != 0)
            assert run("flag_pennant_macd_continuation", inp, {"macdSignalPeriod": 1}) == [0] * 400
        assert marks_seen > 0

    @pytest.mark.parametrize("seed", SEEDS)
    def test_obv_ties_on_whole_numbers(self, seed):
        # Whole-number closes repeat often, leaving OBV unchanged: neither a
        # rise nor a fall, and a rate of change of exactly 0.
        rng = np.random.RandomState(seed)
        c = (100 + np.cumsum(rng.randint(-1, 2, 300))).astype(float).tolist()
        h = [x + 1.0 for x in c]
        lo = [x - 1.0 for x in c]
        v = rng.randint(1, 4, 300).astype(float).tolist()
        inp = {"closes": c, "highs": h, "lows": lo, "volumes": v}
        obv = velmora.obv(c, v)
        mfi = velmora.mfi(h, lo, c, v, {"period": 5})
        config = {"mfiPeriod": 5, "oversold": 50.0, "overbought": 50.0}
        expected = rule(
            300,
            lambda i: i > 0 and obv[i] > obv[i - 1] and up_through(mfi, i, 50.0),
            lambda i: i > 0 and obv[i] < obv[i - 1] and down_through(mfi, i, 50.0),
        )
        assert run("mfi_obv_volume_flow", inp, config) == expected
        assert any(obv[i] == obv[i - 1] and (up_through(mfi, i, 50.0) or down_through(mfi, i, 50.0))
                   for i in range(1, 300))
        roc = velmora.price_rate_of_change(obv, {"period": 1})
        rsi = velmora.rsi(c, {"period": 5})
        config = {"obvRocPeriod": 1, "rsiPeriod": 5, "rsiOversold": 100.0, "rsiOverbought": 0.0}
        expected = rule(300, lambda i: i > 0 and roc[i] > 0 and rsi[i] <= 100.0,
                        lambda i: i > 0 and roc[i] < 0 and rsi[i] >= 0.0)
        assert run("roc_obv_rsi_momentum", inp, config) == expected
        assert any(roc[i] == 0 for i in range(6, 300))

    def test_triangle_rsi_levels_on_the_readings(self):
        # The RSI levels set to the reading on a marked bar confirm there.
        found = set()
        for seed in range(10):
            inp = bars(400, seed)
            h, lo, c = inp["highs"], inp["lows"], inp["closes"]
            marks = velmora.triangles(c, h, lo, c, 3, 0.05, 0.001)
            rsi = velmora.rsi(c, {"period": 10})
            for i in range(11, 400):
                if marks[i] == 0 or marks[i] in found or np.isnan(rsi[i]):
                    continue
                found.add(marks[i])
                config = {"minPoints": 3, "slopeTolerance": 0.05, "rsiPeriod": 10, "oversold": float(rsi[i]),
                          "overbought": float(rsi[i])}
                assert run("triangle_rsi_breakout", inp, config)[i] == marks[i]
        assert found == {1.0, -1.0}
