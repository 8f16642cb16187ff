#include "indicators/volatility/ulcer_index.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::ulcer_index {

Result<Series> ulcer_index(SeriesView values, std::optional<std::uint32_t> period) {
  if (values.empty()) return computation_error("Closings array cannot be empty");
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();

  const std::size_t n = values.size();
  const Series peak = rolling_max(values, p);
  Series squares(n, velmora_core::kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(peak[i]) || peak[i] == 0.0) continue;
    const double d = (values[i] - peak[i]) / peak[i] * 100.0;
    squares[i] = d * d;
  }
  Series out = sma_internal(squares, p);
  for (double& a : out) {
    // The running sum may leave a rounding residue just below 0 where the
    // exact mean is 0: read it as 0 rather than taking the root of it.
    if (!std::isnan(a)) a = std::sqrt(a < 0.0 ? 0.0 : a);
  }
  return out;
}

}  // namespace indicators_core::volatility::ulcer_index
