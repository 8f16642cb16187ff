// Registration rows of the patterns strategies, in module-name order.
#include "strategies/framework/tables.hpp"

namespace strategies_core {

namespace patterns {
// Each accessor is defined in the file of its own strategy; only the declarations are needed here
// to take their addresses.
const StrategyDescriptor& break_of_structure();
const StrategyDescriptor& broadening();
const StrategyDescriptor& bump_and_run();
const StrategyDescriptor& candlestick();
const StrategyDescriptor& channels();
const StrategyDescriptor& cup_and_handle();
const StrategyDescriptor& diamond();
const StrategyDescriptor& double_top_bottom();
const StrategyDescriptor& elliott_wave();
const StrategyDescriptor& flags_pennants();
const StrategyDescriptor& head_and_shoulders();
const StrategyDescriptor& island_reversal();
const StrategyDescriptor& power_of_three();
const StrategyDescriptor& rectangle();
const StrategyDescriptor& rounding();
const StrategyDescriptor& triangle();
const StrategyDescriptor& triple_top_bottom();
const StrategyDescriptor& wedge();
}  // namespace patterns

std::span<const DescriptorFn> tables::patterns() {
  // There are eighteen function pointers in alphabetical order, matching the declarations; each
  // descriptor is built inside its own accessor, not when this table is read.
  static constexpr DescriptorFn rows[] = {
      &patterns::break_of_structure, &patterns::broadening,         &patterns::bump_and_run,
      &patterns::candlestick,        &patterns::channels,           &patterns::cup_and_handle,
      &patterns::diamond,            &patterns::double_top_bottom,  &patterns::elliott_wave,
      &patterns::flags_pennants,     &patterns::head_and_shoulders, &patterns::island_reversal,
      &patterns::power_of_three,     &patterns::rectangle,          &patterns::rounding,
      &patterns::triangle,           &patterns::triple_top_bottom,  &patterns::wedge,
  };
  // The span refers to a static array, so it stays valid after return and every call yields the
  // same eighteen rows.
  return rows;
}

}  // namespace strategies_core
