"""What docs/reference.md states of results, accepted ranges, series a
strategy reads, computed factor rules and the other notes of
scripts/gen_reference.py holds when the module is called."""
import math
import re
from fractions import Fraction

import numpy as np
import pytest

import velmora
from test_reference import DECLARATIONS, entry, strategy_entry
from test_reference import GENERATOR as G
import ref_common  # noqa: E402  (scripts/ is on the path once the generator is loaded)
from ref_common import c_exp  # noqa: E402

TECHNICAL = {e["id"]: e for e in DECLARATIONS["technical_strategies"]}
IDS = G.indicator_ids(DECLARATIONS)


def call(name, **given):
    return G.probe_call(velmora, name, **{**G.RESULT_PROBE_ARGS.get(name, {}), **given})


def test_every_entry_names_its_result():
    missing = [n for n in velmora.__all__ if "\nReturns: " not in entry(n)]
    missing += [i for i in TECHNICAL if "\nReturns: int8 array, one signal per bar" not in strategy_entry(i)]
    assert missing == []


def stated_keys(text):
    return re.findall(r"^- `([^`]+)` \(([^)]*)\)(?:: (.*))?$", text, re.M)


@pytest.mark.parametrize("name", [n for n in velmora.__all__ if "Returns: dict with" in entry(n)
                                  and n not in G.RESULT_NOTES])
def test_dict_results_name_every_key_with_a_meaning(name):
    result = call(name)
    keys = stated_keys(entry(name))
    assert [k for k, _, _ in keys] == list(result), name
    assert all(meaning for _, _, meaning in keys), name
    # The kinds stated hold on another input too.
    other, required = G.with_probe(G.varied_probe(9, 150), lambda: (call(name), G.scalar_settings(velmora, name)))
    for key, kind, _ in keys:
        if kind.startswith("float64 array"):
            assert other[key].dtype == np.float64, key
            start = re.search(START, kind)
            if start:
                assert_start(other[key], start)
                assert_settings(name, kind, start, required)
        elif kind in ("float", "str", "int", "bool"):
            assert type(other[key]).__name__ == kind, key


def test_result_key_tables_name_exactly_the_keys_a_call_returns():
    for own, keys in G.STATE_KEYS.items():
        assert set(keys) <= set(G.RESULT_KEYS[own]), own
    for own, meanings in G.RESULT_KEYS.items():
        names = [n for n, i in IDS.items() if i == own] or [own]
        for name in names:
            assert list(meanings) and set(meanings) == set(call(name)), name


# A start, after the settings it holds for: "with the defaults, " (every
# parameter has a default), "with `deviation` 3, " (a parameter without a
# default, given that value), or nothing (no parameter besides the series).
SETTINGS = r"(?:with the defaults, |with ((?:`\w+` [^,]+(?:, )?)+?)(?: and the defaults of the others)?, )?"
START = SETTINGS + r"(?:(NaN|0) before bar (\d+)|values from bar 0)"


def assert_start(values, start):
    if start.group(2) is None:
        assert not math.isnan(values[0])
        return
    k = int(start.group(3))
    if start.group(2) == "NaN":
        assert np.isnan(values[:k]).all() and not np.isnan(values[k])
    else:
        assert (values[:k] == 0.0).all() and values[k] != 0.0


THIRD = G.varied_probe(9, 150)


STARTS_STATED = re.compile(r"^Returns: float64 array.*(before bar|from bar 0)", re.M)


@pytest.mark.parametrize("name", [n for n in velmora.__all__ if STARTS_STATED.search(entry(n))])
def test_stated_starts_hold_on_another_input(name):
    line = re.search(r"^Returns: (.*)$", entry(name), re.M)[1]
    values, required = G.with_probe(THIRD, lambda: (call(name), G.scalar_settings(velmora, name)))
    assert values.dtype == np.float64 and len(values) == 150
    start = re.search(START, line)
    assert_start(values, start)
    assert_settings(name, line, start, required)


def assert_settings(name, text, start, required):
    """The settings a start is stated for are those of the call that held it
    (`required`: the values it gave the parameters without a default): "with
    the defaults" only where every parameter has one, the given values of
    those without, and no settings where there is no parameter."""
    params = G.parameters_of(velmora, name)
    tunable = [p for p, optional in params if optional or p == "config"]
    given = dict(re.findall(r"`(\w+)` ([^,`]+?)(?=, |$)", start.group(1) or ""))
    # A config a call must pass is given as None: every key at its default.
    config = {"config": "None"} if ("config", False) in params else {}
    assert given == {**{p: G.value_text(v) for p, v in required.items()}, **config}, (name, text)
    assert ("with the defaults" in start.group(0)) == (bool(tunable) and not required and not config), (name, text)
    if not tunable and not required:
        assert not start.group(0).startswith("with"), (name, text)


def test_warmup_statements_the_issue_names():
    c = THIRD["series"]
    roc = velmora.price_rate_of_change(c, {"period": 5})
    assert (roc[:5] == 0).all() and roc[5] != 0
    assert "0 before bar" in entry("price_rate_of_change")
    for name in ("moving_min", "dc", "aroon"):
        assert "values from bar 0 on, no NaN or 0 warm-up" in entry(name), name


def random_bars(seed, n=600):
    rng = np.random.default_rng(seed)
    c = 100 + np.cumsum(rng.normal(0, 1.5, n))
    o = np.r_[c[0], c[:-1]] + rng.normal(0, 0.5, n)
    h = np.maximum(o, c) + rng.uniform(0, 1.5, n)
    lo = np.minimum(o, c) - rng.uniform(0, 1.5, n)
    return {"opens": o, "highs": h, "lows": lo, "closes": c}


@pytest.mark.parametrize("name", [n for n in velmora.__all__ if IDS.get(n) in G.PATTERN_CODES])
def test_patterns_mark_only_the_stated_codes(name):
    codes = set(G.PATTERN_CODES[IDS[name]])
    params = [p for p, _ in G.parameters_of(velmora, name)]
    seen = set()
    for seed in range(8):
        bars = random_bars(seed)
        marks = getattr(velmora, name)(*[bars.get(p) for p in params])  # None: every parameter at its default
        seen |= set(np.unique(marks).tolist())
    assert seen <= codes | {0.0}, name
    for code in codes:
        assert f"{code} " in entry(name).split("marking", 1)[1], (name, code)


@pytest.mark.parametrize("sign", [1, -1])
def test_flags_pennants_mark_one_in_the_poles_direction(sign):
    # A 20-point pole over 10 bars, a flat 10-bar pause, then a close 5 above it.
    c = np.r_[np.full(10, 100.0), 100 + sign * np.linspace(0, 20, 11)[1:], np.full(10, 100 + sign * 20.0),
              100 + sign * (20 + np.arange(5.0, 10.0)), np.full(10, 100 + sign * 29.0)]
    marks = velmora.flags_pennants(c, c + 0.3, c - 0.3, c, None, None, None)
    assert np.nonzero(marks)[0].tolist() == [30] and marks[30] == sign
    assert f"{sign} breakout" in entry("flags_pennants") or f"{sign} breakdown" in entry("flags_pennants")


FIGURES = ("revenue cost_of_revenue gross_profit net_income eps total_assets current_assets current_liabilities "
           "total_liabilities total_debt shareholders_equity retained_earnings operating_income cost_and_expenses "
           "research_and_development_expenses operating_cash_flow capital_expenditure interest_expense "
           "shares_outstanding market_cap enterprise_value ebitda dividends_per_share cash_and_equivalents "
           "property_plant_equipment analyst_target_price rating dcf affo_per_share "
           "forward_annual_dividend_rate").split()


def rich_inputs():
    """{parameter: value}: twelve quarterly filings of one company with every
    figure set and growing, daily prices, on-chain and market samples."""
    filings = [filing(i, **{k: (10.0 + j) * (1.0 + 0.05 * i) for j, k in enumerate(FIGURES)}) for i in range(12)]
    for f in filings:
        f["data"]["capital_expenditure"] = 0.1 * f["data"]["operating_cash_flow"]
        f["data"]["current_liabilities"] = 0.5 * f["data"]["current_assets"]
    prices = [{"time": f["filing_date"] + d * 86400000.0, "open": 50.0, "high": 51.0, "low": 49.0,
               "close": 50.0 + d, "volume": 1.0} for f in filings for d in (0.0, 1.0)]
    on_chain = [{"metric": m, "time": 86400000.0 * i, "value": 100.0 + i + 50 * k}
                for i in range(10) for k, m in enumerate(("activeAddresses", "exchangeNetflow", "marketCap",
                                                          "transactionVolume", "stakedSupply", "totalSupply"))]
    markets = [{"market_id": "m", "time": float(i), "price": 0.4 + 0.02 * i, "volume": 1.0} for i in range(6)]
    reports = [{"symbol": "AAA", "date": 1.0, "eps_actual": 1.2, "eps_estimated": 1.0}]
    return {"fundamentals": filings, "prices": prices, "on_chain_data": on_chain, "prediction_data": markets,
            "reports": reports, "period": 4}


@pytest.mark.parametrize("name", [n for n in velmora.__all__ if n in velmora.get_factor_registry()["factors"]
                                  and n not in G.NO_POINTS])
