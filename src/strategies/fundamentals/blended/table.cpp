// The table of the blended and portfolio strategies: their definitions in
// table order.
#include "strategies/fundamentals/blended/family.hpp"

namespace strategies_core::fundamentals {

std::span<DescriptorAccessor* const> tables::blended() { return table_of(velmoras::strategies::Family{}); }

}  // namespace strategies_core::fundamentals
