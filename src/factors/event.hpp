// Earnings-event factors.
#pragma once

#include <span>

#include "factors/utils.hpp"

namespace factors_core::event {

// (eps_actual - eps_estimated) / |eps_estimated| per report with a non-zero
// estimate, in input order, dated by the report's date.
FactorSeries earnings_surprise(std::span<const EarningsReportPoint> reports);

}  // namespace factors_core::event
