"""run_strategy's input reading and the queries over the technical strategies."""
import numpy as np
import pytest

import velmora

OWN = {
    "buy_and_hold": "special",
    "awesome_oscillator": "momentum",
    "cci": "momentum",
    "ichimoku": "momentum",
    "kst": "momentum",
    "momentum": "momentum",
    "roc": "momentum",
    "rsi": "momentum",
    "rsi2": "momentum",
    "stochastic": "momentum",
    "ultimate_oscillator": "momentum",
    "williams_r": "momentum",
    "cointegration_pair_trading": "statistics",
    "correlation_pair_trading": "statistics",
    "correlation_mean_reversion": "statistics",
    "percent_rank_ranking": "statistics",
}


def error_of(*args, **kwargs):
    with pytest.raises(ValueError) as e:
        velmora.run_strategy(*args, **kwargs)
    return str(e.value)


class TestInput:
    def test_result_is_fresh_int8_array(self):
        out = velmora.run_strategy("buy_and_hold", {"closes": [3.0, -1.0, 0.0]})
        assert out.dtype == np.int8 and out.ndim == 1
        assert out.tolist() == [1, 0, 0]
        out2 = velmora.run_strategy("buy_and_hold", {"closes": [3.0, -1.0, 0.0]})
        assert out2 is not out

    @pytest.mark.parametrize(
        "inp, message",
        [
            ([1.0, 2.0], "input must be a dict"),
            ((1.0,), "input must be a dict"),
            ({}, "input.closes is required"),
            ({"closes": None}, "input.closes is required"),
            ({"closes": 5}, "input.closes is required"),
            ({"closes": "12"}, "input.closes is required"),
            ({"Closes": [1.0]}, "input.closes is required"),
            ({"closes": [1.0, float("nan")]}, "closes must be an array of numbers"),
            ({"closes": [1.0, float("inf")]}, "closes must be an array of numbers"),
            ({"closes": [1.0, True]}, "closes must be an array of numbers"),
            ({"closes": [1.0, "2"]}, "closes must be an array of numbers"),
            ({"closes": [1.0], "volumes": "abc"}, "volumes must be an array of numbers"),
            ({"closes": [1.0], "highs": 3}, "highs must be an array of numbers"),
            ({"closes": [1.0], "opens": [None]}, "opens must be an array of numbers"),
            ({"closes": [1.0], "timestamps": {"a": 1}}, "timestamps must be an array of numbers"),
            # The optional series are read in a fixed order.
            ({"closes": [1.0], "timestamps": "x", "lows": "x"}, "lows must be an array of numbers"),
        ],
    )
    def test_input_errors(self, inp, message):
        assert error_of("buy_and_hold", inp) == message

    def test_absent_versus_empty_series(self):
        closes = [float(x) for x in range(1, 41)]
        # Williams %R substitutes the closes for absent highs and lows, while
        # an empty list is a series of its own.
        assert velmora.run_strategy("williams_r", {"closes": closes, "highs": None, "lows": None}).shape == (40,)
        assert error_of("williams_r", {"closes": closes, "highs": [], "lows": []}) == (
            "Insufficient data: Insufficient data for Williams %R strategy"
        )

    def test_closes_take_ints_floats_tuples_and_arrays(self):
        assert velmora.run_strategy("buy_and_hold", {"closes": (1, 2.5)}).tolist() == [1, 0]
        assert velmora.run_strategy("buy_and_hold", {"closes": np.array([1.0, 2.0])}).tolist() == [1, 0]
        assert velmora.run_strategy("buy_and_hold", {"closes": [1], "other": "ignored"}).tolist() == [1]

    def test_empty_closes_reach_the_strategy(self):
        assert error_of("buy_and_hold", {"closes": []}) == "Validation error: Input arrays cannot be empty"

    def test_unknown_id(self):
        assert error_of("RSI", {"closes": [1.0]}) == "Unknown strategy: RSI"
        assert error_of(" rsi", {"closes": [1.0]}) == "Unknown strategy:  rsi"
        # The id is looked up after the input has been read ...
        assert error_of("nope", {"closes": None}) == "input.closes is required"
        # ... and before any strategy sees the configuration.
        assert error_of("nope", {"closes": [1.0]}, {"zzz": 1}) == "Unknown strategy: nope"

    def test_config_is_converted_before_input(self):
        with pytest.raises(ValueError) as e:
            velmora.run_strategy("rsi", [1.0], {1: 2})
        assert e.value.__notes__ == ["while processing 'config'"]
        with pytest.raises(ValueError) as e:
            velmora.run_strategy("rsi", [1.0], {"period": object()})
        assert e.value.__notes__ == ["while processing 'config'"]

    def test_input_conversion_failure_has_no_note(self):
        with pytest.raises(Exception) as e:
            velmora.run_strategy("rsi", {"closes": [object()]})
        assert not getattr(e.value, "__notes__", None)

    def test_arguments(self):
        closes = {"closes": [1.0, 2.0]}
        assert velmora.run_strategy(id="buy_and_hold", input=closes, config=None).tolist() == [1, 0]
        assert velmora.run_strategy("buy_and_hold", closes, None).tolist() == [1, 0]
        with pytest.raises(TypeError):
            velmora.run_strategy(5, closes)
        with pytest.raises(TypeError):
            velmora.run_strategy("buy_and_hold")
        with pytest.raises(TypeError):
            velmora.run_strategy("buy_and_hold", closes, None, None)

    def test_config_keys_are_normalised(self):
        closes = [float(x) for x in np.sin(np.arange(60)) * 10 + 50]
        a = velmora.run_strategy("stochastic", {"closes": closes}, {"k_period": 5, "d_period": 2})
        b = velmora.run_strategy("stochastic", {"closes": closes}, {"kPeriod": 5, "dPeriod": 2})
        np.testing.assert_array_equal(a, b)
        assert velmora.run_strategy("stochastic", {"closes": closes}).tolist() == velmora.run_strategy(
            "stochastic", {"closes": closes}, None
        ).tolist()


