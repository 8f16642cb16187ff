"""What docs/reference.md says each parameter and config key of an indicator,
factor or warm-up function changes ("changes" cells, "changed by" lines,
the warm-up sentences), held by calls on inputs and values of this file's
own, other than the generator's: a stated change must show, a stated
"nothing" must hold on calls that give values, a mode stated must be the
only one where the key changes something. The meanings that name a
parameter must name one that changes that key of the result."""
import math
import re

import numpy as np
import pytest

import velmora
from test_reference import DECLARATIONS, NO_EFFECT_STATEMENTS, entry, table_rows
from test_reference import GENERATOR as G
from ref_common import c_cos, c_log, c_sin  # noqa: E402  (scripts/ is on the path once the generator is loaded)

IDS = G.indicator_ids(DECLARATIONS)
NAMED = set(velmora.get_indicator_registry()["indicators"]) | set(velmora.get_factor_registry()["factors"])
WARMUPS = [n for n in velmora.__all__ if n.startswith("calculate_") and n.endswith("warmup")]


def key_rows(name):
    """{key: (cells, "config" | "positional")} of every key table of an entry."""
    out = {}
    for part in entry(name).split("\n\n"):
        if part.startswith("| config key |"):
            out.update({k: (c, "config") for k, c in table_rows(part).items()})
        elif part.startswith("| parameter |"):
            out.update({k: (c, "positional") for k, c in table_rows(part).items()})
    return out


FUNCTIONS = [n for n in velmora.__all__ if n in NAMED and key_rows(n)]


# ---------------------------------------------------------------------------
# Inputs of this file: bars of a few shapes, patterns drawn by hand, filings
# and samples.

def shaped_bars(closes, seed):
    rng = np.random.default_rng(seed)
    n = len(closes)
    step = max(float(np.std(np.diff(closes))), 1e-3)
    opens = np.r_[closes[0], closes[:-1]] + rng.normal(0.0, 0.4 * step, n)
    return {"closes": closes, "opens": opens,
            "highs": np.maximum(opens, closes) + rng.uniform(0.1, 1.2, n) * step,
            "lows": np.minimum(opens, closes) - rng.uniform(0.1, 1.2, n) * step,
            "volumes": rng.uniform(800.0, 2500.0, n) * np.where(rng.random(n) < 0.06, 5.0, 1.0)}


def line(xs, ys):
    c = np.interp(np.arange(xs[-1] + 1), xs, ys).astype(float)
    return {"closes": c, "opens": c.copy(), "highs": c + 0.5, "lows": c - 0.5, "volumes": np.full(len(c), 900.0)}


def chain(*parts):
    return {k: np.concatenate([p[k] for p in parts]) for k in parts[0]}


