"""What a NaN, +inf or -inf given by position to a parameter of number type
does, found by calling the function (used by gen_reference.py).

    number_parameters(module, name) -> [parameter]
        the positional parameters of a function that take a plain number
        (integer parameters refuse a float; the pivot-point prices are the
        input, measured by ref_nonfinite);
    outcome(module, name, key, bad) -> {"refused": (type, message)} |
        {"acts": [reference], "states": {part: state}, "other": [part]}
        what one non-finite value does;
    positional_lines(module, name) -> [sentence, ""] | []
        the entry's sentence on them.

A parameter is measured on the inputs its function's other keys are
measured on (ref_edges: ref_effects' random walks, shapes and drawn
patterns; filings, on-chain and market samples for the factors), with more
of them (other seeds, a drawn impulse, walks of calm and lively stretches)
added until MIN_LIVE inputs are live and every two references below give
different results on one of them, where such an input is found. An input
is live where the call with the parameter at its default (a typical value
where a call must give one) holds values (marks some bars and leaves
others, for a pattern). On each live input the call with the parameter NaN, +inf and -inf
is compared with the calls with it at its default (None), at 0 and at the
largest and the smallest value it takes (the largest float, 1.8e308, and
its negative where it takes any). An outcome is what every live input shows:

- refused: the same exception on every input;
- "acts as" a reference: the same result as that call, on every input;
- a state of a part of the result (a key of a dict, or the whole): NaN, 0 or
  an infinity at every bar, NaN or one value from the bar where the
  default's values start, an infinity up to a bar and NaN after it, no bar
  marked or every bar, no points, every point's value None, an empty result;
- otherwise another result, in the parts that neither keep the default's
  values nor show a state.

Only NumPy, the module (passed in), ref_common, ref_edges and ref_effects
are needed.
"""
import math
import sys

import numpy as np
import ref_common  # parameters, probes, accepted ranges
from ref_common import c_exp
import ref_edges  # the inputs and calls of each function
import ref_effects  # parts of a result and their comparison

BADS = (("NaN", math.nan), ("+inf", math.inf), ("-inf", -math.inf))
F64_MAX = sys.float_info.max

# Live inputs a statement needs; walks of calm and lively stretches are
# added (up to LIVELY_TRIES of each temper) until there are MIN_LIVE.
MIN_LIVE = 4
LIVELY_TRIES = 30
LIVELY_BARS = 400
# (moves of a bar when calm, when lively, bars of a stretch): 2 % swings
# for the swing patterns, narrow ranges for the range breaks.
TEMPERS = ((0.0015, 0.02, 30), (0.0005, 0.005, 20))
# The seeds of ref_effects' inputs tried before the lively walks.
MORE_SEEDS = (12, 13, 14, 15)
MORE_FACTOR_SEEDS = (5, 6)

# Prices the pivot-point functions take by position are their input, not a
# setting: ref_nonfinite states what a NaN or an infinity there does.
PRICE_INPUTS = ("high", "low", "close")
# Floats tried to tell a number parameter from one that takes other types:
# an integer parameter refuses each with TypeError.
TRIED_FLOATS = (0.5, 3.5, 50.5)

_CACHE = {}


def cached(key, make):
    if key not in _CACHE:
        _CACHE[key] = make()
    return _CACHE[key]


def takes_float(module, name, param):
    """Whether the probe call takes a plain float for `param`."""
    for value in TRIED_FLOATS:
        try:
            ref_common.probe_call(module, name, **{param: value})
            return True
        except (TypeError, ValueError):
            continue
    return False


def number_parameters(module, name):
    """The parameters of a function, given by position, that take a number
    (found by calling), the pivot-point prices left out."""
    def find():
        inputs = set(ref_common.probe_data()["arguments"])
        params = [p for p, _ in ref_common.parameters_of(module, name)
                  if p != "config" and p not in inputs and p not in PRICE_INPUTS]
        return [p for p in params if takes_float(module, name, p)]
    return cached(("params", module, name), find)


