"""What docs/reference.md says of a key's edge values in its "accepted" cell
holds, and nothing of the kind is left out.

An edge value: an integer key at 0, 1 and its least accepted value; a
number key at 0 and at each end of its stated range. Its outcome, with the
other keys at their defaults, on inputs on which the defaults give values
(signals, for a strategy): a part of the result empty, NaN or 0 at every
bar, without points or with None as every point's value; an index list of
every bar; a pattern detector marking every bar or none; a strategy giving
no signal (no weight); 0 giving the result of 1. Each is judged here on
other inputs than the reference was made from (other seeds and lengths),
with a classification of its own: each stated outcome must show on every
such input, and each outcome every such input shows (two at least) must be
stated.
"""
import math
import re

import numpy as np
import pytest

import velmora
from test_reference import DECLARATIONS, entry, strategy_entry, table_rows
from test_reference import GENERATOR as G

import ref_edges  # noqa: E402  (scripts/ is on the path once the generator is loaded)
import ref_effects as E  # noqa: E402
import ref_fundamental as F  # noqa: E402
import ref_signals as R  # noqa: E402

TECHNICAL = {e["id"]: e for e in DECLARATIONS["technical_strategies"]}
IDS = G.indicator_ids(DECLARATIONS)
SERIES_INPUTS = [E.series_arguments(bars) for _, bars in E.bar_inputs(seed=23, n=260)]
FACTOR_INPUTS = [E.factor_arguments(seed) for seed in (7, 8)]
STRATEGY_SEEDS = range(20, 26)
TECHNICAL_INPUTS = R.measuring_inputs(seed=3, n=500) + R.measuring_inputs(seed=300, n=900)[1:]

TABLES = (("Config keys", "config"), ("Positional parameters", "positional"),
          ("Parameters to give by position", "positional"))
NUMBER = r"-?(?:\d+(?:\.\d*)?(?:e[+-]?\d+)?|inf)"
VALUES = rf"{NUMBER}(?: to {NUMBER})?(?:(?:, | and ){NUMBER}(?: to {NUMBER})?)*"
CLAUSE = re.compile(rf"^({VALUES}) (gives?|lists?|marks?|acts as 1|acts as the default)(?: (.*?))?"
                    rf"(?: in ((?:`\w+`(?:, )?)+))?$")
STATES = {("give", "NaN at every bar"): "NaN", ("give", "0 at every bar"): "0", ("give", "an empty result"): "empty",
          ("give", "0 at every bar after a NaN warm-up"): "0 after NaN",
          ("give", "NaN at every bar after a warm-up of 0"): "NaN after 0",
          ("give", "0 as every point's value"): "0 points",
          ("give", "no points"): "no points", ("give", "None as every point's value"): "None",
          ("list", "every bar"): "every index", ("mark", "every bar"): "every mark", ("mark", "no bar"): "no mark",
          ("give", "no signal"): "no signal", ("give", "every weight 0"): "no signal",
          ("acts as 1", None): "acts as 1", ("acts as the default", None): "acts as the default"}


def number(text):
    return float(text) if any(c in text for c in ".ei") else int(text)


def said_values(text):
    out = []
    for piece in re.split(r", | and ", text):
        if " to " in piece:
            a, b = map(int, piece.split(" to "))
            out += list(range(a, b + 1)) if b - a < 10 else [a, b]
        else:
            out.append(number(piece))
    return out


def stated(cell):
    """[(values, state, [result keys] or None for the whole result)] of the
    outcome clauses of an "accepted" cell."""
    out = []
    for piece in cell.split("; "):
        m = CLAUSE.match(piece)
        if not m:
            continue
        verb = m[2] if m[2].startswith("acts as") else m[2].rstrip("s")
        state = STATES.get((verb, m[3]))
        if state:
            out.append((said_values(m[1]), state, re.findall(r"`(\w+)`", m[4]) if m[4] else None))
    return out


