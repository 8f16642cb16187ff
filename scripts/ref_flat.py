"""What a function or a technical strategy gives on flat prices and on
zero volumes, found by calling it (used by gen_reference.py).

    statement(measure(call, walks), settings) -> text | None
        for an indicator function: `call(args)` calls it, `walks` are the
        argument dicts of its probe call on random walks of BARS bars;
    strategy_flat_text(module, entry) -> text | None
        for a technical strategy, run by id through `run_strategy`;
    kinds(args, n) / strategy_kinds(data)
        the inputs each statement is measured on, by kind;
    parse(text) -> (settings, [(kind, sentence)])
        the paragraph read back (tests/python/test_reference_flat.py).

The input kinds, each made from a random walk (every other argument kept):

    flat      every price series (opens, highs, lows, closes, values...)
              one value L at every bar, L in LEVELS;
    stretch   the walk up to bar FLAT_FROM, then every price L at every
              later bar, L in STRETCH_LEVELS; on the walks and on the first
              SHAPED walks shaped before the stretch (SHAPES: a sharp swing
              up or down in its last bars, a steady rise or fall into it);
    zero      every volume 0;
    zero0     the volume of bar 0 alone 0;
    zeroj     the volume of bar ZERO_BAR alone 0;
    zeros     the volumes of bars ZEROS_FROM to ZEROS_TO 0.

The first three are read by where a series settles: the first bar from
which every value is one same value (NaN counted equal to NaN), where that
is at least TAIL bars before the end; the value is said as NaN, 0, "the
price" (L, at every level) or a number (the same at every level and on
every walk). A series is named where every walk and every level agree on
the value (and, but on a stretch, on the bar), and where the walk itself
(the kind not applied) does not settle there on that value: what a flat
input gives that a walk does not. On a stretch the bar is counted from its
first bar. Where two walks before a stretch give, at one level, other
values on its last TAIL bars, the series is said to depend on the walk
before it: a value carried from the walk (a running total) or an average
still moving. Nothing is written by hand: a module whose flat windows give
their value exactly, or with rounding noise, is said as it is.

The levels are all of FLAT_LEVELS, for a flat series and for a stretch
alike: a statement stands only where it holds at every level, and a call
on 200 (400) bars is cheap enough that no subset is needed. Where the bar
a stretch settles at differs between walks, "at the latest" is said only
of a bound that holds for every walk: the bar from which every window the
function reads lies in the stretch. It is derived from what the function
reads, the bar its windows fill: a series' first value (the same on every
walk), a strategy's first possible signal (ref_first_signal, where its
draws agree on it); and it stands only where every walk tried settles by
it and the function is seen to read nothing older: inputs that are one
walk from a bar on and another walk before it (another seed, a shaped
walk, a walk scaled by JOIN_SCALES) give one result from that many bars
later on, over results that change there (MIN_CHANGES times). Without
such a bound the bar depends on the walk, and the bars seen are given.

The last three are read by the bars at which a series turns NaN, or 0,
that were not so with the walk's own volumes, the bars counted from the
zero volume (or from the first and the last bar of the stretch): the bars
every walk turns, and "at some other bars, depending on the values" where
some walks turn more.

A technical strategy's signals are read alike: no signal, a buy or a sell
at every bar from a bar on. On a stretch the first bars may signal after
one walk and not after another (the jump to the level, an average that
carries the walk): what every walk tried ends on is said, "(on the walks
tried)", from the bar at which they settle, or from a bound at the latest,
or from a bar that depends on the walk, with the bars seen; signals in the
last TAIL bars of the stretch are said to depend on the walk all along.
Its volumes are read only where it reads them (every volume 0, and a
stretch of zero volumes, said where no walk signals from a bar of it on
while the walk's own volumes give signals there).

Every input made here is made from the walks by copying, +, -, x and
sums or running products of Python floats (np.full, np.r_, elementwise
products with factors built in a loop), never by NumPy's vectorised exp,
log, sin, cos or power, whose last bits can differ between processors.
"""
import math
import re

import numpy as np

from ref_common import value_text

