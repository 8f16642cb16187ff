"""What the reference says a function or a technical strategy gives on flat
prices and on zero volumes ("Flat prices and zero volumes, ...: a flat
series gives `level` 98.01980198019803 from bar 19 on; ...") holds on walks
of other seeds and at other levels; and what such inputs give where it is
degenerate (NaN, 0 or one number at every bar, no signal at any bar) or
depends on the walk before a flat stretch is said, measured here again."""
import math
import re

import numpy as np
import pytest

import velmora
from helpers import FLAT_LEVELS
from test_reference import DECLARATIONS, entry, strategy_entry
from test_reference import GENERATOR as G

import ref_flat as F  # noqa: E402  (scripts/ is on the path once the generator is loaded)
import ref_lengths as L  # noqa: E402

INDICATORS = [n for n in velmora.__all__ if n in velmora.get_indicator_registry()["indicators"]]
TECHNICAL = {e["id"]: e for e in DECLARATIONS["technical_strategies"]}
# Walks of other seeds than the generator's, and one more level.
SEEDS = (31, 32)
STRATEGY_SEEDS = (11, 12)
LEVELS = F.LEVELS + (50.0,)
# Walks of the generator's shapes, of other sizes, before a stretch: a swing
# over `bars` bars of `step` a bar, a trend of `rate` a bar.
SHAPE_SIZES = ({"bars": 3, "step": 0.15, "rate": 0.02}, {"bars": 9, "step": 0.05, "rate": 0.04})


def test_the_generator_tries_the_flat_levels_of_the_tests():
    assert F.FLAT_LEVELS == FLAT_LEVELS and F.LEVELS == F.STRETCH_LEVELS == FLAT_LEVELS
    assert len(set(FLAT_LEVELS)) == 69 and set(F.DECIMAL_LEVELS) <= set(FLAT_LEVELS)


# ---------------------------------------------------------------------------
# Every input the generator makes, made again in plain Python (a loop of
# sums and products of floats): the same bits, so that no vectorised
# transcendental function, whose last bits may differ between processors,
# reaches a statement.

def factors_twin(shape, flat_from, bars, step, rate):
    out = []
    for t in range(flat_from):
        if shape.startswith("a sharp swing"):
            k = t - flat_from + bars + 1
            out.append(1.0 if k <= 0 else 1.0 + step * k if shape.endswith("up") else 1.0 - step * k)
        else:
            out.append(1.0 if t == 0 else out[-1] * (1.0 + rate if shape == "a steady rise" else 1.0 - rate))
    return out


def shaped_twin(values, shape, flat_from, bars=F.SWING_BARS, step=F.SWING_STEP, rate=F.TREND_RATE):
    """The values multiplied bar by bar, before `flat_from`, by the shape's factors."""
    factors = factors_twin(shape, flat_from, bars, step, rate)
    return [v * factors[t] if t < flat_from else v * 1.0 for t, v in enumerate(values.tolist())]


def same_bits(a, b):
    return np.asarray(a, dtype=float).tobytes() == np.asarray(b, dtype=float).tobytes()


@pytest.mark.parametrize("shape", F.SHAPES)
@pytest.mark.parametrize("size", [{}] + list(SHAPE_SIZES))
def test_shaped_walks_are_built_from_sums_and_products(shape, size):
    args = indicator_walk("bollinger_bands", SEEDS[0])
    prices = F.price_params(args, F.BARS)
    got = F.shaped(args, prices, shape, F.FLAT_FROM, **size)
    assert prices and all(same_bits(got[p], shaped_twin(args[p], shape, F.FLAT_FROM, **size)) for p in prices)
    assert all(got[p] is args[p] for p in args if p not in prices)
    factors = factors_twin(shape, F.FLAT_FROM, **{**dict(bars=F.SWING_BARS, step=F.SWING_STEP,
                                                          rate=F.TREND_RATE), **size})
    assert min(factors) > 0.0 and factors[-1] != 1.0


