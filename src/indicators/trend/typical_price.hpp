// Typical price: (high + low + close) / 3.
#pragma once

#include <array>
#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::typical_price {

// (h + l + c) / 3 of one bar, added left to right; a bar whose three values
// are one number gives that number (a zero as +0), as a mean of equal values
// is, where the rounded sum's third may miss it by an ulp (a sum that
// overflows kept).
inline double typical_of(double h, double l, double c) {
  const double sum = h + l + c;
  return h == l && l == c && sum - sum == 0.0 ? c + 0.0 : sum / 3.0;
}

// typical_of each bar, without any check: the first step of the commodity
// channel index.
Series typical_price_internal(SeriesView highs, SeriesView lows, SeriesView closes);

// Errors, in order: LengthMismatch (lows, then closes, against highs);
// Computation for a NaN or infinite value in highs, then lows, then closes.
// Empty input gives an empty series.
Result<Series> typical_price(SeriesView highs, SeriesView lows, SeriesView closes);
// typical_price written into `out` (highs.size() slots); the error, if any,
// leaves no result.
std::optional<IndicatorError> typical_price_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                                 std::span<double> out);

}  // namespace indicators_core::trend::typical_price

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct TypicalPrice {
  static constexpr std::string_view id = "typical_price";
  static constexpr std::string_view name = "Typical Price";
  static constexpr std::string_view description = "Average of high, low and close";
  static constexpr std::array<std::string_view, 3> inputs{"highs", "lows", "closes"};
  static constexpr auto compute_into = &typical_price::typical_price_into;
};

}  // namespace indicators_core::trend
