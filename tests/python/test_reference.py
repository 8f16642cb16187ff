"""docs/reference.md is what scripts/gen_reference.py makes of the module and
the declarations program built beside it, and what it states holds."""
import math
import re
from pathlib import Path

import numpy as np
import pytest

import velmora
import helpers
from helpers import FIGURES, asset_rows, companies, same

ROOT = Path(__file__).resolve().parents[2]


def load_generator():
    return helpers.generator()


GENERATOR = load_generator()
import ref_common  # noqa: E402  (scripts/ is on the path once the generator is loaded)
DECLARATIONS = GENERATOR.load_declarations(velmora)
TEXT = GENERATOR.render(velmora, DECLARATIONS)


def entry(name):
    """The reference entry of a module function: its heading to the next heading."""
    start = TEXT.index(f"### `{name}(")
    end = TEXT.find("\n#", start + 1)
    return TEXT[start:end if end >= 0 else len(TEXT)]


def strategy_entry(strategy_id):
    start = TEXT.index(f"#### `{strategy_id}`\n")
    end = TEXT.find("\n#", start + 1)
    return TEXT[start:end if end >= 0 else len(TEXT)]


def table_rows(text):
    """{first cell without backticks: [cells]} of the markdown table rows of a text."""
    rows = {}
    for line in text.splitlines():
        if line.startswith("| `"):
            cells = [c.strip() for c in line.strip("|").split(" | ")]
            rows[cells[0].strip("`")] = cells
    return rows


def test_committed_reference_is_current():
    committed = GENERATOR.REFERENCE.read_text(encoding="utf-8")
    assert TEXT == committed, f"docs/reference.md is stale; regenerate it with: {GENERATOR.REGENERATE}"


def test_reference_lists_every_function_and_strategy_once():
    for name in velmora.__all__:
        assert TEXT.count(f"### `{name}(") == 1, name
    for strategy_id in velmora.get_strategy_registry()["strategies"]:
        assert TEXT.count(f"#### `{strategy_id}`\n") == 1, strategy_id


# ---------------------------------------------------------------------------
# Calls that reach each function's configuration reader: one valid argument
# per parameter name (the generator's probes).

PROBE = GENERATOR.probe_data()
SERIES, BARS, MATRIX, ARGUMENTS = PROBE["series"], PROBE["bars"], PROBE["matrix"], PROBE["arguments"]
filing = ref_common.probe_filing


def call(name, **given):
    return GENERATOR.probe_call(velmora, name, **given)


def config_functions():
    return [name for name in velmora.__all__
            if "config" in [p for p, _ in GENERATOR.parameters_of(velmora, name)] and name != "run_strategy"]


def known_keys(message):
    """The keys an unknown-key refusal lists."""
    if "there are no fields" in message:
        return []
    return re.findall(r"`([^`]+)`", message.split("expected", 1)[1])


@pytest.mark.parametrize("name", config_functions())
def test_every_config_key_is_stated_with_its_default(name):
    with pytest.raises(ValueError, match="unknown field `zzz`") as refused:
        call(name, config={"zzz": 1})
    keys = known_keys(str(refused.value))
    assert keys, name
    rows = table_rows(entry(name).split("Config keys", 1)[1])
    assert sorted(rows) == sorted(keys), name
    for key in keys:
        assert rows[key][2] not in ("", "none"), (name, key)


@pytest.mark.parametrize("strategy_id", sorted(velmora.get_strategy_registry()["strategies"]))
def test_every_technical_strategy_key_is_stated_with_its_default(strategy_id):
    defaults = velmora.get_strategy_defaults()[strategy_id]["params"]
    rows = table_rows(strategy_entry(strategy_id))
    assert sorted(rows) == sorted(defaults)
    for key, value in defaults.items():
        if value is None:
            assert rows[key][2] == "none", key
        else:
            assert default_cell_holds(strategy_id, key, rows[key], value), key


def default_cell_holds(owner, key, row, value):
    """Whether a key table row states `value` as its default: alone, or
    before the value a config that leaves the key out fills it with (the
    cell's second value, checked by tests/python/test_reference_results.py)."""
    stated = GENERATOR.value_text(float(value) if row[1] == "number" else value)
    if (owner, key) in GENERATOR.CONFIG_FILLS:
        return row[2].startswith(stated + " without a config; ")
    return row[2] == stated


