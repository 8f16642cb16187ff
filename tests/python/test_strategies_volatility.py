"""The volatility strategies: registration, defaults, parameter and data
checks in their order, the signal rules on small hand-checked series, and the
rules cross-checked against the library's own indicator functions."""
import math

import numpy as np
import pytest

import velmora

from helpers import down_under, error_of, price_bars, run, up_over


def closes_run(strategy, closes, config=None):
    return run(strategy, {"closes": closes}, config)


def by_rule(n, first, rule):
    return [0 if i < first else rule(i) for i in range(n)]


def below_buys(values, level):
    """+1 strictly below the level, -1 strictly above, 0 on it or NaN."""
    def rule(i):
        if level > values[i]:
            return 1
        if values[i] > level:
            return -1
        return 0
    return rule


SEEDS = [3, 11, 29]

IDS = [
    "acceleration_bands", "atr_threshold", "atr_volatility_threshold", "bollinger_bands",
    "bollinger_bands_mean_reversion", "donchian_breakout", "donchian_reversion", "keltner_channel_breakout",
    "keltner_channel_reversion", "keltner_volatility_breakout", "mad_reversion", "opening_range_breakout",
    "pairs_trading", "projection_oscillator", "tarsel_ribbons_strategy", "standard_deviation", "variance_stop",
    "volatility_adjusted", "z_score_breakout", "z_score_reversion",
]


class TestRegistration:
    @pytest.mark.parametrize(
        "strategy, name, timeframes, description",
        [
            ("acceleration_bands", "Acceleration Bands Strategy", "i",
             "Generates buy signals when price crosses under lower band and sell signals when price crosses over upper band"),
            ("atr_threshold", "ATR Threshold Strategy", "i",
             "Generates signals based on ATR threshold comparison with price range"),
            ("atr_volatility_threshold", "ATR Volatility Threshold Strategy", "i",
             "Generates buy signals when ATR is below threshold and sell signals when ATR exceeds threshold"),
            ("bollinger_bands", "Bollinger Bands Strategy", "i",
             "Generates buy signals when price crosses above upper band and sell signals when price crosses below lower band"),
            ("bollinger_bands_mean_reversion", "Bollinger Bands Mean Reversion Strategy", "i",
             "Generates buy signals when price falls below lower band and sell signals when price rises above upper band"),
            ("donchian_breakout", "Donchian Breakout Strategy", "i",
             "True Turtle Trading strategy: generates buy signals when price crosses over upper channel and sell "
             "signals when price crosses under lower channel"),
            ("donchian_reversion", "Donchian Mean Reversion Strategy", "i",
             "Counter-trend strategy: generates buy signals when price crosses over lower channel and sell signals "
             "when price crosses under upper channel"),
            ("keltner_channel_breakout", "Keltner Channel Breakout Strategy", "i",
             "Generates buy signals when price crosses over upper Keltner channel and sell signals when price crosses "
             "under lower channel"),
            ("keltner_channel_reversion", "Keltner Channel Mean Reversion Strategy", "i",
             "Generates buy signals when price crosses over lower Keltner channel and sell signals when price crosses "
             "under upper channel"),
            ("keltner_volatility_breakout", "Keltner Volatility Breakout Strategy", "i",
             "Generates sell signals when close exceeds upper channel and buy signals when close falls below lower channel"),
            ("mad_reversion", "MAD Reversion Strategy", "i",
             "Generates buy signals when price falls below mean minus deviation and sell signals when price exceeds "
             "mean plus deviation"),
            ("opening_range_breakout", "Opening Range Breakout Strategy", "i",
             "Generates buy signals on breakout from consolidation and sell signals during consolidation"),
            ("pairs_trading", "Pairs Trading Strategy", "i",
             "Stateful strategy that enters positions based on z-score entry thresholds and exits on exit thresholds"),
            ("projection_oscillator", "Projection Oscillator Strategy", "i",
             "Generates buy signals when projection oscillator exceeds overbought level and sell signals when it "
             "falls below oversold level"),
            ("tarsel_ribbons_strategy", "Tarsel Ribbons Strategy", "s",
             "Open approximation of Tarsel Ribbons midline flip system: close>midline long, close<midline short, "
             "with forgiveness/cooldown filters and optional flat-on-cooldown. Loses in chop, captures trends."),
            ("standard_deviation", "Standard Deviation Strategy", "i",
             "Generates buy signals when standard deviation is below threshold and sell signals when it exceeds threshold"),
            ("variance_stop", "Variance Stop Strategy", "i",
             "Generates buy signals when variance is below multiplier and sell signals when it exceeds multiplier"),
            ("volatility_adjusted", "Volatility Adjusted Strategy", "i",
             "Generates buy signals when annualized volatility is below target and sell signals when it exceeds target"),
            ("z_score_breakout", "Z-Score Breakout Strategy", "s",
             "Generates buy signals when z-score crosses over positive threshold and sell signals when z-score "
             "crosses under negative threshold"),
            ("z_score_reversion", "Z-Score Reversion Strategy", "i",
             "Generates buy signals when z-score is below negative threshold and sell signals when it exceeds "
             "positive threshold"),
        ],
    )
    def test_descriptor(self, strategy, name, timeframes, description):
        frames = {"i": ["15m", "1h", "4h"], "s": ["1h", "4h", "1d"]}[timeframes]
        assert velmora.get_strategy_by_id(strategy) == {
            "id": strategy, "name": name, "category": "volatility",
            "default_timeframes": frames, "description": description,
        }

    def test_category_lists_all_twenty(self):
        listed = {d["id"] for d in velmora.get_strategies_by_category("volatility")}
        assert listed == set(IDS)

    @pytest.mark.parametrize(
        "strategy, params",
        [
            ("acceleration_bands", {"period": 20, "multiplier": 4.0}),
            ("atr_threshold", {"period": 14, "multiplier": 2.0}),
            ("atr_volatility_threshold", {"period": 14, "volatilityThreshold": 1.2}),
            ("bollinger_bands", {"period": 20, "stdDev": 2.0}),
            ("bollinger_bands_mean_reversion", {"period": 20, "stdDev": 2.0}),
            ("donchian_breakout", {"period": 20}),
            ("donchian_reversion", {"period": 20}),
            ("keltner_channel_breakout", {"period": 20}),
            ("keltner_channel_reversion", {"period": 20}),
            ("keltner_volatility_breakout", {"period": 20}),
            ("mad_reversion", {"period": 20, "deviationMultiplier": 2.0}),
            ("opening_range_breakout", {"lookback": 10, "thresholdPct": 0.02}),
            ("pairs_trading", {"period": 100, "entryThreshold": 2.0, "exitThreshold": 0.5}),
            ("projection_oscillator", {"period": 14, "smooth": 3}),
            ("tarsel_ribbons_strategy", {
                "period": 20, "atrPeriod": 14, "s1Mult": 1.5, "s2Mult": 2.5, "s3Mult": 3.5,
                "midlineForgivenessPct": 0.0, "maxConsecutiveFlips": 3, "cooldownBars": 5,
                "exitFlatOnCooldown": True}),
            ("standard_deviation", {"period": 14, "threshold": 2.0}),
            ("variance_stop", {"period": 14, "multiplier": 2.0}),
            ("volatility_adjusted", {"period": 20, "targetVolatility": 0.15}),
            ("z_score_breakout", {"meanPeriod": 20, "stdPeriod": 20, "threshold": 2.0}),
            ("z_score_reversion", {"period": 20, "threshold": 2.0}),
        ],
    )
    def test_default_params(self, strategy, params):
        doc = velmora.get_strategy_defaults()[strategy]
        assert doc["params"] == params
        assert {k: type(v) for k, v in doc["params"].items()} == {k: type(v) for k, v in params.items()}
        # The defaults document's params, given back as a configuration, are the defaults.
        inp = price_bars(260, 5)
        assert run(strategy, inp, doc["params"]) == run(strategy, inp)


