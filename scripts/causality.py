"""The cut test: whether a function's value at bar i uses bars after i.

A call is made on whole inputs and again on the same inputs cut right after
bar i; the value at bar i must be the same. Shared by the reference
generator (which states, for each function and strategy that looks ahead,
that it does and why) and by tests/python/test_causality.py (which holds
every technical strategy to it and checks the generator's table against it).

Only NumPy, ref_common's element-wise functions and the module are needed;
the module is passed in, never imported here.
"""
import math

import numpy as np

from ref_common import c_sin  # the C library's sine, one value at a time

# The reason of a pattern function marked at a swing point, with the later
# bars that make the point a swing.
SWING_REASON = ("a pattern is marked at the first confirming bar after its last swing point, which may come "
                "before {later} that make that point a swing (the strategies signal only once it is known).")

# What looks ahead, as (kind, name) with kind "function" (a module function)
# or "strategy" (a technical strategy id), with the reason the reference
# gives for each. The cut test must find exactly these.
LOOKS_AHEAD = {
    ("strategy", "volume_profile_rsi"): "`volumeProfileBins`: one volume profile is built over the whole input, "
                                        "by design.",
    ("function", "ichimoku"): "`lagging_span` at bar i is the close of a later bar.",
    ("function", "ichimoku_cloud"): "`lagging_span` at bar i is the close of a later bar.",
    ("function", "chande_forecast_oscillator"): "one line is fitted over the whole input.",
    ("function", "find_peaks"): "a peak is listed at its own bar, which is a peak only once `lookaround` later "
                                "bars are seen.",
    ("function", "find_troughs"): "a trough is listed at its own bar, which is a trough only once `lookaround` "
                                  "later bars are seen.",
    **{("function", name): SWING_REASON.format(later="the `lookaround` later bars")
       for name in ("double_top", "double_bottom", "elliott_wave")},
    ("function", "head_and_shoulders"): SWING_REASON.format(later="the 2 later bars"),
    ("function", "cup_and_handle"): "a cup is marked at the first close above its handle, which may come before "
                                    "the bars that make its right rim the highest high of the `minDuration`/2 - 1 "
                                    "bars after its bottom (the strategies signal only once it is known).",
}

# Bars of every input shape: long enough for every strategy's defaults and
# bounds.
BARS = 200


def shapes(n=BARS, seed=1):
    """{name: closes} for the input shapes the cut test runs on: a random
    walk, a trend with noise, a sideways range with spikes, and a series
    with flat stretches (equal closes, where ties decide)."""
    rng = np.random.default_rng(seed)
    i = np.arange(n)
    walk = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    trend = 50.0 + 0.4 * i + 6.0 * c_sin(i / 5.0) + rng.normal(0.0, 1.0, n)
    sideways = 100.0 + 3.0 * c_sin(i / 3.0) + rng.normal(0.0, 0.5, n)
    spikes = rng.choice(n, n // 15, replace=False)
    sideways[spikes] += rng.choice([-12.0, 12.0], spikes.size)
    flat = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n) * (rng.random(n) < 0.35))
    return {"random walk": walk, "trend": trend, "sideways with spikes": sideways, "flat stretches": flat}


def path_bars(xs, ys):
    """Bars along a piecewise-linear path of closes through the knots (xs,
    ys), highs and lows 0.5 away."""
    closes = np.interp(np.arange(xs[-1] + 1), xs, ys)
    return {"closes": closes, "highs": closes + 0.5, "lows": closes - 0.5, "opens": closes}


def twice(xs, ys):
    """The knots of a path drawn twice, the second time from the bar after the
    first ends."""
    return list(xs) + [xs[-1] + 1 + x for x in xs], list(ys) * 2


