"""What a NaN and an infinity in each input series of a function do to its
result, found by calling it (used by gen_reference.py).

    nonfinite_text(module, name) -> text | None

Indicator functions. The function is called on a random walk (every
parameter at its default), then again with one input series spoiled at one
bar j well inside it: NaN, +inf and -inf in turn, the other series finite.
The two results are compared bar by bar: each bar of each result series
keeps its value (to 1e-12 of the series' largest value: a sum taken again
rather than carried may differ in its last bits), or becomes NaN (None in a
list), or becomes infinite, or takes another value. The bars of each kind
are written relative to j ("NaN at bars j to j+13", "from bar j+14 to the
end").

The bars j are many: on two walks, bars where the series is read (a finite
change there changes the result), among them the highest and the lowest
value near a point (a window's highest value passes over a NaN only where
the NaN stands for its highest value) and, where the result holds states or
marks, the bars where one changes and the bars before; on two more walks
and on walks of other kinds (KINDS: prices rounded to a tick, with equal
consecutive values and bars whose high is their low; a walk that stands
still on half its bars; trends; low and high price levels), a bar every few
bars, read there or not: what a NaN does where no finite value changes
anything (a volume on a bar whose close equals the one before) is part of
the statement.

A statement is exact where every bar j agrees. An effect whose ranges run
past the last bar counts as the whole effect seen at other bars, and so
does one that differs only at bars where the result had no value before
the spoiling. Where the bars j show a few effects (at most MOST_OUTCOMES),
a condition on the input values at j and its neighbours is looked for that
tells which one happens (a decision list: "no value changes where
`closings` at bar j equals the one at bar j-1, else NaN from bar j to the
end"); without one, at most three effects are listed as alternatives.
Elsewhere the statement says less: the bars of that kind lie within the
range any value put at j was seen to change when that range is the same at
every bar j, else from bar j on (for a function whose value at a bar uses no
later bar), and "or at none". Where the bars j
with a value at every later bar agree on more than all of them, their
statement comes first and that of all in brackets ("[where the result is
already NaN at bar j or a later bar: ...]"). A result that holds states or
marks (a pattern's codes, a trend's sign) changes where values cross a
threshold, so only the less specific form is said of it; a walk on which a
result keeps one value (a pattern that marks nothing) concludes nothing, and
a function whose results do that on the plain walks is measured on walks of
calm and lively stretches, where patterns form; one whose result still says
nothing is given other values for a parameter without a default (SETTINGS: a
deviation no move reaches) or for an input series (SUBSTITUTES: prices for
`returns`), and the entry says so. A series read at no bar tried is searched
bar by bar on one more walk before it is said not to be read. A whole result
of a few values (a slope and an intercept) is compared value by value; bars
that take the value 0 at every bar j are said to be 0. A result of many
values that are not one per bar (one per price bin) is said by what its
values became at each bar j: every value NaN, infinite or another value, or
some of them and the others kept, every outcome seen listed (at most
three); a single value, by the outcomes seen (None, NaN, infinite, another
value, kept), another value always possibly the same.

A range whose ends move with a window parameter is written with it: each
integer parameter is moved by one and by two, and where an end moves by the
same steps the end is written as that sum ("j + period - 1 with the default
period 14").

Factors. A factor over filings is called on made-up filings of one company
(every figure set, in the proportions of a profitable company), then with
one figure of one filing j in the middle of the list NaN, +inf, -inf or left
out; its points are compared filing by filing, on two lists. The other
numbers of its records (dates, prices, samples) are spoiled the same way.
A figure read at some filings only (the first and the last, the latest n)
is found by spoiling it at the ends and the middle of two short and two
long lists and, where some of those change the points and others do not, at
every filing: the entry says which filings it is read at and what a NaN, an
infinity or its absence there does (position_rules).

tests/python/test_reference_nonfinite.py holds each statement on other
inputs and other bars j.
"""
import itertools
import math
import sys
from pathlib import Path

import numpy as np

import causality  # which functions look ahead
import ref_common  # declarations, probes, parameter tables
from ref_common import c_exp
import ref_effects  # the keys of each function and their mode values
import ref_fundamental  # the filing figures

sys.path.insert(0, str(Path(__file__).resolve().parent))

BADS = (("nan", math.nan), ("+inf", math.inf), ("-inf", -math.inf))

# (seed, bars, [(where a search for a bar j starts, as a fraction of the
# bars; the bar it tries first)] or "sweep"): the random walks a function is
# measured on. A search tries first the highest ("max") or the lowest
# ("min") value within NEAR bars, or the first bar on where a state or mark
# of the result rises or falls, or the bar before (FLIPS: a NaN there may
# keep a state from changing); a swept walk takes a bar every few bars
# across its middle (SWEEP: from, to, how many), each where a finite change
# changes the result.
FLIPS = ("rise", "fall", "before rise", "before fall")
PROBES = ((6, 200, ((0.5, None), (0.42, "max"), (0.61, "min"), (0.7, None)) + tuple((0.55, f) for f in FLIPS)),
          (5, 260, ((0.58, None), (0.45, "min"), (0.52, "max"), (0.66, None)) + tuple((0.62, f) for f in FLIPS)),
          (8, 220, "sweep"), (10, 240, "sweep"))
NEAR = 8
SWEEP = (0.3, 0.75, 20)

# A run of bars: (first, last, state); first and last are ("j", k) for bar
# j+k, FIRST for bar 0 or END for the last bar.
FIRST = ("first",)
END = ("end",)

# "zero": another value, and that value 0 at every bar that took another
# value.
STATE_WORDS = {"nan": "NaN", "none": "None", "inf": "infinite", "changed": "changed", "zero": "0"}
STATES = tuple(STATE_WORDS)

# What one process has found of the one module it measures: declarations,
# walks, made-up filings, texts.
_CACHE = {}


def _tables(module):
    if "tables" not in _CACHE:
        declarations = ref_common.load_declarations(module)
        _CACHE["tables"] = ref_common.function_tables(declarations)
        _CACHE["ids"] = ref_common.indicator_ids(declarations)
    return _CACHE["tables"]


# ---------------------------------------------------------------------------
# Inputs.

def _events(n, seed):
    """A 0/1 series with an event every few bars."""
    rng = np.random.default_rng(seed + 1000)
    return (rng.uniform(0.0, 1.0, n) < 0.3).astype(float)


