"""What a key does at the edges of what it accepts, found by calling the
function (used by gen_reference.py): the values a reader would not guess
from the range alone.

    edges(module, name, row) -> [(value, outcome)]
        for a key of an indicator's, a factor's or a fundamental, blended or
        portfolio strategy's table (its "accepted" range found);
    technical_edges(module, entry, ranges, silent) -> {key: [(0, "acts as 1")]}
        for a technical strategy's integer keys (ref_signals says which
        values give no signal): 0 acting as the default or as 1, and values
        that signal only where a close repeats the one before;
    edges_text(found) -> "; 0 lists every bar; 0 acts as the default"
        the clauses the "accepted" cell adds;
    INTRO: the sentence of the reference's introduction that reads them.

Tried: an integer key at 0, 1 and its least accepted value; a number key at
0 and at each end of its accepted range (an end the range states). An
integer's outcome is followed upwards (follow_runs): 2, 3, ... while each
shows it, on more_inputs too. The
other keys stay at their defaults. A value is judged on the inputs on which
the call at the defaults gives values (signals, for a strategy), two at
least, and an outcome is kept only where every such input shows it:

- a part of the result (a key of a dict result, or the whole) empty, NaN at
  every bar, 0 at every bar, 0 at every bar after a NaN warm-up (NaN after a
  warm-up of 0), without points, with None or 0 as every point's value,
  where the defaults give values there;
- an index list holding every bar, or marks at every bar (or at none), where
  the defaults mark some bars and leave others;
- a strategy giving no signal (every weight 0, for a portfolio);
- 0 giving the result of the defaults where 1 or 2 gives another (0 acts as
  the default), else 0 giving the result of 1 where 1 itself gives values
  that differ from the defaults' (0 acts as 1).

The inputs: those ref_effects measures the indicators on (random walks,
shapes and drawn patterns) and the factors on (filings, prices, on-chain and
market samples: two seeds), the strategies' probe inputs of ref_fundamental
(twelve seeds; those on which the defaults signal) and the technical
strategies' measuring inputs of ref_signals.

Only NumPy, the module (passed in), ref_common, ref_effects, ref_fundamental
and ref_signals are needed.
"""
import math

import numpy as np

import ref_common  # the kinds' limits and the value texts
import ref_effects  # the indicators' and factors' inputs and calls
import ref_fundamental  # the strategies' inputs
import ref_signals  # the technical strategies' inputs and runs


INTRO = ("After the range, \"accepted\" names the edge values (an integer key at 0, 1 and its least value, a "
         "number key at 0 and at the ends of its range) that, the other keys at their defaults, give on every input "
         "tried where the defaults give values an empty result, NaN or 0 at every bar, 0 at every bar after a NaN "
         "warm-up (or NaN after a warm-up of 0), no points, 0 as every point's value, an index of every bar, marks "
         "at every bar or at none, no signal, or the result of the defaults (\"0 acts as the default\", where 1 "
         "or 2 changes it) or of 1 (\"0 acts as 1\"); for a technical strategy, \"2 signals only where a "
         "close repeats the one before\" says that every signal the value gives on those inputs falls on a bar whose "
         "close equals the previous bar's. For an indicator, a factor or a fundamental strategy, \"0 to 9 give 0 at "
         "every bar\" names every integer from such an edge value up to the last before one that does not (also "
         "on longer inputs of other seeds), where the defaults give values at 40 bars at least.")


# The seeds of ref_effects.factor_arguments the factors are judged on, and
# of ref_fundamental.probe_inputs the strategies are (more than the changes
# are measured on: 0 may act as 1 on most filings but not on all).
FACTOR_SEEDS = (3, 4)
STRATEGY_SEEDS = range(1, 13)
# Inputs on which the defaults give values an outcome needs.
MIN_INPUTS = 2


