"""The quality strategies: the return-on-equity screen over factor values,
the investor and filing checklists, the cash conversion check that compares
neighbouring filings, and their metadata and defaults documents."""
import numpy as np
import pytest

import velmora
from helpers import error_text as error_of, with_, without


def filing(symbol="ACME", **data):
    return {"symbol": symbol, "date": 0, "filing_date": 0, "period": "Q1", "data": data}


def factor(value, symbol="ACME", date=0):
    return {"symbol": symbol, "date": date, "value": value}


def signals(name, records, config=None):
    out = getattr(velmora, name)(records, config)
    assert isinstance(out, np.ndarray) and out.dtype == np.int8 and out.ndim == 1
    assert out.flags["C_CONTIGUOUS"] and out.flags["OWNDATA"]
    return out.tolist()


def score(name, data, config=None):
    """The number of criteria a filing meets: the highest minCriteriaMet that
    still signals (each call checks one threshold)."""
    met = -1
    for k in range(TOP[name] + 2):
        if signals(name, [filing(**data)], dict(config or {}, minCriteriaMet=k)) == [1]:
            met = k
    return met


# Every strategy with its configuration record and the record's fields in
# declaration order ("u" an unsigned 32-bit field, "f" a float field).
RECORDS = {
    "quality_strategy": ("QualityConfig", [("roeThreshold", "f"), ("periods", "u")]),
    "charlie_munger_strategy": ("QualityChecklistConfig", [("minCriteriaMet", "u")]),
    "philip_fisher_strategy": ("QualityChecklistConfig", [("minCriteriaMet", "u")]),
    "dupont_roe_strategy": ("DupontRoeConfig", [
        ("minRoe", "f"), ("minNetMargin", "f"), ("minAssetTurnover", "f"), ("maxEquityMultiplier", "f"),
        ("minCriteriaMet", "u")]),
    "return_on_capital_strategy": ("ReturnOnCapitalConfig", [
        ("roeThreshold", "f"), ("roaThreshold", "f"), ("roicThreshold", "f"), ("minCriteriaMet", "u")]),
    "operating_margin_strategy": ("MarginChecklistConfig", [
        ("minCriteriaMet", "u"), ("marginThreshold", "f"), ("increasingPeriods", "u")]),
    "earnings_quality_analysis_strategy": ("EarningsQualityConfig", [
        ("minCriteriaMet", "u"), ("sloanMaxRatio", "f"), ("cashFlowCoverage", "f")]),
    "capex_discipline_strategy": ("CapexDisciplineConfig", [
        ("minCriteriaMet", "u"), ("maxCapexToRevenue", "f"), ("capexEfficiencyThreshold", "f")]),
    "cash_conversion_cycle_analysis_strategy": ("CccAnalysisConfig", [
        ("minCriteriaMet", "u"), ("cccThreshold", "f"), ("improvingPeriods", "u")]),
    "cash_conversion_cycle_check_strategy": ("CccCheckConfig", [
        ("minCriteriaMet", "u"), ("maxCashConversionCycle", "f"), ("minImprovement", "f")]),
    "ebitda_margin_strategy": ("EbitdaMarginConfig", [
        ("minCriteriaMet", "u"), ("marginThreshold", "f"), ("increasingPeriods", "u")]),
    "gross_profit_analysis_strategy": ("GrossProfitConfig", [
        ("minCriteriaMet", "u"), ("marginThreshold", "f"), ("stabilityPeriod", "u"), ("variance", "f")]),
    "operating_cashflow_analysis_strategy": ("OcfAnalysisConfig", [
        ("minCriteriaMet", "u"), ("ocfMarginThreshold", "f"), ("growthPeriods", "u")]),
    "operating_leverage_trend_strategy": ("OperatingLeverageConfig", [
        ("minCriteriaMet", "u"), ("minOperatingLeverage", "f"), ("improvingPeriods", "u")]),
    "five_year_margin_expansion_strategy": ("MarginExpansionConfig", [
        ("minCriteriaMet", "u"), ("marginExpansionThreshold", "f"), ("periods", "u")]),
    "ebitda_growth_vs_competition_strategy": ("EbitdaGrowthVsCompetitionConfig", [
        ("minCriteriaMet", "u"), ("growthPremium", "f"), ("period", "u")]),
    "expense_surprise_detector_strategy": ("ExpenseSurpriseConfig", [
        ("minCriteriaMet", "u"), ("expenseBeatThreshold", "f"), ("marginExpansionThreshold", "f")]),
    "eps_vs_fcf_divergence_strategy": ("EpsVsFcfDivergenceConfig", [
        ("minCriteriaMet", "u"), ("maxDivergence", "f"), ("fcfThreshold", "f")]),
    "revenue_assets_efficiency_strategy": ("RevenueAssetsEfficiencyConfig", [
        ("minCriteriaMet", "u"), ("revenueToAssetsThreshold", "f"), ("improvingPeriods", "u")]),
    "revenue_diversification_proxy_strategy": ("RevenueDiversificationConfig", [
        ("minCriteriaMet", "u"), ("maxRevenueConcentration", "f"), ("minCustomerCount", "f")]),
    "revenue_per_employee_strategy": ("RevenuePerEmployeeConfig", [
        ("minCriteriaMet", "u"), ("revenuePerEmployeeThreshold", "f"), ("improvingPeriods", "u")]),
    "rnd_intensity_tracker_strategy": ("RndIntensityConfig", [
        ("minCriteriaMet", "u"), ("minRndIntensity", "f"), ("maxRndIntensity", "f")]),
    "roic_durability_sweep_strategy": ("RoicDurabilityConfig", [
        ("minCriteriaMet", "u"), ("minRoicThreshold", "f"), ("volatilityThreshold", "f"), ("trendThreshold", "f")]),
    "working_capital_efficiency_strategy": ("WorkingCapitalEfficiencyConfig", [
        ("minCriteriaMet", "u"), ("currentRatioThreshold", "f"), ("workingCapitalThreshold", "f"),
        ("turnoverThreshold", "f")]),
}
ALL = list(RECORDS)
CHECKLISTS = [n for n in ALL if n != "quality_strategy"]
# The highest score a filing can reach.
TOP = {n: 3 for n in CHECKLISTS}
TOP.update(charlie_munger_strategy=8, philip_fisher_strategy=8, dupont_roe_strategy=4, operating_margin_strategy=4,
           ebitda_margin_strategy=4, roic_durability_sweep_strategy=4)


def keys_of(name):
    return [k for k, _ in RECORDS[name][1]]


def list_name(name):
    return "factors" if name == "quality_strategy" else "points"


def valid_record(name):
    return factor(0.5) if name == "quality_strategy" else filing()


