"""What docs/reference.md says of the first bar a technical strategy signals
at and of the first bar from which a probed rule holds, counted again:

- every entry has a "First signal" line, two for a strategy whose run
  without a config takes other defaults than a config dict fills in (and
  only for those, found again on another draw); the input a line names
  signals first at that bar, no rounding deciding it, the draws' earliest
  bars are those said, and where the line says no input signals before it,
  other draws of the inputs (other seeds, rates and turning bars) do not
  either;
- every "Probed:" line that checks a rule over walks gives the first bar
  from which the rule holds: it holds from there on other draws of the
  inputs, and on the inputs the reference was made from one bar earlier
  breaks it.

A bar said one too early or one too late fails (the planted cases below)."""
import re

import numpy as np
import pytest

import velmora
from test_reference import DECLARATIONS, strategy_entry
from test_reference import GENERATOR as G

import ref_claims_strategies as C  # noqa: E402  (scripts/ is on the path once the generator is loaded)
import ref_first_signal as F  # noqa: E402
import ref_signals as R  # noqa: E402

TECHNICAL = {e["id"]: e for e in DECLARATIONS["technical_strategies"]}
# Other draws than the reference's: for the first signal (F.EARLIEST_DRAWS)
# and for a rule's first bar (F.DRAWS).
OTHER_EARLIEST_DRAWS = range(12, 16)
OTHER_RULE_DRAWS = (6, 7, 8)

FORM = r"^First signal: with the defaults(?P<form> of a run without a config| a config dict fills in)?, "
EARLIEST = re.compile(FORM + r"bar (\d+) at the earliest \(input \"(.+?)\"\); no input "
                      r"tried signals before it \((\d+) of (\d+) draws reach bar \d+\)\.$", re.M)
DEPENDS = re.compile(FORM + r"it depends on the input: bar (\d+) at the earliest seen "
                     r"\(input \"(.+?)\"\); the earliest bar of each of the (\d+) draws ranges from bar \d+ to bar "
                     r"(\d+)(?: \((\d+) draws give no signal\))?\.$", re.M)
PROBED_FROM = re.compile(r"^Probed: from bar (\d+) on(?: \(bar (\d+) breaks it on an input tried\))?, ", re.M)


def first_bar(strategy_id, data, bare=False):
    """The first signal bar on `data` (without a config where `bare`), None
    where a rounding decides it (F.decided_bar)."""
    return F.decided_bar(velmora, TECHNICAL[strategy_id], data, bare)


def named_input_bars(strategy_id, name, bare=False):
    """The first signal bars of the inputs called `name` in the reference's draws."""
    return [first_bar(strategy_id, data, bare) for seed in F.EARLIEST_DRAWS for n, data in F.all_inputs(seed)
            if n == name]


def first_signal_problems(strategy_id, text):
    """What is wrong in the "First signal" lines of an entry's text, counted
    again (an empty list where they hold)."""
    lines = sorted([*EARLIEST.finditer(text), *DEPENDS.finditer(text)], key=lambda m: m.start())
    if not lines:
        return ["no \"First signal\" line"]
    forms = [m["form"] for m in lines]
    if forms not in ([None], [F.FORMS[True], F.FORMS[False]]):
        return [f"the lines' forms are {forms}"]
    if (len(lines) == 2) != (strategy_id in TWO_SETS):
        return [f"{len(lines)} lines; a run without a config takes other defaults: {strategy_id in TWO_SETS}"]
    return [p for m in lines for p in line_problems(strategy_id, m, m["form"] == F.FORMS[True])]


def line_problems(strategy_id, found, bare):
    if found.re is EARLIEST:
        bar, name, reach, draws = int(found[2]), found[3], int(found[4]), int(found[5])
        problems = []
        if bar not in named_input_bars(strategy_id, name, bare):
            problems.append(f"input {name!r} does not signal first at bar {bar}")
        per_draw = [first_bar_over(strategy_id, seed, bare) for seed in F.EARLIEST_DRAWS]
        if draws != len(per_draw) or reach != sum(b == bar for b in per_draw) or 3 * reach < 2 * draws or bar != min(
                b for b in per_draw if b is not None):
            problems.append(f"{reach} of {draws} draws reach bar {bar}: counted {per_draw}")
        for seed in OTHER_EARLIEST_DRAWS:
            earlier = first_bar_over(strategy_id, seed, bare)
            if earlier is not None and earlier < bar:
                problems.append(f"draw {seed} signals at bar {earlier}, before bar {bar}")
        return problems
    bar, name, draws, latest = int(found[2]), found[3], int(found[4]), int(found[5])
    silent = int(found[6] or 0)
    per_draw = [first_bar_over(strategy_id, seed, bare) for seed in F.EARLIEST_DRAWS]
    seen = [b for b in per_draw if b is not None]
    problems = []
    if bar not in named_input_bars(strategy_id, name, bare):
        problems.append(f"input {name!r} does not signal first at bar {bar}")
    if (draws, bar, latest, silent) != (len(per_draw), min(seen), max(seen), len(per_draw) - len(seen)):
        problems.append(f"the draws' earliest bars are {per_draw}")
    if 3 * seen.count(bar) >= 2 * len(per_draw):
        problems.append("two thirds of the draws reach the earliest bar: it is said to depend on the input")
    return problems


