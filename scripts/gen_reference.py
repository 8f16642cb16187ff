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
a call shows is found by calling it: the kind of each result and where its
values start, the range of values a key takes and the refusals beyond it,
the series a technical strategy only checks for length. What neither states
is kept here, beside what it supplements: the warm-up formulas, the
factors' point dates and computed rules, the meaning of each key of a dict
result, a pattern's codes and a few notes. tests/python/test_reference.py
and tests/python/test_reference_results.py check these statements against
the module, the stated defaults, ranges and refusals, and that every key
has a meaning; of the meanings they check those that say a key has no
effect (or only lengthens the data required), not the wording of the
others. The output depends on nothing else (no date, no path, no version of
the machine), so the same build always gives the same text;
tests/python/test_reference.py checks that the committed file matches. Nor
does it depend on the processor: the measuring inputs are built from
operations whose last bits no SIMD code path changes (ref_common's
element-wise functions of the C library, not NumPy's vectorised exp, log,
sin, cos and power; sums in a fixed order, not BLAS), which
tests/python/test_reference_inputs.py holds against plain-Python twins.

    PYTHONPATH=build/release python3 scripts/gen_reference.py            # write
    PYTHONPATH=build/release python3 scripts/gen_reference.py --check    # compare only

The program is looked for next to the imported module (`--declarations`
names another).
"""
import argparse
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import causality  # noqa: E402  (the cut test, shared with tests/python/test_causality.py)
import ref_edges  # noqa: E402  (what a key's edge values give: an empty result, every bar, 0 as 1, measured)
import ref_effects  # noqa: E402  (what each parameter of a function changes, measured)
import ref_lengths  # noqa: E402  (what a function gives on inputs shorter than its windows, measured)
import ref_first_signal  # noqa: E402  (the first bar a technical strategy signals at, and a rule holds from)
import ref_flat  # noqa: E402  (what a function gives on flat prices and on zero volumes, measured)
import ref_fundamental  # noqa: E402  (fundamental strategies: checklists and what each key changes)
import ref_claims_factors  # noqa: E402  (probes of the factors' published descriptions)
import ref_claims_indicators  # noqa: E402  (probes of the indicators' one-line descriptions)
import ref_claims_strategies  # noqa: E402  (probes of the technical strategies' published descriptions)
import ref_nonfinite  # noqa: E402  (what a NaN and an infinity in each input series do, measured)
import ref_positional  # noqa: E402  (what a NaN or an infinity given by position to a number does, measured)
import ref_signals  # noqa: E402  (technical strategies: what each key changes, series read, signal counts)
from ref_common import (  # noqa: E402  (declarations, probes and key ranges, shared with the measuring modules)
    accepted_of, anchor, DEFAULT_RULES, function_tables, I32_MAX, I32_MIN, indicator_ids, load_declarations,
    must_give_rows, pair_config, parameters_of, PATTERN_CODES, _PROBE, PROBE_BARS, probe_call, probe_data,
    probe_input, PROGRAM, refusal_of, runtime_ranges, snake_key, STATE_KEYS, U32_MAX,
    value_text, varied_probe, with_meaning, with_probe,
)

REFERENCE = Path(__file__).resolve().parent.parent / "docs" / "reference.md"
REGENERATE = "PYTHONPATH=<build dir> python3 scripts/gen_reference.py"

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
    "stars": "Here 1 (morning star) needs the star's body above the falling first candle's high x (1 - gapThreshold) "
             "and -1 (evening star) below the rising first candle's low x (1 + gapThreshold): a star gapping down "
             "after a fall, or up after a rise, is not marked.",
    "rsi": "Over a window without a loss it gives 99.00990099009901 (100 - 100 / 101), not 100.",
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


KIND_TEXT = {
    "u32": "integer",
    "i32": "integer",
    "f64": "number",
    "bool": "boolean",
    "text": "string",
    "f64_list": "list of numbers",
    "text_list": "list of strings",
}


def cell(text):
    """Text made safe for one markdown table cell."""
    return " ".join(str(text).split()).replace("|", "\\|")


# Keys a config dict that leaves them out (or sets them to None) fills with
# another value than a call without a config takes (the published default):
# {(function or technical strategy id, key): that value}; checked by
# tests/python/test_reference_results.py.
CONFIG_FILLS = {
    ("top_quartile_strategy", "metrics"): [],
    ("wma_confirmation", "period"): 20,
    ("wma_confirmation", "threshold"): 0.001,
}


def default_text(row, owner=None):
    """A row's default as the reference writes it; "none" where it declares
    none; both values where a config fills the key otherwise (CONFIG_FILLS)."""
    value = row.get("default")
    if value is None:
        return "none"
    text = value_text(float(value) if row["kind"] == "f64" and isinstance(value, int)
                      and not isinstance(value, bool) else value)
    if (owner, row["key"]) in CONFIG_FILLS:
        filled = CONFIG_FILLS[(owner, row["key"])]
        filled = float(filled) if row["kind"] == "f64" else filled
        text += f" without a config; {value_text(filled)} in a config that leaves it out"
    return text


def range_text(row, name):
    """The values the reader takes for a row, the zero refusal, and what the
    run refuses far out of range; the range a call takes where it was found."""
    kind = row["kind"]
    if row.get("texts"):
        return row["texts"]
    if row.get("accepted"):
        text = accepted_text(row["accepted"], kind)
        if row.get("silent"):
            values = row["silent"]
            one = len(values) == 1 and " to " not in values[0]
            text += f"; {joined_and(values)} give{'s' if one else ''} no signal"
        empties, edges = ref_edges.carry_runs(row.get("empty") or [], row.get("edges") or [])
        said = {(v, k, s) for v, found, _ in empties for k, s in found.items()}
        text += empty_text(empties) + ref_edges.edges_text(edges, said)
        return text.removeprefix("; ")  # a number without a bound on either side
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


# Meanings that are a registry's or a schema's published text and say less
# than, or other than, what the key does: the table adds what it does.
PUBLISHED_MEANINGS = {
    ("zig_zag_filter", "deviation"): "the registry's text; the value is a fraction, not a percentage, as said above",
    ("tarsel_ribbons_strategy", "s2Mult"): "the schema's text; no signal reads this pair",
    ("tarsel_ribbons_strategy", "s3Mult"): "the schema's text; no signal reads this pair",
}
PUBLISHED_MEANINGS.update(ref_fundamental.PRICED_MEANINGS)


def key_table(rows, header, name_of, owner=None):
    """The table of a function's parameters or config keys; the last column,
    "changes", is what giving the key another value was measured to change
    (row["changes"], empty where nothing was measured)."""
    lines = [f"| {header} | type | default | accepted | meaning | changes |", "|---|---|---|---|---|---|"]
    for row in rows:
        name = name_of(row)
        meaning = row.get("description") or ""
        if (owner, row["key"]) in PUBLISHED_MEANINGS:
            meaning = f"{meaning.rstrip('.')} ({PUBLISHED_MEANINGS[(owner, row['key'])]})"
        lines.append(f"| `{row['key'] if header == 'config key' else name}` | {KIND_TEXT[row['kind']]} | "
                     f"{cell(default_text(row, owner))} | {cell(range_text(row, snake_key(row['key'])))} | "
                     f"{cell(meaning)} | {cell(row.get('changes') or '')} |")
    return lines


# The tables of description probes of the module functions, each {function
# name: (text, probe)}: probe(module) calls the function where its
# description's claim matters. The technical strategies' table is keyed by
# strategy id (an id may also name a function).
CLAIM_TABLES = (ref_claims_indicators.PROBES, ref_claims_factors.PROBES)


def probed_text(module, name, tables=CLAIM_TABLES):
    """The line "Probed: {text}." of a function (or, given the strategies'
    table, a strategy) whose description a probe holds; a probe that fails
    stops the generator."""
    for table in tables:
        if name in table:
            text, probe = table[name]
            if not probe(module):
                raise AssertionError(f"{name}: the description probe fails: {text}")
            return f"Probed: {text}."
    return None


def function_block(module, name, description, tables, notes, returns=None):
    lines = [f"### `{signature(module, name)}`", "", description.rstrip(".") + ".", ""]
    probed = probed_text(module, name)
    if probed:
        lines += [probed, ""]
    if returns:
        lines += [returns, ""]
    for said in (length_only_text(module, name), fed_text(module, name), length_text(module, name),
                 short_text(module, name), flat_text(module, name), computed_text(name),
                 ref_nonfinite.point_order_text(module, name), ref_nonfinite.symbol_order_text(module, name),
                 ref_nonfinite.no_point_text(module, name),
                 REFERENCE_NOTES.get(name)):
        if said:
            lines += [said, ""]
    lines += ref_fundamental.criteria_lines(module, name)
    extra = []
    if name in WARMUP_FORMULAS:
        extra.append(f"The number is the bars the indicator's value needs to settle: "
                     f"{WARMUP_FORMULAS[name][0]}, capped at {U32_MAX}. It is not the index of the "
                     f"indicator's first value, which may come earlier.")
    if name in notes:
        extra.append(notes[name])
    if ref_effects.warmup_text(module, name):
        extra.append(ref_effects.warmup_text(module, name))
    if extra:
        lines += [" ".join(extra), ""]
    non_finite = ref_nonfinite.nonfinite_text(module, name)
    if non_finite:
        lines += [non_finite, ""]
    lines += ref_positional.positional_lines(module, name)
    table = tables.get(name)
    changes = ref_effects.parameter_changes(module, name) or ref_fundamental.key_changes(module, name) or {}
    omitted = [p for p, optional in parameters_of(module, name) if optional and p != "config"]
    positional = [dict(table["positional"][p], key=p) for p in omitted if table and p in table["positional"]]
    for row in positional:
        row["changes"] = changes.get(row["key"])
        if (name, row["key"]) in DEFAULT_RULES:
            row["default"] = DEFAULT_RULES[(name, row["key"])]
        row["refused"] = refusal_of(lambda v: probe_call(module, name, **{row["key"]: v}), row)
        row["accepted"] = accepted_of(lambda v: probe_call(module, name, **{row["key"]: v}), row)
        row["empty"] = empty_values(positional_call(module, name, row["key"]), row)
        row["texts"] = text_accepted(positional_call(module, name, row["key"]), row)
        row["edges"] = ref_edges.edges(module, name, row)
    if positional:
        lines += ["Positional parameters (None or omitted: the default):", ""]
        lines += key_table(positional, "parameter", lambda r: r["key"], name)
        lines.append("")
    required = [dict(r, changes=changes.get(r["key"])) for r in must_give_rows(module, name, table)]
    required = [dict(r, empty=empty_values(positional_call(module, name, r["key"]), r)) for r in required]
    required = [dict(r, edges=ref_edges.edges(module, name, r)) for r in required]
    for none_taken, title in ((True, "Parameters to give by position (None: the default):"),
                              (False, "Parameters to give by position (a value is required; None is refused):")):
        rows = [r for r in required if r["none_taken"] == none_taken]
        if rows:
            lines += [title, ""]
            lines += key_table(rows, "parameter", lambda r: r["key"], name)
            lines.append("")
    if table and table["config"]:
        config = [dict(r, refused=refusal_of(lambda v: probe_call(module, name, config={r["key"]: v}), r),
                       accepted=accepted_of(lambda v: probe_call(module, name, config={r["key"]: v}), r),
                       changes=changes.get(r["key"]))
                  for r in table["config"]]
        config = [dict(r, empty=empty_values(lambda v: probe_call(module, name, config=None if v is None else
                                                                  {r["key"]: v}), r))
                  for r in config]
        config = [dict(r, texts=text_accepted(lambda v: probe_call(module, name, config=None if v is None else
                                                                   {r["key"]: v}), r))
                  for r in config]
        config = [dict(r, edges=ref_edges.edges(module, name, r)) for r in config]
        lines += ["Config keys (None or absent: the default):", ""]
        lines += key_table(config, "config key", lambda r: r["key"], name)
        lines.append("")
    return lines


def joined_and(items):
    return items[0] if len(items) == 1 else ", ".join(items[:-1]) + " and " + items[-1]


def positional_call(module, name, key):
    """call(value) of a positional parameter for empty_values: the probe
    call with the value given, or without it (None)."""
    return lambda v: probe_call(module, name, **({} if v is None else {key: v}))


def empty_states(result):
    """{result key or None: "NaN" | "0" | "no points" | "None" | None} of a
    result: a float64 series NaN or 0 at every bar (None: it holds values),
    a factor's result without points or with every value None."""
    import numpy as np
    if isinstance(result, list) or (isinstance(result, np.ndarray) and result.dtype == np.float64
                                    and result.size == 0):
        if not len(result):
            return {None: "no points"}
        if all(isinstance(x, dict) for x in result):
            return {None: "None" if all(x.get("value") is None for x in result) else None}
        return {}
    out = {}
    for key, v in (result.items() if isinstance(result, dict) else [(None, result)]):
        if isinstance(v, np.ndarray) and v.dtype == np.float64 and v.size:
            out[key] = "NaN" if np.isnan(v).all() else "0" if (v == 0.0).all() else None
    return out


