"""Fundamental, blended and portfolio strategies: the criteria of each
checklist (what the others compute is kept in ref_computation) and what each
config key changes (used by gen_reference.py).

    key_changes(module, name) -> {config key: text} | None
    criteria_lines(module, name) -> [markdown line]

What a key changes is found by calling the strategy on inputs where it gives
signals (or, for a portfolio strategy, nonzero weights): generated inputs
(`probe_inputs`; several seeds where signals follow bars), each run at the
defaults; a key changes the signals when some other value of it
(`other_values`), given alone, changes the result of some such run. A key
that changes nothing at the defaults is tried again beside each value of
every integer or boolean key (a count or a mode), and is said to change the
signals only when such a key has one of the values where it did. A strategy
no input made signal is said to be so, and nothing is concluded of its
keys.

The probe's filings have every sign: a few of each figure are negative or
absent. A key of a strategy over filings is measured again on filings whose
sizes (SIZES: revenue, total assets, market cap, enterprise value) are all
above 0, the other figures as before (`positive_sizes`); where that gives
another answer, the cell says both, and where a key that changes the signals
at the defaults changes nothing there, it names the sizes that, 0 or below in
some filings, make it act again. Where every value of a number key that acts
(at the defaults, or beside a value of a count) is 0 or below while its default
is 0 or above, the cell says so: such a threshold acts only on ratios of 0 or below.

The criteria of the checklists are kept here (CHECKLISTS), each with the
figures it reads and what the absence of each does;
tests/python/test_reference_fundamental.py holds them against the module.
"""
import functools

import numpy as np

import ref_computation
from ref_common import c_exp, c_pow

DAY = 86400000.0

# Every figure a filing's `data` may carry, in the order of its array form.
FIGURES = ("revenue cost_of_revenue gross_profit net_income eps total_assets current_assets current_liabilities "
           "total_liabilities total_debt shareholders_equity retained_earnings operating_income cost_and_expenses "
           "research_and_development_expenses operating_cash_flow capital_expenditure interest_expense "
           "shares_outstanding common_stock market_cap enterprise_value ebitda dividends_per_share dividends_paid "
           "share_repurchases cash_and_equivalents property_plant_equipment analyst_target_price rating "
           "asset_turnover dcf ffo_per_share affo_per_share payout_ratio_ffo forward_annual_dividend_rate "
           "dividend_yield dividend_growth_3y dividend_growth_5y").split()


# ---------------------------------------------------------------------------
# Inputs.

def company_figures(rng, price=None):
    """The figures of one filing of a company, in proportions a company may
    file, spread widely enough to pass and fail every criterion: revenue of
    10 thousand to 10 billion, the other figures scaled from it. `price`,
    when given, is the share price the market cap is set from."""
    r = 10.0 ** rng.uniform(4.0, 10.0)
    assets = r * 10.0 ** rng.uniform(-0.7, 0.7)
    liabilities = assets * rng.uniform(0.05, 1.2)
    shares = 10.0 ** rng.uniform(4.0, 9.0)
    net_income = r * rng.uniform(-0.3, 0.5)
    market_cap = r * 10.0 ** rng.uniform(-1.0, 1.5) if price is None else price * shares
    per_share = market_cap / shares
    d = {
        "revenue": r, "cost_of_revenue": r * rng.uniform(0.0, 1.2), "gross_profit": r * rng.uniform(-0.1, 0.9),
        "net_income": net_income, "eps": net_income / shares, "total_assets": assets,
        "current_assets": assets * rng.uniform(0.05, 0.9), "current_liabilities": assets * rng.uniform(0.02, 0.6),
        "total_liabilities": liabilities, "total_debt": liabilities * rng.uniform(0.0, 1.0),
        "shareholders_equity": assets * rng.uniform(-0.2, 1.0), "retained_earnings": assets * rng.uniform(-0.5, 0.5),
        "operating_income": r * rng.uniform(-0.3, 0.6), "cost_and_expenses": r * rng.uniform(0.2, 2.5),
        "research_and_development_expenses": r * rng.uniform(0.0, 0.3),
        "operating_cash_flow": r * rng.uniform(-0.2, 0.6), "capital_expenditure": r * rng.uniform(-0.02, 0.4),
        "interest_expense": r * 10.0 ** rng.uniform(-4.0, -0.5), "shares_outstanding": shares,
        "common_stock": shares * rng.uniform(0.1, 2.0), "market_cap": market_cap,
        "enterprise_value": market_cap * rng.uniform(0.3, 2.5), "ebitda": r * rng.uniform(-0.2, 0.8),
        "dividends_per_share": per_share * rng.uniform(-0.01, 0.1), "dividends_paid": r * rng.uniform(-0.02, 0.3),
        "share_repurchases": r * rng.uniform(0.0, 0.1), "cash_and_equivalents": assets * rng.uniform(0.0, 0.5),
        "property_plant_equipment": assets * rng.uniform(0.0, 0.6),
        "analyst_target_price": per_share * rng.uniform(0.5, 2.0), "rating": rng.uniform(-1.0, 5.0),
        "asset_turnover": 10.0 ** rng.uniform(-1.0, 1.0), "dcf": per_share * rng.uniform(0.3, 2.5),
        "ffo_per_share": per_share * rng.uniform(0.01, 0.2), "affo_per_share": per_share * 10.0 ** rng.uniform(-2.0, 0.0),
        "payout_ratio_ffo": rng.uniform(0.3, 1.3), "forward_annual_dividend_rate": per_share * rng.uniform(0.0, 0.1),
        "dividend_yield": rng.uniform(0.0, 0.12), "dividend_growth_3y": rng.uniform(-0.1, 0.2),
        "dividend_growth_5y": rng.uniform(-0.1, 0.2),
    }
    # A few figures with the other sign, and a few left out.
    for k in list(d):
        u = rng.uniform()
        if u < 0.04:
            d[k] = -d[k]
        elif u < 0.08:
            del d[k]
    return d


def blended_figures(rng, price):
    """The figures of a filing for the strategies that test ratios as of a
    bar: earnings, equity, debt and cash flow about the multiples they are
    held against (P/E of 4 to 40, say), the market cap from `price`."""
    net_income = 1e8 * rng.uniform(-0.05, 0.25)
    market_cap = abs(net_income) * rng.uniform(4.0, 40.0)
    shares = market_cap / price
    equity = abs(net_income) / rng.uniform(0.05, 0.4)
    liabilities = equity * rng.uniform(0.2, 1.6)
    ocf = abs(net_income) * rng.uniform(0.6, 1.6)
    return {"revenue": 1e9, "net_income": net_income, "eps": net_income / shares, "shares_outstanding": shares,
            "market_cap": market_cap, "shareholders_equity": equity, "total_liabilities": liabilities,
            "total_debt": liabilities * rng.uniform(0.3, 1.0), "total_assets": equity + liabilities,
            "operating_cash_flow": ocf, "capital_expenditure": ocf * rng.uniform(0.0, 0.6),
            "operating_income": net_income * 1.3}


def as_array(point):
    """A filing in the array form a call reads (faster to read than a dict)."""
    return [point["symbol"], point["date"], point["filing_date"], point["period"],
            [point["data"].get(k) for k in FIGURES]]


def random_walk(rng, n, start=100.0, step=0.015, drift=0.0):
    """n closes of a geometric random walk."""
    return start * c_exp(np.cumsum(rng.normal(drift, step, n)))


def bars_of(rng, closes, times):
    """Bars (array form: time, open, high, low, close, volume) around the closes."""
    closes = np.asarray(closes, dtype=float)
    opens = np.concatenate([closes[:1], closes[:-1]])
    spread = np.abs(closes) * rng.uniform(0.002, 0.02, len(closes))
    highs = np.maximum(opens, closes) + spread
    lows = np.minimum(opens, closes) - spread
    volumes = rng.uniform(1e3, 1e4, len(closes))
    return [list(row) for row in zip(np.asarray(times, dtype=float).tolist(), opens.tolist(), highs.tolist(),
                                     lows.tolist(), closes.tolist(), volumes.tolist())]