def bar_inputs():
    rng = np.random.default_rng(2024)
    n = 260
    i = np.arange(n)
    shapes = [100.0 + np.cumsum(rng.normal(0.0, 1.3, n)),
              80.0 - 0.2 * i + 5.0 * c_sin(i / 7.0) + rng.normal(0.0, 0.8, n),
              50.0 + np.cumsum(rng.normal(0.0, 0.02, n))]
    out = [shaped_bars(c, k) for k, c in enumerate(shapes)]
    closes = 100.0 + np.cumsum(rng.normal(0.0, 2.0, n))
    opens = closes + rng.normal(0.0, 2.5, n)
    out.append({"closes": closes, "opens": opens, "highs": np.maximum(opens, closes) + 0.2,
                "lows": np.minimum(opens, closes) - 0.2, "volumes": rng.uniform(500.0, 900.0, n)})
    # Two cups with handles (the second 1.8 times as long, its handle
    # deeper), a head and shoulders top drawn twice, two flags after a pole
    # (broken 4 % and 2.5 % above), five waves up (wave 2 retracing 0.6 of
    # wave 1, wave 4 0.4 of wave 3, wave 3 1.9 times wave 1) and their
    # mirror, three range breaks after a dip (a rise) beyond the range.
    cup_x, cup_y = [0, 12, 34, 36, 37, 50, 51, 66], [60, 66, 50, 65, 63, 63, 66, 66]
    cups = chain(line(cup_x, cup_y), line([round(1.8 * x) for x in cup_x], [60, 66, 50, 65, 61.5, 61.5, 66, 66]))
    top = line([0, 12, 18, 24, 30, 36, 37, 46], [50, 58, 54, 63, 55, 57.5, 50, 47])
    flags = chain(line([0, 8, 18, 28, 29, 34, 44], [60, 60, 72, 72, 75, 77, 77]),
                  line([0, 8, 18, 28, 29, 34, 44], [60, 60, 72, 72, 73.8, 74.5, 74.5]))
    waves = [205, 200, 212, 205.2, 229.2, 220.2, 231, 232]
    up = line([0, 6, 18, 30, 42, 54, 66, 78], waves)
    down = line([0, 6, 18, 30, 42, 54, 66, 78], [440 - y for y in waves])
    out += [cups, chain(top, top), flags, chain(up, down), chain(range_break(14, True, 0.25, 98.3, 2),
                                                                range_break(30, False, 0.25, 101.7, 2),
                                                                range_break(24, True, 0.45, 98.7, 4))]
    return out


def range_break(length, up, swing, beyond, at):
    """A tight range of `length` bars (closes 100 +/- swing), five bars at
    100 with a low (a high, falling) at `beyond` on the `at`-th, then closes
    1.5 above the range (below, falling)."""
    c = np.r_[100.0 + swing * c_sin(np.arange(length) / 2.0), np.full(5, 100.0), np.full(7, 101.5 if up else 98.5)]
    bars = {"closes": c, "opens": c.copy(), "highs": c + 0.2, "lows": c - 0.2, "volumes": np.full(len(c), 900.0)}
    bars["lows" if up else "highs"][length + at] = beyond
    return bars


def arguments_of(bars):
    c = bars["closes"]
    n = len(c)
    i = np.arange(n)
    rng = np.random.default_rng(n + 7)
    wide = 1.5 + 2.0 * np.abs(c_cos(i / 11.0))
    return {
        **dict.fromkeys(("values", "closes", "closings", "prices", "source", "values1"), c),
        "values2": 0.8 * c[::-1] + rng.normal(0.0, 1.0, n),
        **{k: bars[k] for k in ("opens", "highs", "lows", "volumes")},
        "condition": (rng.random(n) < 0.2).astype(float),
        "bb": {"upper": c + wide, "middle": c, "lower": c - wide},
        "returns": np.diff(c_log(np.abs(c) + 5.0)),
        "market_data": [{"time": float(t), "open": float(bars["opens"][t]), "high": float(bars["highs"][t]),
                         "low": float(bars["lows"][t]), "close": float(c[t]), "volume": float(bars["volumes"][t])}
                        for t in range(n)],
    }


DAY = 86400000.0


def record_inputs():
    rng = np.random.default_rng(77)
    filings = []
    for symbol in ("XA", "XB", "XC"):
        size = 40.0
        for q in range(110):
            date = 1.2e12 + 91.3 * DAY * q
            size *= math.exp(rng.normal(0.015, 0.1))
            filings.append({"symbol": symbol, "date": date, "filing_date": date + 30.0 * DAY,
                            "period": f"Q{q % 4 + 1}",
                            "data": {"revenue": 8.0 * size, "eps": float(rng.normal(0.8, 1.0)),
                                     "rating": float(rng.uniform(1.0, 5.0)), "net_income": size,
                                     "shares_outstanding": 50.0 * math.exp(rng.normal(0.0, 0.03))}})
    samples, t = [], 0.0
    for _ in range(70):
        t += DAY * float(rng.choice([2, 6, 15, 28, 40, 65]))
        samples += [{"metric": m, "time": t, "value": float(rng.normal(800.0, 250.0))}
                    for m in ("activeAddresses", "exchangeNetflow")]
    markets = [{"market_id": m, "time": float(k * 3 + rng.integers(0, 3)), "price": float(rng.uniform(0.1, 0.9)),
                "volume": 2.0} for m in ("q1", "q2") for k in range(35)]
    return [{"fundamentals": filings, "on_chain_data": samples, "prediction_data": markets}]


