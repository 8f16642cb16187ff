"""Every module function called as a hostile caller calls it.

`generic_call(name, n)` gives arguments for every parameter of a module
function (bar series of n bars, numbers, texts, records, a configuration),
each found by trying candidates until the call no longer refuses that
parameter. `hostile_forms` gives, for one argument position, the same
values in forms whose conversion runs Python code or allocates objects the
cyclic collector tracks: a series as a list or tuple whose first value has
__float__, an int as an object with __index__, a float as an object with
__float__, a configuration as a dict subclass or holding an int of 2**63,
a record list as a list subclass. `Armed` makes the call with a collector
callback armed to fire at the first collection inside it, which rewrites
(or resizes, with refcheck=False) every array passed to the call.

A sweep case is "name|bars|position|form|variant", the variant "rewrite",
"resize", or "resize subclass" (every float64 array passed, in dicts too,
as an array of a subclass with nothing of its own, which the call holds as
it is, resized); `run_case` answers its verdict. Run as a script, this module is the worker of
`sweep_in_subprocesses`: it reads case ids from stdin, one a line, and
writes "start <id>" before and [verdict, id] as JSON after each case, so
that a crash marks its case."""
import gc
import json
import math
import os
import struct
import subprocess
import sys

import numpy as np

import velmora

# The release threshold: a heavy call on this many bars or more copies its
# series and computes without the interpreter lock.
RELEASE_BARS = 4096


def bar_arrays(n, seed=1):
    rng = np.random.default_rng(seed)
    c = 100 + np.cumsum(rng.normal(size=n))
    other = 50 + np.cumsum(rng.normal(size=n))
    return {"closes": c, "highs": c + 1 + rng.uniform(size=n), "lows": c - 1 - rng.uniform(size=n),
            "opens": c + rng.normal(scale=0.5, size=n), "volumes": rng.uniform(1000, 5000, size=n),
            "other": other, "counts": np.floor(rng.uniform(0, 100, size=n)),
            "flags": (rng.uniform(size=n) < 0.3).astype(np.float64)}


def _filing(i, **data):
    base = {"revenue": 100.0 + i, "net_income": 10.0 + i, "eps": 1.0 + 0.1 * i, "total_assets": 500.0,
            "total_liabilities": 200.0, "shares_outstanding": 50.0, "operating_cash_flow": 12.0,
            "free_cash_flow": 8.0, "book_value": 300.0, "dividends_per_share": 0.5}
    base.update(data)
    return {"symbol": "ACME", "date": 86400.0 * 90 * i, "filing_date": 86400.0 * 90 * i + 1, "period": "Q1",
            "data": base}


def _bars(n):
    b = bar_arrays(n)
    return [{"time": 86400.0 * i, "open": float(b["opens"][i]), "high": float(b["highs"][i]),
             "low": float(b["lows"][i]), "close": float(b["closes"][i]), "volume": float(b["volumes"][i])}
            for i in range(n)]


def _filings(n):
    return [_filing(i) for i in range(min(n, 12))]


def _factors(n):
    return [{"symbol": s, "date": 0.0, "value": v} for s, v in (("ACME", 1.5), ("BETA", -0.5), ("GAMMA", 0.2))]


def _on_chain(n):
    return [{"metric": m, "time": 86400.0 * i, "value": 100.0 + i}
            for i in range(min(n, 20)) for m in ("marketCap", "transactionVolume", "exchangeNetflow",
                                                 "activeAddresses", "stakedSupply", "totalSupply")]


def _odds(n):
    return [{"market_id": "m", "time": 86400.0 * i, "price": 0.3 + 0.01 * i, "volume": 10.0 + i}
            for i in range(min(n, 20))]


def _reports(n):
    return [{"symbol": "ACME", "date": 86400.0 * i, "eps_actual": 1.0 + 0.1 * i, "eps_estimated": 1.0}
            for i in range(min(n, 8))]


def _series(key, scale=1.0):
    return lambda b, n: b[key] * scale


def _matrix(b, n):
    return np.stack([b["closes"], b["other"], b["opens"]], axis=1)


