"""The trend strategies: registration texts, configuration errors with their
record names, parameter and data checks in their order, and the signal rules
on small hand-checked series and against the library's own indicators on
longer random series."""
import math

import numpy as np
import pytest

import velmora

from helpers import bars, down_through, down_under, error_of, price_bars, run, up_over, up_through


# Volumes of the trend strategies' random bars.
VOLUMES = (100, 1000)


def crossing_rule(a, b, n, start):
    return [0 if i < start else 1 if up_over(a, b, i) else -1 if down_under(a, b, i) else 0 for i in range(n)]


def level_rule(s, level, n, start):
    return [0 if i < start else 1 if up_through(s, i, level) else -1 if down_through(s, i, level) else 0
            for i in range(n)]


def nonzero(signals):
    return sum(1 for s in signals if s != 0)


SEEDS = [3, 11, 29]

TREND = [
    ("absolute_price_oscillator", "Absolute Price Oscillator Trend", ["15m", "1h", "4h"]),
    ("adx", "ADX Trend", ["1h", "4h", "1d"]),
    ("alma_crossover", "ALMA Crossover Trend", ["15m", "1h", "4h"]),
    ("alma_hma_divergence", "ALMA HMA Divergence Trend", ["15m", "1h", "4h"]),
    ("aroon", "Aroon Trend", ["1h", "4h", "1d"]),
    ("balance_of_power", "Balance of Power Trend", ["15m", "1h", "4h"]),
    ("chande_forecast_oscillator", "Chande Forecast Oscillator Trend", ["1h", "4h", "1d"]),
    ("dmi", "DMI Trend", ["1h", "4h", "1d"]),
    ("dual_kama_crossover", "Dual KAMA Crossover", ["15m", "1h", "4h"]),
    ("fibonacci_retracement", "Fibonacci Retracement Trend", ["15m", "1h", "4h"]),
    ("hma_trend", "HMA Trend", ["15m", "1h", "4h"]),
    ("kama_slope", "KAMA Slope State Machine", ["15m", "1h", "4h"]),
    ("kama_trend", "KAMA Trend", ["15m", "1h", "4h"]),
    ("kdj", "KDJ Trend", ["15m", "1h", "4h"]),
    ("larsson", "Larsson Trend", ["4h", "1d"]),
    ("lin_reg_channel", "Linear Regression Channel", ["1h", "4h", "1d"]),
    ("lin_reg_slope", "Linear Regression Slope Trend", ["1h", "4h", "1d"]),
    ("ma_crossover", "Moving Average Crossover Information", ["1h", "4h", "1d"]),
    ("macd", "MACD Trend", ["15m", "1h", "4h"]),
    ("macd_crossover", "MACD Crossover Trend", ["15m", "1h", "4h"]),
    ("parabolic_sar", "Parabolic SAR Trend", ["15m", "1h", "4h"]),
    ("pivot_points", "Pivot Points Trend", ["1h", "4h", "1d"]),
    ("sma_vwap_crossover", "Sma Vwap Crossover", ["15m", "1h", "4h"]),
    ("super_trend", "Super Trend Trend", ["15m", "1h", "4h"]),
    ("typical_price", "Typical Price Trend", ["15m", "1h", "4h"]),
    ("vortex", "Vortex Trend", ["15m", "1h", "4h"]),
    ("vwma", "VWMA Trend", ["15m", "1h", "4h"]),
    ("wma_confirmation", "WMA Confirmation Trend", ["15m", "1h", "4h"]),
    ("wma_momentum", "WMA Momentum Trend", ["15m", "1h", "4h"]),
]

RECORDS = {
    "absolute_price_oscillator": ("AbsolutePriceOscillatorConfig", 2),
    "adx": ("ADXConfig", 2),
    "alma_crossover": ("AlmacrossoverConfig", 3),
    "alma_hma_divergence": ("AlmahmaDivergenceConfig", 4),
    "aroon": ("AroonConfig", 3),
    "balance_of_power": ("BalanceOfPowerConfig", 1),
    "chande_forecast_oscillator": ("ChandeForecastOscillatorConfig", 3),
    "dmi": ("DmiConfig", 3),
    "dual_kama_crossover": ("DualKamaCrossoverConfig", 2),
    "fibonacci_retracement": ("FibonacciRetracementConfig", 2),
    "hma_trend": ("HmaTrendConfig", 1),
    "kama_slope": ("KamaSlopeConfig", 2),
    "kama_trend": ("KamaTrendConfig", 2),
    "kdj": ("KdjConfig", 5),
    "larsson": ("LarssonConfig", 4),
    "lin_reg_channel": ("LinRegChannelConfig", 2),
    "lin_reg_slope": ("LinregSlopeConfig", 4),
    "ma_crossover": ("MaCrossoverConfig", 2),
    "macd": ("MACDConfig", 3),
    "macd_crossover": ("MacdCrossoverConfig", 3),
    "parabolic_sar": ("ParabolicSarConfig", 2),
    "pivot_points": ("PivotPointsConfig", 3),
    "sma_vwap_crossover": ("SmaVwapCrossoverConfig", 5),
    "super_trend": ("SuperTrendConfig", 2),
    "typical_price": ("TypicalPriceConfig", 0),
    "vortex": ("VortexConfig", 1),
    "vwma": ("VwmaConfig", 1),
    "wma_confirmation": ("WmaConfirmationConfig", 2),
    "wma_momentum": ("WmaMomentumConfig", 1),
}


class TestRegistration:
    def test_category_lists_the_29_in_registration_order(self):
        ids = [d["id"] for d in velmora.get_strategies_by_category("trend")]
        assert ids == [row[0] for row in TREND]

    @pytest.mark.parametrize("strategy, name, timeframes", TREND)
    def test_definition(self, strategy, name, timeframes):
        d = velmora.get_strategy_by_id(strategy)
        assert (d["id"], d["name"], d["category"], d["default_timeframes"]) == (strategy, name, "trend", timeframes)
        assert d["description"]

    @pytest.mark.parametrize(
        "strategy, description",
        [
            ("adx", "Generates buy signals when ADX crosses above trend threshold in bullish trends (+DI > -DI), "
                    "sell signals in bearish trends (-DI > +DI) or ranging markets"),
            ("kama_trend", "Generates buy signals when price crosses above the Kaufman adaptive moving average and "
                           "sell signals on crosses below it, gated by the Kaufman efficiency ratio so signals only "
                           "fire in trending regimes"),
            ("larsson", "Generates buy signals for impulse waves and sell signals for corrective waves using "
                        "Larsson indicator with consolidating filter"),
            ("pivot_points", "Generates signals based on price position relative to pivot levels"),
        ],
    )
    def test_descriptions(self, strategy, description):
        assert velmora.get_strategy_by_id(strategy)["description"] == description

    def test_macd_strategies_share_their_description(self):
        a = velmora.get_strategy_by_id("macd")["description"]
        assert a == velmora.get_strategy_by_id("macd_crossover")["description"]
        assert a == ("Generates buy signals when MACD line crosses above signal line and sell signals when MACD "
                     "line crosses below signal line")


class TestConfigReading:
    @pytest.mark.parametrize("strategy", sorted(RECORDS))
    def test_wrong_type_names_the_record(self, strategy):
        record, _ = RECORDS[strategy]
        assert error_of(strategy, price_bars(60, 1), "x") == (
            f'Config error: Invalid config for {record}: invalid type: string "x", expected struct {record}')

    @pytest.mark.parametrize("strategy", sorted(s for s in RECORDS if RECORDS[s][1] > 0))
    def test_array_form_lengths(self, strategy):
        record, fields = RECORDS[strategy]
        noun = "element" if fields == 1 else "elements"
        assert error_of(strategy, price_bars(60, 1), []) == (
            f"Config error: Invalid config for {record}: invalid length 0, expected struct {record} with {fields} {noun}")
        assert error_of(strategy, price_bars(60, 1), [None] * (fields + 1)) == (
            f"Config error: Invalid config for {record}: invalid length {fields + 1}, expected fewer elements in array")

    @pytest.mark.parametrize(
        "strategy, config, message",
        [
            ("adx", {"period": 14.0}, "Invalid config for ADXConfig: invalid type: floating point `14.0`, expected u32"),
            ("dmi", {"period": 14}, "Invalid config for DmiConfig: unknown field `period`, "
                                    "expected one of `periodDi`, `periodAdx`, `adxThreshold`"),
            ("adx", {"threshold": 1}, "Invalid config for ADXConfig: unknown field `threshold`, "
                                      "expected `period` or `trendThreshold`"),
            ("hma_trend", {"fast": 1}, "Invalid config for HmaTrendConfig: unknown field `fast`, expected `period`"),
            ("typical_price", {"period": 5}, "Invalid config for TypicalPriceConfig: unknown field `period`, "
                                             "there are no fields"),
            ("typical_price", [1], "Invalid config for TypicalPriceConfig: invalid length 1, "
                                   "expected fewer elements in array"),
            ("larsson", {"use_consolidating_filter": True},
             "Invalid config for LarssonConfig: invalid type: boolean `true`, expected i32"),
            ("larsson", {"signal_offset": 2147483648},
             "Invalid config for LarssonConfig: invalid value: integer `2147483648`, expected i32"),
            ("sma_vwap_crossover", {"anchored": 1},
             "Invalid config for SmaVwapCrossoverConfig: invalid type: integer `1`, expected a boolean"),
            ("sma_vwap_crossover", {"price_source": 3},
             "Invalid config for SmaVwapCrossoverConfig: invalid type: integer `3`, expected a string"),
            ("balance_of_power", {"period": -1},
             "Invalid config for BalanceOfPowerConfig: invalid value: integer `-1`, expected u32"),
            ("pivot_points", {"period_high": 4294967296},
             "Invalid config for PivotPointsConfig: invalid value: integer `4294967296`, expected u32"),
            ("dual_kama_crossover", {"fastPeriod": 5, "medium": 3},
             "Invalid config for DualKamaCrossoverConfig: unknown field `medium`, "
             "expected `fastPeriod` or `slowPeriod`"),
        ],
    )
    def test_reader_messages(self, strategy, config, message):
        assert error_of(strategy, price_bars(60, 1), config) == "Config error: " + message

    def test_config_error_comes_before_every_other_check(self):
        assert error_of("ma_crossover", {"closes": []}, {"fastPeriod": "5"}).startswith(
            "Config error: Invalid config for MaCrossoverConfig: invalid type: string")

    @pytest.mark.parametrize(
        "strategy, config",
        [("typical_price", {}), ("typical_price", []), ("balance_of_power", {}), ("balance_of_power", [None])],
    )
    def test_empty_configurations_run_as_defaults(self, strategy, config):
        inp = price_bars(40, 5, opens=True)
        assert run(strategy, inp, config) == run(strategy, inp)

    def test_array_form_fills_in_declaration_order(self):
        inp = price_bars(120, 8)
        assert run("aroon", inp, [10, None, 40]) == run("aroon", inp, {"period": 10, "oversold": 40})
        assert run("kdj", inp, [9, 4, None, 90, 10]) == run("kdj", inp, {"period": 9, "period1": 4,
                                                                         "overbought": 90, "oversold": 10})