# The random walks an indicator is measured on (seed, bars).
WALKS = ((6, 200), (5, 200), (7, 200), (8, 200), (9, 200))
BARS = 200
# The price levels a flat series and a flat stretch are held at (the tests
# of flat series try the same ones): 64 levels spaced evenly in log from
# 0.01 to 1e5 (to six digits) and decimal levels between them. Written out,
# so that every machine tries the same numbers.
FLAT_LEVELS = (
    0.01, 0.0129155, 0.016681, 0.0215443, 0.0278256, 0.0359381, 0.043288, 0.0464159, 0.0599484,
    0.0774264, 0.1, 0.129155, 0.16681, 0.215443, 0.278256, 0.359381, 0.464159, 0.599484, 0.7,
    0.774264, 1.0, 1.29155, 1.6681, 2.15443, 2.78256, 3.3, 3.59381, 4.64159, 5.99484, 7.74264, 10.0,
    12.9155, 16.681, 21.5443, 27.8256, 35.9381, 46.4159, 59.9484, 77.4264, 99.99, 100.0, 129.155,
    166.81, 215.443, 278.256, 359.381, 464.159, 599.484, 774.264, 1000.0, 1291.55, 1668.1,
    1778.27941, 2154.43, 2782.56, 3593.81, 4641.59, 5994.84, 7742.64, 10000.0, 12915.5, 16681.0,
    21544.3, 27825.6, 35938.1, 46415.9, 59948.4, 77426.4, 100000.0,
)
LEVELS = FLAT_LEVELS
# A stretch: the walk up to bar FLAT_FROM, then every price at one level.
FLAT_FROM = 60
STRETCH_LEVELS = FLAT_LEVELS
# The walks whose prices before the stretch are also shaped (the first
# SHAPED of the walks), the shapes, and their size: a swing over the last
# SWING_BARS bars of SWING_STEP of the price a bar, a trend of TREND_RATE a
# bar over the whole walk.
SHAPES = ("a sharp swing up", "a sharp swing down", "a steady rise", "a steady fall")
SHAPED = 2
SWING_BARS, SWING_STEP, TREND_RATE = 5, 0.1, 0.03
# Single zero volumes and a stretch of them.
ZERO_BAR = 100
ZEROS_FROM, ZEROS_TO = 80, 139
# A series settles where it holds one value over at least this many bars
# at the end.
TAIL = 40
# The inputs every price series of a function is taken from, by name.
PRICES = ("opens", "highs", "lows", "closes", "closings", "values", "source", "prices", "values1", "values2")

# A technical strategy's inputs: random walks of STRATEGY_BARS bars.
STRATEGY_SEEDS = (1, 2, 3, 4, 5, 6, 7, 8)
STRATEGY_BARS = 400
STRATEGY_FLAT_FROM = 150
STRATEGY_ZEROS = (200, 279)


# The levels of FLAT_LEVELS between its geometric ones.
DECIMAL_LEVELS = (0.043288, 0.7, 3.3, 99.99, 1778.27941)
GEOMETRIC = tuple(x for x in FLAT_LEVELS if x not in DECIMAL_LEVELS)


def levels_text(levels):
    """The levels, said: the decimal ones named, the geometric ones by their
    count."""
    named = [x for x in levels if x not in GEOMETRIC]
    return (f"{len(levels)} levels from {value_text(min(levels))} to {value_text(max(levels))}: {len(GEOMETRIC)} "
            f"spaced evenly in log (to six digits) and {', '.join(value_text(x) for x in named)}")


INTRO = ("A paragraph \"Flat prices and zero volumes\" says what a function or a technical strategy gives on inputs "
         f"made from random walks ({len(WALKS)} of {BARS} bars for a function, with the settings the paragraph names; "
         f"{len(STRATEGY_SEEDS)} of {STRATEGY_BARS} for a strategy, at its defaults), the other series those of the "
         f"walk: a flat series (every price series one value at every bar, at {levels_text(LEVELS)}), a flat "
         f"stretch after a walk (every price one level from bar {FLAT_FROM} on, {STRATEGY_FLAT_FROM} for a strategy, "
         f"at the same {len(STRETCH_LEVELS)} levels; \"bar k of the stretch\" counts from its first bar, 0; besides "
         f"the walks, the first {SHAPED} shaped before the stretch: a sharp swing over its last {SWING_BARS} bars, up "
         f"to {1 + SWING_BARS * SWING_STEP:g} or down to {1 - SWING_BARS * SWING_STEP:g} times the walk, or a "
         f"steady rise or fall of {TREND_RATE:.0%} a bar), every volume 0, the volume of "
         f"one bar alone 0 (bar 0, or bar j, {ZERO_BAR}), and a stretch of zero volumes (bars s to e, {ZEROS_FROM} "
         f"to {ZEROS_TO}; {STRATEGY_ZEROS[0]} to {STRATEGY_ZEROS[1]} for a strategy). For the first three it names "
         "each series that settles on one value (NaN, 0, the price itself, or one number) from a bar on, at least "
         f"{TAIL} bars before the end, where every walk and every level agrees and the walk itself does not settle "
         "there so; and each series whose values at the end of a stretch differ between walks: they depend on the "
         "walk before it (a value carried from the walk, or an average still moving). Where the bar a stretch "
         "settles at differs between walks, the paragraph gives the bars seen, and says \"at the latest\" only of "
         "a bound that holds whatever the walk: the bar from which every window the series or the strategy reads "
         "lies in the stretch (the first bar a series has a value at, or a strategy can signal at, as its line "
         "\"First signal\" gives it: its windows filled), said where every walk settles by it and where inputs that "
         "agree from a bar on (a walk joined "
         "to other walks, the shaped ones and walks scaled by 100 and by 0.01) give one result from that many bars "
         "later on; otherwise the bar depends on the walk before it. For the others it names the bars that turn "
         "NaN or 0 where they were not with the walk's own volumes, on every walk (\"at some other bars, "
         "depending on the values\": more on some walks). A strategy's paragraph says the same of its signals (no "
         "signal, a buy or a sell at every bar from a bar on); where a flat series gives other signals at other "
         "levels, that they depend on its level, with the levels of each outcome; on a stretch, what the walks "
         "tried end on, and whether the signals before, or all along it, differ between walks. Where an entry has "
         "none, nothing of the kind was found.")

