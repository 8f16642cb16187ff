"""The growth, income, solvency and suite strategies: the solvency, dividend
and REIT screens, the investing suites, the screens over factor values, the
magic formula, the growth checklists, and their metadata and defaults
documents."""
import math

import numpy as np
import pytest

import velmora
from helpers import error_text as error_of, factor, filing, with_, without


def signals(name, records, config=None):
    out = getattr(velmora, name)(records, config)
    assert isinstance(out, np.ndarray) and out.dtype == np.int8 and out.ndim == 1
    assert out.flags["C_CONTIGUOUS"] and out.flags["OWNDATA"]
    return out.tolist()


def one(name, data, config=None):
    return signals(name, [filing(**data)], config)[0]


def score(name, data, config=None, top=4):
    """The number of criteria a filing meets: the highest minCriteriaMet that
    still signals."""
    met = -1
    for k in range(top + 2):
        if one(name, data, dict(config or {}, minCriteriaMet=k)) == 1:
            met = k
    return met


# The share of votes a suite gives a filing, recovered through the threshold:
# the score is votes / N (votes * 0.25 for the value suite), so the highest k
# whose threshold k / N still signals is the number of votes.
SUITE_SCALE = {
    "growth_investing_suite_strategy": (5, lambda k: k / 5.0),
    "quality_investing_suite_strategy": (3, lambda k: k / 3.0),
    "value_investing_suite_strategy": (4, lambda k: k * 0.25),
}


def votes(name, data):
    n, threshold = SUITE_SCALE[name]
    got = -1
    for k in range(n + 1):
        if one(name, data, {"threshold": threshold(k)}) == 1:
            got = k
    return got


# Every strategy with its configuration record and the record's keys in field
# order.
FACTOR_SCREENS = ["peg_strategy", "altman_z_score_strategy", "piotroski_strategy"]
RECORDS = {
    "peg_strategy": ("PegConfig", ["maxPegRatio"]),
    "altman_z_score_strategy": ("AltmanZScoreConfig", ["zScoreThreshold"]),
    "piotroski_strategy": ("PiotroskiConfig", ["fScoreThreshold"]),
    "solvency_strategy": ("SolvencyConfig", ["maxDebtToAssets", "minInterestCoverage"]),
    "dividend_strategy": ("DividendConfig", ["payoutRatioMax", "minShareholderYield"]),
    "dividend_growth_consistency_strategy": (
        "DividendGrowthConsistencyConfig", ["minCriteriaMet", "minYearsConsistent", "minAvgGrowthRate"]),
    "growth_investing_suite_strategy": ("SuiteConfig", ["threshold"]),
    "quality_investing_suite_strategy": ("SuiteConfig", ["threshold"]),
    "value_investing_suite_strategy": ("SuiteConfig", ["threshold"]),
    "multi_factor_suite_strategy": (
        "MultiFactorSuiteConfig", ["valueWeight", "growthWeight", "qualityWeight", "threshold"]),
    "magic_formula_strategy": ("MagicFormulaConfig", ["earningsYieldThreshold", "returnOnCapitalThreshold"]),
    "joel_greenblatt_strategy": ("JoelGreenblattConfig", ["earningsYieldThreshold", "returnOnCapitalThreshold"]),
    "high_yield_reit_strategy": (
        "HighYieldReitConfig",
        ["priceToAffoThreshold", "minDividendYield", "maxAffoPayoutRatio", "minDividendGrowth",
         "dividendGrowthYears", "exitPriceToAffoThreshold"]),
    "earnings_growth_vs_competition_strategy": (
        "GrowthVsCompetitionConfig", ["minCriteriaMet", "growthPremium", "period"]),
    "revenue_growth_analysis_strategy": (
        "RevenueGrowthAnalysisConfig", ["minCriteriaMet", "yoyThreshold", "cagrThreshold", "cagrPeriod"]),
    "qoq_revenue_momentum_strategy": (
        "QoqRevenueMomentumConfig", ["minCriteriaMet", "minQtrGrowth", "acceleratingPeriods"]),
    "sustainable_growth_rate_strategy": (
        "SustainableGrowthRateConfig", ["minCriteriaMet", "minSgr", "actualGrowthThreshold"]),
    "earnings_reinvestment_rate_strategy": (
        "EarningsReinvestmentRateConfig", ["minCriteriaMet", "minReinvestmentRate", "roeThreshold"]),
    "top_quartile_strategy": ("TopQuartileConfig", ["metrics"]),
    "revenue_growth_vs_competitors_strategy": ("RevenueGrowthVsCompetitorsConfig", ["minCriteriaMet", "growthPremium"]),
    "revenue_growth_vs_competition_strategy": (
        "GrowthVsCompetitionConfig", ["minCriteriaMet", "growthPremium", "period"]),
    "revenue_volatility_score_strategy": (
        "RevenueVolatilityScoreConfig", ["minCriteriaMet", "maxVolatility", "periods"]),
    "seasonality_index_revenue_strategy": (
        "SeasonalityIndexRevenueConfig", ["minCriteriaMet", "maxSeasonalityIndex", "minQuarters"]),
    "management_earnings_call_tone_analysis_strategy": (
        "MgmtEarningsCallToneConfig", ["minCriteriaMet", "toneThreshold", "confidenceThreshold"]),
    "earnings_call_revenue_analysis_strategy": (
        "EarningsCallRevenueConfig", ["minCriteriaMet", "revenueGuidanceBeat", "revenueSentimentThreshold"]),
}
ALL = list(RECORDS)
FILING_STRATEGIES = [n for n in ALL if n not in FACTOR_SCREENS]
CHECKLISTS = [n for n in ALL if RECORDS[n][1][0] == "minCriteriaMet"]
# Unsigned fields besides minCriteriaMet, and the boolean one.
UNSIGNED = {
    ("piotroski_strategy", "fScoreThreshold"),
    ("high_yield_reit_strategy", "dividendGrowthYears"),
    ("earnings_growth_vs_competition_strategy", "period"),
    ("revenue_growth_vs_competition_strategy", "period"),
    ("revenue_growth_analysis_strategy", "cagrPeriod"),
    ("qoq_revenue_momentum_strategy", "acceleratingPeriods"),
    ("revenue_volatility_score_strategy", "periods"),
    ("seasonality_index_revenue_strategy", "minQuarters"),
}
FLOAT_FIELDS = [
    (name, key)
    for name in ALL
    for key in RECORDS[name][1]
    if key not in ("minCriteriaMet", "metrics", "revenueGuidanceBeat") and (name, key) not in UNSIGNED
]


def top_score(name):
    return 4 if name == "management_earnings_call_tone_analysis_strategy" else 3


# A mix of filings that makes most rules fire on some and not on others.
MIXED = [
    filing(),
    filing(revenue=2e6, cost_of_revenue=5e5, gross_profit=1.5e6, operating_income=4e5, net_income=3e5, eps=2.5,
           market_cap=3e6, shares_outstanding=1e5, enterprise_value=3.5e6, shareholders_equity=1e6,
           total_liabilities=6e5, total_assets=1.6e6, current_assets=9e5, current_liabilities=2e5,
           operating_cash_flow=9e5, capital_expenditure=1e5, interest_expense=2e4, dividends_paid=5e4,
           dividends_per_share=0.5, dividend_growth_3y=0.04, rating=4, ebitda=5e5, total_debt=3e5,
           cash_and_equivalents=1e5, research_and_development_expenses=1e5),
    filing(revenue=1000, operating_income=200, net_income=150, eps=1.5, market_cap=900, shareholders_equity=800,
           total_liabilities=300, current_assets=300, current_liabilities=100, total_assets=1000,
           shares_outstanding=100, dividends_per_share=0.3, dividend_yield=0.08, payout_ratio_ffo=0.7,
           affo_per_share=1, dividend_growth_3y=0.02, dividend_growth_5y=0.06),
    filing(revenue=-5, net_income=-50, market_cap=1000, shareholders_equity=-10, total_liabilities=50,
           operating_income=-40, interest_expense=-10, total_assets=-100, eps=-1, operating_cash_flow=-3),
    filing(operating_cash_flow=8e5, net_income=1, revenue=1, rating=0, dividends_paid=-100, eps=0.04,
           dividend_growth_5y=0.01, market_cap=10, enterprise_value=0),
]
MIXED_FACTORS = [factor(v) for v in [1.2, -3.0, 0.0, 3.5, 7.0, 8.5, 1.5, 6.99, 3.0]]


