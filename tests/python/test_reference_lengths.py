"""What the reference says a function gives on short inputs ("On short
inputs, ...: 1 to 19 bars give an empty array; from 20 bars on, as above.")
holds on inputs of every length, cut from another walk than the
generator's; and a function whose entry says nothing of short inputs gives,
on every length tried, what it gives on a long input: no refusal, one value
per bar, no series of NaN only."""
import re

import numpy as np
import pytest

import velmora
from test_reference import DECLARATIONS, entry, strategy_entry
from test_reference import GENERATOR as G

import ref_lengths as L  # noqa: E402  (scripts/ is on the path once the generator is loaded)

INDICATORS = [n for n in velmora.__all__ if n in velmora.get_indicator_registry()["indicators"]]
TECHNICAL = {e["id"]: e for e in DECLARATIONS["technical_strategies"]}
# Lengths tried past the statement's last run, and on a function without one.
PAST = 8
UNSAID = 80


def indicator_args(name, seed=31, bars=150):
    """The arguments of the function's probe call on a walk of its own."""
    def probe():
        G.result_shape(velmora, name)
        return dict(G._PROBE["last"])
    return G.with_probe(G.varied_probe(seed, bars), probe)


def indicator_run(name, args):
    return lambda n: getattr(velmora, name)(*[L.cut(v, n) for v in args.values()])


def strategy_run(strategy_id, seed=9):
    entry_ = TECHNICAL[strategy_id]
    data = L.strategy_inputs(entry_, seed)

    def run(n):
        cut_data = {k: v[:n] for k, v in data.items()}
        return velmora.run_strategy(strategy_id, cut_data, G.pair_config(entry_, cut_data) or None)
    return run


def series(result, n, offsets=None):
    """{key: array} of the parts of a result with one value per bar on n bars
    (with `offsets`, {key: k}, also those k values longer or shorter)."""
    parts = result if isinstance(result, dict) else {None: result}
    offsets = offsets or {}
    return {k: v for k, v in parts.items()
            if isinstance(v, np.ndarray) and v.ndim == 1 and len(v) == n + offsets.get(k, 0)
            and v.dtype != np.uint32}


def offsets_of(run, bars):
    """{key: k} of the float64 series of a result that hold k values more (or
    fewer) than the bars, k the same on `bars` and `bars` - 1 bars: a span
    shifted past the last bar, still one value per bar."""
    full, shorter = run(bars), run(bars - 1)
    parts = full if isinstance(full, dict) else {None: full}
    others = shorter if isinstance(shorter, dict) else {None: shorter}
    return {k: len(v) - bars for k, v in parts.items()
            if isinstance(v, np.ndarray) and v.ndim == 1 and v.dtype == np.float64 and len(v) != bars
            and isinstance(others.get(k), np.ndarray) and len(others[k]) - (bars - 1) == len(v) - bars}


def empty_of_values(v, zero=False):
    """Whether a series is empty or holds only NaN (a float series; with
    `zero`, or only 0)."""
    return len(v) == 0 or (v.dtype == np.float64 and bool(np.isnan(v).all() or (zero and (v == 0.0).all())))


KEYS = r"((?:`\w+`(?:, | and )?)+)"
REFUSED = re.compile(r'^(?:is|are) refused: (\w+) "(.*)"(?: \(with (\d+) bars\))?$')
WHOLE = re.compile(r"^gives? (?:(an empty array)|an array (\d+) (shorter|longer) than the input|(NaN|0) at every bar)$")
GROUPS = re.compile(r"(NaN|0) at every bar of " + KEYS + r"|an? (empty|\d+ shorter|\d+ longer) array as " + KEYS
                    + r"|a (\w+) array of NaN \(not a list\) as " + KEYS)


def keys_of(text):
    return re.findall(r"`(\w+)`", text)


def alike(message, said):
    """Two refusal messages alike but for the counts they name."""
    return re.sub(r"\d+", "#", message) == re.sub(r"\d+", "#", said)


