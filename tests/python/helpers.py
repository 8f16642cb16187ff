"""Helpers shared by the test modules: exact array comparison and error
texts for the indicator functions; for the strategies, running one, reading
the text of its error, random bars, and the crossing tests the expected
signals are built from; for the record-list strategies, one filing or factor
value and small dictionary edits."""
import numpy as np
import pytest

import velmora


def same(actual, expected):
    """Exact comparison of float arrays, NaN matching NaN."""
    np.testing.assert_array_equal(np.asarray(actual), np.asarray(expected, dtype=float))


def raises(fn, *args, match, **kwargs):
    """fn(*args, **kwargs) raises a ValueError whose text is exactly `match`."""
    with pytest.raises(ValueError) as e:
        fn(*args, **kwargs)
    assert str(e.value) == match


def run(strategy, inp, config=None):
    return velmora.run_strategy(strategy, inp, config).tolist()


def error_of(strategy, inp, config=None):
    with pytest.raises(ValueError) as e:
        velmora.run_strategy(strategy, inp, config)
    return str(e.value)


def bars(n, seed, spread=1.0, volumes=True):
    """A random walk of closes around 100, highs and lows `spread` (one
    standard deviation) away from them and, unless `volumes` is false,
    volumes between 1000 and 5000."""
    rng = np.random.RandomState(seed)
    closes = 100 + np.cumsum(rng.normal(0, 2, n))
    highs = closes + np.abs(rng.normal(0, spread, n))
    lows = closes - np.abs(rng.normal(0, spread, n))
    out = {"closes": closes.tolist(), "highs": highs.tolist(), "lows": lows.tolist()}
    if volumes:
        out["volumes"] = rng.uniform(1000, 5000, n).tolist()
    return out


# A crossing needs bar i and the bar before it: the earlier bar may touch the
# level (or the other series), the later one must be strictly beyond it.


def up_through(s, i, level):
    return 1 <= i < len(s) and s[i - 1] <= level and s[i] > level


def down_through(s, i, level):
    return 1 <= i < len(s) and s[i - 1] >= level and s[i] < level


def up_over(a, b, i):
    return 1 <= i < len(a) and i < len(b) and a[i - 1] <= b[i - 1] and a[i] > b[i]


def down_under(a, b, i):
    return 1 <= i < len(a) and i < len(b) and a[i - 1] >= b[i - 1] and a[i] < b[i]


def error_text(call, *args, **kwargs):
    """The text of the ValueError call(*args, **kwargs) raises."""
    with pytest.raises(ValueError) as e:
        call(*args, **kwargs)
    return str(e.value)


def filing(**data):
    """One quarterly filing of ACME carrying `data`."""
    return {"symbol": "ACME", "date": 0, "filing_date": 0, "period": "Q1", "data": data}


def factor(value):
    """One factor value of ACME."""
    return {"symbol": "ACME", "date": 0, "value": value}


def without(d, *keys):
    return {k: v for k, v in d.items() if k not in keys}


def with_(d, **changes):
    return dict(d, **changes)