def run_mixed(name, config=None, reverse=False):
    records = MIXED_FACTORS if name in FACTOR_SCREENS else MIXED
    return signals(name, records[::-1] if reverse else records, config)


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
        cases = [
            ("abc", TypeError, "Can't extract `str` to `Vec`"),
            (None, TypeError, "'None' is not an instance of 'Sequence'"),
            (5, TypeError, "'int' object is not an instance of 'Sequence'"),
            ({"a": 1}, TypeError, "'dict' object is not an instance of 'Sequence'"),
            (iter([valid_record(name)]), TypeError, "'list_iterator' object is not an instance of 'Sequence'"),
            ([valid_record(name), {1: 2}], ValueError, "dict keys must be strings"),
            ([object()], ValueError, "unsupported Python object; expected a JSON-compatible value"),
        ]
        for value, kind, message in cases:
            # An unfit configuration never hides a conversion error of the list.
            with pytest.raises(kind) as e:
                fn(value, {"unknown": 1})
            assert str(e.value) == message
            assert e.value.__notes__ == [f"while processing '{list_name(name)}'"]

    @pytest.mark.parametrize("name", ALL)
    def test_order_of_the_steps(self, name):
        fn = getattr(velmora, name)
        lst = list_name(name)
        # An unconvertible configuration wins over an unreadable record.
        with pytest.raises(ValueError) as e:
            fn([{"symbol": "A"}], {1: 2})
        assert str(e.value) == "dict keys must be strings"
        assert e.value.__notes__ == ["while processing 'config'"]
        # An unreadable record wins over an unfit configuration ...
        assert error_of(fn, [valid_record(name), {"symbol": "A"}], {"nope": 1}) == (
            f"invalid {lst}: missing field `date`")
        # ... and so does an empty list.
        assert error_of(fn, [], {"nope": 1}) == f"{lst} must not be empty"
        assert error_of(fn, (), 5) == f"{lst} must not be empty"

    @pytest.mark.parametrize("name", ALL)
    def test_arguments_by_keyword_and_missing(self, name):
        fn = getattr(velmora, name)
        lst = list_name(name)
        out = fn(**{lst: (valid_record(name),)})
        assert out.shape == (1,) and out.dtype == np.int8
        assert fn(**{lst: [valid_record(name)], "config": None}).shape == (1,)
        assert fn.__text_signature__ == f"({lst}, config=None)"
        for args, kwargs in [((), {}), ((), {"config": None}), (([valid_record(name)], None, None), {}),
                             (([valid_record(name)],), {lst: []}), (([valid_record(name)],), {"extra": 1})]:
            with pytest.raises(TypeError) as e:
                fn(*args, **kwargs)
            assert not getattr(e.value, "__notes__", None)

    def test_records_in_array_form_integer_and_non_finite_figures(self):
        data = [None] * 39
        data[0], data[12], data[3] = 10, 1, 1  # revenue, operating_income, net_income
        assert signals("revenue_volatility_score_strategy", [["ACME", 0, 0, "Q1", data]], [3, None, None]) == [1]
        assert signals("peg_strategy", [["ACME", 0, 1]]) == [1]
        assert error_of(velmora.solvency_strategy, [["ACME", 0, 0, "Q1"]]) == (
            "invalid points: invalid length 4, expected struct FundamentalPoint with 5 elements")
        # NaN, infinity and None figures are absent.
        for missing in (float("nan"), float("inf"), -math.inf, None):
            assert one("revenue_volatility_score_strategy", {"revenue": 10, "operating_income": missing,
                                                             "net_income": 1}) == 1
            assert score("revenue_volatility_score_strategy",
                         {"revenue": 10, "operating_income": missing, "net_income": 1}) == 2

    @pytest.mark.parametrize("value", [None, float("nan"), float("inf")])
    def test_factor_value_must_be_a_number(self, value):
        assert error_of(velmora.peg_strategy, [factor(1.0), factor(value)]).startswith("invalid factors: ")


# ---------------------------------------------------------------------------
# Configuration reading


def accepted_keys(keys):
    if len(keys) == 1:
        return f"`{keys[0]}`"
    if len(keys) == 2:
        return f"`{keys[0]}` or `{keys[1]}`"
    return "one of " + ", ".join(f"`{k}`" for k in keys)


