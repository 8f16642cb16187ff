// Small helpers for the parameter and data checks of a run operation.
#pragma once

#include <string>

#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "strategies/framework/error.hpp"

namespace strategies_core {

// Inclusive range test.
template <class T>
constexpr bool within(T value, T lo, T hi) {
  return value >= lo && value <= hi;
}

inline std::unexpected<StrategyError> invalid(std::string detail) {
  return std::unexpected(StrategyError::validation(std::move(detail)));
}

inline std::unexpected<StrategyError> insufficient(std::string detail) {
  return std::unexpected(StrategyError::insufficient_data(std::move(detail)));
}

// An indicator failure passed up unchanged.
inline std::unexpected<StrategyError> indicator_failed(indicators_core::IndicatorError e) {
  return std::unexpected(StrategyError::from(std::move(e)));
}

// The indicators' test for NaN or infinite values, and the Computation error
// a strategy raises itself for such an input value, the indicators' own.
using indicators_core::all_finite_values;
inline std::unexpected<StrategyError> non_finite_input() {
  return indicator_failed(indicators_core::non_finite_error().error());
}

// The message of strategies that refuse inputs of unequal lengths.
inline constexpr std::string_view kUnequalLengths = "All input arrays must have equal length";

}  // namespace strategies_core
