#include "indicators/trend/chande_forecast_oscillator.hpp"

#include <cmath>

#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::chande_forecast_oscillator {

Result<Series> chande_forecast_oscillator(SeriesView values) {
  if (values.empty()) return computation_error("Array cannot be empty");
  if (!detail::all_finite({values})) return detail::non_finite_error();
  const std::size_t n = values.size();
  const double nf = static_cast<double>(n);
  double sx = 0.0;
  double sy = 0.0;
  double sxy = 0.0;
  double sxx = 0.0;
  kernels::EqualRun level;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i);
    sx += x;
    sy += values[i];
    sxy += x * values[i];
    sxx += x * x;
    level.see(values[i]);
  }
  const double den = nf * sxx - sx * sx;
  // Equal values are fitted by the level line through them, which forecasts
  // each value exactly (the sums' rounding would tilt it); a single value
  // (den 0) likewise.
  const bool flat = !(std::fabs(den) > 1e-10) || level.covers(n);
  double slope = 0.0;
  double intercept = 0.0;
  if (!flat) {
    slope = (sxy * nf - sx * sy) / den;
    intercept = (sy - sx * slope) / nf;
  }
  Series out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double forecast = flat ? values[i] : static_cast<double>(i) * slope + intercept;
    out[i] = values[i] != 0.0 ? (values[i] - forecast) / values[i] * 100.0 : 0.0;
  }
  return out;
}

}  // namespace indicators_core::trend::chande_forecast_oscillator
