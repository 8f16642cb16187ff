"""Conventions every technical strategy shares: configuration reading with its
messages, the order of checks, and the buy-and-hold reference strategy."""
import numpy as np
import pytest

import velmora

CLOSES = [float(x) for x in 50 + 10 * np.sin(np.arange(40) / 3.0)]


def error_of(strategy, inp, config=None):
    with pytest.raises(ValueError) as e:
        velmora.run_strategy(strategy, inp, config)
    return str(e.value)


RSI_PREFIX = "Config error: Invalid config for RSIConfig: "


class TestConfigReading:
    @pytest.mark.parametrize(
        "config, reason",
        [
            ({"period": 14.0}, "invalid type: floating point `14.0`, expected u32"),
            ({"period": -1}, "invalid value: integer `-1`, expected u32"),
            ({"period": 4294967296}, "invalid value: integer `4294967296`, expected u32"),
            ({"period": True}, "invalid type: boolean `true`, expected u32"),
            ({"period": [14]}, "invalid type: sequence, expected u32"),
            ({"oversold": "30"}, 'invalid type: string "30", expected f64'),
            ({"oversold": {}}, "invalid type: map, expected f64"),
            ({"kPeriod": 1}, "unknown field `kPeriod`, expected one of `period`, `oversold`, `overbought`"),
            # Entries are read in key byte order: "period" < "signalPeriod" ...
            ({"signalPeriod": 1, "period": "14"}, 'invalid type: string "14", expected u32'),
            # ... while "fastPeriod" < "period".
            ({"fastPeriod": 1, "period": "14"}, "unknown field `fastPeriod`, expected one of `period`, `oversold`, `overbought`"),
            ([14], "invalid length 1, expected struct RSIConfig with 3 elements"),
            ([14, 30, 70, 1], "invalid length 4, expected fewer elements in array"),
            ([14.5, 30, 70], "invalid type: floating point `14.5`, expected u32"),
            ("period", 'invalid type: string "period", expected struct RSIConfig'),
            (5, "invalid type: integer `5`, expected struct RSIConfig"),
            (True, "invalid type: boolean `true`, expected struct RSIConfig"),
        ],
    )
    def test_reader_messages(self, config, reason):
        assert error_of("rsi", {"closes": CLOSES}, config) == RSI_PREFIX + reason

    def test_reading_comes_before_every_other_check(self):
        assert error_of("rsi", {"closes": []}, {"period": 1.5}).startswith(RSI_PREFIX)

    @pytest.mark.parametrize(
        "given, same_as",
        [
            ([14, None, 80], {"overbought": 80}),
            ([14, 25, 75], {"oversold": 25.0, "overbought": 75.0}),
            ({"oversold": 25}, {"oversold": 25.0}),
            ({"period": None}, {}),
            ({}, None),
        ],
    )
    def test_array_form_null_and_integer_levels(self, given, same_as):
        a = velmora.run_strategy("rsi", {"closes": CLOSES}, given)
        b = velmora.run_strategy("rsi", {"closes": CLOSES}, same_as)
        np.testing.assert_array_equal(a, b)

    @pytest.mark.parametrize(
        "strategy, config, message",
        [
            ("stochastic", {"k_period": 0.5}, "Invalid config for StochasticConfig: invalid type: floating point `0.5`, expected u32"),
            ("williams_r", {"x": 1}, "Invalid config for WilliamsRConfig: unknown field `x`, expected one of `period`, `overbought`, `oversold`"),
            ("rsi2", {"x": 1}, "Invalid config for Rsi2Config: unknown field `x`, expected one of `period`, `overbought`, `oversold`"),
            ("stochastic", {"x": 1}, "Invalid config for StochasticConfig: unknown field `x`, expected one of `kPeriod`, `dPeriod`, `overbought`, `oversold`"),
            ("awesome_oscillator", {"x": 1}, "Invalid config for AwesomeOscillatorConfig: unknown field `x`, expected `fastPeriod` or `slowPeriod`"),
            ("kst", [1, 2], "Invalid config for KSTConfig: invalid length 2, expected struct KSTConfig with 5 elements"),
            ("ichimoku", [9, 26, 52], "Invalid config for IchimokuCloudConfig: invalid length 3, expected struct IchimokuCloudConfig with 4 elements"),
            ("cci", {"period": "20"}, 'Invalid config for CciConfig: invalid type: string "20", expected u32'),
            ("momentum", [1, 2, 3, 4], "Invalid config for MomentumConfig: invalid length 4, expected fewer elements in array"),
            ("roc", {"foo": 1}, "Invalid config for RocConfig: unknown field `foo`, expected one of `period`, `overbought`, `oversold`"),
            ("ultimate_oscillator", {"period4": 1}, "Invalid config for UltimateOscillatorConfig: unknown field `period4`, expected one of `period1`, `period2`, `period3`, `overbought`, `oversold`"),
            ("cointegration_pair_trading", [20, 60, 2.0], "Invalid config for CointegrationConfig: invalid length 3, expected struct CointegrationConfig with 4 elements"),
            ("correlation_pair_trading", {"spread_method": 1}, "Invalid config for CorrelationPairConfig: invalid type: integer `1`, expected a string"),
            ("correlation_mean_reversion", {"holding_period": -1}, "Invalid config for CorrelationReversionConfig: invalid value: integer `-1`, expected u32"),
            ("percent_rank_ranking", {"second_closes": [1.0]}, "Invalid config for PercentRankConfig: unknown field `secondCloses`, expected one of `period`, `entryPercentile`, `exitPercentile`"),
            ("cointegration_pair_trading", {"secondCloses": [1.0, float("nan")]}, "Invalid config for CointegrationConfig: invalid type: null, expected f64"),
            ("cointegration_pair_trading", {"secondCloses": 1.0}, "Invalid config for CointegrationConfig: invalid type: floating point `1.0`, expected a sequence"),
        ],
    )
    def test_every_record_reads_with_its_name(self, strategy, config, message):
        assert error_of(strategy, {"closes": CLOSES}, config) == "Config error: " + message


