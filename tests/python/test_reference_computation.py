"""What docs/reference.md states each fundamental, blended and portfolio
strategy without a list of criteria computes, and what it says beside a
description that says otherwise, holds when the strategies are called. The
statements are read from the committed reference; the inputs are these
tests' own."""
import math
import re

import numpy as np
import pytest

import velmora
from helpers import FIGURES, asset_rows, companies
from ref_common import c_exp  # noqa: E402  (scripts/ is on the path once helpers is loaded)
from test_reference_fundamental import STRATEGIES, bars, data_of, entry, strip, walk

DAY = 86400000.0


def gives(name):
    """The computation paragraph of an entry ("Gives ...")."""
    found = re.search(r"^Gives .*$", entry(name), flags=re.M)
    assert found, name
    return found.group(0)


COMPUTED = [n for n in STRATEGIES if re.search(r"^Gives ", entry(n), flags=re.M)]
FILING_RULES = [n for n in COMPUTED if getattr(velmora, n).__text_signature__.startswith("(points, config")]


def test_every_strategy_says_what_it_computes():
    for name in STRATEGIES:
        assert re.search(r"^(Criteria|Tests|Gives)\b", entry(name), flags=re.M), name
    # The screens, rules and blends without a list of criteria (and the
    # F-score screen, stated among the factors' own notes).
    assert set(COMPUTED) == {n for n in STRATEGIES if not re.search(r"^(Criteria|Tests)\b", entry(n), flags=re.M)}
    assert len(COMPUTED) == 23


# ---------------------------------------------------------------------------
# Screens over factor values.

def factors(*values):
    return [["ACME", float(i), float(v)] for i, v in enumerate(values)]


@pytest.mark.parametrize("name, key, bound, floor", [
    ("value_strategy", "peThreshold", 15.0, True),
    ("peg_strategy", "maxPegRatio", 1.5, True),
    ("quality_strategy", "roeThreshold", 0.15, False),
    ("altman_z_score_strategy", "zScoreThreshold", 3.0, False),
])
def test_factor_screens_compare_each_value_with_the_key(name, key, bound, floor):
    text = gives(name)
    assert f"`{key}`" in text and ("above 0 and below" in text) == floor
    run = getattr(velmora, name)
    values = [bound - 1e-9, bound, bound + 1e-9, 0.0, -1e-9, -50.0, 1e-9]
    signals = run(factors(*values), {key: bound}).tolist()
    if floor:  # inside (0, bound): below the key and above 0
        assert signals == [1, 0, 0, 0, 0, 0, 1]
        assert "P/E of 0 or below" in entry(name) or "PEG of 0 or below" in entry(name)
    else:  # above the key, whatever the sign
        assert signals == [0, 0, 1, 0, 0, 0, 0]
        assert run(factors(-2.0, -0.5), {key: -1.0}).tolist() == [0, 1]
    # Only the value is read: the symbol and the date change nothing, but each must be there.
    moved = [["OTHER", -5.0 * i, v] for i, (_, _, v) in enumerate(factors(*values))]
    assert run(moved, {key: bound}).tolist() == signals
    for left_out, field in (({"value": 1.0}, "symbol"), ({"symbol": "A", "value": 1.0}, "date")):
        with pytest.raises(ValueError, match=f"^invalid factors: missing field `{field}`$"):
            run([left_out])
    assert "must be given, a record without one is refused" in entry(name)


