"""Technical strategies: what each config key changes, the series read, and
the signals given at the defaults, found by running the strategy (used by
gen_reference.py).

    key_changes(module, entry) -> {config key: text}
    reads_text(module, entry) -> "Reads: ..." text
    defaults_signals_text(module, entry) -> text
    intro_text() -> the paragraph naming the inputs of these statements

A run that gives no signal says nothing of a key or a series, so every
statement here comes from runs that signal, the strategy's cases: its
defaults and settings drawn inside its optimisation bounds, on a set of
inputs (the bundled sample bars, random walks at several price and volume
levels, a trend then a range, calm ranges broken by bursts, and shapes drawn
to hold the chart patterns), each input also cut right after the first
signal. A key is given other values inside its accepted range on each case;
a series is replaced by others of the same length. Where no case exists,
the entry says so instead of concluding.

Only NumPy and the module are needed; the module is passed in.
"""
import functools
import itertools
import math
from pathlib import Path

import numpy as np

import ref_common  # the accepted range of each key
from ref_common import c_exp, c_sin

ROOT = Path(__file__).resolve().parent.parent
SAMPLE = ROOT / "examples" / "data" / "sample_ohlcv.csv"
SAMPLE_NAME = "examples/data/sample_ohlcv.csv"

# The fixed random walk of the defaults line; the pair strategies' second
# closes come from a second walk of the same length.
WALK_BARS = 2000
WALK_SEED = 52
SECOND_SEED = 53
STEP = 0.02  # standard deviation of a bar's log return
# The walks a strategy silent at its defaults on both inputs is run on again.
MORE_WALKS = range(1, 21)


# ---------------------------------------------------------------------------
# Inputs.

@functools.lru_cache(maxsize=None)
def sample_bars():
    """The bundled sample bars, as run_strategy's input (one dict, shared:
    not to be changed)."""
    bars = np.genfromtxt(SAMPLE, delimiter=",", names=True)
    return {"closes": bars["close"], "opens": bars["open"], "highs": bars["high"], "lows": bars["low"],
            "volumes": bars["volume"]}


@functools.lru_cache(maxsize=64)
def walk_bars(n, seed, step=STEP, level=100.0, volume=13.0):
    """Bars of a random walk from NumPy's default_rng(seed): closes `level`
    x exp of the running sum of normal log returns (standard deviation
    `step`); each open the previous close moved by a normal log return of
    step / 4 (bar 0: `level`); highs and lows beyond the open and the close
    by a uniform 0 to step / 2 of them; volumes lognormal around
    e^`volume`, rounded when above 100. (One dict per arguments, shared:
    not to be changed.)"""
    rng = np.random.default_rng(seed)
    closes = level * c_exp(np.cumsum(rng.normal(0.0, step, n)))
    opens = np.concatenate([[level], closes[:-1]]) * c_exp(rng.normal(0.0, step / 4, n))
    highs = np.maximum(opens, closes) * (1.0 + rng.uniform(0.0, step / 2, n))
    lows = np.minimum(opens, closes) * (1.0 - rng.uniform(0.0, step / 2, n))
    volumes = rng.lognormal(volume, 0.4, n)
    return {"closes": closes, "opens": opens, "highs": highs, "lows": lows,
            "volumes": np.round(volumes) if volume > math.log(100.0) else volumes}