def test_flat_inputs_are_copies_of_the_walk_and_the_level():
    args = indicator_walk("money_flow_index", SEEDS[0])
    n, flat_from = F.BARS, F.FLAT_FROM
    made = F.kinds(args, n)
    prices = F.price_params(args, n)
    for (level, got), want in zip(made["flat"], F.LEVELS):
        assert level == want and all(same_bits(got[p], [want] * n) for p in prices)
    for (level, got), want in zip(made["stretch"], F.STRETCH_LEVELS):
        assert all(same_bits(got[p], args[p].tolist()[:flat_from] + [want] * (n - flat_from)) for p in prices)
    volumes = args["volumes"].tolist()
    zeroed = {"zero": [0.0] * n, "zero0": [0.0] + volumes[1:],
              "zeroj": volumes[:F.ZERO_BAR] + [0.0] + volumes[F.ZERO_BAR + 1:],
              "zeros": volumes[:F.ZEROS_FROM] + [0.0] * (F.ZEROS_TO - F.ZEROS_FROM + 1) + volumes[F.ZEROS_TO + 1:]}
    for kind, want in zeroed.items():
        assert same_bits(made[kind][0][1]["volumes"], want), kind
    other = indicator_walk("money_flow_index", SEEDS[1])
    for got in F.joined(args, [other], flat_from, n):
        assert all(same_bits(got[p], other[p].tolist()[:flat_from] + args[p].tolist()[flat_from:]) for p in prices)
    for by in F.JOIN_SCALES:
        got = F.scaled(args, prices, by)
        assert all(same_bits(got[p], [v * by for v in args[p].tolist()]) for p in prices)


def test_strategy_flat_inputs_are_copies_of_the_walk_and_the_level():
    data = L.strategy_inputs(TECHNICAL["money_flow_index"], STRATEGY_SEEDS[0])
    n, flat_from = F.STRATEGY_BARS, F.STRATEGY_FLAT_FROM
    made = F.strategy_kinds(data, n)
    prices = [p for p in ("closes", "opens", "highs", "lows") if p in data]
    for (level, got), want in zip(made["stretch"], F.STRETCH_LEVELS):
        assert all(same_bits(got[p], data[p].tolist()[:flat_from] + [want] * (n - flat_from)) for p in prices)
    s, e = F.STRATEGY_ZEROS
    volumes = data["volumes"].tolist()
    assert same_bits(made["zeros"][0][1]["volumes"], volumes[:s] + [0.0] * (e - s + 1) + volumes[e + 1:])
    shaped = F.strategy_shaped([data, data])
    assert len(shaped) == len(F.SHAPES) * F.SHAPED
    for got, shape in zip(shaped, F.SHAPES):
        assert all(same_bits(got[p], shaped_twin(data[p], shape, flat_from)) for p in prices)


# The inputs of each kind, made here (as the reference's introduction says)
# from a walk's arguments.
PRICE_NAMES = ("opens", "highs", "lows", "closes", "closings", "values", "source", "prices", "values1", "values2")


def made_inputs(args, kind, n, levels=LEVELS, flat_from=F.FLAT_FROM, zeros=(F.ZEROS_FROM, F.ZEROS_TO)):
    """[(level or None, arguments)] of one kind; [] where the function reads
    no such series."""
    prices = [p for p, v in args.items() if p in PRICE_NAMES and isinstance(v, np.ndarray) and v.ndim == 1
              and v.dtype.kind == "f" and len(v) == n]
    if kind == "flat":
        return [(level, {**args, **{p: np.full(n, level) for p in prices}}) for level in levels] if prices else []
    if kind == "stretch":
        return [(level, {**args, **{p: np.r_[args[p][:flat_from], np.full(n - flat_from, level)] for p in prices}})
                for level in F.STRETCH_LEVELS] if prices else []
    if not (isinstance(args.get("volumes"), np.ndarray) and len(args["volumes"]) == n):
        return []
    volumes = np.array(args["volumes"], dtype=float)
    at = {"zero": slice(None), "zero0": 0, "zeroj": F.ZERO_BAR, "zeros": slice(zeros[0], zeros[1] + 1)}[kind]
    volumes[at] = 0.0
    return [(None, {**args, "volumes": volumes})]


ANCHORS = {"zero0": {"0": 0}, "zeroj": {"j": F.ZERO_BAR}, "zeros": {"s": F.ZEROS_FROM, "e": F.ZEROS_TO}}


def bar_of(name, anchors, n):
    """The bar "7", "j+13", "s", "e+2" or "end" stands for."""
    if name == "end":
        return n - 1
    anchor, _, off = name.partition("+")
    return (int(anchor) if anchor.isdigit() else anchors[anchor]) + int(off or 0)


def indicator_walk(name, seed):
    """The function's probe arguments on a walk of F.BARS bars of `seed`."""
    def probe():
        G.result_shape(velmora, name)
        return dict(G._PROBE["last"])
    return G.with_probe(G.varied_probe(seed, F.BARS), probe)


def call_of(name):
    return lambda args: getattr(velmora, name)(*args.values())


def numbers(result, n):
    """{key or None: float array} of a result's parts with one number per bar."""
    parts = result if isinstance(result, dict) else {None: result}
    return {k: np.asarray(v, dtype=float) for k, v in parts.items()
            if isinstance(v, np.ndarray) and v.ndim == 1 and len(v) == n and v.dtype.kind in "fiub"}