# A cup with its bottom at bar 30 (a trough of 5 bars each side), its right
# rim at bar 31, a handle over bars 32 .. 44 and a close above the handle at
# bar 45; with minDuration 50 the right rim is the highest high of bars
# 31 .. 54, so the cup is known at bar 54.
CUP_PATH = ([0, 10, 30, 31, 32, 44, 45, 60], [100, 110, 80, 109, 105, 105, 108, 108])
CUP = path_bars(*CUP_PATH)
# Shoulders at bars 10 and 30 (high 110.5), the head at bar 20 (116.5), the
# neckline low 103.5 between them and a close of 102 below it at bar 31: the
# right shoulder is a peak (2 bars each side) once bar 32 is seen.
HEAD_AND_SHOULDERS_PATH = ([0, 10, 15, 20, 25, 30, 31, 40], [100, 110, 104, 116, 108, 110, 102, 95])

# Hand-made inputs on which the cut test shows a module function's look-ahead
# that the random shapes at its defaults need not: {function: (bars, the
# parameters called with by name, the others at their defaults)}. Each pattern
# is drawn twice, the second time from the bar after the first path ends: the
# function marks the second at its confirming bar, while the input cut after
# that bar holds the first mark alone, the second's swing points being still
# unknown. (Cut after the first mark, the answer is zeros alone, which the cut
# test takes for the short-input rule and does not judge.) Head and
# shoulders: marks at bars 31 and 72, the second right shoulder (bar 71) a
# peak once bar 73 is seen. Cup: marks at bars 45 and 106, the second cup
# known at bar 115.
FIXTURES = {
    "head_and_shoulders": (path_bars(*twice(*HEAD_AND_SHOULDERS_PATH)), {}),
    "cup_and_handle": (path_bars(*twice(*CUP_PATH)), {"min_duration": 50}),
}


def bars_of(closes, seed=1):
    """Full bars around the closes: opens, highs, lows, volumes, timestamps."""
    rng = np.random.default_rng(seed + 1)
    n = len(closes)
    opens = np.concatenate([[closes[0]], closes[:-1]]) + rng.normal(0.0, 0.3, n)
    highs = np.maximum(opens, closes) + rng.random(n) * 1.5
    lows = np.minimum(opens, closes) - rng.random(n) * 1.5
    volumes = 1000.0 + np.round(rng.random(n) * 900.0)
    return {"closes": closes, "opens": opens, "highs": highs, "lows": lows, "volumes": volumes,
            "timestamps": 60000.0 * np.arange(n)}


def cut(value, length, n):
    """`value` with every per-bar array of length n (also inside dicts and
    lists of them) cut to its first `length` entries."""
    if isinstance(value, np.ndarray) and value.ndim >= 1 and value.shape[0] == n:
        return value[:length]
    if isinstance(value, dict):
        return {k: cut(v, length, n) for k, v in value.items()}
    if isinstance(value, list) and len(value) == n:
        return value[:length]
    return value


def plain(value):
    """A value as nested tuples of floats (dicts as sorted (key, value) pairs,
    None as NaN: an object array's missing value)."""
    if isinstance(value, dict):
        return tuple((k, plain(v)) for k, v in sorted(value.items()))
    if isinstance(value, (list, tuple, np.ndarray)):
        return tuple(plain(v) for v in value)
    if isinstance(value, (bool, int, float, np.number)):
        return float(value)
    return math.nan if value is None else value


def at_bar(out, i, n):
    """What a function's answer says of bar i: the entry i of each per-bar
    array or list; for an array of bar positions (swing points), whether i is
    in it; None when the answer has no per-bar part."""
    if isinstance(out, dict):
        parts = tuple((k, at_bar(v, i, n)) for k, v in sorted(out.items()))
        return parts if any(v is not None for _, v in parts) else None
    if isinstance(out, np.ndarray) and out.ndim >= 1:
        if out.shape[0] == n:
            return plain(out[i])
        if out.ndim == 1 and np.issubdtype(out.dtype, np.integer):
            return bool(np.any(out == i))
        return None
    if isinstance(out, (list, tuple)) and len(out) == n:
        return plain(out[i])
    return None


def same(a, b):
    """Equality of two `plain` values, NaN equal to NaN."""
    if isinstance(a, tuple) and isinstance(b, tuple):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, float) and isinstance(b, float):
        return a == b or (math.isnan(a) and math.isnan(b))
    return a == b


