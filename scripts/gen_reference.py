"""Writes docs/reference.md, the reference of every velmora module function.

Two sources, nothing else: the importable module and the declarations
program built beside it. The module gives the functions and their order
(`velmora.__all__`), each signature (`__text_signature__`), each function's
family and description (indicator registry, factor registry,
`strategy_metadata`) and the technical strategies (strategy registry). The
program `velmora_declarations` (tests/reference/declarations.cpp, built with
the C++ tests into the module's build tree) prints the field tables the
functions read: each configuration key and positional parameter with its
kind, default, zero check and meaning (declared beside the key: see
src/core/meanings.hpp), and the series each technical strategy reads. What
neither states is kept here: the warm-up formulas, the factors' point dates
and a few notes. tests/python/test_reference.py checks these statements,
the stated defaults and refusals, and that every key has a meaning; of the
meanings it checks those that say a key has no effect (or only lengthens the
data required), not the wording of the others. The output depends on
nothing else (no date, no path, no version of the machine), so the same
build always gives the same text; tests/python/test_reference.py checks
that the committed file matches.

    PYTHONPATH=build/release python3 scripts/gen_reference.py            # write
    PYTHONPATH=build/release python3 scripts/gen_reference.py --check    # compare only

The program is looked for next to the imported module (`--declarations`
names another).
"""
import argparse
import json
import math
import subprocess
import sys
from pathlib import Path

REFERENCE = Path(__file__).resolve().parent.parent / "docs" / "reference.md"
REGENERATE = "PYTHONPATH=<build dir> python3 scripts/gen_reference.py"
PROGRAM = "velmora_declarations"

# What the functions that no registry describes do: the strategy run, the
# registry queries and the strategy metadata lookups.
FRAME_NOTES = {
    "strategy_metadata": "Metadata record (id, name, category, description, default timeframes) of a "
                         "fundamental, blended or portfolio strategy, by its Python function name.",
    "strategy_defaults": "Default parameters (`params`) and optimisation bounds (`optimization_bounds`) "
                         "of a fundamental, blended or portfolio strategy, by its Python function name.",
    "run_strategy": "Runs a technical strategy, chosen by id, on a dict of bar series; returns int8 "
                    "signals, one per bar (1 buy, -1 sell, 0 none).",
    "get_strategy_registry": "Every technical strategy's descriptor, as `{\"strategies\": {id: descriptor}}`.",
    "get_strategy_by_id": "One technical strategy's descriptor.",
    "get_strategies_by_category": "The descriptors of the technical strategies of one category, as a list.",
    "get_all_categories": "The categories of the technical strategies, sorted.",
    "get_strategy_defaults": "Default parameters and optimisation bounds of every technical strategy, "
                             "keyed by id.",
    "get_factor_registry": "Every factor's descriptor, as `{\"factors\": {id: descriptor}}`.",
    "get_factor_by_id": "One factor's descriptor.",
    "get_factors_by_category": "The descriptors of the factors of one category, as a list.",
    "get_all_factor_categories": "The factor categories, sorted.",
    "get_indicator_registry": "Every indicator's descriptor, as `{\"indicators\": {id: descriptor}}`.",
    "get_indicator_by_id": "One indicator's descriptor.",
    "get_indicators_by_category": "The descriptors of the indicators of one category, as a list.",
    "get_all_indicator_categories": "The indicator categories, sorted.",
}


# What stands beside a function's description where the registries say
# less than a reader needs; each statement is checked against the module by
# tests/python/test_reference.py.
NOTES = {
    "piotroski_f_score": "The score counts six tests, so it runs from 0 to 6, while `piotroski_strategy` "
                         "buys at `fScoreThreshold` or more ({piotroski_threshold} by default): fed these "
                         "scores, it never buys at its default.",
    "piotroski_strategy": "Gives 1 for each factor point whose value is at least `fScoreThreshold` "
                          "({piotroski_threshold} by default), else 0. `piotroski_f_score` scores 0 to 6, so "
                          "its points never reach the default.",
    "historical_volatility_vs_beta": "A placeholder: it reads and checks the filings (an empty list is "
                                     "refused) and returns no points (an empty float64 array).",
    "run_strategy": "`config` takes the keys of the chosen strategy (see the technical strategies below); "
                    "unset keys take their defaults.",
    "calculate_indicator_warmup": "Answers `{{\"warmup_period\": n}}`. The name is matched after lower-casing; "
                                  "`params` holds the indicator's parameters under camelCase keys, and a "
                                  "parameter that is not a non-negative integer, or is absent, takes its default. "
                                  "An unknown indicator gives 2 x `period` (14 when absent).",
}

