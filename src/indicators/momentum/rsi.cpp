#include "indicators/momentum/rsi.hpp"

#include "core/numeric.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

namespace {

// A NaN change (NaN on either side) is neither gain nor loss.
inline double gain_at(const double* v, std::size_t i) {
  const double d = v[i] - v[i - 1];
  return d > 0.0 ? d : 0.0;
}

inline double loss_at(const double* v, std::size_t i) {
  const double d = v[i] - v[i - 1];
  return d < 0.0 ? -d : 0.0;
}

}  // namespace

Series rsi(SeriesView values, const std::optional<RSIConfig>& config) {
  const std::size_t n = values.size();
  const std::size_t p = detail::period_or(config ? config->period : std::nullopt, kRsiDefaultPeriod);
  Series out = make_series(n, velmora_core::kNaN);
  if (p < 2 || n <= p) return out;
  const double* v = values.data();
  double* o = out.data();

  const double pf = static_cast<double>(p);
  double g = 0.0;
  double l = 0.0;
  for (std::size_t i = 1; i <= p; ++i) g += gain_at(v, i);
  for (std::size_t i = 1; i <= p; ++i) l += loss_at(v, i);
  g /= pf;
  l /= pf;

  // The first value stands at p - 1: the smoothing step already applies there,
  // so the change at p - 1 counts twice.
  const double h = 1.0 / pf;
  const double c = 1.0 - h;
  for (std::size_t i = p - 1; i < n; ++i) {
    g = g * c + gain_at(v, i) * h;
    l = l * c + loss_at(v, i) * h;
    o[i] = l == 0.0 ? kRsiNoLoss : 100.0 - 100.0 / (g / l + 1.0);
  }
  return out;
}

}  // namespace indicators_core::momentum
