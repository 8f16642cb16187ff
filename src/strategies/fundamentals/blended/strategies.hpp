// The blended strategies: dated fundamental, on-chain or prediction-market
// values confirmed by technical indicators over price bars, one 0/1 signal
// per bar in the order of the bars (the alternative-data strategy, which
// takes no bars, answers one signal per position of its longer series).
//
// An unset configuration field takes the default of its record
// (`Config::defaults()`), so a default-constructed record runs with the
// defaults. No strategy fails: a failing indicator gives one 0 per bar, an
// unknown value takes its fallback, and a NaN fails its comparison.
#pragma once

#include <span>

#include "strategies/fundamentals/blended/configs.hpp"
#include "strategies/fundamentals/blended/frame.hpp"
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::velmoras::strategies {

// Filings against bars. An empty `points` gives one 0 per bar.
SignalSeries qarp_strategy(std::span<const FundamentalPoint> points, std::span<const Bar> prices,
                           const QarpConfig& config = {});
SignalSeries composite_value_momentum_strategy(std::span<const FundamentalPoint> points, std::span<const Bar> prices,
                                               const CompositeValueMomentumConfig& config = {});
SignalSeries velmora_value_momentum_strategy(std::span<const FundamentalPoint> points, std::span<const Bar> prices,
                                             const VelmoraValueMomentumConfig& config = {});
SignalSeries growth_quality_strategy(std::span<const FundamentalPoint> points, std::span<const Bar> prices,
                                     const GrowthQualityConfig& config = {});
SignalSeries value_momentum_pattern_strategy(std::span<const FundamentalPoint> points, std::span<const Bar> prices,
                                             const ValueMomentumPatternConfig& config = {});
SignalSeries multi_factor_value_strategy(std::span<const FundamentalPoint> points, std::span<const Bar> prices,
                                         const MultiFactorValueConfig& config = {});

// Alternative data: the exchange-flow momentum and the odds momentum paired
// by position; max(|flow|, |odds|) signals.
SignalSeries alternative_data_strategy(std::span<const OnChainDataPoint> on_chain_data,
                                       std::span<const PredictionMarketPoint> prediction_data,
                                       const AlternativeDataConfig& config = {});
// Prediction-market odds (the highest price so far, of any market) against bars.
SignalSeries event_driven_strategy(std::span<const PredictionMarketPoint> prediction_data,
                                   std::span<const Bar> prices, const EventDrivenConfig& config = {});
// Exchange netflow (the latest at or before the bar) against bars.
SignalSeries on_chain_confirmation_strategy(std::span<const OnChainDataPoint> on_chain_data,
                                            std::span<const Bar> prices,
                                            const OnChainConfirmationConfig& config = {});

}  // namespace strategies_core::velmoras::strategies
