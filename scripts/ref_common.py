"""What the reference generator's parts share: the declarations program's
tables, the parameters of each module function, the probe inputs that reach
every function's configuration reader, and the accepted range of each key
found by calling.

gen_reference.py writes the reference from these; ref_effects.py,
ref_nonfinite.py and ref_signals.py measure with them. This module imports
none of them. The probes and the ranges found are cached per process, so
that every part measures on the same inputs.
"""
import json
import math
import struct
import subprocess
import sys
from pathlib import Path

import numpy as np


PROGRAM = "velmora_declarations"


# Defaults that depend on the input, where the parameter table states a
# single value: the default the computation takes, as a rule.
DEFAULT_RULES = {
    ("classify_market_trend", "trailing_period_length"):
        "floor(n / 4) for n bars when that is 11 or more, else 10",
}


# The measuring inputs are built from operations whose results IEEE 754
# fixes (+, -, x, /, sqrt, running sums and products in order) and from the
# C library's exp, log, sin, cos and pow called on one value at a time.
# NumPy's vectorised exp, log, sin, cos and power take processor-specific
# code paths (AVX-512 where the processor has it) whose last bits differ from
# the C library's; an input built with them would differ in its last bits
# from one machine to another, and a rule decided by a rounding could then
# change a statement of the reference.

def _each(function, *args):
    """function applied to each element of the broadcast arguments: a float
    for scalars, else a float64 array of their shape."""
    arrays = np.broadcast_arrays(*(np.asarray(a, dtype=float) for a in args))
    values = [function(*v) for v in zip(*(a.ravel().tolist() for a in arrays))]
    out = np.array(values, dtype=float).reshape(arrays[0].shape)
    return float(out) if out.ndim == 0 else out


def _exp(x):
    try:
        return math.exp(x)
    except OverflowError:
        return math.inf


def _log(x):
    if x > 0.0 or math.isnan(x):
        return math.log(x)
    return -math.inf if x == 0.0 else math.nan


def _pow(x, y):
    try:
        return math.pow(x, y)
    except OverflowError:
        return math.inf
    except ValueError:  # 0 to a negative power, a negative number to a fraction
        return math.copysign(math.inf, x) if x == 0.0 else math.nan


def c_exp(x):
    """e^x of each element, as the C library's exp gives it."""
    return _each(_exp, x)


def c_log(x):
    """The natural logarithm of each element, as the C library's log gives it
    (-inf at 0, NaN below)."""
    return _each(_log, x)


def c_sin(x):
    """The sine of each element, as the C library's sin gives it."""
    return _each(math.sin, x)


def c_cos(x):
    """The cosine of each element, as the C library's cos gives it."""
    return _each(math.cos, x)


def c_pow(x, y):
    """x to the power y, element by element, as the C library's pow gives it."""
    return _each(_pow, x, y)


U32_MAX = 4294967295
I32_MIN, I32_MAX = -2147483648, 2147483647


def value_text(value):
    """A default parameter value, written the same way on every run."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if value is None:
        return "null"
    if isinstance(value, float):
        return repr(value) if math.isfinite(value) else str(value)
    if isinstance(value, (int, str)):
        return str(value)
    if hasattr(value, "tolist"):  # an empty array stands for an empty list
        return value_text(value.tolist())
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(value_text(v) for v in value) + "]"
    if isinstance(value, dict):
        return "{" + ", ".join(f"{k}: {value_text(value[k])}" for k in sorted(value)) + "}"
    return str(value)


def snake_key(key):
    """The snake_case name of a camelCase key ("kPeriod" -> "k_period")."""
    return "".join("_" + c.lower() if c.isupper() else c for c in key)


def program_path(module):
    return Path(module.__file__).resolve().parent / PROGRAM


def load_declarations(module, program=None):
    """The declarations document the program beside `module` prints."""
    program = Path(program) if program else program_path(module)
    if not program.exists():
        raise FileNotFoundError(f"{program} not found: build the module with -DVELMORA_BUILD_TESTS=ON")
    out = subprocess.run([str(program)], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def parameters_of(module, name):
    """[(parameter name, may be omitted)] from the function's signature text."""
    text = getattr(getattr(module, name), "__text_signature__", None) or "()"
    inner = text.strip()[1:-1].strip()
    out = []
    for part in filter(None, (p.strip() for p in inner.split(","))):
        out.append((part.split("=")[0].strip(), part.endswith("=None")))
    return out


def with_meaning(rows):
    """The rows, each described by the meaning the declarations give its key."""
    return [dict(r, description=r.get("meaning", "")) for r in rows]