def says(cell, value, state, part):
    """Whether the cell says `value` gives `state` in `part` (None: the whole
    result); marks at no bar may be said as 0 at every bar."""
    states = {state, "0"} if state == "no mark" else {state}
    return any(value in values and s in states and (parts is None or part in parts)
               for values, s, parts in stated(cell))


# ---------------------------------------------------------------------------
# Calls and their outcomes.

def is_strategy(name):
    try:
        velmora.strategy_defaults(name)
    except (ValueError, TypeError):
        return False
    return True


def inputs_of(name, made_from=False):
    """The test inputs of a function; with `made_from`, the reference's as
    well."""
    params = [p for p, _ in G.parameters_of(velmora, name)]
    if is_strategy(name):
        seeds = list(STRATEGY_SEEDS) + (list(ref_edges.STRATEGY_SEEDS) if made_from else [])
        return [F.probe_inputs(velmora, name, seed) for seed in seeds]
    if {"fundamentals", "on_chain_data", "prediction_data"} & set(params):
        return FACTOR_INPUTS + ([E.factor_arguments(seed) for seed in ref_edges.FACTOR_SEEDS] if made_from else [])
    return SERIES_INPUTS + (E.inputs_of(velmora, name) if made_from else [])


def caller(name):
    if not is_strategy(name):
        return E.caller(velmora, name)
    params = [p for p, _ in G.parameters_of(velmora, name) if p != "config"]
    return lambda arguments, given: getattr(velmora, name)(*[arguments[p] for p in params], given or None)


def kind_of(name, part, value):
    """"series", "marks" (a pattern detector's whole result), "indices",
    "points", "signals" (a strategy's) or None (not judged)."""
    if is_strategy(name):
        return "signals"
    if isinstance(value, np.ndarray):
        if part is None and (IDS.get(name) in G.PATTERN_CODES or value.dtype in (bool, np.int8)):
            return "marks"
        if value.dtype == np.float64:
            return "series"
        if value.dtype.kind in "ui" and value.dtype != np.int8:
            return "indices"
        return None
    if isinstance(value, list) and value and isinstance(value[0], dict):
        return "points"
    return None


def holds_values(value, kind):
    """Whether a part at the defaults gives something an outcome could take
    away."""
    if kind == "series":
        x = value[np.isfinite(value)]
        return x.size > 1 and (x != x[0]).any()
    if kind == "marks":
        return value.any() and not value.all()
    if kind == "indices":
        return value.size > 0
    if kind == "points":
        return any(p["value"] is not None for p in value)
    return np.any(np.nan_to_num(np.asarray(value, dtype=float)) != 0)


def states_of(value, kind, bars):
    """The outcomes a part shows."""
    if kind == "signals":
        return {"no signal"} if not np.any(np.nan_to_num(np.asarray(value, dtype=float)) != 0) else set()
    if isinstance(value, np.ndarray) and value.size == 0:
        return {"no points"} if kind == "points" else {"empty"}
    if kind == "points":
        values = [p["value"] for p in value]
        return {"None"} if all(v is None or v != v for v in values) else {"0 points"} if all(
            v == 0 for v in values) else set()
    if kind == "indices":
        return {"every index"} if np.array_equal(value, np.arange(bars)) else set()
    x = np.asarray(value, dtype=float)
    if kind == "marks":
        return {"no mark"} if not x.any() else {"every mark"} if x.all() else set()
    if np.isnan(x).all():
        return {"NaN"}
    if (x == 0).all():
        return {"0"}
    # The first bars NaN and every bar after them 0, or the first 0 and every
    # bar after them NaN.
    first = np.flatnonzero(~np.isnan(x))[0]
    if first > 0 and (x[first:] == 0).all():
        return {"0 after NaN"}
    first = np.flatnonzero(x != 0)[0]
    if first > 0 and np.isnan(x[first:]).all():
        return {"NaN after 0"}
    return set()


