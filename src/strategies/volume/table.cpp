// Registration rows of the volume strategies, in module-name order.
#include "strategies/framework/tables.hpp"

namespace strategies_core {

namespace volume {
// These are declarations only; each function is defined in its strategy's own file, and they are
// declared here so the table below can take their addresses.
const StrategyDescriptor& accumulation_distribution();
const StrategyDescriptor& chaikin_money_flow();
const StrategyDescriptor& ease_of_movement();
const StrategyDescriptor& force_index();
const StrategyDescriptor& money_flow_index();
const StrategyDescriptor& negative_volume_index();
const StrategyDescriptor& obv();
const StrategyDescriptor& obv_confirmation();
const StrategyDescriptor& volume_price_trend();
const StrategyDescriptor& volume_weighted_average_price();
const StrategyDescriptor& vwap_breakout();
const StrategyDescriptor& vwap_reversion();
}  // namespace volume

// The rows live in a static constexpr array, so the returned span refers to storage that lasts the
// whole program. A new strategy needs both a declaration above and a row here, and the 12 rows
// keep the declared order.
std::span<const DescriptorFn> tables::volume() {
  static constexpr DescriptorFn rows[] = {
      &volume::accumulation_distribution,
      &volume::chaikin_money_flow,
      &volume::ease_of_movement,
      &volume::force_index,
      &volume::money_flow_index,
      &volume::negative_volume_index,
      &volume::obv,
      &volume::obv_confirmation,
      &volume::volume_price_trend,
      &volume::volume_weighted_average_price,
      &volume::vwap_breakout,
      &volume::vwap_reversion,
  };
  // The array converts to a span covering all of its rows.
  return rows;
}

}  // namespace strategies_core