class TestBuyAndHold:
    @pytest.mark.parametrize(
        "closes, expected",
        [([1.0, 2.0, 3.0], [1, 0, 0]), ([7.0], [1]), ([-5.0, 0.0, -1e9, 3.0], [1, 0, 0, 0])],
    )
    def test_buys_on_first_bar_only(self, closes, expected):
        assert velmora.run_strategy("buy_and_hold", {"closes": closes}).tolist() == expected

    @pytest.mark.parametrize("config", [None, {}, []])
    def test_accepted_configurations(self, config):
        assert velmora.run_strategy("buy_and_hold", {"closes": [1.0, 2.0]}, config).tolist() == [1, 0]

    def test_other_series_are_ignored(self):
        inp = {"closes": [1.0, 2.0], "highs": [5.0], "volumes": []}
        assert velmora.run_strategy("buy_and_hold", inp).tolist() == [1, 0]

    @pytest.mark.parametrize(
        "closes, config, message",
        [
            ([], None, "Validation error: Input arrays cannot be empty"),
            ([], {"period": 5}, "Config error: Invalid config for BuyAndHoldConfig: unknown field `period`, there are no fields"),
            ([1.0], [1], "Config error: Invalid config for BuyAndHoldConfig: invalid length 1, expected fewer elements in array"),
            ([1.0], "x", 'Config error: Invalid config for BuyAndHoldConfig: invalid type: string "x", expected struct BuyAndHoldConfig'),
            ([1.0], 2.5, "Config error: Invalid config for BuyAndHoldConfig: invalid type: floating point `2.5`, expected struct BuyAndHoldConfig"),
        ],
    )
    def test_errors(self, closes, config, message):
        assert error_of("buy_and_hold", {"closes": closes}, config) == message
