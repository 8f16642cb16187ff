"""The probes of the factors' and technical strategies' published
descriptions: each holds, and its "Probed:" line stands in the entry.
"""

import numpy as np
import pytest

import velmora
from test_reference import entry, strategy_entry
import ref_claims_factors  # noqa: E402  (scripts/ is on the path once the generator is loaded)
import ref_claims_strategies  # noqa: E402

FACTORS = velmora.get_factor_registry()["factors"]
STRATEGIES = velmora.get_strategy_registry()["strategies"]


def test_every_factor_and_technical_strategy_is_probed():
    assert set(ref_claims_factors.PROBES) == set(FACTORS)
    assert set(ref_claims_strategies.PROBES) == set(STRATEGIES)


@pytest.mark.parametrize("name", sorted(ref_claims_factors.PROBES))
def test_factor_probe_holds_and_is_stated(name):
    text, probe = ref_claims_factors.PROBES[name]
    assert probe(velmora), text
    assert f"Probed: {text}." in entry(name)


@pytest.mark.parametrize("strategy_id", sorted(ref_claims_strategies.PROBES))
def test_strategy_probe_holds_and_is_stated(strategy_id):
    text, probe = ref_claims_strategies.PROBES[strategy_id]
    assert probe(velmora), text
    paragraphs = strategy_entry(strategy_id).split("\n\n")
    assert paragraphs[2] == f"Probed: {text}."  # right after the description paragraph


def test_probes_tell_a_wrong_rule_from_the_right_one():
    """A probe of the opposite direction, of a shifted level or of another
    formula fails where the right one holds."""
    s, f = ref_claims_strategies, ref_claims_factors
    rsi = lambda m, d: m.rsi(d["closes"], {"period": 14})
    assert s.crossing("rsi", rsi, s.up, 30.0, s.down, 70.0)(velmora)
    assert not s.crossing("rsi", rsi, s.down, 30.0, s.up, 70.0)(velmora)
    assert not s.crossing("rsi", rsi, s.up, 31.0, s.down, 70.0)(velmora)
    assert not s.level("z_score_reversion", lambda m, d: s.population_z(d["closes"], 20), True, -2.5, 2.0)(velmora)
    assert not f.per_filing("price_to_book", f.ratio("shareholders_equity", "market_cap"))(velmora)
    assert not f.series("eps_avg", [{"eps": e} for e in f.EPS], [sum(f.EPS[i:i + 3]) / 3 for i in range(5)],
                        4)(velmora)
