// The quality strategies' table: their definitions in table order.
#include "strategies/fundamentals/quality/family.hpp"

namespace strategies_core::fundamentals {

std::span<DescriptorAccessor* const> tables::quality() { return table_of(quality::Family{}); }

}  // namespace strategies_core::fundamentals