class TestDefaults:
    def test_every_trend_strategy_reports_a_document(self):
        docs = velmora.get_strategy_defaults()
        for strategy, _, _ in TREND:
            assert set(docs[strategy]) == {"params", "optimization_bounds"}

    @pytest.mark.parametrize(
        "strategy, params",
        [
            ("adx", {"period": 14, "trendThreshold": 25.0}),
            ("sma_vwap_crossover", {"anchored": True, "priceSource": "hlc3", "sessionLength": 1440, "smaPeriod": 3,
                                    "vwapPeriod": 14}),
            ("larsson", {"consolidatingLookback": 10, "consolidatingThresholdPct": 0.02, "signalOffset": 0,
                         "useConsolidatingFilter": 1}),
            ("parabolic_sar", {"maxStep": 0.02, "step": 0.02}),
            ("wma_confirmation", {"period": 14, "threshold": 0.02}),
            ("typical_price", {}),
        ],
    )
    def test_params(self, strategy, params):
        got = velmora.get_strategy_defaults()[strategy]["params"]
        assert got == params
        assert [type(v) for v in got.values()] == [type(v) for v in params.values()]

    def test_bounds_names_are_reported_as_stored(self):
        docs = velmora.get_strategy_defaults()
        names = [b["param_name"] for b in docs["dual_kama_crossover"]["optimization_bounds"]]
        assert names == ["fast_period", "slow_period"]
        names = [b["param_name"] for b in docs["kama_trend"]["optimization_bounds"]]
        assert names == ["period", "er_threshold"]

    def test_macd_documents_differ_only_in_the_slow_minimum(self):
        docs = velmora.get_strategy_defaults()
        a, b = docs["macd"], docs["macd_crossover"]
        assert a["params"] == b["params"] == {"fastPeriod": 12, "signalPeriod": 9, "slowPeriod": 26}
        assert a["optimization_bounds"][1]["min"] == 20.0 and b["optimization_bounds"][1]["min"] == 15.0
        b["optimization_bounds"][1]["min"] = 20.0
        assert a["optimization_bounds"] == b["optimization_bounds"]

    @pytest.mark.parametrize("strategy", ["balance_of_power", "typical_price"])
    def test_empty_bounds(self, strategy):
        assert len(velmora.get_strategy_defaults()[strategy]["optimization_bounds"]) == 0


class TestAdxDmi:
    @pytest.mark.parametrize(
        "strategy, config, message",
        [
            ("adx", {"period": 1}, "Validation error: ADX period must be between 2 and 100"),
            ("adx", {"period": 4294967295}, "Validation error: ADX period must be between 2 and 100"),
            ("dmi", {"periodDi": 1, "periodAdx": 0}, "Validation error: DMI DI period must be between 2 and 100"),
            ("dmi", {"periodDi": 101}, "Validation error: DMI DI period must be between 2 and 100"),
            ("dmi", {"periodAdx": 101}, "Validation error: DMI ADX period must be between 2 and 100"),
        ],
    )
    def test_parameter_checks(self, strategy, config, message):
        assert error_of(strategy, price_bars(100, 1), config) == message

    def test_adx_lengths_and_warm_up(self):
        inp = price_bars(43, 2)
        short = {k: v[:41] for k, v in inp.items()}
        assert error_of("adx", short) == "Insufficient data: Insufficient data for ADX strategy"
        assert run("adx", {k: v[:42] for k, v in inp.items()}) == [0] * 42
        assert run("adx", inp, {"trendThreshold": 0.0})[:42] == [0] * 42
        # The length check comes before the data check.
        assert error_of("adx", {"closes": short["closes"], "highs": short["highs"][:40]}) == (
            "Validation error: Highs, lows, and closes arrays must have the same length")

    def test_adx_unequal_lengths(self):
        inp = price_bars(100, 3)
        inp["highs"] = inp["highs"][:99]
        assert error_of("adx", inp) == "Validation error: Highs, lows, and closes arrays must have the same length"

    def test_dmi_unequal_lengths_come_from_the_indicator(self):
        inp = price_bars(100, 3)
        assert error_of("dmi", {"closes": inp["closes"], "highs": inp["highs"][:99]}) == (
            "Arrays must have equal length: Array at index 1 has length 100, expected 99")
        assert error_of("dmi", {"closes": inp["closes"], "highs": inp["highs"][:99], "lows": inp["lows"][:99]}) == (
            "Arrays must have equal length: Array at index 2 has length 100, expected 99")

    def test_dmi_counts_the_highs(self):
        inp = price_bars(100, 4)
        inp["highs"] = inp["highs"][:30]
        assert error_of("dmi", inp) == "Insufficient data: Insufficient data for DMI strategy"

    @staticmethod
    def expected(r, n, threshold, warm, fall):
        out = []
        for i in range(n):
            s = 0
            if i >= warm:
                if up_through(r["adx"], i, threshold):
                    s = 1 if r["plus_di"][i] > r["minus_di"][i] else -1 if r["minus_di"][i] > r["plus_di"][i] else 0
                elif fall and down_through(r["adx"], i, threshold):
                    s = -1
            out.append(s)
        return out

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("period", [5, 14])
    def test_rules_against_indicator(self, seed, period):
        inp = price_bars(300, seed)
        r = velmora.adx(inp["highs"], inp["lows"], inp["closes"], {"period": period})
        t = float(np.median(r["adx"][3 * period:]))
        adx_signals = run("adx", inp, {"period": period, "trendThreshold": t})
        dmi_signals = run("dmi", inp, {"periodAdx": period, "adxThreshold": t})
        assert adx_signals == self.expected(r, 300, t, 3 * period, fall=True)
        assert dmi_signals == self.expected(r, 300, t, 3 * period, fall=False)
        assert -1 in adx_signals and nonzero(dmi_signals) > 0
        # dmi only drops the sells of the falling ADX.
        assert [a if d != 0 else 0 for a, d in zip(adx_signals, dmi_signals)] == dmi_signals

    def test_closes_alone_and_unused_period_di(self):
        closes = price_bars(200, 6)["closes"]
        r = velmora.adx(closes, closes, closes, {"period": 14})
        t = float(np.median(r["adx"][42:]))
        assert run("adx", {"closes": closes}, {"trendThreshold": t}) == self.expected(r, 200, t, 42, True)
        results = [run("dmi", {"closes": closes}, {"periodDi": p, "adxThreshold": t}) for p in (2, 14, 100)]
        assert results[0] == results[1] == results[2] == self.expected(r, 200, t, 42, False)

    @pytest.mark.parametrize("strategy", ["adx", "dmi"])
    @pytest.mark.parametrize("threshold", [500.0, -3.0])
    def test_unreachable_thresholds(self, strategy, threshold):
        key = "trendThreshold" if strategy == "adx" else "adxThreshold"
        assert nonzero(run(strategy, price_bars(200, 7), {key: threshold})) == 0


