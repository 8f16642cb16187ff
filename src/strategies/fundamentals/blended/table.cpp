// Registration rows of the blended and portfolio strategies: one row per strategy, each naming
// the descriptor its definition file declares.
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core {

namespace velmoras::strategies::declared {
fundamentals::DescriptorAccessor qarp_strategy;
fundamentals::DescriptorAccessor composite_value_momentum_strategy;
fundamentals::DescriptorAccessor velmora_value_momentum_strategy;
fundamentals::DescriptorAccessor growth_quality_strategy;
fundamentals::DescriptorAccessor value_momentum_pattern_strategy;
fundamentals::DescriptorAccessor multi_factor_value_strategy;
fundamentals::DescriptorAccessor alternative_data_strategy;
fundamentals::DescriptorAccessor event_driven_strategy;
fundamentals::DescriptorAccessor on_chain_confirmation_strategy;
}  // namespace velmoras::strategies::declared

namespace velmoras::portfolio::declared {
fundamentals::DescriptorAccessor multi_factor_strategy;
fundamentals::DescriptorAccessor risk_parity_strategy;
fundamentals::DescriptorAccessor dual_momentum_strategy;
}  // namespace velmoras::portfolio::declared

std::span<fundamentals::DescriptorAccessor* const> fundamentals::tables::blended() {
  static constexpr fundamentals::DescriptorAccessor* rows[] = {
      &velmoras::strategies::declared::qarp_strategy,
      &velmoras::strategies::declared::composite_value_momentum_strategy,
      &velmoras::strategies::declared::velmora_value_momentum_strategy,
      &velmoras::strategies::declared::growth_quality_strategy,
      &velmoras::strategies::declared::value_momentum_pattern_strategy,
      &velmoras::strategies::declared::multi_factor_value_strategy,
      &velmoras::strategies::declared::alternative_data_strategy,
      &velmoras::strategies::declared::event_driven_strategy,
      &velmoras::strategies::declared::on_chain_confirmation_strategy,
      &velmoras::portfolio::declared::multi_factor_strategy,
      &velmoras::portfolio::declared::risk_parity_strategy,
      &velmoras::portfolio::declared::dual_momentum_strategy,
  };
  return rows;
}

}  // namespace strategies_core