KIND_WORDS = {
    "flat": "A flat series gives",
    "stretch": "A flat stretch after a walk gives",
    "zero": "Every volume 0 gives",
    "zero0": "A volume of 0 at bar 0 alone gives",
    "zeroj": "A volume of 0 at one bar j alone gives",
    "zeros": "A stretch of zero volumes (bars s to e) gives",
}


# ---------------------------------------------------------------------------
# Inputs.

def price_params(args, n):
    return [p for p, v in args.items()
            if p in PRICES and isinstance(v, np.ndarray) and v.ndim == 1 and v.dtype.kind == "f" and len(v) == n]


def volume_params(args, n):
    v = args.get("volumes")
    return ["volumes"] if isinstance(v, np.ndarray) and v.ndim == 1 and len(v) == n else []


def shape_factors(shape, flat_from, bars=SWING_BARS, step=SWING_STEP, rate=TREND_RATE):
    """[factor] of each bar before a stretch, the prices there are multiplied
    by to give the walk `shape`: a swing of `step` a bar over its last `bars`
    bars (up: 1 + step, 1 + 2 step, ...; down: 1 - step, ...), or a trend of
    `rate` a bar from bar 0 (a running product of 1 + rate, or 1 - rate).
    Sums and products only, so that every machine builds the same numbers."""
    out, factor = [], 1.0
    for t in range(flat_from):
        if shape in ("a sharp swing up", "a sharp swing down"):
            into = t - (flat_from - bars) + 1
            factor = 1.0 if into <= 0 else 1.0 + (step if shape == "a sharp swing up" else -step) * into
        elif t:
            factor *= 1.0 + (rate if shape == "a steady rise" else -rate)
        out.append(factor)
    return out


def shaped(args, names, shape, flat_from, **size):
    """The arguments with each series of `names` multiplied bar by bar, before
    bar `flat_from`, by the factors of `shape` (its highs still its highest
    prices, the factors being positive)."""
    factors = np.array(shape_factors(shape, flat_from, **size) + [1.0] * (len(args[names[0]]) - flat_from))
    return {**args, **{p: args[p] * factors for p in names}}


def kinds(args, n, flat_from=FLAT_FROM, zeros=(ZEROS_FROM, ZEROS_TO), zero_bar=ZERO_BAR,
          levels=LEVELS, stretch_levels=STRETCH_LEVELS):
    """{kind: [(level or None, arguments)]}: the inputs of each kind made
    from one walk's arguments (a kind the function cannot take left out)."""
    prices, volumes = price_params(args, n), volume_params(args, n)
    out = {}
    if prices:
        out["flat"] = [(level, {**args, **{p: np.full(n, level) for p in prices}}) for level in levels]
        out["stretch"] = [(level, {**args, **{p: np.r_[args[p][:flat_from], np.full(n - flat_from, level)]
                                              for p in prices}}) for level in stretch_levels]
    if volumes:
        v = args["volumes"]

        def zeroed(at):
            given = np.array(v, dtype=float)
            given[at] = 0.0
            return [(None, {**args, "volumes": given})]
        out["zero"] = [(None, {**args, "volumes": np.zeros(n)})]
        out["zero0"] = zeroed(0)
        out["zeroj"] = zeroed(zero_bar)
        out["zeros"] = zeroed(slice(zeros[0], zeros[1] + 1))
    return out


# ---------------------------------------------------------------------------
# Classes.