def first_bar_over(strategy_id, seed, bare=False):
    """The earliest first signal bar of the inputs of draw `seed` that no
    rounding decides."""
    bars = [first_bar(strategy_id, data, bare) for _, data in F.all_inputs(seed)]
    bars = [b for b in bars if b is not None]
    return min(bars) if bars else None


# The strategies whose run without a config gives other signals than one with
# a config dict, found on another draw than the reference's.
TWO_SETS = {s for s, entry in TECHNICAL.items() if F.two_default_sets(velmora, entry, seed=12)}


def test_two_default_sets_are_wma_confirmation_s():
    """wma_confirmation runs with period 14 without a config and with period
    20 in a config dict: closes rising at every bar first buy at bar 14 and
    at bar 20. The pair strategies are refused without a config."""
    assert TWO_SETS == {"wma_confirmation"}
    closes = {"closes": np.arange(1.0, 61.0)}
    assert F.first_signal_bar(velmora.run_strategy("wma_confirmation", closes)) == 14
    assert F.first_signal_bar(velmora.run_strategy("wma_confirmation", closes, {})) == 20
    text = strategy_entry("wma_confirmation")
    assert "First signal: with the defaults of a run without a config, bar 14 at the earliest" in text
    assert "First signal: with the defaults a config dict fills in, bar 20 at the earliest" in text


def test_a_rounding_deciding_a_first_signal_is_found():
    """On a steady fall kst's line equals its signal line but for a rounding:
    its first signal moves when the prices move by a few units in the last
    place, and the input is neither counted nor named; a steady rise's
    first Donchian breakout does not move."""
    fall = dict(F.early_inputs(F.EARLY_BARS, 12))["a steady fall"]
    bar = F.signal_bar(velmora, TECHNICAL["kst"], fall)
    assert bar is not None and any(F.signal_bar(velmora, TECHNICAL["kst"], F.nudged(fall, k)) != bar for k in F.NUDGES)
    assert F.decided_bar(velmora, TECHNICAL["kst"], fall) is None
    assert "a steady fall" not in next(line for line in strategy_entry("kst").split("\n")
                                       if line.startswith("First signal"))
    rise = dict(F.early_inputs(F.EARLY_BARS, 12))["a steady rise"]
    assert F.decided_bar(velmora, TECHNICAL["donchian_breakout"], rise) == 21
    nudged = F.nudged(rise, 1)
    assert not np.array_equal(nudged["closes"], rise["closes"])
    assert np.abs(nudged["closes"] / rise["closes"] - 1.0).max() <= F.NUDGE_ULPS * 2.0 ** -52 * 1.5


@pytest.mark.parametrize("strategy_id", sorted(TECHNICAL))
def test_first_signal_line_holds(strategy_id):
    assert first_signal_problems(strategy_id, strategy_entry(strategy_id)) == []


def planted(text, bar_shift):
    """The entry's text with the bar of its "First signal" line moved."""
    def move(m):
        return m[0].replace(f"bar {m[1]} at the earliest", f"bar {int(m[1]) + bar_shift} at the earliest")
    return re.sub(r"^First signal: .*?bar (\d+) at the earliest.*$", move, text, count=1, flags=re.M)


@pytest.mark.parametrize("strategy_id", ["donchian_breakout", "rsi", "macd", "adx", "bollinger_bands",
                                         "double_top_bottom_reversal", "triangle_breakout"])
@pytest.mark.parametrize("shift", [-1, 1])
def test_a_planted_wrong_first_signal_bar_fails(strategy_id, shift):
    text = strategy_entry(strategy_id)
    wrong = planted(text, shift)
    assert wrong != text
    assert first_signal_problems(strategy_id, wrong)


def test_donchian_breakout_first_signals_the_bar_after_its_period():
    """Closes rising at every bar: bar `period` has `period` closes before it,
    all lower, yet gives no signal; bar `period` + 1 buys, as the note says."""
    for period in (2, 5, 20, 50):
        got = velmora.run_strategy("donchian_breakout", {"closes": np.arange(1.0, 81.0)}, {"period": period})
        assert F.first_signal_bar(got) == period + 1, period
        assert got[period + 1:].tolist() == [1] * (79 - period)
    assert "From bar `period` + 1 on it buys" in strategy_entry("donchian_breakout")
    assert "first buy at bar 21 with the default `period` 20" in strategy_entry("donchian_breakout")


