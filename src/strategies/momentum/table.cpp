// Registration rows of the momentum strategies, in module-name order.
#include "strategies/framework/tables.hpp"

namespace strategies_core {

namespace momentum {
// Each strategy file defines one of these, returning a reference to a static descriptor built by
// describe.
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

std::span<const DescriptorFn> tables::momentum() {
  // Function pointers are stored rather than descriptors, so a descriptor is built only when its
  // function is first called.
  static constexpr DescriptorFn rows[] = {
      &momentum::awesome_oscillator, &momentum::cci, &momentum::ichimoku, &momentum::kst,
      &momentum::momentum,           &momentum::roc, &momentum::rsi,      &momentum::rsi2,
      &momentum::stochastic,         &momentum::ultimate_oscillator,      &momentum::williams_r,
  };
  // The array has static storage, so the returned span stays valid after return.
  return rows;
}

}  // namespace strategies_core