def test_factor_results_are_points(name):
    text = entry(name)
    assert "list of points `{date, symbol, value}`" in text and "no points: an empty float64 array" in text
    params = [p for p, _ in G.parameters_of(velmora, name)]
    inputs = rich_inputs()
    if name != "analyst_rating_momentum":
        inputs.pop("period")  # its default of 90 filings is more than the fixture has
    points = getattr(velmora, name)(*[inputs[p] for p in params if p in inputs])
    assert isinstance(points, list) and points, name
    assert all(list(p) == ["date", "symbol", "value"] for p in points)
    symbolless = "`symbol` is `''`" in text
    assert all((p["symbol"] == "") == symbolless for p in points), name
    empty = getattr(velmora, name)(*[[dict(f, data={}) if "data" in f else f for f in inputs[p]][:1]
                                     if p == "fundamentals" else inputs[p] for p in params if p in inputs])
    if not isinstance(empty, list):
        assert empty.dtype == np.float64 and empty.shape == (0,)


def test_odds_momentum_points_carry_no_symbol():
    samples = [{"market_id": "m", "time": float(i), "price": 0.4 + 0.02 * i, "volume": 1.0} for i in range(6)]
    points = velmora.odds_momentum(samples, 2)
    assert [p["symbol"] for p in points] == [""] * 4 and [p["date"] for p in points] == [2.0, 3.0, 4.0, 5.0]
    assert "`symbol` is `''`" in entry("odds_momentum")


def test_cmo_is_the_chaikin_oscillator():
    bars = random_bars(1, 200)
    args = (bars["highs"], bars["lows"], bars["closes"], np.full(200, 1000.0) + np.arange(200.0))
    a, b = velmora.cmo(*args), velmora.chaikin_oscillator(*args)
    assert a.keys() == b.keys() and all(np.array_equal(a[k], b[k], equal_nan=True) for k in a)
    assert "alias of the Chaikin Oscillator" in entry("cmo")


def test_linear_regression_layout_and_empty_input():
    assert velmora.linear_regression([]).tolist() == [0.0, 0.0]
    assert velmora.linear_regression([0.0, 1.0, 1.0, 3.0, 2.0, 5.0]).tolist() == pytest.approx([2.0, 1.0])
    assert velmora.linear_regression([0.0, 1.0, 1.0, 3.0, 2.0, 5.0, 9.0]).tolist() == [0.0, 0.0]
    assert velmora.linear_regression([4.0, 1.0]).tolist() == [0.0, 0.0]
    text = entry("linear_regression")
    assert "`[x0, y0, x1, y1, ...]`" in text and "`linear_regression([])` included" in text


# ---------------------------------------------------------------------------
# Parameters a pattern's signature shows without a default.

MUST_GIVE = [n for n in velmora.__all__ if "Parameters to give by position (None: the default)" in entry(n)]
REQUIRED = [n for n in velmora.__all__ if "Parameters to give by position (a value is required" in entry(n)]


@pytest.mark.parametrize("name", REQUIRED)
def test_required_parameters_refuse_none(name):
    table = entry(name).split("(a value is required; None is refused)", 1)[1].split("\n\n", 2)[1]
    for line in table.splitlines():
        if line.startswith("| `"):
            key = line.split("`")[1]
            with pytest.raises(TypeError):
                call(name, **{key: None})


def test_elliott_wave_and_flags_pennants_state_every_parameter():
    assert {"elliott_wave", "flags_pennants"} <= set(MUST_GIVE)
    for name, count in (("elliott_wave", 6), ("flags_pennants", 3)):
        assert len(G.parameters_of(velmora, name)) == 4 + count
        table = entry(name).split("Parameters to give by position", 1)[1]
        assert len([line for line in table.splitlines() if line.startswith("| `")]) == count, name


@pytest.mark.parametrize("name", MUST_GIVE)
def test_must_give_parameters_take_none_as_the_stated_default(name):
    table = entry(name).split("Parameters to give by position (None: the default)", 1)[1].split("\n\n", 2)[1]
    rows = [[c.strip() for c in line.strip("|").split(" | ")] for line in table.splitlines()
            if line.startswith("| `")]
    bars = random_bars(3)
    bars["values"] = bars["closes"]
    params = [p for p, _ in G.parameters_of(velmora, name)]
    series = [bars[p] for p in params if p in bars]
    rest = [p for p in params if p not in bars]
    function = getattr(velmora, name)
    with_none = function(*series, *[None] * len(rest))
    assert sorted(r[0].strip("`") for r in rows) == sorted(rest)
    for cells in rows:
        key, kind, default, meaning = cells[0].strip("`"), cells[1], cells[2], cells[4]
        assert kind in ("integer", "number", "string") and meaning, key
        value = float(default) if kind == "number" else int(default) if kind == "integer" else default
        given = [value if p == key else None for p in rest]
        assert same_result(with_none, function(*series, *given)), key


def same_result(a, b):
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same_result(a[k], b[k]) for k in a)
    if isinstance(a, np.ndarray):
        return isinstance(b, np.ndarray) and a.dtype == b.dtype and np.array_equal(a, b, equal_nan=a.dtype.kind == "f")
    return a == b


# ---------------------------------------------------------------------------
# Accepted ranges: each stated bound is taken, the value just beyond it is
# refused with the stated message.

INT_RANGE = re.compile(r"^(-?\d+) to (-?\d+)")


def beyond(kind, value, side):
    if kind == "number":
        return math.nextafter(value, -math.inf if side == "low" else math.inf)
    return value - 1 if side == "low" else value + 1


def bounds_of(cell, kind):
    """[(side, bound value, the value just beyond, refusal)] of an accepted cell."""
    messages = dict((where, m) for m, where in re.findall(r'"([^"]*)" \(([^)]*)\)', cell))
    out = []
    if kind == "integer":
        found = INT_RANGE.match(cell)
        if not found:
            return []
        least, greatest = int(found[1]), int(found[2])
        for side, bound in (("low", least), ("high", greatest)):
            outside = beyond(kind, bound, side)
            said = next((m for where, m in messages.items()
                         if any(w.strip() in (str(outside), f"{outside} and more")
                                or w.strip().endswith(f" to {outside}") for w in where.split(","))), None)
            if said:
                out.append((side, bound, outside, said))
        return out
    for word, side in (("at least", "low"), ("above", "low"), ("at most", "high"), ("below", "high")):
        found = re.search(rf"(?:^|and ){word} (-?[\d.e+-]+)", cell.split(";")[0])
        if not found:
            continue
        number = float(found[1])
        inside, outside = ((number, beyond(kind, number, side)) if word.startswith("at ")
                           else (beyond(kind, number, "high" if side == "low" else "low"), number))
        said = next(iter(m for where, m in messages.items()
                         if ("below" if side == "low" else "above") in where), None)
        out.append((side, inside, outside, said))
    return out


def table_cells(text):
    for line in text.splitlines():
        if line.startswith("| `"):
            cells = [c.strip() for c in line.strip("|").split(" | ")]
            yield cells[0].strip("`"), cells[1], cells[3]


def range_cases():
    cases = []
    for name in velmora.__all__:
        text = entry(name)
        for part, how in (("Config keys", "config"), ("Positional parameters", "positional"),
                          ("Parameters to give by position", "positional")):
            if part not in text:
                continue
            section = text.split(part, 1)[1].split("\n\n", 2)[1]
            for key, kind, cell in table_cells(section):
                for side, inside, outside, said in bounds_of(cell, kind):
                    cases.append(pytest.param(("function", name, how), key, kind, inside, outside, said,
                                              id=f"{name}-{key}-{side}"))
    for strategy_id in TECHNICAL:
        for key, kind, cell in table_cells(strategy_entry(strategy_id)):
            for side, inside, outside, said in bounds_of(cell, kind):
                cases.append(pytest.param(("strategy", strategy_id, None), key, kind, inside, outside, said,
                                          id=f"{strategy_id}-{key}-{side}"))
    return cases


def caller(target, key, kind):
    what, name, how = target
    convert = float if kind == "number" else int
    if what == "strategy":
        data = G.probe_input(TECHNICAL[name]["reads"])
        base = G.pair_config(TECHNICAL[name], data)
        return lambda v: velmora.run_strategy(name, data, {**base, key: convert(v)})
    if how == "config":
        return lambda v: G.probe_call(velmora, name, config={key: convert(v)})
    return lambda v: G.probe_call(velmora, name, **{key: convert(v)})


@pytest.mark.parametrize("target, key, kind, inside, outside, said", range_cases())
def test_stated_bounds_are_the_ones_a_call_enforces(target, key, kind, inside, outside, said):
    run = caller(target, key, kind)
    assert ref_common.value_refusal(run, inside) is None
    assert said is not None and ref_common.value_refusal(run, outside) == said


def test_ranges_the_issue_names():
    rsi = dict((k, c) for k, _, c in table_cells(strategy_entry("rsi")))["period"]
    assert rsi.startswith("2 to 100; refused: ")
    rma = dict((k, c) for k, _, c in table_cells(entry("rolling_moving_average")))["period"]
    assert rma.count('"') == 2  # one refusal, the one a call gives


# ---------------------------------------------------------------------------
# Technical strategies: what they return and which series they read.

@pytest.mark.parametrize("strategy_id", sorted(TECHNICAL))
def test_strategies_return_one_int8_signal_per_bar(strategy_id):
    data = {k: v for k, v in G.series_probe(7).items() if k in TECHNICAL[strategy_id]["reads"]}
    signals = velmora.run_strategy(strategy_id, data, G.pair_config(TECHNICAL[strategy_id], data) or None)
    assert signals.dtype == np.int8 and len(signals) == G.PROBE_BARS
    assert set(np.unique(signals).tolist()) <= {-1, 0, 1}


