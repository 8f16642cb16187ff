// The registration lists of the technical strategy categories, concatenated
// in registration order by strategy_table.cpp.
#pragma once

#include <span>

#include "strategies/framework/registry.hpp"

namespace strategies_core::tables {

// buy_and_hold comes first, then each category in this order.
std::span<const DescriptorFn> composite();
std::span<const DescriptorFn> momentum();
std::span<const DescriptorFn> patterns();
std::span<const DescriptorFn> statistics();
std::span<const DescriptorFn> trend();
std::span<const DescriptorFn> volatility();
std::span<const DescriptorFn> volume();

}  // namespace strategies_core::tables