def numbers(value):
    """The numbers of an answer, flattened."""
    value = plain(value)
    if isinstance(value, tuple):
        return [x for v in value for x in numbers(v)]
    return [value] if isinstance(value, float) else []


def says_nothing(value, zeros):
    """Whether an answer holds no number but NaN (and zero, with `zeros`):
    what a function answers for an input too short for it."""
    if isinstance(value, dict):
        return all(says_nothing(v, zeros) for v in value.values())
    if isinstance(value, np.ndarray) and value.dtype != object:
        values = value.astype(float)
        return bool(np.all(np.isnan(values) | ((values == 0.0) if zeros else False)))
    return all(v != v or (zeros and v == 0.0) for v in numbers(value))


def first_lookahead(call, args, n, bars, others=(), full=None):
    """The first bar i of `bars` whose value differs between `call(**args)`
    and the call on the arguments cut after bar i; None when none does.
    The length rule (an input too short to judge) is not a later value: a
    cut the call refuses or answers with NaN alone is skipped, and so is one
    it answers with zeros and NaN alone when it answers so for the same cut
    of each of `others` (the other inputs) too. Bars of which the answer says
    nothing are skipped."""
    if full is None:
        full = call(**args)
    arrays = all(isinstance(v, np.ndarray) and v.ndim == 1 and len(v) == n for v in args.values())
    flat = isinstance(full, np.ndarray) and full.ndim == 1 and len(full) == n and full.dtype != object
    for i in bars:
        whole = full[i] if flat else at_bar(full, i, n)
        if whole is None:
            continue
        try:
            part = call(**({k: v[:i + 1] for k, v in args.items()} if arrays else
                           {k: cut(v, i + 1, n) for k, v in args.items()}))
        except ValueError:
            continue
        if flat and isinstance(part, np.ndarray) and part.shape == (i + 1,):
            mine = part[i]
            if mine == whole or (mine != mine and whole != whole):
                continue
        else:
            mine = at_bar(part, i, i + 1)
            if mine is None or same(at_bar(full, i, n), mine):
                continue
        if says_nothing(part, zeros=False):
            continue
        if says_nothing(part, zeros=True) and all(too_short(call, other, i + 1, n) for other in others):
            continue
        return i
    return None


def too_short(call, args, length, n):
    """Whether the call on the arguments cut to `length` is refused or answers
    zeros and NaN alone."""
    try:
        return says_nothing(call(**{k: cut(v, length, n) for k, v in args.items()}), zeros=True)
    except ValueError:
        return True


def judged_bars(signals, n, start=1, around=1, every=20):
    """The bars a strategy's cut test looks at: every `every`-th bar, and
    every bar within `around` of a nonzero signal of the full run (where a
    look-ahead shows), from `start` on."""
    picked = set(range(start, n, every))
    for j in np.flatnonzero(np.asarray(signals)):
        picked.update(range(max(start, j - around), min(n, j + around + 1)))
    return sorted(picked)


_DEFAULTS = {}


def strategy_defaults(module, strategy_id):
    """The strategy's defaults document (params, optimization_bounds)."""
    if module not in _DEFAULTS:
        _DEFAULTS[module] = module.get_strategy_defaults()
    return _DEFAULTS[module][strategy_id]


def strategy_configs(module, strategy_id):
    """[(label, config)]: the defaults, then each optimisation bound's min
    and max, one key at a time."""
    entry = strategy_defaults(module, strategy_id)
    out = [("defaults", {})]
    for bound in entry["optimization_bounds"]:
        key = bound["param_name"]
        default = entry["params"].get(key)
        for end in ("min", "max"):
            value = bound[end]
            if isinstance(default, bool):
                value = bool(value)
            elif isinstance(default, int) or float(value).is_integer():
                value = int(value)
            out.append((f"{key}={value}", {key: value}))
    return out


def inputs(seed=1):
    """[(shape name, bars)] of every input shape."""
    return [(name, bars_of(closes, seed)) for name, closes in shapes(seed=seed).items()]


