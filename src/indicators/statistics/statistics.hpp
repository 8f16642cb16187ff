// The statistics indicators in one include.
#pragma once

#include "indicators/statistics/cointegration.hpp"
#include "indicators/statistics/correlation.hpp"
#include "indicators/statistics/percent_rank.hpp"
#include "indicators/statistics/percentile.hpp"
#include "indicators/statistics/value_when.hpp"

namespace indicators_core::statistics {

// The statistics indicators in registry order (registry category "shared").
inline constexpr std::string_view kCategory = "shared";

using Family = declare::Family<Cointegration, Correlation, PercentRank, PercentileLinearInterpolation,
                               PercentileNearestRank, ValueWhen>;

}  // namespace indicators_core::statistics