class TestConfigChecks:
    @pytest.mark.parametrize(
        "strategy, config, message",
        [
            ("acceleration_bands", {"period": 1}, "Acceleration Bands period must be between 2 and 100"),
            ("acceleration_bands", {"period": 101, "multiplier": 0}, "Acceleration Bands period must be between 2 and 100"),
            ("acceleration_bands", {"multiplier": 0.05}, "Acceleration Bands multiplier must be between 0.1 and 10.0"),
            ("acceleration_bands", {"multiplier": 10.5}, "Acceleration Bands multiplier must be between 0.1 and 10.0"),
            ("atr_threshold", {"period": 4294967295}, "ATR Threshold period must be between 2 and 100"),
            ("atr_threshold", {"multiplier": 0.0}, "ATR Threshold multiplier must be between 0.1 and 10.0"),
            ("atr_volatility_threshold", {"period": 0}, "ATR Volatility Threshold period must be between 2 and 100"),
            ("atr_volatility_threshold", {"volatility_threshold": 10.01},
             "ATR Volatility Threshold volatility_threshold must be between 0.1 and 10.0"),
            ("bollinger_bands", {"period": 101}, "Bollinger Bands Breaknout period must be between 2 and 100"),
            ("bollinger_bands", {"std_dev": 5.5}, "Bollinger Bands Breaknout std_dev must be between 0.1 and 5.0"),
            ("bollinger_bands_mean_reversion", {"period": 101},
             "Bollinger Bands Mean Reversion period must be between 2 and 100"),
            ("bollinger_bands_mean_reversion", {"stdDev": 0.09},
             "Bollinger Bands Mean Reversion std_dev must be between 0.1 and 5.0"),
            ("donchian_breakout", {"period": 1}, "Donchian Breakout period must be between 2 and 100"),
            ("donchian_reversion", {"period": 101}, "Donchian Reversion period must be between 2 and 100"),
            ("keltner_channel_breakout", {"period": 1}, "Keltner Channel period must be between 2 and 100"),
            ("keltner_channel_reversion", {"period": 101}, "Keltner Channel period must be between 2 and 100"),
            ("keltner_volatility_breakout", {"period": 1}, "Keltner Volatility Breakout period must be between 2 and 100"),
            ("mad_reversion", {"period": 101}, "MAD Reversion period must be between 2 and 100"),
            ("mad_reversion", {"deviation_multiplier": 11},
             "MAD Reversion deviation_multiplier must be between 0.1 and 10.0"),
            ("opening_range_breakout", {"lookback": 51}, "Opening Range Breakout lookback must be between 2 and 50"),
            ("opening_range_breakout", {"lookback": 1, "thresholdPct": 5},
             "Opening Range Breakout lookback must be between 2 and 50"),
            ("opening_range_breakout", {"threshold_pct": 0.0009},
             "Opening Range Breakout threshold_pct must be between 0.001 and 0.1"),
            ("pairs_trading", {"period": 501}, "Pairs Trading period must be between 2 and 500"),
            ("pairs_trading", {"entryThreshold": 0.05}, "Pairs Trading entry_threshold must be between 0.1 and 10.0"),
            ("pairs_trading", {"exitThreshold": 5.1, "entryThreshold": 11},
             "Pairs Trading entry_threshold must be between 0.1 and 10.0"),
            ("pairs_trading", {"exitThreshold": 5.1}, "Pairs Trading exit_threshold must be between 0.1 and 5.0"),
            ("projection_oscillator", {"period": 101, "smooth": 1}, "Projection Oscillator period must be between 2 and 100"),
            ("projection_oscillator", {"smooth": 21}, "Projection Oscillator smooth must be between 2 and 20"),
            ("projection_oscillator", {"smooth": 1}, "Projection Oscillator smooth must be between 2 and 20"),
            ("tarsel_ribbons_strategy", {"period": 1}, "Tarsel Ribbons period must be between 2 and 100"),
            ("tarsel_ribbons_strategy", {"atrPeriod": 101}, "Tarsel Ribbons atr_period must be between 2 and 100"),
            ("tarsel_ribbons_strategy", {"s1Mult": 10.5}, "Tarsel Ribbons multipliers must be between 0.1 and 10"),
            ("tarsel_ribbons_strategy", {"s2Mult": 0.05}, "Tarsel Ribbons multipliers must be between 0.1 and 10"),
            ("tarsel_ribbons_strategy", {"s3_mult": 0}, "Tarsel Ribbons multipliers must be between 0.1 and 10"),
            ("tarsel_ribbons_strategy", {"midlineForgivenessPct": -1},
             "midline_forgiveness_pct must be between 0 and 100"),
            ("tarsel_ribbons_strategy", {"midline_forgiveness_pct": 100.5, "atr_period": 1},
             "Tarsel Ribbons atr_period must be between 2 and 100"),
            ("standard_deviation", {"period": 1}, "Standard Deviation period must be between 2 and 100"),
            ("standard_deviation", {"threshold": 0.0}, "Standard Deviation threshold must be between 0.1 and 10.0"),
            ("variance_stop", {"period": 101}, "Variance Stop period must be between 2 and 100"),
            ("variance_stop", {"multiplier": 10.1}, "Variance Stop multiplier must be between 0.1 and 10.0"),
            ("volatility_adjusted", {"period": 253}, "Volatility Adjusted period must be between 2 and 252"),
            ("volatility_adjusted", {"target_volatility": 0.009},
             "Volatility Adjusted target_volatility must be between 0.01 and 1.0"),
            ("z_score_breakout", {"meanPeriod": 1, "stdPeriod": 1, "threshold": 0},
             "Mean period must be between 2 and 100"),
            ("z_score_breakout", {"stdPeriod": 101, "threshold": 0}, "Std period must be between 2 and 100"),
            ("z_score_breakout", {"threshold": 0}, "Threshold must be positive"),
            ("z_score_breakout", {"threshold": -0.5}, "Threshold must be positive"),
            ("z_score_reversion", {"period": 101}, "Z-Score Reversion period must be between 2 and 100"),
            ("z_score_reversion", {"threshold": 10.5}, "Z-Score Reversion threshold must be between 0.1 and 10.0"),
        ],
    )
    def test_range_messages(self, strategy, config, message):
        # The ranges are checked before any data is looked at.
        assert error_of(strategy, {"closes": []}, config) == "Validation error: " + message

    @pytest.mark.parametrize(
        "strategy, config",
        [
            ("acceleration_bands", {"period": 2, "multiplier": 0.1}),
            ("acceleration_bands", {"period": 100, "multiplier": 10.0}),
            ("atr_volatility_threshold", {"period": 100, "volatilityThreshold": 0.1}),
            ("bollinger_bands", {"period": 2, "stdDev": 5.0}),
            ("opening_range_breakout", {"lookback": 50, "thresholdPct": 0.001}),
            ("opening_range_breakout", {"lookback": 2, "thresholdPct": 0.1}),
            ("pairs_trading", {"period": 2, "entryThreshold": 10.0, "exitThreshold": 5.0}),
            ("projection_oscillator", {"period": 100, "smooth": 20}),
            ("tarsel_ribbons_strategy", {"s1Mult": 0.1, "s2Mult": 10, "s3Mult": 10.0, "midlineForgivenessPct": 100,
                                         "maxConsecutiveFlips": 4294967295, "cooldownBars": 4294967295}),
            ("volatility_adjusted", {"period": 252, "targetVolatility": 1.0}),
            ("z_score_breakout", {"meanPeriod": 100, "stdPeriod": 2, "threshold": 1e300}),
        ],
    )
    def test_bounds_are_inclusive(self, strategy, config):
        inp = price_bars(300, 8)
        assert len(run(strategy, inp, config)) == 300

    @pytest.mark.parametrize(
        "strategy, config, reason",
        [
            ("acceleration_bands", [20], "invalid length 1, expected struct AccelerationBandsConfig with 2 elements"),
            ("acceleration_bands", {"x": 1}, "unknown field `x`, expected `period` or `multiplier`"),
            ("atr_threshold", {"period": 14.0}, "invalid type: floating point `14.0`, expected u32"),
            ("atr_volatility_threshold", {"threshold": 1},
             "unknown field `threshold`, expected `period` or `volatilityThreshold`"),
            ("bollinger_bands", [20, 2.0, 1], "invalid length 3, expected fewer elements in array"),
            ("bollinger_bands_mean_reversion", [], "invalid length 0, expected struct BollingerBandsConfig with 2 elements"),
            ("donchian_breakout", [], "invalid length 0, expected struct DonchianTurtleConfig with 1 element"),
            ("donchian_reversion", {"length": 3}, "unknown field `length`, expected `period`"),
            ("keltner_channel_breakout", {"multiplier": 2}, "unknown field `multiplier`, expected `period`"),
            ("keltner_channel_reversion", "20", 'invalid type: string "20", expected struct KeltnerChannelConfig'),
            ("keltner_volatility_breakout", [20, 2], "invalid length 2, expected fewer elements in array"),
            ("keltner_volatility_breakout", 20, "invalid type: integer `20`, expected struct KeltnerVolatilityBreakoutConfig"),
            ("mad_reversion", {"deviationMultiplier": "2"}, 'invalid type: string "2", expected f64'),
            ("opening_range_breakout", {"lookback": -1}, "invalid value: integer `-1`, expected u32"),
            ("pairs_trading", [100, 2.0], "invalid length 2, expected struct PairsTradingConfig with 3 elements"),
            ("pairs_trading", {"secondCloses": [1.0]},
             "unknown field `secondCloses`, expected one of `period`, `entryThreshold`, `exitThreshold`"),
            ("projection_oscillator", {"smooth": 3.5}, "invalid type: floating point `3.5`, expected u32"),
            ("tarsel_ribbons_strategy", {"exitFlatOnCooldown": 1}, "invalid type: integer `1`, expected a boolean"),
            ("tarsel_ribbons_strategy", [None] * 8,
             "invalid length 8, expected struct TarselRibbonsStrategyConfig with 9 elements"),
            ("tarsel_ribbons_strategy", {"flips": 1},
             "unknown field `flips`, expected one of `period`, `atrPeriod`, `s1Mult`, `s2Mult`, `s3Mult`, "
             "`midlineForgivenessPct`, `maxConsecutiveFlips`, `cooldownBars`, `exitFlatOnCooldown`"),
            ("standard_deviation", True, "invalid type: boolean `true`, expected struct StandardDeviationConfig"),
            ("variance_stop", [14, 2.0, None], "invalid length 3, expected fewer elements in array"),
            ("volatility_adjusted", {"target": 0.1}, "unknown field `target`, expected `period` or `targetVolatility`"),
            ("z_score_breakout", {"period": 20},
             "unknown field `period`, expected one of `meanPeriod`, `stdPeriod`, `threshold`"),
            ("z_score_breakout", [20, 20], "invalid length 2, expected struct ZScoreConfig with 3 elements"),
            ("z_score_reversion", {"threshold": None, "period": 2.5}, "invalid type: floating point `2.5`, expected u32"),
        ],
    )
    def test_reader_messages(self, strategy, config, reason):
        record = {
            "acceleration_bands": "AccelerationBandsConfig", "atr_threshold": "AtrThresholdConfig",
            "atr_volatility_threshold": "AtrVolatilityThresholdConfig", "bollinger_bands": "BollingerBandsConfig",
            "bollinger_bands_mean_reversion": "BollingerBandsConfig", "donchian_breakout": "DonchianTurtleConfig",
            "donchian_reversion": "DonchianTurtleConfig", "keltner_channel_breakout": "KeltnerChannelConfig",
            "keltner_channel_reversion": "KeltnerChannelConfig",
            "keltner_volatility_breakout": "KeltnerVolatilityBreakoutConfig", "mad_reversion": "MadReversionConfig",
            "opening_range_breakout": "OpeningRangeBreakoutConfig", "pairs_trading": "PairsTradingConfig",
            "projection_oscillator": "ProjectionOscillatorConfig",
            "tarsel_ribbons_strategy": "TarselRibbonsStrategyConfig", "standard_deviation": "StandardDeviationConfig",
            "variance_stop": "VarianceStopConfig", "volatility_adjusted": "VolatilityAdjustedConfig",
            "z_score_breakout": "ZScoreConfig", "z_score_reversion": "ZScoreReversionConfig",
        }[strategy]
        # Reading comes before every other check, even on empty input.
        assert error_of(strategy, {"closes": []}, config) == f"Config error: Invalid config for {record}: {reason}"

    @pytest.mark.parametrize(
        "strategy, array, same_as",
        [
            ("acceleration_bands", [None, None], None),
            ("acceleration_bands", [10, 2], {"period": 10, "multiplier": 2.0}),
            ("bollinger_bands_mean_reversion", [None, 1], {"std_dev": 1.0}),
            ("donchian_breakout", [7], {"period": 7}),
            ("pairs_trading", [30, None, 1], {"period": 30, "exit_threshold": 1.0}),
            ("tarsel_ribbons_strategy", [5, None, None, None, None, 20, 1, 2, False],
             {"period": 5, "midline_forgiveness_pct": 20, "max_consecutive_flips": 1, "cooldown_bars": 2,
              "exit_flat_on_cooldown": False}),
            ("z_score_breakout", [5, 10, 1], {"meanPeriod": 5, "stdPeriod": 10, "threshold": 1.0}),
        ],
    )
    def test_array_form_and_nulls(self, strategy, array, same_as):
        inp = price_bars(200, 9)
        assert run(strategy, inp, array) == run(strategy, inp, same_as)


