#include "indicators/momentum/rsi.hpp"

#include "core/numeric.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

Series rsi(SeriesView values, const std::optional<RSIConfig>& config) {
  const std::size_t n = values.size();
  const std::size_t p = detail::period_or(config ? config->period : std::nullopt, kRsiDefaultPeriod);
  Series out(n, velmora_core::kNaN);
  if (p < 2 || n <= p) return out;

  // A NaN change (NaN on either side) is neither gain nor loss.
  Series gain(n, 0.0);
  Series loss(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) {
    const double d = values[i] - values[i - 1];
    if (d > 0.0) gain[i] = d;
    if (d < 0.0) loss[i] = -d;
  }

  const double pf = static_cast<double>(p);
  double g = 0.0;
  double l = 0.0;
  for (std::size_t i = 1; i <= p; ++i) g += gain[i];
  for (std::size_t i = 1; i <= p; ++i) l += loss[i];
  g /= pf;
  l /= pf;

  // The first value stands at p - 1: the smoothing step already applies there,
  // so the change at p - 1 counts twice.
  const double h = 1.0 / pf;
  const double c = 1.0 - h;
  for (std::size_t i = p - 1; i < n; ++i) {
    g = g * c + gain[i] * h;
    l = l * c + loss[i] * h;
    out[i] = l == 0.0 ? kRsiNoLoss : 100.0 - 100.0 / (g / l + 1.0);
  }
  return out;
}

}  // namespace indicators_core::momentum
