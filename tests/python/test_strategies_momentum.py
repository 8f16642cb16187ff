"""The momentum strategies: parameter and data checks in their order, the
signal rules on small hand-checked series, and the rules cross-checked
against the library's own indicator functions on longer series."""
import math

import pytest

import velmora

from helpers import down_through, down_under, error_of, price_bars, run, up_over, up_through


def rise_fall(osc, n, oversold, overbought, guard=0):
    """1 when osc rises through oversold, else -1 when it falls through overbought."""
    out = []
    for i in range(n):
        if i < guard:
            out.append(0)
        elif up_through(osc, i, oversold):
            out.append(1)
        elif down_through(osc, i, overbought):
            out.append(-1)
        else:
            out.append(0)
    return out


def fall_rise(osc, n, oversold, overbought, guard=0):
    """1 when osc falls through oversold, else -1 when it rises through overbought."""
    out = []
    for i in range(n):
        if i < guard:
            out.append(0)
        elif down_through(osc, i, oversold):
            out.append(1)
        elif up_through(osc, i, overbought):
            out.append(-1)
        else:
            out.append(0)
    return out


SEEDS = [1, 7, 42]


class TestRsi:
    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 1}, "Validation error: RSI period must be at least 2"),
            ({"period": 101}, "Validation error: RSI period must be at most 100"),
            ({"period": 4294967295}, "Validation error: RSI period must be at most 100"),
            ({"oversold": -5}, "Validation error: RSI oversold threshold must be at least 0"),
            ({"oversold": 100.5}, "Validation error: RSI oversold threshold must be at most 100"),
            ({"overbought": -0.1}, "Validation error: RSI overbought threshold must be at least 0"),
            ({"overbought": 100.5}, "Validation error: RSI overbought threshold must be at most 100"),
            # The period is checked before the levels.
            ({"period": 0, "oversold": -1}, "Validation error: RSI period must be at least 2"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of("rsi", price_bars(50, 1), config) == message

    def test_data_length(self):
        closes = price_bars(15, 2)["closes"]
        assert len(run("rsi", {"closes": closes})) == 15
        assert error_of("rsi", {"closes": closes[:14]}) == "Insufficient data: Insufficient data for RSI strategy"
        assert error_of("rsi", {"closes": []}, {"period": 2}) == "Insufficient data: Insufficient data for RSI strategy"

    @pytest.mark.parametrize("config", [{"period": 2, "oversold": 0, "overbought": 100}, {"period": 100}])
    def test_bounds_are_inclusive(self, config):
        assert len(run("rsi", price_bars(120, 3), config)) == 120

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize(
        "config",
        [{}, {"period": 5, "oversold": 40, "overbought": 60}, {"period": 3, "oversold": 80, "overbought": 20}],
    )
    def test_rule_against_indicator(self, seed, config):
        inp = price_bars(200, seed)
        period = config.get("period", 14)
        osc = velmora.rsi(inp["closes"], {"period": period})
        expected = rise_fall(osc, 200, config.get("oversold", 30.0), config.get("overbought", 70.0))
        assert run("rsi", inp, config) == expected
        assert all(s == 0 for s in expected[:period])


class TestRsi2:
    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 1}, "RSI2 period must be between 2 and 100"),
            ({"period": 101}, "RSI2 period must be between 2 and 100"),
            ({"oversold": -1}, "RSI2 thresholds must be between 0 and 100"),
            ({"overbought": 101}, "RSI2 thresholds must be between 0 and 100"),
            ({"oversold": 70, "overbought": 70}, "RSI2 oversold must be less than overbought"),
            ({"oversold": 80, "overbought": 20}, "RSI2 oversold must be less than overbought"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of("rsi2", price_bars(50, 1), config) == "Validation error: " + message

    def test_data_length(self):
        closes = price_bars(15, 2)["closes"]
        assert error_of("rsi2", {"closes": closes[:14]}) == "Insufficient data: Insufficient data for RSI2 strategy"
        assert len(run("rsi2", {"closes": closes})) == 15

    @pytest.mark.parametrize("seed", SEEDS)
    def test_rule_against_indicator(self, seed):
        inp = price_bars(150, seed)
        osc = velmora.rsi(inp["closes"], {"period": 2})
        config = {"period": 2, "oversold": 10, "overbought": 90}
        assert run("rsi2", inp, config) == rise_fall(osc, 150, 10.0, 90.0)


class TestStochastic:
    def test_hand_checked(self):
        # Only closes: highs = lows = closes, so %K over two bars is 100 on a
        # rise, 0 on a fall and undefined on a flat window.
        closes = [1.0, 2.0, 1.0, 2.0, 3.0, 3.0, 2.0]
        assert run("stochastic", {"closes": closes}, {"kPeriod": 2, "dPeriod": 2}) == [0, 0, -1, 1, 0, 0, 0]

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"kPeriod": 1}, "Stochastic K period must be between 2 and 100"),
            ({"kPeriod": 101}, "Stochastic K period must be between 2 and 100"),
            ({"dPeriod": 1}, "Stochastic D period must be between 2 and 50"),
            ({"dPeriod": 51}, "Stochastic D period must be between 2 and 50"),
            ({"oversold": -1}, "Stochastic thresholds must be between 0 and 100"),
            ({"overbought": 100.01}, "Stochastic thresholds must be between 0 and 100"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of("stochastic", price_bars(50, 1), config) == "Validation error: " + message

    def test_levels_are_not_compared(self):
        assert len(run("stochastic", price_bars(50, 1), {"oversold": 90, "overbought": 10})) == 50

    @pytest.mark.parametrize("short", ["closes", "highs", "lows"])
    def test_each_series_needs_enough_bars(self, short):
        inp = price_bars(18, 3)
        assert len(run("stochastic", inp)) == 18
        inp[short] = inp[short][:17]
        assert error_of("stochastic", inp) == "Insufficient data: Insufficient data for Stochastic strategy"

    @pytest.mark.parametrize("lengths", [(30, 30, 25), (30, 25, 30), (25, 30, 30)])
    def test_unequal_lengths_fail(self, lengths):
        inp = price_bars(30, 4)
        for key, n in zip(("highs", "lows", "closes"), lengths):
            inp[key] = inp[key][:n]
        assert error_of("stochastic", inp) == "Validation error: All input arrays must have equal length"

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"kPeriod": 5, "dPeriod": 2, "oversold": 30, "overbought": 70}])
    def test_rule_against_indicator(self, seed, config):
        inp = price_bars(150, seed)
        k = velmora.stochastic_oscillator(
            inp["highs"], inp["lows"], inp["closes"],
            {"kPeriod": config.get("kPeriod", 14), "dPeriod": config.get("dPeriod", 3)},
        )["k"]
        expected = rise_fall(k, 150, config.get("oversold", 20.0), config.get("overbought", 80.0))
        assert run("stochastic", inp, config) == expected