# The factors whose points carry the period `date` of their filing; every
# other factor over filings dates its points by the `filing_date`.
PERIOD_DATED_FACTORS = ("altman_z_score", "magic_formula", "piotroski_f_score", "revenue_seasonality")
NO_POINTS = ("historical_volatility_vs_beta",)

# What each warm-up calculator's number is: the bars an indicator's value
# needs to settle (not the index of its first value), by this formula of the
# arguments (its text, and the same as a function the tests check the module
# against). Every result is capped at 4294967295.
WARMUP_FORMULAS = {
    "calculate_rsi_warmup": ("3 x period", lambda p: 3 * p),
    "calculate_ema_warmup": ("2 x period", lambda p: 2 * p),
    "calculate_macd_warmup": ("max(2 x slow_period, fast_period + 2 x signal_period)",
                              lambda f, s, g: max(2 * s, f + 2 * g)),
    "calculate_stochastic_warmup": ("2 x k_period + d_period", lambda k, d: 2 * k + d),
    "calculate_williams_rwarmup": ("2 x period + 1", lambda p: 2 * p + 1),
    "calculate_ichimoku_warmup": ("2 x max(short, medium, long)", lambda a, b, c: 2 * max(a, b, c)),
    "calculate_adx_warmup": ("3 x period", lambda p: 3 * p),
    "calculate_supertrend_warmup": ("ceil(2.5 x period)", lambda p: math.ceil(2.5 * p)),
    "calculate_chaikin_oscillator_warmup": ("max(fast_period + 2, 2 x slow_period) + 5",
                                            lambda f, s: max(f + 2, 2 * s) + 5),
    "calculate_vwap_warmup": ("ceil(1.5 x period)", lambda p: math.ceil(1.5 * p)),
    "calculate_obv_warmup": ("ceil(1.5 x period)", lambda p: math.ceil(1.5 * p)),
    "calculate_accumulation_distribution_warmup": ("15", lambda: 15),
    "calculate_kst_warmup": ("max(max(roc1, roc2, roc3, roc4) + max(sma1, sma2, sma3, sma4), signal_period)",
                             lambda r1, r2, r3, r4, s1, s2, s3, s4, g:
                             max(max(r1, r2, r3, r4) + max(s1, s2, s3, s4), g)),
    "calculate_mfi_warmup": ("ceil(1.5 x period)", lambda p: math.ceil(1.5 * p)),
    "calculate_keltner_channel_warmup": ("ceil(2.5 x period)", lambda p: math.ceil(2.5 * p)),
    "calculate_projection_oscillator_warmup": ("ceil(1.5 x (period + smooth))", lambda p, s: math.ceil(1.5 * (p + s))),
    "calculate_chandelier_exit_warmup": ("ceil(2.5 x period)", lambda p: math.ceil(2.5 * p)),
    "calculate_parabolic_sar_warmup": ("50", lambda: 50),
    "calculate_bollinger_bands_warmup": ("ceil(1.5 x period)", lambda p: math.ceil(1.5 * p)),
    "calculate_atr_warmup": ("ceil(2.5 x period)", lambda p: math.ceil(2.5 * p)),
    "calculate_alma_warmup": ("period", lambda p: p),
    "calculate_hma_warmup": ("period", lambda p: p),
    "calculate_wma_warmup": ("period", lambda p: p),
    "calculate_linreg_warmup": ("period", lambda p: p),
    "calculate_mad_warmup": ("period", lambda p: p),
    "calculate_variance_warmup": ("period", lambda p: p),
    "calculate_correlation_warmup": ("period", lambda p: p),
    "calculate_percent_rank_warmup": ("period", lambda p: p),
    "calculate_break_of_structure_warmup": ("2 x lookaround + 5", lambda n: 2 * n + 5),
    "calculate_power_of_three_warmup": ("accumulation_period + manipulation_bars + 5", lambda a, m: a + m + 5),
}

