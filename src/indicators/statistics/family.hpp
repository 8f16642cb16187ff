// The statistics indicators in registry order (registry category "shared").
#pragma once

#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/statistics/statistics.hpp"

namespace indicators_core::statistics {

inline constexpr std::string_view kCategory = "shared";

using Family = declare::Family<Cointegration, Correlation, PercentRank, PercentileLinearInterpolation,
                               PercentileNearestRank, ValueWhen>;

}  // namespace indicators_core::statistics
