"""What docs/reference.md says a NaN, +inf or -inf given by position to a
parameter of number type does holds, and no such parameter is left out.

Each entry's sentence ("Given by position (...), `tolerance` NaN and +inf
act as 1.8e308, -inf acts as 0 and as -1.8e308 and
marks no bar.") is read back and judged here on other inputs than the
reference was made from (other seeds and lengths, another drawn impulse),
with a classification of its own: a value said to act as the default
(None), 0 or an end of the range gives that call's result on every input
where the default gives values; a stated state (NaN at every bar, no bar
marked, no points, ...) shows on each; a part said to take another result
differs from the default's on one. Nothing is left out: a value said to act
as none of these differs from each somewhere. The list of parameters is
found by calling every module function, not from the reference.
"""
import math
import re
import sys

import helpers  # first: it puts scripts/ on the path for the measuring modules
import numpy as np
import pytest
import ref_effects as E
import ref_positional
from ref_common import c_exp
import velmora
from test_reference import DECLARATIONS, entry

G = helpers.generator()

BADS = {"NaN": math.nan, "+inf": math.inf, "-inf": -math.inf}
F64_MAX = sys.float_info.max
LEAD = "Given by position (the other parameters at their defaults), "
PRICES = ("high", "low", "close")  # the pivot-point functions' input, stated by the NaN and infinity paragraph


# ---------------------------------------------------------------------------
# The parameters, found by calling.

def takes_float(name, param):
    for value in (0.5, 3.5, 50.5):
        try:
            G.probe_call(velmora, name, **{param: value})
            return True
        except (TypeError, ValueError):
            pass
    return False


def found_parameters():
    """{function: [parameter]} of the positional parameters a call takes a
    plain float for (the series, records and config excluded, and the
    pivot-point prices)."""
    inputs = set(G.probe_data()["arguments"])
    out = {}
    for name in velmora.__all__:
        params = [p for p, _ in G.parameters_of(velmora, name) if p not in inputs and p not in PRICES]
        numbers = [p for p in params if takes_float(name, p)]
        if numbers:
            out[name] = numbers
    return out


FOUND = found_parameters()


def test_every_number_parameter_given_by_position_has_its_sentence():
    # The declared number rows given by position are exactly the ones a
    # call takes a float for.
    declared = {(name, p) for name, table in G.function_tables(DECLARATIONS).items() if name in velmora.__all__
                for p, row in table["positional"].items() if row["kind"] == "f64"}
    assert {(n, p) for n, ps in FOUND.items() for p in ps} == declared
    for name in velmora.__all__:
        said = sentence(name)
        if name not in FOUND:
            assert said is None, name
            continue
        assert said is not None, name
        claims = parse(said)
        assert list(claims) == FOUND[name], (name, said)
        for param, by_bad in claims.items():
            assert set(by_bad) == set(BADS), (name, param, said)


@pytest.mark.parametrize("name", ["sma", "rsi", "calculate_rsi_warmup", "ttm_squeeze", "super_trend", "cup_and_handle"])
def test_integer_parameters_refuse_a_float(name):
    # Why only number parameters are concerned: an integer parameter
    # refuses any float, a NaN and an infinity among them.
    for param in [p for p, _ in G.parameters_of(velmora, name)
                  if p not in G.probe_data()["arguments"] and p not in FOUND.get(name, [])]:
        for value in (math.nan, math.inf, 2.0):
            with pytest.raises(TypeError, match="^'float' object cannot be interpreted as an integer"):
                G.probe_call(velmora, name, **{param: value})


# ---------------------------------------------------------------------------
# Reading the sentences.

VALUE = r"(?:NaN|\+inf|-inf)"
REFS = {"the default (as if None)": None, "0": 0.0, "1.8e308": F64_MAX, "-1.8e308": -F64_MAX}


def sentence(name):
    lines = [line for line in entry(name).splitlines() if line.startswith(LEAD)]
    assert len(lines) <= 1, name
    return lines[0] if lines else None


def ref_value(text):
    if text in REFS:
        return REFS[text]
    m = re.fullmatch(r"the (?:largest|smallest) value it takes, (\S+)", text)
    assert m, text
    return float(m[1])


