#include "indicators/patterns/power_of_three.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "indicators/kernels.hpp"
#include "indicators/patterns/common.hpp"

namespace indicators_core::patterns::power_of_three {

namespace {

constexpr double kMinHeight = 1e-9;

// window_max / window_min of a series read at a lag: chunk(first, count, dst)
// writes the extremes of the windows ending at bars first - lag .. first -
// lag + count - 1, chunks asked for in order (each starting where the one
// before ended). The first chunk may start past bar 0: the extremes of the
// bars before it are computed first and dropped, so that the chunks of
// kernels::WindowExtremeChunks still come in order from bar 0.
template <class Better>
class LaggedExtremes {
 public:
  LaggedExtremes(SeriesView values, std::size_t period, std::size_t lag, double empty)
      : extremes_(values.data(), values.size(), period, empty), lag_(lag) {}

  void chunk(std::size_t first, std::size_t count, double* dst) {
    const std::size_t from = first - lag_;
    while (next_ < from) {
      double dropped[kChunkValues];
      const std::size_t part = std::min(from - next_, kChunkValues);
      extremes_.chunk(next_, part, dropped);
      next_ += part;
    }
    extremes_.chunk(from, count, dst);
    next_ = from + count;
  }

 private:
  kernels::WindowExtremeChunks<Better> extremes_;
  std::size_t lag_;
  std::size_t next_ = 0;  // the next bar the extremes take
};

// The signals written once through `out`: 0 for the bars that cannot
// qualify, then a chunk at a time with the four window extremes of the
// chunk computed beside it (no series of their own).
template <class Out>
std::optional<IndicatorError> write_power_of_three(SeriesView highs, SeriesView lows, SeriesView closes,
                                                   std::optional<std::uint32_t> accumulation_period,
                                                   std::optional<double> accumulation_threshold_opt,
                                                   std::optional<double> manipulation_threshold,
                                                   std::optional<std::uint32_t> manipulation_bars, Out& out) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  const std::size_t a = accumulation_period.value_or(default_accumulation_period);
  const double threshold = accumulation_threshold_opt.value_or(default_accumulation_threshold);
  const double m = manipulation_threshold.value_or(default_manipulation_threshold);
  const std::size_t b = manipulation_bars.value_or(default_manipulation_bars);

  const std::size_t n = highs.size();
  // Too short, thresholds out of range, no manipulation window (B = 0) or
  // no accumulation window (A = 0): no bar can qualify.
  if (n <= a + b || threshold <= 0.0 || m < 0.0 || a == 0 || b == 0) {
    out.fill(n, 0.0);
    return std::nullopt;
  }

  // Trailing extremes over A (accumulation) and B (manipulation) bars; the
  // windows of bar i end at i - B - 1 and i - 1.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  LaggedExtremes<kernels::GreaterOrEqual> acc_high(highs, a, b + 1, -kInf);
  LaggedExtremes<kernels::LessOrEqual> acc_low(lows, a, b + 1, kInf);
  LaggedExtremes<kernels::GreaterOrEqual> man_high(highs, b, 1, -kInf);
  LaggedExtremes<kernels::LessOrEqual> man_low(lows, b, 1, kInf);
  const double* c = closes.data();

  out.fill(a + b, 0.0);
  out.compute([&](std::size_t first, std::size_t count, double* dst) {
    alignas(64) double acc_highs[kChunkValues];
    alignas(64) double acc_lows[kChunkValues];
    alignas(64) double man_highs[kChunkValues];
    alignas(64) double man_lows[kChunkValues];
    acc_high.chunk(first, count, acc_highs);
    acc_low.chunk(first, count, acc_lows);
    man_high.chunk(first, count, man_highs);
    man_low.chunk(first, count, man_lows);
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      dst[k] = 0.0;
      const double h = acc_highs[k];
      const double l = acc_lows[k];
      if (!std::isfinite(h) || !std::isfinite(l) || !(l > 0.0)) continue;
      const double mid = (h + l) * 0.5;
      if (mid <= 0.0 || h - l < kMinHeight || (h - l) / mid > threshold) continue;
      const double lm = man_lows[k];
      const double hm = man_highs[k];
      const double c1 = c[i - 1];
      const double c0 = c[i];
      if (lm < (1.0 - m) * l && c1 > l && c1 <= h && c0 > h) {
        dst[k] = 1.0;
      } else if (hm > (1.0 + m) * h && c1 < h && c1 >= l && c0 < l) {
        dst[k] = -1.0;
      }
    }
  });
  return std::nullopt;
}

}  // namespace

Result<Series> power_of_three(SeriesView highs, SeriesView lows, SeriesView closes,
                              std::optional<std::uint32_t> accumulation_period,
                              std::optional<double> accumulation_threshold,
                              std::optional<double> manipulation_threshold,
                              std::optional<std::uint32_t> manipulation_bars) {
  return series_result(highs.size(), [&](auto& out) {
    return write_power_of_three(highs, lows, closes, accumulation_period, accumulation_threshold,
                                manipulation_threshold, manipulation_bars, out);
  });
}

std::optional<IndicatorError> power_of_three_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                                  std::optional<std::uint32_t> accumulation_period,
                                                  std::optional<double> accumulation_threshold,
                                                  std::optional<double> manipulation_threshold,
                                                  std::optional<std::uint32_t> manipulation_bars,
                                                  std::span<double> out) {
  Lines<InPlace> lines(out);
  return write_power_of_three(highs, lows, closes, accumulation_period, accumulation_threshold,
                              manipulation_threshold, manipulation_bars, lines);
}

}  // namespace indicators_core::patterns::power_of_three