def series_of(result, n):
    """{key or None: array} of the parts of a result with one number per bar."""
    parts = result if isinstance(result, dict) else {None: result}
    return {k: v for k, v in parts.items()
            if isinstance(v, np.ndarray) and v.ndim == 1 and len(v) == n and v.dtype.kind in "fiub"}


def settled(values, start=0):
    """(bar, value) from which every value is one same value (NaN equal to
    NaN), the bar at `start` or later and at least TAIL bars before the
    end; None where there is none."""
    x = np.asarray(values, dtype=float)
    last = x[-1]
    same = np.isnan(x) if math.isnan(last) else x == last
    k = len(x)
    while k > start and same[k - 1]:
        k -= 1
    return (k, float(last)) if len(x) - k >= TAIL else None


def value_word(found):
    """The word for the values [(value, level)] a series settles on over the
    runs of one kind: NaN, 0 or a number where every run gives the same one,
    "the price" where each gives its level; None otherwise."""
    values = [v for v, _ in found]
    if all(math.isnan(v) for v in values):
        return "NaN"
    if all(v == values[0] for v in values):
        return "0" if values[0] == 0.0 else value_text(values[0])
    if all(level is not None and v == level for v, level in found):
        return "the price"
    return None


def _settled_class(runs, key, start, which, latest=False, bound=None):
    """(bar counted from `start`, word, "end") where every run's series
    (which: 2 for the kind's result, 0 for the walk's own) settles at one
    bar on values one word names. With `latest`, where they settle at other
    bars: (bound, word, ("latest", first, last)) where every run settles at
    or before `bound` (the bar from which every window the series reads lies
    in the stretch), else (None, word, ("walk", first, last)), first and
    last the earliest and the latest bar seen; None otherwise."""
    found = [settled(run[which][key], start) for run in runs]
    if any(f is None for f in found):
        return None
    bars = {f[0] - start for f in found}
    if len(bars) > 1 and not latest:
        return None
    word = value_word([(f[1], run[1]) for f, run in zip(found, runs)])
    if word is None:
        return None
    if len(bars) == 1:
        return (bars.pop(), word, "end")
    spread = (min(bars), max(bars))
    if bound is not None and spread[1] <= bound:
        return (bound, word, ("latest", *spread))
    return (None, word, ("walk", *spread))


def first_value(values):
    """The first bar at which a series is not NaN (its length where none is)."""
    at = np.flatnonzero(~np.isnan(np.asarray(values, dtype=float)))
    return int(at[0]) if at.size else len(values)


def window_bound(bases, key):
    """The bar from which every window a series reads lies in a stretch
    begun at bar 0 of it: its first value on the walks (the bar its windows
    fill), where every walk has it at one bar; None otherwise."""
    bars = {first_value(base[key]) for base in bases}
    return bars.pop() if len(bars) == 1 else None


# The scales the prices of a walk are multiplied by, before the bar at which
# inputs are joined to another walk (see reads_windows): a running value (an
# exponential average, a total) then carries a gap that far from the rest.
JOIN_SCALES = (100.0, 0.01)


def scaled(args, names, by):
    return {**args, **{p: args[p] * by for p in names}}


def joined(donor, others, at, n):
    """Inputs that are `donor` from bar `at` on and each of `others` before
    it (every series of n values; the other arguments the donor's)."""
    def series(v):
        return isinstance(v, np.ndarray) and v.ndim == 1 and len(v) == n
    return [{p: np.r_[other[p][:at], v[at:]] if series(v) and series(other.get(p)) else v
             for p, v in donor.items()} for other in others]


# The walks each other walk (and the shaped and scaled ones) is joined to,
# and the changes of value their results must show from the bound on for
# the agreement to tell anything (a strategy that gives no signal there
# agrees with any input).
JOIN_DONORS = 2
MIN_CHANGES = 10


def join_inputs(inputs, extra, at, n):
    """[(donor, [inputs that are the donor from bar `at` on and another
    input, or one of `extra`, before it])] for the first JOIN_DONORS inputs."""
    return [(d, joined(d, [o for j, o in enumerate(inputs) if j != i] + extra, at, n))
            for i, d in enumerate(inputs[:JOIN_DONORS])]


def reads_windows(results, at, bound):
    """Whether, in [(donor's result, [results of the inputs joined to it])],
    every result agrees with its donor's from bar `at` + `bound` on (NaN
    equal to NaN), where the donors' values change at least MIN_CHANGES
    times there: what a series that reads only windows reaching `bound` bars
    back gives, whatever came before."""
    changes = 0
    for donor, got in results:
        tail = np.asarray(donor, dtype=float)[at + bound:]
        if not all(np.array_equal(tail, np.asarray(x, dtype=float)[at + bound:], equal_nan=True) for x in got):
            return False
        changes += sum(not (a == b or (math.isnan(a) and math.isnan(b))) for a, b in zip(tail, tail[1:]))
    return changes >= MIN_CHANGES


