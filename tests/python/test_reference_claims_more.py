"""The probes of the factors' and technical strategies' published
descriptions, and the descriptions they show wrong.

Each probe holds and its "Probed:" line stands in the entry. A description
fixed by the module's design stays as published; where its rule is wrong,
the entry's note says what the function does, and a small fixture worked
out by hand shows the published wording wrong.
"""

import numpy as np
import pytest

import velmora
from test_reference import DECLARATIONS, entry, strategy_entry
from test_reference import GENERATOR as G
import ref_claims_factors  # noqa: E402  (scripts/ is on the path once the generator is loaded)
import ref_claims_strategies  # noqa: E402
import ref_first_signal  # noqa: E402
import ref_signals  # noqa: E402
from ref_common import c_pow  # noqa: E402

FACTORS = velmora.get_factor_registry()["factors"]
STRATEGIES = velmora.get_strategy_registry()["strategies"]
TECHNICAL = {e["id"]: e for e in DECLARATIONS["technical_strategies"]}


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
    assert paragraphs[2].startswith("Probed: ") and paragraphs[2].endswith(f"{text}.")  # after the description
    assert paragraphs[2] == ref_first_signal.probed_text(velmora, strategy_id, ref_claims_strategies.PROBES)


class Recorder:
    """The module, with the calls of one function that `wanted(args)`
    selects recorded as (args, kwargs)."""

    def __init__(self, target, wanted):
        self._target, self._wanted, self.calls = target, wanted, []

    def __getattr__(self, attr):
        found = getattr(velmora, attr)
        if attr != self._target:
            return found

        def call(*args, **kwargs):
            if self._wanted(args):
                self.calls.append((args, kwargs))
            return found(*args, **kwargs)
        return call


def number_text(value):
    return str(int(value)) if float(value).is_integer() else repr(float(value))


def settings_named(text, passed, defaults):
    """The settings of `passed` ({key: values given}) that differ from their
    default and that `text` does not name: as "`key` value" where one value
    was given, as "`key`" where the probe derives it from each input."""
    missing = []
    for key, given in passed.items():
        given = {v for v in given if v != defaults.get(key)}
        said = f"`{key}` {number_text(next(iter(given)))}" if len(given) == 1 else f"`{key}`"
        if given and said not in text:
            missing.append(said)
    return missing


def scalar_settings(settings, into):
    for key, value in settings.items():
        if isinstance(value, (int, float)) and not isinstance(value, bool):
            into.setdefault(key, set()).add(value)


@pytest.mark.parametrize("strategy_id", sorted(ref_claims_strategies.PROBES))
def test_strategy_probe_text_names_the_config_it_passes(strategy_id):
    """A probe that runs the strategy with a setting other than its default
    says so ("with `oversold` 45 and `overbought` 55, ..."); the series a
    config carries (`secondCloses`) are inputs, not settings."""
    text, probe = ref_claims_strategies.PROBES[strategy_id]
    module = Recorder("run_strategy", lambda args: args[0] == strategy_id)
    assert probe(module)
    passed = {}
    for args, kwargs in module.calls:
        scalar_settings((args[2] if len(args) > 2 else kwargs.get("config")) or {}, passed)
    defaults = {f["key"]: f["default"] for f in TECHNICAL[strategy_id]["fields"]}
    assert settings_named(text, passed, defaults) == []


@pytest.mark.parametrize("name", sorted(ref_claims_factors.PROBES))
def test_factor_probe_text_names_the_arguments_it_passes(name):
    text, probe = ref_claims_factors.PROBES[name]
    module = Recorder(name, lambda args: True)
    assert probe(module)
    parameters = [p for p, _ in G.parameters_of(velmora, name)]
    passed = {}
    for args, kwargs in module.calls:
        scalar_settings({**dict(zip(parameters[1:], args[1:])), **kwargs}, passed)
    rows = G.function_tables(DECLARATIONS).get(name, {"positional": {}})["positional"]
    assert settings_named(text, passed, {key: row["default"] for key, row in rows.items()}) == []


def test_the_settings_guard_catches_an_unnamed_setting():
    assert settings_named("buys where the RSI crosses above 30 (levels 45 and 55)",
                          {"oversold": {45.0}, "overbought": {55.0}}, {"oversold": 30.0, "overbought": 70.0}) == \
        ["`oversold` 45", "`overbought` 55"]
    assert settings_named("with `period` 3, the rating minus ...", {"period": {3}}, {"period": 90}) == []
    assert settings_named("the volatility at bar 300", {"targetVolatility": {0.04, 0.05}}, {}) == \
        ["`targetVolatility`"]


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