# Candidate values per parameter name, tried in order; a factory takes the
# bar arrays and n. Unknown names try FALLBACK.
_INTS = {"period": 14, "lookaround": 5, "fast_period": 12, "slow_period": 26, "signal_period": 9, "smooth": 3,
         "k_period": 14, "d_period": 3, "short": 9, "medium": 26, "long": 52, "roc1": 10, "roc2": 15,
         "roc3": 20, "roc4": 30, "sma1": 10, "sma2": 10, "sma3": 10, "sma4": 15, "accumulation_period": 10,
         "manipulation_bars": 3, "min_separation": 5, "min_duration": 10, "min_wave_separation": 5,
         "pole_length": 5, "consolidation_bars": 5, "min_distance": 5, "min_points": 3, "bb_period": 20,
         "kc_period": 20, "trailing_period_length": 10, "anchor_index": 5, "bins": 10, "periods": 252,
         "trendline_points": 3, "lookback": 20, "mi_period": 10, "r_period": 10, "ema_period": 10}
_FLOATS = {"tolerance": 0.02, "deviation": 5.0, "cup_depth": 0.1, "handle_retracement": 0.5,
           "wave2_retracement": 0.5, "wave4_retracement": 0.5, "wave3_min_extension": 1.0,
           "retracement_tolerance": 0.1, "breakout_threshold": 0.01, "body_ratio_threshold": 0.3,
           "gap_threshold": 0.0, "convergence_tolerance": 0.05, "bb_std_dev": 2.0, "multiplier": 2.0,
           "start": 1000.0, "slope_tolerance": 0.1, "accumulation_threshold": 0.5,
           "manipulation_threshold": 0.5, "high": 12.0, "low": 9.0, "close": 10.5}
_TEXTS = {"id": "rsi", "category": "momentum", "name": "value_strategy", "indicator_type": "rsi",
          "mode": "close"}
_SERIES = {"closes": "closes", "closings": "closes", "values": "closes", "returns": "other",
           "source": "closes", "values1": "closes", "values2": "other", "highs": "highs", "lows": "lows",
           "opens": "opens", "volumes": "volumes", "advances": "counts",
           "declines": "counts", "condition": "flags"}
_RECORDS = {"fundamentals": _filings, "factors": _factors, "value_factors": _factors,
            "quality_factors": _factors, "momentum_factors": _factors, "on_chain_data": _on_chain,
            "prediction_data": _odds, "reports": _reports, "market_data": _bars}
_FALLBACK = [_series("closes"), lambda b, n: 10, lambda b, n: 0.5, lambda b, n: "rsi", lambda b, n: _bars(n),
             lambda b, n: {}]


def _candidates(param):
    if param in _SERIES:
        key = _SERIES[param]
        out = [_series(key)]
        if param == "condition":
            out.append(lambda b, n: b["flags"] > 0)
        out.append(_matrix)
        return out
    if param in _INTS:
        v = _INTS[param]
        return [lambda b, n: v, lambda b, n: float(v)]
    if param in _FLOATS:
        v = _FLOATS[param]
        return [lambda b, n: v]
    if param in _TEXTS:
        v = _TEXTS[param]
        return [lambda b, n: v]
    if param in _RECORDS:
        make = _RECORDS[param]
        return [lambda b, n: make(n)]
    if param == "prices":
        return [_series("closes"), lambda b, n: _bars(n), _matrix]
    if param == "points":
        return [lambda b, n: _filings(n), lambda b, n: np.stack([np.arange(float(n)), b["closes"]], axis=1)]
    if param == "bb":
        return [lambda b, n: {"upper": b["closes"] + 2, "middle": b["closes"], "lower": b["closes"] - 2}]
    if param == "input":
        return [lambda b, n: {k: b[k] for k in ("closes", "highs", "lows", "opens", "volumes")}]
    if param == "params":
        return [lambda b, n: {"period": 14}]
    if param == "config":
        return [lambda b, n: {}]
    return list(_FALLBACK)


def parameters(name):
    """[(parameter name, optional)] of the module function `name`."""
    text = getattr(velmora, name).__text_signature__.strip("()")
    return [(p[:-5], True) if p.endswith("=None") else (p, False) for p in text.split(", ") if p]


def _refused(error, param):
    return (any(note == f"while processing '{param}'" for note in getattr(error, "__notes__", []))
            or str(error).startswith(f"invalid {param}:"))


_CHOICES = {}


