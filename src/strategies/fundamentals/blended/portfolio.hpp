// The portfolio strategies: one weight per asset instead of one signal per
// bar.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "factors/types.hpp"
#include "strategies/fundamentals/blended/configs.hpp"
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::velmoras::portfolio {

using factors_core::types::data::Bar;
using factors_core::types::data::FactorPoint;
// Z-scores of the finite values against their sample mean and sample
// standard deviation; 0.0 for non-finite values, and everywhere when fewer
// than two values are finite or they do not vary.
std::vector<double> z_score_normalize(std::span<const double> values);

// Element i of every list belongs to asset i (only `value` is read; `prices`
// takes part through its length only). The assets with the best weighted sum
// of the three factors' z-scores share the allocation equally. No assets give
// an empty list; lists of different lengths are an error that names the four
// lengths (weights for mismatched inputs would be wrong, not merely empty).
std::expected<std::vector<double>, std::string> multi_factor_strategy(
    std::span<const FactorPoint> value_factors, std::span<const FactorPoint> quality_factors,
    std::span<const FactorPoint> momentum_factors, std::span<const Bar> prices, const MultiFactorConfig& config = {});

// One row of prices per asset, oldest first.
using PriceRows = std::span<const std::vector<double>>;

// Weights inversely proportional to each row's volatility of simple returns
// over its last `volatilityPeriod` returns; rows without a positive
// volatility get 0.
std::vector<double> risk_parity_strategy(PriceRows closes, const RiskParityConfig& config = {});

// 1.0 on the row with the strongest positive return over `momentumPeriod`
// columns (the first such row among equals), 0.0 elsewhere.
std::vector<double> dual_momentum_strategy(PriceRows closes, const DualMomentumConfig& config = {});

}  // namespace strategies_core::velmoras::portfolio
