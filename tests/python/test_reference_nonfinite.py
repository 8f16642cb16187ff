"""What docs/reference.md says a NaN and an infinity in an input series do
holds on inputs the reference was not measured on.

Each indicator entry is read as written: per input series and per spoiled
value (NaN, +inf, -inf), the result keys and the bars (relative to the
spoiled bar j) that become NaN, None, infinite or 0 or take another value.
Each function is then called here on a random walk of its own, with the
series spoiled at bars j of its own where it is read, and on walks of other
kinds (prices on a tick with equal consecutive values, a steady trend) at
bars across the middle whether it is read there or not; every statement is
checked bar by bar: an exact range must be exactly the bars of that kind, a
range "at some bars" must hold every bar of that kind (and one of them
unless "or at none" is said), and no other bar may change. A statement by
cases is checked against the case its conditions select at that bar, one
with alternatives against one of them. A range written with a window
parameter ("j + period - 1 with the default period 14") is checked again
with the parameter moved. The factor entries are checked the same way on
filings of their own."""
import math
import re
from pathlib import Path

import numpy as np
import pytest

import helpers
import velmora
from test_reference import GENERATOR as GEN

ROOT = Path(__file__).resolve().parents[2]
from test_reference import TEXT as REFERENCE  # noqa: E402  (the generator's fresh output)
from ref_common import c_exp, c_log  # noqa: E402
NON_FINITE = "Input contains a non-finite value (NaN or Infinity)"
INDICATORS = [n for n in velmora.__all__ if n in velmora.get_indicator_registry()["indicators"]]
FACTORS = [n for n in velmora.__all__ if n in velmora.get_factor_registry()["factors"]]
BADS = {"nan": math.nan, "+inf": math.inf, "-inf": -math.inf}
FADE = 150  # bars after j from which a change said to last to the end may be below rounding
LONG_RUN, HOLE = 5, 2  # between runs of changed bars this long, a gap this short may keep its values


def entry(name):
    start = REFERENCE.index(f"### `{name}(")
    end = REFERENCE.find("\n#", start + 1)
    return REFERENCE[start:end if end >= 0 else len(REFERENCE)]


def signature(name):
    inner = getattr(velmora, name).__text_signature__.strip()[1:-1]
    return [p.split("=")[0].strip() for p in inner.split(",") if p.strip()]


# ---------------------------------------------------------------------------
# Reading the statements.

LEAD = re.compile(r"^NaN and infinity \((?:random walks, (.*?)|one of its prices NaN, \+inf or -inf, the others "
                  r"finite)\):$", re.M)
REFUSED_ALL = re.compile(r"^A NaN or an infinity in any input series is refused: ValueError \"(.*)\"\.$", re.M)
OFFSET = r"j(?:[+-]\d+)?|0"


def split_outside(text, sep):
    """text split at each `sep` that stands outside parentheses and quotes."""
    out, depth, quoted, last = [], 0, False, 0
    i = 0
    while i < len(text):
        c = text[i]
        if c == '"':
            quoted = not quoted
        elif c in "([" and not quoted:
            depth += 1
        elif c in ")]" and not quoted:
            depth -= 1
        elif depth == 0 and not quoted and text.startswith(sep, i):
            out.append(text[last:i])
            last = i + len(sep)
            i = last
            continue
        i += 1
    out.append(text[last:])
    return out


def by_spoiled_value(text):
    """{"nan": effect, "+inf": effect, "-inf": effect} of one series' text."""
    m = re.fullmatch(r"a NaN or an infinity: (.*)\.", text)
    if m:
        return dict.fromkeys(BADS, m[1])
    m = re.fullmatch(r"a NaN: (.*)\. An infinity \(\+inf or -inf\): (.*)\.", text)
    if m:
        return {"nan": m[1], "+inf": m[2], "-inf": m[2]}
    m = re.fullmatch(r"a NaN: (.*)\. \+inf: (.*)\. -inf: (.*)\.", text)
    assert m, text
    return {"nan": m[1], "+inf": m[2], "-inf": m[3]}


def bar_of(text, j):
    return 0 if text == "0" else j + int(text[1:] or 0)


RANGE = re.compile(rf"(?P<what>at every bar|at some bars from bar (?P<on>{OFFSET}) on|"
                   rf"(?P<some_end>at some bars )?from bar (?P<from>{OFFSET})(?: \((?P<from_note>[^()]*)\))? to "
                   rf"the end|at some bars|at (?P<some>some of )?bars (?P<lo>{OFFSET}) to (?P<hi>{OFFSET})|"
                   rf"at bar (?P<at>{OFFSET}))(?: \((?P<note>[^()]*)\))?$")


def parse_range(text):
    """(kind, first, last, some, note): first and last as texts ("j+3"),
    None for bar 0 / the end."""
    m = RANGE.fullmatch(text)
    assert m, text
    if m["what"] == "at every bar":
        return (None, None, False, m["note"])
    if m["what"] == "at some bars":
        return (None, None, True, m["note"])
    if m["on"]:
        return (m["on"], None, True, m["note"])
    if m["from"]:
        return (m["from"], None, bool(m["some_end"]), m["from_note"])
    if m["lo"]:
        return (m["lo"], m["hi"], bool(m["some"]), m["note"])
    return (m["at"], m["at"], False, m["note"])


WORDS = {"NaN": "nan", "None": "none", "infinite": "inf", "changed": "changed", "0": "zero"}
ORDINALS = ("first", "second", "third", "fourth")


def parse_parts(text):
    """A key's statement: [(state, [range], some)] ("some": at some of the
    bars of the ranges or at none); ("cases", [(conditions or None,
    outcome)]) and ("alts", [outcome]), an outcome being such a list of
    exact parts or "none"; ("elements", [state or "same"]) of a whole result
    of a few values; ("whole", state) for a value that is not a series;
    ("blanks", statement, statement): the first where the result has a
    value at bar j and every later bar before the spoiling, the second
    elsewhere; ("kept0", statement): one whose bars may also keep a value 0
    they had."""
    if text == "changed, or not, depending on the values":
        return "varies"
    blanks = re.fullmatch(r"(.*) \[where the result is already NaN at bar j or a later bar: (.*)\]", text)
    if blanks:
        return ("blanks", parse_parts(blanks[1]), parse_parts(blanks[2]))
    if text.endswith(" (a bar that was 0 before may keep 0)"):
        return ("kept0", parse_parts(text.removesuffix(" (a bar that was 0 before may keep 0)")))
    if ", else " in text:
        cases = []
        for piece in text.split(", else "):
            outcome, _, conditions = piece.partition(" where ")
            cases.append((conditions.split(" and ") if conditions else None, parse_outcome(outcome)))
        assert cases[-1][0] is None and all(c for c, _ in cases[:-1]), text
        return ("cases", cases)
    if ", or instead " in text:
        return ("alts", [parse_outcome(o) for o in text.removesuffix(", depending on the values").split(
            ", or instead ")])
    if text.startswith("the first value "):
        states = []
        for i, piece in enumerate(text.split(", ")):
            word = piece.removeprefix(f"the {ORDINALS[i]} value " if i == 0 else f"the {ORDINALS[i]} ")
            states.append("same" if word == "kept" else WORDS[word])
        return ("elements", states)
    text = text.removesuffix(", depending on the values")
    if text in WORDS:
        return ("whole", WORDS[text])
    parts = []
    for part in split_outside(text, ", "):
        m = re.fullmatch(r"(NaN|None|infinite|changed|0) (.*?)( or at none)?", part)
        assert m, part
        ranges = [parse_range(r) for r in split_outside(m[2], " and ")]
        parts.append((WORDS[m[1]], ranges, any(r[2] for r in ranges) or bool(m[3])))
    return parts


def parse_outcome(text):
    """One outcome of a statement by cases: "none" or exact parts."""
    if text == "no value changes":
        return "none"
    parts = parse_parts(text)
    assert isinstance(parts, list) and not any(some for _, _, some in parts), text
    return parts