class TestWilliamsR:
    def test_hand_checked(self):
        # %R: 0 (zero range), -75, -25, -100, -12.5 with a window of 2.
        inp = {
            "highs": [10.0, 12.0, 12.0, 12.0, 12.0],
            "lows": [10.0, 8.0, 8.0, 8.0, 8.0],
            "closes": [10.0, 9.0, 11.0, 8.0, 11.5],
        }
        assert run("williams_r", inp, {"period": 2}) == [0, -1, 0, 0, 1]

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 1}, "Williams %R period must be between 2 and 100"),
            ({"period": 101}, "Williams %R period must be between 2 and 100"),
            ({"overbought": 5}, "Williams %R thresholds must be between -100 and 0"),
            ({"oversold": -100.5}, "Williams %R thresholds must be between -100 and 0"),
            ({"oversold": -10, "overbought": -20}, "Williams %R oversold must be less than overbought"),
            ({"oversold": -20, "overbought": -20}, "Williams %R oversold must be less than overbought"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of("williams_r", price_bars(50, 1), config) == "Validation error: " + message

    def test_data_checks_in_order(self):
        inp = price_bars(20, 2)
        inp["closes"] = inp["closes"][:19]
        assert error_of("williams_r", inp) == "Validation error: All price arrays must have the same length"
        inp["highs"] = inp["highs"][:14]
        assert error_of("williams_r", inp) == "Insufficient data: Insufficient data for Williams %R strategy"
        assert error_of("williams_r", {"closes": list(range(1, 15))}) == (
            "Insufficient data: Insufficient data for Williams %R strategy"
        )

    @pytest.mark.parametrize("seed", SEEDS)
    def test_rule_against_indicator(self, seed):
        inp = price_bars(120, seed)
        osc = velmora.williams_r(inp["highs"], inp["lows"], inp["closes"], {"period": 10})
        assert run("williams_r", inp, {"period": 10}) == rise_fall(osc, 120, -80.0, -20.0)


class TestCci:
    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 1}, "Validation error: CCI period must be between 2 and 100"),
            ({"period": 101}, "Validation error: CCI period must be between 2 and 100"),
            ({"oversold": 100}, "Validation error: CCI oversold must be less than overbought"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of("cci", price_bars(50, 1), config) == message

    def test_data_checks(self):
        assert len(run("cci", {"closes": price_bars(21, 1)["closes"]})) == 21
        assert error_of("cci", {"closes": price_bars(20, 1)["closes"]}) == "Insufficient data: Insufficient data for CCI strategy"
        # The highs decide the bar count, before the lengths are compared.
        inp = price_bars(50, 2)
        assert error_of("cci", {"closes": inp["closes"], "highs": inp["highs"][:10]}) == (
            "Insufficient data: Insufficient data for CCI strategy"
        )
        inp["closes"] = inp["closes"][:40]
        assert error_of("cci", inp) == "Validation error: All price arrays must have the same length"

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"period": 5, "oversold": -50, "overbought": 50}])
    def test_rule_against_indicator(self, seed, config):
        inp = price_bars(150, seed)
        period = config.get("period", 20)
        osc = velmora.cci(inp["highs"], inp["lows"], inp["closes"], {"period": period})
        expected = fall_rise(osc, 150, config.get("oversold", -100.0), config.get("overbought", 100.0))
        assert run("cci", inp, config) == expected
        assert all(s == 0 for s in expected[:period])

    def test_closes_only_use_the_typical_price_of_closes(self):
        closes = price_bars(80, 9)["closes"]
        osc = velmora.cci(closes, closes, closes, {"period": 5})
        assert run("cci", {"closes": closes}, {"period": 5, "oversold": -50, "overbought": 50}) == fall_rise(
            osc, 80, -50.0, 50.0
        )