class TestDataErrors:
    @pytest.mark.parametrize(
        "strategy, inp, message",
        [
            ("acceleration_bands", {"closes": []}, "Highs, lows, and closings arrays cannot be empty"),
            # Highs of another length than the closes, lows absent: the closes
            # stand in for the lows and are measured against the highs.
            ("acceleration_bands", {"closes": [1.0] * 6, "highs": [1.0] * 5},
             "Arrays must have equal length: Array at index 1 has length 6, expected 5"),
            ("atr_threshold", {"closes": [1.0] * 5, "highs": [1.0] * 6},
             "Arrays must have equal length: Array at index 1 has length 5, expected 6"),
            ("atr_volatility_threshold", {"closes": [1.0] * 5, "lows": [1.0] * 4},
             "Arrays must have equal length: Array at index 1 has length 4, expected 5"),
            ("donchian_breakout", {"closes": []}, "Closings array cannot be empty"),
            ("keltner_channel_breakout", {"closes": [1.0] * 5, "lows": [1.0] * 5, "highs": [1.0] * 4},
             "Arrays must have equal length: Array at index 1 has length 5, expected 4"),
            ("keltner_channel_reversion", {"closes": [1.0] * 4, "highs": [1.0] * 5, "lows": [1.0] * 5},
             "Arrays must have equal length: Array at index 2 has length 4, expected 5"),
            ("keltner_volatility_breakout", {"closes": [1.0] * 5, "lows": [1.0] * 6},
             "Arrays must have equal length: Array at index 1 has length 6, expected 5"),
            ("opening_range_breakout", {"closes": [1.0] * 5, "highs": [2.0] * 4},
             "Validation error: All input arrays must have equal length"),
            ("opening_range_breakout", {"closes": [1.0] * 5, "lows": [0.5] * 4},
             "Validation error: All input arrays must have equal length"),
            ("pairs_trading", {"closes": [1.0] * 99}, "Not enough data points. Need at least 100, got 99"),
            ("projection_oscillator", {"closes": []}, "Highs, lows, and closings arrays cannot be empty"),
            ("projection_oscillator", {"closes": [1.0] * 5, "highs": [1.0] * 6},
             "Arrays must have equal length: Array at index 1 has length 5, expected 6"),
            ("tarsel_ribbons_strategy", {"closes": [1.0] * 5, "highs": [1.0] * 4},
             "Arrays must have equal length: Array at index 1 has length 5, expected 4"),
            ("z_score_breakout", {"closes": [1.0] * 19}, "Insufficient data: Insufficient data for Z-Score Breakout strategy"),
            ("z_score_reversion", {"closes": [1.0] * 19}, "Not enough data points. Need at least 20, got 19"),
        ],
    )
    def test_errors(self, strategy, inp, message):
        assert error_of(strategy, inp) == message

    def test_z_score_breakout_length_uses_the_longer_window(self):
        config = {"meanPeriod": 10, "stdPeriod": 30}
        assert error_of("z_score_breakout", {"closes": [1.0] * 29}, config).startswith("Insufficient data")
        assert closes_run("z_score_breakout", [1.0] * 30, config) == [0] * 30

    @pytest.mark.parametrize(
        "strategy",
        ["atr_threshold", "atr_volatility_threshold", "bollinger_bands", "bollinger_bands_mean_reversion",
         "keltner_channel_breakout", "keltner_channel_reversion", "keltner_volatility_breakout", "mad_reversion",
         "opening_range_breakout", "tarsel_ribbons_strategy", "standard_deviation", "variance_stop",
         "volatility_adjusted"],
    )
    def test_empty_closes_give_empty_signals(self, strategy):
        assert closes_run(strategy, []) == []
        assert run(strategy, {"closes": [], "highs": [], "lows": []}) == []

    @pytest.mark.parametrize(
        "strategy, n",
        [
            ("acceleration_bands", 20), ("atr_threshold", 14), ("atr_volatility_threshold", 14),
            ("bollinger_bands", 20), ("bollinger_bands_mean_reversion", 20), ("donchian_breakout", 21),
            ("donchian_reversion", 20), ("keltner_channel_breakout", 20), ("keltner_channel_reversion", 20),
            ("keltner_volatility_breakout", 20), ("mad_reversion", 20), ("pairs_trading", 100),
            ("projection_oscillator", 17), ("tarsel_ribbons_strategy", 19), ("standard_deviation", 14),
            ("variance_stop", 14), ("volatility_adjusted", 20), ("z_score_reversion", 20),
        ],
    )
    def test_warm_up_bars_are_silent(self, strategy, n):
        # Every bar before the first signalling index yields 0, whatever the
        # prices; with enough bars something signals.
        inp = price_bars(n, 21, spread=3.0)
        assert run(strategy, inp) == [0] * n
        long_inp = price_bars(400, 21, spread=3.0)
        out = run(strategy, long_inp)
        assert out[:n] == [0] * n and any(out[n:])