CONDITION = re.compile(r"`(\w+)` at bar (j(?:[+-]\d)?) (?:(equals|differs from|is below|is above|is at most|is at "
                       r"least) (?:the one at bar (j(?:[+-]\d)?)|`(\w+)` at bar (j))|(is 0))")
RELATIONS = {"equals": lambda x, y: x == y, "differs from": lambda x, y: x != y, "is below": lambda x, y: x < y,
             "is above": lambda x, y: x > y, "is at most": lambda x, y: x <= y, "is at least": lambda x, y: x >= y}


def condition_holds(text, args, j):
    """Whether a condition on the input values around bar j holds (on the
    values as given, before one is spoiled)."""
    m = CONDITION.fullmatch(text)
    assert m, text
    x = float(args[m[1]][bar_of(m[2], j)])
    if m[7]:
        return x == 0.0
    other = args[m[5]][j] if m[5] else args[m[1]][bar_of(m[4], j)]
    return RELATIONS[m[3]](x, float(other))


def resolve(parts, args, j):
    """The outcome a statement by cases states at bar j: the first whose
    conditions all hold."""
    for conditions, outcome in parts[1]:
        if conditions is None or all(condition_holds(c, args, j) for c in conditions):
            return outcome


def parse_effect(text):
    """("refused", message) | ("none", passed_over, unread) | ("keys", {key
    or None: parts}) | ("skip",)."""
    m = re.fullmatch(r'refused: ValueError "(.*)"', text)
    if m:
        return ("refused", m[1])
    if text == "passed over: no value changes":
        return ("none", True, False)
    if text == "no value changes":
        return ("none", False, False)
    if text == "no value changes, nor with another finite value there":
        return ("none", False, True)
    if "depending on the values" in text and text.startswith(("refused or not", "changed, or not")) or \
            text == "not measured: it keeps one value on every walk tried":
        return ("skip",)
    if not text.startswith("`"):
        return ("keys", {None: parse_parts(text)})
    keys = {}
    for group in split_outside(text, "; "):
        names, said = group.split(": ", 1)
        for name in re.findall(r"`([^`]+)`", names):
            if said == "passed over, no value changes":
                keys[name] = "passed"
            elif said == "no value changes":
                keys[name] = "kept"
            elif said == "not measured: it keeps one value on every walk tried":
                keys[name] = "varies"
            elif parse_values(said) is not None:
                keys[name] = parse_values(said)
            else:
                keys[name] = parse_parts(said)
    return ("keys", keys)


VALUE_WORDS = {"None": "none", "NaN": "nan", "infinite": "inf", "changed": "changed", "kept": "same"}
VALUES_OUTCOME = re.compile(r"every value ((?:\w+)(?: or \w+)*)|((?:\w+)(?: or \w+)*) at some values, the others kept"
                            r"|no value changes")


def parse_values(text):
    """("single", {outcome}) of a single value ("changed or kept, depending
    on the values"), or ("values", [(every, {state})] or None for "no value
    changes") of a result of many values that are not one per bar; None for
    other texts."""
    body = text.removesuffix(", depending on the values")
    words = body.split(" or ")
    if body != text and all(w in VALUE_WORDS for w in words) and "every value" not in body:
        return ("single", {VALUE_WORDS[w] for w in words})
    outcomes = []
    for piece in body.split(", or "):
        m = VALUES_OUTCOME.fullmatch(piece)
        if not m:
            return None
        said = m[1] or m[2]
        outcomes.append(None if said is None else (m[1] is not None, {VALUE_WORDS[w] for w in said.split(" or ")}))
    return ("values", outcomes)


def values_hold(outcomes, before, after):
    """Whether what became of the values of a result that is not one per
    bar is one of the outcomes stated."""
    got = kinds(before, after, False)
    got = np.where(np.isin(got, ("same0", "blank")), "same", np.where(got == "zero", "changed", got))
    changed = got != "same"
    for outcome in outcomes:
        if outcome is None:
            if not changed.any():
                return True
        elif changed.any() and set(got[changed].tolist()) == outcome[1] and changed.all() == outcome[0]:
            return True
    return False


# " (at the defaults; with `priceSource` "hlc3" they are read)": the values
# of a boolean or string key with which series read nowhere at the defaults
# are read.
MODE_CONDITION = re.compile(r" \(at the defaults; (.*)\)$")


def statements(name):
    """(given parameters, refusal of all, [(labels, {bad: effect})])."""
    text = entry(name)
    m = REFUSED_ALL.search(text)
    if m:
        return {}, m[1], []
    lead = LEAD.search(text)
    assert lead, f"{name}: no NaN and infinity statement"
    given = {p: float(v) for p, v in re.findall(r"`(\w+)` ([-\d.e+]+)", lead[1] or "")}
    # A series given other values than the probe's ("`returns` given prices").
    given.update(re.findall(r"`(\w+)` given ([a-z 1]+?),", lead[1] or ""))
    bullets = []
    for line in text[lead.end():].split("\n\n", 2)[1].splitlines():
        assert line.startswith("- "), line
        labels, said = line[2:].split(": a NaN", 1)
        labels = MODE_CONDITION.sub("", labels)
        bullets.append((split_outside(labels, ", "), by_spoiled_value("a NaN" + said)))
    return given, None, bullets


# ---------------------------------------------------------------------------
# Inputs of this test's own: another random walk, other bars j.

