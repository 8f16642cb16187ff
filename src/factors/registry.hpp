// The factor catalogue: one descriptor per factor function, in registration
// order. Listings walk the table from its end, so the most recently
// registered descriptor comes first.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace factors_core::registry {

struct FactorDescriptor {
  std::string_view id;  // the factor's Python function name
  std::string_view name;
  std::string_view category;
  std::string_view description;
  std::string_view params_schema;  // compact JSON Schema text, or empty
  std::string_view kind;           // always "factor"
  bool needs_prices = false;       // the function takes a `prices` argument
};

// All descriptors in registration order (position 1 first).
std::span<const FactorDescriptor> factor_table();

// All descriptors, most recently registered first.
std::vector<const FactorDescriptor*> get_factor_descriptors();

}  // namespace factors_core::registry