def _choose(name):
    """The index of the candidate chosen for each parameter of `name` (None:
    an optional parameter left out), found on a short input."""
    params = parameters(name)
    b = bar_arrays(40)
    cands = [_candidates(p) + ([None] if optional else []) for p, optional in params]
    chosen = [0] * len(params)
    fn = getattr(velmora, name)
    for _ in range(sum(len(c) for c in cands) + 1):
        args = [None if c[i] is None else c[i](b, 40) for c, i in zip(cands, chosen)]
        try:
            fn(*args)
            break
        except Exception as e:  # noqa: BLE001 - any error but a refused parameter ends the search
            bad = [k for k, (p, _) in enumerate(params) if _refused(e, p)]
            if not bad or chosen[bad[0]] + 1 >= len(cands[bad[0]]):
                break
            chosen[bad[0]] += 1
    return [None if c[i] is None else i for c, i in zip(cands, chosen)]


def generic_call(name, n, seed=1):
    """Fresh arguments for every parameter of `name` (None for an optional
    parameter no candidate suits), for inputs of n bars."""
    if name not in _CHOICES:
        _CHOICES[name] = _choose(name)
    b = bar_arrays(n, seed)
    params = parameters(name)
    return [None if i is None else _candidates(p)[i](b, n) for (p, _), i in zip(params, _CHOICES[name])]


# ---------------------------------------------------------------------------
# Forms whose conversion runs Python code that allocates tracked objects.

class Flt:
    """A number read through __float__, which allocates a list first."""
    __slots__ = ("v",)

    def __init__(self, v):
        self.v = v

    def __float__(self):
        _ = [self.v]
        return float(self.v)

    def __repr__(self):
        return f"Flt({self.v!r})"


class Idx:
    """An int read through __index__, which allocates a list first."""
    __slots__ = ("v",)

    def __init__(self, v):
        self.v = v

    def __index__(self):
        _ = [self.v]
        return self.v

    def __repr__(self):
        return f"Idx({self.v!r})"


class Dict(dict):
    pass


class ReViewed(np.ndarray):
    """Every float64 array made of one is re-viewed as float32 by
    __array_finalize__ (its last dimension doubled)."""

    def __array_finalize__(self, obj):
        if self.dtype == np.float64 and self.ndim and self.flags.c_contiguous:
            self.dtype = np.float32


class Swapping(np.ndarray):
    """Every float array made of one has its byte order swapped by
    __array_finalize__."""

    def __array_finalize__(self, obj):
        if self.dtype.kind == "f":
            self.dtype = self.dtype.newbyteorder()


class List(list):
    pass


class Plain(np.ndarray):
    """A subclass with nothing of its own."""


def subclassed(args):
    """The arguments with every float64 array (in dicts too) as a Plain
    array owning a copy of its values."""
    def one(value):
        if isinstance(value, np.ndarray) and value.dtype == np.float64:
            return np.array(value).view(Plain).copy()
        if isinstance(value, dict):
            return type(value)({k: one(v) for k, v in value.items()})
        return value
    return [one(a) for a in args]


BIG = 2 ** 63

_BIG_FIELDS = {}


def big_field(name, args, position):
    """A key of the configuration at `position` that takes the exact int
    2**63 (a float field) without refusing the call; None when there is none."""
    key = (name, position)
    if key not in _BIG_FIELDS:
        _BIG_FIELDS[key] = None
        fn = getattr(velmora, name)
        trial = list(args)
        trial[position] = {"\x01": 0}
        fields = []
        try:
            fn(*trial)
        except Exception as e:  # noqa: BLE001 - the message names the fields
            text = str(e)
            if "unknown field" in text and "expected" in text:
                fields = text.split("expected", 1)[1].split("`")[1::2]
        for field in fields:
            trial[position] = dict(args[position] or {}, **{field: BIG})
            try:
                fn(*trial)
            except Exception as e:  # noqa: BLE001
                if "invalid" in str(e) or _refused(e, parameters(name)[position][0]):
                    continue
            _BIG_FIELDS[key] = field
            break
    return _BIG_FIELDS[key]


