"""Probes of the indicators' one-line descriptions.

`PROBES` maps a module function name to (text, probe): `probe(module)` calls
the function on small inputs where its description's claim matters (equal
consecutive values, flat stretches, short windows) and answers whether the
claim holds; `text` says in one short clause what it checked.
gen_reference.py writes "Probed: {text}." after the description, and
tests/python/test_reference_claims.py holds every probe. A composite measure
is checked against the module's own building blocks (its `ema`, `sma`, ...)
where the description names them.
"""
import math

import numpy as np

from ref_common import c_pow, c_sin, probe_call

X = np.array([1.0, 2, 4, 3, 5, 7, 6, 6, 8, 5])
H = np.array([3.0, 4, 5, 5, 6, 8, 7, 7, 9, 8])
L = np.array([1.0, 2, 3, 2, 4, 5, 5, 5, 6, 4])
C = np.array([2.0, 3, 4, 3, 5, 7, 6, 6, 8, 5])
O = np.array([1.5, 2, 4.5, 4, 4, 6, 7, 6, 7, 6])
V = np.array([10.0, 20, 20, 15, 30, 10, 10, 25, 5, 40])


def same(a, b, tol=1e-9, numbers=True):
    """Equal arrays (NaN where the other has NaN), with at least one number
    unless `numbers` is False."""
    a, b = np.asarray(a, dtype=float), np.asarray(b, dtype=float)
    if a.shape != b.shape or (numbers and not np.isfinite(a).any()):
        return False
    return bool(np.array_equal(np.isnan(a), np.isnan(b)) and
                np.allclose(np.nan_to_num(a), np.nan_to_num(b), rtol=tol, atol=tol))


def walk(n=400, seed=11):
    """Highs, lows and closes of a random walk."""
    rng = np.random.default_rng(seed)
    c = np.cumsum(rng.normal(size=n)) + 200
    return c + rng.uniform(0.1, 2, n), c - rng.uniform(0.1, 2, n), c


def alias_probe(name, target):
    """The alias answers what `target` answers, on the standard probe call
    (on a random walk for the aliases whose values start late)."""
    def probe(module):
        if name in ("twp", "tmo"):
            a, b = getattr(module, name)(*walk(), {}), getattr(module, target)(*walk(), {})
        else:
            a, b = probe_call(module, name), probe_call(module, target)
        if isinstance(a, dict):
            return (a.keys() == b.keys() and all(same(a[k], b[k], numbers=False) for k in a)
                    and any(np.isfinite(np.asarray(v, dtype=float)).any() for v in a.values()))
        return same(a, b)
    return probe


def window(values, period, fold, start=None):
    """fold(values[i - period + 1 : i + 1]) from bar period - 1 on, NaN before."""
    out = np.full(len(values), np.nan)
    for i in range(period - 1 if start is None else start, len(values)):
        out[i] = fold(np.asarray(values[max(0, i - period + 1):i + 1], dtype=float))
    return out


def from_bar(a, first):
    """`a` with the bars before `first` set to NaN."""
    a = np.array(a, dtype=float)
    a[:first] = np.nan
    return a


# --- shared ------------------------------------------------------------------

def p_cointegration(m):
    # Every bar of two related walks, either way round: the hedge ratio regresses values1 on values2 (not
    # the reverse), and the first windows after bar betaPeriod - 1 hold fewer than `period` spreads.
    rng = np.random.default_rng(3)
    x = np.cumsum(rng.normal(size=60)) + 50
    y = 2 * x + 1 + rng.normal(size=60)

    def z_scores(v1, v2, period, beta_period):
        def slope(ix):
            a, b = v1[ix.astype(int)], v2[ix.astype(int)]
            return np.cov(a, b, ddof=0)[0, 1] / np.var(b)
        beta = window(np.arange(len(v1)), beta_period, slope)
        spread = v1 - beta * v2

        def z(ix):
            w = spread[ix.astype(int)]
            w = w[np.isfinite(w)]
            return (w[-1] - w.mean()) / np.std(w, ddof=1) if len(w) >= 2 and np.isfinite(spread[int(ix[-1])]) \
                else math.nan
        return window(np.arange(len(v1)), period, z, start=0)
    return all(same(m.cointegration(a, b, {"period": 5, "betaPeriod": 10}), z_scores(a, b, 5, 10))
               for a, b in ((x, y), (y, x)))


def p_correlation(name):
    def probe(m):
        y = X ** 2 - 3 * X
        return same(getattr(m, name)(X, y, {"period": 4}), window(np.arange(len(X)), 4,
                    lambda ix: np.corrcoef(X[ix.astype(int)], y[ix.astype(int)])[0, 1]))
    return probe


def p_percent_rank(m):
    x = [1.0, 2, 2, 3, 1, 2]
    expected = [math.nan] * 3 + [100 * sum(p <= x[i] for p in x[i - 3:i]) / 3 for i in range(3, 6)]
    return same(m.percent_rank(x, {"period": 3}), expected)


def p_percentile(name, rule):
    def probe(m):
        got = getattr(m, name)(X, {"period": 4, "percentage": 30})
        return same(got, window(X, 4, rule))
    return probe


def nearest_rank(w):
    return np.sort(w)[max(0, math.ceil(0.3 * len(w)) - 1)]


def p_value_when(m):
    got = m.value_when([0.0, 1, 0, 0, 1, 0], [10.0, 11, 12, 13, 14, 15], {"occurrence": 1})
    return same(got, [math.nan, 11, 11, 11, 14, 14])


# --- market ------------------------------------------------------------------

def p_advance_decline_line(m):
    # Advances 10, 5, 3, 1 against declines 3, 3, 3, 4: +1, +1, 0 (a tie), -1.
    return same(m.advance_decline_line([10.0, 5, 3, 1], [3.0, 3, 3, 4]), [1, 2, 2, 1])


def p_mcclellan(m):
    rng = np.random.default_rng(7)
    a, d = rng.integers(100, 300, 60).astype(float), rng.integers(100, 300, 60).astype(float)
    return same(m.mcclellan_oscillator(a, d), m.ema(a - d, 19) - m.ema(a - d, 39))


# --- momentum ----------------------------------------------------------------

def p_awesome(m):
    mid = (H + L) / 2
    return same(m.awesome_oscillator(H, L, {"fastPeriod": 2, "slowPeriod": 4}), m.sma(mid, 2) - m.sma(mid, 4))


def p_chaikin(m):
    got = m.chaikin_oscillator(H, L, C, V, {"fastPeriod": 2, "slowPeriod": 4})
    ad = m.accumulation_distribution(H, L, C, V)
    return same(got["ad_result"], ad) and same(got["cmo_result"], m.ema(ad, 2) - m.ema(ad, 4))


