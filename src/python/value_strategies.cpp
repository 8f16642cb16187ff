// Module functions of the value strategies, derived from their definitions:
// each reads its record lists and configuration through the fundamental
// strategy path and runs its rule.
#include <span>

#include "python/families.hpp"
#include "python/fundamental_io.hpp"
#include "python/module_order.hpp"
#include "strategies/fundamentals/value/family.hpp"

namespace velmora::families {

std::span<const Binding> value_strategies() {
  return order::table<order::Family::value_strategies,
                      fundamentals::Declared<strategies_core::fundamentals::value::Family>>();
}

}  // namespace velmora::families
