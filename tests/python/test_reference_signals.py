"""What docs/reference.md says of each technical strategy's signals holds:
the counts at the defaults, what each config key changes, the series read
or checked for length only, and what is said of the strategies that give
no signal at their defaults. The statements on keys and series are held on
other inputs than the reference was made from (other seeds and lengths,
the sample bars reversed) and with other values of the keys; the counts
and the no-signal claims name their inputs and are counted again on them."""
import functools
import itertools
import math
import re

import numpy as np
import pytest

import velmora
from test_reference import DECLARATIONS, ROOT, TEXT, strategy_entry, table_rows
from test_reference import GENERATOR as G

import ref_signals as R  # noqa: E402  (scripts/ is on the path once the generator is loaded)

TECHNICAL = {e["id"]: e for e in DECLARATIONS["technical_strategies"]}
INPUTS = R.measuring_inputs(seed=3, n=500)
SEED = 1  # the other values' pick: other inner steps and nearby values than the reference's


def run(strategy_id, data, config):
    return R.run(velmora, TECHNICAL[strategy_id], data, config)


def changes_cells(strategy_id):
    """{config key: (meaning, changes)} of the strategy's key table."""
    return {k: (cells[4], cells[5]) for k, cells in table_rows(strategy_entry(strategy_id)).items()}


@functools.lru_cache(maxsize=None)
def cases(strategy_id, overrides=()):
    """The runs that signal on the test inputs (R.find_cases), with
    `overrides` (a tuple of key and value pairs) in every config."""
    return R.find_cases(velmora, TECHNICAL[strategy_id], INPUTS, dict(overrides))


@functools.lru_cache(maxsize=None)
def ranges(strategy_id):
    return G.runtime_ranges(velmora, TECHNICAL[strategy_id])


def tried(strategy_id, key, case):
    """The signals of the case's run with each other value of the key: [(value, signals or None)]."""
    entry = TECHNICAL[strategy_id]
    row = R.rows_of(entry)[key]
    base = case["config"].get(key, row.get("default"))
    return [(value, run(strategy_id, case["data"], {**case["config"], key: value}))
            for value in R.other_values(velmora, entry, row, base, ranges(strategy_id), case, SEED)]


def before_first_signal(a, b):
    """Whether two different signal series differ only at bars before which
    one of them gives no signal."""
    last = np.flatnonzero(a != b)[-1] + 1
    return not a[:last].any() or not b[:last].any()


def judged(strategy_id, key, case, value, signals):
    """(warm-up, length) of a change of the case's signals by the key's
    value: whether it lies before the first signal of one of the two runs
    (judged on the whole input for a cut case), and whether it silences an
    input too short (the longer input keeps the signals of the case's bars)."""
    n = len(signals)
    if case["parent"] is not None:
        data, config, whole = case["parent"]["data"], case["parent"]["config"], case["parent"]["signals"]
    else:
        data, config = R.twice(case["data"], case["config"])
        whole = run(strategy_id, data, config)
    other = run(strategy_id, data, {**config, key: value})
    length = (not signals.any() and other is not None and np.array_equal(whole[:n], other[:n])
              and bool(other[:n].any()))
    if case["parent"] is not None:
        warm_up = other is not None and not np.array_equal(whole, other) and before_first_signal(whole, other)
    else:
        warm_up = before_first_signal(case["signals"], signals)
    return warm_up, length


def holds(strategy_id, key, found, overrides=(), at_defaults=False):
    """Whether the effect `found` (a key of R.CHANGES_TEXT) holds for the
    key on the test cases under `overrides` (those at the other keys'
    defaults alone with `at_defaults`)."""
    runs = [c for c in cases(strategy_id, overrides) if c["default"] or not at_defaults]
    assert runs, f"no test input makes {strategy_id} signal under {overrides}"
    if found == "signals":
        return any(signals is not None and not np.array_equal(signals, case["signals"])
                   for case in runs for _, signals in tried(strategy_id, key, case))
    if found in ("buys", "sells"):
        mark, other = (1, -1) if found == "buys" else (-1, 1)
        moved = [(not np.array_equal(signals == mark, case["signals"] == mark),
                  not np.array_equal(signals == other, case["signals"] == other))
                 for case in runs for _, signals in tried(strategy_id, key, case) if signals is not None]
        return any(side for side, _ in moved) and not any(left for _, left in moved)
    changed = 0
    for case in runs:
        for value, signals in tried(strategy_id, key, case):
            if signals is None or np.array_equal(signals, case["signals"]):
                continue
            if found == "nothing":
                return False
            changed += 1
            warm_up, length = judged(strategy_id, key, case, value, signals)
            if not {"warm-up": warm_up, "length": length, "warm-up and length": warm_up or length}[found]:
                return False
    return found == "nothing" or changed > 0