# Inputs a parameter of one function takes where the probe's own would say
# little: `since` counts bars since a non-zero value, `linear_regression`
# takes x and y interleaved, the pivot points take three prices.
def _overrides(name, data, seed):
    series = data["series"]
    n = len(series)
    if name == "since":
        return {"values": _events(n, seed)}
    if name == "linear_regression":
        xy = np.empty(2 * n)
        xy[0::2] = np.arange(n, dtype=float)
        xy[1::2] = series
        return {"points": xy}
    if name in ("pivot_points", "fibonacci_pivot_points", "camarilla_pivot_points"):
        v = float(series[n // 2])
        return {"high": v + 2.5, "low": v - 1.5, "close": v + 0.5}
    return {}


def _lively(seed, n):
    """Probe input on a random walk of n bars, calm (0.15 % a day) and lively
    (2 % a day) by turns of 30 bars, bars as wide as the day's moves, its opens, highs, lows and volumes apart
    from the closes, one volume in 20 four times the others: ranges and
    swings wide enough for the pattern detectors to mark bars."""
    rng = np.random.default_rng(seed + 900)
    scale = np.where((np.arange(n) // 30) % 2 == 0, 0.0015, 0.02)
    closes = 100.0 * c_exp(np.cumsum(rng.normal(0.0, 1.0, n) * scale))
    data = ref_common.probe_data(closes)
    arguments = data["arguments"]
    arguments["opens"] = closes * (1.0 + rng.normal(0.0, 0.4, n) * scale)
    arguments["highs"] = np.maximum(closes, arguments["opens"]) * (1.0 + rng.uniform(0.05, 0.7, n) * scale)
    arguments["lows"] = np.minimum(closes, arguments["opens"]) * (1.0 - rng.uniform(0.05, 0.7, n) * scale)
    arguments["volumes"] = rng.uniform(500.0, 2000.0, n) * np.where(rng.uniform(0.0, 1.0, n) < 0.05, 4.0, 1.0)
    arguments["values2"] = closes * c_exp(np.cumsum(rng.normal(0.0, 0.005, n)))
    arguments["advances"] = rng.uniform(100.0, 300.0, n)
    arguments["declines"] = rng.uniform(100.0, 300.0, n)
    return data


def _kind_walk(kind, seed, n):
    """Probe input on a walk of another kind than the plain ones:
    - "ties": prices rounded to a tick of 0.25 near 25, so that consecutive
      closes are often equal, a bar's open, high or low often equals its
      close and some bars have a high equal to their low; volumes in steps
      of 500, so that consecutive volumes are often equal too;
    - "coarse": prices near 40 on a tick of 1 that moves 0.5 a day, so that
      many windows hold one value only; volumes in steps of 500 from 0;
    - "flat": a walk that stands still for stretches of 1 to 15 bars between
      stretches of moves (the close, open, high and low of a bar that
      stands still all the last close, its volume the last volume);
    - "rise" and "fall": trends of 0.5 % a day with little noise (few bars
      against the trend), at 40 and at 900;
    - "low" and "high": walks near 1.5 at 1 % a day and near 8000 at 3.5 %
      a day;
    - "zero": a walk about 0, crossing it (for functions of plain values,
      ZERO_KIND)."""
    if kind == "lively":
        return _lively(seed, n)
    rng = np.random.default_rng(seed + 1300)
    t = np.arange(n)
    tick = {"ties": 0.25, "coarse": 1.0}.get(kind)
    # Stretches of moves and of standing still by turns.
    lengths = np.where(np.arange(n) % 2 == 0, rng.geometric(0.25, n), rng.integers(1, 16, n))
    still = (np.repeat(np.arange(n), lengths)[:n] % 2 == 1)
    if kind == "ties":
        closes = np.round((25.0 + np.cumsum(rng.normal(0.0, 0.3, n))) / tick) * tick
        width = np.full(n, 0.25)
    elif kind == "coarse":
        closes = np.round(40.0 + np.cumsum(rng.normal(0.0, 0.5, n)))
        width = np.full(n, 0.6)
    elif kind == "flat":
        closes = 60.0 + np.cumsum(np.where(still, 0.0, rng.normal(0.0, 0.8, n)))
        width = np.full(n, 0.5)
    elif kind == "zero":
        closes = np.cumsum(rng.normal(0.0, 1.0, n))
        closes -= closes.mean()
        width = np.full(n, 0.5)
    else:
        level, drift, scale = {"rise": (40.0, 0.005, 0.003), "fall": (900.0, -0.005, 0.003),
                               "low": (1.5, 0.0, 0.01), "high": (8000.0, 0.0, 0.035)}[kind]
        closes = level * c_exp(drift * t + np.cumsum(rng.normal(0.0, scale, n)))
        width = closes * scale
    with np.errstate(invalid="ignore"):  # the log changes of a walk about 0
        data = ref_common.probe_data(closes)
    arguments = data["arguments"]
    opens = closes + rng.normal(0.0, 0.5, n) * width
    highs = np.maximum(closes, opens) + rng.uniform(0.0, 1.6, n) * width
    lows = np.minimum(closes, opens) - rng.uniform(0.0, 1.6, n) * width
    volumes = rng.uniform(500.0, 2000.0, n)
    values2 = closes * c_exp(np.cumsum(rng.normal(0.0, 0.004, n))) if kind != "zero" else \
        closes + np.cumsum(rng.normal(0.0, 0.5, n))
    if tick:
        opens, highs, lows, values2 = (np.round(x / tick) * tick for x in (opens, highs, lows, values2))
        volumes = 500.0 * rng.integers(1 if kind == "ties" else 0, 6, n)
    if kind == "flat":
        opens, highs, lows = (np.where(still, closes, x) for x in (opens, highs, lows))
        volumes = volumes[np.maximum.accumulate(np.where(still, 0, t))]
    arguments.update(opens=opens, highs=highs, lows=lows, volumes=volumes.astype(float), values2=values2,
                     advances=np.round(rng.uniform(100.0, 300.0, n)), declines=np.round(rng.uniform(100.0, 300.0, n)))
    return data


# The walks of other kinds every function is measured on besides its own
# (PROBES or lively walks): (kind, seed), bars. Each is swept at every few
# bars from a quarter of it to KIND_ROOM bars before its end (KIND_SWEEP
# bars, 40 where it does not say), whether the series is read there or not:
# an effect that reaches the end of the input there is one seen whole.
KINDS = ((("ties", 1), 260), (("ties", 2), 260), (("coarse", 7), 260), (("flat", 8), 260), (("rise", 3), 260),
         (("fall", 4), 260), (("low", 5), 260), (("high", 6), 260))
KIND_SWEEP = {"ties": 100, "coarse": 100, "flat": 100}
KIND_ROOM = 100
# A walk about 0 for a function whose input series are all plain values
# (not prices or volumes, which are above 0).
ZERO_KIND = (("zero", 9), 260)
PLAIN_VALUES = ("values", "values1", "values2", "source")


# Inputs other than the probe's own for a series the function reads as
# something else (`returns` read as prices): tried, in this order, where
# every result says nothing on every walk.
SUBSTITUTES = (("prices", lambda a: a["closes"]), ("values near 1", lambda a: a["closes"] / a["closes"].mean()),
               ("positive values", lambda a: np.abs(a["returns"]) if "returns" in a else a["closes"]))


def _substitute(name):
    """(parameter, kind) of the input given in place of the probe's, or None."""
    return _CACHE.get("substitutes", {}).get(name)


# Values tried, in this order, for a number the probe gives a parameter
# without a default where the result says nothing with it.
SETTINGS = (0.05, 0.5, 5, 20)

SCALAR_INPUTS = ("high", "low", "close")
BAR_FIELDS = ("time", "open", "high", "low", "close", "volume")


def _arguments(module, name, seed, n):
    """(data, args) of a valid call on a random walk of n bars, every
    parameter that takes None at None (its default); None when there is no
    valid call."""
    data = _kind_walk(seed[0], seed[1], n) if isinstance(seed, tuple) else ref_common.varied_probe(seed, n)
    seed = seed[1] + 500 if isinstance(seed, tuple) else seed
    data["arguments"]["condition"] = _events(n, seed)
    given = _overrides(name, data, seed)
    if _substitute(name):
        param, kind = _substitute(name)
        given[param] = dict(SUBSTITUTES)[kind](data["arguments"])
    given.update(_CACHE.get("settings", {}).get(name, {}))

    def call(**more):
        return ref_common.with_probe(data, lambda: (ref_common.probe_call(module, name, **{**given, **more}), dict(ref_common._PROBE["last"])))

    try:
        _, used = call()
    except (TypeError, ValueError):
        return None
    # A parameter the probe gave a plain number (a pattern's ratio, say) takes
    # its default where the call takes None for it.
    for p, v in list(used.items()):
        if p in given or isinstance(v, (np.ndarray, dict, list)) or v is None:
            continue
        try:
            _, tried = call(**{**{q: used[q] for q in used if q not in given}, p: None})
            used = tried
        except (TypeError, ValueError):
            pass
    return data, used


class Series:
    """One input series of a call: its label, its length and how to put a
    value at bar j."""

    def __init__(self, label, param, length, get, put):
        self.label, self.param, self.length, self._get, self._put = label, param, length, get, put

    def value(self, args, j):
        return self._get(args[self.param], j)

    def spoiled(self, args, j, value):
        return {**args, self.param: self._put(args[self.param], j, value)}


def _array_put(a, j, value):
    b = np.array(a, dtype=float)
    b[j] = value
    return b


def _series_of(name, args):
    out = []
    for p, v in args.items():
        if name == "linear_regression" and p == "points":
            for label, off in (("x", 0), ("y", 1)):
                out.append(Series(f"`points` ({label} values)", p, len(v) // 2,
                                  lambda a, j, off=off: a[2 * j + off],
                                  lambda a, j, value, off=off: _array_put(a, 2 * j + off, value)))
        elif isinstance(v, np.ndarray) and v.ndim == 1 and v.dtype.kind == "f":
            out.append(Series(f"`{p}`", p, len(v), lambda a, j: a[j], _array_put))
        elif isinstance(v, dict) and v and all(isinstance(x, np.ndarray) for x in v.values()):
            for band in v:
                out.append(Series(f"`{p}[\"{band}\"]`", p, len(v[band]), lambda a, j, b=band: a[b][j],
                                  lambda a, j, value, b=band: {**a, b: _array_put(a[b], j, value)}))
        elif isinstance(v, list) and v and isinstance(v[0], dict) and "close" in v[0]:
            for field in BAR_FIELDS:
                out.append(Series(f"`{field}` of a bar of `{p}`", p, len(v), lambda a, j, f=field: a[j][f],
                                  lambda a, j, value, f=field: [dict(b, **{f: value}) if i == j else b
                                                                for i, b in enumerate(a)]))
        elif p in SCALAR_INPUTS and isinstance(v, float):
            out.append(Series(f"`{p}`", p, None, lambda a, j: a, lambda a, j, value: value))
    return out


# ---------------------------------------------------------------------------
# Results, bar by bar.

def _as_floats(value):
    """A result series as floats: NaN for None, 1/-1 for "up"/"down"."""
    if isinstance(value, np.ndarray):
        return value.astype(float)
    codes = {None: math.nan, "up": 1.0, "down": -1.0}
    return np.array([codes.get(x, x) for x in value], dtype=float)


def _normal(result, n):
    """{key: ("bars", floats) | ("whole", value)}: the result series at least
    as long as the input (index lists as marks), bar by bar; the other values
    whole."""
    items = dict(result) if isinstance(result, dict) else {None: result}
    out = {}
    for key, v in items.items():
        if isinstance(v, np.ndarray) and v.dtype == np.uint32 and n is not None:
            marks = np.zeros(n)
            marks[v.astype(np.int64)] = 1.0
            out[key] = ("bars", marks)
        elif isinstance(v, (np.ndarray, list)) and n is not None and len(v) >= n and not (
                isinstance(v, list) and v and isinstance(v[0], (dict, str))):
            out[key] = ("bars" if isinstance(v, np.ndarray) else "listed", _as_floats(v))
        else:
            out[key] = ("whole", v)
    return out


# A value that moves by less than this share of the largest value of its
# series keeps its value: a sum taken again rather than carried may differ
# in its last bits.
RELATIVE = 1e-12


# A whole result of at most this many values (a slope and an intercept) is
# compared value by value.
FEW = 4


def _whole_state(a, b):
    if isinstance(a, np.ndarray) and isinstance(b, np.ndarray) and a.shape == b.shape and a.dtype.kind == "f":
        states = _bar_states(a.ravel(), b.ravel())
        if not states.any():
            return "same"
        if np.isnan(b).all():
            return "nan"
        if a.size <= FEW:
            # ("same" | state, ...): what each value became.
            return tuple("same" if c == 0 else "zero" if c == CHANGED_STATE and x == 0.0 else STATES[c - 1]
                         for c, x in zip(states.tolist(), b.ravel().tolist()))
        return _values_state(states)
    if isinstance(a, np.ndarray) and isinstance(b, np.ndarray) and a.dtype.kind == "f" and b.dtype.kind == "f":
        # Another count of values (one value per bin, where the bins are
        # fewer): every value of it differs.
        if np.isnan(b).all():
            return "nan"
        return ValuesState(tuple(s for s in ("nan", "inf", "changed")
                                 if (s == "nan" and np.isnan(b).any()) or (s == "inf" and np.isinf(b).any())
                                 or (s == "changed" and np.isfinite(b).any())), True)
    if isinstance(a, np.ndarray) or isinstance(b, np.ndarray):
        return "same" if np.array_equal(np.asarray(a), np.asarray(b)) else "changed"
    if b is None and a is not None:
        return "none"
    if isinstance(a, (float, int)) or isinstance(b, (float, int)) or a is None or b is None:
        fa = math.nan if a is None else a
        fb = math.nan if b is None else b
        if isinstance(fa, (float, int)) and isinstance(fb, (float, int)):
            code = int(_bar_states(np.array([fa], float), np.array([fb], float))[0])
            return "same" if code == 0 else STATES[code - 1]
    return "same" if a == b else "changed"


class ValuesState(tuple):
    """What a result of many values that are not one per bar (one per price
    bin, say) became: (the states its changed values took, in STATES order,
    "changed" for a finite other value; whether every value changed)."""

    def __new__(cls, states, every):
        return super().__new__(cls, (tuple(states), bool(every)))


def _values_state(codes):
    """The ValuesState of the per-value codes of _bar_states."""
    taken = [STATES[c - 1] for c in sorted(set(codes.tolist())) if c]
    taken = ["changed" if t == "zero" else t for t in taken]
    return ValuesState(tuple(s for s in STATES if s in taken), bool(codes.all()))


_BASES = {}


def _base_of(a):
    """(NaN mask, tolerance) of a series compared against, kept while it is
    (the array itself is held, so its id stays its own)."""
    got = _BASES.get(id(a))
    if got is None or got[0] is not a:
        finite = np.isfinite(a)
        scale = float(np.abs(a[finite]).max()) if finite.any() else 0.0
        got = _BASES[id(a)] = (a, np.isnan(a), RELATIVE * scale)
    return got[1], got[2]


NAN_STATE, INF_STATE, CHANGED_STATE, ZERO_STATE = (STATES.index(s) + 1 for s in ("nan", "inf", "changed", "zero"))


def _bar_states(a, b):
    """Per bar: 0 kept, else 1 + the index in STATES of what it became (a:
    before, b: after)."""
    nan_a, tol = _base_of(a)
    with np.errstate(invalid="ignore"):
        same = np.abs(a - b) <= tol
    same |= a == b
    nan_b = np.isnan(b)
    same |= nan_b & nan_a
    if same.all():
        return np.zeros(len(a), dtype=np.int8)
    states = np.where(nan_b, NAN_STATE, np.where(np.isinf(b), INF_STATE, CHANGED_STATE)).astype(np.int8)
    states[same] = 0
    return states


def _end(i, j, n, first):
    if first and i == 0 and j > 0:
        return FIRST
    if not first and i == n - 1 and i > j:
        return END
    return ("j", i - j)


def _runs(mask, j):
    """The runs of the bars of a mask, as (first, last)."""
    n = len(mask)
    idx = np.flatnonzero(mask)
    if not idx.size:
        return ()
    breaks = np.flatnonzero(np.diff(idx) > 1)
    firsts = np.concatenate([[idx[0]], idx[breaks + 1]]).tolist()
    lasts = np.concatenate([idx[breaks], [idx[-1]]]).tolist()
    return tuple((_end(a, j, n, True), _end(b, j, n, False)) for a, b in zip(firsts, lasts))


def _by_state(states, j):
    """{state: runs} of the bars that changed."""
    if not states.any():
        return {}
    return {STATES[i - 1]: _runs(states == i, j) for i in np.unique(states).tolist() if i}


# Within runs of changed bars this long at least on both sides, a gap of at
# most HOLE bars that kept their values (a change passing through 0, a
# coincidence of rounded prices) counts as changed.
LONG_RUN, HOLE = 5, 2


def _fill_holes(states):
    """Marks as changed, in place, the short gaps between long runs of
    changed bars."""
    changed = states == CHANGED_STATE
    if not changed.any():
        return
    runs = [(int(a), int(b)) for a, b in _run_bounds(changed)]
    for (a1, b1), (a2, b2) in zip(runs, runs[1:]):
        gap = states[b1 + 1:a2]
        if b1 - a1 + 1 >= LONG_RUN and b2 - a2 + 1 >= LONG_RUN and len(gap) <= HOLE and not gap.any():
            states[b1 + 1:a2] = CHANGED_STATE


def _run_bounds(mask):
    """(first, last) of each run of True in a mask."""
    idx = np.flatnonzero(mask)
    if not idx.size:
        return []
    breaks = np.flatnonzero(np.diff(idx) > 1)
    return list(zip(np.concatenate([[idx[0]], idx[breaks + 1]]), np.concatenate([idx[breaks], [idx[-1]]])))


def _compare(base, after, j):
    """{key: {state: runs}} (bars) or {key: state} (whole) of a spoiled call
    against the base."""
    out = {}
    for key, (kind, a) in base.items():
        other, b = after.get(key, ("whole", None))
        if kind != "whole" and isinstance(b, np.ndarray) and b.shape == a.shape:
            states = _bar_states(a, b)
            if "listed" in (kind, other):  # a list of texts holds None where an array holds NaN
                states[states == STATES.index("nan") + 1] = STATES.index("none") + 1
            _fill_holes(states)
            changed = states == CHANGED_STATE
            if changed.any() and (b[changed] == 0.0).all():
                states[changed] = ZERO_STATE
            out[key] = _by_state(states, j)
        elif kind != "whole":
            out[key] = {"changed": ((FIRST, END),)}
        else:
            out[key] = _whole_state(a, b)
    return out


def _any_change(base, after):
    """Whether a spoiled call's result differs from the base anywhere."""
    for key, (kind, a) in base.items():
        other, b = after.get(key, ("whole", None))
        if kind != "whole" and isinstance(b, np.ndarray) and b.shape == a.shape:
            if _bar_states(a, b).any():
                return True
        elif kind != "whole" or _whole_state(a, b) != "same":
            return True
    return False


def _is_code(normal):
    """Whether a result series holds codes (marks, signs, states): a few
    whole numbers, not values."""
    kind, values = normal
    if kind == "whole":
        return False
    finite = values[np.isfinite(values)]
    return bool(finite.size) and bool((finite == np.round(finite)).all()) and len(np.unique(finite)) <= 5


def _dead(normal):
    """Whether a result series says nothing on a walk: all NaN, or one
    value at every bar (a pattern that marks no bar, a swing filter whose
    deviation no move reaches)."""
    kind, values = normal
    if kind == "whole":
        return False
    finite = values[np.isfinite(values)]
    return not finite.size or len(np.unique(finite)) < 2


def _perturbations(v):
    big = 1e6 * (1.0 + abs(v))
    return (v * 1.25 + 1.0, v * 0.75 - 1.0, 1.0 - v, v + big, v - big)


# ---------------------------------------------------------------------------
# One probe.

def _call(module, name, args):
    try:
        return ("ok", getattr(module, name)(*args.values()))
    except (ValueError, TypeError) as e:
        return ("refused", f"{type(e).__name__} \"{e}\"")


def _reads(module, name, args, series, j, base, values=None):
    """Whether a finite change of the series at bar j (to one of `values`)
    changes the result."""
    v = series.value(args, j)
    for other in values or _perturbations(v):
        status, result = _call(module, name, series.spoiled(args, j, other))
        if status == "ok" and _any_change(base, _normal(result, series.length)):
            return True
    return False


def _influence(module, name, args, series, j, base):
    """({key: whether a finite change of the series at bar j changes it},
    {key: (first, last) of every bar that any value put at j changes, or
    None})."""
    read = {k: False for k in base}
    lo, hi = {}, {}
    v = series.value(args, j)
    for other in _perturbations(v) + tuple(b for _, b in BADS):
        status, result = _call(module, name, series.spoiled(args, j, other))
        if status != "ok":
            continue
        after = _normal(result, series.length)
        for key, (kind, a) in base.items():
            kind_b, b = after.get(key, ("whole", None))
            if kind != "whole" and isinstance(b, np.ndarray) and b.shape == a.shape:
                changed = np.flatnonzero(_bar_states(a, b))
                if not changed.size:
                    continue
                lo[key] = min(lo.get(key, changed[0]), changed[0])
                hi[key] = max(hi.get(key, changed[-1]), changed[-1])
            elif kind == "whole" and _whole_state(a, b) == "same":
                continue
            if math.isfinite(other):
                read[key] = True
    hull = {}
    for key, (kind, a) in base.items():
        if key in lo:
            n = len(a)
            hull[key] = (_end(int(lo[key]), j, n, True), _end(int(hi[key]), j, n, False))
        else:
            hull[key] = None
    return read, hull


# Bars tried, from the start of a search outwards, for one where the series
# is read.
SEARCH = 16


def _pick_j(module, name, args, series, base, where, taken, search=True):
    """(j, read, hull) at the first bar from `where` on, outwards, not in
    `taken`, where a finite change changes the result; read None when none
    does (or, without `search`, at the first bar tried)."""
    frac, first = where
    n = series.length
    start = int(frac * n)
    tried = [start]
    for d in range(1, n // 4):
        tried += [start + d, start - d]
    if first in FLIPS:
        sign = 1 if first.endswith("rise") else -1
        at = 0 if first in ("rise", "fall") else 1
        flips = sorted({int(i) + 1 - at for kind, v in base.values() if kind != "whole" and _is_code((kind, v))
                        for i in np.flatnonzero(sign * np.diff(v) > 0) if start <= i + 1 - at < n})
        if not flips:
            return None
        tried.insert(0, flips[0])
    elif first:
        values = [series.value(args, j) for j in range(start - NEAR, start + NEAR + 1)]
        pick = int(np.argmax(values) if first == "max" else np.argmin(values))
        tried.insert(0, start - NEAR + pick)
    tried = list(dict.fromkeys(j for j in tried if j not in taken))
    for j in tried[:SEARCH if search else 0]:
        if _reads(module, name, args, series, j, base):
            return (j,) + _influence(module, name, args, series, j, base)
    read, hull = _influence(module, name, args, series, tried[0], base)
    return tried[0], None, hull


def probe(module, name, seed, n, fracs, parameter=None, at=None, labels=None):
    """{series label: [{"j", "read", "hull", bad: ("refused", message) |
    ("ok", {key: {state: runs} | state})}, one per bar j]} of one random
    walk; None without a valid call. `parameter` = (param or ("config",
    key), value) sets one parameter; `at` = {label: [j]} fixes the bars j."""
    found = _arguments(module, name, seed, n)
    if found is None:
        return None
    _, args = found
    if parameter is not None:
        where, value = parameter
        if isinstance(where, tuple):
            args = {**args, "config": {where[1]: value}}
        else:
            args = {**args, where: value}
    status, result = _call(module, name, args)
    if status != "ok":
        return None
    out = {}
    for series in _series_of(name, args):
        base = _normal(result, series.length)
        entries = []
        if series.length is None:
            places = [(None, {k: True for k in base}, {k: None for k in base})]
        elif at is not None:
            places = [(j,) + _influence(module, name, args, series, j, base) for j in at[series.label]]
        elif fracs == "sweep" and labels is not None and series.label not in labels:
            places = []  # read at no bar searched: left to _confirm_unread
        elif fracs == "sweep":
            # Every bar swept, read or not: what a NaN does where no finite
            # value changes anything (a volume on a bar whose close equals
            # the one before) is part of the statement.
            first, last, count = SWEEP
            if isinstance(seed, tuple) and seed[0] != "lively":
                first, last, count = 0.25, 1.0 - KIND_ROOM / series.length, KIND_SWEEP.get(seed[0], 40)
            if any(kind == "whole" for kind, _ in base.values()):
                first, last = 0.05, 0.95  # a value of the whole input: every other bar
                count = int((last - first) * series.length) // 2
            bars = sorted(set(np.linspace(first * series.length, last * series.length, count).astype(int).tolist()))
            places = [(j, None, {}) for j in bars]
        elif all(_call(module, name, series.spoiled(args, int(fracs[0][0] * series.length), bad))[0] == "refused"
                 for _, bad in BADS):
            # Refused: where the series is read does not matter.
            places = [(int(frac * series.length), {}, {}) for frac, _ in fracs]
        else:
            places = []
            for frac in fracs:
                # Once a search finds no bar where the series is read, the
                # others on this walk start where they are.
                search = all(p[1] for p in places)
                place = _pick_j(module, name, args, series, base, frac, [p[0] for p in places], search)
                if place is not None:
                    places.append(place)
        codes = {k: _is_code(v) for k, v in base.items()}
        dead = {k: _dead(v) for k, v in base.items()}
        lengths = {k: len(v) for k, (kind, v) in base.items() if kind != "whole"}
        # The bars where the result has no value to begin with: what a
        # spoiled value does there is not seen.
        blank = {k: frozenset(np.flatnonzero(np.isnan(v)).tolist()) for k, (kind, v) in base.items() if kind != "whole"}
        # The bars where it is 0 (a window of one price only, say).
        zeros = {k: frozenset(np.flatnonzero(v == 0.0).tolist()) for k, (kind, v) in base.items() if kind != "whole"}
        for j, read, hull in places:
            entry = {"j": j, "read": read, "hull": hull, "codes": codes, "dead": dead, "sweep": fracs == "sweep",
                     "n": lengths, "blank": blank, "zeros": zeros, "near": _near(args, j), "walk": (seed, n, fracs)}
            for label, bad in BADS:
                status, spoiled = _call(module, name, series.spoiled(args, j, bad))
                entry[label] = ("refused", spoiled) if status != "ok" else (
                    "ok", _compare(base, _normal(spoiled, series.length), j))
            entries.append(entry)
        out[series.label] = entries
    return out


def _near(args, j):
    """{parameter: (value at bar j-1, at j, at j+1)} of the input series of a
    call (as given, before a value is spoiled): what a condition on the
    bars around j is found from."""
    if j is None:
        return {}
    return {p: tuple(float(x) for x in v[j - 1:j + 2]) for p, v in args.items()
            if isinstance(v, np.ndarray) and v.ndim == 1 and v.dtype.kind == "f" and 1 <= j < len(v) - 1
            and p != "points"}


# Walks at 2 % a day, for a function whose marks or states the walks of
# PROBES leave at one value: the first seeds on which every key of its
# result says something.
LIVELY = (500, 120)


def _lively_probes(module, name):
    n, tries = LIVELY
    seeds = []
    for seed in range(tries):
        found = _arguments(module, name, ("lively", seed), n)
        if found is None:
            continue
        status, result = _call(module, name, found[1])
        if status == "ok" and not any(_dead(v) for v in _normal(result, _length(found[1], n)).values()):
            seeds.append(("lively", seed))
            if len(seeds) == 3:
                break
    if not seeds:
        return None
    fracs = [p[2] for p in PROBES if p[2] != "sweep"]
    return tuple((seed, n, fracs[i] if i < len(fracs) and i < len(seeds) - 1 else "sweep")
                 for i, seed in enumerate(seeds)) if len(seeds) > 1 else ((seeds[0], n, fracs[0]),)


def _says_nothing(module, name, walks):
    """Whether on every walk of `walks` with a valid call some key of the
    result says nothing (all NaN, or marks or values that keep one value)
    past its first quarter, where the bars j lie."""
    said = []
    for seed, n, _ in walks:
        found = _arguments(module, name, seed, n)
        status, result = _call(module, name, found[1]) if found else ("refused", None)
        if status == "ok":
            said.append(any(kind != "whole" and _dead((kind, v[len(v) // 4:])) for kind, v in
                            _normal(result, _length(found[1], n)).values()))
    return bool(said) and all(said)


def _length(args, n):
    """The length of the first input series of a call (what its result
    series are compared over); n where no input is an array."""
    for v in args.values():
        if isinstance(v, np.ndarray) and v.ndim == 1:
            return len(v)
    return n


def walks_of(module, name):
    """The walks a function is measured on: PROBES, or lively walks where a
    key of its result says nothing on every walk of PROBES; then the walks
    of other kinds (KINDS). Where a key says nothing on every walk, a
    parameter without a default is given other values (SETTINGS), else an
    input series is (SUBSTITUTES: prices where the function reads its
    `returns` as prices), the first that makes every key say something."""
    if name not in _CACHE.setdefault("walks", {}):
        walks = PROBES
        for seed, n, _ in PROBES:
            found = _arguments(module, name, seed, n)
            status, result = _call(module, name, found[1]) if found else ("refused", None)
            if status == "ok" and any(_dead(v) for v in _normal(result, _length(found[1], n)).values()):
                walks = _lively_probes(module, name) or PROBES
                break
        if _says_nothing(module, name, walks):
            # A number the probe gives a parameter without a default may
            # leave the result at one value (a deviation no move reaches):
            # other values are tried.
            for param, value in given_parameters(module, name, PROBES).items():
                for other in SETTINGS:
                    if other == value:
                        continue
                    _CACHE.setdefault("settings", {})[name] = {param: type(value)(other) if other >= 1 else other}
                    if not _says_nothing(module, name, walks):
                        break
                    del _CACHE["settings"][name]
                if name in _CACHE.get("settings", {}):
                    walks = walks if _says_nothing(module, name, PROBES) else PROBES
                    break
        if _says_nothing(module, name, walks):
            walks = PROBES
            found = _arguments(module, name, PROBES[0][0], PROBES[0][1])
            series = [p for p, v in (found[1] if found else {}).items()
                      if isinstance(v, np.ndarray) and v.ndim == 1 and v.dtype.kind == "f"]
            for param in series:
                for kind, _ in SUBSTITUTES:
                    _CACHE.setdefault("substitutes", {})[name] = (param, kind)
                    if not _says_nothing(module, name, PROBES):
                        break
                    del _CACHE["substitutes"][name]
                if _substitute(name):
                    break
        kinds = KINDS
        found = _arguments(module, name, PROBES[0][0], PROBES[0][1])
        series = [p for p, v in (found[1] if found else {}).items() if isinstance(v, np.ndarray)]
        if series and all(p in PLAIN_VALUES for p in series) and not _substitute(name):
            kinds = kinds + (ZERO_KIND,)
        _CACHE["walks"][name] = tuple(walks) + tuple((seed, n, "sweep") for seed, n in kinds)
    return _CACHE["walks"][name]


def observe(module, name, probes=None):
    """{series label: [entry]} over the random walks `probes` (walks_of);
    None where a walk of PROBES (or a lively walk) has no valid call."""
    out = {}
    for seed, n, fracs in probes or walks_of(module, name):
        found = probe(module, name, seed, n, fracs, labels=None if fracs != "sweep" else {
            label for label, entries in out.items() if any(e["read"] for e in entries)})
        if not found and isinstance(seed, tuple) and seed[0] != "lively":
            continue  # a walk of another kind the function takes no valid call on
        if not found:
            return None
        for label, entries in found.items():
            out.setdefault(label, []).extend(entries)
    return out


# ---------------------------------------------------------------------------
# The statements, from every observation.

def _first_offset(runs):
    return min(-10**9 if r[0] == FIRST else r[0][1] for r in runs)


def _clip(effect, j, n):
    """An effect of bar j cut at the last bar of a result n bars long: what
    it would have been had its ranges run past the end."""
    out = {}
    for state, runs in effect.items():
        kept = []
        for first, last in runs:
            if first in (FIRST, END) or last in (FIRST, END):
                kept.append((first, last))
                continue
            if j + first[1] > n - 1:
                continue
            kept.append((first, END if j + last[1] >= n - 1 and n - 1 > j else last))
        if kept:
            out[state] = tuple(kept)
    return out


def _reaches_end(effect):
    return any(last == END for runs in effect.values() for _, last in runs)


def _bars(effect, j, n):
    """{bar: state} of an effect of bar j in a result n bars long (its
    ranges cut at the last bar)."""
    out = {}
    for state, runs in effect.items():
        for first, last in runs:
            lo = 0 if first == FIRST else j + first[1]
            hi = n - 1 if last == END else j + last[1]
            for b in range(max(lo, 0), min(hi, n - 1) + 1):
                out[b] = state
    return out


# A change that runs on to this many bars after j and then stops, or
# flickers about rounding, before the end has faded (an average that forgets
# it): it counts as one that lasts to the end.
FADE = 150


def _unfaded(effect):
    """An effect whose changed bars run on to FADE bars after j at least,
    then stop, or flicker about rounding, before the end, as one whose
    change lasts to the end."""
    if not isinstance(effect, dict) or "changed" not in effect:
        return effect
    runs = effect["changed"]
    i = next((i for i, (_, last) in enumerate(runs) if last == END or last[1] >= FADE), None)
    if i is None or runs[i][0] in (FIRST, END) or runs[-1][1] == END:
        return effect
    start = runs[i][0]
    if any(last in (FIRST, END) or last[1] > start[1] for state, other in effect.items() if state != "changed"
           for _, last in other):
        return effect
    return {**effect, "changed": runs[:i] + ((start, END),)}


def _completed(effects, places, zeros=False):
    """The effects, each replaced by the most frequent other effect it
    agrees with wherever it could be seen: first one whose ranges run past
    the last bar, by an effect seen short of it (cut there, the same); then
    one seen where the result had no value at some bar from j on before the
    spoiling, by an effect seen where it had one at every such bar, on the
    bars with a value (a bar without one that has none after it shows no
    change); with `zeros`, where it was 0 as well (a bar that keeps 0)."""
    places = [(j, n, blank | zero if zeros else blank) for j, n, blank, zero in places]
    effects = [_unfaded(e) for e in effects]

    def common(whole):
        counts = {}
        for e, (j, n, blank) in zip(effects, places):
            if isinstance(e, dict) and e and whole(e) and not any(b >= j for b in blank):
                counts.setdefault(repr(e), [0, e])[0] += 1
        return [e for _, e in sorted(counts.values(), key=lambda c: -c[0])]

    def replaced(candidates, which):
        out = []
        for e, (j, n, blank) in zip(effects, places):
            if isinstance(e, dict) and n is not None and which(e, j, blank):
                seen = _bars(e, j, n)
                for other in candidates:
                    if other == e:
                        break
                    said = _bars(other, j, n)
                    if all(seen.get(b) == said.get(b) or (b in blank and b not in seen)
                           for b in set(seen) | set(said)):
                        e = other
                        break
            out.append(e)
        return out

    effects = replaced(common(lambda e: not _reaches_end(e)),
                       lambda e, j, blank: _reaches_end(e) and not any(b >= j for b in blank))
    return replaced(common(lambda e: True), lambda e, j, blank: any(b >= j for b in blank))


def _without_zero(effect):
    """An effect with its bars of value 0 counted among those that took
    another value."""
    if not isinstance(effect, dict) or "zero" not in effect:
        return effect
    out = {k: v for k, v in effect.items() if k != "zero"}
    out["changed"] = out.get("changed", ()) + effect["zero"]
    return out


# What a condition on the bars around j compares: (relation, words).
RELATIONS = (("eq", "equals"), ("ne", "differs from"), ("lt", "is below"), ("gt", "is above"), ("le", "is at most"),
             ("ge", "is at least"))
# A decision list holds at most this many conditions; a condition (one
# comparison, or two) must hold at this many bars of the observations at
# least.
MOST_RULES = 2
LEAST_COVER = {1: 3, 2: 5}
MOST_OUTCOMES = 4


def _relation(rel, x, y):
    return {"eq": x == y, "ne": x != y, "lt": x < y, "gt": x > y, "le": x <= y, "ge": x >= y}[rel]


def _predicates(nears, spoiled):
    """[(text, per observation: whether it holds)] of the comparisons of the
    input values around bar j that are neither always true nor always
    false over the observations; the spoiled series first."""
    params = [p for p in nears[0] if all(p in n for n in nears)]
    params.sort(key=lambda p: p != spoiled)
    out = []
    values = {p: np.array([n[p] for n in nears]) for p in params}
    for p in params:
        v = values[p]
        for k in (0, 1):
            for rel, word in RELATIONS:
                out.append((f"`{p}` at bar {_offset(k)} {word} the one at bar {_offset(k - 1)}",
                            _relation(rel, v[:, k + 1], v[:, k])))
        for k in (0, 1):
            out.append((f"`{p}` at bar {_offset(k)} is 0", v[:, k + 1] == 0.0))
    for p, q in itertools.combinations(params, 2):
        for rel, word in RELATIONS:
            out.append((f"`{p}` at bar j {word} `{q}` at bar j", _relation(rel, values[p][:, 1], values[q][:, 1])))
    seen, kept = set(), []
    for text, holds in out:
        if holds.all() or not holds.any() or holds.tobytes() in seen:
            continue
        seen.add(holds.tobytes())
        kept.append((text, holds))
    return kept


def _decision_list(outcomes, nears, spoiled):
    """[(conditions or None, outcome index)]: each outcome where its
    conditions hold and the conditions before do not, the last one
    elsewhere; found greedily: a condition that holds at observations of one
    outcome only, one comparison before two, one that holds at every
    remaining observation of its outcome before one that does not, the
    rarer outcome first (the most frequent one is left for "else"), then
    the one that holds at the most observations. None where no such list of
    at most MOST_RULES conditions fits every observation."""
    if not nears or not all(nears):
        return None
    predicates = _predicates(nears, spoiled)
    if not predicates:
        return None
    y = np.array(outcomes)
    table = np.array([holds for _, holds in predicates]).T.astype(np.int64)  # observation x predicate
    remaining = np.ones(len(y), dtype=bool)
    rules = []
    while len(set(y[remaining].tolist())) > 1:
        if len(rules) == MOST_RULES:
            return None
        live = table * remaining[:, None]
        together = live.T @ live  # observations where both predicates hold
        best = None
        for size in (1, 2):
            for o in sorted(set(y[remaining].tolist())):
                count = int(((y == o) & remaining).sum())
                mine = live * (y == o)[:, None]
                pure = (mine.T @ live) == together
                ok = pure & (together >= LEAST_COVER[size])
                if size == 1:
                    ok &= np.eye(len(predicates), dtype=bool)
                else:
                    ok &= np.triu(np.ones_like(ok), 1)
                if ok.any():
                    cover = np.where(ok, together, -1)
                    i, k = np.unravel_index(int(np.argmax(cover)), cover.shape)
                    score = (int(cover[i, k]) == count, -count, int(cover[i, k]))
                    if best is None or score > best[0]:
                        best = (score, sorted({int(i), int(k)}), o)
            if best:
                break
        if best is None:
            return None
        _, chosen, o = best
        holds = np.all(table[:, chosen].astype(bool), axis=1)
        rules.append(([predicates[c][0] for c in chosen], o))
        remaining &= ~holds
    if remaining.any():
        rules.append((None, int(y[remaining][0])))
    else:
        rules[-1] = (None, rules[-1][1])
    return rules


def _outcome(effect):
    """The exact statement of one effect: ("parts", [("exact", state,
    runs)]) or ("none",)."""
    if not effect:
        return ("none",)
    parts = [("exact", state, effect[state]) for state in STATES if state in effect]
    parts.sort(key=lambda p: _first_offset(p[2]))
    return ("parts", parts)


def _key_statement(effects, read, hull, causal, code, nears=None, places=None, spoiled=None):
    """The statement of one result key from its effects at every bar j
    observed: ("parts", [part]) with part ("exact", state, runs) or ("some",
    state, range or first bar, None for no bound); ("cases", [(conditions
    or None, outcome)], reps) where a condition on the values around bar j
    tells which of a few effects happens; ("alts", [outcome], reps) where it
    is one of a few effects, by no condition found (reps: per outcome, the
    index of an observation of it and its effect); ("elements", states) of a whole result of a few
    values; ("whole", state); ("passed",) or ("unread",) when it changes
    nowhere; ("varies",)."""
    if code or any(isinstance(e, dict) and "changed" in e for e in effects):
        effects = [_without_zero(e) for e in effects]
    if code and (read or any(effects)):
        # Marks and states (a pattern's codes, a trend's sign) change where
        # the values happen to cross a threshold: which bars, and whether
        # any, depends on the values however often it was seen.
        states = [s for s in STATES if any(e.get(s) for e in effects)] or ["changed"]
        return ("parts", [("some", s, 0 if causal else None) for s in states])
    if any(isinstance(e, ValuesState) for e in effects):
        # Many values, not one per bar: what became of them at each bar j,
        # every outcome seen (at most three), "same" for none changed.
        outcomes = list(dict.fromkeys(e if isinstance(e, ValuesState) else ValuesState((e,), True)
                                      if e in ("nan", "inf") else e for e in effects))
        if outcomes == ["same"]:
            return ("passed",) if read else ("unread",)
        if len(outcomes) > 3 or any(not isinstance(o, ValuesState) and o != "same" for o in outcomes):
            return ("varies",)
        outcomes.sort(key=lambda o: (o == "same", -effects.count(o)))
        return ("values", outcomes)
    if any(isinstance(e, tuple) for e in effects):
        return ("elements", effects[0]) if all(e == effects[0] for e in effects) else ("varies",)
    if any(isinstance(e, str) for e in effects):
        if len(set(map(str, effects))) == 1 and isinstance(effects[0], str):
            a = effects[0]
            if a == "changed":
                # A value of the whole input (a level picked among bins, say)
                # may come out the same from other values.
                return ("varies",)
            return ("whole", a) if a != "same" else ("passed",) if read else ("unread",)
        # A single value: each outcome seen, a changed one possibly the same.
        seen = set(effects) | ({"same"} if "changed" in effects else set())
        if seen <= set(STATES) | {"same"}:
            return ("some whole", [s for s in ("none", "nan", "inf", "changed", "same") if s in seen])
        return ("varies",)
    if not any(effects):
        return ("passed",) if read else ("unread",)
    seen = effects
    kept = False
    if places is not None:
        effects = _completed(effects, places)
    distinct = []
    for e in effects:
        if e not in distinct:
            distinct.append(e)
    rules = None
    if 1 < len(distinct) <= MOST_OUTCOMES:
        distinct.sort(key=lambda e: -effects.count(e))
        rules = _decision_list([distinct.index(e) for e in effects], nears, spoiled)
    if len(distinct) > 1 and not rules and places is not None:
        # Without a condition, a bar that was 0 before and keeps it (a
        # window of one price only) is said apart where the others then
        # agree.
        zeros = _completed(seen, places, zeros=True)
        if len({repr(e) for e in zeros}) == 1:
            effects, distinct, kept = zeros, zeros[:1], True
    if 1 < len(distinct) <= MOST_OUTCOMES:
        # A few effects: which one, where a condition on the values around
        # bar j tells; else the effects themselves, most frequent first.
        # Each with the index of an observation where it was seen whole (not
        # cut at the last bar), for the window parameters its ranges move with.
        if rules:
            outcomes = [distinct[o] for _, o in rules]
        elif len(distinct) <= 3:
            outcomes = distinct
        else:
            outcomes = None
        if outcomes:
            reps = [(next((i for i, e in enumerate(seen) if e == o), None), o) for o in outcomes]
            if rules:
                return ("cases", [(conds, _outcome(distinct[o])) for conds, o in rules], reps)
            return ("alts", [_outcome(e) for e in distinct], reps)
    parts = []
    for state in STATES:
        seen = [e.get(state, ()) for e in effects]
        if not any(seen):
            continue
        if all(r == seen[0] for r in seen):
            parts.append(("exact", state, seen[0]))
        else:
            # Where the bars that changed differ, the range any value put at
            # bar j changes where it is the same at every bar j observed;
            # else bar j on for a function whose value at a bar uses no
            # later bar, and no range for the others.
            where = hull if hull is not None else 0 if causal else None
            parts.append(("some", state, where))

    def first_bar(p):
        if p[0] == "exact":
            return _first_offset(p[2])
        if isinstance(p[2], tuple):
            return -10**9 if p[2][0] == FIRST else p[2][0][1]
        return -10**9 if p[2] is None else p[2]

    parts.sort(key=first_bar)
    return ("kept0", ("parts", parts)) if kept else ("parts", parts)


def combine(observed, causal=True):
    """{series label: {bad: ("refused", message) | ("ok", {key: statement})
    | ("varies",), "read": bool}} from every observation of each series."""
    out = {}
    for label, entries in observed.items():
        # A bar where no finite value changes anything tells nothing of a
        # NaN there; the others are used where there are any. The swept bars
        # (read there or not) are used as well.
        searched = [e for e in entries if not e["sweep"]]
        entries = [e for e in searched if e["read"]] + [e for e in entries if e["sweep"]] or searched
        searched = [e for e in entries if not e["sweep"]] or searched
        spoiled = label.strip("`") if label.count("`") == 2 and label.endswith("`") else None
        said = {}
        for bad, _ in BADS:
            kinds = {e[bad][0] for e in entries}
            if kinds == {"refused"} and len({e[bad][1] for e in entries}) == 1:
                said[bad] = ("refused", entries[0][bad][1])
            elif kinds == {"ok"}:
                keys = {}
                for key in entries[0][bad][1]:
                    # A walk on which the key says nothing concludes nothing.
                    alive = [e for e in entries if not e["dead"][key]]
                    alive_searched = [e for e in searched if not e["dead"][key]]
                    if not alive:
                        keys[key] = ("unmeasured",)
                        continue
                    read = bool(alive_searched) and all(e["read"] and e["read"].get(key) for e in alive_searched)
                    hulls = [e["hull"].get(key) for e in alive_searched]
                    hull = hulls[0] if hulls and all(h == hulls[0] for h in hulls) else None
                    code = any(e["codes"].get(key) for e in alive)

                    def statement(chosen):
                        st = _key_statement([e[bad][1].get(key, {}) for e in chosen], read, hull, causal, code,
                                            [e["near"] for e in chosen],
                                            [(e["j"], e["n"].get(key), e["blank"].get(key, frozenset()),
                                              e["zeros"].get(key, frozenset())) for e in chosen],
                                            spoiled)
                        if st[0] in ("cases", "alts"):
                            st = st[:2] + ([(None if i is None else chosen[i], o) for i, o in st[2]],)
                        return st

                    st = statement(alive)
                    # Bars j where the result was already NaN at a later bar
                    # (a stretch of equal prices a ratio cannot be taken
                    # over, say): what a NaN does there is stated apart when
                    # the other bars j agree on more.
                    clear = [e for e in alive if not any(b >= e["j"] for b in e["blank"].get(key, ()))]
                    if clear and len(clear) < len(alive) and code is False:
                        st_clear = statement(clear)
                        if st_clear != st and st_clear[0] not in ("passed", "unread", "kept0"):
                            st = ("blanks", st_clear, st)
                    keys[key] = st
                said[bad] = ("ok", keys)
            else:
                said[bad] = ("varies",)
        said["read"] = all(e["read"] for e in searched)
        out[label] = said
    return out


# ---------------------------------------------------------------------------
# Window parameters: how the ends of the ranges stated move with them.

def _window_parameters(module, name, args):
    """[(where, text name, value, is_default)]: the integer parameters of a
    function, where = parameter name or ("config", key), at their defaults
    or, for a parameter without one, at the value of the call `args`."""
    table = _tables(module).get(name) or {"positional": {}, "config": None}
    out = []
    for p, _ in ref_common.parameters_of(module, name):
        row = table["positional"].get(p)
        if args.get(p) is None and row and row["kind"] in ("u32", "i32") and isinstance(row.get("default"), int) \
                and (name, p) not in ref_common.DEFAULT_RULES:
            out.append((p, p, row["default"], True))
        elif isinstance(args.get(p), int) and not isinstance(args.get(p), bool) and p not in SCALAR_INPUTS:
            out.append((p, p, args[p], False))
    for row in table["config"] or []:
        if row["kind"] in ("u32", "i32") and isinstance(row.get("default"), int) and not isinstance(
                row.get("default"), bool):
            out.append((("config", row["key"]), row["key"], row["default"], True))
    return out


def given_parameters(module, name, walks=None):
    """{parameter: value} of the parameters without a default the calls give
    a value (the probe's, or one of SETTINGS)."""
    seed, n, _ = (walks or walks_of(module, name))[0]
    found = _arguments(module, name, seed, n)
    if found is None:
        return {}
    _, args = found
    return {p: v for p, v in args.items() if isinstance(v, (int, float)) and not isinstance(v, bool)
            and p not in SCALAR_INPUTS}


def _ranges(entry, bad, key):
    """{(state or "hull", index): (first, last)} of one probe's key."""
    out = {}
    if entry[bad][0] == "ok" and isinstance(entry[bad][1].get(key), dict):
        for state, runs in entry[bad][1][key].items():
            for i, r in enumerate(runs):
                out[(state, i)] = r
    if entry["hull"].get(key):
        out[("hull", 0)] = entry["hull"][key]
    return out


def _coefficients(module, name, first, statements):
    """{(label, bad, key, outcome or None, state or "hull", index): (first,
    last) of {parameter: (coefficient, default)} or None}: how each end of
    the ranges moves with each integer parameter. A statement's own ranges
    are those of the first probe (outcome None); each outcome of a statement
    by cases or alternatives, those of an observation where it was seen,
    each probed again at its bar j with each parameter moved by one and by
    two."""
    targets = []  # (path, entry, ranges)
    for label, said in statements.items():
        for bad, _ in BADS:
            if said[bad][0] != "ok":
                continue
            for key, st in said[bad][1].items():
                st = st[1] if st[0] == "blanks" else st
                st = st[1] if st[0] == "kept0" else st
                if st[0] == "parts":
                    targets.append(((label, bad, key, None), first[label][0], _ranges(first[label][0], bad, key)))
                elif st[0] in ("cases", "alts"):
                    for i, (entry, effect) in enumerate(st[2]):
                        if entry is not None and effect:
                            targets.append(((label, bad, key, i), entry, _ranges_of(effect)))
    if not targets:
        return {}
    at = {}  # walk: {label: [j]}
    for (label, *_), entry, _ in targets:
        js = at.setdefault(entry["walk"], {k: [] for k in statements}).setdefault(label, [])
        if entry["j"] not in js:
            js.append(entry["j"])
    moved = {}  # walk: {parameter text: ((value, is_default), [probe, probe])}
    for walk, where_j in at.items():
        seed, n, fracs = walk
        _, args = _arguments(module, name, seed, n)
        moved[walk] = {}
        for where, text, value, is_default in _window_parameters(module, name, args):
            moved[walk][text] = ((value, is_default), [
                probe(module, name, seed, n, fracs, parameter=(where, value + step), at=where_j) for step in (1, 2)])
    out = {}
    for path0, entry, ranges in targets:
        label, bad, key, outcome = path0
        index = at[entry["walk"]][label].index(entry["j"])
        for path, (lo, hi) in ranges.items():
            ends = [lo, hi]
            found = [dict(), dict()]
            known = True
            for text, (default, runs) in moved[entry["walk"]].items():
                seen = []
                for v in runs:
                    if not v or label not in v:
                        known = False
                        break
                    got = v[label][index]
                    if outcome is not None and got[bad][0] == "ok":
                        effect = got[bad][1].get(key)
                        effect = _without_zero(effect) if not any(p[0] == "zero" for p in ranges) else effect
                        other = _ranges_of(effect).get(path) if isinstance(effect, dict) else None
                    else:
                        other = _ranges(got, bad, key).get(path)
                    if other is None or [e[0] for e in other] != [e[0] for e in ends]:
                        known = False
                        break
                    seen.append(other)
                if not known:
                    break
                for i, e in enumerate(ends):
                    if e in (FIRST, END):
                        continue
                    d1, d2 = seen[0][i][1] - e[1], seen[1][i][1] - seen[0][i][1]
                    if d1 != d2:
                        known = False
                        break
                    if d1:
                        found[i][text] = (d1, default)
                if not known:
                    break
            out[path0 + path] = tuple(found) if known else None
    return out


def _ranges_of(effect):
    """{(state, index): (first, last)} of an effect."""
    return {(state, i): r for state, runs in effect.items() for i, r in enumerate(runs)}


# ---------------------------------------------------------------------------
# Text.

def _offset(k):
    return "j" if k == 0 else f"j+{k}" if k > 0 else f"j{k}"


def _sum_text(k, coefficients):
    """ "j + period - 1" for bar j+k where k = period - 1 at the default."""
    rest = k - sum(c * d for c, (d, _) in coefficients.values())
    text = "j"
    for name, (c, _) in coefficients.items():
        sign = "+" if c > 0 else "-"
        text += f" {sign} {name}" if abs(c) == 1 else f" {sign} {abs(c)} x {name}"
    if rest:
        text += f" {'+' if rest > 0 else '-'} {abs(rest)}"
    return text


def _defaults_text(coefficients):
    values = {}
    for c in coefficients:
        for name, (_, d) in c.items():
            values[name] = d
    said = ", ".join(f"{k} {d}" for k, (d, _) in values.items())
    if all(is_default for _, is_default in values.values()):
        return f"with the default{'s' if len(values) > 1 else ''} {said}"
    return f"with {said}"


def _range_text(first, last, coefficients=None, some=False):
    """ "at bars j to j+13 (j + period - 1 with the default period 14)" and
    the like; `some`: at some bars of the range only."""
    cf, cl = coefficients or ({}, {})
    if first == FIRST and last == END:
        return "at some bars" if some else "at every bar"
    if last == END:
        note = f" ({_sum_text(first[1], cf)} {_defaults_text([cf])})" if cf else ""
        return f"{'at some bars ' if some else ''}from bar {_offset(first[1])}{note} to the end"
    if first == FIRST:
        note = f" ({_sum_text(last[1], cl)} {_defaults_text([cl])})" if cl else ""
        return f"{'at some of' if some else 'at'} bars 0 to {_offset(last[1])}{note}"
    if first == last and not some:
        note = f" ({_sum_text(first[1], cf)} {_defaults_text([cf])})" if cf else ""
        return f"at bar {_offset(first[1])}{note}"
    note = ""
    if cf or cl:
        ends = f"{_sum_text(first[1], cf)} to {_sum_text(last[1], cl)}" if cf else _sum_text(last[1], cl)
        note = f" ({ends} {_defaults_text([cf, cl])})"
    return f"{'at some of' if some else 'at'} bars {_offset(first[1])} to {_offset(last[1])}{note}"


def _part_text(part, path, coefficients):
    word = STATE_WORDS[part[1]]
    if part[0] == "exact":
        ranges = [_range_text(r[0], r[1], coefficients.get(path + (part[1], i)))
                  for i, r in enumerate(part[2])]
        return f"{word} " + " and ".join(ranges)
    where = part[2]
    if isinstance(where, tuple) and where[0] == where[1]:
        text = f"{word} {_range_text(where[0], where[1], coefficients.get(path + ('hull', 0)))}"
    elif isinstance(where, tuple):
        text = f"{word} {_range_text(where[0], where[1], coefficients.get(path + ('hull', 0)), some=True)}"
    elif where is None:
        text = f"{word} at some bars"
    else:
        text = f"{word} at some bars from bar {_offset(where)} on"
    return text + " or at none"


ORDINALS = ("first", "second", "third", "fourth")


def _values_text(outcome):
    """ "every value NaN or infinite", "NaN at some values, the others
    kept", "no value changes" of one outcome of a result of many values."""
    if outcome == "same":
        return "no value changes"
    states, every = outcome
    words = " or ".join(STATE_WORDS[s] for s in states)
    return f"every value {words}" if every else f"{words} at some values, the others kept"


def _statement_text(st, path, coefficients):
    """The text of a key's statement; path: (label, bad, key, None), the
    last an outcome's index within a statement by cases or alternatives."""
    if st[0] == "cases":
        # "A where P, else B": the outcome whose conditions hold first.
        pieces = []
        for i, (conditions, outcome) in enumerate(st[1]):
            text = _statement_text(outcome, path[:3] + (i,), coefficients)
            pieces.append(text if conditions is None else f"{text} where {' and '.join(conditions)}")
        return ", else ".join(pieces)
    if st[0] == "alts":
        pieces = [_statement_text(o, path[:3] + (i,), coefficients) for i, o in enumerate(st[1])]
        return ", or instead ".join(pieces) + ", depending on the values"
    if st[0] == "none":
        return "no value changes"
    if st[0] == "kept0":
        return f"{_statement_text(st[1], path, coefficients)} (a bar that was 0 before may keep 0)"
    if st[0] == "blanks":
        # The statement of the bars j with a value at every later bar, and
        # in brackets that of every bar j.
        return (f"{_statement_text(st[1], path, coefficients)} [where the result is already NaN at bar j or a "
                f"later bar: {_statement_text(st[2], path, {})}]")
    if st[0] == "elements":
        words = ["kept" if e == "same" else STATE_WORDS[e] for e in st[1]]
        return ", ".join(f"the {ORDINALS[i]} value {w}" if i == 0 else f"the {ORDINALS[i]} {w}"
                         for i, w in enumerate(words))
    if st[0] == "parts":
        text = ", ".join(_part_text(p, path, coefficients) for p in st[1])
        if any(p[0] == "some" for p in st[1]):
            text += ", depending on the values"
        return text
    if st[0] == "whole":
        return STATE_WORDS[st[1]]
    if st[0] == "values":
        return ", or ".join(_values_text(o) for o in st[1]) + (
            ", depending on the values" if len(st[1]) > 1 else "")
    if st[0] == "some whole":
        words = {"same": "kept", **STATE_WORDS}
        return f"{' or '.join(words[s] for s in st[1])}, depending on the values"
    if st[0] == "varies":
        return "changed, or not, depending on the values"
    if st[0] == "unmeasured":
        return "not measured: it keeps one value on every walk tried"
    return None


def _bad_text(said, label, bad, coefficients, single):
    """The effect of one spoiled value on the result."""
    kind = said[bad][0]
    if kind == "refused":
        return f"refused: {said[bad][1]}"
    if kind == "varies":
        return "refused or not, depending on the values"
    parts, unchanged, passed = [], [], []
    for key, st in said[bad][1].items():
        text = _statement_text(st, (label, bad, key, None), coefficients)
        if text is None:
            (passed if st[0] == "passed" else unchanged).append(key)
        else:
            parts.append((key, text))
    if not parts:
        if passed:
            return "passed over: no value changes"
        if not said["read"]:
            return "no value changes, nor with another finite value there"
        return "no value changes"
    if single:
        return parts[0][1]
    grouped = {}
    for key, text in parts:
        grouped.setdefault(text, []).append(key)
    pieces = [", ".join(f"`{k}`" for k in ks) + f": {text}" for text, ks in grouped.items()]
    if passed:
        pieces.append(", ".join(f"`{k}`" for k in passed) + ": passed over, no value changes")
    if unchanged:
        pieces.append(", ".join(f"`{k}`" for k in unchanged) + ": no value changes")
    return "; ".join(pieces)


def _series_text(said, label, coefficients, single):
    texts = {bad: _bad_text(said, label, bad, coefficients, single) for bad, _ in BADS}
    if texts["nan"] == texts["+inf"] == texts["-inf"]:
        return f"a NaN or an infinity: {texts['nan']}."
    if texts["+inf"] == texts["-inf"]:
        return f"a NaN: {texts['nan']}. An infinity (+inf or -inf): {texts['+inf']}."
    return f"a NaN: {texts['nan']}. +inf: {texts['+inf']}. -inf: {texts['-inf']}."


def _lead(given, substitute=None):
    values = "".join(f"`{p}` {_value_text(v)}, " for p, v in given.items())
    parameters = f"{values}every other parameter at its default" if given else "parameters at their defaults"
    if substitute:
        parameters = f"`{substitute[0]}` given {substitute[1]}, {parameters}"
    return f"NaN and infinity (random walks, {parameters}):"


# How every walk statement was found, said once in the reference's
# introduction rather than before each entry.
METHOD = ("An indicator's paragraph on NaN and infinity was found by calling the function on random walks, plain "
          "ones and ones rounded to a tick (equal consecutive values), trending or at other levels, with one input "
          "series spoiled at one bar j well inside it, the other series finite; each statement names every bar "
          f"whose value changes beyond rounding (between runs of {LONG_RUN} changed bars or more, up to {HOLE} may "
          "come out within rounding of their old values; a change an average forgets is said to last to the end, "
          f"though {FADE} bars or more after j it may be below rounding), and \"where\" compares the input values "
          "at bar j and its neighbours (before the spoiling). A factor's paragraph was found by calling it, parameters "
          "at their defaults, on made-up filings of one company (every figure set, in the proportions of a "
          "profitable company, quarterly filings, as many as the paragraph says), or on made-up samples, with one "
          "number of one record j in the middle of its list NaN, +inf or -inf; a figure \"read only at\" some "
          "filings was spoiled at every filing of lists of 12, 14, 100 and 104, and changed the points at those "
          "alone on each.")


def _value_text(v):
    return ref_common.value_text(float(v) if isinstance(v, float) else v)


# A walk searched bar by bar for a bar where a series said not to be read
# is read after all (a pattern reads a bar only where it finds one).
ANYWHERE = (9, 300)


def _read_anywhere(module, name, label, keys):
    """The keys among `keys` that a finite change of the series `label` at
    some bar of the ANYWHERE walk changes."""
    walks = walks_of(module, name)
    seed, n = ANYWHERE if walks[0] == PROBES[0] else walks[0][:2]
    _, args = _arguments(module, name, seed, n)
    series = next(x for x in _series_of(name, args) if x.label == label)
    status, result = _call(module, name, args)
    base = _normal(result, series.length)
    codes = any(_is_code(v) for v in base.values())
    found = set()
    for j in range(5, series.length - 5, 1 if codes else 6):
        v = series.value(args, j)
        for other in _perturbations(v)[:2]:
            status, result = _call(module, name, series.spoiled(args, j, other))
            if status != "ok":
                continue
            after = _normal(result, series.length)
            found |= {k for k in keys if _any_change({k: base[k]}, {k: after[k]})}
        if found == set(keys):
            break
    return found


def _confirm_unread(module, name, statements, causal):
    """Statements that a key does not change, nor with another finite value,
    made less specific where a bar of another walk is read after all."""
    for label, said in statements.items():
        keys = {k for bad, _ in BADS if said[bad][0] == "ok" for k, st in said[bad][1].items() if st == ("unread",)}
        if not keys:
            continue
        found = _read_anywhere(module, name, label, keys)
        if not found:
            continue
        for bad, _ in BADS:
            if said[bad][0] == "ok":
                for k in found:
                    if said[bad][1].get(k) == ("unread",):
                        said[bad][1][k] = ("parts", [("some", "changed", 0 if causal else None)])
        said["read"] = True


SCALAR_LEAD = "NaN and infinity (one of its prices NaN, +inf or -inf, the others finite):"


def indicator_text(module, name):
    _BASES.clear()
    observed = observe(module, name)
    if not observed:
        return None
    # The window parameters are moved at the first bar j where each series
    # is read.
    first = {label: [next((e for e in entries if e["read"] and not e["sweep"]), entries[0])]
             for label, entries in observed.items()}
    causal = ("function", name) not in causality.LOOKS_AHEAD
    statements = combine(observed, causal)
    if not statements:
        return None
    _confirm_unread(module, name, statements, causal)
    every = [said[bad] for said in statements.values() for bad, _ in BADS]
    if all(s[0] == "refused" for s in every) and len({s[1] for s in every}) == 1:
        return f"A NaN or an infinity in any input series is refused: {every[0][1]}."
    coefficients = _coefficients(module, name, first, statements)
    keys = {k for said in statements.values() for bad, _ in BADS if said[bad][0] == "ok" for k in said[bad][1]}
    single = keys == {None}
    by_text = {}
    for label, said in statements.items():
        by_text.setdefault(_series_text(said, label, coefficients, single), []).append(label)
    prices_only = all(e[0]["j"] is None for e in observed.values())
    lines = [SCALAR_LEAD if prices_only else _lead(given_parameters(module, name), _substitute(name)), ""]
    for text, labels in by_text.items():
        if text.endswith(UNREAD):
            # Series the defaults read nowhere may be read with another value
            # of a boolean or string key.
            groups = {}
            for label in labels:
                groups.setdefault(tuple(_read_in_modes(module, name, label)), []).append(label)
            for read, group in groups.items():
                lines.append(f"- {', '.join(group)}{_mode_condition(read, len(group))}: {text}")
            continue
        lines.append(f"- {', '.join(labels)}: {text}")
    return "\n".join(lines)


UNREAD = "no value changes, nor with another finite value there."


def _read_in_modes(module, name, label):
    """[(key, value)]: the other values of the boolean and string keys (each
    moved alone) with which another series of the same length in place of
    the series `label` changes the result, on two walks."""
    keys = ref_effects.keys_of(module, name)
    contexts = ref_effects.mode_contexts(keys, None)
    if not contexts:
        return []
    read = []
    for context in contexts:
        for seed, n, _ in PROBES[:2]:
            found = _arguments(module, name, seed, n)
            if found is None:
                continue
            args = ref_effects.with_mode(module, name, found[1], context)
            series = next((x for x in _series_of(name, args) if x.label == label), None)
            if series is None or not series.length:
                continue
            rng = np.random.default_rng(seed)
            other = args
            for j in range(series.length):
                other = series.spoiled(other, j, series.value(args, j) * 1.01 + rng.normal(0.0, 1.0))
            a, b = _call(module, name, args), _call(module, name, other)
            if a[0] == b[0] == "ok" and _any_change(_normal(a[1], series.length), _normal(b[1], series.length)):
                read.append(context)
                break
    return read


def _mode_condition(read, count):
    """" (at `priceSource` "close", the default; with "hlc3" they are read)"
    for the mode values of _read_in_modes; "" for none."""
    if not read:
        return ""
    by_key = {}
    for key, value in read:
        by_key.setdefault(key, []).append(ref_effects.shown(value))
    said = "; ".join(f"with `{k}` {ref_effects.joined_or(vs)} {'they are' if count > 1 else 'it is'} read"
                     for k, vs in by_key.items())
    return f" (at the defaults; {said})"


def _same_calls(module, name, other):
    """Whether two functions of one indicator (a name and its alias) with
    the same signature give the same results on the first walk, as it is and
    with each series spoiled at the bars measured."""
    if ref_common.parameters_of(module, name) != ref_common.parameters_of(module, other):
        return False
    seed, n, fracs = walks_of(module, other)[0]
    found = _arguments(module, name, seed, n)
    if found is None:
        return False
    args = found[1]
    calls = [args]
    for series in _series_of(name, args):
        j = int(0.5 * series.length) if series.length else None
        calls += [series.spoiled(args, j, bad) for _, bad in BADS]
    for call in calls:
        a, b = _call(module, name, call), _call(module, other, call)
        if a[0] != b[0] or (a[0] == "ok" and _any_change(_normal(a[1], n), _normal(b[1], n))) or (
                a[0] == "refused" and a[1] != b[1]):
            return False
    return True


# ---------------------------------------------------------------------------
# Factors: one number of one record spoiled.

# The figures a filing's `data` holds, in the order of its array form. The
# module is held to the list: each name is read as a number, and the array
# form takes exactly this many.
FIGURES = ref_fundamental.FIGURES
DAY = 86400000.0
QUARTER = 91.3125 * DAY


def check_figures(module):
    """Raises unless every name of FIGURES is a figure the module reads and
    the array form of `data` takes no more than those."""
    def refusal(data):
        record = {"symbol": "AAA", "date": 0.0, "filing_date": 1.0, "period": "Q1", "data": data}
        try:
            module.net_margin([record])
        except ValueError as e:
            return str(e)
        return None

    for name in FIGURES:
        if refusal({name: "x"}) is None:
            raise RuntimeError(f"{name} is not a figure of a filing")
    if refusal([1.0] * len(FIGURES)) is not None or refusal([1.0] * (len(FIGURES) + 1)) is None:
        raise RuntimeError("a filing holds figures FIGURES does not name")


def factor_filings(seed, count):
    """`count` quarterly filings of company AAA, every figure set, growing
    with noise, in the proportions of a profitable company (every ratio
    defined and above 0); the filing date 30 days after the period date."""
    if ("filings", seed, count) not in _CACHE:
        _CACHE[("filings", seed, count)] = _made_up_filings(seed, count)
    return _CACHE[("filings", seed, count)]


def _made_up_filings(seed, count):
    rng = np.random.default_rng(seed + 700)
    out = []
    for i in range(count):
        grow = (1.0 + 0.02 * i) * rng.uniform(0.92, 1.08)

        def noisy(x):
            return float(x * grow * rng.uniform(0.85, 1.15))
        revenue = noisy(1000.0)
        assets = noisy(3000.0)
        shares = float(100.0 * rng.uniform(0.95, 1.05))
        data = {k: noisy(50.0) for k in FIGURES}
        data.update(revenue=revenue, cost_of_revenue=0.55 * revenue, net_income=noisy(100.0),
                    total_assets=assets, current_assets=0.4 * assets, current_liabilities=0.25 * assets,
                    total_liabilities=0.45 * assets, total_debt=0.3 * assets, shareholders_equity=0.55 * assets,
                    retained_earnings=0.3 * assets, operating_income=noisy(150.0), cost_and_expenses=0.85 * revenue,
                    research_and_development_expenses=noisy(60.0), operating_cash_flow=noisy(160.0),
                    capital_expenditure=noisy(50.0), interest_expense=noisy(12.0), shares_outstanding=shares,
                    common_stock=noisy(200.0), market_cap=noisy(5000.0), ebitda=noisy(200.0),
                    dividends_paid=noisy(30.0), share_repurchases=noisy(20.0), cash_and_equivalents=0.1 * assets,
                    property_plant_equipment=0.35 * assets, rating=float(rng.integers(1, 6)),
                    asset_turnover=float(rng.uniform(0.2, 0.5)))
        data["gross_profit"] = revenue - data["cost_of_revenue"]
        data["eps"] = data["net_income"] / shares
        data["dividends_per_share"] = 0.3 * data["eps"]
        data["enterprise_value"] = data["market_cap"] + data["total_debt"] - data["cash_and_equivalents"]
        price = data["market_cap"] / shares
        data.update(analyst_target_price=price * float(rng.uniform(0.9, 1.3)), dcf=price * float(rng.uniform(0.8, 1.4)),
                    ffo_per_share=1.3 * data["eps"], affo_per_share=1.1 * data["eps"],
                    forward_annual_dividend_rate=4.0 * data["dividends_per_share"])
        for k in ("payout_ratio_ffo", "dividend_yield", "dividend_growth_3y", "dividend_growth_5y"):
            data[k] = float(rng.uniform(0.02, 0.09))
        date = 1.6e12 + QUARTER * i
        out.append({"symbol": "AAA", "date": date, "filing_date": date + 30.0 * DAY, "period": f"Q{i % 4 + 1}",
                    "data": data})
    return out


def factor_prices(filings, seed):
    """Bars of AAA on each filing date and the two days after."""
    rng = np.random.default_rng(seed + 800)
    out = []
    for f in filings:
        price = f["data"]["market_cap"] / f["data"]["shares_outstanding"] * float(rng.uniform(0.9, 1.1))
        out += [{"time": f["filing_date"] + d * DAY, "open": price, "high": price * 1.01, "low": price * 0.99,
                 "close": price, "volume": 1000.0} for d in range(3)]
    return out


def factor_samples(seed):
    """Other record lists: on-chain samples (every metric the factors read),
    prediction-market samples, earnings reports."""
    rng = np.random.default_rng(seed + 600)
    chain = [{"metric": m, "time": DAY * i, "value": float(100.0 + i + rng.uniform(0, 5))}
             for i in range(40) for m in ("activeAddresses", "exchangeNetflow", "nvt", "marketCap",
                                          "transactionVolume", "stakedSupply", "totalSupply")]
    odds = [{"market_id": "m", "time": DAY * i, "price": float(0.4 + 0.01 * i), "volume": float(10.0 + i)}
            for i in range(30)]
    reports = [{"symbol": "AAA", "date": 1.6e12 + QUARTER * i, "eps_actual": float(1.0 + rng.uniform(0, 0.3)),
                "eps_estimated": 1.0} for i in range(12)]
    return {"on_chain_data": chain, "prediction_data": odds, "reports": reports}


# (seed, filings, the filing j): the made-up filings a factor is measured on;
# a factor that gives no point on them is measured on the long list.
FILINGS = ((1, 12, 5), (2, 14, 6))
LONG_FILINGS = ((3, 100, 50), (4, 104, 55))


def _factor_call(module, name, records):
    args = [records.get(p) for p, _ in ref_common.parameters_of(module, name)]
    try:
        return ("ok", getattr(module, name)(*args))
    except (ValueError, TypeError) as e:
        return ("refused", f"{type(e).__name__} \"{e}\"")


def _points_by_filing(points, filings):
    """{filing index: value} of a factor's points, by the filing whose filing
    date (or period date) the point carries."""
    index = {}
    for i, f in enumerate(filings):
        index.setdefault(f["filing_date"], i)
        index.setdefault(f["date"], i)
    if isinstance(points, np.ndarray):
        return {}
    return {index.get(p["date"], -1): p["value"] for p in points}


POINT_STATES = ("left out", "None", "changed", "added")


def _point_runs(before, after, count, j):
    """{state: runs} of the filings whose point changed."""
    states = np.zeros(count, dtype=np.int8)
    for i in range(count):
        a, b = before.get(i, "absent"), after.get(i, "absent")
        if a == b or (isinstance(a, float) and isinstance(b, float) and abs(a - b) <= RELATIVE * max(abs(a), 1.0)):
            continue
        state = ("added" if a == "absent" else "left out" if b == "absent" else "None" if b is None else
                 "changed")
        states[i] = POINT_STATES.index(state) + 1
    return {POINT_STATES[i - 1]: _runs(states == i, j) for i in np.unique(states).tolist() if i}


def _spoil_figure(filings, j, figure, value):
    out = list(filings)
    data = dict(filings[j]["data"])
    if value is None:
        data.pop(figure)
    else:
        data[figure] = value
    out[j] = {**filings[j], "data": data}
    return out


def _spoil_field(records, j, field, value):
    out = list(records)
    out[j] = {**records[j], field: value}
    return out


def _figure_effects(module, name, sets):
    """{figure: ("runs", {state: runs}) agreed on every list of filings, or
    ("some",)} and whether every non-finite figure gave the points of the
    figure left out; None when a list gives no point."""
    observed = {}
    as_absent = True
    for seed, count, j in sets:
        filings = factor_filings(seed, count)
        records = {"fundamentals": filings, "prices": factor_prices(filings, seed)}
        status, base = _factor_call(module, name, records)
        if status != "ok" or not len(base):
            return None, None
        before = _points_by_filing(base, filings)
        for figure in FIGURES:
            nan = _factor_call(module, name, {**records, "fundamentals": _spoil_figure(filings, j, figure, math.nan)})
            effect = _point_runs(before, _points_by_filing(nan[1], filings), count, j)
            if effect or seed == sets[0][0]:
                # Every value tried of each figure on the first list, and of
                # each figure that changes a point on the others.
                absent = _factor_call(module, name, {**records,
                                                     "fundamentals": _spoil_figure(filings, j, figure, None)})
                as_absent = as_absent and nan == absent
                for _, bad in BADS[1:]:
                    other = _factor_call(module, name, {**records,
                                                        "fundamentals": _spoil_figure(filings, j, figure, bad)})
                    as_absent = as_absent and other == absent
            observed.setdefault(figure, []).append(effect)
    out = {}
    for figure, effects in observed.items():
        if all(e == effects[0] for e in effects):
            out[figure] = ("runs", effects[0])
        else:
            firsts = [_first_offset(runs) for e in effects for runs in e.values()]
            out[figure] = ("some", min(firsts) >= 0)
    return out, as_absent


def _absent_as_zero(module, name, sets):
    """{figure: whether leaving it out of filing j gives the points of the
    figure at 0} of each figure whose absence changes the point of filing j
    (rather than leaving it out or keeping it) on every list of filings."""
    seen = {}
    for seed, count, j in sets:
        filings = factor_filings(seed, count)
        records = {"fundamentals": filings, "prices": factor_prices(filings, seed)}
        status, base = _factor_call(module, name, records)
        if status != "ok":
            return {}
        before = _points_by_filing(base, filings)
        for figure in FIGURES:
            absent = _factor_call(module, name, {**records, "fundamentals": _spoil_figure(filings, j, figure, None)})
            after = _points_by_filing(absent[1], filings) if absent[0] == "ok" else {}
            if j not in before or j not in after or after[j] == before[j]:
                seen.setdefault(figure, []).append(None)
                continue
            zero = _factor_call(module, name, {**records, "fundamentals": _spoil_figure(filings, j, figure, 0.0)})
            seen.setdefault(figure, []).append(zero == absent)
    return {f: z[0] for f, z in seen.items() if z[0] is not None and all(x == z[0] for x in z)}


def _point_range(first, last):
    if first == FIRST and last == END:
        return "every filing"
    if last == END:
        return f"from {_offset(first[1])} on"
    if first == FIRST:
        return f"0 to {_offset(last[1])}"
    if first == last:
        return _offset(first[1])
    return f"{_offset(first[1])} to {_offset(last[1])}"


POINT_VERBS = {"left out": ("is left out", "are left out"), "None": ("is None", "are None"),
               "changed": ("changes", "change"), "added": ("is added", "are added")}


def _points_text(effect):
    if effect[0] == "some":
        where = " from j on" if effect[1] else ""
        return f"the points of some filings{where} change, or none, depending on the values"
    runs = effect[1]
    if not runs:
        return "no point changes"
    parts = []
    for state in POINT_STATES:
        if state in runs:
            ranges = [_point_range(a, b) for a, b in runs[state]]
            if ranges == ["every filing"]:
                parts.append(f"the points of every filing {POINT_VERBS[state][1]}")
            elif len(ranges) == 1 and " " not in ranges[0]:
                parts.append(f"the point of filing {ranges[0]} {POINT_VERBS[state][0]}")
            else:
                parts.append(f"the points of filings {' and '.join(ranges)} {POINT_VERBS[state][1]}")
    return ", ".join(parts)


FACTOR_RECORDS = {"fundamentals": ("date", "filing_date"), "prices": BAR_FIELDS,
                  "on_chain_data": ("time", "value"), "prediction_data": ("time", "price", "volume"),
                  "reports": ("date", "eps_actual", "eps_estimated")}


def _field_effects(module, name, records):
    """{(list, field): text} of the plain numbers of each record list the
    factor takes, one record spoiled in the middle."""
    out = {}
    for p, _ in ref_common.parameters_of(module, name):
        if p not in FACTOR_RECORDS:
            continue
        status, base = _factor_call(module, name, records)
        for field in FACTOR_RECORDS[p]:
            j = len(records[p]) // 2
            said = set()
            for _, bad in BADS:
                got = _factor_call(module, name, {**records, p: _spoil_field(records[p], j, field, bad)})
                if got[0] == "refused":
                    said.add(f"refused: {got[1]}")
                elif status == "ok" and len(base):
                    same = _points_by_filing(got[1], records.get("fundamentals") or []) == \
                        _points_by_filing(base, records.get("fundamentals") or [])
                    said.add("no point changes" if same else "the points change")
                else:
                    said.add("not measured: no point without it either")
            out[(p, field)] = " / ".join(sorted(said))
    return out


# Positions of a list of filings where a figure is first looked for: the
# ends and the middle. A figure whose NaN changes the points at some of
# these and not at others is then tried at every position of every list.
def _sample_positions(count):
    return sorted({0, 1, 2, count // 2 - 1, count // 2, count - 3, count - 2, count - 1})


def _read_positions(module, name, records, base, figure, positions):
    """The positions among `positions` where a NaN for `figure` changes
    the points."""
    filings = records["fundamentals"]
    before = _points_by_filing(base, filings)
    out = []
    for k in positions:
        got = _factor_call(module, name, {**records, "fundamentals": _spoil_figure(filings, k, figure, math.nan)})
        if got[0] != "ok" or _points_by_filing(got[1], filings) != before:
            out.append(k)
    return out


def _ends_of(positions, count):
    """(first k, last l): the positions are the first k and the last l of
    `count` filings (k + l below `count`); None for any other set."""
    read = set(positions)
    k = next((i for i in range(count) if i not in read), count)
    rest = {i for i in read if i >= k}
    l = count - min(rest) if rest else 0
    if k + l >= count or rest != set(range(count - l, count)):
        return None
    return k, l


def _spoil_outcome(module, name, records, base, figure, k):
    """What a NaN, an infinity or the absence of `figure` at filing k does:
    "no point at all", or the kinds of change of the points ("left out",
    "changed", ...); None where the four disagree."""
    filings = records["fundamentals"]
    before = _points_by_filing(base, filings)
    outcomes = set()
    for value in (math.nan, math.inf, -math.inf, None):
        status, got = _factor_call(module, name, {**records, "fundamentals": _spoil_figure(filings, k, figure, value)})
        if status != "ok":
            outcomes.add(("refused", got))
        elif not len(got):
            outcomes.add(("no point at all",))
        else:
            runs = _point_runs(before, _points_by_filing(got, filings), len(filings), k)
            outcomes.add(tuple(sorted(runs)))
    return outcomes.pop() if len(outcomes) == 1 else None


def position_rules(module, name):
    """{figure: ((first k, last l), outcome)} of the figures a factor over
    filings reads at some filings only: at the first k and the last l of
    every list of made-up filings (the same k and l on each, a list shorter
    than k + l read throughout), a NaN, an infinity or its absence there
    giving `outcome` at each, and nothing changing at any other filing.
    Found on the short and the long made-up lists: a figure is tried at the
    ends and the middle of each, and, where some of those change the points
    and others do not, at every position."""
    key = ("positions", name)
    if key in _CACHE:
        return _CACHE[key]
    lists = []
    for seed, count, _ in FILINGS + LONG_FILINGS:
        filings = factor_filings(seed, count)
        records = _factor_records(filings, seed)
        status, base = _factor_call(module, name, records)
        if status == "ok" and len(base):
            lists.append((records, base))
    short = [x for x in lists if len(x[0]["fundamentals"]) < 50]
    out = {}
    for figure in FIGURES:
        # A figure no short list reads anywhere is not tried on the long ones.
        if short and not any(_read_positions(module, name, r, b, figure, _sample_positions(len(r["fundamentals"])))
                             for r, b in short):
            continue
        partial = False
        for records, base in lists:
            sample = _sample_positions(len(records["fundamentals"]))
            read = _read_positions(module, name, records, base, figure, sample)
            if read and len(read) < len(sample):
                partial = True
                break
        if not partial:
            continue
        reads, outcomes = [], set()
        for records, base in lists:
            count = len(records["fundamentals"])
            read = _read_positions(module, name, records, base, figure, range(count))
            reads.append((read, count))
            outcomes |= {_spoil_outcome(module, name, records, base, figure, k) for k in read}
        proper = {_ends_of(read, count) for read, count in reads if len(read) < count}
        if len(proper) != 1 or None in proper or None in outcomes or len(outcomes) != 1:
            continue
        (k, l), = proper
        # A list read throughout is one no longer than k + l.
        if any(len(read) == count and count > k + l for read, count in reads):
            continue
        out[figure] = ((k, l), outcomes.pop())
    _CACHE[key] = out
    return out


def _ends_text(k, l):
    def part(word, n):
        return f"the {word} filing" if n == 1 else f"the {word} {n} filings"
    if (k, l) == (1, 1):
        return "the first and the last filing"
    return " and ".join(part(w, n) for w, n in (("first", k), ("last", l)) if n)


OUTCOME_WORDS = {"left out": "leaves points out", "None": "makes points None", "changed": "changes the value of points",
                 "added": "adds points"}


def position_lines(module, name):
    """The lines of the figures a factor reads at some filings only."""
    lines = []
    for figure, ((k, l), outcome) in position_rules(module, name).items():
        if outcome == ("no point at all",):
            does = "gives no point at all"
        elif outcome and outcome[0] == "refused":
            does = f"is refused: {outcome[1]}"
        else:
            does = " and ".join(OUTCOME_WORDS[s] for s in outcome) or "changes no point"
        lines.append(f"- `{figure}` of `data` is read only at {_ends_text(k, l)}: a NaN, an infinity or its "
                     f"absence there {does}; at any other filing nothing changes.")
    return lines


def factor_text(module, name):
    if "figures" not in _CACHE:
        check_figures(module)
        _CACHE["figures"] = True
    params = [p for p, _ in ref_common.parameters_of(module, name)]
    seed, count, j = FILINGS[0]
    filings = factor_filings(seed, count)
    records = _factor_records(filings, seed)
    lines = []
    if "fundamentals" in params:
        sets = FILINGS
        effects, as_absent = _figure_effects(module, name, sets)
        if effects is None:
            sets = LONG_FILINGS
            effects, as_absent = _figure_effects(module, name, sets)
            if effects is not None:
                seed, count, j = sets[0]
                filings = factor_filings(seed, count)
                records = {**records, "fundamentals": filings, "prices": factor_prices(filings, seed)}
        if effects is None:
            lines.append("- a figure of `data`: not measured: the function gives no point on the filings tried.")
        else:
            ruled = position_rules(module, name)
            by_text = {}
            for figure in FIGURES:
                if figure not in ruled:
                    by_text.setdefault(_points_text(effects[figure]), []).append(figure)
            said = []
            rest = by_text.pop("no point changes", [])
            for text, figures in by_text.items():
                said.append(f"{', '.join(f'`{f}`' for f in figures)}: {text}")
            if rest:
                said.append(f"{'any other figure' if said or ruled else 'any figure'}: no point changes")
            if as_absent:
                lines.append("- a figure of `data`: counts as that figure absent (the same points as leaving it "
                             f"out); {'; '.join(said)}.")
            else:
                lines.append(f"- a NaN as a figure of `data`: {'; '.join(said)}. +inf and -inf: not measured apart.")
            lines += position_lines(module, name)
            zero = _absent_as_zero(module, name, sets)
            if zero:
                groups = [(as0, [f"`{f}`" for f, z in zero.items() if z == as0]) for as0 in (True, False)]
                lines.append("- a figure left out of `data`: " + "; ".join(
                    f"{', '.join(fs)} {('count' if len(fs) > 1 else 'counts') if as0 else 'do not count' if len(fs) > 1 else 'does not count'} as 0"
                    f"{' (the same points as a 0)' if as0 else ''}" for as0, fs in groups if fs) + ".")
    fields = {}
    for (p, field), text in _field_effects(module, name, records).items():
        fields.setdefault((p, text), []).append(field)
    for (p, text), names in fields.items():
        lines.append(f"- {', '.join(f'`{n}`' for n in names)} of a record of `{p}`: {text}.")
    if not lines:
        return None
    if "fundamentals" in params:
        lead = f"NaN and infinity (made-up filings, {len(filings)} of them):"
    else:
        lead = "NaN and infinity (made-up samples):"
    return "\n".join([lead, ""] + lines)


def nonfinite_text(module, name):
    if "indicators" not in _CACHE:
        _CACHE["indicators"] = set(module.get_indicator_registry()["indicators"])
    if name in _CACHE["indicators"]:
        # An alias that calls as its indicator does is measured once.
        if "ids" not in _CACHE:
            _CACHE["ids"] = ref_common.indicator_ids(ref_common.load_declarations(module))
        ids = _CACHE["ids"]
        texts = _CACHE.setdefault("texts", {})
        for other, text in texts.items():
            if ids.get(other) == ids.get(name) and _same_calls(module, name, other):
                return text
        texts[name] = indicator_text(module, name)
        return texts[name]
    if "factors" not in _CACHE:
        _CACHE["factors"] = set(module.get_factor_registry()["factors"])
    if name in _CACHE["factors"]:
        return factor_text(module, name)
    return None


def _over_filings(module, name):
    """Whether a function is a factor that takes filings."""
    return name in module.get_factor_registry()["factors"] and "fundamentals" in [
        p for p, _ in ref_common.parameters_of(module, name)]


def _factor_records(filings, seed):
    """Every record list a factor may take, around `filings`."""
    return {"fundamentals": filings, "prices": factor_prices(filings, seed), **factor_samples(seed)}


def point_order_text(module, name):
    """A sentence on the order of a factor's points where, on filings given
    in date order, they do not come in date order; None where they do (or
    where the function gives fewer than two points)."""
    if not _over_filings(module, name):
        return None
    for seed, count, _ in FILINGS + LONG_FILINGS:
        filings = factor_filings(seed, count)
        records = _factor_records(filings, seed)
        status, points = _factor_call(module, name, records)
        if status != "ok" or len(points) < 2:
            continue
        dates = [p["date"] for p in points]
        if dates == sorted(dates):
            return None
        label = {f[key]: f["period"] for f in filings for key in ("date", "filing_date")}
        labels = [label.get(d) for d in dates]
        runs = [lab for i, lab in enumerate(labels) if i == 0 or lab != labels[i - 1]]
        grouped = None not in labels and len(runs) == len(set(runs)) and all(
            dates[i] < dates[i + 1] for i in range(len(dates) - 1) if labels[i] == labels[i + 1])
        if not grouped:
            return "Points do not come in date order: sort them by `date` where order matters."
        return ("Points come grouped by the filing's `period` label, each "
                "group in date order, not in date order overall: sort them by `date` where order matters.")
    return None


def _two_symbols(seed, count):
    """Filings of two companies interleaved in date order, the second
    company's ("ZZZ", made up from another seed) first at each date; their
    prices and the other record lists."""
    first, second = factor_filings(seed, count), factor_filings(seed + 1, count)
    mixed = [f for a, b in zip(first, second) for f in (dict(b, symbol="ZZZ"), a)]
    records = _factor_records(first, seed)
    records["prices"] = factor_prices(first, seed) + factor_prices(second, seed + 1)
    return {**records, "fundamentals": mixed}


def symbol_order_text(module, name):
    """A sentence on the order of a factor's points over filings of several
    symbols where they come symbol by symbol (each symbol's points together,
    the symbols in the order they first appear), on both sets of made-up
    filings; None where the points of the symbols interleave, or the sets
    disagree."""
    if not _over_filings(module, name):
        return None
    found = set()
    for seed, count, _ in FILINGS:
        status, points = _factor_call(module, name, _two_symbols(seed, count))
        if status != "ok" or len(points) < 4:
            return None
        symbols = [p["symbol"] for p in points]
        runs = [x for i, x in enumerate(symbols) if i == 0 or x != symbols[i - 1]]
        found.add(tuple(runs) == ("ZZZ", "AAA"))
    if found != {True}:
        return None
    return ("With filings of several symbols, the points come symbol by symbol (each symbol's points together, "
            "the symbols in the order they first appear), not in the filings' order.")


def no_point_text(module, name):
    """A sentence naming the figures that, at 0 or below 0 (a large and a
    small negative value) in one filing (the others as in a profitable
    company), leave that filing without a point, where both sets of made-up
    filings agree; None where no figure does."""
    if not _over_filings(module, name):
        return None
    found = None
    for seed, count, j in FILINGS:
        filings = factor_filings(seed, count)
        records = _factor_records(filings, seed)
        status, points = _factor_call(module, name, records)
        if status != "ok" or j not in _points_by_filing(points, filings):
            return None
        here = {}
        for figure in FIGURES:
            value = filings[j]["data"].get(figure)
            if not value:
                continue
            def drops_point(tried):
                spoiled = {**records, "fundamentals": _spoil_figure(filings, j, figure, tried)}
                status, got = _factor_call(module, name, spoiled)
                return status == "ok" and j not in _points_by_filing(got, spoiled["fundamentals"])
            # "negative" only where a small and a large negative value both
            # leave the filing without a point (a sum of parts may stay above
            # 0 with a small one).
            drops = [word for word, values in (("0", (0.0,)), ("negative", (-abs(value), -0.05 * abs(value))))
                     if all(drops_point(v) for v in values)]
            if drops:
                here[figure] = " or ".join(drops)
        found = here if found is None else {f: w for f, w in found.items() if here.get(f) == w}
    if not found:
        return None
    said = ", or ".join(f"whose `{f}` is {w}" for f, w in found.items())
    return (f"A filing {said} gives no point (each figure tried alone at 0 and at two negative values, -1 and -0.05 "
            "times its own, the others as in a profitable company).")