def walk(seed, n, regimes=False, kind=None):
    """Bars of a random walk; with `regimes`, calm and lively stretches by
    turns and a volume spike now and then, where patterns form. `kind`
    "ties": prices on a tick of 0.5 and volumes in steps of 400 (equal
    consecutive values, bars with a high equal to their low); "trend": a
    fall of 0.6 % a day near 300 with little noise."""
    rng = np.random.default_rng(seed)
    if kind == "ties":
        closes = np.round((40.0 + np.cumsum(rng.normal(0.0, 0.55, n))) * 2.0) / 2.0
        opens = np.round((closes + rng.normal(0.0, 0.25, n)) * 2.0) / 2.0
        highs = np.maximum(opens, closes) + np.round(rng.uniform(0.0, 0.8, n) * 2.0) / 2.0
        lows = np.minimum(opens, closes) - np.round(rng.uniform(0.0, 0.8, n) * 2.0) / 2.0
        volumes = 400.0 * rng.integers(1, 5, n)
        return {"closes": closes, "opens": opens, "highs": highs, "lows": lows, "volumes": volumes,
                "events": (rng.uniform(0, 1, n) < 0.25).astype(float),
                "other": np.round((closes + np.cumsum(rng.normal(0.0, 0.3, n))) * 2.0) / 2.0,
                "advances": np.round(rng.uniform(50.0, 400.0, n)), "declines": np.round(rng.uniform(50.0, 400.0, n))}
    if kind == "trend":
        closes = 300.0 * c_exp(-0.006 * np.arange(n) + np.cumsum(rng.normal(0.0, 0.004, n)))
        width = closes * 0.004
        opens = closes * c_exp(rng.normal(0.0, 0.002, n))
        highs = np.maximum(opens, closes) + rng.uniform(0.05, 1.2, n) * width
        lows = np.minimum(opens, closes) - rng.uniform(0.05, 1.2, n) * width
        return {"closes": closes, "opens": opens, "highs": highs, "lows": lows,
                "volumes": rng.uniform(300.0, 2500.0, n), "events": (rng.uniform(0, 1, n) < 0.25).astype(float),
                "other": closes * c_exp(np.cumsum(rng.normal(0.0, 0.003, n))),
                "advances": rng.uniform(50.0, 400.0, n), "declines": rng.uniform(50.0, 400.0, n)}
    if regimes:
        scale = np.where((np.arange(n) // 36) % 2 == 0, 0.08, 1.6)
        closes = 80.0 * c_exp(np.cumsum(rng.normal(0.0, 0.0125, n) * scale))
        width = closes * 0.01 * scale
    else:
        closes = 80.0 + np.cumsum(rng.normal(0.0, 0.9, n))
        width = np.ones(n)
    opens = closes + rng.normal(0.0, 0.4, n) * width
    highs = np.maximum(opens, closes) + rng.uniform(0.05, 1.2, n) * width
    lows = np.minimum(opens, closes) - rng.uniform(0.05, 1.2, n) * width
    volumes = rng.uniform(300.0, 2500.0, n) * np.where(rng.uniform(0, 1, n) < 0.06, 3.5, 1.0)
    return {"closes": closes, "opens": opens, "highs": highs, "lows": lows,
            "volumes": volumes, "events": (rng.uniform(0, 1, n) < 0.25).astype(float),
            "other": closes + np.cumsum(rng.normal(0.0, 0.4, n)), "advances": rng.uniform(50.0, 400.0, n),
            "declines": rng.uniform(50.0, 400.0, n)}


def arguments(name, data, given):
    w = data
    n = len(w["closes"])
    xy = np.empty(2 * n)
    xy[0::2], xy[1::2] = np.arange(n, dtype=float), w["closes"]
    named = {"values": w["events"] if name == "since" else w["closes"], "closes": w["closes"],
             "closings": w["closes"], "source": w["closes"], "prices": w["closes"], "values1": w["closes"],
             "values2": w["other"], "opens": w["opens"], "highs": w["highs"], "lows": w["lows"],
             "volumes": w["volumes"], "condition": w["events"], "returns": np.diff(c_log(w["closes"])),
             "advances": w["advances"], "declines": w["declines"], "points": xy,
             "bb": {"upper": w["closes"] + 1.0 + w["events"], "middle": w["closes"],
                    "lower": w["closes"] - 1.0 - w["events"]},
             "market_data": [{"time": 60000.0 * i, "open": o, "high": h, "low": lo, "close": c, "volume": v}
                             for i, (o, h, lo, c, v) in enumerate(zip(w["opens"], w["highs"], w["lows"],
                                                                       w["closes"], w["volumes"]))],
             "high": float(w["highs"][n // 2]), "low": float(w["lows"][n // 2]),
             "close": float(w["closes"][n // 2])}
    other_values = {"prices": w["closes"], "values near 1": w["closes"] / w["closes"].mean(),
                    "positive values": np.abs(named["returns"])}
    out = {}
    for p in signature(name):
        if isinstance(given.get(p), str):
            out[p] = other_values[given[p]]
        elif p in given:
            out[p] = int(given[p]) if given[p] == int(given[p]) else given[p]
        else:
            out[p] = named.get(p)
    # A parameter that takes no None and that the entry gives no value: 5.
    for p in out:
        if out[p] is None and p != "config":
            try:
                getattr(velmora, name)(*out.values())
            except TypeError:
                out[p] = 5
    return out


def spoiler(label):
    """(parameter, put(args value, j, x), length(args value), get(args value, j)) of a series label."""
    m = re.fullmatch(r"`(\w+)`", label)
    if m:
        return m[1], lambda a, j, x: np.concatenate([a[:j], [x], a[j + 1:]]) if isinstance(a, np.ndarray) else x, \
            lambda a: len(a) if isinstance(a, np.ndarray) else None, lambda a, j: a[j] if isinstance(a, np.ndarray) \
            else a
    m = re.fullmatch(r"`(\w+)\[\"(\w+)\"\]`", label)
    if m:
        band = m[2]
        return m[1], lambda a, j, x: {**a, band: np.concatenate([a[band][:j], [x], a[band][j + 1:]])}, \
            lambda a: len(a[band]), lambda a, j: a[band][j]
    m = re.fullmatch(r"`(\w+)` of a bar of `(\w+)`", label)
    if m:
        field = m[1]
        return m[2], lambda a, j, x: [dict(b, **{field: x}) if i == j else b for i, b in enumerate(a)], \
            lambda a: len(a), lambda a, j: a[j][field]
    m = re.fullmatch(r"`points` \((x|y) values\)", label)
    assert m, label
    off = 0 if m[1] == "x" else 1

    def put(a, j, x):
        b = a.copy()
        b[2 * j + off] = x
        return b
    return "points", put, lambda a: len(a) // 2, lambda a, j: a[2 * j + off]


def call(name, args):
    try:
        return ("ok", getattr(velmora, name)(*args.values()))
    except ValueError as e:
        return ("refused", str(e))


def series_of(result, n):
    """{key: ("bars", floats, listed) | ("whole", value)}."""
    items = result if isinstance(result, dict) else {None: result}
    out = {}
    for key, v in items.items():
        if isinstance(v, np.ndarray) and v.dtype == np.uint32:
            marks = np.zeros(n)
            marks[v.astype(int)] = 1.0
            out[key] = ("bars", marks, False)
        elif isinstance(v, np.ndarray) and n is not None and len(v) >= n:
            out[key] = ("bars", v.astype(float), False)
        elif isinstance(v, list) and n is not None and len(v) >= n and not (v and isinstance(v[0], (dict, str))):
            out[key] = ("bars", np.array([math.nan if x is None else {"up": 1.0, "down": -1.0}[x] for x in v]), True)
        else:
            out[key] = ("whole", v)
    return out


def kinds(before, after, listed):
    """Per bar: "same" ("same0" where it is 0), "blank" (NaN before and
    after: no value to see a change in), "nan"/"none", "inf", "zero"
    (another value, 0) or "changed" (beyond 1e-12 of the largest value of
    the series: rounding)."""
    finite = np.abs(before[np.isfinite(before)])
    tol = 1e-12 * (finite.max() if finite.size else 0.0)
    with np.errstate(invalid="ignore"):
        same = (before == after) | (
            np.isfinite(before) & np.isfinite(after) & (np.abs(before - after) <= tol))
    out = np.where(np.isnan(after), "none" if listed else "nan",
                   np.where(np.isinf(after), "inf", np.where(after == 0.0, "zero", "changed")))
    out = np.where(np.isnan(before) & np.isnan(after), "blank",
                   np.where(same, np.where(after == 0.0, "same0", "same"), out))
    # A short gap between long runs of changed bars counts as changed.
    changed = np.flatnonzero(np.isin(out, ("changed", "zero")))
    for a, b in zip(changed, changed[1:]):
        if 1 < b - a <= HOLE + 1 and np.isin(out[a + 1:b], ("same", "same0")).all() and \
                np.isin(out[max(a - LONG_RUN + 1, 0):a + 1], ("changed", "zero")).all() and a >= LONG_RUN - 1 and \
                np.isin(out[b:b + LONG_RUN], ("changed", "zero")).all() and b + LONG_RUN <= len(out):
            out[a + 1:b] = "changed"
    return out


UNCHANGED = ("same", "same0", "blank")


def whole_kind(before, after):
    if isinstance(before, np.ndarray):
        if np.array_equal(before, after, equal_nan=True):
            return "same"
        return "nan" if np.isnan(after).all() else "changed"
    if after is None:
        return "same" if before is None else "none"
    if before == after or (isinstance(after, float) and math.isnan(after) and math.isnan(before)):
        return "same"
    return "nan" if isinstance(after, float) and math.isnan(after) else "changed"


def bars_of(rng, j, length, moved=None):
    """The bars of a parsed range at bar j of a result `length` long;
    `moved`: {(index of the end): bar} where a window parameter moved it."""
    first, last = rng[0], rng[1]
    lo = 0 if first is None else bar_of(first, j)
    hi = length - 1 if last is None and first is not None or rng[:2] == (None, None) else \
        bar_of(last, j) if last is not None else length - 1
    if moved:
        lo, hi = moved.get(0, lo), moved.get(1, hi)
    return set(range(lo, hi + 1))


def check_parts(parts, kinds_, j, where, moved=None):
    """Holds a key's statement against the kinds of its bars."""
    length = len(kinds_)
    said = set()
    for state, ranges, some in parts:
        stated = set()
        for i, r in enumerate(ranges):
            # A range that runs past the last bar ends there.
            stated |= bars_of(r, j, length, (moved or {}).get((state, i))) & set(range(length))
        # A bar that took another value counts as changed whatever it is; a
        # bar without a value before or after may be any, one 0 before and
        # after is 0.
        actual = set(np.flatnonzero(np.isin(kinds_, ("changed", "zero")) if state == "changed" else
                                    kinds_ == state).tolist()) | (stated & set(np.flatnonzero(kinds_ == "blank")))
        if state == "zero":
            actual |= stated & set(np.flatnonzero(kinds_ == "same0"))
        if state == "changed" and any(r[1] is None and r[0] is not None for r in ranges):
            # A change said to last to the end may fade below rounding from
            # FADE bars after j on.
            stated -= set(range(j + FADE, length)) - actual
        if some:
            assert actual <= stated, f"{where}: {state} at {sorted(actual - stated)[:8]} outside {sorted(stated)[:3]}.."
        else:
            assert actual == stated, f"{where}: {state} at {sorted(actual)[:12]}, said {sorted(stated)[:12]}"
        said |= stated
    changed = set(np.flatnonzero(~np.isin(kinds_, UNCHANGED)).tolist())
    assert changed <= said, f"{where}: bars {sorted(changed - said)[:8]} change unsaid"


def read_at(name, args, param, put, get, j):
    """Whether a finite change at bar j changes the result."""
    base = call(name, args)
    v = get(args[param], j)
    for other in (v * 1.25 + 1.0, v * 0.75 - 1.0, 1.0 - v, v + 1e6 * (1 + abs(v)), v - 1e6 * (1 + abs(v))):
        got = call(name, {**args, param: put(args[param], j, other)})
        if got[0] == "ok" and not same_result(base[1], got[1]):
            return True
    return False


def same_result(a, b):
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same_result(a[k], b[k]) for k in a)
    if isinstance(a, np.ndarray) and isinstance(b, np.ndarray):
        if a.shape != b.shape:
            return False
        if a.dtype.kind == "f":
            kinds_ = kinds(a.astype(float), b.astype(float), False)
            return bool(np.isin(kinds_, UNCHANGED).all())
        return bool(np.array_equal(a, b))
    if isinstance(a, float) and isinstance(b, float):
        return a == b or (math.isnan(a) and math.isnan(b))
    return type(a) is type(b) and a == b


def pick_bars(name, args, param, put, get, length):
    """(bars j, read): bars well inside the series where it is read, each the
    first from a start outwards (the first tried near the highest or lowest
    value there); the middle, unread, when none is read nearby."""
    out = []
    for start, first in ((0.55, "max"), (0.38, "min"), (0.47, None)):
        mid = int(start * length)
        tried = [mid + (d + 1) // 2 * (1 if d % 2 else -1) for d in range(30)]
        if first:
            values = [get(args[param], j) for j in range(mid - 6, mid + 7)]
            tried.insert(0, mid - 6 + int(np.argmax(values) if first == "max" else np.argmin(values)))
        j = next((j for j in tried if j not in out and read_at(name, args, param, put, get, j)), None)
        if j is not None:
            out.append(j)
    return (out, True) if out else ([int(0.55 * length)], False)


# ---------------------------------------------------------------------------
# Window parameters written in a range.

def moved_ends(note, first, last, j, shift):
    """{end index: bar} of a range whose note reads "j + period - 1 with the
    default period 14" (or "A to B with the defaults p 1, q 2"), each named
    parameter moved by `shift`."""
    m = re.fullmatch(r"(.*?) with (?:the defaults? )?(.*)", note)
    assert m, note
    values = dict((k, float(v)) for k, v in (x.rsplit(" ", 1) for x in m[2].split(", ")))
    sums = m[1].split(" to ")

    def bar(expr, moved):
        total = j
        for sign, coefficient, term in re.findall(r"([+-]) (?:(\d+) x )?(\w+)", expr):
            value = values[term] + shift if term in values and moved else values.get(term)
            k = int(coefficient or 1) * (value if value is not None else int(term))
            total += k if sign == "+" else -k
        return int(total)

    ends = {}
    if len(sums) == 2:
        ends = {0: (sums[0], first), 1: (sums[1], last)}
    elif first is not None and (last is None or first == last):
        ends = {0: (sums[0], first)} if last is None else {0: (sums[0], first), 1: (sums[0], last)}
    else:
        ends = {1: (sums[0], last)}
    out = {}
    for i, (expr, text) in ends.items():
        assert bar(expr, False) == bar_of(text, j), f"{note}: {expr} is not {text} at the stated values"
        out[i] = bar(expr, True)
    return out, values


# ---------------------------------------------------------------------------
# The indicator functions.

def check_effect(name, args, param, put, length, j, bad, effect, where):
    before = call(name, args)
    after = call(name, {**args, param: put(args[param], j, BADS[bad])})
    if effect[0] == "refused":
        assert after == ("refused", effect[1]), f"{where}: {after}"
        return
    assert before[0] == "ok" and after[0] == "ok", f"{where}: {after}"
    if effect[0] == "skip":
        return
    if effect[0] == "none":
        assert same_result(before[1], after[1]), f"{where}: a value changes"
        return
    a, b = series_of(before[1], length), series_of(after[1], length)
    for key, parts in effect[1].items():
        assert key in a, f"{where}: no key {key}"
        if parts == "varies":
            continue
        if parts in ("passed", "kept"):
            assert same_result(a[key][1], b[key][1]), f"{where} `{key}`: a value changes"
            continue
        if parts[0] == "whole":
            assert whole_kind(a[key][1], b[key][1]) == parts[1], f"{where} `{key}`"
            continue
        if parts[0] == "single":
            got = whole_kind(a[key][1], b[key][1])
            assert got in parts[1] or (got == "changed" and "inf" in parts[1]), f"{where} `{key}`: {got}"
            continue
        if parts[0] == "values":
            assert values_hold(parts[1], a[key][1], b[key][1]), f"{where} `{key}`"
            continue
        if parts[0] == "elements":
            got = [k.removesuffix("0") if k == "same0" else k for k in kinds(a[key][1], b[key][1], False).tolist()]
            assert got == parts[1], f"{where} `{key}`: {got}"
            continue
        check_key(parts, kinds(a[key][1], b[key][1], a[key][2] or b[key][2]), j, args, f"{where} `{key}`",
                  before=a[key][1])
    unsaid = set(a) - set(effect[1])
    assert not unsaid, f"{where}: keys {unsaid} unsaid"


def check_key(parts, kinds_, j, args, where, shift=0, before=None):
    """Holds a key's statement at bar j: its parts, the outcome its
    conditions select, or one of its alternatives; `shift`: the window
    parameters its ranges name moved by that much; `before`: the result
    before the spoiling."""
    if parts[0] == "blanks":
        parts = parts[2] if np.isnan(before[j:]).any() else parts[1]
    if parts[0] == "kept0":
        kinds_ = np.where(kinds_ == "same0", "blank", kinds_)
        parts = parts[1]
    if parts[0] == "cases":
        parts = resolve(parts, args, j)
    if parts == "none":
        changed = np.flatnonzero(~np.isin(kinds_, UNCHANGED))
        assert not changed.size, f"{where}: bars {changed[:8]} change unsaid"
    elif parts[0] == "alts":
        failed = []
        for outcome in parts[1]:
            try:
                check_key(outcome, kinds_, j, args, where, shift, before)
                return
            except AssertionError as e:
                failed.append(str(e))
        raise AssertionError(f"{where}: none of the alternatives: {failed}")
    else:
        check_parts(parts, kinds_, j, where, moved_parts(parts, j, shift) if shift else None)


def says_nothing(result, n):
    """Whether a key of a result is all NaN, or marks or states that keep one
    value (a pattern that marks no bar): such a walk checks nothing."""
    for kind, values, *_ in series_of(result, n).values():
        if kind == "bars":
            finite = values[np.isfinite(values)]
            if not finite.size or (len(np.unique(finite)) == 1 and (finite == np.round(finite)).all()):
                return True
    return False


def inputs(name, given, seed=31, n=230):
    """Arguments on a walk where every key of the result says something:
    the plain walk, else the first walk with regimes that does."""
    args = arguments(name, walk(seed, n), given)
    length = len(walk(seed, n)["closes"])
    if call(name, args)[0] != "ok" or not says_nothing(call(name, args)[1], length):
        return args
    for s in range(seed + 1000, seed + 1200):
        tried = arguments(name, walk(s, 520, regimes=True), given)
        if call(name, tried)[0] == "ok" and not says_nothing(call(name, tried)[1], 520):
            return tried
    pytest.fail(f"{name}: no walk where the result says something")


@pytest.mark.parametrize("name", INDICATORS)
def test_nan_and_infinity_statements_hold_on_other_inputs(name):
    given, refused_all, bullets = statements(name)
    args = inputs(name, given)
    assert call(name, args)[0] == "ok"
    if refused_all:
        # Each input series refuses each non-finite value.
        series = [p for p, v in args.items() if isinstance(v, np.ndarray)]
        assert series
        for p in series:
            for bad in BADS.values():
                j = int(0.55 * len(args[p]))
                assert call(name, {**args, p: np.concatenate([args[p][:j], [bad], args[p][j + 1:]])}) == (
                    "refused", refused_all), p
        return
    for labels, effects in bullets:
        for label in labels:
            param, put, length_of, get = spoiler(label)
            length = length_of(args[param])
            for bad, text in effects.items():
                effect = parse_effect(text)
                if effect[0] == "none" and effect[2]:
                    j = int(0.55 * length)
                    assert not read_at(name, args, param, put, get, j), f"{name} {label}: read at bar {j}"
                    check_effect(name, args, param, put, length, j, bad, effect, f"{name} {label} {bad}")
                    continue
                bars, read = pick_bars(name, args, param, put, get, length) if length else ([None], True)
                for j in bars:
                    if effect[0] == "none" and effect[1] and read:
                        assert read_at(name, args, param, put, get, j), f"{name} {label}: not read at bar {j}"
                    check_effect(name, args, param, put, length, j, bad, effect, f"{name} {label} {bad} j={j}")
    # Inputs of other kinds (equal consecutive values, a steady trend), at
    # bars across the middle whether the series is read there or not.
    for kind in ("ties", "trend"):
        args = arguments(name, walk(41, 240, kind=kind), given)
        got = call(name, args)
        if got[0] != "ok" or says_nothing(got[1], 240):
            continue
        for labels, effects in bullets:
            for label in labels:
                param, put, length_of, get = spoiler(label)
                length = length_of(args[param])
                bars = np.linspace(0.35 * length, 0.7 * length, 7).astype(int).tolist() if length else [None]
                for bad, text in effects.items():
                    for j in bars:
                        check_effect(name, args, param, put, length, j, bad, parse_effect(text),
                                     f"{name} {label} {bad} {kind} j={j}")


def window_statements(name):
    """[(label, bad, key, parts)] of the statements of a function with a
    range written with a window parameter."""
    out = []
    for labels, effects in statements(name)[2]:
        for bad, text in effects.items():
            effect = parse_effect(text)
            if effect[0] != "keys":
                continue
            out += [(labels[0], bad, key, parts) for key, parts in effect[1].items() if noted_outcomes(parts)]
    return out


def noted_outcomes(parts):
    """The lists of exact parts of a statement (itself, or an outcome of its
    cases or alternatives) with a range that names a window parameter."""
    if isinstance(parts, tuple) and parts[0] in ("blanks", "kept0"):
        parts = parts[1]
    if isinstance(parts, list):
        lists = [parts]
    elif isinstance(parts, tuple) and parts[0] in ("cases", "alts"):
        lists = [o for _, o in parts[1]] if parts[0] == "cases" else parts[1]
    else:
        lists = []
    return [o for o in lists if isinstance(o, list) and any(r[3] for p in o for r in p[1])]


@pytest.mark.parametrize("name", [n for n in INDICATORS if window_statements(n)])
def test_ranges_move_with_the_window_parameter_they_name(name):
    # Each statement again with the parameters its ranges name moved by 3.
    given, _, _ = statements(name)
    shift = 3
    for label, bad, key, parts in window_statements(name):
        args = inputs(name, given, 47, 260)
        param, put, length_of, get = spoiler(label)
        length = length_of(args[param])
        j = pick_bars(name, args, param, put, get, length)[0][0]
        names = {}
        for outcome in noted_outcomes(parts):
            for state, ranges, _ in outcome:
                for r in ranges:
                    if r[3]:
                        names.update(moved_ends(r[3], r[0], r[1], j, shift)[1])
        params = signature(name)
        for p, v in names.items():
            if p in params:
                args[p] = int(v) + shift
            else:
                args["config"] = {**(args.get("config") or {}), p: int(v) + shift}
        before = call(name, args)
        after = call(name, {**args, param: put(args[param], j, BADS[bad])})
        assert before[0] == after[0] == "ok"
        a, b = series_of(before[1], length)[key], series_of(after[1], length)[key]
        check_key(parts, kinds(a[1], b[1], a[2]), j, args, f"{name} {label} {bad} `{key}` {names} +{shift}", shift,
                  a[1])


def moved_parts(parts, j, shift):
    """{(state, index): {end: bar}} of the ranges written with a window
    parameter, each such parameter moved by `shift`."""
    return {(state, i): moved_ends(r[3], r[0], r[1], j, shift)[0]
            for state, ranges, _ in parts for i, r in enumerate(ranges) if r[3]}


def test_highest_of_the_windows_that_hold_a_nan_passes_over_it():
    x = np.array([1.0, 2.0, 3.0, 9.0, 4.0, 5.0, 6.0, 7.0, 8.0, 2.0])
    spoiled = x.copy()
    spoiled[3] = np.nan
    got = velmora.moving_max(spoiled, 4)
    assert np.isnan(got[3])
    assert got[4:7].tolist() == [4.0, 5.0, 6.0] == [np.nanmax(spoiled[i - 3:i + 1]) for i in range(4, 7)]
    assert got[7:].tolist() == velmora.moving_max(x, 4)[7:].tolist()


@pytest.mark.parametrize("name, bad, period, expected", [
    # One NaN makes every later moving sum NaN; an infinity gives the windows
    # that hold it an infinite sum and every later one NaN.
    ("moving_sum", math.nan, None, {"nan": range(5, 20)}),
    ("moving_sum", math.inf, None, {"inf": range(5, 9), "nan": range(9, 20)}),
    # A NaN makes only the windows that hold it NaN, an infinity every value
    # from the bar where it leaves the window on.
    ("sma", math.nan, 4, {"nan": range(5, 9)}),
    ("sma", math.inf, 4, {"inf": range(5, 9), "nan": range(9, 20)}),
    # The highest value of a window passes over a NaN: only its own bar is NaN.
    ("moving_max", math.nan, None, {"nan": range(5, 6)}),
])
def test_hand_checked_cases_and_their_entries(name, bad, period, expected):
    series = np.arange(1.0, 21.0)
    spoiled = series.copy()
    spoiled[5] = bad
    fn = getattr(velmora, name)
    kinds_ = kinds(fn(series, period), fn(spoiled, period), False)
    assert {s: set(np.flatnonzero(kinds_ == s).tolist()) for s in ("nan", "inf", "changed") if (kinds_ == s).any()} \
        == {s: set(r) for s, r in expected.items()}
    # The entry says so, its window moved from the default to `period`.
    parts = parse_effect(statements(name)[2][0][1]["nan" if math.isnan(bad) else "+inf"])[1][None]
    shift = 0 if period is None else period - int(re.search(r"default period (\d+)", entry(name))[1])
    check_parts(parts, kinds_, 5, name, moved_parts(parts, 5, shift))


CLOSES = np.array([10.0, 11.0, 10.5, 12.0, 12.0, 11.0, 13.0, 14.0, 13.5, 15.0, 14.0, 16.0])
VOLUMES = np.array([500.0, 400.0, 600.0, 600.0, 300.0, 800.0, 900.0, 700.0, 750.0, 800.0, 500.0, 600.0])


@pytest.mark.parametrize("name, series, j, expected, said", [
    # A volume is added or taken away on a bar whose close rose or fell: on
    # a close equal to the one before it is not read.
    ("on_balance_volume", "volumes", 4, {}, "`volumes`: a NaN: no value changes where `closings` at bar j equals the "
                                            "one at bar j-1, else NaN from bar j to the end."),
    ("on_balance_volume", "volumes", 5, {"nan": range(5, 12)}, None),
    # The index moves on a bar whose volume is not above the one before: a
    # NaN close there makes it NaN from that bar, on a bar of rising volume
    # from the next one where that one's volume does not rise, else nowhere.
    ("negative_volume_index", "closings", 4, {"nan": range(4, 12)},
     "`closings`: a NaN: NaN from bar j to the end where `volumes` at bar j is at most the one at bar j-1, else no "
     "value changes where `volumes` at bar j+1 is above the one at bar j, else NaN from bar j+1 to the end."),
    ("negative_volume_index", "closings", 6, {"nan": range(7, 12)}, None),
    ("negative_volume_index", "closings", 8, {}, None),
])
def test_effects_that_depend_on_the_bars_around(name, series, j, expected, said):
    args = {"closings": CLOSES, "volumes": VOLUMES}
    spoiled = dict(args, **{series: np.concatenate([args[series][:j], [math.nan], args[series][j + 1:]])})
    fn = getattr(velmora, name)
    kinds_ = kinds(fn(*args.values()), fn(*spoiled.values()), False)
    assert {s: set(np.flatnonzero(kinds_ == s).tolist()) for s in ("nan", "changed") if (kinds_ == s).any()} == \
        {s: set(r) for s, r in expected.items()}
    if said:
        assert said in entry(name)


def test_slope_and_intercept_with_an_x_value_missing():
    x = np.arange(20.0)
    points = np.empty(40)
    points[0::2], points[1::2] = x, 3.0 * x + 1.0
    assert velmora.linear_regression(points).tolist() == [3.0, 1.0]
    for bad in BADS.values():
        spoiled = points.copy()
        spoiled[10] = bad
        got = velmora.linear_regression(spoiled)
        assert got[0] == 0.0 and math.isnan(got[1])
    said = "- `points` (x values): a NaN or an infinity: the first value 0, the second NaN."
    assert said in entry("linear_regression")


def test_cointegration_nan_covers_the_hedge_window_then_changes_the_spread_window():
    rng = np.random.default_rng(3)
    a = 50.0 + np.cumsum(rng.normal(0.0, 1.0, 240))
    b = 0.8 * a + np.cumsum(rng.normal(0.0, 0.6, 240))
    for j in (90, 120):
        spoiled = a.copy()
        spoiled[j] = math.nan
        kinds_ = kinds(velmora.cointegration(a, b), velmora.cointegration(spoiled, b), False)
        assert np.flatnonzero(kinds_ == "nan").tolist() == list(range(j, j + 61))
        assert np.flatnonzero(kinds_ == "changed").tolist() == list(range(j + 61, j + 79))
    assert "NaN at bars j to j+60 (j + betaPeriod with the default betaPeriod 60), changed at bars j+61 to j+78" in \
        entry("cointegration")


# ---------------------------------------------------------------------------
# The factors.

FIGURES = helpers.FIGURES
DAY = 86400000.0


def filings(seed, count):
    """Quarterly filings of one company, every figure set, in the
    proportions of a profitable company (other numbers than the reference's)."""
    rng = np.random.default_rng(seed)
    out = []
    for i in range(count):
        size = (1.0 + 0.015 * i) * rng.uniform(0.9, 1.1)

        def some(x):
            return float(x * size * rng.uniform(0.8, 1.2))
        revenue, assets, shares = some(800.0), some(2600.0), float(rng.uniform(80.0, 90.0))
        data = {k: some(40.0) for k in FIGURES}
        data.update(revenue=revenue, cost_of_revenue=0.6 * revenue, gross_profit=0.4 * revenue,
                    net_income=some(70.0), total_assets=assets, current_assets=0.35 * assets,
                    current_liabilities=0.2 * assets, total_liabilities=0.5 * assets, total_debt=0.25 * assets,
                    shareholders_equity=0.5 * assets, retained_earnings=0.2 * assets, operating_income=some(120.0),
                    cost_and_expenses=0.88 * revenue, operating_cash_flow=some(130.0), capital_expenditure=some(30.0),
                    interest_expense=some(9.0), shares_outstanding=shares, market_cap=some(4000.0),
                    ebitda=some(160.0), cash_and_equivalents=0.08 * assets, property_plant_equipment=0.3 * assets,
                    rating=float(rng.integers(1, 6)), asset_turnover=float(rng.uniform(0.2, 0.4)))
        data["eps"] = data["net_income"] / shares
        data["dividends_per_share"] = 0.25 * data["eps"]
        data["enterprise_value"] = data["market_cap"] + data["total_debt"] - data["cash_and_equivalents"]
        price = data["market_cap"] / shares
        data.update(analyst_target_price=1.15 * price, dcf=1.1 * price, ffo_per_share=1.2 * data["eps"],
                    affo_per_share=data["eps"], forward_annual_dividend_rate=4.2 * data["dividends_per_share"],
                    payout_ratio_ffo=0.6, dividend_yield=0.04, dividend_growth_3y=0.05, dividend_growth_5y=0.06)
        date = 1.5e12 + 91.3125 * DAY * i
        out.append({"symbol": "CCC", "date": date, "filing_date": date + 20.0 * DAY, "period": f"Q{i % 4 + 1}",
                    "data": data})
    return out


def records(name, count):
    fundamentals = filings(71, count)
    prices = [{"time": f["filing_date"] + d * DAY, "open": p, "high": p, "low": p, "close": p, "volume": 10.0}
              for f in fundamentals for d in range(2)
              for p in [f["data"]["market_cap"] / f["data"]["shares_outstanding"]]]
    chain = [{"metric": m, "time": DAY * i, "value": 50.0 + 2 * i} for i in range(30)
             for m in ("activeAddresses", "exchangeNetflow", "nvt", "stakedSupply", "totalSupply")]
    odds = [{"market_id": "x", "time": DAY * i, "price": 0.3 + 0.01 * i, "volume": 5.0} for i in range(20)]
    reports = [{"symbol": "CCC", "date": f["date"], "eps_actual": 1.1, "eps_estimated": 1.0} for f in fundamentals]
    given = {"fundamentals": fundamentals, "prices": prices, "on_chain_data": chain, "prediction_data": odds,
             "reports": reports}
    return {p: given.get(p) for p in signature(name)}


def by_filing(points, fundamentals):
    at = {}
    for i, f in enumerate(fundamentals):
        at.setdefault(f["filing_date"], i)
        at.setdefault(f["date"], i)
    return {at[p["date"]]: p["value"] for p in points} if isinstance(points, list) else {}


def point_kinds(before, after, count):
    out = {}
    for i in range(count):
        a, b = before.get(i, "absent"), after.get(i, "absent")
        if a == b or (isinstance(a, float) and isinstance(b, float) and abs(a - b) <= 1e-12 * max(abs(a), 1.0)):
            continue
        out[i] = "added" if a == "absent" else "left out" if b == "absent" else "None" if b is None else "changed"
    return out


VERBS = {"is left out": "left out", "are left out": "left out", "changes": "changed", "change": "changed",
         "is None": "None", "are None": "None", "is added": "added", "are added": "added"}


def stated_points(text, j, count):
    """(exact {filing: kind} or None, the filings that may change) of a
    figure's statement."""
    if text == "no point changes":
        return {}, set()
    m = re.fullmatch(r"the points of some filings( from j on)? change, or none, depending on the values", text)
    if m:
        return None, set(range(j if m[1] else 0, count))
    out = {}
    for part in text.split(", "):
        m = re.fullmatch(r"the points? of (?:filings?|every filing) ?(.*?) (" + "|".join(VERBS) + ")", part)
        assert m, part
        for r in (m[1].split(" and ") if m[1] else ["every"]):
            if r == "every":
                bars = range(count)
            elif r.startswith("from "):
                bars = range(bar_of(r.split()[1], j), count)
            elif " to " in r:
                lo, hi = r.split(" to ")
                bars = range(bar_of(lo, j), bar_of(hi, j) + 1)
            else:
                bars = [bar_of(r, j)]
            out.update(dict.fromkeys(bars, VERBS[m[2]]))
    return out, set(out)


def factor_lines(name):
    text = entry(name)
    start = text.index("NaN and infinity (made-up ")
    return [line[2:] for line in text[start:].split("\n\n")[1].splitlines()]


def spoil_figure(fundamentals, j, figure, value):
    out = list(fundamentals)
    data = {k: v for k, v in fundamentals[j]["data"].items() if k != figure}
    if value is not None:
        data[figure] = value
    out[j] = {**fundamentals[j], "data": data}
    return out


@pytest.mark.parametrize("name", FACTORS)
def test_factor_statements_hold_on_other_filings(name):
    lines = factor_lines(name)
    count = 104 if "(made-up filings, 100 of them)" in entry(name) else 16
    args = records(name, count)
    for line in lines:
        if line.startswith("a figure of `data`: not measured"):
            assert not len(getattr(velmora, name)(*args.values()))
            continue
        m = re.fullmatch(r"(.*) of a record of `(\w+)`: refused: ValueError \"(.*)\"\.", line)
        if m:
            for field in re.findall(r"`(\w+)`", m[1]):
                for bad in BADS.values():
                    rows = list(args[m[2]])
                    rows[len(rows) // 2] = {**rows[len(rows) // 2], field: bad}
                    assert call(name, {**args, m[2]: rows}) == ("refused", m[3]), (field, bad)
            continue
        if line.startswith(ABSENT_LINE):
            continue  # test_figures_said_to_count_as_0_when_absent
        if POSITION_LINE.fullmatch(line):
            continue  # test_figures_read_at_some_filings_only
        m = re.fullmatch(r"a figure of `data`: counts as that figure absent \(the same points as leaving it out\); "
                         r"(.*)\.", line)
        assert m, line
        said = {}
        for group in split_outside(m[1], "; "):
            names, text = group.split(": ", 1)
            for figure in re.findall(r"`(\w+)`", names) or ["other"]:
                said[figure] = text
        fundamentals = args["fundamentals"]
        before = by_filing(getattr(velmora, name)(*args.values()), fundamentals)
        assert before
        # A figure read at some filings only is held by its own line.
        ruled = {m[1] for m in map(POSITION_LINE.fullmatch, lines) if m}
        for j in (count // 2, count // 2 - 1):
            # Every figure at one filing, the figures named at another.
            for figure in FIGURES if j == count // 2 else [f for f in said if f != "other"]:
                if figure in ruled:
                    continue
                absent = call(name, {**args, "fundamentals": spoil_figure(fundamentals, j, figure, None)})
                for bad in BADS.values():
                    got = call(name, {**args, "fundamentals": spoil_figure(fundamentals, j, figure, bad)})
                    assert got == absent, (figure, bad)
                kinds_ = point_kinds(before, by_filing(absent[1], fundamentals), count)
                exact, may = stated_points(said.get(figure, said.get("other")), j, count)
                if exact is None:
                    assert set(kinds_) <= may, (figure, j, kinds_)
                else:
                    assert kinds_ == exact, (figure, j, kinds_, exact)


POSITION_LINE = re.compile(r"`(\w+)` of `data` is read only at (.+?): a NaN, an infinity or its absence there "
                           r"(.+); at any other filing nothing changes\.")


def stated_positions(text, count):
    """The filings of `count` that "the first and the last filing", "the
    last 40 filings" (and the like) name."""
    if text == "the first and the last filing":
        ends = {"first": 1, "last": 1}
    else:
        assert re.fullmatch(r"the (first|last)( \d+)? filings?( and the last( \d+)? filings?)?", text), text
        ends = {word: int(n or 1) for word, n in re.findall(r"the (first|last)(?: (\d+))? filings?", text)}
    first, last = ends.get("first", 0), ends.get("last", 0)
    return set(range(min(first, count))) | set(range(max(count - last, 0), count))


def nan_changes(name, args, before, figure, positions):
    fundamentals = args["fundamentals"]
    out = set()
    for k in positions:
        got = call(name, {**args, "fundamentals": spoil_figure(fundamentals, k, figure, math.nan)})
        if got[0] != "ok" or by_filing(got[1], fundamentals) != before:
            out.add(k)
    return out


def ends_of(read, count):
    """(k, l) where `read` is the first k and the last l of `count`
    filings and not all of them; else None."""
    k = next((i for i in range(count) if i not in read), count)
    rest = {i for i in read if i >= k}
    l = count - min(rest) if rest else 0
    return (k, l) if k + l < count and rest == set(range(count - l, count)) else None


POSITION_OUTCOMES = {"gives no point at all": "none", "changes the value of points": "changed",
                     "leaves points out": "left out"}


@pytest.mark.parametrize("name", [n for n in FACTORS if "fundamentals" in signature(n)])
def test_figures_read_at_some_filings_only(name):
    """On 16 and on 104 filings, each figure spoiled at the ends and the
    middle of the list: a figure that changes the points at some of these
    and not at others, and at every filing tried is read at the first k and
    the last l filings alone, is one the entry says is read at those only;
    each one said is read at exactly those filings (a NaN, an infinity and
    its absence doing there what the entry says) and nowhere else."""
    said, by_values = {}, set()
    for line in factor_lines(name):
        m = POSITION_LINE.fullmatch(line)
        if m:
            said[m[1]] = (m[2], m[3])
        elif line.startswith("a figure of `data`: "):
            # Figures whose effect turns on the values (a score's thresholds)
            # are read where the values make them count, wherever that is.
            for group in split_outside(line, "; "):
                if group.endswith("depending on the values"):
                    by_values |= set(re.findall(r"`(\w+)`", group.split(": ")[0]))
    unread, seen = set(by_values), {}
    for count in (16, 104):
        args = records(name, count)
        fundamentals = args["fundamentals"]
        status, base = call(name, args)
        if status != "ok" or not len(base):
            assert not said or count == 16, said
            continue
        before = by_filing(base, fundamentals)
        sample = sorted({0, 1, 2, count // 2 - 1, count // 2, count - 3, count - 2, count - 1})
        for figure in FIGURES:
            if figure in said:
                where, does = said[figure]
                expected = stated_positions(where, count)
                assert nan_changes(name, args, before, figure, range(count)) == expected, (figure, count)
                for k in expected:
                    outcomes = set()
                    for value in (*BADS.values(), None):
                        got = call(name, {**args, "fundamentals": spoil_figure(fundamentals, k, figure, value)})
                        after = by_filing(got[1], fundamentals) if got[0] == "ok" else None
                        outcomes.add("none" if after == {} else repr(got) if after is None else
                                     "left out" if set(after) < set(before) else
                                     "changed" if set(after) == set(before) else repr(after))
                    assert outcomes == {POSITION_OUTCOMES[does]}, (figure, k, outcomes)
                continue
            if figure in unread:
                continue  # read at no sampled filing of 16: not tried on 104
            read = nan_changes(name, args, before, figure, sample)
            if count == 16 and not read:
                unread.add(figure)
            if read and read != set(sample):
                read = nan_changes(name, args, before, figure, range(count))
            seen.setdefault(figure, {})[count] = "all" if read == set(sample) else ends_of(read, count) if read else None
    # Read at some filings only, at the first k and the last l alone on both
    # lists (the shorter read throughout where it is no longer than k + l):
    # a rule of positions the entry would say. A figure read where the values
    # make it count reads other filings on each list.
    for figure, ends in seen.items():
        rule = ends.get(104)
        if rule not in (None, "all"):
            assert not (ends.get(16) == rule or (ends.get(16) == "all" and sum(rule) >= 16)), (figure, ends)


def mode_conditions():
    cases = []
    for name in INDICATORS:
        text = entry(name)
        lead = LEAD.search(text)
        if not lead:
            continue
        for line in text[lead.end():].split("\n\n", 2)[1].splitlines():
            labels, said = line[2:].split(": a NaN", 1)
            if said == " or an infinity: no value changes, nor with another finite value there.":
                m = MODE_CONDITION.search(labels)
                cases.append(pytest.param(name, split_outside(MODE_CONDITION.sub("", labels), ", "),
                                          m[1] if m else "", id=f"{name}-{labels[:20]}"))
    return cases


@pytest.mark.parametrize("name, labels, condition", mode_conditions())
def test_series_read_nowhere_at_the_defaults_are_read_with_the_mode_values_named(name, labels, condition):
    """Each other value of a boolean or string key: with those the condition
    names, another series of the same length in place of the series changes
    the result on some walk; with the others it changes nothing."""
    keys = GEN.ref_effects.keys_of(velmora, name)
    named = {(m[1], text or flag == "true") for m in re.finditer(r"with `(\w+)` ([^`;]*)", condition)
             for text, flag in re.findall(r'"([^"]*)"|\b(true|false)\b', m[2])}
    contexts = GEN.ref_effects.mode_contexts(keys, None)
    assert named <= set(contexts)
    for context in [None] + contexts:
        read = False
        for seed in (31, 32):
            args = GEN.ref_effects.with_mode(velmora, name, inputs(name, {}, seed=seed), context)
            base = call(name, args)
            assert base[0] == "ok"
            rng = np.random.default_rng(seed)
            for label in labels:
                param, put, length_of, get = spoiler(label)
                other = args
                for j in range(length_of(args[param])):
                    other = {**other, param: put(other[param], j, get(args[param], j) * 1.01 + rng.normal())}
                read = read or not same_result(base[1], call(name, other)[1])
        assert read == (context in named), context


ABSENT_LINE = "a figure left out of `data`: "


@pytest.mark.parametrize("name", [n for n in FACTORS if "fundamentals" in signature(n)])
def test_figures_said_to_count_as_0_when_absent(name):
    """Each figure removed in turn from one filing: where that changes the
    filing's point (rather than leaving it out or keeping it), the entry says
    whether it gives the points of the figure at 0, and it does so."""
    said = {}
    for line in factor_lines(name):
        if line.startswith(ABSENT_LINE):
            for group in line[len(ABSENT_LINE):].rstrip(".").split("; "):
                for figure in re.findall(r"`(\w+)`", group):
                    said[figure] = " not " not in group
    count = 104 if "(made-up filings, 100 of them)" in entry(name) else 16
    args = records(name, count)
    fundamentals = args["fundamentals"]
    before = by_filing(getattr(velmora, name)(*args.values()), fundamentals)
    if not before:
        assert not said
        return
    j = count // 2
    for figure in FIGURES:
        absent = call(name, {**args, "fundamentals": spoil_figure(fundamentals, j, figure, None)})
        after = by_filing(absent[1], fundamentals) if absent[0] == "ok" else {}
        if j not in before or j not in after or after[j] == before[j]:
            assert figure not in said, figure
            continue
        zero = call(name, {**args, "fundamentals": spoil_figure(fundamentals, j, figure, 0.0)})
        if figure in said:
            assert (zero == absent) == said[figure], figure


GROUPED = "Points come grouped by the filing's `period` label, each group in date order, not in date order overall"


@pytest.mark.parametrize("name", FACTORS)
def test_point_order_is_as_stated(name):
    args = records(name, 16)
    if "fundamentals" not in args:
        return
    points = getattr(velmora, name)(*args.values())
    if len(points) < 2:
        return
    dates = [p["date"] for p in points]
    if GROUPED not in entry(name):
        assert dates == sorted(dates)
        return
    label = {f[k]: f["period"] for f in args["fundamentals"] for k in ("date", "filing_date")}
    labels = [label[d] for d in dates]
    runs = [lab for i, lab in enumerate(labels) if i == 0 or lab != labels[i - 1]]
    assert dates != sorted(dates) and len(runs) == len(set(runs)) == 4
    assert all(dates[i] < dates[i + 1] for i in range(len(dates) - 1) if labels[i] == labels[i + 1])


BY_SYMBOL = ("With filings of several symbols, the points come symbol by symbol (each symbol's points together, "
             "the symbols in the order they first appear), not in the filings' order.")


@pytest.mark.parametrize("name", FACTORS)
def test_points_of_several_symbols_come_as_stated(name):
    """Filings of two companies, "MMM" and "BBB", interleaved (MMM first at
    each date): where the entry says so the points come MMM's then BBB's;
    where a factor's points come so on these filings, its entry says so."""
    args = records(name, 16)
    if "fundamentals" not in args:
        assert BY_SYMBOL not in entry(name)
        return
    other = [dict(f, symbol="MMM", data={k: x * 1.3 for k, x in f["data"].items()}) for f in filings(72, 16)]
    other = [dict(f, date=g["date"], filing_date=g["filing_date"]) for f, g in zip(other, args["fundamentals"])]
    args["fundamentals"] = [f for pair in zip(other, [dict(g, symbol="BBB") for g in args["fundamentals"]])
                            for f in pair]
    if args.get("prices") is not None:
        args["prices"] = args["prices"] + [dict(b, close=b["close"] * 1.3) for b in args["prices"]]
    points = getattr(velmora, name)(*args.values())
    symbols = [p["symbol"] for p in points] if isinstance(points, list) else []
    runs = [x for i, x in enumerate(symbols) if i == 0 or x != symbols[i - 1]]
    if BY_SYMBOL in entry(name):
        assert runs == ["MMM", "BBB"], runs
    elif len(points) >= 4:
        assert runs != ["MMM", "BBB"], name


NO_POINT = re.compile(r"^A filing (.*) gives no point \(each figure tried alone at 0 and at two negative values, -1 "
                      r"and -0.05 times its own, the others as in a profitable company\)\.$", re.M)


@pytest.mark.parametrize("name", FACTORS)
def test_figures_that_leave_a_filing_without_a_point(name):
    said = NO_POINT.search(entry(name))
    args = records(name, 16)
    if "fundamentals" not in args:
        assert not said
        return
    stated = dict(re.findall(r"whose `(\w+)` is (0 or negative|0|negative)", said[1])) if said else {}
    fundamentals = args["fundamentals"]
    for j in (8, 7):
        if j not in by_filing(getattr(velmora, name)(*args.values()), fundamentals):
            continue
        for figure, how in stated.items():
            value = fundamentals[j]["data"][figure]
            negative = [-abs(value), -0.05 * abs(value), -0.3 * abs(value)]
            for tried in {"0": [0.0], "negative": negative, "0 or negative": [0.0, *negative]}[how]:
                spoiled = spoil_figure(fundamentals, j, figure, tried)
                assert j not in by_filing(getattr(velmora, name)(*{**args, "fundamentals": spoiled}.values()),
                                          spoiled), (figure, tried)