def tail_start(x, start=0):
    """The first bar (at `start` or later) from which every value equals the
    last one (NaN equal to NaN)."""
    last = x[-1]
    same = np.isnan(x) if math.isnan(last) else x == last
    k = len(x)
    while k > start and same[k - 1]:
        k -= 1
    return k


def word_holds(word, value, level):
    if word == "NaN":
        return math.isnan(value)
    if word == "the price":
        return value == level
    return value == float(word)


PART = re.compile(r"^((?:`\w+`(?:, | and ))*`\w+` )?(.*)$")


def split_parts(clause):
    """[(keys, what)] of a kind's sentence: the series (None: the whole
    result) and what they give."""
    out = []
    for part in clause.split("; "):
        keys, said = PART.match(part).groups()
        out.append((re.findall(r"`(\w+)`", keys) if keys else [None], said))
    return out
SETTLED = re.compile(r"^(NaN|0|the price|-?[\d.e+-]+) (at every bar|on the whole stretch|from bar (\d+)"
                     r"(?: of the stretch)? on)$")
# Where the bar differs between walks: a bound, or the bars seen.
SPREAD = re.compile(r"^(?:from bar (\d+) of the stretch on at the latest|from a bar of the stretch that depends "
                    r"on the walk before it) \(bars (\d+) to (\d+) on the walks tried\)$")
STRETCH_SETTLED = re.compile(r"^(NaN|0|the price|-?[\d.e+-]+) (from .*\))$")
AT_BARS = re.compile(r"^(NaN|0) (?:at bar ([\w+]+)|at bars ([\w+]+) to ([\w+]+)|from bar ([\w+]+) to the end)$")
SOME = re.compile(r"^(NaN|0) at some (?:other )?bars, depending on the values$")


def shaped_args(args, n, flat_from, sizes=SHAPE_SIZES):
    """The arguments with their prices shaped before the stretch, by each
    shape and size (made here, in plain Python)."""
    prices = [p for p, v in args.items() if p in PRICE_NAMES and isinstance(v, np.ndarray) and v.ndim == 1
              and v.dtype.kind == "f" and len(v) == n]
    return [{**args, **{p: np.array(shaped_twin(args[p], shape, flat_from, **size)) for p in prices}}
            for shape in F.SHAPES for size in sizes] if prices else []


def kind_inputs(name, kind, seeds=SEEDS, shaped=False):
    """[(walk's arguments, level, the kind's arguments)] on the test walks
    (with `shaped`, on the first one shaped too, of the test's sizes)."""
    out = []
    for seed in seeds:
        walks = [indicator_walk(name, seed)]
        if shaped and seed == seeds[0]:
            walks += shaped_args(walks[0], F.BARS, F.FLAT_FROM)
        for args in walks:
            out += [(args, level, given) for level, given in made_inputs(args, kind, F.BARS)]
    return out


def check_indicator_clause(name, kind, clause):
    """Each part of one kind's clause holds on the test walks."""
    call = call_of(name)
    inputs = kind_inputs(name, kind, shaped=kind == "stretch")
    assert inputs, (name, kind)
    results = [(numbers(call(a), F.BARS), level, numbers(call(g), F.BARS)) for a, level, g in inputs]
    for keys, said in split_parts(clause):
        for key in keys:
            check_indicator_part(name, kind, key, said, results)