def _masks(base, got):
    """{"NaN" | "0": bool array} of the bars at which `got` is NaN (or 0)
    where `base` is not."""
    base, got = np.asarray(base, dtype=float), np.asarray(got, dtype=float)
    return {"NaN": np.isnan(got) & ~np.isnan(base), "0": (got == 0.0) & (base != 0.0)}


def runs_of(mask):
    """[(first, last)] of the runs of True bars of a mask."""
    bars = np.flatnonzero(mask)
    if not bars.size:
        return []
    return [(int(r[0]), int(r[-1])) for r in np.split(bars, np.flatnonzero(np.diff(bars) != 1) + 1)]


def bar_name(bar, anchors, n):
    """A bar said against the anchors ({name: bar}): "end" for the last bar,
    "s+3", "e", "j+13", "0"; the nearest anchor at or before it."""
    if bar == n - 1 and bar not in anchors.values():
        return "end"
    below = [(bar - at, name) for name, at in anchors.items() if at <= bar]
    if not below:
        return str(bar)
    off, name = min(below)
    if name == "0":
        return str(bar)
    return name if off == 0 else f"{name}+{off}"


def bar_of(name, anchors, n):
    """The bar a name of bar_name stands for."""
    if name == "end":
        return n - 1
    if name.isdigit():
        return int(name)
    anchor, _, off = name.partition("+")
    return anchors[anchor] + int(off or 0)


ANCHORS = {"zero0": {"0": 0}, "zeroj": {"j": ZERO_BAR}, "zeros": {"s": ZEROS_FROM, "e": ZEROS_TO}}


def shaped_walks(walks, n=BARS):
    """The first SHAPED walks' arguments with their prices before the stretch
    shaped by each of SHAPES."""
    return [shaped(args, price_params(args, n), shape, FLAT_FROM)
            for args in walks[:SHAPED] if price_params(args, n) for shape in SHAPES]


def measure(call, walks, n=BARS):
    """[(kind, [(key, what, first, last)])]: the statements of a function's
    result over the walks' arguments (one dict per walk; on a stretch, the
    shaped walks too)."""
    bases, inputs = [], []
    for args in walks:
        bases.append(series_of(call(args), n))
        inputs.append(kinds(args, n))
    out = []
    for kind in inputs[0]:
        said = []
        runs = []
        pairs = list(zip(bases, inputs))
        if kind == "stretch":
            try:
                pairs += [(series_of(call(args), n), kinds(args, n)) for args in shaped_walks(walks, n)]
            except (TypeError, ValueError):
                continue
        for base, made in pairs:
            for level, args in made[kind]:
                try:
                    runs.append((base, level, series_of(call(args), n)))
                except (TypeError, ValueError):
                    runs.append((base, level, None))
        if any(r[2] is None for r in runs):
            continue
        if kind == "stretch":
            extra = shaped_walks(walks, n) + [scaled(walks[1], price_params(walks[1], n), by) for by in JOIN_SCALES]
            joins = [(series_of(call(d), n), [series_of(call(g), n) for g in given])
                     for d, given in join_inputs(walks, extra, FLAT_FROM, n)]
        for key in bases[0]:
            bound = window_bound([base for base, _ in pairs], key) if kind == "stretch" else None
            if bound is not None and not reads_windows([(d[key], [g[key] for g in given]) for d, given in joins],
                                                       FLAT_FROM, bound):
                bound = None
            said += _key_statements(kind, key, runs, n, bound)
        if said:
            out.append((kind, said))
    return out


def _key_statements(kind, key, runs, n, bound=None):
    """The statements of one series on one kind, over [(walk's result,
    level, result)] (`bound`: on a stretch, the bar from which every window
    the series reads lies in it, or None)."""
    if kind in ("flat", "stretch", "zero"):
        start = FLAT_FROM if kind == "stretch" else 0
        agreed = _settled_class(runs, key, start, 2, latest=kind == "stretch", bound=bound)
        if agreed is not None:
            if _settled_class(runs, key, start, 0) == agreed:
                return []
            bar, what, last = agreed
            return [(key, what, bar, last)]
        if kind == "stretch":
            return _walk_dependence(key, runs, n)
        return []
    anchors = ANCHORS[kind]
    out = []
    for what in ("NaN", "0"):
        masks = [_masks(base[key], got[key])[what] for base, _, got in runs]
        every, some = np.logical_and.reduce(masks), np.logical_or.reduce(masks)
        for first, last in runs_of(every):
            out.append((key, what, bar_name(first, anchors, n), bar_name(last, anchors, n)))
        if (some & ~every).any():
            out.append((key, what, "some", None))
    return out