def function_tables(declarations):
    """{function name: {"config": [row] | None, "positional": {parameter: row}}}."""
    out = {}
    for entry in declarations["indicators"]:
        for name in entry["names"]:
            config = with_meaning(entry["config"]["fields"]) if entry["config"] else None
            positional = {snake_key(r["key"]): r for r in with_meaning(entry["params"] or [])}
            out[name] = {"config": config, "positional": positional}
    for entry in declarations["fundamental_strategies"]:
        out[entry["function"]] = {"config": with_meaning(entry["fields"]), "positional": {}}
    for entry in declarations["positional"]:
        table = out.setdefault(entry["function"], {"config": None, "positional": {}})
        table["positional"].update({r["key"]: r for r in with_meaning(entry["params"])})
    return out


def anchor(title):
    kept = "".join(c for c in title.lower() if c.isalnum() or c in " -_")
    return kept.replace(" ", "-")


def probe_filing(i, **data):
    """A filing of company AAA, period `date` i thousand, filed 7 later."""
    base = {"revenue": 100.0 + i, "net_income": 10.0 + i % 3, "total_assets": 500.0, "total_liabilities": 200.0 - i,
            "operating_cash_flow": 12.0 + i % 5, "eps": 1.0 + 0.1 * i, "market_cap": 1000.0 + 10 * i,
            "shares_outstanding": 100.0, "total_equity": 300.0 + i}
    base.update(data)
    return {"symbol": "AAA", "date": 1000.0 * i, "filing_date": 1000.0 * i + 7.0, "period": f"Q{i % 4 + 1}",
            "data": base}


def probe_data(series=None):
    """{"series", "bars", "matrix", "arguments": {parameter name: value}}, on
    the given series (default: a rising sine wave of 80 values)."""
    if series is None:
        series = np.array([100.0 + 10.0 * math.sin(i / 7.0) + 0.05 * i for i in range(80)])
    n = len(series)
    bars = [{"time": float(i), "open": v, "high": v + 1.0, "low": v - 1.0, "close": v, "volume": 1000.0}
            for i, v in enumerate(series.tolist())]
    scores = [{"symbol": "AAA", "date": 0.0, "value": 1.0}]
    arguments = {
        **{name: series for name in ("values", "closes", "closings", "opens", "values1", "values2", "source")},
        "highs": series + 1.0,
        "lows": series - 1.0,
        "volumes": np.full(n, 1000.0),
        "condition": (np.arange(n) % 3 == 0).astype(float),
        "returns": np.diff(c_log(series)),
        "bb": {"upper": series + 2.0, "middle": series, "lower": series - 2.0},
        "config": None,
        "market_data": bars,
        "points": [probe_filing(i) for i in range(4)],
        "fundamentals": [probe_filing(i) for i in range(4)],
        "factors": scores,
        "value_factors": scores,
        "quality_factors": scores,
        "momentum_factors": scores,
        "on_chain_data": [{"metric": "activeAddresses", "time": 86400000.0 * i, "value": 100.0 + i}
                          for i in range(40)],
        "prediction_data": [{"market_id": "m", "time": float(i), "price": 0.5 + 0.01 * i, "volume": 1.0}
                            for i in range(10)],
    }
    return {"series": series, "bars": bars, "matrix": [[v, v * 1.01] for v in series.tolist()],
            "arguments": arguments}


_PROBE = {}


def probe_call(module, name, **given):
    """The function called with one valid argument per parameter (`given`
    overriding by name, None for the other optional ones); a list of bars or
    a matrix where a series is not what a parameter takes."""
    if not _PROBE:
        _PROBE.update(probe_data())
    params = parameters_of(module, name)
    series = _PROBE["series"]
    args = {p: given[p] if p in given else None if optional else _PROBE["arguments"].get(p, series)
            for p, optional in params}
    forms = {p: [_PROBE["bars"], _PROBE["matrix"], series, 3, 0.05] for p, _ in params if p not in given}
    culprit = None
    while True:
        try:
            result = getattr(module, name)(*args.values())
            _PROBE["last"] = dict(args)
            return result
        except (TypeError, ValueError) as e:
            # The refusal names the parameter, or is a conversion failure of
            # the form just tried.
            text = " ".join([str(e), *getattr(e, "__notes__", [])])
            named = next((p for p in forms if f"'{p}'" in text or f"invalid {p}" in text), None)
            culprit = named or (culprit if isinstance(e, TypeError) else None)
            if culprit is None or not forms[culprit]:
                raise
            args[culprit] = forms[culprit].pop(0)


# Bars every probe of a technical strategy runs on: long enough for every
# strategy's defaults.
PROBE_BARS = 400


