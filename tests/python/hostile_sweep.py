"""A seeded, time-bounded hostile sweep over every module function, made to
run under the sanitizers (scripts/sanitize.sh runs it after pytest).

Round after round, every function is called on the generic arguments of
hostile_calls with some of them spoiled by their kind: NaN, empty and
unequal series, series as lists, tuples, long doubles or objects whose
__array__ answers an array with a finalizer; integers of 2**63 and more,
4294967295, __index__ objects; config and input dicts with non-ASCII keys,
keys of a str subclass (several with one text), ints of 2**63, dict
subclasses; inputs of 4,095, 4,096 and 4,097 bars; ndarray subclasses
whose __array_finalize__ re-views every float64 array made of them as
float32 or swaps its byte order, and a plain subclass owning its memory;
numbers (arguments, series elements, config and record values) whose
__index__ or __float__ resizes or rewrites the call's arrays (resizes only
those whose memory no other argument shares: see resizable), or raises
KeyboardInterrupt, MemoryError, RecursionError or an exception of the
caller's own. Around some calls a collector callback fires at the first
collection inside the call, a warning hook runs, or another thread keeps
resizing or rewriting the arrays passed (running whenever the call lets
the interpreter lock go, NumPy's casts of a later argument included); or
a collector callback clears or shrinks the call's dicts (a config with a
non-ASCII key, whose rewrite allocates) at every collection inside it.

Only crashes and sanitizer reports matter here (the process dies),
exceptions of an unexpected type (a SystemError, say), and a caller's
exception that does not come back: an exception raised by a number's
method must end the call as it was raised. The documented errors are
fine.

    python hostile_sweep.py [--seed N] [--seconds S] [--verbose] [--skip NAME]...
"""
import argparse
import faulthandler
import gc
import math
import random
import sys
import threading
import time
import warnings

import numpy as np

import hostile_calls
import velmora
from hostile_calls import BIG, Armed, Dict, Flt, Idx, List, ReViewed, Swapping

EXPECTED = (ValueError, TypeError, OverflowError, MemoryError, UnicodeError, RecursionError)
LENGTHS = [0, 1, 2, 3, 7, 48, 48, 48, 200, 4095, 4096, 4097]


class K(str):
    """A key of its own, whatever its text."""
    __hash__ = object.__hash__
    __eq__ = object.__eq__


class Finalized(np.ndarray):
    """Its finalizer attacks `victims` (see attack), once."""
    victims, resize = [], False

    def __del__(self):
        victims, Finalized.victims = Finalized.victims, []
        attack(victims, Finalized.resize)


class Source:
    """__array__ answers an array held by nothing else, whose base is a
    Finalized."""

    def __init__(self, values):
        self.values = values

    def __len__(self):
        return len(self.values)

    def __array__(self, dtype=None, copy=None):
        base = Finalized(self.values.shape)  # owns its memory: a view of it keeps it
        base[...] = self.values
        return base.view(np.ndarray)


class Sub(np.ndarray):
    """A subclass with no method of its own: held as the caller's array."""


class Hooked:
    """A number whose __index__ or __float__ attacks the call's arrays
    (`victims`, see attack) first."""
    victims, resize = [], False

    def __init__(self, value):
        self.value = value

    def _attack(self):
        attack(Hooked.victims, Hooked.resize)

    def __index__(self):
        self._attack()
        return int(self.value)

    def __float__(self):
        self._attack()
        return float(self.value)


class Raising:
    """A number whose __index__ and __float__ raise `error`; every instance
    raised is in `raised` (emptied before each call)."""
    raised = []

    def __init__(self, error):
        self.error = error

    def _raise(self):
        error = self.error()
        Raising.raised.append(error)
        raise error

    def __index__(self):
        self._raise()

    def __float__(self):
        self._raise()


class CallersOwn(Exception):
    """An exception of the caller's own."""


def raising(rng):
    return Raising(rng.choice([KeyboardInterrupt, MemoryError, RecursionError, CallersOwn]))


class DictsArmed(hostile_calls.Armed):
    """At every collection inside the call: clears or shrinks (one item
    popped) every dict passed, nested ones included."""

    def __init__(self, dicts, shrink):
        super().__init__([], False)
        self.dicts, self.shrink = dicts, shrink

    def __call__(self, phase, info):
        if phase == "start" and self.armed:
            self.fired = True
            for d in self.dicts:
                if self.shrink and d:
                    d.popitem()
                elif not self.shrink:
                    d.clear()


def found_in(value, wanted, out=None):
    """Every object in `value` (arguments, the dicts, lists and tuples in
    them) for which wanted(object) holds, each once."""
    out = [] if out is None else out
    if wanted(value) and not any(value is o for o in out):
        out.append(value)
    if isinstance(value, dict):
        for v in list(value.values()):
            found_in(v, wanted, out)
    elif isinstance(value, (list, tuple)):
        for v in value:
            found_in(v, wanted, out)
    return out


def dicts_in(value):
    return found_in(value, lambda v: isinstance(v, dict))