def classic_expected(values, quartile):
    positive = sorted(v for v in values if v > 0)
    n = len(positive)
    if quartile >= 4:
        cutoff = math.inf
    elif quartile <= 1:
        cutoff = positive[min(n // min(n, 4), n - 1)]
    else:
        cutoff = positive[min(quartile * n // 4, n - 1)]
    return [1 if 0 < v <= cutoff else 0 for v in values]


@pytest.mark.parametrize("quartile", [0, 1, 2, 3, 4, 9])
@pytest.mark.parametrize("n", [1, 2, 3, 4, 5, 8, 13, 100])
def test_classic_value_cutoff(quartile, n):
    rng = np.random.default_rng(n * 10 + quartile)
    values = np.round(rng.uniform(0.5, 40.0, n), 1).tolist() + [0.0, -3.0, -0.1]
    rng.shuffle(values)
    expected = classic_expected(values, quartile)
    assert velmora.classic_value_strategy(factors(*values), {"quartile": quartile}).tolist() == expected
    moved = [[f"S{i}", -3.0 * i, v] for i, (_, _, v) in enumerate(factors(*values))]
    assert velmora.classic_value_strategy(moved, {"quartile": quartile}).tolist() == expected
    assert "floor(n / 4) at `quartile` 0 or 1" in gives("classic_value_strategy")


def test_classic_value_passes_every_value_equal_to_the_cutoff_and_more_than_a_quarter():
    run = velmora.classic_value_strategy
    assert run(factors(4.0, 1.0, 2.0, 3.0), {"quartile": 1}).tolist() == [0, 1, 1, 0]
    assert run(factors(1.0, 2.0, 2.0, 2.0, 5.0), {"quartile": 1}).tolist() == [1, 1, 1, 1, 0]
    assert int(run(factors(*range(1, 101)), {"quartile": 1}).sum()) == 26
    assert "(2 of 4, 26 of 100)" in entry("classic_value_strategy")


# ---------------------------------------------------------------------------
# Rules over each filing's figures: every stated figure fails (or counts as
# 0) when taken out, each threshold is strict on the side stated, and the
# signs the entry names pass.

REIT = dict(market_cap=1000.0, shares_outstanding=100.0, affo_per_share=1.0, dividend_yield=0.07,
            payout_ratio_ffo=0.8, dividend_growth_3y=0.02)
DIVIDEND = dict(dividends_per_share=1.0, eps=4.0, shares_outstanding=100.0, market_cap=2000.0)
SOLVENCY = dict(total_liabilities=400.0, total_assets=1000.0, operating_income=100.0, interest_expense=10.0)
MAGIC = dict(eps=2.0, market_cap=1000.0, shares_outstanding=100.0, operating_income=360.0, total_assets=1500.0,
             cash_and_equivalents=100.0, current_liabilities=200.0)

RULES = {
    "high_yield_reit_strategy": (REIT, (), [
        ({"affo_per_share": 10.0 / 15.0 - 1e-6}, None, 0), ({"affo_per_share": 10.0 / 15.0 + 1e-6}, None, 1),
        ({"affo_per_share": 0.0}, None, 0), ({"affo_per_share": -1.0}, None, 1),
        ({"shares_outstanding": -100.0}, None, 1), ({"dividend_yield": 0.06}, None, 0),
        ({"payout_ratio_ffo": 0.95}, None, 0), ({"dividend_growth_3y": 0.0}, None, 1),
        ({"dividend_growth_3y": -1e-9}, None, 0), ({}, {"minDividendGrowth": 0.5}, 1),
        ({"dividend_growth_3y": -0.01}, {"minDividendGrowth": -0.5}, 0),
    ]),
    "dividend_strategy": (DIVIDEND, (), [
        ({"dividends_per_share": 2.4}, None, 0), ({"dividends_per_share": 2.39}, None, 1),
        ({"eps": -4.0}, None, 0), ({"eps": 0.0}, None, 0), ({"market_cap": 1e9}, None, 0),
        ({"shares_outstanding": -100.0, "market_cap": -2000.0}, None, 0), ({"share_repurchases": 1e9}, None, 1),
    ]),
    "solvency_strategy": (SOLVENCY, (), [
        ({"total_liabilities": 500.0}, None, 0), ({"total_liabilities": 499.0}, None, 1),
        ({"interest_expense": 100.0 / 3.0}, None, 0), ({"interest_expense": 0.0}, None, 0),
        ({"operating_income": -100.0, "interest_expense": -10.0}, None, 1), ({"total_assets": -1000.0}, None, 1),
        ({"total_assets": 0.0}, None, 0), ({"total_debt": 1e9}, None, 1),
    ]),
    "magic_formula_strategy": (MAGIC, ("cash_and_equivalents",), [
        ({"eps": 1.0}, None, 0), ({"eps": 1.0 + 1e-9}, None, 1), ({"operating_income": 300.0}, None, 0),
        ({"shares_outstanding": -100.0}, None, 0), ({"market_cap": -1000.0}, None, 0),
        ({"operating_income": -360.0, "total_assets": 100.0, "cash_and_equivalents": 0.0,
          "current_liabilities": 1300.0}, None, 1),
        ({"total_assets": 300.0}, None, 0),
    ]),
}


@pytest.mark.parametrize("name", RULES)
def test_filing_rules_hold(name):
    base, zero, cases = RULES[name]
    run = getattr(velmora, name)
    text = gives(name)
    assert run([data_of(**base)]).tolist() == [1]
    for figure in base:
        assert f"`{figure}`" in text, figure
        without = run([strip(data_of(**base), figure)]).tolist()
        if figure in zero:
            assert f"Absent `{figure}` counts as 0" in text
            assert without == run([data_of(**dict(base, **{figure: 0.0}))]).tolist() == [1]
        else:
            assert without == [0], figure
    for change, config, expected in cases:
        assert run([data_of(**dict(base, **change))], config).tolist() == [expected], (change, config)


def test_joel_greenblatt_is_the_magic_formula_with_another_default():
    filings = companies(120, 71) + companies(80, 72, share=0.3)
    for config in ({"earningsYieldThreshold": 0.06}, {"earningsYieldThreshold": 0.02, "returnOnCapitalThreshold": 0.1},
                   {"earningsYieldThreshold": -1.0, "returnOnCapitalThreshold": -1.0}):
        got = velmora.joel_greenblatt_strategy(filings, config)
        assert got.any()
        assert got.tolist() == velmora.magic_formula_strategy(filings, config).tolist()
    defaults = {n: velmora.strategy_defaults(n)["params"]["earningsYieldThreshold"]
                for n in ("joel_greenblatt_strategy", "magic_formula_strategy")}
    assert defaults == {"joel_greenblatt_strategy": 0.06, "magic_formula_strategy": 0.1}
    assert "(0.06 against 0.1)" in gives("joel_greenblatt_strategy")


def test_multi_factor_suite_weighs_three_capped_scores():
    filings = companies(150, 73) + companies(150, 74, share=0.4)

    def score(data, w):
        def capped(a, b):
            x, y = data[FIGURES.index(a)], data[FIGURES.index(b)]
            return 0.0 if x is None or y is None or y == 0.0 else min(x / y, 1.0)
        return (w[0] * capped("net_income", "market_cap") + w[1] * capped("operating_income", "revenue")
                + w[2] * capped("net_income", "shareholders_equity"))

    for weights in ((0.4, 0.3, 0.3), (1.0, -2.0, 0.5), (0.0, 0.0, 1.0)):
        scores = np.array([score(f[4], weights) for f in filings])
        for threshold in np.quantile(scores, [0.1, 0.5, 0.9]):
            config = {"valueWeight": weights[0], "growthWeight": weights[1], "qualityWeight": weights[2],
                      "threshold": float(threshold)}
            expected = (scores > threshold).astype(int).tolist()
            assert velmora.multi_factor_suite_strategy(filings, config).tolist() == expected
    # The cap is from above only: a loss of ten times the equity counts in full.
    loss = data_of(net_income=-5000.0, market_cap=1000.0, operating_income=100.0, revenue=1000.0,
                   shareholders_equity=500.0)
    config = {"valueWeight": 0.0, "growthWeight": 0.0, "qualityWeight": 1.0}
    assert velmora.multi_factor_suite_strategy([loss], dict(config, threshold=-10.0 - 1e-9)).tolist() == [1]
    assert velmora.multi_factor_suite_strategy([loss], dict(config, threshold=-10.0)).tolist() == [0]
    assert "capped at 1 from above only" in gives("multi_factor_suite_strategy")


def signalling_filings(name):
    """Filings of these tests on which the strategy signals, with a config
    that makes it (its defaults where they do)."""
    filings = companies(200, 75) + companies(200, 76, share=0.3)
    configs = {"multi_factor_suite_strategy": {"threshold": 0.15},
               "high_yield_reit_strategy": {"priceToAffoThreshold": 1e9, "minDividendYield": 0.0,
                                            "maxAffoPayoutRatio": 10.0}}
    return filings, configs.get(name)


@pytest.mark.parametrize("name", FILING_RULES)
def test_filing_rules_name_every_figure_they_read(name):
    """A figure is named in the paragraph exactly when taking it out of
    every filing changes some filing's signal."""
    filings, config = signalling_filings(name)
    run = getattr(velmora, name)
    base = run(filings, config)
    assert base.any() and not base.all()
    same = re.match(r"Gives what `(\w+)` gives", gives(name))
    named = set(re.findall(r"`(\w+)`", gives(same.group(1) if same else name))) & set(FIGURES)
    for figure in FIGURES:
        changed = not np.array_equal(run([strip(f, figure) for f in filings], config), base)
        assert changed == (figure in named), figure


# ---------------------------------------------------------------------------
# The blended strategies against the module's own factor and indicator
# functions.

def quarterly(rng, closes, times, every=25):
    """Filings filed at a bar and priced about its close; a few with negative
    equity, a loss, or without a figure."""
    out = []
    for q, i in enumerate(range(3, len(closes), every)):
        income = 1e8 * rng.uniform(-0.05, 0.3)
        cap = abs(income) * rng.uniform(3.0, 30.0)
        shares = cap / closes[i]
        equity = abs(income) / rng.uniform(0.04, 0.4) * (-1.0 if rng.uniform() < 0.1 else 1.0)
        liabilities = abs(equity) * rng.uniform(0.1, 1.8)
        flow = abs(income) * rng.uniform(0.5, 1.8)
        data = dict(revenue=1e9, net_income=income, eps=income / shares, shares_outstanding=shares, market_cap=cap,
                    shareholders_equity=equity, total_liabilities=liabilities, total_assets=abs(equity) + liabilities,
                    operating_cash_flow=flow, capital_expenditure=flow * rng.uniform(0.0, 0.6))
        if rng.uniform() < 0.15:
            del data[rng.choice(sorted(data))]
        out.append(["ACME", float(times[i]) - 4 * DAY, float(times[i]) + float(rng.integers(0, 3)) * DAY,
                    f"Q{q % 4 + 1}", [data.get(k) for k in FIGURES]])
    return out


def blended_inputs(seed, n=600):
    rng = np.random.default_rng(seed)
    times = 1.6e12 + DAY * np.arange(n)
    closes = walk(rng, n, 0.02)
    prices = bars(rng, closes, times)
    return quarterly(rng, closes, times), prices


def as_of(points, times, fallback):
    """The value of the latest point at or before each time."""
    dates = np.array([p["date"] for p in points])
    values = np.array([p["value"] for p in points])
    out = np.full(len(times), fallback)
    for i, t in enumerate(times):
        k = np.flatnonzero(dates <= t)
        if len(k):
            out[i] = values[k[-1]]
    return out


def crossing(fast, slow):
    out = np.zeros(len(fast), dtype=bool)
    out[1:] = (fast[1:] > slow[1:]) & (slow[:-1] >= fast[:-1])
    return out


def factor(name, points, prices=None):
    got = getattr(velmora, name)(points, prices) if prices is not None else getattr(velmora, name)(points)
    return list(got)


def expected_blended(name, points, prices, c):
    times = np.array([b[0] for b in prices])
    closes = np.array([b[4] for b in prices])
    idx = np.arange(len(prices))
    low = np.inf
    pe = as_of(factor("price_to_earnings", points, prices), times, low)
    if name == "qarp_strategy":
        p = c["donchianPeriod"]
        breakout = np.array([i >= p and closes[i] > closes[i - p:i].max() for i in idx])
        roe = as_of(factor("return_on_equity", points), times, 0.0)
        de = as_of(factor("debt_to_equity", points), times, low)
        return breakout & (roe > c["roeThreshold"]) & (de < c["deThreshold"]) & (pe < c["peThreshold"])
    if name == "composite_value_momentum_strategy":
        rsi = velmora.rsi(closes, {"period": c["rsiPeriod"]})
        fast, slow = velmora.sma(closes, c["maFastPeriod"]), velmora.sma(closes, c["maSlowPeriod"])
        return (idx >= c["maSlowPeriod"]) & (rsi > c["rsiThreshold"]) & crossing(fast, slow) & (pe < c["peThreshold"])
    if name == "velmora_value_momentum_strategy":
        sma = velmora.sma(closes, c["smaPeriod"])
        return (idx >= c["smaPeriod"]) & (closes > sma) & (pe < c["peThreshold"])
    if name == "growth_quality_strategy":
        growth = as_of(factor("eps_growth_qo_q", points), times, 0.0)
        roe = as_of(factor("return_on_equity", points), times, 0.0)
        rsi = velmora.rsi(closes, {"period": c["rsiPeriod"]})
        return (growth > c["minEpsGrowth"]) & (roe > c["minRoe"]) & (rsi > c["minRsi"])
    assert name == "value_momentum_pattern_strategy"
    o, h, lo = (np.array([b[k] for b in prices]) for k in (1, 2, 3))
    marked = np.flatnonzero(velmora.head_and_shoulders(o, h, lo, closes, c["patternMinDistance"],
                                                       c["patternTolerance"], 0.005) == 1.0)
    # The breakouts, at the bars their swing points are known: one per
    # breakout the function marks, at or after its mark.
    keys = {"patternMinDistance": c["patternMinDistance"], "patternTolerance": c["patternTolerance"]}
    taken = np.flatnonzero(velmora.value_momentum_pattern_strategy(points, prices, dict(keys, pfcfThreshold=1e300)))
    assert len(taken) == len(marked) and (taken >= marked).all() and (taken[:-1] < marked[1:]).all()
    pfcf = as_of(factor("price_to_free_cash_flow", points), times, low)
    return np.isin(idx, taken) & (pfcf < c["pfcfThreshold"])


BLENDED = {
    "qarp_strategy": [{}, {"roeThreshold": 0.05, "deThreshold": 1.5, "peThreshold": 30.0, "donchianPeriod": 10},
                      {"roeThreshold": -0.5, "deThreshold": 5.0, "peThreshold": 60.0, "donchianPeriod": 3}],
    "composite_value_momentum_strategy": [{}, {"peThreshold": 40.0, "rsiThreshold": 40.0, "maFastPeriod": 5,
                                               "maSlowPeriod": 12, "rsiPeriod": 7}],
    "velmora_value_momentum_strategy": [{}, {"peThreshold": 12.0, "smaPeriod": 5}],
    "growth_quality_strategy": [{}, {"minEpsGrowth": -0.5, "minRoe": -0.5, "minRsi": 30.0, "rsiPeriod": 5}],
    "value_momentum_pattern_strategy": [{}, {"pfcfThreshold": 40.0, "patternMinDistance": 3,
                                             "patternTolerance": 0.05}],
}


@pytest.mark.parametrize("name", BLENDED)
def test_blended_strategies_combine_the_ratios_known_at_each_bar(name):
    defaults = velmora.strategy_defaults(name)["params"]
    signalled = False
    for seed in (81, 82, 83, 84):
        points, prices = blended_inputs(seed)
        for config in BLENDED[name]:
            c = dict(defaults, **config)
            got = getattr(velmora, name)(points, prices, config or None)
            assert got.tolist() == expected_blended(name, points, prices, c).astype(int).tolist(), (seed, config)
            signalled |= bool(got.any())
    assert signalled
    assert "latest point (by `filing_date`) at or before the bar's `time`" in gives(name)


def test_blended_strategies_do_not_test_the_sign_of_equity():
    """A loss over negative equity passes the return on equity, and negative
    equity the debt to equity."""
    n = 60
    closes = np.r_[np.full(30, 100.0), np.linspace(101.0, 130.0, 30)]
    prices = [[DAY * i, c, c + 0.5, c - 0.5, c, 1.0] for i, c in enumerate(closes)]
    loss = data_of(net_income=-200.0, shareholders_equity=-1000.0, total_liabilities=500.0, eps=10.0)
    points = [loss[:1] + [0.0, 0.0] + loss[3:]]
    got = velmora.qarp_strategy(points, prices, {"donchianPeriod": 5})
    assert got[30:].all() and not got[:30].any()
    assert not velmora.qarp_strategy([strip(points[0], "shareholders_equity")], prices, {"donchianPeriod": 5}).any()
    quality = velmora.growth_quality_strategy(points, prices, {"minEpsGrowth": -1.0, "minRsi": 0.0})
    assert quality[30:].all() and len(quality) == n
    for name in ("qarp_strategy", "growth_quality_strategy"):
        assert "a loss over negative equity" in gives(name)


def test_blended_strategies_before_the_first_filing():
    """Before any point the return on equity and the EPS growth count as 0;
    the ratios tested below a key fail."""
    n = 80
    closes = 100.0 + np.sin(np.arange(n) / 3.0) * 5.0 + np.arange(n) * 0.3
    prices = [[DAY * i, c, c + 0.5, c - 0.5, c, 1.0] for i, c in enumerate(closes)]
    late = data_of(eps=1.0, net_income=1.0, shareholders_equity=1.0, total_liabilities=0.1, market_cap=1.0,
                   operating_cash_flow=1.0)
    points = [late[:1] + [DAY * 1000, DAY * 1000] + late[3:]]
    loose = {"minEpsGrowth": -1e-9, "minRoe": -1e-9, "minRsi": -1.0}
    rsi = velmora.rsi(closes, {"period": 14})
    assert velmora.growth_quality_strategy(points, prices, loose).tolist() == (rsi > -1.0).astype(int).tolist()
    assert not velmora.growth_quality_strategy(points, prices, dict(loose, minRoe=0.0)).any()
    assert int(np.isnan(rsi).sum()) == 13
    assert "before bar `rsiPeriod` - 1" in gives("growth_quality_strategy")
    # Filings that never give a return on equity (no `net_income`): it counts
    # as 0, and the debt to equity and P/E they give decide.
    early = [late[:1] + [0.0, 0.0] + late[3:]]
    early = [strip(early[0], "net_income")]
    breakouts = np.array([i >= 5 and closes[i] > closes[i - 5:i].max() for i in range(n)])
    assert breakouts.any()
    config = {"donchianPeriod": 5, "deThreshold": 1.0, "peThreshold": 1e300}
    assert velmora.qarp_strategy(early, prices, dict(config, roeThreshold=-1e-9)).tolist() == \
        breakouts.astype(int).tolist()
    assert not velmora.qarp_strategy(early, prices, dict(config, roeThreshold=0.0)).any()
    for name, config in (("qarp_strategy", {"roeThreshold": -1.0, "deThreshold": 1e300, "peThreshold": 1e300}),
                         ("velmora_value_momentum_strategy", {"peThreshold": 1e300, "smaPeriod": 3}),
                         ("composite_value_momentum_strategy", {"peThreshold": 1e300, "rsiThreshold": -1.0})):
        assert not getattr(velmora, name)(points, prices, config).any(), name
        assert "Before the first point the" in gives(name)


# ---------------------------------------------------------------------------
# Alternative data.

def odds_records(rng, times, markets=("m",)):
    out = []
    for m in markets:
        p = 1.0 / (1.0 + c_exp(-np.cumsum(rng.normal(0.0, 0.2, len(times)))))
        out += [{"market_id": m, "time": float(t), "price": float(v), "volume": 1.0} for t, v in zip(times, p)]
    return out


def test_alternative_data_pairs_the_two_momentum_series_by_position():
    rng = np.random.default_rng(91)
    flows = [{"time": float(i * DAY), "metric": "exchangeNetflow", "value": float(v)}
             for i, v in enumerate(np.cumsum(rng.normal(0.0, 1.0, 300)) + 50.0)]
    odds = odds_records(rng, DAY * np.arange(0, 450, 2) + 0.5)
    signalled = False
    for config in ({}, {"exchangePeriod": 3, "exchangeThreshold": 0.0, "oddsPeriod": 5, "oddsThreshold": -0.01}):
        c = dict(velmora.strategy_defaults("alternative_data_strategy")["params"], **config)
        flow = [p["value"] for p in velmora.exchange_flow_momentum(flows, c["exchangePeriod"])]
        odd = [p["value"] for p in velmora.odds_momentum(odds, c["oddsPeriod"])]
        assert len(flow) != len(odd)
        expected = [int(f > c["exchangeThreshold"] and o > c["oddsThreshold"]) for f, o in zip(flow, odd)]
        expected += [0] * (max(len(flow), len(odd)) - len(expected))
        got = velmora.alternative_data_strategy(flows, odds, config or None).tolist()
        assert got == expected
        signalled |= any(got)
    assert signalled
    assert "paired by position, not by date" in gives("alternative_data_strategy")


def daily(seed, n, step):
    """(rng, bar times, closes, bars) of a random walk of n daily bars."""
    rng = np.random.default_rng(seed)
    times = DAY * np.arange(n)
    closes = walk(rng, n, step)
    return rng, times, closes, bars(rng, closes, times)


def test_event_driven_reads_the_highest_odds_so_far_of_every_market():
    n = 300
    rng, times, closes, prices = daily(92, n, 0.02)
    odds = odds_records(rng, times[::3] + 1.0, markets=("a", "b"))
    for config in ({}, {"oddsThreshold": 0.5, "smaPeriod": 7}):
        c = dict(velmora.strategy_defaults("event_driven_strategy")["params"], **config)
        highest = np.array([max([r["price"] for r in odds if r["time"] <= t], default=0.0) for t in times])
        sma = velmora.sma(closes, c["smaPeriod"])
        expected = (np.arange(n) >= c["smaPeriod"]) & (closes > sma) & (highest > c["oddsThreshold"])
        got = velmora.event_driven_strategy(odds, prices, config or None)
        assert got.tolist() == expected.astype(int).tolist() and got.any()
    # Before the first record the odds are 0: they pass a negative threshold.
    late = [{"market_id": "a", "time": float(times[-1] + DAY), "price": 0.99, "volume": 1.0}]
    above = (np.arange(n) >= 20) & (closes > velmora.sma(closes, 20))
    assert velmora.event_driven_strategy(late, prices, {"oddsThreshold": -1e-9}).tolist() == above.astype(int).tolist()
    assert not velmora.event_driven_strategy(late, prices, {"oddsThreshold": 0.0}).any()
    assert "highest `price`" in gives("event_driven_strategy")
    assert "highest odds recorded so far, not the latest" in entry("event_driven_strategy")


def test_on_chain_confirmation_reads_the_latest_netflow_record():
    n = 400
    rng, times, closes, prices = daily(93, n, 0.03)
    flow = np.cumsum(rng.normal(0.0, 0.5, n // 2))
    records = [{"time": float(t), "metric": "exchangeNetflow", "value": float(v)} for t, v in zip(times[::2] + 5, flow)]
    records += [{"time": float(t), "metric": "other", "value": 1e9} for t in times[1::2]]
    for config in ({}, {"fastEma": 4, "slowEma": 9, "netflowThreshold": -0.5}):
        c = dict(velmora.strategy_defaults("on_chain_confirmation_strategy")["params"], **config)
        latest = as_of([{"date": r["time"], "value": r["value"]} for r in records if r["metric"] == "exchangeNetflow"],
                       times, 0.0)
        fast, slow = velmora.ema(closes, c["fastEma"]), velmora.ema(closes, c["slowEma"])
        expected = (np.arange(n) >= c["slowEma"]) & crossing(fast, slow) & (latest < -c["netflowThreshold"])
        got = velmora.on_chain_confirmation_strategy(records, prices, config or None)
        assert got.tolist() == expected.astype(int).tolist() and got.any()
    # Before the first record the net flow is 0: it passes a negative threshold.
    late = [{"time": float(times[-1] + DAY), "metric": "exchangeNetflow", "value": -5.0}]
    fast, slow = velmora.ema(closes, 12), velmora.ema(closes, 26)
    crossings = (np.arange(n) >= 26) & crossing(fast, slow)
    assert velmora.on_chain_confirmation_strategy(late, prices, {"netflowThreshold": -0.1}).tolist() == \
        crossings.astype(int).tolist()
    assert not velmora.on_chain_confirmation_strategy(late, prices).any()
    assert "Records of other metrics are not read" in gives("on_chain_confirmation_strategy")


# ---------------------------------------------------------------------------
# Portfolio weights.

def z(values):
    v = np.asarray(values, dtype=float)
    finite = np.isfinite(v)
    out = np.zeros(len(v))
    if finite.sum() < 2 or np.std(v[finite]) == 0.0:
        return out
    out[finite] = (v[finite] - v[finite].mean()) / v[finite].std(ddof=1)
    return out


@pytest.mark.parametrize("n, config", [
    (30, {}), (30, {"topPercentile": 0.5, "valueWeight": 2.0, "momentumWeight": -1.0}),
    (7, {"topPercentile": 0.01}), (5, {"topPercentile": 3.0}), (12, {"qualityWeight": 0.0, "rebalanceInterval": 1}),
])
def test_multi_factor_weights_the_highest_scores_equally(n, config):
    rng = np.random.default_rng(n)
    lists = [rng.normal(0.0, 2.0, n) for _ in range(3)]
    if n == 12:
        lists[1][:] = 3.0  # no spread: every z of the list is 0
    rows = [[[f"A{i}", 0.0, float(v)] for i, v in enumerate(vals)] for vals in lists]
    c = dict(velmora.strategy_defaults("multi_factor_strategy")["params"], **config)
    score = c["valueWeight"] * z(lists[0]) + c["qualityWeight"] * z(lists[1]) + c["momentumWeight"] * z(lists[2])
    k = max(1, math.floor(c["topPercentile"] * n))
    expected = np.zeros(n)
    expected[np.argsort(-score, kind="stable")[:k]] = 1.0 / k
    closes = [[float(i), 1.0, 1.0, 1.0, float(v), 1.0] for i, v in enumerate(rng.uniform(1, 100, n))]
    got = velmora.multi_factor_strategy(*rows, closes, config or None)
    np.testing.assert_allclose(got, expected, rtol=0, atol=1e-12)
    other = [[b[0] + 7.0, 5.0, 9.0, 1.0, 3.0, 0.0] for b in closes]
    assert velmora.multi_factor_strategy(*rows, other, config or None).tolist() == got.tolist()
    if k > n:
        assert math.isclose(got.sum(), n / k)
    assert "weights sum to n / k" in gives("multi_factor_strategy")


def test_risk_parity_weighs_rows_by_inverse_volatility():
    rows = asset_rows(94, rows=5, n=200)
    rows.append([50.0] * 200)  # no volatility
    rows.append([0.0] * 150 + rows[1][150:])  # a return over a close of 0 is skipped
    for config in ({"volatilityPeriod": 60}, {"volatilityPeriod": 29, "riskTarget": 0.9}):
        p = config["volatilityPeriod"]
        vols = []
        for row in rows:
            r = np.asarray(row)
            prev, last = r[-p - 1:-1], r[-p:]
            vols.append(np.std((last - prev)[prev != 0.0] / prev[prev != 0.0]))
        inverse = np.array([1.0 / v if v > 0 else 0.0 for v in vols])
        got = velmora.risk_parity_strategy(rows, config)
        np.testing.assert_allclose(got, inverse / inverse.sum(), rtol=1e-12, atol=0)
    assert velmora.risk_parity_strategy([r[:5] for r in rows], {"volatilityPeriod": 5}).tolist() == [0.0] * 7
    assert "`riskTarget` is not read" in gives("risk_parity_strategy")


@pytest.mark.parametrize("rows, period, expected", [
    ([[100.0, 110.0, 120.0], [100.0, 100.0, 130.0], [10.0, 11.0, 12.9]], 2, [0.0, 1.0, 0.0]),
    ([[100.0, 90.0, 150.0], [100.0, 50.0, 150.0]], 2, [1.0, 0.0]),  # equal returns: the first
    ([[100.0, 120.0, 90.0], [100.0, 80.0, 100.0]], 2, [0.0, 0.0]),  # none above 0
    ([[1.0, 5.0], [100.0, 101.0]], 2, [0.0, 0.0]),  # rows no longer than the period
    ([[0.0, 5.0, 9.0], [100.0, 100.0, 101.0]], 2, [0.0, 1.0]),  # a first close of 0: no return
])
def test_dual_momentum_picks_the_best_positive_return(rows, period, expected):
    for rate in (0.02, 0.5, -0.5):
        got = velmora.dual_momentum_strategy(rows, {"momentumPeriod": period, "riskFreeRate": rate})
        assert got.tolist() == expected
    assert "The hurdle is 0 whatever `riskFreeRate` is" in gives("dual_momentum_strategy")


@pytest.mark.parametrize("rows", [
    [[100.0, 90.0, 150.0], [100.0, 50.0, 150.0], [100.0, 120.0, 150.0]],  # three rows tie
    [[100.0, 100.0, 101.0], [10.0, 20.0, 30.0], [50.0, 80.0, 150.0], [5.0, 1.0, 15.0]],  # the last two tie
])
def test_dual_momentum_tie_rule_is_the_stated_one(rows):
    # Which of the rows with the greatest return the text says gets the
    # weight: the call must pick that one, and no other row of the tie.
    said = re.search(r"the (first|last) such row among equal returns", gives("dual_momentum_strategy"))
    assert said, "the entry states no tie rule"
    returns = [(r[-1] - r[-3]) / r[-3] for r in rows]
    tied = [i for i, r in enumerate(returns) if r == max(returns)]
    assert len(tied) > 1
    chosen = tied[0] if said.group(1) == "first" else tied[-1]
    got = velmora.dual_momentum_strategy(rows, {"momentumPeriod": 2}).tolist()
    assert got == [1.0 if i == chosen else 0.0 for i in range(len(rows))]


# ---------------------------------------------------------------------------
# Descriptions that say other than the function does.

NOT_MEASURED_NOTE = re.compile(r"^The description's \"(.+)\" is not measured: each filing is judged on its own "
                               r"figures( and its bar's close)?, with no earlier filing", flags=re.M)
ANNOTATED = [n for n in STRATEGIES if NOT_MEASURED_NOTE.search(entry(n))]


def test_not_measured_claims_quote_the_description():
    assert len(ANNOTATED) == 23
    for name in ANNOTATED:
        assert NOT_MEASURED_NOTE.search(entry(name)).group(1) in velmora.strategy_metadata(name)["description"]


@pytest.mark.parametrize("name", ANNOTATED)
def test_each_filing_is_judged_on_its_own(name):
    """The signal of each filing is that of the filing run alone (with its
    own close, for a strategy that pairs filings with bars)."""
    filings = companies(60, 95) + companies(60, 96, share=0.4)
    rng = np.random.default_rng(97)
    rng.shuffle(filings)
    run = getattr(velmora, name)
    paired = "prices" in run.__text_signature__
    closes = [[float(i), c, c, c, c, 1.0] for i, c in enumerate(rng.uniform(1.0, 50.0, len(filings)).tolist())]
    configs = [None, {"minCriteriaMet": 1}] if "minCriteriaMet" in velmora.strategy_defaults(name)["params"] else [None]
    for config in configs:
        whole = run(filings, closes, config) if paired else run(filings, config)
        alone = [int((run([f], [b], config) if paired else run([f], config))[0]) for f, b in zip(filings, closes)]
        assert whole.tolist() == alone and 0 < sum(alone) < len(alone)


@pytest.mark.parametrize("name, text", [
    ("value_strategy", "a P/E of 0 or below is below every positive threshold and gives 0"),
    ("peg_strategy", "a PEG of 0 or below gives 0"),
    ("solvency_strategy", "`total_debt` is not read"),
    ("dividend_strategy", "`share_repurchases` is not read"),
    ("multi_factor_suite_strategy", "is the operating margin G of one filing"),
])
def test_description_notes_are_in_their_entries(name, text):
    """Each is proven above: the floor by the factor screens, the figures not
    read by taking each figure out, the score by its formula."""
    assert text in entry(name)
    quoted = re.search(r"The description's \"([^\"]+)\"", entry(name)).group(1)
    assert quoted in velmora.strategy_metadata(name)["description"]


# The numbers the blended strategies' descriptions give are their defaults,
# compared the way the text says (the comparisons are held above, against
# the module's factor and indicator functions).
DESCRIBED_DEFAULTS = [
    ("qarp_strategy", "ROE>15%, D/E<1.0, PE<20", {"roeThreshold": 0.15, "deThreshold": 1.0, "peThreshold": 20.0}),
    ("composite_value_momentum_strategy", "PE<20, RSI>50, and SMA crossover(10/30)",
     {"peThreshold": 20.0, "rsiThreshold": 50.0, "maFastPeriod": 10, "maSlowPeriod": 30}),
    ("velmora_value_momentum_strategy", "PE<20 threshold with price above SMA(50)", {"peThreshold": 20.0,
                                                                                     "smaPeriod": 50}),
    ("growth_quality_strategy", "EPS growth QoQ>10%, ROE>15%, and RSI>50",
     {"minEpsGrowth": 0.1, "minRoe": 0.15, "minRsi": 50.0}),
    ("value_momentum_pattern_strategy", "P/FCF<15", {"pfcfThreshold": 15.0}),
    ("multi_factor_value_strategy", "P/FCF<15, PE<15, PB<1.5", {"pfcfThreshold": 15.0, "peThreshold": 15.0,
                                                                "pbThreshold": 1.5}),
    ("event_driven_strategy", "odds>0.7 and price is above SMA(20)", {"oddsThreshold": 0.7, "smaPeriod": 20}),
    ("on_chain_confirmation_strategy", "EMA(12/26) crossover", {"fastEma": 12, "slowEma": 26}),
    ("piotroski_strategy", "F-Score >= 7", {"fScoreThreshold": 7}),
]


@pytest.mark.parametrize("name, claim, defaults", DESCRIBED_DEFAULTS)
def test_described_numbers_are_the_defaults(name, claim, defaults):
    assert claim in velmora.strategy_metadata(name)["description"]
    params = velmora.strategy_defaults(name)["params"]
    assert {k: params[k] for k in defaults} == defaults


def test_piotroski_buys_at_the_threshold_itself():
    assert velmora.piotroski_strategy(factors(6.999, 7.0, 7.5, 9.0)).tolist() == [0, 1, 1, 1]


def test_multi_factor_value_takes_required_factors_beyond_one_to_three():
    points, prices = blended_inputs(85)
    run = velmora.multi_factor_value_strategy
    highs, lows, closes = (np.array([b[k] for b in prices]) for k in (2, 3, 4))
    up = (velmora.super_trend(highs, lows, closes)["direction"] > 0) & (np.arange(len(prices)) >= 14)
    assert up.any() and not up.all()
    assert run(points, prices, {"requiredFactors": 0}).tolist() == up.astype(int).tolist()
    loose = {"pfcfThreshold": 1e300, "peThreshold": 1e300, "pbThreshold": 1e300}
    assert run(points, prices, dict(loose, requiredFactors=3)).any()
    for required in (4, 100):
        assert not run(points, prices, dict(loose, requiredFactors=required)).any()
    assert "requiredFactors:1-3" in velmora.strategy_metadata("multi_factor_value_strategy")["description"]
    assert "at 0 every bar from `superTrendPeriod` on" in entry("multi_factor_value_strategy")


@pytest.mark.parametrize("name", BLENDED)
def test_blended_strategies_name_every_figure_they_read(name):
    """A figure the filings carry is named in the paragraph exactly when
    taking it out of every filing changes some bar's signal."""
    run = getattr(velmora, name)
    named = set(re.findall(r"`(\w+)`", gives(name))) & set(FIGURES)
    changing = set()
    for seed in (81, 82, 83):
        points, prices = blended_inputs(seed)
        for config in BLENDED[name]:
            base = run(points, prices, config or None)
            if not base.any():
                continue
            for figure in FIGURES:
                if not np.array_equal(run([strip(p, figure) for p in points], prices, config or None), base):
                    changing.add(figure)
    carried = {f for f in FIGURES if any(p[4][FIGURES.index(f)] is not None for p in blended_inputs(81)[0])}
    assert changing == named & carried, (changing, named)
