// Registration rows of the volume strategies, in module-name order.
#include "strategies/framework/tables.hpp"

namespace strategies_core {

std::span<const DescriptorFn> tables::volume() { return {}; }

}  // namespace strategies_core