# Defaults that depend on the input, where the parameter table states a
# single value: the default the computation takes, as a rule.
DEFAULT_RULES = {
    ("classify_market_trend", "trailing_period_length"):
        "floor(n / 4) for n bars when that is 11 or more, else 10",
}

KIND_TEXT = {
    "u32": "integer",
    "i32": "integer",
    "f64": "number",
    "bool": "boolean",
    "text": "string",
    "f64_list": "list of numbers",
    "text_list": "list of strings",
}
U32_MAX = 4294967295
I32_MIN, I32_MAX = -2147483648, 2147483647


def cell(text):
    """Text made safe for one markdown table cell."""
    return " ".join(str(text).split()).replace("|", "\\|")


def value_text(value):
    """A default parameter value, written the same way on every run."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if value is None:
        return "null"
    if isinstance(value, float):
        return repr(value) if math.isfinite(value) else str(value)
    if isinstance(value, (int, str)):
        return str(value)
    if hasattr(value, "tolist"):  # an empty array stands for an empty list
        return value_text(value.tolist())
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(value_text(v) for v in value) + "]"
    if isinstance(value, dict):
        return "{" + ", ".join(f"{k}: {value_text(value[k])}" for k in sorted(value)) + "}"
    return str(value)


def snake_key(key):
    """The snake_case name of a camelCase key ("kPeriod" -> "k_period")."""
    return "".join("_" + c.lower() if c.isupper() else c for c in key)


def default_text(row):
    """A row's default as the reference writes it; "none" where it declares none."""
    value = row.get("default")
    if value is None:
        return "none"
    if row["kind"] == "f64" and isinstance(value, int) and not isinstance(value, bool):
        value = float(value)
    return value_text(value)


def range_text(row, name):
    """The values the reader takes for a row, the zero refusal, and what the
    run refuses far out of range."""
    kind = row["kind"]
    text = ""
    if kind == "u32":
        text = f"0 to {U32_MAX}"
        if row.get("positive"):
            text = f"1 to {U32_MAX}; 0 is refused: \"{name} must be greater than zero\""
    elif kind == "i32":
        text = f"{I32_MIN} to {I32_MAX}"
    if row.get("refused"):
        run = "; ".join(f"\"{m}\"" for m in row["refused"])
        text = f"{text}; refused: {run}" if text else f"refused: {run}"
    return text


# ---------------------------------------------------------------------------
# The declarations program.

def program_path(module):
    return Path(module.__file__).resolve().parent / PROGRAM


