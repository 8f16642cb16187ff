"""The value strategies: screens over factor values, the investor checklists,
the filing checklists, the two strategies that judge filings against price
bars, and their metadata and defaults documents."""
import numpy as np
import pytest

import velmora
from helpers import error_text as error_of, factor, filing, with_, without


def bar(close, time=0):
    return {"time": time, "open": close, "high": close, "low": close, "close": close, "volume": 1}


def signals(name, records, config=None, prices=None):
    fn = getattr(velmora, name)
    out = fn(records, config) if prices is None else fn(records, prices, config)
    assert isinstance(out, np.ndarray) and out.dtype == np.int8 and out.ndim == 1
    return out.tolist()


def score(name, data, config=None, close=None, top=8):
    """The number of criteria a filing meets: the highest minCriteriaMet that
    still signals (each call checks one threshold)."""
    prices = None if close is None else [bar(close)]
    met = -1
    for k in range(top + 2):
        # minCriteriaMet is the first field, so the array form takes it first.
        cfg = [k] + config[1:] if isinstance(config, list) else dict(config or {}, minCriteriaMet=k)
        if signals(name, [filing(**data)], cfg, prices) == [1]:
            met = k
    return met


# Every strategy with its configuration record, the record's keys in field
# order, and the highest score a filing can reach.
FACTOR_SCREENS = ["value_strategy", "classic_value_strategy"]
PRICED = ["intrinsic_value_multi_metric_strategy", "margin_of_safety_target_price_strategy"]
RECORDS = {
    "value_strategy": ("ValueConfig", ["peThreshold", "enableTimeBasedExit", "maxHoldBars"]),
    "classic_value_strategy": ("ClassicValueConfig", ["quartile"]),
    "benjamin_graham_strategy": ("ValueChecklistConfig", ["minCriteriaMet"]),
    "bill_miller_strategy": ("ValueChecklistConfig", ["minCriteriaMet"]),
    "john_templeton_strategy": ("ValueChecklistConfig", ["minCriteriaMet"]),
    "walter_schloss_strategy": ("ValueChecklistConfig", ["minCriteriaMet"]),
    "free_cash_flow_analysis_strategy": (
        "FreeCashFlowAnalysisConfig", ["minCriteriaMet", "fcfMarginThreshold", "fcfYieldThreshold"]),
    "wacc_vs_roic_spread_strategy": ("WaccVsRoicSpreadConfig", ["minCriteriaMet", "minRoic", "minSpread"]),
    "ev_ebitda_fair_value_strategy": (
        "EvEbitdaFairValueConfig", ["minCriteriaMet", "evEbitdaThreshold", "ebitdaMarginThreshold"]),
    "cash_burn_runway_strategy": (
        "CashBurnRunwayConfig", ["minCriteriaMet", "minRunwayMonths", "minCashToBurnRatio"]),
    "debt_ebitdar_stress_test_strategy": (
        "DebtEbitdarStressTestConfig", ["minCriteriaMet", "maxDebtEbitdar", "stressEbitdarReduction"]),
    "ev_fcf_10yr_band_strategy": ("EvFcf10yrBandConfig", ["minCriteriaMet", "maxEvFcf", "fcfThreshold"]),
    "ev_revenue_multiples_strategy": (
        "EvRevenueMultiplesConfig", ["minCriteriaMet", "evRevenueThreshold", "revenueGrowthThreshold"]),
    "ev_sales_fair_value_strategy": (
        "EvSalesFairValueConfig", ["minCriteriaMet", "evSalesThreshold", "salesGrowthThreshold"]),
    "interest_coverage_buffer_strategy": (
        "InterestCoverageBufferConfig", ["minCriteriaMet", "minInterestCoverage", "bufferMultiplier"]),
    "net_cash_position_toggle_strategy": (
        "NetCashPositionToggleConfig", ["minCriteriaMet", "minNetCash", "maxDebtToEquity"]),
    "normal_pe_future_fair_value_strategy": (
        "NormalPeFutureFairValueConfig", ["minCriteriaMet", "maxForwardPe", "earningsGrowthThreshold"]),
    "ocf_coverage_dividends_strategy": (
        "OcfCoverageDividendsConfig", ["minCriteriaMet", "minCoverageRatio", "dividendYieldThreshold"]),
    "price_sales_fair_value_strategy": (
        "PriceSalesFairValueConfig", ["minCriteriaMet", "psThreshold", "salesGrowthThreshold"]),
    "price_to_owner_earnings_strategy": (
        "PriceToOwnerEarningsConfig", ["minCriteriaMet", "maxPriceToOwnerEarnings", "ownerEarningsThreshold"]),
    "quick_ratio_stress_test_strategy": (
        "QuickRatioStressTestConfig", ["minCriteriaMet", "minQuickRatio", "stressReduction"]),
    "return_of_capital_vs_growth_strategy": (
        "ReturnOfCapitalVsGrowthConfig", ["minCriteriaMet", "maxPayoutRatio", "minDividendYield"]),
    "working_capital_health_strategy": (
        "WorkingCapitalHealthConfig", ["minCriteriaMet", "minCurrentRatio", "minWorkingCapitalToAssets"]),
    "intrinsic_value_multi_metric_strategy": (
        "IntrinsicValueMultiMetricConfig", ["minCriteriaMet", "marginOfSafety", "minIntrinsicValue"]),
    "margin_of_safety_target_price_strategy": (
        "MarginOfSafetyTargetPriceConfig", ["minCriteriaMet", "upsideThreshold", "momentumPeriod"]),
}
ALL = list(RECORDS)
FILING_CHECKLISTS = [n for n in ALL if n not in FACTOR_SCREENS]
INVESTORS = ["benjamin_graham_strategy", "bill_miller_strategy", "john_templeton_strategy", "walter_schloss_strategy"]


def top_score(name):
    return 8 if name in INVESTORS else 3


# A mix of filings that makes most rules fire on some and not on others.
MIXED = [
    filing(),
    filing(market_cap=1000, net_income=100, eps=1, shareholders_equity=800, current_assets=300,
           current_liabilities=100, total_liabilities=300, dividends_per_share=0.5, dcf=2000,
           analyst_target_price=1500, rating=4),
    filing(revenue=1000, cost_and_expenses=900, operating_cash_flow=150, capital_expenditure=50, market_cap=1200,
           enterprise_value=800, ebitda=100, total_debt=300, operating_income=90, interest_expense=20,
           cash_and_equivalents=60, total_assets=500, dividends_paid=40, dividend_yield=0.03),
    filing(revenue=-5, net_income=-50, market_cap=1000, shareholders_equity=-10, total_liabilities=50,
           current_assets=50, current_liabilities=0, cash_and_equivalents=-1, ebitda=-50, dcf=10),
    filing(operating_cash_flow=100, capital_expenditure=120, interest_expense=0, operating_income=50,
           dividends_paid=-100, eps=0.5, enterprise_value=-200, dcf=100, analyst_target_price=80),
]
MIXED_FACTORS = [factor(v) for v in [12.0, -3.0, 0.0, 40.0, 15.0, 7.5, 99.0]]
MIXED_PRICES = [bar(c) for c in [90.0, 1200.0, 100.0, 0.0, 75.0]]


def run_mixed(name, config=None, reverse=False):
    if name in FACTOR_SCREENS:
        records = MIXED_FACTORS[::-1] if reverse else MIXED_FACTORS
        return signals(name, records, config)
    records = MIXED[::-1] if reverse else MIXED
    if name in PRICED:
        prices = MIXED_PRICES[::-1] if reverse else MIXED_PRICES
        return signals(name, records, config, prices)
    return signals(name, records, config)


def call_with(name, records, config):
    fn = getattr(velmora, name)
    if name in PRICED:
        return fn(records, [bar(1.0)], config)
    return fn(records, config)