DEPENDS = "values that depend on the walk before it, to the end of the stretch"


def _walk_dependence(key, runs, n):
    """On a stretch: where two walks at one level give other values on its
    last TAIL bars (a value carried from the walk, such as a running total,
    or an average still moving), [(key, DEPENDS, None, None)]; [] where the
    walks agree."""
    by_level = {}
    for base, level, got in runs:
        by_level.setdefault(level, []).append(np.asarray(got[key], dtype=float)[n - TAIL:])
    if any(not np.array_equal(a, b, equal_nan=True) for tails in by_level.values() for a, b in zip(tails, tails[1:])):
        return [(key, DEPENDS, None, None)]
    return []


# ---------------------------------------------------------------------------
# Text.

def where_text(kind, first, last):
    """Where a value holds: the bars of a run, said for its kind."""
    if kind in ("flat", "zero"):
        return "at every bar" if first == 0 else f"from bar {first} on"
    if kind == "stretch":
        return stretch_where(first, last)
    if first == last:
        return f"at bar {first}"
    return f"from bar {first} to the end" if last == "end" else f"at bars {first} to {last}"


def stretch_where(first, last):
    """Where a value holds on a stretch: from one bar on, the same on every
    walk tried ("end"); or, where the bar differs between walks, from a
    bound at the latest (("latest", a, b)), or from a bar that depends on
    the walk (("walk", a, b)), with the bars a to b seen."""
    if last == "end":
        return "on the whole stretch" if first == 0 else f"from bar {first} of the stretch on"
    how, a, b = last
    if how == "latest":
        return f"from bar {first} of the stretch on at the latest (bars {a} to {b} on the walks tried)"
    return f"from a bar of the stretch that depends on the walk before it (bars {a} to {b} on the walks tried)"


def keys_text(keys):
    named = [f"`{k}`" for k in keys]
    return named[0] if len(named) == 1 else ", ".join(named[:-1]) + " and " + named[-1]


def clause_text(kind, items):
    """One kind's sentence: what it gives, the series that give one thing
    named together, parts apart by semicolons."""
    said = {}
    for key, what, first, last in items:
        if what == DEPENDS:
            text = what
        elif first == "some":
            others = any(k == key and w == what and f != "some" for k, w, f, _ in items)
            text = f"{what} at some {'other ' if others else ''}bars, depending on the values"
        else:
            text = f"{what} {where_text(kind, first, last)}"
        said.setdefault(text, []).append(key)
    parts = [text if keys == [None] else f"{keys_text(keys)} {text}" for text, keys in said.items()]
    return f"{KIND_WORDS[kind]} " + "; ".join(parts) + "."


def statement(found, settings, clause=clause_text):
    """The paragraph: its head, then one sentence per kind."""
    if not found:
        return None
    return (f"Flat prices and zero volumes{', ' + settings if settings else ''}. "
            + " ".join(clause(kind, items) for kind, items in found))


# ---------------------------------------------------------------------------
# Technical strategies.

def strategy_kinds(data, n=STRATEGY_BARS, levels=LEVELS, stretch_levels=STRETCH_LEVELS):
    """{kind: [(level or None, input)]} of a strategy's input (only the kinds
    of the series it reads)."""
    prices = [p for p in ("closes", "opens", "highs", "lows") if p in data]
    out = {"flat": [(level, {**data, **{p: np.full(n, level) for p in prices}}) for level in levels],
           "stretch": [(level, {**data, **{p: np.r_[data[p][:STRATEGY_FLAT_FROM],
                                                    np.full(n - STRATEGY_FLAT_FROM, level)] for p in prices}})
                       for level in stretch_levels]}
    if "volumes" in data:
        out["zero"] = [(None, {**data, "volumes": np.zeros(n)})]
        given = np.array(data["volumes"], dtype=float)
        given[STRATEGY_ZEROS[0]:STRATEGY_ZEROS[1] + 1] = 0.0
        out["zeros"] = [(None, {**data, "volumes": given})]
    return out


def signal_class(signals, start):
    """(bar counted from `start`, signal) from which every signal is that
    one, at least TAIL bars before the end; None where there is none."""
    found = settled(signals, start)
    return None if found is None else (found[0] - start, int(found[1]))


SIGNAL_WORDS = {0: "no signal", 1: "a buy at every bar", -1: "a sell at every bar"}
DEPENDING = "signals on its first bars that depend on the walk before it, then "
TRIED = " (on the walks tried)"
ALL_ALONG = "signals on the stretch that depend on the walk before it, some of them in its last {tail} bars " \
            "(on the walks tried)".format(tail=TAIL)


