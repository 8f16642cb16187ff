// Filings judged against a market price: filing i against the close of bar i
// (paired by position, never by date). Filings without a bar at their
// position signal 0; bars beyond the last filing are ignored.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "strategies/fundamentals/value/value.hpp"

namespace strategies_core::fundamentals::value {

namespace {

// Signal i from `score(filing, close)` for every position that has both.
template <class Score>
SignalSeries paired(std::span<const FundamentalPoint> points, std::span<const Bar> prices, std::uint32_t min_met,
                    Score&& score) {
  SignalSeries out(points.size(), 0);
  const std::size_t judged = std::min(points.size(), prices.size());
  for (std::size_t i = 0; i < judged; ++i) {
    out[i] = score(points[i].data, prices[i].close) >= min_met ? 1 : 0;
  }
  return out;
}

}  // namespace

SignalSeries intrinsic_value_multi_metric_strategy(std::span<const FundamentalPoint> points,
                                                   std::span<const Bar> prices,
                                                   const IntrinsicValueMultiMetricConfig& config) {
  const auto cfg = resolved(config);
  const double margin = *cfg.margin_of_safety;
  const double min_value = *cfg.min_intrinsic_value;
  return paired(points, prices, *cfg.min_criteria_met, [&](const auto& d, double close) -> std::uint32_t {
    if (!d.dcf) return 0;
    const double value = *d.dcf;
    return ((1.0 - margin) * value > close ? 1u : 0u) + (value > min_value ? 1u : 0u) + (value > close ? 1u : 0u);
  });
}

SignalSeries margin_of_safety_target_price_strategy(std::span<const FundamentalPoint> points,
                                                    std::span<const Bar> prices,
                                                    const MarginOfSafetyTargetPriceConfig& config) {
  const auto cfg = resolved(config);
  const double upside = *cfg.upside_threshold;
  return paired(points, prices, *cfg.min_criteria_met, [&](const auto& d, double close) -> std::uint32_t {
    std::uint32_t score = 0;
    if (d.analyst_target_price) {
      const double target = *d.analyst_target_price;
      score += 1;  // a target is published
      // The division is made only above the close (+inf for a close of 0).
      if (target > close && (target - close) / close > upside) score += 1;
    }
    if (d.rating && *d.rating > 0.0) score += 1;
    return score;
  });
}

}  // namespace strategies_core::fundamentals::value