def parse_phrase(phrase):
    """{"refused": (type, message)} | {"acts": [value], "states": {part:
    state}, "other": [part]} of one verb phrase."""
    m = re.fullmatch(r"(?:is|are) refused with (\w+) \"(.*)\"", phrase)
    if m:
        return {"refused": (m[1], m[2])}
    out = {"acts": [], "states": {}, "other": []}
    for piece in re.split(r" and (?=(?:acts?|gives?|marks?|lists?) )", phrase):
        verb, rest = piece.split(" ", 1)
        verb = verb.rstrip("s")
        if verb == "act":
            out["acts"] = [ref_value(r) for r in re.split(r", as | and as ", rest[len("as "):])]
            continue
        for item in re.split(r" and (?!`)", rest):
            m = re.fullmatch(r"(.*?)(?: in ((?:`\w+`(?:, | and )?)+))?", item)
            parts = re.findall(r"`(\w+)`", m[2]) if m[2] else [None]
            words = m[1] if verb == "give" else f"{verb} {m[1]}"
            for part in parts:
                if words == "another result":
                    out["other"].append(part)
                else:
                    out["states"][part] = words
    return out


def parse(text):
    """{parameter: {value label: claim}} of an entry's sentence."""
    assert text.startswith(LEAD) and text.endswith(".")
    out = {}
    for said in re.split(r"; (?=`)", text[len(LEAD):-1]):
        m = re.fullmatch(r"`(\w+)` (.*)", said)
        assert m, said
        out[m[1]] = {}
        verbs = r"(?:acts?|gives?|marks?|lists?|is|are) "
        # A clause starts after a phrase (which never ends with a value).
        for clause in re.split(rf"(?<!NaN)(?<!inf), (?={VALUE}(?:(?:, | and ){VALUE})* {verbs})", m[2]):
            c = re.fullmatch(rf"({VALUE}(?:(?:, | and ){VALUE})*) (.*)", clause)
            assert c, clause
            claim = parse_phrase(c[2])
            for label in re.findall(VALUE, c[1]):
                out[m[1]][label] = claim
    return out


def claims():
    return [pytest.param(name, param, label, claim, id=f"{name}-{param}-{label}")
            for name in velmora.__all__ if sentence(name) for param, by_bad in parse(sentence(name)).items()
            for label, claim in by_bad.items()]


# ---------------------------------------------------------------------------
# The test's inputs and classification.