def empty_values(call, row):
    """[(value, {result key or None: state}, {result keys with values})]:
    the integers the row takes (its least accepted value, and 0 and 1 where
    taken) at which some part of the result holds no values (empty_states)
    on every probe input where the call with the key at its default holds
    values there, two inputs at least (call(None): the default)."""
    if row["kind"] not in ("u32", "i32"):
        return []
    accepted = row.get("accepted")
    if not accepted:
        return []
    low = {"u32": 0, "i32": I32_MIN}[row["kind"]]
    least = low if accepted["least"] is None else accepted["least"]
    greatest = {"u32": U32_MAX, "i32": I32_MAX}[row["kind"]] if accepted["greatest"] is None else accepted["greatest"]
    values = sorted({v for v in (least, 0, 1) if least <= v <= greatest})

    def states(value):
        try:
            return empty_states(call(value))
        except (TypeError, ValueError, MemoryError, OverflowError):
            return None

    out = []
    for value in values:
        found, parts, seen = None, set(), 0
        for data in EMPTY_PROBES:
            base, got = with_probe(data(), lambda: (states(None), states(value)))
            if base is None or got is None:
                found = {}
                break
            live = {k for k, s in base.items() if s is None}
            if not live:
                continue  # no values at the default: no evidence
            seen += 1
            here = {k: s for k, s in got.items() if s and k in live}
            found = here if found is None else {k: s for k, s in found.items() if here.get(k) == s}
            parts |= live
        if found and seen >= 2:
            out.append((value, found, parts))
    return out


# The inputs empty_values calls on: a result with no values at the default
# on one of them (a window longer than it) is judged on the others.
EMPTY_PROBES = (lambda: probe_data(), lambda: varied_probe(4, 150), lambda: varied_probe(5, 400))


def empty_text(empties):
    """"; 0 gives NaN at every bar", "; 1 gives NaN at every bar in
    `level`": what the values of empty_values give."""
    said = []
    words = {"NaN": "NaN at every bar", "0": "0 at every bar", "no points": "no points",
             "None": "None as every point's value"}
    for value, found, parts in empties:
        by_state = {}
        for key, state in found.items():
            by_state.setdefault(state, []).append(key)
        pieces = []
        for state, keys in by_state.items():
            whole = keys == [None] or set(keys) == parts
            pieces.append(words[state] + ("" if whole else " in " + ", ".join(f"`{k}`" for k in keys)))
        said.append((value, " and ".join(pieces)))
    merged = {}
    for value, what in said:
        merged.setdefault(what, []).append(value)
    said = [f"{joined_and(ref_edges.run_names(values, str))} give{'s' if len(values) == 1 else ''} {what}"
            for what, values in merged.items()]
    return "".join(f"; {s}" for s in said)


# Texts tried for a string key besides the values ref_effects tries: one
# no reader knows.
UNKNOWN_TEXT = "typo"


def text_accepted(call, row):
    """The "accepted" cell of a string key, by calling it on two probe inputs
    (call(None): the default): the values that give results of their own,
    whether letter case counts, and what any other text does (refused, or
    as which value); None where no value gives a result to compare."""
    if row["kind"] != "text":
        return None
    default = row.get("default")
    tried = list(dict.fromkeys([default] + [v for v in ref_effects.TEXT_VALUES.get(row["key"], ())
                                            if v.lower() == v and v != "anything"]))
    inputs = (probe_data(), varied_probe(4, 150))

    def results(value):
        try:
            return [with_probe(d, lambda: call(value)) for d in inputs]
        except (TypeError, ValueError) as e:
            return f"{type(e).__name__} \"{e}\""

    def same(a, b):
        if isinstance(a, str) or isinstance(b, str):
            return a == b
        return all(_same_result(x, y) for x, y in zip(a, b))

    base = results(None)
    if isinstance(base, str) or not all(_says_something(r) for r in base):
        return None
    unknown = results(UNKNOWN_TEXT)
    if isinstance(unknown, str):
        own = [v for v in tried if not isinstance(results(v), str)]
        return f"{ref_effects.joined_or([shown_text(v) for v in own])}; any other text is refused: {unknown}"
    if all(same(results(v), unknown) for v in tried):
        return f"any text gives the same result ({', '.join(shown_text(v) for v in tried + [UNKNOWN_TEXT])} tried)"
    own = [v for v in tried if not same(results(v), unknown)]
    like = next((v for v in tried if v not in own), None)
    cased = {v: same(results(v.upper()), results(v)) for v in own}
    case = ("in any letter case" if all(cased.values()) else "in that letter case" if not any(cased.values())
            else "; ".join(f"{shown_text(v)} {'in any letter case' if c else 'in that letter case'}"
                           for v, c in cased.items()))
    named = [f"{shown_text(v)} (the default)" if v == default else shown_text(v) for v in own]
    if like is not None:
        named.insert(0, f"{shown_text(like)} (the default)" if like == default else shown_text(like))
    others = [shown_text(v) for v in tried if v not in own and v != like]
    others += [shown_text(v.upper()) for v, c in cased.items() if not c]
    fallback = f"as {shown_text(like)}" if like is not None else "a result of its own"
    return (f"{ref_effects.joined_or(named)}, {case}; any other text{' (' + ', '.join(others) + ' tried)' if others else ''}: "
            f"{fallback}")


def shown_text(value):
    return f"\"{value}\""


def cut_inputs(args, n):
    """The series and record lists among a probe call's arguments, each cut
    to its first n items (a dict of series cut series by series)."""
    out = {}
    for p, v in args.items():
        if ref_lengths.cut(v, n) is not v:
            out[p] = ref_lengths.cut(v, n)
        elif isinstance(v, list) and v and isinstance(v[0], dict):
            out[p] = v[:n]
    return out


def length_text(module, name):
    """What an indicator or a factor does with empty inputs (every series or
    record list empty at once, then each list alone); None for the other
    functions and for one with no such input."""
    indicators = module.get_indicator_registry()["indicators"]
    if name not in indicators and name not in module.get_factor_registry()["factors"]:
        return None
    try:
        result_shape(module, name)
    except (TypeError, ValueError):
        return None
    args = dict(_PROBE["last"])
    if not cut_inputs(args, 0):
        return None
    try:
        probe_call(module, name, **{**args, **cut_inputs(args, 0)})
        refused = None
    except (TypeError, ValueError) as e:
        refused = f"{type(e).__name__} \"{e}\""
    text = f"Empty input is refused: {refused}." if refused else None
    if not refused:
        empty = probe_call(module, name, **{**args, **cut_inputs(args, 0)})
        if hasattr(empty, "dtype") and len(empty) == 0:
            text = f"Empty input gives an empty {empty.dtype} array."
    if name not in indicators and len(cut_inputs(args, 0)) > 1:
        # A factor over several record lists: each list empty alone.
        for p, emptied in cut_inputs(args, 0).items():
            try:
                got = probe_call(module, name, **{**args, p: emptied})
            except (TypeError, ValueError) as e:
                alone = f"is refused: {type(e).__name__} \"{e}\""
            else:
                alone = "gives no points (an empty float64 array)" if len(got) == 0 else None
            if alone and alone != f"is refused: {refused}":
                text = (f"{text} " if text else "") + f"An empty `{p}` alone {alone}."
    return text


