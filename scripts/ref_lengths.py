"""What a function gives on short inputs, found by calling it on every
length from 1 bar up to past its windows (used by gen_reference.py).

    indicator_short_text(call, walks, settings) -> text | None
        for an indicator function: `call(args)` calls it, `walks` are the
        argument dicts of its probe call on random walks of WALK_BARS bars;
    strategy_short_text(module, entry) -> text | None
        for a technical strategy, run by id through `run_strategy`;
    factor_short_text(module, name) -> text | None
        for a factor over filings (its filings cut to every count from 1:
        refused, no points or points);
    parse(text) -> (settings, [(first, last, clause)], long_from)
        the statement read back (tests/python/test_reference_lengths.py).

Each input series (and each series of a dict of series) is cut to its first
n values, for every n from 1 to the walk's length, the other arguments
kept. At each n the result is classed: refused (the exception's type and
message), or, per series of the result that has one value per bar on the
whole walk, or a fixed number of values more or fewer than the bars (a
span shifted past the last bar: the same offset on the whole walk and on
the walk one bar shorter), its length (as long as the input, empty, k
shorter or longer) and its values (NaN at every bar, 0 at every bar, or
values), and for a key that is a list on the whole walk, whether it is one.
Every such series of the result is classed, so a run names each one that
holds no value there, a longer-than-input one included. A statement is
written only where every walk gives the same classes at every n: the runs
of lengths whose class is not the one of the whole walk, in order, then the
length from which every class is that one ("past every window"). A
result that has no value on the whole walk (every value NaN or 0 at a key
that is not so on the longer walks) is looked at on LONG_BARS bars.
Results of a few values (a slope and an intercept, one value per price bin)
and indices of bars are not classed: their length is not one per bar.
"""
import re

import numpy as np

# The sentence of the reference's introduction that reads the statements.
INTRO = ("A paragraph \"On short inputs\" says what a function or a technical strategy gives on its inputs cut "
         "to every length from 1 bar up to past its windows (random walks of 120 bars, 460 where a series of the "
         "result has no value on those; a technical strategy's 400 bars; a factor's made-up filings, 48 quarters "
         "of one company, cut to every count from 1 filing), with the settings it names: the lengths that are "
         "refused, give no points, an empty or a shorter array, or NaN or 0 at every bar of a series that has values on a "
         "long input (one that runs past the last bar, as `ichimoku`'s `ssa`, included), each stated only where every "
         "walk tried agrees; then the length from which the result is "
         "what the entry says of a long input (\"as above\"). Where an entry has none, every length tried gave "
         "that, or the walks disagreed (marks and values that start at an event depend on the values).")

# The walks (seed, bars) the indicators are measured on, and the longer
# ones for a result with no value on those.
WALKS = ((6, 120), (5, 120), (7, 120))
LONG_WALKS = ((6, 460), (5, 460), (7, 460))
# Bars of the technical strategies' inputs: past every default window.
STRATEGY_BARS = 400
# The made-up filings (seeds, quarterly filings) the factors over filings
# are measured on: twelve years, past every window.
FILING_SEEDS = (1, 2)
FILINGS = 48
# A factor's outcome on a count of filings, but for a refusal.
POINTS = ("points",)
NO_POINTS = ("no points",)


def cut(value, n):
    """A series (or a dict of series) cut to its first n values; any other
    argument as it is."""
    if isinstance(value, np.ndarray) and value.ndim == 1:
        return value[:n]
    if isinstance(value, dict) and value and all(isinstance(x, np.ndarray) for x in value.values()):
        return {k: x[:n] for k, x in value.items()}
    return value


def _series_lengths(args):
    return {len(v) if isinstance(v, np.ndarray) else len(next(iter(v.values())))
            for v in args.values() if cut(v, 0) is not v}


def _per_bar(result, n, shorter=None):
    """{key or None: value} of the parts of a result that hold one value per
    bar (or are lists) on an input of n bars; given `shorter`, the result of
    the same call on n - 1 bars, also the float64 series that hold a fixed
    number of values more or fewer than the bars (the same offset on both)."""
    parts = result if isinstance(result, dict) else {None: result}
    others = shorter if isinstance(shorter, dict) else {None: shorter}

    def offset(k, v):
        o = others.get(k) if shorter is not None else None
        return (v.dtype == np.float64 and isinstance(o, np.ndarray) and o.ndim == 1 and len(v) != n
                and len(v) - n == len(o) - (n - 1))
    return {k: v for k, v in parts.items()
            if (isinstance(v, np.ndarray) and v.ndim == 1 and v.dtype != np.uint32
                and (len(v) == n or offset(k, v)))
            or isinstance(v, list)}