_JUNK = []


def attack(arrays, resize):
    for a in arrays:
        try:
            if resize:
                old = a.size
                a.resize(3, refcheck=False)
                _JUNK.extend(np.full(old, -7.5e300) for _ in range(2))
                del _JUNK[:-64]
            else:
                a[...] = -3.0 * a + 1.0
        except (ValueError, TypeError):
            pass


def resizable(arrays, args):
    """The arrays of `arrays` whose memory no other array of the call's
    arguments shares. Resizing an array with refcheck=False frees the memory
    that every view of it points into, and reading such a view is then a
    use of freed memory in NumPy itself, whoever holds it: a caller may do
    it only to an array no other argument views."""
    everything = found_in(args, lambda v: isinstance(v, np.ndarray))  # views included
    return [a for a in arrays if not any(b is not a and np.may_share_memory(a, b) for b in everything)]


def spoil_series(rng, v):
    choice = rng.randrange(17)
    if choice == 14:
        return np.array(v, dtype=np.float64).view(Sub).copy()  # owns its memory
    if choice in (15, 16) and v.ndim == 1:
        values = v.tolist()
        if values:
            values[rng.randrange(len(values))] = Hooked(values[0]) if choice == 15 else raising(rng)
        return values
    if choice == 12:
        return np.round(v).astype(rng.choice([np.int64, np.float32, np.float64])).view(ReViewed)
    if choice == 13:
        return v.astype(rng.choice([np.float32, np.float64])).view(Swapping)
    if choice == 0:
        v = v.copy()
        if v.size:
            v.reshape(-1)[rng.randrange(v.size)] = rng.choice([math.nan, math.inf, -math.inf])
        return v
    if choice == 1:
        return v[: rng.randrange(v.size + 1)].copy()
    if choice == 2:
        return np.empty(0)
    if choice == 3:
        values = v.tolist()
        if values:
            values[0] = Flt(values[0])
        return values if rng.random() < 0.5 else tuple(values)
    if choice == 4:
        return v.astype(np.longdouble) * np.longdouble(1e300) ** rng.randrange(3)
    if choice == 5:
        return Source(v)
    if choice == 6:
        return List(v.tolist())
    if choice == 7:
        return v[::-1]  # not contiguous
    if choice == 8:
        return np.frombuffer(b"\0" + v.tobytes(), dtype=np.float64, count=v.size, offset=1)  # unaligned
    if choice == 9:
        return v.astype(">f8")
    if choice == 10:
        return np.stack([v, v])
    return v.astype(np.float32)


def spoil_int(rng, v):
    return rng.choice([Idx(v), BIG, 2 ** 64 + 1, 4294967295, 0, -1, Idx(BIG), math.nan, 1.5, True, Hooked(v),
                       raising(rng)])


def spoil_float(rng, v):
    return rng.choice([Flt(v), math.nan, math.inf, BIG, Idx(3), -0.0, 1e308, Hooked(v), raising(rng)])


def spoil_dict(rng, v, param):
    d = dict(v)
    for _ in range(rng.randrange(1, 4)):
        choice = rng.randrange(10)
        if choice == 0:
            d["period_é"] = 14
        elif choice == 9:
            # keys and values held by the dict alone: a callback that clears
            # it frees them
            d["std_" + chr(0xE9) + str(rng.randrange(3))] = float(str(rng.random()))
            d["".join(["per", "iod"])] = int(str(rng.randrange(1, 40)))
        elif choice == 1:
            d[K("period")] = rng.choice([14, BIG, Idx(3)])
        elif choice == 2:
            d[rng.choice(list(d) or ["period"])] = BIG
        elif choice == 3:
            d["period"] = 4294967295
        elif choice == 4:
            d["nested"] = [[1, [2.5, {"x": None}]]]
        elif choice == 5 and param == "input":
            # several keys with one series text
            for _ in range(rng.randrange(1, 40)):
                key = rng.choice(["closes", "opens", "highs", "lows", "volumes", "timestamps"])
                src = d.get("closes", np.ones(8))
                d[K(key)] = spoil_series(rng, np.asarray(src, dtype=float)) if rng.random() < 0.3 else src
        elif choice == 6 and d:
            key = rng.choice(list(d))
            if isinstance(d[key], np.ndarray):
                d[key] = spoil_series(rng, d[key])
        elif choice == 7:
            d["stdDev"] = rng.choice([BIG, math.nan, Flt(2.0), Hooked(2.0), raising(rng)])
        elif choice == 8 and rng.random() < 0.5:
            # after the arrays, in the dict's order
            d["later"] = [rng.choice([Hooked(1.0), raising(rng)])]
        else:
            d = Dict(d)
    return d