def bars_of(arguments):
    return max(len(v) for v in arguments.values() if isinstance(v, np.ndarray) and v.ndim == 1)


def parts(result):
    return dict(result) if isinstance(result, dict) else {None: result}


def same(a, b):
    a, b = parts(a), parts(b)
    return a.keys() == b.keys() and all(E.equal(a[k], b[k]) for k in a)


def observed(name, key, value, made_from=False, inputs=None):
    """[(result at the defaults, result at value, {part: kind} of the parts
    with values at the defaults, bars)] on the inputs (inputs_of, or those
    given) on which the call at the defaults is taken (and signals, for a
    strategy); None where a call refuses the value."""
    call = caller(name)
    out = []
    for arguments in inputs_of(name, made_from) if inputs is None else inputs:
        try:
            base = call(arguments, {})
        except (ValueError, TypeError):
            continue
        kinds = {p: kind_of(name, p, v) for p, v in parts(base).items()}
        held = {p: k for p, k in kinds.items() if k and holds_values(parts(base)[p], k)}
        if is_strategy(name) and not held:
            continue
        try:
            got = call(arguments, {key: value})
        except (ValueError, TypeError, OverflowError, MemoryError):
            return None
        out.append((base, got, held, bars_of(arguments) if kinds.get(None) == "indices" else None))
    return out


def edge_values(cell, kind):
    """The edge values of an "accepted" cell's range."""
    if kind == "integer":
        m = re.match(r"(-?\d+) to (-?\d+)", cell)
        if not m:
            return []
        least, greatest = int(m[1]), int(m[2])
        return sorted({v for v in (least, 0, 1) if least <= v <= greatest})
    head = cell.split(";")[0]
    ends = {}
    for word, side in (("at least", "low"), ("above", "low"), ("at most", "high"), ("below", "high")):
        m = re.search(rf"(?:^|and ){word} ({NUMBER})", head)
        if m:
            x = float(m[1])
            ends[side] = x if word.startswith("at ") else math.nextafter(x, math.inf if side == "low" else -math.inf)
    inside = ends.get("low", -math.inf) <= 0.0 <= ends.get("high", math.inf)
    return sorted(set(ends.values()) | ({0.0} if inside else set()))


def rows():
    """pytest params (function, key, type, accepted cell) of every integer or
    number row of the functions' tables."""
    out = []
    for name in velmora.__all__:
        text = entry(name)
        for part, _ in TABLES:
            if part not in text:
                continue
            section = text.split(part, 1)[1].split("\n\n", 2)[1]
            for key, cells in table_rows(section).items():
                if cells[1] in ("integer", "number"):
                    out.append(pytest.param(name, key, cells[1], cells[3], id=f"{name}-{key}"))
                    DEFAULTS[(name, key)] = cells[2]
    return out


DEFAULTS = {}  # {(function, key): its "default" cell}, filled by rows()


def shown_states(runs, least=2):
    """{(part, state)} every run with values at the defaults shows, where
    `least` runs at least have them."""
    runs = [r for r in runs if r[2]]
    if len(runs) < max(least, 1):
        return set()
    common = None
    for base, got, held, bars in runs:
        # A state the defaults show too (every point 0, say) is no outcome.
        here = {(p, s) for p, k in held.items()
                for s in states_of(parts(got).get(p), k, bars) - states_of(parts(base).get(p), k, bars)}
        common = here if common is None else common & here
    return common or set()


def acts_as_one(zero, one):
    """Whether 0 gives what 1 gives on every run (two at least), where 1
    changes some result."""
    return (len(one) >= 2 and all(same(got, at_one) for (_, got, _, _), (_, at_one, _, _) in zip(zero, one))
            and any(not same(base, at_one) for base, at_one, _, _ in one))


