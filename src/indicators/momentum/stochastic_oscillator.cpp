#include "indicators/momentum/stochastic_oscillator.hpp"

#include <algorithm>
#include <bit>
#include <memory>
#include <cmath>
#include <cstring>
#include <iterator>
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

  // One pass, chunk by chunk: the highest high and lowest low of each full
  // window (as rolling_max and rolling_min), %K, and %D as the
  // running average of %K from index kp - 1 on (NaN while a NaN %K is in
  // its window). Both lines are written once.
  const double* c = closes.data();
  kernels::FullWindowExtremes<kernels::Greater> highest(highs.data(), n, kp, -std::numeric_limits<double>::infinity());
  kernels::FullWindowExtremes<kernels::Less> lowest(lows.data(), n, kp, std::numeric_limits<double>::infinity());
  const std::size_t first_k = kp - 1;
  const bool with_d = dp <= n - first_k;
  kernels::RunningMean running(dp);
  kernels::EqualRun k_run;  // over the %K values of the chunks before
  // The last dp values of %K as computed (the lines may hold them rewritten),
  // for the bar at which each leaves the %D window.
  const std::size_t mask = with_d ? std::bit_ceil(dp) - 1 : 0;
  double short_ring[64];
  std::unique_ptr<double[]> long_ring;
  if (mask >= std::size(short_ring)) long_ring = std::make_unique_for_overwrite<double[]>(mask + 1);
  double* const recent = long_ring ? long_ring.get() : short_ring;
  // The bars before the first full window read NaN on both lines; the
  // chunks start at the first full window.
  lines.fill(first_k, kNaN);
  lines.compute_finished(
      [&](std::size_t first, std::size_t count, double* k, double* d) {
        alignas(64) double hh[kChunkValues];
        alignas(64) double ll[kChunkValues];
        highest.chunk(first, count, hh);
        lowest.chunk(first, count, ll);
        // %K of the chunk's bars (each bar on its own), two at a time;
        // NaN where the range is 1e-10 or less (or NaN).
        alignas(64) double k_at[kChunkValues];
        // %D: the running sum bar after bar (the value leaving the window
        // from this chunk's %K or, before the chunk, from `recent`), stored
        // as the sum while no NaN is in the window and NaN otherwise; the
        // divisions by dp, which do not depend on the previous bar, follow
        // two at a time. The sum rides along the %K loop as the plain add and
        // subtract of RunningMean, so that its chain runs under the %K
        // divisions; should a NaN be in sight, %D is done again the
        // NaN-counting way.
        alignas(64) double d_at[kChunkValues];
        const std::size_t j0 = first - first_k;  // position of the chunk's first bar in the %K line
        double sum = running.sum();
        const auto add_d = [&](std::size_t b) {
          const std::size_t j = j0 + b;
          sum += k_at[b];
          if (j >= dp) sum -= b >= dp ? k_at[b - dp] : recent[(j - dp) & mask];
          d_at[b] = j + 1 >= dp ? sum : kNaN;
        };
        using kernels::v2d;
        const v2d tiny = kernels::splat(1e-10);
        const v2d hundred = kernels::splat(100.0);
        const v2d nan = kernels::splat(kNaN);
        kernels::v2m nan_seen = {0, 0};
        std::size_t b = 0;
        for (; b + 2 <= count; b += 2) {
          const v2d low = kernels::load2(ll + b);
          const v2d range = kernels::load2(hh + b) - low;
          const v2d value = (kernels::load2(c + first + b) - low) / range * hundred;
          const v2d k_value = range > tiny ? value : nan;
          nan_seen |= k_value != k_value;
          kernels::store2(k_at + b, k_value);
          if (with_d) {
            add_d(b);
            add_d(b + 1);
          }
        }
        bool any_nan = (nan_seen[0] | nan_seen[1]) != 0;
        for (; b < count; ++b) {
          const double range = hh[b] - ll[b];
          k_at[b] = range > 1e-10 ? (c[first + b] - ll[b]) / range * 100.0 : kNaN;
          any_nan = any_nan || std::isnan(k_at[b]);
          if (with_d) add_d(b);
        }
        if (with_d) {
          if (running.clean() && !any_nan) {
            running.resume_sum(sum);
          } else {
            kernels::RunningMean mean = running;
            for (b = 0; b < count; ++b) {
              const std::size_t j = j0 + b;
              mean.add(k_at[b]);
              if (j >= dp) mean.remove(b >= dp ? k_at[b - dp] : recent[(j - dp) & mask]);
              d_at[b] = j + 1 >= dp && mean.clean() ? mean.sum() : kNaN;
            }
            running = mean;
          }
          for (b = count > dp ? count - dp : 0; b < count; ++b) recent[(j0 + b) & mask] = k_at[b];
        } else {
          std::fill_n(d_at, count, kNaN);
        }
        const v2d divisor = kernels::splat(running.divisor());
        for (b = 0; b + 2 <= count; b += 2) {
          const LinePair k2 = Lines::finish2(kernels::load2(k_at + b));
          const LinePair d2 = Lines::finish2(kernels::load2(d_at + b) / divisor);
          std::memcpy(k + b, &k2, sizeof k2);
          std::memcpy(d + b, &d2, sizeof d2);
        }
        for (; b < count; ++b) {
          k[b] = Lines::finish(k_at[b]);
          d[b] = Lines::finish(d_at[b] / running.divisor());
        }
        // A %D window of one %K value is that value, where the running sum
        // may leave ulps.
        if (with_d) {
          k_run.settle([&](std::size_t j) { return k_at[j]; }, 0, count, dp, d,
                       [](double x) { return Lines::finish(x); });
        }
      });
}

}  // namespace

StochResult stochastic_oscillator(SeriesView highs, SeriesView lows, SeriesView closes,
                                  const std::optional<StochConfig>& config) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n) return {};
  return record_result<StochResult, 2>(n, [&](auto& lines) { write_stochastic(highs, lows, closes, config, lines); });
}

void stochastic_oscillator_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                const std::optional<StochConfig>& config, Lines<InPlaceFinite, 2>& lines) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n || lines.size() != n) return;
  write_stochastic(highs, lows, closes, config, lines);
}

}  // namespace indicators_core::momentum