def hostile_forms(name, args, position):
    """{form: value} for the argument at `position`: the same values in
    forms whose conversion runs Python code or allocates tracked objects."""
    v = args[position]
    param = parameters(name)[position][0]
    if v is None or isinstance(v, (bool, str)):
        return {}
    if isinstance(v, np.ndarray):
        if v.dtype != np.float64:
            return {"list": List(v.tolist())}
        # Only the first value goes through __float__: its conversion
        # allocates, and long inputs stay cheap. A list at even positions, a
        # tuple at odd ones (both take one road).
        values = v.tolist()
        if values:
            values[0] = Flt(values[0])
        return {"list": values} if position % 2 == 0 else {"tuple": tuple(values)}
    if isinstance(v, int):
        return {"__index__": Idx(v)}
    if isinstance(v, float):
        return {"__float__": Flt(v)}
    if isinstance(v, dict):
        out = {"dict subclass": Dict(v)}
        if param in ("config", "params"):
            field = big_field(name, args, position)
            if field is not None:
                out["2**63 in an exact dict"] = dict(v, **{field: BIG})
        if param == "input":
            first = next(iter(v))
            values = v[first].tolist()
            values[0] = Flt(values[0])
            out["a list in the dict"] = dict(v, **{first: values})
        return out
    if isinstance(v, list):
        return {"list subclass": List(v)}
    return {}


def arrays_in(value, out=None):
    """The float ndarrays in `value` (arguments, containers), each once."""
    out = [] if out is None else out
    if isinstance(value, np.ndarray):
        if value.dtype == np.float64 and not any(value is a for a in out):
            out.append(value)
    elif isinstance(value, dict):
        for v in value.values():
            arrays_in(v, out)
    elif isinstance(value, (list, tuple)):
        for v in value:
            arrays_in(v, out)
    return out


def bits(value):
    """A result as comparable plain values, floats by their bits (one NaN)."""
    if isinstance(value, np.ndarray):
        a = value.copy()
        if a.dtype.kind == "f":
            a[np.isnan(a)] = np.nan
        return ("A", a.dtype.str, a.shape, a.tobytes())
    if isinstance(value, dict):
        return ("D", tuple((k, bits(v)) for k, v in value.items()))
    if isinstance(value, (list, tuple)):
        return (type(value).__name__, tuple(bits(v) for v in value))
    if isinstance(value, float):
        return ("F", struct.pack("<d", math.nan if math.isnan(value) else value))
    return value


def outcome(call):
    """The result of call() as bits, or the type and text of its error."""
    try:
        return bits(call())
    except Exception as e:  # noqa: BLE001 - the error is the outcome
        return ("error", type(e).__name__, str(e))


def drain_free_lists():
    """Takes every list, dict and small tuple the interpreter keeps for
    reuse and returns them: a container made while they are held is new
    memory, which counts towards the collector's threshold (a reused one
    does not)."""
    return ([[] for _ in range(100)], [{} for _ in range(100)],
            [((i,), (i, i), (i, i, i), (i, i, i, i)) for i in range(2000)])


class Armed:
    """A collector callback that, armed, fires at the first collection's
    start: it rewrites every array of `arrays` (new values, same shape) or,
    with `resize`, resizes each to 3 values (refcheck=False) and allocates
    arrays of the old size, which may take the freed memory. It then restores
    the collector's thresholds."""

    def __init__(self, arrays, resize):
        self.arrays = arrays
        self.resize = resize
        self.armed = False
        self.fired = False
        self.junk = []
        self.thresholds = gc.get_threshold()

    def __call__(self, phase, info):
        if phase != "start" or not self.armed:
            return
        self.armed = False
        self.fired = True
        gc.set_threshold(*self.thresholds)
        self.attack()

    def attack(self):
        """What the callback does to the arrays when it fires."""
        for a in self.arrays:
            if not a.flags.writeable:
                continue
            if self.resize:
                old = a.size
                try:
                    a.resize(3, refcheck=False)
                except ValueError:  # a view: its values change instead
                    a[...] = -a
                for _ in range(3):
                    self.junk.append(np.full(old, -7.5e300))
            else:
                a[...] = -3.0 * a[::-1] + 1.0

    def call(self, fn, args):
        """fn(*args) with the callback armed; its outcome."""
        args = tuple(args)
        held = drain_free_lists()
        gc.callbacks.append(self)
        try:
            self.armed = True
            gc.set_threshold(1)
            try:
                result = fn(*args)
            except Exception as e:  # noqa: BLE001 - the error is the outcome
                return ("error", type(e).__name__, str(e))
            finally:
                self.armed = False
                gc.set_threshold(*self.thresholds)
            return bits(result)
        finally:
            gc.callbacks.remove(self)
            del held


# ---------------------------------------------------------------------------
# The sweep: every function, every argument position, every hostile form,
# with the arrays rewritten and resized.

SMALL = 48


