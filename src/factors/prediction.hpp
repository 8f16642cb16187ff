// Prediction-market factors. Outputs carry the empty symbol "" (the market
// id is not written); markets follow their first appearance, samples within
// a market ascending time (input order among equal times).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "factors/utils.hpp"

namespace factors_core::prediction {

inline constexpr std::uint32_t kOddsMomentumDefaultPeriod = 1;

// Every sample's price (the implied probability), dated by its time.
FactorSeries prediction_market_odds(std::span<const PredictionMarketPoint> samples);
// (price[i + k] - price[i]) / price[i] within each market, k = period in
// samples (default 1), dated by sample i + k; price[i] != 0.
FactorSeries odds_momentum(std::span<const PredictionMarketPoint> samples,
                           std::optional<std::uint32_t> period = std::nullopt);

}  // namespace factors_core::prediction
