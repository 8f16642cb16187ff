#include "indicators/volatility/dev.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::dev {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The mean absolute deviation of L vectors of consecutive windows side by
// side, each lane the scalar loop of one window: the window's sum, oldest
// value first, over p gives the mean; the absolute deviations from it,
// oldest first, over p give the reading.
struct DeviationKernel {
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void block(const double* s, std::size_t p, double* o, double pd) {
    constexpr std::size_t W = kernels::kLanes<V>;
    using M = kernels::MaskOf<V>;
    const M magnitude_bits = ~reinterpret_cast<M>(kernels::broadcast<V>(-0.0));
    const V pv = kernels::broadcast<V>(pd);
    V mean[L];
    V dev[L];
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) mean[j] = dev[j] = kernels::broadcast<V>(0.0);
    for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) mean[j] += kernels::load<V>(s + k + W * j);
    }
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) mean[j] = mean[j] / pv;
    for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) {
        const V d = kernels::load<V>(s + k + W * j) - mean[j];
        dev[j] += reinterpret_cast<V>(reinterpret_cast<M>(d) & magnitude_bits);
      }
    }
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) kernels::store(o + W * j, dev[j] / pv);
  }
};

#pragma GCC diagnostic pop

}  // namespace

Result<Series> dev(SeriesView values, const std::optional<MeanAbsoluteDeviationConfig>& config) {
  const std::uint32_t period = velmora_core::setting<&MeanAbsoluteDeviationConfig::period>(config);
  if (period == 0) return detail::zero_period_error();
  const std::size_t n = values.size();
  const std::size_t p = period;
  if (p > n) return Series(n, velmora_core::kNaN);
  const double* v = values.data();
  Series out = reserved_series(n);
  out.insert(out.end(), p - 1, velmora_core::kNaN);
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* dst) {
        kernels::run_widest<kernels::WindowLoop<DeviationKernel>>(v + (first + 1 - p), count, p, dst,
                                                                  static_cast<double>(p));
      },
      out);
  return out;
}

}  // namespace indicators_core::volatility::dev