FILINGS = 300
BARS = 500


def probe_inputs(module, name, seed):
    """{parameter name: value} for one call of the strategy, from `seed`
    (the same for every strategy of the same parameters)."""
    params = tuple(p for p in _parameters(module, name) if p != "config")
    return _inputs(params, _pairs_by_position(name), seed)


@functools.lru_cache(maxsize=None)
def _inputs(params, paired, seed):
    rng = np.random.default_rng(seed)
    out = {}
    times = DAY * np.arange(BARS) + 1.6e12
    if "points" in params and "prices" in params and paired:
        # A close per filing, the filing's figures priced about it.
        closes = c_pow(10.0, rng.uniform(0.0, 3.0, FILINGS))
        out["points"] = [as_array(filing(i, company_figures(rng, price=c))) for i, c in enumerate(closes.tolist())]
        out["prices"] = bars_of(rng, closes, DAY * np.arange(FILINGS))
    elif "points" in params and "prices" in params:
        # Quarterly filings of one company across the bars, priced at the
        # close of their filing date.
        closes = random_walk(rng, BARS, step=0.02)
        out["points"] = [as_array(filing(q, blended_figures(rng, float(closes[i])), date=float(times[i]) - 7 * DAY,
                                         filed=float(times[i])))
                         for q, i in enumerate(range(0, BARS, 21))]
        out["prices"] = bars_of(rng, closes, times)
    elif "points" in params:
        out["points"] = [as_array(filing(i, company_figures(rng))) for i in range(FILINGS)]
    if "factors" in params:
        values = np.concatenate([rng.uniform(-5.0, 25.0, 150), rng.integers(0, 10, 50).astype(float),
                                 rng.uniform(0.0, 0.5, 100)])
        rng.shuffle(values)
        out["factors"] = [["AAA", float(i), float(v)] for i, v in enumerate(values.tolist())]
    if "value_factors" in params:
        n = 40
        for key in ("value_factors", "quality_factors", "momentum_factors"):
            out[key] = [[f"S{i}", 0.0, float(v)] for i, v in enumerate(rng.normal(0.0, 1.0, n).tolist())]
        out["prices"] = bars_of(rng, random_walk(rng, n), DAY * np.arange(n))
    if "prices" in params and "prices" not in out:
        out["prices"] = bars_of(rng, random_walk(rng, BARS, step=0.02), times)
    if "closes" in params:
        out["closes"] = [random_walk(rng, BARS, step=rng.uniform(0.005, 0.04), drift=rng.uniform(-0.002, 0.002)).tolist()
                         for _ in range(6)]
    if "on_chain_data" in params:
        flows = np.cumsum(rng.normal(0.0, 1.0, BARS)) + rng.normal(0.0, 3.0, BARS)
        out["on_chain_data"] = [[t, "exchangeNetflow", v] for t, v in zip(times.tolist(), flows.tolist())]
    if "prediction_data" in params:
        odds = 1.0 / (1.0 + c_exp(-np.cumsum(rng.normal(0.0, 0.15, BARS))))
        out["prediction_data"] = [[t, "m", p, 1.0] for t, p in zip(times.tolist(), odds.tolist())]
    return out


def filing(i, data, date=None, filed=None):
    date = 1000.0 * i if date is None else date
    return {"symbol": "AAA", "date": date, "filing_date": date + 7.0 if filed is None else filed,
            "period": f"Q{i % 4 + 1}", "data": data}


# The strategies that read filing i with the bar at position i of `prices`.
BY_POSITION = ("intrinsic_value_multi_metric_strategy", "margin_of_safety_target_price_strategy")


def _pairs_by_position(name):
    return name in BY_POSITION


# Their `minCriteriaMet` is declared with "0: every filing gives 1": a filing
# without a bar at its position gives 0 whatever the count, 0 included.
PRICED_MEANINGS = {(name, "minCriteriaMet"): "the declared text; at 0 too a filing without a bar at its position "
                                             "in `prices` gives 0" for name in BY_POSITION}


def _parameters(module, name):
    text = getattr(getattr(module, name), "__text_signature__", None) or "()"
    return [p.split("=")[0].strip() for p in text.strip()[1:-1].split(",") if p.strip()]


# ---------------------------------------------------------------------------
# What each key changes.

def _fields(module, name, inputs):
    """[(key, default, kind)] of the strategy's config keys, in table order;
    the kind is "bool", "int", "float" or "list". A whole-number default is
    published as an integer whatever the key reads: a key that takes 0.5
    reads numbers."""
    out = []
    for key, default in module.strategy_defaults(name)["params"].items():
        if isinstance(default, bool):
            kind = "bool"
        elif isinstance(default, int):
            kind = "float" if _run(module, name, inputs, {key: 0.5}) is not None else "int"
            default = float(default) if kind == "float" else default
        elif isinstance(default, float):
            kind = "float"
        else:
            kind = "list"
        out.append((key, default, kind))
    return out


def other_values(default, kind):
    """Values to give a key besides its default: near it, far from it and of
    every sign and scale the figures have (a call that refuses one is left
    out)."""
    if kind == "bool":
        return [not default]
    if kind == "int":
        return sorted(set(range(0, 13)) | {2 * default, 100} - {default})
    if kind == "float":
        values = {default * k for k in (-1.0, 0.0, 0.5, 2.0, 10.0)} | {default - 0.05, default + 0.05}
        # Small and large values of both signs: a threshold said to act only
        # at values of 0 or below is tried at ratios of every scale above 0.
        values |= {-1e6, -1.0, 0.01, 0.1, 0.3, 1.0, 3.0, 30.0, 1e3, 1e6, 1e9}
        return sorted({float(v) for v in values} - {float(default)})
    return [[], ["revenue"], ["eps", "net_income"], ["operating_cash_flow", "no_such_figure"],
            ["revenue", "revenue", "eps"]]


def _run(module, name, inputs, config):
    try:
        return getattr(module, name)(*[inputs[p] for p in _parameters(module, name) if p != "config"], config)
    except ValueError:
        return None


def _same(a, b):
    a, b = np.asarray(a), np.asarray(b)
    if a.shape != b.shape:
        return False
    return bool(np.array_equal(a, b, equal_nan=a.dtype.kind == "f"))


def signals(result):
    """Whether a run gives something: a signal or a nonzero weight."""
    return result is not None and bool(np.any(np.nan_to_num(np.asarray(result, dtype=float)) != 0.0))


def _by_bars(module, name):
    """Whether the strategy's signals follow bars (its inputs are drawn from
    several seeds: one seed may give no signal) rather than filings or
    factor values judged one by one."""
    params = _parameters(module, name)
    return not ("points" in params and ("prices" not in params or _pairs_by_position(name))) \
        and "factors" not in params


SEEDS = (1, 2, 3, 4, 5, 6)


def signalling_inputs(module, name):
    """[(inputs, result at the defaults)] of the probe inputs on which the
    strategy signals at its defaults."""
    out = []
    for seed in SEEDS if _by_bars(module, name) else SEEDS[:1]:
        inputs = probe_inputs(module, name, seed)
        base = _run(module, name, inputs, None)
        if signals(base):
            out.append((inputs, base))
    return out


def _changed(module, name, runs, key, values, beside=None):
    """Whether some value of `key` (given with the keys of `beside`) changes
    a run's result, compared with the run of `beside` alone where that
    signals."""
    for inputs, base in runs:
        if beside:
            base = _run(module, name, inputs, dict(beside))
            if not signals(base):
                continue
        for v in values:
            result = _run(module, name, inputs, {**(beside or {}), key: v})
            if result is not None and not _same(result, base):
                return True
    return False


