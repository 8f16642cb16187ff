#include "indicators/momentum/williams_r.hpp"

#include <algorithm>
#include <cmath>

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

namespace {

template <class Writer>
std::optional<IndicatorError> write_williams_r(SeriesView highs, SeriesView lows, SeriesView closes,
                                               const std::optional<WilliamsRConfig>& config, Writer& out) {
  const std::size_t p = detail::period_or(config ? config->period : std::nullopt, kWilliamsRDefaultPeriod);
  if (p == 0) return IndicatorError{InvalidPeriod{0}};
  if (auto mismatch = check_equal_lengths({highs, lows, closes})) return mismatch;

  // One pass, block by block, over the trailing extremes of
  // moving_max_internal and moving_min_internal.
  const std::size_t n = highs.size();
  kernels::TrailingExtremes<kernels::Greater> highest(highs.data(), n, p);
  kernels::TrailingExtremes<kernels::Less> lowest(lows.data(), n, p);
  const double* c = closes.data();
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    double hh[kernels::kBlockBars];
    double ll[kernels::kBlockBars];
    for (std::size_t b0 = 0; b0 < count; b0 += kernels::kBlockBars) {
      const std::size_t bars = std::min(kernels::kBlockBars, count - b0);
      highest.block(first + b0, bars, hh);
      lowest.block(first + b0, bars, ll);
      for (std::size_t b = 0; b < bars; ++b) {
        const double range = hh[b] - ll[b];
        // A flat (or NaN) range reads 0.
        dst[b0 + b] = std::fabs(range) > 1e-10 ? (hh[b] - c[first + b0 + b]) / range * -100.0 : 0.0;
      }
    }
  });
  return std::nullopt;
}

}  // namespace

Result<Series> williams_r(SeriesView highs, SeriesView lows, SeriesView closes,
                          const std::optional<WilliamsRConfig>& config) {
  return series_result(highs.size(),
                       [&](Lines<Grown>& out) { return write_williams_r(highs, lows, closes, config, out); });
}

std::optional<IndicatorError> williams_r_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                              const std::optional<WilliamsRConfig>& config, std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_williams_r(highs, lows, closes, config, writer);
}

}  // namespace indicators_core::momentum
