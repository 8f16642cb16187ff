// Registration rows of the trend strategies, in module-name order.
#include "strategies/framework/tables.hpp"

namespace strategies_core {

std::span<const DescriptorFn> tables::trend() { return {}; }

}  // namespace strategies_core