LENGTH_ONLY = {i: re.search(r"Checked for length only: ([a-z, ]+) \(", strategy_entry(i)) for i in TECHNICAL}


def test_channels_and_wedges_read_opens_for_length_only():
    for strategy_id in ("channels_breakout", "wedge_breakout"):
        assert LENGTH_ONLY[strategy_id] and "opens" in LENGTH_ONLY[strategy_id][1], strategy_id


def partial(defaults):
    if not defaults:
        return {}
    key = sorted(defaults)[0]
    return {key: defaults[key]}


def differing_runs(strategy_id):
    """Whether None, {}, the published defaults and a config of one key at
    its default give different signals (a pair strategy, which needs its
    second closes in every config, without the run of None)."""
    data = {k: v for k, v in G.series_probe(2).items() if k in TECHNICAL[strategy_id]["reads"]}
    base = G.pair_config(TECHNICAL[strategy_id], data)
    defaults = {k: v for k, v in velmora.get_strategy_defaults()[strategy_id]["params"].items() if v is not None}
    runs = [velmora.run_strategy(strategy_id, data, config or None) if not base
            else velmora.run_strategy(strategy_id, data, {**config, **base})
            for config in ({}, defaults, partial(defaults))]
    if not base:
        runs.append(velmora.run_strategy(strategy_id, data, {}))
    return any(not np.array_equal(runs[0], r) for r in runs[1:])


def test_only_wma_confirmation_fills_a_partial_config_otherwise():
    differ = [i for i in sorted(TECHNICAL) if differing_runs(i)]
    assert differ == ["wma_confirmation"] and "wma_confirmation" in G.STRATEGY_NOTES
    data = {"closes": G.series_probe(2)["closes"]}
    run = lambda config: velmora.run_strategy("wma_confirmation", data, config).tolist()
    assert run(None) == run({"period": 14, "threshold": 0.02})
    assert run({}) == run({"period": 20}) == run({"period": 20, "threshold": 0.001})
    text = strategy_entry("wma_confirmation")
    assert "period 14 and threshold 0.02" in text and "period 20 and threshold 0.001" in text
    rows = {k: d for k, _, _, d in default_cells(text)}
    assert rows == {"period": "14 without a config; 20 in a config that leaves it out",
                    "threshold": "0.02 without a config; 0.001 in a config that leaves it out"}
    assert {k for (owner, k) in G.CONFIG_FILLS if owner == "wma_confirmation"} == set(rows)


def default_cells(text):
    """(key, kind, accepted, default) of the key table rows of an entry's text."""
    for line in text.splitlines():
        if line.startswith("| `"):
            cells = [c.strip() for c in line.strip("|").split(" | ")]
            yield cells[0].strip("`"), cells[1], cells[3], cells[2]


def test_top_quartile_fills_its_metrics_with_nothing_in_a_config():
    """A config that leaves `metrics` out, or sets it to None, runs with no
    names (every filing gives 1); no config runs the published four."""
    filings = [{"symbol": "A", "date": float(i), "filing_date": float(i), "period": "Q1",
                "data": {"revenue": -1.0, "net_income": 2.0 - 3 * (i % 2), "operating_cash_flow": -1.0, "eps": 1.0}}
               for i in range(6)]
    run = lambda config: velmora.top_quartile_strategy(filings, config).tolist()
    published = velmora.strategy_defaults("top_quartile_strategy")["params"]["metrics"]
    assert run(None) == run({"metrics": published}) == [1, 0, 1, 0, 1, 0]
    assert run({}) == run({"metrics": None}) == run({"metrics": []}) == [1] * 6
    cell = {k: d for k, _, _, d in default_cells(entry("top_quartile_strategy"))}["metrics"]
    assert cell == f"[{', '.join(published)}] without a config; [] in a config that leaves it out"
    assert G.CONFIG_FILLS[("top_quartile_strategy", "metrics")] == []


# ---------------------------------------------------------------------------
# Factors: the computed rules, by hand-made filings.

def filing(i, symbol="AAA", **data):
    date = 1.6e12 + 91.0 * 86400000.0 * i
    return {"symbol": symbol, "date": date, "filing_date": date + 7 * 86400000.0, "period": f"Q{i % 4 + 1}",
            "data": data}


def values(points):
    return [p["value"] for p in points]


def test_every_computed_rule_is_a_factor_in_its_entry():
    factors = velmora.get_factor_registry()["factors"]
    for name, rule in G.FACTOR_COMPUTED.items():
        assert name in factors and f"Computed: {rule.format(price=G.PRICE)}." in entry(name), name
        assert factors[name]["description"] in entry(name)  # the published text stays


@pytest.mark.parametrize("name, data, expected", [
    ("net_debt_to_ebitdar", {"total_debt": 100.0, "cash_and_equivalents": 20.0, "operating_income": 30.0,
                             "ebitda": 50.0}, (100 - 20) / (30 + 20)),
    ("net_debt_to_ebitdar", {"total_debt": 100.0, "operating_income": 30.0, "ebitda": 10.0}, 100 / 30),
    ("ebitdar", {"operating_income": 30.0, "ebitda": 50.0}, 50.0),
    ("ebitdar", {"operating_income": 30.0}, 30.0),
    ("return_on_invested_capital", {"net_income": 50.0, "dividends_per_share": 2.0, "shares_outstanding": 10.0,
                                    "total_liabilities": 100.0, "shareholders_equity": 200.0}, (50 - 20) / 300),
    ("altman_z_score", {"total_assets": 100.0, "net_income": 10.0, "revenue": 80.0, "market_cap": 90.0,
                        "total_liabilities": 60.0}, 3.3 * 0.1 + 0.999 * 0.8 + 0.6 * 1.5 + 0.4),
    ("magic_formula", {"eps": 2.0, "market_cap": 400.0, "shares_outstanding": 10.0, "net_income": 30.0,
                       "total_assets": 200.0, "total_liabilities": 100.0}, 2 / 40 + 30 / 150),
    ("quality_of_earnings_index", {"net_income": 10.0, "operating_cash_flow": 8.0, "total_assets": 100.0,
                                   "revenue": 50.0, "gross_profit": 20.0, "current_assets": 30.0,
                                   "current_liabilities": 20.0},
     0.4 * (1 - 0.02) + 0.3 * 0.8 + 0.2 * 0.4 + 0.1 * 0.25),
])
def test_single_filing_rules(name, data, expected):
    assert values(getattr(velmora, name)([filing(0, **data)])) == [pytest.approx(expected)]


def test_growth_rules_count_filings_not_years():
    filings = [filing(i, revenue=100.0 * 1.1 ** i, eps=1.0 + i, shares_outstanding=10.0) for i in range(7)]
    assert values(velmora.revenue_growth_cagr(filings, 2)) == pytest.approx([1.1 - 1] * 5)
    assert values(velmora.five_y_revenue_growth_per_share(filings)) == pytest.approx([1.1 - 1] * 2)
    years = (filings[-1]["filing_date"] - filings[0]["filing_date"]) / (365.25 * 86400000.0)
    assert values(velmora.eps_growth_10_year(filings)) == pytest.approx([7.0 ** (1 / years) - 1])


def test_dividend_history_needs_no_forty_filings():
    paid = [filing(i, dividends_per_share=0.5) for i in range(6)]
    assert values(velmora.dividend_positive_10_years(paid)) == [1.0]
    missed = [filing(0, dividends_per_share=0.0)] + [filing(i, dividends_per_share=0.5) for i in range(1, 41)]
    assert values(velmora.dividend_positive_10_years(missed)) == [1.0]
    assert values(velmora.dividend_positive_10_years(missed[:40])) == [0.0]


def test_priced_factors_take_the_first_close_at_or_after_filing():
    f = filing(0, eps=2.0, dividends_per_share=1.0)
    bars = [{"time": f["filing_date"] + d, "open": 1.0, "high": 1.0, "low": 1.0, "close": c, "volume": 1.0}
            for d, c in ((-5.0, 10.0), (0.0, 40.0), (9.0, 80.0))]
    assert values(velmora.price_to_earnings([f], bars)) == [20.0]
    assert values(velmora.dividend_yield([f], bars)) == [0.025]


def test_strategy_metadata_and_defaults_keys():
    assert set(velmora.strategy_metadata("value_strategy")) == {"id", "name", "category", "description",
                                                               "default_timeframes"}
    assert set(velmora.strategy_defaults("value_strategy")) == {"params", "optimization_bounds"}
    assert "`default_timeframes`" in entry("strategy_metadata")
    assert "`optimization_bounds`" in entry("strategy_defaults")


def test_registry_results_are_as_stated():
    one = {"strategies": velmora.get_strategy_by_id("rsi"), "factors": velmora.get_factor_by_id("wacc"),
           "indicators": velmora.get_indicator_by_id("rsi")}
    for kind, registry in (("strategies", velmora.get_strategy_registry()), ("factors", velmora.get_factor_registry()),
                           ("indicators", velmora.get_indicator_registry())):
        assert list(registry) == [kind]
        for descriptor in registry[kind].values():
            assert set(descriptor) == set(one[kind]), kind
    defaults = velmora.get_strategy_defaults()
    assert sorted(defaults) == sorted(TECHNICAL)
    assert all(set(d) == {"params", "optimization_bounds"} for d in defaults.values())
    for name, listed in (("get_all_categories", velmora.get_all_categories()),
                         ("get_all_factor_categories", velmora.get_all_factor_categories()),
                         ("get_all_indicator_categories", velmora.get_all_indicator_categories())):
        assert listed == sorted(listed) and "sorted" in entry(name)
    assert all(set(d) == set(one["strategies"]) for d in velmora.get_strategies_by_category("trend"))


