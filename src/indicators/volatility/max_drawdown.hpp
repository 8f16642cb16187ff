// Largest fall from a running peak inside a trailing window, in percent.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volatility::max_drawdown {

// For each j >= period - 1: the largest (peak - x) / peak * 100 over the
// window ending at j, with peak the running maximum inside the window (a
// higher value before the window does not count); 0.0 before that.
// Errors, in this order: InvalidPeriod(0); Computation "Input contains a
// non-finite value (NaN or Infinity)". An empty input gives an empty series.
Result<Series> max_drawdown(SeriesView values, std::uint32_t period);

// The parameters of `max_drawdown` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(14u)};

}  // namespace indicators_core::volatility::max_drawdown

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct MaxDrawdown {
  static constexpr std::string_view id = "max_drawdown";
  static constexpr std::string_view name = "Max Drawdown";
  static constexpr std::string_view description = "Largest percentage fall from a running peak within the window";
  static constexpr const auto& params = max_drawdown::params;
  static constexpr declare::Body body = declare::Body::custom;
  // Each window scanned afresh: work grows with bars x period.
  static constexpr bool heavy = true;
  static constexpr bool windowed = true;
};

}  // namespace indicators_core::volatility
