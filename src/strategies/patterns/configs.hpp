// Configuration records of the chart and candlestick pattern strategies.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/config.hpp"

namespace strategies_core::configs {

using velmora_core::field;

// Break of structure options. Each member is optional, and fields() binds it to its external
// parameter name.
struct BreakOfStructureConfig {
  std::optional<std::uint32_t> lookaround;
  // Free text. fields() gives it the allowed values "horizontal" | "trendline" | "either" as a
  // third argument to field, in place of a .means description.
  std::optional<std::string> mode;
  // Exposed as trendlinePoints; the external names are camelCase wherever a member has an
  // underscore.
  std::optional<std::uint32_t> trendline_points;

  static constexpr std::string_view name = "BreakOfStructureConfig";
  static constexpr std::string_view doc = "Break of Structure Strategy configuration";
  // std::array deduces a single element type, so every entry, with or without .means, yields that
  // same type. Entries follow the declaration order of the members.
  static constexpr auto fields() {
    return std::array{field("lookaround", &BreakOfStructureConfig::lookaround)
                          .means("Bars on each side a swing high or low must stand out from"),
                      field("mode", &BreakOfStructureConfig::mode, R"("horizontal" | "trendline" | "either")"),
                      field("trendlinePoints", &BreakOfStructureConfig::trendline_points)
                          .means("Swing points the trendline is fitted through")};
  }
};

struct BroadeningConfig {
  // With 3, the window must hold at least 3 swing highs and 3 swing lows. Each line is fitted
  // through all of them, not only the first 3.
  std::optional<std::uint32_t> min_points;
  // With tolerance 0.001 and a mean fitted price of 100, the upper line's slope must exceed 0.1
  // and the lower line's must be below -0.1.
  std::optional<double> tolerance;
  // With lookback 100, inputs shorter than 105 bars give zeros.
  std::optional<std::uint32_t> lookback;

  static constexpr std::string_view name = "BroadeningConfig";
  static constexpr std::string_view doc = "Broadening Formation Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minPoints", &BroadeningConfig::min_points)
                          .means("Least swing highs and least swing lows the window must hold; each line is fitted "
                                 "through all of them"),
                      field("tolerance", &BroadeningConfig::tolerance)
                          .means("Least slope of each line, relative to its mean fitted price: the upper rising and "
                                 "the lower falling by more than this"),
                      field("lookback", &BroadeningConfig::lookback)
                          .means("Bars of the trailing window whose swing highs and lows the lines are fitted through "
                                 "(fewer than lookback + 5 bars give zeros)")};
  }
};

// Bump and run options. The lead-in is fitted inside the lookback window, so the two counts limit
// each other.
struct BumpAndRunConfig {
  // Must stay more than 5 below lookback. With lookback 60, any value up to 54 is accepted; 55
  // gives zeros.
  std::optional<std::uint32_t> lead_in_bars;
  // Either sign counts. With a lead-in mean close of 50 and 0.002, the line's slope must reach 0.1
  // in size.
  std::optional<double> min_slope;
  // With a lead-in mean close of 50 and 0.2, some close after the lead-in must lie at least 10
  // from the lead-in line.
  std::optional<double> bump_threshold;
  // With lookback 60, inputs shorter than 65 bars give zeros.
  std::optional<std::uint32_t> lookback;

  static constexpr std::string_view name = "BumpAndRunConfig";
  static constexpr std::string_view doc = "Bump and Run Reversal Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("leadInBars", &BumpAndRunConfig::lead_in_bars)
                          .means("First bars of the window, whose closes the lead-in line is fitted to"),
                      field("minSlope", &BumpAndRunConfig::min_slope)
                          .means("Least slope of the lead-in line, either sign, relative to the lead-in's mean close"),
                      field("bumpThreshold", &BumpAndRunConfig::bump_threshold)
                          .means("Least largest distance of a close after the lead-in from the lead-in line, as a "
                                 "fraction of the lead-in's mean close"),
                      field("lookback", &BumpAndRunConfig::lookback)
                          .means("Bars of the window before a bar, lead-in then bump (fewer than lookback + 5 bars, "
                                 "or leadInBars + 5 not below lookback, give zeros)")};
  }
};