def second_closes(closes):
    """The pair strategies' second series (config key `secondCloses`): a
    series that moves with the closes, with noise of its own."""
    rng = np.random.default_rng(len(closes))
    return 0.8 * closes + 20.0 + rng.normal(0.0, 0.5, len(closes))


def strategy_lookahead(module, strategy_id, config, given):
    """The first look-ahead (shape, bar) of a strategy at a config over the
    inputs `given` (`inputs()`), or None: the first bar at which its signal
    on an input differs from its signal on the input cut after that bar.
    An input the strategy refuses whole is not judged. A pair strategy's
    second series is cut with the input."""
    pair = "secondCloses" in strategy_defaults(module, strategy_id)["params"]

    def call(**data):
        second = data.pop("secondCloses", None)
        return module.run_strategy(strategy_id, data, config if second is None else
                                   {**config, "secondCloses": second})

    if pair:
        given = [(shape, {**data, "secondCloses": second_closes(data["closes"])}) for shape, data in given]
    for shape, data in given:
        try:
            full = call(**data)
        except ValueError:
            continue
        n = len(data["closes"])
        others = [other for name, other in given if name != shape]
        bar = first_lookahead(call, data, n, judged_bars(full, n), others, full)
        if bar is not None:
            return shape, bar
    return None


# The blended strategies over filings and price bars (module functions
# `name(points, prices, config=None)`) whose indicator over the bars finds
# swing points, each known only some bars after it, with filing data that
# passes their filing test from the first bar on. Their cut test cuts the
# price bars (a list of bar records), the filings whole.
SWING_BLENDED = {
    # price to free cash flow 10: under the default threshold
    "value_momentum_pattern_strategy": {"market_cap": 1000, "operating_cash_flow": 150, "capital_expenditure": 50},
}

DAY_MS = 86_400_000


def price_records(data):
    """The bars of one input (`bars_of`, `path_bars`) as price records, one a
    day."""
    n = len(data["closes"])
    volumes = data.get("volumes", np.ones(n))
    return [{"time": float(i * DAY_MS), "open": float(o), "high": float(h), "low": float(lo), "close": float(c),
             "volume": float(v)}
            for i, (o, h, lo, c, v) in enumerate(zip(data["opens"], data["highs"], data["lows"], data["closes"],
                                                     volumes))]


def inverse_head_and_shoulders():
    """40 daily bars, closes 10.5, an inverse head and shoulders drawn twice,
    the second 20 bars after the first: troughs on the lows at bars 3, 8 (the
    head) and 13, the highs above the neckline (11) at bars 14 and 15. Each
    breakout is drawn at bar 14 (34), but its right shoulder is a swing (2
    bars each side) only once bar 15 (35) is seen. The bars cut after the
    second breakout's bar hold the first pattern whole: the cut test judges
    them (see FIXTURES)."""
    lows = np.full(40, 10.0)
    lows[[3, 8, 13, 23, 28, 33]] = [8.0, 6.0, 8.0] * 2
    highs = np.full(40, 11.0)
    highs[[14, 15, 34, 35]] = 13.0
    closes = np.full(40, 10.5)
    return {"closes": closes, "opens": closes, "highs": highs, "lows": lows}


def blended_lookahead(module, strategy_id, config=None):
    """The first look-ahead (input, bar) of a blended strategy of
    SWING_BLENDED, or None: the first bar at which its signal differs from
    its signal on the price bars cut after that bar, on every input shape
    and on `inverse_head_and_shoulders` ("fixture")."""
    filings = [{"symbol": "ACME", "date": 0, "filing_date": 0, "period": "Q1", "data": SWING_BLENDED[strategy_id]}]
    fn = getattr(module, strategy_id)

    def call(prices):
        return fn(filings, prices, config)

    given = [(shape, price_records(data)) for shape, data in inputs()]
    given.append(("fixture", price_records(inverse_head_and_shoulders())))
    for shape, prices in given:
        n = len(prices)
        full = call(prices)
        others = [{"prices": other} for name, other in given if name != shape and len(other) == n]
        bar = first_lookahead(call, {"prices": prices}, n, judged_bars(full, n), others, full)
        if bar is not None:
            return shape, bar
    return None