class TestBands:
    def test_acceleration_bands_closes_only(self):
        # Without highs and lows every band is the moving average of the closes.
        closes = [10.0, 10.0, 10.0, 9.0, 11.0, 10.0]
        assert closes_run("acceleration_bands", closes, {"period": 2}) == [0, 0, 0, 1, -1, 1]

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{"period": 5, "multiplier": 1.0}, {"period": 20, "multiplier": 4.0}])
    def test_acceleration_bands_against_indicator(self, seed, config):
        inp = price_bars(300, seed, spread=0.3)
        b = velmora.ab(inp["highs"], inp["lows"], inp["closes"], config["period"], config["multiplier"])
        c = inp["closes"]
        expected = by_rule(300, config["period"], lambda i: 1 if down_under(c, b["lower"], i)
                           else -1 if up_over(c, b["upper"], i) else 0)
        assert run("acceleration_bands", inp, config) == expected
        assert any(expected)

    # Period 3, factor 1: the close falls below the lower band at bar 5 and
    # comes back above it at bar 6, then breaks the upper band at bar 7.
    BOLLINGER_CLOSES = [10.0, 11.0, 10.0, 11.0, 10.0, 7.0, 9.0, 10.0]

    @pytest.mark.parametrize(
        "strategy, expected",
        [
            ("bollinger_bands", [0, 0, 0, 0, 0, -1, 0, 1]),
            ("bollinger_bands_mean_reversion", [0, 0, 0, 0, 0, 0, 1, 0]),
        ],
    )
    def test_bollinger_hand_checked(self, strategy, expected):
        assert closes_run(strategy, self.BOLLINGER_CLOSES, {"period": 3, "stdDev": 1.0}) == expected

    @pytest.mark.parametrize("strategy", ["bollinger_bands", "bollinger_bands_mean_reversion"])
    def test_bollinger_flat_closes(self, strategy):
        assert closes_run(strategy, [100.0] * 40) == [0] * 40

    def test_bollinger_breakout_signals_once_above_the_band(self):
        closes = [10.0, 10.0, 10.0, 12.0, 13.0, 14.0, 15.0]
        out = closes_run("bollinger_bands", closes, {"period": 2, "stdDev": 0.5})
        assert out == [0, 0, 0, 1, 0, 0, 0]

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"period": 7, "stdDev": 1.0}])
    def test_bollinger_against_indicator(self, seed, config):
        inp = price_bars(300, seed)
        period = config.get("period", 20)
        b = velmora.bb(inp["closes"], {"period": period, "stdDev": config.get("stdDev", 2.0)})
        c = inp["closes"]
        breakout = by_rule(300, period, lambda i: 1 if up_over(c, b["upper"], i)
                           else -1 if down_under(c, b["lower"], i) else 0)
        reversion = by_rule(300, period, lambda i: 1 if up_over(c, b["lower"], i)
                            else -1 if down_under(c, b["upper"], i) else 0)
        assert run("bollinger_bands", inp, config) == breakout
        assert run("bollinger_bands_mean_reversion", inp, config) == reversion
        assert any(breakout) and any(reversion)