def check_clause(clause, run, n, first, last, full, bars, offsets=None):
    """The clause of the run from `first` to `last` bars holds on n bars;
    `full` is the result on the whole walk of `bars` bars, `offsets` the
    series that hold a fixed number of values more or fewer than the bars.
    A refusal quoted "(with m bars)" is the message at m bars exactly, m
    the run's last length, and at its other lengths the same message but for
    the counts it names."""
    offsets = offsets or {}
    refused = REFUSED.match(clause)
    if refused:
        with pytest.raises((TypeError, ValueError)) as e:
            run(n)
        assert type(e.value).__name__ == refused[1], (clause, n)
        said_at = int(refused[3]) if refused[3] else None
        if said_at is not None:
            # The count is quoted at the run's last length, the one before
            # the call is taken.
            assert said_at == last, (clause, first, last)
        if said_at is None or n == said_at:
            assert str(e.value) == refused[2], (clause, n)
        else:
            assert alike(str(e.value), refused[2]), (clause, n)
        return
    got = run(n)
    whole = WHOLE.match(clause)
    if whole:
        assert isinstance(got, np.ndarray), clause
        if whole[1]:
            assert len(got) == 0, (clause, n)
        elif whole[2]:
            assert len(got) - n == int(whole[2]) * (-1 if whole[3] == "shorter" else 1), (clause, n)
        else:
            assert len(got) == n and (np.isnan(got).all() if whole[4] == "NaN" else (got == 0.0).all()), (clause, n)
        return
    assert clause.startswith(("give ", "gives ")), clause
    named = set()
    for value, keys, length, keys2, kind, keys3 in GROUPS.findall(clause):
        for key in keys_of(keys):
            v = got[key]
            assert len(v) == n + offsets.get(key, 0), (clause, key, n)
            assert np.isnan(v).all() if value == "NaN" else (v == 0.0).all(), (clause, key, n)
        for key in keys_of(keys2):
            size = 0 if length == "empty" else int(length.split()[0]) * (-1 if "shorter" in length else 1) + n
            assert len(got[key]) == size, (clause, key, n)
        for key in keys_of(keys3):
            assert str(got[key].dtype) == kind and np.isnan(got[key]).all(), (clause, key, n)
        named |= set(keys_of(keys) + keys_of(keys2) + keys_of(keys3))
    assert named == set(keys_of(clause)), clause
    # The keys the clause does not name (a series longer than the input
    # included) give what they give on the whole walk.
    for key, v in series(full, bars, offsets).items():
        if key not in named and not empty_of_values(v, zero=True):
            assert not empty_of_values(got[key], zero=True), (clause, key, n)


def check_long(run, n, full, bars, events=False, offsets=None, zero=False):
    """n bars give what the whole walk gives: no refusal, a value per bar
    in every series that has values on the whole walk (with `events`, where
    values start at an input's first bar that is not 0, only the length;
    with `zero`, past a statement's runs, a series only 0 counts as none)."""
    offsets = offsets or {}
    got = run(n)
    for key, v in series(full, bars, offsets).items():
        mine = got[key] if key is not None else got
        if isinstance(mine, list):
            continue
        assert len(mine) == n + offsets.get(key, 0), (key, n)
        if not empty_of_values(v, zero) and not events:
            assert not empty_of_values(mine, zero), (key, n)


def check_statement(text, run, bars, zero=False):
    """The statement holds on the walk `run` cuts; with `zero` (the
    generator's own walks, where it found its runs), past the runs a series
    only 0 counts as one without values, as only NaN does on any walk."""
    full = run(bars)
    offsets = offsets_of(run, bars)
    said = L.parse(text)
    events = "NaN before the first bar whose" in text
    if said is None:
        for n in range(1, UNSAID + 1):
            check_long(run, n, full, bars, events, offsets)
        return
    _, runs, long_from = said
    assert runs[0][0] == 1 and all(a[1] + 1 == b[0] for a, b in zip(runs, runs[1:])) and runs[-1][1] + 1 == long_from
    for first, last, clause in runs:
        for n in range(first, last + 1):
            check_clause(clause, run, n, first, last, full, bars, offsets)
    for n in range(long_from, min(long_from + PAST, bars) + 1):
        check_long(run, n, full, bars, events, offsets, zero)


