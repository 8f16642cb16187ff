"""Factor functions: the common call road and the single-filing ratios."""
import math

import numpy as np
import pytest

import velmora


def filing(data=None, symbol="AAA", date=0.0, filing_date=None, period="Q1"):
    return {"symbol": symbol, "date": date, "filing_date": date if filing_date is None else filing_date,
            "period": period, "data": data or {}}


def bar(time, close):
    return {"time": time, "open": close, "high": close, "low": close, "close": close, "volume": 1.0}


def is_empty_result(result):
    return isinstance(result, np.ndarray) and result.dtype == np.float64 and result.shape == (0,)


# One valid call per factor function, by argument shape.
FILINGS = [filing({"revenue": 100.0})]
PRICES = [bar(0.0, 10.0)]
ON_CHAIN = [{"metric": "marketCap", "time": 0.0, "value": 1.0}]
MARKETS = [{"market_id": "m", "time": 0.0, "price": 0.5, "volume": 1.0}]
REPORTS = [{"symbol": "AAA", "date": 0.0, "eps_actual": 1.0, "eps_estimated": 1.0}]

PRICE_FACTORS = ["dividend_yield", "margin_of_safety", "price_to_affo", "analyst_target_upside", "price_to_earnings"]
COUNT_FACTORS = {"eps_avg": "periods", "eps_positive_count": "periods", "eps_growth_cagr": "period",
                 "revenue_growth_cagr": "period", "analyst_rating_momentum": "period"}
ON_CHAIN_FACTORS = ["nvt_ratio", "staking_ratio", "active_address_growth", "exchange_flow_momentum"]
MARKET_FACTORS = ["prediction_market_odds", "odds_momentum"]
RATIO_FACTORS = [
    "asset_turnover", "book_value_per_share", "cash_to_market_cap", "current_ratio", "debt_service_coverage_ratio",
    "debt_to_assets", "debt_to_equity", "dividend_coverage_ratio", "dividend_payout_ratio", "earnings_yield",
    "ebitda_margin", "ebitdar", "enterprise_value_to_ebitda", "free_cash_flow_margin", "free_cash_flow_yield",
    "gross_margin", "interest_coverage", "market_cap_value", "net_debt_to_ebitda", "net_debt_to_ebitdar",
    "net_margin", "operating_profit_margin", "owner_earnings", "price_to_book", "price_to_book_ratio",
    "price_to_earnings_ratio", "price_to_free_cash_flow", "price_to_sales", "r_and_d_to_revenue",
    "reit_dividend_safety", "retained_earnings", "return_on_assets", "return_on_equity",
    "return_on_invested_capital", "shareholder_yield", "tangible_asset_ratio", "wacc", "working_capital",
    "working_capital_turnover",
]
OTHER_FILING_FACTORS = [
    "altman_z_score", "magic_formula", "piotroski_f_score", "quality_of_earnings_index",
    "historical_volatility_vs_beta", "revenue_growth_yo_y", "epsgrowth", "cost_growth_yo_y", "eps_growth_qo_q",
    "dividend_positive_10_years", "eps_growth_10_year", "share_count_growth", "revenue_seasonality", "growth_eps",
    "free_cash_flow_growth", "five_y_revenue_growth_per_share",
]


def valid_args(name):
    if name in PRICE_FACTORS:
        return [FILINGS, PRICES], ["fundamentals", "prices"]
    if name in ON_CHAIN_FACTORS:
        return [ON_CHAIN], ["on_chain_data"]
    if name in MARKET_FACTORS:
        return [MARKETS], ["prediction_data"]
    if name == "earnings_surprise":
        return [REPORTS], ["reports"]
    return [FILINGS], ["fundamentals"]


ALL_FACTORS = (RATIO_FACTORS + OTHER_FILING_FACTORS + PRICE_FACTORS + list(COUNT_FACTORS) + ON_CHAIN_FACTORS
               + MARKET_FACTORS + ["earnings_surprise"])


def test_every_registered_factor_is_covered_here():
    assert len(ALL_FACTORS) == len(set(ALL_FACTORS)) == 72
    registered = set(velmora.get_factor_registry()["factors"])
    assert registered == set(ALL_FACTORS)


