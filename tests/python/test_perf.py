"""The fast paths of getting series in and out: large inputs (copied into
buffers whose pages are mapped up front) and the rewrite of non-finite
values to NaN in dict results (two values per step, plus a single tail
value on odd lengths)."""
import math

import numpy as np
import pytest

import velmora


def bits(a):
    return np.asarray(a, dtype=np.float64).view(np.uint64)


def true_range(h, l, c):
    """The true range the library computes, bar by bar."""
    out = [h[0] - l[0]]
    for i in range(1, len(h)):
        hc = h[i] - c[i - 1]
        lc = c[i - 1] - l[i]
        out.append(max(h[i] - l[i], hc if hc > 0.0 else 0.0, lc if lc > 0.0 else 0.0))
    return out


def test_large_series_pass_through_unchanged():
    # 600,000 values (4.8 MB) take the large-buffer road on the way in and out;
    # a trailing maximum over one bar is the input itself, bit for bit.
    rng = np.random.default_rng(3)
    x = rng.normal(size=600_001)
    x[::7919] = -0.0
    x[5::7919] = math.inf
    np.testing.assert_array_equal(bits(velmora.moving_max(x, 1)), bits(x))
    # A strided view is copied element by element, with the same result.
    np.testing.assert_array_equal(bits(velmora.moving_max(x[::2], 1)), bits(x[::2]))


@pytest.mark.parametrize("n", [1, 2, 5, 6])
def test_dict_results_write_non_finite_values_as_nan(n):
    h = [2.0, math.inf, 4.0, 5.0, 6.0, 7.0][:n]
    l = [1.0] * n
    c = [1.5] * n
    got = velmora.atr(h, l, c, {"period": 2})["tr_line"]
    want = [v if math.isfinite(v) else math.nan for v in true_range(h, l, c)]
    assert len(got) == n
    np.testing.assert_array_equal(got, want)
    # An infinite true range makes every later average infinite: NaN in the dict.
    line = velmora.atr(h, l, c, {"period": 2})["atr_line"]
    assert np.isnan(line[1:]).all() and line[0] == 1.0


def test_large_dict_result_matches_the_bar_by_bar_range():
    rng = np.random.default_rng(4)
    c = 100.0 + np.cumsum(rng.normal(size=600_003))
    h = c + rng.uniform(0.0, 1.0, size=c.size)
    l = c - rng.uniform(0.0, 1.0, size=c.size)
    h[1000] = math.inf
    got = velmora.atr(h, l, c, {"period": 14})["tr_line"]
    hc = np.maximum(h[1:] - c[:-1], 0.0)
    lc = np.maximum(c[:-1] - l[1:], 0.0)
    want = np.concatenate([[h[0] - l[0]], np.maximum(np.maximum(h[1:] - l[1:], hc), lc)])
    want[~np.isfinite(want)] = np.nan
    np.testing.assert_array_equal(got, want)


RECORD_CALLS = {
    "macd": lambda h, l, c: velmora.macd(c),
    "bollinger_bands": lambda h, l, c: velmora.bollinger_bands(c),
    "atr": lambda h, l, c: velmora.atr(h, l, c),
    "adx": lambda h, l, c: velmora.adx(h, l, c),
    "aroon": lambda h, l, c: velmora.aroon(h, l),
    "stochastic_oscillator": lambda h, l, c: velmora.stochastic_oscillator(h, l, c),
}


@pytest.mark.parametrize("name", sorted(RECORD_CALLS))
def test_large_record_results_are_independent_of_earlier_ones(name):
    # Lines of 300,000 values (2.4 MB) are written into memory that earlier
    # results gave back when they died: a result written over, kept through a
    # view, or dropped must never show in another one.
    rng = np.random.default_rng(5)
    c = 100.0 + np.cumsum(rng.normal(size=300_001))
    h = c + rng.uniform(0.0, 1.0, size=c.size)
    l = c - rng.uniform(0.0, 1.0, size=c.size)
    call = RECORD_CALLS[name]
    first = call(h, l, c)
    want = {k: v.copy() for k, v in first.items()}
    kept = [first[k][7:19] for k in first]  # views keep the lines alive
    for k in first:
        first[k][:] = -1.0
    del first
    for _ in range(3):
        got = call(h, l, c)
        assert list(got) == list(want)
        for k in got:
            np.testing.assert_array_equal(bits(got[k]), bits(want[k]))
            got[k][:] = 7.0  # dropped written over, then given back
    assert all((v == -1.0).all() for v in kept)


def test_large_results_reusing_memory_stay_independent():
    # Results of 1 MiB and more take the memory of dead results back: a live
    # result is never overwritten by a later call, a reused buffer holds
    # exactly the new values, and the arrays are ordinary writeable arrays.
    rng = np.random.default_rng(5)
    a = 100.0 + np.cumsum(rng.normal(size=300_000))
    b = 100.0 + np.cumsum(rng.normal(size=300_000))
    first = velmora.sma(a, 20)
    keep = first.copy()
    second = velmora.sma(b, 20)
    np.testing.assert_array_equal(bits(first), bits(keep))
    assert not np.shares_memory(first, second)
    del first
    for _ in range(3):
        again = velmora.sma(a, 20)  # may take the buffer `first` held
        np.testing.assert_array_equal(bits(again), bits(keep))
        np.testing.assert_array_equal(bits(velmora.ema(b[:200_000], 5)), bits(velmora.ema(b[:200_000].copy(), 5)))
        del again
    assert second.flags.writeable and second.flags.c_contiguous
    second[:] = 1.0
    np.testing.assert_array_equal(velmora.sma(a, 20)[19:], keep[19:])


def test_refused_input_leaves_no_partly_written_result():
    # The finite checks run inside the computing loops; a bad value late in a
    # long series still refuses the whole call with the usual message.
    x = np.linspace(1.0, 2.0, 400_000)
    x[-1] = math.nan
    for fn in (velmora.dema, velmora.tema, velmora.trix, velmora.tma):
        with pytest.raises(ValueError, match="non-finite"):
            fn(x, 10)
    with pytest.raises(ValueError, match="non-finite"):
        velmora.typical_price(x, x, x)


@pytest.mark.parametrize("fn", [velmora.bollinger_bands, velmora.moving_standard_deviation])
@pytest.mark.parametrize("where", [0, 18, 19, 498, 499, 1_999])
@pytest.mark.parametrize("bad", [math.nan, math.inf, -math.inf])
def test_windows_refuse_a_non_finite_value_wherever_it_stands(fn, where, bad):
    # Each chunk of windows checks its new values as it reads them (20-bar
    # windows: the warm-up values, the first chunk's last bar, the next
    # chunk's first bar, the last bar); a refused call writes no result.
    x = np.linspace(1.0, 2.0, 2_000)
    assert fn(x, {"period": 20}) is not None
    x[where] = bad
    with pytest.raises(ValueError, match=r"^Input contains a non-finite value \(NaN or Infinity\)$"):
        fn(x, {"period": 20})
    # fewer values than the period: every value is still checked
    with pytest.raises(ValueError, match="non-finite"):
        fn(x[: where + 1], {"period": 5_000})
