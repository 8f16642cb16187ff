"""Probes of the technical strategies' published descriptions.

PROBES maps a strategy id to (text, probe): `text` says in one clause what
the probe checked, and probe(module) runs the strategy through
`run_strategy` on inputs where the description's rule matters and answers
whether the rule holds there: the strategy's buys and sells are exactly the
bars the rule names, from the first bar its lines are defined on (a rule
that names no bar of the input concludes nothing, and answers False).
"""

import math

import numpy as np

import ref_first_signal
from ref_common import c_exp, c_log, c_sin
import ref_signals

SEEDS = (3, 11)
BARS = 600


def bars(seed, n=BARS, **kw):
    return {k: np.array(v) for k, v in ref_signals.walk_bars(n, seed, **kw).items()}


def series(x, n):
    """An indicator's values as a float array of n (a shorter result is
    aligned to the last bar; None is NaN)."""
    a = np.array([np.nan if v is None else v for v in np.asarray(x, dtype=object).tolist()], dtype=float)
    return np.concatenate([np.full(n - len(a), np.nan), a]) if len(a) < n else a


def before(a):
    return np.concatenate([[np.nan], a[:-1]])


def up(a, line):
    """Bars where `a` crosses `line` (a series or a level) upwards."""
    line = np.broadcast_to(np.asarray(line, dtype=float), a.shape)
    return (before(a) <= before(line)) & (a > line)


def up_now(a, level):
    """Bars where `a` crosses upwards the level of the bar itself: the bar
    before at or below it, the bar above it."""
    return (before(a) <= level) & (a > level)


def down_now(a, level):
    return (before(a) >= level) & (a < level)


def down(a, line):
    line = np.broadcast_to(np.asarray(line, dtype=float), a.shape)
    return (before(a) >= before(line)) & (a < line)


def rolling(a, n, fn):
    out = np.full(len(a), np.nan)
    for i in range(n - 1, len(a)):
        out[i] = fn(a[i - n + 1:i + 1])
    return out


def shifted(a, n):
    """a moved n bars later (NaN before)."""
    return np.concatenate([np.full(n, np.nan), a[:-n]])


def first_side(lines, side):
    """The first bar the close is on `side` of the midline, where nothing was held before."""
    out = np.zeros(len(lines["line"]), bool)
    on = np.sign(lines["line"] - lines["mid"])
    firsts = np.nonzero(np.isfinite(lines["mid"]) & (on != 0))[0]
    if len(firsts) and on[firsts[0]] == side:
        out[firsts[0]] = True
    return out


def sma(a, n):
    return rolling(a, n, np.mean)


def expected_signals(buys, sells):
    """1 at `buys`, else -1 at `sells`, else 0."""
    return np.where(buys, 1, np.where(sells, -1, 0))


def _agreement_probe(strategy_id, outcome, inputs_of):
    """The probe `rule` and `paired` build: `outcome(module, data, seed)`
    gives (the signals, the signals the rule names) on one input, and
    `inputs_of(more)` the inputs ((name, data, seed), ...; name None for the
    probe's own) with `more` in place of the early draws where it is given.
    On each input the first bar from which the two agree to the end is
    measured; an input of the probe's own needing more than LATEST_START
    fails the probe, another is passed over (noted in SKIPPED). A setting
    the probe derives from the input and the input refuses passes that
    input over too (a refusal on the probe's own inputs propagates)."""
    def measure(module, more=None):
        named, latest = set(), (0, None)
        for index, (name, data, seed) in enumerate(inputs_of(more)):
            try:
                signals, expected = outcome(module, data, seed)
            except ValueError:
                if name is None:
                    raise
                continue
            first = ref_first_signal.agreement_start(signals, expected)
            if first > LATEST_START:
                if name is None:
                    return None, named
                SKIPPED.setdefault(strategy_id, []).append(name)
                continue
            if first > latest[0]:
                latest = (first, name if name is not None else f"input {index}")
            if name is None:
                named |= set(expected[first:].tolist())
        return latest, named

    measured = {}

    def measure_once(module, more=None):
        if more is not None:
            return measure(module, more)
        if module not in measured:
            measured[module] = measure(module)
        return measured[module]

    def probe(module):
        latest, named = measure_once(module)
        return latest is not None and {1, -1} <= named
    probe.start = lambda module, more=None: measure_once(module, more)[0]
    return probe


def rule(strategy_id, lines, buy, sell, config=None, inputs=None, early=True):
    """A probe: on each input, `lines(module, data)` gives the arrays the
    rule reads, `buy` and `sell` the bars it names (a comparison with a NaN
    names none). The rule is checked from bar 0 to the end: on each input
    the first bar from which the signals are the bars named, to the end, is
    measured (ref_first_signal.agreement_start), and the probe holds when
    that bar is at most LATEST_START on every input and the bars named from
    it include buys and sells. The inputs are the probe's own and, with
    `early`, the inputs made to signal early on which the rule holds from
    such a bar (the rule is a claim on the probe's own inputs; the others
    find the early bars where it does not hold yet). probe.start(module)
    gives (the latest of those first bars, the input that needs it), and
    probe.start(module, more) measures it with other inputs `more`
    ((name, bars), ...) in place of the early ones (None where the rule
    fails on the probe's own inputs)."""
    def outcome(module, data, _seed):
        got = lines(module, data)
        signals = np.asarray(module.run_strategy(strategy_id, data, config(module, data)
                                                 if callable(config) else config))
        return signals, expected_signals(buy(got, data), sell(got, data))

    def inputs_of(more):
        own = [(None, data, None) for data in (inputs() if inputs else default_inputs())]
        more = (list(ref_first_signal.early_draws(BARS)) if more is None else list(more)) if early else []
        return own + [(name, data, None) for name, data in more]

    return _agreement_probe(strategy_id, outcome, inputs_of)


# The latest first bar of agreement a probe's rule may need on an input: the
# probes' lines fill their windows by bar 150 at the latest.
LATEST_START = 150
SKIPPED = {}


def waves(seed, n=BARS, cycle=40, depth=0.08, step=0.006):
    """Bars of closes swinging `depth` around 100 in cycles of `cycle` bars,
    with a random walk of `step` on top (deep swings: oscillators reach
    their extremes, lines cross)."""
    rng = np.random.default_rng(seed)
    closes = 100.0 * (1.0 + depth * c_sin(2 * np.pi * np.arange(n) / cycle)) * c_exp(
        np.cumsum(rng.normal(0.0, step, n)))
    opens = np.concatenate([[closes[0]], closes[:-1]])
    highs = np.maximum(opens, closes) * (1.0 + rng.uniform(0.0, step, n))
    lows = np.minimum(opens, closes) * (1.0 - rng.uniform(0.0, step, n))
    return {"closes": closes, "opens": opens, "highs": highs, "lows": lows,
            "volumes": np.round(rng.lognormal(13.0, 0.4, n))}


def default_inputs():
    return [bars(s) for s in SEEDS] + [waves(s) for s in SEEDS]


def rounded(data):
    """The bars with every price rounded to a whole number: equal closes."""
    return {k: v if k == "volumes" else np.round(v) for k, v in data.items()}


def hlc(d):
    return d["highs"], d["lows"], d["closes"]


def crossing(strategy_id, line_of, buy_dir, buy_level, sell_dir, sell_level, **kw):
    """A line crossing levels (numbers, or keys of the lines): buys where it
    crosses `buy_level` in `buy_dir`, sells where it crosses `sell_level`."""
    def lines(module, data):
        got = line_of(module, data)
        return got if isinstance(got, dict) else {"line": series(got, len(data["closes"]))}
    pick = lambda g, level: g[level] if isinstance(level, str) else level
    main = lambda g: g["line"]
    return rule(strategy_id, lines, lambda g, d: buy_dir(main(g), pick(g, buy_level)),
                lambda g, d: sell_dir(main(g), pick(g, sell_level)), **kw)


def level(strategy_id, line_of, buy_below, value, sell_value=None, **kw):
    """A level rule on every bar: below the level buys (or above, when
    `buy_below` is False), beyond the sell level sells."""
    sell_value = value if sell_value is None else sell_value
    def lines(module, data):
        return {"line": series(line_of(module, data), len(data["closes"]))}
    lo = lambda g, d, v: g["line"] < v
    hi = lambda g, d, v: g["line"] > v
    if buy_below:
        return rule(strategy_id, lines, lambda g, d: lo(g, d, value), lambda g, d: hi(g, d, sell_value), **kw)
    return rule(strategy_id, lines, lambda g, d: hi(g, d, value), lambda g, d: lo(g, d, sell_value), **kw)


def two(key_a, key_b, fn):
    """lines(module, data) for a line `key_a` against a line `key_b` of one
    indicator result."""
    def lines(module, data):
        r = fn(module, data)
        n = len(data["closes"])
        return {"line": series(r[key_a], n), "other": series(r[key_b], n)}
    return lines