SERIES_INPUTS = [arguments_of(b) for b in bar_inputs()]
RECORD_INPUTS = record_inputs()

# The value a parameter a call must be given is measured from, and the
# values each key is changed to.
REQUIRED = {"lookaround": 3, "period": 10, "deviation": 0.03}
TEXTS = {"priceSource": ["hlc3", "close", "other"], "mode": ["trendline", "either", "horizontal"]}


def literal(text):
    text = text.strip()
    if text in ("true", "false"):
        return text == "true"
    if text.startswith('"'):
        return text.strip('"')
    try:
        return float(text) if any(ch in text for ch in ".e") else int(text)
    except ValueError:
        return None  # none, or a rule of the input


def other_values(kind, default):
    if kind == "boolean":
        return [not default]
    if kind == "integer":
        d = default if default is not None else 10
        return sorted({v for v in (d + 3, max(d - 3, 1), 3 * d + 1, 4, 7) if v != d})
    d = float(default) if default is not None else 1.0
    return [v for v in (0.3 * d, 0.7 * d, 1.6 * d, 3.0 * d, 12.0 * d) if v != d] if d else [0.02, 0.3, 2.0]


class Function:
    """A function with its key table as the reference states it."""

    def __init__(self, name):
        self.name = name
        self.params = [p for p, _ in G.parameters_of(velmora, name)]
        rows = key_rows(name)
        self.where = {k: w for k, (_, w) in rows.items()}
        self.kind = {k: c[1] for k, (c, _) in rows.items()}
        self.default = {k: literal(c[2]) if c[1] != "string" else c[2] for k, (c, _) in rows.items()}
        self.cell = {k: c[5] for k, (c, _) in rows.items()}
        section = entry(name).split("a value is required", 1)
        self.required = set(table_rows(section[1].split("\n\n", 2)[1]) if len(section) > 1 else {})
        self.inputs = RECORD_INPUTS if {"fundamentals", "on_chain_data", "prediction_data"} & set(self.params) \
            else SERIES_INPUTS
        self.marks = IDS.get(name) in G.PATTERN_CODES
        # The keys of the result that hold marks or states, not values.
        self.states = set(G.STATE_KEYS.get(IDS.get(name), ())) | ({None} if self.marks else set())

    def values(self, key):
        if self.kind[key] == "string":
            return [v for v in TEXTS[key] if v != self.default[key]]
        return other_values(self.kind[key], REQUIRED.get(key) if key in self.required else self.default[key])

    def __call__(self, arguments, given):
        config = {k: v for k, v in given.items() if self.where.get(k) == "config"}
        args = []
        for p in self.params:
            if p == "config":
                args.append(config or None)
            elif self.where.get(p) == "positional":
                args.append(given.get(p, REQUIRED[p] if p in self.required else None))
            else:
                args.append(arguments[p])
        return getattr(velmora, self.name)(*args)


# ---------------------------------------------------------------------------
# Comparing two answers, a key of the result at a time.

def parts(result):
    return dict(result) if isinstance(result, dict) else {None: result}


def floats(value):
    if isinstance(value, np.ndarray) and value.dtype != object:
        return value.astype(float)
    if isinstance(value, list) and value and isinstance(value[0], dict):
        return None
    return np.array([np.nan if x is None else {"up": 1.0, "down": -1.0}.get(x, x) for x in value], dtype=float)


def points(value):
    return {(p["symbol"], p["date"]): p["value"] for p in value} if isinstance(value, list) else {}