class TestDonchian:
    @pytest.mark.parametrize(
        "strategy, closes, expected",
        [
            ("donchian_breakout", [1.0, 2.0, 3.0, 4.0], [0, 0, 0, 1]),
            # A close equal to the previous channel high is not above it.
            ("donchian_breakout", [1.0, 2.0, 3.0, 3.0, 2.0, 1.0], [0, 0, 0, 0, -1, -1]),
            ("donchian_breakout", [5.0, 4.0, 3.0, 2.0, 1.0], [0, 0, 0, -1, -1]),
            ("donchian_reversion", [3.0, 2.0, 1.0, 2.0], [0, 0, 0, 1]),
            ("donchian_reversion", [1.0, 2.0, 3.0, 2.0], [0, 0, 0, -1]),
            ("donchian_reversion", [1.0, 2.0, 3.0, 4.0, 5.0], [0, 0, 0, 0, 0]),
        ],
    )
    def test_hand_checked(self, strategy, closes, expected):
        assert closes_run(strategy, closes, {"period": 2}) == expected

    def test_breakout_repeats_on_new_highs(self):
        closes = [float(x) for x in range(1, 31)]
        assert closes_run("donchian_breakout", closes) == [0] * 21 + [1] * 9
        assert closes_run("donchian_breakout", closes[::-1]) == [0] * 21 + [-1] * 9

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("period", [3, 20])
    def test_against_indicator(self, seed, period):
        c = price_bars(300, seed)["closes"]
        d = velmora.dc(c, period)
        breakout = by_rule(300, period + 1, lambda i: 1 if c[i] > d["upper"][i - 1]
                           else -1 if c[i] < d["lower"][i - 1] else 0)
        reversion = by_rule(300, period, lambda i: 1 if up_over(c, d["lower"], i)
                            else -1 if down_under(c, d["upper"], i) else 0)
        assert closes_run("donchian_breakout", c, {"period": period}) == breakout
        assert closes_run("donchian_reversion", c, {"period": period}) == reversion

    @pytest.mark.parametrize("seed", SEEDS)
    def test_whole_number_closes_on_the_channel(self, seed):
        # Whole-number closes often equal the previous channel high or low,
        # which is no breakout.
        rng = np.random.RandomState(seed)
        c = (100 + np.cumsum(rng.randint(-1, 2, 300))).astype(float).tolist()
        d = velmora.dc(c, 5)
        breakout = by_rule(300, 6, lambda i: 1 if c[i] > d["upper"][i - 1] else -1 if c[i] < d["lower"][i - 1] else 0)
        assert closes_run("donchian_breakout", c, {"period": 5}) == breakout
        assert any(c[i] == d["upper"][i - 1] for i in range(6, 300))
        assert any(c[i] == d["lower"][i - 1] for i in range(6, 300))


class TestKeltner:
    # Period 5 with highs and lows half a point around the closes: the jump to
    # 20 at bar 5 closes above the upper line (about 19.13) of its own bar, and
    # bar 6 closes back under the upper line (about 20.60).
    INPUT = {
        "closes": [10.0] * 5 + [20.0] * 3,
        "highs": [10.5] * 5 + [20.5] * 3,
        "lows": [9.5] * 5 + [19.5] * 3,
    }

    @pytest.mark.parametrize(
        "strategy, expected",
        [
            ("keltner_channel_breakout", [0, 0, 0, 0, 0, 1, 0, 0]),
            ("keltner_channel_reversion", [0, 0, 0, 0, 0, 0, -1, 0]),
            ("keltner_volatility_breakout", [0, 0, 0, 0, 0, -1, 0, 0]),
        ],
    )
    def test_hand_checked(self, strategy, expected):
        assert run(strategy, self.INPUT, {"period": 5}) == expected

    @pytest.mark.parametrize(
        "strategy", ["keltner_channel_breakout", "keltner_channel_reversion", "keltner_volatility_breakout"]
    )
    def test_closes_on_a_flat_channel_give_nothing(self, strategy):
        # Equal bars: no range, so both lines lie on the close itself.
        flat = [10.0] * 12
        assert run(strategy, {"closes": flat, "highs": flat, "lows": flat}, {"period": 5}) == [0] * 12

    def test_volatility_breakout_repeats_outside_the_channel(self):
        closes = [10.0] * 5 + [30.0, 40.0, 50.0, 60.0, 70.0]
        out = run("keltner_volatility_breakout", {"closes": closes, "highs": closes, "lows": closes}, {"period": 5})
        kc = velmora.kc(closes, closes, closes, 5)
        assert all(closes[i] > kc["upper"][i] for i in range(5, 10))
        assert out == [0] * 5 + [-1] * 5

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("period", [4, 20])
    @pytest.mark.parametrize("closes_only", [False, True])
    def test_against_indicator(self, seed, period, closes_only):
        inp = price_bars(300, seed, spread=0.2)
        if closes_only:
            inp = {"closes": inp["closes"]}
        c = inp["closes"]
        k = velmora.kc(inp.get("highs", c), inp.get("lows", c), c, period)
        up, lo = k["upper"], k["lower"]
        rules = {
            "keltner_channel_breakout": lambda i: 1 if up_over(c, up, i) else -1 if down_under(c, lo, i) else 0,
            "keltner_channel_reversion": lambda i: 1 if up_over(c, lo, i) else -1 if down_under(c, up, i) else 0,
            "keltner_volatility_breakout": lambda i: -1 if c[i] > up[i] else 1 if c[i] < lo[i] else 0,
        }
        for strategy, rule in rules.items():
            assert run(strategy, inp, {"period": period}) == by_rule(300, period, rule), strategy


class TestAtr:
    @pytest.mark.parametrize(
        "inp, config, expected",
        [
            # Closes only: every range is 0, so a positive ATR buys and a zero one is silent.
            ({"closes": [5.0, 5.0, 5.0, 6.0, 6.0]}, {"period": 2}, [0, 0, 0, 1, 1]),
            # Ranges 2, 2, 2, 2, 6 against ATR 2, 2, 2, 2, 4: equality is silent.
            ({"closes": [10.0] * 5, "highs": [11.0] * 4 + [15.0], "lows": [9.0] * 5},
             {"period": 2, "multiplier": 1.0}, [0, 0, 0, 0, -1]),
            ({"closes": [10.0] * 5, "highs": [11.0] * 4 + [15.0], "lows": [9.0] * 5},
             {"period": 2, "multiplier": 2.0}, [0, 0, 1, 1, 1]),
            # Lows absent: the range is high - close.
            ({"closes": [10.0] * 4, "highs": [10.0, 10.0, 10.0, 13.0]}, {"period": 2, "multiplier": 1.0},
             [0, 0, 0, -1]),
        ],
    )
    def test_threshold_hand_checked(self, inp, config, expected):
        assert run("atr_threshold", inp, config) == expected

    @pytest.mark.parametrize(
        "closes, threshold, expected",
        [
            # ATR 0, 0, 0, 0.5, 0.25, 0.125, 0.0625: the level 0.5 itself is silent.
            ([10.0, 10.0, 10.0, 11.0, 11.0, 11.0, 11.0], 0.5, [0, 0, 1, 0, 1, 1, 1]),
            # ATR 0, 1, 1.5, 1.75.
            ([10.0, 12.0, 10.0, 12.0], 1.0, [0, 0, -1, -1]),
        ],
    )
    def test_volatility_threshold_hand_checked(self, closes, threshold, expected):
        config = {"period": 2, "volatility_threshold": threshold}
        assert closes_run("atr_volatility_threshold", closes, config) == expected

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("period", [5, 14])
    def test_against_indicator(self, seed, period):
        inp = price_bars(300, seed, spread=2.0)
        h, lo = inp["highs"], inp["lows"]
        atr = velmora.atr(h, lo, inp["closes"], {"period": period})["atr_line"]
        ranges = [h[i] - lo[i] for i in range(300)]
        threshold = by_rule(300, period, lambda i: below_buys(ranges, atr[i] * 0.8)(i))
        assert run("atr_threshold", inp, {"period": period, "multiplier": 0.8}) == threshold
        level = by_rule(300, period, below_buys(atr, 3.9))
        assert run("atr_volatility_threshold", inp, {"period": period, "volatilityThreshold": 3.9}) == level
        assert 1 in threshold and -1 in threshold and 1 in level and -1 in level


