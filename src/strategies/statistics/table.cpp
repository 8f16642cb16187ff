// Registration rows of the statistics strategies, in module-name order.
#include "strategies/framework/tables.hpp"

namespace strategies_core {

namespace statistics {
const StrategyDescriptor& cointegration();
const StrategyDescriptor& correlation_pair();
const StrategyDescriptor& correlation_reversion();
const StrategyDescriptor& percent_rank();
velmora_core::JsonValue percent_rank_strategy_metadata();
}  // namespace statistics

std::span<const DescriptorFn> tables::statistics() {
  static constexpr DescriptorFn rows[] = {
      &statistics::cointegration,
      &statistics::correlation_pair,
      &statistics::correlation_reversion,
      &statistics::percent_rank,
  };
  return rows;
}

std::span<const MetadataOverride> tables::statistics_overrides() {
  static const MetadataOverride rows[] = {
      {"percent_rank_ranking", &statistics::percent_rank_strategy_metadata},
  };
  return rows;
}

}  // namespace strategies_core
