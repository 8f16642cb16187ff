"""Factors that score, compare, group, price or pair records."""
import math

import numpy as np
import pytest

import velmora

DAY = 86_400_000.0
YEAR = 31_557_600_000.0  # 365.25 days


def filing(data=None, symbol="AAA", date=0.0, filing_date=None, period="Q1"):
    return {"symbol": symbol, "date": date, "filing_date": date if filing_date is None else filing_date,
            "period": period, "data": data or {}}


def bar(time, close):
    return {"time": time, "open": 1.0, "high": 1.0, "low": 1.0, "close": close, "volume": 1.0}


def sample(metric, time, value):
    return {"metric": metric, "time": time, "value": value}


def market(market_id, time, price):
    return {"market_id": market_id, "time": time, "price": price, "volume": 1.0}


def is_empty_result(result):
    return isinstance(result, np.ndarray) and result.dtype == np.float64 and result.shape == (0,)


def points(result):
    """(symbol, date, value) triples; the empty result as []."""
    if is_empty_result(result):
        return []
    assert isinstance(result, list)
    return [(p["symbol"], p["date"], p["value"]) for p in result]


def values(result):
    return [v for _, _, v in points(result)]


# --- composite scores ------------------------------------------------------------------------------------------

@pytest.mark.parametrize(
    "data, expected",
    [
        ({"total_assets": 1000, "net_income": 100, "revenue": 1500, "market_cap": 2000, "total_liabilities": 500},
         4.628500000000001),
        ({"total_assets": 1000}, 0.39999999999999997),
        ({"total_assets": 1000, "market_cap": 2000}, 0.39999999999999997),
        ({"total_assets": 1000, "market_cap": 2000, "total_liabilities": 0}, 0.39999999999999997),
        ({"total_assets": 1000, "revenue": 300, "market_cap": 700, "total_liabilities": 300},
         ((0 + (300 / 1000) * 0.999) + (700 / 300) * 0.6 + 0.12) + 0.27999999999999997),
        ({"total_assets": 0, "net_income": 100}, None),
        ({"total_assets": -5, "net_income": 100}, None),
        ({"net_income": 100}, None),
        ({"total_assets": 1e-300, "revenue": 1e300}, None),  # overflowing score
    ],
)
def test_altman_z_score(data, expected):
    result = velmora.altman_z_score([filing(data, date=3.0, filing_date=9.0)])
    assert points(result) == ([] if expected is None else [("AAA", 3.0, expected)])


@pytest.mark.parametrize(
    "data, expected",
    [
        ({"eps": 5, "market_cap": 1000, "shares_outstanding": 100, "net_income": 50, "total_assets": 1000,
          "total_liabilities": 400}, 0.5625),
        ({"eps": 3, "market_cap": 700, "shares_outstanding": 100}, 3 / 7.0),
        ({"net_income": 50, "total_assets": 300, "total_liabilities": 100}, 50 / 250.0),
        # a capital at or below zero leaves only the earnings yield
        ({"eps": 1, "market_cap": 1000, "shares_outstanding": 100, "net_income": 50, "total_assets": 100,
          "total_liabilities": 200}, 0.1),
        ({"eps": -5, "market_cap": 1000, "shares_outstanding": 100, "net_income": 50, "total_assets": 1000,
          "total_liabilities": 400}, None),
        ({}, None),
    ],
)
def test_magic_formula(data, expected):
    result = velmora.magic_formula([filing(data, date=3.0, filing_date=9.0)])
    assert points(result) == ([] if expected is None else [("AAA", 3.0, expected)])


