"""Every module function, fed hostile arguments of every kind, answers with a
result or one of the documented Python exceptions, the very result or error
pinned in data/hostile_outcomes.json; nothing crashes the interpreter or
escapes as another exception type."""
import functools
import hashlib
import math
import random
import struct

import numpy as np
import pytest

import velmora
from helpers import pinned

NAN = math.nan
FILING = {"symbol": "A", "date": 1.0, "filing_date": 2.0, "period": "Q1",
          "data": {"revenue": 10.0, "net_income": 0.0, "eps": -1.0, "total_assets": 0.0}}
BAR = {"time": 1.0, "open": 1.0, "high": 2.0, "low": 0.5, "close": 1.5, "volume": 10.0}
PALETTE = [
    [], [1.0], [1.0, 2.0, 3.0], np.array([NAN] * 4), np.array([1e308, -1e308, 0.0, 5.0]), np.arange(40.0),
    0, 1, 2, 4294967295, 2.5, -1.0, NAN, None, "x", "trendline",
    {}, {"period": 0}, {"period": 4294967295}, [None], [0, 0, 0, 0],
    [FILING], [FILING, FILING], [BAR] * 3, [{}], [{"symbol": "A", "date": 1.0, "value": NAN}],
    np.ones((2, 5)), np.zeros((0, 0)),
]
EXPECTED = (ValueError, TypeError, OverflowError, MemoryError, UnicodeError, RecursionError)


def _feed(h, value):
    """Feeds `value` to the hash `h` by its type and contents: arrays by dtype,
    shape and bytes (every NaN as one pattern), floats by their bits."""
    if isinstance(value, np.ndarray):
        assert value.dtype != object
        a = np.array(value)
        if a.dtype.kind == "f":
            a[np.isnan(a)] = np.nan
        h.update(f"A{a.dtype.str}{a.shape}".encode())
        h.update(a.tobytes())
    elif isinstance(value, dict):
        h.update(b"D%d" % len(value))
        for k, v in value.items():
            _feed(h, k)
            _feed(h, v)
    elif isinstance(value, (list, tuple)):
        h.update(b"L%d" % len(value))
        for v in value:
            _feed(h, v)
    elif isinstance(value, (bool, int, str)) or value is None:
        h.update(f"{type(value).__name__}:{value}|".encode())
    elif isinstance(value, float):
        h.update(b"F" + struct.pack("<d", math.nan if math.isnan(value) else value))
    else:
        raise AssertionError(f"no digest for {type(value).__name__}")


def hostile_outcomes(name):
    """Thirty calls of the module function `name` on arguments drawn from
    PALETTE by a generator seeded with the name: for each, the type and text
    of the error (notes on lines after it) or "ok", the type and the value
    of a scalar result or a digest of any other."""
    fn = getattr(velmora, name)
    signature = fn.__text_signature__
    count = 0 if signature == "()" else signature.count(",") + 1
    rng = random.Random(name)
    out = []
    for _ in range(30):
        args = [rng.choice(PALETTE) for _ in range(count)]
        try:
            result = fn(*args)
        except EXPECTED as e:
            out.append([type(e).__name__, "\n".join([str(e), *getattr(e, "__notes__", [])])])
            continue
        if result is None or type(result) in (bool, int, str):
            out.append(["ok", f"{type(result).__name__} {result!r}"])
            continue
        h = hashlib.sha256()
        _feed(h, result)
        out.append(["ok", f"{type(result).__name__} {h.hexdigest()[:16]}"])
    return out


@functools.cache
def _pinned_outcomes():
    document = pinned("hostile_outcomes")
    texts = document["texts"]
    return {name: [[kind, texts[i] if kind != "ok" else i] for kind, i in calls]
            for name, calls in document["outcomes"].items()}


def _own_words(outcome):
    """An outcome with the text velmora words itself: a ValueError's whole
    text, only the notes of any other error, whose first line may be
    CPython's or NumPy's wording and change with their versions."""
    kind, text = outcome
    if kind in ("ok", "ValueError"):
        return outcome
    return [kind, text.split("\n")[1:]]


@pytest.mark.parametrize("name", velmora.__all__)
def test_hostile_arguments(name):
    # Each call answers exactly what it answered when the outcomes were
    # pinned; any exception outside EXPECTED propagates and fails the test.
    got = [_own_words(o) for o in hostile_outcomes(name)]
    assert got == [_own_words(o) for o in _pinned_outcomes()[name]]


def test_hostile_outcomes_cover_every_name():
    assert list(_pinned_outcomes()) == velmora.__all__
