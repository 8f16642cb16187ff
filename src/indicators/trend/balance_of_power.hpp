// Balance of power: (close − open) / (high − low).
#pragma once

#include <array>
#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::balance_of_power {

// (c − o) / (h − l) where |h − l| > 1e-10, else 0 (so a NaN high or low
// gives 0). Error: LengthMismatch (highs, lows, closes against opens).
Result<Series> balance_of_power(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes);
// balance_of_power written into `out` (opens.size() slots); the error, if
// any, leaves no result.
std::optional<IndicatorError> balance_of_power_into(SeriesView opens, SeriesView highs, SeriesView lows,
                                                    SeriesView closes, std::span<double> out);

}  // namespace indicators_core::trend::balance_of_power

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct BalanceOfPower {
  static constexpr std::string_view id = "balance_of_power";
  static constexpr std::string_view name = "Balance of Power";
  static constexpr std::string_view description = "Close minus open relative to the high-low range";
  static constexpr std::array<std::string_view, 4> inputs{"opens", "highs", "lows", "closes"};
  static constexpr auto compute_into = &balance_of_power::balance_of_power_into;
};

}  // namespace indicators_core::trend
