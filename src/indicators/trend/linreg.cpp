#include "indicators/trend/linreg.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::linreg {

Result<Series> linreg(SeriesView values, const std::optional<LinRegConfig>& config) {
  const LinRegConfig cfg = config.value_or(LinRegConfig{});
  const std::size_t p = cfg.period.value_or(LinRegConfig::default_period);
  const std::uint32_t offset = cfg.offset.value_or(LinRegConfig::default_offset);
  if (p == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();
  const std::size_t n = values.size();
  Series out(n, velmora_core::kNaN);
  if (n < p) return out;

  const double pf = static_cast<double>(p);
  // Signed reading position: p − 1 − offset may lie before x = 0.
  const double at = static_cast<double>(static_cast<std::int64_t>(p) - 1 - static_cast<std::int64_t>(offset));
  for (std::size_t i = p - 1; i < n; ++i) {
    const std::size_t start = i + 1 - p;
    double sx = 0.0;
    double sy = 0.0;
    double sxy = 0.0;
    double sxx = 0.0;
    for (std::size_t k = 0; k < p; ++k) {
      const double x = static_cast<double>(p - 1 - k);
      const double y = values[start + k];
      sx += x;
      sy += y;
      sxy += y * x;
      sxx += x * x;
    }
    const double den = sxx * pf - sx * sx;
    if (std::fabs(den) > 1e-10) {
      const double slope = (sxy * pf - sy * sx) / den;
      const double intercept = (sy - sx * slope) / pf;
      out[i] = intercept + slope * at;
    }
  }
  return out;
}

}  // namespace indicators_core::trend::linreg