// Only `pattern` has a default; the numeric options stay unset so that each
// detector applies its own per-pattern default.
struct CandlestickConfig {
  // Compared exactly with the names in candlestick.cpp's table. "Hammer" or " hammer" is refused
  // with a config error that lists the valid names.
  std::optional<std::string> pattern;
  // For the dojis, an unset value becomes 0.3 for the spinning top and 0.1 for the others. For the
  // haramis it is a body-to-body fraction, not body / range.
  std::optional<double> body_ratio;
  // The spinning top ignores it, since its shadows are compared with one body.
  std::optional<double> shadow_multiplier;
  // A doji at bar i is tested only when i exceeds this count, so the first trendBars bars never
  // signal.
  std::optional<std::uint32_t> trend_bars;
  // With 0.6, a strong candle of range 2 needs a body of at least 1.2.
  std::optional<double> min_body_ratio;
  // Lows of 100 and 100.05 differ by 0.05, about 0.0005 of the later low, so a tolerance of 0.0005
  // or more accepts the pair.
  std::optional<double> shadow_tolerance;

  static constexpr std::string_view name = "CandlestickConfig";
  // Blank-line-separated text: a title, then how pattern and unset numeric fields behave.
  static constexpr std::string_view doc =
      "Candlestick Reversal Strategy configuration\n\n"
      "`pattern` selects which candlestick pattern to detect (for example \"hammer\", \"shooting_star\", "
      "\"three_white_soldiers\"). Numeric fields left unset fall through to each detector's own per-pattern "
      "defaults.";
  static constexpr auto fields() {
    return std::array{field("pattern", &CandlestickConfig::pattern)
                          .means("Pattern to detect: hammer, inverted_hammer, hanging_man, shooting_star, "
                                 "spinning_top, long_legged_doji, dragonfly_doji, gravestone_doji, bullish_harami, "
                                 "bearish_harami, piercing_line, dark_cloud_cover, tweezer_bottom, tweezer_top, "
                                 "three_white_soldiers, three_black_crows, three_inside_up, three_inside_down, "
                                 "three_outside_up, three_outside_down or abandoned_baby; any other text is refused"),
                      field("bodyRatio", &CandlestickConfig::body_ratio)
                          .means("Largest body / range of the small candle (hammer shapes, dojis, the abandoned "
                                 "baby's middle candle); for the haramis, largest second body as a fraction of the "
                                 "first"),
                      field("shadowMultiplier", &CandlestickConfig::shadow_multiplier)
                          .means("Least long shadow in bodies (hammer shapes and the long-legged, dragonfly and "
                                 "gravestone dojis)"),
                      field("trendBars", &CandlestickConfig::trend_bars)
                          .means("Bars back the prior move of the closes is measured over (hammer shapes and dojis)"),
                      field("minBodyRatio", &CandlestickConfig::min_body_ratio)
                          .means("Least body / range of the strong candles (three soldiers or crows, three inside or "
                                 "outside, the abandoned baby's outer candles)"),
                      field("shadowTolerance", &CandlestickConfig::shadow_tolerance)
                          .means("Largest difference of the two lows (tweezer bottom) or highs (tweezer top), as a "
                                 "fraction of the later one")};
  }
};

// Channel options. The channels strategy dereferences all four, so they rely on its defaults()
// whenever a caller leaves one unset.
struct ChannelsConfig {
  std::optional<std::uint32_t> min_points;
  // With 0.001 and a line whose mean fitted price is 100, that line's slope must pass 0.1 in the
  // shared direction.
  std::optional<double> min_slope;
  // Relative slopes of 0.002 and 0.0015 differ by 0.0005, which is 0.25 of the steeper one, so any
  // tolerance of 0.25 or more accepts them.
  std::optional<double> parallelism_tolerance;
  // Widened before 5 is added, so the length test cannot overflow. The strategy's bounds step it
  // by 20, from 60 to 240.
  std::optional<std::uint32_t> lookback;

