// Catalog entries of the growth strategies.
#include "strategies/fundamentals/catalog.hpp"

namespace strategies_core::fundamentals {

std::span<const CatalogEntry> catalog::growth() { return {}; }

}  // namespace strategies_core::fundamentals
