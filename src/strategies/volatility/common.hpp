// Helpers shared by the volatility strategies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "strategies/framework/signals.hpp"
#include "strategies/framework/types.hpp"

namespace strategies_core::volatility {

// The bounds of a period of 5 to 50 bars and a band multiplier.
inline constexpr std::string_view kPeriodMultiplierBounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "multiplier", "min": 1.0, "max": 5.0, "step": 0.1}
	])";

// n signals: 0 on the bars before `first`, rule(i) from there on.
template <class Rule>
SignalSeries signals_from(std::size_t n, std::size_t first, Rule&& rule) {
  return signals_by_rule(n, [&](std::size_t i) { return i < first ? 0 : rule(i); });
}

// The level rule of the "quiet buys, loud sells" strategies: +1 when `value`
// lies strictly below `level`, -1 when strictly above, 0 on the level or NaN.
inline int below_buys_above_sells(double value, double level) {
  if (level > value) return 1;
  if (value > level) return -1;
  return 0;
}

}  // namespace strategies_core::volatility
