"""velmora as a guest in the caller's process: it runs on the calling thread,
copies the arrays of a call that computes without the interpreter lock,
releases the lock exactly where its policy says, and never lets Python code
run between reading an array in place and computing from it.

The module exports two counters of the calling thread for these tests
(read through ctypes): the borrowed series copied into owned memory, and the
computations run without the lock."""
import ctypes
import gc
import os
import subprocess
import sys
import textwrap
import threading
import warnings

import numpy as np
import pytest

import hostile_calls
import velmora
from helpers import outcome, same

_LIB = ctypes.CDLL(velmora.__file__)
for _name in ("velmora_probe_series_copies", "velmora_probe_lock_releases"):
    getattr(_LIB, _name).restype = ctypes.c_ulonglong

# The release threshold: inputs of this many bars or more release the lock
# in a heavy call; shorter ones never do.
RELEASE_BARS = 4096

# Parameter names that take bar series, and the values given to the integer
# parameters a function requires.
BAR_PARAMS = {"highs", "lows", "closings", "values", "closes", "volumes", "prices", "opens", "values1",
              "values2", "high", "low", "close", "advances", "declines", "returns"}
INT_PARAMS = {"period": 14, "lookaround": 5, "fast_period": 12, "slow_period": 26, "signal_period": 9,
              "smooth": 3, "k_period": 14, "d_period": 3}

# The functions that compute without the lock on RELEASE_BARS bars with their
# default configuration, each copying every series it was given.
HEAVY = {
    "ab", "acceleration_bands", "alma", "annualized_volatility", "aroon", "bb", "bollinger_bands",
    "break_of_structure", "ce", "chandelier_exit", "cci", "cointegration", "correlation", "dev", "find_peaks",
    "find_troughs", "hma", "ichimoku", "ichimoku_cloud", "kama", "mean_absolute_deviation", "mstd",
    "moving_standard_deviation", "pearson_correlation", "percent_rank", "percentile_linear_interpolation",
    "percentile_nearest_rank", "po", "power_of_three", "projection_oscillator", "random_index",
    "tarsel_momentum_oscillator", "tarsel_ribbons", "tarsel_width_percentile", "ulcer_index", "volume_profile",
    "wedges", "z_score",
}
# The functions that compute without the lock only over a window of 64 bars
# or more, on RELEASE_BARS bars or more: case -> call(bar arrays, window)
# answering (function, positional arguments, keyword arguments), the window
# given positionally, by keyword or as the config's period as the function
# takes it.
WINDOWED = {
    "wma": lambda b, w: (velmora.wma, (b["closes"], w), {}),
    "linreg": lambda b, w: (velmora.linreg, (b["closes"], {"period": w}), {}),
    "rolling_variance": lambda b, w: (velmora.rolling_variance, (b["closes"], {"period": w}), {}),
    "variance": lambda b, w: (velmora.variance, (b["closes"], {"period": w}), {}),
    "max_drawdown": lambda b, w: (velmora.max_drawdown, (b["closes"], w), {}),
    "kaufman_efficiency_ratio": lambda b, w: (velmora.kaufman_efficiency_ratio, (b["closes"], w), {}),
    "chaikin_money_flow": lambda b, w: (velmora.chaikin_money_flow,
                                        (b["highs"], b["lows"], b["closes"], b["volumes"], w), {}),
    "cmf period=": lambda b, w: (velmora.cmf, (b["highs"], b["lows"], b["closes"], b["volumes"]), {"period": w}),
    "ttm_squeeze bb_period": lambda b, w: (velmora.ttm_squeeze, (b["highs"], b["lows"], b["closes"], w, None, None),
                                           {}),
    "ttm_squeeze kc_period": lambda b, w: (velmora.ttm_squeeze, (b["highs"], b["lows"], b["closes"], 20, 2.0, w),
                                           {}),
}
# The windowed functions the generic calls do not reach (a float parameter
# must be passed); their default windows are short.
WINDOWED_NOT_GENERIC = {"ttm_squeeze"}