# A mix of filings that makes most rules fire on some and not on others.
MIXED = [
    filing(),
    filing(revenue=1000, cost_of_revenue=600, gross_profit=400, net_income=120, eps=2, total_assets=2000,
           current_assets=800, current_liabilities=300, total_liabilities=900, total_debt=400,
           shareholders_equity=1100, operating_income=200, cost_and_expenses=800,
           research_and_development_expenses=80, operating_cash_flow=180, capital_expenditure=50,
           interest_expense=10, shares_outstanding=100, market_cap=2500, ebitda=260, cash_and_equivalents=150,
           asset_turnover=0.9),
    filing(revenue=-50, net_income=-20, operating_income=-10, shareholders_equity=-40, total_assets=100,
           current_liabilities=100, operating_cash_flow=-5, capital_expenditure=-3, ebitda=-1, eps=-0.2,
           market_cap=0.5, research_and_development_expenses=-5),
    filing(revenue=0, operating_income=10, operating_cash_flow=30, current_assets=50, current_liabilities=0,
           asset_turnover=7, total_assets=5000),
    filing(revenue=300000, operating_income=40000, net_income=25000, operating_cash_flow=35000,
           capital_expenditure=30000, shares_outstanding=1000, eps=4.5, ebitda=60000, total_assets=250000,
           current_assets=90000, current_liabilities=40000, shareholders_equity=150000,
           research_and_development_expenses=20000, cost_and_expenses=250000),
]
MIXED_FACTORS = [factor(v) for v in [0.15, 0.3, -0.2, 0.0, 0.1500001, 1.0]]


def run_mixed(name, config=None, reverse=False):
    records = MIXED_FACTORS if name == "quality_strategy" else MIXED
    return signals(name, records[::-1] if reverse else records, config)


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
            ([{1: 2}], ValueError, "dict keys must be strings"),
            ([object()], ValueError, "unsupported Python object; expected a JSON-compatible value"),
        ]
        for value, kind, message in cases:
            # An unfit configuration never hides a conversion error of the list.
            with pytest.raises(kind) as e:
                fn(value, {"unknown": 1})
            assert str(e.value) == message
            assert e.value.__notes__ == [f"while processing '{list_name(name)}'"]

    @pytest.mark.parametrize("name", ["quality_strategy", "charlie_munger_strategy", "dupont_roe_strategy",
                                      "cash_conversion_cycle_check_strategy"])
    def test_order_of_the_steps(self, name):
        fn = getattr(velmora, name)
        lst = list_name(name)
        # An unconvertible configuration wins over an unreadable record.
        with pytest.raises(ValueError) as e:
            fn([{"symbol": "A"}], {1: 2})
        assert str(e.value) == "dict keys must be strings"
        assert e.value.__notes__ == ["while processing 'config'"]
        # An unreadable record wins over an unfit configuration, wherever it stands ...
        assert error_of(fn, [valid_record(name), {"symbol": "A"}], {"nope": 1}) == (
            f"invalid {lst}: missing field `date`")
        # ... and an empty list wins over a configuration that does not fit.
        assert error_of(fn, [], {"nope": 1}) == f"{lst} must not be empty"
        assert error_of(fn, [], []) == f"{lst} must not be empty"
        assert error_of(fn, (), 7) == f"{lst} must not be empty"

    @pytest.mark.parametrize("name", ALL)
    def test_arguments_by_keyword_and_missing(self, name):
        fn = getattr(velmora, name)
        out = fn(**{list_name(name): [valid_record(name)], "config": None})
        assert out.shape == (1,) and out.dtype == np.int8
        assert fn(**{list_name(name): (valid_record(name),) * 3}).shape == (3,)
        with pytest.raises(TypeError):
            fn()
        with pytest.raises(TypeError):
            fn([valid_record(name)], None, None)
        with pytest.raises(TypeError):
            fn([valid_record(name)], settings={})

    def test_records_in_array_form_and_unreadable_figures(self):
        data = [None] * 39
        data[0] = 100  # revenue
        data[30] = 0.8  # asset_turnover
        assert signals("charlie_munger_strategy", [["ACME", 0, 0, "Q1", data]], [2]) == [1]
        assert signals("quality_strategy", [["ACME", 0, 0.2]]) == [1]
        assert error_of(velmora.charlie_munger_strategy, [["ACME", 0, 0, "Q1"]]) == (
            "invalid points: invalid length 4, expected struct FundamentalPoint with 5 elements")
        assert error_of(velmora.philip_fisher_strategy, [filing(revenue="100")]).startswith("invalid points: ")
        # NaN, infinity and None count as absent figures; camelCase figure keys are ignored.
        for value in (float("nan"), float("inf"), None):
            assert signals("operating_cashflow_analysis_strategy", [filing(operating_cash_flow=value)]) == [0]
        assert signals("operating_cashflow_analysis_strategy", [filing(operatingCashFlow=5)]) == [0]
        assert signals("operating_cashflow_analysis_strategy", [filing(operating_cash_flow=5)]) == [1]


# ---------------------------------------------------------------------------
# Configuration reading


