#include "indicators/momentum/awesome_oscillator.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

namespace {

// The fast minus the slow simple average of the median prices in one pass,
// each median formed again as a window takes it and as it leaves (the same
// bits), both averages running as sma_internal's running mean does. Once
// both windows are whole, a chunk where no NaN is in them nor enters them
// keeps the two sums side by side in a vector (the newest median added, the
// leaving ones subtracted, both divided at once: the same operations in each
// lane); a chunk where a NaN entered is computed again, from the same state,
// with the NaN counted.
template <class Out>
std::optional<IndicatorError> write_awesome(SeriesView highs, SeriesView lows,
                                            const std::optional<AwesomeOscillatorConfig>& config, Out& out) {
  const std::size_t fast = velmora_core::setting<&AwesomeOscillatorConfig::fast_period>(config);
  const std::size_t slow = velmora_core::setting<&AwesomeOscillatorConfig::slow_period>(config);
  if (fast == 0 || slow == 0) return IndicatorError{InvalidPeriod{0}};
  if (auto mismatch = check_equal_lengths({highs, lows})) return mismatch;

  const std::size_t n = highs.size();
  // An average without a whole window is NaN throughout, and so is the gap.
  if (fast > n || slow > n) {
    out.fill(n, velmora_core::kNaN);
    return std::nullopt;
  }
  const double* h = highs.data();
  const double* l = lows.data();
  const auto median = [h, l](std::size_t i) { return (h[i] + l[i]) * 0.5; };
  kernels::RunningMean fast_mean(fast);
  kernels::RunningMean slow_mean(slow);
  const std::size_t whole = std::max(fast, slow);
  const LinePair divisors = {static_cast<double>(fast), static_cast<double>(slow)};
  out.compute([&](std::size_t first, std::size_t count, double* dst) {
    // The plain sums while no NaN and no repeated median (which may
    // complete a window of one number, whose mean RunningMean gives) enters.
    if (first >= whole && fast_mean.clean() && slow_mean.clean() && fast > 1 && slow > 1) {
      LinePair sums = {fast_mean.sum(), slow_mean.sum()};
      double before = fast_mean.newest();
      bool nan_seen = false;
      bool repeat_seen = false;
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = first + k;
        const double x = median(i);
        nan_seen |= std::isnan(x);
        repeat_seen |= x == before;
        before = x;
        sums += kernels::splat(x);
        sums -= LinePair{median(i - fast), median(i - slow)};
        const LinePair means = sums / divisors;
        dst[k] = means[0] - means[1];
      }
      if (!nan_seen && !repeat_seen) {
        fast_mean.resume(sums[0], before);
        slow_mean.resume(sums[1], before);
        return;
      }
    }
    // Local copies: the running states stay in registers, clear of the
    // stores to dst.
    kernels::RunningMean f = fast_mean;
    kernels::RunningMean s = slow_mean;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      const double x = median(i);
      f.add(x);
      s.add(x);
      if (i >= fast) f.remove(median(i - fast));
      if (i >= slow) s.remove(median(i - slow));
      // NaN where either average is NaN.
      const double a = i + 1 >= fast ? f.mean() : velmora_core::kNaN;
      const double b = i + 1 >= slow ? s.mean() : velmora_core::kNaN;
      dst[k] = a - b;
    }
    fast_mean = f;
    slow_mean = s;
  });
  return std::nullopt;
}

}  // namespace

Result<Series> awesome_oscillator(SeriesView highs, SeriesView lows, const std::optional<AwesomeOscillatorConfig>& config) {
  return series_result(highs.size(), [&](auto& out) { return write_awesome(highs, lows, config, out); });
}

std::optional<IndicatorError> awesome_oscillator_into(SeriesView highs, SeriesView lows,
                                                      const std::optional<AwesomeOscillatorConfig>& config,
                                                      std::span<double> out) {
  Lines<InPlace> lines(out);
  return write_awesome(highs, lows, config, lines);
}

}  // namespace indicators_core::momentum