class TestAroon:
    def test_checks(self):
        assert error_of("aroon", price_bars(50, 1), {"period": 1}) == (
            "Validation error: Aroon period must be between 2 and 100")
        assert error_of("aroon", price_bars(50, 1), {"period": 101}) == (
            "Validation error: Aroon period must be between 2 and 100")
        assert error_of("aroon", price_bars(13, 1)) == "Insufficient data: Insufficient data for Aroon strategy"
        assert run("aroon", price_bars(14, 1)) == [0] * 14
        inp = price_bars(50, 1)
        inp["lows"] = inp["lows"][:49]
        assert error_of("aroon", inp) == "Arrays must have equal length: Array at index 1 has length 49, expected 50"

    def test_closes_length_is_not_compared(self):
        inp = price_bars(60, 2)
        inp["highs"], inp["lows"] = inp["highs"][:50], inp["lows"][:50]
        assert len(run("aroon", inp)) == 50

    def test_fresh_high_after_a_stretch_buys(self):
        highs = [10.0] * 20 + [11.0] + [11.0] * 4
        lows = [5.0] * 25
        expected = [0] * 25
        expected[20] = 1
        assert run("aroon", {"closes": [7.0] * 25, "highs": highs, "lows": lows}) == expected
        # New highs on every bar keep Aroon Up at 100: never a rise through 70.
        rising = [10.0 + i for i in range(25)]
        assert run("aroon", {"closes": [7.0] * 25, "highs": rising, "lows": lows}) == [0] * 25

    @pytest.mark.parametrize("extra_low, sell_bar", [(None, 19), (90.0, 25)])
    def test_long_stretch_without_a_new_low_sells(self, extra_low, sell_bar):
        lows = [100.0 - i for i in range(10)] + [95.0] * 20
        if extra_low is not None:
            lows[15] = extra_low
        expected = [0] * 30
        expected[sell_bar] = -1
        assert run("aroon", {"closes": [100.0] * 30, "highs": [120.0] * 30, "lows": lows}) == expected

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"period": 5, "overbought": 30, "oversold": 70}])
    def test_rule_against_indicator(self, seed, config):
        inp = price_bars(200, seed)
        period = config.get("period", 14)
        r = velmora.aroon(inp["highs"], inp["lows"], {"period": period})
        ob, os_ = config.get("overbought", 70.0), config.get("oversold", 30.0)
        expected = [0 if i < period else 1 if up_through(r["up"], i, ob) else -1 if down_through(r["down"], i, os_)
                    else 0 for i in range(200)]
        assert run("aroon", inp, config) == expected
        assert nonzero(expected) > 0

    def test_overbought_100_never_buys(self):
        assert 1 not in run("aroon", price_bars(200, 4), {"overbought": 100})


class TestMovingAverageCrossovers:
    @pytest.mark.parametrize(
        "strategy, config, message",
        [
            ("ma_crossover", {"fastPeriod": 1}, "Fast MA period must be between 2 and 100"),
            ("ma_crossover", {"fastPeriod": 101, "slowPeriod": 0}, "Fast MA period must be between 2 and 100"),
            ("ma_crossover", {"slowPeriod": 201}, "Slow MA period must be between 2 and 200"),
            ("alma_crossover", {"fastPeriod": 1}, "ALMA fast period must be between 2 and 100"),
            ("alma_crossover", {"slowPeriod": 1}, "ALMA slow period must be between 2 and 200"),
            ("dual_kama_crossover", {"fastPeriod": 1}, "KAMA periods must be between 2 and 200"),
            ("dual_kama_crossover", {"slowPeriod": 201}, "KAMA periods must be between 2 and 200"),
            ("dual_kama_crossover", {"fastPeriod": 20, "slowPeriod": 20}, "fast_period must be less than slow_period"),
        ],
    )
    def test_parameter_checks(self, strategy, config, message):
        assert error_of(strategy, price_bars(300, 1), config) == "Validation error: " + message

    @pytest.mark.parametrize(
        "strategy, ok, short, text",
        [
            ("ma_crossover", 20, 19, "MA Crossover"),
            ("alma_crossover", 21, 20, "ALMA Crossover"),
            ("dual_kama_crossover", 21, 20, "Dual KAMA Crossover"),
        ],
    )
    def test_data_lengths(self, strategy, ok, short, text):
        closes = price_bars(ok, 2)["closes"]
        assert run(strategy, {"closes": closes}) == [0] * ok
        assert error_of(strategy, {"closes": closes[:short]}) == f"Insufficient data: Insufficient data for {text} strategy"

    def test_ma_crossing_on_hand_built_closes(self):
        # fast = SMA(2), slow = SMA(3): the averages of the last bars decide.
        closes = [5.0, 5.0, 5.0, 5.0, 8.0, 2.0, 2.0, 2.0, 5.0, 5.0]
        fast = velmora.sma(closes, 2).tolist()
        slow = velmora.sma(closes, 3).tolist()
        expected = crossing_rule(fast, slow, 10, 3)
        assert expected == [0, 0, 0, 0, 1, 0, -1, 0, 1, 0]
        assert run("ma_crossover", {"closes": closes}, {"fastPeriod": 2, "slowPeriod": 3}) == expected

    def test_touching_without_passing_gives_nothing(self):
        # The fast average returns to equal the slow one and stays there.
        closes = [5.0, 5.0, 5.0, 5.0, 5.0, 5.0]
        assert run("ma_crossover", {"closes": closes}, {"fastPeriod": 2, "slowPeriod": 3}) == [0] * 6

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"fastPeriod": 30, "slowPeriod": 20}])
    def test_ma_against_indicator(self, seed, config):
        closes = price_bars(250, seed)["closes"]
        fp, sp = config.get("fastPeriod", 5), config.get("slowPeriod", 20)
        expected = crossing_rule(velmora.sma(closes, fp).tolist(), velmora.sma(closes, sp).tolist(), 250, sp)
        assert run("ma_crossover", {"closes": closes}, config) == expected
        assert nonzero(expected) > 0

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"fastPeriod": 4, "slowPeriod": 12, "offset": 5.0}])
    def test_alma_against_indicator(self, seed, config):
        closes = price_bars(250, seed)["closes"]
        fp, sp, off = config.get("fastPeriod", 9), config.get("slowPeriod", 21), config.get("offset", 0.85)
        fast = velmora.alma(closes, {"period": fp, "offset": off, "sigma": 6.0}).tolist()
        slow = velmora.alma(closes, {"period": sp, "offset": off, "sigma": 6.0}).tolist()
        expected = crossing_rule(fast, slow, 250, sp)
        assert run("alma_crossover", {"closes": closes}, config) == expected
        assert nonzero(expected) > 0

    @staticmethod
    def dual_kama_expected(fast, slow, n, slow_period):
        out, side = [0] * n, None
        for i in range(slow_period + 1, n):
            f, s = fast[i], slow[i]
            if math.isnan(f) or math.isnan(s):
                continue
            tol = max(abs(f), abs(s), 1.0) * 1e-9
            if f > s + tol:
                out[i] = 1 if side == "below" else 0
                side = "above"
            elif f < s - tol:
                out[i] = -1 if side == "above" else 0
                side = "below"
        return out

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"fastPeriod": 3, "slowPeriod": 9}])
    def test_dual_kama_against_indicator(self, seed, config):
        closes = price_bars(250, seed)["closes"]
        fp, sp = config.get("fastPeriod", 5), config.get("slowPeriod", 20)
        fast = velmora.kama(closes, {"period": fp}).tolist()
        slow = velmora.kama(closes, {"period": sp}).tolist()
        expected = self.dual_kama_expected(fast, slow, 250, sp)
        assert run("dual_kama_crossover", {"closes": closes}, config) == expected
        assert 1 in expected and -1 in expected

    def test_dual_kama_first_side_only_sets_the_regime(self):
        rising = [float(i) for i in range(1, 41)]
        assert run("dual_kama_crossover", {"closes": rising}) == [0] * 40
        # Up, then down, then up: the first change below sells, the return buys.
        closes = rising + [40.0 - 2 * i for i in range(1, 21)] + [2.0 + 3 * i for i in range(1, 21)]
        out = run("dual_kama_crossover", {"closes": closes})
        assert [s for s in out if s != 0] == [-1, 1]
        assert out.index(-1) > 40 and out.index(1) > 60

    def test_dual_kama_band_keeps_the_regime(self):
        # Constant closes: both averages equal, inside the band on every bar.
        assert run("dual_kama_crossover", {"closes": [7.0] * 60}) == [0] * 60