def _negative_only(module, name, runs, key, default, kind, values, beside=None):
    """Whether every value of a number key that changes a run's result
    (beside `beside`) is 0 or below, its default not below 0, values above
    0 tried."""
    if kind != "float" or default < 0.0:
        return False
    acting = [v for v in values if _changed(module, name, runs, key, [v], beside)]
    return bool(acting) and all(v <= 0.0 for v in acting)


def measure(module, name, runs=None):
    """{key: ("changes", negative only) | ("nothing", None) | ("only",
    (other key, its default, [values], [values where only a negative value
    acts])) | ("silent", None)} for every config key: a key found to change
    nothing at the defaults is tried again beside each value of every
    integer or boolean key (a count or a mode). `runs` ([(inputs, result at
    the defaults)]): the probe's signalling inputs when None."""
    runs = signalling_inputs(module, name) if runs is None else runs
    fields = _fields(module, name, runs[0][0] if runs else probe_inputs(module, name, SEEDS[0]))
    out = {}
    for key, default, kind in fields:
        if not runs:
            out[key] = ("silent", None)
            continue
        values = other_values(default, kind)
        if _changed(module, name, runs, key, values):
            out[key] = ("changes", _negative_only(module, name, runs, key, default, kind, values))
            continue
        out[key] = ("nothing", None)
        for other, other_default, other_kind in fields:
            if other == key or other_kind not in ("int", "bool"):
                continue
            found = [w for w in other_values(other_default, other_kind)
                     if _changed(module, name, runs, key, values, beside={other: w})]
            if found:
                negative = [w for w in found
                            if _negative_only(module, name, runs, key, default, kind, values, beside={other: w})]
                out[key] = ("only", (other, other_default, found, negative))
                break
    return out


# The sizes of a company: figures a filing holds above 0 whatever else it
# holds. Where a key acts only on filings with one of them 0 or below, the
# entry says so.
SIZES = ("revenue", "total_assets", "market_cap", "enterprise_value")
SIZES_TEXT = "revenue, total assets, market cap and enterprise value"


def _with_sizes(points, sizes, nonpositive=None):
    """The filings (array form) with every size above 0 and present (its
    own magnitude, or one taken from the filing's revenue); `nonpositive`,
    when given, a size set to 0 in every seventh filing and negated in every
    third."""
    out = []
    for i, point in enumerate(points):
        values = list(point[4])
        revenue = abs(values[FIGURES.index("revenue")] or 0.0) or 1e8
        for size in sizes:
            at = FIGURES.index(size)
            values[at] = abs(values[at] or 0.0) or revenue * (1.0 + 0.37 * SIZES.index(size))
            if size == nonpositive and i % 7 == 0:
                values[at] = 0.0
            elif size == nonpositive and i % 3 == 0:
                values[at] = -values[at]
        out.append([*point[:4], values])
    return out


def _over_filings(module, name):
    return "points" in _parameters(module, name)


def positive_sizes(module, name, nonpositive=None):
    """[(inputs, result at the defaults)] of the probe's inputs with every
    size of every filing above 0 (`nonpositive`, when given, 0 or negative
    in some), where the strategy signals."""
    out = []
    for seed in SEEDS if _by_bars(module, name) else SEEDS[:1]:
        inputs = probe_inputs(module, name, seed)
        inputs = {**inputs, "points": _with_sizes(inputs["points"], SIZES, nonpositive)}
        base = _run(module, name, inputs, None)
        if signals(base):
            out.append((inputs, base))
    return out


def _value_text(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, float):
        return repr(v)
    return str(v)


def _values_text(values):
    texts = [_value_text(v) for v in values]
    return texts[0] if len(texts) == 1 else ", ".join(texts[:-1]) + " or " + texts[-1]


PORTFOLIO = ("multi_factor_strategy", "risk_parity_strategy", "dual_momentum_strategy")


NEGATIVE_ONLY = "only a value of 0 or below acts"

# How the "changes" cells of the strategies over filings were found, for the
# reference's opening paragraph.
INTRO = ("For a strategy over filings the inputs are made-up filings with figures of every sign, a few absent; "
         f"each key is measured again on the same filings with their {SIZES_TEXT} all above 0, and where that "
         "gives another answer the cell says both (\"on filings whose ... are above 0: ...\"), the first naming the "
         "sizes that, 0 or below in some filings, make the key act at the defaults (\"where `market_cap` is 0 or "
         f"below\"). \"{NEGATIVE_ONLY}\" says that of the values tried, of every scale and both signs, only those "
         "changed anything.")


def _cell(kind, detail, word):
    if kind == "changes":
        return f"{word} ({NEGATIVE_ONLY})" if detail else word
    if kind == "nothing":
        return "nothing"
    if kind == "silent":
        return "not measured: no input tried made the strategy signal"
    other, default, values, negative = detail
    text = f"nothing at `{other}` {_value_text(default)}; {word} when `{other}` is {_values_text(values)}"
    if negative:
        text += f" (at {_values_text(negative)} {NEGATIVE_ONLY})"
    return text


def key_changes(module, name):
    try:
        module.strategy_defaults(name)
    except (ValueError, TypeError):
        return None
    word = "the weights" if name in PORTFOLIO else "the signals"
    probe = measure(module, name)
    sized = {}
    if _over_filings(module, name) and any(kind != "silent" for kind, _ in probe.values()):
        runs = positive_sizes(module, name)
        sized = measure(module, name, runs) if runs else {}
    out = {}
    for key, (kind, detail) in probe.items():
        kind, detail = _negative_where_both(kind, detail, sized.get(key))
        out[key] = _cell(kind, detail, word)
        if key not in sized or sized[key] == (kind, detail):
            continue
        if kind == "changes" and sized[key][0] != "changes":
            acting = [size for size in SIZES if _acts_at_defaults(module, name, key, size)]
            if acting:
                out[key] += f" where {' or '.join(f'`{size}`' for size in acting)} is 0 or below"
        out[key] += f"; on filings whose {SIZES_TEXT} are above 0: {_cell(*sized[key], word)}"
    return out


def _negative_where_both(kind, detail, sized):
    """The probe's measure of a key, its "only a value of 0 or below acts"
    kept only where the filings with positive sizes, on which the same
    values act, do not show a value above 0 acting."""
    if sized is None:
        return kind, detail
    if kind == "changes" and detail and sized[0] == "changes" and not sized[1]:
        return kind, False
    if kind == "only" and sized[0] == "only" and sized[1][0] == detail[0]:
        other, default, found, negative = detail
        kept = [w for w in negative if w not in sized[1][2] or w in sized[1][3]]
        return kind, (other, default, found, kept)
    return kind, detail


def _acts_at_defaults(module, name, key, size):
    """Whether `key` changes the signals at the defaults on filings whose
    sizes are above 0 but `size`, 0 or negative in some."""
    runs = positive_sizes(module, name, nonpositive=size)
    fields = {k: (d, kind) for k, d, kind in _fields(module, name, runs[0][0])} if runs else {}
    return bool(runs) and _changed(module, name, runs, key, other_values(*fields[key]))


# ---------------------------------------------------------------------------
# The criteria of the checklists.
#
# A criterion: what it tests, with the figures it reads (`data` keys of a
# filing): `fails` those whose absence makes it fail, `zero` those that count
# as 0 when absent, `alt` {figure: what its absence leaves} for the others;
# `points` is what it scores when it holds. A group (the suites' votes)
# holds when at least `least` of its own criteria hold.

def crit(text, *fails, zero=(), alt=None, points=1):
    return {"text": text, "fails": tuple(fails), "zero": tuple(zero), "alt": dict(alt or {}), "points": points}