def strategy_shaped(datas):
    """The first SHAPED inputs with their prices before the stretch shaped by
    each of SHAPES."""
    prices = [p for p in ("closes", "opens", "highs", "lows") if p in datas[0]]
    return [shaped(d, prices, shape, STRATEGY_FLAT_FROM) for d in datas[:SHAPED] for shape in SHAPES]


def strategy_measure(run, datas, n=STRATEGY_BARS, bound=None):
    """[(kind, [(None, what, first, last)])] of a strategy's signals, `run`
    taking an input dict (on a stretch, the shaped inputs too; `bound`: the
    bar of a stretch from which every window the strategy reads lies in it,
    or None)."""
    bases = [run(d) for d in datas]
    made = [strategy_kinds(d, n) for d in datas]
    out = []
    for kind in made[0]:
        runs = [(base, level, run(given)) for base, m in zip(bases, made) for level, given in m[kind]]
        if kind == "stretch":
            runs += [(run(d), level, run(given)) for d in strategy_shaped(datas)
                     for level, given in strategy_kinds(d, n)["stretch"]]
            if bound is not None:
                prices = [p for p in ("closes", "opens", "highs", "lows") if p in datas[0]]
                extra = strategy_shaped(datas) + [scaled(datas[1], prices, by) for by in JOIN_SCALES]
                joins = [(run(d), [run(g) for g in given])
                         for d, given in join_inputs(datas, extra, STRATEGY_FLAT_FROM, n)]
                if not reads_windows(joins, STRATEGY_FLAT_FROM, bound):
                    bound = None
        said = []
        if kind == "zeros":
            s, e = STRATEGY_ZEROS
            classes = {signal_class(got[:e + 1], s) for _, _, got in runs}
            if len(classes) == 1 and None not in classes:
                k, signal = classes.pop()
                if signal == 0 and any(base[s + k:e + 1].any() for base, _, _ in runs):
                    said.append((None, "no signal", f"s+{k}" if k else "s", "e"))
        elif kind == "stretch":
            said += _stretch_signals(runs, STRATEGY_FLAT_FROM, bound)
        else:
            classes = [signal_class(got, 0) for _, _, got in runs]
            if None not in classes and len(set(classes)) == 1:
                if not all(signal_class(base, 0) == classes[0] for base, _, _ in runs):
                    k, signal = classes[0]
                    said.append((None, SIGNAL_WORDS[signal], k, "end"))
            elif kind == "flat" and varies_with_level(runs, len(made[0][kind])):
                said.append((None, level_dependence(runs), None, None))
        if said:
            out.append((kind, said))
    return out


BY_LEVEL = "signals that depend on its level"


def varies_with_level(runs, levels):
    """Whether one walk's signals differ between levels, `runs` holding each
    walk's runs at its `levels` levels in turn."""
    return any(len({tuple(got) for _, _, got in runs[i:i + levels]}) > 1 for i in range(0, len(runs), levels))


def level_groups(runs):
    """{signal: sorted levels} where every run at a level gives, from one bar
    on (the same bar in every run), a buy or a sell at every bar and no
    signal before; None where the runs do not."""
    firsts, groups = set(), {}
    for _, level, got in runs:
        found = signal_class(got, 0)
        if found is None or found[1] == 0 or got[:found[0]].any():
            return None
        firsts.add(found[0])
        groups.setdefault(found[1], set()).add(level)
    if len(firsts) != 1 or any(groups[a] & groups[b] for a in groups for b in groups if a != b):
        return None
    return firsts.pop(), {signal: sorted(levels) for signal, levels in groups.items()}


def level_dependence(runs):
    """What a flat series gives where its signals differ between levels:
    one signal side of a level and the other below it, from one bar on; a
    single signal at a bar that moves with the level; else only that the
    signals depend on the level."""
    grouped = level_groups(runs)
    if grouped is not None:
        k, groups = grouped
        spans = sorted(groups.items(), key=lambda item: item[1][0])
        if len(spans) == 2 and spans[0][1][-1] < spans[1][1][0]:
            parts = [f"{SIGNAL_WORDS[signal]} from bar {k} on at levels {value_text(levels[0])} to "
                     f"{value_text(levels[-1])}" for signal, levels in spans]
            return f"{BY_LEVEL}: {'; '.join(parts)}"
    singles = [np.flatnonzero(got) for _, _, got in runs]
    signs = {int(got[bars[0]]) for (_, _, got), bars in zip(runs, singles) if len(bars) == 1}
    if all(len(bars) == 1 for bars in singles) and len(signs) == 1:
        bars = [int(b[0]) for b in singles]
        word = "a buy" if signs.pop() == 1 else "a sell"
        return (f"{BY_LEVEL}: {word} at one bar alone, bar {min(bars)} to bar {max(bars)} over the levels and walks "
                "tried")
    return BY_LEVEL