def with_close(fn):
    def lines(module, data):
        n = len(data["closes"])
        r = fn(module, data)
        out = {k: series(v, n) for k, v in r.items()} if isinstance(r, dict) else {"other": series(r, n)}
        return {"line": data["closes"], **out}
    return lines


def slope(fn, lag=1):
    def lines(module, data):
        a = series(fn(module, data), len(data["closes"]))
        return a - np.concatenate([np.full(lag, np.nan), a[:-lag]])
    return lines


def population_z(c, n):
    return (c - sma(c, n)) / rolling(c, n, np.std)


def rank_before(c, n):
    """Percentage of the `n` closes before a bar that lie at or below its
    close."""
    out = np.full(len(c), np.nan)
    for i in range(n, len(c)):
        out[i] = 100.0 * np.mean(c[i - n:i] <= c[i])
    return out


def rolling_corr(a, b, n):
    """Pearson's correlation of the last `n` values of a and b at each bar,
    summed in order (not by NumPy's corrcoef, whose products go through the
    processor-specific BLAS kernels), clipped to [-1, 1]."""
    a, b = np.asarray(a, float).tolist(), np.asarray(b, float).tolist()
    out = np.full(len(a), np.nan)
    for i in range(n - 1, len(a)):
        wa, wb = a[i - n + 1:i + 1], b[i - n + 1:i + 1]
        ma, mb = sum(wa) / n, sum(wb) / n
        da, db = [x - ma for x in wa], [y - mb for y in wb]
        sab = sum(x * y for x, y in zip(da, db))
        saa, sbb = sum(x * x for x in da), sum(y * y for y in db)
        out[i] = max(-1.0, min(1.0, sab / math.sqrt(saa * sbb))) if saa * sbb > 0.0 else math.nan
    return out


def paired(strategy_id, corr_rule, **config):
    """A pair strategy on a walk and a second series that shares part of
    its moves (so the correlation wanders through the levels), checked from
    bar 0 as `rule` does; the inputs made to signal early take a second
    series made the same way from their closes."""
    def second_of(data, seed):
        rng = np.random.default_rng(seed + 100)
        steps = np.diff(c_log(data["closes"]), prepend=c_log(data["closes"][0]))
        mix = c_sin(np.arange(BARS) / 25.0)
        return 100.0 * c_exp(np.cumsum(mix * steps + rng.normal(0.0, 0.02, BARS)))

    def outcome(module, data, seed):
        second = second_of(data, seed)
        signals = np.asarray(module.run_strategy(strategy_id, data, {**config, "secondCloses": second}))
        return signals, expected_signals(*corr_rule(module, data["closes"], second))

    def inputs_of(more):
        own = [(None, bars(seed), seed) for seed in SEEDS]
        return own + [(name, data, 0) for name, data in
                      (ref_first_signal.early_draws(BARS) if more is None else more)]

    return _agreement_probe(strategy_id, outcome, inputs_of)


def correlation_levels(period, buy_level, sell_level, crossing_rule):
    def corr_rule(module, a, b):
        corr = rolling_corr(a, b, period)
        if crossing_rule:
            return up(corr, buy_level), down(corr, sell_level)
        return corr < buy_level, corr > sell_level
    return corr_rule


def block_vwap(module, data, period=14):
    """The VWAP the VWAP strategies read: the typical price's, anchored in
    blocks of 90 bars."""
    return module.vwap(*hlc(data), data["volumes"], {"period": period, "priceSource": "hlc3", "anchored": True,
                                                      "sessionLength": 90})


def vwap_rule(strategy_id, buy, sell, **kw):
    return rule(strategy_id, with_close(lambda m, d: {"vwap": block_vwap(m, d)}), buy, sell, **kw)


def target_volatility(lines):
    return float(lines["line"][300])


def adx_rule(strategy_id, exits, **kw):
    """The ADX rising through 25 buys when +DI is above -DI and sells when
    -DI is above +DI; with `exits`, its falling through 25 sells too."""
    def lines(module, data):
        r = module.adx(*hlc(data), {"period": 14})
        return {k: series(r[k], BARS) for k in ("adx", "plus_di", "minus_di")}
    buy = lambda g, d: up(g["adx"], 25.0) & (g["plus_di"] > g["minus_di"])
    sell = lambda g, d: (up(g["adx"], 25.0) & (g["minus_di"] > g["plus_di"])) | (down(g["adx"], 25.0) & exits)
    return rule(strategy_id, lines, buy, sell, **kw)


def side_changes(strategy_id, lines_of, **kw):
    """Signals only where the close changes sides of a line: above it buys,
    at or below it sells."""
    def lines(module, data):
        return {"line": data["closes"], "other": series(lines_of(module, data), len(data["closes"]))}
    above = lambda g: g["line"] > g["other"]
    return rule(strategy_id, lines, lambda g, d: above(g) & ~before(above(g).astype(float)).astype(bool),
                lambda g, d: ~above(g) & (before(above(g).astype(float)) == 1.0), **kw)


def efficiency_ratio(c, n):
    """|close - close n bars before| / the sum of the n absolute changes
    between them."""
    out = np.full(len(c), np.nan)
    moves = np.abs(np.diff(c, prepend=np.nan))
    for i in range(n, len(c)):
        total = moves[i - n + 1:i + 1].sum()
        out[i] = abs(c[i] - c[i - n]) / total if total > 0 else 0.0
    return out


def forecast_oscillator(c, n):
    """100 x (close - forecast) / close, the forecast read at the bar from
    the least-squares line through it and the n bars before it."""
    c = np.asarray(c, float).tolist()
    out = np.full(len(c), np.nan)
    for i in range(n, len(c)):
        # The line fitted in plain sums (NumPy's polyfit solves through the
        # processor-specific LAPACK and BLAS kernels).
        xs, ys = range(i - n, i + 1), c[i - n:i + 1]
        mx, my = sum(xs) / (n + 1), sum(ys) / (n + 1)
        slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
        out[i] = 100.0 * (c[i] - (my + slope * (i - mx))) / c[i]
    return out


def side_flips(fast, slow, start=0):
    """(buys, sells): bars where `fast` gets above `slow` after last being
    below it, and the opposite; the sides from bar `start` on."""
    buys = np.zeros(len(fast), bool)
    sells = np.zeros(len(fast), bool)
    side = 0
    for i in range(start, len(fast)):
        now = 1 if fast[i] > slow[i] else -1 if fast[i] < slow[i] else 0
        if now and side and now != side:
            (buys if now == 1 else sells)[i] = True
        side = now or side
    return buys, sells


def runs_reaching(rising, falling, n):
    """(buys, sells): bars where a run of rising (falling) bars reaches
    exactly n."""
    def reach(mask):
        out = np.zeros(len(mask), bool)
        run = 0
        for i, m in enumerate(mask):
            run = run + 1 if m else 0
            out[i] = run == n
        return out
    return reach(rising), reach(falling)


def positions(z, entry, exit_level, start):
    """(buys, sells) of the entry/exit trade on z: flat, below -entry buys
    and above entry sells; long, above -exit sells; short, below exit buys."""
    buys = np.zeros(len(z), bool)
    sells = np.zeros(len(z), bool)
    held = 0
    for i in range(start, len(z)):
        if held == 0 and (z[i] < -entry or z[i] > entry):
            held = 1 if z[i] < -entry else -1
            (buys if held == 1 else sells)[i] = True
        elif held == 1 and z[i] > -exit_level:
            sells[i], held = True, 0
        elif held == -1 and z[i] < exit_level:
            buys[i], held = True, 0
    return buys, sells


def consolidating(d, n=10, t=0.02):
    """Bars whose range over the n bars ending at them is within t of the close."""
    width = (rolling(d["highs"], n, np.max) - rolling(d["lows"], n, np.min)) / d["closes"]
    return width <= t


# ---------------------------------------------------------------------------
# Drawn shapes for the pattern strategies.

def zigzag(vertices):
    """Piecewise-linear closes through (bar, value) vertices."""
    at, values = zip(*vertices)
    return np.interp(np.arange(at[-1] + 1), at, values)


def around(path, spread=0.5):
    p = np.asarray(path, float)
    return {"highs": p + spread, "lows": p - spread, "closes": p}


def mirrored(data, c=300.0):
    """The bars upside down: highs become lows, rises become falls."""
    return {"highs": c - np.asarray(data["lows"], float), "lows": c - np.asarray(data["highs"], float),
            "closes": c - np.asarray(data["closes"], float)}


def marks(signals):
    return {i: int(x) for i, x in enumerate(np.asarray(signals).tolist()) if x}


def drawn(strategy_id, cases, config=None):
    """A probe: each (bars, expected {bar: signal}) case gives exactly those
    signals."""
    return lambda module: all(marks(module.run_strategy(strategy_id, data, config)) == expected
                              for data, expected in cases())


def double_top():
    highs = np.array([1, 10, 6, 5, 4, 10.2, 5, 4, 3, 2], float)
    return {"highs": highs, "lows": highs - 1, "closes": np.array([0.5, 9.5, 5.5, 4.5, 3.5, 9.6, 4.5, 3.5, 2.5, 1.5])}


