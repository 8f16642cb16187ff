// Catalog entries of the quality strategies.
#include "strategies/fundamentals/catalog.hpp"

namespace strategies_core::fundamentals {

std::span<const CatalogEntry> catalog::quality() { return {}; }

}  // namespace strategies_core::fundamentals