class TestConfig:
    @pytest.mark.parametrize("name", ALL)
    def test_shape_errors(self, name):
        record, keys = RECORDS[name]
        fn = getattr(velmora, name)
        rec = [valid_record(name)]
        n = len(keys)
        assert error_of(fn, rec, {"min_criteria": 1}) == (
            f"invalid config: unknown field `minCriteria`, expected {accepted_keys(keys)}")
        plural = "element" if n == 1 else "elements"
        assert error_of(fn, rec, []) == f"invalid config: invalid length 0, expected struct {record} with {n} {plural}"
        assert error_of(fn, rec, [None] * (n - 1)) == (
            f"invalid config: invalid length {n - 1}, expected struct {record} with {n} {plural}")
        assert error_of(fn, rec, [None] * (n + 1)) == (
            f"invalid config: invalid length {n + 1}, expected fewer elements in array")
        assert error_of(fn, rec, 3) == f"invalid config: invalid type: integer `3`, expected struct {record}"
        assert error_of(fn, rec, "x") == f'invalid config: invalid type: string "x", expected struct {record}'
        assert error_of(fn, rec, True) == f"invalid config: invalid type: boolean `true`, expected struct {record}"
        assert error_of(fn, rec, float("nan")) == f"invalid config: invalid type: null, expected struct {record}"

    @pytest.mark.parametrize(
        "name, key", [(n, "minCriteriaMet") for n in CHECKLISTS] + sorted(UNSIGNED))
    def test_unsigned_fields(self, name, key):
        fn = getattr(velmora, name)
        rec = [valid_record(name)]
        for value, reason in [
            (2.0, "invalid type: floating point `2.0`, expected u32"),
            (2.5, "invalid type: floating point `2.5`, expected u32"),
            (-1, "invalid value: integer `-1`, expected u32"),
            (2**32, "invalid value: integer `4294967296`, expected u32"),
            ("2", 'invalid type: string "2", expected u32'),
            (True, "invalid type: boolean `true`, expected u32"),
        ]:
            assert error_of(fn, rec, {key: value}) == "invalid config: " + reason
        assert fn(rec, {key: 4294967295}).shape == (1,)

    @pytest.mark.parametrize("name, key", FLOAT_FIELDS)
    def test_float_fields(self, name, key):
        fn = getattr(velmora, name)
        rec = [valid_record(name)]
        assert error_of(fn, rec, {key: "high"}) == 'invalid config: invalid type: string "high", expected f64'
        assert error_of(fn, rec, {key: False}) == "invalid config: invalid type: boolean `false`, expected f64"
        assert error_of(fn, rec, {key: [1]}) == "invalid config: invalid type: sequence, expected f64"
        assert error_of(fn, rec, {key: {}}) == "invalid config: invalid type: map, expected f64"

    @pytest.mark.parametrize(
        "name, config, reason",
        [
            ("earnings_call_revenue_analysis_strategy", {"revenueGuidanceBeat": 1},
             "invalid type: integer `1`, expected a boolean"),
            ("earnings_call_revenue_analysis_strategy", {"revenue_guidance_beat": "yes"},
             'invalid type: string "yes", expected a boolean'),
            ("top_quartile_strategy", {"metrics": "revenue"}, 'invalid type: string "revenue", expected a sequence'),
            ("top_quartile_strategy", {"metrics": ["eps", 1]}, "invalid type: integer `1`, expected a string"),
            ("top_quartile_strategy", {"metrics": [None]}, "invalid type: null, expected a string"),
            ("top_quartile_strategy", [5], "invalid type: integer `5`, expected a sequence"),
            # The array form reports a bad element before the missing ones.
            ("solvency_strategy", ["x"], 'invalid type: string "x", expected f64'),
            ("solvency_strategy", [0.5], "invalid length 1, expected struct SolvencyConfig with 2 elements"),
            ("high_yield_reit_strategy", [18, None, None, None, 2.5],
             "invalid type: floating point `2.5`, expected u32"),
            # Keys are read in byte order.
            ("value_investing_suite_strategy", {"zzz": 1, "threshold": "x"},
             'invalid type: string "x", expected f64'),
            ("value_investing_suite_strategy", {"aaa": 1, "threshold": "x"},
             "unknown field `aaa`, expected `threshold`"),
            ("value_investing_suite_strategy", {"minScore": 1}, "unknown field `minScore`, expected `threshold`"),
            ("magic_formula_strategy", {"roc": 0.3},
             "unknown field `roc`, expected `earningsYieldThreshold` or `returnOnCapitalThreshold`"),
            ("peg_strategy", {"maxPeg": 2}, "unknown field `maxPeg`, expected `maxPegRatio`"),
            ("earnings_growth_vs_competition_strategy", {"peers": 3},
             "unknown field `peers`, expected one of `minCriteriaMet`, `growthPremium`, `period`"),
        ],
    )
    def test_particular_reasons(self, name, config, reason):
        assert error_of(getattr(velmora, name), [valid_record(name)], config) == "invalid config: " + reason

    @pytest.mark.parametrize("name", [n for n in ALL if n != "top_quartile_strategy"])
    def test_absent_empty_and_published_defaults_agree(self, name):
        expected = run_mixed(name)
        assert run_mixed(name, {}) == expected
        params = velmora.strategy_defaults(name)["params"]
        assert run_mixed(name, params) == expected
        # Snake-case spellings, nulls, NaN and infinity select the defaults too.
        snake = {"".join("_" + c.lower() if c.isupper() else c for c in k): v for k, v in params.items()}
        assert run_mixed(name, snake) == expected
        assert run_mixed(name, {k: None for k in params}) == expected
        floats = {k: float("nan") for k in RECORDS[name][1] if (name, k) in FLOAT_FIELDS}
        assert run_mixed(name, floats) == expected
        assert run_mixed(name, [None] * len(RECORDS[name][1])) == expected

    @pytest.mark.parametrize(
        "config, expected",
        [
            # Two spellings of one key: the one that sorts last as written stays.
            ({"minCriteriaMet": 0, "min_criteria_met": 5}, [0]),
            ({"minCriteriaMet": 5, "min_criteria_met": 0}, [1]),
            ({"min_criteria_met": 0, "min__criteria_met": 3}, [1]),
        ],
    )
    def test_spellings_of_one_key(self, config, expected):
        assert signals("revenue_volatility_score_strategy", [filing()], config) == expected

    @pytest.mark.parametrize("name", CHECKLISTS)
    def test_min_criteria_bounds(self, name):
        n = len(MIXED)
        assert run_mixed(name, {"minCriteriaMet": 0}) == [1] * n
        assert run_mixed(name, {"minCriteriaMet": top_score(name) + 1}) == [0] * n
        assert run_mixed(name, {"minCriteriaMet": 4294967295}) == [0] * n

    @pytest.mark.parametrize("name", ALL)
    def test_records_are_judged_on_their_own(self, name):
        for config in (None, {}):
            assert run_mixed(name, config, reverse=True) == run_mixed(name, config)[::-1]
        records = MIXED_FACTORS if name in FACTOR_SCREENS else MIXED
        single = [signals(name, [r])[0] for r in records]
        assert run_mixed(name) == single

    @pytest.mark.parametrize(
        "name, config",
        [
            ("dividend_growth_consistency_strategy", {"minYearsConsistent": 12}),
            ("dividend_growth_consistency_strategy", {"min_years_consistent": 2.5}),
            ("high_yield_reit_strategy", {"minDividendGrowth": 0.5}),
            ("high_yield_reit_strategy", {"dividendGrowthYears": 5, "exitPriceToAffoThreshold": 1}),
            ("earnings_growth_vs_competition_strategy", {"period": 12}),
            ("revenue_growth_vs_competition_strategy", {"period": 0}),
            ("revenue_growth_analysis_strategy", {"cagrPeriod": 4294967295}),
            ("qoq_revenue_momentum_strategy", {"acceleratingPeriods": 1}),
            ("revenue_volatility_score_strategy", {"maxVolatility": -5, "periods": 0}),
            ("seasonality_index_revenue_strategy", {"minQuarters": 1}),
            ("management_earnings_call_tone_analysis_strategy", {"confidenceThreshold": 1e9}),
            ("earnings_call_revenue_analysis_strategy", {"revenueGuidanceBeat": False}),
            ("earnings_call_revenue_analysis_strategy", {"revenueGuidanceBeat": True}),
        ],
    )
    def test_fields_without_effect(self, name, config):
        assert run_mixed(name, config) == run_mixed(name)


# ---------------------------------------------------------------------------
# Solvency, dividends and REITs

SOLVENT = dict(total_assets=100, total_liabilities=40, operating_income=40, interest_expense=10)


class TestSolvency:
    @pytest.mark.parametrize(
        "data, config, expected",
        [
            (SOLVENT, None, 1),
            (with_(SOLVENT, total_liabilities=50), None, 0),  # leverage exactly 0.5
            (with_(SOLVENT, total_liabilities=49.9), None, 1),
            (with_(SOLVENT, operating_income=30), None, 0),  # cover exactly 3.0
            (with_(SOLVENT, operating_income=30.1), None, 1),
            (with_(SOLVENT, interest_expense=0), None, 0),
            (without(SOLVENT, "interest_expense"), None, 0),
            (without(SOLVENT, "operating_income"), None, 0),
            (without(SOLVENT, "total_liabilities"), None, 0),
            (with_(SOLVENT, total_assets=0), None, 0),
            (with_(SOLVENT, total_liabilities=0, total_assets=-0.0), None, 0),
            # Ratios keep their signs.
            (dict(total_assets=-100, total_liabilities=50, operating_income=-40, interest_expense=-10), None, 1),
            (with_(SOLVENT, total_liabilities=60), {"max_debt_to_assets": 0.7}, 1),
            (with_(SOLVENT, total_liabilities=60), [0.7, None], 1),
            (with_(SOLVENT, total_liabilities=60), None, 0),
            (SOLVENT, {"minInterestCoverage": 4}, 0),
            (SOLVENT, {"minInterestCoverage": 3, "maxDebtToAssets": 1}, 1),
        ],
    )
    def test_both_tests_must_hold(self, data, config, expected):
        assert one("solvency_strategy", data, config) == expected


PAYING = dict(dividends_per_share=1, eps=2.1, shares_outstanding=3, market_cap=99)


class TestDividend:
    @pytest.mark.parametrize(
        "data, config, expected",
        [
            (PAYING, None, 1),
            (with_(PAYING, dividends_per_share=1.2, eps=2.0), None, 0),  # payout exactly 0.6
            (with_(PAYING, dividends_per_share=1.2, eps=2.1), None, 1),
            (with_(PAYING, eps=0), None, 0),
            (with_(PAYING, eps=-2), None, 0),
            (without(PAYING, "eps"), None, 0),
            (with_(PAYING, market_cap=100), None, 0),  # yield exactly 0.03
            (with_(PAYING, market_cap=0), None, 0),
            (with_(PAYING, market_cap=-99), None, 0),
            (without(PAYING, "market_cap"), None, 0),
            (with_(PAYING, shares_outstanding=0), None, 0),
            (without(PAYING, "shares_outstanding"), None, 0),
            (with_(PAYING, dividends_per_share=0), None, 0),  # no yield
            (with_(PAYING, market_cap=150), {"min_shareholder_yield": 0.01}, 1),
            (PAYING, {"payoutRatioMax": 0.4}, 0),
            (PAYING, [0.5, 0.02], 1),
        ],
    )
    def test_payout_and_yield(self, data, config, expected):
        assert one("dividend_strategy", data, config) == expected


