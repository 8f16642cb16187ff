// Registration rows of the patterns strategies, in module-name order.
#include "strategies/framework/tables.hpp"

namespace strategies_core {

std::span<const DescriptorFn> tables::patterns() { return {}; }

}  // namespace strategies_core
