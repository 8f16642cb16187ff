// Registration rows of the statistics strategies, in module-name order.
#include "strategies/framework/tables.hpp"

namespace strategies_core {

namespace statistics {
const StrategyDescriptor& cointegration();
const StrategyDescriptor& correlation_pair();
const StrategyDescriptor& correlation_reversion();
const StrategyDescriptor& percent_rank();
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

}  // namespace strategies_core
