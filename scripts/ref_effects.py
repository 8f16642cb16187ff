"""What each parameter and config key of an indicator, factor or warm-up
function changes, found by calling the function (used by gen_reference.py).

    parameter_changes(module, name) -> {parameter or config key: text} | None
        the "changes" cell of each key of a function's tables;
    result_key_sources(module, name) -> {result key: text} | None
        the "changed by: ..." of each key of a dict result;
    warmup_text(module, name) -> text | None
        what each parameter of a warm-up calculator changes.

A key is measured by calling the function on a set of inputs (a random
walk, a trend with waves, a range with spikes, flat stretches, a narrow
range with jolts, gapping candles, and hand-drawn patterns on which each
pattern detector marks every code it has; filings, on-chain and market
samples for the factors), once with the key at its default (a typical value
for a parameter a call must be given) and once with each of several other
values (a value the call refuses is skipped), the other keys at their
defaults. Each key of the result is compared between the two calls:

- changed ("values"): it differs where both calls give values;
- changed only where the values start ("start"): it differs only before
  the bar where the later of the two calls' values start (NaN or 0 warm-up);
- not changed, counted only where the first call holds values (two
  different finite numbers, a mark, an index, a point with a value, a finite
  number, a text).

A value that turns a call into one without any values (a period longer than
the input, a window of 0), or, for a result of numbers and texts, into the
answer the function gives for a single bar, silences it: such a comparison
is no evidence of what the key does, and is reported apart. "nothing" needs
MIN_SEEN comparisons with values, and, for a pattern detector, first calls
that marked every code it has; otherwise the cell says the key was not
measured. Where a function has mode keys (booleans and strings), every other
key is also measured with each mode key at each of its other values; a key
that changes something in some modes and nothing in others is said to
change it only in those.

Only NumPy, the module (passed in) and ref_common are needed.
"""
import math

import numpy as np

import ref_common  # declarations, parameter tables and probes
from ref_common import c_log, c_sin

# Comparisons with values a "nothing" needs.
MIN_SEEN = 4

# Bars of the generated series inputs.
BARS = 300

# The values tried for a string key, besides its default; a text no row
# names stands for "any other text".
TEXT_VALUES = {
    "priceSource": ("close", "hlc3", "hl2", "typical", "ohlc4", "anything"),
    "mode": ("horizontal", "trendline", "either", "TRENDLINE", "anything"),
}

# The value a required parameter (one without a default) is measured from,
# by parameter name.
REQUIRED_BASE = {"lookaround": 2, "period": 14, "deviation": 0.05}


# ---------------------------------------------------------------------------
# Inputs.

def walk_bars(closes, seed):
    """Opens, highs, lows and volumes around the closes."""
    rng = np.random.default_rng(seed + 1000)
    n = len(closes)
    scale = max(float(np.std(np.diff(closes))) if n > 1 else 1.0, 1e-3)
    opens = np.r_[closes[0], closes[:-1]] + rng.normal(0.0, 0.3 * scale, n)
    highs = np.maximum(opens, closes) + rng.uniform(0.05, 1.0, n) * scale
    lows = np.minimum(opens, closes) - rng.uniform(0.05, 1.0, n) * scale
    volumes = rng.uniform(500.0, 3000.0, n) * rng.choice([1.0, 4.0], n, p=[0.93, 0.07])
    return {"closes": closes, "opens": opens, "highs": highs, "lows": lows, "volumes": volumes}