def tried_values(row):
    """The edge values of a row with an accepted range, in order."""
    accepted = row.get("accepted")
    if not accepted:
        return []
    kind = row["kind"]
    if kind in ("u32", "i32"):
        low, high = {"u32": (0, ref_common.U32_MAX), "i32": (ref_common.I32_MIN, ref_common.I32_MAX)}[kind]
        least = low if accepted["least"] is None else accepted["least"]
        greatest = high if accepted["greatest"] is None else accepted["greatest"]
        return sorted({v for v in (least, 0, 1) if least <= v <= greatest})
    if kind == "f64":
        least, greatest = accepted["least"], accepted["greatest"]
        inside = (least is None or least <= 0.0) and (greatest is None or greatest >= 0.0)
        return sorted({v for v in (least, 0.0 if inside else None, greatest) if v is not None})
    return []


def is_strategy(module, name):
    try:
        module.strategy_defaults(name)
    except (ValueError, TypeError):
        return False
    return True


def bars_of(arguments):
    """The bars of an input: the length of its longest series."""
    lengths = [len(v) for v in arguments.values() if isinstance(v, np.ndarray) and v.ndim == 1]
    return max(lengths) if lengths else None


def part_state(value, kind, bars):
    """The degenerate state of one part of a result, or None."""
    if kind == "values":
        x = np.asarray(value, dtype=float)
        if x.size == 0:
            return "empty"
        return "NaN" if np.isnan(x).all() else "0" if (x == 0.0).all() else after_warm_up(x)
    if kind == "indices":
        if value.size == 0:
            return "empty"
        return "every index" if bars and np.array_equal(value, np.arange(bars)) else None
    if kind == "marks":
        x = np.nan_to_num(ref_effects.as_float(value))
        if x.size == 0:
            return "empty"
        return "no mark" if not x.any() else "every mark" if x.all() else None
    if kind == "points":
        if len(value) == 0:  # an empty float64 array, or an empty list
            return "no points"
        points = list(ref_effects.point_map(value).values())
        return "None" if all(v is None for v in points) else "0 points" if all(
            v is not None and v == 0.0 for v in points) else None
    if kind == "number":
        return "NaN" if isinstance(value, float) and math.isnan(value) else None
    return None


def after_warm_up(x):
    """"0 after NaN" where a series is NaN at its first bars and 0 at every
    bar after them, "NaN after 0" where it is 0 at its first bars and NaN at
    every bar after them, else None (a series NaN or 0 throughout is said
    so by part_state)."""
    nan = np.isnan(x)
    lead = int(np.argmin(nan)) if not nan.all() else x.size
    if 0 < lead < x.size and (x[lead:] == 0.0).all():
        return "0 after NaN"
    zero = x == 0.0
    lead = int(np.argmin(zero)) if not zero.all() else x.size
    if 0 < lead < x.size and nan[lead:].all():
        return "NaN after 0"
    return None


def live(value, kind):
    """Whether a part at the defaults holds what a degenerate state would
    take away (marks: some bars marked and some not)."""
    if kind == "marks":
        x = np.nan_to_num(ref_effects.as_float(value))
        return bool(x.any()) and not x.all()
    return ref_effects.active(value, kind)


def function_runs(module, name):
    """(call(arguments, {key: value}), [arguments], marks) of an indicator
    or a factor."""
    call = ref_effects.caller(module, name)
    params = [p for p, _ in ref_common.parameters_of(module, name)]
    if {"fundamentals", "on_chain_data", "prediction_data"} & set(params):
        inputs = [ref_effects.factor_arguments(seed) for seed in FACTOR_SEEDS]
    else:
        inputs = ref_effects.inputs_of(module, name)
    return call, inputs, ref_effects.mark_parts(module, name)


def strategy_runs(module, name):
    """The same for a fundamental, blended or portfolio strategy: its probe
    inputs on which the defaults signal."""
    params = [p for p, _ in ref_common.parameters_of(module, name)]
    fn = getattr(module, name)

    def call(arguments, given):
        return fn(*[arguments[p] for p in params if p != "config"], given or None)

    inputs = [ref_fundamental.probe_inputs(module, name, seed) for seed in STRATEGY_SEEDS]
    return call, inputs, set()


_RUNS = {}


def runs_of(module, name):
    if (module, name) not in _RUNS:
        _RUNS[(module, name)] = strategy_runs(module, name) if is_strategy(module, name) else function_runs(module,
                                                                                                          name)
    return _RUNS[(module, name)]