def group(text, least, criteria):
    return {"text": text, "least": least, "criteria": criteria, "points": 1}


def _b(name):
    return f"`{name}`"


# Quantities several checklists share.
PE = "`market_cap` / `net_income`"
# A ratio "below" a bound is met by every negative ratio: a loss passes.
LOSS_PASSES = "(`net_income` not 0; a loss gives a ratio below 0, which passes)"
ROE = "`net_income` / `shareholders_equity`"
FCF = "(`operating_cash_flow` - `capital_expenditure`)"
CAPITAL = "(`total_assets` - `cash_and_equivalents` - `current_liabilities`)"
STAND_IN = {"ebitda": "`operating_income` stands in",
            "operating_income": "read only where `ebitda` is absent (both absent fail it)"}

CHECKLISTS = {
    "benjamin_graham_strategy": [
        crit(f"{PE} below 15 {LOSS_PASSES}", "market_cap", "net_income"),
        crit("`market_cap` / `shareholders_equity` below 1.5 (`shareholders_equity` above 0)",
             "market_cap", "shareholders_equity"),
        crit("`current_assets` / `current_liabilities` above 2 (`current_liabilities` not 0)",
             "current_assets", "current_liabilities"),
        crit("`total_liabilities` / `shareholders_equity` below 0.5 (`shareholders_equity` not 0)",
             "total_liabilities", "shareholders_equity"),
        crit("`eps` above 0", "eps", points=2),
        crit("`current_assets` above `current_liabilities`", "current_assets", "current_liabilities"),
        crit("`dividends_per_share` above 0", "dividends_per_share"),
    ],
    "bill_miller_strategy": [
        crit(f"{PE} below 20 {LOSS_PASSES}", "market_cap", "net_income"),
        crit("`revenue` above 0", "revenue"),
        crit("`revenue` above 0 and above `cost_and_expenses`", "revenue", "cost_and_expenses"),
        crit(f"{FCF} / `market_cap` above 0 (`market_cap` above 0)", "operating_cash_flow", "market_cap",
             zero=["capital_expenditure"]),
        crit(f"{ROE} above 0.15 (`shareholders_equity` not 0)", "net_income", "shareholders_equity"),
        crit("`operating_income` / `total_debt` above 3 (`total_debt` above 0)", "operating_income", "total_debt"),
        crit("`market_cap` above 500000000", "market_cap"),
        crit("`market_cap` / `revenue` below 3 (`revenue` above 0)", "market_cap", "revenue"),
    ],
    "john_templeton_strategy": [
        crit(f"{PE} below 15 {LOSS_PASSES}", "market_cap", "net_income"),
        crit("`market_cap` / `shareholders_equity` below 2 (`shareholders_equity` above 0)",
             "market_cap", "shareholders_equity"),
        crit("`current_assets` / `current_liabilities` above 1.5 (`current_liabilities` not 0)",
             "current_assets", "current_liabilities"),
        crit("`total_liabilities` / `shareholders_equity` below 0.6 (`shareholders_equity` not 0)",
             "total_liabilities", "shareholders_equity"),
        crit(f"{ROE} above 0.1 (`shareholders_equity` not 0)", "net_income", "shareholders_equity"),
        crit("`eps` above 0", "eps"),
        crit("`operating_cash_flow` above `capital_expenditure`", "operating_cash_flow",
             zero=["capital_expenditure"]),
        crit("`operating_cash_flow` / `dividends_paid` above 2 (`dividends_paid` above 0)",
             "operating_cash_flow", "dividends_paid"),
    ],
    "walter_schloss_strategy": [
        crit("`market_cap` below 1000000000", "market_cap"),
        crit("`market_cap` / `shareholders_equity` below 1 (`shareholders_equity` above 0)",
             "market_cap", "shareholders_equity"),
        crit("`total_liabilities` / `shareholders_equity` below 0.3 (`shareholders_equity` not 0)",
             "total_liabilities", "shareholders_equity"),
        crit("`shareholders_equity` / `shares_outstanding` above 0 (`shares_outstanding` above 0)",
             "shareholders_equity", "shares_outstanding"),
        crit("`eps` above 0", "eps"),
        crit("`shareholders_equity` / `total_assets` above 0.8 (`total_assets` above 0)",
             "shareholders_equity", "total_assets"),
        crit("`current_assets` / `current_liabilities` above 2 (`current_liabilities` not 0)",
             "current_assets", "current_liabilities"),
        crit("`cash_and_equivalents` / `market_cap` above 0.1 (`market_cap` above 0)",
             "cash_and_equivalents", "market_cap"),
    ],
    "free_cash_flow_analysis_strategy": [
        crit(f"{FCF} / `revenue` above `fcfMarginThreshold` (`revenue` above 0)", "operating_cash_flow",
             "revenue", zero=["capital_expenditure"]),
        crit(f"{FCF} / `market_cap` above `fcfYieldThreshold` (`market_cap` above 0)", "operating_cash_flow",
             "market_cap", zero=["capital_expenditure"]),
        crit("`operating_cash_flow` above `capital_expenditure`", "operating_cash_flow",
             zero=["capital_expenditure"]),
    ],
    "wacc_vs_roic_spread_strategy": [
        crit(f"{ROE} above `minRoic` (`shareholders_equity` not 0; without this return no criterion holds)",
             "net_income", "shareholders_equity"),
        crit(f"{ROE} above the cost of capital, `interest_expense` / (`total_debt` + `shareholders_equity`) "
             "(0 where that sum is not above 0)", "net_income", "shareholders_equity", "interest_expense",
             alt={"total_debt": "the cost of capital counts as 0"}),
        crit(f"{ROE} minus the cost of capital above `minSpread`", "net_income", "shareholders_equity",
             "interest_expense", alt={"total_debt": "the cost of capital counts as 0"}),
    ],
    "ev_ebitda_fair_value_strategy": [
        crit("`enterprise_value` / `ebitda` below `evEbitdaThreshold` (`ebitda` above 0)",
             "enterprise_value", "ebitda"),
        crit("`ebitda` / `revenue` above `ebitdaMarginThreshold` (`revenue` not 0)", "revenue", alt=STAND_IN),
        crit("`enterprise_value` / `ebitda` above 0 and below `evEbitdaThreshold` (`ebitda` above 0)",
             "enterprise_value", "ebitda"),
    ],
    "cash_burn_runway_strategy": [
        crit("`cash_and_equivalents` above 0", "cash_and_equivalents", points=3),
    ],
    "debt_ebitdar_stress_test_strategy": [
        crit("`total_debt` / `ebitda` below `maxDebtEbitdar` (`ebitda` above 0)", "total_debt", "ebitda"),
        crit("`total_debt` / `ebitda` / (1 - `stressEbitdarReduction`) below 6 (`ebitda` above 0)",
             "total_debt", "ebitda"),
        crit("`operating_income` / `interest_expense` above 3 (`interest_expense` not 0)",
             "operating_income", "interest_expense"),
    ],
    "ev_fcf_10yr_band_strategy": [
        crit(f"`enterprise_value` / {FCF} below `maxEvFcf` (the free cash flow above 0)",
             "enterprise_value", "operating_cash_flow", zero=["capital_expenditure"]),
        crit(f"{FCF} above `fcfThreshold`", "operating_cash_flow", zero=["capital_expenditure"]),
        crit(f"`enterprise_value` / {FCF} above 0 and below `maxEvFcf` (the free cash flow above 0)",
             "enterprise_value", "operating_cash_flow", zero=["capital_expenditure"]),
    ],
    "ev_revenue_multiples_strategy": [
        crit("`enterprise_value` / `revenue` below `evRevenueThreshold` (`revenue` above 0)",
             "enterprise_value", "revenue"),
        crit("`revenue` above 0", "revenue"),
        crit("`enterprise_value` / `revenue` above 0 and below `evRevenueThreshold` (`revenue` above 0)",
             "enterprise_value", "revenue"),
    ],
    "ev_sales_fair_value_strategy": [
        crit("`enterprise_value` / `revenue` below `evSalesThreshold` (`revenue` above 0)",
             "enterprise_value", "revenue"),
        crit("`revenue` above 0 and above `cost_and_expenses` x (1 + `salesGrowthThreshold`)", "revenue",
             zero=["cost_and_expenses"]),
        crit("`enterprise_value` / `revenue` above 0 and below `evSalesThreshold` (`revenue` above 0)",
             "enterprise_value", "revenue"),
    ],
    "interest_coverage_buffer_strategy": [
        crit("`operating_income` / `interest_expense` above `minInterestCoverage` (`interest_expense` not 0)",
             "operating_income", "interest_expense", points=2),
        crit("`operating_income` / `interest_expense` above 1.5 x `minInterestCoverage` (`interest_expense` not 0)",
             "operating_income", "interest_expense"),
    ],
    "net_cash_position_toggle_strategy": [
        crit("`cash_and_equivalents` - `total_debt` above `minNetCash`, or `total_liabilities` / "
             "`shareholders_equity` below `maxDebtToEquity` (`shareholders_equity` not 0): one point when either "
             "holds",
             alt={"cash_and_equivalents": "the first test fails, the second decides",
                  "total_debt": "the first test fails, the second decides",
                  "total_liabilities": "the second test fails, the first decides",
                  "shareholders_equity": "the second test fails, the first decides"}),
        crit("`cash_and_equivalents` / `total_assets` above 0.1 (`total_assets` above 0)",
             "cash_and_equivalents", "total_assets"),
        crit("`operating_income` / `interest_expense` above 5 (`interest_expense` not 0)",
             "operating_income", "interest_expense"),
    ],
    "normal_pe_future_fair_value_strategy": [
        crit("`eps` above 0", "eps"),
        crit(f"{PE} below `maxForwardPe` {LOSS_PASSES}", "market_cap", "net_income"),
        crit(f"{PE} above 0 and below `maxForwardPe` (`net_income` not 0)", "market_cap", "net_income"),
    ],
    "ocf_coverage_dividends_strategy": [
        crit("`operating_cash_flow` / `dividends_paid` above `minCoverageRatio` (`dividends_paid` above 0)",
             "operating_cash_flow", "dividends_paid"),
        crit("`dividend_yield` above `dividendYieldThreshold`", "dividend_yield"),
        crit("`dividends_paid` above 0", "dividends_paid"),
    ],
    "price_sales_fair_value_strategy": [
        crit("`market_cap` / `revenue` below `psThreshold` (`revenue` above 0)", "market_cap", "revenue"),
        crit("`revenue` above 0 and above `cost_and_expenses` x (1 + `salesGrowthThreshold`)", "revenue",
             zero=["cost_and_expenses"]),
        crit("`market_cap` / `revenue` above 0 and below `psThreshold` (`revenue` above 0)",
             "market_cap", "revenue"),
    ],
    "price_to_owner_earnings_strategy": [
        crit(f"{FCF} above 0", "operating_cash_flow", "capital_expenditure"),
        crit(f"`market_cap` / {FCF} below `maxPriceToOwnerEarnings` (the divisor above 0)",
             "market_cap", "operating_cash_flow", "capital_expenditure"),
        crit(f"`market_cap` / {FCF} above 0 (the divisor above 0)",
             "market_cap", "operating_cash_flow", "capital_expenditure"),
    ],
    "quick_ratio_stress_test_strategy": [
        crit("`current_assets` / `current_liabilities` above `minQuickRatio` (`current_liabilities` above 0)",
             "current_assets", "current_liabilities"),
        crit("`current_assets` / `current_liabilities` x (1 - `stressReduction`) above 1",
             "current_assets", "current_liabilities"),
        crit("`cash_and_equivalents` / `current_liabilities` above 0.5 (`current_liabilities` above 0)",
             "cash_and_equivalents", "current_liabilities"),
    ],
    "return_of_capital_vs_growth_strategy": [
        crit("`dividends_paid` / `net_income` below `maxPayoutRatio` (`net_income` above 0)",
             "dividends_paid", "net_income"),
        crit("`dividend_yield` above `minDividendYield`", "dividend_yield"),
        crit("`eps` above 0", "eps"),
    ],
    "working_capital_health_strategy": [
        crit("`current_assets` / `current_liabilities` above `minCurrentRatio` (`current_liabilities` not 0)",
             "current_assets", "current_liabilities"),
        crit("`current_assets` above `current_liabilities`", "current_assets", "current_liabilities"),
        crit("(`current_assets` - `current_liabilities`) / `total_assets` above `minWorkingCapitalToAssets` "
             "(`total_assets` above 0)", "current_assets", "current_liabilities", "total_assets"),
    ],
    "intrinsic_value_multi_metric_strategy": [
        crit("`dcf` x (1 - `marginOfSafety`) above the close", "dcf"),
        crit("`dcf` above `minIntrinsicValue`", "dcf"),
        crit("`dcf` above the close", "dcf"),
    ],
    "margin_of_safety_target_price_strategy": [
        crit("`analyst_target_price` given", "analyst_target_price"),
        crit("`analyst_target_price` above the close and (`analyst_target_price` - close) / close above "
             "`upsideThreshold`", "analyst_target_price"),
        crit("`rating` above 0", "rating"),
    ],
    "capex_discipline_strategy": [
        crit("`capital_expenditure` / `revenue` below `maxCapexToRevenue` (`revenue` above 0)",
             "capital_expenditure", "revenue"),
        crit("`net_income` / `capital_expenditure` above `capexEfficiencyThreshold` (`capital_expenditure` "
             "above 0)", "net_income", "capital_expenditure"),
        crit("`operating_cash_flow` above `capital_expenditure`", "operating_cash_flow", "capital_expenditure"),
    ],
    "cash_conversion_cycle_analysis_strategy": [
        crit("`operating_cash_flow` / `revenue` below `cccThreshold` (`revenue` not 0)",
             "operating_cash_flow", "revenue"),
        crit("`asset_turnover` above 6", "asset_turnover"),
        crit("`operating_cash_flow` above 0", "operating_cash_flow"),
    ],
    "cash_conversion_cycle_check_strategy": [
        crit("`operating_cash_flow` / `revenue` below `maxCashConversionCycle` (`revenue` not 0)",
             "operating_cash_flow", "revenue"),
        crit("the previous filing's `operating_cash_flow` / `revenue` minus this one's above `minImprovement` "
             "(the previous filing is the one before in the list, whatever its company; the first has none and "
             "fails)", "operating_cash_flow", "revenue"),
        crit("`operating_cash_flow` / `revenue` above 0 (`revenue` not 0)", "operating_cash_flow", "revenue"),
    ],
    "charlie_munger_strategy": [
        crit(f"`operating_income` / {CAPITAL} above 0.2 (the divisor not 0)",
             "operating_income", "total_assets", "current_liabilities", zero=["cash_and_equivalents"]),
        crit("`operating_income` / `revenue` above 0.15 (`revenue` not 0)", "operating_income", "revenue"),
        crit(f"{FCF} / `revenue` above 0.1 (`revenue` not 0)", "operating_cash_flow", "capital_expenditure",
             "revenue"),
        crit("(`total_debt` - `cash_and_equivalents`) / `ebitda` below 3 (`ebitda` not 0)", "total_debt", "ebitda",
             zero=["cash_and_equivalents"]),
        crit(f"{PE} below 25 {LOSS_PASSES}", "market_cap", "net_income"),
        crit("`asset_turnover` above 0.7", "asset_turnover"),
        crit("`operating_income` / `interest_expense` above 10 (`interest_expense` not 0)",
             "operating_income", "interest_expense"),
        crit("`revenue` above 0", "revenue"),
    ],
    "dupont_roe_strategy": [
        crit(f"{ROE} above `minRoe` (`shareholders_equity` not 0)", "net_income", "shareholders_equity"),
        crit("`net_income` / `revenue` above `minNetMargin` (`revenue` not 0)", "net_income", "revenue"),
        crit("`asset_turnover` above `minAssetTurnover`", "asset_turnover"),
        crit("1 + `total_liabilities` / `shareholders_equity` below `maxEquityMultiplier` (`shareholders_equity` "
             "not 0)", "total_liabilities", "shareholders_equity"),
    ],
    "earnings_quality_analysis_strategy": [
        crit("|`net_income` - `operating_cash_flow`| / `total_assets` below `sloanMaxRatio` (`total_assets` above 0)",
             "net_income", "operating_cash_flow", "total_assets"),
        crit("`operating_cash_flow` / `net_income` above `cashFlowCoverage` (`net_income` above 0)",
             "operating_cash_flow", "net_income"),
        crit("`net_income` above 0 and `eps` above 0", "net_income", "eps"),
    ],
    "ebitda_growth_vs_competition_strategy": [
        crit("`ebitda` above 0", "ebitda"),
        crit("`ebitda` / `revenue` above `growthPremium` (`revenue` not 0)", "revenue", alt=STAND_IN),
        crit("`operating_income` / `revenue` above 0 (`revenue` not 0)", "operating_income", "revenue"),
    ],
    "ebitda_margin_strategy": [
        crit("`ebitda` above 0", "ebitda"),
        crit("`ebitda` / `revenue` above `marginThreshold` (`revenue` not 0)", "revenue", alt=STAND_IN),
        crit(f"{FCF} / `revenue` above 0.1 (`revenue` not 0)", "operating_cash_flow", "capital_expenditure",
             "revenue"),
        crit("`ebitda` above `capital_expenditure`", "ebitda", "capital_expenditure"),
    ],
    "eps_vs_fcf_divergence_strategy": [
        crit(f"`eps` above 0 and |`eps` - f| / `eps` below `maxDivergence`, f = {FCF} / `shares_outstanding` "
             "(`shares_outstanding` not 0; without f no criterion holds)", "eps", "operating_cash_flow",
             "capital_expenditure", "shares_outstanding"),
        crit("f above `fcfThreshold`", "operating_cash_flow", "capital_expenditure", "shares_outstanding"),
        crit("f above `eps`", "eps", "operating_cash_flow", "capital_expenditure", "shares_outstanding"),
    ],
    "expense_surprise_detector_strategy": [
        crit("`operating_income` / `revenue` above `marginExpansionThreshold` (`revenue` not 0)",
             "operating_income", "revenue"),
        crit("`net_income` / `revenue` above `marginExpansionThreshold` (`revenue` not 0)", "net_income", "revenue"),
        crit("`operating_cash_flow` above 0", "operating_cash_flow"),
    ],
    "five_year_margin_expansion_strategy": [
        crit("`net_income` / `revenue` above 0 (`revenue` not 0)", "net_income", "revenue"),
        crit("`net_income` / `revenue` above `marginExpansionThreshold`, a margin that cannot be formed counting "
             "as 0", zero=["net_income"], alt={"revenue": "the margin counts as 0"}),
        crit("`operating_income` above 0", "operating_income"),
    ],
    "gross_profit_analysis_strategy": [
        crit("(`revenue` - `cost_of_revenue`) / `revenue` above `marginThreshold` (`revenue` not 0)", "revenue",
             zero=["cost_of_revenue"]),
        crit("`revenue` above `cost_of_revenue`", zero=["revenue", "cost_of_revenue"]),
        crit("`gross_profit` above 0", "gross_profit"),
    ],
    "operating_cashflow_analysis_strategy": [
        crit("`operating_cash_flow` above 0", "operating_cash_flow", points=2),
        crit("`operating_cash_flow` / `revenue` above `ocfMarginThreshold` (`revenue` above 0)",
             "operating_cash_flow", "revenue"),
    ],
    "operating_leverage_trend_strategy": [
        crit("`operating_income` / `revenue` above 0 (`revenue` above 0)", "operating_income", "revenue"),
        crit("`operating_income` above 0", "operating_income"),
        crit("`cost_and_expenses` / `revenue` above `minOperatingLeverage` (`revenue` above 0)",
             "cost_and_expenses", "revenue"),
    ],
    "operating_margin_strategy": [
        crit("`operating_income` / `revenue` above `marginThreshold` (`revenue` not 0)", "operating_income",
             "revenue"),
        crit("`revenue` above 0", "revenue"),
        crit("`operating_income` above 0", "operating_income"),
        crit("`operating_cash_flow` above 0", "operating_cash_flow"),
    ],
    "philip_fisher_strategy": [
        crit("`revenue` above 0", "revenue"),
        crit("`research_and_development_expenses` / `revenue` above 0.03 (`revenue` not 0)",
             "research_and_development_expenses", "revenue"),
        crit("(`revenue` - `cost_of_revenue`) / `revenue` above 0.3 (`revenue` not 0; `gross_profit` is not read)",
             "revenue", zero=["cost_of_revenue"]),
        crit("`operating_income` / `revenue` above 0 (`revenue` not 0)", "operating_income", "revenue"),
        crit("`revenue` / (`current_assets` - `current_liabilities`) above 4 (the divisor above 0)",
             "revenue", "current_assets", "current_liabilities"),
        crit("`net_income` / `total_assets` above 0.08 (`total_assets` not 0)", "net_income", "total_assets"),
        crit(f"{FCF} / `shares_outstanding` above 0 (`shares_outstanding` not 0)", "operating_cash_flow",
             "capital_expenditure", "shares_outstanding"),
        crit("`asset_turnover` above 0.5", "asset_turnover"),
    ],
    "return_on_capital_strategy": [
        crit(f"{ROE} above `roeThreshold` (`shareholders_equity` not 0)", "net_income", "shareholders_equity"),
        crit("`net_income` / `total_assets` above `roaThreshold` (`total_assets` not 0)", "net_income",
             "total_assets"),
        crit(f"`operating_income` / {CAPITAL} above `roicThreshold` (the divisor not 0)",
             "operating_income", "total_assets", "current_liabilities", zero=["cash_and_equivalents"]),
    ],
    "revenue_assets_efficiency_strategy": [
        crit("`revenue` / `total_assets` above `revenueToAssetsThreshold` (`total_assets` above 0)",
             "revenue", "total_assets"),
        crit("`revenue` above 0", "revenue"),
        crit("`asset_turnover` above 1", "asset_turnover"),
    ],
    "revenue_diversification_proxy_strategy": [
        crit("`revenue` above 0", "revenue"),
        crit("`total_assets` above `minCustomerCount`", "total_assets"),
        crit("`market_cap` above `maxRevenueConcentration`", "market_cap"),
    ],
    "revenue_per_employee_strategy": [
        crit("`revenue` above `revenuePerEmployeeThreshold`", "revenue"),
        crit("`operating_income` above 0", "operating_income"),
        crit("`net_income` above 0", "net_income"),
    ],
    "rnd_intensity_tracker_strategy": [
        crit("`research_and_development_expenses` / `revenue` at least `minRndIntensity` and at most "
             "`maxRndIntensity` (`revenue` not 0)", "research_and_development_expenses", "revenue"),
        crit("`research_and_development_expenses` above 0", "research_and_development_expenses"),
        crit("`operating_income` above `research_and_development_expenses`",
             zero=["operating_income", "research_and_development_expenses"]),
    ],
    "roic_durability_sweep_strategy": [
        crit(f"`operating_income` / {CAPITAL} above `minRoicThreshold` (the divisor not 0)",
             "operating_income", "total_assets", "current_liabilities", zero=["cash_and_equivalents"]),
        crit(f"{ROE} above 0 (`shareholders_equity` not 0)", "net_income", "shareholders_equity"),
        crit("`operating_income` above 0", "operating_income"),
        crit("`net_income` above 0", "net_income"),
    ],
    "working_capital_efficiency_strategy": [
        crit("`current_assets` / `current_liabilities` above `currentRatioThreshold` (`current_liabilities` "
             "not 0)", "current_assets", "current_liabilities"),
        crit("`current_assets` - `current_liabilities` above `workingCapitalThreshold`",
             "current_assets", "current_liabilities"),
        crit("`revenue` / (`current_assets` - `current_liabilities`) above `turnoverThreshold` (the divisor above 0)",
             "revenue", "current_assets", "current_liabilities"),
    ],
    "earnings_growth_vs_competition_strategy": [
        crit("`eps` above `growthPremium`", zero=["eps"]),
        crit(f"{ROE} above 0 (`shareholders_equity` not 0)", "net_income", "shareholders_equity"),
        crit("`operating_cash_flow` above 0", "operating_cash_flow"),
    ],
    "revenue_growth_analysis_strategy": [
        crit("`revenue` above `yoyThreshold` x 1,000,000 (in the figure's own units)", zero=["revenue"]),
        crit("`operating_income` above `cagrThreshold` x 1,000,000 (in the figure's own units)", zero=["operating_income"]),
        crit("`net_income` above 0", "net_income"),
    ],
    "sustainable_growth_rate_strategy": [
        crit(f"{ROE} x (1 - `dividends_paid` / `net_income`) above `minSgr` (`shareholders_equity` not 0; the "
             "retained share 1 where `net_income` is 0)", "net_income", "shareholders_equity",
             zero=["dividends_paid"]),
        crit("`eps` above `actualGrowthThreshold`", zero=["eps"]),
        crit(f"{ROE} above 0.15 (`shareholders_equity` not 0)", "net_income", "shareholders_equity"),
    ],
    "earnings_reinvestment_rate_strategy": [
        crit("1 - `dividends_paid` / `net_income` above `minReinvestmentRate` (1 where `net_income` is 0)",
             zero=["dividends_paid", "net_income"]),
        crit(f"{ROE} above `roeThreshold` (`shareholders_equity` not 0)", "net_income", "shareholders_equity"),
        crit("`operating_income` above 0", "operating_income"),
    ],
    "qoq_revenue_momentum_strategy": [
        crit("`revenue` above `minQtrGrowth` x 1,000,000 (in the figure's own units)", zero=["revenue"]),
        crit("`operating_income` above 0", "operating_income"),
        crit("`market_cap` above 0", "market_cap"),
    ],
    "revenue_growth_vs_competitors_strategy": [
        crit("`revenue` above `growthPremium` x 1,000,000 (in the figure's own units)", zero=["revenue"]),
        crit("`market_cap` above 0", "market_cap"),
        crit("`enterprise_value` above 0", "enterprise_value"),
    ],
    "revenue_growth_vs_competition_strategy": [
        crit("`revenue` above `growthPremium` x 1,000,000 (in the figure's own units)", zero=["revenue"]),
        crit("`operating_income` / `revenue` above 0 (`revenue` not 0)", "operating_income", "revenue"),
        crit("`operating_income` above 0", "operating_income"),
    ],
    "revenue_volatility_score_strategy": [
        crit("`revenue` above 0", "revenue"),
        crit("`operating_income` above 0", "operating_income"),
        crit("`net_income` above 0", "net_income"),
    ],
    "seasonality_index_revenue_strategy": [
        crit("`revenue` above `maxSeasonalityIndex` x 1,000,000 (in the figure's own units)", zero=["revenue"]),
        crit("`gross_profit` above 0", "gross_profit"),
        crit("`operating_income` above 0", "operating_income"),
    ],
    "management_earnings_call_tone_analysis_strategy": [
        crit("`operating_cash_flow` above `toneThreshold` x 1,000,000 (in the figure's own units)", "operating_cash_flow"),
        crit("`net_income` above 0", "net_income"),
        crit("`revenue` above 0", "revenue"),
        crit("`operating_income` above 0", "operating_income"),
    ],
    "earnings_call_revenue_analysis_strategy": [
        crit("`revenue` above 0", "revenue"),
        crit("`net_income` above `revenueSentimentThreshold` x 1,000,000 (in the figure's own units)", "net_income"),
        crit("`rating` above 0", "rating"),
    ],
    "dividend_growth_consistency_strategy": [
        crit("`dividend_growth_5y` or `dividend_growth_3y` above 0",
             alt={"dividend_growth_5y": "`dividend_growth_3y` decides",
                  "dividend_growth_3y": "`dividend_growth_5y` decides"}),
        crit("`dividend_growth_5y` or `dividend_growth_3y` above `minAvgGrowthRate`",
             alt={"dividend_growth_5y": "`dividend_growth_3y` decides",
                  "dividend_growth_3y": "`dividend_growth_5y` decides"}),
        crit("`dividends_per_share` above 0", "dividends_per_share"),
    ],
    "growth_investing_suite_strategy": [
        crit("`market_cap` above 0 and `net_income` above 0", "market_cap", "net_income"),
        crit(f"`eps` above 0 and {ROE} above 0 (`shareholders_equity` not 0)", "eps", "net_income",
             "shareholders_equity"),
        crit("retained share 1 - `dividends_paid` / `net_income` above 0.8 (1 where `net_income` is 0)",
             zero=["dividends_paid", "net_income"]),
        crit("`revenue` above 1000000 and (`revenue` - `cost_of_revenue`) / `revenue` above 0", "revenue",
             zero=["cost_of_revenue"]),
        crit(f"{ROE} x the retained share above 0.1 (`shareholders_equity` not 0)", "net_income",
             "shareholders_equity", zero=["dividends_paid"]),
    ],
    "value_investing_suite_strategy": [
        crit(f"{PE} below 15 {LOSS_PASSES}, `shareholders_equity` above 0, `market_cap` / "
             "`shareholders_equity` below 1.5, `total_liabilities` / `shareholders_equity` below 1.1 and "
             "`current_assets` / `current_liabilities` above 1.5 (`current_liabilities` not 0), all of them",
             "market_cap", "net_income", "shareholders_equity", "total_liabilities", "current_assets",
             "current_liabilities"),
        crit(f"{PE} below 10 {LOSS_PASSES} and `total_liabilities` / `shareholders_equity` below 1 "
             "(`shareholders_equity` not 0)", "market_cap", "net_income", "total_liabilities",
             "shareholders_equity"),
        crit("`market_cap` / `shareholders_equity` below 1.2 (`shareholders_equity` above 0), `total_liabilities` / "
             "`shareholders_equity` below 0.5 and `net_income` above 0", "market_cap", "shareholders_equity",
             "total_liabilities", "net_income"),
        crit(f"{ROE} above 0.15 (`shareholders_equity` not 0), `revenue` above 0 and {PE} below 25 "
             "(`net_income` not 0)", "net_income", "shareholders_equity", "revenue", "market_cap"),
    ],
    "quality_investing_suite_strategy": [
        group("at least 7 of these hold", 7, [
            crit(f"`operating_income` / {CAPITAL} above 0.2 (the divisor not 0)",
                 "operating_income", "total_assets", "current_liabilities", zero=["cash_and_equivalents"]),
            crit("`operating_income` / `revenue` above 0.15 (`revenue` not 0)", "operating_income", "revenue"),
            crit(f"{FCF} / `revenue` above 0.1 (`revenue` not 0)", "operating_cash_flow",
                 "capital_expenditure", "revenue"),
            crit("(`total_debt` - `cash_and_equivalents`) / `ebitda` below 3 (`ebitda` not 0)", "total_debt",
                 "ebitda", zero=["cash_and_equivalents"]),
            crit("`operating_income` / `interest_expense` above 10 (`interest_expense` not 0)",
                 "operating_income", "interest_expense"),
            crit(f"{PE} below 25 {LOSS_PASSES}", "market_cap", "net_income"),
            crit("`revenue` above 0", "revenue"),
            crit("`revenue` / `total_assets` above 0.7 (`total_assets` not 0)", "revenue", "total_assets"),
        ]),
        group("at least 3 of these hold", 3, [
            crit(f"{ROE} above 0.15 (`shareholders_equity` not 0)", "net_income", "shareholders_equity"),
            crit("`net_income` / `revenue` above 0.05 (`revenue` not 0)", "net_income", "revenue"),
            crit("1 + `total_liabilities` / `shareholders_equity` below 3 (`shareholders_equity` not 0)",
                 "total_liabilities", "shareholders_equity"),
            crit("`revenue` / `total_assets` above 0.7 (`total_assets` not 0)", "revenue", "total_assets"),
        ]),
        group("at least 7 of these hold", 7, [
            crit("(`revenue` - `cost_of_revenue`) / `revenue` above 0.3 (`revenue` not 0)", "revenue",
                 zero=["cost_of_revenue"]),
            crit(f"{FCF} / `shares_outstanding` above 0 (`shares_outstanding` not 0)", "operating_cash_flow",
                 "capital_expenditure", "shares_outstanding"),
            crit("`revenue` / (`current_assets` - `current_liabilities`) above 4 (the divisor above 0)",
                 "revenue", "current_assets", "current_liabilities"),
            crit("`research_and_development_expenses` / `revenue` above 0.03 (`revenue` not 0)",
                 "research_and_development_expenses", "revenue"),
            crit("`revenue` / `total_assets` above 0.5 (`total_assets` not 0)", "revenue", "total_assets"),
            crit("`revenue` above 0", "revenue"),
            crit("`operating_income` / `revenue` above 0 (`revenue` not 0)", "operating_income", "revenue"),
            crit("`net_income` / `total_assets` above 0.08 (`total_assets` not 0)", "net_income", "total_assets"),
        ]),
    ],
}