def same(a, b):
    if isinstance(a, (np.ndarray, list)) or isinstance(b, (np.ndarray, list)):
        if floats(a) is None or floats(b) is None:
            return points(a) == points(b)
        x, y = floats(a), floats(b)
        return x.shape == y.shape and np.array_equal(x, y, equal_nan=True)
    return a == b or (a != a and b != b)


def gives_values(value, marks):
    """Whether a key of an answer holds something to compare: two different
    finite numbers (a mark, an index, a point), a finite number, a text."""
    if isinstance(value, list) and value and isinstance(value[0], dict):
        return any(v is not None for v in points(value).values())
    if isinstance(value, (np.ndarray, list)):
        x = floats(value)
        if marks or isinstance(value, list) or value.dtype == bool:
            return bool(np.nansum(np.abs(x)) > 0)
        if np.issubdtype(value.dtype, np.integer):
            return x.size > 0
        finite = x[np.isfinite(x)]
        return finite.size > 1 and bool((finite != finite[0]).any())
    return isinstance(value, str) or (isinstance(value, (int, float)) and math.isfinite(value))


def first_value(x):
    """The bar values start at after a leading run of NaN or of zeros."""
    skip = np.isnan(x) if np.isnan(x[0]) else (x == 0.0) if x[0] == 0.0 else np.zeros(len(x), bool)
    return len(x) if skip.all() else int(np.argmax(~skip))


def warmup_only(a, b):
    """Whether two float64 series differ only before the later start."""
    return isinstance(a, np.ndarray) and a.dtype == np.float64 and isinstance(b, np.ndarray) and \
        a.shape == b.shape and start_only(a, b)


def start_only(a, b):
    x, y = floats(a), floats(b)
    s = max(first_value(x), first_value(y))
    return s < len(x) and np.array_equal(x[s:], y[s:], equal_nan=True)


def single_bar(fn, arguments, given):
    return parts(fn({p: v[:1] if isinstance(v, (list, np.ndarray)) else v for p, v in arguments.items()}, given))


def comparisons(fn, key, fixed=None):
    """(first answer, changed answer, the value, silenced) of every input
    and value: silenced where the changed call gives nothing to compare (no
    values at all, or a result of numbers and texts equal to the answer for
    a single bar)."""
    fixed = fixed or {}
    for arguments in fn.inputs:
        try:
            first = parts(fn(arguments, fixed))
        except ValueError:
            continue
        scalar = all(isinstance(v, (int, float, str)) for v in first.values())
        blank = single_bar(fn, arguments, fixed) if scalar else None
        for value in fn.values(key):
            try:
                other = parts(fn(arguments, {**fixed, key: value}))
            except ValueError:
                continue
            silenced = (not any(gives_values(v, fn.marks) for v in other.values())
                        or (blank is not None and other == blank and first != blank))
            yield first, other, value, silenced


# ---------------------------------------------------------------------------
# The cells.

def claims(cell):
    """{"nothing", "whole", "start", "changed", "start_of", "mode", "blank"}
    of a "changes" cell."""
    out = {"nothing": cell.startswith("nothing"), "whole": None, "start": False, "changed": [], "start_of": [],
           "mode": None, "blank": [], "ends": None}
    # A change only values near an end of the range make: ("below", the
    # greatest value that changes, the least that changes nothing) or
    # ("above", the least that changes, the greatest that changes nothing).
    m = re.fullmatch(r"(.+) at (\S+) and below; nothing from (\S+) up \(values tried\)", cell) or \
        re.fullmatch(r"nothing up to (\S+) \(values tried\); (.+) at (\S+) and above", cell)
    if m:
        below = cell.startswith("nothing") is False
        out["nothing"] = False
        out["ends"] = ("below", float(m[2]), float(m[3])) if below else ("above", float(m[3]), float(m[1]))
        return out
    if out["nothing"]:
        return out
    for piece in cell.split("; "):
        if piece.startswith("only when `"):
            mode, said = re.match(r"only when `(\w+)` is (.+?)(?: \(otherwise .*)?$", piece).groups()
            out["mode"] = (mode, [literal(v) for v in re.split(r", | or ", said)])
        elif piece.startswith("of `"):
            out["start_of"] = re.findall(r"`(\w+)`", piece.split(" only where", 1)[0])
        elif piece.startswith("`"):
            out["changed"] = re.findall(r"`(\w+)`", piece)
        elif piece == "only where the values start (the warm-up)":
            out["start"] = True
        elif piece.endswith("give the answer for a single bar"):
            out["blank"] = [literal(v) for v in re.split(r", | or ", piece.rsplit(" give", 1)[0])]
        else:
            out["whole"] = piece
    return out