class TestDividendGrowthConsistency:
    @pytest.mark.parametrize(
        "data, config, met",
        [
            (dict(dividend_growth_5y=0.08, dividends_per_share=1), None, 3),
            (dict(dividend_growth_3y=0.05), None, 1),  # not above the 0.05 floor
            (dict(dividend_growth_3y=0.05, dividends_per_share=1), None, 2),
            (dict(dividend_growth_5y=-0.02, dividend_growth_3y=0.07), None, 2),  # through the 3-year rate
            (dict(dividend_growth_5y=0.0, dividend_growth_3y=0.0, dividends_per_share=0), None, 0),
            (dict(dividend_growth_5y=0.08, dividends_per_share=1), {"minAvgGrowthRate": 0.1}, 2),
            (dict(dividend_growth_5y=0.12, dividends_per_share=1), {"minAvgGrowthRate": 0.1}, 3),
            (dict(dividend_growth_3y=-0.01), {"minAvgGrowthRate": -0.05}, 1),
        ],
    )
    def test_criteria(self, data, config, met):
        assert score("dividend_growth_consistency_strategy", data, config) == met

    @pytest.mark.parametrize(
        "config, expected",
        [(None, [1, 1, 0]), ([3, None, 0.1], [0, 1, 0]), ({"minCriteriaMet": 0}, [1, 1, 1]),
         ({"minCriteriaMet": 4}, [0, 0, 0])],
    )
    def test_signals(self, config, expected):
        records = [filing(dividend_growth_5y=0.08, dividends_per_share=1),
                   filing(dividend_growth_3y=0.15, dividends_per_share=2), filing(dividend_growth_3y=0.05)]
        assert signals("dividend_growth_consistency_strategy", records, config) == expected


REIT = dict(market_cap=1200, shares_outstanding=100, affo_per_share=1, dividend_yield=0.07, payout_ratio_ffo=0.8,
            dividend_growth_3y=0.02)


class TestHighYieldReit:
    @pytest.mark.parametrize(
        "data, config, expected",
        [
            (REIT, None, 1),
            (with_(REIT, affo_per_share=0.8), None, 0),  # ratio exactly 15
            (with_(REIT, affo_per_share=0), None, 0),
            (without(REIT, "affo_per_share"), None, 0),
            (without(REIT, "market_cap"), None, 0),
            (with_(REIT, dividend_yield=0.06), None, 0),
            (without(REIT, "dividend_yield"), None, 0),
            (with_(REIT, payout_ratio_ffo=0.95), None, 0),
            (without(REIT, "payout_ratio_ffo"), None, 0),
            (with_(REIT, dividend_growth_3y=0), None, 1),  # the growth floor is inclusive
            (with_(REIT, dividend_growth_3y=-0.01), None, 0),
            (with_(without(REIT, "dividend_growth_3y"), dividend_growth_5y=0.1), None, 0),
            (with_(REIT, affo_per_share=-1), None, 1),  # a negative ratio passes
            # Unguarded share count: +inf fails, -inf passes, 0/0 fails.
            (with_(REIT, shares_outstanding=0), None, 0),
            (with_(REIT, shares_outstanding=0, market_cap=-1200), None, 1),
            (with_(REIT, shares_outstanding=0, market_cap=0), None, 0),
            (with_(REIT, shares_outstanding=-100), None, 1),
            (with_(REIT, affo_per_share=0.8), {"price_to_affo_threshold": 20}, 1),
            (with_(REIT, affo_per_share=0.8), [18, None, None, None, None, None], 1),
            (with_(REIT, dividend_growth_3y=-0.01), {"minDividendGrowth": -0.5}, 0),
            (REIT, {"minDividendYield": 0.07}, 0),
            (REIT, {"maxAffoPayoutRatio": 0.81}, 1),
        ],
    )
    def test_all_four_criteria(self, data, config, expected):
        assert one("high_yield_reit_strategy", data, config) == expected


# ---------------------------------------------------------------------------
# Investing suites

QUALITY_FULL = dict(revenue=1000, cost_of_revenue=500, operating_income=200, net_income=150, total_assets=1000,
                    cash_and_equivalents=100, current_liabilities=100, current_assets=300, operating_cash_flow=250,
                    capital_expenditure=50, shares_outstanding=100, ebitda=250, total_debt=300, interest_expense=10,
                    market_cap=3000, shareholders_equity=500, total_liabilities=500,
                    research_and_development_expenses=50)
VALUE_FULL = dict(market_cap=910, net_income=130, shareholders_equity=800, total_liabilities=300, current_assets=300,
                  current_liabilities=100, revenue=1000)


class TestSuites:
    @pytest.mark.parametrize(
        "data, expected",
        [
            (dict(revenue=2e6), 2),  # no dividends (retention 1) and a full gross margin
            (dict(revenue=2e6, market_cap=10, net_income=1), 3),
            (dict(revenue=1e6, market_cap=10, net_income=1), 2),  # revenue must exceed one million
            (dict(revenue=2e6, market_cap=10, net_income=100, dividends_paid=30), 2),  # retention 0.7
            (dict(revenue=2e6, market_cap=10, net_income=100, dividends_paid=30, shareholders_equity=100, eps=1), 4),
            (dict(net_income=100, shareholders_equity=800), 2),  # ROE 0.125 fully retained
            (dict(net_income=100, shareholders_equity=1000), 1),  # 0.1 is not above 0.1
            (dict(net_income=100, shareholders_equity=800, dividends_paid=30), 0),  # 0.125 * 0.7
            (dict(net_income=0, dividends_paid=30), 1),  # no earnings: payout 0
            (dict(eps=1, net_income=-10, shareholders_equity=-100), 2),  # same signs: positive ROE
            (dict(revenue=2e6, cost_of_revenue=2e6), 1),
            (dict(market_cap=0, net_income=5), 1),
        ],
    )
    def test_growth_votes(self, data, expected):
        assert votes("growth_investing_suite_strategy", data) == expected

    @pytest.mark.parametrize(
        "data, expected",
        [
            (QUALITY_FULL, 3),
            (without(QUALITY_FULL, "ebitda"), 3),  # Munger 7 of 8
            (without(QUALITY_FULL, "ebitda", "interest_expense"), 2),  # Munger 6 of 8
            (without(QUALITY_FULL, "shareholders_equity"), 2),  # DuPont 2 of 4
            (without(QUALITY_FULL, "total_liabilities"), 3),  # DuPont 3 of 4
            # Turnover 0.667: Munger loses turnover and ROIC, DuPont turnover, Fisher keeps > 0.5.
            (with_(QUALITY_FULL, total_assets=1500), 2),
            (with_(without(QUALITY_FULL, "total_liabilities"), total_assets=1500), 1),
            (without(QUALITY_FULL, "revenue"), 0),
            (without(QUALITY_FULL, "cost_of_revenue"), 3),  # cost counts 0
            (with_(QUALITY_FULL, current_assets=100), 3),  # no working capital: Fisher 7 of 8
            (with_(QUALITY_FULL, current_assets=100, research_and_development_expenses=30), 2),
            ({}, 0),
        ],
    )
    def test_quality_votes(self, data, expected):
        assert votes("quality_investing_suite_strategy", data) == expected

    @pytest.mark.parametrize(
        "data, expected",
        [
            (VALUE_FULL, 4),
            (with_(VALUE_FULL, market_cap=1500, net_income=100, shareholders_equity=1100), 0),  # P/E exactly 15
            (with_(VALUE_FULL, market_cap=1500, net_income=101, shareholders_equity=1100), 1),  # Graham only
            (with_(VALUE_FULL, shareholders_equity=0), 0),
            (without(VALUE_FULL, "shareholders_equity"), 0),
            (with_(VALUE_FULL, net_income=-100), 2),  # negative P/E passes Graham and Templeton
            (without(VALUE_FULL, "current_assets"), 3),
            (with_(VALUE_FULL, total_liabilities=500), 3),  # D/E 0.625 fails Schloss only
            (with_(VALUE_FULL, total_liabilities=850), 2),  # D/E 1.0625: Graham and Miller
            (without(VALUE_FULL, "revenue"), 3),
            (with_(VALUE_FULL, market_cap=1300), 1),  # P/E 10, P/B 1.625: Miller only
        ],
    )
    def test_value_votes(self, data, expected):
        assert votes("value_investing_suite_strategy", data) == expected

    @pytest.mark.parametrize(
        "name, data, config, expected",
        [
            ("growth_investing_suite_strategy", dict(revenue=2e6), None, 0),
            ("growth_investing_suite_strategy", dict(revenue=2e6, market_cap=10, net_income=1), None, 1),
            ("quality_investing_suite_strategy", without(QUALITY_FULL, "shareholders_equity"), None, 1),
            ("quality_investing_suite_strategy", without(QUALITY_FULL, "shareholders_equity"), [0.7], 0),
            ("value_investing_suite_strategy", without(VALUE_FULL, "current_assets"), None, 1),
            ("value_investing_suite_strategy", with_(VALUE_FULL, total_liabilities=850), None, 0),
            ("value_investing_suite_strategy", with_(VALUE_FULL, total_liabilities=850), {"threshold": 0.5}, 1),
            ("value_investing_suite_strategy", {}, {"threshold": 0}, 1),
            ("growth_investing_suite_strategy", dict(revenue=2e6, market_cap=10, net_income=1), [1.01], 0),
        ],
    )
    def test_default_threshold(self, name, data, config, expected):
        assert one(name, data, config) == expected