class TestLevels:
    @pytest.mark.parametrize(
        "closes, multiplier, expected",
        [
            # Mean 12 and deviation 2 at bar 3: the envelope of multiplier 1 is 10..14.
            ([10.0, 10.0, 10.0, 14.0], 1.0, [0, 0, 0, 0]),
            ([10.0, 10.0, 10.0, 14.0], 0.5, [0, 0, 0, -1]),
            ([10.0, 10.0, 10.0, 6.0], 0.5, [0, 0, 0, 1]),
            ([50.0] * 6, 0.1, [0] * 6),
        ],
    )
    def test_mad_reversion_hand_checked(self, closes, multiplier, expected):
        config = {"period": 2, "deviationMultiplier": multiplier}
        assert closes_run("mad_reversion", closes, config) == expected

    @pytest.mark.parametrize(
        "strategy, key, level, expected",
        [
            # Closes alternating 10 and 12 over windows of two: deviation 1, variance 1.
            ("standard_deviation", "threshold", 2.0, [0, 0, 1, 1, 1, 1]),
            ("standard_deviation", "threshold", 1.0, [0, 0, 0, 0, 0, 0]),
            ("standard_deviation", "threshold", 0.5, [0, 0, -1, -1, -1, -1]),
            ("variance_stop", "multiplier", 2.0, [0, 0, 1, 1, 1, 1]),
            ("variance_stop", "multiplier", 1.0, [0, 0, 0, 0, 0, 0]),
            ("variance_stop", "multiplier", 0.5, [0, 0, -1, -1, -1, -1]),
        ],
    )
    def test_deviation_levels_hand_checked(self, strategy, key, level, expected):
        closes = [10.0, 12.0] * 3
        assert closes_run(strategy, closes, {"period": 2, key: level}) == expected

    @pytest.mark.parametrize("strategy", ["standard_deviation", "variance_stop"])
    def test_constant_closes_buy(self, strategy):
        assert closes_run(strategy, [7.0] * 20) == [0] * 14 + [1] * 6

    def test_volatility_adjusted_hand_checked(self):
        # Log returns alternate ln(1.1) and -ln(1.1): about 0.22 annualised
        # over a factor of 4, above the target 0.15.
        closes = [100.0, 110.0] * 5
        assert closes_run("volatility_adjusted", closes, {"period": 4}) == [0] * 4 + [-1] * 6
        assert closes_run("volatility_adjusted", closes, {"period": 4, "targetVolatility": 0.3}) == [0] * 4 + [1] * 6

    def test_volatility_adjusted_steady_growth_buys(self):
        closes = [100.0 * 1.01 ** i for i in range(30)]
        assert closes_run("volatility_adjusted", closes) == [0] * 20 + [1] * 10

    def test_volatility_adjusted_period_scales_and_delays(self):
        closes = price_bars(120, 4)["closes"]
        v20 = np.array(velmora.annualized_volatility(closes, 20))
        v80 = np.array(velmora.annualized_volatility(closes, 80))
        np.testing.assert_allclose(v80, 2 * v20)
        out = closes_run("volatility_adjusted", closes, {"period": 80, "targetVolatility": 0.5})
        assert out == by_rule(120, 80, below_buys(v80, 0.5))

    @pytest.mark.parametrize("seed", SEEDS)
    def test_against_indicators(self, seed):
        c = price_bars(300, seed)["closes"]
        sd = velmora.mstd(c, {"period": 10})
        assert closes_run("standard_deviation", c, {"period": 10, "threshold": 3.0}) == by_rule(
            300, 10, below_buys(sd, 3.0))
        var = velmora.variance(c, {"period": 10})
        assert closes_run("variance_stop", c, {"period": 10, "multiplier": 9.0}) == by_rule(
            300, 10, below_buys(var, 9.0))
        vol = velmora.annualized_volatility(c, 30)
        assert closes_run("volatility_adjusted", c, {"period": 30, "targetVolatility": 0.12}) == by_rule(
            300, 30, below_buys(vol, 0.12))
        mean = np.convolve(c, np.ones(10) / 10, mode="full")[: len(c)]
        mad = closes_run("mad_reversion", c, {"period": 10, "deviationMultiplier": 1.0})
        expected = by_rule(300, 10, lambda i: 1 if mean[i] - sd[i] > c[i] else -1 if c[i] > mean[i] + sd[i] else 0)
        assert mad == expected


class TestOpeningRange:
    @pytest.mark.parametrize(
        "inp, config, expected",
        [
            ({"closes": [100.0, 101.0, 101.5, 104.0]}, {"lookback": 2, "thresholdPct": 0.02}, [1, 1, -1, 1]),
            # A range of exactly 2% of the close counts as consolidation.
            ({"closes": [100.0] * 3, "highs": [100.0, 100.0, 101.0], "lows": [100.0, 100.0, 99.0]},
             {"lookback": 2, "thresholdPct": 0.02}, [1, 1, -1]),
            # A close of 0: an infinite or undefined ratio is no consolidation.
            ({"closes": [1.0, 1.0, 0.0]}, {"lookback": 2}, [1, 1, 1]),
            ({"closes": [0.0, 0.0, 0.0]}, {"lookback": 2}, [1, 1, 1]),
            ({"closes": [100.0] * 5}, None, [1] * 5),
        ],
    )
    def test_hand_checked(self, inp, config, expected):
        assert run("opening_range_breakout", inp, config) == expected

    def test_longer_highs_and_lows_are_read_up_to_the_closes(self):
        inp = {"closes": [100.0] * 4, "highs": [100.0] * 4 + [500.0], "lows": [100.0] * 4 + [1.0]}
        assert run("opening_range_breakout", inp, {"lookback": 2}) == [1, 1, -1, -1]

    @pytest.mark.parametrize("seed", SEEDS)
    def test_never_zero_and_against_window(self, seed):
        inp = price_bars(200, seed)
        out = run("opening_range_breakout", inp, {"lookback": 5, "thresholdPct": 0.05})
        h, lo, c = inp["highs"], inp["lows"], inp["closes"]
        expected = [1 if i < 5 or (max(h[i - 4:i + 1]) - min(lo[i - 4:i + 1])) / c[i] > 0.05 else -1
                    for i in range(200)]
        assert out == expected and 1 in out and -1 in out