def p_ichimoku(m):
    got = m.ichimoku_cloud(H, L, C, {"short": 2, "medium": 3, "long": 4})
    mid = lambda p: window(H, p, np.max) / 2 + window(L, p, np.min) / 2  # noqa: E731
    return same(got["tenkan"][1:], mid(2)[1:]) and same(got["kijun"][2:], mid(3)[2:]) and set(got) == {
        "tenkan", "kijun", "ssa", "ssb", "lagging_span"}


def p_kst(m):
    got = m.kst(np.linspace(10, 40, 60) + c_sin(np.arange(60)))
    return set(got) == {"kst", "signal"} and np.isfinite(got["kst"]).any() and np.isfinite(got["signal"]).any()


def p_larsson(m):
    # A random walk, where all three states occur, and a straight rise (state 0 throughout).
    def expected(h, lo):
        mid = (h + lo) / 2
        a = {p: from_bar(m.rma(mid, p), p - 1) for p in (15, 19, 25, 29)}
        below, fast, slow = a[15] < a[29], a[15] < a[19], a[25] < a[29]
        return from_bar(np.where((fast != below) | (slow != below), 1.0, np.where(below, 2.0, 0.0)), 28)
    h, lo, _ = walk(200, 5)
    line = np.linspace(10, 40, 80)
    got = m.larsson(h, lo)["signal"]
    return (same(got[28:], expected(h, lo)[28:]) and set(got[28:]) == {0.0, 1.0, 2.0} and not got[:28].any()
            and same(m.larsson(line + 1, line - 1)["signal"], np.zeros(80)))


def p_macd(m):
    got = m.macd(X, {"fastPeriod": 2, "slowPeriod": 3, "signalPeriod": 2})
    line = m.ema(X, 2) - m.ema(X, 3)
    return same(got["macd"], line) and same(got["histogram"], got["macd"] - got["signal"])


def p_momentum_index(m):
    return same(m.momentum_index(X, {"period": 3}), from_bar(X - np.roll(X, 2), 2))


def p_percentage_oscillator(name, key):
    def probe(m):
        got = getattr(m, name)(X, {"fastPeriod": 2, "slowPeriod": 3, "signalPeriod": 2})
        signal = next(v for k, v in got.items() if k not in (key, "histogram"))
        return (same(got[key], (m.ema(X, 2) - m.ema(X, 3)) / m.ema(X, 3) * 100)
                and same(got["histogram"], got[key] - signal))
    return probe


def p_roc(m):
    got = m.price_rate_of_change(X, {"period": 2})
    return not got[:2].any() and same(got[2:], (X[2:] / X[:-2] - 1) * 100)


def p_qstick(m):
    return same(m.qstick(O, C, {"period": 3}), m.sma(C - O, 3))


def p_rsi(m):
    mixed = m.rsi(walk()[2], {"period": 5})
    ok = np.isfinite(mixed)
    return (same(m.rsi([5.0, 4, 3, 2, 1], {"period": 2})[1:], [0, 0, 0, 0])
            and same(m.rsi([1.0, 2, 3, 4, 5], {"period": 2})[1:], [100 - 100 / 101] * 4)
            and bool(np.all((mixed[ok] > 0) & (mixed[ok] < 100))))


def p_stochastic(m):
    got = m.stochastic_oscillator(H, L, C, {"kPeriod": 3, "dPeriod": 2})
    lo, hi = window(L, 3, np.min), window(H, 3, np.max)
    return (same(got["k"], (C - lo) / (hi - lo) * 100)
            and same(got["d"], np.r_[np.nan, np.nan, m.sma(got["k"][2:], 2)]))


def p_ultimate(m):
    # A random walk with gaps between bars: the previous close enters the true low and the true range.
    h, lo, c = walk(120, 4)
    previous = np.r_[c[0], c[:-1]]
    pressure = c - np.minimum(lo, previous)
    tr = m.true_range(h, lo, c)["tr_line"]
    a = [window(pressure, p, np.sum) / window(tr, p, np.sum) for p in (3, 6, 12)]
    walked = same(m.ultimate_oscillator(h, lo, c, {"period1": 3, "period2": 6, "period3": 12}),
                  100 * (4 * a[0] + 2 * a[1] + a[2]) / 7)
    # A steady rise, each bar's range holding the previous close: closes at every high give 100; at
    # every low of the fall, 0.
    n = 40
    h, lo = np.linspace(10, 20, n) + 1, np.linspace(10, 20, n) - 1
    up = m.ultimate_oscillator(h, lo, h, {})
    down = m.ultimate_oscillator(h[::-1], lo[::-1], lo[::-1], {})
    return (walked and np.isfinite(up).any() and np.allclose(up[np.isfinite(up)], 100)
            and np.allclose(down[np.isfinite(down)], 0))


def p_williams_r(m):
    h, lo = np.array([2.0, 2, 2, 2, 1, 1]), np.array([1.0, 1, 1, 1, 1, 1])
    c = np.array([2.0, 1, 1.5, 2, 1, 1])
    got = m.williams_r(h, lo, c, {"period": 2})
    hi, low = window(h, 2, np.max, 0), window(lo, 2, np.min, 0)
    with np.errstate(invalid="ignore"):
        expected = np.where(hi > low, (hi - c) / (hi - low) * -100, 0.0)
    return same(got, expected) and bool(np.all((got <= 0) & (got >= -100)))


# --- patterns ----------------------------------------------------------------

def p_engulfing(name, rising):
    def probe(m):
        # Bar 1 against bar 0; the second pair has equal bodies: no engulfing.
        if rising:
            o, c = [5.0, 3.5, 5, 4], [4.0, 5.5, 4, 5]
        else:
            o, c = [4.0, 5.5, 4, 5], [5.0, 3.5, 5, 4]
        h, lo = [max(a, b) + 0.1 for a, b in zip(o, c)], [min(a, b) - 0.1 for a, b in zip(o, c)]
        got = getattr(m, name)(o, h, lo, c)
        return got[1] != 0 and got[3] == 0 and got[0] == 0 and got[2] == 0
    return probe


def double_peaks():
    """Peaks of 12 at bars 4 and 10, the lowest low between them 9.5 (bar 7);
    closes fall to 9.5 at bar 15 and below it at bar 16."""
    pts = {0: 9, 4: 12, 7: 10, 10: 12, 13: 10.5, 16: 9, 19: 9}
    return np.interp(np.arange(20), list(pts), list(pts.values()))