def head_and_shoulders():
    highs = np.array([1, 2, 5, 2, 1, 3, 8, 3, 1, 2, 5.05, 2, 1, 0.5, 0.2])
    return {"highs": highs, "lows": highs - 0.5, "closes": highs + 10.0}


def triple_top():
    return around(zigzag([(0, 95), (2, 100), (4, 95), (6, 101), (8, 95), (10, 100), (12, 96), (13, 93.5), (15, 90)]),
                  1.0)


def cup():
    highs = np.array([100, 105, 110, 108, 106, 104, 102, 100, 98, 96, 94, 92, 90, 92, 94, 96, 98, 100, 102, 104, 106,
                      108, 107, 106, 105, 105, 106, 107, 108, 109] + list(range(110, 120)), float)
    closes = highs - 1.0
    closes[28] = 107.5
    return {"highs": highs, "lows": highs - 2.0, "closes": closes}


def wedge(peak, trough, last, cycles=8):
    vertices = []
    for m in range(cycles + 1):
        vertices.append((6 * m, trough(m)))
        if m < cycles:
            vertices.append((6 * m + 3, peak(m)))
    return around(np.append(zigzag(vertices), last))


def triangle(peak, trough, last):
    vertices = []
    for m in range(13):
        vertices.append((10 * m, trough(m)))
        if m < 12:
            vertices.append((10 * m + 5, peak(m)))
    vertices.append((125, peak(12)))
    return around(np.append(zigzag(vertices), last))


def flag():
    return {"highs": np.array([100, 104, 108, 112, 112, 112, 113.5, 115.5, 116.5, 117.5]),
            "lows": np.array([99, 103, 107, 110, 110, 110, 112, 114, 115, 116]),
            "closes": np.array([99.5, 103.5, 107.5, 111, 111, 111, 113, 115, 116, 117])}


def diamond(last):
    path = zigzag([(0, 100), (10, 100), (12, 105), (14, 95), (16, 107), (18, 93), (20, 106), (22, 94), (24, 104),
                   (26, 96), (27, 98)])
    return around(np.append(path, last))


def rectangle(last_leg):
    v = [(0, 90), (10, 100)]
    for m in range(4):
        v += [(13 + 6 * m, 102), (16 + 6 * m, 100)]
    v[-1:] = [(34, 100 if last_leg > 101 else 102)]
    return {"closes": zigzag(v + [(37, last_leg)])}


def channel(last_vertices):
    return {"closes": zigzag([(0, 100), (3, 102), (6, 101), (9, 103), (12, 102), (15, 104), (18, 103), (21, 105),
                              (24, 104), *last_vertices])}


ISLAND = {"highs": np.array([10, 12, 12.5, 12.2, 8.5]), "lows": np.array([9, 11, 11.5, 11.2, 8]),
          "closes": np.array([9.5, 11.5, 12, 11.7, 8.2])}
BUMP = np.array([100 + 0.5 * k for k in range(8)] + [104, 106, 108, 110, 112, 114, 116, 118, 116, 114, 113, 111, 108,
                                                     106, 104, 102, 100], float)
IMPULSE = zigzag([(0, 105), (2, 101), (6, 109), (8, 105), (11, 123), (14, 117), (21, 131)])


def elliott_codes(module, data):
    """The wave detector's codes (1 rising impulse, -1 falling impulse, 2 and
    -2 correction-continuations), by bar."""
    return marks(module.elliott_wave(data["closes"], data["highs"], data["lows"], data["closes"], 0.618, 0.382, 1.618,
                                     2, 1, 0.1))


def elliott_probe(module):
    """The signals follow the sign of the detector's code: a falling impulse
    (-1) sells, a rising correction-continuation (2) buys."""
    seen = set()
    for data in (around(IMPULSE, 1.0), mirrored(around(IMPULSE, 1.0))):
        codes = elliott_codes(module, data)
        got = marks(module.run_strategy("elliott_wave_pattern", data, {"lookaround": 1, "minWaveSeparation": 2}))
        if got != {i: int(np.sign(c)) for i, c in codes.items()}:
            return False
        seen |= set(codes.values())
    return seen == {1, 2, -1, -2}


def swing_points(values, k, highest):
    """Bars whose value lies strictly beyond each of the k values on either side."""
    better = (lambda a, b: a > b) if highest else (lambda a, b: a < b)
    return [j for j in range(k, len(values) - k)
            if all(better(values[j], values[j + o]) for o in range(-k, k + 1) if o)]


def structure_breaks(data, k=2):
    """(buys, sells): the close crossing above the last swing high confirmed
    (k bars after it) before the bar, or below the last such swing low; a bar
    that does both gives neither."""
    h, l, c = hlc(data)
    n = len(c)
    last = {}
    for name, points, values in (("high", swing_points(h, k, True), h), ("low", swing_points(l, k, False), l)):
        level = np.full(n, np.nan)
        for j in points:
            level[j + k + 1:] = values[j]
        last[name] = level
    buys = (c > last["high"]) & (before(c) <= last["high"])
    sells = (c < last["low"]) & (before(c) >= last["low"])
    return buys & ~sells, sells & ~buys


def candle_sides(names, side):
    """A probe: each named candlestick pattern, on the walks and the swinging
    bars, gives signals of `side` only, and some."""
    def probe(module):
        seen = {name: set() for name in names}
        for data in [bars(s) for s in range(6)] + [waves(s) for s in range(6)]:
            for name in names:
                seen[name] |= set(marks(module.run_strategy("candlestick_reversal", data, {"pattern": name})).values())
        return all(got == {side} for got in seen.values())
    return probe


BULLISH_CANDLES = ("hammer", "inverted_hammer", "dragonfly_doji", "bullish_harami", "piercing_line", "tweezer_bottom",
                   "three_white_soldiers", "three_inside_up", "three_outside_up")
BEARISH_CANDLES = ("hanging_man", "shooting_star", "gravestone_doji", "bearish_harami", "dark_cloud_cover",
                   "tweezer_top", "three_black_crows", "three_inside_down", "three_outside_down")


