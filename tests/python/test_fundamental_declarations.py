"""The declarations of the fundamental, blended and portfolio strategies as a
whole: every strategy function has exactly one declaration with its own id,
and the defaults document a strategy publishes reads back as a configuration
of that strategy (whole-number float defaults are written as integers, which
float fields accept)."""
import inspect

import pytest

import velmora
from helpers import factor, filing

STRATEGY_NAMES = velmora.__all__[velmora.__all__.index("value_strategy"):velmora.__all__.index("strategy_metadata")]

BAR = {"time": 0, "open": 1.0, "high": 1.0, "low": 1.0, "close": 1.0, "volume": 1.0}

# One non-empty list for every parameter name the strategy functions use.
ARGUMENTS = {
    "factors": [factor(1.0)],
    "value_factors": [factor(1.0)],
    "quality_factors": [factor(1.0)],
    "momentum_factors": [factor(1.0)],
    "points": [filing(revenue=1.0)],
    "prices": [BAR],
    "on_chain_data": [{"metric": "exchangeNetflow", "time": 0, "value": 1.0}],
    "prediction_data": [{"market_id": "m", "time": 0, "price": 0.5, "volume": 1.0}],
    "closes": [[1.0, 2.0, 3.0]],
}


def arguments_of(name):
    params = inspect.signature(getattr(velmora, name)).parameters
    return [ARGUMENTS[p] for p in params if p != "config"]


def test_every_strategy_function_is_declared_once():
    ids = [velmora.strategy_metadata(name)["id"] for name in STRATEGY_NAMES]
    assert len(set(ids)) == len(ids)


@pytest.mark.parametrize("name", STRATEGY_NAMES)
def test_published_defaults_read_back_as_the_strategys_configuration(name):
    params = velmora.strategy_defaults(name)["params"]
    fn = getattr(velmora, name)
    args = arguments_of(name)
    assert fn(*args, dict(params)).tolist() == fn(*args, None).tolist()


LIST_CALLS = [
    (name, position)
    for name in STRATEGY_NAMES
    for position, param in enumerate(p for p in inspect.signature(getattr(velmora, name)).parameters if p != "config")
    if param != "closes"
]


@pytest.mark.parametrize("name, position", LIST_CALLS)
def test_an_empty_record_list_is_refused_under_its_parameter_name(name, position):
    # The parameter names come from the record types the strategy reads; the
    # refusal must name the parameter that was empty, not a neighbour.
    params = [p for p in inspect.signature(getattr(velmora, name)).parameters if p != "config"]
    args = arguments_of(name)
    args[position] = []
    with pytest.raises(ValueError, match=f"^{params[position]} must not be empty$"):
        getattr(velmora, name)(*args)
