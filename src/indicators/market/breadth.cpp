#include "indicators/market/breadth.hpp"

#include <algorithm>
#include <string>

#include "core/numeric.hpp"
#include "indicators/statistics/common.hpp"

namespace indicators_core::market {

Series advance_decline_line(SeriesView advances, SeriesView declines) {
  const std::size_t n = std::min(advances.size(), declines.size());
  Series out;
  out.reserve(n);
  double line = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (advances[i] > declines[i]) {
      line = line + 1.0;
    } else if (declines[i] > advances[i]) {
      line = line + (-1.0);
    }
    out.push_back(line);
  }
  return out;
}

Result<Series> mcclellan_oscillator(SeriesView advances, SeriesView declines) {
  if (advances.empty() || declines.empty()) return Series{};
  if (advances.size() != declines.size()) {
    return computation_error("Advances and declines arrays must be equal length");
  }
  const std::size_t n = advances.size();
  if (n < kMcClellanSlow) {
    return computation_error("Advances and declines arrays must have at least 39 data points");
  }
  if (!statistics::detail::all_finite({advances, declines})) return statistics::detail::non_finite_error();

  Series net(n);
  for (std::size_t i = 0; i < n; ++i) net[i] = advances[i] - declines[i];
  const Series fast = ema_internal(net, kMcClellanFast);
  const Series slow = ema_internal(net, kMcClellanSlow);
  Series out(n, velmora_core::kNaN);
  for (std::size_t i = kMcClellanSlow - 1; i < n; ++i) out[i] = fast[i] - slow[i];
  return out;
}

}  // namespace indicators_core::market
