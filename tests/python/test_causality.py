"""A value at bar i uses bars up to i only: every technical strategy holds
to the cut test (scripts/causality.py) on several input shapes, at its
defaults and at each optimisation bound's ends; the functions that look
ahead are the ones the reference says do. Also the two refusals of inputs
and settings that would answer from later or meaningless values."""
import math
import sys
from pathlib import Path

import numpy as np
import pytest

import velmora
import helpers
from helpers import error_of, run

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts"))
import causality  # noqa: E402

STRATEGIES = sorted(velmora.get_strategy_registry()["strategies"])

# Strategies whose signal at bar i uses later bars by design, with the reason.
EXCEPTIONS = {
    "volume_profile_rsi": "one volume profile over the whole input; a per-bar profile would be another strategy",
}
# Not a later value either, and not judged: the short-input rule. A strategy
# refuses, or answers zeros for, an input shorter than it needs whatever its
# bars; causality.first_lookahead skips a refused cut, and a cut answered
# with zeros that is answered with zeros for every other input shape cut to
# the same length.

INPUTS = causality.inputs()


@pytest.mark.parametrize("strategy_id", STRATEGIES)
def test_signal_at_a_bar_uses_bars_up_to_it(strategy_id):
    """The signal at each judged bar equals the signal at that bar of the
    same call on the input cut right after it (the short-input rule aside:
    causality.first_lookahead)."""
    found = []
    for label, config in causality.strategy_configs(velmora, strategy_id):
        hit = causality.strategy_lookahead(velmora, strategy_id, config, INPUTS)
        if hit:
            found.append((label, *hit))
            if strategy_id in EXCEPTIONS:
                break
    if strategy_id in EXCEPTIONS:
        assert found, f"{strategy_id} no longer looks ahead; drop it from the exceptions"
    else:
        assert not found, found


@pytest.mark.parametrize("strategy_id", sorted(causality.SWING_BLENDED))
def test_a_blended_strategy_signals_from_bars_up_to_it(strategy_id):
    """A blended strategy whose indicator finds swing points signals only
    once they are known: its price bars cut after any bar give the same
    signal at that bar, on the input shapes and on a pattern whose breakout
    is drawn before its last swing is known (signalled at that bar)."""
    assert causality.blended_lookahead(velmora, strategy_id) is None
    fixture = causality.price_records(causality.inverse_head_and_shoulders())
    filings = [{"symbol": "ACME", "date": 0, "filing_date": 0, "period": "Q1",
                "data": causality.SWING_BLENDED[strategy_id]}]
    assert np.flatnonzero(getattr(velmora, strategy_id)(filings, fixture)).tolist() == [15, 35]


def load_generator():
    return helpers.generator()


def test_the_reference_names_exactly_what_looks_ahead():
    """The table of reasons the reference states is what the cut test finds,
    and its strategies are the listed exceptions."""
    generator = load_generator()
    found = causality.looking_ahead(velmora, generator.probe_arguments)
    assert found == set(causality.LOOKS_AHEAD)
    assert {name for kind, name in found if kind == "strategy"} == set(EXCEPTIONS)


# ---------------------------------------------------------------------------
# Swing patterns: a swing point known only `lookaround` bars after it.

# Peaks at bars 10 and 20 (high 110.5), the neckline low 103.5 between them,
# and closes 103, 102, ... below it from bar 21 on: bar 20 is a peak once
# `lookaround` bars after it are seen.
DOUBLE_TOP = causality.path_bars([0, 10, 15, 20, 21, 30], [100, 110, 104, 110, 103, 94])
CUP = causality.CUP  # marked at bar 45, known at bar 54 with minDuration 50
# Marked at bar 31, the right shoulder (bar 30) known at bar 32.
HEAD_AND_SHOULDERS = causality.path_bars(*causality.HEAD_AND_SHOULDERS_PATH)


def double_top_marks(data, lookaround):
    return velmora.double_top(data["opens"], data["highs"], data["lows"], data["closes"], None, None, lookaround)


def cup_marks(data, duration):
    return velmora.cup_and_handle(data["opens"], data["highs"], data["lows"], data["closes"], None, None, duration)


def head_and_shoulders_marks(data):
    return velmora.head_and_shoulders(data["opens"], data["highs"], data["lows"], data["closes"], None, None, None)


