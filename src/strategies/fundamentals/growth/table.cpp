// The table of the growth, income, solvency and suite strategies: their
// definitions in table order.
#include "strategies/fundamentals/growth/family.hpp"

namespace strategies_core::fundamentals {

std::span<DescriptorAccessor* const> tables::growth() { return table_of(growth::Family{}); }

}  // namespace strategies_core::fundamentals
