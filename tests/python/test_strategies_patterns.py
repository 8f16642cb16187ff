"""The chart and candlestick pattern strategies run through run_strategy:
signals on small constructed bar sets, the errors in their order,
configuration errors with their texts, the registry rows and the defaults
documents. The five detectors that live only behind these strategies
(broadening, bump and run, channels, island reversal, rectangle) are also
checked against a plain reference written from their rules."""
import math

import numpy as np
import pytest

import velmora
from helpers import error_of, price_bars, run

NAN = math.nan
U32_MAX = 4294967295
UNEQUAL = "Validation error: All input arrays must have equal length"


def marks(signals):
    """The non-zero bars of a signal list as {bar: signal}."""
    return {i: s for i, s in enumerate(signals) if s != 0}


def zigzag(vertices):
    """Piecewise-linear path through (bar, value) vertices, one value per bar."""
    bars, values = zip(*vertices)
    return np.interp(np.arange(bars[-1] + 1), bars, values)


def hlc(path, spread=0.5, **extra):
    """Highs and lows `spread` around the closes."""
    p = np.asarray(path, float)
    out = {"highs": (p + spread).tolist(), "lows": (p - spread).tolist(), "closes": p.tolist()}
    out.update(extra)
    return out


def flipped(inp, c=300.0):
    """Upside-down bars: highs become lows, rises become falls."""
    return {
        "highs": (c - np.asarray(inp["lows"], float)).tolist(),
        "lows": (c - np.asarray(inp["highs"], float)).tolist(),
        "closes": (c - np.asarray(inp["closes"], float)).tolist(),
    }


IDS = [
    "break_of_structure",
    "broadening_breakout",
    "bump_and_run_reversal",
    "candlestick_reversal",
    "channels_breakout",
    "cup_and_handle_breakout",
    "diamond_reversal",
    "double_top_bottom_reversal",
    "elliott_wave_pattern",
    "flags_pennants_continuation",
    "head_and_shoulders_reversal",
    "island_reversal",
    "power_of_three",
    "rectangle_breakout",
    "rounding_reversal",
    "triangle_breakout",
    "triple_top_bottom_reversal",
    "wedge_breakout",
]

# ---------------------------------------------------------------------------
# Registry rows and defaults

INTRADAY = ["15m", "1h", "4h"]


@pytest.mark.parametrize(
    "sid, name, timeframes, description",
    [
        ("break_of_structure", "Break of Structure Strategy", INTRADAY,
         "Structural BOS/CHoCH: close crosses last swing high/low (horizontal) or trendline through last N swings; "
         "session alignment is caller-side"),
        ("broadening_breakout", "Broadening Formation Breakout Strategy", INTRADAY,
         "Detects broadening (expanding range) formations and generates breakout signals"),
        ("bump_and_run_reversal", "Bump and Run Reversal Strategy", INTRADAY,
         "Detects bump and run reversals and generates signals when price returns through the trend line"),
        ("candlestick_reversal", "Candlestick Reversal Strategy", INTRADAY,
         "Detects Japanese candlestick reversal patterns selected via the pattern parameter"),
        ("channels_breakout", "Channels Breakout Strategy", INTRADAY,
         "Detects parallel price channels and generates breakout/breakdown signals"),
        ("cup_and_handle_breakout", "Cup and Handle Breakout Strategy", INTRADAY,
         "Detects bullish continuation cup and handle pattern"),
        ("diamond_reversal", "Diamond Reversal Strategy", INTRADAY,
         "Detects diamond top and diamond bottom reversal patterns"),
        ("double_top_bottom_reversal", "Double Top/Bottom Reversal Strategy", INTRADAY,
         "Detects double top (bearish) and double bottom (bullish) reversal patterns"),
        ("elliott_wave_pattern", "Elliott Wave Pattern Strategy", ["1h", "4h", "1d"],
         "Generates buy signals for impulse waves and sell signals for corrective waves"),
        ("flags_pennants_continuation", "Flags and Pennants Continuation Strategy", INTRADAY,
         "Detects flag and pennant continuation patterns"),
        ("head_and_shoulders_reversal", "Head and Shoulders Reversal Strategy", INTRADAY,
         "Detects head and shoulders (bearish) and inverse head and shoulders (bullish) patterns"),
        ("island_reversal", "Island Reversal Strategy", INTRADAY,
         "Detects island reversals and generates signals on the covering gap"),
        ("power_of_three", "Power of Three (AMD) Strategy", INTRADAY,
         "Structural Power of Three (AMD): accumulation, manipulation trap that reclaims, then distribution; "
         "session alignment is caller-side"),
        ("rectangle_breakout", "Rectangle Breakout Strategy", INTRADAY,
         "Detects rectangle continuation patterns and generates breakout/breakdown signals"),
        ("rounding_reversal", "Rounding Reversal Strategy", INTRADAY,
         "Detects rounding bottom (saucer) and rounding top (dome) reversal patterns"),
        ("triangle_breakout", "Triangle Breakout Strategy", INTRADAY,
         "Detects triangle patterns and generates breakout signals"),
        ("triple_top_bottom_reversal", "Triple Top/Bottom Reversal Strategy", INTRADAY,
         "Detects triple top and triple bottom reversal patterns"),
        ("wedge_breakout", "Wedge Breakout Strategy", INTRADAY,
         "Detects wedge patterns and generates breakout signals opposite to wedge direction"),
    ],
)
def test_registry_rows(sid, name, timeframes, description):
    assert velmora.get_strategy_by_id(sid) == {
        "id": sid,
        "name": name,
        "category": "patterns",
        "default_timeframes": timeframes,
        "description": description,
    }


def test_category_lists_all_eighteen():
    assert sorted(d["id"] for d in velmora.get_strategies_by_category("patterns")) == IDS


def bounds(*rows):
    return [{"param_name": p, "min": lo, "max": hi, "step": st} for p, lo, hi, st in rows]


@pytest.mark.parametrize(
    "sid, params, optimization_bounds",
    [
        ("break_of_structure", {"lookaround": 2, "mode": "horizontal", "trendlinePoints": 3},
         bounds(("lookaround", 1.0, 10.0, 1.0), ("trendlinePoints", 2.0, 10.0, 1.0))),
        ("broadening_breakout", {"minPoints": 3, "tolerance": 0.0005, "lookback": 120},
         bounds(("minPoints", 2, 6, 1), ("tolerance", 0.0, 0.01, 0.0001), ("lookback", 60, 240, 20))),
        ("bump_and_run_reversal", {"leadInBars": 20, "minSlope": 0.001, "bumpThreshold": 0.03, "lookback": 80},
         bounds(("leadInBars", 10, 40, 5), ("minSlope", 0.0, 0.01, 0.0005), ("bumpThreshold", 0.01, 0.1, 0.01),
                ("lookback", 40, 160, 20))),
        ("candlestick_reversal",
         {"pattern": "hammer", "bodyRatio": None, "shadowMultiplier": None, "trendBars": None,
          "minBodyRatio": None, "shadowTolerance": None},
         bounds(("bodyRatio", 0.0, 0.5, 0.05), ("shadowMultiplier", 1.0, 4.0, 0.5), ("trendBars", 2, 10, 1),
                ("minBodyRatio", 0.1, 0.9, 0.1), ("shadowTolerance", 0.0, 0.01, 0.0005))),
        ("channels_breakout", {"minPoints": 3, "minSlope": 0.0005, "parallelismTolerance": 0.5, "lookback": 120},
         bounds(("minPoints", 2, 6, 1), ("minSlope", 0.0, 0.005, 0.0001), ("parallelismTolerance", 0.0, 1.0, 0.1),
                ("lookback", 60, 240, 20))),
        ("cup_and_handle_breakout", {"cupDepth": 0.15, "handleRetracement": 0.3, "minDuration": 20},
         bounds(("cupDepth", 0.05, 0.3, 0.01), ("handleRetracement", 0.1, 0.5, 0.05), ("minDuration", 10, 50, 5))),
        ("diamond_reversal", {"minPoints": 2, "tolerance": 0.0005, "breakoutThreshold": 0.0, "lookback": 150},
         bounds(("minPoints", 1, 4, 1), ("tolerance", 0.0, 0.005, 0.0001), ("breakoutThreshold", 0.0, 0.02, 0.001),
                ("lookback", 60, 240, 20))),
        ("double_top_bottom_reversal", {"minDistance": 10, "tolerance": 0.03, "lookaround": 2},
         bounds(("minDistance", 5, 50, 1), ("tolerance", 0.0, 0.1, 0.005), ("lookaround", 1, 5, 1))),
        ("elliott_wave_pattern",
         {"wave2Retracement": 0.618, "wave4Retracement": 0.382, "wave3MinExtension": 1.618, "minWaveSeparation": 5,
          "lookaround": 2, "retracementTolerance": 0.1},
         bounds(("wave2Retracement", 0.3, 1.0, 0.05), ("wave4Retracement", 0.2, 0.8, 0.05),
                ("wave3MinExtension", 1.0, 3.0, 0.1), ("minWaveSeparation", 2.0, 20.0, 1.0),
                ("lookaround", 1.0, 5.0, 1.0), ("retracementTolerance", 0.05, 0.3, 0.025))),
        ("flags_pennants_continuation",
         {"poleLength": 10, "consolidationBars": 10, "breakoutThreshold": 0.02, "additionalBuffer": 5},
         bounds(("poleLength", 5, 50, 5), ("consolidationBars", 5, 50, 5), ("breakoutThreshold", 0.0, 0.1, 0.005),
                ("additionalBuffer", 1, 20, 1))),
        ("head_and_shoulders_reversal", {"minDistance": 5, "tolerance": 0.02, "deviation": 0.005, "minDataLength": 15},
         bounds(("minDistance", 3, 20, 1), ("tolerance", 0.0, 0.1, 0.005), ("deviation", 0.0, 0.1, 0.005),
                ("minDataLength", 10, 50, 5))),
        ("island_reversal", {"minIslandBars": 2, "maxIslandBars": 15},
         bounds(("minIslandBars", 1, 5, 1), ("maxIslandBars", 5, 30, 5))),
        ("power_of_three",
         {"accumulationPeriod": 20, "accumulationThreshold": 0.015, "manipulationThreshold": 0.005,
          "manipulationBars": 5},
         bounds(("accumulationPeriod", 10.0, 60.0, 5.0), ("accumulationThreshold", 0.005, 0.05, 0.005),
                ("manipulationThreshold", 0.001, 0.02, 0.001))),
        ("rectangle_breakout",
         {"minPoints": 3, "slopeTolerance": 0.0002, "minSpread": 0.01, "lookback": 120, "trendBars": 30,
          "minTrend": 0.03},
         bounds(("minPoints", 2, 6, 1), ("slopeTolerance", 0.0, 0.005, 0.0001), ("minSpread", 0.0, 0.05, 0.005),
                ("lookback", 60, 240, 20), ("trendBars", 10, 50, 5), ("minTrend", 0.01, 0.1, 0.01))),
        ("rounding_reversal", {"curvatureTolerance": 0.01, "lookback": 120},
         bounds(("curvatureTolerance", 0.0, 0.05, 0.005), ("lookback", 40, 200, 20))),
        ("triangle_breakout", {"minPoints": 4, "slopeTolerance": 0.01, "minDataLength": 20, "angleTolerance": 0.001},
         bounds(("minPoints", 3, 10, 1), ("slopeTolerance", 0.0, 0.1, 0.005), ("minDataLength", 15, 50, 5),
                ("angleTolerance", 0.0001, 0.01, 0.0001))),
        ("triple_top_bottom_reversal", {"tolerance": 0.03, "minSeparation": 8, "lookaround": 2},
         bounds(("tolerance", 0.0, 0.1, 0.005), ("minSeparation", 3, 20, 1), ("lookaround", 1, 5, 1))),
        ("wedge_breakout", {"minPoints": 4, "slopeTolerance": 0.0001, "minDataLength": 20, "lookback": 120},
         bounds(("minPoints", 3, 10, 1), ("slopeTolerance", 0.0, 0.01, 0.0001), ("minDataLength", 15, 50, 5),
                ("lookback", 60, 240, 20))),
    ],
)
def test_defaults(sid, params, optimization_bounds):
    doc = velmora.get_strategy_defaults()[sid]
    assert doc == {"params": params, "optimization_bounds": optimization_bounds}
    # Integer and float values keep their kind ("2" and "2.0" differ).
    for got, want in zip(doc["optimization_bounds"], optimization_bounds):
        assert [type(got[k]) for k in ("min", "max", "step")] == [type(want[k]) for k in ("min", "max", "step")]
    assert [type(doc["params"][k]) for k in params] == [type(v) for v in params.values()]


