// Registration rows of the blended and portfolio strategies: one row per strategy, each naming
// the descriptor its definition file declares.
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core {

namespace velmoras::strategies {
fundamentals::DescriptorAccessor qarp_strategy_declaration;
fundamentals::DescriptorAccessor composite_value_momentum_strategy_declaration;
fundamentals::DescriptorAccessor velmora_value_momentum_strategy_declaration;
fundamentals::DescriptorAccessor growth_quality_strategy_declaration;
fundamentals::DescriptorAccessor value_momentum_pattern_strategy_declaration;
fundamentals::DescriptorAccessor multi_factor_value_strategy_declaration;
fundamentals::DescriptorAccessor alternative_data_strategy_declaration;
fundamentals::DescriptorAccessor event_driven_strategy_declaration;
fundamentals::DescriptorAccessor on_chain_confirmation_strategy_declaration;
}  // namespace velmoras::strategies

namespace velmoras::portfolio {
fundamentals::DescriptorAccessor multi_factor_strategy_declaration;
fundamentals::DescriptorAccessor risk_parity_strategy_declaration;
fundamentals::DescriptorAccessor dual_momentum_strategy_declaration;
}  // namespace velmoras::portfolio

std::span<fundamentals::DescriptorAccessor* const> fundamentals::tables::blended() {
  static constexpr fundamentals::DescriptorAccessor* rows[] = {
      &velmoras::strategies::qarp_strategy_declaration,
      &velmoras::strategies::composite_value_momentum_strategy_declaration,
      &velmoras::strategies::velmora_value_momentum_strategy_declaration,
      &velmoras::strategies::growth_quality_strategy_declaration,
      &velmoras::strategies::value_momentum_pattern_strategy_declaration,
      &velmoras::strategies::multi_factor_value_strategy_declaration,
      &velmoras::strategies::alternative_data_strategy_declaration,
      &velmoras::strategies::event_driven_strategy_declaration,
      &velmoras::strategies::on_chain_confirmation_strategy_declaration,
      &velmoras::portfolio::multi_factor_strategy_declaration,
      &velmoras::portfolio::risk_parity_strategy_declaration,
      &velmoras::portfolio::dual_momentum_strategy_declaration,
  };
  return rows;
}

}  // namespace strategies_core