@pytest.mark.parametrize(
    "data, expected",
    [
        ({"net_income": 100, "operating_cash_flow": 120, "total_assets": 1000}, 0.9885714285714285),
        ({"net_income": 100, "operating_cash_flow": 120, "total_assets": 1000, "revenue": 1000,
          "gross_profit": 400, "current_assets": 300, "current_liabilities": 100}, 0.8720000000000001),
        ({"net_income": 0, "operating_cash_flow": 0, "total_assets": 0}, 0.5),
        ({"net_income": 0, "operating_cash_flow": 10, "total_assets": 0}, 0.0),
        # accruals beyond 100% of assets score 0; negative cash flow clamps to 0
        ({"net_income": 100, "operating_cash_flow": -50, "total_assets": 100}, (0.4 * 0.0 + 0.3 * 0.0) / 0.7),
        ({"net_income": 100, "total_assets": 1000}, None),
    ],
)
def test_quality_of_earnings_index(data, expected):
    result = velmora.quality_of_earnings_index([filing(data, date=3.0, filing_date=9.0)])
    assert points(result) == ([] if expected is None else [("AAA", 9.0, expected)])


PIOTROSKI_EARLY = filing({"net_income": 50, "total_assets": 1000, "total_liabilities": 600, "revenue": 500,
                          "operating_cash_flow": 40}, date=100.0, filing_date=900.0)
PIOTROSKI_LATE = filing({"net_income": 80, "total_assets": 1000, "total_liabilities": 500, "revenue": 600,
                         "operating_cash_flow": 100}, date=200.0, filing_date=100.0)


@pytest.mark.parametrize("order", [(0, 1), (1, 0)])
def test_piotroski_scores_the_later_filing_by_date(order):
    pair = [PIOTROSKI_EARLY, PIOTROSKI_LATE]
    assert points(velmora.piotroski_f_score([pair[i] for i in order])) == [("AAA", 200.0, 6.0)]


def test_piotroski_criteria_fail_strictly():
    same = {"net_income": 0, "total_assets": 1000, "total_liabilities": 500, "revenue": 600,
            "operating_cash_flow": 0}
    result = velmora.piotroski_f_score([filing(same, date=1.0), filing(same, date=2.0)])
    assert points(result) == [("AAA", 2.0, 0.0)]


def test_piotroski_groups_symbols():
    one_each = [filing({"net_income": 1}, symbol=s) for s in "ABC"]
    assert is_empty_result(velmora.piotroski_f_score(one_each))
    three = [filing({"net_income": 1}, date=d) for d in (3.0, 1.0, 2.0)]
    mixed = three + [filing({"net_income": 1}, symbol="B", date=7.0)]
    assert points(velmora.piotroski_f_score(mixed)) == [("AAA", 2.0, 1.0), ("AAA", 3.0, 1.0)]


def test_historical_volatility_vs_beta_returns_nothing():
    assert is_empty_result(velmora.historical_volatility_vs_beta([filing({"revenue": 1})]))


# --- year-over-year and sequential growth --------------------------------------------------------------------

def yoy_pair(gap, previous=100.0, current=110.0, period2="Q1", key="revenue"):
    return [filing({key: previous}, date=0.0, filing_date=5.0),
            filing({key: current}, date=gap, filing_date=gap + 5.0, period=period2)]


@pytest.mark.parametrize(
    "filings, expected",
    [
        (yoy_pair(365 * DAY), [("AAA", 365 * DAY + 5.0, (110.0 - 100.0) / 100.0)]),
        (yoy_pair(330 * DAY), []),
        (yoy_pair(335.25 * DAY), [("AAA", 335.25 * DAY + 5.0, (110.0 - 100.0) / 100.0)]),
        (yoy_pair(395.25 * DAY), [("AAA", 395.25 * DAY + 5.0, (110.0 - 100.0) / 100.0)]),
        (yoy_pair(396 * DAY), []),
        (yoy_pair(730 * DAY), []),
        (yoy_pair(365 * DAY, previous=-50.0, current=25.0), [("AAA", 365 * DAY + 5.0, 1.5)]),
        (yoy_pair(365 * DAY, previous=0.0), []),
        (yoy_pair(365 * DAY, period2="Q2"), []),
        # the later filing first in the input: ordered by date
        (yoy_pair(365 * DAY)[::-1], [("AAA", 365 * DAY + 5.0, (110.0 - 100.0) / 100.0)]),
    ],
)
def test_revenue_growth_yo_y(filings, expected):
    assert points(velmora.revenue_growth_yo_y(filings)) == expected


