// Rolling mean absolute deviation from the window mean.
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

struct MeanAbsoluteDeviationConfig {
  static constexpr std::uint32_t default_period = 14;

  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "MeanAbsoluteDeviationConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &MeanAbsoluteDeviationConfig::period).fallback(default_period)};
  }
};

namespace dev {

// out[i] = (sum of |v[k] - mean| over the window ending at i) / period, with
// mean the window mean; every window summed afresh, oldest value first. NaN
// below period - 1; a window holding NaN or an infinity gives NaN.
// Errors: InvalidPeriod(0).
Result<Series> dev(SeriesView values, const std::optional<MeanAbsoluteDeviationConfig>& config = std::nullopt);
// The same written into `out` (values.size() slots).
std::optional<IndicatorError> dev_into(SeriesView values, const std::optional<MeanAbsoluteDeviationConfig>& config,
                                       std::span<double> out);

}  // namespace dev
}  // namespace indicators_core::volatility

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct MeanAbsoluteDeviation {
  static constexpr std::string_view id = "mean_absolute_deviation";
  static constexpr std::string_view name = "Mean Absolute Deviation";
  static constexpr std::string_view description = "Mean absolute deviation from the moving average";
  static constexpr std::array<std::string_view, 1> inputs{"values"};
  using Config = MeanAbsoluteDeviationConfig;
  static constexpr auto compute_into = &dev::dev_into;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("dev").listed_first()};
};

}  // namespace indicators_core::volatility