# How a checklist turns its count into the signal: the config key that sets
# the count a filing needs, and how that key is read.
SHARE_OF_VOTES = ("growth_investing_suite_strategy", "value_investing_suite_strategy",
                  "quality_investing_suite_strategy")
GROUP_NAMES = {"quality_investing_suite_strategy": ("The Munger test", "The DuPont test", "The Fisher test")}
SUITE_NAMES = {"value_investing_suite_strategy": ("The Graham test", "The Templeton test", "The Schloss test",
                                                  "The Miller test")}
WORDS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"]


def total_points(criteria):
    return sum(c["points"] for c in criteria)


def absent_text(c):
    """What each absent figure does to a criterion."""
    parts = []
    if c["fails"]:
        names = [_b(f) for f in c["fails"]]
        joined = names[0] if len(names) == 1 else ", ".join(names[:-1]) + " or " + names[-1]
        parts.append(f"{joined} fails it")
    if c["zero"]:
        names = [_b(f) for f in c["zero"]]
        joined = names[0] if len(names) == 1 else ", ".join(names[:-1]) + " and " + names[-1]
        parts.append(f"{joined} {'counts' if len(names) == 1 else 'count'} as 0")
    for f, said in c["alt"].items():
        parts.append(f"{_b(f)}: {said}")
    return "Absent " + "; ".join(parts) + "." if parts else ""