def check_indicator_part(name, kind, key, said, results):
    """What one series gives on one kind, as said, on the results
    [(walk's result, level, result)]."""
    part = (key, said)
    settled = SETTLED.match(said)
    if settled:
        start = F.FLAT_FROM if kind == "stretch" else 0
        first = start + (int(settled[3]) if settled[3] else 0)
        for base, level, got in results:
            x = got[key]
            assert tail_start(x, start) == first, (name, kind, part, level, tail_start(x, start))
            assert word_holds(settled[1], x[-1], level), (name, kind, part, level, x[-1])
        return
    spread = STRETCH_SETTLED.match(said) if kind == "stretch" else None
    if spread:
        bound, a, b = SPREAD.match(spread[2]).groups()
        assert bound is None or int(a) <= int(b) <= int(bound), (name, part)
        start = F.FLAT_FROM
        for base, level, got in results:
            x = got[key]
            assert word_holds(spread[1], x[-1], level), (name, kind, part, level, x[-1])
            if bound is not None:
                # A bound: the series' first value on every walk, and no walk
                # here, of any shape, settles after it.
                assert first_value(base[key]) == int(bound), (name, part)
                assert tail_start(x, start) <= start + int(bound), (name, part, level, tail_start(x, start))
        # The bars seen on the walks tried (the generator's).
        tried = [tail_start(got[key], start) - start for got in generator_stretch_results(name)]
        assert (min(tried), max(tried)) == (int(a), int(b)), (name, part, min(tried), max(tried))
        return
    if said == F.DEPENDS:
        # Said of the walks tried: the generator's and these.
        call = call_of(name)
        tried = [(level, numbers(call(g), F.BARS)) for seed, _ in F.WALKS
                 for level, g in made_inputs(indicator_walk(name, seed), kind, F.BARS)]
        by_level = {}
        for level, got in tried + [(level, got) for _, level, got in results]:
            by_level.setdefault(level, []).append(got[key])
        assert any(not np.array_equal(a[-F.TAIL:], b[-F.TAIL:], equal_nan=True)
                   for xs in by_level.values() for a, b in zip(xs, xs[1:])), (name, part)
        return
    bars = AT_BARS.match(said)
    if bars:
        anchors = ANCHORS[kind]
        first = bars[2] or bars[3] or bars[5]
        last = bars[2] or bars[4] or "end"
        a, b = bar_of(first, anchors, F.BARS), bar_of(last, anchors, F.BARS)
        for base, _, got in results:
            x, y = base[key][a:b + 1], got[key][a:b + 1]
            if bars[1] == "NaN":
                assert np.isnan(y).all() and not np.isnan(x).any(), (name, kind, part)
            else:
                assert (y == 0.0).all() and (x != 0.0).all(), (name, kind, part)
        return
    assert SOME.match(said), (name, kind, part)


def first_value(x):
    at = np.flatnonzero(~np.isnan(x))
    return int(at[0]) if at.size else len(x)


def generator_stretch_results(name):
    """The results of the stretches after the generator's walks and its
    shaped walks, at every level."""
    call = call_of(name)
    walks = [indicator_walk(name, seed) for seed, _ in F.WALKS]
    walks += F.shaped_walks(walks, F.BARS)
    return [numbers(call(g), F.BARS) for args in walks for _, g in made_inputs(args, "stretch", F.BARS)]


def check_indicator(name, text):
    said = F.parse(text)
    if said is None:
        return
    for kind, clause in said[1]:
        check_indicator_clause(name, kind, clause)


def settled_here(results, key, start=0):
    """(bar, word) where every result's series settles at one bar on values
    one word names, measured here; None otherwise."""
    bars, values = set(), []
    for base, level, got in results:
        x = got[key]
        k = tail_start(x, start)
        if len(x) - k < F.TAIL:
            return None
        bars.add(k)
        values.append((x[-1], level))
    if len(bars) != 1:
        return None
    if all(math.isnan(v) for v, _ in values):
        word = "NaN"
    elif all(v == values[0][0] for v, _ in values):
        word = "0" if values[0][0] == 0.0 else repr(float(values[0][0]))
    elif all(v == level for v, level in values):
        word = "the price"
    else:
        return None
    return bars.pop() - start, word


def said_of(said, kind):
    """{(key, what)} of one kind's sentence ({kind: sentence})."""
    return {(key, what) for keys, what in split_parts(said.get(kind, "")) for key in keys} if kind in said else set()