EFFECTS = {text: found for found, text in R.CHANGES_TEXT.items() if found}
VALUE = r"`[^`]+`|true|false|any other text|-?[\d.e+-]+"


def values_of(text):
    """The values of a list "`a`, `b` or `c`" as the config takes them."""
    out = []
    for word in re.findall(VALUE, text):
        if word.startswith("`"):
            out.append(word.strip("`"))
        elif word in ("true", "false"):
            out.append(word == "true")
        elif word == "any other text":
            out.append("other")
        else:
            out.append(float(word) if any(c in word for c in ".e") else int(word))
    return out


def effect_of(text):
    """(text, effect) of the longest known effect text a part of a changes
    cell starts with."""
    found = [(t, e) for t, e in EFFECTS.items() if text.startswith(t)]
    assert found, text
    return max(found, key=lambda te: len(te[0]))


def mode_value(strategy_id, mode, value):
    """A value of a mode key as its config takes it (an integer flag for an
    integer key)."""
    row = R.rows_of(TECHNICAL[strategy_id])[mode]
    return int(value) if row["kind"] in ("u32", "i32") else value


def check_cell(strategy_id, key, cell):
    """Every statement of a changes cell holds; the problems found."""
    problems = []
    modes = R.mode_keys(velmora, TECHNICAL[strategy_id])
    parts = cell.split("; ")
    if parts[0].startswith(R.NOT_MEASURED):
        return [] if not cases(strategy_id) else ["the strategy signals on the test inputs"]
    if len(parts) > 1 and parts[1].startswith("nothing with the other keys at their defaults"):
        found = effect_of(parts[0])[1]
        if not holds(strategy_id, key, found):
            problems.append(f"not {found}")
        if not holds(strategy_id, key, "nothing", at_defaults=True):
            problems.append("changes the signals at the other keys' defaults")
        moved = re.findall(r"`(\w+)` at (" + VALUE + ")", parts[1])
        if moved and not any(holds(strategy_id, key, "signals", ((other, values_of(v)[0]),), at_defaults=True)
                             for other, v in moved):
            problems.append(f"no change with any of {moved}")
        return problems
    for part in parts:
        when = re.search(r"(?:, only)? when `(\w+)` is (.*)$", part)
        if part.startswith("not measured when"):
            continue
        found = effect_of(part)[1]
        if when is None:
            if not holds(strategy_id, key, found):
                problems.append(f"not {found}")
            if found == "nothing":  # under every value of a mode key as well
                problems += [f"changes the signals when {mode} is {value}" for mode, values in modes.items()
                             if mode != key for value in values if not holds(strategy_id, key, "nothing",
                                                                             ((mode, value),))]
            continue
        mode, listed = when.group(1), [mode_value(strategy_id, when.group(1), v) for v in values_of(when.group(2))]
        for value in listed:
            if not holds(strategy_id, key, found, ((mode, value),)):
                problems.append(f"not {found} when {mode} is {value}")
        if ", only when" in part:
            for value in modes[mode]:
                if value not in listed and not holds(strategy_id, key, "nothing", ((mode, value),)):
                    problems.append(f"changes the signals when {mode} is {value}")
    return problems


@pytest.mark.parametrize("strategy_id", sorted(i for i in TECHNICAL if TECHNICAL[i]["fields"]))
def test_what_each_key_changes_holds_on_other_inputs(strategy_id):
    problems = {key: check_cell(strategy_id, key, cell)
                for key, (_, cell) in changes_cells(strategy_id).items()}
    assert {k: p for k, p in problems.items() if p} == {}


def test_changes_cells_name_every_kind():
    cells = [cell for i in TECHNICAL if TECHNICAL[i]["fields"] for _, cell in changes_cells(i).values()]
    assert all(cell for cell in cells)
    said = " ".join(cells)
    for text in ("the signals", "nothing", R.CHANGES_TEXT["warm-up"], R.CHANGES_TEXT["length"],
                 "only when `anchored` is true", "only when `pattern` is"):
        assert text in said, text