class TestConfig:
    @pytest.mark.parametrize("name", ALL)
    def test_shape_errors(self, name):
        record, _ = RECORDS[name]
        keys = keys_of(name)
        fn = getattr(velmora, name)
        rec = [valid_record(name)]
        n = len(keys)
        if n == 1:
            expected_keys = f"`{keys[0]}`"
        elif n == 2:
            expected_keys = f"`{keys[0]}` or `{keys[1]}`"
        else:
            expected_keys = "one of " + ", ".join(f"`{k}`" for k in keys)
        assert error_of(fn, rec, {"min_criteria": 1}) == (
            f"invalid config: unknown field `minCriteria`, expected {expected_keys}")
        plural = "element" if n == 1 else "elements"
        assert error_of(fn, rec, []) == f"invalid config: invalid length 0, expected struct {record} with {n} {plural}"
        assert error_of(fn, rec, [None] * (n - 1) if n > 1 else []) == (
            f"invalid config: invalid length {max(n - 1, 0)}, expected struct {record} with {n} {plural}")
        assert error_of(fn, rec, [None] * (n + 1)) == (
            f"invalid config: invalid length {n + 1}, expected fewer elements in array")
        assert error_of(fn, rec, 3) == f"invalid config: invalid type: integer `3`, expected struct {record}"
        assert error_of(fn, rec, "x") == f"invalid config: invalid type: string \"x\", expected struct {record}"
        assert error_of(fn, rec, True) == f"invalid config: invalid type: boolean `true`, expected struct {record}"

    @pytest.mark.parametrize("name", ALL)
    def test_field_types(self, name):
        fn = getattr(velmora, name)
        rec = [valid_record(name)]
        for key, kind in RECORDS[name][1]:
            if kind == "u":
                cases = [
                    (2.0, "invalid type: floating point `2.0`, expected u32"),
                    (2.5, "invalid type: floating point `2.5`, expected u32"),
                    (-1, "invalid value: integer `-1`, expected u32"),
                    (2**32, "invalid value: integer `4294967296`, expected u32"),
                    ("2", 'invalid type: string "2", expected u32'),
                    (True, "invalid type: boolean `true`, expected u32"),
                ]
            else:
                cases = [
                    ("high", 'invalid type: string "high", expected f64'),
                    (True, "invalid type: boolean `true`, expected f64"),
                    ([1], "invalid type: sequence, expected f64"),
                ]
            snake = "".join("_" + c.lower() if c.isupper() else c for c in key)
            for value, reason in cases:
                assert error_of(fn, rec, {snake: value}) == "invalid config: " + reason

    def test_keys_are_examined_in_byte_order(self):
        # "marginThreshold" sorts before "zzz", "aaa" before it.
        fn = velmora.operating_margin_strategy
        assert error_of(fn, [filing()], {"zzz": 1, "marginThreshold": "x"}) == (
            'invalid config: invalid type: string "x", expected f64')
        assert error_of(fn, [filing()], {"aaa": 1, "marginThreshold": "x"}) == (
            "invalid config: unknown field `aaa`, expected one of `minCriteriaMet`, `marginThreshold`, "
            "`increasingPeriods`")

    @pytest.mark.parametrize("name", ALL)
    def test_absent_empty_and_published_defaults_agree(self, name):
        expected = run_mixed(name)
        assert run_mixed(name, {}) == expected
        params = velmora.strategy_defaults(name)["params"]
        assert sorted(params) == sorted(keys_of(name))
        assert run_mixed(name, params) == expected
        assert run_mixed(name, [params[k] for k in keys_of(name)]) == expected
        # Snake-case spellings and nulls (NaN arrives as null) select the defaults too.
        snake = {"".join("_" + c.lower() if c.isupper() else c for c in k): None for k in params}
        assert run_mixed(name, snake) == expected
        assert run_mixed(name, [None] * len(keys_of(name))) == expected
        floats = {k: float("nan") for k, kind in RECORDS[name][1] if kind == "f"}
        assert run_mixed(name, floats) == expected

    @pytest.mark.parametrize("name", CHECKLISTS)
    def test_min_criteria_bounds(self, name):
        n = len(MIXED)
        assert run_mixed(name, {"minCriteriaMet": 0}) == [1] * n
        assert run_mixed(name, {"minCriteriaMet": TOP[name] + 1}) == [0] * n
        assert run_mixed(name, {"minCriteriaMet": 4294967295}) == [0] * n
        # Somewhere in between the mix separates the filings.
        assert any(0 < sum(run_mixed(name, {"minCriteriaMet": k})) < n for k in range(1, TOP[name] + 1))

    @pytest.mark.parametrize("name", [n for n in ALL if n != "cash_conversion_cycle_check_strategy"])
    def test_records_are_judged_on_their_own(self, name):
        for config in (None, {"minCriteriaMet": 1}, {"minCriteriaMet": 2}, {"minCriteriaMet": 3}):
            if name == "quality_strategy":
                config = None if config is None else {"roeThreshold": config["minCriteriaMet"] / 10}
            assert run_mixed(name, config, reverse=True) == run_mixed(name, config)[::-1]
        # Symbols, dates and periods play no part.
        if name != "quality_strategy":
            moved = [dict(f, symbol=f"S{i}", date=1e12 * i, filing_date=-i, period="FY") for i, f in
                     enumerate(MIXED)]
            assert signals(name, moved) == run_mixed(name)

    @pytest.mark.parametrize(
        "name, config",
        [
            ("quality_strategy", {"periods": 4294967295}),
            ("quality_strategy", {"periods": 0}),
            ("operating_margin_strategy", {"increasingPeriods": 8}),
            ("cash_conversion_cycle_analysis_strategy", {"improvingPeriods": 3}),
            ("ebitda_margin_strategy", {"increasingPeriods": 0}),
            ("gross_profit_analysis_strategy", {"stabilityPeriod": 1, "variance": -5}),
            ("operating_cashflow_analysis_strategy", {"growthPeriods": 100}),
            ("operating_leverage_trend_strategy", {"improvingPeriods": 1}),
            ("five_year_margin_expansion_strategy", {"periods": 1}),
            ("ebitda_growth_vs_competition_strategy", {"period": 3}),
            ("ebitda_growth_vs_competition_strategy", {"period": 30}),
            ("expense_surprise_detector_strategy", {"expenseBeatThreshold": 0.5}),
            ("revenue_assets_efficiency_strategy", {"improvingPeriods": 12}),
            ("revenue_per_employee_strategy", {"improvingPeriods": 0}),
            ("roic_durability_sweep_strategy", {"volatilityThreshold": 99, "trendThreshold": -3.5}),
        ],
    )
    def test_fields_without_effect(self, name, config):
        assert run_mixed(name, config) == run_mixed(name)

    def test_float_fields_take_integers(self):
        points = [filing(revenue=100, operating_income=15, operating_cash_flow=5)]
        assert signals("operating_margin_strategy", points, {"marginThreshold": 0, "minCriteriaMet": 4}) == [1]
        assert signals("operating_margin_strategy", points, {"marginThreshold": 0.0, "minCriteriaMet": 4}) == [1]


# ---------------------------------------------------------------------------
# The return-on-equity screen over factor values


class TestQualityScreen:
    @pytest.mark.parametrize(
        "values, config, expected",
        [
            ([0.10, 0.15, 0.20], None, [0, 0, 1]),
            ([0.10, 0.15, 0.20], {"periods": 4}, [0, 0, 1]),
            ([0.5, -0.5, 0.0, 1e-12], {"roeThreshold": 0}, [1, 0, 0, 1]),
            ([0.5, -0.5, 0.0, 1e-12], {"roe_threshold": 0}, [1, 0, 0, 1]),
            ([0.15, 0.2, 0.25], [0.2, None], [0, 0, 1]),
            ([-3.0, -1.0], {"roeThreshold": -2}, [0, 1]),
            ([0.3, 0.3], {"roeThreshold": 1e300}, [0, 0]),
        ],
    )
    def test_strictly_above_threshold(self, values, config, expected):
        assert signals("quality_strategy", [factor(v) for v in values], config) == expected

    def test_symbols_and_dates_play_no_part(self):
        records = [factor(0.2, "A", 5), factor(0.2, "B", -1), factor(0.1, "A", 5), factor(0.2, "C", 1e15)]
        assert signals("quality_strategy", records) == [1, 1, 0, 1]

    def test_factor_records_are_read_strictly(self):
        fn = velmora.quality_strategy
        assert error_of(fn, [{"symbol": "A", "date": 0}]) == "invalid factors: missing field `value`"
        assert error_of(fn, [factor(float("nan"))]).startswith("invalid factors: ")
        assert error_of(fn, [factor(0.2), ["A", 0]]) == (
            "invalid factors: invalid length 2, expected struct FactorPoint with 3 elements")
        # Other keys are ignored; the result of a factor function can be fed back.
        assert signals("quality_strategy", [dict(factor(0.3), extra="x")]) == [1]
        roe = velmora.return_on_equity([filing(net_income=20, shareholders_equity=100),
                                        filing(net_income=10, shareholders_equity=100)])
        assert signals("quality_strategy", roe) == [1, 0]


# ---------------------------------------------------------------------------
# Checklists: the score of one filing (the criteria that hold), with the
# configuration given beside it.

MUNGER_FULL = dict(operating_income=300, total_assets=1700, current_liabilities=200, cash_and_equivalents=100,
                   revenue=1000, operating_cash_flow=250, capital_expenditure=100, total_debt=400, ebitda=350,
                   market_cap=4000, net_income=200, asset_turnover=1.0, interest_expense=20)
FISHER_FULL = dict(revenue=1000, research_and_development_expenses=50, cost_of_revenue=600, operating_income=100,
                   current_assets=400, current_liabilities=200, net_income=100, total_assets=1000,
                   operating_cash_flow=150, capital_expenditure=50, shares_outstanding=100, asset_turnover=0.6)
DUPONT_FULL = dict(net_income=20, shareholders_equity=100, revenue=200, asset_turnover=0.8, total_liabilities=150)


