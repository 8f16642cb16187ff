#include "indicators/volatility/moving_standard_deviation.hpp"

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::moving_standard_deviation {

namespace {

// Population deviation of each full window, recomputed with Welford's
// running mean (count k = 1, 2, ...): exactly std_dev_internal, each window
// on its own, a chunk of windows at a time with its new values checked just
// before the loop reads them.
template <class Writer>
std::optional<IndicatorError> write_mstd(SeriesView values, const std::optional<MSTDConfig>& config, Writer& out) {
  const std::uint32_t period = velmora_core::setting<&MSTDConfig::period>(config);
  if (period == 0) return IndicatorError{InvalidPeriod{0}};
  const std::size_t n = values.size();
  const std::size_t p = period;
  if (p > n) {
    if (!all_finite_values(values)) return non_finite_error().error();
    out.fill(n, velmora_core::kNaN);
    return std::nullopt;
  }
  const double* v = values.data();
  return write_checked_windows(values, p, out, [&](std::size_t first, std::size_t count, double* dst) {
    kernels::std_dev_windows(v + (first + 1 - p), count, p, dst);
  });
}

}  // namespace

Result<Series> mstd(SeriesView values, const std::optional<MSTDConfig>& config) {
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { return write_mstd(values, config, out); });
}

std::optional<IndicatorError> mstd_into(SeriesView values, const std::optional<MSTDConfig>& config,
                                        std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_mstd(values, config, writer);
}

}  // namespace indicators_core::volatility::moving_standard_deviation