  static constexpr std::string_view name = "ChannelsConfig";
  static constexpr std::string_view doc = "Channels Breakout Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minPoints", &ChannelsConfig::min_points)
                          .means("Least swing highs and least swing lows the window must hold; each line is fitted "
                                 "through all of them"), field("minSlope", &ChannelsConfig::min_slope)
                                                             .means("Least slope of both lines in one direction, "
                                                                    "relative to each line's mean fitted price "
                                                                    "(rising: a breakout up buys; falling: a "
                                                                    "breakdown sells)"),
                      field("parallelismTolerance", &ChannelsConfig::parallelism_tolerance)
                          .means("Largest difference of the two relative slopes, as a fraction of the steeper one"),
                      field("lookback", &ChannelsConfig::lookback)
                          .means("Bars of the trailing window whose swing highs and lows the lines are fitted through "
                                 "(fewer than lookback + 5 bars give zeros)")};
  }
};

// Cup and handle options. A single duration sets both the rim distance and the handle length.
struct CupAndHandleConfig {
  // With rims averaging 100 and a depth of 0.1, the bottom must lie at least 10 below, so at 90 or
  // lower.
  std::optional<double> cup_depth;
  // With a cup height of 10 and 0.5, the handle may pull back at most 5.
  std::optional<double> handle_retracement;
  // With D = 40, the rims lie within 20 bars of the bottom and the handle spans 11 bars.
  std::optional<std::uint32_t> min_duration;

  static constexpr std::string_view name = "CupAndHandleConfig";
  static constexpr std::string_view doc = "Cup and Handle Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("cupDepth", &CupAndHandleConfig::cup_depth)
                          .means("Least depth of the cup below its rims, as a fraction of the rims' mean"),
                      field("handleRetracement", &CupAndHandleConfig::handle_retracement)
                          .means("Largest pullback of the handle, as a fraction of the cup's height"),
                      field("minDuration", &CupAndHandleConfig::min_duration)
                          .means("Cup length D in bars: rims within D/2 bars of the bottom, a handle of D/4 + 1 bars; "
                                 "fewer bars give zeros")};
  }
};

// Diamond options. The window is split into a widening half and a narrowing half, and each half
// needs its own swing points.
struct DiamondConfig {
  std::optional<std::uint32_t> min_points;
  std::optional<double> tolerance;
  // With 0.01 and an upper line at 100, a buy needs a close beyond that line by 1% of it.
  std::optional<double> breakout_threshold;
  // This needs 10 spare bars, not 5: with lookback 100, inputs under 110 bars give zeros.
  std::optional<std::uint32_t> lookback;

  static constexpr std::string_view name = "DiamondConfig";
  static constexpr std::string_view doc = "Diamond Reversal Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minPoints", &DiamondConfig::min_points)
                          .means("Least swing highs and least swing lows in each half of the window"), field("tolerance", &DiamondConfig::tolerance)
                                                                                                           .means("Least "
                                                                                                                  "slope "
                                                                                                                  "of "
                                                                                                                  "each "
                                                                                                                  "of "
                                                                                                                  "the "
                                                                                                                  "four "
                                                                                                                  "lines "
                                                                                                                  "in "
                                                                                                                  "its "
                                                                                                                  "direction, "
                                                                                                                  "relative "
                                                                                                                  "to "
                                                                                                                  "its "
                                                                                                                  "mean "
                                                                                                                  "fitted "
                                                                                                                  "price"),
                      field("breakoutThreshold", &DiamondConfig::breakout_threshold)
                          .means("Fraction by which a close must clear the narrowing half's upper line (buy) or lower "
                                 "line (sell)"),
                      field("lookback", &DiamondConfig::lookback)
                          .means("Bars of the trailing window whose swing highs and lows are split into a widening "
                                 "first half and a narrowing second half (fewer than lookback + 10 bars give zeros)")};
  }
};

