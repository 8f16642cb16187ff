// The market-breadth indicators in registry order (registry category "market").
#pragma once

#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/market/breadth.hpp"

namespace indicators_core::market {

inline constexpr std::string_view kCategory = "market";

using Family = declare::Family<AdvanceDeclineLine, McClellanOscillator>;

}  // namespace indicators_core::market
