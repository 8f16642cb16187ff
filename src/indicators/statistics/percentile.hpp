// Rolling percentiles of a series (linear interpolation and nearest rank).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::statistics {

inline constexpr std::uint32_t kPercentilePeriod = 14;
inline constexpr double kPercentilePercentage = 50.0;

// Window length (default 14) and wanted percentile in percent (default 50;
// any value is accepted, values outside 0..100 select the extremes).
struct PercentileLinearInterpolationConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> percentage;

  static constexpr std::string_view name = "PercentileLinearInterpolationConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &PercentileLinearInterpolationConfig::period).fallback(kPercentilePeriod),
        velmora_core::field("percentage", &PercentileLinearInterpolationConfig::percentage)
            .fallback(kPercentilePercentage).means("Wanted percentile in percent (outside 0 to 100: the extremes)")};
  }
};

struct PercentileNearestRankConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> percentage;

  static constexpr std::string_view name = "PercentileNearestRankConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &PercentileNearestRankConfig::period).fallback(kPercentilePeriod),
        velmora_core::field("percentage", &PercentileNearestRankConfig::percentage).fallback(kPercentilePercentage)
                          .means("Wanted percentile in percent (outside 0 to 100: the extremes)")};
  }
};

// The q-th percentile of the `period` values ending at each bar, from
// period - 1 on (NaN before; all NaN with fewer values than the period).
// Each window is ordered afresh (-0.0 before +0.0).
//
// Linear interpolation: r = P * (q / 100) - 0.5 clamped to [0, P - 1]; the
// value between the order statistics floor(r) and ceil(r), weighted by the
// fraction of r. A NaN q counts as the smallest value.
//
// Nearest rank: the order statistic ceil(P * (q / 100)) - 1, limited to
// 0 .. P - 1.
//
// Errors, in this order: period 0 (InvalidPeriod 0); any NaN or infinite
// input value (Computation "Input contains a non-finite value (NaN or
// Infinity)"), whatever the length.
Result<Series> percentile_linear_interpolation(SeriesView values, std::optional<std::uint32_t> period = std::nullopt,
                                               std::optional<double> percentage = std::nullopt);
Result<Series> percentile_nearest_rank(SeriesView values, std::optional<std::uint32_t> period = std::nullopt,
                                       std::optional<double> percentage = std::nullopt);

// The indicators as the registry and the module functions state them.
struct PercentileLinearInterpolation {
  static constexpr std::string_view id = "percentile_linear_interpolation";
  static constexpr std::string_view name = "Percentile (Linear Interpolation)";
  static constexpr std::string_view description = "Rolling percentile interpolated between order statistics";
  static constexpr std::array<std::string_view, 1> inputs{"values"};
  using Config = PercentileLinearInterpolationConfig;
  static Result<Series> compute(SeriesView values, const std::optional<Config>& config) {
    const Config record = config.value_or(Config{});
    return percentile_linear_interpolation(values, record.period, record.percentage);
  }
  static constexpr bool heavy = true;
};

struct PercentileNearestRank {
  static constexpr std::string_view id = "percentile_nearest_rank";
  static constexpr std::string_view name = "Percentile (Nearest Rank)";
  static constexpr std::string_view description = "Rolling percentile by the nearest-rank rule";
  static constexpr std::array<std::string_view, 1> inputs{"values"};
  using Config = PercentileNearestRankConfig;
  static Result<Series> compute(SeriesView values, const std::optional<Config>& config) {
    const Config record = config.value_or(Config{});
    return percentile_nearest_rank(values, record.period, record.percentage);
  }
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::statistics