def check_indicator_complete(name, text):
    """Every series a flat series (or every volume 0) leaves with one value
    from a bar on that the walk does not have, NaN, 0, the price or one
    number, is named so; every series whose values on a flat stretch differ
    between walks is said to depend on the walk before it; every series a
    zero volume turns NaN or 0 at some bar on every walk here is named on
    that kind."""
    said = dict(F.parse(text)[1]) if F.parse(text) else {}
    call = call_of(name)
    for kind in ("flat", "zero"):
        inputs = kind_inputs(name, kind)
        if not inputs:
            continue
        results = [(numbers(call(a), F.BARS), level, numbers(call(g), F.BARS)) for a, level, g in inputs]
        for key in results[0][0]:
            found = settled_here(results, key)
            if found is None or (kind == "zero" and found[0] != 0):
                continue
            own = settled_here([(b, lv, b) for b, lv, _ in results], key)
            if own == found:
                continue
            where = "at every bar" if found[0] == 0 else f"from bar {found[0]} on"
            assert (key, f"{found[1]} {where}") in said_of(said, kind), (name, kind, key, found)
    for kind in ("zero0", "zeroj", "zeros"):
        for seeds in (SEEDS, [seed for seed, _ in F.WALKS]):
            inputs = kind_inputs(name, kind, seeds)
            if not inputs:
                break
            results = [(numbers(call(a), F.BARS), numbers(call(g), F.BARS)) for a, _, g in inputs]
            for key in results[0][0]:
                for what, turned in (("NaN", lambda x, y: np.isnan(y) & ~np.isnan(x)),
                                     ("0", lambda x, y: (y == 0.0) & (x != 0.0))):
                    every = np.logical_and.reduce([turned(base[key], got[key]) for base, got in results])
                    if seeds == SEEDS:
                        # Turned on every walk here: said of the key.
                        if every.any():
                            assert any(k == key and w.startswith(what + " ") for k, w in said_of(said, kind)), \
                                (name, kind, key, what)
                        continue
                    # Turned on every walk the generator tried: within a run said.
                    stated = np.zeros(F.BARS, dtype=bool)
                    for k, w in said_of(said, kind):
                        bars = AT_BARS.match(w)
                        if k == key and bars and bars[1] == what:
                            first, last = bars[2] or bars[3] or bars[5], bars[2] or bars[4] or "end"
                            stated[bar_of(first, ANCHORS[kind], F.BARS):bar_of(last, ANCHORS[kind], F.BARS) + 1] = True
                    assert not (every & ~stated).any(), (name, kind, key, what, np.flatnonzero(every & ~stated))
    inputs = kind_inputs(name, "stretch")
    if not inputs:
        return
    results = [(numbers(call(a), F.BARS), level, numbers(call(g), F.BARS)) for a, level, g in inputs]
    for key in results[0][0]:
        by_level = {}
        for _, level, got in results:
            by_level.setdefault(level, []).append(got[key][-F.TAIL:])
        if any(not np.array_equal(a, b, equal_nan=True) for xs in by_level.values() for a, b in zip(xs, xs[1:])):
            assert (key, F.DEPENDS) in said_of(said, "stretch"), (name, key)


@pytest.mark.parametrize("name", INDICATORS)
def test_indicator_flat_statements(name):
    try:
        indicator_walk(name, SEEDS[0])
    except (TypeError, ValueError):
        pytest.skip("no probe call")
    check_indicator(name, entry(name))
    check_indicator_complete(name, entry(name))


# ---------------------------------------------------------------------------
# Technical strategies.

def made_strategy_inputs(data, kind, levels=LEVELS):
    """[(level or None, input)] of one kind made from a strategy's input."""
    n = len(data["closes"])
    prices = [p for p in ("closes", "opens", "highs", "lows") if p in data]
    if kind in ("flat", "stretch"):
        made = made_inputs({p: data[p] for p in prices}, kind, n, levels, F.STRATEGY_FLAT_FROM)
        return [(level, {**data, **given}) for level, given in made]
    if "volumes" not in data or kind not in ("zero", "zeros"):
        return []
    return made_inputs(data, kind, n, zeros=F.STRATEGY_ZEROS)


def strategy_runs(strategy_id, kind, seeds=STRATEGY_SEEDS, shaped=None, levels=LEVELS):
    """[(walk's signals, level, the kind's signals)] on walks of `seeds`; with
    `shaped` ("test": of the test's sizes, "generator": the generator's
    shaped walks), on shaped walks too."""
    e = TECHNICAL[strategy_id]

    def run(data):
        return velmora.run_strategy(strategy_id, data, G.pair_config(e, data) or None)
    datas = [L.strategy_inputs(e, seed) for seed in seeds]
    if shaped == "test":
        datas += shaped_args(datas[0], F.STRATEGY_BARS, F.STRATEGY_FLAT_FROM)
    elif shaped == "generator":
        datas += F.strategy_shaped(datas)
    out = []
    for data in datas:
        base = run(data)
        out += [(base, level, run(given)) for level, given in made_strategy_inputs(data, kind, levels)]
    return out


def first_signal_line_bar(strategy_id):
    """The bar the entry's "First signal" line says the strategy can start to
    signal at (its windows filled), or None: for a strategy with two default
    sets, the line of a run without a config, as its flat paragraph runs it."""
    m = re.search(r"^First signal: with the defaults(?: of a run without a config)?, bar (\d+) at the earliest .*; no "
                  r"input tried signals before it", strategy_entry(strategy_id), re.M)
    return int(m[1]) if m else None


SIGNALS = {"no signal": 0, "a buy at every bar": 1, "a sell at every bar": -1}
STRETCH = re.compile(r"^(signals on its first bars that depend on the walk before it, then )?(no signal|a buy at "
                     r"every bar|a sell at every bar) (?:on the whole stretch|from bar (\d+) of the stretch on)"
                     r" \(on the walks tried\)$")
STRETCH_SPREAD = re.compile(r"^(signals on its first bars that depend on the walk before it, then )?(no signal|a "
                            r"buy at every bar|a sell at every bar) (from .*\))$")