def lively_arguments(seed, temper, n=LIVELY_BARS):
    """A series function's arguments on a walk of calm and lively stretches
    by turns (TEMPERS: the moves of a bar in each and the stretch's bars),
    where patterns form."""
    calm, lively, length = temper
    rng = np.random.default_rng(seed + 7100)
    scale = np.where((np.arange(n) // length) % 2 == 0, calm, lively)
    closes = 100.0 * c_exp(np.cumsum(rng.normal(0.0, 1.0, n) * scale))
    return ref_effects.series_arguments(ref_effects.walk_bars(closes, seed))


def drawn_arguments():
    """Hand-drawn inputs: five waves up whose third is 1.3 times the first
    (and the fourth retraces 0.3 of it), an impulse marked at a least
    extension of wave 3 below 1.3 but not at 1.618."""
    waves = ref_effects.path([0, 5, 15, 25, 35, 45, 55, 65], [105, 100, 110, 104.2, 117.2, 113.3, 125, 119.2])
    return [ref_effects.series_arguments(waves)]


def more_inputs(inputs):
    """The inputs a function is measured on besides its own (`inputs`), in
    order: for a series function ref_effects' inputs drawn from other seeds,
    hand-drawn ones, then lively walks; for a factor, samples from other seeds."""
    if inputs and "closes" not in inputs[0]:
        for seed in MORE_FACTOR_SEEDS:
            yield ref_effects.factor_arguments(seed)
        return
    for seed in MORE_SEEDS:
        for _, bars in ref_effects.bar_inputs(seed=seed):
            yield ref_effects.series_arguments(bars)
    yield from drawn_arguments()
    for temper in TEMPERS:
        for seed in range(LIVELY_TRIES):
            yield lively_arguments(seed, temper)


def row_of(module, name, key):
    return next(r for k, r, _ in ref_effects.keys_of(module, name) if k == key)


def setting(module, name, key):
    """{key: value} the "default" call gives: {} where the call takes None
    for the parameter, else the typical value ref_effects measures from."""
    row = row_of(module, name, key)
    if not row.get("required"):
        return {}
    return {key: ref_effects.REQUIRED_BASE.get(key, ref_effects.base_value(row))}


def references(module, name, key):
    """[(label, {key: value})] the non-finite values are compared with: the
    default (where a call takes None), 0 (unless that is the default) and
    the ends of the accepted range (those a call takes)."""
    def find():
        row = row_of(module, name, key)
        accepted = ref_common.accepted_of(lambda v: ref_common.probe_call(module, name, **{key: v}), row) or {}
        least, greatest = accepted.get("least"), accepted.get("greatest")
        out = [] if row.get("required") else [("the default (as if None)", {})]
        default = None if row.get("required") else row.get("default")
        if (least is None or least <= 0.0) and (greatest is None or greatest >= 0.0) and default != 0:
            out.append(("0", {key: 0.0}))
        out.append(("1.8e308" if greatest is None else f"the largest value it takes, "
                    f"{ref_common.value_text(greatest)}", {key: F64_MAX if greatest is None else greatest}))
        out.append(("-1.8e308" if least is None else f"the smallest value it takes, "
                    f"{ref_common.value_text(least)}", {key: -F64_MAX if least is None else least}))
        return out
    return cached(("references", module, name, key), find)


def parts_and_kinds(module, name, result):
    marks = ref_effects.mark_parts(module, name)
    parts = ref_effects.parts(result)
    return parts, {p: part_kind(p, v, marks) for p, v in parts.items()}


def part_kind(part, value, marks):
    """ref_effects' kind, except that a state per bar held as floats (a
    direction) is judged as values: only a detector's whole result and its
    flags mark bars."""
    kind = ref_effects.part_kind(value, part in marks)
    if kind == "marks" and part is not None and isinstance(value, np.ndarray) and value.dtype == np.float64:
        return "values"
    return kind


def is_live(module, name, result):
    parts, kinds = parts_and_kinds(module, name, result)
    return any(ref_edges.live(v, kinds[p]) for p, v in parts.items())


def live_inputs(module, name, key):
    """[(arguments, result of the default call)] of the inputs on which that
    result holds values: the function's own inputs, then more (more_inputs)
    until MIN_LIVE are and, where they can be found, until every two
    references (the default, 0, the ends) give different results on one of
    them, so that a value said to act as one is told from the others."""
    def find():
        call, inputs, _ = ref_edges.runs_of(module, name)
        base = setting(module, name, key)
        refs = references(module, name, key)
        untold = {(a, b) for i, (a, _) in enumerate(refs) for b, _ in refs[i + 1:]}
        out = []

        def consider(arguments, needed):
            try:
                result = call(arguments, base)
            except (ValueError, TypeError):
                return
            if not is_live(module, name, result):
                return
            given = {label: result_of(call, arguments, value) for label, value in refs}
            told = {(a, b) for a, b in untold if not same_result(given[a], given[b])}
            if needed or told:
                out.append((arguments, result))
                untold.difference_update(told)
        for arguments in inputs:
            consider(arguments, True)
        for arguments in more_inputs(inputs):
            if len(out) >= MIN_LIVE and not untold:
                break
            consider(arguments, len(out) < MIN_LIVE)
        return out
    return cached(("live", module, name, key), find)


def result_of(call, arguments, given):
    """The result of a call, or the exception it raises."""
    try:
        return call(arguments, given)
    except (ValueError, TypeError, OverflowError, MemoryError) as e:
        return e


def same_result(a, b):
    if isinstance(a, Exception) or isinstance(b, Exception):
        return type(a) is type(b) and str(a) == str(b)
    return ref_edges.same(a, b)


def values_state(x, base):
    """The state of a float series against the default's (None: none)."""
    x = np.asarray(x, dtype=float)
    if x.size == 0:
        return "empty"
    if np.isnan(x).all():
        return "NaN at every bar"
    if np.isposinf(x).all():
        return "+inf at every bar"
    if np.isneginf(x).all():
        return "-inf at every bar"
    if np.isinf(x).all():
        return "an infinity at every bar"
    if (x == 0.0).all():
        return "0 at every bar"
    inf = np.isinf(x)
    if inf[0] and not np.isfinite(x).any():
        k = int(np.argmin(inf))
        if not inf[k:].any() and np.isnan(x[k:]).all() and len(set(np.sign(x[:k]))) == 1:
            return f"{'+' if x[0] > 0 else '-'}inf up to a bar, then NaN to the end"
    b = np.asarray(base, dtype=float)
    if b.shape == x.shape:
        s = ref_effects.start_of(b)
        if 0 < s < len(x) and ref_effects.equal(x[:s], b[:s]):
            rest = x[s:]
            if np.isnan(rest).all():
                return "NaN from where the default's values start"
            if np.isfinite(rest).all() and (rest == rest[0]).all():
                return f"{ref_common.value_text(float(rest[0]))} from where the default's values start"
    return None


def state_of(value, base, kind, bars):
    """The degenerate state of one part of a result, or None."""
    if kind == "values":
        return values_state(value, base)
    if kind == "marks":
        x = np.nan_to_num(ref_effects.as_float(value))
        if x.size == 0:
            return "empty"
        return "no mark" if not x.any() else "every mark" if x.all() else None
    return {"empty": "empty", "NaN": "NaN", "every index": "every index", "no points": "no points",
            "None": "None"}.get(ref_edges.part_state(value, kind, bars))


def outcome(module, name, key, bad):
    """What `bad` given for `key` does on every live input (module
    docstring); None with fewer than two live inputs."""
    lives = live_inputs(module, name, key)
    if len(lives) < ref_edges.MIN_INPUTS:
        return None
    call, _, _ = ref_edges.runs_of(module, name)
    refs = references(module, name, key)
    acts = [label for label, _ in refs]
    seen, refusals = [], set()
    for arguments, base in lives:
        try:
            got = call(arguments, {key: bad})
        except (ValueError, TypeError, OverflowError, MemoryError) as e:
            refusals.add((type(e).__name__, str(e)))
            continue
        acts = [label for label, given in refs
                if label in acts and same_result(result_of(call, arguments, given), got)]
        parts, kinds = parts_and_kinds(module, name, base)
        after = ref_effects.parts(got)
        seen.append({p: (state_of(after.get(p), v, kinds[p], ref_edges.bars_of(arguments)),
                         not ref_effects.equal(v, after.get(p)))
                     for p, v in parts.items() if ref_edges.live(v, kinds[p])})
    if refusals:
        if len(refusals) == 1 and not seen:
            return {"refused": next(iter(refusals))}
        return {"refused on some": sorted(refusals)}
    # A part is judged on the inputs where the default gives it values.
    changed = sorted({p for here in seen for p, (_, moved) in here.items() if moved}, key=str)
    states, other = {}, []
    for p in changed:
        found = {here[p][0] for here in seen if p in here}
        if len(found) == 1 and None not in found and sum(p in here for here in seen) >= ref_edges.MIN_INPUTS:
            states[p] = found.pop()
        else:
            other.append(p)
    return {"acts": acts, "states": states, "other": other}


def joined(items):
    items = list(items)
    return items[0] if len(items) == 1 else ", ".join(items[:-1]) + " and " + items[-1]


def parts_text(parts):
    return "" if parts == [None] else " in " + joined(f"`{p}`" for p in parts)


def outcome_text(found, many):
    """The verb phrase of one outcome, for one value or several."""
    if found is None:
        return "not measured (no input tried gave values at the default)"
    if "refused" in found:
        kind, message = found["refused"]
        return f"{'are' if many else 'is'} refused with {kind} \"{message}\""
    if "refused on some" in found:
        said = "; ".join(f"{k} \"{m}\"" for k, m in found["refused on some"])
        return f"{'are' if many else 'is'} refused on some inputs ({said})"
    pieces = []
    if found["acts"]:
        pieces.append(("act" if many else "acts") + " " + joined(f"as {r}" for r in found["acts"]))
    by_verb = {}
    for part, state in found["states"].items():
        one, more, words = ref_edges.STATE_WORDS.get(state, ("gives", "give", state))
        by_verb.setdefault(more if many else one, {}).setdefault(words, []).append(part)
    for verb, said in by_verb.items():
        pieces.append(f"{verb} " + " and ".join(f"{words}{parts_text(sorted(parts, key=str))}"
                                                 for words, parts in said.items()))
    if not found["acts"] and found["other"]:
        pieces.append(f"{'give' if many else 'gives'} another result{parts_text(found['other'])}")
    if not pieces:
        pieces.append(f"{'give' if many else 'gives'} another result")
    return " and ".join(pieces)


def parameter_text(module, name, key):
    """"`key` NaN and +inf act as ..., -inf ...": the outcomes of one
    parameter, values with the same outcome said once."""
    groups = {}
    for label, bad in BADS:
        found = outcome(module, name, key, bad)
        groups.setdefault(repr(found), (found, []))[1].append(label)
    clauses = [f"{joined(labels)} {outcome_text(found, len(labels) > 1)}" for found, labels in groups.values()]
    return f"`{key}` " + ", ".join(clauses)


LEAD = "Given by position (the other parameters at their defaults), "


def positional_text(module, name):
    params = number_parameters(module, name)
    if not params:
        return None
    return LEAD + "; ".join(parameter_text(module, name, p) for p in params) + "."


def positional_lines(module, name):
    """The entry's lines: the sentence and a blank line, or none."""
    text = positional_text(module, name)
    return [text, ""] if text else []
