"""velmora's call boundary against a hostile caller: Python code run in the
middle of a call (collector callbacks, finalizers, warning hooks, __index__
and __float__ methods) that rewrites or resizes the caller's arrays, dict
keys of str subclasses, non-ASCII config keys, and inputs whose length takes
Python code to read. No call may crash, read freed memory or compute from
values written while it reads them: Python code that runs while the
arguments are converted is over before any array is read, and the call
computes from the arrays as that code left them; a call that releases the
interpreter lock runs no Python code without it.

Whatever could crash runs in a child interpreter, so that a crash fails one
test."""
import ctypes
import gc
import json
import os
import subprocess
import sys
import textwrap
import warnings
import weakref

import numpy as np
import pytest

import hostile_calls
import velmora
from helpers import same, Sequence, object_array

HERE = os.path.dirname(os.path.abspath(__file__))
RELEASE_BARS = hostile_calls.RELEASE_BARS

_LIB = ctypes.CDLL(velmora.__file__)
_LIB.velmora_probe_lock_releases.restype = ctypes.c_ulonglong

# The start of every child's script: the array helpers the children share.
_PRELUDE = """
import gc, json, sys
import numpy as np
import velmora
import hostile_calls
from helpers import same

def walk(n, seed):
    rng = np.random.default_rng(seed)
    return 100 + np.cumsum(rng.normal(size=n))

def same_result(got, want):
    # an array, or a dict of arrays
    if isinstance(want, dict):
        assert got.keys() == want.keys()
        for k in want:
            same(got[k], want[k])
    else:
        same(got, want)
"""


def in_child(*parts, timeout=300):
    """Runs the script made of `parts` (each dedented, after _PRELUDE) in a
    fresh interpreter; its standard output. The child must exit normally
    within `timeout` seconds: a crash, a hang or a failed assertion fails the
    test with the child's exit status and error output."""
    script = "\n".join(textwrap.dedent(part) for part in (_PRELUDE, *parts))
    proc = subprocess.run([sys.executable, "-c", script], capture_output=True,
                          text=True, cwd=HERE, env=hostile_calls.child_env(), timeout=timeout)
    assert proc.returncode == 0, f"the child exited with status {proc.returncode}:\n{proc.stderr[-3000:]}"
    return proc.stdout


def walk(n, seed):
    rng = np.random.default_rng(seed)
    return 100 + np.cumsum(rng.normal(size=n))


def lock_releases(call):
    """How many times call() released the interpreter lock on this thread."""
    before = _LIB.velmora_probe_lock_releases()
    call()
    return _LIB.velmora_probe_lock_releases() - before


# ---------------------------------------------------------------------------
# run_strategy's configuration is read with the lock held.

@pytest.mark.parametrize("n", [RELEASE_BARS, 5000])
def test_a_non_ascii_config_key_is_refused_alike_on_any_length(n):
    # The snake_case key is rewritten in camelCase through the text of a
    # non-ASCII letter: a call that computes without the lock (4,096 bars or
    # more) must still give the message the short calls give.
    messages = set()
    for short in (1000, RELEASE_BARS - 1):
        with pytest.raises(ValueError) as e:
            velmora.run_strategy("rsi", {"closes": 100 + np.cumsum(np.sin(np.arange(short)))}, {"period_é": 14})
        messages.add(str(e.value))
    assert len(messages) == 1 and "unknown field `periodÉ`" in str(e.value)
    out = in_child(f"""
        c = 100 + np.cumsum(np.sin(np.arange({n})))
        try:
            velmora.run_strategy("rsi", {{"closes": c}}, {{"period_é": 14}})
        except ValueError as e:
            print(json.dumps(str(e)))
    """)
    assert json.loads(out) == str(e.value)


# ---------------------------------------------------------------------------
# Several keys of an input dict with one series text: the last one wins.

_DUPLICATES = """
class K(str):
    # every K is a key of its own, whatever its text
    __hash__ = object.__hash__
    __eq__ = object.__eq__

def with_duplicates(first, key, values):
    d = {"closes": first}
    for v in values:
        d[K(key)] = v
    return d

def error_of(call):
    try:
        call()
    except ValueError as e:
        return str(e)
    raise AssertionError("not refused")
"""


@pytest.mark.parametrize("n", [300, 5000])
@pytest.mark.parametrize("key", ["opens", "closes"])
def test_the_last_of_several_keys_with_one_series_text_wins(key, n):
    # 40 keys "opens" (a series rsi does not read: only checked) or
    # "closes" (read) after the plain "closes": the call is the one on a
    # plain dict holding the last value; a NaN only in an earlier duplicate
    # is ignored, a NaN in the last one refused as in the plain dict.
    in_child(_DUPLICATES, f"""
        n, key = {n}, {key!r}
        c = walk(n, 1)
        values = [walk(n, s) for s in range(2, 42)]
        plain = dict({{"closes": c}}, **{{key: values[-1]}})
        want = velmora.run_strategy("rsi", plain)
        same(velmora.run_strategy("rsi", with_duplicates(c, key, values)), want)

        earlier = [v.copy() for v in values]
        earlier[10][n // 2] = np.nan
        same(velmora.run_strategy("rsi", with_duplicates(c, key, earlier)), want)

        last = [v.copy() for v in values]
        last[-1][n // 2] = np.nan
        message = error_of(lambda: velmora.run_strategy("rsi", dict(plain, **{{key: last[-1]}})))
        assert message == f"{{key}} must be an array of numbers", message
        assert error_of(lambda: velmora.run_strategy("rsi", with_duplicates(c, key, last))) == message
    """)


# ---------------------------------------------------------------------------
# Python code run while the arguments are converted never reaches an array
# read in place: a collector callback, a finalizer, a warning hook.