def test_year_over_year_compares_only_the_immediate_predecessor():
    middle_missing = [filing({"revenue": 100.0}, date=0.0), filing({}, date=365 * DAY),
                      filing({"revenue": 120.0}, date=730 * DAY)]
    assert is_empty_result(velmora.revenue_growth_yo_y(middle_missing))
    twins = [filing({"revenue": 100.0}, date=0.0), filing({"revenue": 200.0}, date=0.0),
             filing({"revenue": 300.0}, date=365 * DAY)]
    assert values(velmora.revenue_growth_yo_y(twins)) == [0.5]


YOY_FACTORS = [("epsgrowth", "eps"), ("cost_growth_yo_y", "cost_and_expenses"), ("revenue_growth_yo_y", "revenue")]


@pytest.mark.parametrize("name, key", YOY_FACTORS)
def test_year_over_year_pairs_by_date_not_filing_date(name, key):
    def q1(value, date, filing_date):
        return filing({key: value}, date=date, filing_date=filing_date)

    # A filing of day 20 published late (day 400), after the year-on filing of
    # day 365 (published day 380): by date, day 365 follows day 20 (345 days,
    # 120 against 80); by filing date it would follow day 0 (120 against 100).
    late = [q1(100.0, 0.0, 10 * DAY), q1(80.0, 20 * DAY, 400 * DAY), q1(120.0, 365 * DAY, 380 * DAY)]
    assert points(getattr(velmora, name)(late)) == [("AAA", 380 * DAY, 0.5)]
    # Year 0 restated after year 2 was filed: by date every year follows the
    # one before (125 against 100, 150 against 125); by filing date year 0
    # would come last and year 1 would have no predecessor.
    restated = [q1(150.0, 730 * DAY, 735 * DAY), q1(100.0, 0.0, 740 * DAY), q1(125.0, 365 * DAY, 370 * DAY)]
    assert points(getattr(velmora, name)(restated)) == [("AAA", 370 * DAY, 0.25), ("AAA", 735 * DAY, 0.2)]


@pytest.mark.parametrize("name, key", YOY_FACTORS)
def test_year_over_year_factors_read_their_own_figure(name, key):
    others = {"eps", "cost_and_expenses", "revenue"} - {key}
    filings = yoy_pair(365 * DAY, previous=80.0, current=100.0, key=key)
    for f in filings:
        f["data"].update({k: 1.0 + len(k) for k in others})
    assert values(getattr(velmora, name)(filings)) == [(100.0 - 80.0) / 80.0]


def test_year_over_year_groups_by_symbol_and_period():
    filings = [filing({"revenue": 100.0}, symbol="A", date=0.0, period="Q1"),
               filing({"revenue": 50.0}, symbol="A", date=10.0, period="Q2"),
               filing({"revenue": 100.0}, symbol="a", date=0.0, period="Q1"),
               filing({"revenue": 150.0}, symbol="A", date=365 * DAY, period="Q1"),
               filing({"revenue": 60.0}, symbol="A", date=365 * DAY + 10.0, period="Q2")]
    assert sorted(points(velmora.revenue_growth_yo_y(filings))) == [
        ("A", 365 * DAY, 0.5), ("A", 365 * DAY + 10.0, (60.0 - 50.0) / 50.0)]


@pytest.mark.parametrize("name", ["eps_growth_qo_q", "growth_eps"])
def test_sequential_eps_growth(name):
    eps = [1.0, 1.2, 0.0, 0.5]
    filings = [filing({"eps": e}, filing_date=10.0 * (i + 1), date=-float(i), period=f"P{i}")
               for i, e in enumerate(eps)]
    expected = [("AAA", 20.0, (1.2 - 1.0) / 1.0), ("AAA", 30.0, -1.0)]
    assert points(getattr(velmora, name)(filings)) == expected
    assert points(getattr(velmora, name)(filings[::-1])) == expected
    lone = [filing({"eps": 1.0}, symbol="B")]
    assert points(getattr(velmora, name)(filings + lone)) == expected