@pytest.mark.parametrize("name", ALL_FACTORS)
def test_every_factor_runs_and_refuses_an_empty_first_list(name):
    args, names = valid_args(name)
    result = getattr(velmora, name)(*args)
    assert isinstance(result, (list, np.ndarray))
    with pytest.raises(ValueError, match=f"^{names[0]} must not be empty$"):
        getattr(velmora, name)([], *args[1:])


@pytest.mark.parametrize("name", PRICE_FACTORS)
def test_price_factors_read_both_lists_before_testing_either(name):
    fn = getattr(velmora, name)
    with pytest.raises(ValueError, match="^fundamentals must not be empty$"):
        fn([], [])
    with pytest.raises(ValueError, match="^prices must not be empty$"):
        fn(FILINGS, [])
    with pytest.raises(ValueError, match="^invalid fundamentals: missing field `data`$"):
        fn([{"symbol": "A", "date": 0, "filing_date": 0, "period": "Q1"}], [])
    with pytest.raises(ValueError, match="^invalid prices: missing field `close`$"):
        fn([], [{"time": 0, "open": 1, "high": 1, "low": 1, "volume": 1}])


@pytest.mark.parametrize(
    "name, args",
    [
        ("nvt_ratio", [[{"metric": "marketCap", "time": 0.0}]]),
        ("prediction_market_odds", [[{"market_id": "m", "time": 0.0, "price": 0.5}]]),
        ("earnings_surprise", [[{"symbol": "A", "date": 0.0, "eps_actual": 1.0}]]),
    ],
)
def test_other_record_lists_report_their_own_name(name, args):
    with pytest.raises(ValueError) as info:
        getattr(velmora, name)(*args)
    parameter = {"nvt_ratio": "on_chain_data", "prediction_market_odds": "prediction_data",
                 "earnings_surprise": "reports"}[name]
    assert str(info.value).startswith(f"invalid {parameter}: missing field `")


def test_a_bad_late_record_fails_the_whole_call():
    good = filing({"market_cap": 10.0, "shareholders_equity": 5.0})
    bad = {"symbol": "A", "date": 0, "filing_date": 0, "period": "Q1"}
    with pytest.raises(ValueError, match="^invalid fundamentals: missing field `data`$"):
        velmora.price_to_book([good, bad])


@pytest.mark.parametrize("name, parameter", sorted(COUNT_FACTORS.items()) + [("odds_momentum", "period")])
@pytest.mark.parametrize("value, error", [(-1, OverflowError), (2 ** 40, OverflowError), (1.5, TypeError),
                                          ("3", TypeError)])
def test_integer_parameter_is_converted_before_records_are_read(name, parameter, value, error):
    fn = getattr(velmora, name)
    for first in ([], [{"broken": True}]):
        with pytest.raises(error) as info:
            fn(first, **{parameter: value})
        assert info.value.__notes__ == [f"while processing '{parameter}'"]
    if error is OverflowError and value == -1:
        assert str(info.value) == "out of range integral type conversion attempted"


@pytest.mark.parametrize("name", ["active_address_growth", "exchange_flow_momentum"])
def test_float_period_accepts_numbers_only(name):
    fn = getattr(velmora, name)
    with pytest.raises(TypeError) as info:
        fn([], period="30")
    assert info.value.__notes__ == ["while processing 'period'"]
    with pytest.raises(ValueError, match="^on_chain_data must not be empty$"):
        fn([], period=30)


def test_result_is_a_list_of_dicts_in_key_order():
    result = velmora.price_to_book([filing({"market_cap": 1000, "shareholders_equity": 500}, symbol="XYZ",
                                           date=5.0, filing_date=7.0)])
    assert result == [{"date": 7.0, "symbol": "XYZ", "value": 2.0}]
    assert list(result[0]) == ["date", "symbol", "value"]
    assert type(result[0]["date"]) is float and type(result[0]["value"]) is float


def test_non_finite_value_reaches_python_as_none():
    result = velmora.price_to_book([filing({"market_cap": 1e308, "shareholders_equity": 1e-10})])
    assert result == [{"date": 0.0, "symbol": "AAA", "value": None}]


def test_all_skipped_gives_the_empty_array():
    assert is_empty_result(velmora.price_to_book([filing({"market_cap": 10.0})]))