# The inputs a value past the edge values must also show a run's outcome
# on: a rare pattern's absence at the next values may hold on the
# measuring inputs by want of chances only. Other seeds (longer series for
# the series functions, and a walk with larger steps).
RUN_SERIES_SEEDS = (12, 13)
RUN_SERIES_BARS = 600
RUN_FACTOR_SEEDS = (5, 6)
RUN_STRATEGY_SEEDS = range(13, 19)
# The most values a run is followed past its edge value.
RUN_CAP = 64
# The bars a part must hold (nonzero, not NaN) at the defaults over the
# measuring inputs and more_inputs before a run in it is followed past the
# edge values (INTRO says the number): a detector that marks a dozen bars
# there at its defaults marks none at most other values too.
RUN_SHOWN = 40


def volatile_walk(seed, n=RUN_SERIES_BARS):
    rng = np.random.default_rng(seed)
    return ref_effects.walk_bars(100.0 + np.cumsum(rng.normal(0.0, 3.0, n)), seed)


_MORE = {}


def more_inputs(module, name):
    """The inputs a run's values past the edge values are confirmed on
    (RUN_SERIES_SEEDS and the rest)."""
    if (module, name) not in _MORE:
        params = [p for p, _ in ref_common.parameters_of(module, name)]
        if is_strategy(module, name):
            inputs = [ref_fundamental.probe_inputs(module, name, seed) for seed in RUN_STRATEGY_SEEDS]
        elif {"fundamentals", "on_chain_data", "prediction_data"} & set(params):
            inputs = [ref_effects.factor_arguments(seed) for seed in RUN_FACTOR_SEEDS]
        else:
            # The drawn patterns are the same for every seed: the shapes
            # and the gapped candles only.
            bars = [b for seed in RUN_SERIES_SEEDS for _, b in ref_effects.bar_inputs(seed, RUN_SERIES_BARS)[:6]]
            bars += [volatile_walk(seed) for seed in RUN_SERIES_SEEDS]
            inputs = [ref_effects.series_arguments(b) for b in bars]
        _MORE[(module, name)] = inputs
    return _MORE[(module, name)]


def outcomes(module, name, key, value, base_of, inputs=None):
    """{part of the result (None: the whole): state} that every input with
    values at the defaults shows for the key at `value`; {} with fewer than
    MIN_INPUTS such inputs. `base_of(arguments)`: the result at the
    defaults, None where it holds no values (no signal, for a strategy).
    `inputs`: those of runs_of unless given."""
    call, measuring, marks = runs_of(module, name)
    inputs = measuring if inputs is None else inputs
    strategy = is_strategy(module, name)
    found, seen = None, 0
    for arguments in inputs:
        base = base_of(arguments)
        if base is None:
            continue
        try:
            got = call(arguments, {key: value})
        except (ValueError, TypeError, OverflowError, MemoryError):
            return {}
        if strategy:
            none = "no weight" if name in ref_fundamental.PORTFOLIO else "no signal"
            here = {None: none} if not ref_fundamental.signals(got) else {}
            seen += 1
        else:
            first, other = ref_effects.parts(base), ref_effects.parts(got)
            kinds = {p: ref_effects.part_kind(v, p in marks) for p, v in first.items()}
            # A state per bar (a direction, say) marks nothing: only a
            # detector's whole result is judged as marks.
            held = {p for p, v in first.items() if live(v, kinds[p]) and (kinds[p] != "marks" or p is None)}
            if not held:
                continue
            seen += 1
            here = {p: part_state(other.get(p), kinds[p], bars_of(arguments)) for p in held if p in other}
            # A state the defaults show as well (every point 0, say) is no outcome of the value.
            here = {p: s for p, s in here.items() if s and s != part_state(first[p], kinds[p], bars_of(arguments))}
        found = here if found is None else {p: s for p, s in found.items() if here.get(p) == s}
        if not found:
            return {}
    return found if seen >= MIN_INPUTS else {}