@pytest.mark.parametrize("sid", IDS)
def test_defaults_run_like_no_config(sid):
    """The documented defaults, passed back as a configuration, change nothing."""
    inp = price_bars(260, 3, step=1.0)
    inp["opens"] = inp["closes"]
    params = {k: v for k, v in velmora.get_strategy_defaults()[sid]["params"].items() if v is not None}
    assert run(sid, inp, params) == run(sid, inp)


@pytest.mark.parametrize("sid", IDS)
def test_empty_closes_yield_an_empty_series(sid):
    assert run(sid, {"closes": []}) == []


# ---------------------------------------------------------------------------
# Configuration reading


@pytest.mark.parametrize(
    "sid, config, message",
    [
        ("broadening_breakout", {"foo": 1},
         "Invalid config for BroadeningConfig: unknown field `foo`, expected one of `minPoints`, `tolerance`, "
         "`lookback`"),
        ("island_reversal", {"bogus": 1},
         "Invalid config for IslandReversalConfig: unknown field `bogus`, expected `minIslandBars` or "
         "`maxIslandBars`"),
        # Keys are visited in byte order: `a` decides before `z`.
        ("channels_breakout", {"z": 1, "a": 2},
         "Invalid config for ChannelsConfig: unknown field `a`, expected one of `minPoints`, `minSlope`, "
         "`parallelismTolerance`, `lookback`"),
        ("rounding_reversal", [0.01], "Invalid config for RoundingConfig: invalid length 1, expected struct "
                                      "RoundingConfig with 2 elements"),
        ("rounding_reversal", [0.01, 120, 3],
         "Invalid config for RoundingConfig: invalid length 3, expected fewer elements in array"),
        ("triangle_breakout", {"minPoints": 3.5},
         "Invalid config for TriangleConfig: invalid type: floating point `3.5`, expected u32"),
        ("candlestick_reversal", {"pattern": 5},
         "Invalid config for CandlestickConfig: invalid type: integer `5`, expected a string"),
        ("wedge_breakout", "x",
         'Invalid config for WedgeConfig: invalid type: string "x", expected struct WedgeConfig'),
        ("power_of_three", {"accumulationPeriod": -1},
         "Invalid config for PowerOfThreeConfig: invalid value: integer `-1`, expected u32"),
        ("break_of_structure", {"lookaround": U32_MAX + 1},
         "Invalid config for BreakOfStructureConfig: invalid value: integer `4294967296`, expected u32"),
        ("cup_and_handle_breakout", {"cupDepth": "deep"},
         'Invalid config for CupAndHandleConfig: invalid type: string "deep", expected f64'),
        ("elliott_wave_pattern", {"lookaround": True},
         "Invalid config for ElliottWaveConfig: invalid type: boolean `true`, expected u32"),
        ("bump_and_run_reversal", {"leadInBars": 10, "lookBack": 40},
         "Invalid config for BumpAndRunConfig: unknown field `lookBack`, expected one of `leadInBars`, `minSlope`, "
         "`bumpThreshold`, `lookback`"),
        ("rectangle_breakout", [3, 0.0002, 0.01, 120, 30],
         "Invalid config for RectangleConfig: invalid length 5, expected struct RectangleConfig with 6 elements"),
    ],
)
def test_config_errors(sid, config, message):
    # The configuration is read before any series is looked at.
    assert error_of(sid, {"closes": [1.0, 2.0], "highs": [1.0]}, config) == "Config error: " + message


def test_snake_case_keys_and_array_form():
    inp = {"highs": [10, 12, 12.5, 12.2, 8.5], "lows": [9, 11, 11.5, 11.2, 8], "closes": [9.5, 11.5, 12, 11.7, 8.2]}
    assert marks(run("island_reversal", inp)) == {4: -1}
    assert marks(run("island_reversal", inp, {"min_island_bars": 3})) == {}
    assert marks(run("island_reversal", inp, [3, None])) == {}
    assert marks(run("island_reversal", inp, {"minIslandBars": None})) == {4: -1}


# ---------------------------------------------------------------------------
# Short inputs and series of different lengths
#
# Below a strategy's least length the run yields zeros, one per high; series
# of different lengths fail there instead of answering zeros. From the least
# length on the detectors' own length errors apply.

SHORT_RULES = [
    # (id, config, least length with this config)
    ("broadening_breakout", {"lookback": 10}, 15),
    ("bump_and_run_reversal", {"lookback": 10, "leadInBars": 4}, 15),
    ("channels_breakout", {"lookback": 10}, 15),
    ("cup_and_handle_breakout", {"minDuration": 12}, 12),
    ("diamond_reversal", {"lookback": 5}, 15),
    ("double_top_bottom_reversal", {"minDistance": 6}, 12),
    ("flags_pennants_continuation", {"poleLength": 3, "consolidationBars": 4, "additionalBuffer": 2}, 9),
    ("head_and_shoulders_reversal", {"minDataLength": 9}, 9),
    ("island_reversal", {}, 3),
    ("rectangle_breakout", {"lookback": 6, "trendBars": 3}, 14),
    ("rounding_reversal", {"lookback": 7}, 9),
    ("triangle_breakout", {"minDataLength": 11}, 11),
    ("wedge_breakout", {"minDataLength": 11}, 11),
]


@pytest.mark.parametrize("sid, config, least", SHORT_RULES)
def test_short_input_yields_zeros_and_refuses_unequal_lengths(sid, config, least):
    short = price_bars(least - 1, 5, step=1.0)
    assert run(sid, short, config) == [0] * (least - 1)
    assert run(sid, {"closes": short["closes"]}, config) == [0] * (least - 1)
    # Highs shorter than the least length beside longer closes.
    uneven = dict(short, closes=short["closes"] + [100.0])
    assert error_of(sid, uneven, config) == UNEQUAL
    assert error_of(sid, dict(short, opens=short["closes"][:-1]), config) == UNEQUAL


@pytest.mark.parametrize("sid, config, least", SHORT_RULES)
def test_from_the_least_length_the_length_error_names_the_series(sid, config, least):
    full = price_bars(least, 6, step=1.0)
    assert len(run(sid, full, config)) == least
    lows_short = dict(full, lows=full["lows"][:-1])
    assert error_of(sid, lows_short, config) == (
        f"Arrays must have equal length: Array at index 2 has length {least - 1}, expected {least}")
    # The opens set the expected length; the highs are the first compared.
    with_opens = dict(full, opens=full["closes"] + [1.0])
    assert error_of(sid, with_opens, config) == (
        f"Arrays must have equal length: Array at index 1 has length {least}, expected {least + 1}")
    closes_short = dict(full, closes=full["closes"][:-1], opens=full["closes"])
    assert error_of(sid, closes_short, config) == (
        f"Arrays must have equal length: Array at index 3 has length {least - 1}, expected {least}")


@pytest.mark.parametrize(
    "sid, config",
    [
        ("broadening_breakout", {"lookback": U32_MAX}),
        ("bump_and_run_reversal", {"lookback": U32_MAX, "leadInBars": U32_MAX}),
        ("bump_and_run_reversal", {"lookback": U32_MAX, "leadInBars": 20}),
        ("channels_breakout", {"lookback": U32_MAX}),
        ("cup_and_handle_breakout", {"minDuration": U32_MAX}),
        ("diamond_reversal", {"lookback": U32_MAX, "minPoints": U32_MAX}),
        ("double_top_bottom_reversal", {"minDistance": U32_MAX, "lookaround": U32_MAX}),
        ("flags_pennants_continuation", {"poleLength": U32_MAX, "consolidationBars": U32_MAX,
                                         "additionalBuffer": U32_MAX}),
        ("flags_pennants_continuation", {"poleLength": U32_MAX, "consolidationBars": U32_MAX,
                                         "additionalBuffer": 0}),
        ("head_and_shoulders_reversal", {"minDistance": U32_MAX, "minDataLength": 0}),
        ("island_reversal", {"minIslandBars": U32_MAX, "maxIslandBars": U32_MAX}),
        ("island_reversal", {"minIslandBars": 5, "maxIslandBars": 4}),  # min above max: never
        ("power_of_three", {"accumulationPeriod": U32_MAX, "manipulationBars": U32_MAX}),
        ("power_of_three", {"accumulationPeriod": 0}),
        ("rectangle_breakout", {"lookback": U32_MAX, "trendBars": U32_MAX}),
        ("rectangle_breakout", {"lookback": 0, "trendBars": 0, "minPoints": 0}),
        ("rounding_reversal", {"lookback": U32_MAX}),
        ("triangle_breakout", {"minPoints": U32_MAX, "minDataLength": 0}),
        ("triple_top_bottom_reversal", {"minSeparation": U32_MAX, "lookaround": U32_MAX}),
        ("wedge_breakout", {"minPoints": U32_MAX, "lookback": U32_MAX, "minDataLength": 0}),
        ("break_of_structure", {"lookaround": U32_MAX, "trendlinePoints": U32_MAX}),
        ("candlestick_reversal", {"pattern": "hammer", "trendBars": U32_MAX}),
        ("candlestick_reversal", {"pattern": "long_legged_doji", "trendBars": U32_MAX}),
    ],
)
def test_extreme_settings_answer_zeros(sid, config):
    inp = price_bars(60, 8, step=1.0)
    inp["opens"] = inp["closes"]
    assert run(sid, inp, config) == [0] * 60