CASES = [(name, key) for name in FUNCTIONS for key in Function(name).cell]


def test_every_key_of_these_functions_has_a_measured_cell():
    cells = {(n, k): Function(n).cell[k] for n, k in CASES}
    assert all(cells.values()), [c for c, v in cells.items() if not v]
    assert not [c for c, v in cells.items() if v.startswith("not measured")]


@pytest.mark.parametrize("name", FUNCTIONS)
def test_changes_cells_hold_on_other_inputs(name):
    fn = Function(name)
    for key, cell in fn.cell.items():
        said = claims(cell)
        if said["ends"]:
            check_ends(fn, key, said["ends"])
            continue
        mode = said["mode"]
        modes = [{}] if mode is None else [{mode[0]: v} for v in mode[1]]
        seen, changed, beyond, whole, start_ok = 0, set(), set(), False, True
        point_sets, point_values = False, False
        for fixed in modes:
            fixed = {k: v for k, v in fixed.items() if v != fn.default.get(k)}
            for first, other, value, silenced in comparisons(fn, key, fixed):
                if silenced or value in said["blank"]:
                    continue
                diff = {p for p in first if not same(first[p], other.get(p))}
                changed |= diff
                beyond |= {p for p in diff if p in fn.states or not warmup_only(first[p], other[p])}
                seen += any(gives_values(v, fn.marks) for v in first.values())
                if None in diff:
                    whole = True
                    if said["start"]:
                        start_ok = start_ok and start_only(first[None], other[None])
                    if floats(first[None]) is None:
                        a, b = points(first[None]), points(other[None])
                        point_sets = point_sets or a.keys() != b.keys()
                        point_values = point_values or any(a[k] != b[k] for k in a.keys() & b.keys())
                for p in said["start_of"]:
                    assert p not in diff or start_only(first[p], other[p]), (key, p, value)
        if said["nothing"]:
            assert seen >= 2, (key, "the inputs give nothing to compare")
            assert not changed, (key, changed)
            continue
        if said["whole"] is not None or said["start"]:
            assert whole, (key, cell)
            assert start_ok, (key, "changes values after the start")
            assert said["start"] or None in beyond, (key, "changes only where the values start")
            if said["whole"] and "points" in said["whole"]:
                assert point_sets == said["whole"].startswith("which points"), key
                assert point_values == ("values" in said["whole"]), key
            continue
        assert changed == set(said["changed"]) | set(said["start_of"]), (key, changed)
        assert set(said["changed"]) <= beyond, (key, "changes only where the values start")


@pytest.mark.parametrize("name, key", [(n, k) for n, k in CASES if claims(Function(n).cell[k])["mode"]])
def test_a_key_stated_for_some_modes_changes_nothing_in_the_others(name, key):
    fn = Function(name)
    mode, live = claims(fn.cell[key])["mode"]
    others = [v for v in [fn.default[mode]] + fn.values(mode) if v not in live]
    assert others
    for value in others:
        fixed = {} if value == fn.default[mode] else {mode: value}
        seen = 0
        for first, other, _, silenced in comparisons(fn, key, fixed):
            seen += 1
            assert silenced or all(same(first[p], other[p]) for p in first), (mode, value)
        assert seen >= 2


def mode_keys(fn, key):
    return [k for k in fn.cell if k != key and fn.kind[k] in ("boolean", "string")]