def _zero_acts_as(module, name, key, base_of, other):
    """Whether 0 gives the result of `other` on every input with values at
    the defaults (two at least), where `other` changes the result of some:
    `other(arguments, base)` is the pair (the result 0 must equal, the
    results that show the key moves anything); None where it cannot run."""
    call, inputs, _ = runs_of(module, name)
    seen, moved = 0, False
    for arguments in inputs:
        base = base_of(arguments)
        if base is None:
            continue
        try:
            zero = call(arguments, {key: 0})
            target, movers = other(call, arguments, base)
        except (ValueError, TypeError, OverflowError, MemoryError):
            return False
        if not same(zero, target):
            return False
        moved = moved or any(m is not None and not same(m, base) for m in movers)
        seen += 1
    return moved and seen >= MIN_INPUTS


def acts_as_default(module, name, key, base_of):
    """Whether 0 gives the result at the defaults, where 1 or 2 changes the
    result of some input (a key that changes nothing is not said to)."""
    def other(call, arguments, base):
        movers = []
        for value in (1, 2):
            try:
                movers.append(call(arguments, {key: value}))
            except (ValueError, TypeError, OverflowError, MemoryError):
                movers.append(None)
        return base, movers
    return _zero_acts_as(module, name, key, base_of, other)


def acts_as_one(module, name, key, base_of):
    """Whether 0 gives the result of 1, where 1 changes the result of some
    input."""
    def other(call, arguments, base):
        one = call(arguments, {key: 1})
        return one, [one]
    return _zero_acts_as(module, name, key, base_of, other)


def same(a, b):
    a, b = ref_effects.parts(a), ref_effects.parts(b)
    return a.keys() == b.keys() and all(ref_effects.equal(a[p], b[p]) for p in a)


def edges(module, name, row):
    """[(value, {part: state} | "acts as 1")]: the degenerate outcomes of a
    key's edge values (module docstring)."""
    values = tried_values(row)
    if not values:
        return []
    call, _, _ = runs_of(module, name)
    strategy = is_strategy(module, name)
    bases = {}

    def base_of(arguments):
        if id(arguments) not in bases:
            try:
                result = call(arguments, {})
            except (ValueError, TypeError):
                result = None
            if strategy and not ref_fundamental.signals(result):
                result = None
            bases[id(arguments)] = result
        return bases[id(arguments)]

    key = row["key"]
    out = []
    for value in values:
        found = outcomes(module, name, key, value, base_of)
        if found:
            out.append((value, found))
        elif value == 0 and row["kind"] in ("u32", "i32") and row.get("default") != 0 and acts_as_default(
                module, name, key, base_of):
            out.append((0, "acts as the default"))
        elif value == 0 and row["kind"] in ("u32", "i32") and 1 in values and not outcomes(
                module, name, key, 1, base_of) and acts_as_one(module, name, key, base_of):
            out.append((0, "acts as 1"))
    if row["kind"] in ("u32", "i32"):
        out = follow_runs(module, name, row, values, out, base_of)
    return out


def shown_at_defaults(module, name, part, base_of):
    """The bars of a part (None: the whole result) nonzero and not NaN at
    the defaults over the measuring inputs and more_inputs (a part that
    is no series: RUN_SHOWN)."""
    total = 0
    for arguments in runs_of(module, name)[1] + more_inputs(module, name):
        base = base_of(arguments)
        if base is None:
            continue
        value = ref_effects.parts(base).get(part)
        try:
            x = np.nan_to_num(ref_effects.as_float(value))
        except (TypeError, ValueError, AttributeError):
            return RUN_SHOWN
        if x.ndim != 1:
            return RUN_SHOWN
        total += int(np.count_nonzero(x))
    return total


def follow_runs(module, name, row, values, found, base_of):
    """`found` with each outcome of a non-negative edge value followed
    upwards: v + 1, v + 2, ... while each shows it on the measuring inputs
    and on more_inputs (an edge value's own outcome stands as found), up to
    the first value that does not, the default, the greatest accepted value
    or RUN_CAP values on."""
    key, default = row["key"], row.get("default")
    greatest = row["accepted"].get("greatest")
    greatest = {"u32": ref_common.U32_MAX, "i32": ref_common.I32_MAX}[row["kind"]] if greatest is None else greatest
    states = {v: dict(f) for v, f in found if isinstance(f, dict)}
    for start in sorted(states):
        if start < 0:
            continue
        for part, state in list(states[start].items()):
            if shown_at_defaults(module, name, part, base_of) < RUN_SHOWN:
                continue
            v = start + 1
            while v <= greatest and v != default and v not in values and v - start <= RUN_CAP:
                if outcomes(module, name, key, v, base_of).get(part) != state or outcomes(
                        module, name, key, v, base_of, more_inputs(module, name)).get(part) != state:
                    break
                states.setdefault(v, {})[part] = state
                v += 1
    same_as = [(v, f) for v, f in found if isinstance(f, str)]
    return sorted(same_as + list(states.items()), key=lambda item: item[0])