def probe_input(reads):
    closes = [100.0 + 10.0 * math.sin(i / 7.0) + 0.05 * i for i in range(PROBE_BARS)]
    series = {"closes": closes, "opens": [c + 0.3 for c in closes], "highs": [c + 1.5 for c in closes],
              "lows": [c - 1.5 for c in closes], "volumes": [1000.0 + (i * 37) % 101 for i in range(PROBE_BARS)],
              "timestamps": [60000.0 * i for i in range(PROBE_BARS)]}
    return {name: np.array(series[name]) for name in reads}


EXTREMES = {"u32": (U32_MAX, 0), "i32": (I32_MAX, I32_MIN), "f64": (1e12, -1e12)}


def refusal_of(call, row):
    """The refusals `call(value)` answers for the extremes of the row's kind
    that are refusals of the value (not of the input's length, say), in
    order, without the zero refusal the row declares."""
    declared = f"{snake_key(row['key'])} must be greater than zero" if row.get("positive") else None
    messages = []
    for value in EXTREMES.get(row["kind"], ()):
        text = value_refusal(call, value)
        if text is not None and text != declared and text not in messages:
            messages.append(text)
    return messages


F64_MAX = sys.float_info.max


def value_refusal(call, value):
    """The message of the ValueError `call(value)` raises for the value
    itself (not for the input's length, say), or "MemoryError: " and the
    message of a MemoryError for a value the call cannot allocate for; None
    when the call takes it."""
    try:
        call(value)
    except ValueError as e:
        text = str(e)
        if (("must be" in text or "out of range" in text or "cannot allocate" in text)
                and "secondCloses" not in text and "data points" not in text):
            return text
    except MemoryError as e:
        if "cannot allocate" in str(e):
            return f"MemoryError: {e}"
    except (TypeError, OverflowError):
        pass
    return None


def f64_order(x):
    """An integer that orders doubles as their values do."""
    bits = struct.unpack("<q", struct.pack("<d", x))[0]
    return bits if bits >= 0 else -(bits & 0x7FFFFFFFFFFFFFFF)


def f64_of_order(k):
    bits = k if k >= 0 else (-k) | -0x8000000000000000
    return struct.unpack("<d", struct.pack("<q", bits))[0]


def boundary(call, taken, refused, kind):
    """The value next to `refused` that the call still takes, between
    `taken` (taken) and `refused` (refused), and the refusal just beyond it."""
    to_key, of_key = (f64_order, f64_of_order) if kind == "f64" else (int, int)
    a, b = to_key(taken), to_key(refused)
    message = value_refusal(call, refused)
    if kind != "f64" and b > a >= 0:
        # Powers of two from the refused side first: a bound that is one (a
        # size cap) is then found with a single call just inside it, which
        # may be the costly one (a call that takes a size works in that size).
        power = 1 << (b.bit_length() - 1)
        while power > a:
            text = value_refusal(call, power) if power < b else message
            if text is None:
                a = power
                break
            b, message = power, text
            power >>= 1
    while abs(b - a) > 1:
        mid = (a + b) // 2
        text = value_refusal(call, of_key(mid))
        if text is None:
            a = mid
        else:
            b, message = mid, text
    return of_key(a), message


ANCHORS = (1, 2, 3, 5, 10, 14, 20, 50, 100, 0, 0.5, 0.1, 0.01)


def accepted_of(call, row):
    """{"least", "greatest", "below", "above"} for a numeric row: the least
    and greatest value a call takes (None: the kind's extreme is taken) and
    the refusals just outside them; None for other kinds, or when no value
    tried is taken."""
    kind = row["kind"]
    extremes = {"u32": (0, U32_MAX), "i32": (I32_MIN, I32_MAX), "f64": (-F64_MAX, F64_MAX)}.get(kind)
    if extremes is None:
        return None
    default = row.get("default")
    candidates = ([default] if isinstance(default, (int, float)) and not isinstance(default, bool) else []) + [
        a for a in ANCHORS if kind == "f64" or isinstance(a, int)]
    anchor = next((c for c in candidates if value_refusal(call, float(c) if kind == "f64" else int(c)) is None), None)
    if anchor is None:
        return None
    anchor = float(anchor) if kind == "f64" else int(anchor)
    out = {"least": None, "greatest": None, "below": None, "above": None}
    low, high = extremes
    if value_refusal(call, low) is not None:
        out["least"], out["below"] = boundary(call, anchor, low, kind)
    if value_refusal(call, high) is not None:
        out["greatest"], out["above"] = boundary(call, anchor, high, kind)
    return out


def pair_config(entry, data):
    """The config a pair strategy needs beside a key (the second closes);
    {} for the others."""
    if any(r["key"] == "secondCloses" for r in entry["fields"]):
        return {"secondCloses": data["closes"] * 1.01}
    return {}