@pytest.mark.parametrize("name, key", [(n, k) for n, k in CASES if mode_keys(Function(n), k)
                                       and not claims(Function(n).cell[k])["mode"]
                                       and not claims(Function(n).cell[k])["nothing"]])
def test_a_key_stated_without_a_mode_changes_something_in_every_mode(name, key):
    fn = Function(name)
    for mode in mode_keys(fn, key):
        for value in [fn.default[mode]] + fn.values(mode):
            fixed = {} if value == fn.default[mode] else {mode: value}
            assert any(not silenced and any(not same(first[p], other[p]) for p in first)
                       for first, other, _, silenced in comparisons(fn, key, fixed)), (mode, value)


def test_values_that_give_the_answer_for_a_single_bar():
    fn = Function("classify_market_trend")
    blank = claims(fn.cell["trailing_period_length"])["blank"]
    assert blank
    for arguments in fn.inputs:
        for value in blank:
            assert parts(fn(arguments, {"trailing_period_length": value})) == single_bar(fn, arguments, {})


# ---------------------------------------------------------------------------
# The "changed by" lines of the keys of a dict result.

def changed_by(name):
    """{result key: [(key, qualifier)] | "none" | "unmeasured"}."""
    out = {}
    for key, line in re.findall(r"^- `(\w+)` \([^\n]*?\): (.*)$", entry(name), re.M):
        if "changed by no parameter" in line:
            out[key] = "none"
        elif "changed by: " in line:
            out[key] = re.findall(r"`(\w+)`(?: \(([^)]*)\))?", line.split("changed by: ", 1)[1])
        else:
            out[key] = "unmeasured"
    return out


DICT_FUNCTIONS = [n for n in FUNCTIONS if "Returns: dict with" in entry(n)]


@pytest.mark.parametrize("name", DICT_FUNCTIONS)
def test_changed_by_lines_are_the_cells_read_the_other_way(name):
    fn = Function(name)
    lines = changed_by(name)
    assert lines and "unmeasured" not in lines.values()
    for result_key, changers in lines.items():
        expected = []
        for key, cell in fn.cell.items():
            said = claims(cell)
            if result_key in said["changed"]:
                expected.append((key, "only when" if said["mode"] else ""))
            elif result_key in said["start_of"]:
                expected.append((key, "only where its values start"))
            elif said["blank"] and any(not same(parts(fn(a, {}))[result_key], single_bar(fn, a, {})[result_key])
                                       for a in fn.inputs):
                expected.append((key, "single bar"))
        stated = [] if changers == "none" else [
            (k, "only when" if q.startswith("only when") else "single bar" if q.endswith("single bar") else q)
            for k, q in changers]
        assert stated == expected, (result_key, stated, expected)


# ---------------------------------------------------------------------------
# Meanings that name a parameter, a window or a line.

WORDS = {snake for table in G.function_tables(DECLARATIONS).values()
         for row in (table["config"] or []) + list(table["positional"].values())
         for snake in (row["key"], G.snake_key(row["key"]))}
ALIASES = {"first multiple": "s1Mult", "second multiple": "s2Mult", "third multiple": "s3Mult", "RSI": "rsiPeriod",
           "fast EMA": "fastPeriod", "slow EMA": "slowPeriod"}


def named_keys(text, keys):
    """The keys of `keys` a meaning names, and the parameter-like words it
    names that are no key of the function."""
    words = set(re.findall(r"`(\w+)`", text)) | set(re.findall(r"\b[a-z]+[A-Z]\w*\b", text))
    words |= set(re.findall(r"\b(\w+) window\b", text)) | set(re.findall(r"\bover (\w+)", text))
    words |= set(re.findall(r"\b(\w+) x\b", text)) | set(re.findall(r"\bx (\w+)", text))
    words |= set(re.findall(r"EMA\((?:\w+, )?(\w+)\)", text)) | set(re.findall(r"\b(\w+) standard deviation", text))
    words |= {w for w in re.findall(r"\b\w+\b", text) if w in keys}
    if re.search(r"\bthe (window|period)\b", text):
        words.add("period")
    found, stray = set(), set()
    for w in words:
        key = next((k for k in (w, w + "Period") if k in keys), None)
        if key:
            found.add(key)
        elif w in WORDS and w not in ("the",):
            stray.add(w)
    found |= {k for alias, k in ALIASES.items() if re.search(rf"\b{alias}\b", text) and k in keys}
    return found, stray