# The module functions are cut on the first two shapes only (random walk and
# trend), which keep the reference generator quick.
FUNCTION_SHAPES = 2


def shape_arguments(data):
    """{parameter name: value} for the per-bar parameters of the indicator
    functions, made from one shape's bars (`bars_of`)."""
    c, h, low = data["closes"], data["highs"], data["lows"]
    n = len(c)
    records = [{"time": float(t), "open": o, "high": hh, "low": ll, "close": cc, "volume": v}
               for t, o, hh, ll, cc, v in zip(data["timestamps"], data["opens"].tolist(), h.tolist(),
                                             low.tolist(), c.tolist(), data["volumes"].tolist())]
    return {
        **{name: c for name in ("values", "closes", "closings", "values1", "source")},
        "values2": c[::-1].copy(),
        "opens": data["opens"],
        "highs": h,
        "lows": low,
        "volumes": data["volumes"],
        "condition": (np.arange(n) % 3 == 0).astype(float),
        "bb": {"upper": c + 2.0, "middle": c, "lower": c - 2.0},
        "market_data": records,
    }


def function_lookahead(module, name, used, seed=1):
    """The first look-ahead (shape, bar) of a module function, or None: `used`
    is a valid call's arguments by parameter name (the reference generator's
    probe); each per-bar one of them is replaced by the same parameter made
    from each input shape, the others kept. A function with a fixture
    (FIXTURES) is then cut on it too ("fixture"): its bars and parameters,
    and None (the default) for the other parameters."""
    n_used = {len(v) for v in used.values() if isinstance(v, (np.ndarray, list)) and len(v) > 1}
    if not n_used:
        return None
    fn = getattr(module, name)

    def call(**given):
        return fn(*given.values())

    given = []
    for shape, data in inputs(seed)[:FUNCTION_SHAPES]:
        mine = shape_arguments(data)
        args = {}
        for p, v in used.items():
            per_bar = isinstance(v, (np.ndarray, list, dict)) and (p in mine or len(v) in n_used)
            args[p] = mine.get(p, data["closes"]) if per_bar else v
        given.append((shape, args))
    for shape, args in given:
        n = BARS  # every shape has BARS bars
        others = [other for other_shape, other in given if other_shape != shape]
        try:
            bar = first_lookahead(call, args, n, range(1, n), others)
        except (TypeError, ValueError):
            continue
        if bar is not None:
            return shape, bar
    if name in FIXTURES:
        bars, params = FIXTURES[name]
        n = len(bars["closes"])
        args = {p: bars.get(p, params.get(p)) for p in used}
        bar = first_lookahead(call, args, n, range(1, n))
        if bar is not None:
            return "fixture", bar
    return None


_FOUND = {}


def looking_ahead(module, probe):
    """The (kind, name) of the module functions and technical strategies
    whose value at bar i the cut test finds to use later bars (the keys of
    LOOKS_AHEAD). `probe(module, name)` gives a valid call's arguments by
    parameter name for a module function (None when it has none); a strategy
    is tried at its defaults. Found once per module: the reference generator
    and the tests ask the same question of the same build."""
    if module not in _FOUND:
        _FOUND[module] = find_looking_ahead(module, probe)
    return set(_FOUND[module])


def find_looking_ahead(module, probe):
    found = set()
    indicators = module.get_indicator_registry()["indicators"]
    for name in module.__all__:
        if name in indicators:
            used = probe(module, name)
            if used is not None and function_lookahead(module, name, used):
                found.add(("function", name))
    given = inputs()
    for strategy_id in sorted(module.get_strategy_registry()["strategies"]):
        if strategy_lookahead(module, strategy_id, {}, given):
            found.add(("strategy", strategy_id))
    return found


def lookahead_line(kind, name):
    """The reference's line for a function or strategy that looks ahead."""
    what = "signal" if kind == "strategy" else "value"
    return f"The {what} at bar i uses later bars: {LOOKS_AHEAD[(kind, name)]}"