@pytest.mark.parametrize("kind, singular", [("strategies", "strategy"), ("factors", "factor"),
                                            ("indicators", "indicator")])
def test_lookups_of_what_is_not_there(kind, singular):
    by_category = velmora.__dict__[f"get_{kind}_by_category"]("no such category")
    assert isinstance(by_category, np.ndarray) and by_category.dtype == np.float64 and by_category.size == 0
    assert "An unknown category gives an empty float64 array (not a list)." in entry(f"get_{kind}_by_category")
    assert velmora.__dict__[f"get_{singular}_by_id"]("no such id") is None
    assert "An unknown id gives None." in entry(f"get_{singular}_by_id")


def test_peak_indices_ascend():
    closes = random_bars(4)["closes"]
    for name in ("find_peaks", "find_troughs"):
        found = getattr(velmora, name)(closes, 2)
        assert found.dtype == np.uint32 and len(found) > 3 and (np.diff(found.astype(np.int64)) > 0).all()
        assert "uint32 array of bar indices, ascending" in entry(name)


def test_squeeze_breakouts_are_a_list_or_an_array_of_nan():
    assert G.KEY_KINDS[("ttm_squeeze", "breakout")] in entry("ttm_squeeze")
    rng = np.random.default_rng(0)
    calm_then_wild = 100 + np.cumsum(rng.normal(0, 1, 400) * np.r_[np.full(200, 0.1), np.full(200, 3.0)])
    h, lo = calm_then_wild + rng.uniform(0.1, 1, 400), calm_then_wild - rng.uniform(0.1, 1, 400)
    breakouts = velmora.ttm_squeeze(h, lo, calm_then_wild, None, None, None)["breakout"]
    assert isinstance(breakouts, list) and len(breakouts) == 400 and set(breakouts) == {None, "up", "down"}
    flat = np.full(60, 100.0)
    none = velmora.ttm_squeeze(flat + 1, flat - 1, flat, None, None, None)["breakout"]
    assert isinstance(none, np.ndarray) and none.dtype == np.float64 and np.isnan(none).all()


def test_year_over_year_growth_compares_the_same_period_label_a_year_back():
    # Quarterly filings 91 days apart: a Q label recurs 364 days later.
    filings = [filing(i, eps=1.0 + i, revenue=100.0 + 10 * i) for i in range(9)]
    points = sorted(velmora.epsgrowth(filings), key=lambda p: p["date"])
    assert values(points) == pytest.approx([4 / (1.0 + i) for i in range(5)])
    skipped = [f for i, f in enumerate(filings) if i != 4]  # Q1 of year two missing: Q1 of year three is 728 days on
    assert len(velmora.epsgrowth(skipped)) == 3


LENGTH_ONLY_SERIES = re.compile(r"^Checked for length only: ((?:`\w+`(?:, )?)+)(?:, except with ([^(]*))? \(any series of "
                                r"that length gives the same (\w+)(; each other value of the boolean and string keys "
                                r"tried, one at a time)?\)\.$", re.M)


@pytest.mark.parametrize("name", [n for n in velmora.__all__ if LENGTH_ONLY_SERIES.search(entry(n))])
def test_series_checked_for_length_only_change_nothing(name):
    named = re.findall(r"`(\w+)`", LENGTH_ONLY_SERIES.search(entry(name))[1])
    params = [p for p, _ in G.parameters_of(velmora, name)]
    fn = getattr(velmora, name)
    if IDS.get(name) in G.PATTERN_CODES:
        # Random walks, and drawn patterns where the walks mark nothing.
        bars = [random_bars(seed, 500) for seed in (31, 32, 33, 34)] + [b for _, b in G.ref_effects.pattern_fixtures()]
        inputs = [{p: b.get(p) for p in params} for b in bars]
    else:
        inputs = [G.with_probe(G.varied_probe(seed, 200), lambda: (call(name), dict(G._PROBE["last"]))[1])
                  for seed in (31, 32)]
    line = LENGTH_ONLY_SERIES.search(entry(name))
    # The other values of the mode keys: those named after "except with"
    # read the series; with every other one they are checked for length only.
    keys = G.ref_effects.keys_of(velmora, name)
    excepted = {(m[1], text or flag == "true") for m in re.finditer(r"`(\w+)` ([^`]*)", line[2] or "")
                for text, flag in re.findall(r'"([^"]*)"|\b(true|false)\b', m[2])}
    contexts = [None] + G.ref_effects.mode_contexts(keys, None)
    assert excepted <= set(contexts)
    for context in contexts:
        said, read = 0, False
        for args in inputs:
            args = G.ref_effects.with_mode(velmora, name, args, context)
            base = fn(*args.values())
            said += G._says_something(base)
            rng = np.random.default_rng(len(args[named[0]]))
            for p in named:
                assert p in params and isinstance(args[p], np.ndarray), p
                shuffled = {**args, p: rng.permutation(args[p]) * 1.01}
                kept = G._same_result(base, fn(*shuffled.values()))
                assert kept or context in excepted, (name, p, context)
                read = read or not kept
        assert said, ("no input gives a result to compare", context)
        assert read == (context in excepted), context
    # Each series not named is read: some input changes the result with it.
    for p in params:
        if p in named or not isinstance(inputs[0][p], np.ndarray):
            continue
        assert any(not G._same_result(fn(*a.values()), fn(*{**a, p: a[p][::-1].copy()}.values()))
                   for a in inputs), (name, p)


def test_head_and_shoulders_reads_highs_and_lows_only():
    line = LENGTH_ONLY_SERIES.search(entry("head_and_shoulders"))
    assert line and re.findall(r"`(\w+)`", line[1]) == ["opens", "closes"]
    bars = random_bars(1, 600)
    hs = lambda closes: velmora.head_and_shoulders(bars["opens"], bars["highs"], bars["lows"], closes,
                                                   None, None, None)
    assert (hs(bars["closes"]) != 0).any()
    assert np.array_equal(hs(bars["closes"]), hs(np.full(600, 1.0)))


EVENT_START = re.compile(r"NaN before the first bar whose `(\w+)` is not 0( \(a NaN counts as not 0\))?, values "
                         r"from that bar on")


@pytest.mark.parametrize("name", [n for n in velmora.__all__ if EVENT_START.search(entry(n))])
def test_starts_stated_at_a_first_event_move_with_it(name):
    param, nan = EVENT_START.search(entry(name)).groups()
    args = G.with_probe(THIRD, lambda: (call(name), dict(G._PROBE["last"]))[1])
    fn = getattr(velmora, name)
    for k in (3, 17, 60):
        for value, holds in ((2.0, True), (math.nan, nan is not None)):
            events = np.array(args[param], dtype=float)
            events[:k] = 0.0
            events[k] = value
            result = fn(*{**args, param: events}.values())
            assert np.isnan(result[:k]).all(), (k, value)
            assert (not np.isnan(result[k])) == holds, (k, value)


def test_value_when_starts_at_its_first_true_condition():
    source = np.arange(1.0, 101.0)
    condition = np.zeros(100)
    condition[50] = 1.0
    assert np.isnan(velmora.value_when(condition, source)[:50]).all()
    assert velmora.value_when(condition, source)[50:].tolist() == [51.0] * 50
    # A NaN condition counts as true.
    got = velmora.value_when(np.array([np.nan, 0, 1, 0, 0.0]), np.array([1.0, 2, 3, 4, 5]))
    assert got.tolist() == [1.0, 1.0, 3.0, 3.0, 3.0]
    assert EVENT_START.search(entry("value_when"))[2]


FIRST_OUTSIZED = re.compile(r"The value at bar (\d+) (?:\(([^)]*)\) )?takes in bar 0's move as measured from a "
                            r"price of 0")


@pytest.mark.parametrize("name", [n for n in velmora.__all__ if FIRST_OUTSIZED.search(entry(n))])
def test_first_values_stated_to_take_a_move_from_0(name):
    k = int(FIRST_OUTSIZED.search(entry(name))[1])
    fn = getattr(velmora, name)
    for seed in (41, 42):
        args = G.with_probe(G.varied_probe(seed, 200), lambda: (call(name), dict(G._PROBE["last"]))[1])
        values = fn(*args.values())
        assert np.isnan(values[:k]).all() and abs(values[k]) > 3 * np.nanmax(np.abs(values[k + 1:]))
        raised = {p: v + 500.0 for p, v in args.items() if p in ("highs", "lows", "closes", "opens", "values")}
        moved = fn(*{**args, **raised}.values())
        assert moved[k] != values[k]
        np.testing.assert_allclose(moved[k + 1:], values[k + 1:], rtol=1e-9)