class TestSmaVwapCrossover:
    @pytest.mark.parametrize(
        "config, message",
        [
            ({"smaPeriod": 1}, "Validation error: SMA period must be between 2 and 100"),
            ({"smaPeriod": 1, "vwapPeriod": 201}, "Validation error: SMA period must be between 2 and 100"),
            ({"vwapPeriod": 201}, "Validation error: VWAP period must be between 2 and 200"),
            ({"vwapPeriod": 4294967295}, "Validation error: VWAP period must be between 2 and 200"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of("sma_vwap_crossover", bars(100, 1, volumes=VOLUMES), config) == message

    def test_data_lengths(self):
        inp = bars(14, 2, volumes=VOLUMES)
        assert run("sma_vwap_crossover", inp) == [0] * 14
        short = "Insufficient data: Insufficient data for SMA-VWAP crossover strategy"
        assert error_of("sma_vwap_crossover", {k: v[:13] for k, v in inp.items()}) == short
        inp2 = bars(40, 2, volumes=VOLUMES)
        inp2["highs"] = inp2["highs"][:13]
        assert error_of("sma_vwap_crossover", inp2) == short

    @pytest.mark.parametrize("key", ["highs", "lows", "volumes"])
    def test_unequal_lengths_fail(self, key):
        inp = bars(40, 3, volumes=VOLUMES)
        inp[key] = inp[key] + [1.0]
        assert error_of("sma_vwap_crossover", inp) == "Validation error: All input arrays must have equal length"

    @staticmethod
    def expected(inp, config):
        sp, vp = config.get("smaPeriod", 3), config.get("vwapPeriod", 14)
        closes = inp["closes"]
        highs, lows, vols = (inp.get(k, closes) for k in ("highs", "lows", "volumes"))
        vcfg = {"period": vp, "price_source": config.get("priceSource", "hlc3"),
                "anchored": config.get("anchored", True), "session_length": config.get("sessionLength", 1440)}
        vwap = velmora.vwap(highs, lows, closes, vols, vcfg).tolist()
        return crossing_rule(velmora.sma(closes, sp).tolist(), vwap, len(closes), max(sp, vp))

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config",
        [
            {},
            {"sessionLength": 0},
            {"anchored": False, "vwapPeriod": 5},
            {"sessionLength": 30, "priceSource": "HLC3", "smaPeriod": 4},
        ],
    )
    def test_rule_against_indicators(self, seed, config):
        inp = bars(200, seed, volumes=VOLUMES)
        expected = self.expected(inp, config)
        assert run("sma_vwap_crossover", inp, config) == expected
        assert nonzero(expected) > 0

    def test_closes_alone(self):
        closes = price_bars(120, 5)["closes"]
        expected = self.expected({"closes": closes}, {})
        assert run("sma_vwap_crossover", {"closes": closes}) == expected
        assert nonzero(expected) > 0

    def test_price_source_text_is_exact(self):
        inp = bars(150, 6, volumes=VOLUMES)
        rolling = {"anchored": False, "vwapPeriod": 5}
        upper = run("sma_vwap_crossover", inp, {**rolling, "priceSource": "HLC3"})
        assert upper == run("sma_vwap_crossover", inp, {**rolling, "priceSource": "close"})
        assert upper == run("sma_vwap_crossover", inp, {**rolling, "priceSource": ""})
        assert upper != run("sma_vwap_crossover", inp, rolling)

    def test_zero_volume_makes_the_vwap_zero(self):
        # SMA(2): 4.5, 3.5, 2.5, 2 from bar 1; two-bar rolling VWAP: 5, 4.5, 3.5, 3, then 0 over zero volumes,
        # so the positive SMA lies above it on bar 4.
        inp = {"closes": [5.0, 4.0, 3.0, 2.0, 2.0], "volumes": [1.0, 1.0, 1.0, 0.0, 0.0]}
        out = run("sma_vwap_crossover", inp, {"smaPeriod": 2, "vwapPeriod": 2, "anchored": False})
        assert out == [0, 0, 0, -1, 1]


class TestKama:
    @pytest.mark.parametrize(
        "strategy, config, message",
        [
            ("kama_slope", {"period": 1}, "KAMA period must be between 2 and 200"),
            ("kama_slope", {"period": 201}, "KAMA period must be between 2 and 200"),
            ("kama_slope", {"consecutiveBars": 0}, "consecutive_bars must be between 1 and 50"),
            ("kama_slope", {"consecutiveBars": 51}, "consecutive_bars must be between 1 and 50"),
            ("kama_trend", {"period": 1}, "KAMA period must be between 2 and 200"),
            ("kama_trend", {"erThreshold": 1.5}, "ER threshold must be between 0 and 1"),
            ("kama_trend", {"erThreshold": -0.01}, "ER threshold must be between 0 and 1"),
        ],
    )
    def test_parameter_checks(self, strategy, config, message):
        assert error_of(strategy, price_bars(100, 1), config) == "Validation error: " + message

    def test_data_lengths(self):
        closes = price_bars(14, 2)["closes"]
        assert len(run("kama_slope", {"closes": closes})) == 14
        assert error_of("kama_slope", {"closes": closes[:13]}) == (
            "Insufficient data: Insufficient data for KAMA Slope strategy")
        assert run("kama_trend", {"closes": closes[:11]}) == [0] * 11
        assert error_of("kama_trend", {"closes": closes[:10]}) == (
            "Insufficient data: Insufficient data for KAMA Trend strategy")

    @staticmethod
    def slope_expected(kama, needed):
        n = len(kama)
        out, up, down = [0] * n, 0, 0
        for i in range(n - 1):
            a, b = kama[i], kama[i + 1]
            if math.isnan(a) or math.isnan(b) or b == a:
                up = down = 0
            elif b > a:
                up, down = up + 1, 0
                if up == needed:
                    out[i + 1] = 1
            else:
                up, down = 0, down + 1
                if down == needed:
                    out[i + 1] = -1
        return out

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"period": 5, "consecutiveBars": 1}, {"consecutiveBars": 6}])
    def test_slope_against_indicator(self, seed, config):
        closes = price_bars(300, seed)["closes"]
        kama = velmora.kama(closes, {"period": config.get("period", 10)}).tolist()
        expected = self.slope_expected(kama, config.get("consecutiveBars", 3))
        assert run("kama_slope", {"closes": closes}, config) == expected
        assert 1 in expected and -1 in expected

    def test_slope_fires_once_per_run(self):
        closes = [float(i) for i in range(1, 31)]
        expected = [0] * 30
        expected[13] = 1  # period 10 + 3 consecutive rising bars
        assert run("kama_slope", {"closes": closes}) == expected
        expected = [0] * 30
        expected[11] = 1
        assert run("kama_slope", {"closes": closes}, {"consecutiveBars": 1}) == expected

    def test_flat_bar_restarts_the_count(self):
        # A close equal to the previous KAMA holds the KAMA exactly: the flat bar 20 breaks the rising
        # run, and a new one reaches 3 bars on bar 23.
        closes = [float(i) for i in range(1, 21)]
        closes.append(velmora.kama(closes, {"period": 10})[19])
        closes += [30.0, 31.0, 32.0, 33.0]
        kama = velmora.kama(closes, {"period": 10}).tolist()
        assert kama[20] == kama[19]
        expected = [0] * 25
        expected[13] = expected[23] = 1
        assert run("kama_slope", {"closes": closes}) == expected

    def test_slope_of_a_flat_average_is_neither_way(self):
        # Constant closes keep the average constant: no rise or fall to count.
        assert run("kama_slope", {"closes": [5.0] * 60}) == [0] * 60

    @staticmethod
    def trend_expected(closes, kama, er, period, threshold):
        out = []
        for i in range(len(closes)):
            if i <= period or math.isnan(kama[i - 1]) or math.isnan(kama[i]) or not (er[i] >= threshold):
                out.append(0)
            else:
                out.append(1 if up_over(closes, kama, i) else -1 if down_under(closes, kama, i) else 0)
        return out

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"erThreshold": 0}, {"period": 4, "erThreshold": 0.1}])
    def test_trend_against_indicators(self, seed, config):
        closes = price_bars(300, seed)["closes"]
        period = config.get("period", 10)
        kama = velmora.kama(closes, {"period": period}).tolist()
        er = velmora.kaufman_efficiency_ratio(closes, period).tolist()
        expected = self.trend_expected(closes, kama, er, period, config.get("erThreshold", 0.3))
        assert run("kama_trend", {"closes": closes}, config) == expected
        assert nonzero(expected) > 0

    def test_gate_of_one_needs_a_perfectly_efficient_bar(self):
        closes = price_bars(300, 4)["closes"]
        assert nonzero(run("kama_trend", {"closes": closes}, {"erThreshold": 1})) == 0


class TestHma:
    @pytest.mark.parametrize(
        "strategy, config, message",
        [
            ("hma_trend", {"period": 1}, "HMA period must be between 2 and 200"),
            ("hma_trend", {"period": 201}, "HMA period must be between 2 and 200"),
            ("alma_hma_divergence", {"fastPeriod": 51}, "ALMA fast period must be between 2 and 50"),
            ("alma_hma_divergence", {"slowPeriod": 101}, "HMA slow period must be between 2 and 100"),
            ("alma_hma_divergence", {"offset": 1.01}, "ALMA offset must be between 0 and 1"),
            ("alma_hma_divergence", {"offset": -0.5}, "ALMA offset must be between 0 and 1"),
            ("alma_hma_divergence", {"divergenceThreshold": 0}, "Divergence threshold must be positive"),
        ],
    )
    def test_parameter_checks(self, strategy, config, message):
        assert error_of(strategy, price_bars(100, 1), config) == "Validation error: " + message

    def test_data_lengths(self):
        closes = price_bars(22, 2)["closes"]
        assert run("hma_trend", {"closes": closes}) == [0] * 22
        assert error_of("hma_trend", {"closes": closes[:21]}) == (
            "Insufficient data: Insufficient data for HMA Trend strategy")
        assert run("alma_hma_divergence", {"closes": closes[:21]}) == [0] * 21
        assert error_of("alma_hma_divergence", {"closes": closes[:20]}) == (
            "Insufficient data: Insufficient data for ALMA HMA Divergence strategy")

    def test_hma_trend_on_a_line(self):
        closes = [float(i) for i in range(1, 101)]
        assert run("hma_trend", {"closes": closes}, {"period": 4}) == [0] * 5 + [1] * 95
        assert run("hma_trend", {"closes": closes[::-1]}, {"period": 4}) == [0] * 5 + [-1] * 95
        assert run("hma_trend", {"closes": [3.0] * 50}) == [0] * 50

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("period", [4, 21])
    def test_hma_trend_against_indicator(self, seed, period):
        closes = price_bars(200, seed)["closes"]
        h = velmora.hma(closes, period).tolist()
        expected = [0 if i < period else 1 if h[i] > h[i - 1] else -1 if h[i] < h[i - 1] else 0 for i in range(200)]
        assert run("hma_trend", {"closes": closes}, {"period": period}) == expected

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config", [{}, {"fastPeriod": 40, "slowPeriod": 20, "offset": 1.0, "divergenceThreshold": 1.5}]
    )
    def test_divergence_against_indicators(self, seed, config):
        closes = price_bars(200, seed)["closes"]
        fp, sp = config.get("fastPeriod", 9), config.get("slowPeriod", 21)
        t = config.get("divergenceThreshold", 0.01)
        a = velmora.alma(closes, {"period": fp, "offset": config.get("offset", 0.85), "sigma": 6.0})
        h = velmora.hma(closes, sp)
        d = (a - h).tolist()
        expected = [0 if i < sp else 1 if d[i] > t else -1 if d[i] < -t else 0 for i in range(200)]
        assert run("alma_hma_divergence", {"closes": closes}, config) == expected
        assert 1 in expected and -1 in expected

    def test_divergence_equal_to_the_threshold_gives_nothing(self):
        # Constant closes: ALMA and HMA both equal the close, d = 0, any positive threshold gives 0.
        assert run("alma_hma_divergence", {"closes": [5.0] * 40}) == [0] * 40