SCORES = [
    # Investor checklists.
    ("charlie_munger_strategy", MUNGER_FULL, None, 8),
    ("charlie_munger_strategy", dict(revenue=100, asset_turnover=0.8), None, 2),
    # Capital 1700 - 100 - 200 = 1400 gives 0.214; without cash 1500 gives 0.2, not above.
    ("charlie_munger_strategy", without(MUNGER_FULL, "cash_and_equivalents"), None, 7),
    ("charlie_munger_strategy", with_(MUNGER_FULL, total_assets=300), None, 7),  # capital 0
    ("charlie_munger_strategy", with_(MUNGER_FULL, net_income=-10), None, 8),  # P/E -400 < 25
    ("charlie_munger_strategy", with_(MUNGER_FULL, net_income=0), None, 7),
    ("charlie_munger_strategy", with_(MUNGER_FULL, ebitda=-50), None, 8),  # net debt / EBITDA -6 < 3
    ("charlie_munger_strategy", with_(MUNGER_FULL, ebitda=0), None, 7),
    ("charlie_munger_strategy", with_(MUNGER_FULL, interest_expense=0), None, 7),
    # Interest coverage, operating income over interest expense, must be above
    # 10: these filings meet no other criterion.
    ("charlie_munger_strategy", dict(operating_income=100, interest_expense=10), None, 0),  # exactly 10
    ("charlie_munger_strategy", dict(operating_income=101, interest_expense=10), None, 1),  # 10.1
    ("charlie_munger_strategy", dict(operating_income=99, interest_expense=10), None, 0),  # 9.9
    ("charlie_munger_strategy", dict(operating_income=-100, interest_expense=-5), None, 1),  # 20 from two losses
    ("charlie_munger_strategy", dict(operating_income=100, interest_expense=-5), None, 0),  # -20
    ("charlie_munger_strategy", with_(MUNGER_FULL, interest_expense=30), None, 7),  # 300 / 30 = 10
    ("charlie_munger_strategy", with_(MUNGER_FULL, interest_expense=29.5), None, 8),  # 10.17
    ("charlie_munger_strategy", with_(MUNGER_FULL, asset_turnover=0.7), None, 7),
    ("charlie_munger_strategy", without(MUNGER_FULL, "capital_expenditure"), None, 7),
    ("charlie_munger_strategy", {}, None, 0),
    ("philip_fisher_strategy", FISHER_FULL, None, 8),
    ("philip_fisher_strategy", dict(revenue=100), None, 2),  # no cost of revenue: gross margin 1.0
    ("philip_fisher_strategy", with_(FISHER_FULL, current_assets=200), None, 7),  # no working capital
    ("philip_fisher_strategy", with_(FISHER_FULL, current_assets=450), None, 7),  # turnover exactly 4
    ("philip_fisher_strategy", with_(FISHER_FULL, cost_of_revenue=700), None, 7),  # gross margin exactly 0.3
    ("philip_fisher_strategy", with_(FISHER_FULL, capital_expenditure=150), None, 7),  # no free cash flow
    ("philip_fisher_strategy", with_(FISHER_FULL, shares_outstanding=0), None, 7),
    ("philip_fisher_strategy", dict(revenue=-100, cost_of_revenue=-50), None, 1),  # margin 0.5
    # Returns on capital.
    ("dupont_roe_strategy", DUPONT_FULL, None, 4),
    ("dupont_roe_strategy", with_(DUPONT_FULL, total_liabilities=250), None, 3),  # multiplier 3.5
    ("dupont_roe_strategy", with_(DUPONT_FULL, total_liabilities=250), {"maxEquityMultiplier": 4}, 4),
    ("dupont_roe_strategy", dict(shareholders_equity=-50, total_liabilities=100), None, 1),  # multiplier -1
    ("dupont_roe_strategy", dict(shareholders_equity=0, total_liabilities=100, net_income=5), None, 0),
    ("dupont_roe_strategy", dict(net_income=-10, shareholders_equity=-40), None, 1),  # ROE 0.25
    ("dupont_roe_strategy", dict(net_income=15, shareholders_equity=100), None, 0),  # ROE exactly 0.15
    ("dupont_roe_strategy", dict(net_income=15, shareholders_equity=100), {"min_roe": 0.1}, 1),
    ("dupont_roe_strategy", dict(asset_turnover=0.8, total_assets=1), None, 1),
    ("return_on_capital_strategy", dict(operating_income=30, total_assets=200, current_liabilities=50), None, 1),
    ("return_on_capital_strategy", dict(net_income=20, shareholders_equity=100, total_assets=200,
                                        operating_income=30, current_liabilities=50), None, 3),
    ("return_on_capital_strategy", dict(operating_income=30, total_assets=50, current_liabilities=50), None, 0),
    ("return_on_capital_strategy", dict(operating_income=30, total_assets=200, current_liabilities=50,
                                        cash_and_equivalents=100), None, 1),  # 30 / 50
    ("return_on_capital_strategy", dict(operating_income=30, total_assets=200, current_liabilities=50,
                                        cash_and_equivalents=200), None, 0),  # capital -50
    ("return_on_capital_strategy", dict(net_income=15, shareholders_equity=100, total_assets=300), None, 0),
    ("return_on_capital_strategy", dict(net_income=15, shareholders_equity=100, total_assets=300),
     {"roeThreshold": 0.1, "roaThreshold": 0.04}, 2),
    ("roic_durability_sweep_strategy", dict(total_assets=1000, cash_and_equivalents=100, current_liabilities=400,
                                            operating_income=60, net_income=30, shareholders_equity=300), None, 4),
    ("roic_durability_sweep_strategy", dict(total_assets=1000, cash_and_equivalents=100, current_liabilities=400,
                                            operating_income=40, net_income=30, shareholders_equity=300),
     None, 3),  # return exactly 0.08
    ("roic_durability_sweep_strategy", dict(total_assets=100, current_liabilities=100, operating_income=5,
                                            net_income=1), None, 2),  # capital 0
    ("roic_durability_sweep_strategy", dict(total_assets=100, current_liabilities=50, cash_and_equivalents=80,
                                            operating_income=5), None, 1),  # capital -30
    ("roic_durability_sweep_strategy", dict(net_income=-10, shareholders_equity=-50), None, 1),
    ("roic_durability_sweep_strategy", dict(net_income=0, shareholders_equity=100), None, 0),
    ("roic_durability_sweep_strategy", dict(total_assets=100, current_liabilities=50, operating_income=5),
     {"minRoicThreshold": 0.09}, 2),
    # Margin levels and earnings quality.
    ("operating_margin_strategy", dict(revenue=100, operating_income=20, operating_cash_flow=5), None, 4),
    ("operating_margin_strategy", dict(revenue=100, operating_income=15, operating_cash_flow=5), None, 3),
    ("operating_margin_strategy", dict(revenue=100, operating_income=15, operating_cash_flow=5),
     {"marginThreshold": 0.1}, 4),
    ("operating_margin_strategy", dict(revenue=0, operating_income=10, operating_cash_flow=5), None, 2),
    ("earnings_quality_analysis_strategy", dict(net_income=100, operating_cash_flow=130, total_assets=1000, eps=2),
     None, 3),
    ("earnings_quality_analysis_strategy", dict(net_income=100, operating_cash_flow=70, total_assets=1000, eps=2),
     None, 2),  # the Sloan ratio takes the gap either way
    ("earnings_quality_analysis_strategy", dict(net_income=-50, operating_cash_flow=-60, total_assets=1000),
     None, 1),
    ("earnings_quality_analysis_strategy", dict(operating_cash_flow=100, total_assets=1000, eps=2), None, 0),
    ("earnings_quality_analysis_strategy", dict(net_income=100, operating_cash_flow=130, total_assets=0, eps=2),
     None, 2),
    ("earnings_quality_analysis_strategy", dict(net_income=100, operating_cash_flow=130, total_assets=-1000),
     None, 1),
    ("earnings_quality_analysis_strategy", dict(net_income=100, operating_cash_flow=130, total_assets=1000, eps=2),
     {"sloanMaxRatio": 0.03, "cashFlowCoverage": 1.3}, 1),  # both exactly at the bounds
    ("ebitda_margin_strategy", dict(revenue=100, ebitda=30, operating_cash_flow=25, capital_expenditure=10),
     None, 4),
    ("ebitda_margin_strategy", dict(revenue=100, operating_income=30, operating_cash_flow=25,
                                    capital_expenditure=10), None, 2),
    ("ebitda_margin_strategy", dict(revenue=100, ebitda=10, operating_income=30), None, 1),  # EBITDA margin first
    ("ebitda_margin_strategy", dict(revenue=0, ebitda=5, capital_expenditure=2), None, 2),
    ("ebitda_margin_strategy", dict(revenue=100, ebitda=30), {"marginThreshold": 0.3}, 1),
    ("ebitda_margin_strategy", dict(revenue=100, operating_cash_flow=25), None, 0),
    ("gross_profit_analysis_strategy", dict(revenue=100, cost_of_revenue=70), None, 2),
    ("gross_profit_analysis_strategy", dict(cost_of_revenue=-5, gross_profit=1), None, 2),
    ("gross_profit_analysis_strategy", dict(revenue=100), None, 2),
    ("gross_profit_analysis_strategy", dict(revenue=100, cost_of_revenue=80, gross_profit=20), None, 2),
    ("gross_profit_analysis_strategy", dict(revenue=100, cost_of_revenue=80, gross_profit=20),
     {"marginThreshold": 0.1}, 3),
    ("gross_profit_analysis_strategy", dict(cost_of_revenue=5), None, 0),
    ("gross_profit_analysis_strategy", {}, None, 0),
    ("operating_cashflow_analysis_strategy", dict(operating_cash_flow=1), None, 2),
    ("operating_cashflow_analysis_strategy", dict(operating_cash_flow=0, revenue=100), None, 0),
    ("operating_cashflow_analysis_strategy", dict(operating_cash_flow=20, revenue=100), None, 3),
    ("operating_cashflow_analysis_strategy", dict(operating_cash_flow=20, revenue=-100), None, 2),
    ("operating_cashflow_analysis_strategy", dict(operating_cash_flow=-5, revenue=100),
     {"ocfMarginThreshold": -0.1}, 1),
    ("eps_vs_fcf_divergence_strategy", dict(shares_outstanding=10, operating_cash_flow=30, capital_expenditure=10,
                                            eps=2.1), None, 2),
    ("eps_vs_fcf_divergence_strategy", dict(shares_outstanding=10, operating_cash_flow=30, capital_expenditure=10,
                                            eps=2.1), {"fcfThreshold": 5}, 1),  # alignment alone
    ("eps_vs_fcf_divergence_strategy", dict(shares_outstanding=10, operating_cash_flow=30, capital_expenditure=10,
                                            eps=1.5), None, 2),
    ("eps_vs_fcf_divergence_strategy", dict(shares_outstanding=10, operating_cash_flow=30, capital_expenditure=10,
                                            eps=-1), None, 2),
    ("eps_vs_fcf_divergence_strategy", dict(shares_outstanding=10, operating_cash_flow=30, capital_expenditure=10),
     None, 1),
    ("eps_vs_fcf_divergence_strategy", dict(shares_outstanding=10, operating_cash_flow=30, capital_expenditure=10,
                                            eps=2), None, 2),
    ("eps_vs_fcf_divergence_strategy", dict(shares_outstanding=10, operating_cash_flow=30, capital_expenditure=10,
                                            eps=1.5), {"maxDivergence": 0.5}, 3),
    ("eps_vs_fcf_divergence_strategy", dict(shares_outstanding=0, operating_cash_flow=30, capital_expenditure=10,
                                            eps=2.1), None, 0),
    ("eps_vs_fcf_divergence_strategy", dict(shares_outstanding=10, operating_cash_flow=30, eps=2.1), None, 0),
    ("eps_vs_fcf_divergence_strategy", dict(shares_outstanding=10, operating_cash_flow=10, capital_expenditure=30,
                                            eps=-3), None, 1),  # -2 above -3
    # Margin trends, growth and expenses.
    ("operating_leverage_trend_strategy", dict(revenue=100, operating_income=10, cost_and_expenses=90), None, 2),
    ("operating_leverage_trend_strategy", dict(revenue=100, operating_income=10, cost_and_expenses=160), None, 3),
    ("operating_leverage_trend_strategy", dict(revenue=100, operating_income=10, cost_and_expenses=150), None, 2),
    ("operating_leverage_trend_strategy", dict(revenue=-100, operating_income=10, cost_and_expenses=-200), None, 1),
    ("operating_leverage_trend_strategy", dict(revenue=100, cost_and_expenses=90),
     {"minOperatingLeverage": 0.5}, 1),
    ("five_year_margin_expansion_strategy", dict(net_income=10, revenue=100), None, 2),
    ("five_year_margin_expansion_strategy", dict(net_income=4, revenue=100), None, 1),
    ("five_year_margin_expansion_strategy", dict(net_income=5, revenue=100), None, 1),  # exactly 0.05
    ("five_year_margin_expansion_strategy", dict(operating_income=5), {"marginExpansionThreshold": -0.1}, 2),
    ("five_year_margin_expansion_strategy", dict(operating_income=5), None, 1),
    ("five_year_margin_expansion_strategy", dict(net_income=10, revenue=0, operating_income=5), None, 1),
    ("five_year_margin_expansion_strategy", dict(net_income=-10, revenue=100),
     {"marginExpansionThreshold": -0.2}, 1),
    ("ebitda_growth_vs_competition_strategy", dict(revenue=100, ebitda=4, operating_income=8), None, 2),
    ("ebitda_growth_vs_competition_strategy", dict(revenue=0, ebitda=4, operating_income=8), None, 1),
    ("ebitda_growth_vs_competition_strategy", dict(revenue=100, operating_income=8), None, 2),
    ("ebitda_growth_vs_competition_strategy", dict(revenue=100, ebitda=6, operating_income=8), None, 3),
    ("ebitda_growth_vs_competition_strategy", dict(revenue=100, ebitda=6, operating_income=8),
     {"growthPremium": 0.06}, 2),
    ("expense_surprise_detector_strategy", dict(revenue=100, operating_income=3, net_income=1,
                                                operating_cash_flow=5), None, 2),
    ("expense_surprise_detector_strategy", dict(revenue=100, operating_income=3, net_income=1,
                                                operating_cash_flow=5), {"marginExpansionThreshold": 0.03}, 1),
    ("expense_surprise_detector_strategy", dict(revenue=100, operating_income=10, net_income=5,
                                                operating_cash_flow=1), None, 3),
    ("expense_surprise_detector_strategy", dict(revenue=0, operating_income=10, net_income=5), None, 0),
    # Capital spending, cash conversion and working capital.
    ("capex_discipline_strategy", dict(capital_expenditure=5, revenue=100, net_income=10, operating_cash_flow=20),
     None, 3),
    ("capex_discipline_strategy", dict(revenue=100, net_income=10, operating_cash_flow=20), None, 0),
    ("capex_discipline_strategy", dict(capital_expenditure=0, revenue=100, net_income=10, operating_cash_flow=20),
     None, 2),
    ("capex_discipline_strategy", dict(capital_expenditure=5, revenue=0, net_income=10, operating_cash_flow=20),
     None, 2),
    ("capex_discipline_strategy", dict(capital_expenditure=5, revenue=-100, net_income=10), None, 1),
    ("capex_discipline_strategy", dict(capital_expenditure=-5, revenue=100, net_income=10), None, 1),
    ("capex_discipline_strategy", dict(capital_expenditure=10, revenue=100, net_income=15, operating_cash_flow=10),
     None, 0),  # every criterion exactly at its bound
    ("capex_discipline_strategy", dict(capital_expenditure=10, revenue=100, net_income=15),
     {"maxCapexToRevenue": 0.2, "capexEfficiencyThreshold": 1}, 2),
    ("cash_conversion_cycle_analysis_strategy", dict(operating_cash_flow=20, revenue=100, asset_turnover=1.2),
     None, 2),
    ("cash_conversion_cycle_analysis_strategy", dict(operating_cash_flow=20, revenue=100, asset_turnover=1.2),
     {"cccThreshold": 0.1}, 1),
    ("cash_conversion_cycle_analysis_strategy", dict(operating_cash_flow=20, revenue=100, asset_turnover=6),
     None, 2),
    ("cash_conversion_cycle_analysis_strategy", dict(operating_cash_flow=20, revenue=100, asset_turnover=6.5),
     None, 3),
    ("cash_conversion_cycle_analysis_strategy", dict(operating_cash_flow=20, revenue=0), None, 1),
    ("cash_conversion_cycle_analysis_strategy", dict(operating_cash_flow=-20, revenue=100), None, 1),
    ("working_capital_efficiency_strategy", dict(current_assets=300, current_liabilities=100, revenue=500), None, 3),
    ("working_capital_efficiency_strategy", dict(current_assets=300, current_liabilities=100, revenue=400),
     None, 2),  # turnover exactly 2
    ("working_capital_efficiency_strategy", dict(current_assets=50, current_liabilities=0, revenue=200), None, 2),
    ("working_capital_efficiency_strategy", dict(current_assets=100, current_liabilities=100, revenue=500), None, 0),
    ("working_capital_efficiency_strategy", dict(current_assets=50, current_liabilities=100, revenue=500),
     {"workingCapitalThreshold": -100}, 1),
    ("working_capital_efficiency_strategy", dict(current_assets=300, current_liabilities=100), None, 2),
    ("working_capital_efficiency_strategy", dict(current_assets=300, revenue=500), None, 0),
    ("working_capital_efficiency_strategy", dict(current_assets=300, current_liabilities=100, revenue=500),
     {"currentRatioThreshold": 3, "workingCapitalThreshold": 200, "turnoverThreshold": 2.5}, 0),
    # Efficiency, size, productivity and research spending.
    ("revenue_assets_efficiency_strategy", dict(revenue=60, total_assets=100), None, 2),
    ("revenue_assets_efficiency_strategy", dict(revenue=40, total_assets=100, asset_turnover=1.2), None, 2),
    ("revenue_assets_efficiency_strategy", dict(revenue=40, total_assets=100, asset_turnover=1.0), None, 1),
    ("revenue_assets_efficiency_strategy", dict(revenue=50, total_assets=100), None, 1),
    ("revenue_assets_efficiency_strategy", dict(revenue=60, total_assets=0), None, 1),
    ("revenue_assets_efficiency_strategy", dict(revenue=-60, total_assets=-100), None, 0),
    ("revenue_assets_efficiency_strategy", dict(revenue=40, total_assets=100),
     {"revenueToAssetsThreshold": 0.3}, 2),
    ("revenue_diversification_proxy_strategy", dict(revenue=10, total_assets=5000), None, 2),
    ("revenue_diversification_proxy_strategy", dict(revenue=10, total_assets=900, market_cap=1e9), None, 2),
    ("revenue_diversification_proxy_strategy", dict(revenue=10, total_assets=1000), None, 1),
    ("revenue_diversification_proxy_strategy", dict(market_cap=0.5), None, 1),
    ("revenue_diversification_proxy_strategy", dict(market_cap=0.3), None, 0),
    ("revenue_diversification_proxy_strategy", dict(revenue=10, total_assets=800), {"minCustomerCount": 750.5}, 2),
    ("revenue_diversification_proxy_strategy", dict(revenue=10, total_assets=800), {"minCustomerCount": 750}, 2),
    ("revenue_diversification_proxy_strategy", dict(market_cap=0.5), {"maxRevenueConcentration": 1}, 0),
    ("revenue_per_employee_strategy", dict(revenue=200000), None, 0),
    ("revenue_per_employee_strategy", dict(revenue=200000.01), None, 1),
    ("revenue_per_employee_strategy", dict(revenue=300000, operating_income=1, net_income=1), None, 3),
    ("revenue_per_employee_strategy", dict(operating_income=1, net_income=-1), None, 1),
    ("revenue_per_employee_strategy", dict(revenue=101), {"revenuePerEmployeeThreshold": 100}, 1),
    ("rnd_intensity_tracker_strategy", dict(research_and_development_expenses=5, revenue=100), None, 2),
    ("rnd_intensity_tracker_strategy", dict(research_and_development_expenses=20, revenue=100,
                                            operating_income=30), None, 3),
    ("rnd_intensity_tracker_strategy", dict(research_and_development_expenses=21, revenue=100,
                                            operating_income=30), None, 2),
    ("rnd_intensity_tracker_strategy", dict(research_and_development_expenses=4, revenue=100,
                                            operating_income=30), None, 2),
    ("rnd_intensity_tracker_strategy", dict(research_and_development_expenses=5, revenue=0,
                                            operating_income=10), None, 2),
    ("rnd_intensity_tracker_strategy", dict(research_and_development_expenses=-10, revenue=-100), None, 2),
    ("rnd_intensity_tracker_strategy", dict(research_and_development_expenses=-5), None, 1),
    ("rnd_intensity_tracker_strategy", dict(operating_income=1), None, 1),
    ("rnd_intensity_tracker_strategy", dict(operating_income=0), None, 0),
    ("rnd_intensity_tracker_strategy", {}, None, 0),
    ("rnd_intensity_tracker_strategy", dict(research_and_development_expenses=20, revenue=100,
                                            operating_income=30),
     {"minRndIntensity": 0.3, "maxRndIntensity": 0.1}, 2),
]