def differ(runs, start):
    """Whether two walks at one level give other signals from `start` on."""
    by_level = {}
    for _, level, got in runs:
        by_level.setdefault(level, []).append(got[start:])
    return any(not np.array_equal(a, b) for xs in by_level.values() for a, b in zip(xs, xs[1:]))


def check_strategy_clause(strategy_id, kind, clause):
    runs = strategy_runs(strategy_id, kind, shaped="test" if kind == "stretch" else None)
    assert runs, (strategy_id, kind)
    start = F.STRATEGY_FLAT_FROM if kind == "stretch" else 0
    if kind == "zeros":
        m = re.match(r"^no signal at bars (s(?:\+(\d+))?) to e$", clause)
        assert m, clause
        s, e = F.STRATEGY_ZEROS
        for _, _, got in runs:
            assert not got[s + int(m[2] or 0):e + 1].any(), (strategy_id, clause)
        return
    if clause == "no signal at any bar":
        for _, level, got in runs:
            assert not got.any(), (strategy_id, kind, level)
        return
    if kind == "flat" and clause.startswith(F.BY_LEVEL):
        check_level_dependence(strategy_id, clause, runs)
        return
    m = re.match(r"^(no signal|a buy at every bar|a sell at every bar) (?:on the whole stretch|from bar (\d+)"
                 r"(?: of the stretch)? on)$", clause)
    if m:
        first = start + int(m[2] or 0)
        for _, level, got in runs:
            assert tail_start(got.astype(float), start) == first and got[-1] == SIGNALS[m[1]], (strategy_id, clause)
        return
    # Said of the walks tried (the generator's); on these walks the
    # stretch ends on the same signal.
    tried = strategy_runs(strategy_id, kind, F.STRATEGY_SEEDS, shaped="generator")
    stretch = STRETCH.match(clause)
    if stretch:
        signal = SIGNALS[stretch[2]]
        first = start + int(stretch[3] or 0)
        starts = [tail_start(got.astype(float), start) for _, _, got in tried]
        assert all(got[-1] == signal for _, _, got in tried + runs), (strategy_id, clause)
        assert set(starts) == {first}, (strategy_id, clause, starts)
        assert bool(stretch[1]) == differ(tried, start), (strategy_id, clause)
        return
    spread = STRETCH_SPREAD.match(clause)
    if spread:
        signal = SIGNALS[spread[2]]
        bound, a, b = SPREAD.match(spread[3]).groups()
        assert bound is None or int(a) <= int(b) <= int(bound), (strategy_id, clause)
        if bound is not None:
            # A bound: the bar the strategy can start to signal at, and no
            # walk here, of any shape, settles after it.
            assert int(bound) == first_signal_line_bar(strategy_id), (strategy_id, clause)
            for _, level, got in runs:
                assert got[-1] == signal and tail_start(got.astype(float), start) <= start + int(bound), \
                    (strategy_id, clause, level, tail_start(got.astype(float), start) - start)
        tried = strategy_runs(strategy_id, kind, F.STRATEGY_SEEDS, shaped="generator")
        starts = [tail_start(got.astype(float), start) - start for _, _, got in tried]
        assert all(got[-1] == signal for _, _, got in tried), (strategy_id, clause)
        assert (min(starts), max(starts)) == (int(a), int(b)), (strategy_id, clause, min(starts), max(starts))
        assert bool(spread[1]) == differ(tried, start), (strategy_id, clause)
        return
    assert clause == F.ALL_ALONG, clause
    assert differ(tried, start) and any(got[-F.TAIL:].any() for _, _, got in tried), (strategy_id, clause)


BY_SIDES = re.compile(r"^(no signal|a buy at every bar|a sell at every bar) from bar (\d+) on at levels (\S+) to "
                      r"(\S+)$")
ONE_BAR = re.compile(r"^(a buy|a sell) at one bar alone, bar (\d+) to bar (\d+) over the levels and walks tried$")


def check_level_dependence(strategy_id, clause, runs):
    """A flat series whose signals depend on its level: some walk gives other
    signals at other levels; each level's signals are those of the span it
    lies in, or a single signal whose bars the generator's walks span."""
    assert F.varies_with_level(runs, len(LEVELS)), (strategy_id, clause)
    detail = clause[len(F.BY_LEVEL):]
    if not detail:
        return
    assert detail.startswith(": "), clause
    one = ONE_BAR.match(detail[2:])
    if one:
        sign = 1 if one[1] == "a buy" else -1
        for _, level, got in runs:
            bars = np.flatnonzero(got)
            assert len(bars) == 1 and got[bars[0]] == sign, (strategy_id, level)
        tried = strategy_runs(strategy_id, "flat", F.STRATEGY_SEEDS, levels=F.LEVELS)
        bars = [int(np.flatnonzero(got)[0]) for _, _, got in tried]
        assert (min(bars), max(bars)) == (int(one[2]), int(one[3])), (strategy_id, min(bars), max(bars))
        return
    spans = [BY_SIDES.match(part) for part in detail[2:].split("; ")]
    assert all(spans), clause
    for _, level, got in runs:
        span = [m for m in spans if float(m[3]) <= level <= float(m[4])]
        assert len(span) == 1, (strategy_id, level)
        expected = np.where(np.arange(len(got)) >= int(span[0][2]), SIGNALS[span[0][1]], 0)
        assert np.array_equal(got, expected), (strategy_id, level)


