"""What docs/reference.md states of the fundamental, blended and portfolio
strategies holds when they are called: the criteria of each checklist, the
figures each reads and what an absent one does, and what each config key
changes. The statements are read from the generator's fresh output (the
text test_reference.py renders and holds the committed file to); the calls
here use inputs and values of their own, not the generator's."""
import functools
import re

import numpy as np
import pytest

import velmora
from helpers import FIGURES, asset_rows, companies
from ref_common import c_exp  # noqa: E402  (scripts/ is on the path once helpers is loaded)

from test_reference import TEXT  # the generator's fresh output
DAY = 86400000.0


def section_functions(title_test):
    out = []
    for part in TEXT.split("\n## ")[1:]:
        title = part.split("\n", 1)[0]
        if title_test(title):
            out += re.findall(r"^### `(\w+)\(", part, flags=re.M)
    return out


STRATEGIES = section_functions(lambda t: t.endswith(" strategies") and not t.startswith("Technical")
                               or t == "Blended and portfolio strategies")


def entry(name):
    start = TEXT.index(f"### `{name}(")
    end = TEXT.find("\n#", start + 1)
    return TEXT[start:end]


def meanings(text):
    """{key: its "meaning" cell} of the key table rows of an entry's text."""
    return {cells[0].strip("`"): cells[4] for line in text.splitlines() if line.startswith("| `")
            for cells in [[c.strip() for c in line.strip("|").split(" | ")]]}


def changes_cells(name):
    """{config key: its "changes" cell} of a strategy's entry."""
    rows = {}
    for line in entry(name).split("Config keys", 1)[1].splitlines():
        if line.startswith("| `"):
            cells = [c.strip() for c in line.strip("|").split(" | ")]
            rows[cells[0].strip("`")] = cells[5]
    return rows


def test_the_sections_hold_every_strategy():
    assert len(STRATEGIES) == 86
    for name in STRATEGIES:
        assert velmora.strategy_metadata(name)["id"]
        assert set(changes_cells(name)) == set(velmora.strategy_defaults(name)["params"]), name


# ---------------------------------------------------------------------------
# The checklists as the reference states them.

POINTS = {"": 1, " (two points)": 2, " (three points)": 3}


def parse_criterion(line):
    """{"fails", "zero", "alt", "points", "text"} of one stated criterion."""
    body = line.strip().split(". ", 1)[1]
    text, absent = body.rsplit(". Absent ", 1) if ". Absent " in body else (body.rstrip("."), "")
    c = {"fails": set(), "zero": set(), "alt": set(), "points": 1, "text": text}
    for suffix, points in POINTS.items():
        if suffix and text.endswith(suffix):
            c["points"] = points
    for part in filter(None, absent.rstrip(".").split("; ")):
        names = set(re.findall(r"`(\w+)`", part))
        if re.match(r"`\w+`: ", part):
            c["alt"].add(part[1:part.index("`", 1)])
        elif part.endswith(" fails it"):
            c["fails"] |= names
        else:
            assert part.endswith(" as 0"), part
            c["zero"] |= names
    c["reads"] = c["fails"] | c["zero"] | c["alt"]
    return c


def stated_checklist(name):
    """(how the count is set, [criterion or group]) as the entry states them;
    None for an entry without a list of criteria."""
    text = entry(name)
    head = re.search(r"^(Criteria|Tests) \((\w+)[,)].*`(minCriteriaMet|threshold)`", text, flags=re.M)
    if head is None:
        return None
    lines = text[head.end():].split("\n\n", 2)[1].splitlines()
    items = []
    for line in lines:
        if line.startswith("    "):
            items[-1]["criteria"].append(parse_criterion(line))
        elif line.endswith(" of these hold:"):
            items.append({"least": int(re.search(r"at least (\d+) of", line).group(1)), "criteria": [], "points": 1})
        else:
            items.append(parse_criterion(line))
    return ("threshold" if head.group(1) == "Tests" else "minCriteriaMet"), items


CHECKLISTS = [n for n in STRATEGIES if stated_checklist(n)]
PAIRED = ("intrinsic_value_multi_metric_strategy", "margin_of_safety_target_price_strategy")
AFTER_PREVIOUS = ("cash_conversion_cycle_check_strategy",)


