"""Technical strategies: the first bar a strategy can signal at, and the
first bar from which a stated rule holds, measured by running it (used by
gen_reference.py and ref_claims_strategies.py).

    early_inputs(n, seed) -> ((name, bars), ...)
    earliest_signal(module, entry, seed) -> (bar, input name) or None
    earliest_text(module, entry) -> the entry's line on its first signal
    agreement_start(signals, expected) -> first bar from which both agree
    probed_text(module, strategy_id, probes) -> the entry's "Probed:" line

A strategy's first signal depends on its input: a window must be full and
the rule must name the bar. The inputs here are made to name early bars:
steady rises and falls (every bar a new high or low), a turn or a jump at
one of several early bars, fast swings and zigzags (crossings at every few
bars), volatile walks, besides the measuring inputs of ref_signals, in
several draws (seeds). The earliest bar any of them signals at, with the
defaults, is what an entry states: as the bar the strategy can start to
signal at where most draws reach it, as the earliest seen (with the spread
of the draws) where the bar depends on the input. A rule probe
(ref_claims_strategies.rule) is checked on its own inputs and on these,
from bar 0, and its entry gives the first bar from which it holds.

The inputs are built from operations whose last bits do not depend on the
processor (ref_common's element-wise functions, not NumPy's vectorised
exp, sin and power). Even so a strategy's decision at a bar can be a
rounding: on a steady fall kst's line and its signal line are equal but for
a rounding (their difference 0 or 1.4e-14), so whether it crosses there
depends on the last bits of both. An input and bar taken as a witness must
not rest on such a tie: an input whose first signal bar moves when its
prices move by up to NUDGE_ULPS units in the last place (two fixed patterns
of nudges, decided_bar) is left out of a draw's earliest bar and is never
named; the draw's earliest bar is that of the inputs whose first signal
stays where it is.

A strategy whose run without a config (None) takes other defaults than a
config dict fills in (wma_confirmation: period 14 against 20) has two
default sets; two_default_sets finds them by running both forms on the
inputs of draw 0, and its entry has a "First signal" line for each form.
A strategy refused without a config (the pair strategies need
`secondCloses`) has only the config dict's.

Only NumPy and the module are needed; the module is passed in.
"""
import functools

import numpy as np

import ref_signals
from ref_common import c_exp, c_pow, c_sin

EARLY_BARS = 600
# The draws of the inputs (seeds of early_inputs and of the measuring
# inputs) a rule's first bar is measured over, and an entry's first signal.
DRAWS = range(6)
EARLIEST_DRAWS = range(12)
TURNS = (2, 4, 8, 12, 16, 20, 24, 30, 40, 60)
SWING_CYCLES = (4, 6, 10, 16, 24, 40)


def _bars_of(closes, rng, spread=0.004):
    """Opens, highs, lows and volumes around `closes`: each open the close
    before (bar 0: its close), highs and lows beyond both by up to `spread`
    of them, volumes lognormal around e^12, rounded."""
    closes = np.asarray(closes, float)
    opens = np.concatenate([[closes[0]], closes[:-1]])
    highs = np.maximum(opens, closes) * (1.0 + rng.uniform(0.0, spread, len(closes)))
    lows = np.minimum(opens, closes) * (1.0 - rng.uniform(0.0, spread, len(closes)))
    volumes = np.round(rng.lognormal(12.0, 0.5, len(closes)))
    return {"closes": closes, "opens": opens, "highs": highs, "lows": lows, "volumes": volumes}


@functools.lru_cache(maxsize=32)
def early_inputs(n=EARLY_BARS, seed=0):
    """((name, bars), ...): inputs on which rules name early bars; `seed`
    varies the random parts, the rates and the turning bars (the tests take
    other seeds than the reference). One tuple per arguments, shared: not
    to be changed."""
    rng = np.random.default_rng(1000 + seed)
    i = np.arange(n, dtype=float)
    rate = 0.01 + 0.002 * seed
    out = [("a steady rise", _bars_of(100.0 * c_pow(1.0 + rate, i), rng)),
           ("a steady fall", _bars_of(100.0 * c_pow(1.0 - rate, i), rng))]
    for turn in TURNS:
        t = turn + seed % 3
        peak = np.where(i <= t, i, 2 * t - i)
        out.append((f"a rise turning down at bar {t}", _bars_of(100.0 * c_exp(0.02 * peak), rng)))
        out.append((f"a fall turning up at bar {t}", _bars_of(100.0 * c_exp(-0.02 * peak), rng)))
        jump = np.where(i < t, 0.0, 1.0)
        out.append((f"flat-ish, then a jump at bar {t}", _bars_of(100.0 * c_exp(0.001 * c_sin(i) + 0.1 * jump),
                                                                 rng)))
        out.append((f"flat-ish, then a drop at bar {t}", _bars_of(100.0 * c_exp(0.001 * c_sin(i) - 0.1 * jump),
                                                                 rng)))
    for cycle in SWING_CYCLES:
        for phase in (0.0, np.pi / 2, np.pi, 1.5 * np.pi):
            c = cycle + seed % 2
            out.append((f"swings of {c} bars (phase {phase:.2f})",
                        _bars_of(100.0 * (1.0 + 0.1 * c_sin(2 * np.pi * i / c + phase)), rng)))
    out.append(("a zigzag of 3 % a bar", _bars_of(100.0 * (1.0 + 0.03 * c_pow(-1.0, i)), rng)))
    out.append(("a zigzag of 3 % a bar, falling first", _bars_of(100.0 * (1.0 - 0.03 * c_pow(-1.0, i)), rng)))
    for s in range(6):
        out.append((f"a volatile random walk ({s + 1})", dict(ref_signals.walk_bars(n, 700 + 10 * seed + s,
                                                                                     step=0.05))))
    out.append(("the swinging bars", ref_signals.walk_bars(n, 900 + seed)))
    return tuple(out)


