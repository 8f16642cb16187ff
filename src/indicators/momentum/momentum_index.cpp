/*
 * Computes three momentum lines from each config's period. The momentum index is a lagged
 * difference returned as a series. The price rate of change is produced by write_roc through a
 * Lines writer: series_result collects it into new vectors, while the _into variant writes into
 * the caller's span. Qstick hands closes and opens to the shared SMA-of-differences routine.
 */
#include "indicators/momentum/momentum_index.hpp"

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::momentum {

Series momentum_index(SeriesView values, const std::optional<MomentumIndexConfig>& config) {
  const std::size_t n = values.size();
  const std::size_t p = velmora_core::setting<&MomentumIndexConfig::period>(config);
  Series out(n, velmora_core::kNaN);
  // A period of 0 returns here before p - 1 could wrap around; a series shorter than the period
  // stays all NaN.
  if (p == 0 || n < p) return out;
  // Newest minus oldest value of a window of p values: a lag of p - 1 bars.
  const std::size_t lag = p - 1;
  // With p = 3 the lag is 2, so out[2] = values[2] - values[0] and out[0..1] stay NaN.
  for (std::size_t i = lag; i < n; ++i) out[i] = values[i] - values[i - lag];
  return out;
}

namespace {

template <class Writer>
std::optional<IndicatorError> write_roc(SeriesView values, std::size_t p, Writer& out) {
  // Checked before any write, so an error leaves out untouched.
  if (p == 0) return IndicatorError{InvalidPeriod{0}};
  const std::size_t n = values.size();
  // Bars before p have no earlier value and read 0.
  if (p >= n) {
    // A period covering the whole series has no earlier value anywhere, e.g. p = 3 with n = 3
    // gives three zeros.
    out.fill(n, 0.0);
    return std::nullopt;
  }
  out.fill(p, 0.0);
  const double* v = values.data();
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    // Two bars per vector (the same operations in each lane).
    const kernels::v2d minus_one = kernels::splat(-1.0);
    const kernels::v2d hundred = kernels::splat(100.0);
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
      const std::size_t i = first + k;
      // With v[i] = 110 and v[i - p] = 100 the ratio is 1.1, giving (1.1 - 1) * 100 = 10.
      const kernels::v2d ratio = kernels::load2(v + i) / kernels::load2(v + i - p);
      kernels::store2(dst + k, (ratio + minus_one) * hundred);
    }
    // Takes the last bar when count is odd, with the same adds and multiplies as the lanes.
    for (; k < count; ++k) {
      const std::size_t i = first + k;
      dst[k] = (v[i] / v[i - p] + (-1.0)) * 100.0;
    }
  });
  return std::nullopt;
}

std::size_t roc_period(const std::optional<PriceRateOfChangeConfig>& config) {
  return velmora_core::setting<&PriceRateOfChangeConfig::period>(config);
}

}  // namespace

Result<Series> price_rate_of_change(SeriesView values, const std::optional<PriceRateOfChangeConfig>& config) {
  const std::size_t p = roc_period(config);
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { return write_roc(values, p, out); });
}

std::optional<IndicatorError> price_rate_of_change_into(SeriesView values,
                                                        const std::optional<PriceRateOfChangeConfig>& config,
                                                        std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_roc(values, roc_period(config), writer);
}

namespace {

std::size_t qstick_period(const std::optional<QstickConfig>& config) {
  return velmora_core::setting<&QstickConfig::period>(config);
}

}  // namespace

Series qstick(SeriesView opens, SeriesView closes, const std::optional<QstickConfig>& config) {
  // Closes come first so each difference is close minus open.
  return sma_of_differences(closes, opens, qstick_period(config));
}

void qstick_into(SeriesView opens, SeriesView closes, const std::optional<QstickConfig>& config,
                 std::span<double> out) {
  sma_of_differences_into(closes, opens, qstick_period(config), out);
}

}  // namespace indicators_core::momentum
