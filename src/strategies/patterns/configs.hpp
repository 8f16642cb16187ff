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

struct BreakOfStructureConfig {
  std::optional<std::uint32_t> lookaround;
  std::optional<std::string> mode;
  std::optional<std::uint32_t> trendline_points;

  static constexpr std::string_view name = "BreakOfStructureConfig";
  static constexpr std::string_view doc = "Break of Structure Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("lookaround", &BreakOfStructureConfig::lookaround),
                      field("mode", &BreakOfStructureConfig::mode, R"("horizontal" | "trendline" | "either")"),
                      field("trendlinePoints", &BreakOfStructureConfig::trendline_points)};
  }
};

struct BroadeningConfig {
  std::optional<std::uint32_t> min_points;
  std::optional<double> tolerance;
  std::optional<std::uint32_t> lookback;

  static constexpr std::string_view name = "BroadeningConfig";
  static constexpr std::string_view doc = "Broadening Formation Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minPoints", &BroadeningConfig::min_points),
                      field("tolerance", &BroadeningConfig::tolerance),
                      field("lookback", &BroadeningConfig::lookback)};
  }
};

struct BumpAndRunConfig {
  std::optional<std::uint32_t> lead_in_bars;
  std::optional<double> min_slope;
  std::optional<double> bump_threshold;
  std::optional<std::uint32_t> lookback;

  static constexpr std::string_view name = "BumpAndRunConfig";
  static constexpr std::string_view doc = "Bump and Run Reversal Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("leadInBars", &BumpAndRunConfig::lead_in_bars),
                      field("minSlope", &BumpAndRunConfig::min_slope),
                      field("bumpThreshold", &BumpAndRunConfig::bump_threshold),
                      field("lookback", &BumpAndRunConfig::lookback)};
  }
};

// Only `pattern` has a default; the numeric options stay unset so that each
// detector applies its own per-pattern default.
struct CandlestickConfig {
  std::optional<std::string> pattern;
  std::optional<double> body_ratio;
  std::optional<double> shadow_multiplier;
  std::optional<std::uint32_t> trend_bars;
  std::optional<double> min_body_ratio;
  std::optional<double> shadow_tolerance;

  static constexpr std::string_view name = "CandlestickConfig";
  static constexpr std::string_view doc =
      "Candlestick Reversal Strategy configuration\n\n"
      "`pattern` selects which candlestick pattern to detect (for example \"hammer\", \"shooting_star\", "
      "\"three_white_soldiers\"). Numeric fields left unset fall through to each detector's own per-pattern "
      "defaults.";
  static constexpr auto fields() {
    return std::array{field("pattern", &CandlestickConfig::pattern),
                      field("bodyRatio", &CandlestickConfig::body_ratio),
                      field("shadowMultiplier", &CandlestickConfig::shadow_multiplier),
                      field("trendBars", &CandlestickConfig::trend_bars),
                      field("minBodyRatio", &CandlestickConfig::min_body_ratio),
                      field("shadowTolerance", &CandlestickConfig::shadow_tolerance)};
  }
};

struct ChannelsConfig {
  std::optional<std::uint32_t> min_points;
  std::optional<double> min_slope;
  std::optional<double> parallelism_tolerance;
  std::optional<std::uint32_t> lookback;

  static constexpr std::string_view name = "ChannelsConfig";
  static constexpr std::string_view doc = "Channels Breakout Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minPoints", &ChannelsConfig::min_points), field("minSlope", &ChannelsConfig::min_slope),
                      field("parallelismTolerance", &ChannelsConfig::parallelism_tolerance),
                      field("lookback", &ChannelsConfig::lookback)};
  }
};

struct CupAndHandleConfig {
  std::optional<double> cup_depth;
  std::optional<double> handle_retracement;
  std::optional<std::uint32_t> min_duration;

