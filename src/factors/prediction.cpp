/*
 * Builds prediction-market factors from price samples of many markets mixed together. A shared
 * helper groups the samples by market id and sorts each market by time, and both factors walk its
 * result market by market, so all of one market's points come before the next market's. The groups
 * hold pointers into the caller's samples, so they must not outlive the call.
 */
#include "factors/prediction.hpp"

#include <cstddef>
#include <vector>

namespace factors_core::prediction {

namespace {

std::vector<std::vector<const PredictionMarketPoint*>> markets_in_time_order(
    std::span<const PredictionMarketPoint> samples) {
  auto markets =
      utils::group_by(samples, [](const PredictionMarketPoint& s) -> const std::string& { return s.market_id; });
  for (auto& market : markets) utils::sort_by(market, &PredictionMarketPoint::time);
  return markets;
}

}  // namespace

FactorSeries prediction_market_odds(std::span<const PredictionMarketPoint> samples) {
  FactorSeries out;
  // Each sample yields exactly one point, so this reserve is the exact final size.
  out.reserve(samples.size());
  for (const auto& market : markets_in_time_order(samples)) {
    for (const PredictionMarketPoint* s : market) out.push_back(FactorPoint{"", s->time, s->price});
  }
  return out;
}

FactorSeries odds_momentum(std::span<const PredictionMarketPoint> samples, std::optional<std::uint32_t> period) {
  const std::size_t k = period.value_or(kOddsMomentumDefaultPeriod);
  FactorSeries out;
  for (const auto& market : markets_in_time_order(samples)) {
    // Testing k < size first keeps size - k from wrapping around as unsigned. With 5 samples and k
    // = 2, i runs 0 to 2, pairing samples 0–2, 1–3 and 2–4; a market with k or fewer samples gives
    // nothing.
    for (std::size_t i = 0; k < market.size() && i < market.size() - k; ++i) {
      const double base = market[i]->price;
      // A zero base is skipped to avoid dividing by zero; a negative base is still used.
      if (base == 0.0) continue;
      const PredictionMarketPoint& later = *market[i + k];
      out.push_back(FactorPoint{"", later.time, (later.price - base) / base});
    }
  }
  return out;
}

}  // namespace factors_core::prediction