def test_ease_of_movement_first_value_as_the_user_saw_it():
    rng = np.random.default_rng(1)
    n = 600
    c = 100 + np.cumsum(rng.normal(0, 1, n))
    h = c + rng.uniform(0.1, 1, n)
    lo = c - rng.uniform(0.1, 1, n)
    rng.uniform(0, 1, n)  # the opens of the setup the values were reported on
    v = rng.uniform(1e5, 1e6, n)
    got = velmora.ease_of_movement(h, lo, v)
    assert np.isnan(got[12]) and got[13] > 100 * np.abs(got[14:]).max() / 10
    assert FIRST_OUTSIZED.search(entry("emv"))


def test_volume_profile_bins_and_levels_on_the_edges():
    bars = random_bars(3, 300)
    h, lo = bars["highs"], bars["lows"]
    v = np.random.default_rng(3).uniform(1e3, 1e4, 300)
    for bins in (None, 7, 120):
        got = velmora.volume_profile(h, lo, v, bins)
        assert len(got["price_levels"]) == len(got["volumes"]) == (bins or 50)
    # Highs and lows all one price: a single bin holding every volume.
    flat = velmora.volume_profile(np.full(9, 5.0), np.full(9, 5.0), np.arange(9.0), None)
    assert flat["price_levels"].tolist() == [5.0] and flat["volumes"].tolist() == [36.0]
    # No bin above 0: the point of control is the lowest level.
    none = velmora.volume_profile(h, lo, np.zeros(300), None)
    assert none["point_of_control"] == none["price_levels"][0]
    some = velmora.volume_profile(h, lo, v, None)
    assert some["point_of_control"] == some["price_levels"][int(np.argmax(some["volumes"]))]
    said = dict((k, (kind, meaning)) for k, kind, meaning in stated_keys(entry("volume_profile")))
    assert said["price_levels"][0] == said["volumes"][0] == (
        "float64 array of `bins` values, 50 by default; 1 value where every high and low is one same price")
    assert "else the lowest level" in said["point_of_control"][1]


def longer_lists():
    """THIRD with longer lists of filings and factor points than the probe's."""
    data = G.varied_probe(9, 150)
    filings = rich_inputs()["fundamentals"]
    scores = [{"symbol": "AAA", "date": float(i), "value": 5.0 + i % 7} for i in range(150)]
    data["arguments"].update({"points": filings, "fundamentals": filings, "factors": scores[:30],
                              **{k: scores for k in ("value_factors", "quality_factors", "momentum_factors")}})
    return data


AS_LONG_AS = re.compile(r"^Returns: (?:float64|int8|bool) array, as long as `([a-z_]+)`", re.M)


@pytest.mark.parametrize("name", [n for n in velmora.__all__ if AS_LONG_AS.search(entry(n))])
def test_stated_lengths_hold_on_longer_input(name):
    parameter = AS_LONG_AS.search(entry(name))[1]
    data = longer_lists()
    result, used = G.with_probe(data, lambda: (call(name), dict(G._PROBE["last"])))
    assert len(result) == len(used[parameter]), (name, parameter)


def test_zig_zag_deviation_is_a_fraction():
    x = np.array([100.0, 103.0, 101.0, 106.0, 100.0, 110.0, 104.0, 104.5, 111.0])
    assert velmora.zig_zag_filter(x, 0.05).tolist() == [100, 100, 100, 106, 100, 110, 104, 104, 111]
    assert velmora.zig_zag_filter(x, 0.02).tolist() == [100, 103, 103, 106, 100, 110, 104, 104, 111]
    for deviation in (1.0, 2.0, 5.0):
        assert (velmora.zig_zag_filter(x, deviation) == 100.0).all()
    assert "is a fraction of the last swing point, not a percentage: 0.05 asks for moves of 5 %" in entry(
        "zig_zag_filter")


@pytest.mark.parametrize("periods, level, scale", [(None, 100.0, 0.02), (12, 3.0, 0.001), (1, 4000.0, 0.08)])
def test_annualized_volatility_reads_prices(periods, level, scale):
    prices = level * np.exp(np.cumsum(np.random.default_rng(11).normal(0.0, scale, 120)))
    changes = np.diff(np.log(prices))
    expected = [0.0, 0.0] + [np.std(changes[:i], ddof=1) for i in range(2, 120)]
    got = velmora.annualized_volatility(prices, periods)
    np.testing.assert_allclose(got, np.array(expected) * math.sqrt(periods or 252), rtol=1e-9)
    # A price that is not a finite number above 0 makes it and every later value 0.
    for bad in (0.0, -2.0, math.nan, math.inf):
        spoiled = prices.copy()
        spoiled[60] = bad
        after = velmora.annualized_volatility(spoiled, periods)
        assert after[:60].tolist() == got[:60].tolist() and (after[60:] == 0.0).all()
    assert "`returns` is read as prices p: the value at bar i is the sample standard deviation (ddof 1) of the log " \
           "changes" in entry("annualized_volatility")


@pytest.mark.parametrize("name", ["ichimoku", "ichimoku_cloud"])
def test_ichimoku_spans_run_medium_bars_past_the_input(name):
    c = np.linspace(100.0, 120.0, 80)
    for medium in (1, 10, 26, 100):
        lines = getattr(velmora, name)(c + 1, c - 1, c, {"medium": medium})
        assert {k: len(v) for k, v in lines.items()} == {"kijun": 80, "lagging_span": 80, "ssa": 80 + medium,
                                                        "ssb": 80 + medium, "tenkan": 80}
    assert "`ssa` and `ssb` hold `medium` values more than the input series" in entry(name)


def test_only_the_stated_keys_take_another_value_in_a_config():
    """A fundamental, blended or portfolio strategy given `{}` runs as with
    no config, but for the keys CONFIG_FILLS names (on inputs where it
    signals at its defaults, with the input's other seeds)."""
    import ref_fundamental as F

    differ = set()
    for name in [n for n in velmora.__all__ if n.endswith("_strategy") and n != "run_strategy"]:
        for seed in (7, 8):
            inputs = F.probe_inputs(velmora, name, seed)
            base = F._run(velmora, name, inputs, None)
            if F.signals(base) and not F._same(base, F._run(velmora, name, inputs, {})):
                differ.add(name)
    assert differ == {owner for owner, _ in G.CONFIG_FILLS if owner in velmora.__all__} == {"top_quartile_strategy"}


LENGTH = re.compile(r'^Empty input (?:is refused: (\w+) "([^"]*)"|gives an empty (\w+) array)\.'
                    r'((?: An empty `\w+` alone [^.]*\.)*)$', re.M)
ALONE = re.compile(r'An empty `(\w+)` alone (?:is refused: (\w+) "([^"]*)"|(gives no points))')


@pytest.mark.parametrize("name", [n for n in velmora.__all__ if "\nEmpty input " in entry(n)])
def test_stated_input_lengths_hold_on_another_input(name):
    """The empty-input statements, on another input than the generator's (a
    random walk of 150 bars)."""
    said = LENGTH.search(entry(name))
    assert said, name

    def run(n):
        def call():
            args = {**G.RESULT_PROBE_ARGS.get(name, {})}
            G.probe_call(velmora, name, **args)
            args.update(G.cut_inputs(dict(G._PROBE["last"]), n))
            return G.probe_call(velmora, name, **args)
        return G.with_probe(THIRD, call)

    if said[1]:
        with pytest.raises((TypeError, ValueError)) as e:
            run(0)
        assert type(e.value).__name__ == said[1] and str(e.value) == said[2]
    else:
        assert str(run(0).dtype) == said[3] and len(run(0)) == 0
    for p, kind, message, nothing in ALONE.findall(said[4]):
        def alone():
            args = {**G.RESULT_PROBE_ARGS.get(name, {})}
            G.probe_call(velmora, name, **args)
            args[p] = G.cut_inputs(dict(G._PROBE["last"]), 0)[p]
            return G.probe_call(velmora, name, **args)
        if nothing:
            assert len(G.with_probe(THIRD, alone)) == 0
        else:
            with pytest.raises((TypeError, ValueError)) as e:
                G.with_probe(THIRD, alone)
            assert type(e.value).__name__ == kind and str(e.value) == message


def zero_cases():
    cases = []
    for name in [n for n in velmora.__all__ if n in velmora.get_indicator_registry()["indicators"]]:
        text = entry(name)
        for part, how in (("Config keys", "config"), ("Positional parameters", "positional"),
                          ("Parameters to give by position", "positional")):
            if part in text:
                section = text.split(part, 1)[1].split("\n\n", 2)[1]
                cases += [pytest.param(name, how, key, cell, id=f"{name}-{key}")
                          for key, kind, cell in table_cells(section)
                          if kind == "integer" and cell.startswith("0 to ")]
    return cases


@pytest.mark.parametrize("name, how, key, cell", zero_cases())
def test_zero_is_said_to_give_nan_where_it_does(name, how, key, cell):
    run = caller(("function", name, how), key, "integer")
    result = G.with_probe(THIRD, lambda: run(0))
    lines = [v for v in (result.values() if isinstance(result, dict) else [result])
             if isinstance(v, np.ndarray) and v.dtype == np.float64 and v.size]
    said = re.search(r"\b0(?:,| and| gives)[^;]*? NaN at every bar(?:;|$)", cell)
    assert bool(said) == (bool(lines) and all(np.isnan(v).all() for v in lines))