def acts_as_default(name, key, zero, cell):
    """Whether 0 gives the result at the defaults on every run with values
    there (two at least, the test's and the reference's inputs), where 1 or
    2 changes some result; False where 0 is not an edge value or is the
    default."""
    if not zero or 0 not in edge_values(cell, "integer") or DEFAULTS.get((name, key)) == "0":
        return False
    if len(zero) < 2 or not all(same(base, got) for base, got, _, _ in zero):
        return False
    others = [observed(name, key, v, made_from=True) for v in (1, 2)]
    return any(not same(base, got) for runs in others for base, got, _, _ in runs or [])


def shows(runs, state, keys):
    """Whether every run with values at the defaults (one at least) shows
    `state` in each of `keys` (None: every part with values)."""
    runs = [r for r in runs if r[2]]
    states = {state, "no mark"} if state == "0" else {state, "0"} if state == "no mark" else {state}
    return bool(runs) and all(states & states_of(parts(got).get(p), held[p], bars)
                              for _, got, held, bars in runs for p in (keys or held) if p in held)


def held_bars(name, keys):
    """The bars nonzero and not NaN at the defaults, over the inputs the
    reference follows a run on, of `keys` (None: the whole result)."""
    total = 0
    for arguments in ref_edges.runs_of(velmora, name)[1] + ref_edges.more_inputs(velmora, name):
        try:
            base = caller(name)(arguments, {})
        except (ValueError, TypeError):
            continue
        for p in keys or [None]:
            value = parts(base).get(p)
            if not isinstance(value, np.ndarray) or value.ndim != 1 or value.dtype == object:
                return math.inf
            total += int(np.count_nonzero(np.nan_to_num(value.astype(float))))
    return total


def ends_of_runs_break(name, key, cell, said):
    """Each stated run of values with an outcome ("0 to 9 give 0 at every
    bar", a single value too) ends where the next value no longer shows it
    on some input, the test's, the reference's or those runs are confirmed
    on, where the defaults give values at ref_edges.RUN_SHOWN bars at least
    (a rarer result's runs are not followed), the next value is accepted
    and no default, and the run is shorter than ref_edges.RUN_CAP."""
    m = re.match(r"(-?\d+) to (-?\d+)", cell)
    if not m:
        return
    greatest, default = int(m[2]), DEFAULTS.get((name, key))
    for values, state, keys in said:
        if state in ("acts as 1", "acts as the default"):
            continue
        for first, last in said_runs(values):
            after = last + 1
            if first < 0 or after > greatest or str(after) == default or last - first >= ref_edges.RUN_CAP:
                continue
            if held_bars(name, keys) < ref_edges.RUN_SHOWN:
                continue
            more = observed(name, key, after, made_from=True)
            if more is None:
                continue
            confirm = observed(name, key, after, inputs=ref_edges.more_inputs(velmora, name)) or []
            assert not (shows(more, state, keys) and shows(confirm, state, keys)), (after, state, "holds too", cell)


def unstated(name, key, kind, cell):
    """[(value, state, part)]: the outcomes every input, the test's and the
    reference's, shows at an edge value (two of the reference's inputs with
    values at the defaults at least) that the cell does not state."""
    out = []
    for value in edge_values(cell, kind):
        here = observed(name, key, value, made_from=True)
        tested = sum(1 for _, _, held, _ in observed(name, key, value) or [] if held)
        out += [(value, state, part) for part, state in sorted(shown_states(here or [], least=tested + 2), key=str)
                if not says(cell, value, state, part)]
    return out


