// The registration table of the technical strategies: buy_and_hold, then
// the categories composite, momentum, patterns, statistics, trend, volatility
// and volume, each listing its strategies in module-name order in its own
// table.cpp. A new strategy is one definition file (its descriptor, with
// the series it reads) plus its prototype and row there.
#include <vector>

#include "strategies/framework/registry.hpp"
#include "strategies/framework/tables.hpp"

namespace strategies_core {

const StrategyDescriptor& buy_and_hold();

std::span<const StrategyDescriptor* const> registered_strategies() {
  static const auto* table = [] {
    auto* out = new std::vector<const StrategyDescriptor*>{&buy_and_hold()};
    for (auto category : {tables::composite, tables::momentum, tables::patterns, tables::statistics, tables::trend,
                          tables::volatility, tables::volume}) {
      for (DescriptorFn describe : category()) out->push_back(&describe());
    }
    return out;
  }();
  return *table;
}

}  // namespace strategies_core