# A key's meaning says it changes nothing, or only how many bars are needed:
# the measured changes say the same. The meanings of tarsel's s2Mult and
# s3Mult are the descriptions its config publishes, kept as they are.
PUBLISHED = {("tarsel_ribbons_strategy", "s2Mult"), ("tarsel_ribbons_strategy", "s3Mult")}


@pytest.mark.parametrize("strategy_id", sorted(i for i in TECHNICAL if TECHNICAL[i]["fields"]))
def test_meanings_agree_with_what_keys_change(strategy_id):
    for key, (meaning, cell) in changes_cells(strategy_id).items():
        if meaning.startswith("Read and checked"):
            assert cell == "nothing", key
        elif meaning.startswith("Only adds to the bars required"):
            assert cell in ("nothing", R.CHANGES_TEXT["length"], R.CHANGES_TEXT["warm-up"]), key
        elif meaning.startswith("Only lengthens the warm-up"):
            assert cell == R.CHANGES_TEXT["warm-up"], key
        elif cell == "nothing":
            assert (strategy_id, key) in PUBLISHED and "no signal reads this pair" in meaning, key  # said beside the published text
        elif cell == R.CHANGES_TEXT["warm-up"]:
            pytest.fail(f"{key}: changes only the warm-up, meaning {meaning!r}")
        # A meaning that names one side names the side the key moves.
        sells = "sell" in meaning or meaning == "Overbought level"
        buys = "buy" in meaning or meaning == "Oversold level"
        if cell == R.CHANGES_TEXT["buys"]:
            assert buys or not sells, (key, meaning)
        if cell == R.CHANGES_TEXT["sells"]:
            assert sells or not buys, (key, meaning)


# ---------------------------------------------------------------------------
# The series read.

READS = {i: re.search(r"Reads:? (.*?)\.(?: Checked for length only: ([a-z, ]+) \(|$|\n)", strategy_entry(i))
         for i in TECHNICAL}


def mode_cases(strategy_id):
    runs = list(cases(strategy_id))
    for mode, values in R.mode_keys(velmora, TECHNICAL[strategy_id]).items():
        for value in values:
            runs += cases(strategy_id, ((mode, value),))
    return runs


def others(data, series, rng):
    """Other series of the same length: the series with every value moved by
    up to half of it, and the series reversed."""
    return [data[series] * rng.uniform(0.5, 1.5, len(data[series])), data[series][::-1].copy()]


@pytest.mark.parametrize("strategy_id", sorted(TECHNICAL))
def test_series_read_and_checked_for_length_only(strategy_id):
    said = READS[strategy_id]
    assert said, strategy_id
    used = [] if said[1].startswith("no series") else said[1].split(", ")
    unused = said[2].split(", ") if said[2] else []
    assert sorted(used + unused) == sorted(TECHNICAL[strategy_id]["reads"])
    runs = mode_cases(strategy_id)
    assert runs, "no test input makes the strategy signal"
    rng = np.random.default_rng(42)
    for series in unused:
        for case in runs:
            for other in others(case["data"], series, rng):
                assert np.array_equal(case["signals"], run(strategy_id, {**case["data"], series: other},
                                                           case["config"])), series
    for series in used:
        assert any(not np.array_equal(case["signals"], run(strategy_id, {**case["data"], series: other},
                                                           case["config"]))
                   for case in runs for other in others(case["data"], series, rng)), series


# ---------------------------------------------------------------------------
# Signals at the defaults.

SAMPLE = np.genfromtxt(ROOT / "examples" / "data" / "sample_ohlcv.csv", delimiter=",", names=True)
COUNTS = re.compile(r"^Signals at the defaults: (.+?) on the sample bars(?:;| and) (.+?) on the random walk",
                    re.M)


def counted(text):
    if text == "none":
        return (0, 0)
    buys, sells = re.fullmatch(r"(\d+) buys? and (\d+) sells?", text).groups()
    return int(buys), int(sells)


def with_second(strategy_id, data, config):
    """The config with a pair strategy's second closes: the closes of
    walk_bars(n, 53), as the reference states."""
    if R.is_pair(TECHNICAL[strategy_id]):
        return {**config, "secondCloses": R.walk_bars(len(data["closes"]), 53)["closes"].tolist()}
    return config