class TestChecklists:
    @pytest.mark.parametrize("name, data, config, expected", SCORES)
    def test_score(self, name, data, config, expected):
        assert score(name, data, config) == expected

    @pytest.mark.parametrize("name", CHECKLISTS)
    def test_every_checklist_has_cases(self, name):
        assert name in {row[0] for row in SCORES} or name == "cash_conversion_cycle_check_strategy"

    @pytest.mark.parametrize(
        "name, data, expected",
        [
            ("charlie_munger_strategy", with_(MUNGER_FULL, net_income=0, ebitda=0), [0, 1]),
            ("charlie_munger_strategy", without(MUNGER_FULL, "cash_and_equivalents"), [1, 1]),
            ("philip_fisher_strategy", with_(FISHER_FULL, asset_turnover=0.5, shares_outstanding=0), [0, 1]),
            ("dupont_roe_strategy", with_(DUPONT_FULL, total_liabilities=250, revenue=400), [0, 1]),
            ("return_on_capital_strategy", dict(operating_income=30, total_assets=200, current_liabilities=50),
             [0, 1]),
            ("roic_durability_sweep_strategy", dict(operating_income=1, net_income=1), [0, 1]),
            ("operating_margin_strategy", dict(revenue=0, operating_income=10, operating_cash_flow=5), [0, 1]),
            ("earnings_quality_analysis_strategy", dict(net_income=-50, operating_cash_flow=-60, total_assets=1000),
             [0, 1]),
            ("ebitda_margin_strategy", dict(revenue=100, operating_income=30, operating_cash_flow=25,
                                            capital_expenditure=10), [0, 1]),
            ("operating_cashflow_analysis_strategy", dict(operating_cash_flow=1), [1, 1]),
            ("five_year_margin_expansion_strategy", dict(net_income=4, revenue=100), [0, 1]),
        ],
    )
    def test_default_minimum(self, name, data, expected):
        # The first signal under the defaults, the second with one point less required.
        default = velmora.strategy_defaults(name)["params"]["minCriteriaMet"]
        got = [signals(name, [filing(**data)])[0], signals(name, [filing(**data)], {"minCriteriaMet": default - 1})[0]]
        assert got == expected

    def test_a_filing_without_figures(self):
        for name in CHECKLISTS:
            assert signals(name, [filing()]) == [0]
            assert signals(name, [filing()], {"minCriteriaMet": 0}) == [1]

    def test_munger_and_fisher_need_seven_by_default(self):
        assert signals("charlie_munger_strategy",
                       [filing(**MUNGER_FULL), filing(**with_(MUNGER_FULL, net_income=0)),
                        filing(**with_(MUNGER_FULL, net_income=0, ebitda=0))]) == [1, 1, 0]
        assert signals("philip_fisher_strategy", [filing(**FISHER_FULL), filing(**with_(FISHER_FULL, revenue=0))],
                       [8]) == [1, 0]

    def test_config_array_forms(self):
        # minCriteriaMet stands last in the DuPont record.
        data = with_(DUPONT_FULL, total_liabilities=250)
        assert signals("dupont_roe_strategy", [filing(**data)], [None, None, None, 2.0, None]) == [1]
        assert signals("dupont_roe_strategy", [filing(**data)], [None, None, None, 2.0, 1]) == [1]
        assert signals("dupont_roe_strategy", [filing(**data)], [None, None, None, None, 4]) == [0]
        assert signals("dupont_roe_strategy", [filing(**data)], [None, None, None, 4, 4]) == [1]
        assert error_of(velmora.dupont_roe_strategy, [filing()], [None, None, None, 2.0]) == (
            "invalid config: invalid length 4, expected struct DupontRoeConfig with 5 elements")
        assert error_of(velmora.ebitda_margin_strategy, [filing()], [2, 0.25]) == (
            "invalid config: invalid length 2, expected struct EbitdaMarginConfig with 3 elements")
        ebitda = filing(revenue=100, ebitda=27, operating_cash_flow=25, capital_expenditure=10)
        assert signals("ebitda_margin_strategy", [ebitda], [None, 0.25, None]) == [1]
        assert signals("ebitda_margin_strategy", [ebitda], [4, 0.25, None]) == [1]
        assert signals("ebitda_margin_strategy", [ebitda], [4, 0.3, None]) == [0]