def p_double(name, sign):
    def probe(m):
        x = double_peaks() if sign < 0 else 20 - double_peaks()
        got = getattr(m, name)(x, x + 0.5, x - 0.5, x, 0.05, 3, 2)
        expected = np.zeros(20)
        expected[16] = sign
        return same(got, expected)
    return probe


def p_head_and_shoulders(m):
    # Peaks 10, 12, 10 at bars 4, 10, 16 over troughs of 8; then a fall to 6. Its mirror: troughs.
    pts = {0: 9, 4: 10, 7: 8, 10: 12, 13: 8, 16: 10, 19: 9, 22: 6, 25: 6}
    x = np.interp(np.arange(26), list(pts), list(pts.values()))
    top = m.head_and_shoulders(x, x + 0.5, x - 0.5, x, 2, 0.1, 0.0)
    y = 20 - x
    inverse = m.head_and_shoulders(y, y + 0.5, y - 0.5, y, 2, 0.1, 0.0)
    return set(top) == {0.0, -1.0} and set(inverse) == {0.0, 1.0} and np.argmin(top) == np.argmax(inverse)


def p_power_of_three(m):
    # Five bars within 9.95 to 10.05, a dip to 9.8, a close back inside, then a close of 10.2 above the range.
    h = np.array([10.05] * 5 + [10.0, 10.0, 10.3, 10.2])
    lo = np.array([9.95] * 5 + [9.8, 9.96, 9.97, 9.97])
    c = np.array([10.0] * 5 + [9.9, 10.0, 10.2, 10.1])
    expected = np.zeros(9)
    expected[7] = 1
    outside = c.copy()
    outside[6] = 9.9
    return (same(m.power_of_three(h, lo, c, 5, 0.015, 0.005, 2), expected)
            and same(m.power_of_three(20 - lo, 20 - h, 20 - c, 5, 0.015, 0.005, 2), -expected)
            and same(m.power_of_three(h, lo, outside, 5, 0.015, 0.005, 2), np.zeros(9)))


def p_stars(m):
    # First candle 10 -> 8 (or 8 -> 10), a small star, a third candle the other way.
    def marks(o, c):
        h, lo = [max(a, b) + 0.1 for a, b in zip(o, c)], [min(a, b) - 0.1 for a, b in zip(o, c)]
        return list(m.stars(o, h, lo, c, 0.3, 0.0))
    return (marks([10.0, 10.5, 7.6], [8.0, 10.6, 9.5]) == [0, 0, 1]
            and marks([8.0, 7.5, 10.4], [10.0, 7.4, 8.5]) == [0, 0, -1]
            and marks([10.0, 7.5, 7.6], [8.0, 7.4, 9.5]) == [0, 0, 0]
            and marks([8.0, 10.5, 10.4], [10.0, 10.6, 8.5]) == [0, 0, 0])


def p_break_of_structure(m):
    h, lo, c = walk()
    return all(set(m.break_of_structure(h, lo, c, None, mode, None)) == {-2.0, -1.0, 0.0, 1.0, 2.0}
               for mode in ("horizontal", "trendline", "either"))


def p_find_extrema(name, sign):
    def probe(m):
        x = sign * np.array([1.0, 2, 2, 1, 3, 1, 0, 2, 1])
        # The first and last bars, the highest here, lack a bar on one side: not listed.
        edges = sign * np.array([5.0, 1, 2, 1, 0, 3])
        return (list(getattr(m, name)(x, 1)) == [4, 7] and list(getattr(m, name)(x, 2)) == [4]
                and list(getattr(m, name)(edges, 1)) == [2])
    return probe


def p_linear_regression(m):
    got = m.linear_regression([0.0, 1, 1, 3, 2, 5, 3, 7])
    return same(got, [2.0, 1.0])


def p_linreg(m):
    def fit_at(at):
        def read(w):
            slope, intercept = np.polyfit(np.arange(len(w)), w, 1)
            return intercept + slope * at
        return read
    return (same(m.linreg(X, {"period": 4}), window(X, 4, fit_at(0)))
            and same(m.linreg(X, {"period": 4, "offset": 3}), window(X, 4, fit_at(3))))


def p_zig_zag(m):
    # 10.4 is 4 % from 10, 11 is 10 % (kept), 11.55 is 5 % from 11 (kept, the rise going on),
    # 11.1 is 3.9 % from 11.55, 10.9 is 5.6 % (kept).
    got = m.zig_zag_filter([10.0, 10.4, 11, 11.55, 11.1, 10.9], 0.05)
    return same(got, [10.0, 10, 11, 11.55, 11.55, 10.9])


# --- trend -------------------------------------------------------------------

def p_apo(m):
    return same(m.absolute_price_oscillator(X, 2, 3), m.ema(X, 2) - m.ema(X, 3))


def p_adx(m):
    got = m.adx(H, L, C, {"period": 3})
    return set(got) == {"adx", "plus_di", "minus_di"} and all(
        np.all((v[np.isfinite(v)] >= 0) & (v[np.isfinite(v)] <= 100)) and np.isfinite(v).any() for v in got.values())


def p_alma(m):
    # Weights positive and summing to 1: a flat series stays flat, the value lies within the window.
    got = m.alma(X, {"period": 4})
    return same(m.alma(np.full(10, 3.0), {"period": 4}), from_bar(np.full(10, 3.0), 3)) and all(
        min(X[i - 3:i + 1]) <= got[i] <= max(X[i - 3:i + 1]) for i in range(3, 10))


def unchanged_for(extremes):
    """Bars for which the window extreme has equalled the one before."""
    held, out = 0, []
    for i, e in enumerate(extremes):
        held = held + 1 if i and e == extremes[i - 1] else 0
        out.append(held)
    return np.array(out, dtype=float)


def p_aroon(m):
    h = np.array([1.0, 3, 2, 1, 0, 0, 0, 0, 5, 5])
    lo = np.array([2.0, 0, 2, 3, 4, 4, 4, 4, 1, 1])
    got = m.aroon(h, lo, {"period": 3})
    up = 100 * (3 - unchanged_for(window(h, 3, np.max, 0))) / 3
    down = 100 * (3 - unchanged_for(window(lo, 3, np.min, 0))) / 3
    return same(got["up"], up) and same(got["down"], down)


def p_balance_of_power(m):
    with np.errstate(invalid="ignore", divide="ignore"):
        expected = np.where(H > L, (C - O) / (H - L), 0.0)
    return same(m.balance_of_power(O, H, L, C), expected)


def p_cci(m):
    tp = (H + L + C) / 3
    mean = window(tp, 4, np.mean)
    mad = window(tp, 4, lambda w: np.mean(abs(w - w.mean())))
    return same(m.cci(H, L, C, {"period": 4}), (tp - mean) / (0.015 * mad))


