// The lookup over the family tables and the documents every descriptor
// answers.
#include <cmath>
#include <cstdint>
#include <string>

#include "core/numeric.hpp"
#include "strategies/framework/registry.hpp"
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::fundamentals {

const FundamentalDescriptor* find_descriptor(std::string_view function) {
  for (auto family : {tables::value, tables::quality, tables::growth, tables::blended}) {
    for (DescriptorAccessor* row : family()) {
      const FundamentalDescriptor& d = row();
      if (d.function == function) return &d;
    }
  }
  return nullptr;
}

velmora_core::JsonValue metadata_document(const FundamentalDescriptor& d) {
  StrategyDefinition definition{std::string(d.id), std::string(d.name), std::string(d.category), {},
                                std::string(d.description)};
  for (std::string_view t : d.default_timeframes) definition.default_timeframes.emplace_back(t);
  return definition_to_json(definition);
}

velmora_core::JsonValue whole_numbers_as_integers(velmora_core::JsonValue params) {
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  for (auto& [key, v] : params.as_object()) {
    if (!v.is_float()) continue;
    const double x = v.as_f64();
    if (std::trunc(x) == x && std::fabs(x) < kExactIntegers) {
      v = velmora_core::JsonValue(velmora_core::saturating_cast<std::int64_t>(x));
    }
  }
  return params;
}

}  // namespace strategies_core::fundamentals