def short_text(module, name):
    """What an indicator function (with the settings of its probe call) or a
    factor over filings gives on inputs shorter than its windows
    (ref_lengths)."""
    if name in module.get_factor_registry()["factors"]:
        return ref_lengths.factor_short_text(module, name)
    if name not in module.get_indicator_registry()["indicators"]:
        return None
    found = {}

    def walks(shapes):
        def probe(seed, n):
            result_shape(module, name)
            found.setdefault("settings", settings_text(module, name, scalar_settings(module, name)).rstrip(", "))
            return dict(_PROBE["last"])
        return lambda: [with_probe(varied_probe(seed, n), lambda: probe(seed, n)) for seed, n in shapes]

    def call(args):
        return getattr(module, name)(*args.values())
    try:
        first = walks(ref_lengths.WALKS[:1])()
    except (TypeError, ValueError):
        return None
    if not cut_inputs(first[0], 0):
        return None
    return ref_lengths.indicator_short_text(call, walks(ref_lengths.WALKS), walks(ref_lengths.LONG_WALKS),
                                            found["settings"])


def flat_text(module, name):
    """What an indicator function (with the settings of its probe call) gives
    on flat prices and on zero volumes (ref_flat)."""
    if name not in module.get_indicator_registry()["indicators"]:
        return None
    found = {}

    def walks():
        def probe():
            result_shape(module, name)
            found.setdefault("settings", settings_text(module, name, scalar_settings(module, name)).rstrip(", "))
            return dict(_PROBE["last"])
        return [with_probe(varied_probe(seed, n), probe) for seed, n in ref_flat.WALKS]

    def call(args):
        return getattr(module, name)(*args.values())
    try:
        given = walks()
    except (TypeError, ValueError):
        return None
    return ref_flat.statement(ref_flat.measure(call, given), found["settings"])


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


FACTOR_SERIES = ("factors", "value_factors", "quality_factors", "momentum_factors")