struct DoubleTopBottomConfig {
  // With 10, inputs of fewer than 20 bars give zeros.
  std::optional<std::uint32_t> min_distance;
  // With a first high of 100 and 0.02, the second high must lie within 2 of it.
  std::optional<double> tolerance;
  // Given no .means description, unlike the other two fields.
  std::optional<std::uint32_t> lookaround;

  static constexpr std::string_view name = "DoubleTopBottomConfig";
  static constexpr std::string_view doc = "Double Top/Bottom Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minDistance", &DoubleTopBottomConfig::min_distance)
                          .means("Least bars between the two swing highs (or lows); fewer than 2 x minDistance bars "
                                 "give zeros"),
                      field("tolerance", &DoubleTopBottomConfig::tolerance)
                          .means("Largest difference of the two highs (or lows), as a fraction of the first"),
                      field("lookaround", &DoubleTopBottomConfig::lookaround)};
  }
};

// Elliott wave options. The two retracements are targets, and retracementTolerance sets how far a
// measured wave may stray from them.
struct ElliottWaveConfig {
  std::optional<double> wave2_retracement;
  std::optional<double> wave4_retracement;
  std::optional<double> wave3_min_extension;
  // Applies between consecutive wave points.
  std::optional<std::uint32_t> min_wave_separation;
  std::optional<std::uint32_t> lookaround;
  std::optional<double> retracement_tolerance;

  static constexpr std::string_view name = "ElliottWaveConfig";
  static constexpr std::string_view doc = "Elliott Wave Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("wave2Retracement", &ElliottWaveConfig::wave2_retracement)
                          .means("Expected retracement of wave 2"),
                      field("wave4Retracement", &ElliottWaveConfig::wave4_retracement)
                          .means("Expected retracement of wave 4"),
                      field("wave3MinExtension", &ElliottWaveConfig::wave3_min_extension)
                          .means("Least extension of wave 3 relative to wave 1"),
                      field("minWaveSeparation", &ElliottWaveConfig::min_wave_separation)
                          .means("Fewest bars between wave points"),
                      field("lookaround", &ElliottWaveConfig::lookaround).means("Bars on each side of a swing point"),
                      field("retracementTolerance", &ElliottWaveConfig::retracement_tolerance)
                          .means("Accepted deviation from the expected retracements")};
  }
};

// Flag and pennant options. The input length needed is the sum of three of these counts.
struct FlagsPennantsConfig {
  std::optional<std::uint32_t> pole_length;
  std::optional<std::uint32_t> consolidation_bars;
  std::optional<double> breakout_threshold;
  // With pole 10, pause 5 and buffer 5, inputs shorter than 20 bars give zeros.
  std::optional<std::uint32_t> additional_buffer;

  static constexpr std::string_view name = "FlagsPennantsConfig";
  static constexpr std::string_view doc = "Flags and Pennants Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("poleLength", &FlagsPennantsConfig::pole_length).means("Bars of the pole"),
                      field("consolidationBars", &FlagsPennantsConfig::consolidation_bars).means("Bars of the pause"),
                      field("breakoutThreshold", &FlagsPennantsConfig::breakout_threshold)
                          .means("Fraction by which a close must clear the pause"),
                      field("additionalBuffer", &FlagsPennantsConfig::additional_buffer)
                          .means("Bars the input must hold beyond poleLength + consolidationBars; shorter inputs give "
                                 "zeros")};
  }
};

struct HeadAndShouldersConfig {
  std::optional<std::uint32_t> min_distance;
  // Shoulders at 100 and 104 average 102 and differ by 4, about 0.039 of the mean, so a tolerance
  // of 0.04 accepts them.
  std::optional<double> tolerance;
  // 0 turns the zig-zag filtering off.
  std::optional<double> deviation;
  std::optional<std::uint32_t> min_data_length;

