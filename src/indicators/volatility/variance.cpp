#include "indicators/volatility/variance.hpp"

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::variance {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// Sums of x and x^2 over L vectors of consecutive windows side by side (each
// lane the scalar loop of one window, oldest value first), then
// E[x^2] - E[x]^2.
struct VarianceKernel {
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void block(const double* s, std::size_t p, double* o, double pd) {
    constexpr std::size_t W = kernels::kLanes<V>;
    V s1[L];
    V s2[L];
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) s1[j] = s2[j] = kernels::broadcast<V>(0.0);
    for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) {
        const V x = kernels::load<V>(s + k + W * j);
        s1[j] += x;
        s2[j] += x * x;
      }
    }
    const V pv = kernels::broadcast<V>(pd);
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      const V mean = s1[j] / pv;
      kernels::store(o + W * j, s2[j] / pv - mean * mean);
    }
  }
};

#pragma GCC diagnostic pop

}  // namespace

namespace {

template <class Writer>
std::optional<IndicatorError> write_variance(SeriesView values, const std::optional<VarianceConfig>& config,
                                             Writer& out) {
  const std::uint32_t period =
      config ? config->period.value_or(VarianceConfig::default_period) : VarianceConfig::default_period;
  if (period == 0) return IndicatorError{InvalidPeriod{0}};
  const std::size_t n = values.size();
  const std::size_t p = period;
  if (p > n) {
    if (!all_finite_values(values)) return IndicatorError{Computation{std::string(kNonFiniteText)}};
    out.fill(n, velmora_core::kNaN);
    return std::nullopt;
  }
  const double* v = values.data();
  const bool finite = write_checked_windows(values, p, out, [&](std::size_t first, std::size_t count, double* dst) {
    kernels::run_widest<kernels::WindowLoop<VarianceKernel>>(v + (first + 1 - p), count, p, dst,
                                                             static_cast<double>(p));
  });
  if (!finite) return IndicatorError{Computation{std::string(kNonFiniteText)}};
  return std::nullopt;
}

}  // namespace

Result<Series> variance(SeriesView values, const std::optional<VarianceConfig>& config) {
  return series_result(values.size(), [&](Lines<Grown>& out) { return write_variance(values, config, out); });
}

std::optional<IndicatorError> variance_into(SeriesView values, const std::optional<VarianceConfig>& config,
                                            std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_variance(values, config, writer);
}

}  // namespace indicators_core::volatility::variance