def check_strategy(strategy_id, text):
    said = F.parse(text)
    if said is None:
        return
    for kind, clause in said[1]:
        check_strategy_clause(strategy_id, kind, clause)


def check_strategy_complete(strategy_id, text):
    """A strategy that gives no signal at any bar on a flat series, or with
    every volume 0, where the walk gives signals, says so; one whose signals
    on a flat stretch differ between walks says they depend on the walk."""
    said = dict(F.parse(text)[1]) if F.parse(text) else {}
    for kind in ("flat", "zero"):
        runs = strategy_runs(strategy_id, kind)
        if runs and all(base.any() and not got.any() for base, _, got in runs):
            assert said.get(kind) == "no signal at any bar", (strategy_id, kind)
    if differ(strategy_runs(strategy_id, "stretch", F.STRATEGY_SEEDS), F.STRATEGY_FLAT_FROM):
        assert "depend on the walk before it" in said.get("stretch", ""), strategy_id
    if F.varies_with_level(strategy_runs(strategy_id, "flat"), len(LEVELS)):
        assert said.get("flat", "").startswith(F.BY_LEVEL), strategy_id


@pytest.mark.parametrize("strategy_id", sorted(TECHNICAL))
def test_strategy_flat_statements(strategy_id):
    check_strategy(strategy_id, strategy_entry(strategy_id))
    check_strategy_complete(strategy_id, strategy_entry(strategy_id))


# ---------------------------------------------------------------------------
# Hand-checked statements, and planted ones that must fail.

@pytest.mark.parametrize("name, said", [
    ("money_flow_index", "Every volume 0 gives 0 at every bar."),
    ("money_flow_index", "A flat series gives 100.0 at every bar."),
    ("money_flow_index", "A volume of 0 at bar 0 alone gives 0 at bar 0; 0 at some other bars, depending on the "
                         "values."),
    ("tarsel_momentum_oscillator", "`duration` and `price_move` 0 from bar 19 on; `level` 98.01980198019803 from "
                                   "bar 19 on;"),
    ("ichimoku", "A flat series gives `kijun` the price from bar 25 on; `tenkan` the price from bar 8 on."),
    ("stochastic_oscillator", "A flat series gives `d` and `k` NaN at every bar."),
    ("obv", "A flat stretch after a walk gives values that depend on the walk before it, to the end of the stretch."),
])
def test_hand_checked_flat_statements(name, said):
    assert said in entry(name)


@pytest.mark.parametrize("strategy_id, said", [
    ("volume_weighted_average_price", "Every volume 0 gives no signal at any bar."),
    ("opening_range_breakout", "A flat series gives a sell at every bar from bar 10 on."),
])
def test_hand_checked_strategy_flat_statements(strategy_id, said):
    assert said in strategy_entry(strategy_id)


def test_volume_weighted_average_price_strategy_is_silent_without_volume():
    data = L.strategy_inputs(TECHNICAL["volume_weighted_average_price"], 1)
    assert velmora.run_strategy("volume_weighted_average_price", data).any()
    assert not velmora.run_strategy("volume_weighted_average_price", {**data, "volumes": np.zeros(400)}).any()


def test_flat_tarsel_momentum_level():
    flat = np.full(100, 5.0)
    got = velmora.tarsel_momentum_oscillator(flat, flat, flat)
    assert np.isnan(got["level"][:19]).all() and (got["level"][19:] == 100.0 - 2.0 * 100.0 / 101.0).all()