def criterion_line(i, c, indent=""):
    points = {1: "", 2: " (two points)", 3: " (three points)"}[c["points"]]
    return f"{indent}{i}. {c['text']}{points}. {absent_text(c)}".rstrip()


TOP_QUARTILE = ("Criteria: one per name in `metrics` (a figure of `data`: `revenue`, `net_income`, "
                "`operating_cash_flow` or `eps`): that figure above 0; an absent figure, or an unknown name, fails "
                "its criterion. A filing gives 1 when at least half of the names, rounded up, hold (duplicates "
                "count each time; an empty list: every filing gives 1). Run without a config it takes the four "
                "names; a config without `metrics` takes the empty list.")


MULTI_FACTOR_VALUE = (
    "Criteria (three), one point each, on each bar from `superTrendPeriod` on where the SuperTrend direction is "
    "up (every other bar gives 0): a bar gives 1 when at least `requiredFactors` of them hold. Each ratio is that of "
    "the latest filing (by `filing_date`) at or before the bar's `time` that gives one; a filing without it gives "
    "none, so an earlier filing's stands, and before any the criterion fails. Figures are keys of the filing's "
    "`data`.")
MULTI_FACTOR_VALUE_CRITERIA = [
    "1. `market_cap` / (`operating_cash_flow` - `capital_expenditure`) below `pfcfThreshold`. A filing gives none "
    "without `market_cap` or `operating_cash_flow`, or with that free cash flow not above 0; absent "
    "`capital_expenditure` counts as 0.",
    "2. The close of the first bar at or after the filing date / `eps` below `peThreshold`. A filing gives none "
    "without `eps` above 0.",
    "3. `market_cap` / `shareholders_equity` below `pbThreshold`. A filing gives none without `market_cap`, or "
    "without `shareholders_equity` above 0.",
]