def defaults_signals(strategy_id, data):
    entry = TECHNICAL[strategy_id]
    signals = velmora.run_strategy(strategy_id, {k: data[k] for k in entry["reads"]},
                                   with_second(strategy_id, data, {}) or None)
    return int((signals == 1).sum()), int((signals == -1).sum())


def test_intro_names_the_inputs_of_the_counts():
    assert f"sample_ohlcv.csv, {len(SAMPLE)} bars" in TEXT
    assert "random walk of 2,000 bars (`walk_bars(2000, 52)`" in TEXT
    assert "`walk_bars(n, 53)`" in TEXT


@pytest.mark.parametrize("strategy_id", sorted(TECHNICAL))
def test_signals_at_the_defaults(strategy_id):
    said = COUNTS.findall(strategy_entry(strategy_id))
    assert len(said) == 1, strategy_id
    sample = {"closes": SAMPLE["close"], "opens": SAMPLE["open"], "highs": SAMPLE["high"], "lows": SAMPLE["low"],
              "volumes": SAMPLE["volume"]}
    assert counted(said[0][0]) == defaults_signals(strategy_id, sample)
    assert counted(said[0][1]) == defaults_signals(strategy_id, R.walk_bars(2000, 52))


@pytest.mark.parametrize("levels", [(-1.0, 1.0), (-0.1, 0.1), (-0.01, 0.01), (1.0, -1.0), (0.5, 0.5)])
def test_force_index_levels_act_as_0_at_ordinary_prices_and_volumes(levels):
    assert "gives the signals of levels 0" in strategy_entry("force_index")
    sample = {"closes": SAMPLE["close"], "volumes": SAMPLE["volume"]}
    walk = {k: v for k, v in R.walk_bars(2000, 52).items() if k in ("closes", "volumes")}
    for data in (sample, walk):
        at_0 = velmora.run_strategy("force_index", data, {"oversold": 0.0, "overbought": 0.0})
        assert np.count_nonzero(at_0) > 20
        config = {"oversold": levels[0], "overbought": levels[1]}
        assert np.array_equal(velmora.run_strategy("force_index", data, config), at_0)
    # Near 1 the levels tell apart.
    near_1 = {"closes": 1.0 + np.cumsum(np.random.default_rng(5).normal(0.0, 0.01, 400)), "volumes": np.ones(400)}
    assert not np.array_equal(velmora.run_strategy("force_index", near_1, {"oversold": -0.001, "overbought": 0.001}),
                              velmora.run_strategy("force_index", near_1, {"oversold": -0.02, "overbought": 0.02}))


SAME = re.compile(r"^Gives the signals of (.*) on every input and setting tried; its accepted ranges and error "
                  r"messages are its own\.$", re.M)


def same_signals(a, b, data, rng):
    """None where two strategies give the same signals on `data` at the
    defaults and at settings drawn inside the optimisation bounds of either
    (and signal at some); else the first setting that tells them apart."""
    bounds = [d for s in (a, b) for d in velmora.get_strategy_defaults()[s]["optimization_bounds"]]
    configs = [{}] + [{d["param_name"]: float(rng.choice(np.arange(d["min"], d["max"] + d["step"] / 2, d["step"])))
                       for d in bounds} for _ in range(8)]
    signalled = False
    for config in configs:
        runs = [run(s, data, R.with_pair(TECHNICAL[s], data, dict(config))) for s in (a, b)]
        if (runs[0] is None) != (runs[1] is None) or (runs[0] is not None and not np.array_equal(*runs)):
            return config
        signalled = signalled or (runs[0] is not None and bool(runs[0].any()))
    return None if signalled else "no signal"


@pytest.mark.parametrize("strategy_id", sorted(TECHNICAL))
def test_strategies_said_to_give_the_same_signals(strategy_id):
    said = SAME.search(strategy_entry(strategy_id))
    twins = re.findall(r"`(\w+)`", said[1]) if said else []
    rng = np.random.default_rng(11)
    for other in twins:
        assert [same_signals(strategy_id, other, data, rng) for _, data in INPUTS].count(None) >= 1, other
        assert all(same_signals(strategy_id, other, data, rng) in (None, "no signal") for _, data in INPUTS), other
    # The others that share its keys and series are told apart by some input.
    for other, entry in TECHNICAL.items():
        if other in twins or other == strategy_id or [r["key"] for r in entry["fields"]] != [
                r["key"] for r in TECHNICAL[strategy_id]["fields"]] or sorted(entry["reads"]) != sorted(
                TECHNICAL[strategy_id]["reads"]):
            continue
        assert any(same_signals(strategy_id, other, data, rng) not in (None, "no signal") for _, data in INPUTS), other