@pytest.mark.parametrize("period, weighs", [(0, False), (1, False), (2, True), (59, True), (60, False)])
def test_risk_parity_period_counts_returns(period, weighs):
    rng = np.random.default_rng(2)
    rows = [list(100.0 * c_exp(np.cumsum(rng.normal(0.0, s, 60)))) for s in (0.01, 0.02, 0.03)]
    weights = velmora.risk_parity_strategy(rows, {"volatilityPeriod": period})
    assert (weights.sum() > 0.99) == weighs and (not weights.any()) != weighs
    assert "it needs period + 1 prices and a period of 2 or more, else every weight is 0" in entry(
        "risk_parity_strategy")


@pytest.mark.parametrize("name", ["pivot_points", "fibonacci_pivot_points", "camarilla_pivot_points"])
def test_pivot_level_meanings_are_their_formulas(name):
    """Each level's meaning, read as a formula of high, low, close and the
    pivot, gives the level (to rounding)."""
    for high, low, close in ((110.0, 90.0, 95.0), (52.5, 47.25, 51.0), (3.0, 1.0, 1.5)):
        levels = getattr(velmora, name)(high, low, close)
        for key, meaning in G.RESULT_KEYS[name].items():
            formula = "close" if meaning == "The close itself" else meaning.replace(" x ", " * ")
            expected = eval(formula, {}, {"high": high, "low": low, "close": close, "pivot": levels["pivot"]})
            assert levels[key] == pytest.approx(expected, rel=1e-12), (key, meaning)
            assert f"`{key}` (float): {meaning}" in entry(name)


def test_aroon_lines_count_the_bars_the_extreme_keeps_its_value():
    h = np.arange(20.0, 0.0, -1.0)
    assert velmora.aroon(h, h - 0.5, {"period": 3})["up"][:5].tolist() == pytest.approx([100, 200 / 3, 100 / 3, 100, 100])
    flat = np.full(12, 5.0)
    assert velmora.aroon(flat, flat - 1, {"period": 5})["up"][:8].tolist() == pytest.approx(
        [100, 80, 60, 40, 20, 0, -20, -40])
    assert "kept its value" in entry("aroon") and "below 0 once" in entry("aroon")


def test_projection_oscillator_leaves_0_to_100_outside_the_bands():
    bars = random_bars(4)
    po = velmora.projection_oscillator(bars["highs"], bars["lows"], bars["closes"])["po_result"]
    assert np.nanmin(po) < 0 and np.nanmax(po) > 100
    assert "beyond them outside the bands" in entry("projection_oscillator")


def test_tmo_duration_grows_by_50_over_period_to_100():
    closes = 100 + np.cumsum(np.random.default_rng(2).normal(0, 1, 400))
    bars = {"highs": closes + 0.5, "lows": closes - 0.5, "closes": closes}
    for period in (10, 20):
        duration = velmora.tmo(bars["highs"], bars["lows"], bars["closes"], {"period": period})["duration"]
        size = np.abs(duration[period - 1:])
        grows = np.diff(size)
        moving = grows[(grows > 0) & (size[1:] < 100)]  # a crossing sets it back to 0
        assert moving.size > 50 and np.allclose(moving, 50 / period)
        rising = np.r_[np.full(30, 100.0), np.linspace(100.0, 200.0, 200)]  # one crossing, then above
        held = velmora.tmo(rising + 0.5, rising - 0.5, rising, {"period": period})["duration"]
        assert np.nanmax(held) == 100 and (held[-50:] == 100).all()
    assert "x 50 / period, at most 100" in entry("tarsel_momentum_oscillator")


def test_squeeze_ends_without_a_direction():
    rng = np.random.default_rng(0)
    closes = 100 + np.cumsum(rng.normal(0, 1, 500))
    h, lo = closes + rng.uniform(0.1, 1, 500), closes - rng.uniform(0.1, 1, 500)
    result = velmora.ttm_squeeze(h, lo, closes, None, None, None)
    squeeze = np.asarray(result["in_squeeze"])
    ends = np.flatnonzero(squeeze[:-1] & ~squeeze[1:]) + 1
    directions = [result["breakout"][i] for i in ends] if isinstance(result["breakout"], list) else []
    assert None in directions and {"up", "down"} & set(directions)
    marked = [i for i, d in enumerate(result["breakout"]) if d is not None] if directions else []
    assert set(marked) <= set(ends)
    assert "None; None on every other bar" in entry("ttm_squeeze")


def test_strategies_without_bounds_give_an_empty_array():
    names = [n for n in velmora.__all__ if n.endswith("_strategy") and n != "run_strategy"]
    published = [velmora.strategy_defaults(n)["optimization_bounds"] for n in names]
    published += [d["optimization_bounds"] for d in velmora.get_strategy_defaults().values()]
    empty = [b for b in published if isinstance(b, np.ndarray)]
    assert empty and all(b.dtype == np.float64 and b.size == 0 for b in empty)
    assert all(isinstance(b, list) and b for b in published if not isinstance(b, np.ndarray))
    assert "an empty float64 array, not a list, for a strategy without bounds" in entry("strategy_defaults")


def test_trend_intensity_is_the_clamped_volatility_ratio():
    rng = np.random.default_rng(5)
    for calm in (1.0, 1.5, 3.0, 0.2):
        closes = 100 * c_exp(np.cumsum(rng.normal(0, 0.01, 200) * np.r_[np.ones(150), np.full(50, calm)]))
        bars = [{"open": x, "high": x, "low": x, "close": x} for x in closes.tolist()]
        returns, trailing = np.diff(closes) / closes[:-1], np.diff(closes[-50:]) / closes[-50:-1]
        expected = min(max((trailing.std() / returns.std() - 0.1) / 2.9, 0.0), 1.0)
        assert velmora.classify_market_trend(bars)["intensity"] == pytest.approx(expected, rel=1e-9)
    assert "(deviation of the trailing returns / deviation of all returns - 0.1) / 2.9" in entry(
        "classify_market_trend")


@pytest.mark.parametrize("period", [5, 10])
def test_super_trend_direction_is_the_close_against_the_line(period):
    bars = random_bars(5)
    result = velmora.super_trend(bars["highs"], bars["lows"], bars["closes"], period)
    direction, line = result["direction"], result["super_trend"]
    assert (direction[:period - 1] == 0).all()
    assert np.array_equal(direction[period - 1:], np.where(bars["closes"][period - 1:] > line[period - 1:], 1, -1))
    assert "0 before bar period - 1" in entry("super_trend")


# "0 and 1 give 0 at every bar", "1 gives NaN at every bar in `level`", "0
# gives no points": the integers within the accepted range at which a
# result holds no values.
EMPTY_SAID = re.compile(r"; ((?:\d+, )*\d+(?: and \d+| to \d+)?) gives? ((?:(?:NaN at every bar|0 at every bar|no points|None "
                        r"as every point's value)(?: in (?:`\w+`(?:, )?)+)?(?: and )?)+)(?=;|$)")
EMPTY_STATES = {"NaN at every bar": "NaN", "0 at every bar": "0", "no points": "no points",
                "None as every point's value": "None"}


def rows_of_kind(wanted, parts=(("Config keys", "config"), ("Positional parameters", "positional"),
                                  ("Parameters to give by position", "positional"))):
    """pytest params (function, "config" or "positional", key, accepted
    cell) of every table row of type `wanted`."""
    cases = []
    for name in velmora.__all__:
        text = entry(name)
        for part, how in parts:
            if part in text:
                section = text.split(part, 1)[1].split("\n\n", 2)[1]
                cases += [pytest.param(name, how, key, cell, id=f"{name}-{key}")
                          for key, kind, cell in table_cells(section) if kind == wanted]
    return cases


def integer_rows():
    return rows_of_kind("integer")


@pytest.mark.parametrize("name, how, key, cell", integer_rows())
def test_integers_giving_no_values_are_stated(name, how, key, cell):
    def run(value):
        given = {} if value is None else {"config": {key: value}} if how == "config" else {key: value}
        return G.empty_states(G.probe_call(velmora, name, **{**G.RESULT_PROBE_ARGS.get(name, {}), **given}))

    stated = {}
    for values, what in EMPTY_SAID.findall(cell):
        for piece in re.findall(r"(NaN at every bar|0 at every bar|no points|None as every point's value)"
                                r"((?: in (?:`\w+`(?:, )?)+)?)", what):
            keys = re.findall(r"`(\w+)`", piece[1]) or [None]
            run_of = re.fullmatch(r"(\d+) to (\d+)", values)
            listed = range(int(run_of[1]), int(run_of[2]) + 1) if run_of else map(int, re.findall(r"\d+", values))
            for v in listed:
                stated[v] = {**stated.get(v, {}), **{k: EMPTY_STATES[piece[0]] for k in keys}}
    bounds = re.match(r"(-?\d+) to (-?\d+)", cell)
    if not bounds:
        assert not stated
        return
    least, greatest = int(bounds[1]), int(bounds[2])
    for value in sorted({v for v in (least, 0, 1) if least <= v <= greatest}):
        for data in (THIRD, G.varied_probe(10, 400)):
            try:
                base, got = G.with_probe(data, lambda: (run(None), run(value)))
            except (TypeError, ValueError):
                assert value not in stated
                continue
            said = stated.get(value, {})
            whole = set(said) == {None}
            for part, state in base.items():
                if state is not None:
                    continue  # no values at the default: nothing to conclude
                expected = said.get(None if whole else part)
                if expected:
                    assert got.get(part) == expected, (value, part)
                elif got.get(part):
                    # Not stated: some other input gives values there.
                    assert any(G.with_probe(probe(), lambda: run(value)).get(part, "") is None
                               for probe in G.EMPTY_PROBES), (value, part)