def test_records_may_come_in_array_form_and_as_any_sequence():
    data = [None] * 39
    data[20] = 1000  # market_cap
    data[10] = 250   # shareholders_equity
    result = velmora.price_to_book((["AAA", 1, 2, "Q1", data],))
    assert result == [{"date": 2.0, "symbol": "AAA", "value": 4.0}]


# Single-filing ratios: (factor, figures, expected value or None for no point).
# Expected values are written as the formula so that they compare exactly.
RATIO_CASES = [
    ("asset_turnover", {"revenue": 500, "total_assets": 1000}, 500 / 1000),
    ("asset_turnover", {"revenue": 500, "total_assets": -1000}, None),
    ("asset_turnover", {"revenue": 500, "asset_turnover": 3.0}, None),
    ("book_value_per_share", {"shareholders_equity": 500, "shares_outstanding": 30}, 500 / 30),
    ("book_value_per_share", {"shareholders_equity": 500, "shares_outstanding": 0}, None),
    ("cash_to_market_cap", {"cash_and_equivalents": 50, "market_cap": 1000}, 50 / 1000),
    ("cash_to_market_cap", {"cash_and_equivalents": 50, "market_cap": 0}, None),
    ("current_ratio", {"current_assets": 300, "current_liabilities": -100}, -3.0),
    ("current_ratio", {"current_assets": 300, "current_liabilities": 0}, None),
    ("debt_service_coverage_ratio", {"operating_income": 0, "interest_expense": 10}, 0.0),
    ("debt_service_coverage_ratio", {"operating_income": 30, "interest_expense": -10}, None),
    ("debt_to_assets", {"total_liabilities": 500, "total_assets": -1000}, -0.5),
    ("debt_to_assets", {"total_liabilities": 500, "total_assets": 0}, None),
    ("debt_to_equity", {"total_liabilities": 300, "shareholders_equity": -150}, -2.0),
    ("debt_to_equity", {"total_liabilities": 300, "shareholders_equity": 0}, None),
    ("dividend_coverage_ratio", {"net_income": 100, "dividends_per_share": 0.3, "shares_outstanding": 70},
     100 / (70 * 0.3)),
    ("dividend_coverage_ratio", {"net_income": 100, "dividends_per_share": -0.5, "shares_outstanding": 100}, None),
    ("dividend_coverage_ratio", {"net_income": 100, "dividends_per_share": 0.5}, None),
    ("dividend_payout_ratio", {"dividends_per_share": 1, "eps": 3}, 1 / 3),
    ("dividend_payout_ratio", {"dividends_per_share": 1, "eps": 0}, None),
    ("earnings_yield", {"eps": 5, "market_cap": 1000, "shares_outstanding": 30}, 5 / (1000 / 30)),
    ("earnings_yield", {"eps": 5, "market_cap": -1000, "shares_outstanding": 100}, None),
    ("ebitda_margin", {"ebitda": 0, "operating_income": 30, "revenue": 100}, 0.0),
    ("ebitda_margin", {"operating_income": 30, "revenue": -70}, 30 / -70),
    ("ebitda_margin", {"revenue": 100}, None),
    ("ebitda_margin", {"ebitda": 10, "revenue": 0}, None),
    ("ebitdar", {"operating_income": 50, "ebitda": 30}, 50.0),
    ("ebitdar", {"operating_income": 50, "ebitda": 80}, 80.0),
    ("ebitdar", {"operating_income": -50}, -50.0),
    ("ebitdar", {"ebitda": 80}, None),
    ("enterprise_value_to_ebitda", {"enterprise_value": 1000, "ebitda": 300}, 1000 / 300),
    ("enterprise_value_to_ebitda", {"enterprise_value": 1000, "ebitda": 0}, None),
    ("free_cash_flow_margin", {"operating_cash_flow": 100, "capital_expenditure": 20, "revenue": 300}, 80 / 300),
    ("free_cash_flow_margin", {"operating_cash_flow": 100, "revenue": -400}, None),
    ("free_cash_flow_yield", {"operating_cash_flow": 100, "market_cap": 1000}, 0.1),
    ("free_cash_flow_yield", {"operating_cash_flow": 100, "capital_expenditure": 150, "market_cap": 1000}, -0.05),
    ("free_cash_flow_yield", {"capital_expenditure": 150, "market_cap": 1000}, None),
    ("gross_margin", {"revenue": 200}, 1.0),
    ("gross_margin", {"revenue": 300, "cost_of_revenue": 170}, (300 - 170) / 300),
    ("gross_margin", {"revenue": -100, "cost_of_revenue": 50}, 1.5),
    ("gross_margin", {"revenue": 0, "cost_of_revenue": 50}, None),
    ("interest_coverage", {"operating_income": 0, "net_income": 40, "interest_expense": 10}, None),
    ("interest_coverage", {"net_income": 40, "interest_expense": 10}, 4.0),
    ("interest_coverage", {"operating_income": -30, "net_income": 40, "interest_expense": 7}, -30 / 7),
    ("interest_coverage", {"operating_income": 30, "interest_expense": 0}, None),
    ("market_cap_value", {"market_cap": -5}, -5.0),
    ("net_debt_to_ebitda", {"total_debt": 500, "cash_and_equivalents": 100, "ebitda": 300}, 400 / 300),
    ("net_debt_to_ebitda", {"total_debt": 500, "ebitda": 200}, 2.5),
    ("net_debt_to_ebitda", {"total_debt": 500, "ebitda": -1}, None),
    ("net_debt_to_ebitdar", {"total_debt": 500, "cash_and_equivalents": 100, "operating_income": 100,
                             "ebitda": 300}, 400 / 300),
    ("net_debt_to_ebitdar", {"total_debt": 500, "cash_and_equivalents": 100, "operating_income": 100,
                             "ebitda": 50}, 4.0),
    ("net_debt_to_ebitdar", {"total_debt": 500, "operating_income": 100}, 5.0),
    # ebitda 0 lifts the denominator from -100 to exactly 0: no point.
    ("net_debt_to_ebitdar", {"total_debt": 500, "operating_income": -100, "ebitda": 0}, None),
    ("net_debt_to_ebitdar", {"total_debt": 500, "operating_income": -100}, None),
    ("net_margin", {"net_income": 5, "revenue": -100}, -0.05),
    ("operating_profit_margin", {"operating_income": 20, "revenue": 30}, 20 / 30),
    ("operating_profit_margin", {"operating_income": 20, "revenue": 0}, None),
    ("owner_earnings", {"operating_cash_flow": -50, "capital_expenditure": 20}, -70.0),
    ("owner_earnings", {"operating_cash_flow": 50}, 50.0),
    ("price_to_book", {"market_cap": 1000, "shareholders_equity": 300}, 1000 / 300),
    ("price_to_book", {"market_cap": 1000, "shareholders_equity": -50}, None),
    ("price_to_book_ratio", {"market_cap": 1000, "shareholders_equity": 300}, 1000 / 300),
    ("price_to_book_ratio", {"market_cap": 1000, "shareholders_equity": 0}, None),
    ("price_to_earnings_ratio", {"market_cap": 1000, "shares_outstanding": 30, "eps": 7}, (1000 / 30) / 7),
    ("price_to_earnings_ratio", {"market_cap": 1000, "shares_outstanding": 100, "eps": -1}, None),
    ("price_to_free_cash_flow", {"market_cap": 1000, "operating_cash_flow": 100, "capital_expenditure": 100}, None),
    ("price_to_free_cash_flow", {"market_cap": 1000, "operating_cash_flow": 100, "capital_expenditure": 30},
     1000 / 70),
    ("price_to_free_cash_flow", {"market_cap": 1000, "operating_cash_flow": 100}, 10.0),
    ("price_to_sales", {"market_cap": 1000, "revenue": -100}, None),
    ("price_to_sales", {"market_cap": 1000, "revenue": 300}, 1000 / 300),
    ("r_and_d_to_revenue", {"research_and_development_expenses": 30, "revenue": -70}, 30 / -70),
    ("r_and_d_to_revenue", {"research_and_development_expenses": 30, "revenue": 0}, None),
    ("reit_dividend_safety", {"forward_annual_dividend_rate": 2, "affo_per_share": 0.3}, 2 / (0.3 * 4)),
    ("reit_dividend_safety", {"forward_annual_dividend_rate": 2, "affo_per_share": 0}, None),
    ("retained_earnings", {"retained_earnings": 500, "shares_outstanding": 30}, 500 / 30),
    ("retained_earnings", {"retained_earnings": 500, "shares_outstanding": -1}, None),
    ("return_on_assets", {"net_income": 50, "total_assets": -1000}, -0.05),
    ("return_on_assets", {"net_income": 50, "total_assets": 0}, None),
    ("return_on_equity", {"net_income": 10, "shareholders_equity": -50}, -0.2),
    ("return_on_invested_capital", {"net_income": 100, "dividends_per_share": 0.3, "shares_outstanding": 70,
                                    "total_liabilities": 400, "shareholders_equity": 600}, (100 - 0.3 * 70) / 1000),
    ("return_on_invested_capital", {"net_income": 100, "shares_outstanding": 70, "total_liabilities": 400,
                                    "shareholders_equity": 600}, 0.1),
    ("return_on_invested_capital", {"net_income": 100, "total_liabilities": 400, "shareholders_equity": 600}, None),
    ("return_on_invested_capital", {"net_income": 100, "shares_outstanding": 70, "total_liabilities": 400,
                                    "shareholders_equity": -400}, None),
    ("shareholder_yield", {"shares_outstanding": 70, "dividends_per_share": 0.3, "market_cap": 1000},
     (70 * 0.3) / 1000),
    ("shareholder_yield", {"shares_outstanding": 100, "dividends_per_share": 1, "market_cap": 0}, None),
    ("tangible_asset_ratio", {"property_plant_equipment": 300, "total_assets": 700}, 300 / 700),
    ("tangible_asset_ratio", {"property_plant_equipment": 300, "total_assets": 0}, None),
    ("wacc", {"market_cap": 600, "total_debt": 400}, 0.6 * 0.08 + (0.4 * 0.04) * 0.79),
    ("wacc", {"market_cap": 700, "total_debt": 300},
     (700 / 1000) * 0.08 + ((300 / 1000) * 0.04) * 0.79),
    ("wacc", {"market_cap": 600, "total_debt": 0}, 0.08),
    ("wacc", {"market_cap": 0, "total_debt": 0}, None),
    ("working_capital", {"current_assets": 100, "current_liabilities": 300}, -200.0),
    ("working_capital_turnover", {"revenue": 1000, "current_assets": 300, "current_liabilities": 100}, 5.0),
    ("working_capital_turnover", {"revenue": 1000, "current_assets": 300, "current_liabilities": 300}, None),
]