SILENT = sorted(i for i in TECHNICAL if "more random walks of" in strategy_entry(i))


def test_silent_strategies_are_the_ones_found():
    assert "chande_forecast_oscillator" in SILENT
    for strategy_id in TECHNICAL:
        said = COUNTS.search(strategy_entry(strategy_id)).groups()
        assert (said == ("none", "none")) == (strategy_id in SILENT), strategy_id


@functools.lru_cache(maxsize=None)
def more_walks(bars, first, last):
    return [R.walk_bars(bars, seed) for seed in range(first, last + 1)]


@pytest.mark.parametrize("strategy_id", SILENT)
def test_what_more_walks_and_settings_give_a_silent_strategy(strategy_id):
    text = strategy_entry(strategy_id)
    count, bars, first, last = re.search(r"(\d+) more random walks of ([\d,]+) bars \(seeds (\d+) to (\d+)\)",
                                         text).groups()
    assert int(count) == int(last) - int(first) + 1
    walks = more_walks(int(bars.replace(",", "")), int(first), int(last))
    total = np.sum([defaults_signals(strategy_id, w) for w in walks], axis=0)
    stated = re.search(r"\(seeds \d+ to \d+\) it gives (.+?)\.", text)
    if stated:
        assert counted(stated[1]) == tuple(total)
        return
    assert "None on " in text and tuple(total) == (0, 0)
    grid = R.bounds_grid(velmora, TECHNICAL[strategy_id])
    said = re.search(r"the (\d+) settings of a grid over its optimisation bounds \((.*?)\)(?:, only those with (.*) "
                     r"give any on these walks \((\d+) of them\)|, (\d+) give signals| gives any)", text)
    assert said, text
    assert int(said[1]) == np.prod([len(v) for v in grid.values()])
    assert {k: values_of(v) for k, v in re.findall(r"`(\w+)` at ([^;]*)", said[2])} == grid
    narrowed = {k: values_of(v) for k, v in re.findall(r"`(\w+)` ((?:" + VALUE + r")(?:(?:, | or )(?:" + VALUE
                                                        + r"))*)", said[3] or "")}
    hits = 0
    for values in itertools.product(*grid.values()):
        config = dict(zip(grid, values))
        signalled = any(run(strategy_id, w, with_second(strategy_id, w, config)).any() for w in walks)
        hits += signalled
        inside = all(config[k] in v for k, v in narrowed.items())
        assert inside or not signalled, config
    assert hits == int(said[4] or said[5] or 0)


def test_the_random_walk_is_the_one_the_intro_describes():
    """The walk of the counts, drawn as the intro of the technical strategies
    describes it."""
    n, seed = R.WALK_BARS, R.WALK_SEED
    rng = np.random.default_rng(seed)
    # In plain Python: the C library's exp of each value (NumPy's vectorised
    # exp gives other last bits on some processors).
    closes = np.array([100 * math.exp(s) for s in np.cumsum(rng.normal(0, 0.02, n)).tolist()])
    opens = np.r_[100.0, closes[:-1]] * np.array([math.exp(r) for r in rng.normal(0, 0.005, n).tolist()])
    highs = np.maximum(opens, closes) * (1 + rng.uniform(0, 0.01, n))
    lows = np.minimum(opens, closes) * (1 - rng.uniform(0, 0.01, n))
    volumes = np.round(rng.lognormal(13, 0.4, n))
    walk = R.walk_bars(n, seed)
    for key, values in (("closes", closes), ("opens", opens), ("highs", highs), ("lows", lows),
                        ("volumes", volumes)):
        assert np.array_equal(walk[key], values), key
    intro = TEXT.split("Each technical strategy's", 1)[1].split("\n", 1)[0]
    for said in (f"`default_rng({seed})`", "100 x exp of the running sum of `normal(0, 0.02)`",
                 "x exp(`normal(0, 0.005)`)", "(1 + `uniform(0, 0.01)`)", "(1 - `uniform(0, 0.01)`)",
                 "`lognormal(13, 0.4)`, rounded", f"a random walk of {n:,} bars"):
        assert said in intro, said