@pytest.mark.parametrize("name", DICT_FUNCTIONS)
def test_result_meanings_name_parameters_that_change_the_key(name):
    fn = Function(name)
    lines = changed_by(name)
    for result_key, meaning in G.RESULT_KEYS[IDS.get(name, name)].items():
        found, stray = named_keys(meaning, set(fn.cell))
        assert not stray, (result_key, meaning, "names no parameter of the function", stray)
        changers = [] if lines[result_key] == "none" else [k for k, _ in lines[result_key]]
        assert found <= set(changers), (result_key, meaning, found, changers)


def line_names(name):
    """{name a meaning may call a key of the result by: result key}."""
    names = {}
    for key, meaning in G.RESULT_KEYS.get(IDS.get(name, name), {}).items():
        names[key] = key
        names[key.replace("_", " ")] = key
        head = re.split(r"[:,(]", meaning, 1)[0].strip()
        if not head.startswith("The ") and len(head) > 1:
            names[head] = key
    return names


@pytest.mark.parametrize("name", DICT_FUNCTIONS)
def test_key_meanings_name_lines_the_key_changes(name):
    fn = Function(name)
    rows = key_rows(name)
    for key, (cells, _) in rows.items():
        meaning = cells[4]
        said = claims(fn.cell[key])
        for line_name, result_key in line_names(name).items():
            pattern = rf"(?<![\w%]){re.escape(line_name)}(?!\w)"
            if re.search(pattern, meaning, 0 if line_name == result_key else re.I):
                assert result_key in said["changed"] + said["start_of"], (key, meaning, result_key)


@pytest.mark.parametrize("name, key", [(n, k) for n, k in CASES if re.search(r"\b\w+ mode\b", key_rows(n)[k][0][4])])
def test_a_key_meant_for_a_mode_changes_only_in_it(name, key):
    mode = re.search(r"\b(\w+) mode\b", key_rows(name)[key][0][4])[1]
    assert mode in Function(name).cell
    assert claims(Function(name).cell[key])["mode"][0] == mode


def test_computed_rules_name_parameters_that_change_the_points():
    for name, rule in G.FACTOR_COMPUTED.items():
        fn = Function(name) if name in FUNCTIONS else None
        for key in re.findall(r"`(\w+)`", rule):
            if fn is not None and key in fn.cell:
                assert not claims(fn.cell[key])["nothing"], (name, key)


def check_ends(fn, key, ends):
    """A key that changes something only near one end of its range: the
    value stated changes the result on some input, and values from the one
    stated to change nothing outwards to the other end (its multiples up to
    1e300, or down to the least double above 0) change nothing."""
    side, live, quiet = ends
    quiet_values = [quiet * f for f in (1.0, 3.0, 1e3, 1e9, 1e100)] if side == "below" else \
        [quiet / f for f in (1.0, 3.0, 1e3)]
    for value in fn.values(key):
        if (side == "below" and value >= quiet) or (side == "above" and 0 < value <= quiet):
            quiet_values.append(value)
    changed, compared = False, 0
    for arguments in fn.inputs:
        try:
            first = parts(fn(arguments, {}))
        except ValueError:
            continue
        if not any(gives_values(v, fn.marks) for v in first.values()):
            continue
        compared += 1
        other = parts(fn(arguments, {key: live}))
        changed = changed or any(not same(first[p], other[p]) for p in first)
        for value in quiet_values:
            try:
                other = parts(fn(arguments, {key: value}))
            except ValueError:
                continue
            assert all(same(first[p], other[p]) for p in first), (key, value)
    assert compared >= 2 and changed, (key, live)


