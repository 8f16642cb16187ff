// Catalog entries of the value strategies.
#include "strategies/fundamentals/catalog.hpp"

namespace strategies_core::fundamentals {

std::span<const CatalogEntry> catalog::value() { return {}; }

}  // namespace strategies_core::fundamentals
