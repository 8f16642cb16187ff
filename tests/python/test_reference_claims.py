"""The indicators' one-line descriptions hold: every description probe of
scripts/ref_claims_indicators.py holds and the reference states it after the
description; the corrected descriptions read as corrected in the registry;
and hand-checked cases show the former wording false."""
import math

import numpy as np
import pytest

import velmora
import helpers
from helpers import same

GENERATOR = helpers.generator()
import ref_claims_indicators as C  # noqa: E402  (scripts/ is on the path once the generator is loaded)

from test_reference import TEXT as REFERENCE  # noqa: E402  (the generator's fresh output)
INDICATORS = velmora.get_indicator_registry()["indicators"]


@pytest.mark.parametrize("name", sorted(C.PROBES))
def test_description_probe_holds_and_is_stated(name):
    text, probe = C.PROBES[name]
    assert probe(velmora) is True, text
    entry = INDICATORS[name]
    assert f"\n{entry['name']}. {entry['description']}.\n\nProbed: {text}.\n" in REFERENCE


def test_every_indicator_function_is_probed_or_listed_as_a_pattern_shape():
    """The functions without a probe are the chart patterns whose shapes
    take long series to draw."""
    functions = {n for n in velmora.__all__ if n in INDICATORS}
    assert functions - set(C.PROBES) == {"cup_and_handle", "elliott_wave", "flags_pennants", "triangles", "wedges"}
    assert set(C.PROBES) <= functions


def test_a_failing_probe_stops_the_generator(monkeypatch):
    monkeypatch.setitem(C.PROBES, "sma", ("a claim that fails", lambda m: False))
    with pytest.raises(AssertionError, match="sma: the description probe fails"):
        GENERATOR.probed_text(velmora, "sma")
    assert GENERATOR.probed_text(velmora, "cup_and_handle") is None


CORRECTED = {
    "negative_volume_index": "Index that moves with the close only on bars whose volume is not above the previous "
                             "bar's",
    "advance_decline_line": "Running count of bars with more advancing than declining issues, less those with fewer",
    "aroon": "Aroon up and down: 100 x (period - bars the highest high and lowest low of the window stood unchanged) "
             "/ period",
    "annualized_volatility": "Standard deviation of the log price changes since the first bar, scaled to a year",
    "zig_zag_filter": "Values kept where they move a fraction deviation or more from the last kept value, repeated "
                      "in between",
    "head_and_shoulders": "Three peaks with a higher middle one, or three troughs with a lower one, and a neckline "
                          "break",
    "kaufman_efficiency_ratio": "Absolute net price change divided by the sum of absolute changes over a period",
}


@pytest.mark.parametrize("name", sorted(CORRECTED))
def test_corrected_description_reads_in_the_registry(name):
    assert velmora.get_indicator_by_id(name)["description"] == CORRECTED[name]
    assert INDICATORS[name]["description"] == CORRECTED[name]
    assert f"{INDICATORS[name]['name']}. {CORRECTED[name]}." in REFERENCE


def test_former_descriptions_were_false():
    """Hand-checked cases against the wording each description had."""
    # "Index that changes only on bars of falling volume": volumes 3, 2, 2; bar 2's equal volume moves it.
    same(velmora.negative_volume_index([10.0, 11, 12], [3.0, 2, 2]), [1000, 1100, 1200])
    # "Cumulative difference of advancing and declining issues": 10 - 3 and 5 - 3 add up to 9, the line to 2.
    same(velmora.advance_decline_line([10.0, 5], [3.0, 3]), [1, 2])
    # "bars since the highest high": over a flat series the highest high is the current bar, yet up falls below 0.
    same(velmora.aroon([5.0] * 5, [5.0] * 5, {"period": 3})["up"], [(3 - held) / 3 * 100 for held in range(5)])
    # "Standard deviation of returns": fed returns with a constant log ratio, all 0 however they vary.
    same(velmora.annualized_volatility([1.0, 2, 4, 8, 16], 12), [0, 0, 0, 0, 0])
    # "Swing points": 11 and 12.1 are kept though the rise goes on through them.
    same(velmora.zig_zag_filter([10.0, 11, 12.1], 0.05), [10, 11, 12.1])
    # "Three peaks": three troughs with a lower middle one are marked too (1).
    pts = {0: 11, 4: 10, 7: 12, 10: 8, 13: 12, 16: 10, 19: 11, 22: 14, 25: 14}
    x = np.interp(np.arange(26), list(pts), list(pts.values()))
    assert 1.0 in velmora.head_and_shoulders(x, x + 0.5, x - 0.5, x, 2, 0.1, 0.0)
    # "Net price change": a fall of 2 over two bars of 1 gives 1, not -1.
    assert velmora.kaufman_efficiency_ratio([2.0, 1, 0], 2)[2] == 1.0


def test_notes_beside_fixed_descriptions_hold():
    """The descriptions stay as published; the notes beside them say what the function does."""
    got = velmora.rsi([1.0, 2, 3, 4, 5], {"period": 2})
    assert math.isnan(got[0]) and list(got[1:]) == [100 - 100 / 101] * 4
    assert "Over a window without a loss it gives 99.00990099009901 (100 - 100 / 101), not 100." in REFERENCE

    # First candle 10 -> 8 (high 10.1): a star of body 10.09 to 10.2 lies above 10.1 x (1 - 0.001) and marks 1;
    # with gapThreshold 0 it lies within the first candle's range and marks nothing.
    o, c = [10.0, 10.09, 7.6], [8.0, 10.2, 9.5]
    h, lo = [10.1, 10.3, 9.6], [7.9, 10.0, 7.5]
    assert list(velmora.stars(o, h, lo, c, 0.3, 0.001)) == [0, 0, 1]
    assert list(velmora.stars(o, h, lo, c, 0.3, 0.0)) == [0, 0, 0]
    assert "Here 1 (morning star) needs the star's body above the falling first candle's high x (1 - gapThreshold)" \
        in REFERENCE


def test_former_probe_texts_were_false():
    """Hand-checked cases against the "Probed:" wording the entries had."""
    # larsson, "its signal takes only -1, 0 and 1": on a random walk it takes 2 and never -1.
    h, lo, _ = C.walk(400, 5)
    assert set(velmora.larsson(h, lo)["signal"]) == {0.0, 1.0, 2.0}
    # ultimate_oscillator, "100 where every close is at its high": highs 20, 18, ..., lows 1 below, each close
    # at its high; the close before lies above the bar, so the true range (3) holds more than the bar (1):
    # every A is 1/3 once the windows leave bar 0.
    highs = 20 - 2 * np.arange(6.0)
    got = velmora.ultimate_oscillator(highs, highs - 1, highs, {"period1": 2, "period2": 3, "period3": 4})
    assert got[4:].tolist() == pytest.approx([100 / 3] * 2)
    # find_peaks, "strictly above every value within `lookaround` bars": bars 0 and 5 are, yet lack a side.
    assert list(velmora.find_peaks([5.0, 1, 2, 1, 0, 3], 1)) == [2]
    assert list(velmora.find_troughs([-5.0, -1, -2, -1, 0, -3], 1)) == [2]
    # rma, "starts at the mean of the first `period` values": it starts at bar 0, the means of the values so far.
    assert velmora.rma(np.array([1.0, 2, 4, 3]), 3)[:2].tolist() == [1.0, 1.5]