def text_rows():
    return rows_of_kind("string", (("Config keys", "config"), ("Positional parameters", "positional")))


@pytest.mark.parametrize("name, how, key, cell", text_rows())
def test_string_keys_say_what_any_other_text_does(name, how, key, cell):
    def run(value):
        given = {"config": {key: value}} if how == "config" else {key: value}
        try:
            return [G.with_probe(d, lambda: G.probe_call(velmora, name, **given))
                    for d in (THIRD, G.varied_probe(12, 300))]
        except (TypeError, ValueError) as e:
            return f"{type(e).__name__} \"{e}\""

    def same(a, b):
        return a == b if isinstance(a, str) or isinstance(b, str) else all(map(G._same_result, a, b))

    other = run("some other text")
    if cell.startswith("any text gives the same result"):
        tried = re.findall(r'"([^"]*)"', cell)
        assert tried and all(same(run(v), other) for v in tried)
        assert all(G._says_something(r) for r in other)
        return
    said = re.match(r'(.*), (in any letter case|in that letter case); any other text(?: \(.*\))?: as "(\w+)"$', cell)
    assert said, cell
    named = re.findall(r'"(\w+)"', said[1])
    fallback = said[3]
    assert fallback in named and same(run(fallback), other)
    for v in named:
        if v != fallback:
            assert not same(run(v), other), v
            assert same(run(v.upper()), run(v) if said[2] == "in any letter case" else other), v


FED = re.compile(r"^Fed `(\w+)`'s result at its defaults \(its values: NaN before bar (\d+), values from bar \2 on\): "
                 r"(.*)\.$", re.M)


@pytest.mark.parametrize("name", [n for n in velmora.__all__ if FED.search(entry(n))])
def test_starts_stated_for_an_input_with_its_own_warm_up(name):
    producer, inner, keys = FED.search(entry(name)).groups()
    rng = np.random.default_rng(44)
    closes = 100.0 + np.cumsum(rng.normal(0.0, 1.0, 500))
    given = getattr(velmora, producer)(closes, None)
    assert all(np.isnan(v[:int(inner)]).all() and not np.isnan(v[int(inner)]) for v in given.values())
    result = getattr(velmora, name)(given, None)
    for key, k in re.findall(r"`(\w+)`: NaN before bar (\d+), values from bar \2 on", keys):
        assert np.isnan(result[key][:int(k)]).all() and not np.isnan(result[key][int(k)]), key
    # A later NaN in the bands: the width is NaN there alone, its EMA from there on.
    spoiled = {b: v.copy() for b, v in given.items()}
    spoiled["upper"][300] = math.nan
    later = getattr(velmora, name)(spoiled, None)
    assert np.isnan(later["width"][300]) and not np.isnan(later["width"][301])
    assert np.isnan(later["width_ema"][300:]).all()


def test_mass_index_sums_fewer_ratios_before_its_window_fills():
    highs = np.tile([11.0, 12.0], 30)
    index = velmora.mass_index(highs, highs - 1.0)  # a constant range: every ratio is 1
    assert np.isnan(index[:16]).all() and index[16:41].tolist() == pytest.approx(list(range(1, 25)) + [25.0])
    assert index[40:].tolist() == pytest.approx([25.0] * 20)
    assert "a constant ratio of 1 gives 1, 2, 3, ... there" in entry("mass_index")


@pytest.mark.parametrize("name", ["force_index", "fi"])
def test_force_index_takes_bar_0_as_close_times_volume(name):
    closes, volumes = np.array([10.0, 11.0, 10.5]), np.array([100.0, 200.0, 300.0])
    assert getattr(velmora, name)(closes, volumes, {"period": 1}).tolist() == pytest.approx([1000.0, 200.0, -150.0])
    assert getattr(velmora, name)(closes, volumes, {"period": 2})[1] == pytest.approx((1000.0 + 200.0) / 2)
    assert "as if the close before it were 0" in entry(name)


@pytest.mark.parametrize("period", [1, 4, 7])
def test_moving_sum_starts_with_partial_sums(period):
    values = np.arange(1.0, 21.0)
    expected = [values[max(0, i - period + 1):i + 1].sum() for i in range(20)]
    assert velmora.moving_sum(values, period).tolist() == pytest.approx(expected)
    assert "the sums of 1, 2, 3, ... values" in entry("moving_sum")


def _walk(seed, n=60):
    rng = np.random.default_rng(seed)
    c = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    return c + rng.uniform(0.1, 1.0, n), c - rng.uniform(0.1, 1.0, n), c, rng.uniform(500.0, 2000.0, n)


@pytest.mark.parametrize("name", ["variance", "rolling_variance"])
def test_variance_loses_precision_far_from_zero_as_noted(name):
    x = np.array([1e9, 1e9 + 1.0] * 10)
    got = getattr(velmora, name)(x)
    assert (got[13:] == -256.0).all() and x[:14].var() == 0.25
    assert "`[1e9, 1e9 + 1] x 10` gives -256 from bar 13, where the variance is 0.25" in entry(name)


def test_stochastic_flat_window_is_nan_as_noted():
    g = np.r_[np.ones(20), np.arange(10.0) + 2.0]
    got = velmora.stochastic_oscillator(g, g, g)
    k, d = got["k"], got["d"]
    # Windows of 14 bars ending at 13..19 are flat; the one ending at 20 is not.
    assert np.isnan(k[13:20]).all() and not np.isnan(k[20:]).any()
    assert np.isnan(d[:22]).all() and not np.isnan(d[22:]).any()
    assert "highest high equals its lowest low gives NaN in `k`" in entry("stochastic_oscillator")


@pytest.mark.parametrize("name", ["mfi", "money_flow_index"])
def test_money_flow_index_windows_as_noted(name):
    for seed in (3, 4):
        h, lo, c, v = _walk(seed)
        tp = (h + lo + c) / 3.0
        flow = tp * v
        rising = np.r_[True, tp[1:] >= tp[:-1]]
        falling = np.r_[False, tp[1:] < tp[:-1]]
        want = []
        for i in range(len(c)):
            window = slice(max(0, i - 13), i + 1)
            up, down = flow[window][rising[window]].sum(), flow[window][falling[window]].sum()
            want.append(0.0 if up == down == 0.0 else 100.0 if down == 0.0 else 100.0 - 100.0 / (1.0 + up / down))
        assert np.allclose(getattr(velmora, name)(h, lo, c, v), want, rtol=0.0, atol=1e-9)
    mfi = getattr(velmora, name)
    flat = np.full(30, 5.0)
    assert (mfi(flat, flat, flat, np.ones(30)) == 100.0).all()
    # Without volume there is no flow: 0, not 100, on a flat window too.
    assert (mfi(flat, flat, flat, np.zeros(30)) == 0.0).all()
    assert list(mfi(flat, flat, flat, np.r_[0.0, np.ones(29)])[:3]) == [0.0, 100.0, 100.0]
    stretch = np.r_[np.ones(10), np.zeros(20)]
    got = mfi(flat, flat, flat, stretch)
    assert (got[:23] == 100.0).all() and (got[23:] == 0.0).all()
    # A typical price equal to the one before counts its flow as rising.
    tp = np.array([10.0, 10.0, 9.0])
    assert np.allclose(mfi(tp, tp, tp, np.ones(3), {"period": 2}), [100.0, 100.0, 100.0 - 100.0 / (1.0 + 10.0 / 9.0)],
                       rtol=0.0, atol=1e-12)
    text = entry(name)
    assert "and so does that of a bar whose typical price equals the one before" in text
    assert "typical prices 10, 10, 9 at `period` 2, volumes 1, give 100, 100 and 52.63" in text
    assert "gives 100 where some volume in it is above 0, and 0 where every volume in it is 0" in text
    assert "a volume of 0 at bar 0 alone makes bar 0 0" in text
    assert "(a flat one included) gives 100." not in text


@pytest.mark.parametrize("name", ["vwap", "volume_weighted_average_price", "vwma", "anchored_vwap"])
def test_zero_volumes_as_noted(name):
    h, lo, c, _ = _walk(5, 40)
    volumes = np.r_[np.ones(10), np.zeros(30)]
    if name == "anchored_vwap":
        got = velmora.anchored_vwap(h, lo, c, np.r_[np.zeros(20), np.ones(20)])
        assert np.isnan(got[:20]).all() and not np.isnan(got[20:]).any()
        assert "every volume from the anchor bar on is 0 gives NaN" in entry(name)
        return
    got = velmora.vwma(c, volumes, 14) if name == "vwma" else getattr(velmora, name)(h, lo, c, volumes)
    # Windows of 14 bars from bar 10 + 13 on hold volumes of 0 only.
    assert (got[23:] == 0.0).all() and (got[:23] != 0.0).all()
    assert "A window whose volumes are all 0 gives 0, not NaN." in entry(name)


def test_owner_earnings_takes_capital_expenditure_with_its_sign():
    filings = [ref_common.probe_filing(i, operating_cash_flow=1200.0, capital_expenditure=x)
               for i, x in enumerate((200.0, -200.0))]
    assert [p["value"] for p in velmora.owner_earnings(filings)] == [1000.0, 1400.0]
    assert "reported as a negative number (an outflow), it is added" in entry("owner_earnings")