def lively(seed, n, calm, wild, length):
    rng = np.random.default_rng(seed)
    scale = np.where((np.arange(n) // length) % 2 == 0, calm, wild)
    closes = 100.0 * c_exp(np.cumsum(rng.normal(0.0, 1.0, n) * scale))
    return E.series_arguments(E.walk_bars(closes, seed))


def drawn():
    """Five waves up, the third 1.25 times the first (the fourth retracing 0.3
    of it), at another price and pace than the reference's drawing."""
    w1 = 14.0
    points = [150.0, 143.0, 143.0 + w1, 143.0 + w1 * 0.382]
    points += [points[-1] + 1.25 * w1, points[-1] + 1.25 * w1 * 0.7, points[-1] + 1.25 * w1 * 1.7]
    points.append(points[-1] - 4.0)
    return E.series_arguments(E.path([0, 6, 18, 30, 42, 54, 66, 78], points))


SERIES_INPUTS = ([E.series_arguments(bars) for _, bars in E.bar_inputs(seed=23, n=260)]
                 + [E.series_arguments(bars) for _, bars in E.bar_inputs(seed=41, n=350)]
                 + [drawn()]
                 + [lively(s, 450, 0.0015, 0.02, 30) for s in range(300, 320)]
                 + [lively(s, 450, 0.0005, 0.005, 20) for s in range(400, 420)])
FACTOR_INPUTS = [E.factor_arguments(seed) for seed in (11, 12)]


def inputs_of(name, made_from=None):
    """The test's inputs of a function; with `made_from` (a parameter), the
    ones the reference's statements on it were made from as well."""
    params = [p for p, _ in G.parameters_of(velmora, name)]
    if {"fundamentals", "on_chain_data", "prediction_data"} & set(params):
        tested = FACTOR_INPUTS
    else:
        tested = SERIES_INPUTS
    if made_from:
        tested = tested + [a for a, _ in ref_positional.live_inputs(velmora, name, made_from)]
    return tested


def kind_of(name, part, value):
    if isinstance(value, list):
        return "points" if value and isinstance(value[0], dict) else "marks"
    if isinstance(value, np.ndarray):
        if part is None and G.indicator_ids(DECLARATIONS).get(name) in G.PATTERN_CODES:
            return "marks"
        return "marks" if value.dtype == bool else "series"
    return None


def holds_values(value, kind):
    if kind == "series":
        x = value[np.isfinite(value)]
        return x.size > 1 and (x != x[0]).any()
    if kind == "marks":
        x = np.nan_to_num(as_array(value))
        return x.any() and not x.all()
    if kind == "points":
        return any(p["value"] is not None for p in value)
    return False


def parts(result):
    return dict(result) if isinstance(result, dict) else {None: result}


def is_points(value):
    return isinstance(value, list) and bool(value) and isinstance(value[0], dict)


def as_array(value):
    """A per-bar result as floats: None as NaN, "up" and "down" as 1 and -1."""
    if isinstance(value, list):
        return np.array([math.nan if v is None else {"up": 1.0, "down": -1.0}.get(v, v) for v in value], dtype=float)
    return np.asarray(value, dtype=float)


def equal(a, b):
    if is_points(a) or is_points(b):
        return isinstance(a, list) and isinstance(b, list) and a == b
    x, y = as_array(a), as_array(b)
    return x.shape == y.shape and bool(np.array_equal(x, y, equal_nan=True))


def same(a, b):
    a, b = parts(a), parts(b)
    return a.keys() == b.keys() and all(equal(a[k], b[k]) for k in a)


def start(values):
    """The bar the default's values start at: after a leading run of NaN or
    of 0."""
    blank = np.isnan(values) | (values == 0.0)
    return int(np.argmin(blank)) if not blank.all() else len(values)


def shows(state, value, base):
    """Whether a part of the result shows a stated state."""
    if state in ("mark no bar", "mark every bar"):
        x = np.nan_to_num(as_array(value))
        return not x.any() if state == "mark no bar" else bool(x.all())
    if state in ("no points", "an empty result"):
        return len(value) == 0
    x = np.asarray(value, dtype=float)
    words = {"NaN at every bar": np.isnan, "+inf at every bar": np.isposinf, "-inf at every bar": np.isneginf,
             "an infinity at every bar": np.isinf, "0 at every bar": lambda v: v == 0.0}
    if state in words:
        return x.size > 0 and bool(words[state](x).all())
    m = re.fullmatch(r"([+-])inf up to a bar, then NaN to the end", state)
    if m:
        k = int(np.argmin(np.isinf(x)))
        sign = 1.0 if m[1] == "+" else -1.0
        return bool(k > 0 and (x[:k] == sign * math.inf).all() and np.isnan(x[k:]).all())
    m = re.fullmatch(r"(\S+) from where the default's values start", state)
    assert m, state
    b = np.asarray(base, dtype=float)
    s = start(b)
    rest = x[s:]
    same_before = np.array_equal(x[:s], b[:s], equal_nan=True)
    if m[1] == "NaN":
        return same_before and bool(np.isnan(rest).all())
    return same_before and bool((rest == float(m[1])).all())


def runs(name, param, value, made_from=False):
    """[(result at the default, result at `value` or its exception, call)]
    on the inputs where the default gives values."""
    call = E.caller(velmora, name)
    row = next(r for k, r, _ in E.keys_of(velmora, name) if k == param)
    # A parameter a call must give is judged from a typical value.
    default = {param: E.REQUIRED_BASE[param]} if row.get("required") else {}
    out = []
    for arguments in inputs_of(name, param if made_from else None):
        try:
            base = call(arguments, default)
        except (ValueError, TypeError):
            continue
        if not any(holds_values(v, kind_of(name, p, v)) for p, v in parts(base).items()):
            continue
        try:
            got = call(arguments, {param: value})
        except (ValueError, TypeError, OverflowError) as e:
            got = e
        out.append((base, got, lambda v, a=arguments: call(a, {param: v})))
    return out


def acts_as(observed, ref):
    """Whether `observed` runs give what the call at `ref` gives on each."""
    return all(not isinstance(got, Exception) and same(got, at(ref)) for _, got, at in observed)


# ---------------------------------------------------------------------------
# The statements hold.

def check(name, param, label, claim):
    """The claim's failures on the test's inputs ([] when it holds)."""
    observed = runs(name, param, BADS[label])
    if len(observed) < 2:
        return ["fewer than two test inputs give values at the default"]
    failures = []
    if "refused" in claim:
        for _, got, _ in observed:
            if not (isinstance(got, Exception) and (type(got).__name__, str(got)) == claim["refused"]):
                failures.append(("not refused so", got))
        return failures
    if any(isinstance(got, Exception) for _, got, _ in observed):
        return ["refused on a test input"]
    for ref in claim["acts"]:
        if not acts_as(observed, ref):
            failures.append(("does not act as", ref))
    for part, state in claim["states"].items():
        judged = [(parts(base)[part], parts(got)[part]) for base, got, _ in observed
                  if holds_values(parts(base)[part], kind_of(name, part, parts(base)[part]))]
        if len(judged) < 2 or not all(shows(state, got, base) for base, got in judged):
            failures.append(("not", state, part))
    for part in claim["other"]:
        if all(equal(parts(base)[part], parts(got)[part]) for base, got, _ in observed):
            failures.append(("unchanged", part))
    return failures


@pytest.mark.parametrize("name, param, label, claim", claims())
def test_positional_non_finite_statements_hold(name, param, label, claim):
    assert check(name, param, label, claim) == []
    if "refused" in claim:
        return
    # Nothing left out: a reference the value is not said to act as gives
    # another result on some input, the test's or the reference's.
    observed = runs(name, param, BADS[label], made_from=True)
    unsaid = [v for v in (None, 0.0, F64_MAX, -F64_MAX) if v not in claim["acts"]]
    row = next(r for k, r, _ in E.keys_of(velmora, name) if k == param)
    if row.get("required"):
        unsaid.remove(None)
    if row.get("default") == 0.0:
        unsaid = [v for v in unsaid if v != 0.0]
    for ref in unsaid:
        assert not acts_as(observed, ref), (ref, "acts so but is not said to")


# ---------------------------------------------------------------------------
# A planted fault: "acts as the default" and "acts as 0" are told apart.

def swapped(claim):
    """The claim with the default (None) and 0 exchanged."""
    swap = {None: 0.0, 0.0: None}
    return dict(claim, acts=[swap.get(r, r) for r in claim["acts"]])


def planted():
    out = []
    for param in claims():
        name, key, label, claim = param.values
        row = next(r for k, r, _ in E.keys_of(velmora, name) if k == key)
        if "acts" not in claim or row.get("required") or row.get("default") == 0.0:
            continue
        if (None in claim["acts"]) == (0.0 in claim["acts"]):
            continue
        # Where the test's inputs tell the default from 0.
        if any(not same(at(None), at(0.0)) for _, _, at in runs(name, key, BADS[label])):
            out.append(pytest.param(name, key, label, claim, id=f"{name}-{key}-{label}"))
    return out


PLANTED = planted()


def test_some_statements_tell_the_default_from_0():
    assert any(0.0 in p.values[3]["acts"] for p in PLANTED)


@pytest.mark.parametrize("name, param, label, claim", PLANTED)
def test_a_statement_with_the_default_and_0_exchanged_fails(name, param, label, claim):
    assert check(name, param, label, claim) == []
    assert check(name, param, label, swapped(claim)) != []


def test_readme_states_the_positional_outcomes():
    # The README's sentence counts the parameters (none refuses the three
    # values) and quotes one statement, which holds.
    from test_reference import ROOT
    readme = " ".join((ROOT / "README.md").read_text(encoding="utf-8").split())
    m = re.search(r"a NaN, \+inf or -inf is taken, not refused, by each of the (\d+) positional parameters of number "
                  r"type in (\d+) functions", readme)
    assert m and (int(m[1]), int(m[2])) == (sum(map(len, FOUND.values())), len(FOUND))
    assert not any("refused" in p.values[3] for p in claims())
    assert '(`negative_volume_index(closes, volumes, float("nan"))` is NaN at every bar)' in readme
    assert parse(sentence("negative_volume_index"))["start"]["NaN"]["states"] == {None: "NaN at every bar"}
    x = 100.0 + np.cumsum(np.random.default_rng(5).normal(0.0, 1.0, 90))
    assert np.isnan(velmora.negative_volume_index(x, np.linspace(900.0, 1500.0, 90), float("nan"))).all()