# ttm_squeeze's `breakout` is a list only where a bar holds a direction (its
# entry says so); the other keys are checked.
MIXED = {"ttm_squeeze"}


@pytest.mark.parametrize("name", INDICATORS)
def test_indicator_short_inputs(name):
    args = indicator_args(name)
    if not any(L.cut(v, 0) is not v for v in args.values()) or name in MIXED and "On short inputs" not in entry(name):
        pytest.skip("takes no series" if name not in MIXED else "a key's kind depends on the values")
    check_statement(entry(name), indicator_run(name, args), 150)
    # On the first walk the generator measures, every run of 0 is said.
    seed, bars = L.WALKS[0]
    check_statement(entry(name), indicator_run(name, indicator_args(name, seed, bars)), bars, zero=True)


@pytest.mark.parametrize("strategy_id", sorted(TECHNICAL))
def test_strategy_short_inputs(strategy_id):
    check_statement(strategy_entry(strategy_id), strategy_run(strategy_id), L.STRATEGY_BARS)


FACTORS = [n for n in velmora.__all__ if n in velmora.get_factor_registry()["factors"]
           and "fundamentals" in [p for p, _ in G.parameters_of(velmora, n)]]


@pytest.mark.parametrize("name", FACTORS)
def test_factor_short_inputs(name):
    """On made-up filings of another seed: each count of filings a run names
    gives no points (or is refused as said), and every count from the
    statement's last one on gives points, where the whole list does."""
    import ref_nonfinite as N

    filings = N.factor_filings(5, L.FILINGS)
    records = {"prices": N.factor_prices(filings, 5), **N.factor_samples(5), "fundamentals": filings}
    params = [p for p, _ in G.parameters_of(velmora, name)]

    def run(n):
        return getattr(velmora, name)(*[records[p][:n] if p == "fundamentals" else records.get(p) for p in params])
    if len(run(L.FILINGS)) == 0:
        assert "\nOn short inputs" not in entry(name)
        return
    said = L.parse(entry(name))
    runs, long_from = (said[1], said[2]) if said else ([], 1)
    for first, last, clause in runs:
        for n in range(first, last + 1):
            if clause.startswith(("are refused", "is refused")):
                with pytest.raises((TypeError, ValueError)):
                    run(n)
            else:
                assert clause in ("give no points", "gives no points") and len(run(n)) == 0, (clause, n)
    for n in range(long_from, L.FILINGS + 1):
        assert len(run(n)) > 0, n


@pytest.mark.parametrize("name, said", [
    ("vs", "On short inputs, with the defaults: 1 to 19 bars give an empty array; from 20 bars on, as above."),
    ("sma", "On short inputs, with the defaults: 1 bar gives NaN at every bar; from 2 bars on, as above."),
    ("macd", "On short inputs, with the defaults: 1 to 25 bars give NaN at every bar of `histogram`, `macd` and "
             "`signal`; 26 to 33 bars give NaN at every bar of `histogram` and `signal`; from 34 bars on, as above."),
    ("revenue_growth_yo_y", "On short inputs: 1 to 4 filings give no points; from 5 filings on, as above."),
    # `ssa` and `ssb` hold 26 values more than the bars, and are 0 at every one of them up to 25 and 51 bars.
    ("ichimoku", "On short inputs, with the defaults: 1 to 8 bars give 0 at every bar of `kijun`, `lagging_span`, "
                 "`ssa`, `ssb` and `tenkan`; 9 to 25 bars give 0 at every bar of `kijun`, `lagging_span`, `ssa` and "
                 "`ssb`; 26 bars gives 0 at every bar of `lagging_span` and `ssb`; 27 to 51 bars give 0 at every "
                 "bar of `ssb`; from 52 bars on, as above."),
    ("adx", "On short inputs, with the defaults: 1 to 14 bars are refused: ValueError \"Not enough data points. "
            "Need at least 15, got 14\" (with 14 bars); from 15 bars on, as above."),
])
def test_hand_checked_statements(name, said):
    assert f"\n{said}\n" in entry(name)