def factor_point_refusal(module, name):
    """What a strategy over factor points says of a point whose value is
    not a number (None, as a factor gives for a value that is not finite,
    NaN or an infinity), in each such parameter: the sentence, or None for
    a function that takes no factor points."""
    params = [p for p, _ in parameters_of(module, name) if p in FACTOR_SERIES]
    if not params or name in module.get_factor_registry()["factors"]:
        return None
    extra = RESULT_PROBE_ARGS.get(name, {})
    probe_call(module, name, **extra)
    valid = dict(_PROBE["last"])
    messages = []
    for p in params:
        given = valid[p]
        said = set()
        for value in (None, math.nan, math.inf):
            spoiled = [dict(point) for point in given]
            spoiled[len(spoiled) // 2]["value"] = value
            try:
                probe_call(module, name, **{**extra, p: spoiled})
                said.add(None)
            except ValueError as e:
                said.add(str(e))
        if len(said) != 1 or None in said:
            raise AssertionError(f"{name}: {p} takes a point without a number in some form")
        messages.append(said.pop())
    quoted = "; ".join(f"`{m}`" for m in dict.fromkeys(messages))
    return (f"A factor point whose `value` is None (as a factor gives for a value that is not finite), NaN or an "
            f"infinity is refused with ValueError {quoted}: leave such points out first.")


# ---------------------------------------------------------------------------
# Probes: module functions called on small fixed inputs (no randomness), one
# valid argument per parameter name.


def probe_arguments(module, name):
    """A valid call's arguments by parameter name (probe_call's), None when
    there is none."""
    try:
        probe_call(module, name)
    except (TypeError, ValueError):
        return None
    return dict(_PROBE["last"])


# ---------------------------------------------------------------------------
# Accepted ranges: the least and the greatest value a call takes for a key,
# found by calling it (the extremes of the key's kind, then a bisection
# between a taken value and a refused extreme), with the refusal a call
# answers just outside each bound. The other keys stay at their defaults.


def f64_bound_text(x, side):
    """"at least x" / "at most x", or "above b" / "below b" when x is the
    double next to a short number b that is itself refused."""
    beyond = math.nextafter(x, -math.inf if side == "least" else math.inf)
    if len(repr(beyond)) < len(repr(x)):
        return f"above {value_text(beyond)}" if side == "least" else f"below {value_text(beyond)}"
    return f"at least {value_text(x)}" if side == "least" else f"at most {value_text(x)}"


def accepted_text(accepted, kind):
    """The "accepted" cell: the range first, then each refusal and where it
    is answered."""
    if kind == "f64":
        parts = [f64_bound_text(accepted[side], side) for side in ("least", "greatest") if accepted[side] is not None]
        text = " and ".join(parts)
        outside = {}
        if accepted["least"] is not None:
            bound = f64_bound_text(accepted["least"], "least")
            outside["below"] = (bound.replace("above ", "") + " and below" if bound.startswith("above")
                                else f"below {value_text(accepted['least'])}")
        if accepted["greatest"] is not None:
            bound = f64_bound_text(accepted["greatest"], "greatest")
            outside["above"] = (bound.replace("below ", "") + " and above" if bound.startswith("below")
                                else f"above {value_text(accepted['greatest'])}")
    else:
        low, high = {"u32": (0, U32_MAX), "i32": (I32_MIN, I32_MAX)}[kind]
        least = low if accepted["least"] is None else accepted["least"]
        greatest = high if accepted["greatest"] is None else accepted["greatest"]
        text = f"{least} to {greatest}"
        outside = {"below": f"{least - 1}" if least - 1 == low else f"{low} to {least - 1}",
                   "above": f"{greatest + 1}" if greatest + 1 == high else f"{greatest + 1} and more"}
    refusals = {}
    for side in ("below", "above"):
        if accepted[side]:
            refusals.setdefault(accepted[side], []).append(outside[side])
    if refusals:
        said = "; ".join(f"\"{m}\" ({', '.join(where)})" for m, where in refusals.items())
        text = f"{text}; refused: {said}" if text else f"refused: {said}"
    return text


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


# ---------------------------------------------------------------------------
# Results: what each call returns, found by calling it on the probe input
# (a start on two other inputs: it is stated only where both agree), with the
# meaning of each key of a dict result kept here, by indicator id (its
# aliases share it) or by function name.

RESULT_KEYS = {
    "chaikin_oscillator": {"ad_result": "Accumulation/distribution line",
                           "cmo_result": "The oscillator: EMA(ad, fastPeriod) - EMA(ad, slowPeriod)"},
    "ichimoku_cloud": {"tenkan": "Conversion line: midpoint of the highest high and lowest low of the short window",
                       "kijun": "Base line: the same midpoint over the medium window",
                       "ssa": "Leading span A, (tenkan + kijun) / 2, shifted forward by the medium window; 0 until "
                              "both tenkan and kijun have values, whichever of `short` and `medium` is longer",
                       "ssb": "Leading span B, the midpoint over the long window, shifted forward by the medium window",
                       "lagging_span": "The closes shifted back by `close` bars, 0 at the end"},
    "kst": {"kst": "Know-sure-thing line: weighted sum of the four smoothed rates of change",
            "signal": "SMA of the kst line over signalPeriod"},
    "larsson": {"v1": "15-bar smoothed average of the bar midpoint",
                "v2": "29-bar smoothed average of the bar midpoint",
                "signal": "State: 0, 1 (the averages disagree) or 2 (all below)"},
    "macd": {"macd": "EMA(fastPeriod) - EMA(slowPeriod)", "signal": "EMA of the macd line over signalPeriod",
             "histogram": "macd - signal"},
    "percentage_price_oscillator": {"ppo_result": "(EMA(fast) - EMA(slow)) / EMA(slow) x 100",
                                    "signal": "EMA of the oscillator over signalPeriod",
                                    "histogram": "Oscillator - signal"},
    "percentage_volume_oscillator": {"pvo_result": "(EMA(fast) - EMA(slow)) / EMA(slow) x 100 of the volumes",
                                     "signal_period": "The signal line: EMA of the oscillator over signalPeriod",
                                     "histogram": "Oscillator - signal line"},
    "stochastic_oscillator": {"k": "%K: position of the close in the kPeriod high-low range, 0 to 100 "
                                   "where the close lies within it",
                              "d": "%D: SMA of %K over dPeriod"},
    "adx": {"adx": "Average directional index", "plus_di": "Positive directional indicator",
            "minus_di": "Negative directional indicator"},
    "aroon": {"up": "Aroon up: 100 x (period - bars the highest high of the window has kept its value) / period: "
                    "100 where it changes (a new high, or the old one leaving the window), below 0 once it has "
                    "kept its value for more than period bars",
              "down": "Aroon down: 100 x (period - bars the lowest low of the window has kept its value) / "
                      "period, alike"},
    "parabolic_sar": {"psar_result": "Stop level of each bar (bar 0: the first high)",
                      "trends": "1 rising (stop below), -1 falling (stop above); bar 0 is -1"},
    "pivot_points": {"pivot": "(high + low + close) / 3", "r1": "2 x pivot - low", "r2": "pivot + (high - low)",
                     "r3": "high + 2 x (pivot - low)", "s1": "2 x pivot - high", "s2": "pivot - (high - low)",
                     "s3": "low - 2 x (high - pivot)"},
    "fibonacci_pivot_points": {"pivot": "(high + low + close) / 3", "r1": "pivot + 0.382 x (high - low)",
                               "r2": "pivot + 0.618 x (high - low)", "r3": "pivot + (high - low)",
                               "r4": "pivot + 1.618 x (high - low)", "r5": "pivot + 2.618 x (high - low)",
                               "s1": "pivot - 0.382 x (high - low)", "s2": "pivot - 0.618 x (high - low)",
                               "s3": "pivot - (high - low)", "s4": "pivot - 1.618 x (high - low)",
                               "s5": "pivot - 2.618 x (high - low)"},
    "camarilla_pivot_points": {"pivot": "The close itself", "r1": "close + 0.0916 x (high - low)",
                               "r2": "close + 0.183 x (high - low)", "r3": "close + 0.275 x (high - low)",
                               "s1": "close - 0.0916 x (high - low)", "s2": "close - 0.183 x (high - low)",
                               "s3": "close - 0.275 x (high - low)"},
    "random_index": {"k": "K line", "d": "D line: smoothed K", "j": "J line: 3 x K - 2 x D"},
    "super_trend": {"super_trend": "The stop line", "direction": "1 where the close is above the line, -1 otherwise (at the line or "
                                                             "NaN too); 0 before bar period - 1"},
    "classify_market_trend": {"trend": "Direction: \"bullish\", \"bearish\" or \"sideways\"",
                              "volatility": "Level: \"low\", \"medium\" or \"high\"",
                              "regime": "Direction and level joined, e.g. \"sideways-low\"",
                              "change": "Relative change of the close over the run",
                              "intensity": "(deviation of the trailing returns / deviation of all returns - 0.1) / "
                                           "2.9, clamped to 0..1: how lively the recent bars are",
                              "confidence": "Confidence of the classification, 0 to 1"},
    "vortex": {"plus": "Positive vortex line (VI+)", "minus": "Negative vortex line (VI-)"},
    "acceleration_bands": {"upper": "Upper band", "middle": "Middle line", "lower": "Lower band"},
    "average_true_range": {"atr_line": "Average true range", "tr_line": "True range of each bar"},
    "bollinger_bands": {"upper": "Middle + stdDev standard deviations", "middle": "SMA of the values",
                        "lower": "Middle - stdDev standard deviations"},
    "bollinger_bands_width": {"width": "(upper - lower) / middle; 0 where middle is 0",
                              "width_ema": "EMA of the width over the period"},
    "chandelier_exit": {"long": "Long stop: highest high of the last `period` bars - 3 x ATR(`period`)",
                        "short": "Short stop: lowest low of the last `period` bars + 3 x ATR(`period`)"},
    "donchian_channel": {"upper": "Highest high of the window", "middle": "(upper + lower) / 2",
                         "lower": "Lowest low of the window"},
    "keltner_channel": {"upper": "Middle + 2 x ATR(`period`)", "middle": "EMA of the closes over `period`",
                        "lower": "Middle - 2 x ATR(`period`)"},
    "projection_oscillator": {"po_result": "The oscillator: position of the close within the projection bands, "
                                           "0 at the lower band, 100 at the upper, beyond them outside the bands",
                              "spo_result": "EMA of the oscillator over smooth"},
    "true_range": {"tr_line": "True range of each bar"},
    "ttm_squeeze": {"in_squeeze": "True where the Bollinger bands lie inside the Keltner channel",
                    "breakout": "On a bar that ends a squeeze: \"up\" where the upper Bollinger band rises "
                                "above the upper Keltner band (from at most that band on the bar before), else "
                                "\"down\" where the lower band falls below the lower Keltner band alike, else "
                                "None; None on every other bar"},
    "tarsel_ribbons": {"midline": "EMA of the closes", "s1": "Midline - first multiple of the ATR",
                       "r1": "Midline + first multiple of the ATR", "s2": "Midline - second multiple of the ATR",
                       "r2": "Midline + second multiple of the ATR", "s3": "Midline - third multiple of the ATR",
                       "r3": "Midline + third multiple of the ATR", "mid_upper": "(r1 + midline) / 2",
                       "mid_lower": "(midline + s1) / 2"},
    "tarsel_momentum_oscillator": {"duration": "Bars since the close last crossed the midline x 50 / period, at most "
                                               "100, signed by the side: 0 on a crossing bar (and before the "
                                               "first), 100 from 2 x period bars after it",
                                   "price_move": "(close - midline) / ATR x 10, clamped",
                                   "separation": "(fast EMA - slow EMA) / ATR x 10, clamped",
                                   "level": "(RSI - 50) x 2, clamped",
                                   "combined": "Mean of the components defined at the bar"},
    "volume_profile": {"price_levels": "Lower edge of each price bin", "volumes": "Volume assigned to each bin",
                       "point_of_control": "Level of the first largest bin when it holds more than 0; else "
                                           "the lowest level (`price_levels[0]`)",
                       "high_volume_node": "Level of the first largest bin",
                       "low_volume_node": "Level of the first smallest bin"},
    "calculate_indicator_warmup": {"warmup_period": "The warm-up length in bars"},
    "get_strategy_by_id": {"id": "Strategy id", "name": "Display name", "category": "Category",
                           "description": "Description", "default_timeframes": "Timeframes it is meant for"},
    "get_factor_by_id": {"id": "Factor id", "name": "Display name", "category": "Category",
                         "description": "Published description", "needs_prices": "Whether it takes price records"},
    "get_indicator_by_id": {"id": "Indicator id", "name": "Display name", "category": "Category",
                            "description": "Description"},
}


# The kind of a dict result's key where it depends on the input: stated
# here, and checked by tests/python/test_reference_results.py.
KEY_KINDS = {("ttm_squeeze", "breakout"): "list of \"up\", \"down\" or None, as long as the input series; "
                                        "a float64 array of NaN when no bar holds a direction"}

# Extra arguments the result probes need where the default probe gives none.
RESULT_PROBE_ARGS = {
    "calculate_indicator_warmup": {"indicator_type": "rsi"},
    "multi_factor_strategy": {k: [{"symbol": "AAA", "date": float(i), "value": 1.0 + i % 7} for i in range(80)]
                              for k in ("value_factors", "quality_factors", "momentum_factors")},
    "get_strategy_by_id": {"id": "rsi"}, "get_strategies_by_category": {"category": "trend"},
    "get_factor_by_id": {"id": "wacc"}, "get_factors_by_category": {"category": "value"},
    "get_indicator_by_id": {"id": "rsi"}, "get_indicators_by_category": {"category": "trend"},
    "earnings_surprise": {"reports": [{"symbol": "AAA", "date": 1.0, "eps_actual": 1.2, "eps_estimated": 1.0}]},
}

# Where a call returns something other than its probe shows, or more than
# a probe can tell: the statement, checked by tests/python/test_reference_results.py.
RESULT_NOTES = {
    "run_strategy": "int8 array, one signal per bar of `closes`: 1 buy, -1 sell, 0 none.",
    "get_strategy_registry": "dict `{\"strategies\": {id: descriptor}}`; a descriptor has the keys of "
                             "`get_strategy_by_id`'s result.",
    "get_factor_registry": "dict `{\"factors\": {id: descriptor}}`; a descriptor has the keys of "
                           "`get_factor_by_id`'s result.",
    "get_indicator_registry": "dict `{\"indicators\": {id: descriptor}}`; a descriptor has the keys of "
                              "`get_indicator_by_id`'s result.",
    "get_strategy_defaults": "dict `{id: {\"params\": {...}, \"optimization_bounds\": [...]}}`, the keys of "
                             "`strategy_defaults`'s result for each technical strategy.",
    "linear_regression": "float64 array `[slope, intercept]` of the least-squares line through the points; "
                         "`points` holds x and y interleaved (`[x0, y0, x1, y1, ...]`); an odd count of values or "
                         "fewer than two points give `[0, 0]` (`linear_regression([])` included).",
    "strategy_metadata": "dict with the keys `id`, `name`, `category`, `description`, `default_timeframes`.",
    "strategy_defaults": "dict with the keys `params` (default parameters, by config key) and "
                         "`optimization_bounds` (list of `{param_name, min, max, step}`; an empty float64 array, "
                         "not a list, for a strategy without bounds).",
    "find_peaks": "uint32 array of bar indices, ascending.",
    "find_troughs": "uint32 array of bar indices, ascending.",
}


def probe_lengths(args):
    """{parameter: length} of the sequence arguments of a probe call."""
    import numpy as np
    out = {}
    for p, v in args.items():
        if isinstance(v, (list, np.ndarray)):
            out[p] = len(v)
        elif isinstance(v, dict) and v and all(isinstance(x, np.ndarray) for x in v.values()):
            out[p] = len(next(iter(v.values())))
    return out


def value_start(values):
    """Where the values of a float64 series start: ("nan", k) NaN before bar
    k, ("zero", k) 0 before bar k, ("bar0", 0) a value at bar 0, None when
    the series has no such shape (all NaN, all 0, empty)."""
    import numpy as np
    values = np.asarray(values, dtype=float)
    if values.size == 0:
        return None
    nan = np.isnan(values)
    if nan.all():
        return None
    if nan[0]:
        k = int(np.argmax(~nan))
        return ("nan", k) if not nan[k:].all() else None
    zero = values == 0.0
    if zero[0]:
        if zero.all():
            return None
        return ("zero", int(np.argmax(~zero)))
    return ("bar0", 0)


def start_text(start):
    if start[0] == "first":
        _, p, nan = start
        return (f"NaN before the first bar whose `{p}` is not 0{' (a NaN counts as not 0)' if nan else ''}, "
                f"values from that bar on")
    kind, k = start
    if kind == "nan":
        return f"NaN before bar {k}, values from bar {k} on"
    if kind == "zero":
        return f"0 before bar {k}, values from bar {k} on"
    return "values from bar 0 on, no NaN or 0 warm-up"


DTYPE_TEXT = {"float64": "float64 array", "int8": "int8 array", "uint32": "uint32 array", "bool": "bool array"}


def array_text(value, lengths):
    text = DTYPE_TEXT.get(str(value.dtype), f"{value.dtype} array")
    same = [p for p, n in lengths.items() if n == len(value)]
    if len(same) == 1:
        text += f", as long as `{same[0]}`"
    elif same:
        text += ", as long as the input series"
    return text


def result_shape(module, name, given=None):
    """(result, lengths of the inputs) of the function's probe call."""
    result = probe_call(module, name, **{**RESULT_PROBE_ARGS.get(name, {}), **(given or {})})
    return result, probe_lengths(_PROBE["last"])


def second_probe():
    """A second input for the start probes."""
    return varied_probe(5, 120)


def scalar_settings(module, name):
    """{parameter: value} of the last probe call's arguments that are single
    numbers given to parameters without a default (a window or a ratio the
    caller must pass); the starts found hold for these values."""
    import numpy as np
    required = [p for p, optional in parameters_of(module, name) if not optional and p != "config"]
    last = _PROBE.get("last", {})
    return {p: last[p] for p in required
            if isinstance(last.get(p), (int, float, np.number)) and not isinstance(last.get(p), bool)}


def settings_text(module, name, settings):
    """How a start depends on the parameters: "with the defaults, " where the
    function has parameters and each has a default; the values of those
    without one where the probe had to give them (a config a call must pass:
    None, which leaves every key at its default); "" for a function with no parameter
    besides its series."""
    params = parameters_of(module, name)
    tunable = [p for p, optional in params if optional or p == "config"]
    if any(p == "config" and not optional for p, optional in params):
        settings = {**settings, "config": None}
    if settings:
        given = ", ".join("`config` None" if p == "config" else f"`{p}` {value_text(v)}" for p, v in settings.items())
        rest = [p for p in tunable if p not in settings]
        return f"with {given}{' and the defaults of the others' if rest else ''}, "
    return "with the defaults, " if tunable else ""


# The random walks (seed, bars) a start is found on: it is stated only
# where all agree. A result that has no value on the first (a warm-up longer
# than it) is looked at on the longer ones.
START_PROBES = ((6, 100), (5, 120), (7, 110))
LONG_START_PROBES = ((6, 400), (5, 460), (7, 430))
# The bars an input series is held at 0 before, to see whether the values
# start at its first bar that is not 0.
EVENT_STARTS = (10, 25, 40)


def _series_of_result(result):
    import numpy as np
    if isinstance(result, np.ndarray):
        return {None: result}
    if isinstance(result, dict):
        return {k: v for k, v in result.items() if isinstance(v, np.ndarray)}
    return {}


def _probe_results(module, name, walks):
    """[(series of the result, settings)] of the probe call on each walk."""
    return [with_probe(varied_probe(seed, n), lambda: (_series_of_result(result_shape(module, name)[0]),
                                                       scalar_settings(module, name)))
            for seed, n in walks]


def starts_of(module, name):
    """{key or None: start} of the float64 series of a result: the start
    (value_start) where it is the same on random walks of different lengths
    (START_PROBES, or LONG_START_PROBES for a series without a value on the
    first); else ("first", parameter, nan) where the values start at the
    first bar whose `parameter` is not 0 (`nan`: a NaN there counts as not
    0), found with that series held at 0 before several bars."""
    import numpy as np
    try:
        short = _probe_results(module, name, START_PROBES)
    except (TypeError, ValueError):
        return {}
    if any(settings != short[0][1] for _, settings in short):
        return {}
    out = {}
    long = None
    for key, values in short[0][0].items():
        if values.dtype != np.float64:
            continue
        runs = short
        if value_start(values) is None and (np.isnan(values).all() or (values == 0.0).all()):
            if long is None:
                try:
                    long = _probe_results(module, name, LONG_START_PROBES)
                except (TypeError, ValueError):
                    long = []
            runs = long
        starts = [value_start(r[0][key]) if key in r[0] else None for r in runs]
        if runs and starts[0] is not None and all(s == starts[0] for s in starts):
            out[key] = starts[0]
            continue
        first = event_start(module, name, key)
        if first is not None:
            out[key] = first
    return out


def event_start(module, name, key):
    """("first", parameter, nan) where the key's values start, NaN before,
    at the first bar whose input series `parameter` is not 0 (held at 0
    before each bar of EVENT_STARTS on a random walk), `nan` whether a NaN
    at that bar starts them as well; None where no series does that."""
    import numpy as np
    data = varied_probe(6, 100)
    try:
        args = with_probe(data, lambda: (probe_call(module, name), dict(_PROBE["last"]))[1])
    except (TypeError, ValueError):
        return None
    fn = getattr(module, name)

    def start_with(p, k, value):
        given = np.array(args[p], dtype=float)
        given[:k] = 0.0
        given[k] = value
        try:
            result = _series_of_result(fn(*{**args, p: given}.values())).get(key)
        except (TypeError, ValueError):
            return None
        return value_start(result) if result is not None and result.dtype == np.float64 else None

    for p, v in args.items():
        if not (isinstance(v, np.ndarray) and v.ndim == 1 and v.dtype.kind == "f" and len(v) > max(EVENT_STARTS)):
            continue
        if all(start_with(p, k, 1.0) == ("nan", k) for k in EVENT_STARTS):
            return ("first", p, all(start_with(p, k, math.nan) == ("nan", k) for k in EVENT_STARTS))
    return None


def marked_bars(seed):
    """Opens, highs, lows and closes of a random walk of PROBE_BARS bars for
    the pattern probes."""
    data = series_probe(seed)
    return {k: data[k] for k in ("opens", "highs", "lows", "closes")}


def _says_something(result):
    """Whether a result holds something to compare: a mark or a state other
    than 0, or two different finite values, in some key."""
    import numpy as np
    parts = result.values() if isinstance(result, dict) else [result]
    for v in parts:
        if isinstance(v, np.ndarray) and v.size:
            if v.dtype.kind == "f":
                finite = v[np.isfinite(v)]
                if finite.size and (finite != finite[0]).any():
                    return True
            elif v.any():
                return True
        elif isinstance(v, list) and any(x is not None for x in v):
            return True
    return False


def _same_result(a, b):
    import numpy as np
    if isinstance(a, dict):
        return isinstance(b, dict) and list(a) == list(b) and all(_same_result(a[k], b[k]) for k in a)
    if isinstance(a, np.ndarray):
        return isinstance(b, np.ndarray) and a.shape == b.shape and np.array_equal(
            a, b, equal_nan=a.dtype.kind == "f")
    if isinstance(a, list):
        return isinstance(b, list) and list(map(repr, a)) == list(map(repr, b))
    return a == b or (a != a and b != b)


def _length_only_inputs(module, name):
    """[(arguments, {series parameter: another series of the same length})]:
    the inputs the series an indicator reads are looked for on. A pattern
    detector's: random walks and the drawn patterns each detector marks
    (every parameter besides the bars at its default); another
    indicator's: the probe call on random walks."""
    import numpy as np
    params = [p for p, _ in parameters_of(module, name)]
    own = indicator_ids(_declarations(module)).get(name)
    out = []
    if own in PATTERN_CODES:
        bars = [marked_bars(seed) for seed in range(8)] + [b for _, b in ref_effects.bar_inputs()]
        for i, b in enumerate(bars):
            n = len(b["closes"])
            other = marked_bars(100 + i)
            out.append(({p: b.get(p) for p in params},
                        {p: np.resize(other[p], n) for p in params if p in other}))
        return out
    for seed in range(6, 12):
        try:
            args = with_probe(varied_probe(seed, 150), lambda: (probe_call(module, name), dict(_PROBE["last"]))[1])
        except (TypeError, ValueError):
            continue
        others = varied_probe(seed + 50, 150)["arguments"]
        out.append((args, {p: others[p] for p, v in args.items()
                           if isinstance(v, np.ndarray) and v.ndim == 1 and isinstance(others.get(p), np.ndarray)
                           and others[p].shape == v.shape and not np.array_equal(others[p], v)}))
    return out


# Parameters that take another function's result, by that function: the
# starts above hold for an input with values from bar 0; fed the function's
# own result, with its warm-up, they are stated apart.
FED_BY = {"bb": "bollinger_bands"}


def fed_text(module, name):
    """Where the values of each key start when each parameter of FED_BY is
    given its function's result at its defaults (with its own warm-up), the
    same on every start probe; None for other functions."""
    fed = [p for p, _ in parameters_of(module, name) if p in FED_BY]
    if not fed:
        return None
    said = []
    for p in fed:
        producer = FED_BY[p]
        found = []
        for seed, n in LONG_START_PROBES:
            def run():
                given = probe_call(module, producer)
                inner = {k: value_start(v) for k, v in _series_of_result(given).items()}
                return inner, {k: value_start(v) for k, v in
                               _series_of_result(probe_call(module, name, **{p: given})).items()}
            found.append(with_probe(varied_probe(seed, n), run))
        if any(f != found[0] for f in found) or not all(found[0][0].values()) or not all(found[0][1].values()):
            continue
        inner = set(found[0][0].values())
        inner_text = start_text(inner.pop()) if len(inner) == 1 else "its own starts"
        keys = "; ".join(f"`{k}`: {start_text(v)}" if k is not None else start_text(v) for k, v in found[0][1].items())
        said.append(f"Fed `{producer}`'s result at its defaults (its values: {inner_text}): {keys}.")
    return " ".join(said) or None


def length_only_series(module, name, context=None):
    """The input series of an indicator reading several that it checks for
    length only, with the mode key of `context` ((key, value) or None: every
    key at its default) set: on inputs where its result says something (a
    mark, two different values), each replaced by another series of the same
    length leaves the whole result as it was, on two such inputs at least,
    and on every one. [] where none is, or the indicator reads one series."""
    if name not in module.get_indicator_registry()["indicators"]:
        return []
    inputs = [(ref_effects.with_mode(module, name, args, context), others)
              for args, others in _length_only_inputs(module, name)]
    series = [p for p, _ in parameters_of(module, name) if any(p in others for _, others in inputs)]
    if len(series) < 2:
        return []
    detect = getattr(module, name)
    out = []
    for p in series:
        compared, kept = 0, True
        for args, others in inputs:
            if p not in others:
                continue
            try:
                base = detect(*args.values())
            except (TypeError, ValueError):
                continue
            if not _says_something(base):
                continue
            compared += 1
            if not _same_result(base, detect(*{**args, p: others[p]}.values())):
                kept = False
                break
        if kept and compared >= 2:
            out.append(p)
    return out if len(out) < len(series) else []




def length_only_modes(module, name):
    """[(series, [mode contexts in which they are read])]: the series checked
    for length only with every key at its default, grouped by the other
    values of the boolean and string keys (each moved alone) with which they
    are read after all, or not measured."""
    said = length_only_series(module, name)
    if not said:
        return []
    keys = ref_effects.keys_of(module, name)
    contexts = ref_effects.mode_contexts(keys, None)
    found = {c: set(length_only_series(module, name, c)) for c in contexts}
    groups = {}
    for p in said:
        groups.setdefault(tuple(c for c in contexts if p not in found[c]), []).append(p)
    return [(ps, list(cs)) for cs, ps in groups.items()]


def length_only_text(module, name):
    """The sentence naming the series an indicator checks for length only,
    and the values of a mode key with which they are read after all."""
    groups = length_only_modes(module, name)
    if not groups:
        return None
    own = indicator_ids(_declarations(module)).get(name)
    what = "marks" if own in PATTERN_CODES else "result"
    said = []
    for series, read in groups:
        text = ", ".join(f"`{p}`" for p in series)
        if read:
            by_key = {}
            for key, value in read:
                by_key.setdefault(key, []).append(ref_effects.shown(value))
            text += ", except with " + " or ".join(f"`{k}` {ref_effects.joined_or(vs)}" for k, vs in by_key.items())
        said.append(text)
    moved = ("; each other value of the boolean and string keys tried, one at a time" if any(r for _, r in groups)
             else "")
    return (f"Checked for length only: {'; '.join(said)} (any series of that length gives the same {what}"
            f"{moved}).")


_DECLARATIONS = {}


def _declarations(module):
    if module not in _DECLARATIONS:
        _DECLARATIONS[module] = load_declarations(module)
    return _DECLARATIONS[module]


def count_text(module, name, key):
    """" of `p` values, 50 by default" where the count of a result key's
    values is an integer parameter's value (measured at the default and at
    the default + 3), and what a call on highs and lows all of one price
    gives instead; "" where no parameter sets it."""
    import numpy as np
    params = dict(parameters_of(module, name))
    table = function_tables(_declarations(module)).get(name) or {"positional": {}}
    base = len(result_shape(module, name)[0][key])
    for p, row in table["positional"].items():
        default = row.get("default")
        if p not in params or row["kind"] != "u32" or not isinstance(default, int) or default != base:
            continue
        try:
            moved = len(probe_call(module, name, **{**RESULT_PROBE_ARGS.get(name, {}), p: default + 3})[key])
        except (TypeError, ValueError):
            continue
        if moved != default + 3:
            continue
        text = f" of `{p}` values, {default} by default"
        if "highs" in params and "lows" in params:
            flat = np.full(len(_PROBE["series"]), 100.0)
            m = len(probe_call(module, name, **{**RESULT_PROBE_ARGS.get(name, {}), "highs": flat, "lows": flat})[key])
            if m != default:
                text += f"; {m} value{'s' if m != 1 else ''} where every high and low is one same price"
        return text
    return ""


# A first value this many times the largest later one, on every start probe,
# is of another size than the others.
OUTSIZED = 3.0


def first_value_note(module, name, start, settings):
    """Where a float64 result's first value (after its NaN or 0 warm-up) is
    of another size than the later ones on every start probe, and raising
    every price series by one amount changes it and no later value: the
    sentence saying it takes bar 0's move from a price of 0; None
    elsewhere."""
    import numpy as np
    if not start or start[0] not in ("nan", "zero"):
        return None
    k = start[1]
    prices = ("opens", "highs", "lows", "closes", "closings", "values", "source", "prices")
    for seed, n in START_PROBES:
        data = varied_probe(seed, n)
        values, args = with_probe(data, lambda: (result_shape(module, name)[0], dict(_PROBE["last"])))
        later = np.abs(values[k + 1:])
        later = later[np.isfinite(later)]
        if not later.size or not abs(values[k]) > OUTSIZED * later.max():
            return None
        raised = {p: v + 1000.0 for p, v in args.items() if p in prices and isinstance(v, np.ndarray)}
        if not raised:
            return None
        moved = getattr(module, name)(*{**args, **raised}.values())
        if moved[k] == values[k] or not np.allclose(moved[k + 1:], values[k + 1:], rtol=1e-9, atol=0.0,
                                                     equal_nan=True):
            return None
    return (f"The value at bar {k} ({settings.rstrip(', ')}) takes in bar 0's move as measured from a price of 0, "
            f"so it is of another size than the later ones (raising every price by one amount changes it and no "
            f"later value).") if settings else (
            f"The value at bar {k} takes in bar 0's move as measured from a price of 0, so it is of another size "
            f"than the later ones (raising every price by one amount changes it and no later value).")


def result_text(module, name, declarations):
    """The "Returns:" paragraph of a module function (None: nothing found)."""
    import numpy as np
    if name in RESULT_NOTES:
        return "Returns: " + RESULT_NOTES[name]
    try:
        result, lengths = result_shape(module, name)
    except (TypeError, ValueError):
        return None
    settings = settings_text(module, name, scalar_settings(module, name))
    ids = indicator_ids(declarations)
    own = ids.get(name, name)
    factors = module.get_factor_registry()["factors"]
    if name in factors:
        symbolless = not {"fundamentals", "reports"} & {p for p, _ in parameters_of(module, name)}
        text = ("list of points `{date, symbol, value}`, dicts in that key order (a non-finite date or value is "
                "None); no points: an empty float64 array")
        if symbolless:
            text += ". Each point's `symbol` is `''`: the samples carry no symbol"
        return f"Returns: {text}."
    if own in PATTERN_CODES and isinstance(result, np.ndarray):
        codes = ", ".join(f"{c} {m}" for c, m in sorted(PATTERN_CODES[own].items(), key=lambda kv: -kv[0]))
        return f"Returns: {array_text(result, lengths)}, marking {codes}; 0 elsewhere."
    if isinstance(result, np.ndarray):
        text = array_text(result, lengths)
        if result.dtype == np.int8:
            return f"Returns: {text}, one signal each." if "as long as" in text else f"Returns: {text} of signals."
        start = starts_of(module, name).get(None)
        text = f"Returns: {text}" + (f"; {settings}{start_text(start)}." if start else ".")
        seed = first_value_note(module, name, start, settings)
        return f"{text} {seed}" if seed else text
    if isinstance(result, dict):
        meanings = RESULT_KEYS.get(own, {})
        sources = ref_effects.result_key_sources(module, name) or {}
        starts = starts_of(module, name)
        lines = [f"Returns: dict with {len(result)} key{'s' if len(result) > 1 else ''}, in this order:", ""]
        for key, value in result.items():
            if (own, key) in KEY_KINDS:
                kind = KEY_KINDS[(own, key)]
            elif isinstance(value, np.ndarray) and not any(n == len(value) for n in lengths.values()) and \
                    count_text(module, name, key):
                # One value per bin, not per bar: no start.
                kind = f"{DTYPE_TEXT.get(str(value.dtype), f'{value.dtype} array')}{count_text(module, name, key)}"
            elif isinstance(value, np.ndarray):
                kind = array_text(value, lengths)
                if key in starts and key not in STATE_KEYS.get(own, ()):
                    kind += f"; {settings}{start_text(starts[key])}"
            else:
                kind = {bool: "bool", int: "int", float: "float", str: "str"}.get(type(value), type(value).__name__)
            said = "; ".join(t for t in (meanings.get(key, ""), sources.get(key)) if t)
            lines.append(f"- `{key}` ({kind}): {said}".rstrip(": "))
        if name in ref_effects.LOOKUPS:
            lines += ["", unknown_text(module, name, "id")]
        return "\n".join(lines)
    if isinstance(result, bool):
        return "Returns: bool."
    if isinstance(result, int):
        return "Returns: int."
    if isinstance(result, float):
        return "Returns: float."
    if isinstance(result, list) and all(isinstance(x, str) for x in result):
        return "Returns: list of str, sorted."
    if isinstance(result, list) and all(isinstance(x, dict) for x in result):
        one = {"get_strategies_by_category": "get_strategy_by_id", "get_factors_by_category": "get_factor_by_id",
               "get_indicators_by_category": "get_indicator_by_id"}.get(name)
        if one:
            return (f"Returns: list of descriptors, each a dict with the keys of `{one}`'s result. "
                    + unknown_text(module, name, "category"))
        return "Returns: list of dicts."
    return None


def unknown_text(module, name, what):
    """What a look-up gives for an id or a category it does not know, by
    calling it."""
    got = getattr(module, name)("no such " + what)
    if got is None:
        return f"An unknown {what} gives None."
    if type(got).__name__ == "ndarray" and got.size == 0:
        return f"An unknown {what} gives an empty {got.dtype} array (not a list)."
    raise AssertionError(f"{name}: unknown {what} gives {got!r}")


def strategy_result_text(module, entry):
    """The "Returns:" line of a technical strategy, from a run of its defaults."""
    import numpy as np
    data = probe_input(entry["reads"])
    signals = module.run_strategy(entry["id"], data, pair_config(entry, data) or None)
    assert signals.dtype == np.int8 and len(signals) == PROBE_BARS, entry["id"]
    return "Returns: int8 array, one signal per bar of `closes`: 1 buy, -1 sell, 0 none."


# The rule a factor computes, where its published description (kept as the
# registry states it) says something else or leaves the rule out.
PRICE = "; price is the close of the first price record at or after the filing date"
FACTOR_COMPUTED = {
    "price_to_earnings": "price / eps, for eps above 0{price}",
    "dividend_yield": "dividendsPerShare / price, for a price above 0{price}",
    "margin_of_safety": "dcf / price - 1, for a price above 0{price}",
    "price_to_affo": "price / affoPerShare, for a price above 0{price}",
    "analyst_target_upside": "(analystTargetPrice - price) / price, for a price above 0{price}",
    "free_cash_flow_yield": "(operatingCashFlow - capitalExpenditure) / marketCap (capitalExpenditure 0 when "
                            "absent), for a market cap above 0",
    "net_debt_to_ebitdar": "(totalDebt - cashAndEquivalents) / (operatingIncome + max(ebitda - operatingIncome, 0)) "
                           "(cash 0 when absent; the max term 0 without ebitda), for a denominator above 0",
    "ebitdar": "operatingIncome + max(ebitda - operatingIncome, 0) (the max term 0 without ebitda)",
    "return_on_invested_capital": "(netIncome - dividendsPerShare x sharesOutstanding) / (totalLiabilities + "
                                  "shareholdersEquity)",
    "quality_of_earnings_index": "weighted mean of the parts whose figures are present: 0.4 x max(1 - |netIncome - "
                                 "operatingCashFlow| / totalAssets, 0), 0.3 x clamp(operatingCashFlow / netIncome), "
                                 "0.2 x clamp(grossProfit / revenue), 0.1 x clamp((currentAssets / "
                                 "currentLiabilities - 1) / 2), clamp to 0..1, divided by the sum of their weights",
    "dividend_positive_10_years": "one point per symbol, at its latest filing: 1 when each of its last 40 "
                                  "filings (all of them when fewer) has dividendsPerShare above 0, else 0",
    "revenue_seasonality": "one point per symbol with 8 or more filings: the mean revenue of each period label "
                           "Q1..Q4 over all filings, (largest mean - smallest mean) / mean of the four",
    "five_y_revenue_growth_per_share": "(rps / rps of the filing 5 filings earlier)^(1/5) - 1, rps = revenue / "
                                       "sharesOutstanding, filings of a symbol in filing-date order",
    "epsgrowth": "(eps - eps a year before) / |eps a year before|, against the previous filing of the same period "
                 "label, when its period `date` lies 335.25 to 395.25 days earlier",
    "cost_growth_yo_y": "(costAndExpenses - the year-before value) / |the year-before value|, against the previous "
                        "filing of the same period label, when its period `date` lies 335.25 to 395.25 days earlier",
    "revenue_growth_yo_y": "previousRevenue is that of the previous filing of the same period label, when its "
                           "period `date` lies 335.25 to 395.25 days earlier",
    "eps_growth_qo_q": "(eps - previous eps) / |previous eps| against the symbol's previous filing (by filing date); "
                       "a filing whose previous eps is 0 gives no point",
    "free_cash_flow_growth": "(fcf - previous fcf) / |previous fcf| against the symbol's previous filing, fcf = "
                             "operatingCashFlow - capitalExpenditure",
    "eps_growth_10_year": "(last eps / first eps)^(1 / years) - 1 between the symbol's earliest and latest filing, "
                          "years = their filing dates' distance / 365.25 days (whatever it is, not 10)",
    "revenue_growth_cagr": "(revenue / revenue `period` filings earlier)^(1 / period) - 1: per filing, not per year",
    "eps_growth_cagr": "(eps / eps `period` filings earlier)^(1 / period) - 1: per filing, not per year",
    "altman_z_score": "3.3 x netIncome / totalAssets + 0.999 x revenue / totalAssets + 0.6 x marketCap / "
                      "totalLiabilities + 0.4 (fixed working-capital and retained-earnings terms); an absent figure's "
                      "term is 0",
    "magic_formula": "eps / (marketCap / sharesOutstanding) + netIncome / (totalAssets - 0.5 x totalLiabilities); "
                     "a part with a figure absent, or whose divisor (the price, the capital) is not above 0, is 0; a "
                     "negative eps or netIncome counts as it is, and only scores above 0 give a point",
    "piotroski_f_score": "one point per filing after a symbol's first (by period date), counting: netIncome > 0; "
                         "operatingCashFlow > 0; return on assets above the previous filing's; operatingCashFlow > "
                         "netIncome; totalLiabilities / totalAssets below the previous filing's; net margin above the "
                         "previous filing's",
    "active_address_growth": "(value - previous value) / previous value of the `activeAddresses` samples, where "
                             "the previous sample lies at most `period` days back and is above 0",
    "exchange_flow_momentum": "(value - previous value) / |previous value| of the `exchangeNetflow` samples, where "
                              "the previous sample lies at most `period` days back and is not 0; its sign is that of "
                              "the change, not of the flow: a netflow rising from -10 to -5 (an outflow) gives +0.5",
}

# Statements of a function's entry that its registry text leaves out; each is
# checked by tests/python/test_reference_results.py.
REFERENCE_NOTES = {
    "moving_sum": "Bars 0 to period - 2 sum the values up to them, fewer than `period`: the sums of 1, 2, 3, ... "
                  "values; from bar period - 1 on, each sums the last `period` values.",
    "mass_index": "From its first value (bar 2 x (ema_period - 1), 16 with the defaults) up to bar "
                  "2 x (ema_period - 1) + mi_period - 2 (39), the sum holds only the ratios from that first bar on, "
                  "fewer than `mi_period`: a constant ratio of 1 gives 1, 2, 3, ... there, and `mi_period` from "
                  "then on.",
    "force_index": "Bar 0's force is its close x its volume, as if the close before it were 0: it enters the first "
                   "average (the value at bar period - 1, the mean of the forces of bars 0 to period - 1) and "
                   "fades from there; with `period` 1 it is the value at bar 0.",
    "fi": "Bar 0's force is its close x its volume, as if the close before it were 0: it enters the first "
                   "average (the value at bar period - 1, the mean of the forces of bars 0 to period - 1) and "
                   "fades from there; with `period` 1 it is the value at bar 0.",
    "cmo": "Here `cmo` is an alias of the Chaikin Oscillator (accumulation/distribution line), not the "
           "Chande Momentum Oscillator the name often stands for.",
    "odds_momentum": "Each point's `date` is the time of the later of the two samples compared.",
    **{name: "`ssa` and `ssb` hold `medium` values more than the input series: they run `medium` bars past the "
             "last bar."
       for name in ("ichimoku", "ichimoku_cloud")},
    "annualized_volatility": "`returns` is read as prices p: the value at bar i is the sample standard deviation "
                             "(ddof 1) of the log changes ln(p[k] / p[k-1]), k = 1 to i, times sqrt(`periods`); 0 at "
                             "bars 0 and 1, and at every bar from one whose price is not a finite number above 0 on. "
                             "The deviation is carried from bar to bar (Welford's update of the changes less the "
                             "first one), in time linear in the bars. It is not bit for bit the two-pass deviation of "
                             "each prefix in double precision (the mean, then the squared deviations summed in "
                             "order), but within 1e-12 relative of the exact deviation of the changes: on random walks "
                             "of up to 200,000 bars, at price levels from 1e-6 to 1e9 and on steady trends, at most "
                             "1.2e-13 from it (the two-pass sum: up to 2.7e-12). While every log change is the same "
                             "number (flat prices) it is exactly 0.",
    "zig_zag_filter": "`deviation` is a fraction of the last swing point, not a percentage: 0.05 asks for moves of "
                      "5 %; at 1 or more no later bar moves far enough, and every value is the first one.",
    **{name: "Each value is the mean of the squares less the square of the mean over the window: on values far "
             "from 0 against their spread it loses precision and may fall below 0 (`[1e9, 1e9 + 1] x 10` gives "
             "-256 from bar 13, where the variance is 0.25)."
       for name in ("variance", "rolling_variance")},
    **{name: "Each value is n sum(xy) - sum(x) sum(y) over sqrt(n sum(x^2) - sum(x)^2) x sqrt(n sum(y^2) - "
             "sum(y)^2), from the sums of the window: on values far from 0 against their spread it loses precision "
             "(`1e8 + [0, 1, 2, 3]` against `1e8 + [0, 1, 3, 2]` with `period` 4 gives 1 at bar 3, where the "
             "coefficient is 0.8)."
       for name in ("correlation", "pearson_correlation")},
    "linear_regression": "The slope is n sum(xy) - sum(x) sum(y) over n sum(x^2) - sum(x)^2, from the sums of the "
                         "points: on x values far from 0 against their spread it loses precision (x "
                         "`1e9 + [0, 1, 2, 3]` on the line y = 2x gives `[0, 2000000003]`, where the slope is 2 and "
                         "the intercept 0).",
    "cointegration": "The hedge ratio is n sum(xy) - sum(x) sum(y) over n sum(y^2) - sum(y)^2, from the sums of the "
                     "window, x the values1 and y the values2: on values far from 0 against their spread it loses "
                     "precision (`5e7 + [0, 1, 0, 2, 1, 3, 2]` against `5e7 + [0, 1, 1, 2, 2, 3, 4]` with `period` "
                     "and `betaPeriod` 3 gives NaN, 0.71, -0.71 and 0.58 at bars 3 to 6, where the z-scores are "
                     "-0.71, -0.58, 0 and 1.15).",
    "stochastic_oscillator": "A window whose highest high equals its lowest low gives NaN in `k` (0 / 0), and `d` "
                             "is NaN wherever its average takes in such a value.",
    **{name: "Bar 0's money flow counts as rising, and so does that of a bar whose typical price equals the one "
             "before (typical prices 10, 10, 9 at `period` 2, volumes 1, give 100, 100 and 52.63, 100 - 100 / (1 + "
             "10 / 9)); each bar sums the flows of the last `period` bars (of the bars so far before bar period - "
             "1). A window without a falling typical price (a flat one included) gives 100 where some volume in it "
             "is above 0, and 0 where every volume in it is 0, as does any window whose flows are all 0: bar 0 is "
             "100, or 0 where its volume is 0 (a volume of 0 at bar 0 alone makes bar 0 0)."
       for name in ("mfi", "money_flow_index")},
    **{name: "A window whose volumes are all 0 gives 0, not NaN."
       for name in ("vwap", "volume_weighted_average_price", "vwma")},
    "anchored_vwap": "Bars before `anchor_index` are NaN, and an `anchor_index` at or past the input's length gives "
                     "NaN at every bar; a bar up to which every volume from the anchor bar on is 0 gives NaN (0 / 0).",
    "parabolic_sar": "`step` is taken below 0 too: the stop then moves away from the price without bound (highs "
                     "10, 11, 12, 13, 12, 11, lows 1 below, `step` -1 give stops 10, 9, 7, -3, -51, -243), and on "
                     "long inputs it overflows to NaN.",
    "event_driven_strategy": "With `smaPeriod` 1 each close is its own 1-bar average, never above it: no bar "
                             "signals.",
    "risk_parity_strategy": "`closes` is a matrix, one row of closes per asset: an empty list is refused with "
                            "TypeError \"'ndarray' object is not an instance of 'ndarray'\", and rows of different "
                            "lengths with NumPy's ValueError (\"setting an array element with a sequence. ...\").",
    "owner_earnings": "`capitalExpenditure` is subtracted as given: reported as a negative number (an outflow), it "
                      "is added.",
    "free_cash_flow_margin": "`capital_expenditure` is subtracted as given: reported as a negative number (an "
                             "outflow), it is added (operating cash flow 150, capital expenditure -40, revenue 1000 "
                             "give 0.19; 40 gives 0.11).",
    "earnings_surprise": "A report whose `eps_estimated` is 0 gives no point (the surprise has no scale).",
}


# Statements of a technical strategy's entry beside its registry text; each
# is checked by tests/python/test_reference_results.py or, for a rule its
# registry text gets wrong, by tests/python/test_reference_claims_more.py.
STRATEGY_NOTES = {
    "wma_confirmation": "Run without a config (None) it uses period 14 and threshold 0.02, the published "
                        "defaults; a config dict, `{}` included, fills each key it leaves out with period 20 and "
                        "threshold 0.001 (`{\"period\": 20}` runs with threshold 0.001).",
    "donchian_breakout": "From bar `period` + 1 on it buys at every bar whose close is above the highest close of "
                         "the `period` bars before it, and sells at every bar whose close is below their lowest: a "
                         "run of new highs buys at each bar of the run, not only at the first. Bar `period`, the "
                         "first with `period` closes before it, gives no signal (closes rising at every bar first "
                         "buy at bar 21 with the default `period` 20).",
    "mad_reversion": "Its deviation is the population standard deviation of the `period` closes, not their mean "
                     "absolute deviation: no close lies more than sqrt(period - 1) of them from the mean (4.36 with "
                     "the default period 20), so a `deviationMultiplier` above that gives no signal.",
    "z_score_reversion": "Its z-score divides by the population standard deviation of the `period` closes: it "
                         "never exceeds sqrt(period - 1) in size, so a `threshold` above that gives no signal (at "
                         "the default threshold 2, periods 2 to 5 give none).",
    "parabolic_sar": "It signals only on the bar where the close changes sides of the stop line: a buy where it "
                     "moves above it, a sell where it moves below; bars that stay on one side give 0.",
    "bollinger_bands_mean_reversion": "It buys where the close crosses back above the lower band (from at or below "
                                      "it) and sells where it crosses back below the upper band: not where the "
                                      "close falls below the lower band or rises above the upper one.",
    "vwap_reversion": "It sells where the close crosses above the bar's VWAP itself: `deviationThreshold` lowers "
                      "only the buy level, to the VWAP x (1 - deviationThreshold), and never raises the sell level.",
    "volume_price_trend": "At the default `minCriteriaMet` 1 the crossing alone signals, whatever the volume; the "
                          "volume above the mean of the 49 bars before is required only with `minCriteriaMet` 2.",
    "elliott_wave_pattern": "The direction of a wave count decides its signal, not its kind: a rising impulse or "
                            "correction-continuation buys, and a falling one of either kind sells.",
    "opening_range_breakout": "It signals on every bar: a sell where the range of the last `lookback` bars is "
                              "within `thresholdPct` of the close, a buy on every other bar (the first `lookback` "
                              "bars included), not only where a consolidation breaks.",
    "fibonacci_retracement": "Its level is `fibLevel` itself, in price units, not a retracement of the price range: "
                             "from bar `period` on a close above 0.618 buys and one below sells, so closes above 1 "
                             "buy on every bar from bar `period` on (bars before it give 0).",
    "lin_reg_channel": "With the default `offset` 0 its line is the regression of the last `period` closes read "
                       "at the oldest of them, not at the current bar: with `period` 2 that is the close before, so "
                       "a rise after a fall buys.",
    "bb_rsi_breakout": "It buys where the close crosses back above the lower band with the RSI at most "
                       "`rsiOversold` and sells where it crosses back below the upper band with the RSI at least "
                       "`rsiOverbought`: a return into the bands, not a break out of them.",
    "force_index": "Its levels are in the force index's own units, price change x volume, and are accepted "
                   "from -1 to 1 only: on the sample bars and on the random walk every such pair of levels gives "
                   "the signals of levels 0 (the force index crossing 0); other levels change signals only where "
                   "the force index stays near 0, as on inputs with prices and volumes near 1.",
}
STRATEGY_NOTES.update(ref_signals.SIGNAL_START_NOTES)


def series_probe(seed):
    """Bars of a random walk (PROBE_BARS of each series) for the series probes."""
    import numpy as np
    rng = np.random.default_rng(seed)
    closes = 100.0 + np.cumsum(rng.normal(0.0, 1.5, PROBE_BARS))
    return {"closes": closes, "opens": closes + rng.normal(0.0, 0.8, PROBE_BARS),
            "highs": closes + rng.uniform(0.2, 2.5, PROBE_BARS), "lows": closes - rng.uniform(0.2, 2.5, PROBE_BARS),
            "volumes": rng.uniform(500.0, 2000.0, PROBE_BARS),
            "timestamps": 60000.0 * np.arange(PROBE_BARS) + 3600000.0 * seed}


def computed_text(name):
    return f"Computed: {FACTOR_COMPUTED[name].format(price=PRICE)}." if name in FACTOR_COMPUTED else None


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
            refused = factor_point_refusal(module, name)
            if refused:
                notes[name] = (notes[name] + " " if name in notes else "") + refused
    technical = {entry["id"]: entry for entry in declarations["technical_strategies"]}
    ahead = causality.looking_ahead(module, probe_arguments)
    for kind, name in sorted(ahead):
        if kind == "function":
            notes[name] = (notes[name] + " " if name in notes else "") + causality.lookahead_line(kind, name)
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
        "snake_case as well; a key the function does not know is refused. \"accepted\" gives, for a "
        "number, the least and the greatest value a call takes (found by calling it, the key given alone and "
        "the other keys at their defaults, on a small valid input; a technical strategy over 400 bars), then "
        "each refusal a call answers just outside them, with the values it is answered for; a side without "
        "a bound is not stated for a number, and is the reader's limit for an integer. Other values within "
        "the range may still be refused with the input (a period longer than the series, say). "
        f"{ref_edges.INTRO} A default of "
        "none means the key stays unset unless given, and the function then applies its own rule (a pattern's "
        "own ratio, say). Descriptions come from the module's registries (indicator registry, factor registry, "
        "`strategy_metadata`): they are published texts, and may say less than, or other than, what the function "
        "does (a strategy's criteria list, or its paragraph \"Gives ...\", says what it computes). A \"Probed:\" "
        "line after an indicator's, a factor's or a technical strategy's description says what calling it on "
        "made-up inputs where the description's claim matters (small series with ties and flat stretches, "
        "filings, random walks and swinging series of 600 bars, drawn shapes for the patterns) showed it to do. "
        "The last column of a table, \"changes\", is what other values of the key were "
        "found to change by calling the function on inputs where it gives values (signals, for a strategy): the "
        "keys of a dict result that change, or the values, marks, points or signals; \"nothing\" where no "
        f"value tried changed anything. {ref_fundamental.INTRO} "
        "An indicator's or a factor's paragraph on NaN and infinity says, per "
        "input series, what a NaN and an infinity at one bar do, found the same way. "
        f"{ref_lengths.INTRO} {ref_flat.INTRO} The technical "
        "strategies, run by id through `run_strategy`, are listed after the functions.",
        "",
        ref_nonfinite.METHOD,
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
            lines += function_block(module, name, description, tables, notes,
                                    result_text(module, name, declarations))
    lines += [
        f"## {tech}",
        "",
        "`run_strategy(id, input, config=None)` with one of these ids. Each strategy reads the closes "
        "and the other series of `input` its entry names; `config` overrides its defaults key by key. "
        "A series a strategy reads besides the closes may be left out of `input`: the closes then "
        "stand in for it. The pair strategies (those with the key `secondCloses`) take the second "
        "series in `config`: left at its default, the empty list, it is refused (\"secondCloses must have the "
        "same length as closes\"); empty closes are refused first, as too little data. An entry opens with "
        "the strategy's published name and description, as `get_strategy_by_id` gives them: a description may "
        "say less than the rule does (where it matters, a note after the counts says what the strategy does).",
        "",
        ref_signals.intro_text(),
        "",
        ref_first_signal.INTRO,
        "",
    ]
    by_category = {}
    for strategy_id in sorted(strategies):
        by_category.setdefault(strategies[strategy_id]["category"], []).append(strategy_id)
    for category in sorted(by_category):
        lines += [f"### {category}", ""]
        for strategy_id in by_category[category]:
            entry = strategies[strategy_id]
            reads = ref_signals.reads_text(module, technical[strategy_id])
            lines += [f"#### `{strategy_id}`", "",
                      f"{cell(entry['name'])}. {cell(entry['description']).rstrip('.')}. {reads}", ""]
            lines += [ref_first_signal.probed_text(module, strategy_id, ref_claims_strategies.PROBES), ""]
            lines += [strategy_result_text(module, technical[strategy_id]), ""]
            lines += [ref_first_signal.earliest_text(module, technical[strategy_id]), ""]
            short = ref_lengths.strategy_short_text(module, technical[strategy_id])
            if short:
                lines += [short, ""]
            flat = ref_flat.strategy_flat_text(module, technical[strategy_id])
            if flat:
                lines += [flat, ""]
            counted = ref_signals.defaults_signals_text(module, technical[strategy_id])
            if counted:
                lines += [counted, ""]
            same = ref_signals.same_rule_text(module, technical[strategy_id], list(technical.values()))
            if same:
                lines += [same, ""]
            if ("strategy", strategy_id) in ahead:
                lines += [causality.lookahead_line("strategy", strategy_id), ""]
            if strategy_id in STRATEGY_NOTES:
                lines += [STRATEGY_NOTES[strategy_id], ""]
            fields = with_meaning(technical[strategy_id]["fields"])
            refusals = runtime_refusals(module, technical[strategy_id])
            ranges = runtime_ranges(module, technical[strategy_id])
            changes = ref_signals.key_changes(module, technical[strategy_id]) or {}
            silent = ref_signals.silencing_values(module, technical[strategy_id], ranges)
            fields = [dict(r, refused=refusals.get(r["key"], []), accepted=ranges.get(r["key"]),
                           changes=changes.get(r["key"]), silent=silent.get(r["key"])) for r in fields]
            acts = ref_edges.technical_edges(module, technical[strategy_id], ranges, silent)
            fields = [dict(r, edges=acts.get(r["key"])) for r in fields]
            if fields:
                lines += key_table(fields, "config key", lambda r: r["key"], strategy_id)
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
