#include "indicators/trend/aroon.hpp"

#include <algorithm>

#include "indicators/kernels.hpp"

namespace indicators_core::trend::aroon {

namespace {

template <class Lines>
std::optional<IndicatorError> write_aroon(SeriesView highs, SeriesView lows, const std::optional<AroonConfig>& config,
                                          Lines& lines) {
  if (auto e = check_equal_lengths({highs, lows})) return e;
  const std::size_t p = config ? config->period.value_or(AroonConfig::default_period) : AroonConfig::default_period;
  const double pf = static_cast<double>(p);
  const std::size_t n = highs.size();

  // One pass, block by block: the trailing extremes of moving_max_internal
  // (highs) and moving_min_internal (lows) and, for each, the bars it has
  // held its value (restarting whenever it changes; NaN never equals the
  // previous value). Each line is (p - held) / p * 100.
  kernels::TrailingExtremes<kernels::Greater> highest(highs.data(), n, p);
  kernels::TrailingExtremes<kernels::Less> lowest(lows.data(), n, p);
  // The two lines side by side in the lanes of a vector ({highs, lows}):
  // the hold counters restart through a mask, not a branch, since the
  // extremes change at random bars.
  using kernels::v2d;
  v2d prev_state = kernels::splat(0.0);
  v2d held_state = kernels::splat(0.0);
  lines.compute_finished(
      [&](std::size_t first, std::size_t count, double* up, double* down) {
        const v2d pv = kernels::splat(pf);
        const v2d hundred = kernels::splat(100.0);
        const v2d one = kernels::splat(1.0);
        v2d prev = prev_state;
        v2d held = held_state;
        double hi[kernels::kBlockBars];
        double lo[kernels::kBlockBars];
        for (std::size_t b0 = 0; b0 < count; b0 += kernels::kBlockBars) {
          const std::size_t bars = std::min(kernels::kBlockBars, count - b0);
          highest.block(first + b0, bars, hi);
          lowest.block(first + b0, bars, lo);
          for (std::size_t b = 0; b < bars; ++b) {
            const v2d extreme = {hi[b], lo[b]};
            if (first + b0 + b > 0) held = extreme == prev ? held + one : kernels::splat(0.0);
            prev = extreme;
            const v2d line = (pv - held) / pv * hundred;
            up[b0 + b] = Lines::finish(line[0]);
            down[b0 + b] = Lines::finish(line[1]);
          }
        }
        prev_state = prev;
        held_state = held;
      });
  return std::nullopt;
}

}  // namespace

Result<AroonResult> aroon(SeriesView highs, SeriesView lows, const std::optional<AroonConfig>& config) {
  Lines<Grown, 2> lines(highs.size());
  if (auto e = write_aroon(highs, lows, config, lines)) return std::unexpected(std::move(*e));
  return AroonResult{std::move(lines.line(0)), std::move(lines.line(1))};
}

std::optional<IndicatorError> aroon_into(SeriesView highs, SeriesView lows, const std::optional<AroonConfig>& config,
                                         Lines<InPlaceFinite, 2>& lines) {
  return write_aroon(highs, lows, config, lines);
}

}  // namespace indicators_core::trend::aroon
