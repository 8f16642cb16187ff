/*
 * Looks up a catalog entry by exact name across the value, quality, growth and blended families,
 * first match winning.
 */
#include "strategies/fundamentals/catalog.hpp"

namespace strategies_core::fundamentals {

const CatalogEntry* find_catalog_entry(std::string_view name) {
  for (auto family : {catalog::value, catalog::quality, catalog::growth, catalog::blended}) {
    for (const CatalogEntry& entry : family()) {
      if (entry.name == name) return &entry;
    }
  }
  return nullptr;
}

}  // namespace strategies_core::fundamentals
