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

Only NumPy and the module are needed; the module is passed in.
"""
import functools

import numpy as np

import ref_signals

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
    out = [("a steady rise", _bars_of(100.0 * (1.0 + rate) ** i, rng)),
           ("a steady fall", _bars_of(100.0 * (1.0 - rate) ** i, rng))]
    for turn in TURNS:
        t = turn + seed % 3
        peak = np.where(i <= t, i, 2 * t - i)
        out.append((f"a rise turning down at bar {t}", _bars_of(100.0 * np.exp(0.02 * peak), rng)))
        out.append((f"a fall turning up at bar {t}", _bars_of(100.0 * np.exp(-0.02 * peak), rng)))
        jump = np.where(i < t, 0.0, 1.0)
        out.append((f"flat-ish, then a jump at bar {t}", _bars_of(100.0 * np.exp(0.001 * np.sin(i) + 0.1 * jump),
                                                                 rng)))
        out.append((f"flat-ish, then a drop at bar {t}", _bars_of(100.0 * np.exp(0.001 * np.sin(i) - 0.1 * jump),
                                                                 rng)))
    for cycle in SWING_CYCLES:
        for phase in (0.0, np.pi / 2, np.pi, 1.5 * np.pi):
            c = cycle + seed % 2
            out.append((f"swings of {c} bars (phase {phase:.2f})",
                        _bars_of(100.0 * (1.0 + 0.1 * np.sin(2 * np.pi * i / c + phase)), rng)))
    out.append(("a zigzag of 3 % a bar", _bars_of(100.0 * (1.0 + 0.03 * (-1.0) ** i), rng)))
    out.append(("a zigzag of 3 % a bar, falling first", _bars_of(100.0 * (1.0 - 0.03 * (-1.0) ** i), rng)))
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


@functools.lru_cache(maxsize=None)
def _earliest(module, strategy_id, entry_key, seed):
    entry = _ENTRIES[entry_key]
    found = None
    for name, data in all_inputs(seed):
        signals = ref_signals.run(module, entry, data, ref_signals.with_pair(entry, data, {}))
        bar = None if signals is None else first_signal_bar(signals)
        if bar is not None and (found is None or bar < found[0]):
            found = (bar, name)
    return found


_ENTRIES = {}


def earliest_signal(module, entry, seed=0):
    """(bar, input name): the earliest bar at which the strategy signals, with
    its defaults, on the inputs of `seed` (the first input reaching it), or
    None where none signals."""
    key = (entry["id"], tuple(sorted(entry["reads"])))
    _ENTRIES[key] = entry
    return _earliest(module, entry["id"], key, seed)


def earliest_over_draws(module, entry, draws=EARLIEST_DRAWS):
    """[(bar, input name) or None for each draw]."""
    return [earliest_signal(module, entry, seed) for seed in draws]


INTRO = ("An entry's \"First signal\" line gives the earliest bar the strategy signals at with its defaults, "
         "over inputs made to signal early (steady rises and falls, a turn or a jump at one of several early bars, "
         "fast swings and zigzags, volatile random walks: 600 bars each) and the measuring inputs, in "
         f"{len(EARLIEST_DRAWS)} draws (other seeds, rates and turning bars), with an input that reaches it. Where "
         "two thirds of the draws or more reach that bar, it is where the strategy can start to signal (its windows "
         "filled), and no input tried signals before it; where fewer do, the first signal depends on the input (a "
         "shape to form, a level to cross), and the line gives the spread of the draws' earliest bars. A "
         "\"Probed:\" line that checks a rule over walks gives the first bar from which the rule holds on every "
         "input tried, the probe's own and those made to signal early (in "
         f"{len(DRAWS)} draws), checked from bar 0 to the end.")


def earliest_text(module, entry):
    """The entry's line on its first possible signal: the earliest bar over
    the draws, said to be the first bar it can signal at where two thirds of
    the draws reach it (a window to fill: the bar is the same for most
    inputs), and the earliest seen, with the spread over the draws, where
    fewer do (a shape to form: the bar depends on the input)."""
    found = earliest_over_draws(module, entry)
    bars = [f[0] for f in found if f is not None]
    if not bars:
        return f"First signal: with the defaults, none on any input tried ({len(found)} draws)."
    bar = min(bars)
    name = next(f[1] for f in found if f is not None and f[0] == bar)
    if 3 * bars.count(bar) >= 2 * len(found):
        return (f"First signal: with the defaults, bar {bar} at the earliest (input \"{name}\"); no input tried "
                f"signals before it ({bars.count(bar)} of {len(found)} draws reach bar {bar}).")
    silent = len(found) - len(bars)
    return (f"First signal: with the defaults, it depends on the input: bar {bar} at the earliest seen (input "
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
