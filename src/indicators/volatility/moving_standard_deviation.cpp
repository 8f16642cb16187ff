#include "indicators/volatility/moving_standard_deviation.hpp"

#include <algorithm>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::moving_standard_deviation {

Result<Series> mstd(SeriesView values, const std::optional<MSTDConfig>& config) {
  const std::uint32_t period = velmora_core::setting<&MSTDConfig::period>(config);
  if (period == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();
  // Population deviation of each full window, recomputed with Welford's
  // running mean (count k = 1, 2, ...): exactly std_dev_internal.
  return std_dev_internal(values, period);
}

std::optional<IndicatorError> mstd_into(SeriesView values, const std::optional<MSTDConfig>& config,
                                        std::span<double> out) {
  const std::uint32_t period = velmora_core::setting<&MSTDConfig::period>(config);
  if (period == 0) return IndicatorError{InvalidPeriod{0}};
  if (!detail::all_finite({values})) return detail::non_finite_error().error();
  // std_dev_internal's windows, each computed on its own, so all of them in
  // one run of the window loop, straight into out.
  const std::size_t n = values.size();
  const std::size_t p = period;
  if (p > n) {
    std::fill(out.begin(), out.end(), velmora_core::kNaN);
    return std::nullopt;
  }
  std::fill_n(out.begin(), p - 1, velmora_core::kNaN);
  kernels::std_dev_windows(values.data(), n - p + 1, p, out.data() + (p - 1));
  return std::nullopt;
}

}  // namespace indicators_core::volatility::moving_standard_deviation