def test_sequential_eps_growth_uses_absolute_previous():
    filings = [filing({"eps": -2.0}, filing_date=1.0), filing({"eps": -1.0}, filing_date=2.0)]
    assert values(velmora.eps_growth_qo_q(filings)) == [0.5]


def test_free_cash_flow_growth():
    filings = [filing({"operating_cash_flow": 100, "capital_expenditure": 20}, filing_date=1.0),
               filing({"operating_cash_flow": 130}, filing_date=2.0),
               filing({"capital_expenditure": 5}, filing_date=3.0),
               filing({"operating_cash_flow": 10, "capital_expenditure": 10}, filing_date=4.0),
               filing({"operating_cash_flow": 30}, filing_date=5.0)]
    assert points(velmora.free_cash_flow_growth(filings)) == [("AAA", 2.0, 0.625)]


# --- per-symbol history ----------------------------------------------------------------------------------------

def paying(n, dps=1.0):
    return [filing({"dividends_per_share": dps}, filing_date=float(i)) for i in range(n)]


@pytest.mark.parametrize(
    "filings, expected",
    [
        (paying(3), [("AAA", 2.0, 1.0)]),
        ([filing({"dividends_per_share": 0.0}, filing_date=-1.0)] + paying(40), [("AAA", 39.0, 1.0)]),
        ([filing({"dividends_per_share": 0.0}, filing_date=0.5)] + paying(40), [("AAA", 39.0, 0.0)]),
        (paying(3) + [filing({}, filing_date=5.0)], [("AAA", 5.0, 0.0)]),
    ],
)
def test_dividend_positive_10_years(filings, expected):
    assert points(velmora.dividend_positive_10_years(filings)) == expected


@pytest.mark.parametrize(
    "name, key",
    [("eps_growth_10_year", "eps"), ("share_count_growth", "shares_outstanding")],
)
def test_point_to_point_growth(name, key):
    fn = getattr(velmora, name)
    two_years = [filing({key: 2.0}, filing_date=2 * YEAR + 7.0), filing({key: 1.0}, filing_date=7.0),
                 filing({}, filing_date=YEAR)]
    [(symbol, date, value)] = points(fn(two_years))
    assert (symbol, date) == ("AAA", 2 * YEAR + 7.0)
    np.testing.assert_allclose(value, math.sqrt(2) - 1, rtol=1e-15)
    assert is_empty_result(fn([filing({key: 1.0}, filing_date=5.0), filing({key: 2.0}, filing_date=5.0)]))
    assert is_empty_result(fn([filing({key: 0.0}, filing_date=0.0), filing({key: 2.0}, filing_date=YEAR)]))
    assert is_empty_result(fn([filing({key: 1.0}, filing_date=0.0)]))
    negative_end = fn([filing({key: 1.0}, filing_date=0.0), filing({key: -2.0}, filing_date=YEAR / 2)])
    assert values(negative_end) == [3.0]  # (-2)^2 - 1: the exponent is whole
    fractional = fn([filing({key: 1.0}, filing_date=0.0), filing({key: -2.0}, filing_date=2 * YEAR)])
    assert values(fractional) == [None]  # (-2)^0.5 is not a number


def test_five_y_revenue_growth_per_share():
    rows = [(100.0, 10.0), (1.0, 1.0), (1.0, 1.0), (1.0, 1.0), (1.0, 1.0), (400.0, 20.0), (5.0, 0.0)]
    filings = [filing({"revenue": r, "shares_outstanding": s}, filing_date=float(i)) for i, (r, s) in enumerate(rows)]
    assert is_empty_result(velmora.five_y_revenue_growth_per_share(filings[:5]))
    [(symbol, date, value)] = points(velmora.five_y_revenue_growth_per_share(filings))
    assert (symbol, date) == ("AAA", 5.0)
    np.testing.assert_allclose(value, 2 ** 0.2 - 1, rtol=1e-15)