def test_every_strategy_that_counts_criteria_lists_them():
    counting = {n for n in STRATEGIES if "minCriteriaMet" in velmora.strategy_defaults(n)["params"]}
    suites = {n for n in STRATEGIES if n.endswith("_investing_suite_strategy")}
    assert set(CHECKLISTS) == counting | suites
    assert "Criteria: one per name in `metrics`" in entry("top_quartile_strategy")
    assert "at least `requiredFactors` of them hold" in entry("multi_factor_value_strategy")


def total(items):
    return sum(i["points"] for i in items)


def figure_index(name):
    return FIGURES.index(name)


def strip(filing, *figures, zero=False):
    """A filing (array form) without the figures, or with them set to 0."""
    data = list(filing[4])
    for f in figures:
        data[figure_index(f)] = 0.0 if zero else None
    return filing[:4] + [data]


def closes_for(filings, seed):
    """One bar per filing whose close lies about its share price."""
    rng = np.random.default_rng(seed)
    out = []
    for i, f in enumerate(filings):
        cap, shares = f[4][figure_index("market_cap")], f[4][figure_index("shares_outstanding")]
        price = abs(cap / shares) if cap and shares else 10.0
        close = price * rng.uniform(0.4, 1.6)
        out.append([float(i), close, close, close, close, 1.0])
    return out


def with_previous(filings):
    """Each filing after a filing of the same figures whose operating cash
    flow is eight times its revenue (a cycle that falls by more than the
    default least improvement)."""
    out = []
    for f in filings:
        data = list(f[4])
        revenue = data[figure_index("revenue")]
        data[figure_index("operating_cash_flow")] = 8.0 * revenue if revenue else 8.0
        out += [f[:4] + [data], f]
    return out


def met(name, filings, closes=None, config=None):
    """The count (points, or tests) each filing reaches, found by raising the
    count the strategy requires until the filing gives 0; `closes` (one
    bar per filing) for a strategy that pairs filings with bars, `config`
    for its other keys."""
    kind, items = stated_checklist(name)
    n = total(items)
    calls = with_previous(filings) if name in AFTER_PREVIOUS else filings
    args = [calls, closes if closes is not None else closes_for(calls, 5)] if name in PAIRED else [calls]
    count = np.zeros(len(calls), dtype=int)
    for m in range(1, n + 2):
        required = {"threshold": m / n} if kind == "threshold" else {"minCriteriaMet": m}
        count += getattr(velmora, name)(*args, {**(config or {}), **required}).astype(int)
    return count[1::2] if name in AFTER_PREVIOUS else count


def count_without(items, figure):
    """The count of a filing where every criterion holds, once `figure` is
    taken out, as the reference states it, where the criteria it does not
    fail still hold."""
    out = 0
    for i in items:
        if "least" in i:
            held = sum(1 for c in i["criteria"] if figure not in c["fails"])
            out += held >= i["least"]
        else:
            out += 0 if figure in i["fails"] else i["points"]
    return out


def flat(items):
    for i in items:
        yield from i.get("criteria", [i])


HEALTHY = companies(150, 41)
SHAKEN = companies(150, 42, share=0.12)
BOTH = HEALTHY + SHAKEN
CLOSES = closes_for(BOTH, 5)


def lowest_bars(name):
    """The strategy's number keys other than the count at -1e12: every test
    of a figure above a key then holds, 0 included."""
    out = {}
    args = [HEALTHY[:1], CLOSES[:1]] if name in PAIRED else [HEALTHY[:1]]
    for k, v in velmora.strategy_defaults(name)["params"].items():
        if k in ("minCriteriaMet", "threshold") or isinstance(v, bool) or not isinstance(v, (int, float)):
            continue
        try:
            getattr(velmora, name)(*args, {k: -1e12})
            out[k] = -1e12
        except ValueError:
            pass  # a count
    return out