def test_donchian_breakout_buys_at_every_new_high():
    assert "a run of new highs buys at each bar of the run" in strategy_entry("donchian_breakout")
    for _, data in INPUTS:
        closes = data["closes"]
        signals = run("donchian_breakout", {"closes": closes}, {"period": 20})
        if signals is None:
            continue
        for i in range(21, len(closes)):
            window = closes[i - 20:i]
            want = 1 if closes[i] > window.max() else -1 if closes[i] < window.min() else 0
            assert signals[i] == want, i
        assert (np.diff(np.flatnonzero(signals == 1)) == 1).any()  # consecutive buys occur


def test_parabolic_sar_signals_where_the_close_changes_sides():
    assert "only on the bar where the close changes sides of the stop line" in strategy_entry("parabolic_sar")
    for _, data in INPUTS:
        sar = velmora.parabolic_sar(data["highs"], data["lows"], data["closes"],
                                    {"step": 0.02, "max": 0.02})["psar_result"]  # the strategy's defaults
        signals = run("parabolic_sar", data, {})
        if signals is None:
            continue
        above = data["closes"] > sar  # a close at the line, or NaN, counts as below it
        want = np.r_[0, np.where(above[1:] & ~above[:-1], 1, np.where(~above[1:] & above[:-1], -1, 0))]
        assert np.array_equal(signals, want)


def test_mad_reversion_measures_the_standard_deviation():
    assert "population standard deviation of the `period` closes" in strategy_entry("mad_reversion")
    closes = R.walk_bars(2000, 52)["closes"]
    signals = run("mad_reversion", {"closes": closes}, {})
    windows = np.lib.stride_tricks.sliding_window_view(closes, 20)
    below = closes[19:] < windows.mean(axis=1) - 2.0 * windows.std(axis=1)
    assert (signals[19:] == 1).sum() == below.sum() > 20
    assert not run("mad_reversion", {"closes": closes}, {"deviationMultiplier": 4.4}).any()


NUMBER = r"-?[\d.]+(?: to -?\d+)?"
# Longer inputs besides INPUTS, for strategies that signal rarely at their
# defaults (seeds the reference does not take).
MORE_INPUTS = R.measuring_inputs(seed=300, n=900)[1:]
SILENCING = re.compile(rf"; ((?:{NUMBER}, )*{NUMBER}(?: and {NUMBER})?) gives? no signal")


def said_values(text):
    """The values of "2 to 5, 7 and 10.0"."""
    out = []
    for piece in re.split(r", | and ", text):
        if " to " in piece:
            a, b = map(int, piece.split(" to "))
            out += list(range(a, b + 1))
        else:
            out.append(float(piece) if "." in piece else int(piece))
    return out


@pytest.mark.parametrize("strategy_id", sorted(i for i in TECHNICAL if "give" in strategy_entry(i)))
def test_values_said_to_give_no_signal(strategy_id):
    """Each value said to give no signal gives none on the test inputs where
    the defaults signal, and is not refused there."""
    for key, cells in table_rows(strategy_entry(strategy_id)).items():
        said = SILENCING.search(cells[3])
        if not said:
            continue
        def signalling_among(inputs):
            runs = [(data, run(strategy_id, data, R.with_pair(TECHNICAL[strategy_id], data, {})))
                    for _, data in inputs]
            return [data for data, signals in runs if signals is not None and signals.any()]
        # A strategy that rarely signals at its defaults: the inputs the
        # statement was made on.
        signalling = signalling_among(INPUTS + MORE_INPUTS) or signalling_among(R.wider_inputs())
        assert signalling, key
        for value in said_values(said[1]):
            for data in signalling:
                signals = run(strategy_id, data, R.with_pair(TECHNICAL[strategy_id], data, {key: value}))
                assert signals is not None and not signals.any(), (key, value)


def test_z_score_reversion_is_bounded_by_its_window():
    assert "never exceeds sqrt(period - 1) in size" in strategy_entry("z_score_reversion")
    for _, data in INPUTS + MORE_INPUTS:
        closes = {"closes": data["closes"]}
        if not run("z_score_reversion", closes, {}).any():
            continue
        assert all(not run("z_score_reversion", closes, {"period": p}).any() for p in (2, 3, 4, 5))
        assert not run("z_score_reversion", closes, {"threshold": 4.4}).any()  # sqrt(19) < 4.4
    closes = R.walk_bars(2000, 52)["closes"]
    windows = np.lib.stride_tricks.sliding_window_view(closes, 20)
    z = (closes[19:] - windows.mean(axis=1)) / windows.std(axis=1)
    assert np.abs(z).max() <= np.sqrt(19) and run("z_score_reversion", {"closes": closes}, {}).any()


