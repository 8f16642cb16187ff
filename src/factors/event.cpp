/*
 * Gives one surprise point per earnings report, in input order; a report whose estimate equals
 * zero is skipped before any division.
 */
#include "factors/event.hpp"

namespace factors_core::event {

FactorSeries earnings_surprise(std::span<const EarningsReportPoint> reports) {
  FactorSeries out;
  for (const EarningsReportPoint& r : reports) {
    if (r.eps_estimated == 0.0) continue;
    out.push_back(FactorPoint{r.symbol, r.date, utils::relative_change(r.eps_actual, r.eps_estimated)});
  }
  return out;
}

}  // namespace factors_core::event