def _class_of(value, n, long_kind):
    """The class of one part at n bars: (length, values, kind)."""
    if long_kind == "list":
        if isinstance(value, list):
            return ("as long", "values", "list")
        values = np.asarray(value, dtype=float)
        return ("as long", "nan" if values.size and np.isnan(values).all() else "values", f"{value.dtype} array")
    length = "as long" if len(value) == n else "empty" if len(value) == 0 else len(value) - n
    shown = "values"
    if value.dtype == np.float64 and len(value):
        if np.isnan(value).all():
            shown = "nan"
        elif (value == 0.0).all():
            shown = "zero"
    return (length, shown, None)


def _outcome(call, args, n, parts):
    """The classes of the call on the arguments cut to n bars: ("refused",
    type, message) or ((key, class), ...) over `parts` ({key: kind})."""
    try:
        result = call({p: cut(v, n) for p, v in args.items()})
    except (TypeError, ValueError) as e:
        return ("refused", type(e).__name__, str(e))
    got = result if isinstance(result, dict) else {None: result}
    return tuple((k, _class_of(got[k], n, kind)) for k, kind in parts.items() if k in got)


def _walk_outcomes(call, args):
    """[(n, outcome)] for n from 1 to the walk's length, the classes of the
    whole walk, or None where the walk's series differ in length."""
    lengths = _series_lengths(args)
    if len(lengths) != 1:
        return None
    length = lengths.pop()
    whole = call(args)
    try:
        shorter = call({p: cut(v, length - 1) for p, v in args.items()}) if length > 1 else None
    except (TypeError, ValueError):
        shorter = None
    parts = {k: "list" if isinstance(v, list) else "array" for k, v in _per_bar(whole, length, shorter).items()}
    if not parts:
        return None
    outcomes = [(n, _outcome(call, args, n, parts)) for n in range(1, length + 1)]
    return outcomes, outcomes[-1][1]


def _unsettled(whole):
    """Whether the whole walk's classes leave a series without a value."""
    return whole[0] == "refused" or any(c[1] in ("nan", "zero") for _, c in whole)


def _same_message(a, b):
    """Two refusals alike but for the bar count they name."""
    return a[:2] == b[:2] and re.sub(r"\d+", "#", a[2]) == re.sub(r"\d+", "#", b[2])


def _alike(a, b):
    return a == b or (a[0] == "refused" == b[0] and _same_message(a, b))


def _runs(outcomes, whole):
    """[(first, last, outcome at first, outcome at last)] of the lengths
    from 1 bar up whose outcome is not the whole walk's, consecutive alike
    ones merged; None where the whole walk's outcome comes and then
    another (the classes come and go)."""
    runs = []
    settled = False
    for n, got in outcomes:
        if _alike(got, whole):
            settled = True
        elif settled:
            return None
        elif runs and _alike(runs[-1][3], got):
            runs[-1] = (runs[-1][0], n, runs[-1][2], got)
        else:
            runs.append((n, n, got, got))
    return runs


def _agreed(found):
    """The first of [(runs, whole outcome)] where every input gives the same
    whole outcome and runs alike (the same lengths, outcomes alike); None
    otherwise."""
    first = found[0]
    if any(f[1] != first[1] or [r[:2] for r in f[0]] != [r[:2] for r in first[0]] for f in found[1:]):
        return None
    if any(not _alike(a[2], b[2]) for f in found[1:] for a, b in zip(f[0], first[0])):
        return None
    return first


def _measured(call, walks):
    """The runs on short inputs and the length from which the outcome is the
    whole walk's, where every walk agrees; None otherwise."""
    found = []
    for args in walks:
        got = _walk_outcomes(call, args)
        if got is None:
            return None
        outcomes, whole = got
        runs = _runs(outcomes, whole)
        if runs is None:
            return None
        found.append((runs, whole))
    return _agreed(found)


def _bars(first, last, unit="bar"):
    if first == last:
        return f"{first} {unit}{'s' if first > 1 else ''}"
    return f"{first} to {last} {unit}s"


def _keys(keys):
    named = [f"`{k}`" for k in keys]
    return named[0] if len(named) == 1 else ", ".join(named[:-1]) + " and " + named[-1]


VALUE_WORDS = {"nan": "NaN at every bar", "zero": "0 at every bar"}


def _length_words(length):
    if length == "empty":
        return "an empty array"
    return f"an array {abs(length)} {'shorter' if length < 0 else 'longer'} than the input"


def _clause(run, whole):
    """What the call gives at the lengths of one run, against the whole
    walk's classes."""
    first, last, at_first, got = run
    give = "give" if last > first else "gives"
    if got == NO_POINTS:
        return f"{give} no points"
    if got[0] == "refused":
        counted = f" (with {last} bars)" if at_first != got else ""
        return f"{'are' if last > first else 'is'} refused: {got[1]} \"{got[2]}\"{counted}"
    before = dict(whole)
    if list(dict(got)) == [None]:
        length, shown, kind = dict(got)[None]
        return f"{give} " + (_length_words(length) if length != before[None][0] else VALUE_WORDS[shown])
    said = {}
    for key, (length, shown, kind) in got:
        if (length, shown, kind) == before.get(key):
            continue
        if kind is not None and kind != "list":
            text = f"a {kind} of NaN (not a list) as"
        elif length != before.get(key, ("as long",))[0]:
            # Another length than on the whole walk; a series of the whole
            # walk's length (as long as the input, or a fixed offset longer)
            # is said by its values.
            text = _length_words(length).replace(" array", "") + " array as"
        else:
            text = VALUE_WORDS[shown] + " of"
        said.setdefault(text, []).append(key)
    parts = [f"{text} {_keys(keys)}" for text, keys in said.items()]
    return f"{give} " + ", ".join(parts)