# ---------------------------------------------------------------------------
# Break of structure

BOS_CLOSES = np.array([10, 14, 11, 9, 12, 8, 10, 13, 11], float)


class TestBreakOfStructure:
    def test_breaks_and_change_of_character_both_signal(self):
        # Bar 5 closes below the swing low of bar 3 (a break down); bar 7 closes
        # above the lower high of bar 4 after lower highs and lows (a change of
        # character, code 2), which still buys once.
        inp = hlc(BOS_CLOSES)
        assert marks(run("break_of_structure", inp, {"lookaround": 1})) == {5: -1, 7: 1}
        assert marks(run("break_of_structure", {"closes": BOS_CLOSES.tolist()}, {"lookaround": 1})) == {5: -1, 7: 1}

    @pytest.mark.parametrize(
        "config, expected",
        [
            ({"mode": "TrendLine", "trendlinePoints": 2}, {7: 1}),
            ({"mode": "trendline", "trendlinePoints": 2}, {7: 1}),
            ({"mode": "sideways", "trendlinePoints": 2}, {5: -1, 7: 1}),  # unknown text: horizontal
            ({"mode": "either", "trendlinePoints": 2}, {5: -1, 7: 1}),
            ({"trendlinePoints": 1}, {}),
            ({"trendlinePoints": 0, "mode": "either"}, {}),
        ],
    )
    def test_modes(self, config, expected):
        assert marks(run("break_of_structure", hlc(BOS_CLOSES), dict(config, lookaround=1))) == expected

    def test_defaults_and_short_input(self):
        # Lookaround 2: the single confirmed swing high (bar 4) breaks at bar 7.
        assert marks(run("break_of_structure", hlc(BOS_CLOSES))) == {7: 1}
        assert run("break_of_structure", hlc(BOS_CLOSES[:8])) == [0] * 8  # fewer than 2 * 2 + 5 bars

    def test_length_errors_and_ignored_opens(self):
        inp = hlc(BOS_CLOSES)
        assert error_of("break_of_structure", dict(inp, lows=inp["lows"][:-1])) == (
            "Arrays must have equal length: Array at index 1 has length 8, expected 9")
        assert error_of("break_of_structure", dict(inp, closes=inp["closes"][:-1])) == (
            "Arrays must have equal length: Array at index 2 has length 8, expected 9")
        # Opens are not read at all.
        assert run("break_of_structure", dict(inp, opens=[1.0]), {"lookaround": 1}) == run(
            "break_of_structure", inp, {"lookaround": 1})


# ---------------------------------------------------------------------------
# Broadening formation


def broadening_path(last_leg):
    """Swing highs 102, 103, 104 (bars 9, 15, 21) and lows 98, 97, 96 (bars
    12, 18, 24) in the window of bar 28 with lookback 20."""
    return zigzag([(0, 100), (3, 101), (6, 99), (9, 102), (12, 98), (15, 103), (18, 97), (21, 104), (24, 96),
                   (28, last_leg)])


class TestBroadening:
    def test_break_above_the_rising_resistance(self):
        # Resistance 100.5 + i / 6: 105.1667 at bar 28; closes 105 then 108. At bar
        # 27 the close of 105 does not rise strictly above the line's 105.
        closes = broadening_path(108)
        assert marks(run("broadening_breakout", {"closes": closes.tolist()}, {"lookback": 20})) == {28: 1}

    def test_break_below_the_falling_support(self):
        closes = zigzag([(0, 100), (3, 99), (6, 101), (9, 98), (12, 102), (15, 97), (18, 103), (21, 96), (24, 104),
                         (28, 92)])
        # Support 99.5 - i / 6: 94.83 at bar 28; closes 95 then 92.
        assert marks(run("broadening_breakout", {"closes": closes.tolist()}, {"lookback": 20})) == {28: -1}

    @pytest.mark.parametrize(
        "config, expected",
        [
            ({"lookback": 20}, {28: 1}),
            ({"lookback": 20, "tolerance": 0.0016}, {28: 1}),  # slope 1/6 over a mean of 103
            ({"lookback": 20, "tolerance": 0.0017}, {}),
            ({"lookback": 20, "minPoints": 4}, {}),  # three of each in the window
            ({"lookback": 19}, {}),  # bar 9 = 28 - 19 lies outside: two highs remain
            ({"lookback": 24}, {28: 1}),  # 29 bars = 24 + 5 are judged
            ({"lookback": 25}, {}),  # 29 bars < 25 + 5
        ],
    )
    def test_options(self, config, expected):
        closes = broadening_path(108)
        assert marks(run("broadening_breakout", {"closes": closes.tolist()}, config)) == expected

    def test_converging_lines_never_signal(self):
        closes = zigzag([(0, 100), (3, 101), (6, 99), (9, 102), (12, 99.5), (15, 103), (18, 100), (21, 104),
                         (24, 100.5), (28, 108)])
        assert marks(run("broadening_breakout", {"closes": closes.tolist()}, {"lookback": 20})) == {}

    def test_defaults_need_125_bars(self):
        closes = np.concatenate([np.full(100, 100.0), broadening_path(108)[4:]])  # 125 bars, shape at the end
        assert len(closes) == 125
        assert marks(run("broadening_breakout", {"closes": closes.tolist()})) == {124: 1}
        assert run("broadening_breakout", {"closes": closes[1:].tolist()}) == [0] * 124


# ---------------------------------------------------------------------------
# Bump and run

# Lead-in 100 + 0.5 k on bars 0..9, a bump to 118 and the fall back through the
# line at bar 20 (line 109.5 at bar 19, 110 at bar 20).
BUMP = [100 + 0.5 * k for k in range(8)] + [104, 106, 108, 110, 112, 114, 116, 118, 116, 114, 113, 111, 108, 106,
                                            104, 102, 100]


class TestBumpAndRun:
    def test_rising_lead_in_sells_on_the_return(self):
        assert len(BUMP) == 25
        assert marks(run("bump_and_run_reversal", {"closes": BUMP}, {"lookback": 20, "leadInBars": 8})) == {20: -1}

    def test_falling_lead_in_buys_on_the_return(self):
        closes = [200 - c for c in BUMP]
        assert marks(run("bump_and_run_reversal", {"closes": closes}, {"lookback": 20, "leadInBars": 8})) == {20: 1}

    @pytest.mark.parametrize(
        "config, expected",
        [
            ({"bumpThreshold": 0.103}, {20: -1}),  # bump 10.5 over a mean of 101.75
            ({"bumpThreshold": 0.104}, {}),
            ({"minSlope": 0.0049}, {20: -1}),  # relative slope 0.5 / 101.75
            ({"minSlope": 0.005}, {}),
            ({"leadInBars": 15}, {}),  # 15 + 5 >= 20: no room for a bump
            ({"leadInBars": 0}, {}),  # no lead-in: NaN mean, no signal
            ({"leadInBars": 1}, {}),  # one point: slope 0
        ],
    )
    def test_options(self, config, expected):
        cfg = {"lookback": 20, "leadInBars": 8}
        cfg.update(config)
        assert marks(run("bump_and_run_reversal", {"closes": BUMP}, cfg)) == expected

    @pytest.mark.parametrize("lead_in, message", [
        # 5 + 5 >= 10: no room for a bump, so any length counts as short and
        # unequal lengths are refused as short input is.
        (5, UNEQUAL),
        (4, "Arrays must have equal length: Array at index 2 has length 19, expected 20"),
    ])
    def test_room_for_a_bump_decides_the_least_length(self, lead_in, message):
        inp = price_bars(20, 6, step=1.0)
        assert error_of("bump_and_run_reversal", dict(inp, lows=inp["lows"][:-1]),
                        {"lookback": 10, "leadInBars": lead_in}) == message

    def test_highs_and_lows_count_only_for_their_length(self):
        inp = {"closes": BUMP, "highs": [1.0] * 25, "lows": [500.0] * 25, "opens": [0.0] * 25}
        assert marks(run("bump_and_run_reversal", inp, {"lookback": 20, "leadInBars": 8})) == {20: -1}

    def test_close_on_the_line_does_not_cross(self):
        closes = list(BUMP)
        closes[20] = 110.0  # exactly the line at bar 20
        assert marks(run("bump_and_run_reversal", {"closes": closes}, {"lookback": 20, "leadInBars": 8})) == {}


# ---------------------------------------------------------------------------
# Candlestick reversal


def trend(n, falling):
    """n strong candles (body 0.5 of a 0.7 range) with falling or rising closes."""
    rows = []
    for k in range(n):
        c = 20.0 - k if falling else 10.0 + k
        o = c + 0.5 if falling else c - 0.5
        rows.append((o, max(o, c) + 0.1, min(o, c) - 0.1, c))
    return rows


def candles(rows):
    o, h, l, c = (list(col) for col in zip(*rows))
    return {"opens": o, "highs": h, "lows": l, "closes": c}


HAMMER = (14.0, 14.3, 12.0, 14.2)  # lower shadow 2, upper 0.1, body 0.2
INVERTED = (14.0, 16.2, 13.9, 14.2)  # upper shadow 2
SPINNING = (14.0, 14.6, 13.6, 14.2)  # body 0.2 of 1.0, shadows 0.4
LONG_LEGGED = (14.0, 15.0, 13.0, 14.05)  # body 0.05 of 2.0
DRAGONFLY = (14.0, 14.05, 13.0, 14.05)  # no upper shadow
GRAVESTONE = (14.0, 15.0, 14.0, 14.05)  # no lower shadow


