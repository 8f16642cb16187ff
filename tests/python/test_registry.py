"""Indicator and factor registry queries, and the fundamental strategy lookups."""
import numpy as np
import pytest

import velmora
from helpers import pinned

INDICATOR_CATEGORIES = ["market", "momentum", "patterns", "shared", "trend", "volatility", "volume"]
FACTOR_CATEGORIES = ["composite", "event", "expectations", "growth", "onchain", "prediction", "quality", "reit",
                     "shareholder", "solvency", "value"]


def assert_empty_array(answer):
    assert isinstance(answer, np.ndarray)
    assert answer.dtype == np.float64 and answer.shape == (0,)


# -- every category query, against data/orders.json -----------------------------

ORDERS = pinned("orders")
CATEGORY_QUERIES = [("get_indicators_by_category", "get_all_indicator_categories"),
                    ("get_strategies_by_category", "get_all_categories"),
                    ("get_factors_by_category", "get_all_factor_categories")]


@pytest.mark.parametrize("query, categories", CATEGORY_QUERIES)
def test_categories_match_the_pinned_order(query, categories):
    assert getattr(velmora, categories)() == list(ORDERS[query])


@pytest.mark.parametrize("query, category",
                         [(q, c) for q, _ in CATEGORY_QUERIES for c in ORDERS[q]])
def test_category_ids_match_the_pinned_order(query, category):
    entries = getattr(velmora, query)(category)
    assert [e["id"] for e in entries] == ORDERS[query][category]
    assert all(e["category"] == category for e in entries)


# -- indicators ---------------------------------------------------------------

def test_indicator_registry_lists_177_entries_in_byte_order():
    answer = velmora.get_indicator_registry()
    assert list(answer) == ["indicators"]
    entries = answer["indicators"]
    assert len(entries) == 177
    ids = list(entries)
    assert ids == sorted(ids, key=lambda s: s.encode())
    for key, entry in entries.items():
        assert list(entry) == ["category", "description", "id", "name"]
        assert entry["id"] == key
        assert entry["category"] in INDICATOR_CATEGORIES
        assert all(isinstance(v, str) and v for v in entry.values())


def test_indicator_categories():
    assert velmora.get_all_indicator_categories() == INDICATOR_CATEGORIES


@pytest.mark.parametrize(
    "category, count, first, last",
    [
        ("momentum", 21, "tmo", "awesome_oscillator"),
        ("trend", 39, "wma", "absolute_price_oscillator"),
        ("volatility", 34, "twp", "ab"),
        ("volume", 22, "volume_weighted_average_price", "accumulation_distribution"),
        ("patterns", 52, "abandoned_baby", "bullish_engulfing"),
        ("market", 2, "mcclellan_oscillator", "advance_decline_line"),
        ("shared", 7, "value_when", "cointegration"),
    ],
)
def test_indicators_by_category_come_most_recent_first(category, count, first, last):
    entries = velmora.get_indicators_by_category(category)
    assert isinstance(entries, list) and len(entries) == count
    assert entries[0]["id"] == first and entries[-1]["id"] == last
    assert all(e["category"] == category for e in entries)


def test_shared_category_in_full():
    ids = [e["id"] for e in velmora.get_indicators_by_category("shared")]
    assert ids == ["value_when", "percentile_nearest_rank", "percentile_linear_interpolation", "percent_rank",
                   "pearson_correlation", "correlation", "cointegration"]


@pytest.mark.parametrize("category", ["Shared", "SHARED", " shared", "shared ", "", "factor", "value", "momentum\0"])
def test_indicators_by_unknown_category_answer_an_empty_float_array(category):
    assert_empty_array(velmora.get_indicators_by_category(category))


def test_indicator_by_id():
    entry = velmora.get_indicator_by_id("rsi")
    assert entry == {"category": "momentum", "description": "Relative Strength Index", "id": "rsi", "name": "RSI"}
    assert list(entry) == ["category", "description", "id", "name"]
    assert velmora.get_indicator_by_id(id="break_of_structure")["name"] == "Break of Structure"