def said_integers(texts):
    """The integers of ref_signals.silencing_values' texts ("0", "2 to 5")."""
    out = set()
    for text in texts or ():
        if " to " in text:
            a, b = map(int, text.split(" to "))
            out |= set(range(a, b + 1))
        elif "." not in text:
            out.add(int(text))
    return out


# A walk longer than the measuring inputs: a key whose default is a length
# (bars per session, say) may give the signals of its 0 only on inputs
# shorter than the default.
LONG_WALK = 5000


def technical_inputs():
    """The inputs a technical strategy's edge values are judged on: the
    measuring inputs, the wider ones and a long walk."""
    return (ref_signals.measuring_inputs() + ref_signals.wider_inputs()
            + (("long random walk", ref_signals.walk_bars(LONG_WALK, ref_signals.WALK_SEED + 2)),))


def technical_edges(module, entry, ranges, silent):
    """{key: [(value, outcome)]} of a technical strategy's integer keys, each
    judged on every input of technical_inputs() on which the defaults
    signal:
    - (0, "acts as the default"): 0 gives the signals of the defaults, where
      1 or 2 changes the signals of some;
    - else (0, "acts as 1"): 0 gives the signals of 1, where 1 changes the
      signals of some; the keys `silent` ({key: texts},
      ref_signals.silencing_values) says 0 or 1 of are left out;
    - (value, "repeats only"): an edge value (0, 1, the least accepted)
      that signals, but only at bars whose close equals the one before."""
    signalling = []
    for _, data in technical_inputs():
        base = ref_signals.run(module, entry, data, ref_signals.with_pair(entry, data, {}))
        if base is not None and base.any():
            signalling.append((data, base))
    if len(signalling) < MIN_INPUTS:
        return {}

    def runs(key, value):
        return [(data, ref_signals.run(module, entry, data, ref_signals.with_pair(entry, data, {key: value})))
                for data, _ in signalling]

    def equal(a, b):
        return all(x is not None and y is not None and np.array_equal(x, y) for (_, x), (_, y) in zip(a, b))

    def moved(at):
        return any(s is not None and not np.array_equal(s, base) for (_, s), (_, base) in zip(at, signalling))

    out = {}
    for row in entry["fields"]:
        key = row["key"]
        if row["kind"] not in ("u32", "i32"):
            continue
        values = [v for v in tried_values(dict(row, accepted=ranges.get(key))) if v != row.get("default")]
        found = []
        if 0 in values:
            zero = runs(key, 0)
            if equal(zero, signalling) and any(moved(runs(key, v)) for v in (1, 2) if v != row.get("default")):
                found.append((0, "acts as the default"))
            elif 1 in values and not {0, 1} & said_integers(silent.get(key)):
                one = runs(key, 1)
                if equal(zero, one) and moved(one):
                    found.append((0, "acts as 1"))
        found += [(v, "repeats only") for v in values if repeats_only(runs(key, v))]
        if found:
            out[key] = found
    return out


def repeats_only(runs):
    """Whether the runs ([(input, signals)]) give signals, each at a bar
    whose close equals the one before: a window too short to signal on
    moving closes may still signal where two closes in a row tie (as
    prices on a tick grid often do)."""
    if any(signals is None for _, signals in runs):
        return False
    at = [(data["closes"], np.flatnonzero(signals)) for data, signals in runs]
    return any(len(bars) for _, bars in at) and all(
        i > 0 and closes[i] == closes[i - 1] for closes, bars in at for i in bars)


