"""Record-list arguments seen from Python.

The reading itself is covered by the C++ tests of the record readers; these
cases check the road from Python objects through the module functions that
take record lists, and skip while those functions are not available.
"""
import math

import pytest

import velmora

GOOD_POINT = {"symbol": "AAA", "date": 1, "filing_date": 2, "period": "Q1", "data": {}}
GOOD_BAR = {"time": 1, "open": 1, "high": 1, "low": 1, "close": 1, "volume": 1}


def call(name, *args):
    try:
        return getattr(velmora, name)(*args)
    except NotImplementedError:
        pytest.skip(f"{name} is not available yet")


def raises_value_error(name, *args):
    with pytest.raises(ValueError) as info:
        call(name, *args)
    assert not getattr(info.value, "__notes__", None)
    return str(info.value)


@pytest.mark.parametrize(
    "fundamentals, message",
    [
        ([], "fundamentals must not be empty"),
        ([{"symbol": "A", "date": 1, "filing_date": 2, "period": "Q1"}], "invalid fundamentals: missing field `data`"),
        ([{"symbol": 5, "date": None}], "invalid fundamentals: invalid type: null, expected f64"),
        ([dict(GOOD_POINT, symbol=7)], "invalid fundamentals: invalid type: integer `7`, expected a string"),
        ([dict(GOOD_POINT, symbol=1.5)], "invalid fundamentals: invalid type: floating point `1.5`, expected a string"),
        ([dict(GOOD_POINT, date="2024-01-31")],
         'invalid fundamentals: invalid type: string "2024-01-31", expected f64'),
        ([dict(GOOD_POINT, date=math.nan)], "invalid fundamentals: invalid type: null, expected f64"),
        ([dict(GOOD_POINT, data={"revenue": True})], "invalid fundamentals: invalid type: boolean `true`, expected f64"),
        ([dict(GOOD_POINT, data=None)], "invalid fundamentals: invalid type: null, expected struct FundamentalPointData"),
        ([dict(GOOD_POINT, data=[1.0] * 38)],
         "invalid fundamentals: invalid length 38, expected struct FundamentalPointData with 39 elements"),
        ([{"Symbol": "A", "date": 1, "filing_date": 2, "period": "Q1", "data": {}}],
         "invalid fundamentals: missing field `symbol`"),
        ([None, GOOD_POINT, GOOD_POINT, 5], "invalid fundamentals: invalid type: null, expected struct FundamentalPoint"),
    ],
)
def test_fundamentals_list(fundamentals, message):
    assert raises_value_error("price_to_book", fundamentals) == message


def test_figures_that_are_absent_or_not_finite_are_skipped():
    points = [dict(GOOD_POINT, data={"market_cap": 10.0, "shareholders_equity": math.nan}),
              dict(GOOD_POINT, data={"marketCap": 10.0, "shareholdersEquity": 5.0}),
              dict(GOOD_POINT, data={"market_cap": 10.0, "shareholders_equity": None})]
    result = call("price_to_book", points)
    assert len(result) == 0


def test_all_lists_are_read_before_any_is_tested_for_emptiness():
    assert raises_value_error("dividend_yield", [], [[1, 2, 3]]) == (
        "invalid prices: invalid length 3, expected struct Bar with 6 elements")
    assert raises_value_error("dividend_yield", [GOOD_POINT], []) == "prices must not be empty"


@pytest.mark.parametrize(
    "prices, message",
    [
        ([[1, 2, 3]], "invalid prices: invalid length 3, expected struct Bar with 6 elements"),
        ([[1, 2, 3, 4, 5, 6, 7]], "invalid prices: invalid length 7, expected fewer elements in array"),
        ([[1, None, 3]], "invalid prices: invalid type: null, expected f64"),
        ([dict(GOOD_BAR, close=math.inf)], "invalid prices: invalid type: null, expected f64"),
    ],
)
def test_prices_list(prices, message):
    assert raises_value_error("dividend_yield", [GOOD_POINT], prices) == message


@pytest.mark.parametrize(
    "reports, message",
    [
        ([None], "invalid reports: invalid type: null, expected struct EarningsReportPoint"),
        (["x"], 'invalid reports: invalid type: string "x", expected struct EarningsReportPoint'),
        ([["A", 1, 1.5, 1.2]], 'invalid reports: invalid type: string "A", expected f64'),
    ],
)
def test_reports_list(reports, message):
    assert raises_value_error("earnings_surprise", reports) == message


def test_factor_values_that_were_not_finite_cannot_be_passed_back():
    assert raises_value_error("value_strategy", [{"symbol": "A", "date": 1, "value": None}]) == (
        "invalid factors: invalid type: null, expected f64")


def test_conversion_failure_anywhere_in_the_list_wins():
    bad = [5, GOOD_POINT, GOOD_POINT, GOOD_POINT, GOOD_POINT, {1: 2}]
    with pytest.raises(Exception) as info:
        call("price_to_book", bad)
    assert info.value.__notes__ == ["while processing 'fundamentals'"]


@pytest.mark.parametrize("value", ["not a list", 5, None])
def test_list_argument_of_the_wrong_kind(value):
    with pytest.raises(TypeError) as info:
        call("price_to_book", value)
    assert info.value.__notes__ == ["while processing 'fundamentals'"]