@pytest.mark.parametrize("name, key, kind, cell", rows())
def test_edge_outcomes_are_stated_and_hold(name, key, kind, cell):
    said = stated(cell)
    # Truth: every stated outcome shows on every test input with values at
    # the defaults (and 0 gives what 1 gives there).
    for values, state, keys in said:
        for value in values:
            runs = observed(name, key, value)
            if state == "acts as 1":
                assert runs is not None and acts_as_one(runs, observed(name, key, 1)), cell
                continue
            if state == "acts as the default":
                assert runs and all(same(base, got) for base, got, _, _ in runs), cell
                continue
            assert runs and any(held for _, _, held, _ in runs), (value, state, "no test input gives values")
            for _, got, held, bars in runs:
                for part in (keys or held):
                    if part in held:
                        shows = states_of(parts(got).get(part), held[part], bars)
                        assert state in shows or (state == "0" and "no mark" in shows), (value, state, part)
    # Completeness: every outcome shown on every input, the test's and the
    # reference's, is stated, where two of the reference's inputs give
    # values at the defaults (the evidence a statement needs).
    assert unstated(name, key, kind, cell) == [], cell
    runs = {v: observed(name, key, v, made_from=True) for v in edge_values(cell, kind)}
    if kind == "integer":
        ends_of_runs_break(name, key, cell, said)
    tested = len(observed(name, key, 1) or [])
    as_default = kind == "integer" and acts_as_default(name, key, runs.get(0), cell)
    assert as_default == any(s == "acts as the default" for _, s, _ in said), cell
    if runs.get(0) and runs.get(1) and len(runs[1]) >= tested + 2 and not shown_states(runs[0]) and not shown_states(
            runs[1]) and not as_default:
        assert acts_as_one(runs[0], runs[1]) == any(s == "acts as 1" for _, s, _ in said), cell


# ---------------------------------------------------------------------------
# The technical strategies: the values said to give no signal (ref_signals)
# and 0 acting as 1.

SILENCING = re.compile(rf"(?:^|; )({VALUES}) gives? no signal")


def signalling(strategy_id, inputs):
    """[(input, signals at the defaults)] of the inputs on which the
    strategy signals at its defaults."""
    entry = TECHNICAL[strategy_id]
    runs = [(data, R.run(velmora, entry, data, R.with_pair(entry, data, {}))) for _, data in inputs]
    return [(data, s) for data, s in runs if s is not None and s.any()]


def technical_rows():
    return [pytest.param(i, key, cells[1], cells[3], id=f"{i}-{key}") for i in sorted(TECHNICAL)
            for key, cells in table_rows(strategy_entry(i)).items() if cells[1] in ("integer", "number")]


def ticked(data, tick):
    """The bars with every price rounded to `tick` (closes in a row tie)."""
    return {k: v if k == "volumes" else np.round(v / tick) * tick for k, v in data.items()}


# Walks on a tick grid: closes that repeat the one before, which the
# measuring inputs hold only where a drawn shape joins itself.
TICKED_INPUTS = [("walk on a 0.1 grid", ticked(R.walk_bars(2000, seed), 0.1)) for seed in (61, 62)]


def repeats_only(runs):
    """Whether the runs [(input, signals)] signal, every signal at a bar
    whose close equals the one before."""
    bars = [(data["closes"], np.flatnonzero(s)) for data, s in runs if s is not None]
    return len(bars) == len(runs) and any(b.size for _, b in bars) and all(
        i > 0 and c[i] == c[i - 1] for c, b in bars for i in b)


def said_runs(values):
    """[(first, last)] of the runs of consecutive integers among `values`."""
    out = []
    for v in sorted(v for v in values if isinstance(v, int)):
        if out and v == out[-1][1] + 1:
            out[-1][1] = v
        else:
            out.append([v, v])
    return [tuple(r) for r in out]