def load_declarations(module, program=None):
    """The declarations document the program beside `module` prints."""
    program = Path(program) if program else program_path(module)
    if not program.exists():
        raise FileNotFoundError(f"{program} not found: build the module with -DVELMORA_BUILD_TESTS=ON")
    out = subprocess.run([str(program)], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def parameters_of(module, name):
    """[(parameter name, may be omitted)] from the function's signature text."""
    text = getattr(getattr(module, name), "__text_signature__", None) or "()"
    inner = text.strip()[1:-1].strip()
    out = []
    for part in filter(None, (p.strip() for p in inner.split(","))):
        out.append((part.split("=")[0].strip(), part.endswith("=None")))
    return out


def with_meaning(rows):
    """The rows, each described by the meaning the declarations give its key."""
    return [dict(r, description=r.get("meaning", "")) for r in rows]


def function_tables(declarations):
    """{function name: {"config": [row] | None, "positional": {parameter: row}}}."""
    out = {}
    for entry in declarations["indicators"]:
        for name in entry["names"]:
            config = with_meaning(entry["config"]["fields"]) if entry["config"] else None
            positional = {snake_key(r["key"]): r for r in with_meaning(entry["params"] or [])}
            out[name] = {"config": config, "positional": positional}
    for entry in declarations["fundamental_strategies"]:
        out[entry["function"]] = {"config": with_meaning(entry["fields"]), "positional": {}}
    for entry in declarations["positional"]:
        table = out.setdefault(entry["function"], {"config": None, "positional": {}})
        table["positional"].update({r["key"]: r for r in with_meaning(entry["params"])})
    return out


def piotroski_threshold(declarations):
    for entry in declarations["fundamental_strategies"]:
        if entry["function"] == "piotroski_strategy":
            return next(default_text(r) for r in entry["fields"] if r["key"] == "fScoreThreshold")
    raise KeyError("piotroski_strategy")


# ---------------------------------------------------------------------------
# The text.

def signature(module, name):
    function = getattr(module, name)
    text = getattr(function, "__text_signature__", None)
    if text is None:
        doc = (function.__doc__ or "").strip().splitlines()
        return doc[0] if doc and doc[0].startswith(name + "(") else f"{name}(...)"
    return name + text


def first_paragraph(doc):
    return " ".join((doc or "").strip().split("\n\n")[0].split())


def classify(module):
    """(section title, [(name, description)]) in the order of `__all__`."""
    indicators = module.get_indicator_registry()["indicators"]
    factors = module.get_factor_registry()["factors"]
    sections = {}
    order = []

    def add(title, name, description):
        if title not in sections:
            sections[title] = []
            order.append(title)
        sections[title].append((name, description))

    for name in module.__all__:
        doc = first_paragraph(getattr(module, name).__doc__)
        if name.startswith("calculate_") and name.endswith("warmup"):
            add("Warm-up calculators", name, doc or "Warm-up length of the indicator")
        elif name in indicators:
            entry = indicators[name]
            add(f"Indicators: {entry['category']}", name, f"{entry['name']}. {entry['description']}")
        elif name in factors:
            entry = factors[name]
            prices = " Takes price records too." if entry.get("needs_prices") else ""
            add(f"Factors: {entry['category']}", name, f"{entry['name']}. {entry['description']}{prices}")
        elif name in FRAME_NOTES:
            title = "Technical strategy run and registry queries"
            if name.startswith("strategy_"):
                title = "Strategy metadata"
            add(title, name, FRAME_NOTES[name])
        else:
            try:
                entry = module.strategy_metadata(name)
            except (ValueError, TypeError):
                add("Other functions", name, doc)
                continue
            title = ("Blended and portfolio strategies" if entry["category"] == "velmora"
                     else f"{entry['category'].capitalize()} strategies")
            add(title, name, f"{entry['name']}. {entry['description']}")
    return [(title, sections[title]) for title in order]


def anchor(title):
    kept = "".join(c for c in title.lower() if c.isalnum() or c in " -_")
    return kept.replace(" ", "-")


def key_table(rows, header, name_of):
    lines = [f"| {header} | type | default | accepted | meaning |", "|---|---|---|---|---|"]
    for row in rows:
        name = name_of(row)
        lines.append(f"| `{row['key'] if header == 'config key' else name}` | {KIND_TEXT[row['kind']]} | "
                     f"{cell(default_text(row))} | {cell(range_text(row, snake_key(row['key'])))} | "
                     f"{cell(row.get('description') or '')} |")
    return lines


def function_block(module, name, description, tables, notes):
    lines = [f"### `{signature(module, name)}`", "", description.rstrip(".") + ".", ""]
    extra = []
    if name in WARMUP_FORMULAS:
        extra.append(f"The number is the bars the indicator's value needs to settle: "
                     f"{WARMUP_FORMULAS[name][0]}, capped at {U32_MAX}. It is not the index of the "
                     f"indicator's first value, which may come earlier.")
    if name in notes:
        extra.append(notes[name])
    non_finite = non_finite_text(non_finite_policy(module, name))
    if non_finite:
        extra.append(non_finite)
    if extra:
        lines += [" ".join(extra), ""]
    table = tables.get(name)
    omitted = [p for p, optional in parameters_of(module, name) if optional and p != "config"]
    positional = [dict(table["positional"][p], key=p) for p in omitted if table and p in table["positional"]]
    for row in positional:
        if (name, row["key"]) in DEFAULT_RULES:
            row["default"] = DEFAULT_RULES[(name, row["key"])]
        row["refused"] = refusal_of(lambda v: probe_call(module, name, **{row["key"]: v}), row)
    if positional:
        lines += ["Positional parameters (None or omitted: the default):", ""]
        lines += key_table(positional, "parameter", lambda r: r["key"])
        lines.append("")
    if table and table["config"]:
        config = [dict(r, refused=refusal_of(lambda v: probe_call(module, name, config={r["key"]: v}), r))
                  for r in table["config"]]
        lines += ["Config keys (None or absent: the default):", ""]
        lines += key_table(config, "config key", lambda r: r["key"])
        lines.append("")
    return lines


def factor_dates(module, name):
    factors = module.get_factor_registry()["factors"]
    if name not in factors:
        return None
    if name in NO_POINTS:
        return None
    if name in PERIOD_DATED_FACTORS:
        return "Each point is dated by the filing's period `date`."
    params = [p for p, _ in parameters_of(module, name)]
    if params and params[0] == "fundamentals":
        return "Each point is dated by the filing's `filing_date`."
    return None


# ---------------------------------------------------------------------------
# Probes: module functions called on small fixed inputs (no randomness), one
# valid argument per parameter name.

def probe_filing(i, **data):
    """A filing of company AAA, period `date` i thousand, filed 7 later."""
    base = {"revenue": 100.0 + i, "net_income": 10.0 + i % 3, "total_assets": 500.0, "total_liabilities": 200.0 - i,
            "operating_cash_flow": 12.0 + i % 5, "eps": 1.0 + 0.1 * i, "market_cap": 1000.0 + 10 * i,
            "shares_outstanding": 100.0, "total_equity": 300.0 + i}
    base.update(data)
    return {"symbol": "AAA", "date": 1000.0 * i, "filing_date": 1000.0 * i + 7.0, "period": f"Q{i % 4 + 1}",
            "data": base}


def probe_data():
    """{"series", "bars", "matrix", "arguments": {parameter name: value}}."""
    import numpy as np
    n = 80
    series = np.array([100.0 + 10.0 * math.sin(i / 7.0) + 0.05 * i for i in range(n)])
    bars = [{"time": float(i), "open": v, "high": v + 1.0, "low": v - 1.0, "close": v, "volume": 1000.0}
            for i, v in enumerate(series.tolist())]
    scores = [{"symbol": "AAA", "date": 0.0, "value": 1.0}]
    arguments = {
        **{name: series for name in ("values", "closes", "closings", "opens", "values1", "values2", "source")},
        "highs": series + 1.0,
        "lows": series - 1.0,
        "volumes": np.full(n, 1000.0),
        "condition": (np.arange(n) % 3 == 0).astype(float),
        "returns": np.diff(np.log(series)),
        "bb": {"upper": series + 2.0, "middle": series, "lower": series - 2.0},
        "config": None,
        "market_data": bars,
        "points": [probe_filing(i) for i in range(4)],
        "fundamentals": [probe_filing(i) for i in range(4)],
        "factors": scores,
        "value_factors": scores,
        "quality_factors": scores,
        "momentum_factors": scores,
        "on_chain_data": [{"metric": "activeAddresses", "time": 86400000.0 * i, "value": 100.0 + i}
                          for i in range(40)],
        "prediction_data": [{"market_id": "m", "time": float(i), "price": 0.5 + 0.01 * i, "volume": 1.0}
                            for i in range(10)],
    }
    return {"series": series, "bars": bars, "matrix": [[v, v * 1.01] for v in series.tolist()],
            "arguments": arguments}


_PROBE = {}


def probe_call(module, name, **given):
    """The function called with one valid argument per parameter (`given`
    overriding by name, None for the other optional ones); a list of bars or
    a matrix where a series is not what a parameter takes."""
    if not _PROBE:
        _PROBE.update(probe_data())
    params = parameters_of(module, name)
    series = _PROBE["series"]
    args = {p: given[p] if p in given else None if optional else _PROBE["arguments"].get(p, series)
            for p, optional in params}
    forms = {p: [_PROBE["bars"], _PROBE["matrix"], series, 3, 0.05] for p, _ in params if p not in given}
    culprit = None
    while True:
        try:
            result = getattr(module, name)(*args.values())
            _PROBE["last"] = dict(args)
            return result
        except (TypeError, ValueError) as e:
            # The refusal names the parameter, or is a conversion failure of
            # the form just tried.
            text = " ".join([str(e), *getattr(e, "__notes__", [])])
            named = next((p for p in forms if f"'{p}'" in text or f"invalid {p}" in text), None)
            culprit = named or (culprit if isinstance(e, TypeError) else None)
            if culprit is None or not forms[culprit]:
                raise
            args[culprit] = forms[culprit].pop(0)


# Bars every probe of a technical strategy runs on: long enough for every
# strategy's defaults.
PROBE_BARS = 400


def probe_input(reads):
    closes = [100.0 + 10.0 * math.sin(i / 7.0) + 0.05 * i for i in range(PROBE_BARS)]
    series = {"closes": closes, "opens": [c + 0.3 for c in closes], "highs": [c + 1.5 for c in closes],
              "lows": [c - 1.5 for c in closes], "volumes": [1000.0 + (i * 37) % 101 for i in range(PROBE_BARS)],
              "timestamps": [60000.0 * i for i in range(PROBE_BARS)]}
    import numpy
    return {name: numpy.array(series[name]) for name in reads}


EXTREMES = {"u32": (U32_MAX, 0), "i32": (I32_MAX, I32_MIN), "f64": (1e12, -1e12)}


def refusal_of(call, row):
    """The refusals `call(value)` answers for the extremes of the row's kind
    that are refusals of the value (not of the input's length, say), in
    order, without the zero refusal the row declares."""
    declared = f"{snake_key(row['key'])} must be greater than zero" if row.get("positive") else None
    messages = []
    for value in EXTREMES.get(row["kind"], ()):
        try:
            call(value)
        except ValueError as e:
            text = str(e)
            if (("must be" in text or "out of range" in text) and "secondCloses" not in text
                    and "data points" not in text and text != declared and text not in messages):
                messages.append(text)
        except (TypeError, OverflowError, MemoryError):
            pass
    return messages


NON_FINITE = "Input contains a non-finite value (NaN or Infinity)"


def non_finite_policy(module, name):
    """{"nan": refused, "inf": refused} for an indicator function: whether a
    call refuses the value at the middle of any one of its input series (the
    array parameters of a valid call), with the module's non-finite
    message; None for a function that takes no such series."""
    import numpy as np
    if name not in module.get_indicator_registry()["indicators"]:
        return None
    try:
        probe_call(module, name)
    except (TypeError, ValueError):
        return None  # no valid call to compare with
    def spoiled(value, bad):
        values = np.array(value, dtype=float)
        values[len(values) // 2] = bad
        return values

    # Each series as (parameter, key of a dict of series or None).
    used = _PROBE["last"]
    series = [(p, None) for p, v in used.items() if isinstance(v, np.ndarray) and v.ndim == 1 and p != "condition"]
    series += [(p, k) for p, v in used.items() if isinstance(v, dict)
               for k, line in v.items() if isinstance(line, np.ndarray) and line.ndim == 1]
    if not series:
        return None
    policy = {}
    for label, bad in (("nan", math.nan), ("inf", math.inf)):
        refused = False
        for p, key in series:
            value = spoiled(used[p], bad) if key is None else {**used[p], key: spoiled(used[p][key], bad)}
            try:
                probe_call(module, name, **{p: value})
            except (TypeError, ValueError) as e:
                refused = refused or str(e) == NON_FINITE
        policy[label] = refused
    return policy


def non_finite_text(policy):
    if policy is None:
        return None
    if policy["nan"] and policy["inf"]:
        return f"NaN or infinity in an input series is refused: ValueError \"{NON_FINITE}\"."
    if not policy["nan"] and not policy["inf"]:
        return "NaN and infinity in an input series are accepted and carried as the formula carries them."
    taken, refused = ("NaN", "infinity") if policy["inf"] else ("infinity", "NaN")
    return f"{taken} in an input series is accepted; {refused} is refused: ValueError \"{NON_FINITE}\"."


def runtime_refusals(module, entry):
    """{key: [message]}: what the strategy's run says of a number far out of
    any sensible range (the largest and the smallest value of the key's kind,
    each alone, over PROBE_BARS bars), where it refuses the value itself."""
    data = probe_input(entry["reads"])
    out = {}
    for row in entry["fields"]:
        messages = refusal_of(lambda v: module.run_strategy(entry["id"], data, {row["key"]: v}), row)
        if messages:
            out[row["key"]] = messages
    return out


def render(module, declarations):
    sections = classify(module)
    strategies = module.get_strategy_registry()["strategies"]
    tables = function_tables(declarations)
    threshold = piotroski_threshold(declarations)
    notes = {k: v.format(piotroski_threshold=threshold) for k, v in NOTES.items()}
    for title, rows in sections:
        for name, _ in rows:
            dated = factor_dates(module, name)
            if dated:
                notes[name] = dated + (" " + notes[name] if name in notes else "")
    technical = {entry["id"]: entry for entry in declarations["technical_strategies"]}
    total = len(module.__all__)
    lines = [
        "# velmora function reference",
        "",
        f"Generated from the module and the declarations the module is built from, by "
        f"`scripts/gen_reference.py`; do not edit by hand (regenerate with `{REGENERATE}`).",
        "",
        f"The module has {total} functions, listed here in the order of `velmora.__all__` within "
        "each family. A signature shows the parameter names; pass arguments by position. A parameter "
        "written `=None` may be omitted or None: it then takes the default its table gives. `config` "
        "is a dict (None: every key at its default); its keys are camelCase and may be written in "
        "snake_case as well; a key the function does not know is refused. \"accepted\" gives the values "
        "the reader takes for an integer (others are refused) and the zero refusal where one is "
        "declared, and then the refusal a call answers for a value far out of range (the largest and the "
        "smallest of the key's kind, given alone, on a small valid input; a technical strategy over 400 bars), "
        "where it refuses that value; other values may be refused too. A default of none means the "
        "key stays unset unless given, and the function then applies its own rule (a pattern's "
        "own ratio, say). Descriptions come from the module's registries (indicator registry, factor registry, "
        "`strategy_metadata`). The technical strategies, run by id through `run_strategy`, are listed "
        "after the functions.",
        "",
        "## Contents",
        "",
    ]
    for title, rows in sections:
        lines.append(f"- [{title}](#{anchor(title)}) ({len(rows)})")
    tech = "Technical strategies (run_strategy ids)"
    lines.append(f"- [{tech}](#{anchor(tech)}) ({len(strategies)})")
    lines.append("")
    for title, rows in sections:
        lines += [f"## {title}", ""]
        for name, description in rows:
            lines += function_block(module, name, description, tables, notes)
    lines += [
        f"## {tech}",
        "",
        "`run_strategy(id, input, config=None)` with one of these ids. Each strategy reads the closes "
        "and the other series of `input` its entry names; `config` overrides its defaults key by key. "
        "A series a strategy reads besides the closes may be left out of `input`: the closes then "
        "stand in for it. The pair strategies (those with the key `secondCloses`) take the second "
        "series in `config`: left at its default, the empty list, it is refused unless the closes are "
        "empty too (\"secondCloses must have the same length as closes\").",
        "",
    ]
    by_category = {}
    for strategy_id in sorted(strategies):
        by_category.setdefault(strategies[strategy_id]["category"], []).append(strategy_id)
    for category in sorted(by_category):
        lines += [f"### {category}", ""]
        for strategy_id in by_category[category]:
            entry = strategies[strategy_id]
            reads = ", ".join(technical[strategy_id]["reads"])
            lines += [f"#### `{strategy_id}`", "",
                      f"{cell(entry['name'])}. {cell(entry['description']).rstrip('.')}. Reads: {reads}.", ""]
            fields = with_meaning(technical[strategy_id]["fields"])
            refusals = runtime_refusals(module, technical[strategy_id])
            fields = [dict(r, refused=refusals.get(r["key"], [])) for r in fields]
            if fields:
                lines += key_table(fields, "config key", lambda r: r["key"])
                lines.append("")
    return "\n".join(lines).rstrip("\n") + "\n"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="fail if the committed file differs")
    parser.add_argument("--output", type=Path, default=REFERENCE)
    parser.add_argument("--declarations", type=Path, default=None,
                        help=f"the {PROGRAM} program (default: beside the imported module)")
    args = parser.parse_args(argv)
    import velmora

    text = render(velmora, load_declarations(velmora, args.declarations))
    if args.check:
        current = args.output.read_text(encoding="utf-8") if args.output.exists() else ""
        if current != text:
            print(f"{args.output} is stale; regenerate with: {REGENERATE}", file=sys.stderr)
            return 1
        return 0
    args.output.parent.mkdir(parents=True, exist_ok=True)
    args.output.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