class TestMultiFactorSuite:
    @pytest.mark.parametrize(
        "data, config, expected",
        [
            (dict(net_income=5, market_cap=100, revenue=100, operating_income=20, shareholders_equity=33.3), None, 0),
            (dict(net_income=100, market_cap=100, revenue=100, operating_income=100, shareholders_equity=100),
             None, 1),
            # Scores are capped at 1: value and growth give 0.7, value alone 0.4.
            (dict(net_income=500, market_cap=100, revenue=100, operating_income=900), None, 1),
            (dict(net_income=500, market_cap=100), None, 0),
            (dict(net_income=50, market_cap=100), [1, 0, 0, 0.5], 0),  # equal to the threshold
            (dict(net_income=51, market_cap=100),
             {"valueWeight": 1, "growthWeight": 0, "qualityWeight": 0, "threshold": 0.5}, 1),
            ({}, None, 0),
            ({}, {"threshold": -0.01}, 1),
            (dict(net_income=5, market_cap=0), {"threshold": -0.01}, 1),  # no value score
            # No lower cap: the value score -5 gives -5 * 0.4 = -2.0.
            (dict(net_income=-500, market_cap=100), {"threshold": -2.1}, 1),
            (dict(net_income=-500, market_cap=100), {"threshold": -2}, 0),
            (dict(net_income=-500, market_cap=100), {"threshold": -1.9}, 0),
            (dict(net_income=100, market_cap=100), {"value_weight": 0.5}, 0),
            (dict(net_income=100, market_cap=100), [0.5, None, None, 0.4], 1),
            (dict(net_income=100, market_cap=100), {"valueWeight": -1, "threshold": -1.5}, 1),
        ],
    )
    def test_weighted_sum_above_threshold(self, data, config, expected):
        assert one("multi_factor_suite_strategy", data, config) == expected


# ---------------------------------------------------------------------------
# Screens over factor values and the magic formula


class TestFactorScreens:
    @pytest.mark.parametrize(
        "name, values, config, expected",
        [
            ("peg_strategy", [0, -0.5, 1.5, 1.49, 0.01], None, [0, 0, 0, 1, 1]),
            ("peg_strategy", [1.5, 1.9, 2.0], {"max_peg_ratio": 2}, [1, 1, 0]),
            ("peg_strategy", [2.4, 2.5], [2.5], [1, 0]),
            ("peg_strategy", [1.49, 1.5], {"maxPegRatio": None}, [1, 0]),
            ("peg_strategy", [1.49, 1.5], {"maxPegRatio": float("nan")}, [1, 0]),
            ("peg_strategy", [1.49, 1.5], {"maxPegRatio": float("inf")}, [1, 0]),
            ("altman_z_score_strategy", [3.0, 3.01, -1, 100], None, [0, 1, 0, 1]),
            ("altman_z_score_strategy", [1.8, 1.81], {"z_score_threshold": 1.8}, [0, 1]),
            ("altman_z_score_strategy", [-1, -0.5], [-1], [0, 1]),
            ("piotroski_strategy", [7, 8.5, 6.99, 9], None, [1, 1, 0, 1]),
            ("piotroski_strategy", [0, 0.5, -0.01], {"fScoreThreshold": 0}, [1, 1, 0]),
            ("piotroski_strategy", [8.99, 9], [9], [0, 1]),
            ("piotroski_strategy", [1e9], {"f_score_threshold": 4294967295}, [0]),
        ],
    )
    def test_value_against_threshold(self, name, values, config, expected):
        assert signals(name, [factor(v) for v in values], config) == expected

    def test_symbols_and_dates_play_no_part(self):
        records = [{"symbol": s, "date": d, "value": 1.0} for s, d in [("A", 5), ("B", -1), ("A", 5), ("A", 1)]]
        assert signals("peg_strategy", records) == [1, 1, 1, 1]


MAGIC = dict(eps=2, market_cap=1000, shares_outstanding=100, total_assets=200, cash_and_equivalents=20,
             current_liabilities=60, operating_income=36)


class TestMagicFormula:
    @pytest.mark.parametrize(
        "data, config, magic, greenblatt",
        [
            (MAGIC, None, 1, 1),
            (with_(MAGIC, operating_income=30), None, 0, 0),  # return on capital exactly 0.25
            (with_(MAGIC, eps=0.8), None, 0, 1),  # earnings yield 0.08
            (with_(MAGIC, eps=0.6), None, 0, 0),  # earnings yield exactly 0.06
            (without(MAGIC, "cash_and_equivalents"), None, 1, 1),  # capital 140
            (with_(without(MAGIC, "cash_and_equivalents"), operating_income=35), None, 0, 0),
            (with_(MAGIC, shares_outstanding=0), None, 0, 0),
            (with_(MAGIC, shares_outstanding=-100), None, 0, 0),
            (with_(MAGIC, market_cap=0), None, 0, 0),
            (with_(MAGIC, market_cap=-1000, eps=-2), None, 0, 0),
            (with_(MAGIC, total_assets=100, cash_and_equivalents=40), None, 0, 0),  # capital exactly 0
            # Negative capital and operating loss: 0.5.
            (dict(eps=2, market_cap=1000, shares_outstanding=100, total_assets=50, current_liabilities=70,
                  operating_income=-10), None, 1, 1),
            (with_(MAGIC, eps=2), {"earnings_yield_threshold": 0.15}, 1, 1),
            (with_(MAGIC, eps=1.4), {"earnings_yield_threshold": 0.15}, 0, 0),
            (with_(MAGIC, eps=0.6), [0.05, None], 1, 1),
            (with_(MAGIC, operating_income=36), {"returnOnCapitalThreshold": 0.3}, 0, 0),
        ] + [(without(MAGIC, k), None, 0, 0) for k in
             ["eps", "market_cap", "shares_outstanding", "total_assets", "current_liabilities", "operating_income"]],
    )
    def test_earnings_yield_and_return_on_capital(self, data, config, magic, greenblatt):
        assert one("magic_formula_strategy", data, config) == magic
        assert one("joel_greenblatt_strategy", data, config) == greenblatt

    def test_both_records_are_named_in_messages(self):
        for name, record in [("magic_formula_strategy", "MagicFormulaConfig"),
                             ("joel_greenblatt_strategy", "JoelGreenblattConfig")]:
            assert error_of(getattr(velmora, name), [filing()], [0.05]) == (
                f"invalid config: invalid length 1, expected struct {record} with 2 elements")