_RANGES = {}


def runtime_ranges(module, entry):
    """{key: accepted_of(...)} of a technical strategy's numeric keys, each
    given alone (a pair strategy's second closes beside it) over PROBE_BARS
    bars; found once per strategy and module (a search near a size cap runs
    calls that work in that size)."""
    if (module, entry["id"]) not in _RANGES:
        _RANGES[(module, entry["id"])] = found_ranges(module, entry)
    return _RANGES[(module, entry["id"])]


def found_ranges(module, entry):
    data = probe_input(entry["reads"])
    base = pair_config(entry, data)
    return {row["key"]: accepted_of(lambda v: module.run_strategy(entry["id"], data, {**base, row["key"]: v}), row)
            for row in entry["fields"]}


# Keys of dict results that hold states or codes, not values: no start is
# stated for them (a 0 there is a state).
STATE_KEYS = {"larsson": ("signal",), "super_trend": ("direction",), "parabolic_sar": ("trends",),
              "ttm_squeeze": ("breakout",)}


# The codes a pattern detector marks (every other bar: 0), by indicator id.
PATTERN_CODES = {
    "cup_and_handle": {1: "close above the handle's high"},
    "double_bottom": {1: "close above the highest high between the two lows"},
    "double_top": {-1: "close below the lowest low between the two highs"},
    "elliott_wave": {1: "bullish impulse", -1: "bearish impulse", 2: "bullish correction-continuation",
                     -2: "bearish correction-continuation"},
    "bullish_engulfing": {1: "second candle of the pattern"},
    "bearish_engulfing": {1: "second candle of the pattern"},
    "flags_pennants": {1: "breakout after a rising pole", -1: "breakdown after a falling pole"},
    "head_and_shoulders": {1: "break above the neckline of an inverse pattern",
                           -1: "break below the neckline of a top"},
    "stars": {1: "third candle of a morning star", -1: "third candle of an evening star"},
    "triangles": {1: "upward break", -1: "downward break"},
    "wedges": {1: "falling wedge broken upwards", -1: "rising wedge broken downwards"},
    "break_of_structure": {1: "bullish break of structure", 2: "bullish change of character",
                           -1: "bearish break of structure", -2: "bearish change of character"},
    "power_of_three": {1: "bullish distribution (dip below the range, close above its high)",
                       -1: "bearish distribution (rise above the range, close below its low)"},
}


def indicator_ids(declarations):
    """{module function name: indicator id} of every indicator and alias."""
    return {name: e["id"] for e in declarations["indicators"] for name in e["names"]}


def varied_probe(seed, n):
    """Probe input on a random walk of n bars whose opens, highs, lows and
    volumes vary apart from the closes."""
    rng = np.random.default_rng(seed)
    series = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    data = probe_data(series)
    arguments = data["arguments"]
    arguments["opens"] = series + rng.normal(0.0, 0.5, n)
    arguments["highs"] = np.maximum(series, arguments["opens"]) + rng.uniform(0.1, 1.5, n)
    arguments["lows"] = np.minimum(series, arguments["opens"]) - rng.uniform(0.1, 1.5, n)
    arguments["volumes"] = rng.uniform(500.0, 2000.0, n)
    arguments["values2"] = series + np.cumsum(rng.normal(0.0, 0.5, n))
    arguments["advances"] = rng.uniform(100.0, 300.0, n)
    arguments["declines"] = rng.uniform(100.0, 300.0, n)
    # Events at random bars: the first one, where a value taken at an event
    # starts, lies elsewhere on each walk.
    arguments["condition"] = (rng.uniform(0.0, 1.0, n) < 0.3).astype(float)
    return data


def with_probe(data, call):
    """call() with the probes' input replaced by `data`."""
    saved = dict(_PROBE)
    _PROBE.clear()
    _PROBE.update(data)
    try:
        return call()
    finally:
        _PROBE.clear()
        _PROBE.update(saved)


def must_give_rows(module, name, table):
    """The rows of the parameters a signature shows without a default but
    whose table declares one, each with "none_taken": whether a call takes
    None for it (and then the default; else the row states no default)."""
    if not table:
        return []
    rows = []
    for p, optional in parameters_of(module, name):
        row = table["positional"].get(p)
        if optional or row is None or row.get("default") is None:
            continue
        try:
            probe_call(module, name, **{p: None})
            row = dict(row, key=p, none_taken=True)
        except TypeError:
            row = dict(row, key=p, none_taken=False, default=None)
        row["refused"] = refusal_of(lambda v: probe_call(module, name, **{p: v}), row)
        row["accepted"] = accepted_of(lambda v: probe_call(module, name, **{p: v}), row)
        rows.append(row)
    return rows