def heavy_names():
    """The functions that release the lock on RELEASE_BARS bars of their
    generic arguments (found through the lock probe)."""
    import ctypes
    lib = ctypes.CDLL(velmora.__file__)
    lib.velmora_probe_lock_releases.restype = ctypes.c_ulonglong
    out = []
    for name in velmora.__all__:
        if not parameters(name):
            continue
        args = generic_call(name, RELEASE_BARS)
        if not arrays_in(args):
            continue
        before = lib.velmora_probe_lock_releases()
        try:
            getattr(velmora, name)(*args)
        except Exception:  # noqa: BLE001
            pass
        if lib.velmora_probe_lock_releases() > before:
            out.append(name)
    return out


def cases(names, n):
    """Case ids "name|n|position|form|variant" of the sweep over `names`."""
    out = []
    for name in names:
        if not parameters(name):
            continue
        args = generic_call(name, n)
        for position in range(len(args)):
            for form in hostile_forms(name, args, position):
                for variant in ("rewrite", "resize", "resize subclass"):
                    out.append(f"{name}|{n}|{position}|{form}|{variant}")
    return out


# The verdict of run_case on a changed outcome: the call read arrays it had
# taken after the callback changed or freed them, or read them in a state
# they never had whole (part before the callback, part after).
TAKEN = "mismatch"


def run_case(case):
    """'ok', or how the armed call's outcome differs from the call's on the
    values passed, nor its outcome on the arrays as the callback left them
    (TAKEN)."""
    name, n, position, form, variant = case.split("|")
    n, position = int(n), int(position)
    fn = getattr(velmora, name)
    resize = variant.startswith("resize")

    def arguments():
        args = generic_call(name, n)
        args[position] = hostile_forms(name, args, position)[form]
        return subclassed(args) if variant == "resize subclass" else args

    want = outcome(lambda: fn(*arguments()))
    args = arguments()
    armed = Armed(arrays_in(args), resize)
    got = armed.call(fn, args)
    if got == want:
        return "ok"
    # The callback may fire while the arguments are converted, before the call
    # reads the arrays: the call then computes from the arrays as the callback
    # left them, as a call given them would.
    after = arguments()
    Armed(arrays_in(after), resize).attack()
    if armed.fired and got == outcome(lambda: fn(*after)):
        return "ok"
    return TAKEN + ("" if armed.fired else " (the callback did not fire)")


def _worker():
    for line in sys.stdin:
        case = line.strip()
        if not case:
            continue
        print("start", case, flush=True)
        verdict = run_case(case)
        print(json.dumps([verdict, case]), flush=True)


def child_env():
    """The environment of a child interpreter: this one's, with its module
    search path."""
    return dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))


def _sweep_one_worker(group, timeout):
    verdicts = {}
    remaining = list(group)
    here = os.path.dirname(os.path.abspath(__file__))
    while remaining:
        proc = subprocess.run([sys.executable, os.path.join(here, "hostile_calls.py")],
                              input="\n".join(remaining) + "\n", capture_output=True, text=True,
                              timeout=timeout, cwd=here, env=child_env())
        started = None
        for line in proc.stdout.splitlines():
            if line.startswith("start "):
                started = line[6:]
            elif line.startswith("["):
                verdict, case = json.loads(line)
                verdicts[case] = verdict
                started = None
        if started is not None:
            lines = proc.stderr.strip().splitlines()
            # a sanitizer's summary line, else the last lines
            tail = [line for line in lines if line.startswith("SUMMARY:")] or lines[-3:]
            verdicts[started] = f"crash (exit status {proc.returncode}): " + " | ".join(tail)
        elif proc.returncode != 0 or any(c not in verdicts for c in remaining):
            raise RuntimeError(f"the sweep's worker failed outside a case:\n{proc.stderr}")
        remaining = [c for c in remaining if c not in verdicts]
    return verdicts


def sweep_in_subprocesses(all_cases, workers=4, timeout=1800):
    """{case: verdict} for every case, run by `workers` processes side by
    side; a case during which its process died is 'crash (exit status)',
    and a new process takes the rest of that process's cases."""
    from concurrent.futures import ThreadPoolExecutor
    groups = [all_cases[i::workers] for i in range(workers)]
    verdicts = {}
    with ThreadPoolExecutor(workers) as pool:
        for part in pool.map(lambda g: _sweep_one_worker(g, timeout), [g for g in groups if g]):
            verdicts.update(part)
    return verdicts


if __name__ == "__main__":
    _worker()