class TestCashConversionCheck:
    NAME = "cash_conversion_cycle_check_strategy"

    @staticmethod
    def measures(*values):
        """Filings whose cash conversion measure is each value (None: no measure)."""
        return [filing(revenue=0, operating_cash_flow=1) if v is None else
                filing(revenue=100, operating_cash_flow=v * 100) for v in values]

    @pytest.mark.parametrize(
        "values, config, expected",
        [
            ((0.2, 0.1), None, [1, 1]),
            ((0.2, 0.1), {"minImprovement": 0.05, "minCriteriaMet": 3}, [0, 1]),
            ((0.2,), {"minCriteriaMet": 3}, [0]),  # the first filing scores at most 2
            ((0.2,), None, [1]),
            ((10, 1), {"minCriteriaMet": 3}, [0, 1]),  # drop 9 above 5
            ((1, 10), {"minCriteriaMet": 3}, [0, 0]),
            ((6, 1), {"minCriteriaMet": 3}, [0, 0]),  # drop exactly 5
            ((10, None, 1), {"minCriteriaMet": 3}, [0, 0, 0]),  # no measure breaks the chain
            ((10, None, 1), {"minCriteriaMet": 1}, [1, 0, 1]),
            ((70, 80), None, [0, 0]),  # above 60: one point, for being positive
            ((70, 80), {"maxCashConversionCycle": 100}, [1, 1]),
            ((-1, -2), None, [0, 0]),  # one point, for being below 60
            ((-1, -2), {"minCriteriaMet": 1}, [1, 1]),
            ((-1, -7), {"minCriteriaMet": 2}, [0, 1]),
            ((0.0, 0.0), None, [0, 0]),
            ((0.2, 0.1), {"minImprovement": -1, "minCriteriaMet": 3}, [0, 1]),
        ],
    )
    def test_neighbouring_filings(self, values, config, expected):
        assert signals(self.NAME, self.measures(*values), config) == expected

    def test_previous_is_the_list_neighbour(self):
        # Another company, a later date: still the filing compared with.
        points = [filing("AAA", revenue=100, operating_cash_flow=1000),
                  filing("BBB", revenue=100, operating_cash_flow=100)]
        points[0]["filing_date"] = points[0]["date"] = 1e12
        assert signals(self.NAME, points, {"minCriteriaMet": 3}) == [0, 1]
        assert signals(self.NAME, points[::-1], {"minCriteriaMet": 3}) == [0, 0]

    def test_predecessor_without_revenue(self):
        points = [filing(operating_cash_flow=5000), filing(revenue=100, operating_cash_flow=1)]
        assert signals(self.NAME, points, {"minImprovement": -100, "minCriteriaMet": 3}) == [0, 0]


