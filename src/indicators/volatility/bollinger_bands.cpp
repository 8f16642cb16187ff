#include "indicators/volatility/bollinger_bands.hpp"

#include <cstddef>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::bollinger_bands {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"  // the wide vectors stay inside their target's functions

// The bands of `count` bars from their deviations (in `upper`, overwritten)
// and window means (in `middle`, written again): upper = sd * k + mean,
// lower = mean - sd * k, each value stored as the lines store it (with the
// NaN rule, a non-finite value as NaN: kernels::keep_finite).
// In the widest vectors, then pairs and single lanes (kernels::Narrowing).
template <bool FiniteRule>
struct Bands {
  template <class V>
  [[gnu::always_inline]] static void finish(V& x) {
    if constexpr (FiniteRule) kernels::keep_finite(x);
  }

  template <class V>
  [[gnu::always_inline]] static std::size_t steps(std::size_t k, std::size_t count, double factor, double* upper,
                                                  double* middle, double* lower) {
    constexpr std::size_t W = kernels::kLanes<V>;
    const V f = kernels::broadcast<V>(factor);
    for (; k + W <= count; k += W) {
      const V sd = kernels::load<V>(upper + k);
      V mid = kernels::load<V>(middle + k);
      V up = sd * f + mid;
      V low = mid - sd * f;
      finish(up);
      finish(mid);
      finish(low);
      kernels::store(upper + k, up);
      kernels::store(middle + k, mid);
      kernels::store(lower + k, low);
    }
    return k;
  }

};

#pragma GCC diagnostic pop

template <class Lines>
std::optional<IndicatorError> write_bb(SeriesView values, const std::optional<BBConfig>& config, Lines& lines) {
  const std::uint32_t period = velmora_core::setting<&BBConfig::period>(config);
  const double k_factor = velmora_core::setting<&BBConfig::std_dev>(config);
  if (period == 0) return IndicatorError{InvalidPeriod{0}};

  // One pass: the running mean of sma_internal (on finite values a plain
  // running sum), the deviation of each window (std_dev_internal's loop)
  // and the two bands, each written once.
  const std::size_t n = values.size();
  const std::size_t p = period;
  if (p > n) {
    if (!all_finite_values(values)) return detail::non_finite_error().error();
    lines.fill(n, velmora_core::kNaN);
    return std::nullopt;
  }
  const double* v = values.data();
  kernels::CleanWindowMeans means(v, p);
  return write_checked_windows<true>(
      values, p, lines, [&](std::size_t first, std::size_t count, double* upper, double* middle, double* lower) {
        // The deviations into `upper` and the means into `middle`, then the
        // bands from both in whole vectors. A NaN deviation or mean gives NaN
        // bands through the arithmetic itself.
        kernels::std_dev_windows(v + (first + 1 - p), count, p, upper);
        means.chunk(first, count, middle);
        kernels::run_widest<kernels::Narrowing<Bands<Lines::kFiniteRule>>>(count, k_factor, upper, middle, lower);
      });
}

}  // namespace

Result<BBResult> bb(SeriesView values, const std::optional<BBConfig>& config) {
  return record_result<BBResult, 3>(values.size(), [&](auto& lines) { return write_bb(values, config, lines); });
}

std::optional<IndicatorError> bb_into(SeriesView values, const std::optional<BBConfig>& config,
                                      Lines<InPlaceFinite, 3>& lines) {
  return write_bb(values, config, lines);
}

}  // namespace indicators_core::volatility::bollinger_bands
