// Rolling mean absolute deviation from the window mean.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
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

}  // namespace dev
}  // namespace indicators_core::volatility
