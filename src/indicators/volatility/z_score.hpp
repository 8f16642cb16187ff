// Rolling z-score of each value against its window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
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
// The same written into `out` (values.size() slots).
std::optional<IndicatorError> z_score_into(SeriesView values, const std::optional<ZScoreConfig>& config,
                                           std::span<double> out);

}  // namespace z_score
}  // namespace indicators_core::volatility

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct ZScore {
  static constexpr std::string_view id = "z_score";
  static constexpr std::string_view name = "Z-Score";
  static constexpr std::string_view description = "Distance from the moving average in standard deviations";
  static constexpr std::array<std::string_view, 1> inputs{"values"};
  using Config = ZScoreConfig;
  static constexpr auto compute_into = &z_score::z_score_into;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("zs").without_function().listed_first()};
};

}  // namespace indicators_core::volatility