def calm_and_bursts(n, seed, calm=30):
    """A random walk whose steps alternate between stretches of `calm` bars
    of 0.1 % and of 2 %: tight ranges, each broken by a burst."""
    rng = np.random.default_rng(seed)
    step = np.where((np.arange(n) // calm) % 2 == 0, 0.001, STEP)
    closes = 100.0 * c_exp(np.cumsum(rng.normal(0.0, 1.0, n) * step))
    opens = np.concatenate([[100.0], closes[:-1]])
    highs = np.maximum(opens, closes) * (1.0 + rng.uniform(0.0, 1.0, n) * step / 2)
    lows = np.minimum(opens, closes) * (1.0 - rng.uniform(0.0, 1.0, n) * step / 2)
    return {"closes": closes, "opens": opens, "highs": highs, "lows": lows,
            "volumes": np.round(rng.lognormal(13.0, 0.4, n))}


def spiked(bars, seed, every=40):
    """The bars with one bar in about `every` lifted to 4 times its price or
    dropped to a quarter of it."""
    rng = np.random.default_rng(seed)
    n = len(bars["closes"])
    at = np.arange(every // 2, n, every) + rng.integers(0, every // 2, len(range(every // 2, n, every)))
    factor = np.ones(n)
    factor[at[at < n]] = rng.choice([4.0, 0.25], (at < n).sum())
    out = {k: v * factor for k, v in bars.items() if k != "volumes"}
    out["highs"] = np.maximum(out["highs"], bars["highs"])
    out["lows"] = np.minimum(out["lows"], bars["lows"])
    return {**out, "volumes": bars["volumes"]}


def shape_bars(closes, spread=0.004):
    """Bars around drawn closes: each open 30 % of the bar's move back from
    its close, highs and lows `spread` beyond them (a smooth top stays a
    single swing high)."""
    closes = np.asarray(closes, dtype=float)
    opens = closes - 0.3 * np.diff(closes, prepend=closes[0])
    return {"closes": closes, "opens": opens, "highs": np.maximum(opens, closes) * (1.0 + spread),
            "lows": np.minimum(opens, closes) * (1.0 - spread),
            "volumes": 1000.0 + 500.0 * np.abs(c_sin(np.arange(len(closes)) / 4.0))}


def swings(envelope, seed, cycle=16, bars=160, after=40):
    """Swings of `cycle` bars whose height follows envelope(u) (u from 0 to
    1 over `bars` bars), then a break up for `after` bars and the same
    swings again, broken down."""
    rng = np.random.default_rng(seed)
    t = np.arange(bars)
    legs = []
    for direction in (1.0, -1.0):
        body = 100.0 + envelope(t / bars) * c_sin(2.0 * np.pi * t / cycle) + rng.normal(0.0, 0.05, bars)
        tail = body[-1] + direction * 0.6 * np.arange(1, after + 1)
        leg = np.concatenate([body, tail])
        legs.append(leg if not legs else leg - leg[0] + legs[-1][-1])
    return shape_bars(np.concatenate(legs))


ENVELOPES = {
    "widening swings": lambda u: 2.0 + 10.0 * u,
    "diamond swings": lambda u: 2.0 + 10.0 * (1.0 - np.abs(2.0 * u - 1.0)),
    "narrowing swings": lambda u: 12.0 - 10.0 * u,
}

# Five waves up: wave 2 gives back 0.618 of wave 1, wave 3 is twice wave 1,
# wave 4 gives back 0.382 of wave 3, with `leg` bars between turns.
IMPULSE = [100.0, 110.0, 103.82, 123.82, 116.18, 130.0]


def impulses(seed, leg=8):
    """Five-wave impulses up then down, with a little noise, drawn twice."""
    rng = np.random.default_rng(seed)
    up = np.interp(np.arange(5 * leg + 1), np.arange(6) * leg, IMPULSE)
    down = 2 * up[-1] - up
    path = np.concatenate([up, up[-1] + (down - down[0])[1:]])
    path = np.concatenate([path, path[-1] - path[0] + path[1:]])
    return shape_bars(path + rng.normal(0.0, 0.02, len(path)), spread=0.002)


def trend_bars(n, seed):
    """A rising trend with a 5-bar wave and noise, then a sideways range
    with spikes."""
    rng = np.random.default_rng(seed)
    i = np.arange(n)
    trend = 50.0 + 0.4 * i + 6.0 * c_sin(i / 5.0) + rng.normal(0.0, 1.0, n)
    sideways = trend[-1] + 3.0 * c_sin(i / 3.0) + rng.normal(0.0, 0.5, n)
    spikes = rng.choice(n, n // 15, replace=False)
    sideways[spikes] += rng.choice([-12.0, 12.0], spikes.size)
    closes = np.concatenate([trend, sideways])
    opens = np.concatenate([[closes[0]], closes[:-1]]) + rng.normal(0.0, 0.3, 2 * n)
    return {"closes": closes, "opens": opens, "highs": np.maximum(opens, closes) + rng.uniform(0.0, 1.5, 2 * n),
            "lows": np.minimum(opens, closes) - rng.uniform(0.0, 1.5, 2 * n),
            "volumes": np.round(rng.lognormal(13.0, 0.4, 2 * n))}


@functools.lru_cache(maxsize=None)
def measuring_inputs(seed=0, n=600):
    """((name, bars), ...): the inputs the cases are looked for on. `seed`
    varies every random part and the sample bars are reversed for a seed
    other than 0 (the tests take other seeds and lengths than the
    reference)."""
    sample = sample_bars() if seed == 0 else reversed_bars(sample_bars())
    out = [("sample bars", sample), ("random walk", walk_bars(n, seed + 1)),
           ("another random walk", walk_bars(n, seed + 2)), ("trend then range", trend_bars(n // 2, seed + 3)),
           ("calm and bursts", calm_and_bursts(n, seed + 4)),
           ("random walk near 1 with volumes near 1", walk_bars(n, seed + 5, level=1.0, volume=0.0)),
           ("random walk near 10 with volumes near 1", walk_bars(n, seed + 10, level=10.0, volume=0.0)),
           ("random walk near 5,000", walk_bars(n, seed + 6, level=5000.0)),
           ("random walk with spikes", spiked(walk_bars(n, seed + 7), seed + 7)),
           ("five-wave impulses", impulses(seed + 8, leg=8 + seed % 3))]
    out += [(name, swings(envelope, seed + 9, cycle=16 - seed % 3)) for name, envelope in ENVELOPES.items()]
    out.append(("slow narrowing swings", swings(ENVELOPES["narrowing swings"], seed + 12, cycle=32 + seed % 5,
                                                bars=320)))
    return tuple(out)


def reversed_bars(bars):
    """The bars in reverse order."""
    return {k: v[::-1].copy() for k, v in bars.items()}


def second_closes(closes, seed):
    """A pair strategy's second closes: the closes times a slowly wandering
    ratio (an AR(1) of its log, mean 0), so the pair's spread reverts."""
    rng = np.random.default_rng(seed)
    ratio = np.zeros(len(closes))
    for i in range(1, len(closes)):
        ratio[i] = 0.9 * ratio[i - 1] + rng.normal(0.0, 0.01)
    return (np.asarray(closes) * c_exp(ratio)).tolist()


# ---------------------------------------------------------------------------
# Runs.

def is_pair(entry):
    return any(r["key"] == "secondCloses" for r in entry["fields"])


def run(module, entry, data, config):
    """The strategy's signals on `data` (its series) under `config`; None when
    the run is refused (a value the input is too short for, say)."""
    try:
        return module.run_strategy(entry["id"], {k: data[k] for k in entry["reads"]}, config)
    except ValueError:
        return None


def with_pair(entry, data, config, seed=0):
    """The config with the pair's second closes beside it (made from the
    input's closes) when the strategy is a pair strategy and none is given."""
    if is_pair(entry) and "secondCloses" not in config:
        return {**config, "secondCloses": second_closes(data["closes"], seed + len(data["closes"]))}
    return config


def counts(signals):
    return int(np.count_nonzero(signals == 1)), int(np.count_nonzero(signals == -1))


_DEFAULTS = {}


def published(module, strategy_id):
    """The strategy's defaults document (params, optimization_bounds)."""
    if module not in _DEFAULTS:
        _DEFAULTS[module] = module.get_strategy_defaults()
    return _DEFAULTS[module][strategy_id]


def typed(row, value):
    if row["kind"] in ("u32", "i32"):
        return int(round(value))
    if row["kind"] == "bool":
        return bool(value)
    return float(value)


def bound_values(bound):
    """Every value of an optimisation bound's step grid (rounded to 12
    significant digits: 0.03, not 0.030000000000000002)."""
    steps = int(round((bound["max"] - bound["min"]) / bound["step"])) if bound["step"] > 0 else 0
    return [float(f"{bound['min'] + k * bound['step']:.12g}") for k in range(steps + 1)]


def rows_of(entry):
    return {r["key"]: r for r in entry["fields"]}


_BOUNDS = {}


def bounds_of(module, entry):
    """{key: [values of its grid]} of the optimisation bounds that name a
    key of the strategy."""
    key = (id(module), entry["id"])
    if key not in _BOUNDS:
        _BOUNDS[key] = grid_of_bounds(module, entry)
    return _BOUNDS[key]


def grid_of_bounds(module, entry):
    rows = rows_of(entry)
    out = {}
    for bound in published(module, entry["id"])["optimization_bounds"]:
        key = bound["param_name"]
        if key in rows:
            out[key] = [typed(rows[key], v) for v in bound_values(bound)]
    return out


def candidate_configs(module, entry, draws=30):
    """The configs cases are looked for under besides the defaults: each
    bounded key alone at the ends of its bounds, then `draws` settings of
    every bounded key drawn from its grid (a fixed seed)."""
    grids = bounds_of(module, entry)
    out = []
    for key, grid in grids.items():
        out += [{key: grid[0]}, {key: grid[-1]}]
    rng = np.random.default_rng(7)
    for _ in range(draws if grids else 0):
        out.append({key: grid[int(rng.integers(len(grid)))] for key, grid in grids.items()})
    return out


def cut(data, config, length):
    """The input and config (a pair's second closes) cut to their first
    `length` bars."""
    data = {k: v[:length] for k, v in data.items()}
    if "secondCloses" in config:
        config = {**config, "secondCloses": config["secondCloses"][:length]}
    return data, config


def find_cases(module, entry, inputs, overrides=None, others=12):
    """The cases: [{"data", "config", "signals", "default", "parent"}] of
    the runs that signal. The defaults (with `overrides`) on every input;
    each candidate config on the first input it signals on, the inputs
    taken in turn, until `others` are found; and each default case's input
    cut right after its first signal, where the cut run still signals
    ("parent": the case it is cut from)."""
    overrides = overrides or {}
    cases = []
    for _, data in inputs:
        config = with_pair(entry, data, dict(overrides))
        signals = run(module, entry, data, config)
        if signals is not None and signals.any():
            cases.append({"data": data, "config": config, "signals": signals, "default": True, "parent": None})
    found = 0
    for number, config in enumerate(candidate_configs(module, entry)):
        if found >= others:
            break
        for _, data in inputs[number % len(inputs):] + inputs[:number % len(inputs)]:
            full = with_pair(entry, data, {**config, **overrides})
            signals = run(module, entry, data, full)
            if signals is not None and signals.any():
                cases.append({"data": data, "config": full, "signals": signals, "default": False, "parent": None})
                found += 1
                break
    for case in [c for c in cases if c["default"]]:
        first = int(np.flatnonzero(case["signals"])[0])
        if first + 1 < len(case["signals"]):
            data, config = cut(case["data"], case["config"], first + 1)
            signals = run(module, entry, data, config)
            if signals is not None and signals.any():
                cases.append({"data": data, "config": config, "signals": signals, "default": True, "parent": case})
    return cases


# ---------------------------------------------------------------------------
# Keys.

# The values of the text keys: every text the strategy tells apart, and one
# it does not know where any other text takes a default way.
TEXT_VALUES = {
    ("break_of_structure", "mode"): ["horizontal", "trendline", "either", "other"],
    ("correlation_pair_trading", "spreadMethod"): ["ratio", "difference", "other"],
    ("sma_vwap_crossover", "priceSource"): ["hlc3", "close", "other"],
    ("candlestick_reversal", "pattern"): [
        "hammer", "inverted_hammer", "hanging_man", "shooting_star", "spinning_top", "long_legged_doji",
        "dragonfly_doji", "gravestone_doji", "bullish_harami", "bearish_harami", "piercing_line",
        "dark_cloud_cover", "tweezer_bottom", "tweezer_top", "three_white_soldiers", "three_black_crows",
        "three_inside_up", "three_inside_down", "three_outside_up", "three_outside_down", "abandoned_baby"],
}


def mode_keys(module, entry):
    """{key: [values]} of the keys that choose a way of computing: text and
    boolean keys, and integer keys bounded to 0 and 1."""
    grids = bounds_of(module, entry)
    out = {}
    for row in entry["fields"]:
        key = row["key"]
        if row["kind"] == "text":
            out[key] = TEXT_VALUES[(entry["id"], key)]
        elif row["kind"] == "bool":
            out[key] = [True, False]
        elif row["kind"] in ("u32", "i32") and grids.get(key) == [0, 1]:
            out[key] = [1, 0]
    return out


def accepted(row, ranges, value):
    """Whether a number lies inside the key's accepted range."""
    bounds = ranges.get(row["key"]) or {}
    least, greatest = bounds.get("least"), bounds.get("greatest")
    if row["kind"] == "u32" and value < 0:
        return False
    return (least is None or value >= least) and (greatest is None or value <= greatest)


def other_values(module, entry, row, base, ranges, case=None, seed=0):
    """Values of a key other than `base`, inside its accepted range: its
    grid's ends and inner steps, values next to, near and far from `base`,
    and for an integer key the case's first signal bar, half of it and one
    bar more than its input holds (values that reach past a warm-up or the
    input's length). `seed` picks other inner steps and nearby values (the
    tests take another)."""
    key, kind = row["key"], row["kind"]
    if kind == "text":
        return [v for v in TEXT_VALUES[(entry["id"], key)] if v != base]
    if kind == "bool":
        return [not base]
    if kind == "f64_list":
        closes = case["data"]["closes"]
        return [second_closes(closes, 1000 + seed), (np.asarray(closes)[::-1] * 1.01).tolist()]
    grid = bounds_of(module, entry).get(key, [])
    picks = []
    if grid:
        inner = grid[1:-1]
        picks += [grid[0], grid[-1]]
        if inner:
            picks += [inner[(len(inner) // 3 + seed) % len(inner)], inner[(2 * len(inner) // 3 + seed) % len(inner)]]
    if base is not None:
        if kind in ("u32", "i32"):
            picks += [base - 1, base + 1, base // 2 + seed, 2 * base + 1 + seed, 4 * base + seed]
        elif base != 0:
            picks += [base * (0.5 + 0.1 * seed), base * (1.5 + 0.1 * seed), base * 10, -base]
        else:
            picks += [0.001 * (1 + seed), 0.01, 0.1, -0.01]
    if kind in ("u32", "i32") and case is not None:
        first = int(np.flatnonzero(case["signals"])[0])
        picks += [first // 2, first, len(case["signals"]) + 1]
    out = []
    for value in picks:
        value = typed(row, value)
        if value != base and value not in out and accepted(row, ranges, value):
            out.append(value)
    return out


# The common signals after the differing bars that show a warm-up: fewer
# tell a warm-up from a change of a rare signal too weakly.
WARM_UP_SHOWN = 3


def compare(a, b):
    """How signals b differ from signals a: "same"; "warm-up" when they
    differ only at bars before which one of them gives no signal, and the
    later signals (WARM_UP_SHOWN or more) are the same; "few after" when so
    but with fewer later signals; "silenced" when one of them gives no
    signal at all; else "differs". None when b is None (a refused run)."""
    if b is None:
        return None
    diff = np.flatnonzero(a != b)
    if diff.size == 0:
        return "same"
    last = diff[-1] + 1
    if not a.any() or not b.any():
        return "silenced"
    if not a[:last].any() or not b[:last].any():
        return "warm-up" if np.count_nonzero(a[last:]) >= WARM_UP_SHOWN else "few after"
    return "differs"


def extended(case):
    """The case's input followed by itself again (prices scaled to go on
    from its last bar), with its run: a longer input the case is the start
    of."""
    if "longer" not in case:
        longer, config = twice(case["data"], case["config"])
        case["longer"] = {"data": longer, "config": config}
    return case["longer"]


def twice(data, config):
    """An input followed by itself again (prices scaled to go on from its
    last bar, volumes as they are), and the config with its second closes
    continued alike."""
    scale = data["closes"][-1] / data["closes"][0]
    longer = {k: np.concatenate([v, v[1:] * (1.0 if k == "volumes" else scale)]) for k, v in data.items()}
    if "secondCloses" in config:
        second = np.asarray(config["secondCloses"])
        config = {**config, "secondCloses": np.concatenate([second, second[1:] * second[-1] / second[0]]).tolist()}
    return longer, config


def outcome(module, entry, case, key, value, base):
    """compare() of the case's run with `key` at `value`, judged further
    where the case's input is too short to tell:
    - a case cut from a longer input is judged with that input: "length"
      where the cut run gives no signal while the whole run keeps every
      signal (the key only asks for more bars of input); else the whole
      input's outcome, or the cut's own where the whole input's is "same";
    - a run that gives no signal, or differs only before its first signal
      with few signals after, is judged again on the input followed by
      itself: "length" where that keeps the signals of the input's bars,
      else the outcome there."""
    seen = compare(case["signals"], run(module, entry, case["data"], {**case["config"], key: value}))
    if seen in ("same", None):
        return seen
    parent = case["parent"]
    if parent is not None:
        whole = outcome(module, entry, parent, key, value, base)
        if whole == "same" and seen == "silenced":
            return "length"
        return seen if whole in ("same", None) else whole
    if seen in ("silenced", "few after"):
        longer = extended(case)
        if "signals" not in longer:
            longer["signals"] = run(module, entry, longer["data"], longer["config"])
        changed = run(module, entry, longer["data"], {**longer["config"], key: value})
        if longer["signals"] is None or changed is None:
            return seen
        n = len(case["signals"])
        if seen == "silenced" and np.array_equal(longer["signals"][:n], changed[:n]) and changed[:n].any():
            return "length"
        again = compare(longer["signals"], changed)
        if again not in ("same", "silenced", "few after"):
            return again
        return "like a warm-up" if longer_warm_up(case["signals"], run(
            module, entry, case["data"], {**case["config"], key: value}), value, base) else "differs"
    return seen


def longer_warm_up(signals, changed, value, base):
    """Whether a change too sparse to judge is what a warm-up that grows with
    an integer key would give: the run with the greater value has no signal
    up to the last bar where the two differ."""
    if not isinstance(value, int) or isinstance(value, bool) or not isinstance(base, int):
        return False
    last = np.flatnonzero(signals != changed)[-1] + 1
    later = changed if value > base else signals
    return not later[:last].any()


def effect(module, entry, key, cases, ranges, seed=0):
    """What other values of `key` do to the cases: "warm-up" where every
    change is a warm-up, "length" where every change is no signal on an
    input too short, "warm-up and length" where both, "nothing" where no
    value changes a signal, else "signals"; None when no other value could
    be run."""
    row = rows_of(entry)[key]
    seen = set()
    for case in cases:
        base = case["config"].get(key, row.get("default"))
        for value in other_values(module, entry, row, base, ranges, case, seed):
            seen.add(outcome(module, entry, case, key, value, base))
            if "differs" in seen:
                return "signals"
    seen.discard(None)
    if not seen:
        return None
    if seen == {"same"}:
        return "nothing"
    if "warm-up" in seen and seen <= {"same", "warm-up", "like a warm-up", "length"}:
        return "warm-up and length" if "length" in seen else "warm-up"
    if seen <= {"same", "length"}:
        return "length"
    return "signals"


# The signals of a side the cases must hold before other values of a key
# that change none of them are said to leave that side alone.
ONE_SIDE_SHOWN = 20


def one_side(module, entry, key, cases, ranges, seed=0):
    """"buys" where other values of `key` change the buy signals of the
    cases but none of their sell signals (ONE_SIDE_SHOWN of them at least),
    "sells" the other way round; None where they change both, "too few"
    where the side left alone has too few signals to tell."""
    row = rows_of(entry)[key]
    shown = {"buys": sum(int(np.count_nonzero(c["signals"] == 1)) for c in cases),
             "sells": sum(int(np.count_nonzero(c["signals"] == -1)) for c in cases)}
    moved = set()
    for case in cases:
        base = case["config"].get(key, row.get("default"))
        for value in other_values(module, entry, row, base, ranges, case, seed):
            changed = run(module, entry, case["data"], {**case["config"], key: value})
            if changed is None:
                continue
            for side, mark in (("buys", 1), ("sells", -1)):
                if not np.array_equal(case["signals"] == mark, changed == mark):
                    moved.add(side)
            if len(moved) == 2:
                return None
    if len(moved) != 1:
        return None
    side = moved.pop()
    return side if shown["sells" if side == "buys" else "buys"] >= ONE_SIDE_SHOWN else "too few"


# The signals the runs at the defaults must give between them before a key
# is said to change nothing there.
DEFAULT_SIGNALS_SHOWN = 30

CHANGING = ("signals", "buys", "sells", "warm-up", "length", "warm-up and length")


def value_name(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, str):
        return "any other text" if value == "other" else f"`{value}`"
    if isinstance(value, float):
        text = f"{value:.10g}"
        return text if any(c in text for c in ".en") else text + ".0"
    return str(value)


def listed(words):
    words = list(words)
    return words[0] if len(words) == 1 else ", ".join(words[:-1]) + " or " + words[-1]


def measure_keys(module, entry, inputs, seed=0, wider=None):
    """{key: {"effect", "modes": {mode key: {mode value: effect}} (where the
    effect depends on the mode), "at_defaults", "moved": [(key, value)]}}
    of every config key, or None when no input made the strategy signal.
    "at_defaults" is the effect with every other key at its default (on the
    inputs and the `wider` ones), measured where it might differ: when it
    is "nothing", "moved" lists the other keys that, moved alone to an end
    of their bounds, make the key change the signals."""
    cases = find_cases(module, entry, inputs)
    if not cases:
        return None
    ranges = ref_common.runtime_ranges(module, entry)
    modes = mode_keys(module, entry)
    under = {(mode, v): find_cases(module, entry, inputs, {mode: v}) for mode, values in modes.items()
             for v in values}
    defaults = [c for c in cases if c["default"]]
    out = {}
    for row in entry["fields"]:
        key = row["key"]
        found = effect(module, entry, key, cases, ranges, seed)
        if found == "signals":
            side = one_side(module, entry, key, cases, ranges, seed)
            if side == "too few" and wider:
                side = one_side(module, entry, key, cases + find_cases(module, entry, wider), ranges, seed)
            found = side if side in ("buys", "sells") else found
        by_mode = {}
        for mode, values in modes.items():
            if mode == key:
                continue
            by_value = {v: effect(module, entry, key, under[(mode, v)], ranges, seed) for v in values}
            if len({e for e in by_value.values() if e is not None}) > 1:
                by_mode[mode] = by_value
            if found in ("nothing", None):
                found = next((e for e in by_value.values() if e in CHANGING), found)
        at_defaults, moved = None, []
        if found in CHANGING and defaults and not by_mode:
            at_defaults = effect(module, entry, key, defaults, ranges, seed)
            if at_defaults == "nothing" and wider:
                defaults = defaults + [c for c in find_cases(module, entry, wider, others=0) if c["default"]]
                at_defaults = effect(module, entry, key, defaults, ranges, seed)
            if at_defaults == "nothing" and sum(np.count_nonzero(c["signals"]) for c in defaults
                                                if c["parent"] is None) < DEFAULT_SIGNALS_SHOWN:
                at_defaults = None  # too few signals at the defaults to conclude
            if at_defaults == "nothing":
                moved = moved_keys(module, entry, key, inputs, ranges, seed)
        out[key] = {"effect": found, "modes": by_mode, "at_defaults": at_defaults, "moved": moved}
    return out


def moved_keys(module, entry, key, inputs, ranges, seed=0):
    """[(other key, value)]: the other keys that, moved alone to an end of
    their bounds, make `key` change the signals."""
    out = []
    for config in candidate_configs(module, entry, draws=0):
        (other, value), = config.items()
        if other == key:
            continue
        cases = [c for c in find_cases(module, entry, inputs, config, others=0) if c["default"]]
        if effect(module, entry, key, cases, ranges, seed) in CHANGING:
            out.append((other, value))
    return out


_MEASURED = {}


def measured(module, entry):
    """The reference's measurements of a strategy, computed once."""
    key = (id(module), entry["id"])
    if key not in _MEASURED:
        inputs = measuring_inputs()
        _MEASURED[key] = {"keys": measure_keys(module, entry, inputs, wider=wider_inputs()),
                          "length_only": length_only(module, entry, inputs)}
    return _MEASURED[key]


@functools.lru_cache(maxsize=None)
def wider_inputs():
    """More inputs for the statements "nothing with the other keys at their
    defaults" (seeds the tests do not take)."""
    return measuring_inputs(seed=100, n=900)[1:] + measuring_inputs(seed=200, n=900)[1:]


NOT_MEASURED = "not measured: no input tried made the strategy signal"
CHANGES_TEXT = {
    "signals": "the signals",
    "buys": "the buy signals only (no sell signal changes)",
    "sells": "the sell signals only (no buy signal changes)",
    "warm-up": "the signals, only through the warm-up (the first signal bar)",
    "length": "the signals, only through the bars of input required (a shorter input gives no signal)",
    "warm-up and length": "the signals, only through the warm-up (the first signal bar) and the bars of input "
                          "required",
    "nothing": "nothing",
    None: "not measured: no value tried inside its accepted range could be run",
}


def mode_text(mode, by_value):
    """What a key changes under each value of a mode key."""
    groups = {}
    for value, found in by_value.items():
        groups.setdefault(found, []).append(value_name(value))
    changing = [(e, vs) for e, vs in groups.items() if e in CHANGING]
    parts = []
    if "nothing" in groups and len(changing) == 1:
        found, values = changing[0]
        parts.append(f"{CHANGES_TEXT[found]}, only when `{mode}` is {listed(values)}")
    else:
        parts += [f"{CHANGES_TEXT[e]} when `{mode}` is {listed(vs)}" for e, vs in groups.items() if e is not None]
    if None in groups:
        parts.append(f"not measured when `{mode}` is {listed(groups[None])} (no input made it signal)")
    return "; ".join(parts)


def change_text(measure):
    if measure["modes"]:
        return "; ".join(mode_text(mode, by_value) for mode, by_value in measure["modes"].items())
    text = CHANGES_TEXT[measure["effect"]]
    if measure["moved"]:
        text += ("; nothing with the other keys at their defaults, the signals with "
                 + listed(f"`{k}` at {value_name(v)}" for k, v in measure["moved"]))
    elif measure["at_defaults"] == "nothing":
        text += "; nothing with the other keys at their defaults"
    return text


def key_changes(module, entry):
    """{config key: text} of what other values of the key change."""
    keys = measured(module, entry)["keys"]
    if keys is None:
        return {row["key"]: NOT_MEASURED for row in entry["fields"]}
    return {key: change_text(measure) for key, measure in keys.items()}


# ---------------------------------------------------------------------------
# Series.

def replacements(data, series, seed=0):
    """Other series of the same length in place of `series`: the same series
    of another random walk scaled to its level, and the series itself with
    every value moved by up to 3 %."""
    n = len(data[series])
    rng = np.random.default_rng(100 + seed)
    other = walk_bars(n, 200 + seed)[series]
    level = float(np.mean(data[series])) / float(np.mean(other))
    return [other * level, data[series] * rng.uniform(0.97, 1.03, n)]


def series_cases(module, entry, inputs):
    """The cases of the defaults and of every mode value."""
    cases = find_cases(module, entry, inputs)
    for mode, values in mode_keys(module, entry).items():
        for value in values:
            cases += find_cases(module, entry, inputs, {mode: value}, others=2)
    return cases


def length_only(module, entry, inputs, seed=0):
    """The series a strategy reads whose values change no signal on any case
    (every other series of that length gives the same signals); None when
    no input made it signal."""
    cases = series_cases(module, entry, inputs)
    if not cases:
        return None
    out = []
    for series in entry["reads"]:
        if all(np.array_equal(c["signals"], run(module, entry, {**c["data"], series: other}, c["config"]))
               for c in cases for other in replacements(c["data"], series, seed)):
            out.append(series)
    return out


def reads_text(module, entry):
    """ "Reads: ..." of a technical strategy: the series its signals use, then
    those only checked for length."""
    unused = measured(module, entry)["length_only"]
    if unused is None:
        return (f"Reads: {', '.join(entry['reads'])} (no input tried made the strategy signal, so which of them "
                "change its signals is not measured).")
    used = [s for s in entry["reads"] if s not in unused]
    text = f"Reads: {', '.join(used)}." if used else "Reads no series' values."
    if unused:
        text += (f" Checked for length only: {', '.join(unused)} (any series of the right length gives the same "
                 "signals).")
    return text


# ---------------------------------------------------------------------------
# Signals at the defaults.

def defaults_run(module, entry, data, seed):
    config = {"secondCloses": walk_bars(len(data["closes"]), seed)["closes"].tolist()} if is_pair(entry) else None
    return module.run_strategy(entry["id"], {k: data[k] for k in entry["reads"]}, config)


def defaults_counts(module, entry):
    """(buys, sells) at the defaults on the sample bars and on the walk."""
    return (counts(defaults_run(module, entry, sample_bars(), SECOND_SEED)),
            counts(defaults_run(module, entry, walk_bars(WALK_BARS, WALK_SEED), SECOND_SEED)))


def counts_text(buys, sells):
    if not buys and not sells:
        return "none"
    return f"{buys} buy{'s' if buys != 1 else ''} and {sells} sell{'s' if sells != 1 else ''}"


def defaults_signals_text(module, entry):
    """One line: the buys and sells at the defaults on the sample bars and on
    the fixed random walk; for a strategy silent on both, what more walks
    and settings inside its optimisation bounds give."""
    sample, walk = defaults_counts(module, entry)
    if any(sample) or any(walk):
        return (f"Signals at the defaults: {counts_text(*sample)} on the sample bars; {counts_text(*walk)} on the "
                "random walk.")
    return ("Signals at the defaults: none on the sample bars and none on the random walk: at its defaults it gives "
            "no signal on these inputs. " + silent_walks_text(module, entry))


# The signals the defaults must give on the measuring and wider inputs
# before a silent integer value is followed upwards: a rare pattern's
# silence at the next values holds on these inputs but not on others.
RUN_SIGNALS_SHOWN = 300
# The seeds of the measuring inputs a number key's 0 is also judged on: a
# tolerance or a threshold of 0 silences most inputs, not always all.
ZERO_SEEDS = range(1, 8)


def silencing_values(module, entry, ranges):
    """{key: [texts]}: the values inside the accepted range that give no
    signal on every measuring input, and every wider one, where the
    defaults give some (two such inputs at least), the other keys at their
    defaults. Tried: for an integer key, 0, 1 and the least accepted value,
    each silent one from 0 up followed upwards by the next values while
    they stay silent, on the inputs of ZERO_SEEDS too (stated as a run,
    "2 to 5"); for a number key, the least and the
    greatest accepted values and 0 (also on the measuring inputs of
    ZERO_SEEDS)."""
    signalling, shown = [], 0
    for _, data in measuring_inputs() + wider_inputs():
        base = run(module, entry, data, with_pair(entry, data, {}))
        if base is not None and base.any():
            signalling.append(data)
            shown += int(np.count_nonzero(base))
    if len(signalling) < 2:
        return {}

    def silent(key, value, inputs=signalling):
        runs = [run(module, entry, data, with_pair(entry, data, {key: value})) for data in inputs]
        return all(r is not None and not r.any() for r in runs)

    def silent_elsewhere(key, value):
        inputs = [data for seed in ZERO_SEEDS for _, data in measuring_inputs(seed)]
        bases = [run(module, entry, data, with_pair(entry, data, {})) for data in inputs]
        return silent(key, value, [data for data, base in zip(inputs, bases) if base is not None and base.any()])

    out = {}
    for row in entry["fields"]:
        key, kind, default = row["key"], row["kind"], row.get("default")
        bounds = ranges.get(key) or {}
        least, greatest = bounds.get("least"), bounds.get("greatest")
        said = []
        if kind in ("u32", "i32"):
            if least is None:  # the kind's own extreme is taken
                least = 0 if kind == "u32" else -2 ** 31
            inside = lambda v: v >= least and (greatest is None or v <= greatest) and v != default  # noqa: E731
            tried = sorted(int(v) for v in {least, 0, 1} if inside(v))
            found = set()
            for start in tried:
                # A run from a negative least value (the kind's own, say)
                # is not followed: it could reach across billions. A value
                # past the first is also judged on the inputs of ZERO_SEEDS:
                # a rare pattern's silence at it may hold on few inputs only.
                v = start
                while v not in found and inside(v) and silent(key, v) and (
                        v == start or v >= 0 and shown >= RUN_SIGNALS_SHOWN and silent_elsewhere(key, v)):
                    found.add(v)
                    v += 1
            runs = []
            for v in sorted(found):
                if runs and v == runs[-1][1] + 1:
                    runs[-1][1] = v
                else:
                    runs.append([v, v])
            for a, b in runs:
                said += [str(a)] if a == b else [str(a), str(b)] if b == a + 1 else [f"{a} to {b}"]
        elif kind == "f64":
            zero = 0.0 if (least is None or least <= 0.0) and (greatest is None or greatest >= 0.0) else None
            for v in dict.fromkeys((least, zero, greatest)):
                if v is not None and v != default and silent(key, float(v)) and (
                        v != zero or silent_elsewhere(key, 0.0)):
                    said.append(value_name(float(v)))
        if said:
            out[key] = said
    return out


# Where a strategy's first possible signal lies later than its window would
# let a reader guess (held by tests/python/test_reference_signals.py).
SIGNAL_START_NOTES = {
    "variance_stop": "Its first signal is at bar `period` (14 with the defaults), one bar after the first full "
                     "`period`-bar variance: bar `period` - 1 gives 0 though its window is full.",
    "adx": "No signal comes before bar 3 x `period` (42 with the defaults), the fewest bars it takes: a crossing of "
           "the ADX before that bar, which has values from bar 2 x `period` - 1, is not signalled.",
    "volume_price_trend": "No signal comes before bar 50, the fewest bars it takes. `vptThreshold` is in VPT units "
                          "(volume x relative change), at most 1: with volumes in the hundreds of thousands, as on "
                          "the random walks here, every value from 0 to 1 gives the same signals.",
}


def same_rule(module, entry, other):
    """Whether two strategies with the same keys and series give the same
    signals on every measuring input, at the defaults of each and at every
    candidate setting of either (and signal on some)."""
    if [r["key"] for r in entry["fields"]] != [r["key"] for r in other["fields"]] or \
            sorted(entry["reads"]) != sorted(other["reads"]):
        return False
    configs = [{}] + candidate_configs(module, entry) + candidate_configs(module, other)
    signalled = False
    for _, data in measuring_inputs():
        for config in configs:
            a = run(module, entry, data, with_pair(entry, data, dict(config)))
            b = run(module, other, data, with_pair(other, data, dict(config)))
            if (a is None) != (b is None) or (a is not None and not np.array_equal(a, b)):
                return False
            signalled = signalled or (a is not None and bool(a.any()))
    return signalled


def same_rule_text(module, entry, entries):
    """A line naming the other strategies that give the same signals, or
    None."""
    twins = [e["id"] for e in entries if e["id"] != entry["id"] and same_rule(module, entry, e)]
    if not twins:
        return None
    return (f"Gives the signals of {listed(f'`{t}`' for t in twins)} on every input and setting tried; its "
            "accepted ranges and error messages are its own.")


# The most settings the grid over a silent strategy's optimisation bounds
# holds; each key takes 2 to 7 values spread over its bounds.
GRID_SETTINGS = 200


def bounds_grid(module, entry):
    """{key: values} of the grid over the optimisation bounds: each key's
    step grid, thinned to values spread evenly from its least to its
    greatest."""
    grids = bounds_of(module, entry)
    if not grids:
        return {}
    per_key = max(2, min(7, int(GRID_SETTINGS ** (1.0 / len(grids)))))
    return {key: grid if len(grid) <= per_key else
            [grid[int(i * (len(grid) - 1) / (per_key - 1) + 0.5)] for i in range(per_key)]
            for key, grid in grids.items()}


def more_walks():
    return [walk_bars(WALK_BARS, seed) for seed in MORE_WALKS]


def silent_run(module, entry, data, config):
    """The signals at `config` (a pair's second closes: the second walk's)."""
    if is_pair(entry):
        config = {**config, "secondCloses": walk_bars(len(data["closes"]), SECOND_SEED)["closes"].tolist()}
    return run(module, entry, data, config)


def signalling_settings(module, entry, walks):
    """(grid, [settings of the grid that signal on some walk])."""
    grid = bounds_grid(module, entry)
    keys = list(grid)
    hits = []
    for values in itertools.product(*(grid[k] for k in keys)):
        config = dict(zip(keys, values))
        for data in walks:
            signals = silent_run(module, entry, data, config)
            if signals is not None and signals.any():
                hits.append(config)
                break
    return grid, hits


def silent_walks_text(module, entry):
    """For a strategy silent at its defaults: what more walks give, and where
    they give none, which settings of a grid over its optimisation bounds
    give any on them."""
    walks = more_walks()
    total = [0, 0]
    for data in walks:
        buys, sells = counts(silent_run(module, entry, data, {}))
        total[0] += buys
        total[1] += sells
    where = f"{len(walks)} more random walks of {WALK_BARS:,} bars (seeds {MORE_WALKS[0]} to {MORE_WALKS[-1]})"
    if any(total):
        return f"On {where} it gives {counts_text(*total)}."
    text = f"None on {where} either."
    grid, hits = signalling_settings(module, entry, walks)
    if not grid:
        return text
    settings = math.prod(len(v) for v in grid.values())
    tried = (f"the {settings} settings of a grid over its optimisation bounds ("
             + "; ".join(f"`{k}` at {', '.join(value_name(v) for v in values)}" for k, values in grid.items()) + ")")
    if not hits:
        return f"{text} None of {tried} gives any on these walks."
    narrowed = {k: [v for v in values if any(h[k] == v for h in hits)] for k, values in grid.items()}
    narrowed = {k: v for k, v in narrowed.items() if len(v) < len(grid[k])}
    if not narrowed:
        return f"{text} Of {tried}, {len(hits)} give signals on these walks, no key's value ruled out."
    return (f"{text} Of {tried}, only those with "
            + " and ".join(f"`{k}` {listed(value_name(v) for v in values)}" for k, values in narrowed.items())
            + f" give any on these walks ({len(hits)} of them).")


def intro_text():
    """The paragraph of the reference that names the inputs of these
    statements."""
    return (f"Each technical strategy's \"Signals at the defaults\" line counts the buys (1) and sells (-1) of a "
            f"run at its defaults on the sample bars ({SAMPLE_NAME}, {len(sample_bars()['closes'])} bars, all five "
            f"series) and on a random walk of {WALK_BARS:,} bars (`walk_bars({WALK_BARS}, {WALK_SEED})` of "
            f"scripts/ref_signals.py). Drawn in this order from NumPy's `default_rng({WALK_SEED})`, n values each: "
            f"the closes are 100 x exp of the running sum of `normal(0, {STEP})`; each open is the previous close "
            f"(bar 0: 100) x exp(`normal(0, {STEP / 4})`); the highs are the larger of open and close x (1 + "
            f"`uniform(0, {STEP / 2})`), the lows the smaller x (1 - `uniform(0, {STEP / 2})`); the volumes are "
            f"`lognormal(13, 0.4)`, rounded. A pair strategy takes as `secondCloses` the closes of "
            f"`walk_bars(n, {SECOND_SEED})` of the same length n. The \"changes\" column of a strategy's keys, and which series it reads or checks "
            "for length only, come from runs on which it signals: at its defaults and at settings inside its "
            "optimisation bounds, on the sample bars, random walks (near 100, near 1 and near 10 with volumes "
            "near 1, near 5,000, with spikes), a trend then a range, calm ranges broken by bursts, five-wave "
            "impulses and widening, diamond and narrowing swings, and on each of these cut right after its first "
            "signal. There \"the signals\" means that some other value inside the key's accepted range changes a "
            "signal of such a run (\"the buy signals only\": no value tried changes a sell signal, and the other way "
            "round); \"nothing\", that none of the values tried changes any; \"only through the "
            "warm-up (the first signal bar)\", that the runs differ only before the first signal of one of them "
            "and agree from it on; \"only through the bars of input required\", that a value only silences an "
            "input too short for it; \"only when\", that under the other values of that key no value tried "
            "changes any signal. Beside a key's accepted range, \"1 gives no signal\" says that the value, the "
            "other keys at their defaults, gives none on every one of those inputs where the defaults give some; "
            "\"2 to 5 give no signal\" names every value from such an integer up to the last before one that "
            "signals.")