# ---------------------------------------------------------------------------
# Growth checklists


class TestGrowthChecklists:
    @pytest.mark.parametrize(
        "name, data, config, met",
        [
            # Earnings growth against competitors: EPS (absent as 0) above the premium, ROE, cash flow.
            ("earnings_growth_vs_competition_strategy", {}, None, 0),
            ("earnings_growth_vs_competition_strategy", {}, {"growthPremium": -0.01}, 1),
            ("earnings_growth_vs_competition_strategy", dict(eps=0.05), None, 0),
            ("earnings_growth_vs_competition_strategy", dict(eps=0.06, net_income=1, shareholders_equity=10,
                                                             operating_cash_flow=1), None, 3),
            ("earnings_growth_vs_competition_strategy", dict(net_income=5, shareholders_equity=0), None, 0),
            ("earnings_growth_vs_competition_strategy", dict(net_income=-5, shareholders_equity=-10), None, 1),
            ("earnings_growth_vs_competition_strategy", dict(net_income=5), None, 0),
            ("earnings_growth_vs_competition_strategy", dict(operating_cash_flow=0), None, 0),
            # Revenue growth analysis: revenue and operating income (absent as 0) above bars in millions.
            ("revenue_growth_analysis_strategy", dict(revenue=150000, operating_income=200000), None, 2),
            ("revenue_growth_analysis_strategy", dict(revenue=100000, operating_income=150000, net_income=1), None, 1),
            ("revenue_growth_analysis_strategy", dict(revenue=100000.01, operating_income=150000.01), None, 2),
            ("revenue_growth_analysis_strategy", {}, None, 0),
            ("revenue_growth_analysis_strategy", {}, {"yoyThreshold": -1, "cagrThreshold": -0.5}, 2),
            ("revenue_growth_analysis_strategy", dict(revenue=2e6), {"yoy_threshold": 2}, 0),
            # QoQ revenue momentum: operating income must be present and positive.
            ("qoq_revenue_momentum_strategy", dict(revenue=25000, market_cap=1), None, 2),
            ("qoq_revenue_momentum_strategy", dict(revenue=20000, market_cap=1, operating_income=0), None, 1),
            ("qoq_revenue_momentum_strategy", {}, {"minQtrGrowth": -0.01}, 1),
            ("qoq_revenue_momentum_strategy", dict(revenue=1e9, operating_income=1, market_cap=1), None, 3),
            # Revenue growth against competitors: revenue bar 30,000, market cap, EV.
            ("revenue_growth_vs_competitors_strategy", dict(revenue=30000), None, 0),
            ("revenue_growth_vs_competitors_strategy", dict(revenue=30000.01), None, 1),
            ("revenue_growth_vs_competitors_strategy", dict(revenue=50000, enterprise_value=1e9), None, 2),
            ("revenue_growth_vs_competitors_strategy", dict(revenue=50000, market_cap=0), None, 1),
            ("revenue_growth_vs_competitors_strategy", {}, {"growth_premium": -0.001}, 1),
            ("revenue_growth_vs_competitors_strategy", {}, {"growthPremium": 0}, 0),
            # Revenue growth against the competition: bar 50,000, margin, operating income.
            ("revenue_growth_vs_competition_strategy", dict(revenue=0, operating_income=10), None, 1),
            ("revenue_growth_vs_competition_strategy", dict(revenue=-100000, operating_income=-5000), None, 1),
            ("revenue_growth_vs_competition_strategy", dict(revenue=60000), None, 1),
            ("revenue_growth_vs_competition_strategy", dict(revenue=60000, operating_income=1), None, 3),
            ("revenue_growth_vs_competition_strategy", dict(revenue=50000, operating_income=1), None, 2),
            # Revenue volatility score: revenue, operating income, net income positive.
            ("revenue_volatility_score_strategy", dict(revenue=10, operating_income=1), None, 2),
            ("revenue_volatility_score_strategy", dict(revenue=10, operating_income=0, net_income=-5), None, 1),
            # Seasonality index: revenue bar 300,000, gross profit, operating income.
            ("seasonality_index_revenue_strategy", dict(revenue=300000), None, 0),
            ("seasonality_index_revenue_strategy", dict(revenue=300000.5), None, 1),
            ("seasonality_index_revenue_strategy", dict(revenue=5e6, gross_profit=1), None, 2),
            ("seasonality_index_revenue_strategy", {}, {"maxSeasonalityIndex": -0.1}, 1),
            ("seasonality_index_revenue_strategy", {}, {"maxSeasonalityIndex": 0}, 0),
            # Earnings-call tone: operating cash flow bar 700,000 and three positive figures.
            ("management_earnings_call_tone_analysis_strategy",
             dict(operating_cash_flow=800000, net_income=1, revenue=1), None, 3),
            ("management_earnings_call_tone_analysis_strategy",
             dict(operating_cash_flow=700000, net_income=1, revenue=1), None, 2),
            ("management_earnings_call_tone_analysis_strategy", {}, {"toneThreshold": -1}, 0),
            ("management_earnings_call_tone_analysis_strategy", dict(operating_cash_flow=0), {"toneThreshold": -1}, 1),
            ("management_earnings_call_tone_analysis_strategy",
             dict(operating_cash_flow=1e6, net_income=1, revenue=1, operating_income=1), None, 4),
            # Earnings-call revenue: revenue, net income above 600,000, rating.
            ("earnings_call_revenue_analysis_strategy", dict(revenue=1, net_income=600000, rating=4), None, 2),
            ("earnings_call_revenue_analysis_strategy", dict(revenue=1, net_income=600000, rating=0), None, 1),
            ("earnings_call_revenue_analysis_strategy", dict(revenue=1, net_income=600001, rating=-1), None, 2),
            ("earnings_call_revenue_analysis_strategy", {}, {"revenueSentimentThreshold": -1}, 0),
        ],
    )
    def test_criteria(self, name, data, config, met):
        assert score(name, data, config) == met

    @pytest.mark.parametrize(
        "name, data, config, expected",
        [
            ("revenue_growth_analysis_strategy", dict(revenue=150000, operating_income=200000), None, 1),
            ("qoq_revenue_momentum_strategy", dict(revenue=25000, market_cap=1), None, 1),
            ("qoq_revenue_momentum_strategy", dict(revenue=20000, market_cap=1), None, 0),
            ("revenue_growth_vs_competition_strategy", dict(revenue=-100000, operating_income=-5000), None, 0),
            ("revenue_growth_vs_competition_strategy", dict(revenue=-100000, operating_income=-5000),
             {"minCriteriaMet": 1}, 1),
            ("management_earnings_call_tone_analysis_strategy",
             dict(operating_cash_flow=800000, net_income=1, revenue=1), None, 1),
            ("management_earnings_call_tone_analysis_strategy",
             dict(operating_cash_flow=700000, net_income=1, revenue=1), None, 0),
            ("management_earnings_call_tone_analysis_strategy",
             dict(operating_cash_flow=800000, net_income=1, revenue=1), {"minCriteriaMet": 4}, 0),
            ("earnings_call_revenue_analysis_strategy", dict(revenue=1, net_income=600000, rating=4), None, 1),
            ("earnings_call_revenue_analysis_strategy", dict(revenue=1, net_income=600000, rating=0), None, 0),
            ("earnings_growth_vs_competition_strategy", dict(eps=0.1, operating_cash_flow=1), [3, 0.1, None], 0),
            ("earnings_growth_vs_competition_strategy", dict(eps=0.11, operating_cash_flow=1, net_income=1,
                                                             shareholders_equity=2), [3, 0.1, None], 1),
        ],
    )
    def test_default_counts(self, name, data, config, expected):
        assert one(name, data, config) == expected