def spoil_records(rng, v):
    choice = rng.randrange(4)
    if choice == 0:
        return List(v)
    if choice == 1:
        return []
    if choice == 2 and v and isinstance(v[0], dict):
        bad = [dict(r) for r in v]
        key = rng.choice(list(bad[0]))
        bad[0][key] = rng.choice([math.nan, BIG, "é", None, Flt(1.0), Hooked(1.0), raising(rng)])
        return bad
    return v[: len(v) // 2]


def spoil_text(rng, v):
    return rng.choice([type("S", (str,), {})(v), v + "é", "", "\udc80" if rng.random() < 0.5 else v])


def spoil(rng, value, param):
    if isinstance(value, np.ndarray):
        return spoil_series(rng, value)
    if isinstance(value, bool) or value is None:
        return value
    if isinstance(value, int):
        return spoil_int(rng, value)
    if isinstance(value, float):
        return spoil_float(rng, value)
    if isinstance(value, dict):
        return spoil_dict(rng, value, param)
    if isinstance(value, list):
        return spoil_records(rng, value)
    if isinstance(value, str):
        return spoil_text(rng, value)
    return value


def arguments(rng, name):
    n = rng.choice(LENGTHS)
    args = hostile_calls.generic_call(name, n, seed=rng.randrange(1000))
    params = hostile_calls.parameters(name)
    for i, (param, optional) in enumerate(params):
        if args[i] is None and optional and rng.random() < 0.3:
            args[i] = rng.choice([14, {"period": 14}, 2.0, Idx(5), BIG])
        elif rng.random() < 0.35:
            args[i] = spoil(rng, args[i], param)
    return args


class Churn:
    """Another thread attacking `arrays` over and over (at most `rounds`
    times) while the call runs: it runs whenever the call lets the
    interpreter lock go."""

    def __init__(self, arrays, resize, rounds=50):
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, args=(arrays, resize, rounds))

    def run(self, arrays, resize, rounds):
        for _ in range(rounds):
            if self.stop.is_set():
                break
            attack(arrays, resize)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()


def one_call(rng, fn, args):
    """fn(*args) in a hostile setting; None, or the unexpected outcome (an
    exception, or a text naming a caller's exception that did not end the
    call)."""
    arrays = hostile_calls.arrays_in(args)
    resize = rng.random() < 0.5
    if resize:
        arrays = resizable(arrays, args)
    Finalized.victims, Finalized.resize = list(arrays), resize
    Hooked.victims, Hooked.resize = list(arrays), resize
    Raising.raised = []
    setting = rng.randrange(5)
    outcome = None
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            if setting == 0:
                outcome = Armed(arrays, resize).call(fn, args)
            elif setting == 3:
                outcome = DictsArmed(dicts_in(args), resize).call(fn, args)
            elif setting == 4:
                with Churn(arrays, resize):
                    fn(*args)
            else:
                if setting == 1:
                    warnings.simplefilter("always")
                    warnings.showwarning = lambda *a, **k: attack(arrays, resize)
                fn(*args)
    except BaseException as e:  # noqa: BLE001 - judged below
        if any(e is r for r in Raising.raised):
            return None
        if Raising.raised:
            return f"the call raised {type(e).__name__} instead of the caller's {Raising.raised[0]!r}"
        if not isinstance(e, Exception):
            raise
        return None if isinstance(e, EXPECTED) else e
    finally:
        Finalized.victims, Hooked.victims = [], []
    if Raising.raised:
        # Armed and DictsArmed give the error as their outcome
        if outcome is not None and outcome[0] == "error" and outcome[1] == type(Raising.raised[0]).__name__:
            return None
        return f"the caller's {Raising.raised[0]!r} did not end the call"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, default=20261216)
    parser.add_argument("--seconds", type=float, default=120.0)
    parser.add_argument("--verbose", action="store_true", help="name each function before its call")
    parser.add_argument("--skip", action="append", default=[], metavar="NAME", help="leave a function out")
    options = parser.parse_args()
    faulthandler.enable()
    rng = random.Random(options.seed)
    names = [name for name in velmora.__all__ if hostile_calls.parameters(name) and name not in options.skip]
    deadline = time.monotonic() + options.seconds
    calls, rounds, unexpected = 0, 0, []
    thresholds = gc.get_threshold()
    while time.monotonic() < deadline:
        order = list(names)
        rng.shuffle(order)
        for name in order:
            if time.monotonic() >= deadline:
                break
            args = arguments(rng, name)
            if options.verbose:
                print(name, file=sys.stderr, flush=True)
            error = one_call(rng, getattr(velmora, name), args)
            calls += 1
            if error is not None:
                unexpected.append(f"{name}: {error}" if isinstance(error, str) else
                                  f"{name}: {type(error).__name__}: {error}")
                print("unexpected:", unexpected[-1], file=sys.stderr, flush=True)
        else:
            rounds += 1
        if gc.get_threshold() != thresholds:
            unexpected.append(f"the collector's thresholds were left at {gc.get_threshold()}")
            gc.set_threshold(*thresholds)
    print(f"hostile sweep (seed {options.seed}): {calls} calls, {rounds} full rounds over {len(names)} functions, "
          f"{len(unexpected)} unexpected exceptions")
    return 1 if unexpected else 0


if __name__ == "__main__":
    sys.exit(main())