class TestMomentum:
    def test_hand_checked(self):
        # momentum over 2 bars: nan, 50, 50, 40, 10, 100, -50
        closes = [100.0, 150.0, 200.0, 240.0, 250.0, 350.0, 300.0]
        assert run("momentum", {"closes": closes}, {"period": 2}) == [0, 0, 0, 0, 1, -1, 1]

    def test_sell_on_rise_buy_on_fall(self):
        # momentum: nan, 0, 100, 0 -- the rise through 70 sells, the fall
        # through 30 buys.
        closes = [100.0, 100.0, 200.0, 200.0]
        assert run("momentum", {"closes": closes}, {"period": 2}) == [0, 0, -1, 1]

    @pytest.mark.parametrize("period", [1, 101])
    def test_period_check(self, period):
        assert error_of("momentum", price_bars(50, 1), {"period": period}) == (
            "Validation error: Momentum period must be between 2 and 100"
        )

    def test_levels_are_not_compared_and_length(self):
        assert len(run("momentum", price_bars(30, 1), {"oversold": 80.0, "overbought": 20.0})) == 30
        assert run("momentum", {"closes": price_bars(14, 1)["closes"]}) == [0] * 14
        assert error_of("momentum", {"closes": price_bars(13, 1)["closes"]}) == (
            "Insufficient data: Insufficient data for Momentum strategy"
        )

    @pytest.mark.parametrize("seed", SEEDS)
    def test_rule_against_indicator(self, seed):
        inp = price_bars(150, seed)
        osc = velmora.momentum_index(inp["closes"], {"period": 5})
        config = {"period": 5, "oversold": -2, "overbought": 2}
        assert run("momentum", inp, config) == fall_rise(osc, 150, -2.0, 2.0, guard=5)


