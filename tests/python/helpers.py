"""Helpers shared by the test modules: exact array comparison and error
texts for the indicator functions; random walks and bars for the indicators
and the strategies; for the strategies, running one, reading the text of its
error, and the crossing tests the expected signals are built from; for the
record-list strategies, one filing or factor value, filings of sound
companies and small dictionary edits; the lists pinned under data/."""
import json
import pathlib
import sys
import threading

import numpy as np
import pytest

import velmora

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
import ref_common  # noqa: E402  (element-wise functions of the C library, for inputs)
import ref_fundamental  # noqa: E402  (the list of filing figures, shared with the reference generator)
from ref_flat import FLAT_LEVELS  # noqa: E402,F401  (the price levels a flat series is tried at, shared likewise)




def generator():
    """scripts/gen_reference.py, imported once by its name (which puts
    scripts/ on the path for the measuring modules it uses)."""
    import gen_reference
    return gen_reference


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


# Random data. Two families, each always drawn the same way so that the
# expectations pinned on them hold: run_strategy inputs (dicts of lists) from
# np.random.RandomState, indicator inputs (arrays) from np.random.default_rng.


def _walk(rng, n, step=1.0, start=100.0):
    return start + np.cumsum(rng.normal(0.0, step, n))


def bars(n, seed, spread=1.0, volumes=True, step=2.0, opens=False):
    """Random bars as a run_strategy input, from np.random.RandomState(seed):
    closes a random walk from 100 (steps of standard deviation `step`), highs
    and lows `spread` (one standard deviation) away from them, then volumes
    between 1000 and 5000 (or within the (low, high) pair `volumes`; none when
    false) and, with `opens`, opens one standard deviation from the closes."""
    rng = np.random.RandomState(seed)
    closes = _walk(rng, n, step)
    highs = closes + np.abs(rng.normal(0, spread, n))
    lows = closes - np.abs(rng.normal(0, spread, n))
    out = {"closes": closes.tolist(), "highs": highs.tolist(), "lows": lows.tolist()}
    if volumes:
        low, high = (1000, 5000) if volumes is True else volumes
        out["volumes"] = rng.uniform(low, high, n).tolist()
    if opens:
        out["opens"] = (closes + rng.normal(0, 1, n)).tolist()
    return out


def price_bars(n, seed, spread=1.0, step=2.0, opens=False):
    """`bars` without volumes."""
    return bars(n, seed, spread, volumes=False, step=step, opens=opens)


def walk(n, seed):
    """The closes of a random walk from 100 with unit steps, from
    np.random.RandomState(seed), as a list."""
    return _walk(np.random.RandomState(seed), n).tolist()


def noisy(n, seed, step=1.0, start=100.0):
    """A random walk from `start` with steps of standard deviation `step`,
    from np.random.default_rng(seed), as an array."""
    return _walk(np.random.default_rng(seed), n, step, start)


def noisy_bars(n, seed, step=1.0, start=100.0, width=(0.0, 2.0), volumes=None, separate_band=False):
    """(highs, lows, closes) arrays: the closes `noisy(n, seed, step, start)`,
    then highs and lows uniformly `width` above and below them, drawn from the
    same generator (or, with `separate_band`, from default_rng(seed + 1)),
    then, when `volumes` is a (low, high) pair, volumes uniform within it as a
    fourth array."""
    rng = np.random.default_rng(seed)
    closes = _walk(rng, n, step, start)
    if separate_band:
        rng = np.random.default_rng(seed + 1)
    highs = closes + rng.uniform(*width, n)
    lows = closes - rng.uniform(*width, n)
    if volumes is None:
        return highs, lows, closes
    return highs, lows, closes, rng.uniform(*volumes, n)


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


DATA = pathlib.Path(__file__).parent / "data"


def pinned(name):
    """The JSON document data/<name>.json, written by data/regenerate.py."""
    with open(DATA / f"{name}.json", encoding="utf-8") as f:
        return json.load(f)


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


# Every figure a filing's `data` may carry, in the order of its array form.
FIGURES = ref_fundamental.FIGURES


def company(rng):
    """The figures of a sound company's filing (profitable, liquid, moderately
    indebted), each drawn about the levels the fundamental strategies test,
    so that each of their criteria holds in most filings and fails in some."""
    u = rng.uniform
    revenue = 10.0 ** u(5.5, 9.5)
    assets = revenue * 10.0 ** u(-0.6, 0.4)
    equity = assets * u(0.3, 0.95)
    income = revenue * u(0.02, 0.3)
    shares = 10.0 ** u(5.0, 8.0)
    cap = income * 10.0 ** u(0.3, 1.5)
    operating = income * u(1.0, 2.0)
    cash_flow = income * u(0.9, 2.0)
    current = assets * u(0.03, 0.3)
    current_assets = current * u(1.0, 4.0)
    price = cap / shares
    return {
        "revenue": revenue, "cost_of_revenue": revenue * u(0.2, 1.1), "gross_profit": revenue * u(0.1, 0.7),
        "net_income": income, "eps": income / shares, "total_assets": assets, "current_assets": current_assets,
        "current_liabilities": current, "total_liabilities": assets - equity,
        "total_debt": (assets - equity) * u(0.05, 0.8), "shareholders_equity": equity,
        "retained_earnings": equity * 0.5, "operating_income": operating, "cost_and_expenses": revenue * u(0.5, 2.2),
        "research_and_development_expenses": revenue * u(0.01, 0.25), "operating_cash_flow": cash_flow,
        "capital_expenditure": cash_flow * u(0.05, 1.2), "interest_expense": operating / 10.0 ** u(0.3, 2.0),
        "shares_outstanding": shares, "common_stock": shares, "market_cap": cap,
        "enterprise_value": cap * u(0.6, 1.6), "ebitda": operating * u(1.05, 1.6),
        "dividends_per_share": price * u(0.0, 0.06), "dividends_paid": income * u(0.0, 1.2),
        "share_repurchases": income * 0.1, "cash_and_equivalents": current_assets * u(0.1, 0.9),
        "property_plant_equipment": assets * 0.3, "analyst_target_price": price * u(0.8, 2.0), "rating": u(-1.0, 5.0),
        "asset_turnover": 10.0 ** u(-0.5, 1.0), "dcf": price * u(0.5, 2.5), "ffo_per_share": price * 0.05,
        "affo_per_share": price * u(0.03, 0.2), "payout_ratio_ffo": u(0.3, 1.2),
        "forward_annual_dividend_rate": price * 0.03, "dividend_yield": u(0.0, 0.1),
        "dividend_growth_3y": u(-0.05, 0.2), "dividend_growth_5y": u(-0.05, 0.2),
    }