def close_bin_volumes(module, data, bins=50):
    """(volume of each close's bin of the volume profile, the median bin
    volume: the upper middle one)."""
    profile = module.volume_profile(data["highs"], data["lows"], data["volumes"], bins)
    levels, volumes = np.asarray(profile["price_levels"]), np.asarray(profile["volumes"])
    c = data["closes"]
    at = np.where((c >= levels[0]) & (c < levels[-1]), np.searchsorted(levels, c, side="right") - 1, len(levels) - 1)
    return volumes[at], np.sort(volumes)[len(volumes) // 2]


def macd_confirmed(strategy_id, oscillator, config):
    """The MACD line crossing its signal line upwards with the oscillator
    below 45 buys, downwards with it above 55 sells (the levels `config`
    sets)."""
    def lines(module, data):
        return {**two("macd", "signal", lambda m, d: m.macd(d["closes"]))(module, data),
                "osc": series(oscillator(module, data), BARS)}
    return rule(strategy_id, lines, lambda g, d: up(g["line"], g["other"]) & (g["osc"] < 45),
                lambda g, d: down(g["line"], g["other"]) & (g["osc"] > 55), config=config)


def both(holding, also):
    """A probe: `holding` holds and `also(module)` too; its start is
    `holding`'s."""
    def probe(module):
        return holding(module) and also(module)
    probe.start = holding.start
    return probe


UP_TEXT = "buys exactly where {0} crosses above {1} and sells exactly where it crosses below {2}"

PROBES = {
    "absolute_price_oscillator": (
        UP_TEXT.format("the strategy's 10/20-bar APO", "0", "0"),
        crossing("absolute_price_oscillator", lambda m, d: m.absolute_price_oscillator(d["closes"], 10, 20),
                 up, 0.0, down, 0.0)),
    "rsi": (
        UP_TEXT.format("the RSI", "30", "70"),
        crossing("rsi", lambda m, d: m.rsi(d["closes"], {"period": 14}), up, 30.0, down, 70.0)),
    "rsi2": (
        UP_TEXT.format("the RSI", "30", "70"),
        crossing("rsi2", lambda m, d: m.rsi(d["closes"], {"period": 14}), up, 30.0, down, 70.0)),
    "cci": (
        "buys exactly where the CCI crosses below -100 and sells exactly where it crosses above 100",
        crossing("cci", lambda m, d: m.cci(*hlc(d), {"period": 20}), down, -100.0, up, 100.0)),
    "williams_r": (
        UP_TEXT.format("%R", "-80", "-20"),
        crossing("williams_r", lambda m, d: m.williams_r(*hlc(d), {"period": 14}), up, -80.0, down, -20.0)),
    "ultimate_oscillator": (
        UP_TEXT.format("the UO", "30", "70"),
        crossing("ultimate_oscillator", lambda m, d: m.ultimate_oscillator(*hlc(d)), up, 30.0, down, 70.0)),
    "momentum": (
        "with `oversold` -10 and `overbought` 10, buys exactly where the momentum index crosses below `oversold` and "
        "sells exactly where it crosses above `overbought`",
        crossing("momentum", lambda m, d: m.momentum_index(d["closes"], {"period": 14}), down, -10.0, up, 10.0,
                 config={"oversold": -10.0, "overbought": 10.0})),
    "roc": (
        "buys exactly where the 14-bar rate of change (percent) crosses above -10 and sells exactly where it "
        "crosses below 10",
        crossing("roc", lambda m, d: 100.0 * (d["closes"] / np.concatenate([np.full(14, np.nan), d["closes"][:-14]])
                                              - 1.0), up, -10.0, down, 10.0,
                 inputs=lambda: [bars(s, step=0.04) for s in SEEDS])),
    "awesome_oscillator": (
        UP_TEXT.format("the AO", "0", "0"),
        crossing("awesome_oscillator", lambda m, d: m.awesome_oscillator(d["highs"], d["lows"]), up, 0.0, down, 0.0)),
    "kst": (
        UP_TEXT.format("the KST", "its signal line", "it"),
        crossing("kst", two("kst", "signal", lambda m, d: m.kst(d["closes"])), up, "other", down, "other")),
    "macd": (
        UP_TEXT.format("the MACD line", "its signal line", "it"),
        crossing("macd", two("macd", "signal", lambda m, d: m.macd(d["closes"])), up, "other", down, "other")),
    "macd_crossover": (
        UP_TEXT.format("the MACD line", "its signal line", "it"),
        crossing("macd_crossover", two("macd", "signal", lambda m, d: m.macd(d["closes"])), up, "other", down,
                 "other")),
    "ma_crossover": (
        UP_TEXT.format("the 5-bar SMA", "the 20-bar SMA", "it"),
        crossing("ma_crossover", lambda m, d: {"line": series(m.sma(d["closes"], 5), BARS),
                                               "other": series(m.sma(d["closes"], 20), BARS)},
                 up, "other", down, "other")),
    "vortex": (
        UP_TEXT.format("VI+", "VI-", "it"),
        crossing("vortex", lambda m, d: (lambda r: {"line": series(r[next(k for k in r if "plus" in k)], BARS),
                                                    "other": series(r[next(k for k in r if "minus" in k)], BARS)})(
            m.vortex(*hlc(d), 14)), up, "other", down, "other")),
    "vwma": (
        UP_TEXT.format("the close", "the 20-bar VWMA", "it"),
        crossing("vwma", with_close(lambda m, d: m.vwma(d["closes"], d["volumes"], 20)), up, "other", down, "other")),
    "bollinger_bands": (
        UP_TEXT.format("the close", "the upper band", "the lower band"),
        crossing("bollinger_bands", with_close(lambda m, d: m.bollinger_bands(d["closes"])), up, "upper", down,
                 "lower")),
    "bollinger_bands_mean_reversion": (
        "buys exactly where the close crosses back above the lower band and sells exactly where it crosses back "
        "below the upper band",
        crossing("bollinger_bands_mean_reversion", with_close(lambda m, d: m.bollinger_bands(d["closes"])), up,
                 "lower", down, "upper")),
    "acceleration_bands": (
        "with `multiplier` 1, buys exactly where the close crosses below the lower band and sells exactly where it "
        "crosses above the upper band",
        crossing("acceleration_bands", with_close(lambda m, d: m.acceleration_bands(*hlc(d), 20, 1.0)), down,
                 "lower", up, "upper", config={"multiplier": 1.0})),
    "chaikin_money_flow": (
        UP_TEXT.format("the CMF", "0", "0"),
        crossing("chaikin_money_flow", lambda m, d: m.chaikin_money_flow(*hlc(d), d["volumes"], 20), up, 0.0, down,
                 0.0)),
    "ease_of_movement": (
        UP_TEXT.format("the EOM", "0", "0"),
        crossing("ease_of_movement", lambda m, d: m.ease_of_movement(d["highs"], d["lows"], d["volumes"], 14), up,
                 0.0, down, 0.0)),
    "money_flow_index": (
        "buys exactly where the MFI crosses below 20 and sells exactly where it crosses above 80",
        crossing("money_flow_index", lambda m, d: m.money_flow_index(*hlc(d), d["volumes"]), down, 20.0, up, 80.0)),
    "negative_volume_index": (
        UP_TEXT.format("the NVI", "its start level 1000", "it"),
        crossing("negative_volume_index", lambda m, d: m.negative_volume_index(d["closes"], d["volumes"], 1000.0),
                 up, 1000.0, down, 1000.0, inputs=lambda: [bars(3), bars(5)])),
    "obv_confirmation": (
        UP_TEXT.format("the OBV", "its 10-bar SMA", "it"),
        crossing("obv_confirmation", lambda m, d: (lambda o: {"line": o, "other": sma(o, 10)})(
            series(m.obv(d["closes"], d["volumes"]), BARS)), up, "other", down, "other")),
    "hma_trend": (
        "buys on every bar whose 21-bar HMA is above the bar before's and sells on every bar where it is below",
        level("hma_trend", slope(lambda m, d: m.hma(d["closes"], 21)), False, 0.0)),
    "wma_momentum": (
        "buys on every bar whose 14-bar WMA is above the bar before's and sells on every bar where it is below",
        level("wma_momentum", slope(lambda m, d: m.wma(d["closes"], 14)), False, 0.0)),
    "wma_confirmation": (
        "buys on every bar whose WMA rose by more than the threshold (0.02, price units) and sells on every bar "
        "where it fell by more",
        level("wma_confirmation", slope(lambda m, d: m.wma(d["closes"], 14)), False, 0.02, -0.02)),
    "typical_price": (
        "buys on every bar whose close is above its typical price and sells on every bar whose close is below",
        rule("typical_price", with_close(lambda m, d: m.typical_price(*hlc(d))),
             lambda g, d: g["line"] > g["other"], lambda g, d: g["line"] < g["other"])),
    "standard_deviation": (
        "buys on every bar whose 14-bar population standard "
        "deviation is below 2 and sells on every bar where it is above",
        level("standard_deviation", lambda m, d: rolling(d["closes"], 14, np.std), True, 2.0,
              inputs=lambda: [bars(s, step=0.015) for s in SEEDS])),
    "z_score_reversion": (
        "buys on every bar whose 20-bar z-score is below -2 "
        "and sells on every bar where it is above 2",
        level("z_score_reversion", lambda m, d: population_z(d["closes"], 20), True, -2.0, 2.0)),
    "z_score_breakout": (
        UP_TEXT.format("the 20-bar z-score", "2", "-2"),
        crossing("z_score_breakout", lambda m, d: population_z(d["closes"], 20), up, 2.0, down, -2.0)),
    "percent_rank_ranking": (
        UP_TEXT.format("the share of the 20 closes before the close that lie at or below it (ties counted, as "
                       "`percent_rank`), in percent,", "80", "50"),
        crossing("percent_rank_ranking", lambda m, d: rank_before(d["closes"], 20), up, 80.0, down, 50.0,
                 inputs=lambda: default_inputs() + [rounded(bars(s)) for s in SEEDS])),
    "correlation_pair_trading": (
        UP_TEXT.format("the 20-bar correlation with the second closes", "0.7", "0.3"),
        paired("correlation_pair_trading", correlation_levels(20, 0.7, 0.3, True))),
    "correlation_mean_reversion": (
        "buys on every bar whose 20-bar correlation with the second closes is below 0.2 and sells on every bar "
        "where it is above 0.3 (1.5 x 0.2)",
        paired("correlation_mean_reversion", correlation_levels(20, 0.2, 0.3, False))),
    "projection_oscillator": (
        "buys on every bar whose smoothed projection oscillator is above 70 and sells on every bar where it is "
        "below 30",
        level("projection_oscillator", lambda m, d: m.projection_oscillator(*hlc(d), 14, 3)["spo_result"],
              False, 70.0, 30.0)),
    "buy_and_hold": (
        "buys on bar 0 and gives no other signal",
        lambda m: all(np.asarray(m.run_strategy("buy_and_hold", bars(s))).tolist() == [1] + [0] * (BARS - 1)
                      for s in SEEDS)),
    "stochastic": (
        UP_TEXT.format("%K", "20", "80"),
        crossing("stochastic", lambda m, d: m.stochastic_oscillator(*hlc(d))["k"], up, 20.0, down, 80.0)),
    "kdj": (
        UP_TEXT.format("J = 3 %K - 2 %D", "20", "80"),
        crossing("kdj", lambda m, d: (lambda r: 3 * series(r["k"], BARS) - 2 * series(r["d"], BARS))(
            m.stochastic_oscillator(*hlc(d), {"kPeriod": 14, "dPeriod": 3})), up, 20.0, down, 80.0)),
    "aroon": (
        "buys exactly where the strategy's 14-bar Aroon Up crosses above 70 and sells exactly where its Aroon Down "
        "crosses below 30",
        rule("aroon", lambda m, d: {k: series(v, BARS)
                                    for k, v in m.aroon(d["highs"], d["lows"], {"period": 14}).items()},
             lambda g, d: up(g["up"], 70.0), lambda g, d: down(g["down"], 30.0))),
    "keltner_channel_breakout": (
        UP_TEXT.format("the close", "the upper channel line", "the lower line"),
        crossing("keltner_channel_breakout", with_close(lambda m, d: m.keltner_channel(*hlc(d), 20)), up, "upper",
                 down, "lower")),
    "keltner_channel_reversion": (
        UP_TEXT.format("the close", "the lower channel line", "the upper line"),
        crossing("keltner_channel_reversion", with_close(lambda m, d: m.keltner_channel(*hlc(d), 20)), up, "lower",
                 down, "upper")),
    "keltner_volatility_breakout": (
        "buys on every bar whose close is below the lower channel line and sells on every bar whose close is above "
        "the upper one",
        rule("keltner_volatility_breakout", with_close(lambda m, d: m.keltner_channel(*hlc(d), 20)),
             lambda g, d: g["line"] < g["lower"], lambda g, d: g["line"] > g["upper"])),
    "donchian_reversion": (
        UP_TEXT.format("the close", "the strategy's 20-bar lower channel line", "the upper line"),
        crossing("donchian_reversion", with_close(lambda m, d: m.donchian_channel(d["closes"], 20)), up, "lower",
                 down, "upper")),
    "donchian_breakout": (
        "buys on every bar whose close is above the highest of the 20 closes before it and sells on every bar "
        "whose close is below their lowest",
        rule("donchian_breakout", lambda m, d: {"line": d["closes"], **{
                 k: before(series(v, BARS)) for k, v in m.donchian_channel(d["closes"], 20).items()}},
             lambda g, d: g["line"] > g["upper"], lambda g, d: g["line"] < g["lower"])),
    "balance_of_power": (
        UP_TEXT.format("the balance of power", "0", "0"),
        crossing("balance_of_power", lambda m, d: m.balance_of_power(d["opens"], *hlc(d)), up, 0.0, down, 0.0)),
    "volume_weighted_average_price": (
        UP_TEXT.format("the close", "the VWAP (typical price, blocks of 90 bars)", "it"),
        vwap_rule("volume_weighted_average_price", lambda g, d: up(g["line"], g["vwap"]),
                  lambda g, d: down(g["line"], g["vwap"]))),
    "vwap_breakout": (
        UP_TEXT.format("the close", "the bar's VWAP x 1.01", "the bar's VWAP"),
        vwap_rule("vwap_breakout", lambda g, d: up_now(g["line"], 1.01 * g["vwap"]),
                  lambda g, d: down_now(g["line"], g["vwap"]))),
    "vwap_reversion": (
        "buys exactly where the close crosses below the bar's VWAP x 0.98 and sells exactly where it crosses above "
        "the bar's VWAP itself",
        vwap_rule("vwap_reversion", lambda g, d: down_now(g["line"], 0.98 * g["vwap"]),
                  lambda g, d: up_now(g["line"], g["vwap"]))),
    "mad_reversion": (
        "buys on every bar whose close is below the 20-bar mean minus 2 population standard deviations and sells "
        "on every bar whose close is above the mean plus 2",
        rule("mad_reversion", lambda m, d: {"line": d["closes"], "mean": sma(d["closes"], 20),
                                            "sd": series(m.mstd(d["closes"], {"period": 20}), BARS)},
             lambda g, d: g["line"] < g["mean"] - 2 * g["sd"], lambda g, d: g["line"] > g["mean"] + 2 * g["sd"])),
    "variance_stop": (
        "buys on every bar whose 14-bar variance is below `multiplier` (2) and sells on every bar where it is above",
        level("variance_stop", lambda m, d: m.rolling_variance(d["closes"], {"period": 14}), True, 2.0,
              inputs=lambda: [bars(s, step=0.01) for s in SEEDS])),
    "volatility_adjusted": (
        "buys on every bar whose `annualized_volatility` with `periods` 20 (the sample deviation of every log "
        "change from bar 0 to the bar, an expanding window, times sqrt(20)) is below `targetVolatility` and sells "
        "on every bar where it is above (target: the volatility at bar 300)",
        rule("volatility_adjusted", lambda m, d: {"line": series(m.annualized_volatility(d["closes"], 20), BARS)},
             lambda g, d: g["line"] < target_volatility(g), lambda g, d: g["line"] > target_volatility(g),
             config=lambda m, d: {"targetVolatility": target_volatility(
                 {"line": series(m.annualized_volatility(d["closes"], 20), BARS)})})),
    "atr_volatility_threshold": (
        "buys on every bar whose ATR is below 1.2 and sells on every bar where it is above",
        level("atr_volatility_threshold", lambda m, d: m.atr(*hlc(d))["atr_line"], True, 1.2,
              inputs=lambda: [bars(s, step=0.008) for s in SEEDS])),
    "atr_threshold": (
        "buys on every bar whose high - low is below 2 x ATR and sells on every bar where it is above",
        rule("atr_threshold", lambda m, d: {"range": d["highs"] - d["lows"],
                                            "atr": series(m.atr(*hlc(d))["atr_line"], BARS)},
             lambda g, d: g["range"] < 2 * g["atr"], lambda g, d: g["range"] > 2 * g["atr"],
             inputs=lambda: [ref_signals.calm_and_bursts(BARS, s) for s in SEEDS])),
    "parabolic_sar": (
        "buys exactly where the close moves above the SAR (the strategy's step and maximum 0.02) and sells exactly "
        "where it moves back to or below it",
        side_changes("parabolic_sar",
                     lambda m, d: m.parabolic_sar(*hlc(d), {"step": 0.02, "max": 0.02})["psar_result"])),
    "super_trend": (
        "buys exactly where the direction of the strategy's SuperTrend (period 3, multiplier 3) turns from -1 to 1 "
        "and sells exactly where it turns from 1 to -1",
        rule("super_trend", lambda m, d: {"line": series(m.super_trend(*hlc(d), 3, 3.0)["direction"], BARS)},
             lambda g, d: (before(g["line"]) == -1) & (g["line"] == 1),
             lambda g, d: (before(g["line"]) == 1) & (g["line"] == -1))),
    "adx": (
        "buys exactly where the ADX rises through 25 with +DI above -DI, sells exactly where it rises through "
        "with -DI above +DI or falls through 25",
        adx_rule("adx", True)),
    "dmi": (
        "buys exactly where the ADX rises through 25 with +DI above -DI and sells exactly where it rises through "
        "with -DI above +DI",
        adx_rule("dmi", False)),
    "pivot_points": (
        "buys on every bar whose close is above its pivot (high + low + close) / 3 and sells on every bar whose "
        "close is below",
        rule("pivot_points", lambda m, d: {"line": d["closes"], "pivot": (d["highs"] + d["lows"] + d["closes"]) / 3},
             lambda g, d: g["line"] > g["pivot"], lambda g, d: g["line"] < g["pivot"])),
    "fibonacci_retracement": (
        "buys on every bar whose close is above `fibLevel` itself (0.618, in price units) and sells on every bar "
        "whose close is below (closes near 0.6)",
        rule("fibonacci_retracement", lambda m, d: {"line": d["closes"]}, lambda g, d: g["line"] > 0.618,
             lambda g, d: g["line"] < 0.618, inputs=lambda: [bars(s, level=0.6) for s in SEEDS])),
    "opening_range_breakout": (
        "sells on every bar whose high - low range over the last 10 bars is at most 2 % of its close and buys on "
        "every other bar",
        rule("opening_range_breakout", lambda m, d: {"width": (rolling(d["highs"], 10, np.max)
                                                               - rolling(d["lows"], 10, np.min)) / d["closes"]},
             lambda g, d: ~(g["width"] <= 0.02), lambda g, d: g["width"] <= 0.02,
             inputs=lambda: [ref_signals.calm_and_bursts(BARS, s) for s in SEEDS])),
    "volume_price_trend": (
        "at the defaults buys exactly where the VPT crosses above 0.1 and sells exactly where it crosses below "
        "-0.1, whatever the volume",
        crossing("volume_price_trend", lambda m, d: m.volume_price_trend(d["closes"], d["volumes"]), up, 0.1, down,
                 -0.1, inputs=lambda: [bars(s, volume=0.0, step=0.01) for s in SEEDS])),
    "force_index": (
        UP_TEXT.format("the 13-bar force index", "-0.1", "0.1"),
        crossing("force_index", lambda m, d: m.force_index(d["closes"], d["volumes"], {"period": 13}), up, -0.1,
                 down, 0.1, inputs=lambda: [bars(s, volume=0.0, step=0.05, level=3.0) for s in SEEDS])),
    "accumulation_distribution": (
        "buys on every bar where both the A/D line and the close are above their values 20 bars before, and sells "
        "on every bar where exactly one of them is",
        rule("accumulation_distribution", lambda m, d: {
                 "ad": series(m.accumulation_distribution(*hlc(d), d["volumes"]), BARS), "close": d["closes"]},
             lambda g, d: (g["ad"] > shifted(g["ad"], 20)) & (g["close"] > shifted(g["close"], 20)),
             lambda g, d: (g["ad"] > shifted(g["ad"], 20)) != (g["close"] > shifted(g["close"], 20)))),
    "obv": (
        "buys exactly where the last 20 bars make a lower low of the close and a higher low of the OBV than the 20 "
        "before, sells where they make a higher high of the close and a lower high of the OBV",
        rule("obv", lambda m, d: {"close": d["closes"], "obv": series(m.obv(d["closes"], d["volumes"]), BARS)},
             lambda g, d: (rolling(g["close"], 20, np.min) < shifted(rolling(g["close"], 20, np.min), 20))
             & (rolling(g["obv"], 20, np.min) > shifted(rolling(g["obv"], 20, np.min), 20)),
             lambda g, d: (rolling(g["close"], 20, np.max) > shifted(rolling(g["close"], 20, np.max), 20))
             & (rolling(g["obv"], 20, np.max) < shifted(rolling(g["obv"], 20, np.max), 20)))),
    "chande_forecast_oscillator": (
        "with `oversold` -1 and `overbought` 1, buys exactly where 100 x (close - forecast) / close crosses below "
        "`oversold` and sells exactly where it crosses above `overbought`, the forecast the least-squares line "
        "through the close and the 14 closes before it, read at the bar (not the `chande_forecast_oscillator` "
        "function's one line through the whole series)",
        both(crossing("chande_forecast_oscillator", lambda m, d: forecast_oscillator(d["closes"], 14), down, -1.0,
                      up, 1.0, config={"oversold": -1.0, "overbought": 1.0}),
             lambda m: not crossing("chande_forecast_oscillator", lambda m, d: m.chande_forecast_oscillator(
                 d["closes"]), down, -1.0, up, 1.0, config={"oversold": -1.0, "overbought": 1.0})(m))),
    "ichimoku": (
        UP_TEXT.format("the close", "the cloud top", "the cloud bottom"),
        rule("ichimoku", lambda m, d: (lambda r: {
                 "line": d["closes"], "top": np.fmax(r["ssa"][:BARS], r["ssb"][:BARS]),
                 "bottom": np.fmin(r["ssa"][:BARS], r["ssb"][:BARS])})(m.ichimoku(*hlc(d))),
             lambda g, d: up(g["line"], g["top"]), lambda g, d: down(g["line"], g["bottom"]))),
    "alma_crossover": (
        UP_TEXT.format("the 9-bar ALMA", "the 21-bar ALMA", "it"),
        crossing("alma_crossover", lambda m, d: {"line": series(m.alma(d["closes"], {"period": 9}), BARS),
                                                 "other": series(m.alma(d["closes"], {"period": 21}), BARS)},
                 up, "other", down, "other")),
    "alma_hma_divergence": (
        "buys on every bar whose 9-bar ALMA is more than 0.01 (price units) above its 21-bar HMA and sells on every "
        "bar where it is more than 0.01 below",
        level("alma_hma_divergence", lambda m, d: series(m.alma(d["closes"], {"period": 9}), BARS)
              - series(m.hma(d["closes"], 21), BARS), False, 0.01, -0.01)),
    "lin_reg_channel": (
        UP_TEXT.format("the close", "the 20-bar regression line read at the window's oldest bar (offset 0)", "it"),
        crossing("lin_reg_channel", with_close(lambda m, d: m.linreg(d["closes"], {"period": 20})), up, "other",
                 down, "other")),
    "lin_reg_slope": (
        "on bars whose ADX is above 25, buys where the 20-bar regression line read at the window's oldest bar "
        "(`linreg` at offset 0) is above its value 10 bars before and sells where it is below; no signal elsewhere",
        rule("lin_reg_slope", lambda m, d: {"slope": slope(lambda m, d: m.linreg(d["closes"], {"period": 20}), 10)(
                 m, d), "adx": series(m.adx(*hlc(d), {"period": 14})["adx"], BARS)},
             lambda g, d: (g["adx"] > 25.0) & (g["slope"] > 0), lambda g, d: (g["adx"] > 25.0) & (g["slope"] < 0))),
    "kama_trend": (
        "on bars whose 10-bar efficiency ratio is at least 0.3, buys exactly where the close crosses above the "
        "KAMA and sells exactly where it crosses below; no signal elsewhere",
        rule("kama_trend", lambda m, d: {"line": d["closes"], "kama": series(m.kama(d["closes"]), BARS),
                                         "er": efficiency_ratio(d["closes"], 10)},
             lambda g, d: (g["er"] >= 0.3) & up(g["line"], g["kama"]),
             lambda g, d: (g["er"] >= 0.3) & down(g["line"], g["kama"]))),
    "kama_slope": (
        "buys exactly where the KAMA has risen 3 bars in a row (the third) and sells exactly where it has fallen 3",
        rule("kama_slope", lambda m, d: {"slope": slope(lambda m, d: m.kama(d["closes"]))(m, d)},
             lambda g, d: runs_reaching(g["slope"] > 0, g["slope"] < 0, 3)[0],
             lambda g, d: runs_reaching(g["slope"] > 0, g["slope"] < 0, 3)[1])),
    "dual_kama_crossover": (
        "buys exactly where the 5-bar KAMA gets above the 20-bar KAMA after being below it, and sells on the "
        "opposite change, the sides counted from bar 21 (the bar after the 20-bar KAMA's first value) on",
        rule("dual_kama_crossover", lambda m, d: {"fast": series(m.kama(d["closes"], {"period": 5}), BARS),
                                                  "slow": series(m.kama(d["closes"], {"period": 20}), BARS)},
             lambda g, d: side_flips(g["fast"], g["slow"], 21)[0],
             lambda g, d: side_flips(g["fast"], g["slow"], 21)[1],
             # Seed 4: the fast line is above the slow one at bar 20 alone, below from bar 21 on.
             inputs=lambda: default_inputs() + [ref_signals.calm_and_bursts(BARS, 4)])),
    "sma_vwap_crossover": (
        UP_TEXT.format("the 3-bar SMA", "the VWAP (typical price, anchored in sessions of 1440 bars)", "it"),
        crossing("sma_vwap_crossover", lambda m, d: {
                     "line": sma(d["closes"], 3),
                     "other": series(m.vwap(*hlc(d), d["volumes"], {"period": 14, "priceSource": "hlc3",
                                                                    "anchored": True, "sessionLength": 1440}), BARS)},
                 up, "other", down, "other")),
    "larsson": (
        "away from consolidating bars (a 10-bar range within 2 % of the close), buys on every bar of Larsson state "
        "1 and sells on every bar of state 2; no signal elsewhere",
        rule("larsson", lambda m, d: {"state": series(m.larsson(d["highs"], d["lows"])["signal"], BARS),
                                      "quiet": consolidating(d).astype(float)},
             lambda g, d: (g["state"] == 1) & (g["quiet"] == 0), lambda g, d: (g["state"] == 2) & (g["quiet"] == 0),
             inputs=lambda: [ref_signals.calm_and_bursts(BARS, s) for s in SEEDS])),
    "tarsel_ribbons_strategy": (
        "with `maxConsecutiveFlips` 1000000 (cooldowns off), buys exactly where the close moves above the ribbons' "
        "midline and sells exactly where it moves below it",
        rule("tarsel_ribbons_strategy", lambda m, d: {
                 "line": d["closes"], "mid": series(m.tarsel_ribbons(*hlc(d))["midline"], BARS)},
             lambda g, d: side_flips(g["line"], g["mid"])[0] | first_side(g, 1),
             lambda g, d: side_flips(g["line"], g["mid"])[1] | first_side(g, -1),
             config={"maxConsecutiveFlips": 1000000})),
    "cointegration_pair_trading": (
        "buys exactly where the spread z-score crosses below -2 and sells exactly where it crosses above 2",
        paired("cointegration_pair_trading", lambda m, a, b: (lambda z: (down(z, -2.0), up(z, 2.0)))(
            series(m.cointegration(a, b, {"period": 20, "betaPeriod": 60}), BARS)))),
    "pairs_trading": (
        "flat at bar 100 (the bar after the 100-bar z-score's first value), then: from flat, buys where the z-score "
        "is below -2 and sells where it is above 2; long, sells where it rises above -0.5; short, buys where it "
        "falls below 0.5",
        rule("pairs_trading", lambda m, d: {"z": series(m.z_score(d["closes"], {"period": 100}), BARS)},
             lambda g, d: positions(g["z"], 2.0, 0.5, 100)[0], lambda g, d: positions(g["z"], 2.0, 0.5, 100)[1])),
    "adx_rsi_trend_momentum": (
        "on bars whose ADX is above 25, buys where the RSI is below 30 and sells where it is above "
        "70; no signal elsewhere",
        rule("adx_rsi_trend_momentum", lambda m, d: {"adx": series(m.adx(*hlc(d), {"period": 14})["adx"], BARS),
                                                     "rsi": series(m.rsi(d["closes"], {"period": 14}), BARS)},
             lambda g, d: (g["adx"] > 25) & (g["rsi"] < 30), lambda g, d: (g["adx"] > 25) & (g["rsi"] > 70))),
    "bb_rsi_breakout": (
        "buys exactly where the close crosses above the lower Bollinger band with the RSI at most 30, sells exactly "
        "where it crosses below the upper band with the RSI at least 70",
        rule("bb_rsi_breakout", lambda m, d: {"close": d["closes"], "rsi": series(m.rsi(d["closes"]), BARS),
                                              **{k: series(v, BARS)
                                                 for k, v in m.bollinger_bands(d["closes"]).items()}},
             lambda g, d: up(g["close"], g["lower"]) & (g["rsi"] <= 30),
             lambda g, d: down(g["close"], g["upper"]) & (g["rsi"] >= 70))),
    "ma_rsi_trend_following": (
        "with `oversold` 45 and `overbought` 55, buys exactly where the close crosses above its 20-bar SMA with "
        "the RSI at most `oversold`, sells exactly where it crosses below with the RSI at least `overbought`",
        rule("ma_rsi_trend_following", lambda m, d: {"close": d["closes"], "sma": sma(d["closes"], 20),
                                                     "rsi": series(m.rsi(d["closes"]), BARS)},
             lambda g, d: up(g["close"], g["sma"]) & (g["rsi"] <= 45),
             lambda g, d: down(g["close"], g["sma"]) & (g["rsi"] >= 55),
             config={"oversold": 45.0, "overbought": 55.0})),
    **{sid: (
        "with `rsiOversold` 45 and `rsiOverbought` 55, buys exactly where the MACD line crosses above its signal "
        "line with the RSI below `rsiOversold`, sells exactly where it crosses below with the RSI above "
        "`rsiOverbought`",
        macd_confirmed(sid, lambda m, d: m.rsi(d["closes"]), {"rsiOversold": 45.0, "rsiOverbought": 55.0}))
       for sid in ("macd_rsi_momentum", "rsi_macd_confirmation")},
    "macd_stochastic_confirmation": (
        "with `oversold` 45 and `overbought` 55, buys exactly where the MACD line crosses above its signal line "
        "with %K below `oversold`, sells exactly where it crosses below with %K above `overbought`",
        macd_confirmed("macd_stochastic_confirmation", lambda m, d: m.stochastic_oscillator(*hlc(d))["k"],
                       {"oversold": 45.0, "overbought": 55.0})),
    "mfi_obv_volume_flow": (
        "buys exactly where the MFI crosses above 20 on a bar the OBV rises, sells exactly where it crosses below "
        "80 on a bar the OBV falls",
        rule("mfi_obv_volume_flow", lambda m, d: {"mfi": series(m.money_flow_index(*hlc(d), d["volumes"]), BARS),
                                                  "obv": series(m.obv(d["closes"], d["volumes"]), BARS)},
             lambda g, d: up_now(g["mfi"], 20.0) & (g["obv"] > before(g["obv"])),
             lambda g, d: down_now(g["mfi"], 80.0) & (g["obv"] < before(g["obv"])))),
    "obv_rsi_volume_confirmation": (
        "buys on every bar whose RSI is at most 30 and whose OBV rises, sells on every bar whose RSI is at least 70 "
        "and whose OBV falls",
        rule("obv_rsi_volume_confirmation", lambda m, d: {"rsi": series(m.rsi(d["closes"]), BARS),
                                                          "obv": series(m.obv(d["closes"], d["volumes"]), BARS)},
             lambda g, d: (g["rsi"] <= 30) & (g["obv"] > before(g["obv"])),
             lambda g, d: (g["rsi"] >= 70) & (g["obv"] < before(g["obv"])))),
    "roc_obv_rsi_momentum": (
        "buys on every bar whose 3-bar rate of change of the OBV is above 0 and whose RSI is at most 30, sells on "
        "every bar where it is below 0 and the RSI at least 70",
        rule("roc_obv_rsi_momentum", lambda m, d: {
                 "roc": series(m.price_rate_of_change(series(m.obv(d["closes"], d["volumes"]), BARS),
                                                      {"period": 3}), BARS),
                 "rsi": series(m.rsi(d["closes"]), BARS)},
             lambda g, d: (g["roc"] > 0) & (g["rsi"] <= 30), lambda g, d: (g["roc"] < 0) & (g["rsi"] >= 70))),
    "vwap_ema_rsi_trend": (
        "buys exactly where the 5-bar EMA crosses above the 20-bar EMA with the close above the VWAP and the RSI "
        "above 50, sells exactly on the opposite cross with the close below the VWAP and the RSI below 50",
        rule("vwap_ema_rsi_trend", lambda m, d: {"fast": series(m.ema(d["closes"], 5), BARS),
                                                 "slow": series(m.ema(d["closes"], 20), BARS),
                                                 "close": d["closes"], "vwap": series(m.vwap(*hlc(d), d["volumes"]),
                                                                                      BARS),
                                                 "rsi": series(m.rsi(d["closes"]), BARS)},
             lambda g, d: up(g["fast"], g["slow"]) & (g["close"] > g["vwap"]) & (g["rsi"] > 50),
             lambda g, d: down(g["fast"], g["slow"]) & (g["close"] < g["vwap"]) & (g["rsi"] < 50))),
    "vwap_macd_momentum": (
        "buys exactly where the close crosses above the VWAP on the bar the MACD line crosses above its signal "
        "line, sells exactly where both cross below",
        rule("vwap_macd_momentum", lambda m, d: {**two("macd", "signal", lambda m, d: m.macd(d["closes"]))(m, d),
                                                 "close": d["closes"],
                                                 "vwap": series(m.vwap(*hlc(d), d["volumes"]), BARS)},
             lambda g, d: up(g["close"], g["vwap"]) & up(g["line"], g["other"]),
             lambda g, d: down(g["close"], g["vwap"]) & down(g["line"], g["other"]),
             inputs=lambda: [bars(s) for s in range(8)])),
    "vwap_rsi_breakout": (
        "with `oversold` 45 and `overbought` 55, buys exactly where the close crosses above the VWAP with the RSI "
        "at most `oversold`, sells exactly where it crosses below with the RSI at least `overbought`",
        rule("vwap_rsi_breakout", lambda m, d: {"close": d["closes"], "rsi": series(m.rsi(d["closes"]), BARS),
                                                "vwap": series(m.vwap(*hlc(d), d["volumes"]), BARS)},
             lambda g, d: up(g["close"], g["vwap"]) & (g["rsi"] <= 45),
             lambda g, d: down(g["close"], g["vwap"]) & (g["rsi"] >= 55),
             config={"oversold": 45.0, "overbought": 55.0})),
    "vwap_stochastic_confirmation": (
        "with `oversold` 45 and `overbought` 55, buys exactly where the close crosses above the VWAP with %K below "
        "`oversold`, sells exactly where it crosses below with %K above `overbought`",
        rule("vwap_stochastic_confirmation", lambda m, d: {
                 "close": d["closes"], "k": series(m.stochastic_oscillator(*hlc(d))["k"], BARS),
                 "vwap": series(m.vwap(*hlc(d), d["volumes"]), BARS)},
             lambda g, d: up(g["close"], g["vwap"]) & (g["k"] < 45),
             lambda g, d: down(g["close"], g["vwap"]) & (g["k"] > 55),
             config={"oversold": 45.0, "overbought": 55.0})),
    "double_top_bottom_reversal": (
        "with `minDistance` 4 and `lookaround` 1, a drawn double top sells where the close breaks its neckline (bar "
        "8) and the same bars upside down buy there; nothing else",
        drawn("double_top_bottom_reversal", lambda: [(double_top(), {8: -1}), (mirrored(double_top(), 20.0), {8: 1})],
              {"minDistance": 4, "lookaround": 1})),
    "head_and_shoulders_reversal": (
        "with `minDistance` 4, a drawn head and shoulders sells where the low breaks the neckline (bar 13) and the "
        "inverse buys there",
        drawn("head_and_shoulders_reversal", lambda: [(head_and_shoulders(), {13: -1}),
                                                      (mirrored(head_and_shoulders(), 20.0), {13: 1})],
              {"minDistance": 4})),
    "triple_top_bottom_reversal": (
        "with `minSeparation` 4 and `lookaround` 1, a drawn triple top sells at its neckline break (bar 13) and the "
        "triple bottom (upside down) buys there",
        drawn("triple_top_bottom_reversal", lambda: [(triple_top(), {13: -1}), (mirrored(triple_top()), {13: 1})],
              {"minSeparation": 4, "lookaround": 1})),
    "rounding_reversal": (
        "with `lookback` 4, a saucer of six closes buys at its last bar and a dome sells there",
        drawn("rounding_reversal", lambda: [({"closes": np.array([20.0, 14, 11, 10, 11, 15])}, {5: 1}),
                                            ({"closes": np.array([0.0, 6, 9, 10, 9, 5])}, {5: -1})],
              {"lookback": 4})),
    "cup_and_handle_breakout": (
        "a drawn cup and handle buys where the close clears the handle (bar 28), and the shape upside down gives "
        "no signal",
        drawn("cup_and_handle_breakout", lambda: [(cup(), {28: 1}), (mirrored(cup()), {})])),
    "wedge_breakout": (
        "with `lookback` 40, a drawn rising wedge sells on its break down and a falling wedge buys on its break up "
        "(bar 49)",
        drawn("wedge_breakout", lambda: [(wedge(lambda m: 105 + 0.6 * m, lambda m: 100 + 0.3 * m, 95.0), {49: -1}),
                                         (wedge(lambda m: 110 - 0.6 * m, lambda m: 100 - 0.3 * m, 115.0), {49: 1})],
              {"lookback": 40})),
    "triangle_breakout": (
        "a drawn ascending triangle buys on its break up and a descending one sells on its break down (bar 126)",
        drawn("triangle_breakout", lambda: [(triangle(lambda m: 110.0, lambda m: 100 + 0.5 * m, 112.0), {126: 1}),
                                            (triangle(lambda m: 110 - 0.5 * m, lambda m: 100.0, 90.0), {126: -1})])),
    "flags_pennants_continuation": (
        "with `poleLength` 3 and `consolidationBars` 2, a drawn flag after a rising pole buys at its breakout (bar "
        "7), and upside down sells (bar 8)",
        drawn("flags_pennants_continuation", lambda: [(flag(), {7: 1}), (mirrored(flag()), {8: -1})],
              {"poleLength": 3, "consolidationBars": 2})),
    "diamond_reversal": (
        "with `lookback` 17 and `tolerance` 0.001, a drawn diamond buys where the close breaks up through its upper "
        "edge and sells where it breaks down through the lower one (bar 28)",
        drawn("diamond_reversal", lambda: [(diamond(110.0), {28: 1}), (diamond(90.0), {28: -1})],
              {"lookback": 17, "tolerance": 0.001})),
    "rectangle_breakout": (
        "with `lookback` 22 and `trendBars` 10, a drawn range after a rise buys where the close breaks above it (bar "
        "36), and upside down sells there",
        drawn("rectangle_breakout", lambda: [(rectangle(105.0), {36: 1}), ({"closes": 300 - rectangle(105.0)["closes"]},
                                                                          {36: -1})],
              {"lookback": 22, "trendBars": 10})),
    "channels_breakout": (
        "with `lookback` 20, a drawn rising channel buys where the close breaks above it (bar 26), and a falling one "
        "sells where it breaks below",
        drawn("channels_breakout", lambda: [(channel([(28, 110)]), {26: 1}),
                                            ({"closes": 300 - channel([(28, 110)])["closes"]}, {26: -1})],
              {"lookback": 20})),
    "island_reversal": (
        "a drawn island top sells on the bar of its covering gap down (bar 4), and the island bottom buys on the gap "
        "up",
        drawn("island_reversal", lambda: [(ISLAND, {4: -1}), (mirrored(ISLAND, 30.0), {4: 1})])),
    "bump_and_run_reversal": (
        "with `lookback` 20 and `leadInBars` 8, after a rising lead-in and a bump, the close falling back through the "
        "lead-in's trend line sells (bar 20); upside down it buys",
        drawn("bump_and_run_reversal", lambda: [({"closes": BUMP}, {20: -1}), ({"closes": 200 - BUMP}, {20: 1})],
              {"lookback": 20, "leadInBars": 8})),
    "elliott_wave_pattern": (
        "with `lookaround` 1 and `minWaveSeparation` 2, on a drawn five-wave rise and its mirror image, each signal "
        "follows the sign of the wave detector's code: the falling impulse sells and the rising "
        "correction-continuation buys",
        elliott_probe),
    "break_of_structure": (
        "in horizontal mode, buys exactly where the close crosses above the last swing high confirmed before the "
        "bar and sells exactly where it crosses below the last swing low",
        rule("break_of_structure", lambda m, d: {"close": d["closes"]}, lambda g, d: structure_breaks(d)[0],
             lambda g, d: structure_breaks(d)[1])),
    "broadening_breakout": (
        "with `lookback` 20, a drawn broadening formation buys where the close breaks above its rising resistance and "
        "one sells where it breaks below its falling support (bar 28)",
        drawn("broadening_breakout", lambda: [
            ({"closes": zigzag([(0, 100), (3, 101), (6, 99), (9, 102), (12, 98), (15, 103), (18, 97), (21, 104),
                                (24, 96), (28, 108)])}, {28: 1}),
            ({"closes": zigzag([(0, 100), (3, 99), (6, 101), (9, 98), (12, 102), (15, 97), (18, 103), (21, 96),
                                (24, 104), (28, 92)])}, {28: -1})], {"lookback": 20})),
    "power_of_three": (
        "with `accumulationPeriod` 3 and `manipulationBars` 2, a drawn accumulation, a dip below its range that "
        "closes back inside, then a rise buys (bar 5); the mirror case sells",
        drawn("power_of_three", lambda: [
            ({"highs": np.array([101, 101, 101, 100.8, 100.8, 102.5]),
              "lows": np.array([100, 100, 100, 99, 100.2, 101]),
              "closes": np.array([100.5, 100.5, 100.5, 100.5, 100.5, 102])}, {5: 1}),
            ({"highs": np.array([101, 101, 101, 102, 100.8, 100.5]),
              "lows": np.array([100, 100, 100, 100.2, 100.2, 98.5]),
              "closes": np.array([100.5, 100.5, 100.5, 100.5, 100.5, 99])}, {5: -1})],
              {"accumulationPeriod": 3, "manipulationBars": 2})),
    "candlestick_reversal": (
        "each bullish pattern (hammer, harami, piercing line, ...) only buys and each bearish one only sells, on "
        "walks and swinging bars",
        lambda m: candle_sides(BULLISH_CANDLES, 1)(m) and candle_sides(BEARISH_CANDLES, -1)(m)),
    "double_top_stochastic_reversal": (
        "buys exactly where the double-bottom rule buys with %K above %D, sells exactly where the double-top rule "
        "sells with %K below %D",
        rule("double_top_stochastic_reversal", lambda m, d: {
                 "marks": np.asarray(m.run_strategy("double_top_bottom_reversal", d, {"lookaround": 2}), float),
                 **{k: series(v, BARS) for k, v in m.stochastic_oscillator(*hlc(d)).items()}},
             lambda g, d: (g["marks"] == 1) & (g["k"] > g["d"]), lambda g, d: (g["marks"] == -1) & (g["k"] < g["d"]),
             inputs=lambda: [bars(s) for s in range(8)])),
    "flag_pennant_macd_continuation": (
        "buys exactly where the flag detector marks a breakout up with the MACD histogram above 0, sells where it "
        "marks one down with the histogram below 0",
        rule("flag_pennant_macd_continuation", lambda m, d: {
                 "marks": series(m.flags_pennants(d["opens"], *hlc(d), 10, 10, 0.02), BARS),
                 "hist": series(m.macd(d["closes"])["histogram"], BARS)},
             lambda g, d: (g["marks"] == 1) & (g["hist"] > 0), lambda g, d: (g["marks"] == -1) & (g["hist"] < 0),
             inputs=lambda: [bars(s) for s in (3, 5, 11)])),
    "triangle_rsi_breakout": (
        "with `oversold` 60 and `overbought` 40, buys exactly where the triangle detector marks a break up with "
        "the RSI at most `oversold`, sells where it marks a break down with the RSI at least `overbought`",
        rule("triangle_rsi_breakout", lambda m, d: {
                 "marks": series(m.triangles(d["closes"], *hlc(d), 4, 0.01, 0.001), BARS),
                 "rsi": series(m.rsi(d["closes"]), BARS)},
             lambda g, d: (g["marks"] == 1) & (g["rsi"] <= 60), lambda g, d: (g["marks"] == -1) & (g["rsi"] >= 40),
             config={"oversold": 60.0, "overbought": 40.0}, inputs=lambda: [bars(s) for s in range(6)])),
    "volume_profile_rsi": (
        "buys on every bar whose RSI is below 30 and whose close lies in a volume-profile bin above the median bin "
        "volume, sells on every bar whose RSI is above 70 and whose bin lies below the median",
        rule("volume_profile_rsi", lambda m, d: (lambda b: {"rsi": series(m.rsi(d["closes"]), BARS), "bin": b[0],
                                                            "median": np.full(BARS, b[1])})(close_bin_volumes(m, d)),
             lambda g, d: (g["bin"] > g["median"]) & (g["rsi"] < 30),
             lambda g, d: (g["bin"] < g["median"]) & (g["rsi"] > 70))),
}