class TestMacd:
    @pytest.mark.parametrize("strategy", ["macd", "macd_crossover"])
    @pytest.mark.parametrize(
        "config, message",
        [
            ({"fastPeriod": 101, "slowPeriod": 0}, "MACD fast period must be between 2 and 100"),
            ({"slowPeriod": 201}, "MACD slow period must be between 2 and 200"),
            ({"signalPeriod": 1}, "MACD signal period must be between 2 and 50"),
            ({"signalPeriod": 51}, "MACD signal period must be between 2 and 50"),
        ],
    )
    def test_macd_parameter_checks(self, strategy, config, message):
        assert error_of(strategy, price_bars(100, 1), config) == "Validation error: " + message

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"fastPeriod": 1}, "APO fast period must be between 2 and 100"),
            ({"slowPeriod": 201}, "APO slow period must be between 2 and 200"),
        ],
    )
    def test_apo_parameter_checks(self, config, message):
        assert error_of("absolute_price_oscillator", price_bars(100, 1), config) == "Validation error: " + message

    @pytest.mark.parametrize(
        "strategy, ok, text",
        [("macd", 35, "MACD"), ("macd_crossover", 35, "MACD Crossover"),
         ("absolute_price_oscillator", 20, "Absolute Price Oscillator")],
    )
    def test_data_lengths(self, strategy, ok, text):
        closes = price_bars(ok, 2)["closes"]
        assert run(strategy, {"closes": closes}) == [0] * ok
        assert error_of(strategy, {"closes": closes[:-1]}) == f"Insufficient data: Insufficient data for {text} strategy"

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"fastPeriod": 30, "slowPeriod": 20, "signalPeriod": 4}])
    def test_macd_against_indicator(self, seed, config):
        closes = price_bars(300, seed)["closes"]
        full = {"fastPeriod": 12, "slowPeriod": 26, "signalPeriod": 9, **config}
        r = velmora.macd(closes, {"fast_period": full["fastPeriod"], "slow_period": full["slowPeriod"],
                                  "signal_period": full["signalPeriod"]})
        expected = crossing_rule(r["macd"].tolist(), r["signal"].tolist(), 300,
                                 full["slowPeriod"] + full["signalPeriod"])
        assert run("macd", {"closes": closes}, config) == expected
        assert run("macd_crossover", {"closes": closes}, config) == expected
        assert 1 in expected and -1 in expected

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"fastPeriod": 30, "slowPeriod": 20}])
    def test_apo_against_indicator(self, seed, config):
        closes = price_bars(300, seed)["closes"]
        fp, sp = config.get("fastPeriod", 10), config.get("slowPeriod", 20)
        apo = velmora.absolute_price_oscillator(closes, fp, sp).tolist()
        expected = level_rule(apo, 0.0, 300, sp)
        assert run("absolute_price_oscillator", {"closes": closes}, config) == expected
        assert 1 in expected and -1 in expected


class TestKdj:
    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 4}, "KDJ period must be between 5 and 100"),
            ({"period": 101}, "KDJ period must be between 5 and 100"),
            ({"period1": 21}, "KDJ period1 must be between 2 and 20"),
            ({"period1": 1}, "KDJ period1 must be between 2 and 20"),
            ({"period2": 1}, "KDJ period2 must be between 2 and 20"),
            ({"period2": 21}, "KDJ period2 must be between 2 and 20"),
            ({"oversold": 80, "overbought": 80}, "KDJ oversold must be less than overbought"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of("kdj", price_bars(100, 1), config) == "Validation error: " + message

    def test_data_lengths(self):
        inp = price_bars(17, 2)
        assert run("kdj", inp) == [0] * 17
        assert error_of("kdj", {k: v[:16] for k, v in inp.items()}) == (
            "Insufficient data: Insufficient data for KDJ strategy")

    @pytest.mark.parametrize("key", ["highs", "lows"])
    def test_unequal_lengths_fail(self, key):
        inp = price_bars(60, 3)
        inp[key] = inp[key][:59]
        assert error_of("kdj", inp) == "Validation error: All input arrays must have equal length"

    @staticmethod
    def expected(inp, config):
        p, p1 = config.get("period", 14), config.get("period1", 3)
        closes = inp["closes"]
        r = velmora.stochastic_oscillator(inp.get("highs", closes), inp.get("lows", closes), closes,
                                          {"k_period": p, "d_period": p1})
        j = (3.0 * r["k"] - 2.0 * r["d"]).tolist()
        os_, ob = config.get("oversold", 20.0), config.get("overbought", 80.0)
        return [0 if i < p + p1 else 1 if up_through(j, i, os_) else -1 if down_through(j, i, ob) else 0
                for i in range(len(closes))]

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"period": 5, "period1": 2, "oversold": -10, "overbought": 150}])
    def test_rule_against_indicator(self, seed, config):
        inp = price_bars(200, seed)
        expected = self.expected(inp, config)
        assert run("kdj", inp, config) == expected
        assert 1 in expected and -1 in expected

    def test_period2_only_validates_and_closes_stand_in(self):
        inp = price_bars(200, 4)
        assert run("kdj", inp, {"period2": 20}) == run("kdj", inp, {"period2": 3}) == run("kdj", inp)
        closes = {"closes": inp["closes"]}
        assert run("kdj", closes) == self.expected(closes, {})


class TestLarsson:
    def test_lengths(self):
        inp = price_bars(30, 1)
        assert run("larsson", inp) == [0] * 30
        assert error_of("larsson", {k: v[:29] for k, v in inp.items()}) == (
            "Insufficient data: Insufficient data for Larsson strategy (need at least 30 bars)")
        for n in (50, 10):
            short = price_bars(n, 1)
            short["lows"] = short["lows"][:-1]
            assert error_of("larsson", short) == "Validation error: All input arrays must have equal length"
        short = price_bars(50, 1)
        short["highs"] = short["highs"] + [1.0]
        assert error_of("larsson", short) == "Validation error: All input arrays must have equal length"

    @staticmethod
    def consolidating(highs, lows, closes, i, lookback, threshold):
        if lookback < 0 or i < lookback:
            return False
        hi, lo = -math.inf, math.inf
        for j in range(i - lookback + 1, i + 1):
            hi = max(hi, highs[j]) if not math.isnan(highs[j]) else hi
            lo = min(lo, lows[j]) if not math.isnan(lows[j]) else lo
        with np.errstate(all="ignore"):
            ratio = np.float64(hi - lo) / np.float64(closes[i])
        return bool(ratio <= threshold)

    def expected(self, inp, config):
        closes = inp["closes"]
        highs, lows = inp.get("highs", closes), inp.get("lows", closes)
        state = velmora.larsson(highs, lows)["signal"].tolist()
        on = config.get("useConsolidatingFilter", 1) > 0
        lookback = config.get("consolidatingLookback", 10)
        threshold = config.get("consolidatingThresholdPct", 0.02)
        offset = config.get("signalOffset", 0)
        n = len(closes)
        out = []
        for i in range(n):
            if i < 30 or (on and self.consolidating(highs, lows, closes, i, lookback, threshold)):
                out.append(0)
                continue
            s = state[min(max(i + offset, 0), n - 1)]
            out.append(1 if s == 1 else -1 if s == 2 else 0)
        return out

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config",
        [
            {},
            {"useConsolidatingFilter": 0},
            {"useConsolidatingFilter": -5, "signalOffset": -2},
            {"useConsolidatingFilter": 7, "consolidatingLookback": 5, "consolidatingThresholdPct": 0.05},
            {"signalOffset": -5},
            {"consolidatingLookback": 40, "consolidatingThresholdPct": 0.2},
            {"consolidatingLookback": -1},
        ],
    )
    def test_rule_against_indicator(self, seed, config):
        inp = price_bars(200, seed)
        expected = self.expected(inp, config)
        assert run("larsson", inp, config) == expected
        assert nonzero(expected) > 0

    def test_filter_settings_on_their_limits(self):
        inp = price_bars(200, 3)
        unfiltered = run("larsson", inp, {"useConsolidatingFilter": 0})
        assert nonzero(unfiltered) > 0
        # A filter setting of 0 is off, whatever the threshold.
        assert run("larsson", inp, {"useConsolidatingFilter": 0, "consolidatingThresholdPct": 0.5}) == unfiltered
        # A window of 0 bars has no range at all and counts as consolidating.
        config = {"consolidatingLookback": 0}
        assert run("larsson", inp, config) == self.expected(inp, config) == [0] * 200

    def test_filter_silences_tight_ranges(self):
        inp = price_bars(200, 3)
        unfiltered = run("larsson", inp, {"useConsolidatingFilter": 0})
        filtered = run("larsson", inp, {"consolidatingThresholdPct": 0.06})
        assert nonzero(filtered) < nonzero(unfiltered)
        assert all(f in (0, u) for f, u in zip(filtered, unfiltered))

    def test_empty_window_filters_every_bar(self):
        assert run("larsson", price_bars(120, 4), {"consolidatingLookback": 0}) == [0] * 120

    def test_offset_clamps_to_the_first_bar(self):
        inp = price_bars(150, 5)
        state = velmora.larsson(inp["highs"], inp["lows"])["signal"].tolist()
        early = run("larsson", inp, {"useConsolidatingFilter": 0, "signalOffset": -100})
        assert early[:100] == [0] * 100
        assert early[100:] == [1 if s == 1 else -1 if s == 2 else 0 for s in state[:50]]
        assert nonzero(early) > 0