def p_chande_forecast(m):
    x = np.array([1.0, 3, 2, 5, 4])
    slope, intercept = np.polyfit(np.arange(5), x, 1)
    return same(m.chande_forecast_oscillator(x), (x - (intercept + slope * np.arange(5))) / x * 100)


def p_dema(m):
    e = m.ema(X, 2)
    return same(m.dema(X, 2), 2 * e - np.r_[np.nan, m.ema(e[1:], 2)])


def p_ema(m):
    x = [1.0, 2, 4, 3, 5]
    expected = [math.nan, math.nan, 7 / 3]
    for v in x[3:]:
        expected.append(expected[-1] + 0.5 * (v - expected[-1]))
    return same(m.ema(x, 3), expected)


def p_hma(m):
    # Periods 7 and 13: period / 2 and sqrt(period) rounded down (3 and 2, 6 and 3).
    c = walk(60)[2]

    def hull(p):
        inner = 2 * m.wma(c, p // 2) - m.wma(c, p)
        return np.r_[[np.nan] * (p - 1), m.wma(inner[p - 1:], math.isqrt(p))]
    return same(m.hma(X, 4), np.r_[[np.nan] * 3, m.wma((2 * m.wma(X, 2) - m.wma(X, 4))[3:], 2)]) and all(
        same(m.hma(c, p), hull(p)) for p in (7, 13))


def p_kama(m):
    # A straight line has efficiency 1: the average moves by the fast constant toward it.
    got = m.kama(np.arange(1.0, 21), {"period": 5})
    ok = np.isfinite(got)
    return ok.any() and bool(np.all(np.diff(got[ok]) > 0)) and same(
        m.kama(np.full(20, 4.0), {"period": 5})[ok], np.full(ok.sum(), 4.0))


def p_efficiency_ratio(m):
    # 1, 2, 1, 0, 3, 3, 3 with period 2: bar 2 nets 0 over 2, bar 3 falls 2 over 2 (1), bar 4 nets 2 over 4,
    # bar 5 nets 3 over 3, bar 6 is flat (0).
    got = m.kaufman_efficiency_ratio([1.0, 2, 1, 0, 3, 3, 3], 2)
    return same(got[2:], [0, 1, 0.5, 1, 0])


def p_mass_index(m):
    rng = H - L + np.arange(10) * 0.1
    single = m.ema(rng, 2)
    double = np.r_[np.nan, m.ema(single[1:], 2)]
    ratio = single / double
    got = m.mass_index(rng, np.zeros(10), 2, 3)
    # First value at bar 2 x (2 - 1) = 2; full windows of 3 ratios from bar 4.
    expected = window(np.nan_to_num(ratio), 3, np.sum, start=0)
    expected[:2] = np.nan
    return same(got, expected)


def p_moving(name, fold, start=None):
    def probe(m):
        first = 2 if start is None else start
        return same(getattr(m, name)(X, 3)[first:], window(X, 3, fold, start)[first:])
    return probe


def p_parabolic_sar(m):
    # Random walks, whose trends flip often; on a flip bar the stop may lie
    # inside the bar (highs [10, 11, 12, 12], lows [8, 9, 8, 8]: a down trend
    # at bar 2 with its stop 11 below the high 12).
    flat = m.parabolic_sar([10.0, 11, 12, 12], [8.0, 9, 8, 8], [10.0, 10, 10, 10])
    if not (flat["trends"][2] < 0 and flat["psar_result"][2] < 12.0):
        return False
    for seed in range(6):
        rng = np.random.default_rng(seed)
        c = 100.0 + np.cumsum(rng.normal(0.0, 1.0, 400))
        h, lo = c + rng.uniform(0.1, 1.5, 400), c - rng.uniform(0.1, 1.5, 400)
        got = m.parabolic_sar(h, lo, c, {})
        t, sar = got["trends"], got["psar_result"]
        keep = np.isfinite(sar) & np.r_[False, t[1:] == t[:-1]]
        if not keep.any() or not np.all(np.where(t[keep] > 0, sar[keep] <= lo[keep], sar[keep] >= h[keep])):
            return False
    return True


def p_pivot_points(m):
    got = m.pivot_points(10.0, 6.0, 8.0)
    p = 8.0
    return (got["pivot"] == p and got["r1"] == 2 * p - 6 and got["s1"] == 2 * p - 10
            and got["r1"] > p > got["s1"])


def p_fibonacci_pivots(m):
    got = m.fibonacci_pivot_points(10.0, 6.0, 7.0)
    p = 23 / 3
    return math.isclose(got["pivot"], p) and all(
        math.isclose(got[f"r{k}"], p + f * 4) and math.isclose(got[f"s{k}"], p - f * 4)
        for k, f in enumerate((0.382, 0.618, 1.0, 1.618, 2.618), 1))


def p_camarilla_pivots(m):
    got = m.camarilla_pivot_points(10.0, 6.0, 8.0)
    return (got["pivot"] == 8.0 and got["r1"] > 8.0 and got["s1"] < 8.0
            and got["r3"] > got["r2"] > got["r1"] and got["s3"] < got["s2"] < got["s1"])


def p_random_index(m):
    got = m.random_index(H, L, C, 3, 3, 3)
    return set(got) == {"k", "d", "j"} and same(got["j"], 3 * got["k"] - 2 * got["d"])


def p_rma(name, first):
    """`first`: the bar of the first value (0: the means of the values so far up to bar period - 1)."""
    def probe(m):
        got = getattr(m, name)(X, 3)
        return all(math.isclose(got[i], (got[i - 1] * 2 + X[i]) / 3) for i in range(3, 10)) and same(
            got[:3], [X[:i + 1].mean() if i >= first else math.nan for i in range(3)])
    return probe


def p_since(m):
    return same(m.since([1.0, 1, 2, 2, 2, 3, 1]), [0, 1, 0, 1, 2, 0, 0])


def p_sma(m):
    return same(m.sma(X, 3), window(X, 3, np.mean))


def p_super_trend(m):
    c = 200 + 20 * c_sin(np.linspace(0, 4 * np.pi, 200)) + walk(200)[2] - 200
    got = m.super_trend(c + 1, c - 1, c, 10, 2.0)
    line, d = got["super_trend"], got["direction"]
    return (list(d[:9]) == [0] * 9 and same(d[9:], np.where(c[9:] > line[9:], 1.0, -1.0))
            and set(d[9:]) == {-1.0, 1.0})


def p_tema(m):
    e1 = m.ema(X, 2)
    e2 = np.r_[np.nan, m.ema(e1[1:], 2)]
    e3 = np.r_[np.nan, np.nan, m.ema(e2[2:], 2)]
    return same(m.tema(X, 2), 3 * e1 - 3 * e2 + e3)


def p_tma(m):
    first = m.sma(X, 2)
    return same(m.tma(X, 3), np.r_[np.nan, m.sma(first[1:], 2)])


def p_classify(m):
    bars = [{"open": float(v), "high": float(v) + 1, "low": float(v) - 1, "close": float(v), "volume": 1.0}
            for v in np.linspace(10, 30, 40)]
    got = m.classify_market_trend(bars)
    return {"trend", "volatility", "regime"} <= set(got)


def p_trix(m):
    e1 = m.ema(X, 2)
    e2 = np.r_[np.nan, m.ema(e1[1:], 2)]
    e3 = np.r_[np.nan, np.nan, m.ema(e2[2:], 2)]
    return same(m.trix(X, 2), np.r_[np.nan, e3[1:] / e3[:-1] - 1])


def p_typical_price(m):
    return same(m.typical_price(H, L, C), (H + L + C) / 3)


def p_vortex(m):
    got = m.vortex(H, L, C, 3)
    return set(got) == {"plus", "minus"} and all(np.isfinite(v).any() and np.all(v[np.isfinite(v)] >= 0)
                                                 for v in got.values())


def p_vwma(m):
    return same(m.vwma(C, V, 3), window(C * V, 3, np.sum, 0) / window(V, 3, np.sum, 0))


def p_wma(m):
    return same(m.wma(X, 3), window(X, 3, lambda w: np.dot(w, [1, 2, 3]) / 6))


# --- volatility --------------------------------------------------------------

def p_acceleration_bands(m):
    got = m.acceleration_bands(H, L, C, 3, 4.0)
    rel = (H - L) / (H + L)
    return (same(got["middle"], m.sma(C, 3)) and same(got["upper"], m.sma(H * (1 + 4 * rel), 3))
            and same(got["lower"], m.sma(L * (1 - 4 * rel), 3)))


def p_annualized_volatility(m):
    # Prices: each bar's value is the sample deviation of the log changes so far, times sqrt(periods).
    p = np.array([10.0, 11, 10.5, 12, 11, 11.5])
    changes = np.diff(np.log(p))
    got = m.annualized_volatility(p, 4)
    return same(got, [0, 0] + [np.std(changes[:i], ddof=1) * 2 for i in range(2, 6)])


def p_atr(m):
    tr = m.true_range(H, L, C)["tr_line"]
    return same(m.average_true_range(H, L, C, {"period": 3})["atr_line"], m.rma(tr, 3))


def p_bollinger(name):
    def probe(m):
        got = getattr(m, name)(X, {"period": 3, "stdDev": 2})
        sd = window(X, 3, np.std)
        return (same(got["middle"], m.sma(X, 3)) and same(got["upper"], got["middle"] + 2 * sd)
                and same(got["lower"], got["middle"] - 2 * sd))
    return probe


def p_bollinger_width(m):
    bands = m.bollinger_bands(X, {"period": 3})
    got = m.bollinger_bands_width(bands, 2)
    width = (bands["upper"] - bands["lower"]) / bands["middle"]
    return same(got["width"], width) and same(got["width_ema"][2:], m.ema(width[2:], 2))


def p_chandelier(m):
    got = m.chandelier_exit(H, L, C, 3)
    atr = m.average_true_range(H, L, C, {"period": 3})["atr_line"]
    return (same(got["long"], window(H, 3, np.max, 0) - 3 * atr)
            and same(got["short"], window(L, 3, np.min, 0) + 3 * atr))


def p_mean_absolute_deviation(m):
    return same(m.mean_absolute_deviation(X, {"period": 3}), window(X, 3, lambda w: np.mean(abs(w - w.mean()))))


def p_donchian(m):
    got = m.donchian_channel(X, 3)
    hi, lo = window(X, 3, np.max, 0), window(X, 3, np.min, 0)
    return same(got["upper"], hi) and same(got["lower"], lo) and same(got["middle"], (hi + lo) / 2)


def p_keltner(m):
    got = m.keltner_channel(H, L, C, 3)
    atr = m.average_true_range(H, L, C, {"period": 3})["atr_line"]
    return same(got["middle"], m.ema(C, 3)) and same(got["upper"], got["middle"] + 2 * atr)


def p_max_drawdown(m):
    x = np.array([10.0, 5, 4, 3, 8, 4])
    expected = window(x, 3, lambda w: 100 * np.max(1 - w / np.maximum.accumulate(w)))
    return same(m.max_drawdown(x, 3), np.r_[0.0, 0.0, expected[2:]])


def p_moving_std(m):
    return same(m.moving_standard_deviation(X, {"period": 3}), window(X, 3, np.std))


def p_projection(m):
    got = m.projection_oscillator(H, L, C, 4, 2)
    po = got["po_result"]
    ok = np.isfinite(po)
    return ok.any() and bool(np.all((po[ok] >= -1e-9) & (po[ok] <= 100 + 1e-9))) and same(
        got["spo_result"][ok.argmax():], m.ema(po[ok.argmax():], 2))


def p_true_range(m):
    prev = np.r_[np.nan, C[:-1]]
    expected = np.r_[H[0] - L[0], np.maximum(H - L, np.maximum(abs(H - prev), abs(L - prev)))[1:]]
    return same(m.true_range(H, L, C)["tr_line"], expected)


def p_ttm_squeeze(m):
    rng = np.random.default_rng(5)
    c = np.cumsum(rng.normal(size=80)) + 100
    h, lo = c + rng.uniform(0.1, 2, 80), c - rng.uniform(0.1, 2, 80)
    got = m.ttm_squeeze(h, lo, c, 10, 2.0, 10)
    bb = m.bollinger_bands(c, {"period": 10, "stdDev": 2})
    kc = m.keltner_channel(h, lo, c, 10)
    inside = (kc["lower"] <= bb["lower"]) & (bb["upper"] <= kc["upper"])
    return list(got["in_squeeze"]) == list(inside) and 0 < inside.sum() < 70


def p_ulcer(m):
    x = np.array([10.0, 5, 10, 8, 8, 4])
    dd = window(x, 2, lambda w: 100 * (w[-1] / w.max() - 1))
    return same(m.ulcer_index(x, 2), window(dd, 2, lambda d: np.sqrt(np.mean(d ** 2))))


def p_variance(name):
    def probe(m):
        return same(getattr(m, name)(X, {"period": 3}), window(X, 3, np.var))
    return probe


def p_z_score(m):
    got = m.z_score(X, {"period": 3})
    return not got[:2].any() and same(got[2:], ((X - window(X, 3, np.mean)) / window(X, 3, np.std))[2:])


def p_tarsel_ribbons(m):
    got = m.tarsel_ribbons(H, L, C, {})
    keys = ("r1", "r2", "r3", "s1", "s2", "s3")
    return {"midline", *keys} <= set(got) and all(
        np.all(got[r][np.isfinite(got[r])] >= got["midline"][np.isfinite(got[r])]) for r in keys[:3])


def p_tarsel_width_percentile(m):
    got = m.tarsel_width_percentile(*walk(), {})
    ok = np.isfinite(got)
    return ok.any() and bool(np.all((got[ok] >= 0) & (got[ok] <= 100)))


def p_tmo(m):
    got = probe_call(m, "tarsel_momentum_oscillator")
    return set(got) == {"duration", "price_move", "separation", "level", "combined"}


# --- volume ------------------------------------------------------------------

def money_flow_volume(h, lo, c, v):
    with np.errstate(invalid="ignore", divide="ignore"):
        return np.where(h > lo, ((c - lo) - (h - c)) / (h - lo), 0.0) * v


def p_accumulation_distribution(m):
    return same(m.accumulation_distribution(H, L, C, V), np.cumsum(money_flow_volume(H, L, C, V)))


def p_anchored_vwap(m):
    tp = (H + L + C) / 3
    got = m.anchored_vwap(H, L, C, V, 3)
    return same(got[3:], np.cumsum(tp[3:] * V[3:]) / np.cumsum(V[3:]))


def p_chaikin_money_flow(m):
    # On a walk: the sample bars' first money flows are all 0.
    h, lo, c = walk(30, 4)
    v = np.arange(1.0, 31)
    mfv = money_flow_volume(h, lo, c, v)
    return same(m.chaikin_money_flow(h, lo, c, v, 3), window(mfv, 3, np.sum, 0) / window(v, 3, np.sum, 0))


def p_ease_of_movement(m):
    got = m.ease_of_movement(H, L, V, 3)
    return np.isfinite(got).any() and same(m.ease_of_movement(H, L, V * 2, 3), got / 2)


def p_force_index(m):
    got = m.force_index(C, V, {"period": 2})
    force = np.diff(C) * V[1:]
    return all(math.isclose(got[i], got[i - 1] + 2 / 3 * (force[i - 1] - got[i - 1])) for i in range(2, 10))


def p_money_flow_index(m):
    # Typical price only rising: 100; only falling: 0.
    up = np.arange(1.0, 9)
    rising = m.money_flow_index(up + 1, up - 1, up, np.full(8, 5.0), {"period": 3})
    falling = m.money_flow_index(up[::-1] + 1, up[::-1] - 1, up[::-1], np.full(8, 5.0), {"period": 3})
    return same(rising[3:], np.full(5, 100.0)) and same(falling[3:], np.zeros(5))


def p_negative_volume_index(m):
    # Volumes 3, 2, 2, 4, 1: bars 1 and 4 fall, bar 2 is equal, bar 3 rises; closes rise 10 % a bar.
    c = 10 * c_pow(1.1, np.arange(5))
    got = m.negative_volume_index(c, [3.0, 2, 2, 4, 1], 1000.0)
    return same(got, 1000 * c_pow(1.1, np.array([0, 1, 2, 2, 3])))


def p_obv(name):
    def probe(m):
        return same(getattr(m, name)([1.0, 1, 2, 1, 1], [5.0, 6, 7, 8, 9]), [0, 0, 7, -1, -1])
    return probe


def p_volume_price_trend(m):
    return same(m.volume_price_trend(C, V), np.r_[0, np.cumsum(V[1:] * np.diff(C) / C[:-1])])


def p_volume_profile(m):
    got = m.volume_profile(H, L, V, 4)
    poc = got["point_of_control"]
    return (math.isclose(np.sum(got["volumes"]), V.sum()) and
            poc == got["price_levels"][int(np.argmax(got["volumes"]))])


def p_volume_surge(name):
    def probe(m):
        # The mean of 1, 1, 4 is 2: a volume of 4 at twice it is not above it; 4.5 is.
        got = getattr(m, name)([1.0, 1, 4, 1, 1, 4.5], {"period": 3, "multiplier": 2})
        return list(got) == [False, False, False, False, False, True]
    return probe


def p_vwap(name):
    def probe(m):
        tp = (H + L + C) / 3
        closes = getattr(m, name)(H, L, C, V, {"period": 3})
        typical = getattr(m, name)(H, L, C, V, {"period": 3, "priceSource": "hlc3"})
        return (same(closes, window(C * V, 3, np.sum, 0) / window(V, 3, np.sum, 0))
                and same(typical, window(tp * V, 3, np.sum, 0) / window(V, 3, np.sum, 0)))
    return probe


# Functions that compute the same measure under two names (neither an
# alias of the other in the registry): one text, one probe each.
TWINS = {
    ("correlation", "pearson_correlation"): ("equals the Pearson coefficient of the last `period` pairs",
                                             p_correlation),
    ("bb", "bollinger_bands"): ("SMA with bands at `stdDev` population standard deviations", p_bollinger),
    ("variance", "rolling_variance"): ("equals the population variance of the last `period` values", p_variance),
    ("obv", "on_balance_volume"): ("adds the volume on a higher close, subtracts it on a lower one, keeps on an "
                                   "equal one", p_obv),
    ("vwap", "volume_weighted_average_price"): (
        "equals sum(price x volume) / sum(volume) over the last `period` bars (the bars so far before bar "
        "period - 1), of the closes or, with `priceSource` \"hlc3\", the typical prices", p_vwap),
}

ALIASES = {
    "cmo": "chaikin_oscillator", "ichimoku": "ichimoku_cloud", "pvo": "percentage_volume_oscillator",
    "uo": "ultimate_oscillator", "rolling_moving_average": "rma", "ab": "acceleration_bands",
    "atr": "average_true_range", "bbw": "bollinger_bands_width", "ce": "chandelier_exit",
    "dev": "mean_absolute_deviation", "dc": "donchian_channel", "kc": "keltner_channel",
    "mstd": "moving_standard_deviation", "po": "projection_oscillator", "tr": "true_range",
    "twp": "tarsel_width_percentile", "tmo": "tarsel_momentum_oscillator", "ad": "accumulation_distribution",
    "cmf": "chaikin_money_flow", "emv": "ease_of_movement", "fi": "force_index", "mfi": "money_flow_index",
    "nvi": "negative_volume_index", "vpt": "volume_price_trend", "vs": "volume_surge",
}

_PROBES = {
    "cointegration": ("equals (spread - mean) / sample standard deviation of the spreads of the last `period` bars "
                      "(those defined, at least 2), the spread values1 - beta x values2, beta the least-squares "
                      "slope of values1 on values2 over the last `betaPeriod` bars", p_cointegration),
    "percent_rank": ("the percentage of the `period` values before a bar that are at most its value, equal values "
                     "counted", p_percent_rank),
    "percentile_linear_interpolation": (
        "equals the percentile of the last `period` values interpolated at rank q x period / 100 + 1/2",
        p_percentile("percentile_linear_interpolation", lambda w: np.percentile(w, 30, method="hazen"))),
    "percentile_nearest_rank": ("equals the value of rank ceil(q x period / 100) among the last `period` values",
                                p_percentile("percentile_nearest_rank", nearest_rank)),
    "value_when": ("holds the source value of the latest bar whose condition is set", p_value_when),
    "advance_decline_line": ("adds 1 on a bar of more advances than declines, subtracts 1 on one of fewer, keeps on "
                             "a tie, whatever the size of the difference", p_advance_decline_line),
    "mcclellan_oscillator": ("equals the 19-bar EMA minus the 39-bar EMA of advances minus declines", p_mcclellan),
    "awesome_oscillator": ("equals the fast minus the slow SMA of the median price", p_awesome),
    "chaikin_oscillator": ("equals the fast minus the slow EMA of the accumulation/distribution line", p_chaikin),
    "ichimoku_cloud": ("conversion and base lines are the midpoints of the high-low range over their periods",
                       p_ichimoku),
    "kst": ("answers a KST line and a signal line, both with values", p_kst),
    "larsson": ("from bar 28 the signal is 2 where the 15-bar RMA of the midpoint lies below the 19- and 29-bar ones "
                "and the 25-bar below the 29-bar, 0 where none of these holds, 1 where they disagree; 0 before",
                p_larsson),
    "macd": ("the line is the fast minus the slow EMA; the histogram is line minus signal", p_macd),
    "momentum_index": ("equals the value minus the value period - 1 bars back", p_momentum_index),
    "percentage_price_oscillator": ("equals (fast EMA - slow EMA) / slow EMA x 100; the histogram is line minus "
                                    "signal", p_percentage_oscillator("percentage_price_oscillator", "ppo_result")),
    "percentage_volume_oscillator": ("equals (fast EMA - slow EMA) / slow EMA x 100 of the volumes; the histogram "
                                     "is line minus signal",
                                     p_percentage_oscillator("percentage_volume_oscillator", "pvo_result")),
    "price_rate_of_change": ("from bar `period` on, equals (value / value `period` bars back - 1) x 100", p_roc),
    "qstick": ("equals the SMA of close minus open", p_qstick),
    "rsi": ("0 over only falling closes, strictly between 0 and 100 over mixed ones, and over only rising ones the "
            "value said below", p_rsi),
    "stochastic_oscillator": ("%K is the close's place in the high-low range of the period, x 100; %D its SMA",
                              p_stochastic),
    "ultimate_oscillator": ("equals 100 x (4 A1 + 2 A2 + A3) / 7, each A the sum over `period1`, `period2` or "
                            "`period3` bars of close - min(low, previous close) over that of the true range; 100 "
                            "where every close is at its high and each bar's range holds the previous close, 0 at "
                            "the mirror", p_ultimate),
    "williams_r": ("equals (highest high - close) / (high-low range) x -100, from 0 to -100, 0 over a flat range",
                   p_williams_r),
    "bullish_engulfing": ("marks a rising body that engulfs the previous falling one, not equal bodies",
                          p_engulfing("bullish_engulfing", True)),
    "bearish_engulfing": ("marks a falling body that engulfs the previous rising one, not equal bodies",
                          p_engulfing("bearish_engulfing", False)),
    "double_top": ("marks -1 at the first close below the lowest low between two equal peaks, not at a close equal "
                   "to it", p_double("double_top", -1)),
    "double_bottom": ("marks 1 at the first close above the highest high between two equal troughs, not at a close "
                      "equal to it", p_double("double_bottom", 1)),
    "head_and_shoulders": ("marks -1 at the neckline break of three peaks with a higher middle one, and 1 at that of "
                           "three troughs with a lower middle one", p_head_and_shoulders),
    "power_of_three": ("marks 1 at a close above a tight range after a dip below it and a close back inside, -1 at "
                       "the mirror, nothing when the close before stays outside", p_power_of_three),
    "stars": ("marks the third candle of each star the note below describes, a star tried on both sides of the "
              "first candle", p_stars),
    "break_of_structure": ("in each mode answers 1 and -1 (BOS), 2 and -2 (CHoCH) and 0 elsewhere, all on a random "
                           "walk", p_break_of_structure),
    "find_peaks": ("gives the bars with `lookaround` bars on each side, strictly above all of them; a plateau gives "
                   "none",
                   p_find_extrema("find_peaks", 1)),
    "find_troughs": ("gives the bars with `lookaround` bars on each side, strictly below all of them; a plateau "
                     "gives none",
                     p_find_extrema("find_troughs", -1)),
    "linear_regression": ("answers the slope and the intercept of points on a line", p_linear_regression),
    "linreg": ("equals the least-squares line of the last `period` values read at the window's oldest bar, "
               "`offset` bars later for an offset", p_linreg),
    "zig_zag_filter": ("keeps a value at least `deviation` (a fraction) from the last kept one, a rise going on "
                       "included, and repeats the last kept value between", p_zig_zag),
    "absolute_price_oscillator": ("equals the fast minus the slow EMA", p_apo),
    "adx": ("answers ADX, +DI and -DI, each from 0 to 100", p_adx),
    "alma": ("keeps a flat series and stays within each window's range", p_alma),
    "aroon": ("up equals 100 x (period - bars for which the highest high of the last `period` bars has not "
              "changed) / period, below 0 over a flat stretch longer than `period`; down the same of the lows",
              p_aroon),
    "balance_of_power": ("equals (close - open) / (high - low), 0 over a flat bar", p_balance_of_power),
    "cci": ("equals (typical price - its SMA) / (0.015 x mean absolute deviation)", p_cci),
    "chande_forecast_oscillator": ("equals (value - least-squares line of the whole series) / value x 100",
                                   p_chande_forecast),
    "dema": ("equals 2 x EMA - EMA of the EMA", p_dema),
    "ema": ("starts at the SMA of the first `period` values and moves by 2 / (period + 1) of each gap", p_ema),
    "hma": ("equals the WMA over floor(sqrt(period)) of 2 x WMA(floor(period / 2)) - WMA(period)", p_hma),
    "kama": ("rises along a rising line and stays on a flat series", p_kama),
    "kaufman_efficiency_ratio": ("equals |net change| / sum of |changes| over `period`, 1 on a steady fall, 0 over "
                                 "a flat stretch",
                                 p_efficiency_ratio),
    "mass_index": ("from bar 2 x (ema_period - 1) + mi_period - 1 on, equals the sum of the last `mi_period` ratios "
                   "EMA / EMA of the EMA of the range; from its first value, bar 2 x (ema_period - 1), up to there, "
                   "the sum of the ratios so far", p_mass_index),
    "moving_max": ("equals the highest of the last `period` values, of the values so far before bar period - 1",
                   p_moving("moving_max", np.max, 0)),
    "moving_min": ("equals the lowest of the last `period` values, of the values so far before bar period - 1",
                   p_moving("moving_min", np.min, 0)),
    "moving_sum": ("equals the sum of the last `period` values, of the values so far before bar period - 1",
                   p_moving("moving_sum", np.sum, 0)),
    "parabolic_sar": ("outside the bars where the trend flips, the stop lies at or below the low in an up trend, "
                      "at or above the high in a down trend", p_parabolic_sar),
    "pivot_points": ("pivot (H + L + C) / 3, r1 = 2P - L, s1 = 2P - H", p_pivot_points),
    "fibonacci_pivot_points": ("r1 to r5 above and s1 to s5 below the pivot by 0.382, 0.618, 1, 1.618 and 2.618 x "
                               "the range", p_fibonacci_pivots),
    "camarilla_pivot_points": ("resistances rise above and supports fall below the pivot", p_camarilla_pivots),
    "random_index": ("answers K, D and J with J = 3K - 2D", p_random_index),
    "since": ("counts the equal values just before each bar", p_since),
    "rma": ("the mean of the values so far up to bar period - 1, then r = (r x (period - 1) + value) / period",
            p_rma("rma", 0)),
    "smoothed_moving_average": ("starts at the mean of the first `period` values, then r = (r x (period - 1) + "
                                "value) / period", p_rma("smoothed_moving_average", 2)),
    "sma": ("equals the mean of the last `period` values", p_sma),
    "super_trend": ("from bar period - 1 on the direction is 1 where the close is above the line, else -1",
                    p_super_trend),
    "tema": ("equals 3 x EMA - 3 x EMA of EMA + EMA of EMA of EMA", p_tema),
    "tma": ("equals the SMA of the SMA", p_tma),
    "classify_market_trend": ("answers a trend, a volatility and a regime", p_classify),
    "trix": ("equals the one-bar change of the triple EMA over its previous value, a ratio", p_trix),
    "typical_price": ("equals (high + low + close) / 3", p_typical_price),
    "vortex": ("answers a positive and a negative line, each at least 0", p_vortex),
    "vwma": ("equals sum(close x volume) / sum(volume) over the last `period` bars, the bars so far before bar "
             "period - 1", p_vwma),
    "wma": ("equals the mean weighted 1, 2, ..., period from the oldest value", p_wma),
    "acceleration_bands": ("bands are SMAs of high x (1 + m x relative range) and low x (1 - m x relative range) "
                           "around the SMA of the closes", p_acceleration_bands),
    "annualized_volatility": ("equals the sample standard deviation of the log changes of the prices up to a "
                              "bar x sqrt(periods)",
                              p_annualized_volatility),
    "average_true_range": ("equals the RMA of the true range", p_atr),
    "bollinger_bands_width": ("width is (upper - lower) / middle; its EMA the second line", p_bollinger_width),
    "chandelier_exit": ("stops at the highest high - 3 ATRs and the lowest low + 3 ATRs", p_chandelier),
    "mean_absolute_deviation": ("equals the mean |value - window mean| over `period`", p_mean_absolute_deviation),
    "donchian_channel": ("highest, lowest and their midpoint over the last `period` values", p_donchian),
    "keltner_channel": ("EMA of the closes with bands at 2 ATRs", p_keltner),
    "max_drawdown": ("from bar period - 1 on, equals the largest percentage fall from a running peak within the "
                     "last `period` values",
                     p_max_drawdown),
    "moving_standard_deviation": ("equals the population standard deviation of the last `period` values",
                                  p_moving_std),
    "projection_oscillator": ("the oscillator stays from 0 to 100, the second line is its EMA", p_projection),
    "true_range": ("equals the greatest of high - low and the gaps to the previous close", p_true_range),
    "ttm_squeeze": ("marks exactly the bars whose Bollinger Bands lie within the Keltner Channel", p_ttm_squeeze),
    "ulcer_index": ("equals the RMS of the percentage drawdowns from the window's peak", p_ulcer),
    "z_score": ("from bar period - 1 on, equals (value - SMA) / population standard deviation over `period`",
                p_z_score),
    "tarsel_ribbons": ("answers a midline and three band pairs, resistances at or above it", p_tarsel_ribbons),
    "tarsel_width_percentile": ("stays from 0 to 100", p_tarsel_width_percentile),
    "tarsel_momentum_oscillator": ("answers duration, price move, separation, level and combined", p_tmo),
    "accumulation_distribution": ("equals the running sum of the money flow volume", p_accumulation_distribution),
    "anchored_vwap": ("equals the volume-weighted typical price from the anchor bar on", p_anchored_vwap),
    "chaikin_money_flow": ("equals the sum of the money flow volume / sum of the volume over the last `period` "
                           "bars, the bars so far before bar period - 1",
                           p_chaikin_money_flow),
    "ease_of_movement": ("halves when the volumes double", p_ease_of_movement),
    "force_index": ("moves by 2 / (period + 1) toward each bar's close change x volume", p_force_index),
    "money_flow_index": ("100 over a typical price only rising, 0 over one only falling, from bar `period` on",
                         p_money_flow_index),
    "negative_volume_index": ("moves by the close's relative change on a bar whose volume is at most the previous "
                              "bar's, an equal volume included, and on no other bar",
                              p_negative_volume_index),
    "volume_price_trend": ("equals the running sum of volume x relative close change", p_volume_price_trend),
    "volume_profile": ("the bins hold all the volume; the point of control is the fullest bin's price",
                       p_volume_profile),
    "volume_surge": ("marks a volume strictly above `multiplier` x the mean of the last `period` volumes",
                     p_volume_surge("volume_surge")),
}


_PROBES.update({name: (text, probe_of(name)) for names, (text, probe_of) in TWINS.items() for name in names})
PROBES = {name: (text, lambda m, probe=probe: bool(probe(m))) for name, (text, probe) in _PROBES.items()}
PROBES.update({name: (f"gives what `{target}` gives", alias_probe(name, target)) for name, target in ALIASES.items()})