class TestQueries:
    def test_registry_holds_our_definitions(self):
        entries = velmora.get_strategy_registry()["strategies"]
        assert list(entries) == sorted(entries)
        for key, category in OWN.items():
            entry = entries[key]
            assert list(entry) == ["category", "default_timeframes", "description", "id", "name"]
            assert entry["id"] == key and entry["category"] == category
            assert isinstance(entry["description"], str) and entry["description"]
        for key, entry in entries.items():
            assert entry["id"] == key

    def test_definition_texts(self):
        assert velmora.get_strategy_by_id("buy_and_hold") == {
            "category": "special",
            "default_timeframes": ["1d", "1w", "1M"],
            "description": "Buy on first bar and hold position forever",
            "id": "buy_and_hold",
            "name": "Buy and Hold",
        }
        assert velmora.get_strategy_by_id("percent_rank_ranking") == {
            "category": "statistics",
            "default_timeframes": ["1h", "4h", "1d"],
            "description": "Generates buy signals when percent rank crosses over entry percentile and sell "
            "signals when percent rank crosses under exit percentile",
            "id": "percent_rank_ranking",
            "name": "Percent Rank Strategy",
        }
        assert velmora.get_strategy_by_id("kst")["default_timeframes"] == ["1h", "4h", "1d"]
        assert velmora.get_strategy_by_id("ichimoku")["name"] == "Ichimoku Cloud Trend"

    @pytest.mark.parametrize("missing", ["RSI", "buy-and-hold", "", "rsi "])
    def test_by_id_miss_is_none(self, missing):
        assert velmora.get_strategy_by_id(missing) is None

    def test_by_category_in_registration_order(self):
        stats = velmora.get_strategies_by_category("statistics")
        assert [e["id"] for e in stats] == [
            "cointegration_pair_trading",
            "correlation_pair_trading",
            "correlation_mean_reversion",
            "percent_rank_ranking",
        ]
        momentum = [e["id"] for e in velmora.get_strategies_by_category("momentum")]
        assert momentum == [
            "awesome_oscillator", "cci", "ichimoku", "kst", "momentum", "roc",
            "rsi", "rsi2", "stochastic", "ultimate_oscillator", "williams_r",
        ]
        assert momentum == [e["id"] for e in velmora.get_strategies_by_category("momentum")]

    @pytest.mark.parametrize("category", ["Statistics", "nothing", ""])
    def test_by_category_miss_is_empty_float_array(self, category):
        out = velmora.get_strategies_by_category(category)
        assert isinstance(out, np.ndarray) and out.dtype == np.float64 and out.shape == (0,)

    def test_categories_sorted_and_distinct(self):
        cats = velmora.get_all_categories()
        assert cats == sorted(set(cats))
        assert {"momentum", "special", "statistics"} <= set(cats)

    def test_query_arguments(self):
        with pytest.raises(TypeError) as e:
            velmora.get_strategy_by_id(5)
        assert e.value.__notes__ == ["while processing 'id'"]
        with pytest.raises(TypeError):
            velmora.get_all_categories("x")
        with pytest.raises(TypeError):
            velmora.get_strategies_by_category()

    def test_defaults_documents(self):
        docs = velmora.get_strategy_defaults()
        assert list(docs) == sorted(docs) and set(OWN) <= set(docs)
        assert docs["rsi"] == {
            "optimization_bounds": [
                {"max": 30.0, "min": 5.0, "param_name": "period", "step": 1.0},
                {"max": 40.0, "min": 10.0, "param_name": "oversold", "step": 5.0},
                {"max": 90.0, "min": 60.0, "param_name": "overbought", "step": 5.0},
            ],
            "params": {"overbought": 70.0, "oversold": 30.0, "period": 14},
        }
        assert type(docs["rsi"]["params"]["period"]) is int
        assert type(docs["rsi"]["params"]["oversold"]) is float
        bh = docs["buy_and_hold"]
        assert bh["params"] == {}
        assert isinstance(bh["optimization_bounds"], np.ndarray) and bh["optimization_bounds"].shape == (0,)
        pair = docs["correlation_pair_trading"]["params"]
        assert pair["spreadMethod"] == "ratio" and pair["secondCloses"].shape == (0,)
        assert docs["ichimoku"]["params"] == {"close": 26, "long": 52, "medium": 26, "short": 9}
        assert docs["cointegration_pair_trading"]["optimization_bounds"][2] == {
            "max": 3.0, "min": 1.0, "param_name": "entryThreshold", "step": 0.1,
        }

    def test_defaults_unaffected_by_failed_run(self):
        before = velmora.get_strategy_defaults()["rsi"]
        error_of("rsi", {"closes": [1.0]}, {"period": 1})
        assert velmora.get_strategy_defaults()["rsi"] == before
