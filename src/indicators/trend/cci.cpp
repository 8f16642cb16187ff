#include "indicators/trend/cci.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/trend/typical_price.hpp"

namespace indicators_core::trend::cci {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The readings of L vectors of consecutive windows side by side, each lane
// the scalar loop of one window: the deviations from the window's mean summed
// from the newest bar backwards, and whether every typical price of the
// window equals the newest. The window means come in `o`, which receives the
// readings.
struct CciKernel {
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void block(const double* s, std::size_t p, double* o, double pf) {
    constexpr std::size_t W = kernels::kLanes<V>;
    using M = kernels::MaskOf<V>;
    const M magnitude_bits = ~reinterpret_cast<M>(kernels::broadcast<V>(-0.0));
    const double* newest_of_first = s + (p - 1);
    V mean[L];
    V newest[L];
    V dev[L];
    M flat[L];
#pragma GCC unroll 8
    for (std::size_t j = 0; j < L; ++j) {
      mean[j] = kernels::load<V>(o + W * j);
      newest[j] = kernels::load<V>(newest_of_first + W * j);
      dev[j] = kernels::broadcast<V>(0.0);
      flat[j] = ~M{};
    }
    for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 8
      for (std::size_t j = 0; j < L; ++j) {
        const V x = kernels::load<V>(newest_of_first + W * j - k);
        dev[j] += reinterpret_cast<V>(reinterpret_cast<M>(x - mean[j]) & magnitude_bits);
        flat[j] &= x == newest[j];
      }
    }
    const V pv = kernels::broadcast<V>(pf);
    const V scale = kernels::broadcast<V>(0.015);
    const V zero = kernels::broadcast<V>(0.0);
    const V nan = kernels::broadcast<V>(velmora_core::kNaN);
#pragma GCC unroll 8
    for (std::size_t j = 0; j < L; ++j) {
      const V md = dev[j] / pv;
      // A window of equal typical prices has no deviation; the running sum
      // of the average may still leave a rounding residue in the mean, which
      // must not turn into a full-scale reading of ±1/0.015.
      const V reading = md != zero ? (newest[j] - mean[j]) / (md * scale) : zero;
      const V r = flat[j] ? zero : reading;
      kernels::store(o + W * j, mean[j] != mean[j] ? nan : r);
    }
  }
};

#pragma GCC diagnostic pop

}  // namespace

namespace {

template <class Writer>
std::optional<IndicatorError> write_cci(SeriesView highs, SeriesView lows, SeriesView closes,
                                        const std::optional<CCIConfig>& config, Writer& out) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  const std::size_t p = velmora_core::setting<&CCIConfig::period>(config);
  if (p == 0) return detail::zero_period_error().error();
  const std::size_t n = highs.size();
  if (p > n) {
    out.fill(n, velmora_core::kNaN);
    return std::nullopt;
  }
  const Series tp = typical_price::typical_price_internal(highs, lows, closes);
  const double* t = tp.data();
  out.fill(p - 1, velmora_core::kNaN);
  // The window means (sma_internal of the typical prices) go into each
  // chunk's buffer first, where the window loop replaces them by readings.
  kernels::RunningMean running(p);
  for (std::size_t i = 0; i + 1 < p; ++i) running.add(t[i]);
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    kernels::RunningMean mean = running;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      mean.add(t[i]);
      if (i >= p) mean.remove(t[i - p]);
      dst[k] = mean.mean();
    }
    running = mean;
    kernels::run_widest<kernels::WindowLoop<CciKernel>>(t + (first + 1 - p), count, p, dst, static_cast<double>(p));
  });
  return std::nullopt;
}

}  // namespace

Result<Series> cci(SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<CCIConfig>& config) {
  return series_result(highs.size(), [&](Lines<IntoVectors>& out) { return write_cci(highs, lows, closes, config, out); });
}

std::optional<IndicatorError> cci_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                       const std::optional<CCIConfig>& config, std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_cci(highs, lows, closes, config, writer);
}

}  // namespace indicators_core::trend::cci