@pytest.mark.parametrize(
    "pattern, rows, expected",
    [
        ("hammer", trend(6, True) + [HAMMER], {6: 1}),
        ("hammer", trend(6, False) + [HAMMER], {}),
        ("hanging_man", trend(6, False) + [HAMMER], {6: -1}),
        ("hanging_man", trend(6, True) + [HAMMER], {}),
        ("inverted_hammer", trend(6, True) + [INVERTED], {6: 1}),
        ("inverted_hammer", trend(6, True) + [HAMMER], {}),
        ("shooting_star", trend(6, False) + [INVERTED], {6: -1}),
        ("spinning_top", trend(6, True) + [SPINNING], {6: 1}),
        ("spinning_top", trend(6, False) + [SPINNING], {6: -1}),
        ("long_legged_doji", trend(6, True) + [LONG_LEGGED], {6: 1}),
        ("long_legged_doji", trend(6, False) + [LONG_LEGGED], {6: -1}),
        ("long_legged_doji", trend(6, True) + [SPINNING], {}),  # body 0.2 > 0.1 of the range
        ("dragonfly_doji", trend(6, True) + [DRAGONFLY], {6: 1}),
        ("dragonfly_doji", trend(6, False) + [DRAGONFLY], {}),  # bullish only
        ("gravestone_doji", trend(6, False) + [GRAVESTONE], {6: -1}),
        ("gravestone_doji", trend(6, True) + [GRAVESTONE], {}),  # bearish only
        ("bullish_harami", [(20, 20.1, 14.9, 15), (16, 17.1, 15.9, 17)], {1: 1}),
        ("bearish_harami", [(15, 20.1, 14.9, 20), (19, 19.1, 17.9, 18)], {1: -1}),
        ("bullish_harami", [(15, 20.1, 14.9, 20), (19, 19.1, 17.9, 18)], {}),
        ("piercing_line", [(20, 20.1, 14.5, 15), (14, 18.1, 13.9, 18)], {1: 1}),
        ("dark_cloud_cover", [(15, 20.5, 14.9, 20), (21, 21.1, 16.9, 17)], {1: -1}),
        ("tweezer_bottom", [(0, 20, 19, 20), (0, 19, 18, 19), (0, 18, 17, 18), (0, 17, 15, 17), (0, 17, 15, 16)],
         {4: 1}),
        ("tweezer_top", [(0, 12, 10, 10), (0, 13, 11, 11), (0, 14, 12, 12), (0, 16, 13, 13), (0, 16, 14, 14)],
         {4: -1}),
        ("three_white_soldiers", [(10, 12.1, 9.9, 12), (11, 13.1, 10.9, 13), (12, 14.1, 11.9, 14)], {2: 1}),
        ("three_black_crows", [(14, 14.1, 11.9, 12), (13, 13.1, 10.9, 11), (12, 12.1, 9.9, 10)], {2: -1}),
        ("three_white_soldiers", [(14, 14.1, 11.9, 12), (13, 13.1, 10.9, 11), (12, 12.1, 9.9, 10)], {}),
        ("three_inside_up", [(20, 20.1, 14.9, 15), (16, 18.1, 15.9, 18), (18, 21.1, 17.9, 21)], {2: 1}),
        ("three_inside_down", [(15, 20.1, 14.9, 20), (19, 19.1, 16.9, 17), (17, 17.1, 13.9, 14)], {2: -1}),
        ("three_outside_up", [(16, 16.1, 14.9, 15), (14.5, 17.1, 14.4, 17), (17, 18.1, 16.9, 18)], {2: 1}),
        ("three_outside_down", [(15, 16.1, 14.9, 16), (16.5, 16.6, 13.9, 14), (14, 14.1, 12.9, 13)], {2: -1}),
        ("abandoned_baby", [(20, 20.1, 14.9, 15), (13, 13.5, 12.5, 13.05), (14, 17.1, 13.9, 17)], {2: 1}),
        ("abandoned_baby", [(15, 20.1, 14.9, 20), (22, 22.5, 21.5, 22.05), (21, 21.1, 17.9, 18)], {2: -1}),
    ],
)
def test_candlestick_patterns(pattern, rows, expected):
    assert marks(run("candlestick_reversal", candles(rows), {"pattern": pattern})) == expected


class TestCandlestick:
    def test_hammer_is_the_default_pattern(self):
        inp = candles(trend(6, True) + [HAMMER])
        assert run("candlestick_reversal", inp) == run("candlestick_reversal", inp, {"pattern": "hammer"})
        assert marks(run("candlestick_reversal", inp, {"pattern": None})) == {6: 1}

    @pytest.mark.parametrize("text", ["Hammer", " hammer", "hammer ", "", "doji"])
    def test_unknown_pattern(self, text):
        assert error_of("candlestick_reversal", {"closes": [1.0]}, {"pattern": text}) == (
            f"Config error: Unknown candlestick pattern '{text}'. Valid patterns: hammer, inverted_hammer, "
            "hanging_man, shooting_star, spinning_top, long_legged_doji, dragonfly_doji, gravestone_doji, "
            "bullish_harami, bearish_harami, piercing_line, dark_cloud_cover, tweezer_bottom, tweezer_top, "
            "three_white_soldiers, three_black_crows, three_inside_up, three_inside_down, three_outside_up, "
            "three_outside_down, abandoned_baby")

    @pytest.mark.parametrize(
        "pattern, config, expected",
        [
            ("hammer", {"trendBars": 6}, {}),  # bar 6 is not beyond trendBars
            ("hammer", {"trendBars": 3}, {6: 1}),
            ("hammer", {"bodyRatio": 0.05}, {}),  # body / range = 0.087
            ("hammer", {"shadowMultiplier": 11.0}, {}),  # lower shadow 2 < 11 * 0.2
            ("spinning_top", {"bodyRatio": 0.1}, {}),
            ("spinning_top", {"shadowMultiplier": 100.0}, {6: 1}),  # not used by the spinning top
            ("long_legged_doji", {"shadowMultiplier": 18.0}, {6: 1}),  # shadows 0.95 and 1.0 >= 18 * 0.05
            ("long_legged_doji", {"shadowMultiplier": 20.0}, {}),
        ],
    )
    def test_one_candle_options(self, pattern, config, expected):
        row = {"hammer": HAMMER, "spinning_top": SPINNING, "long_legged_doji": LONG_LEGGED}[pattern]
        inp = candles(trend(6, True) + [row])
        assert marks(run("candlestick_reversal", inp, dict(config, pattern=pattern))) == expected

    @pytest.mark.parametrize(
        "pattern, row, config, expected",
        [
            # Body 1 of a range 4: a ratio of exactly 0.25 is small enough;
            # shadows 1 and 2 at least the body.
            ("spinning_top", (10.0, 12.0, 8.0, 11.0), {"bodyRatio": 0.25}, {6: 1}),
            # Shadows exactly the body (1 of 3).
            ("spinning_top", (10.0, 12.0, 9.0, 11.0), {"bodyRatio": 0.34}, {6: 1}),
            # Shadows exactly twice the body.
            ("long_legged_doji", (10.0, 13.0, 8.0, 11.0), {"bodyRatio": 0.2}, {6: 1}),
            # Lower shadow exactly twice the body, upper exactly the body.
            ("dragonfly_doji", (10.0, 12.0, 8.0, 11.0), {"bodyRatio": 0.25}, {6: 1}),
        ],
    )
    def test_doji_shapes_on_their_limits(self, pattern, row, config, expected):
        inp = candles(trend(6, True) + [row])
        assert marks(run("candlestick_reversal", inp, dict(config, pattern=pattern))) == expected

    def test_gravestone_on_its_limits(self):
        # Upper shadow exactly twice the body, lower exactly the body, after a rise.
        inp = candles(trend(6, False) + [(10.0, 13.0, 9.0, 11.0)])
        assert marks(run("candlestick_reversal", inp, {"pattern": "gravestone_doji", "bodyRatio": 0.25})) == {6: -1}

    def test_options_not_listed_for_a_pattern_are_ignored(self):
        inp = candles([(20, 20.1, 14.9, 15), (16, 17.1, 15.9, 17)])
        base = run("candlestick_reversal", inp, {"pattern": "bullish_harami"})
        assert marks(base) == {1: 1}
        assert run("candlestick_reversal", inp, {"pattern": "bullish_harami", "trendBars": 0,
                                                 "shadowTolerance": 5.0, "minBodyRatio": 0.99}) == base
        # The harami's own ratio: the second body 1 is 0.2 of the first.
        assert marks(run("candlestick_reversal", inp, {"pattern": "bullish_harami", "bodyRatio": 0.19})) == {}

    # Prior closes whose move over the trendBars (5) bars before bar 7 runs
    # against their neighbours: from bar 1 to bar 6 they fall (16 -> 15) while
    # bars 0 and 2 lie below bar 6, or they rise (14 -> 15) while bars 0 and 2
    # lie above it. Only the close of bar 1 itself gives the direction.
    FALL_FROM_BAR_1 = [10.0, 16.0, 11.0, 12.0, 13.0, 14.0, 15.0]
    RISE_FROM_BAR_1 = [20.0, 14.0, 19.0, 18.0, 17.0, 16.0, 15.0]

    @pytest.mark.parametrize(
        "pattern, row, after_fall, after_rise",
        [
            ("hammer", HAMMER, {7: 1}, {}),
            ("inverted_hammer", INVERTED, {7: 1}, {}),
            ("hanging_man", HAMMER, {}, {7: -1}),
            ("shooting_star", INVERTED, {}, {7: -1}),
            ("spinning_top", SPINNING, {7: 1}, {7: -1}),
            ("long_legged_doji", LONG_LEGGED, {7: 1}, {7: -1}),
            ("dragonfly_doji", DRAGONFLY, {7: 1}, {}),
            ("gravestone_doji", GRAVESTONE, {}, {7: -1}),
        ],
    )
    def test_prior_trend_runs_from_exactly_trend_bars_back(self, pattern, row, after_fall, after_rise):
        for closes, expected in [(self.FALL_FROM_BAR_1, after_fall), (self.RISE_FROM_BAR_1, after_rise)]:
            prior = [(c + 0.5, c + 0.6, c - 0.1, c) for c in closes]  # strong candles
            assert marks(run("candlestick_reversal", candles(prior + [row]), {"pattern": pattern})) == expected
        # With trendBars 3 the move runs from bar 3 (12 or 18) to bar 6 (15):
        # the other way round.
        prior = [(c + 0.5, c + 0.6, c - 0.1, c) for c in self.FALL_FROM_BAR_1]
        assert marks(run("candlestick_reversal", candles(prior + [row]), {"pattern": pattern, "trendBars": 3})) == (
            after_rise)

    @pytest.mark.parametrize(
        "pattern, closes, extremes, expected",
        [
            # Lows 15 and 15 at bars 4 and 5; the close of bar 1 (20) lies above
            # bar 4's (17), those of bars 0 and 2 below it.
            ("tweezer_bottom", [16.0, 20.0, 16.5, 18.0, 17.0, 16.0], [14.0, 14.5, 16.0, 16.5, 15.0, 15.0], {5: 1}),
            ("tweezer_bottom", [18.0, 14.0, 17.5, 16.0, 17.0, 16.0], [14.0, 14.5, 16.0, 16.5, 15.0, 15.0], {}),
            # Highs 20 and 20: the close of bar 1 (14) below bar 4's (17), bars 0 and 2 above.
            ("tweezer_top", [18.0, 14.0, 17.5, 16.0, 17.0, 18.0], [19.0, 18.5, 18.0, 17.5, 20.0, 20.0], {5: -1}),
            ("tweezer_top", [16.0, 20.0, 16.5, 18.0, 17.0, 18.0], [19.0, 18.5, 18.0, 17.5, 20.0, 20.0], {}),
        ],
    )
    def test_tweezer_trend_runs_from_exactly_three_bars_back(self, pattern, closes, extremes, expected):
        if pattern == "tweezer_bottom":
            rows = [(c, c + 1.0, min(c, x), c) for c, x in zip(closes, extremes)]
        else:
            rows = [(c, max(c, x), c - 1.0, c) for c, x in zip(closes, extremes)]
        assert marks(run("candlestick_reversal", candles(rows), {"pattern": pattern})) == expected

    def test_equal_prior_closes_give_no_doji_signal(self):
        rows = trend(6, True)
        rows[0] = (rows[0][0], rows[0][1], rows[0][2], 15.0)  # closes[0] equals closes[5]
        rows[0] = (15.5, 15.6, 14.9, 15.0)
        inp = candles(rows + [SPINNING])
        assert marks(run("candlestick_reversal", inp, {"pattern": "spinning_top"})) == {}
        assert marks(run("candlestick_reversal", inp, {"pattern": "long_legged_doji"})) == {}

    @pytest.mark.parametrize("pattern", ["hammer", "spinning_top", "bullish_harami", "three_inside_up",
                                         "abandoned_baby", "piercing_line"])
    def test_closes_only_never_signal(self, pattern):
        closes = price_bars(40, 2, step=1.0)["closes"]
        assert run("candlestick_reversal", {"closes": closes}, {"pattern": pattern}) == [0] * 40

    def test_tweezers_can_signal_on_closes_only(self):
        closes = [20, 19, 18, 17, 17, 18]
        assert marks(run("candlestick_reversal", {"closes": closes}, {"pattern": "tweezer_bottom"})) == {4: 1}

    @pytest.mark.parametrize("pattern", ["hammer", "spinning_top", "tweezer_top", "abandoned_baby"])
    def test_length_errors(self, pattern):
        inp = candles(trend(6, True) + [HAMMER])
        assert error_of("candlestick_reversal", dict(inp, lows=inp["lows"][:-1]), {"pattern": pattern}) == (
            "Arrays must have equal length: Array at index 2 has length 6, expected 7")
        no_opens = {k: v for k, v in inp.items() if k != "opens"}
        assert error_of("candlestick_reversal", dict(no_opens, highs=inp["highs"] + [1.0]),
                        {"pattern": pattern}) == (
            "Arrays must have equal length: Array at index 1 has length 8, expected 7")