class TestZScores:
    # With windows of two bars every z-score is +1, -1 or 0 (flat window).
    @pytest.mark.parametrize(
        "config, closes, expected",
        [
            ({"entryThreshold": 0.5, "exitThreshold": 0.5},
             [10.0, 10.0, 10.0, 9.0, 8.0, 8.0, 9.0, 8.0, 8.0], [0, 0, 0, 1, 0, -1, -1, 1, 0]),
            # An exit level beyond the entry level leaves at once.
            ({"entryThreshold": 0.5, "exitThreshold": 2.0}, [10.0, 10.0, 10.0, 9.0, 8.0], [0, 0, 0, 1, -1]),
            # |z| = 1 never lies strictly beyond an entry level of 1.
            ({"entryThreshold": 1.0}, [10.0, 10.0, 10.0, 9.0, 8.0, 9.0, 10.0], [0] * 7),
        ],
    )
    def test_pairs_hand_checked(self, config, closes, expected):
        assert closes_run("pairs_trading", closes, dict(config, period=2)) == expected

    def test_pairs_exactly_period_closes_and_constant(self):
        assert closes_run("pairs_trading", [1.0] * 100) == [0] * 100
        assert closes_run("pairs_trading", [5.0] * 150) == [0] * 150

    @pytest.mark.parametrize("seed", SEEDS)
    def test_pairs_against_indicator(self, seed):
        c = price_bars(400, seed)["closes"]
        z = velmora.z_score(c, {"period": 20})
        expected, position = [], 0
        for i in range(400):
            out = 0
            if i >= 20:
                if position == 0 and z[i] < -1.5:
                    out, position = 1, 1
                elif position == 0 and z[i] > 1.5:
                    out, position = -1, -1
                elif position == 1 and z[i] > -0.3:
                    out, position = -1, 0
                elif position == -1 and z[i] < 0.3:
                    out, position = 1, 0
            expected.append(out)
        config = {"period": 20, "entryThreshold": 1.5, "exitThreshold": 0.3}
        assert closes_run("pairs_trading", c, config) == expected
        assert expected.count(1) >= 2 and expected.count(-1) >= 2

    @pytest.mark.parametrize(
        "config, closes, expected",
        [
            # z: 0 (flat), +1, +1, 0 (flat), -1, -1, +1; the flat window resets the crossing.
            ({"meanPeriod": 2, "stdPeriod": 2, "threshold": 0.5},
             [10.0, 10.0, 11.0, 12.0, 12.0, 11.0, 10.0, 11.0], [0, 0, 1, 0, 0, -1, 0, 1]),
            # The first computed bar crosses from the warm-up's 0.
            ({"meanPeriod": 2, "stdPeriod": 2, "threshold": 0.5}, [10.0, 13.0], [0, 1]),
            ({"meanPeriod": 2, "stdPeriod": 2, "threshold": 1.0}, [10.0, 13.0, 16.0], [0, 0, 0]),
            # Mean over three bars (11), deviation over two (1.5): z = 4/3.
            ({"meanPeriod": 3, "stdPeriod": 2, "threshold": 1.3}, [10.0, 10.0, 10.0, 13.0], [0, 0, 0, 1]),
            ({"meanPeriod": 3, "stdPeriod": 2, "threshold": 1.4}, [10.0, 10.0, 10.0, 13.0], [0, 0, 0, 0]),
            # Mean over two bars (11.5), deviation over three (sqrt 2): z about 1.06.
            ({"meanPeriod": 2, "stdPeriod": 3, "threshold": 1.0}, [10.0, 10.0, 10.0, 13.0], [0, 0, 0, 1]),
            ({"meanPeriod": 2, "stdPeriod": 3, "threshold": 1.1}, [10.0, 10.0, 10.0, 13.0], [0, 0, 0, 0]),
        ],
    )
    def test_breakout_hand_checked(self, config, closes, expected):
        assert closes_run("z_score_breakout", closes, config) == expected

    def test_breakout_exact_window_and_constant(self):
        assert closes_run("z_score_breakout", [3.0] * 25) == [0] * 25
        closes = [10.0] * 19 + [20.0]
        assert closes_run("z_score_breakout", closes) == [0] * 19 + [1]

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("mean_period, std_period", [(5, 12), (12, 5)])
    def test_breakout_against_indicators(self, seed, mean_period, std_period):
        c = price_bars(300, seed)["closes"]
        sd = velmora.mstd(c, {"period": std_period})
        mean = np.convolve(c, np.ones(mean_period) / mean_period, mode="full")[: len(c)]
        first = max(mean_period, std_period) - 1
        z = [0.0] * 300
        expected = [0] * 300
        for i in range(first, 300):
            if sd[i] == 0:
                continue
            z[i] = (c[i] - mean[i]) / sd[i]
            if z[i - 1] <= 1.2 < z[i]:
                expected[i] = 1
            elif z[i - 1] >= -1.2 > z[i]:
                expected[i] = -1
        config = {"meanPeriod": mean_period, "stdPeriod": std_period, "threshold": 1.2}
        assert closes_run("z_score_breakout", c, config) == expected
        assert 1 in expected and -1 in expected

    @pytest.mark.parametrize("seed", SEEDS)
    def test_pairs_exit_level_on_the_reading(self, seed):
        # The first entry happens whatever the exit level; on the bar after it
        # the exit level is set to the reading: the position is held there,
        # and left once the level moves a hair towards the reading's side.
        c = price_bars(400, seed)["closes"]
        z = velmora.z_score(c, {"period": 20})
        e = next(i for i in range(20, 400) if abs(z[i]) > 1.5)
        side = 1 if z[e] < -1.5 else -1
        level = -side * z[e + 1]
        assert 0.1 <= level <= 5.0
        config = {"period": 20, "entryThreshold": 1.5, "exitThreshold": float(level)}
        assert closes_run("pairs_trading", c, config)[e:e + 2] == [side, 0]
        nudged = float(np.nextafter(level, 10.0))
        assert closes_run("pairs_trading", c, dict(config, exitThreshold=nudged))[e:e + 2] == [side, -side]

    @pytest.mark.parametrize("seed", SEEDS)
    def test_breakout_threshold_on_the_readings(self, seed):
        c = price_bars(300, seed)["closes"]
        sd = velmora.mstd(c, {"period": 5})
        mean = velmora.sma(c, 5)
        z = [(c[i] - mean[i]) / sd[i] if i >= 4 else 0.0 for i in range(300)]
        config = {"meanPeriod": 5, "stdPeriod": 5}
        # A rise from exactly the threshold crosses it; a fall to exactly minus
        # the threshold does not, a fall from exactly there does.
        up = next(i for i in range(6, 300) if 0.1 < z[i - 1] < z[i])
        assert closes_run("z_score_breakout", c, dict(config, threshold=z[up - 1]))[up] == 1
        down = next(i for i in range(6, 300) if z[i] < z[i - 1] < -0.1)
        assert closes_run("z_score_breakout", c, dict(config, threshold=-z[down]))[down] == 0
        assert closes_run("z_score_breakout", c, dict(config, threshold=-z[down - 1]))[down] == -1

    @pytest.mark.parametrize(
        "threshold, expected",
        [(0.5, [0, 0, -1, -1, 0, 1]), (1.0, [0, 0, 0, 0, 0, 0])],
    )
    def test_reversion_hand_checked(self, threshold, expected):
        closes = [10.0, 10.0, 11.0, 12.0, 12.0, 11.0]
        assert closes_run("z_score_reversion", closes, {"period": 2, "threshold": threshold}) == expected

    def test_reversion_exact_window(self):
        assert closes_run("z_score_reversion", [float(i % 3) for i in range(20)]) == [0] * 20

    @pytest.mark.parametrize("seed", SEEDS)
    def test_reversion_against_indicator(self, seed):
        c = price_bars(300, seed)["closes"]
        z = velmora.z_score(c, {"period": 15})
        expected = by_rule(300, 15, lambda i: 1 if z[i] < -1.5 else -1 if z[i] > 1.5 else 0)
        assert closes_run("z_score_reversion", c, {"period": 15, "threshold": 1.5}) == expected