@pytest.mark.parametrize("name", CHECKLISTS)
def test_stated_criteria_hold(name):
    kind, items = stated_checklist(name)
    n = total(items)
    reads = set().union(*(c["reads"] for c in flat(items)))
    assert reads and reads <= set(FIGURES), name
    counts = met(name, BOTH, CLOSES)
    assert counts.max() == n, "no filing meets every criterion, or more than stated can be met"
    # Every figure not listed is not read.
    others = [f for f in FIGURES if f not in reads]
    assert np.array_equal(met(name, [strip(f, *others) for f in BOTH], CLOSES), counts)
    configs = [None, lowest_bars(name)] if lowest_bars(name) else [None]
    for figure in sorted(reads):
        readers = [c for c in flat(items) if figure in c["reads"]]
        absent = met(name, [strip(f, figure) for f in BOTH], CLOSES)
        # Read: taking it out changes some filing's count.
        assert not np.array_equal(absent, counts), figure
        if all(figure in c["zero"] for c in readers):
            # Counting as 0.
            assert np.array_equal(absent, met(name, [strip(f, figure, zero=True) for f in BOTH], CLOSES)), figure
        # Taken out of a filing meeting every criterion, it fails the
        # criteria stated to fail without it, and no more where the others
        # can hold (under the defaults or with every bar at its lowest).
        expected = count_without(items, figure)
        reached = []
        for config in configs:
            full = met(name, BOTH, CLOSES, config)
            bases = [i for i, k in enumerate(full) if k == n][:25]
            if not bases:
                continue
            closes = [CLOSES[i] for i in bases]
            after = met(name, [strip(BOTH[i], figure) for i in bases], closes, config)
            assert (after <= expected).all(), (figure, expected, config)
            if any(figure in c["zero"] for c in readers):
                # Those counting it as 0 hold where they hold at 0.
                at_zero = met(name, [strip(BOTH[i], figure, zero=True) for i in bases], closes, config)
                reached.append(bool((after == np.minimum(expected, at_zero)).any()))
            else:
                reached.append(bool((after == expected).any()))
        assert any(reached), (figure, expected)


def data_of(**figures):
    return ["ACME", 0.0, 0.0, "Q1", [figures.get(k) for k in FIGURES]]


MUNGER = dict(operating_income=300.0, total_assets=1500.0, current_liabilities=200.0, cash_and_equivalents=100.0,
              revenue=1000.0, operating_cash_flow=250.0, capital_expenditure=50.0, total_debt=400.0, ebitda=350.0,
              market_cap=2000.0, net_income=200.0, asset_turnover=0.9, interest_expense=10.0)
FISHER = dict(revenue=1000.0, research_and_development_expenses=50.0, cost_of_revenue=500.0, operating_income=100.0,
              current_assets=300.0, current_liabilities=100.0, net_income=100.0, total_assets=1000.0,
              operating_cash_flow=200.0, capital_expenditure=50.0, shares_outstanding=10.0, asset_turnover=0.8)


@pytest.mark.parametrize("name, figures, absent, count", [
    # Without cash the capital is 1500 - 200 and the net debt 400: both
    # criteria that read cash still hold, and so do all eight.
    ("charlie_munger_strategy", MUNGER, "cash_and_equivalents", 8),
    # Cash above assets less current liabilities makes the capital negative:
    # the return fails; without cash it holds again.
    ("charlie_munger_strategy", dict(MUNGER, cash_and_equivalents=1400.0), None, 7),
    ("charlie_munger_strategy", dict(MUNGER, cash_and_equivalents=1400.0), "cash_and_equivalents", 8),
    ("charlie_munger_strategy", MUNGER, "total_debt", 7),
    # Without the cost of revenue the gross margin is 1: it holds, and no
    # gross profit is needed.
    ("philip_fisher_strategy", FISHER, "cost_of_revenue", 8),
    ("philip_fisher_strategy", dict(FISHER, cost_of_revenue=800.0), None, 7),
    ("philip_fisher_strategy", dict(FISHER, cost_of_revenue=800.0), "cost_of_revenue", 8),
    ("philip_fisher_strategy", FISHER, "research_and_development_expenses", 7),
])
def test_investor_checklists_count_absent_cash_and_cost_as_zero(name, figures, absent, count):
    filing = data_of(**figures)
    assert met(name, [strip(filing, absent) if absent else filing]).tolist() == [count]
    lines = {c["text"]: c for c in flat(stated_checklist(name)[1])}
    assert sum(1 for c in lines.values() if "cash_and_equivalents" in c["zero"] or "cost_of_revenue" in c["zero"]) \
        == (2 if name == "charlie_munger_strategy" else 1)
    assert "An absent figure fails its criterion" not in entry(name)