class TestLinearRegression:
    @pytest.mark.parametrize(
        "strategy, config, message",
        [
            ("lin_reg_channel", {"period": 201}, "Linear Regression Channel period must be between 2 and 200"),
            ("lin_reg_channel", {"period": 1}, "Linear Regression Channel period must be between 2 and 200"),
            ("lin_reg_slope", {"period": 101}, "LinReg period must be between 2 and 100"),
            ("lin_reg_slope", {"slopePeriod": 0}, "Slope period must be between 1 and 50"),
            ("lin_reg_slope", {"slopePeriod": 51}, "Slope period must be between 1 and 50"),
            ("lin_reg_slope", {"periodAdx": 1}, "ADX period must be between 2 and 100"),
        ],
    )
    def test_parameter_checks(self, strategy, config, message):
        assert error_of(strategy, price_bars(300, 1), config) == "Validation error: " + message

    def test_data_lengths(self):
        closes = price_bars(42, 2)["closes"]
        assert run("lin_reg_channel", {"closes": closes[:20]}) == [0] * 20
        assert error_of("lin_reg_channel", {"closes": closes[:19]}) == (
            "Insufficient data: Insufficient data for Linear Regression Channel strategy")
        assert run("lin_reg_slope", {"closes": closes}) == [0] * 42
        assert error_of("lin_reg_slope", {"closes": closes[:41]}) == (
            "Insufficient data: Insufficient data for Linear Regression Slope strategy")
        assert len(run("lin_reg_channel", price_bars(200, 2), {"period": 150})) == 200

    def test_slope_lengths_come_from_the_adx(self):
        inp = price_bars(80, 3)
        assert error_of("lin_reg_slope", {"closes": inp["closes"], "highs": inp["highs"][:79]}) == (
            "Arrays must have equal length: Array at index 1 has length 80, expected 79")

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("offset, read_at", [(0.0, 0), (-1.5, 0), (1.9, 1), (2.0, 2), (30.0, 30)])
    def test_channel_against_indicator(self, seed, offset, read_at):
        closes = price_bars(200, seed)["closes"]
        lr = velmora.linreg(closes, {"period": 10, "offset": read_at}).tolist()
        expected = crossing_rule(closes, lr, 200, 9)
        assert run("lin_reg_channel", {"closes": closes}, {"period": 10, "offset": offset}) == expected
        assert nonzero(expected) > 0

    @staticmethod
    def slope_expected(inp, period, slope_period, period_adx, threshold):
        closes = inp["closes"]
        lr = velmora.linreg(closes, {"period": period, "offset": 0}).tolist()
        adx = velmora.adx(inp.get("highs", closes), inp.get("lows", closes), closes, {"period": period_adx})["adx"]
        warm = max(slope_period + period, 3 * period_adx)
        out = []
        for i in range(len(closes)):
            s = lr[i] - lr[i - slope_period] if i >= warm else 0.0
            ok = i >= warm and adx[i] > threshold
            out.append(0 if not ok else 1 if s > 0 else -1 if s < 0 else 0)
        return out

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"period": 5, "slopePeriod": 1, "periodAdx": 5, "adxThreshold": 20}])
    def test_slope_against_indicators(self, seed, config):
        inp = price_bars(300, seed)
        full = {"period": 20, "slopePeriod": 10, "periodAdx": 14, "adxThreshold": 25.0, **config}
        expected = self.slope_expected(inp, *full.values())
        assert run("lin_reg_slope", inp, config) == expected
        assert 1 in expected and -1 in expected

    def test_slope_on_a_line_and_a_constant(self):
        rising = [100.0 + 2 * i for i in range(80)]
        out = run("lin_reg_slope", {"closes": rising, "highs": [c + 1 for c in rising],
                                    "lows": [c - 1 for c in rising]})
        assert out == [0] * 42 + [1] * 38
        assert run("lin_reg_slope", {"closes": [5.0] * 80}) == [0] * 80


class TestChandeForecastOscillator:
    def test_checks(self):
        assert error_of("chande_forecast_oscillator", price_bars(50, 1), {"period": 1}) == (
            "Validation error: CFO period must be between 2 and 100")
        assert len(run("chande_forecast_oscillator", price_bars(150, 1), {"period": 100})) == 150
        closes = price_bars(20, 1)["closes"]
        assert error_of("chande_forecast_oscillator", {"closes": closes[:13]}) == (
            "Insufficient data: Insufficient data for Chande Forecast Oscillator strategy")
        assert run("chande_forecast_oscillator", {"closes": closes[:14]}) == [0] * 14

    @staticmethod
    def oscillator(closes, period):
        """The rolling forecast with sums kept in the strategy's order."""
        n = len(closes)
        sy = sx = sxx = sxy = 0.0
        count = 0
        cfo = [0.0] * n
        for k in range(n):
            x, y = float(k), closes[k]
            sy += y
            sx += x
            sxx += x * x
            sxy += x * y
            count += 1
            forecast = y
            if count >= 2:
                c = float(count)
                d = c * sxx - sx * sx
                if abs(d) > 1e-10:
                    slope = (c * sxy - sy * sx) / d
                    forecast = (sy - slope * sx) / c + slope * x
            if y != 0.0:
                cfo[k] = (y - forecast) / y * 100.0
            if count > period:
                ox, oy = float(k - period), closes[k - period]
                sy -= oy
                sx -= ox
                sxx -= ox * ox
                sxy -= ox * oy
                count -= 1
        return cfo

    def expected(self, closes, period, oversold, overbought):
        cfo = self.oscillator(closes, period)
        return [0 if m < period else 1 if down_through(cfo, m, oversold) else -1 if up_through(cfo, m, overbought)
                else 0 for m in range(len(closes))]

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config", [{"oversold": -1.5, "overbought": 1.5}, {"period": 5, "oversold": 2, "overbought": -2}]
    )
    def test_rule_against_reference(self, seed, config):
        closes = price_bars(300, seed)["closes"]
        expected = self.expected(closes, config.get("period", 14), config["oversold"], config["overbought"])
        assert run("chande_forecast_oscillator", {"closes": closes}, config) == expected
        assert 1 in expected and -1 in expected

    @pytest.mark.parametrize(
        "closes, config, expected",
        [
            # Fit through bars 3, 4, 5 (10, 10, 5): forecast 35/6, oscillator -16.67.
            ([10.0] * 5 + [5.0], {"period": 2, "oversold": -10}, [0] * 5 + [1]),
            ([10.0] * 5 + [5.0], {"period": 2, "oversold": -20}, [0] * 6),
            # Fit through bars 3, 4, 5 (10, 10, 20): forecast 55/3, oscillator 8.33.
            ([10.0] * 5 + [20.0], {"period": 2, "overbought": 5}, [0] * 5 + [-1]),
            ([10.0] * 5 + [20.0], {"period": 2, "overbought": 9}, [0] * 6),
            # A zero close keeps the oscillator at 0: a crossing of a level below 0 completes on it.
            ([10.0] * 5 + [5.0, 0.0], {"period": 2, "oversold": -30, "overbought": -10}, [0] * 5 + [0, -1]),
        ],
    )
    def test_window_of_period_plus_one_bars(self, closes, config, expected):
        assert run("chande_forecast_oscillator", {"closes": closes}, config) == expected

    def test_straight_line_gives_nothing(self):
        closes = [50.0 + 0.5 * i for i in range(100)]
        assert run("chande_forecast_oscillator", {"closes": closes}) == [0] * 100

    def test_inverted_levels_buy_first(self):
        closes = price_bars(300, 4)["closes"]
        expected = self.expected(closes, 14, 1.0, -1.0)
        assert run("chande_forecast_oscillator", {"closes": closes}, {"oversold": 1, "overbought": -1}) == expected
        assert 1 in expected


