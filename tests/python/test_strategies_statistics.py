"""The statistics strategies: cointegration and correlation pair trading,
correlation mean reversion and percent-rank ranking."""
import math

import numpy as np
import pytest

import velmora

from helpers import down_through, up_through, walk


def run(strategy, closes, config=None):
    return velmora.run_strategy(strategy, {"closes": closes}, config).tolist()


def error_of(strategy, closes, config=None):
    with pytest.raises(ValueError) as e:
        velmora.run_strategy(strategy, {"closes": closes}, config)
    return str(e.value)


PAIR = ["cointegration_pair_trading", "correlation_pair_trading", "correlation_mean_reversion"]


class TestSecondSeries:
    @pytest.mark.parametrize("strategy", PAIR)
    def test_signals_need_second_closes(self, strategy):
        message = "Validation error: secondCloses must have the same length as closes"
        closes = walk(30, 1)
        assert error_of(strategy, closes) == message
        assert error_of(strategy, closes, {"secondCloses": None}) == message
        assert error_of(strategy, closes, {"second_closes": closes[:-1]}) == message
        assert error_of(strategy, closes, {"second_closes": closes + [1.0]}) == message

    @pytest.mark.parametrize(
        "strategy, message",
        [
            ("cointegration_pair_trading", "Insufficient data for Cointegration strategy"),
            ("correlation_pair_trading", "Insufficient data for Correlation Pair strategy"),
            ("correlation_mean_reversion", "Insufficient data for Correlation Reversion strategy"),
        ],
    )
    def test_no_closes(self, strategy, message):
        assert error_of(strategy, []) == "Insufficient data: " + message

    @pytest.mark.parametrize("strategy, fields", list(zip(PAIR, [4, 5, 4])))
    def test_second_closes_as_array_form(self, strategy, fields):
        # The array form follows declaration order, which puts secondCloses last.
        closes = walk(70, 2)
        second = walk(70, 3)
        by_key = run(strategy, closes, {"secondCloses": second})
        assert run(strategy, closes, [None] * (fields - 1) + [second]) == by_key


def outcome(strategy, closes, config):
    """The signals of a run, or its error text."""
    try:
        return velmora.run_strategy(strategy, {"closes": closes}, config).tolist()
    except ValueError as e:
        return str(e)


def second_arrays():
    """Float arrays of 70 values as a configuration may hold them, by name."""
    second = np.array(walk(70, 3))
    wide = np.repeat(second, 2)
    with_nan, with_inf = second.copy(), second.copy()
    with_nan[40] = np.nan
    with_inf[5] = -np.inf
    return {
        "contiguous": second,
        "strided": wide[::2],
        "reversed": second[::-1].copy()[::-1],
        "big-endian": second.astype(">f8"),
        "with NaN": with_nan,
        "with -inf": with_inf,
        "signed zeros": np.where(np.arange(70) % 7 == 0, -0.0, second),
        "short": second[:-1],
        "empty": second[:0],
        "integers": np.arange(70, dtype=np.int64) + 100,
        "float32": second.astype(np.float32),
        "two-dimensional": second.reshape(2, 35),
    }


class TestSecondSeriesArrays:
    """A float array in the configuration is read without a JSON value per
    number; the run answers exactly what the list of its values gives."""

    @pytest.mark.parametrize("strategy", PAIR)
    @pytest.mark.parametrize("name", list(second_arrays()))
    @pytest.mark.parametrize("key", ["secondCloses", "second_closes"])
    def test_array_runs_as_its_list(self, strategy, name, key):
        closes = walk(70, 2)
        arr = second_arrays()[name]
        config = {"period": 5, key: arr}
        as_list = {"period": 5, key: arr.tolist()}
        assert outcome(strategy, closes, config) == outcome(strategy, closes, as_list)

    @pytest.mark.parametrize(
        "strategy, key",
        [
            ("correlation_pair_trading", "period"),
            ("correlation_pair_trading", "entryThreshold"),
            ("correlation_pair_trading", "spreadMethod"),
            ("cointegration_pair_trading", "betaPeriod"),
            ("rsi", "period"),
        ],
    )
    @pytest.mark.parametrize("values", [[5.0], [], [math.nan]])
    def test_array_under_a_key_of_another_kind(self, strategy, key, values):
        closes = walk(70, 2)
        arr = np.array(values, dtype=np.float64)
        got = outcome(strategy, closes, {key: arr})
        assert got == outcome(strategy, closes, {key: arr.tolist()})
        assert "sequence" in got

    def test_array_is_not_written(self):
        closes = walk(70, 2)
        second = np.array(walk(70, 3))
        second[3] = np.inf
        before = second.copy()
        outcome("correlation_pair_trading", closes, {"secondCloses": second})
        assert np.array_equal(second, before)


