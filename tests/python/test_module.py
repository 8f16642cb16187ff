"""The module surface: function table, signatures, docstrings."""
import types

import pytest

import velmora
from helpers import pinned


def test_all_lists_342_names_in_table_order():
    names = velmora.__all__
    assert len(names) == 342 == len(set(names))
    assert names[:3] == ["calculate_rsi_warmup", "calculate_ema_warmup", "calculate_macd_warmup"]
    assert names[-3:] == ["get_indicator_by_id", "get_indicators_by_category", "get_all_indicator_categories"]
    assert names[30] == "calculate_indicator_warmup"
    assert names[31] == "cointegration"
    assert names[328] == "run_strategy"


def test_all_matches_the_pinned_order():
    # data/orders.json holds every name; two names swapped fail here.
    assert velmora.__all__ == pinned("orders")["__all__"]


def test_module_has_nothing_else():
    standard = {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__", "__all__"}
    assert set(dir(velmora)) - standard == set(velmora.__all__)
    assert velmora.__doc__ == ""


def test_function_objects():
    for name in velmora.__all__:
        fn = getattr(velmora, name)
        assert isinstance(fn, types.BuiltinFunctionType)
        assert fn.__name__ == name
        assert fn.__module__ is None
        assert fn.__self__ is None


@pytest.mark.parametrize(
    "name, signature",
    [
        ("rsi", "(closings, config=None)"),
        ("get_strategy_defaults", "()"),
        ("calculate_williams_rwarmup", "(period)"),
        ("wedges", "(opens, highs, lows, closes, min_points=None, slope_tolerance=None, lookback=None)"),
        ("multi_factor_strategy", "(value_factors, quality_factors, momentum_factors, prices, config=None)"),
    ],
)
def test_text_signatures(name, signature):
    assert getattr(velmora, name).__text_signature__ == signature


def test_docstrings():
    assert velmora.rsi.__doc__ is None
    assert velmora.calculate_indicator_warmup.__doc__ == (
        "Warmup required for an arbitrary indicator, resolved by name + params dict."
    )
    assert velmora.get_strategy_defaults.__doc__.startswith("Return the defaults")
    doc = velmora.run_strategy.__doc__.split("\n")
    assert doc[1] == "" and len(doc) == 5
    assert all(len(line) <= 76 for line in doc[2:])
    assert sum(fn.__doc__ is not None for fn in map(lambda n: getattr(velmora, n), velmora.__all__)) == 3


def test_noargs_functions_refuse_arguments():
    with pytest.raises(TypeError):
        velmora.get_all_categories(1)