def shaken(rng, data, share=0.15):
    """A copy of a filing's figures with about `share` of them left out, as
    many turned 0 and as many given the other sign."""
    out = {}
    for k, v in data.items():
        x = rng.uniform()
        if x < share:
            continue
        out[k] = 0.0 if x < 2 * share else -v if x < 3 * share else v
    return out


def companies(n, seed, share=0.0):
    """n filings of sound companies (`company`), each shaken by `share`, in
    the array form a call reads fastest (symbol, date, filing date, period,
    the figures in FIGURES order)."""
    rng = np.random.default_rng(seed)
    out = []
    for i in range(n):
        data = company(rng)
        if share:
            data = shaken(rng, data, share)
        out.append(["ACME", float(i), float(i), "Q1", [data.get(k) for k in FIGURES]])
    return out


def asset_rows(seed, rows=6, n=400):
    """Closes of several assets over n bars, each its own drift and spread,
    for the portfolio strategies (one list of closes per asset)."""
    rng = np.random.default_rng(seed)
    return [(100.0 * ref_common.c_exp(np.cumsum(rng.normal(rng.uniform(-0.001, 0.003), rng.uniform(0.005, 0.03),
                                                           n)))).tolist()
            for _ in range(rows)]


def without(d, *keys):
    return {k: v for k, v in d.items() if k not in keys}


def with_(d, **changes):
    return dict(d, **changes)


def bits(result):
    """A result (array or dict of arrays) as comparable bytes, NaN as NaN."""
    if isinstance(result, dict):
        return {k: bits(v) for k, v in result.items()}
    if isinstance(result, np.ndarray):
        a = result.copy()
        if a.dtype == np.float64:
            a[np.isnan(a)] = np.nan  # one NaN pattern: the sign of a NaN means nothing
        return a.dtype.str, a.tobytes()
    return result


def outcome(call):
    """The result of call() as bits, or the type and text of its error."""
    try:
        return bits(call())
    except Exception as e:  # noqa: BLE001 - the error is the outcome
        return type(e), str(e)


def outcomes_in_threads(calls, repeats):
    """Runs each of `calls` on a thread of its own, all released together,
    `repeats` times; the outcome of each call's last run, in call order."""
    got = [None] * len(calls)
    start = threading.Barrier(len(calls))

    def worker(i):
        start.wait()
        for _ in range(repeats):
            got[i] = outcome(calls[i])

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(len(calls))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return got


def fenced(values):
    """Two float64 arrays holding `values`, each flush against a page that
    may not be read: one ends where that page begins, the other starts where
    it ends. A read past either end of the series is a crash, not a stray
    value. Linux only (mmap and mprotect); None where they are missing."""
    import ctypes
    import mmap

    values = np.asarray(values, dtype=np.float64)
    try:
        mprotect = ctypes.CDLL(None, use_errno=True).mprotect
    except (OSError, AttributeError):
        return None
    mprotect.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int]
    page = mmap.PAGESIZE
    size = values.nbytes
    body = (size + page - 1) // page * page or page
    arrays = []
    for at_end in (True, False):
        # [guard][body][guard]; the series at the end or the start of the body.
        region = mmap.mmap(-1, body + 2 * page)
        anchor = ctypes.c_char.from_buffer(region)
        base = ctypes.addressof(anchor)
        del anchor
        for start in (base, base + page + body):
            if mprotect(start, page, 0) != 0:  # PROT_NONE
                return None
        offset = page + (body - size if at_end else 0)
        arr = np.frombuffer(region, dtype=np.float64, count=len(values), offset=offset)
        arr[:] = values
        arrays.append(arr)
    return arrays


class Sequence:
    """A sequence of another type than list or tuple."""

    def __init__(self, values):
        self.values = values

    def __len__(self):
        return len(self.values)

    def __getitem__(self, i):
        return self.values[i]


def object_array(values):
    """A 1-D array of dtype object holding `values` as they are (NumPy's
    constructor would unpack sequences and arrays among them)."""
    out = np.empty(len(values), dtype=object)
    for i, v in enumerate(values):
        out[i] = v
    return out