def valid_record(name):
    return factor(1.0) if name in FACTOR_SCREENS else filing()


def list_name(name):
    return "factors" if name in FACTOR_SCREENS else "points"


# ---------------------------------------------------------------------------
# The call road


class TestRoad:
    @pytest.mark.parametrize("name", ALL)
    def test_list_conversion_errors_carry_the_note(self, name):
        fn = getattr(velmora, name)
        extra = ([bar(1.0)],) if name in PRICED else ()
        cases = [
            ("abc", TypeError, "Can't extract `str` to `Vec`"),
            (None, TypeError, "'None' is not an instance of 'Sequence'"),
            (5, TypeError, "'int' object is not an instance of 'Sequence'"),
            ([{1: 2}], ValueError, "dict keys must be strings"),
        ]
        for value, kind, message in cases:
            # An unfit configuration never hides a conversion error of the list.
            with pytest.raises(kind) as e:
                fn(value, *extra, {"unknown": 1})
            assert str(e.value) == message
            assert e.value.__notes__ == [f"while processing '{list_name(name)}'"]

    @pytest.mark.parametrize(
        "name", ["value_strategy", "bill_miller_strategy", "intrinsic_value_multi_metric_strategy"])
    def test_order_of_the_steps(self, name):
        lst = list_name(name)
        # An unconvertible configuration wins over an unreadable record.
        with pytest.raises(ValueError) as e:
            call_with(name, [{"symbol": "A"}], {1: 2})
        assert str(e.value) == "dict keys must be strings"
        assert e.value.__notes__ == ["while processing 'config'"]
        # An unreadable record wins over an unfit configuration ...
        assert error_of(call_with, name, [valid_record(name), {"symbol": "A"}], {"nope": 1}) == (
            f"invalid {lst}: missing field `date`")
        # ... and so does an empty list.
        assert error_of(call_with, name, [], {"nope": 1}) == f"{lst} must not be empty"
        assert error_of(call_with, name, [], []) == f"{lst} must not be empty"

    @pytest.mark.parametrize("name", PRICED)
    def test_two_lists_read_before_emptiness(self, name):
        fn = getattr(velmora, name)
        bad_bar = {"time": 0, "open": 1, "high": 1, "low": 1, "close": 1}
        assert error_of(fn, [], [bad_bar]) == "invalid prices: missing field `volume`"
        assert error_of(fn, [{"symbol": "A"}], [bad_bar]) == "invalid points: missing field `date`"
        assert error_of(fn, [], []) == "points must not be empty"
        assert error_of(fn, [filing()], [], {"nope": 1}) == "prices must not be empty"
        with pytest.raises(TypeError) as e:
            fn([filing()], "closes")
        assert e.value.__notes__ == ["while processing 'prices'"]

    @pytest.mark.parametrize("name", ALL)
    def test_arguments_by_keyword_and_missing(self, name):
        fn = getattr(velmora, name)
        lst = list_name(name)
        kwargs = {lst: [valid_record(name)], "config": None}
        if name in PRICED:
            kwargs["prices"] = [bar(1.0)]
        assert fn(**kwargs).shape == (1,)
        with pytest.raises(TypeError):
            fn()
        with pytest.raises(TypeError):
            fn(**kwargs, extra=1)

    def test_records_in_array_form_and_integer_figures(self):
        data = [None] * 39
        data[20] = 500  # market_cap
        array_filing = ["ACME", 0, 0, "Q1", data]
        assert signals("walter_schloss_strategy", [array_filing], [1]) == [1]
        assert signals("value_strategy", [["ACME", 0, 12]]) == [1]
        assert error_of(velmora.walter_schloss_strategy, [["ACME", 0, 0, "Q1"]]) == (
            "invalid points: invalid length 4, expected struct FundamentalPoint with 5 elements")


# ---------------------------------------------------------------------------
# Configuration reading


class TestConfig:
    @pytest.mark.parametrize("name", ALL)
    def test_shape_errors(self, name):
        record, keys = RECORDS[name]
        rec = [valid_record(name)]
        n = len(keys)
        if n == 1:
            expected_keys = f"`{keys[0]}`"
        else:
            expected_keys = "one of " + ", ".join(f"`{k}`" for k in keys)
        assert error_of(call_with, name, rec, {"min_criteria": 1}) == (
            f"invalid config: unknown field `minCriteria`, expected {expected_keys}")
        plural = "element" if n == 1 else "elements"
        assert error_of(call_with, name, rec, []) == (
            f"invalid config: invalid length 0, expected struct {record} with {n} {plural}")
        assert error_of(call_with, name, rec, [None] * (n + 1)) == (
            f"invalid config: invalid length {n + 1}, expected fewer elements in array")
        assert error_of(call_with, name, rec, 3) == (
            f"invalid config: invalid type: integer `3`, expected struct {record}")
        assert error_of(call_with, name, rec, "x") == (
            f"invalid config: invalid type: string \"x\", expected struct {record}")

    @pytest.mark.parametrize("name", [n for n in ALL if RECORDS[n][1][0] == "minCriteriaMet"])
    def test_field_types(self, name):
        _, keys = RECORDS[name]
        rec = [valid_record(name)]
        for value, reason in [
            (2.0, "invalid type: floating point `2.0`, expected u32"),
            (2.5, "invalid type: floating point `2.5`, expected u32"),
            (-1, "invalid value: integer `-1`, expected u32"),
            (2**32, "invalid value: integer `4294967296`, expected u32"),
            ("2", 'invalid type: string "2", expected u32'),
        ]:
            assert error_of(call_with, name, rec, {"min_criteria_met": value}) == "invalid config: " + reason
        # Every float field refuses a non-number, also those the rule does not use.
        for key in keys[1:]:
            if name == "margin_of_safety_target_price_strategy" and key == "momentumPeriod":
                continue
            assert error_of(call_with, name, rec, {key: "high"}) == (
                'invalid config: invalid type: string "high", expected f64')
            assert error_of(call_with, name, rec, {key: True}) == (
                "invalid config: invalid type: boolean `true`, expected f64")

    @pytest.mark.parametrize("name", ALL)
    def test_absent_empty_and_published_defaults_agree(self, name):
        expected = run_mixed(name)
        assert run_mixed(name, {}) == expected
        params = velmora.strategy_defaults(name)["params"]
        assert run_mixed(name, params) == expected
        # Snake-case spellings and nulls select the defaults too.
        snake = {"".join("_" + c.lower() if c.isupper() else c for c in k): None for k in params}
        assert run_mixed(name, snake) == expected
        assert run_mixed(name, [None] * len(RECORDS[name][1])) == expected

    @pytest.mark.parametrize("name", FILING_CHECKLISTS)
    def test_min_criteria_bounds(self, name):
        n = len(MIXED)
        assert run_mixed(name, {"minCriteriaMet": 0}) == [1] * n
        assert run_mixed(name, {"minCriteriaMet": top_score(name) + 1}) == [0] * n
        assert run_mixed(name, [4294967295] + [None] * (len(RECORDS[name][1]) - 1)) == [0] * n

    @pytest.mark.parametrize("name", FILING_CHECKLISTS)
    def test_filings_are_judged_on_their_own(self, name):
        # Priced strategies pair by position, so the bars are reversed too.
        for config in (None, {"minCriteriaMet": 1}, {"minCriteriaMet": 3}):
            assert run_mixed(name, config, reverse=True) == run_mixed(name, config)[::-1]

    @pytest.mark.parametrize(
        "name, config",
        [
            ("value_strategy", {"enable_time_based_exit": False, "max_hold_bars": 4294967295}),
            ("ev_revenue_multiples_strategy", {"revenueGrowthThreshold": 5}),
            ("cash_burn_runway_strategy", {"minRunwayMonths": 24, "minCashToBurnRatio": 3}),
            ("interest_coverage_buffer_strategy", {"bufferMultiplier": 3}),
            ("normal_pe_future_fair_value_strategy", {"earningsGrowthThreshold": 0.5}),
            ("price_to_owner_earnings_strategy", {"ownerEarningsThreshold": 1e9}),
            ("margin_of_safety_target_price_strategy", {"momentumPeriod": 0}),
            ("margin_of_safety_target_price_strategy", {"momentumPeriod": 4294967295}),
        ],
    )
    def test_fields_without_effect(self, name, config):
        assert run_mixed(name, config) == run_mixed(name)

    @pytest.mark.parametrize(
        "name, config, reason",
        [
            ("value_strategy", {"enableTimeBasedExit": "yes"}, 'invalid type: string "yes", expected a boolean'),
            ("value_strategy", {"enableTimeBasedExit": 1}, "invalid type: integer `1`, expected a boolean"),
            ("value_strategy", {"maxHoldBars": -1}, "invalid value: integer `-1`, expected u32"),
            ("value_strategy", {"peThreshold": "15"}, 'invalid type: string "15", expected f64'),
            ("classic_value_strategy", {"quartile": 1.0}, "invalid type: floating point `1.0`, expected u32"),
            ("margin_of_safety_target_price_strategy", {"momentumPeriod": -1},
             "invalid value: integer `-1`, expected u32"),
            ("margin_of_safety_target_price_strategy", {"momentumPeriod": 2.5},
             "invalid type: floating point `2.5`, expected u32"),
        ],
    )
    def test_unused_and_screen_fields_are_type_checked(self, name, config, reason):
        assert error_of(call_with, name, [valid_record(name)], config) == "invalid config: " + reason