@pytest.mark.parametrize("strategy_id, key, kind, cell", technical_rows())
def test_technical_edge_values_are_stated_and_hold(strategy_id, key, kind, cell):
    """Every edge value that gives no signal on every input on which the
    defaults signal, the test's and the reference's, is said to give none,
    with every value above it up to the first that signals ("2 to 5");
    0 is said to act as the default exactly where it gives the signals of
    the defaults on each (and 1 or 2 changes some), else to act as 1 exactly
    where it gives the signals of 1 on each; an edge value is said to signal
    only where a close repeats the one before exactly where every signal it
    gives falls on such a bar. What is said holds on the test's inputs."""
    entry = TECHNICAL[strategy_id]
    made_from = signalling(strategy_id, ref_edges.technical_inputs())
    # A strategy that rarely signals at its defaults: the inputs the
    # statements were made on.
    tested = signalling(strategy_id, TECHNICAL_INPUTS) or made_from
    silenced = SILENCING.search(cell)
    said = said_values(silenced[1]) if silenced else []
    default = R.rows_of(entry)[key].get("default")

    def runs(value, inputs):
        return [(base, R.run(velmora, entry, data, R.with_pair(entry, data, {key: value}))) for data, base in inputs]

    def silent(value, inputs):
        return all(s is not None and not s.any() for _, s in runs(value, inputs))

    def accepted(value):
        m = re.match(r"(-?\d+) to (-?\d+)", cell)
        return m is not None and int(m[1]) <= value <= int(m[2]) and value != default

    for value in said:
        assert tested and silent(value, tested), value
    if len(made_from) >= 2:
        for value in edge_values(cell, kind):
            # A number key's 0 is judged on more of the measuring inputs.
            more = signalling(strategy_id, [i for seed in R.ZERO_SEEDS for i in R.measuring_inputs(seed)]) if (
                kind == "number" and value == 0) else []
            if value != default and silent(value, tested + made_from + more):
                assert value in said, (value, cell)
        # A run ends where the next value signals on some input (a run from
        # far below 0 is stated by its first value only, and so is every
        # run of a strategy that signals rarely at its defaults).
        shown = sum(int(np.count_nonzero(base)) for _, base in signalling(
            strategy_id, R.measuring_inputs() + R.wider_inputs()))
        for first, last in said_runs(said):
            if first >= 0 and shown >= R.RUN_SIGNALS_SHOWN and accepted(last + 1):
                assert not silent(last + 1, made_from + tested), (last + 1, "silent too", cell)
    clauses = cell.split("; ")
    acts = "0 acts as 1" in clauses
    as_default = "0 acts as the default" in clauses
    if acts:
        assert all(np.array_equal(a, b) for (_, a), (_, b) in zip(runs(0, tested), runs(1, tested))), cell
    if as_default:
        assert all(np.array_equal(base, s) for base, s in runs(0, tested)), cell
    if kind == "integer" and len(made_from) >= 2 and 0 in edge_values(cell, kind) and default != 0:
        zero = runs(0, tested + made_from)
        same_as_default = all(s is not None and np.array_equal(base, s) for base, s in zero)
        moved = any(s is not None and not np.array_equal(base, s)
                    for v in (1, 2) if v != default and accepted(v) for base, s in runs(v, tested + made_from))
        assert as_default == (same_as_default and moved), cell
    if kind == "integer" and len(made_from) >= 2 and {0, 1} <= set(edge_values(cell, kind)) and not {0, 1} & set(
            said) and not as_default:
        zero, one = runs(0, tested + made_from), runs(1, tested + made_from)
        same_signals = all(a is not None and b is not None and np.array_equal(a, b) for (_, a), (_, b) in zip(zero, one))
        moved = any(not np.array_equal(base, b) for base, b in one if b is not None)
        assert acts == (same_signals and moved), cell
    repeats = re.search(rf"(?:^|; )({VALUES}) signals? only where a close repeats the one before", cell)
    repeating = said_values(repeats[1]) if repeats else []
    ticks = signalling(strategy_id, TICKED_INPUTS)
    for value in repeating:
        assert repeats_only([(data, s) for (data, _), (_, s) in zip(tested + ticks, runs(value, tested + ticks))]), (
            value, cell)
    if kind == "integer" and len(made_from) >= 2:
        for value in edge_values(cell, kind):
            if value != default and value not in repeating:
                inputs = made_from + tested
                assert not repeats_only([(data, s) for (data, _), (_, s) in zip(inputs, runs(value, inputs))]), (
                    value, cell)


