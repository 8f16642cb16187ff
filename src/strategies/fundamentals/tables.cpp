// The lookup over the family tables and the documents every descriptor
// answers.
#include <cmath>
#include <cstdint>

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
  return definition_to_json(definition_of(d.id, d.name, d.category, d.default_timeframes, d.description));
}

namespace {

// Published parameters write a whole-number default as an integer number (15,
// not 15.0): float fields accept integers, so the document still reads back
// as a valid configuration.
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

}  // namespace

namespace detail {

velmora_core::JsonValue published_document(std::span<const velmora_core::ConstFieldSlot> defaults,
                                           bool integer_params, std::optional<std::string_view> bounds) {
  velmora_core::JsonValue params = velmora_core::fields_to_json(defaults);
  if (integer_params) params = whole_numbers_as_integers(std::move(params));
  return defaults_document(std::move(params), bounds);
}

}  // namespace detail

}  // namespace strategies_core::fundamentals