# ---------------------------------------------------------------------------
# Screens over factor values


class TestValueScreen:
    @pytest.mark.parametrize(
        "config, expected",
        [
            (None, [0, 0, 0, 1, 1, 0, 1]),
            ({"peThreshold": 20}, [1, 0, 0, 1, 1, 0, 1]),
            ([20, None, None], [1, 0, 0, 1, 1, 0, 1]),
            ({"pe_threshold": 1e-9}, [0, 0, 0, 0, 0, 0, 0]),
            ({"peThreshold": 15, "enableTimeBasedExit": True, "maxHoldBars": 3}, [0, 0, 0, 1, 1, 0, 1]),
        ],
    )
    def test_strictly_between_zero_and_threshold(self, config, expected):
        values = [15.0, 0.0, -1.0, 14.999, 1e-6, 20.0, 7.0]
        assert signals("value_strategy", [factor(v) for v in values], config) == expected

    def test_symbols_and_dates_play_no_part(self):
        records = [{"symbol": s, "date": d, "value": 10} for s, d in [("A", 5), ("B", -1), ("A", 5)]]
        assert signals("value_strategy", records) == [1, 1, 1]


class TestClassicValue:
    TENS = [10, 20, 30, 40, 50, 60, 70, 80]

    @pytest.mark.parametrize(
        "values, quartile, expected",
        [
            (TENS, 1, [1, 1, 1, 0, 0, 0, 0, 0]),
            (TENS, 0, [1, 1, 1, 0, 0, 0, 0, 0]),
            (TENS, 2, [1, 1, 1, 1, 1, 0, 0, 0]),
            (TENS, 3, [1, 1, 1, 1, 1, 1, 1, 0]),
            (TENS, 4, [1] * 8),
            (TENS, 4294967295, [1] * 8),
            ([5, 9], 1, [1, 1]),
            ([5, 7, 9], 1, [1, 1, 0]),
            ([9, 5, 7], 0, [0, 1, 1]),
            ([5, 7, 9], 3, [1, 1, 1]),
            ([4], 1, [1]),
            ([4], 3, [1]),
            ([-3, 4, 0], 0, [0, 1, 0]),
            ([-3, 4, 0], 2, [0, 1, 0]),
            ([-3, 4, 0], 4, [0, 1, 0]),
            ([80, 10, -5, 30, 20], 1, [0, 1, 0, 0, 1]),
            ([3, 3, 3, 3, 9, 9, 9, 9], 1, [1, 1, 1, 1, 0, 0, 0, 0]),
        ],
    )
    def test_cutoff_among_positive_values(self, values, quartile, expected):
        assert signals("classic_value_strategy", [factor(v) for v in values], {"quartile": quartile}) == expected

    @pytest.mark.parametrize("quartile", [0, 1, 2, 3, 4])
    def test_no_positive_value(self, quartile):
        records = [factor(v) for v in [0, -1, -2.5]]
        assert signals("classic_value_strategy", records, [quartile]) == [0, 0, 0]

    def test_default_is_the_first_quartile(self):
        records = [factor(v) for v in self.TENS]
        assert signals("classic_value_strategy", records) == signals("classic_value_strategy", records, [1])


# ---------------------------------------------------------------------------
# Investor checklists (scores out of 8)

GRAHAM_FULL = dict(market_cap=1000, net_income=100, shareholders_equity=800, current_assets=300,
                   current_liabilities=100, total_liabilities=300, eps=1, dividends_per_share=0.5)
MILLER_FULL = dict(market_cap=1e9, net_income=1e8, revenue=5e8, cost_and_expenses=4e8, operating_cash_flow=2e8,
                   capital_expenditure=5e7, shareholders_equity=5e8, operating_income=3.1e8, total_debt=1e8)
TEMPLETON_FULL = dict(market_cap=1000, net_income=100, shareholders_equity=800, current_assets=200,
                      current_liabilities=100, total_liabilities=400, eps=1, operating_cash_flow=300,
                      capital_expenditure=100, dividends_paid=100)
SCHLOSS_FULL = dict(market_cap=4e8, shareholders_equity=4.5e8, total_liabilities=1e8, shares_outstanding=1e6,
                    eps=1, total_assets=5e8, current_assets=300, current_liabilities=100, cash_and_equivalents=1e8)


