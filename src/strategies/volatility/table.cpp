// Registration rows of the volatility strategies, in module-name order.
#include "strategies/framework/tables.hpp"

namespace strategies_core {

std::span<const DescriptorFn> tables::volatility() { return {}; }

}  // namespace strategies_core
