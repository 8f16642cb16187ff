#include "indicators/volatility/true_range.hpp"

#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::true_range {

Result<Series> tr(SeriesView highs, SeriesView lows, SeriesView closes) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  if (!detail::all_finite({highs, lows, closes})) return detail::non_finite_error();
  return tr_internal(highs, lows, closes);
}

}  // namespace indicators_core::volatility::true_range