class TestInvestorChecklists:
    @pytest.mark.parametrize(
        "name, data, expected",
        [
            ("benjamin_graham_strategy", GRAHAM_FULL, 8),
            ("benjamin_graham_strategy", without(GRAHAM_FULL, "eps"), 6),  # eps counts two points
            ("benjamin_graham_strategy", with_(GRAHAM_FULL, eps=0), 6),
            ("benjamin_graham_strategy", without(GRAHAM_FULL, "dividends_per_share"), 7),
            ("benjamin_graham_strategy", with_(GRAHAM_FULL, net_income=0), 7),
            ("benjamin_graham_strategy", with_(GRAHAM_FULL, net_income=-100), 8),  # a loss scores P/E
            ("benjamin_graham_strategy", with_(GRAHAM_FULL, net_income=50), 7),  # P/E 20 fails
            ("benjamin_graham_strategy", with_(GRAHAM_FULL, shareholders_equity=-800), 7),  # P/B needs SE > 0
            ("benjamin_graham_strategy", with_(GRAHAM_FULL, current_assets=100), 6),  # ratio and working capital
            ("benjamin_graham_strategy", with_(GRAHAM_FULL, current_liabilities=0), 7),  # CL 0: ratio unguarded
            ("benjamin_graham_strategy", {}, 0),
            ("bill_miller_strategy", MILLER_FULL, 8),
            ("bill_miller_strategy", with_(MILLER_FULL, market_cap=5e8), 7),  # size is strict
            ("bill_miller_strategy", with_(MILLER_FULL, market_cap=1.5e9), 7),  # P/S 3 fails, P/E 15 holds
            ("bill_miller_strategy", without(MILLER_FULL, "capital_expenditure"), 8),
            ("bill_miller_strategy", with_(MILLER_FULL, operating_income=3e8), 7),  # 3x debt is not above 3
            ("bill_miller_strategy", {"revenue": -5, "cost_and_expenses": -10}, 0),
            ("bill_miller_strategy", {"revenue": 0, "cost_and_expenses": -10, "market_cap": 1}, 0),
            ("bill_miller_strategy", {"operating_cash_flow": 1, "market_cap": 1}, 1),
            ("bill_miller_strategy", {"net_income": -1, "shareholders_equity": -5}, 1),  # ROE 0.2
            ("john_templeton_strategy", TEMPLETON_FULL, 8),
            ("john_templeton_strategy", with_(TEMPLETON_FULL, operating_cash_flow=200), 7),  # cover exactly 2
            ("john_templeton_strategy", with_(TEMPLETON_FULL, operating_cash_flow=100), 6),
            ("john_templeton_strategy", {"dividends_paid": 100, "capital_expenditure": -5}, 0),
            ("john_templeton_strategy", {"operating_cash_flow": 1}, 1),
            ("john_templeton_strategy", with_(TEMPLETON_FULL, dividends_paid=-100), 7),
            ("walter_schloss_strategy", SCHLOSS_FULL, 8),
            ("walter_schloss_strategy", {"market_cap": 1e9}, 0),
            ("walter_schloss_strategy", {"market_cap": 999_999_999}, 1),
            ("walter_schloss_strategy", with_(SCHLOSS_FULL, total_assets=5.625e8), 7),  # 0.8 is not above 0.8
            ("walter_schloss_strategy", with_(SCHLOSS_FULL, market_cap=-1), 7),  # cash needs MC > 0, P/B only SE > 0
            ("walter_schloss_strategy", with_(SCHLOSS_FULL, shares_outstanding=0), 7),
        ],
    )
    def test_points(self, name, data, expected):
        assert score(name, data) == expected

    # Strict bounds at their edge: Templeton's price/book below 2.0 and
    # Schloss's cash/market cap above 0.1. A lone pair of figures scores that
    # criterion alone (1 or 0); the full filing holds the other seven (8 or 7).
    @pytest.mark.parametrize(
        "name, data, expected",
        [
            ("john_templeton_strategy", {"market_cap": 1900, "shareholders_equity": 1000}, 1),
            ("john_templeton_strategy", {"market_cap": 2000, "shareholders_equity": 1000}, 0),
            ("john_templeton_strategy", {"market_cap": 2200, "shareholders_equity": 1000}, 0),
            # P/E 13 and 14, ROE 1/7, liabilities/equity 4/7 keep their points
            ("john_templeton_strategy", with_(TEMPLETON_FULL, market_cap=1300, shareholders_equity=700), 8),
            ("john_templeton_strategy", with_(TEMPLETON_FULL, market_cap=1400, shareholders_equity=700), 7),
            # a market cap of 2e9 scores no size point
            ("walter_schloss_strategy", {"market_cap": 2e9, "cash_and_equivalents": 2.2e8}, 1),
            ("walter_schloss_strategy", {"market_cap": 2e9, "cash_and_equivalents": 2e8}, 0),
            ("walter_schloss_strategy", {"market_cap": 2e9, "cash_and_equivalents": 1.2e8}, 0),
            ("walter_schloss_strategy", with_(SCHLOSS_FULL, cash_and_equivalents=4.4e7), 8),
            ("walter_schloss_strategy", with_(SCHLOSS_FULL, cash_and_equivalents=4e7), 7),
            ("walter_schloss_strategy", with_(SCHLOSS_FULL, cash_and_equivalents=3e7), 7),
        ],
    )
    def test_ratio_bounds_at_their_edge(self, name, data, expected):
        assert score(name, data) == expected

    @pytest.mark.parametrize("name", INVESTORS)
    def test_default_needs_seven_points(self, name):
        full = {"benjamin_graham_strategy": GRAHAM_FULL, "bill_miller_strategy": MILLER_FULL,
                "john_templeton_strategy": TEMPLETON_FULL, "walter_schloss_strategy": SCHLOSS_FULL}[name]
        records = [filing(**full), filing()]
        assert signals(name, records) == [1, 0]
        assert signals(name, records, [8]) == [1, 0]
        assert signals(name, records, [9]) == [0, 0]
        assert signals(name, records, {"min_criteria_met": 0}) == [1, 1]


# ---------------------------------------------------------------------------
# Filings judged against price bars


class TestPriced:
    @pytest.mark.parametrize(
        "data, close, config, expected",
        [
            ({"dcf": 100}, 75, None, 3),
            ({"dcf": 100}, 90, None, 2),  # within the margin of safety
            ({"dcf": 100}, 110, None, 1),
            ({"dcf": 100}, 80, None, 2),  # 0.8 x 100 is not above 80
            ({}, 10, None, 0),
            ({"dcf": -5}, -100, None, 2),
            ({"dcf": 100}, -1, {"marginOfSafety": 1}, 3),
            ({"dcf": 100}, 0, {"marginOfSafety": 1}, 2),
            ({"dcf": 100}, 75, {"minIntrinsicValue": 100}, 2),
            ({"dcf": 100}, 75, {"min_intrinsic_value": 99.5}, 3),
        ],
    )
    def test_intrinsic_value(self, data, close, config, expected):
        assert score("intrinsic_value_multi_metric_strategy", data, config, close=close, top=3) == expected

    @pytest.mark.parametrize(
        "data, close, config, expected",
        [
            ({"analyst_target_price": 120}, 100, None, 1),  # upside exactly 0.2
            ({"analyst_target_price": 121}, 100, None, 2),
            ({"analyst_target_price": 121, "rating": 3}, 100, None, 3),
            ({"analyst_target_price": 80, "rating": 4}, 100, None, 2),
            ({"analyst_target_price": 80, "rating": 0}, 100, None, 1),
            ({"analyst_target_price": 80, "rating": -2}, 100, None, 1),
            ({"rating": 5}, 100, None, 1),
            ({}, 100, None, 0),
            ({"analyst_target_price": 1}, 0, None, 2),  # close 0: infinite upside
            ({"analyst_target_price": 0}, 0, None, 1),
            ({"analyst_target_price": 121}, 100, {"upsideThreshold": 0.3}, 1),
            ({"analyst_target_price": 121}, 100, {"upside_threshold": -1}, 2),
        ],
    )
    def test_target_price(self, data, close, config, expected):
        assert score("margin_of_safety_target_price_strategy", data, config, close=close, top=3) == expected

    @pytest.mark.parametrize("name", PRICED)
    def test_pairing_by_position(self, name):
        good = filing(dcf=100, analyst_target_price=150)
        fn = getattr(velmora, name)
        # Three filings and one bar: only the first is judged.
        assert fn([good, good, good], [bar(50)]).tolist() == [1, 0, 0]
        assert fn([good, good, good], [bar(50)], {"minCriteriaMet": 0}).tolist() == [1, 0, 0]
        # One filing and three bars: one signal, the extra bars are ignored.
        assert fn([good], [bar(50), bar(1e9), bar(1e9)]).tolist() == [1]
        # Reversed bars change the close each filing meets; times change nothing.
        assert fn([good, good], [bar(50), bar(1e9)]).tolist() == [1, 0]
        assert fn([good, good], [bar(1e9), bar(50)]).tolist() == [0, 1]
        assert fn([good, good], [bar(1e9, time=5), bar(50, time=-3)]).tolist() == [0, 1]
        assert fn([good, filing()], [bar(50)], [4, None, None]).tolist() == [0, 0]


# ---------------------------------------------------------------------------
# Enterprise-value multiples