# The clause of each state: (verb for one value, verb for several, words).
STATE_WORDS = {
    "empty": ("gives", "give", "an empty result"),
    "NaN": ("gives", "give", "NaN at every bar"),
    "0": ("gives", "give", "0 at every bar"),
    "0 after NaN": ("gives", "give", "0 at every bar after a NaN warm-up"),
    "NaN after 0": ("gives", "give", "NaN at every bar after a warm-up of 0"),
    "0 points": ("gives", "give", "0 as every point's value"),
    "no points": ("gives", "give", "no points"),
    "None": ("gives", "give", "None as every point's value"),
    "every index": ("lists", "list", "every bar"),
    "every mark": ("marks", "mark", "every bar"),
    "no mark": ("marks", "mark", "no bar"),
    "no signal": ("gives", "give", "no signal"),
    "no weight": ("gives", "give", "every weight 0"),
}
# The clauses of the outcomes that are no state of the result: (for one
# value, for several).
SAME_AS_WORDS = {
    "acts as 1": ("acts as 1", "act as 1"),
    "acts as the default": ("acts as the default", "act as the default"),
    "repeats only": ("signals only where a close repeats the one before",
                     "signal only where a close repeats the one before"),
}


# The state the cell may have said in other words: a detector's marks as
# 0 at every bar.
SAID_AS = {"no mark": "0"}


def shown(value):
    return ref_common.value_text(value)


def edges_text(found, already=()):
    """The clauses of edges(...) for an "accepted" cell, values with the same
    outcome joined ("0 and 1 give no signal"); an outcome of `already`
    ((value, part, state) said by the cell before) is left out."""
    said = {}
    for value, outcome in found:
        if isinstance(outcome, str):
            said.setdefault((outcome, None), []).append(value)
            continue
        parts = {p: s for p, s in outcome.items() if (value, p, SAID_AS.get(s, s)) not in already}
        by_state = {}
        for part, state in parts.items():
            by_state.setdefault(state, []).append(part)
        for state, keys in by_state.items():
            where = "" if keys == [None] else " in " + ", ".join(f"`{k}`" for k in sorted(keys))
            said.setdefault((state, where), []).append(value)
    clauses = []
    for (state, where), values in said.items():
        names = run_names(values)
        joined = names[0] if len(names) == 1 else ", ".join(names[:-1]) + " and " + names[-1]
        if state in SAME_AS_WORDS:
            clauses.append(f"{joined} {SAME_AS_WORDS[state][0 if len(values) == 1 else 1]}")
            continue
        one, many, words = STATE_WORDS[state]
        clauses.append(f"{joined} {one if len(values) == 1 else many} {words}{where}")
    return "".join(f"; {c}" for c in clauses)


def run_names(values, text=shown):
    """The texts of values in order, three or more consecutive integers as
    one run ("2 to 9")."""
    runs = []
    for v in values:
        if runs and isinstance(v, int) and isinstance(runs[-1][1], int) and v == runs[-1][1] + 1:
            runs[-1][1] = v
        else:
            runs.append([v, v])
    out = []
    for a, b in runs:
        out += [text(a)] if a == b else [text(a), text(b)] if b == a + 1 else [f"{text(a)} to {text(b)}"]
    return out


def carry_runs(empties, found):
    """(empties, found): each outcome of `found` (edges) that carries on one
    of `empties` (gen_reference.empty_values: [(value, {part: state},
    parts)]) at the next integer, in the same part and the same state in
    the empties' words (SAID_AS), moved to the empties, so that a run is
    said once ("0 to 9 give 0 at every bar")."""
    empties = [(v, dict(f), p) for v, f, p in empties]
    at = {v: (f, p) for v, f, p in empties if isinstance(v, int)}
    rest = []
    for value, outcome in found:
        before = at.get(value - 1) if isinstance(outcome, dict) and isinstance(value, int) else None
        carried = {part: SAID_AS.get(state, state) for part, state in outcome.items()
                   if before and before[0].get(part) == SAID_AS.get(state, state)} if before else {}
        if carried:
            if value in at:
                at[value][0].update(carried)
            else:
                at[value] = (carried, before[1])
                empties.append((value, carried, before[1]))
            outcome = {p: s for p, s in outcome.items() if p not in carried}
        if outcome:
            rest.append((value, outcome))
    return empties, rest
