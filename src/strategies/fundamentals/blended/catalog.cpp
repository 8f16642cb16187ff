// Catalog entries of the blended strategies.
#include "strategies/fundamentals/catalog.hpp"

namespace strategies_core::fundamentals {

std::span<const CatalogEntry> catalog::blended() { return {}; }

}  // namespace strategies_core::fundamentals
