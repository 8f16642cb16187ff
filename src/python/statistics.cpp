// Module functions of the statistics and market-breadth indicators: every one
// is made from its declaration.
#include "indicators/market/family.hpp"
#include "indicators/statistics/family.hpp"
#include "python/declared.hpp"
#include "python/families.hpp"
#include "python/module_order.hpp"

namespace velmora::families {

std::span<const Binding> statistics() {
  return order::table<order::Family::statistics, declared::Declared<indicators_core::statistics::Family>,
                      declared::Declared<indicators_core::market::Family>>();
}

}  // namespace velmora::families