def test_former_probe_texts_were_false():
    """Hand-checked cases against the "Probed:" wording the entries had."""
    s = ref_claims_strategies
    # dual_kama_crossover, "buys exactly where the 5-bar KAMA gets above the 20-bar KAMA after being below it":
    # on these bars the fast line is above the slow one at bar 20, their first common bar, and below from
    # bar 21 on, yet bar 21 gives no sell: the side of bar 20 is not counted.
    data = ref_signals.calm_and_bursts(s.BARS, 4)
    gap = velmora.kama(np.array(data["closes"]), {"period": 5}) - velmora.kama(np.array(data["closes"]),
                                                                              {"period": 20})
    assert np.isnan(gap[19]) and gap[20] > 0 and gap[21] < 0
    assert velmora.run_strategy("dual_kama_crossover", data).tolist()[:22] == [0] * 22
    # percent_rank_ranking, "the close's percent rank among the 20 closes before it" read as the share strictly
    # below it: with equal closes that rule gives other signals.
    bars = s.rounded(s.bars(3))
    strictly = np.array([np.nan] * 20 + [100 * np.mean(bars["closes"][i - 20:i] < bars["closes"][i])
                                         for i in range(20, s.BARS)])
    got = velmora.run_strategy("percent_rank_ranking", bars)
    assert not np.array_equal(got[21:], s.expected_signals(s.up(strictly, 80.0), s.down(strictly, 50.0))[21:])
    assert np.array_equal(got[21:], s.expected_signals(s.up(s.rank_before(bars["closes"], 20), 80.0),
                                                       s.down(s.rank_before(bars["closes"], 20), 50.0))[21:])


# ---------------------------------------------------------------------------
# Published descriptions whose rule is wrong: kept, with a note in the entry.

WRONG = {
    "bollinger_bands_mean_reversion": "Generates buy signals when price falls below lower band and sell signals "
                                      "when price rises above upper band",
    "vwap_reversion": "Generates buy signals when price crosses below VWAP - deviation threshold, sell signals when "
                      "price crosses above VWAP + deviation threshold",
    "volume_price_trend": "Generates buy signals when VPT crosses above positive threshold with volume "
                          "confirmation, sell signals when VPT crosses below negative threshold with volume "
                          "confirmation",
    "elliott_wave_pattern": "Generates buy signals for impulse waves and sell signals for corrective waves",
    "opening_range_breakout": "Generates buy signals on breakout from consolidation and sell signals during "
                              "consolidation",
    "fibonacci_retracement": "Generates buy signals when price is above Fibonacci level and sell signals when "
                             "price is below Fibonacci level",
    "bb_rsi_breakout": "Bollinger Bands + RSI breakout confirmation",
    "lin_reg_channel": "Generates buy signals when price crosses above the linear regression line and sell signals "
                       "when price crosses below",
}


@pytest.mark.parametrize("strategy_id", sorted(WRONG))
def test_wrong_strategy_description_stays_published_beside_its_note(strategy_id):
    assert STRATEGIES[strategy_id]["description"] == WRONG[strategy_id]
    text = strategy_entry(strategy_id)
    assert WRONG[strategy_id] in text and G.STRATEGY_NOTES[strategy_id] in text


def signals(strategy_id, data, config=None):
    return velmora.run_strategy(strategy_id, data, config).tolist()


def test_bollinger_mean_reversion_buys_on_the_return_not_the_fall():
    # Period 5, 1 deviation (population): bar 5's window 11 10 11 10 9 has
    # mean 10.2 and deviation 0.748, lower band 9.452: the close 9 falls below
    # it and gets no buy. Bar 6's window 10 11 10 9 10.5 has mean 10.1 and
    # deviation 0.663, lower band 9.437: the close 10.5 is back above it, buy.
    closes = [10.0, 11, 10, 11, 10, 9, 10.5]
    lower = velmora.bollinger_bands(np.array(closes), {"period": 5, "stdDev": 1.0})["lower"]
    assert lower[5] == pytest.approx(9.4517, abs=1e-4) and lower[6] == pytest.approx(9.4367, abs=1e-4)
    assert signals("bollinger_bands_mean_reversion", {"closes": closes}, {"period": 5, "stdDev": 1.0}) == \
        [0, 0, 0, 0, 0, 0, 1]


def test_vwap_reversion_sells_at_the_vwap_itself():
    # Equal volumes and highs = lows = closes: the VWAP is the running mean of
    # the closes. Bar 6: 697 / 7 = 99.571, x 0.98 = 97.58 > 97: buy. Bar 7:
    # 797.5 / 8 = 99.6875 < 100.5, a sell, though 100.5 stays below the
    # VWAP + 2 % (101.68) the description names.
    closes = [100.0] * 6 + [97.0, 100.5, 100.5]
    data = {"closes": closes, "highs": closes, "lows": closes, "volumes": [1.0] * 9}
    assert signals("vwap_reversion", data, {"period": 5}) == [0, 0, 0, 0, 0, 0, 1, -1, 0]
    assert 100.5 < 1.02 * 797.5 / 8


def test_volume_price_trend_signals_without_volume_at_its_defaults():
    # A 4 % rise at bar 55 on volume 5: VPT = 5 x 0.04 = 0.2 crosses 0.1,
    # while the 49 bars before trade 10 each.
    closes = [100.0] * 55 + [104.0] * 5
    volumes = [10.0] * 55 + [5.0] + [10.0] * 4
    data = {"closes": closes, "volumes": volumes}
    assert signals("volume_price_trend", data)[55] == 1
    assert signals("volume_price_trend", data, {"minCriteriaMet": 2})[55] == 0


