// Rolling population variance by the mean-of-squares formula.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volatility {

struct VarianceConfig {
  static constexpr std::uint32_t default_period = 14;

  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "VarianceConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &VarianceConfig::period).fallback(default_period)};
  }
};

namespace variance {

// out[i] = s2 / period - (s1 / period)^2 with s1, s2 the sums of v and v^2 over
// the window ending at i (oldest first, recomputed per window). Not clamped:
// a constant window may give a tiny negative value. NaN below period - 1.
// Errors, in this order: InvalidPeriod(0); Computation "Input contains a
// non-finite value (NaN or Infinity)".
Result<Series> variance(SeriesView values, const std::optional<VarianceConfig>& config = std::nullopt);
// variance written into `out` (values.size() slots); the error, if any,
// leaves no result.
std::optional<IndicatorError> variance_into(SeriesView values, const std::optional<VarianceConfig>& config,
                                            std::span<double> out);

}  // namespace variance
}  // namespace indicators_core::volatility

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct RollingVariance {
  static constexpr std::string_view id = "rolling_variance";
  static constexpr std::string_view name = "Rolling Variance";
  static constexpr std::string_view description = "Variance over a rolling window";
  static constexpr std::array<std::string_view, 1> inputs{"values"};
  using Config = VarianceConfig;
  static constexpr auto compute_into = &variance::variance_into;
  static constexpr bool heavy = true;
  static constexpr bool windowed = true;
};

// The same computation under its short id and name.
struct Variance : RollingVariance {
  static constexpr std::string_view id = "variance";
  static constexpr std::string_view name = "Variance";
};

}  // namespace indicators_core::volatility