_ARMED = """
junk = []

def attack(arrays, mode):
    for a in arrays:
        if mode == "resize":
            old = a.size
            a.resize(3, refcheck=False)
            junk.extend(np.full(old, -7.5e300) for _ in range(3))
        else:
            a[:] = -3.0 * a[::-1] + 1.0
"""


@pytest.mark.parametrize("mode", ["rewrite", "resize"])
def test_a_collection_while_the_config_converts_is_over_before_the_series_is_read(mode):
    # An int of 2**63 sends the exact config dict down the general
    # conversion, whose allocations can start the cyclic collector.
    in_child(_ARMED, f"""
        mode = {mode!r}
        c = walk(300, 1)
        config = {{"period": 20, "stdDev": 2 ** 63}}
        want = velmora.bollinger_bands(c.copy(), config)
        fired = []

        def callback(phase, info):
            if phase == "start" and not fired:
                fired.append(True)
                attack([c], mode)

        held = hostile_calls.drain_free_lists()
        gc.callbacks.append(callback)
        gc.set_threshold(1)
        try:
            got = velmora.bollinger_bands(c, config)
        finally:
            gc.set_threshold(700, 10, 10)
            gc.callbacks.remove(callback)
        assert fired
        # The collection comes while the config converts, before the series
        # is read: the call reads it as the callback left it, whole.
        after = walk(300, 1)
        attack([after], mode)
        assert hostile_calls.outcome(lambda: got) == hostile_calls.outcome(
            lambda: velmora.bollinger_bands(after, config))
    """)


# The functions whose config dict can hold 2**63 in a float field, and the
# position of the config.
BIG_CONFIGS = [("bollinger_bands", 1), ("bb", 1), ("percentile_linear_interpolation", 1),
               ("percentile_nearest_rank", 1), ("parabolic_sar", 3), ("tarsel_ribbons", 3),
               ("tarsel_width_percentile", 3), ("twp", 3), ("volume_surge", 1), ("vs", 1)]


BIG_CASES = {(name, position, n): [f"{name}|{n}|{position}|2**63 in an exact dict|{v}"
                                   for v in ("rewrite", "resize", "resize subclass")]
             for name, position in BIG_CONFIGS for n in (300, RELEASE_BARS - 1)}


@pytest.fixture(scope="module")
def big_config_verdicts():
    return hostile_calls.sweep_in_subprocesses([c for cases in BIG_CASES.values() for c in cases])


@pytest.mark.parametrize("name, position, n", list(BIG_CASES))
def test_a_config_with_an_int_of_2_63_leaves_the_series_as_passed(big_config_verdicts, name, position, n):
    # Generic arguments (hostile_calls.generic_call), the config {field: 2**63}
    # for a float field; the callback rewrites or resizes every series.
    cases = BIG_CASES[name, position, n]
    assert {c: big_config_verdicts[c] for c in cases} == {c: "ok" for c in cases}


_FINALIZED = _ARMED + """
class Finalized(np.ndarray):
    # Its finalizer attacks the victims, once.
    victims, mode = [], "rewrite"

    def __del__(self):
        victims, Finalized.victims = Finalized.victims, []
        attack(victims, Finalized.mode)

class Source:
    # __array__ answers an array held by nothing else, whose base is a
    # Finalized: when the call lets the array go, the finalizer runs.
    def __init__(self, values):
        self.values = values

    def __array__(self, dtype=None, copy=None):
        base = Finalized(self.values.shape)  # owns its memory: a view of it keeps it
        base[...] = self.values
        return base.view(np.ndarray)
"""


@pytest.mark.parametrize("mode", ["rewrite", "resize"])
@pytest.mark.parametrize("name, n", [("true_range", 300), ("cci", 300), ("cci", 5000)])
def test_a_finalizer_run_when_a_converted_array_is_let_go_does_not_reach_the_others(name, n, mode):
    # f(highs, lows, closes): the highs come from __array__, the lows are an
    # array, the closes a list on 300 bars. On 300 bars the lows are read in
    # place, then the list makes the call copy the series read so far; on
    # 5,000 bars (cci releases the lock) each series is copied as it is
    # converted. Either way the highs' array is let go while the lows are
    # still to be copied: its finalizer attacks them.
    in_child(_FINALIZED, f"""
        name, n, mode = {name!r}, {n}, {mode!r}
        fn = getattr(velmora, name)
        h, c = walk(n, 1) + 1, walk(n, 1)
        l = c - 1 - np.abs(walk(n, 2) - 100) / 10
        want = fn(h.copy(), l.copy(), c.copy())
        closes = c.tolist() if n < 4096 else c
        Finalized.victims, Finalized.mode = [l], mode
        got = fn(Source(h), l, closes)
        assert not Finalized.victims, "the finalizer ran"
        same_result(got, want)
    """)


class _Hooked(type):
    """A warning category whose filter match runs Python code."""
    action = None

    def __subclasscheck__(cls, other):
        if _Hooked.action is not None:
            _Hooked.action()
        return False


class _Category(Warning, metaclass=_Hooked):
    pass