class TestPricePosition:
    def test_typical_price(self):
        inp = {"closes": [10.0, 10.0, 10.0], "highs": [12.0, 10.5, 11.0], "lows": [8.0, 9.0, 8.0]}
        # Typical prices 10, 29.5/3, 29/3.
        assert run("typical_price", inp) == [0, 1, 1]
        inp["lows"] = [9.0, 10.0, 10.0]
        assert run("typical_price", inp) == [-1, -1, -1]
        assert run("typical_price", {"closes": [3.0], "highs": [3.5], "lows": [1.0]}) == [1]

    def test_typical_price_closes_alone(self):
        closes = [1.0, 0.1, 100.0, 0.7, 3.3]
        tp = velmora.typical_price(closes, closes, closes).tolist()
        expected = [1 if c > t else -1 if c < t else 0 for c, t in zip(closes, tp)]
        assert run("typical_price", {"closes": closes}) == expected

    def test_typical_price_errors(self):
        assert error_of("typical_price", {"closes": []}) == "Validation error: Input arrays cannot be empty"
        assert error_of("typical_price", {"closes": [1.0, 2.0], "highs": [1.0, 2.0, 3.0]}) == (
            "Arrays must have equal length: Array at index 1 has length 2, expected 3")

    def test_pivot_points(self):
        highs = [12.0, 12.0, 12.0, 12.0]
        lows = [8.0, 8.0, 8.0, 8.0]
        closes = [11.0, 9.0, 10.0, 11.0]
        inp = {"closes": closes, "highs": highs, "lows": lows}
        assert run("pivot_points", inp, {"period": 2}) == [0, -1, 0, 1]
        assert run("pivot_points", inp, {"period": 4}) == [0, 0, 0, 1]
        assert error_of("pivot_points", inp, {"period": 5}) == (
            "Insufficient data: Insufficient data for Pivot Points strategy")
        # periodHigh and periodLow are read but change nothing.
        assert run("pivot_points", inp, {"period": 2, "periodHigh": 500, "periodLow": 0}) == [0, -1, 0, 1]

    def test_pivot_points_lengths(self):
        inp = {"closes": [11.0, 9.0, 10.0, 11.0, 3.0], "highs": [12.0] * 4, "lows": [8.0] * 4}
        assert run("pivot_points", inp, {"period": 2}) == [0, -1, 0, 1]
        inp = {"closes": [11.0, 9.0, 10.0], "highs": [12.0] * 4, "lows": [8.0] * 4}
        assert error_of("pivot_points", inp, {"period": 2}) == (
            "Validation error: All input arrays must have equal length")
        inp = {"closes": [11.0] * 4, "highs": [12.0] * 4, "lows": [8.0] * 3}
        assert error_of("pivot_points", inp, {"period": 2}) == (
            "Validation error: All input arrays must have equal length")

    def test_pivot_points_defaults(self):
        inp = price_bars(20, 3)
        out = run("pivot_points", inp)
        assert out[:19] == [0] * 19 and out[19] != 0
        assert error_of("pivot_points", price_bars(19, 3)) == "Insufficient data: Insufficient data for Pivot Points strategy"
        assert error_of("pivot_points", inp, {"period": 1}) == (
            "Validation error: Pivot Points period must be between 2 and 100")

    def test_fibonacci(self):
        assert run("fibonacci_retracement", {"closes": [100.0] * 60}) == [0] * 50 + [1] * 10
        assert run("fibonacci_retracement", {"closes": [0.618] * 60}) == [0] * 60
        assert run("fibonacci_retracement", {"closes": [0.5] * 60}) == [0] * 50 + [-1] * 10
        assert run("fibonacci_retracement", {"closes": [100.0] * 50}) == [0] * 50
        assert error_of("fibonacci_retracement", {"closes": [100.0] * 49}) == (
            "Insufficient data: Insufficient data for Fibonacci Retracement strategy")
        closes = [0.2, 0.5, 0.9, 0.5] * 5
        # Bars 10 .. 19 read 0.9, 0.5, 0.2, 0.5, ...: above, on, below, on the level.
        assert run("fibonacci_retracement", {"closes": closes}, {"period": 10, "fibLevel": 0.5}) == (
            [0] * 10 + [1, 0, -1, 0] * 2 + [1, 0])

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"fibLevel": 1.5}, "Fibonacci level must be between 0 and 1"),
            ({"fibLevel": -0.1}, "Fibonacci level must be between 0 and 1"),
            ({"period": 9}, "Fibonacci period must be between 10 and 200"),
            ({"period": 201, "fibLevel": 2}, "Fibonacci period must be between 10 and 200"),
        ],
    )
    def test_fibonacci_checks(self, config, message):
        assert error_of("fibonacci_retracement", {"closes": [1.0] * 60}, config) == "Validation error: " + message

    @pytest.mark.parametrize("level", [0, 1])
    def test_fibonacci_level_bounds_are_inclusive(self, level):
        assert len(run("fibonacci_retracement", {"closes": [1.0] * 60}, {"fibLevel": level})) == 60


class TestStopAndReverse:
    def test_parabolic_sar_small_inputs(self):
        assert error_of("parabolic_sar", {"closes": [1.0]}) == (
            "Insufficient data: Insufficient data for Parabolic SAR strategy")
        assert run("parabolic_sar", {"closes": [1.0, 2.0]}) == [0, 1]
        assert run("parabolic_sar", {"closes": [2.0, 1.0]}) == [0, 0]
        assert len(run("parabolic_sar", price_bars(50, 1), {"step": -1, "maxStep": 0})) == 50
        inp = price_bars(10, 1)
        inp["lows"] = inp["lows"][:9]
        assert error_of("parabolic_sar", inp) == (
            "Arrays must have equal length: Array at index 1 has length 9, expected 10")

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"step": 0.05, "maxStep": 0.3}])
    def test_parabolic_sar_against_indicator(self, seed, config):
        inp = price_bars(200, seed)
        sar = velmora.parabolic_sar(inp["highs"], inp["lows"], inp["closes"],
                                    {"step": config.get("step", 0.02), "max": config.get("maxStep", 0.02)})
        above = [c > s for c, s in zip(inp["closes"], sar["psar_result"].tolist())]
        expected = [0] + [1 if above[i] and not above[i - 1] else -1 if above[i - 1] and not above[i] else 0
                          for i in range(1, 200)]
        assert run("parabolic_sar", inp, config) == expected
        assert 1 in expected and -1 in expected

    def test_super_trend_checks(self):
        for period in (1, 101):
            assert error_of("super_trend", price_bars(50, 1), {"period": period}) == (
                "Validation error: SuperTrend period must be between 2 and 100")
        assert run("super_trend", price_bars(3, 1)) == [0, 0, 0]
        assert error_of("super_trend", price_bars(2, 1)) == "Insufficient data: Insufficient data for SuperTrend strategy"
        inp = price_bars(20, 1)
        inp["closes"] = inp["closes"][:19]
        assert error_of("super_trend", inp) == (
            "Arrays must have equal length: Array at index 2 has length 19, expected 20")

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"period": 10, "multiplier": 1.0}, {"multiplier": -2}])
    def test_super_trend_against_indicator(self, seed, config):
        inp = price_bars(200, seed)
        period = config.get("period", 3)
        d = velmora.super_trend(inp["highs"], inp["lows"], inp["closes"], period,
                                float(config.get("multiplier", 3.0)))["direction"].tolist()
        expected = [0 if i < period else 1 if (d[i - 1], d[i]) == (-1, 1) else -1 if (d[i - 1], d[i]) == (1, -1)
                    else 0 for i in range(200)]
        assert run("super_trend", inp, config) == expected
        if config.get("multiplier", 3.0) > 0:
            assert 1 in expected and -1 in expected


class TestWmaSlope:
    @pytest.mark.parametrize(
        "strategy, config, message",
        [
            ("wma_momentum", {"period": 1}, "WMA period must be between 2 and 100"),
            ("wma_momentum", {"period": 101}, "WMA period must be between 2 and 100"),
            ("wma_confirmation", {"period": 101, "threshold": 0}, "WMA period must be between 2 and 100"),
            ("wma_confirmation", {"threshold": 0}, "WMA threshold must be positive"),
            ("wma_confirmation", {"threshold": -0.5}, "WMA threshold must be positive"),
        ],
    )
    def test_parameter_checks(self, strategy, config, message):
        assert error_of(strategy, price_bars(100, 1), config) == "Validation error: " + message

    def test_momentum_lengths(self):
        rising = [float(i) for i in range(15)]
        assert run("wma_momentum", {"closes": rising}) == [0] * 14 + [1]
        assert error_of("wma_momentum", {"closes": rising[:14]}) == (
            "Insufficient data: Insufficient data for WMA Momentum strategy")

    def test_momentum_rules(self):
        rising = [float(i * i) for i in range(40)]
        assert run("wma_momentum", {"closes": rising}) == [0] * 14 + [1] * 26
        assert run("wma_momentum", {"closes": rising[::-1]}) == [0] * 14 + [-1] * 26
        assert run("wma_momentum", {"closes": [4.0] * 40}) == [0] * 40

    def test_confirmation_defaults_depend_on_a_given_config(self):
        closes = [float(i) for i in range(20)]
        # Without configuration: period 14, threshold 0.02.
        assert run("wma_confirmation", {"closes": closes}) == [0] * 14 + [1] * 6
        assert error_of("wma_confirmation", {"closes": closes}, {}) == (
            "Insufficient data: Insufficient data for WMA Confirmation strategy")
        longer = price_bars(120, 2)["closes"]
        assert run("wma_confirmation", {"closes": longer}, {}) == run(
            "wma_confirmation", {"closes": longer}, {"period": 20, "threshold": 0.001})
        assert run("wma_confirmation", {"closes": longer}, {"period": 14}) == run(
            "wma_confirmation", {"closes": longer}, {"period": 14, "threshold": 0.001})

    @pytest.mark.parametrize("threshold, expected", [(3.0, 0), (2.5, 1)])
    def test_confirmation_threshold_is_strict(self, threshold, expected):
        # Period 2: wma = (x[i-1] + 2 x[i]) / 3 changes by exactly 3 per bar.
        closes = [3.0 * i for i in range(8)]
        assert run("wma_confirmation", {"closes": closes}, {"period": 2, "threshold": threshold}) == (
            [0, 0] + [expected] * 6)
        assert run("wma_confirmation", {"closes": closes[::-1]}, {"period": 2, "threshold": threshold}) == (
            [0, 0] + [-expected] * 6)

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("period", [5, 14])
    def test_against_indicator(self, seed, period):
        closes = price_bars(200, seed)["closes"]
        w = velmora.wma(closes, period).tolist()
        momentum = [0 if i < period else 1 if w[i] > w[i - 1] else -1 if w[i] < w[i - 1] else 0 for i in range(200)]
        confirm = [0 if i < period else 1 if w[i] - w[i - 1] > 0.5 else -1 if w[i] - w[i - 1] < -0.5 else 0
                   for i in range(200)]
        assert run("wma_momentum", {"closes": closes}, {"period": period}) == momentum
        assert run("wma_confirmation", {"closes": closes}, {"period": period, "threshold": 0.5}) == confirm
        assert 0 in confirm[period:] and 1 in confirm and -1 in confirm