@pytest.mark.parametrize(
    "name, key, period, expected_values",
    [
        ("eps_growth_cagr", "eps", 1, [2.0 / 1.0 - 1, 3.0 / 2.0 - 1]),
        ("revenue_growth_cagr", "revenue", 2, [3.0 ** 0.5 - 1]),
        ("eps_growth_cagr", "eps", 3, []),
        ("eps_growth_cagr", "eps", 0, [0.0, 0.0, 0.0]),
        ("revenue_growth_cagr", "revenue", 4294967295, []),
    ],
)
def test_lagged_cagr(name, key, period, expected_values):
    filings = [filing({key: v}, filing_date=float(i)) for i, v in enumerate([1.0, 2.0, 3.0])]
    np.testing.assert_allclose(values(getattr(velmora, name)(filings, period=period)), expected_values, rtol=1e-15)


@pytest.mark.parametrize("name", ["eps_growth_cagr", "revenue_growth_cagr"])
def test_lagged_cagr_defaults_to_five_filings(name):
    key = "eps" if name == "eps_growth_cagr" else "revenue"
    filings = [filing({key: v}, filing_date=float(i)) for i, v in enumerate([1.0, -1.0, 1.0, 1.0, 1.0, 32.0, 7.0])]
    result = getattr(velmora, name)(filings)
    assert points(result) == points(getattr(velmora, name)(filings, None))
    np.testing.assert_allclose(values(result), [1.0], rtol=1e-15)  # only 32 vs 1; the start -1 fails


def test_cagr_skips_non_positive_start():
    filings = [filing({"eps": v}, filing_date=float(i)) for i, v in enumerate([0.0, -1.0, -2.0, 5.0])]
    assert is_empty_result(velmora.eps_growth_cagr(filings, period=2))


EPS_SERIES = [1.0, 2.0, None, 4.0, 5.0]


def eps_filings(series, symbol="AAA"):
    return [filing({"eps": e}, symbol=symbol, filing_date=float(10 * i), date=-float(i)) for i, e in
            enumerate(series)]


@pytest.mark.parametrize(
    "periods, expected",
    [
        (4, [("AAA", 30.0, (1.0 + 2.0 + 4.0) / 3), ("AAA", 40.0, (2.0 + 4.0 + 5.0) / 3)]),
        (None, [("AAA", 30.0, (1.0 + 2.0 + 4.0) / 3), ("AAA", 40.0, (2.0 + 4.0 + 5.0) / 3)]),
        (1, [("AAA", 0.0, 1.0), ("AAA", 10.0, 2.0), ("AAA", 30.0, 4.0), ("AAA", 40.0, 5.0)]),
        (6, []),
        (0, []),
        (4294967295, []),
    ],
)
def test_eps_avg(periods, expected):
    assert points(velmora.eps_avg(eps_filings(EPS_SERIES)[::-1], periods=periods)) == expected


@pytest.mark.parametrize(
    "series, periods, expected",
    [
        ([1.0, -1.0, None, 2.0], 3, [("AAA", 20.0, 1.0), ("AAA", 30.0, 1.0)]),
        ([1.0, -1.0, None, 2.0], 1, [("AAA", 0.0, 1.0), ("AAA", 10.0, 0.0), ("AAA", 20.0, 0.0), ("AAA", 30.0, 1.0)]),
        ([1.0] * 9, None, []),
        ([1.0] * 9 + [0.0, 2.0], None, [("AAA", 90.0, 9.0), ("AAA", 100.0, 9.0)]),
        ([1.0], 0, []),
    ],
)
def test_eps_positive_count(series, periods, expected):
    assert points(velmora.eps_positive_count(eps_filings(series), periods=periods)) == expected


SEASONAL = [("Q1", 100.0), ("Q2", 80.0), ("Q3", 90.0), ("Q4", 150.0),
            ("Q1", 120.0), ("Q2", 80.0), ("Q3", 110.0), ("Q4", 130.0)]