# Where a criterion compares with a close.
PAIRED_NOTE = ("The close is that of the bar at the filing's position in `prices` (filing i with bar i); a filing "
               "without a bar there gives 0, and bars beyond the last filing are not read.")


def criteria_lines(module, name):
    """The criteria of a checklist strategy, or what another strategy
    computes, as markdown lines, followed by what it does where its
    description says otherwise."""
    return checklist_lines(module, name) + ref_computation.computation_lines(name) + \
        ref_computation.description_lines(name)


def checklist_lines(module, name):
    """The criteria of a checklist strategy, as markdown lines ([] for the
    others)."""
    if name == "top_quartile_strategy":
        return [TOP_QUARTILE, ""]
    if name == "multi_factor_value_strategy":
        return [MULTI_FACTOR_VALUE, "", *MULTI_FACTOR_VALUE_CRITERIA, ""]
    if name not in CHECKLISTS:
        return []
    criteria = CHECKLISTS[name]
    n = total_points(criteria)
    figures = "Figures are keys of the filing's `data`."
    if name in SHARE_OF_VOTES:
        head = (f"Tests ({WORDS[n]}): a filing gives 1 when the share of them that hold (held / {n}) reaches "
                f"`threshold`. {figures}")
    elif n != len(criteria):
        head = (f"Criteria ({WORDS[len(criteria)]}, {WORDS[n]} points): a filing gives 1 when the points of those "
                f"that hold reach `minCriteriaMet`. {figures}")
    else:
        head = (f"Criteria ({WORDS[n]}), one point each: a filing gives 1 when at least `minCriteriaMet` of them "
                f"hold. {figures}")
    if _pairs_by_position(name):
        head += " " + PAIRED_NOTE
    lines = [head, ""]
    for i, c in enumerate(criteria, 1):
        if "least" in c:
            lines.append(f"{i}. {GROUP_NAMES[name][i - 1]}, {c['text']}:")
            lines += [criterion_line(j, s, "    ") for j, s in enumerate(c["criteria"], 1)]
        else:
            line = criterion_line(i, c)
            if name in SUITE_NAMES:
                line = f"{i}. {SUITE_NAMES[name][i - 1]}: " + line.split(". ", 1)[1]
            lines.append(line)
    return lines + [""]