def _long_doubles(values):
    """`values` as long doubles, one too large for a float64: casting them
    to float64 warns of the overflow."""
    out = np.asarray(values, dtype=np.longdouble)
    out[len(out) // 2] = np.longdouble("1e400")
    return out


@pytest.mark.skipif(np.finfo(np.longdouble).max <= np.finfo(np.float64).max,
                    reason="long double is float64 here")
@pytest.mark.parametrize("hook", ["showwarning", "filter"])
@pytest.mark.parametrize("name, n", [("true_range", 300), ("cci", 300), ("cci", 5000)])
def test_a_warning_while_casting_long_doubles_is_over_before_any_array_is_read(name, n, hook):
    # The lows are long doubles: the hook rewrites the highs, which the call
    # holds but reads only once every argument is converted.
    h, c = walk(n, 1) + 1, walk(n, 1)
    call = getattr(velmora, name)
    odd = _long_doubles(c - 1)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        want = hostile_calls.outcome(lambda: call(-h, odd, c.copy()))
    ran = []

    def rewrite(*args, **kwargs):
        if not ran:
            ran.append(True)
            h[:] = -h

    with warnings.catch_warnings():
        # The filter hook runs while the warning is matched against the
        # filters; past it the cast's overflow warning is ignored, not shown.
        warnings.simplefilter("always" if hook == "showwarning" else "ignore")
        if hook == "showwarning":
            warnings.showwarning = rewrite
        else:
            _Hooked.action = rewrite
            warnings.filterwarnings("always", category=_Category)
        try:
            got = hostile_calls.outcome(lambda: call(h, odd, c))
        finally:
            _Hooked.action = None
    assert ran, "the cast warned"
    assert got == want


# ---------------------------------------------------------------------------
# A length that takes Python code to read still counts its bars.

class _List(list):
    pass


class _Tuple(tuple):
    pass


class _Values:
    def __init__(self, values):
        self.values = values

    def __len__(self):
        return len(self.values)

    def __array__(self, dtype=None, copy=None):
        return self.values.copy()


@pytest.mark.parametrize("form", ["list_subclass", "tuple_subclass", "len_and_array"])
def test_a_heavy_call_on_an_input_whose_length_takes_python_code_releases_the_lock(form):
    values = walk(5000, 3)
    arg = {"list_subclass": lambda: _List(values.tolist()), "tuple_subclass": lambda: _Tuple(values.tolist()),
           "len_and_array": lambda: _Values(values)}[form]()
    want = velmora.bollinger_bands(values)
    result = {}
    assert lock_releases(lambda: result.update(velmora.bollinger_bands(arg))) == 1
    for k in want:
        same(result[k], want[k])


@pytest.mark.parametrize("form", ["list_subclass_value", "dict_subclass"])
def test_run_strategy_on_an_input_whose_length_takes_python_code_releases_the_lock(form):
    values = walk(5000, 3)
    inp = {"list_subclass_value": lambda: {"closes": _List(values.tolist())},
           "dict_subclass": lambda: type("D", (dict,), {})(closes=values)}[form]()
    want = velmora.run_strategy("rsi", {"closes": values})
    result = []
    assert lock_releases(lambda: result.append(velmora.run_strategy("rsi", inp))) == 1
    same(result[0], want)


# ---------------------------------------------------------------------------
# A config dict cleared or shrunk by a collector callback while the call
# rewrites a non-ASCII key (the rewrite calls str.upper(), whose allocation
# can start the collector): the call reads the dict as it was passed, and
# never a key or value freed meanwhile.

@pytest.mark.parametrize("action", ["clear", "shrink", "replace", "clear and make floats"])
@pytest.mark.parametrize("call", [
    "velmora.bollinger_bands(c, cfg)",
    "velmora.rsi(c, cfg)",
    "velmora.run_strategy('bollinger_bands', {'closes': c}, cfg)",
])
def test_a_config_dict_changed_while_a_non_ascii_key_is_rewritten(call, action):
    # "clear and make floats": the floats made after the dict is cleared may
    # take the memory of its values; the period (a float where an integer is
    # expected, read before the non-ASCII key is refused) is named in the
    # message by its value.
    in_child(f"""
        c = walk(300, 5)
        cfg = {{}}
        armed = [False]
        junk = []
        texts = [str(i + 0.25) for i in range(100)]
        # the callback changes the dict the call was given
        def cb(phase, info):
            if phase == "start" and armed[0]:
                armed[0] = False
                if "{action}" == "clear":
                    cfg.clear()
                elif "{action}" == "shrink":
                    cfg.popitem()
                elif "{action}" == "replace":
                    for k in list(cfg):
                        cfg[k] = [str(k)] * 3
                else:
                    cfg.clear()
                    junk.extend(map(float, texts))  # each a float that stays
        gc.callbacks.append(cb)
        def outcome(f):
            try:
                return hostile_calls.bits(f())
            except ValueError as e:
                return str(e)
        def passed(t):
            # keys and values held by the dict alone
            if "{action}" == "clear and make floats":
                return {{"period": float(str(1000.5 + t)), "std_" + chr(0xE9): float("2.0")}}
            return {{"period": int("1000") + t, "std_" + chr(0xE9): float("2.0")}}
        def the_call():
            return {call}
        for t in range(50):
            cfg = passed(t)
            gc.collect()
            gc.set_threshold(1)
            armed[0] = True
            got = outcome(the_call)
            gc.set_threshold(700, 10, 10)
            left = dict(cfg)  # the callback may have fired before the call
            cfg = passed(t)
            want = outcome(lambda: {call})
            cfg = left
            assert got in (want, outcome(lambda: {call})), (t, got, want)
            del junk[:]
    """)


# ---------------------------------------------------------------------------
# No subclass code on what a call reads: a subclass array is read through
# NumPy's C macros, and what NumPy makes of one is an exact ndarray, so a
# subclass's __array_finalize__ can neither re-view the converted values nor
# keep the conversion from ending.

_SUBCLASSES = """
from hostile_calls import Plain, ReViewed, Swapping
"""


@pytest.mark.parametrize("call", [
    "velmora.risk_parity_strategy(m)",
    "velmora.dual_momentum_strategy(m)",
    "velmora.risk_parity_strategy(m, {'lookback': 20})",
])
@pytest.mark.parametrize("kind, dtype, columns", [("ReViewed", "int64", 1), ("ReViewed", "int64", 3),
                                                  ("Swapping", "int64", 3), ("Plain", "float64", 1),
                                                  ("Plain", "float64", 3)])
def test_a_matrix_of_a_subclass_is_read_as_its_values(call, kind, dtype, columns):
    # A float64 matrix of a subclass with nothing of its own is read as it is.
    in_child(_SUBCLASSES, f"""
        plain = np.round(np.stack([walk(300, s) for s in range({columns})], axis=1)).astype("{dtype}")
        m = plain.view({kind})
        values = np.array(m, dtype=np.float64)  # the values as passed
        call = lambda m: {call}
        want = hostile_calls.outcome(lambda: call(values))
        assert hostile_calls.outcome(lambda: call(m)) == want
    """)


@pytest.mark.parametrize("call", [
    "velmora.rsi(a, {'period': 5})",
    "velmora.sma(a, 9)",
    "velmora.cci(a, a, a)",
    "velmora.bollinger_bands(a)",
])
@pytest.mark.parametrize("kind, dtype", [("Swapping", "float32"), ("Swapping", ">f8"), ("ReViewed", "int64"),
                                         ("ReViewed", "float64")])
def test_a_series_of_a_subclass_is_read_as_its_values(call, kind, dtype):
    # Before, the byte-swapping subclass made the conversion loop for ever.
    in_child(_SUBCLASSES, f"""
        plain = np.round(walk(300, 7) * 8).astype("{dtype}")
        a = plain.view({kind}) if "{dtype}" != ">f8" else plain.view(np.ndarray).view({kind})
        values = np.array(a, dtype=np.float64)  # the values as passed
        call = lambda a: {call}
        want = hostile_calls.outcome(lambda: call(values))
        assert hostile_calls.outcome(lambda: call(a)) == want
    """, timeout=60)


# ---------------------------------------------------------------------------
# A subclass array is held as the array the caller passed, and read where it
# is once every argument is converted: Python code run in between (a later
# argument's __index__ or __float__, a collector callback, another thread)
# may resize it with refcheck=False, which frees its memory at once; the
# call then reads the array as that code left it, never the freed memory,
# nor part of each.

_RESIZED = """
import threading

class Sub(np.ndarray):
    pass

def sub(values):
    # owns its memory, so that it can be resized
    return np.array(values, dtype=np.float64).view(Sub).copy()

junk = []

def resize(arrays):
    # each to half its length; arrays of the old length may take the memory
    for a in arrays:
        old = a.size
        a.resize(old // 2, refcheck=False)
        junk.extend(np.full(old, -7.5e300) for _ in range(3))

class Hook:
    # the number `value`, whose first conversion runs `attack` first
    def __init__(self, value, attack):
        self.value, self.attack = value, attack

    def run(self):
        attack, self.attack = self.attack, None
        if attack is not None:
            attack()

    def __index__(self):
        self.run()
        return self.value

    def __float__(self):
        self.run()
        return float(self.value)

def by_method(arrays):
    return lambda: resize(arrays)

def by_collector(arrays):
    # a collector callback resizes them, at the first collection that the
    # method's own allocations start
    def attack():
        fired = []

        def callback(phase, info):
            if phase == "start" and not fired:
                fired.append(True)
                resize(arrays)

        held = hostile_calls.drain_free_lists()
        gc.callbacks.append(callback)
        gc.set_threshold(1)
        try:
            while not fired:
                _ = [[]]
        finally:
            gc.set_threshold(700, 10, 10)
            gc.callbacks.remove(callback)
            del held
    return attack

def by_thread(arrays):
    # another thread resizes them while the method waits without the lock
    def attack():
        t = threading.Thread(target=resize, args=(arrays,))
        t.start()
        t.join()
    return attack

class Answers:
    # __array__ answers the caller's array as it is
    def __init__(self, array):
        self.array = array

    def __array__(self, dtype=None, copy=None):
        return self.array

n = 3000
c = walk(n, 1)
TARGETS = {
    # the subclass arrays of a call, and the call given its arrays and its
    # later number
    "sma": (lambda: [sub(c)], lambda a, x: velmora.sma(a[0], x), 5),
    "sma of an __array__": (lambda: [sub(c)], lambda a, x: velmora.sma(Answers(a[0]), x), 5),
    "acceleration_bands": (lambda: [sub(c + 1), sub(c - 1), sub(c)],
                           lambda a, x: velmora.acceleration_bands(a[0], a[1], a[2], None, x), 2.0),
    "run_strategy": (lambda: [sub(c)],
                     lambda a, x: velmora.run_strategy("rsi", {"closes": a[0], "later": [x]}), 1),
    "bbw": (lambda: [sub(c + 2), sub(c), sub(c - 2)],
            lambda a, x: velmora.bbw({"upper": a[0], "middle": a[1], "lower": a[2]}, x), 5),
}
"""


@pytest.mark.parametrize("attack", ["by_method", "by_collector", "by_thread"])
@pytest.mark.parametrize("target", ["sma", "sma of an __array__", "acceleration_bands", "run_strategy", "bbw"])
def test_a_subclass_array_resized_while_a_later_argument_converts_is_read_as_left(target, attack):
    in_child(_RESIZED, f"""
        make, call, value = TARGETS[{target!r}]
        arrays = make()
        got = hostile_calls.outcome(lambda: call(arrays, Hook(value, {attack}(arrays))))
        assert all(a.size == n // 2 for a in arrays), "the attack ran"
        left = [np.array(a) for a in arrays]
        want = hostile_calls.outcome(lambda: call(left, value))
        assert got == want
        assert want[0] != "error", want  # the call computed on what it read
    """)


def test_a_subclass_array_resized_by_another_thread_while_numpy_casts_a_later_argument():
    # NumPy casts the float32 lows to float64 without the interpreter lock:
    # another thread resizes the highs meanwhile, to half their length and
    # back (the second half then zeros), an array taking the memory freed in
    # between. Each call reads one whole state of the highs: as passed,
    # halved (refused: the series differ in length) or halved and grown
    # again. Whether the resize comes inside a call is up to the threads: a
    # read of freed memory shows for sure under the sanitizers, the attacks
    # above show it in any build.
    in_child(_RESIZED, """
        n = 1_000_000
        c = walk(n, 3)
        h = sub(c + 1)
        lows32 = (c - 1).astype(np.float32)
        closes = c.copy()
        half = np.array(h[: n // 2])
        states = [np.array(h), half, np.concatenate([half, np.zeros(n - n // 2)])]
        want = {hostile_calls.outcome(lambda: velmora.true_range(s, lows32, closes)) for s in states}
        stop = threading.Event()

        def churn():
            while not stop.is_set():
                h.resize(n // 2, refcheck=False)
                junk.append(np.full(n, -7.5e300))
                h.resize(n, refcheck=False)
                del junk[:-2]

        t = threading.Thread(target=churn)
        t.start()
        try:
            got = [hostile_calls.outcome(lambda: velmora.true_range(h, lows32, closes)) for _ in range(40)]
        finally:
            stop.set()
            t.join()
        assert set(got) <= want
    """)


# ---------------------------------------------------------------------------
# A later argument's Python code changes an earlier argument's array (its
# byte order, dtype or shape) after it was held: the array is converted again
# as it was left, and when converting it runs Python code that changes
# another array already checked, the check starts over. The call gives the
# result, or the error, of the arrays as they were left, never an internal
# error.

class _Changes:
    """An integer whose conversion changes `target` first by `change`."""

    def __init__(self, target, change, value):
        self.target, self.change, self.value = target, change, value

    def __index__(self):
        self.change(self.target)
        return self.value


def _set_dtype(dtype):
    def change(a):
        a.dtype = dtype
    return change


def _reshape(a):
    a.shape = (a.size // 2, 2)


_CHANGES = {
    "swapped": _set_dtype(">f8"),
    "float32": _set_dtype(np.float32),
    "int64": _set_dtype(np.int64),
    "reshaped": _reshape,
}


# Float64 bits viewed as float32 hold NaN patterns: NumPy warns when the call
# (and the expected call) casts them back to float64.
@pytest.mark.filterwarnings("ignore:invalid value encountered in cast:RuntimeWarning")
@pytest.mark.parametrize("change", list(_CHANGES))
@pytest.mark.parametrize("n", [300, 5000])
@pytest.mark.parametrize("call", [
    lambda h, l, c, p: velmora.atr(h, l, c, p),
    lambda h, l, c, p: velmora.cci(h, l, c, {"period": p}),
    lambda h, l, c, p: velmora.bbw({"upper": h, "middle": c, "lower": l}, p),
    lambda h, l, c, p: velmora.run_strategy("bollinger_bands", {"closes": c, "highs": h, "lows": l}, {"period": p}),
], ids=["atr", "cci", "bbw", "run_strategy"])
@pytest.mark.parametrize("kind", ["exact", "subclass"])
def test_an_array_changed_after_it_is_held_is_read_as_left(call, n, change, kind):
    # An array of a subclass is held as it is, and read as left alike: as a
    # call given it then would read it.
    c = walk(n, 1)
    h, l = c + 1.5, c - 1.5
    if kind == "subclass":
        h = h.view(hostile_calls.Plain).copy()
    left = h.copy()
    _CHANGES[change](left)
    want = hostile_calls.outcome(lambda: call(left.copy(), l, c, 14))
    got = hostile_calls.outcome(lambda: call(h, l, c, _Changes(h, _CHANGES[change], 14)))
    assert got == want
    assert "internal" not in str(got)


class _ChangesAsFloat(_Changes):
    """A float whose conversion changes `target` first by `change`."""

    def __float__(self):
        self.change(self.target)
        return float(self.value)


def _resize(a):
    a.resize((a.size // 2, 2), refcheck=False)


@pytest.mark.filterwarnings("ignore:invalid value encountered in cast:RuntimeWarning")
@pytest.mark.parametrize("change", list(_CHANGES) + ["resized"])
@pytest.mark.parametrize("n", [300, 5000])
def test_an_input_series_changed_by_a_later_input_value_is_read_as_left(n, change):
    # run_strategy's input is converted in its order: a value after a series
    # may change the series, which is then converted again as it was left.
    change = _CHANGES.get(change, _resize)
    c = walk(n, 1)
    left = c.copy()
    change(left)
    want = hostile_calls.outcome(lambda: velmora.run_strategy("rsi", {"closes": left.copy()}))
    later = _ChangesAsFloat(c, change, 1)
    got = hostile_calls.outcome(lambda: velmora.run_strategy("rsi", {"closes": c, "later": [later]}))
    assert got == want
    assert "internal" not in str(got)


def test_converting_a_changed_array_again_starts_the_check_over():
    # The lows, turned complex by the period's __index__, are converted again
    # and warn; the warning hook then turns the highs (checked before) into
    # big-endian values: both are read as they were left.
    n = 300
    c = walk(n, 2)
    want = {}
    for name, call in [("atr", lambda h, l, p: velmora.atr(h, l, c, {"period": p})),
                       ("sma_of_highs", lambda h, l, p: velmora.aroon(h, l, p)),
                       ("cci", lambda h, l, p: velmora.cci(h, l, c, {"period": p}))]:
        h, l = c + 1.5, c - 1.5
        left_h, left_l = h.copy(), l.copy()
        left_h.dtype, left_l.dtype = ">f8", np.complex64
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            want = hostile_calls.outcome(lambda: call(left_h.copy(), left_l.copy(), 14))

        def swap_highs(*args, **kwargs):
            if h.dtype == np.float64 and h.dtype.isnative:
                h.dtype = ">f8"

        with warnings.catch_warnings():
            warnings.simplefilter("always")
            warnings.showwarning = swap_highs
            got = hostile_calls.outcome(lambda: call(h, l, _Changes(l, _set_dtype(np.complex64), 14)))
        assert "internal" not in str(got), name
        assert h.dtype == ">f8", name  # the hook did run
        assert got == want, name


def test_the_check_gives_up_on_arrays_changed_by_every_conversion_of_another():
    # The lows turned complex by the period's __index__ are converted element
    # by element; the first element's cast warns, and the warning hook turns
    # the lows back and the highs complex, then fails the element (a
    # ValueError): NumPy converts the lows as they are now, which holds them
    # again. The highs go the same way, and so on, each conversion changing
    # the other array: the call gives up.
    in_child("""
        import warnings
        n = 50
        c = np.linspace(10, 20, n)
        h, l = c + 1.5, c - 1.5

        class Changes:
            def __index__(self):
                l.dtype = np.complex128
                return 14

        def hook(*args, **kwargs):
            first, second = (l, h) if l.dtype == np.complex128 else (h, l)
            first.dtype, second.dtype = np.float64, np.complex128
            raise ValueError("from the hook")

        with warnings.catch_warnings():
            warnings.simplefilter("always")
            warnings.showwarning = hook
            try:
                velmora.atr(h, l, c, {"period": Changes()})
            except TypeError as e:
                assert str(e) == "array changed while being converted"
                assert e.__notes__ == ["while processing 'highs'"]
            else:
                raise AssertionError("not refused")
    """, timeout=60)


# ---------------------------------------------------------------------------
# A caller's exception is the caller's: an exception raised by a caller's
# __index__ or __float__ that is not a failure to convert (a TypeError,
# ValueError or OverflowError) reaches the caller as it was raised, with the
# note "while processing '{name}'" where a conversion error gets one, and
# the method is called once.

class _Raising:
    """A number whose conversion raises `error`, counting its calls."""

    def __init__(self, error):
        self.error, self.calls = error, 0

    def _raise(self):
        self.calls += 1
        raise self.error


class _RaisingIndex(_Raising):
    def __index__(self):
        self._raise()


class _RaisingFloat(_Raising):
    def __float__(self):
        self._raise()


class _RaisingIter(_Raising):
    """Neither an int nor a float: read as a list of its values."""

    def __iter__(self):
        self._raise()


class _Counted:
    """A float through __float__, counting its calls."""

    def __init__(self, value):
        self.value, self.calls = value, 0

    def __float__(self):
        self.calls += 1
        return self.value


_X = (np.linspace(10, 20, 60) + np.sin(np.arange(60))).tolist()
_BAR = {"time": 0.0, "open": 1.0, "high": 1.0, "low": 1.0, "close": 1.0, "volume": 1.0}

# Where the number goes: the call given it, and the parameter the note names
# (None: no note, as for every error of run_strategy's input).
_PLACES = {
    "integer argument": (lambda r: velmora.sma(_X, r), "period"),
    "float argument": (lambda r: velmora.acceleration_bands(_X, _X, _X, None, r), "multiplier"),
    "config value": (lambda r: velmora.rsi(_X, {"period": r}), "config"),
    "run_strategy's config value": (lambda r: velmora.run_strategy("rsi", {"closes": _X}, {"period": r}), "config"),
    "run_strategy's input value": (lambda r: velmora.run_strategy("rsi", {"closes": _X, "other": [r]}), None),
    "bbw's band value": (lambda r: velmora.bbw({"upper": _X + [r], "middle": _X, "lower": _X}), "bb"),
    "record value": (lambda r: velmora.classify_market_trend([dict(_BAR, close=r)] + [_BAR] * 11), "market_data"),
    "series element": (lambda r: velmora.sma([r] + _X, 5), "values"),
    "series element of a tuple": (lambda r: velmora.sma(tuple(_X + [r]), 5), "values"),
    "series element of a sequence": (lambda r: velmora.sma(Sequence(_X + [r]), 5), "values"),
}


# The places that read any value (a JSON value), where an object of neither
# number kind is read as a list of its values.
_ANY_VALUE = {"config value", "run_strategy's config value", "record value"}


@pytest.mark.parametrize("error", [KeyboardInterrupt, MemoryError, RecursionError, ZeroDivisionError])
@pytest.mark.parametrize("place, method", [
    (place, method) for place in _PLACES for method in (_RaisingIndex, _RaisingFloat, _RaisingIter)
    if not (place == "integer argument" and method is _RaisingFloat)  # an integer is read through __index__ alone
    and (method is not _RaisingIter or place in _ANY_VALUE)
])
def test_an_exception_of_a_callers_method_reaches_the_caller(place, method, error):
    call, parameter = _PLACES[place]
    raised = error("raised by the caller")
    number = method(raised)
    with pytest.raises(error) as e:
        call(number)
    assert e.value is raised
    assert getattr(e.value, "__notes__", []) == ([f"while processing '{parameter}'"] if parameter else [])
    assert number.calls == 1


def test_a_config_int_past_64_bits_through_index_is_read_once():
    # An int too large for 64 bits is read as the float it converts to, from
    # the int __index__ gave.
    class Huge:
        calls = 0

        def __index__(self):
            Huge.calls += 1
            return 2 ** 70

    got = outcome_of(lambda: velmora.rsi(_X, {"period": Huge()}))
    assert got == outcome_of(lambda: velmora.rsi(_X, {"period": float(2 ** 70)}))
    assert Huge.calls == 1


class _Interrupted(Sequence):
    """A sequence whose item `at` raises `error`, recording every read."""

    def __init__(self, values, at, error):
        super().__init__(values)
        self.at, self.error, self.reads = at, error, []

    def __getitem__(self, i):
        self.reads.append(i)
        if i == self.at:
            raise self.error
        return self.values[i]


def test_a_sequence_interrupted_part_way_is_read_once():
    error = KeyboardInterrupt("stop")
    values = _Interrupted(_X, 7, error)
    with pytest.raises(KeyboardInterrupt) as e:
        velmora.sma(values, 5)
    assert e.value is error
    assert e.value.__notes__ == ["while processing 'values'"]
    assert values.reads == list(range(8))


class _Fails:
    """A float whose __float__ raises a failure to convert, counting its calls."""

    def __init__(self, error):
        self.error, self.calls = error, 0

    def __float__(self):
        self.calls += 1
        raise self.error("does not convert")


class _Returns:
    """__float__ answers a str, counting its calls."""
    calls = 0

    def __float__(self):
        self.calls += 1
        return "1.5"


@pytest.mark.parametrize("failing", [
    lambda: _Fails(ValueError), lambda: _Fails(TypeError), lambda: _Fails(OverflowError), _Returns,
    lambda: "a word", lambda: None,
], ids=["ValueError", "TypeError", "OverflowError", "returns a str", "str", "None"])
@pytest.mark.parametrize("after", [[], [1.0, 2.0], [[1.0, 2.0]]], ids=["last", "numbers after", "a list after"])
def test_an_element_that_does_not_convert_is_reported_as_numpy_reports_it(failing, after):
    # The elements before it are read through their own __float__, once:
    # NumPy, which converts the sequence instead, is given their values, and
    # the failed element's exception without a second call of its method.
    before = [_Counted(v) for v in _X]
    element = failing()
    got = outcome_of(lambda: velmora.sma(before + [element] + after, 5))
    numpy = outcome_of(lambda: np.array(_X + [failing()] + after, dtype=np.float64))
    if numpy[0] == "result":
        want = outcome_of(lambda: velmora.sma(np.array(_X + [failing()] + after, dtype=np.float64), 5))
    else:
        want = (numpy[0], numpy[1], ["while processing 'values'"])
    assert got == want
    assert [b.calls for b in before] == [1] * len(before)
    assert getattr(element, "calls", 1) == 1


class _Meta(type):
    """A metaclass answering __array__: NumPy does not look for an element's
    array interface there, and converts the element through its float()."""

    def __array__(cls, dtype=None, copy=None):
        return np.zeros(3)


def _counting(base, meta, method):
    """A class of `base` (and metaclass `meta`) whose `method` counts its
    calls and gives the instance's value, or raises a failure to convert."""
    def convert(self):
        self.calls += 1
        if self.fails:
            raise ValueError("does not convert")
        return float(self.value) if method == "__float__" else int(self.value)
    return meta("Counting", (base,), {method: convert})


# Elements read through a method of their own: (base, metaclass, method,
# the arguments that make one).
_KINDS = {
    "an object": (object, type, "__float__", ()),
    "__index__ alone": (object, type, "__index__", ()),
    "a str subclass": (str, type, "__float__", ("7",)),
    "a bytes subclass": (bytes, type, "__float__", (b"7",)),
    "a complex subclass": (complex, type, "__float__", (3,)),
    "an int subclass": (int, type, "__float__", (3,)),
    "a metaclass answering __array__": (object, _Meta, "__float__", ()),
    "a list subclass": (list, type, "__float__", ()),
}
_CLASSES = {kind: _counting(base, meta, method) for kind, (base, meta, method, _) in _KINDS.items()}


def _element(kind, value, fails=False):
    element = _CLASSES[kind](*_KINDS[kind][3])
    element.value, element.calls, element.fails = value, 0, fails
    return element


_FORMS = {
    "list": list,
    "tuple": tuple,
    "list after a float": lambda values: [0.5] + list(values),
    "object array": object_array,
    "sequence": Sequence,
}

# What follows the elements: an element of the kind that does not convert,
# a text that only NumPy reads, or nothing that fails.
_ENDS = {
    "a failing element": lambda kind: [_element(kind, 1.0, fails=True), 2.0],
    "a failing last element": lambda kind: [_element(kind, 1.0, fails=True)],
    "a text": lambda kind: ["2.5", 3.0],
    "numbers": lambda kind: [2.0],
}


@pytest.mark.parametrize("end", list(_ENDS))
@pytest.mark.parametrize("kind", list(_KINDS))
@pytest.mark.parametrize("form", list(_FORMS))
def test_each_method_runs_once_in_every_kind_of_series(form, kind, end):
    # The element-wise reading calls each method once; when an element does
    # not convert, NumPy converts the series instead, given the values read
    # and the failed element's exception, not the elements again: the
    # outcome is NumPy's conversion of the whole series.
    # A sequence element (a list subclass) that converts is read by its
    # float(), which NumPy would not call: with nothing failing, the outcome
    # is the element-wise reading's.
    def series():
        return _FORMS[form]([_element(kind, v) for v in _X[:12]] + _ENDS[end](kind))

    given = series()
    held = list(given)
    got = outcome_of(lambda: velmora.sma(given, 5))

    def as_numpy_reads_it():
        if kind == "a list subclass" and end == "numbers":
            return [float(e) for e in series()]
        return series()

    numpy = outcome_of(lambda: np.array(as_numpy_reads_it(), dtype=np.float64))
    if numpy[0] == "result":
        want = outcome_of(lambda: velmora.sma(np.array(as_numpy_reads_it(), dtype=np.float64), 5))
    else:
        want = (numpy[0], numpy[1], ["while processing 'values'"])
    assert got == want
    # The caller's series is left as it was, each element the same object
    # (what NumPy converts in its place is a copy of the call's own).
    assert len(given) == len(held) and all(a is b for a, b in zip(given, held))
    counted = [e for e in given if isinstance(e, _CLASSES[kind])]
    calls = [1] * len(counted)
    if form == "object array" and kind == "a list subclass" and end.startswith("a failing"):
        # NumPy casts the object array element by element and calls the
        # failing __float__ of a sequence again (the README's second call),
        # reporting the element as a sequence.
        assert got[:2] == (ValueError, "setting an array element with a sequence.")
        calls[-1] = 2
    assert [e.calls for e in counted] == calls


def test_a_stand_in_for_a_failed_element_in_a_cycle_is_collected():
    # NumPy is given a stand-in holding the failed element's exception; Python
    # code NumPy runs after it (a later element's __len__) can reach it
    # through the collector and make a cycle through it, which is collected.
    raised, found = [], []

    class Refused(ValueError):
        pass

    class Fails:
        def __float__(self):
            error = Refused("does not convert")
            raised.append(error)
            raise error

    class Finder:
        def __len__(self):
            for referrer in gc.get_referrers(raised[0]):
                if type(referrer).__name__ == "RaisedAgain":
                    found.append(referrer)
                    raised[0].stand_in = referrer
            return 1

        def __getitem__(self, i):
            if i:
                raise IndexError(i)
            return 1.0

    with pytest.raises(ValueError):
        velmora.sma([1.5, Fails(), Finder()], 2)
    assert len(found) == 1
    gone = weakref.ref(raised[0])
    raised.clear()
    found.clear()
    gc.collect()
    assert gone() is None


def outcome_of(call):
    """("result", the result) or (type, message, notes) of call()."""
    try:
        return "result", hostile_calls.bits(call())
    except Exception as e:  # noqa: BLE001 - the error is the outcome
        return type(e), str(e), getattr(e, "__notes__", [])


@pytest.mark.parametrize("catches", [False, True], ids=["lets it through", "turns it into a ValueError"])
@pytest.mark.parametrize("place", ["series element", "element of an object array", "str subclass element",
                                   "config value", "integer argument"])
def test_a_method_that_calls_the_module_again_runs_once_per_level(place, catches):
    # Each call converts a number whose __index__ calls the module again on
    # another such number, down to the recursion limit; the RecursionError
    # there comes back up through every level, or each level turns what it
    # gets into a ValueError (a failure to convert). Either way the method
    # runs once per level, not twice (2 ** levels calls).
    out = in_child(f"""
        sys.setrecursionlimit(400)
        x = list(np.linspace(1, 2, 50))
        calls = [0]

        def nested(number):
            return {{"series element": lambda: velmora.sma([number] + x, 5),
                    "element of an object array": lambda: velmora.sma(np.array([number] + x, dtype=object), 5),
                    "str subclass element": lambda: velmora.sma([number] + x, 5),
                    "config value": lambda: velmora.rsi(x, {{"period": number}}),
                    "integer argument": lambda: velmora.sma(x, number)}}[{place!r}]()

        class Again(str if {place!r} == "str subclass element" else object):
            def __index__(self):
                calls[0] += 1
                try:
                    nested(Again())
                except Exception:
                    if {catches}:
                        raise ValueError("the nested call failed")
                    raise
                return 5

        try:
            nested(Again())
        except (RecursionError, ValueError) as e:
            print(json.dumps([type(e).__name__, calls[0]]))
    """, timeout=60)
    kind, calls = json.loads(out)
    assert kind == ("ValueError" if catches else "RecursionError")
    assert 10 < calls <= 400


# ---------------------------------------------------------------------------
# The sweep: every function, every argument position given in a form whose
# conversion runs Python code or allocates tracked objects, with a collector
# callback armed to fire at the first collection inside the call, which
# rewrites (or resizes, with refcheck=False) every array passed, exact or of
# a subclass. The outcome must be the call's on the values passed: the same
# bits, or the same error. Light calls on 48 bars; the heavy ones also on
# 4,095 and 4,096 bars, on either side of the release threshold.

SWEPT = [name for name in velmora.__all__ if hostile_calls.parameters(name)]


@pytest.fixture(scope="module")
def sweep():
    heavy = hostile_calls.heavy_names()
    cases = (hostile_calls.cases(SWEPT, hostile_calls.SMALL) + hostile_calls.cases(heavy, RELEASE_BARS - 1)
             + hostile_calls.cases(heavy, RELEASE_BARS))
    return hostile_calls.sweep_in_subprocesses(cases)


def _failures(sweep, name):
    return {case: verdict for case, verdict in sweep.items() if case.split("|")[0] == name and verdict != "ok"}


@pytest.mark.parametrize("name", SWEPT)
def test_python_code_run_during_a_call_does_not_reach_the_arrays_it_reads(sweep, name):
    # Cases "name|bars|position|form|variant" where the call crashed, or gave
    # an outcome that is neither the call's on the values passed nor its on
    # the arrays as the callback left them: it read arrays it had taken after
    # the callback changed or freed them.
    assert _failures(sweep, name) == {}