@pytest.mark.parametrize(
    "id_, name, category, description",
    [
        ("awesome_oscillator", "Awesome Oscillator", "momentum",
         "Measures market momentum by comparing SMA of median price over two periods"),
        ("parabolic_sar", "Parabolic SAR", "trend", "Parabolic Stop and Reverse"),
        ("vwap", "VWAP", "volume", "Volume-Weighted Average Price"),
        ("value_when", "Value When", "shared", "Returns value from one series when a condition is met in another"),
        ("tarsel_momentum_oscillator", "Tarsel Momentum Oscillator", "momentum",
         "Tarsel Momentum Oscillator (TMO) open approximation: duration, priceMove, separation, level, combined"),
        ("kaufman_adaptive_moving_average", "Kaufman Adaptive Moving Average", "trend", "Alias for KAMA"),
        ("rolling_moving_average", "Rolling Moving Average", "trend", "Alias for RMA"),
        ("atr", "ATR", "volatility", "Alias for Average True Range"),
        ("amd", "AMD", "patterns", "Alias for Power of Three (AMD)"),
        ("cmo", "Chaikin Oscillator", "momentum", "Alias for Chaikin Oscillator"),
        ("bb", "Bollinger Bands", "volatility", "Bollinger Bands"),
        ("linreg", "Linear Regression", "trend", "Linear regression line over a period"),
        ("linear_regression", "Linear Regression", "patterns", "Linear regression slope and intercept"),
        ("larsson", "Larsson Lines", "momentum", "Larsson signal indicator using SMMA crossovers"),
        ("stars", "Stars", "patterns", "Morning star and evening star patterns"),
    ],
)
def test_indicator_rows(id_, name, category, description):
    assert velmora.get_indicator_by_id(id_) == {"category": category, "description": description, "id": id_,
                                                "name": name}


@pytest.mark.parametrize("id_", ["RSI", "Rsi", " rsi", "rsi ", "", "bollinger-bands", "bollingerBands", "value_strategy",
                                 "dividend_yield"])
def test_indicator_by_id_miss_is_none(id_):
    assert velmora.get_indicator_by_id(id_) is None


def test_every_indicator_function_has_a_row():
    ids = set(velmora.get_indicator_registry()["indicators"])
    names = velmora.__all__
    functions = set(names[names.index("cointegration"):names.index("altman_z_score")])
    assert len(functions) == 137
    assert functions <= ids
    assert ids - functions == {
        "moving_chande_forecast_oscillator", "kaufman_adaptive_moving_average", "er", "ui", "zs", "diamond_top",
        "diamond_bottom", "triple_top", "triple_bottom", "rectangle", "channels", "broadening", "rounding_bottom",
        "rounding_top", "bump_and_run", "island_reversal", "bos", "po3", "amd", "hammer", "inverted_hammer",
        "hanging_man", "shooting_star", "spinning_top", "long_legged_doji", "dragonfly_doji", "gravestone_doji",
        "bullish_harami", "bearish_harami", "piercing_line", "dark_cloud_cover", "tweezer_bottom", "tweezer_top",
        "three_white_soldiers", "three_black_crows", "three_inside_up", "three_inside_down", "three_outside_up",
        "three_outside_down", "abandoned_baby"}


def test_answers_are_fresh_objects():
    first = velmora.get_indicator_by_id("rsi")
    first["name"] = "changed"
    assert velmora.get_indicator_by_id("rsi")["name"] == "RSI"
    velmora.get_indicator_registry()["indicators"].clear()
    assert len(velmora.get_indicator_registry()["indicators"]) == 177


# -- factors --------------------------------------------------------------------

def test_factor_registry_lists_72_entries():
    entries = velmora.get_factor_registry()["factors"]
    assert len(entries) == 72
    assert list(entries) == sorted(entries, key=lambda s: s.encode())
    for key, entry in entries.items():
        assert list(entry) == ["category", "description", "id", "name", "needs_prices"]
        assert entry["id"] == key and type(entry["needs_prices"]) is bool
    assert {k for k, e in entries.items() if e["needs_prices"]} == {
        "price_to_earnings", "dividend_yield", "margin_of_safety", "price_to_affo", "analyst_target_upside"}


def test_every_factor_function_has_a_row():
    names = velmora.__all__
    functions = names[names.index("altman_z_score"):names.index("value_strategy")]
    assert len(functions) == 72
    assert set(functions) == set(velmora.get_factor_registry()["factors"])


def test_factor_categories():
    assert velmora.get_all_factor_categories() == FACTOR_CATEGORIES


@pytest.mark.parametrize(
    "category, count",
    [("value", 20), ("quality", 16), ("growth", 14), ("solvency", 4), ("shareholder", 4), ("reit", 2),
     ("composite", 3), ("event", 1), ("expectations", 2), ("onchain", 4), ("prediction", 2)],
)
def test_factor_category_sizes(category, count):
    entries = velmora.get_factors_by_category(category)
    assert len(entries) == count and all(e["category"] == category for e in entries)


def test_factors_by_category_come_most_recent_first():
    ids = [e["id"] for e in velmora.get_factors_by_category("value")]
    assert ids[:3] == ["price_to_earnings_ratio", "price_to_book_ratio", "book_value_per_share"]
    assert ids[-3:] == ["price_to_sales", "price_to_book", "price_to_earnings"]
    assert [e["id"] for e in velmora.get_factors_by_category("prediction")] == ["odds_momentum",
                                                                                  "prediction_market_odds"]


@pytest.mark.parametrize("category", ["Value", "VALUE", "on_chain", "momentum", ""])
def test_factors_by_unknown_category_answer_an_empty_float_array(category):
    assert_empty_array(velmora.get_factors_by_category(category))