@pytest.mark.parametrize("name, data, expected", RATIO_CASES)
def test_ratio_factor(name, data, expected):
    result = getattr(velmora, name)([filing(data, symbol="ZZ", date=11.0, filing_date=22.0)])
    if expected is None:
        assert is_empty_result(result)
    else:
        assert result == [{"date": 22.0, "symbol": "ZZ", "value": expected}]


@pytest.mark.parametrize("name", RATIO_FACTORS + ["altman_z_score", "magic_formula", "quality_of_earnings_index"])
def test_filing_without_figures_gives_no_point(name):
    all_null = {key: None for key in ("revenue", "net_income", "total_assets", "market_cap", "eps")}
    assert is_empty_result(getattr(velmora, name)([filing(all_null), filing({})]))


def test_ratio_points_keep_input_order_without_grouping():
    filings = [filing({"net_income": 1, "shareholders_equity": 4}, symbol="B", date=5.0),
               filing({"net_income": 1, "shareholders_equity": 2}, symbol="A", date=5.0),
               filing({"net_income": 3, "shareholders_equity": 4}, symbol="B", date=5.0),
               filing({"net_income": 3}, symbol="A", date=1.0)]
    assert velmora.return_on_equity(filings) == [
        {"date": 5.0, "symbol": "B", "value": 0.25},
        {"date": 5.0, "symbol": "A", "value": 0.5},
        {"date": 5.0, "symbol": "B", "value": 0.75},
    ]


def test_figure_keys_are_snake_case_only():
    result = velmora.price_to_book([filing({"marketCap": 10.0, "shareholders_equity": 5.0}),
                                    filing({"market_cap": 10.0, "shareholders_equity": math.inf}),
                                    filing({"market_cap": 10, "shareholders_equity": 4, "unknown": "x"})])
    assert result == [{"date": 0.0, "symbol": "AAA", "value": 2.5}]
