// True range of a bar series.
#pragma once

#include <array>
#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::volatility::true_range {

// tr[0] = high[0] - low[0]; later bars take the largest of high - low,
// high - previous close and previous close - low (the last two floored at 0).
// Errors: LengthMismatch (lows, then closes, against highs); Computation
// "Input contains a non-finite value (NaN or Infinity)". Empty inputs give an
// empty series.
Result<Series> tr(SeriesView highs, SeriesView lows, SeriesView closes);
// tr() written into caller memory of highs.size() values, each non-finite
// value written as NaN; the same errors.
std::optional<IndicatorError> tr_into(SeriesView highs, SeriesView lows, SeriesView closes, Lines<InPlaceFinite>& line);

}  // namespace indicators_core::volatility::true_range

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct TrueRange {
  static constexpr std::string_view id = "true_range";
  static constexpr std::string_view name = "True Range";
  static constexpr std::string_view description = "Greatest of the bar range and the gaps to the previous close";
  static constexpr std::array<std::string_view, 3> inputs{"highs", "lows", "closings"};
  static constexpr auto compute_into = &true_range::tr_into;
  static constexpr std::array<std::string_view, 1> outputs{"tr_line"};
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("tr").listed_first()};
};

}  // namespace indicators_core::volatility