def test_free_cash_flow_margin_takes_capital_expenditure_with_its_sign():
    filings = [ref_common.probe_filing(i, revenue=1000.0, operating_cash_flow=150.0, capital_expenditure=x)
               for i, x in enumerate((-40.0, 40.0))]
    assert [p["value"] for p in velmora.free_cash_flow_margin(filings)] == [0.19, 0.11]
    assert "reported as a negative number (an outflow), it is added" in entry("free_cash_flow_margin")


def test_an_estimate_of_zero_gives_no_surprise_point():
    reports = [{"symbol": "ABC", "date": 1.6e12 + i * 1e10, "eps_actual": a, "eps_estimated": e}
               for i, (a, e) in enumerate(((0.3, 0.0), (1.1, 1.0), (0.3, -0.0), (1.1, -1.0)))]
    assert [p["date"] for p in velmora.earnings_surprise(reports)] == [1.61e12, 1.63e12]
    assert "`eps_estimated` is 0 gives no point" in entry("earnings_surprise")


def test_a_previous_eps_of_zero_gives_no_point():
    filings = [ref_common.probe_filing(i, eps=e) for i, e in enumerate((1.0, 0.0, 2.0, 3.0))]
    points = velmora.eps_growth_qo_q(filings)
    assert [p["value"] for p in points] == [-1.0, 0.5]
    assert [p["date"] for p in points] == [filings[1]["filing_date"], filings[3]["filing_date"]]
    assert "a filing whose previous eps is 0 gives no point" in entry("eps_growth_qo_q")


def _exact_cointegration(values1, values2, period, beta_period):
    """The z-scores in exact arithmetic: the hedge ratio regresses values1 on
    values2 over `beta_period` bars, the z-score takes the spreads of the
    last `period` bars that have one (at least two)."""
    v1, v2 = [Fraction(x) for x in values1], [Fraction(x) for x in values2]
    n = len(v1)
    spread = [None] * n
    for i in range(beta_period - 1, n):
        a, b = v1[i - beta_period + 1:i + 1], v2[i - beta_period + 1:i + 1]
        ma, mb = sum(a) / beta_period, sum(b) / beta_period
        beta = sum((x - ma) * (y - mb) for x, y in zip(a, b)) / sum((y - mb) ** 2 for y in b)
        spread[i] = v1[i] - beta * v2[i]
    out = [math.nan] * n
    for i in range(n):
        w = [s for s in spread[max(0, i - period + 1):i + 1] if s is not None]
        if spread[i] is not None and len(w) >= 2:
            mean = sum(w) / len(w)
            out[i] = float(spread[i] - mean) / math.sqrt(sum((s - mean) ** 2 for s in w) / (len(w) - 1))
    return out


def test_sums_of_products_lose_precision_far_from_zero_as_noted():
    """Each fixture gives the exact answer near 0 and the noted one once moved far from it."""
    base, other = np.array([0.0, 1, 2, 3]), np.array([0.0, 1, 3, 2])
    for name in ("correlation", "pearson_correlation"):
        assert getattr(velmora, name)(base, other, {"period": 4})[3] == pytest.approx(0.8)
        assert getattr(velmora, name)(1e8 + base, 1e8 + other, {"period": 4})[3] == 1.0
        assert "`1e8 + [0, 1, 2, 3]` against `1e8 + [0, 1, 3, 2]` with `period` 4 gives 1 at bar 3, where the " \
               "coefficient is 0.8" in entry(name)

    x = 1e9 + base
    assert velmora.linear_regression(np.c_[x - 1e9, 2 * (x - 1e9)].ravel()).tolist() == [2.0, 0.0]
    assert velmora.linear_regression(np.c_[x, 2 * x].ravel()).tolist() == [0.0, 2000000003.0]
    assert "x `1e9 + [0, 1, 2, 3]` on the line y = 2x gives `[0, 2000000003]`, where the slope is 2 and the " \
           "intercept 0" in entry("linear_regression")

    v1, v2 = [0, 1, 0, 2, 1, 3, 2], [0, 1, 1, 2, 2, 3, 4]
    config = {"period": 3, "betaPeriod": 3}
    near = velmora.cointegration(np.array(v1, float), np.array(v2, float), config)
    np.testing.assert_allclose(near, _exact_cointegration(v1, v2, 3, 3), rtol=1e-12)
    far1, far2 = [5 * 10 ** 7 + v for v in v1], [5 * 10 ** 7 + v for v in v2]
    exact = _exact_cointegration(far1, far2, 3, 3)
    assert np.round(exact[3:], 2).tolist() == [-0.71, -0.58, 0.0, 1.15]
    got = velmora.cointegration(np.array(far1, float), np.array(far2, float), config)
    assert np.isnan(got[:4]).all() and np.round(got[4:], 2).tolist() == [0.71, -0.71, 0.58]
    assert "gives NaN, 0.71, -0.71 and 0.58 at bars 3 to 6, where the z-scores are -0.71, -0.58, 0 and 1.15" \
        in entry("cointegration")


def test_magic_formula_counts_a_negative_part_as_it_is():
    def one(drop=(), **data):
        figures = {"revenue": 5000.0, "net_income": 500.0, "eps": 7.0, "shares_outstanding": 100.0,
                   "market_cap": 11000.0, "total_assets": 10000.0, "total_liabilities": 4000.0, **data}
        for k in drop:
            figures.pop(k)
        points = velmora.magic_formula([{"symbol": "A", "date": 1e12, "filing_date": 1e12 + 7.0, "period": "Q1",
                                         "data": figures}])
        return [p["value"] for p in points]
    assert one(net_income=-500.0) == [pytest.approx(7.0 / 110.0 - 500.0 / 8000.0)]  # a small loss keeps a point
    assert one(net_income=-1000.0) == []
    assert one(eps=-0.1) == [pytest.approx(-0.1 / 110.0 + 500.0 / 8000.0)]
    assert one(market_cap=-5.0) == [pytest.approx(500.0 / 8000.0)]  # price not above 0: that part is 0
    assert one(total_liabilities=40000.0) == [pytest.approx(7.0 / 110.0)]  # capital not above 0
    assert one(("total_liabilities",)) == [pytest.approx(7.0 / 110.0)]  # a figure absent: its part is 0
    assert "a negative eps or netIncome counts as it is" in entry("magic_formula")
    assert "whose `net_income` is negative" not in entry("magic_formula")


def test_anchored_vwap_before_and_past_its_anchor():
    h, lo, c, v = _walk(6, 50)
    got = velmora.anchored_vwap(h, lo, c, v, 10)
    assert np.isnan(got[:10]).all() and not np.isnan(got[10:]).any()
    for anchor in (50, 4294967295):
        assert np.isnan(velmora.anchored_vwap(h, lo, c, v, anchor)).all()
    assert "Bars before `anchor_index` are NaN, and an `anchor_index` at or past" in entry("anchored_vwap")


def test_risk_parity_refusals_as_noted():
    with pytest.raises(TypeError, match="^'ndarray' object is not an instance of 'ndarray'"):
        velmora.risk_parity_strategy([])
    with pytest.raises(ValueError, match="^setting an array element with a sequence"):
        velmora.risk_parity_strategy([[1.0, 2.0], [1.0]])
    assert "an empty list is refused with TypeError" in entry("risk_parity_strategy")


def test_event_driven_one_bar_average_is_the_close():
    day, t0 = 86400000.0, 1.7e12
    odds = [{"time": t0 - day, "price": 0.9, "market_id": "m1", "volume": 1000.0}]

    def bars(closes):
        return [{"time": t0 + i * day, "open": x, "high": x, "low": x, "close": x, "volume": 1.0}
                for i, x in enumerate(closes)]
    # (10.1 + 11.3) - 10.1 is not 11.3: a running sum would give the second
    # close a 1-bar average below it.
    assert (10.1 + 11.3) - 10.1 < 11.3
    assert velmora.event_driven_strategy(odds, bars([10.1, 11.3, 12.7, 13.9, 14.2]), {"smaPeriod": 1}).tolist() == \
        [0, 0, 0, 0, 0]
    walk = 100.0 * c_exp(np.cumsum(np.random.default_rng(3).normal(0.0, 0.02, 300)))
    assert velmora.event_driven_strategy(odds, bars(walk), {"smaPeriod": 1}).sum() == 0
    assert velmora.event_driven_strategy(odds, bars(walk), {"smaPeriod": 2}).sum() > 50
    assert "each close is its own 1-bar average, never above it: no bar signals" in entry("event_driven_strategy")


def test_parabolic_sar_negative_step_as_noted():
    highs = [10.0, 11, 12, 13, 12, 11]
    got = velmora.parabolic_sar(highs, [x - 1.0 for x in highs], [x - 0.5 for x in highs], {"step": -1.0})
    assert got["psar_result"].tolist() == [10.0, 9.0, 7.0, -3.0, -51.0, -243.0]
    rng = np.random.default_rng(0)
    c = 100.0 + np.cumsum(rng.normal(0.0, 1.0, 400))
    h, lo = c + rng.uniform(0.1, 1.5, 400), c - rng.uniform(0.1, 1.5, 400)
    assert np.isnan(velmora.parabolic_sar(h, lo, c, {"step": -1.0})["psar_result"]).any()
    assert not np.isnan(velmora.parabolic_sar(h, lo, c)["psar_result"]).any()
    assert "`step` -1 give stops 10, 9, 7, -3, -51, -243" in entry("parabolic_sar")
