// The value strategies' table: their definitions in table order.
#include "strategies/fundamentals/value/family.hpp"

namespace strategies_core::fundamentals {

std::span<DescriptorAccessor* const> tables::value() { return table_of(value::Family{}); }

}  // namespace strategies_core::fundamentals