  static constexpr std::string_view name = "CupAndHandleConfig";
  static constexpr std::string_view doc = "Cup and Handle Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("cupDepth", &CupAndHandleConfig::cup_depth),
                      field("handleRetracement", &CupAndHandleConfig::handle_retracement),
                      field("minDuration", &CupAndHandleConfig::min_duration)};
  }
};

struct DiamondConfig {
  std::optional<std::uint32_t> min_points;
  std::optional<double> tolerance;
  std::optional<double> breakout_threshold;
  std::optional<std::uint32_t> lookback;

  static constexpr std::string_view name = "DiamondConfig";
  static constexpr std::string_view doc = "Diamond Reversal Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minPoints", &DiamondConfig::min_points), field("tolerance", &DiamondConfig::tolerance),
                      field("breakoutThreshold", &DiamondConfig::breakout_threshold),
                      field("lookback", &DiamondConfig::lookback)};
  }
};

struct DoubleTopBottomConfig {
  std::optional<std::uint32_t> min_distance;
  std::optional<double> tolerance;
  std::optional<std::uint32_t> lookaround;

  static constexpr std::string_view name = "DoubleTopBottomConfig";
  static constexpr std::string_view doc = "Double Top/Bottom Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minDistance", &DoubleTopBottomConfig::min_distance),
                      field("tolerance", &DoubleTopBottomConfig::tolerance),
                      field("lookaround", &DoubleTopBottomConfig::lookaround)};
  }
};

struct ElliottWaveConfig {
  std::optional<double> wave2_retracement;
  std::optional<double> wave4_retracement;
  std::optional<double> wave3_min_extension;
  std::optional<std::uint32_t> min_wave_separation;
  std::optional<std::uint32_t> lookaround;
  std::optional<double> retracement_tolerance;

  static constexpr std::string_view name = "ElliottWaveConfig";
  static constexpr std::string_view doc = "Elliott Wave Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("wave2Retracement", &ElliottWaveConfig::wave2_retracement),
                      field("wave4Retracement", &ElliottWaveConfig::wave4_retracement),
                      field("wave3MinExtension", &ElliottWaveConfig::wave3_min_extension),
                      field("minWaveSeparation", &ElliottWaveConfig::min_wave_separation),
                      field("lookaround", &ElliottWaveConfig::lookaround),
                      field("retracementTolerance", &ElliottWaveConfig::retracement_tolerance)};
  }
};

struct FlagsPennantsConfig {
  std::optional<std::uint32_t> pole_length;
  std::optional<std::uint32_t> consolidation_bars;
  std::optional<double> breakout_threshold;
  std::optional<std::uint32_t> additional_buffer;

  static constexpr std::string_view name = "FlagsPennantsConfig";
  static constexpr std::string_view doc = "Flags and Pennants Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("poleLength", &FlagsPennantsConfig::pole_length),
                      field("consolidationBars", &FlagsPennantsConfig::consolidation_bars),
                      field("breakoutThreshold", &FlagsPennantsConfig::breakout_threshold),
                      field("additionalBuffer", &FlagsPennantsConfig::additional_buffer)};
  }
};

struct HeadAndShouldersConfig {
  std::optional<std::uint32_t> min_distance;
  std::optional<double> tolerance;
  std::optional<double> deviation;
  std::optional<std::uint32_t> min_data_length;

  static constexpr std::string_view name = "HeadAndShouldersConfig";
  static constexpr std::string_view doc = "Head and Shoulders Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minDistance", &HeadAndShouldersConfig::min_distance),
                      field("tolerance", &HeadAndShouldersConfig::tolerance),
                      field("deviation", &HeadAndShouldersConfig::deviation),
                      field("minDataLength", &HeadAndShouldersConfig::min_data_length)};
  }
};

struct IslandReversalConfig {
  std::optional<std::uint32_t> min_island_bars;
  std::optional<std::uint32_t> max_island_bars;

