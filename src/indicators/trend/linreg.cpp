#include "indicators/trend/linreg.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::linreg {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The sums of y and y * x over each window (x runs p - 1 .. 0 from the
// oldest value), then the least-squares line read at `at`. The constants of
// every window's fit: the sums of x and x^2 (the same for every window), the
// denominator and the reading position.
struct Fit {
  std::size_t p;
  double pf;
  double sx;
  double den;
  double at;

  double weight(std::size_t k) const { return static_cast<double>(p - 1 - k); }
  static constexpr double kWeightStep = -1.0;
  template <class V>
  [[gnu::always_inline]] static void add_term(const V& y, const V& x, V& sxy) {
    sxy += y * x;
  }
  template <class V>
  [[gnu::always_inline]] void reading(const V& sy, const V& sxy, V& out) const {
    const V pfv = kernels::broadcast<V>(pf);
    const V sxv = kernels::broadcast<V>(sx);
    const V slope = (sxy * pfv - sy * sxv) / kernels::broadcast<V>(den);
    const V intercept = (sy - sxv * slope) / pfv;
    out = intercept + slope * kernels::broadcast<V>(at);
  }
};

#pragma GCC diagnostic pop

}  // namespace

namespace {

template <class Writer>
std::optional<IndicatorError> write_linreg(SeriesView values, const std::optional<LinRegConfig>& config,
                                           Writer& out) {
    const std::size_t p = velmora_core::setting<&LinRegConfig::period>(config);
  const std::uint32_t offset = velmora_core::setting<&LinRegConfig::offset>(config);
  if (p == 0) return IndicatorError{InvalidPeriod{0}};
  const std::size_t n = values.size();

  Fit fit;
  fit.p = p;
  fit.pf = static_cast<double>(p);
  // Signed reading position: p − 1 − offset may lie before x = 0.
  fit.at = static_cast<double>(static_cast<std::int64_t>(p) - 1 - static_cast<std::int64_t>(offset));
  // The sums of x and x^2 are the same for every window: summed once, in the
  // order every window would sum them.
  fit.sx = 0.0;
  double sxx = 0.0;
  const bool degenerate = [&] {
    if (n < p) return true;
    for (std::size_t k = 0; k < p; ++k) {
      const double x = static_cast<double>(p - 1 - k);
      fit.sx += x;
      sxx += x * x;
    }
    fit.den = sxx * fit.pf - fit.sx * fit.sx;
    return !(std::fabs(fit.den) > 1e-10);
  }();
  if (degenerate) {
    // Too short, or no fit: NaN throughout, once the values pass the check.
    if (!all_finite_values(values)) return non_finite_error().error();
    out.fill(n, velmora_core::kNaN);
    return std::nullopt;
  }
  const double* v = values.data();
  // A NaN or an infinity gives the fit of its own bar NaN (the window's sum
  // of x is positive here, so its slope takes inf - inf).
  // A window of one number is fitted by that level line, at any reading
  // position, where the sums may leave ulps.
  kernels::LevelWindows level(v, p);
  return write_checked_windows(values, p, out, [&](std::size_t first, std::size_t count, double* dst) {
    const bool finite = kernels::windows_finite<kernels::PairSums<Fit>>(v + (first + 1 - p), count, p, dst, fit);
    level.settle(first, count, dst, [](double x) { return x; });
    return finite;
  });
}

}  // namespace

Result<Series> linreg(SeriesView values, const std::optional<LinRegConfig>& config) {
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { return write_linreg(values, config, out); });
}

std::optional<IndicatorError> linreg_into(SeriesView values, const std::optional<LinRegConfig>& config,
                                          std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_linreg(values, config, writer);
}

}  // namespace indicators_core::trend::linreg