def series_shapes(seed, n):
    """{name: closes}: a random walk, a trend with waves, a range with
    spikes, flat stretches and a narrow range with false breaks (where the
    range-break detectors mark)."""
    rng = np.random.default_rng(seed)
    i = np.arange(n)
    walk = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    trend = 50.0 + 0.3 * i + 6.0 * c_sin(i / 6.0) + rng.normal(0.0, 1.0, n)
    ranging = 100.0 + 3.0 * c_sin(i / 4.0) + rng.normal(0.0, 0.6, n)
    spikes = rng.choice(n, n // 15, replace=False)
    ranging[spikes] += rng.choice([-10.0, 10.0], spikes.size)
    flat = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n) * (rng.random(n) < 0.35))
    narrow = 100.0 + np.cumsum(rng.normal(0.0, 0.05, n))
    jolts = rng.choice(np.arange(30, n), n // 20, replace=False)
    narrow[jolts] += rng.choice([-1.2, 1.2], jolts.size)
    return {"walk": walk, "trend": trend, "ranging": ranging, "flat": flat, "narrow": narrow}


def path(xs, ys):
    """Bars along a piecewise-linear path of closes, highs and lows 0.5 away."""
    closes = np.interp(np.arange(xs[-1] + 1), xs, ys).astype(float)
    return {"closes": closes, "opens": closes.copy(), "highs": closes + 0.5, "lows": closes - 0.5,
            "volumes": np.full(len(closes), 1000.0)}


def joined(*parts):
    """Bar inputs one after another."""
    return {k: np.concatenate([p[k] for p in parts]) for k in parts[0]}


def star_bars(seed, n):
    """Candles with gaps: each open far from the last close, so that a small
    body beyond the first candle's range is common (the star patterns)."""
    rng = np.random.default_rng(seed)
    closes = 100.0 + np.cumsum(rng.normal(0.0, 2.0, n))
    opens = closes + rng.normal(0.0, 2.0, n) * rng.choice([0.05, 1.0], n, p=[0.3, 0.7])
    highs = np.maximum(opens, closes) + rng.uniform(0.0, 0.3, n)
    lows = np.minimum(opens, closes) - rng.uniform(0.0, 0.3, n)
    return {"closes": closes, "opens": opens, "highs": highs, "lows": lows, "volumes": rng.uniform(500.0, 3000.0, n)}


def pattern_fixtures():
    """[(name, bars)]: hand-drawn patterns (a cup with its handle drawn
    twice, a head and shoulders top, its inverse and the top again, a
    rising and a falling flag, five waves up and five down)."""
    cup = path([0, 10, 30, 31, 32, 44, 45, 60], [100, 110, 80, 109, 105, 105, 108, 108])
    top = path([0, 10, 15, 20, 25, 30, 31, 40], [100, 110, 104, 116, 108, 110, 102, 95])
    inverse = path([0, 10, 15, 20, 25, 30, 31, 40], [100, 90, 96, 84, 92, 90, 98, 105])
    up = path([0, 10, 20, 30, 31, 36, 45], [100, 100, 120, 120, 125, 129, 129])
    down = path([0, 10, 20, 30, 31, 36, 45], [100, 100, 80, 80, 75, 71, 71])
    # Five waves: wave 2 retraces 0.618 of wave 1 and wave 4 0.382 of wave
    # 3, which is 1.9 times wave 1 (highs and lows 0.5 off the closes).
    impulse = [105, 100, 110, 104.2, 124, 117.05, 125, 126]
    rising = path([0, 5, 15, 25, 35, 45, 55, 65], impulse)
    falling = path([0, 5, 15, 25, 35, 45, 55, 65], [230 - y for y in impulse])
    return [("cup", joined(cup, cup)), ("head and shoulders", joined(top, inverse, top)), ("flags", joined(up, down)),
            ("impulse", joined(rising, falling))]


def bar_inputs(seed=11, n=BARS):
    """[(name, bars)] of every input the series functions are measured on."""
    out = [(name, walk_bars(c, seed)) for name, c in series_shapes(seed, n).items()]
    out.append(("stars", star_bars(seed, n)))
    return out + pattern_fixtures()


def series_arguments(bars):
    """{parameter name: value} for the per-bar parameters, from one input."""
    c, h, lo, v = bars["closes"], bars["highs"], bars["lows"], bars["volumes"]
    n = len(c)
    i = np.arange(n)
    rng = np.random.default_rng(n)
    width = 1.0 + 3.0 * np.abs(c_sin(i / 9.0))
    return {
        **{p: c for p in ("values", "closes", "closings", "prices", "source", "values1")},
        "values2": 0.5 * c + 10.0 * c_sin(i / 5.0) + rng.normal(0.0, 0.5, n),
        "opens": bars["opens"], "highs": h, "lows": lo, "volumes": v,
        "condition": (rng.random(n) < 0.15).astype(float),
        "bb": {"upper": c + width, "middle": c, "lower": c - width},
        "returns": np.diff(c_log(np.abs(c) + 1.0)),
        "market_data": [{"time": float(t), "open": float(o), "high": float(hh), "low": float(ll),
                         "close": float(cc), "volume": float(vv)}
                        for t, o, hh, ll, cc, vv in zip(i, bars["opens"], h, lo, c, v)],
    }


DAY = 86400000.0


def factor_arguments(seed=3, filings=120):
    """{parameter name: value} for the factors: quarterly filings of two
    companies with every figure moving (signs included), price records,
    on-chain samples and market samples at irregular times."""
    rng = np.random.default_rng(seed)
    records = []
    for symbol in ("AAA", "BBB"):
        level = rng.uniform(50.0, 150.0)
        for q in range(filings):
            date = 1.3e12 + 91.0 * DAY * q
            level *= math.exp(rng.normal(0.01, 0.08))
            data = {"revenue": level * 10.0, "eps": rng.normal(1.0, 1.2), "rating": rng.uniform(1.0, 5.0),
                    "shares_outstanding": 100.0 * math.exp(rng.normal(0.0, 0.05)), "net_income": level,
                    "operating_cash_flow": level * rng.uniform(0.5, 1.5), "total_assets": level * 20.0}
            records.append({"symbol": symbol, "date": date, "filing_date": date + 20.0 * DAY,
                            "period": f"Q{q % 4 + 1}", "data": data})
    prices = [{"time": 1.3e12 + DAY * d, "open": 50.0, "high": 51.0, "low": 49.0, "close": 50.0 + d % 17,
               "volume": 1.0} for d in range(0, 91 * filings + 60, 5)]
    on_chain, t = [], 0.0
    for k in range(80):
        t += DAY * float(rng.choice([1, 3, 8, 20, 35, 50, 70]))
        for metric in ("activeAddresses", "exchangeNetflow"):
            on_chain.append({"metric": metric, "time": t, "value": float(rng.normal(1000.0, 300.0))})
    markets = []
    for market in ("m1", "m2"):
        t = 0.0
        for k in range(40):
            t += float(rng.integers(1, 5))
            markets.append({"market_id": market, "time": t, "price": float(rng.uniform(0.05, 0.95)),
                            "volume": 1.0})
    return {"fundamentals": records, "prices": prices, "on_chain_data": on_chain, "prediction_data": markets}


# ---------------------------------------------------------------------------
# The function's keys and calls.

_CACHE = {}


def cached(key, make):
    """make(), computed once per key."""
    if key not in _CACHE:
        _CACHE[key] = make()
    return _CACHE[key]


def tables(module):
    return cached(("tables", module), lambda: ref_common.function_tables(ref_common.load_declarations(module)))


def keys_of(module, name):
    """[(key, row, "config" | "positional")] of a function's table, in its
    order; a row holds "required" where a call refuses None for it."""
    return cached(("keys", module, name), lambda: find_keys(module, name))


def find_keys(module, name):
    table = tables(module).get(name)
    if not table:
        return []
    params = [p for p, _ in ref_common.parameters_of(module, name)]
    refused = {r["key"] for r in ref_common.must_give_rows(module, name, table) if not r["none_taken"]}
    out = [(p, dict(table["positional"][p], key=p, required=p in refused), "positional")
           for p in params if p in table["positional"]]
    if "config" in params:
        out += [(r["key"], r, "config") for r in table["config"] or []]
    return out


def base_value(row):
    """The value a key is measured from: its default, a typical value for a
    required parameter, or None (unset) for a key without a default."""
    default = row.get("default")
    return default if default is not None else REQUIRED_BASE.get(row["key"])


# Numbers near the ends of what a number key may take, tried besides the
# values about its default: the least above 0 a key refusing 0 takes and
# huge ones (a multiple so small that it rounds away, say).
F64_ENDS = (1e-300, 1e-20, 1e-12, 1e-09, 1e-06, 1e06, 1e12, 1e300, -1e12)


def values_to_try(row, base):
    """Other values of a key, within what a call may take (a refused value is
    skipped when tried)."""
    kind = row["kind"]
    if kind == "bool":
        return [not base] if isinstance(base, bool) else [True, False]
    if kind == "text":
        return [v for v in TEXT_VALUES.get(row["key"], ("anything",)) if v != base]
    if kind in ("u32", "i32"):
        d = base if isinstance(base, int) and not isinstance(base, bool) else 10
        out = [1, 2, 3, 5, 8, d - 1, d + 1, d // 2, 2 * d, 13, 30, 60, 0] + ([-5] if kind == "i32" else [])
        return list(dict.fromkeys(v for v in out if v != base and (v >= 0 or kind == "i32") and v <= 4 * max(d, 10)))
    if kind == "f64":
        d = float(base) if isinstance(base, (int, float)) else 0.0
        out = [d * f for f in (0.25, 0.5, 0.8, 1.25, 2.0, 4.0, -1.0)] if d else [0.001, 0.01, 0.1, 0.5, 1.0, 3.0, -1.0]
        return list(dict.fromkeys(v for v in out + list(F64_ENDS) if v != d))
    return []


def with_mode(module, name, args, context):
    """The arguments of a call with the mode key of `context` set (a config
    key, or a parameter given by position)."""
    if context is None:
        return args
    key, value = context
    where = {k: w for k, _, w in keys_of(module, name)}
    if where.get(key) == "config":
        return {**args, "config": {**(args.get("config") or {}), key: value}}
    return {**args, key: value}


def mode_contexts(keys, key):
    """[(mode key, value)]: each other value of each boolean or string key
    besides `key`, the contexts a key is measured in beside the defaults."""
    out = []
    for k, row, _ in keys:
        if k != key and row["kind"] in ("bool", "text"):
            out += [(k, v) for v in values_to_try(row, base_value(row))]
    return out


def caller(module, name):
    """call(arguments, {key: value}) -> result (a ValueError or TypeError
    propagates): the function with its per-bar or record parameters from
    `arguments`, the given keys set, the others at their defaults."""
    params = [p for p, _ in ref_common.parameters_of(module, name)]
    keys = keys_of(module, name)
    where = {k: w for k, _, w in keys}
    required = {k: base_value(r) for k, r, w in keys if w == "positional" and r.get("required")}
    fn = getattr(module, name)

    def call(arguments, given):
        config = {k: v for k, v in given.items() if where.get(k) == "config"}
        args = []
        for p in params:
            if p == "config":
                args.append(config or None)
            elif where.get(p) == "positional":
                args.append(given.get(p, required.get(p)))
            else:
                args.append(arguments[p])
        return fn(*args)

    return call


# ---------------------------------------------------------------------------
# Comparing results.

def parts(result):
    """{result key (None for a whole result): value}."""
    if isinstance(result, dict):
        return dict(result)
    return {None: result}


def part_kind(value, marks):
    """"values" (float64 series), "marks" (codes or flags per bar), "indices",
    "points" (a factor's), "number" (a scalar) or "text"."""
    if isinstance(value, np.ndarray):
        if value.dtype == bool or value.dtype == np.int8 or marks:
            return "marks"
        if np.issubdtype(value.dtype, np.integer):
            return "indices"
        return "values"
    if isinstance(value, list):
        if value and all(isinstance(x, dict) for x in value):
            return "points"
        return "marks"  # a list per bar (the squeeze's breakouts)
    if isinstance(value, str):
        return "text"
    return "number"


def as_float(value):
    """A per-bar list or array as floats (None: NaN; a short text as the
    number its bytes spell)."""
    if isinstance(value, np.ndarray) and value.dtype != object:
        return value.astype(float)
    return np.array([math.nan if x is None else float(int.from_bytes(x.encode()[:6], "little"))
                     if isinstance(x, str) else float(x) for x in value])


def is_points(value):
    return isinstance(value, list) and bool(value) and isinstance(value[0], dict)


def equal(a, b):
    """Equality of two keys of results, NaN equal to NaN; factor points
    compared as {(symbol, date): value}."""
    if isinstance(a, (np.ndarray, list)) or isinstance(b, (np.ndarray, list)):
        if is_points(a) or is_points(b):
            return point_map(a) == point_map(b)
        x, y = as_float(a), as_float(b)
        return x.shape == y.shape and bool(np.array_equal(x, y, equal_nan=True))
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b):
        return True
    return a == b


def point_map(points):
    """{(symbol, date): value} of a factor's points (no points: {})."""
    if not isinstance(points, list):
        return {}
    return {(p["symbol"], p["date"]): (None if p["value"] is None or p["value"] != p["value"] else p["value"])
            for p in points}


def start_of(values):
    """The bar the values start at: the first after a leading run of NaN, or
    of zeros (the length of the series when it holds nothing else)."""
    nan = np.isnan(values)
    if nan.all():
        return len(values)
    if nan[0]:
        return int(np.argmax(~nan))
    zero = values == 0.0
    if zero[0]:
        return len(values) if zero.all() else int(np.argmax(~zero))
    return 0


def active(value, kind):
    """Whether a result key holds values: two different finite numbers, a
    mark, an index, a point with a value, a finite number, a text."""
    if kind == "values":
        finite = as_float(value)
        finite = finite[np.isfinite(finite)]
        return finite.size > 1 and bool(np.any(finite != finite[0]))
    if kind == "marks":
        x = as_float(value)
        return bool(np.any(np.nan_to_num(x) != 0.0))
    if kind == "indices":
        return value.size > 0
    if kind == "points":
        return any(v is not None for v in point_map(value).values())
    if kind == "number":
        return isinstance(value, (int, float)) and math.isfinite(value)
    return True


def effect(a, b, kind):
    """0: the same; 1: only the warm-up differs (values before the later of
    the two starts, the values from there on equal); 2: values differ."""
    if equal(a, b):
        return 0
    if kind == "values" and isinstance(b, np.ndarray) and a.shape == b.shape:
        s = max(start_of(a), start_of(b))
        if s < len(a) and np.array_equal(a[s:], b[s:], equal_nan=True):
            return 1
    return 2


def point_effect(a, b):
    """{"set", "values"}: the changes between two factors' points: which
    points there are, the value of a point both give."""
    x, y = point_map(a), point_map(b)
    out = set()
    if x.keys() != y.keys():
        out.add("set")
    if any(not equal(x[k], y[k]) for k in x.keys() & y.keys()):
        out.add("values")
    return out


# ---------------------------------------------------------------------------
# Measuring.

def inputs_of(module, name):
    """[arguments] a function is measured on."""
    params = [p for p, _ in ref_common.parameters_of(module, name)]
    if {"fundamentals", "on_chain_data", "prediction_data"} & set(params):
        return [factor_arguments()]
    return [series_arguments(bars) for _, bars in bar_inputs()]


def measure(module, name, inputs=None):
    """What each key of a function's table changes, None for a function
    without keys: {key: {
        "effect": {result key: 1 (start only) | 2 (values)}, from the
            comparisons where the changed call still holds values;
        "points": {result key: {"set", "values"}}, for a factor's points;
        "seen": {result key: comparisons where it held values and the
            changed call still held values};
        "contexts": {(mode key, value) or None (the defaults): {
            "live": a change where the changed call still holds values,
            "silent": [(value, "empty" | "blank")]: values that changed a
                call into one without values, or into the answer for a
                single bar},
            "measured": a call held values}},
        "kinds": {result key: kind}, "codes": the pattern codes the calls
            at the key's default marked, "blank": {result key: values that
            changed it only by giving the answer for a single bar}}}."""
    keys = keys_of(module, name)
    if not keys:
        return None
    call = caller(module, name)
    inputs = inputs if inputs is not None else inputs_of(module, name)
    marks = mark_parts(module, name)
    out = {}
    for key, row, _ in keys:
        record = {"effect": {}, "points": {}, "seen": {}, "contexts": {}, "kinds": {}, "codes": set(), "blank": {},
                  "taken": set(), "live": set()}
        base = base_value(row)
        # A key with a default is left out of the first call (the default
        # a call takes may be a rule of the input, not the row's value).
        unset = {} if row.get("default") is not None and not row.get("required") else {key: base}
        for context in [None] + mode_contexts(keys, key):
            fixed = {} if context is None else {context[0]: context[1]}
            here = record["contexts"][context] = {"live": False, "silent": [], "measured": False}
            for arguments in inputs:
                try:
                    first = parts(call(arguments, {**fixed, **unset}))
                except (ValueError, TypeError):
                    continue
                kinds = {part: part_kind(a, part in marks) for part, a in first.items()}
                blank = blank_answer(call, arguments, {**fixed, **unset}, kinds)
                record["kinds"].update(kinds)
                holds = {part: active(a, kinds[part]) for part, a in first.items()}
                here["measured"] = here["measured"] or any(holds.values())
                if None in marks:
                    record["codes"].update(float(c) for x in first.values() for c in np.unique(as_float(x)) if c)
                for value in values_to_try(row, base):
                    try:
                        other = parts(call(arguments, {**fixed, key: value}))
                    except (ValueError, TypeError, OverflowError):
                        continue
                    effects = {part: effect(a, other.get(part), kinds[part]) for part, a in first.items()}
                    empty = not any(active(b, part_kind(b, part in marks)) for part, b in other.items())
                    blanked = blank is not None and all(equal(other[p], blank[p]) for p in blank)
                    if any(effects.values()) and (empty or blanked):
                        reason = "empty" if empty else "blank"
                        if (value, reason) not in here["silent"]:
                            here["silent"].append((value, reason))
                        if blanked:
                            for part, e in effects.items():
                                if e:
                                    record["blank"].setdefault(part, set()).add(value)
                        continue
                    if context is None and any(holds.values()):
                        record["taken"].add(value)
                        if any(effects.values()):
                            record["live"].add(value)
                    for part, e in effects.items():
                        if e:
                            here["live"] = True
                            record["effect"][part] = max(record["effect"].get(part, 0), e)
                            if kinds[part] == "points":
                                record["points"].setdefault(part, set()).update(point_effect(first[part], other[part]))
                        if holds[part]:
                            record["seen"][part] = record["seen"].get(part, 0) + 1
        out[key] = record
    return out


def blank_answer(call, arguments, given, kinds):
    """For a result of numbers and texts alone, the answer on the first bar
    or record of each input alone: what the function answers when it has
    nothing to go by (None for other results, or when refused)."""
    if any(k not in ("number", "text") for k in kinds.values()):
        return None
    try:
        return parts(call({p: v[:1] if isinstance(v, (list, np.ndarray)) else v for p, v in arguments.items()}, given))
    except (ValueError, TypeError):
        return None


def mark_parts(module, name):
    """The keys of a function's result that hold codes or states per bar,
    not values (None: the whole result of a pattern detector)."""
    own = indicator_ids(module).get(name, name)
    return set(ref_common.STATE_KEYS.get(own, ())) | ({None} if own in ref_common.PATTERN_CODES else set())


def indicator_ids(module):
    return cached(("ids", module), lambda: ref_common.indicator_ids(ref_common.load_declarations(module)))


def measured(module, name):
    return cached(("measure", module, name), lambda: measure(module, name))


# ---------------------------------------------------------------------------
# The statements.

# What a key that changes a whole result changes, by the result's kind.
WHOLE = {"values": "the values", "marks": "the marks", "indices": "the indices", "number": "the number",
         "text": "the text"}
NOTHING = "nothing (has no effect)"
UNMEASURED = "not measured: no input tried made the call give values"


def own_functions(module):
    """The functions these statements are made for: the indicators, the
    factors, the warm-up calculators and the registry look-ups."""
    def own():
        named = set(module.get_indicator_registry()["indicators"]) | set(module.get_factor_registry()["factors"])
        return {n for n in module.__all__
                if n in named or n in LOOKUPS or (n.startswith("calculate_") and n.endswith("warmup"))}
    return cached(("own", module), own)


# The functions that look one entry up by its id: the ids a call takes.
LOOKUPS = {
    "get_strategy_by_id": lambda m: m.get_strategy_registry()["strategies"],
    "get_factor_by_id": lambda m: m.get_factor_registry()["factors"],
    "get_indicator_by_id": lambda m: m.get_indicator_registry()["indicators"],
}


def lookup_sources(module, name):
    """{result key: "changed by: `id`" | "changed by no parameter"} of a
    look-up, from the entries of every id."""
    ids = sorted(LOOKUPS[name](module))
    fn = getattr(module, name)
    first = fn(ids[0])
    changed = {k for i in ids[1:] for k, v in fn(i).items() if v != first.get(k)}
    return {k: "changed by: `id`" if k in changed else "changed by no parameter" for k in first}


def shown(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, str):
        return f'"{value}"'
    return repr(value)


def joined_or(items):
    items = list(items)
    return items[0] if len(items) == 1 else ", ".join(items[:-1]) + " or " + items[-1]


def mode_clause(record, keys, silences=True):
    """" only when `m` is v" for each mode key in some of whose values the
    key changes something and in others (measured) nothing; "" when none."""
    defaults = {k: base_value(r) for k, r, _ in keys}
    clauses = []
    for mode in dict.fromkeys(c[0] for c in record["contexts"] if c is not None):
        ctx = {None: defaults[mode], **{c: c[1] for c in record["contexts"] if c is not None and c[0] == mode}}
        live = [v for c, v in ctx.items() if record["contexts"][c]["live"]]
        dead = [c for c in ctx if record["contexts"][c]["measured"] and not record["contexts"][c]["live"]]
        if live and dead:
            text = f"only when `{mode}` is {joined_or(shown(v) for v in dict.fromkeys(live))}"
            silent = list(dict.fromkeys(v for c in dead for v in record["contexts"][c]["silent"]))
            if silent and silences:
                text += f" (otherwise only {silence_text(silent, record['kinds'])})"
            clauses.append(text)
    return "; ".join(clauses)


# What a call without values gives, by the kind of its result.
NONE_OF = {"values": "no values", "marks": "no marks", "indices": "no indices", "points": "no points"}


def silence_text(silent, kinds):
    """What the values that silence a call do: "0 or 1 change it, giving no
    marks at all"."""
    said = []
    kind = NONE_OF.get(next(iter(kinds.values()), None), "no values") if len(kinds) == 1 else "no values"
    for reason, what in (("empty", f"giving {kind} at all"), ("blank", "giving the answer for a single bar")):
        values = sorted({v for v, r in silent if r == reason}, key=lambda v: (str(type(v)), v))
        if values:
            said.append(f"{joined_or(shown(v) for v in values)} change it, {what}")

    return "; ".join(said)


def points_text(flags):
    if flags == {"set"}:
        return "which points there are (a point both give keeps its value)"
    if flags == {"values"}:
        return "the points' values"
    return "which points there are and their values"


def marks_complete(module, name, record):
    """Whether the calls at the key's default marked every code the pattern
    detector marks (True for other functions)."""
    own = indicator_ids(module).get(name, name)
    codes = ref_common.PATTERN_CODES.get(own)
    return not codes or set(map(float, codes)) <= record["codes"]


def key_text(module, name, key, record, keys):
    """The "changes" cell of one key."""
    effect_of = record["effect"]
    order = list(record["kinds"])
    changed = [p for p in order if effect_of.get(p) == 2]
    start = [p for p in order if effect_of.get(p) == 1]
    if changed or start:
        said = []
        if order == [None]:
            kind = record["kinds"][None]
            if changed:
                said.append(points_text(record["points"].get(None, set())) if kind == "points" else WHOLE[kind])
            else:
                said.append("only where the values start (the warm-up)")
        else:
            if changed:
                said.append(", ".join(f"`{p}`" for p in changed))
            if start:
                said.append(f"of {', '.join(f'`{p}`' for p in start)} only where the values start (the warm-up)")
        blank = sorted(set().union(*record["blank"].values()), key=repr) if record["blank"] else []
        if blank:
            said.append(f"{joined_or(shown(v) for v in blank)} give the answer for a single bar")
        clause = mode_clause(record, keys)
        said = ends_only(record, said)
        return "; ".join(said + ([clause] if clause else []))
    if (not any(c["measured"] for c in record["contexts"].values())
            or max(record["seen"].values(), default=0) < MIN_SEEN):
        return UNMEASURED
    if not marks_complete(module, name, record):
        return "not measured: no input tried made the call mark every code"
    silent = list(dict.fromkeys(v for c in record["contexts"].values() for v in c["silent"]))
    if silent:
        return f"nothing, except that {silence_text(silent, record['kinds'])}"
    return NOTHING


def ends_only(record, said):
    """The pieces of a cell whose changes only values near the ends of the
    range (F64_ENDS) make: what they change, at which values, and
    "nothing" from the nearest value tried that changes nothing on."""
    live = record["live"]
    if not live or not live <= set(F64_ENDS):
        return said
    quiet = sorted(record["taken"] - live)
    if not quiet:
        return said
    what = said[0]
    if max(live) < quiet[0]:
        return [f"{what} at {shown(max(live))} and below", f"nothing from {shown(quiet[0])} up (values tried)"] + said[1:]
    if min(live) > quiet[-1]:
        return [f"nothing up to {shown(quiet[-1])} (values tried)", f"{what} at {shown(min(live))} and above"] + said[1:]
    return [f"{what} only at {joined_or(shown(v) for v in sorted(live))}"] + said[1:]


def parameter_changes(module, name):
    """{key: text} of what each key of a function's table changes; None for
    a function none of whose keys is measured here."""
    record = measured_record(module, name)
    if not record:
        return None
    keys = keys_of(module, name)
    return {key: key_text(module, name, key, record[key], keys) for key, _, _ in keys}


def measured_record(module, name):
    """What each key of a function of the module's own was measured to
    change; None for a warm-up calculator or a function not measured."""
    if name not in own_functions(module) or name.startswith("calculate_"):
        return None
    return measured(module, name) or None


def result_key_sources(module, name):
    """{result key: "changed by: ..."} of a function's dict result, the
    keys of its table (or the parameters of a look-up) that change each key
    of the result."""
    if name in LOOKUPS and name in own_functions(module):
        return lookup_sources(module, name)
    if name == "calculate_indicator_warmup" and name in own_functions(module):
        return dispatch_sources(module)
    record = measured_record(module, name)
    if not record:
        return None
    keys = keys_of(module, name)
    order = list(dict.fromkeys(p for r in record.values() for p in r["kinds"]))
    if order == [None] or not order:
        return None
    out = {}
    for part in order:
        changers = []
        for key, _, _ in keys:
            e = record[key]["effect"].get(part, 0)
            blank = sorted(record[key]["blank"].get(part, ()), key=repr)
            if not e and blank:
                changers.append(f"`{key}` (only {joined_or(shown(v) for v in blank)}, giving the answer for a "
                                "single bar)")
            if not e:
                continue
            clause = mode_clause(record[key], keys, silences=False)
            notes = (["only where its values start"] if e == 1 else []) + ([clause] if clause else [])
            changers.append(f"`{key}`" + (f" ({'; '.join(notes)})" if notes else ""))
        if changers:
            out[part] = "changed by: " + ", ".join(changers)
        elif any(record[k]["seen"].get(part, 0) >= MIN_SEEN for k, _, _ in keys):
            out[part] = "changed by no parameter"
        else:
            out[part] = "not measured: no input tried gave it values"
    return out


# ---------------------------------------------------------------------------
# Warm-up calculators: each parameter given several values at several
# settings of the others.

WARMUP_VALUES = (1, 2, 7, 30, 300)


def warmup_changes(module, name):
    """{parameter: text} of a warm-up calculator: whether every other value
    of the parameter, at each of several settings of the others, gives
    another number, some do, or none does; None without parameters."""
    params = [p for p, _ in ref_common.parameters_of(module, name)]
    if (not params or not (name.startswith("calculate_") and name.endswith("warmup"))
            or name == "calculate_indicator_warmup"):
        return None
    fn = getattr(module, name)
    mixed = (3, 12, 26, 9, 50, 1, 200, 5, 40)
    settings = [dict.fromkeys(params, v) for v in (1, 5, 20, 100)]
    settings += [{p: mixed[(i + shift) % len(mixed)] for i, p in enumerate(params)} for shift in range(len(mixed))]
    out = {}
    for p in params:
        moved = [fn(*{**s, p: v}.values()) != fn(*s.values()) for s in settings for v in WARMUP_VALUES if v != s[p]]
        out[p] = ("the number, with every value" if all(moved) else
                  "the number, with some values only (see the formula)" if any(moved) else "nothing")
    return out


# The names `calculate_indicator_warmup` resolves (after lower-casing),
# each with its own rule; any other name takes the rule of "ema".
DISPATCH_NAMES = ("ad", "accumulation", "psar", "parabolic", "rsi", "adx", "ema", "williams", "williamsr",
                  "williams-r", "er", "kama", "kaufman", "efficiency", "sma", "hma", "wma", "mad", "alma", "stddev",
                  "linreg", "variance", "correlation", "percentrank", "meanabsolutedeviation", "bb", "bollinger",
                  "obv", "mfi", "vwap", "atr", "keltner", "supertrend", "chandelier", "projection", "macd",
                  "stochastic", "ichimoku", "chaikin", "kst", "bos", "breakofstructure", "po3", "amd", "powerofthree")


def dispatch_keys(module):
    """The `params` keys tried: the camelCase names of every warm-up
    calculator's parameters."""
    keys = {p for n in module.__all__ if n.startswith("calculate_") and n.endswith("warmup")
            and n != "calculate_indicator_warmup" for p, _ in ref_common.parameters_of(module, n)}
    return sorted({"".join(w.capitalize() if i else w for i, w in enumerate(p.split("_"))) for p in keys})


def dispatch_changes(module):
    """{name: [params keys that change its number]} of each name the
    dispatcher resolves, and of None (a name it does not know)."""
    fn = module.calculate_indicator_warmup
    out = {}
    for name in DISPATCH_NAMES + (None,):
        given = name or "no-such-indicator"
        base = fn(given, None)["warmup_period"]
        out[name] = [k for k in dispatch_keys(module)
                     if any(fn(given, {k: v})["warmup_period"] != base for v in (3, 30, 90))]
    return out


def dispatch_sources(module):
    changes = dispatch_changes(module)
    fn = module.calculate_indicator_warmup
    by_name = len({fn(n, None)["warmup_period"] for n in DISPATCH_NAMES}) > 1
    said = [p for p, moved in (("indicator_type", by_name), ("params", any(changes.values()))) if moved]
    return {"warmup_period": "changed by: " + ", ".join(f"`{p}`" for p in said) if said
            else "changed by no parameter"}


def dispatch_text(module):
    """The names the dispatcher resolves, grouped by the `params` keys that
    change their number."""
    groups = {}
    for name, keys in dispatch_changes(module).items():
        groups.setdefault(tuple(keys), []).append(name)
    said = []
    for keys, names in groups.items():
        named = ", ".join(f'"{n}"' for n in names if n is not None) + (", any other name" if None in names else "")
        said.append(f"{', '.join(f'`{k}`' for k in keys) or 'none'} for {named.lstrip(', ')}")
    return "The `params` keys that change the number (measured), by name: " + "; ".join(said) + "."


def warmup_text(module, name):
    """The sentence of a warm-up calculator on what its parameters change."""
    if name == "calculate_indicator_warmup":
        return dispatch_text(module)
    changes = warmup_changes(module, name)
    if not changes:
        return None
    said = "; ".join(f"`{p}`: {text}" for p, text in changes.items())
    return f"What each parameter changes (measured): {said}."
