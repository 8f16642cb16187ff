// Rolling z-score of each value against its window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volatility {

// The indicator's record (the strategy library has its own ZScoreConfig).
struct ZScoreConfig {
  static constexpr std::uint32_t default_period = 20;

  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "ZScoreConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &ZScoreConfig::period).fallback(default_period)};
  }
};

namespace z_score {

// out[i] = (v[i] - SMA[i]) / SD[i] where both are defined and SD[i] > 0,
// else 0.0 (so the warm-up and constant windows hold 0.0).
// Errors, in this order: Computation "Not enough data points. Need at least
// {period}, got {n}"; InvalidPeriod(0); Computation "Input contains a
// non-finite value (NaN or Infinity)".
Result<Series> z_score(SeriesView values, const std::optional<ZScoreConfig>& config = std::nullopt);

}  // namespace z_score
}  // namespace indicators_core::volatility