def early_draws(n=EARLY_BARS, draws=None):
    """The early inputs of every draw of DRAWS (or of `draws`)."""
    return tuple(item for seed in (DRAWS if draws is None else draws) for item in early_inputs(n, seed))


def all_inputs(seed=0):
    """The early inputs and ref_signals' measuring inputs."""
    return early_inputs(EARLY_BARS, seed) + ref_signals.measuring_inputs(seed=seed)


def first_signal_bar(signals):
    """The first bar with a signal, or None."""
    at = np.flatnonzero(np.asarray(signals))
    return int(at[0]) if len(at) else None


# A first signal bar that moves when the prices move by this many units in
# the last place, or fewer, is decided by a rounding.
NUDGE_ULPS = 4
NUDGES = (1, 2)


def nudged(data, k):
    """The bars with each bar's prices multiplied by 1 + j x 2^-52, j drawn
    from -NUDGE_ULPS to NUDGE_ULPS (pattern `k`); an open equal to the close
    before moves with that close. Volumes and other series are kept."""
    rng = np.random.default_rng(k)
    closes = np.asarray(data["closes"], float)
    factor = 1.0 + rng.integers(-NUDGE_ULPS, NUDGE_ULPS + 1, len(closes)) * 2.0 ** -52
    out = dict(data)
    for key in ("closes", "highs", "lows"):
        if key in data:
            out[key] = np.asarray(data[key], float) * factor
    if "opens" in data:
        opens = np.asarray(data["opens"], float)
        before = np.concatenate([[1.0], factor[:-1]])
        follows = np.concatenate([[False], opens[1:] == closes[:-1]])
        out["opens"] = opens * np.where(follows, before, factor)
    return out


def config_of(entry, data, bare):
    """None for a run without a config, else the config dict of the defaults
    (a pair strategy's second closes beside it)."""
    return None if bare else ref_signals.with_pair(entry, data, {})


def signal_bar(module, entry, data, bare=False):
    """The first bar the strategy signals at on `data` with its defaults, or
    None (no signal, or the run refused)."""
    signals = ref_signals.run(module, entry, data, config_of(entry, data, bare))
    return None if signals is None else first_signal_bar(signals)


def decided_bar(module, entry, data, bare=False):
    """The first signal bar on `data`, or None where there is none or where
    nudging the prices by a few units in the last place moves it (a rounding
    decides it)."""
    bar = signal_bar(module, entry, data, bare)
    if bar is None or any(signal_bar(module, entry, nudged(data, k), bare) != bar for k in NUDGES):
        return None
    return bar


@functools.lru_cache(maxsize=None)
def _earliest(module, strategy_id, entry_key, seed, bare):
    entry = _ENTRIES[entry_key]
    found = sorted((bar, index, name) for index, (name, data) in enumerate(all_inputs(seed))
                   for bar in [signal_bar(module, entry, data, bare)] if bar is not None)
    inputs = all_inputs(seed)
    for bar, index, name in found:
        if decided_bar(module, entry, inputs[index][1], bare) == bar:
            return bar, name
    return None


_ENTRIES = {}


def earliest_signal(module, entry, seed=0, bare=False):
    """(bar, input name): the earliest bar at which the strategy signals, with
    its defaults (without a config where `bare`, else those a config dict
    fills in), on the inputs of `seed` whose first signal no rounding decides
    (the first input reaching it), or None where none signals."""
    key = (entry["id"], tuple(sorted(entry["reads"])))
    _ENTRIES[key] = entry
    return _earliest(module, entry["id"], key, seed, bare)


def earliest_over_draws(module, entry, draws=EARLIEST_DRAWS, bare=False):
    """[(bar, input name) or None for each draw]."""
    return [earliest_signal(module, entry, seed, bare) for seed in draws]