  static constexpr std::string_view name = "HeadAndShouldersConfig";
  static constexpr std::string_view doc = "Head and Shoulders Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minDistance", &HeadAndShouldersConfig::min_distance)
                          .means("Least bars between each shoulder and the head"),
                      field("tolerance", &HeadAndShouldersConfig::tolerance)
                          .means("Largest difference of the shoulders, as a fraction of their mean"),
                      field("deviation", &HeadAndShouldersConfig::deviation)
                          .means("Threshold of the zig-zag filter the highs and lows pass first (0: none)"),
                      field("minDataLength", &HeadAndShouldersConfig::min_data_length)
                          .means("Least bars of the input; shorter inputs give zeros")};
  }
};

// Island reversal options: both bounds are inclusive counts of the bars between the gaps.
struct IslandReversalConfig {
  std::optional<std::uint32_t> min_island_bars;
  // With 1 and 5, islands of 1 to 5 bars qualify.
  std::optional<std::uint32_t> max_island_bars;

  static constexpr std::string_view name = "IslandReversalConfig";
  static constexpr std::string_view doc = "Island Reversal Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minIslandBars", &IslandReversalConfig::min_island_bars)
                          .means("Least bars between the two gaps (the island)"),
                      field("maxIslandBars", &IslandReversalConfig::max_island_bars)
                          .means("Most bars between the two gaps (the island)")};
  }
};

struct PowerOfThreeConfig {
  std::optional<std::uint32_t> accumulation_period;
  // A range from 98 to 102 has a mid-price of 100 and a height of 4, or 0.04, so it needs a
  // threshold of at least 0.04.
  std::optional<double> accumulation_threshold;
  // Below a range low of 98 with 0.01, the dip must reach 0.98, taking the low to 97.02 or less.
  std::optional<double> manipulation_threshold;
  std::optional<std::uint32_t> manipulation_bars;

  static constexpr std::string_view name = "PowerOfThreeConfig";
  static constexpr std::string_view doc = "Power of Three (AMD) Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("accumulationPeriod", &PowerOfThreeConfig::accumulation_period)
                          .means("Bars of the accumulation range"),
                      field("accumulationThreshold", &PowerOfThreeConfig::accumulation_threshold)
                          .means("Largest height of the accumulation range, as a fraction of its mid-price"),
                      field("manipulationThreshold", &PowerOfThreeConfig::manipulation_threshold)
                          .means("Least dip (or rise) beyond the range in the manipulation window, as a fraction of "
                                 "the range's edge"),
                      field("manipulationBars", &PowerOfThreeConfig::manipulation_bars)
                          .means("Bars of the manipulation window")};
  }
};

// Rectangle options: a flat channel inside the lookback window, preceded by a trend just before
// the window.
struct RectangleConfig {
  std::optional<std::uint32_t> min_points;
  std::optional<double> slope_tolerance;
  // Lines at 105 and 100 give (105 - 100) / 100 = 0.05.
  std::optional<double> min_spread;
  std::optional<std::uint32_t> lookback;
  // With lookback 60 and trendBars 20, inputs shorter than 85 bars give zeros.
  std::optional<std::uint32_t> trend_bars;
  // With 0.05, a close that rose by 5% or more over the trend allows the breakout up, and a fall
  // of 5% allows the breakdown.
  std::optional<double> min_trend;

  static constexpr std::string_view name = "RectangleConfig";
  static constexpr std::string_view doc = "Rectangle Breakout Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minPoints", &RectangleConfig::min_points)
                          .means("Least swing highs and least swing lows the window must hold; each line is fitted "
                                 "through all of them"),
                      field("slopeTolerance", &RectangleConfig::slope_tolerance)
                          .means("Largest slope of either line, relative to its mean fitted price"),
                      field("minSpread", &RectangleConfig::min_spread)
                          .means("Least (upper line - lower line) / lower line at the bar"), field("lookback", &RectangleConfig::lookback)
                                                                            .means("Bars of the trailing window whose "
                                                                                   "swing highs and lows the lines "
                                                                                   "are fitted through"),
                      field("trendBars", &RectangleConfig::trend_bars)
                          .means("Bars of the prior trend, ending where the window starts (fewer than lookback + "
                                 "trendBars + 5 bars give zeros)"),
                      field("minTrend", &RectangleConfig::min_trend)
                          .means("Least change of the close over the prior trend, as a fraction: a rise allows the "
                                 "breakout up, a fall the breakdown")};
  }
};