@pytest.mark.parametrize("empties, found, text", [
    # A run of the edges carries on the cell's own "0 at every bar".
    ([(0, {None: "0"}, set()), (1, {None: "0"}, set())], [(v, {None: "no mark"}) for v in range(0, 10)],
     "; 0 to 9 give 0 at every bar"),
    # Two values are no run; a gap starts another.
    ([], [(0, {None: "NaN"}), (1, {None: "NaN"}), (3, {None: "NaN"}), (4, {None: "NaN"}), (5, {None: "NaN"})],
     "; 0, 1 and 3 to 5 give NaN at every bar"),
    # Only the part the cell said carries on.
    ([(0, {"a": "NaN"}, {"a", "b"})], [(0, {"a": "NaN", "b": "NaN"}), (1, {"a": "NaN", "b": "NaN"})],
     "; 0 and 1 give NaN at every bar in `a`; 0 and 1 give NaN at every bar in `b`"),
])
def test_runs_are_said_once(empties, found, text):
    empties, rest = ref_edges.carry_runs(empties, found)
    said = {(v, k, s) for v, f, _ in empties for k, s in f.items()}
    assert G.empty_text(empties) + ref_edges.edges_text(rest, said) == text


# The outcomes past a warm-up, in one key of a dict result and at every
# point: each stated, and a cell without its statement caught.
DEGENERATE_LATE = [
    ("mass_index", "mi_period", 0, "0 gives 0 at every bar after a NaN warm-up", ("0 after NaN", None)),
    ("macd", "signalPeriod", 1, "1 gives 0 at every bar after a NaN warm-up in `histogram`",
     ("0 after NaN", "histogram")),
    ("pvo", "signalPeriod", 1, "1 gives 0 at every bar after a NaN warm-up in `histogram`",
     ("0 after NaN", "histogram")),
    ("revenue_growth_cagr", "period", 0, "0 gives 0 as every point's value", ("0 points", None)),
]


def accepted_cell(name, key):
    text = entry(name)
    for part, _ in TABLES:
        if part in text:
            cells = table_rows(text.split(part, 1)[1].split("\n\n", 2)[1]).get(key)
            if cells:
                return cells[1], cells[3]
    raise AssertionError((name, key))


@pytest.mark.parametrize("name, key, value, clause, outcome", DEGENERATE_LATE)
def test_degenerate_after_the_warm_up_or_in_one_key_is_stated(name, key, value, clause, outcome):
    kind, cell = accepted_cell(name, key)
    assert clause in cell.split("; ")
    state, part = outcome
    runs = observed(name, key, value)
    assert runs and all(state in states_of(parts(got).get(part), held[part], bars)
                        for _, got, held, bars in runs if part in held)
    # The cell without the clause leaves an outcome unstated.
    missing = "; ".join(c for c in cell.split("; ") if c != clause)
    assert (value, state, part) in unstated(name, key, "integer" if kind == "integer" else kind, missing)


def test_late_degenerate_states():
    nan = np.nan
    assert states_of(np.array([nan, nan, 0.0, 0.0]), "series", None) == {"0 after NaN"}
    assert states_of(np.array([0.0, 0.0, nan]), "series", None) == {"NaN after 0"}
    assert states_of(np.array([nan, 0.0, 1.0]), "series", None) == set()
    assert ref_edges.part_state(np.array([nan, nan, 0.0, 0.0]), "values", None) == "0 after NaN"
    assert ref_edges.part_state(np.array([0.0, nan, nan]), "values", None) == "NaN after 0"
    assert ref_edges.part_state(np.array([nan, 0.0, 2.0]), "values", None) is None
    points = [{"symbol": "A", "date": d, "value": 0.0} for d in ("2020-01-01", "2021-01-01")]
    assert states_of(points, "points", None) == {"0 points"}
    assert ref_edges.part_state(points, "points", None) == "0 points"
