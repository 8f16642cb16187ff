// The metadata and defaults builders of the fundamental, blended and
// portfolio strategies, listed by each strategy family under the strategy's
// Python function name.
#pragma once

#include <span>
#include <string_view>

#include "core/json.hpp"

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

}  // namespace strategies_core::fundamentals