def registry_defaults(name):
    """The defaults the indicator registry states for a function's keys."""
    indicators = velmora.get_indicator_registry()["indicators"]
    if name not in indicators or not indicators[name].get("params"):
        return {}
    import json
    schema = indicators[name]["params"]
    schema = json.loads(schema) if isinstance(schema, str) else schema
    return {k: v["default"] for k, v in schema.get("properties", {}).items() if "default" in v}


@pytest.mark.parametrize("name", config_functions())
def test_stated_config_defaults_are_the_registry_ones(name):
    rows = table_rows(entry(name).split("Config keys", 1)[1])
    for key, value in registry_defaults(name).items():
        assert float(rows[key][2]) == float(value), (name, key)


def optional_positionals():
    out = []
    for name in velmora.__all__:
        if name == "calculate_indicator_warmup":
            continue  # its params dict is described in its note
        for parameter, optional in GENERATOR.parameters_of(velmora, name):
            if optional and parameter != "config" and (name, parameter) not in GENERATOR.DEFAULT_RULES:
                out.append((name, parameter))
    return out


def results_equal(a, b):
    if isinstance(a, np.ndarray) or isinstance(b, np.ndarray):
        if not (isinstance(a, np.ndarray) and isinstance(b, np.ndarray)):
            return False
        try:
            same(a, b)
        except AssertionError:
            return False
        return True
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(results_equal(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(results_equal(x, y) for x, y in zip(a, b))
    if isinstance(a, float) and math.isnan(a):
        return isinstance(b, float) and math.isnan(b)
    return a == b


@pytest.mark.parametrize("name, parameter", optional_positionals())
def test_every_positional_default_is_stated_and_is_the_one_taken(name, parameter):
    rows = table_rows(entry(name).split("Positional parameters", 1)[1].split("Config keys", 1)[0])
    assert parameter in rows, (name, parameter)
    stated = rows[parameter][2]
    assert stated != "none", (name, parameter)
    kind = rows[parameter][1]
    value = float(stated) if kind == "number" else stated if kind == "string" else int(stated)
    assert results_equal(call(name), call(name, **{parameter: value})), (name, parameter)


def test_trailing_period_of_the_trend_classifier_grows_with_the_bars():
    rule = table_rows(entry("classify_market_trend"))["trailing_period_length"][2]
    assert rule == GENERATOR.cell(GENERATOR.DEFAULT_RULES[("classify_market_trend", "trailing_period_length")])
    for n, taken in ((80, 20), (60, 15), (44, 11), (43, 10), (20, 10)):
        bars = BARS[:n]
        assert results_equal(velmora.classify_market_trend(bars), velmora.classify_market_trend(bars, taken)), n
        assert not results_equal(velmora.classify_market_trend(bars), velmora.classify_market_trend(bars, taken + 3))


def test_positional_defaults_of_the_averages():
    assert {name: table_rows(entry(name))["period"][2] for name in ("sma", "ema", "wma", "tema", "hma")} == {
        "sma": "2", "ema": "12", "wma": "14", "tema": "2", "hma": "16"}


def test_zero_refusals_are_stated_where_the_reader_refuses_zero():
    for name in config_functions():
        rows = table_rows(entry(name).split("Config keys", 1)[1])
        for key, cells in rows.items():
            if cells[1] != "integer" or "to 2147483647" in cells[3]:
                continue
            try:
                call(name, config={key: 0})
                refused = None
            except ValueError as e:
                refused = str(e)
            snake = GENERATOR.snake_key(key)
            stated = re.search(r'"([^"]*)" \((?:0|0 to \d+)[,)]', cells[3])
            if stated:
                assert refused == stated[1], (name, key)
            else:
                assert refused != f"{snake} must be greater than zero", (name, key)


# ---------------------------------------------------------------------------
# The notes.

@pytest.mark.parametrize("name", sorted(GENERATOR.WARMUP_FORMULAS))
def test_warmup_formulas(name):
    text, formula = GENERATOR.WARMUP_FORMULAS[name]
    assert text in entry(name)
    arity = len(GENERATOR.parameters_of(velmora, name))
    for args in ([1] * arity, [14, 3, 9, 5, 7, 2, 11, 4, 6][:arity], [7, 26, 12, 1, 30, 9, 8, 20, 2][:arity],
                 [2**31, 2**32 - 1, 5, 2**31 + 3, 9, 0, 1, 3, 2][:arity]):
        assert getattr(velmora, name)(*args) == min(formula(*args), GENERATOR.U32_MAX), (name, args)


def test_rsi_warmup_is_not_the_first_value():
    assert velmora.calculate_rsi_warmup(14) == 42
    first = int(np.argmax(~np.isnan(velmora.rsi(SERIES))))
    assert first == 13


def test_piotroski_score_stays_below_the_strategy_default():
    rng = np.random.default_rng(3)
    filings = [filing(i, net_income=float(rng.normal(5, 10)), operating_cash_flow=float(rng.normal(5, 10)),
                      total_liabilities=float(rng.uniform(50, 400)), revenue=float(rng.uniform(50, 200)))
               for i in range(300)]
    scores = [p["value"] for p in velmora.piotroski_f_score(filings)]
    assert max(scores) == 6 and min(scores) >= 0
    threshold = int(GENERATOR.piotroski_threshold(DECLARATIONS))
    assert threshold == 7
    points = [{"symbol": "AAA", "date": 0.0, "value": v} for v in (6.0, 7.0)]
    assert list(velmora.piotroski_strategy(points)) == [0, 1]
    for name in ("piotroski_f_score", "piotroski_strategy"):
        assert "0 to 6" in entry(name) and f"{threshold} by default" in entry(name)


def test_placeholder_returns_no_points():
    result = velmora.historical_volatility_vs_beta([filing(i) for i in range(20)])
    assert isinstance(result, np.ndarray) and result.shape == (0,)
    with pytest.raises(ValueError, match="fundamentals must not be empty"):
        velmora.historical_volatility_vs_beta([])
    assert "placeholder" in entry("historical_volatility_vs_beta")




def rich_filings():
    """Eleven years of quarterly filings of two companies, every figure set
    and growing, the filing date a week after the period date."""
    rng = np.random.default_rng(11)
    out = []
    for symbol in ("AAA", "BBB"):
        for i in range(44):
            data = {k: float((10.0 + j) * (1.0 + 0.03 * i) * rng.uniform(0.9, 1.1)) for j, k in enumerate(FIGURES)}
            data["cost_of_revenue"] = 0.5 * data["revenue"]
            data["total_liabilities"] = 0.4 * data["total_assets"]
            date = 1.6e12 + 91.0 * 86400000.0 * i
            out.append({"symbol": symbol, "date": date, "filing_date": date + 7.0 * 86400000.0,
                        "period": f"Q{i % 4 + 1}", "data": data})
    return out


def filing_factors():
    factors = velmora.get_factor_registry()["factors"]
    return [name for name in velmora.__all__ if name in factors
            and GENERATOR.parameters_of(velmora, name)[0][0] == "fundamentals" and name not in GENERATOR.NO_POINTS]


@pytest.mark.parametrize("name", filing_factors())
def test_factor_points_carry_the_stated_date(name):
    filings = rich_filings()
    prices = [{"time": f["filing_date"] + d, "open": 400.0, "high": 401.0, "low": 399.0, "close": 400.0,
               "volume": 1.0} for f in filings[:44] for d in (0.0, 86400000.0)]
    args = [filings] + ([prices] if len(GENERATOR.parameters_of(velmora, name)) > 1 and
                        GENERATOR.parameters_of(velmora, name)[1][0] == "prices" else [])
    if name == "analyst_rating_momentum":
        args.append(4)  # filings: its default of 90 is more than the fixture has
    points = getattr(velmora, name)(*args)
    assert isinstance(points, list) and points, name
    dates = {f["date"] for f in filings}
    filed = {f["filing_date"] for f in filings}
    by_period = name in GENERATOR.PERIOD_DATED_FACTORS
    assert all(p["date"] in (dates if by_period else filed) for p in points), name
    assert ("period `date`" if by_period else "`filing_date`") in entry(name)


TECHNICAL = {e["id"]: e for e in DECLARATIONS["technical_strategies"]}
SERIES_OF = {"opens": SERIES + 0.5, "highs": SERIES + 1.5, "lows": SERIES - 1.5, "volumes": np.full(80, 1000.0) +
             np.arange(80.0), "timestamps": np.arange(80.0) * 60000.0}


def run_outcome(strategy_id, data):
    try:
        return ("signals", velmora.run_strategy(strategy_id, data).tolist())
    except ValueError as e:
        return ("error", str(e))


@pytest.mark.parametrize("strategy_id", sorted(i for i, e in TECHNICAL.items() if len(e["reads"]) > 1))
def test_closes_stand_in_for_a_missing_series(strategy_id):
    reads = [s for s in TECHNICAL[strategy_id]["reads"] if s != "closes"]
    said = strategy_entry(strategy_id).split("Reads: ", 1)[1].split("\n", 1)[0]
    named = re.findall(r"\b(closes|opens|highs|lows|volumes|timestamps)\b", said.split(" (", 1)[0])
    assert sorted(named) == sorted(TECHNICAL[strategy_id]["reads"])
    for missing in reads:
        given = {"closes": SERIES, **{s: SERIES_OF[s] for s in reads if s != missing}}
        assert run_outcome(strategy_id, given) == run_outcome(strategy_id, {**given, missing: SERIES}), missing


@pytest.mark.parametrize("strategy_id", sorted(i for i, e in TECHNICAL.items()
                                               if any(r["key"] == "secondCloses" for r in e["fields"])))
def test_pair_strategies_refuse_the_default_second_series(strategy_id):
    with pytest.raises(ValueError, match="secondCloses must have the same length as closes"):
        velmora.run_strategy(strategy_id, {"closes": SERIES})
    for config in (None, {"secondCloses": []}):
        with pytest.raises(ValueError, match="^Insufficient data: "):
            velmora.run_strategy(strategy_id, {"closes": []}, config)
    assert "empty closes are refused first, as too little data" in TEXT


def test_snake_case_keys_are_read_as_their_camel_case():
    fast = velmora.macd(SERIES, {"fast_period": 5})
    assert all(results_equal(fast[k], velmora.macd(SERIES, {"fastPeriod": 5})[k]) for k in fast)
    assert not all(results_equal(fast[k], velmora.macd(SERIES)[k]) for k in fast)
    data = {"closes": SERIES}
    assert list(velmora.run_strategy("macd", data, {"fast_period": 3})) == list(
        velmora.run_strategy("macd", data, {"fastPeriod": 3}))
    assert "may be written in snake_case" in TEXT


def function_rows():
    """(function or strategy id, row) of every key of every module function
    and technical strategy."""
    tables = GENERATOR.function_tables(DECLARATIONS)
    out = [(name, row) for name, table in tables.items()
           for row in (table["config"] or []) + list(table["positional"].values())]
    out += [(e["id"], row) for e in DECLARATIONS["technical_strategies"] for row in e["fields"]]
    return out


def test_every_key_has_a_meaning():
    # Declared beside the key (src/core/meanings.hpp); the reference states it.
    missing = [(name, row["key"]) for name, row in function_rows() if not row.get("meaning")]
    assert missing == []
    rows = table_rows(strategy_entry("kdj"))
    assert rows["period2"][4].startswith(NO_EFFECT)


# A meaning that says a key changes nothing ("Read and checked", what is
# used instead), or only how many bars are required before any signal: each
# is checked below by runs with other values.
NO_EFFECT = "Read and checked; its value has no effect on the result"
NO_EFFECT_STATEMENTS = ("Read and checked", "Only adds to the bars required", "Only lengthens the warm-up")


def no_effect_statements(kind):
    """(name, key) of the rows whose meaning says the key has no effect: of
    the fundamental strategies ("fundamental") or of the indicator functions
    and technical strategies ("series")."""
    fundamental = {e["function"] for e in DECLARATIONS["fundamental_strategies"]}
    return sorted((name, row["key"]) for name, row in function_rows()
                  if row.get("meaning", "").startswith(NO_EFFECT_STATEMENTS) and (name in fundamental) == (kind == "fundamental"))


@pytest.mark.parametrize("name", [e["function"] for e in DECLARATIONS["fundamental_strategies"]])
def test_stated_strategy_defaults_are_the_published_ones(name):
    rows = table_rows(entry(name).split("Config keys", 1)[1])
    published = velmora.strategy_defaults(name)["params"]
    assert sorted(rows) == sorted(published)
    for key, value in published.items():
        assert default_cell_holds(name, key, rows[key], value), key


def changed(value):
    if isinstance(value, bool):
        return not value
    if isinstance(value, (int, float)):
        return value * 3 + 7
    return value


@pytest.mark.parametrize("name, key", no_effect_statements("fundamental"))
def test_keys_stated_without_effect_change_nothing(name, key):
    default = velmora.strategy_defaults(name)["params"][key]
    scores = [{"symbol": "AAA", "date": float(i), "value": 5.0 + i % 20} for i in range(len(BARS))]
    # Inputs on which every such strategy gives something: filings of
    # growing and of sound companies, and assets with more closes than the
    # portfolio strategies look back.
    given = {"points": rich_filings() + companies(150, 9, share=0.1), "factors": scores, "value_factors": scores,
             "quality_factors": scores[::-1], "momentum_factors": scores, "closes": asset_rows(3)}
    params = [p for p, _ in GENERATOR.parameters_of(velmora, name)]
    given = {p: v for p, v in given.items() if p in params}
    base = call(name, **given)
    assert np.count_nonzero(np.nan_to_num(np.asarray(base, dtype=float))) > 0, "the run gives nothing to compare"
    others = [not default] if isinstance(default, bool) else [changed(default), 0]
    for value in others:
        assert results_equal(base, call(name, **given, config={key: value})), (key, value)
    assert NO_EFFECT in table_rows(entry(name).split("Config keys", 1)[1])[key][4]


# The keys of indicator functions and technical strategies stated to have no
# effect: other values to run with, the bar from which the results must be
# the same (a key that only lengthens the data required, or the warm-up, may
# silence the bars before its own requirement), and the configuration they
# are given with (one under which the run signals on the bars below).
SIGNALLING = {"oversold": 45.0, "overbought": 55.0}
SERIES_NO_EFFECT = {
    ("money_flow_index", "priceSource"): (["close", "hl2", "anything"], 0, {}),
    ("mfi", "priceSource"): (["close", "hl2", "anything"], 0, {}),
    ("pivot_points", "periodHigh"): ([2, 5, 50], 0, {}),
    ("pivot_points", "periodLow"): ([2, 5, 50], 0, {}),
    ("kdj", "period2"): ([2, 5, 20], 0, {}),
    ("dmi", "periodDi"): ([5, 10, 30], 0, {}),
    ("correlation_mean_reversion", "holdingPeriod"): ([1, 3, 40], 0, {}),
    ("correlation_pair_trading", "spreadMethod"): (["ratio", "difference", "anything"], 0, {}),
    ("flag_pennant_macd_continuation", "additionalBuffer"): (
        [0, 3, 40], 0, {"breakoutThreshold": 0.001, "poleLength": 5, "consolidationBars": 3}),
    ("double_top_stochastic_reversal", "oversold"): ([5.0, 35.0], 0, {}),
    ("double_top_stochastic_reversal", "overbought"): ([65.0, 95.0], 0, {}),
    ("vwap_ema_rsi_trend", "rsiOversold"): ([10.0, 45.0], 0, {}),
    ("vwap_ema_rsi_trend", "rsiOverbought"): ([55.0, 90.0], 0, {}),
    ("stochastic", "dPeriod"): ([2, 7, 10], 0, {}),
    ("macd_stochastic_confirmation", "dPeriod"): ([2, 7, 10], 0, SIGNALLING),
    ("vwap_stochastic_confirmation", "dPeriod"): ([2, 7, 10], 14 + 10, SIGNALLING),  # kPeriod + dPeriod
    ("obv_confirmation", "pricePeriod"): ([5, 30, 50], 50, {}),  # max(obvPeriod, pricePeriod)
    ("balance_of_power", "period"): ([2, 5, 50], 0, {}),
    ("negative_volume_index", "period"): ([5, 30, 50], 0, {}),
    ("pivot_points", "period"): ([2, 5, 50], 49, {}),  # period - 1
    ("fibonacci_retracement", "period"): ([10, 30, 60], 60, {}),
    ("money_flow_index", "period"): ([5, 30, 50], 50, {}),
    ("volume_weighted_average_price", "period"): ([2, 30, 80], 80, {}),
    ("vwap_breakout", "period"): ([5, 30, 50], 50, {}),
    ("vwap_reversion", "period"): ([5, 30, 50], 50, {}),
    ("ichimoku", "close"): ([5, 40, 80], 80, {}),  # max(short, medium, long, close)
}


def test_every_no_effect_statement_has_a_case():
    assert sorted(SERIES_NO_EFFECT) == no_effect_statements("series")


def series_run(name, key, config):
    """Over 600 bars of a random walk: the technical strategy's signals, or
    the indicator function's result where the strategy of that id has no
    such key."""
    rng = np.random.default_rng(5)
    n = 600
    c = 100 + np.cumsum(rng.normal(0, 1, n))
    data = {"closes": c, "highs": c + rng.uniform(0.1, 1.5, n), "lows": c - rng.uniform(0.1, 1.5, n),
            "opens": c + rng.normal(0, 0.3, n), "volumes": rng.uniform(1e3, 1e4, n)}
    if name in TECHNICAL and any(r["key"] == key for r in TECHNICAL[name]["fields"]):
        if any(r["key"] == "secondCloses" for r in TECHNICAL[name]["fields"]):
            config = {"secondCloses": (c[::-1] + np.sin(np.arange(n) / 3.0)).tolist(), **config}
        return velmora.run_strategy(name, {k: data[k] for k in TECHNICAL[name]["reads"]}, config)
    return getattr(velmora, name)(data["highs"], data["lows"], data["closes"], data["volumes"], config)


@pytest.mark.parametrize("name, key", sorted(SERIES_NO_EFFECT))
def test_series_keys_stated_without_effect_change_nothing(name, key):
    values, start, config = SERIES_NO_EFFECT[(name, key)]
    base = series_run(name, key, config)
    assert np.count_nonzero(np.nan_to_num(base[start:])) > 0, "the run gives nothing to compare"
    for value in values:
        changed = series_run(name, key, {**config, key: value})
        assert results_equal(base[start:], changed[start:]), (key, value)


# Checklist strategies whose minCriteriaMet meaning lists the criteria it
# counts: a filing where every listed criterion holds (`base`, with `always`
# of them that the toggles leave standing), and per other criterion the
# figures that make it hold and fail, each touching that criterion alone.
# A filing gives 1 iff the criteria that hold number minCriteriaMet or more.
CHECKLISTS = {
    "philip_fisher_strategy": dict(
        base={"revenue": 1000.0, "total_assets": 1000.0, "current_liabilities": 100.0, "shares_outstanding": 100.0,
              "operating_cash_flow": 200.0},
        always=1,  # revenue above 0
        toggles=[({"research_and_development_expenses": 50.0}, {"research_and_development_expenses": 10.0}),
                 ({"cost_of_revenue": 500.0}, {"cost_of_revenue": 800.0}),
                 ({"operating_income": 100.0}, {"operating_income": -10.0}),
                 ({"current_assets": 300.0}, {"current_assets": 600.0}),
                 ({"net_income": 100.0}, {"net_income": 50.0}),
                 ({"capital_expenditure": 100.0}, {"capital_expenditure": 300.0}),
                 ({"asset_turnover": 0.8}, {"asset_turnover": 0.3})],
        config={}),
    "charlie_munger_strategy": dict(
        base={"revenue": 1000.0, "operating_income": 200.0, "current_liabilities": 100.0, "operating_cash_flow": 300.0,
              "ebitda": 100.0, "net_income": 100.0},
        always=2,  # revenue above 0, operating margin 0.2
        toggles=[({"total_assets": 600.0}, {"total_assets": 2100.0}),
                 ({"capital_expenditure": 100.0}, {"capital_expenditure": 250.0}),
                 ({"total_debt": 100.0}, {"total_debt": 500.0}),
                 ({"market_cap": 1000.0}, {"market_cap": 5000.0}),
                 ({"asset_turnover": 0.8}, {"asset_turnover": 0.3}),
                 ({"interest_expense": 10.0}, {"interest_expense": 50.0})],
        config={}),
    "earnings_reinvestment_rate_strategy": dict(
        base={"net_income": 100.0}, always=0,
        toggles=[({"dividends_paid": 20.0}, {"dividends_paid": 80.0}),
                 ({"shareholders_equity": 500.0}, {"shareholders_equity": 2000.0}),
                 ({"operating_income": 50.0}, {"operating_income": -5.0})],
        config={"minReinvestmentRate": 0.5, "roeThreshold": 0.1}),
}


def checklist_filing(i, data):
    return {"symbol": "AAA", "date": 1000.0 * i, "filing_date": 1000.0 * i + 7.0, "period": "Q1", "data": data}


@pytest.mark.parametrize("name", sorted(CHECKLISTS))
def test_min_criteria_met_counts_the_stated_criteria(name):
    case = CHECKLISTS[name]
    toggles = case["toggles"]
    filings, met = [], []
    for mask in range(1 << len(toggles)):
        data = dict(case["base"])
        for bit, (holds, fails) in enumerate(toggles):
            data.update(holds if mask >> bit & 1 else fails)
        filings.append(checklist_filing(mask, data))
        met.append(case["always"] + bin(mask).count("1"))
    meaning = table_rows(entry(name).split("Config keys", 1)[1])["minCriteriaMet"][4]
    assert f"of {['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight'][max(met)]}" in meaning
    for least in range(max(met) + 2):
        signals = getattr(velmora, name)(filings, {**case["config"], "minCriteriaMet": least})
        assert signals.tolist() == [int(k >= least) for k in met], least


@pytest.mark.parametrize("ocf, revenue, threshold, points", [
    (-10.0, 100.0, 0.1, 0),   # nothing holds
    (-10.0, 100.0, -1.0, 1),  # the margin alone
    (5.0, 100.0, 0.1, 2),     # a positive cash flow alone scores two
    (20.0, 100.0, 0.1, 3),    # both
])
def test_operating_cashflow_analysis_scores_the_stated_points(ocf, revenue, threshold, points):
    assert "Points of three" in table_rows(entry("operating_cashflow_analysis_strategy").split(
        "Config keys", 1)[1])["minCriteriaMet"][4]
    filings = [checklist_filing(0, {"operating_cash_flow": ocf, "revenue": revenue})]
    for least in range(5):
        signals = velmora.operating_cashflow_analysis_strategy(
            filings, {"ocfMarginThreshold": threshold, "minCriteriaMet": least})
        assert signals.tolist() == [int(points >= least)], least


def test_refusals_far_out_of_range_are_stated():
    refused = table_rows(strategy_entry("rsi"))["period"][3]
    assert refused.startswith("2 to 100; refused: ")
    assert '"Validation error: RSI period must be at most 100" (101 and more)' in refused
    with pytest.raises(ValueError, match="Period must be greater than 0, got 0"):
        velmora.ulcer_index(SERIES, 0)
    assert '"Period must be greater than 0, got 0"' in table_rows(entry("ulcer_index"))["period"][3]
    # A refusal of the input's length is not one of the value.
    assert "refused" not in table_rows(entry("z_score"))["period"][3].split("got 0")[-1]


def test_indicator_warmup_by_name():
    warmup = velmora.calculate_indicator_warmup
    assert warmup("RSI", {"period": 14}) == warmup("rsi", {"period": -3}) == warmup("rsi", {"period": 1.5}) == {
        "warmup_period": 42}
    assert warmup("no_such_indicator", {"period": 7}) == {"warmup_period": 14}
    assert warmup("no_such_indicator") == {"warmup_period": 28}
    assert "14 when absent" in entry("calculate_indicator_warmup")


NON_FINITE = "Input contains a non-finite value (NaN or Infinity)"
REFUSED_ALL = f'A NaN or an infinity in any input series is refused: ValueError "{NON_FINITE}".'


def nan_class(name):
    """What a NaN does to an indicator function, as its entry says: the
    widest effect a NaN at one bar of any of its input series has."""
    text = entry(name)
    if REFUSED_ALL in text:
        return "refused"
    if "(one of its prices NaN" in text:
        return "prices"
    said = [re.search(r": a NaN(?: or an infinity)?: (.*?)(?:\. An infinity|\. \+inf|\.$)", line)[1]
            for line in text.split("NaN and infinity (", 1)[1].split("\n\n")[1].splitlines()]
    nothing = ("no value changes", "no value changes, nor with another finite value there",
               "passed over: no value changes")
    if all(s.startswith("refused") or s in nothing for s in said):
        return "refused in some" if any(s.startswith("refused") for s in said) else "passed"
    # A bracket states the bars j where the result is already NaN later on:
    # the class is that of the others.
    said = [re.sub(r" \[where the result is already NaN [^]]*\]", "", s) for s in said]
    joined = " | ".join(s.replace("at some bars from bar j to the end", "at some bars") for s in said)
    if re.search(r"NaN (from bar j\S* (\([^)]*\) )?to the end|at every bar)|(^|\| )NaN( \||$)", joined):
        return "to the end"
    if re.search(r"NaN at bars? j", joined):
        return "bounded"
    if re.search(r"(NaN|None) at some", joined):
        return "some"
    if re.search(r"changed|(^|[:,] |value )0 ", joined):
        return "changes"
    if "not measured" in joined:
        return "not measured"
    return "passed"


README_NAN = {"refused": r"- (\d+) refuse NaN and infinity in every input series",
              "to the end": r"- in (\d+) a NaN makes every value of a result NaN",
              "bounded": r"- in (\d+) a NaN gives NaN only at the bars of a fixed range",
              "some": r"- in (\d+) a NaN gives NaN \(or None\) at some later bars",
              "changes": r"- in (\d+) a NaN changes values but gives no NaN",
              "passed": r"- in (\d+) a NaN is passed over",
              "prices": r"- (\d+) take single prices",
              "refused in some": r"- (\d+) refuses? a NaN or an infinity in a bar",
              "not measured": r"- for (\d+) it is not measured"}


def test_readme_counts_the_non_finite_marks_of_the_reference():
    # The README's counts are those of the reference's entries, each named
    # example is of its count, and every indicator function is counted once.
    indicators = [n for n in velmora.__all__ if n in velmora.get_indicator_registry()["indicators"]]
    classes = {n: nan_class(n) for n in indicators}
    readme = (ROOT / "README.md").read_text()
    section = readme.split("**NaN and infinity.**", 1)[1].split("\n\n**", 1)[0]
    assert f"Of the {len(indicators)} indicator functions (aliases counted)" in " ".join(section.split())
    total = 0
    for kind, pattern in README_NAN.items():
        m = re.search(pattern, section)
        members = [n for n, c in classes.items() if c == kind]
        if not m:
            # A kind no function has needs no bullet.
            assert not members, (kind, members)
            continue
        assert int(m[1]) == len(members), (kind, members)
        total += int(m[1])
        bullet = " ".join(section[m.start():].split("\n- ", 1)[0].split("\n  - ", 1)[0].split())
        for named in re.findall(r"`(\w+)`", bullet):
            if named in classes:
                assert classes[named] == kind, (kind, named)
    assert total == len(indicators)
    # The factors over filings: every non-finite figure counts as absent.
    filing_factors = [n for n in velmora.__all__ if n in velmora.get_factor_registry()["factors"]
                      and GENERATOR.parameters_of(velmora, n)[0][0] == "fundamentals"]
    absent = [n for n in filing_factors if "counts as that figure absent" in entry(n)]
    m = re.search(r"in (\d+) of the (\d+) factors over filings", " ".join(section.split()))
    assert m and (int(m[1]), int(m[2])) == (len(absent), len(filing_factors))


@pytest.mark.parametrize("name, refuses", [("sma", False), ("rsi", False), ("wma", True),
                                           ("bollinger_bands", True), ("macd", True), ("bbw", False)])
def test_non_finite_marks_say_what_a_call_does(name, refuses):
    assert (REFUSED_ALL in entry(name)) == refuses
    assert ("NaN and infinity (random walks, " in entry(name)) != refuses
    x = np.linspace(10.0, 20.0, 200)
    x[100] = np.nan
    call = (lambda: velmora.bbw({"upper": x + 1, "middle": x, "lower": x - 1})) if name == "bbw" else (
        lambda: getattr(velmora, name)(x))
    if refuses:
        with pytest.raises(ValueError, match=r"^Input contains a non-finite value \(NaN or Infinity\)$"):
            call()
    else:
        call()


def test_generator_tables_name_each_entry_once():
    # A dict literal that names a key twice keeps only the last entry: a
    # meaning or a note would silently vanish from the reference.
    import ast
    tree = ast.parse((ROOT / "scripts" / "gen_reference.py").read_text())
    repeated = []
    for node in ast.walk(tree):
        if isinstance(node, ast.Dict):
            keys = [ast.literal_eval(k) for k in node.keys if isinstance(k, ast.Constant)]
            repeated += [k for k in set(keys) if keys.count(k) > 1]
    assert repeated == []


FACTOR_SERIES = ("factors", "value_factors", "quality_factors", "momentum_factors")


@pytest.mark.parametrize("name", [n for n in velmora.__all__ if n not in velmora.get_factor_registry()["factors"]
                                  and {p for p, _ in GENERATOR.parameters_of(velmora, n)} & set(FACTOR_SERIES)])
def test_a_factor_point_without_a_number_is_refused_as_stated(name):
    params = [p for p, _ in GENERATOR.parameters_of(velmora, name) if p != "config"]
    points = [{"symbol": "BBB", "date": 86400000.0 * i, "value": 3.0 + i} for i in range(5)]
    bars = [{"time": 86400000.0 * i, "open": 10.0, "high": 11.0, "low": 9.0, "close": 10.0 + i, "volume": 5.0}
            for i in range(5)]
    valid = {p: (points if p in FACTOR_SERIES else bars) for p in params}
    getattr(velmora, name)(*valid.values())
    for p in set(params) & set(FACTOR_SERIES):
        for value in (None, math.nan, -math.inf):
            spoiled = [dict(q, value=value) if i == 0 else q for i, q in enumerate(points)]
            with pytest.raises(ValueError) as e:
                getattr(velmora, name)(*{**valid, p: spoiled}.values())
            assert "refused with ValueError" in entry(name) and f"`{e.value}`" in entry(name), (p, value)