class TestProjectionOscillator:
    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"period": 5, "smooth": 2}, {"period": 30, "smooth": 10}])
    @pytest.mark.parametrize("closes_only", [False, True])
    def test_against_indicator(self, seed, config, closes_only):
        inp = price_bars(300, seed)
        if closes_only:
            inp = {"closes": inp["closes"]}
        c = inp["closes"]
        period, smooth = config.get("period", 14), config.get("smooth", 3)
        spo = velmora.po(inp.get("highs", c), inp.get("lows", c), c, period, smooth)["spo_result"]
        expected = by_rule(300, period + smooth, lambda i: 1 if spo[i] > 70 else -1 if spo[i] < 30 else 0)
        assert run("projection_oscillator", inp, config) == expected
        assert 1 in expected and -1 in expected

    def test_level_signals_on_every_bar(self):
        # Closes only, rising in a straight line: the oscillator of this
        # variant falls without bound, so every bar from the first signalling
        # index sits below 30 and sells.
        closes = [float(i) for i in range(1, 41)]
        spo = velmora.po(closes, closes, closes, 5, 2)["spo_result"]
        assert all(spo[i] < 30 for i in range(7, 40))
        assert closes_run("projection_oscillator", closes, {"period": 5, "smooth": 2}) == [0] * 7 + [-1] * 33


def tarsel(closes, config=None, **series):
    return run("tarsel_ribbons_strategy", dict(series, closes=closes), config)


class TestTarselRibbons:
    # Period 2: the close is above the midline exactly when it is above the
    # previous midline value, so rises point up and falls point down.
    ZIGZAG = [10.0, 11.0, 12.0, 13.0, 12.0, 11.0, 10.0, 11.0, 12.0, 13.0, 14.0]

    @pytest.mark.parametrize(
        "config, expected",
        [
            # Changes at bars 1, 4 and 7, no cooldown.
            ({"maxConsecutiveFlips": 100}, [0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 0]),
            # The third quick change starts a cooldown of two bars, which drops
            # to flat, so the rise at bar 10 is a change again.
            ({"cooldownBars": 2}, [0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 1]),
            ({"cooldownBars": 2, "exitFlatOnCooldown": False}, [0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 0]),
            # A threshold of 1 (or 0) silences the bars after every change.
            ({"maxConsecutiveFlips": 1, "cooldownBars": 4}, [0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0]),
            ({"maxConsecutiveFlips": 0, "cooldownBars": 4}, [0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0]),
            # No bar silenced when the cooldown is 0.
            ({"maxConsecutiveFlips": 1, "cooldownBars": 0}, [0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 0]),
        ],
    )
    def test_flips_and_cooldown(self, config, expected):
        assert tarsel(self.ZIGZAG, dict(config, period=2)) == expected

    @pytest.mark.parametrize(
        "gap_close, expected",
        [
            # Changes at bars 1 and 6 lie 5 bars apart: within the window of 5
            # that period 2 uses, so the second one starts the cooldown.
            ([10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 10.0, 20.0, 21.0, 22.0, 23.0],
             [0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 1]),
            # One bar more and the count starts afresh: no cooldown.
            ([10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 10.0, 20.0, 21.0, 22.0],
             [0, 1, 0, 0, 0, 0, 0, -1, 1, 0, 0]),
        ],
    )
    def test_flip_window_of_period_two_is_five(self, gap_close, expected):
        config = {"period": 2, "maxConsecutiveFlips": 2, "cooldownBars": 3}
        assert tarsel(gap_close, config) == expected

    @pytest.mark.parametrize(
        "rise, expected",
        [
            # Period 3: changes at bars 2 and 8 lie 6 bars apart, within the
            # window of 6, so the second one starts the cooldown.
            (8, [0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 1, 0]),
            # At 7 bars apart the count starts afresh.
            (9, [0, 0, 1, 0, 0, 0, 0, 0, 0, -1, 1, 0, 0, 0, 1]),
        ],
    )
    def test_flip_window_of_period_three_is_six(self, rise, expected):
        closes = [10.0 + i for i in range(rise)] + [10.0, 20.0, 21.0, 22.0, 23.0, 24.0]
        assert tarsel(closes, {"period": 3, "maxConsecutiveFlips": 2, "cooldownBars": 3}) == expected

    @pytest.mark.parametrize("pct, expected", [(30, [0, 1]), (40, [0, 0])])
    def test_forgiveness_margin(self, pct, expected):
        # Bar 1: midline 10.5, ATR 0.5, so r1 - s1 = 1.5 and the close lies 0.5 above.
        assert tarsel([10.0, 11.0], {"period": 2, "atrPeriod": 2, "midlineForgivenessPct": pct}) == expected

    def test_defaults_warm_up_and_first_change(self):
        assert tarsel([float(i) for i in range(19)]) == [0] * 19
        rising = [float(i) for i in range(25)]
        assert tarsel(rising) == [0] * 19 + [1] + [0] * 5
        assert tarsel([5.0] * 25) == [0] * 25

    def test_highs_and_lows_stand_in(self):
        c = price_bars(120, 2)["closes"]
        assert tarsel(c) == tarsel(c, highs=c, lows=c)

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config",
        [
            {},
            {"period": 5, "atrPeriod": 3, "midlineForgivenessPct": 15, "maxConsecutiveFlips": 2, "cooldownBars": 3},
            {"period": 3, "s1Mult": 0.5, "midlineForgivenessPct": 50, "maxConsecutiveFlips": 4,
             "cooldownBars": 7, "exitFlatOnCooldown": False},
        ],
    )
    def test_against_reference_model(self, seed, config):
        inp = price_bars(400, seed, spread=1.5)
        period = config.get("period", 20)
        ribbon_keys = ("period", "atrPeriod", "s1Mult", "s2Mult", "s3Mult")
        r = velmora.tarsel_ribbons(inp["highs"], inp["lows"], inp["closes"],
                                   {k: v for k, v in config.items() if k in ribbon_keys})
        f = config.get("midlineForgivenessPct", 0.0) / 100
        window = 2 * period if 2 * period >= 6 else 5
        max_flips = config.get("maxConsecutiveFlips", 3)
        cooldown_bars = config.get("cooldownBars", 5)
        flat = config.get("exitFlatOnCooldown", True)
        held, cooldown, flips, last = 0, 0, 0, None
        expected = []
        for i, c in enumerate(inp["closes"]):
            m, s1, r1 = r["midline"][i], r["s1"][i], r["r1"][i]
            if math.isnan(m) or math.isnan(s1) or math.isnan(r1):
                expected.append(0)
                continue
            if cooldown > 0:
                cooldown -= 1
                held = 0 if flat else held
                expected.append(0)
                continue
            margin = abs(r1 - s1) * f
            d = 1 if c > m + margin else -1 if c < m - margin else 0
            if d == 0 or d == held:
                expected.append(0)
                continue
            expected.append(d)
            held = d
            flips = flips + 1 if last is not None and i - last <= window else 1
            if flips >= max_flips:
                cooldown, flips = cooldown_bars, 0
            last = i
        assert run("tarsel_ribbons_strategy", inp, config) == expected
        assert expected.count(1) >= 2 and expected.count(-1) >= 2
