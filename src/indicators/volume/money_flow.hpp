// The money-flow multiplier: where the close stands in the bar's range, from
// -1 at the low to +1 at the high.
#pragma once

#include <cmath>
#include <cstddef>

namespace indicators_core::volume {

// Ranges at or below this absolute size count as flat.
inline constexpr double kMoneyFlowRangeThreshold = 1e-10;

// ((close - low) - (high - close)) / (high - low) when |high - low| > 1e-10,
// else 0 (a NaN high or low also gives 0).
inline double money_flow_multiplier(double high, double low, double close) {
  const double range = high - low;
  if (!(std::fabs(range) > kMoneyFlowRangeThreshold)) return 0.0;
  return ((close - low) - (high - close)) / range;
}

// The money flows (multiplier times volume) of bars first .. first + count - 1
// into dst: two bars per vector, each lane money_flow_multiplier's operations
// (a flat range selecting 0 before the product).
void money_flows(const double* h, const double* l, const double* c, const double* v, std::size_t first,
                 std::size_t count, double* dst);

}  // namespace indicators_core::volume