class TestIndicatorCrossings:
    @pytest.mark.parametrize(
        "strategy, config, message",
        [
            ("vwma", {"period": 1}, "Validation error: VWMA period must be between 2 and 200"),
            ("vwma", {"period": 201}, "Validation error: VWMA period must be between 2 and 200"),
            ("vortex", {"period": 101}, "Validation error: Vortex period must be between 2 and 100"),
            ("vortex", {"period": 1}, "Validation error: Vortex period must be between 2 and 100"),
        ],
    )
    def test_parameter_checks(self, strategy, config, message):
        assert error_of(strategy, price_bars(300, 1), config) == message

    def test_data_lengths(self):
        assert run("vwma", price_bars(20, 1)) == [0] * 20
        assert run("vwma", price_bars(200, 1), {"period": 200}) == [0] * 200
        assert error_of("vwma", price_bars(19, 1)) == "Insufficient data: Insufficient data for VWMA strategy"
        assert error_of("vortex", price_bars(13, 1)) == "Insufficient data: Insufficient data for Vortex strategy"

    def test_indicator_errors(self):
        inp = bars(40, 2, volumes=VOLUMES)
        inp["volumes"] = inp["volumes"][:39]
        assert error_of("vwma", inp) == "Arrays must have equal length: Array at index 1 has length 39, expected 40"
        inp = price_bars(40, 2)
        assert error_of("vortex", {"closes": inp["closes"], "highs": []}) == "Arrays cannot be empty"
        assert error_of("vortex", {"closes": inp["closes"], "lows": inp["lows"][:39]}) == (
            "Arrays must have equal length: Array at index 1 has length 39, expected 40")

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("period", [5, 20])
    def test_vwma_against_indicator(self, seed, period):
        inp = bars(200, seed, volumes=VOLUMES)
        avg = velmora.vwma(inp["closes"], inp["volumes"], period).tolist()
        expected = crossing_rule(inp["closes"], avg, 200, period)
        assert run("vwma", inp, {"period": period}) == expected
        assert 1 in expected and -1 in expected
        alone = velmora.vwma(inp["closes"], inp["closes"], period).tolist()
        assert run("vwma", {"closes": inp["closes"]}, {"period": period}) == crossing_rule(
            inp["closes"], alone, 200, period)

    def test_vwma_touch_then_cross(self):
        # Period 2, equal volumes: avg = mean of the last two closes.
        closes = [4.0, 4.0, 4.0, 6.0, 6.0, 2.0]
        assert run("vwma", {"closes": closes, "volumes": [1.0] * 6}, {"period": 2}) == [0, 0, 0, 1, 0, -1]

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("period", [5, 14])
    def test_vortex_against_indicator(self, seed, period):
        inp = price_bars(200, seed)
        r = velmora.vortex(inp["highs"], inp["lows"], inp["closes"], period)
        expected = crossing_rule(r["plus"].tolist(), r["minus"].tolist(), 200, period)
        assert run("vortex", inp, {"period": period}) == expected
        assert 1 in expected and -1 in expected

    @pytest.mark.parametrize(
        "values, expected", [([-0.5, 0.0, 0.5], [0, 0, 1]), ([0.5, 0.0, -0.5], [0, 0, -1]), ([0.5, -0.5, 0.5], [0, -1, 1])]
    )
    def test_balance_of_power_zero_crossings(self, values, expected):
        # Range 1 per bar: bop = close - open.
        opens = [1.0] * 3
        inp = {"opens": opens, "closes": [1.0 + v for v in values], "highs": [2.0] * 3, "lows": [1.0] * 3}
        assert velmora.balance_of_power(opens, inp["highs"], inp["lows"], inp["closes"]).tolist() == values
        assert run("balance_of_power", inp) == expected

    def test_balance_of_power_inputs(self):
        assert run("balance_of_power", price_bars(30, 1)) == [0] * 30
        assert error_of("balance_of_power", {"closes": []}) == "Validation error: Input arrays cannot be empty"
        assert error_of("balance_of_power", {"closes": [1.0], "opens": []}) == (
            "Validation error: Input arrays cannot be empty")
        inp = price_bars(30, 1, opens=True)
        inp["lows"] = inp["lows"][:29]
        assert error_of("balance_of_power", inp) == (
            "Arrays must have equal length: Array at index 2 has length 29, expected 30")
        inp = price_bars(100, 2, opens=True)
        base = run("balance_of_power", inp)
        assert nonzero(base) > 0
        assert run("balance_of_power", inp, {"period": 0}) == run("balance_of_power", inp, {"period": 1000}) == base


# ---------------------------------------------------------------------------
# Levels placed exactly on the readings they are compared with, and the first
# bar that may signal


class TestLevelsOnTheReadings:
    @pytest.mark.parametrize("strategy, key, fall", [("adx", "trendThreshold", True), ("dmi", "adxThreshold", False)])
    def test_adx_crossing_on_the_first_allowed_bar(self, strategy, key, fall):
        # The threshold on bar 3p - 1's reading: the ADX rises through it on
        # bar 3p, the first bar that may signal.
        period = 5
        warm = 3 * period
        for seed in range(40):
            inp = price_bars(100, seed)
            r = velmora.adx(inp["highs"], inp["lows"], inp["closes"], {"period": period})
            if r["adx"][warm] > r["adx"][warm - 1] and r["plus_di"][warm] != r["minus_di"][warm]:
                break
        t = float(r["adx"][warm - 1])
        periods = {"period": period} if strategy == "adx" else {"periodAdx": period}
        out = run(strategy, inp, dict(periods, **{key: t}))
        assert out == TestAdxDmi.expected(r, 100, t, warm, fall)
        assert out[warm] != 0

    @pytest.mark.parametrize("seed", SEEDS)
    def test_kama_gate_opens_on_the_threshold(self, seed):
        closes = price_bars(300, seed)["closes"]
        kama = velmora.kama(closes, {"period": 10}).tolist()
        er = velmora.kaufman_efficiency_ratio(closes, 10).tolist()
        crossings = [i for i in range(11, 300) if up_over(closes, kama, i) or down_under(closes, kama, i)]
        b = max(crossings, key=lambda i: er[i])
        config = {"erThreshold": er[b]}
        expected = TestKama.trend_expected(closes, kama, er, 10, er[b])
        assert run("kama_trend", {"closes": closes}, config) == expected
        assert expected[b] != 0 and nonzero(expected) == 1

    @pytest.mark.parametrize("seed", SEEDS)
    def test_lin_reg_slope_needs_the_adx_above_the_threshold(self, seed):
        inp = price_bars(300, seed)
        adx = velmora.adx(inp["highs"], inp["lows"], inp["closes"], {"period": 14})["adx"]
        b = max(range(42, 300), key=lambda i: adx[i])
        out = run("lin_reg_slope", inp, {"adxThreshold": float(adx[b])})
        assert out == [0] * 300
        out = run("lin_reg_slope", inp, {"adxThreshold": float(np.nextafter(adx[b], 0.0))})
        assert out == TestLinearRegression.slope_expected(inp, 20, 10, 14, float(np.nextafter(adx[b], 0.0)))
        assert out[b] != 0

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("sign", [1, -1])
    def test_alma_hma_divergence_beyond_the_threshold(self, seed, sign):
        # The threshold on the widest divergence of one side: strictly beyond
        # it signals, on it does not.
        closes = price_bars(200, seed)["closes"]
        a = velmora.alma(closes, {"period": 9, "offset": 0.85, "sigma": 6.0})
        d = (a - velmora.hma(closes, 21)).tolist()
        b = max((i for i in range(21, 200) if not math.isnan(d[i])), key=lambda i: sign * d[i])
        assert sign * d[b] > 0
        out = run("alma_hma_divergence", {"closes": closes}, {"divergenceThreshold": abs(d[b])})
        assert out[b] == 0 and sign not in out
        out = run("alma_hma_divergence", {"closes": closes},
                  {"divergenceThreshold": float(np.nextafter(abs(d[b]), 0.0))})
        assert out[b] == sign and out.count(sign) == 1

    def test_hma_signals_from_the_period_bar(self):
        # HMA(2) is defined from bar 1 and HMA(3) from bar 2: on a rising line
        # both signal from the bar equal to their period.
        line = [float(i) for i in range(1, 21)]
        assert run("hma_trend", {"closes": line}, {"period": 2}) == [0] * 2 + [1] * 18
        assert run("hma_trend", {"closes": line}, {"period": 3}) == [0] * 3 + [1] * 17
        # ALMA(2) and HMA(3) are both defined on bar 3, the slow period.
        out = run("alma_hma_divergence", {"closes": line[::-1]},
                  {"fastPeriod": 2, "slowPeriod": 3, "divergenceThreshold": 0.01})
        assert out[:4] == [0, 0, 0, out[3]] and out[3] != 0
