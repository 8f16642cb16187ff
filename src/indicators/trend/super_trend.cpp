#include "indicators/trend/super_trend.hpp"

#include "indicators/trend/common.hpp"

namespace indicators_core::trend::super_trend {

Result<SuperTrendResult> super_trend(SeriesView highs, SeriesView lows, SeriesView closes,
                                     std::optional<std::uint32_t> period, std::optional<double> multiplier) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::size_t p = period.value_or(kDefaultPeriod);
  const double m = multiplier.value_or(kDefaultMultiplier);
  if (p == 0) return detail::zero_period_error();
  const std::size_t n = highs.size();
  SuperTrendResult out{Series(n, 0.0), std::vector<std::int32_t>(n, 0)};
  if (n < p) return out;

  const Series atr = rma_internal(tr_internal(highs, lows, closes), p);
  Series upper(n, 0.0);
  Series lower(n, 0.0);
  for (std::size_t j = p - 1; j < n; ++j) {
    const double mid = (highs[j] + lows[j]) * 0.5;
    const double width = atr[j] * m;
    const double basic_upper = mid + width;
    const double basic_lower = mid - width;
    double line = 0.0;
    if (j == p - 1) {
      upper[j] = basic_upper;
      lower[j] = basic_lower;
      line = basic_upper;
    } else {
      const double prev_upper = upper[j - 1];
      const double prev_lower = lower[j - 1];
      const double prev_close = closes[j - 1];
      upper[j] = (basic_upper < prev_upper || prev_close > prev_upper) ? basic_upper : prev_upper;
      lower[j] = (basic_lower > prev_lower || prev_close < prev_lower) ? basic_lower : prev_lower;
      line = prev_upper >= prev_close ? upper[j] : lower[j];
    }
    out.super_trend[j] = line;
    out.direction[j] = closes[j] > line ? 1 : -1;
  }
  return out;
}

}  // namespace indicators_core::trend::super_trend