class TestRoc:
    def test_hand_checked(self):
        # rate of change over 2 bars: 0, 0, 10, 9.09, -16.7, -25
        closes = [100.0, 100.0, 110.0, 120.0, 100.0, 90.0]
        assert run("roc", {"closes": closes}, {"period": 2, "oversold": 0.0, "overbought": 5.0}) == [0, 0, 1, 0, -1, 0]

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 1}, "Validation error: ROC period must be between 2 and 100"),
            ({"oversold": 10}, "Validation error: ROC oversold must be less than overbought"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of("roc", price_bars(50, 1), config) == message

    def test_data_length(self):
        assert error_of("roc", {"closes": price_bars(14, 1)["closes"]}) == "Insufficient data: Insufficient data for ROC strategy"
        assert len(run("roc", {"closes": price_bars(15, 1)["closes"]})) == 15

    @pytest.mark.parametrize("seed", SEEDS)
    def test_rule_against_indicator(self, seed):
        inp = price_bars(150, seed)
        osc = velmora.price_rate_of_change(inp["closes"], {"period": 4})
        config = {"period": 4, "oversold": -1.0, "overbought": 1.0}
        assert run("roc", inp, config) == rise_fall(osc, 150, -1.0, 1.0)


class TestUltimateOscillator:
    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period1": 1}, "Ultimate Oscillator periods must be between 2 and 100"),
            ({"period3": 101}, "Ultimate Oscillator periods must be between 2 and 100"),
            ({"period1": 7, "period2": 14, "period3": 14}, "Ultimate Oscillator periods must be in ascending order"),
            ({"period1": 15}, "Ultimate Oscillator periods must be in ascending order"),
            ({"oversold": -1.0}, "Ultimate Oscillator thresholds must be between 0 and 100"),
            ({"overbought": 100.5}, "Ultimate Oscillator thresholds must be between 0 and 100"),
            ({"oversold": 100.0, "overbought": 100.0}, "Ultimate Oscillator oversold must be less than overbought"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of("ultimate_oscillator", price_bars(50, 1), config) == "Validation error: " + message

    def test_data_checks(self):
        assert len(run("ultimate_oscillator", price_bars(50, 1), {"oversold": 0.0, "overbought": 100.0})) == 50
        assert error_of("ultimate_oscillator", price_bars(28, 1)) == (
            "Insufficient data: Insufficient data for Ultimate Oscillator strategy"
        )
        out = run("ultimate_oscillator", price_bars(29, 1))
        assert out[:28] == [0] * 28
        inp = price_bars(40, 2)
        inp["lows"] = inp["lows"][:39]
        assert error_of("ultimate_oscillator", inp) == "Validation error: All price arrays must have the same length"

    @pytest.mark.parametrize("seed", SEEDS)
    def test_rule_against_indicator(self, seed):
        inp = price_bars(150, seed)
        periods = {"period1": 3, "period2": 5, "period3": 8}
        osc = velmora.ultimate_oscillator(inp["highs"], inp["lows"], inp["closes"], periods)
        config = dict(periods, oversold=40.0, overbought=60.0)
        assert run("ultimate_oscillator", inp, config) == rise_fall(osc, 150, 40.0, 60.0)


class TestAwesomeOscillator:
    def test_hand_checked(self):
        # SMA(2) - SMA(5) of the closes: 0, 0, 0.9, 0 (exactly), -2.4 from bar 4.
        closes = [5.0, 5.0, 5.0, 5.0, 5.0, 5.0, 8.0, 2.0, 2.0]
        config = {"fastPeriod": 2, "slowPeriod": 5}
        assert run("awesome_oscillator", {"closes": closes}, config) == [0, 0, 0, 0, 0, 0, 1, 0, -1]

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"fastPeriod": 1, "slowPeriod": 300}, "Awesome Oscillator fast period must be between 2 and 100"),
            ({"slowPeriod": 4}, "Awesome Oscillator slow period must be between 5 and 200"),
            ({"slowPeriod": 201}, "Awesome Oscillator slow period must be between 5 and 200"),
            ({"fastPeriod": 34, "slowPeriod": 34}, "Awesome Oscillator fast period must be less than slow period"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of("awesome_oscillator", price_bars(50, 1), config) == "Validation error: " + message

    def test_series_and_lengths(self):
        closes = price_bars(100, 3)["closes"]
        hl = price_bars(40, 4)
        # Highs and lows given: the closes are not read, one signal per high.
        assert len(run("awesome_oscillator", {"closes": closes, "highs": hl["highs"], "lows": hl["lows"]})) == 40
        assert error_of("awesome_oscillator", {"closes": closes, "highs": hl["highs"]}) == (
            "Validation error: Highs and lows arrays must have the same length"
        )
        assert error_of("awesome_oscillator", {"closes": closes, "highs": hl["highs"][:20]}) == (
            "Insufficient data: Insufficient data for Awesome Oscillator strategy"
        )
        assert error_of("awesome_oscillator", {"closes": closes[:34]}) == (
            "Insufficient data: Insufficient data for Awesome Oscillator strategy"
        )
        assert run("awesome_oscillator", {"closes": closes[:35]})[:34] == [0] * 34

    @pytest.mark.parametrize("seed", SEEDS)
    def test_rule_against_indicator(self, seed):
        inp = price_bars(150, seed)
        osc = velmora.awesome_oscillator(inp["highs"], inp["lows"], {"fastPeriod": 3, "slowPeriod": 10})
        expected = rise_fall(osc, 150, 0.0, 0.0)
        assert run("awesome_oscillator", inp, {"fastPeriod": 3, "slowPeriod": 10}) == expected
        assert 1 in expected and -1 in expected


class TestKst:
    @pytest.mark.parametrize(
        "config",
        [{"signalPeriod": 1}, {"roc1Period": 1}, {"roc4Period": 101}, {"roc3Period": 4294967295}],
    )
    def test_period_checks(self, config):
        assert error_of("kst", price_bars(200, 1), config) == "Validation error: KST periods must be between 2 and 100"

    def test_periods_need_no_order(self):
        assert len(run("kst", price_bars(100, 1), {"roc1Period": 30, "roc4Period": 10})) == 100

    def test_data_length(self):
        closes = price_bars(60, 1)["closes"]
        assert error_of("kst", {"closes": closes[:38]}) == "Insufficient data: Insufficient data for KST strategy"
        for n in (39, 53):
            assert run("kst", {"closes": closes[:n]}) == [0] * n

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"roc1Period": 2, "roc2Period": 3, "roc3Period": 4, "roc4Period": 5, "signalPeriod": 3}])
    def test_rule_against_indicator(self, seed, config):
        inp = price_bars(250, seed)
        roc = [config.get(f"roc{k}Period", d) for k, d in zip(range(1, 5), (10, 15, 20, 30))]
        signal_period = config.get("signalPeriod", 9)
        lines = velmora.kst(
            inp["closes"],
            {"roc1Period": roc[0], "roc2Period": roc[1], "roc3Period": roc[2], "roc4Period": roc[3],
             "sma1Period": 10, "sma2Period": 10, "sma3Period": 10, "sma4Period": 15, "signalPeriod": signal_period},
        )
        guard = roc[3] + signal_period
        expected = [
            0 if i < guard else 1 if up_over(lines["kst"], lines["signal"], i)
            else -1 if down_under(lines["kst"], lines["signal"], i) else 0
            for i in range(250)
        ]
        assert run("kst", inp, config) == expected
        assert 1 in expected and -1 in expected