def seasonal_filings(rows):
    # dates ascend with the rows; filing dates run the other way
    return [filing({"revenue": r}, period=p, date=float(100 * i), filing_date=float(-i)) for i, (p, r) in
            enumerate(rows)]


def test_revenue_seasonality():
    filings = seasonal_filings(SEASONAL)
    [(symbol, date, value)] = points(velmora.revenue_seasonality(filings[::-1]))
    assert (symbol, date) == ("AAA", 700.0)
    np.testing.assert_allclose(value, 60 / 107.5, rtol=1e-15)


@pytest.mark.parametrize(
    "rows",
    [
        SEASONAL[:7],
        [(p if p != "Q3" else "Q2", r) for p, r in SEASONAL],
        [(p if p != "Q3" else "q3", r) for p, r in SEASONAL],
    ],
)
def test_revenue_seasonality_needs_eight_filings_and_every_quarter(rows):
    assert is_empty_result(velmora.revenue_seasonality(seasonal_filings(rows)))


def test_revenue_seasonality_counts_every_filing_and_dates_the_latest():
    rows = SEASONAL[:4] + [("Q1", None)] * 3 + [("FY", 999.0)]
    filings = seasonal_filings([(p, r) for p, r in rows])
    for f in filings:
        if f["data"]["revenue"] is None:
            del f["data"]["revenue"]
    [(_, date, value)] = points(velmora.revenue_seasonality(filings))
    assert date == 700.0
    np.testing.assert_allclose(value, (150 - 80) / ((100 + 80 + 90 + 150) / 4), rtol=1e-15)
    zero_mean = seasonal_filings([(p, 0.0) for p, _ in SEASONAL])
    assert values(velmora.revenue_seasonality(zero_mean)) == [None]


# --- price-based factors ---------------------------------------------------------------------------------------

BARS = [bar(100.0, 10.0), bar(200.0, 20.0), bar(300.0, 30.0)]


@pytest.mark.parametrize("bars", [BARS, [BARS[2], BARS[0], BARS[1]]])
def test_dividend_yield_prices_at_or_after_the_filing(bars):
    filings = [filing({"dividends_per_share": 2.0}, filing_date=200.0, date=1.0),
               filing({"dividends_per_share": 3.0}, filing_date=150.0, symbol="BBB"),
               filing({"dividends_per_share": 2.0}, filing_date=301.0),
               filing({}, filing_date=100.0)]
    assert points(velmora.dividend_yield(filings, bars)) == [("AAA", 200.0, 0.1), ("BBB", 150.0, 3.0 / 20.0)]


def test_equal_bar_times_use_the_earliest_in_the_input():
    bars = [bar(200.0, 20.0), bar(200.0, 25.0)]
    assert values(velmora.dividend_yield([filing({"dividends_per_share": 1.0}, filing_date=150.0)], bars)) == [0.05]


@pytest.mark.parametrize(
    "name, data, expected",
    [
        ("dividend_yield", {"dividends_per_share": 2.0}, None),
        ("margin_of_safety", {"dcf": 150.0}, None),
        ("price_to_affo", {"affo_per_share": 4.0}, None),
        ("analyst_target_upside", {"analyst_target_price": 90.0}, None),
        ("price_to_earnings", {"eps": 4.0}, 0.0),
    ],
)
def test_only_the_first_bar_at_or_after_is_considered(name, data, expected):
    bars = [bar(100.0, 0.0), bar(200.0, 50.0)]
    result = getattr(velmora, name)([filing(data, filing_date=50.0)], bars)
    assert points(result) == ([] if expected is None else [("AAA", 50.0, expected)])


@pytest.mark.parametrize(
    "name, data, expected",
    [
        ("margin_of_safety", {"dcf": 150.0}, 0.5),
        ("margin_of_safety", {"dcf": -30.0}, -30.0 / 100.0 - 1),
        ("analyst_target_upside", {"analyst_target_price": 90.0}, -0.1),
        ("price_to_affo", {"affo_per_share": 4.0}, 25.0),
        ("price_to_affo", {"affo_per_share": 0.0}, None),  # non-finite value
        ("price_to_earnings", {"eps": 3.0}, 100.0 / 3.0),
        ("dividend_yield", {"dividends_per_share": 0.0}, 0.0),
    ],
)
def test_price_based_values(name, data, expected):
    result = getattr(velmora, name)([filing(data, filing_date=100.0)], [bar(100.0, 100.0)])
    assert points(result) == [("AAA", 100.0, expected)]