# ---------------------------------------------------------------------------
# Channels


def channel_path(last_vertices):
    """Swing highs 103, 104, 105 (bars 9, 15, 21) over swing lows 101, 102, 103,
    104 (bars 6, 12, 18, 24): both lines rise by 1/6 per bar."""
    return zigzag([(0, 100), (3, 102), (6, 101), (9, 103), (12, 102), (15, 104), (18, 103), (21, 105), (24, 104),
                   *last_vertices])


class TestChannels:
    def test_rising_channel_buys_the_break_up(self):
        # Upper line 101.5 + i / 6: 105.83 at bar 26, where the close goes 105.5 -> 107.
        closes = channel_path([(28, 110)])
        assert marks(run("channels_breakout", {"closes": closes.tolist()}, {"lookback": 20})) == {26: 1}

    def test_falling_channel_sells_the_break_down(self):
        closes = 300 - channel_path([(28, 110)])
        assert marks(run("channels_breakout", {"closes": closes.tolist()}, {"lookback": 20})) == {26: -1}

    def test_rising_channel_ignores_a_break_down(self):
        closes = channel_path([(27, 106), (31, 98)])
        assert marks(run("channels_breakout", {"closes": closes.tolist()}, {"lookback": 20})) == {}

    @pytest.mark.parametrize(
        "upper_slope, lower_slope, close_28, expected",
        [
            (0.4, 0.3, "up", {28: 1}),  # relative slopes ~0.0037 and ~0.0029: parallel enough
            (0.4, 0.1, "up", {}),  # ~0.0037 and ~0.0010 differ by more than half the larger
            (0.4, -0.3, "up", {}),  # diverging: neither rising nor falling
            (-0.4, -0.3, "down", {28: -1}),
            (-0.4, -0.3, "up", {}),  # a falling channel never buys
            (0.4, 0.3, "down", {}),  # a rising channel never sells
            (0.0, 0.0, "up", {}),  # flat
        ],
    )
    def test_direction_and_parallelism(self, upper_slope, lower_slope, close_28, expected):
        # Highs on the line 100 + s_u * i with +1 at the swing highs 10, 16, 22;
        # lows on 98 + s_l * i with -1 at the swing lows 13, 19, 25: the fitted
        # lines run through the swing points exactly.
        u = [100 + upper_slope * i + (1.0 if i in (10, 16, 22) else 0.0) for i in range(29)]
        d = [98 + lower_slope * i - (1.0 if i in (13, 19, 25) else 0.0) for i in range(29)]
        closes = [99 + (upper_slope + lower_slope) / 2 * i for i in range(29)]
        closes[28] = 101 + upper_slope * 28 + 2 if close_28 == "up" else 97 + lower_slope * 28 - 2
        inp = {"highs": u, "lows": d, "closes": closes}
        assert marks(run("channels_breakout", inp, {"lookback": 20})) == expected

    @pytest.mark.parametrize(
        "config, expected",
        [
            ({"minSlope": 0.0016}, {26: 1}),  # relative slopes ~ 0.00161 and 0.00163
            ({"minSlope": 0.0017}, {}),
            ({"parallelismTolerance": 0.0}, {}),  # equal slopes, different means
            ({"minPoints": 4}, {}),
            ({"minSlope": -1.0}, {26: 1}),  # counts as rising and falling: the buy is tested first
        ],
    )
    def test_options(self, config, expected):
        closes = channel_path([(28, 110)])
        assert marks(run("channels_breakout", {"closes": closes.tolist()}, dict(config, lookback=20))) == expected


# ---------------------------------------------------------------------------
# Cup and handle


def cup_inputs(close_28=107.0):
    highs = [100, 105, 110, 108, 106, 104, 102, 100, 98, 96, 94, 92, 90,
             92, 94, 96, 98, 100, 102, 104, 106, 108,
             107, 106, 105, 105, 106, 107,
             108, 109] + list(range(110, 120))
    highs = np.array(highs, float)
    closes = highs - 1.0
    closes[28] = close_28
    return {"highs": highs.tolist(), "lows": (highs - 2.0).tolist(), "closes": closes.tolist()}


class TestCupAndHandle:
    @pytest.mark.parametrize(
        "close_28, config, expected",
        [
            (107.0, None, {29: 1}),  # a close equal to the handle high (107) waits
            (107.5, None, {28: 1}),
            (107.0, {"cupDepth": 0.2}, {}),  # depth 21 / 109 below 0.2
            (107.0, {"handleRetracement": 0.2}, {}),
            (107.0, {"minDuration": 19}, {}),  # the handle span gets too short
            (107.0, {"minDuration": 41}, [0] * 40),  # fewer bars than minDuration
        ],
    )
    def test_breakout(self, close_28, config, expected):
        out = run("cup_and_handle_breakout", cup_inputs(close_28), config)
        assert (out if isinstance(expected, list) else marks(out)) == expected

    def test_never_sells(self):
        inp = flipped(cup_inputs())
        out = run("cup_and_handle_breakout", inp)
        assert -1 not in out


# ---------------------------------------------------------------------------
# Diamond


def diamond_inputs(last):
    path = zigzag([(0, 100), (10, 100), (12, 105), (14, 95), (16, 107), (18, 93), (20, 106), (22, 94), (24, 104),
                   (26, 96), (27, 98)])
    return hlc(np.append(path, last))


class TestDiamond:
    @pytest.mark.parametrize(
        "last, config, expected",
        [
            (110.0, {}, {28: 1}),  # breaks up through the upper narrowing edge
            (90.0, {}, {28: -1}),  # breaks down through the lower one
            (100.0, {}, {}),
            (110.0, {"breakoutThreshold": 0.1}, {}),
            (110.0, {"minPoints": 3}, {}),
            (110.0, {"lookback": 16}, {}),  # the first peak leaves the window
            (110.0, {"lookback": 20}, [0] * 29),  # 29 bars < 20 + 10
        ],
    )
    def test_breakouts(self, last, config, expected):
        cfg = {"lookback": 17, "tolerance": 0.001}
        cfg.update(config)
        out = run("diamond_reversal", diamond_inputs(last), cfg)
        assert (out if isinstance(expected, list) else marks(out)) == expected

    def test_defaults_need_160_bars(self):
        inp = diamond_inputs(110.0)
        assert run("diamond_reversal", inp) == [0] * 29


# ---------------------------------------------------------------------------
# Double top and bottom


def double_top_inputs(close7=3.5):
    highs = np.array([1, 10, 6, 5, 4, 10.2, 5, 4, 3, 2], float)
    closes = [0.5, 9.5, 5.5, 4.5, 3.5, 9.6, 4.5, close7, 2.5, 1.5]
    return {"highs": highs.tolist(), "lows": (highs - 1).tolist(), "closes": closes}


