// Module functions of the quality strategies, derived from their definitions:
// each reads its record list and configuration through the fundamental
// strategy path and runs its rule.
#include <span>

#include "python/families.hpp"
#include "python/fundamental_io.hpp"
#include "python/module_order.hpp"
#include "strategies/fundamentals/quality/family.hpp"

namespace velmora::families {

std::span<const Binding> quality_strategies() {
  return order::table<order::Family::quality_strategies,
                      fundamentals::Declared<strategies_core::fundamentals::quality::Family>>();
}

}  // namespace velmora::families