class TestEnterpriseValue:
    @pytest.mark.parametrize(
        "name, data, config, expected",
        [
            ("ev_ebitda_fair_value_strategy", dict(enterprise_value=800, ebitda=100, revenue=1000), None, 2),
            ("ev_ebitda_fair_value_strategy", dict(enterprise_value=800, ebitda=101, revenue=1000), None, 3),
            ("ev_ebitda_fair_value_strategy", dict(enterprise_value=1000, ebitda=100), None, 0),
            ("ev_ebitda_fair_value_strategy", dict(enterprise_value=-200, ebitda=100), None, 1),
            ("ev_ebitda_fair_value_strategy", dict(ebitda=-50, operating_income=500, revenue=1000), None, 0),
            ("ev_ebitda_fair_value_strategy", dict(operating_income=150, revenue=1000), None, 1),
            ("ev_ebitda_fair_value_strategy", dict(enterprise_value=500, ebitda=100, revenue=0), None, 2),
            ("ev_ebitda_fair_value_strategy", dict(ebitda=-200, revenue=-1000), None, 1),  # margin 0.2
            ("ev_ebitda_fair_value_strategy", dict(enterprise_value=800, ebitda=0, revenue=1000), None, 0),
            ("ev_ebitda_fair_value_strategy", dict(enterprise_value=800, ebitda=100, revenue=1000),
             {"ev_ebitda_threshold": 8, "ebitdaMarginThreshold": 0.05}, 1),
            ("ev_fcf_10yr_band_strategy", dict(operating_cash_flow=100, enterprise_value=1000), None, 3),
            ("ev_fcf_10yr_band_strategy", dict(operating_cash_flow=100, capital_expenditure=150,
                                               enterprise_value=1000), None, 0),
            ("ev_fcf_10yr_band_strategy", dict(operating_cash_flow=100, capital_expenditure=150,
                                               enterprise_value=1000), {"fcfThreshold": -60}, 1),
            ("ev_fcf_10yr_band_strategy", dict(operating_cash_flow=100, capital_expenditure=100,
                                               enterprise_value=1000), None, 0),
            ("ev_fcf_10yr_band_strategy", dict(capital_expenditure=-10, enterprise_value=1000), None, 0),
            ("ev_fcf_10yr_band_strategy", dict(operating_cash_flow=100, capital_expenditure=-50,
                                               enterprise_value=2250), None, 1),  # multiple 15 at the bound
            ("ev_fcf_10yr_band_strategy", dict(operating_cash_flow=100, capital_expenditure=-50,
                                               enterprise_value=2249), None, 3),  # free cash flow 150
            ("ev_fcf_10yr_band_strategy", dict(operating_cash_flow=100, enterprise_value=-1000), None, 2),
            ("ev_revenue_multiples_strategy", dict(revenue=100), None, 1),
            ("ev_revenue_multiples_strategy", dict(enterprise_value=250, revenue=100), None, 3),
            ("ev_revenue_multiples_strategy", dict(enterprise_value=300, revenue=100), None, 1),
            ("ev_revenue_multiples_strategy", dict(enterprise_value=-300, revenue=100), None, 2),
            ("ev_revenue_multiples_strategy", dict(enterprise_value=250, revenue=0), None, 0),
            ("ev_revenue_multiples_strategy", dict(enterprise_value=250, revenue=100),
             {"revenueGrowthThreshold": 5}, 3),
            ("ev_sales_fair_value_strategy", dict(revenue=100, cost_and_expenses=96), None, 0),  # bar 100.8
            ("ev_sales_fair_value_strategy", dict(revenue=100, cost_and_expenses=95), None, 1),  # bar 99.75
            ("ev_sales_fair_value_strategy", dict(revenue=100), None, 1),
            ("ev_sales_fair_value_strategy", dict(revenue=100, enterprise_value=150), None, 3),
            ("ev_sales_fair_value_strategy", dict(revenue=0, enterprise_value=-100), None, 0),
            ("ev_sales_fair_value_strategy", dict(revenue=-10, cost_and_expenses=-100), None, 0),
            ("ev_sales_fair_value_strategy", dict(revenue=100, cost_and_expenses=99),
             {"salesGrowthThreshold": 0}, 1),
            ("ev_sales_fair_value_strategy", dict(revenue=100, cost_and_expenses=100),
             {"salesGrowthThreshold": 0}, 0),
        ],
    )
    def test_criteria(self, name, data, config, expected):
        assert score(name, data, config, top=3) == expected

    def test_multiple_alone_reaches_the_default(self):
        # A positive multiple below the threshold meets two criteria by itself.
        records = [filing(enterprise_value=100, revenue=100), filing(revenue=100)]
        assert signals("ev_sales_fair_value_strategy", records) == [1, 0]
        assert signals("ev_sales_fair_value_strategy", records, {"minCriteriaMet": 1}) == [1, 1]
        assert signals("ev_revenue_multiples_strategy", records, [2, 3.0, None]) == [1, 0]


# ---------------------------------------------------------------------------
# Cash flow and capital return


class TestCashFlow:
    @pytest.mark.parametrize(
        "name, data, config, expected",
        [
            ("free_cash_flow_analysis_strategy", dict(operating_cash_flow=150, capital_expenditure=50, revenue=1000,
                                                      market_cap=2000), None, 1),  # margin and yield at the bounds
            ("free_cash_flow_analysis_strategy", dict(operating_cash_flow=150, capital_expenditure=50, revenue=900,
                                                      market_cap=2000), None, 2),
            ("free_cash_flow_analysis_strategy", dict(operating_cash_flow=100, revenue=500, market_cap=1000),
             None, 3),
            ("free_cash_flow_analysis_strategy", dict(capital_expenditure=-50, revenue=500, market_cap=1000),
             None, 0),
            ("free_cash_flow_analysis_strategy", dict(operating_cash_flow=50, capital_expenditure=50, revenue=500,
                                                      market_cap=1000), None, 0),
            ("free_cash_flow_analysis_strategy", dict(operating_cash_flow=50, capital_expenditure=50, revenue=500,
                                                      market_cap=1000),
             {"fcfMarginThreshold": -0.1, "fcf_yield_threshold": -0.1}, 2),
            ("free_cash_flow_analysis_strategy", dict(operating_cash_flow=100, revenue=0, market_cap=-5), None, 1),
            ("free_cash_flow_analysis_strategy", dict(operating_cash_flow=100, capital_expenditure=-100,
                                                      revenue=1000, market_cap=3000), None, 3),
            ("wacc_vs_roic_spread_strategy", dict(net_income=20, shareholders_equity=100, interest_expense=5,
                                                  total_debt=100), None, 3),
            ("wacc_vs_roic_spread_strategy", dict(net_income=20, shareholders_equity=100), None, 1),
            ("wacc_vs_roic_spread_strategy", dict(net_income=20, shareholders_equity=0, interest_expense=5,
                                                  total_debt=100), None, 0),
            ("wacc_vs_roic_spread_strategy", dict(interest_expense=5, total_debt=100), None, 0),
            ("wacc_vs_roic_spread_strategy", dict(net_income=-10, shareholders_equity=-50), None, 1),
            ("wacc_vs_roic_spread_strategy", dict(net_income=6, shareholders_equity=100, interest_expense=5),
             None, 2),  # cost of capital 0
            ("wacc_vs_roic_spread_strategy", dict(net_income=10, shareholders_equity=50, interest_expense=5,
                                                  total_debt=-60), None, 3),  # capital not positive: cost 0
            ("wacc_vs_roic_spread_strategy", dict(net_income=10, shareholders_equity=100), None, 0),  # 0.1 fails
            ("wacc_vs_roic_spread_strategy", dict(net_income=50, shareholders_equity=100, interest_expense=50,
                                                  total_debt=100), {"minSpread": 0.25}, 2),
            ("wacc_vs_roic_spread_strategy", dict(net_income=5, shareholders_equity=100, interest_expense=50,
                                                  total_debt=100), None, 0),  # return below its cost
            ("cash_burn_runway_strategy", dict(cash_and_equivalents=1), None, 3),
            ("cash_burn_runway_strategy", dict(cash_and_equivalents=0), None, 0),
            ("cash_burn_runway_strategy", dict(cash_and_equivalents=-5), None, 0),
            ("cash_burn_runway_strategy", dict(revenue=100, operating_cash_flow=-5), None, 0),
        ],
    )
    def test_criteria(self, name, data, config, expected):
        assert score(name, data, config, top=3) == expected