class TestDoubleTopBottom:
    @pytest.mark.parametrize(
        "inp, config, expected",
        [
            (double_top_inputs(), {}, {8: -1}),  # neckline 3: bar 8 closes 2.5 below it
            (double_top_inputs(2.9), {}, {7: -1}),
            (flipped(double_top_inputs(), 20.0), {}, {8: 1}),
            (double_top_inputs(), {"tolerance": 0.01}, {}),  # 0.2 / 10 apart
            (double_top_inputs(), {"minDistance": 5}, [0] * 10),  # 10 bars < 2 * 5
            (double_top_inputs(), {"lookaround": 2}, {}),  # bar 1 is no peak with two bars each side
        ],
    )
    def test_reversals(self, inp, config, expected):
        out = run("double_top_bottom_reversal", inp, dict({"minDistance": 4, "lookaround": 1}, **config))
        assert (out if isinstance(expected, list) else marks(out)) == expected

    def test_bar_marked_by_both_detectors_buys(self):
        # Highs peak at bars 2 and 8 (neckline of the bottom: the highest high of
        # bars 2..7, 6); lows dip at bars 2 and 8 (neckline of the top: the lowest
        # low of bars 2..7, 9). The close of bar 9 lies above 6 and below 9, so
        # both detectors mark it; the bottom is looked at first.
        highs = [5, 5, 6, 5, 5, 5, 5, 5, 6, 5, 5, 5]
        lows = [10, 10, 9, 10, 10, 10, 10, 10, 9, 10, 10, 10]
        inp = {"highs": highs, "lows": lows, "closes": [7.5] * 12}
        out = run("double_top_bottom_reversal", inp, {"minDistance": 6, "lookaround": 1})
        assert marks(out) == {9: 1}


# ---------------------------------------------------------------------------
# Elliott wave

IMPULSE = zigzag([(0, 105), (2, 101), (6, 109), (8, 105), (11, 123), (14, 117), (21, 131)])
WAVE_CONFIG = {"lookaround": 1, "minWaveSeparation": 2}


class TestElliottWave:
    def test_codes_one_and_two_both_signal(self):
        # The detector marks a three-point count (2.0) at bar 12 and the
        # five-wave impulse (1.0) at bar 15.
        assert marks(run("elliott_wave_pattern", hlc(IMPULSE, 1.0), WAVE_CONFIG)) == {12: 1, 15: 1}
        assert marks(run("elliott_wave_pattern", flipped(hlc(IMPULSE, 1.0)), WAVE_CONFIG)) == {12: -1, 15: -1}

    def test_defaults_see_no_wave_here(self):
        assert run("elliott_wave_pattern", hlc(IMPULSE, 1.0)) == [0] * 22

    def test_nineteen_bars_are_too_few(self):
        path = zigzag([(0, 105), (2, 101), (6, 109), (8, 105), (11, 123), (14, 117), (18, 125)])
        assert run("elliott_wave_pattern", hlc(path, 1.0), WAVE_CONFIG) == [0] * 19

    @pytest.mark.parametrize(
        "config, message",
        [
            ({"wave2Retracement": 0.29}, "Retracement values out of range"),
            ({"wave2Retracement": 1.01}, "Retracement values out of range"),
            ({"wave4Retracement": 0.19}, "Retracement values out of range"),
            ({"wave4Retracement": 0.81}, "Retracement values out of range"),
            ({"wave3MinExtension": 0.99}, "Wave 3 extension out of range"),
            ({"wave3MinExtension": 3.01}, "Wave 3 extension out of range"),
            ({"minWaveSeparation": 1}, "Wave separation or lookaround out of range"),
            ({"minWaveSeparation": 21}, "Wave separation or lookaround out of range"),
            ({"lookaround": 0}, "Wave separation or lookaround out of range"),
            ({"lookaround": 6}, "Wave separation or lookaround out of range"),
            ({"retracementTolerance": 0.049}, "Retracement tolerance out of range"),
            ({"retracementTolerance": 0.31}, "Retracement tolerance out of range"),
            # The first failing check decides.
            ({"retracementTolerance": 1.0, "lookaround": 9, "wave3MinExtension": 9.0, "wave4Retracement": 0.0},
             "Retracement values out of range"),
            ({"retracementTolerance": 1.0, "lookaround": 9}, "Wave separation or lookaround out of range"),
        ],
    )
    def test_range_checks(self, config, message):
        assert error_of("elliott_wave_pattern", hlc(IMPULSE), config) == "Validation error: " + message

    @pytest.mark.parametrize(
        "config",
        [
            {"wave2Retracement": 0.3, "wave4Retracement": 0.2, "wave3MinExtension": 1.0, "minWaveSeparation": 2,
             "lookaround": 1, "retracementTolerance": 0.05},
            {"wave2Retracement": 1.0, "wave4Retracement": 0.8, "wave3MinExtension": 3.0, "minWaveSeparation": 20,
             "lookaround": 5, "retracementTolerance": 0.3},
        ],
    )
    def test_range_ends_are_accepted(self, config):
        assert len(run("elliott_wave_pattern", hlc(IMPULSE), config)) == 22

    def test_length_check_comes_first(self):
        inp = hlc(IMPULSE)
        assert error_of("elliott_wave_pattern", dict(inp, highs=inp["highs"] + [1.0]), {"lookaround": 0}) == UNEQUAL
        assert error_of("elliott_wave_pattern", dict(inp, opens=[1.0])) == UNEQUAL
        assert error_of("elliott_wave_pattern", dict(inp, lows=[])) == UNEQUAL


# ---------------------------------------------------------------------------
# Flags and pennants


def flag_inputs():
    highs = [100, 104, 108, 112, 112, 112, 113.5, 115.5, 116.5, 117.5]
    lows = [99, 103, 107, 110, 110, 110, 112, 114, 115, 116]
    closes = [99.5, 103.5, 107.5, 111, 111, 111, 113, 115, 116, 117]
    return {"highs": highs, "lows": lows, "closes": closes}


class TestFlagsPennants:
    @pytest.mark.parametrize(
        "inp, config, expected",
        [
            (flag_inputs(), {}, {7: 1}),  # breakout above a flat pause after a rising pole
            (flipped(flag_inputs()), {}, {8: -1}),
            (flag_inputs(), {"breakoutThreshold": 0.05}, {}),
            (flag_inputs(), {"additionalBuffer": 6}, [0] * 10),  # 10 bars < 3 + 2 + 6
            (flag_inputs(), {"additionalBuffer": 0}, {7: 1}),
        ],
    )
    def test_continuation(self, inp, config, expected):
        out = run("flags_pennants_continuation", inp, dict({"poleLength": 3, "consolidationBars": 2}, **config))
        assert (out if isinstance(expected, list) else marks(out)) == expected

    def test_defaults_need_25_bars(self):
        assert run("flags_pennants_continuation", flag_inputs()) == [0] * 10


# ---------------------------------------------------------------------------
# Head and shoulders


def hs_inputs(closes_offset=10.0):
    highs = np.array([1, 2, 5, 2, 1, 3, 8, 3, 1, 2, 5.05, 2, 1, 0.5, 0.2])
    return {"highs": highs.tolist(), "lows": (highs - 0.5).tolist(), "closes": (highs + closes_offset).tolist()}


class TestHeadAndShoulders:
    @pytest.mark.parametrize(
        "inp, config, expected",
        [
            (hs_inputs(), {"minDistance": 4}, {13: -1}),  # the low of bar 13 breaks the neckline
            (flipped(hs_inputs(), 20.0), {"minDistance": 4}, {13: 1}),
            (hs_inputs(), {}, {}),  # shoulders only 4 bars from the head
            (hs_inputs(), {"minDistance": 4, "deviation": 0.0}, {13: -1}),
            (hs_inputs(), {"minDistance": 4, "deviation": 10.0}, {}),  # the filter flattens the highs
            (hs_inputs(), {"minDistance": 4, "minDataLength": 16}, [0] * 15),
        ],
    )
    def test_reversals(self, inp, config, expected):
        out = run("head_and_shoulders_reversal", inp, config)
        assert (out if isinstance(expected, list) else marks(out)) == expected

    def test_closes_count_only_for_their_length(self):
        a = run("head_and_shoulders_reversal", hs_inputs(), {"minDistance": 4})
        b = run("head_and_shoulders_reversal", hs_inputs(-50.0), {"minDistance": 4})
        assert a == b


# ---------------------------------------------------------------------------
# Island reversal

ISLAND = {"highs": [10, 12, 12.5, 12.2, 8.5], "lows": [9, 11, 11.5, 11.2, 8], "closes": [9.5, 11.5, 12, 11.7, 8.2]}


class TestIslandReversal:
    def test_island_top_sells_on_the_gap_down(self):
        # Bar 1 gaps up (11 > 10), bar 4 gaps down (11.2 > 8.5); two bars lie
        # between and the island's base 9 stands above 8.5.
        assert marks(run("island_reversal", ISLAND)) == {4: -1}

    def test_island_bottom_buys_on_the_gap_up(self):
        assert marks(run("island_reversal", flipped(ISLAND, 30.0))) == {4: 1}

    def test_gap_must_clear_the_island_base(self):
        inp = dict(ISLAND, highs=[10, 12, 12.5, 12.2, 9.5])
        assert marks(run("island_reversal", inp)) == {}

    @pytest.mark.parametrize(
        "config, expected",
        [({}, {}), ({"minIslandBars": 1}, {3: -1}), ({"minIslandBars": 1, "maxIslandBars": 0}, {})],
    )
    def test_island_size(self, config, expected):
        # Gap up at bar 1, one bar between, gap down at bar 3.
        inp = {"highs": [10, 12, 12.5, 8.5], "lows": [9, 11, 11.5, 8], "closes": [9.5, 11.5, 12, 8.2]}
        assert marks(run("island_reversal", inp, config)) == expected

    def test_records_are_not_cleared_by_a_signal(self):
        # After the sell at bar 4 the price gaps down again at bar 6, still within
        # 15 bars of the gap up at bar 1, and sells again.
        inp = {"highs": [10, 12, 12.5, 12.2, 8.5, 8.6, 7.0], "lows": [9, 11, 11.5, 11.2, 8, 8.1, 6.5],
               "closes": [9.5, 11.5, 12, 11.7, 8.2, 8.3, 6.8]}
        assert marks(run("island_reversal", inp)) == {4: -1, 6: -1}

    def test_closes_alone_count_every_move_as_a_gap(self):
        # Rise at 1 (gap up over closes[0] = 10), two flat bars, the fall at 4.
        assert marks(run("island_reversal", {"closes": [10, 11, 11, 11, 9]})) == {4: -1}
        assert marks(run("island_reversal", {"closes": [10, 11, 11, 11, 10]})) == {}  # 10 is not above 10
        # Every rise is a new gap up: after 11, 12, 13 the latest one is bar 3.
        assert marks(run("island_reversal", {"closes": [10, 11, 12, 13, 9]})) == {}

    def test_length_checks(self):
        assert run("island_reversal", {"highs": [1, 2], "lows": [1, 2], "closes": [1, 2]}) == [0, 0]
        assert error_of("island_reversal", {"highs": [1, 2, 3], "lows": [1, 2], "closes": [1, 2, 3]}) == (
            "Arrays must have equal length: Array at index 2 has length 2, expected 3")