def test_cointegration_periods_too_short_for_the_threshold_are_a_run():
    """A z-score of the last of n values over those n values (sample
    standard deviation) is at most (n - 1) / sqrt(n) in size: below the
    default threshold 2 for n up to 5, above it from 6 on. The reference
    names the whole run, not its first value."""
    bound = {n: (n - 1) / np.sqrt(n) for n in range(2, 8)}
    assert [n for n, b in bound.items() if b < 2.0] == [2, 3, 4, 5]
    x = np.array([0.0, 0.0, 0.0, 0.0, 1.0])  # the extreme: n - 1 equal values, then one apart
    assert np.isclose((x[-1] - x.mean()) / x.std(ddof=1), bound[5])
    cell = table_rows(strategy_entry("cointegration_pair_trading"))["period"][3]
    assert "; 2 to 5 give no signal" in cell
    data = R.walk_bars(2000, 71)
    config = {"secondCloses": second(data)}
    assert run("cointegration_pair_trading", data, config).any()
    assert not any(run("cointegration_pair_trading", data, {**config, "period": p}).any() for p in range(2, 6))
    assert run("cointegration_pair_trading", data, {**config, "period": 7}).any()


def second(data):
    return R.second_closes(data["closes"], 5)


@pytest.mark.parametrize("seed, period", [(71, 14), (72, 2), (73, 5), (74, 30)])
def test_variance_stop_signals_from_bar_period(seed, period):
    """Bar `period` - 1 already holds a full variance but gives 0; every bar
    from `period` on signals."""
    assert R.SIGNAL_START_NOTES["variance_stop"] in strategy_entry("variance_stop")
    closes = R.walk_bars(600, seed)["closes"]
    variance = velmora.rolling_variance(closes, {"period": period})
    signals = run("variance_stop", {"closes": closes}, {"period": period})
    assert np.isfinite(variance[period - 1]) and not signals[:period].any() and signals[period:].all()


@pytest.mark.parametrize("period", [10, 14, 20])
def test_adx_signals_from_three_periods(period):
    """No signal before bar 3 x period on any walk, one there on some, and
    the ADX crosses 25 earlier on some (those crossings are not signalled)."""
    assert R.SIGNAL_START_NOTES["adx"] in strategy_entry("adx")
    at_start = early_crossing = 0
    for seed in range(120):
        w = R.walk_bars(300, seed)
        data = {k: np.asarray(w[k]) for k in ("closes", "highs", "lows")}
        signals = run("adx", data, {"period": period})
        assert not signals[:3 * period].any(), seed
        at_start += bool(signals[3 * period])
        line = velmora.adx(data["highs"], data["lows"], data["closes"], {"period": period})["adx"]
        above = line[:3 * period] > 25.0
        early_crossing += bool(np.any(above[1:] != above[:-1]))
    assert at_start and early_crossing


def test_volume_price_trend_start_and_threshold():
    assert R.SIGNAL_START_NOTES["volume_price_trend"] in strategy_entry("volume_price_trend")
    starts = []
    for seed in range(30, 60):
        w = R.walk_bars(600, seed)
        data = {k: np.asarray(w[k]) for k in ("closes", "volumes")}
        runs = [run("volume_price_trend", data, {"vptThreshold": t}) for t in (0.0, 0.3, 1.0)]
        assert all(np.array_equal(runs[0], r) for r in runs[1:]), seed
        assert not runs[0][:50].any()
        starts.append(int(np.flatnonzero(runs[0])[0]) if runs[0].any() else None)
    assert 50 in starts
    # Near a VPT of 0 the threshold does change signals (volumes near 1).
    w = R.walk_bars(600, 5, volume=0.0)
    data = {k: np.asarray(w[k]) for k in ("closes", "volumes")}
    assert not np.array_equal(run("volume_price_trend", data, {"vptThreshold": 0.0}),
                              run("volume_price_trend", data, {"vptThreshold": 1.0}))