struct RoundingConfig {
  // A bottom needs the scaled coefficient to be at least this value, and a top needs it at most
  // its negative. Values in between are neither.
  std::optional<double> curvature_tolerance;
  // With 20, the parabola is fitted to 21 closes.
  std::optional<std::uint32_t> lookback;

  static constexpr std::string_view name = "RoundingConfig";
  static constexpr std::string_view doc = "Rounding Reversal Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("curvatureTolerance", &RoundingConfig::curvature_tolerance)
                          .means("Least curvature of the parabola fitted to the window (its square term's coefficient "
                                 "x lookback^2 / mean close): at least this for a bottom, at most minus this for a "
                                 "top"),
                      field("lookback", &RoundingConfig::lookback)
                          .means("Bars of the window a parabola is fitted to (lookback + 1 closes)")};
  }
};

// Triangle options. Unlike the channel and wedge slopes, both slope bounds here are absolute
// prices per bar.
struct TriangleConfig {
  std::optional<std::uint32_t> min_points;
  // A line counts as flat when its slope is at most this in size.
  std::optional<double> slope_tolerance;
  std::optional<std::uint32_t> min_data_length;
  // A line counts as sloping when its slope reaches at least this.
  std::optional<double> angle_tolerance;

  static constexpr std::string_view name = "TriangleConfig";
  static constexpr std::string_view doc = "Triangle Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minPoints", &TriangleConfig::min_points)
                          .means("Swing highs and swing lows each line is fitted through"),
                      field("slopeTolerance", &TriangleConfig::slope_tolerance)
                          .means("Largest slope of a flat line, in price per bar"),
                      field("minDataLength", &TriangleConfig::min_data_length)
                          .means("Least bars of the input; shorter inputs give zeros"),
                      field("angleTolerance", &TriangleConfig::angle_tolerance)
                          .means("Least slope of a sloping line, in price per bar")};
  }
};

struct TripleTopBottomConfig {
  // Highs of 99, 100 and 101 average 100, and each lies within 1 of it, so 0.01 accepts them.
  std::optional<double> tolerance;
  // Applies to each consecutive pair of the three highs or lows.
  std::optional<std::uint32_t> min_separation;
  std::optional<std::uint32_t> lookaround;

  static constexpr std::string_view name = "TripleTopBottomConfig";
  static constexpr std::string_view doc = "Triple Top/Bottom Reversal Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("tolerance", &TripleTopBottomConfig::tolerance)
                          .means("Largest distance of each of the three highs (or lows) from their mean, as a "
                                 "fraction of it"),
                      field("minSeparation", &TripleTopBottomConfig::min_separation)
                          .means("Least bars between consecutive highs (or lows) of the three"),
                      field("lookaround", &TripleTopBottomConfig::lookaround)};
  }
};

struct WedgeConfig {
  // Values below 2 are taken as 2.
  std::optional<std::uint32_t> min_points;
  // Unlike the triangle's absolute slopes, this is relative to the mean fitted price.
  std::optional<double> slope_tolerance;
  std::optional<std::uint32_t> min_data_length;
  // Only the trailing lookback bars feed the line fit; minDataLength alone decides when the input
  // is too short.
  std::optional<std::uint32_t> lookback;

  static constexpr std::string_view name = "WedgeConfig";
  static constexpr std::string_view doc = "Wedge Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minPoints", &WedgeConfig::min_points)
                          .means("Swing highs and swing lows each line is fitted through (below 2: 2)"),
                      field("slopeTolerance", &WedgeConfig::slope_tolerance)
                          .means("Least slope of both lines, relative to the mean fitted price"),
                      field("minDataLength", &WedgeConfig::min_data_length)
                          .means("Least bars of the input; shorter inputs give zeros"),
                      field("lookback", &WedgeConfig::lookback)
                          .means("Bars of the trailing window the lines are fitted to")};
  }
};

}  // namespace strategies_core::configs