# ---------------------------------------------------------------------------
# Leverage and interest coverage


class TestLeverage:
    @pytest.mark.parametrize(
        "data, config, expected",
        [
            (dict(total_debt=300, ebitda=100, operating_income=90, interest_expense=20), None, 3),
            (dict(total_debt=400, ebitda=100), None, 1),
            (dict(total_debt=480, ebitda=100), None, 1),  # 4.8 / 0.8 = 5.999999999999999
            (dict(total_debt=481, ebitda=100), None, 0),
            (dict(total_debt=300, ebitda=100), {"stressEbitdarReduction": 0.5}, 1),  # stressed exactly 6
            (dict(total_debt=500, ebitda=100), {"stress_ebitdar_reduction": 0}, 1),
            (dict(total_debt=100, ebitda=0, operating_income=100, interest_expense=10), None, 1),
            (dict(total_debt=100, ebitda=-5, operating_income=100, interest_expense=10), None, 1),
            (dict(ebitda=100, operating_income=100, interest_expense=10), None, 1),
            (dict(operating_income=60, interest_expense=20), None, 0),  # coverage exactly 3
            (dict(operating_income=60, interest_expense=0), None, 0),
            (dict(operating_income=-60, interest_expense=-10), None, 1),  # signs as they come
            (dict(total_debt=0, ebitda=100), {"stressEbitdarReduction": 1}, 1),  # 0/0 fails the stress test
            (dict(total_debt=100, ebitda=100), {"stressEbitdarReduction": 1}, 1),  # infinite fails too
            (dict(total_debt=500, ebitda=100), {"stressEbitdarReduction": 1.5}, 1),  # negative divisor
            (dict(total_debt=300, ebitda=100), {"maxDebtEbitdar": 3}, 1),
        ],
    )
    def test_debt_stress(self, data, config, expected):
        assert score("debt_ebitdar_stress_test_strategy", data, config, top=3) == expected

    @pytest.mark.parametrize(
        "data, config, expected",
        [
            (dict(operating_income=60, interest_expense=20), None, 0),
            (dict(operating_income=80, interest_expense=20), None, 2),
            (dict(operating_income=90, interest_expense=20), None, 2),  # 4.5 equals the buffered bound
            (dict(operating_income=100, interest_expense=20), None, 3),
            (dict(operating_income=100, interest_expense=20), {"bufferMultiplier": 3}, 3),
            (dict(operating_income=60, interest_expense=20), {"minInterestCoverage": 2}, 2),
            (dict(operating_income=64, interest_expense=20), {"min_interest_coverage": 2}, 3),
            (dict(operating_income=50, interest_expense=-10), None, 0),
            (dict(interest_expense=10), None, 0),
            (dict(operating_income=50, interest_expense=0), None, 0),
            (dict(operating_income=-50, interest_expense=20), {"minInterestCoverage": -2}, 1),  # buffer only
        ],
    )
    def test_coverage_buffer(self, data, config, expected):
        assert score("interest_coverage_buffer_strategy", data, config, top=3) == expected


# ---------------------------------------------------------------------------
# Balance-sheet liquidity


class TestLiquidity:
    @pytest.mark.parametrize(
        "name, data, config, expected",
        [
            ("net_cash_position_toggle_strategy", dict(cash_and_equivalents=50, total_debt=20, total_assets=200,
                                                       operating_income=60, interest_expense=10), None, 3),
            ("net_cash_position_toggle_strategy", dict(cash_and_equivalents=10, total_debt=30, total_liabilities=80,
                                                       shareholders_equity=100, total_assets=200), None, 1),
            ("net_cash_position_toggle_strategy", dict(cash_and_equivalents=30, total_debt=30), None, 0),
            ("net_cash_position_toggle_strategy", dict(cash_and_equivalents=50, total_debt=20,
                                                       total_liabilities=10, shareholders_equity=100), None, 1),
            ("net_cash_position_toggle_strategy", dict(total_liabilities=50, shareholders_equity=0), None, 0),
            ("net_cash_position_toggle_strategy", dict(total_liabilities=50, shareholders_equity=-10), None, 1),
            ("net_cash_position_toggle_strategy", dict(total_liabilities=100, shareholders_equity=100), None, 0),
            ("net_cash_position_toggle_strategy", dict(operating_income=50, interest_expense=0), None, 0),
            ("net_cash_position_toggle_strategy", dict(operating_income=50, interest_expense=10), None, 0),
            ("net_cash_position_toggle_strategy", dict(operating_income=50, interest_expense=-5), None, 0),
            ("net_cash_position_toggle_strategy", dict(cash_and_equivalents=20, total_assets=200), None, 0),
            ("net_cash_position_toggle_strategy", dict(cash_and_equivalents=21, total_assets=200), None, 1),
            ("net_cash_position_toggle_strategy", dict(cash_and_equivalents=10, total_debt=30),
             {"minNetCash": -25}, 1),
            ("net_cash_position_toggle_strategy", dict(total_liabilities=150, shareholders_equity=100),
             {"max_debt_to_equity": 2}, 1),
            ("quick_ratio_stress_test_strategy", dict(current_assets=150, current_liabilities=100,
                                                      cash_and_equivalents=60), None, 3),
            ("quick_ratio_stress_test_strategy", dict(current_assets=125, current_liabilities=100), None, 1),
            ("quick_ratio_stress_test_strategy", dict(current_assets=150, current_liabilities=0,
                                                      cash_and_equivalents=60), None, 0),
            ("quick_ratio_stress_test_strategy", dict(current_assets=-150, current_liabilities=-100,
                                                      cash_and_equivalents=-60), None, 0),
            ("quick_ratio_stress_test_strategy", dict(current_assets=210, current_liabilities=100),
             {"stressReduction": 0.5}, 2),
            ("quick_ratio_stress_test_strategy", dict(current_assets=110, current_liabilities=100),
             [None, 1.0, None], 1),
            ("quick_ratio_stress_test_strategy", dict(cash_and_equivalents=50, current_liabilities=100), None, 0),
            ("working_capital_health_strategy", dict(current_assets=300, current_liabilities=150,
                                                     total_assets=1000), None, 3),
            ("working_capital_health_strategy", dict(current_assets=140, current_liabilities=100,
                                                     total_assets=1000), None, 1),
            ("working_capital_health_strategy", dict(current_assets=50, current_liabilities=0,
                                                     total_assets=100), None, 2),
            ("working_capital_health_strategy", dict(current_assets=50, current_liabilities=-10,
                                                     total_assets=100), None, 2),  # ratio -5
            ("working_capital_health_strategy", dict(current_assets=300, current_liabilities=150,
                                                     total_assets=0), None, 2),
            ("working_capital_health_strategy", dict(current_assets=300, current_liabilities=150),
             {"minCurrentRatio": 2, "minWorkingCapitalToAssets": 0.15}, 1),
        ],
    )
    def test_criteria(self, name, data, config, expected):
        assert score(name, data, config, top=3) == expected


# ---------------------------------------------------------------------------
# Earnings and sales valuation


