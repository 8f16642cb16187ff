#include "indicators/volatility/bollinger_bands_width.hpp"

#include <algorithm>
#include <cmath>

#include "core/numeric.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::bollinger_bands_width {

Result<BBWResult> bbw(BBResult bb, std::optional<std::uint32_t> period) {
  if (bb.upper.empty()) return computation_error("Bollinger bands result cannot be empty");
  const std::size_t n = bb.upper.size();
  if (bb.middle.size() != n || bb.lower.size() != n) {
    return computation_error("Bollinger bands arrays must have the same length");
  }
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return detail::zero_period_error();

  BBWResult out;
  out.width.assign(n, velmora_core::kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    const double u = bb.upper[i], m = bb.middle[i], l = bb.lower[i];
    if (std::isnan(u) || std::isnan(m) || std::isnan(l)) continue;
    out.width[i] = m != 0.0 ? (u - l) / m : 0.0;
  }
  // Bands straight from the Bollinger computation start with NaN during its
  // warm-up: the average starts at the first defined width, so that warm-up
  // does not poison it. A NaN after that point still does.
  std::size_t start = 0;
  while (start < n && std::isnan(out.width[start])) ++start;
  out.width_ema.assign(n, velmora_core::kNaN);
  const Series tail = ema_internal(SeriesView(out.width).subspan(start), p);
  std::copy(tail.begin(), tail.end(), out.width_ema.begin() + static_cast<std::ptrdiff_t>(start));
  return out;
}

}  // namespace indicators_core::volatility::bollinger_bands_width