# ---------------------------------------------------------------------------
# Metadata and defaults documents

DOCS = [
    ("capex_discipline_strategy", "capex-discipline", "CapEx Discipline", ["1d", "1w"],
     "Capital allocation efficiency", {"minCriteriaMet": 2, "maxCapexToRevenue": 0.1, "capexEfficiencyThreshold": 1.5}),
    ("cash_conversion_cycle_analysis_strategy", "cash-conversion-cycle-analysis", "Cash Conversion Cycle Analysis",
     ["1d", "1w"], "CCC threshold, receivables efficiency",
     {"minCriteriaMet": 2, "cccThreshold": 30, "improvingPeriods": 4}),
    ("cash_conversion_cycle_check_strategy", "cash-conversion-cycle-check", "Cash Conversion Cycle Check",
     ["1d", "1w"], "CCC below threshold, improving, positive",
     {"minCriteriaMet": 2, "maxCashConversionCycle": 60, "minImprovement": 5}),
    ("charlie_munger_strategy", "charlie-munger-quality", "Charlie Munger Quality at Fair Price", ["1d", "1w"],
     "8-criteria checklist", {"minCriteriaMet": 7}),
    ("dupont_roe_strategy", "dupont-roe-analysis", "DuPont ROE Analysis", ["1d", "1w"],
     "ROE breakdown: profitability, efficiency, leverage",
     {"minRoe": 0.15, "minNetMargin": 0.05, "minAssetTurnover": 0.7, "maxEquityMultiplier": 3, "minCriteriaMet": 3}),
    ("earnings_quality_analysis_strategy", "earnings-quality-analysis", "Earnings Quality Analysis", ["1d", "1w"],
     "Sloan Ratio, Cash Flow Coverage, Earnings Persistence",
     {"minCriteriaMet": 2, "sloanMaxRatio": 0.1, "cashFlowCoverage": 1.2}),
    ("ebitda_growth_vs_competition_strategy", "ebitda-growth-vs-competition", "EBITDA Growth vs. Competitors",
     ["1d", "1w"], "EBITDA growth exceeds peers", {"minCriteriaMet": 2, "growthPremium": 0.05, "period": 5}),
    ("ebitda_margin_strategy", "ebitda-margin-analysis", "EBITDA Margin Analysis", ["1d", "1w"],
     "EBITDA margin quality", {"minCriteriaMet": 3, "marginThreshold": 0.2, "increasingPeriods": 4}),
    ("eps_vs_fcf_divergence_strategy", "eps-vs-fcf-divergence", "EPS vs. FCF Per-Share Divergence", ["1d", "1w"],
     "Earnings quality via EPS/FCF alignment", {"minCriteriaMet": 2, "maxDivergence": 0.2, "fcfThreshold": 0}),
    ("expense_surprise_detector_strategy", "expense-surprise-detector", "Expense Surprise Detector", ["1m", "3m"],
     "Expense beat expectations",
     {"minCriteriaMet": 2, "expenseBeatThreshold": 0.05, "marginExpansionThreshold": 0.02}),
    ("five_year_margin_expansion_strategy", "five-year-margin-expansion", "Five-Year Margin Expansion",
     ["1d", "1w"], "Net margin expansion over 5 years",
     {"minCriteriaMet": 2, "marginExpansionThreshold": 0.05, "periods": 20}),
    ("gross_profit_analysis_strategy", "gross-profit-analysis", "Gross Profit Analysis", ["1d", "1w"],
     "Gross margin threshold and stability",
     {"minCriteriaMet": 2, "marginThreshold": 0.2, "stabilityPeriod": 4, "variance": 0.05}),
    ("operating_cashflow_analysis_strategy", "operating-cashflow-analysis", "Operating Cashflow Analysis",
     ["1d", "1w"], "OCF margin, growth, positivity",
     {"minCriteriaMet": 2, "ocfMarginThreshold": 0.1, "growthPeriods": 4}),
    ("operating_leverage_trend_strategy", "operating-leverage-trend", "Operating Leverage Trend", ["1d", "1w"],
     "Operating leverage level", {"minCriteriaMet": 2, "minOperatingLeverage": 1.5, "improvingPeriods": 4}),
    ("operating_margin_strategy", "operating-margin-analysis", "Operating Margin Analysis", ["1d", "1w"],
     "Operating margin quality and trend", {"minCriteriaMet": 3, "marginThreshold": 0.15, "increasingPeriods": 4}),
    ("philip_fisher_strategy", "philip-fisher-growth", "Philip Fisher Growth", ["1d", "1w"],
     "8-criteria growth checklist", {"minCriteriaMet": 7}),
    ("quality_strategy", "quality-investing", "Quality Investing Fundamental", ["1d", "1w"],
     "Quality investing strategy focusing on high ROE", {"roeThreshold": 0.15, "periods": 4}),
    ("return_on_capital_strategy", "return-on-capital-metrics", "Return on Capital Metrics", ["1d", "1w"],
     "ROE, ROA, ROIC threshold",
     {"roeThreshold": 0.15, "roaThreshold": 0.05, "roicThreshold": 0.1, "minCriteriaMet": 2}),
    ("revenue_assets_efficiency_strategy", "revenue-assets-efficiency", "Revenue-to-Assets Efficiency",
     ["1d", "1w"], "Asset utilization efficiency",
     {"minCriteriaMet": 2, "revenueToAssetsThreshold": 0.5, "improvingPeriods": 4}),
    ("revenue_diversification_proxy_strategy", "revenue-diversification-proxy", "Revenue Diversification Proxy",
     ["1d", "1w"], "Revenue concentration and diversification",
     {"minCriteriaMet": 2, "maxRevenueConcentration": 0.3, "minCustomerCount": 1000}),
    ("revenue_per_employee_strategy", "revenue-per-employee", "Revenue per Employee Productivity", ["1d", "1w"],
     "Workforce productivity", {"minCriteriaMet": 2, "revenuePerEmployeeThreshold": 200000, "improvingPeriods": 4}),
    ("rnd_intensity_tracker_strategy", "rnd-intensity-tracker", "R&D Intensity Tracker", ["1d", "1w"],
     "Innovation investment analysis", {"minCriteriaMet": 2, "minRndIntensity": 0.05, "maxRndIntensity": 0.2}),
    ("roic_durability_sweep_strategy", "roic-durability-sweep", "ROIC Durability Sweep", ["1m", "1y"],
     "ROIC consistency and trend",
     {"minCriteriaMet": 3, "minRoicThreshold": 0.08, "volatilityThreshold": 0.02, "trendThreshold": 0.01}),
    ("working_capital_efficiency_strategy", "working-capital-efficiency", "Working Capital Efficiency",
     ["1d", "1w"], "Working capital management quality",
     {"minCriteriaMet": 2, "currentRatioThreshold": 1.5, "workingCapitalThreshold": 0, "turnoverThreshold": 2}),
]


