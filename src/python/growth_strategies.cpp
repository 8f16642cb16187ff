// Module functions of the growth, income, solvency and suite strategies,
// derived from their definitions: each reads its record list and
// configuration through the fundamental strategy path and runs its rule.
#include <span>
#include <utility>

#include "python/families.hpp"
#include "python/fundamental_io.hpp"
#include "python/module_order.hpp"
#include "strategies/fundamentals/growth/family.hpp"

namespace velmora::families {
namespace {

namespace sg = strategies_core::fundamentals::growth;
using records::FundamentalPoint;

// No configuration at all selects the four default metrics; a configuration
// without `metrics` selects none (every filing passes).
PyObject* top_quartile_strategy(Arg<"points", Records> points, Arg<"config", OptJson> config) {
  const bool given = config.has_value();
  return fundamentals::screen<FundamentalPoint, sg::TopQuartileConfig>(
      std::move(points), "points", std::move(config),
      [given](std::span<const FundamentalPoint> records, const sg::TopQuartileConfig& cfg) {
        return sg::top_quartile_strategy(records, given ? cfg : sg::TopQuartileConfig::defaults());
      });
}

}  // namespace

std::span<const Binding> growth_strategies() {
  return order::table<order::Family::growth_strategies,
                      fundamentals::Declared<sg::Family,
                                             fundamentals::HandWritten<sg::TopQuartileStrategy, &top_quartile_strategy>>>();
}

}  // namespace velmora::families