class Index:
    """An integer given through __index__ only."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value

    def __repr__(self):
        return f"Index({self.value})"


# The Python types a window or bin count may come as: each counts as the
# integer it converts to.
INT_TYPES = {"int": int, "np.int64": np.int64, "np.int32": np.int32, "__index__": Index}


def probe(call):
    """(lock releases, series copies) of call() on this thread, and its outcome."""
    copies, releases = _LIB.velmora_probe_series_copies(), _LIB.velmora_probe_lock_releases()
    try:
        call()
    except (ValueError, TypeError, OverflowError):
        pass
    return _LIB.velmora_probe_lock_releases() - releases, _LIB.velmora_probe_series_copies() - copies


def bar_arrays(n, seed=1):
    rng = np.random.default_rng(seed)
    c = 100 + np.cumsum(rng.normal(size=n))
    return {"closes": c, "highs": c + 1, "lows": c - 1, "volumes": np.abs(c) * 100, "opens": c + 0.1}


def generic_args(name, n):
    """Arguments for the required parameters of `name` (bar series of n bars,
    integers), or None where a required parameter is of another kind."""
    b = bar_arrays(n)
    by_name = {"highs": b["highs"], "high": b["highs"], "lows": b["lows"], "low": b["lows"],
               "volumes": b["volumes"], "opens": b["opens"]}
    params = [p for p in getattr(velmora, name).__text_signature__.strip("()").split(", ") if p]
    out = []
    for p in params:
        if p.endswith("=None"):
            break
        if p in BAR_PARAMS:
            out.append(by_name.get(p, b["closes"]))
        elif p in INT_PARAMS:
            out.append(INT_PARAMS[p])
        else:
            return None
    return out or None


CALLABLE = [name for name in velmora.__all__ if generic_args(name, 8) is not None]


def test_the_generic_calls_reach_the_heavy_functions():
    assert HEAVY <= set(CALLABLE)
    windowed = {make(bar_arrays(8), 1)[0].__name__ for make in WINDOWED.values()}
    assert windowed - WINDOWED_NOT_GENERIC <= set(CALLABLE)
    assert not WINDOWED_NOT_GENERIC & set(CALLABLE)


@pytest.mark.parametrize("name", CALLABLE)
def test_lock_released_and_inputs_copied_by_the_policy(name):
    fn = getattr(velmora, name)
    short, long = generic_args(name, RELEASE_BARS - 1), generic_args(name, RELEASE_BARS)
    arrays = sum(isinstance(a, np.ndarray) for a in long)
    assert probe(lambda: fn(*short)) == (0, 0)
    assert probe(lambda: fn(*long)) == ((1, arrays) if name in HEAVY else (0, 0))


def _probed(make, bars, window):
    """(lock releases, series copies) of the call `make` gives for these bars
    and this window, and the number of arrays it passes."""
    fn, args, kwargs = make(bars, window)
    arrays = sum(isinstance(a, np.ndarray) for a in (*args, *kwargs.values()))
    return probe(lambda: fn(*args, **kwargs)), arrays


@pytest.mark.parametrize("int_type", INT_TYPES.values(), ids=INT_TYPES)
@pytest.mark.parametrize("case", WINDOWED)
def test_windowed_functions_release_over_long_windows_only(case, int_type):
    make = WINDOWED[case]
    long, short = bar_arrays(RELEASE_BARS), {k: v[:-1] for k, v in bar_arrays(RELEASE_BARS).items()}
    released, arrays = _probed(make, long, int_type(64))
    assert arrays >= 1 and released == (1, arrays)
    for bars, window in ((long, 63), (short, 64)):
        (releases, copies), _ = _probed(make, bars, int_type(window))
        # Read in place, whatever the window's type: the arrays are read only
        # after every argument is converted.
        assert (releases, copies) == (0, 0)
    # The window counts as the int it converts to, in the result too.
    fn, args, kwargs = make(long, int_type(64))
    got = fn(*args, **kwargs)
    fn, args, kwargs = make(long, 64)
    assert _equal(got, fn(*args, **kwargs))


def test_ttm_squeeze_keeps_the_lock_over_its_default_windows():
    # The generic calls do not reach it (its float parameter must be passed).
    b = bar_arrays(RELEASE_BARS)
    assert probe(lambda: velmora.ttm_squeeze(b["highs"], b["lows"], b["closes"], None, None, None)) == (0, 0)


@pytest.mark.parametrize("int_type", INT_TYPES.values(), ids=INT_TYPES)
def test_volume_profile_releases_when_bars_times_bins_is_large(int_type):
    # 1,000 bars: the lock is released from 263 bins on (263 x 1,000 >= 64 x 4,096).
    b = bar_arrays(1000)
    args = (b["highs"], b["lows"], b["volumes"])
    assert probe(lambda: velmora.volume_profile(*args, int_type(262))) == (0, 0)
    assert probe(lambda: velmora.volume_profile(*args, int_type(263))) == (1, 3)
    assert probe(lambda: velmora.volume_profile(*args, bins=int_type(263))) == (1, 3)
    assert probe(lambda: velmora.volume_profile(*args)) == (0, 0)


def test_volume_profile_refusals_come_before_its_arrays():
    # The bin count is refused before any array of that size is made: 0 bins
    # even where the bars would give one bin, too many bins as MemoryError
    # unless the bars give one bin.
    b = bar_arrays(RELEASE_BARS)
    flat = np.ones(RELEASE_BARS)
    for highs, lows in ((b["highs"], b["lows"]), (flat, flat)):
        with pytest.raises(ValueError, match="^bins must be greater than zero$"):
            velmora.volume_profile(highs, lows, b["volumes"], 0)
    with pytest.raises(MemoryError, match="^cannot allocate a volume profile of 67108865 bins$"):
        velmora.volume_profile(b["highs"], b["lows"], b["volumes"], 2**26 + 1)
    one = velmora.volume_profile(flat, flat, b["volumes"], 2**26 + 1)
    same(one["price_levels"], [1.0])
    same(one["volumes"], [np.cumsum(b["volumes"])[-1]])  # summed in order


def test_volume_profile_arrays_are_its_own():
    # The two series are fresh arrays the caller owns, written in full.
    b = bar_arrays(RELEASE_BARS)
    r = velmora.volume_profile(b["highs"], b["lows"], b["volumes"], 3000)
    for key in ("price_levels", "volumes"):
        line = r[key]
        assert line.dtype == np.float64 and line.shape == (3000,) and line.flags.owndata and line.flags.writeable
        assert np.isfinite(line).all()
    assert r["volumes"].sum() == pytest.approx(b["volumes"].sum())
    levels = r["price_levels"]
    assert levels[0] == b["lows"].min() and (np.diff(levels) > 0).all()


@pytest.mark.parametrize("int_type", INT_TYPES.values(), ids=INT_TYPES)
def test_run_strategy_releases_by_bars_and_by_its_config(int_type):
    b = bar_arrays(RELEASE_BARS)
    short = {"closes": b["closes"][:-1]}
    # run_strategy always copies the series its strategy reads
    assert probe(lambda: velmora.run_strategy("rsi", short)) == (0, 1)
    assert probe(lambda: velmora.run_strategy("rsi", {"closes": b["closes"]})) == (1, 1)
    # and those alone: the others are only checked where they are
    assert probe(lambda: velmora.run_strategy("rsi", b)) == (1, 1)
    assert probe(lambda: velmora.run_strategy("money_flow_index", b)) == (1, 4)
    few = {"closes": b["closes"][:1000], "volumes": b["volumes"][:1000]}
    for key in ("volumeProfileBins", "volume_profile_bins"):
        assert probe(lambda: velmora.run_strategy("volume_profile_rsi", few, {key: int_type(262)})) == (0, 2)
        assert probe(lambda: velmora.run_strategy("volume_profile_rsi", few, {key: int_type(263)})) == (1, 2)


@pytest.mark.parametrize("inp", [
    lambda c: {"closes": c, "opens": None},
    lambda c: {"opens": None, "closes": c},
    lambda c: {"closes": c, "timestamps": np.arange(10.0)},
    lambda c: {"closes": c.tolist(), "volumes": [1.0] * 10},
    lambda c: {"volumes": np.ones(10), "closes": c, "lows": None},
], ids=["opens None after", "opens None before", "short timestamps", "lists", "short volumes first"])
def test_run_strategy_releases_by_its_longest_series(inp):
    c = bar_arrays(5000)["closes"]
    assert probe(lambda: velmora.run_strategy("rsi", inp(c)))[0] == 1
    assert probe(lambda: velmora.run_strategy("rsi", inp(c[:RELEASE_BARS - 1])))[0] == 0


@pytest.mark.parametrize("first", [True, False], ids=["closes first", "closes last"])
def test_run_strategy_releases_by_a_long_series_it_does_not_read(first):
    # rsi reads the closes alone and only checks the volumes, which may be
    # longer: the call releases by the longest series all the same.
    b = bar_arrays(5000)
    closes = b["closes"][:100]
    for volumes, releases in ((b["volumes"], 1), (b["volumes"][:RELEASE_BARS - 1], 0)):
        inp = {"closes": closes, "volumes": volumes} if first else {"volumes": volumes, "closes": closes}
        assert probe(lambda: velmora.run_strategy("rsi", inp))[0] == releases
        assert velmora.run_strategy("rsi", inp).shape == (100,)


def test_bbw_over_arrays_releases_like_a_heavy_function():
    c = bar_arrays(RELEASE_BARS)["closes"]
    for n, releases in ((RELEASE_BARS - 1, 0), (RELEASE_BARS, 1)):
        bands = {"upper": c[:n] + 2, "middle": c[:n], "lower": c[:n] - 2}
        assert probe(lambda: velmora.bbw(bands))[0] == releases
        assert probe(lambda: velmora.bbw({k: v.tolist() for k, v in bands.items()}))[0] == releases


@pytest.mark.parametrize("n", [8191, 8192, 50_000])
def test_each_long_computation_of_a_call_releases_the_lock(n):
    # bbw computes its lines, then rewrites the non-finite values of lines
    # of 8,192 values or more in place before handing them over: both
    # without the lock, the second as the first.
    c = bar_arrays(n)["closes"]
    bands = {"upper": c + 2, "middle": c, "lower": c - 2}
    assert probe(lambda: velmora.bbw(bands))[0] == (1 if n < 8192 else 2)


@pytest.mark.parametrize("outer", [
    lambda b: velmora.bollinger_bands(b["closes"], {"period": 100}),
    lambda b: velmora.run_strategy("bollinger_bands", {"closes": b["closes"], "highs": b["highs"]}),
    lambda b: velmora.run_strategy("no such strategy", {"closes": b["closes"]}),
    lambda b: velmora.bbw({"upper": b["highs"], "middle": b["closes"], "lower": b["lows"]}),
], ids=["bollinger_bands", "run_strategy", "run_strategy error", "bbw"])
def test_a_call_made_by_a_gc_callback_inside_a_call_that_releases_holds_the_lock(outer):
    # A collector callback that fires anywhere inside a call on 5,000 bars
    # (which copies its inputs and releases the lock) calls bollinger_bands on
    # 100 bars: that inner call reads its arrays in place with the lock held.
    b = bar_arrays(5000)
    short = b["closes"][:100]
    inner = []

    # The free lists are kept empty (drain_free_lists), so that every dict
    # or list the outer call makes is new memory, counted by the collector:
    # a record result made after the computation starts a collection.
    held = []

    def callback(phase, info):
        if phase == "start" and not inner_running:
            inner_running.append(True)
            try:
                inner.append(probe(lambda: velmora.bollinger_bands(short)))
                held.append(hostile_calls.drain_free_lists())
            finally:
                inner_running.clear()

    inner_running = []
    thresholds = gc.get_threshold()
    call = lambda: outer(b)  # noqa: E731 - made before the collector is armed
    gc.callbacks.append(callback)
    try:
        for _ in range(10):
            held.append(hostile_calls.drain_free_lists())
            gc.set_threshold(1)
            try:
                probe(call)
            finally:
                gc.set_threshold(*thresholds)
                held.clear()
    finally:
        gc.callbacks.remove(callback)
    assert inner and set(inner) == {(0, 0)}


@pytest.mark.parametrize("kind", [list, tuple, "list subclass", "array-like"])
def test_a_series_counts_by_its_converted_length(kind):
    # A heavy call releases on RELEASE_BARS bars whatever carried them, a
    # length that takes Python code to read included.
    class Bars(list):
        pass

    class ArrayLike:
        def __init__(self, values):
            self.values = values

        def __array__(self, dtype=None, copy=None):
            return np.asarray(self.values, dtype=dtype)

    make = {"list subclass": Bars, "array-like": ArrayLike}.get(kind, kind)
    c = bar_arrays(RELEASE_BARS)["closes"]
    for n, releases in ((RELEASE_BARS - 1, 0), (RELEASE_BARS, 1)):
        got, _ = probe(lambda: velmora.bollinger_bands(make(list(c[:n]))))
        assert got == releases, n


def test_no_threads_of_its_own():
    # A fresh interpreter: the threads after import (NumPy's own included)
    # are all the process has after every bar function ran on 1,000,000 bars.
    script = textwrap.dedent(f"""
        import os, sys
        sys.path[:0] = {sys.path!r}
        import numpy as np, velmora
        from test_guest import generic_args
        def threads():
            return len(os.listdir("/proc/self/task"))
        before = threads()
        for name in velmora.__all__:
            # an expanding window: quadratic in the bars
            n = 20_000 if name == "annualized_volatility" else 1_000_000
            args = generic_args(name, n)
            if args is None:
                continue
            try:
                getattr(velmora, name)(*args)
            except (ValueError, TypeError):
                pass
        b = {{k: v for k, v in __import__("test_guest").bar_arrays(1_000_000).items()}}
        for strategy in ("rsi", "bollinger_bands", "obv"):
            velmora.run_strategy(strategy, b)
        print(before, threads())
    """)
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         cwd=os.path.dirname(__file__), check=True, timeout=600)
    before, after = map(int, out.stdout.split())
    assert after == before


@pytest.mark.parametrize("call", [
    lambda a: velmora.bollinger_bands(a),
    lambda a: velmora.cci(a, a, a),
    lambda a: velmora.moving_standard_deviation(a),
    lambda a: velmora.run_strategy("rsi", {"closes": a}),
], ids=["bollinger_bands", "cci", "moving_standard_deviation", "run_strategy rsi"])
def test_an_input_changed_by_another_thread_is_read_in_one_state(call):
    # Another thread rewrites the input while the call computes without the
    # lock, each rewrite a whole copy made with the lock held (a memoryview
    # assignment: NumPy's own copies release the lock). The result must be
    # the call's on one whole state of the array.
    n = 200_000
    states = [100 + np.cumsum(np.random.default_rng(s).normal(size=n)) for s in (1, 2)]
    wanted = [call(s.copy()) for s in states]
    shared = states[0].copy()
    target, sources = memoryview(shared), [memoryview(s) for s in states]
    stop = threading.Event()

    def rewrite():
        while not stop.is_set():
            for source in sources:
                target[:] = source

    changer = threading.Thread(target=rewrite)
    changer.start()
    try:
        for _ in range(10):
            got = call(shared)
            assert any(_equal(got, w) for w in wanted)
    finally:
        stop.set()
        changer.join()


def _equal(a, b):
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(_equal(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return a == b
    return np.array_equal(a, b, equal_nan=True)


def test_unaligned_arrays_of_unread_series_are_checked_through_copies():
    n = 101
    c = np.linspace(10, 20, n) + np.sin(np.arange(n))
    raw = np.linspace(1, 2, n)

    def unaligned(values):
        return np.frombuffer(b"\0" + values.tobytes(), dtype=np.float64, count=n, offset=1)

    u = unaligned(raw)
    assert not u.flags.aligned
    same(velmora.run_strategy("rsi", {"closes": c, "volumes": u}), velmora.run_strategy("rsi", {"closes": c}))
    raw[50] = np.nan
    with pytest.raises(ValueError, match="^volumes must be an array of numbers$"):
        velmora.run_strategy("rsi", {"closes": c, "volumes": unaligned(raw)})


@pytest.mark.parametrize("name, call", [
    ("true_range", lambda h, l, c: velmora.true_range(h, l, c)),
    ("typical_price", lambda h, l, c: velmora.typical_price(h, l, c)),
    ("cci", lambda h, l, c: velmora.cci(h, l, c)),
])
def test_a_warning_while_converting_is_over_before_any_array_is_read(name, call):
    # Converting the complex lows warns; the warning hook rewrites the highs,
    # which are held but not yet read: the call computes from the highs as
    # the hook left them, never from a mix of both states.
    c = np.linspace(10, 20, 1000)
    h, l = c + 1, c - 1
    odd = l.astype(complex)

    def hook(*args, **kwargs):
        h[:] = np.nan

    with warnings.catch_warnings():
        warnings.simplefilter("always")
        warnings.showwarning = hook
        got = outcome(lambda: call(h, odd, c))
    assert np.isnan(h).all(), "the conversion warned"
    assert got == outcome(lambda: call(h.copy(), l, c))


@pytest.mark.parametrize("n", [8191, 8192, 20_000])
def test_long_record_results_hold_nan_where_the_lines_overflow(n):
    # Record results leave the library as plain numbers: NaN for every
    # non-finite value, short results and long ones (written in place or
    # handed over) alike.
    values = np.full(n, 1e308)
    values[::2] = -1e308
    bands = velmora.bollinger_bands(values, {"period": 4, "stdDev": 2.0})
    assert np.isnan(bands["upper"][3:]).all() and np.isnan(bands["lower"][3:]).all()
    width = velmora.bollinger_bands_width({"upper": np.full(n, 1e308), "lower": np.full(n, -1e308),
                                           "middle": np.ones(n)}, 4)
    assert np.isnan(width["width"]).all() and np.isnan(width["width_ema"]).all()
    for record in (bands, width):
        for key, line in record.items():
            assert not np.isinf(line).any(), key


def test_python_code_run_by_a_config_value_is_over_before_any_array_is_read():
    c = np.linspace(10, 20, 1000)
    h, l = c + 1, c - 1

    class Period:
        def __index__(self):
            h[:] = np.nan
            return 20

    got = outcome(lambda: velmora.cci(h, l, c, {"period": Period()}))
    assert np.isnan(h).all()
    assert got == outcome(lambda: velmora.cci(h.copy(), l, c, {"period": 20}))