class TestDocuments:
    def test_every_quality_strategy_is_documented(self):
        assert sorted(d[0] for d in DOCS) == sorted(ALL)

    @pytest.mark.parametrize("name, id_, display, timeframes, description, params", DOCS)
    def test_metadata(self, name, id_, display, timeframes, description, params):
        meta = velmora.strategy_metadata(name)
        assert meta == {"category": "fundamental", "default_timeframes": timeframes, "description": description,
                        "id": id_, "name": display}
        assert list(meta) == ["category", "default_timeframes", "description", "id", "name"]
        assert isinstance(meta["default_timeframes"], list)

    @pytest.mark.parametrize("name, id_, display, timeframes, description, params", DOCS)
    def test_defaults(self, name, id_, display, timeframes, description, params):
        doc = velmora.strategy_defaults(name)
        assert list(doc) == ["optimization_bounds", "params"]
        bounds = doc["optimization_bounds"]
        assert isinstance(bounds, np.ndarray) and bounds.dtype == np.float64 and bounds.shape == (0,)
        got = doc["params"]
        assert list(got) == sorted(params)
        # Whole-number defaults come as ints, the others as floats.
        assert {k: (type(v), v) for k, v in got.items()} == {k: (type(v), v) for k, v in params.items()}

    def test_each_call_builds_a_new_document(self):
        first = velmora.strategy_defaults("revenue_per_employee_strategy")
        first["params"]["revenuePerEmployeeThreshold"] = 1
        meta = velmora.strategy_metadata("roic_durability_sweep_strategy")
        meta["default_timeframes"].append("1d")
        assert velmora.strategy_defaults("revenue_per_employee_strategy")["params"][
            "revenuePerEmployeeThreshold"] == 200000
        assert velmora.strategy_metadata("roic_durability_sweep_strategy")["default_timeframes"] == ["1m", "1y"]

    @pytest.mark.parametrize("name", ["revenue_per_employee", "Quality_Strategy", "quality_strategy ",
                                      "quality-investing", "DuPont ROE Analysis"])
    def test_lookup_by_python_name_only(self, name):
        for lookup in (velmora.strategy_metadata, velmora.strategy_defaults):
            assert error_of(lookup, name) == f"Unknown strategy: {name}"
