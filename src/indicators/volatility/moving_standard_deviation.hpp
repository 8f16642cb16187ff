// Moving population standard deviation.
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

struct MSTDConfig {
  static constexpr std::uint32_t default_period = 4;

  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "MSTDConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &MSTDConfig::period).fallback(default_period)};
  }
};

namespace moving_standard_deviation {

// sqrt(m2 / period) of each window by the running-mean update, the window
// recomputed for each index (the arithmetic of std_dev_internal). NaN below
// period - 1. Errors, in this order: InvalidPeriod(0); Computation "Input
// contains a non-finite value (NaN or Infinity)".
Result<Series> mstd(SeriesView values, const std::optional<MSTDConfig>& config = std::nullopt);
// The same line written into out (values.size() values); same errors,
// checked before anything is written.
std::optional<IndicatorError> mstd_into(SeriesView values, const std::optional<MSTDConfig>& config,
                                        std::span<double> out);

}  // namespace moving_standard_deviation
}  // namespace indicators_core::volatility

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct MovingStandardDeviation {
  static constexpr std::string_view id = "moving_standard_deviation";
  static constexpr std::string_view name = "Moving Standard Deviation";
  static constexpr std::string_view description = "Population standard deviation over a rolling window";
  using Config = MSTDConfig;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("mstd").listed_first()};
};

}  // namespace indicators_core::volatility
