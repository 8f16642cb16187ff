// Registration rows of the composite strategies, in module-name order.
#include "strategies/framework/tables.hpp"

namespace strategies_core {

std::span<const DescriptorFn> tables::composite() { return {}; }

std::span<const MetadataOverride> tables::composite_overrides() { return {}; }

}  // namespace strategies_core
