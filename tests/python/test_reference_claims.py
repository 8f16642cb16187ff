"""The indicators' one-line descriptions hold: every description probe of
scripts/ref_claims_indicators.py holds and the reference states it after the
description."""
import math
from pathlib import Path

import pytest

import velmora
import helpers

GENERATOR = helpers.generator()
import ref_claims_indicators as C  # noqa: E402  (scripts/ is on the path once the generator is loaded)

REFERENCE = (Path(__file__).resolve().parents[2] / "docs" / "reference.md").read_text(encoding="utf-8")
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
    assert functions - set(C.PROBES) == {"cup_and_handle", "elliott_wave", "flags_pennants", "stars", "triangles",
                                         "wedges", "break_of_structure"}
    assert set(C.PROBES) <= functions


def test_a_failing_probe_stops_the_generator(monkeypatch):
    monkeypatch.setitem(C.PROBES, "sma", ("a claim that fails", lambda m: False))
    with pytest.raises(AssertionError, match="sma: the description probe fails"):
        GENERATOR.probed_text(velmora, "sma")
    assert GENERATOR.probed_text(velmora, "cup_and_handle") is None


def test_rsi_note_holds():
    """The fixed description stays; the note beside it says what a window without a loss gives."""
    got = velmora.rsi([1.0, 2, 3, 4, 5], {"period": 2})
    assert math.isnan(got[0]) and list(got[1:]) == [100 - 100 / 101] * 4
    assert "Over a window without a loss it gives 99.00990099009901 (100 - 100 / 101), not 100." in REFERENCE