def test_a_multiple_that_rounds_away_changes_the_width_percentile():
    # The case that shows a change near the end of a range: a multiple of
    # 1e-20 changes the values, one of 50 does not.
    bars = SERIES_INPUTS[0]
    base = velmora.twp(bars["highs"], bars["lows"], bars["closes"], None)
    tiny = velmora.twp(bars["highs"], bars["lows"], bars["closes"], {"s1Mult": 1e-20})
    assert not np.array_equal(base, tiny, equal_nan=True)
    assert np.array_equal(base, velmora.twp(bars["highs"], bars["lows"], bars["closes"], {"s1Mult": 50.0}),
                          equal_nan=True)


@pytest.mark.parametrize("name, key", [(n, k) for n, k in CASES
                                       if key_rows(n)[k][0][4].startswith(NO_EFFECT_STATEMENTS)])
def test_keys_said_to_have_no_effect_are_measured_so(name, key):
    assert Function(name).cell[key].startswith("nothing")


# ---------------------------------------------------------------------------
# Warm-up calculators.

def warmup_claims(name):
    said = re.search(r"What each parameter changes \(measured\): (.*?)\.(?:\s|$)", entry(name))
    return dict(re.findall(r"`(\w+)`: ([^;]+)", said[1])) if said else {}


@pytest.mark.parametrize("name", [n for n in WARMUPS if n != "calculate_indicator_warmup"])
def test_warmup_parameters_change_the_number_as_stated(name):
    params = [p for p, _ in G.parameters_of(velmora, name)]
    said = warmup_claims(name)
    assert sorted(said) == sorted(params)
    fn = getattr(velmora, name)
    settings = [dict.fromkeys(params, v) for v in (2, 9, 40)] + [
        {p: (4, 17, 33, 6, 60)[(i + s) % 5] for i, p in enumerate(params)} for s in range(5)]
    for p, text in said.items():
        moved = [fn(*{**s, p: v}.values()) != fn(*s.values()) for s in settings for v in (3, 11, 25, 150) if v != s[p]]
        if text == "the number, with every value":
            assert all(moved), p
        else:
            assert text == "the number, with some values only (see the formula)", text
            assert any(moved) and not all(moved), p


def test_indicator_warmup_params_change_the_number_by_name():
    said = re.search(r"The `params` keys that change the number \(measured\), by name: (.*?)\.$",
                     entry("calculate_indicator_warmup"), re.M)[1]
    groups = [re.match(r"(.*?) for (.*)$", g).groups() for g in said.split("; ")]
    stated = {(n.strip('"') if n.startswith('"') else None): re.findall(r"`(\w+)`", keys)
              for keys, names in groups for n in names.split(", ")}
    assert None in stated and {"rsi", "macd", "kst", "ad"} <= set(stated)
    every = {k for keys in stated.values() for k in keys} | {"bins", "multiplier"}
    warmup = velmora.calculate_indicator_warmup
    for name, keys in stated.items():
        for given in ([name, name.upper()] if name else ["no such thing", "Zz"]):
            base = warmup(given, None)["warmup_period"]
            for key in every:
                moved = any(warmup(given, {key: v})["warmup_period"] != base for v in (4, 21, 120))
                assert moved == (key in keys), (given, key)
    assert "changed by: `indicator_type`, `params`" in entry("calculate_indicator_warmup")


@pytest.mark.parametrize("name, ids", [("get_strategy_by_id", velmora.get_strategy_registry()["strategies"]),
                                       ("get_factor_by_id", velmora.get_factor_registry()["factors"]),
                                       ("get_indicator_by_id", velmora.get_indicator_registry()["indicators"])])
def test_lookup_keys_change_with_the_id(name, ids):
    lines = changed_by(name)
    answers = [getattr(velmora, name)(i) for i in ids]
    for key, changers in lines.items():
        varies = len({repr(a[key]) for a in answers}) > 1
        assert varies == (changers == [("id", "")]), key