PLANTED = [
    # A degenerate value said as the general rule's.
    ("money_flow_index", "Flat prices and zero volumes, with the defaults. A flat series gives 100.0 at every bar. "
                         "Every volume 0 gives 100.0 at every bar."),
    # The zero-volume sentence left out.
    ("money_flow_index", "Flat prices and zero volumes, with the defaults. A flat series gives 100.0 at every bar."),
    # A series said to settle on one value where it carries the walk before the stretch.
    ("obv", "Flat prices and zero volumes. A flat series gives 0 at every bar. A flat stretch after a walk gives 0 "
            "on the whole stretch. Every volume 0 gives 0 at every bar."),
    # A bar off by one.
    ("tarsel_momentum_oscillator", "Flat prices and zero volumes, with the defaults. A flat series gives `duration` "
                                   "and `price_move` 0 from bar 19 on; `level` 98.01980198019803 from bar 20 on."),
    # A series left out of a group.
    ("stochastic_oscillator", "Flat prices and zero volumes, with the defaults. A flat series gives `d` NaN at every "
                              "bar."),
]


@pytest.mark.parametrize("name, planted", PLANTED)
def test_a_planted_flat_statement_fails(name, planted):
    with pytest.raises(AssertionError):
        check_indicator(name, planted)
        check_indicator_complete(name, planted)


STRATEGY_PLANTED = [
    ("volume_weighted_average_price", "Flat prices and zero volumes, with the defaults. A flat series gives no "
                                      "signal at any bar."),
    ("donchian_breakout", "Flat prices and zero volumes, with the defaults. A flat series gives no signal at any "
                          "bar. A flat stretch after a walk gives no signal on the whole stretch (on the walks "
                          "tried)."),
    ("opening_range_breakout", "Flat prices and zero volumes, with the defaults. A flat series gives a buy at every "
                               "bar from bar 10 on."),
    # A bound before the bar its windows fill (its first signal, bar 14).
    ("stochastic", "Flat prices and zero volumes, with the defaults. A flat stretch after a walk gives signals on its "
                   "first bars that depend on the walk before it, then no signal from bar 9 of the stretch on at the "
                   "latest (bars 0 to 9 on the walks tried)."),
    # A bound that walks tried pass (its first signal is bar 42; it reads a
    # running average, not only windows).
    ("adx", "Flat prices and zero volumes, with the defaults. A flat stretch after a walk gives signals on its first "
            "bars that depend on the walk before it, then no signal from bar 42 of the stretch on at the latest (bars "
            "0 to 55 on the walks tried)."),
    # The last bar seen said as a bound.
    ("adx", "Flat prices and zero volumes, with the defaults. A flat stretch after a walk gives signals on its first "
            "bars that depend on the walk before it, then no signal from bar 55 of the stretch on at the latest (bars "
            "0 to 55 on the walks tried)."),
    # A level's price read as no signal; the sides of the level swapped; a
    # bar range cut short; a strategy whose signals do not move with the
    # level said to.
    ("fibonacci_retracement", "Flat prices and zero volumes, with the defaults. A flat series gives no signal at "
                              "any bar."),
    ("fibonacci_retracement", "Flat prices and zero volumes, with the defaults. A flat series gives signals that "
                              "depend on its level: a buy at every bar from bar 50 on at levels 0.01 to 0.599484; a "
                              "sell at every bar from bar 50 on at levels 0.7 to 100000.0."),
    ("force_index", "Flat prices and zero volumes, with the defaults. A flat series gives signals that depend on its "
                    "level: a sell at one bar alone, bar 61 to bar 150 over the levels and walks tried."),
    ("keltner_volatility_breakout", "Flat prices and zero volumes, with the defaults. A flat series gives signals "
                                    "that depend on its level."),
]


@pytest.mark.parametrize("strategy_id, planted", STRATEGY_PLANTED)
def test_a_planted_strategy_flat_statement_fails(strategy_id, planted):
    with pytest.raises(AssertionError):
        check_strategy(strategy_id, planted)
        check_strategy_complete(strategy_id, planted)


def paragraph(text):
    return next(line for line in text.splitlines() if line.startswith("Flat prices and zero volumes"))


@pytest.mark.parametrize("name, left_out", [
    ("money_flow_index", "0 at bar 0; "),
    ("money_flow_index", "0 at bars s+13 to e; "),
    ("money_flow_index", "Every volume 0 gives 0 at every bar. "),
    ("tarsel_momentum_oscillator", "; `level` 98.01980198019803 from bar 19 on"),
    ("tarsel_momentum_oscillator", "`combined`, "),
    ("ichimoku", "; `tenkan` the price from bar 8 on"),
])
def test_a_part_left_out_of_the_entry_fails(name, left_out):
    """The entry's own paragraph with one part taken out fails the check:
    each part is measured again as one that must be said."""
    said = paragraph(entry(name))
    assert left_out in said
    planted = said.replace(left_out, "", 1)
    check_indicator(name, said)
    check_indicator_complete(name, said)
    with pytest.raises(AssertionError):
        check_indicator(name, planted)
        check_indicator_complete(name, planted)