# ---------------------------------------------------------------------------
# Power of three


def po3_inputs(bull=True):
    if bull:
        return {"highs": [101, 101, 101, 100.8, 100.8, 102.5], "lows": [100, 100, 100, 99, 100.2, 101],
                "closes": [100.5, 100.5, 100.5, 100.5, 100.5, 102]}
    return {"highs": [101, 101, 101, 102, 100.8, 100.5], "lows": [100, 100, 100, 100.2, 100.2, 98.5],
            "closes": [100.5, 100.5, 100.5, 100.5, 100.5, 99]}


class TestPowerOfThree:
    @pytest.mark.parametrize(
        "bull, config, expected",
        [
            (True, {}, {5: 1}),
            (False, {}, {5: -1}),
            (True, {"manipulationThreshold": 0.02}, {}),  # the dip of 1 % is too shallow
            (True, {"accumulationThreshold": 0.0}, {}),
            (True, {"manipulationThreshold": -0.001}, {}),
            (True, {"manipulationThreshold": 0.0}, {5: 1}),
            (True, {"accumulationPeriod": 4}, {}),  # 6 bars <= 4 + 2
            (True, {"accumulationPeriod": 0}, {}),
        ],
    )
    def test_signals(self, bull, config, expected):
        cfg = {"accumulationPeriod": 3, "manipulationBars": 2}
        cfg.update(config)
        assert marks(run("power_of_three", po3_inputs(bull), cfg)) == expected

    def test_length_errors_against_the_highs(self):
        inp = po3_inputs()
        assert error_of("power_of_three", dict(inp, lows=inp["lows"][:-1])) == (
            "Arrays must have equal length: Array at index 1 has length 5, expected 6")
        assert error_of("power_of_three", dict(inp, closes=inp["closes"] + [1.0])) == (
            "Arrays must have equal length: Array at index 2 has length 7, expected 6")
        no_highs = {"lows": inp["lows"], "closes": inp["closes"][:-1]}
        assert error_of("power_of_three", no_highs) == (
            "Arrays must have equal length: Array at index 1 has length 6, expected 5")
        # Opens are never read.
        assert run("power_of_three", dict(inp, opens=[1.0]), {"accumulationPeriod": 3, "manipulationBars": 2})[5] == 1


# ---------------------------------------------------------------------------
# Rectangle


def rectangle_closes(last_leg):
    """A rise from 90 to 100 over bars 0..10, a range between 100 and 102
    (peaks at 13, 19, 25, 31; troughs at 16, 22, 28), then a last leg."""
    v = [(0, 90), (10, 100)]
    for m in range(4):
        v += [(13 + 6 * m, 102), (16 + 6 * m, 100)]
    v[-1:] = [(34, 100 if last_leg > 101 else 102)]
    v.append((37, last_leg))
    return zigzag(v)


class TestRectangle:
    def test_break_up_after_a_rise(self):
        closes = rectangle_closes(105.0)
        out = run("rectangle_breakout", {"closes": closes.tolist()}, {"lookback": 22, "trendBars": 10})
        # Upper line 102; closes 101 at bar 35 and 103 at bar 36.
        assert marks(out) == {36: 1}

    def test_break_down_after_a_fall(self):
        closes = 300 - rectangle_closes(105.0)
        out = run("rectangle_breakout", {"closes": closes.tolist()}, {"lookback": 22, "trendBars": 10})
        assert marks(out) == {36: -1}

    @pytest.mark.parametrize(
        "config, expected",
        [
            ({"minTrend": 0.1}, {}),  # the prior rise is about 10 %
            ({"minSpread": 0.021}, {}),  # range 2 over 100
            ({"minSpread": 0.019}, {36: 1}),
            ({"minPoints": 5}, {}),
            ({"lookback": 24}, [0] * 38),  # 38 bars < 24 + 10 + 5
        ],
    )
    def test_options(self, config, expected):
        cfg = {"lookback": 22, "trendBars": 10}
        cfg.update(config)
        out = run("rectangle_breakout", {"closes": rectangle_closes(105.0).tolist()}, cfg)
        assert (out if isinstance(expected, list) else marks(out)) == expected

    def test_break_against_the_prior_trend_does_not_signal(self):
        closes = rectangle_closes(95.0)
        out = run("rectangle_breakout", {"closes": closes.tolist()}, {"lookback": 22, "trendBars": 10})
        assert marks(out) == {}

    def test_length_error_without_opens_expects_the_closes_length(self):
        closes = rectangle_closes(105.0).tolist()
        inp = {"closes": closes[:-1], "highs": closes}
        assert error_of("rectangle_breakout", inp, {"lookback": 22, "trendBars": 10}) == (
            "Arrays must have equal length: Array at index 1 has length 38, expected 37")


# ---------------------------------------------------------------------------
# Rounding


class TestRounding:
    @pytest.mark.parametrize(
        "closes, config, expected",
        [
            ([20, 14, 11, 10, 11, 15], {"lookback": 4}, {5: 1}),  # saucer; close 15 rises above mid 14.5
            ([0, 6, 9, 10, 9, 5], {"lookback": 4}, {5: -1}),  # dome; close 5 falls below mid 5.5
            ([20, 14, 11, 10, 11, 14], {"lookback": 4}, {}),  # close on the midpoint
            ([20, 14, 11, 10, 11, 15], {"lookback": 4, "curvatureTolerance": 2.0}, {}),  # curvature ~1.49
            ([20, 14, 11, 10, 11, 15], {"lookback": 5}, [0] * 6),  # 6 bars < 5 + 2
            ([20, 14, 11, 10, 11, 15], {"lookback": 0}, {}),
        ],
    )
    def test_reversals(self, closes, config, expected):
        out = run("rounding_reversal", {"closes": closes}, config)
        assert (out if isinstance(expected, list) else marks(out)) == expected

    def test_defaults_need_122_bars(self):
        closes = [20.0] * 116 + [14, 11, 10, 11, 15]
        assert run("rounding_reversal", {"closes": closes}) == [0] * 121

    def test_opens_shorter_than_the_closes(self):
        closes = [20, 14, 11, 10, 11, 15]
        assert error_of("rounding_reversal", {"closes": closes, "opens": closes[:-1]}, {"lookback": 4}) == (
            "Arrays must have equal length: Array at index 1 has length 6, expected 5")


# ---------------------------------------------------------------------------
# Triangles and wedges


def triangle_inputs(peak, trough, last):
    vertices = []
    for m in range(13):
        vertices.append((10 * m, trough(m)))
        if m < 12:
            vertices.append((10 * m + 5, peak(m)))
    vertices.append((125, peak(12)))
    return hlc(np.append(zigzag(vertices), last))


class TestTriangle:
    @pytest.mark.parametrize(
        "peak, trough, last, expected",
        [
            (lambda m: 110.0, lambda m: 100 + 0.5 * m, 112.0, {126: 1}),  # ascending, break up
            (lambda m: 110.0, lambda m: 100 + 0.5 * m, 90.0, {}),  # ascending ignores a break down
            (lambda m: 110 - 0.5 * m, lambda m: 100.0, 90.0, {126: -1}),  # descending, break down
            (lambda m: 110 - 0.3 * m, lambda m: 100 + 0.3 * m, 90.0, {126: -1}),  # symmetrical
        ],
    )
    def test_kinds(self, peak, trough, last, expected):
        assert marks(run("triangle_breakout", triangle_inputs(peak, trough, last))) == expected

    @pytest.mark.parametrize(
        "config, expected",
        [
            ({"minDataLength": 200}, [0] * 127),
            ({"minPoints": 1}, {}),  # flat lines through zero
            ({"angleTolerance": 0.05}, {}),  # the support rises 0.05 per bar
            ({"angleTolerance": 0.049}, {126: 1}),
            ({"slopeTolerance": 0.0}, {}),  # a flat line must be strictly flatter than 0
        ],
    )
    def test_options(self, config, expected):
        out = run("triangle_breakout", triangle_inputs(lambda m: 110.0, lambda m: 100 + 0.5 * m, 112.0), config)
        assert (out if isinstance(expected, list) else marks(out)) == expected


def wedge_inputs(peak, trough, last, cycles=8):
    vertices = []
    for m in range(cycles + 1):
        vertices.append((6 * m, trough(m)))
        if m < cycles:
            vertices.append((6 * m + 3, peak(m)))
    return hlc(np.append(zigzag(vertices), last))


class TestWedge:
    @pytest.mark.parametrize(
        "peak, trough, last, expected",
        [
            (lambda m: 105 + 0.6 * m, lambda m: 100 + 0.3 * m, 95.0, {49: -1}),  # rising wedge breaks down
            (lambda m: 105 + 0.6 * m, lambda m: 100 + 0.3 * m, 130.0, {}),
            (lambda m: 110 - 0.6 * m, lambda m: 100 - 0.3 * m, 115.0, {49: 1}),  # falling wedge breaks up
        ],
    )
    def test_kinds(self, peak, trough, last, expected):
        assert marks(run("wedge_breakout", wedge_inputs(peak, trough, last), {"lookback": 40})) == expected

    @pytest.mark.parametrize(
        "config, expected",
        [
            ({}, {}),  # default lookback 120: 50 bars < 125
            ({"lookback": 45}, {49: -1}),
            ({"lookback": 46}, {}),
            ({"lookback": 40, "minDataLength": 51}, [0] * 50),
            ({"lookback": 40, "minPoints": 0}, {49: -1}),  # counts as two
        ],
    )
    def test_options(self, config, expected):
        out = run("wedge_breakout", wedge_inputs(lambda m: 105 + 0.6 * m, lambda m: 100 + 0.3 * m, 95.0), config)
        assert (out if isinstance(expected, list) else marks(out)) == expected


