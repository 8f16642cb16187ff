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


def series(result, n):
    """{key: array} of the parts of a result with one value per bar on n bars."""
    parts = result if isinstance(result, dict) else {None: result}
    return {k: v for k, v in parts.items()
            if isinstance(v, np.ndarray) and v.ndim == 1 and len(v) == n and v.dtype != np.uint32}


def empty_of_values(v):
    """Whether a series holds only NaN (a float series) or is empty."""
    return len(v) == 0 or (v.dtype == np.float64 and bool(np.isnan(v).all()))


KEYS = r"((?:`\w+`(?:, | and )?)+)"
REFUSED = re.compile(r'^(?:is|are) refused: (\w+) "(.*)"(?: \(with (\d+) bars\))?$')
WHOLE = re.compile(r"^gives? (?:(an empty array)|an array (\d+) (shorter|longer) than the input|(NaN|0) at every bar)$")
GROUPS = re.compile(r"(NaN|0) at every bar of " + KEYS + r"|an? (empty|\d+ shorter|\d+ longer) array as " + KEYS
                    + r"|a (\w+) array of NaN \(not a list\) as " + KEYS)


def keys_of(text):
    return re.findall(r"`(\w+)`", text)


def check_clause(clause, run, n, last, full, bars):
    """The clause of the run holding n holds on n bars; `full` is the
    result on the whole walk of `bars` bars."""
    refused = REFUSED.match(clause)
    if refused:
        with pytest.raises((TypeError, ValueError)) as e:
            run(n)
        assert type(e.value).__name__ == refused[1], (clause, n)
        if not refused[3] or n == last:
            assert str(e.value) == refused[2], (clause, n)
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
            assert len(v) == n and (np.isnan(v).all() if value == "NaN" else (v == 0.0).all()), (clause, key, n)
        for key in keys_of(keys2):
            size = 0 if length == "empty" else int(length.split()[0]) * (-1 if "shorter" in length else 1) + n
            assert len(got[key]) == size, (clause, key, n)
        for key in keys_of(keys3):
            assert str(got[key].dtype) == kind and np.isnan(got[key]).all(), (clause, key, n)
        named |= set(keys_of(keys) + keys_of(keys2) + keys_of(keys3))
    assert named == set(keys_of(clause)), clause
    # The keys the clause does not name give what they give on the whole walk.
    for key, v in series(full, bars).items():
        if key not in named and not empty_of_values(v):
            assert not empty_of_values(got[key]), (clause, key, n)


def check_long(run, n, full, bars, events=False):
    """n bars give what the whole walk gives: no refusal, a value per bar
    in every series that has values on the whole walk (with `events`, where
    values start at an input's first bar that is not 0, only the length)."""
    got = run(n)
    for key, v in series(full, bars).items():
        mine = got[key] if key is not None else got
        if isinstance(mine, list):
            continue
        assert len(mine) == n, (key, n)
        if not empty_of_values(v) and not events:
            assert not empty_of_values(mine), (key, n)


def check_statement(text, run, bars):
    full = run(bars)
    said = L.parse(text)
    events = "NaN before the first bar whose" in text
    if said is None:
        for n in range(1, UNSAID + 1):
            check_long(run, n, full, bars, events)
        return
    _, runs, long_from = said
    assert runs[0][0] == 1 and all(a[1] + 1 == b[0] for a, b in zip(runs, runs[1:])) and runs[-1][1] + 1 == long_from
    for first, last, clause in runs:
        for n in range(first, last + 1):
            check_clause(clause, run, n, last, full, bars)
    for n in range(long_from, min(long_from + PAST, bars) + 1):
        check_long(run, n, full, bars, events)


# ttm_squeeze's `breakout` is a list only where a bar holds a direction (its
# entry says so); the other keys are checked.
MIXED = {"ttm_squeeze"}


@pytest.mark.parametrize("name", INDICATORS)
def test_indicator_short_inputs(name):
    args = indicator_args(name)
    if not any(L.cut(v, 0) is not v for v in args.values()) or name in MIXED and "On short inputs" not in entry(name):
        pytest.skip("takes no series" if name not in MIXED else "a key's kind depends on the values")
    check_statement(entry(name), indicator_run(name, args), 150)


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