@pytest.mark.parametrize("figure", ["revenue", "net_income", "operating_cash_flow", "eps"])
def test_top_quartile_counts_each_named_figure_above_zero(figure):
    run = velmora.top_quartile_strategy
    filings = [data_of(**{figure: 5.0}), data_of(**{figure: 0.0}), data_of(**{figure: -5.0}), data_of()]
    assert run(filings, {"metrics": [figure]}).tolist() == [1, 0, 0, 0]
    assert run(filings, {"metrics": [figure, "no_such_figure"]}).tolist() == [1, 0, 0, 0]
    # At least half of the names, rounded up: one of two, two of three.
    assert run(filings, {"metrics": [figure, "no_such_figure", "no_such_figure"]}).tolist() == [0, 0, 0, 0]
    assert run(filings, {"metrics": []}).tolist() == [1, 1, 1, 1]
    assert run(filings, {}).tolist() == [1, 1, 1, 1]
    assert run(filings, None).tolist() == [0, 0, 0, 0]


def test_multi_factor_value_counts_the_ratios_of_the_latest_filing_giving_each():
    assert "an earlier filing's stands, and before any the criterion fails" in entry("multi_factor_value_strategy")
    n = 70
    closes = 100.0 + np.arange(n)
    prices = [[DAY * i, c, c + 1.0, c - 1.0, c, 1000.0] for i, c in enumerate(closes)]
    # Filed at bar 20 (close 120): P/FCF 1000 / 150, P/E 120 / 10, P/B 1;
    # at bar 40: P/FCF 5000 / 150 and P/B 5 fail, and without `eps` the P/E
    # of bar 20 stands.
    first = data_of(market_cap=1000.0, operating_cash_flow=200.0, capital_expenditure=50.0, eps=10.0,
                    shareholders_equity=1000.0)
    second = data_of(market_cap=5000.0, operating_cash_flow=200.0, capital_expenditure=50.0, shareholders_equity=1000.0)
    points = [first[:1] + [DAY * 15, DAY * 20] + first[3:], second[:1] + [DAY * 35, DAY * 40] + second[3:]]
    run = velmora.multi_factor_value_strategy
    up = (velmora.super_trend(closes + 1.0, closes - 1.0, closes)["direction"] > 0) & (np.arange(n) >= 14)
    assert up[20:40].any() and up[40:].any()
    held = np.array([0] * 20 + [3] * 20 + [1] * 30)
    expected = {k: (up & (held >= k)).astype(int).tolist() for k in (1, 2, 3)}
    for required, signals in expected.items():
        assert run(points, prices, {"requiredFactors": required}).tolist() == signals, required
    # Without the capital expenditure the first P/FCF is 1000 / 200: still
    # below 15; with it 900 the free cash flow is negative and gives none.
    spent = [points[0][:4] + [strip(points[0], "capital_expenditure")[4]], points[1]]
    assert run(spent, prices, {"requiredFactors": 3}).tolist() == expected[3]
    spent[0][4][FIGURES.index("capital_expenditure")] = 900.0
    assert run(spent, prices, {"requiredFactors": 3}).tolist() == [0] * n


# ---------------------------------------------------------------------------
# What each key changes, on inputs of these tests' own.


def walk(rng, n, step):
    return 100.0 * c_exp(np.cumsum(rng.normal(0.0003, step, n)))


def bars(rng, closes, times):
    out = []
    for i, (t, c) in enumerate(zip(times, closes)):
        o = closes[i - 1] if i else c
        w = c * rng.uniform(0.003, 0.015)
        out.append([float(t), float(o), float(max(o, c) + w), float(min(o, c) - w), float(c), 5000.0])
    return out


def quarterly(rng, closes, times, every=30):
    """Filings across the bars, filed at a bar and priced at its close: P/E
    of about 3 to 40, returns on equity of -5 % to 40 %."""
    out = []
    for q, i in enumerate(range(0, len(closes), every)):
        income = 1e8 * rng.uniform(-0.04, 0.3)
        cap = abs(income) * rng.uniform(3.0, 40.0)
        shares = cap / closes[i]
        equity = abs(income) / rng.uniform(0.04, 0.4)
        liabilities = equity * rng.uniform(0.1, 1.8)
        flow = abs(income) * rng.uniform(0.5, 1.8)
        data = dict(revenue=1e9, net_income=income, eps=income / shares, shares_outstanding=shares, market_cap=cap,
                    shareholders_equity=equity, total_liabilities=liabilities, total_debt=liabilities * 0.6,
                    total_assets=equity + liabilities, operating_cash_flow=flow,
                    capital_expenditure=flow * rng.uniform(0.0, 0.5), operating_income=income * 1.2)
        out.append(["ACME", float(times[i]) - 5 * DAY, float(times[i]), f"Q{q % 4 + 1}",
                    [data.get(k) for k in FIGURES]])
    return out