class TestEarnings:
    @pytest.mark.parametrize(
        "name, data, config, expected",
        [
            ("normal_pe_future_fair_value_strategy", dict(net_income=100, market_cap=1500, eps=2), None, 3),
            ("normal_pe_future_fair_value_strategy", dict(net_income=100, market_cap=2500, eps=2), None, 1),
            ("normal_pe_future_fair_value_strategy", dict(net_income=100, market_cap=2000, eps=2), None, 1),
            ("normal_pe_future_fair_value_strategy", dict(net_income=100, market_cap=1000), None, 2),
            ("normal_pe_future_fair_value_strategy", dict(net_income=-50, market_cap=1000), None, 1),
            ("normal_pe_future_fair_value_strategy", dict(net_income=-50, market_cap=1000, eps=0.5), None, 2),
            ("normal_pe_future_fair_value_strategy", dict(net_income=0, market_cap=1000, eps=0.5), None, 1),
            ("normal_pe_future_fair_value_strategy", dict(net_income=100, market_cap=2400), [3, 25, None], 2),
            ("price_sales_fair_value_strategy", dict(revenue=1000, market_cap=1200, cost_and_expenses=900),
             None, 3),
            ("price_sales_fair_value_strategy", dict(revenue=1000, market_cap=2000, cost_and_expenses=980),
             None, 0),
            ("price_sales_fair_value_strategy", dict(revenue=1000), None, 1),
            ("price_sales_fair_value_strategy", dict(revenue=0, market_cap=-1), None, 0),
            ("price_sales_fair_value_strategy", dict(revenue=-10, market_cap=-1, cost_and_expenses=-100), None, 0),
            ("price_sales_fair_value_strategy", dict(revenue=1000, market_cap=-1500), None, 2),
            ("price_sales_fair_value_strategy", dict(revenue=1000, cost_and_expenses=999),
             {"salesGrowthThreshold": 0}, 1),
            ("price_sales_fair_value_strategy", dict(revenue=1000, cost_and_expenses=1000),
             {"sales_growth_threshold": 0}, 0),
            ("price_to_owner_earnings_strategy", dict(operating_cash_flow=150, capital_expenditure=50,
                                                      market_cap=1000), None, 3),
            ("price_to_owner_earnings_strategy", dict(operating_cash_flow=150, capital_expenditure=50,
                                                      market_cap=2000), None, 2),
            ("price_to_owner_earnings_strategy", dict(operating_cash_flow=150, capital_expenditure=50,
                                                      market_cap=1500), None, 2),  # ratio exactly 15
            ("price_to_owner_earnings_strategy", dict(operating_cash_flow=100, capital_expenditure=120,
                                                      market_cap=1000), None, 0),
            ("price_to_owner_earnings_strategy", dict(operating_cash_flow=100, capital_expenditure=-30,
                                                      market_cap=1300), None, 3),  # owner earnings 130
            ("price_to_owner_earnings_strategy", dict(operating_cash_flow=100, market_cap=10), None, 0),
            ("price_to_owner_earnings_strategy", dict(operating_cash_flow=100, capital_expenditure=0), None, 1),
            ("price_to_owner_earnings_strategy", dict(operating_cash_flow=100, capital_expenditure=0,
                                                      market_cap=-5), None, 2),  # negative ratio: ceiling only
            ("price_to_owner_earnings_strategy", dict(operating_cash_flow=100, capital_expenditure=0,
                                                      market_cap=0), None, 2),
        ],
    )
    def test_criteria(self, name, data, config, expected):
        assert score(name, data, config, top=3) == expected

    def test_ceiling_decides_only_at_three(self):
        records = [filing(operating_cash_flow=150, capital_expenditure=50, market_cap=2000)]
        assert signals("price_to_owner_earnings_strategy", records) == [1]
        assert signals("price_to_owner_earnings_strategy", records, {"minCriteriaMet": 3}) == [0]


# ---------------------------------------------------------------------------
# Dividends and capital return


class TestDividends:
    @pytest.mark.parametrize(
        "name, data, config, expected",
        [
            ("ocf_coverage_dividends_strategy", dict(operating_cash_flow=300, dividends_paid=100,
                                                     dividend_yield=0.03), None, 3),
            ("ocf_coverage_dividends_strategy", dict(operating_cash_flow=120, dividends_paid=100,
                                                     dividend_yield=0.01), None, 1),
            ("ocf_coverage_dividends_strategy", dict(operating_cash_flow=150, dividends_paid=100), None, 1),
            ("ocf_coverage_dividends_strategy", dict(operating_cash_flow=300, dividends_paid=-100,
                                                     dividend_yield=0.03), None, 1),
            ("ocf_coverage_dividends_strategy", dict(dividend_yield=0.05), None, 1),
            ("ocf_coverage_dividends_strategy", dict(dividend_yield=0.02), None, 0),
            ("ocf_coverage_dividends_strategy", dict(operating_cash_flow=300, dividends_paid=100,
                                                     dividend_yield=0.03), [None, 3.0, 0.04], 1),
            ("return_of_capital_vs_growth_strategy", dict(net_income=100, dividends_paid=40, dividend_yield=0.03,
                                                          eps=1), None, 3),
            ("return_of_capital_vs_growth_strategy", dict(net_income=100, dividends_paid=60, dividend_yield=0.01,
                                                          eps=1), None, 1),
            ("return_of_capital_vs_growth_strategy", dict(net_income=100, dividends_paid=0, eps=1), None, 2),
            ("return_of_capital_vs_growth_strategy", dict(net_income=100, dividends_paid=-40, eps=1), None, 2),
            ("return_of_capital_vs_growth_strategy", dict(net_income=0, dividends_paid=0), None, 0),
            ("return_of_capital_vs_growth_strategy", dict(net_income=-100, dividends_paid=-10), None, 0),
            ("return_of_capital_vs_growth_strategy", dict(net_income=100, dividends_paid=60),
             {"maxPayoutRatio": 0.61}, 1),
        ],
    )
    def test_criteria(self, name, data, config, expected):
        assert score(name, data, config, top=3) == expected


# ---------------------------------------------------------------------------
# Metadata and defaults documents