class TestCointegration:
    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 1}, "Period must be between 2 and 100"),
            ({"period": 101}, "Period must be between 2 and 100"),
            ({"betaPeriod": 1}, "Beta period must be between 2 and 200"),
            ({"betaPeriod": 201}, "Beta period must be between 2 and 200"),
            ({"entryThreshold": 0}, "Entry threshold must be positive"),
            ({"entryThreshold": -1}, "Entry threshold must be positive"),
            ({"period": 0, "betaPeriod": 0, "entryThreshold": 0}, "Period must be between 2 and 100"),
        ],
    )
    def test_parameter_checks(self, config, message):
        closes = walk(70, 1)
        assert error_of("cointegration_pair_trading", closes, dict(config, secondCloses=closes)) == (
            "Validation error: " + message
        )

    def test_bounds_pass(self):
        closes = walk(250, 1)
        config = {"period": 100, "betaPeriod": 200, "entryThreshold": 0.0001, "secondCloses": walk(250, 2)}
        assert len(run("cointegration_pair_trading", closes, config)) == 250

    def test_data_length(self):
        closes, second = walk(60, 1), walk(60, 2)
        assert error_of("cointegration_pair_trading", closes[:59], {"secondCloses": second[:59]}) == (
            "Insufficient data: Insufficient data for Cointegration strategy"
        )
        assert run("cointegration_pair_trading", closes, {"secondCloses": second}) == [0] * 60

    def test_hand_checked(self):
        # With two-bar windows the hedge line passes through both points, so the
        # spread is the line's intercept (-1, 1, -5, 7, 2 from bar 1) and the
        # z-score is +-0.707 by the sign of the intercept's change.
        closes = [0.0, 1.0, 1.0, 3.0, 2.0, 2.0]
        second = [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]
        config = {"period": 2, "betaPeriod": 2, "entryThreshold": 0.5, "secondCloses": second}
        assert run("cointegration_pair_trading", closes, config) == [0, 0, 0, 1, -1, 1]

    def test_exact_hedge_has_no_signal(self):
        closes = [float(i) for i in range(1, 80)]
        assert run("cointegration_pair_trading", closes, {"secondCloses": [2 * c for c in closes]}) == [0] * 79

    @pytest.mark.parametrize("seed", [1, 5, 9])
    def test_rule_against_indicator(self, seed):
        closes, second = walk(200, seed), walk(200, seed + 100)
        config = {"period": 10, "betaPeriod": 15, "entryThreshold": 1.0, "secondCloses": second}
        z = velmora.cointegration(closes, second, {"period": 10, "betaPeriod": 15})
        expected = [
            0 if i < 15 or math.isnan(z[i]) else 1 if down_through(z, i, -1.0) else -1 if up_through(z, i, 1.0) else 0
            for i in range(200)
        ]
        assert run("cointegration_pair_trading", closes, config) == expected
        assert 1 in expected and -1 in expected


class TestCorrelationPair:
    # Two-bar correlations are the sign of the product of the two moves, or 0
    # when either series is flat: here 1, -1, 1, 0, 1 from bar 1.
    CLOSES = [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]
    SECOND = [1.0, 2.0, 1.0, 2.0, 2.0, 3.0]

    def test_hand_checked(self):
        config = {"period": 2, "secondCloses": self.SECOND}
        assert run("correlation_pair_trading", self.CLOSES, config) == [0, 0, -1, 1, -1, 1]

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 1}, "Period must be between 2 and 100"),
            ({"period": 101}, "Period must be between 2 and 100"),
            ({"entryThreshold": 1.01}, "Thresholds must be between 0 and 1"),
            ({"exitThreshold": -0.01}, "Thresholds must be between 0 and 1"),
        ],
    )
    def test_parameter_checks(self, config, message):
        closes = walk(30, 1)
        assert error_of("correlation_pair_trading", closes, dict(config, secondCloses=closes)) == (
            "Validation error: " + message
        )

    def test_extreme_thresholds_and_spread_method(self):
        closes, second = walk(80, 1), walk(80, 2)
        base = {"secondCloses": second, "entryThreshold": 0.0, "exitThreshold": 1.0}
        a = run("correlation_pair_trading", closes, base)
        assert run("correlation_pair_trading", closes, dict(base, spreadMethod="ratio")) == a
        assert run("correlation_pair_trading", closes, dict(base, spread_method="anything")) == a

    def test_data_length(self):
        closes = walk(21, 1)
        assert error_of("correlation_pair_trading", closes[:20], {"secondCloses": closes[:20]}) == (
            "Insufficient data: Insufficient data for Correlation Pair strategy"
        )
        # An identical series has correlation 1 on every defined bar: no crossing.
        assert run("correlation_pair_trading", closes, {"secondCloses": closes}) == [0] * 21

    @pytest.mark.parametrize("seed", [1, 5, 9])
    def test_rule_against_indicator(self, seed):
        closes, second = walk(200, seed), walk(200, seed + 100)
        c = velmora.correlation(closes, second, {"period": 5})
        expected = [
            0 if i < 5 or math.isnan(c[i]) else 1 if up_through(c, i, 0.7) else -1 if down_through(c, i, 0.3) else 0
            for i in range(200)
        ]
        assert run("correlation_pair_trading", closes, {"period": 5, "secondCloses": second}) == expected
        assert 1 in expected and -1 in expected