def test_volume_surge_is_empty_below_its_period():
    assert len(velmora.vs([1.0] * 19)) == 0 and len(velmora.vs([1.0] * 20)) == 20
    assert len(velmora.vs([1.0] * 4, {"period": 5})) == 0 and len(velmora.vs([1.0] * 5, {"period": 5})) == 5


def test_a_missing_run_is_caught():
    """A statement that leaves out a run of lengths fails the check."""
    run = indicator_run("vs", indicator_args("vs"))
    with pytest.raises(AssertionError):
        check_statement("On short inputs, with the defaults: 1 to 9 bars give an empty array; from 10 bars on, "
                        "as above.", run, 150)
    with pytest.raises(AssertionError):
        check_statement("Returns: bool array, as long as `volumes`.", run, 150)


def test_ichimoku_spans_are_zero_up_to_their_windows():
    """`ssa` and `ssb` run 26 bars past the last one; up to 25 bars (`ssa`)
    and 51 bars (`ssb`) every one of their values is 0."""
    h, lo, c = (np.array([10.0, 12.0, 11.0, 13.0] * 15)[:n] for n in (60, 60, 60))
    for n, zero_ssa, zero_ssb in ((25, True, True), (26, False, True), (51, False, True), (52, False, False)):
        got = velmora.ichimoku(h[:n] + 1.0, lo[:n], c[:n])
        assert len(got["ssa"]) == len(got["ssb"]) == n + 26
        assert bool((got["ssa"] == 0.0).all()) == zero_ssa and bool((got["ssb"] == 0.0).all()) == zero_ssb, n


PLANTED_OMISSIONS = [
    # A series longer than the input left out of the runs that hold no value in it.
    ("ichimoku", "On short inputs, with the defaults: 1 to 8 bars give 0 at every bar of `kijun`, `lagging_span` "
                 "and `tenkan`; 9 to 25 bars give 0 at every bar of `kijun` and `lagging_span`; 26 bars gives 0 at "
                 "every bar of `lagging_span`; from 27 bars on, as above."),
    ("ichimoku", "On short inputs, with the defaults: 1 to 8 bars give 0 at every bar of `kijun`, `lagging_span`, "
                 "`ssa`, `ssb` and `tenkan`; 9 to 25 bars give 0 at every bar of `kijun`, `lagging_span`, `ssa` and "
                 "`ssb`; 26 bars gives 0 at every bar of `lagging_span` and `ssb`; from 27 bars on, as above."),
    # A refusal's count quoted with the run's first length, or at a length that gives another count.
    ("adx", "On short inputs, with the defaults: 1 to 14 bars are refused: ValueError \"Not enough data points. "
            "Need at least 15, got 14\" (with 1 bars); from 15 bars on, as above."),
    ("adx", "On short inputs, with the defaults: 1 to 14 bars are refused: ValueError \"Not enough data points. "
            "Need at least 15, got 1\" (with 14 bars); from 15 bars on, as above."),
    ("adx", "On short inputs, with the defaults: 1 to 14 bars are refused: ValueError \"Not enough data points. "
            "Need at least 15, got 13\" (with 13 bars); from 15 bars on, as above."),
]


@pytest.mark.parametrize("name, planted", PLANTED_OMISSIONS)
def test_a_planted_short_input_statement_fails(name, planted):
    """Each statement, true but for one omission or one count, fails the check."""
    seed, bars = L.WALKS[0]
    run = indicator_run(name, indicator_args(name, seed, bars))
    with pytest.raises(AssertionError):
        check_statement(planted, run, bars, zero=True)