def cloud_signals(closes, ssa, ssb, longest):
    top = [max(a, b) if not (math.isnan(a) or math.isnan(b)) else (b if math.isnan(a) else a) for a, b in zip(ssa, ssb)]
    bottom = [min(a, b) if not (math.isnan(a) or math.isnan(b)) else (b if math.isnan(a) else a) for a, b in zip(ssa, ssb)]
    n = len(closes)
    return [
        0 if i < longest else 1 if up_over(closes, top[:n], i) else -1 if down_under(closes, bottom[:n], i) else 0
        for i in range(n)
    ]


class TestIchimoku:
    def test_checks(self):
        closes = price_bars(60, 1)["closes"]
        assert error_of("ichimoku", {"closes": closes[:52]}) == (
            "Validation error: Insufficient data for Ichimoku strategy: requires at least 53 points, got 52"
        )
        assert error_of("ichimoku", {"closes": closes}, {"close": 100}) == (
            "Validation error: Insufficient data for Ichimoku strategy: requires at least 101 points, got 60"
        )
        assert error_of("ichimoku", {"closes": closes}, {"long": 4294967295}) == (
            "Validation error: Insufficient data for Ichimoku strategy: requires at least 4294967296 points, got 60"
        )
        # The lengths are compared before the bars are counted.
        assert error_of("ichimoku", {"closes": closes[:10], "highs": closes[:9]}) == (
            "Validation error: All input arrays must have equal length"
        )
        assert error_of("ichimoku", {"closes": closes, "lows": closes + [1.0]}) == (
            "Validation error: All input arrays must have equal length"
        )
        out = run("ichimoku", {"closes": closes[:53]})
        assert out[:52] == [0] * 52

    def test_zero_windows_run(self):
        closes = price_bars(60, 1)["closes"]
        assert len(run("ichimoku", {"closes": closes}, {"short": 0, "medium": 0})) == 60

    @pytest.mark.parametrize("seed", SEEDS)
    @pytest.mark.parametrize("config", [{}, {"short": 3, "medium": 5, "long": 8, "close": 4}])
    def test_rule_against_indicator(self, seed, config):
        inp = price_bars(300, seed)
        windows = {"short": 9, "medium": 26, "long": 52, "close": 26} | config
        cloud = velmora.ichimoku_cloud(inp["highs"], inp["lows"], inp["closes"], windows)
        expected = cloud_signals(inp["closes"], cloud["ssa"], cloud["ssb"], max(windows.values()))
        assert run("ichimoku", inp, config) == expected
        assert 1 in expected and -1 in expected

    def test_no_sell_before_second_span(self):
        # With the defaults the second span is 0.0 before bar 77: nothing can
        # fall below a bottom of 0.0 there.
        for seed in SEEDS:
            out = run("ichimoku", price_bars(200, seed))
            assert -1 not in out[:77]

    def test_nan_span_gives_way(self):
        # long = 0 leaves the second span undefined over the bars; the first
        # span then serves as both top and bottom.
        inp = price_bars(200, 11)
        config = {"short": 3, "medium": 5, "long": 0, "close": 8}
        ssa = velmora.ichimoku_cloud(inp["highs"], inp["lows"], inp["closes"], {"short": 3, "medium": 5, "long": 1, "close": 8})["ssa"]
        nan = [float("nan")] * len(ssa)
        expected = cloud_signals(inp["closes"], ssa, nan, 8)
        assert run("ichimoku", inp, config) == expected
        assert 1 in expected and -1 in expected