def inputs(name, seed):
    """Arguments by parameter name for one call of the strategy."""
    rng = np.random.default_rng(seed)
    params = [p.split("=")[0].strip() for p in getattr(velmora, name).__text_signature__[1:-1].split(",")]
    n = 700
    times = 1.5e12 + DAY * np.arange(n)
    closes = walk(rng, n, 0.018)
    given = {}
    if "points" in params:
        if "prices" in params and name not in PAIRED:
            given["points"] = quarterly(rng, closes, times)
        else:
            given["points"] = companies(150, seed) + companies(100, seed + 1000, share=0.1)
    if "prices" in params:
        given["prices"] = closes_for(given["points"], seed) if name in PAIRED else bars(rng, closes, times)
    if "factors" in params:
        values = np.concatenate([rng.normal(8.0, 8.0, 120), rng.integers(0, 10, 60), rng.uniform(0.0, 0.4, 60)])
        given["factors"] = [["ACME", float(i), float(v)] for i, v in enumerate(values)]
    if "value_factors" in params:
        for key in ("value_factors", "quality_factors", "momentum_factors"):
            given[key] = [[f"A{i}", 0.0, float(v)] for i, v in enumerate(rng.normal(0.0, 2.0, 30))]
        given["prices"] = bars(rng, closes[:30], times[:30])
    if "closes" in params:
        given["closes"] = asset_rows(seed, rows=5, n=320)
    if "on_chain_data" in params:
        flows = np.cumsum(rng.normal(0.0, 1.0, n)) + rng.normal(0.0, 2.0, n)
        given["on_chain_data"] = [[float(t), "exchangeNetflow", float(v)] for t, v in zip(times, flows)]
    if "prediction_data" in params:
        odds = 1.0 / (1.0 + c_exp(-np.cumsum(rng.normal(0.0, 0.12, n))))
        given["prediction_data"] = [[float(t), "m", float(p), 2.0] for t, p in zip(times, odds)]
    return [given[p] for p in params if p != "config"]


def call(name, args, config):
    try:
        return getattr(velmora, name)(*args, config)
    except ValueError:
        return None


def gives(result):
    return result is not None and bool(np.any(np.nan_to_num(np.asarray(result, dtype=float)) != 0.0))


def equal(a, b):
    return np.array_equal(np.asarray(a), np.asarray(b), equal_nan=np.asarray(a).dtype.kind == "f")


@functools.cache
def kinds(name):
    """{key: (default, "bool" | "int" | "float" | "list")}."""
    out = {}
    args = runs(name)[0][0]
    for key, default in velmora.strategy_defaults(name)["params"].items():
        if isinstance(default, bool):
            out[key] = (default, "bool")
        elif isinstance(default, int) and call(name, args, {key: 0.25}) is None:
            out[key] = (default, "int")
        elif isinstance(default, (int, float)):
            out[key] = (float(default), "float")
        else:
            out[key] = (default, "list")
    return out


def trial_values(default, kind):
    if kind == "bool":
        return [not default]
    if kind == "int":
        return [v for v in (0, 1, 2, 4, 6, 9, 40) if v != default]
    if kind == "float":
        return [v for v in {default * -3.0, default * 0.3, default * 3.0, default * 1000.0, default + 0.02,
                            -2e5, -0.5, 0.0, 0.3, 7.0, 3e4, 2e7, 4e10} if v != default]
    return [["eps"], ["net_income", "revenue", "no_such_figure"], []]


SEEDS = (11, 12, 13, 14, 15, 16, 17, 18)


@functools.cache
def runs(name):
    """[(arguments, result at the defaults)] where the strategy gives
    something at its defaults."""
    params = getattr(velmora, name).__text_signature__
    bar_driven = "points" not in params or ("prices" in params and name not in PAIRED)
    out = []
    for seed in SEEDS if bar_driven else SEEDS[:1]:
        args = inputs(name, seed)
        base = call(name, args, None)
        if gives(base):
            out.append((args, base))
    return out


def changes_under(name, found_runs, key, values, beside=None):
    for args, base in found_runs:
        if beside:
            base = call(name, args, dict(beside))
            if not gives(base):
                continue
        for v in values:
            result = call(name, args, {**(beside or {}), key: v})
            if result is not None and not equal(result, base):
                return True
    return False