class TestCorrelationReversion:
    CLOSES = TestCorrelationPair.CLOSES
    SECOND = TestCorrelationPair.SECOND

    @pytest.mark.parametrize(
        "threshold, expected",
        [
            (0.5, [0, 0, 1, -1, 1, -1]),  # sell above 0.75
            (0.0, [0, 0, 1, -1, 0, -1]),  # a flat window's 0 is neither side
            (1.0, [0, 0, 1, 0, 1, 0]),  # 1 never exceeds 1.5
        ],
    )
    def test_hand_checked(self, threshold, expected):
        config = {"period": 2, "reversionThreshold": threshold, "secondCloses": self.SECOND}
        assert run("correlation_mean_reversion", self.CLOSES, config) == expected

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 1}, "Period must be between 2 and 100"),
            ({"reversionThreshold": 1.5}, "Reversion threshold must be between 0 and 1"),
            ({"reversionThreshold": -0.1}, "Reversion threshold must be between 0 and 1"),
        ],
    )
    def test_parameter_checks(self, config, message):
        closes = walk(30, 1)
        assert error_of("correlation_mean_reversion", closes, dict(config, secondCloses=closes)) == (
            "Validation error: " + message
        )

    def test_positions_repeat_and_holding_period_is_ignored(self):
        closes = walk(40, 3)
        out = run("correlation_mean_reversion", closes, {"reversionThreshold": 0.5, "secondCloses": closes})
        assert out == [0] * 20 + [-1] * 20
        for holding in (0, 1, 4294967295):
            config = {"reversionThreshold": 0.5, "secondCloses": closes, "holdingPeriod": holding}
            assert run("correlation_mean_reversion", closes, config) == out
        mirrored = [-c for c in closes]
        assert run("correlation_mean_reversion", closes, {"secondCloses": mirrored}) == [0] * 20 + [1] * 20

    def test_data_length(self):
        closes = walk(20, 1)
        assert error_of("correlation_mean_reversion", closes, {"secondCloses": closes}) == (
            "Insufficient data: Insufficient data for Correlation Reversion strategy"
        )


class TestPercentRank:
    def test_hand_checked(self):
        # Ranks against the two preceding closes: -, -, 0, 50, 100, 100, 0, 100.
        closes = [5.0, 6.0, 1.0, 2.0, 7.0, 8.0, 3.0, 9.0]
        config = {"period": 2, "entryPercentile": 60.0, "exitPercentile": 40.0}
        assert run("percent_rank_ranking", closes, config) == [0, 0, 0, 0, 1, 0, -1, 1]

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"period": 1}, "Period must be between 2 and 100"),
            ({"period": 101, "entryPercentile": 200}, "Period must be between 2 and 100"),
            ({"entryPercentile": 100.5}, "Percentiles must be between 0 and 100"),
            ({"exitPercentile": -1}, "Percentiles must be between 0 and 100"),
        ],
    )
    def test_parameter_checks(self, config, message):
        assert error_of("percent_rank_ranking", walk(30, 1), config) == "Validation error: " + message

    def test_data_length_and_rising_closes(self):
        closes = [float(i) for i in range(1, 60)]
        assert error_of("percent_rank_ranking", closes[:20]) == (
            "Insufficient data: Insufficient data for Percent Rank strategy"
        )
        assert run("percent_rank_ranking", closes[:21]) == [0] * 21
        assert run("percent_rank_ranking", closes) == [0] * 59

    def test_levels_unordered_and_extreme(self):
        # Ranks with period 2: 0, 50, 100, 100, 0, 100 from bar 2.
        closes = [5.0, 6.0, 1.0, 2.0, 7.0, 8.0, 3.0, 9.0]
        assert run("percent_rank_ranking", closes, {"period": 2, "entryPercentile": 100.0, "exitPercentile": 0.0}) == [0] * 8
        # Entry below exit: 0 -> 50 passes 30 upwards only, 100 -> 0 passes 60
        # downwards only.
        assert run("percent_rank_ranking", closes, {"period": 2, "entryPercentile": 30.0, "exitPercentile": 60.0}) == [
            0, 0, 0, 1, 0, 0, -1, 1,
        ]

    def test_equal_closes_rank_full(self):
        closes = [4.0, 4.0, 4.0, 4.0, 1.0, 4.0]
        # Ranks with period 2: 100, 100, 0, 50 from bar 2.
        assert run("percent_rank_ranking", closes, {"period": 2, "entryPercentile": 40.0, "exitPercentile": 50.0}) == [
            0, 0, 0, 0, -1, 1,
        ]

    @pytest.mark.parametrize("seed", [1, 5, 9])
    def test_rule_against_indicator(self, seed):
        closes = walk(200, seed)
        r = velmora.percent_rank(closes, {"period": 10})
        expected = [
            0 if i < 10 or math.isnan(r[i]) else 1 if up_through(r, i, 80.0) else -1 if down_through(r, i, 50.0) else 0
            for i in range(200)
        ]
        assert run("percent_rank_ranking", closes, {"period": 10}) == expected
        assert 1 in expected and -1 in expected