def test_factor_by_id():
    assert velmora.get_factor_by_id("dividend_yield") == {
        "category": "value", "description": "Dividend Yield: dividendsPerShare / price", "id": "dividend_yield",
        "name": "Dividend Yield", "needs_prices": True}
    assert velmora.get_factor_by_id("net_margin") == {
        "category": "quality", "description": "Net Profit Margin: netIncome / revenue", "id": "net_margin",
        "name": "Net Profit Margin", "needs_prices": False}
    assert velmora.get_factor_by_id("historical_volatility_vs_beta")["description"] == (
        "Placeholder \u2014 requires price data not available in current data")


@pytest.mark.parametrize("id_", ["Dividend_Yield", "dividend-yield", "dividendYield", "rsi", ""])
def test_factor_by_id_miss_is_none(id_):
    assert velmora.get_factor_by_id(id_) is None


# -- argument handling ------------------------------------------------------------

@pytest.mark.parametrize(
    "function, parameter",
    [("get_indicator_by_id", "id"), ("get_indicators_by_category", "category"), ("get_factor_by_id", "id"),
     ("get_factors_by_category", "category"), ("strategy_metadata", "name"), ("strategy_defaults", "name")],
)
def test_non_str_argument_is_a_type_error_with_note(function, parameter):
    with pytest.raises(TypeError) as info:
        getattr(velmora, function)(5)
    assert info.value.__notes__ == [f"while processing '{parameter}'"]
    with pytest.raises(TypeError):
        getattr(velmora, function)()


@pytest.mark.parametrize("function", ["get_indicator_registry", "get_all_indicator_categories",
                                      "get_factor_registry", "get_all_factor_categories"])
def test_no_argument_queries_refuse_arguments(function):
    with pytest.raises(TypeError):
        getattr(velmora, function)("x")


# -- fundamental strategy lookups ----------------------------------------------------

STRATEGY_NAMES = velmora.__all__[velmora.__all__.index("value_strategy"):velmora.__all__.index("strategy_metadata")]


def test_there_are_86_strategy_names():
    assert len(STRATEGY_NAMES) == 86


@pytest.mark.parametrize(
    "name",
    ["value-investing", "value_strategy_metadata", "value_strategy_defaults", "VALUE_STRATEGY", "value_strategy ",
     " value_strategy", "value-strategy", "", "rsi_strategy", "adx_rsi_trend_momentum", "run_strategy",
     "strategy_metadata", "\u00e9_strategy"],
)
@pytest.mark.parametrize("function", ["strategy_metadata", "strategy_defaults"])
def test_unknown_names(function, name):
    with pytest.raises(ValueError) as info:
        getattr(velmora, function)(name)
    assert info.value.args == (f"Unknown strategy: {name}",)
    assert not getattr(info.value, "__notes__", None)


def lookup(function, name):
    """The document, or None when the strategy answers as an unknown name."""
    try:
        return getattr(velmora, function)(name)
    except ValueError as e:
        assert e.args == (f"Unknown strategy: {name}",)
        return None


@pytest.mark.parametrize("name", STRATEGY_NAMES)
def test_every_strategy_name_answers_a_document_or_unknown(name):
    # A strategy whose documents are not built yet answers like an unknown name.
    metadata = lookup("strategy_metadata", name)
    if metadata is not None:
        assert list(metadata) == ["category", "default_timeframes", "description", "id", "name"]
    defaults = lookup("strategy_defaults", name)
    if defaults is not None:
        assert list(defaults) == ["optimization_bounds", "params"]


@pytest.mark.parametrize(
    "name, owner",
    [("benjamin_graham_strategy", "bill_miller_strategy"), ("charlie_munger_strategy", "bill_miller_strategy"),
     ("john_templeton_strategy", "bill_miller_strategy"), ("philip_fisher_strategy", "bill_miller_strategy"),
     ("walter_schloss_strategy", "bill_miller_strategy"),
     ("earnings_growth_vs_competition_strategy", "revenue_growth_vs_competition_strategy"),
     ("ebitda_growth_vs_competition_strategy", "revenue_growth_vs_competition_strategy"),
     ("growth_investing_suite_strategy", "value_investing_suite_strategy"),
     ("quality_investing_suite_strategy", "value_investing_suite_strategy")],
)
def test_shared_defaults_documents(name, owner):
    shared, own = lookup("strategy_defaults", name), lookup("strategy_defaults", owner)
    assert (shared is None) == (own is None)
    if own is not None:
        assert repr(shared) == repr(own)


def test_lookup_by_keyword():
    assert repr(velmora.strategy_defaults(name="peg_strategy")) == repr(velmora.strategy_defaults("peg_strategy"))
    with pytest.raises(ValueError, match="^Unknown strategy: peg-strategy$"):
        velmora.strategy_defaults(name="peg-strategy")
    with pytest.raises(TypeError):
        velmora.strategy_metadata(id="peg_strategy")