CELLS = [(name, key, cell) for name in STRATEGIES for key, cell in changes_cells(name).items()]

SIZES = ("revenue", "total_assets", "market_cap", "enterprise_value")
SIZED = "; on filings whose revenue, total assets, market cap and enterprise value are above 0: "
NEGATIVE_ONLY = "only a value of 0 or below acts"


def sized(found_runs, name, nonpositive=None):
    """The runs with every size of every filing above 0 and present (its
    own magnitude, or 3 x revenue); `nonpositive`, when given, that size
    negated in every fourth filing and 0 in every ninth; where the strategy
    gives something at its defaults."""
    out = []
    for args, _ in found_runs:
        params = [p.split("=")[0].strip() for p in getattr(velmora, name).__text_signature__[1:-1].split(",")]
        at = params.index("points")
        points = []
        for i, point in enumerate(args[at]):
            values = list(point[4])
            revenue = abs(values[FIGURES.index("revenue")] or 0.0) or 5e7
            for size in SIZES:
                k = FIGURES.index(size)
                values[k] = abs(values[k] or 0.0) or 3.0 * revenue
                if size == nonpositive:
                    values[k] = 0.0 if i % 9 == 0 else -values[k] if i % 4 == 0 else values[k]
            points.append([*point[:4], values])
        args = [points if i == at else a for i, a in enumerate(args)]
        base = call(name, args, None)
        if gives(base):
            out.append((args, base))
    return out


def acting_values(name, found_runs, key, values, beside=None):
    return [v for v in values if changes_under(name, found_runs, key, [v], beside)]


def hold_part(name, found, key, part):
    """Holds one measured statement of what `key` changes ("the signals",
    "nothing", "nothing at `count` 2; the signals when `count` is 1 or 3",
    with "only a value below 0 acts" where it says so) on runs `found`."""
    keys = kinds(name)
    default, kind = keys[key]
    values = trial_values(default, kind)
    signed = kind == "float" and default >= 0  # a threshold whose acting values are said by sign

    def hold_sign(acting, negative):
        if negative:
            assert acting and all(v <= 0 for v in acting), acting
        elif signed:
            assert any(v > 0 for v in acting), acting

    plain = re.fullmatch(r"the (?:signals|weights)( \(" + NEGATIVE_ONLY + r"\))?", part)
    if plain:
        hold_sign(acting_values(name, found, key, values), plain.group(1))
        return
    only = re.fullmatch(r"nothing at `(\w+)` (\S+); the (?:signals|weights) when `\w+` is (.+?)"
                        r"(?: \(at (.+) " + NEGATIVE_ONLY + r"\))?", part)
    assert part == "nothing" or only, part
    assert not changes_under(name, found, key, values)
    for other, (other_default, other_kind) in keys.items():
        if other == key or other_kind not in ("int", "bool"):
            continue
        stated = []
        if only and only.group(1) == other:
            stated = [int(v) for v in re.split(r", | or ", only.group(3))]
            negative = [int(v) for v in re.split(r", | or ", only.group(4))] if only.group(4) else []
            for v in stated:
                hold_sign(acting_values(name, found, key, values, beside={other: v}), v in negative)
        for w in trial_values(other_default, other_kind):
            if w not in stated and not (only and only.group(1) == other):
                assert not changes_under(name, found, key, values, beside={other: w}), (other, w)


@pytest.mark.parametrize("name, key, cell", CELLS)
def test_changes_cell_holds(name, key, cell):
    # The cell's statement holds on these tests' inputs; for a strategy over
    # filings, on the same filings with every size above 0, the statement
    # said of those (the cell's own where it says none), and each size it
    # names as 0 or below where the key acts at the defaults makes it act.
    found = runs(name)
    assert found, "no input here makes the strategy give anything"
    main, _, of_sized = cell.partition(SIZED)
    where = re.fullmatch(r"(.+) where (.+) is 0 or below", main)
    part = where.group(1) if where else main
    hold_part(name, found, key, part)
    if "points" not in getattr(velmora, name).__text_signature__:
        assert not of_sized and not where, cell
        return
    positive = sized(found, name)
    assert positive
    hold_part(name, positive, key, of_sized or part)
    if where:
        default, kind = kinds(name)[key]
        for size in re.findall(r"`(\w+)`", where.group(2)):
            assert changes_under(name, sized(found, name, nonpositive=size), key, trial_values(default, kind)), size