# ---------------------------------------------------------------------------
# The first bar from which a probed rule holds.

STARTED = sorted(k for k, (_, probe) in C.PROBES.items() if hasattr(probe, "start"))


def probed_line(strategy_id):
    return next(p for p in strategy_entry(strategy_id).split("\n\n") if p.startswith("Probed: "))


def rule_start_problems(strategy_id, line):
    """What is wrong in the start of a "Probed:" line, counted again."""
    found = PROBED_FROM.search(line)
    if not found:
        return ["no \"from bar N on\""]
    bar = int(found[1])
    probe = C.PROBES[strategy_id][1]
    problems = []
    measured = probe.start(velmora)
    if measured is None or measured[0] != bar:
        problems.append(f"the rule holds from bar {measured and measured[0]} on the reference's inputs")
    if (found[2] is None) != (bar == 0) or (found[2] is not None and int(found[2]) != bar - 1):
        problems.append("the bar said to break the rule is not the one before")
    for seed in OTHER_RULE_DRAWS:
        other = probe.start(velmora, F.early_inputs(C.BARS, seed))
        if other is None or other[0] > bar:
            problems.append(f"draw {seed}: the rule holds from bar {other and other[0]} only")
    return problems


@pytest.mark.parametrize("strategy_id", STARTED)
def test_probed_rule_holds_from_the_bar_said(strategy_id):
    assert rule_start_problems(strategy_id, probed_line(strategy_id)) == []


def test_every_rule_probe_over_walks_says_its_first_bar():
    """The probes without a start check drawn shapes or every bar of their
    cases (marks compared whole, from bar 0)."""
    unstarted = set(C.PROBES) - set(STARTED)
    assert unstarted == {"broadening_breakout", "bump_and_run_reversal", "buy_and_hold", "candlestick_reversal",
                         "channels_breakout", "cup_and_handle_breakout", "diamond_reversal",
                         "double_top_bottom_reversal", "elliott_wave_pattern", "flags_pennants_continuation",
                         "head_and_shoulders_reversal", "island_reversal", "power_of_three", "rectangle_breakout",
                         "rounding_reversal", "triangle_breakout", "triple_top_bottom_reversal", "wedge_breakout"}
    for strategy_id in STARTED:
        assert PROBED_FROM.search(probed_line(strategy_id)), strategy_id


@pytest.mark.parametrize("strategy_id", ["donchian_breakout", "adx", "pairs_trading", "money_flow_index",
                                         "z_score_reversion"])
@pytest.mark.parametrize("shift", [-1, 1])
def test_a_planted_wrong_rule_start_fails(strategy_id, shift):
    line = probed_line(strategy_id)
    bar = int(PROBED_FROM.search(line)[1])
    wrong_bar = bar + shift
    wrong = re.sub(r"^Probed: from bar \d+ on(?: \(bar \d+ breaks it on an input tried\))?, ",
                   f"Probed: from bar {wrong_bar} on (bar {wrong_bar - 1} breaks it on an input tried), "
                   if wrong_bar else "Probed: from bar 0 on, ", line)
    assert rule_start_problems(strategy_id, wrong)


def test_donchian_breakout_rule_breaks_at_bar_20():
    """The rule the reference once stated from bar `period` on fails there:
    a steady rise names bar 20 (above the 20 closes before it), which gives
    no signal."""
    line = probed_line("donchian_breakout")
    assert line.startswith("Probed: from bar 21 on (bar 20 breaks it on an input tried), ")
    closes = np.arange(1.0, 41.0)
    assert closes[20] > closes[:20].max()
    assert velmora.run_strategy("donchian_breakout", {"closes": closes})[20] == 0


def test_agreement_start():
    assert F.agreement_start([0, 1, 0, -1], [0, 1, 0, -1]) == 0
    assert F.agreement_start([0, 0, 1, 0], [0, 1, 1, 0]) == 2
    assert F.agreement_start([0, 0, 1, 1], [0, 0, 1, 0]) == 4


def test_the_generator_writes_the_first_signal_lines():
    assert F.INTRO in G.REFERENCE.read_text(encoding="utf-8")


@pytest.mark.parametrize("period", [10, 50])
def test_fibonacci_retracement_buys_every_bar_from_its_period(period):
    """Closes above 1 buy at every bar from bar `period` on, as its note
    says, and give 0 before."""
    got = velmora.run_strategy("fibonacci_retracement", {"closes": [2.0] * 80}, {"period": period}).tolist()
    assert got == [0] * period + [1] * (80 - period)
    assert "buy on every bar from bar `period` on (bars before it give 0)" in strategy_entry("fibonacci_retracement")
