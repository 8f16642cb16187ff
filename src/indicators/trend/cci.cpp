#include "indicators/trend/cci.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/trend/typical_price.hpp"

namespace indicators_core::trend::cci {

Result<Series> cci(SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<CCIConfig>& config) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::size_t p = config ? config->period.value_or(CCIConfig::default_period) : CCIConfig::default_period;
  if (p == 0) return detail::zero_period_error();
  const std::size_t n = highs.size();
  const Series tp = typical_price::typical_price_internal(highs, lows, closes);
  const Series mean = sma_internal(tp, p);
  Series out(n, velmora_core::kNaN);
  const double pf = static_cast<double>(p);
  for (std::size_t i = p - 1; i < n; ++i) {
    const double m = mean[i];
    if (std::isnan(m)) continue;
    // Mean deviation around this window's mean, summed from bar i backwards.
    double dev = 0.0;
    bool flat = true;
    for (std::size_t j = 0; j < p; ++j) {
      dev += std::fabs(tp[i - j] - m);
      flat = flat && tp[i - j] == tp[i];
    }
    const double md = dev / pf;
    // A window of equal typical prices has no deviation; the running sum of
    // the average may still leave a rounding residue in m, which must not
    // turn into a full-scale reading of ±1/0.015.
    if (flat) {
      out[i] = 0.0;
      continue;
    }
    out[i] = md != 0.0 ? (tp[i] - m) / (md * 0.015) : 0.0;
  }
  return out;
}

}  // namespace indicators_core::trend::cci