def test_event_and_on_chain_strategies_read_the_odds_and_flows_their_meanings_name():
    """event_driven_strategy's odds: the highest so far, not the latest;
    on_chain_confirmation_strategy's net flow: the latest as of the bar."""
    bars = [{"time": i * DAY, "open": x, "high": x + 1, "low": x - 1, "close": x, "volume": 1.0}
            for i, x in enumerate(np.linspace(100.0, 160.0, 60))]
    odds = [{"market_id": "m", "time": 0.0, "price": 0.8, "volume": 1.0}]
    odds += [{"market_id": "m", "time": i * DAY, "price": 0.1, "volume": 1.0} for i in range(1, 60)]
    assert np.flatnonzero(velmora.event_driven_strategy(odds, bars)).tolist() == list(range(20, 60))
    assert np.flatnonzero(velmora.event_driven_strategy(odds[1:], bars)).tolist() == []
    meaning = meanings(entry("event_driven_strategy"))["oddsThreshold"]
    assert meaning.startswith("The highest odds recorded at or before the bar")
    rising = [{"time": i * DAY, "open": x, "high": x + 1, "low": x - 1, "close": x, "volume": 1.0}
              for i, x in enumerate(np.r_[np.full(40, 100.0), np.linspace(100.0, 130.0, 20)])]
    outflow = [{"metric": "exchangeNetflow", "time": 0.0, "value": -1.0}]
    assert np.flatnonzero(velmora.on_chain_confirmation_strategy(outflow, rising)).tolist() == [41]
    inflow_later = outflow + [{"metric": "exchangeNetflow", "time": 30 * DAY, "value": 1.0}]
    assert np.flatnonzero(velmora.on_chain_confirmation_strategy(inflow_later, rising)).tolist() == []
    assert meanings(entry("on_chain_confirmation_strategy"))["netflowThreshold"].startswith(
        "Exchange net flow as of the bar")


# The key meaning declared for every count of criteria; where a filing also
# needs a price, the row must say what a filing without one gives at 0.
EVERY_FILING = "(0: every filing gives 1)"


@pytest.mark.parametrize("name", [n for n in STRATEGIES if EVERY_FILING in meanings(entry(n)).get("minCriteriaMet", "")])
def test_a_count_of_0_gives_1_to_every_filing_it_can_price(name):
    """At `minCriteriaMet` 0 every filing gives 1, or, where filings are
    read with prices, every filing with a bar at its position gives 1 and
    one without gives 0, which the row then says (a hand-made input: four
    filings, two bars, no figure met)."""
    rng = np.random.default_rng(5)
    filings = [{"symbol": "AAA", "date": 1000.0 * i, "filing_date": 1000.0 * i + 7.0, "period": f"Q{i + 1}",
                "data": {"dcf": 100.0}} for i in range(4)]
    takes_prices = "prices" in getattr(velmora, name).__text_signature__
    args = [filings] + ([bars(rng, [500.0, 500.0], [0.0, DAY])] if takes_prices else [])
    got = getattr(velmora, name)(*args, {"minCriteriaMet": 0})
    meaning = meanings(entry(name))["minCriteriaMet"]
    if (got == 1).all():
        assert "without a bar" not in meaning
    else:
        assert takes_prices and got.tolist() == [1, 1, 0, 0]
        assert "at 0 too a filing without a bar at its position in `prices` gives 0" in meaning


@pytest.mark.parametrize("name", ["benjamin_graham_strategy", "john_templeton_strategy", "charlie_munger_strategy",
                                  "normal_pe_future_fair_value_strategy"])
def test_a_loss_passes_a_price_to_earnings_ceiling(name):
    # Only market cap and net income given: every other criterion fails, so
    # one criterion met is the P/E ceiling.
    def run(market_cap, net_income):
        filing = {"symbol": "ABC", "date": 1.6e12, "filing_date": 1.603e12, "period": "Q1",
                  "data": {"market_cap": market_cap, "net_income": net_income}}
        return getattr(velmora, name)([filing], {"minCriteriaMet": 1}).tolist()
    assert run(1e9, -1e7) == [1]   # P/E -100
    assert run(1e9, 1e7) == [0]    # P/E 100
    assert run(1e9, 1e9) == [1]    # P/E 1
    assert "a loss gives a ratio below 0, which passes" in entry(name)