@pytest.mark.parametrize("strategy_id, data, config, marks, drawn, known", [
    ("double_top_bottom_reversal", DOUBLE_TOP, {"lookaround": 1}, lambda d: double_top_marks(d, 1), 21, 21),
    ("double_top_bottom_reversal", DOUBLE_TOP, {"lookaround": 2}, lambda d: double_top_marks(d, 2), 21, 22),
    ("double_top_bottom_reversal", DOUBLE_TOP, {"lookaround": 3}, lambda d: double_top_marks(d, 3), 21, 23),
    ("cup_and_handle_breakout", CUP, {"minDuration": 50}, lambda d: cup_marks(d, 50), 45, 54),
    ("head_and_shoulders_reversal", HEAD_AND_SHOULDERS, {"deviation": 0}, head_and_shoulders_marks, 31, 32),
])
def test_a_pattern_signals_once_its_swings_are_known(strategy_id, data, config, marks, drawn, known):
    """The pattern function marks the first confirming bar as drawn; the
    strategy signals at the first confirming bar from the one at which the
    pattern is known on, and a run cut after any bar agrees at that bar."""
    n = len(data["closes"])
    assert np.flatnonzero(marks(data)).tolist() == [drawn]
    signals = run(strategy_id, data, config)
    assert np.flatnonzero(signals).tolist() == [known]
    for bar in range(drawn, n):
        cut = {k: v[:bar + 1] for k, v in data.items()}
        assert run(strategy_id, cut, config)[bar] == signals[bar], bar


# ---------------------------------------------------------------------------
# Refusals.

@pytest.mark.parametrize("offset", [1, 2, 2147483647])
def test_larsson_refuses_a_positive_signal_offset(offset):
    data = causality.bars_of(causality.shapes(n=60)["trend"])
    assert error_of("larsson", data, {"signalOffset": offset}) == "Validation error: signalOffset must be at most 0"
    assert error_of("larsson", {"closes": [1.0]}, {"signal_offset": offset}) == (
        "Validation error: signalOffset must be at most 0")


def test_larsson_bounds_end_at_zero():
    bounds = velmora.get_strategy_defaults()["larsson"]["optimization_bounds"]
    assert [b for b in bounds if b["param_name"] == "signalOffset"] == [
        {"max": 0.0, "min": -2.0, "param_name": "signalOffset", "step": 1.0}]


def market(closes):
    return [{"time": float(i), "open": c, "high": c, "low": c, "close": c, "volume": 1.0}
            for i, c in enumerate(closes)]


RISING = [100.0 + i for i in range(20)]


@pytest.mark.parametrize("bad, value", [(5, 0.0), (0, 0.0), (18, 0.0), (7, 1e-320), (11, -1.7e308)])
def test_classifier_refuses_a_non_finite_return_naming_the_bar(bad, value):
    closes = list(RISING)
    closes[bad] = value
    if value < -1e300:
        closes[bad + 1] = 1.7e308
    with pytest.raises(ValueError) as e:
        velmora.classify_market_trend(market(closes))
    assert str(e.value) == (f"Close at index {bad} gives a non-finite return to the next close "
                            "(a zero close or an overflow)")


@pytest.mark.parametrize("value", [math.nan, math.inf, -math.inf])
def test_classifier_keeps_its_non_finite_close_error(value):
    closes = list(RISING)
    closes[3] = value
    with pytest.raises(ValueError) as e:
        velmora.classify_market_trend(market(closes))
    assert str(e.value) == "invalid market_data: invalid type: null, expected f64"


@pytest.mark.parametrize("n, bad", [(2, 0), (5, 2), (9, 0), (9, 4)])
def test_classifier_keeps_the_neutral_answer_of_a_short_input_with_a_zero_close(n, bad):
    # Fewer than 10 bars are too few to judge, whatever their closes: the
    # neutral answer, not the refusal of a zero close.
    closes = RISING[:n]
    closes[bad] = 0.0
    neutral = velmora.classify_market_trend(market(RISING[:n]))
    got = velmora.classify_market_trend(market(closes))
    assert got == neutral and neutral["trend"] == "sideways"


@pytest.mark.parametrize("closes", [RISING[:9] + [0.0], RISING[:-1] + [0.0]])
def test_classifier_zero_close_without_a_return_from_it_is_judged(closes):
    # Too few bars to judge (neutral), or a zero last close, which ends a
    # finite return (-1) and starts none.
    velmora.classify_market_trend(market(closes))