# ---------------------------------------------------------------------------
# Triple top and bottom


def triple_inputs(a=100.0, b=101.0, c=100.0):
    path = zigzag([(0, 95), (2, a), (4, 95), (6, b), (8, 95), (10, c), (12, 96), (13, 93.5), (15, 90)])
    return hlc(path, 1.0)


class TestTripleTopBottom:
    @pytest.mark.parametrize(
        "inp, config, expected",
        [
            (triple_inputs(), {}, {13: -1}),  # neckline 94: bar 13 closes 93.5
            (flipped(triple_inputs()), {}, {13: 1}),
            (triple_inputs(101, 100, 101), {}, {}),  # the middle peak must be the highest
            (triple_inputs(100, 110, 100), {}, {}),  # more than 3 % from the mean
            (triple_inputs(), {"minSeparation": 5}, {}),  # peaks 4 bars apart
            (triple_inputs(), {"lookaround": 2}, {13: -1}),
        ],
    )
    def test_reversals(self, inp, config, expected):
        out = run("triple_top_bottom_reversal", inp, dict({"minSeparation": 4, "lookaround": 1}, **config))
        assert marks(out) == expected

    def test_no_minimum_length_of_its_own(self):
        assert run("triple_top_bottom_reversal", {"closes": [1.0, 2.0]}) == [0, 0]
        inp = triple_inputs()
        assert error_of("triple_top_bottom_reversal", dict(inp, lows=inp["lows"][:3])) == (
            "Arrays must have equal length: Array at index 2 has length 3, expected 16")


# ---------------------------------------------------------------------------
# The five detectors against a reference written from their rules


def peaks(v):
    return [j for j in range(1, len(v) - 1) if not (v[j - 1] >= v[j]) and not (v[j + 1] >= v[j])]


def troughs(v):
    return [j for j in range(1, len(v) - 1) if not (v[j - 1] <= v[j]) and not (v[j + 1] <= v[j])]


def fit_line(idx, prices):
    sx = sy = sxy = sxx = total = 0.0
    for p in idx:
        x, y = float(p), prices[p]
        sx += x
        sy += y
        sxy += x * y
        sxx += x * x
        total += y
    k = len(idx)
    slope = intercept = 0.0
    if k >= 2:
        den = sxx * k - sx * sx
        slope = (sxy * k - sy * sx) / den if abs(den) > 1e-10 else 0.0
        intercept = (sy - sx * slope) / k
    return slope, intercept, (total / k if k else NAN)


def window_lines(i, lookback, highs, lows, ph, tl):
    p = [j for j in ph if i - lookback < j < i]
    t = [j for j in tl if i - lookback < j < i]
    return p, t, fit_line(p, highs), fit_line(t, lows)


def ref_broadening(h, l, c, min_points, tol, lookback):
    n = len(c)
    out = [0] * n
    if n < lookback + 5:
        return out
    ph, tl = peaks(h), troughs(l)
    if len(ph) < min_points or len(tl) < min_points:
        return out
    for i in range(lookback, n):
        p, t, (su, iu, mu), (sd, idd, md) = window_lines(i, lookback, h, l, ph, tl)
        if len(p) < min_points or len(t) < min_points or not (su / mu > tol and sd / md < -tol):
            continue
        u, d = su * i + iu, sd * i + idd
        if c[i - 1] <= u and c[i] > u:
            out[i] = 1
        elif c[i - 1] >= d and c[i] < d:
            out[i] = -1
    return out


def ref_channels(h, l, c, min_points, min_slope, par, lookback):
    n = len(c)
    out = [0] * n
    if n < lookback + 5:
        return out
    ph, tl = peaks(h), troughs(l)
    if len(ph) < min_points or len(tl) < min_points:
        return out
    for i in range(lookback, n):
        p, t, (su, iu, mu), (sd, idd, md) = window_lines(i, lookback, h, l, ph, tl)
        if len(p) < min_points or len(t) < min_points:
            continue
        a, b = su / mu, sd / md
        rising, falling = a > min_slope and b > min_slope, a < -min_slope and b < -min_slope
        if not (rising or falling) or not abs(a - b) <= par * max(abs(a), abs(b)):
            continue
        u, d = su * i + iu, sd * i + idd
        if rising and c[i - 1] <= u and c[i] > u:
            out[i] = 1
        elif falling and c[i - 1] >= d and c[i] < d:
            out[i] = -1
    return out


def ref_rectangle(h, l, c, min_points, slope_tol, min_spread, lookback, trend_bars, min_trend):
    n = len(c)
    out = [0] * n
    if n < lookback + trend_bars + 5:
        return out
    ph, tl = peaks(h), troughs(l)
    if len(ph) < min_points or len(tl) < min_points:
        return out
    for i in range(lookback + trend_bars, n):
        p, t, (su, iu, mu), (sd, idd, md) = window_lines(i, lookback, h, l, ph, tl)
        if len(p) < min_points or len(t) < min_points:
            continue
        if abs(su / mu) > slope_tol or abs(sd / md) > slope_tol:
            continue
        u, lo = su * i + iu, sd * i + idd
        if (u - lo) / lo < min_spread:
            continue
        base = c[i - lookback - trend_bars]
        trend = (c[i - lookback] - base) / base
        if trend > min_trend and c[i - 1] <= u and c[i] > u:
            out[i] = 1
        elif trend < -min_trend and c[i - 1] >= lo and c[i] < lo:
            out[i] = -1
    return out


def ref_bump(c, lead_in, min_slope, bump_threshold, lookback):
    n = len(c)
    out = [0] * n
    if n < lookback + 5 or lead_in + 5 >= lookback:
        return out
    for i in range(lookback, n):
        s = i - lookback
        slope, intercept, mean = fit_line(list(range(s, s + lead_in)), c)
        r = slope / mean
        if abs(r) < min_slope:
            continue
        line = lambda k: slope * k + intercept  # noqa: E731
        bump = 0.0
        for j in range(s + lead_in, i):
            dist = abs(c[j] - line(j))
            bump = dist if dist > bump else bump
        if bump / mean < bump_threshold:
            continue
        if r > 0 and c[i - 1] > line(i - 1) and c[i] < line(i):
            out[i] = -1
        elif r < 0 and c[i - 1] < line(i - 1) and c[i] > line(i):
            out[i] = 1
    return out


def ref_island(h, l, min_bars, max_bars):
    n = len(h)
    out = [0] * n
    if n < 3:
        return out
    up = down = None
    for j in range(1, n):
        gap_down, gap_up = l[j - 1] > h[j], l[j] > h[j - 1]
        if gap_down:
            if up is not None and min_bars <= j - up[0] - 1 <= max_bars and up[1] > h[j]:
                out[j] = -1
            down = (j, h[j - 1])
            if gap_up:
                up = (j, l[j - 1])
        elif gap_up:
            if down is not None and min_bars <= j - down[0] - 1 <= max_bars and l[j] > down[1]:
                out[j] = 1
            up = (j, l[j - 1])
    return out


SEEDS = [1, 2, 3]


@pytest.mark.parametrize("seed", SEEDS)
@pytest.mark.parametrize(
    "config",
    [{"minPoints": 3, "tolerance": -0.001, "lookback": 30}, {"minPoints": 2, "tolerance": 0.0, "lookback": 20},
     {"minPoints": 0, "tolerance": -1.0, "lookback": 10}],
)
def test_broadening_matches_reference(seed, config):
    inp = price_bars(300, seed, step=1.0)
    expected = ref_broadening(inp["highs"], inp["lows"], inp["closes"], config["minPoints"], config["tolerance"],
                              config["lookback"])
    assert any(expected)
    assert run("broadening_breakout", inp, config) == expected


@pytest.mark.parametrize("seed", SEEDS)
@pytest.mark.parametrize(
    "config",
    [{"minPoints": 3, "minSlope": 0.0005, "parallelismTolerance": 0.5, "lookback": 40},
     {"minPoints": 2, "minSlope": 0.0, "parallelismTolerance": 1.0, "lookback": 20},
     {"minPoints": 3, "minSlope": -0.001, "parallelismTolerance": 2.0, "lookback": 25}],
)
def test_channels_match_reference(seed, config):
    inp = price_bars(300, seed, step=1.0)
    expected = ref_channels(inp["highs"], inp["lows"], inp["closes"], config["minPoints"], config["minSlope"],
                            config["parallelismTolerance"], config["lookback"])
    assert any(expected)
    assert run("channels_breakout", inp, config) == expected


@pytest.mark.parametrize("seed", SEEDS)
@pytest.mark.parametrize(
    "config",
    [{"minPoints": 3, "slopeTolerance": 0.002, "minSpread": 0.01, "lookback": 30, "trendBars": 10, "minTrend": 0.01},
     {"minPoints": 2, "slopeTolerance": 0.01, "minSpread": 0.0, "lookback": 20, "trendBars": 5, "minTrend": 0.0}],
)
def test_rectangle_matches_reference(seed, config):
    inp = price_bars(300, seed, step=1.0)
    expected = ref_rectangle(inp["highs"], inp["lows"], inp["closes"], config["minPoints"], config["slopeTolerance"],
                             config["minSpread"], config["lookback"], config["trendBars"], config["minTrend"])
    assert any(expected)
    assert run("rectangle_breakout", inp, config) == expected


@pytest.mark.parametrize("seed", SEEDS)
@pytest.mark.parametrize(
    "config",
    [{"leadInBars": 10, "minSlope": 0.0005, "bumpThreshold": 0.02, "lookback": 30},
     {"leadInBars": 5, "minSlope": 0.0, "bumpThreshold": 0.01, "lookback": 15}],
)
def test_bump_and_run_matches_reference(seed, config):
    inp = price_bars(300, seed, step=1.0)
    expected = ref_bump(inp["closes"], config["leadInBars"], config["minSlope"], config["bumpThreshold"],
                        config["lookback"])
    assert any(expected)
    assert run("bump_and_run_reversal", inp, config) == expected


@pytest.mark.parametrize("seed", SEEDS)
@pytest.mark.parametrize("config", [{}, {"minIslandBars": 0, "maxIslandBars": 3}, {"minIslandBars": 5}])
def test_island_reversal_matches_reference(seed, config):
    inp = price_bars(300, seed, step=1.0)
    expected = ref_island(inp["highs"], inp["lows"], config.get("minIslandBars", 2), config.get("maxIslandBars", 15))
    assert any(expected)
    assert run("island_reversal", inp, config) == expected
