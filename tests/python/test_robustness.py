"""Every module function, fed hostile arguments of every kind, answers with a
result or one of the documented Python exceptions; nothing crashes the
interpreter or escapes as another exception type."""
import math
import random

import numpy as np
import pytest

import velmora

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


@pytest.mark.parametrize("name", velmora.__all__)
def test_hostile_arguments(name):
    fn = getattr(velmora, name)
    signature = fn.__text_signature__
    count = 0 if signature == "()" else signature.count(",") + 1
    rng = random.Random(name)
    for _ in range(30):
        args = [rng.choice(PALETTE) for _ in range(count)]
        try:
            fn(*args)
        except EXPECTED:
            pass
