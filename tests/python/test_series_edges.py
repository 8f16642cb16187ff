"""The window loops on short series and at the ends of long ones: whatever
the length and the period, no value before the first bar or after the last
is read (each series lies flush against a page that may not be read), and
the result is the one of the same values anywhere else."""

import sys

import numpy as np
import pytest

import velmora
from helpers import fenced, noisy, outcome

pytestmark = pytest.mark.skipif(not sys.platform.startswith("linux"), reason="mmap and mprotect")


def _hlc(n, seed):
    c = noisy(n, seed)
    rng = np.random.default_rng(seed + 1)
    return c + rng.random(n), c - rng.random(n), c


# name -> (inputs, config of a period p)
_CALLS = {
    "stochastic_oscillator": (3, lambda p: {"k_period": p, "d_period": max(1, p // 2)}),
    "williams_r": (3, lambda p: {"period": p}),
    "aroon": (2, lambda p: {"period": p}),
    "ultimate_oscillator": (3, lambda p: {"period1": max(1, p // 3), "period2": max(1, p // 2), "period3": p}),
    "macd": (1, lambda p: {"fast_period": max(1, p // 2), "slow_period": p, "signal_period": max(1, p // 3)}),
    "moving_standard_deviation": (1, lambda p: {"period": p}),
    "bollinger_bands": (1, lambda p: {"period": p}),
    "z_score": (1, lambda p: {"period": p}),
    "variance": (1, lambda p: {"period": p}),
    "tma": (1, lambda p: p),
    "wma": (1, lambda p: p),
    "hma": (1, lambda p: p),
    "moving_max": (1, lambda p: p),
    "moving_min": (1, lambda p: p),
}
_LENGTHS = list(range(0, 20)) + [23, 31, 33, 47, 64, 65, 97, 130]


@pytest.mark.parametrize("name", sorted(_CALLS))
def test_no_read_outside_the_series(name):
    inputs, config = _CALLS[name]
    fn = getattr(velmora, name)
    for n in _LENGTHS:
        series = _hlc(n, n)[:inputs] if inputs > 1 else (noisy(n, n),)
        fences = [fenced(s) for s in series]
        if any(f is None for f in fences):
            pytest.skip("no mprotect")
        for p in sorted({1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, max(n - 1, 1), max(n, 1), n + 1}):
            want = outcome(lambda: fn(*series, config(p)))
            for side in (0, 1):
                got = outcome(lambda: fn(*[f[side] for f in fences], config(p)))
                assert got == want, (n, p, side)