@pytest.mark.parametrize("eps", [0.0, -1.0, None])
def test_price_to_earnings_needs_positive_eps(eps):
    data = {} if eps is None else {"eps": eps}
    assert is_empty_result(velmora.price_to_earnings([filing(data, filing_date=100.0)], [bar(100.0, 100.0)]))


def test_price_based_output_keeps_filing_order():
    filings = [filing({"dcf": 60.0}, filing_date=300.0), filing({"dcf": 40.0}, filing_date=100.0)]
    assert points(velmora.margin_of_safety(filings, BARS)) == [("AAA", 300.0, 1.0), ("AAA", 100.0, 3.0)]


# --- on-chain, prediction markets, earnings and ratings ----------------------------------------------------

@pytest.mark.parametrize(
    "name, numerator, denominator",
    [("nvt_ratio", "marketCap", "transactionVolume"), ("staking_ratio", "stakedSupply", "totalSupply")],
)
def test_paired_on_chain_ratio(name, numerator, denominator):
    data = [sample(numerator, 300.0, 60.0), sample(denominator, 100.0, 4.0), sample(numerator, 100.0, 10.0),
            sample(denominator, 300.0, 20.0), sample(numerator, 100.0, 12.0), sample(denominator, 200.0, 0.0),
            sample(numerator, 200.0, 5.0), sample(numerator, 400.0, 5.0), sample("other", 400.0, 1.0),
            sample(numerator, 10.7, 9.0), sample(denominator, 10.2, 3.0)]
    assert points(getattr(velmora, name)(data)) == [("", 10.0, 3.0), ("", 100.0, 3.0), ("", 300.0, 3.0)]
    assert is_empty_result(getattr(velmora, name)([sample(denominator, 1.0, 1.0)]))


def test_paired_on_chain_times_saturate():
    data = [sample("marketCap", 1e300, 6.0), sample("transactionVolume", 2e300, 3.0)]
    assert points(velmora.nvt_ratio(data)) == [("", float(2 ** 63), 2.0)]


def test_active_address_growth():
    daily = [sample("activeAddresses", d * DAY, v) for d, v in [(2, 150.0), (0, 100.0), (1, 120.0)]]
    assert points(velmora.active_address_growth(daily + [sample("other", DAY / 2, 1.0)])) == [
        ("", DAY, 0.2), ("", 2 * DAY, (150.0 - 120.0) / 120.0)]
    apart = [sample("activeAddresses", 0.0, 100.0), sample("activeAddresses", 40 * DAY, 120.0)]
    assert is_empty_result(velmora.active_address_growth(apart))
    assert values(velmora.active_address_growth(apart, period=40)) == [0.2]
    assert is_empty_result(velmora.active_address_growth(apart, period=39.99))
    not_positive = [sample("activeAddresses", 0.0, 0.0), sample("activeAddresses", DAY, 10.0)]
    assert is_empty_result(velmora.active_address_growth(not_positive))


def test_a_distant_previous_sample_is_never_skipped_over():
    data = [sample("activeAddresses", 0.0, 100.0), sample("activeAddresses", DAY, 110.0),
            sample("activeAddresses", 50 * DAY, 120.0)]
    assert points(velmora.active_address_growth(data)) == [("", DAY, (110.0 - 100.0) / 100.0)]


def test_exchange_flow_momentum():
    data = [sample("exchangeNetflow", 0.0, -100.0), sample("exchangeNetflow", DAY, -50.0),
            sample("exchangeNetflow", 2 * DAY, 0.0), sample("exchangeNetflow", 3 * DAY, 10.0)]
    assert points(velmora.exchange_flow_momentum(data)) == [("", DAY, 0.5), ("", 2 * DAY, 1.0)]
    assert is_empty_result(velmora.exchange_flow_momentum(data, period=0.5))


