#include "indicators/momentum/stochastic_oscillator.hpp"

#include <algorithm>
#include <bit>
#include <memory>
#include <cmath>
#include <limits>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

namespace {

// The lines of equal-length inputs.
template <class Lines>
void write_stochastic(SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<StochConfig>& config,
                      Lines& lines) {
  const std::size_t n = highs.size();
  // A zero period falls back to the default, as an absent one does.
  std::size_t kp = config && config->k_period ? *config->k_period : 0;
  std::size_t dp = config && config->d_period ? *config->d_period : 0;
  if (kp == 0) kp = kStochDefaultK;
  if (dp == 0) dp = kStochDefaultD;

  using velmora_core::kNaN;
  if (kp > n) {
    lines.fill(n, kNaN);
    return;
  }

  // One pass, block by block: the highest high and lowest low of each full
  // window (as rolling_max and detail::rolling_min), %K, and %D as the
  // running average of %K from index kp - 1 on (NaN while a NaN %K is in
  // its window). Both lines are written once.
  const double* c = closes.data();
  kernels::FullWindowExtremes<kernels::Greater> highest(highs.data(), n, kp, -std::numeric_limits<double>::infinity());
  kernels::FullWindowExtremes<kernels::Less> lowest(lows.data(), n, kp, std::numeric_limits<double>::infinity());
  const std::size_t first_k = kp - 1;
  const bool with_d = dp <= n - first_k;
  kernels::RunningMean running(dp);
  // The last dp values of %K as computed (the lines may hold them rewritten),
  // for the bar at which each leaves the %D window.
  const std::size_t mask = with_d ? std::bit_ceil(dp) - 1 : 0;
  const auto recent = std::make_unique_for_overwrite<double[]>(mask + 1);
  // The bars before the first full window read NaN on both lines; the
  // blocks start at the first full window, so that every block but a short
  // last one folds whole windows side by side.
  lines.fill(first_k, kNaN);
  lines.compute_finished(
      [&](std::size_t first, std::size_t count, double* k, double* d) {
        kernels::RunningMean mean = running;
        for (std::size_t b0 = 0; b0 < count; b0 += kernels::kBlockBars) {
          const std::size_t bars = std::min(kernels::kBlockBars, count - b0);
          double hh[kernels::kBlockBars];
          double ll[kernels::kBlockBars];
          highest.block(first + b0, bars, hh);
          lowest.block(first + b0, bars, ll);
          for (std::size_t b = 0; b < bars; ++b) {
            const std::size_t i = first + b0 + b;
            const std::size_t at = b0 + b;
            double k_value = kNaN;
            double d_value = kNaN;
            const double range = hh[b] - ll[b];
            if (range > 1e-10) k_value = (c[i] - ll[b]) / range * 100.0;
            if (with_d) {
              // Position j = i - (kp - 1) in the %K line from index kp - 1.
              const std::size_t j = i - first_k;
              mean.add(k_value);
              if (j >= dp) mean.remove(recent[(j - dp) & mask]);
              recent[j & mask] = k_value;
              if (j + 1 >= dp) d_value = mean.mean();
            }
            k[at] = Lines::finish(k_value);
            d[at] = Lines::finish(d_value);
          }
        }
        running = mean;
      });
}

}  // namespace

StochResult stochastic_oscillator(SeriesView highs, SeriesView lows, SeriesView closes,
                                  const std::optional<StochConfig>& config) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n) return {};
  Lines<Grown, 2> lines(n);
  write_stochastic(highs, lows, closes, config, lines);
  return {std::move(lines.line(0)), std::move(lines.line(1))};
}

void stochastic_oscillator_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                const std::optional<StochConfig>& config, Lines<InPlaceFinite, 2>& lines) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n || lines.size() != n) return;
  write_stochastic(highs, lows, closes, config, lines);
}

}  // namespace indicators_core::momentum
