// Small helpers for the parameter and data checks of a run operation.
#pragma once

#include <cmath>
#include <span>
#include <string>

#include "indicators/error.hpp"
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

// True when no value of `s` is NaN or infinite.
inline bool all_finite(std::span<const double> s) {
  for (const double v : s) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The Computation error a strategy raises itself for a NaN or infinite input
// value, worded as the indicators word it.
inline std::unexpected<StrategyError> non_finite_input() {
  return indicator_failed(indicators_core::IndicatorError{
      indicators_core::Computation{std::string("Input contains a non-finite value (NaN or Infinity)")}});
}

// The message of strategies that refuse inputs of unequal lengths.
inline constexpr std::string_view kUnequalLengths = "All input arrays must have equal length";

}  // namespace strategies_core
