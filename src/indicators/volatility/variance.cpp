#include "indicators/volatility/variance.hpp"

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::variance {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The sums of x and x^2 over each window, then E[x^2] - E[x]^2.
struct VarianceShape {
  double pd;
  static double weight(std::size_t) { return 0.0; }
  static constexpr double kWeightStep = 0.0;
  template <class V>
  [[gnu::always_inline]] static void add_term(const V& x, const V&, V& squares) {
    squares += x * x;
  }
  template <class V>
  [[gnu::always_inline]] void reading(const V& sum, const V& squares, V& out) const {
    const V pv = kernels::broadcast<V>(pd);
    const V mean = sum / pv;
    out = squares / pv - mean * mean;
  }
};

#pragma GCC diagnostic pop

}  // namespace

namespace {

template <class Writer>
std::optional<IndicatorError> write_variance(SeriesView values, const std::optional<VarianceConfig>& config,
                                             Writer& out) {
  const std::uint32_t period = velmora_core::setting<&VarianceConfig::period>(config);
  if (period == 0) return IndicatorError{InvalidPeriod{0}};
  const std::size_t n = values.size();
  const std::size_t p = period;
  if (p > n) {
    if (!all_finite_values(values)) return non_finite_error().error();
    out.fill(n, velmora_core::kNaN);
    return std::nullopt;
  }
  const double* v = values.data();
  // A NaN or an infinity gives the variance of its own bar NaN (inf - inf).
  // A window of one number has variance 0, where the mean of squares less
  // the squared mean leaves the rounding of both.
  kernels::LevelWindows level(v, p);
  return write_checked_windows(values, p, out, [&](std::size_t first, std::size_t count, double* dst) {
    const bool finite = kernels::windows_finite<kernels::PairSums<VarianceShape>>(
        v + (first + 1 - p), count, p, dst, VarianceShape{static_cast<double>(p)});
    level.settle(first, count, dst, [](double) { return 0.0; });
    return finite;
  });
}

}  // namespace

Result<Series> variance(SeriesView values, const std::optional<VarianceConfig>& config) {
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { return write_variance(values, config, out); });
}

std::optional<IndicatorError> variance_into(SeriesView values, const std::optional<VarianceConfig>& config,
                                            std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_variance(values, config, writer);
}

}  // namespace indicators_core::volatility::variance