def two_default_sets(module, entry, seed=0):
    """Whether a run without a config gives other signals than a run with a
    config dict that leaves every key out, on some input of draw `seed`
    (False where a run without a config is refused on every input)."""
    for _, data in all_inputs(seed):
        bare = ref_signals.run(module, entry, data, None)
        filled = ref_signals.run(module, entry, data, config_of(entry, data, False))
        if bare is not None and (filled is None or not np.array_equal(bare, filled)):
            return True
    return False


INTRO = ("An entry's \"First signal\" line gives the earliest bar the strategy signals at with its defaults, "
         "over inputs made to signal early (steady rises and falls, a turn or a jump at one of several early bars, "
         "fast swings and zigzags, volatile random walks: 600 bars each) and the measuring inputs, in "
         f"{len(EARLIEST_DRAWS)} draws (other seeds, rates and turning bars), with an input that reaches it. Where "
         "two thirds of the draws or more reach that bar, it is where the strategy can start to signal (its windows "
         "filled), and no input tried signals before it; where fewer do, the first signal depends on the input (a "
         "shape to form, a level to cross), and the line gives the spread of the draws' earliest bars. A "
         "\"Probed:\" line that checks a rule over walks gives the first bar from which the rule holds on every "
         "input tried, the probe's own and those made to signal early (in "
         f"{len(DRAWS)} draws), checked from bar 0 to the end. An input whose first signal moves when its prices "
         f"move by up to {NUDGE_ULPS} units in the last place (a rounding decides it) is neither counted nor named. "
         "A strategy that takes other defaults when run without a config (None) than a config dict fills in has a "
         "line for each: \"with the defaults of a run without a config\" and \"with the defaults a config dict "
         "fills in\".")


# The defaults a "First signal" line is about, where a strategy has two sets:
# {bare: words after "with the defaults"}.
FORMS = {True: " of a run without a config", False: " a config dict fills in"}


def earliest_text(module, entry):
    """The entry's "First signal" lines: one, or for a strategy with two
    default sets (two_default_sets) one for a run without a config and one
    for a config dict, separated by a blank line."""
    if two_default_sets(module, entry):
        return "\n\n".join(form_text(module, entry, bare, FORMS[bare]) for bare in (True, False))
    return form_text(module, entry, False, "")


def form_text(module, entry, bare, form):
    """A line on the first possible signal: the earliest bar over the draws,
    said to be the first bar it can signal at where two thirds of the draws
    reach it (a window to fill: the bar is the same for most inputs), and
    the earliest seen, with the spread over the draws, where fewer do (a
    shape to form: the bar depends on the input)."""
    found = earliest_over_draws(module, entry, bare=bare)
    bars = [f[0] for f in found if f is not None]
    head = f"First signal: with the defaults{form}"
    if not bars:
        return f"{head}, none on any input tried ({len(found)} draws)."
    bar = min(bars)
    name = next(f[1] for f in found if f is not None and f[0] == bar)
    if 3 * bars.count(bar) >= 2 * len(found):
        return (f"{head}, bar {bar} at the earliest (input \"{name}\"); no input tried "
                f"signals before it ({bars.count(bar)} of {len(found)} draws reach bar {bar}).")
    silent = len(found) - len(bars)
    return (f"{head}, it depends on the input: bar {bar} at the earliest seen (input "
            f"\"{name}\"); the earliest bar of each of the {len(found)} draws ranges from bar {bar} to bar "
            f"{max(bars)}" + (f" ({silent} draws give no signal)." if silent else "."))


def agreement_start(signals, expected):
    """The first bar from which `signals` and `expected` agree to the end (0
    where they agree everywhere; the length where they differ at the last
    bar)."""
    differ = np.flatnonzero(np.asarray(signals) != np.asarray(expected))
    return int(differ[-1]) + 1 if len(differ) else 0


def probe_start(module, probe):
    """(the first bar from which a rule probe's rule holds on every input it
    is checked on, an input that needs it), or None for a probe that checks
    drawn shapes or other cases bar by bar from bar 0 (it has no start)."""
    return probe.start(module) if hasattr(probe, "start") else None


def probed_text(module, strategy_id, probes):
    """The line "Probed: ..." of a technical strategy: its probe's text,
    after the first bar from which the rule holds where the probe checks a
    rule over walks; a probe that fails stops the generator."""
    text, probe = probes[strategy_id]
    if not probe(module):
        raise AssertionError(f"{strategy_id}: the description probe fails: {text}")
    start = probe_start(module, probe)
    if start is None:
        return f"Probed: {text}."
    bar = start[0]
    if bar == 0:
        return f"Probed: from bar 0 on, {text}."
    return f"Probed: from bar {bar} on (bar {bar - 1} breaks it on an input tried), {text}."