class TestReinvestment:
    @pytest.mark.parametrize(
        "data, config, met",
        [
            (dict(net_income=20, shareholders_equity=100), None, 2),  # ROE and SGR 0.2
            (dict(net_income=20, shareholders_equity=100, eps=1), None, 3),
            (dict(net_income=20, shareholders_equity=100, dividends_paid=15), None, 1),  # SGR exactly 0.05
            (dict(net_income=20, shareholders_equity=400, dividends_paid=-10), None, 1),  # 0.05 * 1.5
            (dict(net_income=20, shareholders_equity=100, dividends_paid=-10), {"minSgr": 0.29}, 2),  # 0.3
            (dict(net_income=20, shareholders_equity=0, eps=1), None, 1),
            (dict(net_income=20, eps=1), None, 1),
            (dict(net_income=0, shareholders_equity=100, dividends_paid=5), {"minSgr": -0.01}, 1),
            (dict(net_income=0, shareholders_equity=100), None, 0),
            (dict(eps=0.03), None, 0),
            (dict(eps=0.031), None, 1),
            ({}, {"actualGrowthThreshold": -1}, 1),
            (dict(net_income=15, shareholders_equity=100), {"minSgr": 0.1}, 1),  # ROE 0.15 not strong
        ],
    )
    def test_sustainable_growth_rate(self, data, config, met):
        assert score("sustainable_growth_rate_strategy", data, config) == met

    @pytest.mark.parametrize(
        "data, config, met",
        [
            (dict(operating_income=1), None, 2),  # retention 1.0 without earnings
            ({}, None, 1),
            (dict(net_income=100, dividends_paid=75), {"minReinvestmentRate": 0.25}, 0),
            (dict(net_income=100, dividends_paid=70), None, 1),  # 1 - 0.7 lies just above 0.3
            (dict(net_income=100, dividends_paid=80), None, 0),
            (dict(net_income=0, dividends_paid=80), None, 1),
            (dict(net_income=100, dividends_paid=-50), {"minReinvestmentRate": 1.4}, 1),
            (dict(net_income=20, shareholders_equity=100, operating_income=1), None, 3),
            (dict(net_income=20, shareholders_equity=100), {"roe_threshold": 0.2}, 1),
            (dict(net_income=20, shareholders_equity=0), None, 1),
        ],
    )
    def test_earnings_reinvestment_rate(self, data, config, met):
        assert score("earnings_reinvestment_rate_strategy", data, config) == met

    def test_signals_with_defaults(self):
        records = [filing(net_income=20, shareholders_equity=100), filing(net_income=20, shareholders_equity=100,
                                                                           dividends_paid=15),
                   filing(operating_income=1), filing()]
        assert signals("sustainable_growth_rate_strategy", records) == [1, 0, 0, 0]
        assert signals("earnings_reinvestment_rate_strategy", records) == [1, 0, 1, 0]


class TestTopQuartile:
    @pytest.mark.parametrize(
        "data, config, expected",
        [
            (dict(revenue=10, eps=0.5), None, 1),
            (dict(revenue=10), None, 0),
            (dict(revenue=10, eps=0), None, 0),
            (dict(net_income=1, operating_cash_flow=2), None, 1),
            (dict(revenue=10, eps=0.5), {"metrics": ["revenue", "eps", "net_income"]}, 1),
            (dict(revenue=10), {"metrics": ["revenue", "eps", "net_income"]}, 0),
            ({}, {}, 1),
            ({}, {"metrics": None}, 1),
            ({}, {"metrics": []}, 1),
            ({}, [None], 1),
            (dict(eps=1), {"metrics": ["eps"]}, 1),
            (dict(eps=-1, revenue=5), {"metrics": ["eps"]}, 0),
            (dict(revenue=5), {"metrics": ["eps", "revenue"]}, 1),
            (dict(revenue=5), {"metrics": ["revenue", "Revenue"]}, 1),
            (dict(eps=5), {"metrics": ["revenue", "Revenue"]}, 0),
            (dict(revenue=5), {"metrics": ["revenue", "revenue", "revenue", "eps"]}, 1),
            (dict(net_income=5), {"metrics": ["netIncome"]}, 0),
            (dict(net_income=5), {"metrics": ["netIncome", "net_income", "x", "y", "z"]}, 0),  # bar 3
            (dict(net_income=5), {"metrics": ["net_income", "net_income", "x", "y", "z"]}, 0),
            (dict(net_income=5), {"metrics": ["net_income", "net_income", "net_income", "y", "z"]}, 1),
            (dict(operating_cash_flow=5), [["operating_cash_flow", "market_cap"]], 1),
            (dict(market_cap=5), {"metrics": ["market_cap"]}, 0),
        ],
    )
    def test_majority_of_the_listed_metrics(self, data, config, expected):
        assert one("top_quartile_strategy", data, config) == expected

    def test_absent_config_and_published_defaults_agree(self):
        expected = signals("top_quartile_strategy", MIXED)
        assert expected == [0, 1, 1, 0, 1]
        params = velmora.strategy_defaults("top_quartile_strategy")["params"]
        assert signals("top_quartile_strategy", MIXED, params) == expected
        assert signals("top_quartile_strategy", MIXED, [params["metrics"]]) == expected
        assert signals("top_quartile_strategy", MIXED, {}) == [1] * len(MIXED)


# ---------------------------------------------------------------------------
# Metadata and defaults documents

