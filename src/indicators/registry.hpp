// The indicator catalogue: one descriptor per indicator id, in registration
// order. Listings walk the table from its end, so the most recently
// registered descriptor comes first. The params schema texts are made once,
// on first use, from the field table of each indicator's configuration record
// or the parameter table of its module function.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace indicators_core::registry {

struct IndicatorDescriptor {
  std::string_view id;
  std::string_view name;
  std::string_view category;
  std::string_view description;
  std::string_view params_schema;  // compact JSON Schema text made from the row's table, or empty
  std::string_view kind = "indicator";
};

// All descriptors in registration order (position 1 first).
std::span<const IndicatorDescriptor> indicator_table();

// All descriptors, most recently registered first.
std::vector<const IndicatorDescriptor*> get_indicator_descriptors();

}  // namespace indicators_core::registry