def test_prediction_market_odds_groups_by_market_in_time_order():
    data = [market("a", 3.0, 0.3), market("b", 1.0, 0.9), market("a", 1.0, 0.1), market("a", 2.0, 0.2)]
    result = points(velmora.prediction_market_odds(data))
    assert len(result) == 4
    assert [p for p in result if p[2] < 0.5] == [("", 1.0, 0.1), ("", 2.0, 0.2), ("", 3.0, 0.3)]


@pytest.mark.parametrize(
    "period, prices, expected",
    [
        (1, [0.5, 0.75], [0.5]),
        (None, [0.5, 0.75], [0.5]),
        (2, [0.5, 0.75], []),
        (2, [0.5, 0.75, 0.25], [(0.25 - 0.5) / 0.5]),
        (0, [0.5, 0.0, 0.2], [0.0, 0.0]),
        (1, [0.0, 0.5, 0.25], [(0.25 - 0.5) / 0.5]),
        (4294967295, [0.5, 0.75], []),
    ],
)
def test_odds_momentum(period, prices, expected):
    data = [market("m", float(i), p) for i, p in enumerate(prices)][::-1]
    assert values(velmora.odds_momentum(data, period=period)) == expected


def test_odds_momentum_dates_the_later_sample_and_keeps_markets_apart():
    data = [market("a", 10.0, 0.5), market("b", 11.0, 0.2), market("a", 20.0, 0.75)]
    assert points(velmora.odds_momentum(data)) == [("", 20.0, 0.5)]


@pytest.mark.parametrize(
    "actual, estimated, expected",
    [(1.5, -1.0, 2.5), (1.2, 1.0, (1.2 - 1.0) / 1.0), (-0.5, 0.25, -3.0), (1.0, 0.0, None)],
)
def test_earnings_surprise(actual, estimated, expected):
    report = {"symbol": "AAA", "date": 42.0, "eps_actual": actual, "eps_estimated": estimated}
    result = velmora.earnings_surprise([report])
    assert points(result) == ([] if expected is None else [("AAA", 42.0, expected)])


def test_earnings_surprise_keeps_report_order_and_reads_array_form():
    reports = [[5.0, "B", 2.0, 1.0], {"symbol": "A", "date": 1.0, "eps_actual": 1.0, "eps_estimated": 2.0}]
    assert points(velmora.earnings_surprise(reports)) == [("B", 5.0, 1.0), ("A", 1.0, -0.5)]


def rated(ratings, symbol="AAA"):
    out = []
    for i, r in enumerate(ratings):
        out.append(filing({} if r is None else {"rating": r}, symbol=symbol, filing_date=float(10 * i),
                          date=-float(i)))
    return out


@pytest.mark.parametrize(
    "ratings, period, expected",
    [
        ([3.0, 4.0, 5.0], 2, [("AAA", 20.0, 5.0 - 3.5)]),
        ([3.0, None, 5.0], 2, [("AAA", 20.0, 5.0 - 3.0)]),
        ([None, None, 5.0], 2, []),
        ([3.0, 4.0, None], 2, []),
        ([3.0, 4.0, 5.0], 0, []),
        ([3.0, 4.0, 5.0], 3, []),
        ([2.0, 4.0, 7.0], 1, [("AAA", 10.0, 2.0), ("AAA", 20.0, 3.0)]),
    ],
)
def test_analyst_rating_momentum(ratings, period, expected):
    assert points(velmora.analyst_rating_momentum(rated(ratings)[::-1], period=period)) == expected


def test_analyst_rating_momentum_defaults_to_ninety_filings():
    filings = rated([1.0] * 90 + [4.0, 2.0])
    assert points(velmora.analyst_rating_momentum(filings)) == [("AAA", 900.0, 3.0),
                                                                ("AAA", 910.0, 2.0 - 93.0 / 90)]
