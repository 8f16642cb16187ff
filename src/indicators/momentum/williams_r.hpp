// Williams %R on a -100..0 scale.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::momentum {

inline constexpr std::uint32_t kWilliamsRDefaultPeriod = 14;

struct WilliamsRConfig {
  std::optional<std::uint32_t> period;
  static constexpr std::string_view name = "WilliamsRConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &WilliamsRConfig::period).fallback(kWilliamsRDefaultPeriod)};
  }
};

// Trailing (partial at the start) windows, so values exist from index 0; a
// range of 1e-10 or less gives 0. Errors: InvalidPeriod(0); LengthMismatch
// (lows, then closes, against highs).
Result<Series> williams_r(SeriesView highs, SeriesView lows, SeriesView closes,
                          const std::optional<WilliamsRConfig>& config = std::nullopt);
// williams_r written into `out` (highs.size() slots); the error, if any,
// leaves no result.
std::optional<IndicatorError> williams_r_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                              const std::optional<WilliamsRConfig>& config, std::span<double> out);

// The indicator as the registry and the module function state it.
struct WilliamsR {
  static constexpr std::string_view id = "williams_r";
  static constexpr std::string_view name = "Williams %R";
  static constexpr std::string_view description =
      "Position of the close below the highest high of the period, from 0 to -100";
  static constexpr std::array<std::string_view, 3> inputs{"highs", "lows", "closings"};
  using Config = WilliamsRConfig;
  static constexpr auto compute_into = &williams_r_into;
};

}  // namespace indicators_core::momentum