def test_elliott_wave_signals_follow_the_direction_not_the_kind():
    data = ref_claims_strategies.around(ref_claims_strategies.IMPULSE, 1.0)
    falling = ref_claims_strategies.mirrored(data)
    config = {"lookaround": 1, "minWaveSeparation": 2}
    # Bar 12: a rising correction-continuation (code 2) buys; bar 15: the
    # falling five-wave impulse (code -1) sells.
    assert ref_claims_strategies.elliott_codes(velmora, data) == {12: 2, 15: 1}
    assert ref_claims_strategies.elliott_codes(velmora, falling) == {12: -2, 15: -1}
    assert ref_claims_strategies.marks(velmora.run_strategy("elliott_wave_pattern", data, config)) == {12: 1, 15: 1}
    assert ref_claims_strategies.marks(velmora.run_strategy("elliott_wave_pattern", falling, config)) == \
        {12: -1, 15: -1}


def test_opening_range_breakout_buys_every_bar_outside_a_consolidation():
    # Closes rising 5 % a bar never consolidate (every 10-bar range exceeds
    # 2 % of the close), yet every bar buys; flat closes buy on bars 0 to 9.
    assert signals("opening_range_breakout", {"closes": (100 * c_pow(1.05, np.arange(15))).tolist()}) == [1] * 15
    assert signals("opening_range_breakout", {"closes": [100.0] * 15}) == [1] * 10 + [-1] * 5


def test_fibonacci_retracement_compares_the_close_with_the_ratio_itself():
    # Closes swing 90..110; the 61.8 % levels of that range are 97.64 and
    # 102.36, but a close of 95 buys: it is above 0.618.
    closes = [90.0, 110.0] * 30 + [95.0, 95.0]
    assert signals("fibonacci_retracement", {"closes": closes})[-2:] == [1, 1]
    assert signals("fibonacci_retracement", {"closes": [0.6] * 60})[50:] == [-1] * 10


def test_bb_rsi_breakout_buys_the_return_into_the_bands():
    # Closes falling 1 a bar from 100 to 80, then 70 (below the lower band,
    # 74.54: no signal) and 76 (back above it, 73.28, with the RSI at 21.9).
    closes = np.concatenate([np.linspace(100.0, 80.0, 21), [70.0, 76.0]])
    lower = velmora.bollinger_bands(closes)["lower"]
    assert closes[21] < lower[21] and closes[22] > lower[22] and velmora.rsi(closes)[22] <= 30
    assert signals("bb_rsi_breakout", {"closes": closes})[21:] == [0, 1]


def test_lin_reg_channel_reads_its_line_at_the_oldest_bar():
    # Period 2: the line through the last two closes, read at the older one,
    # is the close before. Bar 3 rises from 1 to 2 after a fall (1 <= 2,
    # 2 > 1): a buy, though the line read at bar 3 itself is the close, which
    # crosses nothing. Bar 5 falls from 3 to 2 after a rise: a sell.
    closes = [3.0, 2.0, 1.0, 2.0, 3.0, 2.0]
    assert velmora.linreg(np.array(closes), {"period": 2})[1:].tolist() == closes[:-1]
    assert signals("lin_reg_channel", {"closes": closes}, {"period": 2}) == [0, 0, 0, 1, 0, -1]


def test_exchange_flow_momentum_is_positive_on_a_shrinking_outflow():
    # Netflow -10 then -5: both outflows, yet (-5 + 10) / 10 = +0.5.
    samples = [{"metric": "exchangeNetflow", "time": t * 86400000.0, "value": x} for t, x in ((0, -10.0), (1, -5.0))]
    assert [p["value"] for p in velmora.exchange_flow_momentum(samples)] == [0.5]
    assert "Positive = inflow" in FACTORS["exchange_flow_momentum"]["description"]
    assert "a netflow rising from -10 to -5 (an outflow) gives +0.5" in entry("exchange_flow_momentum")


@pytest.mark.parametrize("strategy_id, bars, line", [
    ("z_score_reversion", 20, lambda c: (c[-1] - c.mean()) / c.std()),
    ("standard_deviation", 14, lambda c: c.std()),
])
def test_level_strategies_do_not_signal_at_their_first_full_window(strategy_id, bars, line):
    """At the first bar with a full window the level is read but gives no
    signal, as the probe text says ("from bar N on", bar N - 1 breaking the
    rule)."""
    import ref_signals

    seen = 0
    for seed in range(40):
        closes = np.asarray(ref_signals.walk_bars(600, seed)["closes"][:bars])
        level = line(closes)
        if (strategy_id == "z_score_reversion" and abs(level) > 2.0) or (
                strategy_id == "standard_deviation" and level != 2.0):
            assert velmora.run_strategy(strategy_id, {"closes": closes})[-1] == 0, seed
            seen += 1
    assert seen >= 1
    assert f"Probed: from bar {bars} on (bar {bars - 1} breaks it on an input tried), " in strategy_entry(strategy_id)