DOCS = [
    ("value_strategy", "value-investing", "Value Investing Fundamental",
     "A simple value investing strategy that enters when P/E ratio is below a threshold",
     {"peThreshold": 15, "enableTimeBasedExit": True, "maxHoldBars": 60}),
    ("classic_value_strategy", "classic-value", "Classic Value Investing",
     "Classic value investing strategy that ranks stocks by P/E ratio and buys the cheapest quartile",
     {"quartile": 1}),
    ("benjamin_graham_strategy", "benjamin-graham-deep-value", "Benjamin Graham Deep Value",
     "Implements the Benjamin Graham Deep Value checklist", {"minCriteriaMet": 7}),
    ("bill_miller_strategy", "bill-miller-contrarian-growth", "Bill Miller Contrarian Growth",
     "Implements the Bill Miller Contrarian Growth checklist", {"minCriteriaMet": 7}),
    ("john_templeton_strategy", "john-templeton-value", "John Templeton Global Value",
     "Implements the John Templeton Global Value checklist", {"minCriteriaMet": 7}),
    ("walter_schloss_strategy", "walter-schloss-asset-based-value", "Walter Schloss Asset-Based Value",
     "Implements the Walter Schloss Asset-Based Value checklist", {"minCriteriaMet": 7}),
    ("free_cash_flow_analysis_strategy", "free-cash-flow-analysis", "Free Cash Flow Analysis",
     "Evaluates cash generation quality: high FCF margins, attractive yields, consistent positive FCF",
     {"minCriteriaMet": 2, "fcfMarginThreshold": 0.1, "fcfYieldThreshold": 0.05}),
    ("wacc_vs_roic_spread_strategy", "wacc-vs-roic-spread", "WACC vs ROIC Spread",
     "Evaluates capital efficiency: ROIC exceeds WACC, positive spread",
     {"minCriteriaMet": 2, "minRoic": 0.1, "minSpread": 0.05}),
    ("ev_ebitda_fair_value_strategy", "ev-ebitda-fair-value", "EV/EBITDA Fair Value",
     "Evaluates if EV/EBITDA ratio is attractive: below fair value threshold, with healthy EBITDA margins",
     {"minCriteriaMet": 2, "evEbitdaThreshold": 10, "ebitdaMarginThreshold": 0.1}),
    ("cash_burn_runway_strategy", "cash-burn-runway", "Cash Burn Runway",
     "Evaluates cash sustainability: sufficient runway, cash to burn ratio",
     {"minCriteriaMet": 2, "minRunwayMonths": 12, "minCashToBurnRatio": 0.5}),
    ("debt_ebitdar_stress_test_strategy", "debt-ebitdar-stress-test", "Debt/EBITDAR Stress Test",
     "Evaluates debt sustainability: debt/EBITDAR below threshold, passes stress test",
     {"minCriteriaMet": 2, "maxDebtEbitdar": 4, "stressEbitdarReduction": 0.2}),
    ("ev_fcf_10yr_band_strategy", "ev-fcf-10yr-band", "EV/FCF vs. 10-Yr Band",
     "Evaluates valuation: EV/FCF below threshold, positive FCF, within attractive band",
     {"minCriteriaMet": 2, "maxEvFcf": 15, "fcfThreshold": 0}),
    ("ev_revenue_multiples_strategy", "ev-revenue-multiples", "EV/Revenue Multiples Valuation",
     "Evaluates valuation attractiveness: EV/Revenue below threshold, with growth support",
     {"minCriteriaMet": 2, "evRevenueThreshold": 3, "revenueGrowthThreshold": 0.1}),
    ("ev_sales_fair_value_strategy", "ev-sales-fair-value", "EV/Sales Fair Value",
     "Evaluates if EV/Sales ratio is attractive: below fair value threshold, with growing sales",
     {"minCriteriaMet": 2, "evSalesThreshold": 2, "salesGrowthThreshold": 0.05}),
    ("interest_coverage_buffer_strategy", "interest-coverage-buffer", "Interest-Coverage Buffer",
     "Evaluates debt servicing ability: strong interest coverage, buffer for stress",
     {"minCriteriaMet": 2, "minInterestCoverage": 3, "bufferMultiplier": 1.5}),
    ("net_cash_position_toggle_strategy", "net-cash-position-toggle", "Net Cash Position Toggle",
     "Evaluates balance sheet strength: net cash positive or manageable debt",
     {"minCriteriaMet": 2, "minNetCash": 0, "maxDebtToEquity": 1}),
    ("normal_pe_future_fair_value_strategy", "normal-pe-future-fair-value", "Normal PE Future Fair Value",
     "Evaluates valuation: forward P/E below threshold, with earnings growth support",
     {"minCriteriaMet": 2, "maxForwardPe": 20, "earningsGrowthThreshold": 0.08}),
    ("ocf_coverage_dividends_strategy", "ocf-coverage-dividends", "Operating Cash Flow Coverage of Dividends",
     "Evaluates dividend sustainability: OCF covers dividends with margin, attractive yield",
     {"minCriteriaMet": 2, "minCoverageRatio": 1.5, "dividendYieldThreshold": 0.02}),
    ("price_sales_fair_value_strategy", "price-sales-fair-value", "Price/Sales Fair Value",
     "Evaluates if P/S ratio is attractive: below fair value threshold, with growing sales",
     {"minCriteriaMet": 2, "psThreshold": 1.5, "salesGrowthThreshold": 0.05}),
    ("price_to_owner_earnings_strategy", "price-to-owner-earnings", "Price-to-Owner-Earnings",
     "Evaluates valuation: P/Owner Earnings below threshold, positive owner earnings",
     {"minCriteriaMet": 2, "maxPriceToOwnerEarnings": 15, "ownerEarningsThreshold": 0}),
    ("quick_ratio_stress_test_strategy", "quick-ratio-stress-test", "Quick Ratio Stress Test",
     "Evaluates liquidity strength: quick ratio above threshold, passes stress test",
     {"minCriteriaMet": 2, "minQuickRatio": 1.2, "stressReduction": 0.2}),
    ("return_of_capital_vs_growth_strategy", "return-of-capital-vs-growth", "Return of Capital vs Growth",
     "Evaluates capital allocation: reasonable payout, attractive yield",
     {"minCriteriaMet": 2, "maxPayoutRatio": 0.6, "minDividendYield": 0.02}),
    ("working_capital_health_strategy", "working-capital-health", "Working Capital Health",
     "Evaluates balance sheet liquidity: current ratio above threshold, working capital health",
     {"minCriteriaMet": 2, "minCurrentRatio": 1.5, "minWorkingCapitalToAssets": 0.1}),
    ("intrinsic_value_multi_metric_strategy", "intrinsic-value-multi-metric",
     "Intrinsic Value Range via Multi-Metric Blend",
     "Evaluates valuation: current price below intrinsic value range with margin of safety",
     {"minCriteriaMet": 2, "marginOfSafety": 0.2, "minIntrinsicValue": 0}),
    ("margin_of_safety_target_price_strategy", "margin-of-safety-target-price", "Margin of Safety From Target Price",
     "Evaluates analyst expectations: significant upside to target price, positive rating momentum",
     {"minCriteriaMet": 2, "upsideThreshold": 0.2, "momentumPeriod": 30}),
]


class TestDocuments:
    def test_every_value_strategy_is_documented(self):
        assert sorted(d[0] for d in DOCS) == sorted(ALL)

    @pytest.mark.parametrize("name, id_, display, description, params", DOCS)
    def test_metadata(self, name, id_, display, description, params):
        meta = velmora.strategy_metadata(name)
        assert meta == {"category": "fundamental", "default_timeframes": ["1d", "1w"], "description": description,
                        "id": id_, "name": display}
        assert list(meta) == ["category", "default_timeframes", "description", "id", "name"]

    @pytest.mark.parametrize("name, id_, display, description, params", DOCS)
    def test_defaults(self, name, id_, display, description, params):
        doc = velmora.strategy_defaults(name)
        assert list(doc) == ["optimization_bounds", "params"]
        bounds = doc["optimization_bounds"]
        assert isinstance(bounds, np.ndarray) and bounds.dtype == np.float64 and bounds.shape == (0,)
        got = doc["params"]
        assert list(got) == sorted(params)
        # Whole-number defaults come as ints, the others as floats, the flag as a bool.
        assert {k: (type(v), v) for k, v in got.items()} == {k: (type(v), v) for k, v in params.items()}

    @pytest.mark.parametrize("name", ["charlie_munger_strategy", "philip_fisher_strategy"] + INVESTORS)
    def test_checklists_share_one_defaults_document(self, name):
        doc = velmora.strategy_defaults(name)
        assert doc["params"] == {"minCriteriaMet": 7} and type(doc["params"]["minCriteriaMet"]) is int

    @pytest.mark.parametrize(
        "name", ["value-investing", "Value_Strategy", "value_strategy ", "Value Investing Fundamental"])
    def test_lookup_by_python_name_only(self, name):
        for lookup in (velmora.strategy_metadata, velmora.strategy_defaults):
            assert error_of(lookup, name) == f"Unknown strategy: {name}"

    def test_each_call_builds_a_new_document(self):
        first = velmora.strategy_defaults("value_strategy")
        first["params"]["peThreshold"] = 99
        meta = velmora.strategy_metadata("value_strategy")
        meta["default_timeframes"].append("1h")
        assert velmora.strategy_defaults("value_strategy")["params"]["peThreshold"] == 15
        assert velmora.strategy_metadata("value_strategy")["default_timeframes"] == ["1d", "1w"]
