// The metadata and defaults builders of the fundamental, blended and
// portfolio strategies, listed by each strategy family under the strategy's
// Python function name.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "core/json.hpp"
#include "core/numeric.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/registry.hpp"

namespace strategies_core::fundamentals {

using DocumentBuilder = velmora_core::JsonValue (*)();

struct CatalogEntry {
  std::string_view name;     // the strategy's Python function name
  DocumentBuilder metadata;  // {"id", "name", "category", "default_timeframes", "description"}
  DocumentBuilder defaults;  // {"params", "optimization_bounds"}; nullptr when it borrows another's
};

namespace catalog {
std::span<const CatalogEntry> value();    // value strategies
std::span<const CatalogEntry> quality();  // quality strategies
std::span<const CatalogEntry> growth();   // growth, income, solvency and suite strategies
std::span<const CatalogEntry> blended();  // blended and portfolio strategies
}  // namespace catalog

// The entry of a strategy by exact name, searched in every family; nullptr
// when no family lists it.
const CatalogEntry* find_catalog_entry(std::string_view name);

// ---------------------------------------------------------------------------
// Document builders shared by the families.

// {"id", "name", "category": "fundamental", "default_timeframes",
// "description"}.
inline velmora_core::JsonValue fundamental_metadata(std::string_view id, std::string_view name,
                                                    std::initializer_list<std::string_view> timeframes,
                                                    std::string_view description) {
  StrategyDefinition d{std::string(id), std::string(name), "fundamental", {}, std::string(description)};
  for (std::string_view t : timeframes) d.default_timeframes.emplace_back(t);
  return definition_to_json(d);
}

// Published parameters write a whole-number default as an integer number (15,
// not 15.0): float fields accept integers, so the document still reads back
// as a valid configuration.
inline velmora_core::JsonValue published_params(velmora_core::JsonValue params) {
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

// {"optimization_bounds": the stored bounds text (or []), "params": the
// published defaults of record C}.
template <velmora_core::ConfigRecord C>
velmora_core::JsonValue record_defaults_document(std::optional<std::string_view> bounds = std::nullopt) {
  return defaults_document(published_params(velmora_core::config_to_json(C::defaults())), bounds);
}

}  // namespace strategies_core::fundamentals