  static constexpr std::string_view name = "IslandReversalConfig";
  static constexpr std::string_view doc = "Island Reversal Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minIslandBars", &IslandReversalConfig::min_island_bars),
                      field("maxIslandBars", &IslandReversalConfig::max_island_bars)};
  }
};

struct PowerOfThreeConfig {
  std::optional<std::uint32_t> accumulation_period;
  std::optional<double> accumulation_threshold;
  std::optional<double> manipulation_threshold;
  std::optional<std::uint32_t> manipulation_bars;

  static constexpr std::string_view name = "PowerOfThreeConfig";
  static constexpr std::string_view doc = "Power of Three (AMD) Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("accumulationPeriod", &PowerOfThreeConfig::accumulation_period),
                      field("accumulationThreshold", &PowerOfThreeConfig::accumulation_threshold),
                      field("manipulationThreshold", &PowerOfThreeConfig::manipulation_threshold),
                      field("manipulationBars", &PowerOfThreeConfig::manipulation_bars)};
  }
};

struct RectangleConfig {
  std::optional<std::uint32_t> min_points;
  std::optional<double> slope_tolerance;
  std::optional<double> min_spread;
  std::optional<std::uint32_t> lookback;
  std::optional<std::uint32_t> trend_bars;
  std::optional<double> min_trend;

  static constexpr std::string_view name = "RectangleConfig";
  static constexpr std::string_view doc = "Rectangle Breakout Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minPoints", &RectangleConfig::min_points),
                      field("slopeTolerance", &RectangleConfig::slope_tolerance),
                      field("minSpread", &RectangleConfig::min_spread), field("lookback", &RectangleConfig::lookback),
                      field("trendBars", &RectangleConfig::trend_bars),
                      field("minTrend", &RectangleConfig::min_trend)};
  }
};

struct RoundingConfig {
  std::optional<double> curvature_tolerance;
  std::optional<std::uint32_t> lookback;

  static constexpr std::string_view name = "RoundingConfig";
  static constexpr std::string_view doc = "Rounding Reversal Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("curvatureTolerance", &RoundingConfig::curvature_tolerance),
                      field("lookback", &RoundingConfig::lookback)};
  }
};

struct TriangleConfig {
  std::optional<std::uint32_t> min_points;
  std::optional<double> slope_tolerance;
  std::optional<std::uint32_t> min_data_length;
  std::optional<double> angle_tolerance;

  static constexpr std::string_view name = "TriangleConfig";
  static constexpr std::string_view doc = "Triangle Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minPoints", &TriangleConfig::min_points),
                      field("slopeTolerance", &TriangleConfig::slope_tolerance),
                      field("minDataLength", &TriangleConfig::min_data_length),
                      field("angleTolerance", &TriangleConfig::angle_tolerance)};
  }
};

struct TripleTopBottomConfig {
  std::optional<double> tolerance;
  std::optional<std::uint32_t> min_separation;
  std::optional<std::uint32_t> lookaround;

  static constexpr std::string_view name = "TripleTopBottomConfig";
  static constexpr std::string_view doc = "Triple Top/Bottom Reversal Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("tolerance", &TripleTopBottomConfig::tolerance),
                      field("minSeparation", &TripleTopBottomConfig::min_separation),
                      field("lookaround", &TripleTopBottomConfig::lookaround)};
  }
};

struct WedgeConfig {
  std::optional<std::uint32_t> min_points;
  std::optional<double> slope_tolerance;
  std::optional<std::uint32_t> min_data_length;
  std::optional<std::uint32_t> lookback;

  static constexpr std::string_view name = "WedgeConfig";
  static constexpr std::string_view doc = "Wedge Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minPoints", &WedgeConfig::min_points),
                      field("slopeTolerance", &WedgeConfig::slope_tolerance),
                      field("minDataLength", &WedgeConfig::min_data_length),
                      field("lookback", &WedgeConfig::lookback)};
  }
};

}  // namespace strategies_core::configs
