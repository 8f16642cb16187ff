// The registration table of the technical strategies.
//
// One row per strategy in registration order: buy_and_hold, then the
// category folders composite, momentum, patterns, statistics, trend,
// volatility, volume, each in module-name order. A new strategy is one
// definition file plus its declaration and row here.
#include <array>

#include "strategies/framework/registry.hpp"

namespace strategies_core {

const StrategyDescriptor& buy_and_hold();

// composite: rows go here.

namespace momentum {
const StrategyDescriptor& awesome_oscillator();
const StrategyDescriptor& cci();
const StrategyDescriptor& ichimoku();
const StrategyDescriptor& kst();
const StrategyDescriptor& momentum();
const StrategyDescriptor& roc();
const StrategyDescriptor& rsi();
const StrategyDescriptor& rsi2();
const StrategyDescriptor& stochastic();
const StrategyDescriptor& ultimate_oscillator();
const StrategyDescriptor& williams_r();
}  // namespace momentum

// patterns: rows go here.

namespace statistics {
const StrategyDescriptor& cointegration();
const StrategyDescriptor& correlation_pair();
const StrategyDescriptor& correlation_reversion();
const StrategyDescriptor& percent_rank();
velmora_core::JsonValue percent_rank_strategy_metadata();
}  // namespace statistics

// trend, volatility, volume: rows go here.

namespace {

constexpr DescriptorFn kTable[] = {
    &buy_and_hold,
    // composite
    // momentum
    &momentum::awesome_oscillator,
    &momentum::cci,
    &momentum::ichimoku,
    &momentum::kst,
    &momentum::momentum,
    &momentum::roc,
    &momentum::rsi,
    &momentum::rsi2,
    &momentum::stochastic,
    &momentum::ultimate_oscillator,
    &momentum::williams_r,
    // patterns
    // statistics
    &statistics::cointegration,
    &statistics::correlation_pair,
    &statistics::correlation_reversion,
    &statistics::percent_rank,
    // trend
    // volatility
    // volume
};

// Definitions the registry reads from metadata records instead of the
// descriptors. The composite rows ("flag_pennant_macd_continuation",
// "macd_rsi_momentum") come before this one, with their strategies.
constexpr MetadataOverride kOverrides[] = {
    {"percent_rank_ranking", &statistics::percent_rank_strategy_metadata},
};

}  // namespace

std::span<const StrategyDescriptor* const> registered_strategies() {
  static const auto table = [] {
    std::array<const StrategyDescriptor*, std::size(kTable)> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = &kTable[i]();
    return out;
  }();
  return table;
}

std::span<const MetadataOverride> metadata_overrides() { return kOverrides; }

}  // namespace strategies_core
