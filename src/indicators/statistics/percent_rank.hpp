// Rolling percent rank of the current value among the preceding ones.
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

inline constexpr std::uint32_t kPercentRankPeriod = 14;

// Number of preceding values compared; absent means 14.
struct PercentRankConfig {
  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "PercentRankConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &PercentRankConfig::period).fallback(kPercentRankPeriod)};
  }
};

// For every bar i >= period: the percentage (0..100) of the non-NaN values
// among values[i - period] .. values[i - 1] that are less than or equal to
// values[i]; NaN when values[i] is NaN or no preceding value is a number.
// Bars 0 .. period - 1 are NaN, and so is every bar when there are no more
// values than the period. Error: period 0 (InvalidPeriod 0). The result is
// as long as values.
Result<Series> percent_rank(SeriesView values, const std::optional<PercentRankConfig>& config = std::nullopt);

// The indicator as the registry and the module function state it.
struct PercentRank {
  static constexpr std::string_view id = "percent_rank";
  static constexpr std::string_view name = "Percent Rank";
  static constexpr std::string_view description = "Percentage of preceding values not above the current one";
  static constexpr std::array<std::string_view, 1> inputs{"values"};
  using Config = PercentRankConfig;
  static constexpr auto compute = &percent_rank;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::statistics