def _statement(measured, settings, unit="bar"):
    """The sentence: each run's bars (or filings) and what they give, then
    the length from which the call gives what it gives on the whole input."""
    runs, whole = measured
    head = f"On short inputs{', ' + settings if settings else ''}: "
    clauses = [f"{_bars(run[0], run[1], unit)} {_clause(run, whole)}" for run in runs]
    return head + "; ".join(clauses) + f"; from {runs[-1][1] + 1} {unit}s on, as above."


def indicator_short_text(call, walks, long_walks, settings):
    """The short-input statement of an indicator function (None where every
    length gives what the whole walk gives, or where the walks disagree).
    `walks` and `long_walks` are callables giving the argument dicts."""
    measured = _measured(call, walks())
    if measured is not None and _unsettled(measured[1]):
        measured = _measured(call, long_walks())
        if measured is not None and _unsettled(measured[1]):
            measured = None
    if not measured or not measured[0]:
        return None
    return _statement(measured, settings)


def strategy_inputs(entry, seed):
    """A technical strategy's input on STRATEGY_BARS bars: the probe's sine
    wave (seed 0) or a random walk, each series it reads."""
    from ref_common import probe_input
    import ref_signals
    if seed == 0:
        return probe_input(entry["reads"])
    bars = dict(ref_signals.walk_bars(STRATEGY_BARS, seed))
    bars["timestamps"] = np.arange(STRATEGY_BARS) * 60000.0
    return {k: np.asarray(bars[k], dtype=float) for k in entry["reads"]}


def strategy_call(module, entry):
    """call(input) of a technical strategy at its defaults (a pair strategy
    given second closes as long as its closes)."""
    from ref_common import pair_config

    def call(args):
        data = args["input"]
        return module.run_strategy(entry["id"], data, pair_config(entry, data) or None)
    return call


def strategy_short_text(module, entry, seeds=(0, 1)):
    """The short-input statement of a technical strategy (None where every
    length is taken)."""
    call = strategy_call(module, entry)

    def shaped(args):
        return call({"input": args})
    measured = _measured(shaped, [strategy_inputs(entry, s) for s in seeds])
    if not measured or not measured[0]:
        return None
    return _statement(measured, "with the defaults")


def factor_short_text(module, name, seeds=FILING_SEEDS, count=FILINGS):
    """The short-input statement of a factor over filings: its filings cut
    to every count from 1 (the other record lists whole), at its defaults
    (None where every count gives points, or where the lists disagree)."""
    from ref_common import parameters_of
    import ref_nonfinite
    params = [p for p, _ in parameters_of(module, name)]
    tunable = any(optional for _, optional in parameters_of(module, name))
    if name not in module.get_factor_registry()["factors"] or "fundamentals" not in params:
        return None

    def call(records):
        points = getattr(module, name)(*[records.get(p) for p in params])
        return NO_POINTS if len(points) == 0 else POINTS

    found = []
    for seed in seeds:
        filings = ref_nonfinite.factor_filings(seed, count)
        records = {"prices": ref_nonfinite.factor_prices(filings, seed), **ref_nonfinite.factor_samples(seed)}
        outcomes = []
        for n in range(1, count + 1):
            try:
                outcomes.append((n, call({**records, "fundamentals": filings[:n]})))
            except (TypeError, ValueError) as e:
                outcomes.append((n, ("refused", type(e).__name__, str(e))))
        runs = _runs(outcomes, outcomes[-1][1])
        if runs is None or outcomes[-1][1] != POINTS:
            return None
        found.append((runs, POINTS))
    measured = _agreed(found)
    if not measured or not measured[0]:
        return None
    return _statement(measured, "with the defaults" if tunable else "", "filing")


STATEMENT = re.compile(r"^On short inputs(?:, (.*?))?: (.*); from (\d+) (?:bar|filing)s on, as above\.$", re.M)
RUN = re.compile(r"^(\d+)(?: to (\d+))? (?:bar|filing)s? (.*)$")


def parse(text):
    """(settings, [(first, last, clause)], long_from) of the statement in an
    entry; None where it has none."""
    found = STATEMENT.search(text)
    if not found:
        return None
    runs = []
    for part in re.split(r"; (?=\d+(?: to \d+)? (?:bar|filing)s? (?:are|is|gives?) )", found[2]):
        m = RUN.match(part)
        runs.append((int(m[1]), int(m[2] or m[1]), m[3]))
    return found[1], runs, int(found[3])