EMPTY = []
DOCS = [
    ("solvency_strategy", "solvency-focused", "Solvency Focused Fundamental",
     "Strong balance sheets: low debt-to-assets, high interest coverage", ["1d", "1w"],
     {"maxDebtToAssets": 0.5, "minInterestCoverage": 3},
     [{"param_name": "maxDebtToAssets", "min": 0, "max": 1, "step": 0.05},
      {"param_name": "minInterestCoverage", "min": 1, "max": 10, "step": 0.5}]),
    ("dividend_strategy", "dividend-focused", "Dividend Focused Fundamental",
     "Sustainable dividends and attractive shareholder yields", ["1d", "1w"],
     {"minShareholderYield": 0.03, "payoutRatioMax": 0.6},
     [{"param_name": "payoutRatioMax", "min": 0, "max": 1, "step": 0.05},
      {"param_name": "minShareholderYield", "min": 0.01, "max": 0.2, "step": 0.005}]),
    ("dividend_growth_consistency_strategy", "dividend-growth-consistency", "Dividend Growth Consistency",
     "Consistent dividend payments with growing payouts", ["1d", "1w"],
     {"minAvgGrowthRate": 0.05, "minCriteriaMet": 2, "minYearsConsistent": 5},
     [{"param_name": "minCriteriaMet", "min": 1, "max": 3, "step": 1},
      {"param_name": "minYearsConsistent", "min": 1, "max": 20, "step": 1},
      {"param_name": "minAvgGrowthRate", "min": 0, "max": 0.5, "step": 0.01}]),
    ("growth_investing_suite_strategy", "growth-investing-suite", "Growth Investing Suite",
     "Combines multiple growth approaches", ["1m", "1y"], {"threshold": 0.6}, EMPTY),
    ("quality_investing_suite_strategy", "quality-investing-suite", "Quality Investing Suite",
     "Combines Munger, DuPont, Fisher checklists", ["1m", "1y"], {"threshold": 0.6}, EMPTY),
    ("value_investing_suite_strategy", "value-investing-suite", "Value Investing Suite",
     "Combines Graham, Templeton, Schloss, Miller", ["1m", "1y"], {"threshold": 0.6}, EMPTY),
    ("multi_factor_suite_strategy", "multi-factor-suite", "Multi-Factor Suite",
     "Weighted value, growth, quality factors", ["1m", "1y"],
     {"growthWeight": 0.3, "qualityWeight": 0.3, "threshold": 0.6, "valueWeight": 0.4}, EMPTY),
    ("peg_strategy", "peg-ratio-analysis", "PEG Ratio Analysis", "PEG ratio below threshold", ["1d", "1w"],
     {"maxPegRatio": 1.5}, EMPTY),
    ("altman_z_score_strategy", "altman-z-score", "Altman Z-Score Bankruptcy Prediction",
     "Invests in companies with low bankruptcy risk", ["1d", "1w"], {"zScoreThreshold": 3}, EMPTY),
    ("piotroski_strategy", "piotroski-f-score", "Piotroski F-Score Quality", "Companies with F-Score >= 7",
     ["1d", "1w"], {"fScoreThreshold": 7}, EMPTY),
    ("magic_formula_strategy", "magic-formula", "Magic Formula Investing",
     "High earnings yield and return on capital", ["1d", "1w"],
     {"earningsYieldThreshold": 0.1, "returnOnCapitalThreshold": 0.25}, EMPTY),
    ("joel_greenblatt_strategy", "joel-greenblatt-magic-formula", "Joel Greenblatt Magic Formula",
     "Greenblatt's magic formula", ["1d", "1w"],
     {"earningsYieldThreshold": 0.06, "returnOnCapitalThreshold": 0.25}, EMPTY),
    ("high_yield_reit_strategy", "high-yield-reit", "High Yield REIT Fundamental",
     "REITs with attractive P/AFFO valuations and high dividend yields", ["1d", "1w"],
     {"priceToAffoThreshold": 15, "minDividendYield": 0.06, "maxAffoPayoutRatio": 0.95, "minDividendGrowth": 0,
      "dividendGrowthYears": 3, "exitPriceToAffoThreshold": 20}, EMPTY),
    ("earnings_growth_vs_competition_strategy", "earnings-growth-vs-competition", "Earnings Growth vs. Competitors",
     "EPS growth exceeds peers", ["1d", "1w"], {"minCriteriaMet": 2, "growthPremium": 0.05, "period": 5}, EMPTY),
    ("revenue_growth_analysis_strategy", "revenue-growth-analysis", "Revenue & Growth Analysis",
     "YoY growth, CAGR, accelerating momentum", ["1d", "1w"],
     {"minCriteriaMet": 2, "yoyThreshold": 0.1, "cagrThreshold": 0.15, "cagrPeriod": 5}, EMPTY),
    ("qoq_revenue_momentum_strategy", "qoq-revenue-momentum", "QoQ Revenue Momentum",
     "Positive QoQ growth, accelerating trend", ["1d", "1w"],
     {"minCriteriaMet": 2, "minQtrGrowth": 0.02, "acceleratingPeriods": 4}, EMPTY),
    ("sustainable_growth_rate_strategy", "sustainable-growth-rate", "Sustainable Growth Rate",
     "SGR above threshold, strong ROE", ["1d", "1w"],
     {"minCriteriaMet": 2, "minSgr": 0.05, "actualGrowthThreshold": 0.03}, EMPTY),
    ("earnings_reinvestment_rate_strategy", "earnings-reinvestment-rate", "Earnings Re-investment Rate",
     "High retention rate, strong ROE", ["1d", "1w"],
     {"minCriteriaMet": 2, "minReinvestmentRate": 0.3, "roeThreshold": 0.15}, EMPTY),
    ("top_quartile_strategy", "top-quartile-growth", "Top Quartile Performers", "Growth metrics in top quartile",
     ["1d", "1w"], {"metrics": ["revenue", "net_income", "operating_cash_flow", "eps"]}, EMPTY),
    ("revenue_growth_vs_competitors_strategy", "revenue-growth-vs-competitors", "Revenue Growth vs. Competitors",
     "YoY revenue exceeds peer average", ["1d", "1w"], {"growthPremium": 0.03, "minCriteriaMet": 2}, EMPTY),
    ("revenue_growth_vs_competition_strategy", "revenue-growth-vs-competition", "Revenue Growth vs. Competition",
     "Revenue CAGR exceeds industry peers", ["1d", "1w"],
     {"growthPremium": 0.05, "minCriteriaMet": 2, "period": 5}, EMPTY),
    ("revenue_volatility_score_strategy", "revenue-volatility-score", "Revenue Volatility Score",
     "Low volatility in revenue growth", ["1d", "1w"], {"maxVolatility": 0.2, "minCriteriaMet": 2, "periods": 8},
     EMPTY),
    ("seasonality_index_revenue_strategy", "seasonality-index-revenue", "Seasonality Index in Revenue",
     "Low seasonality, stable quarterly revenue", ["1d", "1w"],
     {"maxSeasonalityIndex": 0.3, "minCriteriaMet": 2, "minQuarters": 8}, EMPTY),
    ("management_earnings_call_tone_analysis_strategy", "management-earnings-call-tone-analysis",
     "Management Earnings Call Tone Analysis", "Sentiment analysis from earnings calls", ["1m", "3m"],
     {"confidenceThreshold": 0.8, "minCriteriaMet": 3, "toneThreshold": 0.7}, EMPTY),
    ("earnings_call_revenue_analysis_strategy", "earnings-call-revenue-analysis", "Earnings Call Revenue Analysis",
     "Revenue guidance, sentiment, earnings beat", ["1d", "1w"],
     {"minCriteriaMet": 2, "revenueGuidanceBeat": True, "revenueSentimentThreshold": 0.6}, EMPTY),
]


def kinds(value):
    """The value with the Python type of every number kept, for comparing
    ints against floats."""
    if isinstance(value, dict):
        return {k: kinds(v) for k, v in value.items()}
    if isinstance(value, list):
        return [kinds(v) for v in value]
    return (type(value), value)


class TestDocuments:
    def test_every_strategy_is_documented(self):
        assert sorted(d[0] for d in DOCS) == sorted(ALL)

    @pytest.mark.parametrize("name, id_, display, description, timeframes, params, bounds", DOCS)
    def test_metadata(self, name, id_, display, description, timeframes, params, bounds):
        meta = velmora.strategy_metadata(name)
        assert meta == {"category": "fundamental", "default_timeframes": timeframes, "description": description,
                        "id": id_, "name": display}
        assert list(meta) == ["category", "default_timeframes", "description", "id", "name"]

    @pytest.mark.parametrize("name, id_, display, description, timeframes, params, bounds", DOCS)
    def test_defaults(self, name, id_, display, description, timeframes, params, bounds):
        doc = velmora.strategy_defaults(name)
        assert list(doc) == ["optimization_bounds", "params"]
        got = doc["params"]
        assert list(got) == sorted(params)
        # Whole-number defaults come as ints, the others as floats, the flag as a bool.
        assert kinds(got) == kinds(params)
        if bounds:
            assert kinds(doc["optimization_bounds"]) == kinds(bounds)
            assert all(list(b) == ["max", "min", "param_name", "step"] for b in doc["optimization_bounds"])
        else:
            empty = doc["optimization_bounds"]
            assert isinstance(empty, np.ndarray) and empty.dtype == np.float64 and empty.shape == (0,)

    @pytest.mark.parametrize(
        "name, owner",
        [("growth_investing_suite_strategy", "value_investing_suite_strategy"),
         ("quality_investing_suite_strategy", "value_investing_suite_strategy"),
         ("earnings_growth_vs_competition_strategy", "revenue_growth_vs_competition_strategy"),
         ("ebitda_growth_vs_competition_strategy", "revenue_growth_vs_competition_strategy")],
    )
    def test_shared_defaults_documents(self, name, owner):
        doc = velmora.strategy_defaults(name)
        assert kinds(doc["params"]) == kinds(velmora.strategy_defaults(owner)["params"])
        assert doc["optimization_bounds"].shape == (0,)

    def test_each_call_builds_a_new_document(self):
        first = velmora.strategy_defaults("top_quartile_strategy")
        first["params"]["metrics"].append("ebitda")
        first = velmora.strategy_defaults("solvency_strategy")
        first["optimization_bounds"][0]["min"] = 5
        assert velmora.strategy_defaults("top_quartile_strategy")["params"]["metrics"] == [
            "revenue", "net_income", "operating_cash_flow", "eps"]
        assert velmora.strategy_defaults("solvency_strategy")["optimization_bounds"][0]["min"] == 0

    @pytest.mark.parametrize("name", ["solvency-focused", "Solvency_Strategy", "peg_strategy ", "peg"])
    def test_lookup_by_python_name_only(self, name):
        for lookup in (velmora.strategy_metadata, velmora.strategy_defaults):
            assert error_of(lookup, name) == f"Unknown strategy: {name}"
