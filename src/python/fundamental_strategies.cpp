// Metadata and defaults documents of the fundamental, blended and portfolio
// strategies, looked up by the strategy's Python function name in the
// strategy families' tables.
#include <span>
#include <string>

#include "python/families.hpp"
#include "python/module_order.hpp"
#include "strategies/fundamentals/descriptor.hpp"

namespace velmora::families {
namespace {

namespace sf = strategies_core::fundamentals;

PyObject* unknown(const std::string& name) { return convert::err("Unknown strategy: " + name); }

PyObject* strategy_metadata(Arg<"name", Text> name) {
  const sf::FundamentalDescriptor* d = sf::find_descriptor(name);
  return d ? convert::json_to_py(sf::metadata_document(*d)) : unknown(name);
}

PyObject* strategy_defaults(Arg<"name", Text> name) {
  const sf::FundamentalDescriptor* d = sf::find_descriptor(name);
  return d ? convert::json_to_py(d->defaults()) : unknown(name);
}

}  // namespace

std::span<const Binding> fundamental_strategies() {
  return order::table<order::Family::fundamental_strategies,
      order::Row<"strategy_metadata(name)", &strategy_metadata>,
      order::Row<"strategy_defaults(name)", &strategy_defaults>>();
}

}  // namespace velmora::families