def _stretch_signals(runs, start, bound=None):
    """What the signals on a flat stretch after the walks are: where every
    walk settles on one signal, that signal from the bar at which they
    settle, after signals that depend on the walk where the walks differ
    (ALL_ALONG where they differ and do not all settle); said of the walks
    tried. Where they settle at other bars: from `bound` at the latest where
    every walk settles at or before it, else from a bar that depends on the
    walk; with the bars seen."""
    by_level = {}
    for _, level, got in runs:
        by_level.setdefault(level, []).append(got[start:])
    differ = any(not np.array_equal(a, b) for tails in by_level.values() for a, b in zip(tails, tails[1:]))
    classes = [signal_class(got, start) for _, _, got in runs]
    if None in classes or len({c[1] for c in classes}) > 1:
        return [(None, ALL_ALONG, None, None)] if differ else []
    bars = {c[0] for c in classes}
    k, signal = max(bars), classes[0][1]
    if not differ and all(signal_class(base, start) == (k, signal) for base, _, _ in runs):
        return []
    what = SIGNAL_WORDS[signal]
    if len(bars) == 1:
        where = stretch_where(k, "end")
        return [(None, f"{DEPENDING if differ else ''}{what} {where}{TRIED}", None, None)]
    spread = (min(bars), k)
    where = (stretch_where(bound, ("latest", *spread)) if bound is not None and k <= bound
             else stretch_where(None, ("walk", *spread)))
    return [(None, f"{DEPENDING if differ else ''}{what} {where}", None, None)]


def strategy_clause(kind, items):
    parts = []
    for _, what, first, last in items:
        if first is None:
            parts.append(what)
        elif kind == "zeros":
            parts.append(f"{what} at bars {first} to {last}")
        elif what == "no signal" and first == 0:
            parts.append("no signal at any bar")
        else:
            where = where_text(kind, first, last).replace("at every bar", "").strip()
            parts.append(f"{what} {where}".strip())
    return f"{KIND_WORDS[kind]} " + "; ".join(parts) + "."


def strategy_flat_text(module, entry, seeds=STRATEGY_SEEDS):
    """The paragraph of a technical strategy at its defaults (None where
    nothing is said)."""
    import ref_lengths
    from ref_common import pair_config

    def run(data):
        return module.run_strategy(entry["id"], data, pair_config(entry, data) or None)
    datas = [ref_lengths.strategy_inputs(entry, s) for s in seeds]
    bare = not pair_config(entry, datas[0])
    return statement(strategy_measure(run, datas, bound=strategy_bound(module, entry, bare)), "with the defaults",
                     strategy_clause)


def strategy_bound(module, entry, bare):
    """The bar of a stretch from which every window a strategy reads lies in
    it: the first bar it can signal at (its windows filled), where
    ref_first_signal finds one (two thirds of its draws reach the earliest
    bar), run as the paragraph runs it (without a config where `bare`, else
    with a config dict: a strategy may take other defaults each way); None
    where its first signal depends on the input."""
    import ref_first_signal
    bars = [f[0] for f in ref_first_signal.earliest_over_draws(module, entry, bare=bare) if f is not None]
    if not bars:
        return None
    bar = min(bars)
    found = len(ref_first_signal.EARLIEST_DRAWS)
    return bar if 3 * bars.count(bar) >= 2 * found else None


# ---------------------------------------------------------------------------
# Reading the statement back.

PARAGRAPH = re.compile(r"^Flat prices and zero volumes(?:, (.*?))?\. (?=A |Every )(.*)$", re.M)
KIND_OF = {v: k for k, v in KIND_WORDS.items()}
KIND_SPLIT = re.compile(r"(?<=\.) (?=" + "|".join(re.escape(v) for v in KIND_WORDS.values()) + ")")


def parse(text):
    """(settings, [(kind, its sentence after the kind's words, without the
    full stop)]) of the paragraph in an entry; None where it has none."""
    found = PARAGRAPH.search(text)
    if not found:
        return None
    out = []
    for clause in KIND_SPLIT.split(found[2]):
        words = next(v for v in KIND_WORDS.values() if clause.startswith(v + " "))
        assert clause.endswith("."), clause
        out.append((KIND_OF[words], clause[len(words) + 1:-1]))
    return found[1], out
