/*
 * Computes two analyst factors. Rating momentum groups the filings by symbol and compares each
 * rating with the mean of earlier ratings in filing_date order. Target upside hands the
 * target-price figure to utils::priced, which accepts every target but only positive closes.
 */
#include "factors/expectations.hpp"

#include <cstddef>

namespace factors_core::expectations {

FactorSeries analyst_rating_momentum(std::span<const FundamentalPoint> filings, std::optional<std::uint32_t> period) {
  const std::size_t k = period.value_or(kRatingMomentumDefaultPeriod);
  FactorSeries out;
  if (k == 0) return out;
  for (auto& group : utils::group_by_symbol(filings)) {
    utils::sort_by(group, &FundamentalPoint::filing_date);
    // Starting at k means the first k filings of a symbol never give a point; with k = 3, the
    // filing at index 3 is compared with indices 0 to 2.
    for (std::size_t i = k; i < group.size(); ++i) {
      const std::optional<double>& rating = group[i]->data.rating;
      if (!rating) continue;
      // The window is averaged afresh, in filing order.
      double sum = 0.0;
      std::size_t count = 0;
      for (std::size_t j = i - k; j < i; ++j) {
        if (const std::optional<double>& past = group[j]->data.rating) {
          sum += *past;
          ++count;
        }
      }
      // A window in which every rating is missing gives no point.
      if (count == 0) continue;
      out.push_back(FactorPoint{group[i]->symbol, group[i]->filing_date, *rating - sum / static_cast<double>(count)});
    }
  }
  return out;
}

FactorSeries analyst_target_upside(std::span<const FundamentalPoint> filings, std::span<const Bar> bars) {
  return utils::priced(
      filings, bars, &FundamentalPointData::analyst_target_price, [](double) { return true; },
      [](double close) { return close > 0; }, [](double target, double close) { return (target - close) / close; });
}

}  // namespace factors_core::expectations
